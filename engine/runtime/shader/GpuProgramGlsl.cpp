// The GLSL program kind: the layer's compiled text linked as a separable
// program, its registers mapped to its uniforms.
//
// A shadow copy of every register is kept, so that a write of part of a
// matrix or of a few elements of an array uploads whole GL values that still
// hold the other registers' last contents.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/shader/GpuProgramLocal.h"
#include "engine/runtime/shader/ShaderConstantTable.h"

namespace ov {

namespace {

using glsl::Feed;
using glsl::UniformType;
using Param = _sShaderConstantTable::ShaderParam;

// Registers a program may address; "#var" lines beyond this are ignored, so a
// damaged text cannot make the shadow huge.
constexpr u32 kMaxRegisters = 4096;
// Marks a register that no uniform covers. Slot indices start at 0, so -1 cannot be taken for one.
constexpr s32 kNoSlot = -1;

// What the driver reports for one uniform: the engine's description of its type, and its array
// size, 1 when it is no array.
struct ActiveUniform {
  const UniformType* type = nullptr;
  GLint size = 1;
};

// The active uniforms of a type the engine feeds, by name.
std::map<std::string, ActiveUniform, std::less<>> activeUniforms(GLhandleARB program) {
  std::map<std::string, ActiveUniform, std::less<>> out;
  for (glsl::ActiveParameter& p : glsl::activeParameters(program, false)) {
    // Uniforms whose type findUniformType does not know stay out of the map, so mapParameters
    // passes over them just as it does over names the linked program lacks.
    if (const UniformType* type = glsl::findUniformType(p.type)) {
      out.emplace(std::move(p.name), ActiveUniform{type, p.size});
    }
  }
  return out;
}

// With array set, "a" and element 2 give "a[2]"; without it the name comes back as it is.
std::string elementName(const std::string& name, u32 element, bool array) {
  return array ? name + "[" + std::to_string(element) + "]" : name;
}

// The constructor links the text and then maps registers to uniforms; later writes go into the
// shadow and are uploaded from there. When the load fails, m_program stays 0 and the map stays
// empty, so setRegisters does nothing and bind leaves the stage without a program.
class GlslProgram final : public GpuProgram {
 public:
  GlslProgram(Stage stage, const char* text, const _sShaderConstantTable& table) : GpuProgram(stage) {
    const char* stageName = stage == Stage::Vertex ? "vertex" : "fragment";
    const char* line = glsl::kStageLine[static_cast<int>(stage)];
    const size_t lineLength = std::strlen(line);
    // The stage line must end right here, at a line break or at the end of the text, so a longer
    // line with the same beginning is refused.
    if (std::strncmp(text, line, lineLength) != 0 || (text[lineLength] != '\n' && text[lineLength] != 0)) {
      std::fprintf(stderr, "[GpuProgram] err: the text is not a GLSL %s program.\n", stageName);
      return;
    }
    // The source follows the stage line and the "#var" lines.
    const char* source = text + lineLength + (text[lineLength] == '\n' ? 1 : 0);
    while (std::strncmp(source, "#var ", 5) == 0) {
      const char* end = std::strchr(source, '\n');
      // A last "#var" line without a line break leaves source at the closing zero, an empty
      // string, which ends the loop.
      source = end != nullptr ? end + 1 : source + std::strlen(source);
    }

    std::vector<glsl::AttributeBinding> bindings;
    for (const auto& [name, param] : table.getParameterMap()) {
      // Only indices 0 to 15 are bound. The shader's own input name is formed by putting
      // kInputPrefix in place of kInputParameter; the index is kept.
      if (param.kind == _sShaderConstantTable::kVertexAttribute && param.index >= 0 && param.index < 16 &&
          name.compare(0, glsl::kInputParameter.size(), glsl::kInputParameter) == 0) {
        bindings.push_back({std::string(glsl::kInputPrefix) + name.substr(glsl::kInputParameter.size()),
                            static_cast<u32>(param.index)});
      }
    }
    std::string log;
    m_program = glsl::buildProgram(stage, source, std::strlen(source), bindings.data(), bindings.size(), &log);
    if (m_program == 0) {
      std::fprintf(stderr, "[GpuProgram] err: the GLSL %s program did not load:\n%s\n", stageName, log.c_str());
      return;
    }
    // Uniform locations can only be asked of a linked program, so this follows the build.
    mapParameters(table);
  }

