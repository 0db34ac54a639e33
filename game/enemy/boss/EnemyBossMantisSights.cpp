// The mantis boss's sights and life: the sight-set starts by phase, what a
// destroyed sight or a timed-out set does, the life floors, the death and
// the sound items.
#include "engine/math/Random.h"
#include "game/enemy/boss/EnemyBossDamage.h"
#include "game/enemy/boss/EnemyBossMantis.h"
#include "game/enemy/boss/EnemyBossMantisLocal.h"
#include "game/player/Vehicle.h"
#include "game/screens/GameParam.h"
#include "game/stage/EventModule.h"
#include "game/stage/StageManager.h"
#include "platform/arcade/game/Cbord.h"

namespace {

// Opens sight sets for the current phase and answers what becomes of them. startSights picks a set
// and its time, and the indices it stores are what hitSightFunc later uses to choose the damage
// sequence. A destroyed sight leads to hitSightFunc and an expired set to beginSightTimeUpFunc;
// both clear the sequence stack before requesting a reaction and queuing what follows, and in
// phase 4 both hand over to grabOtherOrLeave. Damage passes through decLifeFunc, which applies the
// phase's life floor, while the thresholds in the same table decide when phase 1 may move on.
constexpr float kShotToken = 0.1f;  // what a shot outside a sight takes
constexpr int kNoCue = -1;

}  // namespace

void TEnemyBossMantis::set_sights(int count, const VRBEnemySightModule::SSightData* rows, int time) {
  VRBEnemySightModule& sights = m_Modules.m_SightModule;
  sights.initSight(count, rows, time);
  sights.setSightScore(s_iSightScore);
}

int TEnemyBossMantis::get_sight_time(int base) { return VRBEnemySightModule::getAdjustSightTime(base); }

// A new set needs the old one gone, no attack being counted, a normal sequence playing and the
// boss alive. The cast is there because isValid is not a const method.
bool TEnemyBossMantis::sightReady() const {
  const VRBEnemySOModule& so = m_Modules.m_SOModule;
  return !const_cast<VRBEnemySightModule&>(m_Modules.m_SightModule).isValid() && m_iAttackStep == 0 &&
         so.getSequenceCategory(so.getCurrentSequence()) == VRB_SEQ_CATEGORY_NORMAL &&
         m_Modules.m_LifeModule.isAlive();
}

