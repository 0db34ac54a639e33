// The program kinds' factory, the one program pipeline, and the ARB kind.
#include "engine/runtime/shader/GpuProgram.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/shader/GpuProgramLocal.h"
#include "engine/runtime/shader/ShaderConstantTable.h"

namespace ov {

namespace {

GLenum arbTarget(GpuProgram::Stage stage) {
  return stage == GpuProgram::Stage::Vertex ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB;
}

// The pipeline the GLSL programs are bound into. It belongs to the context it
// was made in; a new context gets a new one (a context made at the address of
// a destroyed one is told apart by the driver not knowing the name).
struct Pipeline {
  GLXContext context = nullptr;
  GLuint name = 0;
  bool bound = false;
  GLuint stage[2] = {0, 0};
};
Pipeline g_pipeline;

class ArbProgram final : public GpuProgram {
 public:
  ArbProgram(Stage stage, const char* text) : GpuProgram(stage) {
    const GLEntryPoints& gl = g_gl;
    const GLenum target = arbTarget(stage);
    gl.glGenProgramsARB(1, &m_name);
    gl.glBindProgramARB(target, m_name);
    // With NV_vertex_program the engine feeds environment parameters: the
    // program reads those instead of its local ones. Both names are 13
    // characters, so the text keeps its length.
    std::string copy;
    const char* load = text;
    if (g_glh_helper.has(GLCap::NV_vertex_program)) {
      copy = text;
      for (size_t at = copy.find("program.local"); at != std::string::npos; at = copy.find("program.local", at)) {
        copy.replace(at, 13, "  program.env");
      }
      load = copy.c_str();
    }
    gl.glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(std::strlen(load)), load);
    GLint position = -1;
    gl.glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    if (position != -1) {
      const GLubyte* why = gl.glGetString(GL_PROGRAM_ERROR_STRING_ARB);
      std::fprintf(stderr, "Program error at position: %d\n%s\n", position,
                   why != nullptr ? reinterpret_cast<const char*>(why) : "");
    }
  }
  ~ArbProgram() override { g_gl.glDeleteProgramsARB(1, &m_name); }

  void bind() const override {
    usePipelineStage(getStage(), 0);
    g_gl.glBindProgramARB(arbTarget(getStage()), m_name);
  }
  void setRegisters(u32 first, u32 count, const f32* data, bool asArray) override {
    _sShaderConstantTable::uploadArb(getStage() == Stage::Vertex, first, count, data, asArray);
  }
  u32 getName() const override { return m_name; }

 private:
  GLuint m_name = 0;
};

}  // namespace

std::unique_ptr<GpuProgram> GpuProgram::load(Stage stage, const char* text, const _sShaderConstantTable& table) {
  if (text == nullptr) {
    text = "";
  }
  if (std::strncmp(text, glsl::kMarker.data(), glsl::kMarker.size()) == 0) {
    return loadGlslProgram(stage, text, table);
  }
  return std::make_unique<ArbProgram>(stage, text);
}

void GpuProgram::usePipelineStage(Stage stage, u32 program) {
  const GLEntryPoints& gl = g_gl;
  Pipeline& p = g_pipeline;
  const GLXContext context = gl.glXGetCurrentContext();
  if (p.name == 0 || p.context != context || !gl.glIsProgramPipeline(p.name)) {
    if (program == 0) {
      return;  // no pipeline here: nothing to take off
    }
    p = Pipeline{};
    p.context = context;
    gl.glGenProgramPipelines(1, &p.name);
  }
  const int i = static_cast<int>(stage);
  if (p.stage[i] != program) {
    gl.glUseProgramStages(p.name, stage == Stage::Vertex ? GL_VERTEX_SHADER_BIT : GL_FRAGMENT_SHADER_BIT, program);
    p.stage[i] = program;
  }
  if (program != 0 && !p.bound) {
    gl.glBindProgramPipeline(p.name);
    p.bound = true;
  }
}

void GpuProgram::dropFromPipeline(Stage stage, u32 program) {
  Pipeline& p = g_pipeline;
  if (program != 0 && p.name != 0 && p.stage[static_cast<int>(stage)] == program &&
      p.context == g_gl.glXGetCurrentContext()) {
    usePipelineStage(stage, 0);
  }
}

void GpuProgram::unbindPipeline() {
  Pipeline& p = g_pipeline;
  if (p.bound && p.context == g_gl.glXGetCurrentContext()) {
    g_gl.glBindProgramPipeline(0);
  }
  p.bound = false;
}

}  // namespace ov
