// The object event script: records delivered to "vrbObj" against the
// stand-in objects' log, the jeep rows and the wait on its advance, the
// follow-ups, the stages' rows with their placements and settings, and the
// tracked object.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/stage/tests/VehicleAllyFixture.h"
#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "game/object/ObjAiAM.h"
#include "game/object/ObjDecoration.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"
#include "game/stage/Direction.h"
#include "game/stage/EventModule.h"
#include "game/stage/ObjEventManager.h"
#include "game/stage/StageManager.h"

namespace obj_event_test {

namespace {

using allytest::AllyWorld;
using allytest::Mat34;
using allytest::placed;
using allytest::positionOf;
using allytest::Ride;
using allytest::Vec3;

constexpr f32 kPi = 3.14159265f;

// Parameters travel as `s32`, so a float goes in as its raw bits: `word(1.0f)` is 0x3F800000. An
// integer argument is converted first, so `word(1)` also gives the bits of 1.0f and not the
// integer 1.
s32 word(f32 value) { return std::bit_cast<s32>(value); }

// Checks all twelve elements, the turn in columns 0 to 2 and the translation in column 3, and
// names the failing row and column after `what`.
void expectNear(const Mat34& got, const Mat34& want, f32 tolerance, const std::string& what) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(got.m[i][j], want.m[i][j], tolerance) << what << " " << i << j;
  }
}

class ObjScript : public testing::Test {
 protected:
  static void SetUpTestSuite() { allytest::startSuiteScene(); }
  static void TearDownTestSuite() { allytest::stopSuiteScene(); }
  void SetUp() override {
    *g_dbgConsole.getDebugOutFlag() = true;
    world = std::make_unique<AllyWorld>();
    // A fatal failure here leaves `SetUp` at once, and googletest then skips the test body.
    ASSERT_EQ(world->error, "");
    stage = std::make_unique<VRBStageManager>();
    // The two areas get known, different matrices by hand, so a placement tells which slot it was
    // taken from without any stage being loaded.
    stage->m_areaSlot[stage->slotAt(0)].mtxOffset = area;
    stage->m_areaSlot[stage->slotAt(1)].mtxOffset = nextArea;
    ride = std::make_unique<Ride>();
    ride->place({0, 0, 0});
    g_pObjEventManager = new VrbObjEventManager;
    g_pObjEventManager->init();
    // Drops whatever the set-up itself logged, so counts and indices in a test start from its own
    // first delivery.
    g_standInLog.clear();
  }
  void TearDown() override {
    delete_VehicleAlly();
    delete g_pObjEventManager;
    g_pObjEventManager = nullptr;
    ride.reset();
    // Raised for exactly one frame while the world still exists, then lowered again: the flag is
    // static, and left true it would carry over into the next test.
    TObjBase::s_bTerminateAll = true;
    world->frame();
    TObjBase::s_bTerminateAll = false;
    stage.reset();
    world.reset();
    *g_dbgConsole.getDebugOutFlag() = false;
  }

  VRBEventModule& receiver() { return *g_pObjEventManager->m_pEvent; }
  // Delivers a record as the stage manager does, then runs the manager's
  // frame and the objects' frame.
  void deliver(int command, std::vector<s32> p) {
    // Padding to eight overwrites what an earlier, longer record left behind: {0, 0, 120} sets
    // p[3] to p[7] to zero. Entries beyond the eighth would be dropped.
    p.resize(8, 0);
    for (int i = 0; i < 8; ++i) receiver().p[i] = p[i];
    receiver().command = command;
    step();
  }
  // The manager goes first, so an object made by a record also runs its first frame within the
  // same step. Expected times below are therefore one frame short of the value delivered.
  void step() {
    g_pObjEventManager->calc();
    world->frame();
  }
  // The newest object a stand-in call of that name made.
  template <typename T>
  T* made(const char* call) {
    // The log keeps an untyped pointer, so `T` must be the type the named call really made;
    // nothing checks the cast. A call that was never logged gives null.
    const SStandInCall* line = g_standInLog.find(call);
    return line != nullptr ? static_cast<T*>(const_cast<void*>(line->pObject)) : nullptr;
  }
  // The log's calls without the camera targets that living objects
  // register each frame and the gunfire sounds a firing gun makes.
  static std::vector<SStandInCall> objectCalls() {
    // Returns copies in call order. Indices used by the tests count only the calls left after this
    // filter.
    std::vector<SStandInCall> out;
    const std::string gunfire = "g_NewObjSound(";
    for (const SStandInCall& call : g_standInLog.calls()) {
      if (call.text.rfind("vrbSetAutoCamTarget", 0) == 0) continue;
      // Both the prefix and the number must match, so any other sound an object makes stays in the
      // list and would upset the expected counts.
      if (call.text.rfind(gunfire, 0) == 0 && call.text.find(", 16726018, ") != std::string::npos) continue;
      out.push_back(call);
    }
    return out;
  }
  // Entry i belongs to `objectCalls()[i]` as long as no step or log clearing comes between the two
  // calls.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const SStandInCall& call : objectCalls()) out.push_back(call.text);
    return out;
  }

  // Moved and turned on purpose: with an identity matrix, a placement that ignored the area would
  // pass unnoticed.
  const Mat34 area = placed({100, 0, 50}, kPi / 2);
  const Mat34 nextArea = placed({-40, 5, 300}, 0.25f);
  vrtest::ConsoleCapture console;
  std::unique_ptr<AllyWorld> world;
  std::unique_ptr<VRBStageManager> stage;
  std::unique_ptr<Ride> ride;
};

