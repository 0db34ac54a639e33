// Memory synths: the start command queued by a play (its routing computed
// then), and what the frame step makes of it: the assign-group limit, the
// choice and stealing of voices, the set-up of one or two voices and their
// start; and the operations the players' messages apply to a synth in use.
#include <cstring>

#include "audio/synth/csb_fmt.h"
#include "audio/synth/orvau_local.h"

namespace {

using csb::load16;
using csb::load32;

// An assign group: a synth's voice group, limit and base priority.
struct AssignGroup {
  u8 voiceGroup;
  u8 limit;  // synths of the group that may sound at once; 0 no limit
  u16 priority;
};
constexpr s32 kEnvelopeParams = 6;

// What a group index 0 names, and the voice limit of a hardware voice group
// without a configuration.
constexpr AssignGroup kDefaultAssignGroup = {0, 64, 0};
constexpr u32 kDefaultOutput[ORVAU_LEVEL_COUNT] = {46341, 46341};  // dry 0 and 1 at 0.70711
constexpr s16 kDefaultEnvelope[kEnvelopeParams] = {-12000, -12000, -12000, -12000, 0, -12000};
constexpr s32 kDefaultVoiceGroupLimit = 64;

// Entry sizes of the group chunks.
constexpr u32 kMsagEntry = csb::kChunkKinds[(int)csb::Chunk::MSAG].entrySize;
constexpr u32 kPargEntry = csb::kChunkKinds[(int)csb::Chunk::PARG].entrySize;
constexpr u32 kOutgEntry = csb::kChunkKinds[(int)csb::Chunk::OUTG].entrySize;
constexpr u32 kAdsrEntry = csb::kChunkKinds[(int)csb::Chunk::ADSR].entrySize;

// Play states.
constexpr u8 kPlaying = 2;
constexpr u8 kPaused = 3;
constexpr f32 kUnity16 = 65536.0f;

// The entry a 1-based group index names, or null for 0 and for an index past
// the table (which the queue refuses, so only index 0 reaches here with null).
const u8* entryOf(const OrvAuTable& t, u32 index, u32 entrySize) {
  if (index == 0 || !t.entries || index > (u32)t.count) return nullptr;
  return t.entries + (size_t)(index - 1) * entrySize;
}
bool inTable(const OrvAuTable& t, u32 index) { return index == 0 || (t.entries && index <= (u32)t.count); }

AssignGroup assignGroupOf(const _orvaucuesheet_obj* s, u16 index) {
  const u8* e = entryOf(s->msag, index, kMsagEntry);
  return e ? AssignGroup{e[0], e[1], load16(e + 2)} : kDefaultAssignGroup;
}

const u8* paramGroupOf(const _orvaucuesheet_obj* s, const u8* synth) {
  return entryOf(s->parg, load16(synth + csb::kMemParamGroup), kPargEntry);
}
u16 outputIndex(const u8* pg) { return pg ? load16(pg) : 0; }
u16 envelopeIndex(const u8* pg) { return pg ? load16(pg + 2) : 0; }

// A synth record the start can follow: one or two channels, sample data
// inside the sheet's data, every group index inside its chunk.
bool playable(const _orvaucuesheet_obj* s, const u8* synth) {
  u8 channels = synth[csb::kMemChannels];
  if (channels != 1 && channels != 2) return false;
  u64 end = (u64)load32(synth + csb::kMemData) + (u64)load32(synth + csb::kMemLength) * channels;
  if (end > orvauCueSheet_DataSize(s)) return false;
  if (!inTable(s->msag, load16(synth + csb::kMemAssignGroup))) return false;
  u16 pgIndex = load16(synth + csb::kMemParamGroup);
  if (!inTable(s->parg, pgIndex)) return false;
  const u8* pg = paramGroupOf(s, synth);
  return inTable(s->outg, outputIndex(pg)) && inTable(s->adsr, envelopeIndex(pg));
}

s32 voiceGroupLimit(u8 group) {
  const OrvAuTable& t = orvauwk.voiceGroups;
  if (group == 0 || !orvauwk.config || !t.entries || group > t.count) return kDefaultVoiceGroupLimit;
  return (s32)load32(t.entries + 4 * (size_t)(group - 1));
}

void cancel(_orvauply_obj* player) {
  if (orvauwk.voiceCancelCallback) orvauwk.voiceCancelCallback(player);
}

// The assign-group limit: at the limit-th sounding synth of the group, the
// first of the lowest priority below the new one's is noted off, else (in
// priority mode 0) the first of equal priority; with neither the new synth
// may not start.
bool makeRoomInGroup(u16 group, u8 limit, u16 priority, u8 mode) {
  if (limit == 0) return true;
  _orvaumemsynth_obj* lower = nullptr;
  _orvaumemsynth_obj* equal = nullptr;
  s32 count = 0;
  for (_orvaumemsynth_obj* m = orvauwk.activeMemsynths.first; m; m = m->next) {
    if (m->assignGroup != group || m->state == 3) continue;
    if (m->priority < priority && (!lower || m->priority < lower->priority))
      lower = m;
    else if (mode == 0 && !lower && !equal && m->priority == priority)
      equal = m;
    if (++count < limit) continue;
    _orvaumemsynth_obj* victim = lower ? lower : equal;
    if (!victim) return false;
    orvauMemSynth_NoteOff(victim);
    return true;
  }
  return true;
}

// Takes the voices of the first synth in use of the lowest priority below
// the new one's, else (mode 0) of the first of equal priority; false when
// there is none.
bool steal(u16 priority, u8 mode) {
  _orvaumemsynth_obj* victim = nullptr;
  for (_orvaumemsynth_obj* m = orvauwk.activeMemsynths.first; m; m = m->next)
    if (m->priority < priority && (!victim || m->priority < victim->priority)) victim = m;
  if (!victim && mode == 0)
    for (_orvaumemsynth_obj* m = orvauwk.activeMemsynths.first; m && !victim; m = m->next)
      if (m->priority == priority) victim = m;
  if (!victim) return false;
  _orvauply_obj* player = victim->player;
  orvauMemSynth_StopVoices(victim);
  orvauMemSynth_Release(victim);
  cancel(player);
  return true;
}

s32 hwGroupVoices(u8 group) {
  s32 n = 0;
  for (_orvaumemsynth_obj* m = orvauwk.activeMemsynths.first; m; m = m->next)
    if (m->hwGroup == group) n += m->voiceCount;
  return n;
}

// Room for `channels` voices in the hardware group and the free list,
// stealing up to twice.
bool voicesAvailable(u8 group, s32 channels, u16 priority, u8 mode) {
  auto tooFew = [&] { return orvauwk.freeVoices.count < channels; };
  if (hwGroupVoices(group) < voiceGroupLimit(group) && !tooFew()) return true;
  if (!steal(priority, mode)) return false;
  return !tooFew() || (steal(priority, mode) && !tooFew());
}

void takeRecord(_orvaumemsynth_obj* m) {
  orvauList_Remove(orvauwk.freeMemsynths, m);
  orvauList_Append(orvauwk.activeMemsynths, m);
}

void returnVoices(_orvaumemsynth_obj* m) {
  for (s32 i = 0; i < m->voiceCount; i++) {
    if (m->voice[i]) orvauVoice_Release(m->voice[i]);
    m->voice[i] = nullptr;
  }
  m->voiceCount = 0;
}

// Per-start buffers (voice count 0 in the start-up parameter): one of the
// sample's length per voice; the first goes again when the second fails.
bool createBuffers(_orvaumemsynth_obj* m, u32 bytes) {
  for (s32 i = 0; i < m->voiceCount; i++) {
    if (!orvauVoice_CreateBuffer(m->voice[i], bytes ? bytes : 2, nullptr)) {
      for (s32 k = 0; k < i; k++) {
        VEXAAPI_DestroyBuffer(m->voice[k]->buffer);
        m->voice[k]->buffer = nullptr;
      }
      return false;
    }
    orvauVoice_SetUserData(m->voice[i], m);
  }
  return true;
}

// Where a voice plays its channel: offsets from `base` in the buffer's
// memory, and how far a loop may run.
struct Placement {
  u32 base;
  u32 loopRoom;
};

Placement place(_orvauvoice_obj* v, const u8* samples, u32 bytes) {
  const OrvAuWork& w = orvauwk;
  if (w.pcmHeap) {
    const u8* pool = static_cast<const u8*>(w.pcmPool);
    if (v->tmpCopy) {
      std::memcpy(v->tmpCopy, samples, bytes);
      u32 base = (u32)(static_cast<const u8*>(v->tmpCopy) - pool);
      return {base, base + (u32)OrvAu_iprm.voiceBufferSize};
    }
    u32 base = (u32)(samples - pool);
    return {base, base + bytes};
  }
  orvauVoice_CopySamples(v, samples, bytes);
  return {0, OrvAu_iprm.voiceCount != 0 ? (u32)OrvAu_iprm.voiceBufferSize : bytes};
}

void applyRouting(_orvaumemsynth_obj* m) {
  const OrvAuRouting& r = m->routing;
  for (s32 slot = 0; slot < ORVAU_SEND_COUNT; slot++) {
    u32 level = orvau_PlatformLevel(r.level[slot]);
    if (m->voiceCount == 1) {
      orvauVoice_SetSend(m->voice[0], r.channel[slot], slot, r.route[slot], level);
      continue;
    }
    bool right = r.channel[slot] != 0;
    orvauVoice_SetSend(m->voice[0], 0, slot, r.route[slot], right ? 0 : level);
    orvauVoice_SetSend(m->voice[1], 0, slot, r.route[slot], right ? level : 0);
  }
}

s32 attenuationOf(const _orvaumemsynth_obj* m) { return orvau_Attenuation(m->synthVolume * m->playerVolume); }

void envelopeOf(const _orvaucuesheet_obj* s, const u8* synth, VEXASYNTHPARAM (&pairs)[kEnvelopeParams]) {
  const u8* e = entryOf(s->adsr, envelopeIndex(paramGroupOf(s, synth)), kAdsrEntry);
  for (s32 i = 0; i < kEnvelopeParams; i++)
    pairs[i] = {VEXAAPI_PARAM_DELAY + i, e ? (s32)(s16)load16(e + 2 * i) : kDefaultEnvelope[i]};
}

// Sets up and starts the voices of a record that has them.
void startVoices(_orvaumemsynth_obj* m, const _orvaucuesheet_obj* sheet, const u8* synth) {
  const u8* samples = sheet->data + load32(synth + csb::kMemData);
  u32 bytes = load32(synth + csb::kMemLength);
  u32 loopStart = load32(synth + csb::kMemLoopStart), loopEnd = load32(synth + csb::kMemLoopEnd);
  bool loop = loopEnd != 0;
  Placement at[2];
  for (s32 i = 0; i < m->voiceCount; i++) at[i] = place(m->voice[i], samples + (size_t)i * bytes, bytes);
  m->loop = loop;
  applyRouting(m);
  for (s32 i = 0; i < m->voiceCount; i++) orvauVoice_SetSampleRate(m->voice[i], m->sampleRate);
  VEXASYNTHPARAM envelope[kEnvelopeParams];
  envelopeOf(sheet, synth, envelope);
  for (s32 i = 0; i < m->voiceCount; i++) {
    _orvauvoice_obj* v = m->voice[i];
    u32 base = at[i].base;
    if (OrvAu_iprm.voiceCount != 0) orvauVoice_SetEndOffset(v, loop ? at[i].loopRoom : base + bytes);
    orvauVoice_SetLoopStart(v, base + (loop ? loopStart * 2 : 0));
    orvauVoice_SetLoopEnd(v, base + (loop ? loopEnd * 2 : bytes));
    orvauVoice_SetLoopState(v, loop ? 1 : 0);
    orvauVoice_SetPosition(v, base);
    orvauVoice_SetSynthParams(v, kEnvelopeParams, envelope);
    orvauVoice_SetReleaseState(v, 0);
    orvauVoice_SetVolume(v, attenuationOf(m));
  }
  m->state = 1;
  for (s32 i = 0; i < m->voiceCount; i++) orvauVoice_SetPitch(m->voice[i], m->pitch);
  bool paused = m->player && m->player->settings.paused;
  for (s32 i = 0; i < m->voiceCount; i++) paused ? orvauVoice_Pause(m->voice[i], true) : orvauVoice_Play(m->voice[i]);
  m->playState = paused ? kPaused : kPlaying;
}

// How taking the voices of a new record ended: refused without telling the
// player (a sample longer than the voice buffer, no room for a pool copy),
// or refused with the voice-cancel callback.
enum class Take { Ok, Refused, Cancelled };

// The voices of a new record (the record goes in use once they are found).
Take takeVoices(_orvaumemsynth_obj* m, const _orvaucuesheet_obj* sheet, u32 bytes, u16 priority, u8 mode) {
  const OrvAuWork& w = orvauwk;
  for (s32 i = 0; i < m->voiceCount; i++) m->voice[i] = orvauVoice_Attach();
  if (OrvAu_iprm.voiceCount == 0) {
    if (createBuffers(m, bytes)) return Take::Ok;
    // Stealing frees voices of other records, never the ones just taken.
    if (steal(priority, mode) && createBuffers(m, bytes)) return Take::Ok;
    orvau_Warning(ORVAU_WARN_VOICE_BUFFER);
    return Take::Cancelled;
  }
  if (OrvAu_iprm.voiceBufferSize != 0 && bytes > (u32)OrvAu_iprm.voiceBufferSize) return Take::Refused;
  for (s32 i = 0; i < m->voiceCount; i++) {
    if (!m->voice[i]->memory) {
      orvau_Warning(ORVAU_WARN_VOICE_BUFFER);
      return Take::Cancelled;
    }
    orvauVoice_SetUserData(m->voice[i], m);
  }
  // Pool mode: data outside the pool is played from a copy in the temporary
  // area, as the voices address only the pool.
  if (w.pcmHeap && !(sheet->flags & 0x80)) {
    for (s32 i = 0; i < m->voiceCount; i++) {
      void* copy = w.tmpPcmHeap ? orvHeap_AllocFix(w.tmpPcmHeap, OrvAu_iprm.voiceBufferSize, "voicebuffer", 4) : nullptr;
      if (!copy) {
        orvau_Warning(ORVAU_WARN_VOICE_BUFFER);
        return Take::Refused;
      }
      m->voice[i]->tmpCopy = copy;
    }
  }
  return Take::Ok;
}

}  // namespace

