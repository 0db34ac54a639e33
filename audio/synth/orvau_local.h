// The synthesiser's inside: its work area, the records of its pools and the
// routines the modules share. Only the synthesiser's own files and tests
// include it.
#pragma once

#include "audio/platform/vexaapi.h"
#include "audio/synth/orvau.h"

// Pool sizes and the names, sizes and alignments of heap blocks.
constexpr s32 ORVAU_MESSAGE_COUNT = 512;
constexpr s32 ORVAU_MEMSYNTH_COUNT = 64;
constexpr s32 ORVAU_MAX_VOICES = 64;
constexpr s32 ORVAU_DEFAULT_VOICES = 64;
constexpr s32 ORVAU_DEFAULT_MAX_TIME_US = 4000;
constexpr s32 ORVAU_SEND_COUNT = VEXAAPI_SEND_COUNT;
// The cached route of sends 2..6 of a fresh voice: the library's own "no
// route", which a new buffer has on those sends.
constexpr u32 ORVAU_ROUTE_UNSET = 0xFFFF0001u;
static_assert((s32)ORVAU_ROUTE_UNSET == VEXAAPI_ROUTE_NONE, "a fresh voice's sends 2..6 route nowhere");
// The route the patchbay tables give a disabled send.
constexpr u32 ORVAU_ROUTE_DISABLED = 0xFF;
constexpr const char* ORVAU_HANDLE_NAME = "handle";
constexpr s32 ORVAU_HANDLE_ALIGN = 4;

struct _orvaumemsynth_obj;

// Intrusive list links and the list heads the work area keeps.
template <typename T>
struct OrvAuList {
  s32 count = 0;
  T* first = nullptr;
  T* last = nullptr;
};

struct _orvauvoice_obj {
  u16 index;
  _orvauvoice_obj* prev;  // free or in-use list
  _orvauvoice_obj* next;
  _orvauvoice_obj* orderPrev;  // in-use order (kept by the voice owner)
  _orvauvoice_obj* orderNext;
  VEXAHANDLE buffer;
  void* memory;  // the buffer's sample memory
  s32 synthParam[10];  // cached ids 0, 1 and 4..9 (2 and 3 unused)
  s32 releaseState;
  u32 sampleRate;
  u32 endOffset;
  u32 loopStart;
  u32 loopEnd;
  s32 loopState;
  u32 sendRoute[2][ORVAU_SEND_COUNT];
  u32 sendLevel[2][ORVAU_SEND_COUNT];
  void* tmpCopy;  // pool mode's per-voice copy of sample data
};

// A cue player: the part of it the frame step needs (status 2 playing, 3 play
// end, 0 stopped); the players' commands build on it.
struct _orvauply_obj {
  _orvauply_obj* prev;
  _orvauply_obj* next;
  s32 id;
  s32 status;
  bool stopRequested;
  _orvaucuesheet_obj* sheet;
};

// A memory synth sounding on one or two voices (state 1 just started, 2 and
// 3 sounding).
struct _orvaumemsynth_obj {
  s32 index;
  _orvaumemsynth_obj* prev;
  _orvaumemsynth_obj* next;
  s32 state;
  s32 voiceCount;
  _orvauvoice_obj* voice[2];
  _orvauply_obj* player;
  _orvaucuesheet_obj* sheet;
};

struct _orvauparam_obj;

struct _orvaumessage_obj {
  u8 kind;  // 1..11
  u8 delay;
  _orvaucuesheet_obj* sheet;
  _orvauply_obj* player;
  const u8* synth;
  _orvauparam_obj* param;
  s32 intValue;
  f32 floatValue;
  void* spare;
  _orvaumessage_obj* prev;
  _orvaumessage_obj* next;
};

// Cue-sheet tables: an entry address and a count.
struct OrvAuTable {
  const u8* entries;
  s32 count;
};

struct _orvaucuesheet_obj {
  u8 created;
  u8 flags;  // bit 0 on the default heap, bit 7 data in the PCM pool
  u16 voicesInUse;
  s32 id;
  _orvaucuesheet_obj* prev;
  _orvaucuesheet_obj* next;
  s32 dataCapacity;
  u8* data;
  u8 dataOwned;
  u8 loadState;
  _orvheap_obj* heap;
  _orvheap_obj* dataHeap;
  s32 cueCount;
  const u8* cues;  // CUEL entries
  OrvAuTable ssag, msag, parg, outg, adsr;
  const void* patchbay;
};

