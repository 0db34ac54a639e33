// The enemy manager's attack throttling and its damage to the players.
#include <algorithm>

#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyManager.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Player.h"
#include "game/presentation/CameraGame.h"
#include "game/shell/GameLoop.h"
#include "game/shell/util/PlayerQuery.h"
#include "platform/arcade/game/AirManager.h"
#include "platform/arcade/game/SeatManager.h"

using ov::_sSerial::_sVector3d;

namespace {

bool sightShown(const acpPlayer* player) { return player != nullptr && player->sightOn != 0; }

// Someone takes part: a player whose sight is shown, or the shared-life
// game running on without players.
bool someoneInPlay() { return sightShown(g_pPlayer1) || sightShown(g_pPlayer2) || acpPlayer::s_bNoPlayer; }

// Each comparison is strict: a limit of 0 blocks every start, and a minimum interval of 30 lets
// the next one through at 31.
bool canStart(int count, int ownLimit, int limit, int afterStart, int minInterval) {
  return count < limit && count < ownLimit && afterStart > minInterval && someoneInPlay();
}

// The screen overlay and the camera shake of an attack type.
struct Feedback {
  int effect, shake;
};
Feedback feedbackOf(int attackType) {
  switch (attackType) {
    case 1: return {1, 2};
    case 2: return {2, 1};
    case 3: return {3, 0};
    case 4: return {1, 2};
    default: return {0, 3};  // 0, below 0 and above 4
  }
}

// Both ends belong to the range.
bool between(int kind, int first, int last) { return kind >= first && kind <= last; }

// The seat shake type of a kind and attack type; 0: none.
int seatTypeOf(int kind, int attackType) {
  switch (kind) {
    // -1 is what SpecialCtrlDamage passes when there is no enemy.
    case -1:
    case 4:
    case 6:
    case 8:
    case 10:
    case 11: return 1;
    case 3:
    case 7: return 2;
    case 21:
    case 23:
    case 24: return attackType == 4 ? 5 : 3;
    case 22: return 3;
    // Kinds without a rule, such as 5, 9 or 12, end at 0 and leave the seat alone.
    default: return between(kind, 13, 18) || between(kind, 25, 28) ? 2 : 0;
  }
}

// The air blow type of a kind; 0: none.
int airTypeOf(int kind, int attackType, int side, const _sVector3d& position, float effectValue) {
  // Indexed by the result of getAirPos, so side has to stay within 0 to 2.
  const int common[3] = {8, 9, 10};  // by side: middle, player 1's, player 2's
  const int small[3] = {5, 6, 7};
  const int splash = effectValue < 0 ? 23 : 21;
  switch (kind) {
    case -1:
    case 3:
    case 6:
    case 10:
    case 11: return common[side];
    case 4:
    case 8: return small[side];
    case 7: return splash;
    // Kind 9 is blown from the side that was hit only for attack type 3; otherwise it shares kind
    // 7's choice, which depends on the sign of effectValue.
    case 9: return attackType == 3 ? common[side] : splash;
    case 21:
    case 22:
    case 23:
    case 24:
      // For attack type 4 these kinds ignore side and split at x = 0, so they have no middle blow.
      if (attackType != 4) return 2;
      return position.x < 0 ? 9 : 10;
    default: return between(kind, 13, 18) || between(kind, 25, 28) ? common[side] : 0;
  }
}

}  // namespace

// The running count is shared by all enemies, while one of the two limits comes from the enemy
// asking. The enemy is dereferenced and must not be null.
bool TEnemyManager::canToAttack(VRBEnemyBase* enemy) const {
  return canStart(VRBEnemyAttackModule::s_iToAttackNum, enemy->getMaxToAttackNum(), m_iMaxToAttack, m_iAfterToAttack,
                  m_iMinIntToAttack);
}

bool TEnemyManager::canInAttack(VRBEnemyBase* enemy) const {
  return canStart(VRBEnemyAttackModule::s_iInAttackNum, enemy->getMaxInAttackNum(), m_iMaxInAttack, m_iAfterInAttack,
                  m_iMinIntInAttack);
}

