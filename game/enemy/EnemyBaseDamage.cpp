// The enemy base's reactions to hits, damage and death, its attack forms,
// the option data and the pieces of the frame.
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyManager.h"
#include "game/layout/Fenwirth.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sVector3d;
using SE = VRBEnemySoundModule::ITEM_SE;
using Prio = VRBEnemySoundModule::ITEM_PRIO;

namespace {

// The kinds whose death blast waits for the last of them, the one that
// never blows, and the bosses, which skip the blast themselves.
constexpr int kKindFishMicro = 4;
constexpr int kKindFrog = 6;
constexpr int kKindHorsefly = 8;
constexpr int kKindBossFirst = 21;
constexpr int kKindBossLast = 24;
constexpr int kAirShort = 5;
constexpr int kAirLong = 10;
// The water check looks down from this far above its point.
constexpr float kWaterCheckHeight = 10000.0f;
constexpr s32 kWaterMask = 0x1000;
// hitAttack's layout point stays this far inside the game view's edges.
constexpr float kAttackMargin = 100.0f;

void request(VRBEnemyBase* enemy, SE item, Prio priority) {
  if (enemy->m_pModules != nullptr) enemy->m_pModules->m_SoundModule.requestSE(item, priority);
}

void bodyPriority(VRBEnemyBase* enemy, VRBBodyCollisionModule::PRIO priority) {
  if (enemy->m_pModules != nullptr) enemy->m_pModules->m_BodyModule.setPriority(priority);
}

}  // namespace

// setHitFunc() runs before the flags are read, so a species can still change them or the no-damage
// mode for this hit. The choice is ranked: no-damage mode first, then a break, then a plain hit.
// Within a break LAST outranks LARGE, so a hit with both bits plays the LAST sound at high
// priority.
void VRBEnemyBase::setHit() {
  setHitFunc();
  VRBEnemyCollisionModule* collision = m_pModules != nullptr ? m_pModules->m_pCollisionModule : nullptr;
  const s32 bits = collision != nullptr ? collision->m_iHitFlags : 0;
  int kind = 0;
  int before = -1;
  Prio beforePrio = VRBEnemySoundModule::PRIO_MIDDLE;
  int after = -1;
  if (isNoDamageMode()) {
    kind = 1;
    after = VRBEnemySoundModule::SE_HIT_NODAMAGE;
  } else if ((bits & VRBEnemyCollisionModule::HITKIND_BREAK) != 0) {
    kind = 3;
    if ((bits & VRBEnemyCollisionModule::HITKIND_LAST) != 0) {
      before = VRBEnemySoundModule::SE_SIGHT_BREAK_LAST;
      beforePrio = VRBEnemySoundModule::PRIO_HIGH;
    } else {
      before = (bits & VRBEnemyCollisionModule::HITKIND_LARGE) != 0 ? VRBEnemySoundModule::SE_SIGHT_BREAK_LARGE
                                                                    : VRBEnemySoundModule::SE_SIGHT_BREAK;
    }
  } else {
    kind = (bits & VRBEnemyCollisionModule::HITKIND_SIGHT) != 0 ? 2 : 0;
    const int stage = m_pModules != nullptr ? m_pModules->m_LifeModule.m_iStage : 0;
    after = stage == 1   ? VRBEnemySoundModule::SE_HIT_STAGE1
            : stage == 2 ? VRBEnemySoundModule::SE_HIT_STAGE2
                         : VRBEnemySoundModule::SE_HIT;
  }
  // Each branch above fills only one of the two codes; the other stays -1 and sends nothing. Break
  // sounds are requested ahead of the layout effect, the others after it.
  if (before >= 0) request(this, static_cast<SE>(before), beforePrio);
  if (g_pFenwirth != nullptr) {
    g_pFenwirth->beginHitEffect(kind, this, collision != nullptr ? collision->m_vecHitDir : _sVector3d::zero);
  }
  if (after >= 0) request(this, static_cast<SE>(after), VRBEnemySoundModule::PRIO_LOW);
  // Cleared only after use, so that this hit's bits cannot carry over into the next one.
  if (collision != nullptr) collision->m_iHitFlags = 0;
}

void VRBEnemyBase::beginDamage() {
  // Called before the skip bit is tested, so a species can set DAMAGE_SKIP_MODEL here for this
  // very damage.
  beginDamageFunc();
  if (isBeginDamageCtrlBit(DAMAGE_SKIP_MODEL) == 0 && m_bModel && m_pModules != nullptr) {
    m_pModules->m_SOModule.beginDamage();
  }
}

