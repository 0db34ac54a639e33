// The engine constant block on the recording driver: which registers each
// group writes and with what, read through ARB programs whose compiled text
// declares the names under test.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/shader/Shader.h"
#include "engine/runtime/shader/ShaderConstant.h"
#include "engine/runtime/tests/RegisterLog.h"

namespace shader_constant_test {

namespace {

using ov::_sShaderConstant;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector4d;
using Values = std::vector<f32>;

constexpr GLenum kVertex = GL_VERTEX_PROGRAM_ARB;
constexpr GLenum kPixel = GL_FRAGMENT_PROGRAM_ARB;

// "#var" lines of a program declaring `name` at register `first`: a vector
// (elements 0), an array of `elements`, or a matrix (registers 4).
std::string var(const char* name, int first, int elements = 0, int registers = 1) {
  // A register count of 4 marks a matrix and adds ", 4" after the register, as in "c[0], 4".
  const std::string type = registers == 4 ? "float4x4" : "float4";
  const std::string count = registers > 1 ? ", " + std::to_string(registers) : "";
  if (elements == 0) {
    return "#var " + type + " " + name + " :  : c[" + std::to_string(first) + "]" + count + " : 1 : 1\n";
  }
  std::string out;
  // Elements lie one after another, each taking its full register count: six vectors from register
  // 10 declare c[10] to c[15].
  for (int e = 0; e < elements; ++e) {
    out += "#var " + type + " " + name + "[" + std::to_string(e) + "] :  : c[" + std::to_string(first + e * registers) +
           "]" + count + " : 1 : 1\n";
  }
  return out;
}

// Each test gets a fresh block with its defaults. It sets fields, uploads through a throw-away
// shader and reads from the log which registers were written.
class ShaderConstantTest : public testing::Test {
 protected:
  void SetUp() override { load(false); }
  void load(bool batched) {
    recorder.glStrings[GL_VERSION] = "2.1";
    // The extra NV extension is what lets vertex registers go up in one batch; without it they are
    // written one at a time.
    recorder.glStrings[GL_EXTENSIONS] =
        batched ? "GL_ARB_vertex_program GL_ARB_fragment_program GL_NV_vertex_program"
                : "GL_ARB_vertex_program GL_ARB_fragment_program";
    ov::g_glh_helper.init_extensions();
    log = std::make_unique<vrtest::RegisterLog>();
  }
  // Loads the block for a shader of two programs with these "#var" lines.
  void upload(const std::string& vertexVars, const std::string& pixelVars) {
    // The programs live only for this call, so the block has to finish reading them before they
    // are destroyed. The shader merely points at them and is declared after them.
    ov::_sVertexShader vs(0, "vs", nullptr);
    ov::_sPixelShader ps(0, "ps", nullptr);
    ASSERT_TRUE(vs.initialize(("!!ARBvp1.0\n" + vertexVars + "END\n").c_str()));
    ASSERT_TRUE(ps.initialize(("!!ARBfp1.0\n" + pixelVars + "END\n").c_str()));
    const ov::_sShader shader(0, "s", &vs, &ps);
    // Cleared after the programs are set up, so the log holds just what block.load() writes.
    log->clear();
    block.load(&shader);
    vs.destroy();
    ps.destroy();
  }

