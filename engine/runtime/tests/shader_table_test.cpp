// The constant table: "#var" lines read into records, the numbered engine
// constants, and the uploads on both ARB paths (recording driver).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/shader/ShaderConstantNames.h"
#include "engine/runtime/shader/ShaderConstantTable.h"
#include "engine/runtime/tests/RegisterLog.h"

namespace ov {
// Placed in the record's own namespace so that gtest finds it by argument-dependent lookup. The
// fields print in the order of the braces in the tests: index, elements, components, registers,
// kind.
void PrintTo(const _sShaderConstantTable::ShaderParam& p, std::ostream* os) {
  *os << "{" << p.index << ", " << p.elementNum << ", " << p.componentNum << ", " << p.registerNum << ", " << p.kind
      << "}";
}
}  // namespace ov

namespace shader_table_test {

namespace {

using ov::_sShaderConstantTable;
using Param = _sShaderConstantTable::ShaderParam;
using Calls = std::vector<std::string>;

// What a numbered constant holds when the text does not declare it. Kind 3 sets it apart from the
// samplers (0), inputs (1) and constants (2) expected below.
constexpr Param kAbsent = {-1, 0, 0, 0, 3};

// The -9 values reveal which fields getParameter writes. For an unknown name it sets the index to
// -1 and leaves the other four, giving {-1, -9, -9, -9, -9}.
Param lookup(const _sShaderConstantTable& table, const char* name) {
  Param p = {-9, -9, -9, -9, -9};
  table.getParameter(name, &p);
  return p;
}

TEST(ShaderConstantTable, ParsesTheLinesOfACompiledText) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    const char* name;
    Param expected;
  };
  // Lines for aLightDirection[0] to [3] fold into one record under the bare name, with the first
  // register, 10, and an element count of 4. For a matrix the number after the comma gives the
  // register count instead. A last field of 0, or none, drops the line, while an input on an
  // unknown word keeps a record with index -1.
  const Case cases[] = {
      {"an array over four registers",
       {"#var float4 aLightDirection[0] :  : c[10] : 6 : 1", "#var float4 aLightDirection[1] :  : c[11] : 6 : 1",
        "#var float4 aLightDirection[2] :  : c[12] : 6 : 1", "#var float4 aLightDirection[3] :  : c[13] : 6 : 1"},
       "aLightDirection",
       {10, 4, 4, 1, 2}},
      {"a matrix", {"#var float4x4 mtxWorldViewProj :  : c[0], 4 : 1 : 1"}, "mtxWorldViewProj", {0, 1, 4, 4, 2}},
      {"a sampler", {"#var sampler2D tex :  : texunit 3 : 2 : 1"}, "tex", {3, 1, 2, 1, 0}},
      {"a cube sampler", {"#var samplerCUBE env :  : texunit 1 : 2 : 1"}, "env", {1, 1, 1, 1, 0}},
      {"an input on ATTR9", {"#var float2 _Input.TexCoord1 : $vin.ATTR9 : ATTR9 : 0 : 1"}, "_Input.TexCoord1",
       {9, 1, 2, 1, 1}},
      {"an input on TEXCOORD0", {"#var float2 _Input.TexCoord0 : $vin.TEXCOORD0 : TEXCOORD0 : 0 : 1"},
       "_Input.TexCoord0", {8, 1, 2, 1, 1}},
      {"ATTR1 is not ATTR10", {"#var float4 _Input.Weight1 : $vin.ATTR10 : ATTR10 : 0 : 1"}, "_Input.Weight1",
       {10, 1, 4, 1, 1}},
      {"an input on no known word", {"#var float4 _Input.X : $vin.FOG : FOG : 0 : 1"}, "_Input.X", {-1, 1, 4, 1, 1}},
      {"not referenced", {"#var float4 vCameraPosition :  : c[4] : 2 : 0"}, "vCameraPosition", {-1, -9, -9, -9, -9}},
      {"no referenced flag", {"#var float4 vCameraPosition :  : c[4]"}, "vCameraPosition", {-1, -9, -9, -9, -9}},
      // The marker is taken to be the first five characters: here the type
      // reads "r" and the name "float3".
      {"a marker not at the start", {"  #var float3 x :  : c[7] : 2 : 1"}, "float3", {7, 1, 1, 1, 2}},
      {"a huge register saturates", {"#var float4 big :  : c[99999999999999] : 2 : 1"}, "big",
       {2147483647, 1, 4, 1, 2}},
  };
  for (const Case& c : cases) {
    // A new table for each case, because the first record of a name stays and would hide a later
    // case that uses the same one.
    _sShaderConstantTable table;
    // The lines around the `#var` lines show that the parser passes over the rest of a program.
    std::string text = "!!ARBvp1.0\n";
    for (const std::string& line : c.lines) text += line + "\n";
    text += "END\n";
    table.parseAsm(text.c_str());
    EXPECT_EQ(lookup(table, c.name), c.expected) << c.what;
  }
}