void VRBEnemyBase::beginDeath() {
  // Sampled before the hook and the steps below, which may end the attack. beginDeathAir() needs
  // the state at the moment of death, as it decides between a time of 10 and one of 5.
  const bool attacking = m_pModules != nullptr && m_pModules->m_AttackModule.m_bAttack;
  // The skip bits are tested only after this hook, so a species can still choose here which steps
  // to leave out.
  beginDeathFunc();
  if (isBeginDeathCtrlBit(DEATH_SKIP_SOUND) == 0) {
    request(this, VRBEnemySoundModule::SE_DEATH, VRBEnemySoundModule::PRIO_HIGH);
    request(this, VRBEnemySoundModule::SE_HIT, VRBEnemySoundModule::PRIO_LOW);
  }
  if (isBeginDeathCtrlBit(DEATH_SKIP_COLLISION) == 0 && m_pModules != nullptr &&
      m_pModules->m_pCollisionModule != nullptr) {
    m_pModules->m_pCollisionModule->unlink();
  }
  if (isBeginDeathCtrlBit(DEATH_SKIP_BODY) == 0 && m_pModules != nullptr) m_pModules->m_BodyModule.setEnable(false);
  if (isBeginDeathCtrlBit(DEATH_SKIP_MODEL) == 0 && m_bModel && m_pModules != nullptr) {
    m_pModules->m_SOModule.beginDeath();
  }
  if (isBeginDeathCtrlBit(DEATH_SKIP_SCORE) == 0 && m_pModules != nullptr) m_pModules->m_ScoreModule.report(-1);
  if (isBeginDeathCtrlBit(DEATH_SKIP_MANAGER) == 0) gEnemyManager_dieEnemy(this);
  if (isBeginDeathCtrlBit(DEATH_SKIP_EFFECT) == 0 && g_pFenwirth != nullptr) g_pFenwirth->beginDeathEffect(this);
  if (isBeginDeathCtrlBit(DEATH_SKIP_AIR) == 0) beginDeathAir(attacking);
  // Set last, so isDead() still answers false inside the hook and during every step above.
  m_bDead = true;
}

void VRBEnemyBase::beginDeathAir(bool wasAttacking) {
  const int kind = getKind();
  if (kind >= kKindBossFirst && kind <= kKindBossLast) {
    g_dbgConsole.errPrintf("??? Boss begin death air???\n");
    return;
  }
  if (kind == kKindFrog) return;
  const int player = m_pModules != nullptr ? m_pModules->m_ScoreModule.m_iLastPlayer : -1;
  // Also guards the table lookup below, which has two entries: player 0 gives type 12 and player 1
  // gives type 13.
  if (player != 0 && player != 1) return;
  int time = wasAttacking ? kAirLong : kAirShort;
  if (kind == kKindFishMicro || kind == kKindHorsefly) {
    // A swarm blows once, when its last one dies.
    if (gEnemyManager_getEnemyNumAlive(kind, -1) != 0) return;
    // Swarm kinds get the short time even if the last one died attacking, which replaces the 10
    // chosen above with 5. The count was read after beginDeath() reported this death to the
    // manager, unless DEATH_SKIP_MANAGER left that out.
    time = kAirShort;
  }
  SpecialCtrlSetAir(kDeathAirType[player], time);
}

// The manager is told first and the hook comes last, so a species can replace the body priority
// set here. The attack forms below keep the hook last too, and both ends fall back to PRIO_3.
void VRBEnemyBase::beginToAttack() {
  gEnemyManager_beginToAttack();
  bodyPriority(this, VRBBodyCollisionModule::PRIO_4);
  beginToAttackFunc();
}

void VRBEnemyBase::endToAttack() {
  gEnemyManager_endToAttack();
  bodyPriority(this, VRBBodyCollisionModule::PRIO_3);
  endToAttackFunc();
}

void VRBEnemyBase::beginAttack() {
  request(this, VRBEnemySoundModule::SE_ATTACK, VRBEnemySoundModule::PRIO_MIDDLE);
  bodyPriority(this, VRBBodyCollisionModule::PRIO_5);
  gEnemyManager_beginAttack();
  beginAttackFunc();
}

void VRBEnemyBase::endAttack() {
  gEnemyManager_endAttack();
  bodyPriority(this, VRBBodyCollisionModule::PRIO_3);
  endAttackFunc();
}

void VRBEnemyBase::getAttackPoint(VRBEnemyAttackModule::ATTACK_POSTYPE posType, const _sVector3d& position,
                                  _sVector3d* screen, _sVector3d* layout) {
  if (posType == VRBEnemyAttackModule::POSTYPE_WORLD) {
    getProject(screen, &position, -1, nullptr);
  } else if (&position == &_sVector3d::zero) {
    // The shared zero object itself stands for "no position": the middle of
    // the first player's half.
    *screen = {getDrawSizeX() / 4.0f, getDrawSizeY() / 2.0f, 0.0f};
  } else {
    *screen = position;
  }
  // Works from the screen point, so that must be filled first. Only the layout point is held
  // inside the margin; the screen point keeps its position, even off the view.
  toFenwirthRegion(layout, screen, kAttackMargin);
}

