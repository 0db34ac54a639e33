#include "layout/math/ZvChunkAdr.h"

#include <algorithm>
#include <cstring>

namespace {

u32 load32(const u8* p) {
  u32 v;
  std::memcpy(&v, p, 4);
  return v;
}

void store32(u8* p, u32 v) { std::memcpy(p, &v, 4); }

// One entry of an offset list: its distance in words and its size in bytes;
// size 0 at an end byte.
struct Entry {
  u32 words;
  u32 size;
};

// Decodes the entry at p, of which `left` bytes remain in the list. An entry
// that the remaining bytes cut off has size left + 1 (the caller refuses or
// stops).
Entry decode(const u8* p, size_t left) {
  const u8 b = p[0];
  if (b < 0x40) return {0, 0};
  if (b < 0x80) return {static_cast<u32>(b & 0x3F), 1};
  if (b < 0xC0) {
    if (left < 2) return {0, static_cast<u32>(left + 1)};
    return {static_cast<u32>(b & 0x3F) << 8 | p[1], 2};
  }
  if (left < 4) return {0, static_cast<u32>(left + 1)};
  return {static_cast<u32>(b & 0x3F) << 24 | static_cast<u32>(p[1]) << 16 | static_cast<u32>(p[2]) << 8 | p[3], 4};
}

}  // namespace

s32 ZvPOF0_ManualControl(void* base, const void* list, u32 apply, u32 swap) {
  if (base == nullptr || list == nullptr) return 0;
  const u8* q = static_cast<const u8*>(list);
  const u32 length = load32(q);
  if (length <= 4) return 1;
  size_t left = length - 4;
  q += 4;
  u8* chunk = static_cast<u8*>(base);
  uintptr_t distance = 0;  // bytes from the chunk start
  while (left > 0) {
    const Entry e = decode(q, left);
    if (e.size == 0 || e.size > left) break;
    q += e.size;
    left -= e.size;
    distance += 4 * static_cast<uintptr_t>(e.words);
    u8* field = chunk + distance;
    u32 v = load32(field);
    if (swap != 0) v = __builtin_bswap32(v);
    // Self-relative form: an offset from the chunk start becomes an offset
    // from the field, and back.
    const u32 d = static_cast<u32>(distance);
    store32(field, apply != 0 ? v - d : v + d);
  }
  return 1;
}

s32 ZvPOF0_ManualInitialize(void* base, const void* list, u32 swap) { return ZvPOF0_ManualControl(base, list, 1, swap); }

s32 ZvPOF0_ManualClrAdrInfo(void* base, const void* list, u32 swap) { return ZvPOF0_ManualControl(base, list, 0, swap); }

std::string ZvPOF0_Check(const void* base, size_t size, size_t listOffset, ZvPOF0Form form, ZvPOF0Fields* fields) {
  const u8* chunk = static_cast<const u8*>(base);
  if (fields != nullptr) fields->bits.assign((size / 4 + 63) / 64, 0);
  // The bits of the word of `fields` that the last field fell in, kept here
  // until a field falls in another: the fields of one record are neighbours,
  // and setting them in memory one after the other would chain each on the
  // last.
  u64 bits = 0;
  u64 bitsWord = 0;
  if (listOffset % 4 != 0 || listOffset > size || size - listOffset < 4) return "POF0 list runs past the chunk";
  const u32 length = load32(chunk + listOffset);
  if (length < 4 || length % 4 != 0) return "POF0 list length is not a whole number of words";
  if (length > size - listOffset) return "POF0 list runs past the chunk";
  const u8* q = chunk + listOffset + 4;
  size_t left = length - 4;
  u64 distance = 0;
  u32 index = 0;
  while (left > 0) {
    const Entry e = decode(q, left);
    if (e.size == 0) break;
    if (e.size > left) return "POF0 entry " + std::to_string(index) + " is cut off by the list length";
    if (e.words == 0) return "POF0 entry " + std::to_string(index) + " does not advance";
    q += e.size;
    left -= e.size;
    distance += 4 * static_cast<u64>(e.words);
    if (distance > size || size - distance < 4) return "POF0 entry " + std::to_string(index) + " is past the end";
    // Solving rewrites each listed field while it reads the list, and undoes
    // it by reading the list again: a field inside the list would change the
    // entries read after it.
    if (distance + 4 > listOffset && distance < listOffset + length) {
      return "POF0 entry " + std::to_string(index) + " lies in the list";
    }
    if (fields != nullptr) {
      if (distance / 256 != bitsWord) {
        fields->bits[bitsWord] |= bits;
        bitsWord = distance / 256;
        bits = 0;
      }
      bits |= u64{1} << (distance / 4 % 64);
    }
    if (form == ZvPOF0Form::Offsets) {
      const u32 target = load32(chunk + distance);
      if (target >= size) return "POF0 field " + std::to_string(index) + " points past the end";
      if (target % 4 != 0) return "POF0 field " + std::to_string(index) + " is not 4-aligned";
      if (target == distance) return "POF0 field " + std::to_string(index) + " points at itself";
    }
    ++index;
  }
  if (fields != nullptr && bits != 0) fields->bits[bitsWord] |= bits;
  return {};
}