TEST_F(ObjScript, OnlyCommandOneRunsARowAndOnlyAnIdleFrameAFollowUp) {
  deliver(1, {2, 0, 0, 3, word(2.0f), 0, word(50.0f)});  // a butterfly row: nothing runs for it
  EXPECT_EQ(receiver().ownerState, 0);
  // Set by hand, since the row above left the state at 0. The loop then shows that even in state 2
  // a frame that receives a command runs neither the row nor the follow-up, and that the command
  // is still consumed.
  receiver().ownerState = 2;
  for (int command : {0, 2, 3}) {
    g_standInLog.clear();
    deliver(command, {2, 0, 0, 3, word(2.0f), 0, word(50.0f)});
    EXPECT_EQ(receiver().command, VRBEventModule::IDLE) << command;
    EXPECT_EQ(g_standInLog.calls().size(), 0u) << command;
  }
  // While the state is 2, a category-2 sub-kind-0 record tries a butterfly
  // every idle frame.
  g_standInLog.clear();
  // These steps deliver nothing and work on the parameters left by the last record. The logged (3,
  // 2, 50) comes from p[3] = 3, p[4] = 2.0f and p[6] = 50.0f.
  for (int i = 0; i < 4; ++i) step();
  EXPECT_EQ(g_standInLog.count("new_ObjInsectButterfly"), 4);
  EXPECT_EQ(g_standInLog.last().text, "new_ObjInsectButterfly(3, 2, 50)");
  receiver().ownerState = 0;
  g_standInLog.clear();
  step();
  EXPECT_EQ(g_standInLog.count("new_ObjInsectButterfly"), 0);
}

TEST_F(ObjScript, JeepRowsReachTheJeepAndTheWaitEndsOnItsAdvance) {
  // In category 0 the cue is p[2]. Cue 120 brings the jeep into being, and the later rows act on
  // that same jeep until cue -1 ends it.
  deliver(1, {0, 0, 120});
  ASSERT_NE(TVehicleAlly::m_pVehicleAlly, nullptr);
  EXPECT_EQ(TVehicleAlly::m_pVehicleAlly->m_iAIMode, 6);
  EXPECT_EQ(receiver().ownerState, 2);
  deliver(1, {0, 0, 1, 2});
  EXPECT_EQ(TVehicleAlly::m_pVehicleAlly->m_iAIModeSub, 2);
  // Delivered twice to show that the cue adds one each time instead of setting a fixed value.
  deliver(1, {0, 0, 101});
  deliver(1, {0, 0, 101});
  EXPECT_EQ(TVehicleAlly::m_pVehicleAlly->m_iEnemyGroupCounter, 2);
  deliver(1, {0, 0, 110});
  EXPECT_EQ(TVehicleAlly::m_pVehicleAlly->m_iAIMode, 5);
  deliver(1, {0, 0, 100, 0, word(1), word(2), word(3)});
  EXPECT_EQ(TVehicleAlly::m_pVehicleAlly->m_iAIMode, 3);
  deliver(1, {0, 0, -1});
  // The jeep is looked for only after one more frame than the delivery's own.
  world->frame();
  EXPECT_EQ(TVehicleAlly::m_pVehicleAlly, nullptr);

  // The wait: cue 0, then a command-8 record without parameters.
  deliver(1, {0, 0, 120});
  deliver(1, {0, 0, 0});
  EXPECT_EQ(receiver().ownerState, 2);
  // Clears all eight parameters without giving a command, so the wait must survive on the state
  // alone.
  deliver(VRBEventModule::IDLE, {});
  for (int i = 0; i < 5; ++i) step();
  EXPECT_EQ(receiver().ownerState, 2) << "still waiting";
  EXPECT_EQ(receiver().reply, VRBEventModule::IDLE);
  TVehicleAlly::m_pVehicleAlly->m_bAdvance = true;
  TVehicleAlly::m_pVehicleAlly->m_iAIMode = 0;  // hold the flag: no mode writes it this frame
  // Only the manager runs here, not the objects' frame, so the jeep has no chance to change the
  // flag before the wait reads it.
  g_pObjEventManager->calc();
  EXPECT_EQ(receiver().reply, VRBEventModule::REPLY_RELEASE);
  EXPECT_EQ(receiver().ownerState, 0);
}

