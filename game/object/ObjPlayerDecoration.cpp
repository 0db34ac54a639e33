/*
 * Makes a TObjRopePlayer tied to a matrix and to player 1 or 2, and hands the caller its id, not
 * the object; calc() only runs alivetimer().
 */
#include "game/object/ObjPlayerDecoration.h"

#include "game/shell/util/StandInLog.h"


TObjRopePlayer::TObjRopePlayer(ov::_sSerial::_sMatrix34* matrix, int player) : m_pMatrix(matrix), m_iPlayer(player) {
}

TObjRopePlayer::~TObjRopePlayer() = default;

void TObjRopePlayer::calc() { alivetimer(); }

namespace {

int ropeFor(ov::_sSerial::_sMatrix34* m, int player, const char* name) {
  TObjRopePlayer* made = nullptr;
  if (TObjBase::canCreate(name)) made = new TObjRopePlayer(m, player);
  g_standInLog.add(made, "%s()", name);
  // -1 means canCreate refused the name; the log call above runs in that case too, with null.
  return made != nullptr ? made->m_iID : -1;
}

}  // namespace

int new_ObjRopePlayer_ArmsGunDecoration01(ov::_sSerial::_sMatrix34* m) {
  return ropeFor(m, 1, "new_ObjRopePlayer_ArmsGunDecoration01");
}

int new_ObjRopePlayer_ArmsGunDecoration02(ov::_sSerial::_sMatrix34* m) {
  return ropeFor(m, 2, "new_ObjRopePlayer_ArmsGunDecoration02");
}
