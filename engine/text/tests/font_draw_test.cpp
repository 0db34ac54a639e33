// The batcher's draw: every queued quad becomes one immediate primitive of
// its scene manager with the settings the font and the manager give it, and
// the frame's lists and buffers start over.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/runtime/Camera.h"
#include "engine/runtime/ScenePacket.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/text/Font.h"
#include "engine/text/tests/TextFixtures.h"

namespace font_draw_test {

namespace {

using ov::_sAttribute;
using ov::_sFontManager;
using ov::_sPrimitive;
using ov::_sScene;
using ov::_sSceneManager;
using ov::scenePacket;

class FontDraw : public texttest::FontSuite {
 protected:
  void SetUp() override {
    FontSuite::SetUp();
    camera.vPosition = {0, 0, 10};
    camera.setLookAt();
    camera.setPerspective(1.0f, 1.0f, 1.0f, 100.0f);
    for (_sSceneManager* m : {&layer, &other}) {
      m->initialize(0);
      m->attachCamera(&camera);
      m->beginPacketList();
    }
    _sPrimitive::initializeWorkBuffer(0x10000, 256);
    manager.setDatabase(0, s_font.get(), &layer);
    font.pManager = &manager;
  }
  void TearDown() override {
    _sPrimitive::terminateWorkBuffer();
    layer.terminate();
    other.terminate();
    _sScene::initializePacket();
  }

  // Queues `text` at (10, 20) through the string buffer, as the game does.
  void put(const char16_t* text) {
    const u16* at = manager.pwstrBufferCur;
    font.setStringByUNICODE(texttest::ucs(text));
    font.fPosX = 10;
    font.fPosY = 20;
    if (manager.ulRenderMode != 0) {
      font.registerString(at);
    } else {
      font.registerString3D(at);
    }
  }
  // The quads queued in slot 0, copied before draw() rewinds the buffer.
  std::vector<std::vector<_sFontManager::Vertex>> quads() const {
    std::vector<std::vector<_sFontManager::Vertex>> out;
    const _sFontManager::Slot* s = manager.getSlot(0);
    for (u32 i = 0; i < s->ulItemNum; ++i) {
      out.emplace_back(s->pItems[i].pVertices, s->pItems[i].pVertices + _sFontManager::kQuadVertices);
    }
    return out;
  }