TEST_F(ObjScript, StageOneCrewGunAndSprayTakeTheirSettings) {
  // p[0] and p[1] choose the stage row, p[2] the cue, and p[4] carries the seconds that end up as
  // the camera time.
  deliver(1, {1, 1, 1, 0, word(6.0f)});
  auto* crew = made<TObjAiAM>("new_ObjAiAM");
  ASSERT_NE(crew, nullptr);
  EXPECT_EQ(g_standInLog.find("new_ObjAiAM")->text, "new_ObjAiAM(0, 1)");
  EXPECT_TRUE(crew->m_core.m_bFollowVehicle);
  EXPECT_EQ(crew->m_eAIMode, 4);
  EXPECT_EQ(crew->m_iAutoCamKind, 5);
  EXPECT_TRUE(crew->m_bAutoCamTimed);
  EXPECT_EQ(crew->m_fAutoCamTime, 6.0f - TObjBase::kStep);  // registered in the frame it was made
  EXPECT_TRUE(crew->m_bAutoDeath);

  g_standInLog.clear();
  deliver(1, {1, 1, 2, 0, word(6.0f)});
  std::vector<std::string> t = texts();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0], "new_ObjAiAM(0, 1)");
  EXPECT_EQ(t[1], "TObjArms(ny_fal.efo, 5)");
  EXPECT_EQ(t[2], "new_ObjAiAM(0, 0)");
  // The logged order is gunner, gun, mate, as the texts above have just confirmed; the casts
  // depend on it.
  auto* gunner = static_cast<TObjAiAM*>(const_cast<void*>(objectCalls()[0].pObject));
  auto* gun = static_cast<TObjArms*>(const_cast<void*>(objectCalls()[1].pObject));
  auto* mate = static_cast<TObjAiAM*>(const_cast<void*>(objectCalls()[2].pObject));
  EXPECT_EQ(gunner->m_eAIMode, 5);
  EXPECT_FALSE(gunner->m_bAutoDeath);
  EXPECT_EQ(gunner->m_eAttachMode, TObjBase::ATTACHMODE_END);
  EXPECT_EQ(gunner->m_iArmsID, gun->m_iID);
  EXPECT_EQ(gun->m_eAttachMode, TObjBase::ATTACHMODE_END);
  EXPECT_EQ(gun->m_fAliveTime, -1.0f);
  // The turn cycles the axes: the gun's x points along the owner's y, its y along z and its z
  // along x, with the gun moved by (1.8, 0.1, 0.9).
  const f32 offset[3][4] = {{0, 0, 1, 1.8f}, {1, 0, 0, 0.1f}, {0, 1, 0, 0.9f}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(gun->m_core.m_matAttachOffset.m[i][j], offset[i][j], 1e-6f);
  }
  EXPECT_EQ(mate->m_eAIMode, 9);
  EXPECT_EQ(mate->m_fAliveTime, -1.0f);
  EXPECT_EQ(mate->m_core.m_iAttachOwnerID, gunner->m_iID);

  g_standInLog.clear();
  deliver(1, {1, 1, 3, 0, word(6.0f)});
  t = texts();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[2], "new_ObjAiAM(2, 0)");
  auto* tracked = static_cast<TObjAiAM*>(const_cast<void*>(objectCalls()[0].pObject));
  EXPECT_EQ(g_pObjEventManager->m_iCellID, tracked->m_iID);
  EXPECT_EQ(tracked->m_iAutoCamKind, 0);
  // Compares addresses, not values: the camera target is the joint's own matrix, so it moves with
  // the animation.
  EXPECT_EQ(tracked->m_pAutoCamMatrix, &tracked->m_sceneObject.getSceneNode("j_chest")->mtxW);
  EXPECT_TRUE(VrbObjEventManager::s_hasCell());

  for (int cue : {4, 5}) {
    SCOPED_TRACE(cue);
    g_standInLog.clear();
    const int data = g_pFenwirth->getDataNo(cue == 4 ? "mn_spray01.fnr" : "mn_spray03.fnr", 0);
    // Remembers which effect slots were already in use, index by index, so that only slots taken
    // by this delivery are counted below.
    std::vector<bool> before;
    for (const vrbFenwirth::SSlot& slot : g_pFenwirth->m_slot) before.push_back(slot.iState != 0);
    deliver(1, {1, 1, cue, 0, word(6.0f)});
    t = texts();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0], cue == 4 ? "new_ObjAiAM(0, 6)" : "new_ObjAiAM(0, 7)");
    EXPECT_EQ(t[1], cue == 4 ? "new_ObjAnim(tt_pesticide_spray.efo, si_spray_sp_opening_a.ixo)"
                             : "new_ObjAnim(tt_pesticide_spray.efo, si_spray_sp_yokoyoko.ixo)");
    auto* guide = static_cast<TObjAiAM*>(const_cast<void*>(objectCalls()[0].pObject));
    auto* spray = static_cast<TObjAnim*>(const_cast<void*>(objectCalls()[1].pObject));
    EXPECT_EQ(guide->m_eAIMode, cue == 4 ? 10 : 11);
    EXPECT_TRUE(spray->m_core.m_bFollowVehicle);
    int bound = 0;
    for (int i = 0; i < vrbFenwirth::kSlotNum; ++i) {
      const vrbFenwirth::SSlot& slot = g_pFenwirth->m_slot[i];
      if (before[i] || slot.iState == 0) continue;
      ++bound;
      EXPECT_EQ(slot.iDataNo, data);
      // The slot points into the spray object itself, which is why it must also carry the spray's
      // id and have the owner check on.
      EXPECT_EQ(slot.pMatrix, &spray->m_core.m_matWorld);
      EXPECT_TRUE(slot.bOwnerCheck);
      EXPECT_EQ(slot.ulOwnerId, static_cast<u32>(spray->m_iID));
    }
    // The second spray's layout is not in the fixture: no slot to bind.
    EXPECT_EQ(bound, cue == 4 ? 1 : 0);
    EXPECT_EQ(data >= 0, cue == 4);
  }
}

