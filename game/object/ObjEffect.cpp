/*
 * Ties a slot of the layout table to a physics body, so that an effect shows where the body is.
 * init hands the slot the address of the body's world matrix; calc then moves the body and draw
 * switches the slot's visibility. finish gives the slot back, and both init and the destructor go
 * through it, so the object holds one slot at most.
 */
#include "game/object/ObjEffect.h"

#include "engine/task/IdManager.h"
#include "game/layout/Fenwirth.h"
#include "game/object/ObjBoneTurn.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"

TObjEffect::~TObjEffect() { finish(); }

void TObjEffect::init(const char* effectName, float radius) {
  finish();
  m_Core.init();
  // A missing bank manager or name gives -1, which skips set below and ends in the error branch.
  const int data = g_pBankManager != nullptr && effectName != nullptr ? g_pBankManager->getFNDataNo(effectName, 0) : -1;
  // Slot 0 is a slot like any other in this table: only a negative answer
  // means that nothing started.
  m_iSlot = g_pFenwirth != nullptr && data >= 0 ? g_pFenwirth->set(data, &m_Core.m_matWorld, true) : -1;
  if (m_iSlot < 0) {
    m_iSlot = -1;
    g_dbgConsole.errPrintf("EM:NO FENWIRTH %s\n", effectName != nullptr ? effectName : "");
  }
  m_Core.m_fCollisionR = radius;
  m_pAutoCamMatrix = &m_Core.m_matWorld;
}

void TObjEffect::setParamAll(float mass, float damping, float angularDamping, float restitution) {
  m_Core.m_fMass = mass;
  m_Core.m_fDamping = damping;
  m_Core.m_fAngularDamping = angularDamping;
  m_Core.m_fRestitution = restitution;
}

void TObjEffect::finish() {
  if (hasSlot() && g_pFenwirth != nullptr) g_pFenwirth->del(m_iSlot);
  // Cleared so that a second finish, for instance from the destructor, does not free the same
  // number again.
  m_iSlot = -1;
}

void TObjEffect::calc() {
  if (!alivetimer()) return;
  m_bAttachLost = m_Core.m_bAttachLost;
  m_Core.calc();
  procAutoCamTarget(kAutoCamWeightActive);
}

void TObjEffect::draw() {
  const int owner = m_Core.m_iAttachOwnerID;
  if (owner >= 1) {
    auto* task = static_cast<ov::_sTask*>(ov::_sIdManager::get(static_cast<u32>(owner)));
    // The cast gives null for a task that is not a TObjBase, and m_bDrawOn then keeps its last
    // value.
    if (const auto* object = dynamic_cast<const TObjBase*>(task)) m_bDrawOn = object->m_bDrawOnNow;
  }
  if (hasSlot() && g_pFenwirth != nullptr) g_pFenwirth->m_slot[m_iSlot].bVisible = s_bDrawAll && m_bDrawOn;
}

TObjEffect* new_ObjEffect(void*) {
  if (!TObjBase::canCreate("new_ObjEffect")) return nullptr;
  auto* effect = new TObjEffect("ny_gas01.fnr", 10.0f);
  effect->m_fAliveTime = 5.0f;
  effect->m_Core.m_bFollowCamera = true;
  effect->m_Core.m_matAttachOffset = objbone::translation({0.0f, 0.0f, -30.0f});
  return effect;
}
