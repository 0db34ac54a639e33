// The conversions of CodeUtils case by case: each input beside the output it
// must give, the capacity contract of the bounded conversions, and the small
// string helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/tesmir/CodeUtils.h"
#include "engine/text/tesmir/tests/ConversionRunner.h"

namespace tesmir::test {

namespace code_utils_test {
namespace {

// One conversion with its exact outcome. Capacity counts destination elements for the conversions
// that end with a terminator and bytes for the two UTF-8 ones; the result follows the same unit,
// so two UCS-2 units decoded from UTF-8 are a result of 4.
struct Case {
  const char* name;
  Conv conv;
  Elements input;
  int capacity;
  Elements written;  // what the destination starts with; the rest is untouched
  int result;
};

// Two kinds of failure differ in the Shift-JIS rows: 0x80 has no unit, writes 0 and the text goes
// on, while 0xB1 0xDE, a kana that takes no voiced mark, ends the text. Malformed UTF-8 stops at
// the bad sequence and keeps what came before. Surrogate example: U+1F600 less 0x10000 is 0xF600,
// whose upper ten bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
const Case kCases[] = {
    // Shift-JIS to UCS-2.
    {"voiced half-width ka is one unit", Conv::SJIStoUCS2, {0xB6, 0xDE}, 4, {0x30AC, 0}, 1},
    {"voiced half-width a ends the text", Conv::SJIStoUCS2, {0x41, 0xB1, 0xDE, 0x42}, 8, {0x41, 0}, 1},
    {"A does not fit capacity 1", Conv::SJIStoUCS2, {0x41}, 1, {0}, -1},
    {"A fits capacity 2", Conv::SJIStoUCS2, {0x41}, 2, {0x41, 0}, 1},
    {"half-width kana become full width", Conv::SJIStoUCS2, {0xB1, 0xCA, 0xDF}, 4, {0x30A2, 0x30D1, 0}, 2},
    {"semi-voiced half-width wa is voiced wa", Conv::SJIStoUCS2, {0xDC, 0xDF}, 4, {0x30F7, 0}, 1},
    {"row-1 override", Conv::SJIStoUCS2, {0x81, 0x5F}, 4, {0xFF3C, 0}, 1},
    {"unmapped byte writes 0 and goes on", Conv::SJIStoUCS2, {0x80, 0x41}, 4, {0, 0x41, 0}, 2},
    {"lead byte before the terminator", Conv::SJIStoUCS2, {0x41, 0x81}, 4, {0x41, 0, 0}, 2},
    {"plane-2 kanji", Conv::SJIStoUCS2, {0xF0, 0x41}, 4, {0x4E02, 0}, 1},
    // UCS-2 to Shift-JIS.
    {"kana and ASCII", Conv::UCS2toSJIS, {0x30A2, 0x41, 0xFF71}, 8, {0x83, 0x41, 0x41, 0xB1, 0}, 4},
    {"unmapped unit writes 0 and goes on", Conv::UCS2toSJIS, {0xD800, 0x41}, 4, {0, 0x41, 0}, 2},
    {"yen sign is the backslash byte", Conv::UCS2toSJIS, {0xA5}, 4, {0x5C, 0}, 1},
    // Shift-JIS to EUC-JP.
    {"plane 1", Conv::SJIStoEUC, {0x82, 0xA0, 0x41}, 8, {0xA4, 0xA2, 0x41, 0}, 3},
    {"plane 2 gets its prefix", Conv::SJIStoEUC, {0xF0, 0x40}, 8, {0x8F, 0xA1, 0xA1, 0}, 3},
    {"half-width kana become full width", Conv::SJIStoEUC, {0xB1}, 4, {0xA5, 0xA2, 0}, 2},
    {"bad trail byte gives 0", Conv::SJIStoEUC, {0x81, 0x20, 0x41}, 4, {0, 0x41, 0}, 2},
    {"lead byte before the terminator is kept", Conv::SJIStoEUC, {0x41, 0x81}, 4, {0x41, 0x81, 0}, 2},
    // EUC-JP to Shift-JIS.
    {"half-width kana", Conv::EUCtoSJIS, {0x8E, 0xB1}, 4, {0xB1, 0}, 1},
    {"JIS X 0212 kanji", Conv::EUCtoSJIS, {0x8F, 0xB0, 0xA1}, 4, {0xF0, 0x41, 0}, 2},
    {"JIS X 0212 cell 0x7E", Conv::EUCtoSJIS, {0x8F, 0xB3, 0xFE}, 4, {0xF1, 0x6C, 0}, 2},
    {"JIS X 0212 kanji JIS X 0213 lacks is 0", Conv::EUCtoSJIS, {0x8F, 0xB0, 0xFE, 0x41}, 4, {0, 0x41, 0}, 2},
    {"JIS X 0213 plane 2", Conv::EUCtoSJIS, {0x8F, 0xA1, 0xA1}, 4, {0xF0, 0x40, 0}, 2},
    {"plane 1", Conv::EUCtoSJIS, {0xA4, 0xA2, 0x41}, 4, {0x82, 0xA0, 0x41, 0}, 3},
    {"prefix cut by the terminator is copied", Conv::EUCtoSJIS, {0x8F, 0xA1}, 4, {0x8F, 0xA1, 0}, 2},
    {"first byte before the terminator", Conv::EUCtoSJIS, {0x41, 0xA4}, 4, {0x41, 0xA4, 0}, 2},
    // CP932 to Shift-JIS.
    {"n-ary summation becomes sigma", Conv::CP932toSJIS, {0x87, 0x94}, 4, {0x83, 0xB0, 0}, 2},
    {"IBM small roman one", Conv::CP932toSJIS, {0xFA, 0x40}, 4, {0x86, 0xB3, 0}, 2},
    {"NEC-selected kanji", Conv::CP932toSJIS, {0xED, 0x40}, 4, {0xED, 0xB5, 0}, 2},
    {"broken bar through its twin", Conv::CP932toSJIS, {0xFA, 0x55}, 4, {0x85, 0x44, 0}, 2},
    {"other codes pass", Conv::CP932toSJIS, {0xF0, 0x40, 0x82, 0xA0}, 8, {0xF0, 0x40, 0x82, 0xA0, 0}, 4},
    {"a bad pair passes whole", Conv::CP932toSJIS, {0x81, 0x20}, 4, {0x81, 0x20, 0}, 2},
    // UTF-8 to UCS-2 (capacity in bytes, the input without terminator).
    {"four bytes become a surrogate pair", Conv::UTF8toUCS2, {0xF0, 0x9F, 0x98, 0x80}, 8, {0xD83D, 0xDE00}, 4},
    {"lone continuation byte", Conv::UTF8toUCS2, {0x80}, 8, {}, 0},
    {"stray continuation byte stops", Conv::UTF8toUCS2, {0x41, 0xBF, 0x42}, 8, {0x41}, 2},
    {"sequence cut by srcBytes", Conv::UTF8toUCS2, {0x41, 0xE3, 0x81}, 8, {0x41}, 2},
    {"malformed continuation", Conv::UTF8toUCS2, {0xE3, 0x41, 0x42}, 8, {}, 0},
    {"highest code point", Conv::UTF8toUCS2, {0xF4, 0x8F, 0xBF, 0xBF}, 8, {0xDBFF, 0xDFFF}, 4},
    {"above U+10FFFF", Conv::UTF8toUCS2, {0x41, 0xF4, 0x90, 0x80, 0x80}, 8, {0x41}, 2},
    {"pair without room for both units", Conv::UTF8toUCS2, {0x41, 0xF0, 0x9F, 0x98, 0x80}, 4, {0x41}, 2},
    {"odd byte count uses whole units", Conv::UTF8toUCS2, {0x41, 0x42, 0x43}, 5, {0x41, 0x42}, 4},
    {"terminator inside srcBytes", Conv::UTF8toUCS2, {0xE3, 0x81, 0x82, 0x00}, 8, {0x3042, 0}, 4},
    {"overlong forms pass", Conv::UTF8toUCS2, {0xC0, 0x80, 0xF8, 0x80, 0x80, 0x80, 0x81}, 8, {0, 1}, 4},
    {"0xFE is no lead byte", Conv::UTF8toUCS2, {0xFE, 0x80, 0x80, 0x80, 0x80, 0x80}, 8, {}, 0},
    // UCS-2 to UTF-8 (capacity in bytes, no terminator).
    {"surrogate pair", Conv::UCS2toUTF8, {0xD83D, 0xDE00}, 8, {0xF0, 0x9F, 0x98, 0x80}, 4},
    {"high surrogate last ends", Conv::UCS2toUTF8, {0x41, 0xD83D}, 8, {0x41}, 1},
    {"high surrogate before a non-surrogate", Conv::UCS2toUTF8, {0xD83D, 0x41}, 8, {0xED, 0xA0, 0xBD, 0x41}, 4},
    {"lone low surrogate", Conv::UCS2toUTF8, {0xDC00}, 8, {0xED, 0xB0, 0x80}, 3},
    {"two-byte form", Conv::UCS2toUTF8, {0xE9, 0x7FF}, 8, {0xC3, 0xA9, 0xDF, 0xBF}, 4},
    {"sequence that does not fit", Conv::UCS2toUTF8, {0x41, 0x3042}, 3, {0x41}, 1},
};

TEST(CodeUtilsConversions, EachInputGivesItsOutput) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Outcome r = run(c.conv, c.input, c.capacity);
    EXPECT_EQ(r.result, c.result);
    // The comparison goes beyond the written elements: the rest of the destination must keep its
    // initial contents, so a stray write after the terminator shows up.
    EXPECT_EQ(r.out, expectedDestination(c.conv, c.written, c.capacity));
  }
}

// An input and the output elements of each of its characters.
struct ContractCase {
  const char* name;
  Conv conv;
  Elements input;
  // The grouping matters, because a cut may fall between two groups but not inside one. The bytes
  // 0xB6 0xDE are a single group, {0x30AC}, since kana and mark make one unit.
  std::vector<Elements> characters;
};

// These are the conversions that write a terminator. The two UTF-8 conversions write none and
// follow a different capacity rule, so they are covered by kCases alone. The inputs mix characters
// of different output length, so that a cut can meet a character that only partly fits.
const ContractCase kContract[] = {
    {"Shift-JIS to UCS-2", Conv::SJIStoUCS2, {0x41, 0x82, 0xA0, 0xB6, 0xDE}, {{0x41}, {0x3042}, {0x30AC}}},
    {"UCS-2 to Shift-JIS", Conv::UCS2toSJIS, {0x41, 0x3042, 0xFF71}, {{0x41}, {0x82, 0xA0}, {0xB1}}},
    {"Shift-JIS to EUC-JP", Conv::SJIStoEUC, {0x41, 0xF0, 0x40, 0x82, 0xA0}, {{0x41}, {0x8F, 0xA1, 0xA1}, {0xA4, 0xA2}}},
    {"EUC-JP to Shift-JIS", Conv::EUCtoSJIS, {0x8E, 0xB1, 0xA4, 0xA2, 0x41}, {{0xB1}, {0x82, 0xA0}, {0x41}}},
    {"CP932 to Shift-JIS", Conv::CP932toSJIS, {0x87, 0x94, 0x41, 0xFA, 0x40}, {{0x83, 0xB0}, {0x41}, {0x86, 0xB3}}},
};

// The loop below is a small model of the contract, run for each capacity from below zero to beyond
// the full length. Shift-JIS to EUC-JP has characters of 1, 3 and 2 bytes. At capacity 4 the
// second would bring the count to 4, which leaves no room for the terminator, so the output is
// 0x41 and 0 with result -1. At capacity 7 all 6 bytes fit and the result is 6.
TEST(CodeUtilsConversions, CapacityCutsBeforeTheElementThatWouldReachIt) {
  for (const ContractCase& c : kContract) {
    int total = 0;
    for (const Elements& ch : c.characters) total += static_cast<int>(ch.size());
    for (int capacity = -1; capacity <= total + 2; ++capacity) {
      SCOPED_TRACE(std::string(c.name) + ", capacity " + std::to_string(capacity));
      Elements written;
      bool cut = false;
      for (const Elements& ch : c.characters) {
        // The cast keeps the comparison signed: against an unsigned size a capacity of -1 would
        // turn into a huge number and nothing would be cut. Equality already cuts, because one
        // element is reserved for the terminator.
        if (static_cast<int>(written.size() + ch.size()) >= capacity) {
          cut = true;
          break;
        }
        written.insert(written.end(), ch.begin(), ch.end());
      }
      const int count = static_cast<int>(written.size());
      // With capacity 0 or less there is no room even for the terminator, so the destination has
      // to stay as it was.
      if (capacity >= 1) written.push_back(0);
      const Outcome r = run(c.conv, c.input, capacity);
      // A cut gives -1 although the characters that fitted are in the destination, so the count of
      // a cut text cannot be read from the result.
      EXPECT_EQ(r.result, cut ? -1 : count);
      EXPECT_EQ(r.out, expectedDestination(c.conv, written, capacity));
    }
  }
}

// In the terminated conversions a null destination is an error, -1, while a null source counts as
// empty text: result 0 and a terminator. The UTF-8 pair answers 0 in both cases. The arrays start
// as 1 so that a written 0 is visible.
TEST(CodeUtilsConversions, NullPointersWriteNothing) {
  unsigned short units[4] = {1, 1, 1, 1};
  char bytes[4] = {1, 1, 1, 1};
  EXPECT_EQ(CodeUtils::convertStrSJIStoUCS2(nullptr, "A", 4), -1);
  EXPECT_EQ(CodeUtils::convertStrEUCtoSJIS(nullptr, "A", 4), -1);
  EXPECT_EQ(CodeUtils::convertStrSJIStoUCS2(units, nullptr, 4), 0);
  EXPECT_EQ(units[0], 0);
  EXPECT_EQ(CodeUtils::convertStrUCS2toSJIS(bytes, nullptr, 4), 0);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(CodeUtils::decodeStrUTF8toUCS2(nullptr, "A", 2, 8), 0);
  // A negative source size is treated as nothing to read.
  EXPECT_EQ(CodeUtils::decodeStrUTF8toUCS2(units, "A", -3, 8), 0);
  EXPECT_EQ(CodeUtils::encodeStrUCS2toUTF8(bytes, nullptr, 2, 8), 0);
}

struct CharCase {
  const char* name;
  // Both single-character conversions share this signature, so one table serves both directions.
  unsigned short (*fn)(unsigned short);
  unsigned short input;
  unsigned short expected;
};

// An expected 0 means there is no counterpart. The directions are not mirror images: 0x8397 gives
// 0x30FB, but 0x30FB gives 0x8145, its smallest code. Likewise the yen sign 0x00A5 gives 0x5C,
// while 0x5C gives the backslash unit 0x5C.
const CharCase kCharCases[] = {
    {"backslash row-1 symbol", CodeUtils::convertCharSJIStoUCS2, 0x815F, 0xFF3C},
    {"apostrophe row-1 symbol", CodeUtils::convertCharSJIStoUCS2, 0x81AD, 0x0027},
    {"voiced wa", CodeUtils::convertCharSJIStoUCS2, 0x8492, 0x30F7},
    {"half-width middle dot", CodeUtils::convertCharSJIStoUCS2, 0xA5, 0xFF65},
    {"0x80", CodeUtils::convertCharSJIStoUCS2, 0x80, 0},
    {"ASCII", CodeUtils::convertCharSJIStoUCS2, 0x5C, 0x5C},
    {"kana with a combining mark", CodeUtils::convertCharSJIStoUCS2, 0x8397, 0x30FB},
    {"character above U+FFFF", CodeUtils::convertCharSJIStoUCS2, 0x9873, 0},
    {"bad trail byte", CodeUtils::convertCharSJIStoUCS2, 0x817F, 0},
    {"yen sign", CodeUtils::convertCharUCS2toSJIS, 0x00A5, 0x5C},
    {"half-width a", CodeUtils::convertCharUCS2toSJIS, 0xFF71, 0xB1},
    {"middle dot takes the smallest code", CodeUtils::convertCharUCS2toSJIS, 0x30FB, 0x8145},
    {"parallel takes the smallest code", CodeUtils::convertCharUCS2toSJIS, 0x2225, 0x8161},
    {"surrogate", CodeUtils::convertCharUCS2toSJIS, 0xD800, 0},
};

TEST(CodeUtilsCharacters, EachCodeGivesItsCode) {
  for (const CharCase& c : kCharCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.fn(c.input), c.expected);
  }
}

