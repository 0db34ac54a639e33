// The life, attack and score modules and the container's frame: calc,
// calcModules, draw and drawModules.
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/EnemyModules.h"
#include "game/screens/ScoreManager.h"
#include "anim/SceneObject.h"

using ov::_sSerial::_sVector3d;

// --- life ------------------------------------------------------------------

void VRBEnemyLifeModule::init() {
  // Assigning a fresh module puts the fields back to their default initialisers, so a new field
  // needs no line here. The owner is handed over because the assignment replaces it too.
  VRBEnemyBase* owner = m_pOwner;
  *this = VRBEnemyLifeModule(owner);
}

// Pending damage, the damage stage and the death counters are left alone; init is what clears
// them.
void VRBEnemyLifeModule::initCharacter(const VRBEnemyParam& row) {
  setLifeMax(row.fLife, true);
  for (int i = 0; i < 3; ++i) m_fThreshold[i] = row.fThreshold[i];
  m_iWindow = row.iWindow;
}

void VRBEnemyLifeModule::setLifeMax(float life, bool alsoLife) {
  m_fLifeMax = life;
  if (alsoLife) m_fLife = life;
}

float VRBEnemyLifeModule::decLife(float damage) {
  if (m_pOwner->isNoDamageMode()) damage = 0.0f;
  m_pOwner->decLifeFunc(damage);
  // Area damage passes no-damage mode and the hook.
  if (damage + m_fDamageOutside != 0.0f) {
    // Life 10 with damage 4 and 3 outside leaves 3; damage 8 and 5 outside would give -3 and is
    // held at 0.
    m_fLife = m_fLife - damage - m_fDamageOutside;
    if (m_fLife < 0.0f) m_fLife = 0.0f;
  }
  // Area damage is left out here and in the accumulation, so it counts neither toward a stage nor
  // toward a player's share.
  m_fLastDamage = damage;
  m_iLastDamageFrame = static_cast<int>(VRBEnemyBase::getCount());
  if (m_fLife > 0.0f) {
    m_fAccumulated += damage;
    // Each hit survived starts the window again at its full length.
    m_iWindowCount = m_iWindow;
    m_pOwner->beginDamage();
  }
  // Also runs for the killing hit. It must follow the line that stores the last damage, which
  // set() books to the player.
  if (m_pOwner->m_pModules != nullptr) m_pOwner->m_pModules->m_ScoreModule.set();
  return m_fLife;
}

void VRBEnemyLifeModule::updateLife() {
  // decLife reads the outside damage from the field itself, so both values may be cleared only
  // after the call.
  if (m_fDamage + m_fDamageOutside != 0.0f) decLife(m_fDamage);
  m_fDamage = 0.0f;
  m_fDamageOutside = 0.0f;
}

void VRBEnemyLifeModule::resetDamageAccumulation() {
  m_bStageChanged = false;
  m_iStage = 0;
  m_fAccumulated = 0.0f;
  m_iWindowCount = 0;
}

void VRBEnemyLifeModule::updateDamageAccumulation() {
  // calc runs this right after the damage, so a hit's own frame uses one count. A window of 3
  // leaves two steps that test thresholds, and the third resets; a window of 1 resets at once and
  // raises no stage.
  const int left = m_iWindowCount - 1;
  if (left <= 0) {
    resetDamageAccumulation();
    return;
  }
  m_iWindowCount = left;
  if (m_iStage > 2 || m_fAccumulated < m_fThreshold[m_iStage]) return;
  // Several stages can pass in one step: thresholds 10, 20 and 30 with a sum of 25 go from stage 0
  // to 2. Stage 3 is the end, as there is no fourth threshold to read.
  do {
    ++m_iStage;
  } while (m_iStage <= 2 && m_fAccumulated >= m_fThreshold[m_iStage]);
  m_bStageChanged = true;
}

