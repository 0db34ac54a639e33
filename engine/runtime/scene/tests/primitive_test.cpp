// Immediate primitives on the recording driver: vertex sizes, what a queued
// primitive carries, its attribute's GL state when drawn, the checked work
// buffer and attribute pool, and billboards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/ScenePacket.h"
#include "engine/runtime/System.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/scene/tests/RecordedDraw.h"

namespace primitive_test {

namespace {

using ov::_sAttribute;
using ov::_sPrimitive;
using ov::_sRender;
using ov::_sScene;
using ov::_sSceneManager;
using ov::GLRecorder;
using ov::scenePacket;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sMatrix44;

// Each set bit adds its own bytes and the sizes sum: 0x1 is 12, 0x8 adds 4 (9 gives 16), 0x20 adds
// 8 (33 gives 20), so 41 gives 24. 0x2 adds 12 and 0x10 adds 4. Bits 0x1 to 0x100 together come to
// 64 bytes. 0x200 lies outside them and counts for nothing.
TEST(PrimitiveVertexSize, SumsTheFormatBits) {
  const std::pair<u32, u32> sizes[] = {{1, 12}, {9, 16}, {33, 20}, {41, 24}, {0x1 | 0x2, 24},
                                       {0x1 | 0x10, 16}, {0x1FF, 64}, {0x200, 0}};
  for (const auto& [bits, size] : sizes) EXPECT_EQ(_sPrimitive::getVertexSize(bits), size) << bits;
}

// The fixture gives each test a manager with one open packet list and a small work buffer. Much of
// what it sets up is static state of _sPrimitive and _sScene, which outlives the test, so the
// destructor has to undo it.
class PrimitiveTest : public vrtest::RecordedDraw {
 protected:
  PrimitiveTest() {
    camera.vPosition = {0, 0, 10};
    // The look-at is computed from vPosition, so the position must be set first; the billboard
    // test calls it again after moving the camera.
    camera.setLookAt();
    camera.setPerspective(1.0f, 1.0f, 1.0f, 100.0f);
    manager.initialize(1);
    manager.attachCamera(&camera);
    manager.beginPacketList();
    // 0x400 is 1024 bytes of vertices, and 8 is the number of attributes. The overflow tests below
    // are computed from these two sizes.
    _sPrimitive::initializeWorkBuffer(0x400, 8);
    _sPrimitive::pSceneManagerCurrent = &manager;
    _sScene::pCurrentSceneManager = &manager;
  }
  ~PrimitiveTest() override {
    _sPrimitive::terminateWorkBuffer();
    _sPrimitive::resetCurrentState();
    _sPrimitive::setBufferOverflowIgnore(false);
    manager.terminate();
    // The manager is a member of this fixture, so the static pointer must not outlive it.
    _sScene::pCurrentSceneManager = nullptr;
    _sScene::initializePacket();
  }
  // Needs at least one queued packet: with none, the unsigned index would wrap around.
  const scenePacket* last() const { return manager.getPacket(manager.getPacketNumber() - 1); }
  // The stride is in bytes but the result is indexed in floats. With stride 16, vertex 1 starts at
  // byte 16, and adding 3 to its pointer reaches the colour at byte 12 of that vertex.
  const f32* vertex(const scenePacket* p, u32 i, u32 stride) const {
    return reinterpret_cast<const f32*>(static_cast<const u8*>(p->primitive.vertices) + i * stride);
  }

