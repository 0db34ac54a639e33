// GPU programs from text: ARB assembly programs and GLSL shader objects, and
// their file forms.
#include <algorithm>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Storage.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/GLUtil.h"

namespace ov {

namespace {

// The value starts at 0 because GL writes nothing when it rejects the handle. A stale name then
// reads as 0, which matches no object type and counts as a failed status, so callers need no
// separate error check.
GLint objectParameter(GLhandleARB object, GLenum which) {
  GLint value = 0;
  g_gl.glGetObjectParameterivARB(object, which, &value);
  return value;
}

// Prints an object's info log one line at a time.
void printInfoLog(GLhandleARB object) {
  const GLint length = objectParameter(object, GL_OBJECT_INFO_LOG_LENGTH_ARB);
  if (length <= 0) {
    return;
  }
  std::vector<GLcharARB> log(static_cast<size_t>(length) + 1, 0);
  GLsizei written = 0;
  g_gl.glGetInfoLogARB(object, length, &written, log.data());
  // Clamps the driver's count to 0..length: for a length of 10 the buffer has 11 bytes, and a
  // count of 50 ends the text at index 10, its last byte.
  log[std::min<size_t>(static_cast<size_t>(written < 0 ? 0 : written), static_cast<size_t>(length))] = 0;
  glh_util::putConsoleSeparate(log.data(), '\n');
}

// Reads the whole file into a buffer 16 bytes longer than the file, ending
// in a zero byte. False when it cannot be opened or read.
bool readText(const char* path, std::vector<char>* text, u32* length) {
  // The length passed out is the file's own, without the zero bytes behind it, so GL is handed
  // exactly the file's bytes. It is already set when the read fails; use it only on true.
  _sFileInfo info;
  if (path == nullptr || !_sStorage::openFile(path, &info)) {
    _sDebug::putConsole("[glh_util] err: can not open <%s>.", path != nullptr ? path : "(null)");
    return false;
  }
  *length = _sStorage::getFileSize(&info);
  text->assign(static_cast<size_t>(*length) + 16u, 0);
  const bool read = _sStorage::readFile(&info, text->data(), *length) == *length;
  _sStorage::closeFile(&info);
  if (!read) {
    _sDebug::putConsole("[glh_util] err: can not read <%s>.", path);
  }
  return read;
}

}  // namespace

// Loads the text into a program bound to the target, then asks GL for the error position to learn
// whether it was accepted. On success the program stays bound; the previous binding is not put
// back.
bool glh_util::generateShader_LowLevel(unsigned target, int length, const char* text, unsigned* name) {
  if (text == nullptr || name == nullptr) {
    return false;
  }
  if (target != GL_VERTEX_PROGRAM_ARB && target != GL_FRAGMENT_PROGRAM_ARB) {
    _sDebug::putConsole("generateShader_LowLevel: target must be GL_VERTEX_PROGRAM_ARB or GL_FRAGMENT_PROGRAM_ARB");
    return false;
  }
  GLuint program = 0;
  bool made = false;
  if (*name != 0 && g_gl.glIsProgramARB(*name)) {
    program = *name;
  } else {
    g_gl.glGenProgramsARB(1, &program);
    made = true;
  }
  g_gl.glBindProgramARB(target, program);
  g_gl.glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, length, text);
  // GL reports -1 for an accepted text, otherwise the byte offset at which it stopped, which is
  // the number printed below.
  GLint position = -1;
  g_gl.glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
  if (position == -1) {
    *name = program;
    return true;
  }
  _sDebug::putConsole("Error : line=%d", position);
  // A program passed in belongs to the caller and survives the failure. Deleting one made here
  // also unbinds it, which leaves 0 bound to the target.
  if (made) {
    g_gl.glDeleteProgramsARB(1, &program);
  }
  return false;
}

bool glh_util::createVertexShader_LowLevel(int length, const char* text, unsigned* name) {
  return generateShader_LowLevel(GL_VERTEX_PROGRAM_ARB, length, text, name);
}

bool glh_util::createPixelShader_LowLevel(int length, const char* text, unsigned* name) {
  return generateShader_LowLevel(GL_FRAGMENT_PROGRAM_ARB, length, text, name);
}

