/*
 * Starts, steps and stops the synthesiser around one static work record, which links its voices,
 * synths, players, sheets and command records. A counted start builds the optional PCM pool, the
 * free lists and the voice buffers, and a failure partway undoes them. Commands wait in a queue
 * until the frame step carries them out; the step then works out player states afresh from the
 * synths still active. Shutdown drives that same frame step while it destroys sheets and players,
 * and only then gives the memory back.
 */
#include <chrono>
#include <cmath>
#include <cstring>

#include "audio/synth/orvau_local.h"
#include "base/platform/Platform.h"

OrvAuInitParameter OrvAu_iprm;
// Starts not yet matched by a stop. The frame step returns early while this is 0, so Finalize puts
// it back to 1 while it drains.
s32 OrvAuInitCounter = 0;
// While set, the frame step leaves the command queue alone, so queued commands are not carried out
// during shutdown.
bool OrvAuFinishFlag = false;
// Finalize leaves this set, so a later start can reuse the copied parameter.
bool orvausetupflag = false;
OrvAuWork orvauwk;
OrvAuWork* orvau = nullptr;

namespace {

// A steady clock, so that changes to the system time cannot stretch or cut the message budget.
u64 steadyMicros() {
  return (u64)std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

OrvAuClock g_clock = steadyMicros;

// Zeroing gives every voice a null buffer, which lets destroyVoiceBuffers run over a start that
// stopped halfway.
void clearWork() {
  std::memset(static_cast<void*>(&orvauwk), 0, sizeof(orvauwk));
  orvau = &orvauwk;
}

// Pool mode: the shared PCM pool and, inside it, the temporary PCM area.
s32 setupPool() {
  OrvAuWork& w = orvauwk;
  if (OrvAu_iprm.voiceCount == 0 || OrvAu_iprm.pcmPoolSize == 0) return 0;
  w.pcmPoolSize = OrvAu_iprm.pcmPoolSize;
  w.pcmPool = orvHeap_AllocFix(OrvAu_iprm.heap, w.pcmPoolSize, "pcmbuffer", 4096);
  if (!w.pcmPool) return ORVAU_WARN_NO_HEAP;
  w.pcmHeap = orvHeap_Create(w.pcmPool, (u32)w.pcmPoolSize);
  if (OrvAu_iprm.tmpPcmSize != 0) {
    // The temporary area is a block of the pool's own heap, so freeing the pool block gives it
    // back too.
    w.tmpArea = w.pcmHeap ? orvHeap_AllocFix(w.pcmHeap, OrvAu_iprm.tmpPcmSize, "tmppcmbuffer", 4) : nullptr;
    if (!w.tmpArea) return ORVAU_WARN_NO_HEAP;
    w.tmpPcmHeap = orvHeap_Create(w.tmpArea, (u32)OrvAu_iprm.tmpPcmSize);
  }
  return 0;
}

// In pool mode each voice's buffer spans the whole shared pool; otherwise each gets its own memory
// of the configured size. Buffers made before a failure are left for failStart to destroy.
s32 createVoiceBuffers() {
  OrvAuWork& w = orvauwk;
  bool pool = w.pcmPool != nullptr;
  for (s32 i = 0; i < w.voiceCount; i++) {
    _orvauvoice_obj* v = &w.voices[i];
    u32 size = pool ? (u32)w.pcmPoolSize : (u32)OrvAu_iprm.voiceBufferSize;
    if (!orvauVoice_CreateBuffer(v, size, pool ? w.pcmPool : nullptr)) return ORVAU_WARN_VOICE_BUFFER;
  }
  return 0;
}

void destroyVoiceBuffers() {
  for (s32 i = 0; i < orvauwk.voiceCount; i++) {
    _orvauvoice_obj* v = &orvauwk.voices[i];
    if (v->buffer) VEXAAPI_DestroyBuffer(v->buffer);
    v->buffer = nullptr;
  }
}

// A failed start-up leaves nothing behind: buffers already made are
// destroyed, the pools go back to the heap and the library is stopped.
s32 failStart(s32 code) {
  // Buffers go first because in pool mode they lie over the memory freed next. Clearing the work
  // at the end also drops the callbacks.
  destroyVoiceBuffers();
  if (orvauwk.pcmPool) orvHeap_Free(OrvAu_iprm.heap, orvauwk.pcmPool);
  VEXAAPI_Exit();
  clearWork();
  return code;
}

// Walks the queue once. A delay counts the steps that reach the message: with delay 2 it is
// lowered on two steps and carried out on the third.
void runMessages() {
  OrvAuWork& w = orvauwk;
  _orvaumessage_obj* m = w.queue.first;
  while (m) {
    _orvaumessage_obj* next = m->next;
    if (m->delay != 0) {
      m->delay--;
    } else {
      // During execution the record is on neither list, so a command that pushes another cannot be
      // handed this same record.
      orvauList_Remove(w.queue, m);
      orvauMsg_Execute(m);
      orvauList_Append(w.freeMessages, m);
    }
    m = next;
    // Tested after each message, so at least one is handled per step however small the budget.
    // Messages beyond the cut keep their delay unchanged.
    if (orvau_Now() - w.frameStartUs > (u64)w.maxProcessingUs) break;
  }
}

const VEXAGUID* const kFxSlots[] = {&EAXPROPERTYID_EAX40_FXSlot0, &EAXPROPERTYID_EAX40_FXSlot1,
                                    &EAXPROPERTYID_EAX40_FXSlot2, &EAXPROPERTYID_EAX40_FXSlot3};
const VEXAGUID* const kEffects[] = {
    &EAX_REVERB_EFFECT,           &EAX_AGCCOMPRESSOR_EFFECT,   &EAX_AUTOWAH_EFFECT,    &EAX_CHORUS_EFFECT,
    &EAX_DISTORTION_EFFECT,       &EAX_ECHO_EFFECT,            &EAX_EQUALIZER_EFFECT,  &EAX_FLANGER_EFFECT,
    &EAX_FREQUENCYSHIFTER_EFFECT, &EAX_VOCALMORPHER_EFFECT,    &EAX_PITCHSHIFTER_EFFECT,
    &EAX_RINGMODULATOR_EFFECT};
constexpr s32 kFirstFxSlot = 10;
static_assert(sizeof(kEffects) / sizeof(kEffects[0]) == 12, "twelve effect kinds");

f32 clampUnit(f32 x) { return x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x); }
// Maps -1..1 to 0..90 degrees in radians: 0 gives 45 degrees, about 0.785.
f32 panAngle(f32 x) { return (clampUnit(x) + 1.0f) * 45.0f * 3.1415927f / 180.0f; }

}  // namespace

