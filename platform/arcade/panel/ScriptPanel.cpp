#include "platform/arcade/panel/ScriptPanel.h"

#include <limits>

#include "platform/arcade/panel/PanelText.h"

namespace vrpanel {

namespace {

constexpr u32 kMaxFrame = std::numeric_limits<u32>::max();

bool failScriptPanel(std::string* why, std::string text) {
  *why = std::move(text);
  return false;
}

struct VerbName {
  const char* name;
  ScriptStep::Verb verb;
};
constexpr VerbName kVerbs[] = {
    {"press", ScriptStep::Press},
    {"release", ScriptStep::Release},
    {"tap", ScriptStep::Tap},
    {"aim", ScriptStep::Aim},
};

// The verb and its arguments from word `at` on.
bool readAction(const text::Words& w, size_t at, ScriptStep* step, std::string* why) {
  if (at >= w.size()) return failScriptPanel(why, "an action is missing: press, release, tap or aim");
  const VerbName* verb = nullptr;
  for (const VerbName& v : kVerbs) {
    if (w[at] == v.name) verb = &v;
  }
  if (verb == nullptr) return failScriptPanel(why, "unknown action " + text::quoted(w[at]));
  step->verb = verb->verb;
  ++at;
  if (step->verb == ScriptStep::Aim) {
    u32 player = 0;
    if (w.size() - at != 3 || !text::wholeNumber(w[at], 2, &player) || player == 0 ||
        !text::fraction(w[at + 1], &step->x) || !text::fraction(w[at + 2], &step->y)) {
      return failScriptPanel(why, "aim PLAYER X Y: player 1 or 2, X and Y from 0 to 1");
    }
    step->player = static_cast<u8>(player - 1);
    return true;
  }
  if (at == w.size()) return failScriptPanel(why, std::string(verb->name) + " needs a signal name");
  for (; at < w.size(); ++at) {
    Signal s = Signal::Trigger1;
    if (!signalByName(w[at], &s)) return failScriptPanel(why, "unknown signal " + text::quoted(w[at]));
    step->signals.set(static_cast<int>(s));
  }
  return true;
}

bool readStep(const text::Words& w, u32 line, PanelScript* out, std::string* why) {
  ScriptStep step{};
  step.line = line;
  size_t at = 0;
  if (w[0] == "at") {
    if (w.size() < 2 || !text::wholeNumber(w[1], kMaxFrame, &step.frame)) {
      return failScriptPanel(why, "at FRAME: a frame number from 0 to 4294967295");
    }
    at = 2;
  } else if (w[0] == "on") {
    u32 code = 0;
    if (w.size() < 3 || w[1] != "request" || !text::wholeNumber(w[2], 255, &code)) {
      return failScriptPanel(why, "on request CODE: a request code from 0 to 255");
    }
    step.onRequest = true;
    step.request = static_cast<u8>(code);
    at = 3;
    if (at < w.size() && !w[at].empty() && w[at][0] == '+') {
      if (!text::wholeNumber(w[at].substr(1), kMaxFrame, &step.frame)) {
        return failScriptPanel(why, "+N: the frames to wait, from 0 to 4294967295");
      }
      ++at;
    }
  } else {
    return failScriptPanel(why, "a line starts with \"at\" or \"on request\"");
  }
  if (!readAction(w, at, &step, why)) return false;
  out->steps.push_back(step);
  return true;
}

}  // namespace

bool readPanelScript(std::string_view text, PanelScript* out, std::string* error) {
  PanelScript script;
  if (!text::forEachLine(text, error, [&](u32 line, const text::Words& w, std::string* why) {
        return readStep(w, line, &script, why);
      })) {
    return false;
  }
  *out = std::move(script);
  return true;
}

bool loadPanelScript(const std::string& path, PanelScript* out, std::string* error) {
  return text::loadFile(
      path, error, [out](std::string_view contents, std::string* why) { return readPanelScript(contents, out, why); });
}

ScriptedPanel::ScriptedPanel(PanelScript script)
    : m_script(std::move(script)),
      m_done(m_script.steps.size(), false),
      m_triggered(m_script.steps.size(), false),
      m_dueFrame(m_script.steps.size(), 0) {}

bool ScriptedPanel::due(size_t i, u32 frame) const {
  const ScriptStep& s = m_script.steps[i];
  if (!s.onRequest) return frame >= s.frame;
  return m_triggered[i] && frame >= m_dueFrame[i];
}

void ScriptedPanel::poll(const CabinetView& view, PanelInput* input) {
  const bool changed = view.request != m_lastRequest;
  m_lastRequest = view.request;
  SignalSet tapped;
  for (size_t i = 0; i < m_script.steps.size(); ++i) {
    const ScriptStep& s = m_script.steps[i];
    if (m_done[i]) continue;
    if (s.onRequest && !m_triggered[i] && changed && view.request == s.request) {
      m_triggered[i] = true;
      const u64 dueAt = u64{view.frame} + s.frame;
      m_dueFrame[i] = dueAt > kMaxFrame ? kMaxFrame : static_cast<u32>(dueAt);
    }
    if (!due(i, view.frame)) continue;
    m_done[i] = true;
    switch (s.verb) {
      case ScriptStep::Press:
        m_held |= s.signals;
        break;
      case ScriptStep::Release:
        m_held &= ~s.signals;
        tapped &= ~s.signals;
        break;
      case ScriptStep::Tap:
        tapped |= s.signals;
        break;
      case ScriptStep::Aim:
        input->aim[s.player] = {true, s.x, s.y};
        break;
    }
  }
  input->down |= m_held | tapped;
}

bool ScriptedPanel::finished() const {
  for (bool done : m_done) {
    if (!done) return false;
  }
  return true;
}

}  // namespace vrpanel
