// _sShaderManager: the owner of the engine's GPU programs. This part of it
// turns shader sources into compiled programs: it chooses the vertex and
// fragment profiles the shader-compiler layer supports, builds the macro
// prologue that tells a source which profile it is compiled for, assembles
// prologue, shared include files and source into one text, compiles it,
// dumps the text to "err.cg" in the current directory when the compile fails,
// and keeps the compiled text in a cache file next to each source (its ".cg"
// ending replaced by ".asm_gl") so that later starts skip the compiler.
//
// Sources live under the engine data directory named by the environment
// variable VUD_DIR: "<dir>/shader/Cg/vs/<file>", "<dir>/shader/Cg/ps/<file>",
// and the include files in "<dir>/shader/Cg/inc/".
//
// Paths are built in 1024-byte buffers and the assembled text in one 1 MiB
// buffer; a path or text that does not fit is refused with a message. All
// messages go to the engine console.
//
// Main thread only, with the GL context current for compiling.
#pragma once

#include "base/platform/Types.h"
#include "engine/runtime/shader/ShaderCompiler.h"

namespace ov {

// The compiler layer's error callback: reports "err: cg err[<text>]".
void sCgErrorCallbackFunc();

class _sShaderManager {
 public:
  static constexpr u32 kPathSize = 1024;
  static constexpr u32 kTextSize = 1024 * 1024;
  // The include files' version marker accepts this value (or 0).
  static constexpr u32 kShaderVersion = 0x20050712;
  static constexpr u32 kVertexMacroSize = 100;
  static constexpr u32 kPixelMacroSize = 19;

  _sShaderManager() = default;
  ~_sShaderManager();
  _sShaderManager(const _sShaderManager&) = delete;
  _sShaderManager& operator=(const _sShaderManager&) = delete;

  // Makes the compiler context when there is no live one and installs the
  // error callback.
  void openCgContext();

  // Sets vertexProfile and fragmentProfile: a zero profile becomes the NV40
  // one; a profile the layer rejects is replaced by the first supported of
  // the candidates (VP40, VP30, VP20, ARBVP1; FP40, FP30, FP20, ARBFP1); none
  // leaves it 0 with "err: can nof find vertex profile." (or fragment).
  void chooseProfile();
  // The macro prologues for the chosen profiles: null-terminated lists of
  // "#define\tNAME\t(0|1)\n" lines. Rebuilt on each call in static storage.
  const char** getVertexShaderMacro() const;
  const char** getPixelShaderMacro() const;

  // Assembles prologue, includes (each includeDir + name) and the source at
  // path, checks the first include's "//#version" marker and compiles the
  // text for *profile with `entry`. True with the program in *outProgram;
  // false for a file that does not open, a version mismatch, a text or path
  // that does not fit, or a failed compile (then "err.cg" is written).
  bool compileShader(const char* path, const char* entry, const char** prologue, const char* includeDir,
                     const char** includes, const CGprofile* profile, CGprogram* outProgram);
  // Looks for an up-to-date cache of the source at path: neither the source
  // nor any include (includeDir + name, when both are given) may be newer
  // than it, and it must not be empty. True with a new zero-terminated buffer
  // in *outText (delete[] by the caller) and the file size + 1 in *outSize;
  // *outText is null otherwise.
  static bool searchCompileShader(const char* path, char** outText, u32* outSize, const char* includeDir,
                                  const char** includes);
  // Writes the text (without its zero) as the cache of the source at path,
  // through a temporary file renamed over the old cache, so that an
  // interrupted write never leaves a torn cache that looks up to date.
  static bool writeCompileShaderCode(const char* path, const char* text);
  // False (result 0) when either file cannot be examined; else true with
  // result -1, 0 or 1 as path1's modification time is older than, equal to or
  // newer than path2's.
  static bool checkFileUpdate(const char* path1, const char* path2, s32* result);
  // The value of VUD_DIR, or an empty directory (reported).
  static const char* getShaderFilePath();
  // The cache name of a source path into out: the path up to two characters
  // before its last '.', 'c' or 'g', then ".asm_gl" (vs_L.cg -> vs_L.asm_gl).
  // False when the path has none of them there or the name does not fit.
  static bool getCacheFileName(const char* path, char* out, u32 outSize);

  CGcontext getCgContext() const { return cgContext; }
  CGprofile getVertexProfile() const { return vertexProfile; }
  CGprofile getFragmentProfile() const { return fragmentProfile; }

  // Bit 0 set means quiet: progress messages and the profile report are not
  // issued.
  static u32 flag;

 private:
  CGcontext cgContext = nullptr;
  CGprofile vertexProfile = 0;
  CGprofile fragmentProfile = 0;
};

}  // namespace ov
