// What a stalactite and a sighted signboard part do alike each frame: the
// shots that reach the piece through its sight's sphere or its collision
// model wear the sight down; when the sight breaks the piece breaks for
// points, and when the ride reaches it with no sight left it crashes onto
// the ride. The pieces give their rows (points, damage, effect) and keep
// their own states.
//
//   const osopiece::Frame f = osopiece::takeShots(oso, sight, module, sightPoint, &state);
//   if (f.outcome == osopiece::Outcome::kBroken) { osopiece::scoreBreak(...); effect; return; }
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/object/breakable/Oso.h"
#include "game/object/breakable/OsoSightModule.h"

namespace VRBPal {
class CollisionObject;
}  // namespace VRBPal

namespace osopiece {

inline constexpr int kBreakTimer = 600;  // frames a broken piece stays

// What a piece keeps per state: the collision object of that state (none
// for the broken one) and the model shown in it.
struct StateRecord {
  VRBPal::CollisionObject* collision = nullptr;
  int work0 = 0;
  int modelIndex = 0;
  int work1 = 0;
};

// Both players entering or in play (status 3 or 4): the pieces' sights get
// twice the life.
bool twoPlayers();

// The bank's collision object of the file when it is one (of the
// collision-object class or derived); null otherwise.
VRBPal::CollisionObject* loadCollision(const char* file);

// The piece's body set up: the object as entry 0, no automatic hit clear
// (the piece reads the hit after the module's frame), following the matrix,
// run once.
void initBody(OsoCollisionModule& module, VRBPal::CollisionObject* object, const ov::_sSerial::_sMatrix34* matrix);

enum class Outcome {
  kNone,     // nothing that ends the frame; the sight runs
  kBroken,   // the sight broke: the piece breaks for the scorer's points
  kCrashed,  // the ride reached it intact: it falls onto the ride
};

struct Frame {
  Outcome outcome = Outcome::kNone;
  VRBCollisionGridModule* scorer = nullptr;  // the module whose shot broke it
};

// One intact piece's shots of this frame. A hit on the sight's sphere
// (the piece's hit position becomes sightPoint) or else on the collision
// model (its recorded hit position) counts as a combo hit, wears the sight
// down through the sight's circle and is recorded in sight 0's score; the
// module's hit flags are cleared. When no sight stays valid, *state drops
// by one and the piece breaks on reaching 1. With no valid sight and the
// ride within the after-collided distance the piece crashes.
Frame takeShots(VRBOso& oso, VRBOsoSightModule& sight, OsoCollisionModule& module,
                const ov::_sSerial::_sVector3d& sightPoint, int* state);

// A shot-down piece's common steps: sight 0's kill report, the points to
// the scorer's player, the body unlinked, every bullet mark of the game
// flagged for deletion, the break timer, the scorer's hit cleared.
void scoreBreak(VRBOso& oso, VRBOsoSightModule& sight, OsoCollisionModule& module, VRBCollisionGridModule* scorer,
                int points);
// A crashing piece's common steps before its effect: state 1, the body
// unlinked, every bullet mark flagged, the break timer.
void crash(VRBOso& oso, int* state, OsoCollisionModule& module);
// The crash's damage to the players.
void hurtPlayers(float damage);

// The translation of m and m's z axis.
ov::_sSerial::_sVector3d translationOf(const ov::_sSerial::_sMatrix34& m);
ov::_sSerial::_sVector3d zAxisOf(const ov::_sSerial::_sMatrix34& m);

}  // namespace osopiece
