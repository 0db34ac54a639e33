// The elephant's motion machine, frame by frame, over a scene object of the
// fixture elephant (nodes "offset" and "j_spine2") with its eight motions
// of set lengths: the stand at the start, the attack that repeats with a
// trample each play, the finish after an attack or at once at rest, the
// chain through the looping attack, and the sway of the eye.
//
// The bank manager's header comes before the input layer's, whose window
// system names collide with the engine's.
#include "game/shell/tests/BankFixtures.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "anim/Animation.h"
#include "anim/SceneObject.h"
#include "audio/frontend/tests/RequestLog.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionManager.h"
#include "game/player/PlayerShot.h"
#include "game/player/Vehicle.h"
#include "game/presentation/tests/PresentationStack.h"
#include "game/shell/TaskSystem.h"

namespace {

using banktest::Bytes;
using V = ov::_sSerial::_sVector3d;

// Frames of motions 1 to 8 (2 and 5 loop).
constexpr int kLength[9] = {0, 10, 20, 12, 8, 15, 6, 9, 7};

Bytes elephant() {
  ov::sdb::SceneBuilder b("su_elephant01");
  auto* material = b.addMaterial("elephant_material", {});
  auto* header = b.addShapeHeader("elephant_box", {{b.addBox("elephant_box"), material}});
  auto* skeleton = b.addSkeleton("su_elephant01");
  b.addBone(skeleton, "root", {.shapeHeader = header});
  b.addBone(skeleton, "j_spine2", {.parent = "root", .translation = {0.0f, 10.0f, 4.0f}});
  b.addBone(skeleton, "offset", {.parent = "j_spine2", .translation = {0.5f, 20.0f, 3.0f}});
  return b.bytes();
}

Bytes motion(const std::string& name, int frames) {
  ixo::writer::Animation a(name, frames, ixo::writer::kEditor);
  return ixo::writer::bytes(a);
}

class ElephantMotions : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_gl = std::make_unique<ov::GLRecorder>();
    ov::_sScene::initialize();
  }
  static void TearDownTestSuite() {
    ov::_sScene::terminate();
    s_gl.reset();
  }
  void SetUp() override {
    stack = std::make_unique<vrtest::PresentationStack>();
    stack->main.m_pSceneManager8 = stack->layer(8);
    ov::_sIdManager::initialize();
    tasks.initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    ixo::AnimDatabase::initialize(ixo::AnimDatabase::kDefaultSlots);
    std::map<std::string, Bytes> files = {{"veh/su_elephant01.efo", elephant()}};
    for (int m = 1; m < kElephantMotions; ++m) {
      files[std::string("veh/") + ElephantAnimDataTbl[m].file] = motion("motion" + std::to_string(m), kLength[m]);
    }
    banks = std::make_unique<vrbBankManager>();
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_SYSTEM, banktest::pack(dir, "veh.xaf", files).c_str()));
    g_pBankManager = banks.get();
    banks->load("veh/", false);
    clearPlayerShotRecords();
    vehicle = std::make_unique<acpVehicle>();
    vehicle->init(5);
    ASSERT_NE(vehicle->m_pElephant, nullptr);
  }
  void TearDown() override {
    vehicle.reset();
    g_pBankManager = nullptr;
    banks.reset();
    clearPlayerShotRecords();
    ov::_sSerial::_sSceneDatabase::killOccupants();
    ixo::AnimDatabase::terminate();
    stack.reset();
  }
  // One frame of the elephant kind: the motion machine and the scene
  // object's animations.
  void frame() {
    vehicle->exec();
    tasks.execute();
  }
  static int bombs() {
    return static_cast<int>(std::count_if(getPlayerShotRecords().begin(), getPlayerShotRecords().end(),
                                          [](const PlayerShotRecord& r) { return r.kind == PlayerShotRecord::ElephantBomb; }));
  }
  static std::vector<u32> cues(const audiotest::RequestLogScope& log) {
    std::vector<u32> out;
    for (const vrbRequestLogEntry& e : log.of("vrbAudio_request_add_base")) out.push_back(e.id);
    return out;
  }
  // Runs until the motion is the given one, at most `limit` frames; the
  // frames taken.
  int until(int motion, int limit = 100) {
    int n = 0;
    while (vehicle->m_iMotionNow != motion && n < limit) {
      frame();
      ++n;
    }
    return n;
  }

  vrtest::TempDir dir{"elephant"};
  std::unique_ptr<vrtest::PresentationStack> stack;
  _acpTaskManager tasks;
  std::unique_ptr<vrbBankManager> banks;
  std::unique_ptr<acpVehicle> vehicle;
  static inline std::unique_ptr<ov::GLRecorder> s_gl;
};

