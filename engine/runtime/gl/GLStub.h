// Stubs generated from an entry's prototype: one function per entry and per
// behaviour, which hands its arguments to the behaviour's handler. The table's
// do-nothing stubs and the recorder's recording stubs both come from here.
#pragma once

#include <type_traits>

#include "engine/runtime/gl/GLEntryPoints.h"

namespace ov {

template <GLEntry E, typename F, typename Behaviour>
struct GLStub;

template <GLEntry E, typename R, typename... A, typename Behaviour>
struct GLStub<E, R (*)(A...), Behaviour> {
  static R call(A... args) { return Behaviour::template call<E, R, A...>(args...); }
};

// Does nothing and answers zero.
struct GLSilent {
  template <GLEntry E, typename R, typename... A>
  static R call(A...) {
    if constexpr (!std::is_void_v<R>) {
      return R{};
    }
  }
};

// Only counts the calls (benchmarks measure what the engine pays, not a
// driver); answers zero.
struct GLCounting {
  static inline u64 calls = 0;
  template <GLEntry E, typename R, typename... A>
  static R call(A...) {
    ++calls;
    if constexpr (!std::is_void_v<R>) {
      return R{};
    }
  }
};

// Counts the calls and hands each on to the table that was current when the
// counting began (benchmarks count what a real driver is asked for).
// GLCountingScope installs it and puts the driver's table back.
struct GLCountingPassThrough {
  static inline GLEntryPoints driver{};
  static inline u64 calls = 0;
  template <GLEntry E, typename R, typename... A>
  static R call(A... args) {
    ++calls;
    return reinterpret_cast<R (*)(A...)>(glEntryPointer(driver, E))(args...);
  }
};

// The table with every entry bound to Behaviour's stub, in member order.
template <typename Behaviour>
constexpr GLEntryPoints makeGLStubTable() {
  return GLEntryPoints{
#define OV_STUB_1(name) &GLStub<GLEntry::name, decltype(&::name), Behaviour>::call,
#define OV_STUB_3(name, group, listed) OV_STUB_1(name)
      OV_GL_CORE_CALLS(OV_STUB_1) OV_GL_GROUP_CALLS(OV_STUB_3)
      OV_GLX_CORE_CALLS(OV_STUB_1) OV_GLX_GROUP_CALLS(OV_STUB_3)
#undef OV_STUB_1
#undef OV_STUB_3
  };
}

// While it lives every call through g_gl is counted and reaches the table
// that was current when it was made. Not nestable.
class GLCountingScope {
 public:
  GLCountingScope() {
    GLCountingPassThrough::driver = g_gl;
    GLCountingPassThrough::calls = 0;
    g_gl = makeGLStubTable<GLCountingPassThrough>();
  }
  ~GLCountingScope() { g_gl = GLCountingPassThrough::driver; }
  GLCountingScope(const GLCountingScope&) = delete;
  GLCountingScope& operator=(const GLCountingScope&) = delete;

  u64 calls() const { return GLCountingPassThrough::calls; }
};

}  // namespace ov