// Zeroing the second counter starts the minimum interval that canStart checks before another
// start.
void TEnemyManager::beginToAttack() { m_iNoAttackCount = m_iAfterToAttack = 0; }
// Puts the counter exactly on the minimum interval. Since canStart wants more than that, with an
// interval of 30 the gate is still shut at 30 and opens at 31, however long the attack took.
void TEnemyManager::endToAttack() { m_iAfterToAttack = m_iMinIntToAttack; }
void TEnemyManager::beginAttack() { m_iNoAttackCount = m_iAfterInAttack = 0; }
void TEnemyManager::endAttack() {
  // Unlike endToAttack, the end of this phase also restarts the count of time without an attack.
  m_iNoAttackCount = 0;
  m_iAfterInAttack = m_iMinIntInAttack;
}

// A negative n restores the default; 0 is a real limit that stops all new starts.
void TEnemyManager::setMaxToAttackNum(int n) { m_iMaxToAttack = n >= 0 ? n : s_iMaxToAttackDefault; }
void TEnemyManager::setMaxInAttackNum(int n) { m_iMaxInAttack = n >= 0 ? n : s_iMaxInAttackDefault; }

// doDamage sets the window counter to 0 to begin immunity; damage is accepted again once it has
// reached kImmunityFrames.
bool TEnemyManager::canDamage() const { return m_iDamageWindow >= kImmunityFrames && someoneInPlay(); }

// False means the hit was refused and had no effect at all, neither on life nor on screen, camera,
// seat or air.
bool TEnemyManager::requestDamage(float damage, VRBEnemyAttackModule::ATTACK_TYPE type, VRBEnemyBase* enemy,
                                  const _sVector3d& position, float effectValue) {
  if (!canDamage()) return false;
  return doDamage(damage, type, enemy, position, effectValue);
}

// A heavy hit starts immunity at once. Lighter hits add up until their sum passes
// kAccumulationLimit: three quick hits of 0.4 times the limit reach 0.4, 0.8 and 1.2, so the third
// starts it and clears the sum.
bool TEnemyManager::doDamage(float damage, VRBEnemyAttackModule::ATTACK_TYPE type, VRBEnemyBase* enemy,
                             const _sVector3d& position, float effectValue) {
  if (damage > kHeavyHit) {
    m_iDamageWindow = m_iSinceLastDamage = 0;
    m_fAccumulatedDamage = 0;
  } else {
    // Has to read the time since the last hit before the next line resets it. After a gap of
    // kAccumulationWindow or more the old sum no longer counts.
    const float sum = damage + (m_iSinceLastDamage < kAccumulationWindow ? m_fAccumulatedDamage : 0.0f);
    m_iSinceLastDamage = 0;
    if (sum > kAccumulationLimit) {
      m_iDamageWindow = 0;
      m_fAccumulatedDamage = 0;
    } else {
      // The immunity window is not restarted here, so another hit may follow directly.
      m_fAccumulatedDamage = sum;
    }
  }
  decPlayerLife(damage, position);
  const Feedback feedback = feedbackOf(static_cast<int>(type));
  if (g_pFenwirth != nullptr) {
    g_pFenwirth->setPlayerDamageEffect(static_cast<vrbFenwirth::ATTACK_TYPE>(feedback.effect), enemy, position,
                                       effectValue);
  }
  set_CameraGameShakeDamage(feedback.shake, damage);
  // Tested after the life was taken, so a hit that uses up the last of it gives no seat or air
  // reaction.
  if (acpPlayer::s_fLife > 0) SpecialCtrlDamage(enemy, damage, type, position, effectValue);
  return true;
}

// Player 1's share of a hit. It falls from 1 to 0 across the middle half of the draw width: at
// width 640, x = -160 gives 1, 0 gives 0.5, 80 gives 0.25 and 160 gives 0.
float TEnemyManager::getDamageRatio(const _sVector3d& position) {
  const float r = 0.5f - position.x / (VRBEnemyBase::getDrawSizeX() * 0.5f);
  return std::clamp(r, 0.0f, 1.0f);
}

