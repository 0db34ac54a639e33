// The presented frame under Xvfb at 2048 x 768: the presentation set up in
// the main object's order (camera manager, light manager, render layers,
// shader frame) and run in its frame order for 120 frames, with the play
// loop in the game's place: it builds stage 1 (stage manager, stand-in
// vehicle, stage environment with its sky from the bank, seat and screen
// managers, the ride camera) and runs its drivers every frame, while the
// test moves the vehicle along a line and a cube casts onto the ground. The
// last frame is kept as a picture for a person to look at.
#include <gtest/gtest.h>

// The suite first: its scene database headers must come before the window
// system's, which define names they use.
#include "game/presentation/tests/PresentationGLSuite.h"
// The bank fixtures before the input layer's headers (through the stage
// environment's neighbours), whose window-system names collide with the
// engine's.
#include "game/shell/tests/BankFixtures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/shader/ShaderManager.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyBase.h"
#include "game/player/Vehicle.h"
#include "game/presentation/ShadowStates.h"
#include "game/presentation/Stage.h"
#include "game/presentation/tests/GameShaders.h"
#include "game/presentation/tests/StageScene.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/PlayLoop.h"
#include "game/shell/TaskSystem.h"
#include "game/stage/StageManager.h"
#include "platform/arcade/game/ScreenManager.h"

namespace presented_frame_gl_test {

namespace {

using banktest::Bytes;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

constexpr int kWidth = 2048, kHeight = 768;
[[maybe_unused]] const bool kWindow = (vrtest::requestSceneGraphicsWindow(kWidth, kHeight), true);

constexpr int kFrames = 120;
constexpr f32 kEyeHeight = 3.0f;
constexpr f32 kSpeed = 0.25f;      // units per frame along -z
constexpr f32 kCubeHeight = 9.0f;  // of the cube's centre above the ground
constexpr f32 kShadowAhead = 25.0f;
constexpr int kShadowMargin = 10;          // of 255, at least
constexpr u8 kCloud[3] = {140, 170, 230};  // the sky's cloud layer

// The bank: stage 1's sky and the scene's cube and ground.
std::map<std::string, Bytes> bankFiles() {
  return {{"system/model/sky01.efo", vrtest::skyDatabase("sky01", {kCloud[0], kCloud[1], kCloud[2], 255})},
          {"system/model/presented.efo", vrtest::casterScene()}};
}

_sVector3d unit(const _sVector3d& v) { return v / length(v); }

class PresentedFrame : public vrtest::PresentationGLSuite {
 protected:
  void SetUp() override {
    PresentationGLSuite::SetUp();
    if (IsSkipped()) return;
    m_root = std::make_unique<vrtest::GameShaderRoot>("presented_frame");
    banks = std::make_unique<vrbBankManager>();
    ASSERT_TRUE(
        banks->openFileXaf(vrbBankManager::BANK_SYSTEM, banktest::pack(dir, "system.xaf", bankFiles()).c_str()));
    g_pBankManager = banks.get();
    loop.m_iStage = 1;
    pGameLoop = &loop;
    // The main object's base task manager and the game loop's own, where the
    // play loop's tasks live.
    ov::_sIdManager::initialize();
    base = std::make_unique<_acpTaskManager>();
    base->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    loop.init();
  }
  void TearDown() override {
    if (!IsSkipped()) {
      loop.finish();
      base.reset();
      pGameLoop = nullptr;
      g_pBankManager = nullptr;
      banks.reset();
      m_root.reset();
    }
    PresentationGLSuite::TearDown();
  }

