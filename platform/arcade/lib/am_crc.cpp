// Reflected table-driven CRCs: one body for both widths.
#include "platform/arcade/lib/am_lib.h"

namespace {

// Each entry is its index after eight shifts to the right, low bit first. Index 0x80 reaches 1
// after seven shifts, so its entry is the polynomial itself.
template <typename T>
void amCrcRCreateTable(T table[256], T polynomial) {
  for (u32 n = 0; n < 256; ++n) {
    T c = static_cast<T>(n);
    for (int k = 0; k < 8; ++k) c = (c & 1) ? static_cast<T>((c >> 1) ^ polynomial) : static_cast<T>(c >> 1);
    table[n] = c;
  }
}

// Applies no start value and no final inversion: the caller supplies both, and can pass one result
// on as the next block's crc.
template <typename T>
T amCrcRGet(const T table[256], int length, const u8* data, T crc) {
  for (int i = 0; i < length; ++i) crc = static_cast<T>((crc >> 8) ^ table[(crc ^ data[i]) & 0xFF]);
  return crc;
}

}  // namespace

void amCrc32RCreateTable(u32 table[256]) { amCrcRCreateTable<u32>(table, 0xEDB88320u); }

u32 amCrc32RGet(const u32 table[256], int length, const u8* data, u32 crc) {
  return amCrcRGet<u32>(table, length, data, crc);
}

void amCrc16RCreateTable(u16 table[256]) { amCrcRCreateTable<u16>(table, 0x8408); }

u16 amCrc16RGet(const u16 table[256], int length, const u8* data, u16 crc) {
  return amCrcRGet<u16>(table, length, data, crc);
}
