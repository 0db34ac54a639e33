// The frog on its fixture stage: factories and rows, attack limits, the
// splash throttle and the water surface, settling, hops, the attack wait,
// the leap with its hit, hold and slide, and the idle thumps.
#include "game/enemy/group/tests/FrogFixture.h"
#include "game/enemy/tests/SpeciesProbe.h"

#include <cmath>
#include <set>

namespace enemytest {

namespace frog_test {
namespace {

using ov::_sSerial::_sVector3d;

using FrogFactory = FrogFixture;
using FrogFrame = FrogFixture;
using FrogHops = FrogFixture;
using FrogLeap = FrogFixture;

// Makes frogs by both routes: through the manager, where the stage picks the variant, and through
// the four factories, which fix it themselves. Either way the variant doubles as the group id.
TEST_F(FrogFactory, TheStagePicksTheVariantAndTheVariantIsTheGroup) {
  struct Row {
    int stage;
    int variant;
    int cameraPriority;
  };
  for (const Row& r : {Row{2, F::VARIANT_OAR, 2}, Row{5, F::VARIANT_MACHINEGUN, 2}, Row{1, F::VARIANT_MACHINEGUN, 2}}) {
    loop.m_iStage = r.stage;
    auto* f = dynamic_cast<F*>(gEnemyManager_createEnemy(6, at(-200, 0, -200), nullptr));
    ASSERT_NE(f, nullptr) << r.stage;
    EXPECT_EQ(f->m_iVariant, r.variant) << r.stage;
    EXPECT_EQ(f->getGroupID(), r.variant) << r.stage;
    EXPECT_EQ(f->m_Modules.m_CameraModule.m_iPriority, r.cameraPriority) << r.stage;
  }
  _sVector3d destination{-150, 0, -150};
  const int priorities[4] = {0, 2, 0, 2};
  // The array is in variant order, since the loop below expects index v to hold variant v.
  VRBEnemyBase* made[4] = {new_EnemyFrog(_sVector3d{-200, 0, -200}, nullptr),
                           new_EnemyFrogNormalOar(at(-200, 0, -200), nullptr),
                           new_EnemyFrogOther(at(-200, 0, -200), nullptr, destination),
                           new_EnemyFrogNormalMachinegun(at(-200, 0, -200), nullptr)};
  for (int v = 0; v < 4; ++v) {
    auto* f = dynamic_cast<F*>(made[v]);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->m_iVariant, v);
    EXPECT_EQ(f->getGroupID(), v);
    EXPECT_EQ(f->m_Modules.m_CameraModule.m_iPriority, priorities[v]) << v;
  }
  EXPECT_EQ(dynamic_cast<F*>(made[2])->m_vDestination.x, -150.0f);
  EXPECT_EQ(made[0]->getMaxInAttackNum(), 2);
}

// Rows 0 to 8 are taken as given, and anything outside becomes -1 with the default leap base of
// 60. Rows 4 and 8 show that a valid row brings its own base, 40 and 70.
TEST_F(FrogFactory, AGroupRowAboveEightOrAnotherOptionIsNoRow) {
  struct Row {
    int index;
    int row;
    int leapBase;
  };
  for (const Row& r : {Row{0, 0, 60}, Row{4, 4, 40}, Row{8, 8, 70}, Row{9, -1, 60}, Row{-1, -1, 60}}) {
    F* f = frog(F::VARIANT_OAR, -200, 0, -200, r.index);
    if (r.index < 0) {
      // For a negative index the option is built by hand, so that the -1 really arrives as a row
      // in an option.
      F::SOptionData option;
      option.iGroupParam = r.index;
      f = new F(at(-200, 0, -200), &option, F::VARIANT_OAR);
    }
    EXPECT_EQ(f->m_iGroupParam, r.row) << r.index;
    EXPECT_EQ(f->m_iLeapTimeBase, r.leapBase) << r.index;
  }
  VRBEnemyOptionData plainOption;
  // An option of the base type carries no row, so the frog has to recognise its own option type
  // before it reads one.
  EXPECT_EQ((new F(at(-200, 0, -200), &plainOption, F::VARIANT_OAR))->m_iGroupParam, -1);
}

TEST_F(FrogFrame, AttackLimitsByVariantAndPlayers) {
  struct Row {
    int variant;
    int players;
    int row;
    int limit;
  };
  const Row rows[] = {
      {F::VARIANT_OAR, 2, 5, 1},  {F::VARIANT_OAR, 1, 5, 1},         {F::VARIANT_OAR, 2, -1, 1},
      {F::VARIANT_MACHINEGUN, 2, -1, 3}, {F::VARIANT_MACHINEGUN, 1, -1, 2}, {F::VARIANT_OTHER, 2, -1, 7},
  };
  for (const Row& r : rows) {
    players(r.players);
    F* f = frog(r.variant, -200, 0, -300, r.row);
    // Starts from 7, a limit none of the variants sets, so the last row proves that this variant
    // leaves the limit alone.
    f->setMaxInAttackNum(7);
    // Calls the per-frame hook directly, which keeps movement and state changes out of the check.
    f->ebProcessPrevFunc();
    EXPECT_EQ(f->getMaxInAttackNum(), r.limit) << r.variant << " " << r.players;
  }
}

// The first splash shows at once. Dives during the pause after it are merged into one splash,
// which waits for the pause to end and appears at the latest place.
TEST_F(FrogFrame, ASplashWithinNineteenFramesShowsOnceAtTheLaterPlace) {
  F* f = frog(F::VARIANT_MACHINEGUN, 200, 0, -300);
  f->m_iState = F::STATE_HOP_AIM;
  f->m_Modules.m_MoveModule.m_vPos = {200, 0, -300};
  f->shiftDiveFunc(true);
  // A dive just notes the splash; this hook is what plays it and counts the pause down.
  f->ebProcessPrevFunc();
  EXPECT_EQ(cues(0xFF230C), 1);
  EXPECT_EQ(f->m_iFooting, F::FOOT_WATER);
  EXPECT_EQ(g_pAirManager->m_iType, 0) << "a dive fires no air";
  f->m_Modules.m_MoveModule.m_vPos = {210, 0, -300};
  f->shiftDiveFunc(true);
  f->m_Modules.m_MoveModule.m_vPos = {220, 0, -300};
  f->shiftDiveFunc(true);
  // Eighteen calls after the first splash the pause still holds. The nineteenth, below, lets the
  // waiting splash out.
  for (int i = 0; i < 18; ++i) f->ebProcessPrevFunc();
  EXPECT_EQ(cues(0xFF230C), 1);
  f->ebProcessPrevFunc();
  ASSERT_EQ(cues(0xFF230C), 2);
  // The dive at 220 replaced the one at 210, which is never shown.
  EXPECT_EQ(log.all().back().position.x, 220.0f);
  // A splash that has been shown must be cleared, or it would come back after the next pause.
  for (int i = 0; i < 40; ++i) f->ebProcessPrevFunc();
  EXPECT_EQ(cues(0xFF230C), 2);
}

TEST_F(FrogFrame, SurfacingFiresTheAirBlastOfItsSide) {
  F* f = frog(F::VARIANT_MACHINEGUN, 200, 0, -300);
  f->m_iState = F::STATE_HOP_AIM;
  std::set<int> sides;
  for (float x : {-600.0f, 0.0f, 600.0f}) {
    const _sVector3d p{x, 0, 50};
    f->m_Modules.m_MoveModule.m_vPos = p;
    // Cleared before each place, so a blast left from the previous one cannot pass for a new one.
    g_pAirManager->m_iType = 0;
    f->shiftDiveFunc(false);
    const int side = gEnemyManager_getAirPos(p);
    sides.insert(side);
    EXPECT_EQ(g_pAirManager->m_iType, 5 + side) << x;
  }
  // Makes sure the three places really lie on three different sides; the comparison above would
  // also hold if they all shared one.
  EXPECT_EQ(sides.size(), 3u);
}

// Goes through the whole range of items, so that one outside 4 to 11 has to answer -1, no cue.
TEST_F(FrogFrame, TheSoundItemsFourToElevenAreTheHitCue) {
  F* f = frog(F::VARIANT_OAR, -200, 0, -300);
  for (int item = 0; item < VRBEnemySoundModule::SE_NUM; ++item) {
    const auto i = static_cast<VRBEnemySoundModule::ITEM_SE>(item);
    EXPECT_EQ(f->getSoundCodeFunc(i), item >= 4 && item <= 11 ? 0xFF4802 : -1) << item;
  }
}

// One frame takes the frog from its spawn height to its surface, sets its footing and picks its
// next state and sequence. Off the stage there is no surface to drop to, so the frog stays at 30
// and counts as on the ground.
TEST_F(FrogFrame, StateZeroSettlesInOneFrame) {
  struct Row {
    const char* name;
    int variant;
    float x;
    float y;
    int footing;
    float settledY;
    int next;
  };
  const Row rows[] = {
      {"plain on the pond", F::VARIANT_PLAIN, 200, 100, F::FOOT_WATER, 0, F::STATE_WAIT},
      {"oar on land", F::VARIANT_OAR, -200, 100, F::FOOT_GROUND, 0, F::STATE_HOP_AIM},
      {"other on deep water", F::VARIANT_OTHER, 50, 30, F::FOOT_WATER, 0, F::STATE_HOP_AIM},
      {"machine gun off the stage", F::VARIANT_MACHINEGUN, 500, 30, F::FOOT_GROUND, 30, F::STATE_HOP_AIM},
  };
  for (const Row& r : rows) {
    F* f = frog(r.variant, r.x, r.y, -300);
    frames(1);
    EXPECT_EQ(f->m_iFooting, r.footing) << r.name;
    EXPECT_FLOAT_EQ(f->m_Modules.m_MoveModule.m_vPos.y, r.settledY) << r.name;
    // The plain frog goes straight to waiting for its attack; the other variants first aim a hop.
    EXPECT_EQ(f->m_iState, r.next) << r.name;
    const int seq = f->m_Modules.m_SOModule.getCurrentSequence();
    if (r.footing == F::FOOT_WATER) {
      EXPECT_EQ(seq, F::SEQ_WAIT) << r.name;
    } else if (r.variant == F::VARIANT_OTHER) {
      EXPECT_EQ(seq, F::SEQ_WAIT_02) << r.name;
    } else {
      // On land these variants draw one of two idle sequences, so the test takes either.
      EXPECT_TRUE(seq == F::SEQ_WAIT_02 || seq == F::SEQ_WAIT_03) << r.name << " " << seq;
    }
  }
}

// Take-off frames: the frames in which the frog entered state 13.
std::vector<int> takeoffs(FrogFixture& fx, TEnemyFrog* f, int frames, std::vector<int>* delays = nullptr) {
  std::vector<int> out;
  // Starts from the present state, so a frog already in the air is not counted as taking off.
  int last = f->m_iState;
  for (int i = 0; i < frames; ++i) {
    // Read before the frame runs, because the frame may draw a new delay.
    const int delay = f->m_iHopDelay;
    fx.frames(1);
    if (f->m_iState == TEnemyFrog::STATE_HOP && last != TEnemyFrog::STATE_HOP) {
      out.push_back(f->m_iFrame);
      if (delays != nullptr) delays->push_back(delay);
    }
    last = f->m_iState;
  }
  return out;
}

// The rhythm of a machine-gun frog is fixed at 23 frames, so 120 frames hold at least the four
// take-offs asked for.
TEST_F(FrogHops, TwentyThreeFramesFromTakeOffToTakeOff) {
  F* f = frog(F::VARIANT_MACHINEGUN, -200, 0, -350);
  const std::vector<int> t = takeoffs(*this, f, 120);
  ASSERT_GE(t.size(), 4u);
  for (size_t i = 1; i < t.size(); ++i) EXPECT_EQ(t[i] - t[i - 1], 23) << i;
  // Up to 15 a hop toward the camera at (0, 20, 100), mostly along z.
  const float travelled = f->m_Modules.m_MoveModule.m_vPos.z + 350.0f;
  // The camera is 200 across and 450 ahead, so a hop of 15 gains about 13.7 in z. The lower bound
  // leaves out the last hop, which may still be in the air.
  EXPECT_GT(travelled, 13.0f * static_cast<float>(t.size() - 1));
  EXPECT_LT(travelled, 15.0f * static_cast<float>(t.size()) + 1e-3f);
}

TEST_F(FrogHops, AnOtherFrogWaitsItsHopDelayAndNeverAttacks) {
  _sVector3d destination{-250, 0, 50};
  auto* f = static_cast<F*>(new_EnemyFrogOther(at(-250, 0, -350), nullptr, destination));
  std::vector<int> delays;
  f->m_iHopDelay = 0;
  int lastState = -1;
  std::vector<int> starts;  // the delay drawn at each aim
  for (int i = 0; i < 900; ++i) {
    frames(1);
    // Taken as the take-off begins, when the delay for this hop has been drawn. Entry i therefore
    // belongs to the i-th hop recorded on the next line.
    if (f->m_iState == F::STATE_HOP_TAKEOFF && lastState != F::STATE_HOP_TAKEOFF) starts.push_back(f->m_iHopDelay);
    if (f->m_iState == F::STATE_HOP && lastState != F::STATE_HOP) delays.push_back(f->m_iFrame);
    EXPECT_NE(f->m_iState, F::STATE_WAIT);
    EXPECT_NE(f->m_iState, F::STATE_LEAP);
    lastState = f->m_iState;
  }
  ASSERT_GE(delays.size(), 5u);
  for (size_t i = 1; i < delays.size(); ++i) {
    const int d = starts[i];
    // A delay below 2 is lost in the normal rhythm of 23 frames. From 2 up it adds to 22, so a
    // delay of 10 gives 32.
    EXPECT_EQ(delays[i] - delays[i - 1], d >= 2 ? 22 + d : 23) << i;
  }
}

// Thirty frames are longer than a full hop rhythm of 23, so a frog that meant to hop would have
// moved by then.
TEST_F(FrogHops, AnOtherFrogOnItsDestinationStands) {
  _sVector3d destination{-250, 0, -300};
  auto* f = static_cast<F*>(new_EnemyFrogOther(at(-250, 0, -300), nullptr, destination));
  frames(30);
  EXPECT_EQ(f->m_iState, F::STATE_HOP_AIM);
  EXPECT_FLOAT_EQ(f->m_Modules.m_MoveModule.m_vPos.z, -300.0f);
}

// The footing is read after a finished hop, so this checks the landing and not just the first
// settling.
TEST_F(FrogHops, ShallowWaterCountsAsGround) {
  struct Row {
    float x;
    int footing;
  };
  for (const Row& r : {Row{-50, F::FOOT_GROUND}, Row{50, F::FOOT_WATER}, Row{200, F::FOOT_WATER}}) {
    F* f = frog(F::VARIANT_MACHINEGUN, r.x, 0, -350);
    ASSERT_TRUE(runUntil(f, F::STATE_HOP));
    ASSERT_TRUE(runUntil(f, F::STATE_HOP_AIM));
    EXPECT_EQ(f->m_iFooting, r.footing) << r.x;
  }
}

TEST_F(FrogHops, WithinTheNearDistanceTheFrogWaits) {
  struct Row {
    int row;
    float z;  // the camera is at z = 100, 20 up
    int state;
  };
  // 54 and 164 from the camera; row 5's near distance is 190.
  for (const Row& r : {Row{-1, 60, F::STATE_WAIT}, Row{-1, -60, F::STATE_HOP_TAKEOFF}, Row{5, -60, F::STATE_WAIT}}) {
    F* f = frog(F::VARIANT_MACHINEGUN, 30, 0, r.z, r.row);
    // The first frame settles the frog and the second makes the choice between waiting and
    // hopping.
    frames(2);
    // The take-off can already have passed into the hop itself, so both states count as the choice
    // to hop.
    EXPECT_TRUE(f->m_iState == r.state || (r.state == F::STATE_HOP_TAKEOFF && f->m_iState == F::STATE_HOP))
        << r.row << " " << r.z << " " << f->m_iState;
  }
}

TEST_F(FrogHops, WhileTheManagerRefusesAttacksNoHop) {
  VRBEnemyAttackModule::s_iInAttackNum = 50;
  F* f = frog(F::VARIANT_OAR, -200, 0, -350);
  // Long enough for two whole hops, so standing still shows a refusal and not just a delay.
  frames(60);
  EXPECT_EQ(f->m_iState, F::STATE_HOP_AIM);
  EXPECT_FLOAT_EQ(f->m_Modules.m_MoveModule.m_vPos.z, -350.0f);
  VRBEnemyAttackModule::s_iInAttackNum = 0;
}

// Draws many waits and checks both the bounds and that the whole range turns up, so a range that
// is too narrow fails as well.
TEST_F(FrogFrame, AttackWaitsByVariantAndPlayers) {
  struct Row {
    int variant;
    int players;
    int lo;
    int hi;
  };
  const Row rows[] = {
      {F::VARIANT_OAR, 1, 30, 79}, {F::VARIANT_MACHINEGUN, 2, 10, 39}, {F::VARIANT_MACHINEGUN, 1, 10, 49},
      {F::VARIANT_PLAIN, 2, 50, 50}, {F::VARIANT_OTHER, 1, 50, 50},
  };
  for (const Row& r : rows) {
    players(r.players);
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) {
      const int w = F::getAttackWait(r.variant);
      EXPECT_GE(w, r.lo);
      EXPECT_LE(w, r.hi);
      seen.insert(w);
    }
    // Counts both ends of the range: 30 to 79 makes 50 different waits, and the fixed wait of 50
    // makes one.
    EXPECT_EQ(static_cast<int>(seen.size()), r.hi - r.lo + 1) << r.variant << " " << r.players;
  }
}

// The wait is either 0 or 10 to 34, and a 0 must be followed by a longer one. That caps the
// immediate waits at half of the 2000 draws; the last check asks for more than a quarter.
TEST_F(FrogFrame, TheTwoPlayerOarFrogNeverDrawsTwoImmediateWaitsInARow) {
  players(2);
  int previous = -1, immediate = 0;
  for (int i = 0; i < 2000; ++i) {
    const int w = F::getAttackWait(F::VARIANT_OAR);
    EXPECT_TRUE(w == 0 || (w >= 10 && w <= 34)) << w;
    EXPECT_FALSE(w == 0 && previous == 0) << i;
    immediate += w == 0 ? 1 : 0;
    previous = w;
  }
  EXPECT_GT(immediate, 500);
}

// The aim switches between a left band, 10 to 30 percent of the width, and a right one, 70 to 90
// percent. The turn is shared between frogs, since each of the four here leaps once.
TEST_F(FrogLeap, TwoOarFrogsOnWaterAimAtTheBandsInTurn) {
  std::vector<float> xs;
  for (int n = 0; n < 4; ++n) {
    F* f = frog(F::VARIANT_OAR, 200 + n, 0, 40);
    ASSERT_TRUE(runUntil(f, F::STATE_LEAP));
    xs.push_back(f->m_vLeapScreen.x / VRBEnemyBase::getDrawSizeX() * 100.0f);
    // Lets the frog finish first, so its attack cannot hold back the next one.
    ASSERT_TRUE(runUntil(f, F::STATE_END));
  }
  // Either side may come first, so the pattern is taken from the first leap. If that lands at 20
  // percent, the second must lie between 70 and 90.
  const bool leftFirst = xs[0] <= 30.0f;
  for (size_t i = 0; i < xs.size(); ++i) {
    const bool left = (i % 2 == 0) == leftFirst;
    EXPECT_GE(xs[i], left ? 10.0f : 70.0f) << i;
    EXPECT_LE(xs[i], left ? 30.0f : 90.0f) << i;
  }
}

TEST_F(FrogLeap, APlainFrogLeapsTheFrameAfterItLanded) {
  VRBEnemyAttackModule::s_iInAttackNum = 50;  // the plain frog asks no one
  F* f = frog(F::VARIANT_PLAIN, 200, 100, 40);
  f->m_iAttackWait = 0;
  // The first frame drops the frog from 100 to the water and ends in the wait; with nothing left
  // to count, the second starts the leap.
  frames(1);
  EXPECT_EQ(f->m_iState, F::STATE_WAIT);
  frames(1);
  EXPECT_EQ(f->m_iState, F::STATE_LEAP);
  const float x = f->m_vLeapScreen.x / VRBEnemyBase::getDrawSizeX() * 100.0f;
  EXPECT_TRUE((x >= 10 && x <= 30) || (x >= 70 && x <= 90)) << x;
  VRBEnemyAttackModule::s_iInAttackNum = 0;
}

// A camera whose near and far coincide has no depth range to divide by:
// the leap's depth fraction is 0, so its target is the eye itself, and the
// frog flies there on finite points instead of NaN ones.
TEST_F(FrogLeap, WithNearEqualToFarTheLeapAimsAtTheEye) {
  VRBEnemyAttackModule::s_iInAttackNum = 50;  // the plain frog asks no one
  acpCamera* camera = rig->cameras().getCamera(acpCameraManager::CAMERA_GAME);
  // The camera's own fields and the pose below both get the same 50, so the depth range is zero
  // whichever of them is read.
  camera->m_fNear = camera->m_fFar = 50;
  rig->pose({0, 20, 100}, {0, 20, 0}, 50, 50);
  F* f = frog(F::VARIANT_PLAIN, 200, 100, 40);
  f->m_iAttackWait = 0;
  ASSERT_TRUE(runUntil(f, F::STATE_LEAP, 3));
  EXPECT_EQ(f->m_vLeapScreen.z, 0.0f);
  EXPECT_EQ(f->m_vLeapTarget.x, 0.0f);
  EXPECT_EQ(f->m_vLeapTarget.y, 20.0f);
  EXPECT_EQ(f->m_vLeapTarget.z, 100.0f);
  for (int i = 0; i < 10; ++i) {
    // Follows the path for some frames, because a bad value in the leap's points would first show
    // in the place and not in the target.
    frames(1);
    const _sVector3d p = f->m_Modules.m_MoveModule.m_vPos;
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
  }
  VRBEnemyAttackModule::s_iInAttackNum = 0;
}

// Follows one leap through hit, hold and slide to its end, frame by frame. The attack stays on
// through the hit and is off once the slide begins.
TEST_F(FrogLeap, TheLeapHitsHoldsSlidesAndEnds) {
  F* f = frog(F::VARIANT_MACHINEGUN, -150, 0, 40);
  ASSERT_TRUE(runUntil(f, F::STATE_LEAP));
  // The base of 60 with a spread of -5 to +4.
  EXPECT_GE(f->m_iLeapTime, 55);
  EXPECT_LE(f->m_iLeapTime, 64);
  EXPECT_EQ(f->m_bGroundLeap, 1);
  EXPECT_TRUE(f->m_Modules.m_AttackModule.isAttack());
  EXPECT_EQ(f->m_Modules.m_CameraModule.m_iPriority, 3);
  frames(1);
  // The animation's 40 frames are stretched over the leap, so a leap of 60 plays at about 0.67 and
  // both end together.
  EXPECT_NEAR(f->m_Modules.m_SOModule.getFrameSpeed(), 40.0f / static_cast<float>(f->m_iLeapTime), 1e-5f);
  const int leap = f->m_iLeapTime;
  // With the frame above this makes one less than the leap time, the last frame in the air. The
  // next one is the hit.
  frames(leap - 2);
  EXPECT_EQ(f->m_iState, F::STATE_LEAP);
  frames(1);
  EXPECT_EQ(f->m_iState, F::STATE_HIT);
  EXPECT_TRUE(f->m_Modules.m_AttackModule.m_bHitDone);
  frames(1);
  EXPECT_EQ(f->m_iState, F::STATE_HIT_HOLD);
  EXPECT_EQ(cues(0x04131805), 1);
  const float y = f->m_Modules.m_MoveModule.m_vPos.y;
  frames(15);
  EXPECT_EQ(f->m_iState, F::STATE_HIT_SLIDE);
  EXPECT_FALSE(f->m_Modules.m_AttackModule.isAttack());
  // The hold sinks the frog by 0.17 a frame, 2.55 over its 15 frames.
  EXPECT_NEAR(f->m_Modules.m_MoveModule.m_vPos.y, y - 15 * 0.17f, 1e-3f);
  frames(20);
  EXPECT_EQ(opacity(f), 1.0f) << "no fade before frame 21 of the slide";
  frames(39);
  EXPECT_EQ(f->m_iState, F::STATE_HIT_SLIDE);
  // The fade begins after 20 frames of the slide and takes 40. At frame 59 it has run 39 of them,
  // which leaves 1 - 39 / 40 = 0.025.
  EXPECT_NEAR(opacity(f), 0.025f, 0.004f);
  frames(1);
  EXPECT_EQ(f->m_iState, F::STATE_END);
}

// The clamp comes after the random spread. Bases of 20 and 200 stay outside the limits with any
// spread and give exactly 35 and 100, while 60 keeps its range of 55 to 64.
TEST_F(FrogLeap, TheLeapTimeIsClampedTo35To100) {
  struct Row {
    int base;
    int lo, hi;
  };
  for (const Row& r : {Row{20, 35, 35}, Row{60, 55, 64}, Row{200, 100, 100}}) {
    F* f = frog(F::VARIANT_MACHINEGUN, -150, 0, 40);
    f->m_iLeapTimeBase = r.base;
    ASSERT_TRUE(runUntil(f, F::STATE_LEAP));
    EXPECT_GE(f->m_iLeapTime, r.lo) << r.base;
    EXPECT_LE(f->m_iLeapTime, r.hi) << r.base;
    ASSERT_TRUE(runUntil(f, F::STATE_END));
  }
}

TEST_F(FrogLeap, TheLastFrogOfRowOneWaitsSixtyMoreAndLeapsInAHundred) {
  F* f = frog(F::VARIANT_OAR, -150, 0, 40, 1);
  ASSERT_TRUE(runUntil(f, F::STATE_WAIT));
  const int start = f->m_iFrame;
  // Noted as the wait begins, so the extra 60 frames can be told apart from the frog's own drawn
  // wait.
  const int wait = f->m_iAttackWait;
  ASSERT_TRUE(runUntil(f, F::STATE_LEAP));
  EXPECT_TRUE(f->m_bLastFrog);
  EXPECT_EQ(f->m_iFrame - start, wait + 60);
  EXPECT_EQ(f->m_iLeapTime, 100);
}

TEST_F(FrogFrame, TheIdleThumpPlaysAtFramesThirtyAndFifty) {
  F* f = frog(F::VARIANT_OAR, -200, 0, -350);
  VRBEnemyAttackModule::s_iInAttackNum = 50;  // it stands in state 11
  frames(1);
  // The idle sequence is drawn at random on land, so the one with the thumps is asked for here; it
  // takes a frame to come into play.
  f->m_Modules.m_SOModule.requestSequence(F::SEQ_WAIT_03, -1);
  frames(1);
  ASSERT_EQ(f->m_Modules.m_SOModule.getCurrentSequence(), F::SEQ_WAIT_03);
  std::vector<int> at;
  for (int i = 0; i < 120; ++i) {
    // Comparing the count before and after one frame ties a thump to the animation frame it came
    // in.
    const int before = cues(0xFF2808);
    frames(1);
    if (cues(0xFF2808) > before) at.push_back(static_cast<int>(f->m_Modules.m_SOModule.getCurrentFrame()));
  }
  // Read after the frame's animation step: one frame on from the thump's.
  EXPECT_EQ(at, (std::vector<int>{31, 51, 31, 51}));
  VRBEnemyAttackModule::s_iInAttackNum = 0;
}

// The probe follows a machine-gun frog's hops: the state, its clock back at
// 0 in the frame a state begins, and the frog's place coming nearer the
// camera.
TEST_F(FrogHops, TheProbeFollowsTheHops) {
  F* f = frog(F::VARIANT_MACHINEGUN, -200, 0, -350);
  // The state before the first frame, so the change out of settling is checked too.
  int last = probe(*f).mode, takeoffs = 0;
  for (int i = 0; i < 60; ++i) {
    frames(1);
    const SpeciesState s = probe(*f);
    if (s.mode != last) {
      EXPECT_EQ(s.clock("state"), 0) << i;
    }
    if (s.mode == F::STATE_HOP && last != F::STATE_HOP) ++takeoffs;
    last = s.mode;
  }
  // At 23 frames a hop, 60 frames hold at least two take-offs.
  EXPECT_GE(takeoffs, 2);
  const SpeciesState s = probe(*f);
  EXPECT_EQ(s.position, f->m_Modules.m_MoveModule.m_vPos);
  // Uses at least 13 in z for a finished hop, and leaves out the last one because it may still be
  // under way.
  EXPECT_GT(s.position.z, -350.0f + 13.0f * static_cast<float>(takeoffs - 1));
}

}  // namespace

}  // namespace frog_test
}  // namespace enemytest
