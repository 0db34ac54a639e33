// The blast props' shared frame on the gas bottle, frame-stepped on the
// prop fixture: the sight gate (hidden or timed up: no damage, no combo,
// no blast), the tilt radius and the tip-over, water, the rolling loop,
// the gather pull, the explosion (points, cues, crash effect, end); and
// the bottle's own steps: damage models, gas jets, the death callback,
// setSightTimer, the gather impact and the frog's throw from seeded draws.
#include "game/object/props/tests/PropFixture.h"
// (the fixture first: its writer before the window headers)

#include <cmath>
#include <string>

#include "engine/math/Random.h"
#include "game/object/ObjBoneTurn.h"
#include "game/object/ObjEffect.h"
#include "game/object/ObjSound.h"
#include "game/object/props/BlastProp.h"
#include "game/object/props/ObjOsoGasbombe.h"
#include "game/object/props/ObjSphere.h"
#include "game/player/Player.h"
#include "game/presentation/CameraManager.h"
#include "game/screens/ScoreManager.h"
#include "game/shell/util/StandInLog.h"

namespace blast_prop_test {

namespace {

using namespace proptest;
using Gas = TObjOsoGasbombe;
using Terminal = TVrbObjModulePhysicsCoreTerminal;

// Frames a new bottle is stepped before a test shoots it. The life module ignores hits during its
// grace, so with fewer frames a shot could be lost and a damage check would fail for the wrong
// reason.
constexpr int kGraceCalcs = 13;

// Bottles near the origin stand in the middle of the view, 300 in front of the camera. The
// switches of Gas are static and outlive a bottle, so they are reset both before and after each
// test.
class BlastProps : public PropSuite {
 protected:
  void SetUp() override {
    PropSuite::SetUp();
    pose(acpCameraManager::CAMERA_GAME, {0, 20, 300}, {0, 20, 0}, 45.0f, 1.3333334f, 1.0f, 1000.0f);
    latch(acpCameraManager::CAMERA_GAME);
    saved[0] = g_pPlayer1;
    saved[1] = g_pPlayer2;
    g_pPlayer1 = &one;
    g_pPlayer2 = &two;
    g_pScoreManager = &scores;
    Gas::s_bSightOn = true;
    Gas::s_bGather = false;
    Gas::s_vGather = V::zero;
  }
  // The globals point at members of this fixture, which die with it, so they are put back here.
  // The base class comes last because it deletes the task system and the collision manager.
  void TearDown() override {
    g_pScoreManager = nullptr;
    g_pPlayer1 = saved[0];
    g_pPlayer2 = saved[1];
    Gas::s_bSightOn = true;
    Gas::s_bGather = false;
    Gas::s_vGather = V::zero;
    PropSuite::TearDown();
  }
  // A bottle held still in the air at `at` (no gravity, no stage), past
  // the life module's grace.
  Gas* still(const V& at, float hp = 300.0f) {
    // The task system owns the bottle. A test never deletes it, but calls setTerminate and steps
    // once, or leaves it to the base TearDown.
    auto* gas = new Gas("none.efo", 6.0f);
    gas->m_Core.m_vGravity = V::zero;
    gas->m_Core.setCollisionMode(1);
    gas->m_Core.m_matWorld = objtest::at(at.x, at.y, at.z);
    gas->m_Life.setHP(hp);
    // 100 s is 6000 frames at 60 a second, so the bottle cannot run out of life in the middle of a
    // test.
    gas->m_fAliveTime = 100.0f;
    steps(kGraceCalcs);
    return gas;
  }
  // Writes the hit straight into the collision module. Nothing is damaged until the next step, and
  // the module clears the hit in that step, so a second shot needs a second call. The player index
  // counts from 0: 1 stands for `two`.
  static void shoot(Gas* gas, int player, float power) {
    gas->m_Collision.m_bHit = true;
    gas->m_Collision.m_fPower = power;
    gas->m_Collision.m_iPlayer = player;
  }

