// Cue sheets: loading a "TALF" image into heap memory and walking its chunks.
// The image is untrusted: every table kept lies inside the data.
#include <cstring>
#include <thread>

#include "audio/synth/csb_fmt.h"
#include "audio/synth/orvau_local.h"
#include "base/platform/Platform.h"

namespace {

constexpr const char* kDataName = "cuesheetdata";
constexpr s32 kDataAlign = 4;
// How long destroying a sheet waits for its voices to end before it stops
// them: a looping voice that nobody stops would hang the shutdown.
constexpr u64 kVoiceWaitUs = 3'000'000;

OrvAuTable* tableOf(_orvaucuesheet_obj* s, csb::Chunk kind) {
  switch (kind) {
    case csb::Chunk::MSAG: return &s->msag;
    case csb::Chunk::PARG: return &s->parg;
    case csb::Chunk::OUTG: return &s->outg;
    case csb::Chunk::ADSR: return &s->adsr;
    case csb::Chunk::SSAG: return &s->ssag;
    case csb::Chunk::CUEL: break;
  }
  return nullptr;
}

void clearTables(_orvaucuesheet_obj* s) {
  s->cueCount = 0;
  s->cues = nullptr;
  s->ssag = s->msag = s->parg = s->outg = s->adsr = OrvAuTable{};
}

const csb::ChunkKind* kindOf(const u8* tag, csb::Chunk* id) {
  for (int i = 0; i < csb::kChunkKindCount; i++) {
    if (std::memcmp(tag, csb::kChunkKinds[i].tag, 4) == 0) {
      *id = (csb::Chunk)i;
      return &csb::kChunkKinds[i];
    }
  }
  return nullptr;
}

// Walks the chunks of the sheet's data: 0 when the walk ended on a zero tag
// or at the limit, -1 off the 4-byte grid, -119 at a chunk that leaves the
// data (the tables read before it are kept).
s32 parse(_orvaucuesheet_obj* s) {
  const u8* d = s->data;
  u32 size = csb::load32(d + csb::kHeaderDataSize);
  s->cueCount = (s32)csb::load32(d + csb::kHeaderCueCount);
  csb::WalkEnd end = csb::walk(d, size, csb::load32(d + csb::kHeaderWalkLimit), 0, [&](u32 pos) {
    csb::Chunk id;
    const csb::ChunkKind* k = kindOf(d + pos, &id);
    if (!k) return true;
    if (id == csb::Chunk::CUEL) {
      if (pos + csb::kChunkHead + (u64)(u32)s->cueCount * k->entrySize > size) return false;
      s->cues = d + pos + csb::kChunkHead;
      return true;
    }
    u32 count;
    if (!csb::countedEntries(d, size, pos, k->entrySize, &count)) return false;
    *tableOf(s, id) = OrvAuTable{d + pos + csb::kChunkEntries, (s32)count};
    return true;
  });
  return end == csb::WalkEnd::Done ? 0 : end == csb::WalkEnd::OffGrid ? -1 : ORVAU_ERR_SHORT_DATA;
}

// The four checks every load makes; 0 or the error code.
s32 check(const u8* image, s32 size) {
  if (!image) return ORVAU_ERR_NULL_IMAGE;
  if (size < 4 || std::memcmp(image, csb::kMagic, 4) != 0) return ORVAU_ERR_BAD_MAGIC;
  if (size < (s32)csb::kHeaderSize) return ORVAU_ERR_SHORT_DATA;
  if (csb::load32(image + csb::kHeaderVersion) <= csb::kOldestRefusedVersion) return ORVAU_ERR_OLD_VERSION;
  u32 dataSize = csb::load32(image + csb::kHeaderDataSize);
  if ((u32)size < dataSize || dataSize < csb::kHeaderSize) return ORVAU_ERR_SHORT_DATA;
  return 0;
}

void freeData(_orvaucuesheet_obj* s) {
  if (s->dataOwned && s->data) orvHeap_Free(s->dataHeap, s->data);
  s->data = nullptr;
  s->dataCapacity = 0;
  s->dataOwned = 0;
  clearTables(s);
}

bool poolMode() { return orvauwk.pcmHeap != nullptr; }

}  // namespace

_orvaucuesheet_obj* orvAuCueSheet_Create(_orvheap_obj* heap) {
  bool onDefault = heap == nullptr;
  _orvheap_obj* h = onDefault ? OrvAu_iprm.heap : heap;
  void* mem = h ? orvHeap_AllocFix(h, ORVAU_HANDLE_SIZE, ORVAU_HANDLE_NAME, ORVAU_HANDLE_ALIGN) : nullptr;
  if (!mem) {
    orvau_Warning(ORVAU_WARN_NO_HEAP);
    return nullptr;
  }
  auto* s = static_cast<_orvaucuesheet_obj*>(mem);
  std::memset(static_cast<void*>(s), 0, sizeof(*s));
  s->flags = onDefault ? 1 : 0;
  s->heap = h;
  s->dataHeap = onDefault && poolMode() ? orvauwk.pcmHeap : h;
  s->id = orvauwk.nextSheetId++;
  orvauList_Append(orvauwk.sheets, s);
  s->created = 1;
  return s;
}

