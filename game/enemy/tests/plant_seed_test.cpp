// The plant boss's seed volleys in the enemy arena, frame by frame, under
// the arena's Game camera at the origin looking down -z (2048 x 768, near 1,
// far 1001): the delays and hover points of a volley, one seed's modes from
// its rise to its end, the flight law, seeds shot down, the manager's life,
// the seeds' random set-up and their sound codes.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "audio/frontend/tests/cue_rig.h"
#include "engine/math/Random.h"
#include "engine/task/IdManager.h"
#include "game/enemy/plant/EnemyPlantSeed.h"
#include "game/enemy/tests/PlantFixture.h"
#include "game/player/Player.h"
#include "platform/arcade/game/SeatManager.h"

namespace plant_seed_test {

using enemytest::PlantRig;
using ov::_sSerial::_sVector3d;

constexpr float kPi = 3.14159265358979f;
// Angles are written in degrees and compared in radians, as the seeds keep them.
constexpr float deg(float d) { return d * (kPi / 180.0f); }

// Fixture that adds the files a seed needs to the plant arena, and helpers that start volleys and
// follow a seed through its modes. Each test gets its seeds through the manager, as a real volley
// does.
class PlantSeed : public PlantRig {
 protected:
  using Bytes = std::vector<u8>;

  // The model and the crash layout go into the bank with the base's own files. Each half of the
  // crash pair is moved out once, so the pair must not be used again afterwards.
  void addSpeciesFiles() override {
    PlantRig::addSpeciesFiles();
    bank->add("system/model/ny_seed.efo", banktest::sceneBytes("ny_seed"));
    banktest::LayoutPair crash = banktest::layoutPair("menu", 24);
    bank->add("system/other/fenwirth/ny_fruit_f_crash.fnd", std::move(crash.fnd));
    bank->add("system/other/fenwirth/ny_fruit_f_crash.fnr", std::move(crash.fnr));
  }
  void SetUp() override {
    // The base set-up comes first, since it provides the bank and the directory that the stage-5
    // volume is written to.
    PlantRig::SetUp();
    // The glow pair sits in the stage-5 volume, not loaded until the
    // manager's init asks for it.
    std::map<std::string, Bytes> files;
    banktest::addLayout(files, "stage5/other/fenwirth/effect/stage5/mn_seed01", "menu", 24);
    ASSERT_TRUE(bank->banks().openFileXaf(vrbBankManager::BANK_STAGE5, banktest::pack(dir, "s5.xaf", files).c_str()));
  }
  void TearDown() override {
    // The manager goes before the arena it runs in. Tests that have already deleted it come
    // through here too, so deleting must accept that no instance is left.
    SeedManager::deleteInstance();
    PlantRig::TearDown();
    EXPECT_EQ(SeedManager::my, nullptr);
  }

