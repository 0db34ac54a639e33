// The scripted panel: the same panel inputs played from a small script of
// timed actions, for tests and unattended runs. One action a line; '#'
// starts a comment:
//
//   at FRAME VERB ...               on frame FRAME (or the first frame after
//                                   it that the panel sees)
//   on request CODE [+N] VERB ...   on the frame the ride board's request
//                                   code becomes CODE (0-255), or N frames
//                                   later
//
//   VERB: press SIGNAL...           down until released
//         release SIGNAL...
//         tap SIGNAL...             down for that frame only
//         aim 1|2 X Y               points player 1's or 2's gun: X and Y
//                                   from 0 (left, top) to 1 (right, bottom)
//
// Signals are named as in Signals.h (coin1, start1, initialize, belts...).
// Every line acts once; lines due in one frame act in the order of the file.
// Frames count as the caller numbers them; the script keeps no clock of its
// own, so the same frames give the same inputs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/platform/Types.h"
#include "platform/arcade/panel/Panel.h"

namespace vrpanel {

struct ScriptStep {
  enum Verb : u8 { Press, Release, Tap, Aim };

  u32 line;        // in the script
  bool onRequest;  // else at a frame
  u8 request;      // the request code it waits for
  u32 frame;       // the frame; after a request change, the frames to wait
  Verb verb;
  SignalSet signals;
  u8 player;  // aim: 0 or 1
  f32 x, y;
};

struct PanelScript {
  std::vector<ScriptStep> steps;
};

// False with "line N: why" in `error` for the first bad line.
bool readPanelScript(std::string_view text, PanelScript* out, std::string* error);
// The same for a file; its name heads the error.
bool loadPanelScript(const std::string& path, PanelScript* out, std::string* error);

class ScriptedPanel : public Panel {
 public:
  explicit ScriptedPanel(PanelScript script);

  void poll(const CabinetView& view, PanelInput* input) override;
  // Every step has acted.
  bool finished() const;

 private:
  bool due(size_t step, u32 frame) const;

  PanelScript m_script;
  std::vector<bool> m_done;
  std::vector<bool> m_triggered;  // request steps: the request became their code
  std::vector<u32> m_dueFrame;
  SignalSet m_held;
  u8 m_lastRequest = 0;
};

}  // namespace vrpanel
