// The layout table's side of the target sights: each sight owns a reticle
// slot and a timer-ring slot, placed by the sight's own step (move type 6).

#include "engine/runtime/System.h"
#include "game/layout/Fenwirth.h"
#include "game/player/SightBase.h"
#include "game/shell/debug/Console.h"

namespace {

constexpr int kReticleTrunk = 17;
constexpr int kTimerTrunk = 16;
// The reticle's drawn size at scale 1, in layout units.
constexpr float kReticleSize = 88.32f;

}  // namespace

void vrbFenwirth::initSight(VRBSightEntry* sight) {
  const int data = getDataNo("ok_sp_game.fnr", 0);
  const int slots[2] = {set(data, MOVE_OWNER, kReticleTrunk), set(data, MOVE_OWNER, kTimerTrunk)};
  for (int i = 0; i < 2; ++i) {
    const int slot = slots[i] >= 0 && slots[i] < kSlotNum ? slots[i] : -1;
    if (slot >= 0) m_slot[slot].bVisible = false;
    (i == 0 ? sight->reticleSlot : sight->timerSlot) = slot;
  }
  sight->layoutPos = {0, 0, 0};
  sight->layoutDir = {0, 0, 0};
}

void vrbFenwirth::calcSight(VRBSightEntry* sight, float scale, float /*timer*/) {
  const bool shown = sight->on && sight->life >= 0.0f;
  if (shown) {
    sight->layoutPos = {sight->screenPos.x - static_cast<f32>(ov::_sSystem::ulWindowSizeX) / 2,
                        static_cast<f32>(ov::_sSystem::ulWindowSizeY) / 2 - sight->screenPos.y, 0};
    sight->reticleScale = scale / kReticleSize;
  }
  for (const s32 slot : {sight->reticleSlot, sight->timerSlot}) {
    if (slot < 0 || slot >= kSlotNum) continue;
    SSlot& s = m_slot[slot];
    s.bVisible = shown;
    if (!shown) continue;
    s.vPos = sight->layoutPos;
    s.vDir = sight->layoutDir;
    s.fScale = sight->reticleScale;
    s.color[0] = sight->color.b;
    s.color[1] = sight->color.g;
    s.color[2] = sight->color.r;
    s.color[3] = sight->color.a;
  }
}

void vrbFenwirth::delSight(VRBSightEntry* sight) {
  if (sight->reticleSlot < 0) {
    g_dbgConsole.errPrintf("sight type=0\n");
  } else {
    del(sight->reticleSlot);
  }
  if (sight->timerSlot < 0) {
    g_dbgConsole.errPrintf("sight timer type=0\n");
  } else {
    del(sight->timerSlot);
  }
  sight->reticleSlot = -1;
  sight->timerSlot = -1;
}