  acpPlayer one{0}, two{1};
  acpPlayer* saved[2] = {};
  ScoreManager scores;
};

// The callback gets nothing but the bottle, so what it sees is kept in these globals. They outlive
// a test, and a test that counts calls must set g_calls back to 0 first.
int g_calls = 0;
Gas* g_seen = nullptr;
int g_scoreAtCall = -1;
void onBroken(void* bottle) {
  ++g_calls;
  g_seen = static_cast<Gas*>(bottle);
  // Taken at the moment of the call, to show whether the points were already paid. -1 means there
  // was no second player.
  g_scoreAtCall = g_pPlayer2 != nullptr ? g_pPlayer2->score : -1;
}

// Each row breaks at most one condition of the gate. The distances from the gather point are 20
// and 101, on either side of the blast radius of 100.
TEST_F(BlastProps, OnlyAShownSightThatHasNotTimedUpLetsHitsThrough) {
  struct Row {
    const char* name;
    bool sightOn;
    V at;  // the gather point is the origin
    bool timedUp;
    bool damaged;
  };
  const Row rows[] = {
      {"shown", true, {0, 20, 0}, false, true},
      {"switched off", false, {0, 20, 0}, false, false},
      {"beyond the blast radius", true, {101, 0, 0}, false, false},
      {"timed up", true, {0, 20, 0}, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Gas::s_bSightOn = row.sightOn;
    Gas* gas = still(row.at);
    // A limit of 0 is already reached by the frames counted in still(), so the sight is timed up
    // from the start.
    if (row.timedUp) gas->setSightTimer(0, 0);
    step();
    EXPECT_EQ(gas->m_Sight.sights[0].on, row.sightOn && row.at.x < 100);
    shoot(gas, 1, 10.0f);
    step();
    EXPECT_EQ(gas->m_Life.m_fHP, row.damaged ? 290.0f : 300.0f);
    EXPECT_FALSE(gas->m_Collision.m_bHit) << "the collision step clears the hit either way";
    // More than the HP left in each row, so a bottle that is still alive shows that the hit was
    // dropped, not that it was too weak.
    shoot(gas, 1, 1000.0f);
    // The id is copied first because the bottle may be gone after the two steps. From there on the
    // pointer is used only if alive(id) holds.
    const int id = gas->m_iID;
    steps(2);
    EXPECT_EQ(alive(id), !row.damaged) << "only a shown sight lets it blow up";
    if (alive(id)) gas->setTerminate(true);
    step();
  }
}

// A hit equal to the HP, 300 of 300, is enough to kill. The bottle still exists after the frame of
// its death and goes in the next one, which is why its fields can be read between the two steps.
TEST_F(BlastProps, ShotDeadItPaysTheShooterPlaysTheBlastCuesAndEnds) {
  Gas* gas = still({0, 20, 0});
  gas->setDeathCallbackFunction(onBroken);
  g_calls = 0;
  log.all();
  vrbRequestLog_clear();
  shoot(gas, 1, 300.0f);
  const int id = gas->m_iID;
  step();
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(g_seen, gas);
  EXPECT_EQ(g_scoreAtCall, 0) << "the callback comes before the points";
  EXPECT_EQ(two.score, 100);
  EXPECT_EQ(one.score, 0);
  EXPECT_EQ(gas->m_iBreakPlayerID, 1);
  const auto cues = log.of("vrbAudio_request3d_add_base");
  ASSERT_GE(cues.size(), 2u);
  // Counted from the end of the log, so any cue requested earlier in the same step does not
  // matter.
  EXPECT_EQ(cues[cues.size() - 2].id, 0x9511709u);
  EXPECT_EQ(cues.back().id, 0x951170au);
  step();
  EXPECT_FALSE(alive(id));
  EXPECT_EQ(g_calls, 1);

  // Without a callback nothing is called.
  Gas* quiet = still({0, 20, 0});
  // The 100 points for player 1 prove that this bottle did blow up, so the unchanged call count
  // means something.
  shoot(quiet, 0, 300.0f);
  step();
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(one.score, 100);
}

// From a radius of 4 one frame gives 7 on an end (target 10), 5 at 45 degrees (target 6) and 3
// lying (target 2). The squeeze radius follows the new value: 8.75, 6.25 and 3.75.
TEST_F(BlastProps, TheRadiusFollowsTheTiltHalfWayEachFrame) {
  struct Row {
    const char* name;
    float degrees;
    float target;  // construction radius 6, 10 on an end
  };
  const Row rows[] = {{"on an end", 0, 10}, {"at 45 degrees", 45, 6}, {"lying", 90, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Gas* gas = still({0, 20, 0});
    gas->m_Core.m_matWorld = tilted(row.degrees, 0, 20, 0);
    // The radius has already been moving during the frames of still(), so it is set to a known
    // start here.
    gas->m_Core.m_fCollisionR = 4.0f;
    step();
    EXPECT_NEAR(gas->m_Core.m_fCollisionR, 0.5f * 4.0f + 0.5f * row.target, 1e-4f);
    EXPECT_NEAR(gas->m_Core.m_fSqueezeR, 1.25f * gas->m_Core.m_fCollisionR, 1e-4f);
    gas->setTerminate(true);
    step();
  }
}

// The bottles are made by hand because still() takes away the gravity and the stage they need to
// fall. 20 degrees is meant to stay up and 40 to tip; 120, already past lying, must also settle
// near 90 after one second.
TEST_F(BlastProps, OnTheGroundATiltedBottleFallsOntoItsSideAndAnUprightOneStands) {
  flat();
  struct Row {
    float degrees;
    bool falls;
  };
  for (const Row row : {Row{20, false}, Row{40, true}, Row{120, true}}) {
    SCOPED_TRACE(row.degrees);
    auto* gas = new Gas("none.efo", 6.0f);
    gas->m_fAliveTime = 100.0f;
    gas->m_Core.m_matWorld = tilted(row.degrees, 0, 10, 0);
    gas->m_Core.m_fFriction = 1.0f;
    steps(60);
    const float tilt = tiltDegrees(gas->m_Core.m_matWorld);
    if (row.falls) {
      EXPECT_NEAR(tilt, 90.0f, 12.0f);
    } else {
      EXPECT_LT(tilt, 27.0f);
    }
    gas->setTerminate(true);
    step();
  }
}

TEST_F(BlastProps, InWaterTheLifeIsCutAndADeepBottleEnds) {
  water(0);
  auto* gas = new Gas("none.efo", 6.0f);
  gas->m_Core.m_matWorld = objtest::at(0, 5, 0);
  ASSERT_EQ(gas->m_fAliveTime, TObjBase::kEndless);
  const int id = gas->m_iID;
  int frames = 0;
  // The frame limit keeps a bottle that never reaches the water from hanging the test; the assert
  // after the loop then reports it.
  while (!gas->m_Core.m_bInWater && frames < 120) {
    step();
    ++frames;
  }
  ASSERT_TRUE(gas->m_Core.m_bInWater);
  step();
  EXPECT_EQ(gas->m_Core.m_fBuoyancy, 50.0f) << "endless life counts as below 10 s";
  EXPECT_LE(gas->m_fAliveTime, 11.0f);
  // The depth is written by hand instead of letting the bottle sink. Without gravity and stage
  // queries it stays in place for the two frames in which it must end.
  gas->m_Core.m_fWaterDepth = 31.0f;
  gas->m_Core.m_vGravity = V::zero;
  gas->m_Core.setCollisionMode(1);
  steps(2);
  EXPECT_FALSE(alive(id));
}

TEST_F(BlastProps, TheRollingLoopSoundsOnTheGroundAndStopsAQuarterSecondAfter) {
  flat();
  auto* gas = new Gas("none.efo", 6.0f);
  gas->m_fAliveTime = 100.0f;
  gas->m_Core.m_matWorld = objtest::at(0, 10, 0);
  int frames = 0;
  while (gas->m_Blast.contactSoundId < 0 && frames < 120) {
    step();
    ++frames;
  }
  ASSERT_GE(gas->m_Blast.contactSoundId, 0);
  // The id is kept to show two things: the same sound goes on for the whole second, not a
  // restarted one, and it can still be looked up after the bottle has dropped it.
  const int sound = gas->m_Blast.contactSoundId;
  steps(60);
  EXPECT_TRUE(alive(sound)) << "kept alive while it touches the ground";
  EXPECT_EQ(gas->m_Blast.contactSoundId, sound);
  // Lifted away for good: the loop ends 15 frames later.
  gas->m_Core.m_vGravity = V::zero;
  gas->m_Core.m_matWorld = objtest::at(0, 300, 0);
  gas->m_Core.m_vVelocity = V::zero;
  // A quarter of a second is 15 frames; two more leave room for the sound to end. The bottle
  // forgets the id later than that, so it is checked after one more step.
  steps(17);
  EXPECT_FALSE(alive(sound));
  step();
  EXPECT_EQ(gas->m_Blast.contactSoundId, -1);
}

TEST_F(BlastProps, TheGatherPullLeavesTheVerticalSpeedAndPushesAwayInside25) {
  // The camera stands at (0, 20, 300), the gather point at (0, 20, 0).
  struct Row {
    V at;
    bool moved;  // farther from the camera than the gather point
  };
  const Row rows[] = {
      {{60, 20, 0}, true}, {{0, 20, 40}, false}, {{-12, 20, 18}, false}, {{-10, 20, 15}, false}, {{0, 20, -30}, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.at.x << ", " << row.at.z);
    // Made while the gather is still off, as the last iteration left it; otherwise the bottle
    // would be pulled during the grace frames. The pose is written again below so that the hand
    // run starts from the exact place.
    Gas* gas = still(row.at);
    Gas::s_vGather = {0, 20, 0};
    Gas::s_bGather = true;
    gas->m_Core.m_matWorld = objtest::at(row.at.x, row.at.y, row.at.z);
    // With no gravity, a vertical speed of 7 must come out unchanged to the last bit.
    gas->m_Core.m_vVelocity = {0, 7, 0};
    // A hand run: back onto the camera's circle through the gather point,
    // then the pull (K 10, F 0.4) blended in at 5 %.
    V at = row.at;
    const float vx = at.x, vz = at.z - 300.0f;
    const float excess = vx * vx + vz * vz - 300.0f * 300.0f;
    if (row.moved) {
      // For (60, 20, 0) the excess is 60 * 60 = 3600, so the bottle moves 60 toward the camera, to
      // about x 48.2, z 58.8. The pull is then worked out from there, not from the row's place.
      ASSERT_GT(excess, 0.0f);
      const float len = std::sqrt(vx * vx + vz * vz), move = std::sqrt(excess);
      at.x -= vx / len * move;
      at.z -= vz / len * move;
    }
    const float dx = -at.x, dz = -at.z, dist = std::sqrt(dx * dx + dz * dz);
    // No pull up to a distance of 20, the full 10 from 50 on, and a line between them that crosses
    // zero at 25. At 40 it is 6; at 21.6, the row (-12, 18), it is about -1.3, which pushes the
    // bottle away.
    const float k = dist * dist <= 400.0f ? 0.0f : (dist >= 50 ? 10.0f : (dist - 25.0f) * 0.4f);
    step();
    EXPECT_NEAR(gas->m_Core.m_vVelocity.x, 0.05f * k * dx / dist, 1e-3f);
    EXPECT_NEAR(gas->m_Core.m_vVelocity.z, 0.05f * k * dz / dist, 1e-3f);
    EXPECT_EQ(gas->m_Core.m_vVelocity.y, 7.0f) << "the vertical speed is left alone";
    if (dist < 25.0f && dist > 20.0f) {
      EXPECT_LT(gas->m_Core.m_vVelocity.x * dx + gas->m_Core.m_vVelocity.z * dz, 0.0f) << "pushed away";
    }
    Gas::s_bGather = false;
    gas->setTerminate(true);
    step();
  }
}

// The damage adds up over the rows: 100 HP goes to 80, 70 and then 45. The first dent and two jets
// show at 70, the second dent and four jets at 45.
TEST_F(BlastProps, DentsAndJetsFollowTheHPAndNeverComeBack) {
  ov::_sRandom::initRandMT(5);
  Gas* gas = still({0, 20, 0}, 100.0f);
  struct Row {
    float power;
    int model;
    int jets;  // slots 0.. filled
  };
  const Row rows[] = {{20, 0, 0}, {10, 1, 2}, {25, 2, 4}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.power);
    shoot(gas, 0, row.power);
    step();
    EXPECT_EQ(gas->m_iModel, row.model);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(gas->m_aiGasJetId[i] > 0, i < row.jets) << i;
  }
  // A jet that ends is restarted in the next frame while the HP stays low.
  const int first = gas->m_aiGasJetId[0];
  auto* jet = static_cast<TObjEffect*>(ov::_sIdManager::get(static_cast<u32>(first)));
  ASSERT_NE(jet, nullptr);
  EXPECT_EQ(jet->m_Core.m_pAttachMatrix, &gas->m_Core.m_matWorld);
  EXPECT_GE(jet->m_fAliveTime, 1.0f);
  EXPECT_LE(jet->m_fAliveTime, 1.5f);
  jet->setTerminate(true);
  // The first step ends the jet, and the next lets the bottle notice the dead id and start another
  // in the same slot.
  steps(2);
  EXPECT_NE(gas->m_aiGasJetId[0], first);
  EXPECT_TRUE(alive(gas->m_aiGasJetId[0]));
  // Refilled HP: the dents stay.
  gas->m_Life.m_fHP = gas->m_Life.m_fHPMax;
  shoot(gas, 0, 1);
  step();
  EXPECT_EQ(gas->m_iModel, 2);
}

// The last argument of skeletonModel is the number of shapes, and "none.efo" is not in the bank.
// m_iModel keeps the wanted index 2 even when two shapes or none were made, so the drawing has to
// hold it down to what exists.
TEST_F(BlastProps, ADatabaseOfFewerShapesShowsTheHighestMade) {
  objtest::ModelBank bank;
  bank.add("system/model/si_gas3.efo", objtest::skeletonModel("si_gas3", {{"root"}}, 3));
  bank.add("system/model/si_gas2.efo", objtest::skeletonModel("si_gas2", {{"root"}}, 2));
  ASSERT_TRUE(bank.open());
  struct Row {
    const char* model;
    int made;
  };
  for (const Row row : {Row{"si_gas3.efo", 3}, Row{"si_gas2.efo", 2}, Row{"none.efo", 0}}) {
    SCOPED_TRACE(row.model);
    auto* gas = new Gas(row.model, 6.0f);
    EXPECT_EQ(gas->m_iModelsMade, row.made);
    gas->m_Core.m_vGravity = V::zero;
    gas->m_Core.setCollisionMode(1);
    gas->m_Core.m_matWorld = objtest::at(0, 20, 0);
    steps(kGraceCalcs);
    shoot(gas, 0, 60.0f);  // below half: the broken shape
    step();
    EXPECT_EQ(gas->m_iModel, 2);
    step();  // drawn with the highest shape made
    gas->setTerminate(true);
    step();
  }
}

// 600 counts are 10 s, and the life comes out 5 s longer. The counter is not reset, so a new limit
// of 10 lies below the 30 or more already counted. A negative count is refused with a console
// line.
TEST_F(BlastProps, SetSightTimerKeepsTheCountAndSetsTheLife) {
  Gas* gas = still({0, 20, 0});
  steps(30);
  ASSERT_GE(gas->m_Sight.counter, 30);
  gas->setSightTimer(600, 300);
  EXPECT_EQ(gas->m_fAliveTime, 15.0f);
  EXPECT_FALSE(gas->m_Sight.isTimeUp());
  gas->setSightTimer(10, 5);
  EXPECT_TRUE(gas->m_Sight.isTimeUp()) << "below the count reached: timed up at once";
  gas->setSightTimer(-1, 5);
  EXPECT_TRUE(console.contains("TObjOsoGasbombe::setSightTimer: negative count (-1, 5) refused"));
}

// The gather point is the origin, so the bodies stand at 10 and 200, inside and outside the reach
// of 100. They are registered by hand because the impact goes through the registry. No step
// follows, so the speeds are exactly what the impact wrote.
TEST_F(BlastProps, TheGatherImpactPushesEveryRegisteredBodyNearThePoint) {
  auto* near = new TObjSphere("a.efo", 1.0f, TObjSphere::SHADE_NONE);
  auto* far = new TObjSphere("b.efo", 1.0f, TObjSphere::SHADE_NONE);
  near->m_Core.m_matWorld = objtest::at(10, 0, 0);
  far->m_Core.m_matWorld = objtest::at(200, 0, 0);
  Terminal::add(&near->m_Core, near->m_iID);
  Terminal::add(&far->m_Core, far->m_iID);
  Gas::s_bGather = true;
  Gas::setGatherPosImpact(50, 50, 100);
  EXPECT_FALSE(Gas::s_bGather);
  EXPECT_EQ(near->m_Core.m_vVelocity.x, 50.0f);
  EXPECT_EQ(near->m_Core.m_vVelocity.y, 50.0f);
  EXPECT_EQ(far->m_Core.m_vVelocity, V::zero);
}

// The draws are taken in the factory's order (side, offset, three spins, turn), then the generator
// is seeded again for the real call. One draw more, or in another order, in the factory shifts all
// that follow. The side is -30 to -25 for an even first draw, 25 to 30 for an odd one.
TEST_F(BlastProps, TheFrogsThrowTakesItsSideAndTurnFromTheSeededDraws) {
  for (u32 seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    ov::_sRandom::initRandMT(seed);
    const bool even = (ov::_sRandom::getRandMT_U32() & 0xFFFFu) % 2 == 0;
    const float r = ov::_sRandom::getRandMT_F32();
    const float side = even ? 5 * r - 30 : 5 * r + 25;
    const float a = ov::_sRandom::getRandMT_F32(), b = ov::_sRandom::getRandMT_F32(), c = ov::_sRandom::getRandMT_F32();
    const bool threeQuarters = 2 * ov::_sRandom::getRandMT_F32() - 1 > 0;
    ov::_sRandom::initRandMT(seed);
    Gas* gas = new_ObjOsoGasbombe_BossFrog(9);
    ASSERT_NE(gas, nullptr);
    const M& cam = cameras().getCamera(acpCameraManager::CAMERA_GAME)->m_mtxViewInv;
    const V at = objbone::transform(cam, {side, 0, 10});
    EXPECT_NEAR(positionOf(gas->m_Core.m_matWorld).x, at.x, 1e-3f);
    EXPECT_NEAR(positionOf(gas->m_Core.m_matWorld).z, at.z, 1e-3f);
    EXPECT_EQ(gas->m_Core.m_vAngVelocity, (V{2 * a - 1, 2 * b - 1, 2 * c - 1}));
    // Lying on its side: its y axis along the camera's x, one way or the other.
    const V y = objbone::rotate(gas->m_Core.m_matWorld, V::unitPY);
    const V camX = objbone::rotate(cam, V::unitPX);
    EXPECT_NEAR(ov::_sSerial::dot(y, camX), threeQuarters ? 1.0f : -1.0f, 1e-4f);
    EXPECT_EQ(gas->m_Life.m_fHP, 300.0f);
    EXPECT_STREQ(gas->m_Life.m_szDeathEffect, "ny_explode_L.fnr");
    EXPECT_EQ(gas->m_fAliveTime, 30.0f);
    EXPECT_EQ(gas->m_Core.m_iAttachOwnerID, 9);
    EXPECT_EQ(gas->m_Core.m_iCollisionMode, 10);
    gas->setTerminate(true);
    step();
  }
}

// Sideways from -30 to 30 and 10 to 60 along the camera's z, drawn in that order. The sight times
// up after 3600 counts, 60 s, so the bottle outlasts it by 5 s.
TEST_F(BlastProps, TheSpawnedBottleLandsAnywhereInFrontWith200HPFor65Seconds) {
  ov::_sRandom::initRandMT(7);
  const float x = 60 * ov::_sRandom::getRandMT_F32() - 30;
  const float z = 50 * ov::_sRandom::getRandMT_F32() + 10;
  ov::_sRandom::initRandMT(7);
  Gas* gas = new_ObjOsoGasbombe(nullptr);
  ASSERT_NE(gas, nullptr);
  const M& cam = cameras().getCamera(acpCameraManager::CAMERA_GAME)->m_mtxViewInv;
  const V at = objbone::transform(cam, {x, 0, z});
  EXPECT_NEAR(positionOf(gas->m_Core.m_matWorld).x, at.x, 1e-3f);
  EXPECT_NEAR(positionOf(gas->m_Core.m_matWorld).z, at.z, 1e-3f);
  EXPECT_EQ(gas->m_Life.m_fHP, 200.0f);
  EXPECT_EQ(gas->m_Sight.timeUpCount, 3600);
  EXPECT_EQ(gas->m_Sight.warnStartCount, 300);
  EXPECT_EQ(gas->m_fAliveTime, 65.0f);
  EXPECT_EQ(gas->m_Core.m_iAttachOwnerID, -1);
}

TEST_F(BlastProps, WithoutAGameCameraTheFrogThrowsNothing) {
  cameras().getCamera(acpCameraManager::CAMERA_GAME);
  acpCameraManager* manager = &cameras();
  // This `saved` hides the fixture's array of players. The camera is put back before the checks,
  // and no ASSERT may stand in between, since it would return and leave the slot empty for the
  // teardown.
  acpCamera* saved = manager->m_pCamera[acpCameraManager::CAMERA_GAME];
  manager->m_pCamera[acpCameraManager::CAMERA_GAME] = nullptr;
  console.clear();
  EXPECT_EQ(new_ObjOsoGasbombe_BossFrog(3), nullptr);
  EXPECT_EQ(new_ObjOsoGasbombe(nullptr), nullptr);
  manager->m_pCamera[acpCameraManager::CAMERA_GAME] = saved;
  EXPECT_EQ(console.lines().size(), 2u);
  EXPECT_TRUE(console.contains("new_ObjOsoGasbombe_BossFrog: no game camera to throw from"));
  EXPECT_TRUE(console.contains("new_ObjOsoGasbombe: no game camera to throw from"));
}

}  // namespace

}  // namespace blast_prop_test
