// The ride vehicle's jeep drawn under Xvfb in the game's own frame: the
// fixture jeep (an unlit box of the fixture's colour) at the vehicle's world
// matrix shows where it projects, seen from the riders' eye, and nothing of
// it shows once the vehicle walks. The frames are kept as pictures for a
// person to look at.
#include <gtest/gtest.h>

// The suite first: its scene database headers must come before the window
// system's, which define names they use.
#include "game/presentation/tests/PresentationGLSuite.h"
// The bank fixtures before the input layer's headers, whose window-system
// names collide with the engine's.
#include "game/shell/tests/BankFixtures.h"

#include <stdlib.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/task/IdManager.h"
#include "game/player/Vehicle.h"
#include "game/presentation/tests/GameShaders.h"
#include "testkit/TempDir.h"

namespace vehicle_picture_gl_test {

namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

// The window of this test program (the other pictures share it).
constexpr int kWidth = 2048, kHeight = 768;
[[maybe_unused]] const bool kWindow = (vrtest::requestSceneGraphicsWindow(kWidth, kHeight), true);
[[maybe_unused]] const bool kOneThread = (setenv("LP_NUM_THREADS", "0", 0), true);

constexpr ov::_sSerial::_sColor8 kJeepColour = {40, 220, 60, 255};  // blue, green, red, alpha

// The jeep: one unlit box, 3 across, 1 high, 5 long, with its hood node.
banktest::Bytes jeepModel() {
  ov::sdb::SceneBuilder b("su_jeep01");
  auto* material = b.addMaterial("su_jeep01_material", {.lightingModel = 0, .emission = kJeepColour, .shaderDesc = 2});
  ov::sdb::Mesh box = b.addBox("su_jeep01_box", {.size = {3.0f, 1.0f, 5.0f}});
  auto* header = b.addShapeHeader("su_jeep01_shape", {{box, material}});
  auto* skeleton = b.addSkeleton("su_jeep01");
  b.addBone(skeleton, "root", {.shapeHeader = header});
  b.addBone(skeleton, "hood", {.parent = "root", .translation = {0.0f, 0.5f, 2.0f}});
  return b.bytes();
}

class VehiclePicture : public vrtest::PresentationGLSuite {
 protected:
  void SetUp() override {
    PresentationGLSuite::SetUp();
    if (IsSkipped()) return;
    m_root = std::make_unique<vrtest::GameShaderRoot>("vehicle_picture");
    ov::_sIdManager::initialize();
    m_banks = std::make_unique<vrbBankManager>();
    ASSERT_TRUE(m_banks->openFileXaf(vrbBankManager::BANK_SYSTEM,
                                     banktest::pack(m_dir, "veh.xaf", {{"veh/su_jeep01.efo", jeepModel()}}).c_str()));
    g_pBankManager = m_banks.get();
    m_banks->load("veh/", false);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      g_pBankManager = nullptr;
      m_banks.reset();
      ov::_sSerial::_sSceneDatabase::killOccupants();
      m_root.reset();
    }
    PresentationGLSuite::TearDown();
  }

  // The view from the vehicle's eye looking down -z; the vehicle draws.
  void frame(vrtest::PresentationStack& stack, acpVehicle& vehicle) {
    PresentationGLSuite::frame(stack, [&] {
      acpCamera& view = *stack.cameras().getCamera(acpCameraManager::CAMERA_NORM);
      view.vPosition = vehicle.m_vEyePos;
      view.vTarget = {vehicle.m_vEyePos.x, vehicle.m_vEyePos.y, vehicle.m_vEyePos.z - 100.0f};
      view.setLookAt();
      view.updateViewFrustum();
      vehicle.put();
    });
  }
  std::vector<u8> picture(const char* name) const {
    return vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/" + name);
  }
  static const u8* pixel(const std::vector<u8>& frame, std::pair<int, int> at) {
    return &frame[(static_cast<size_t>(at.second) * kWidth + static_cast<size_t>(at.first)) * 4];
  }

  std::unique_ptr<vrtest::GameShaderRoot> m_root;
  vrtest::TempDir m_dir{"vehicle_picture"};
  std::unique_ptr<vrbBankManager> m_banks;
};

TEST_F(VehiclePicture, TheJeepShowsWhereItsHoodProjectsAndNotOnAWalk) {
  vrtest::PresentationStack stack;
  g_pShader->setFrameClearFinal(false);
  stack.main.m_pSceneManager8 = stack.layer(8);
  frameOffset(0);
  acpVehicle vehicle;
  vehicle.init(1);
  ASSERT_TRUE(vehicle.m_bTree);
  ASSERT_EQ(vehicle.m_iKind, acpVehicle::KIND_JEEP);
  // The jeep 12 ahead of the eye and a little below it, turned a little.
  vehicle.m_vEyePos = {0.0f, 3.0f, 0.0f};
  const f32 c = std::cos(0.3f), s = std::sin(0.3f);
  vehicle.m_mtxPlaced = _sMatrix34{{{c, 0, s, 1.0f}, {0, 1, 0, 0.0f}, {-s, 0, c, -12.0f}}};
  frame(stack, vehicle);
  frame(stack, vehicle);  // drawn by the engine in the frame after
  const std::vector<u8> shown = picture("vehicle_jeep.png");
  // The hood: 2 along the jeep's z and 0.5 up from its origin.
  const _sVector3d hood = {1.0f + 2.0f * s, 0.5f, -12.0f + 2.0f * c};
  _sVector3d p;
  stack.cameras().getCamera(acpCameraManager::CAMERA_NORM)->getProject(&p, &hood, nullptr);
  const std::pair<int, int> at{static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
  ASSERT_TRUE(at.first > 0 && at.first < kWidth && at.second > kHeight / 2 && at.second < kHeight)
      << at.first << "," << at.second;
  const int colour[3] = {kJeepColour.r, kJeepColour.g, kJeepColour.b};
  EXPECT_TRUE(vrtest::nearColour(pixel(shown, at), at.first, at.second, colour));
  const std::pair<int, int> empty{kWidth / 2, 10};
  const std::vector<u8> clear(pixel(shown, empty), pixel(shown, empty) + 4);

  vehicle.m_iKind = acpVehicle::KIND_WALK;
  frame(stack, vehicle);
  frame(stack, vehicle);
  const std::vector<u8> walking = picture("vehicle_walk.png");
  const int background[3] = {clear[0], clear[1], clear[2]};
  EXPECT_TRUE(vrtest::nearColour(pixel(walking, at), at.first, at.second, background));
}

}  // namespace

}  // namespace vehicle_picture_gl_test
