// The shader manager's tables, lookups and binding on the recording driver,
// with programs made from ARB texts under the default names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/shader/Shader.h"
#include "engine/runtime/shader/ShaderCompiler.h"
#include "engine/runtime/shader/ShaderConstant.h"
#include "engine/runtime/shader/ShaderConstantTable.h"
#include "engine/runtime/shader/ShaderManager.h"
#include "engine/runtime/tests/ShaderNames.h"
#include "testkit/CaptureOutput.h"
#include "testkit/TempDir.h"

namespace shader_manager_test {

namespace {

using ov::_sShader;
using ov::_sShaderManager;
using ov::GLRecorder;

// The counts expected in these tests follow from these lists: 20 vertex programs and 5 pixel
// programs.
constexpr auto& kVertexNames = vrtest::kDefaultVertexShaders;
constexpr auto& kPixelNames = vrtest::kDefaultPixelShaders;

// Just enough for the loader: the line that marks an ARB program and one parameter. With fOpacity
// in c[0] of both stages, binding a pair makes one constant upload per program, which the binding
// test counts.
constexpr char kVertexText[] = "!!ARBvp1.0\n#var float fOpacity :  : c[0] : 1 : 1\nEND\n";
constexpr char kPixelText[] = "!!ARBfp1.0\n#var float fOpacity :  : c[0] : 1 : 1\nEND\n";

class ShaderManagerTest : public testing::Test {
 protected:
  // The strings are set before init_extensions(), which reads the driver's version and extensions.
  // The render flags and the shadowing registers are static and outlive a test, so stale values
  // would make the manager leave out binds and enables that a test counts.
  void SetUp() override {
    recorder.glStrings[GL_VERSION] = "2.1";
    recorder.glStrings[GL_EXTENSIONS] = "GL_ARB_vertex_program GL_ARB_fragment_program GL_ARB_shader_objects";
    ov::g_glh_helper.init_extensions();
    ov::_sRender::bk_vertexProgram = false;
    ov::_sRender::bk_fragmentProgram = false;
    _sShaderManager::clearShadowingShader();
  }
  // Some tests point the scene at a manager on their own stack, which is gone by now, so the
  // pointer is cleared before the next test can follow it.
  void TearDown() override {
    ov::_sScene::pShaderManager = nullptr;
    if (m_saved.empty()) {
      unsetenv("VUD_DIR");
    } else {
      setenv("VUD_DIR", m_saved.c_str(), 1);
    }
  }

  // A start from a data directory that holds only compiled caches (ARB texts
  // under the default names): every program loads, nothing is compiled.
  void fill() {
    const char* saved = std::getenv("VUD_DIR");
    // Copied at once, because the setenv below may invalidate the pointer from getenv.
    m_saved = saved != nullptr ? saved : "";
    // The terminating zero is left out, so the file holds just the text.
    auto bytes = [](const char* text) { return std::vector<unsigned char>(text, text + std::strlen(text)); };
    for (const char* name : kVertexNames) {
      data.write(std::string("shader/Cg/vs/") + name + ".asm_gl", bytes(kVertexText));
    }
    for (const char* name : kPixelNames) {
      data.write(std::string("shader/Cg/ps/") + name + ".asm_gl", bytes(kPixelText));
    }
    setenv("VUD_DIR", data.path().c_str(), 1);
    // An unchanged counter proves that the caches were used and that no program went through the
    // layer.
    const u32 compiled = ov::cglayer::compiledProgramCount();
    // A fatal failure here leaves fill() alone; the calling test goes on.
    ASSERT_TRUE(manager.initialize());
    EXPECT_EQ(ov::cglayer::compiledProgramCount(), compiled);
    EXPECT_EQ(manager.getVertexShaderNumber(), 20u);
    EXPECT_EQ(manager.getPixelShaderNumber(), 5u);
  }
  std::string name(const _sShader* shader) const { return shader != nullptr ? shader->getName() : "null"; }

