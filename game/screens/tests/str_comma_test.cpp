// Numbers with thousands commas, right-aligned with blanks, capped, signed,
// and cut to the buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/screens/StrComma.h"

namespace str_comma_test {

namespace {

// These tests compare formatted numbers with exact strings, for the plain form, the form with a
// plus sign and buffers too short for the text. The buffer's size limits the output, whether taken
// from the array or passed explicitly.
TEST(StrComma, CommasBlanksAndTheCap) {
  struct Row {
    int value, width;
    const char* text;
  };
  // The width counts digit places and the commas come on top: 1000 at width 8 fills ten
  // characters. The cap of 99,999,999 holds for positive values only, as the smallest int shows in
  // full.
  const Row rows[] = {
      {1000, 8, "     1,000"},   {0, 8, "         0"},        {999, 0, "999"},
      {1000, 0, "1,000"},        {123456, 0, "123,456"},      {1234567, 8, " 1,234,567"},
      {99999999, 8, "99,999,999"}, {123456700, 8, "99,999,999"}, {123456700, 0, "99,999,999"},
      {-5, 0, "-5"},             {12, 4, "   12"},            {1234, 2, "1,234"},
      {1234, 8, "     1,234"},   {123456, 8, "   123,456"},     {1234567, 0, "1,234,567"},
      {123456789, 0, "99,999,999"}, {-1234, 8, "    -1,234"},   {-123, 6, "  -123"},
      {-2147483647 - 1, 0, "-2,147,483,648"},
  };
  for (const Row& r : rows) {
    char text[20];
    // Filled with x, so a missing terminator or an unwritten blank would show in the comparison.
    std::memset(text, 'x', sizeof text);
    gSetStrComma(text, r.value, r.width);
    EXPECT_EQ(std::string(text), r.text) << r.value << " " << r.width;
  }
}

TEST(StrComma, ThePlusFormLeadsWithItsSign) {
  struct Row {
    int value, width;
    const char* text;
  };
  const Row rows[] = {
      {15, 3, "+15"},   {5, 3, " +5"},     {123, 0, "+123"},      {1234, 0, "+1,234"},
      {-5, 0, "-5"},    {0, 0, "+0"},      {0, 3, " +0"},         {123456789, 0, "+99,999,999"},
      {12, 8, "       +12"}, {123, 8, "     +123"},
  };
  for (const Row& r : rows) {
    char text[20];
    std::memset(text, 'x', sizeof text);
    gSetStrCommaPlus(text, r.value, r.width);
    EXPECT_EQ(std::string(text), r.text) << r.value << " " << r.width;
  }
  // Two characters and the terminator fit, so the start of +1,234 is what remains.
  char small[3];
  gSetStrCommaPlus(small, 1234, 0);
  EXPECT_EQ(std::string(small), "+1");
}

TEST(StrComma, ATextIsCutToItsBufferAndStaysTerminated) {
  char small[5];
  gSetStrComma(small, 1000, 8);
  EXPECT_EQ(std::string(small), "    ");
  char wide[200];
  // The arguments are size 200, value 7 and width 100.
  gSetStrComma(wide, sizeof wide, 7, 100);
  EXPECT_LT(std::strlen(wide), sizeof wide);
  EXPECT_EQ(wide[std::strlen(wide) - 1], '7');
  gSetStrComma(small, 0, 7, 0);  // a zero size writes nothing
  EXPECT_EQ(std::string(small), "    ");
}

}  // namespace

}  // namespace str_comma_test
