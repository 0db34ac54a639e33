/*
 * Manages a fixed pool of output channels, each wrapping one LBRNA renderer. Creating a channel
 * claims the first free slot once its renderer has accepted the joints, and destroying it zeroes
 * the slot, which frees it. Most other calls convert units or indices and pass straight on to the
 * renderer, while volume and pan are also kept in the slot so that they read back exactly as set.
 * Only the set-up count is guarded here by a mutex; pool and channel calls rely on the caller's
 * lock.
 */
#include "audio/middleware/osqrna.h"

#include <algorithm>
#include <cstdlib>
#include <pthread.h>

#include "audio/middleware/lbrna.h"
#include "audio/middleware/sj.h"

// Entries 0 to 29 follow 20 * log10(cos(i * pi / 60)), so the squared gains of left and right add
// up to one: entry 15 is -3.0103 on both sides, entry 20 is -6.0206.
const float osqrna_pan_table[OSQRNA_NUM_PAN] = {
    0.0000f,   -0.0119f,  -0.0477f,  -0.1076f,  -0.1919f,   -0.3011f,   -0.4359f,   -0.5970f,
    -0.7854f,  -1.0024f,  -1.2494f,  -1.5282f,  -1.8408f,   -2.1899f,   -2.5785f,   -3.0103f,
    -3.4898f,  -4.0226f,  -4.6156f,  -5.2778f,  -6.0206f,   -6.8591f,   -7.8137f,   -8.9134f,
    -10.2004f, -11.7401f, -13.6424f, -16.1134f, -19.6153f,  -25.6240f,  -192.6592f, -192.6592f,
};
const s32 omqrna_speaker_id_table[OSQRNA_NUM_SPEAKER] = {0, 1, 4, 5, 2, 3};
const s32 omqrna_fx_slot_id_table[OSQRNA_NUM_FX_SLOT] = {10, 11, 12, 13};

struct OSQRNA_OBJ {
  s32 used;
  s32 ninputs;
  s32 vol;
  s32 pan[LBRNA_MAX_INPUT];
  // Kept so that OSQRNA_GetNumData can ask the first joint directly.
  SJ sj[LBRNA_MAX_INPUT];
  LBRNA rna;
  // Nonzero once a speaker level was set explicitly. It covers the whole channel, not one input.
  s32 spk_override;
};

namespace {

constexpr float kSilentVolume = -192.7f;
// The last table index that pan uses: the distance from one full side to the other, 15 + 15.
constexpr s32 kPanMirror = 30;

struct Osqrna {
  pthread_mutex_t init_mtx = PTHREAD_MUTEX_INITIALIZER;
  s32 count = 0;
  OSQRNA_OBJ obj[OSQRNA_MAX_OBJ] = {};
};

Osqrna osqrna;

// A table index to a renderer port; an index out of range becomes a channel
// the renderer refuses with its own report.
s32 osqrna_Port(const s32* table, s32 size, s32 index) {
  return index >= 0 && index < size ? table[index] : -1;
}

// `from` is a renderer port, not a speaker index. The speaker table only reorders ports 0 to 5, so
// starting at 0 still reaches all six speakers, and starting at 2 spares the two ports that pan
// drives.
void osqrna_SilenceSpeakers(OSQRNA c, s32 input, s32 from) {
  for (s32 spk = from; spk < OSQRNA_NUM_SPEAKER; spk++) LBRNA_SetSendLevel(c->rna, input, spk, OSQRNA_SILENT_DB);
}

}  // namespace

void OSQRNA_Init() {
  pthread_mutex_lock(&osqrna.init_mtx);
  if (osqrna.count++ == 0) {
    for (auto& o : osqrna.obj) o = OSQRNA_OBJ{};
    LBRNA_Initialize();
  }
  pthread_mutex_unlock(&osqrna.init_mtx);
}

