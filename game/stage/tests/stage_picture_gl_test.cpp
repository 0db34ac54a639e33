// Stage 1 drawn under Xvfb from the stage-data tool's files, read through the
// bank manager: the first displayed area's box in front of the eye and,
// beyond the displayed areas, the level-of-detail picture standing across
// the course in its texture's colour; with every area ahead displayed the
// picture is gone. The frames are kept as pictures for a person to look at.
#include <gtest/gtest.h>

// The suite first: its scene database headers must come before the window
// system's, which define names they use.
#include "game/presentation/tests/PresentationGLSuite.h"
// The bank fixtures before the input layer's headers (through the stage
// manager's neighbours), whose window-system names collide with the
// engine's.
#include "game/shell/tests/BankFixtures.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/scene/SceneManager.h"
#include "game/player/Vehicle.h"
#include "game/presentation/tests/GameShaders.h"
#include "game/stage/StageManager.h"
#include "game/stage/StageTable.h"
#include "game/stage/tools/StageData.h"
#include "testkit/TempDir.h"

namespace stage_picture_gl_test {

namespace {

using ov::_sSerial::_sVector3d;

constexpr int kWidth = 2048, kHeight = 768;
[[maybe_unused]] const bool kWindow = (vrtest::requestSceneGraphicsWindow(kWidth, kHeight), true);
// The software renderer draws on the test's own thread: the dynamic TLS of
// its worker threads trips the leak checker's thread scan at exit.
[[maybe_unused]] const bool kOneThread = (setenv("LP_NUM_THREADS", "0", 0), true);

// A slot without ground: the picture needs none.
VRBCollisionModule* noGround(const char*) { return nullptr; }

class StagePicture : public vrtest::PresentationGLSuite {
 protected:
  void SetUp() override {
    PresentationGLSuite::SetUp();
    if (IsSkipped()) return;
    // The areas' trees take the game's shadow-receiving shaders.
    m_root = std::make_unique<vrtest::GameShaderRoot>("stage_picture");
    vrbStageTools::StageArchive files;
    ASSERT_GT(vrbStageTools::addStageData(1, files), 0);
    std::string error;
    const std::string archive = dir.file("bank_stage1.xaf");
    ASSERT_TRUE(files.pack(dir.file("work"), archive, &error)) << error;
    banks = std::make_unique<vrbBankManager>();
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_STAGE1, archive.c_str())) << archive;
    g_pBankManager = banks.get();
    g_pVehicle = &vehicle;
    VRBStageManager::setGroundMaker(noGround);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      VRBStageManager::setGroundMaker(nullptr);
      g_pVehicle = nullptr;
      g_pBankManager = nullptr;
      banks.reset();
      m_root.reset();
      ov::_sSerial::_sSceneDatabase::killOccupants();
    }
    PresentationGLSuite::TearDown();
  }

  // Where a world point shows in the window, origin top left.
  static std::pair<int, int> onScreen(const acpCamera& camera, const _sVector3d& at) {
    _sVector3d s;
    camera.getProject(&s, &at, nullptr);
    return {static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y))};
  }
  // The DXT1 image keeps a solid colour at 5-6-5 bits.
  static int quantised(u8 channel, int bits) {
    const int levels = (1 << bits) - 1;
    return static_cast<int>(std::lround(std::lround(channel * levels / 255.0) * 255.0 / levels));
  }

  std::unique_ptr<vrtest::GameShaderRoot> m_root;
  vrtest::TempDir dir{"stage_picture"};
  std::unique_ptr<vrbBankManager> banks;
  acpVehicle vehicle;
};

