// The vehicle's models: the elephant's motion machine, frame by frame, over
// a scene object of the fixture elephant (nodes "offset" and "j_spine2")
// with its eight motions of set lengths (the stand at the start, the attack
// that repeats with a trample each play, the finish after an attack or at
// once at rest, the chain through the looping attack, and the sway of the
// eye); and the drawing of each kind with the jeep, boat (nodes "Engine1"
// and "Engine2") and helicopter ("propeller_main_ctrl") fixtures.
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
#include "game/layout/ActionSequence.h"
#include "game/layout/FNScene.h"
#include "game/player/Vehicle.h"
#include "game/presentation/tests/PresentationStack.h"
#include "platform/arcade/game/System.h"
#include "game/shell/TaskSystem.h"

namespace vehicle_motion_test {

namespace {

using banktest::Bytes;
using V = ov::_sSerial::_sVector3d;
using M34 = ov::_sSerial::_sMatrix34;

void expectNear(const M34& got, const M34& want) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.m[r][c], want.m[r][c], 1e-5f) << r << "," << c;
  }
}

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

// A model of one box on a root bone, with the named nodes under it.
Bytes model(const std::string& name, const std::vector<std::string>& nodes) {
  ov::sdb::SceneBuilder b(name);
  auto* material = b.addMaterial(name + "_material", {});
  auto* header = b.addShapeHeader(name + "_box", {{b.addBox(name + "_box"), material}});
  auto* skeleton = b.addSkeleton(name);
  b.addBone(skeleton, "root", {.shapeHeader = header});
  f32 y = 1.0f;
  for (const std::string& node : nodes) {
    b.addBone(skeleton, node, {.parent = "root", .translation = {0.0f, y, -2.0f}});
    y += 1.0f;
  }
  return b.bytes();
}

Bytes motion(const std::string& name, int frames) {
  ixo::writer::Animation a(name, frames, ixo::writer::kEditor);
  return ixo::writer::bytes(a);
}

