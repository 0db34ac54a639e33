// The frog's weak points and damage: the reaction to a hit sight, the
// time-up, the damage filter (the phase's life floor, the token outside the
// sights, the last phase's threshold), the death and its sound items.
#include <cstring>

#include "engine/math/Random.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/boss/EnemyBossDamage.h"
#include "game/enemy/boss/EnemyBossFrog.h"
#include "game/enemy/boss/EnemyBossFrogLocal.h"
#include "game/object/OsoSight.h"
#include "game/shell/debug/Console.h"
#include "game/stage/DirectionScript.h"

int TEnemyBossFrog::s_iBombeBreakPlayerID = 0;

namespace frogboss {

// The lowest life each phase allows.
const float BossFrogLifeMin[TEnemyBossFrog::PHASE_NUM] = {800, 800, 800, 150, 150, 150, 150, 150, 150, 0, 0};

}  // namespace frogboss

namespace frogboss::damage {

constexpr float kTokenDamage = 0.1f;
constexpr float kLastDamageMin = 30.0f;  // in the last phase only the bottle's blast counts
constexpr float kDeathDamageAll = 1000.0f;

// A reaction to a hit sight by the kind of joint: the _L sequence for a shot
// from the frog's left, else the _R one (-1: none). With byParity the other
// joints take the first sequence on an odd frame count, the second on an
// even one.
struct ReactionRow {
  int head[2];
  int limb[2];
  int other[2];
  bool byParity;
};
constexpr ReactionRow kOar = {{SEQ_DAMAGE12_L, SEQ_DAMAGE12_R}, {SEQ_DAMAGE12_L, SEQ_DAMAGE12_R}, {SEQ_DAMAGE11, SEQ_DAMAGE11}, false};
constexpr ReactionRow kTongue = {{SEQ_DAMAGE04_L, SEQ_DAMAGE04_R}, {SEQ_DAMAGE06_L, SEQ_DAMAGE06_R}, {SEQ_DAMAGE05_L, SEQ_DAMAGE05_R}, true};
constexpr ReactionRow kJump = {{-1, -1}, {-1, -1}, {-1, -1}, false};
constexpr ReactionRow kTwoPlayer = {{SEQ_DAMAGE08_L, SEQ_DAMAGE08_R}, {SEQ_DAMAGE10_L, SEQ_DAMAGE10_R}, {SEQ_DAMAGE09, SEQ_DAMAGE09}, false};
constexpr ReactionRow kOther = {{SEQ_DAMAGE01_L, SEQ_DAMAGE01_R}, {SEQ_DAMAGE03_L, SEQ_DAMAGE03_R}, {SEQ_DAMAGE02, SEQ_DAMAGE02}, false};
// phase:                                 APPEAR   OAR    OAR2   TONGUE   BITE     FROG     JUMP    2P          TONGUE_2 LAST     END
const ReactionRow* const kReaction[] = {&kOther, &kOar, &kOar, &kTongue, &kOther, &kOther, &kJump, &kTwoPlayer, &kTongue, &kOther, &kOther};
static_assert(std::size(kReaction) == TEnemyBossFrog::PHASE_NUM);
static_assert(std::size(BossFrogLifeMin) == TEnemyBossFrog::PHASE_NUM);

int reaction(int phase, const char* joint, bool fromLeft, bool oddFrame) {
  if (phase < 0 || phase >= TEnemyBossFrog::PHASE_NUM) return -1;
  const ReactionRow& row = *kReaction[phase];
  switch (vrbBossJointKind(joint)) {
    case VRBBossJointKind::HEAD:
      return row.head[fromLeft ? 0 : 1];
    case VRBBossJointKind::LIMB:
      return row.limb[fromLeft ? 0 : 1];
    case VRBBossJointKind::OTHER:
      break;
  }
  if (row.byParity) return row.other[oddFrame ? 0 : 1];
  return row.other[fromLeft ? 0 : 1];
}

float lifeFloor(int phase) {
  return phase >= 0 && phase < TEnemyBossFrog::PHASE_NUM ? BossFrogLifeMin[phase] : 0.0f;
}

// A reaction over the attack: a running attack (not a reaction itself) is
// saved to resume afterwards, a play-once wind-up first moved on to its
// next step; then the reaction starts at once.
void startReaction(TEnemyBossFrog& f, int sequence, bool push) {
  VRBEnemySOModule& so = f.so();
  if (push && so.getCurrentSequenceCategory() != VRB_SEQ_CATEGORY_DAMAGE) {
    const SSequenceAnim* step = so.getCurrentAnimData();
    if (step != nullptr && !step->loop.get() && so.getCurrentSequenceAnimation() == 0) so.setNextSequenceAnimation();
    so.pushSequence();
  }
  so.setSequenceForce(sequence, -1, 0);
}

}  // namespace frogboss::damage

namespace fd = frogboss::damage;