  // Declared ahead of the manager, so it is destroyed after it and is still there for GL calls
  // made while the manager goes.
  GLRecorder recorder;
  vrtest::ConsoleCapture console;
  vrtest::TempDir data{"shader_data"};
  _sShaderManager manager;
  std::string m_saved;
};

TEST_F(ShaderManagerTest, EveryDescriptorOfTheTableGivesItsShader) {
  fill();
  EXPECT_EQ(manager.getShaderNumber(), 20u);
  EXPECT_EQ(manager.getShaderByID(2)->getVertexShader(), manager.getVertexShaderByName("vs_L"));
  EXPECT_EQ(manager.getShaderByID(19)->getPixelShader(), manager.getPixelShaderByName("ps_N_T"));
  // IDs count from 0 in table order, so with 20 shaders 19 is the last, and one past the end gives
  // null instead of reading outside the table.
  EXPECT_EQ(manager.getShaderByID(20), nullptr);
  EXPECT_EQ(manager.getVertexShaderByID(19)->getID(), 19);
  EXPECT_EQ(manager.getPixelShaderByID(5), nullptr);
  // Several descriptors may share a shader, so each row lists all that must lead to the same one.
  struct Row {
    std::vector<u32> descriptors;
    const char* shader;
  };
  // The names follow from the bits: 0x100 or 0x200 gives L, 0x400 C, 0x10000 T, 0x20000 T2 and
  // 0x100000 B. The weight count sits in steps of 4: 0x4 and 0x8 share W2, 0xC and 0x10 share W4.
  // So 0x1010E is 0x2 + 0xC + 0x100 + 0x10000, which is s_L_T_W4. Adding 0x200000 to the skinned
  // L_T descriptors changes nothing.
  const Row rows[] = {
      {{0x2}, "s"},
      {{0x102, 0x202}, "s_L"},
      {{0x402}, "s_C"},
      {{0x502, 0x602}, "s_L_C"},
      {{0x10002}, "s_T"},
      {{0x20002}, "s_T2"},
      {{0x10402}, "s_C_T"},
      {{0x20402}, "s_C_T2"},
      {{0x10102, 0x10202}, "s_L_T"},
      {{0x20102, 0x20202}, "s_L_T2"},
      {{0x10502, 0x10602}, "s_L_C_T"},
      {{0x20502, 0x20602}, "s_L_C_T2"},
      {{0x106, 0x206, 0x10A, 0x20A}, "s_L_W2"},
      {{0x10E, 0x20E, 0x112, 0x212}, "s_L_W4"},
      {{0x10106, 0x10206, 0x1010A, 0x1020A, 0x210106, 0x210206, 0x21010A, 0x21020A}, "s_L_T_W2"},
      {{0x1010E, 0x1020E, 0x10112, 0x10212, 0x21010E, 0x21020E, 0x210112, 0x210212}, "s_L_T_W4"},
      {{0x110102, 0x110202}, "s_L_B_T"},
      {{0x120102, 0x120202}, "s_L_B_T2"},
      {{0x110106, 0x110206, 0x11010A, 0x11020A}, "s_L_B_T_W2"},
      {{0x11010E, 0x11020E, 0x110112, 0x110212}, "s_L_B_T_W4"},
  };
  for (const Row& row : rows) {
    for (u32 desc : row.descriptors) EXPECT_EQ(name(manager.getShaderByDesc(desc)), row.shader) << std::hex << desc;
  }
  // The lookup is exact and does not fall back to something near. 0x302 sets both L bits at once,
  // and 0x200002 carries the high bit without the rest of its combination; both give null.
  for (u32 unknown : {0x0u, 0x1u, 0x3u, 0x2u | 0x8u | 0x20000u, 0x302u, 0x10302u, 0x200002u}) {
    EXPECT_EQ(manager.getShaderByDesc(unknown), nullptr) << std::hex << unknown;
  }
}

TEST_F(ShaderManagerTest, ReplacementShaders) {
  fill();
  struct Case {
    u32 desc;
    const char* shader;
  };
  // A replacement can differ from the exact match. 0x10106 finds s_L_T_W2 in the table but is
  // replaced by s_L_T, and 0x20A finds s_L_W2 but is replaced by s_L_W4.
  const Case cases[] = {
      {0x2 | 0x8 | 0x20000, "s"},  // asks for 0x12, which is not known
      {0x10106, "s_L_T"},
      {0x1010E, "s_L_T_W4"},
      {0x20502, "s_L"},  // two texture sets are not looked at
      {0x10402, "s_C_T"},
      {0x106, "s_L"},     // one weight
      {0x20A, "s_L_W4"},  // two weights
  };
  for (const Case& c : cases) {
    // Cleared for each case, so the message found below belongs to this descriptor and not to an
    // earlier one.
    console.clear();
    EXPECT_EQ(name(manager.getReplacementShader(c.desc)), c.shader) << std::hex << c.desc;
    EXPECT_TRUE(console.contains(std::string("_sShaderManager::getReplacementShader: retrogress '") + c.shader + "'"));
  }

  // Through the scene's manager, whatever it answers.
  struct Nameless : _sShaderManager {
    // Knows the plain descriptor 0x2 and nothing else, so the request for 0x102 below has to fall
    // all the way back to it.
    _sShader* getShaderByDesc(u32 desc) override { return desc == 0x2 ? &shader : nullptr; }
    // The empty name makes the log print NONE in its place.
    _sShader shader{0, "", nullptr, nullptr};
  } nameless;
  ov::_sScene::pShaderManager = &nameless;
  console.clear();
  // The call is made on the filled manager, which has an s_L of its own, yet the answer comes from
  // the scene's manager.
  EXPECT_EQ(manager.getReplacementShader(0x102), &nameless.shader);
  EXPECT_TRUE(console.contains("retrogress 'NONE'"));

  _sShaderManager empty;
  ov::_sScene::pShaderManager = &empty;
  console.clear();
  // When even the last fallback is missing the result is null and nothing is logged, so callers
  // must be ready for null.
  EXPECT_EQ(manager.getReplacementShader(0x102), nullptr);
  EXPECT_FALSE(console.contains("retrogress"));
}

TEST_F(ShaderManagerTest, AddingUnderAnExistingNameKeepsTheSlot) {
  fill();
  // Kept to show that a replacement works inside the same object: this pointer has to stay valid
  // and keep its ID.
  ov::_sVertexShader* vs = manager.getVertexShaderByName("vs_L");
  const u32 oldName = vs->getProgramID();
  // The new text has another parameter, x in c[3], so the table check below can tell the new
  // program from the old.
  ASSERT_TRUE(manager.addVertexShaderFromCompiledCode("vs_L", "!!ARBvp1.0\n#var float4 x :  : c[3] : 1 : 1\nEND\n", ""));
  EXPECT_EQ(manager.getVertexShaderByName("vs_L"), vs);
  EXPECT_EQ(vs->getID(), 2);
  EXPECT_EQ(manager.getVertexShaderByID(2), vs);
  EXPECT_EQ(manager.getVertexShaderNumber(), 20u);
  // The object stays but its GL program is a new one, so a program ID stored elsewhere goes stale
  // when a shader is replaced.
  EXPECT_NE(vs->getProgramID(), oldName);
  // Shaders point at the program object, so s_L picks up the replacement without being added
  // again.
  EXPECT_EQ(manager.getShaderByName("s_L")->getVertexShader(), vs);
  EXPECT_EQ(vs->getShaderConstTable()->getParameterMap().count("x"), 1u);

  // Adding a shader under a known name swaps its pair of programs and keeps the count at 20.
  ASSERT_TRUE(manager.addShader("s_L", "vs_C", "ps_C_T"));
  EXPECT_TRUE(console.contains("[_sShaderManager] msg: addShader() update shader[s_L]"));
  EXPECT_EQ(manager.getShaderByName("s_L")->getVertexShader(), manager.getVertexShaderByName("vs_C"));
  EXPECT_EQ(manager.getShaderNumber(), 20u);

  // Both programs are looked up before anything changes: a missing one leaves the existing s_T
  // with its old pair, and the new name s_new gets no entry.
  const _sShader* before = manager.getShaderByName("s_T");
  EXPECT_FALSE(manager.addShader("s_T", "vs_missing", "ps_C"));
  EXPECT_TRUE(console.contains("[_sShaderManager] err: addShader() can not find VS[vs_missing]"));
  EXPECT_FALSE(manager.addShader("s_new", "vs", "ps_missing"));
  EXPECT_TRUE(console.contains("[_sShaderManager] err: addShader() can not find PS[ps_missing]"));
  EXPECT_EQ(manager.getShaderByName("s_T"), before);
  EXPECT_EQ(before->getVertexShader(), manager.getVertexShaderByName("vs_T"));
  EXPECT_EQ(manager.getShaderByName("s_new"), nullptr);
  EXPECT_EQ(manager.getShaderNumber(), 20u);
}

TEST_F(ShaderManagerTest, TablesAndNamesHaveLimits) {
  // One character too many. With the terminating zero a name must fit 256 characters, so
  // substr(1), with 255, is the longest accepted. A null name is refused too.
  const std::string longName(256, 'n');
  EXPECT_FALSE(manager.addVertexShaderFromCompiledCode(longName.c_str(), kVertexText, ""));
  EXPECT_FALSE(manager.addPixelShaderFromCompiledCode(nullptr, kPixelText));
  EXPECT_TRUE(manager.addVertexShaderFromCompiledCode(longName.substr(1).c_str(), kVertexText, ""));
  EXPECT_TRUE(console.contains("needs a name of less than 256 characters"));

  struct Case {
    const char* what;
    u32 capacity;
    // Plain function pointers are enough, as the lambdas below capture nothing and get the manager
    // as an argument.
    bool (*add)(_sShaderManager&, const std::string&);
    u32 (*count)(const _sShaderManager&);
  };
  // The shader rows all use the one pair vs and ps, added beforehand, so filling the shader table
  // needs no further programs.
  const Case cases[] = {
      {"vertex programs", 1024,
       [](_sShaderManager& m, const std::string& n) { return m.addVertexShaderFromCompiledCode(n.c_str(), kVertexText, ""); },
       [](const _sShaderManager& m) { return m.getVertexShaderNumber(); }},
      {"pixel programs", 512,
       [](_sShaderManager& m, const std::string& n) { return m.addPixelShaderFromCompiledCode(n.c_str(), kPixelText); },
       [](const _sShaderManager& m) { return m.getPixelShaderNumber(); }},
      {"shaders", 1024, [](_sShaderManager& m, const std::string& n) { return m.addShader(n.c_str(), "vs", "ps"); },
       [](const _sShaderManager& m) { return m.getShaderNumber(); }},
  };
  _sShaderManager full;
  ASSERT_TRUE(full.addVertexShaderFromCompiledCode("vs", kVertexText, ""));
  ASSERT_TRUE(full.addPixelShaderFromCompiledCode("ps", kPixelText));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console.clear();
    // Starts at the present count, because vs and ps already take one slot in their tables. The
    // last name added is n1023 or n511, the one replaced below to show that a full table still
    // takes updates.
    for (u32 i = c.count(full); i < c.capacity; ++i) ASSERT_TRUE(c.add(full, "n" + std::to_string(i)));
    EXPECT_FALSE(c.add(full, "one more"));
    // The refused entry must not have moved the count.
    EXPECT_EQ(c.count(full), c.capacity);
    EXPECT_TRUE(console.contains("full"));
    // A replacement still goes in.
    EXPECT_TRUE(c.add(full, "n" + std::to_string(c.capacity - 1)));
  }
  full.terminate();
  EXPECT_EQ(full.getVertexShaderNumber() + full.getPixelShaderNumber() + full.getShaderNumber(), 0u);
}

// Global because the callback is a plain function and cannot capture; the test sets it to 0 before
// use.
int g_callbacks = 0;
// Adds the value behind data instead of a fixed 1, so the total also shows that the registered
// pointer is the one handed over.
void countCallback(void* data) { g_callbacks += *static_cast<int*>(data); }

TEST_F(ShaderManagerTest, BindingFollowsTheShadowingRegisters) {
  fill();
  _sShader* shader = manager.getShaderByName("s_C");
  int step = 1;
  // The shader gets the address of step, which must therefore live as long as shaders are loaded
  // in this test.
  shader->setConstantCallback(&countCallback, &step);
  g_callbacks = 0;
  // Drops what fill() recorded, so the counts below start from zero.
  recorder.calls.clear();

  manager.loadShader(shader);
  EXPECT_EQ(recorder.countOf("glBindProgramARB"), 2u);
  EXPECT_EQ(recorder.count(GLRecorder::text("glEnable", GL_VERTEX_PROGRAM_ARB)), 1u);
  EXPECT_EQ(recorder.count(GLRecorder::text("glEnable", GL_FRAGMENT_PROGRAM_ARB)), 1u);
  EXPECT_TRUE(ov::_sRender::bk_vertexProgram);
  EXPECT_TRUE(ov::_sRender::bk_fragmentProgram);
  EXPECT_EQ(_sShaderManager::getCurrentVertexShader(), shader->getVertexShader());
  EXPECT_EQ(_sShaderManager::getVertexAttr(), shader->getVertexShader()->getVertexAttr());
  const size_t uploads = recorder.countOf("glProgramLocalParameter4fvARB");
  EXPECT_EQ(uploads, 2u);  // fOpacity of both programs

  // A second load of the same shader skips bind and enable, since the shadowing registers already
  // name both programs. Constants are uploaded again and the callback runs again, because their
  // values may have changed in between.
  manager.loadShader(shader);
  EXPECT_EQ(recorder.countOf("glBindProgramARB"), 2u);
  EXPECT_EQ(recorder.countOf("glEnable"), 2u);
  EXPECT_EQ(recorder.countOf("glProgramLocalParameter4fvARB"), 2 * uploads);
  EXPECT_EQ(g_callbacks, 2);

  // Forgets the bound programs but not the render flags: both programs are bound again, 2 + 2 = 4,
  // while the enables stay at 2.
  _sShaderManager::clearShadowingShader();
  manager.loadShader(shader);
  EXPECT_EQ(recorder.countOf("glBindProgramARB"), 4u);
  EXPECT_EQ(recorder.countOf("glEnable"), 2u);  // the cache says the targets are on

  // Another shader that shares the pixel program binds only its vertex one.
  manager.loadShader(manager.getShaderByName("s_L"));
  // From 4 to 5: s_L and s_C have the same pixel program, so its register still matches.
  EXPECT_EQ(recorder.countOf("glBindProgramARB"), 5u);

  recorder.calls.clear();
  manager.loadShader(nullptr);
  // A shader without programs is treated like a null one: neither sends a single call to the
  // driver.
  const _sShader halfEmpty(99, "half", nullptr, nullptr);
  manager.loadShader(&halfEmpty);
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_TRUE(manager.setShaderConstant(shader));

  // The shadowing registers are static, so terminate() has to clear them too, or they would point
  // at programs that are gone.
  manager.terminate();
  EXPECT_EQ(_sShaderManager::getCurrentVertexShader(), nullptr);
  EXPECT_EQ(manager.getShaderConstant(), nullptr);
  EXPECT_EQ(manager.getShaderByName("s"), nullptr);
}

// Drivers finish a program at its first draw; while preparing on load, every
// shader added is drawn once with nothing reaching a pixel (an empty scissor
// box), its vertex inputs fed in their usual formats, and the GL state put
// back. A pair drawn before is not drawn again until one of its programs is
// replaced.
TEST_F(ShaderManagerTest, ShadersAddedWhilePreparingOnLoadAreDrawnOnceHidden) {
  // Puts the static flag back even when an ASSERT leaves the test early; otherwise later tests
  // would get draws they do not expect.
  struct Restore {
    ~Restore() { _sShaderManager::prepareOnLoad = false; }
  } restore;
  _sShaderManager::prepareOnLoad = true;
  fill();
  // One draw for each of the 20 shaders of the default table.
  EXPECT_EQ(recorder.countOf("glDrawArrays"), 20u);

  // Two inputs of different declared size, in attributes 0 and 2, so the test can check the layout
  // that is fed to the hidden draw.
  constexpr char kInputs[] =
      "!!ARBvp1.0\n#var float4 _Input.Position : $vin.ATTR0 : ATTR0 : 0 : 1\n"
      "#var float3 _Input.Normal : $vin.ATTR2 : ATTR2 : 0 : 1\nEND\n";
  ASSERT_TRUE(manager.addVertexShaderFromCompiledCode("vs_inputs", kInputs, ""));
  // What the driver answers when its state is queried. The values are unusual, so the calls that
  // put them back can be recognised after the draw.
  recorder.integers[GL_SCISSOR_BOX] = {1, 2, 3, 4};
  recorder.integers[GL_ARRAY_BUFFER_BINDING_ARB] = {7};
  ov::_sRender::bk_isEnableScissorTest = false;
  recorder.calls.clear();
  ASSERT_TRUE(manager.addShader("inputs", "vs_inputs", "ps_C"));
  const std::vector<std::string>& calls = recorder.calls;
  // Gives the position of a call in the recording, or the size of the list when it is absent. That
  // is past any real position, so an absent call fails the checks that want it before the draw.
  auto at = [&calls](const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) - calls.begin();
  };
  const auto draw = at(GLRecorder::text("glDrawArrays", GL_TRIANGLES, 0, 3));
  // Makes sure the draw was recorded at all, because the comparisons below measure against its
  // position.
  ASSERT_LT(draw, static_cast<std::ptrdiff_t>(calls.size()));
  EXPECT_LT(at(GLRecorder::text("glScissor", 0, 0, 0, 0)), draw);
  EXPECT_LT(at(GLRecorder::text("glEnable", GL_SCISSOR_TEST)), draw);
  // With buffer 0 bound, attribute pointers are read as addresses in client memory; with buffer 7
  // still bound they would be taken as offsets into it.
  EXPECT_LT(at(GLRecorder::text("glBindBufferARB", GL_ARRAY_BUFFER_ARB, 0u)), draw);
  // Position and normal as three floats each, one vertex after the other.
  const std::vector<std::string> pointers = recorder.callsOf("glVertexAttribPointerARB");
  ASSERT_EQ(pointers.size(), 2u);
  // The stride is 24 bytes: two inputs of three floats, 2 * 3 * 4. Position gets three components
  // although the program declares float4; GL fills in w as 1.
  EXPECT_NE(pointers[0].find("(0, 3, " + std::to_string(GL_FLOAT) + ", 0, 24, "), std::string::npos) << pointers[0];
  EXPECT_NE(pointers[1].find("(2, 3, " + std::to_string(GL_FLOAT) + ", 0, 24, "), std::string::npos) << pointers[1];
  EXPECT_GT(at(GLRecorder::text("glDisableVertexAttribArrayARB", 2u)), draw);
  EXPECT_GT(at(GLRecorder::text("glDisable", GL_SCISSOR_TEST)), draw);
  EXPECT_GT(at(GLRecorder::text("glScissor", 1, 2, 3, 4)), draw);
  EXPECT_GT(at(GLRecorder::text("glBindBufferARB", GL_ARRAY_BUFFER_ARB, 7u)), draw);
  // The cached flag must match the driver again, or later scissor changes would be skipped
  // wrongly.
  EXPECT_FALSE(ov::_sRender::bk_isEnableScissorTest);

