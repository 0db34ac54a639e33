// Cue and synth dispatch: a play's parameter block handed down a cue's synth
// tree, through random choices and interactive-control parts with their
// curves, to the memory synths that start. Stream synths are refused: no
// stream handle exists to play them.
//
// The sheet's data is untrusted: a record, list, part, curve or point is
// followed only where it lies inside the data, and the depth of the tree is
// bounded, so that a synth that leads back to itself ends with a warning.
#include <cstdlib>
#include <cstring>

#include "audio/synth/csb_fmt.h"
#include "audio/synth/orvau_local.h"

namespace {

using csb::load16;
using csb::load32;

// Random and interactive-control synths passed on the way to a memory synth.
constexpr s32 kMaxDepth = 8;
constexpr f32 kSilence = 0.01f;
constexpr f32 kUnity16 = 65536.0f;
constexpr u16 kVolumeCurve = 1;
constexpr u16 kPitchCurve = 2;
// A pitch that curves push past this is held there, far beyond what the
// platform plays but clear of integer overflow.
constexpr f32 kPitchBound = 1 << 30;

bool inside(u32 size, u64 offset, u64 bytes) { return offset != 0 && offset + bytes <= size; }

// A part record, its curves and their points, all inside the data.
bool partInside(const u8* d, u32 size, u32 part) {
  if (!inside(size, part, csb::kPartCurves)) return false;
  u32 curves = load16(d + part + csb::kPartCurveCount);
  if (!inside(size, part, csb::kPartCurves + 4ull * curves)) return false;
  for (u32 c = 0; c < curves; c++) {
    u32 curve = load32(d + part + csb::kPartCurves + 4 * c);
    if (!inside(size, curve, csb::kCurvePoints)) return false;
    u32 points = load16(d + curve + csb::kCurvePointCount);
    if (!inside(size, curve, csb::kCurvePoints + 4ull * points)) return false;
    for (u32 k = 0; k < points; k++)
      if (!inside(size, load32(d + curve + csb::kCurvePoints + 4 * k), csb::kPointSize)) return false;
  }
  return true;
}

bool partsInside(const _orvaucuesheet_obj* sheet, const u8* record) {
  u32 size = orvauCueSheet_DataSize(sheet);
  u32 parts = load16(record + csb::kControlCount);
  for (u32 i = 0; i < parts; i++)
    if (!partInside(sheet->data, size, load32(record + csb::kControlList + 4 * i))) return false;
  return true;
}

void refuse(s32 warning, _orvauparam_obj* b) {
  orvau_Warning(warning);
  orvauParam_Release(b);
}

f32 boundedPitch(f32 cents) { return cents > kPitchBound ? kPitchBound : cents < -kPitchBound ? -kPitchBound : cents; }

// The part's curves at the block's control value, into the block; false when
// the part does not sound (outside its range, or silenced by its volume).
bool evaluate(const u8* d, const u8* part, _orvauparam_obj* b) {
  u32 x = (u32)b->settings.controlValue;
  u32 low = load16(part + csb::kPartLow);
  if (x < low || x > load16(part + csb::kPartHigh)) return false;
  bool silenceStop = part[csb::kPartSilenceStop] != 0;
  u32 curves = load16(part + csb::kPartCurveCount);
  for (u32 c = 0; c < curves; c++) {
    const u8* curve = d + load32(part + csb::kPartCurves + 4 * c);
    u16 target = load16(curve + csb::kCurveTarget);
    if (target != kVolumeCurve && target != kPitchCurve) continue;
    u32 x0 = low;
    u32 points = load16(curve + csb::kCurvePointCount);
    for (u32 k = 0; k < points; k++) {
      const u8* point = d + load32(curve + csb::kCurvePoints + 4 * k);
      u32 upper = load32(point + 4);
      if (upper < x) {
        x0 = upper + 1;
        continue;
      }
      // 32-bit arithmetic that wraps, as the data's values are meant.
      u32 value = load32(point) + (x - x0) * load32(point + 8);
      if (target == kVolumeCurve) {
        b->gain = (f32)value * b->gain / kUnity16;
        if (silenceStop && b->gain < kSilence) return false;
        b->gain *= b->icsVolume;
      } else {
        b->pitch = (s32)boundedPitch((f32)b->pitch + (f32)(s32)value / kUnity16);
      }
      break;
    }
  }
  return true;
}

_orvauicssynth_obj* createIcs(_orvaucuesheet_obj* sheet, const u8* record, _orvauply_obj* owner, _orvheap_obj* heap);

// Plays each part with a copy of the block; a copy that cannot be made ends
// the walk when `stopAtFailure` (a synth just created), else skips the part.
void playParts(_orvauicssynth_obj* ics, _orvauparam_obj* b, s32 depth, bool stopAtFailure) {
  b->icsId = ics->id;
  b->icsVolume = (f32)load32(ics->record + csb::kControlVolume) / kUnity16;
  for (_orvauicspart_obj* part = ics->parts.first; part; part = part->next) {
    _orvauparam_obj* pb = orvauParam_Copy(b);
    if (!pb) {
      if (stopAtFailure) return;
      continue;
    }
    pb->partNumber = part->number;
    if (evaluate(ics->sheet->data, part->record, pb)) {
      orvauSynth_Dispatch(ics->sheet, part->synthOffset, pb, depth + 1);
      continue;
    }
    // Whatever the part still plays is noted off.
    if (_orvaumessage_obj* m = orvauMsg_Push(ORVAU_MSG_PART_NOTE_OFF)) {
      m->intValue = ics->id;
      m->partNumber = part->number;
    }
    orvauParam_Release(pb);
  }
}

void controlSynth(_orvaucuesheet_obj* sheet, const u8* record, _orvauparam_obj* b, s32 depth) {
  if (b->icsId != 0) return refuse(ORVAU_WARN_ICS_IN_ICS, b);
  if (!partsInside(sheet, record)) return refuse(ORVAU_WARN_NO_CUE, b);
  _orvauply_obj* owner = b->player;
  _orvauicssynth_obj* ics = owner ? orvauIcs_OfPlayer(owner) : nullptr;
  bool created = ics == nullptr;
  if (created && !(ics = createIcs(sheet, record, owner, b->heap))) return refuse(ORVAU_WARN_NO_HEAP, b);
  playParts(ics, b, depth, created);
  orvauParam_Release(b);
}

void* newIcsBlock(_orvheap_obj* heap) {
  void* mem = heap ? orvHeap_AllocFix(heap, ORVAU_ICS_SIZE, ORVAU_ICS_NAME, ORVAU_HANDLE_ALIGN) : nullptr;
  if (mem) std::memset(mem, 0, ORVAU_ICS_SIZE);
  return mem;
}

void freeParts(_orvauicssynth_obj* ics) {
  while (_orvauicspart_obj* part = ics->parts.first) {
    orvauList_Remove(ics->parts, part);
    part->created = 0;
    orvHeap_Free(part->heap, part);
  }
}

_orvauicssynth_obj* createIcs(_orvaucuesheet_obj* sheet, const u8* record, _orvauply_obj* owner, _orvheap_obj* heap) {
  auto* ics = static_cast<_orvauicssynth_obj*>(newIcsBlock(heap));
  if (!ics) return nullptr;
  ics->heap = heap;
  u32 parts = load16(record + csb::kControlCount);
  for (u32 i = 0; i < parts; i++) {
    auto* part = static_cast<_orvauicspart_obj*>(newIcsBlock(heap));
    if (!part) {
      freeParts(ics);
      orvHeap_Free(heap, ics);
      return nullptr;
    }
    u32 at = load32(record + csb::kControlList + 4 * i);
    part->heap = heap;
    part->number = (s32)i + 1;
    part->record = sheet->data + at;
    part->synthOffset = load32(part->record + csb::kPartSynth);
    orvauList_Append(ics->parts, part);
    part->created = 1;
  }
  ics->id = orvauwk.nextIcsId++;
  ics->ownerId = owner ? owner->id : 0;
  ics->sheet = sheet;
  ics->record = record;
  orvauList_Append(orvauwk.icsSynths, ics);
  ics->created = 1;
  return ics;
}

}  // namespace

