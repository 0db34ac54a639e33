#include "game/object/ObjPlayerDecoration.h"

#include "game/shell/util/StandInLog.h"


void VrbObjModuleTensionalMass::setPramAllTM(const float& mass, const float& damping, const float& follow,
                                             const float& stiffness, const float& springDamping,
                                             const float& restitution, const float& maxStretch,
                                             const float& stretchLimit) {
  m_fMass = mass;
  m_fDamping = damping;
  m_fFollowRate = follow;
  m_fSpringStiffness = stiffness;
  m_fSpringDamping = springDamping;
  m_fRestitution = restitution;
  m_fMaxStretch = maxStretch;
  m_fStretchLimit = stretchLimit;
}

TObjTensionalMass::TObjTensionalMass(ov::_sSerial::_sMatrix34* matrix, ov::_sTree* tree, int player)
    : m_pMatrix(matrix), m_pTree(tree), m_iPlayer(player) {
}

TObjTensionalMass::~TObjTensionalMass() = default;

void TObjTensionalMass::calc() { alivetimer(); }

TObjRopePlayer::TObjRopePlayer(ov::_sSerial::_sMatrix34* matrix, int player) : m_pMatrix(matrix), m_iPlayer(player) {
}

TObjRopePlayer::~TObjRopePlayer() = default;

void TObjRopePlayer::calc() { alivetimer(); }

TObjTensionalMass* new_ObjTMPlayerDecoration01(ov::_sSerial::_sMatrix34* m, ov::_sTree* tree, int player) {
  TObjTensionalMass* made = nullptr;
  if (TObjBase::canCreate("new_ObjTMPlayerDecoration01")) made = new TObjTensionalMass(m, tree, player);
  g_standInLog.add(made, "new_ObjTMPlayerDecoration01(%d)", player);
  return made;
}

namespace {

int ropeFor(ov::_sSerial::_sMatrix34* m, int player, const char* name) {
  TObjRopePlayer* made = nullptr;
  if (TObjBase::canCreate(name)) made = new TObjRopePlayer(m, player);
  g_standInLog.add(made, "%s()", name);
  return made != nullptr ? made->m_iID : -1;
}

}  // namespace

int new_ObjRopePlayer_ArmsGunDecoration01(ov::_sSerial::_sMatrix34* m) {
  return ropeFor(m, 1, "new_ObjRopePlayer_ArmsGunDecoration01");
}

int new_ObjRopePlayer_ArmsGunDecoration02(ov::_sSerial::_sMatrix34* m) {
  return ropeFor(m, 2, "new_ObjRopePlayer_ArmsGunDecoration02");
}
