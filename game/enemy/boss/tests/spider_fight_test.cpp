// The spider boss's fight in the enemy arena (SpiderBossFixture.h): the
// sight sets its attacks open, its phases per variant, the side fight's
// jump, the damage filter and reactions, its steering beside the ride, the
// body's alignment to the surface and the legs' footsteps.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/enemy/boss/BtflyLocal.h"
#include "game/enemy/boss/tests/SpiderBossFixture.h"
#include "game/player/tests/CamTargets.h"
#include "game/shell/GameState.h"

namespace enemytest {
namespace {

// Turns a step counted in 65536ths of a full circle into radians, about 0.0000959 per unit. The
// steering test uses it to compare Spider::kTurnStep with the radians in m_vRot.
constexpr float kTurnUnit = 2.0f * 3.14159265f / 65536.0f;

// The tests mostly call the boss's own step functions directly, so a single sight, phase or damage
// decision can be checked without the rest of a frame changing the state around it.
class SpiderBossFight : public SpiderBoss {
 protected:
  void TearDown() override {
    // The flag is a global that the phase table sets for its wall jump row. Left on, it would send
    // a later test's boss from phase 7 to phase 9 instead of phase 8.
    g_bNextSpiderWallJump = false;
    SpiderBoss::TearDown();
  }
  // A boss of the variant, in the phase, with the phase's event counts.
  Spider* boss(int variant, int phase, int ended = 0, int succeeded = 0) {
    // The counts are written after setPhase, so the values a test asks for stand whatever the
    // phase change does to them. Attack choice, sight level and side choice all read these counts.
    Spider* s = create(variant, at(-50, 0, -50));
    VRBEnemyPhaseModule& ph = s->modules().m_PhaseModule;
    ph.setPhase(phase);
    ph.m_iEventCount = ended;
    ph.m_iEventSuccessCount = succeeded;
    return s;
  }
  static VRBEnemyPhaseModule& phases(Spider* s) { return s->modules().m_PhaseModule; }
  static VRBEnemySightModule& sights(Spider* s) { return s->modules().m_SightModule; }
  static void walk(Spider* s) { s->so().setSequenceForce(BOSS_SPIDER_SEQ_WALK_FORWARD_A, -1, 0); }
  // The sight request raised and the sights let on; one sight step.
  static void openSights(Spider* s) {
    // calcSightFunc needs the static switch and the boss's own request together. The switch is
    // shared by all bosses and stays on after this call, so a test that wants it off has to clear
    // it itself.
    Spider::s_bEnableSightON = true;
    s->m_bSightRequest = true;
    s->calcSightFunc();
  }
  // One phase step, the request applied.
  static int nextPhase(Spider* s) {
    // calcPhaseFunc only leaves a request for a new phase, and checkPhaseRequest carries it out.
    // When no condition is met the phase returned is the old one, which is how the tables below
    // check that a phase goes on.
    s->calcPhaseFunc();
    phases(s).checkPhaseRequest();
    return phases(s).getPhase();
  }
};

// --- sights ------------------------------------------------------------------------

TEST_F(SpiderBossFight, EachAttackOpensItsSetAtTheLevelOfThePhasesSuccesses) {
  // The ended and succeeded counts drive the choice. In phase 1 an even number of ended events
  // gives the body attack and an odd one the arm. With none ended the level is 1, one success of
  // one gives 2, two of two give 3, four of four come round to 1 again, and three failures stop at
  // 0.
  struct Row {
    const char* name;
    int variant, phase, side, ended, succeeded;
    float life;
    int sequence, rows, level, time, event;
    float standoff;
  };
  const Row rows[] = {
      // name                       var ph side end ok  life   sequence                          rows lvl time ev
      // standoff
      {"first body attack", 0, 1, 0, 0, 0, 500, BOSS_SPIDER_SEQ_ATTACK_BODY, 3, 1, 360, 1, 90},
      {"odd count: the arm", 0, 1, 0, 1, 1, 500, BOSS_SPIDER_SEQ_ATTACK_ARM, 3, 2, 375, 0, 120},
      {"failures lower the level", 0, 1, 0, 3, 0, 500, BOSS_SPIDER_SEQ_ATTACK_ARM, 1, 0, 375, 0, 120},
      {"the level wraps", 0, 1, 0, 4, 4, 500, BOSS_SPIDER_SEQ_ATTACK_BODY, 3, 1, 360, 1, 90},
      {"stage 5 body, low level", 2, 1, 0, 0, 0, 500, BOSS_SPIDER_SEQ_ATTACK_BODY, 3, 1, 210, 1, 140},
      {"stage 5 body, high level", 2, 1, 0, 2, 2, 500, BOSS_SPIDER_SEQ_ATTACK_BODY, 6, 3, 285, 1, 140},
      {"riverside", 2, 11, 0, 0, 0, 500, BOSS_SPIDER_SEQ_ATTACK_BODY_STAGE5_RIVERSIDE, 8, 1, 300, 3, 140},
      {"riverside level 0", 2, 11, 0, 1, 0, 500, BOSS_SPIDER_SEQ_ATTACK_BODY_STAGE5_RIVERSIDE, 3, 0, 180, 3, 140},
      {"riverside end set", 2, 11, 0, 0, 0, 200, BOSS_SPIDER_SEQ_ATTACK_BODY_STAGE5_RIVERSIDE, 4, 0, 300, 3, 140},
      {"left side", 0, 3, 0, 0, 0, 500, BOSS_SPIDER_SEQ_ATTACK_BODY_L, 6, 1, 510, 4, 100},
      {"right side, phase 7 one up", 2, 7, 1, 0, 0, 500, BOSS_SPIDER_SEQ_ATTACK_BODY_R, 5, 2, 510, 4, 100},
      {"front side", 0, 3, 2, 0, 0, 500, BOSS_SPIDER_SEQ_ATTACK_BODY, 3, 1, 360, 1, 90},
      {"last fight's jump", 3, 14, 0, 0, 0, 50, BOSS_SPIDER_SEQ_ATTACK_JUMP_STAGE5, 7, 0, 240, 6, 100},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Spider* s = boss(r.variant, r.phase, r.ended, r.succeeded);
    // Side and life must be in place before openSights, because the set is picked inside that
    // call. The two riverside rows with no ended events differ only in life: 500 opens 8 sights at
    // level 1, 200 opens 4 at level 0.
    s->m_iAttackSide = r.side;
    s->modules().m_LifeModule.m_fLife = r.life;
    openSights(s);
    EXPECT_EQ(s->so().getRequestedSequence(), r.sequence);
    EXPECT_EQ(s->so().getRequestedSequencePriority(), Spider::kAttackPriority);
    EXPECT_EQ(sights(s).getNumber(), r.rows);
    EXPECT_EQ(s->m_iSightLevel, r.level);
    // The table holds the time before adjustment, and the sight module's own function turns it
    // into the count expected. The rows therefore still hold if the adjustment changes, as long as
    // no result exceeds 720.
    const int adjusted = VRBEnemySightModule::getAdjustSightTime(r.time);
    EXPECT_LE(adjusted, 720);
    EXPECT_EQ(sights(s).getTimeUpCount(), adjusted);
    EXPECT_EQ(phases(s).getEventID(), r.event);
    EXPECT_TRUE(phases(s).isInEvent());
    EXPECT_EQ(s->m_fStandoff, r.standoff);
    EXPECT_FALSE(s->m_bSightRequest);
    if (r.sequence == BOSS_SPIDER_SEQ_ATTACK_JUMP_STAGE5) {
      // The jump has to last exactly as long as its sights stay open, so its length follows the
      // adjusted time and not the 240 of the table.
      EXPECT_EQ(s->m_iJumpFrames, adjusted);
    }
    // This covers the front row too, since side 2 in phase 3 also counts as a side attack here. A
    // handle of -1 means that no vibration is running.
    if (r.phase == 3) {
      EXPECT_NE(s->m_hSeatSwing, -1) << "the seat shakes through a side attack";
    }
    // The old boss is ended and given a frame to go before the next row creates its own, so the
    // rows do not fight side by side in the arena.
    s->setTerminate(true);
    frame();
  }
}

TEST_F(SpiderBossFight, NoEventStartsWithoutTheScriptsSwitchTheRequestOrAFightingPhase) {
  Spider* s = boss(0, 1);
  walk(s);
  s->m_bSightRequest = true;
  // The request is raised but the script's switch is off, and five steps are run to show that the
  // boss keeps waiting and does not start the event late.
  Spider::s_bEnableSightON = false;
  for (int i = 0; i < 5; ++i) s->calcSightFunc();
  EXPECT_FALSE(phases(s).isInEvent());
  EXPECT_FALSE(sights(s).isValid());

  phases(s).setPhase(2);
  openSights(s);
  EXPECT_FALSE(phases(s).isInEvent()) << "the chase opens no sights";
  phases(s).setPhase(1);
  Spider::s_bEnableSightON = true;
  // The boss has a gate of its own besides the script's switch. With it closed no event starts,
  // although the phase is a fighting one and the switch is on.
  s->m_bSightsAllowed = false;
  s->calcSightFunc();
  EXPECT_FALSE(phases(s).isInEvent());
}

// --- phases ------------------------------------------------------------------------

TEST_F(SpiderBossFight, EachPhaseEndsOnItsConditionAndSetsUpTheNext) {
  // Each row creates its boss in the given phase, lets "given" set up the condition, takes one
  // phase step and then lets "then" look at what the change left behind. Functions are stored
  // because some rows capture the fixture to rename the area.
  struct Row {
    const char* name;
    int variant, phase;
    std::function<void(Spider*)> given;
    int next;
    std::function<void(Spider*)> then;
  };
  auto none = [](Spider*) {};
  const Row rows[] = {
      {"appearing", 0, 0, [](Spider*) {}, 0, none},
      {"appeared", 0, 0, [](Spider* s) { walk(s); }, 1,
       [](Spider* s) {
         EXPECT_TRUE(s->move().m_bGravity);
         EXPECT_TRUE(s->move().m_bGroundCollision);
         EXPECT_NEAR(s->move().m_Fall.m_fGravity, 0.13611111f, 1e-7f);
       }},
      {"facing, flag set", 0, 1,
       [](Spider* s) {
         // The advance flag ends the phase only while the boss walks. The next row sets the same
         // flag during an arm attack: the phase stays 1 and the flag stays set, so the change is
         // put off and not lost.
         walk(s);
         s->m_bPhaseAdvance = true;
       },
       2,
       [](Spider* s) {
         EXPECT_EQ(s->so().getCurrentSequence(), BOSS_SPIDER_SEQ_RUN);
         EXPECT_FALSE(s->m_bPhaseAdvance);
       }},
      {"facing, flag set but attacking", 0, 1,
       [](Spider* s) {
         s->so().setSequenceForce(BOSS_SPIDER_SEQ_ATTACK_ARM, -1, 0);
         s->m_bPhaseAdvance = true;
       },
       1, [](Spider* s) { EXPECT_TRUE(s->m_bPhaseAdvance); }},
      {"facing, two events (stage 5)", 2, 1,
       [](Spider* s) {
         walk(s);
         // Two ended events end the facing phase for variant 2 only. The row for variant 0 with
         // the same count stays in phase 1.
         phases(s).m_iEventCount = 2;
       },
       5,
       [](Spider* s) {
         EXPECT_TRUE(s->m_bSpiderRelease);
         // The body shrinks to a radius of 1 while the minions are out. The minion test below
         // checks that it is back at 40 when phase 5 gives way to phase 6.
         EXPECT_EQ(s->modules().m_BodyModule.getRadius(), 1.0f);
       }},
      {"two events do not end the first fight", 0, 1,
       [](Spider* s) {
         walk(s);
         phases(s).m_iEventCount = 2;
       },
       1, none},
      {"chase in 10a_ with no debris", 0, 2,
       [this](Spider* s) {
         areaNamed("parts10a_b");
         TFlyingObject::s_iNumber = 0;
         s->m_bEventEnded = true;  // the facing fight's last event
       },
       3,
       [](Spider* s) {
         EXPECT_FALSE(s->m_bEventEnded) << "the side fight starts with its first side";
         EXPECT_EQ(s->m_iAttackSide, 0);
         EXPECT_EQ(s->m_fStandoff, 100.0f);
         EXPECT_EQ(s->m_fDefaultStandoff, 100.0f);
       }},
      {"chase while debris flies", 0, 2,
       [this](Spider*) {
         areaNamed("parts10a_b");
         // The number of flying debris is a static that outlives the boss, so this row's check
         // sets it back to zero. Otherwise the count would carry over into the rows that follow.
         TFlyingObject::s_iNumber = 1;
       },
       2, [](Spider*) { TFlyingObject::s_iNumber = 0; }},
      {"front attack's final blow", 0, 3,
       [](Spider* s) {
         s->m_iAttackSide = 2;
         s->m_bFinalBlow = true;
       },
       4, [](Spider* s) { EXPECT_EQ(s->so().getCurrentSequence(), BOSS_SPIDER_SEQ_DEAD); }},
      {"move on in 06a", 2, 6, [this](Spider*) { areaNamed("parts06a"); }, 8,
       [](Spider* s) {
         EXPECT_EQ(s->m_iAttackSide, 0);
         // The transform mode changes with the route: TRANSFORM_360 on entering phase 8, and
         // TRANSFORM_NORMAL again on entering phase 11.
         EXPECT_EQ(s->move().getTransformMode(), VRBEnemyMoveModule::TRANSFORM_360);
       }},
      {"side 7 ended, no wall jump", 2, 7,
       [](Spider* s) {
         // The side phases pass the boss back and forth: 7 leads to 8 on side 0, and 8 leads back
         // to 7 on side 1. With the wall jump flag 7 leads to 9 on side 2 instead, and 9 goes on
         // to 10 with side 3, which means no side chosen.
         walk(s);
         s->m_bEventEnded = true;
       },
       8, [](Spider* s) { EXPECT_EQ(s->m_iAttackSide, 0); }},
      {"side 7 ended, wall jump", 2, 7,
       [](Spider* s) {
         walk(s);
         s->m_bEventEnded = true;
         g_bNextSpiderWallJump = true;
       },
       9, [](Spider* s) { EXPECT_EQ(s->m_iAttackSide, 2); }},
      {"side 8 ended", 2, 8,
       [](Spider* s) {
         walk(s);
         s->m_bEventEnded = true;
       },
       7, [](Spider* s) { EXPECT_EQ(s->m_iAttackSide, 1); }},
      {"side 9 ended", 2, 9,
       [](Spider* s) {
         walk(s);
         s->m_bEventEnded = true;
       },
       10, [](Spider* s) { EXPECT_EQ(s->m_iAttackSide, 3); }},
      {"move on in 07a", 2, 10, [this](Spider*) { areaNamed("parts07a"); }, 11,
       [](Spider* s) { EXPECT_EQ(s->move().getTransformMode(), VRBEnemyMoveModule::TRANSFORM_NORMAL); }},
      {"riverside final blow", 2, 11, [](Spider* s) { s->m_bFinalBlow = true; }, 12,
       [](Spider* s) {
         // The riverside fight closes with a damage motion and not with DEAD, and the alignment to
         // the surface is switched off for it.
         EXPECT_EQ(s->so().getCurrentSequence(), BOSS_SPIDER_SEQ_DAMAGE_STAGE5);
         EXPECT_FALSE(s->m_bSurfaceAlign);
       }},
      {"last fight's final blow", 3, 14, [](Spider* s) { s->m_bFinalBlow = true; }, 15, none},
      {"death stays", 0, 4, [](Spider*) {}, 4, none},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Flag and area are shared by all rows, so both are put back first. "parts01b" is none of the
    // areas that phases 2, 6 and 10 wait for, so a row moves on by area only if it names one
    // itself.
    g_bNextSpiderWallJump = false;
    areaNamed("parts01b");
    Spider* s = boss(r.variant, r.phase);
    r.given(s);
    EXPECT_EQ(nextPhase(s), r.next);
    r.then(s);
    s->setTerminate(true);
    frame();
  }
}

TEST_F(SpiderBossFight, ASideAttackAboutToTimeOutTurnsIntoTheJump) {
  // The two counts take different branches only while kSideJumpLevel is 149 or 150. If that
  // constant is changed, these numbers have to move with it, or both passes will test the same
  // case.
  for (int left : {151, 149}) {
    SCOPED_TRACE(left);
    Spider* s = boss(0, 3);
    s->m_iAttackSide = 0;
    openSights(s);
    ASSERT_EQ(phases(s).getEventID(), 4);
    // openSights only requests the side attack. It is forced here so that the boss is really
    // playing it when the phase step looks at the time left.
    s->so().setSequenceForce(BOSS_SPIDER_SEQ_ATTACK_BODY_L, -1, 0);
    sights(s).setCounterToTimeUp(left);
    s->calcPhaseFunc();
    if (left > Spider::kSideJumpLevel) {
      EXPECT_EQ(phases(s).getEventID(), 4) << "it goes on";
      EXPECT_EQ(phases(s).getEventCount(), 0);
    } else {
      // The switch ends event 4 as a failure and begins event 5 in the same step, so one event has
      // ended and none has succeeded. The jump is already the current sequence, not just a
      // request.
      EXPECT_EQ(phases(s).getEventID(), 5);
      EXPECT_EQ(phases(s).getEventCount(), 1);
      EXPECT_EQ(phases(s).getEventSuccessCount(), 0) << "the side event failed";
      EXPECT_EQ(s->so().getCurrentSequence(), BOSS_SPIDER_SEQ_ATTACK_JUMP);
    }
    s->setTerminate(true);
    frame();
  }
  // Once the event ended, the boss picks a new side; phase 3 goes on.
  Spider* s = boss(0, 3);
  walk(s);
  s->m_iAttackSide = 0;
  s->m_fStandoff = 80.0f;
  s->m_bEventEnded = true;
  EXPECT_EQ(nextPhase(s), 3);
  // Side 3 means that no side is chosen. The next sequence step picks a real one, as the test of
  // the side choice shows by starting from 3.
  EXPECT_EQ(s->m_iAttackSide, 3);
  EXPECT_EQ(s->m_fStandoff, s->m_fDefaultStandoff);
  EXPECT_FALSE(s->m_bEventEnded);
}

TEST_F(SpiderBossFight, TheMinionsAreThrownOnceAndThePhaseEndsWithTheBossAlone) {
  Spider* s = boss(2, 5);
  walk(s);
  VRBEnemyPhaseModule& ph = phases(s);
  // This refers to the manager's own count, so the test can claim any crowd without creating
  // enemies. The boss is included in it: 1 means that the boss is alone.
  int& alive = g_pEnemyManager->m_iEnemyNumAlive;
  auto step = [&](int enemies, int counter) {
    alive = enemies;
    ph.m_iCounter = counter;
    // The old request and the recorded camera targets are cleared before the step, so whatever is
    // found afterwards came from this step alone.
    s->so().clearSequenceRequest();
    vrtest::takeCamTargets();
    return nextPhase(s);
  };
  // Before the script announces the minions nothing happens.
  EXPECT_EQ(step(4, 10), 5);
  EXPECT_FALSE(s->so().hasSequenceRequest());
  Spider::s_bSpiderChildrenAppeared = true;
  // A crowd waits for 1201 frames.
  EXPECT_EQ(step(9, 1200), 5);
  EXPECT_FALSE(s->so().hasSequenceRequest());
  EXPECT_EQ(step(9, 1201), 5);
  EXPECT_EQ(s->so().getRequestedSequence(), BOSS_SPIDER_SEQ_ATTACK_SPIDER);
  EXPECT_TRUE(s->m_bSpiderAttackRequested);
  // Once only; the camera keeps the boss in view while minions live.
  EXPECT_EQ(step(3, 1202), 5);
  EXPECT_FALSE(s->so().hasSequenceRequest());
  const _sVector3d at = s->move().m_vPos;
  EXPECT_EQ(vrtest::takeCamTargets(), (std::vector<vrtest::CamTarget>{{{at.x, at.y + 100.0f, at.z}, 10.0f, 1, 5}}));
  // Alone, but outside "05a_" or too early: the phase goes on.
  EXPECT_EQ(step(1, 1300), 5);
  EXPECT_TRUE(vrtest::takeCamTargets().empty());
  areaNamed("parts05a_c");
  // Three things must hold together to leave phase 5: the area, a counter above 300, and a count
  // of 1. The steps miss by one frame, then by one enemy, and then meet all three.
  EXPECT_EQ(step(1, 300), 5);
  EXPECT_EQ(step(2, 301), 5);
  EXPECT_EQ(step(1, 301), 6);
  EXPECT_FALSE(s->m_bSpiderRelease);
  EXPECT_EQ(s->modules().m_BodyModule.getRadius(), 40.0f);

  // Two to eight alive: the throw comes at once (a new boss clears the
  // script's announcement).
  Spider* t = boss(2, 5);
  walk(t);
  EXPECT_FALSE(Spider::s_bSpiderChildrenAppeared);
  Spider::s_bSpiderChildrenAppeared = true;
  g_pEnemyManager->m_iEnemyNumAlive = 2;
  // Only the throw is of interest here, so the phase step is called without applying a request. No
  // counter is set, because a group of this size does not have to wait.
  t->calcPhaseFunc();
  EXPECT_TRUE(t->m_bSpiderAttackRequested);
}

TEST_F(SpiderBossFight, ASideIsChosenByTheEventsEndedAndTheFirstRightSideStartsItsStageEvent) {
  *gEnemyManager_getBaseDirection() = {0, 0, -1};
  struct Row {
    int phase, ended;
    float life;
    int side;
    float standoff;
  };
  // In phase 7 no ended events give side 0, two give side 1 and four give side 2. A life of 249
  // brings side 2 even with none ended, and phase 3 starts with side 2. The standoff is 80 on
  // sides 0 and 1 and 100 on side 2.
  const Row rows[] = {
      {7, 0, 1000, 0, 80}, {7, 2, 1000, 1, 80}, {7, 4, 1000, 2, 100}, {7, 0, 249, 2, 100}, {3, 0, 1000, 2, 100},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.phase << " " << r.ended << " " << r.life);
    Spider* s = boss(2, r.phase, r.ended);
    walk(s);
    s->modules().m_LifeModule.m_fLife = r.life;
    s->m_iAttackSide = 3;
    // The boss stands on its target: the camera less the standoff along the course.
    const _sVector3d cam = *gEnemyManager_getCamPos();
    // The course runs towards negative z, so standing behind the camera means adding to z: with
    // the camera at z 0 and a standoff of 80 the boss stands at z 80.
    s->move().m_vPos = {cam.x, 0.0f, cam.z + s->m_fStandoff};
    s->ebProcessSequenceFunc();
    EXPECT_EQ(s->m_iAttackSide, r.side);
    EXPECT_EQ(s->m_fStandoff, r.standoff);
    EXPECT_EQ(s->m_fDefaultStandoff, r.standoff);
    // m_bDirection40Sent goes up when side 1 is chosen and stays down for the other sides, so the
    // stage event is tied to the right side.
    EXPECT_EQ(s->m_bDirection40Sent, r.side == 1);
    EXPECT_FALSE(s->m_bSightRequest);
    // On a side, near its target and quiet: the attack is asked for.
    s->ebProcessSequenceFunc();
    // The first pass picked the side, and the second runs with that side's standoff. The boss is
    // then put exactly on m_vTarget so that the third pass finds it in place and raises the
    // request.
    s->move().m_vPos = s->m_vTarget;
    s->ebProcessSequenceFunc();
    EXPECT_TRUE(s->m_bSightRequest);
    s->setTerminate(true);
    frame();
  }
}

// --- damage ------------------------------------------------------------------------

TEST_F(SpiderBossFight, OutsideItsSightsTheBossIsNearlyImmuneAndItsLifeStopsAtItsFloors) {
  // "expect" is the damage let through, not the life left. With life 60 and a floor of 50 a hit of
  // 20 is cut to 10. With life 700 and a floor of two thirds of 1000, 50 becomes 33.3. Reaching
  // that floor sets the advance flag for variant 0 but not for variant 2.
  struct Row {
    const char* name;
    int variant, phase, ended;
    float life, damage;
    bool advanceBefore;
    float expect;
    bool advanceAfter;
  };
  const Row rows[] = {
      // name                        var ph end life   dmg  adv    expect  adv after
      {"phase 1 outside sights", 0, 1, 0, 900, 5, false, 0.0f, false},
      {"phase 3 outside sights", 0, 3, 0, 900, 5, false, 0.1f, false},
      {"stops at the floor", 2, 7, 0, 60, 20, false, 10.0f, true},
      {"at the floor takes nothing", 2, 7, 0, 50, 20, false, 0.0f, true},
      {"stops at two thirds (first fight)", 0, 1, 0, 700, 50, false, 700.0f - 2000.0f / 3.0f, true},
      {"stops at two thirds (stage 5)", 2, 1, 0, 700, 50, false, 700.0f - 2000.0f / 3.0f, false},
      {"phase 3: the first hit after an event", 0, 3, 1, 900, 5, false, 5.0f, true},
      {"phase 3: then the sight rule", 0, 3, 1, 900, 5, true, 0.1f, true},
      {"death takes nothing", 0, 4, 0, 60, 20, false, 0.0f, false},
      {"last fight without the blow", 3, 14, 0, 50, 5, false, 0.1f, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Spider* s = boss(r.variant, r.phase, r.ended);
    VRBEnemyLifeModule& life = s->modules().m_LifeModule;
    // The maximum is fixed at 1000 because the two thirds floor is taken from it, whatever life
    // the variant was created with.
    life.m_fLifeMax = 1000.0f;
    life.m_fLife = r.life;
    s->m_bPhaseAdvance = r.advanceBefore;
    float damage = r.damage;
    // The damage is passed by reference and lowered in place, so it is copied out of the constant
    // row first and read back after the call.
    s->decLifeFunc(damage);
    EXPECT_NEAR(damage, r.expect, 1e-3f);
    // A boss already below its floor must not gain life, so the cut may reach zero but never go
    // negative.
    EXPECT_GE(damage, 0.0f);
    EXPECT_EQ(s->m_bPhaseAdvance, r.advanceAfter);
    s->setTerminate(true);
    frame();
  }
}

TEST_F(SpiderBossFight, BrokenSightsBringReactionsAndASideAttacksLastSightTheJump) {
  // One event ended and none succeeded, which brings the level down to 0 and with it the small
  // side set of four sights that the count of shots below relies on.
  Spider* s = boss(0, 3, 1, 0);
  s->m_iAttackSide = 0;
  openSights(s);
  ASSERT_EQ(phases(s).getEventID(), 4);
  ASSERT_EQ(sights(s).getNumber(), 4) << "level 0 of the side set";
  s->so().setSequenceForce(BOSS_SPIDER_SEQ_ATTACK_BODY_L, -1, 0);
  // The first open sight shot through its centre, every other frame.
  auto shootOne = [&] {
    for (int n = 0; n < 200; ++n) {
      frame();
      for (int i = 0; i < sights(s).getNumber(); ++i) {
        // The sight is fetched anew in each frame, and it is shot only when it is on, has life
        // left and its reticle is visible. Otherwise the loop waits, for 200 rounds at most.
        const VRBSightBase::SSight* sight = sights(s).getSight(i);
        if (sight == nullptr || !sight->on || sight->life <= 0 || sight->reticleSlot < 0 ||
            !g_pFenwirth->m_slot[sight->reticleSlot].bVisible) {
          continue;
        }
        const int before = sights(s).getValidNumber();
        // Doubling the position puts the sight's centre halfway between the two points of the
        // line. Two frames follow so that the hit can be counted before the number of valid sights
        // is compared.
        shootLine(sight->pos * 2.0f, {0, 0, 0}, 200.0f);
        frame();
        frame();
        if (sights(s).getValidNumber() < before) return true;
      }
    }
    return false;
  };
  ASSERT_TRUE(shootOne());
  EXPECT_EQ(s->so().getCurrentSequenceCategory(), VRB_SEQ_CATEGORY_DAMAGE) << "a reaction over the attack";
  EXPECT_EQ(phases(s).getEventID(), 4);
  ASSERT_TRUE(shootOne());
  ASSERT_TRUE(shootOne());
  // One sight left: the side attack becomes the jump with 150 frames.
  EXPECT_EQ(sights(s).getValidNumber(), 1);
  EXPECT_EQ(phases(s).getEventID(), 5);
  EXPECT_EQ(phases(s).getEventCount(), 2) << "one given, the side event ended";
  EXPECT_EQ(phases(s).getEventSuccessCount(), 1);
  // The counter is checked as a range because the frames run inside shootOne after the switch have
  // already taken a little off the jump's time.
  EXPECT_LE(sights(s).getCounterToTimeUp(), Spider::s_iJumpFrameNumber);
  EXPECT_GT(sights(s).getCounterToTimeUp(), Spider::s_iJumpFrameNumber - 10);
  ASSERT_TRUE(shootOne());
  EXPECT_FALSE(phases(s).isInEvent());
  EXPECT_EQ(phases(s).getEventSuccessCount(), 2) << "the jump's sights all broke";
  EXPECT_EQ(s->so().getCurrentSequence(), BOSS_SPIDER_SEQ_DAMAGE_JUMP_NEW);
}

// Both functions are plain lookups, so no arena is needed. Events 1, 2 and 3 share the B
// reactions, variant 2 has a body motion of its own, and events 5 and 6 return -1: a jump is not
// interrupted by a single broken sight. An unlisted or null joint falls back to the normal
// reaction.
TEST(SpiderBossReactions, ByEventAndJoint) {
  struct Row {
    int event;
    const char* joint;
    bool right;
    int variant, reaction;
  };
  const Row rows[] = {
      {0, "j_mouth", false, 0, BOSS_SPIDER_SEQ_DAMAGE_A_BODY_FRONT01},
      {0, "j_pelvis", true, 0, BOSS_SPIDER_SEQ_DAMAGE_A_BODY_FRONT01},
      {0, "j_leg_a1_L", false, 0, BOSS_SPIDER_SEQ_DAMAGE_A_ARM_HIGH},
      {0, "j_leg_a2_R", true, 0, BOSS_SPIDER_SEQ_DAMAGE_A_ARM_HIGH_R},
      {0, "j_leg_a3_R", true, 0, BOSS_SPIDER_SEQ_DAMAGE_A_ARM_LOW_R},
      {0, "j_belly1", false, 0, BOSS_SPIDER_SEQ_DAMAGE_NORMAL},
      {1, "j_mouth", false, 0, BOSS_SPIDER_SEQ_DAMAGE_B_BODY01},
      {2, "j_pelvis", false, 2, BOSS_SPIDER_SEQ_DAMAGE_B_BODY01_STAGE5},
      {3, "j_leg_a3_L", false, 2, BOSS_SPIDER_SEQ_DAMAGE_B_ARM01},
      {1, "j_leg_a1_R", true, 0, BOSS_SPIDER_SEQ_DAMAGE_B_ARM01_R},
      {1, "j_chest", false, 0, BOSS_SPIDER_SEQ_DAMAGE_NORMAL},
      {4, "j_mouth", true, 0, BOSS_SPIDER_SEQ_DAMAGE_C_HEAD01_R},
      {4, "j_chest", false, 0, BOSS_SPIDER_SEQ_DAMAGE_C_BODY01},
      {4, "j_belly3", true, 0, BOSS_SPIDER_SEQ_DAMAGE_C_BELLY01_R},
      {4, "j_jaw3_L", false, 0, BOSS_SPIDER_SEQ_DAMAGE_NORMAL},
      {5, "j_mouth", false, 0, -1},
      {6, "j_chest", false, 3, -1},
      {1, nullptr, false, 0, BOSS_SPIDER_SEQ_DAMAGE_NORMAL},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(spiderSightReaction(r.event, r.joint, r.right, r.variant), r.reaction)
        << r.event << " " << (r.joint != nullptr ? r.joint : "(null)");
  }
  // The array is indexed by event number, 0 to 6, so its order matters. Without an event, -1, the
  // normal reaction is returned.
  const int last[] = {BOSS_SPIDER_SEQ_DAMAGE_A_ALL, BOSS_SPIDER_SEQ_DAMAGE_B_ALL, BOSS_SPIDER_SEQ_DAMAGE_B_ALL,
                      BOSS_SPIDER_SEQ_DAMAGE_B_ALL, BOSS_SPIDER_SEQ_DAMAGE_C_ALL, BOSS_SPIDER_SEQ_DAMAGE_JUMP_NEW,
                      BOSS_SPIDER_SEQ_DEAD_STAGE5};
  for (int e = 0; e < 7; ++e) EXPECT_EQ(spiderLastSightReaction(e), last[e]) << e;
  EXPECT_EQ(spiderLastSightReaction(-1), BOSS_SPIDER_SEQ_DAMAGE_NORMAL);
}

TEST_F(SpiderBossFight, ATimeOutFailsTheEventAndASuccessAfterTheFlagIsTheFinalBlow) {
  Spider* s = boss(2, 11);
  s->modules().m_LifeModule.m_fLife = 500.0f;
  // No event: only the console hears of it.
  console.clear();
  s->beginSightTimeUpFunc();
  EXPECT_EQ(said("bossSpider: sights timed out with no event"), 1);
  EXPECT_FALSE(s->m_bTimeUpSeen);
  EXPECT_EQ(phases(s).getEventCount(), 0);

  openSights(s);
  ASSERT_TRUE(phases(s).isInEvent());
  // A time-out ends the event without a success. As the advance flag is not set here, m_bFinalBlow
  // stays down and the fight goes on.
  s->beginSightTimeUpFunc();
  EXPECT_TRUE(s->m_bTimeUpSeen);
  EXPECT_FALSE(phases(s).isInEvent());
  EXPECT_EQ(phases(s).getEventSuccessCount(), 0);
  EXPECT_TRUE(s->m_bEventEnded);
  EXPECT_FALSE(s->m_bFinalBlow);

  // A side attack's seat vibration runs until its sights time out.
  Spider* side = boss(0, 3);
  side->m_iAttackSide = 0;
  openSights(side);
  ASSERT_GT(side->m_hSeatSwing, 0);
  EXPECT_EQ(g_pSeatManager->m_iVibId, side->m_hSeatSwing);
  side->beginSightTimeUpFunc();
  EXPECT_EQ(side->m_hSeatSwing, -1);
  EXPECT_EQ(phases(side).getEventSuccessCount(), 0);

  // A success while the advance flag is set is the final blow.
  s->m_bPhaseAdvance = true;
  // The event begins and ends without a time-out in between, so it counts as a success. The final
  // blow uses up the advance flag, and the phase step then acts on m_bFinalBlow.
  s->modules().beginEvent(3);
  EXPECT_FALSE(s->m_bEventEnded);
  s->modules().endEvent();
  EXPECT_TRUE(s->m_bFinalBlow);
  EXPECT_FALSE(s->m_bPhaseAdvance);

  // Death: the report and DEAD (DEAD_STAGE5 for the last fight).
  s->beginDeathFunc();
  EXPECT_EQ(s->so().getRequestedSequence(), BOSS_SPIDER_SEQ_DEAD);
  Spider* last = boss(3, 14);
  last->beginDeathFunc();
  EXPECT_EQ(last->so().getRequestedSequence(), BOSS_SPIDER_SEQ_DEAD_STAGE5);
}

// --- steering ----------------------------------------------------------------------

TEST_F(SpiderBossFight, TheWalkTurnsAtMostAStepAFrameAndKeepsPaceAtItsStandoff) {
  Spider* s = boss(0, 1);
  walk(s);
  frame();
  // The camera lies far to the boss's right: one clamped step.
  s->move().m_vRot = {};
  s->ebProcessSequenceFunc();
  EXPECT_NEAR(std::fabs(s->move().m_vRot.y), Spider::kTurnStep * kTurnUnit, 1e-6f);

  // Exactly at its standoff, with no vehicle moving, the walk stands.
  const _sVector3d* cam = gEnemyManager_getCamPos();
  ASSERT_NE(cam, nullptr);
  const _sVector3d d = *cam - s->move().m_vPos;
  const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  s->setRequestFrameSpeed(38.0f, 0.0f);
  EXPECT_TRUE(s->so().m_bFrameSpeedRequest);
  EXPECT_EQ(s->so().m_fRequestedSpeed, 0.0f);
  // The second argument is the gap still to close. A fifth of it is divided by the walk's own
  // speed: a gap of 190 gives 190 * 0.2 / 38 = 1.
  s->setRequestFrameSpeed(38.0f, distance - 50.0f);
  EXPECT_NEAR(s->so().m_fRequestedSpeed, (distance - 50.0f) * 0.2f / 38.0f, 1e-5f);
  // The skip flag drops one request.
  s->so().m_fRequestedSpeed = 7.0f;
  // The 7 is a marker. A gap of 10 would request about 0.05, so a value still at 7 proves that the
  // call left the speed alone.
  s->m_bFrameSpeedSkip = true;
  s->setRequestFrameSpeed(38.0f, 10.0f);
  EXPECT_EQ(s->so().m_fRequestedSpeed, 7.0f);
  EXPECT_FALSE(s->m_bFrameSpeedSkip);
  // A hit reaction other than the normal one keeps its own speed.
  s->so().setSequenceForce(BOSS_SPIDER_SEQ_DAMAGE_B_ALL, -1, 0);
  s->setRequestFrameSpeed(38.0f, 10.0f);
  EXPECT_EQ(s->so().m_fRequestedSpeed, 7.0f);

  // The attack module counts attacks and reactions as attacking.
  s->ebProcessSequenceFunc();
  EXPECT_TRUE(s->modules().m_AttackModule.isAttack());
  walk(s);
  s->ebProcessSequenceFunc();
  EXPECT_FALSE(s->modules().m_AttackModule.isAttack());
}

TEST_F(SpiderBossFight, ATargetBehindMovesAheadOnItsSideLine) {
  Spider* s = boss(0, 3);
  walk(s);
  frame();
  *gEnemyManager_getBaseDirection() = {0, 0, -1};
  const _sVector3d at = s->move().m_vPos;
  s->move().m_vRot = {};
  // With the course towards negative z this target lies 100 ahead, and its turn is the reference.
  // The rotation is reset before each call, because every call turns the boss further from where
  // it stands.
  s->moveToPos({at.x, at.y, at.z - 100.0f});
  const float ahead = s->move().m_vRot.y;
  // Directly behind along the course: the point 100 ahead instead.
  s->move().m_vRot = {};
  s->moveToPos({at.x, at.y, at.z + 300.0f});
  EXPECT_NEAR(s->move().m_vRot.y, ahead, 1e-6f) << "the boss never turns back";
  // Behind and to the side: 100 ahead on the same side line.
  s->move().m_vRot = {};
  // The 40 to the side must survive when the target is moved ahead, so the turn has to equal that
  // for a target 40 aside and 100 in front.
  s->moveToPos({at.x + 40.0f, at.y, at.z + 300.0f});
  const float sideBehind = s->move().m_vRot.y;
  s->move().m_vRot = {};
  s->moveToPos({at.x + 40.0f, at.y, at.z - 100.0f});
  EXPECT_NEAR(s->move().m_vRot.y, sideBehind, 1e-6f);
}

TEST_F(SpiderBossFight, WalksChangeWithoutBlendAndTheirLoopsPickTheNextWalk) {
  Spider* s = boss(0, 1);
  walk(s);
  VRBEnemySOModule& so = s->so();
  so.m_bBlendOverride = false;
  int next = BOSS_SPIDER_SEQ_WALK_FORWARD_C, step = 0;
  s->ebSetSequenceFunc(next, step);
  EXPECT_TRUE(so.m_bBlendOverride);
  // An override of 0 frames is what makes the change immediate. The attack below leaves the
  // override off and so keeps its usual blend.
  EXPECT_EQ(so.m_iBlendOverride, 0);
  so.m_bBlendOverride = false;
  next = BOSS_SPIDER_SEQ_ATTACK_ARM;
  s->ebSetSequenceFunc(next, step);
  EXPECT_FALSE(so.m_bBlendOverride);

  std::vector<int> seen(3, 0);
  // The next walk is picked at random. With three equal chances, 60 draws would miss a given walk
  // with a probability of (2/3)^60, so the check below practically cannot fail by luck. The index
  // relies on the walks A to C having consecutive numbers.
  for (int i = 0; i < 60; ++i) {
    s->ebAnimLoopFunc();
    ASSERT_GE(s->m_iWalkSequence, BOSS_SPIDER_SEQ_WALK_FORWARD_A);
    ASSERT_LE(s->m_iWalkSequence, BOSS_SPIDER_SEQ_WALK_FORWARD_C);
    ++seen[static_cast<size_t>(s->m_iWalkSequence - BOSS_SPIDER_SEQ_WALK_FORWARD_A)];
  }
  for (int n : seen) EXPECT_GT(n, 0);

  // A body attack's looping middle steps go on at a random one of them;
  // its wind-up stays.
  so.setSequenceForce(BOSS_SPIDER_SEQ_ATTACK_BODY, -1, 0);
  s->ebAnimLoopFunc();
  EXPECT_EQ(so.getCurrentSequenceAnimation(), 0);
  // Indexed by step, with place 0 unused. The range checks in the loop come before the count, so a
  // wrong step stops the test and does not write outside the vector.
  std::vector<int> steps(4, 0);
  so.setSequenceAnimation(2);
  for (int i = 0; i < 60; ++i) {
    s->ebAnimLoopFunc();
    const int step = so.getCurrentSequenceAnimation();
    ASSERT_GE(step, 1);
    ASSERT_LE(step, 3);
    ++steps[static_cast<size_t>(step)];
  }
  EXPECT_GT(steps[1], 0);
  EXPECT_GT(steps[3], 0);

  s->m_fStandoff = 90.0f;
  s->ebSetDefaultSequenceFunc();
  EXPECT_EQ(s->m_fStandoff, s->m_fDefaultStandoff);
}

// --- surface and legs --------------------------------------------------------------

_sVector3d column(const _sMatrix34& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }

TEST_F(SpiderBossFight, TheBodyStaysLevelOnFlatGroundAndLeansOnlyByTheBlendedGroundNormalElsewhere) {
  Spider* s = boss(2, 0);
  frames(3);
  ov::_sTree* root = s->so().getTree(0);
  ASSERT_NE(root, nullptr);
  // This refers to the root's own matrix, which ebProcessMotionFunc rewrites. It is scaled by 2
  // first, so that an alignment which built plain unit axes would show up in the lengths.
  _sMatrix34& w = root->mtxBase;
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) w.m[r][c] *= 2.0f;
  }
  s->move().m_bOnGround = true;
  s->move().m_GroundHit.nrm = {0, 1, 0};
  s->ebProcessMotionFunc();
  EXPECT_NEAR(w.m[1][1], 2.0f, 1e-4f) << "level, the scale kept";
  EXPECT_NEAR(length(column(w, 0)), 2.0f, 1e-4f);

