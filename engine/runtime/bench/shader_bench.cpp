// The constant table's parser on a compiled text, and, on Mesa under Xvfb,
// compiling and linking one program against loading it from its cached text
// (the start-up budget of every program), the per-draw constant upload and
// the shader manager's start.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Debug.h"
#include "engine/runtime/gl/GLStub.h"
#include "engine/runtime/shader/Shader.h"
#include "engine/runtime/shader/ShaderConstant.h"
#include "engine/runtime/shader/ShaderManager.h"
#include "engine/runtime/shader/ShaderCompiler.h"
#include "engine/runtime/shader/ShaderConstantTable.h"
#include "engine/runtime/tests/GLContext.h"
#include "testkit/TempDir.h"

namespace {

// A lit, textured, skinned vertex program of the engine's kind.
constexpr char kVertexSource[] =
    "#version 120\n"
    "attribute vec4 _Input_Position;\n"
    "attribute vec3 _Input_Normal;\n"
    "attribute vec2 _Input_TexCoord0;\n"
    "attribute vec4 _Input_Weight0;\n"
    "attribute vec4 _Input_Weight1;\n"
    "uniform mat4 mtxWorldViewProj;\n"
    "uniform vec4 vCameraDirection;\n"
    "uniform float sLightNumber;\n"
    "uniform vec4 aLightDirection[4];\n"
    "uniform vec4 aHalfVector[4];\n"
    "uniform vec4 aDiffuseColor[4];\n"
    "uniform vec4 aSpecularColor[4];\n"
    "uniform vec4 vAmbientColor;\n"
    "uniform float fShininess;\n"
    "uniform float fOpacity;\n"
    "uniform vec4 vUVOffset0;\n"
    "uniform vec4 vUVScale0;\n"
    "uniform vec4 aVertexBlend[96];\n"
    "uniform vec4 vFogParameter;\n"
    "varying vec4 vColor;\n"
    "varying vec2 vUV;\n"
    "varying float vFog;\n"
    "vec3 blendRow(vec4 p, int m) {\n"
    "  return vec3(dot(aVertexBlend[m], p), dot(aVertexBlend[m + 1], p), dot(aVertexBlend[m + 2], p));\n"
    "}\n"
    "void main() {\n"
    "  vec4 p = vec4(0.0);\n"
    "  vec3 n = vec3(0.0);\n"
    "  for (int i = 0; i < 4; ++i) {\n"
    "    int m = int(_Input_Weight1[i]) * 3;\n"
    "    p.xyz += blendRow(_Input_Position, m) * _Input_Weight0[i];\n"
    "    n += blendRow(vec4(_Input_Normal, 0.0), m) * _Input_Weight0[i];\n"
    "  }\n"
    "  p.w = 1.0;\n"
    "  n = normalize(n);\n"
    "  vec3 c = vAmbientColor.rgb;\n"
    "  for (int i = 0; i < 4; ++i) {\n"
    "    if (float(i) < sLightNumber) {\n"
    "      c += aDiffuseColor[i].rgb * max(dot(n, -aLightDirection[i].xyz), 0.0);\n"
    "      c += aSpecularColor[i].rgb * pow(max(dot(n, -aHalfVector[i].xyz), 0.0), fShininess);\n"
    "    }\n"
    "  }\n"
    "  vColor = vec4(c, fOpacity);\n"
    "  vUV = _Input_TexCoord0 * vUVScale0.xy + vUVOffset0.xy;\n"
    "  vFog = clamp(dot(vFogParameter, p), 0.0, 1.0);\n"
    "  gl_Position = mtxWorldViewProj * p;\n"
    "}\n";

// 300 lines: "#var" lines of constants and inputs, then source lines.
std::string compiledText() {
  std::string text = "!!GLSL vertex\n";
  int line = 1;
  for (int i = 0; i < 8; ++i, ++line) {
    text += "#var float4 _Input.TexCoord" + std::to_string(i) + " : $vin.ATTR" + std::to_string(8 + i) + " : ATTR" +
            std::to_string(8 + i) + " : 0 : 1\n";
  }
  for (int i = 0; line < 150; ++i, ++line) {
    text += "#var float4 aVertexBlend[" + std::to_string(i) + "] :  : c[" + std::to_string(i) + "] : 1 : 1\n";
  }
  for (; line < 300; ++line) {
    text += "  p.xyz += vec3(dot(aVertexBlend[m], p), dot(aVertexBlend[m + 1], p), 0.0);\n";
  }
  return text;
}

void BM_ParseAsm(benchmark::State& state) {
  const std::string text = compiledText();
  for (auto _ : state) {
    // A new table for each pass, so that the parser starts from an empty map; making and
    // destroying the table is part of the measured time.
    ov::_sShaderConstantTable table;
    table.parseAsm(text.c_str());
    benchmark::DoNotOptimize(table.getParameterMap().size());
  }
}
BENCHMARK(BM_ParseAsm)->Unit(benchmark::kMicrosecond);

// The GL context is made on the first call and kept in a static, so the benchmarks share one and
// its creation stays out of their timed loops. A caller must test ready() first and skip with
// why() when there is no usable context.
vrtest::GLContext* context() {
  static std::unique_ptr<vrtest::GLContext> gl = [] {
    ov::_sDebug::setConsoleSink(nullptr);
    return std::make_unique<vrtest::GLContext>();
  }();
  return gl.get();
}

// Each pass goes the whole way from source text to an initialized vertex shader and destroys it
// again. The Cg context is made once, outside the loop, and is not part of the time.
void BM_CompileAndLink(benchmark::State& state) {
  if (!context()->ready()) {
    state.SkipWithError(context()->why().c_str());
    return;
  }
  CGcontext cg = cgCreateContext();
  u32 n = 0;
  for (auto _ : state) {
    // A text of its own each time, so that no cache of the driver answers.
    const std::string source = kVertexSource + std::string("// ") + std::to_string(n++) + "\n";
    CGprogram program = cgCreateProgram(cg, CG_SOURCE, source.c_str(), CG_PROFILE_ARBVP1, "main", nullptr);
    if (program == nullptr) {
      state.SkipWithError("the program did not compile");
      // SkipWithError only marks the run as failed; the loop has to be left by hand.
      break;
    }
    ov::_sVertexShader vs(0, "vs", program);
    vs.initialize();
    vs.destroy();
  }
  cgDestroyContext(cg);
}
BENCHMARK(BM_CompileAndLink)->Unit(benchmark::kMillisecond);

// The counterpart of BM_CompileAndLink: the same vertex program is compiled once before the loop,
// and each pass then starts a shader from the compiled text alone.
void BM_LoadFromCache(benchmark::State& state) {
  if (!context()->ready()) {
    state.SkipWithError(context()->why().c_str());
    return;
  }
  CGcontext cg = cgCreateContext();
  CGprogram program = cgCreateProgram(cg, CG_SOURCE, kVertexSource, CG_PROFILE_ARBVP1, "main", nullptr);
  if (program == nullptr) {
    state.SkipWithError("the program did not compile");
    cgDestroyContext(cg);
    return;
  }
  // Copied into a string of its own because the returned characters belong to the program, which
  // goes away with the context on the next line.
  const std::string text = cgGetProgramString(program, CG_COMPILED_PROGRAM);
  cgDestroyContext(cg);
  for (auto _ : state) {
    // No program handle here: the null makes the text passed to initialize the only source of the
    // shader.
    ov::_sVertexShader vs(0, "vs", nullptr);
    vs.initialize(text.c_str());
    vs.destroy();
  }
}
BENCHMARK(BM_LoadFromCache)->Unit(benchmark::kMillisecond);

// The engine's shader set in a directory of its own, for the manager.
class ShaderSetCopy {
 public:
  // Copies the set to shader/Cg below the temporary directory and points VUD_DIR at that
  // directory. The object must therefore exist before a manager is initialized, and it must
  // outlive the manager's use of the files. The variable stays set after the object is gone; the
  // next copy overwrites it.
  ShaderSetCopy() {
    const std::filesystem::path set = std::filesystem::path(m_dir.path()) / "shader" / "Cg";
    std::filesystem::create_directories(set);
    std::filesystem::copy(VR_SHADER_SET_DIR, set, std::filesystem::copy_options::recursive);
    setenv("VUD_DIR", m_dir.path().c_str(), 1);
  }
  // Deletes the .asm_gl files at any depth and leaves the sources, so that the next manager start
  // has to compile again.
  void removeCaches() const {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir.path())) {
      if (entry.path().extension() == ".asm_gl") std::filesystem::remove(entry.path());
    }
  }

 private:
  // Owns the directory that VUD_DIR names, so caches written there do not touch the original set.
  vrtest::TempDir m_dir{"shader_bench"};
};



