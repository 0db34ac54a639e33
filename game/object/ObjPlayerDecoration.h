// The decorations hanging from the players' arm and weapon models: the
// tension-mass chains (bead chains, bands) of the left arms and the gun
// strap of the machine gun. The arm animators make them, read their task
// ids and end them with setTerminate(true).
//
//   TObjTensionalMass* beads = new_ObjTMPlayerDecoration01(tree->getNodeWorldMatrix(i), tree, 1);
//   beads->m_tm.setPramAllTM(mass, damping, follow, stiffness, springDamping, restitution, stretch, limit);
//   beads->m_core.m_vGravity.y = -16.0f;
//   const int id = beads->m_iID;
//
// Each factory records its call and the object it made in the stand-in log
// (game/shell/util/StandInLog.h); with no game task manager to join it makes
// nothing, says so and returns null (the rope factories -1).
//
// Stand-in: what it leaves out. No chain or rope physics and nothing drawn:
// a decoration keeps the matrix it hangs from, its player number and the
// link parameters set on it, and lives until it is terminated.
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjPhysicsCore.h"

namespace ov {
class _sTree;
}

// The link parameters of a tension-mass chain, the same on every link.
class VrbObjModuleTensionalMass {
 public:
  void setPramAllTM(const float& mass, const float& damping, const float& follow, const float& stiffness,
                    const float& springDamping, const float& restitution, const float& maxStretch,
                    const float& stretchLimit);

  float m_fMass = 1.0f;
  float m_fDamping = 0.5f;
  float m_fFollowRate = 0.0f;
  float m_fSpringStiffness = 1.0f;
  float m_fSpringDamping = 0.5f;
  float m_fRestitution = 0.5f;
  float m_fMaxStretch = 0.1f;
  float m_fStretchLimit = 1.0f;
};

class TObjTensionalMass : public TObjBase, public TObjKindCount<TObjTensionalMass> {
 public:
  TObjTensionalMass(ov::_sSerial::_sMatrix34* matrix, ov::_sTree* tree, int player);
  ~TObjTensionalMass() override;
  void calc() override;

  ov::_sSerial::_sMatrix34* m_pMatrix;  // hung from, not owned
  ov::_sTree* m_pTree;                  // not owned
  int m_iPlayer;                        // 1 or 2
  VrbObjModuleTensionalMass m_tm;
  VrbObjModulePhysicsCore m_core;

};

class TObjRopePlayer : public TObjBase, public TObjKindCount<TObjRopePlayer> {
 public:
  TObjRopePlayer(ov::_sSerial::_sMatrix34* matrix, int player);
  ~TObjRopePlayer() override;
  void calc() override;

  ov::_sSerial::_sMatrix34* m_pMatrix;  // hung from, not owned
  int m_iPlayer;                        // 1 or 2

};

// A tension-mass decoration of player 1 or 2 hanging from m (a node's world
// matrix of the tree). Logged as "new_ObjTMPlayerDecoration01(player)".
TObjTensionalMass* new_ObjTMPlayerDecoration01(ov::_sSerial::_sMatrix34* m, ov::_sTree* tree, int player);
// The gun strap of player 1 / player 2 hanging from m; its task id, -1 when
// none was made. Logged as "new_ObjRopePlayer_ArmsGunDecoration01()" / "...02()".
int new_ObjRopePlayer_ArmsGunDecoration01(ov::_sSerial::_sMatrix34* m);
int new_ObjRopePlayer_ArmsGunDecoration02(ov::_sSerial::_sMatrix34* m);
