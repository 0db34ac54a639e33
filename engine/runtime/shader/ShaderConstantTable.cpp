/*
 * Reads the "#var" lines of a compiled program into records kept by name, copies those of the
 * engine constants into an array addressed by number, and writes values into the program's
 * four-float registers. The numbered array holds copies, so the text has to be parsed before the
 * array is filled, and a later change to the map does not reach it. Apart from the texture setter,
 * the setters bring their value into float registers and hand it to one common upload. That upload
 * drops absent parameters and chooses between a GpuProgram and the bound ARB program.
 */
#include "engine/runtime/shader/ShaderConstantTable.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/shader/GpuProgram.h"
#include "engine/runtime/shader/ShaderConstantNames.h"

namespace ov {

namespace {

// The index of -1 makes upload return at once, so setting a constant the program lacks costs one
// test and no GL call.
constexpr _sShaderConstantTable::ShaderParam kUnfilledSlot = {-1, 0, 0, 0, _sShaderConstantTable::kUnfilled};

// Vertex input resources and the generic index each stands for, searched in
// this order, each with its surrounding spaces.
struct ResourceWord {
  std::string_view word;
  s32 index;
};
// The spaces keep " ATTR1 " from matching inside " ATTR10 ". A resource cut out between two colons
// still has its own spaces, as in ": ATTR0 :".
constexpr ResourceWord kResourceWords[] = {
    {" POSITION ", 0}, {" NORMAL ", 2}, {" COLOR0 ", 3}, {" COLOR1 ", 4}, {" WEIGHT ", 1},
    {" TEXCOORD0 ", 8}, {" TEXCOORD1 ", 9},
    {" ATTR0 ", 0}, {" ATTR1 ", 1}, {" ATTR2 ", 2}, {" ATTR3 ", 3}, {" ATTR4 ", 4}, {" ATTR5 ", 5},
    {" ATTR6 ", 6}, {" ATTR7 ", 7}, {" ATTR8 ", 8}, {" ATTR9 ", 9}, {" ATTR10 ", 10}, {" ATTR11 ", 11},
    {" ATTR12 ", 12}, {" ATTR13 ", 13}, {" ATTR14 ", 14}, {" ATTR15 ", 15},
};

// A decimal number: leading blanks, an optional sign, digits up to the first
// other character; 0 when there are none. Saturates instead of overflowing.
s32 readDecimal(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    negative = s[i] == '-';
    ++i;
  }
  s64 value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    // The clamp is applied after each digit, so the s64 never holds more than ten times INT32_MAX
    // plus 9. "99999999999" reads as 2147483647.
    value = std::min<s64>(value * 10 + (s[i] - '0'), INT32_MAX);
  }
  return static_cast<s32>(negative ? -value : value);
}

// Cuts s after its first ':' (all of it when there is none).
void dropThroughColon(std::string_view& s) {
  const size_t colon = s.find(':');
  s = colon == std::string_view::npos ? std::string_view() : s.substr(colon + 1);
}

}  // namespace

_sShaderConstantTable::_sShaderConstantTable() = default;
_sShaderConstantTable::~_sShaderConstantTable() = default;

// A table that is used again has to go through destroy first: parsing adds to the map and leaves a
// record that is already there unchanged.
bool _sShaderConstantTable::initialize(const char* text, bool isVertex) {
  parseAsm(text);
  m_isVertex = isVertex;
  // A program with 5 names gets 47 slots: 0 to 41 for the engine constants, 42 to 46 for
  // addShaderParamID.
  m_numbered.assign(m_map.size() + kEngineConstants, kUnfilledSlot);
  for (u32 i = 0; i < kEngineConstants; ++i) {
    auto it = m_map.find(kShaderConstantNames[i]);
    if (it != m_map.end()) {
      m_numbered[i] = it->second;
    }
  }
  return true;
}

void _sShaderConstantTable::destroy() {
  m_map.clear();
  m_numbered.clear();
  m_numbered.shrink_to_fit();
}