TEST(ShaderConstantTable, ParseLineTakesTheFieldsByPosition) {
  _sShaderConstantTable table;
  // A name seen first keeps its record; later lines of it change nothing.
  std::vector<std::string> lines = {"#var float4 a :  : c[1] : 0 : 1", "#var float2 a :  : c[9] : 0 : 1",
                                    "#var", "", "#var float4", "#var float4 b", "#var float4 c : : : :"};
  // The second line for `a` would give register 9 and two components. The lines cut short add no
  // record, so the map ends with one entry.
  for (std::string& line : lines) table.parseLine(line);
  EXPECT_EQ(lookup(table, "a"), (Param{1, 1, 4, 1, 2}));
  EXPECT_EQ(table.getParameterMap().size(), 1u);
}

TEST(ShaderConstantTable, NumbersTheEngineConstants) {
  _sShaderConstantTable table;
  const char* text =
      "#var float4x4 mtxWorldViewProj :  : c[0], 4 : 1 : 1\n"
      "#var float fOpacity :  : c[4] : 2 : 1\n"
      "#var float4 custom :  : c[5] : 3 : 1\n";
  ASSERT_TRUE(table.initialize(text, true));
  EXPECT_TRUE(table.isVertex());
  // 42 engine constants take the numbers 0 to 41, and the three names of the text add room for
  // three more, 42 to 44.
  ASSERT_EQ(table.getNumberedSize(), 3u + 42u);
  EXPECT_EQ(*table.getNumbered(ov::kConst_mtxWorldViewProj), (Param{0, 1, 4, 4, 2}));
  EXPECT_EQ(*table.getNumbered(ov::kConst_fOpacity), (Param{4, 1, 1, 1, 2}));
  EXPECT_EQ(*table.getNumbered(ov::kConst_mtxWorld), kAbsent);
  // The added numbers start out absent, even for `custom`, which the text does declare;
  // addShaderParamID has to tie a name to one of them.
  EXPECT_EQ(*table.getNumbered(44), kAbsent);
  // One past the last number yields null and not an absent record, so callers have to tell the two
  // apart.
  EXPECT_EQ(table.getNumbered(45), nullptr);

  EXPECT_TRUE(table.addShaderParamID("custom", 42));
  EXPECT_EQ(*table.getNumbered(42), (Param{5, 1, 4, 1, 2}));
  // Succeeds although the text has no such name: the return value tells whether the number fits,
  // and the index tells whether the constant exists.
  EXPECT_TRUE(table.addShaderParamID("missing", 43));
  EXPECT_EQ(table.getNumbered(43)->index, -1);
  EXPECT_FALSE(table.addShaderParamID("custom", 45));
  // The largest u32 guards against a range check that adds to the number and wraps round to a
  // small one.
  EXPECT_FALSE(table.addShaderParamID("custom", 0xFFFFFFFFu));

  // Sevens in place of lookup's -9 show that a miss leaves the caller's own values in the other
  // fields.
  Param keep = {7, 7, 7, 7, 7};
  table.getParameter("missing", &keep);
  EXPECT_EQ(keep, (Param{-1, 7, 7, 7, 7}));

  table.destroy();
  EXPECT_EQ(table.getNumberedSize(), 0u);
  EXPECT_TRUE(table.getParameterMap().empty());
}

class ShaderTableUpload : public testing::Test {
 protected:
  // Callable more than once in a test: it sets both strings anew before init_extensions, so the
  // capability follows the latest call.
  void load(bool batched) {
    recorder.glStrings[GL_VERSION] = "2.1";
    recorder.glStrings[GL_EXTENSIONS] = batched ? "GL_ARB_vertex_program GL_NV_vertex_program" : "GL_ARB_vertex_program";
    ov::g_glh_helper.init_extensions();
    // Stops here if the capability is not as asked; otherwise the upload checks would run against
    // the wrong path.
    ASSERT_EQ(ov::g_glh_helper.has(ov::GLCap::NV_vertex_program), batched);
    recorder.calls.clear();
  }
  ov::GLRecorder recorder;
};

