// The calls that stand-ins of subsystems not built yet accept in place of
// their work: a factory that makes an object nobody can see yet, a scene
// that cannot start, an effect that draws nothing. Each such call adds one
// line here, so tests (and a debugger) can see what the game asked for.
//
//   g_standInLog.clear();
//   new_OsoKanban();
//   g_standInLog.count("new_OsoKanban");   // 1
//   g_standInLog.last().text;              // "new_OsoKanban()"
//
// A line is the call's name and its arguments as the stand-in prints them
// ("%g" for floats), with the object it made (null when none). Only the
// newest kMaxCalls lines are kept, so a long play stays bounded.
//
// Main thread only.
#pragma once

#include <deque>
#include <string>

struct SStandInCall {
  std::string text;               // "name(arg, arg)"
  const void* pObject = nullptr;  // what the call made, null when nothing
};

class vrbStandInLog {
 public:
  static constexpr size_t kMaxCalls = 4096;

  // Adds a line: printf-style text, and the object the call made.
  void add(const void* object, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void clear() { m_calls.clear(); }

  // Lines whose text starts with `name` followed by "(".
  int count(const char* name) const;
  // The newest line whose text starts with `name(`, or null.
  const SStandInCall* find(const char* name) const;
  // The newest line; an empty one when there is none.
  const SStandInCall& last() const;
  const std::deque<SStandInCall>& calls() const { return m_calls; }

 private:
  std::deque<SStandInCall> m_calls;
};

extern vrbStandInLog g_standInLog;