void OSQRNA_Finish() {
  pthread_mutex_lock(&osqrna.init_mtx);
  // A surplus call leaves the count at 0 and does nothing.
  if (osqrna.count > 0 && --osqrna.count == 0) {
    // Runs with init_mtx held, so OSQRNA_Destroy must not take that mutex.
    for (auto& o : osqrna.obj)
      if (o.used) OSQRNA_Destroy(&o);
    LBRNA_Finalize();
    for (auto& o : osqrna.obj) o = OSQRNA_OBJ{};
  }
  pthread_mutex_unlock(&osqrna.init_mtx);
}

void OSQRNA_EntryErrFunc(void (*)(void*, const char*), void*) {}

// The slot is written only after both renderer calls succeed. A failure leaves the pool as it was,
// and a renderer whose joints were refused is destroyed again.
OSQRNA OSQRNA_Create(SJ_OBJ* const* joints, s32 n) {
  OSQRNA c = nullptr;
  for (auto& o : osqrna.obj)
    if (!o.used) {
      c = &o;
      break;
    }
  if (c == nullptr) return nullptr;
  LBRNA rna = nullptr;
  if (LBRNA_Create(TIRVANBUFFERCONFIG{}, nullptr, &rna) != 0) return nullptr;
  if (LBRNA_SetSj(rna, joints, n, OSQRNA_START_THRESHOLD) != 0) {
    LBRNA_Destroy(rna);
    return nullptr;
  }
  *c = OSQRNA_OBJ{};
  c->used = 1;
  c->ninputs = n;
  for (s32 i = 0; i < n; i++) c->sj[i] = joints[i];
  c->rna = rna;
  return c;
}

void OSQRNA_Destroy(OSQRNA c) {
  if (c == nullptr) return;
  if (c->rna) {
    LBRNA_Stop(c->rna);
    LBRNA_Destroy(c->rna);
  }
  *c = OSQRNA_OBJ{};
}

void OSQRNA_SetPlaySw(OSQRNA c, s32 on) {
  if (c == nullptr) return;
  if (on == 1)
    LBRNA_Start(c->rna);
  else
    LBRNA_Stop(c->rna);
}

void OSQRNA_SetTransSw(OSQRNA c, s32 on) {
  if (c != nullptr && on != 0) LBRNA_Stop(c->rna);
}

void OSQRNA_Start(OSQRNA c) {
  if (c != nullptr) LBRNA_Start(c->rna);
}

void OSQRNA_Stop(OSQRNA c) {
  if (c != nullptr) LBRNA_Stop(c->rna);
}

void OSQRNA_Flush(OSQRNA c) {
  if (c != nullptr) LBRNA_BeginFlush(c->rna);
}

void OSQRNA_Pause(OSQRNA c, s32 on) {
  if (c == nullptr) return;
  if (on)
    LBRNA_Pause(c->rna);
  else
    LBRNA_Resume(c->rna);
}

s32 OSQRNA_GetStatPause(OSQRNA c) {
  // Preset, so a null channel or a call that writes nothing reads as not paused.
  s32 on = 0;
  if (c != nullptr) LBRNA_IsPaused(c->rna, &on);
  return on;
}

void OSQRNA_PauseAll(s32 on) {
  for (auto& o : osqrna.obj)
    if (o.used) OSQRNA_Pause(&o, on);
}

s32 OSQRNA_GetStatPauseAll() { return 0; }

s32 OSQRNA_GetStat(OSQRNA c) {
  s32 stat = 0;
  if (c != nullptr) LBRNA_GetStatus(c->rna, &stat);
  return stat == LBRNA_STAT_PLAYING ? 2 : 0;
}

