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
//   const int strap = new_ObjRopePlayer_ArmsGunDecoration01(gunBoneWorld);
//
// The tension-mass decorations: game/object/ObjTensionalMass.h; the gun
// straps: game/object/ObjMsdRope.h.
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjMsdRope.h"
#include "game/object/ObjPhysicsCore.h"
#include "game/object/ObjTensionalMass.h"
