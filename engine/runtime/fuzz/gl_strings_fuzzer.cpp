// The loader and the render state start on hostile driver strings. The input
// is split at line ends into: GL version, GL extension string, GLX extension
// string, number of compressed texture formats, greatest anisotropy.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/gl/Render.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts(5);
  size_t part = 0;
  for (size_t i = 0; i < size; ++i) {
    char c = static_cast<char>(data[i]);
    if (c == '\n' && part + 1 < parts.size()) {
      ++part;
    } else {
      parts[part] += c;
    }
  }
  ov::GLRecorder recorder;
  recorder.glStrings[GL_VERSION] = parts[0];
  recorder.glStrings[GL_EXTENSIONS] = parts[1];
  recorder.glxExtensions = parts[2];
  recorder.integers[GL_NUM_COMPRESSED_TEXTURE_FORMATS] = {std::atoi(parts[3].c_str())};
  recorder.integers[GL_COMPRESSED_TEXTURE_FORMATS] = {0x83F0, 0x83F1, 0x83F2, 0x83F3};
  recorder.integers[GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT] = {std::atoi(parts[4].c_str())};
  recorder.floats[GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT] = static_cast<float>(std::atof(parts[4].c_str()));
  recorder.integers[GL_MAX_TEXTURE_UNITS] = {std::atoi(parts[4].c_str())};
  ov::g_glh_helper.init_extensions();
  ov::_sRender::initializeRenderStatus();
  return 0;
}
