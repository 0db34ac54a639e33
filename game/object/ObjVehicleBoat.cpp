#include "game/object/ObjVehicleBoat.h"

TObjVehicleBoat::TObjVehicleBoat(char*, float, int) { m_core.init(); }

void TObjVehicleBoat::calc() {
  if (!alivetimer()) return;
  m_bAttachLost = m_core.m_bAttachLost;
  m_core.calc();
}

void TObjVehicleBoat::preTranslate(ov::_sSerial::_sMatrix34 matrix) { m_core.m_matWorld = matrix * m_core.m_matWorld; }
