/*
 * Formats each reported call into a line of a bounded queue and searches those lines by call name.
 */
#include "game/shell/util/StandInLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

vrbStandInLog g_standInLog;

namespace {

// The bracket must follow directly, so "new_Oso" does not match "new_OsoKanban()".
bool named(const SStandInCall& call, const char* name) {
  const size_t n = std::strlen(name);
  return call.text.compare(0, n, name) == 0 && call.text.size() > n && call.text[n] == '(';
}

}  // namespace

void vrbStandInLog::add(const void* object, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 255 characters.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (m_calls.size() >= kMaxCalls) m_calls.pop_front();
  m_calls.push_back({text, object});
}

int vrbStandInLog::count(const char* name) const {
  int n = 0;
  for (const SStandInCall& call : m_calls) n += named(call, name) ? 1 : 0;
  return n;
}

// Adding lines does not move the others, so the result stays valid until its own line is dropped
// or cleared.
const SStandInCall* vrbStandInLog::find(const char* name) const {
  for (auto it = m_calls.rbegin(); it != m_calls.rend(); ++it) {
    if (named(*it, name)) return &*it;
  }
  return nullptr;
}

const SStandInCall& vrbStandInLog::last() const {
  static const SStandInCall kNone;
  return m_calls.empty() ? kNone : m_calls.back();
}
