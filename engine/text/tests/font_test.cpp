// The engine font: loading the description and its texture pages, resolving
// glyphs, where a glyph's quad goes in every mode, shadows, whole pixels,
// strings, metrics, the string setters' encodings, and the manager's room.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/reflection/Object.h"
#include "base/reflection/ObjectSystem.h"
#include "engine/core/tests/ConsoleCapture.h"
#include "engine/database/SceneDatabase.h"
#include "engine/text/Font.h"
#include "engine/text/FontDef.h"
#include "engine/text/tesmir/Database.h"
#include "engine/text/tesmir/tools/FontBuilder.h"
#include "engine/text/tests/TextFixtures.h"

namespace font_test {

namespace {

using ov::_sFont;
using ov::_sFontDatabase;
using ov::_sFontGlyph;
using ov::_sFontManager;
using ov::_sSerial::_sColor8;
using ov::_sSerial::_sVector2d;
using texttest::Placed;

// Looking the library up by name comes before the explicit registerLibrary call, because that call
// would otherwise satisfy the lookup by itself. Comparing pointers then shows that registering
// again returns the same object.
TEST(FontDef, TheLibraryRegistersOnceAtStart) {
  using ov::_sFontDef::Lib_sFontDef;
  palvoren::LibraryBase* library = palvoren::Object::getObjectSystem()->getLibraryByName("_sFontDef");
  ASSERT_NE(library, nullptr) << "registered when the object system started";
  EXPECT_EQ(Lib_sFontDef::getLibrary(), library);
  Lib_sFontDef::registerLibrary();
  EXPECT_EQ(Lib_sFontDef::getLibrary(), library) << "no second library object";
  EXPECT_EQ(library->getVersion(), 0);
  // Of the versions tried here, testVersion accepts just the one getVersion reports, with a newer
  // and a negative number refused.
  EXPECT_TRUE(library->testVersion(0));
  EXPECT_FALSE(library->testVersion(1));
  EXPECT_FALSE(library->testVersion(-1));
}

class FontLoad : public texttest::FontSuite {};

TEST_F(FontLoad, ThePairLoadsFromMemoryAndFromFiles) {
  // The same checks run on the plain and the compressed form, since createFromMemory takes either
  // without being told which.
  for (bool compressed : {false, true}) {
    SCOPED_TRACE(compressed);
    const std::vector<u8> bytes = texttest::fontBytes(compressed);
    _sFontDatabase font;
    ASSERT_EQ(font.createFromMemory(bytes.data(), static_cast<u32>(bytes.size()), 0), 1);
    EXPECT_EQ(font.bCreated, 1);
    ASSERT_NE(font.pSceneDatabase, nullptr);
    EXPECT_EQ(font.pSceneDatabase->getTextureNumber(), 1);
    EXPECT_EQ(font.pDatabase->glyph_cnt, 94 + texttest::wideCodes().size() + 1);
    EXPECT_EQ(font.getGlyphByIndex(0)->code, ' ');
    // glyph_cnt is one past the last index, so asking for it has to give null and not the last
    // glyph.
    EXPECT_EQ(font.getGlyphByIndex(font.pDatabase->glyph_cnt), nullptr);
    // destroy is called explicitly so that the cleared flag and null pointers can be read while
    // the object still exists.
    font.destroy();
    EXPECT_EQ(font.bCreated, 0);
    EXPECT_EQ(font.pDatabase, nullptr);
    EXPECT_EQ(font.pSceneDatabase, nullptr);
  }
  const std::string path = testing::TempDir() + "text_font_load.mfz";
  {
    // The builder lives in its own block and is gone before the font is opened, so the load below
    // depends on the written file alone.
    ov::mfo::FontBuilder b;
    std::string error;
    ov::mfo::FontOptions o;
    o.name = "texttest";
    ASSERT_TRUE(b.build(texttest::face(), o, &error)) << error;
    ASSERT_TRUE(b.write(path));
  }
  _sFontDatabase font;
  ASSERT_EQ(font.createFromFile(path.c_str(), 0), 1);
  _sFontGlyph g;
  // A glyph looks characters up in the database it points to, so pFontDatabase has to be set
  // before setCharByUNICODE.
  g.pFontDatabase = &font;
  EXPECT_TRUE(g.setCharByUNICODE('A'));
  font.destroy();
}

TEST_F(FontLoad, FailuresReportAndKeepNothing) {
  // A font whose texture resource is no scene database, one without texture
  // resources, a description that does not load, and a missing file.
  ov::mfo::FontBuilder b;
  std::string error;
  ov::mfo::FontOptions o;
  o.name = "texttest";
  ASSERT_TRUE(b.build(texttest::face(), o, &error)) << error;
  tesmir::Database* built = b.database();
  // The intact bytes are taken first, because the steps below alter the builder's database in
  // place.
  const std::vector<u8> good = b.bytes(false);

  tesmir::FilePrimitive& file = built->texture[0]->file;
  std::vector<u8> keep(file.data, file.data + file.size.get());
  // The texture resource keeps its size but holds filler, so the description still loads and the
  // failure comes from the second stage, the scene database.
  std::memset(file.data, 0x5A, file.size.get());
  const std::vector<u8> badPages = ov::mfo::writeFont(built, "texttest", false);
  // The page bytes go back before the next variant, so that each broken font has a single defect.
  std::memcpy(file.data, keep.data(), keep.size());
  // Emptying the texture array comes last because nothing afterwards needs the pages again; the
  // cut file is made from the bytes saved earlier.
  built->texture.setSize(0);
  const std::vector<u8> noPages = ov::mfo::writeFont(built, "texttest", false);
  std::vector<u8> notAFont = good;
  notAFont.resize(notAFont.size() / 2);

  const struct {
    const char* name;
    std::vector<u8> bytes;
    const char* message;
  } rows[] = {
      {"pages that are no scene database", badPages, "_sFontDatabase::createFromMemory : texture database create failed."},
      {"no texture resource", noPages, "_sFontDatabase::createFromMemory : texture database create failed."},
      {"a cut file", notAFont, "_sFontDatabase::createFromMemory : tesmir database create failed."},
  };
  // The first two rows fail after the description was made and the last fails while making it. The
  // outcome must be the same: a return of 0, no created flag and no pointer left behind.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_FALSE(row.bytes.empty());
    vrtest::ConsoleCapture console;
    _sFontDatabase font;
    EXPECT_EQ(font.createFromMemory(row.bytes.data(), static_cast<u32>(row.bytes.size()), 0), 0);
    EXPECT_EQ(font.bCreated, 0);
    EXPECT_EQ(font.pDatabase, nullptr) << "the description made is released";
    EXPECT_EQ(font.pSceneDatabase, nullptr);
    EXPECT_TRUE(console.contains(row.message));
    // destroy must also cope with a font whose creation failed, where both pointers are already
    // null.
    font.destroy();
  }
  vrtest::ConsoleCapture console;
  _sFontDatabase font;
  // A missing file is reported under the name of createFromFile, which tells it apart from the
  // memory failures above.
  EXPECT_EQ(font.createFromFile((testing::TempDir() + "no_such_font.mfz").c_str(), 0), 0);
  EXPECT_TRUE(console.contains("_sFontDatabase::createFromFile : tesmir database create failed."));
}

TEST_F(FontLoad, GlyphsResolveToTheirBoxes) {
  _sFontGlyph g;
  g.pFontDatabase = s_font.get();
  ASSERT_TRUE(g.setCharByUNICODE('A'));
  const tesmir::Glyph* a = g.pGlyph;
  ASSERT_NE(g.pTexture, nullptr);
  EXPECT_EQ(g.pTexture, s_font->pSceneDatabase->getTexture(a->page));
  EXPECT_EQ(g.usWidth, 10);
  EXPECT_EQ(g.usHeight, 14);
  // The quad starts one texel left of and above the glyph's box, and texture coordinates are
  // texels divided by the page size of 256. A box_x1 of 33, for example, gives 32 / 256 = 0.125.
  EXPECT_FLOAT_EQ(g.fU, (a->box_x1 - 1) / 256.0f);
  EXPECT_FLOAT_EQ(g.fV, (a->box_y1 - 1) / 256.0f);
  EXPECT_FLOAT_EQ(g.fUSize, 10 / 256.0f);
  EXPECT_FLOAT_EQ(g.fVSize, 14 / 256.0f);

  // Success does not mean there is something to draw: a blank glyph returns true with a null
  // pTexture, so code that draws has to look at pTexture.
  EXPECT_TRUE(g.setCharByUNICODE(' ')) << "a blank glyph";
  EXPECT_EQ(g.pTexture, nullptr);
  EXPECT_NE(g.pGlyph, nullptr);
  // The same object is reused on purpose. It still holds the blank glyph, so a null pGlyph
  // afterwards shows that a failed lookup clears the earlier result.
  EXPECT_FALSE(g.setCharByUNICODE(0x4E01)) << "a code the font lacks";
  EXPECT_EQ(g.pGlyph, nullptr);

  // A page the texture database does not have is not drawable.
  tesmir::Glyph* b = s_font->pDatabase->getGlyphByUNICODE('B');
  // The page number is changed inside the loaded font itself, so the old value is kept and written
  // back once the check is done.
  const u16 page = b->page;
  b->page = 3;
  EXPECT_FALSE(g.setCharByUNICODE('B'));
  EXPECT_EQ(g.pTexture, nullptr);
  b->page = page;

  // With no database bound, the lookup returns false.
  _sFontGlyph unbound;
  EXPECT_FALSE(unbound.setCharByUNICODE('A'));
}

// Fixture for placing quads: it ties a font to the suite's manager and gives the corners four
// different colours and alphas, so that swapped corners or a shared shadow alpha would show up.
class FontPlace : public texttest::FontSuite {
 protected:
  void SetUp() override {
    FontSuite::SetUp();
    font.pManager = &manager;
    // The indices stand for top left, top right, bottom left and bottom right, in that order, as
    // the corner table of QuadCornersInEveryMode reads them.
    font.color[0] = _sColor8(0xFFFF0000);
    font.color[1] = _sColor8(0x8000FF00);
    font.color[2] = _sColor8(0x400000FF);
    font.color[3] = _sColor8(0x20FFFFFF);
  }
  _sFont font;
};

TEST_F(FontPlace, QuadCornersInEveryMode) {
  // 'A' at the pen (100, 50) with scales 2 and 3: the quad is 10 x 14
  // texels, its image's top 1 texel above the line top (a = -1) and its left
  // on the pen (origin_x - margin = 0). Vertical mode turns the image a
  // quarter turn clockwise: its box is 14 * 2 wide and 10 * 3 high, right
  // of it the pen x less a * sx.
  _sFontGlyph g;
  g.pFontDatabase = s_font.get();
  ASSERT_TRUE(g.setCharByUNICODE('A'));
  const f32 uL = g.fU, vT = g.fV, uR = g.fU + g.fUSize, vB = g.fV + g.fVSize;
  // Flat: top 50 - 1 * 3 = 47, bottom 47 + 14 * 3 = 89, right 100 + 10 * 2 = 120. Vertical: right
  // 100 + 1 * 2 = 102, left 102 - 28 = 74, bottom 50 + 30 = 80. In 3D y grows upward, so the signs
  // flip: 50 + 3 = 53 and 53 - 42 = 11.
  const struct {
    bool vertical, in3D;
    f32 left, top, right, bottom;
    // In vertical mode the corners take rotated coordinates: the quad's top left shows the image's
    // bottom left, and its top right the image's top left.
    f32 tl[2], tr[2], bl[2], br[2];  // texture coordinates of the corners
  } rows[] = {
      {false, false, 100, 47, 120, 89, {uL, vT}, {uR, vT}, {uL, vB}, {uR, vB}},
      {false, true, 100, 53, 120, 11, {uL, vT}, {uR, vT}, {uL, vB}, {uR, vB}},
      {true, false, 74, 50, 102, 80, {uL, vB}, {uL, vT}, {uR, vB}, {uR, vT}},
      {true, true, 74, 50, 102, 20, {uL, vB}, {uL, vT}, {uR, vB}, {uR, vT}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "vertical " << row.vertical << " 3D " << row.in3D);
    // Binding the database again empties the slot. Without it the second row would find two items
    // and read the first row's vertices.
    manager.setDatabase(0, s_font.get(), nullptr);
    font.bVertical = row.vertical;
    font.fScaleX = 2;
    font.fScaleY = 3;
    font.fPosX = 100;
    font.fPosY = 50;
    font.fPosZ = 0.25f;
    const f32 advance = row.in3D ? font.registerCharacter3D('A') : font.registerCharacter('A');
    // The advance follows the writing direction: the cell of 10 times fScaleX gives 20 across, and
    // times fScaleY gives 30 down.
    EXPECT_EQ(advance, row.vertical ? 30 : 20);
    const _sFontManager::Slot* slot = manager.getSlot(0);
    ASSERT_EQ(slot->ulItemNum, 1u);
    // A quad is six vertices forming two triangles, TR TL BL and BR TR BL, which share the
    // diagonal from top right to bottom left.
    const _sFontManager::Vertex* v = slot->pItems[0].pVertices;
    // Order TR, TL, BL, BR, TR, BL; y of the top and bottom edges as the
    // mode puts them.
    const struct {
      f32 x, y;
      const f32* uv;
      u32 colour;
    } corners[6] = {{row.right, row.top, row.tr, 0x8000FF00u},    {row.left, row.top, row.tl, 0xFFFF0000u},
                    {row.left, row.bottom, row.bl, 0x400000FFu},  {row.right, row.bottom, row.br, 0x20FFFFFFu},
                    {row.right, row.top, row.tr, 0x8000FF00u},    {row.left, row.bottom, row.bl, 0x400000FFu}};
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(v[i].x, corners[i].x);
      EXPECT_EQ(v[i].y, corners[i].y);
      EXPECT_EQ(v[i].z, 0.25f);
      EXPECT_EQ(v[i].u, corners[i].uv[0]);
      EXPECT_EQ(v[i].v, corners[i].uv[1]);
      EXPECT_EQ(texttest::argb(v[i].color), corners[i].colour);
    }
    EXPECT_EQ(slot->pItems[0].ulQuadNum, 1u);
    EXPECT_EQ(slot->pItems[0].ulPage, 0u);
  }
}