  ov::_sCamera camera;
  _sSceneManager manager;
  vrtest::ConsoleCapture console;
};

TEST_F(PrimitiveTest, AQueuedPrimitiveCarriesTheCurrentSettings) {
  // The current matrix is applied when the primitive is queued: the stored x values are 1 + 5 = 6
  // and 3 + 5 = 8, while the caller's array is const and keeps 1 and 3.
  _sPrimitive::matrixCurrent.m[0][3] = 5;  // moved by 5 in x
  _sPrimitive::uColorCurrent = 0x80FF4020u;
  _sPrimitive::usSortGroupCurrent = 2;
  _sPrimitive::uBlendModeCurrent = 1;
  _sPrimitive::bEnablePunchThroughCurrent = true;
  _sPrimitive::ulThresholdNumberCurrent = 9;
  const ov::_sPolyVertexPC v[2] = {{1, 2, 0, {1, 2, 3, 4}}, {3, 4, 0, {5, 6, 7, 8}}};
  _sPrimitive::drawPrimitive(v, 2, _sAttribute::kCameraProjection, _sScene::PRIM_LINES, 9);
  ASSERT_EQ(manager.getPacketNumber(), 1u);
  const scenePacket* p = last();
  EXPECT_EQ(p->kind, u32{scenePacket::kPrimitive});
  EXPECT_EQ(p->primitive.type, _sScene::PRIM_LINES);
  EXPECT_EQ(p->primitive.count, 2);
  EXPECT_EQ(vertex(p, 0, 16)[0], 6.0f);
  EXPECT_EQ(vertex(p, 1, 16)[0], 8.0f);
  // The colour is compared as four raw bytes, because read as a float it would be a meaningless
  // number. It must pass through the matrix step unchanged.
  EXPECT_EQ(std::memcmp(vertex(p, 1, 16) + 3, &v[1].color, 4), 0);
  const _sAttribute& a = *p->primitive.attribute;
  EXPECT_EQ(a.ulColor, 0x80FF4020u);
  EXPECT_EQ(a.usSortGroup, 2);
  EXPECT_EQ(a.ulBlendMode, 1u);
  EXPECT_TRUE(a.bPunchThrough);
  EXPECT_EQ(a.ulThresholdNumber, 9u);
  EXPECT_EQ(a.ulCullMode, u32{_sScene::CULL_NONE});
  EXPECT_EQ(a.ulFormat, 9u);
  // In front of the camera at view depth 10 of far 100, opaque.
  EXPECT_EQ(_sSceneManager::getPacketSortAttr(p), 0u);
  EXPECT_FLOAT_EQ(p->primitive.depth, 0.1f);
  // Two vertices of format 9 take 2 * 16 = 32 bytes.
  EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 32u);
  EXPECT_EQ(_sPrimitive::getUsedAttributeNumber(), 1u);

