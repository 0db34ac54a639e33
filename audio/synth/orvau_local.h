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

// Send levels: eight dry (speaker) levels, then eight wet (effect-send)
// levels, linear gains.
constexpr s32 ORVAU_LEVEL_COUNT = 16;
constexpr s32 ORVAU_DRY_COUNT = 8;

// A patchbay: per half seven used pairs (level index, route) and a spare
// one. A mono pair takes the level its index names; a stereo pair feeds the
// left voice for an even index, the right for an odd one, and takes the
// level numbered index / 2. Index 0xFF disables the pair.
struct OrvAuPatchPair {
  u8 level;
  u8 route;
};
struct OrvAuPatchbay {
  OrvAuPatchPair mono[8];
  OrvAuPatchPair stereo[8];
};
static_assert(sizeof(OrvAuPatchbay) == 32, "a patchbay is 32 bytes");
constexpr u8 ORVAU_PATCH_DISABLED = 0xFF;

// What a patchbay makes of sixteen levels: per send slot the channel (0 left,
// 1 right), the route and the level.
struct OrvAuRouting {
  u8 channel[8];
  u8 route[8];
  f32 level[8];
};

// The patchbay tables of the effect slots 10..13, differing only in the
// route of the effect sends.
extern const OrvAuPatchbay orvauDefaultPatchbay;
extern const OrvAuPatchbay orvauPatchbay_Fx1;
extern const OrvAuPatchbay orvauPatchbay_Fx2;
extern const OrvAuPatchbay orvauPatchbay_Fx3;

// What a play takes from its player besides volume and pitch: the pause and
// override flags, the control value of interactive-control synths, and the
// sixteen send levels.
struct OrvAuPlaySettings {
  u8 paused;
  u8 dryOverride;
  u8 wetOverride;
  u8 reserved;
  s32 controlValue;
  s32 reservedWords[3];
  f32 level[ORVAU_LEVEL_COUNT];
};

struct _orvauply_obj {
  u8 created;
  u8 stopRequested;  // set by stop and release, cleared by play
  u8 priorityMode;
  s32 id;
  s32 lastCueId;
  s32 cueId;
  s32 status;  // 0 stopped, 1 preparing, 2 playing, 3 play end
  f32 volume;
  s32 pitch;
  OrvAuPlaySettings settings;
  _orvaucuesheet_obj* sheet;
  _orvauply_obj* prev;
  _orvauply_obj* next;
  OrvAuPatchbay patchbay;
  _orvheap_obj* heap;
};

// A play parameter block: a player's settings as they were when a play began,
// carried down the synth tree to each start command. Releasing one that
// names a player sets that player's status to 2.
struct _orvauparam_obj {
  u8 alive;
  u8 priorityMode;
  _orvauply_obj* player;
  f32 playerVolume;
  f32 gain;         // 1, times the interactive-control volume curves
  f32 synthVolume;  // the memory synth's volume times the gain
  f32 started;
  s32 pitch;
  OrvAuPlaySettings settings;
  s32 icsId;  // 0 outside an interactive-control synth
  s32 partNumber;
  f32 icsVolume;
  OrvAuRouting routing;
  _orvheap_obj* heap;
};

// A memory synth sounding on one or two voices. State 0 free, 1 started this
// frame, 2 sounding, 3 noted off; play state 2 playing, 3 paused. Records in
// use stand in start order.
struct _orvaumemsynth_obj {
  u8 active;
  u8 hwGroup;
  u8 state;
  u8 loop;
  s32 index;
  u8 playState;
  u16 priority;  // the assign group's base priority plus the synth's
  s32 voiceCount;
  u8 bytesPerSample;
  OrvAuRouting routing;
  f32 synthVolume;
  f32 spare;
  f32 playerVolume;
  const u8* synth;  // the synth record in the sheet's data
  // The synth's assign group, kept so that the limit walk never reads a
  // sheet's data after it was reloaded.
  u16 assignGroup;
  _orvaumemsynth_obj* prev;
  _orvaumemsynth_obj* next;
  s32 playerId;
  _orvaucuesheet_obj* sheet;
  _orvauply_obj* player;
  s32 pitch;
  _orvauvoice_obj* voice[2];
  u16 sampleRate;
  s32 partNumber;
  s32 icsId;
};

