// Small collision blocks and helpers shared by the collision tests: the
// messages the console prints, vectors and a block built from triangles.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "game/collision/CollisionData.h"
#include "game/collision/tools/BlockBuilder.h"
#include "game/shell/debug/Console.h"

namespace vrtest {

using V3 = ov::_sSerial::_sVector3d;

inline s32 floatWord(f32 value) {
  s32 w;
  std::memcpy(&w, &value, 4);
  return w;
}
inline u32 floatBits(f32 value) { return static_cast<u32>(floatWord(value)); }

// Console messages of the collision code, collected while the fixture lives.
class CollisionConsole : public testing::Test {
 protected:
  void SetUp() override {
    *g_dbgConsole.getDebugOutFlag() = true;
    nlSetDoubleSide(0);
    nlCollisionSearchInit(nullptr);
  }
  void TearDown() override {
    *g_dbgConsole.getDebugOutFlag() = false;
    nlSetDoubleSide(0);
  }
  // How many messages contain the text.
  int count(const std::string& text) const {
    int n = 0;
    for (const std::string& line : m_console.lines()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  ConsoleCapture m_console;
};

// The address of record i of group g of a block (walked by the count words).
inline const tagNL_COLLI_PLANE* planeAt(const std::vector<s32>& block, int g, int i) {
  const s32* at = block.data() + 7;
  for (int k = 0; k < g; ++k) {
    const u32 word = static_cast<u32>(at[0]);
    at += 8 + (word & vrbColli::kCountMask) * ((word & vrbColli::kVertexColourBit) != 0 ? 17 : 14);
  }
  const u32 word = static_cast<u32>(at[0]);
  return reinterpret_cast<const tagNL_COLLI_PLANE*>(at + 8 + i * ((word & vrbColli::kVertexColourBit) != 0 ? 17 : 14));
}

}  // namespace vrtest