TEST_F(FontPlace, CornersSnapToWholePixels) {
  // The quad's left edge is the pen x and its top the pen y less 1 (scale
  // 1): trunc(v + 0.5) takes 2.5 to 3 and -2.5 to -2, in 3D too.
  const struct {
    // Truncation after adding 0.5 is not rounding to nearest for negative values: -2.6 + 0.5 =
    // -2.1 becomes -2, where nearest would be -3. The 3D rows add the texel: pen y -3.5 + 1 = -2.5
    // gives -2.
    f32 penX, penY;
    bool in3D;
    f32 left, top;
  } rows[] = {
      {2.5f, 3.5f, false, 3, 3},    {-2.5f, -1.5f, false, -2, -2}, {2.4f, 3.4f, false, 2, 2},
      {-2.6f, -1.6f, false, -2, -2}, {2.5f, -3.5f, true, 3, -2},   {-2.5f, 1.5f, true, -2, 3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.penX << ", " << row.penY << (row.in3D ? " 3D" : " 2D"));
    manager.setDatabase(0, s_font.get(), nullptr);
    font.fPosX = row.penX;
    font.fPosY = row.penY;
    if (row.in3D) {
      font.registerCharacter3D('A');
    } else {
      font.registerCharacter('A');
    }
    const std::vector<Placed> quads = placed();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].left, row.left);
    // 3D: the top edge is the higher y, pen y + 1; reported as the quad's
    // largest y.
    EXPECT_EQ(row.in3D ? quads[0].bottom : quads[0].top, row.top);
  }
}

