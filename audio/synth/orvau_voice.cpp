// The voice pool and every voice operation as it reaches the platform
// library. Cached settings reach the library only when they change.
#include <cstring>

#include "audio/synth/orvau_local.h"

namespace {

constexpr s32 kEnvelopeOff = -12000;

// Synth parameters the library takes: attenuation, pitch and the envelope.
bool passedOn(s32 id) { return id == 0 || id == 1 || (id >= 4 && id <= 9); }

// The platform library calls this with its own events; finished voices are
// released by polling in the frame step, so no event needs an answer here.
void bufferCallback(VEXAHANDLE, u32) {}

template <typename T>
bool changes(T& cached, T value) {
  if (cached == value) return false;
  cached = value;
  return true;
}

}  // namespace

void orvauVoice_InitCache(_orvauvoice_obj* v, u32 bufferSize) {
  for (s32& p : v->synthParam) p = 0;
  for (s32 id = 4; id <= 7; id++) v->synthParam[id] = kEnvelopeOff;
  v->synthParam[8] = 0;
  v->synthParam[9] = kEnvelopeOff;
  v->releaseState = 0;
  v->sampleRate = 48000;
  v->loopStart = 0;
  v->loopEnd = bufferSize;
  v->endOffset = bufferSize;
  v->loopState = 0;
  for (s32 ch = 0; ch < 2; ch++) {
    for (s32 s = 0; s < ORVAU_SEND_COUNT; s++) {
      v->sendRoute[ch][s] = s < 2 ? (u32)s : ORVAU_ROUTE_UNSET;
      v->sendLevel[ch][s] = 0;
    }
  }
}

bool orvauVoice_CreateBuffer(_orvauvoice_obj* v, u32 size, void* memory) {
  TIRVANBUFFERCONFIG cfg = {-1, 48000, VEXAAPI_FORMAT_S16, 1, 0, 0, size, 0, memory};
  if (VEXAAPI_CreateBuffer(&cfg, bufferCallback, memory ? 3u : 1u, &v->buffer) != 0) {
    v->buffer = nullptr;
    return false;
  }
  v->memory = cfg.pMemory;
  orvauVoice_InitCache(v, size);
  return true;
}

_orvauvoice_obj* orvauVoice_Attach() {
  _orvauvoice_obj* v = orvauwk.freeVoices.first;
  if (!v) return nullptr;
  orvauList_Remove(orvauwk.freeVoices, v);
  orvauList_Append(orvauwk.usedVoices, v);
  return v;
}

void orvauVoice_Detach(_orvauvoice_obj* v) {
  orvauList_Remove(orvauwk.usedVoices, v);
  orvauList_Append(orvauwk.freeVoices, v);
}

void orvauVoice_Release(_orvauvoice_obj* v) {
  if (OrvAu_iprm.voiceCount == 0 && v->buffer) {
    VEXAAPI_DestroyBuffer(v->buffer);
    v->buffer = nullptr;
  }
  if (v->tmpCopy) {
    orvHeap_Free(orvauwk.tmpPcmHeap, v->tmpCopy);
    v->tmpCopy = nullptr;
  }
  orvauVoice_Detach(v);
}

void orvauVoice_Play(_orvauvoice_obj* v) { VEXAAPI_Play(v->buffer); }
void orvauVoice_Stop(_orvauvoice_obj* v) { VEXAAPI_Stop(v->buffer); }
void orvauVoice_Pause(_orvauvoice_obj* v, bool on) { on ? VEXAAPI_Pause(v->buffer) : VEXAAPI_Play(v->buffer); }
void orvauVoice_NoteOff(_orvauvoice_obj* v) { orvauVoice_SetReleaseState(v, 1); }

void orvauVoice_SetReleaseState(_orvauvoice_obj* v, s32 state) {
  if (changes(v->releaseState, state)) VEXAAPI_SetReleaseState(v->buffer, state);
}

bool orvauVoice_IsPlaying(_orvauvoice_obj* v) { return VEXAAPI_GetPlaybackStatus(v->buffer) != 0; }

void orvauVoice_SetVolume(_orvauvoice_obj* v, s32 attenuation) {
  orvauVoice_SetSynthParam(v, VEXAAPI_PARAM_ATTENUATION, attenuation);
}
void orvauVoice_SetPitch(_orvauvoice_obj* v, s32 cents) { orvauVoice_SetSynthParam(v, VEXAAPI_PARAM_PITCH, cents); }

void orvauVoice_SetSynthParam(_orvauvoice_obj* v, s32 id, s32 value) {
  if (passedOn(id) && changes(v->synthParam[id], value)) VEXAAPI_SetSynthParam(v->buffer, id, value);
}

void orvauVoice_SetSynthParams(_orvauvoice_obj* v, s32 count, const VEXASYNTHPARAM* pairs) {
  VEXAAPI_SetSynthParamMultiple(v->buffer, count, pairs);
}

void orvauVoice_SetSampleRate(_orvauvoice_obj* v, u32 hz) {
  if (changes(v->sampleRate, hz)) VEXAAPI_SetSampleRate(v->buffer, hz);
}
void orvauVoice_SetEndOffset(_orvauvoice_obj* v, u32 offset) {
  if (changes(v->endOffset, offset)) VEXAAPI_SetEndOffset(v->buffer, offset);
}
void orvauVoice_SetLoopStart(_orvauvoice_obj* v, u32 offset) {
  if (changes(v->loopStart, offset)) VEXAAPI_SetStartLoopOffset(v->buffer, offset);
}
void orvauVoice_SetLoopEnd(_orvauvoice_obj* v, u32 offset) {
  if (changes(v->loopEnd, offset)) VEXAAPI_SetEndLoopOffset(v->buffer, offset);
}
void orvauVoice_SetLoopState(_orvauvoice_obj* v, s32 on) {
  if (changes(v->loopState, on)) VEXAAPI_SetLoopState(v->buffer, on);
}

void orvauVoice_SetPosition(_orvauvoice_obj* v, u32 offset) { VEXAAPI_SetPlaybackPosition(v->buffer, offset); }
void orvauVoice_SetUserData(_orvauvoice_obj* v, _orvaumemsynth_obj* owner) { VEXAAPI_SetUserData(v->buffer, owner); }

// The patchbay gives a disabled send the route 0xFF, which the platform
// library refuses; it is sent as "no route" instead, so that the send stops
// feeding its old destination rather than keeping it at level 0.
void orvauVoice_SetSend(_orvauvoice_obj* v, s32 channel, s32 slot, u32 route, u32 level) {
  if (channel < 0 || channel > 1 || slot < 0 || slot >= ORVAU_SEND_COUNT) return;
  if (route == ORVAU_ROUTE_DISABLED) route = (u32)VEXAAPI_ROUTE_NONE;
  if (changes(v->sendRoute[channel][slot], route)) VEXAAPI_SetSendRouting(v->buffer, channel, slot, (s32)route);
  if (changes(v->sendLevel[channel][slot], level)) VEXAAPI_SetSendLevel(v->buffer, channel, slot, level);
}

void orvauVoice_CopySamples(_orvauvoice_obj* v, const void* samples, u32 bytes) {
  void* to = v->tmpCopy ? v->tmpCopy : v->memory;
  if (to && samples) std::memcpy(to, samples, bytes);
}