struct OrvAuWork {
  const u8* config;
  OrvAuTable streamHandleParams;  // "STMH", 8-byte entries
  OrvAuTable streamSynthGroups;   // "SSAG", 4-byte entries
  OrvAuTable voiceGroups;         // "HWVG", 4-byte voice limits
  OrvAuCodeCallback errCallback;
  OrvAuCodeCallback warningCallback;
  OrvAuVoiceCancelCallback voiceCancelCallback;
  OrvAuList<_orvaucuesheet_obj> sheets;
  s32 nextSheetId;
  OrvAuList<_orvauply_obj> players;
  s32 nextPlayerId;
  s32 voiceCount;
  _orvauvoice_obj voices[ORVAU_MAX_VOICES];
  OrvAuList<_orvauvoice_obj> freeVoices;
  OrvAuList<_orvauvoice_obj> usedVoices;
  _orvaumemsynth_obj memsynths[ORVAU_MEMSYNTH_COUNT];
  OrvAuList<_orvaumemsynth_obj> freeMemsynths;
  OrvAuList<_orvaumemsynth_obj> activeMemsynths;
  _orvaumessage_obj messages[ORVAU_MESSAGE_COUNT];
  OrvAuList<_orvaumessage_obj> freeMessages;
  OrvAuList<_orvaumessage_obj> queue;
  u64 frameStartUs;
  u64 frameEndUs;
  s32 maxProcessingUs;
  u32 frameCount;
  void* pcmPool;
  s32 pcmPoolSize;
  _orvheap_obj* pcmHeap;
  void* tmpArea;
  _orvheap_obj* tmpPcmHeap;
};

extern OrvAuInitParameter OrvAu_iprm;
extern s32 OrvAuInitCounter;
extern bool OrvAuFinishFlag;
extern bool orvausetupflag;
extern OrvAuWork orvauwk;
extern OrvAuWork* orvau;

// Monotonic microseconds; tests install their own clock (null restores the
// system's).
using OrvAuClock = u64 (*)();
void orvau_SetClock(OrvAuClock clock);
u64 orvau_Now();

void orvau_Error(s32 code);
void orvau_Warning(s32 code);

// Intrusive list operations over records with prev/next links.
template <typename T>
void orvauList_Append(OrvAuList<T>& l, T* r) {
  r->prev = l.last;
  r->next = nullptr;
  if (l.last) l.last->next = r; else l.first = r;
  l.last = r;
  l.count++;
}
template <typename T>
void orvauList_Remove(OrvAuList<T>& l, T* r) {
  if (r->prev) r->prev->next = r->next; else l.first = r->next;
  if (r->next) r->next->prev = r->prev; else l.last = r->prev;
  r->prev = r->next = nullptr;
  l.count--;
}

// Messages: takes a free record, fills it by the caller and appends it to
// the queue; null after the warning -21 when none is free.
_orvaumessage_obj* orvauMsg_Push(u8 kind);
// Carries out one message (the players' commands).
void orvauMsg_Execute(_orvaumessage_obj* msg);

// Voices.
void orvauVoice_InitCache(_orvauvoice_obj* v, u32 bufferSize);
_orvauvoice_obj* orvauVoice_Attach();
void orvauVoice_Detach(_orvauvoice_obj* v);
void orvauVoice_Release(_orvauvoice_obj* v);
void orvauVoice_Play(_orvauvoice_obj* v);
void orvauVoice_Stop(_orvauvoice_obj* v);
void orvauVoice_Pause(_orvauvoice_obj* v, bool on);
void orvauVoice_NoteOff(_orvauvoice_obj* v);
void orvauVoice_SetReleaseState(_orvauvoice_obj* v, s32 state);
bool orvauVoice_IsPlaying(_orvauvoice_obj* v);
void orvauVoice_SetVolume(_orvauvoice_obj* v, s32 attenuation);
void orvauVoice_SetPitch(_orvauvoice_obj* v, s32 cents);
void orvauVoice_SetSynthParam(_orvauvoice_obj* v, s32 id, s32 value);
void orvauVoice_SetSynthParams(_orvauvoice_obj* v, s32 count, const VEXASYNTHPARAM* pairs);
void orvauVoice_SetSampleRate(_orvauvoice_obj* v, u32 hz);
void orvauVoice_SetEndOffset(_orvauvoice_obj* v, u32 offset);
void orvauVoice_SetLoopStart(_orvauvoice_obj* v, u32 offset);
void orvauVoice_SetLoopEnd(_orvauvoice_obj* v, u32 offset);
void orvauVoice_SetLoopState(_orvauvoice_obj* v, s32 on);
void orvauVoice_SetPosition(_orvauvoice_obj* v, u32 offset);
void orvauVoice_SetUserData(_orvauvoice_obj* v, _orvaumemsynth_obj* owner);
void orvauVoice_SetSend(_orvauvoice_obj* v, s32 channel, s32 slot, u32 route, u32 level);
void orvauVoice_CopySamples(_orvauvoice_obj* v, const void* samples, u32 bytes);

// Memory synths: releases the voices and the record of an active synth.
void orvauMemSynth_Release(_orvaumemsynth_obj* m);
// Stops and releases the active synths of a sheet and of a player (null:
// any).
void orvauMemSynth_StopMatching(const _orvaucuesheet_obj* sheet, const _orvauply_obj* player);

// Players: asks every player of the sheet to stop, and forgets the sheet.
void orvauPly_ReleaseForSheet(_orvaucuesheet_obj* sheet);
void orvauPly_Destroy(_orvauply_obj* p);

// Cue sheets: the synth record of a cue id (the first CUEL entry that names
// it), checked to lie inside the data; null when none.
const u8* orvauCueSheet_FindSynth(const _orvaucuesheet_obj* sheet, s32 cueId);
// Frame steps until the sheet's voices end; after a bounded time the rest
// are stopped and reported once.
void orvauCueSheet_WaitVoices(_orvaucuesheet_obj* sheet);