TEST_F(FontPlace, ShadowsGoFirstInBlackWithEachCornersAlpha) {
  font.bShadow = 1;
  for (bool in3D : {false, true}) {
    SCOPED_TRACE(in3D);
    manager.setDatabase(0, s_font.get(), nullptr);
    font.fPosX = 10;
    font.fPosY = 20;
    font.fPosZ = 0.5f;
    if (in3D) {
      font.registerString3D(texttest::ucs(u"AB"));
    } else {
      font.registerString(texttest::ucs(u"AB"));
    }
    const _sFontManager::Slot* slot = manager.getSlot(0);
    // Two glyphs make four items, as shadow and glyph are registered separately: items 0 and 2 are
    // the shadows, 1 and 3 the glyphs.
    ASSERT_EQ(slot->ulItemNum, 4u);
    for (u32 glyph = 0; glyph < 2; ++glyph) {
      const _sFontManager::Vertex* shadow = slot->pItems[2 * glyph].pVertices;
      const _sFontManager::Vertex* quad = slot->pItems[2 * glyph + 1].pVertices;
      EXPECT_EQ(shadow + 6, quad) << "one request of two quads";
      for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shadow[i].x, quad[i].x + 2);
        // The shadow falls two units right and two down; down is a larger y in 2D and a smaller
        // one in 3D. The depth step changes sign with the mode too.
        EXPECT_EQ(shadow[i].y, quad[i].y + (in3D ? -2 : 2));
        EXPECT_FLOAT_EQ(shadow[i].z, quad[i].z + (in3D ? -0.01f : 0.01f));
        // The mask keeps a corner's alpha and clears its colour, so 0x8000FF00 gives a shadow
        // corner of 0x80000000.
        EXPECT_EQ(texttest::argb(shadow[i].color), texttest::argb(quad[i].color) & 0xFF000000u);
        EXPECT_EQ(shadow[i].u, quad[i].u);
        EXPECT_EQ(shadow[i].v, quad[i].v);
      }
    }
  }
}