// The 64-bit count is cut to its low 32 bits, so 0x100000005 gives 5. At 48000 Hz the result turns
// negative after about 12.4 hours, so callers should compare differences, not absolute values.
void OSQRNA_GetTime(OSQRNA c, s32* nsmpl, s32* rate) {
  if (c == nullptr || c->rna == nullptr || nsmpl == nullptr || rate == nullptr) return;
  s64 frames = 0;
  LBRNA_GetNumSamples(c->rna, &frames);
  *nsmpl = (s32)(u32)(u64)frames;
  LBRNA_GetFrequency(c->rna, rate);
}

// The ring counts bytes and a sample takes two, so 4096 bytes give 2048 samples. The second input
// is not looked at.
s32 OSQRNA_GetNumData(OSQRNA c) { return c != nullptr ? SJ_GetNumData(c->sj[0], SJ_LIN_DATA) / 2 : 0; }

s32 OSQRNA_GetNumRoom(OSQRNA) { return 0x7fffffff; }

void OSQRNA_ExecHndl(OSQRNA c) {
  if (c != nullptr) LBRNA_Process(c->rna);
}

void OSQRNA_ExecServer() {
  for (auto& o : osqrna.obj)
    if (o.used) OSQRNA_ExecHndl(&o);
}

void OSQRNA_SetSfreq(OSQRNA c, s32 hz) {
  if (c != nullptr) LBRNA_SetFrequency(c->rna, hz);
}

void OSQRNA_SetNumChan(OSQRNA c, s32 n) {
  if (c != nullptr) LBRNA_SetNumChannels(c->rna, n);
}

// Unlike the other getters, this one answers 48000 and not 0 when there is no channel or renderer.
s32 OSQRNA_GetSfreq(OSQRNA c) {
  s32 hz = 48000;
  if (c != nullptr && c->rna != nullptr) LBRNA_GetFrequency(c->rna, &hz);
  return hz;
}

// -120 becomes -12.0 dB and -959 becomes -95.9 dB, but -960 jumps to the silent value. The raw
// number is stored, so the getter returns it unchanged.
void OSQRNA_SetOutVol(OSQRNA c, s32 vol) {
  if (c == nullptr) return;
  c->vol = vol;
  LBRNA_SetVolume(c->rna, vol <= -960 ? kSilentVolume : (float)vol / 10.0f);
}

s32 OSQRNA_GetOutVol(OSQRNA c) { return c != nullptr ? c->vol : 0; }

void OSQRNA_SetOutPan(OSQRNA c, s32 input, s32 pan) {
  if (c == nullptr || input < 0 || input >= LBRNA_MAX_INPUT) return;
  // Stored even while speaker levels override pan, so the getter reports it although nothing is
  // sent.
  c->pan[input] = pan;
  if (c->spk_override) return;
  // Pan -15 gives index 0 on the left (0 dB) and 30 on the right (silent). Pan 20 gives 35 cut to
  // 30 on the left and 5 on the right, so the right side drops to -0.3011 dB.
  LBRNA_SetSendLevel(c->rna, input, 0, osqrna_pan_table[std::min(std::abs(pan + 15), kPanMirror)]);
  LBRNA_SetSendLevel(c->rna, input, 1, osqrna_pan_table[std::min(std::abs(pan - 15), kPanMirror)]);
  osqrna_SilenceSpeakers(c, input, 2);
}

s32 OSQRNA_GetOutPan(OSQRNA c, s32 input) {
  return c != nullptr && input >= 0 && input < LBRNA_MAX_INPUT ? c->pan[input] : 0;
}

void OSQRNA_SetSendSpeakerLevel(OSQRNA c, s32 input, s32 speaker, s32 level) {
  if (c == nullptr) return;
  // Set before the renderer check and for every input, so pan stops driving the other input as
  // well.
  c->spk_override = 1;
  if (c->rna == nullptr) return;
  LBRNA_SetSendLevel(c->rna, input, osqrna_Port(omqrna_speaker_id_table, OSQRNA_NUM_SPEAKER, speaker),
                     (float)level * 0.1f);
}