  ov::GLRecorder recorder;
  std::unique_ptr<vrtest::RegisterLog> log;
  _sShaderConstant block;
};

// The same name lies at register 4 in one program and at 7 in the other, and each must be written
// at its own place. The vertex count of 5 is four matrix registers plus the opacity.
TEST_F(ShaderConstantTest, APixelProgramGetsOnlyWhatItDeclares) {
  block.opacity = 0.25f;
  upload(var("mtxWorldViewProj", 0, 0, 4) + var("fOpacity", 4), var("fOpacity", 7));
  const auto pixel = log->of(kPixel);
  ASSERT_EQ(pixel.size(), 1u);
  EXPECT_EQ(pixel[0].index, 7u);
  EXPECT_EQ(pixel[0].value, (Values{0.25f, 0, 0, 0}));
  EXPECT_EQ(log->of(kVertex).size(), 5u);
  EXPECT_EQ(log->at(kVertex, 4), (Values{0.25f, 0, 0, 0}));
}

TEST_F(ShaderConstantTest, ANewBlockUploadsItsDefaults) {
  upload(var("mtxWorld", 0, 0, 4) + var("sMaxInfluence", 4) + var("fShininess", 5) + var("vAmbientColor", 6) +
             var("vConstantColor", 7) + var("vFogParameter", 8),
         "");
  // The default world matrix is the identity, so register i has its single 1 at component i.
  for (GLuint i = 0; i < 4; ++i) {
    Values column(4, 0.0f);
    column[i] = 1.0f;
    EXPECT_EQ(log->at(kVertex, i), column) << i;
  }
  // This entry fills all four components, whereas a plain number such as the shininess below goes
  // into the first and leaves zeros behind it.
  EXPECT_EQ(log->at(kVertex, 4), (Values{2, 1, 1, 1}));
  EXPECT_EQ(log->at(kVertex, 5), (Values{5, 0, 0, 0}));
  EXPECT_EQ(log->at(kVertex, 6), (Values{1, 1, 1, 0}));
  EXPECT_EQ(log->at(kVertex, 7), (Values{1, 1, 1, 1}));
  EXPECT_EQ(log->at(kVertex, 8), (Values{0, 0, 0, 0}));
}

// Covers values computed during the upload, half vectors and light times material colour, and what
// fills array entries that have no active light.
TEST_F(ShaderConstantTest, HalfVectorsAndPerLightArrays) {
  block.cameraDirection = {0, 0, -1, 0};
  block.lightNum = 2;
  block.lightDirection[0] = {0, 0, 1, 1};
  block.lightDirection[1] = {1, 0, 0, 1};
  block.lightDirection[2] = {9, 9, 9, 9};  // past the active lights
  block.lightDiffuse[0] = {0.5f, 0.5f, 0.5f, 1};
  block.lightDiffuse[1] = {1, 0, 0, 1};
  block.lightDiffuse[2] = {7, 7, 7, 7};
  block.materialDiffuse = {0.5f, 1, 2, 9};
  block.lighting[0] = 3;
  block.lighting[1] = 4;
  // Arrays of six: the entries past the four of the block are zeros.
  upload(var("aHalfVector", 0, 4) + var("aDiffuseColor", 4, 6) + var("aLightDirection", 10, 6) + var("aLighting", 16, 2) +
             var("sLightNumber", 18),
         var("aDiffuseColor", 0, 2));
  // Camera (0, 0, -1) against light (0, 0, 1): nudged aside, not a division by zero.
  EXPECT_EQ(log->at(kVertex, 0), (Values{1, 0, 0, 0}));
  EXPECT_EQ(block.halfVector[0], (_sVector4d{1, 0, 0, 0}));
  const f32 h = 1.0f / std::sqrt(2.0f);
  // The sum (1, 0, 0) + (0, 0, -1) has length sqrt(2), so each part is divided by that.
  EXPECT_EQ(log->at(kVertex, 1), (Values{h, 0, -h, 0}));
  // Colour is the product of light and material by component: 0.5 * 0.5, 0.5 * 1 and 0.5 * 2. The
  // fourth component is 0, whatever the 1 and the 9 in the sources say.
  EXPECT_EQ(log->at(kVertex, 4), (Values{0.25f, 0.5f, 1, 0}));
  EXPECT_EQ(log->at(kVertex, 5), (Values{0.5f, 0, 0, 0}));
  // Registers 6 and 7 belong to lights past lightNum and must be 0 although lightDiffuse[2] holds
  // sevens. Registers 8 and 9 lie past the block's four lights.
  for (GLuint r : {6u, 7u, 8u, 9u}) EXPECT_EQ(log->at(kVertex, r), (Values{0, 0, 0, 0})) << r;
  EXPECT_EQ(log->at(kVertex, 12), (Values{9, 9, 9, 9}));  // directions go as they are
  EXPECT_EQ(log->at(kVertex, 14), (Values{0, 0, 0, 0}));
  EXPECT_EQ(log->at(kVertex, 15), (Values{0, 0, 0, 0}));
  EXPECT_EQ(log->at(kVertex, 16), (Values{3, 0, 0, 0}));
  EXPECT_EQ(log->at(kVertex, 17), (Values{4, 0, 0, 0}));
  EXPECT_EQ(log->at(kVertex, 18), (Values{2, 0, 0, 0}));
  // The pixel program declares only two elements, so the upload must stop there and not run on
  // into other registers.
  EXPECT_EQ(log->of(kPixel).size(), 2u);
  EXPECT_EQ(log->at(kPixel, 1), (Values{0.5f, 0, 0, 0}));
}

TEST_F(ShaderConstantTest, BlendMatricesStopAtTheArrayTheMatricesAndTheBuffer) {
  for (u32 m = 0; m < _sShaderConstant::kBlendMatrices; ++m) {
    // Every number is distinct: matrix m starts at m * 100 and counts up through its three rows of
    // four, so a value found in a register tells where it came from.
    for (int i = 0; i < 12; ++i) block.blendMatrix[m].m[i / 4][i % 4] = static_cast<f32>(m * 100 + i);
  }
  struct Case {
    const char* what;
    bool batched;
    s32 matrices;
    int elements;
    size_t registers;
  };
  // Each matrix takes three registers and the smallest limit wins. Ten matrices need 30 but the
  // array has 24; two fill only 6 of 24; 200 would need 600 and stop at 256, short of the 300
  // declared.
  const Case cases[] = {
      {"ten matrices, 24 registers", false, 10, 24, 24},
      {"two matrices, 24 registers", true, 2, 24, 6},
      {"more than the buffer", true, 200, 300, 256},
      {"no matrices", false, 0, 24, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load(c.batched);
    block.blendMatrixNum = c.matrices;
    upload(var("aVertexBlend", 0, c.elements), "");
    const auto rows = log->of(kVertex);
    ASSERT_EQ(rows.size(), c.registers);
    for (const auto& r : rows) {
      // Register 7 is row 1 of matrix 2, so it must hold 2 * 100 + 1 * 4 = 204 up to 207.
      const f32 base = static_cast<f32>((r.index / 3) * 100 + (r.index % 3) * 4);
      EXPECT_EQ(r.value, (Values{base, base + 1, base + 2, base + 3})) << r.index;
    }
    // When batching is available all the rows go in a single call, and with nothing to send no
    // call is made.
    EXPECT_EQ(log->batches(), c.batched && c.registers > 0 ? 1u : 0u);
  }
}

// Numbered names are looked up from 0 upwards and the search ends at the first gap, so a program
// must declare them without holes to receive them all.
TEST_F(ShaderConstantTest, UVUploadsStopAtTheFirstMissingName) {
  for (u32 i = 0; i < 4; ++i) {
    block.uvBaseOffset[i] = {0.5f * i, 0, 0, 0};
    block.uvOffset[i] = {0, 0.25f, 0, 0};
    block.uvBaseScale[i] = {2, 3, 1, 1};
    block.uvScale[i] = {0.5f, static_cast<f32>(i + 1), 1, 1};
    block.uvSetIndex[i] = static_cast<s32>(i % 2);
  }
  upload(var("vUVOffset0", 0) + var("vUVOffset1", 1) + var("vUVOffset3", 3) + var("vUVScale1", 5) +
             var("sUVSetIndex0", 8) + var("sUVSetIndex1", 9),
         "");
  EXPECT_EQ(log->at(kVertex, 0), (Values{0, 0.25f, 0, 0}));
  // Base and animated offset are added: 0.5 + 0 in x and 0 + 0.25 in y.
  EXPECT_EQ(log->at(kVertex, 1), (Values{0.5f, 0.25f, 0, 0}));
  // An empty result means that the register was never written, which differs from a register
  // written with zeros.
  EXPECT_TRUE(log->at(kVertex, 3).empty());  // vUVOffset2 is missing
  EXPECT_TRUE(log->at(kVertex, 5).empty());  // vUVScale0 is missing
  EXPECT_EQ(log->at(kVertex, 8), (Values{0, 0, 0, 0}));
  EXPECT_EQ(log->at(kVertex, 9), (Values{1, 0, 0, 0}));
}

// Checks the uploads by what a shader would compute from them, not by their raw numbers, so the
// test holds for any equivalent arithmetic inside the block.
TEST_F(ShaderConstantTest, FogAndScreenOffsetInTheObjectsSpace) {
  _sMatrix34 world = _sMatrix34::unit;
  world.m[0][3] = 1;
  world.m[2][3] = -2;
  world.m[1][1] = 2;
  // A quarter turn about y with a shift of -10 in z. It moves world x into view depth, so a fog
  // vector that ignored either matrix would give a wrong result.
  _sMatrix34 view = _sMatrix34::unit;
  view.m[2][3] = -10;
  view.m[0][0] = 0;
  view.m[0][2] = 1;
  view.m[2][0] = -1;
  view.m[2][2] = 0;
  block.worldMatrix = world;
  block.viewMatrix = view;
  block.fogOffset = 1.25f;
  block.fogScale = 0.05f;
  block.projectionMatrix = ov::_sSerial::_sMatrix44::unit;
  block.projectionMatrix.m[3][2] = -1;  // w = -z
  block.projectionMatrix.m[3][3] = 0;
  block.screenOffset = {0.5f, 0};
  upload(var("vFogParameter", 0) + var("mtxWorldViewProj", 1, 0, 4), "");

  const f32 p[4] = {0.3f, -0.7f, 2.0f, 1.0f};
  const Values fog = log->at(kVertex, 0);
  ASSERT_EQ(fog.size(), 4u);
  // The fog vector is a plane in object space, so one dot product replaces the transform to view
  // space. The point lands at world (1.3, -1.4, 0) and at view depth -11.3, which gives 1.25 +
  // 0.05 * 11.3 = 1.815.
  const f32 dot = fog[0] * p[0] + fog[1] * p[1] + fog[2] * p[2] + fog[3] * p[3];
  const _sMatrix34 m = view * world;
  const f32 viewZ = m.m[2][0] * p[0] + m.m[2][1] * p[1] + m.m[2][2] * p[2] + m.m[2][3];
  EXPECT_NEAR(dot, block.fogOffset - block.fogScale * viewZ, 1e-5f);

  // Clip space from the uploaded columns: x moves by half of w.
  f32 clip[4] = {};
  // Register 1 + c holds column c, so the point is transformed by adding up columns scaled by its
  // components.
  for (GLuint c = 0; c < 4; ++c) {
    const Values column = log->at(kVertex, 1 + c);
    for (int r = 0; r < 4; ++r) clip[r] += column[r] * p[c];
  }
  const f32 viewX = m.m[0][0] * p[0] + m.m[0][1] * p[1] + m.m[0][2] * p[2] + m.m[0][3];
  EXPECT_NEAR(clip[3], -viewZ, 1e-5f);
  // The offset is scaled by w so that it is still 0.5 after the division by w. Here w is 11.3 and
  // viewX is 0, so clip x comes to 5.65.
  EXPECT_NEAR(clip[0], viewX + 0.5f * clip[3], 1e-4f);
}

// A missing shader and a shader without programs must both be accepted, with no register written.
TEST_F(ShaderConstantTest, ANullShaderOrProgramUploadsNothing) {
  block.load(nullptr);
  const ov::_sShader empty(0, "empty", nullptr, nullptr);
  block.load(&empty);
  EXPECT_TRUE(log->rows().empty());
}

}  // namespace

}  // namespace shader_constant_test
