// The shader-compiler layer and the program kinds on Mesa under Xvfb: GLSL
// sources compiled into the layer's text, uploads read back from the driver,
// a program made again from its text in a fresh context, and an ARB program.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/shader/Shader.h"
#include "engine/runtime/shader/ShaderCompiler.h"
#include "engine/runtime/shader/ShaderConstantNames.h"
#include "engine/runtime/shader/ShaderConstantTable.h"
#include "engine/runtime/tests/GLContext.h"
#include "testkit/CaptureOutput.h"

namespace shader_gl_test {

namespace {

using ov::g_gl;
using Param = ov::_sShaderConstantTable::ShaderParam;

// The prologue ahead of the version line, as the manager assembles it.
constexpr char kVertexSource[] =
    "#define\tMODE_ARBVP1\t(1)\n"
    "// shared\n"
    "#version 120\n"
    "attribute vec4 _Input_Position;\n"
    "attribute vec2 _Input_TexCoord0;\n"
    "attribute vec3 _Input_Normal;  // unused: not active\n"
    "uniform mat4 mtxWorldViewProj;\n"
    "uniform vec4 aLightDirection[4];\n"
    "uniform float fOpacity;\n"
    "uniform vec4 vUnused;\n"
    "varying vec2 uv;\n"
    "void main() {\n"
    "  gl_Position = mtxWorldViewProj * _Input_Position + aLightDirection[3] * fOpacity;\n"
    "#if MODE_ARBVP1\n"
    "  uv = _Input_TexCoord0;\n"
    "#endif\n"
    "}\n";

// The digit that ends a sampler's name gives its texture unit, so texture1 is expected on unit 1
// even though it is the sole sampler here.
constexpr char kFragmentSource[] =
    "#version 120\n"
    "uniform sampler2D texture1;\n"
    "uniform vec4 vConstantColor;\n"
    "varying vec2 uv;\n"
    "void main() { gl_FragColor = texture2D(texture1, uv) * vConstantColor; }\n";

class ShaderGL : public testing::Test {
 protected:
  // A skip here leaves out the test body, but TearDown still runs. By then gl is set and context
  // is still null.
  void SetUp() override {
    gl = std::make_unique<vrtest::GLContext>();
    if (!gl->ready()) GTEST_SKIP() << gl->why();
    context = cgCreateContext();
  }
  // An error left behind by any GL call of a test fails it here, so the bodies need no glGetError
  // of their own. The layer's context goes while the GL context still exists, since gl is released
  // later with the fixture.
  void TearDown() override {
    if (gl->ready()) {
      EXPECT_EQ(g_gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    cgDestroyContext(context);
  }

  // The source is GLSL although it passes through the Cg entry point. The result is null when the
  // compile fails, so callers check it before use.
  CGprogram compile(const char* source, CGprofile profile) {
    return cgCreateProgram(context, CG_SOURCE, source, profile, "main", nullptr);
  }

  // Reads a value back from the driver rather than from the engine's table. The buffer holds 16
  // floats because GL writes the uniform's full size, up to a mat4 here, whatever count asks for.
  // The -1 fill shows up if GL writes nothing. It needs a GLSL program object, so the ARB test
  // reads its parameter another way.
  std::vector<f32> uniform(const ov::_sShaderProgram& program, const char* name, size_t count) {
    std::vector<f32> out(16, -1.0f);
    const GLint location = g_gl.glGetUniformLocationARB(program.getProgramID(), name);
    EXPECT_GE(location, 0) << name;
    g_gl.glGetUniformfvARB(program.getProgramID(), location, out.data());
    out.resize(count);
    return out;
  }

  vrtest::ConsoleCapture console;
  std::unique_ptr<vrtest::GLContext> gl;
  CGcontext context = nullptr;
};

TEST_F(ShaderGL, TheLayerWritesTheParametersOfBothStages) {
  // The counter runs on across tests, so it is compared with its value at the start.
  const u32 before = ov::cglayer::compiledProgramCount();
  CGprogram vertex = compile(kVertexSource, CG_PROFILE_ARBVP1);
  ASSERT_NE(vertex, nullptr);
  const std::string text = cgGetProgramString(vertex, CG_COMPILED_PROGRAM);
  // Uniforms take registers in name order: the four lights c[0] to c[3], fOpacity c[4], the matrix
  // four from c[5]. The elements of an array share one parameter number, here 2. _Input_Normal and
  // vUnused are not active and get no line. The version line moves ahead of the prologue, where
  // GLSL requires it.
  const std::string header =
      "!!GLSL vertex\n"
      "#var float4 _Input.Position : $vin.ATTR0 : ATTR0 : 0 : 1\n"
      "#var float2 _Input.TexCoord0 : $vin.ATTR8 : ATTR8 : 1 : 1\n"
      "#var float4 aLightDirection[0] :  : c[0] : 2 : 1\n"
      "#var float4 aLightDirection[1] :  : c[1] : 2 : 1\n"
      "#var float4 aLightDirection[2] :  : c[2] : 2 : 1\n"
      "#var float4 aLightDirection[3] :  : c[3] : 2 : 1\n"
      "#var float fOpacity :  : c[4] : 3 : 1\n"
      "#var float4x4 mtxWorldViewProj :  : c[5], 4 : 4 : 1\n"
      "#version 120\n"
      "#define\tMODE_ARBVP1\t(1)\n"
      "// shared\n"
      "attribute vec4 _Input_Position;\n";
  EXPECT_EQ(text.substr(0, header.size()), header);

  CGprogram fragment = compile(kFragmentSource, CG_PROFILE_ARBFP1);
  ASSERT_NE(fragment, nullptr);
  const std::string fragmentText = cgGetProgramString(fragment, CG_COMPILED_PROGRAM);
  // Samplers are numbered by texture unit and use no c register, so vConstantColor starts at c[0].
  EXPECT_EQ(fragmentText.substr(0, fragmentText.find("#version")),
            "!!GLSL fragment\n"
            "#var float4 vConstantColor :  : c[0] : 0 : 1\n"
            "#var sampler2D texture1 :  : texunit 1 : 1 : 1\n");
  EXPECT_EQ(ov::cglayer::compiledProgramCount(), before + 2);

  ov::_sPixelShader ps(0, "ps", fragment);
  ASSERT_TRUE(ps.initialize());
  GLint unit = -1;
  // The unit is already in the sampler uniform after initialize(), with no upload by the caller.
  g_gl.glGetUniformivARB(ps.getProgramID(), g_gl.glGetUniformLocationARB(ps.getProgramID(), "texture1"), &unit);
  EXPECT_EQ(unit, 1);
  Param p;
  ps.getShaderConstTable()->getParameter("texture1", &p);
  EXPECT_EQ(p, (Param{1, 1, 2, 1, ov::_sShaderConstantTable::kTextureUnit}));
  ps.destroy();  // also destroys the layer's program
  EXPECT_EQ(cgGetProgramString(fragment, CG_COMPILED_PROGRAM), nullptr);
  // Asking for the text of a destroyed program leaves an error in the layer; reading it clears it.
  cgGetError();
  // No shader took over the vertex program, so it is destroyed by hand.
  cgDestroyProgram(vertex);
}

TEST_F(ShaderGL, UploadsReachTheUniforms) {
  CGprogram vertex = compile(kVertexSource, CG_PROFILE_ARBVP1);
  ASSERT_NE(vertex, nullptr);
  ov::_sVertexShader vs(0, "vs", vertex);
  ASSERT_TRUE(vs.initialize());
  ov::_sShaderConstantTable& table = *vs.getShaderConstTable();

  // The name without a subscript finds the whole array, starting at its first register.
  Param lights;
  table.getParameter("aLightDirection", &lights);
  const ov::_sSerial::_sVector4d v[4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
  table.setVectorArray(&lights, 4, v);
  EXPECT_EQ(uniform(vs, "aLightDirection[0]", 4), (std::vector<f32>{1, 2, 3, 4}));
  EXPECT_EQ(uniform(vs, "aLightDirection[3]", 4), (std::vector<f32>{13, 14, 15, 16}));
  // One element alone; its neighbours keep theirs.
  Param third = lights;
  // Registers follow the elements, so two past the start of the array is aLightDirection[2].
  third.index += 2;
  const f32 one[4] = {-1, -2, -3, -4};
  table.setFloatArray(&third, 1, one);
  EXPECT_EQ(uniform(vs, "aLightDirection[2]", 4), (std::vector<f32>{-1, -2, -3, -4}));
  EXPECT_EQ(uniform(vs, "aLightDirection[1]", 4), (std::vector<f32>{5, 6, 7, 8}));

  ov::_sSerial::_sMatrix44 m;
  // Fills the matrix row by row with 1 to 16, so m[1][0] is 5 and each element can be told apart
  // in the read-back.
  for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = static_cast<f32>(i + 1);
  table.setMatrix44(table.getNumbered(ov::kConst_mtxWorldViewProj), false, &m);
  // GL gives the matrix column by column: column i is the engine's column i.
  EXPECT_EQ(uniform(vs, "mtxWorldViewProj", 16),
            (std::vector<f32>{1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}));
  // One column alone.
  Param column = *table.getNumbered(ov::kConst_mtxWorldViewProj);
  // A matrix takes one register per column. It starts at c[5], so adding 3 gives c[8], the last
  // column, and the first twelve values must stay as they were.
  column.index += 3;
  const f32 translation[4] = {0.5f, 0.25f, 0, 1};
  table.setFloatArray(&column, 1, translation);
  EXPECT_EQ(uniform(vs, "mtxWorldViewProj", 16),
            (std::vector<f32>{1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0.5f, 0.25f, 0, 1}));

  table.setFloat(table.getNumbered(ov::kConst_fOpacity), 0.75f);
  EXPECT_EQ(uniform(vs, "fOpacity", 1), (std::vector<f32>{0.75f}));
  // Registers the program lacks are skipped.
  const Param outside = {400, 1, 4, 1, 2};
  // The highest register of this program is c[8]. Besides not crashing, the upload must raise no
  // GL error, which TearDown checks.
  table.setFloatArray(&outside, 1, one);

  // Index and component count come from the text's line for the input: ATTR8 and float2. An input
  // that is not active keeps index -1.
  EXPECT_EQ(vs.getVertexAttr()->attr[ov::_sVertexAttribute::kTexCoord0].index, 8);
  EXPECT_EQ(vs.getVertexAttr()->attr[ov::_sVertexAttribute::kTexCoord0].componentNum, 2);
  EXPECT_EQ(vs.getVertexAttr()->attr[ov::_sVertexAttribute::kNormal].index, -1);
  // The driver must agree with the table, since vertex arrays are set up by the table's index.
  EXPECT_EQ(g_gl.glGetAttribLocationARB(vs.getProgramID(), "_Input_TexCoord0"), 8);
  vs.destroy();
}

TEST_F(ShaderGL, AProgramFromItsTextInAFreshContext) {
  CGprogram vertex = compile(kVertexSource, CG_PROFILE_ARBVP1);
  ASSERT_NE(vertex, nullptr);
  // Copied into a string because the layer's text goes with its program, which is destroyed next.
  const std::string text = cgGetProgramString(vertex, CG_COMPILED_PROGRAM);
  cgDestroyProgram(vertex);
  // The old context is released before the new one is made, so the two do not exist side by side
  // and nothing of the first program can be reused.
  gl.reset();
  gl = std::make_unique<vrtest::GLContext>();
  ASSERT_TRUE(gl->ready());

  const u32 before = ov::cglayer::compiledProgramCount();
  ov::_sVertexShader vs(0, "vs", nullptr);
  // With no layer program given, stage, registers and GLSL source all come from the text. The
  // unchanged counter below shows that the layer compiled nothing.
  ASSERT_TRUE(vs.initialize(text.c_str()));
  EXPECT_EQ(ov::cglayer::compiledProgramCount(), before);
  ASSERT_NE(vs.getProgramID(), 0u);
  ov::_sShaderConstantTable& table = *vs.getShaderConstTable();
  table.setFloat(table.getNumbered(ov::kConst_fOpacity), 0.5f);
  EXPECT_EQ(uniform(vs, "fOpacity", 1), (std::vector<f32>{0.5f}));
  EXPECT_EQ(g_gl.glGetAttribLocationARB(vs.getProgramID(), "_Input_TexCoord0"), 8);
  vs.bind();
  vs.destroy();

  // A text of the other stage is refused, loudly.
  ov::_sPixelShader wrong(1, "wrong", nullptr);
  // The return value does not report the refusal: it is true even here. What tells is the program
  // ID, which stays 0.
  const std::string err = vrtest::captureStderr([&] { EXPECT_TRUE(wrong.initialize(text.c_str())); });
  EXPECT_NE(err.find("not a GLSL fragment program"), std::string::npos) << err;
  EXPECT_EQ(wrong.getProgramID(), 0u);
  wrong.bind();  // binds nothing
  wrong.destroy();
}

TEST_F(ShaderGL, ADamagedTextLoadsWithoutItsBadParameters) {
  // Four parameters are bad: four registers from 2147483647 run past the int range, a float claims
  // four registers, an index is negative, and unit 99 belongs to a sampler the source lacks. The
  // GLSL itself is valid, so the program must still link and vGood must work.
  constexpr char kText[] =
      "!!GLSL vertex\n"
      "#var float4 _Input.Position : $vin.ATTR0 : ATTR0 : 0 : 1\n"
      "#var float4x4 mtxWorld :  : c[2147483647], 4 : 1 : 1\n"
      "#var float fOpacity :  : c[0], 4 : 2 : 1\n"
      "#var float4 vColor :  : c[-5] : 3 : 1\n"
      "#var float4 vGood :  : c[1] : 4 : 1\n"
      "#var sampler2D tex :  : texunit 99 : 5 : 1\n"
      "#version 120\n"
      "attribute vec4 _Input_Position;\n"
      "uniform mat4 mtxWorld;\n"
      "uniform float fOpacity;\n"
      "uniform vec4 vColor;\n"
      "uniform vec4 vGood;\n"
      "void main() { gl_Position = mtxWorld * _Input_Position * fOpacity + vColor + vGood; }\n";
  ov::_sVertexShader vs(0, "damaged", nullptr);
  const std::string err = vrtest::captureStderr([&] { ASSERT_TRUE(vs.initialize(kText)); });
  EXPECT_NE(err.find("the registers of fOpacity do not fit its type"), std::string::npos) << err;
  ov::_sShaderConstantTable& table = *vs.getShaderConstTable();
  // Uploads through the bad parameters must be harmless: no crash and no GL error in TearDown.
  table.setMatrix44(table.getNumbered(ov::kConst_mtxWorld), false, &ov::_sSerial::_sMatrix44::unit);
  table.setFloat(table.getNumbered(ov::kConst_fOpacity), 3.0f);
  Param good;
  table.getParameter("vGood", &good);
  table.setFloat(&good, 2.0f);
  // GLSL uniforms start at zero after linking, so 0 means that the 3.0 was not uploaded.
  EXPECT_EQ(uniform(vs, "fOpacity", 1), (std::vector<f32>{0}));
  EXPECT_EQ(uniform(vs, "vGood", 4), (std::vector<f32>{2, 0, 0, 0}));
  vs.destroy();
}

TEST_F(ShaderGL, AnArbProgramLoadsThroughTheArbCalls) {
  // ARB assembly treats a line that starts with # as a comment, so the driver skips the parameter
  // line that the engine reads. The PARAM array ties c[2] to program.local[2].
  constexpr char kArb[] =
      "!!ARBvp1.0\n"
      "#var float4 vColor :  : c[2] : 1 : 1\n"
      "PARAM c[3] = { program.local[0..2] };\n"
      "MOV result.position, vertex.position;\n"
      "MOV result.color, c[2];\n"
      "END\n";
  ov::_sVertexShader vs(0, "arb", nullptr);
  ASSERT_TRUE(vs.initialize(kArb));
  ASSERT_NE(vs.getProgramID(), 0u);
  EXPECT_TRUE(g_gl.glIsProgramARB(vs.getProgramID()));
  // Local parameters belong to the program bound to the target, so both the upload and the
  // read-back below need this bind.
  vs.bind();
  Param color;
  vs.getShaderConstTable()->getParameter("vColor", &color);
  const ov::_sSerial::_sVector4d c[1] = {{0.25f, 0.5f, 0.75f, 1}};
  vs.getShaderConstTable()->setVectorArray(&color, 1, c);
  f32 back[4] = {};
  g_gl.glGetProgramLocalParameterfvARB(GL_VERTEX_PROGRAM_ARB, 2, back);
  EXPECT_EQ(std::vector<f32>(back, back + 4), (std::vector<f32>{0.25f, 0.5f, 0.75f, 1}));
  vs.destroy();
  EXPECT_FALSE(g_gl.glIsProgramARB(vs.getProgramID()));
}

TEST_F(ShaderGL, FailedCompilesSayWhy) {
  struct Case {
    const char* source;
    CGprofile profile;
    const char* said;
  };
  // One failure for each check: an error from the GLSL compiler, an input name the engine does not
  // know, a sampler whose digits ask for unit 20, and a uniform type without an upload path.
  const Case cases[] = {
      {"void main() { gl_Position = undefinedName; }\n", CG_PROFILE_ARBVP1, "undefinedName"},
      {"attribute vec4 myPosition;\nvoid main() { gl_Position = myPosition; }\n", CG_PROFILE_VP40,
       "vertex input myPosition is not one of the engine's inputs"},
      {"uniform sampler2D tex20;\nvoid main() { gl_FragColor = texture2D(tex20, vec2(0)); }\n", CG_PROFILE_FP30,
       "names a texture unit beyond"},
      {"#version 120\nuniform mat2x3 m;\nvoid main() { gl_FragColor = vec4(m[0], 1.0); }\n", CG_PROFILE_ARBFP1,
       "the engine does not feed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // Starts from a value that is not null, so the null checked below must come from the compile.
    CGprogram program = reinterpret_cast<CGprogram>(1);
    const std::string err = vrtest::captureStderr([&] { program = compile(c.source, c.profile); });
    EXPECT_EQ(program, nullptr);
    // Reading the error also clears it, so each case sees its own.
    EXPECT_EQ(cgGetError(), CG_COMPILER_ERROR);
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
  }
}

}  // namespace

}  // namespace shader_gl_test