TEST_F(ElephantMotions, TheStandStartsAndAnAttackRepeatsWithATrampleEachPlay) {
  acpVehicle& v = *vehicle;
  EXPECT_EQ(v.m_iKind, acpVehicle::KIND_ELEPHANT);
  frame();
  EXPECT_EQ(v.m_iMotionNow, 1);
  EXPECT_EQ(v.getMotionStatus(), ixo::Animation::STATE_PLAY);
  v.setMotion(2, true);  // running
  frame();
  ASSERT_EQ(v.m_iMotionNow, 2);

  audiotest::RequestLogScope log;
  v.setAnimModeReq(2, 3);
  frame();
  EXPECT_EQ(v.m_iMotionNow, 3) << "the run is cut off";
  EXPECT_EQ(v.m_iMotionPhase, 2);
  EXPECT_EQ(bombs(), 1);
  EXPECT_EQ(cues(log), std::vector<u32>{0x693D00});
  // Each play of the attack brings a trample of its own.
  for (int play = 2; play <= 4; ++play) {
    int n = 0;
    while (bombs() < play && n < 40) {
      frame();
      ++n;
    }
    EXPECT_EQ(bombs(), play);
    EXPECT_EQ(v.m_iMotionNow, 3);
    EXPECT_LE(n, kLength[3] + 1);
  }
  EXPECT_EQ(v.m_iModeReq, 2);

  // The finish waits for the attack's end, with its cue.
  vrbRequestLog_clear();
  v.setAnimModeReq(5, 8);
  frame();
  EXPECT_EQ(v.m_iMotionNow, 3);
  const int waited = until(8);
  EXPECT_GE(waited, 1);
  EXPECT_EQ(v.m_iMotionPhase, 7);
  std::vector<u32> played = cues(log);
  EXPECT_NE(std::find(played.begin(), played.end(), 0x693D01u), played.end());
  // Then the run again.
  until(2);
  EXPECT_EQ(v.m_iMotionPhase, 0);
}

TEST_F(ElephantMotions, AtRestTheFinishStartsAtOnceWithoutACue) {
  acpVehicle& v = *vehicle;
  frame();
  audiotest::RequestLogScope log;
  v.setAnimModeReq(5, 8);
  frame();
  EXPECT_EQ(v.m_iMotionNow, 8);
  EXPECT_TRUE(cues(log).empty());
  EXPECT_EQ(bombs(), 0);
}

TEST_F(ElephantMotions, TheChainStaysOnTheLoopingAttack) {
  acpVehicle& v = *vehicle;
  frame();
  v.setAnimModeReq(3, 7);
  frame();
  EXPECT_EQ(v.m_iMotionNow, 7);
  EXPECT_EQ(v.m_iMotionPhase, 3);
  until(5);
  EXPECT_EQ(v.m_iMotionNow, 5);
  for (int f = 0; f < 3 * kLength[5]; ++f) frame();
  EXPECT_EQ(v.m_iMotionNow, 5);
  EXPECT_EQ(v.m_iMotionPhase, 4);
  EXPECT_EQ(v.getMotionStatus(), ixo::Animation::STATE_PLAY);
}

TEST_F(ElephantMotions, TheFirstModeSwaysTheEyeOnTheOffsetNodeThenRuns) {
  acpVehicle& v = *vehicle;
  frame();
  audiotest::RequestLogScope log;
  v.setAnimModeReq(1, 4);
  frame();
  EXPECT_EQ(v.m_iMotionNow, 4);
  EXPECT_EQ(cues(log), std::vector<u32>{0x693D04});
  for (int f = 0; f < 3; ++f) {
    frame();
    if (v.m_iMotionPhase != 1) break;
    const f32 sway = std::sin(static_cast<f32>(v.m_uElephantFrame) * 3.1415927f * 0.022222223f) * 1.5f;
    EXPECT_FLOAT_EQ(v.m_vEyeOffset.x, 0.5f + sway);
    EXPECT_FLOAT_EQ(v.m_vEyeOffset.y, 38.0f);
    EXPECT_FLOAT_EQ(v.m_vEyeOffset.z, 3.0f);
  }
  until(2);
  EXPECT_EQ(v.m_iMotionPhase, 0);
  EXPECT_EQ(v.m_vEyeOffset, (V{0, 36, 0}));
  EXPECT_EQ(v.m_iSubMode, 0);
}

TEST_F(ElephantMotions, WithoutTheSceneObjectTheMachineDoesNothing) {
  acpVehicle other;
  other.init(1);
  other.m_iKind = acpVehicle::KIND_ELEPHANT;
  other.setAnimModeReq(2, 3);
  other.exec();
  other.exec();
  EXPECT_EQ(other.m_iMotionNow, 0);
  EXPECT_EQ(other.m_iMotionPhase, 0);
  EXPECT_EQ(bombs(), 0);
}

}  // namespace