  // The back buffer's colour (HDR, bottom row first) at a pixel of the
  // render region, origin bottom left.
  static std::vector<f32> backTexel(int x, int y) {
    const ov::_sSerial::_sTexture* t = g_pShader->m_pBackColorTexture;
    std::vector<f32> texels(static_cast<size_t>(BACK_MAP_SIZE_X) * BACK_MAP_SIZE_Y * 4);
    ov::g_gl.glBindTexture(GL_TEXTURE_2D, t->glTextureID);
    ov::g_gl.glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
    const size_t at = (static_cast<size_t>(y) * BACK_MAP_SIZE_X + static_cast<size_t>(x)) * 4;
    return {texels[at], texels[at + 1], texels[at + 2]};
  }
  // The window's green at (x, y), origin top left.
  static int green(int x, int y) {
    std::vector<u8> rgba(4);
    ov::g_gl.glReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba[1];
  }
  // Pixels of a coarse grid over one half of the window (0 the left, 1 the
  // right) that are not black.
  static int litPixels(const std::vector<u8>& frame, int half) {
    int lit = 0;
    for (int y = 8; y < kHeight; y += 16) {
      for (int x = half * kWidth / 2 + 8; x < (half + 1) * kWidth / 2; x += 16) {
        const u8* p = &frame[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
        lit += p[0] + p[1] + p[2] > 0;
      }
    }
    return lit;
  }

  std::unique_ptr<vrtest::GameShaderRoot> m_root;
  vrtest::TempDir dir{"presented_frame"};
  std::unique_ptr<vrbBankManager> banks;
  std::unique_ptr<_acpTaskManager> base;
  usrGameLoop loop;
};

TEST_F(PresentedFrame, TheRideOverStageOneShowsItsSkyAndTheCubesShadowOverTheWholeWindow) {
  vrtest::PresentationStack stack(vrtest::PresentationStack::kRenderTargets);
  frameOffset(0);
  // The play loop builds the stage on its first frame (stage manager,
  // vehicle, stage environment, cameras) and runs its drivers every frame.
  MainGameLoop play;
  play.init();

  ov::_sStandardModel cube, ground;
  ASSERT_EQ(banks->initModel(&cube, "presented.efo", 0), 1);
  ASSERT_EQ(banks->initModel(&ground, "presented.efo", 1), 1);
  const ov::_sShader* receiving = m_root->set().manager().getShaderByName("VRB_baseTexture_HVC_SR");
  ASSERT_NE(receiving, nullptr);
  for (ov::_sModel* m : {&cube, &ground})
    m->getShapeHeader()->getShape(0)->state->pShader = const_cast<ov::_sShader*>(receiving);
  setStateShadowCasterReceiver(&cube, false);
  setStateShadowReceiver(&ground, false);
  _sMatrix34 groundWorld{{{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}}};  // the quad lying in y = 0
  _sMatrix34 cubeWorld = _sMatrix34::unit;
  ground.entryWorldMatrix(&groundWorld);
  cube.entryWorldMatrix(&cubeWorld);

  // The cube rides along, placed so that its centre's shadow falls on the
  // ground ahead of the vehicle under the sun of this frame. The stand-in
  // vehicle moves along -z, its eye above its course point.
  _sVector3d light{0, -1, 0}, shadow{}, course{};
  auto game = [&] {
    play.exec();
    stack.layer(8)->addModel(&ground);
    stack.layer(8)->addModel(&cube);
  };
  for (int i = 0; i < kFrames; ++i) {
    course = {0, 0, -kSpeed * static_cast<f32>(i)};
    if (g_pVehicle != nullptr) {
      g_pVehicle->m_vCoursePos = course;
      g_pVehicle->m_vEyePos = course + _sVector3d{0, kEyeHeight, 0};
    }
    shadow = course + _sVector3d{0, 0, -kShadowAhead};
    const _sVector3d centre = shadow - (kCubeHeight / -light.y) * light;
    cubeWorld.m[0][3] = centre.x;
    cubeWorld.m[1][3] = centre.y;
    cubeWorld.m[2][3] = centre.z;
    frame(stack, game);
    light = unit(stack.main.m_pLightManager->m_pMainLight->vDirection);
    ASSERT_LT(light.y, -0.1f) << "the sun is above the horizon";
  }
  ASSERT_NE(g_pStage, nullptr);
  EXPECT_EQ(g_pStage->m_iSkyType, 1);
  ASSERT_NE(g_pStage->skyModel().getShapeHeader(), nullptr);
  EXPECT_EQ(stack.cameras().m_iCurrentIndex, acpCameraManager::CAMERA_GAME);
  const std::vector<u8> picture =
      vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/presented_frame.png");

  // The picture over the whole window, the cabinet's one wide screen: both
  // halves lit.
  EXPECT_GT(litPixels(picture, 0), 64 * 48 * 9 / 10);
  EXPECT_GT(litPixels(picture, 1), 64 * 48 * 9 / 10);

  // The sky above the horizon: the back buffer holds what the sky program
  // gives for this frame's scattering terms along the direction from the
  // dome's centre to the point seen.
  const acpCamera& camera = *stack.cameras().getCamera(acpCameraManager::CAMERA_GAME);
  const f32 ndcY = 0.7f;
  const int bx = BACK_MAP_SIZE_X_NOW / 2,
            by = static_cast<int>((ndcY + 1) * 0.5f * static_cast<f32>(BACK_MAP_SIZE_Y_NOW));
  const f32 ndc[4] = {(static_cast<f32>(bx) + 0.5f) / static_cast<f32>(BACK_MAP_SIZE_X_NOW) * 2 - 1,
                      (static_cast<f32>(by) + 0.5f) / static_cast<f32>(BACK_MAP_SIZE_Y_NOW) * 2 - 1, 0.5f, 1};
  f32 p[4];
  for (int r = 0; r < 4; ++r) {
    p[r] = 0;
    for (int c = 0; c < 4; ++c) p[r] += camera.m_mtxViewProjInv.m[r][c] * ndc[c];
  }
  const _sVector3d eye = camera.vPosition;
  const _sVector3d ray = unit(_sVector3d{p[0] / p[3], p[1] / p[3], p[2] / p[3]} - eye);
  // Where the ray leaves the sky box around the vehicle.
  const _sVector3d fromCentre = eye - course;
  f32 t = 1e30f;
  const f32 o[3] = {fromCentre.x, fromCentre.y, fromCentre.z}, u[3] = {ray.x, ray.y, ray.z};
  for (int a = 0; a < 3; ++a) {
    if (std::fabs(u[a]) > 1e-6f) t = std::min(t, ((u[a] > 0 ? vrtest::kSkyHalf : -vrtest::kSkyHalf) - o[a]) / u[a]);
  }
  const _sVector3d dome = unit(fromCentre + t * ray);
  const f32 d[3] = {dome.x, dome.y, dome.z};
  const std::vector<f32> sky = backTexel(bx, by);
  for (int ch = 0; ch < 3; ++ch) {
    const f32 want = vrtest::skyChannel(*g_pShader->m_pLightScattering, ch, d, kCloud[ch] / 255.0f);
    EXPECT_NEAR(sky[ch], want, 0.02f * want + 0.005f) << "channel " << ch;
  }

  // The ground where the cube's centre falls along the light is darker than
  // the ground nearer the vehicle (getProject gives the window's pixel: the
  // picture spans the window).
  auto onScreen = [&](const _sVector3d& at) {
    _sVector3d s;
    camera.getProject(&s, &at, nullptr);
    return std::pair<int, int>{static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y))};
  };
  const auto [sx, sy] = onScreen(shadow);
  const auto [bx2, by2] = onScreen(shadow + _sVector3d{0, 0, 8});  // nearer the vehicle, in the sun
  const int shaded = green(sx, sy), beside = green(bx2, by2);
  EXPECT_LE(shaded + kShadowMargin, beside)
      << "shadow " << shaded << " at " << sx << "," << sy << ", beside " << beside;

