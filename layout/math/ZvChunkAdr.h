// Chunk addresses: the pointer field of a layout image, the POF0 list that
// names every such field, and ZvChunkAddress, which writes that list for an
// image being built.
//
// A pointer field holds, in a file, the byte offset of its target from the
// first byte of its chunk; 0 means "no target". Solving turns each listed
// field into a self-relative offset (target address minus the field's own
// address), so a solved image stays valid wherever its bytes are copied and
// the fields stay 32 bits wide on this 64-bit machine. ZvPtr::get gives the
// target of a solved field.
//
// The POF0 offset list: a native 32-bit length (bytes, including the length
// word, a multiple of 4), then one entry per listed field in ascending
// address order, each the distance from the previous field (the first: from
// the chunk start) in 4-byte words: 0x40-0x7F one byte (6 bits), 0x80-0xBF two
// bytes (14 bits, big-endian), 0xC0-0xFF four bytes (30 bits); a byte below
// 0x40 ends the list, which is padded with zero bytes up to its length.
//
// Any thread; the functions keep no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/platform/Types.h"
#include "layout/math/ZvBase.h"

// A 32-bit pointer field of a layout record. Records are read in place, so
// the field is never copied (a copy would point somewhere else).
template <typename T>
struct ZvPtr {
  u32 raw;

  ZvPtr() = default;
  ZvPtr(const ZvPtr&) = delete;
  ZvPtr& operator=(const ZvPtr&) = delete;

  // The target of a solved field; null for 0.
  T* get() const {
    if (raw == 0) return nullptr;
    return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(this) + static_cast<uintptr_t>(static_cast<intptr_t>(static_cast<s32>(raw))));
  }
};
static_assert(sizeof(ZvPtr<int>) == 4 && alignof(ZvPtr<int>) == 4);

// Applies (apply = 1: chunk offsets become solved fields) or clears (apply =
// 0: solved fields become chunk offsets) every field of the offset list at
// `list` in the chunk at `base`. With swap, each field is byte-swapped before
// the change. 0 when base or list is null, else 1. The list is trusted: the
// solvers check it first with ZvPOF0_Check.
s32 ZvPOF0_ManualControl(void* base, const void* list, u32 apply, u32 swap);
s32 ZvPOF0_ManualInitialize(void* base, const void* list, u32 swap);
s32 ZvPOF0_ManualClrAdrInfo(void* base, const void* list, u32 swap);

// What the fields of a chunk hold: chunk offsets (a file) or solved pointers.
enum class ZvPOF0Form : u8 { Offsets, Solved };

// The fields an offset list names: a bit for each 4-byte word of a chunk.
struct ZvPOF0Fields {
  std::vector<u64> bits;

  // True when the list names the field at chunk offset `offset` (4-aligned).
  bool has(u64 offset) const {
    const u64 word = offset / 4;
    return word / 64 < bits.size() && ((bits[word / 64] >> (word % 64)) & 1) != 0;
  }
};

// Checks a chunk's offset list against the chunk's `size` bytes: the list
// inside the chunk, every entry whole and advancing, every field inside the
// chunk and outside the list, and, in the Offsets form, each field's offset
// inside the chunk, 4-aligned and not its own (a solved field holds a
// distance from itself, which only the walk of its record can judge). Empty
// when good, else what is wrong (for a message). With `fields`, it then holds
// every field the list names (after a refusal, only some of them).
std::string ZvPOF0_Check(const void* base, size_t size, size_t listOffset, ZvPOF0Form form = ZvPOF0Form::Offsets,
                         ZvPOF0Fields* fields = nullptr);

// Writes the offset list for an image being built.
class ZvChunkAddress : public ZvBase {
 public:
  // Enabled for a non-null base (an empty list), disabled otherwise.
  explicit ZvChunkAddress(void* base);
  ~ZvChunkAddress() override = default;
  ZvChunkAddress(const ZvChunkAddress&) = delete;
  ZvChunkAddress& operator=(const ZvChunkAddress&) = delete;

  // Records a field that holds a chunk offset. 0 when disabled or when the
  // field is already recorded; 1 when field is null (nothing recorded) or it
  // was appended.
  s32 AttachOffsetAddress(u32* field);
  // The field at base + offset holds a solved pointer: it becomes a chunk
  // offset (a field holding 0 stays 0 and returns 1, unrecorded). Then as
  // AttachOffsetAddress.
  s32 AttachOffsetAddressEx(u32 offset);
  // Bytes Out will write; 0 when disabled.
  u32 GetSize();
  // 0 when disabled or nothing is recorded; else writes GetSize() bytes into
  // buffer and returns 1.
  s32 Out(u32* buffer);

 private:
  struct Node {
    uintptr_t address;
    u32 distance;  // words from the previous address
    u32 sizeClass;  // 1, 2 or 3 for 1, 2 or 4 bytes
  };
  // Sorts the addresses and fills the distances; returns the list length.
  u32 prepare();

  bool m_enabled;
  uintptr_t m_base;
  u32 m_length = 0;
  std::vector<Node> m_nodes;
  std::unordered_set<uintptr_t> m_recorded;
};

// The bytes of one chunk, against which pointers whose records the chunk's
// own walk does not know (the module kinds' parameter blocks) are followed.
struct ZvChunkExtent {
  const void* begin = nullptr;
  size_t size = 0;

  // The target of a solved field when `bytes` bytes from it lie inside the
  // chunk (and it is 4-aligned), else null.
  template <typename T>
  T* get(const ZvPtr<T>& field, size_t bytes) const {
    T* target = field.get();
    return contains(target, bytes) ? target : nullptr;
  }
  bool contains(const void* p, size_t bytes) const {
    const uintptr_t b = reinterpret_cast<uintptr_t>(begin);
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    return p != nullptr && a >= b && a - b <= size && size - (a - b) >= bytes && (a - b) % 4 == 0;
  }
};
