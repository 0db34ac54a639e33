// The layout tool's blend modes (1 to 9) as the engine's blend factors of an
// additive operation; mode 0 and modes past 9 stand for no blend function.
// The one table behind QvEnv::ExecBlendMode and
// VudFenwirthSystem::toOVBlendModeAndFactor.
#pragma once

#include <iterator>

#include "base/platform/Types.h"
#include "engine/runtime/Scene.h"

struct QvBlendFactors {
  bool set;
  ov::_sScene::BLEND_FACTOR source, destination;
};

// mode | source | destination
inline constexpr QvBlendFactors kQvBlendModes[] = {
    /* 0 */ {false, ov::_sScene::BLEND_ZERO, ov::_sScene::BLEND_ZERO},
    /* 1 */ {true, ov::_sScene::BLEND_SRC_COLOR, ov::_sScene::BLEND_ZERO},
    /* 2 */ {true, ov::_sScene::BLEND_ZERO, ov::_sScene::BLEND_DST_COLOR},
    /* 3 */ {true, ov::_sScene::BLEND_SRC_ALPHA, ov::_sScene::BLEND_INV_SRC_ALPHA},
    /* 4 */ {true, ov::_sScene::BLEND_SRC_ALPHA, ov::_sScene::BLEND_ONE},
    /* 5 */ {true, ov::_sScene::BLEND_ZERO, ov::_sScene::BLEND_SRC_COLOR},
    /* 6 */ {true, ov::_sScene::BLEND_ZERO, ov::_sScene::BLEND_SRC_COLOR},
    /* 7 */ {true, ov::_sScene::BLEND_INV_DST_COLOR, ov::_sScene::BLEND_ZERO},
    /* 8 */ {true, ov::_sScene::BLEND_DST_ALPHA, ov::_sScene::BLEND_INV_DST_ALPHA},
    /* 9 */ {true, ov::_sScene::BLEND_DST_ALPHA, ov::_sScene::BLEND_ONE},
};
static_assert(std::size(kQvBlendModes) == 10, "tool blend modes 0 to 9");

// The factors of a mode, or null when it sets none.
constexpr const QvBlendFactors* QvBlendFactorsOf(u32 mode) {
  return mode < std::size(kQvBlendModes) && kQvBlendModes[mode].set ? &kQvBlendModes[mode] : nullptr;
}
