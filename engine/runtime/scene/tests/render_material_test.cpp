// The material half of the render state cache on the recording driver:
// loadState's fill types, forced settings and depth bias, loadTexture's
// sampler cache and pending path, the UV constants, and fog from the current
// scene manager. States, textures and images come from the scene builder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/scene/tests/ConstantBlock.h"
#include "engine/runtime/shader/ShaderConstant.h"
#include "engine/runtime/shader/ShaderManager.h"

namespace render_material_test {

namespace {

using namespace ov::sdb;
using ov::_sModel;
using ov::_sRender;
using ov::_sScene;
using ov::_sSceneManager;
using ov::GLRecorder;
using Calls = std::vector<std::string>;

// Expected calls are built by the recorder's own formatter, so a test compares plain strings with
// what the recorder stored, function name and arguments together.
template <typename... A>
std::string call(const char* name, A... args) {
  return GLRecorder::text(name, args...);
}

using vrtest::ConstantBlock;

// The render state under test is static while gtest builds a new fixture for each test. The
// constructor therefore resets that state through load() before a test records anything.
class RenderMaterialTest : public testing::Test {
 protected:
  // The extension list names anisotropic filtering but no mirrored repeat or border clamp. Sampler
  // tests can thus expect an anisotropy call, while the wrap test loads its own lists.
  RenderMaterialTest() : b("materials") {
    load("GL_ARB_multitexture GL_EXT_blend_minmax GL_EXT_blend_color GL_EXT_texture_filter_anisotropic");
    image = b.addImage("i", ov::dds::dxtHeader('1', 8, 8, 4));
  }
  // Tests point this static at a manager living on the test body's stack. Clearing it here keeps
  // the next test from reading a destroyed object, and lets the fog test start with no manager.
  ~RenderMaterialTest() override { _sScene::pCurrentSceneManager = nullptr; }

  // The order matters: the strings and the anisotropy limit must be in the recorder before the
  // helper looks for extensions, and the render status is initialised after that. Clearing the
  // calls comes last, so a test sees nothing of the set-up. A test may call this again to switch
  // to other extensions.
  void load(const std::string& extensions) {
    recorder.glStrings[GL_VERSION] = "1.1";
    recorder.glStrings[GL_EXTENSIONS] = extensions;
    recorder.integers[GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT] = {16};
    ov::g_glh_helper.init_extensions();
    _sRender::initializeRenderStatus();
    recorder.calls.clear();
  }
  // A texture as the database's set-up leaves it: a GL name, the image's
  // target, its sampler pending.
  _sTexture* texture(const std::string& name, const TextureOptions& options = {}, _sTextureImage* on = nullptr) {
    // With no image given the texture lands on the fixture's shared one, so two such textures
    // share one sampler cache. The GL name is 7 for every texture made here, whatever its image.
    _sTexture* t = b.addTexture(name, on != nullptr ? on : image, options);
    t->glTextureID = 7;
    t->glTarget = GL_TEXTURE_2D;
    return t;
  }
  // Matches by function name whatever the arguments, while recorded() below needs the full text of
  // the call.
  Calls callsOf(const char* name) const { return recorder.callsOf(name); }
  bool recorded(const std::string& c) const { return recorder.count(c) > 0; }