  ov::_sCamera camera;
  _sSceneManager layer, other;
  ov::_sFont font;
};

TEST_F(FontDraw, EveryQuadBecomesOnePrimitiveWithTheItemsSettings) {
  const struct {
    const char* name;
    bool shadow;
    u32 renderMode;
    s32 priority;
    u32 blendMode;
    bool itemTarget;  // the item names `other`; else the slot's manager draws it
    u16 sortGroup;
    u32 sortClass;    // screen-space or camera transparent work
  } rows[] = {
      {"2D, the manager's priority", false, 1, -1, 0, false, 1, 5},
      {"2D shadowed, own priority and blend", true, 1, 7, 2, false, 7, 5},
      {"3D, the item's manager", false, 0, 0, 1, true, 0, 2},
      {"3D shadowed", true, 0, -1, 4, true, 3, 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    manager.ulRenderMode = row.renderMode;
    manager.usDefaultPriority = row.sortGroup;
    font.bShadow = row.shadow;
    font.drawItem.slPriority = row.priority;
    font.drawItem.ulBlendMode = row.blendMode;
    font.drawItem.pSceneManager = row.itemTarget ? &other : nullptr;
    _sSceneManager& target = row.itemTarget ? other : layer;
    const u32 before = target.getPacketNumber();
    put(u"A B");
    const std::vector<std::vector<_sFontManager::Vertex>> queued = quads();
    ASSERT_EQ(queued.size(), row.shadow ? 4u : 2u);

    manager.draw();
    ASSERT_EQ(target.getPacketNumber() - before, queued.size()) << "one packet per quad, shadows first";
    for (u32 i = 0; i < queued.size(); ++i) {
      SCOPED_TRACE(i);
      const scenePacket* p = target.getPacket(before + i);
      ASSERT_EQ(p->kind, u32{scenePacket::kPrimitive});
      EXPECT_EQ(p->primitive.type, _sScene::PRIM_TRIANGLES);
      ASSERT_EQ(p->primitive.count, 6);
      EXPECT_EQ(std::memcmp(p->primitive.vertices, queued[i].data(), 6 * sizeof(_sFontManager::Vertex)), 0)
          << "copied where they were placed";
      const _sAttribute& a = *p->primitive.attribute;
      EXPECT_EQ(a.ulFormat, 41u);
      EXPECT_EQ(a.pTexture, s_font->getPage(0));
      EXPECT_EQ(a.ulTransformKind, row.renderMode);
      EXPECT_TRUE(a.bAlphaBlend);
      EXPECT_EQ(a.ulBlendMode, row.blendMode);
      EXPECT_EQ(a.usSortGroup, row.sortGroup);
      EXPECT_EQ(_sSceneManager::getPacketSortAttr(p), row.sortClass);
      if (row.shadow) {
        EXPECT_EQ(texttest::argb(queued[i][0].color) & 0xFFFFFFu, i % 2 == 0 ? 0u : 0xFFFFFFu);
      }
    }
    EXPECT_EQ(manager.getSlot(0)->ulItemNum, 0u);
    EXPECT_EQ(manager.pVertexCur, manager.pVertexBuffer);
    EXPECT_EQ(manager.pwstrBufferCur, manager.pwstrBuffer);
  }
}

TEST_F(FontDraw, DrawTwiceInAFrameQueuesTheTextOnce) {
  put(u"AB");
  manager.draw();
  EXPECT_EQ(layer.getPacketNumber(), 2u);
  EXPECT_EQ(manager.draw(), 0);
  EXPECT_EQ(layer.getPacketNumber(), 2u);
  // Quads queued without a reservation wait for a frame that reserves.
  font.registerString(texttest::ucs(u"C"));
  manager.draw();
  EXPECT_EQ(layer.getPacketNumber(), 2u);
  put(u"D");
  manager.draw();
  EXPECT_EQ(layer.getPacketNumber(), 4u);
}

TEST_F(FontDraw, ItemsWithoutAManagerOrRoomAreDropped) {
  // No manager for the slot or the item: nothing is queued, the list empties.
  manager.setDatabase(0, s_font.get(), nullptr);
  put(u"AB");
  manager.draw();
  EXPECT_EQ(layer.getPacketNumber() + other.getPacketNumber(), 0u);
  EXPECT_EQ(manager.getSlot(0)->ulItemNum, 0u);
  EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 0u) << "no work-buffer space taken for them";

  // What the scene has no room for is dropped glyph by glyph and counted
  // with the batcher's refusals; the glyphs before it are drawn. Rows: room
  // for one quad in the work buffer; a scene manager whose list holds one
  // packet (which gives the refused glyph's room back).
  const u32 quad = 6 * sizeof(_sFontManager::Vertex);
  struct Row {
    const char* name;
    u32 workBuffer, listPackets;
  };
  for (const Row& r : {Row{"a full work buffer", quad, 1024}, Row{"a full packet list", 0x10000, 1}}) {
    SCOPED_TRACE(r.name);
    _sPrimitive::initializeWorkBuffer(r.workBuffer, 256);
    _sPrimitive::setBufferOverflowIgnore(true);
    _sScene::bPacketOverflowIgnore = true;
    _sSceneManager target;
    target.createPacketList(r.listPackets);
    target.initialize(0);
    target.attachCamera(&camera);
    target.beginPacketList();
    manager.setDatabase(0, s_font.get(), &target);
    const u32 refused = manager.getOverflowCount();
    put(u"ABA");
    manager.draw();
    EXPECT_EQ(target.getPacketNumber(), 1u);
    EXPECT_EQ(manager.getOverflowCount() - refused, 2u);
    EXPECT_EQ(_sPrimitive::getUsedVertexSize(), quad);
    target.terminate();
    _sScene::initializePacket();
    _sScene::bPacketOverflow = false;
    _sScene::bPacketOverflowIgnore = false;
    _sPrimitive::setBufferOverflowIgnore(false);
  }
}

}  // namespace

}  // namespace font_draw_test