ZvChunkAddress::ZvChunkAddress(void* base) : m_enabled(base != nullptr), m_base(reinterpret_cast<uintptr_t>(base)) {}

s32 ZvChunkAddress::AttachOffsetAddress(u32* field) {
  if (!m_enabled) return 0;
  if (field == nullptr) return 1;
  const uintptr_t address = reinterpret_cast<uintptr_t>(field);
  if (!m_recorded.insert(address).second) return 0;
  m_nodes.push_back({address, 0, 0});
  return 1;
}

s32 ZvChunkAddress::AttachOffsetAddressEx(u32 offset) {
  if (!m_enabled) return 0;
  u32* field = reinterpret_cast<u32*>(m_base + offset);
  u32 v;
  std::memcpy(&v, field, 4);
  if (v == 0) return 1;
  v += offset;  // solved (self-relative) field to chunk offset
  std::memcpy(field, &v, 4);
  return AttachOffsetAddress(field);
}

u32 ZvChunkAddress::prepare() {
  // Duplicates are refused when recorded, so a stable sort gives the order of
  // taking the smallest address first, the first among equals.
  std::stable_sort(m_nodes.begin(), m_nodes.end(), [](const Node& a, const Node& b) { return a.address < b.address; });
  uintptr_t previous = m_base;
  u32 length = 4;
  for (Node& n : m_nodes) {
    n.distance = static_cast<u32>((n.address - previous) / 4);
    n.sizeClass = n.distance <= 63 ? 1 : n.distance <= 16383 ? 2 : 3;
    length += n.sizeClass == 3 ? 4 : n.sizeClass;
    previous = n.address;
  }
  m_length = (length + 3) & ~3u;
  return m_length;
}

u32 ZvChunkAddress::GetSize() { return m_enabled ? prepare() : 0; }

s32 ZvChunkAddress::Out(u32* buffer) {
  if (!m_enabled || m_nodes.empty()) return 0;
  const u32 length = prepare();
  u8* out = reinterpret_cast<u8*>(buffer);
  std::memset(out, 0, length);
  store32(out, length);
  u8* p = out + 4;
  for (const Node& n : m_nodes) {
    const u32 d = n.distance;
    switch (n.sizeClass) {
      case 1:
        *p++ = static_cast<u8>(0x40 | d);
        break;
      case 2:
        *p++ = static_cast<u8>(0x80 | d >> 8);
        *p++ = static_cast<u8>(d);
        break;
      default:
        *p++ = static_cast<u8>(0xC0 | ((d >> 24) & 0x3F));
        *p++ = static_cast<u8>(d >> 16);
        *p++ = static_cast<u8>(d >> 8);
        *p++ = static_cast<u8>(d);
        break;
    }
  }
  return 1;
}
