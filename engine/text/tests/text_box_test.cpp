// Text boxes: the escape pass (line ends, colours, value substitution with
// its formats and flags), the line-break rules, fitting, word wrap, the
// alignments with their measure pass, vertical columns, and the box's room.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/FontTextBox.h"
#include "engine/text/tests/TextFixtures.h"

namespace text_box_test {

namespace {

using ov::_sFont;
using ov::_sFontTextBox;
using ov::_sFontDef::Variant;
using ov::_sSerial::_sColor8;

using texttest::ucs;

// The internal form as text: a line end as "|", a colour switch as "{x}".
std::u16string show(const _sFontTextBox::Lines& lines) {
  std::u16string out;
  if (lines.count == 0) return out;
  const u16* p = lines.starts[0];
  for (u32 line = 0; line < lines.count; ++p) {
    if (*p == _sFontTextBox::kLineEnd) {
      out += u'|';
      ++line;
    } else if (*p == _sFontTextBox::kColorSwitch) {
      out += u'{';
      out += static_cast<char16_t>(p[1] < 10 ? u'0' + p[1] : u'a' + p[1] - 10);
      out += u'}';
      ++p;
    } else {
      out += static_cast<char16_t>(*p);
    }
  }
  return out;
}

Variant integer(s32 v) {
  Variant x{};
  x.typeID = ov::_sFontDef::kTYPE_SIGNED_INTEGER;
  x.slValue = v;
  return x;
}
Variant unsignedInteger(u32 v) {
  Variant x{};
  x.typeID = ov::_sFontDef::kTYPE_UNSIGNED_INTEGER;
  x.ulValue = v;
  return x;
}
Variant real(f32 v) {
  Variant x{};
  x.typeID = ov::_sFontDef::kTYPE_FLOAT;
  x.fValue = v;
  return x;
}
Variant text(const char* v) {
  Variant x{};
  x.typeID = ov::_sFontDef::kTYPE_STRING;
  x.pString = v;
  return x;
}

std::u16string escaped(_sFontTextBox& box, const char16_t* input) {
  _sFontTextBox::Lines lines;
  box.escapeText(ucs(input), lines);
  return show(lines);
}

TEST(TextBoxEscapes, CodesBecomeTheInternalForm) {
  const struct {
    const char16_t* input;
    const char16_t* form;
  } rows[] = {
      {u"", u"|"},
      {u"ab", u"ab|"},
      {u"a$$b", u"a$b|"},
      {u"a$nb$Nc", u"a|b|c|"},
      {u"$c7x$CFy$cay", u"{7}x{f}y{a}y|"},
      {u"$cZx", u"{0}Zx|"},          // not a digit: entry 0, the character is text
      {u"$c$n", u"{0}||"},           // ... and may start another escape
      {u"ab$c", u"ab|"},             // the text ends after its last line
      {u"ab$", u"ab|"},
      {u"a$qb$ c", u"abc|"},         // "$" and an unknown letter are dropped
      {u"a\r\nb\rc\nd", u"a|b|c|d|"},
      {u"a\n", u"a||"},
      {u"a\u0001\u0005b", u"a\u0005b|"},  // the colour-switch unit is the pass's own
  };
  _sFontTextBox box;
  for (const auto& row : rows) {
    EXPECT_EQ(escaped(box, row.input), row.form) << std::u16string(row.input).size();
  }
  EXPECT_EQ(box.ulOverflowCount, 0u);
}

TEST(TextBoxEscapes, ValuesAreFormattedByTheirType) {
  const Variant values[] = {integer(42), unsignedInteger(4000000000u), real(2.5f), text("abc"), integer(-1234)};
  _sFontTextBox box;
  box.pValueList = values;
  box.ulValueNum = std::size(values);
  const struct {
    const char16_t* input;
    const char16_t* form;
  } rows[] = {
      {u"$c7$[0:5]", u"{7}   42|"},
      {u"<$[0]>", u"<42>|"},
      {u"$[1]", u"4000000000|"},
      {u"$[2:.2]", u"2.50|"},
      {u"$[3:-5]|", u"abc  ||"},
      {u"$[3:.1]", u"a|"},
      {u"$[00004]", u"-1234|"},
      {u"$[9]", u"-1234|"},                 // past the end: the last value
      {u"$[999999999999999]", u"-1234|"},
      {u"$[1234567890123456]x", u"-1234]x|"},  // 15 digits; the 16th closes
      {u"$[0:5:c]", u"   42|"},
      {u"$[0x]y", u"42]y|"},                // any other character closes the index
      {u"$[0:5x]y", u"y|"},                 // a format with a letter is dropped
      {u"$[0:s]", u"|"},                    // ... also one that asks for another type
      {u"$[0:ld]z", u"z|"},
      {u"$[0:%d]", u"|"},
      {u"$[0:5.2.1]", u"|"},
      {u"$[0:3", u" 42|"},                  // fields reaching the end close there
      {u"$[0:", u"42|"},
      {u"$[0:2:", u"42|"},
      {u"ab$nc$[]d", u"ab|"},               // no index: the completed lines only
      {u"ab$[x", u""},
      {u"$[0:12345678901234]", u""},        // a width beyond the work area is cut to it
  };
  for (const auto& row : rows) {
    const std::u16string form = escaped(box, row.input);
    if (std::u16string(row.input) == u"$[0:12345678901234]") {
      EXPECT_EQ(form.size(), 512u) << "511 bytes of text and the line end";
      EXPECT_EQ(form.substr(form.size() - 3), u"42|");
      continue;
    }
    EXPECT_EQ(form, row.form) << std::u16string(row.input).size();
  }
  box.pValueList = nullptr;
  EXPECT_EQ(escaped(box, u"a$[0:5:c]b"), u"ab|") << "no value list: the escape is removed";
  box.pValueList = values;
  box.ulValueNum = 0;
  EXPECT_EQ(escaped(box, u"a$[0]b"), u"ab|");
}

TEST(TextBoxEscapes, FlagsAndLineEndsInValues) {
  const struct {
    Variant value;
    const char16_t* escape;
    const char16_t* form;
  } rows[] = {
      {integer(1234567), u"$[0::c]", u"1,234,567|"},
      {integer(-1234), u"$[0::c]", u"-1,234|"},
      {integer(-1234), u"$[0:8:C]", u"   -1,234|"},
      {integer(123), u"$[0::c]", u"123|"},
      {integer(1000), u"$[0:+:c]", u"+1,000|"},
      {text("12a4567"), u"$[0::c]", u"12a4567|"},
      {text("123456789012345678901234"), u"$[0::c]", u"123,456,789,012,345,678,901,234|"},
      {text("1234567890123456789012345"), u"$[0::c]", u"1234567890123456789012345|"},  // past 24 digits
      {text("aBc"), u"$[0::u]", u"ABC|"},
      {text("aBc"), u"$[0::L]", u"abc|"},
      {text("aBc"), u"$[0::lu]", u"abc|"},  // upper first, then lower
      {integer(1234), u"$[0::cz]", u"\uFF11\uFF0C\uFF12\uFF13\uFF14|"},
      {text("+-.Az!"), u"$[0::z]", u"\uFF0B\uFF0D\uFF0E\uFF21\uFF5A!|"},
      {text("a$nb\nc$Nd\r"), u"$[0]", u"a|b|c|d\r|"},
      {text("x$$y"), u"$[0]", u"x$$y|"},    // no other escape acts in a value
      {text("p\x01q"), u"$[0]", u"pq|"},
      {text(nullptr), u"<$[0]>", u"<>|"},
  };
  _sFontTextBox box;
  const s32 keep = _sFont::_idEncoding;
  _sFont::_idEncoding = _sFont::ENCODING_UTF8;
  for (const auto& row : rows) {
    box.pValueList = &row.value;
    box.ulValueNum = 1;
    EXPECT_EQ(escaped(box, row.escape), row.form) << std::u16string(row.form).size();
  }
  // The value's text is converted by the encoding.
  const Variant sjis = text("\x82\xA0");
  box.pValueList = &sjis;
  _sFont::_idEncoding = _sFont::ENCODING_SJIS;
  EXPECT_EQ(escaped(box, u"$[0]"), u"\u3042|");
  _sFont::_idEncoding = keep;
}

TEST(TextBoxEscapes, TheWorkAreasCutLongTexts) {
  _sFontTextBox box;
  _sFontTextBox::Lines lines;
  const std::u16string longText(3000, u'A');
  box.escapeText(ucs(longText.c_str()), lines);
  EXPECT_EQ(lines.count, 1u);
  EXPECT_EQ(show(lines), std::u16string(_sFontTextBox::kWorkUnits - 1, u'A') + u'|');
  EXPECT_EQ(box.ulOverflowCount, 1u);

  std::u16string manyLines;
  for (int i = 0; i < 1500; ++i) manyLines += u"$n";
  box.escapeText(ucs(manyLines.c_str()), lines);
  EXPECT_EQ(lines.count, _sFontTextBox::kWorkLines);
  EXPECT_EQ(box.ulOverflowCount, 2u);

  const std::string bytes(5000, 'B');
  const s32 keep = _sFont::_idEncoding;
  _sFont::_idEncoding = _sFont::ENCODING_UTF8;
  box.putText(bytes.c_str());
  EXPECT_EQ(box.ulOverflowCount, 3u) << "putText converts into 1024 units";
  _sFont::_idEncoding = keep;
}

TEST(TextBoxEscapes, LineBreakTables) {
  EXPECT_TRUE(_sFontTextBox::isKinsokuLineHead(0x3002));
  EXPECT_TRUE(_sFontTextBox::isKinsokuLineHead(0xFF5D));
  EXPECT_TRUE(_sFontTextBox::isKinsokuLineHead(')'));
  EXPECT_FALSE(_sFontTextBox::isKinsokuLineHead('('));
  EXPECT_TRUE(_sFontTextBox::isKinsokuLineEnd(0x300C));
  EXPECT_TRUE(_sFontTextBox::isKinsokuLineEnd('('));
  EXPECT_FALSE(_sFontTextBox::isKinsokuLineEnd(0x300D));
}

class TextBoxLayout : public texttest::FontSuite {
 protected:
  void SetUp() override {
    FontSuite::SetUp();
    box.pManager = &manager;
    box.fBoxWidth = 50;  // five glyphs
    box.fBoxHeight = 200;
  }
  void put(const char16_t* text) {
    manager.draw();
    manager.setDatabase(0, s_font.get(), nullptr);
    box.putTextCore(ucs(text));
  }
  _sFontTextBox box;
};

TEST_F(TextBoxLayout, LinesBreakByTheTables) {
  const struct {
    u32 flags;
    const char16_t* text;
    std::vector<std::u16string> rows;
  } cases[] = {
      {1, u"ABCDEFGHIJKL", {u"ABCDE", u"FGHIJ", u"KL"}},
      {1, u"ABCDE\u3002F", {u"ABCDE\u3002", u"F"}},              // a full stop hangs past the edge
      {1, u"ABCDE\u3002\u3002F", {u"ABCDE\u3002", u"\u3002F"}},  // a second one wraps
      {1, u"ABCDE\uFF5DF", {u"ABCDE\uFF5D", u"F"}},
      {1, u"ABCD\u300CEF", {u"ABCD", u"\u300CEF"}},               // an opening bracket moves on
      {0, u"ABCDE\u3002F", {u"ABCDE", u"\u3002F"}},              // without the rules
      {0, u"ABCD\u300CEF", {u"ABCD\u300C", u"EF"}},
      {9, u"AB CD EFGH IJ", {u"AB", u"CD", u"EFGH", u"IJ"}},     // word wrap after the last space
      {1, u"AB\nC$nD", {u"AB", u"C", u"D"}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::u16string(row.text).size());
    box.ulLayoutFlags = row.flags;
    put(row.text);
    EXPECT_EQ(rows(), row.rows);
  }
  // Word wrap keeps the space on its line: the next line starts at the box's
  // left edge with its first character.
  box.ulLayoutFlags = 9;
  put(u"AB CDEFGH");
  const auto glyphs = placed();
  ASSERT_EQ(glyphs.size(), 8u);
  EXPECT_EQ(glyphs[2].code, 'C');
  EXPECT_EQ(glyphs[2].left, 0);
  EXPECT_EQ(glyphs[2].top, 11);
}

TEST_F(TextBoxLayout, TheFirstLineFitsTheBox) {
  // Ten glyphs at scale 100 are 10000 wide in a box of 5000: both scales
  // become 100 * 5000 / 10000 * 0.999 = 49.95, for the other lines too, and
  // the box's scales are back afterwards.
  box.fScaleX = 100;
  box.fScaleY = 100;
  box.fBoxWidth = 5000;
  box.fBoxHeight = 10000;
  box.ulLayoutFlags = 1 | 2 | 4;
  put(u"ABCDEFGHIJ$nAB");
  EXPECT_EQ(rows(), (std::vector<std::u16string>{u"ABCDEFGHIJ", u"AB"}));
  const auto glyphs = placed();
  ASSERT_EQ(glyphs.size(), 12u);
  // Advances of 499.5: lefts 0, 499.5, 999, 1498.5 snapped.
  EXPECT_EQ(glyphs[1].left, 500);
  EXPECT_EQ(glyphs[2].left, 999);
  EXPECT_EQ(glyphs[3].left, 1499);
  EXPECT_EQ(glyphs[11].left, 500);
  // Heights 14 * 49.95 = 699.3; the second line 12 * 49.95 = 599.4 lower.
  EXPECT_EQ(glyphs[0].top, -49);
  EXPECT_EQ(glyphs[0].bottom, 649);
  EXPECT_EQ(glyphs[10].top, 549);
  EXPECT_EQ(box.fScaleX, 100);
  EXPECT_EQ(box.fScaleY, 100);

  // Without flag 4 only the horizontal scale is lowered.
  box.ulLayoutFlags = 1 | 2;
  put(u"ABCDEFGHIJ");
  EXPECT_EQ(placed()[0].bottom, 1300);
  // A line that fits keeps the scales.
  box.ulLayoutFlags = 1 | 2 | 4;
  put(u"ABC");
  EXPECT_EQ(placed()[1].left, 1000);
}

TEST_F(TextBoxLayout, AlignmentsMeasureFirst) {
  // "AB" (20 wide, one line of 12) in a 100 x 100 box at (300, 400): the
  // first glyph's quad left and top edges. In 3D y grows upward from the
  // box's top edge, and the quad's top is its larger y.
  box.fBoxWidth = 100;
  box.fBoxHeight = 100;
  box.fBoxX = 300;
  box.fBoxY = 400;
  const struct {
    s32 align;
    u32 renderMode;
    f32 left, top;
  } rows[] = {
      {0, 1, 300, 399}, {1, 1, 340, 399}, {2, 1, 380, 399}, {4, 1, 340, 443},
      {8, 1, 380, 487}, {6, 1, 300, 487}, {0, 0, 300, 401}, {4, 0, 340, 357},
      {8, 0, 380, 313}, {-1, 1, 300, 399}, {9, 1, 300, 399},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "code " << row.align << " mode " << row.renderMode);
    box.slAlign = row.align;
    manager.ulRenderMode = row.renderMode;
    put(u"AB");
    const auto glyphs = placed();
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].left, row.left);
    EXPECT_EQ(row.renderMode == 1 ? glyphs[0].top : glyphs[0].bottom, row.top);
  }
}

