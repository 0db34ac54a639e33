// Little-endian binary object files assembled piece by piece from a class's
// field table and the chunk layout (ChunkProcessorBinary.h), independently of
// the writer, so that a writer and a reader sharing a mistake cannot pass a
// byte-exact fixture. Header-only, for tests.
//
//   vrtest::ChunkAssembler a;
//   a.begin("game::Track", "one", {{"palvoren", palvoren version}, {"game", 3}});
//   a.classRecord("palvoren::Object", 0, nullptr, 0);
//   a.classRecord("game::Track", 1, kTrackFields, std::size(kTrackFields));
//   a.endClasses();           // and no exports or imports
//   a.s16v(1);                // objects
//   a.object(2, [&] { a.u32v(7); a.sized([&] { a.longText("name"); }); });
//   std::vector<u8> file = a.finish();
#pragma once

#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "base/platform/Types.h"

namespace vrtest {

// One field of a class record: name, requirement flag, storage size.
struct FieldRow {
  const char* name;
  int flag;
  int storage;
};

// CRC-32/BZIP2: polynomial 0x04C11DB7, most significant bit first, initial
// value and final xor all ones.
inline u32 crc32bzip2(const u8* data, size_t n) {
  u32 crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    crc ^= static_cast<u32>(data[i]) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) != 0 ? crc << 1 ^ 0x04C11DB7u : crc << 1;
  }
  return ~crc;
}

struct ChunkAssembler {
  // The link value of object 0.
  static constexpr s32 kLink = 10001;

  std::vector<u8> out;

  void u8v(u8 v) { out.push_back(v); }
  void s16v(s32 v) { u8v(static_cast<u8>(v)), u8v(static_cast<u8>(v >> 8)); }
  void u32v(u32 v) {
    for (int i = 0; i < 4; ++i) u8v(static_cast<u8>(v >> (8 * i)));
  }
  void f32v(float f) {
    u32 v;
    std::memcpy(&v, &f, 4);
    u32v(v);
  }
  void bytes(const std::vector<u8>& b) { out.insert(out.end(), b.begin(), b.end()); }
  // A short string: s8 length with its zero, the bytes and the zero; none: 0.
  void shortText(const char* text) {
    if (text == nullptr) return u8v(0);
    u8v(static_cast<u8>(std::strlen(text) + 1));
    out.insert(out.end(), text, text + std::strlen(text) + 1);
  }
  // A long string (meta strings) and a value string: s16 length with the zero.
  void longText(const char* text) {
    s16v(static_cast<s32>(std::strlen(text) + 1));
    out.insert(out.end(), text, text + std::strlen(text) + 1);
  }
  // A field of storage size 0: its value's byte count first.
  template <typename F>
  void sized(F value) {
    const size_t at = out.size();
    u32v(0);
    value();
    const u32 n = static_cast<u32>(out.size() - at - 4);
    for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<u8>(n >> (8 * i));
  }
  // An object array of storage size 0: the byte count, the element count and
  // one link value per object number (-1: a null element).
  void links(std::initializer_list<int> objects) {
    sized([&] {
      u32v(static_cast<u32>(objects.size()));
      for (int n : objects) s16v(n < 0 ? 0 : kLink + n);
    });
  }

  // The 16-byte header ("PALX", version words, size and CRC patched by
  // finish), the root class meta string, the database name and the library
  // list.
  void begin(const char* rootClass, const char* database,
             std::initializer_list<std::pair<const char*, u32>> libraries) {
    out.clear();
    u32v(0x584C4150u);  // "PALX"
    s16v(1);
    s16v(0);
    u32v(0);  // size of the rest
    u32v(0);  // CRC of the rest
    u8v(7);   // the root class meta string
    longText(rootClass);
    u8v(0);
    shortText(database);
    for (const auto& [name, version] : libraries) {
      shortText(name);
      u32v(version);
    }
    shortText(nullptr);
  }
  // A class: name, the flag of a class the reader must have, the super
  // class's index (0 for none), its own fields.
  void classRecord(const char* name, int super, const FieldRow* fields, size_t count) {
    shortText(name);
    u8v(1);
    s16v(super);
    for (size_t i = 0; i < count; ++i) {
      shortText(fields[i].name);
      u8v(static_cast<u8>(fields[i].flag));
      s16v(fields[i].storage);
    }
    shortText(nullptr);
  }
  // Ends the class list; no exports, no imports.
  void endClasses() {
    shortText(nullptr);
    shortText(nullptr);
    shortText(nullptr);
  }
  // An object: class index, its record size, then its fields.
  template <typename F>
  void object(int classIndex, F fields) {
    s16v(classIndex);
    sized(fields);
  }
  // Pads to a multiple of 32 and patches the size and CRC of the rest.
  std::vector<u8> finish() {
    while (out.size() % 32 != 0) u8v(0);
    const u32 rest = static_cast<u32>(out.size() - 16);
    for (int i = 0; i < 4; ++i) out[8 + static_cast<size_t>(i)] = static_cast<u8>(rest >> (8 * i));
    const u32 crc = crc32bzip2(out.data() + 16, rest);
    for (int i = 0; i < 4; ++i) out[12 + static_cast<size_t>(i)] = static_cast<u8>(crc >> (8 * i));
    return out;
  }
};

}  // namespace vrtest