// The per-draw upload of a lit, textured, skinned shader: camera, matrices,
// one light, UV animation, 30 blend matrices and fog.
void BM_ShaderConstantLoad(benchmark::State& state) {
  // The block is filled once and then loaded unchanged in each pass, so the time is that of the
  // upload and not of preparing the values.
  if (!context()->ready()) {
    state.SkipWithError(context()->why().c_str());
    return;
  }
  ShaderSetCopy set;
  ov::_sShaderManager manager;
  if (!manager.initialize()) {
    state.SkipWithError("the shader set did not start");
    return;
  }
  const ov::_sShader* shader = manager.getShaderByName("s_L_T_W4");
  ov::_sShaderConstant& block = *manager.getShaderConstant();
  block.lightNum = 1;
  block.lightDirection[0] = {0, 0, 1, 1};
  block.cameraDirection = {0, 0.6f, 0.8f, 0};
  block.blendMatrixNum = 30;
  // Fills the whole array, whatever blendMatrixNum says, so no entry is left without a value.
  for (auto& m : block.blendMatrix) m = ov::_sSerial::_sMatrix34::unit;
  // The shader is loaded before the constants, since the uploads below are meant for it.
  manager.loadShader(shader);

  u64 calls = 0;
  {
    // One load is counted outside the timed loop. The scope ends before the loop starts, so
    // counting adds nothing to the measured time.
    ov::GLCountingScope counting;
    block.load(shader);
    calls = counting.calls();
  }

  for (auto _ : state) {
    block.load(shader);
  }
  state.counters["GL calls"] = static_cast<double>(calls);
  manager.terminate();
}
BENCHMARK(BM_ShaderConstantLoad)->Unit(benchmark::kMicrosecond);

// The manager's start: 25 programs compiled from the sources (caches
// removed before each start) or loaded from the caches.
void BM_ManagerStart(benchmark::State& state) {
  // The argument picks the case: 0 removes the caches before each start, 1 leaves them in place.
  if (!context()->ready()) {
    state.SkipWithError(context()->why().c_str());
    return;
  }
  const bool fromCaches = state.range(0) != 0;
  ShaderSetCopy set;
  {
    // An untimed first start, which lets the caches be written before the loop. With argument 0
    // they are removed again before the first timed start.
    ov::_sShaderManager first;
    first.initialize();
  }
  for (auto _ : state) {
    if (!fromCaches) {
      // Deleting files is not part of a start, so the clock stands still meanwhile.
      state.PauseTiming();
      set.removeCaches();
      state.ResumeTiming();
    }
    // Declared inside the loop, so each pass starts a new manager, and its destruction is timed
    // too.
    ov::_sShaderManager manager;
    if (!manager.initialize()) {
      state.SkipWithError("the shader set did not start");
      break;
    }
  }
  state.SetLabel(fromCaches ? "from caches" : "from sources");
}
// Both cases run a fixed five passes instead of letting the library choose the number.
BENCHMARK(BM_ManagerStart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