  // The main layers keep their window-facing viewport through the frames
  // (GL alone narrows to the render-size corner): the game's screen
  // projections read it, so the shadow's point lands on the game view's pixel
  // where the picture shows the shadow, and a point ahead on the camera's
  // axis at the window's centre in sprite space (the sights, the auto-player).
  stack.main.m_pSceneManager8 = stack.layer(8);
  for (int layer : {10, 8}) {
    s32 vx = -1, vy = -1, vw = 0, vh = 0;
    stack.layer(layer)->getViewport(&vx, &vy, &vw, &vh);
    EXPECT_EQ(std::vector<s32>({vx, vy, vw, vh}), std::vector<s32>({0, 0, kWidth, kHeight})) << "layer " << layer;
  }
  _sVector3d seen, inView;
  camera.getProject(&seen, &shadow, nullptr);
  VRBEnemyBase::getProjectXYZ(&inView, &shadow, -1, nullptr);
  EXPECT_NEAR(inView.x, seen.x, 0.5f);
  EXPECT_NEAR(inView.y, seen.y, 0.5f);
  EXPECT_NEAR(inView.x, static_cast<f32>(sx), 1.0f);
  const _sVector3d ahead = camera.vPosition + 20.0f * unit(camera.vDirection);
  _sVector3d sprite;
  VRBEnemyBase::getProjectSprite(&sprite, &ahead, -1, nullptr);
  EXPECT_NEAR(sprite.x, kWidth / 2.0f, 0.5f);
  EXPECT_NEAR(sprite.y, kHeight / 2.0f, 0.5f);

  // The riders turn to the rear: the screen manager (made with the seat
  // manager) moves the frame offset to 1; the picture stays over the whole
  // window.
  ASSERT_NE(g_pScreenManager, nullptr);
  g_pScreenManager->m_iScreenState = 1;
  for (int i = 0; i < 200 && g_pShader->m_fFrameOffset < 1.0f; ++i) frame(stack, game);
  ASSERT_EQ(g_pShader->m_fFrameOffset, 1.0f);
  for (int i = 0; i < 2; ++i) frame(stack, game);
  const std::vector<u8> right =
      vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/presented_frame_right.png");
  EXPECT_GT(litPixels(right, 0), 64 * 48 * 9 / 10);
  EXPECT_GT(litPixels(right, 1), 64 * 48 * 9 / 10);

  // The stage ends: the play loop takes its objects down.
  play.finish();
  EXPECT_EQ(g_pStage, nullptr);
  delete_CollisionManager();
}

}  // namespace

}  // namespace presented_frame_gl_test
