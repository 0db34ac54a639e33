/*
 * Copies, formats, joins and compares NUL-terminated texts. Construction from a plain text and
 * appending to a count of 0 both go through set; comparisons go through c_str, so a string of
 * count 0 takes part as null, distinct from "".
 */
#include "base/reflection/String.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace palvoren {

String::String() { set(nullptr); }

String::String(const char* text) { set(text); }

void String::set(const char* text) {
  if (text == nullptr) {
    if (capacity == 0 && !grow(1)) return;
    setSize(1);
    items[0] = '\0';
    return;
  }
  size_t length = std::strlen(text);
  // From this length on, adding the NUL would wrap n to 0; the old text stays.
  if (length >= 0xFFFFFFFFu) return;
  u32 n = static_cast<u32>(length) + 1;
  // The text may point into this string's own storage.
  if (text >= items && text < items + capacity) {
    // Source and target may overlap, so memmove, and before setSize changes the array: setting
    // "abcd" from its own offset 2 moves 3 bytes.
    std::memmove(items, text, n);
    setSize(n);
    return;
  }
  if (!setSize(n)) return;
  fastMemCopy(items, text, n);
}

int String::format(const char* fmt, ...) {
  char buffer[256];
  va_list args;
  va_start(args, fmt);
  int written = std::vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  if (written < 0) written = 0;
  // vsnprintf returns the uncut length: 300 becomes 255, so n is 256, the whole buffer.
  if (written > 255) written = 255;
  u32 n = static_cast<u32>(written) + 1;
  if (!setSize(n)) return 0;
  fastMemCopy(items, buffer, n);
  return written;
}

String& String::operator+=(const String& other) {
  if (other.count <= 1) return *this;
  if (count == 0) {
    set(other.items);
    return *this;
  }
  u32 oldLength = count - 1;
  // Copy first: other may be this string.
  String copyOfOther(other);
  // "ab" plus "cd": 2 + 3 = 5 bytes, the copy overwriting the old NUL.
  if (!setSize(oldLength + copyOfOther.count)) return *this;
  fastMemCopy(items + oldLength, copyOfOther.items, copyOfOther.count);
  return *this;
}

bool String::operator==(const String& other) const {
  const char* a = c_str();
  const char* b = other.c_str();
  if (a == nullptr || b == nullptr) return a == b;
  return std::strcmp(a, b) == 0;
}

bool operator<(const String& a, const String& b) {
  const char* x = a.c_str();
  const char* y = b.c_str();
  // Null sorts before any text; two nulls are equivalent.
  if (x == nullptr || y == nullptr) return x == nullptr && y != nullptr;
  return std::strcmp(x, y) < 0;
}

String operator+(const String& a, const String& b) {
  String result(a);
  result += b;
  return result;
}

char* copyText(const char* text) {
  if (text == nullptr) return nullptr;
  size_t n = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(Platform::raw_malloc(n));
  if (copy != nullptr) std::memcpy(copy, text, n);
  return copy;
}

}  // namespace palvoren