void VRBEnemyBase::hitAttack(VRBEnemyAttackModule::ATTACK_TYPE type, VRBEnemyAttackModule::ATTACK_POSTYPE posType,
                             const _sVector3d& position, float value) {
  request(this, VRBEnemySoundModule::SE_ATTACK_HIT, VRBEnemySoundModule::PRIO_MIDDLE);
  _sVector3d screen;
  _sVector3d layout;
  getAttackPoint(posType, position, &screen, &layout);
  const float damage = m_pModules != nullptr ? m_pModules->m_AttackModule.m_fAttackDamage : 0.0f;
  gEnemyManager_requestDamage(damage, type, this, layout, value);
  hitAttackFunc();
}

void VRBEnemyBase::parseOptionData(const VRBEnemyOptionData* option) {
  // With no option, another set type or no container the sequence is left alone, but the hook at
  // the end still runs.
  if (option != nullptr && option->getSequenceSetType() == VRBEnemyOptionData::SEQSET_SEQ && m_pModules != nullptr) {
    VRBEnemySOModule& model = m_pModules->m_SOModule;
    const int sequence = option->getSequenceParam();
    // -1 restarts what plays: switching to the pair already current would
    // otherwise change nothing.
    if (sequence == -1 && model.m_stack.empty()) {
      model.m_bRestartSequence = true;
      model.m_bRestartStep = true;
    }
    // Must follow the empty test above, which has to see the stack as it was before this request.
    // If something was already stacked, -1 is queued without the restart flags.
    model.enqueueSequence(sequence);
    model.setNextSequence();
  }
  parseOptionDataFunc(option);
}

void VRBEnemyBase::ebProcessAction() {
  ebProcessActionFunc();
  if (m_bModel && m_pModules != nullptr) m_pModules->m_SOModule.processAction();
}

void VRBEnemyBase::ebProcessSequence() {
  ebProcessSequenceFunc();
  if (m_bModel && m_pModules != nullptr) m_pModules->m_SOModule.processSequence();
}

void VRBEnemyBase::ebProcessMotion() {
  // Here the model goes first and the hook second, the reverse of the action and sequence steps,
  // so the hook runs on a model whose motion has been processed for this frame.
  if (m_bModel && m_pModules != nullptr) m_pModules->m_SOModule.processMotion();
  ebProcessMotionFunc();
}

void VRBEnemyBase::ebProcessAnimOptionData() {
  if (!m_bModel || m_pModules == nullptr) return;
  const VRBEnemySOModule& model = m_pModules->m_SOModule;
  // Read once, so the hook must not change the model's option list while the loop runs.
  const int n = model.getAnimOptionDataNum();
  for (int i = 0; i < n; ++i) ebProcessAnimOptionDataFunc(model.getAnimOptionData(i));
}

void VRBEnemyBase::ebProcessTransform() {
  // A move made in this hook is still taken up by the move module and then by the model tree in
  // the same frame. One made in the post hook comes too late for both.
  ebProcessTransformPreFunc();
  if (m_pModules != nullptr) {
    m_pModules->m_MoveModule.processTransform();
    if (m_bModel) m_pModules->m_SOModule.updateTree();
  }
  ebProcessTransformPostFunc();
}

void VRBEnemyBase::ebProcessCheckWaterSurface() {
  if (!m_bWaterCheck || m_pModules == nullptr || m_pModules->m_pCheckModule == nullptr) return;
  _sVector3d point = m_pModules->m_MoveModule.m_vPos;
  // The substitute point serves a single check, after which the enemy's own position is used
  // again. While the check is off the function returns earlier and the point stays pending.
  if (m_bCheckPointOnce) {
    point = m_vCheckPoint;
    m_bCheckPointOnce = false;
  }
  VRBEnemyCollisionCheckModule& check = *m_pModules->m_pCheckModule;
  // The check module's type is borrowed for this query and put back afterwards, so its other
  // queries keep their own mask.
  const s32 saved = check.m_iType;
  check.m_iType = kWaterMask;
  const _sVector3d above{point.x, point.y + kWaterCheckHeight, point.z};
  const bool under = check.getCollisionL(point, above) != 0;
  check.m_iType = saved;
  // The first check starts from state 0 and matches neither test below, so it records 1 or 2
  // without calling the hook. Later, going from 2 to 1 calls it with true and from 1 to 2 with
  // false.
  const int previous = m_iWaterState;
  m_iWaterState = under ? 1 : 2;
  if (under && previous == 2) shiftDiveFunc(true);
  if (!under && previous == 1) shiftDiveFunc(false);
}

void VRBEnemyBase::ebProcessPost() {
  if (m_pModules != nullptr) {
    m_pModules->m_MoveModule.processPost();
    if (m_bModel) m_pModules->m_SOModule.processPost();
  }
  // Runs without a container too, so an override has to test m_pModules before using it.
  ebProcessPostFunc();
}
