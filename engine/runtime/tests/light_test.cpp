/*
 * Checks how lights enter and leave the static active-light record and the scene's slot table,
 * both of which outlive a single light. The fixture's make() creates a light and registers it in a
 * slot, enable() or terminate() then changes the record, and record() or active() turns that
 * record into plain bytes for comparison. Because the state is static, the fixture empties it
 * around each test. The cases cover ordering by kind, the limit of four, the slot search and the
 * code for a mix of kinds.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/runtime/Light.h"
#include "engine/runtime/Scene.h"

namespace light_test {

namespace {

using ov::_sLight;
using ov::_sScene;

using Record = std::array<u8, 8>;

Record record() {
  const _sLight::LIGHT_INFO& i = _sLight::LightInfo;
  return {i.ucCode, i.ucCount, i.ucKind1, i.ucKind12, i.ucSlot[0], i.ucSlot[1], i.ucSlot[2], i.ucSlot[3]};
}

// The active part of the record: the four summary bytes and the slots below
// the count (the rest is meaningless).
std::vector<u8> active() {
  Record r = record();
  // A count of 3 gives 4 + 3 = 7 bytes. The count must not exceed 4, or the range would run past
  // the eight-byte array.
  return std::vector<u8>(r.begin(), r.begin() + 4 + r[1]);
}

class Lights : public testing::Test {
 protected:
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  // The table holds raw pointers, so it is emptied while m_lights still owns the lights; TearDown
  // runs before the members are destroyed.
  static void clear() {
    _sLight::LightInfo = {};
    for (auto& slot : _sScene::pLightList) slot = nullptr;
  }
  _sLight& make(u32 kind, u32 slot) {
    m_lights.push_back(std::make_unique<_sLight>());
    m_lights.back()->initialize(kind, slot);
    return *m_lights.back();
  }
  // Held by pointer so that growth of the vector leaves the addresses in the slot table, and the
  // references make() returned, valid.
  std::vector<std::unique_ptr<_sLight>> m_lights;
};

TEST_F(Lights, FourDirectionalLightsAndOneTakenOut) {
  _sLight* light[5] = {};
  for (u32 slot = 1; slot <= 4; ++slot) {
    light[slot] = &make(1, slot);
    light[slot]->enable(true);
  }
  EXPECT_EQ(record(), (Record{9, 4, 4, 4, 1, 2, 3, 4}));
  light[2]->enable(false);
  // Slot 2 leaves and the later slots close up, so 1, 2, 3, 4 becomes 1, 3, 4.
  EXPECT_EQ(active(), (std::vector<u8>{7, 3, 3, 3, 1, 3, 4}));
  EXPECT_FALSE(light[2]->bEnable);
}

TEST_F(Lights, DirectionalLightsComeFirst) {
  _sLight& second = make(2, 5);
  _sLight& first = make(1, 1);
  second.enable(true);
  first.enable(true);
  EXPECT_EQ(active(), (std::vector<u8>{1, 2, 1, 2, 1, 5}));
}

TEST_F(Lights, EnablingTwiceAndAFifthLightChangeNothing) {
  for (u32 slot = 1; slot <= 4; ++slot) make(1, slot).enable(true);
  const Record four = record();
  _sLight::get(3)->enable(true);
  _sLight::get(3)->attach();
  EXPECT_EQ(record(), four);

  _sLight& fifth = make(1, 9);
  fifth.enable(true);
  EXPECT_TRUE(fifth.bEnable);
  EXPECT_EQ(record(), four);
  // The fifth light was flagged enabled but not listed, so disabling it must not pull out one of
  // the four.
  fifth.enable(false);
  EXPECT_FALSE(fifth.bEnable);
  EXPECT_EQ(record(), four);
}

TEST_F(Lights, SlotSearchTableAndTerminate) {
  // Slot 0 asks for a search, which gives the lowest free slot from 1 up.
  _sLight& a = make(1, 0);
  EXPECT_EQ(a.ulSlot, 1u);
  _sLight& b = make(1, 0);
  EXPECT_EQ(b.ulSlot, 2u);
  _sLight& c = make(2, 0);
  EXPECT_EQ(c.ulSlot, 3u);
  EXPECT_EQ(_sLight::get(3), &c);
  EXPECT_EQ(c.ulKind, 2u);

  _sLight& d = make(1, 2);  // an explicit slot is overwritten
  EXPECT_EQ(_sLight::get(2), &d);

  a.enable(true);
  const Record before = record();
  c.terminate();  // disabled: the record stays
  EXPECT_EQ(_sLight::get(3), nullptr);
  EXPECT_EQ(record(), before);
  EXPECT_EQ(c.ulSlot, 0u);
  EXPECT_EQ(c.ulKind, 0u);
  EXPECT_EQ(make(1, 0).ulSlot, 3u);  // the freed slot is found again

  a.terminate();  // enabled: out of the active list too
  EXPECT_EQ(_sLight::get(1), nullptr);
  EXPECT_EQ(_sLight::LightInfo.ucCount, 0);
  EXPECT_FALSE(a.bEnable);

  EXPECT_EQ(_sLight::get(_sScene::kLights), nullptr);  // outside the table
}

TEST_F(Lights, AFullTableGivesNoSlot) {
  for (u32 slot = 1; slot < _sScene::kLights; ++slot) make(1, slot);
  _sLight& extra = make(1, 0);
  EXPECT_EQ(extra.ulSlot, 0u);
  EXPECT_EQ(_sLight::get(0), nullptr);
}

// The code names the mix of kinds whatever the order of activation.
TEST_F(Lights, CombinationCodeOverEveryMixOfKinds) {
  // Expected code by the number of kind-1 lights (rows) and kind-2 lights
  // (columns); -1 where the mix has more than four lights.
  const int table[5][5] = {
      {0, 1, 2, 3, 4},
      {0, 1, 2, 3, -1},
      {4, 5, 6, -1, -1},
      {7, 8, -1, -1, -1},
      {9, -1, -1, -1, -1},
  };
  for (int k1 = 0; k1 <= 4; ++k1) {
    for (int k2 = 0; k1 + k2 <= 4; ++k2) {
      for (bool kind2First : {false, true}) {
        clear();
        m_lights.clear();
        u32 slot = 10;
        auto add = [&](u32 kind, int n) {
          for (int i = 0; i < n; ++i) make(kind, slot++).enable(true);
        };
        if (kind2First) {
          add(2, k2);
          add(1, k1);
        } else {
          add(1, k1);
          add(2, k2);
        }
        const _sLight::LIGHT_INFO& info = _sLight::LightInfo;
        SCOPED_TRACE(testing::Message() << k1 << " kind 1, " << k2 << " kind 2, kind 2 first " << kind2First);
        // Codes repeat between mixes: 4 is both four kind-2 lights and two kind-1 lights, so the
        // counts below are needed to tell them apart.
        EXPECT_EQ(info.ucCode, table[k1][k2]);
        EXPECT_EQ(info.ucCount, k1 + k2);
        EXPECT_EQ(info.ucKind1, k1);
        EXPECT_EQ(info.ucKind12, k1 + k2);
        for (int j = 0; j < k1 + k2; ++j) EXPECT_EQ(_sLight::get(info.ucSlot[j])->ulKind, j < k1 ? 1u : 2u);
      }
    }
  }
}

}  // namespace

}  // namespace light_test