TEST_F(FontPlace, StringsAdvanceByTheirCells) {
  // Horizontal "A A" is three cells of 10 * 2 = 60, with the second A at 10 + 40 = 50. In vertical
  // "AB" the left edge is pen + 2 - 28: the pens 10 and 30 give -16 and 4, while the returned
  // width is 2 * 10 * 3 = 60.
  const struct {
    const char16_t* text;
    bool vertical;
    f32 width;
    std::vector<f32> lefts;
  } rows[] = {
      {u"", false, 0, {}},
      {u"   ", false, 60, {}},              // spaces advance without quads
      {u"A A", false, 60, {10, 50}},
      {u"A\u4E01B", false, 40, {10, 30}},   // a code the font lacks: no advance
      {u"AV", false, 40, {10, 30}},         // no kerning here
      {u"AB", true, 60, {-15, 4}},          // vertical: x advances by sx, width scales by sy; -16 snaps to -15
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    const auto& row = rows[i];
    SCOPED_TRACE(i);
    manager.setDatabase(0, s_font.get(), nullptr);
    font.bVertical = row.vertical;
    font.fScaleX = 2;
    font.fScaleY = 3;
    font.fPosX = 10;
    font.fPosY = 0;
    EXPECT_EQ(font.registerString(reinterpret_cast<const u16*>(row.text)), row.width);
    EXPECT_EQ(font.fPosX, 10) << "the font's pen does not move";
    std::vector<f32> lefts;
    for (const Placed& p : placed()) lefts.push_back(p.left);
    EXPECT_EQ(lefts, row.lefts);
  }
  // Character 0 ends a string and has no glyph, so it advances by nothing.
  EXPECT_EQ(font.registerCharacter(0), 0);
  // The last row left vertical mode on. With it off, the blank below advances by 10 * fScaleX =
  // 20, using the scale the loop set.
  font.bVertical = 0;
  EXPECT_EQ(font.registerCharacter(' '), 20) << "a blank glyph advances by its cell";
}

