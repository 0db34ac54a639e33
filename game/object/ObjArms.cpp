/*
 * Carries a gun model on a physics body and, while the fire flag is set, spawns muzzle flashes and
 * gunfire sounds on two separate timers. calc steps the body first, so the shots and the camera
 * target use this frame's position, and places the model last. Losing the holder is noticed
 * through the body's attach-lost flag, which the base class turns into a shortened life on the
 * next frame.
 */
#include "game/object/ObjArms.h"

#include <cmath>

#include "engine/math/Random.h"
#include "engine/runtime/scene/Node.h"
#include "game/layout/Fenwirth.h"
#include "game/object/ObjDecoration.h"
#include "game/player/AutoCamera.h"
#include "game/presentation/ShadowStates.h"
#include "game/shell/BankManager.h"
#include "game/shell/util/StandInLog.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

TObjArms::TObjArms(const char* model, float radius) {
  init(model, radius);
  g_standInLog.add(this, "TObjArms(%s, %g)", model != nullptr ? model : "null", radius);
}

TObjArms::~TObjArms() = default;

void TObjArms::init(const char* model, float radius) {
  m_core.init();
  m_core.m_bSlopeSlip = true;
  ov::_sSerial::_sSceneDatabase* database = nullptr;
  if (model != nullptr) {
    setStateShadowCaster(model, false);
    if (g_pBankManager != nullptr) database = g_pBankManager->getSceneDatabase(model, 0);
  }
  if (database != nullptr && m_tree.getRoot() == nullptr) {
    m_tree.initialize(getSceneManager(), database);
    // The update has to come before the search for node "R" below, whose world matrix is read at
    // once.
    m_tree.update();
  }
  m_core.setCollisionMode(2);
  const _sMatrix34* r = nullptr;
  if (const ov::_sNode* node = m_tree.getRoot() != nullptr ? m_tree.getNodeByName("R") : nullptr) {
    r = m_tree.getNodeWorldMatrix(node->ulNodeIndex);
  }
  // The node's height replaces the argument: with "R" at y = -4 the radius is 4, whatever was
  // passed.
  m_core.m_fCollisionR = r != nullptr ? std::fabs(r->m[1][3]) : radius;
  m_bShot = true;
  m_fShotTimer = 0.0f;
  m_fSoundTimer = 0.0f;
  m_fShotInterval = 0.1f;
  m_fSoundInterval = 0.015f;
  m_matMuzzle = _sMatrix34::unit;
  // Overrides the base default, which would end the gun at once when its holder is lost.
  m_eAttachMode = ATTACHMODE_LIFE;
}

int TObjArms::setAttach(_sMatrix34* matrix, int ownerId) {
  m_core.setAttach(matrix, ownerId);
  // Returns the gun's own id, not the owner's.
  return m_iID;
}

void TObjArms::setParamAll(float mass, float damping, float angularDamping, float restitution) {
  m_core.m_fMass = mass;
  m_core.m_fDamping = damping;
  m_core.m_fAngularDamping = angularDamping;
  m_core.m_fRestitution = restitution;
}

void TObjArms::calc() {
  if (alivetimer()) {
    m_core.calc();
    // The rolling turn is applied only on contact; a gun in free fall skips it.
    if (m_core.m_bLand || m_core.m_bInWater || m_core.m_bHitV) m_core.setSphereRotate();
    m_bAttachLost = m_core.m_bAttachLost;
    if (m_bShot) procShot();
    if (m_iAutoCamKind >= 1) {
      const _sMatrix34& w = m_core.m_matWorld;
      // The target is set straight from the body, without the delay and duration that
      // procAutoCamTarget handles.
      vrbSetAutoCamTarget({w.m[0][3], w.m[1][3], w.m[2][3]}, kCameraWeight, 0, m_iAutoCamKind);
    }
  }
  // The model stays on the body in the frame the gun ends, too.
  if (m_tree.getRoot() != nullptr) {
    m_tree.mtxBase = m_core.m_matWorld;
    m_tree.update();
  }
}

void TObjArms::procShot() {
  m_fShotTimer -= kStep;
  m_fSoundTimer -= kStep;
  if (m_fShotTimer <= 0.0f) {
    // The timer is set afresh and not added to, so a call starts at most one flash and lost time
    // is not caught up. A random value of 0.4 gives 0.1 + 0.02 = 0.12 s.
    m_fShotTimer = ov::_sRandom::getRandMT_F32() * kFlashJitter + m_fShotInterval;
    const _sMatrix34 m = m_core.m_matWorld * m_matMuzzle;
    const _sVector3d start = {m.m[0][3], m.m[1][3], m.m[2][3]};
    // A point 10 units along the muzzle's z axis; the effect receives the difference, a direction
    // of length 10 for an unscaled matrix.
    const _sVector3d end = {m.m[0][2] * 10.0f + start.x, m.m[1][2] * 10.0f + start.y, m.m[2][2] * 10.0f + start.z};
    if (g_pFenwirth != nullptr) {
      const int data = g_pFenwirth->m_iHitEffectData[0][vrbFenwirth::kHitMachineGun];
      const int slot = g_pFenwirth->set(data, start, {end.x - start.x, end.y - start.y, end.z - start.z},
                                        vrbFenwirth::MOVE_POS_DIR, 0);
      // The slot number is checked against both bounds before it is used as an index.
      if (slot >= 0 && slot < vrbFenwirth::kSlotNum) g_pFenwirth->m_slot[slot].iDrawGroup = 0;
    }
  }
  // An interval shorter than a frame cannot give more than one sound per call, since the timer is
  // tested once.
  if (m_fSoundTimer <= 0.0f) {
    m_fSoundTimer = m_fSoundInterval;
    g_NewObjSound(m_iID, &m_core.m_matWorld, kGunfireCue, kGunfireLife);
  }
}

void TObjArms::draw() {
  if (s_bDrawAll && m_tree.getRoot() != nullptr) m_tree.addScene();
}

TObjArms* new_ObjArms(void*) {
  TObjStage* stage = TObjStage::s_pTObjStage;
  if (stage == nullptr || !TObjBase::canCreate("new_ObjArms")) return nullptr;
  TObjArms* gun = nullptr;
  for (int i = 0; i < 2; ++i) {
    gun = new TObjArms("ny_fal.efo", 5.0f);
    gun->setAttach(&stage->m_core.m_matWorld, stage->m_iID);
    const float turn = ov::_sRandom::getRandMT_F32() * 6.2831855f;
    // The offset is applied relative to the stage body, so each gun sits at its origin with its
    // own turn about y.
    gun->m_core.m_matAttachOffset = getQuaternionMatrix({0, 1, 0}, turn);
    gun->m_bShot = false;
    gun->m_fAliveTime = 10.0f;
  }
  return gun;
}
