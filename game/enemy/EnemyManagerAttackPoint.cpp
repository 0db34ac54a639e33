// The enemy manager's free functions of the attack positions.
#include "game/enemy/EnemyManager.h"

using ov::_sSerial::_sVector3d;

namespace {
// Backs every pointer that zero() hands out, so all callers served without a manager share this
// one object.
_sVector3d s_zero;

// Writes the zero again on each call because the pointer is not const: a value stored through it
// by one caller must not reach the next.
_sVector3d* zero() {
  s_zero = _sVector3d::zero;
  return &s_zero;
}
}  // namespace

// Without a manager the caller still gets a pointer it can read, but cannot tell that zero from a
// real position at the origin.
_sVector3d* gEnemyManager_getAttackPosition(int i) {
  return g_pEnemyManager != nullptr ? g_pEnemyManager->m_AttackPoint.getAttackPos(i) : zero();
}
_sVector3d* gEnemyManager_getAttackPositionSpeed(int i) {
  return g_pEnemyManager != nullptr ? g_pEnemyManager->m_AttackPoint.getAttackPosSpd(i) : zero();
}
// The answer without a manager is -1 rather than 0, here and in the reserving call below.
int gEnemyManager_checkReserveAttackPosition() {
  return g_pEnemyManager != nullptr ? g_pEnemyManager->m_AttackPoint.checkReserveAttackPos() : -1;
}
int gEnemyManager_reserveAttackPosition(VRBEnemyBase* enemy) {
  return g_pEnemyManager != nullptr ? g_pEnemyManager->m_AttackPoint.reserveAttackPos(enemy) : -1;
}
// With no manager the request is dropped, not kept for a manager created later; the other void
// functions here do the same.
void gEnemyManager_reserveAttackPosition(VRBEnemyBase* enemy, int i) {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->m_AttackPoint.reserveAttackPos(enemy, i);
}
void gEnemyManager_releaseAttackPosition(VRBEnemyBase* enemy, int i) {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->m_AttackPoint.releaseAttackPos(enemy, i);
}
bool gEnemyManager_isEnableAttackPosition(int i) {
  return g_pEnemyManager != nullptr && g_pEnemyManager->m_AttackPoint.isEnableAttack(i);
}
_sVector3d* gEnemyManager_getBaseDirection() {
  return g_pEnemyManager != nullptr ? g_pEnemyManager->m_AttackPoint.getBaseDirection() : zero();
}
void gEnemyManager_setAttackPositionFormation(int type, float value) {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->m_AttackPoint.setFormation(type, value);
}
// Assigns through what bForceCamera() returns, so that accessor has to give access to the flag
// itself and not a copy.
void gEnemyManager_setAttackPositionForceCamera(bool on) {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->m_AttackPoint.bForceCamera() = on;
}
void gEnemyManager_setAttackPositionParam(float d1, float lateral, float row, float d2, float d3) {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->m_AttackPoint.setParam(d1, lateral, row, d2, d3);
}
void gEnemyManager_startAttackPositionOffset(const _sVector3d& step, int frames) {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->m_AttackPoint.startOffset(step, frames);
}
void gEnemyManager_resetAttackPositionOffset() {
  if (g_pEnemyManager != nullptr) g_pEnemyManager->m_AttackPoint.resetOffset();
}
