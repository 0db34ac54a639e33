/*
 * Turns collision hits into damage reactions and a death for the object that owns it. init clears
 * the state; one of the set forms then names the collision module, hit points and matrix and makes
 * it active. calc reads the module's hit flag and power, and a hit leads either to the damage
 * reaction or to the death, which clears m_bActive so that it runs once. finish can play the death
 * effect, sound and props for an object that goes without having died.
 */
#include "game/object/ObjModuleLife.h"

#include <cstring>

#include "audio/frontend/vrb_audio.h"
#include "game/collision/CollisionGridModule.h"
#include "game/enemy/EnemyManager.h"
#include "game/layout/Fenwirth.h"
#include "game/object/ObjOso.h"
#include "game/object/ObjSound.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"

namespace {

ov::_sSerial::_sVector3d positionOfObjModuleLife(const ov::_sSerial::_sMatrix34& m) {
  return {m.m[0][3], m.m[1][3], m.m[2][3]};
}

}  // namespace

void VrbObjModuleLife::init() {
  m_bActive = false;
  m_fHP = 1.0f;
  m_fHPMax = 1.0f;
  m_fWait = kWait;
  m_pMatrix = nullptr;
  m_bDeath = false;
  m_bDeathOnFinish = false;
  m_bDamage = false;
  m_bHit = false;
  m_bAttachOffOnHit = false;
  m_pNoModelModule = nullptr;
  m_pModelModule = nullptr;
  m_szDeathEffect[0] = '\0';
  m_iDeathSound = -1;
  m_szDamageEffect[0] = '\0';
  m_iDamageSound = -1;
  for (float& p : m_fPow) p = 0.0f;
  m_fEnemyPow = 0.0f;
  m_fEnemyPowRadius = 0.0f;
  for (int i = 0; i < kDeathOsoSlots; ++i) {
    m_iDeathOsoType[i] = -1;
    m_iDeathOsoVariant[i] = -1;
    m_iDeathOsoCount[i] = -1;
  }
}

void VrbObjModuleLife::setCommon(float hp, const char* deathEffect, int deathSound,
                                 ov::_sSerial::_sMatrix34* matrix) {
  m_fHP = m_fHPMax = hp;
  m_szDeathEffect[0] = '\0';
  if (deathEffect != nullptr) {
    // Staying below the field size leaves room for the terminating zero that strcpy writes; a
    // longer name is dropped whole, not cut.
    if (std::strlen(deathEffect) < sizeof m_szDeathEffect) {
      std::strcpy(m_szDeathEffect, deathEffect);
    } else {
      g_dbgConsole.errPrintf("VrbObjModuleLife: effect name too long, no effect: %.32s...\n", deathEffect);
    }
  }
  m_iDeathSound = deathSound;
  m_pMatrix = matrix;
  m_bActive = true;
}

void VrbObjModuleLife::set(VRBCollisionNoModelModule* module, float hp, const char* deathEffect, int deathSound,
                           ov::_sSerial::_sMatrix34* matrix) {
  m_pNoModelModule = module;
  m_pModelModule = nullptr;
  setCommon(hp, deathEffect, deathSound, matrix);
}

void VrbObjModuleLife::set(VRBCollisionModelModule* module, float hp, const char* deathEffect, int deathSound,
                           ov::_sSerial::_sMatrix34* matrix) {
  m_pModelModule = module;
  // Each set form clears the other module pointer, because calc prefers m_pNoModelModule whenever
  // it is set.
  m_pNoModelModule = nullptr;
  setCommon(hp, deathEffect, deathSound, matrix);
}

void VrbObjModuleLife::setPow(float a, float b, float c) {
  m_fPow[0] = a;
  m_fPow[1] = b;
  m_fPow[2] = c;
}

void VrbObjModuleLife::setEnemyPow(float power, float radius) {
  m_fEnemyPow = power;
  m_fEnemyPowRadius = radius;
}

void VrbObjModuleLife::setDeathOso(int slot, int type, int variant, int count) {
  if (slot < 0 || slot >= kDeathOsoSlots) return;
  m_iDeathOsoType[slot] = type;
  m_iDeathOsoVariant[slot] = variant;
  m_iDeathOsoCount[slot] = count;
}

