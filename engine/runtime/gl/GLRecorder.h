// The recording GL: a stand-in driver for tests that run without a display.
//
// While a GLRecorder exists, every entry of ov::g_gl is a stub that appends
// the call as text ("glClear(16640)") to `calls` and answers queries from the
// recorder's tables, and the loader's look-up asks the recorder: names of the
// engine's entries (in any suffix form) resolve to the recording stubs, every
// other name to `otherNames` (by default a non-null address, as this
// system's loader gives for any name). Destroying the recorder puts the
// system's look-up, the do-nothing table and a clear capability state back.
//
// Arguments are written as decimal numbers ("%g" for floating point);
// pointers as "ptr" or "null", except the small values that stand for offsets
// into a bound buffer (below 0x10000, where no object lies), which are
// written "@<offset>". GLRecorder::text builds the same text for
// expectations; GLRecorder::offset gives such a pointer.
//
// One recorder at a time; main thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/runtime/gl/GLEntryPoints.h"

namespace ov {

class GLRecorder {
 public:
  GLRecorder();
  ~GLRecorder();
  GLRecorder(const GLRecorder&) = delete;
  GLRecorder& operator=(const GLRecorder&) = delete;

  // The recorder installed now, or null.
  static GLRecorder* active();

  // Calls made through the table, in order.
  std::vector<std::string> calls;
  // Names asked of the look-up, in order.
  std::vector<std::string> lookups;

  // Answers of the query functions.
  std::map<GLenum, std::string> glStrings;      // glGetString
  std::map<GLenum, std::vector<GLint>> integers;  // glGetIntegerv
  std::map<GLenum, GLfloat> floats;              // glGetFloatv
  std::map<int, std::string> glxServerStrings;   // glXQueryServerString
  std::map<int, std::string> glxClientStrings;   // glXGetClientString
  std::string glxExtensions;                     // glXQueryExtensionsString
  // The next name glGenBuffersARB, glGenTextures, glGenProgramsARB,
  // glGenFramebuffersEXT and glGenProgramPipelines hand out, counting up.
  GLuint nextName = 1;
  // What other value-returning entries answer (default 0; glXIsDirect,
  // glXMakeCurrent and glIsProgramPipeline answer 1). Pointers are given as
  // integers.
  void setResult(GLEntry entry, u64 value) { m_results[static_cast<unsigned>(entry)] = value; }
  u64 result(GLEntry entry) const { return m_results[static_cast<unsigned>(entry)]; }

  // Answers the look-up for names that are not engine entries; unset: a
  // non-null address for every name.
  std::function<void*(const std::string& name)> otherNames;

  // How often exactly this call text was recorded.
  size_t count(const std::string& call) const;
  // Calls whose text starts with the given name and "(": how many, and
  // which, in order.
  size_t countOf(const char* name) const;
  std::vector<std::string> callsOf(const char* name) const;

  template <typename... A>
  static std::string text(const char* name, A... args) {
    std::string s = name;
    s += '(';
    bool first = true;
    (appendArg(s, args, first), ...);
    (void)first;
    s += ')';
    return s;
  }

  // A buffer offset as GL takes it in a pointer argument.
  static const void* offset(std::uintptr_t bytes) { return reinterpret_cast<const void*>(bytes); }

  // The recording stub of an entry (what the look-up answers for it).
  static void* stub(GLEntry entry);

 private:
  template <typename T>
  static void appendArg(std::string& s, T value, bool& first) {
    if (!first) {
      s += ", ";
    }
    first = false;
    if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>) {
      const auto address = reinterpret_cast<std::uintptr_t>(static_cast<const volatile void*>(value));
      if (address == 0) {
        s += "null";
      } else if (address < kOffsetLimit) {
        s += '@';
        s += std::to_string(address);
      } else {
        s += "ptr";
      }
    } else if constexpr (std::is_floating_point_v<T>) {
      char buffer[32];
      std::snprintf(buffer, sizeof(buffer), "%g", static_cast<double>(value));
      s += buffer;
    } else if constexpr (std::is_signed_v<T>) {
      s += std::to_string(static_cast<long long>(value));
    } else {
      s += std::to_string(static_cast<unsigned long long>(value));
    }
  }

  static constexpr std::uintptr_t kOffsetLimit = 0x10000;

  u64 m_results[kGLEntryCount] = {};
  GLProcLookup m_previousLookup = nullptr;
};

}  // namespace ov
