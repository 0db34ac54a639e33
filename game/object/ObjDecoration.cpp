/*
 * Keeps the latest stage body reachable through one static pointer, so that script calls can
 * create it or ask it to end.
 */
#include "game/object/ObjDecoration.h"

#include <cstring>

#include "game/shell/util/StandInLog.h"

TObjStage* TObjStage::s_pTObjStage = nullptr;

TObjStage::TObjStage() { s_pTObjStage = this; }

TObjStage::~TObjStage() {
  // A newer object may have taken the pointer over; the older one must then leave it alone.
  if (s_pTObjStage == this) s_pTObjStage = nullptr;
}

void TObjStage::calc() {
  if (!alivetimer()) return;
  stepObjectBody(*this, m_core);
}

void TObjStage::s_addForceWorld(ov::_sSerial::_sVector3d pos, ov::_sSerial::_sVector3d force) {
  g_standInLog.add(s_pTObjStage, "TObjStage::s_addForceWorld(%g, %g, %g, %g, %g, %g)", pos.x, pos.y, pos.z, force.x,
                   force.y, force.z);
}

void new_ObjStage() {
  TObjStage* made = nullptr;
  // While a stage body exists, this call asks it to end and makes no replacement.
  if (TObjStage::s_pTObjStage != nullptr) {
    TObjStage::s_pTObjStage->setTerminate(true);
  } else if (TObjBase::canCreate("new_ObjStage")) {
    made = new TObjStage;
  }
  g_standInLog.add(made, "new_ObjStage()");
}

void del_ObjStage() {
  if (TObjStage::s_pTObjStage != nullptr) TObjStage::s_pTObjStage->setTerminate(true);
  g_standInLog.add(nullptr, "del_ObjStage()");
}
