// The instanced batch drawn under Xvfb in the game's own frame: three
// variants of a fixture database (unlit boxes of three colours) at known
// matrices show their colours where their centres project, one variant twice
// from one model, and the background where nothing was added. The frame is
// kept as a picture for a person to look at.
#include <gtest/gtest.h>

// The suite first: its scene database headers must come before the window
// system's, which define names they use.
#include "game/presentation/tests/PresentationGLSuite.h"

#include <stdlib.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/task/IdManager.h"
#include "game/enemy/EnemyModelPtn.h"
#include "game/presentation/tests/GameShaders.h"

namespace model_ptn_picture_gl_test {

namespace {

using ov::_sSerial::_sColor8;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

// The window of this test program.
constexpr int kWidth = 2048, kHeight = 768;
[[maybe_unused]] const bool kWindow = (vrtest::requestSceneGraphicsWindow(kWidth, kHeight), true);
[[maybe_unused]] const bool kOneThread = (setenv("LP_NUM_THREADS", "0", 0), true);

// The variants' colours (red, green, blue, alpha), one model each.
const _sColor8 kColours[] = {{230, 40, 40, 255}, {40, 200, 60, 255}, {50, 70, 240, 255}, {240, 220, 30, 255}};

// Four unlit boxes of 1.5 each way, one model per colour.
std::vector<u8> batchModels() {
  ov::sdb::SceneBuilder b("em_batch");
  int n = 0;
  for (const _sColor8& colour : kColours) {
    const std::string name = "em_batch_" + std::to_string(n++);
    auto* material = b.addMaterial(name + "_material", {.lightingModel = 0, .emission = colour, .shaderDesc = 2});
    ov::sdb::Mesh box = b.addBox(name + "_box", {.size = {1.5f, 1.5f, 1.5f}});
    auto* header = b.addShapeHeader(name + "_shape", {{box, material}});
    b.addBone(b.addSkeleton(name), "root", {.shapeHeader = header});
  }
  return b.bytes();
}

class ModelPtnPicture : public vrtest::PresentationGLSuite {
 protected:
  void SetUp() override {
    PresentationGLSuite::SetUp();
    if (IsSkipped()) return;
    m_root = std::make_unique<vrtest::GameShaderRoot>("model_ptn_picture");
    ov::_sIdManager::initialize();
  }
  void TearDown() override {
    if (!IsSkipped()) {
      ov::_sSerial::_sSceneDatabase::killOccupants();
      m_root.reset();
    }
    PresentationGLSuite::TearDown();
  }
  static const u8* pixel(const std::vector<u8>& frame, std::pair<int, int> at) {
    return &frame[(static_cast<size_t>(at.second) * kWidth + static_cast<size_t>(at.first)) * 4];
  }

  std::unique_ptr<vrtest::GameShaderRoot> m_root;
};

TEST_F(ModelPtnPicture, ThreeVariantsShowTheirColoursWhereTheirInstancesProject) {
  vrtest::PresentationStack stack;
  g_pShader->setFrameClearFinal(false);
  stack.main.m_pSceneManager8 = stack.layer(8);
  frameOffset(0);
  ov::_sSerial::_sSceneDatabase* db = vrtest::load(batchModels());
  ASSERT_NE(db, nullptr);
  VRBModelPtnInst batch;
  batch.init(db, 0, 4, 8);

  // Variant 0 twice, variants 1 and 2 once, variant 3 not at all: a row of
  // boxes 20 ahead of the eye, the last place left empty.
  struct Place {
    int variant;
    _sVector3d at;
  };
  const Place places[] = {{0, {-6, 0, -20}}, {1, {-2, 0, -20}}, {2, {2, 0, -20}}, {0, {6, 0, -20}}};
  const _sVector3d empty{10, 0, -20};
  const auto put = [&] {
    acpCamera& view = *stack.cameras().getCamera(acpCameraManager::CAMERA_NORM);
    view.vPosition = {0, 0, 0};
    view.vTarget = {0, 0, -100};
    view.setLookAt();
    view.updateViewFrustum();
    batch.clearInstance();
    for (const Place& p : places) {
      const _sMatrix34 m{{{1, 0, 0, p.at.x}, {0, 1, 0, p.at.y}, {0, 0, 1, p.at.z}}};
      batch.addModel(p.variant, &m);
    }
    batch.draw();
  };
  frame(stack, put);
  frame(stack, put);  // drawn by the engine in the frame after
  EXPECT_EQ(batch.getInstanceNum(0), 2);
  const std::vector<u8> shown = vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/model_ptn_batch.png");

  const acpCamera& view = *stack.cameras().getCamera(acpCameraManager::CAMERA_NORM);
  const auto projected = [&](const _sVector3d& at) {
    _sVector3d p;
    view.getProject(&p, &at, nullptr);
    return std::pair<int, int>{static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
  };
  for (const Place& p : places) {
    const std::pair<int, int> at = projected(p.at);
    SCOPED_TRACE(p.variant);
    ASSERT_TRUE(at.first > 0 && at.first < kWidth && at.second > 0 && at.second < kHeight)
        << at.first << "," << at.second;
    const _sColor8& c = kColours[p.variant];
    const int colour[3] = {c.r, c.g, c.b};
    EXPECT_TRUE(vrtest::nearColour(pixel(shown, at), at.first, at.second, colour));
  }
  // Where the unused variant would stand, the background shows (the corner's colour).
  const std::pair<int, int> gap = projected(empty);
  const std::pair<int, int> corner = projected({14, 6, -20});
  const u8* bg = pixel(shown, corner);
  const int background[3] = {bg[0], bg[1], bg[2]};
  EXPECT_TRUE(vrtest::nearColour(pixel(shown, gap), gap.first, gap.second, background));
}

}  // namespace

}  // namespace model_ptn_picture_gl_test
