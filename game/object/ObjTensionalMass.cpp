/*
 * Drives chains of tension links that move model bones, for clothing and similar hanging parts.
 * Creators add links through addAttach, either one for each bone of the parameter table found in a
 * tree or a single gun strap. Each calc first checks whether a strap is to be shown, then that the
 * owner still exists, then steps the chain and refreshes the tree's blend matrices.
 */
#include "game/object/ObjTensionalMass.h"

#include <cstdio>

#include "engine/runtime/scene/Tree.h"
#include "engine/task/IdManager.h"
#include "game/player/AutoCamera.h"
#include "game/player/Player.h"
#include "game/player/Vehicle.h"

// clang-format off
const SObjParamTM sObjParamTMList[kObjParamTMRows] = {
  // mass  damping follow stretchLimit springK springD restitution maxStretch gravity bone
  {0.1f, 0.2f, 0.0f, 1.0f, 1.0f, 2.0f, 0.0f, 0.5f,  0.0f,   "j_tm_skirt"},
  {0.1f, 0.2f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.1f,  0.0f,   "j_tm_sleeve_L"},
  {0.1f, 0.2f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.1f,  0.0f,   "j_tm_sleeve_R"},
  {0.1f, 0.0f, 0.0f, 1.0f, 1.2f, 0.8f, 0.0f, 0.1f,  -16.0f, "j_tm_beads01"},
  {0.1f, 0.0f, 0.0f, 1.0f, 1.2f, 0.8f, 0.0f, 0.2f,  -16.0f, "j_tm_beads02"},
  {0.1f, 0.0f, 0.0f, 1.0f, 1.0f, 3.0f, 0.0f, 10.0f, 0.0f,   "j_tm_bag"},
  {0.1f, 0.0f, 0.0f, 0.5f, 4.0f, 3.0f, 0.0f, 0.15f, 0.0f,   "j_tm_bust"},
  {0.1f, 0.5f, 0.0f, 1.0f, 2.0f, 1.0f, 0.0f, 0.8f,  -49.0f, "j_tm_pants_L"},
  {0.1f, 0.5f, 0.0f, 1.0f, 2.0f, 1.0f, 0.0f, 0.8f,  -49.0f, "j_tm_pants_R"},
  {0.1f, 0.0f, 0.0f, 1.0f, 1.2f, 0.8f, 0.0f, 0.1f,  -10.0f, "j_tm_lband01"},
  {0.1f, 0.0f, 0.0f, 1.0f, 1.2f, 0.8f, 0.0f, 0.1f,  -10.0f, "j_tm_lband02"},
  {0.1f, 0.0f, 0.0f, 1.0f, 1.2f, 0.8f, 0.0f, 0.1f,  -10.0f, "j_tm_rband01"},
  {0.1f, 0.0f, 0.0f, 1.0f, 1.2f, 0.8f, 0.0f, 0.1f,  -10.0f, "j_tm_rband02"},
  {0.1f, 0.0f, 0.0f, 1.0f, 1.0f, 3.0f, 0.0f, 10.0f, 0.0f,   "j_tm_strap_fl"},
  {0.1f, 0.0f, 0.0f, 1.0f, 1.0f, 3.0f, 0.0f, 10.0f, 0.0f,   "j_tm_strap_fr"},
  {0.1f, 0.0f, 0.0f, 1.0f, 1.0f, 3.0f, 0.0f, 10.0f, 0.0f,   "j_tm_strap_bl"},
  {0.1f, 0.0f, 0.0f, 1.0f, 1.0f, 3.0f, 0.0f, 10.0f, 0.0f,   "j_tm_strap_br"},
  {0.1f, 0.0f, 0.0f, 1.0f, 1.0f, 3.0f, 0.0f, 1.0f,  0.0f,   "j_tm_npendant"},
  {0.1f, 0.2f, 0.0f, 1.0f, 1.0f, 8.0f, 0.0f, 0.2f,  0.0f,   "j_tm_hair01"},
  {0.1f, 0.5f, 0.0f, 1.0f, 3.0f, 8.0f, 0.0f, 1.5f,  0.0f,   "j_tm_hair02"},
  {0.1f, 0.0f, 0.0f, 0.5f, 1.0f, 3.0f, 0.0f, 0.2f,  0.0f,   "j_tm_hat_L"},
  {0.1f, 0.0f, 0.0f, 0.5f, 1.0f, 3.0f, 0.0f, 0.2f,  0.0f,   "j_tm_hat_R"},
  {0.1f, 0.0f, 0.0f, 1.0f, 1.0f, 3.0f, 0.0f, 10.0f, 0.0f,   "j_tm_ppendant"},
};
// clang-format on

TObjTensionalMass::TObjTensionalMass() { init(); }

TObjTensionalMass::~TObjTensionalMass() = default;

void TObjTensionalMass::init() {
  m_tm.init();
  m_pTree = nullptr;
  m_iID = static_cast<int>(ulHandle);
  std::snprintf(m_szName, sizeof m_szName, "%d", m_iID);
}