void _sShaderConstantTable::parseAsm(const char* text) {
  if (text == nullptr) {
    return;
  }
  std::string line;
  for (const char* p = text; *p != 0;) {
    const char* end = std::strchr(p, '\n');
    const size_t length = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
    const std::string_view view(p, length);
    if (view.find("#var ") != std::string_view::npos) {
      line.assign(view);
      parseLine(line);
    }
    p += length;
    // A last line without a newline leaves p on the terminator, which ends the loop.
    if (*p == '\n') ++p;
  }
}

// For "#var float4x4 mtxWorldViewProj :  : c[0], 4 : 1 : 1" the type is "float4x4", the resource "
// c[0], 4 " and the flag " 1". The record becomes index 0, elementNum 1, componentNum 4,
// registerNum 4, kind kConstantRegister.
void _sShaderConstantTable::parseLine(std::string& line) {
  std::string_view s = line;
  s = s.size() > 5 ? s.substr(5) : std::string_view();
  const size_t typeEnd = s.find(' ');
  const std::string_view type = s.substr(0, typeEnd);
  s = typeEnd == std::string_view::npos ? std::string_view() : s.substr(typeEnd + 1);
  std::string_view name = s.substr(0, s.find(' '));

  dropThroughColon(s);  // the name part
  dropThroughColon(s);  // the semantic
  const size_t resourceEnd = s.find(':');
  std::string_view resource = s.substr(0, resourceEnd);
  s = resourceEnd == std::string_view::npos ? std::string_view() : s.substr(resourceEnd + 1);
  dropThroughColon(s);  // the parameter number
  if (readDecimal(s) == 0) {
    return;  // the program does not reference it
  }

  // Array elements have a line each and share one record under the name before the bracket. The
  // first referenced element creates it and gives it its register, and later ones only raise
  // elementNum: a[0], a[1] and a[2] leave 3.
  const size_t bracket = name.find('[');
  if (bracket != std::string_view::npos) {
    name = name.substr(0, bracket);
    auto it = m_map.find(name);
    if (it != m_map.end()) {
      ++it->second.elementNum;
      return;
    }
  }

  ShaderParam param = {-1, 1, 1, 1, kVertexAttribute};
  // The first digit found in the order 2, 3, 4 wins, so float4x3 gives 3 and sampler2D gives 2.
  for (char digit : {'2', '3', '4'}) {
    if (type.find(digit) != std::string_view::npos) {
      param.componentNum = digit - '0';
      break;
    }
  }
  const size_t comma = resource.find(',');
  if (comma != std::string_view::npos) {
    param.registerNum = readDecimal(resource.substr(comma + 1));
    resource = resource.substr(0, comma);
  }
  const size_t open = resource.find('[');
  const size_t texunit = resource.find("texunit");
  if (open != std::string_view::npos) {
    param.kind = kConstantRegister;
    resource = resource.substr(open + 1);
  } else if (texunit != std::string_view::npos) {
    param.kind = kTextureUnit;
    resource = resource.substr(texunit + 7);
  } else {
    for (const ResourceWord& word : kResourceWords) {
      if (resource.find(word.word) != std::string_view::npos) {
        param.index = word.index;
        break;
      }
    }
    // Emptied so that the number read below does not overwrite the index from the word table. An
    // unknown word leaves the index at -1.
    resource = std::string_view();
  }
  if (!resource.empty()) {
    param.index = readDecimal(resource);
  }
  m_map.emplace(std::string(name), param);
}

void _sShaderConstantTable::getParameter(const char* name, ShaderParam* out) const {
  if (out == nullptr) {
    return;
  }
  auto it = name != nullptr ? m_map.find(std::string_view(name)) : m_map.end();
  if (it == m_map.end()) {
    out->index = -1;
    return;
  }
  *out = it->second;
}