void orvau_SetClock(OrvAuClock clock) { g_clock = clock ? clock : steadyMicros; }
u64 orvau_Now() { return g_clock(); }

void orvau_Error(s32 code) {
  if (orvauwk.errCallback) orvauwk.errCallback(code);
}
void orvau_Warning(s32 code) {
  if (orvauwk.warningCallback) orvauwk.warningCallback(code);
}

s32 orvAu_SetupInitializeParameter_TALLFORGE(const OrvAuInitParameter* prm) {
  if (!prm || !prm->heap) return ORVAU_ERR_NULL_HEAP;
  if (prm->pcmPoolSize % 4096 != 0) return ORVAU_ERR_POOL_SIZE;
  OrvAu_iprm = *prm;
  orvausetupflag = true;
  return 0;
}

s32 orvAu_Initialize() {
  if (OrvAuInitCounter > 0) {
    OrvAuInitCounter++;
    return 0;
  }
  // Runs before the set-up check, so callbacks registered before the first start are wiped;
  // register them afterwards.
  clearWork();
  if (!orvausetupflag) return ORVAU_ERR_NOT_SETUP;
  OrvAuFinishFlag = false;
  VEXAAPI_Init();
  if (OrvAu_iprm.resetFlag) VEXAAPI_Reset();

  OrvAuWork& w = orvauwk;
  for (s32 i = 0; i < ORVAU_MESSAGE_COUNT; i++) orvauList_Append(w.freeMessages, &w.messages[i]);
  w.voiceCount = OrvAu_iprm.voiceCount > 0 ? OrvAu_iprm.voiceCount : ORVAU_DEFAULT_VOICES;
  if (w.voiceCount > ORVAU_MAX_VOICES) {
    vud::Platform::diagnosis(vud::EL_WARNING, "orvAu: %d voices asked for; %d are used\n", (int)w.voiceCount,
                             (int)ORVAU_MAX_VOICES);
    w.voiceCount = ORVAU_MAX_VOICES;
  }
  if (s32 r = setupPool(); r != 0) return failStart(r);
  for (s32 i = 0; i < ORVAU_MEMSYNTH_COUNT; i++) {
    w.memsynths[i].index = i;
    orvauList_Append(w.freeMemsynths, &w.memsynths[i]);
  }
  for (s32 i = 0; i < w.voiceCount; i++) {
    w.voices[i].index = (u16)i;
    orvauList_Append(w.freeVoices, &w.voices[i]);
  }
  if (OrvAu_iprm.voiceCount != 0) {
    if (s32 r = createVoiceBuffers(); r != 0) return failStart(r);
  }
  s32 r = VEXAAPI_SetIOVolume(0, VEXAAPI_LEVEL_UNITY);
  if (r == 0) r = VEXAAPI_SetIOVolume(1, VEXAAPI_LEVEL_UNITY);
  if (r != 0) return failStart(r);
  w.nextPlayerId = 1;
  w.nextSheetId = 1;
  w.nextIcsId = 1;
  w.maxProcessingUs = ORVAU_DEFAULT_MAX_TIME_US;
  // Set only once everything has succeeded, so after a failed start the next call tries the whole
  // start again.
  OrvAuInitCounter = 1;
  return 0;
}