namespace {

s32 osqrna_GetSend(OSQRNA c, s32 input, s32 port) {
  if (c == nullptr || c->rna == nullptr) return 0;
  float db = 0.0f;
  if (LBRNA_GetSendLevel(c->rna, input, port, &db) != 0) return 0;
  // The cast applies before the multiplication: a level set as -127 is -12.7 dB, is cut to -12 and
  // reads back as -120. A failed read also gives 0, the same as a true 0 dB.
  return (s32)db * 10;
}

}  // namespace

s32 OSQRNA_GetSendSpeakerLevel(OSQRNA c, s32 input, s32 speaker) {
  return osqrna_GetSend(c, input, osqrna_Port(omqrna_speaker_id_table, OSQRNA_NUM_SPEAKER, speaker));
}

// Hands control back to pan but does not apply the stored pan values. The speakers stay silent
// until the next OSQRNA_SetOutPan or explicit speaker level.
void OSQRNA_ResetAllSendSpeakerLevel(OSQRNA c) {
  if (c == nullptr) return;
  c->spk_override = 0;
  if (c->rna == nullptr) return;
  for (s32 input = 0; input < LBRNA_MAX_INPUT; input++) osqrna_SilenceSpeakers(c, input, 0);
}

// Leaves spk_override alone, so effect sends and pan work side by side. Ports 10 to 13 also lie
// outside the range that the speaker reset silences.
void OSQRNA_SetSendFxLevel(OSQRNA c, s32 input, s32 slot, s32 level) {
  if (c == nullptr || c->rna == nullptr) return;
  LBRNA_SetSendLevel(c->rna, input, osqrna_Port(omqrna_fx_slot_id_table, OSQRNA_NUM_FX_SLOT, slot),
                     (float)level * 0.1f);
}

s32 OSQRNA_GetSendFxLevel(OSQRNA c, s32 input, s32 slot) {
  return osqrna_GetSend(c, input, osqrna_Port(omqrna_fx_slot_id_table, OSQRNA_NUM_FX_SLOT, slot));
}

VEXAHANDLE OSQRNA_GetBufferHandle(OSQRNA c) {
  VEXAHANDLE h = nullptr;
  if (c != nullptr && c->rna != nullptr) LBRNA_GetBufferHandle(c->rna, &h);
  return h;
}

_audio_renderer* OSQRNA_GetRenderer(OSQRNA c) { return c != nullptr ? c->rna : nullptr; }

s32 OSQRNA_GetOutBalance(OSQRNA) { return 0; }
// Matches the two bytes per sample that OSQRNA_GetNumData divides by.
s32 OSQRNA_GetBitPerSmpl(OSQRNA) { return 16; }
s32 OSQRNA_DiscardData(OSQRNA, s32) { return 0; }
s32 OSQRNA_IsOverflow(OSQRNA) { return 0; }
s32 OSQRNA_SetStmHdInfo(OSQRNA, void*) { return 0; }
void OSQRNA_SetupSound(void*) {}
void OSQRNA_ShutdownSound() {}
void OSQRNA_Enable3DSound(OSQRNA) {}
void OSQRNA_Disable3DSound(OSQRNA) {}
void OSQRNA_EnableFxSound(OSQRNA) {}
void OSQRNA_DisableFxSound(OSQRNA) {}
void OSQRNA_SetStartSmpl(OSQRNA, s32) {}
void OSQRNA_SetOutBalance(OSQRNA, s32) {}
void OSQRNA_SetBitPerSmpl(OSQRNA, s32) {}
void OSQRNA_ClearOverflow(OSQRNA) {}
void OSQRNA_ClearBuf(OSQRNA) {}
void OSQRNA_SetPcmType(OSQRNA, s32) {}
void OSQRNA_SetTotalNumSmpl(OSQRNA, s32) {}
void OSQRNA_SetWavFname(OSQRNA, const char*) {}
void OSQRNA_SetSpeakerConfig(s32) {}