TEST_F(ObjScript, StageThreeTracksTheDoorAndHandsItToTheNewSorn) {
  // With nothing tracked the position is zero, not an error.
  EXPECT_EQ(VrbObjEventManager::s_getCellPos(), Vec3::zero);
  deliver(1, {1, 3, 5});
  auto* door = made<TObjAnim>("new_ObjAnim");
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(g_standInLog.find("new_ObjAnim")->text, "new_ObjAnim(parts01c_door.efo, tt_door.ixo)");
  EXPECT_EQ(door->m_iMode, 2);
  EXPECT_EQ(door->m_fAliveTime, -1.0f);
  EXPECT_EQ(door->m_matAttach, area);
  EXPECT_EQ(g_pObjEventManager->m_iCellID, door->m_iID);
  EXPECT_EQ(VrbObjEventManager::s_getCellPos(), positionOf(area));

  // The same call name now finds the sorn, being the newest, while `door` still points to the
  // first object. The door is then attached to the sorn by id.
  deliver(1, {1, 3, 10});
  auto* sorn = made<TObjAnim>("new_ObjAnim");
  ASSERT_NE(sorn, nullptr);
  EXPECT_EQ(g_standInLog.find("new_ObjAnim")->text, "new_ObjAnim(si_sorn.efo, tt_sorn_st3_a.ixo)");
  EXPECT_EQ(door->m_core.m_iAttachOwnerID, sorn->m_iID);

  // The tracked object destroyed: nothing tracked from the next step on.
  door->setTerminate(true);
  // The getters are asked before `procPost` runs, so they must notice by themselves that the
  // object is gone; `procPost` then resets the stored id to -1.
  world->frame();
  EXPECT_EQ(VrbObjEventManager::s_getCellPos(), Vec3::zero);
  EXPECT_FALSE(VrbObjEventManager::s_hasCell());
  g_pObjEventManager->procPost();
  EXPECT_EQ(g_pObjEventManager->m_iCellID, -1);
}

