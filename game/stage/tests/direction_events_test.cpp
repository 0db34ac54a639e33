// The direction script's events as the game fires them: which ids create
// anything, sample rows by table against the script (kinds, set-up values,
// creation order, and the event clock's times), the conditions, and the set
// pieces with a seeded generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "audio/frontend/vrb_sound_data.h"
#include "engine/core/tests/ConsoleCapture.h"
#include "engine/math/Random.h"
#include "game/layout/ActionSequence.h"
#include "game/layout/FNScene.h"
#include "game/object/ObjAiAM.h"
#include "game/object/ObjDecoration.h"
#include "game/object/props/PropBossFrog.h"
#include "game/player/Player.h"
#include "game/player/Vehicle.h"
#include "game/screens/ScoreManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"
#include "game/stage/Direction.h"
#include "game/stage/DirectionScript.h"
#include "game/stage/StageManager.h"
#include "game/stage/StageRatio.h"
#include "game/stage/tests/DirectionFixture.h"
#include "game/stage/tests/DirectionProbe.h"
#include "platform/arcade/game/System.h"

namespace direction_events_test {

namespace {

using directiontest::chain;
using directiontest::DirectionTasks;
using directiontest::Made;
using Mat34 = ov::_sSerial::_sMatrix34;

std::string voice(int n) { return std::string("V ") + vrbSoundGetOSQFileName(n); }

// Makes the action sequences' grade come out as `grade` with player 1
// ranked in the score manager's last result: 2 nobody ranked, 1 a rank
// below the mark, 0 a rank at it.
void gradeAs(ScoreManager& scores, vrbActionSequence& sequence, int grade) {
  scores.m_ActionResult.rank[0] = grade == vrbActionSequence::kNoResult ? -1 : 0;
  scores.m_ActionResult.rank[1] = -1;
  sequence.m_iRate = grade == 0 ? 80 : 0;
  sequence.m_iCompatibility = grade == 0 ? 80 : 0;
}

class Events : public testing::Test {
 protected:
  void SetUp() override {
    region = g_VrbRegion;
    screen = g_iScreenMode;
    g_VrbRegion = 1;
    g_iScreenMode = 0;
    g_GameStatus = 0;
    g_PlayerBossMode = 0;
    g_bChangeSeat = 1;
    player1.status = player2.status = acpPlayer::STATUS_IN_GAME;
    g_pPlayer1 = &player1;
    g_pPlayer2 = &player2;
    g_pFNScene = &scene;
    g_standInLog.clear();
    *g_dbgConsole.getDebugOutFlag() = true;
  }
  void TearDown() override {
    tasks.reset();
    g_pPlayer1 = g_pPlayer2 = nullptr;
    g_pVehicle = nullptr;
    g_pFNScene = nullptr;
    g_pScoreManager = nullptr;
    g_pActionSequence = nullptr;
    g_VrbRegion = region;
    g_iScreenMode = screen;
    g_GameStatus = 0;
    g_PlayerBossMode = 0;
    g_bChangeSeat = 1;
    *g_dbgConsole.getDebugOutFlag() = false;
  }

  // The chain's entries without times.
  static std::vector<std::string> entries() {
    std::vector<std::string> out;
    for (const Made& m : chain()) out.push_back(m.entry);
    return out;
  }
  // Fires an event on an empty chain and answers what it chained.
  std::vector<std::string> fire(int id) {
    clear();
    new_DirectionStageEvent(id);
    return entries();
  }
  void clear() {
    TDirection::AllClear();
    game().frame();
  }
  DirectionTasks& game() { return *tasks; }

