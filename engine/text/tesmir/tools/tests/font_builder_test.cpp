// The font builder: where glyphs go on their pages and the metrics that make
// the engine draw them where the face puts them, the embedded scene database
// of the pages, reading back equal and writing the same bytes, and the fonts
// it refuses to make.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/reflection/Serializer.h"
#include "engine/database/SceneDatabase.h"
#include "engine/database/tests/RecordCompare.h"
#include "engine/runtime/gl/DdsFormat.h"
#include "engine/text/tesmir/tools/tests/FontFixtures.h"

namespace font_builder_test {

namespace {

using namespace ov::mfo;
using Bytes = std::vector<u8>;

TEST(FontBuilder, LaysGlyphsOutInRowsAndPages) {
  // Six 3 x 5 glyphs and a blank one on 16 x 16 pages with margin 2: rows of
  // three at x 2, 7, 12 would pass the edge (12 + 3 + 2 > 16), so two a row;
  // two rows a page (y 2, 9; a third at 16 would pass it).
  Face face = fonttest::face({'a', 'b', 'c', 'd', 'e', 'f'});
  FaceGlyph space;
  space.code = ' ';
  space.advance = 2;
  face.glyphs.push_back(space);
  FontOptions o = fonttest::options("rows", 16);
  FontBuilder b;
  std::string error;
  ASSERT_TRUE(b.build(face, o, &error)) << error;
  tesmir::Database* font = b.database();
  ASSERT_EQ(font->glyph_cnt, 7);
  EXPECT_EQ(font->tex_page.get(), 2u);
  EXPECT_EQ(font->tex_last_h, 2 + 5 + 2);
  EXPECT_EQ(b.pageCount(), 2u);
  const struct {
    u16 code, page, x, y;
  } places[] = {{' ', tesmir::Glyph::kNoPage, 0, 0},
                {'a', 0, 2, 2},
                {'b', 0, 7, 2},
                {'c', 0, 2, 9},
                {'d', 0, 7, 9},
                {'e', 1, 2, 2},
                {'f', 1, 7, 2}};
  for (size_t i = 0; i < std::size(places); ++i) {
    const tesmir::Glyph* g = font->glyph[static_cast<s32>(i)];
    SCOPED_TRACE(static_cast<char>(places[i].code));
    EXPECT_EQ(g->code, places[i].code) << "codes ascend";
    EXPECT_EQ(g->page, places[i].page);
    EXPECT_EQ(g->box_x1, places[i].x);
    EXPECT_EQ(g->box_y1, places[i].y);
    if (g->page == tesmir::Glyph::kNoPage) continue;
    EXPECT_EQ(g->box_x2, places[i].x + 3);
    EXPECT_EQ(g->box_y2, places[i].y + 5);
    // Every texel of the image and its frame of margin on the page.
    const Bytes& page = b.page(g->page);
    for (int y = -1; y <= 5; ++y) {
      for (int x = -1; x <= 3; ++x) {
        const bool inside = x >= 0 && y >= 0 && x < 3 && y < 5;
        const u8 want = inside && fonttest::ink(g->code, static_cast<u32>(x), static_cast<u32>(y)) ? 0xFF : 0;
        EXPECT_EQ(page[static_cast<size_t>(places[i].y + y) * 16 + static_cast<size_t>(places[i].x + x)], want);
      }
    }
  }
}

TEST(FontBuilder, MetricsPutTheImageWhereTheFaceDoes) {
  // One glyph 4 x 6 whose lower-left corner lies 1 left of the pen and 2
  // below the baseline, in a face of ascent 9 and descent 3.
  FaceGlyph g;
  g.code = 'g';
  g.advance = 5;
  g.left = -1;
  g.bottom = -2;
  g.width = 4;
  g.height = 6;
  g.pixels.assign(24, 1);
  Face face;
  face.point = 11;
  face.ascent = 9;
  face.descent = 3;
  face.glyphs = {g};
  for (u32 margin : {1u, 2u, 4u}) {
    SCOPED_TRACE(margin);
    FontOptions o = fonttest::options("metrics", 32);
    o.margin = margin;
    FontBuilder b;
    std::string error;
    ASSERT_TRUE(b.build(face, o, &error)) << error;
    const tesmir::Database* font = b.database();
    const tesmir::Glyph* glyph = font->glyph[0];
    EXPECT_EQ(font->point, 11);
    EXPECT_EQ(font->max_ascent, 9);
    EXPECT_EQ(font->max_descent, 3);
    EXPECT_EQ(font->max_glyph_w, 4);
    EXPECT_EQ(font->max_glyph_h, 6);
    EXPECT_EQ(font->glyph_margin, margin);
    EXPECT_EQ(glyph->cell_inc_x, 5);
    EXPECT_EQ(glyph->cell_inc_y, 12);
    // The engine draws the box widened by one texel at (pen + origin_x -
    // margin, line top + ascent - margin - origin_y); the image itself starts
    // one texel further in, where the face has it: at x -1 from the pen and
    // 2 + 6 above the baseline, i.e. 9 - 4 = 5 below the line top.
    EXPECT_EQ(glyph->origin_x - static_cast<s32>(margin) + 1, -1);
    EXPECT_EQ(font->max_ascent - static_cast<s32>(margin) - glyph->origin_y + 1, 9 - (6 - 2));
  }
}

// The scene database a font carries, read without GL.
struct Pages {
  palvoren::Serializer serializer;
  ov::_sSerial::_sSceneDatabase* db = nullptr;
  explicit Pages(const tesmir::Database* font) {
    const tesmir::FilePrimitive& file = font->texture[0]->file;
    palvoren::Object* root =
        serializer.deserializeFromMemory(file.data, file.size, palvoren::Serializer::BUFFER_TYPE_DETECT);
    db = ov::_sSerial::_sSceneDatabase::dynamicCast(root);
    if (root != nullptr) root->unlink();  // the serializer's database keeps it
  }
};

TEST(FontBuilder, PagesTravelAsTexturesOfAnEmbeddedSceneDatabase) {
  FontOptions o = fonttest::options("pages", 16);
  o.linearFilter = true;
  FontBuilder b;
  std::string error;
  ASSERT_TRUE(b.build(fonttest::face({'a', 'b', 'c', 'd', 'e'}), o, &error)) << error;
  ASSERT_EQ(b.database()->texture.getSize(), 1);
  Pages pages(b.database());
  ASSERT_NE(pages.db, nullptr);
  EXPECT_STREQ(pages.db->name.c_str(), "pages");
  ASSERT_EQ(pages.db->getTextureNumber(), 2);
  ASSERT_EQ(pages.db->getTextureImageNumber(), 2);
  for (s32 p = 0; p < 2; ++p) {
    SCOPED_TRACE(p);
    const ov::_sSerial::_sTexture* t = pages.db->getTexture(p);
    EXPECT_EQ(t->width, 16);
    EXPECT_EQ(t->height, 16);
    EXPECT_EQ(t->wrapU, 2);
    EXPECT_EQ(t->minFilter, 1);
    EXPECT_EQ(t->mipFilter, 3);
    EXPECT_EQ(std::string(pages.db->getTextureImage(p)->getFileName()), "pages_page" + std::to_string(p) + ".dds");
    // The DDS image: 32-bit ARGB, white, the page's alpha.
    const ov::_sSerial::_sFile& dds = pages.db->getTextureImage(p)->file;
    ASSERT_EQ(dds.getFileSize().get(), ov::dds::kHeaderBytes + 16u * 16u * 4u);
    const ov::dds::Header h = ov::dds::readHeader(dds.getBuffer());
    EXPECT_EQ(ov::dds::findPixelRow(h), &ov::dds::smpsDDSPixelToGLTypeTable[7]);
    const Bytes& alpha = b.page(static_cast<u32>(p));
    for (size_t i = 0; i < alpha.size(); ++i) {
      const u8* texel = dds.getBuffer() + ov::dds::kHeaderBytes + i * 4;
      ASSERT_EQ(Bytes(texel, texel + 4), (Bytes{0xFF, 0xFF, 0xFF, alpha[i]})) << i;
    }
  }
}

TEST(FontBuilder, FontsReadBackEqualAndRewriteToTheSameBytes) {
  const Face face = fonttest::face({'x', 'y', 'z', 0x3042, 0x30A2});
  const FontOptions o = fonttest::options("again", 32, {{'x', 'y', 3}, {'x', 'z', -2}, {0x3042, 'x', 1}});
  FontBuilder b, twin;
  std::string error;
  ASSERT_TRUE(b.build(face, o, &error)) << error;
  ASSERT_TRUE(twin.build(face, o, &error)) << error;
  for (bool compressed : {false, true}) {
    SCOPED_TRACE(compressed);
    const Bytes file = b.bytes(compressed);
    EXPECT_EQ(twin.bytes(compressed), file) << "the same input gives the same bytes";
    tesmir::Database* font = fonttest::load(file);
    ASSERT_NE(font, nullptr);
    recordtest::GraphCompare compare;
    EXPECT_TRUE(compare.same(b.database(), font)) << compare.difference;
    EXPECT_EQ(font->getKerningAmount('x', 'z').get(), -2);
    EXPECT_EQ(writeFont(font, "again", compressed), file);
    font->destroy();
  }
}

TEST(FontBuilder, RefusesFontsItCannotMake) {
  auto withOptions = [](void (*change)(FontOptions&)) {
    FontOptions o = fonttest::options("bad", 32);
    change(o);
    return o;
  };
  const Face abc = fonttest::face({'a', 'b', 'c'});
  Face twice = abc;
  twice.glyphs.push_back(abc.glyphs[1]);
  Face huge = fonttest::face({'a'}, 29, 3);
  Face backwards = abc;
  backwards.glyphs[0].advance = -1;
  Face deep = abc;
  deep.glyphs[2].bottom = 40000;
  Face sunk = abc;
  sunk.ascent = -1;
  const struct {
    const char* name;
    Face face;
    FontOptions options;
    const char* error;
  } cases[] = {
      {"no name", abc, withOptions([](FontOptions& o) { o.name.clear(); }), "the font needs a name"},
      {"page 0", abc, withOptions([](FontOptions& o) { o.pageSize = 0; }), "the page size must be 1 to 8192"},
      {"page 8193", abc, withOptions([](FontOptions& o) { o.pageSize = 8193; }), "the page size must be"},
      {"margin 0", abc, withOptions([](FontOptions& o) { o.margin = 0; }), "the margin must be at least 1"},
      {"first after last", abc, withOptions([](FontOptions& o) { o.first = 'c', o.last = 'b'; }), "the code range"},
      {"past UCS-2", abc, withOptions([](FontOptions& o) { o.last = 0x10000; }), "the code range"},
      {"nothing in range", abc, withOptions([](FontOptions& o) { o.first = 'd'; }), "the face has no glyph in U+0064"},
      {"one code twice", twice, fonttest::options("bad", 32), "the face has two glyphs for U+0062"},
      {"an image wider than a page", huge, fonttest::options("bad", 32), "the image of U+0061 (29 x 3) does not fit"},
      {"a negative advance", backwards, fonttest::options("bad", 32), "the advance or offsets of U+0061"},
      {"an offset out of range", deep, fonttest::options("bad", 32), "the advance or offsets of U+0063"},
      {"a negative ascent", sunk, fonttest::options("bad", 32), "the face's ascent"},
      {"a pair of a missing first", abc, fonttest::options("bad", 32, {{'z', 'a', 1}}),
       "the kerning pair U+007A U+0061 names a code the font lacks"},
      {"a pair of a missing second", abc, fonttest::options("bad", 32, {{'a', 'z', 1}}),
       "the kerning pair U+0061 U+007A names a code the font lacks"},
      {"a pair twice", abc, fonttest::options("bad", 32, {{'a', 'b', 1}, {'a', 'c', 1}, {'a', 'b', 2}}),
       "the kerning pair U+0061 U+0062 is given twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FontBuilder b;
    std::string error;
    EXPECT_FALSE(b.build(c.face, c.options, &error));
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_EQ(b.database(), nullptr);
    EXPECT_TRUE(b.bytes(false).empty());
  }
}

}  // namespace

}  // namespace font_builder_test