TEST_F(ShaderTableUpload, ChoosesTheCallByTheBatchedFlagAndTheStage) {
  using R = ov::GLRecorder;
  const Param p = {5, 2, 4, 1, 2};
  const f32 data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  struct Case {
    bool batched;
    bool vertex;
    Calls array;   // setFloatArray with 2 registers
    Calls single;  // setFloat
  };
  // The NV array call serves vertex programs alone, so a fragment table on the batched path still
  // writes register by register, 5 and then 6. The batched flag also moves single writes from
  // local to environment parameters, matching the rewritten program text.
  const Case cases[] = {
      {true, true, {R::text("glProgramParameters4fvNV", GL_VERTEX_PROGRAM_ARB, 5u, 2, &data[0])},
       {R::text("glProgramEnvParameter4fvARB", GL_VERTEX_PROGRAM_ARB, 5u, &data[0])}},
      {true, false,
       {R::text("glProgramEnvParameter4fvARB", GL_FRAGMENT_PROGRAM_ARB, 5u, &data[0]),
        R::text("glProgramEnvParameter4fvARB", GL_FRAGMENT_PROGRAM_ARB, 6u, &data[0])},
       {R::text("glProgramEnvParameter4fvARB", GL_FRAGMENT_PROGRAM_ARB, 5u, &data[0])}},
      {false, true,
       {R::text("glProgramLocalParameter4fvARB", GL_VERTEX_PROGRAM_ARB, 5u, &data[0]),
        R::text("glProgramLocalParameter4fvARB", GL_VERTEX_PROGRAM_ARB, 6u, &data[0])},
       {R::text("glProgramLocalParameter4fvARB", GL_VERTEX_PROGRAM_ARB, 5u, &data[0])}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "batched " << c.batched << " vertex " << c.vertex);
    load(c.batched);
    _sShaderConstantTable table;
    // The empty text declares nothing. The record `p` is passed in directly, so the table
    // contributes just its stage and the choice of call.
    table.initialize("", c.vertex);
    table.setFloatArray(&p, 2, data);
    EXPECT_EQ(recorder.calls, c.array);
    // Empties the log between the two uploads, so that it can be compared whole with the expected
    // list.
    recorder.calls.clear();
    table.setFloat(&p, 1.0f);
    EXPECT_EQ(recorder.calls, c.single);
    recorder.calls.clear();
  }
}

// Each row: register index, then its four floats.
std::vector<std::vector<f32>> written(const vrtest::RegisterLog& log) {
  std::vector<std::vector<f32>> out;
  for (const auto& r : log.of(GL_VERTEX_PROGRAM_ARB)) {
    // The index is stored as a float so that a row fits in one vector; register numbers this small
    // convert exactly.
    out.push_back({static_cast<f32>(r.index), r.value[0], r.value[1], r.value[2], r.value[3]});
  }
  return out;
}

TEST_F(ShaderTableUpload, ValuesOfTheUploads) {
  load(false);
  vrtest::RegisterLog log;
  _sShaderConstantTable table;
  table.initialize("", true);
  const Param p = {2, 1, 4, 4, 2};
  ov::_sSerial::_sMatrix44 m;
  // The element at row r, column c holds 4r + c, so a value in the log tells where in the matrix
  // it came from.
  for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = static_cast<f32>(i);

  // Register 2 + i receives column i; the flag changes nothing.
  for (bool transpose : {false, true}) {
    log.clear();
    // Register 2 receives 0, 4, 8, 12, the first element of each row. Both passes expect the same
    // rows, as `transpose` has no effect on this upload.
    table.setMatrix44(&p, transpose, &m);
    EXPECT_EQ(written(log), (std::vector<std::vector<f32>>{
                                {2, 0, 4, 8, 12}, {3, 1, 5, 9, 13}, {4, 2, 6, 10, 14}, {5, 3, 7, 11, 15}}));
  }

  log.clear();
  table.setInt(&p, -3);
  const vud::Long ints[2] = {7, -8};
  // Each integer goes to a register of its own, as x with y, z and w zero: 7 lands in register 2
  // and -8 in register 3.
  table.setIntArray(&p, 2, ints);
  EXPECT_EQ(written(log), (std::vector<std::vector<f32>>{{2, -3, 0, 0, 0}, {2, 7, 0, 0, 0}, {3, -8, 0, 0, 0}}));

  // At most 64 registers of integers.
  log.clear();
  std::vector<vud::Long> many(100, 1);
  // 100 integers are asked for, and the count is cut to 64 rather than the call refused.
  table.setIntArray(&p, 100, many.data());
  EXPECT_EQ(written(log).size(), 64u);

  // An absent record uploads nothing.
  log.clear();
  // The index of -1 is what marks a record as absent; the other fields look valid here on purpose.
  const Param absent = {-1, 1, 4, 1, 2};
  const ov::_sSerial::_sVector4d v[1] = {{1, 2, 3, 4}};
  table.setVectorArray(&absent, 1, v);
  table.setFloat(&absent, 1.0f);
  table.setMatrix44(&absent, false, &m);
  // Since the three calls on the absent record write nothing, the two expected rows come from this
  // call and the next.
  table.setVectorArray(&p, 1, v);
  table.setVector(&p, v[0]);
  EXPECT_EQ(written(log), (std::vector<std::vector<f32>>{{2, 1, 2, 3, 4}, {2, 1, 2, 3, 4}}));
}

}  // namespace

}  // namespace shader_table_test
