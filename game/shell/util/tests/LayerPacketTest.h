// A test fixture over the render layers' queued packets: the presentation
// objects in their start-up order (PresentationStack.h), a primitive work
// buffer, a 640 x 480 window, and readers of the packets the debug drawing
// queues in layer 8. Header only.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/math/Vertex.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/ScenePacket.h"
#include "engine/runtime/System.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/presentation/tests/PresentationStack.h"
#include "game/shell/util/DebugDraw.h"

namespace vrtest {

class LayerPacketTest : public testing::Test {
 protected:
  void SetUp() override {
    ov::_sSystem::ulWindowSizeX = 640;
    ov::_sSystem::ulWindowSizeY = 480;
    ov::_sPrimitive::initializeWorkBuffer(0x40000, 0x800);
    newFrame();
  }
  void TearDown() override {
    ov::_sPrimitive::terminateWorkBuffer();
    ov::_sPrimitive::resetCurrentState();
    ov::_sScene::bPacketOverflowIgnore = false;
    g_iSceneManagerID = 8;
  }

  // The buffers rewound as the draw phase leaves them, then the game's
  // frame start.
  void newFrame() {
    ov::_sScene::initializePacket();
    ov::_sPrimitive::reset();
    stack.frame();
    // Layer 8 begun again without the shader frame's viewport packet, so that
    // the budget counts the test's own packets.
    layer8().initializePacketList();
    layer8().beginPacketList();
  }
  ov::_sSceneManager& layer8() { return *stack.layer(8); }
  u32 packets() { return layer8().getPacketNumber(); }
  void fill(u32 n) {
    for (u32 i = 0; i < n; ++i)
      layer8().addCallBack(
          256, [](void*) {}, nullptr);
  }
  // The positions of a queued primitive (position-only vertices).
  std::vector<ov::_sSerial::_sVector3d> points(u32 packet) {
    const ov::scenePacket* p = layer8().getPacket(packet);
    std::vector<ov::_sSerial::_sVector3d> out;
    if (p == nullptr || p->kind != ov::scenePacket::kPrimitive) return out;
    const auto* v = static_cast<const ov::_sSerial::_sVertexP*>(p->primitive.vertices);
    for (u32 i = 0; i < p->primitive.count; ++i) out.push_back({v[i].position.x, v[i].position.y, v[i].position.z});
    return out;
  }
  const ov::_sAttribute& attribute(u32 packet) { return *layer8().getPacket(packet)->primitive.attribute; }

  PresentationStack stack;
};

inline void expectPoints(const std::vector<ov::_sSerial::_sVector3d>& got,
                         const std::vector<ov::_sSerial::_sVector3d>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-4) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-4) << i;
    EXPECT_NEAR(got[i].z, want[i].z, 1e-4) << i;
  }
}

}  // namespace vrtest
