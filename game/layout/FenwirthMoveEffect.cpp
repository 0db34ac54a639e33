// Effects of movement: enemies' dust and splashes by ground, their jumps,
// and the ride vehicle's wakes.

#include <algorithm>
#include <cmath>

#include "engine/runtime/System.h"
#include "game/enemy/EnemyBase.h"
#include "game/layout/FNScene.h"
#include "game/layout/Fenwirth.h"
#include "game/layout/FenwirthEffectTables.h"
#include "game/player/Vehicle.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sVector3d;
using namespace fenwirth_effect;

// Picks movement effects and hands them to startEffect: enemy moves are looked up in kMove by kind
// and ground, while vehicle wakes are timed by the global frame counter. This overload only
// supplies a zero direction to beginMoveEffectPV. Enemy jumps start nothing and at most print a
// message.
void vrbFenwirth::beginMoveEffectP(VRBEnemyBase* enemy, int ground, const _sVector3d& pos) {
  beginMoveEffectPV(enemy, ground, pos, _sVector3d::zero);
}

void vrbFenwirth::beginMoveEffectPV(VRBEnemyBase* enemy, int ground, const _sVector3d& pos, const _sVector3d& dir) {
  // A null enemy becomes kind -1, which no row has, so it ends at the message.
  const int kind = enemy != nullptr ? enemy->getKind() : -1;
  // The range test keeps the shift defined; an out-of-range ground gives no bits and can match
  // only kAnyGround rows. Kind 23 on ground 10 gives 0x400 and takes the row for 5 and 10.
  const u32 bit = ground >= 0 && ground < 32 ? fenwirth_effect::ground(ground) : 0u;
  for (const MoveRow& row : kMove) {
    if (row.kind == kind && (row.grounds == kAnyGround || (row.grounds & bit) != 0)) {
      startEffect(row.file, pos, dir);
      return;
    }
  }
  g_dbgConsole.errPrintf("no move effect\n");
}

void vrbFenwirth::beginJampEffect(VRBEnemyBase* enemy) {
  const int kind = enemy != nullptr ? enemy->getKind() : -1;
  if (std::find(std::begin(kQuietJumpKinds), std::end(kQuietJumpKinds), kind) == std::end(kQuietJumpKinds)) {
    g_dbgConsole.errPrintf("no jamp effect\n");
  }
}

void vrbFenwirth::beginMoveEffect(acpVehicle* vehicle) {
  if (vehicle == nullptr) return;
  // A missing scene does not block wakes; only a scene that is not idle does.
  if (g_pFNScene != nullptr && !g_pFNScene->m_bIdle) return;
  const u32 frame = ov::_sSystem::ulCount;
  const _sVector3d p = vehicle->m_vPos;
  switch (vehicle->m_iKind) {
    case acpVehicle::KIND_BOAT: {
      // This changes the vehicle itself, on every call that gets here, not just on effect frames.
      vehicle->m_vVelocity.y = 0.0f;
      const _sVector3d u = vehicle->m_vVelocity;
      if (frame % 7 == 0 && std::sqrt(u.x * u.x + u.z * u.z) != 0.0f) {
        startEffect("ny_boatside01.fnr", p + u, u);
        startEffect("ny_boatback01.fnr", p + u, u);
      }
      break;
    }
    case acpVehicle::KIND_TUBE: {
      const _sVector3d u = vehicle->m_vVelocity;
      if (frame % 13 == 0 && ov::_sSerial::length(u) != 0.0f) startEffect("mn_slope01.fnr", p, u);
      break;
    }
    case acpVehicle::KIND_HELI:
      if (frame % 480 == 0) startEffect("mn_splashwave01.fnr", {p.x, 0.0f, p.z}, _sVector3d::zero);
      break;
    default: break;
  }
}
