/*
 * Holds the default bindings and applies the settings of a text file on top of them. The line
 * reader of PanelText splits the text and hands each line's words to configLine, which checks them
 * and changes a working copy of the configuration. The copy replaces the caller's configuration
 * only after the last line was accepted. Bindings are kept as a list in which one input has at
 * most one entry once a line has named it.
 */
#include "platform/arcade/panel/PanelConfig.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <string>

#include "platform/arcade/panel/PanelText.h"

namespace vrpanel {

namespace {

// The highest button number a line may name; DesktopPanel.cpp has a mask for each of these five.
constexpr u32 kButtons = 5;

// input kind   key symbol or button   signal
constexpr Binding kDefaultBindings[] = {
    {InputKind::Button, 1, Signal::Trigger1},
    {InputKind::Button, 3, Signal::Action1},
    {InputKind::Button, 2, Signal::GunButton1},
    {InputKind::Key, XK_Left, Signal::Left2},
    {InputKind::Key, XK_Right, Signal::Right2},
    {InputKind::Key, XK_Up, Signal::Up2},
    {InputKind::Key, XK_Down, Signal::Down2},
    {InputKind::Key, XK_space, Signal::Trigger2},
    {InputKind::Key, XK_Return, Signal::Action2},
    {InputKind::Key, XK_Shift_R, Signal::GunButton2},
    {InputKind::Key, XK_1, Signal::Start1},
    {InputKind::Key, XK_2, Signal::Start2},
    {InputKind::Key, XK_5, Signal::Coin1},
    {InputKind::Key, XK_6, Signal::Coin2},
    {InputKind::Key, XK_9, Signal::Service1},
    {InputKind::Key, XK_0, Signal::Service2},
    {InputKind::Key, XK_F2, Signal::Test},
    {InputKind::Key, XK_F3, Signal::Push1},
    {InputKind::Key, XK_i, Signal::Initialize},
    {InputKind::Key, XK_r, Signal::Reset},
    {InputKind::Key, XK_g, Signal::GameStop},
    {InputKind::Key, XK_b, Signal::Belts},
    {InputKind::Key, XK_a, Signal::Armrest},
    {InputKind::Key, XK_k, Signal::Foot},
    {InputKind::Key, XK_m, Signal::Motion},
    {InputKind::Key, XK_Prior, Signal::TurnEnd},
};

// Removes what the input had and appends the new binding at the end, so the last line for an input
// wins. With the defaults, "key 5 = start1" drops the Coin1 entry of that key and adds Start1
// last; "key 5 = none" only drops it. Other inputs with the same signal are left alone.
void bind(PanelConfig* config, InputKind kind, u32 code, bool none, Signal signal) {
  auto& list = config->bindings;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const Binding& b) { return b.kind == kind && b.code == code; }),
             list.end());
  if (!none) list.push_back({kind, code, signal});
}

// Gives false so that a caller can set the reason and refuse the line in one return statement.
bool fail(std::string* why, std::string text) {
  *why = std::move(text);
  return false;
}

using text::quoted;

