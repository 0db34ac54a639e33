#include "game/screens/StrComma.h"

#include <algorithm>

namespace {

// The one body of both forms: `plus` leads a value of 0 or more with "+".
void format(char* buffer, std::size_t size, int value, int width, bool plus) {
  if (buffer == nullptr || size == 0) return;
  const long long capped = std::min<long long>(value, kStrCommaMax);
  unsigned long long v = static_cast<unsigned long long>(capped < 0 ? -capped : capped);
  const char sign = capped < 0 ? '-' : plus ? '+' : '\0';
  int digits = 1;
  for (unsigned long long t = v; t >= 10; t /= 10) ++digits;
  const int printed = digits + (sign != '\0' ? 1 : 0);
  const int positions = std::max(width, printed);
  // Built from the right, one position a step with the comma slot before
  // every third: at most 10 digits, their commas and the sign, but a wide
  // width can ask for more blanks than the text holds.
  char text[64];
  int n = 0;
  const int room = static_cast<int>(sizeof text) - 1;
  for (int i = 0; i < positions && n < room; ++i) {
    // No comma between the digits and the sign.
    if (i > 0 && i % 3 == 0 && !(sign != '\0' && i == digits)) text[n++] = i < digits ? ',' : ' ';
    if (n >= room) break;
    if (i < digits) {
      text[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } else {
      text[n++] = i == digits && sign != '\0' ? sign : ' ';
    }
  }
  const std::size_t out = std::min(static_cast<std::size_t>(n), size - 1);
  for (std::size_t i = 0; i < out; ++i) buffer[i] = text[n - 1 - static_cast<int>(i)];
  buffer[out] = '\0';
}

}  // namespace

void gSetStrComma(char* buffer, std::size_t size, int value, int width) { format(buffer, size, value, width, false); }

void gSetStrCommaPlus(char* buffer, std::size_t size, int value, int width) {
  format(buffer, size, value, width, true);
}
