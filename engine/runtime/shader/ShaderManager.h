// _sShaderManager: the owner of every GPU program of the engine.
//
// At start-up it opens the shader-compiler context, picks the profiles the
// layer supports, compiles (or loads from the compiled-program cache) the
// twenty default vertex programs and five default pixel programs from the
// sources under the engine data directory, and pairs them into twenty named
// default shaders. Materials find their shader by name or by a shader
// descriptor (which vertex inputs and texture sets a material uses); drawing
// code binds a shader through loadShader, which binds its two programs,
// uploads the per-draw engine constants (_sShaderConstant) and calls the
// shader's constant callback. The game adds further programs and shaders
// through the same add operations and the same cache.
//
// Compiling: it builds the macro prologue that tells a source which profile it
// is compiled for, assembles prologue, shared include files and source into
// one text, compiles it, dumps the text to "err.cg" in the current directory
// when the compile fails, and keeps the compiled text in a cache file next to
// each source (its ".cg" ending replaced by ".asm_gl") so that later starts
// skip the compiler.
//
// Sources live under the engine data directory named by the environment
// variable VUD_DIR: "<dir>/shader/Cg/vs/<file>", "<dir>/shader/Cg/ps/<file>",
// and the include files in "<dir>/shader/Cg/inc/".
//
// Paths are built in 1024-byte buffers and the assembled text in one 1 MiB
// buffer; a path or text that does not fit is refused with a message. Names
// of 256 characters or more are refused; a full table refuses further
// entries. All messages go to the engine console.
//
// Ownership: the manager owns its programs, shaders and constant block; the
// pointers the lookups return stay valid until terminate. IDs are table
// indices, never reused.
//
// Main thread only, with the GL context current for compiling and binding.
#pragma once

#include <set>
#include <utility>

#include "base/platform/Types.h"
#include "engine/runtime/shader/ShaderCompiler.h"

namespace ov {

// The compiler layer's error callback: reports "err: cg err[<text>]".
void sCgErrorCallbackFunc();

class _sShader;
class _sShaderConstant;
class _sVertexShader;
class _sPixelShader;
struct _sVertexAttribute;
namespace _sSerial {
struct _sVector4d;
struct _sMatrix34;
struct _sMatrix44;
}  // namespace _sSerial

// The interface drawing code reaches through _sScene::pShaderManager.
class _sShaderManagerBase {
 public:
  virtual ~_sShaderManagerBase() = default;
  virtual bool initialize() = 0;
  virtual void terminate() = 0;
  // Named constants: not kept by this engine; each does nothing and returns
  // true.
  virtual bool setInt(const char* name, const vud::Long* value);
  virtual bool setFloat(const char* name, const f32* value);
  virtual bool setVector(const char* name, const _sSerial::_sVector4d* value);
  virtual bool setMatrix34(const char* name, const _sSerial::_sMatrix34* value);
  virtual bool setMatrix44(const char* name, const _sSerial::_sMatrix44* value);
  // The shader for a descriptor; null here.
  virtual _sShader* getShaderByDesc(u32 desc);
  // Binds the shader; nothing here.
  virtual void loadShader(const _sShader* shader);

  // Bit 0 set means quiet: progress messages and the profile report are not
  // issued. 1 at start.
  static u32 flag;
};

class _sShaderManager : public _sShaderManagerBase {
 public:
  static constexpr u32 kPathSize = 1024;
  static constexpr u32 kTextSize = 1024 * 1024;
  static constexpr u32 kNameSize = 256;
  static constexpr u32 kVertexShaders = 1024;
  static constexpr u32 kPixelShaders = 512;
  static constexpr u32 kShaders = 1024;
  // The include files' version marker accepts this value (or 0).
  static constexpr u32 kShaderVersion = 0x20050712;
  static constexpr u32 kVertexMacroSize = 100;
  static constexpr u32 kPixelMacroSize = 19;

  _sShaderManager();
  ~_sShaderManager() override;
  _sShaderManager(const _sShaderManager&) = delete;
  _sShaderManager& operator=(const _sShaderManager&) = delete;

  // Start-up: context, error callback, profiles, the constant block, then the
  // default vertex programs, pixel programs and shaders; false at the first
  // failure (getFailedPath names the source that failed, if one did).
  bool initialize() override;
  // Destroys every program and shader and the constant block, and the
  // compiler context.
  void terminate() override;

  // Makes the compiler context when there is no live one and installs the
  // error callback.
  void openCgContext();

  // Programs and shaders. Each add returns false, with a console report and
  // the tables unchanged for a new entry, when the name is null or has 256
  // characters or more, the table is full, the source does not compile or
  // the program does not initialize. Adding under an existing name replaces
  // the program in place (object, ID and slot stay, so shaders using it see
  // the new program). `reserved` is not read. Profile 0 means the chosen one.
  // With outText and outLength the compiled text is handed out (delete[]).
  bool addVertexShader(const char* name, const char* path, const char* reserved, const char** prologue,
                       const char* includeDir, const char** includes, CGprofile profile, char** outText,
                       u32* outLength);
  bool addPixelShader(const char* name, const char* path, const char** prologue, const char* includeDir,
                      const char** includes, CGprofile profile, char** outText, u32* outLength);
  bool addVertexShaderFromCompiledCode(const char* name, const char* text, const char* reserved);
  bool addPixelShaderFromCompiledCode(const char* name, const char* text);
  // Pairs two programs under a name; an existing shader of that name gets
  // the programs ("update shader" is reported).
  bool addShader(const char* name, const char* vertexName, const char* pixelName);
  // The default programs and shaders (from VUD_DIR; caches first).
  bool setDefaultVertexShader();
  bool setDefaultPixelShader();
  bool setDefaultShader();

