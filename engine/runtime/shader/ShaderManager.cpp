// _sShaderManager: start-up and shut-down, the program and shader tables,
// lookups by name, ID and descriptor, and binding.
#include "engine/runtime/shader/ShaderManager.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "engine/core/ConsoleLevel.h"
#include "engine/core/Debug.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/gl/VertexBinding.h"
#include "engine/runtime/shader/GpuProgram.h"
#include "engine/runtime/shader/Shader.h"
#include "engine/runtime/shader/ShaderConstant.h"

namespace ov {

// Bit 0 is set from the start, which silences the start and finish messages of the add operations.
// Errors are printed regardless of it.
u32 _sShaderManagerBase::flag = 1;
bool _sShaderManager::prepareOnLoad = false;
// The programs bound last, shared by all managers because they are static. Null means that nothing
// is known about the binding, so the next load binds.
_sVertexShader* _sShaderManager::bk_pVertexShader = nullptr;
_sPixelShader* _sShaderManager::bk_pPixelShader = nullptr;
const _sVertexAttribute* _sShaderManager::pVertexAttr = nullptr;

// The base class accepts every value and does nothing with it, so callers that hold only a base
// pointer need no test for a manager without these operations.
bool _sShaderManagerBase::setInt(const char*, const vud::Long*) { return true; }
bool _sShaderManagerBase::setFloat(const char*, const f32*) { return true; }
bool _sShaderManagerBase::setVector(const char*, const _sSerial::_sVector4d*) { return true; }
bool _sShaderManagerBase::setMatrix34(const char*, const _sSerial::_sMatrix34*) { return true; }
bool _sShaderManagerBase::setMatrix44(const char*, const _sSerial::_sMatrix44*) { return true; }
_sShader* _sShaderManagerBase::getShaderByDesc(u32) { return nullptr; }
void _sShaderManagerBase::loadShader(const _sShader*) {}

namespace {

bool quiet() { return (_sShaderManagerBase::flag & 1) != 0; }

// The default programs, in ID order (the file is the name and ".cg").
constexpr const char* kDefaultVertexShaders[] = {
    "vs",       "vs_C",      "vs_L",      "vs_T",        "vs_T2",       "vs_C_T",    "vs_C_T2",
    "vs_L_C",   "vs_L_T",    "vs_L_T2",   "vs_L_C_T",    "vs_L_C_T2",   "vs_L_W2",   "vs_L_W4",
    "vs_L_T_W2", "vs_L_T_W4", "vs_L_B_T", "vs_L_B_T2", "vs_L_B_T_W2", "vs_L_B_T_W4"};
static_assert(std::size(kDefaultVertexShaders) == 20);
constexpr const char* kDefaultPixelShaders[] = {"ps_C", "ps_C_T", "ps_C_T2", "ps_N_T", "ps_N_T2"};

// The default shaders, in ID order: name | vertex program | pixel program.
struct DefaultShader {
  const char* name;
  const char* vertex;
  const char* pixel;
};
// The names must match entries of the two program lists above, since addShader looks both programs
// up by name. Into an empty table the rows go in order, so the position is the ID: "s_T2" gets 4.
constexpr DefaultShader kDefaultShaders[] = {
    {"s", "vs", "ps_C"},
    {"s_C", "vs_C", "ps_C"},
    {"s_L", "vs_L", "ps_C"},
    {"s_T", "vs_T", "ps_C_T"},
    {"s_T2", "vs_T2", "ps_C_T2"},
    {"s_L_C", "vs_L_C", "ps_C"},
    {"s_C_T", "vs_C_T", "ps_C_T"},
    {"s_C_T2", "vs_C_T2", "ps_C_T2"},
    {"s_L_T", "vs_L_T", "ps_C_T"},
    {"s_L_T2", "vs_L_T2", "ps_C_T2"},
    {"s_L_C_T", "vs_L_C_T", "ps_C_T"},
    {"s_L_C_T2", "vs_L_C_T2", "ps_C_T2"},
    {"s_L_W2", "vs_L_W2", "ps_C"},
    {"s_L_W4", "vs_L_W4", "ps_C"},
    {"s_L_T_W2", "vs_L_T_W2", "ps_C_T"},
    {"s_L_T_W4", "vs_L_T_W4", "ps_C_T"},
    {"s_L_B_T", "vs_L_B_T", "ps_N_T"},
    {"s_L_B_T2", "vs_L_B_T2", "ps_N_T2"},
    {"s_L_B_T_W2", "vs_L_B_T_W2", "ps_N_T"},
    {"s_L_B_T_W4", "vs_L_B_T_W4", "ps_N_T"},
};
static_assert(std::size(kDefaultShaders) == 20);

// The descriptors the engine knows: descriptor | shader. Read as bits: 0x2
// always; bits 2 to 4 the number of blend weights (1 or 2: _W2, 3 or 4:
// _W4); 0x100 or 0x200 a normal (_L); 0x400 a vertex colour (_C); 0x10000 one
// texture set (_T), 0x20000 two (_T2); 0x100000 a tangent frame (_B);
// 0x200000 goes with a normal, one texture set and weights and changes
// nothing.
struct Descriptor {
  u32 desc;
  const char* shader;
};
// Rows are compared as whole values, not as masks, so each combination needs a row of its own.
// 0x10E, for example, is 0x2, a normal (0x100) and three weights (0xC), and gives s_L_W4; 0x20106
// has no row and finds nothing.
constexpr Descriptor kDescriptors[] = {
    {0x2, "s"},
    {0x102, "s_L"}, {0x202, "s_L"},
    {0x402, "s_C"},
    {0x502, "s_L_C"}, {0x602, "s_L_C"},
    {0x10002, "s_T"},
    {0x20002, "s_T2"},
    {0x10402, "s_C_T"},
    {0x20402, "s_C_T2"},
    {0x10102, "s_L_T"}, {0x10202, "s_L_T"},
    {0x20102, "s_L_T2"}, {0x20202, "s_L_T2"},
    {0x10502, "s_L_C_T"}, {0x10602, "s_L_C_T"},
    {0x20502, "s_L_C_T2"}, {0x20602, "s_L_C_T2"},
    {0x106, "s_L_W2"}, {0x206, "s_L_W2"}, {0x10A, "s_L_W2"}, {0x20A, "s_L_W2"},
    {0x10E, "s_L_W4"}, {0x20E, "s_L_W4"}, {0x112, "s_L_W4"}, {0x212, "s_L_W4"},
    {0x10106, "s_L_T_W2"}, {0x10206, "s_L_T_W2"}, {0x1010A, "s_L_T_W2"}, {0x1020A, "s_L_T_W2"},
    {0x210106, "s_L_T_W2"}, {0x210206, "s_L_T_W2"}, {0x21010A, "s_L_T_W2"}, {0x21020A, "s_L_T_W2"},
    {0x1010E, "s_L_T_W4"}, {0x1020E, "s_L_T_W4"}, {0x10112, "s_L_T_W4"}, {0x10212, "s_L_T_W4"},
    {0x21010E, "s_L_T_W4"}, {0x21020E, "s_L_T_W4"}, {0x210112, "s_L_T_W4"}, {0x210212, "s_L_T_W4"},
    {0x110102, "s_L_B_T"}, {0x110202, "s_L_B_T"},
    {0x120102, "s_L_B_T2"}, {0x120202, "s_L_B_T2"},
    {0x110106, "s_L_B_T_W2"}, {0x110206, "s_L_B_T_W2"}, {0x11010A, "s_L_B_T_W2"}, {0x11020A, "s_L_B_T_W2"},
    {0x11010E, "s_L_B_T_W4"}, {0x11020E, "s_L_B_T_W4"}, {0x110112, "s_L_B_T_W4"}, {0x110212, "s_L_B_T_W4"},
};

// The shared include files, in the order they are assembled.
const char* g_includes[] = {"ov_shd_base.cg", "ov_shd_vsout.cg", "ov_shd_vsin.cg", "ov_shd_lgt.cg",
                            "ov_shd_tex.cg",  "ov_shd_trans.cg", "ov_shd_fog.cg",  nullptr};

bool acceptableName(const char* name, const char* operation) {
  // strnlen stops at kNameSize, so an overlong name is not read to its end. The longest name
  // accepted has kNameSize - 1 characters, which leaves room for the terminator.
  if (name == nullptr || strnlen(name, _sShaderManager::kNameSize) >= _sShaderManager::kNameSize) {
    _sDebug::putConsole("[_sShaderManager] err: %s() needs a name of less than %u characters.", operation,
                        _sShaderManager::kNameSize);
    return false;
  }
  return true;
}

// A linear, case-sensitive search that returns the first match. Every entry below count must be
// non-null, which holds because the add operations append only finished objects.
template <typename T>
T* findByName(T* const* list, u32 count, const char* name) {
  if (name == nullptr) {
    return nullptr;
  }
  for (u32 i = 0; i < count; ++i) {
    if (std::strcmp(list[i]->getName(), name) == 0) {
      return list[i];
    }
  }
  return nullptr;
}

}  // namespace

// What the vertex and pixel forms of the operations differ in.
template <typename Program>
struct _sShaderManager::Table {
  // list and count point into the manager, so an append through a Table passed by value still
  // reaches the manager's own list.
  Program** list;
  u32* count;
  u32 capacity;
  CGprofile profile;      // the chosen one
  const char** prologue;  // the macro prologue of the kind
  const char* directory;  // under "<dir>/shader/Cg/"
  const char* const* defaults;
  u32 defaultCount;
  const char* add;              // "addVertexShader"
  const char* compileFailed;    // "...[%s]" with the name
  const char* replaceFailed;    // initializing a replaced program
  const char* createFailed;     // initializing a new program
  const char* writeFailed;      // writing the cache
};

template <>
_sShaderManager::Table<_sVertexShader> _sShaderManager::table<_sVertexShader>() {
  // The profile is copied at the time of the call, so a table fetched before chooseProfile would
  // carry the earlier value.
  return {pVertexShaderList, &vertexShaderNum, kVertexShaders, vertexProfile, getVertexShaderMacro(), "vs",
          kDefaultVertexShaders, static_cast<u32>(std::size(kDefaultVertexShaders)), "addVertexShader",
          "[_sShaderManager] err: addVertexShader() can not compile vertex shader.[%s]",
          "[_sShaderManager] err: addVertexShader can not initialize vertex shader.",
          "[_sShaderManager] err: addVertexShader() can not initialize vertex shader.",
          "[_sShaderManager] err: setDefaultVertexShader() can not write compile shader code."};
}

template <>
_sShaderManager::Table<_sPixelShader> _sShaderManager::table<_sPixelShader>() {
  return {pPixelShaderList, &pixelShaderNum, kPixelShaders, fragmentProfile, getPixelShaderMacro(), "ps",
          kDefaultPixelShaders, static_cast<u32>(std::size(kDefaultPixelShaders)), "addPixelShader",
          "[_sShaderManager] err: addPixelShader can not compile pixel shader.[%s]",
          "[_sShaderManager] err: addPixelShader can not initialize pixel shader.",
          "[_sShaderManager] err: addPixelShader can not initialize pixel shader.",
          "[_sShaderManager] err: setDefaultPixelShader() can not write compile shader code."};
}

_sShaderManager::_sShaderManager() = default;

// terminate leaves the counts at zero and the pointers null, so an explicit call followed by the
// destructor deletes nothing twice.
_sShaderManager::~_sShaderManager() { terminate(); }

void _sShaderManager::openCgContext() {
  // An existing context is kept, because programs already compiled live inside it.
  if (cgIsContext(cgContext) == 0) {
    cgContext = cgCreateContext();
  }
  cgSetErrorCallback(&sCgErrorCallbackFunc);
}

bool _sShaderManager::initialize() {
  m_failedPath[0] = 0;
  openCgContext();
  chooseProfile();
  if (pShaderConstant == nullptr) {
    pShaderConstant = new _sShaderConstant;
    if (pShaderConstant == nullptr) {
      return false;
    }
  }
  // The order matters: compiling needs the context and the profile from above, and the shaders are
  // put together from programs that must already be in the lists. The first failure stops the
  // chain, and m_failedPath then names the path or the shader concerned.
  return setDefaultVertexShader() && setDefaultPixelShader() && setDefaultShader();
}

// Cached pointers go first, so that none is left to an object deleted below. The programs are
// destroyed before the Cg context, because destroying a context also destroys the programs in it.
// The shaders only refer to their programs, so deleting a shader frees neither of them.
void _sShaderManager::terminate() {
  clearShadowingShader();
  pVertexAttr = nullptr;
  for (u32 i = 0; i < vertexShaderNum; ++i) {
    pVertexShaderList[i]->destroy();
    delete pVertexShaderList[i];
    pVertexShaderList[i] = nullptr;
  }
  vertexShaderNum = 0;
  for (u32 i = 0; i < pixelShaderNum; ++i) {
    pPixelShaderList[i]->destroy();
    delete pPixelShaderList[i];
    pPixelShaderList[i] = nullptr;
  }
  pixelShaderNum = 0;
  for (u32 i = 0; i < shaderNum; ++i) {
    delete pShaderList[i];
    pShaderList[i] = nullptr;
  }
  shaderNum = 0;
  // The set holds program addresses, and a later allocation may get the same ones. An old pair
  // left here would make prepareShader skip a new program.
  m_prepared.clear();
  delete pShaderConstant;
  pShaderConstant = nullptr;
  if (cgIsContext(cgContext) != 0) {
    cgDestroyContext(cgContext);
  }
  cgContext = nullptr;
}

// Compiles a source file and either appends a new program or puts the result into the existing
// object of that name. Compilation comes before any change, so a source that does not compile
// leaves the earlier program in use. A replaced object keeps its address and ID, so shaders that
// refer to it pick up the new program without being touched.
template <typename Program>
bool _sShaderManager::addProgram(Table<Program> t, const char* name, const char* path, const char** prologue,
                                 const char* includeDir, const char** includes, CGprofile profile,
                                 char** outText, u32* outLength) {
  if (!acceptableName(name, t.add)) {
    return false;
  }
  if (!quiet()) {
    putVerbose("[_sShaderManager] %s(%s:%s) start.", t.add, name, path != nullptr ? path : "");
  }
  Program* existing = findByName(t.list, *t.count, name);
  // Only a new name needs a free entry; a replacement still works when the table is full.
  if (existing == nullptr && *t.count >= t.capacity) {
    _sDebug::putConsole("[_sShaderManager] err: %s() finds its table of %u full.", t.add, t.capacity);
    return false;
  }
  // A profile of 0 selects the one chosen for this kind of program, which is how the default
  // programs are compiled.
  const CGprofile chosen = profile != 0 ? profile : t.profile;
  CGprogram program = nullptr;
  if (!compileShader(path, "main", prologue, includeDir, includes, &chosen, &program)) {
    _sDebug::putConsole(t.compileFailed, name);
    return false;
  }
  if (existing != nullptr) {
    // The prepared pairs are known by address, and this object keeps its address. Without the
    // clear, prepareShader would take the new program for one already drawn.
    m_prepared.clear();
    existing->destroy();
    existing->setProgram(program);
    if (!existing->initialize()) {
      _sDebug::putConsole("%s", t.replaceFailed);
      return false;
    }
  } else {
    // The ID is the index at which the program is stored a few lines below. The lookups by ID
    // depend on the two being equal.
    Program* created = new Program(static_cast<s32>(*t.count), name, program);
    if (created == nullptr || !created->initialize()) {
      _sDebug::putConsole("%s", t.createFailed);
      if (created != nullptr) {
        created->destroy();
        delete created;
      } else {
        cgDestroyProgram(program);
      }
      return false;
    }
    t.list[(*t.count)++] = created;
  }
  // Loading bound the new program to its target, and a replaced program is
  // a new GL program under the same object: the next load must bind again.
  clearShadowingShader();
  // The text is handed out only on success and only when both pointers are given, so a caller
  // should start with a null pointer. The string from Cg belongs to Cg, hence the copy, which the
  // caller releases with delete[]. A missing string is handed out as an empty one of length 0.
  if (outText != nullptr && outLength != nullptr) {
    const char* compiled = cgGetProgramString(program, CG_COMPILED_PROGRAM);
    const size_t length = compiled != nullptr ? std::strlen(compiled) : 0;
    *outText = new char[length + 1];
    std::memcpy(*outText, compiled != nullptr ? compiled : "", length + 1);
    *outLength = static_cast<u32>(length);
  }
  if (!quiet()) {
    putVerbose("[_sShaderManager] %s(%s:%s) finish.", t.add, name, path != nullptr ? path : "");
  }
  return true;
}

// Does the work of addProgram for text that is already compiled, so no Cg program is attached.
// setDefaultPrograms deletes the text right after this call, so a program's initialize(text) must
// not keep the pointer.
template <typename Program>
bool _sShaderManager::addProgramFromText(Table<Program> t, const char* name, const char* text) {
  if (!acceptableName(name, t.add)) {
    return false;
  }
  if (!quiet()) {
    putVerbose("[_sShaderManager] %s(%s) start.", t.add, name);
  }
  Program* existing = findByName(t.list, *t.count, name);
  if (existing != nullptr) {
    m_prepared.clear();
    existing->destroy();
    existing->setProgram(nullptr);
    if (!existing->initialize(text)) {
      _sDebug::putConsole("%s", t.replaceFailed);
      return false;
    }
  } else {
    if (*t.count >= t.capacity) {
      _sDebug::putConsole("[_sShaderManager] err: %s() finds its table of %u full.", t.add, t.capacity);
      return false;
    }
    Program* created = new Program(static_cast<s32>(*t.count), name, nullptr);
    if (created == nullptr || !created->initialize(text)) {
      _sDebug::putConsole("%s", t.createFailed);
      delete created;
      return false;
    }
    t.list[(*t.count)++] = created;
  }
  clearShadowingShader();
  if (!quiet()) {
    putVerbose("[_sShaderManager] %s(%s) finish.", t.add, name);
  }
  return true;
}

// The unnamed third argument is ignored; it is the only difference from the argument list of
// addPixelShader.
bool _sShaderManager::addVertexShader(const char* name, const char* path, const char*, const char** prologue,
                                      const char* includeDir, const char** includes, CGprofile profile,
                                      char** outText, u32* outLength) {
  return addProgram(table<_sVertexShader>(), name, path, prologue, includeDir, includes, profile, outText,
                    outLength);
}

bool _sShaderManager::addPixelShader(const char* name, const char* path, const char** prologue,
                                     const char* includeDir, const char** includes, CGprofile profile,
                                     char** outText, u32* outLength) {
  return addProgram(table<_sPixelShader>(), name, path, prologue, includeDir, includes, profile, outText,
                    outLength);
}

bool _sShaderManager::addVertexShaderFromCompiledCode(const char* name, const char* text, const char*) {
  return addProgramFromText(table<_sVertexShader>(), name, text);
}

bool _sShaderManager::addPixelShaderFromCompiledCode(const char* name, const char* text) {
  return addProgramFromText(table<_sPixelShader>(), name, text);
}

// Each default program is taken from its cached compiled text when the search finds one. Otherwise
// it is compiled from source and the result is written to the cache for the next start. The first
// program that cannot be added ends the run, and its path is left in m_failedPath.
template <typename Program>
bool _sShaderManager::setDefaultPrograms(Table<Program> t) {
  const char* dir = getShaderFilePath();
  char includeDir[kPathSize];
  const int n = std::snprintf(includeDir, sizeof(includeDir), "%s/shader/Cg/inc/", dir);
  // snprintf returns the length the whole text would have. A result equal to kPathSize already
  // means that the terminator did not fit and the path was cut.
  if (n < 0 || static_cast<u32>(n) >= kPathSize) {
    _sDebug::putConsole("[_sShaderManager] err: VUD_DIR [%.64s...] makes paths of %u bytes or more.", dir, kPathSize);
    std::snprintf(m_failedPath, sizeof(m_failedPath), "%.1000s", dir);
    return false;
  }
  for (u32 i = 0; i < t.defaultCount; ++i) {
    const char* name = t.defaults[i];
    char path[kPathSize];
    const int length = std::snprintf(path, sizeof(path), "%s/shader/Cg/%s/%s.cg", dir, t.directory, name);
    bool added = length > 0 && static_cast<u32>(length) < kPathSize;
    if (added) {
      char* text = nullptr;
      u32 size = 0;
      if (searchCompileShader(path, &text, &size, includeDir, g_includes)) {
        added = addProgramFromText(t, name, text);
        delete[] text;
      } else {
        char* compiled = nullptr;
        u32 compiledLength = 0;
        added = addProgram(t, name, path, t.prologue, includeDir, g_includes, 0, &compiled, &compiledLength);
        // A cache that cannot be written is only reported: the program is in the table and usable,
        // and the next start compiles it again.
        if (added && !writeCompileShaderCode(path, compiled)) {
          _sDebug::putConsole("%s", t.writeFailed);
        }
        // Still null when addProgram failed, and delete[] on null does nothing.
        delete[] compiled;
      }
    }
    if (!added) {
      std::snprintf(m_failedPath, sizeof(m_failedPath), "%s", path);
      return false;
    }
  }
  return true;
}

bool _sShaderManager::setDefaultVertexShader() { return setDefaultPrograms(table<_sVertexShader>()); }

bool _sShaderManager::setDefaultPixelShader() { return setDefaultPrograms(table<_sPixelShader>()); }

bool _sShaderManager::setDefaultShader() {
  for (const DefaultShader& s : kDefaultShaders) {
    if (!addShader(s.name, s.vertex, s.pixel)) {
      std::snprintf(m_failedPath, sizeof(m_failedPath), "%s", s.name);
      return false;
    }
  }
  return true;
}

// Both programs are looked up before anything changes, so an unknown name leaves an existing
// shader of this name as it was. An existing shader is updated in place, which keeps its ID and
// the pointers others hold to it.
bool _sShaderManager::addShader(const char* name, const char* vertexName, const char* pixelName) {
  if (!acceptableName(name, "addShader")) {
    return false;
  }
  _sVertexShader* vs = getVertexShaderByName(vertexName);
  if (vs == nullptr) {
    _sDebug::putConsole("[_sShaderManager] err: addShader() can not find VS[%s]", vertexName != nullptr ? vertexName : "");
    return false;
  }
  _sPixelShader* ps = getPixelShaderByName(pixelName);
  if (ps == nullptr) {
    _sDebug::putConsole("[_sShaderManager] err: addShader() can not find PS[%s]", pixelName != nullptr ? pixelName : "");
    return false;
  }
  if (_sShader* existing = getShaderByName(name)) {
    existing->setVertexShader(vs);
    existing->setPixelShader(ps);
    _sDebug::putConsole("[_sShaderManager] msg: addShader() update shader[%s]", name);
    if (prepareOnLoad) {
      prepareShader(existing);
    }
    return true;
  }
  if (shaderNum >= kShaders) {
    _sDebug::putConsole("[_sShaderManager] err: addShader() finds its table of %u full.", kShaders);
    return false;
  }
  _sShader* shader = new _sShader(shaderNum, name, vs, ps);
  if (shader == nullptr) {
    _sDebug::putConsole("[_sShaderManager] err: addShader() can not alloc _sShader[%s]", name);
    return false;
  }
  pShaderList[shaderNum++] = shader;
  // The result is ignored because false also means that the pair was drawn before. Shaders that
  // share both programs cause one draw between them.
  if (prepareOnLoad) {
    prepareShader(shader);
  }
  return true;
}

_sVertexShader* _sShaderManager::getVertexShaderByName(const char* name) const {
  return findByName(pVertexShaderList, vertexShaderNum, name);
}

_sPixelShader* _sShaderManager::getPixelShaderByName(const char* name) const {
  return findByName(pPixelShaderList, pixelShaderNum, name);
}

_sShader* _sShaderManager::getShaderByName(const char* name) const {
  return findByName(pShaderList, shaderNum, name);
}

// IDs are unsigned, so a -1 passed in arrives as 4294967295 and gives null like any other number
// past the end.
_sVertexShader* _sShaderManager::getVertexShaderByID(u32 id) const {
  return id < vertexShaderNum ? pVertexShaderList[id] : nullptr;
}

_sPixelShader* _sShaderManager::getPixelShaderByID(u32 id) const {
  return id < pixelShaderNum ? pPixelShaderList[id] : nullptr;
}

_sShader* _sShaderManager::getShaderByID(u32 id) const { return id < shaderNum ? pShaderList[id] : nullptr; }

_sShader* _sShaderManager::getShaderByDesc(u32 desc) {
  for (const Descriptor& d : kDescriptors) {
    if (d.desc == desc) {
      return getShaderByName(d.shader);
    }
  }
  return nullptr;
}

// Reduces a descriptor to one with fewer features, keeping at most a normal or a colour, one
// texture set and blending. A normal wins over a colour, and the tangent frame is dropped. If the
// reduced descriptor has no shader either, the plain 0x2 is tried; null is returned only when that
// is absent too.
_sShader* _sShaderManager::getReplacementShader(u32 desc) {
  const bool textured = (desc & 0x10000) != 0;
  u32 base = (desc & 0x300) != 0   ? (textured ? 0x10102 : 0x102)
             : (desc & 0x400) != 0 ? (textured ? 0x10402 : 0x402)
                                   : (textured ? 0x10002 : 0x2);
  // Two or more weights become four, the value 0x10. So 0x10512 (normal, colour, one texture, four
  // weights) starts from 0x10102 and becomes 0x10112, which gives s_L_T_W4. Without a normal the
  // sum has no row: 0x12 falls back to 0x2.
  if ((desc & (0x8 | 0x10)) != 0) {
    base += 0x10;
  }
  // The scene's manager is asked when there is one, so its own descriptor lookup decides; this
  // object is the fallback.
  _sShaderManagerBase* manager = _sScene::pShaderManager != nullptr ? _sScene::pShaderManager : this;
  _sShader* shader = manager->getShaderByDesc(base);
  if (shader == nullptr) {
    shader = manager->getShaderByDesc(0x2);
  }
  if (shader == nullptr) {
    return nullptr;
  }
  _sDebug::putConsole("_sShaderManager::getReplacementShader: retrogress '%s'",
                      shader->getName()[0] != 0 ? shader->getName() : "NONE");
  return shader;
}

namespace {

// Binds the program when it is not the one bound last, and enables the
// program target when the render state cache says it is off.
template <typename Program>
void bindProgram(Program* shader, Program*& shadow, bool& enabled, GLenum target) {
  // shadow refers to the static pointer itself, so recording and binding stay together. Code that
  // changes the binding by another route has to call clearShadowingShader, or this test skips a
  // bind that is needed.
  if (shader != shadow) {
    shadow = shader;
    shader->bind();
  }
  // Tested apart from the program, because the target can be switched off while the same program
  // stays the last one bound.
  if (!enabled) {
    g_gl.glEnable(target);
    enabled = true;
  }
}

}  // namespace

void _sShaderManager::loadVertexShader(_sVertexShader* shader) {
  if (shader != nullptr) {
    bindProgram(shader, bk_pVertexShader, _sRender::bk_vertexProgram, GL_VERTEX_PROGRAM_ARB);
    // Set even when the bind was skipped, so the attributes always belong to the vertex program
    // loaded last. A null shader leaves both the program and the attributes as they were.
    pVertexAttr = shader->getVertexAttr();
  }
}

void _sShaderManager::loadPixelShader(_sPixelShader* shader) {
  if (shader != nullptr) {
    bindProgram(shader, bk_pPixelShader, _sRender::bk_fragmentProgram, GL_FRAGMENT_PROGRAM_ARB);
  }
}

// The programs are bound before the constants are uploaded, because ARB uploads write to whatever
// program is bound to the target. The callback runs last, so values it sets replace the engine's.
void _sShaderManager::loadShader(const _sShader* shader) {
  if (shader == nullptr) {
    return;
  }
  loadVertexShader(shader->getVertexShader());
  loadPixelShader(shader->getPixelShader());
  setShaderConstant(shader);
  if (_sShader::ConstantCallback proc = shader->getConstantCallbackProc()) {
    proc(shader->getConstantCallbackData());
  }
}

bool _sShaderManager::setShaderConstant(const _sShader* shader) {
  // There is no constant block before initialize or after terminate; nothing is uploaded then, and
  // the result is still true.
  if (pShaderConstant != nullptr) {
    pShaderConstant->load(shader);
  }
  return true;
}

// Draws one triangle with the pair, so that work a GL driver postpones until a program's first
// draw happens here and not in a visible frame. Returns false when a program is missing or the
// pair was drawn before.
bool _sShaderManager::prepareShader(const _sShader* shader) {
  _sVertexShader* vs = shader != nullptr ? shader->getVertexShader() : nullptr;
  _sPixelShader* ps = shader != nullptr ? shader->getPixelShader() : nullptr;
  // The emplace both tests and records the pair. It stands last so that a pair with a null program
  // never enters the set.
  if (vs == nullptr || ps == nullptr || !m_prepared.emplace(vs, ps).second) {
    return false;
  }
  // Each input the program reads, in the first format the renderer knows
  // for it: the format vertex data of that input usually has.
  const _sVertexAttribute* attribute = vs->getVertexAttr();
  u32 formatBits = 0;
  u32 fed = 0;
  for (const VertexBinding& row : kVertexBindings) {
    // Several rows can describe the same slot in different formats. The bit in fed lets only the
    // first count: once slot 3 has set bit 0x8, later rows for slot 3 are passed over. An index
    // below 0 means the program does not read that input.
    if (attribute->attr[row.slot].index >= 0 && (fed & (1u << row.slot)) == 0) {
      fed |= 1u << row.slot;
      formatBits |= row.bits;
    }
  }
  const u32 stride = vertexBindingSize(formatBits);
  // Three vertices of zeros: the widest format is far below this.
  alignas(16) static constexpr u8 kZeros[3 * 128] = {};
  // With every format bit set a vertex may take at most 128 bytes, so three of them fit the 384
  // bytes of zeros. A wider format stops the build here instead of letting the draw read past the
  // array.
  static_assert(3 * vertexBindingSize(~0u) <= sizeof(kZeros));

  const GLEntryPoints& gl = g_gl;
  GLint arrayBuffer = 0;
  gl.glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &arrayBuffer);
  // While a buffer is bound, GL takes an attribute pointer as an offset into that buffer. kZeros
  // is ordinary memory, so the binding is set to 0 for the draw and restored afterwards.
  gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  {
    // Lives only for this block, so the draw and the attribute reset both fall within its
    // lifetime.
    _sHiddenDraw hidden;
    // Loading through the cached path keeps the shadow pointers true to what is bound. No
    // constants are uploaded, since the picture does not matter.
    loadVertexShader(vs);
    loadPixelShader(ps);
    _sRender::setVertexAttr(attribute, formatBits, stride, kZeros);
    // All three vertices have the same input and so the same position, which gives a triangle
    // without area.
    gl.glDrawArrays(GL_TRIANGLES, 0, 3);
    _sRender::unsetVertexAttr();
  }
  gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, static_cast<GLuint>(arrayBuffer));
  return true;
}

// Null never equals a program being loaded, so the next load of each kind binds for certain.
// Needed after every add, because adding binds programs without going through the shadow pointers.
void _sShaderManager::clearShadowingShader() {
  bk_pVertexShader = nullptr;
  bk_pPixelShader = nullptr;
  GpuProgram::unbindPipeline();
}

}  // namespace ov
