// The text module kinds on a text leaf: a writer-made layout whose leaf
// carries a text table, the modules' glyph quads read back from a font
// manager holding the font tests' font (solid 8 x 12 glyphs advancing 10),
// in the 3D mode the game's layouts use (y up).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

// First: the scene builder's names clash with the window system's macros
// that the font headers bring.
#include "layout/tests/LeafFixtures.h"
// clang-format off
#include "engine/runtime/ScenePacket.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/text/FontDatabase.h"
#include "engine/text/tests/TextFixtures.h"
#include "engine/text/FontManager.h"
#include "layout/Vud/TesmirTextTable.h"
#include "layout/Vud/VudFenwirthSystem.h"
#include "layout/kernel/FnkMomParam.h"
#include "layout/modules/FnmText.h"
#include "layout/render/QvTesmirFont.h"

namespace text_module_test {

// clang-format on

namespace {

using tesmir_text_table_palvoren::TesmirTextTable;

// Texts 0 "HELLO", 1 "CREDIT $[0]", 2 "$c1AB", 3 the bytes C3 A9 (one
// character in UTF-8, two half-width katakana in Shift-JIS, which the
// engine widens); one
// default value "7".
std::vector<u8> tableChunk() {
  auto* t = static_cast<TesmirTextTable*>(TesmirTextTable::getClassObject()->_create());
  t->setName("texts");
  t->setVectorSize(4);
  const char* texts[] = {"HELLO", "CREDIT $[0]", "$c1AB", "\xC3\xA9"};
  for (u32 i = 0; i < 4; ++i) {
    tesmir_text_table_palvoren::TesmirText entry;
    entry.text.set(texts[i]);
    t->setTesmirText(i, entry);
  }
  t->setDefaultDataVectorSize(1);
  tesmir_text_table_palvoren::DefaultData value;
  value.value.typeID = ov::_sFontDef::kTYPE_STRING;
  value.value.pString = "7";
  t->setDefaultData(0, value);
  std::vector<u8> chunk = fnkwriter::textTableChunk(t, "texts");
  t->unlink();
  return chunk;
}

// A layout of one branch whose text leaves run the given momentum lines.
std::string layout(const std::vector<std::string>& momenta) {
  std::string text = "trunk\n  branch id=0\n";
  for (const std::string& m : momenta) {
    text += "    leaf kind=4 probability=100\n      resource list=1 slot=0\n      momentumList\n        momentum " + m +
            "\n";
  }
  return text;
}

// Kind 1001's words up to the blend mode: text, slot 0, horizontal, (x, y),
// 200 x 40, z 0, alpha, scale 1, no spacing or shadow, anchor, no kinsoku,
// blend; then the two palette words (none).
std::string textBox(int text, int x, int y, int anchor, const std::string& alpha = "1.0") {
  return "moduleId=1001 param=" + std::to_string(text) + ",0,0," + std::to_string(x) + "," + std::to_string(y) +
         ",200,40,0.0," + alpha + ",1.0,1.0,0,0,0," + std::to_string(anchor) + ",0,0,0,0";
}

struct Glyph {
  u16 code;
  float left, right, bottom, top;  // y up
  u32 colour;                      // top-left corner, 0xAARRGGBB
};

class TextModules : public leaftest::LeafSuite {
 protected:
  void SetUp() override {
    LeafSuite::SetUp();
    FnkAttachAllMomentums(&server);
    const std::vector<u8> bytes = texttest::fontBytes();
    ASSERT_EQ(font.createFromMemory(bytes.data(), static_cast<u32>(bytes.size()), 0), 1);
    ov::_sFontGlyph g;
    g.pFontDatabase = &font;
    for (u32 code = 0x20; code < 0x7F; ++code) {
      if (g.setCharByUNICODE(static_cast<u16>(code)) && g.pTexture != nullptr) codeByUv[{g.fU, g.fV}] = static_cast<u16>(code);
    }
    ASSERT_TRUE(fonts.initialize(2, 512));
    fonts.ulRenderMode = 0;
    fonts.setDatabase(0, &font, nullptr);
    env->_pFontManager = &fonts;
    resources.slots.push_back({true, 0, tableChunk()});
  }
  void TearDown() override {
    leaves.clear();
    env->_pFontManager = nullptr;
    fonts.unsetDatabase(0);
    fonts.terminate();
    font.destroy();
    _fnmTextBox::setColorPalleteMax(2);
    LeafSuite::TearDown();
  }
  // The glyphs queued since the last call (shadows left out), in order.
  std::vector<Glyph> glyphs() {
    std::vector<Glyph> out;
    const ov::_sFontManager::Slot* s = fonts.getSlot(0);
    for (u32 i = 0; i < s->ulItemNum; ++i) {
      const ov::_sFontManager::Vertex* v = s->pItems[i].pVertices;
      Glyph g{0, v[0].x, v[0].x, v[0].y, v[0].y, texttest::argb(v[ov::_sFontManager::QUAD_TL].color)};
      float u = v[0].u, w = v[0].v;
      for (u32 k = 1; k < ov::_sFontManager::kQuadVertices; ++k) {
        g.left = std::min(g.left, v[k].x), g.right = std::max(g.right, v[k].x);
        g.bottom = std::min(g.bottom, v[k].y), g.top = std::max(g.top, v[k].y);
        u = std::min(u, v[k].u), w = std::min(w, v[k].v);
      }
      if ((g.colour & 0xFFFFFFu) == 0) continue;
      auto found = codeByUv.find({u, w});
      g.code = found != codeByUv.end() ? found->second : 0;
      out.push_back(g);
    }
    fonts.draw();  // no scene manager: the frame's glyphs are dropped
    return out;
  }
  static std::string text(const std::vector<Glyph>& g) {
    std::string s;
    for (const Glyph& x : g) s += static_cast<char>(x.code);
    return s;
  }