// An interactive-control synth and its parts ("ics" blocks). A player owns
// at most one live synth.
struct _orvauicspart_obj {
  u8 created;
  s32 number;  // 1 for the first part
  u32 synthOffset;
  const u8* record;
  _orvauicspart_obj* prev;
  _orvauicspart_obj* next;
  _orvheap_obj* heap;
};

struct _orvauicssynth_obj {
  u8 created;
  s32 id;
  s32 ownerId;
  _orvaucuesheet_obj* sheet;
  const u8* record;
  OrvAuList<_orvauicspart_obj> parts;
  _orvauicssynth_obj* prev;
  _orvauicssynth_obj* next;
  _orvheap_obj* heap;
};

// Message kinds: the commands the frame step carries out.
enum OrvAuMessageKind : u8 {
  ORVAU_MSG_START = 1,          // start a memory synth
  ORVAU_MSG_NOTE_OFF = 2,       // the player's synths enter their release
  ORVAU_MSG_PAUSE = 3,          // pause (int value 1) or resume the player's synths
  ORVAU_MSG_VOLUME = 4,         // the player's new volume (float value)
  ORVAU_MSG_PITCH = 5,          // shift the player's synths by the int value, in cents
  ORVAU_MSG_REROUTE = 6,        // the current routing onto the player's synths
  ORVAU_MSG_MONO_ROUTING = 7,   // the block's routing becomes the current mono one
  ORVAU_MSG_STEREO_ROUTING = 8, // ... the current stereo one
  ORVAU_MSG_RELEASE = 9,        // stop the player's voices at once
  ORVAU_MSG_ICS_NOTE_OFF = 10,  // note-off of an interactive-control synth (int value: its id)
  ORVAU_MSG_PART_NOTE_OFF = 11, // ... of one of its parts (and the part number)
};