void orvauCue_Dispatch(_orvauply_obj* p, _orvauparam_obj* b) {
  u32 offset = 0;
  if (!orvauCueSheet_FindCue(p->sheet, p->cueId, &offset) || offset == 0) return refuse(ORVAU_WARN_NO_CUE, b);
  orvauSynth_Dispatch(p->sheet, offset, b, 0);
}

void orvauSynth_Dispatch(_orvaucuesheet_obj* sheet, u32 offset, _orvauparam_obj* b, s32 depth) {
  if (!sheet) {
    orvau_Error(ORVAU_ERR_NO_SHEET);
    orvauParam_Release(b);
    return;
  }
  u32 size = orvauCueSheet_DataSize(sheet);
  if (depth > kMaxDepth || !inside(size, offset, 4)) return refuse(ORVAU_WARN_NO_CUE, b);
  const u8* record = sheet->data + offset;
  u8 kind = record[0];
  if (kind < csb::kMemorySynth || kind > csb::kControlSynth) {
    // Any other kind plays nothing.
    orvauParam_Release(b);
    return;
  }
  if (csb::synthRecordSize(sheet->data, size, offset) == 0) return refuse(ORVAU_WARN_NO_CUE, b);
  switch (kind) {
    case csb::kMemorySynth: orvauMemSynth_Queue(sheet, record, b); break;
    case csb::kStreamSynth:
      orvau_Error(ORVAU_ERR_NO_STREAM);
      orvauParam_Release(b);
      break;
    case csb::kRandomSynth: {
      u32 count = load16(record + csb::kRandomCount);
      if (count == 0) return refuse(ORVAU_WARN_NO_CUE, b);
      u32 choice = (u32)std::rand() % count;
      orvauSynth_Dispatch(sheet, load32(record + csb::kRandomList + 4 * choice), b, depth + 1);
      break;
    }
    case csb::kControlSynth: controlSynth(sheet, record, b, depth); break;
  }
}

_orvauicssynth_obj* orvauIcs_OfPlayer(const _orvauply_obj* p) {
  for (_orvauicssynth_obj* ics = orvauwk.icsSynths.first; ics; ics = ics->next)
    if (ics->ownerId == p->id) return ics;
  return nullptr;
}

void orvauIcs_PlayParts(_orvauicssynth_obj* ics, _orvauparam_obj* b) { playParts(ics, b, 0, false); }

void orvauIcs_Destroy(_orvauicssynth_obj* ics) {
  if (!ics) {
    orvau_Error(ORVAU_ERR_NULL_ICS);
    return;
  }
  if (_orvaumessage_obj* m = orvauMsg_Push(ORVAU_MSG_ICS_NOTE_OFF)) m->intValue = ics->id;
  freeParts(ics);
  orvauList_Remove(orvauwk.icsSynths, ics);
  ics->created = 0;
  orvHeap_Free(ics->heap, ics);
}

void orvauIcs_DestroyForSheet(const _orvaucuesheet_obj* sheet) {
  for (_orvauicssynth_obj* ics = orvauwk.icsSynths.first; ics;) {
    _orvauicssynth_obj* next = ics->next;
    if (ics->sheet == sheet) orvauIcs_Destroy(ics);
    ics = next;
  }
}