  ov::_sFontDatabase font;
  ov::_sFontManager fonts;
  fnkwriter::FnrDescription resources;
  std::map<std::pair<f32, f32>, u16> codeByUv;
};

TEST_F(TextModules, AFontSetWritesItsTextAtTheLeafPlusItsOffsetInItsColoursAndAlpha) {
  // Text 0 at (+20, -10) from the leaf, alpha 0.5, glyphs twice as wide;
  // the top-left corner's colour entry is 10, 20, 30.
  load(layout({"moduleId=1000 param=0,20,-10,0.0,0.5,2.0,1.0,0,L(10:20:30),L(0:0:0),L(0:0:0),L(0:0:0)"}),
       &resources);
  _fnkLeaf* l = leaf(0);
  frame(l, at(100.7f, 50, 0));
  const std::vector<Glyph> g = glyphs();
  EXPECT_EQ(text(g), "HELLO");
  ASSERT_EQ(g.size(), 5u);
  // The pen at trunc(100.7) + 20; glyphs advancing 10 texels of width 2.
  EXPECT_GE(g[0].left, 120);
  EXPECT_LE(g[0].left, 122);
  EXPECT_NEAR(g[1].left - g[0].left, 20, 0.01);
  EXPECT_EQ(g[0].colour, 0x7F0A141Eu) << std::hex << g[0].colour;
}

TEST_F(TextModules, AFontSetConvertsByTheFontsEncodingAndWritesInTheManagersMode) {
  // render mode | encoding | text | the units converted | the first glyph's top
  // above (3D) or below (screen) the pen at y 50
  struct Row {
    const char* name;
    u32 renderMode;
    s32 encoding;
    int text;
    std::vector<u16> units;
    bool screen;
  };
  const std::vector<Row> rows = {
      {"3D, UTF-8", 0, ov::_sFont::ENCODING_UTF8, 0, {'H', 'E', 'L', 'L', 'O'}, false},
      {"screen, UTF-8", 1, ov::_sFont::ENCODING_UTF8, 0, {'H', 'E', 'L', 'L', 'O'}, true},
      {"UTF-8 of C3 A9", 0, ov::_sFont::ENCODING_UTF8, 3, {0x00E9}, false},
      {"Shift-JIS of C3 A9: two katakana", 0, ov::_sFont::ENCODING_SJIS, 3, {0x30C6, 0x30A5}, false},
  };
  const s32 savedEncoding = ov::_sFont::_idEncoding;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    leaves.clear();
    fonts.ulRenderMode = r.renderMode;
    ov::_sFont::_idEncoding = r.encoding;
    load(layout({"moduleId=1000 param=" + std::to_string(r.text) +
                 ",0,0,0.0,1.0,1.0,1.0,0,L(255:255:255),L(255:255:255),L(255:255:255),L(255:255:255)"}),
         &resources);
    frame(leaf(0), at(100, 50, 0));
    const std::vector<u16> converted(fonts.pwstrBuffer, fonts.pwstrBuffer + r.units.size() + 1);
    std::vector<u16> want = r.units;
    want.push_back(0);
    EXPECT_EQ(converted, want);
    if (r.text == 0) {
      const std::vector<Glyph> g = glyphs();
      ASSERT_EQ(text(g), "HELLO");
      // A screen manager's y grows downward from the pen; 3D's upward.
      if (r.screen) {
        EXPECT_GE(g[0].bottom, 49.0f);
      } else {
        EXPECT_LE(g[0].top, 51.0f);
      }
    } else {
      glyphs();
    }
  }
  ov::_sFont::_idEncoding = savedEncoding;
}

TEST_F(TextModules, ATextIndexOutsideTheTableDrawsNothingAlsoAfterAReset) {
  load(layout({"moduleId=1000 param=4,0,0,0.0,1.0,1.0,1.0,0,0,0,0,0", textBox(-1, 0, 0, 0)}), &resources);
  _fnkLeaf* a = leaf(0);
  _fnkLeaf* b = leaf(1);
  for (int reset = 0; reset < 2; ++reset) {
    frame(a);
    frame(b);
    EXPECT_TRUE(glyphs().empty());
    a->initializeState(0);
    b->initializeState(0);
  }
  EXPECT_FALSE(static_cast<_fnmFontSet*>(a->_pMomentum)->isUsable());
}

TEST_F(TextModules, ATextBoxPrintsTheValuesTheGameAttachedForItsTrunkElseTheTablesDefaults) {
  load(layout({textBox(1, 0, 0, 0)}), &resources);
  _fnkLeaf* l = leaf(0);
  frame(l);
  EXPECT_EQ(text(glyphs()), "CREDIT7");
  // Attached after the trunk started: used from the next frame.
  auto* table = static_cast<QvTesmirFont*>(instance->GetResourcePtr(0))->_pTable;
  ov::_sFontDef::Variant value{};
  value.typeID = ov::_sFontDef::kTYPE_STRING;
  value.pString = "12";
  table->setUserData(&trunk, &value, 1);
  frame(l);
  EXPECT_EQ(text(glyphs()), "CREDIT12");
}

TEST_F(TextModules, ATextBoxWithTheCentreAnchorCentresOnTheLeafAndHalvesWithAHalfSizedLeaf) {
  load(layout({textBox(0, 0, 0, 4)}), &resources);
  _fnkLeaf* l = leaf(0);
  auto centre = [](const std::vector<Glyph>& g) {
    return std::pair{(g.front().left + g.back().right) / 2, (g.front().bottom + g.front().top) / 2};
  };
  frame(l, at(300, 100, 0));
  const std::vector<Glyph> full = glyphs();
  ASSERT_EQ(text(full), "HELLO");
  EXPECT_NEAR(centre(full).first, 300, 2);
  EXPECT_NEAR(centre(full).second, 100, 3);

  ZvMatrix half = at(300, 100, 0);
  half.m[0] = half.m[5] = 0.5f;
  frame(l, half);
  const std::vector<Glyph> small = glyphs();
  ASSERT_EQ(text(small), "HELLO");
  EXPECT_NEAR(centre(small).first, 300, 2);
  EXPECT_NEAR(small.back().right - small.front().left, (full.back().right - full.front().left) / 2, 1);
}

TEST_F(TextModules, EachAnchorPlacesTheBoxCornerAndABoxScaledToNoWidthDrawsNothing) {
  // A 200 x 40 box at (+5, -3) from a leaf at (300.7, 100.2): the anchor
  // point (305, 97) and the top-left corner (y up) moved by the anchor.
  struct Row {
    int anchor;
    float x, y;
  };
  const Row rows[] = {{0, 305, 97},  {1, 205, 97},  {2, 105, 97},  {3, 305, 117}, {4, 205, 117},
                      {5, 105, 117}, {6, 305, 137}, {7, 205, 137}, {8, 105, 137}, {9, 305, 97}};
  for (const Row& r : rows) {
    leaves.clear();
    load(layout({textBox(0, 5, -3, r.anchor)}), &resources);
    _fnkLeaf* l = leaf(0);
    frame(l, at(300.7f, 100.2f, 0));
    ASSERT_EQ(text(glyphs()), "HELLO") << "anchor " << r.anchor;
    const auto& box = static_cast<_fnmTextBox*>(l->_pMomentum)->box();
    EXPECT_EQ(box.fBoxX, r.x) << "anchor " << r.anchor;
    EXPECT_EQ(box.fBoxY, r.y) << "anchor " << r.anchor;
  }
  // At a scale of 0.004 the box is trunc(200 x 0.004) = 0 wide: no glyph.
  leaves.clear();
  load(layout({textBox(0, 0, 0, 4)}), &resources);
  ZvMatrix tiny = at(300, 100, 0);
  tiny.m[0] = tiny.m[5] = 0.004f;
  _fnkLeaf* small = leaf(0);
  frame(small, tiny);
  EXPECT_TRUE(glyphs().empty());
  EXPECT_EQ(static_cast<_fnmTextBox*>(small->_pMomentum)->box().fBoxWidth, 0.0f);
}

TEST_F(TextModules, ATextModuleDrawsOnlyInsideItsWindowAndEndsAfterIt) {
  load(layout({"windowStart=2 windowEnd=3 " + textBox(0, 0, 0, 0)}), &resources);
  _fnkLeaf* l = leaf(0);
  std::vector<size_t> counts;
  for (int f = 0; f < 5; ++f) {
    frame(l);
    counts.push_back(glyphs().size());
  }
  EXPECT_EQ(counts, (std::vector<size_t>{0, 0, 5, 5, 0}));
  EXPECT_NE(l->_pMomentum->flags & _fnkBase::FLAG_ENDED, 0u);
}

TEST_F(TextModules, AnEasyBoxTakesItsPaletteFromItsListAndRecoloursWhenTheLeafColourChanges) {
  // Palette entry 1 (text 2 switches to it) red on every corner; a
  // multiplying blend; 26 words with a filled frame.
  const std::string palette = "L(0:0:0:0:0:0:0:0:0:0:0:0;255:0:0:255:0:0:255:0:0:255:0:0)";
  load(layout({"moduleId=1002 param=2,0,0,0,0,200,40,0.0,1.0,1.0,1.0,0,0,0,0,0,0," + palette +
               ",0,0,0,1,0,0,255,255"}),
       &resources);
  _fnkLeaf* l = leaf(0);
  frame(l);
  std::vector<Glyph> g = glyphs();
  ASSERT_EQ(text(g), "AB");
  EXPECT_EQ(g[0].colour, 0xFFFF0000u) << std::hex << g[0].colour;
  auto* module = static_cast<_fnmTextBoxEasy*>(l->_pMomentum);
  EXPECT_EQ(module->frameForm(), _fnmTextBoxEasy::FRAME_FILLED);
  EXPECT_EQ(module->box().colorTable[2][0].argb(), 0xFFFFFFFFu) << "white beyond the list";
  // A leaf vertex colour of half alpha (as a colour module would set it):
  // the palette multiplied by it.
  l->_status._color2A = 0.5f;
  ZvMatrix m = unit();
  module->DrawCallingNow(&m, 1.0f);
  g = glyphs();
  ASSERT_EQ(text(g), "AB");
  EXPECT_EQ(g[0].colour, 0x7EFE0000u) << std::hex << g[0].colour;
}

TEST_F(TextModules, AnEasyBoxOfFewerThanTwentySixWordsDrawsNoFrameAndSetsNoFitFlags) {
  load(layout({"moduleId=1002 param=0,0,0,0,0,200,40,0.0,1.0,1.0,1.0,0,0,0,0,1,0,0,1,1,1,2,0,0,0",
               "moduleId=1002 param=0,0,0,0,0,200,40,0.0,1.0,1.0,1.0,0,0,0,0,1,0,0,1,1,1,2,0,0,0,255"}),
       &resources);
  auto* shortOne = static_cast<_fnmTextBoxEasy*>(leaf(0)->_pMomentum);
  auto* full = static_cast<_fnmTextBoxEasy*>(leaf(1)->_pMomentum);
  EXPECT_EQ(shortOne->frameForm(), _fnmTextBoxEasy::FRAME_NONE);
  EXPECT_EQ(shortOne->box().ulLayoutFlags, u32{ov::_sFontTextBox::LAYOUT_KINSOKU});
  EXPECT_EQ(full->frameForm(), _fnmTextBoxEasy::FRAME_OUTLINE);
  EXPECT_EQ(full->box().ulLayoutFlags, 15u);
}

TEST_F(TextModules, AnEasyBoxsFrameIsAStripBehindTheTextInItsSortGroup) {
  ov::_sPrimitive::initializeWorkBuffer(1 << 20, 256);
  ov::_sScene::initializePacket();
  main->createPacketList(256);
  main->beginPacketList();
  ov::_sPrimitive::pSceneManagerCurrent = main;
  env->_sortGroup = 7;
  // Box (10, 20) of 200 x 40 anchored top left, z 2; frame colour (10, 20,
  // 30): its corners from x 10 to 210 and y -20 to 20.
  const auto easy = [](int form, int alpha, const std::string& sortGroup) {
    return "moduleId=1002 param=0,0,0,10,20,200,40,2.0,1.0,1.0,1.0,0,0,0,0,0,0,0,0,0,0," + std::to_string(form) +
           ",10,20,30," + std::to_string(alpha) + sortGroup;
  };
  struct Row {
    const char* name;
    std::string momentum;
    u16 type, count;
    bool blended;
    u16 sortGroup;
  };
  const std::vector<Row> rows = {
      {"form 1 filled, opaque, the environment's group", easy(1, 255, ""), 4, 4, false, 7},
      {"form 2 outlined, blended below 255, group 3", easy(2, 128, ",3"), 2, 5, true, 3},
      {"group -1: the environment's", easy(1, 0, ",-1"), 4, 4, true, 7},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    leaves.clear();
    load(layout({r.momentum}), &resources);
    const u32 before = main->getQueuedPacketNumber();
    frame(leaf(0), at(0, 0, 5));
    glyphs();
    ASSERT_EQ(main->getQueuedPacketNumber(), before + 1);
    const ov::scenePacket& p = *main->getPacket(main->getPacketNumber() - 1);
    EXPECT_EQ(p.primitive.type, r.type);
    EXPECT_EQ(p.primitive.count, r.count);
    EXPECT_EQ(p.primitive.attribute->bAlphaBlend, r.blended);
    EXPECT_EQ(p.primitive.attribute->usSortGroup, r.sortGroup);
    struct Vertex {
      f32 x, y, z;
      u32 colour;
    };
    const auto* v = static_cast<const Vertex*>(p.primitive.vertices);
    float left = v[0].x, right = v[0].x, bottom = v[0].y, top = v[0].y;
    for (u16 i = 0; i < r.count; ++i) {
      EXPECT_FLOAT_EQ(v[i].z, 2.0f + 5.0f - 0.5f) << "z + m23 - 0.5";
      EXPECT_EQ(v[i].colour & 0xFFFFFFu, 0x0A141Eu);
      left = std::min(left, v[i].x), right = std::max(right, v[i].x);
      bottom = std::min(bottom, v[i].y), top = std::max(top, v[i].y);
    }
    EXPECT_EQ(left, 10.0f);
    EXPECT_EQ(right, 210.0f);
    EXPECT_EQ(bottom, -20.0f);
    EXPECT_EQ(top, 20.0f);
  }
  leaves.clear();
  ov::_sPrimitive::pSceneManagerCurrent = nullptr;
  ov::_sPrimitive::terminateWorkBuffer();
}

TEST(TextModuleColours, TheLeafColourBlendsAsItsModeSays) {
  struct Row {
    const char* name;
    u32 colour, leaf;
    s32 mode;
    u32 expected;
  };
  const Row rows[] = {
      {"multiply", 0xFF804020u, 0x80FFFF00u, 0, 0x7F7F3F00u},
      {"add with full alpha adds in full", 0xFF804020u, 0xFF10F0FFu, 1, 0xFF90FFFFu},
      {"add with zero alpha keeps", 0xFF804020u, 0x0010F0FFu, 1, 0xFF804020u},
      {"mask with full alpha replaces", 0xC0804020u, 0xFF123456u, 2, 0xC0123456u},
      {"mask with zero alpha keeps", 0xC0804020u, 0x00123456u, 2, 0xC0804020u},
      {"mask takes the alpha's bits", 0xFF00FF00u, 0x0FFFFFFFu, 2, 0xFF0FFF0Fu},
      {"another mode keeps", 0xFF804020u, 0x00000000u, 3, 0xFF804020u},
  };
  for (const Row& r : rows) EXPECT_EQ(_fnkBlendLeafColor(r.colour, r.leaf, r.mode), r.expected) << r.name;

  _fnkLeafStatus leaf;
  leaf._color2R = leaf._color2G = leaf._color2B = leaf._color2A = 1.0f;
  EXPECT_EQ(_fnkPackLeafColor(&leaf), 0xFFFFFFFFu) << "opaque white: no recolouring";
  leaf._color2R = 2.0f, leaf._color2G = -1.0f, leaf._color2B = 0.5f, leaf._color2A = std::nanf("");
  EXPECT_EQ(_fnkPackLeafColor(&leaf), 0x00FF007Fu);
}

TEST_F(TextModules, OnlyTheEntriesBelowThePaletteLimitAreRecoloured) {
  // The limit at 2, alpha 0.5, a multiplying blend; a leaf vertex colour of
  // half red, as a colour module would set it.
  load(layout({textBox(0, 0, 0, 0, "0.5")}), &resources);
  _fnkLeaf* l = leaf(0);
  frame(l);
  auto* module = static_cast<_fnmTextBox*>(l->_pMomentum);
  l->_status._color2R = 0.5f;
  ZvMatrix m = unit();
  module->DrawCallingNow(&m, 1.0f);
  for (u32 i = 0; i < 16; ++i) {
    // Each channel x × y >> 8: alpha 127 × 255, red 255 × 127, the others 255 × 255.
    const u32 want = i < 2 ? 0x7E7EFEFEu : 0x7FFFFFFFu;
    for (u32 c = 0; c < 4; ++c) EXPECT_EQ(module->box().colorTable[i][c].argb(), want) << "entry " << i << " corner " << c;
  }
}

TEST_F(TextModules, TheTextBoxsPaletteLimitComesThroughTheSystemObject) {
  EXPECT_EQ(VudFenwirthSystem::getColorPalleteMax(), 2);
  VudFenwirthSystem::setColorPalleteMax(5);
  EXPECT_EQ(_fnmTextBox::getColorPalleteMax(), 5);
  load(layout({textBox(0, 0, 0, 0, "0.5")}), &resources);
  const auto* box = static_cast<_fnmTextBox*>(leaf(0)->_pMomentum);
  EXPECT_EQ(box->box().colorTable[0][0].argb(), 0x7FFFFFFFu) << "no palette words: white at the alpha";
  EXPECT_EQ(box->box().colorTable[15][3].argb(), 0x7FFFFFFFu);
}

}  // namespace

}  // namespace text_module_test
