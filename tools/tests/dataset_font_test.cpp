// The game fonts of the run command's data set, as the bank manager loads
// them at start-up: every character of every system message, in Japanese and
// in English (the region picks one), converted from EUC-JP as the text queue
// converts it, has a glyph in each of them, so no message shows with gaps.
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
#include "game/shell/BankManager.h"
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

}  // namespace

}  // namespace dataset_font_test