  // A volley from the points with the target's z as the hover limit.
  static SeedManager* volley(const std::vector<_sVector3d>& points, float targetZ = -60.0f) {
    // init comes first because it drops the points and seeds of an earlier volley. The start comes
    // last: it creates the seeds from the points and the target set before it.
    SeedManager* m = SeedManager::getInstance();
    m->init();
    m->setPos(_sVector3d{0, 0, targetZ});
    m->setPos(points.data(), static_cast<int>(points.size()));
    m->startAttack();
    return m;
  }
  // One seed launched below the view's centre.
  static TEnemySeed* oneSeed() {
    // The lone seed has a delay of 40. Its hover point keeps x 4, moves back from z -40 to the
    // target's -60 and lies at y 210 + 20 * 40 / 45 = 227.78.
    SeedManager* m = volley({{4, -5, -40}});
    return m->seeds[0];
  }
  // Frames until the seed is in `mode` (at most 200); the seed's mode frames
  // then.
  int runToMode(TEnemySeed* s, int mode) {
    // The limit of 200 is well above the 102 frames a lone seed takes from its launch to the end
    // of its flight.
    for (int i = 0; i < 200 && s->mode != mode; ++i) step();
    EXPECT_EQ(s->mode, mode);
    return s->mode_frames;
  }
  // The players' shared life, and players open to an enemy's hit.
  static float hp() { return acpPlayer::s_fLife; }
  // Called by the tests that read hp(), before the seed starts. Without it, an unchanged life
  // could mean that the players could not be hit rather than that no strike came.
  void armPlayers() {
    one.sightOn = two.sightOn = 1;
    one.damagePause = two.damagePause = 0;
    g_pEnemyManager->m_iDamageWindow = TEnemyManager::kImmunityFrames;
  }
  // A seed that has let its glow go holds slot -1, so the sign is tested before the table is
  // indexed.
  static bool glowRuns(int slot) { return slot >= 0 && g_pFenwirth->m_slot[slot].iState == vrbFenwirth::STATE_RUNNING; }
  // The scales of the running slots of a layout, in slot order.
  static std::vector<float> runningScales(int dataNo) {
    std::vector<float> out;
    for (const auto& slot : g_pFenwirth->m_slot) {
      if (slot.iState == vrbFenwirth::STATE_RUNNING && slot.iDataNo == dataNo) out.push_back(slot.fScale);
    }
    return out;
  }
  // Gives the layout's number in the bank, or a negative value while it is not loaded.
  static int layoutLoaded() { return g_pBankManager->getFNDataNo("/mn_seed01.fnr", 2); }
};

// The spacing shrinks along the volley. For six seeds the steps between delays are 40, 32, 28, 24
// and 20; for ten they fall from 40 to 20 more gradually, and the sums are no longer whole.
TEST_F(PlantSeed, DelaysGrowOneAfterAnotherAndHoverPointsStayBehindTheTarget) {
  struct Case {
    std::vector<int> delays;
    bool exact;  // the float sums are whole numbers
  };
  const std::vector<Case> cases = {{{40, 80, 112, 140, 164, 184}, true},
                                   {{40, 80, 115, 148, 180, 208, 235, 260, 282, 302}, false}};
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.delays.size());
    SCOPED_TRACE(n);
    std::vector<_sVector3d> points;
    // Odd points stand nearer the camera than the target (z -60), even ones
    // beyond it; one exactly at it.
    for (int i = 0; i < n; ++i) points.push_back({10.0f * i - 40.0f, 5.0f, i == 2 ? -60.0f : i % 2 ? -40.0f : -90.0f});
    SeedManager* m = volley(points);
    ASSERT_EQ(m->count, n);
    EXPECT_EQ(m->alive, n);
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(i);
      const TEnemySeed* s = m->seeds[i];
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->manager, m);
      EXPECT_EQ(s->delay, c.delays[i]);
      EXPECT_EQ(s->start, points[i]);
      EXPECT_EQ(s->position, points[i]);
      EXPECT_EQ(s->hover.x, points[i].x);
      // The hover point never lies nearer the camera than the target: z -40 becomes -60, while -60
      // and -90 stay as they are.
      EXPECT_EQ(s->hover.z, std::min(points[i].z, -60.0f));
      // A later seed hovers higher: a delay of 40 gives 227.78 and one of 184 gives 291.78.
      const float low = 210.0f + 20.0f * static_cast<float>(c.delays[i]) / 45.0f;
      if (c.exact) {
        EXPECT_NEAR(s->hover.y, low, 1e-3f);
      } else {
        // The height takes the sum before its truncation.
        EXPECT_GE(s->hover.y, low - 1e-3f);
        // Truncation takes off less than one frame, worth less than 20 / 45 of height. With a sum
        // near 115.56 the delay is 115, but the height is about 261.36 and not 261.11.
        EXPECT_LT(s->hover.y, low + 20.0f / 45.0f);
      }
      EXPECT_EQ(s->getKind(), 11);
      EXPECT_EQ(s->m_Modules.m_LifeModule.m_fLife, 20.0f);
    }
    // The seeds of this case must be gone before the next one is built, so two frames pass and the
    // live enemies of kind 11 are counted.
    SeedManager::deleteInstance();
    step();
    step();
    EXPECT_EQ(g_pEnemyManager->getEnemyNum(11, false, -1), 0);
  }
}

