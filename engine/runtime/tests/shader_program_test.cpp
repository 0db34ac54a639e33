// Vertex and pixel programs from ARB assembly on the recording driver, their
// attribute binding, and vertex declarations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/math/Matrix.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/shader/Shader.h"
#include "engine/runtime/shader/ShaderConstantNames.h"
#include "engine/runtime/shader/ShaderConstantTable.h"
#include "engine/runtime/shader/VertexDeclaration.h"
#include "testkit/CaptureOutput.h"

namespace shader_program_test {

namespace {

using ov::_sVertexAttribute;
using ov::GLRecorder;

// `program.local` stands here twice, in the PARAM range and as a direct operand, so a rewrite that
// stopped after the first match would not equal the expected text. The assembler takes the `#var`
// lines as comments; the constant table is read from them, for example mtxWorld at register 0 with
// four registers.
constexpr char kVertexText[] =
    "!!ARBvp1.0\n"
    "# compiled\n"
    "#var float4x4 mtxWorld :  : c[0], 4 : 1 : 1\n"
    "#var float4 _Input.Position : $vin.POSITION : ATTR0 : 0 : 1\n"
    "#var float2 _Input.TexCoord0 : $vin.TEXCOORD0 : TEXCOORD0 : 0 : 1\n"
    "PARAM c[4] = { program.local[0..3] };\n"
    "DP4 result.position.x, program.local[3], vertex.attrib[0];\n"
    "END\n";

// At namespace scope because a GL entry is a plain function pointer and cannot carry a fixture
// with it. load() empties it, so text from an earlier pass cannot satisfy a later check.
std::string g_loaded;
// Takes exactly `length` bytes and does not look for a terminator, so a wrong length passed by the
// shader code shows up in the comparison.
void APIENTRY captureProgramString(GLenum, GLenum, GLsizei length, const void* text) {
  g_loaded.assign(static_cast<const char*>(text), static_cast<size_t>(length));
}

class ShaderProgramRecorded : public testing::Test {
 protected:
  // The version and extension strings must be in place before init_extensions, so that the
  // capabilities it works out are those of this case. Swapping the glProgramStringARB entry sends
  // the program text to g_loaded.
  void load(const char* extensions) {
    recorder.glStrings[GL_VERSION] = "2.1";
    recorder.glStrings[GL_EXTENSIONS] = extensions;
    ov::g_glh_helper.init_extensions();
    ov::setGLEntry(ov::GLEntry::glProgramStringARB, reinterpret_cast<void*>(&captureProgramString));
    // Cleared last, so that calls made while the extensions were set up do not count in the tests.
    recorder.calls.clear();
    g_loaded.clear();
  }
  GLRecorder recorder;
  vrtest::ConsoleCapture console;
};

TEST_F(ShaderProgramRecorded, EnvironmentParametersWithTheBatchedFlag) {
  for (bool batched : {false, true}) {
    SCOPED_TRACE(batched);
    // Naming GL_NV_vertex_program turns the batched path on; the two passes differ in nothing
    // else.
    load(batched ? "GL_ARB_vertex_program GL_NV_vertex_program" : "GL_ARB_vertex_program");
    ov::_sVertexShader vs(3, "vs_test", nullptr);
    ASSERT_TRUE(vs.initialize(kVertexText));
    EXPECT_EQ(vs.getID(), 3);
    EXPECT_STREQ(vs.getName(), "vs_test");
    EXPECT_NE(vs.getProgramID(), 0u);

    std::string expected = kVertexText;
    if (batched) {
      for (size_t at; (at = expected.find("program.local")) != std::string::npos;) {
        // Both strings are 13 characters long: two spaces and `program.env` against
        // `program.local`. The loop ends because the replacement no longer contains the searched
        // word, and the text keeps its length.
        expected.replace(at, 13, "  program.env");
      }
    }
    EXPECT_EQ(g_loaded, expected);
    EXPECT_EQ(g_loaded.size(), std::strlen(kVertexText));
    EXPECT_EQ(g_loaded.find("  program.env[3]") != std::string::npos, batched);

    // The table comes from the text as given.
    ov::_sShaderConstantTable original;
    // A second table parsed from the unchanged text serves as reference: the rewrite to
    // environment parameters must not cost the shader's own table a record.
    original.initialize(kVertexText, true);
    EXPECT_EQ(vs.getShaderConstTable()->getParameterMap().size(), original.getParameterMap().size());
    EXPECT_EQ(vs.getShaderConstTable()->getNumbered(ov::kConst_mtxWorld)->registerNum, 4);

    // Leaves just the upload in the log. A 4x4 matrix fills four registers, which makes one call
    // on the batched path and four single ones on the other.
    recorder.calls.clear();
    vs.getShaderConstTable()->setMatrix44(vs.getShaderConstTable()->getNumbered(ov::kConst_mtxWorld), false,
                                          &ov::_sSerial::_sMatrix44::unit);
    EXPECT_EQ(recorder.countOf("glProgramParameters4fvNV"), batched ? 1u : 0u);
    EXPECT_EQ(recorder.countOf("glProgramLocalParameter4fvARB"), batched ? 0u : 4u);
  }
}

TEST_F(ShaderProgramRecorded, ADriverErrorIsPrintedAndInitializationGoesOn) {
  load("GL_ARB_vertex_program GL_ARB_fragment_program");
  // A position other than -1 is how ARB programs report a failed load; the number and string set
  // here must both appear in the printed message.
  recorder.integers[GL_PROGRAM_ERROR_POSITION_ARB] = {17};
  recorder.glStrings[GL_PROGRAM_ERROR_STRING_ARB] = "line 2: unexpected token";
  ov::_sPixelShader ps(0, "ps_bad", nullptr);
  bool ok = false;
  // captureStderr hands back the printed text, so the result of initialize leaves the lambda
  // through `ok`.
  const std::string err = vrtest::captureStderr([&] { ok = ps.initialize("!!ARBfp1.0\nnonsense\nEND\n"); });
  EXPECT_TRUE(ok);
  EXPECT_NE(err.find("Program error at position: 17\nline 2: unexpected token\n"), std::string::npos) << err;
  // The table is built in spite of the driver error, and the pixel shader marks it as not
  // belonging to the vertex stage.
  ASSERT_NE(ps.getShaderConstTable(), nullptr);
  EXPECT_FALSE(ps.getShaderConstTable()->isVertex());

  // Without text and without a compiler program there is nothing to load.
  ov::_sPixelShader empty(1, "ps_empty", nullptr);
  // This failure is looked for on the engine console, whereas the driver error above goes to
  // stderr.
  EXPECT_FALSE(empty.initialize());
  EXPECT_TRUE(console.contains("[_sPixelShader] err: no program text for [ps_empty]."));
}

TEST_F(ShaderProgramRecorded, AttributesBindingAndRelease) {
  load("GL_ARB_vertex_program");
  ov::_sVertexShader vs(0, "vs", nullptr);
  ASSERT_TRUE(vs.initialize(kVertexText));
  const _sVertexAttribute* a = vs.getVertexAttr();
  EXPECT_EQ(a->attr[_sVertexAttribute::kPosition].index, 0);
  EXPECT_EQ(a->attr[_sVertexAttribute::kPosition].componentNum, 4);
  // The text binds this input to the word TEXCOORD0, which stands for attribute 8; the component
  // count 2 comes from the type float2.
  EXPECT_EQ(a->attr[_sVertexAttribute::kTexCoord0].index, 8);
  EXPECT_EQ(a->attr[_sVertexAttribute::kTexCoord0].componentNum, 2);
  // Inputs the text does not declare hold -1, so code that binds arrays can tell them from
  // attribute 0.
  for (u32 slot : {_sVertexAttribute::kNormal, _sVertexAttribute::kColor, _sVertexAttribute::kWeight1}) {
    EXPECT_EQ(a->attr[slot].index, -1) << slot;
  }

  // Kept for the check after destroy(): the table pointer becomes null but the program ID keeps
  // its old value, so a nonzero ID does not show that the program still exists.
  const u32 name = vs.getProgramID();
  recorder.calls.clear();
  vs.destroy();
  EXPECT_EQ(recorder.countOf("glDeleteProgramsARB"), 1u);
  EXPECT_EQ(vs.getShaderConstTable(), nullptr);
  EXPECT_EQ(vs.getProgramID(), name);
  recorder.calls.clear();
  vs.destroy();  // twice: nothing more
  EXPECT_TRUE(recorder.calls.empty());

  // Names are kept within their field.
  const std::string longName(300, 'n');
  // The 300 characters are cut to 255. The vertex shader passed in is already destroyed and there
  // is no pixel shader, as the name alone is checked.
  ov::_sShader shader(1, longName.c_str(), &vs, nullptr);
  EXPECT_EQ(std::strlen(shader.getName()), 255u);
}

TEST(VertexDeclaration, ElementsFillTheSlotsOfTheirUsage) {
  using ov::OVVERTEXDECL;
  constexpr u32 E = ov::kVertexDeclarationEnd;
  struct Case {
    const char* what;
    // The first number is the offset, the second the format and the last the usage. For example
    // {12, 2, 0, 3} is expected in slot 1 as three floats at offset 12.
    std::vector<OVVERTEXDECL> elements;
    std::vector<std::pair<u32, ov::_sVertexDeclaration::Attribute>> filled;  // other slots stay empty
    bool refused;
  };
  // A repeated usage moves on to its next slot: usage 5 twice fills slots 4 and 5, and usage 1
  // twice fills 9 and 10. A third weight finds no slot left. Format 13 still records its offset,
  // but with no components and no type.
  const Case cases[] = {
      {"position, normal, colour",
       {{0, 2, 0, 0}, {12, 2, 0, 3}, {24, 4, 0, 10}, {E, 0, 0, 0}},
       {{0, {0, 3, GL_FLOAT, 0}}, {1, {12, 3, GL_FLOAT, 0}}, {8, {24, 4, GL_UNSIGNED_BYTE, 1}}},
       false},
      {"two texture sets and two weights",
       {{0, 1, 0, 5}, {8, 1, 0, 5}, {16, 3, 0, 1}, {32, 5, 0, 1}, {E, 0, 0, 0}},
       {{4, {0, 2, GL_FLOAT, 0}}, {5, {8, 2, GL_FLOAT, 0}}, {9, {16, 4, GL_FLOAT, 0}},
        {10, {32, 4, GL_UNSIGNED_BYTE, 0}}},
       false},
      {"formats 10, 12, 16 and 13",
       {{0, 10, 0, 6}, {4, 12, 0, 7}, {12, 16, 0, 0}, {20, 13, 0, 3}, {E, 0, 0, 0}},
       {{3, {0, 2, GL_SHORT, 1}}, {2, {4, 4, GL_UNSIGNED_SHORT, 1}}, {0, {12, 4, 0x140B, 0}}, {1, {20, 0, 0, 0}}},
       false},
      {"a usage without a slot and a third weight",
       {{0, 0, 0, 2}, {4, 0, 0, 1}, {8, 0, 0, 1}, {12, 0, 0, 1}, {E, 0, 0, 0}},
       {{9, {4, 1, GL_FLOAT, 0}}, {10, {8, 1, GL_FLOAT, 0}}},
       true},
      {"an empty list", {{E, 0, 0, 0}}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vrtest::ConsoleCapture console;
    // The base gets a bare pointer without a count, so the list must close with the E element;
    // that element is not counted.
    const ov::_sVertexDeclarationBase base("decl", c.elements.data(), 40);
    EXPECT_EQ(base.getElementNum(), c.elements.size() - 1);
    const ov::_sVertexDeclaration decl(&base);
    EXPECT_STREQ(decl.getName(), "decl");
    EXPECT_EQ(decl.getStrideSize(), 40u);
    // Walks the unfilled slots too, so an element written to a wrong slot fails the test.
    for (u32 slot = 0; slot < ov::_sVertexDeclaration::kRecords; ++slot) {
      ov::_sVertexDeclaration::Attribute want = {-1, 0, 0, 0};
      for (const auto& [s, a] : c.filled) {
        if (s == slot) want = a;
      }
      const ov::_sVertexDeclaration::Attribute& got = decl.getDeclArray()[slot];
      // Widening the four fields to s64 lets them be compared and printed together whatever their
      // own types are.
      EXPECT_EQ(std::vector<s64>({got.offset, got.componentNum, got.type, got.normalized}),
                std::vector<s64>({want.offset, want.componentNum, want.type, want.normalized}))
          << "slot " << slot;
    }
    EXPECT_EQ(console.contains("has no input slot; refused."), c.refused);
  }

  // Default objects must answer their getters without a base declaration behind them.
  const ov::_sVertexDeclaration none;
  EXPECT_STREQ(none.getName(), "UNNAME");
  EXPECT_EQ(none.getStrideSize(), 0u);
  EXPECT_EQ(none.getElementNum(), 0u);
  const ov::_sVertexDeclarationBase unnamed;
  EXPECT_STREQ(unnamed.getName(), "UNNAME");
}

}  // namespace

}  // namespace shader_program_test
