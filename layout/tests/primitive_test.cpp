// The immediate primitives read back from the scene manager's queued
// packets: joined strips, lists and lines through a matrix, the slot and
// work-buffer limits, camera-facing particles, blend classes and textures
// kept by a slot, the strip-drawing calls and the environment's store.
#include <gtest/gtest.h>

#include <vector>

#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/ScenePacket.h"
#include "engine/runtime/scene/Primitive.h"
#include "layout/Vud/VudFenwirthSystem.h"
#include "layout/render/QvPrimLow.h"
#include "layout/render/QvResource.h"
#include "layout/tests/RenderFixtures.h"

namespace primitive_test {

namespace {

using ov::_sScene;
using ov::scenePacket;
using ov::_sSerial::_sColor8;

using Vertex = rendertest::EngineVertex;
using rendertest::asColor8;

// Fixture for reading submissions back instead of drawing them. A test submits through the Qv
// calls, which work on the environment made here, and then looks at the packets queued in main.
// The primitive type, the overflow flags and the work buffer are global state, so SetUp and
// TearDown must put them in a known condition around a test.
class Primitives : public rendertest::RenderSuite {
 protected:
  void SetUp() override {
    RenderSuite::SetUp();
    ov::_sPrimitive::initializeWorkBuffer(4 << 20, 4096);
    _sScene::initializePacket();
    main = manager(8);
    // The environment is created on main and queues into its list, so main and its packet storage
    // come first. Beginning the list last lets queued() count from 0 in the test.
    main->createPacketList(4096);
    env = QvEnv::createQvEnv(main, true, 0);
    main->beginPacketList();
    VudFenwirthSystem::_bQvPrimOverFlow = 0;
    VudFenwirthSystem::_bOvPacketOverFlow = 0;
    // The result is dropped on purpose: taking the counts here clears what earlier uploads left,
    // so the strips test can compare exact totals.
    QvPrimitiveTakeCounts();
  }
  void TearDown() override {
    // Type and transparency outlive a test. Several tests submit without setting a type and rely
    // on finding a transparent list here.
    QvPrimitiveSetType(QV_PRIMITIVE_LIST, 1);
    ov::_sPrimitive::terminateWorkBuffer();
    RenderSuite::TearDown();
  }

  // Vertex i at (i, 2i, 3i) with texture (i, -i) and colour (i, 2i, 3i, 255).
  static std::vector<QvTextureVertex> numbered(s32 count) {
    // The red channel equals the index, which is how sources() recognises a vertex after
    // reordering. Vertex 4 is (4, 8, 12) with texture (4, -4) and red 4. The u8 casts wrap, blue
    // first from i = 86 (258 becomes 2), while red stays unique up to 255.
    std::vector<QvTextureVertex> v;
    for (s32 i = 0; i < count; ++i) {
      const float f = static_cast<float>(i);
      v.push_back({f, 2 * f, 3 * f, f, -f, _sColor8(u8(i), u8(2 * i), u8(3 * i), 255)});
    }
    return v;
  }
  // The newest packet is queued() - 1. The count is unsigned, so that index needs at least one
  // packet in the list.
  u32 queued() const { return main->getQueuedPacketNumber(); }
  const scenePacket& packet(u32 i) const { return *main->getPacket(i); }
  // The cast holds only for primitive packets, whose vertices are in the engine layout; a callback
  // packet must not be read this way.
  const Vertex* vertices(u32 i) const { return static_cast<const Vertex*>(packet(i).primitive.vertices); }
  // What vertex k of packet i came from: its colour's red channel.
  std::vector<int> sources(u32 i) const {
    // Repeated vertices appear repeatedly here, so the result shows the joins of a strip as well
    // as its order.
    std::vector<int> from;
    for (u32 k = 0; k < packet(i).primitive.count; ++k) from.push_back(vertices(i)[k].color.r);
    return from;
  }
  // The environment's draw callback, as the draw phase runs it.
  void runCallback() {
    // Matching the data pointer as well as the kind picks this environment's callback out of any
    // others. Only the first match runs. Finding none fails the test but does not stop it.
    for (u32 i = 0; i < queued(); ++i) {
      if (packet(i).kind == scenePacket::kCallBack && packet(i).callback.data == env) {
        packet(i).callback.proc(packet(i).callback.data);
        return;
      }
    }
    ADD_FAILURE() << "no callback queued";
  }
  static ZvMatrix translation(float x, float y, float z) {
    ZvMatrix m;
    ZvMatrixInit(&m);
    ZvMatrixTranslateXYZ(&m, x, y, z);
    return m;
  }