bool glh_util::generateShader_HighLevel(unsigned target, int length, const char* text, unsigned* name) {
  if (text == nullptr || name == nullptr) {
    return false;
  }
  if (target != GL_VERTEX_SHADER_ARB && target != GL_FRAGMENT_SHADER_ARB) {
    _sDebug::putConsole("generateShaderObject: target must be GL_VERTEX_SHADER_ARB or GL_FRAGMENT_SHADER_ARB");
    return false;
  }
  GLhandleARB shader = 0;
  bool made = false;
  // The subtype is asked only once the name is known to be a shader object. A vertex shader's name
  // passed for a fragment target fails the second test, and a new object is made instead.
  if (*name != 0 && objectParameter(*name, GL_OBJECT_TYPE_ARB) == GL_SHADER_OBJECT_ARB &&
      objectParameter(*name, GL_OBJECT_SUBTYPE_ARB) == static_cast<GLint>(target)) {
    shader = *name;
  } else {
    shader = g_gl.glCreateShaderObjectARB(target);
    made = true;
  }
  // GL copies the source during the call, so the caller may free the text as soon as this method
  // returns.
  const GLcharARB* source = text;
  const GLint sourceLength = length;
  g_gl.glShaderSourceARB(shader, 1, &source, &sourceLength);
  g_gl.glCompileShaderARB(shader);
  const bool compiled = objectParameter(shader, GL_OBJECT_COMPILE_STATUS_ARB) != 0;
  // Printed whether or not the shader compiled, so warnings show too.
  printInfoLog(shader);
  if (compiled) {
    *name = shader;
    return true;
  }
  if (made) {
    g_gl.glDeleteObjectARB(shader);
  }
  return false;
}

bool glh_util::createVertexShader_HighLevel(int length, const char* text, unsigned* name) {
  return generateShader_HighLevel(GL_VERTEX_SHADER_ARB, length, text, name);
}

bool glh_util::createPixelShader_HighLevel(int length, const char* text, unsigned* name) {
  return generateShader_HighLevel(GL_FRAGMENT_SHADER_ARB, length, text, name);
}

// Links whatever shaders the caller has already attached; none are attached here. The type test
// also turns away 0 and deleted names, for which the query yields 0.
bool glh_util::linkShader_HighLevel(unsigned program) {
  if (objectParameter(program, GL_OBJECT_TYPE_ARB) != GL_PROGRAM_OBJECT_ARB) {
    return false;
  }
  g_gl.glLinkProgramARB(program);
  const bool linked = objectParameter(program, GL_OBJECT_LINK_STATUS_ARB) != 0;
  printInfoLog(program);
  if (!linked) {
    _sDebug::putConsole("Program Object Link failed");
  }
  return linked;
}

bool glh_util::generateShaderFromFile_LowLevel(unsigned target, const char* path, unsigned* name) {
  std::vector<char> text;
  u32 length = 0;
  // The short circuit keeps GL untouched when the file cannot be read. The buffer lives until the
  // call returns, which is as long as GL needs it.
  return readText(path, &text, &length) &&
         generateShader_LowLevel(target, static_cast<int>(length), text.data(), name);
}

bool glh_util::generateShaderFromFile_HighLevel(unsigned target, const char* path, unsigned* name) {
  std::vector<char> text;
  u32 length = 0;
  return readText(path, &text, &length) &&
         generateShader_HighLevel(target, static_cast<int>(length), text.data(), name);
}

bool glh_util::createVertexShaderFromFile_LowLevel(const char* path, unsigned* name) {
  return generateShaderFromFile_LowLevel(GL_VERTEX_PROGRAM_ARB, path, name);
}

bool glh_util::createPixelShaderFromFile_LowLevel(const char* path, unsigned* name) {
  return generateShaderFromFile_LowLevel(GL_FRAGMENT_PROGRAM_ARB, path, name);
}

bool glh_util::createVertexShaderFromFile_HighLevel(const char* path, unsigned* name) {
  return generateShaderFromFile_HighLevel(GL_VERTEX_SHADER_ARB, path, name);
}

bool glh_util::createPixelShaderFromFile_HighLevel(const char* path, unsigned* name) {
  return generateShaderFromFile_HighLevel(GL_FRAGMENT_SHADER_ARB, path, name);
}

}  // namespace ov