// Follows one seed from launch to removal and records how many frames each mode lasts, when the
// players lose life and when the flight cue is asked for.
TEST_F(PlantSeed, ASeedRisesPausesFliesStrikesOnceAndEnds) {
  audiotest::RequestLogScope asked;
  armPlayers();
  TEnemySeed* s = oneSeed();
  SeedManager* m = s->manager;
  // The seed ends by itself, so its id tells whether it still exists. The pointer may be read only
  // while the id resolves.
  const u32 id = static_cast<ov::_sTask*>(s)->ulHandle;
  const int glow = s->effect_slot;
  ASSERT_TRUE(glowRuns(glow));
  // The layout holds the address of the seed's own matrix and so follows it. For the same reason
  // the slot has to be given up before the seed goes.
  EXPECT_EQ(g_pFenwirth->m_slot[glow].pMatrix, &s->model_matrix);

  std::vector<std::pair<int, int>> runs;  // (mode, frames)
  std::vector<int> hits, cueFrames;       // frames of a hit; flight frames of a cue request
  bool sightInRise = false;
  int frame = 0;
  for (; frame < 200 && ov::_sIdManager::get(id) != nullptr; ++frame) {
    const float before = hp();
    const size_t asks = asked.of("vrbAudio_request_keep_add_base").size();
    const int wasMode = s->mode;
    step();
    // The task may have been removed in this very frame, so the id is checked again before the
    // seed is read.
    if (ov::_sIdManager::get(id) == nullptr) break;
    if (runs.empty() || runs.back().first != s->mode) runs.emplace_back(s->mode, 0);
    ++runs.back().second;
    if (s->mode == TEnemySeed::MODE_RISE) {
      sightInRise |= s->sight_on != 0;
      // The rise eases out along a quarter sine. After 20 of 40 frames k is 0.5 and the seed has
      // covered 71 percent of the way, from y -5 to about 159.6.
      const float k = static_cast<float>(frame + 1) / 40.0f;
      const _sVector3d want = s->start + (s->hover - s->start) * std::sin(deg(90.0f) * k);
      EXPECT_NEAR(s->position.y, want.y, 1e-3f) << frame;
    }
    if (wasMode == TEnemySeed::MODE_RISE && s->mode == TEnemySeed::MODE_PAUSE) {
      // The first pause frame is where the sight appears. Before it the seed has none, which
      // sightInRise checks over the whole rise.
      EXPECT_EQ(s->position, s->hover) << "the rise ends at the hover point";
      EXPECT_EQ(s->sight_on, 1);
      EXPECT_EQ(s->sight.sightNum, 1);
      EXPECT_EQ(s->sight.timeUpCount, 60);
      EXPECT_FALSE(s->sight.collision);
      EXPECT_EQ(s->sight.sights[0].type, 2);
      EXPECT_TRUE(s->sight.valid);
      EXPECT_EQ(s->sight_radius, 5.0f);
    }
    if (s->mode == TEnemySeed::MODE_FLIGHT && asked.of("vrbAudio_request_keep_add_base").size() > asks) {
      cueFrames.push_back(s->mode_frames);
    }
    if (hp() < before) {
      // Frames are counted from 1 here. The strike must let go of sight, glow and sound in the
      // same frame in which the life drops.
      hits.push_back(frame + 1);
      EXPECT_EQ(s->mode, TEnemySeed::MODE_STRUCK);
      EXPECT_EQ(s->sight_on, 0);
      EXPECT_EQ(s->effect_slot, -1);
      EXPECT_EQ(s->sound_handle, 0);
      EXPECT_FALSE(glowRuns(glow));
    }
  }
  // Rise, pause and flight take 40 + 2 + 60 = 102 frames, so the strike falls in frame 103. The
  // three modes after the flight last one frame each.
  const std::vector<std::pair<int, int>> want = {{0, 40}, {1, 2}, {70, 60}, {30, 1}, {80, 1}, {81, 1}};
  EXPECT_EQ(runs, want);
  EXPECT_FALSE(sightInRise);
  EXPECT_EQ(hits, (std::vector<int>{103})) << "one strike, at flight frame 60";
  ASSERT_FALSE(cueFrames.empty());
  EXPECT_EQ(cueFrames.front(), 20) << "the flight cue from flight frame 20";
  // Without sound no handle comes back, and the seed asks again each frame
  // up to the strike's (flight frames 20 to 60).
  EXPECT_EQ(asked.of("vrbAudio_request_keep_add_base").size(), 41u);
  for (const auto& e : asked.of("vrbAudio_request_keep_add_base")) EXPECT_EQ(e.id, 0x410210au);
  EXPECT_EQ(ov::_sIdManager::get(id), nullptr);

  EXPECT_FALSE(m->isFinish()) << "the manager sees the end in the next frame";
  step();
  EXPECT_TRUE(m->isFinish());
  // No layout slot may still follow a matrix once the seed that owned it is gone.
  EXPECT_EQ(followingSlots(), 0);
}