// One line of the file, applied to `config`.
bool configLine(const text::Words& w, PanelConfig* config, std::string* why) {
  const std::string_view what = w[0];
  if (what == "key" || what == "button") {
    // The "=" must stand as a word of its own: "key F2 = test" has four words, "key F2=test" only
    // two and is refused.
    if (w.size() != 4 || w[2] != "=") return fail(why, std::string(what) + " NAME = SIGNAL");
    const bool key = what == "key";
    u32 code = 0;
    if (key) {
      // XStringToKeysym reads up to the first zero byte, so without this test "F2", a zero byte
      // and more text would pass as F2.
      if (w[1].find('\0') != std::string_view::npos) return fail(why, "a key name holds a zero byte");
      const KeySym sym = XStringToKeysym(std::string(w[1]).c_str());
      // KeySym is an unsigned long and may be wider than the 32 bits of Binding::code; a larger
      // value would be cut to another key's symbol by the cast below.
      if (sym == NoSymbol || sym > 0xFFFFFFFFu) return fail(why, "unknown key " + quoted(w[1]));
      code = static_cast<u32>(sym);
    } else if (!text::wholeNumber(w[1], kButtons, &code) || code == 0) {
      // wholeNumber has already refused anything above 5, but it accepts 0, which is tested apart.
      return fail(why, "a mouse button is 1 to 5, not " + quoted(w[1]));
    }
    // With "none" this value is passed on unchanged, and bind does not use it.
    Signal signal = Signal::Trigger1;
    const bool none = w[3] == "none";
    if (!none && !signalByName(w[3], &signal)) return fail(why, "unknown signal " + quoted(w[3]));
    bind(config, key ? InputKind::Key : InputKind::Button, code, none, signal);
    return true;
  }
  if (what == "pointer") {
    if (w.size() != 3 || w[1] != "=") return fail(why, "pointer = gun1, gun2 or none");
    if (w[2] == "gun1") {
      config->pointerGun = 0;
    } else if (w[2] == "gun2") {
      config->pointerGun = 1;
    } else if (w[2] == "none") {
      config->pointerGun = -1;
    } else {
      return fail(why, "the pointer aims gun1, gun2 or none, not " + quoted(w[2]));
    }
    return true;
  }
  if (what == "gun-range") {
    u32 low = 0;
    u32 high = 0;
    if (w.size() != 4 || w[1] != "=" || !text::wholeNumber(w[2], 0xFFFF, &low) ||
        !text::wholeNumber(w[3], 0xFFFF, &high)) {
      return fail(why, "gun-range = LOW HIGH, each 0 to 0xFFFF");
    }
    // Only equal ends are refused; LOW may be greater than HIGH.
    if (low == high) return fail(why, "the gun range needs two different ends");
    // The casts lose nothing, because wholeNumber limited both values to 0xFFFF.
    config->cabinet.gunLow = static_cast<u16>(low);
    config->cabinet.gunHigh = static_cast<u16>(high);
    return true;
  }
  if (what == "sight-step") {
    u32 step = 0;
    if (w.size() != 3 || w[1] != "=" || !text::wholeNumber(w[2], 0xFFFF, &step)) {
      return fail(why, "sight-step = N, 0 to 0xFFFF");
    }
    config->cabinet.sightStep = static_cast<u16>(step);
    return true;
  }
  return fail(why, "unknown setting " + quoted(what));
}

}  // namespace

PanelConfig PanelConfig::defaults() {
  PanelConfig config;
  config.bindings.assign(std::begin(kDefaultBindings), std::end(kDefaultBindings));
  return config;
}

// Gives a pointer into the list, which is valid only until `bindings` is changed.
const Binding* PanelConfig::find(InputKind kind, u32 code) const {
  for (const Binding& b : bindings) {
    if (b.kind == kind && b.code == code) return &b;
  }
  return nullptr;
}

// Writes the bindings only; the pointer, gun-range and sight-step settings are not part of the
// text.
std::string describeBindings(const PanelConfig& config) {
  std::string out;
  for (const Binding& b : config.bindings) {
    if (b.kind == InputKind::Key) {
      const char* name = XKeysymToString(static_cast<KeySym>(b.code));
      if (name == nullptr) continue;  // only names read back
      out += "key ";
      out += name;
    } else {
      out += "button " + std::to_string(b.code);
    }
    out += " = ";
    out += info(b.signal).name;
    out += '\n';
  }
  return out;
}

bool readPanelConfig(std::string_view text, PanelConfig* config, std::string* error) {
  // Starts from the caller's settings, so inputs and values the text does not mention keep what
  // they had.
  PanelConfig changed = *config;
  if (!text::forEachLine(text, error, [&](u32, const text::Words& w, std::string* why) {
        return configLine(w, &changed, why);
      })) {
    return false;
  }
  *config = std::move(changed);
  return true;
}

// A failure to read the file or to accept a line leaves `config` as it was, because
// readPanelConfig alone writes to it.
bool loadPanelConfig(const std::string& path, PanelConfig* config, std::string* error) {
  return text::loadFile(path, error, [config](std::string_view contents, std::string* why) {
    return readPanelConfig(contents, config, why);
  });
}

}  // namespace vrpanel