  ov::_sSceneManager* main = nullptr;
  QvEnv* env = nullptr;
};

// A join repeats the last vertex of one strip and the first of the next. Twelve vertices in strips
// of 4 make three strips and two joins, so 12 + 2 * 2 = 16 are uploaded. The triangles across a
// join have no area, and adding an even number of vertices keeps the winding of the next strip.
TEST_F(Primitives, StripsAreJoinedByRepeatingTheirEndVertices) {
  const auto v = numbered(12);
  const ZvMatrix m = translation(10, 20, 30);
  struct Row {
    u32 type;
    s32 count, n;
    std::vector<int> order;
    _sScene::PRIMITIVE_TYPE engine;
  };
  // The order column lists the source index of each uploaded vertex. A strip length equal to the
  // count gives no join, and a length of 0 is accepted for the types that are not strips.
  const Row rows[] = {
      {QV_PRIMITIVE_STRIP_3D, 12, 4, {0, 1, 2, 3, 3, 4, 4, 5, 6, 7, 7, 8, 8, 9, 10, 11}, _sScene::PRIM_TRIANGLE_STRIP},
      {QV_PRIMITIVE_STRIP_2D, 12, 4, {0, 1, 2, 3, 3, 4, 4, 5, 6, 7, 7, 8, 8, 9, 10, 11}, _sScene::PRIM_TRIANGLE_STRIP},
      {QV_PRIMITIVE_STRIP_3D, 5, 5, {0, 1, 2, 3, 4}, _sScene::PRIM_TRIANGLE_STRIP},
      {QV_PRIMITIVE_LINE, 6, 0, {0, 1, 2, 3, 4, 5}, _sScene::PRIM_LINES},
      {QV_PRIMITIVE_PARTICLE, 6, 0, {0, 1, 2, 3, 4, 5}, _sScene::PRIM_TRIANGLES},
      {0, 3, 0, {0, 1, 2}, _sScene::PRIM_TRIANGLES},
  };
  for (u32 r = 0; r < std::size(rows); ++r) {
    const Row& row = rows[r];
    SCOPED_TRACE(row.type);
    QvPrimitiveSetType(row.type, 1);
    EXPECT_EQ(QvPrimitiveSetTextureVertex(v.data(), row.count, row.n, &m), 1);
    const u32 p = queued() - 1;
    EXPECT_EQ(packet(p).primitive.type, row.engine);
    EXPECT_EQ(sources(p), row.order);
    for (u32 k = 0; k < packet(p).primitive.count; ++k) {
      const QvTextureVertex& in = v[static_cast<u32>(row.order[k])];
      const Vertex& out = vertices(p)[k];
      // Exact comparison is fine because these are small whole numbers, which a float holds and
      // adds without rounding.
      EXPECT_EQ(out.x, in.x + 10);
      EXPECT_EQ(out.y, in.y + 20);
      EXPECT_EQ(out.z, in.z + 30);
      EXPECT_EQ(asColor8(out.color), in.color);
      EXPECT_EQ(out.u, in.u);
      EXPECT_EQ(out.v, in.v);
    }
    EXPECT_TRUE(packet(p).primitive.attribute->bAlphaBlend);
  }
  // 2D and 3D strips upload the same primitive.
  EXPECT_EQ(std::memcmp(vertices(0), vertices(1), 16 * sizeof(Vertex)), 0);
  // The vertex count includes the repeated join vertices: two uploads of 16, then 5, 6, 6 and 3.
  EXPECT_EQ(env->_primitiveCount, std::size(rows));
  EXPECT_EQ(env->_vertexCount, 16 + 16 + 5 + 6 + 6 + 3);
  // Triangles: two strips' 2 + 2, one strip's 3, a list of six 2, of three 1.
  const QvPrimitiveCounts counts = QvPrimitiveTakeCounts();
  // Triangles are counted from the strips as given: three strips of 4 make 3 * 2 = 6, not the 14
  // of the joined 16 vertices. The line row adds nothing to either total.
  EXPECT_EQ(counts.polygons, 6u + 6u + 3u + 2u + 1u);
  EXPECT_EQ(counts.strips, 3u + 3u + 1u);
}

TEST_F(Primitives, WithoutAMatrixTheCurrentOneMovesTheVerticesAndTransparencyIsASwitch) {
  const auto v = numbered(3);
  const ZvMatrix m = translation(0, 0, -5);
  QvEnv::SetCurrentMatrix(&m);
  QvPrimitiveSetType(QV_PRIMITIVE_LIST, 0);
  // A null matrix selects the current one. Vertex 2 starts at z = 6 and ends at 6 - 5 = 1.
  ASSERT_EQ(QvPrimitiveSetTextureVertex(v.data(), 3, 3, nullptr), 1);
  EXPECT_EQ(vertices(queued() - 1)[2].z, 6.0f - 5.0f);
  EXPECT_FALSE(packet(queued() - 1).primitive.attribute->bAlphaBlend);
}

TEST_F(Primitives, StripsThatDoNotDivideTheCountAreRefused) {
  const auto v = numbered(12);
  QvPrimitiveSetType(QV_PRIMITIVE_STRIP_3D, 1);
  const u32 before = queued();
  struct Row {
    const QvTextureVertex* vertices;
    s32 count, n;
  };
  // In order: a remainder of 2, a zero length, a negative length, no vertices, and a null pointer
  // with otherwise good numbers.
  for (const Row& row : {Row{v.data(), 10, 4}, Row{v.data(), 12, 0}, Row{v.data(), 12, -4}, Row{v.data(), 0, 4},
                         Row{nullptr, 4, 4}}) {
    EXPECT_EQ(QvPrimitiveSetTextureVertex(row.vertices, row.count, row.n, nullptr), 0);
  }
  // A refusal must leave nothing behind: no packet, no slot used and no work-buffer space taken.
  EXPECT_EQ(queued(), before);
  EXPECT_EQ(env->_primitiveCount, 0u);
  EXPECT_EQ(ov::_sPrimitive::getUsedVertexSize(), 0u);
}

TEST_F(Primitives, TheLastSlotOfAFrameAndAFullWorkBuffer) {
  const auto v = numbered(3);
  const QvParticleVertex particle{};
  // This fills 1023 of the 1024 slots. The next upload is the boundary case, where the answer 0
  // does not mean that nothing was queued.
  for (u32 i = 0; i + 1 < QvEnv::QV_ENV_PRIMITIVE_MAX; ++i) ASSERT_EQ(QvPrimitiveSetTextureVertex(v.data(), 3, 3, nullptr), 1);
  EXPECT_EQ(VudFenwirthSystem::_bQvPrimOverFlow, 0);
  const u32 before = queued();
  // The 1024th is queued all the same; the 1025th is not.
  EXPECT_EQ(QvPrimitiveSetTextureVertex(v.data(), 3, 3, nullptr), 0);
  EXPECT_EQ(VudFenwirthSystem::_bQvPrimOverFlow, 1);
  EXPECT_EQ(queued(), before + 1);
  // Once the slots are full, both kinds of upload are refused and the count stays at the maximum
  // instead of running past it.
  EXPECT_EQ(QvPrimitiveSetTextureVertex(v.data(), 3, 3, nullptr), 0);
  EXPECT_EQ(QvPrimitiveSetParticleVertex(&particle, 1), 0);
  EXPECT_EQ(queued(), before + 1);
  EXPECT_EQ(env->_primitiveCount, QvEnv::QV_ENV_PRIMITIVE_MAX);

  // The draw phase's callback starts the slots and the count again.
  env->AddCallback();
  runCallback();
  EXPECT_EQ(env->_primitiveCount, 0u);
  EXPECT_EQ(env->GetRestVertexCount(), QvEnv::kVertexBudget);

  // The particle upload of the last slot is not queued.
  main->beginPacketList();
  ov::_sPrimitive::reset();
  QvPrimitiveSetType(QV_PRIMITIVE_PARTICLE, 1);
  for (u32 i = 0; i + 1 < QvEnv::QV_ENV_PRIMITIVE_MAX; ++i) ASSERT_EQ(QvPrimitiveSetParticleVertex(&particle, 1), 1);
  EXPECT_EQ(QvPrimitiveSetParticleVertex(&particle, 1), 0);
  EXPECT_EQ(VudFenwirthSystem::_bQvPrimOverFlow, 1);
  EXPECT_EQ(queued(), QvEnv::QV_ENV_PRIMITIVE_MAX - 1);

  // A work buffer without room takes no slot.
  QvEnv::DrawAllPrimitive(env);
  main->beginPacketList();
  // Room for four vertices: a list of six does not fit, nor does one particle, which expands to
  // six, but a list of three does.
  ov::_sPrimitive::initializeWorkBuffer(4 * sizeof(Vertex), 16);
  ov::_sPrimitive::setBufferOverflowIgnore(true);
  QvPrimitiveSetType(QV_PRIMITIVE_LIST, 1);
  EXPECT_EQ(QvPrimitiveSetTextureVertex(numbered(6).data(), 6, 6, nullptr), 0);
  EXPECT_EQ(VudFenwirthSystem::_bOvPacketOverFlow, 1);
  EXPECT_EQ(QvPrimitiveSetParticleVertex(&particle, 1), 0);
  EXPECT_EQ(env->_primitiveCount, 0u);
  EXPECT_EQ(queued(), 0u);
  EXPECT_TRUE(console.contains("buffer over flow at qv_prim_low QvPrimitiveSetTextureVertex()"));
  EXPECT_EQ(QvPrimitiveSetTextureVertex(v.data(), 3, 3, nullptr), 1);
  // The flag is down again after an upload that fits, so it does not record that an overflow
  // happened earlier in the frame.
  EXPECT_EQ(VudFenwirthSystem::_bOvPacketOverFlow, 0);
  ov::_sPrimitive::setBufferOverflowIgnore(false);
}

// Width 2 and height 4 put corner 0 at half of each, (1, 2), with the right and top texture edges.
// Rotation 16384 is a quarter turn, taking (x, y) to (-y, x), so (1, 2) becomes (-2, 1).
TEST_F(Primitives, ParticlesFaceTheCameraLastRecordFirst) {
  ASSERT_NE(env->_pCurrentCamera, nullptr);
  QvPrimitiveSetType(QV_PRIMITIVE_PARTICLE, 1);
  QvParticleVertex p{};
  p.width = 2;
  p.height = 4;
  p.uLeft = 0.25f;
  p.vTop = 0.5f;
  p.uRight = 0.75f;
  p.vBottom = 1.0f;
  p.color = _sColor8(1, 2, 3, 4);
  struct Row {
    s32 rotation;
    float x0, y0;
  };
  for (Row row : {Row{0, 1, 2}, Row{16384, -2, 1}}) {
    SCOPED_TRACE(row.rotation);
    p.rotation = row.rotation;
    ASSERT_EQ(QvPrimitiveSetParticleVertex(&p, 1), 1);
    const Vertex* out = vertices(queued() - 1);
    EXPECT_NEAR(out[0].x, row.x0, 1e-5f);
    EXPECT_NEAR(out[0].y, row.y0, 1e-5f);
    EXPECT_NEAR(out[0].z, 0.0f, 1e-5f);
    EXPECT_EQ(out[0].u, 0.75f);
    EXPECT_EQ(out[0].v, 0.5f);
    // Corner 2 lies diagonally opposite corner 0. Vertices 3 and 5 repeat 2 and 0, so the quad is
    // the two triangles 0, 1, 2 and 2, 4, 5 sharing that diagonal.
    EXPECT_NEAR(out[2].x, -row.x0, 1e-5f);
    EXPECT_NEAR(out[2].y, -row.y0, 1e-5f);
    EXPECT_EQ(out[2].u, 0.25f);
    EXPECT_EQ(out[2].v, 1.0f);
    EXPECT_EQ(std::memcmp(&out[3], &out[2], sizeof(Vertex)), 0);
    EXPECT_EQ(std::memcmp(&out[5], &out[0], sizeof(Vertex)), 0);
    EXPECT_EQ(out[4].u, 0.75f);
    EXPECT_EQ(out[4].v, 1.0f);
    EXPECT_EQ(asColor8(out[1].color), p.color);
  }

  // The centres move by the current matrix; the last record comes first.
  const ZvMatrix m = translation(100, 0, 0);
  QvEnv::SetCurrentMatrix(&m);
  QvParticleVertex three[3] = {p, p, p};
  for (int i = 0; i < 3; ++i) {
    three[i].rotation = 0;
    three[i].y = static_cast<float>(10 * i);
  }
  ASSERT_EQ(QvPrimitiveSetParticleVertex(three, 3), 1);
  const Vertex* out = vertices(queued() - 1);
  EXPECT_EQ(packet(queued() - 1).primitive.count, 18u);
  for (int k = 0; k < 3; ++k) {
    // Centres at y = 0, 10 and 20 come out reversed, so with the half height of 2 the first
    // corners are at 22, 12 and 2. In x it is 100 from the matrix plus the half width of 1.
    EXPECT_NEAR(out[6 * k].y, static_cast<float>(10 * (2 - k)) + 2, 1e-4f);
    EXPECT_NEAR(out[6 * k].x, 101.0f, 1e-4f);
  }

  // Without a current camera nothing faces anything: refused.
  env->_pCurrentCamera = nullptr;
  const u32 before = queued();
  EXPECT_EQ(QvPrimitiveSetParticleVertex(&p, 1), 0);
  EXPECT_EQ(queued(), before);
}

TEST_F(Primitives, ASlotKeepsItsTextureAndBlendClassIntoTheNextFrame) {
  ov::sdb::SceneBuilder b("textures");
  for (const char* name : {"a", "b"}) b.addTexture(name, b.addImage(name, ov::dds::pixelHeader(7, 8, 4, 1)));
  // The texture is built on the builder's database, so the builder is declared first and is
  // destroyed after it.
  QvTexture texture(b.database());
  const auto v = numbered(3);

  // tool mode | engine class
  const std::pair<u32, u32> classes[] = {{1, 0}, {3, 0}, {4, 1}, {5, 2}, {6, 2}, {7, 3}, {8, 0}, {9, 0}, {12, 0}};
  // Several tool modes share an engine class, so the class cannot be turned back into the mode.
  // Each pass uses up one slot.
  for (auto [mode, engineClass] : classes) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(QvPrimitiveSetBlendMode(mode), 1);
    EXPECT_EQ(env->GetAttribute()->blendMode, mode);
    ASSERT_EQ(QvPrimitiveSetTextureVertex(v.data(), 3, 3, nullptr), 1);
    EXPECT_EQ(packet(queued() - 1).primitive.attribute->ulBlendMode, engineClass);
  }