TEST_F(FontPlace, MetricsFollowTheModeAndScales) {
  font.fScaleX = 2;
  font.fScaleY = 1;
  _sVector2d offset{-1, -1}, size{-1, -1};
  const struct {
    bool vertical;
    u32 renderMode;
    // Flat: width 10 * 2 = 20, height 14 * 1 = 14, maximum height 12 * 1 = 12. Vertical mode swaps
    // the image's sides: width 14 * 2 = 28, height 10 * 1 = 10, maximum height 12 * 2 = 24.
    f32 kerning, advance, stringWidth, charWidth, charHeight, maxHeight;
    // The offset runs from the pen to the quad. Across, it is one texel above the line, which is y
    // -1 in mode 1 and +1 in mode 0; vertically it is 1 * fScaleX = 2 to the right.
    _sVector2d offset, size;
  } rows[] = {
      {false, 1, -3, 20, 60, 20, 14, 12, {0, -1}, {20, 14}},
      {false, 0, -3, 20, 60, 20, 14, 12, {0, 1}, {20, 14}},
      {true, 1, -6, 10, 30, 28, 10, 24, {2, 0}, {28, 10}},
      {true, 0, -6, 10, 30, 28, 10, 24, {2, 0}, {28, 10}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "vertical " << row.vertical << " mode " << row.renderMode);
    font.bVertical = row.vertical;
    manager.ulRenderMode = row.renderMode;
    EXPECT_EQ(font.getKerningAmount('A', 'V'), row.kerning);
    // Kerning belongs to an ordered pair, so V before A has none even though A before V does.
    EXPECT_EQ(font.getKerningAmount('V', 'A'), 0);
    EXPECT_EQ(font.getNextCharOffset('A'), row.advance);
    EXPECT_EQ(font.getNextCharOffset(' '), row.advance);
    // Three cells are counted; the last code is not in the font and adds nothing.
    EXPECT_EQ(font.getStringWidth(reinterpret_cast<const u16*>(u"A B\u4E01")), row.stringWidth);
    EXPECT_EQ(font.getStringWidth("A B"), row.stringWidth);
    EXPECT_EQ(font.getCharWidth('A'), row.charWidth);
    EXPECT_EQ(font.getCharHeight('A'), row.charHeight);
    EXPECT_EQ(font.getMaxHeight(), row.maxHeight);
    font.getCharLocateInfo('A', offset, size);
    EXPECT_EQ(offset.x, row.offset.x);
    EXPECT_EQ(offset.y, row.offset.y);
    EXPECT_EQ(size.x, row.size.x);
    EXPECT_EQ(size.y, row.size.y);
  }
  // The terminator and a code the font lacks behave alike. getCharLocateInfo leaves its outputs as
  // they were, so a caller has to give them values first.
  for (u16 none : {u16{0}, u16{0x4E01}}) {
    EXPECT_EQ(font.getCharWidth(none), 0);
    EXPECT_EQ(font.getCharHeight(none), 0);
    EXPECT_EQ(font.getNextCharOffset(none), 0);
    _sVector2d o{7, 7}, s{7, 7};
    font.getCharLocateInfo(none, o, s);
    EXPECT_EQ(o.x, 7) << "untouched";
    EXPECT_EQ(s.y, 7);
  }
  EXPECT_EQ(font.getCharWidth(' '), 0) << "a blank glyph has no quad";

  // Without a font (an inactive slot) everything is 0.
  manager.unsetDatabase(0);
  // The getters return 0 while the slot has no font, so callers need no check of their own before
  // measuring.
  EXPECT_EQ(font.getMaxHeight(), 0);
  EXPECT_EQ(font.getNextCharOffset('A'), 0);
  EXPECT_EQ(font.registerString(texttest::ucs(u"AB")), 0);
}