  u8 region = 0;
  int screen = 0;
  audiotest::RequestLogScope log;
  vrtest::ConsoleCapture console;
  std::unique_ptr<DirectionTasks> tasks = std::make_unique<DirectionTasks>();
  acpPlayer player1{0};
  acpPlayer player2{1};
  vrbFNScene scene;
};

TEST_F(Events, ExactlyTheIdsWithRowsCreateAnything) {
  // Ids without entries; 53 has a row that is empty, and 10 creates
  // nothing here because no game is running (no coin handler).
  const std::vector<int> none = {7,   8,   10,  24,  26,  39,  46,  48,  50,  52,  53,  64,  72,  74,
                                 75,  82,  84,  86,  89,  92,  93,  100, 107, 108, 113, 114, 115, 116,
                                 117, 124, 133, 135, 136, 148, 149, 151, 153, 163, 170, 172, 173};
  acpVehicle vehicle;
  g_pVehicle = &vehicle;
  vrbActionSequence sequences;
  g_pActionSequence = &sequences;
  int creating = 0;
  for (int id = -2; id <= 178; ++id) {
    if (id == -1) continue;  // the clear
    SCOPED_TRACE(id);
    clear();
    vrbRequestLog_clear();
    g_standInLog.clear();
    scene.m_iState = vrbFNScene::kStateIdle;
    scene.m_bIdle = true;
    scene.m_iQueueLength = 0;
    player1.gunModeReq = -1;
    const int directions = TDirection::s_iCount;
    const int tasksBefore = game().tasks();
    new_DirectionStageEvent(id);
    const bool created = TDirection::s_iCount != directions || game().tasks() != tasksBefore || !log.all().empty() ||
                         !g_standInLog.calls().empty() || scene.m_iQueueLength != 0 || player1.gunModeReq != -1;
    const bool listed = id >= 0 && id <= 176 && std::find(none.begin(), none.end(), id) == none.end();
    EXPECT_EQ(created, listed);
    creating += created ? 1 : 0;
  }
  EXPECT_EQ(creating, 138 - 2);
  clear();
}

// Kinds, set-up values and creation order, typed from the script. Calls
// outside the chain (f()) are not in these lists.
TEST_F(Events, SampleRowsMatchTheScript) {
  acpVehicle vehicle;
  g_pVehicle = &vehicle;
  vrbActionSequence sequences;
  ScoreManager scores;
  gradeAs(scores, sequences, 1);
  g_pActionSequence = &sequences;
  struct Row {
    int id;
    std::vector<std::string> made;
  };
  const std::string note1 = "F ok_sp_sen_hosoku1.fnr", note2 = "F ok_sp_sen_hosoku2.fnr";
  const Row rows[] = {
      {12,
       {"U1 6(20,0,0)", "U2 9(22,18,18)", "L11", voice(11), "L287", voice(287), "L288", voice(288), "L289", voice(289),
        "P si_cam_sp_yokoyoko.ixo 290"}},
      {18,
       {"L15", voice(15), "L147", voice(147), "U2 2(26,0,0)", "L16", voice(16), "L148", voice(148), "A11/10", "A11/10",
        "A11/10", "A11/10"}},
      {42, {"U1 8(28,18,0)", "U2 8(36,19,0)", "L32", voice(32), "Act2"}},
      {49, {"L44", voice(44), "L179", voice(179), "U2 11(26,24,24)"}},
      {78,
       {"L65", voice(65), "T(-30,-0.4,-10; 1,5)", "T(30,-0.4,-10; 1,5)", "T(0,0,-10; 1,5)", "T(0,-8,-10; 1,5)",
        "U2 9(33,29,28)", "L200", voice(200), "L66", voice(66), "L297", "U1 9(32,27,26)", "U2 9(34,30,29)", voice(538),
        voice(540), "U1 65548(0,0,0)", "U2 65548(0,0,0)"}},
      {97, {"L336", voice(336), "L337", voice(337), "T(-8,-5,-35; 1,5)"}},
      {99,
       {"L83", voice(83), "L219", voice(219), "SoundEnv(type 2, sound 61, count 2)",
        "SoundEnv(type 3, sound 147, count 2)", "A4/90", "S9(3,90,0)", note1}},
      {109, {"F ok_action_inst_PAC.fnr"}},
      {141, {"U3 1(1,0,0)", "U3 2(3,0,0)", "S7(0,1,150)", "S17(1,3,-1)"}},
      {156, {"L475",        "L434",       "L476",       "L477",        "L478",       "L479",      "L480",
             "L111",        "L435",       "S7(2,1,30)", "S19(1,-1,0)", "S19(1,0,0)", "S8(1,1,0)", "A1/150",
             "S19(2,-1,0)", "S19(2,0,0)", "A1/200",     "S8(1,1,1)",   note2,        "f()!"}},
      {161, {"A1/360", "S7(0,1,310)", "Act10", "L125", "L485", "L486", "L487", "L488", "L136", "L489", "L490"}},
      {169, {}},
      {171, {"L133", "L277", "L278", "L279", "L134"}},
  };
  // Teamwork 80 with both in play: R1 (event 99's line 219).
  scores.m_iCompatibilityMax = 100;
  scores.m_fCompatibility = 80.0f;
  g_pScoreManager = &scores;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    EXPECT_EQ(fire(r.id), r.made);
  }
  clear();
}

TEST_F(Events, TheClockGivesTheTimesTheRowsLeaveOpen) {
  new_DirectionStageEvent(30);
  const std::vector<Made> expected = {
      {"L151", 0.0f, 2.5f},
      {voice(151), 0.0f, 2.5f},
      {"L18", 2.5f, 5.0f},
      {voice(18), 2.5f, 5.0f},
      {"F ok_sp_sen_hosoku1.fnr", 5.0f, 7.0f},
      {"S17(1,1,206)", 5.0f, 6.0f},
      {"S7(1,1,139)", 5.0f, 6.0f},
      {"L19", 5.0f, 7.5f},
      {voice(19), 5.0f, 7.5f},
      {"U1 2(24,0,0)", 7.5f, 7.5f + 1.0f / 30.0f},
  };
  std::vector<Made> made = chain();
  ASSERT_EQ(made.size(), expected.size());
  for (size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(expected[i].entry);
    EXPECT_EQ(made[i].entry, expected[i].entry);
    EXPECT_NEAR(made[i].delay, expected[i].delay, 1e-5);
    EXPECT_NEAR(made[i].end, expected[i].end, 1e-5);
  }
  // Given times are kept: the four air blasts of event 18 a third of a
  // second apart after the last line, and lines 146, 65 and 200.
  clear();
  new_DirectionStageEvent(18);
  std::vector<float> air;
  for (const Made& m : chain()) {
    if (m.entry == "A11/10") air.push_back(m.delay);
  }
  ASSERT_EQ(air.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(air[i], 10.0f + 0.33f * static_cast<float>(i), 1e-5);
  struct Given {
    int id;
    std::string entry;
    float delay, end;
  };
  for (const Given& g :
       {Given{17, "L146", 1.6f, 2.4f}, Given{17, voice(146), 1.5f, 2.3f}, Given{78, "L65", 0.0f, 1.3f},
        Given{78, voice(65), 0.0f, 1.5f}, Given{78, "L200", 2.9f, 3.9f}, Given{78, voice(200), 2.8f, 4.6f},
        Given{78, "L66", 4.6f, 7.1f}, Given{62, voice(54), 0.0f, 2.0f}, Given{62, "S0(0,0,0)", 0.5f, 1.5f},
        Given{62, "S17(2,3,-1)", 0.5f, 1.5f}}) {
    SCOPED_TRACE(g.entry);
    clear();
    new_DirectionStageEvent(g.id);
    const std::vector<Made> m = chain();
    const auto it = std::find_if(m.begin(), m.end(), [&](const Made& x) { return x.entry == g.entry; });
    ASSERT_NE(it, m.end());
    EXPECT_NEAR(it->delay, g.delay, 1e-5);
    EXPECT_NEAR(it->end, g.end, 1e-5);
  }
  clear();
}

TEST_F(Events, PlayerReturnHarrokComesAfterTheLastLine) {
  // Event 94: PlayerToHarrok and PlayerReturnHarrok, then LV311 and LV312:
  // the game status is held until 5 s, whatever the row's order.
  new_DirectionStageEvent(94);
  int frames = 0;
  game().frame();
  EXPECT_EQ(g_GameStatus, 1);
  while (g_GameStatus == 1 && frames < 600) {
    game().frame();
    ++frames;
  }
  EXPECT_NEAR(frames, 300, 2);
  clear();
}

TEST_F(Events, TheGameStatusComesBackWhereTheReturnMeetsThePutDown) {
  // PlayerReturnHarrok right after PlayerToHarrok with no line after them:
  // both come due on one frame, and the riders must not stay put down.
  for (int id : {78, 110, 112, 132}) {
    SCOPED_TRACE(id);
    g_GameStatus = 0;
    new_DirectionStageEvent(id);
    for (int frames = 0; frames < 3600 && game().tasks() > 0; ++frames) game().frame();
    EXPECT_EQ(g_GameStatus, 0);
    clear();
  }
}

TEST_F(Events, ConditionsAreReadWhenTheEventFires) {
  // The seat entries of 5, 6 and 23 need a story scene to have ended.
  for (int id : {5, 6, 23}) {
    SCOPED_TRACE(id);
    scene.m_bIdle = false;
    EXPECT_TRUE(fire(id).empty());
    scene.m_bIdle = true;
    EXPECT_EQ(fire(id).size(), 1u);
  }
  // Event 49's cue only with player 2 in state 3.
  for (int status : {acpPlayer::STATUS_IN_GAME, acpPlayer::STATUS_PLAY}) {
    player2.status = status;
    const std::vector<std::string> made = fire(49);
    EXPECT_EQ(std::count(made.begin(), made.end(), "Q68553496"), status == acpPlayer::STATUS_PLAY ? 1 : 0);
  }
  player2.status = acpPlayer::STATUS_IN_GAME;
  // After 69 the seat changes of 66-68 and 103-105 wait for 65, 102 or 118.
  for (int reset : {65, 102, 118}) {
    SCOPED_TRACE(reset);
    fire(69);
    for (int id : {66, 67, 68, 103, 104, 105}) EXPECT_TRUE(fire(id).empty()) << id;
    fire(reset);
    for (int id : {66, 67, 68, 103, 104, 105}) EXPECT_EQ(fire(id).size(), 1u) << id;
  }
  // Event 16 by the teamwork code.
  ScoreManager scores;
  scores.m_iCompatibilityMax = 100;
  g_pScoreManager = &scores;
  struct Teamwork {
    float percent;
    int line;
  };
  for (const Teamwork& t : {Teamwork{80.0f, 291}, Teamwork{20.0f, 290}}) {
    scores.m_fCompatibility = t.percent;
    EXPECT_EQ(fire(16), (std::vector<std::string>{"L145", voice(145), "L12", voice(12), "L" + std::to_string(t.line),
                                                  voice(t.line)}));
  }
  // Screen and region choose the files of 97, 109 and 176.
  struct Screen {
    int mode;
    u8 region;
    const char* instruction;
    const char* fade;  // the data file event 97 loads first
    const char* fadeLayout;
  };
  const Screen screens[] = {
      {0, 1, "F ok_action_inst_PAC.fnr", "ok_auth_fadeout.fnd", "F ok_auth_fadeout.fnr"},
      {0, 2, "F ok_ENGLISH_action_inst_PAC.fnr", "ok_auth_fadeout.fnd", "F ok_auth_fadeout.fnr"},
      {2, 1, "F ok_43_action_inst_PAC.fnr", "ok_43_auth_fadeout.fnd", "F ok_43_auth_fadeout.fnr"},
      {2, 2, "F ok_43_ENGLISH_action_inst_PAC.fnr", "ok_43_auth_fadeout.fnd", "F ok_43_auth_fadeout.fnr"},
  };
  for (const Screen& s : screens) {
    SCOPED_TRACE(s.instruction);
    g_iScreenMode = s.mode;
    g_VrbRegion = s.region;
    EXPECT_EQ(fire(109), std::vector<std::string>{s.instruction});
    EXPECT_EQ(fire(176), std::vector<std::string>{s.fadeLayout});
    // No bank manager: each load is said and skipped, by its file.
    console.clear();
    fire(97);
    fire(109);
    const std::string instruction = std::string(s.instruction).substr(2, std::string(s.instruction).size() - 6);
    for (const std::string& file : {std::string(s.fade), std::string(s.fadeLayout).substr(2),
                                    "extra:extra/other/fenwirth/extra/" + instruction + ".fnd",
                                    "extra:extra/other/fenwirth/extra/" + instruction + ".fnr"}) {
      EXPECT_TRUE(console.contains(file + " skipped")) << file;
    }
    EXPECT_EQ(console.lines().size(), 4u);
  }
  clear();
}

TEST_F(Events, SceneRequestsAndTheLastShot) {
  vrbActionSequence sequences;
  ScoreManager scores;
  g_pScoreManager = &scores;
  g_pActionSequence = &sequences;
  // The scenes each event queues on the story-scene player, in order.
  struct Row {
    int id;
    int result;
    std::vector<int> queued;
  };
  const Row rows[] = {
      {81, 0, {38}},
      {128, 0, {46}},
      {152, 0, {54, 55}},
      {171, vrbActionSequence::kNoResult, {65, 72, 68, 69, 71}},
      {171, 1, {64, 66, 67, 70}},
  };
  auto queued = [&] { return std::vector<int>(scene.m_iQueue, scene.m_iQueue + scene.m_iQueueLength); };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    scene.del();
    gradeAs(scores, sequences, r.result);
    const std::vector<std::string> made = fire(r.id);
    EXPECT_EQ(queued(), r.queued);
    EXPECT_EQ(scene.m_iState, vrbFNScene::kStateRequested);
    if (r.id == 171) {
      EXPECT_EQ(made.front(), r.result == vrbActionSequence::kNoResult ? "L132" : "L133");
    }
  }
  // Without the action sequences event 171 says so and makes neither group.
  g_pActionSequence = nullptr;
  scene.del();
  EXPECT_TRUE(fire(171).empty());
  EXPECT_TRUE(queued().empty());
  scene.del();
  // The last shot: the slingshot at once for both, then the finale.
  fire(169);
  for (const acpPlayer* p : {&player1, &player2}) {
    EXPECT_EQ(p->gunModeReq, acpPlayer::GMODE_PACHINKO);
    EXPECT_EQ(p->gunModeForce, 1);
    EXPECT_EQ(p->lastShootPhase, 1);
  }
  clear();
}

// The set pieces ------------------------------------------------------------

TEST_F(Events, TheCrashSoundsDrawTheirSoundAndStart) {
  ov::_sRandom::initRandMT(1234);
  struct Draw {
    u32 k;
    s32 start;
  };
  std::vector<Draw> draws;
  for (s32 band : {0, 60, 120}) {
    const u32 k = ov::_sRandom::getRandMT_U32() % 3;
    const s32 start = static_cast<s32>(ov::_sRandom::getRandMT_U32() % 30) + band;
    draws.push_back({k, start});
  }
  ov::_sRandom::initRandMT(1234);
  new_DirectionStageEvent(60);
  std::vector<const TDirectionSoundEnv*> made;
  for (const TDirection* d = TDirection::s_pLast; d != nullptr; d = d->m_pNext) {
    made.insert(made.begin(), dynamic_cast<const TDirectionSoundEnv*>(d));
  }
  ASSERT_EQ(made.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(made[i], nullptr);
    EXPECT_EQ(made[i]->m_iType, TDirectionSoundEnv::TYPE_FADE_TO);
    EXPECT_EQ(made[i]->m_pTable, &dir_sound_data_stage2_crash[draws[i].k]);
    EXPECT_EQ(made[i]->m_iStartDelay, draws[i].start);
    EXPECT_GE(made[i]->m_iStartDelay, 60 * static_cast<int>(i));
    EXPECT_LT(made[i]->m_iStartDelay, 60 * static_cast<int>(i) + 30);
  }
  clear();
}

Mat34 translate(f32 x, f32 y, f32 z) {
  Mat34 m = Mat34::unit;
  m.m[0][3] = x;
  m.m[1][3] = y;
  m.m[2][3] = z;
  return m;
}

TEST_F(Events, TheFrogBossPropsHangFromTheStageObject) {
  VRBStageRatio* ratio = new VRBStageRatio;
  VRBStageManager manager;  // the stage object carries its current area
  new_ObjStage();
  TObjStage* stage = TObjStage::s_pTObjStage;
  ASSERT_NE(stage, nullptr);
  // The five flying guns draw first (their launches); the props' turns
  // follow. The guns of this dry run end at once.
  ov::_sRandom::initRandMT(77);
  g_standInLog.clear();
  for (int i = 0; i < 5; ++i) new_ObjOsoSphere_BossFrogGun(-1);
  std::vector<float> r;
  for (int i = 0; i < 4; ++i) r.push_back(ov::_sRandom::getRandMT_F32());
  for (const SStandInCall& c : g_standInLog.calls()) {
    if (c.pObject != nullptr && c.text.rfind("new_ObjOsoSphere_BossFrogGun", 0) == 0) {
      static_cast<TObjBase*>(const_cast<void*>(c.pObject))->setTerminate(true);
    }
  }
  ov::_sRandom::initRandMT(77);
  g_standInLog.clear();
  new_DirectionStageEvent(78);
  EXPECT_EQ(ratio->getStageRatio(), 90.0f);
  EXPECT_EQ(g_standInLog.count("new_ObjOsoSphere_BossFrogGun"), 5);
  // The attach offsets from the rotation rows written out.
  auto rot = [](int axis, float a) {
    const float c = std::cos(a), s = std::sin(a);
    Mat34 m = Mat34::unit;
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;  // x: (y, z); y: (z, x); z: (x, y)
    m.m[i][i] = c;
    m.m[i][j] = -s;
    m.m[j][i] = s;
    m.m[j][j] = c;
    return m;
  };
  const float q = 1.5707964f;
  const Mat34 expected[] = {
      translate(0, 0, -120) * translate(4, 4, 16) * rot(2, q) * rot(0, 2 * r[0] - 1),
      translate(0, 0, -120) * translate(-3, 4, 14) * rot(2, -q) * rot(0, 2 * r[1] - 1),
      translate(0, 0, -120) * translate(-3, 4, 20) * rot(2, -q) * rot(0, 8 * r[2] - 4) * rot(1, q),
      translate(0, 0, -120) * translate(6, 4, 21) * rot(2, -q) * rot(0, 8 * r[3] - 4) * rot(1, q),
  };
  std::vector<const SStandInCall*> props;
  for (const SStandInCall& c : g_standInLog.calls()) {
    if (c.text.rfind("TObjArms(", 0) == 0 || c.text.rfind("TObjSphere(ny_slingshot", 0) == 0) props.push_back(&c);
  }
  ASSERT_EQ(props.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const VrbObjModulePhysicsCore* core = nullptr;
    const TObjBase* object = nullptr;
    if (i < 2) {
      const auto* gun = static_cast<const TObjArms*>(props[i]->pObject);
      EXPECT_FALSE(gun->m_bShot);
      core = &gun->m_core;
      object = gun;
    } else {
      const auto* sphere = static_cast<const TObjSphere*>(props[i]->pObject);
      core = &sphere->m_Core;
      object = sphere;
    }
    EXPECT_EQ(core->m_pAttachMatrix, &stage->m_core.m_matWorld);
    EXPECT_EQ(core->m_iAttachOwnerID, stage->m_iID);
    EXPECT_EQ(object->m_fAliveTime, 10.0f);
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 4; ++col) EXPECT_NEAR(core->m_matAttachOffset.m[row][col], expected[i].m[row][col], 1e-4);
    }
  }
  EXPECT_EQ(entries().front(), "L65") << "then its directions";
  // Without a stage object: the guns and the directions, none of the props.
  clear();
  stage->setTerminate(true);
  game().frame();
  ASSERT_EQ(TObjStage::s_pTObjStage, nullptr);
  g_standInLog.clear();
  new_DirectionStageEvent(78);
  EXPECT_EQ(g_standInLog.count("new_ObjOsoSphere_BossFrogGun"), 5);
  EXPECT_EQ(g_standInLog.count("TObjArms"), 0);
  EXPECT_EQ(entries().size(), 18u);
  clear();
}