TEST_F(TextBoxLayout, TheRoomEndsThePass) {
  // Lines step 12: a box 30 high holds two (0 + 12 and 12 + 12 are within
  // 30, 24 + 12 is not). A text that does not fit is drawn from the top
  // even when centred, as its measure pass did not complete.
  box.fBoxHeight = 30;
  for (s32 align : {0, 4}) {
    box.slAlign = align;
    put(u"ABCDEFGHIJKLMNOP");
    EXPECT_EQ(rows(), (std::vector<std::u16string>{u"ABCDE", u"FGHIJ"}));
    EXPECT_EQ(placed()[0].top, 0) << "-1 snaps to 0";
  }
  // A first character wider than the box yields nothing.
  box.fBoxWidth = 5;
  put(u"ABC");
  EXPECT_TRUE(placed().empty());
  // Lines that never advance end too.
  box.fBoxWidth = 50;
  box.fScaleY = 0;
  put(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(placed().size(), 26u);
}

TEST_F(TextBoxLayout, ColoursSpacingAndTheBuffer) {
  box.colorTable[0][0] = _sColor8(0xFF101010);
  box.colorTable[3][0] = _sColor8(0xFF303030);
  box.fSpaceX = 2;
  box.fSpaceY = 5;
  box.fBoxZ = 0.75f;
  box.bShadow = 1;
  put(u"A$c3B$nC D");
  const auto glyphs = placed();
  ASSERT_EQ(glyphs.size(), 8u);
  EXPECT_TRUE(glyphs[0].shadow);
  EXPECT_EQ(glyphs[1].topLeft, 0xFF101010u);
  EXPECT_EQ(glyphs[3].topLeft, 0xFF303030u);
  EXPECT_EQ(glyphs[5].topLeft, 0xFF303030u) << "a colour lasts past the line end";
  EXPECT_EQ(glyphs[3].left, 12) << "10 + spacing 2";
  EXPECT_EQ(glyphs[5].top, 16) << "line step 12 + 5, less the texel above";
  EXPECT_EQ(glyphs[7].left, 24) << "the space advances 12";
  EXPECT_EQ(glyphs[1].z, 0.75f);
  EXPECT_EQ(glyphs[0].left, glyphs[1].left + 2);
  EXPECT_EQ(bufferText(), u"ABC D") << "every laid-out character, the space too";
}

TEST_F(TextBoxLayout, KerningAppliesBetweenNeighbours) {
  put(u"AVA");
  const auto glyphs = placed();
  ASSERT_EQ(glyphs.size(), 3u);
  EXPECT_EQ(glyphs[1].left, 7);
  EXPECT_EQ(glyphs[2].left, 17);
}

TEST_F(TextBoxLayout, TheBoxTransformTurnsAboutItsCentre) {
  // A half turn about the centre of a 100 x 100 box at (0, 0): the glyph at
  // the top-left corner lands at the bottom-right one.
  box.fBoxWidth = 100;
  box.fBoxHeight = 100;
  box.mtxBox = ov::_sSerial::_sMatrix34{{{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}}};
  put(u"A");
  const auto glyphs = placed();
  ASSERT_EQ(glyphs.size(), 1u);
  EXPECT_EQ(glyphs[0].right, 100);
  EXPECT_EQ(glyphs[0].bottom, 101);
}

TEST_F(TextBoxLayout, VerticalColumnsRunRightToLeft) {
  // Columns of a 100 x 25 box: two glyphs of 10 each; columns step 12 (the
  // largest image height at scale x 1). The first column's pen is the box's
  // right edge and its glyphs' quads reach 1 texel past it.
  box.bVertical = 1;
  box.fBoxWidth = 100;
  box.fBoxHeight = 25;
  put(u"ABC$nD");
  EXPECT_EQ(columns(), (std::vector<std::u16string>{u"AB", u"C", u"D"}));
  auto glyphs = placed();
  ASSERT_EQ(glyphs.size(), 4u);
  EXPECT_EQ(glyphs[0].right, 101);
  EXPECT_EQ(glyphs[0].left, 87);
  EXPECT_EQ(glyphs[0].top, 0);
  EXPECT_EQ(glyphs[1].top, 10);
  EXPECT_EQ(glyphs[2].right, 89);
  EXPECT_EQ(glyphs[3].right, 77);

  // Kinsoku holds in columns; the room ends at the box's left edge.
  box.fBoxWidth = 30;
  put(u"AB\u3002CDEFG");
  EXPECT_EQ(columns(), (std::vector<std::u16string>{u"AB\u3002", u"CD"}));

  // Code 4: the block centred across (width left 100 - 24 = 76, half of it
  // moves the columns left by 38) and each column centred along.
  box.fBoxWidth = 100;
  box.slAlign = 4;
  put(u"A$nB");
  glyphs = placed();
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_EQ(glyphs[0].right, 63);
  EXPECT_EQ(glyphs[0].top, 8) << "(25 - 10) / 2 = 7.5, snapped";
  // In 3D the columns run down from the box's top edge.
  box.slAlign = 0;
  manager.ulRenderMode = 0;
  put(u"AB");
  EXPECT_EQ(columns(true), std::vector<std::u16string>{u"AB"});
  glyphs = placed();
  EXPECT_EQ(glyphs[0].bottom, 0);
  EXPECT_EQ(glyphs[1].bottom, -9) << "-10 snaps to -9";
}

}  // namespace

}  // namespace text_box_test
