// The overlay's built-in font: it loads from the bytes compiled into the
// program, has the metrics that give an 8 x 16 text grid, and is what the
// font builder makes from the project's face.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/text/FixFont.h"
#include "engine/text/tesmir/Database.h"
#include "engine/text/tesmir/tools/BdfFace.h"

namespace fix_font_test {

namespace {

using Bytes = std::vector<u8>;

TEST(FixFont, HasTheMetricsOfAnEightBySixteenGrid) {
  tesmir::Database* font = tesmir::Database::createFromMemory(ov::g_mfoFontAscii, ov::g_mfoFontAsciiSize);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(ov::g_mfoFontAscii[0], 'P') << "the .mfz form";
  EXPECT_STREQ(font->name.c_str(), "fix_ascii");
  EXPECT_EQ(font->glyph_cnt, 91);
  EXPECT_EQ(font->point, 12);
  EXPECT_EQ(font->max_ascent, 16);
  EXPECT_EQ(font->max_glyph_w, 8);
  EXPECT_EQ(font->max_glyph_h, 16);
  EXPECT_EQ(font->glyph_margin, 2);
  EXPECT_EQ(font->tex_page.get(), 1u);
  EXPECT_EQ(font->tex_w, 256);
  EXPECT_EQ(font->tex_h, 256);
  EXPECT_EQ(font->flags.get(), 0u);
  for (u16 i = 0; i < 91; ++i) {
    const tesmir::Glyph* g = font->getGlyphByUNICODE(static_cast<u16>(0x20 + i));
    SCOPED_TRACE(0x20 + i);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->cell_inc_x, 8);
    EXPECT_EQ(g->origin_x, 2);
    EXPECT_EQ(g->origin_y, 14);
    EXPECT_EQ(g->page, 0);
    // Steps of 10 texels across and 18 down, 25 glyphs a row.
    EXPECT_EQ(g->box_x1, 2 + 10 * (i % 25));
    EXPECT_EQ(g->box_y1, 2 + 18 * (i / 25));
    EXPECT_EQ(g->box_x2 - g->box_x1, 8);
    EXPECT_EQ(g->box_y2 - g->box_y1, 16);
    // The quad, the box widened by one texel, starts at the pen: x + origin_x
    // - margin and y + max_ascent - margin - origin_y.
    EXPECT_EQ(g->origin_x - font->glyph_margin, 0);
    EXPECT_EQ(font->max_ascent - font->glyph_margin - g->origin_y, 0);
  }
  for (u16 absent : {0x1F, 0x7B, 0x7C, 0x7D, 0x7E}) EXPECT_EQ(font->getGlyphByUNICODE(absent), nullptr) << absent;
  font->destroy();
}

TEST(FixFont, IsTheFontTheBuilderMakesFromTheProjectsFace) {
  std::ifstream in(FIX_FACE_PATH, std::ios::binary);
  ASSERT_TRUE(in) << FIX_FACE_PATH;
  std::stringstream text;
  text << in.rdbuf();
  ov::mfo::Face face;
  std::string error;
  ASSERT_TRUE(ov::mfo::readBdf(text.str(), &face, &error)) << error;
  ov::mfo::FontOptions options;
  options.name = "fix_ascii";
  options.first = 0x20;
  options.last = 0x7A;
  ov::mfo::FontBuilder b;
  ASSERT_TRUE(b.build(face, options, &error)) << error;
  EXPECT_EQ(Bytes(ov::g_mfoFontAscii, ov::g_mfoFontAscii + ov::g_mfoFontAsciiSize), b.bytes(true));
  // Every glyph but the space has ink, inside its box less the last column
  // and row, which the overlay lets reach into the next cell.
  const Bytes& page = b.page(0);
  for (s32 i = 0; i < 91; ++i) {
    const tesmir::Glyph* g = b.database()->glyph[i];
    int ink = 0, edge = 0;
    for (u32 y = g->box_y1; y < g->box_y2; ++y) {
      for (u32 x = g->box_x1; x < g->box_x2; ++x) {
        const bool set = page[y * 256 + x] != 0;
        ink += set;
        edge += set && (x == g->box_x2 - 1u || y == g->box_y2 - 1u);
      }
    }
    EXPECT_EQ(ink == 0, g->code == ' ') << g->code;
    EXPECT_EQ(edge, 0) << g->code;
  }
}

}  // namespace

}  // namespace fix_font_test