class VehicleModels : public testing::Test {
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
    std::map<std::string, Bytes> files = {
        {"veh/su_elephant01.efo", elephant()},
        {"veh/su_jeep01.efo", model("su_jeep01", {"hood"})},
        {"veh/ny_powerboat_game.efo", model("ny_powerboat_game", {"Engine1", "Engine2"})},
        {"veh/su_helicopter.efo", model("su_helicopter", {"propeller_main_ctrl"})},
    };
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

class ElephantMotions : public VehicleModels {};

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

// Frame timings: a motion of L frames (0 to L - 1, one a game frame) ends on
// the frame it reaches its last, and the next starts on that frame: L - 1
// frames after it started, whatever the motion. So for the sway (motion 4)
// and the finish (motion 8) before the run, and for each play of the attack
// (motion 3) before the next with its trample.
TEST_F(ElephantMotions, EachMotionHoldsForItsOwnLengthAndTheNextFollowsAlike) {
  acpVehicle& v = *vehicle;
  for (int i = 0; i < kLength[1] + 2; ++i) frame();  // the stand plays out
  // Frames from a motion's start at rest until the run starts.
  const auto untilRun = [&](int mode, int motion) {
    v.setAnimModeReq(mode, motion);
    frame();
    EXPECT_EQ(v.m_iMotionNow, motion);
    return until(2);
  };
  EXPECT_EQ(untilRun(1, 4), kLength[4] - 1);
  EXPECT_EQ(untilRun(5, 8), kLength[8] - 1);
  // The attack: frames from one play's trample to the next.
  v.setAnimModeReq(2, 3);
  frame();
  ASSERT_EQ(bombs(), 1);
  std::vector<int> plays;
  for (int play = 2; play <= 4; ++play) {
    int n = 0;
    while (bombs() < play && n < 40) {
      frame();
      ++n;
    }
    plays.push_back(n);
  }
  EXPECT_EQ(plays, std::vector<int>(3, kLength[3] - 1));
}

TEST_F(ElephantMotions, TheFirstModeSwaysTheEyeOnTheOffsetNodeThenRuns) {
  acpVehicle& v = *vehicle;
  // Sub mode -1 with the seat blend done leaves the eye to the motions (as
  // after the walk).
  v.m_iSubMode = v.m_iSubModeLast = -1;
  v.m_fPhase2 = 1.0f;
  frame();
  audiotest::RequestLogScope log;
  v.setAnimModeReq(1, 4);
  frame();
  EXPECT_EQ(v.m_iMotionNow, 4);
  EXPECT_EQ(cues(log), std::vector<u32>{0x693D04});
  for (int f = 0; f < 3; ++f) {
    frame();
    if (v.m_iMotionPhase != 1) break;
    // The motions run before the frame counter rises.
    const f32 sway = std::sin(static_cast<f32>(v.m_uElephantFrame - 1) * 3.1415927f * 0.022222223f) * 1.5f;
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

class VehicleDrawing : public VehicleModels {
 protected:
  void TearDown() override {
    g_pFNScene = nullptr;
    g_pActionSequence = nullptr;
    g_iScreenMode = 0;
    VehicleModels::TearDown();
  }
  // Whether put() queued anything into the 3D world.
  bool drawn() {
    stack->drawn();
    const u32 before = stack->layer(8)->getQueuedPacketNumber();
    vehicle->put();
    const bool queued = stack->layer(8)->getQueuedPacketNumber() != before;
    stack->drawn();
    return queued;
  }
};

TEST_F(VehicleDrawing, OnlyTheRiddenKindsDrawAndNoneDuringAStoryScene) {
  struct Row {
    int stage;
    s32 kind;
    bool drawn;
  };
  const Row rows[] = {
      {1, acpVehicle::KIND_JEEP, true},     {1, acpVehicle::KIND_WALK, false}, {1, acpVehicle::KIND_TUBE, false},
      {1, acpVehicle::KIND_CLIMB, false},   {1, acpVehicle::KIND_SPLINE, false}, {1, 9, false},
      {2, acpVehicle::KIND_WALK, false},    {2, acpVehicle::KIND_BOAT, true},  {5, acpVehicle::KIND_ELEPHANT, true},
      {6, acpVehicle::KIND_HELI, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "stage " << r.stage << " kind " << r.kind);
    vehicle = std::make_unique<acpVehicle>();
    vehicle->init(r.stage);
    vehicle->m_iKind = r.kind;
    EXPECT_EQ(drawn(), r.drawn);
  }
  // A story scene playing: nothing.
  vrbFNScene scene;
  scene.m_bIdle = false;
  g_pFNScene = &scene;
  EXPECT_FALSE(drawn());
  scene.m_bIdle = true;
  EXPECT_TRUE(drawn());
}

TEST_F(VehicleDrawing, TheBoatTurnsAndTiltsItsMotor) {
  vehicle = std::make_unique<acpVehicle>();
  acpVehicle& v = *vehicle;
  v.init(2);
  v.m_iKind = acpVehicle::KIND_BOAT;
  ASSERT_NE(v.m_pNodeEngine1, nullptr);
  ASSERT_NE(v.m_pNodeEngine2, nullptr);
  v.m_fMotorAngle = 0.5f;
  v.m_angle.x = 1000;  // pitch
  const f32 pitch = 1000 * 9.58738e-5f;
  for (int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    g_iScreenMode = mode;
    EXPECT_TRUE(drawn());
    const f32 a = -pitch - (mode == 0 ? 0.34906584f : 0.47123888f);
    // Engine1 stands 1 up and 2 back of the root, Engine2 2 up.
    expectNear(v.m_pNodeEngine1->mtxL,
               M34{{{1, 0, 0, 0}, {0, std::cos(a), -std::sin(a), 1}, {0, std::sin(a), std::cos(a), -2}}});
    expectNear(v.m_pNodeEngine2->mtxL,
               M34{{{std::cos(0.5f), 0, std::sin(0.5f), 0}, {0, 1, 0, 2}, {-std::sin(0.5f), 0, std::cos(0.5f), -2}}});
  }
  EXPECT_EQ(v.m_tree.mtxBase, v.m_mtxPlaced);
}

TEST_F(VehicleDrawing, TheHelicopterDrawsLastFramesPlacementAndHidesDuringAnActionSequence) {
  vehicle = std::make_unique<acpVehicle>();
  acpVehicle& v = *vehicle;
  v.init(6);
  ASSERT_NE(v.m_pNodePropeller, nullptr);
  v.m_mtxPlacedPrev = M34{{{1, 0, 0, 5}, {0, 1, 0, 6}, {0, 0, 1, 7}}};
  v.m_fPhase = 0.125f;
  EXPECT_TRUE(drawn());
  EXPECT_EQ(v.m_tree.mtxBase, v.m_mtxPlacedPrev);
  const f32 a = 6.2831855f * 0.125f;
  expectNear(v.m_pNodePropeller->mtxL, M34{{{std::cos(a), 0, std::sin(a), 0}, {0, 1, 0, 0}, {-std::sin(a), 0, std::cos(a), 0}}});
  vrbActionSequence sequence;
  g_pActionSequence = &sequence;
  EXPECT_TRUE(drawn());
  sequence.start(3);
  EXPECT_FALSE(drawn());
}

TEST_F(VehicleDrawing, AModelWithoutTheNamedNodesDrawsUntouched) {
  vehicle = std::make_unique<acpVehicle>();
  acpVehicle& v = *vehicle;
  v.init(1);  // the jeep's model in the tree
  EXPECT_EQ(v.m_pNodeEngine1, nullptr);
  EXPECT_EQ(v.m_pNodePropeller, nullptr);
  for (s32 kind : {s32{acpVehicle::KIND_BOAT}, s32{acpVehicle::KIND_HELI}}) {
    v.m_iKind = kind;
    EXPECT_TRUE(drawn());
  }
}

}  // namespace

}  // namespace vehicle_motion_test