namespace {

// Before a sheet's data goes, after its players were released: nothing may
// read the data afterwards. Starts still queued are dropped, its
// interactive-control synths destroyed, and voices that play the data where
// it lies (in the PCM pool) stopped.
void leaveData(_orvaucuesheet_obj* sheet) {
  orvauMsg_Drop(sheet, nullptr);
  orvauIcs_DestroyForSheet(sheet);
  if (sheet->flags & 0x80) orvauMemSynth_StopMatching(sheet, nullptr);
}

// What every new image does first.
void forgetData(_orvaucuesheet_obj* sheet) {
  orvauPly_ReleaseForSheet(sheet);
  leaveData(sheet);
  freeData(sheet);
}

// An owned "cuesheetdata" block of `size` bytes; null after the warning -12.
u8* takeData(_orvaucuesheet_obj* sheet, s32 size) {
  void* data = orvHeap_AllocFix(sheet->dataHeap, size, kDataName, kDataAlign);
  if (!data) {
    orvau_Warning(ORVAU_WARN_NO_HEAP);
    return nullptr;
  }
  sheet->data = static_cast<u8*>(data);
  sheet->dataCapacity = size;
  sheet->dataOwned = 1;
  return sheet->data;
}

s32 parseLoaded(_orvaucuesheet_obj* sheet, bool inPool) {
  sheet->loadState = 2;
  sheet->flags = (u8)((sheet->flags & 1) | (inPool && (sheet->flags & 1) && poolMode() ? 0x80 : 0));
  s32 r = parse(sheet);
  if (r == ORVAU_ERR_SHORT_DATA) orvau_Error(ORVAU_ERR_SHORT_DATA);
  return r;
}

// The checks, reported; true when the image may be loaded.
bool checked(const u8* image, s32 size) {
  s32 err = check(image, size);
  if (err != 0) orvau_Error(err);
  return err == 0;
}

}  // namespace

void orvAuCueSheet_StartLoadMemory(_orvaucuesheet_obj* sheet, const void* image, s32 size) {
  const u8* img = static_cast<const u8*>(image);
  if (!sheet || !checked(img, size)) return;
  forgetData(sheet);
  if (!takeData(sheet, size)) return;
  std::memcpy(sheet->data, img, csb::load32(img + csb::kHeaderDataSize));
  parseLoaded(sheet, true);
}

s32 orvAuCueSheet_SetData(_orvaucuesheet_obj* sheet, const void* image, s32 size) {
  const u8* img = static_cast<const u8*>(image);
  if (!sheet || !checked(img, size)) return -1;
  forgetData(sheet);
  // The caller's image is used in place and never written.
  sheet->data = const_cast<u8*>(img);
  sheet->dataCapacity = size;
  return parseLoaded(sheet, false);
}

void* orvAuCueSheet_GetLoadAddress(_orvaucuesheet_obj* sheet, s32 size) {
  if (!sheet || size <= 0) return nullptr;
  forgetData(sheet);
  return takeData(sheet, size);
}

s32 orvAuCueSheet_InitializeData(_orvaucuesheet_obj* sheet) {
  if (!sheet || !checked(sheet->data, sheet->dataCapacity)) return -1;
  return parseLoaded(sheet, true);
}

s32 orvAuCueSheet_GetStatusLoad(_orvaucuesheet_obj* sheet) {
  if (!sheet) {
    orvau_Error(ORVAU_ERR_LOAD_STATUS);
    return 0;
  }
  if (sheet->loadState == 1) return 2;
  if (sheet->loadState == 2) {
    sheet->loadState = 0;
    return 3;
  }
  return 0;
}

void orvAuCueSheet_StopAllPly(_orvaucuesheet_obj* sheet) {
  if (sheet) orvauPly_ReleaseForSheet(sheet);
}

void orvauCueSheet_WaitVoices(_orvaucuesheet_obj* sheet) {
  u64 start = orvau_Now();
  for (;;) {
    orvAu_ExecuteMain();
    if (sheet->voicesInUse == 0) return;
    if (orvau_Now() - start > kVoiceWaitUs) break;
    std::this_thread::yield();
  }
  vud::Platform::diagnosis(vud::EL_WARNING, "orvAu: cue sheet %d: %d voices still sounding were stopped\n",
                           sheet->id, sheet->voicesInUse);
  orvauMemSynth_StopMatching(sheet, nullptr);
  sheet->voicesInUse = 0;
}

void orvAuCueSheet_Destroy(_orvaucuesheet_obj* sheet) {
  if (!sheet || !sheet->created) return;
  orvauPly_ReleaseForSheet(sheet);
  orvauCueSheet_WaitVoices(sheet);
  leaveData(sheet);
  for (_orvauply_obj* p = orvauwk.players.first; p; p = p->next)
    if (p->sheet == sheet) p->sheet = nullptr;
  orvauList_Remove(orvauwk.sheets, sheet);
  freeData(sheet);
  sheet->created = 0;
  orvHeap_Free(sheet->heap, sheet);
}

bool orvauCueSheet_FindCue(const _orvaucuesheet_obj* s, s32 cueId, u32* offset) {
  if (!s || !s->cues) return false;
  for (s32 i = 0; i < s->cueCount; i++) {
    const u8* e = s->cues + (size_t)i * csb::kChunkKinds[(int)csb::Chunk::CUEL].entrySize;
    if ((s32)csb::load32(e + csb::kCueId) != cueId) continue;
    *offset = csb::load32(e + csb::kCueSynth);
    return true;
  }
  return false;
}

const u8* orvauCueSheet_FindSynth(const _orvaucuesheet_obj* s, s32 cueId) {
  u32 offset = 0;
  if (!orvauCueSheet_FindCue(s, cueId, &offset)) return nullptr;
  return csb::synthRecordSize(s->data, orvauCueSheet_DataSize(s), offset) ? s->data + offset : nullptr;
}