TEST_F(FontPlace, StringSettersConvertEachEncoding) {
  // "A" and HIRAGANA A (U+3042) in every form the font layer takes.
  const struct {
    const char* name;
    s32 encoding;  // -1: UCS-2
    const char* bytes;
  } rows[] = {
      {"UTF-8", _sFont::ENCODING_UTF8, "A\xE3\x81\x82"},
      {"Shift-JIS", _sFont::ENCODING_SJIS, "A\x82\xA0"},
      {"EUC-JP", _sFont::ENCODING_EUC, "A\xA4\xA2"},
      {"UCS-2", -1, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    manager.draw();
    // The cursor and the count of used units are rewound by hand, so that each encoding starts at
    // the beginning of the buffer with a known count.
    manager.ulBufferUsed = 0;
    manager.pwstrBufferCur = manager.pwstrBuffer;
    manager.pwstrBufferCur[0] = 'X';
    // The start is remembered because a successful setter moves pwstrBufferCur past the text it
    // wrote.
    u16* at = manager.pwstrBufferCur;
    u32 reserved = 0;
    switch (row.encoding) {
      case _sFont::ENCODING_UTF8: reserved = font.setStringByUTF8(at, row.bytes); break;
      case _sFont::ENCODING_SJIS: reserved = font.setStringBySJIS(at, row.bytes); break;
      case _sFont::ENCODING_EUC: reserved = font.setStringByEUC(at, row.bytes); break;
      // The UCS-2 setter takes no destination and writes at the manager's cursor, which is why the
      // result can still be read from the remembered start.
      default: reserved = font.setStringByUNICODE(reinterpret_cast<const u16*>(u"A\u3042")); break;
    }
    // Three units are two characters and the terminator: the count is of UCS-2 units, not input
    // bytes.
    EXPECT_EQ(reserved, 3u);
    EXPECT_EQ(manager.ulBufferUsed, 3u);
    EXPECT_EQ(manager.pwstrBufferCur, at + 3);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(at)), u"A\u3042");
    if (row.encoding >= 0) {
      // _idEncoding is static and so shared between fonts; it is put back or the next user would
      // convert with the wrong encoding.
      const s32 keep = _sFont::_idEncoding;
      _sFont::_idEncoding = row.encoding;
      EXPECT_EQ(font.getStringWidth(row.bytes), 20) << "the byte-string width converts the same way";
      _sFont::_idEncoding = keep;
    }
  }
}