void TEnemyBossMantis::startSights() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  switch (m_iPhase) {
    case 1:
      // The delay counts down only in calls that reach this point, and the call that takes it to 0
      // still starts nothing.
      if (m_iSightDelay > 0) {
        --m_iSightDelay;
        return;
      }
      if (m_iAction != 1 || !sightReady()) return;
      {
        // The phase's two sets; a set number left over from elsewhere never
        // reads past them.
        const SMantisSightSet& set = Sight_BossMantis_phase1[m_iSightSet == 0 ? 0 : 1];
        set_sights(set.count, set.rows, get_sight_time(s_iSightTimePhase1));
      }
      // The first set appears once; from here on every start in this phase uses the second.
      m_iSightSet = 1;
      return;
    case 2: {
      if (m_iAction != 3 || !sightReady() || m_iAttack02Loops != 0) return;
      const int r = static_cast<int>(ov::_sRandom::getRandMT_U32() % 2u);
      m_iAttackVariant = (r + m_iAttackVariant + 1) % 3;
      // The table holds two groups of three, indexed by variant within each: variant 2 with the
      // second group gives 3 + 2 = 5.
      const int set = 3 * static_cast<int>(ov::_sRandom::getRandMT_U32() % 2u) + m_iAttackVariant;
      set_sights(Sight_BossMantis_phase2[set].count, Sight_BossMantis_phase2[set].rows,
                 get_sight_time(s_iSightTimePhase2));
      // Plays the aiming sequence of the same variant as the set. The variant stays stored, so the
      // damage table and the attack in sequencePhase2 match it.
      so.requestSequence(SEQ_ATTACK03C + m_iAttackVariant, -1);
      if (m_iPhase2SightCount < 3) ++m_iPhase2SightCount;
      return;
    }
    case 3:
      if (m_iAction < 7 || m_iAction > 9 || !sightReady()) return;
      // The step moves from 0 to 1 to 2 as the first two sets start and then stays at 2, so the
      // third set repeats. The second is a single row, chosen by m_iPhase3SightIndex.
      if (m_iPhase3SightStep == 0) {
        set_sights(4, Sight_BossMantis_phase3[0].rows, get_sight_time(s_iSightTimePhase3[0]));
        m_iSightSet = 0;
        m_iPhase3SightStep = 1;
      } else if (m_iPhase3SightStep == 1) {
        set_sights(1, &Sight_BossMantis_phase3[1].rows[m_iPhase3SightIndex], get_sight_time(s_iSightTimePhase3[1]));
        m_iSightSet = 1;
        m_iPhase3SightStep = 2;
      } else {
        set_sights(5, Sight_BossMantis_phase3[2].rows, get_sight_time(s_iSightTimePhase3[2]));
        m_iSightSet = 2;
      }
      return;
    case 4:
      // sightReady cannot be used here: it demands a normal sequence, while this sight belongs to
      // the hold, which is in the attack category.
      if (m_iAction != 10 || m_Modules.m_SightModule.isValid() ||
          so.getSequenceCategory(so.getCurrentSequence()) != VRB_SEQ_CATEGORY_ATTACK ||
          !m_Modules.m_LifeModule.isAlive()) {
        return;
      }
      set_sights(1, Sight_BossMantis_phase3_2P[m_iSide].rows, get_sight_time(s_iSightTimePhase3_2P));
      return;
    case 5:
    case 6: {
      if (m_iSightDelay > 0) {
        --m_iSightDelay;
        return;
      }
      if (m_iAction != 16 || !sightReady() || m_bSightTimeUp) return;
      if (m_iPhase == 5) {
        if (m_iPhase5SightCount < 3) ++m_iPhase5SightCount;
        // The boss's own copy takes the radius; the constant rows stay.
        VRBEnemySightModule::SSightData& row = m_aSightPhase4[m_iSightSet == 0 ? 0 : 1];
        row.radius = Phase5_sight_radius_fix;
        set_sights(1, &row, Phase5_time_sight);
        set_seat_vibration(8, false);
      } else {
        // Maps a level of -4 to 0 and of 4 to 1; level 0 gives 0.5, which puts the radius halfway
        // between its two limits.
        const float t = (g_GameParam.m_fDynamicLevel + 4.0f) * 0.125f;
        m_aSightPhase5[0].radius = Phase6_sight_radius_max + (Phase6_sight_radius_min - Phase6_sight_radius_max) * t;
        // With a positive bias, a higher level shortens the time. For a wait base of 0.4 and a
        // bias of 0.2, t = 1 leaves 0.6 of the full time and t = 0 leaves 0.8.
        const int time = static_cast<int>(
            static_cast<float>(Phase6_time_sight) *
            (1.0f - (Phase6_sight_last_wait_base - (1.0f - t) * Phase6_sight_last_wait_bias)));
        set_sights(1, m_aSightPhase5, time);
      }
      return;
    }
    default: return;
  }
}

// After the first grab, switches side and character and queues a second one; any other count
// queues the departure. It only enqueues, so the caller must already have requested the sequence
// that plays before it. The count of 2 also tells sequencePhase4 to switch the target player.
void TEnemyBossMantis::grabOtherOrLeave() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  if (m_iKidnapCount == 1) {
    m_iKidnapCount = 2;
    m_iSide ^= 1;
    m_iKidnapChara ^= 1;
    const int b = 4 * m_iSide + 8 * m_iKidnapChara;
    so.enqueueSequence(SEQ_ATTACK6A_RIK + b);
    so.enqueueSequence(SEQ_ATTACK6B_RIK + b);
  } else {
    so.enqueueSequence(SEQ_ATTACK9A + m_iSide);
    so.enqueueSequence(SEQ_ATTACK9B);
    m_Modules.m_CameraModule.setBoneIDByName("j_body_1");
  }
}

