// The plant boss drawn under Xvfb in the game's own frame after its
// build-up, on fixture models of unlit boxes: a green stalk of five joints,
// its six purple arm bulbs, the yellow large flower and the red small
// flower (its box beside its root). Where the stalk's joints, the bulbs in
// front of it and the flowers project, their colours show; the frame is
// kept as a picture for a person to look at. The stalk has no animations
// here: its start step reads frame -1.
#include <gtest/gtest.h>

// The boss's headers first: the window system's headers, which the suite
// brings, define names they use.
#include "game/enemy/plant/EnemyPlantChild.h"
#include "game/enemy/plant/EnemyPlantFactories.h"
#include "game/enemy/plant/EnemyPlantParts.h"
// Then the suite: its scene database headers must come before the window
// system's.
#include "game/presentation/tests/PresentationGLSuite.h"

#include <stdlib.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/database/tools/SceneBuilder.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyManager.h"
#include "game/presentation/tests/GameShaders.h"
#include "game/shell/TaskSystem.h"
#include "game/shell/tests/BankFixtures.h"

namespace plant_boss_picture_gl_test {

namespace {

using ov::_sSerial::_sColor8;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

constexpr int kWidth = 2048, kHeight = 768;
[[maybe_unused]] const bool kWindow = (vrtest::requestSceneGraphicsWindow(kWidth, kHeight), true);
// The software renderer draws on the test's own thread: the dynamic TLS of
// its worker threads trips the leak checker's thread scan at exit.
[[maybe_unused]] const bool kOneThread = (setenv("LP_NUM_THREADS", "0", 0), true);

const _sColor8 kStalk = {40, 200, 60, 255}, kBulb = {160, 60, 200, 255}, kLarge = {240, 220, 30, 255},
               kSmall = {230, 40, 40, 255};
// The stalk's joints above its root.
const std::pair<const char*, float> kStalkJoints[] = {
    {"j_pelvis", 10}, {"j_stalk_1", 25}, {"j_stalk_2", 40}, {"j_stalk_3", 55}, {"j_stalk_4", 70}};
constexpr float kSmallAside = 20.0f;  // the small flower's box beside its root

// A model of unlit boxes: bone name, parent, translation, box size (0: none).
struct Bone {
  std::string name, parent;
  _sVector3d at;
  float box;
};
std::vector<u8> boxes(const std::string& name, const _sColor8& colour, const std::vector<Bone>& bones) {
  ov::sdb::SceneBuilder b(name);
  auto* material = b.addMaterial(name + "_material", {.lightingModel = 0, .emission = colour, .shaderDesc = 2});
  auto* skeleton = b.addSkeleton(name);
  for (const Bone& bone : bones) {
    ov::_sSerial::_sShapeHeader* shape = nullptr;
    if (bone.box > 0.0f) {
      ov::sdb::Mesh mesh = b.addBox(name + "_" + bone.name + "_box", {.size = {bone.box, bone.box, bone.box}});
      shape = b.addShapeHeader(name + "_" + bone.name + "_shape", {{mesh, material}});
    }
    b.addBone(skeleton, bone.name, {.parent = bone.parent, .shapeHeader = shape, .translation = bone.at});
  }
  return b.bytes();
}

class PlantBossPicture : public vrtest::PresentationGLSuite {
 protected:
  void SetUp() override {
    PresentationGLSuite::SetUp();
    if (IsSkipped()) return;
    m_root = std::make_unique<vrtest::GameShaderRoot>("plant_boss_picture");
    ov::_sIdManager::initialize();
    m_tasks = std::make_unique<_acpTaskManager>();
    m_tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    ixo::AnimDatabase::initialize(ixo::AnimDatabase::kDefaultSlots);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      m_bank.reset();
      m_tasks.reset();
      m_root.reset();
    }
    PresentationGLSuite::TearDown();
  }
  static const u8* pixel(const std::vector<u8>& frame, std::pair<int, int> at) {
    return &frame[(static_cast<size_t>(at.second) * kWidth + static_cast<size_t>(at.first)) * 4];
  }
  void openBank() {
    m_bank = std::make_unique<banktest::MountedBank>("plant_picture");
    std::vector<Bone> stalk = {{"offset", "", {0, 0, 0}, 0}};
    for (const auto& [joint, height] : kStalkJoints) stalk.push_back({joint, "offset", {0, height, 0}, 8.0f});
    m_bank->add("system/model/su_plant_stalk.efo", boxes("su_plant_stalk", kStalk, stalk));
    m_bank->add("system/model/su_plant_syokusyu_moto.efo",
                boxes("su_plant_syokusyu_moto", kBulb, {{"root", "", {0, 0, 0}, 5.0f}}));
    m_bank->add("system/model/su_plant_flower_l.efo",
                boxes("su_plant_flower_l", kLarge, {{"offset", "", {0, 0, 0}, 12.0f}}));
    m_bank->add("system/model/su_plant_flower_s.efo",
                boxes("su_plant_flower_s", kSmall,
                      {{"offset", "", {0, 0, 0}, 0}, {"j_pelvis", "offset", {kSmallAside, 0, 0}, 8.0f}}));
    ASSERT_TRUE(m_bank->open());
  }

