// gSetStrComma: a score as the screens show it: decimal with a comma before
// every group of three digits, capped at 99,999,999, right-aligned to a
// number of digits with blanks standing in for the missing digits and for
// the commas between them.
//
//   char text[20];
//   gSetStrComma(text, 1000, 8);   // "     1,000"
//   gSetStrComma(text, 1000, 0);   // "1,000"
//
// Negative values are shown as 0. The text is cut to the buffer (always
// terminated); 14 bytes hold any value at widths up to 8.
#pragma once

#include <cstddef>

inline constexpr int kStrCommaMax = 99999999;

void gSetStrComma(char* buffer, std::size_t size, int value, int width);

template <std::size_t N>
void gSetStrComma(char (&buffer)[N], int value, int width) {
  gSetStrComma(buffer, N, value, width);
}