void TEnemyBossMantis::hitSightFunc() {
  VRBEnemySightModule& sights = m_Modules.m_SightModule;
  const VRBSightBase::SSight* hit = sights.getHitSightData();
  // Reacts only once the sight that was hit has gone out; hits that leave it on change nothing
  // here.
  if (hit == nullptr || hit->on) return;
  const int n = sights.getValidNumber();
  const int id = sights.getHitSightID();
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  // While sights remain, the reaction comes from one column of the table; when the last one is
  // gone, it comes from the other.
  auto pick = [n](const SMantisDamagePair& p) { return n > 0 ? p.remain : p.last; };
  if (m_iPhase >= 1 && m_iPhase <= 6) so.clearStack();
  switch (m_iPhase) {
    case 1: {
      const SMantisDamagePair* table =
          m_iSightSet == 1 ? damage_sequence_id_mantis_phase1_2nd : damage_sequence_id_mantis_phase1;
      const int rows = m_iSightSet == 1 ? 4 : 3;
      // A negative id falls back to the first row and a large one wraps, so the lookup stays
      // inside the table.
      so.requestSequence(pick(table[id < 0 ? 0 : id % rows]), -1);
      // Leaving phase 1's first action takes the last sight of a set, life under the threshold and
      // the right area together. Setting the action to 2 below keeps the course change from being
      // triggered twice.
      if (n == 0 && m_iAction == 1 && check_life_(-1) && areaIs("parts04b_01")) {
        if (g_pStageManager != nullptr) g_pStageManager->course_change(1);
        m_iAction = 2;
        if (g_pVehicle != nullptr) g_pVehicle->setTgtSpeed(1.5f * g_pVehicle->m_fSpeedReading, 120.0f);
      }
      m_iAttackVariant = 0;
      so.enqueueSequence(SEQ_RUN01C);
      return;
    }
    case 2: {
      const SMantisDamagePair* tables[3] = {damage_sequence_id_mantis_phase2_center,
                                            damage_sequence_id_mantis_phase2_right,
                                            damage_sequence_id_mantis_phase2_left};
      const SMantisDamagePair& pair = tables[m_iAttackVariant % 3][0];
      so.requestSequence(pick(pair), -1);
      // With sights left, the same aiming sequence resumes; otherwise the boss returns to its
      // loop, and the count of 1 delays the next set.
      if (n > 0) {
        so.enqueueSequence(SEQ_ATTACK03C + m_iAttackVariant);
      } else {
        so.enqueueSequence(SEQ_ATTACK02);
        m_iAttack02Loops = 1;
      }
      return;
    }
    case 3: {
      // The step counter has moved on when the set started: 1 while the
      // first set runs, 2 while the second or the third does.
      const int step = m_iPhase3SightStep < 0 ? 0 : (m_iPhase3SightStep > 2 ? 2 : m_iPhase3SightStep);
      const int rows[3] = {4, 3, 5};
      const int pickRow = step == 1 ? m_iPhase3SightIndex : id;
      const int row = pickRow < 0 ? 0 : pickRow % rows[step];
      so.requestSequence(pick(damage_sequence_id_mantis_phase3_ptr[step][row]) + m_iSide, -1);
      m_iAttackVariant = 0;
      so.enqueueSequence(SEQ_WALK01R + m_iSide);
      return;
    }
    case 4:
      // Nothing happens until every sight of the set is gone, so the hold continues.
      if (n > 0) return;
      so.requestSequence(damage_sequence_id_mantis_phase3_2P[0].last + 4 * m_iSide + 8 * m_iKidnapChara, -1);
      grabOtherOrLeave();
      return;
    case 5:
    case 6: {
      const SMantisDamagePair* table =
          m_iPhase == 5 ? damage_sequence_id_mantis_phase4_ptr[m_iSightSet == 0 ? 0 : 1] : damage_sequence_id_mantis_phase5;
      so.requestSequence(pick(table[0]), -1);
      if (n == 0 && m_iPhase == 5) {
        // The approach restarts level and along the current facing, which the flight's action 13
        // uses as its direction of travel.
        m_iAction = 12;
        m_vApproachAngles.x = 0.0f;
        m_vApproachAngles.y = m_fAngleY;
        m_fAngleX = 0.0f;
        // Clearing the first set moves phase 5 on to its second row and damage table, and it stays
        // there.
        if (m_iSightSet == 0) m_iSightSet = 1;
      } else if (n == 0) {
        m_iAction = 12;
        // A value startSights cannot reach by itself, since its own counting stops at 3.
        m_iPhase5SightCount = 4;
        m_iFinishCount = Phase6_finish_time;
        m_bFinished = true;
        m_fAngleX = 0.0f;
        set_air(9, -1);
        if (g_pStageManager != nullptr && g_pStageManager->m_pEventStageManager != nullptr) {
          g_pStageManager->m_pEventStageManager->reply = VRBEventModule::REPLY_RELEASE;
        }
        if (g_pCbord != nullptr) g_pCbord->setSeatParamBaseClear(0);
        m_Modules.m_ScoreModule.report(-1);
      }
      so.enqueueSequence(SEQ_ATTACK9B);
      // Bank and roll are dropped at once so the reaction plays upright.
      m_fBank = 0.0f;
      m_fAngleZ = 0.0f;
      return;
    }
    default: return;
  }
}

