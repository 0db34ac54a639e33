// FnkDataInst: one loaded layout, the layout data chunk of a ".fnd" file with
// the resources of its ".fnr" file attached. The bank manager builds one per
// layout bank (FnkDataInst(data, size, false), then AttachResource(resource,
// size, 0)), each chunk with the byte size of its file, and keeps both chunks
// alive for the instance's life.
//
// Stand-in: what it leaves out. The chunks are held, not solved or read: no
// trunk records, cursors, resource slots, models, motions, cameras or text
// tables are built, and the asynchronous mode only records its flag. The
// layout runtime replaces the body behind the same calls.
//
// Ownership: the chunks stay the caller's. Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "layout/kernel/FnkBase.h"
#include "layout/kernel/FnkDataFormat.h"

class FnkDataInst : public _fnkBase {
 public:
  // Whether a newly loaded camera is attached to its scene manager, and
  // whether render environments select a camera as it is registered. Set
  // through the system object; true at start.
  static inline bool _bAutoAttachCamera = true;

  // Holds the layout data chunk of `size` bytes; no resources attached.
  FnkDataInst(ZvChunk* data, u32 size, bool async);
  ~FnkDataInst() override = default;

  // Holds the resource chunk of `size` bytes and returns the attach generation (1 for the
  // first attach, one more for each further one). A null chunk sets the
  // failed flag and returns 0; the resource held before stays.
  s32 AttachResource(ZvChunk* resource, u32 size, u32 param);

  ZvChunk* getData() const { return m_pData; }
  ZvChunk* getResource() const { return m_pResource; }
  // The byte sizes given with the chunks (0 before a resource is attached).
  u32 getDataSize() const { return m_ulDataSize; }
  u32 getResourceSize() const { return m_ulResourceSize; }
  bool isAsync() const { return m_bAsync; }

 private:
  ZvChunk* m_pData;
  ZvChunk* m_pResource = nullptr;
  u32 m_ulDataSize;
  u32 m_ulResourceSize = 0;
  s32 m_iGeneration = 0;
  bool m_bAsync;
};
