// What the player's files share: the layout-slot helpers and the few game
// states the player reads.
#pragma once

#include "engine/runtime/System.h"
#include "game/layout/FNScene.h"
#include "game/layout/Fenwirth.h"
#include "platform/arcade/game/Coin.h"

namespace playerlocal {

// A slot of the layout table that holds something; any negative value (and
// a missing table) means no slot.
inline vrbFenwirth::SSlot* slotOf(int slot) {
  if (g_pFenwirth == nullptr || slot < 0 || slot >= vrbFenwirth::kSlotNum) return nullptr;
  return &g_pFenwirth->m_slot[slot];
}
inline void show(int slot, bool on) {
  if (vrbFenwirth::SSlot* s = slotOf(slot)) s->bVisible = on;
}
// Frees the slot when it is one; the member becomes -1 either way.
inline void release(s32& slot) {
  if (slotOf(slot) != nullptr) g_pFenwirth->del(slot);
  slot = -1;
}

inline f32 windowWidth() { return static_cast<f32>(ov::_sSystem::ulWindowSizeX); }
inline f32 windowHeight() { return static_cast<f32>(ov::_sSystem::ulWindowSizeY); }
// A game is running (the coin handler's in-game flag).
inline bool inGame() { return g_pCoin != nullptr && g_pCoin->flag; }
// The story-scene player is idle (no player: nothing plays).
inline bool sceneIdle() { return g_pFNScene == nullptr || g_pFNScene->m_iState == vrbFNScene::kStateIdle; }

}  // namespace playerlocal
