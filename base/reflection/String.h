// palvoren::String: the library's NUL-terminated string, the type of every
// reflected string member. Its count includes the terminating NUL, so the
// empty string has count 1; a count of 0 (a string read back as "holding
// nothing") reads as a null text.
#pragma once

#include "base/reflection/Extensible.h"

namespace palvoren {

class String : public Extensible<char, 4u> {
 public:
  String();
  String(const char* text);  // NOLINT: implicit, as texts are passed everywhere
  String(const String& other) = default;
  String& operator=(const String& other) = default;
  String& operator=(const char* text) {
    set(text);
    return *this;
  }
  ~String() override = default;

  // Replaces the text with a copy; null empties the string.
  void set(const char* text);
  // Replaces the text with the printf-formatted text and returns its length.
  // The text is cut at 255 characters.
  int format(const char* format, ...) __attribute__((format(printf, 2, 3)));

  String& operator+=(const String& other);
  bool operator==(const String& other) const;
  bool operator!=(const String& other) const { return !(*this == other); }

  // The text, or null when the string holds nothing (count 0).
  const char* c_str() const { return count == 0 ? nullptr : items; }
  // The text, or "" when the string holds nothing.
  const char* text() const { return count == 0 ? "" : items; }
  // Length of the text without its NUL (0 for a string holding nothing).
  u32 length() const { return count == 0 ? 0 : count - 1; }
  bool isEmpty() const { return count <= 1; }

  // Makes the string hold exactly n bytes (the caller fills them, including
  // the NUL); used by readers that take a stored byte count.
  bool resizeRaw(u32 n) { return setSize(n); }
  char* rawData() { return items; }
};

bool operator<(const String& a, const String& b);

// A raw_malloc copy of a NUL-terminated text (null for null or when memory
// ran out); the caller frees it with raw_free.
char* copyText(const char* text);
String operator+(const String& a, const String& b);

}  // namespace palvoren