void TEnemyBossMantis::beginSightTimeUpFunc() {
  // A time-up during an attack does not raise the flag. In phases 5 and 6 the flag blocks new sets
  // until it is cleared; sequencePhase4 clears it once the hold no longer plays.
  if (m_iAttackStep == 0) m_bSightTimeUp = true;
  if (m_iPhase == 4) {
    ++m_Modules.m_PhaseModule.m_iEventCount;
    VRBEnemySOModule& so = m_Modules.m_SOModule;
    so.clearStack();
    // The sight was not destroyed in time, so the hold goes to its finish, the third sequence of
    // the current group of four.
    so.requestSequence(SEQ_ATTACK6C_RIK + 4 * m_iSide + 8 * m_iKidnapChara, -1);
    grabOtherOrLeave();
  } else if ((m_iPhase == 5 || m_iPhase == 6) && m_iAttackStep == 0) {
    m_fAngleX = 0.0f;
  }
}

// Compares the life ratio strictly: with a threshold of 0.5, 40 of 100 passes and 50 of 100 does
// not. A row with threshold 0, or a maximum life of 0, never passes, and the latter also avoids a
// division by zero. A phase outside 0 to 7 uses row 7.
bool TEnemyBossMantis::check_life_(int phase) const {
  const int p = phase < 0 ? m_iPhase : phase;
  const float threshold = life_table[p < 0 || p > 7 ? 7 : p].threshold;
  const VRBEnemyLifeModule& life = m_Modules.m_LifeModule;
  return threshold > 0.0f && life.m_fLifeMax > 0.0f && threshold > life.m_fLife / life.m_fLifeMax;
}

// Changes damage in place and returns the row it used, so the caller can read the rest of the
// phase's limits. A negative phase stands for the current one.
const SMantisLifeRow* TEnemyBossMantis::check_life(float& damage, int phase) const {
  const int p = phase < 0 ? m_iPhase : phase;
  const SMantisLifeRow* row = &life_table[p < 0 || p > 7 ? 7 : p];
  // Never a negative damage: a life already under the floor stays.
  const VRBEnemyLifeModule& life = m_Modules.m_LifeModule;
  damage = vrbBossFloorDamage(damage, life.m_fLife, life.m_fLifeMax, row->floor);
  return row;
}

void TEnemyBossMantis::decLifeFunc(float& damage) {
  VRBEnemySightModule& sights = m_Modules.m_SightModule;
  // The floor check must follow this step, because it has to judge the damage that will really be
  // taken.
  if (damage > 0.0f) damage = vrbBossTokenDamage(damage, sights.isValid() && sights.isLastDamageInSight(), kShotToken);
  check_life(damage, -1);
}

void TEnemyBossMantis::beginDeathFunc() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  // Queued sequences are removed first, so nothing left from the fight follows the death sequence.
  so.clearStack();
  so.requestSequence(SEQ_DEAD, -1);
  if (m_Modules.m_AttackModule.isAttack()) m_Modules.m_AttackModule.endAttack();
  m_Modules.m_CameraModule.resetPriority();
  m_Modules.m_LifeModule.m_iSecondLimit = 0;
}

int TEnemyBossMantis::getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) {
  const int seq = m_Modules.m_SOModule.getCurrentSequence();
  switch (item) {
    case VRBEnemySoundModule::SE_FIRST: return 0x4b5300;
    case VRBEnemySoundModule::SE_ATTACK: return seq == SEQ_ATTACK1C || seq == SEQ_ATTACK9C ? 0x4b5308 : 0x4b5301;
    case VRBEnemySoundModule::SE_ATTACK_HIT: return 0x9553b00;
    case VRBEnemySoundModule::SE_HIT:
    case VRBEnemySoundModule::SE_HIT_STAGE1:
    case VRBEnemySoundModule::SE_HIT_STAGE2: return 0xff4806;
    case VRBEnemySoundModule::SE_SIGHT_BREAK:
    case VRBEnemySoundModule::SE_SIGHT_BREAK_LARGE:
      // The break sound depends on the sequence playing at the moment of the call, so a new damage
      // sequence gets the default cue unless it is listed here.
      switch (seq) {
        case SEQ_DAMAGE03R:
        case SEQ_DAMAGE03L:
        case SEQ_DAMAGE04: return 0x4b5305;
        case SEQ_DAMAGE05R:
        case SEQ_DAMAGE05L:
        case SEQ_DAMAGE15: return 0x4b5304;
        case SEQ_DAMAGE09R:
        case SEQ_DAMAGE09L:
        case SEQ_DAMAGE14C:
        case SEQ_DAMAGE14R:
        case SEQ_DAMAGE14L: return 0x4b5302;
        default: return 0x4b5303;
      }
    case VRBEnemySoundModule::SE_SIGHT_BREAK_LAST: return 0x4b5302;
    case VRBEnemySoundModule::SE_DEATH: return 0xff3e0f;
    default: return kNoCue;
  }
}
