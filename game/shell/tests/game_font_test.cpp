// The game text queue on the recording GL: what a frame does to the entries
// (the mapping into the centred space, the reset values, what callers keep),
// the encodings, texts drawn only with the bank's font, and the limits.
#include <gtest/gtest.h>

// The fixtures first: their vertex formats must come before the GL headers.
#include "game/shell/tests/BankFixtures.h"

#include <cstring>
#include <string>

#include "engine/runtime/ScenePacket.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/shell/GameFont.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

namespace game_font_test {

namespace {

using ov::_sFont;
using ov::_sSceneManager;

// The printable ASCII codes and the full-width A (U+FF21), solid boxes.
class TextQueue : public banktest::BankSuite {
 protected:
  void SetUp() override {
    BankSuite::SetUp();
    camera.vPosition = {0, 0, 10};
    camera.setLookAt();
    camera.setPerspective(1.0f, 1.0f, 1.0f, 100.0f);
    layer.initialize(0);
    layer.attachCamera(&camera);
    layer.beginPacketList();
    ov::_sPrimitive::initializeWorkBuffer(0x40000, 1024);
    main.m_pSceneManager1 = &layer;
    g_pAcpMain = &main;
    banks = std::make_unique<vrbBankManager>();
    g_pBankManager = banks.get();
  }
  void TearDown() override {
    queue.reset();
    g_pBankManager = nullptr;
    g_pAcpMain = nullptr;
    ov::_sPrimitive::terminateWorkBuffer();
    layer.terminate();
    ov::_sScene::initializePacket();
    _sFont::_idEncoding = _sFont::ENCODING_EUC;
    BankSuite::TearDown();
  }
  // The queue, with the bank manager's font of "vrbFont_0000.mfo" loaded or
  // not.
  vrbFont& make(bool withFont) {
    if (withFont) {
      const banktest::Bytes font = banktest::fontBytes("queue", {0x21u, 0x41u, 0x42u, 0x73u, 0xFF21u});
      EXPECT_EQ(banks->getFontDatabase(1)->createFromMemory(font.data(), static_cast<u32>(font.size()), 0), 1);
    }
    queue = std::make_unique<vrbFont>();
    return *queue;
  }

