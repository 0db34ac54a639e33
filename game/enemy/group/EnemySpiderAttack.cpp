// The spider's attack rectangle and its attack position around the players.
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemySpider.h"

void TEnemySpiderBase::initStaticValue() {
  const float w = VRBEnemyBase::getDrawSizeX();
  const float h = VRBEnemyBase::getDrawSizeY();
  s_fAttackPosSX = w * 100.0f / 1360.0f;
  s_fAttackPosSY = h * 100.0f / 768.0f;
  s_fAttackPosEX = w - s_fAttackPosSX;
  s_fAttackPosEY = h - s_fAttackPosSY;
}

void TEnemySpiderBase::lockAttackPos() {
  if (!m_bAttackPosLock) {
    m_iAttackPos = gEnemyManager_reserveAttackPosition(this);
    m_bAttackPosLock = true;
    return;
  }
  const int first = gEnemyManager_checkReserveAttackPosition();
  if (m_iAttackPos >= 0 && gEnemyManager_isEnableAttackPosition(m_iAttackPos)) {
    // Only a position at least 3 lower is worth the walk.
    if (first < 0 || m_iAttackPos - first <= 2) return;
  } else {
    // The held position left the formation (or none is held): the first
    // free one, when the formation has it.
    if (first < 0 || !gEnemyManager_isEnableAttackPosition(first)) return;
  }
  if (m_iAttackPos >= 0) gEnemyManager_releaseAttackPosition(this, m_iAttackPos);
  gEnemyManager_reserveAttackPosition(this, first);
  m_iAttackPos = first;
}

void TEnemySpiderBase::unlockAttackPos() {
  if (!m_bAttackPosLock) return;
  if (m_iAttackPos >= 0) gEnemyManager_releaseAttackPosition(this, m_iAttackPos);
  m_iAttackPos = -1;
  m_bAttackPosLock = false;
}
