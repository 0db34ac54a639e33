// Scene manager settings: construction and start values, the table, the
// packet list's life, viewports and targets, the camera snapshot with its
// ortho-scale matrices, fog, projection of points and the retired operations.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/gl/SceneFrameBuffer.h"
#include "engine/runtime/scene/SceneManager.h"

namespace scene_manager_test {

namespace {

using ov::_sCamera;
using ov::_sScene;
using ov::_sSceneManager;
using ov::_sSystem;
using ov::_sViewport;
using ov::_sSerial::_sColor8;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sMatrix44;
using ov::_sSerial::_sVector3d;

// Lives in this test's namespace, where googletest's own templates do not find it by
// argument-dependent lookup. That is why viewports are compared with EXPECT_TRUE(a == b) and not
// EXPECT_EQ.
bool operator==(const _sViewport& a, const _sViewport& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
         a.targetWidth == b.targetWidth && a.targetHeight == b.targetHeight;
}

class SceneManagerTest : public testing::Test {
 protected:
  SceneManagerTest() {
    // The table is static. It has to be empty here, or a search for a free number would not start
    // at 1 as the tests expect.
    for (auto& slot : _sScene::pSceneManagerList) slot = nullptr;
    // The window size feeds the default viewport and the y flip of a viewport without a target.
    _sSystem::ulWindowSizeX = 2048;
    _sSystem::ulWindowSizeY = 768;
    camera.setPerspective(std::numbers::pi_v<f32> / 3, 2048.0f / 768, 1, 1000);
    camera.vPosition = {10, 5, 40};
    camera.vTarget = {0, 0, 0};
    camera.vDirection = {0, 0, -1};
    // Called after the position and target it builds the view from.
    camera.setLookAt();
  }
  // The table holds bare pointers to managers that are local to a test body, so none may remain
  // for the next test.
  ~SceneManagerTest() override {
    for (auto& slot : _sScene::pSceneManagerList) slot = nullptr;
  }
  _sCamera camera;
};

TEST_F(SceneManagerTest, ConstructionAndStartValues) {
  _sSceneManager m;
  EXPECT_EQ(m.ulNumber, 0u);
  EXPECT_EQ(m.ulFlags, 0u);
  EXPECT_EQ(m.getPacketCapacity(), 0u);
  EXPECT_EQ(m.mtxView, _sMatrix34::unit);
  EXPECT_EQ(m.mtxProj, _sMatrix44::unit);
  EXPECT_EQ(m.mtxViewProj, _sMatrix44::unit);
  EXPECT_EQ(m.mtxOrthoScaleScreen, _sMatrix34::unit);
  EXPECT_EQ(m.vCameraPosition, _sVector3d(0, 0, 0));
  EXPECT_EQ(m.vCameraDirection, _sVector3d(0, 0, -1));
  _sViewport v;
  m.getViewport(&v);
  // A target size of -1 means that no target is attached and the window's size counts.
  EXPECT_TRUE(v == (_sViewport{0, 0, 0, 0, -1, -1}));
  EXPECT_EQ(m.getBackgroundColor(), _sColor8::zero);
  EXPECT_EQ(m.getFogColor(), _sColor8::zero);
  EXPECT_EQ(m.getFogNear(), 0.0f);
  EXPECT_FALSE(m.getDisableAlphaTestOpaque());
  EXPECT_EQ(m.getAttachedCamera(), nullptr);

  m.initialize(0);
  EXPECT_EQ(m.ulNumber, 1u) << "number 0 is never taken by the search";
  EXPECT_EQ(_sSceneManager::get(1), &m);
  EXPECT_EQ(m.getPacketCapacity(), 1024u);
  m.getViewport(&v);
  EXPECT_TRUE(v == (_sViewport{0, 0, 2048, 768, -1, -1}));
  EXPECT_EQ(m.getBackgroundColor().argb(), 0xFF204080u);
  EXPECT_EQ(m.getFogColor().argb(), 0xFF204080u);
  EXPECT_EQ(m.getFogType(), _sScene::FOG_NONE);
  EXPECT_EQ(m.getFogDensity(), 0.0f);
  EXPECT_EQ(m.getFogNear(), 0.0f);
  EXPECT_EQ(m.getFogFar(), 1.0f);
  // Scale is far / (far - near) and bias -1 / (far - near); with near 0 and far 1 that gives 1 and
  // -1.
  EXPECT_EQ(m.getFogScale(), 1.0f);
  EXPECT_EQ(m.getFogBias(), -1.0f);
  // Besides registration, the start flags are the clear switches for colour (0x40), depth (0x80)
  // and stencil (0x10000), as the flag table in the next test spells out.
  EXPECT_EQ(m.ulFlags, _sSceneManager::FLAG_REGISTERED | 0x40u | 0x80u | 0x10000u);
  EXPECT_EQ(m.ulOrthoScaleWidth, 2048u);
  EXPECT_EQ(m.ulOrthoScaleHeight, 768u);

  m.createPacketList(16);
  EXPECT_EQ(m.getPacketCapacity(), 16u);
  // A capacity of 0 leaves the manager without a list, which is the condition under which the
  // following initialize() creates the default one of 1024.
  m.createPacketList(0);
  EXPECT_EQ(m.getPacketCapacity(), 0u);
  m.initialize(1);
  EXPECT_EQ(m.getPacketCapacity(), 1024u) << "a manager without a list gets one";

  _sSceneManager second;
  // Number 1 is still held by `m`, so the search goes on to 2.
  second.initialize(0);
  EXPECT_EQ(second.ulNumber, 2u);
  m.terminate();
  EXPECT_EQ(_sSceneManager::get(1), nullptr) << "terminate empties the slot";
  EXPECT_EQ(m.ulNumber, 0u);
  EXPECT_EQ(m.ulFlags & _sSceneManager::FLAG_REGISTERED, 0u);
  EXPECT_EQ(m.getPacketCapacity(), 0u);
  second.terminate();
}

// The disable switches are a getter per setter; checked through the list.
TEST_F(SceneManagerTest, SwitchesAndFlags) {
  _sSceneManager m;
// The switch list is a macro that applies its argument to each entry, so a switch added to the
// list is checked here without further code. `member` is part of the entry but not needed for the
// check.
#define OV_CHECK_SWITCH(Name, member)     \
  m.set##Name(true);                      \
  EXPECT_TRUE(m.get##Name()) << #Name;    \
  m.set##Name(false);                     \
  EXPECT_FALSE(m.get##Name()) << #Name;
  OV_SCENE_MANAGER_DISABLE_SWITCHES(OV_CHECK_SWITCH)
#undef OV_CHECK_SWITCH

  struct Flag {
    const char* name;
    void (_sSceneManager::*set)(bool);
    u32 bit;
    // For these the bit records that the feature is off: enabling the depth buffer leaves 0,
    // disabling it sets 0x800.
    bool bitMeansOff;
  };
  const Flag flags[] = {
      {"clear colour", &_sSceneManager::setEnableClearColor, 0x40, false},
      {"clear depth", &_sSceneManager::setEnableClearDepth, 0x80, false},
      {"clear stencil", &_sSceneManager::setEnableClearStencil, 0x10000, false},
      {"dither", &_sSceneManager::enableDither, 0x10, false},
      {"wire frame", &_sSceneManager::enableWireFrame, 0x20, false},
      {"depth buffer", &_sSceneManager::enableDepthBuffer, 0x800, true},
      {"class sorting", &_sSceneManager::enableSortAttr, 0x4000, true},
      {"state sort", &_sSceneManager::setEnableStateSort, 0x20000, false},
      {"packet execution", &_sSceneManager::setEnableExecutePacket, 0x1000, true},
      {"packet sorting", &_sSceneManager::setEnableSortPacket, 0x2000, true},
      {"ortho scale", &_sSceneManager::enableOrthoScale, 0x8000, false},
  };
  for (const Flag& f : flags) {
    SCOPED_TRACE(f.name);
    for (bool on : {true, false}) {
      // Starting from 0 lets the comparison cover the whole word, so a setter that touches another
      // bit fails.
      m.ulFlags = 0;
      (m.*f.set)(on);
      // Unequal means the bit is expected: on with a normal bit, or off with an inverted one.
      // Packet sorting switched off, for example, gives false != true and so 0x2000.
      EXPECT_EQ(m.ulFlags, on != f.bitMeansOff ? f.bit : 0u);
    }
  }
  m.setViewportClearMode(true, false, _sColor8(0x11223344u));
  EXPECT_TRUE(m.isEnableClearColor());
  EXPECT_FALSE(m.isEnableClearDepth());
  EXPECT_EQ(m.getBackgroundColor().argb(), 0x11223344u);
  m.setCopyClearMode(true, _sColor8::red);
  EXPECT_EQ(m.ulFlags & 0x100u, 0x100u);

  auto* texture = reinterpret_cast<ov::_sSerial::_sTexture*>(&m);  // an address is all it stores
  m.attachDepthBuffer(texture, true);
  EXPECT_EQ(m.ulFlags & 0x200u, 0x200u);
  // The flag argument is still true, yet without a texture the bit goes off.
  m.attachDepthBuffer(nullptr, true);
  EXPECT_EQ(m.ulFlags & 0x200u, 0u);
  EXPECT_EQ(m.getDepthBuffer(), nullptr);
}

TEST_F(SceneManagerTest, TheTableAndBadNumbers) {
  vrtest::ConsoleCapture console;
  _sSceneManager a, b;
  a.initialize(5);
  EXPECT_EQ(_sSceneManager::get(5), &a);
  a.initialize(7);  // moving gives the old slot up
  EXPECT_EQ(_sSceneManager::get(5), nullptr);
  EXPECT_EQ(_sSceneManager::get(7), &a);
  // Writes the table slot alone; `b` has not been initialized and does not become registered by
  // it.
  _sSceneManager::entrySceneManager(9, &b);
  EXPECT_EQ(_sSceneManager::get(9), &b);
  _sSceneManager::eraseSceneManager(9);
  EXPECT_EQ(_sSceneManager::get(9), nullptr);
  EXPECT_EQ(_sSceneManager::get(48), nullptr);
  _sSceneManager::entrySceneManager(48, &b);  // outside: not written

  b.initialize(48);
  // A refused initialize() leaves the manager untouched, without the registered flag.
  EXPECT_EQ(b.ulFlags, 0u);
  EXPECT_TRUE(console.contains("[_sSceneManager] err: initialize() number 48 is outside 0..47."));
  // Fills slots 1 to 47 and leaves 0 empty. The search must still fail, because it never hands out
  // number 0.
  for (u32 n = 1; n < _sScene::kSceneManagers; ++n) _sScene::pSceneManagerList[n] = &a;
  b.initialize(0);
  EXPECT_EQ(b.ulFlags, 0u);
  EXPECT_TRUE(console.contains("[_sSceneManager] err: initialize() finds no free number."));
  // Removes the 47 pointers to `a` again, so that the numbers used below start out empty.
  for (auto& slot : _sScene::pSceneManagerList) slot = nullptr;

  _sScene::pCurrentSceneManager = &b;
  EXPECT_EQ(_sSceneManager::getCurrent(), &b);
  // `b` is local, so the current pointer must not keep its address beyond this test.
  _sScene::pCurrentSceneManager = nullptr;
  a.terminate();

  // A manager destroyed without terminate leaves no slot behind; the scene's
  // shutdown ends the registered ones.
  {
    _sSceneManager gone;
    gone.initialize(11);
  }
  EXPECT_EQ(_sSceneManager::get(11), nullptr);
  _sSceneManager kept;
  kept.initialize(12);
  // Works through the table: `kept` is ended as by its own terminate(), losing its slot, its flag
  // and its packet list.
  _sScene::terminate();
  EXPECT_EQ(_sSceneManager::get(12), nullptr);
  EXPECT_EQ(kept.ulFlags & _sSceneManager::FLAG_REGISTERED, 0u);
  EXPECT_EQ(kept.getPacketCapacity(), 0u);
}

TEST_F(SceneManagerTest, ViewportsAndTargets) {
  _sSceneManager m;
  m.initialize(3);
  m.setViewport(100, 50, 640, 480);
  s32 x, y, w, h;
  // This form counts y from the bottom: 768 - 50 - 480 = 238. The form that fills a _sViewport
  // returns the values as they were set.
  m.getViewport(&x, &y, &w, &h);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 768 - 50 - 480) << "from the bottom of the window";
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);

  // A framebuffer-object target on the recording driver.
  ov::GLRecorder recorder;
  // The strings have to be in place before init_extensions(), which takes the supported extensions
  // from them.
  recorder.glStrings[GL_VERSION] = "1.1";
  recorder.glStrings[GL_EXTENSIONS] = "GL_EXT_framebuffer_object GL_EXT_packed_depth_stencil";
  ov::g_glh_helper.init_extensions();
  // The recording driver has no real framebuffer, so the answer to the completeness check is
  // supplied by hand for target.initialize().
  recorder.setResult(ov::GLEntry::glCheckFramebufferStatusEXT, GL_FRAMEBUFFER_COMPLETE_EXT);
  // A static switch that later tests would see, so it is saved here and restored as soon as the
  // target has been created.
  const bool useFBO = _sScene::_bIsUseFBO;
  _sScene::_bIsUseFBO = true;
  ov::_sSceneFrameBuffer target;
  ov::_sSceneFrameBuffer::Param param;
  param.width = 512;
  param.height = 256;
  param.depthBits = 24;
  param.stencilBits = 8;
  param.useFBO = true;
  ASSERT_TRUE(target.initialize(&param));
  _sScene::_bIsUseFBO = useFBO;
  ASSERT_EQ(target.getHeight(), 256u);
  // Attaching takes the target's size into the viewport, and from then on y is counted from the
  // target's height.
  m.attachFrameBuffer(&target);
  EXPECT_EQ(m.getFrameBuffer(), &target);
  _sViewport v;
  m.getViewport(&v);
  EXPECT_EQ(v.targetWidth, 512);
  EXPECT_EQ(v.targetHeight, 256);
  m.getViewport(&x, &y, &w, &h);
  // The result is -274: a viewport higher than its target is not clamped.
  EXPECT_EQ(y, 256 - 50 - 480) << "from the bottom of the target";
  m.attachFrameBuffer(nullptr);
  EXPECT_EQ(m.getFrameBuffer(), nullptr);
  m.getViewport(&v);
  EXPECT_EQ(v.targetHeight, 256) << "detaching keeps the size";
  // Setting a viewport puts the target size back to -1, so a target has to be attached after the
  // viewport, as was done above.
  m.setViewport(0, 0, 10, 10);
  m.getViewport(&v);
  EXPECT_TRUE(v == (_sViewport{0, 0, 10, 10, -1, -1})) << "a new viewport is the window's again";
  target.terminate();

  m.setScissor(1, 2, 3, 4);
  u32 s[4] = {};
  // Unlike the viewport, the scissor comes back exactly as given, with no flip of y.
  m.getScissor(&s[0], &s[1], &s[2], &s[3]);
  EXPECT_EQ(std::vector<u32>(s, s + 4), (std::vector<u32>{1, 2, 3, 4}));
  m.terminate();
}

TEST_F(SceneManagerTest, BeginTakesTheCameraOncePerFrame) {
  vrtest::ConsoleCapture console;
  _sSceneManager m;
  m.initialize(0);
  m.attachCamera(&camera);
  m.setViewport(0, 0, 640, 384);  // half the design height of 768
  m.beginPacketList();
  EXPECT_TRUE(m.isBeginPacketList());
  EXPECT_EQ(m.mtxView, camera.mtxView);
  EXPECT_EQ(m.mtxProj, camera.mtxProj);
  _sMatrix44 viewProj;
  // Projection times view: a point goes through the view matrix first and the projection second.
  viewProj.setMul(camera.mtxProj, camera.mtxView);
  EXPECT_EQ(m.mtxViewProj, viewProj);
  EXPECT_EQ(m.vCameraPosition, camera.vPosition);
  EXPECT_EQ(m.fFar, 1000.0f);

  // s = 384 / 768 = 0.5; tx = -(2048 - 640 / 0.5) / 2 = -384.
  EXPECT_EQ(m.mtxOrthoScale, (_sMatrix34{{{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 1, 0}}}));
  // The translation is scaled along with the rest: 640 / 0.5 = 1280, (1280 - 2048) / 2 = -384, and
  // -384 x 0.5 = -192.
  EXPECT_EQ(m.mtxOrthoScaleScreen, (_sMatrix34{{{0.5f, 0, 0, -192}, {0, 0.5f, 0, 0}, {0, 0, 1, 0}}}));
  EXPECT_TRUE(console.lines().empty());

  // Moved between two begins of the same frame, so a snapshot taken twice would show the new
  // position.
  camera.vPosition = {1, 2, 3};
  m.beginPacketList();
  EXPECT_TRUE(console.contains("warning: _sSceneManager::beginPacketList() unnecessary call."));
  EXPECT_EQ(m.vCameraPosition, _sVector3d(10, 5, 40)) << "the second call takes nothing";
  EXPECT_EQ(m.getPacketNumber(), 0u);
  // Ends the begun state; only after this does beginPacketList() look at the camera again.
  m.initializePacketList();
  EXPECT_FALSE(m.isBeginPacketList());
  m.beginPacketList();
  EXPECT_EQ(m.vCameraPosition, _sVector3d(1, 2, 3));

  // Never initialized, hence number 0 in the message. The missing camera is reported, but the list
  // still counts as begun.
  _sSceneManager lonely;
  lonely.beginPacketList();
  EXPECT_TRUE(lonely.isBeginPacketList());
  EXPECT_TRUE(console.contains("[_sSceneManager] err: beginPacketList() of manager 0 without a camera."));
  m.terminate();
}

TEST_F(SceneManagerTest, OrthographicCamerasAndProjection) {
  _sSceneManager m;
  m.initialize(0);
  m.attachCamera(&camera);
  m.beginPacketList();
  EXPECT_FALSE(m.isOrthoProjectionCamera());

  // A point goes to the screen and back onto the ray from the camera to it.
  const _sVector3d point{3, -2, 7};
  _sVector3d screen, back;
  m.getProject(&screen, &point, nullptr);
  EXPECT_GT(screen.x, 0.0f);
  EXPECT_LT(screen.x, 2048.0f);
  // The depth put in decides how far along the ray the point lands, so only directions can be
  // compared: both vectors are brought to length 1 and their dot product must be 1.
  for (f32 z : {0.0f, 0.01f, 0.2f}) {
    const _sVector3d in{screen.x, screen.y, z};
    m.getUnProject(&back, &in, nullptr);
    _sVector3d toPoint = point - camera.vPosition;
    _sVector3d toBack = back - camera.vPosition;
    toPoint /= ov::_sSerial::length(toPoint);
    toBack /= ov::_sSerial::length(toBack);
    EXPECT_NEAR(ov::_sSerial::dot(toPoint, toBack), 1.0f, 1e-5f) << z;
  }
  // The world matrix moves the point before it is projected.
  const _sMatrix34 shift{{{1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  const _sVector3d moved{4, -2, 7};
  _sVector3d a, b;
  m.getProject(&a, &point, &shift);
  m.getProject(&b, &moved, nullptr);
  EXPECT_FLOAT_EQ(a.x, b.x);
  EXPECT_FLOAT_EQ(a.z, b.z);

  _sCamera ortho;
  ortho.setOrtho(-384, 384, -1024, 1024, 1, 100);
  m.attachCamera(&ortho);
  // The list is still begun from the perspective camera. Without this call the next begin would be
  // refused and the orthographic camera never read.
  m.initializePacketList();
  m.beginPacketList();
  EXPECT_TRUE(m.isOrthoProjectionCamera());
  m.terminate();
}

TEST_F(SceneManagerTest, FogKeepsScaleAndBias) {
  _sSceneManager m;
  m.initialize(0);
  m.setFog(_sScene::FOG_LINEAR, 0.5f, 10, 30, _sColor8::blue);
  EXPECT_EQ(m.ulFlags & _sSceneManager::FLAG_FOG, _sSceneManager::FLAG_FOG);
  // Far / (far - near) = 30 / 20 = 1.5, and the bias is -1 / 20 = -0.05.
  EXPECT_FLOAT_EQ(m.getFogScale(), 30.0f / 20);
  EXPECT_FLOAT_EQ(m.getFogBias(), -1.0f / 20);
  _sScene::FOG_KIND kind;
  f32 density, fogNear, fogFar;
  _sColor8 color;
  m.getFog(&kind, &density, &fogNear, &fogFar, &color);
  EXPECT_EQ(kind, _sScene::FOG_LINEAR);
  EXPECT_EQ(density, 0.5f);
  EXPECT_EQ(color, _sColor8::blue);

  // Equal distances would make far - near zero and the scale a division by zero. Near stays at 10,
  // so the scale is 0.1 / -9.9, a small negative number.
  m.setFogFar(10);  // equal to near: far becomes 0.1
  EXPECT_FLOAT_EQ(m.getFogFar(), 0.1f);
  EXPECT_FLOAT_EQ(m.getFogScale(), 0.1f / (0.1f - 10));
  EXPECT_FLOAT_EQ(m.getFogBias(), -1.0f / (0.1f - 10));
  // Each setter works the scale out again from both distances: with near 0 and far 0.1 it is back
  // at 1.
  m.setFogNear(0);
  EXPECT_FLOAT_EQ(m.getFogScale(), 1.0f);
  m.setFogType(_sScene::FOG_NONE);
  EXPECT_EQ(m.ulFlags & _sSceneManager::FLAG_FOG, 0u);
  m.setFogDensity(2);
  m.setFogColor(_sColor8::red);
  EXPECT_EQ(m.getFogDensity(), 2.0f);
  EXPECT_EQ(m.getFogColor(), _sColor8::red);
  m.terminate();
}

TEST_F(SceneManagerTest, RetiredOperationsReport) {
  vrtest::ConsoleCapture console;
  _sSceneManager m;
  // The retired calls need no initialized manager, as they do nothing but write their warning.
  m.createDepthList(16);
  m.destroyDepthList();
  m.initializeDepthList();
  m.setDepthSortNumber(3);
  // The 3 passed just before is not stored. The getter also adds its own warning, which makes it
  // the fifth line compared below.
  EXPECT_EQ(m.getDepthSortNumber(), 0u);
  EXPECT_EQ(console.lines(),
            (std::vector<std::string>{
                "[_sSceneManager] warning: createDepthList() is removed. use createPacketList().",
                "[_sSceneManager] warning: destroyDepthList() is removed. use destroyPacketList().",
                "[_sSceneManager] warning: initializeDepthList() is removed. use initializePacketList().",
                "[_sSceneManager] warning: setDepthSortNumber() is removed. its unnecessary function.",
                "[_sSceneManager] warning: getDepthSortNumber() is removed. its unnecessary function."}));
}

}  // namespace

}  // namespace scene_manager_test