// m_pMatrix is read without a test here and in sound and dropProps, so their callers check it
// first.
void VrbObjModuleLife::effect(const char* name) const {
  // The owners write the names themselves too: an unterminated one is not
  // read past the field.
  if (name[0] == '\0' || std::memchr(name, '\0', kNameSize) == nullptr) return;
  if (g_pFenwirth == nullptr || g_pBankManager == nullptr) return;
  const int slot = g_pFenwirth->set(g_pBankManager->getFNDataNo(name, 0), positionOfObjModuleLife(*m_pMatrix),
                                    ov::_sSerial::_sVector3d::zero, vrbFenwirth::MOVE_POS_DIR, 0);
  // Draw group 0 marks the slot as a game effect for the effect-wide
  // operations (deleting, showing and hiding every effect).
  if (slot >= 0 && slot < vrbFenwirth::kSlotNum) g_pFenwirth->m_slot[slot].iDrawGroup = 0;
}

void VrbObjModuleLife::sound(int cue) const {
  if (cue == -1) return;
  vrbAudio_request3d_add_base(static_cast<vud::ULong>(cue), 0, positionOfObjModuleLife(*m_pMatrix), false, false);
}

void VrbObjModuleLife::dropProps() const {
  for (int i = 0; i < kDeathOsoSlots; ++i) {
    if (m_iDeathOsoType[i] == -1) continue;
    // A count of 0 or below, such as the -1 from init, drops nothing.
    for (int n = 0; n < m_iDeathOsoCount[i]; ++n) {
      newObjOso(static_cast<eOBJOSOTYPE>(m_iDeathOsoType[i]), m_iDeathOsoVariant[i], *m_pMatrix, nullptr, -1);
    }
  }
}

void VrbObjModuleLife::damageReaction() const {
  if (m_pMatrix == nullptr) return;
  effect(m_szDamageEffect);
  sound(m_iDamageSound);
}

void VrbObjModuleLife::calc() {
  // Hits are ignored while the wait lasts. From 0.04 it goes to 0.023, 0.007 and -0.01, so three
  // calls return here and the fourth tests for a hit.
  if (m_fWait > 0.0f) {
    m_fWait -= 1.0f / 60.0f;
    return;
  }
  if (!m_bActive) return;
  m_bDamage = false;
  VRBCollisionGridModule* module = m_pNoModelModule != nullptr
                                       ? static_cast<VRBCollisionGridModule*>(m_pNoModelModule)
                                       : static_cast<VRBCollisionGridModule*>(m_pModelModule);
  if (module == nullptr) {
    m_bActive = false;
    return;
  }
  m_bDamage = module->m_bHit;
  if (!m_bDamage) return;
  m_bHit = true;
  const float damage = module->m_fPower;
  // Hit points set below 0 make an object that reacts to hits but does not die, since nothing is
  // subtracted.
  if (m_fHP < 0.0f) {
    damageReaction();
    return;
  }
  m_fHP -= damage;
  // Exactly 0 is a death: with 3 hit points, a power of 3 goes on to the death code, while a power
  // of 2 leaves 1 and plays the reaction.
  if (m_fHP > 0.0f) {
    damageReaction();
    return;
  }

  // Set before the matrix test, so the death is recorded even when there is no place to show it.
  m_bDeath = true;
  m_bActive = false;
  if (m_pMatrix == nullptr) return;
  ov::_sSerial::_sVector3d at = positionOfObjModuleLife(*m_pMatrix);
  if (m_fEnemyPow != 0.0f) gEnemyManager_damageEnemy(m_fEnemyPow, &at, m_fEnemyPowRadius);
  effect(m_szDeathEffect);
  sound(m_iDeathSound);
  dropProps();
  bool withSound = false;
  for (int type : m_iDeathOsoType) withSound = withSound || type == kOsoTypeWithSound;
  // However many slots hold this type, one sound is made.
  if (withSound) {
    TObjSound* s = g_NewObjSound(*m_pMatrix, kOsoSoundCue, kOsoSoundLife);
    if (s != nullptr) s->m_fDelay = kOsoSoundDelay;
  }
}

void VrbObjModuleLife::finish() {
  // m_bDeath keeps the death effect, sound and props from coming a second time after calc has
  // dealt with the death.
  if (!m_bDeathOnFinish || m_bDeath || m_pMatrix == nullptr) return;
  effect(m_szDeathEffect);
  sound(m_iDeathSound);
  dropProps();
}