TEST_F(FontPlace, PutFormatQueuesAtThePenInTheManagersMode) {
  const s32 keep = _sFont::_idEncoding;
  _sFont::_idEncoding = _sFont::ENCODING_UTF8;
  // Four glyphs of 10 give 40. The position passed in is stored as the font's pen and stays there,
  // not moved on by the width.
  EXPECT_EQ(font.putFormat(30, 40, "%d:%s", 42, "B"), 40);
  EXPECT_EQ(font.fPosX, 30);
  EXPECT_EQ(font.fPosY, 40);
  EXPECT_EQ(rows(), std::vector<std::u16string>{u"42:B"});
  EXPECT_EQ(placed()[0].left, 30);
  EXPECT_EQ(placed()[0].top, 39);
  EXPECT_EQ(bufferText(), std::u16string(u"42:B") + u'\0');
  manager.ulRenderMode = 0;
  // The slot is emptied so that the first placed quad is the new A and not the 4 of the earlier
  // string.
  manager.setDatabase(0, s_font.get(), nullptr);
  // Without a position putFormat uses the stored pen, still (30, 40), and render mode 0 now sends
  // it along the 3D path.
  font.putFormat("%s", "A");
  EXPECT_EQ(placed()[0].bottom, 41) << "3D: the top edge a texel above the pen";
  _sFont::_idEncoding = keep;
}

