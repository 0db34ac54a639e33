/*
 * Feeds the automatic camera with the position of an invisible physics body. The two init forms
 * set the body up either at a given matrix or attached to one, and calc steps it and registers its
 * translation while the camera kind is above 0. The static creators check canCreate before
 * construction and set the life afterwards, since the constructors take none.
 */
#include "game/object/ObjLookAtTarget.h"

#include <cstdio>

#include "game/enemy/EnemyManager.h"
#include "game/player/AutoCamera.h"

TObjLookAtTarget::TObjLookAtTarget(ov::_sSerial::_sMatrix34 m, eLOOKATTYPE type) { init(m, type); }

TObjLookAtTarget::TObjLookAtTarget(int ownerId, ov::_sSerial::_sMatrix34* m, eLOOKATTYPE type) {
  init(ownerId, m, type);
}

TObjLookAtTarget::~TObjLookAtTarget() = default;

void TObjLookAtTarget::name() {
  m_iID = static_cast<int>(ulHandle);
  std::snprintf(m_szName, sizeof m_szName, "%d", m_iID);
}

void TObjLookAtTarget::init(ov::_sSerial::_sMatrix34 m, eLOOKATTYPE type) {
  m_core.init();
  m_core.m_matWorld = m;
  m_core.m_iCollisionMode = 1;
  m_core.m_bSlopeSlip = false;
  m_core.m_vGravity = ov::_sSerial::_sVector3d::zero;
  m_iAutoCamKind = kFixedAutoCamKind;
  m_eAttachMode = ATTACHMODE_END;
  m_eLookAtType = type;
  name();
}

void TObjLookAtTarget::init(int ownerId, ov::_sSerial::_sMatrix34* m, eLOOKATTYPE type) {
  m_core.init();
  m_core.m_iCollisionMode = 1;
  m_core.m_bSlopeSlip = false;
  m_core.setAttach(m, ownerId);
  m_core.m_fCollisionR = kFollowWeight;
  m_eAttachMode = ATTACHMODE_END;
  m_eLookAtType = type;
  name();
}

void TObjLookAtTarget::calc() {
  if (!alivetimer()) return;
  // The body is stepped first, so the position registered below is that of this frame.
  stepObjectBody(*this, m_core);
  // Earlier enemies are not remembered: an object of this type created while none is alive ends in
  // its first calc.
  if (m_eLookAtType == eLOOKATTYPE_ENEMY_ALIVE && gEnemyManager_isNoEnemyAlive()) setTerminate(true);
  if (m_iAutoCamKind > 0) {
    const ov::_sSerial::_sMatrix34& w = m_core.m_matWorld;
    // The translation sits in the fourth column of the matrix.
    vrbSetAutoCamTarget({w.m[0][3], w.m[1][3], w.m[2][3]}, m_core.m_fCollisionR, 0, m_iAutoCamKind);
  }
}

TObjLookAtTarget* TObjLookAtTarget::s_Create(int ownerId, ov::_sSerial::_sMatrix34* m, eLOOKATTYPE type,
                                             float life) {
  if (!canCreate("TObjLookAtTarget::s_Create")) return nullptr;
  auto* made = new TObjLookAtTarget(ownerId, m, type);
  made->m_fAliveTime = life;
  return made;
}

TObjLookAtTarget* TObjLookAtTarget::s_Create(ov::_sSerial::_sMatrix34 m, eLOOKATTYPE type, float life) {
  if (!canCreate("TObjLookAtTarget::s_Create")) return nullptr;
  auto* made = new TObjLookAtTarget(m, type);
  made->m_fAliveTime = life;
  return made;
}

TObjLookAtTarget* g_NewObjLookAtTarget(void*) { return nullptr; }
TObjLookAtTarget* g_NewObjLookAtTarget(char*, int) { return nullptr; }