u32 orvauCueSheet_DataSize(const _orvaucuesheet_obj* s) {
  return s && s->data ? load32(s->data + csb::kHeaderDataSize) : 0;
}

void orvauMemSynth_Queue(_orvaucuesheet_obj* sheet, const u8* synth, _orvauparam_obj* b) {
  if (!playable(sheet, synth)) {
    orvau_Warning(ORVAU_WARN_NO_CUE);
    orvauParam_Release(b);
    return;
  }
  if (!orvauwk.freeMessages.first) {
    orvau_Warning(ORVAU_WARN_NO_MESSAGE);
    orvauParam_Release(b);
    return;
  }
  const u8* output = entryOf(sheet->outg, outputIndex(paramGroupOf(sheet, synth)), kOutgEntry);
  f32 levels[ORVAU_LEVEL_COUNT];
  for (s32 i = 0; i < ORVAU_LEVEL_COUNT; i++) {
    bool overridden = i < ORVAU_DRY_COUNT ? b->settings.dryOverride : b->settings.wetOverride;
    levels[i] = overridden ? b->settings.level[i] : (f32)(output ? load32(output + 4 * i) : kDefaultOutput[i]) / kUnity16;
  }
  const OrvAuPatchbay& patchbay = b->player ? b->player->patchbay : orvauDefaultPatchbay;
  if (synth[csb::kMemChannels] == 2)
    orvau_RouteStereo(patchbay, levels, &b->routing);
  else
    orvau_RouteMono(patchbay, levels, &b->routing);
  b->synthVolume = (f32)load32(synth + csb::kMemVolume) / kUnity16 * b->gain;
  b->started = 1.0f;
  _orvaumessage_obj* msg = orvauMsg_Push(ORVAU_MSG_START);
  msg->sheet = sheet;
  msg->player = b->player;
  msg->synth = synth;
  msg->param = b;
}

