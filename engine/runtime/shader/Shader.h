// The GPU programs the shader manager owns: a vertex program (_sVertexShader)
// and a pixel program (_sPixelShader), each loaded into GL from its compiled
// text with the constant table read from that text, and the shader
// (_sShader), a named pair of one of each with an optional constant callback.
//
// A vertex program also records, for each of eleven fixed vertex inputs, the
// generic attribute index the program reads it from (_sVertexAttribute);
// drawing code points GL attribute arrays at vertex data through it.
//
// Names are copied into 256-byte fields; a longer name is cut to 255
// characters (the manager refuses such names before it gets here).
//
// Main thread only, with the GL context current.
#pragma once

#include <iterator>
#include <memory>

#include "base/platform/Types.h"
#include "engine/runtime/shader/Glsl.h"
#include "engine/runtime/shader/ShaderCompiler.h"

namespace ov {

class GpuProgram;
class _sShaderConstantTable;

// The generic attribute index and component count of each vertex input.
struct _sVertexAttribute {
  enum Slot : u32 {
    kPosition, kNormal, kBinormal, kTangent, kTexCoord0, kTexCoord1, kTexCoord2, kTexCoord3,
    kColor, kWeight0, kWeight1, kSlotCount
  };
  struct Attribute {
    s32 componentNum;  // components of the program's input
    s32 reserved;      // stays 0
    s32 index;         // generic attribute index; -1: the program has no such input
  };
  Attribute attr[kSlotCount];
};
static_assert(sizeof(_sVertexAttribute) == 11 * 12);

// The program parameter each slot is read from.
inline constexpr const char* kVertexAttributeParameter[] = {
    "_Input.Position", "_Input.Normal",    "_Input.Binormal",  "_Input.Tangent",
    "_Input.TexCoord0", "_Input.TexCoord1", "_Input.TexCoord2", "_Input.TexCoord3",
    "_Input.Color",    "_Input.Weight0",   "_Input.Weight1"};
static_assert(std::size(kVertexAttributeParameter) == _sVertexAttribute::kSlotCount);

// What the vertex and pixel programs share.
class _sShaderProgram {
 public:
  static constexpr u32 kNameSize = 256;

  ~_sShaderProgram();
  _sShaderProgram(const _sShaderProgram&) = delete;
  _sShaderProgram& operator=(const _sShaderProgram&) = delete;

  // Releases the constant table, the GL program and the compiler program.
  // The stored GL name stays as it was.
  void destroy();

  void setProgram(CGprogram program) { m_program = program; }
  CGprogram getProgram() const { return m_program; }
  s32 getID() const { return m_id; }
  const char* getName() const { return m_name; }
  u32 getProgramID() const { return m_glName; }
  _sShaderConstantTable* getShaderConstTable() const { return m_table.get(); }
  // The driver's side of the program; null until initialized.
  GpuProgram* getGpuProgram() const { return m_gpu.get(); }
  // Makes the program current for its stage (an ARB program on its target, a
  // GLSL one in the program pipeline).
  void bind() const;

 protected:
  _sShaderProgram(glsl::Stage stage, s32 id, const char* name, CGprogram program);
  // Loads the text (null: the compiled text of the compiler program) and
  // builds the constant table. False when there is no text.
  bool load(const char* text, const char* className);

 private:
  s32 m_id;
  char m_name[kNameSize];
  CGprogram m_program;
  std::unique_ptr<_sShaderConstantTable> m_table;
  u32 m_glName = 0;
  glsl::Stage m_stage;
  std::unique_ptr<GpuProgram> m_gpu;
};

class _sPixelShader : public _sShaderProgram {
 public:
  _sPixelShader(s32 id, const char* name, CGprogram program)
      : _sShaderProgram(glsl::Stage::Pixel, id, name, program) {}
  // Loads the program into GL and builds its constant table. A GL load error
  // is written to standard error and does not fail it.
  bool initialize(const char* text = nullptr) { return load(text, "_sPixelShader"); }
};

class _sVertexShader : public _sShaderProgram {
 public:
  _sVertexShader(s32 id, const char* name, CGprogram program)
      : _sShaderProgram(glsl::Stage::Vertex, id, name, program), m_attribute{} {}
  // As _sPixelShader::initialize, then createDefaultVertexAttr.
  bool initialize(const char* text = nullptr);
  // Fills the attribute binding from the constant table: each slot's
  // parameter gives the index and the component count (index -1, count 0
  // when the program lacks it).
  void createDefaultVertexAttr();
  const _sVertexAttribute* getVertexAttr() const { return &m_attribute; }

 private:
  _sVertexAttribute m_attribute;
};

class _sShader {
 public:
  static constexpr u32 kNameSize = 256;
  using ConstantCallback = void (*)(void* data);

  _sShader(u32 id, const char* name, _sVertexShader* vertexShader, _sPixelShader* pixelShader);

  u32 getID() const { return m_id; }
  const char* getName() const { return m_name; }
  _sVertexShader* getVertexShader() const { return m_vertexShader; }
  _sPixelShader* getPixelShader() const { return m_pixelShader; }
  void setVertexShader(_sVertexShader* shader) { m_vertexShader = shader; }
  void setPixelShader(_sPixelShader* shader) { m_pixelShader = shader; }
  void setConstantCallback(ConstantCallback proc, void* data) {
    m_proc = proc;
    m_data = data;
  }
  ConstantCallback getConstantCallbackProc() const { return m_proc; }
  void* getConstantCallbackData() const { return m_data; }

 private:
  char m_name[kNameSize];
  u32 m_id;
  _sVertexShader* m_vertexShader;  // not owned
  _sPixelShader* m_pixelShader;    // not owned
  ConstantCallback m_proc = nullptr;
  void* m_data = nullptr;
};

// Copies at most size - 1 characters of src (null: empty) into dst.
void copyShaderName(char* dst, u32 size, const char* src);

}  // namespace ov