  GLRecorder recorder;
  SceneBuilder b;
  _sTextureImage* image;
};

// Each case is a transition: `before` is loaded to put the cache in a known state, the calls are
// dropped, and then the calls and cached values of the second load are checked.
TEST_F(RenderMaterialTest, FillTypesAndForcedSettings) {
  _sState* opaque = b.addMaterial("opaque");
  // Reference 0 equals the threshold the opaque material leaves behind, so loading this after it
  // has no new alpha function to send. The reference 9 of the next material does differ and is
  // sent as 9 / 255.
  _sState* cutOut = b.addMaterial("cut", {.fillType = 1, .alphaRef = 0});
  _sState* cutOut9 = b.addMaterial("cut9", {.fillType = 1, .alphaRef = 9});
  _sState* glass = b.addMaterial("glass", {.fillType = 2, .alphaRef = 3});
  _sModel forcedAlpha, plain;
  forcedAlpha.enableForcedAlpha(true);

  struct Expect {
    bool blend, alphaTest, depthWrite;
    u32 threshold;
  };
  // An entry of `absent` is either the full text of a call or a bare function name such as
  // "glAlphaFunc", which rules out that function with any arguments.
  struct Case {
    const char* name;
    _sState* before;
    _sState* state;
    const _sModel* model;
    Calls present, absent;
    Expect after;
  };
  // In the forced alpha case the opaque material follows the cut-out with reference 9 and the
  // alpha test, threshold and depth writes all stay as the cut-out left them. Forcing thus
  // replaces the fill type's own settings instead of adding to them. In the translucent case the
  // threshold becomes 3 although the alpha test stays off.
  const Case cases[] = {
      {"cut-out with reference 0 after opaque: the test goes on, no new function", opaque, cutOut, &plain,
       {call("glEnable", GL_ALPHA_TEST)}, {call("glAlphaFunc", GL_GREATER, 0.0f)}, {false, true, true, 0}},
      {"cut-out with a reference", opaque, cutOut9, &plain,
       {call("glEnable", GL_ALPHA_TEST), call("glAlphaFunc", GL_GREATER, 9 / 255.0f)}, {}, {false, true, true, 9}},
      {"translucent: blending on, depth writes off", opaque, glass, &plain,
       {call("glEnable", GL_BLEND), call("glDepthMask", 0u), call("glAlphaFunc", GL_GREATER, 3 / 255.0f)},
       {call("glEnable", GL_ALPHA_TEST)}, {true, false, false, 3}},
      {"opaque after translucent", glass, opaque, &plain,
       {call("glDisable", GL_BLEND), call("glDepthMask", 1u), call("glAlphaFunc", GL_GREATER, 0.0f)}, {},
       {false, false, true, 0}},
      {"forced alpha only turns blending on", cutOut9, opaque, &forcedAlpha, {call("glEnable", GL_BLEND)},
       {call("glDisable", GL_ALPHA_TEST), call("glDepthMask", 0u), call("glDepthMask", 1u), "glAlphaFunc"},
       {true, true, true, 9}},
      {"no model forces nothing", opaque, glass, nullptr, {call("glEnable", GL_BLEND)}, {},
       {true, false, false, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    _sRender::loadState(c.before, &plain);
    recorder.calls.clear();
    _sRender::loadState(c.state, c.model);
    for (const std::string& p : c.present) EXPECT_TRUE(recorded(p)) << p;
    for (const std::string& a : c.absent) {
      // No parenthesis means a bare function name, so the whole function must be missing from the
      // record; otherwise just that exact call must be.
      EXPECT_FALSE(a.find('(') == std::string::npos ? !callsOf(a.c_str()).empty() : recorded(a)) << a;
    }
    u32 threshold = 0;
    // The return value is the alpha test switch; the threshold is written through the pointer even
    // when the switch is off, as the translucent cases with 3 show.
    EXPECT_EQ(_sRender::getEnablePunchThrough(&threshold), c.after.alphaTest);
    EXPECT_EQ(threshold, c.after.threshold);
    EXPECT_EQ(_sRender::getEnableAlphaBlend(), c.after.blend);
    EXPECT_EQ(_sRender::getEnableWriteDepth(), c.after.depthWrite);
    EXPECT_EQ(_sRender::getAlphaTestFunc(), _sScene::CMP_LESS) << "kind 4 recorded with GL_GREATER";

    recorder.calls.clear();
    // These materials have no textures, so a repeated load costs two calls for each of 16 units,
    // 32 in all. A blend, alpha or depth setting sent again despite the cache would raise the
    // count.
    _sRender::loadState(c.state, c.model);
    EXPECT_EQ(recorder.calls.size(), 2u * 16) << "again: only each unit's select and disable";
  }
}

TEST_F(RenderMaterialTest, CullingDepthTestAndBlendModes) {
  _sState* none = b.addMaterial("none", {.depthTest = 0, .cullMode = 2});
  _sState* front = b.addMaterial("front", {.cullMode = 0, .blendMode = 1, .blendSrc = 1, .blendDst = 1});
  _sModel model;
  // These model settings are in place from the start but must stay without effect until forcing is
  // enabled further down; the first two loads use the materials' own blend values.
  model.setBlendMode(_sScene::BLEND_MAX);
  model.setBlendFactorSrc(_sScene::BLEND_DST_COLOR);
  model.setBlendFactorDst(_sScene::BLEND_ZERO);

  _sRender::loadState(none, &model);
  EXPECT_TRUE(recorded(call("glDisable", GL_CULL_FACE)));
  EXPECT_TRUE(recorded(call("glDisable", GL_DEPTH_TEST)));
  EXPECT_TRUE(recorded(call("glEnable", GL_DEPTH_TEST))) << "the opaque fill type turns it back on";
  EXPECT_EQ(_sRender::getCullMode(), _sScene::CULL_NONE);

  recorder.calls.clear();
  _sRender::loadState(front, &model);
  // Culling was left off by the previous material, so it has to be enabled again, and it must be
  // the first glEnable of this load.
  EXPECT_EQ(callsOf("glEnable").front(), call("glEnable", GL_CULL_FACE));
  EXPECT_TRUE(recorded(call("glCullFace", GL_FRONT)));
  EXPECT_TRUE(recorded(call("glBlendEquationEXT", GL_FUNC_SUBTRACT)));
  EXPECT_TRUE(recorded(call("glBlendFunc", GL_ONE, GL_ONE)));

  recorder.calls.clear();
  model.enableForcedBlendMode(true);
  _sRender::loadState(front, &model);
  // Comparing whole lists demands exactly one call of each function. The material's own subtract
  // mode and GL_ONE factors must not be sent ahead of the forced ones.
  EXPECT_EQ(callsOf("glBlendEquationEXT"), Calls{call("glBlendEquationEXT", GL_MAX)});
  EXPECT_EQ(callsOf("glBlendFunc"), Calls{call("glBlendFunc", GL_DST_COLOR, GL_ZERO)});
  u32 mode, src, dst;
  _sRender::getBlendMode(&mode, &src, &dst);
  EXPECT_EQ(mode, _sScene::BLEND_MAX);
  EXPECT_EQ(src, _sScene::BLEND_DST_COLOR);
  EXPECT_EQ(dst, _sScene::BLEND_ZERO);

  // A file's blend factor outside the table leaves blending as it is.
  _sState* broken = b.addMaterial("broken", {.blendSrc = 200});
  // Forcing goes off first, so that the material's factor 200 is looked up and not the model's
  // valid ones. The equation must be held back along with the factors.
  model.enableForcedBlendMode(false);
  recorder.calls.clear();
  _sRender::loadState(broken, &model);
  EXPECT_TRUE(callsOf("glBlendFunc").empty());
  EXPECT_TRUE(callsOf("glBlendEquationEXT").empty());
}

// The current manager's forced cut-out applies only while blending is on.
TEST_F(RenderMaterialTest, ForcedPunchThroughOfTheCurrentManager) {
  _sSceneManager manager;
  manager.setEnableForcedPunchThrough(true);
  manager.setForcedPunchThroughThresholdNumber(200);
  // The setting is read through this static pointer, not passed to loadState, so it has to be set
  // before the loop.
  _sScene::pCurrentSceneManager = &manager;
  _sModel model;
  struct Case {
    const char* name;
    _sState* state;
    bool alphaTest;
    u32 threshold;
  };
  // The opaque case comes first, while blending is still off, and keeps threshold 0. For the
  // translucent one the manager's 200 replaces the material's own reference 5 and the alpha test
  // goes on.
  for (const Case& c : {Case{"opaque", b.addMaterial("o"), false, 0},
                        Case{"translucent", b.addMaterial("t", {.fillType = 2, .alphaRef = 5}), true, 200}}) {
    SCOPED_TRACE(c.name);
    _sRender::loadState(c.state, &model);
    // Starts at 1, a value neither case expects, so a getter that wrote nothing would be noticed.
    u32 threshold = 1;
    EXPECT_EQ(_sRender::getEnablePunchThrough(&threshold), c.alphaTest);
    EXPECT_EQ(threshold, c.threshold);
  }
  EXPECT_TRUE(recorded(call("glAlphaFunc", GL_GREATER, 200 / 255.0f)));
}

// The cases run in order against one cache, so each expected list depends on the case before it.
// The third has no glEnable because the offset is still on from the first, and the last has one
// because the fourth turned it off.
TEST_F(RenderMaterialTest, DepthBias) {
  struct Case {
    const char* name;
    s8 bias;
    f32 rate, slope;
    Calls calls;
    s32 cachedBias;
  };
  // The product is cut to an integer, then sent as -2 times that, with the slope negated: 3 x 1.5
  // = 4.5 gives 4 and units -8, while -3 x 1.5 = -4.5 gives -4 and units 8. In the last case 100 x
  // 3e38 is far beyond the integer range and is held at 2147483647.
  const Case cases[] = {
      {"bias x rate truncated", 3, 1.5f, 0.0f,
       {call("glPolygonOffset", -0.0f, -8.0f), call("glEnable", GL_POLYGON_OFFSET_FILL)}, 4},
      {"the same again: nothing", 3, 1.5f, 0.0f, {}, 4},
      {"a negative product truncates toward zero", -3, 1.5f, 2.0f, {call("glPolygonOffset", -2.0f, 8.0f)}, -4},
      {"both zero: off", 0, 1.0f, 0.0f,
       {call("glPolygonOffset", 0.0f, 0.0f), call("glDisable", GL_POLYGON_OFFSET_FILL)}, 0},
      {"a huge rate saturates", 100, 3e38f, 0.0f,
       {call("glPolygonOffset", -0.0f, -2.0f * 2147483647.0f), call("glEnable", GL_POLYGON_OFFSET_FILL)},
       2147483647},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new state for every case, so the silence of the repeated case comes from comparing the
    // values and not from recognising the same state.
    _sState* s = b.addMaterial("bias" + std::to_string(n++));
    s->depthBias = c.bias;
    s->depthBiasRate = c.rate;
    s->depthBiasSlope = c.slope;
    recorder.calls.clear();
    _sRender::loadState(s, nullptr);
    // Grouped by function, not by time: offsets first, then enables, then disables. The expected
    // lists are written in that order. The texture disables sent for unused units are left out.
    Calls got = callsOf("glPolygonOffset");
    for (const std::string& e : callsOf("glEnable")) got.push_back(e);
    for (const std::string& e : callsOf("glDisable")) {
      if (e != call("glDisable", GL_TEXTURE_2D)) got.push_back(e);
    }
    EXPECT_EQ(got, c.calls);
    EXPECT_EQ(_sRender::getDepthBias(), c.cachedBias);
  }
}

TEST_F(RenderMaterialTest, TexturesBindUnitsAndDisableTheRest) {
  ConstantBlock constants;
  _sTexture* a = texture("a", {.uvSetIndex = 1, .uvScale = {2, 3}, .uvOffset = {0.25f, 0.5f}});
  _sTexture* c = texture("c", {.uvScale = {4, 5}});
  // The position in the list is the texture unit: `a` goes to unit 0 and `c` to unit 1.
  _sState* two = b.addMaterial("two", {.textures = {a, c}});
  _sRender::loadState(two, nullptr);

  Calls units;
  for (const std::string& s : recorder.calls) {
    // rfind with position 0 tests for a prefix. Sampler and other state calls are dropped, and the
    // order of the rest is kept.
    if (s.rfind("glActiveTextureARB(", 0) == 0 || s.rfind("glBindTexture(", 0) == 0 ||
        s == call("glDisable", GL_TEXTURE_2D) || s == call("glEnable", GL_TEXTURE_2D)) {
      units.push_back(s);
    }
  }
  Calls expected;
  // Each unit must be selected before its enable, bind or disable, since those act on the active
  // unit. Units 0 and 1 give three calls and the other fourteen two, 34 in all.
  for (u32 u = 0; u < 16; ++u) {
    expected.push_back(call("glActiveTextureARB", GL_TEXTURE0 + u));
    if (u < 2) {
      expected.push_back(call("glEnable", GL_TEXTURE_2D));
      expected.push_back(call("glBindTexture", GL_TEXTURE_2D, 7u));
    } else {
      expected.push_back(call("glDisable", GL_TEXTURE_2D));
    }
  }
  EXPECT_EQ(units, expected);

  ov::_sShaderConstant& k = *constants;
  // Scale and offset fill the first two components and the rest are zero; the array index is the
  // unit.
  EXPECT_EQ(k.uvBaseScale[0], ov::_sSerial::_sVector4d(2, 3, 0, 0));
  EXPECT_EQ(k.uvBaseOffset[0], ov::_sSerial::_sVector4d(0.25f, 0.5f, 0, 0));
  EXPECT_EQ(k.uvSetIndex[0], 1);
  EXPECT_EQ(k.uvBaseScale[1], ov::_sSerial::_sVector4d(4, 5, 0, 0));
  EXPECT_EQ(k.uvSetIndex[1], 0);

  // Seventeen textures: the first sixteen are bound, the state is reported
  // once, and a unit past 15 is refused.
  vrtest::ConsoleCapture console;
  MaterialOptions many;
  // The one past the limit is `c`, at index 16. Both textures have GL name 7, so the binds are
  // counted and not told apart: 16 for each of two loads make 32, which also shows that a repeated
  // load binds again.
  for (int i = 0; i < 17; ++i) many.textures.push_back(i == 16 ? c : a);
  _sState* crowded = b.addMaterial("crowded", many);
  recorder.calls.clear();
  _sRender::loadState(crowded, nullptr);
  _sRender::loadState(crowded, nullptr);
  EXPECT_EQ(recorder.count(call("glBindTexture", GL_TEXTURE_2D, 7u)), 32u);
  EXPECT_EQ(recorder.count(call("glActiveTextureARB", GL_TEXTURE0 + 16)), 0u);
  EXPECT_EQ(console.lines().size(), 1u);
  EXPECT_TRUE(console.contains("[_sRender] err: state [crowded] has 17 textures"));
  recorder.calls.clear();
  // The texture is valid, so the unit number alone causes the refusal, and it comes before any GL
  // call.
  _sRender::loadTexture(16, a);
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_TRUE(console.contains("[_sRender] err: loadTexture() unit 16 is not one of 0 to 15."));
}

// The image's cache makes each sampler setting go to GL only when it
// differs from the one given last for its GL texture.
TEST_F(RenderMaterialTest, SamplerSettingsThroughTheImageCache) {
  // Both textures are on the shared image and differ just in the magnification filter, so that is
  // the one setting a switch between them has to change.
  _sTexture* linear = texture("linear", {.wrapU = 2, .wrapV = 0, .magFilter = 1, .anisoNumber = 4});
  _sTexture* nearest = texture("nearest", {.wrapU = 2, .wrapV = 0, .magFilter = 0, .anisoNumber = 4});
  // Five levels give a maximum LOD of 4, the index of the last level. It is set before the first
  // load, which sends it with the pending sampler.
  image->setMaxMipmapLevel(5);
  _sRender::loadTexture(0, linear);
  const Calls first = {
      call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR),
      call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR),
      call("glTexParameterf", GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, 0.0f),
      call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP),
      call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT),
      call("glTexParameterf", GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 4.0f),
      call("glTexParameterf", GL_TEXTURE_2D, GL_TEXTURE_MAX_LOD, 4.0f),
  };
  // Collecting by function loses the order between the two kinds, so both lists are sorted. An
  // extra or repeated call would still make them differ.
  Calls got = callsOf("glTexParameteri");
  for (const std::string& f : callsOf("glTexParameterf")) got.push_back(f);
  std::sort(got.begin(), got.end());
  Calls want = first;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
  EXPECT_FALSE(linear->samplerPending);

