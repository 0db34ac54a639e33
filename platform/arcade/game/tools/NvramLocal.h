// Private to the NVRAM decoders: the text they write and the decoders of the
// game's two images.
#pragma once

#include <cstdarg>
#include <cstring>
#include <initializer_list>
#include <string>

#include "base/platform/Types.h"

namespace nvram_detail {

// "key = value" lines appended to a string; the keys of a record's items
// start with the record's prefix ("settings.difficulty").
class Text {
 public:
  explicit Text(std::string& out) : m_out(out) {}

  void setPrefix(const char* prefix) { m_prefix = prefix; }
  // One line: prefix, '.', the name, " = ", the formatted value.
  void item(const char* name, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // A line as it stands.
  void raw(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // An item of the values separated by blanks.
  void words(const char* name, const s32* values, int count);

 private:
  void append(const char* format, va_list args);
  std::string& m_out;
  std::string m_prefix;
};

// A plain field of a record: its name, byte offset, type and element count;
// the elements are shown separated by blanks.
enum FieldType : u8 { FIELD_U8, FIELD_S8, FIELD_U32, FIELD_S32 };
struct Field {
  const char* name;
  size_t offset;
  FieldType type;
  int count = 1;
};
// An item per field, read from the record's bytes.
void fields(Text& text, const u8* bytes, std::initializer_list<Field> list);

// A field of at most max bytes up to its first NUL, in quotes, with every
// byte that is not printable (and the quote and the backslash) as '?'.
std::string quoted(const char* bytes, size_t max);
// Four bytes in memory order (as stored: network order) as a.b.c.d.
std::string ipv4(const u8* bytes);

// A record's payload from a record's bytes: the pinned structure copied out,
// so that no field is read unaligned from the image.
template <typename T>
T load(const u8* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// The credit bookkeeping words 0-7 as the platform counts them (the
// statistics image keeps a copy of the same words), from their bytes.
void bookkeeping(Text& text, const u8* words);

// The game's images, given the payload (the bytes after the record header).
void decodeSettings(Text& text, const u8* payload);
void decodeStatistics(Text& text, const u8* payload);

}  // namespace nvram_detail
