/*
 * Keeps the values behind a boss's life gauge and decides when a trail layout is visible; both
 * reach the screen through slots in g_pFenwirth and skip the table when it is null. The gauge
 * compares the owner's life with the last value seen on each calc, then passes itself to the
 * table. A blur needs a successful set before request, and calc every frame after that to hide it
 * in time.
 */
#include "game/enemy/boss/EnemyLifeMeter.h"

#include "game/enemy/EnemyBase.h"
#include "game/enemy/boss/EnemyBossBase.h"
#include "game/layout/Fenwirth.h"

namespace {

bool validSlot(int slot) { return slot >= 0 && slot < vrbFenwirth::kSlotNum; }

}  // namespace

VRBEnemyLifeMeterModule::VRBEnemyLifeMeterModule(VRBEnemyBase* owner)
    : m_pOwner(owner), m_pBoss(dynamic_cast<VRBEnemyBossBase*>(owner)) {
  m_fLastLife = m_fShown = life();
  if (g_pFenwirth != nullptr) g_pFenwirth->initEnemyLifeMeter(this);
}

VRBEnemyLifeMeterModule::~VRBEnemyLifeMeterModule() {
  if (g_pFenwirth != nullptr) g_pFenwirth->delEnemyLifeMeter(this);
}

float VRBEnemyLifeMeterModule::life() const {
  return m_pOwner != nullptr && m_pOwner->m_pModules != nullptr ? m_pOwner->m_pModules->m_LifeModule.m_fLife : 0.0f;
}

void VRBEnemyLifeMeterModule::calc() {
  const float now = life();
  if (now != m_fLastLife) {
    m_fLastLife = now;
    // For a fall from 100 to 60 the countdown starts at 40 and m_fDrop is 40: counts 40 to 21 hold
    // 100, counts 20 to 1 take off 2 each.
    m_iCountdown = kHold + kDrain;
    m_fDrop = m_fShown - now;
  }
  if (m_iCountdown > 0) {
    if (m_iCountdown <= kDrain) m_fShown -= m_fDrop / static_cast<float>(kDrain);
    --m_iCountdown;
  }
  // Landing on the exact life removes the rounding left by the repeated subtraction.
  if (m_iCountdown <= 0) m_fShown = now;
  if (g_pFenwirth != nullptr) g_pFenwirth->calcEnemyLifeMeter(this);
  ++m_iFrame;
}

void VRBEnemyLifeMeterModule::setDispSwitch(bool on) {
  m_bDisp = on;
  if (g_pFenwirth != nullptr) g_pFenwirth->switchEnemyLifeMeter(this);
}

EffectBlur::~EffectBlur() {
  if (g_pFenwirth != nullptr && m_iSlot >= 0) g_pFenwirth->del(m_iSlot);
}

bool EffectBlur::set(ov::_sSerial::_sMatrix34* matrix, const char* layoutFile) {
  // A blur set up again lets its earlier slot go.
  if (m_bSetUp && g_pFenwirth != nullptr) g_pFenwirth->del(m_iSlot);
  m_bSetUp = false;
  m_iSlot = -1;
  if (matrix != nullptr && g_pFenwirth != nullptr) {
    const int data = g_pFenwirth->getDataNo(layoutFile, 0);
    m_iSlot = g_pFenwirth->set(data, matrix, true);
  }
  m_bShown = false;
  m_fEndFrame = -1.0f;
  m_iSequence = -1;
  if (!validSlot(m_iSlot)) {
    m_iSlot = -1;
    return false;
  }
  g_pFenwirth->m_slot[m_iSlot].bVisible = false;
  m_bSetUp = true;
  return true;
}

void EffectBlur::show(bool on) {
  m_bShown = on;
  // The slot index is not checked here; callers test m_bSetUp first, which is true only with a
  // valid slot.
  if (g_pFenwirth != nullptr) g_pFenwirth->m_slot[m_iSlot].bVisible = on;
}

void EffectBlur::request(int sequence, float endFrame) {
  if (!m_bSetUp) return;
  m_iSequence = sequence;
  m_fEndFrame = endFrame;
  show(true);
}

void EffectBlur::calc(int sequence, float frame) {
  if (!m_bSetUp || !m_bShown) return;
  if (sequence != m_iSequence || frame >= m_fEndFrame) show(false);
}

// Sequence and end frame stay as they were, so the next calc may hide the blur again.
void EffectBlur::dispON() {
  if (m_bSetUp) show(true);
}

void EffectBlur::dispOFF() {
  if (m_bSetUp) show(false);
}
