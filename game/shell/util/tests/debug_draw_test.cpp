// The debug drawing as queued packets of the render layers: the packet
// budget, the points of circles, wide lines and boxes, the state after a
// shape, the texture warm-up and the player in play.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/ScenePacket.h"
#include "engine/runtime/System.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/player/Player.h"
#include "game/shell/util/DebugDraw.h"
#include "game/shell/util/PlayerQuery.h"
#include "game/shell/util/tests/LayerPacketTest.h"

namespace debug_draw_test {

namespace {

using ov::_sPrimitive;
using ov::_sScene;
using ov::_sSceneManager;
using ov::_sSerial::_sColor8;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
using ov::_sSerial::_sVertexP;

using DebugDraw = vrtest::LayerPacketTest;
using vrtest::expectPoints;

// Walks one layer across the edge of its budget: a draw is accepted while the layer holds at most
// 512 packets, so it can end up with 513. The steps build on each other's packet counts and must
// keep their order.
TEST_F(DebugDraw, TheBudgetOfALayer) {
  fill(512);
  putLine2D({0, 0, 0}, {10, 10, 0}, _sColor8::red, _sMatrix34::unit, 8);
  EXPECT_EQ(packets(), 513u);  // 512 still draw
  putCircle2D({50, 50, 0}, 10, 8, _sColor8::green, 8);
  putPlane2D({0, 0, 0}, {4, 4, 0}, _sColor8::blue, 8);
  EXPECT_EQ(packets(), 513u);  // 513 do not
  // A dropped shape still resets the state.
  EXPECT_EQ(_sPrimitive::pSceneManagerCurrent, nullptr);
  EXPECT_EQ(_sPrimitive::uColorCurrent, 0xFFFFFFFFu);
  // The textured strip makes its texture current only when it draws.
  auto* texture = reinterpret_cast<ov::_sSerial::_sTexture*>(0x1000);
  // The texture address is a mere token to compare, with no object behind it. The layer is already
  // past its budget here, so the strip must leave the current texture null.
  const ov::_sSerial::_sVertexPT quad[4] = {};
  acpDrawPolyStrip2D(quad, 4, texture);
  EXPECT_EQ(_sPrimitive::pTextureCurrent, nullptr);

  _sScene::bPacketOverflowIgnore = true;
  // The same circle that was dropped above now adds its one packet, because the flag lifts the
  // limit.
  putCircle2D({50, 50, 0}, 10, 8, _sColor8::green, 8);
  EXPECT_EQ(packets(), 514u);
  // The budget is the addressed layer's: layer 1 is empty.
  _sScene::bPacketOverflowIgnore = false;
  // Layer 8 still holds 514 packets, so a count taken from the wrong layer would drop this line.
  putLine2D({0, 0, 0}, {1, 1, 0}, _sColor8::red, _sMatrix34::unit, 1);
  EXPECT_EQ(stack.layer(1)->getPacketNumber(), 1u);
  EXPECT_EQ(g_iSceneManagerID, 1);
}

// Shapes made of several packets may be cut off part way. A cube needs four: starting at 510
// packets, it finds 510, 511 and 512 before its first three draws and 513 before the fourth, so
// three are added.
TEST_F(DebugDraw, ShapesOfSeveralDrawsTestTheBudgetBeforeEach) {
  struct Row {
    const char* shape;
    std::function<void()> draw;
    u32 before, added;
  };
  const _sMatrix34 unit = _sMatrix34::unit;
  auto cube = [unit] { putCube({0, 0, 0}, {1, 1, 1}, _sColor8::white, unit, 8); };
  // Passes the address of the lambda's own copy, which lives as long as the row that holds it.
  auto axis = [unit] { putAxis(&unit, 8); };
  auto wide = [] { putCircle2DW({0, 0, 0}, 5, 2, 3, _sColor8::white, 8); };
  const Row rows[] = {{"cube", cube, 0, 4},         {"cube", cube, 510, 3}, {"cube", cube, 512, 1},
                      {"cube", cube, 513, 0},       {"axis", axis, 511, 2}, {"wide circle", wide, 0, 3},
                      {"wide circle", wide, 511, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.shape);
    SCOPED_TRACE(row.before);
    // Empties the layer, so the packets of one row do not count against the next.
    newFrame();
    fill(row.before);
    row.draw();
    EXPECT_EQ(packets(), row.before + row.added);
  }
}

TEST_F(DebugDraw, CirclesCloseOnTheirFirstPoint) {
  putCircle2D({100, 50, 7}, 10, 4, _sColor8::white, 8);
  ASSERT_EQ(packets(), 1u);
  EXPECT_EQ(layer8().getPacket(0)->primitive.type, _sScene::PRIM_LINE_STRIP);
  // Four segments give five points, starting at +y and going on to +x. The centre's z of 7 does
  // not show up: the points lie at z = 0.
  expectPoints(points(0), {{100, 60, 0}, {110, 50, 0}, {100, 40, 0}, {90, 50, 0}, {100, 60, 0}});
  EXPECT_EQ(attribute(0).ulTransformKind, ov::_sAttribute::kScreen2D);

  // Segment counts outside 1..128 are held to it.
  struct Row {
    int n;
    u32 points;
  };
  // A count of n segments gives n + 1 points: 0 and -5 become one segment with 2 points, and 500
  // becomes 128 segments with 129.
  for (Row r : {Row{0, 2}, {-5, 2}, {1, 2}, {128, 129}, {500, 129}}) {
    newFrame();
    putCircle2D({0, 0, 0}, 1, r.n, _sColor8::white, 8);
    ASSERT_EQ(packets(), 1u) << r.n;
    EXPECT_EQ(points(0).size(), r.points) << r.n;
  }
  // In the placement's XZ plane about its Y axis, moved by it.
  newFrame();
  const _sMatrix34 at{{{1, 0, 0, 5}, {0, 1, 0, 6}, {0, 0, 1, 7}}};
  putCircleY3D(at, 2, 4, _sColor8::white, 8);
  // The ring starts at +z, so radius 2 about (5, 6, 7) puts the first point at z = 9, and y stays
  // at 6 throughout.
  expectPoints(points(0), {{5, 6, 9}, {7, 6, 7}, {5, 6, 5}, {3, 6, 7}, {5, 6, 9}});
  EXPECT_EQ(attribute(0).ulTransformKind, ov::_sAttribute::kCameraProjection);
}

TEST_F(DebugDraw, WideLines) {
  // A vertical segment: the rectangle of a horizontal one turned by 90
  // degrees about its middle, 10 wide.
  putLine2DW({100, 100, 3}, {100, 200, 3}, 10, _sColor8::red, 8);
  ASSERT_EQ(packets(), 1u);
  EXPECT_EQ(layer8().getPacket(0)->primitive.type, _sScene::PRIM_TRIANGLE_STRIP);
  // The width is the full one here: 10 puts the edges 5 to either side of x = 100.
  expectPoints(points(0), {{105, 100, 3}, {95, 100, 3}, {105, 200, 3}, {95, 200, 3}});
  // The colour is packed with alpha in the top byte, then red, green and blue.
  EXPECT_EQ(attribute(0).ulColor, 0xFFFF0000u);
  EXPECT_EQ(_sPrimitive::matrixCurrent, _sMatrix34::unit);

  // The core form leaves its placement current.
  acpDrawPrimitiveBegin(_sColor8::white, _sMatrix34::unit, 8);
  putLine2DWcore({0, 0, 0}, {20, 0, 0}, 4);
  // The placement's origin is the middle of the segment, halfway between x = 0 and x = 20.
  EXPECT_NEAR(_sPrimitive::matrixCurrent.m[0][3], 10, 1e-5);
  acpDrawPrimitiveEnd();

  // Facing layer 8's camera (looking down -z): a segment along x is widened
  // along y; one along the view axis, or of no length, draws nothing.
  newFrame();
  // The core form takes no layer argument, so the test makes layer 8 current by hand.
  g_iSceneManagerID = 8;
  _sPrimitive::pSceneManagerCurrent = &layer8();
  putLine3DWcore({0, 0, -10}, {10, 0, -10}, 2);
  ASSERT_EQ(packets(), 1u);
  // In this form the width counts to each side: 2 gives edges at y = 2 and y = -2, four apart,
  // unlike the 2D line above.
  expectPoints(points(0), {{0, 2, -10}, {10, 2, -10}, {0, -2, -10}, {10, -2, -10}});
  putLine3DWcore({0, 0, -10}, {0, 0, -20}, 2);
  putLine3DWcore({1, 1, -10}, {1, 1, -10}, 2);
  EXPECT_EQ(packets(), 1u);
}

TEST_F(DebugDraw, PlanesBoxesAndAxes) {
  auto* texture = reinterpret_cast<ov::_sSerial::_sTexture*>(0x1000);
  putPlane2D({10, 20, 0.5f}, {30, 40, 0}, texture, 8);
  ASSERT_EQ(packets(), 1u);
  EXPECT_EQ(attribute(0).pTexture, texture);
  EXPECT_EQ(attribute(0).ulFormat, 0x21u);
  EXPECT_EQ(attribute(0).ulColor, 0xFFFFFFFFu);
  const auto* v = static_cast<const ov::_sSerial::_sVertexPT*>(layer8().getPacket(0)->primitive.vertices);
  // Each row is x, y, z, u, v in strip order, both left corners before the right ones. The depth
  // of 0.5 comes from the first corner; the second corner's z of 0 is not used.
  const f32 want[4][5] = {{10, 20, 0.5f, 0, 0}, {10, 40, 0.5f, 0, 1}, {30, 20, 0.5f, 1, 0}, {30, 40, 0.5f, 1, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v[i].position.x, want[i][0]);
    EXPECT_EQ(v[i].position.y, want[i][1]);
    EXPECT_EQ(v[i].position.z, want[i][2]);
    EXPECT_EQ(v[i].uv0.x, want[i][3]);
    EXPECT_EQ(v[i].uv0.y, want[i][4]);
  }
  EXPECT_EQ(_sPrimitive::pTextureCurrent, nullptr);

  newFrame();
  const _sMatrix34 moved{{{1, 0, 0, 100}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  putCube({0, 0, 0}, {1, 2, 3}, _sColor8::white, moved, 8);
  ASSERT_EQ(packets(), 4u);
  // One strip covers nine of the twelve edges: the loop at y = 0, one upright, then the loop at y
  // = 2. That leaves three uprights for the other three packets. The queued vertices already
  // include the placement's shift of 100 along x.
  expectPoints(points(0), {{100, 0, 0},
                           {100, 0, 3},
                           {101, 0, 3},
                           {101, 0, 0},
                           {100, 0, 0},
                           {100, 2, 0},
                           {100, 2, 3},
                           {101, 2, 3},
                           {101, 2, 0},
                           {100, 2, 0}});
  expectPoints(points(3), {{101, 0, 0}, {101, 2, 0}});

  newFrame();
  // A quarter turn about z with the origin at (1, 2, 3). Each axis is drawn 10 long along a column
  // of the matrix: the first column is (0, 1, 0), so the x axis ends at (1, 12, 3).
  const _sMatrix34 frame{{{0, -1, 0, 1}, {1, 0, 0, 2}, {0, 0, 1, 3}}};
  putAxis(&frame, 8);
  ASSERT_EQ(packets(), 3u);
  const u32 colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  const _sVector3d ends[3] = {{1, 12, 3}, {-9, 2, 3}, {1, 2, 13}};
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_EQ(attribute(i).ulColor, colours[i]) << i;
    expectPoints(points(i), {{1, 2, 3}, ends[i]});
  }
}

TEST_F(DebugDraw, TheTextureWarmUpDrawsEveryTextureOnce) {
  ov::sdb::SceneBuilder b("warm");
  ov::sdb::_sTextureImage* image = b.addImage("image", ov::dds::dxtHeader('1', 4, 4, 1));
  std::vector<ov::sdb::_sTexture*> textures;
  for (const char* name : {"a", "b", "c"}) textures.push_back(b.addTexture(name, image));
  // Starts from another layer, so that the later check proves the warm-up selects layer 8 itself.
  g_iSceneManagerID = 1;
  vrb_setupTexture(b.database());
  // A null database adds no packet, so the count stays at the three textures of the first call.
  vrb_setupTexture(nullptr);
  ASSERT_EQ(packets(), 3u);
  EXPECT_EQ(g_iSceneManagerID, 8);
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_EQ(attribute(i).pTexture, textures[i]) << i;
    const auto* v = static_cast<const ov::_sSerial::_sVertexPT*>(layer8().getPacket(i)->primitive.vertices);
    // The last strip vertex at (1, 1) shows how small the plane is that each texture is drawn on.
    EXPECT_EQ(v[3].position.x, 1.0f);
    EXPECT_EQ(v[3].position.y, 1.0f);
  }
  // Every database of slots 1 to 511; slot 0 is not one of them.
  newFrame();
  // The same database sits in both slots, so three packets mean that only slot 511 was drawn; six
  // would mean slot 0 was visited as well.
  _sScene::pSceneDatabaseList[0] = b.database();
  _sScene::pSceneDatabaseList[511] = b.database();
  vrb_setInitTextureGL();
  // The list is global and would otherwise still point at this test's database after the test.
  _sScene::pSceneDatabaseList[0] = _sScene::pSceneDatabaseList[511] = nullptr;
  EXPECT_EQ(packets(), 3u);
}

TEST(PlayerInPlay, TheFirstPlayerInPlay) {
  struct Row {
    int one, two;
    int chosen;  // 0 none, 1 or 2
  };
  new_Player();
  // Covers both in play, where player 1 wins, then only player 2, then neither. Status 3 is the
  // one that counts; 4, 1 and 0 do not.
  for (Row r : {Row{3, 3, 1}, {4, 3, 2}, {0, 3, 2}, {1, 0, 0}, {4, 4, 0}}) {
    g_pPlayer1->status = r.one;
    g_pPlayer2->status = r.two;
    acpPlayer* want = r.chosen == 1 ? g_pPlayer1 : (r.chosen == 2 ? g_pPlayer2 : nullptr);
    EXPECT_EQ(getPlayerInPlay(), want) << r.one << "," << r.two;
  }
  // Without both player objects there is no answer.
  g_pPlayer1->status = 3;
  acpPlayer* two = g_pPlayer2;
  g_pPlayer2 = nullptr;
  EXPECT_EQ(getPlayerInPlay(), nullptr);
  // Put back first, so that delete_Player meets both objects again.
  g_pPlayer2 = two;
  delete_Player();
  // Player 1 still had status 3, so a null answer needs delete_Player to clear at least one of the
  // two globals.
  EXPECT_EQ(getPlayerInPlay(), nullptr);
}

}  // namespace

}  // namespace debug_draw_test
