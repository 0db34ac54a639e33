// The shader-compiler layer's handles, errors and profile answer. The compile
// itself is in ShaderCompilerGlsl.cpp.
#include "engine/runtime/shader/ShaderCompiler.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/shader/ShaderCompilerLocal.h"

namespace ov::cglayer {

namespace {

// A function-local static, so the list is built on first use whatever the order of static
// initialisation. Holding the contexts by unique_ptr keeps their addresses fixed when the vector
// grows, and those addresses are the handles callers keep.
std::vector<std::unique_ptr<Context>>& contexts() {
  static std::vector<std::unique_ptr<Context>> list;
  return list;
}

CGerror g_lastError = CG_NO_ERROR;
CGerrorCallbackFunc g_callback = nullptr;
u32 g_compiled = 0;

// The ARB profiles, when the driver can link and bind the layer's programs.
bool defaultProfileAnswer(CGprofile profile) {
  const glh_helper& gl = g_glh_helper;
  if (!gl.has(GLCap::shader_objects) || !gl.has(GLCap::separate_shader_objects)) {
    return false;
  }
  return (profile == CG_PROFILE_ARBVP1 && gl.has(GLCap::vertex_shader)) ||
         (profile == CG_PROFILE_ARBFP1 && gl.has(GLCap::fragment_shader));
}

ProfileAnswer g_profileAnswer = &defaultProfileAnswer;

// Expanded from the same list as the error enum, so an error's value is its index here. A new
// error belongs in OV_CG_ERRORS, which keeps the two in step.
constexpr const char* kErrorText[] = {
#define OV_CG_ERROR_TEXT(name, text) text,
    OV_CG_ERRORS(OV_CG_ERROR_TEXT)
#undef OV_CG_ERROR_TEXT
};

// The context that holds the program, or null when no live context does.
Context* owner(CGprogram program) {
  if (program == nullptr) {
    return nullptr;
  }
  for (const auto& context : contexts()) {
    for (const auto& p : context->programs) {
      // Only addresses are compared and the handle itself is not dereferenced, so a program
      // already destroyed is simply not found.
      if (p.get() == program) {
        return context.get();
      }
    }
  }
  return nullptr;
}

}  // namespace

void setError(CGerror error) {
  // Recorded before the callback runs, so the callback can read the error with cgGetError.
  g_lastError = error;
  if (g_callback != nullptr) {
    g_callback();
  }
}

void countCompile() { ++g_compiled; }

ProfileAnswer setProfileAnswer(ProfileAnswer answer) {
  ProfileAnswer previous = g_profileAnswer;
  // Null turns into the default here, so cgGLIsProfileSupported can call the pointer without a
  // check.
  g_profileAnswer = answer != nullptr ? answer : &defaultProfileAnswer;
  return previous;
}

u32 compiledProgramCount() { return g_compiled; }

bool isLive(CGcontext context) {
  for (const auto& c : contexts()) {
    if (c.get() == context) {
      return true;
    }
  }
  return false;
}

CGprogram adopt(CGcontext context, std::unique_ptr<Program> program) {
  // Read before the move below, which leaves program null.
  CGprogram handle = program.get();
  context->programs.push_back(std::move(program));
  return handle;
}

}  // namespace ov::cglayer

using namespace ov::cglayer;

CGbool cgIsContext(CGcontext context) { return context != nullptr && isLive(context) ? 1 : 0; }

CGcontext cgCreateContext() {
  contexts().push_back(std::make_unique<Context>());
  return contexts().back().get();
}

void cgDestroyContext(CGcontext context) {
  auto& list = contexts();
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == context; });
  if (it == list.end()) {
    setError(CG_INVALID_CONTEXT_HANDLE_ERROR);
    return;
  }
  // Erasing the entry frees the context and, through its own list, its programs, so owner no
  // longer finds their handles either.
  list.erase(it);
}

void cgSetErrorCallback(CGerrorCallbackFunc callback) { g_callback = callback; }

CGbool cgGLIsProfileSupported(CGprofile profile) { return g_profileAnswer(profile) ? 1 : 0; }

const char* cgGetProgramString(CGprogram program, CGenum which) {
  if (owner(program) == nullptr) {
    setError(CG_INVALID_PROGRAM_HANDLE_ERROR);
    return nullptr;
  }
  if (which != CG_COMPILED_PROGRAM) {
    setError(CG_INVALID_ENUMERANT_ERROR);
    return nullptr;
  }
  // Points into the program's own string, so it is valid only until the program or its context is
  // destroyed.
  return program->compiled.c_str();
}

CGerror cgGetError() {
  const CGerror error = g_lastError;
  // There is a single slot: after two failures in a row only the second is reported, and the next
  // call gives CG_NO_ERROR.
  g_lastError = CG_NO_ERROR;
  return error;
}

const char* cgGetErrorString(CGerror error) {
  if (error < 0 || static_cast<size_t>(error) >= std::size(kErrorText)) {
    return "an unknown error";
  }
  return kErrorText[error];
}

void cgDestroyProgram(CGprogram program) {
  Context* context = owner(program);
  if (context == nullptr) {
    setError(CG_INVALID_PROGRAM_HANDLE_ERROR);
    return;
  }
  auto& list = context->programs;
  // owner has just found the program in this very list, so the search cannot end at end(), which
  // erase must not be given.
  list.erase(std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == program; }));
}