TEST_F(ObjScript, StageFiveTentaclesStandAtTheListedPlacementsAndTheNeckCuesNeedANeck) {
  for (int cue : {33, 41}) {
    g_standInLog.clear();
    deliver(1, {1, 5, cue});
    EXPECT_EQ(g_standInLog.calls().size(), 0u) << "no elephant neck";
  }
  // The second round must give the same nine placements, so nothing may build up from one delivery
  // to the next.
  for (int round = 0; round < 2; ++round) {
    g_standInLog.clear();
    deliver(1, {1, 5, 100});
    ASSERT_EQ(g_standInLog.count("new_ObjAnim"), 9);
    // The angle goes to `cos` and `sin` as radians: 48.964 is seven full turns plus about 4.982,
    // so m[0][0] is about 0.266 x 0.313 = 0.083.
    const f32 s0 = 0.313f, a0 = 48.964f;
    Mat34 first = Mat34::unit;
    first.m[0][0] = std::cos(a0) * s0;
    first.m[0][2] = std::sin(a0) * s0;
    first.m[1][1] = s0;
    first.m[2][0] = -std::sin(a0) * s0;
    first.m[2][2] = std::cos(a0) * s0;
    first.m[0][3] = 6.8f;
    first.m[1][3] = 11.32f;
    first.m[2][3] = -364.501f;
    auto* tentacle = static_cast<TObjAnim*>(const_cast<void*>(objectCalls()[0].pObject));
    expectNear(tentacle->m_core.m_matAttachOffset, first, 1e-4f, "tentacle 0");
    EXPECT_EQ(tentacle->m_matAttach, nextArea);
    EXPECT_EQ(tentacle->m_iMode, 2);
    EXPECT_TRUE(tentacle->m_bEndWithScene);
    // Only the first and last of the nine are compared in place and scale; the ones between are
    // merely counted.
    auto* last = static_cast<TObjAnim*>(const_cast<void*>(objectCalls()[8].pObject));
    EXPECT_NEAR(last->m_core.m_matAttachOffset.m[2][3], -349.563f, 1e-4f);
    EXPECT_NEAR(last->m_core.m_matAttachOffset.m[1][1], 0.333f, 1e-6f);
  }
}

TEST_F(ObjScript, TheNeckCuesPutTheRidersSceneOnTheElephantsNeck) {
  static Mat34 neck;  // outlives the props the fixture ends
  neck = placed({3, 40, -7}, 0.5f);
  ride->vehicle.m_pNeckMatrix = &neck;
  // Both cues make the same three props; they differ in the animations and in the attach mode.
  struct Case {
    int cue;
    const char* tobbo;
    const char* pendant;
    const char* stick;
    TObjBase::ATTACHMODE mode;
  };
  const Case cases[] = {
      {33, "si_tobbo_5_4_1.ixo", "si_pendant_5_4_1.ixo", "si_stick_5_4_1.ixo", TObjBase::ATTACHMODE_END},
      {41, "si_tobbo_5_5_1.ixo", "si_pendant_5_5_1.ixo", "si_stick_5_5_1.ixo", TObjBase::ATTACHMODE_LIFE},
  };
  for (const Case& c : cases) {
    g_standInLog.clear();
    deliver(1, {1, 5, c.cue});
    const std::vector<std::string> t = texts();
    ASSERT_EQ(t.size(), 3u) << c.cue;
    EXPECT_EQ(t[0], std::string("new_ObjAnim(si_tobbo.efo, ") + c.tobbo + ")");
    EXPECT_EQ(t[1], std::string("new_ObjAnim(si_tobbo_pendant.efo, ") + c.pendant + ")");
    EXPECT_EQ(t[2], std::string("new_ObjAnim(ny_stick.efo, ") + c.stick + ")");
    for (const SStandInCall& call : objectCalls()) {
      auto* prop = static_cast<TObjAnim*>(const_cast<void*>(call.pObject));
      // The props must hold the address of the neck matrix, not a copy, to follow the neck as it
      // moves.
      EXPECT_EQ(prop->m_core.m_pAttachMatrix, &neck) << call.text;
      EXPECT_EQ(prop->m_eAttachMode, c.mode) << call.text;
      EXPECT_NEAR(prop->m_core.m_matWorld.m[1][3], 40.0f, 1e-4f) << call.text;
    }
  }
}