  // A manager forcing the alpha test gives it to its primitives.
  manager.setEnableForcedPunchThrough(true);
  // The current threshold is still 9 and the current switch is turned off next, so a result of
  // true and 100 can come from the manager alone.
  manager.setForcedPunchThroughThresholdNumber(100);
  _sPrimitive::bEnablePunchThroughCurrent = false;
  _sPrimitive::drawPrimitive(v, 2, _sAttribute::kScreen2D, _sScene::PRIM_LINES, 9);
  EXPECT_TRUE(last()->primitive.attribute->bPunchThrough);
  EXPECT_EQ(last()->primitive.attribute->ulThresholdNumber, 100u);
  EXPECT_EQ(last()->primitive.attribute->ulCullMode, u32{_sScene::CULL_FRONT});
}

TEST_F(PrimitiveTest, TheAttributeSetsItsStateWhenDrawn) {
  ov::_sSystem::ulWindowSizeX = 640;
  ov::_sSystem::ulWindowSizeY = 480;
  // The viewport is half the window in both directions, so the screen projection shows which of
  // the two sizes it was built from.
  manager.setViewport(0, 0, 320, 240);
  // One primitive's settings and the state expected after its draw. An empty offset string means
  // that the polygon offset is not checked.
  struct Case {
    const char* what;
    bool blend;
    u32 blendMode;
    u16 group;
    s8 bias;
    u32 kind;
    bool depthWrite;
    u32 src, dst;  // blend factors after the draw
    std::string offset;
  };
  // The order of the rows matters: the second expects the factors the first one left. The offset
  // units are -2 * (128 * group + bias): group 2 gives -512, and group 1 with bias -3 gives -2 *
  // 125 = -250.
  const Case cases[] = {
      {"opaque: depth writes, table row 1", false, 1, 0, 0, _sAttribute::kCameraProjection, true,
       _sScene::BLEND_SRC_ALPHA, _sScene::BLEND_ONE, ""},
      {"blended: depth test without writes; index 5 keeps row 1", true, 5, 0, 0, _sAttribute::kCameraProjection,
       false, _sScene::BLEND_SRC_ALPHA, _sScene::BLEND_ONE, ""},
      {"sort group 2: 256 of bias, -512 units", false, 3, 2, 0, _sAttribute::kScreen2D, true,
       _sScene::BLEND_INV_DST_COLOR, _sScene::BLEND_ZERO, GLRecorder::text("glPolygonOffset", -0.0f, -512.0f)},
      {"group and bias add up", false, 0, 1, -3, _sAttribute::kScreen2D, true, _sScene::BLEND_SRC_ALPHA,
       _sScene::BLEND_INV_SRC_ALPHA, GLRecorder::text("glPolygonOffset", -0.0f, -250.0f)},
  };
  const ov::_sPolyVertexP point = {1, 2, 0.5f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    _sPrimitive::bEnableAlphaBlendCurrent = c.blend;
    _sPrimitive::uBlendModeCurrent = c.blendMode;
    _sPrimitive::usSortGroupCurrent = c.group;
    _sPrimitive::drawPrimitive(&point, 1, c.kind, _sScene::PRIM_POINTS, 1);
    _sAttribute* a = last()->primitive.attribute;
    // The bias is written into the attribute after queueing, which works because the packet points
    // at the attribute and the draw reads it from there.
    a->cDepthBias = c.bias;
    recorder.calls.clear();
    // A zeroed projection ensures that the values checked below were written by this draw and not
    // left by the previous case.
    constants->projectionMatrix = _sMatrix44::zero;
    manager.drawPrimitivePacket(last());
    EXPECT_TRUE(_sRender::getEnableDepthTest());
    EXPECT_EQ(_sRender::getEnableWriteDepth(), c.depthWrite);
    EXPECT_EQ(_sRender::getEnableAlphaBlend(), c.blend);
    u32 mode, src, dst;
    _sRender::getBlendMode(&mode, &src, &dst);
    EXPECT_EQ(src, c.src);
    EXPECT_EQ(dst, c.dst);
    if (!c.offset.empty()) {
      EXPECT_EQ(recorder.count(c.offset), 1u);
    }
    if (c.kind == _sAttribute::kScreen2D) {
      // The viewport's pixels, (0, 0) at the top left.
      EXPECT_EQ(constants->projectionMatrix.m[0][0], 2.0f / 320);
      // The y scale is negative because pixel rows count downwards while clip space y points up.
      EXPECT_EQ(constants->projectionMatrix.m[1][1], -2.0f / 240);
    } else {
      EXPECT_EQ(constants->projectionMatrix, manager.mtxViewProj);
    }
    EXPECT_EQ(constants->uvScale[0], (ov::_sSerial::_sVector4d{1, 1, 0, 0}));
    EXPECT_EQ(recorder.countOf("glBegin"), 1u);
  }
}

// A refused request must take nothing from the buffer, must raise the overflow flag even when
// reports are switched off, and must not repeat its report within a frame.
TEST_F(PrimitiveTest, TheBuffersAreChecked) {
  const ov::_sPolyVertexP points[100] = {};
  struct Case {
    const char* what;
    bool ignore;
    size_t reports;
  };
  for (const Case& c : {Case{"reported once a frame", false, 1}, Case{"with the ignore switch", true, 0}}) {
    SCOPED_TRACE(c.what);
    _sPrimitive::reset();
    _sPrimitive::setBufferOverflowIgnore(c.ignore);
    console.clear();
    // Taken after the reset and used as a base, so packets queued by an earlier pass do not
    // disturb the count.
    const u32 before = manager.getPacketNumber();
    // 0x400 bytes: 85 points fit, 86 do not.
    _sPrimitive::drawPrimitive(points, 86, 0, _sScene::PRIM_POINTS, 1);
    EXPECT_TRUE(_sPrimitive::getBufferOverflow());
    // 85 * 12 = 1020 bytes fit in 1024 although 86 * 12 = 1032 were just refused. The single point
    // that follows would end at 1032 and is refused too, so three requests leave one packet.
    _sPrimitive::drawPrimitive(points, 85, 0, _sScene::PRIM_POINTS, 1);
    EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 85u * 12);
    _sPrimitive::drawPrimitive(points, 1, 0, _sScene::PRIM_POINTS, 1);
    EXPECT_EQ(manager.getPacketNumber(), before + 1);
    EXPECT_EQ(console.lines().size(), c.reports);
  }
  // Eight attributes: the ninth primitive has vertex room but no attribute.
  _sPrimitive::reset();
  EXPECT_FALSE(_sPrimitive::getBufferOverflow());
  EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 0u);
  const u32 before = manager.getPacketNumber();
  // Nine points need 108 bytes, far below the limit, so the attribute pool is what runs out.
  for (int i = 0; i < 9; ++i) _sPrimitive::drawPrimitive(points, 1, 0, _sScene::PRIM_POINTS, 1);
  EXPECT_EQ(manager.getPacketNumber(), before + 8);
  EXPECT_TRUE(_sPrimitive::getBufferOverflow());
  // Before any work buffer, every request is refused.
  _sPrimitive::terminateWorkBuffer();
  // The manager is set again so that the missing work buffer is what refuses the request.
  _sPrimitive::pSceneManagerCurrent = &manager;
  _sPrimitive::drawPrimitive(points, 1, 0, _sScene::PRIM_POINTS, 1);
  EXPECT_EQ(manager.getPacketNumber(), before + 8);
}