  ~GlslProgram() override {
    if (m_program != 0) {
      // The pipeline records program names per stage. If this name were deleted while recorded, a
      // later program given the same name would look already attached, and usePipelineStage would
      // skip attaching it.
      dropFromPipeline(getStage(), m_program);
      g_gl.glDeleteObjectARB(m_program);
    }
  }

  void bind() const override { usePipelineStage(getStage(), m_program); }

  void setRegisters(u32 first, u32 count, const f32* data, bool) override {
    const u32 total = static_cast<u32>(m_registerSlot.size());
    if (first >= total) {
      return;
    }
    // Clipping count before adding keeps the sum from wrapping: with 10 registers, first 8 and
    // count 5 end at 10.
    const u32 end = first + std::min(count, total - first);
    // feed reads only the shadow, so the new values must be stored before any upload. Registers
    // without a slot are stored too.
    std::memcpy(&m_shadow[4 * static_cast<size_t>(first)], data, sizeof(f32) * 4 * (end - first));
    for (u32 r = first; r < end;) {
      const s32 s = m_registerSlot[r];
      if (s == kNoSlot) {
        ++r;
        continue;
      }
      const Slot& slot = m_slots[static_cast<size_t>(s)];
      // Widens the write to whole elements. For a slot at base 4 with three elements of 4
      // registers, writing registers 7 to 9 gives slotEnd 10, firstElement (7 - 4) / 4 = 0 and
      // lastElement (9 - 4) / 4 = 1, so both matrices are sent whole.
      const u32 slotEnd = std::min(end, slot.base + slot.elements * slot.registers);
      const u32 firstElement = (r - slot.base) / slot.registers;
      const u32 lastElement = (slotEnd - 1 - slot.base) / slot.registers;
      feed(slot, firstElement, lastElement - firstElement + 1);
      r = slotEnd;
    }
  }

  u32 getName() const override { return m_program; }

 private:
  // One uniform: its elements take `registers` registers each from `base`.
  struct Slot {
    const UniformType* type;
    u32 base;
    u32 registers;
    u32 elements;
    // An entry is -1 where the linked program lacks the element.
    std::vector<GLint> locations;  // per element
  };

  void mapParameters(const _sShaderConstantTable& table) {
    const GLEntryPoints& gl = g_gl;
    const auto active = activeUniforms(m_program);
    for (const auto& [name, param] : table.getParameterMap()) {
      if (param.index < 0 || param.elementNum < 1) {
        continue;
      }
      auto it = active.find(name);
      if (it == active.end()) {
        continue;
      }
      const ActiveUniform& u = it->second;
      // Either side may show that this is an array: the driver can report size 1 when only the
      // first element is used, and the table still knows the declared count.
      const bool array = u.size > 1 || param.elementNum > 1;
      // The driver may report fewer elements than were declared: 8 in the table and 5 active give
      // 5.
      const u32 elements = std::min<u32>(static_cast<u32>(param.elementNum), static_cast<u32>(std::max<GLint>(u.size, 1)));
      if (param.kind == _sShaderConstantTable::kTextureUnit && u.type->feed == Feed::Sampler) {
        // Samplers get their units once, here, and no slot: with index 2, elements 0, 1 and 2 read
        // units 2, 3 and 4. Elements past the last unit are left alone.
        for (u32 e = 0; e < elements && static_cast<u32>(param.index) + e < glsl::kTextureUnits; ++e) {
          const GLint location = gl.glGetUniformLocationARB(m_program, elementName(name, e, array).c_str());
          const GLint unit = param.index + static_cast<GLint>(e);
          if (location >= 0) {
            gl.glProgramUniform1iv(m_program, location, 1, &unit);
          }
        }
        continue;
      }
      if (param.kind != _sShaderConstantTable::kConstantRegister || u.type->feed == Feed::Sampler) {
        continue;
      }
      const u32 base = static_cast<u32>(param.index);
      // base is tested before the subtraction so that it cannot wrap. At base 4000 there is room
      // for 96 registers, so 32 matrices of 4 registers (128) are refused.
      if (static_cast<s32>(u.type->registers) != param.registerNum || base >= kMaxRegisters ||
          elements * u.type->registers > kMaxRegisters - base) {
        std::fprintf(stderr, "[GpuProgram] err: the registers of %s do not fit its type; it gets no values.\n",
                     name.c_str());
        continue;
      }
      Slot slot{u.type, base, u.type->registers, elements, {}};
      for (u32 e = 0; e < elements; ++e) {
        slot.locations.push_back(gl.glGetUniformLocationARB(m_program, elementName(name, e, array).c_str()));
      }
      const u32 end = base + elements * slot.registers;
      if (end > m_registerSlot.size()) {
        // Registers in a gap before this uniform become kNoSlot.
        m_registerSlot.resize(end, kNoSlot);
      }
      for (u32 r = base; r < end; ++r) {
        // The size is the index the slot gets from the push_back below, so this loop must run
        // first.
        m_registerSlot[r] = static_cast<s32>(m_slots.size());
      }
      m_slots.push_back(std::move(slot));
    }
    // Sized once the map has its final length. Registers not yet written upload as 0 when a
    // neighbour in the same element is set.
    m_shadow.assign(4 * static_cast<size_t>(m_registerSlot.size()), 0.0f);
  }

