/*
 * Turns a program's text into something GL can bind. Loading lets a constant table read the text,
 * builds the GpuProgram from text and table together, and gives the table a pointer back to that
 * program; vertex programs then ask the table which register each attribute slot uses. Binding and
 * destroying work on what loading left in the members.
 */
#include <cstring>

#include "engine/core/Debug.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/shader/GpuProgram.h"
#include "engine/runtime/shader/Shader.h"
#include "engine/runtime/shader/ShaderConstantTable.h"

namespace ov {

// Cuts a long name to fit: 300 characters into 256 bytes keep 255 plus the zero. A null name
// becomes empty. The size must be at least 1, since size - 1 would wrap at 0.
void copyShaderName(char* dst, u32 size, const char* src) {
  if (src == nullptr) {
    src = "";
  }
  const size_t n = strnlen(src, size - 1);
  std::memcpy(dst, src, n);
  dst[n] = 0;
}

_sShaderProgram::_sShaderProgram(glsl::Stage stage, s32 id, const char* name, CGprogram program)
    : m_id(id), m_program(program), m_stage(stage) {
  copyShaderName(m_name, kNameSize, name);
}

_sShaderProgram::~_sShaderProgram() = default;

bool _sShaderProgram::load(const char* text, const char* className) {
  if (text == nullptr) {
    text = cgGetProgramString(m_program, CG_COMPILED_PROGRAM);
  }
  if (text == nullptr) {
    _sDebug::putConsole("[%s] err: no program text for [%s].", className, m_name);
    return false;
  }
  // The table reads the text as given; the GLSL kind takes its bindings and
  // registers from it.
  auto table = std::make_unique<_sShaderConstantTable>();
  if (!table->initialize(text, m_stage == glsl::Stage::Vertex)) {
    _sDebug::putConsole("[%s] err: can not initialize shader const table.", className);
    return false;
  }
  // The program is built from the filled table, so the table comes first. m_table takes it over
  // only at the end, so the failure returns above leave the members as they were.
  m_gpu = GpuProgram::load(m_stage, text, *table);
  m_glName = m_gpu->getName();
  table->setProgram(m_gpu.get());
  m_table = std::move(table);
  return true;
}

// The table goes before m_gpu because it holds a raw pointer to it. Cleared members make a second
// call harmless.
void _sShaderProgram::destroy() {
  if (m_table != nullptr) {
    m_table->destroy();
    m_table.reset();
  }
  m_gpu.reset();
  if (m_program != nullptr) {
    cgDestroyProgram(m_program);
    m_program = nullptr;
  }
}

void _sShaderProgram::bind() const {
  if (m_gpu != nullptr) {
    m_gpu->bind();
  } else {
    g_gl.glBindProgramARB(m_stage == glsl::Stage::Vertex ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB, m_glName);
  }
}

bool _sVertexShader::initialize(const char* text) {
  if (!load(text, "_sVertexShader")) {
    return false;
  }
  createDefaultVertexAttr();
  return true;
}

void _sVertexShader::createDefaultVertexAttr() {
  const _sShaderConstantTable* table = getShaderConstTable();
  for (u32 slot = 0; slot < _sVertexAttribute::kSlotCount; ++slot) {
    _sShaderConstantTable::ShaderParam param = {-1, 0, 0, 0, _sShaderConstantTable::kUnfilled};
    if (table != nullptr) {
      table->getParameter(kVertexAttributeParameter[slot], &param);
    }
    // A slot whose index is still -1 after the lookup gets zero components.
    m_attribute.attr[slot] = {param.index >= 0 ? param.componentNum : 0, 0, param.index};
  }
}

_sShader::_sShader(u32 id, const char* name, _sVertexShader* vertexShader, _sPixelShader* pixelShader)
    : m_id(id), m_vertexShader(vertexShader), m_pixelShader(pixelShader) {
  copyShaderName(m_name, kNameSize, name);
}

}  // namespace ov
