// The decorations hanging from the players' arm and weapon models: the
// tension-mass chains (bead chains, bands) of the left arms and the gun
// strap of the machine gun. The arm animators make them, read their task
// ids and end them with setTerminate(true).
//
//   TObjTensionalMass* beads = new_ObjTMPlayerDecoration01(tree->getNodeWorldMatrix(i), tree, 1);
//   beads->m_tm.setPramAllTM(mass, damping, follow, stiffness, springDamping, restitution, stretch, limit);
//   beads->m_tm.m_vGravity.y = -16.0f;
//   const int id = beads->m_iID;
//
// The tension-mass decorations are real (game/object/ObjTensionalMass.h).
// Each rope factory records its call and the object it made in the stand-in
// log (game/shell/util/StandInLog.h); with no game task manager to join it
// makes nothing, says so and returns -1.
//
// Stand-in: what it leaves out. No rope physics and nothing drawn: a gun
// strap keeps the matrix it hangs from and its player number, and lives
// until it is terminated.
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjPhysicsCore.h"
#include "game/object/ObjTensionalMass.h"

namespace ov {
class _sTree;
}

class TObjRopePlayer : public TObjBase, public TObjKindCount<TObjRopePlayer> {
 public:
  TObjRopePlayer(ov::_sSerial::_sMatrix34* matrix, int player);
  ~TObjRopePlayer() override;
  void calc() override;

  ov::_sSerial::_sMatrix34* m_pMatrix;  // hung from, not owned
  int m_iPlayer;                        // 1 or 2

};

// The gun strap of player 1 / player 2 hanging from m; its task id, -1 when
// none was made. Logged as "new_ObjRopePlayer_ArmsGunDecoration01()" / "...02()".
int new_ObjRopePlayer_ArmsGunDecoration01(ov::_sSerial::_sMatrix34* m);
int new_ObjRopePlayer_ArmsGunDecoration02(ov::_sSerial::_sMatrix34* m);
