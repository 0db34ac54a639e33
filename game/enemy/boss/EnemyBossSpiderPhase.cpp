// The spider boss's phase machine: when each phase of the three fights
// ends and what leaving it sets up, the side fight's jump and new side, and
// the minion phase of the stage-5 spider.
#include <cstring>

#include "game/enemy/EnemyManager.h"
#include "game/enemy/boss/EnemyBossMantis.h"
#include "game/enemy/boss/EnemyBossSpiderLocal.h"
#include "game/player/AutoCamera.h"
#include "game/player/Vehicle.h"
#include "game/shell/GameState.h"
#include "game/stage/EventModule.h"
#include "game/stage/StageManager.h"

namespace {

constexpr float kSpiderFallGravity = 0.13611111f;
constexpr int kSpiderMinionWait = 300;        // frames before the minion phase may end
constexpr int kSpiderMinionCrowdWait = 1201;  // frames before a crowd of minions still throws
constexpr int kSpiderMinionCrowd = 8;
constexpr float kSpiderMinionCamRaise = 100.0f;

// A substring test, so the part may stand anywhere in the name. Without a name the answer is
// false, which makes a phase wait instead of ending it.
bool spiderInArea(const char* part) {
  const char* name = get_stage_part_name(0);
  return name != nullptr && std::strstr(name, part) != nullptr;
}

void spiderVehicleSpeed(float speed, float frames) {
  if (g_pVehicle != nullptr) g_pVehicle->setTgtSpeed(speed, frames);
}

void spiderCourseBranch() {
  if (g_pStageManager != nullptr) g_pStageManager->course_change(1);
}

}  // namespace

// Tests whether the current phase is over. The side and minion phases return early because they
// call setNextPhase themselves; phases 4, 12, 15 and 16 have no exit here.
void TEnemyBossSpider::calcPhaseFunc() {
  const VRBEnemyPhaseModule& ph = m_Modules.m_PhaseModule;
  const int category = so().getCurrentSequenceCategory();
  const bool quiet = !ph.isInEvent() && !spiderAttackOrDamage(category);
  bool ends = false;
  switch (phase()) {
    case 0:
    case 13: ends = category != VRB_SEQ_CATEGORY_SHOW; break;
    case 1:
      if (quiet && (m_bPhaseAdvance || (m_iVariant == VARIANT_STAGE5 && ph.getEventCount() >= 2))) {
        // Cleared so that the next phase does not inherit it: endEventFunc takes this flag
        // together with a won final event as the final blow.
        m_bPhaseAdvance = false;
        ends = true;
      }
      break;
    case 2: ends = !ph.isInEvent() && spiderInArea("10a_") && TFlyingObject::s_iNumber == 0; break;
    case 3:
    case 7:
    case 8:
    case 9: sideFight(); return;
    case 5: minionPhase(); return;
    case 6: ends = spiderInArea("06a"); break;
    case 10: ends = spiderInArea("07a"); break;
    case 11: ends = m_bFinalBlow; break;
    case 14:
      if (m_bFinalBlow) {
        ends = true;
      } else if (!ph.isInEvent() && so().getCurrentSequence() != BOSS_SPIDER_SEQ_ATTACK_JUMP_STAGE5 &&
                 category != VRB_SEQ_CATEGORY_DAMAGE && so().getFramesInStep() > 60) {
        // Reached only without the final blow, so no new sights are asked for after it. setSight
        // clears the request once it has placed the set.
        m_bSightRequest = true;
      }
      break;
    default: break;
  }
  if (ends) setNextPhase();
}

// Shared by phases 3, 7, 8 and 9. While an event is open only the switch to the jump can happen;
// once it has ended and the attack or damage motion is over, the side is given up and phases 7 to
// 9 move on.
void TEnemyBossSpider::sideFight() {
  VRBEnemyPhaseModule& ph = m_Modules.m_PhaseModule;
  VRBEnemySOModule& body = so();
  const int category = body.getCurrentSequenceCategory();
  if (ph.isInEvent()) {
    // A side attack about to time out turns into the jump at the riders.
    if (ph.getEventID() == 4 && m_Modules.m_SightModule.getCounterToTimeUp() < s_iJumpFrameNumber &&
        category != VRB_SEQ_CATEGORY_DAMAGE) {
      // The failure is recorded before the event closes because endEventFunc reads the result.
      // Event 5 then replaces event 4, so this switch cannot repeat on the next frame.
      m_Modules.setEventResult(false);
      m_Modules.endEvent();
      m_Modules.beginEvent(5);
      body.setSequenceForce(BOSS_SPIDER_SEQ_ATTACK_JUMP, -1, 0);
      SpecialCtrlSetSeatPos(4, 0);
    }
  } else if (!spiderAttackOrDamage(category) && m_bEventEnded) {
    // Side 3 has no attack in requestAttackSequence, so the boss asks for none until a new side is
    // set.
    m_iAttackSide = 3;
    m_fStandoff = m_fDefaultStandoff;
    // The ended event is used up here; left set, it would end the next side before its attack.
    m_bEventEnded = false;
    if (phase() != 3) {
      setNextPhase();
      return;
    }
  }
  // Holds while the attack or damage motion after the last event still plays, since the branch
  // above sets side 3 as soon as the boss is calm.
  if (phase() == 3 && m_iAttackSide == 2 && m_bFinalBlow) setNextPhase();
}

