// gSetStrComma, gSetStrCommaPlus: a number as the screens show it: decimal
// with a comma before every group of three digits (the sign belongs to no
// group), capped at 99,999,999, right-aligned to a number of characters
// with blanks standing in for the missing positions and for the commas
// between them, so that a column of figures of one width lines up on its
// commas. The plus form leads a value of 0 or more with "+"; a negative
// value keeps its "-" in both.
//
//   char text[20];
//   gSetStrComma(text, 1000, 8);      // "     1,000" (99,999,999 wide)
//   gSetStrComma(text, 1000, 0);      // "1,000"
//   gSetStrCommaPlus(text, 5, 3);     // " +5"
//   gSetStrCommaPlus(text, 1234, 0);  // "+1,234"
//
// Width 0 adds no blanks; a text as long as the width (its sign counted)
// or longer gets none. The text is cut to the buffer (always terminated);
// 15 bytes hold any value at widths up to 8.
#pragma once

#include <cstddef>

inline constexpr int kStrCommaMax = 99999999;

void gSetStrComma(char* buffer, std::size_t size, int value, int width);
void gSetStrCommaPlus(char* buffer, std::size_t size, int value, int width);

template <std::size_t N>
void gSetStrComma(char (&buffer)[N], int value, int width) {
  gSetStrComma(buffer, N, value, width);
}
template <std::size_t N>
void gSetStrCommaPlus(char (&buffer)[N], int value, int width) {
  gSetStrCommaPlus(buffer, N, value, width);
}