  // Over the hole no probe hits: only the ground normal, a tenth of the way.
  s->move().m_vPos = {-150, 0, -50};
  const float k = std::sqrt(0.5f);
  s->move().m_GroundHit.nrm = {k, k, 0};
  s->ebProcessMotionFunc();
  _sVector3d up = column(w, 1);
  up = up / length(up);
  // The normal leans 45 degrees, (0.707, 0.707, 0). A tenth of the way from straight up gives
  // (0.071, 0.971, 0), and at unit length (0.073, 0.997, 0), a lean of about 4 degrees.
  _sVector3d want = _sVector3d{0, 1, 0} + (_sVector3d{k, k, 0} - _sVector3d{0, 1, 0}) * 0.1f;
  want = want / length(want);
  EXPECT_NEAR(up.x, want.x, 1e-4f);
  EXPECT_NEAR(up.y, want.y, 1e-4f);
  EXPECT_NEAR(length(column(w, 2)), 2.0f, 1e-4f);
}

TEST_F(SpiderBossFight, OnlyAWalkingBossLeavesFootstepsAndItsCheckFlagsComeBack) {
  Spider* s = boss(0, 1);
  frame();
  VRBEnemyCollisionCheckModule* check = s->modules().m_pCheckModule;
  ASSERT_NE(check, nullptr);
  // calcLeg changes the shared check module's flags for its own rays. A recognisable pattern is
  // set so that the test can see them restored, both with and without a ground hit.
  check->m_iFlags = 0x2000 | 0x4;
  for (Spider::SLeg& leg : s->m_Legs) leg.ready = false;
  // The speed decides whether the legs are followed: at 0.9 the boss counts as standing, at 2 as
  // walking. "ready" was cleared above, so only calcLeg can have set it.
  s->move().m_fSpeed = 0.9f;
  s->calcLeg();
  for (const Spider::SLeg& leg : s->m_Legs) EXPECT_FALSE(leg.ready) << "standing: no rays";
  s->move().m_fSpeed = 2.0f;
  s->calcLeg();
  for (const Spider::SLeg& leg : s->m_Legs) EXPECT_TRUE(leg.ready);
  EXPECT_EQ(check->m_iFlags, 0x2000 | 0x4);
  // A tip swept through the ground below leaves the ground's effect.
  const int before = runningSlots();
  // Each remembered tip is put below the ground, so the line from there to the leg's present place
  // crosses the surface and counts as a step.
  for (Spider::SLeg& leg : s->m_Legs) leg.tip.y = -10.0f;
  console.clear();
  s->calcLeg();
  EXPECT_EQ(check->m_iFlags, 0x2000 | 0x4);
  EXPECT_EQ(said("no move effect"), Spider::kLegNum) << "each tip asked for the ground's effect (none for this kind)";
  EXPECT_EQ(runningSlots(), before);
  // Through the first death animation the tips start the set piece instead.
  s->so().setSequenceForce(BOSS_SPIDER_SEQ_DEAD, -1, 0);
  ASSERT_EQ(s->so().getCurrentAnimation(), 46);
  // The tips have to be put below the ground again, since the call before this one has moved them
  // on. The speed is still 2, so only the death animation keeps the ground's effect from being
  // asked for.
  for (Spider::SLeg& leg : s->m_Legs) leg.tip.y = -10.0f;
  console.clear();
  s->calcLeg();
  EXPECT_EQ(said("no move effect"), 0);
}

class SpiderBossFightNoLeg : public SpiderBossFight {
 protected:
  // The arena builds the boss's skeleton without this joint, which belongs to the leg with index
  // 2.
  std::vector<std::string> missingJoints() const override { return {"j_leg_b1_L"}; }
};

TEST_F(SpiderBossFightNoLeg, ALegWhoseJointIsMissingStaysOutOfTheFight) {
  Spider* s = boss(0, 1);
  frame();
  s->move().m_fSpeed = 2.0f;
  // Several calls are made so that a leg without a joint is seen to stay unready, and not merely
  // to become ready later than the others.
  for (int i = 0; i < 3; ++i) s->calcLeg();
  EXPECT_EQ(s->m_Legs[2].joint, nullptr);
  EXPECT_FALSE(s->m_Legs[2].ready);
  EXPECT_TRUE(s->m_Legs[0].ready);
}

}  // namespace
}  // namespace enemytest