TEST_F(PrimitiveTest, WhatAFullListRefusesLeavesTheBuffersToTheOthers) {
  // A layer whose list holds 2 packets is handed 6 primitives of 240 bytes,
  // then the fixture's manager 2. The work buffer (0x400 bytes) holds 4 of
  // them, so the second manager gets its 2 only if the ones the full list
  // dropped kept neither their room nor an attribute.
  _sSceneManager small;
  // This list is made with room for 2 packets before initialize and beginPacketList put it to use.
  small.createPacketList(2);
  small.initialize(2);
  small.attachCamera(&camera);
  small.beginPacketList();
  _sPrimitive::setBufferOverflowIgnore(true);
  _sScene::bPacketOverflowIgnore = true;
  const ov::_sPolyVertexP points[20] = {};
  // The packets are counted per manager, but bytes and attributes are totals of the work buffer
  // that both managers share.
  struct Step {
    _sSceneManager* target;
    int draws;
    u32 packets, bytes, attributes;
  };
  const u32 before = manager.getPacketNumber();
  // After the first step 480 bytes are in use, after the second 960 of 1024. Had the four dropped
  // primitives kept their room, the buffer would have been full before the second step.
  for (const Step& s : {Step{&small, 6, 2, 2 * 240, 2}, Step{&manager, 2, before + 2, 4 * 240, 4}}) {
    SCOPED_TRACE(s.target == &small ? "the full list" : "the manager after it");
    _sPrimitive::pSceneManagerCurrent = s.target;
    for (int i = 0; i < s.draws; ++i) _sPrimitive::drawPrimitive(points, 20, 0, _sScene::PRIM_POINTS, 1);
    EXPECT_EQ(s.target->getPacketNumber(), s.packets);
    EXPECT_EQ(_sPrimitive::getUsedVertexSize(), s.bytes);
    EXPECT_EQ(_sPrimitive::getUsedAttributeNumber(), s.attributes);
  }
  // The full list raises a static flag, which is cleared by hand here together with the ignore
  // switch.
  EXPECT_TRUE(_sScene::bPacketOverflow);
  _sScene::bPacketOverflow = false;
  _sScene::bPacketOverflowIgnore = false;
  small.terminate();
}

TEST_F(PrimitiveTest, BillboardsFaceTheCameraWithTheirTextureCoordinates) {
  // The camera turned a quarter about y: billboard x runs along world -z.
  camera.vPosition = {10, 0, 0};
  camera.vTarget = {0, 0, 0};
  camera.setLookAt();
  const _sMatrix34 b = _sPrimitive::getBillboardMatrix(&camera);
  // Column 0 of the matrix is where the billboard's x axis points in the world, so its z component
  // is -1 here. The translation stays 0 although the camera stands at x = 10.
  EXPECT_NEAR(b.m[2][0], -1.0f, 1e-6f);
  EXPECT_NEAR(b.m[1][1], 1.0f, 1e-6f);
  EXPECT_EQ(b.m[0][3], 0.0f);
  EXPECT_EQ(_sPrimitive::getBillboardMatrix(nullptr), _sMatrix34::unit);

  camera.vPosition = {0, 0, 10};
  camera.setLookAt();
  // Centre (1, 2, 3), width 4 and height 2, so the corners lie at x = -1 and 3 and at y = 1 and 3.
  const ov::_sSerial::_sBillboardVertexPT quad = {1, 2, 3, 4, 2, 0.25f, 0.125f, 0.75f, 0.875f};
  _sPrimitive::drawPolyTexBillboard3D(&quad, 1);
  const scenePacket* p = last();
  // One billboard becomes six vertices. Format 0x21 makes each 12 + 8 = 20 bytes, the stride used
  // in the loop below.
  ASSERT_EQ(p->primitive.count, 6);
  EXPECT_EQ(p->primitive.attribute->ulFormat, 0x21u);
  for (u32 i = 0; i < 6; ++i) {
    const f32* v = vertex(p, i, 20);
    // Left u on the -x edge, top v on the +y edge.
    EXPECT_EQ(v[3], v[0] < quad.x ? quad.left : quad.right) << i;
    EXPECT_EQ(v[4], v[1] > quad.y ? quad.top : quad.bottom) << i;
    EXPECT_EQ(std::abs(v[0] - quad.x), 2.0f);
    EXPECT_EQ(std::abs(v[1] - quad.y), 1.0f);
    EXPECT_EQ(v[2], quad.z);
  }
  const ov::_sSerial::_sBillboardVertexP plain = {0, 0, 0, 2, 2};
  _sPrimitive::drawPolyBillboard3D(&plain, 1);
  EXPECT_EQ(last()->primitive.attribute->ulFormat, 0x1u);
  EXPECT_EQ(last()->primitive.count, 6);
}

}  // namespace

}  // namespace primitive_test