void VRBEnemyLifeModule::calc() {
  if (m_fLife <= 0.0f) {
    // Dead: no damage is applied any more; pending damage stays as it is.
    if (m_iDeadCount >= m_iDeadLimit) m_bTerminate = true;
    // Counted after the test, so a limit of 600 ends the task on the 601st dead step. The second
    // countdown counts before its test and ends on step 60 for a limit of 60.
    ++m_iDeadCount;
    if (m_bSecondCount) {
      ++m_iSecondCount;
      if (m_iSecondCount >= m_iSecondLimit) m_bTerminate = true;
    }
  } else {
    updateLife();
    updateDamageAccumulation();
    // Reached only while life was above 0 at the start of the step; the next step takes the dead
    // branch, so one death calls the hook once.
    if (m_fLife <= 0.0f) m_pOwner->beginDeath();
  }
  // Runs down for living and dead enemies alike, and only while the switch is on.
  if (m_bLifetime && --m_iLifetime <= 0) m_bTerminate = true;
  // A stale handle leaves the request standing: the next step tries again.
  if (m_bTerminate) m_pOwner->beginTerminate();
}

// --- attack ----------------------------------------------------------------

VRBEnemyAttackModule::~VRBEnemyAttackModule() { destruct(); }

void VRBEnemyAttackModule::initCharacter() {
  const VRBEnemyModules* modules = m_pOwner->m_pModules;
  if (modules != nullptr && modules->m_ParamModule.m_pParam != nullptr) {
    m_fAttackDamage = modules->m_ParamModule.m_pParam->fAttackDamage;
  }
}

void VRBEnemyAttackModule::beginToAttack() {
  // This guard, with its twin in endToAttack, keeps the shared count in pairs. Flag and count
  // change before the owner's hook, which therefore sees the new state.
  if (m_bToAttack) return;
  m_bToAttack = true;
  ++s_iToAttackNum;
  m_iToAttackFrames = 0;
  m_pOwner->beginToAttack();
}

void VRBEnemyAttackModule::endToAttack() {
  if (!m_bToAttack) return;
  m_bToAttack = false;
  --s_iToAttackNum;
  m_pOwner->endToAttack();
}

void VRBEnemyAttackModule::beginAttack() {
  if (m_bAttack) return;
  m_bAttack = true;
  m_bHitDone = false;
  ++s_iInAttackNum;
  m_iAttackFrames = 0;
  m_pOwner->beginAttack();
}

void VRBEnemyAttackModule::endAttack() {
  if (!m_bAttack) return;
  m_bAttack = false;
  --s_iInAttackNum;
  m_pOwner->endAttack();
}

bool VRBEnemyAttackModule::hitAttack(ATTACK_TYPE type, ATTACK_POSTYPE posType, const _sVector3d& position,
                                     float value) {
  if (m_bHitDone) return false;
  m_bHitDone = true;
  m_pOwner->hitAttack(type, posType, position, value);
  return true;
}

void VRBEnemyAttackModule::calc() {
  m_iAttackFrames = m_bAttack ? m_iAttackFrames + 1 : 0;
  m_iToAttackFrames = m_bToAttack ? m_iToAttackFrames + 1 : 0;
}

void VRBEnemyAttackModule::destruct() {
  // Both calls do nothing when their state is not running, so the container's destructor and this
  // module's own can each come here without lowering the counts twice.
  endAttack();
  endToAttack();
}

// --- score -----------------------------------------------------------------

void VRBEnemyScoreModule::init() {
  m_iScore = -1;
  reinit();
}

void VRBEnemyScoreModule::reinit() {
  m_fDamage[0] = m_fDamage[1] = 0.0f;
  m_iLastPlayer = -1;
  m_iAttackFlag = 0;
  m_iHitCount = 0;
}

void VRBEnemyScoreModule::initCharacter() {
  const VRBEnemyModules* modules = m_pOwner->m_pModules;
  if (modules != nullptr && modules->m_ParamModule.m_pParam != nullptr) {
    m_iScore = modules->m_ParamModule.m_pParam->iScore;
  }
}

