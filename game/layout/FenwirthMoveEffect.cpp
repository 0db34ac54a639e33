#include <cmath>

#include "engine/runtime/System.h"
#include "game/layout/FNScene.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Vehicle.h"

using ov::_sSerial::_sVector3d;

void vrbFenwirth::beginMoveEffect(acpVehicle* vehicle) {
  if (vehicle == nullptr) return;
  if (g_pFNScene != nullptr && !g_pFNScene->m_bIdle) return;
  const u32 frame = ov::_sSystem::ulCount;
  const _sVector3d p = vehicle->m_vPos;
  // Started as every game effect is: placed by value, marked as an effect
  // (draw group 0) so that effectDelete and the crowded table's reuse apply.
  const auto start = [this](const char* name, const _sVector3d& at, const _sVector3d& dir) {
    const int slot = set(getDataNo(name, 0), at, dir, MOVE_POS_DIR, 0);
    if (slot >= 0 && slot < kSlotNum) m_slot[slot].iDrawGroup = 0;
  };
  switch (vehicle->m_iKind) {
    case acpVehicle::KIND_BOAT: {
      vehicle->m_vVelocity.y = 0.0f;
      const _sVector3d u = vehicle->m_vVelocity;
      if (frame % 7 == 0 && std::sqrt(u.x * u.x + u.z * u.z) != 0.0f) {
        start("ny_boatside01.fnr", p + u, u);
        start("ny_boatback01.fnr", p + u, u);
      }
      break;
    }
    case acpVehicle::KIND_TUBE: {
      const _sVector3d u = vehicle->m_vVelocity;
      if (frame % 13 == 0 && ov::_sSerial::length(u) != 0.0f) start("mn_slope01.fnr", p, u);
      break;
    }
    case acpVehicle::KIND_HELI:
      if (frame % 480 == 0) start("mn_splashwave01.fnr", {p.x, 0.0f, p.z}, _sVector3d::zero);
      break;
    default: break;
  }
}
