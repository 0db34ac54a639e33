// The arrangement's debug drawing: each kind of point on its own switch, a
// box in the kind's colour and the axes at every active point of a kind that
// is on, and labels on the debug overlay for the points in front of the
// camera.
#include "game/enemy/tests/ArrangeFixture.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/math/Vertex.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/ScenePacket.h"
#include "engine/runtime/System.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/text/tests/FixCells.h"
#include "game/enemy/EnemyBase.h"
#include "game/shell/debug/DebugPrint.h"

namespace arrangetest {

namespace enemy_arrange_draw_test {
namespace {

using V = ov::_sSerial::_sVector3d;

class ArrangeDraw : public ArrangeSuite {
 protected:
  void SetUp() override {
    ArrangeSuite::SetUp();
    ov::_sPrimitive::initializeWorkBuffer(0x40000, 0x800);
    ov::_sSystem::ulFlags |= ov::_sSystem::FLAG_FIX_READY;
    dbgPrint::init();
    ov::_sFix::clear();
  }
  void TearDown() override {
    ov::_sFix::clear();
    ov::_sSystem::ulFlags &= ~static_cast<u32>(ov::_sSystem::FLAG_FIX_READY);
    ov::_sPrimitive::terminateWorkBuffer();
    ov::_sPrimitive::resetCurrentState();
    ArrangeSuite::TearDown();
  }
  // Layer 8 begun through the game camera at (0, 0, 100) looking down -z.
  void beginView() {
    ov::_sScene::initializePacket();
    ov::_sPrimitive::reset();
    acpCamera* c = stack->cameras().getCamera(2);
    c->mtxView = placedAt(0, 0, -100);
    c->vPosition = {0, 0, 100};
    c->setPerspective(1.0f, 1.0f, 1.0f, 5000.0f);
    layer().attachCamera(c);
    layer().initializePacketList();
    layer().beginPacketList();
  }
  ov::_sSceneManager& layer() { return *stack->layer(8); }
  u32 packets() { return layer().getPacketNumber(); }
  std::vector<V> points(u32 packet) {
    const ov::scenePacket* p = layer().getPacket(packet);
    std::vector<V> out;
    if (p == nullptr || p->kind != ov::scenePacket::kPrimitive) return out;
    const auto* v = static_cast<const ov::_sSerial::_sVertexP*>(p->primitive.vertices);
    for (u32 i = 0; i < p->primitive.count; ++i) out.push_back({v[i].position.x, v[i].position.y, v[i].position.z});
    return out;
  }
  u32 colour(u32 packet) { return layer().getPacket(packet)->primitive.attribute->ulColor; }
};

// The stage starts with area A behind (id 5, turned 270 degrees at
// (600, 0, 0)), now (id 1, at the origin) and ahead (id 2, turned 90
// degrees at (0, 0, 600)): each A point is active three times.
TEST_F(ArrangeDraw, EachKindOnItsOwnSwitch) {
  TEnemyArrange* a = play();
  beginView();
  a->draw();
  EXPECT_EQ(packets(), 0u) << "every switch starts off";

  // A box (a ring and three edges) and three axes for each of the three
  // "ssp" points; the "nrm" and "gaz" points stay away.
  a->m_bDispSsp = true;
  a->draw();
  ASSERT_EQ(packets(), 3u * 7u);
  for (u32 point = 0; point < 3; ++point) EXPECT_EQ(colour(point * 7), ov::_sSerial::_sColor8::red.argb()) << point;
  // The axes are drawn in the world: each starts at the point's world place
  // (the area's offset times the bone's local matrix), in list order.
  const V origins[3] = {{600, 0, 0}, {0, 0, 0}, {0, 0, 600}};
  for (u32 point = 0; point < 3; ++point) {
    const std::vector<V> xAxis = points(point * 7 + 4);
    ASSERT_EQ(xAxis.size(), 2u) << point;
    EXPECT_NEAR(xAxis[0].x, origins[point].x, 1e-3) << point;
    EXPECT_NEAR(xAxis[0].z, origins[point].z, 1e-3) << point;
    EXPECT_NEAR(std::hypot(xAxis[1].x - xAxis[0].x, xAxis[1].z - xAxis[0].z), 10, 1e-3) << point;
  }
  EXPECT_EQ(points(7 + 4)[1].x, 10) << "the current area is not turned";

  a->m_bDispSsp = false;
  a->m_bDispNrm = true;
  a->m_bDispGaz = true;
  beginView();
  a->draw();
  EXPECT_EQ(packets(), (3u * 2u + 3u) * 7u);  // two nrm and one gaz bone in each A area
  a->m_bDispRly = true;
  a->m_bDispNrm = a->m_bDispGaz = false;
  beginView();
  a->draw();
  EXPECT_EQ(packets(), 0u) << "no rly points on this stage";
  EXPECT_TRUE(vrtest::fixCells().empty()) << "no labels while the label switch is off";
}

TEST_F(ArrangeDraw, LabelsOnlyForPointsInFrontOfTheCamera) {
  TEnemyArrange* a = play();
  camera(0, 0, 100);
  a->calc();
  beginView();
  a->m_bDispSsp = true;
  a->m_iDispLabel = 1;
  a->draw();
  // In front: the current area's point at the origin and the previous
  // area's at (600, 0, 0); behind: the next area's at (0, 0, 600).
  const V origin{0, 0, 0}, right{600, 0, 0}, behind{0, 0, 600};
  EXPECT_TRUE(VRBEnemyBase::dpLocate3D(&origin));
  EXPECT_TRUE(VRBEnemyBase::dpLocate3D(&right));
  EXPECT_FALSE(VRBEnemyBase::dpLocate3D(&behind));
  std::vector<std::string> texts;
  for (const vrtest::FixCellText& t : vrtest::fixCells()) {
    texts.push_back(t.text);
    EXPECT_EQ(t.color, ov::_sFix::FIX_COLOR_RED);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"partsT_a__ssp__spot01", "partsT_a__ssp__spot01"}));
  EXPECT_EQ(dbgPrint::getColor(), ov::_sFix::FIX_COLOR_WHITE) << "the printer's colour is given back";

  ov::_sFix::clear();
  a->m_iDispLabel = 2;
  a->draw();
  const auto cells = vrtest::fixCells();
  ASSERT_EQ(cells.size(), 2u);
  // The origin point is 100 from the camera; its rank follows the sort.
  bool found = false;
  for (const vrtest::FixCellText& t : cells) {
    found |= t.text.rfind("partsT_a__ssp__spot01 ", 0) == 0 && t.text.find(" 100.0") != std::string::npos;
  }
  EXPECT_TRUE(found) << cells[0] << cells[1];
}

}  // namespace

}  // namespace enemy_arrange_draw_test
}  // namespace arrangetest
