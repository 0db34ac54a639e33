/*
 * Turns shader text into a linked separable program through the ARB object calls, and reads back
 * what a linked program exposes. buildProgram compiles, binds attributes and links in that order;
 * activeParameters then queries the result, while the find functions and samplerUnit map GL types
 * and names onto the engine's tables. GL calls go through the shared g_gl table, which must be
 * filled first. Failures are reported by return value: 0, null or kTextureUnits.
 */
#include "engine/runtime/shader/Glsl.h"

#include <algorithm>
#include <vector>

#include "engine/runtime/gl/GLEntryPoints.h"

namespace ov::glsl {

namespace {

std::string infoLog(GLhandleARB object) {
  const GLint length = objectParameter(object, GL_OBJECT_INFO_LOG_LENGTH_ARB);
  if (length <= 0) {
    return {};
  }
  std::vector<GLcharARB> text(static_cast<size_t>(length) + 1, 0);
  GLsizei written = 0;
  g_gl.glGetInfoLogARB(object, length, &written, text.data());
  // A count outside the buffer would make the string read past it, so it yields an empty log
  // instead.
  if (written < 0 || written > length) {
    written = 0;
  }
  return std::string(text.data(), static_cast<size_t>(written));
}

}  // namespace

const Input* findInput(std::string_view name) {
  for (const Input& input : kInputs) {
    if (name == input.name) {
      return &input;
    }
  }
  return nullptr;
}

const UniformType* findUniformType(GLenum type) {
  for (const UniformType& row : kUniformTypes) {
    if (row.gl == type) {
      return &row;
    }
  }
  return nullptr;
}

// Walks back over the trailing digits, then reads them forwards: "Shadow12" gives 12, while
// "Diffuse" leaves nothing to read and gives 0.
u32 samplerUnit(std::string_view name) {
  size_t first = name.size();
  while (first > 0 && name[first - 1] >= '0' && name[first - 1] <= '9') {
    --first;
  }
  u32 unit = 0;
  for (size_t i = first; i < name.size(); ++i) {
    unit = unit * 10 + static_cast<u32>(name[i] - '0');
    // Checked per digit, so unit is at most 15 before the next multiply and a long run of digits
    // cannot overflow.
    if (unit >= kTextureUnits) {
      return kTextureUnits;
    }
  }
  return unit;
}

std::vector<ActiveParameter> activeParameters(GLhandleARB program, bool attributes) {
  const GLEntryPoints& gl = g_gl;
  const GLint count =
      objectParameter(program, attributes ? GL_OBJECT_ACTIVE_ATTRIBUTES_ARB : GL_OBJECT_ACTIVE_UNIFORMS_ARB);
  const GLint longest = objectParameter(
      program, attributes ? GL_OBJECT_ACTIVE_ATTRIBUTE_MAX_LENGTH_ARB : GL_OBJECT_ACTIVE_UNIFORM_MAX_LENGTH_ARB);
  // The extra byte leaves room for a terminator and keeps the buffer non-empty when the reported
  // length is zero or negative.
  std::vector<GLcharARB> name(static_cast<size_t>(std::max<GLint>(longest, 0)) + 1, 0);
  const GLsizei room = static_cast<GLsizei>(name.size());
  std::vector<ActiveParameter> out;
  for (GLint i = 0; i < count; ++i) {
    GLsizei length = 0;
    ActiveParameter a{{}, 0, 0, false};
    if (attributes) {
      gl.glGetActiveAttribARB(program, static_cast<GLuint>(i), room, &length, &a.size, &a.type, name.data());
    } else {
      gl.glGetActiveUniformARB(program, static_cast<GLuint>(i), room, &length, &a.size, &a.type, name.data());
    }
    a.name.assign(name.data(), static_cast<size_t>(std::clamp<GLsizei>(length, 0, room - 1)));
    if (a.name.compare(0, 3, "gl_") == 0) {
      continue;
    }
    // "Bones[0]" becomes "Bones" with array set, even when size is 1; a bare "[0]" stays as it is.
    a.array = a.name.size() > 3 && a.name.compare(a.name.size() - 3, 3, "[0]") == 0;
    if (a.array) {
      a.name.resize(a.name.size() - 3);
    }
    a.size = std::max<GLint>(a.size, 1);
    out.push_back(std::move(a));
  }
  return out;
}

GLint objectParameter(GLhandleARB object, GLenum which) {
  GLint value = 0;
  g_gl.glGetObjectParameterivARB(object, which, &value);
  return value;
}

GLhandleARB buildProgram(Stage stage, const char* source, size_t length,
                         const AttributeBinding* bindings, size_t bindingCount, std::string* log) {
  const GLEntryPoints& gl = g_gl;
  log->clear();
  // The length is passed on as a signed GLint, so a larger value must be refused before the cast.
  if (length > 0x7FFFFFFF) {
    *log = "the text is too long for the driver";
    return 0;
  }
  const GLhandleARB shader =
      gl.glCreateShaderObjectARB(stage == Stage::Vertex ? GL_VERTEX_SHADER_ARB : GL_FRAGMENT_SHADER_ARB);
  if (shader == 0) {
    *log = "the driver made no shader object";
    return 0;
  }
  const GLcharARB* text = source;
  const GLint textLength = static_cast<GLint>(length);
  // With an explicit length the source needs no terminating null.
  gl.glShaderSourceARB(shader, 1, &text, &textLength);
  gl.glCompileShaderARB(shader);
  // The log is copied before the delete, which ends the use of the handle.
  if (objectParameter(shader, GL_OBJECT_COMPILE_STATUS_ARB) == 0) {
    *log = infoLog(shader);
    gl.glDeleteObjectARB(shader);
    return 0;
  }
  const GLhandleARB program = gl.glCreateProgramObjectARB();
  if (program == 0) {
    gl.glDeleteObjectARB(shader);
    *log = "the driver made no program object";
    return 0;
  }
  // Separability and the attribute bindings below only take effect at the next link, so both must
  // come before it.
  gl.glProgramParameteri(program, GL_PROGRAM_SEPARABLE, GL_TRUE);
  gl.glAttachObjectARB(program, shader);
  for (size_t i = 0; i < bindingCount; ++i) {
    gl.glBindAttribLocationARB(program, bindings[i].index, bindings[i].glslName.c_str());
  }
  gl.glLinkProgramARB(program);
  // The shader goes with the program: deleting it now only marks it.
  gl.glDeleteObjectARB(shader);
  if (objectParameter(program, GL_OBJECT_LINK_STATUS_ARB) == 0) {
    *log = infoLog(program);
    gl.glDeleteObjectARB(program);
    return 0;
  }
  return program;
}

}  // namespace ov::glsl
