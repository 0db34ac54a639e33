// The font tool's input readers: a BDF face (what it gives, and every kind of
// broken face with the line that breaks it) and the kerning list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/tesmir/tools/BdfFace.h"

namespace bdf_face_test {

namespace {

using namespace ov::mfo;

// Feeds texts held in memory to readBdf, readKerning and parseNumber and checks the values they
// give and how their error messages begin. This face serves three tests: read whole, with one edit
// made by replaced, and cut short at every length up to the last letter of ENDFONT. The line
// numbers in the expected errors count from its first line, so a line added or removed here shifts
// them. Its last glyph ends its lines in CR LF while the others use LF, so both forms are covered.
const char kFace[] =
    "STARTFONT 2.1\n"
    "COMMENT a small face\n"
    "FONT tiny\n"
    "SIZE 9 75 75\n"
    "FONTBOUNDINGBOX 6 8 0 -2\n"
    "STARTPROPERTIES 2\n"
    "FONT_ASCENT 7\n"
    "ENDPROPERTIES\n"
    "DWIDTH 6 0\n"
    "CHARS 3\n"
    "STARTCHAR A\n"
    "ENCODING 65\n"
    "SWIDTH 500 0\n"
    "BBX 5 3 0 1\n"
    "BITMAP\n"
    "70\n"
    "88\n"
    "F8\n"
    "ENDCHAR\n"
    "STARTCHAR unencoded\n"
    "ENCODING -1\n"
    "BBX 1 1 0 0\n"
    "BITMAP\n"
    "80\n"
    "ENDCHAR\n"
    "STARTCHAR wide\r\n"
    "ENCODING 0x4E00\r\n"
    "DWIDTH 12 0\r\n"
    "BBX 10 2 -1 -2\r\n"
    "BITMAP\r\n"
    "FFC0\r\n"
    "8040\r\n"
    "ENDCHAR\r\n"
    "ENDFONT\n";

TEST(BdfFace, ReadsTheFaceItsGlyphsAndTheirImages) {
  Face face;
  std::string error;
  ASSERT_TRUE(readBdf(kFace, &face, &error)) << error;
  EXPECT_EQ(face.name, "tiny");
  EXPECT_EQ(face.point, 9u);
  // The bounding box is 8 high from -2, which reaches only 6 above the baseline, so 7 can come
  // only from FONT_ASCENT.
  EXPECT_EQ(face.ascent, 7);   // the property
  EXPECT_EQ(face.descent, 2);  // from the bounding box
  ASSERT_EQ(face.glyphs.size(), 2u) << "the unencoded glyph is skipped";
  const FaceGlyph& a = face.glyphs[0];
  EXPECT_EQ(a.code, 65u);
  EXPECT_EQ(a.advance, 6) << "the face's DWIDTH";
  EXPECT_EQ(a.width, 5u);
  EXPECT_EQ(a.height, 3u);
  EXPECT_EQ(a.bottom, 1);
  // One byte per pixel, top row first. Row 70 is 0111 0000 in bits; the first five give 0 1 1 1 0
  // and the three padding bits are dropped.
  EXPECT_EQ(a.pixels, (std::vector<u8>{0, 1, 1, 1, 0,  //
                                       1, 0, 0, 0, 1,  //
                                       1, 1, 1, 1, 1}));
  const FaceGlyph& wide = face.glyphs[1];
  EXPECT_EQ(wide.code, 0x4E00u);
  EXPECT_EQ(wide.advance, 12);
  EXPECT_EQ(wide.left, -1);
  EXPECT_EQ(wide.bottom, -2);
  // Ten pixels need two bytes a row. 8040 sets bits 0 and 9 counted from the left, the first and
  // last pixel, and the six bits after them are padding.
  EXPECT_EQ(wide.pixels, (std::vector<u8>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  //
                                          1, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
}

// The face with `from` replaced by `to` (once).
std::string replaced(const std::string& from, const std::string& to) {
  // Only the first match is changed, so "DWIDTH 6 0" hits the face's own line. If `from` is
  // missing, the check records it before replace throws out_of_range.
  std::string s = kFace;
  const size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return s.replace(at, from.size(), to);
}

TEST(BdfFace, BrokenFacesNameTheirLine) {
  const struct {
    const char* name;
    std::string text;
    const char* error;
  } cases[] = {
      {"empty", "", "line 0: the text does not begin with STARTFONT"},
      {"another first keyword", replaced("STARTFONT 2.1", "FONT x"), "line 1: the text does not begin with STARTFONT"},
      {"a point size out of range", replaced("SIZE 9", "SIZE 70000"), "line 4: SIZE needs"},
      {"a bounding box of three numbers", replaced("FONTBOUNDINGBOX 6 8 0 -2", "FONTBOUNDINGBOX 6 8 0"),
       "line 5: FONTBOUNDINGBOX needs four numbers"},
      {"a word for a number", replaced("FONT_ASCENT 7", "FONT_ASCENT seven"), "line 7: FONT_ASCENT needs a number"},
      {"no ascent at all", replaced("FONTBOUNDINGBOX 6 8 0 -2\n", ""),
       "line 33: the face gives neither FONT_ASCENT and FONT_DESCENT"},
      {"a glyph without its code", replaced("ENCODING 65\n", ""), "line 18: a glyph without ENCODING"},
      {"a code that is no number", replaced("ENCODING 65", "ENCODING 6x5"), "line 12: ENCODING needs a code"},
      {"a glyph without an advance", replaced("DWIDTH 6 0\n", ""), "line 18: a glyph without DWIDTH"},
      {"a glyph without a box", replaced("BBX 5 3 0 1\n", ""), "line 14: BITMAP before BBX"},
      {"a glyph without a bitmap", replaced("BITMAP\n70\n88\nF8\n", ""), "line 15: a glyph without BITMAP"},
      {"a box too wide", replaced("BBX 5 3 0 1", "BBX 9000 3 0 1"), "line 14: BBX needs a width and height"},
      {"a negative box", replaced("BBX 5 3 0 1", "BBX 5 -3 0 1"), "line 14: BBX needs a width and height"},
      {"a short row", replaced("88\n", "8\n"), "line 17: a BITMAP row needs 2 hex digits"},
      {"a row that is not hex", replaced("88\n", "8G\n"), "line 17: a BITMAP row holds a character"},
      {"a row of two words", replaced("88\n", "88 88\n"), "line 17: a BITMAP row needs"},
      {"one row too few", replaced("F8\n", ""), "line 18: a BITMAP row holds"},
      {"a glyph inside a glyph", replaced("ENDCHAR\nSTARTCHAR unencoded", "STARTCHAR unencoded"),
       "line 19: STARTCHAR inside a glyph"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Face face;
    std::string error;
    EXPECT_FALSE(readBdf(c.text, &face, &error));
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;  // begins with it
  }
}

TEST(BdfFace, EveryCutOfTheFaceFailsAndSaysWhy) {
  const std::string face = kFace;
  // The longest cut ends in "ENDFON". The text that lacks only its final newline is left out,
  // since its ENDFONT is still whole.
  for (size_t n = 0; n + 1 < face.size(); ++n) {
    Face f;
    std::string error;
    ASSERT_FALSE(readBdf(face.substr(0, n), &f, &error)) << n;
    EXPECT_EQ(error.rfind("line ", 0), 0u) << n << ": " << error;
  }
}

TEST(KerningList, PairsAndTheirErrors) {
  std::vector<KerningPair> pairs;
  std::string error;
  // The comment line and the blank line give no pair, and a trailing comment, a CR and leading
  // spaces are passed over. The codes mix decimal, 0x and U+ forms, and -32768 is the lowest
  // amount 16 signed bits can hold.
  ASSERT_TRUE(readKerning("# pairs\n65 86 -1\n\nU+0041 0x0054 2  # AT\r\n  0x56 u+41 -32768\n", &pairs, &error))
      << error;
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0].first, 65u);
  EXPECT_EQ(pairs[0].amount, -1);
  EXPECT_EQ(pairs[1].second, 0x54u);
  EXPECT_EQ(pairs[2].first, 0x56u);
  EXPECT_EQ(pairs[2].amount, -32768);
  for (const char* bad :
       {"65 86\n", "65 86 1 2\n", "A V -1\n", "0x10000 65 1\n", "65 86 3000000000\n", "-1 65 1\n", "65 0x 1\n"}) {
    // A good first line goes before each bad one, so the error must count lines to say 2. The list
    // is not cleared between rounds and nothing is checked about what a failed read leaves in it.
    EXPECT_FALSE(readKerning(std::string("1 2 3\n") + bad, &pairs, &error)) << bad;
    EXPECT_EQ(error.rfind("line 2: a pair is FIRST SECOND AMOUNT", 0), 0u) << error;
  }
}

TEST(KerningList, NumbersInTheirThreeForms) {
  const struct {
    const char* text;
    bool ok;
    s64 value;
  } cases[] = {
      {"42", true, 42},         {"-7", true, -7},    {"+7", true, 7},    {"0x1F", true, 31},
      {"U+4E00", true, 0x4E00}, {"u+ff", true, 255}, {"0x", false, 0},   {"", false, 0},
      {"-", false, 0},          {"1.5", false, 0},   {"0x-1", false, 0}, {"99999999999999", false, 0},
  };
  for (const auto& c : cases) {
    s64 v = 0;
    // The range is wide enough for each good case, yet 99999999999999 lies above it and is refused
    // although all its characters are digits.
    EXPECT_EQ(parseNumber(c.text, INT32_MIN, 0xFFFFFF, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  s64 v = 0;
  // These two are the nearest numbers outside 0 to 255, one on each side.
  EXPECT_FALSE(parseNumber("256", 0, 255, &v));
  EXPECT_FALSE(parseNumber("-1", 0, 255, &v));
}

}  // namespace

}  // namespace bdf_face_test