void TEnemyBossFrog::hitSightFunc() {
  VRBEnemySightModule& s = sights();
  const VRBSightBase::SSight* hit = s.getHitSightData();
  if (hit == nullptr) return;
  const VRBEnemySightModule::SJoint* joint = s.getHitEnemySightData();
  const char* name = joint != nullptr && joint->row != nullptr ? joint->row->joint : nullptr;
  const bool fromLeft = vrbBossShotFromLeft(m_Collision.m_vecHitDir, so().getVecLeft());
  const bool odd = (getCount() & 1u) != 0;
  const int p = phase();

  if (hit->on) {
    // A sight that lives on makes the frog flinch only in the oar phases.
    if (p != PHASE_OAR && p != PHASE_OAR2) return;
    int sequence = odd ? frogboss::SEQ_DAMAGE12_L : frogboss::SEQ_DAMAGE12_R;
    if (fromLeft) {
      sequence = frogboss::SEQ_DAMAGE12_L;
    } else if (name != nullptr && std::strstr(name, "_R") != nullptr) {
      sequence = frogboss::SEQ_DAMAGE12_R;
    }
    fd::startReaction(*this, sequence, true);
    return;
  }
  if (s.getValidNumber() > 0) {
    const int sequence = fd::reaction(p, name, fromLeft, odd);
    if (sequence >= 0) fd::startReaction(*this, sequence, true);
    return;
  }

  // The last sight: the event is won and the frog falls back.
  phases().endEvent();
  so().clearStack();
  bool rise = false;
  int sequence = frogboss::SEQ_DAMAGE_ALL01;
  switch (p) {
    case PHASE_OAR:
      sequence = frogboss::SEQ_DAMAGE02;
      break;
    case PHASE_OAR2:
      sequence = frogboss::SEQ_DAMAGE_ALL01_WAIT;
      rise = true;
      break;
    case PHASE_TONGUE:
    case PHASE_BITE:
    case PHASE_TONGUE_2:
      if (phases().getEventSuccessCount() >= 2) {
        rise = true;
      } else {
        sequence = fd::reaction(p, name, fromLeft, odd);
        if (sequence >= 0) so().setSequenceForce(sequence, -1, 0);
        return;
      }
      break;
    case PHASE_JUMP:
      sequence = frogboss::SEQ_DAMAGE_ALL02;
      break;
    case PHASE_2P:
      sequence = frogboss::SEQ_DAMAGE_ALL04;
      break;
    default:
      rise = true;
      break;
  }
  so().setSequenceForce(sequence, -1, 0);
  if (rise) {
    so().enqueueSequence(frogboss::SEQ_SHOW01);
    move().setEnableGravity(true);
  }
}

void TEnemyBossFrog::beginSightTimeUpFunc() {
  VRBEnemyPhaseModule& ph = phases();
  if (!ph.isInEvent()) {
    g_dbgConsole.printf("TEnemyBossFrog::beginSightTimeUpFunc: no event\n");
    return;
  }
  if (sights().getValidNumber() <= 0) return;
  ph.setEventResult(false);
  ph.endEvent();
  const int p = phase();
  if (p == PHASE_APPEAR || p == PHASE_FROG || p == PHASE_LAST || p == PHASE_END) {
    so().requestSequence(frogboss::SEQ_ATTACK_BITE_C + static_cast<int>(ov::_sRandom::getRandMT_U32() % 3u), -1);
    return;
  }
  // The waiting loop gives way to its strike.
  if (so().getCurrentSequenceCategory() == VRB_SEQ_CATEGORY_DAMAGE) so().setNextSequence();
  so().m_bAdvanceNow = true;
}

void TEnemyBossFrog::decLifeFunc(float& damage) {
  const float life = m_Modules.m_LifeModule.m_fLife;
  const float floor = fd::lifeFloor(phase());
  if (life - damage <= floor) {
    damage = vrbBossFloorDamage(damage, life, 1.0f, floor);
    return;
  }
  if (damage > 0.0f) {
    VRBEnemySightModule& s = m_Modules.m_SightModule;
    damage = vrbBossTokenDamage(damage, s.isValid() && s.isLastDamageInSight(), fd::kTokenDamage);
  }
  if (phase() == PHASE_LAST && damage < fd::kLastDamageMin) damage = 0.0f;
}

void TEnemyBossFrog::beginDeathFunc() {
  m_Modules.m_ScoreModule.report(s_iBombeBreakPlayerID);
  so().requestSequence(frogboss::SEQ_DEAD, -1);
  float all = fd::kDeathDamageAll;
  gEnemyManager_damageEnemy(&all);
  PlayerToHarrok();
  SpecialCtrlSetSeatSwing(8, 1, 1, 1);
  SpecialCtrlSetSeatSwingBaseStop(-1);
}

void TEnemyBossFrog::bossFrogBombeCallback(void* bottle) {
  if (bottle == nullptr) return;
  s_iBombeBreakPlayerID = static_cast<TObjOsoGasbombe*>(bottle)->m_iBreakPlayerID;
}

int TEnemyBossFrog::getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) {
  switch (static_cast<int>(item)) {
    case 0: return 0x485200;
    case 5: return 0xff4806;
    case 6:
    case 7: return 0x485209;
    case 9: return 0x485206;
    case 10: return 0x485207;
    case 11: return 0x485208;
    case 12: return 0x48520d;
    default: return -1;
  }
}