void TEnemyManager::decPlayerLife(float damage, const _sVector3d& position) {
  // Only the amount becomes 0; the effects that doDamage starts still run.
  const float d = s_bNoDamage ? 0.0f : damage;
  if (IsBothPlayerInPlay()) {
    // With two players the shares add up to the whole damage: 10 at ratio 0.25 takes 2.5 from
    // player 1 and 7.5 from player 2. A share of 0 is not sent.
    const float one = getDamageRatio(position) * d;
    if (one > 0 && g_pPlayer1 != nullptr) g_pPlayer1->decLife(one, false);
    if (d - one > 0 && g_pPlayer2 != nullptr) g_pPlayer2->decLife(d - one, false);
  } else if (acpPlayer* player = getPlayerInPlay()) {
    player->decLife(d, false);
  } else if (acpPlayer::s_bNoPlayer) {
    // With no player to ask, the shared life is lowered directly and held at 0.
    acpPlayer::s_fLife = std::max(acpPlayer::s_fLife - d, 0.0f);
  }
}

// The middle reaches 15 percent of the draw width to either side of x = 0, which is 96 each way at
// width 640.
int TEnemyManager::getAirPos(const _sVector3d& position) {
  const float r = getDamageRatio(position);
  if (r > 0.8f) return 1;
  if (r < 0.19999999f) return 2;
  return 0;
}

void TEnemyManager::SpecialCtrlDamage(VRBEnemyBase* enemy, float, VRBEnemyAttackModule::ATTACK_TYPE type,
                                      const _sVector3d& position, float effectValue) {
  const int kind = enemy != nullptr ? enemy->getKind() : -1;
  const int attackType = static_cast<int>(type);
  const int seat = seatTypeOf(kind, attackType);
  // Type 0 means no reaction and is never sent, so the seat keeps its earlier type.
  if (seat != 0 && g_pSeatManager != nullptr) g_pSeatManager->setType(seat);
  const int air = airTypeOf(kind, attackType, getAirPos(position), position, effectValue);
  if (air != 0 && g_pAirManager != nullptr) g_pAirManager->set(air, -100);
}

bool gEnemyManager_canToAttack(VRBEnemyBase* enemy) {
  return g_pEnemyManager != nullptr && g_pEnemyManager->canToAttack(enemy);
}
bool gEnemyManager_canInAttack(VRBEnemyBase* enemy) {
  return g_pEnemyManager != nullptr && g_pEnemyManager->canInAttack(enemy);
}
void gEnemyManager_beginToAttack() {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->beginToAttack();
}
void gEnemyManager_endToAttack() {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->endToAttack();
}
void gEnemyManager_beginAttack() {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->beginAttack();
}
void gEnemyManager_endAttack() {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->endAttack();
}
void gEnemyManager_setMaxToAttackNum(int n) {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->setMaxToAttackNum(n);
}
void gEnemyManager_setMaxInAttackNum(int n) {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->setMaxInAttackNum(n);
}
void gEnemyManager_setMinIntToAttack(int n) {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->setMinIntToAttack(n);
}
void gEnemyManager_setMinIntInAttack(int n) {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->setMinIntInAttack(n);
}
// The 0 given without a manager looks the same as an attack that has only just begun.
int gEnemyManager_getNoAttackCount() { return g_pEnemyManager != nullptr ? g_pEnemyManager->getNoAttackCount() : 0; }
bool gEnemyManager_requestDamage(float damage, VRBEnemyAttackModule::ATTACK_TYPE type, VRBEnemyBase* enemy,
                                 const _sVector3d& position, float effectValue) {
  return g_pEnemyManager != nullptr && g_pEnemyManager->requestDamage(damage, type, enemy, position, effectValue);
}
// The calculation needs no manager, yet without one the answer is the middle, 0.
int gEnemyManager_getAirPos(const _sVector3d& position) {
  return g_pEnemyManager != nullptr ? TEnemyManager::getAirPos(position) : 0;
}
// Refers to a static flag, so it works without a manager; a write counts from the next
// decPlayerLife on.
bool& gEnemyManager_bPlayerNoDamage() { return TEnemyManager::s_bNoDamage; }