void TEnemyBossSpider::minionPhase() {
  // Before the children appear a low enemy count would look like a beaten crowd.
  if (!s_bSpiderChildrenAppeared) return;
  const VRBEnemyPhaseModule& ph = m_Modules.m_PhaseModule;
  const int alive = gEnemyManager_getEnemyNumAlive();
  // One enemy left alive counts as the minions being gone. The counter must exceed 300, so frame
  // 301 is the earliest end.
  const bool ready = alive == 1 && spiderInArea("05a_") && ph.getCounter() > kSpiderMinionWait;
  // Asked for once per flag: with 2 to 8 alive at once, with 9 or more only from counter 1201 on.
  if (!m_bSpiderAttackRequested && ((alive >= 2 && alive <= kSpiderMinionCrowd) ||
                                    (alive > kSpiderMinionCrowd && ph.getCounter() >= kSpiderMinionCrowdWait))) {
    so().requestSequence(BOSS_SPIDER_SEQ_ATTACK_SPIDER, -1);
    so().requestFrameSpeed(1.0f, BOSS_SPIDER_SEQ_ATTACK_SPIDER);
    m_bSpiderAttackRequested = true;
  }
  if (m_bSpiderAttackRequested && alive > 1) {
    const Vec3& at = move().m_vPos;
    vrbSetAutoCamTarget({at.x, at.y + kSpiderMinionCamRaise, at.z}, 10.0f, 1, 5);
  }
  if (ready) setNextPhase();
}

// Each case sets up the phase that follows. The first fight runs 0, 1, 2, 3, 4; stage 5 runs 0, 1,
// 5, 6, 8, 7, then 8 again or 9, 10, 11, 12; the last fight runs 13, 14, 15. A next of -1 requests
// nothing.
void TEnemyBossSpider::setNextPhase() {
  VRBEnemyMoveModule& mv = move();
  int next = -1;
  switch (phase()) {
    case 0:
      mv.setEnableGravity(true);
      mv.m_bSideCollision = true;
      mv.m_bGroundCollision = true;
      mv.m_Fall.m_fGravity = kSpiderFallGravity;
      spiderVehicleSpeed(40.0f, 60.0f);
      next = 1;
      break;
    case 1:
      if (m_iVariant == VARIANT_STAGE5) {
        if (g_pStageManager != nullptr && g_pStageManager->m_pEventStageManager != nullptr) {
          g_pStageManager->m_pEventStageManager->reply = VRBEventModule::REPLY_RELEASE;
        }
        initSpiderMissile();
        // The body sphere is small only during the minion phase; leaving phase 5 restores
        // kBodyRadius and ends the missiles started here.
        m_Modules.m_BodyModule.initSphere(1.0f);
        next = 5;
      } else {
        so().setSequenceForce(BOSS_SPIDER_SEQ_RUN, -1, 0);
        spiderCourseBranch();
        m_fStandoff = m_fDefaultStandoff;
        spiderVehicleSpeed(65.0f, 180.0f);
        next = 2;
      }
      break;
    case 2:
      so().setSequenceForce(m_iWalkSequence, -1, 0);
      m_iAttackSide = 0;
      // The facing fight's last event is not the side fight's: left set, it
      // would skip the first side at once.
      m_bEventEnded = false;
      // The default changes too, because sideFight returns to it after each side.
      m_fDefaultStandoff = m_fStandoff = 100.0f;
      spiderVehicleSpeed(50.0f, 60.0f);
      next = 3;
      break;
    case 3:
      so().setSequenceForce(BOSS_SPIDER_SEQ_DEAD, -1, 0);
      m_Modules.m_SoundModule.requestSE(VRBEnemySoundModule::SE_FIRST, VRBEnemySoundModule::PRIO_HIGH);
      m_fDefaultStandoff = m_fStandoff = kStandoff;
      m_Modules.m_ScoreModule.report(-1);
      next = 4;
      break;
    case 5:
      terminateSpiderMissile();
      spiderCourseBranch();
      m_Modules.m_BodyModule.initSphere(kBodyRadius);
      next = 6;
      break;
    case 6:
      m_iAttackSide = 0;
      m_bEventEnded = false;
      SpecialCtrlSetSeatPos(3, 2);
      mv.setTransformMode(VRBEnemyMoveModule::TRANSFORM_360);
      next = 8;
      break;
    case 7:
      // Phases 8 (side 0) and 7 (side 1) alternate until the wall jump flag is set when 7 ends;
      // then side 2 is fought in phase 9.
      m_iAttackSide = g_bNextSpiderWallJump ? 2 : 0;
      next = g_bNextSpiderWallJump ? 9 : 8;
      break;
    case 8:
      m_iAttackSide = 1;
      SpecialCtrlSetSeatPos(5, 2);
      next = 7;
      break;
    case 9:
      m_iAttackSide = 3;
      spiderCourseBranch();
      next = 10;
      break;
    case 10:
      SpecialCtrlSetSeatPos(4, 2);
      mv.setTransformMode(VRBEnemyMoveModule::TRANSFORM_NORMAL);
      next = 11;
      break;
    case 11:
      so().setSequenceForce(BOSS_SPIDER_SEQ_DAMAGE_STAGE5, -1, 0);
      m_bSurfaceAlign = false;
      next = 12;
      break;
    case 13: next = 14; break;
    case 14: next = 15; break;
    default: break;  // 4, 12, 15 and 16 end nowhere
  }
  if (next >= 0) m_Modules.setPhaseRequest(next);
}