void orvauMemSynth_Start(_orvaucuesheet_obj* sheet, _orvauply_obj* player, const u8* synth, _orvauparam_obj* b) {
  if (!sheet || !synth || !b) return;
  OrvAuWork& w = orvauwk;
  // A part of an interactive-control synth that sounds already follows the
  // new values instead of starting again. A part noted off is not followed:
  // it is on its way out, and the part is started anew. The assign-group
  // limit below is not applied to such an update: the part already holds its
  // place in the group, and counting it against the limit would let a full
  // group steal the part (or a neighbour) for a mere change of value.
  if (b->icsId != 0) {
    for (_orvaumemsynth_obj* m = w.activeMemsynths.first; m; m = m->next) {
      if (m->icsId != b->icsId || m->partNumber != b->partNumber || m->state == 3) continue;
      m->synthVolume = b->synthVolume;
      m->playerVolume = b->playerVolume;
      m->pitch = b->pitch;
      for (s32 i = 0; i < m->voiceCount; i++) {
        orvauVoice_SetPitch(m->voice[i], m->pitch);
        orvauVoice_SetVolume(m->voice[i], attenuationOf(m));
      }
      return;
    }
  }
  u16 groupIndex = load16(synth + csb::kMemAssignGroup);
  AssignGroup group = assignGroupOf(sheet, groupIndex);
  u16 priority = (u16)(group.priority + synth[csb::kMemPriority]);
  u8 mode = b->priorityMode;
  s32 channels = synth[csb::kMemChannels] == 2 ? 2 : 1;
  if (!makeRoomInGroup(groupIndex, group.limit, priority, mode)) return;
  if (!w.freeMemsynths.first) {
    orvau_Warning(ORVAU_WARN_NO_VOICE);
    return;
  }
  if (!voicesAvailable(group.voiceGroup, channels, priority, mode)) {
    orvau_Warning(ORVAU_WARN_NO_VOICE);
    cancel(player);
    return;
  }
  _orvaumemsynth_obj* m = w.freeMemsynths.first;
  m->voiceCount = channels;
  Take taken = takeVoices(m, sheet, load32(synth + csb::kMemLength), priority, mode);
  if (taken != Take::Ok) {
    returnVoices(m);
    if (taken == Take::Cancelled) cancel(player);
    return;
  }
  takeRecord(m);
  m->active = 1;
  m->synth = synth;
  m->assignGroup = groupIndex;
  m->hwGroup = group.voiceGroup;
  m->playerId = player ? player->id : 0;
  m->sheet = sheet;
  m->player = player;
  m->pitch = b->pitch;
  m->priority = priority;
  m->bytesPerSample = 2;
  m->synthVolume = b->synthVolume;
  m->playerVolume = b->playerVolume;
  m->icsId = b->icsId;
  m->partNumber = b->partNumber;
  m->routing = b->routing;
  m->sampleRate = load16(synth + csb::kMemRate);
  startVoices(m, sheet, synth);
}

