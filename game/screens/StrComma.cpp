#include "game/screens/StrComma.h"

#include <algorithm>

void gSetStrComma(char* buffer, std::size_t size, int value, int width) {
  if (buffer == nullptr || size == 0) return;
  unsigned v = static_cast<unsigned>(std::clamp(value, 0, kStrCommaMax));
  int digits = 1;
  for (unsigned t = v; t >= 10; t /= 10) ++digits;
  const int shown = std::max(width, digits);
  // Built from the right: at most 8 digits and 2 commas past the cap, but a
  // wide width can ask for more blanks.
  char text[64];
  int n = 0;
  for (int i = 0; i < shown && n < static_cast<int>(sizeof text) - 1; ++i) {
    if (i > 0 && i % 3 == 0) text[n++] = i < digits ? ',' : ' ';
    if (n >= static_cast<int>(sizeof text) - 1) break;
    text[n++] = i < digits ? static_cast<char>('0' + v % 10) : ' ';
    v /= 10;
  }
  const std::size_t out = std::min(static_cast<std::size_t>(n), size - 1);
  for (std::size_t i = 0; i < out; ++i) buffer[i] = text[n - 1 - static_cast<int>(i)];
  buffer[out] = '\0';
}