// With sound on, a kept flight cue is asked for no more and the strike
// lets it go. (The sheets of the cue rig do not load beside the arena's
// bank, so the handle is one the front end keeps without a cue.)
TEST_F(PlantSeed, AKeptFlightCueIsHeldUntilTheStrikeLetsItGo) {
  // The sound rig replaces the global main object, so the arena's is kept here, put back for the
  // seeds inside the block and set once more after the rig is gone.
  acpMain* game = g_pAcpMain;
  {
    cuetest::Rig sound;
    g_pAcpMain = game;  // the seeds keep the arena's camera
    TEnemySeed* s = oneSeed();
    // The flight asks for its cue from frame 20 on, so at frame 25 it is already in the stretch
    // where an empty handle would lead to a request each frame.
    runToMode(s, TEnemySeed::MODE_FLIGHT);
    while (s->mode_frames < 25) step();
    const int h = vrbAudio_get3d_keep_add_base();
    ASSERT_GT(h, 0);
    s->sound_handle = h;
    audiotest::RequestLogScope asked;
    while (s->mode == TEnemySeed::MODE_FLIGHT) {
      step();
      if (s->mode == TEnemySeed::MODE_FLIGHT) {
        EXPECT_EQ(s->sound_handle, h);
      }
    }
    EXPECT_TRUE(asked.of("vrbAudio_request_keep_add_base").empty()) << "kept, not asked for again";
    EXPECT_EQ(s->sound_handle, 0);
    const AudioHandle* gone = test_sound->find_handle(h);
    // A handle that is no longer found and one that is only marked released both count as let go.
    EXPECT_TRUE(gone == nullptr || (gone->m_iFlags & AU_HANDLE_RELEASED) != 0);
    // The seeds are ended inside the block, while the sound rig they may still call exists.
    SeedManager::deleteInstance();
    step();
    step();
  }
  g_pAcpMain = game;
}

TEST_F(PlantSeed, TheSightTypeFollowsTheLifeAtItsStart) {
  // The border lies at 15: a life of 15.5 still gives type 2, exactly 15 gives type 1.
  for (const auto& [life, type] : std::vector<std::pair<float, int>>{{20.0f, 2}, {15.5f, 2}, {15.0f, 1}, {3.0f, 1}}) {
    SCOPED_TRACE(life);
    TEnemySeed* s = oneSeed();
    // The life is set during the rise, before the sight is built at the start of the pause. The
    // sight takes this value as its maximum, not the 20 a new seed has.
    s->m_Modules.m_LifeModule.m_fLife = life;
    runToMode(s, TEnemySeed::MODE_PAUSE);
    EXPECT_EQ(s->sight.sights[0].type, type);
    EXPECT_EQ(s->sight.sights[0].lifeMax, life);
    SeedManager::deleteInstance();
    step();
  }
}

