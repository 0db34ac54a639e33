#include "layout/kernel/FnkDataInst.h"

FnkDataInst::FnkDataInst(ZvChunk* data, u32 size, bool async) : m_pData(data), m_ulDataSize(size), m_bAsync(async) {}

s32 FnkDataInst::AttachResource(ZvChunk* resource, u32 size, u32) {
  if (resource == nullptr) {
    flags |= FLAG_FAILED;
    return 0;
  }
  flags &= ~FLAG_FAILED;
  m_pResource = resource;
  m_ulResourceSize = size;
  return ++m_iGeneration;
}