  ov::_sCamera camera;
  _sSceneManager layer;
  acpMain main;
  std::unique_ptr<vrbFont> queue;
};

TEST_F(TextQueue, AFrameMapsTheEntriesIntoTheCentredSpaceAndResetsWhatItUsed) {
  vrbFont& q = make(true);
  EXPECT_EQ(q.getEntry(5).priority, vrbFont::kPriorityInit);
  EXPECT_EQ(q.getEntry(5).colorTable[0][3], 0xFFFFFFFFu);

  // A direct filler changes everything; a second caller uses puts.
  vrbFont::Entry* shadow = q.add();
  ASSERT_NE(shadow, nullptr);
  shadow->x = 0;
  shadow->y = 0;
  shadow->boxWidth = 300;
  shadow->boxHeight = 40;
  shadow->scaleX = 2.0f;
  shadow->scaleY = 3.0f;
  shadow->depth = 0.5f;
  shadow->priority = 128;
  shadow->box.ulSlot = 1;
  shadow->box.slAlign = 4;
  shadow->colorTable[3][2] = 0x80112233u;
  for (u32& corner : shadow->colorTable[0]) corner = 0xFF000000u;
  std::strcpy(shadow->text, "AB");
  q.puts(100, 40, 0xFF00FF00u, "B");
  ASSERT_EQ(q.getEntryNum(), 2);

  q.exec();
  EXPECT_EQ(q.getEntryNum(), 0);
  struct Row {
    int entry;
    f32 boxX, boxY, boxW, boxH, sx, sy, z;
    s32 priority;
    u32 colour;
  };
  for (const Row& r : {Row{0, -680, 384, 300, 40, 2, 3, 0.5f, 128, 0xFF000000u},
                       Row{1, -580, 344, 1360, 768, 1, 1, 0.9f, 255, 0xFF00FF00u}}) {
    SCOPED_TRACE(r.entry);
    const ov::_sFontTextBox& box = q.getEntry(r.entry).box;
    EXPECT_EQ(box.fBoxX, r.boxX);
    EXPECT_EQ(box.fBoxY, r.boxY);
    EXPECT_EQ(box.fBoxWidth, r.boxW);
    EXPECT_EQ(box.fBoxHeight, r.boxH);
    EXPECT_EQ(box.fScaleX, r.sx);
    EXPECT_EQ(box.fScaleY, r.sy);
    EXPECT_EQ(box.fBoxZ, r.z);
    EXPECT_EQ(box.drawItem.slPriority, r.priority);
    EXPECT_EQ(box.colorTable[0][3].argb(), r.colour);
  }
  EXPECT_EQ(q.getEntry(0).box.colorTable[3][2].argb(), 0x80112233u);

  // After the frame: the reset values, and what the callers wrote besides.
  for (int i : {0, 1}) {
    const vrbFont::Entry& e = q.getEntry(i);
    EXPECT_EQ(e.priority, vrbFont::kPriorityReset);
    EXPECT_EQ(e.scaleX, 1.0f);
    EXPECT_EQ(e.scaleY, 1.0f);
    EXPECT_EQ(e.depth, 0.9f);
    EXPECT_EQ(e.box.ulSlot, 0u);
    EXPECT_EQ(e.box.slAlign, 0);
  }
  EXPECT_EQ(q.getEntry(0).boxWidth, 300);
  EXPECT_EQ(q.getEntry(0).colorTable[3][2], 0x80112233u);
  EXPECT_EQ(q.getEntry(5).priority, vrbFont::kPriorityInit) << "unused entries keep their values";

  // puts into the entry the shadow used gets the reset values, not its.
  q.puts(0, 0, 0xFFFFFFFFu, "A");
  q.exec();
  EXPECT_EQ(q.getEntry(0).box.drawItem.slPriority, vrbFont::kPriorityReset);
  EXPECT_EQ(q.getEntry(0).box.fScaleX, 1.0f);
  EXPECT_EQ(q.getEntry(0).box.colorTable[0][0].argb(), 0xFFFFFFFFu);
}

TEST_F(TextQueue, TextsAreEucDuringTheFrameAndDrawOnlyWithTheBanksFont) {
  // The full-width A in EUC-JP; read as Shift-JIS it would be two half-width
  // katakana the font lacks.
  const char* const kFullWidthA = "\xA3\xC1";
  struct Row {
    const char* name;
    bool font;
    u32 packets;
  };
  for (const Row& r : {Row{"with the font", true, 2}, Row{"without it", false, 0}}) {
    SCOPED_TRACE(r.name);
    vrbFont& q = make(r.font);
    EXPECT_EQ(_sFont::_idEncoding, _sFont::ENCODING_SJIS);
    EXPECT_EQ(q.getFontManager().getSlot(0)->bActive, r.font ? 1 : 0);
    const u32 before = layer.getPacketNumber();
    q.puts(10, 10, 0xFFFFFFFFu, kFullWidthA);
    q.puts(10, 30, 0xFFFFFFFFu, "s");
    q.exec();
    EXPECT_EQ(q.getEntryNum(), 0);
    EXPECT_EQ(_sFont::_idEncoding, _sFont::ENCODING_UTF8);
    EXPECT_EQ(layer.getPacketNumber() - before, r.packets);
    if (r.packets > 0) {
      const ov::scenePacket* p = layer.getPacket(before);
      EXPECT_EQ(p->primitive.attribute->usSortGroup, vrbFont::kPriorityInit);
    }
    queue.reset();
    banks->getFontDatabase(1)->destroy();
  }
}

TEST_F(TextQueue, FillsPastTheLastEntryAreDroppedAndSaidOnceAFrame) {
  vrbFont& q = make(true);
  for (int i = 0; i < vrbFont::kEntryNum; ++i) q.puts(0, 0, 0xFFFFFFFFu, "A");
  EXPECT_EQ(q.add(), nullptr);
  q.puts(0, 0, 0xFFFFFFFFu, "dropped");
  EXPECT_EQ(q.getEntryNum(), vrbFont::kEntryNum);
  EXPECT_EQ(q.getDroppedNum(), 2u);
  q.exec();
  EXPECT_EQ(count("vrbFont: 2 texts dropped"), 1);
  EXPECT_EQ(q.getDroppedNum(), 0u);
  q.exec();
  EXPECT_EQ(count("texts dropped"), 1) << "a frame without drops says nothing";

  // Texts: puts cuts at 255 characters; an entry filled to its last byte is
  // terminated there before it is read.
  const std::string longText(400, 'A');
  q.puts(0, 0, 0xFFFFFFFFu, longText.c_str());
  EXPECT_EQ(std::strlen(q.getEntry(0).text), 255u);
  vrbFont::Entry* full = q.add();
  ASSERT_NE(full, nullptr);
  std::memset(full->text, 'B', sizeof full->text);
  q.puts(0, 0, 0xFFFFFFFFu, nullptr);
  EXPECT_EQ(q.getEntry(2).text[0], '\0');
  q.exec();
  EXPECT_EQ(std::strlen(q.getEntry(1).text), 255u);
}

}  // namespace

}  // namespace game_font_test