TEST_F(StagePicture, TheFirstAreasBoxStandsBeforeTheLevelOfDetailPictureBeyondTheDisplayedAreas) {
  vrtest::PresentationStack stack;
  // Layer 2 keeps the window: nothing composes the layers into it here.
  g_pShader->setFrameClearFinal(false);
  stack.main.m_pSceneManager8 = stack.layer(8);
  frameOffset(0);
  VRBStageManager stage;
  stage.init(1, 0);
  const VRBStageLOD& lod = stage.m_lod;
  ASSERT_NE(lod.m_front.texture, nullptr) << "no level-of-detail picture ahead";

  // The eye at the height of the first area's box (a unit cube on its
  // origin), three and a half in front of it, looking along the course
  // (+z): the box hides the foot of the picture standing across the
  // course beyond the three displayed areas.
  acpCamera& camera = *stack.cameras().getCamera(acpCameraManager::CAMERA_NORM);
  auto draw = [&](const char* picture) {
    camera.vPosition = {0.0f, 0.0f, -4.0f};  // `eye` below
    camera.vTarget = {0.0f, 0.0f, 100.0f};
    camera.setLookAt();
    camera.updateViewFrustum();
    frame(stack, [&] { stage.put(); });
    return vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/" + picture);
  };
  const std::vector<u8> ahead = draw("stage_lod.png");
  ASSERT_EQ(stack.cameras().m_iCurrentIndex, acpCameraManager::CAMERA_NORM);

  // The picture's quad: its corners' middle far ahead, its foot on the
  // course; drawn in its texture's colour.
  _sVector3d middle{0, 0, 0};
  f32 foot = 1e30f;
  for (const VRBStageLOD::Vertex& v : lod.m_front.vertex) {
    middle = middle + _sVector3d{v.x, v.y, v.z} * 0.25f;
    foot = std::min(foot, v.y);
  }
  ASSERT_GT(middle.z, 1000.0f);
  const _sm_lod_tbl* table = getLodTbl(stage.getStageAreaDataPtr(3)->pArea);
  ASSERT_TRUE(table != nullptr && table->front != nullptr);
  const std::vector<u8> c = vrbStageTools::lodColour(table->front->texture);
  const int want[3] = {quantised(c[0], 5), quantised(c[1], 6), quantised(c[2], 5)};
  auto pictureAt = [&](const std::vector<u8>& frame, int x, int y) {
    const u8* p = &frame[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
    return std::abs(p[0] - want[0]) <= 2 && std::abs(p[1] - want[1]) <= 2 && std::abs(p[2] - want[2]) <= 2;
  };

  // The point of the picture straight behind the box (on the line from
  // the eye through it), and one beside it.
  const _sVector3d eye{0.0f, 0.0f, -4.0f}, box{0.0f, 0.3f, -0.5f};
  const _sVector3d behind = eye + (box - eye) * ((middle.z - eye.z) / (box.z - eye.z));
  ASSERT_TRUE(behind.y > foot + 20.0f && behind.y < foot + 380.0f && std::fabs(behind.x - middle.x) < 600.0f)
      << "the box does not stand before the picture: " << behind.x << "," << behind.y;
  const auto [behindX, behindY] = onScreen(camera, behind);
  const auto [besideX, besideY] = onScreen(camera, behind + _sVector3d{middle.x > behind.x ? 300.0f : -300.0f, 0, 0});
  ASSERT_TRUE(behindX > 0 && behindX < kWidth && behindY > 0 && behindY < kHeight) << behindX << "," << behindY;
  ASSERT_TRUE(besideX > 0 && besideX < kWidth) << besideX;
  EXPECT_FALSE(pictureAt(ahead, behindX, behindY)) << "no box before the picture at " << behindX << "," << behindY;
  EXPECT_TRUE(vrtest::nearColour(&ahead[(static_cast<size_t>(besideY) * kWidth + static_cast<size_t>(besideX)) * 4],
                                 besideX, besideY, want));
  // Every area ahead displayed: the picture goes.
  stage.setDisp(4, 2, false, true);
  stage.LODSet();
  EXPECT_EQ(lod.m_front.texture, nullptr);
  const std::vector<u8> all = draw("stage_lod_all.png");
  EXPECT_FALSE(pictureAt(all, besideX, besideY));
}

}  // namespace

}  // namespace stage_picture_gl_test
