// The body debug view as packets queued on render layer 8: circles of ten
// segments facing the layer's camera, yellow while linked and red
// otherwise, a capsule's two side lines, and the correction line only in
// front of the camera.
#include <gtest/gtest.h>

#include <vector>

#include "game/collision/BodyCollision.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/util/tests/LayerPacketTest.h"

namespace body_debug_view_test {

namespace {

using ov::_sSerial::_sColor8;
using ov::_sSerial::_sMatrix34;
using V3 = ov::_sSerial::_sVector3d;

class BodyDebugView : public vrtest::LayerPacketTest {
 protected:
  // The layer's camera at the origin looking down -z.
  void SetUp() override {
    LayerPacketTest::SetUp();
    auto* camera = dynamic_cast<acpCamera*>(layer8().getAttachedCamera());
    ASSERT_NE(camera, nullptr);
    camera->m_mtxViewInv = _sMatrix34::unit;
  }
};

TEST_F(BodyDebugView, CirclesSidesAndTheCorrection) {
  const struct {
    const char* name;
    bool capsule;
    V3 at;
    s32 state;
    u32 packets;  // circles, side lines, correction line
    u32 colour;
  } rows[] = {
      {"a linked sphere in front", false, {0, 0, -10}, 1, 2, _sColor8::yellow.argb()},
      {"a touched sphere behind", false, {0, 0, 10}, 2, 1, _sColor8::red.argb()},
      {"a capsule in front", true, {0, 0, -10}, 0, 5, _sColor8::red.argb()},
  };
  for (const auto& row : rows) {
    newFrame();
    VRBBodyCollisionModule body;
    if (row.capsule) {
      body.initCapsule(2, {4, 0, 0});
    } else {
      body.initSphere(2);
    }
    body.m_vecPos = row.at;
    body.m_vecLastCorrect = {1, 0, 0};
    body.setState(static_cast<VRBBodyCollisionModule::STATE>(row.state));
    body.draw();
    ASSERT_EQ(packets(), row.packets) << row.name;
    EXPECT_EQ(points(0).size(), 11u) << row.name;  // ten segments, closed
    EXPECT_EQ(attribute(0).ulColor, row.colour) << row.name;
    const std::vector<V3> first = points(0);
    EXPECT_NEAR(first[0].x * first[0].x + first[0].y * first[0].y, 4, 1e-4) << row.name;  // radius 2 in its plane
    if (row.packets % 2 == 0 || row.capsule) {
      EXPECT_EQ(points(row.packets - 1), (std::vector<V3>{row.at, V3{row.at.x + 1, row.at.y, row.at.z}})) << row.name;
    }
  }
  // A disabled body draws nothing.
  newFrame();
  VRBBodyCollisionModule idle;
  idle.draw();
  EXPECT_EQ(packets(), 0u);
}

}  // namespace

}  // namespace body_debug_view_test
