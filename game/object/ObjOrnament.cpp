#include "game/object/ObjOrnament.h"

#include "game/shell/util/StandInLog.h"

int new_ObjOrnament_RikEarrings(ov::_sSerial::_sMatrix34* /*m*/, int ownerId) {
  if (!TObjBase::canCreate("new_ObjOrnament_RikEarrings")) return 0;
  auto* ornament = new TObjOrnament();
  g_standInLog.add(ornament, "new_ObjOrnament_RikEarrings(%d)", ownerId);
  return ornament->m_iID;
}
