// ExtraShader: the game's shaders added from data at start-up.
//
// A list file names, four whitespace-separated tokens per row (line breaks
// count as whitespace), a shader, its vertex program, its pixel program and a
// word handed to the vertex program's registration, which does not read it.
// Each program's source is "<directory>/<program name>.cg"; it is taken from
// the engine's compiled-program cache when that is up to date, else compiled
// with the engine's macro prologue, the include files of kIncludes from
// "<directory>/../inc/" and the engine's profile, and the compiled text is
// cached. Then every row's two programs are paired under its shader name.
//
// A missing list is no error. A name the engine already has, or a program
// that does not compile, skips that row with a warning; only cached text the
// engine refuses aborts (init returns false; what was registered stays). A
// token of kTokenSize characters or more refuses the whole list: nothing of
// it is registered. Messages go to the engine console, the two "was compiled"
// lines to the game's debug console.
//
// Main thread, with the GL context current; needs the engine's shader
// manager (_sScene::pShaderManager).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One row of the list.
struct ShaderSetting {
  std::string shader;    // the engine shader to create
  std::string vertex;    // its vertex program
  std::string pixel;     // its pixel program
  std::string reserved;  // handed to the vertex program's registration
};

class ExtraShader {
 public:
  // Tokens are shorter than this.
  static constexpr std::size_t kTokenSize = 1024;
  // The include files every program is compiled with, in order.
  static const char* const kIncludes[];

  // The list, then the vertex programs, the pixel programs and the shaders.
  // True for a missing or refused list; false when cached text could not be
  // registered.
  static bool init(const char* listPath, const char* vertexDir, const char* pixelDir);
  // Appends the rows of the file (a last group of fewer than four tokens is
  // dropped). False, with a warning, when it does not open or holds a token
  // that is too long (then no row is appended).
  static bool readShaderSettingFile(const char* path, std::vector<ShaderSetting>& rows);
  // The rows of a list's text; false (no row appended) for a token of
  // kTokenSize characters or more.
  static bool parseShaderSettings(const char* text, std::size_t size, std::vector<ShaderSetting>& rows);
  static bool addVertexShader(const std::vector<ShaderSetting>& rows, const char* vertexDir);
  static bool addPixelShader(const std::vector<ShaderSetting>& rows, const char* pixelDir);
  // Always true.
  static bool addShader(const std::vector<ShaderSetting>& rows);
};
