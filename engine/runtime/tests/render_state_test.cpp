// The render state cache's single-state setters, blend modes, the viewport in
// top-left coordinates and the state dump, on the recording driver.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/gl/Render.h"

namespace render_state_test {

namespace {

using ov::_sRender;
using ov::_sScene;
using ov::GLRecorder;
using Calls = std::vector<std::string>;

// Builds the text the recorder is expected to hold for a GL call. The argument types are deduced
// from the literals, so 0u, 0 and 1.0f reach text() as different types.
template <typename... A>
std::string call(const char* name, A... args) {
  return GLRecorder::text(name, args...);
}

// Runs the static render state cache against a recorder that logs GL calls as text. Tests drive
// _sRender's setters and compare recorder.calls with texts built by call(). The cache is static
// and outlasts a test, so the constructor puts it back to its start values through load().
class RenderStateTest : public testing::Test {
 protected:
  RenderStateTest() { load("GL_EXT_blend_minmax GL_EXT_blend_color GL_EXT_blend_func_separate"); }

  // Can be called again within a test to switch the extension set. The strings are set before
  // init_extensions() so that it sees the new set, and the calls are cleared last so that the
  // start-up calls do not count in a test.
  void load(const std::string& extensions) {
    recorder.glStrings[GL_VERSION] = "1.1";
    recorder.glStrings[GL_EXTENSIONS] = extensions;
    ov::g_glh_helper.init_extensions();
    _sRender::initializeRenderStatus();
    recorder.calls.clear();
  }

