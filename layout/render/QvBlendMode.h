// The layout tool's blend modes (1 to 9) as the engine's blend factors of an
// additive operation, and as the blend class an engine primitive takes
// (_sAttribute's blend index: 0 alpha, 1 additive, 2 multiplicative, 3
// inverted destination); mode 0 and modes past 9 stand for no blend function
// and class 0. The one table behind QvEnv::ExecBlendMode,
// VudFenwirthSystem::toOVBlendModeAndFactor and the immediate primitives.
#pragma once

#include <iterator>

#include "base/platform/Types.h"
#include "engine/runtime/Scene.h"

struct QvBlendFactors {
  bool set;
  ov::_sScene::BLEND_FACTOR source, destination;
  u32 primitiveClass;
};

// mode | factors set | source | destination | primitive class
inline constexpr QvBlendFactors kQvBlendModes[] = {
    /* 0 */ {false, ov::_sScene::BLEND_ZERO, ov::_sScene::BLEND_ZERO, 0},
    /* 1 */ {true, ov::_sScene::BLEND_SRC_COLOR, ov::_sScene::BLEND_ZERO, 0},
    /* 2 */ {true, ov::_sScene::BLEND_ZERO, ov::_sScene::BLEND_DST_COLOR, 0},
    /* 3 */ {true, ov::_sScene::BLEND_SRC_ALPHA, ov::_sScene::BLEND_INV_SRC_ALPHA, 0},
    /* 4 */ {true, ov::_sScene::BLEND_SRC_ALPHA, ov::_sScene::BLEND_ONE, 1},
    /* 5 */ {true, ov::_sScene::BLEND_ZERO, ov::_sScene::BLEND_SRC_COLOR, 2},
    /* 6 */ {true, ov::_sScene::BLEND_ZERO, ov::_sScene::BLEND_SRC_COLOR, 2},
    /* 7 */ {true, ov::_sScene::BLEND_INV_DST_COLOR, ov::_sScene::BLEND_ZERO, 3},
    /* 8 */ {true, ov::_sScene::BLEND_DST_ALPHA, ov::_sScene::BLEND_INV_DST_ALPHA, 0},
    /* 9 */ {true, ov::_sScene::BLEND_DST_ALPHA, ov::_sScene::BLEND_ONE, 0},
};
static_assert(std::size(kQvBlendModes) == 10, "tool blend modes 0 to 9");

// The factors of a mode, or null when it sets none.
constexpr const QvBlendFactors* QvBlendFactorsOf(u32 mode) {
  return mode < std::size(kQvBlendModes) && kQvBlendModes[mode].set ? &kQvBlendModes[mode] : nullptr;
}

// The engine primitive's blend class of a mode; 0 for modes past the table.
constexpr u32 QvBlendClassOf(u32 mode) {
  return mode < std::size(kQvBlendModes) ? kQvBlendModes[mode].primitiveClass : 0;
}
