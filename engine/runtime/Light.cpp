/*
 * Keeps the global light table and the compact record of active lights in step. initialize puts a
 * light in the table; enable then calls attach or detach, which edit the slot list and have
 * recount rebuild the summary bytes. The record holds slots, not pointers, and kinds are looked up
 * through the table, so a light must be in the table before it is enabled.
 */
#include "engine/runtime/Light.h"

#include "engine/core/Debug.h"
#include "engine/runtime/Scene.h"

namespace ov {

_sLight::LIGHT_INFO _sLight::LightInfo = {};

namespace {

bool inTable(u32 slot) { return slot < _sScene::kLights; }

u32 kindOfSlot(u32 slot) {
  _sLight* light = _sLight::get(slot);
  return light != nullptr ? light->ulKind : 0;
}

// Bytes 0, 2 and 3 over the first ucCount entries. A kind-1 light at position
// 1, 2 or 3 adds 5 - position to the code, a kind-2 light 1, so that the code
// names the mix of kinds: k1 = 0 or 1 gives k2, k1 = 2 gives 4 + k2, k1 = 3
// gives 7 + k2, and four kind-1 lights give 9.
void recount(_sLight::LIGHT_INFO& info) {
  info.ucCode = 0;
  info.ucKind1 = 0;
  info.ucKind12 = 0;
  for (u32 j = 0; j < info.ucCount && j < _sLight::kMaxActive; ++j) {
    u32 kind = kindOfSlot(info.ucSlot[j]);
    if (kind == 1) {
      ++info.ucKind1;
      ++info.ucKind12;
      if (j >= 1) info.ucCode = static_cast<u8>(info.ucCode + 5 - j);
    } else if (kind == 2) {
      ++info.ucKind12;
      info.ucCode = static_cast<u8>(info.ucCode + 1);
    }
  }
}

bool isActive(const _sLight::LIGHT_INFO& info, u32 slot) {
  for (u32 j = 0; j < info.ucCount; ++j) {
    if (info.ucSlot[j] == slot) return true;
  }
  return false;
}

}  // namespace

_sLight* _sLight::get(u32 slot) { return inTable(slot) ? _sScene::pLightList[slot] : nullptr; }

void _sLight::entry(u32 slot, _sLight* light) {
  if (inTable(slot)) _sScene::pLightList[slot] = light;
}

void _sLight::erase(u32 slot) { entry(slot, nullptr); }

void _sLight::initialize(u32 kind, u32 slot) {
  if (slot == 0) {
    // When no slot is free the loop stops at kLights, which the table check below turns into slot
    // 0, meaning no slot.
    for (slot = 1; slot < _sScene::kLights && _sScene::pLightList[slot] != nullptr; ++slot) {
    }
  }
  if (!inTable(slot)) {
    _sDebug::putConsole("[_sLight] no free slot for a light (slot %u).", slot);
    slot = 0;
  }
  ulSlot = slot;
  if (slot != 0) entry(slot, this);
  ulKind = kind;
}

void _sLight::attach() {
  LIGHT_INFO& info = LightInfo;
  if (info.ucCount >= kMaxActive || isActive(info, ulSlot)) return;
  u8 candidates[kMaxActive];
  u32 count = info.ucCount;
  for (u32 j = 0; j < count; ++j) candidates[j] = info.ucSlot[j];
  candidates[count++] = static_cast<u8>(ulSlot);

  u32 placed = 0;
  // One pass per kind keeps kind 1 in front and the order within a kind. Active slots 3 (kind 1)
  // and 5 (kind 2) plus a new 7 (kind 1) become 3, 7, 5, and recount gives code 4 + 1 = 5.
  for (u32 kind = 1; kind <= 2; ++kind) {
    for (u32 j = 0; j < count; ++j) {
      if (kindOfSlot(candidates[j]) == kind) info.ucSlot[placed++] = candidates[j];
    }
  }
  info.ucCount = static_cast<u8>(info.ucCount + 1);
  recount(info);
}

void _sLight::detach() {
  LIGHT_INFO& info = LightInfo;
  for (u32 j = 0; j < info.ucCount; ++j) {
    if (info.ucSlot[j] != ulSlot) continue;
    // Closes the gap so that the first ucCount entries stay contiguous.
    for (u32 k = j + 1; k < info.ucCount; ++k) info.ucSlot[k - 1] = info.ucSlot[k];
    info.ucCount = static_cast<u8>(info.ucCount - 1);
    break;
  }
  recount(info);
}

void _sLight::enable(bool on) {
  if (on == bEnable) return;
  if (on) {
    attach();
  } else {
    detach();
  }
  // Set even for a refused light; disabling it later finds no entry to remove and changes no slot.
  bEnable = on;
}

void _sLight::terminate() {
  // detach and erase both use ulSlot, so the fields are cleared after them.
  if (bEnable) detach();
  if (ulSlot != 0) erase(ulSlot);
  ulKind = 0;
  ulSlot = 0;
  bEnable = false;
}

}  // namespace ov
