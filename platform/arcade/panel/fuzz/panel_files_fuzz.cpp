// Any bytes as a panel configuration file and as a panel script: both
// readers either take the text or name one of its lines, never a line past
// its end, and a script they take plays without fault.
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/arcade/panel/PanelConfig.h"
#include "platform/arcade/panel/ScriptPanel.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// An error must read "line N: ..." with N a line of the text.
void checkError(const std::string& error, std::string_view text) {
  check(error.rfind("line ", 0) == 0);
  const size_t colon = error.find(':');
  check(colon != std::string::npos && colon > 5);
  const unsigned long line = std::strtoul(error.c_str() + 5, nullptr, 10);
  size_t lines = 1;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  check(line >= 1 && line <= lines);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;

  vrpanel::PanelConfig config = vrpanel::PanelConfig::defaults();
  const size_t bindings = config.bindings.size();
  if (!vrpanel::readPanelConfig(text, &config, &error)) {
    checkError(error, text);
    check(config.bindings.size() == bindings);  // nothing changed
  } else {
    check(config.pointerGun >= -1 && config.pointerGun <= 1);
    check(config.cabinet.gunLow != config.cabinet.gunHigh);
  }

  vrpanel::PanelScript script;
  if (!vrpanel::readPanelScript(text, &script, &error)) {
    checkError(error, text);
    return 0;
  }
  // A few frames with the request code changing every frame.
  vrpanel::ScriptedPanel panel(script);
  for (u32 frame = 0; frame < 16; ++frame) {
    vrpanel::CabinetView view{};
    view.frame = frame;
    view.board = true;
    view.request = static_cast<u8>(size > 0 ? data[frame % size] : frame);
    vrpanel::PanelInput input{};
    panel.poll(view, &input);
    for (const vrpanel::PanelInput::Aim& aim : input.aim) {
      check(!aim.set || (aim.x >= 0.0f && aim.x <= 1.0f && aim.y >= 0.0f && aim.y <= 1.0f));
    }
  }
  return 0;
}
