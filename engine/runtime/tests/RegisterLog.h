// What reaches the parameter registers of ARB programs on the recording
// driver: installs entries that log every register written through
// glProgramLocalParameter4fvARB, glProgramEnvParameter4fvARB and
// glProgramParameters4fvNV (one row per register, batched runs counted).
// Install after the loader has run (it fills the table). Header only; one log
// at a time; main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/gl/GLEntryPoints.h"

namespace vrtest {

class RegisterLog {
 public:
  struct Register {
    GLenum target;
    GLuint index;
    std::vector<f32> value;  // four floats
  };

  RegisterLog() {
    rows().clear();
    batches() = 0;
    ov::setGLEntry(ov::GLEntry::glProgramLocalParameter4fvARB, reinterpret_cast<void*>(&single));
    ov::setGLEntry(ov::GLEntry::glProgramEnvParameter4fvARB, reinterpret_cast<void*>(&single));
    ov::setGLEntry(ov::GLEntry::glProgramParameters4fvNV, reinterpret_cast<void*>(&batch));
  }

  static std::vector<Register>& rows() {
    static std::vector<Register> r;
    return r;
  }
  static size_t& batches() {
    static size_t n = 0;
    return n;
  }
  void clear() {
    rows().clear();
    batches() = 0;
  }
  // The registers written to one target, in order.
  std::vector<Register> of(GLenum target) const {
    std::vector<Register> out;
    for (const Register& r : rows()) {
      if (r.target == target) out.push_back(r);
    }
    return out;
  }
  // The value last written to a register of a target; empty when none.
  std::vector<f32> at(GLenum target, GLuint index) const {
    std::vector<f32> out;
    for (const Register& r : rows()) {
      if (r.target == target && r.index == index) out = r.value;
    }
    return out;
  }

 private:
  static void APIENTRY single(GLenum target, GLuint index, const GLfloat* v) {
    rows().push_back({target, index, {v[0], v[1], v[2], v[3]}});
  }
  static void APIENTRY batch(GLenum target, GLuint index, GLsizei count, const GLfloat* v) {
    ++batches();
    for (GLsizei i = 0; i < count; ++i) {
      rows().push_back({target, index + static_cast<GLuint>(i), {v[4 * i], v[4 * i + 1], v[4 * i + 2], v[4 * i + 3]}});
    }
  }
};

}  // namespace vrtest