  // Uploads `count` elements of the slot from `first`, from the shadow.
  void feed(const Slot& slot, u32 first, u32 count) {
    const GLEntryPoints& gl = g_gl;
    const UniformType& type = *slot.type;
    const f32* registers = &m_shadow[4 * static_cast<size_t>(slot.base + first * slot.registers)];
    if (type.feed == Feed::Float && type.components == 4) {
      // The registers are the values: one call for the run when its
      // elements follow each other.
      gl.glProgramUniform4fv(m_program, slot.locations[first], static_cast<GLsizei>(count), registers);
      return;
    }
    for (u32 e = 0; e < count; ++e) {
      const GLint location = slot.locations[first + e];
      // Each element starts on a register boundary, four floats apart or more. GL expects shorter
      // vectors packed without gaps, so they are sent one by one.
      const f32* r = registers + 4 * static_cast<size_t>(e) * slot.registers;
      if (location < 0) {
        continue;
      }
      if (type.feed == Feed::Float) {
        switch (type.components) {
          case 1: gl.glProgramUniform1fv(m_program, location, 1, r); break;
          case 2: gl.glProgramUniform2fv(m_program, location, 1, r); break;
          default: gl.glProgramUniform3fv(m_program, location, 1, r); break;
        }
      } else if (type.feed == Feed::Int) {
        // The cast drops the fraction: 2.9 becomes 2 and -2.9 becomes -2.
        const GLint v[4] = {static_cast<GLint>(r[0]), static_cast<GLint>(r[1]), static_cast<GLint>(r[2]),
                            static_cast<GLint>(r[3])};
        switch (type.components) {
          case 1: gl.glProgramUniform1iv(m_program, location, 1, v); break;
          case 2: gl.glProgramUniform2iv(m_program, location, 1, v); break;
          case 3: gl.glProgramUniform3iv(m_program, location, 1, v); break;
          default: gl.glProgramUniform4iv(m_program, location, 1, v); break;
        }
      } else if (type.components == 4) {
        // Four registers are four columns, 16 floats in GL's own order, so nothing is transposed
        // or copied.
        gl.glProgramUniformMatrix4fv(m_program, location, 1, GL_FALSE, r);
      } else {
        // Columns of a smaller matrix: the first components of its registers.
        f32 m[9];
        for (u32 c = 0; c < type.components; ++c) {
          for (u32 k = 0; k < type.components; ++k) {
            // Leaves out the padding of each register: for a 3x3 matrix, column 2, component 1
            // goes from r[9] to m[7].
            m[c * type.components + k] = r[4 * c + k];
          }
        }
        if (type.components == 3) {
          gl.glProgramUniformMatrix3fv(m_program, location, 1, GL_FALSE, m);
        } else {
          gl.glProgramUniformMatrix2fv(m_program, location, 1, GL_FALSE, m);
        }
      }
    }
  }

  GLhandleARB m_program = 0;
  std::vector<Slot> m_slots;
  std::vector<s32> m_registerSlot;  // the slot of each register; kNoSlot: none
  std::vector<f32> m_shadow;        // four floats per register
};

}  // namespace

// The result is not null even when the text was refused; getName() is then 0.
std::unique_ptr<GpuProgram> loadGlslProgram(GpuProgram::Stage stage, const char* text,
                                            const _sShaderConstantTable& table) {
  return std::make_unique<GlslProgram>(stage, text, table);
}

}  // namespace ov