  // Switching between the two textures of the image sets only the
  // magnification filter, at every switch.
  nearest->samplerPending = false;
  for (int i = 0; i < 3; ++i) {
    // `linear` was loaded last, so starting with `nearest` makes every one of the six loads a real
    // switch. The other order would begin with a load that changes nothing.
    for (_sTexture* t : {nearest, linear}) {
      recorder.calls.clear();
      _sRender::loadTexture(0, t);
      EXPECT_EQ(callsOf("glTexParameteri"),
                Calls{call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                           t == nearest ? GL_NEAREST : GL_LINEAR)});
      EXPECT_TRUE(callsOf("glTexParameterf").empty());
    }
  }
}

TEST_F(RenderMaterialTest, MaxLevelAndCompareModeOnThePendingSampler) {
  struct Case {
    const char* name;
    u8 maxLevel;
    u8 flags;
    f32 maxLod;
    bool compare;
  };
  // The LOD limit is the level count less one, so 3 gives 2 and 1 gives 0; a count of 0 means no
  // limit and sends 12. Comparison needs both flags, and the depth flag alone leaves it unset.
  const Case cases[] = {
      {"no level limit", 0, 0, 12.0f, false},
      {"three levels", 3, 0, 2.0f, false},
      {"depth texture compared", 1, _sTexture::FLAG_DEPTH | _sTexture::FLAG_COMPARE, 0.0f, true},
      {"depth without compare", 1, _sTexture::FLAG_DEPTH, 0.0f, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A separate image for each case keeps settings cached by an earlier case from hiding a call
    // here.
    _sTextureImage* own = b.addImage("own" + std::to_string(n), ov::dds::dxtHeader('1', 4, 4, 1));
    own->setMaxMipmapLevel(c.maxLevel);
    _sTexture* t = texture("t" + std::to_string(n++), {}, own);
    // Set before the load, because the compare mode is applied while the sampler is pending.
    t->runtimeFlag = c.flags;
    recorder.calls.clear();
    _sRender::loadTexture(3, t);
    EXPECT_TRUE(recorded(call("glTexParameterf", GL_TEXTURE_2D, GL_TEXTURE_MAX_LOD, c.maxLod)));
    EXPECT_EQ(recorded(call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_ARB, GL_COMPARE_R_TO_TEXTURE)),
              c.compare);
    EXPECT_EQ(recorded(call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC_ARB, GL_LEQUAL)), c.compare);
    recorder.calls.clear();
    _sRender::loadTexture(3, t);
    EXPECT_TRUE(callsOf("glTexParameterf").empty()) << "pending once";
  }
}