// Recomputes the path from the seed's own screen points and swerve for each flight frame, then
// checks where the last one leaves it. The random choices thus need no fixed values here.
TEST_F(PlantSeed, TheFlightFollowsItsLawAndEndsLowOnItsSideTwentyInFront) {
  TEnemySeed* s = oneSeed();
  runToMode(s, TEnemySeed::MODE_FLIGHT);
  const _sVector3d L = s->hover;
  EXPECT_EQ(L, s->position) << "the flight starts where the pause left it";
  // The aim starts on the upper edge of the view, straight above the target, and slides down to
  // it.
  EXPECT_EQ(s->screen_start.x, s->screen_target.x);
  EXPECT_EQ(s->screen_start.y, 0.0f);
  const float W = VRBEnemyBase::getDrawSizeX(), H = VRBEnemyBase::getDrawSizeY();
  // Stops at frame 59, the last one in flight, because the seed strikes in the following frame.
  while (s->mode_frames < 59) {
    const _sVector3d angle = s->angle;
    step();
    const float t = static_cast<float>(s->mode_frames) / 60.0f;
    SCOPED_TRACE(s->mode_frames);
    // The aim point moves with the square of the time: halfway through the flight it has covered
    // only a quarter of its way down the screen.
    const _sVector3d q = s->screen_start + (s->screen_target - s->screen_start) * (t * t);
    _sVector3d w;
    VRBEnemyBase::getUnProject(&w, &q, nullptr);
    // The seed closes in on the moving aim with the root of the time: at frame 15, t is 0.25 and
    // it is half way there. The swerve is zero at both ends and widest in the middle.
    const _sVector3d want = L + (w - L) * std::sqrt(t) + s->swerve_dir * (s->swerve_amp * std::sin(kPi * t));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR((&s->position.x)[i], (&want.x)[i], 1e-3f) << i;
    // The turn speeds up during the flight. At t 0.5 it is 18 degrees a frame about y and a tenth
    // of that, 1.8, about x and z.
    const float d = deg(3.0f + 30.0f * t);
    EXPECT_NEAR(s->angle.y - angle.y, d, 1e-4f);
    EXPECT_NEAR(s->angle.z - angle.z, 0.1f * d, 1e-4f);
    EXPECT_NEAR(s->angle.x - angle.x, 0.1f * d, 1e-4f);
    // The size stays 1 up to frame 15, is 2 at frame 30 and would reach 4 at frame 60.
    EXPECT_FLOAT_EQ(s->scale.x, std::min(4.0f, std::max(1.0f, 4.0f * t)));
    // The move module and the matrix must carry the position of this same frame, or collision and
    // drawing would lag behind the seed.
    EXPECT_EQ(s->m_Modules.m_MoveModule.m_vPos, s->position);
    EXPECT_EQ(s->model_matrix.m[1][3], s->position.y);
  }
  // The last flight frame: about 20 in front of the camera, low on the side
  // of its swerve, almost four times its size.
  EXPECT_NEAR(-s->position.z, 21.0f, 2.5f);
  _sVector3d screen;
  VRBEnemyBase::getProjectXYZ(&screen, &s->position, -1, nullptr);
  EXPECT_GT(screen.y, 0.6f * H);
  // A positive swerve belongs to a target on the left, a negative one to the right. The limits are
  // loose, since targets lie within 0.03 to 0.23 or 0.77 to 0.97 of the width.
  if (s->swerve_amp > 0) {
    EXPECT_LT(screen.x, 0.3f * W);
  } else {
    EXPECT_GT(screen.x, 0.7f * W);
  }
  EXPECT_NEAR(s->scale.x, 4.0f * 59.0f / 60.0f, 1e-4f);
}

TEST_F(PlantSeed, BodyPushesMoveTheHoverPointAndTheFlightStart) {
  TEnemySeed* s = oneSeed();
  step();
  const _sVector3d push = {2, 0, 1};
  const _sVector3d hover = s->hover;
  VRBBodyCollisionModule& body = s->m_Modules.m_BodyModule;
  // The correction is written as a body collision would leave it. The seed must add it to the
  // hover point and clear it; otherwise the same push would count again in each frame.
  body.m_vecCorrect = push;
  step();
  EXPECT_EQ(s->hover, hover + push);
  EXPECT_EQ(body.m_vecCorrect, _sVector3d::zero) << "taken once";

  runToMode(s, TEnemySeed::MODE_FLIGHT);
  step();
  const _sVector3d L = s->hover;
  const _sVector3d before = s->position;
  body.m_vecCorrect = push;
  step();
  // In flight the hover point serves as the start of the path, so the push shifts that end.
  EXPECT_EQ(s->hover, L + push) << "the flight start";
  const float t = static_cast<float>(s->mode_frames) / 60.0f;
  const _sVector3d q = s->screen_start + (s->screen_target - s->screen_start) * (t * t);
  _sVector3d w;
  VRBEnemyBase::getUnProject(&w, &q, nullptr);
  // The aim end is shifted by the same push. With both ends moved, the seed keeps the shape of its
  // path instead of being pulled back to the old line.
  w += push;
  const _sVector3d want =
      s->hover + (w - s->hover) * std::sqrt(t) + s->swerve_dir * (s->swerve_amp * std::sin(kPi * t));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR((&s->position.x)[i], (&want.x)[i], 1e-3f) << i;
  EXPECT_NE(s->position, before);
}