void orvauMemSynth_NoteOff(_orvaumemsynth_obj* m) {
  if (!m->active || (m->state != 1 && m->state != 2)) return;
  if (m->playState == kPaused) {
    orvauMemSynth_StopVoices(m);
  } else {
    for (s32 i = 0; i < m->voiceCount; i++) orvauVoice_NoteOff(m->voice[i]);
  }
  m->state = 3;
}

void orvauMemSynth_Pause(_orvaumemsynth_obj* m, bool on) {
  if (!m->active || (m->state != 1 && m->state != 2)) return;
  m->playState = on ? kPaused : kPlaying;
  for (s32 i = 0; i < m->voiceCount; i++) orvauVoice_Pause(m->voice[i], on);
}

void orvauMemSynth_SetPlayerVolume(_orvaumemsynth_obj* m, f32 volume) {
  m->playerVolume = volume;
  for (s32 i = 0; i < m->voiceCount; i++) orvauVoice_SetVolume(m->voice[i], attenuationOf(m));
}

void orvauMemSynth_ShiftPitch(_orvaumemsynth_obj* m, s32 cents) {
  m->pitch += cents;
  for (s32 i = 0; i < m->voiceCount; i++) orvauVoice_SetPitch(m->voice[i], m->pitch);
}

void orvauMemSynth_Reroute(_orvaumemsynth_obj* m, const OrvAuRouting& routing) {
  m->routing = routing;
  applyRouting(m);
}

void orvauMemSynth_StopVoices(_orvaumemsynth_obj* m) {
  for (s32 i = 0; i < m->voiceCount; i++) orvauVoice_Stop(m->voice[i]);
  // Stopped voices hold nothing paused: the frame step frees the record.
  m->playState = kPlaying;
}

void orvauMemSynth_Release(_orvaumemsynth_obj* m) {
  returnVoices(m);
  orvauList_Remove(orvauwk.activeMemsynths, m);
  orvauList_Append(orvauwk.freeMemsynths, m);
  m->active = 0;
  m->state = 0;
  m->sheet = nullptr;
  m->synth = nullptr;
  m->player = nullptr;
  m->playerId = 0;
  m->icsId = 0;
  m->partNumber = 0;
}

void orvauMemSynth_StopMatching(const _orvaucuesheet_obj* sheet, const _orvauply_obj* player) {
  for (_orvaumemsynth_obj* m = orvauwk.activeMemsynths.first; m;) {
    _orvaumemsynth_obj* next = m->next;
    if ((!sheet || m->sheet == sheet) && (!player || m->player == player)) {
      orvauMemSynth_StopVoices(m);
      orvauMemSynth_Release(m);
    }
    m = next;
  }
}
