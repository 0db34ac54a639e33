// ov::glh_util: small GL utilities shared by the loader, the renderer and the
// texture image records: GPU programs from text (ARB assembly programs and
// GLSL shader objects), long driver texts printed line by line, and GL
// textures made from DDS images (DdsFormat.h) or raw pixels.
//
// Every GL call goes through ov::g_gl; every message goes to the engine
// console. Main thread only (the thread that holds the GL context).
#pragma once

#include "base/platform/Types.h"

namespace ov {

class glh_util {
 public:
  // Cuts the text at every separator and prints each run a separator ends
  // (an empty one too) as "  %s"; the rest after the last separator is
  // printed when it is not empty.
  static void putConsoleSeparate(const char* text, char separator);

  // Programs. Each returns true on success and writes the program or shader
  // name through `name`; a non-zero name passed in is reused when it is still
  // an object of the right kind. On failure an object made by this call is
  // deleted and *name keeps its value.
  //
  // ARB assembly program; target GL_VERTEX_PROGRAM_ARB or
  // GL_FRAGMENT_PROGRAM_ARB. A text the driver refuses prints
  // "Error : line=%d" with the driver's error position.
  bool generateShader_LowLevel(unsigned target, int length, const char* text, unsigned* name);
  bool createVertexShader_LowLevel(int length, const char* text, unsigned* name);
  bool createPixelShader_LowLevel(int length, const char* text, unsigned* name);
  // GLSL shader object; target GL_VERTEX_SHADER_ARB or GL_FRAGMENT_SHADER_ARB.
  // The compile log is printed one line at a time.
  bool generateShader_HighLevel(unsigned target, int length, const char* text, unsigned* name);
  bool createVertexShader_HighLevel(int length, const char* text, unsigned* name);
  bool createPixelShader_HighLevel(int length, const char* text, unsigned* name);
  // Links a GLSL program object; false at once for any other object.
  bool linkShader_HighLevel(unsigned program);
  // The file forms read the whole file through _sStorage and call the text
  // forms with the file's length. A missing or unreadable file is false.
  bool generateShaderFromFile_LowLevel(unsigned target, const char* path, unsigned* name);
  bool generateShaderFromFile_HighLevel(unsigned target, const char* path, unsigned* name);
  bool createVertexShaderFromFile_LowLevel(const char* path, unsigned* name);
  bool createPixelShaderFromFile_LowLevel(const char* path, unsigned* name);
  bool createVertexShaderFromFile_HighLevel(const char* path, unsigned* name);
  bool createPixelShaderFromFile_HighLevel(const char* path, unsigned* name);

  // Textures.
  //
  // Makes a GL texture from `size` bytes at `data`: a DDS image with every
  // level (2D or cube map), or, when the data does not begin with "DDS ",
  // width x height raw pixels whose bytes lie alpha, red, green, blue.
  // target receives GL_TEXTURE_CUBE_MAP_ARB for a cube map, else
  // GL_TEXTURE_2D, and name the new texture (also when the image is refused:
  // the texture then holds no image). Returns true when the image was
  // uploaded; false, with the reason on the console, when its format is
  // refused, its sides are 0 or larger than dds::kMaxSide, or the data end
  // before its header or a level it uploads.
  bool createTextureFromMem(const void* data, u32 size, int width, int height, unsigned& target,
                            unsigned& name);
  // Reads the file through _sStorage; a file that does not begin with "DDS "
  // is taken as raw pixels from byte 50 on. False when the file cannot be
  // read, else as createTextureFromMem.
  bool createTextureFromFile(const char* path, int width, int height, unsigned& target, unsigned& name);
  // Makes a texture with storage for every level of the image the 128-byte
  // DDS header at `header` describes, without its pixels (compressed levels
  // zero-filled, below 4 x 4 left out), and reports what filling its levels
  // later needs: blockBytes (bytes of a 4 x 4 block), levelCount, the sides of
  // level 0, compressed, format (the compressed format for block images, else
  // the GL pixel format) and type. False, with the reason on the console, when
  // the header has no magic, a refused format or refused sides.
  bool createEmptyTextureFromMem(const void* header, unsigned& target, unsigned& name, vud::ULong& blockBytes,
                                 vud::ULong& levelCount, vud::ULong& width, vud::ULong& height,
                                 bool& compressed, unsigned& format, int& type);
};

// The one utility object.
glh_util& sGetGLU();

}  // namespace ov