  // Restarting the slots makes the next upload use slot 0, the one looked at again a frame later.
  QvEnv::DrawAllPrimitive(env);
  main->beginPacketList();
  env->SetSortGroup(7);
  QvPrimitiveSetBlendMode(4);
  QvPrimitiveSetTexture(&texture, 1);
  // The two textures have indices 0 and 1, so 2 is out of range. Neither this call nor the null
  // one may disturb the texture set just before.
  QvPrimitiveSetTexture(&texture, 2);        // past the textures: kept
  QvPrimitiveSetTexture(nullptr, 0);         // no resource: kept
  ASSERT_EQ(QvPrimitiveSetTextureVertex(v.data(), 3, 3, nullptr), 1);
  const ov::_sAttribute& first = *packet(queued() - 1).primitive.attribute;
  EXPECT_EQ(first.pTexture, b.database()->getTexture(1));
  EXPECT_EQ(first.usSortGroup, 7);

  // The next frame's slot 0 holds them still.
  QvEnv::DrawAllPrimitive(env);
  main->beginPacketList();
  // No texture or blend mode is set in this frame. Transparency is the exception to what is kept:
  // it follows the latest type call.
  QvPrimitiveSetType(QV_PRIMITIVE_LIST, 0);
  ASSERT_EQ(QvPrimitiveSetTextureVertex(v.data(), 3, 3, nullptr), 1);
  const ov::_sAttribute& again = *packet(queued() - 1).primitive.attribute;
  EXPECT_EQ(again.pTexture, b.database()->getTexture(1));
  EXPECT_EQ(again.ulBlendMode, 1u);
  EXPECT_FALSE(again.bAlphaBlend);
}

TEST_F(Primitives, TheStripDrawingCallsTakeTheEnvironmentsTextureAndBlend) {
  ov::sdb::SceneBuilder b("textures");
  for (const char* name : {"a", "b"}) b.addTexture(name, b.addImage(name, ov::dds::pixelHeader(7, 8, 4, 1)));
  QvTexture texture(b.database());
  env->SetTexture(&texture, 1);
  env->GetAttribute()->blendMode = 7;
  const auto v = numbered(12);
  // Deliberately a different type and no transparency, so the checks below show that the drawing
  // calls set both themselves and leave them set afterwards.
  QvPrimitiveSetType(QV_PRIMITIVE_PARTICLE, 0);

  EXPECT_EQ(QvPolygon3DDrawStrip(v.data(), 4, 0), 1);
  const ov::_sAttribute& a = *packet(queued() - 1).primitive.attribute;
  EXPECT_EQ(packet(queued() - 1).primitive.type, _sScene::PRIM_TRIANGLE_STRIP);
  EXPECT_EQ(packet(queued() - 1).primitive.count, 4u);
  EXPECT_EQ(a.pTexture, b.database()->getTexture(1));
  EXPECT_EQ(a.ulBlendMode, 3u);
  EXPECT_TRUE(a.bAlphaBlend);
  EXPECT_EQ(QvPrimitive::uCurrentPrimitiveType, 1u);
  EXPECT_EQ(QvPrimitive::bCurrentTransparent, 1u);

  EXPECT_EQ(QvPolygon2DDrawStrip(v.data(), 5, 0), 1);
  EXPECT_EQ(packet(queued() - 1).primitive.count, 5u);
  EXPECT_EQ(QvPrimitive::uCurrentPrimitiveType, 3u);
  EXPECT_EQ(QvPolygon2DDrawList(v.data(), 12, 4, 0), 1);
  EXPECT_EQ(packet(queued() - 1).primitive.count, 16u);
  // A refused upload still answers 1.
  const u32 before = queued();
  // Ten vertices do not divide into strips of 4. The answer is the same as for success, so only
  // the packet count reveals the refusal.
  EXPECT_EQ(QvPolygon2DDrawList(v.data(), 10, 4, 0), 1);
  EXPECT_EQ(queued(), before);
}

// Both matrices reach the uploaded vertex: the one passed with the store call adds 1 to x and the
// current one adds 5 to y. Vertex 2 goes from (2, 2, 0) to (3, 7, 0).
TEST_F(Primitives, TheEnvironmentsStoreSubmitsOneUpload) {
  const ZvMatrix stored = translation(1, 0, 0);
  const ZvMatrix current = translation(0, 5, 0);
  QvEnv::SetCurrentMatrix(&current);
  QvPrimitiveSetType(QV_PRIMITIVE_STRIP_3D, 1);
  QvPrimitiveBeginTextureVertex(4);
  for (int i = 0; i < 4; ++i) {
    const float f = static_cast<float>(i);
    EXPECT_EQ(QvPrimitiveStoreTextureVertex(f, f, 0, f, 0, _sColor8(u8(i), 0, 0, 255), &stored), 1);
  }
  // A particle record does not go into a textured store.
  EXPECT_EQ(QvPrimitiveStoreParticleVertex(0, 0, 0, 1, 1, 0, 0, 1, 1, _sColor8(), 0, 0), 0);
  EXPECT_EQ(env->_storeCount, 4);
  EXPECT_EQ(QvPrimitiveEndTextureVertex(), 1);
  EXPECT_EQ(env->_storeCount, 0);
  ASSERT_EQ(packet(queued() - 1).primitive.count, 4u);
  const Vertex* out = vertices(queued() - 1);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(out[i].x, static_cast<float>(i) + 1);
    EXPECT_EQ(out[i].y, static_cast<float>(i) + 5);
  }