TEST(CodeUtilsCharacters, GetSJISReadsOneCharacter) {
  struct Row {
    const char* bytes;
    unsigned short code;
    int length;
  };
  // A code of 0 has two meanings that the length helps to tell apart: the terminator is 0 with
  // length 1, a kana with a mark it cannot take is 0 with length 2. A lead byte right before the
  // terminator comes back as itself with length 1, so the reader does not step over the end of the
  // text.
  const Row rows[] = {
      {"A", 0x41, 1},           {"\x82\xA0", 0x82A0, 2}, {"\xB6\xDE", 0x834B, 2}, {"\xCA\xDF", 0x8370, 2},
      {"\xB1\xDE", 0, 2},       {"\xB1", 0x8341, 1},     {"\x81", 0x81, 1},       {"", 0, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.bytes);
    // The start value -1 is no possible length, so a call that leaves it unset fails.
    int length = -1;
    EXPECT_EQ(CodeUtils::getSJIS(reinterpret_cast<const unsigned char*>(r.bytes), &length), r.code);
    EXPECT_EQ(length, r.length);
  }
  int length = -1;
  EXPECT_EQ(CodeUtils::getSJIS(nullptr, &length), 0);
  // A null text has length 0, unlike the empty text, whose terminator counts as 1.
  EXPECT_EQ(length, 0);
  EXPECT_EQ(CodeUtils::getSJIS(reinterpret_cast<const unsigned char*>("A"), nullptr), 0x41);
}

