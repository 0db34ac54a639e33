/*
 * Registers additional shaders named in a text list. The list is parsed into rows, each naming a
 * shader, its vertex program, its pixel program and a reserved string. One template then registers
 * the programs of either stage, taking already compiled text where it is found and compiling the
 * source otherwise. Shaders are put together last, because they refer to their programs by name.
 * Names already known to the shader manager are skipped, so rows may share programs.
 */
#include "game/presentation/ExtraShader.h"

#include <cctype>
#include <cstdio>
#include <string_view>

#include "engine/core/ConsoleLevel.h"
#include "engine/core/Debug.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/shader/ShaderManager.h"
#include "game/shell/debug/Console.h"

using ov::_sDebug;
using ov::_sShaderManager;

// The null entry ends the list, which is passed on without a count, so new names go before it.
const char* const ExtraShader::kIncludes[] = {
    "ov_shd_base.cg",   "ov_shd_vsout.cg",  "ov_shd_vsin.cg",  "ov_shd_lgt.cg",   "ov_shd_tex.cg",
    "ov_shd_trans.cg",  "ov_shd_fog.cg",    "vrb_shd_vsout.cg", "vrb_shd_vsin.cg", "vrb_shd_lgt.cg",
    "vrb_shd_trans.cg", "vrb_shd_tex.cg",   nullptr};

namespace {

// What tells the vertex and pixel stages apart: the program of the row, the
// lookup, both registrations and the messages.
struct VertexStage {
  static const std::string& program(const ShaderSetting& row) { return row.vertex; }
  static bool exists(const _sShaderManager& m, const char* name) { return m.getVertexShaderByName(name) != nullptr; }
  static bool fromText(_sShaderManager& m, const ShaderSetting& row, const char* text) {
    return m.addVertexShaderFromCompiledCode(row.vertex.c_str(), text, row.reserved.c_str());
  }
  // On success the compiled text may come back through text; addPrograms writes it out and frees
  // it with delete[].
  static bool compile(_sShaderManager& m, const ShaderSetting& row, const char* source, const char* includeDir,
                      char** text, u32* length) {
    return m.addVertexShader(row.vertex.c_str(), source, row.reserved.c_str(), m.getVertexShaderMacro(), includeDir,
                             const_cast<const char**>(ExtraShader::kIncludes), 0, text, length);
  }
  static void already(const ShaderSetting& row) {
    ov::putVerbose("[ExtraShader] warning: vertex shader[%s] is already registered.", row.vertex.c_str());
  }
  static void failed(const ShaderSetting& row, const char* source) {
    _sDebug::putConsole("[ExtraShader] warning: can not create VS[%s,%s,%s].", row.vertex.c_str(), source,
                        row.reserved.c_str());
  }
  static void registered(const ShaderSetting& row, const char* source) {
    ov::putVerbose("[ExtraShader] msg: VS[%s,%s,%s] is registered.", row.vertex.c_str(), source,
                        row.reserved.c_str());
  }
  static void notCached() { _sDebug::putConsole("[ExtraShader] err: addVertexShader() can not write compile shader code."); }
  static void compiled(const char* source) { g_dbgConsole.listPrintf("%s was compiled\n", source); }
};

// The pixel counterpart of VertexStage. Its calls to the manager take no reserved string, so that
// column of a row has no effect here.
struct PixelStage {
  static const std::string& program(const ShaderSetting& row) { return row.pixel; }
  static bool exists(const _sShaderManager& m, const char* name) { return m.getPixelShaderByName(name) != nullptr; }
  static bool fromText(_sShaderManager& m, const ShaderSetting& row, const char* text) {
    return m.addPixelShaderFromCompiledCode(row.pixel.c_str(), text);
  }
  static bool compile(_sShaderManager& m, const ShaderSetting& row, const char* source, const char* includeDir,
                      char** text, u32* length) {
    return m.addPixelShader(row.pixel.c_str(), source, m.getPixelShaderMacro(), includeDir,
                            const_cast<const char**>(ExtraShader::kIncludes), 0, text, length);
  }
  static void already(const ShaderSetting& row) {
    ov::putVerbose("[ExtraShader] warning: pixel shader[%s] is already registered.", row.pixel.c_str());
  }
  static void failed(const ShaderSetting& row, const char* source) {
    _sDebug::putConsole("[ExtraShader] warning: can not create PS[%s,%s].", row.pixel.c_str(), source);
  }
  static void registered(const ShaderSetting& row, const char* source) {
    ov::putVerbose("[ExtraShader] msg: PS[%s,%s] is registered.", row.pixel.c_str(), source);
  }
  static void notCached() { _sDebug::putConsole("[ExtraShader] err: addPixelShader() can not write compile shader code."); }
  static void compiled(const char* source) { g_dbgConsole.listPrintf("%s was compiled.\n", source); }
};

// Registers one stage's program for each row. It returns false without a shader manager or when
// found compiled text is refused, and rows handled before that stay registered. A source that
// fails to compile is only reported and the loop goes on, so true does not mean that every program
// exists.
template <class Stage>
bool addPrograms(const std::vector<ShaderSetting>& rows, const char* dir) {
  _sShaderManager* manager = ov::_sScene::pShaderManager;
  if (manager == nullptr) {
    _sDebug::putConsole("[ExtraShader] err: there is no shader manager.");
    return false;
  }
  // The includes sit beside the program directory: "shd/vs" gives "shd/vs/../inc/".
  const std::string includeDir = std::string(dir) + "/../inc/";
  const char** includes = const_cast<const char**>(ExtraShader::kIncludes);
  for (const ShaderSetting& row : rows) {
    const std::string& name = Stage::program(row);
    // Also catches a program named by an earlier row of the same list, which is then neither
    // searched for nor compiled again.
    if (Stage::exists(*manager, name.c_str())) {
      Stage::already(row);
      continue;
    }
    const std::string source = std::string(dir) + "/" + name + ".cg";
    char* text = nullptr;
    u32 size = 0;
    // The search uses the source path, "shd/vs/sky.cg" for the program "sky" in "shd/vs", which is
    // also the path the compiled text is written under below.
    if (_sShaderManager::searchCompileShader(source.c_str(), &text, &size, includeDir.c_str(), includes)) {
      const bool ok = Stage::fromText(*manager, row, text);
      // Freed before the result is looked at, so the early return does not leak the text.
      delete[] text;
      if (!ok) return false;
      continue;
    }
    u32 length = 0;
    if (!Stage::compile(*manager, row, source.c_str(), includeDir.c_str(), &text, &length)) {
      Stage::failed(row, source.c_str());
      continue;
    }
    Stage::registered(row, source.c_str());
    // The program is registered by now; failing to store its text costs only a message.
    if (text == nullptr || !_sShaderManager::writeCompileShaderCode(source.c_str(), text)) Stage::notCached();
    Stage::compiled(source.c_str());
    delete[] text;
  }
  return true;
}

}  // namespace