struct _orvaumessage_obj {
  u8 kind;  // 1..11
  u8 delay;
  _orvaucuesheet_obj* sheet;
  _orvauply_obj* player;
  const u8* synth;
  _orvauparam_obj* param;
  s32 intValue;
  s32 partNumber;  // kind 11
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

// Cue sheets, players and play parameter blocks share one "handle" block
// size, and interactive-control synths and parts one "ics" size, so that a
// freed block of either kind serves the next request of any kind.
template <typename... T>
constexpr s32 orvauLargest() {
  size_t n = 0;
  ((n = sizeof(T) > n ? sizeof(T) : n), ...);
  return (s32)n;
}
constexpr s32 ORVAU_HANDLE_SIZE = orvauLargest<_orvaucuesheet_obj, _orvauply_obj, _orvauparam_obj>();
constexpr s32 ORVAU_ICS_SIZE = orvauLargest<_orvauicssynth_obj, _orvauicspart_obj>();
constexpr const char* ORVAU_ICS_NAME = "ics";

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
  OrvAuList<_orvauicssynth_obj> icsSynths;
  s32 nextIcsId;
  OrvAuRouting monoRouting;    // the current patchbay results (kinds 7, 8)
  OrvAuRouting stereoRouting;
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
// Carries out one message, then releases its parameter block.
void orvauMsg_Execute(_orvaumessage_obj* msg);
// Drops the queued messages of a sheet and of a player (null: any), releasing
// their parameter blocks; a dropped block of the player itself leaves the
// player untouched.
void orvauMsg_Drop(const _orvaucuesheet_obj* sheet, const _orvauply_obj* player);

// Voices.
void orvauVoice_InitCache(_orvauvoice_obj* v, u32 bufferSize);
// A platform buffer of `size` bytes for the voice, over the caller's memory
// (creation flags 3) or memory of the library's (null, flags 1), with a
// fresh cache; false when the library refuses it.
bool orvauVoice_CreateBuffer(_orvauvoice_obj* v, u32 size, void* memory);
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

// Levels: a linear level as the platform's unsigned 32-bit level (truncated
// level x 4294967295; 0 at or below 0 and for not-a-number, full at or above
// 1), and a volume product as attenuation in tenths of a decibel (1440 at or
// below 0, 0 at or above 1, else the truncated -20 log10 x 10, at most 1440).
u32 orvau_PlatformLevel(f32 level);
s32 orvau_Attenuation(f32 product);
// The routing of sixteen levels through a patchbay's mono or stereo half.
void orvau_RouteMono(const OrvAuPatchbay& patchbay, const f32* levels, OrvAuRouting* out);
void orvau_RouteStereo(const OrvAuPatchbay& patchbay, const f32* levels, OrvAuRouting* out);

// Play parameter blocks ("handle" blocks). FromPlayer copies the player's
// settings into a block of its heap, Copy a block into another of the same
// heap; both null after the warning -12.
_orvauparam_obj* orvauParam_FromPlayer(_orvauply_obj* p);
_orvauparam_obj* orvauParam_Copy(const _orvauparam_obj* b);
void orvauParam_Release(_orvauparam_obj* b);

// Memory synths.
// Queues the start of a memory synth with its routing (message 1); the block
// goes with the message, or is released after a warning.
void orvauMemSynth_Queue(_orvaucuesheet_obj* sheet, const u8* synth, _orvauparam_obj* b);
// Carries out a start command (the block stays the caller's).
void orvauMemSynth_Start(_orvaucuesheet_obj* sheet, _orvauply_obj* player, const u8* synth, _orvauparam_obj* b);
// The operations the messages apply to a record in use.
void orvauMemSynth_NoteOff(_orvaumemsynth_obj* m);
void orvauMemSynth_Pause(_orvaumemsynth_obj* m, bool on);
void orvauMemSynth_SetPlayerVolume(_orvaumemsynth_obj* m, f32 volume);
void orvauMemSynth_ShiftPitch(_orvaumemsynth_obj* m, s32 cents);
void orvauMemSynth_Reroute(_orvaumemsynth_obj* m, const OrvAuRouting& routing);
void orvauMemSynth_StopVoices(_orvaumemsynth_obj* m);
// Releases the voices and the record of a synth in use.
void orvauMemSynth_Release(_orvaumemsynth_obj* m);
// Stops and releases the synths in use of a sheet and of a player (null:
// any).
void orvauMemSynth_StopMatching(const _orvaucuesheet_obj* sheet, const _orvauply_obj* player);

// Dispatch: a play of the player's cue with its block (the block is used up),
// and a synth record at an offset of the sheet's data; depth counts the
// random and interactive-control synths passed on the way.
void orvauCue_Dispatch(_orvauply_obj* p, _orvauparam_obj* b);
void orvauSynth_Dispatch(_orvaucuesheet_obj* sheet, u32 offset, _orvauparam_obj* b, s32 depth);

// Interactive-control synths.
_orvauicssynth_obj* orvauIcs_OfPlayer(const _orvauply_obj* p);
// Plays every part of the synth again with the block's control value (the
// block stays the caller's).
void orvauIcs_PlayParts(_orvauicssynth_obj* ics, _orvauparam_obj* b);
void orvauIcs_Destroy(_orvauicssynth_obj* ics);
// Destroys the synths over a sheet's data, before the data goes.
void orvauIcs_DestroyForSheet(const _orvaucuesheet_obj* sheet);

// Players: releases every player of the sheet.
void orvauPly_ReleaseForSheet(_orvaucuesheet_obj* sheet);

// Cue sheets: the synth record of a cue id (the first CUEL entry that names
// it), checked to lie inside the data; null when none.
const u8* orvauCueSheet_FindSynth(const _orvaucuesheet_obj* sheet, s32 cueId);
// The synth offset of the first CUEL entry naming the cue id; false when no
// entry names it.
bool orvauCueSheet_FindCue(const _orvaucuesheet_obj* sheet, s32 cueId, u32* offset);
// Bytes of the sheet's data (the header's data size); 0 without data.
u32 orvauCueSheet_DataSize(const _orvaucuesheet_obj* sheet);
// Frame steps until the sheet's voices end; after a bounded time the rest
// are stopped and reported once.
void orvauCueSheet_WaitVoices(_orvaucuesheet_obj* sheet);