// Shoots a seed down in each of its three modes before the strike. Whatever the mode, it must let
// go of all it holds, show one crash, score ten and leave the players' life alone.
TEST_F(PlantSeed, ASeedShotDownNeverStrikesAndScoresTen) {
  for (const int mode : {TEnemySeed::MODE_RISE, TEnemySeed::MODE_PAUSE, TEnemySeed::MODE_FLIGHT}) {
    SCOPED_TRACE(mode);
    armPlayers();
    TEnemySeed* s = oneSeed();
    const u32 id = static_cast<ov::_sTask*>(s)->ulHandle;
    const int glow = s->effect_slot;
    if (mode == TEnemySeed::MODE_RISE) {
      step();
      step();
    } else {
      runToMode(s, mode);
    }
    if (mode == TEnemySeed::MODE_FLIGHT) {
      while (s->mode_frames < 30) step();
      // No cue is kept without sound, so the handle is set by hand to show that the shot clears
      // it.
      s->sound_handle = 77;  // a kept cue to let go
    }
    // Read before the shot, since the sight is switched off by it. The array is only set once the
    // pause begins.
    const bool sightSeen = s->sight.sights != nullptr;
    const float lifeBefore = hp();
    const int score = one.score;
    const int crashNo = g_pBankManager->getFNDataNo("ny_fruit_f_crash.fnr", 2);
    ASSERT_GE(crashNo, 0);
    // Crashes of earlier rounds may still be running, so the shot has to add exactly one entry of
    // scale 2 to the list taken here.
    const std::vector<float> crashesBefore = runningScales(crashNo);
    // The line runs from twice the seed's position to the origin, so the seed lies at its middle
    // wherever it has flown to.
    shootLine(s->position * 2.0f, {0, 0, 0}, kShotPower, 0);
    frame();
    EXPECT_EQ(s->m_Modules.m_LifeModule.m_fLife <= 0.0f, true);
    EXPECT_EQ(s->mode, TEnemySeed::MODE_WAIT) << "mode 80 asked for the end in the same frame";
    EXPECT_TRUE(s->getTerminate());
    EXPECT_EQ(s->sight_on, 0);
    EXPECT_EQ(s->sound_handle, 0);
    EXPECT_EQ(s->effect_slot, -1);
    EXPECT_FALSE(glowRuns(glow));
    std::vector<float> crashes = crashesBefore;
    crashes.push_back(2.0f);
    EXPECT_EQ(runningScales(crashNo), crashes) << "the crash layout at scale 2";
    EXPECT_EQ(sightSeen, mode != TEnemySeed::MODE_RISE) << "shot in its rise it never showed a sight";
    // The wait goes on until the seed has really left, so a late strike would still show in the
    // life. The score is compared with its value from this round, as it adds up over the loop.
    for (int i = 0; i < 100 && ov::_sIdManager::get(id) != nullptr; ++i) frame();
    EXPECT_EQ(ov::_sIdManager::get(id), nullptr);
    EXPECT_EQ(hp(), lifeBefore) << "no strike";
    EXPECT_EQ(one.score, score + 10);
    SeedManager::deleteInstance();
  }
}