// Splits the text at white space and makes a row of every four tokens. Line breaks count as any
// other space, so one missing column shifts all the columns after it. One to three tokens left at
// the end are dropped: ten tokens give two rows. An empty text succeeds with no rows.
bool ExtraShader::parseShaderSettings(const char* text, std::size_t size, std::vector<ShaderSetting>& rows) {
  // Rows collect here first, so a token that is too long leaves the caller's rows untouched.
  std::vector<ShaderSetting> read;
  std::string tokens[4];
  int have = 0;
  std::size_t i = 0;
  while (i < size) {
    while (i < size && std::isspace(static_cast<unsigned char>(text[i])) != 0) ++i;
    if (i == size) break;
    const std::size_t start = i;
    while (i < size && std::isspace(static_cast<unsigned char>(text[i])) == 0) ++i;
    // A token may have at most kTokenSize - 1 characters.
    if (i - start >= kTokenSize) return false;
    tokens[have++].assign(text + start, i - start);
    if (have == 4) {
      read.push_back({std::move(tokens[0]), std::move(tokens[1]), std::move(tokens[2]), std::move(tokens[3])});
      have = 0;
    }
  }
  // Appends, so rows the caller already had stay in front.
  rows.insert(rows.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
  return true;
}

// Reads the whole file into memory in pieces of 4096 bytes, then parses it in one go, so a token
// across two pieces stays whole. A null path is treated like a file that cannot be opened.
bool ExtraShader::readShaderSettingFile(const char* path, std::vector<ShaderSetting>& rows) {
  std::FILE* file = path != nullptr ? std::fopen(path, "rb") : nullptr;
  if (file == nullptr) {
    _sDebug::putConsole("[ExtraShader] warning: can not find shader setting file.");
    return false;
  }
  _sDebug::putConsole("[ExtraShader] msg: read shader setting file[%s].", path);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  if (!parseShaderSettings(text.data(), text.size(), rows)) {
    _sDebug::putConsole("[ExtraShader] warning: shader setting file[%s] has a token of %zu characters or more; "
                        "nothing of it is registered.",
                        path, kTokenSize);
    return false;
  }
  return true;
}

bool ExtraShader::addVertexShader(const std::vector<ShaderSetting>& rows, const char* vertexDir) {
  return addPrograms<VertexStage>(rows, vertexDir);
}

bool ExtraShader::addPixelShader(const std::vector<ShaderSetting>& rows, const char* pixelDir) {
  return addPrograms<PixelStage>(rows, pixelDir);
}

// Joins each row's two programs into a shader by name, so both program passes must have run
// before. A row that cannot be joined, for instance because its program did not compile, is
// reported and the rest go on. The result is true in every case, even without a manager.
bool ExtraShader::addShader(const std::vector<ShaderSetting>& rows) {
  _sShaderManager* manager = ov::_sScene::pShaderManager;
  if (manager == nullptr) return true;
  for (const ShaderSetting& row : rows) {
    const char* name = row.shader.c_str();
    if (manager->getShaderByName(name) != nullptr) {
      ov::putVerbose("[ExtraShader] warning: shader[%s] is already registered.", name);
    } else if (manager->addShader(name, row.vertex.c_str(), row.pixel.c_str())) {
      ov::putVerbose("[ExtraShader] msg: shader[%s,%s,%s] is registered.", name, row.vertex.c_str(),
                          row.pixel.c_str());
    } else {
      _sDebug::putConsole("[ExtraShader] warning: shader[%s,%s,%s] can not regist.", name, row.vertex.c_str(),
                          row.pixel.c_str());
    }
  }
  return true;
}

bool ExtraShader::init(const char* listPath, const char* vertexDir, const char* pixelDir) {
  std::vector<ShaderSetting> rows;
  // The list is optional: one that is absent or rejected adds nothing and still counts as success.
  if (!readShaderSettingFile(listPath, rows)) return true;
  // A failure here stops before the pixel programs and the shaders, but takes back nothing that
  // was already registered.
  if (!addVertexShader(rows, vertexDir)) {
    _sDebug::putConsole("[ExtraShader] err: addVertexShader().");
    return false;
  }
  if (!addPixelShader(rows, pixelDir)) {
    _sDebug::putConsole("[ExtraShader] err: addPixelShader().");
    return false;
  }
  if (!addShader(rows)) {
    _sDebug::putConsole("[ExtraShader] err: addShader().");
    return false;
  }
  return true;
}
