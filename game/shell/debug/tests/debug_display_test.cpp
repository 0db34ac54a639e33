// The check rectangles, the memory bars and the small debug callbacks, as
// the packets they queue in the render layers and the state they change.
#include <gtest/gtest.h>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/math/Vertex.h"
#include "game/enemy/EnemyBase.h"
#include "game/layout/FNScene.h"
#include "game/player/Player.h"
#include "game/shell/GameLoop.h"
#include "game/shell/debug/DebugContext.h"
#include "game/shell/debug/DebugDisplay.h"
#include "game/shell/util/tests/LayerPacketTest.h"
#include "platform/arcade/input/Interface.h"
#include "platform/arcade/input/InterfaceJvs.h"

namespace debug_display_test {

namespace {

using ov::_sAttribute;
using ov::_sPrimitive;
using ov::_sSerial::_sColor8;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
using vrtest::expectPoints;
using Rect = CDebugContext::SCheckRect;

// Each test puts mouse, keys, player sights or play status into global state, calls a debug
// function and then reads the rectangle settings, the shared life or the packets queued for
// drawing. The fixture adds the input interface to the render set-up of LayerPacketTest and takes
// both down in reverse order. In between it resets the rectangles, the game status and the scene
// and player pointers, which all outlive a single test.
class DebugDisplay : public vrtest::LayerPacketTest {
 protected:
  void SetUp() override {
    LayerPacketTest::SetUp();
    _sInterface::initialize();
  }
  void TearDown() override {
    for (Rect& r : g_ctxDebug.m_aCheckRect) r = Rect{};
    g_ctxDebug.init();
    g_GameStatus = 0;
    g_pFNScene = nullptr;
    // Tests point these at objects of their own body, which are destroyed by now; left set, they
    // would dangle in the next test.
    g_pPlayer1 = g_pPlayer2 = nullptr;
    _sInterfaceJvs::devList[0].status = 0;
    _sInterface::terminate();
    LayerPacketTest::TearDown();
  }
  static Rect& rect(int i) { return g_ctxDebug.m_aCheckRect[i]; }
  // Position and movement are set separately because following uses the position, while resizing
  // and depth use the movement.
  static void mouse(s32 x, s32 y, s32 dx, s32 dy) {
    _sInterface::mousePosX = x;
    _sInterface::mousePosY = y;
    _sInterface::mouseVecX = dx;
    _sInterface::mouseVecY = dy;
  }
  // Replaces the whole word of held keys, so keys from an earlier step do not stay down.
  static void keys(u32 held) { _sInterface::getDevInfo(0)->status = held; }
  // Camera c placed at x = 100 c, so that each camera's points differ.
  void placeCameras() {
    for (int c : {2, 3, 5}) {
      acpCamera* camera = stack.cameras().getCamera(c);
      camera->m_mtxViewInv = _sMatrix34::unit;
      camera->m_mtxViewInv.m[0][3] = 100.0f * static_cast<float>(c);
    }
  }

