// The two pieces every boss filters its damage with, in its own order: a
// token for damage that did not come through an open sight, and a floor
// the life may not pass through shots.
//
// Plain functions, any thread.
#pragma once

// The token when the damage did not come through an open sight, else the
// damage itself.
float vrbBossTokenDamage(float damage, bool throughOpenSight, float token);

// The damage cut so that the life stays at floorRatio x lifeMax: life -
// floor when the shot would pass it. Never negative: a life already at or
// below the floor takes nothing (it is never healed).
float vrbBossFloorDamage(float damage, float life, float lifeMax, float floorRatio);
