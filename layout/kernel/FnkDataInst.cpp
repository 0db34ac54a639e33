#include "layout/kernel/FnkDataInst.h"

FnkDataInst::FnkDataInst(ZvChunk* data, bool async) : m_pData(data), m_bAsync(async) {}

s32 FnkDataInst::AttachResource(ZvChunk* resource, u32) {
  if (resource == nullptr) {
    flags |= FLAG_FAILED;
    return 0;
  }
  flags &= ~FLAG_FAILED;
  m_pResource = resource;
  return ++m_iGeneration;
}