  GLRecorder recorder;
};

// Every setter called twice with one value (not the start value) makes its
// GL calls once.
TEST_F(RenderStateTest, SettersSkipUnchangedValues) {
  // One setter call and the GL calls it must cause from the start state. An empty list means that
  // the value is recorded without any GL call.
  struct Case {
    const char* name;
    std::function<void()> set;
    Calls calls;
  };
  // The expected lists also pin the start values. The punch-through switch case passes 128 and
  // sees no glAlphaFunc, so 128 is the starting threshold; the threshold case passes false and
  // sees no glDisable, so the switch starts off. Depth mode sends no glEnable because the depth
  // test starts on. The blend colour 0x80FF0000 is read as alpha, red, green, blue: alpha 0x80
  // becomes 128/255 and red 0xFF becomes 1.
  const Case cases[] = {
      {"alpha blend", [] { _sRender::setEnableAlphaBlend(true); }, {call("glEnable", GL_BLEND)}},
      {"punch-through switch", [] { _sRender::setEnablePunchThrough(true, 128); }, {call("glEnable", GL_ALPHA_TEST)}},
      {"punch-through threshold", [] { _sRender::setEnablePunchThrough(false, 64); },
       {call("glAlphaFunc", GL_GREATER, 64 / 255.0f)}},
      {"scissor test", [] { _sRender::setEnableScissorTest(true); }, {call("glEnable", GL_SCISSOR_TEST)}},
      {"stencil test", [] { _sRender::setEnableStencil(true); }, {call("glEnable", GL_STENCIL_TEST)}},
      {"multisampling", [] { _sRender::setEnableMultiSample(false); }, {call("glDisable", GL_MULTISAMPLE)}},
      {"depth writes", [] { _sRender::setEnableWriteDepth(false); }, {call("glDepthMask", 0u)}},
      {"depth mode", [] { _sRender::setDepthMode(_sScene::DEPTHBUFFER_ON, _sScene::CMP_GREATER, false); },
       {call("glDepthFunc", GL_GREATER), call("glDepthMask", 0u)}},
      {"depth test off", [] { _sRender::setDepthMode(_sScene::DEPTHBUFFER_NONE, _sScene::CMP_NEVER, false); },
       {call("glDisable", GL_DEPTH_TEST)}},
      {"blend mode", [] { _sRender::setBlendMode(_sScene::BLEND_SUB, _sScene::BLEND_ONE, _sScene::BLEND_ONE); },
       {call("glBlendEquationEXT", GL_FUNC_SUBTRACT), call("glBlendFunc", GL_ONE, GL_ONE)}},
      {"blend colour", [] { _sRender::setBlendColor(ov::_sSerial::_sColor8(0x80FF0000u)); },
       {call("glBlendColorEXT", 1.0f, 0.0f, 0.0f, 128 / 255.0f)}},
      {"stencil fail", [] { _sRender::setStencilFail(_sScene::STENCIL_ZERO); },
       {call("glStencilOp", GL_ZERO, GL_KEEP, GL_KEEP)}},
      {"stencil depth fail", [] { _sRender::setStencilZFail(_sScene::STENCIL_INCR); },
       {call("glStencilOp", GL_KEEP, GL_INCR, GL_KEEP)}},
      {"stencil pass", [] { _sRender::setStencilPass(_sScene::STENCIL_REPLACE); },
       {call("glStencilOp", GL_KEEP, GL_KEEP, GL_REPLACE)}},
      {"stencil function", [] { _sRender::setStencilFunc(_sScene::CMP_EQUAL); },
       {call("glStencilFunc", GL_EQUAL, 0, ~0u)}},
      {"stencil reference", [] { _sRender::setStencilRef(3); }, {call("glStencilFunc", GL_ALWAYS, 3, ~0u)}},
      {"stencil mask", [] { _sRender::setStencilMask(0xF); }, {call("glStencilFunc", GL_ALWAYS, 0, 0xFu)}},
      {"stencil write mask", [] { _sRender::setStencilWriteMask(0xF); }, {call("glStencilMask", 0xFu)}},
      // Kind 4 recorded at the start maps through the compare table.
      {"alpha test reference", [] { _sRender::setAlphaTestRef(51); }, {call("glAlphaFunc", GL_LESS, 0.2f)}},
      {"alpha test function", [] { _sRender::setAlphaTestFunc(_sScene::CMP_GEQUAL); },
       {call("glAlphaFunc", GL_GEQUAL, 128 / 255.0f)}},
      {"separate switch (recorded only)", [] { _sRender::setEnableBlendModeSeparate(true); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts afresh because some GL calls carry several cached values. A reference of 3
    // left by the stencil reference case would otherwise turn up in the glStencilFunc of the
    // stencil mask case, which expects 0.
    _sRender::initializeRenderStatus();
    recorder.calls.clear();
    c.set();
    // The repeat must find the value in the cache and add nothing to the recorded calls.
    c.set();
    EXPECT_EQ(recorder.calls, c.calls);
  }

  // The colour mask calls every time; the scissor box is not cached.
  _sRender::setColorMask(true, false, true, false);
  _sRender::setColorMask(true, false, true, false);
  _sRender::setScissor(1, 2, 3, 4);
  // Two colour mask calls and one scissor call.
  EXPECT_EQ(recorder.calls.size(), 3u);
  EXPECT_EQ(recorder.count(call("glColorMask", 1u, 0u, 1u, 0u)), 2u);
  bool mask[4];
  _sRender::getColorMask(&mask[0], &mask[1], &mask[2], &mask[3]);
  EXPECT_TRUE(mask[0] && !mask[1] && mask[2] && !mask[3]);
  // Filled with 7, a value the scissor call above did not use, so that any write by the getter
  // would show.
  s32 box[4] = {7, 7, 7, 7};
  _sRender::getScissor(&box[0], &box[1], &box[2], &box[3]);
  EXPECT_EQ(box[0], 7) << "left untouched";
}

TEST_F(RenderStateTest, GettersFollowTheCache) {
  _sRender::setDepthMode(_sScene::DEPTHBUFFER_ON2, _sScene::CMP_GEQUAL, false);
  u32 kind, compare;
  bool write;
  _sRender::getDepthMode(&kind, &compare, &write);
  // ON2 reads back as 1: the cache keeps whether the depth test is on, not which of the two modes
  // asked for it.
  EXPECT_EQ(kind, 1u);
  EXPECT_EQ(compare, _sScene::CMP_GEQUAL);
  EXPECT_FALSE(write);
  // Turning the test off ignores the other two arguments, so CMP_LESS and true are dropped and the
  // earlier CMP_GEQUAL and false remain.
  _sRender::setDepthMode(_sScene::DEPTHBUFFER_NONE, _sScene::CMP_LESS, true);
  _sRender::getDepthMode(&kind, &compare, &write);
  EXPECT_EQ(kind, 0u);
  EXPECT_EQ(compare, _sScene::CMP_GEQUAL) << "kind 0 leaves the function";
  EXPECT_FALSE(write) << "and the mask";

  _sRender::setEnablePunchThrough(true, 33);
  u32 threshold = 0;
  EXPECT_TRUE(_sRender::getEnablePunchThrough(&threshold));
  EXPECT_EQ(threshold, 33u);
  // The punch-through threshold and the alpha test reference are one cached value, so 33 is seen
  // through both getters.
  EXPECT_EQ(_sRender::getAlphaTestRef(), 33u);
  EXPECT_EQ(_sRender::getAlphaTestFunc(), _sScene::CMP_LESS);
  // Written straight into the cache fields, so this checks the getter alone.
  _sRender::bk_slDepthBias = -3;
  _sRender::bk_fDepthBiasSlope = 1.5f;
  s32 bias;
  f32 slope;
  _sRender::getDepthBias(&bias, &slope);
  EXPECT_EQ(bias, -3);
  EXPECT_EQ(slope, 1.5f);
  // Nothing in this test has touched these three, so they show the start values.
  EXPECT_EQ(_sRender::getCullMode(), _sScene::CULL_BACK);
  EXPECT_TRUE(_sRender::getEnableMultiSample());
  EXPECT_FALSE(_sRender::getEnableFog());

  // Values outside the tables change nothing.
  recorder.calls.clear();
  _sRender::setBlendMode(static_cast<_sScene::BLEND_MODE>(5), _sScene::BLEND_ONE, _sScene::BLEND_ONE);
  _sRender::setStencilPass(static_cast<_sScene::STENCIL_OP_MODE>(8));
  _sRender::setAlphaTestFunc(static_cast<_sScene::CMP_KIND>(12));
  _sRender::setDepthMode(_sScene::DEPTHBUFFER_ON, static_cast<_sScene::CMP_KIND>(99), false);
  // Only the last setter leaves a trace. Its depth kind is valid and the test was switched off
  // above, so it is enabled again, while compare value 99 sends no glDepthFunc. The write mask is
  // already false and needs no call.
  EXPECT_EQ(recorder.calls, (Calls{call("glEnable", GL_DEPTH_TEST)}));
}

TEST_F(RenderStateTest, SeparateBlending) {
  // Without the separate switch the separate form does nothing.
  _sRender::setBlendModeSeparate(_sScene::BLEND_SUB, _sScene::BLEND_ONE, _sScene::BLEND_ONE, _sScene::BLEND_MAX,
                                 _sScene::BLEND_ZERO, _sScene::BLEND_ONE);
  EXPECT_TRUE(recorder.calls.empty());

  // Adds separate equations to the extension set. This also resets the cache, so the switch has to
  // be turned on afterwards.
  load("GL_EXT_blend_minmax GL_EXT_blend_func_separate GL_EXT_blend_equation_separate");
  _sRender::setEnableBlendModeSeparate(true);
  _sRender::setBlendMode(_sScene::BLEND_SUB, _sScene::BLEND_SRC_ALPHA, _sScene::BLEND_ONE);
  // With the switch on, the plain form sets only the colour factors. The alpha pair keeps its
  // start values GL_ONE and GL_ZERO, which is why the separate function is called.
  EXPECT_EQ(recorder.calls, (Calls{call("glBlendEquationEXT", GL_FUNC_SUBTRACT),
                                   call("glBlendFuncSeparateEXT", GL_SRC_ALPHA, GL_ONE, GL_ONE, GL_ZERO)}));
  recorder.calls.clear();
  _sRender::setBlendModeSeparate(_sScene::BLEND_SUB, _sScene::BLEND_SRC_ALPHA, _sScene::BLEND_ONE,
                                 _sScene::BLEND_MAX, _sScene::BLEND_ZERO, _sScene::BLEND_ONE);
  // The colour half is unchanged, but both calls carry colour and alpha together, so the colour
  // values are sent again with the new alpha ones.
  EXPECT_EQ(recorder.calls, (Calls{call("glBlendEquationSeparateEXT", GL_FUNC_SUBTRACT, GL_MAX),
                                   call("glBlendFuncSeparateEXT", GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE)}));
  u32 v[6];
  _sRender::getBlendModeSeparate(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
  // The getter gives engine enum values, not GL ones: equation, source and destination for colour,
  // then the same for alpha. The two 4s belong to different enums, BLEND_SRC_ALPHA and BLEND_MAX.
  EXPECT_EQ(std::vector<u32>(v, v + 6), (std::vector<u32>{1, 4, 1, 4, 0, 1}));

  // Without the separate switch the plain form sets the alpha pair equal.
  _sRender::setEnableBlendModeSeparate(false);
  recorder.calls.clear();
  _sRender::setBlendMode(_sScene::BLEND_SUB, _sScene::BLEND_SRC_ALPHA, _sScene::BLEND_ONE);
  EXPECT_EQ(recorder.calls, (Calls{call("glBlendFunc", GL_SRC_ALPHA, GL_ONE)})) << "the alpha pair differed";
  _sRender::getBlendModeSeparate(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
  // The alpha half is now a copy of the colour half: 1, 4, 1 twice.
  EXPECT_EQ(std::vector<u32>(v, v + 6), (std::vector<u32>{1, 4, 1, 1, 4, 1}));
}

// GL counts y from the bottom edge, so the setter passes surface height - y - viewport height.
// With -1 in the last two fields the window height is used: 768 - 20 - 50 = 698. In the second
// case the last field gives the height instead: 256 - 20 - 50 = 186.
TEST_F(RenderStateTest, ViewportInTopLeftCoordinates) {
  // The window height is static and must be set before the first setViewport(), which computes y
  // from it.
  ov::_sSystem::ulWindowSizeY = 768;
  struct Case {
    ov::_sViewport viewport;
    std::string call;
  };
  for (const Case& c : {Case{{10, 20, 100, 50, -1, -1}, call("glViewport", 10, 698, 100, 50)},
                        Case{{0, 20, 100, 50, 512, 256}, call("glViewport", 0, 186, 100, 50)}}) {
    recorder.calls.clear();
    _sRender::setViewport(&c.viewport);
    EXPECT_EQ(recorder.calls, Calls{c.call});
  }
  ov::_sViewport v{};
  _sRender::getViewport(&v);
  // The getter returns the converted y of the last case, 186, and not the 20 that was passed in.
  // Code that saves a viewport and sets it again has to allow for this.
  EXPECT_EQ(v.y, 186);
  EXPECT_EQ(v.height, 50);
}

TEST_F(RenderStateTest, EnumNamesAndTheDump) {
  struct Name {
    s32 value;
    const char* text;
  };
  for (const Name& n : {Name{GL_ZERO, "GL_ZERO"}, Name{GL_ONE, "GL_ONE"}, Name{GL_NEVER, "GL_NEVER"},
                        Name{GL_ALWAYS, "GL_ALWAYS"}, Name{GL_SRC_ALPHA, "GL_SRC_ALPHA"},
                        Name{GL_SRC_ALPHA_SATURATE, "GL_SRC_ALPHA_SATURATE"}, Name{GL_CLEAR, "GL_CLEAR"},
                        Name{GL_SET, "GL_SET"}, Name{GL_KEEP, "GL_KEEP"}, Name{GL_DECR, "GL_DECR"},
                        Name{GL_SRC_COLOR, "UNKNOWN"}, Name{GL_INCR_WRAP, "UNKNOWN"}, Name{-1, "UNKNOWN"}}) {
    // The last three entries check the fallback. GL_SRC_COLOR and GL_INCR_WRAP are real GL values
    // that the function does not name, and -1 stands for any stray number; all give "UNKNOWN"
    // rather than a null pointer.
    EXPECT_STREQ(_sRender::getGLEnumToString(n.value), n.text) << n.value;
  }

  // The capture has to exist before the dump is printed, since its lines are compared at the end.
  vrtest::ConsoleCapture console;
  // Only some states are given values. The rest read as zero and are printed as FALSE, 0 or
  // 0.000000, as with GL_ALPHA_TEST and GL_STENCIL_REF.
  recorder.integers[GL_SCISSOR_TEST] = {1};
  recorder.integers[GL_SCISSOR_BOX] = {1, 2, 3, 4};
  recorder.integers[GL_ALPHA_TEST_FUNC] = {GL_GREATER};
  recorder.integers[GL_ALPHA_TEST_REF] = {9};
  recorder.integers[GL_STENCIL_FUNC] = {GL_ALWAYS};
  recorder.integers[GL_STENCIL_VALUE_MASK] = {255};
  recorder.integers[GL_STENCIL_FAIL] = {GL_KEEP};
  recorder.integers[GL_STENCIL_PASS_DEPTH_FAIL] = {GL_KEEP};
  recorder.integers[GL_STENCIL_PASS_DEPTH_PASS] = {GL_REPLACE};
  recorder.integers[GL_DEPTH_TEST] = {1};
  recorder.integers[GL_DEPTH_FUNC] = {GL_LEQUAL};
  recorder.integers[GL_BLEND_SRC] = {GL_SRC_ALPHA};
  recorder.integers[GL_BLEND_DST] = {GL_ONE_MINUS_SRC_ALPHA};
  recorder.integers[GL_LOGIC_OP_MODE] = {GL_COPY};
  recorder.integers[GL_DRAW_BUFFER] = {GL_BACK};
  recorder.integers[GL_COLOR_WRITEMASK] = {1, 1, 1, 0};
  recorder.integers[GL_DEPTH_WRITEMASK] = {1};
  recorder.integers[GL_STENCIL_WRITEMASK] = {255};
  // One float sets just the first component, so the clear colour prints as 0.5 followed by three
  // zeros.
  recorder.floats[GL_COLOR_CLEAR_VALUE] = 0.5f;
  _sRender::putCurrentRenderState();
  // The order of the lines is part of the check, because the whole list is compared at once. A
  // state added to the dump needs its line at the same place here. The draw buffer is expected as
  // a plain number, while compare functions, stencil operations and blend factors are expected by
  // name.
  const std::vector<std::string> expected = {
      "GL_SCISSOR_TEST = TRUE",
      "GL_SCISSOR_BOX = 1, 2, 3, 4",
      "GL_ALPHA_TEST = FALSE",
      "GL_ALPHA_TEST_FUNC = GL_GREATER",
      "GL_ALPHA_TEST_REF = 9",
      "GL_STENCIL_TEST = FALSE",
      "GL_STENCIL_FUNC = GL_ALWAYS",
      "GL_STENCIL_VALUE_MASK = 255",
      "GL_STENCIL_REF = 0",
      "GL_STENCIL_FAIL = GL_KEEP",
      "GL_STENCIL_PASS_DEPTH_FAIL = GL_KEEP",
      "GL_STENCIL_PASS_DEPTH_PASS = GL_REPLACE",
      "GL_DEPTH_TEST = TRUE",
      "GL_DEPTH_FUNC = GL_LEQUAL",
      "GL_BLEND = FALSE",
      "GL_BLEND_SRC = GL_SRC_ALPHA",
      "GL_BLEND_DST = GL_ONE_MINUS_SRC_ALPHA",
      "GL_DITHER = FALSE",
      "GL_INDEX_LOGIC_OP = FALSE",
      "GL_COLOR_LOGIC_OP = FALSE",
      "GL_LOGIC_OP_MODE = GL_COPY",
      "GL_DRAW_BUFFER = " + std::to_string(GL_BACK),
      "GL_INDEX_WRITEMASK = 0",
      "GL_COLOR_WRITEMASK = TRUE, TRUE, TRUE, FALSE",
      "GL_DEPTH_WRITEMASK = TRUE, FALSE, FALSE, FALSE",
      "GL_STENCIL_WRITEMASK = 255",
      "GL_COLOR_CLEAR_VALUE = 0.500000, 0.000000, 0.000000, 0.000000",
      "GL_INDEX_CLEAR_VALUE = 0.000000",
      "GL_DEPTH_CLEAR_VALUE = 0",
      "GL_STENCIL_CLEAR_VALUE = 0",
      "GL_ACCUM_CLEAR_VALUE = 0.000000, 0.000000, 0.000000, 0.000000",
  };
  EXPECT_EQ(console.lines(), expected);
}

}  // namespace

}  // namespace render_state_test