TEST_F(RenderMaterialTest, WithoutAnImageThePendingSamplerAppliesEverythingOnce) {
  _sTexture* t = b.addTexture("target", nullptr, {.wrapU = 2, .wrapV = 2, .minFilter = 0, .magFilter = 0,
                                                  .mipFilter = 3, .anisoNumber = 2, .lodBias = 0.5f});
  t->glTextureID = 9;
  t->glTarget = GL_TEXTURE_2D;
  t->runtimeFlag = _sTexture::FLAG_DEPTH | _sTexture::FLAG_COMPARE;
  // The global base is added to the texture's own bias, 0.25 + 0.5 = 0.75. It is static, so it is
  // put back to 0 right after the load to keep it out of other tests.
  _sScene::fTextureLODBiasBase = 0.25f;
  _sRender::loadTexture(1, t);
  _sScene::fTextureLODBiasBase = 0.0f;
  Calls parameters;
  for (const std::string& c : recorder.calls) {
    if (c.rfind("glTexParameter", 0) == 0) parameters.push_back(c);
  }
  // Compared unsorted, so the order of the calls is fixed here as well. No maximum LOD appears, as
  // there is no image to give a level count, and the minification filter is plain GL_NEAREST
  // although a mip filter is set.
  const Calls expected = {
      call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP),
      call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP),
      call("glTexParameterf", GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 2.0f),
      call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_ARB, GL_COMPARE_R_TO_TEXTURE),
      call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC_ARB, GL_LEQUAL),
      call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST),
      call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST),
      call("glTexParameterf", GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, 0.75f),
  };
  EXPECT_EQ(parameters, expected);
  recorder.calls.clear();
  _sRender::loadTexture(1, t);
  EXPECT_EQ(recorder.calls, (Calls{call("glActiveTextureARB", GL_TEXTURE0 + 1), call("glEnable", GL_TEXTURE_2D),
                                   call("glBindTexture", GL_TEXTURE_2D, 9u)}));

  // Without a GL name the unit's target is disabled; without image and
  // pending flag nothing is set.
  _sTexture* empty = b.addTexture("empty", nullptr);
  // With the flag left set, the pending path would send sampler settings and hide what the missing
  // GL name alone does.
  empty->samplerPending = false;
  recorder.calls.clear();
  _sRender::loadTexture(2, empty);
  EXPECT_EQ(recorder.calls, (Calls{call("glActiveTextureARB", GL_TEXTURE0 + 2), call("glDisable", GL_TEXTURE_2D)}));
}