void orvAu_SetupErrCallback(OrvAuCodeCallback fn) { orvauwk.errCallback = fn; }
void orvAu_SetupWarningCallback(OrvAuCodeCallback fn) { orvauwk.warningCallback = fn; }
void orvAu_SetupVoiceCancelCallback(OrvAuVoiceCancelCallback fn) { orvauwk.voiceCancelCallback = fn; }
void orvAu_SetMaxProcessingTime_TALLFORGE(s32 microseconds) { orvauwk.maxProcessingUs = microseconds; }

void orvAu_ExecuteMain() {
  OrvAuWork& w = orvauwk;
  w.frameStartUs = orvau_Now();
  if (OrvAuInitCounter == 0) return;
  // Rebuilt below from the synths still active.
  for (_orvaucuesheet_obj* s = w.sheets.first; s; s = s->next) s->voicesInUse = 0;
  if (!OrvAuFinishFlag) runMessages();
  for (_orvauply_obj* p = w.players.first; p; p = p->next) {
    // A provisional answer: the synth loop below sets 2 again for each player that still has an
    // active synth, so only players without one keep 0 or 3.
    if (p->status == 2) p->status = p->stopRequested ? 0 : 3;
  }
  for (_orvaumemsynth_obj* m = w.activeMemsynths.first; m;) {
    _orvaumemsynth_obj* next = m->next;
    if (m->sheet) m->sheet->voicesInUse = (u16)(m->sheet->voicesInUse + m->voiceCount);
    if (m->player) m->player->status = 2;
    // A synth that started paused has voices that never played: it waits
    // for its resume rather than being taken for one that played out.
    bool heldPaused = m->state == 2 && m->playState == 3;
    // A new synth gets one step before its first voice is tested, so it is not released in the
    // step that first sees it.
    if (m->state == 1) {
      m->state = 2;
    } else if ((m->state == 2 || m->state == 3) && !heldPaused && !orvauVoice_IsPlaying(m->voice[0])) {
      orvauMemSynth_Release(m);
    }
    m = next;
  }
  w.frameCount++;
  w.frameEndUs = orvau_Now();
}

