// The allied jeep's debug aids as packets of layer 8: the three axes of a
// matrix as 2D lines from a screen point, and one wide world-space line in
// a colour whose channels are held to 255.
#include <gtest/gtest.h>

// The vertex formats come before the window system's headers, whose macros
// (None) clash with their names.
#include "engine/math/Vertex.h"

#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/shell/util/DebugDraw.h"
#include "game/shell/util/tests/LayerPacketTest.h"
#include "game/stage/VehicleAlly.h"

namespace vehicle_ally_debug_test {

namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
using vrtest::expectPoints;

class VehicleAllyDebug : public vrtest::LayerPacketTest {
 protected:
  void SetUp() override {
    LayerPacketTest::SetUp();
    m_tasks.initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    m_ally = new TVehicleAlly;
  }
  void TearDown() override {
    m_ally->terminate();
    LayerPacketTest::TearDown();
  }
  _acpTaskManager m_tasks;
  TVehicleAlly* m_ally = nullptr;
};

TEST_F(VehicleAllyDebug, AxesAreDrawnFromTheScreenPointWithTheirHeightNegated) {
  _sMatrix34 m = _sMatrix34::unit;
  TVehicleAlly::turnYaw(m, 0.5f);
  m_ally->drawMatAxel(m, 100, 200, 10);
  ASSERT_EQ(packets(), 3u);
  const u32 colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  for (u32 axis = 0; axis < 3; ++axis) {
    expectPoints(points(axis), {{100, 200, 0}, {100 + 10 * m.m[0][axis], 200 - 10 * m.m[1][axis], 0}});
    EXPECT_EQ(attribute(axis).ulColor, colours[axis]) << axis;
  }
}

TEST_F(VehicleAllyDebug, AWideLineHoldsItsColourChannelsTo255) {
  m_ally->drawLine3DW({0, 0, -10}, {10, 0, -10}, _sMatrix34::unit, 2, 300, -5, 128, 999);
  ASSERT_EQ(packets(), 1u);
  expectPoints(points(0), {{0, 2, -10}, {10, 2, -10}, {0, -2, -10}, {10, -2, -10}});
  EXPECT_EQ(attribute(0).ulColor, 0xFFFF0080u);
  EXPECT_EQ(ov::_sPrimitive::pSceneManagerCurrent, nullptr) << "the drawer's state is reset";
}

}  // namespace

}  // namespace vehicle_ally_debug_test
