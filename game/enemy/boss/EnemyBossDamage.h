// The two pieces every boss filters its damage with, in its own order: a
// token for damage that did not come through an open sight, and a floor
// the life may not pass through shots.
//
// With them, the two tests the bosses pick a hit reaction by: the side the
// shot came from and what kind of joint it hit.
//
// Plain functions, any thread.
#pragma once

#include "engine/math/Vector.h"

// The token when the damage did not come through an open sight, else the
// damage itself.
float vrbBossTokenDamage(float damage, bool throughOpenSight, float token);

// The damage cut so that the life stays at floorRatio x lifeMax: life -
// floor when the shot would pass it. Never negative: a life already at or
// below the floor takes nothing (it is never healed).
float vrbBossFloorDamage(float damage, float life, float lifeMax, float floorRatio);

// Whether a shot along `direction` came from the boss's left: its direction
// has a positive component along the boss's left vector.
bool vrbBossShotFromLeft(const ov::_sSerial::_sVector3d& direction, const ov::_sSerial::_sVector3d& left);

// The kind of joint a sight sits on, by its name: the head's ("eye", "neck"
// or "mouth", tested first), a limb's ("elbow" or "collar"), or any other
// (a null name too).
enum class VRBBossJointKind { HEAD, LIMB, OTHER };
VRBBossJointKind vrbBossJointKind(const char* name);