TEST_F(FontPlace, WhatDoesNotFitIsDroppedAndCounted) {
  ASSERT_TRUE(manager.initialize(1, 4));
  // initialize leaves the slots inactive, so the font has to be bound again after the manager is
  // resized.
  manager.setDatabase(0, s_font.get(), nullptr);
  // Strings: 4 units of room. What is cut is written as far as it fits and
  // terminated, never reserved.
  const s32 keep = _sFont::_idEncoding;
  for (s32 encoding : {_sFont::ENCODING_UTF8, _sFont::ENCODING_SJIS, _sFont::ENCODING_EUC}) {
    SCOPED_TRACE(encoding);
    manager.pwstrBufferCur = manager.pwstrBuffer;
    manager.ulBufferUsed = 0;
    // The buffer is filled with a visible letter, so the terminator after "ABC" must have been
    // written by the setter.
    std::fill(manager.pwstrBuffer, manager.pwstrBufferEnd, u16{'X'});
    _sFont::_idEncoding = encoding;
    const u32 before = manager.getOverflowCount();
    // Seven letters and a terminator need 8 units where 4 exist. Three letters and the terminator
    // are written, 0 is returned and the cursor stays, which is why the "ABC" that follows finds
    // the full room again.
    EXPECT_EQ(font.setStringByEncoding(manager.pwstrBufferCur, "ABCDEFG"), 0u);
    EXPECT_EQ(manager.ulBufferUsed, 0u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(manager.pwstrBuffer)), u"ABC");
    EXPECT_EQ(manager.getOverflowCount(), before + 1);
    EXPECT_EQ(font.setStringByEncoding(manager.pwstrBufferCur, "ABC"), 4u) << "exactly the room";
  }
  _sFont::_idEncoding = keep;
  manager.pwstrBufferCur = manager.pwstrBuffer;
  manager.ulBufferUsed = 0;
  EXPECT_EQ(font.setStringByUNICODE(reinterpret_cast<const u16*>(u"ABCDE")), 0u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(manager.pwstrBuffer)), u"ABC");
  // Index ulGlyphMax is the unit at pwstrBufferEnd, just past the room for strings; the fill above
  // stops before it.
  EXPECT_EQ(manager.pwstrBuffer[manager.ulGlyphMax], 0) << "the last unit stays the terminator";

  // Quads: 8 of them (2 x 4 glyphs); shadowed glyphs take two.
  manager.pwstrBufferCur = manager.pwstrBuffer;
  font.bShadow = 1;
  const u32 before = manager.getOverflowCount();
  // Six shadowed glyphs ask for 12 quads and 8 fit, so A to D are kept and E and F dropped. The
  // overflow count rises by 2 because it counts refused requests, not quads.
  font.registerString(texttest::ucs(u"ABCDEF"));
  EXPECT_EQ(manager.getSlot(0)->ulItemNum, 8u);
  EXPECT_EQ(manager.getOverflowCount(), before + 2);
  EXPECT_EQ(manager.getVerticesPtr(0, 1), nullptr);

  // A slot past the last drops the item.
  _sFontManager::DrawItem item{1, nullptr, 0, -1, 0, nullptr};
  // The manager has one slot, so index 5 is out of range. The refused getVerticesPtr above and
  // this call together take the count from before + 2 to before + 4.
  manager.registerVertices(item, 5);
  EXPECT_EQ(manager.getOverflowCount(), before + 4);
}

TEST(FontManager, InitializeAndTerminate) {
  _sFontManager manager;
  // Mode 1 is the flat 2D one with y growing downward; 0 selects 3D.
  EXPECT_EQ(manager.ulRenderMode, 1u);
  EXPECT_EQ(manager.usDefaultPriority, 1);
  ASSERT_TRUE(manager.initialize(3, 16));
  EXPECT_EQ(manager.ulDatabaseNum, 3u);
  EXPECT_EQ(manager.ulGlyphMax, 16u);
  EXPECT_EQ(manager.pwstrBufferEnd - manager.pwstrBuffer, 16);
  EXPECT_EQ(manager.pwstrBufferCur, manager.pwstrBuffer);
  EXPECT_EQ(manager.pVertexCur, manager.pVertexBuffer);
  for (u32 i = 0; i < 3; ++i) {
    const _sFontManager::Slot* s = manager.getSlot(i);
    EXPECT_EQ(s->bActive, 0);
    // A slot holds twice the glyph count, 2 * 16 = 32, so that each glyph can have a shadow.
    EXPECT_EQ(s->ulItemMax, 32u);
  }
  EXPECT_EQ(manager.getSlot(3), nullptr);
  EXPECT_EQ(manager.draw(), 0) << "nothing reserved";
  // Asking for too many slots fails and also gives up what the earlier initialize had made, so
  // after a failure the manager has to be initialized again before use.
  EXPECT_FALSE(manager.initialize(_sFontManager::kMaxSlots + 1, 16));
  EXPECT_EQ(manager.pwstrBuffer, nullptr) << "left terminated";
  // terminate may be called on a manager that is already terminated, and slot lookups then give
  // null.
  manager.terminate();
  EXPECT_EQ(manager.getSlot(0), nullptr);
}

}  // namespace

}  // namespace font_test