  std::unique_ptr<vrtest::GameShaderRoot> m_root;
  std::unique_ptr<_acpTaskManager> m_tasks;
  std::unique_ptr<banktest::MountedBank> m_bank;
};

TEST_F(PlantBossPicture, TheStalkItsBulbsAndItsFlowersShowWhereTheyStand) {
  vrtest::PresentationStack stack;
  g_pShader->setFrameClearFinal(false);
  stack.main.m_pSceneManager8 = stack.layer(8);
  frameOffset(0);
  // The models once the shader frame is up: their render states take its
  // shaders as they load.
  openBank();
  // The view and the game camera before the stalk, looking at its middle.
  const auto look = [&] {
    acpCamera& view = *stack.cameras().getCamera(acpCameraManager::CAMERA_NORM);
    view.vPosition = {0, 45, -200};
    view.vTarget = {0, 45, -346};
    view.setLookAt();
    view.updateViewFrustum();
    acpCamera& game = *stack.cameras().getCamera(acpCameraManager::CAMERA_GAME);
    game.vPosition = view.vPosition;
    game.vTarget = view.vTarget;
    game.mtxView = view.mtxView;
    game.m_mtxViewInv = view.m_mtxViewInv;
    game.m_iActive = 1;
  };
  look();
  new_EnemyManager();
  VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
  new_CollisionManager();

  auto* boss = static_cast<TEnemyBossPlant*>(new_EnemyBossPlant(_sMatrix34::unit, nullptr));
  ASSERT_NE(boss, nullptr);
  for (int n = 0; n < 24; ++n) {
    frame(stack, [&] {
      look();
      m_tasks->execute();
    });
  }
  ASSERT_TRUE(boss->ready);
  EXPECT_EQ(boss->cur_frame, -1.0f) << "no animation plays";
  const std::vector<u8> shown =
      vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/plant_boss_built_up.png");

  const acpCamera& view = *stack.cameras().getCamera(acpCameraManager::CAMERA_NORM);
  const auto projected = [&](const _sVector3d& at) {
    _sVector3d p;
    view.getProject(&p, &at, nullptr);
    return std::pair<int, int>{static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
  };
  const auto expectColour = [&](const _sVector3d& at, const _sColor8& c, const char* what) {
    const std::pair<int, int> xy = projected(at);
    SCOPED_TRACE(what);
    ASSERT_TRUE(xy.first > 0 && xy.first < kWidth && xy.second > 0 && xy.second < kHeight)
        << xy.first << "," << xy.second;
    const int colour[3] = {c.r, c.g, c.b};
    EXPECT_TRUE(vrtest::nearColour(pixel(shown, xy), xy.first, xy.second, colour));
  };
  const _sVector3d root = boss->pos;
  // "j_stalk_3" stands behind the bulb of slot 2, which hangs in front of it.
  for (const auto& [joint, height] : kStalkJoints) {
    const bool hidden = std::string(joint) == "j_stalk_3";
    expectColour(root + _sVector3d{0, height, 0}, hidden ? kBulb : kStalk, joint);
  }
  // The bulbs whose centre lies in front of the stalk's boxes (model z
  // toward the camera, which looks straight at the stalk).
  int bulbsShown = 0;
  for (int i = 0; i < TEnemyBossPlant::kArmACount; ++i) {
    const _sMatrix34& m = boss->arm_base[i].tree.mtxBase;
    const _sVector3d at = {m.m[0][3], m.m[1][3], m.m[2][3]};
    if (at.z < root.z) continue;  // behind the stalk
    expectColour(at, kBulb, ("bulb " + std::to_string(i)).c_str());
    ++bulbsShown;
  }
  EXPECT_GE(bulbsShown, 2);
  // The flowers hang on the stalk's root ("offset"): the large one's box
  // there, the small one's beside it.
  expectColour(root, kLarge, "large flower");
  expectColour(root + _sVector3d{kSmallAside, 0, 0}, kSmall, "small flower");

  boss = nullptr;
  delete_CollisionManager();
  delete_EnemyManager();
}

}  // namespace

}  // namespace plant_boss_picture_gl_test