// A wrap value that the current table lacks (0 in it) leaves both wraps as
// they are.
TEST_F(RenderMaterialTest, WrapsTheTableLacksAreLeftAlone) {
  struct Case {
    const char* name;
    const char* extensions;
    u8 wrapU, wrapV;
    bool set;
  };
  // In the first two cases one of the wraps is plain repeat, yet it is not sent either: the pair
  // goes out together or not at all. The last case has the extension, so it is the value 7 itself
  // that is refused.
  const Case cases[] = {
      {"mirror without the extension", "GL_ARB_multitexture", 1, 0, false},
      {"border without the extension", "GL_ARB_multitexture", 0, 3, false},
      {"mirror with it", "GL_ARB_multitexture GL_ARB_texture_mirrored_repeat", 1, 0, true},
      {"a value past the table", "GL_ARB_multitexture GL_ARB_texture_mirrored_repeat", 7, 0, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Comes before the texture is loaded, since the wrap values on offer follow from the
    // extensions announced.
    load(c.extensions);
    _sTextureImage* own = b.addImage("w" + std::to_string(n), ov::dds::dxtHeader('1', 4, 4, 1));
    _sRender::loadTexture(0, texture("w" + std::to_string(n++), {.wrapU = c.wrapU, .wrapV = c.wrapV}, own));
    Calls wraps;
    for (const std::string& p : callsOf("glTexParameteri")) {
      // The recorded text holds the parameter as a decimal number, so the wrap calls are found by
      // searching for it.
      if (p.find(std::to_string(GL_TEXTURE_WRAP_S)) != std::string::npos ||
          p.find(std::to_string(GL_TEXTURE_WRAP_T)) != std::string::npos) {
        wraps.push_back(p);
      }
    }
    EXPECT_EQ(wraps.size(), c.set ? 2u : 0u);
  }
}

TEST_F(RenderMaterialTest, FogFromTheCurrentManager) {
  _sSceneManager manager;
  _sRender::setEnableFog(true);
  EXPECT_TRUE(recorder.calls.empty()) << "no current manager";

  _sScene::pCurrentSceneManager = &manager;
  // Density, start and end are given distinct values so that a mix-up among the three fog
  // parameters would show below.
  manager.setFog(_sScene::FOG_NONE, 0.5f, 10, 20, _sColor8(0xFF336699u));
  _sRender::setEnableFog(true);
  EXPECT_TRUE(recorder.calls.empty()) << "fog kind 0 leaves GL_FOG as it was";
  EXPECT_FALSE(_sRender::getEnableFog());

  manager.setFogType(_sScene::FOG_EXP2);
  // The switch is cached and the parameters are not: two calls give one glEnable but two of each
  // fog parameter.
  for (int i = 0; i < 2; ++i) _sRender::setEnableFog(true);
  EXPECT_EQ(recorder.count(call("glEnable", GL_FOG)), 1u);
  EXPECT_EQ(recorder.count(call("glFogi", GL_FOG_MODE, static_cast<GLint>(GL_EXP2))), 2u) << "set on every call";
  EXPECT_EQ(recorder.count(call("glFogf", GL_FOG_DENSITY, 0.5f)), 2u);
  EXPECT_EQ(recorder.count(call("glFogf", GL_FOG_START, 10.0f)), 2u);
  EXPECT_EQ(recorder.count(call("glFogf", GL_FOG_END, 20.0f)), 2u);
  EXPECT_EQ(recorder.countOf("glFogfv"), 2u);
  EXPECT_TRUE(_sRender::getEnableFog());

  manager.setFogType(_sScene::FOG_NONE);
  recorder.calls.clear();
  _sRender::setEnableFog(true);
  EXPECT_TRUE(recorder.calls.empty()) << "kind 0 leaves GL_FOG on as well";
  // Turning fog off works even with kind 0, unlike turning it on. The second call finds it already
  // off and sends nothing.
  for (int i = 0; i < 2; ++i) _sRender::setEnableFog(false);
  EXPECT_EQ(recorder.calls, Calls{call("glDisable", GL_FOG)});
}

}  // namespace

}  // namespace render_material_test