bool _sShaderConstantTable::addShaderParamID(const char* name, u32 number) {
  if (number >= m_numbered.size()) {
    return false;
  }
  // getParameter sets only the index for an absent name, so the other fields have to start out
  // defined.
  ShaderParam param = kUnfilledSlot;
  getParameter(name, &param);
  m_numbered[number] = param;
  return true;
}

// Environment parameters are shared by all programs of a target, so a value there lasts until
// another upload to the same register. Local parameters belong to the program object bound at the
// time of the call.
void _sShaderConstantTable::uploadArb(bool isVertex, u32 first, u32 count, const f32* data, bool asArray) {
  const GLEntryPoints& gl = g_gl;
  const GLenum target = isVertex ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB;
  const bool batched = g_glh_helper.has(GLCap::NV_vertex_program);
  if (batched && isVertex && asArray) {
    gl.glProgramParameters4fvNV(target, first, static_cast<GLsizei>(count), data);
    return;
  }
  for (u32 i = 0; i < count; ++i) {
    if (batched) {
      gl.glProgramEnvParameter4fvARB(target, first + i, data + 4 * i);
    } else {
      gl.glProgramLocalParameter4fvARB(target, first + i, data + 4 * i);
    }
  }
}

// Neither the record's kind nor its length is tested: the caller passes a constant register's
// record and a count that fits it, with four floats in data for each register.
void _sShaderConstantTable::upload(const ShaderParam* param, u32 count, const f32* data, bool asArray) {
  if (param == nullptr || param->index < 0 || count == 0 || data == nullptr) {
    return;
  }
  const u32 first = static_cast<u32>(param->index);
  if (m_program != nullptr) {
    m_program->setRegisters(first, count, data, asArray);
  } else {
    uploadArb(m_isVertex, first, count, data, asArray);
  }
}

void _sShaderConstantTable::setInt(const ShaderParam* param, vud::Long value) {
  const f32 v[4] = {static_cast<f32>(value.get()), 0.0f, 0.0f, 0.0f};
  upload(param, 1, v, false);
}

void _sShaderConstantTable::setFloat(const ShaderParam* param, f32 value) {
  const f32 v[4] = {value, 0.0f, 0.0f, 0.0f};
  upload(param, 1, v, false);
}

void _sShaderConstantTable::setVector(const ShaderParam* param, const _sSerial::_sVector4d& value) {
  upload(param, 1, &value.x, false);
}

void _sShaderConstantTable::setFloatArray(const ShaderParam* param, u32 count, const f32* data) {
  upload(param, count, data, true);
}

void _sShaderConstantTable::setVectorArray(const ShaderParam* param, u32 count, const _sSerial::_sVector4d* data) {
  static_assert(sizeof(_sSerial::_sVector4d) == 4 * sizeof(f32));
  upload(param, count, reinterpret_cast<const f32*>(data), true);
}

void _sShaderConstantTable::setIntArray(const ShaderParam* param, u32 count, const vud::Long* data) {
  if (data == nullptr) {
    return;
  }
  // Keeps the loop inside the stack buffer of 64 registers, 256 floats. Values 5, 6, 7 become (5,
  // 0, 0, 0), (6, 0, 0, 0), (7, 0, 0, 0).
  count = std::min(count, kMaxIntRegisters);
  f32 registers[kMaxIntRegisters * 4] = {};
  for (u32 i = 0; i < count; ++i) {
    registers[4 * i] = static_cast<f32>(data[i].get());
  }
  upload(param, count, registers, true);
}

void _sShaderConstantTable::setMatrix44(const ShaderParam* param, bool, const _sSerial::_sMatrix44* matrix) {
  if (matrix == nullptr) {
    return;
  }
  f32 columns[16];
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 4; ++k) {
      // Each register gets a column, so m[3][0] lands in the fourth component of the first
      // register. The dot product of a row vector with one register is then one component of
      // vector times matrix.
      columns[4 * i + k] = matrix->m[k][i];
    }
  }
  upload(param, 4, columns, true);
}

void _sShaderConstantTable::setTexture(const ShaderParam*, _sSerial::_sTexture*) {}

}  // namespace ov
