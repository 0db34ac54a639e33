// A font file assembled byte by byte from the records' field tables and the
// object file's chunk layout, independently of the writer (two glyphs, one
// kerning pair, the texture pages): it loads, the builder writes exactly
// these bytes, a loaded font rewrites to them, and the compressed form reads
// back equal. The library version recorded in the header decides whether a
// verifying reader takes the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/reflection/ChunkProcessorBinary.h"
#include "base/reflection/LibraryBase.h"
#include "base/reflection/tests/ChunkAssembler.h"
#include "engine/database/tests/RecordCompare.h"
#include "engine/text/tesmir/Database.h"
#include "engine/text/tesmir/tools/tests/FontFixtures.h"

namespace font_file_bytes_test {

namespace {

using Bytes = std::vector<u8>;
using vrtest::ChunkAssembler;
using vrtest::FieldRow;

// The class tables: name, requirement flag, storage size, in field order.
const FieldRow kDatabase[] = {
    {"id", 1, 0},           {"platform", 1, 0},  {"library", 1, 0},    {"name", 1, 0},        {"comment", 1, 0},
    {"flags", 1, 4},        {"point", 1, 2},     {"max_ascent", 1, 2}, {"max_descent", 1, 2}, {"max_glyph_w", 1, 2},
    {"max_glyph_h", 1, 2},  {"tex_page", 1, 4},  {"tex_w", 1, 2},      {"tex_h", 1, 2},       {"tex_last_h", 1, 2},
    {"glyph_margin", 1, 2}, {"glyph_cnt", 1, 2}, {"glyph", 1, 0},      {"texture", 1, 0},
};
const FieldRow kGlyph[] = {
    {"code", 1, 2},     {"cell_inc_x", 1, 2}, {"cell_inc_y", 1, 2},       {"page", 1, 2},
    {"origin_x", 1, 2}, {"origin_y", 1, 2},   {"box_x1", 1, 2},           {"box_y1", 1, 2},
    {"box_x2", 1, 2},   {"box_y2", 1, 2},     {"kerning_info_cnt", 1, 2}, {"kerning_info", 0, 0},
};
const FieldRow kKerning[] = {{"second", 1, 2}, {"amount", 1, 4}};
const FieldRow kTexture[] = {{"file", 1, 24}};

// The font "kern" of fonttest::face({'A', 'V'}) (3 x 5 images, ascent 5,
// descent 1, 10 point) on 64 x 64 pages with margin 2, and the pair A V -1.
ov::mfo::FontOptions kernOptions() { return fonttest::options("kern", 64, {{'A', 'V', -1}}); }

// What the builder puts in the texture resource: the embedded scene database.
Bytes scenePages() {
  ov::mfo::FontBuilder b;
  std::string error;
  EXPECT_TRUE(b.build(fonttest::face({'A', 'V'}), kernOptions(), &error)) << error;
  return b.sceneBytes();
}

void text(ChunkAssembler& a, const char* value) {
  a.sized([&] { a.longText(value); });
}

// One glyph: code, advance 4, line height 6, page 0, origin (1, 4) (the
// image's corner on the pen: left + margin - 1, bottom + height + 1 - margin),
// its box at x from y 2, and its pairs (object numbers).
void glyph(ChunkAssembler& a, u16 code, u16 x, std::initializer_list<int> pairs) {
  a.object(3, [&] {
    for (s32 v : {static_cast<s32>(code), 4, 6, 0, 1, 4, static_cast<s32>(x), 2, x + 3, 7}) a.s16v(v);
    a.s16v(static_cast<s32>(pairs.size()));
    a.links(pairs);
  });
}

Bytes assemble(u32 tesmirVersion, const Bytes& pages) {
  ChunkAssembler a;
  a.begin(
      "tesmir::Database", "kern",
      {{"palvoren", static_cast<u32>(palvoren::Libpalvoren::getLibrary()->getVersion())}, {"tesmir", tesmirVersion}});
  a.classRecord("palvoren::Object", 0, nullptr, 0);
  a.classRecord("tesmir::Database", 1, kDatabase, std::size(kDatabase));
  a.classRecord("tesmir::Glyph", 1, kGlyph, std::size(kGlyph));
  a.classRecord("tesmir::KerningInfo", 1, kKerning, std::size(kKerning));
  a.classRecord("tesmir::TextureResource", 1, kTexture, std::size(kTexture));
  a.endClasses();
  a.s16v(5);  // objects, depth first: the font, A, A's pair, V, the pages

  a.object(2, [&] {
    for (const char* s : {"TSFONTDB", "pc", "tesmir", "kern", ""}) text(a, s);
    a.u32v(4);                                  // flags: kerning
    for (s32 v : {10, 5, 1, 3, 5}) a.s16v(v);   // point, max_ascent, max_descent, max_glyph_w, max_glyph_h
    a.u32v(1);                                  // tex_page
    for (s32 v : {64, 64, 9, 2, 2}) a.s16v(v);  // tex_w, tex_h, tex_last_h (2 + 5 + 2), glyph_margin, glyph_cnt
    a.links({1, 3});
    a.links({4});
  });
  glyph(a, 'A', 2, {2});
  a.object(4, [&] {
    a.s16v('V');
    a.u32v(static_cast<u32>(-1));
  });
  glyph(a, 'V', 7, {});
  a.object(5, [&] {
    // The bare raw block: storage size 24, no byte count before it.
    a.u32v(static_cast<u32>(pages.size()));
    a.bytes(pages);
  });
  return a.finish();
}

TEST(FontFileBytes, AssembledFontLoadsAndEqualsTheWritersOutput) {
  const Bytes pages = scenePages();
  ASSERT_FALSE(pages.empty());
  const Bytes file = assemble(0x20051031u, pages);

  tesmir::Database* font = fonttest::load(file);
  ASSERT_NE(font, nullptr);
  EXPECT_STREQ(font->name.c_str(), "kern");
  EXPECT_EQ(font->glyph_cnt, 2);
  EXPECT_EQ(font->max_ascent, 5);
  EXPECT_EQ(font->tex_last_h, 9);
  const tesmir::Glyph* a = font->getGlyphByUNICODE('A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->box_x1, 2);
  EXPECT_EQ(a->box_y2, 7);
  EXPECT_EQ(a->origin_y, 4);
  EXPECT_EQ(font->getGlyphByUNICODE('V')->box_x1, 7);
  EXPECT_EQ(font->getKerningAmount('A', 'V').get(), -1);
  EXPECT_EQ(font->getKerningAmount('V', 'A').get(), 0);
  ASSERT_EQ(font->texture.getSize(), 1);
  EXPECT_EQ(Bytes(font->texture[0]->file.data, font->texture[0]->file.data + font->texture[0]->file.size), pages);

  // The writer writes these very bytes, and a loaded font rewrites to them.
  ov::mfo::FontBuilder b;
  std::string error;
  ASSERT_TRUE(b.build(fonttest::face({'A', 'V'}), kernOptions(), &error)) << error;
  EXPECT_EQ(b.bytes(false), file);
  EXPECT_EQ(ov::mfo::writeFont(font, "kern", false), file);

  // The compressed form reads back as the same graph.
  tesmir::Database* packed = fonttest::load(b.bytes(true));
  ASSERT_NE(packed, nullptr);
  recordtest::GraphCompare compare;
  EXPECT_TRUE(compare.same(font, packed)) << compare.difference;
  packed->destroy();
  font->destroy();
}

TEST(FontFileBytes, AVerifyingReaderTakesTheLibrarysVersionWindow) {
  const Bytes pages = scenePages();
  const struct {
    u32 version;
    bool loads;
  } cases[] = {
      {0x20050322u, false}, {0x20050323u, true}, {0x20051031u, true}, {0x20051032u, false}, {0xFFFFFFFFu, false},
  };
  static std::string reported;
  vud::Platform::setDiagnosisHandler([](vud::ErrorLevel, const char* m) { reported += m; });
  palvoren::ChunkProcessorBinary::_verifyClass = true;
  for (const auto& c : cases) {
    reported.clear();
    tesmir::Database* font = fonttest::load(assemble(c.version, pages));
    EXPECT_EQ(font != nullptr, c.loads) << std::hex << c.version;
    EXPECT_EQ(reported.find("library <tesmir> rejects version") != std::string::npos, !c.loads) << reported;
    if (font != nullptr) font->destroy();
  }
  palvoren::ChunkProcessorBinary::_verifyClass = false;
  vud::Platform::setDiagnosisHandler(vud::defaultDiagnosisHandler);
}

}  // namespace

}  // namespace font_file_bytes_test