TEST_F(Events, TheCavernCuesCircleTheRideVehicle) {
  acpVehicle vehicle;
  g_pVehicle = &vehicle;
  vehicle.m_mtxWorld = {{{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}}};
  vehicle.m_vPos = {5.0f, 1.0f, 7.0f};
  ov::_sRandom::initRandMT(9);
  std::vector<Mat34> expected;
  for (int i = 0; i < 3; ++i) {
    const float r1 = ov::_sRandom::getRandMT_F32(), r2 = ov::_sRandom::getRandMT_F32();
    const float r3 = ov::_sRandom::getRandMT_F32();
    const float x = 60 * r1 - 30, y = 30 * r2, z = 60 * r3 - 30 + 100;
    // The point turned by the vehicle (x' = -z... by the rows above) and moved to it.
    Mat34 m = vehicle.m_mtxWorld;
    m.m[0][3] = 5.0f + z;
    m.m[1][3] = 1.0f + y;
    m.m[2][3] = 7.0f - x;
    expected.push_back(m);
  }
  ov::_sRandom::initRandMT(9);
  new_DirectionStageEvent(91);
  std::vector<const TDirectionAudio*> cues;
  for (const TDirection* d = TDirection::s_pLast; d != nullptr; d = d->m_pNext) {
    cues.insert(cues.begin(), dynamic_cast<const TDirectionAudio*>(d));
  }
  ASSERT_EQ(cues.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(cues[i], nullptr);
    EXPECT_EQ(cues[i]->m_ulCue, 16723200u);
    EXPECT_EQ(cues[i]->m_bObjSound, 1);
    EXPECT_EQ(cues[i]->m_clock.delay, 0.0f);
    EXPECT_EQ(cues[i]->m_clock.life, 10.0f);
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 4; ++col) EXPECT_NEAR(cues[i]->m_matrix.m[row][col], expected[i].m[row][col], 1e-4);
    }
  }
  clear();
  // Without the vehicle the cues are skipped and said.
  g_pVehicle = nullptr;
  EXPECT_TRUE(fire(91).empty());
}

TEST_F(Events, TheSignboardMakesTheVehicleAnElephantFirst) {
  acpVehicle vehicle;
  g_pVehicle = &vehicle;
  ASSERT_NE(vehicle.m_iKind, acpVehicle::KIND_ELEPHANT);
  new_DirectionStageEvent(141);
  EXPECT_EQ(g_standInLog.count("new_OsoKanban"), 1);
  EXPECT_EQ(vehicle.m_iKind, acpVehicle::KIND_ELEPHANT);
  for (int f = 0; f < 3; ++f) game().frame();
  // The vehicle animation entries act in one frame, in the event's order:
  // the later one's request (mode 2, motion 3) stands.
  EXPECT_EQ(vehicle.m_iModeReq, 2);
  EXPECT_EQ(vehicle.m_iModeMotion, 3);
  clear();
}

TEST_F(Events, TheRiverAlwaysStartsItsStreams) {
  // No arrangement: the far models stay, the two stream sounds start.
  const std::vector<std::string> made = fire(146);
  EXPECT_EQ(made, (std::vector<std::string>{"SoundEnv(type -1, sound 160, count 1)",
                                            "SoundEnv(type -1, sound 161, count 1)"}));
  clear();
}

}  // namespace

}  // namespace direction_events_test