// Follows the manager from its creation through a volley to its deletion. The swing is started by
// hand several times, because only a running seat can show whether the manager stopped it.
TEST_F(PlantSeed, TheManagerRunsFromItsStartShakesTheSeatAndFinishesOnce) {
  enemy_boss_plant = plantBoss();
  TEnemyBossPlant* b = enemy_boss_plant;
  vrbSeatManager& seat = *g_pSeatManager;
  vrbRideCallLog calls;
  seat.m_pCallLog = &calls;

  EXPECT_LT(layoutLoaded(), 0);
  SeedManager* m = SeedManager::getInstance();
  EXPECT_EQ(SeedManager::getInstance(), m);
  auto* task = static_cast<ov::_sTask*>(m);
  // The task in front must be the group's leader, which puts the manager first among the tasks of
  // the group.
  EXPECT_NE(task->pPrev->ucFlags & ov::_sTask::FLAG_LEADER, 0) << "not at the head of its group";
  EXPECT_EQ(task->ucProcCount, 0);
  m->init();
  EXPECT_GE(layoutLoaded(), 0);
  m->setPos(_sVector3d{0, 0, -60});
  const std::vector<_sVector3d> points = {{0, 0, -40}, {8, 0, -40}};
  m->setPos(points.data(), 2);
  // Points and target are set, but the frame count must stay at 0 until startAttack.
  step();
  EXPECT_EQ(m->frame_count, 0) << "nothing runs before the start";

  b->set_seat_vibration(1, false);  // an endless swing the stop will end
  // Clears the call of the swing above, so the log holds only what the start itself sends to the
  // seat.
  calls.clear();
  m->startAttack();
  EXPECT_TRUE(m->isStartAttack());
  EXPECT_EQ(calls, (vrbRideCallLog{"setVib0(1, 3, 240, 2)"}));
  // Swings the seat again after the start, so that the stop at the finish can be told from a seat
  // that was already still.
  b->set_seat_vibration(1, false);
  ASSERT_EQ(seat.m_iVibState, vrbSeatManager::VIB_0);
  int frames = 0;
  for (; frames < 300 && !m->isFinish(); ++frames) step();
  EXPECT_TRUE(m->isFinish());
  EXPECT_EQ(m->frame_count, frames);
  EXPECT_EQ(m->alive, 0);
  EXPECT_EQ(seat.m_iVibState, vrbSeatManager::VIB_NONE) << "the seat stopped";
  // If the manager stopped the seat in each frame after its finish, this new swing would not last
  // the two frames. Its frame count must stand still as well.
  b->set_seat_vibration(1, false);
  step();
  step();
  EXPECT_EQ(seat.m_iVibState, vrbSeatManager::VIB_0) << "stopped once only";
  EXPECT_EQ(m->frame_count, frames);
  // The log is a local of this test, so the seat must not keep its address.
  seat.m_pCallLog = nullptr;

  const u32 first = task->ulHandle;
  SeedManager::deleteInstance();
  EXPECT_EQ(SeedManager::my, nullptr);
  // No frame is run in between: deleting removes the manager at once, unlike the seeds, which go
  // in the next frame.
  EXPECT_EQ(ov::_sIdManager::get(first), nullptr);
  EXPECT_LT(layoutLoaded(), 0) << "the layouts were unloaded";
  SeedManager* again = SeedManager::getInstance();
  ASSERT_NE(again, nullptr);
  // Ids are compared, because the new manager may be given the memory of the old one.
  EXPECT_NE(static_cast<ov::_sTask*>(again)->ulHandle, first);

  // A volley without points finishes in its first calculation.
  again->init();
  again->setPos(nullptr, 0);
  again->startAttack();
  step();
  EXPECT_TRUE(again->isFinish());
  EXPECT_EQ(again->frame_count, 1);
}

TEST_F(PlantSeed, DeletingTheManagerLetsGoOfItsSeeds) {
  SeedManager* m = volley({{0, 0, -40}, {8, 0, -40}, {-8, 0, -40}});
  // The pointers are copied out, since the array goes with the manager. The seeds themselves last
  // until the next frame, so they can still be read after the deletion.
  std::vector<TEnemySeed*> seeds(m->seeds.get(), m->seeds.get() + 3);
  step();
  SeedManager::deleteInstance();
  std::vector<u32> ids;
  for (TEnemySeed* s : seeds) {
    EXPECT_EQ(s->manager, nullptr);
    EXPECT_TRUE(s->getTerminate());
    ids.push_back(static_cast<ov::_sTask*>(s)->ulHandle);
  }
  step();
  for (u32 id : ids) EXPECT_EQ(ov::_sIdManager::get(id), nullptr);
  EXPECT_EQ(followingSlots(), 0);

  // Arrays given twice, a second start and an init over a live volley free
  // what they replace; the seeds they listed fly on unlisted and end by
  // themselves after the manager, which they no longer name.
  SeedManager* n = SeedManager::getInstance();
  n->init();
  const std::vector<_sVector3d> points = {{0, 0, -40}, {8, 0, -40}};
  n->setPos(points.data(), 2);
  // The second call replaces the points and does not add to them: two become one.
  n->setPos(points.data(), 1);
  EXPECT_EQ(n->count, 1);
  n->startAttack();
  TEnemySeed* first = n->seeds[0];
  n->startAttack();
  // The pointers must differ because the first seed is still alive, so its memory cannot have been
  // given out again.
  EXPECT_NE(n->seeds[0], first);
  EXPECT_EQ(first->manager, nullptr);
  EXPECT_EQ(n->alive, 1) << "only the second start's seed counts";
  TEnemySeed* second = n->seeds[0];
  n->init();
  EXPECT_EQ(n->count, 0);
  EXPECT_EQ(n->seeds, nullptr);
  EXPECT_EQ(second->manager, nullptr);
  SeedManager::deleteInstance();
  // A seed with a delay of 40 is gone after about 105 frames, so 160 are enough for both unlisted
  // seeds.
  for (int i = 0; i < 160; ++i) step();
  EXPECT_EQ(g_pEnemyManager->getEnemyNum(11, false, -1), 0);
}

