/*
 * Creates the gas bottle and mushroom props and runs a mushroom from hanging to falling. A
 * mushroom follows its matrix through m_Core until shotDead releases it, after which calc lets the
 * body fall for a set time. Both creators log the attempt even when nothing was made, passing null
 * as the object.
 */
#include "game/object/ObjOso.h"

#include "game/object/ArrangeObject.h"
#include "game/object/ObjDecoration.h"
#include "game/object/OsoSight.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"

namespace {

// Where the thrown props start: the game camera's position, or the origin
// without one.
ov::_sSerial::_sMatrix34 throwMatrix() {
  ov::_sSerial::_sMatrix34 m = ov::_sSerial::_sMatrix34::unit;
  if (const acpCamera* camera = TObjBase::getCamera(acpCameraManager::CAMERA_GAME)) {
    m.m[0][3] = camera->vPosition.x;
    m.m[1][3] = camera->vPosition.y;
    m.m[2][3] = camera->vPosition.z;
  }
  return m;
}

}  // namespace

TObjOsoGasbombe* new_ObjOsoGasbombe_BossFrog(int ownerId) {
  TObjOsoGasbombe* made = nullptr;
  if (TObjBase::canCreate("new_ObjOsoGasbombe_BossFrog")) {
    made = new TObjOsoGasbombe("ny_gasbottle_a.efo", 6.0f);
    made->m_Core.m_matWorld = throwMatrix();
    made->m_mtxGas = made->m_Core.m_matWorld;
  }
  g_standInLog.add(made, "new_ObjOsoGasbombe_BossFrog(%d)", ownerId);
  return made;
}

TObjOsoMushroom::TObjOsoMushroom(const char* model) {
  m_Life.setHP(30.0f);
  g_standInLog.add(this, "TObjOsoMushroom(%s)", model != nullptr ? model : "null");
}

TObjOsoMushroom::~TObjOsoMushroom() = default;

void TObjOsoMushroom::calc() {
  if (!alivetimer()) return;
  stepObjectBody(*this, m_Core);
}

void TObjOsoMushroom::shotDead() {
  // A second call would restart the fall time, so a mushroom already dead ignores it.
  if (m_Life.m_bDeath) return;
  m_Life.m_bDeath = true;
  // Releasing the body raises its attach-lost flag, which stepObjectBody copies to the object.
  // Leaving ATTACHMODE_END as well keeps that loss from ending the mushroom before kFallTime has
  // run.
  m_Core.setForcedAttachOff();
  m_eAttachMode = ATTACHMODE_NONE;
  m_fAliveTime = kFallTime;
}

TObjOsoMushroom* new_ObjOsoMushroom(ov::_sSerial::_sMatrix34* matrix, int ownerId) {
  TObjOsoMushroom* made = nullptr;
  if (matrix == nullptr) {
    g_dbgConsole.errPrintf("new_ObjOsoMushroom: no matrix to follow\n");
  } else if (TObjBase::canCreate("new_ObjOsoMushroom")) {
    made = new TObjOsoMushroom("su_mushroom.efo");
    made->m_Core.setAttach(matrix, ownerId);
    made->m_eAttachMode = TObjBase::ATTACHMODE_END;
    // Gives the body its place at once; until its first step it would otherwise stand at the
    // identity pose set by init.
    made->m_Core.m_matWorld = *matrix;
  }
  if (matrix != nullptr) {
    g_standInLog.add(made, "new_ObjOsoMushroom(%g, %g, %g, %d)", matrix->m[0][3], matrix->m[1][3], matrix->m[2][3],
                     ownerId);
  } else {
    g_standInLog.add(made, "new_ObjOsoMushroom(null, %d)", ownerId);
  }
  return made;
}
