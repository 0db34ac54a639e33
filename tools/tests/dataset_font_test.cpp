// The game fonts of the run command's data set, as the bank manager loads
// them at start-up: every character of every system message, in Japanese and
// in English (the region picks one), converted from EUC-JP as the text queue
// converts it, has a glyph in each of them, so no message shows with gaps.
// The ranking screen's font draws every character its rows use, the icons
// its own drawings.
#include <gtest/gtest.h>

#include <iomanip>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "engine/text/Font.h"
#include "engine/text/FontConvert.h"
#include "engine/text/FontDatabase.h"
#include "engine/text/tesmir/Glyph.h"
#include "game/screens/Rank.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameFont.h"
#include "game/shell/tests/BankFixtures.h"
#include "platform/arcade/game/MessageTexts.h"

namespace dataset_font_test {

namespace {

// The characters of an EUC-JP text: one byte below 0x80, three after 0x8F
// (JIS X 0212), two otherwise.
size_t eucCharacters(const char* text) {
  size_t n = 0;
  for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++n) {
    const size_t length = *p < 0x80 ? 1 : *p == 0x8F ? 3 : 2;
    for (size_t i = 0; i < length && *p != 0; ++i) ++p;
  }
  return n;
}

class DataSetFonts : public banktest::BankSuite {
 protected:
  void SetUp() override {
    BankSuite::SetUp();
    m_here = std::make_unique<banktest::WorkingDirectory>(VR_DATA_DIR);
    new_BankManager(true);
    ASSERT_NE(g_pBankManager, nullptr);
  }
  void TearDown() override {
    delete_BankManager(false);
    m_here.reset();
    BankSuite::TearDown();
  }

  std::unique_ptr<banktest::WorkingDirectory> m_here;
};

TEST_F(DataSetFonts, EveryCharacterOfEverySystemMessageHasAGlyphInEveryGameFont) {
  struct Table {
    const char* name;
    const gsysMessageText* texts;
    size_t count;
  } const tables[] = {
      {"N", gsysMessageTableN, std::size(gsysMessageTableN)}, {"S", gsysMessageTableS, std::size(gsysMessageTableS)},
      {"G", gsysMessageTableG, std::size(gsysMessageTableG)}, {"B", gsysMessageTableB, std::size(gsysMessageTableB)},
      {"P", gsysPromptTable, std::size(gsysPromptTable)},
  };
  // The members the start-up fills from vrbFont_0000 to vrbFont_video.
  for (int database = 1; database <= 5; ++database) {
    ov::_sFontDatabase* font = g_pBankManager->getFontDatabase(database);
    ASSERT_NE(font, nullptr);
    ov::_sFontGlyph glyph;
    glyph.pFontDatabase = font;
    ASSERT_TRUE(glyph.setCharByUNICODE(u'A')) << "font " << database << " did not load";
    for (const Table& table : tables) {
      for (size_t i = 0; i < table.count; ++i) {
        for (const char* text : {table.texts[i].ja, table.texts[i].en}) {
          u16 units[ov::fontconv::kEucWorkSize];
          const ov::fontconv::Converted converted =
              ov::fontconv::convert(units, text, std::size(units), ov::_sFont::ENCODING_EUC);
          // Every character converts: an unmapped one would end the text.
          ASSERT_FALSE(converted.cut) << table.name << " " << i;
          ASSERT_EQ(converted.units - 1, eucCharacters(text)) << table.name << " " << i;
          std::set<u16> missing;
          for (u32 k = 0; k + 1 < converted.units; ++k) {
            if (units[k] != u'\n' && !glyph.setCharByUNICODE(units[k])) missing.insert(units[k]);
          }
          std::ostringstream codes;
          for (u16 code : missing)
            codes << " U+" << std::hex << std::uppercase << std::setw(4) << std::setfill('0') << code;
          EXPECT_TRUE(missing.empty()) << "font " << database << ", message " << table.name << " " << i
                                       << (text == table.texts[i].ja ? " (Japanese)" : " (English)") << " lacks"
                                       << codes.str();
        }
      }
    }
  }
}

TEST_F(DataSetFonts, TheRankingFontDrawsEveryCharacterOfTheRankingRows) {
  vrbFont queue;
  g_pVRBFont = &queue;
  {
    acpRank rank;
    ASSERT_NE(rank.m_font.pDatabase, nullptr) << "vrbFont_0005.mfo did not load";
    EXPECT_EQ(queue.getFontManager().getSlot(1)->bActive, 1) << "bound as the text queue's slot 1";
    EXPECT_EQ(queue.getFontManager().getSlot(1)->pDatabase, &rank.m_font);
    ov::_sFontGlyph glyph;
    glyph.pFontDatabase = &rank.m_font;
    // Places, scores, names and the 4:3 suffix; the icons; the empty
    // positions, which advance and draw nothing.
    const std::string drawn = "0123456789,ABCDEFGHIJKLMNOPQRSTUVWXYZ.!?* ";
    const std::string icons = "vwxyz" "sabcde" "jklmn" "fghi";
    for (char c : drawn + icons) EXPECT_TRUE(glyph.setCharByUNICODE(static_cast<u16>(c))) << c;
    for (char c : icons) {
      ASSERT_TRUE(glyph.setCharByUNICODE(static_cast<u16>(c)));
      EXPECT_NE(glyph.pTexture, nullptr) << c << " is drawn";
      EXPECT_EQ(glyph.pGlyph->cell_inc_x, 16) << c << " is a 16-pixel icon";
    }
    ASSERT_TRUE(glyph.setCharByUNICODE(u'0'));
    const u16 digit = glyph.pGlyph->cell_inc_x;
    for (char c : {'o', '<'}) {
      ASSERT_TRUE(glyph.setCharByUNICODE(static_cast<u16>(c))) << c;
      EXPECT_EQ(glyph.pTexture, nullptr) << c << " draws nothing";
      EXPECT_EQ(glyph.pGlyph->cell_inc_x, digit) << c << " holds a digit's place";
    }
  }
  EXPECT_EQ(queue.getFontManager().getSlot(1)->bActive, 0) << "unbound with the screen";
  g_pVRBFont = nullptr;
}

}  // namespace

}  // namespace dataset_font_test
