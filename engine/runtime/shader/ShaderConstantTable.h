// _sShaderConstantTable: the parameters of one vertex or pixel program, read
// from the "#var" lines of its compiled text, and the uploads into the
// program's four-float registers.
//
// Each "#var" line names one parameter and what it occupies:
//   #var float4x4 mtxWorldViewProj :  : c[0], 4 : 1 : 1     constant registers
//   #var float4 _Input.Position : $vin.POSITION : ATTR0 : 0 : 1   vertex input
//   #var sampler2D tex :  : texunit 0 : 2 : 1                texture unit
// The fields after the name are semantic, resource, parameter number and the
// referenced flag; lines that do not follow the form are read by the same
// position rules without error (missing fields are empty; a missing flag
// reads as 0 and the line is skipped).
//
// Records are kept by name and, for the 42 engine constants
// (ShaderConstantNames.h), also by number, so that the per-draw uploads find
// them without string work.
//
// Uploads address registers by the record's index. For an ARB program they
// go to its environment parameters when the GL layer has NV_vertex_program
// (whole arrays of a vertex program in one glProgramParameters4fvNV call),
// else to its local parameters; for a GLSL program (GpuProgram.h) the
// registers map to its uniforms. A record with a negative index uploads
// nothing.
//
// Main thread only, with the GL context current for uploads.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/platform/Types.h"

namespace ov {

class GpuProgram;
namespace _sSerial {
struct _sVector4d;
struct _sMatrix44;
class _sTexture;
}  // namespace _sSerial

class _sShaderConstantTable {
 public:
  struct ShaderParam {
    s32 index;         // register, texture unit or generic attribute; -1: not present
    s32 elementNum;    // array length
    s32 componentNum;  // 2, 3 or 4 when the type name has that digit, else 1
    s32 registerNum;   // registers per element
    s32 kind;          // Kind
    bool operator==(const ShaderParam&) const = default;
  };
  enum Kind : s32 { kTextureUnit = 0, kVertexAttribute = 1, kConstantRegister = 2, kUnfilled = 3 };
  // Numbers 0 to 41 are the engine constants; the numbered array has this
  // many more slots than the map has names.
  static constexpr u32 kEngineConstants = 42;
  // setIntArray fills at most this many registers.
  static constexpr u32 kMaxIntRegisters = 64;
  using ParamMap = std::map<std::string, ShaderParam, std::less<>>;

  _sShaderConstantTable();
  ~_sShaderConstantTable();
  _sShaderConstantTable(const _sShaderConstantTable&) = delete;
  _sShaderConstantTable& operator=(const _sShaderConstantTable&) = delete;

  // Parses the text and builds the numbered array; always true.
  bool initialize(const char* text, bool isVertex);
  // Empties the map and deletes the numbered array.
  void destroy();
  // Hands every line holding "#var " to parseLine. A null text is empty.
  void parseAsm(const char* text);
  void parseLine(std::string& line);

  // Copies the record of the name into *out; for an absent name only
  // out->index is set, to -1.
  void getParameter(const char* name, ShaderParam* out) const;
  // Stores the name's record (index -1 when absent) at `number` of the
  // numbered array. False, and nothing stored, for a number outside it.
  bool addShaderParamID(const char* name, u32 number);

  // Uploads, each through the record's index.
  void setInt(const ShaderParam* param, vud::Long value);                // (v, 0, 0, 0)
  void setFloat(const ShaderParam* param, f32 value);                    // (v, 0, 0, 0)
  void setVector(const ShaderParam* param, const _sSerial::_sVector4d& value);  // one register
  void setFloatArray(const ShaderParam* param, u32 count, const f32* data);  // count registers
  void setVectorArray(const ShaderParam* param, u32 count, const _sSerial::_sVector4d* data);
  // One value in the first component of each register; at most
  // kMaxIntRegisters registers.
  void setIntArray(const ShaderParam* param, u32 count, const vud::Long* data);
  // Register index + i receives column i of the stored rows (floats i, 4 + i,
  // 8 + i, 12 + i); the flag changes nothing.
  void setMatrix44(const ShaderParam* param, bool transpose, const _sSerial::_sMatrix44* matrix);
  void setTexture(const ShaderParam* param, _sSerial::_sTexture* texture);

  // The numbered record, or null outside the array.
  const ShaderParam* getNumbered(u32 number) const {
    return number < m_numbered.size() ? &m_numbered[number] : nullptr;
  }
  u32 getNumberedSize() const { return static_cast<u32>(m_numbered.size()); }
  const ParamMap& getParameterMap() const { return m_map; }
  bool isVertex() const { return m_isVertex; }

  // The program whose registers the uploads write (not owned); null: the ARB
  // program bound to the table's target.
  void setProgram(GpuProgram* program) { m_program = program; }

  // Writes count registers of four floats from data, starting at register
  // `first`, into the ARB program bound to the target: environment
  // parameters with NV_vertex_program (a vertex array as one batched call),
  // else local parameters.
  static void uploadArb(bool isVertex, u32 first, u32 count, const f32* data, bool asArray);

 private:
  void upload(const ShaderParam* param, u32 count, const f32* data, bool asArray);

  ParamMap m_map;
  std::vector<ShaderParam> m_numbered;
  bool m_isVertex = false;
  GpuProgram* m_program = nullptr;
};

}  // namespace ov