// m_pTree doubles as the mark that the first link is taken, so the first call needs a non-null
// tree. ownerId and tree count only in that call; later calls extend the chain from m_tm.
VrbObjModuleTensionalMass* TObjTensionalMass::addAttach(ov::_sSerial::_sMatrix34* parent,
                                                        ov::_sSerial::_sMatrix34* bone, int ownerId,
                                                        ov::_sTree* tree) {
  if (m_pTree == nullptr) {
    m_tm.setAttachTM(parent, bone, ownerId);
    m_pTree = tree;
    return &m_tm;
  }
  return m_tm.addNext(parent, bone);
}

// An unmarked object always passes. A marked one passes only while its player exists and
// getGunPut() holds, and the check also has a side effect: with a vehicle present and the hold
// count below zero, the first link is shifted by the vehicle's velocity so that it keeps up.
bool TObjTensionalMass::gunShown(bool mark, int player) {
  if (!mark) return true;
  const acpPlayer* shower = player == 1 ? g_pPlayer1 : g_pPlayer2;
  if (shower == nullptr || !shower->getGunPut()) return false;
  if (g_pVehicle != nullptr && m_tm.m_iHoldCount < 0) {
    const ov::_sSerial::_sVector3d& move = g_pVehicle->m_vVelocity;
    m_tm.m_matWorld.m[0][3] += move.x;
    m_tm.m_matWorld.m[1][3] += move.y;
    m_tm.m_matWorld.m[2][3] += move.z;
  }
  return true;
}

void TObjTensionalMass::calc() {
  // Leaves before alivetimer, so while a strap is hidden its life does not run, its owner is not
  // checked and its links do not move.
  if (!gunShown(m_tm.m_bGunStrap1, 1) || !gunShown(m_tm.m_bGunStrap2, 2)) return;
  if (!alivetimer()) return;
  // An owner id of -1 means no owner and skips this check.
  if (m_tm.m_iAttachOwnerID != -1 && ov::_sIdManager::get(static_cast<u32>(m_tm.m_iAttachOwnerID)) == nullptr) {
    setTerminate(true);
  } else {
    m_tm.calc();
    m_tm.update();
    // Has to follow the link update, so that the blend matrices are built from the bones just
    // moved.
    if (m_pTree != nullptr) m_pTree->updateVertexBlendMatrix();
  }
  if (m_iAutoCamKind > 0) {
    const ov::_sSerial::_sMatrix34& w = m_tm.m_matWorld;
    vrbSetAutoCamTarget({w.m[0][3], w.m[1][3], w.m[2][3]}, kAutoCamWeight, 0, m_iAutoCamKind);
  }
}

// Rows are tried in table order and all matches join one chain. The object is made at the first
// match, so a tree with none of the bones gives null and creates nothing.
TObjTensionalMass* new_ObjTensionalMassSerch(ov::_sTree* tree, int ownerId) {
  if (tree == nullptr) return nullptr;
  TObjTensionalMass* made = nullptr;
  for (const SObjParamTM& row : sObjParamTMList) {
    const ov::_sNode* node = tree->getNodeByName(row.bone);
    if (node == nullptr) continue;
    ov::_sSerial::_sMatrix34* m = tree->getNodeWorldMatrix(node->ulNodeIndex);
    if (m == nullptr) continue;
    if (made == nullptr) {
      if (!TObjBase::canCreate("new_ObjTensionalMassSerch")) return nullptr;
      made = new TObjTensionalMass;
      made->m_fAliveTime = TObjBase::kEndless;
    }
    VrbObjModuleTensionalMass* link = made->addAttach(m, m, ownerId, tree);
    // stretchLimit is the fourth column of the table but the last argument here. The j_tm_bust row
    // is passed as 0.1, 0, 0, 4, 3, 0, 0.15, 0.5.
    link->setPramTM(row.mass, row.damping, row.follow, row.springK, row.springD, row.restitution, row.maxStretch,
                    row.stretchLimit);
    link->m_vGravity.y = row.gravity;
  }
  return made;
}

TObjTensionalMass* new_ObjTMPlayerDecoration01(ov::_sSerial::_sMatrix34* bone, ov::_sTree* tree, int player) {
  if (!TObjBase::canCreate("new_ObjTMPlayerDecoration01")) return nullptr;
  auto* made = new TObjTensionalMass;
  // With owner -1 and endless life, calc does not end this object by itself; whoever creates it
  // has to.
  made->addAttach(bone, bone, -1, tree);
  made->m_tm.setPramAllTM(0.5f, 0.5f, 0.0f, 1.2f, 0.8f, 0.5f, 0.35f, 3.0f);
  made->m_fAliveTime = TObjBase::kEndless;
  // Starting at 2 holds back the vehicle shift in gunShown, which needs a count below zero.
  made->m_tm.m_iHoldCount = 2;
  if (player == 1) {
    made->m_tm.m_bGunStrap1 = true;
  } else {
    // Any player number other than 1 is treated as player 2, as in gunShown.
    made->m_tm.m_bGunStrap2 = true;
  }
  return made;
}
