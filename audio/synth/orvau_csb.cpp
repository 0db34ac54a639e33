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

// Walks the chunks of the sheet's data. 0 when the walk ended on a zero tag
// inside the limit or at the limit; -1 when it ended off the 4-byte grid;
// -119 when a chunk left the data (the tables read before it are kept).
s32 parse(_orvaucuesheet_obj* s) {
  const u8* d = s->data;
  u32 size = csb::load32(d + csb::kHeaderDataSize);
  u32 limit = csb::load32(d + csb::kHeaderWalkLimit);
  s->cueCount = (s32)csb::load32(d + csb::kHeaderCueCount);
  u64 pos = 0;
  for (;;) {
    if (pos % 4 != 0) return -1;
    if (pos >= limit) return 0;
    if (pos + csb::kChunkHead > size) return ORVAU_ERR_SHORT_DATA;
    const u8* c = d + pos;
    if (csb::load32(c) == 0) return 0;
    u64 next = pos + csb::kChunkHead + csb::load32(c + 4);
    if (next > size) return ORVAU_ERR_SHORT_DATA;
    csb::Chunk id;
    if (const csb::ChunkKind* k = kindOf(c, &id)) {
      if (id == csb::Chunk::CUEL) {
        if (pos + csb::kChunkHead + (u64)(u32)s->cueCount * k->entrySize > size) return ORVAU_ERR_SHORT_DATA;
        s->cues = c + csb::kChunkHead;
      } else {
        if (pos + csb::kChunkEntries > size) return ORVAU_ERR_SHORT_DATA;
        u32 count = csb::load32(c + csb::kChunkCount);
        if (pos + csb::kChunkEntries + (u64)count * k->entrySize > size) return ORVAU_ERR_SHORT_DATA;
        *tableOf(s, id) = OrvAuTable{c + csb::kChunkEntries, (s32)count};
      }
    }
    pos = next;
  }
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
  void* mem = h ? orvHeap_AllocFix(h, sizeof(_orvaucuesheet_obj), ORVAU_HANDLE_NAME, ORVAU_HANDLE_ALIGN) : nullptr;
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

void orvAuCueSheet_StartLoadMemory(_orvaucuesheet_obj* sheet, const void* image, s32 size) {
  if (!sheet) return;
  const u8* img = static_cast<const u8*>(image);
  if (s32 err = check(img, size); err != 0) {
    orvau_Error(err);
    return;
  }
  orvauPly_ReleaseForSheet(sheet);
  freeData(sheet);
  void* data = orvHeap_AllocFix(sheet->dataHeap, size, kDataName, kDataAlign);
  if (!data) {
    orvau_Warning(ORVAU_WARN_NO_HEAP);
    return;
  }
  sheet->data = static_cast<u8*>(data);
  sheet->dataCapacity = size;
  sheet->dataOwned = 1;
  std::memcpy(data, img, csb::load32(img + csb::kHeaderDataSize));
  sheet->loadState = 2;
  sheet->flags = (u8)((sheet->flags & 1) | ((sheet->flags & 1) && poolMode() ? 0x80 : 0));
  if (parse(sheet) == ORVAU_ERR_SHORT_DATA) orvau_Error(ORVAU_ERR_SHORT_DATA);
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
  for (_orvaumemsynth_obj* m = orvauwk.activeMemsynths.first; m;) {
    _orvaumemsynth_obj* next = m->next;
    if (m->sheet == sheet) {
      for (s32 i = 0; i < m->voiceCount; i++) orvauVoice_Stop(m->voice[i]);
      orvauMemSynth_Release(m);
    }
    m = next;
  }
  sheet->voicesInUse = 0;
}

void orvAuCueSheet_Destroy(_orvaucuesheet_obj* sheet) {
  if (!sheet || !sheet->created) return;
  orvauPly_ReleaseForSheet(sheet);
  orvauCueSheet_WaitVoices(sheet);
  for (_orvauply_obj* p = orvauwk.players.first; p; p = p->next)
    if (p->sheet == sheet) p->sheet = nullptr;
  orvauList_Remove(orvauwk.sheets, sheet);
  freeData(sheet);
  sheet->created = 0;
  orvHeap_Free(sheet->heap, sheet);
}

const u8* orvauCueSheet_FindSynth(const _orvaucuesheet_obj* s, s32 cueId) {
  if (!s || !s->cues) return nullptr;
  u32 size = csb::load32(s->data + csb::kHeaderDataSize);
  for (s32 i = 0; i < s->cueCount; i++) {
    const u8* e = s->cues + (size_t)i * csb::kChunkKinds[(int)csb::Chunk::CUEL].entrySize;
    if ((s32)csb::load32(e + csb::kCueId) != cueId) continue;
    u32 offset = csb::load32(e + csb::kCueSynth);
    return csb::synthRecordSize(s->data, size, offset) ? s->data + offset : nullptr;
  }
  return nullptr;
}
