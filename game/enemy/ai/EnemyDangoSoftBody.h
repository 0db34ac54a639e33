// The soft body of the crawling species (dango, leech): one point mass per
// node of a model's bone branch, a spring from each mass to the one before,
// and a line-tree segment per node aiming at its mass, so the spine bends
// after the masses; and the writhe, the crawling sway that keeps the head
// of the soft body on the physics body, with one parameter set per species.
//
//   VRBEnemySoftBody::build(msd, line, tree, "i_spine_7_mass_02", values);
//   // every frame: body.calc(); msd.calc(); tree.update(); line.update();
//
// The branch follows first children from the root node. The set holds at
// most VrbObjModuleMSD::kMaxMass masses: a longer branch stops there (the
// set says so once on the console) and is never written past. A model
// without the root node gives no soft body: every step here that touches
// masses does nothing on an empty set.
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/object/ObjModuleLineTree.h"
#include "game/object/ObjModuleMass.h"
#include "game/object/ObjPhysicsCore.h"

namespace ov {
class _sTree;
}

// The values every mass and spring of a fresh soft body gets.
struct VRBSoftBodyValues {
  float mass;
  float damping;
  float restitution;
  float friction;
  float friction2;
  float spring;
  float springDamping;
};

// The crawling sway of a species: the sway reaches `swing` x speed radians
// (at most 1) and its phase grows by speed x `time` a second.
struct VRBWritheParams {
  float swing;
  float time;
};

namespace VRBEnemySoftBody {

// Masses (radius 0) at the world positions of the branch's nodes, springs
// between neighbours at their present distance, and the line tree over the
// branch; returns the number of masses (0 without the root node).
int build(VrbObjModuleMSD& msd, VrbObjModuleLineTree& line, ov::_sTree* tree, const char* rootNode,
          const VRBSoftBodyValues& values);
// Every spring's rest length times `scale`.
void scaleRestLength(VrbObjModuleMSD& msd, float scale);
// The head: the first mass on the body's position, the second one spring's
// rest length behind it along the body's local -z.
void headFollowsBody(VrbObjModuleMSD& msd, const VrbObjModulePhysicsCore& body);
// Cancels the masses' constant acceleration for the sub-steps the set ran
// in its last frame.
void cancelGravity(VrbObjModuleMSD& msd);
// The soft body restarts from the animated pose: each mass on its segment's
// bone, at rest.
void restartFromPose(VrbObjModuleMSD& msd, VrbObjModuleLineTree& line);
// Registers every mass in the separation terminal under `taskId`.
void registerMasses(VrbObjModuleMSD& msd, int taskId);
// The sway of one frame: the body turned about its local y axis by
// sin(phase) x min(1, speed x swing); the head follows; the phase grows.
void writhe(VrbObjModulePhysicsCore& body, VrbObjModuleMSD& msd, float* phase, const VRBWritheParams& params);

}  // namespace VRBEnemySoftBody