  // Lookups: null when absent.
  _sVertexShader* getVertexShaderByName(const char* name) const;
  _sPixelShader* getPixelShaderByName(const char* name) const;
  _sShader* getShaderByName(const char* name) const;
  _sVertexShader* getVertexShaderByID(u32 id) const;
  _sPixelShader* getPixelShaderByID(u32 id) const;
  _sShader* getShaderByID(u32 id) const;
  void* getVertexDeclarationByID(u32) const { return nullptr; }
  u32 getVertexShaderNumber() const { return vertexShaderNum; }
  u32 getPixelShaderNumber() const { return pixelShaderNum; }
  u32 getShaderNumber() const { return shaderNum; }
  u32 getVertexDeclarationNumber() const { return vertexDeclarationNum; }
  // Only the descriptors of the table in ShaderManager.cpp are known.
  _sShader* getShaderByDesc(u32 desc) override;
  // A simpler descriptor's shader (through _sScene::pShaderManager), else
  // "s", else null; reports "retrogress".
  _sShader* getReplacementShader(u32 desc);

  // Binding. loadShader binds the programs that differ from the shadowing
  // registers, enables the program targets the render state cache says are
  // off, uploads the engine constants and calls the shader's callback, every
  // time. A null shader does nothing.
  void loadShader(const _sShader* shader) override;
  void loadVertexShader(_sVertexShader* shader);
  void loadPixelShader(_sPixelShader* shader);
  // Only the engine-constant upload; true.
  bool setShaderConstant(const _sShader* shader);
  // Forgets the programs bound last, so that the next load binds again, and
  // takes GLSL programs off the pipeline binding. Code that binds programs
  // by other means calls it.
  static void clearShadowingShader();
  static _sVertexShader* getCurrentVertexShader() { return bk_pVertexShader; }
  static _sPixelShader* getCurrentPixelShader() { return bk_pPixelShader; }
  static const _sVertexAttribute* getVertexAttr() { return pVertexAttr; }
  static void setVertexAttr(const _sVertexAttribute* attribute) { pVertexAttr = attribute; }

  // Warm-up. Drivers finish a program for the state it draws with only at
  // its first draw, which would otherwise fall in the first frame that shows
  // it. prepareShader binds the shader's two programs and draws one triangle
  // hidden (_sHiddenDraw), feeding each input of the vertex program in its
  // usual vertex format; a pair drawn so before is passed over (false). No
  // constants are uploaded and no constant callback runs.
  bool prepareShader(const _sShader* shader);
  // While set, addShader prepares each shader it adds or updates, so the
  // engine's shader set and the game's extra shader list are ready as they
  // load. Off until the engine's start sets it: tools and tests that start a
  // shader set do not pay the drivers' work for programs they never draw.
  static bool prepareOnLoad;

  _sShaderConstant* getShaderConstant() const { return pShaderConstant; }
  // The source whose compile ended the last failed start (empty when none).
  const char* getFailedPath() const { return m_failedPath; }

  // Sets vertexProfile and fragmentProfile: a zero profile becomes
  // CG_PROFILE_VP40 (CG_PROFILE_FP40); a profile the layer rejects is replaced by the first supported of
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

 private:
  template <typename Program>
  struct Table;
  template <typename Program>
  bool addProgram(Table<Program> table, const char* name, const char* path, const char** prologue,
                  const char* includeDir, const char** includes, CGprofile profile, char** outText,
                  u32* outLength);
  template <typename Program>
  bool addProgramFromText(Table<Program> table, const char* name, const char* text);
  template <typename Program>
  bool setDefaultPrograms(Table<Program> table);
  template <typename Program>
  Table<Program> table();

  CGcontext cgContext = nullptr;
  CGprofile vertexProfile = 0;
  CGprofile fragmentProfile = 0;
  _sVertexShader* pVertexShaderList[kVertexShaders] = {};
  _sPixelShader* pPixelShaderList[kPixelShaders] = {};
  _sShader* pShaderList[kShaders] = {};
  u32 vertexShaderNum = 0;
  u32 pixelShaderNum = 0;
  u32 vertexDeclarationNum = 0;
  u32 shaderNum = 0;
  _sShaderConstant* pShaderConstant = nullptr;
  char m_failedPath[kPathSize] = {};
  // The program pairs prepareShader drew; forgotten when a program is
  // replaced in place.
  std::set<std::pair<const _sVertexShader*, const _sPixelShader*>> m_prepared;

  static _sVertexShader* bk_pVertexShader;
  static _sPixelShader* bk_pPixelShader;
  static const _sVertexAttribute* pVertexAttr;
};

}  // namespace ov
