// The desktop panel's mapping from keys and mouse buttons to cabinet
// signals, with the guns' settings, and the small text file that changes
// them. One setting a line; '#' starts a comment:
//
//   key NAME = SIGNAL        a key by its X name (1, F2, space, Left, i, KP_1)
//   button N = SIGNAL        mouse button N, 1-5 (1 left, 2 middle, 3 right)
//   pointer = gun1|gun2|none which player's gun the mouse aims
//   gun-range = LOW HIGH     analog values at the left/top and at the
//                            right/bottom edge of the window (0-0xFFFF)
//   sight-step = N           analog units a sight key moves a gun each frame
//
// SIGNAL is a signal name (Signals.h) or "none", which leaves the input
// without a signal. A line replaces whatever the defaults or an earlier line
// gave the same input; several inputs may drive one signal.
//
// The defaults:
//   mouse              player 1's gun          1, 2     START 1, START 2
//   left button        player 1's trigger      5, 6     coin chutes 1, 2
//   right button       player 1's action       9        player 1's service
//   middle button      player 1's gun button   F2, F3   test, push switch 1
//   arrow keys, Space  player 2's sight, trigger
//   Return, right Shift player 2's action, gun button
//   0                  player 2's service
//   I, R, G            ride INITIALIZE, RESET, game stop (held)
//   B, A, K            belts, armrest, foot sensor (each press turns over)
//   M                  motion select: normal, mild, stop, normal
//   Page Up            the operator key that ends a seat-turn wait (held)
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/platform/Types.h"
#include "platform/arcade/panel/Cabinet.h"
#include "platform/arcade/panel/Signals.h"

namespace vrpanel {

enum class InputKind : u8 { Key, Button };

struct Binding {
  InputKind kind;
  u32 code;  // the key's X key symbol, or the button number
  Signal signal;
};

struct PanelConfig {
  std::vector<Binding> bindings;
  int pointerGun = 0;  // player whose gun the pointer aims; -1 none
  CabinetSettings cabinet;

  static PanelConfig defaults();
  // The binding of an input, or null.
  const Binding* find(InputKind kind, u32 code) const;
};

// Applies the lines of `text` to `config`. A bad line leaves `config` as it
// was and gives false with "line N: why" in `error`.
bool readPanelConfig(std::string_view text, PanelConfig* config, std::string* error);
// The bindings as lines of the file ("key 5 = coin1"), one a line, in the
// order they apply; reading them back gives the same bindings.
std::string describeBindings(const PanelConfig& config);
// The same for a file; its name heads the error.
bool loadPanelConfig(const std::string& path, PanelConfig* config, std::string* error);

}  // namespace vrpanel
