// Shadow roles. A model takes part in the shadows through a three-byte
// descriptor placed on its render states or on the model itself, in the
// engine's user word of each (_sState::pUserData, _sModel::pUserData): casts
// a shadow, receives shadows, shadows itself, each 0 or 1. The render layers
// read it to route the casters of a frame into the shadow layers: a caster
// that shadows itself is drawn into the shadow map by layer 11, one that does
// not by layer 9 (after layer 10 drew the scene without it).
//
// The descriptors are the four constants below; code points at them and
// never owns or changes one.
#pragma once

#include "base/platform/Types.h"

struct ShadowUserData {
  u8 ucCaster;
  u8 ucReceiver;
  u8 ucSelfShadow;
};
static_assert(sizeof(ShadowUserData) == 3);

inline constexpr ShadowUserData SUD_SCSR{1, 1, 1};     // caster and receiver
inline constexpr ShadowUserData SUD_SCND{1, 0, 1};     // caster only
inline constexpr ShadowUserData SUD_NDSR{0, 1, 1};     // receiver only
inline constexpr ShadowUserData SUD_SCSR_NS{1, 1, 0};  // caster and receiver without self-shadow

// The descriptor a user word holds (null: none).
inline const ShadowUserData* shadowUserData(void* word) { return static_cast<const ShadowUserData*>(word); }
