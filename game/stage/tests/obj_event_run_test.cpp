// A scripted ride headless: the fixture stage's loop area with a table that
// holds the ride at 10 %, calls the boss jeep through "vrbObj", waits on it
// with a command-8 record and releases a held progress record once the jeep
// has reached its escape point; at 60 % the script ends the escape. The
// frames run in the play loop's order with the real stage manager, ride
// vehicle, direction manager and object event manager. Event 0, the opening
// the script fires at 5 %, is checked entry by entry: each acts once its
// delay has run and leaves the chain when its life is out.
#include "game/stage/tests/StageFixture.h"

#include <bit>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "audio/frontend/vrb_sound_data.h"
#include "engine/task/IdManager.h"
#include "game/presentation/CameraMath.h"
#include "game/shell/GameLoop.h"
#include "game/shell/TaskSystem.h"
#include "game/stage/Direction.h"
#include "game/stage/ObjEventManager.h"
#include "game/stage/StageRatio.h"
#include "game/stage/VehicleAlly.h"
#include "game/stage/tests/DirectionProbe.h"
#include "platform/arcade/game/System.h"

namespace stagetest {

namespace obj_event_run_test {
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
    region = g_VrbRegion;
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
    g_VrbRegion = region;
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
  u8 region = 0;
};

// Whether a chained direction has performed its action: the requests of
// sounds, seats and air are sent once, a camera path is started once. A
// layout without a layout table has no sign of it; its times are checked
// by its end.
bool acted(const TDirection* d) {
  if (const auto* v = dynamic_cast<const TDirectionSound*>(d)) return v->m_bPending == 0;
  if (const auto* s = dynamic_cast<const TDirectionSeat*>(d)) return s->m_bPending == 0;
  if (const auto* a = dynamic_cast<const TDirectionAir*>(d)) return a->m_bPending == 0;
  if (const auto* c = dynamic_cast<const TDirectionCamera*>(d)) return c->m_bStarting == 0;
  return false;
}

bool hasAction(const TDirection* d) {
  return dynamic_cast<const TDirectionSound*>(d) != nullptr || dynamic_cast<const TDirectionSeat*>(d) != nullptr ||
         dynamic_cast<const TDirectionAir*>(d) != nullptr || dynamic_cast<const TDirectionCamera*>(d) != nullptr;
}

// Event 0's directions from the frame the event fired: the frame of each
// one's action and the frame it left the chain, in frames counted from the
// firing frame (1 = that frame's step).
struct OpeningWatch {
  struct Entry {
    const TDirection* d;
    std::string text;
    bool acts;  // a kind whose action shows
    int actedAt = -1, goneAt = -1;
  };
  // The chain after the stage direction that fired the event.
  void start(int frame) {
    firedAt = frame;
    for (const TDirection* d = TDirection::s_pLast; d != nullptr; d = d->m_pNext) {
      if (dynamic_cast<const TDirectionStage*>(d) != nullptr) {
        ++stageDirections;
        continue;
      }
      entries.insert(entries.begin(), Entry{d, directiontest::describe(d), hasAction(d)});
    }
  }
  void frame(int frame) {
    const int step = frame - firedAt + 1;
    for (Entry& e : entries) {
      if (e.goneAt >= 0) continue;
      bool live = false;
      for (const TDirection* d = TDirection::s_pLast; d != nullptr && !live; d = d->m_pNext) live = d == e.d;
      if (!live) {
        e.goneAt = step;
        continue;
      }
      if (e.actedAt < 0 && acted(e.d)) e.actedAt = step;
    }
  }
  int firedAt = -1;
  int stageDirections = 0;
  std::vector<Entry> entries;
};

TEST_F(ObjScriptRun, TheBossJeepEscapesReportsAndTheHeldRecordFollowsTheRelease) {
  audiotest::RequestLogScope requests;
  g_VrbRegion = 2;  // the English note
  int made = -1, reported = -1, released = -1, delivered = -1, ended = -1, opening = -1;
  float endedAt = 0;
  OpeningWatch opening0;
  for (int k = 0; k < 1200 && (ended < 0 || frames - opening < 14 * 60); ++k) {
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
      EXPECT_GE(stage->m_fNowPer, 5.0f);
      EXPECT_LT(stage->m_fNowPer, 6.0f);
      opening0.start(frames);
    }
    if (opening > 0) opening0.frame(frames);
    if (made > 0 && ended < 0 && TVehicleAlly::m_pVehicleAlly == nullptr) {
      ended = frames;
      endedAt = stage->m_fNowPer;
    }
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
  EXPECT_GE(endedAt, 60.0f);
  EXPECT_LT(endedAt, 61.0f) << "in the frame of the 60 % record";
  EXPECT_GT(opening, 0) << "event 0's stream request";
  ASSERT_EQ(requests.of("test_request_omq").size(), 1u);
  EXPECT_EQ(requests.of("test_request_omq")[0].file, "sp_st1_opening.omq");
  // The opening's entries as the script writes them (delay, end in
  // seconds), counted in frames from the one whose tasks sent the stream
  // request: each acts when its delay has run out and leaves the chain when
  // its life has, within the three frames of the event's own delivery, the
  // first step and the deletion after the frame's walk.
  struct Want {
    std::string entry;
    float delay, end;
  };
  const std::string voice496 = std::string("V ") + vrbSoundGetOSQFileName(496);
  const std::vector<Want> script = {
      {"S17(2,3,-1)", 0, 1},
      {"L460", 0, 1.24f},
      {"L461", 1.54f, 2.08f},
      {"L462", 2.58f, 4.21f},
      {"L463", 5.32f, 8.06f},
      {"L464", 9.05f, 11.21f},
      {"F mn_spray02.fnr", 9.33333f, 109.33333f},
      {"A4/120", 9.33333f, 10.33333f},
      {"S4(0,0,0)", 10.6f, 11.6f},
      {"P si_cam_sp_opening_a.ixo 680", 0, 683},
      {"L410", 11.22f, 12.02f},
      {"V RIK_SP_005.osq", 11.22f, 12.02f},
      {"F ok_sp_English_sen_hosoku1.fnr", 12.1f, 14.1f},
      {"L496", 12.1f, 13.1f},
      {voice496, 12.1f, 13.1f},
  };
  std::string chained;
  for (const OpeningWatch::Entry& e : opening0.entries) chained += e.text + "; ";
  EXPECT_EQ(opening0.stageDirections, 1) << "the direction of the 5 % record";
  ASSERT_EQ(opening0.entries.size(), script.size()) << chained;
  for (size_t i = 0; i < script.size(); ++i) {
    const OpeningWatch::Entry& e = opening0.entries[i];
    const Want& w = script[i];
    SCOPED_TRACE(testing::Message() << "entry " << i + 1 << " " << w.entry);
    EXPECT_EQ(e.text, w.entry);
    if (e.acts) {
      EXPECT_GE(e.actedAt, w.delay * 60);
      EXPECT_LE(e.actedAt, w.delay * 60 + 3);
    }
    if (w.end < 14) {
      EXPECT_GE(e.goneAt, w.end * 60);
      EXPECT_LE(e.goneAt, w.end * 60 + 3);
    } else {
      EXPECT_EQ(e.goneAt, -1) << "still running";
    }
  }
  // The voices reached the sound requests in their frames' order.
  std::vector<std::string> voices;
  for (const auto& r : requests.of("test_request_osq_check_voice")) voices.push_back(r.file);
  EXPECT_EQ(voices, (std::vector<std::string>{"RIK_SP_005.osq", vrbSoundGetOSQFileName(496)}));
  EXPECT_EQ(count("ERROR"), 0) << testing::PrintToString(console.lines());
}

}  // namespace

}  // namespace obj_event_run_test
}  // namespace stagetest