  // The same pair again, by another name or as an update: nothing to do.
  recorder.calls.clear();
  ASSERT_TRUE(manager.addShader("inputs", "vs_inputs", "ps_C"));
  ASSERT_TRUE(manager.addShader("inputs twin", "vs_inputs", "ps_C"));
  EXPECT_EQ(recorder.countOf("glDrawArrays"), 0u);
  // A program replaced in place is a new program to the driver.
  ASSERT_TRUE(manager.addVertexShaderFromCompiledCode("vs_inputs", kInputs, ""));
  ASSERT_TRUE(manager.addShader("inputs", "vs_inputs", "ps_C"));
  // One draw for the two calls together: the pair has the same names as before, but its vertex
  // program is new.
  EXPECT_EQ(recorder.countOf("glDrawArrays"), 1u);

  _sShaderManager::prepareOnLoad = false;
  // This pair was not drawn before, so the flag alone explains why the count stays at 1.
  ASSERT_TRUE(manager.addShader("not prepared", "vs_inputs", "ps_C_T"));
  EXPECT_EQ(recorder.countOf("glDrawArrays"), 1u);
}

TEST_F(ShaderManagerTest, TheSceneGoesOnWhenTheShadersDoNotStart) {
  vrtest::TempDir empty("shader_none");
  const char* saved = std::getenv("VUD_DIR");
  // Copied before the variable is changed, since the pointer from getenv may not survive setenv.
  const std::string keep = saved != nullptr ? saved : "";
  // The directory has neither caches nor sources, so loading stops at the first program, vs, and
  // the message names its source file.
  setenv("VUD_DIR", empty.path().c_str(), 1);
  const std::string err = vrtest::captureStderr([] { ov::_sScene::initializeShader(); });
  // The variable is put back before the checks, so a failed ASSERT cannot leave it pointing at the
  // temporary directory.
  if (saved != nullptr) {
    setenv("VUD_DIR", keep.c_str(), 1);
  } else {
    unsetenv("VUD_DIR");
  }
  const std::string expected = "[_sScene] err: the shaders did not start: [" + empty.path() +
                               "/shader/Cg/vs/vs.cg] failed (VUD_DIR=" + empty.path() + ")";
  EXPECT_NE(err.find(expected), std::string::npos) << err;
  EXPECT_TRUE(console.contains(expected));
  EXPECT_TRUE(console.contains("_sScene::initializeShader() shader initialize failed."));
  // The manager stays in place after the failure, without shaders, so code that goes through the
  // scene's pointer needs no special case.
  ASSERT_NE(ov::_sScene::pShaderManager, nullptr);
  EXPECT_EQ(ov::_sScene::pShaderManager->getShaderByName("s"), nullptr);
  // The lookup finds nothing and passes null on, which loadShader() accepts, so a frame can go on
  // without shaders.
  ov::_sScene::pShaderManager->loadShader(ov::_sScene::pShaderManager->getShaderByDesc(0x2));
  ov::_sScene::terminateShader();
  // terminateShader() also clears the pointer, so nothing is left that refers to the old manager.
  EXPECT_EQ(ov::_sScene::pShaderManager, nullptr);
}

}  // namespace

}  // namespace shader_manager_test
