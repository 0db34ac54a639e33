#include "layout/kernel/FnkMomParam.h"

#include <cstdint>
#include <cstring>

#include "layout/kernel/FnkDataInst.h"
#include "layout/kernel/FnkMomBase.h"

namespace {

constexpr u32 kListHeadBytes = 8;   // count, array pointer
constexpr u32 kListEntryBytes = 8;  // unread word, data pointer

}  // namespace

FnkMomParam::FnkMomParam(const _fnkMomBase* module, u32 offset) {
  const FnkDataInst* instance = module->_pDataInst;
  if (instance == nullptr || instance->getData() == nullptr || module->_pMomentum == nullptr) return;
  m_begin = reinterpret_cast<const u8*>(instance->getData());
  m_end = m_begin + instance->getDataSize();
  // The solver checked the block whole inside the image; the check is kept
  // here so that a record from anywhere else reads as empty.
  const u32* words = module->_pParam != nullptr ? module->_pParam->words : nullptr;
  const u32 count = module->_pMomentum->wordCount;
  if (words == nullptr) return;
  const auto* at = reinterpret_cast<const u8*>(words);
  if (at < m_begin || at > m_end || static_cast<u64>(m_end - at) / 4 < count) return;
  if (count <= offset) return;
  m_words = words + offset;
  m_count = count - offset;
}

const u32* FnkMomParam::word(u32 i) const { return i < m_count ? m_words + i : nullptr; }

u32 FnkMomParam::u(u32 i) const {
  const u32* w = word(i);
  return w != nullptr ? *w : 0;
}

f32 FnkMomParam::f(u32 i) const {
  const u32 bits = u(i);
  f32 v;
  std::memcpy(&v, &bits, 4);
  return v;
}

const u32* FnkMomParam::follow(const u32* field, u32 bytes) const {
  if (field == nullptr || *field == 0) return nullptr;
  const auto* at = reinterpret_cast<const u8*>(field);
  if (at < m_begin || at > m_end || m_end - at < 4) return nullptr;
  // A solved field holds the distance from itself to its target.
  const s64 target = static_cast<s64>(at - m_begin) + static_cast<s32>(*field);
  const s64 size = m_end - m_begin;
  if (target < 0 || target % 4 != 0 || target > size || static_cast<u64>(size - target) < bytes) return nullptr;
  return reinterpret_cast<const u32*>(m_begin + target);
}

const u32* FnkMomParam::listArray(const u32* head) const {
  // A count whose array cannot fit the image is no list; bounding it here
  // also keeps 4 × count inside 32 bits, and the modules may size their
  // entry arrays by a count that this view answered.
  if (head == nullptr || head[0] == 0 || head[0] > static_cast<u64>(m_end - m_begin) / 4) return nullptr;
  return follow(head + 1, 4 * head[0]);
}

u32 FnkMomParam::listCount(const u32* head) const { return listArray(head) != nullptr ? head[0] : 0; }

const u32* FnkMomParam::listData(const u32* head, u32 k, u32 words) const {
  const u32* array = listArray(head);
  if (array == nullptr || k >= head[0]) return nullptr;
  const u32* entry = follow(array + k, kListEntryBytes);
  return entry != nullptr ? follow(entry + 1, 4 * words) : nullptr;
}

u32 FnkMomParam::listCount(u32 i) const { return listCount(follow(word(i), kListHeadBytes)); }

const u32* FnkMomParam::listData(u32 i, u32 k, u32 words) const {
  return listData(follow(word(i), kListHeadBytes), k, words);
}
