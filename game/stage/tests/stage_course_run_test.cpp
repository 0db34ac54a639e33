// A headless course run: the ride vehicle driven by stage events around the
// fixture stage's loop area, frame by frame in the in-game loop's order.
#include "game/stage/tests/StageFixture.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/task/IdManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/TaskSystem.h"
#include "game/stage/StageRatio.h"

namespace stagetest {

namespace stage_course_run_test {
namespace {

using V = ov::_sSerial::_sVector3d;

// Area A at a unit a frame, looping onto itself through a quarter turn: the
// course runs round a square of 600. Its events: the speed at 0 %; at 10 %
// a hold, a watch that releases it 30 frames after it is delivered and the
// progress ratio 60 held until then; a probe at 50 % of every crossing.
SM_EVENT_DATA_TBL s_runEvents[] = {
    {0, SM_EVENT_DATA_TBL::KIND_ONCE, -1.0f, 0.0f, "vrbVehicle", {0, 0, 0, 0, std::bit_cast<s32>(216.0f), 0}, 1},
    {0, SM_EVENT_DATA_TBL::KIND_ONCE, -1.0f, 10.0f, nullptr, {}, SM_EVENT_DATA_TBL::CONTROL_HOLD},
    {0, SM_EVENT_DATA_TBL::KIND_ONCE, -1.0f, 10.0f, "vrbProbeWatch", {}, 1},
    {0, SM_EVENT_DATA_TBL::KIND_HELD, -1.0f, 10.0f, "vrbStageRatio", {60}, 1},
    {0, SM_EVENT_DATA_TBL::KIND_EACH, -1.0f, 50.0f, "vrbProbe", {}, 1},
    SM_EVENT_END,
};
const _sm_stage_data_tbl kAreaRun = {kModel, "partsT_a", 1, "field/stageT/a.pvo", s_runEvents, 0,
                                     {{"field/stageT/a_run.ixo", &kAreaRun}, {}, {}, {}}, nullptr};
const _sm_stage_data_tbl* const kStageRun[] = {&kAreaRun, nullptr};

// The play's objects around the stage manager: the game task system with
// the progress ratio, the game loop on stage index 3, and a vehicle built
// after the stage manager so that its receivers are listed.
class StageCourseRun : public StageSuite {
 protected:
  void SetUp() override {
    StageSuite::SetUp();
    ov::_sIdManager::initialize();
    tasks.initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    loop.m_iStage = 3;
    pGameLoop = &loop;
    VRBStageManager::setStageDataTbl(3, kStageRun);
    ratio = new VRBStageRatio;
    ride = std::make_unique<acpVehicle>();
    g_pVehicle = ride.get();
    watch = new_EventModule("vrbProbeWatch");
    probe = new_EventModule("vrbProbe");
    stage->init(3, 0);
    ride->init(3);
    console.clear();  // the banks hold no vehicle model or body
  }
  void TearDown() override {
    delete_EventModule(watch);
    delete_EventModule(probe);
    ride.reset();
    g_pVehicle = &vehicle;
    if (g_pStageRatio != nullptr) g_pStageRatio->terminate();
    pGameLoop = nullptr;
    StageSuite::TearDown();
  }

  // One frame in the in-game loop's order, then the probes' owners.
  void frame() {
    ++frames;
    ride->exec();
    ride->put();
    stage->exec();
    stage->put();
    tasks.execute();
    if (watch->command != VRBEventModule::IDLE) {
      watch->command = VRBEventModule::IDLE;
      deliveries.emplace_back("watch", frames);
      releaseAt = frames + 30;
    }
    if (frames == releaseAt) watch->reply = VRBEventModule::REPLY_RELEASE;
    if (probe->command != VRBEventModule::IDLE) {
      probe->command = VRBEventModule::IDLE;
      deliveries.emplace_back("probe", frames);
    }
    if (ratio->getStageRatio() != lastRatio) {
      lastRatio = ratio->getStageRatio();
      deliveries.emplace_back("ratio", frames);
    }
  }

  usrGameLoop loop;
  _acpTaskManager tasks;
  VRBStageRatio* ratio = nullptr;
  std::unique_ptr<acpVehicle> ride;
  VRBEventModule* watch = nullptr;
  VRBEventModule* probe = nullptr;
  int frames = 0;
  int releaseAt = -1;
  float lastRatio = 0.0f;
  std::vector<std::pair<std::string, int>> deliveries;
};

TEST_F(StageCourseRun, TheVehicleRidesTheSquareAndTheEventsComeInOrder) {
  frame();  // the speed record is delivered
  EXPECT_EQ(ride->m_fDistance, 0.0f);
  std::vector<std::pair<std::string, int>> want;
  int changes = 0;
  bool halfway = false;
  u32 ahead[4] = {};
  for (int n = 0; n < 4; ++n) ahead[n] = at(n).uAreaID;
  EXPECT_EQ(ahead[3], 4u);
  for (int k = 1; k <= 2400; ++k) {
    frame();
    const V& point = ride->m_vCoursePos;
    const f32 t = static_cast<f32>(k);
    const V expected = k <= 600    ? V{0, 10, t}
                       : k <= 1200 ? V{t - 600, 10, 600}
                       : k <= 1800 ? V{600, 10, 1800 - t}
                                   : V{2400 - t, 10, 0};
    ASSERT_NEAR(point.x, expected.x, 0.01f) << k;
    ASSERT_NEAR(point.y, expected.y, 0.01f) << k;
    ASSERT_NEAR(point.z, expected.z, 0.01f) << k;
    // What the frame should have delivered, from the window it had.
    if (ride->m_fDistanceLast == 0.0f && k > 1) {
      ++changes;
      halfway = false;
      want.emplace_back("probe", frames);
      // The ring's ids: the slots ahead moved up keeping theirs, the third
      // ahead renewed after the seven of init.
      for (int n = 0; n < 3; ++n) EXPECT_EQ(at(n).uAreaID, ahead[n + 1]) << n;
      EXPECT_EQ(at(3).uAreaID, static_cast<u32>(7 + changes));
    }
    for (int n = 0; n < 4; ++n) ahead[n] = at(n).uAreaID;
    if (changes == 0 && stage->m_fOldPer < 10.0f && stage->m_fNowPer >= 10.0f) {
      want.emplace_back("watch", frames);
      want.emplace_back("ratio", frames + 31);
    }
    if (!halfway && stage->m_fNowPer >= 50.0f) {
      halfway = true;
      want.emplace_back("probe", frames);
    }
  }
  EXPECT_EQ(changes, 3);
  // The watch, the ratio, a probe at each of the four halves and at each of
  // the three changes.
  EXPECT_EQ(want.size(), 9u);
  std::stable_sort(want.begin(), want.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  EXPECT_EQ(deliveries, want);
  EXPECT_EQ(ratio->getStageRatio(), 60.0f);
  EXPECT_EQ(ratio->getTasseido(), 50);
  EXPECT_EQ(count("ERROR"), 0) << testing::PrintToString(console.lines());
}

}  // namespace

}  // namespace stage_course_run_test
}  // namespace stagetest