void VRBEnemyScoreModule::set() {
  const VRBEnemyModules* modules = m_pOwner->m_pModules;
  if (modules == nullptr) return;
  // Without a shot-collision module nobody can be booked.
  const VRBEnemyCollisionModule* collision = modules->m_pCollisionModule;
  const int player = collision != nullptr ? collision->m_iPlayer : -1;
  // Only 0 and 1 may index the damage array. A hit by nobody also puts the last player back to -1.
  m_iLastPlayer = player == 0 || player == 1 ? player : -1;
  if (m_iLastPlayer == -1) return;
  // This is the damage after no-damage mode and the owner's hook, so a hit worth 0 still counts as
  // a hit.
  m_fDamage[m_iLastPlayer] += modules->m_LifeModule.m_fLastDamage;
  ++m_iHitCount;
  m_iAttackFlag = modules->m_AttackModule.m_bAttack ? 1 : 0;
}

enemyDeathParam VRBEnemyScoreModule::makeParam() const {
  enemyDeathParam p{};
  p.flags = static_cast<u16>(m_iAttackFlag);
  p.score = static_cast<u16>(m_iScore);
  p.hitCount = m_iHitCount;
  const float sum = m_fDamage[0] + m_fDamage[1];
  // Damage of 30 by player 1 and 10 by player 2 gives 0.75.
  p.share1P = sum != 0.0f ? m_fDamage[0] / sum : 0.0f;
  // The enemy's own position, not its centre bone: a modelled enemy's centre
  // swings with its animation.
  const _sVector3d position =
      m_pOwner->m_pModules != nullptr ? m_pOwner->m_pModules->m_MoveModule.m_vPos : _sVector3d::zero;
  _sVector3d screen;
  VRBEnemyBase::getProjectXYZ(&screen, &position, -1, nullptr);
  const float half = VRBEnemyBase::getDrawSizeX() / 2.0f;
  // On a view 640 wide, half is 320: x 480 gives 0.5 and x 0 gives -1. A width of 0 gives the
  // centre instead of a division by zero.
  p.screenX = half > 0.0f ? (screen.x - half) / half : 0.0f;
  p.depth = screen.z;
  p.kind = m_pOwner->getKind();
  return p;
}

void VRBEnemyScoreModule::report(int player) {
  enemyDeathParam p = makeParam();
  SetEnemyDeathParam(player == -1 ? m_iLastPlayer : player, &p);
}

// --- the container's frame ---------------------------------------------------

VRBEnemyModules::~VRBEnemyModules() {
  // The attack's end reaches the body module, the manager and the owner's
  // hooks: it runs while every module still lives.
  m_AttackModule.destruct();
}

void VRBEnemyModules::calc() {
  if (m_pOwner == nullptr || m_ParamModule.m_pParam == nullptr) return;
  VRBEnemyBase& owner = *m_pOwner;
  owner.ebProcessPrevFunc();
  // The modules step before the AI and action hooks, so those see this frame's life and damage
  // stage. The move module has no step in there.
  calcModules();
  owner.ebProcessAIFunc();
  owner.ebProcessAction();
  owner.ebProcessSequence();
  owner.ebProcessMotion();
  owner.ebProcessAnimOptionData();
  owner.ebProcessTransform();
  owner.ebProcessCheckWaterSurface();
  owner.ebProcessPost();
}

void VRBEnemyModules::calcModules() {
  m_CameraModule.calc();
  m_AttackModule.calc();
  m_BodyModule.calc();
  if (m_pOwner->m_bModel) m_SOModule.calc();
  if (m_pCollisionModule != nullptr) m_pCollisionModule->calc();
  // After the collision module, so damage pending by then is taken in this frame and the score
  // module books it to the player held now.
  m_LifeModule.calc();
  m_SoundModule.calc();
}

void VRBEnemyModules::draw() {
  if (m_pOwner == nullptr || m_ParamModule.m_pParam == nullptr) return;
  drawModules();
}

void VRBEnemyModules::drawModules() {
  if (m_pOwner->m_bModel) m_SOModule.draw();
}