  QvPrimitiveSetType(QV_PRIMITIVE_PARTICLE, 1);
  QvPrimitiveBeginParticleVertex();
  EXPECT_EQ(env->_storeType, 1u);
  EXPECT_EQ(env->_storeCorner, 1u);
  // The arguments are distinct numbers so that two swapped fields would show. Their order is not
  // the record's own: sizes and texture edges come before the colour.
  EXPECT_EQ(QvPrimitiveStoreParticleVertex(1, 2, 3, 4, 5, 6, 7, 8, 9, _sColor8(10, 11, 12, 13), 14, 15), 1);
  EXPECT_EQ(QvPrimitiveStoreTextureVertex(0, 0, 0, 0, 0, _sColor8(), nullptr), 0);
  QvParticleVertex record;
  // The store is read as raw bytes, with the first record at its start; copying them out avoids
  // reading the buffer through another type.
  std::memcpy(&record, env->_primitiveStore, sizeof record);
  EXPECT_EQ(record.x, 1);
  EXPECT_EQ(record.z, 3);
  EXPECT_EQ(record.color, _sColor8(10, 11, 12, 13));
  EXPECT_EQ(record.width, 4);
  EXPECT_EQ(record.height, 5);
  EXPECT_EQ(record.uLeft, 6);
  EXPECT_EQ(record.vTop, 7);
  EXPECT_EQ(record.uRight, 8);
  EXPECT_EQ(record.vBottom, 9);
  EXPECT_EQ(record.rotation, 14);
  EXPECT_EQ(record.textureIndex, 15);
  const u32 before = queued();
  EXPECT_EQ(QvPrimitiveEndParticleVertex(), 1);
  EXPECT_EQ(queued(), before + 1);
  // One record makes six vertices, which also shows that the refused textured vertex added
  // nothing.
  EXPECT_EQ(packet(queued() - 1).primitive.count, 6u);

  // End answers 1 whatever the upload did.
  env->_pCurrentCamera = nullptr;
  QvPrimitiveBeginParticleVertex();
  QvPrimitiveStoreParticleVertex(1, 2, 3, 4, 5, 6, 7, 8, 9, _sColor8(), 0, 0);
  EXPECT_EQ(QvPrimitiveEndParticleVertex(), 1);
  // Still the single packet from the End call above: without a camera the second upload was
  // refused, though End answered 1.
  EXPECT_EQ(queued(), before + 1);
}

}  // namespace

}  // namespace primitive_test