// The refused codes sit just outside the limits: trails 0x3F and 0xFD lie one below and one above
// the range, 0x7F is the hole inside it, and 0xA0 is no lead byte.
TEST(CodeUtilsCharacters, IsSJISNeedsLeadAndTrail) {
  EXPECT_TRUE(CodeUtils::isSJIS(0x8140));
  EXPECT_TRUE(CodeUtils::isSJIS(0xFCFC));
  EXPECT_TRUE(CodeUtils::isSJIS(0xE080));
  EXPECT_FALSE(CodeUtils::isSJIS(0x817F));
  EXPECT_FALSE(CodeUtils::isSJIS(0x813F));
  EXPECT_FALSE(CodeUtils::isSJIS(0xA040));
  EXPECT_FALSE(CodeUtils::isSJIS(0x81FD));
}

TEST(CodeUtilsStrings, LengthsCopiesAndMultiBytes) {
  EXPECT_EQ(CodeUtils::strlen(nullptr), 0);
  // The length is in bytes, not characters: one double-byte character and a z make 3.
  EXPECT_EQ(CodeUtils::strlen("\x82\xA0z"), 3);
  const unsigned short text[] = {0x3042, 0x41, 0};
  EXPECT_EQ(CodeUtils::wstrlen(nullptr), 0);
  EXPECT_EQ(CodeUtils::wstrlen(text), 2);

  char bytes[4] = {1, 1, 1, 1};
  EXPECT_EQ(CodeUtils::strcpy(bytes, "ab"), bytes);
  EXPECT_EQ(std::string(bytes), "ab");
  // The copy ends with its terminator at index 2; the byte after it keeps its fill.
  EXPECT_EQ(bytes[3], 1);
  // A null source makes the destination an empty string instead of leaving the old text in place.
  CodeUtils::strcpy(bytes, nullptr);
  EXPECT_EQ(bytes[0], 0);
  unsigned short units[4] = {1, 1, 1, 1};
  EXPECT_EQ(CodeUtils::wstrcpy(units, text), units);
  EXPECT_EQ(units[1], 0x41);
  EXPECT_EQ(units[2], 0);
  EXPECT_EQ(units[3], 1);
  EXPECT_EQ(CodeUtils::strcpy(nullptr, "a"), nullptr);

  char out[3] = {1, 1, 1};
  EXPECT_EQ(CodeUtils::setMultiByte(nullptr, 0x41), -1);
  // The result is the number of bytes stored, and no terminator follows them: out[1] still holds
  // its fill. A caller building a string has to add the terminator itself.
  EXPECT_EQ(CodeUtils::setMultiByte(out, 0x41), 1);
  EXPECT_EQ(out[0], 0x41);
  EXPECT_EQ(out[1], 1);
  EXPECT_EQ(CodeUtils::setMultiByte(out, 0x82A0), 2);
  // Plain char may be signed, in which case 0x82 would read as a negative number and the
  // comparison would fail without the cast.
  EXPECT_EQ(static_cast<unsigned char>(out[0]), 0x82);
  EXPECT_EQ(static_cast<unsigned char>(out[1]), 0xA0);
  EXPECT_EQ(out[2], 1);

  EXPECT_EQ(CodeUtils::BOM, 0xFEFF);
  // Looks at the constant as it lies in memory. The order 0xFF, 0xFE holds on a little-endian
  // machine, so this also pins the byte order the constant is written out in.
  const unsigned char* bom = reinterpret_cast<const unsigned char*>(&CodeUtils::BOM);
  EXPECT_EQ(bom[0], 0xFF);
  EXPECT_EQ(bom[1], 0xFE);
}

}  // namespace

}  // namespace code_utils_test
}  // namespace tesmir::test