void orvAu_Finalize() {
  if (OrvAuInitCounter == 0) {
    orvau_Error(ORVAU_ERR_NOT_STARTED);
    return;
  }
  OrvAuInitCounter--;
  // Every counted stop runs a frame step, except that with the count now at 0 this call returns
  // early.
  orvAu_ExecuteMain();
  if (OrvAuInitCounter > 0) return;
  OrvAuInitCounter = 1;
  OrvAuFinishFlag = true;
  OrvAuWork& w = orvauwk;
  for (;;) {
    // Sheets are destroyed before players, with a frame step ahead of each one.
    orvAu_ExecuteMain();
    if (w.sheets.first) {
      orvAuCueSheet_Destroy(w.sheets.first);
    } else if (!w.players.first) {
      break;
    } else {
      orvAuPly_Destroy(w.players.first);
    }
  }
  // Synths that belong to no sheet cannot be waited for by one, and commands
  // no longer carried out give their blocks back.
  orvauMemSynth_StopMatching(nullptr, nullptr);
  orvauMsg_Drop(nullptr, nullptr);
  OrvAuInitCounter = 0;
  // Must come before the pool is freed, since pooled buffers lie over it.
  if (OrvAu_iprm.voiceCount != 0) destroyVoiceBuffers();
  VEXAAPI_Exit();
  // The pool goes back to the heap, so that a later start-up finds it free.
  if (w.pcmPool) orvHeap_Free(OrvAu_iprm.heap, w.pcmPool);
  w.pcmPool = nullptr;
  w.pcmHeap = w.tmpPcmHeap = nullptr;
  OrvAuFinishFlag = false;
}

s32 orvAu_GetNumPlayingVoice_TALLFORGE() { return orvauwk.usedVoices.count; }
s32 orvAu_GetNumPlayingVoice_PC() { return orvauwk.usedVoices.count; }
s32 orvAu_GetCpuPow() { return 0; }

void orvAu_SetEffect_TALLFORGE(s32 slot, s32 kind) {
  if (slot != 12 && slot != 13) {
    orvau_Error(ORVAU_ERR_FX_SLOT);
    return;
  }
  if (kind < 0 || kind >= 12) return;
  // Slot 12 becomes index 2, the platform's third slot. The value passed is the effect's
  // identifier itself, hence its size.
  VEXAAPI_SetGlobalEAXProperty(kFxSlots[slot - kFirstFxSlot], VEXAAPI_FXSLOT_LOADEFFECT, kEffects[kind],
                               sizeof(VEXAGUID));
}

void orvAu_SetEffectParameter_TALLFORGE(s32 slot, u32 property, const void* value, u32 size) {
  if (slot < kFirstFxSlot || slot > kFirstFxSlot + 3) {
    orvau_Error(ORVAU_ERR_FX_SLOT);
    return;
  }
  VEXAAPI_SetGlobalEAXProperty(kFxSlots[slot - kFirstFxSlot], property, value, size);
}

// Cosine and sine keep left and right squared summing to 1: x = -1 gives 1 and 0, x = 0 gives
// about 0.707 each.
void orvAu_Calculate2DPanpot(f32 x, f32* left, f32* right) {
  f32 a = panAngle(x);
  *left = std::fabs(std::cos(a));
  *right = std::fabs(std::sin(a));
}

// Front and rear split by y just as left and right split by x: y = 1 is fully front, and x = y = 0
// gives 0.5 in all four.
void orvAu_Calculate3DPanpot(f32 x, f32 y, f32* frontLeft, f32* frontRight, f32* rearLeft, f32* rearRight) {
  f32 a = panAngle(x), b = panAngle(y);
  *frontLeft = std::fabs(std::sin(b)) * std::fabs(std::cos(a));
  *frontRight = std::fabs(std::sin(b)) * std::fabs(std::sin(a));
  *rearLeft = std::fabs(std::cos(b)) * std::fabs(std::cos(a));
  *rearRight = std::fabs(std::cos(b)) * std::fabs(std::sin(a));
}

_orvaumessage_obj* orvauMsg_Push(u8 kind) {
  OrvAuWork& w = orvauwk;
  _orvaumessage_obj* m = w.freeMessages.first;
  if (!m) {
    orvau_Warning(ORVAU_WARN_NO_MESSAGE);
    return nullptr;
  }
  orvauList_Remove(w.freeMessages, m);
  // Cleared after unlinking, as this wipes the links too. Delay becomes 0, so the command is due
  // on the next step unless the caller sets one.
  std::memset(static_cast<void*>(m), 0, sizeof(*m));
  m->kind = kind;
  // Queued before the caller has filled it in, which works because the queue is only run later on
  // the same thread.
  orvauList_Append(w.queue, m);
  return m;
}
