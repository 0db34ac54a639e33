// A scripted ride headless: the fixture stage's loop area with a table that
// holds the ride at 10 %, calls the boss jeep through "vrbObj", waits on it
// with a command-8 record and releases a held progress record once the jeep
// has reached its escape point; at 60 % the script ends the escape. The
// frames run in the play loop's order with the real stage manager, ride
// vehicle, direction manager and object event manager.
#include "game/stage/tests/StageFixture.h"

#include <bit>
#include <cmath>
#include <memory>

#include "audio/frontend/tests/RequestLog.h"
#include "engine/task/IdManager.h"
#include "game/presentation/CameraMath.h"
#include "game/shell/GameLoop.h"
#include "game/shell/TaskSystem.h"
#include "game/stage/Direction.h"
#include "game/stage/ObjEventManager.h"
#include "game/stage/StageRatio.h"
#include "game/stage/VehicleAlly.h"

namespace stagetest {
namespace {

using V = ov::_sSerial::_sVector3d;

SM_EVENT_DATA_TBL s_scriptEvents[] = {
    {0, SM_EVENT_DATA_TBL::KIND_ONCE, -1.0f, 0.0f, "vrbVehicle", {0, 0, 0, 0, std::bit_cast<s32>(216.0f), 0}, 1},
    {0, SM_EVENT_DATA_TBL::KIND_ONCE, -1.0f, 5.0f, "vrbDirectionStage", {0, 0, 0, 0, std::bit_cast<s32>(20.0f), 0}, 1},
    {0, SM_EVENT_DATA_TBL::KIND_ONCE, -1.0f, 10.0f, nullptr, {}, SM_EVENT_DATA_TBL::CONTROL_HOLD},
    {0, SM_EVENT_DATA_TBL::KIND_ONCE, -1.0f, 10.0f, "vrbObj", {0, 0, 120}, 1},
    {0, SM_EVENT_DATA_TBL::KIND_ONCE, -1.0f, 10.0f, "vrbObj", {}, 8},
    {0, SM_EVENT_DATA_TBL::KIND_HELD, -1.0f, 10.0f, "vrbStageRatio", {30}, 1},
    {0, SM_EVENT_DATA_TBL::KIND_ONCE, -1.0f, 60.0f, "vrbObj", {0, 0, 1, 3}, 1},
    SM_EVENT_END,
};
const _sm_stage_data_tbl kAreaScript = {kModel, "partsT_a", 1, "field/stageT/a.pvo", s_scriptEvents, 0,
                                        {{"field/stageT/a_run.ixo", &kAreaScript}, {}, {}, {}}, nullptr};
const _sm_stage_data_tbl* const kStageScript[] = {&kAreaScript, nullptr};

class ObjScriptRun : public StageSuite {
 protected:
  void SetUp() override {
    StageSuite::SetUp();
    ov::_sIdManager::initialize();
    tasks.initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    loop.m_iStage = 1;
    pGameLoop = &loop;
    VRBStageManager::setStageDataTbl(1, kStageScript);
    ratio = new VRBStageRatio;
    ride = std::make_unique<acpVehicle>();
    g_pVehicle = ride.get();
    directions = std::make_unique<VrbDirectionManager>();
    directions->init();
    g_pDirectionManager = directions.get();
    objects = std::make_unique<VrbObjEventManager>();
    objects->init();
    g_pObjEventManager = objects.get();
    stage->init(1, 0);
    ride->init(1);
    console.clear();  // the banks hold no vehicle or jeep model
  }
  void TearDown() override {
    delete_VehicleAlly();
    tasks.execute();
    g_pObjEventManager = nullptr;
    objects.reset();
    g_pDirectionManager = nullptr;
    directions.reset();
    ride.reset();
    g_pVehicle = &vehicle;
    if (g_pStageRatio != nullptr) g_pStageRatio->terminate();
    pGameLoop = nullptr;
    VRBStageManager::setStageDataTbl(1, nullptr);
    StageSuite::TearDown();
  }

  // One frame in the play loop's order: its managers, then (tasks()) the
  // game tasks.
  void managers() {
    ++frames;
    ride->exec();
    ride->put();
    stage->exec();
    stage->put();
    directions->calc();
    objects->calc();
  }

  usrGameLoop loop;
  _acpTaskManager tasks;
  VRBStageRatio* ratio = nullptr;
  std::unique_ptr<acpVehicle> ride;
  std::unique_ptr<VrbDirectionManager> directions;
  std::unique_ptr<VrbObjEventManager> objects;
  int frames = 0;
};

TEST_F(ObjScriptRun, TheBossJeepEscapesReportsAndTheHeldRecordFollowsTheRelease) {
  audiotest::RequestLogScope requests;
  int made = -1, reported = -1, released = -1, delivered = -1, ended = -1, opening = -1;
  int directionsAt5 = -1;
  for (int k = 0; k < 700 && ended < 0; ++k) {
    managers();
    TVehicleAlly* jeep = TVehicleAlly::m_pVehicleAlly;
    if (made < 0 && jeep != nullptr) {
      made = frames;
      EXPECT_GE(stage->m_fNowPer, 10.0f);
      EXPECT_EQ(jeep->m_iAIMode, 6);
      ov::_sSerial::_sMatrix34 frameV;
      ASSERT_TRUE(TVehicleAlly::getVehicleFrame(&frameV));
      const V want = acpCameraMath::transformPoint(frameV, {-120, 40, -120});
      const V got = TVehicleAlly::getVecPos();
      EXPECT_NEAR(got.x, want.x, 1e-3f);
      EXPECT_NEAR(got.y, want.y, 1e-3f);
      EXPECT_NEAR(got.z, want.z, 1e-3f);
    }
    tasks.execute();
    if (opening < 0 && !requests.of("test_request_omq").empty()) {
      opening = frames;
      directionsAt5 = TDirection::s_iCountTotal;
      EXPECT_GE(stage->m_fNowPer, 5.0f);
      EXPECT_LT(stage->m_fNowPer, 6.0f);
    }
    if (made > 0 && ended < 0 && TVehicleAlly::m_pVehicleAlly == nullptr) ended = frames;
    if (reported < 0 && TVehicleAlly::sIsEscSt1Boss()) reported = frames;
    if (released < 0 && made > 0 && objects->m_pEvent->ownerState == 0) {
      released = frames;
      EXPECT_EQ(objects->m_pEvent->reply, VRBEventModule::REPLY_RELEASE) << "posted this frame";
    }
    if (delivered < 0 && ratio->getStageRatio() == 30.0f) delivered = frames;
  }
  ASSERT_GT(made, 0) << "the boss jeep was made";
  ASSERT_GT(reported, made);
  EXPECT_LE(reported - made, 495) << "within 8.25 s";
  EXPECT_GE(released, reported) << "not before the jeep's advance";
  EXPECT_LE(released, reported + 1) << "the first idle frame after it";
  EXPECT_EQ(delivered, released + 1) << "the held record in the next frame";
  EXPECT_GT(ended, 0) << "the 60 % record ends the escape";
  EXPECT_GE(stage->m_fNowPer, 60.0f);
  EXPECT_LT(stage->m_fNowPer, 61.0f) << "in the frame of the 60 % record";
  EXPECT_GT(opening, 0) << "event 0's stream request";
  EXPECT_GT(directionsAt5, 10) << "event 0's entries";
  EXPECT_EQ(count("ERROR"), 0) << testing::PrintToString(console.lines());
}

}  // namespace
}  // namespace stagetest