// Fixes the order in which a seed draws its random numbers: four angles, a whole number, the side,
// then target x, target y and swerve. One draw more or less would shift all that follow.
TEST_F(PlantSeed, TheScreenTargetSideAndSwerveComeFromTheSeededGenerator) {
  for (const u32 seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    ov::_sRandom::initRandMT(seed);
    std::mt19937 predicted(seed);
    const auto unit = [&] { return ov::_sRandom::toUnitFloat(static_cast<u32>(predicted())); };
    // The seed is launched right after the generator is seeded, so its first draw is the first one
    // predicted below.
    TEnemySeed* s = oneSeed();
    // The values are drawn in separate declarations, which run from left to right. As arguments of
    // a single call their order would not be fixed.
    const float ax = deg(unit() * 360.0f), ay = deg(unit() * 360.0f), az = deg(unit() * 360.0f);
    const float spare = deg(unit() * 360.0f);
    const int spareRandom = static_cast<int>(static_cast<u32>(predicted()) % 300u);
    const bool right = (static_cast<u32>(predicted()) & 1u) != 0;
    const float ux = unit(), uy = unit(), ua = unit();
    EXPECT_EQ(s->angle, (_sVector3d{ax, ay, az}));
    EXPECT_EQ(s->spare_angle, spare);
    EXPECT_EQ(s->spare_random, spareRandom);
    const float W = VRBEnemyBase::getDrawSizeX(), H = VRBEnemyBase::getDrawSizeY();
    // On a view 2048 wide the target falls between about 1577 and 1987 on the right, or 61 and 471
    // on the left. The middle is left out.
    const float x = right ? W * (0.77f + 0.2f * ux) : W * (0.03f + 0.2f * ux);
    EXPECT_FLOAT_EQ(s->screen_target.x, x);
    EXPECT_FLOAT_EQ(s->screen_target.y, H * (0.70f + 0.2f * uy));
    EXPECT_FLOAT_EQ(s->screen_target.z, 20.0f / 1000.0f);
    EXPECT_EQ(s->screen_start, (_sVector3d{s->screen_target.x, 0.0f, s->screen_target.z}));
    // The amplitude lies between 1 and 10, and its sign is opposite for the two sides, so a target
    // on the right swerves negatively.
    EXPECT_FLOAT_EQ(s->swerve_amp, (1.0f + 9.0f * ua) * (right ? -1.0f : 1.0f));
    // Across the line from the seed to the camera, level and of unit length.
    const _sVector3d toCamera = -s->start;
    // A dot product of 0 with the line to the camera shows that the swerve is purely sideways;
    // with y at 0 it also stays level.
    EXPECT_NEAR(ov::_sSerial::dot(s->swerve_dir, toCamera), 0.0f, 1e-4f);
    EXPECT_EQ(s->swerve_dir.y, 0.0f);
    EXPECT_NEAR(ov::_sSerial::length(s->swerve_dir), 1.0f, 1e-5f);
    SeedManager::deleteInstance();
    step();
  }
}

TEST_F(PlantSeed, SoundCodesByItem) {
  TEnemySeed* s = oneSeed();
  // The loop goes on past SE_NUM, so values outside the item range are asked for too. Items 4 to
  // 11 share one code, 12 has its own and the others give -1.
  for (int item = 0; item < VRBEnemySoundModule::SE_NUM + 2; ++item) {
    const int want = item >= 4 && item <= 11 ? 0xff4802 : item == 12 ? 0xff4e03 : -1;
    EXPECT_EQ(s->getSoundCodeFunc(static_cast<VRBEnemySoundModule::ITEM_SE>(item)), want) << item;
  }
}

}  // namespace plant_seed_test
