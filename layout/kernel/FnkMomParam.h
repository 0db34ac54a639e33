// FnkMomParam: a module's checked view of its parameter block. The layout
// image is a file: the record's word count may be shorter than the block a
// kind expects, and a word the kind reads as a pointer (a layout list, an
// entry) may point anywhere. Every read goes through here: a word past the
// count reads 0, and a pointer is followed only when the bytes asked for lie
// inside the layout image of the module's data instance, 4-aligned;
// otherwise the caller gets null (or a count of 0) and treats it as absent.
//
// A layout list is {u32 count, pointer to count pointers to entries}; an
// entry is {an unread word, pointer to its data}.
//
// The view borrows the record and the image. Main thread only, as modules.
#pragma once

#include "base/platform/Types.h"

class _fnkMomBase;

class FnkMomParam {
 public:
  // The block of the module's record, inside its data instance's image;
  // with an offset, the block from that word on (word 0 is the record's
  // word `offset`), for kinds whose shared body follows words of their own.
  explicit FnkMomParam(const _fnkMomBase* module, u32 offset = 0);

  u32 count() const { return m_count; }
  bool has(u32 word) const { return word < m_count; }
  // Word i as the type asked; 0 past the count.
  u32 u(u32 i) const;
  s32 s(u32 i) const { return static_cast<s32>(u(i)); }
  f32 f(u32 i) const;

  // The target of the pointer field at `field` (inside the image) when
  // `bytes` from it lie inside the image; null for a 0 field or a target
  // outside.
  const u32* follow(const u32* field, u32 bytes) const;
  // The layout list that word i points to: its entry count (0 when the word
  // is past the count or the list is unreadable) and the data of entry k
  // with at least `words` words (null when absent or outside the image).
  u32 listCount(u32 i) const;
  const u32* listData(u32 i, u32 k, u32 words) const;
  // The same for a list whose head is at `head` (already followed).
  u32 listCount(const u32* head) const;
  const u32* listData(const u32* head, u32 k, u32 words) const;

 private:
  const u32* word(u32 i) const;
  // The array of a readable list, or null.
  const u32* listArray(const u32* head) const;

  const u8* m_begin = nullptr;
  const u8* m_end = nullptr;
  const u32* m_words = nullptr;
  u32 m_count = 0;
};