TEST_F(ObjScript, StageSixEndsTheFirstPilotAndTracksTheSecond) {
  deliver(1, {1, 6, 100});
  auto* first = made<TObjAnim>("new_ObjAnim");
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->m_core.m_bFollowVehicle);
  EXPECT_TRUE(first->m_core.m_bVehiclePrev);
  // Saved before the second delivery, which ends the first pilot: afterwards the id can still be
  // looked up, but `first` must not be followed.
  const int firstId = first->m_iID;
  deliver(1, {1, 6, 100});
  auto* second = made<TObjAnim>("new_ObjAnim");
  EXPECT_EQ(g_pObjEventManager->m_iCellID, second->m_iID);
  EXPECT_EQ(ov::_sIdManager::get(static_cast<vud::ULong>(firstId)), nullptr);
}

TEST_F(ObjScript, TheChickenLivesItsCueAsTenthsAndIsThrownAlongItsTurn) {
  // p[2] = 25 is the life in tenths of a second, p[3] the throw, p[4] to p[6] the position, and
  // p[7] the turn in units of pi, so 0.5 gives the quarter turn used in `local`.
  const std::vector<s32> p = {2, 3, 25, word(4.0f), word(1), word(2), word(3), word(0.5f)};
  deliver(1, p);
  auto* chicken = made<TObjAnimalChicken>("TObjAnimalChicken");
  ASSERT_NE(chicken, nullptr);
  EXPECT_NEAR(chicken->m_fAliveTime, 2.5f - 1.0f / 60.0f, 1e-5f) << "2.5 s, one frame gone";
  // Thrown with (4, 10, 0) along the turn, it has taken one free step of
  // its body in the frame it was made: gravity, then twice the velocity
  // over a frame. Its pose turns toward its travel and rocks with its walk,
  // and it meets the ground in that frame: placed with its centre a little
  // behind the sloping ground, it is pushed out to its body's radius (3) in
  // front of it, so the placement shows in its position within that radius
  // and the little more, and in its travel along x.
  const float vy = 10.0f - 98.0f / 60.0f;
  // Adds that one step to a placement: about 0.133 along x, and 8.367 x 2 / 60 = 0.279 upwards.
  auto stepped = [vy](Mat34 m) {
    m.m[0][3] += 4.0f * 2.0f / 60.0f;
    m.m[1][3] += vy * 2.0f / 60.0f;
    return m;
  };
  Mat34 local = placed({1, 2, 3}, kPi / 2);
  Mat34 want;
  want.setMul(area, local);
  auto expectAt = [](const Mat34& got, const Mat34& want, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got.m[i][3], want.m[i][3], 3.5f) << what << " " << i;
  };
  expectAt(chicken->m_core.m_matWorld, stepped(want), "area x T x Ry");
  // The area is itself turned a quarter, yet the travel stays along x: the throw follows the
  // record's own turn only. Turned by the area as well, it would run along z.
  EXPECT_GT(chicken->m_core.m_vVelocity.x, 3.0f);
  EXPECT_NEAR(chicken->m_core.m_vVelocity.z, 0.0f, 1e-3f);

  // Without the stage manager there is no area matrix to apply, so the same record must now land
  // at `local` itself.
  stage.reset();
  deliver(1, p);
  chicken = made<TObjAnimalChicken>("TObjAnimalChicken");
  ASSERT_NE(chicken, nullptr);
  expectAt(chicken->m_core.m_matWorld, stepped(local), "no stage manager and no camera: the turn alone");
}

TEST_F(ObjScript, TheStageBodyAndTheSoundMode) {
  deliver(1, {3, 1, 0});
  EXPECT_NE(TObjStage::s_pTObjStage, nullptr);
  // The same category with -1 in p[1] ends the stage body; as with the jeep, this is checked one
  // frame later.
  deliver(1, {3, -1, 0});
  world->frame();
  EXPECT_EQ(TObjStage::s_pTObjStage, nullptr);
  deliver(1, {-1, 1, 3});
  EXPECT_EQ(g_iVrbObjSoundMode, 3);
  // The mode is a global that outlives the fixture, so it is put back to 1 for the tests that
  // follow.
  g_iVrbObjSoundMode = 1;
}

}  // namespace

}  // namespace obj_event_test
