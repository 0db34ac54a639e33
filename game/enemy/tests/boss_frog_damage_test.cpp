// The frog boss's sights and damage: its sight sets and life floors, the
// reaction to a hit sight (a table of phase, joint, side, frame parity and
// sights left), the last sight's fall by phase, the time-up, the damage
// filter (a table), the death, the gas bottle's callback and the sound
// items.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/enemy/boss/EnemyBossDamage.h"
#include "game/enemy/tests/FrogFixture.h"
#include "game/object/ObjOso.h"
#include "game/object/OsoSight.h"
#include "game/shell/GameLoop.h"
#include "platform/arcade/game/SeatManager.h"

namespace enemytest {
namespace frog_damage_test {
namespace {

using ov::_sSerial::_sVector3d;
using F = TEnemyBossFrog;
namespace fb = frogboss;
using Sight = VRBEnemySightModule;

// ---- tables ------------------------------------------------------------------

TEST(FrogSightTables, SetsFloorsAndNeckOffsets) {
  // Only the Z offset is listed because it settles the other two: a row with a non-zero Z is a
  // neck sight and must also have X 17.21 and Y 1.679, a row with Z 0 has no offset at all.
  struct Row {
    const char* joint;
    float radius;
    int type;
    float offsetZ;
  };
  struct Set {
    const fb::SightSet& set;
    std::vector<Row> rows;
  };
  // Expected rows in the order of the species' tables. The order matters beyond this test, since
  // the damage tests below pick a sight by its index in the set. The two neck sights share one
  // joint and differ just in the sign of their Z offset.
  const Set sets[] = {
      {fb::Sight_BossFrog_Oar[0], {{"j_jaw", 4, 2, 0}}},
      {fb::Sight_BossFrog_Oar[1], {{"j_jaw", 4, 2, 0}, {"j_collar_L", 4, 1, 0}, {"j_collar_R", 4, 1, 0}}},
      {fb::Sight_BossFrog_Tongue[0], {{"j_bottom_mouth_L", 6, 1, 0}, {"j_bottom_mouth_R", 6, 1, 0}}},
      {fb::Sight_BossFrog_Tongue[1], {{"j_collar_L", 6, 1, 0}, {"j_collar_R", 6, 1, 0}}},
      {fb::Sight_BossFrog_Tongue[2],
       {{"j_neck", 4.5f, 1, 3.144f}, {"j_neck", 4.5f, 1, -3.144f}, {"j_tongue", 4, 2, 0}, {"j_mouth_crease", 4, 1, 0}}},
      {fb::Sight_BossFrog_Bite[0], {{"j_bottom_mouth_L", 6, 1, 0}, {"j_bottom_mouth_R", 6, 1, 0}}},
      {fb::Sight_BossFrog_Bite[1], {{"j_collar_L", 6, 1, 0}, {"j_collar_R", 6, 1, 0}}},
      {fb::Sight_BossFrog_Bite[2], {{"j_neck", 3.5f, 1, 3.144f}, {"j_neck", 3.5f, 1, -3.144f}, {"j_mouth_crease", 4, 2, 0}}},
      {fb::Sight_BossFrog_Jump[0], {{"j_tongue1", 4, 2, 0}, {"j_mouth_crease", 4, 2, 0}}},
      {fb::Sight_BossFrog_RikMirel[0], {{"j_eye_L", 4, 1, 0}, {"j_eye_R", 4, 1, 0}, {"j_tongue1", 4, 1, 0}}},
  };
  for (const Set& s : sets) {
    // Must stop the test on a mismatch, because the loop below runs to the set's own count and
    // would index past the end of the expected rows.
    ASSERT_EQ(s.set.count, static_cast<int>(s.rows.size()));
    for (int i = 0; i < s.set.count; ++i) {
      const Sight::SSightData& r = s.set.rows[i];
      SCOPED_TRACE(r.joint);
      EXPECT_STREQ(r.joint, s.rows[i].joint);
      EXPECT_EQ(r.radius, s.rows[i].radius);
      EXPECT_EQ(r.type, s.rows[i].type);
      EXPECT_EQ(r.cameraValue, 0);
      EXPECT_EQ(r.cameraKind, 3);
      const bool neck = s.rows[i].offsetZ != 0;
      EXPECT_EQ(r.offset[0], neck ? 17.21f : 0.0f);
      EXPECT_EQ(r.offset[1], neck ? 1.679f : 0.0f);
      EXPECT_EQ(r.offset[2], s.rows[i].offsetZ);
    }
  }
  // The lowest life damage may leave, with phases as indexes. The damage filter test below relies
  // on these numbers: 800 in the oar phase, 150 in jump and tongue_2, and 0 in the last phase,
  // where the frog can die.
  const float floors[] = {800, 800, 800, 150, 150, 150, 150, 150, 150, 0, 0};
  // Compares the eleven floats bit for bit, so a value that is merely close fails too.
  EXPECT_EQ(std::memcmp(fb::BossFrogLifeMin, floors, sizeof floors), 0);
}

TEST(FrogSightTables, JointKindsAndShotSides) {
  struct Case {
    const char* joint;
    VRBBossJointKind kind;
  };
  // A joint's kind comes from its name, and a head word wins over a limb word: j_mouth_collar is
  // HEAD although j_collar_L is LIMB. A tongue joint and a null name both fall to OTHER.
  const Case cases[] = {{"j_eye_L", VRBBossJointKind::HEAD},         {"j_neck", VRBBossJointKind::HEAD},
                        {"j_bottom_mouth_R", VRBBossJointKind::HEAD}, {"j_collar_L", VRBBossJointKind::LIMB},
                        {"j_elbow_R", VRBBossJointKind::LIMB},        {"j_tongue1", VRBBossJointKind::OTHER},
                        {"j_mouth_collar", VRBBossJointKind::HEAD},   {nullptr, VRBBossJointKind::OTHER}};
  for (const Case& c : cases) EXPECT_EQ(vrbBossJointKind(c.joint), c.kind) << (c.joint ? c.joint : "null");
  // A direction along the left vector counts as from the left. The perpendicular one is the
  // boundary and counts as not from the left, like the opposite one.
  EXPECT_TRUE(vrbBossShotFromLeft({1, 0, 0}, {1, 0, 0}));
  EXPECT_FALSE(vrbBossShotFromLeft({0, 0, 1}, {1, 0, 0}));
  EXPECT_FALSE(vrbBossShotFromLeft({-1, 0, 0}, {1, 0, 0}));
}

// Gives each test one frog on the rig and a way to stage a sight hit without firing a shot.
// hitSight writes the state a real hit would leave (phase, open set, surviving sights, hit index,
// hit direction, frame count) and then calls the hook directly, so a table row fully decides which
// reaction is chosen.
class FrogDamage : public FrogRig {
 protected:
  void SetUp() override {
    FrogRig::SetUp();
    f = frog();
  }
  // The frog is ended first and a frame is run before the rig is taken down, so its task ends
  // while the rig's managers still exist. The null check covers a setup that made no frog.
  void TearDown() override {
    if (f != nullptr) end(f);
    frame();
    FrogRig::TearDown();
  }
  // An event of the phase with the set open, sight `hit` hit from the left
  // or not, with `alive` sights on after the hit (the hit one first when it
  // lives on).
  void hitSight(int phase, const fb::SightSet& set, int hit, bool hitLives, int othersAlive, bool fromLeft,
                bool odd) {
    // Enters the phase only when it differs. Callers that enter it themselves and then write the
    // event success count keep that count, because the phase is not started a second time here.
    if (f->phase() != phase) f->phases().setPhase(phase);
    f->phases().setSubPhase(F::SUBPHASE_WAIT_BEGIN_EVENT);
    // The set is opened before the event begins, and the on flags are written after both, so that
    // neither call can overwrite them.
    f->sights().initSight(set.count, set.rows, 300);
    f->phases().beginEvent(-1);
    // Sights other than the hit one stay on in index order until the number is used up; the hit
    // one does not draw on it. With the four sights of Tongue[2], hit 2 broken and 2 others alive,
    // sights 0 and 1 are on and 3 is off.
    int left = othersAlive;
    for (int i = 0; i < set.count; ++i) {
      Sight::SSight* s = f->sights().getSight(i);
      s->on = i == hit ? hitLives : (left-- > 0);
    }
    f->sights().m_iHitSight = hit;
    // The direction is taken from the model's own left vector, so the side holds whichever way the
    // frog faces. Its exact negative gives a hit from the right.
    const _sVector3d l = f->so().getVecLeft();
    f->m_Collision.m_vecHitDir = fromLeft ? l : _sVector3d{-l.x, -l.y, -l.z};
    // The parity of the frame count picks the side of a reaction where the joint itself has none:
    // 1001 leads to the _L sequence, 1000 to the _R one, as the jaw rows of the oar phase show.
    rig->main().m_iFrameCount = odd ? 1001 : 1000;
    f->hitSightFunc();
  }
  // Made in SetUp and ended by TearDown. A test that ends it earlier must set this to null, or it
  // would be ended twice.
  F* f = nullptr;
};

TEST_F(FrogDamage, AHitSightPlaysThePhasesReaction) {
  struct Case {
    const char* what;
    int phase;
    const fb::SightSet& set;
    int hit;
    bool lives;
    int others;
    bool left, odd;
    int sequence;  // -1: none started
    bool pushed;
  };
  // The numbers in these two names are not indexes into the table: tongue0 is set 1, tongue2 is
  // set 2.
  const fb::SightSet& tongue0 = fb::Sight_BossFrog_Tongue[1];  // collars
  const fb::SightSet& tongue2 = fb::Sight_BossFrog_Tongue[2];  // necks, tongue, crease
  const Case cases[] = {
      {"tongue: collar_L from the left", F::PHASE_TONGUE, tongue0, 0, false, 1, true, false, fb::SEQ_DAMAGE06_L, true},
      {"tongue: collar_L from the right", F::PHASE_TONGUE, tongue0, 0, false, 1, false, false, fb::SEQ_DAMAGE06_R, true},
      {"tongue: the neck from the left", F::PHASE_TONGUE, tongue2, 0, false, 2, true, true, fb::SEQ_DAMAGE04_L, true},
      {"tongue: other joints, odd frame", F::PHASE_TONGUE, tongue2, 2, false, 2, true, true, fb::SEQ_DAMAGE05_L, true},
      {"tongue: other joints, even frame", F::PHASE_TONGUE, tongue2, 2, false, 2, true, false, fb::SEQ_DAMAGE05_R, true},
      {"tongue_2 as tongue", F::PHASE_TONGUE_2, tongue0, 1, false, 1, true, false, fb::SEQ_DAMAGE06_L, true},
      {"oar2: a living sight from the left", F::PHASE_OAR2, fb::Sight_BossFrog_Oar[1], 2, true, 2, true, false,
       fb::SEQ_DAMAGE12_L, true},
      {"oar2: a living _R sight", F::PHASE_OAR2, fb::Sight_BossFrog_Oar[1], 2, true, 2, false, true, fb::SEQ_DAMAGE12_R,
       true},
      {"oar: a living sight, odd frame", F::PHASE_OAR, fb::Sight_BossFrog_Oar[0], 0, true, 0, false, true,
       fb::SEQ_DAMAGE12_L, true},
      {"oar: a living sight, even frame", F::PHASE_OAR, fb::Sight_BossFrog_Oar[0], 0, true, 0, false, false,
       fb::SEQ_DAMAGE12_R, true},
      {"oar2: the jaw broken, collars left", F::PHASE_OAR2, fb::Sight_BossFrog_Oar[1], 0, false, 2, false, false,
       fb::SEQ_DAMAGE11, true},
      {"tongue: a living sight plays nothing", F::PHASE_TONGUE, tongue0, 0, true, 1, true, false, -1, false},
      {"jump: a broken sight with others left", F::PHASE_JUMP, fb::Sight_BossFrog_Jump[0], 0, false, 1, true, false, -1,
       false},
      {"2P: an eye", F::PHASE_2P, fb::Sight_BossFrog_RikMirel[0], 1, false, 2, false, false, fb::SEQ_DAMAGE08_R, true},
      {"2P: the tongue tip", F::PHASE_2P, fb::Sight_BossFrog_RikMirel[0], 2, false, 2, true, false, fb::SEQ_DAMAGE09,
       true},
      {"bite: the collar", F::PHASE_BITE, fb::Sight_BossFrog_Bite[1], 0, false, 1, true, false, fb::SEQ_DAMAGE03_L,
       true},
  };
  // The rows share one frog, so each starts by entering its phase, emptying the sequence stack and
  // forcing the same attack. Without that, a reaction left by the row before would count as a
  // reaction over a reaction and push nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f->phases().setPhase(c.phase);
    // A wind-up step of an attack runs.
    f->so().clearStack();
    // Starts at step 0, the wind-up. The reaction must store the attack with step 1, so that the
    // frog resumes after the wind-up instead of repeating it.
    f->so().setSequenceForce(fb::SEQ_ATTACK_TONGUE_C, -1, 0);
    hitSight(c.phase, c.set, c.hit, c.lives, c.others, c.left, c.odd);
    // Rows without a reaction must leave the attack running and the stack empty; the checks below
    // would not apply to them.
    if (c.sequence < 0) {
      EXPECT_EQ(f->so().getCurrentSequence(), fb::SEQ_ATTACK_TONGUE_C);
      EXPECT_TRUE(f->so().m_stack.empty());
      continue;
    }
    EXPECT_EQ(f->so().getCurrentSequence(), c.sequence);
    ASSERT_EQ(f->so().m_stack.size(), 1u) << "the attack kept";
    EXPECT_EQ(f->so().m_stack.back(), (std::pair<int, int>{fb::SEQ_ATTACK_TONGUE_C, 1})) << "past its wind-up";
    // A sight is still on in each row that reaches this point, so the reaction must not close the
    // event.
    EXPECT_TRUE(f->phases().isInEvent());
    // A reaction over a reaction does not push.
    hitSight(c.phase, c.set, c.hit, c.lives, c.others, c.left, c.odd);
    EXPECT_EQ(f->so().m_stack.size(), 1u);
  }
}

// Breaks sight 0 with no other left, which closes the event as a success. The phase and the number
// of earlier successes choose the fall: the tongue phase with 0 before still plays the reaction of
// j_collar_L hit from the left, and with 1 before it drops the frog with SEQ_DAMAGE_ALL01.
TEST_F(FrogDamage, TheLastSightWinsTheEventAndFellsTheFrog) {
  struct Case {
    const char* what;
    int phase;
    const fb::SightSet& set;
    int successesBefore;
    int sequence;
    bool rises;  // SHOW01 queued, gravity on
  };
  const Case cases[] = {
      {"oar", F::PHASE_OAR, fb::Sight_BossFrog_Oar[0], 0, fb::SEQ_DAMAGE02, false},
      {"oar2", F::PHASE_OAR2, fb::Sight_BossFrog_Oar[1], 0, fb::SEQ_DAMAGE_ALL01_WAIT, true},
      {"tongue's first success: the joint's reaction", F::PHASE_TONGUE, fb::Sight_BossFrog_Tongue[1], 0,
       fb::SEQ_DAMAGE06_L, false},
      {"tongue's second success", F::PHASE_TONGUE, fb::Sight_BossFrog_Tongue[2], 1, fb::SEQ_DAMAGE_ALL01, true},
      {"bite's second success", F::PHASE_BITE, fb::Sight_BossFrog_Bite[2], 1, fb::SEQ_DAMAGE_ALL01, true},
      {"tongue_2's second success", F::PHASE_TONGUE_2, fb::Sight_BossFrog_Tongue[2], 1, fb::SEQ_DAMAGE_ALL01, true},
      {"jump", F::PHASE_JUMP, fb::Sight_BossFrog_Jump[0], 0, fb::SEQ_DAMAGE_ALL02, false},
      {"2P", F::PHASE_2P, fb::Sight_BossFrog_RikMirel[0], 0, fb::SEQ_DAMAGE_ALL04, false},
      {"frog", F::PHASE_FROG, fb::Sight_BossFrog_Jump[0], 0, fb::SEQ_DAMAGE_ALL01, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f->phases().setPhase(c.phase);
    f->so().clearStack();
    f->so().setSequenceForce(fb::SEQ_ATTACK_BITE_C, -1, 1);
    // Leaves an attack on the stack on purpose. The fall has to discard it, so afterwards the
    // stack is empty or holds nothing but SEQ_SHOW01; a kept attack would show up as an extra
    // entry.
    f->so().pushSequence();
    // Off beforehand, so that gravity found on afterwards can only have been switched on by the
    // fall.
    f->move().setEnableGravity(false);
    // Written after the phase is entered and before the hit. The hook sees the count with the new
    // success added or about to be added, and the check below expects exactly one more.
    f->phases().m_iEventSuccessCount = c.successesBefore;
    const int events = f->phases().getEventCount();
    hitSight(c.phase, c.set, 0, false, 0, true, false);
    EXPECT_FALSE(f->phases().isInEvent());
    EXPECT_EQ(f->phases().getEventSuccessCount(), c.successesBefore + 1) << "a success";
    EXPECT_EQ(f->phases().getEventCount(), events + 1);
    EXPECT_EQ(f->so().getCurrentSequence(), c.sequence);
    if (c.rises) {
      ASSERT_EQ(f->so().m_stack.size(), 1u);
      EXPECT_EQ(f->so().m_stack.front().first, fb::SEQ_SHOW01);
      EXPECT_TRUE(f->move().m_bGravity);
    } else {
      EXPECT_TRUE(f->so().m_stack.empty()) << "the stack cleared, nothing pushed";
      EXPECT_FALSE(f->move().m_bGravity);
    }
  }
}

TEST_F(FrogDamage, TheTimeUpFailsTheEventAndLetsTheStrikeThrough) {
  // Outside an event: one line and nothing else.
  f->phases().setPhase(F::PHASE_OAR);
  f->so().setSequenceForce(fb::SEQ_ATTACK_BITE_L, -1, 1);
  f->beginSightTimeUpFunc();
  EXPECT_EQ(said("beginSightTimeUpFunc: no event"), 1);
  EXPECT_EQ(f->so().getCurrentSequence(), fb::SEQ_ATTACK_BITE_L);
  EXPECT_FALSE(f->so().m_bAdvanceNow);

  struct Case {
    int phase;
    bool damagePlaying;
    bool bite;  // a random bite requested instead
  };
  // With an attack to return to, the oar, tongue and 2P phases resume it and let it strike, even
  // from under a damage reaction. The last, frog and appear phases ask for a new bite instead.
  const Case cases[] = {{F::PHASE_OAR, false, false}, {F::PHASE_TONGUE, true, false}, {F::PHASE_2P, false, false},
                        {F::PHASE_LAST, false, true}, {F::PHASE_FROG, false, true},   {F::PHASE_APPEAR, false, true}};
  u32 seed = 500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase);
    // Stack, pending request and advance flag all outlive a row, and each is checked below, so
    // they are cleared before the next one.
    f->so().clearStack();
    f->so().clearSequenceRequest();
    f->so().m_bAdvanceNow = false;
    f->phases().setPhase(c.phase);
    f->so().setSequenceForce(fb::SEQ_ATTACK_BITE_L, -1, 1);
    if (c.damagePlaying) {
      // The bite is stored first and the reaction forced over it, the state a hit sight leaves.
      // The time-up must then bring the bite back from the stack.
      f->so().pushSequence();
      f->so().setSequenceForce(fb::SEQ_DAMAGE05_L, -1, 0);
    }
    f->sights().initSight(1, fb::Sight_BossFrog_Oar[0].rows, 300);
    f->phases().beginEvent(-1);
    // Seeds the generator, takes the draw the hook is expected to make, then seeds it again so the
    // hook gets the same number. It holds only while the choice is the hook's first draw, taken
    // modulo 3 over three consecutive sequence values starting at SEQ_ATTACK_BITE_C.
    ov::_sRandom::initRandMT(++seed);
    const int bite = fb::SEQ_ATTACK_BITE_C + static_cast<int>(ov::_sRandom::getRandMT_U32() % 3u);
    ov::_sRandom::initRandMT(seed);
    f->beginSightTimeUpFunc();
    EXPECT_FALSE(f->phases().isInEvent());
    EXPECT_FALSE(f->phases().getEventResult()) << "a failure";
    if (c.bite) {
      EXPECT_TRUE(f->so().hasSequenceRequest());
      EXPECT_EQ(f->so().getRequestedSequence(), bite);
      EXPECT_FALSE(f->so().m_bAdvanceNow);
    } else {
      EXPECT_EQ(f->so().getCurrentSequence(), fb::SEQ_ATTACK_BITE_L) << "back to the attack";
      EXPECT_TRUE(f->so().m_bAdvanceNow) << "the waiting loop gives way to its strike";
    }
  }
}

// The floor cuts the damage before the sight rule applies: at life 805 with floor 800, a body shot
// of 10 becomes 5, not the 0.1 token. Life already under the floor gives 0, never a negative
// amount that would heal. In the last phase sight shots need at least 30, and body shots give 0
// except the bottle's 1000, which is cut to the remaining 500.
TEST_F(FrogDamage, TheDamageFilter) {
  struct Case {
    const char* what;
    int phase;
    float life, damage;
    bool inSight;
    float want;
  };
  const Case cases[] = {
      {"the floor first", F::PHASE_OAR, 805, 10, false, 5},
      {"at the floor nothing", F::PHASE_OAR, 800, 10, true, 0},
      {"a token outside the sights", F::PHASE_OAR, 1000, 50, false, 0.1f},
      {"full power in a sight", F::PHASE_OAR, 1000, 50, true, 50},
      {"zero stays", F::PHASE_TONGUE, 1000, 0, false, 0},
      {"negative stays", F::PHASE_TONGUE, 1000, -3, false, -3},
      {"a floor of 150", F::PHASE_JUMP, 200, 100, true, 50},
      {"below the floor never healed", F::PHASE_JUMP, 100, 20, true, 0},
      {"last: a sight's shot below 30", F::PHASE_LAST, 500, 29, true, 0},
      {"last: 30 counts", F::PHASE_LAST, 500, 30, true, 30},
      {"last: a body shot", F::PHASE_LAST, 500, 200, false, 0},
      {"last: the bottle takes the whole life", F::PHASE_LAST, 500, 1000, false, 500},
      {"the frog cannot die before the last phase", F::PHASE_TONGUE_2, 151, 1000, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The phase number and the life are written directly, so a row changes these inputs and does
    // not start the phase.
    f->phases().m_iPhase = c.phase;
    f->m_Modules.m_LifeModule.m_fLife = c.life;
    if (c.inSight) {
      f->sights().initSight(1, fb::Sight_BossFrog_Oar[0].rows, 300);
      // A shot counts as in a sight when a sight took damage one frame before the current count;
      // -1 below stands for no such hit.
      f->sights().m_iLastDamageFrame = static_cast<int>(VRBEnemyBase::getCount()) - 1;
    } else {
      f->sights().terminateSight();
      f->sights().m_iLastDamageFrame = -1;
    }
    float damage = c.damage;
    // The hook rewrites the amount through its reference. The life itself is not reduced here, so
    // the result is read from the variable.
    f->decLifeFunc(damage);
    EXPECT_FLOAT_EQ(damage, c.want);
  }
}

TEST_F(FrogDamage, TheDeathCreditsTheBottlesBreakerAndReleasesTheRide) {
  // No bottle broken at program start: player 0.
  EXPECT_EQ(F::s_iBombeBreakPlayerID, 0);
  // Made with the frog's task id but without the frog throwing it, so no callback is attached and
  // breaking it leaves the player id alone until the callback is called by hand.
  TObjOsoGasbombe* bottle = new_ObjOsoGasbombe_BossFrog(static_cast<int>(f->getTaskID()));
  ASSERT_NE(bottle, nullptr);
  bottle->shotDead(1);  // its callback is the frog's only when the frog threw it
  EXPECT_EQ(F::s_iBombeBreakPlayerID, 0);
  F::bossFrogBombeCallback(bottle);
  EXPECT_EQ(F::s_iBombeBreakPlayerID, 1);
  F::bossFrogBombeCallback(nullptr);
  EXPECT_EQ(F::s_iBombeBreakPlayerID, 1) << "a null bottle is ignored";

  // The seat as a fresh manager is left by a call.
  const auto seat = [](const auto& call) {
    delete g_pSeatManager;
    g_pSeatManager = new vrbSeatManager;
    g_pSeatManager->exec();
    // Without a running base swing, a death that forgot to stop it would give the same state as
    // one that did.
    VRBEnemyBase::SpecialCtrlSetSeatSwingBase(8, 1, 1, 1);  // a base swing running
    call();
    const vrbSeatManager& s = *g_pSeatManager;
    return std::vector<int>{s.m_iVibState, s.m_iVibFrames, s.m_iBaseVibState, s.m_iBaseVibFrames};
  };
  const std::vector<int> want = seat([] {
    VRBEnemyBase::SpecialCtrlSetSeatSwing(8, 1, 1, 1);
    VRBEnemyBase::SpecialCtrlSetSeatSwingBaseStop(-1);
  });
  g_GameStatus = 0;
  f->phases().setPhase(F::PHASE_LAST);
  f->m_Modules.m_LifeModule.m_fLife = 0;
  EXPECT_EQ(seat([this] { f->beginDeathFunc(); }), want) << "swing (8, 1, 1, 1), the base swings stopped";
  EXPECT_TRUE(f->so().hasSequenceRequest());
  EXPECT_EQ(f->so().getRequestedSequence(), fb::SEQ_DEAD);
  EXPECT_EQ(g_GameStatus, 1);
  // The id is static and outlives the frog, so it is put back for later tests, which expect player
  // 0 at the start.
  F::s_iBombeBreakPlayerID = 0;
}

TEST_F(FrogDamage, SoundItemsMapToTheirCues) {
  // The index is the sound item's value, so the order must follow the enumeration. Items 6 and 7
  // share one cue.
  const int want[] = {0x485200, -1, -1, -1, -1, 0xff4806, 0x485209, 0x485209, -1, 0x485206,
                      0x485207, 0x485208, 0x48520d, -1, -1};
  for (int item = 0; item < static_cast<int>(std::size(want)); ++item) {
    EXPECT_EQ(f->getSoundCode(static_cast<VRBEnemySoundModule::ITEM_SE>(item)), want[item]) << item;
  }
}

}  // namespace
}  // namespace frog_damage_test
}  // namespace enemytest