  vrtest::ConsoleCapture m_console;
};

TEST_F(DebugDisplay, RectangleZeroFollowsTheMouse) {
  rect(0).m_bEnable = rect(0).m_bMove = true;
  rect(1).m_bEnable = true;  // enabled, not moving
  struct Step {
    const char* what;
    u32 keys;
    s32 x, y, dx, dy;
    int wantX, wantY, wantW, wantH;
    float wantZ;
  };
  // The steps build on each other. The movement (10, -5) turns 100 x 100 into 110 x 95, and a
  // movement of 3 down raises the depth from 1 to 4. The last two steps run past both ends and are
  // held between 0 and the 640 x 480 window. While a key is held, the position stays at 300, 200.
  const Step steps[] = {
      {"follows", 0, 300, 200, 7, 7, 300, 200, 100, 100, 1.0f},
      {"L resizes", 0x20000000, 310, 195, 10, -5, 300, 200, 110, 95, 1.0f},
      {"M changes depth", 0x80000000, 310, 198, 0, 3, 300, 200, 110, 95, 4.0f},
      {"widths stay in the window", 0x20000000, 0, 0, 5000, -500, 300, 200, 640, 0, 4.0f},
      {"and not below 0", 0x20000000, 0, 0, -5000, 5000, 300, 200, 0, 480, 4.0f},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    keys(s.keys);
    mouse(s.x, s.y, s.dx, s.dy);
    dbgUserRectCalc();
    EXPECT_EQ(rect(0).m_iX, s.wantX);
    EXPECT_EQ(rect(0).m_iY, s.wantY);
    EXPECT_EQ(rect(0).m_iW, s.wantW);
    EXPECT_EQ(rect(0).m_iH, s.wantH);
    EXPECT_FLOAT_EQ(rect(0).m_fZ, s.wantZ);
  }
  // Rectangle 1 does not have m_bMove set, so it keeps its default position.
  EXPECT_EQ(rect(1).m_iX, 400);
  // Drawn: one strip for each enabled rectangle.
  dbgUserRectDraw();
  EXPECT_EQ(packets(), 2u);
}

TEST_F(DebugDisplay, RectanglesOneAndTwoFollowTheSightsWithThePlayersSwitches) {
  acpPlayer one(0);
  g_pPlayer1 = &one;
  rect(1).m_bEnable = rect(1).m_bMove = true;
  rect(2).m_bEnable = rect(2).m_bMove = true;  // player 2 does not exist
  struct Step {
    u32 switches;
    float sightX, sightY;
    int wantX, wantY, wantW, wantH;
    float wantZ;
  };
  // Size and depth change by how far the sight has moved since the step before: from (50, 60) to
  // (70, 90) adds 20 and 30, giving 120 x 130. From y 90 to 92.5 adds 2.5 to the depth, giving
  // 3.5.
  const Step steps[] = {
      {0, 50, 60, 50, 60, 100, 100, 1.0f},
      {0x2000000, 70, 90, 50, 60, 120, 130, 1.0f},
      {0x1000000, 70, 92.5f, 50, 60, 120, 130, 3.5f},
  };
  for (const Step& s : steps) {
    _sInterfaceJvs::devList[0].status = s.switches;
    one.screenX = s.sightX;
    one.screenY = s.sightY;
    dbgUserRectCalc();
    EXPECT_EQ(rect(1).m_iX, s.wantX) << s.switches;
    EXPECT_EQ(rect(1).m_iY, s.wantY) << s.switches;
    EXPECT_EQ(rect(1).m_iW, s.wantW) << s.switches;
    EXPECT_EQ(rect(1).m_iH, s.wantH) << s.switches;
    EXPECT_FLOAT_EQ(rect(1).m_fZ, s.wantZ);
  }
  // Without a player 2 the rectangle keeps its defaults, although it is enabled and moving.
  EXPECT_EQ(rect(2).m_iX, 400);
  EXPECT_EQ(rect(2).m_iW, 100);
}

TEST_F(DebugDisplay, ARectangleIsDrawnThroughTheCameraOfThePlayStatusAndStoryScene) {
  vrbFNScene scene;
  struct Row {
    int status;
    vrbFNScene* player;
    bool shown;
    int camera;
  };
  // Status 1 takes camera 3 whether or not there is a scene. Status 4 takes camera 2 while a scene
  // is shown, and camera 5 when there is none or it is idle.
  const Row rows[] = {
      {1, nullptr, false, 3}, {1, &scene, true, 3},   {4, nullptr, false, 5},
      {4, &scene, false, 5},  {4, &scene, true, 2},   {0, &scene, true, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "status " << r.status << ", player " << (r.player != nullptr)
                                    << ", shown " << r.shown);
    // Starts each row with an empty queue, so that exactly one packet is expected below.
    newFrame();
    placeCameras();
    g_GameStatus = r.status;
    g_pFNScene = r.player;
    scene.m_bIdle = !r.shown;
    // Switched on beforehand, so that the check below proves that the rectangle is drawn without
    // blending whatever the current state.
    _sPrimitive::bEnableAlphaBlendCurrent = true;
    dbgUserDrawRect(10, 20, 30, 40, 0.5f, _sColor8::red);
    ASSERT_EQ(packets(), 1u);
    std::vector<_sVector3d> want;
    // The corners come from position plus size, x 10 + 30 = 40 and y 20 + 40 = 60, in the order of
    // a strip: left top, left bottom, right top, right bottom.
    for (const _sVector3d& screen : {_sVector3d{10, 20, 0.5f}, _sVector3d{10, 60, 0.5f}, _sVector3d{40, 20, 0.5f},
                                     _sVector3d{40, 60, 0.5f}}) {
      _sVector3d world;
      // The cameras stand 100 apart in x, so points unprojected through another one would not
      // match.
      VRBEnemyBase::getUnProjectXYZ(&world, &screen, r.camera, &_sMatrix34::unit);
      want.push_back(world);
    }
    expectPoints(points(0), want);
    EXPECT_FALSE(attribute(0).bAlphaBlend);
    EXPECT_EQ(attribute(0).ulColor, 0xFFFF0000u);
    EXPECT_EQ(attribute(0).ulTransformKind, _sAttribute::kCameraProjection);
  }
}

TEST_F(DebugDisplay, AMemoryBarIsOneQuadOfTheGivenSize) {
  g_ctxDebug.m_iMemoryGraphX = 537;
  acpDrawPrimitiveBegin(_sColor8::white, _sMatrix34::unit, 8);
  // The bar adds to a primitive that the caller has begun and must end. It starts at 0.25 of a
  // scale 200 wide centred on 537, so at 437 + 50 = 487, and its length of 0.5 takes it to 587.
  dbgMemoryInfoDisp_Graphic_draw(3, 0.25f, 0.5f, _sColor8::green);
  acpDrawPrimitiveEnd();
  ASSERT_EQ(packets(), 1u);
  // Centre x 537 + (0.25 + 0.25 - 0.5) x 200, y 12 + 2 x (16 + 2); 100 x 16.
  expectPoints(points(0), {{487, 40, 0.1f}, {487, 56, 0.1f}, {587, 40, 0.1f}, {587, 56, 0.1f}});
  EXPECT_EQ(attribute(0).ulColor, _sColor8::green.argb());
  EXPECT_EQ(attribute(0).ulTransformKind, _sAttribute::kScreen2D);
}

TEST_F(DebugDisplay, DamageCallbacksLowerTheSharedLifeOnlyOfAPlayerThatExists) {
  acpPlayer::s_fLife = 100.0f;
  dbgDamagePlayerRik(nullptr);
  dbgDamagePlayerMirel(nullptr);
  // Neither player exists yet, so both callbacks must leave the life alone.
  EXPECT_EQ(acpPlayer::s_fLife, 100.0f);
  acpPlayer two(1);
  g_pPlayer2 = &two;
  dbgDamagePlayerMirel(nullptr);
  EXPECT_EQ(acpPlayer::s_fLife, 100.0f);  // a player out of play takes no hit
  two.status = acpPlayer::STATUS_PLAY;
  dbgDamagePlayerMirel(nullptr);
  // The hit takes the default debug damage of 50 from the 100 left.
  EXPECT_EQ(acpPlayer::s_fLife, 50.0f);
  dbgDamagePlayerRik(nullptr);
  // This callback does not act on player 2: with player 1 missing the life stays, although player
  // 2 is in play.
  EXPECT_EQ(acpPlayer::s_fLife, 50.0f);

  // The menu's back-buffer action keeps the render size.
  g_pShader->setRenderSize(640, 480);
  reconfigureBackBuffer(nullptr);
  EXPECT_EQ(BACK_MAP_SIZE_X_NOW, 640);
  EXPECT_EQ(BACK_MAP_SIZE_Y_NOW, 480);
  acpShader* shader = g_pShader;
  // Without a shader the action must simply return. The pointer is put back at once, as the
  // tear-down still follows.
  g_pShader = nullptr;
  reconfigureBackBuffer(nullptr);
  g_pShader = shader;
}

}  // namespace

}  // namespace debug_display_test
