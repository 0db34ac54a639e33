// What the shot tasks share: the pause rule, what they read of the camera,
// the vehicle and the players at firing, their check module set-up, the
// aim band of the cues, the muzzle flashes and the shot records.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/collision/CollisionCheckModule.h"
#include "game/player/PlayerShot.h"
#include "game/player/ShotMath.h"

namespace shotlocal {

using shotmath::M34;
using shotmath::V3;

// The shots' mask: every type but ENEMYLAND, ENEMYWALL and CAMLAND.
inline constexpr s32 kShotMask = ~0xE000;
inline constexpr s32 kThrough = 0x10000;

// The debug pause without a step, or the continue pause.
bool paused();
// Camera 2's orientation (camera space to world), the identity without it.
M34 cameraOrientation();
// The vehicle's displacement of its latest frame; zero without a vehicle.
V3 vehicleVelocity();
// The player's aim ray in camera space (screen-pixel units).
V3 aim(int player);
// The player's muzzle point and shot origin (player 2's for index 1).
V3* muzzle(int player);
const V3& origin(int player);
// The window height in pixels.
float windowHeight();
// The aim band of the oar and slingshot cues: 0 low, 1 middle, 2 high.
// Kept within 0 to 2 when the aim lies outside the window (the debug
// mouse), where the cue tables end.
int aimBand(int player);
// Fills the check module of a player's weapon.
void setUpCheck(VRBCollisionCheckModule& check, int player, float power, s32 shotId);
// Starts a muzzle flash layout following `pos`, pointing along `dir`, in
// the effects draw group; its slot, or -1 when it did not start.
int startFlash(const char* name, V3* pos, const V3& dir);
// Adds a record of a constructed shot.
void record(PlayerShotRecord::Kind kind, std::initializer_list<double> args);

}  // namespace shotlocal
