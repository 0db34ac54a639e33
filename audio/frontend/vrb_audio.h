// The cue front end: every sound effect of the game is a cue of one of 91
// cue sheets, named by its 32-bit cue id (vrb_audio_data.h) and requested
// through the vrbAudio_* calls below, optionally at a world position.
//
// A request passes three gates (cue enable: the sound object exists with its
// master and effect switches on; attract sound: bEvasin clear and
// IsAdvertiseSound(); scene: the force flag, or an idle story-scene player),
// resolves a random group, and is admitted only when its sheet is loaded,
// fewer than the frame's budget of requests have started (6, and 3 in the
// frame after one that used it up, growing back by one a frame), the same id
// did not start in the last four frames (unless that player has ended), and
// fewer than 32 handles live. An admitted cue gets an audio handle with one cue player of
// the synthesiser; a positional one is panned over four speakers against the
// game camera and the turning seat. Requests never block and never queue: a
// refusal returns false or 0 and leaves nothing behind.
//
// The frame pass (vrbAudioExec, late in every frame) reads the seat angle,
// advances the background load of the cue sheets by at most one completed
// read, rebuilds the same-cue lock from the sounding players, re-pans tracked
// players every fourth frame, pauses kept players during the continue pause,
// frees one-shot handles once they are silent, rewrites effect slot 0's
// preset and updates the budget.
//
// Handle ids are positive ints made of the handle's slot (0-31) and a
// generation that changes each time the slot is reused; an id names a live
// handle or nothing, so a stale id is refused rather than reaching another
// sound.
//
// Every call works before vrbAudioInit and after vrbAudioFinish (requests are
// then refused). Main thread only; nothing here takes a lock.
#pragma once

#include <memory>

#include "audio/frontend/vrb_audio_data.h"
#include "audio/synth/orvau.h"
#include "base/platform/Types.h"
#include "engine/math/Vector.h"

struct _osq_fs;

// Pan modes of a cue player.
enum : s32 {
  AU_PAN_NONE = -1,
  AU_PAN_FRONT = 0,  // the fixed front pan: front pair 0.5 each
  AU_PAN_3D = 1,     // the world position against the game camera and the seat
  AU_PAN_LOCAL = 2,  // the position taken as listener coordinates
};

// Flags of an audio handle.
enum : s32 {
  AU_HANDLE_ONESHOT = 1,   // freed by the frame pass once silent
  AU_HANDLE_RELEASED = 2,  // its owner gave it up
  AU_HANDLE_KEEP = 4,      // its owner holds its id; never freed by the frame pass
};

// One cue player of a handle and what the front end knows of it.
struct AUPlayer {
  ov::_sSerial::_sVector3d m_vPos;    // world coordinates (listener ones in AU_PAN_LOCAL)
  _orvauply_obj* m_pPlayer;           // the synthesiser's cue player, owned
  OrvAuPlyOutputParameter_Obj m_dry;  // the dry sends last handed to the player
  s32 m_iStatus;                      // orvAuPly_GetStatus as last read: 0 stopped, 1 preparing, 2 playing, 3 ended
  bool m_bTrack;                      // re-panned every fourth frame while it sounds
  s32 m_iPanMode;                     // AU_PAN_*
  s32 m_iSheet;                       // sheet of the cue it plays
  u32 m_uCueId;                       // the id it plays, random groups resolved; kCueNone at first
  s32 m_iSameCueFrames;               // frame passes for which this id still blocks a request of the same id
  s32 m_iFrameCount;                  // frame passes since its last start; -1 until the first
  f32 m_fFootAccum;                   // footsteps: distance gathered towards the next step
  f32 m_fFootStep;                    // the step distance; 0 none
  f32 m_fFootMove;                    // distance moved this frame
};

// A sound its owner may hold on to, in the front end's list (newest first).
struct AudioHandle {
  AudioHandle* m_pNext;
  std::unique_ptr<AUPlayer[]> m_pPlayer;
  s32 m_iPlayerNum;
  s32 m_iFlags;  // AU_HANDLE_*
  s32 m_iId;     // slot and generation; positive
};

// A cue-sheet slot: sheet n lives in slot n.
struct AUCuesheet {
  static constexpr int kNameSize = 64;

  _orvaucuesheet_obj* m_pSheet = nullptr;  // null while not loaded
  char m_szName[kNameSize] = {};
  s32 m_iParam[2] = {-1, -1};  // the load list and the caller's value of the load; -1 none
  s32 m_iBufferSize = 0;       // bytes; 0 none
  void* m_pBuffer = nullptr;   // the load buffer (vrbMalloc64), null none

  // Empties the slot: its sheet destroyed, its buffer freed, every field reset.
  void clear();
  // Opens "data/csb/" + name into fs and starts a non-blocking read of the
  // whole file into a new buffer of one sector more than the file. False,
  // with fs null, when the name does not fit the slot, the file does not open
  // ("not found %s") or the buffer cannot be had.
  bool load_file_csb(_osq_fs*& fs, const char* name);
};

class testSound {
 public:
  static constexpr int kHandleMax = 32;
  static constexpr int kSameCueMax = 64;
  static constexpr s32 kRequestBudget = 6;
  static constexpr s32 kRequestBudgetAfterLimit = 3;

  // Effect slot 0's preset becomes 9; every slot empty, no load pending.
  testSound();
  // Stops and frees every handle, closes a read in progress, empties every
  // slot.
  ~testSound();
  testSound(const testSound&) = delete;
  testSound& operator=(const testSound&) = delete;

  // The frame pass (see the top of this file).
  void test_sound_exec();

  // Loading. setLoadList: false while a list is pending; a list whose first
  // entry is negative leaves nothing pending and is false.
  bool setLoadList(const s32* list, int listNo, int value);
  bool isLoading() const { return m_pLoadList != nullptr || m_pLoadFs != nullptr; }
  // One step of the background loader (frame pass step 2).
  void load_step();
  // 1 once every sheet is destroyed; 0 while a voice sounds or a load is
  // pending (the list is then dropped).
  int delete_csb_data();
  bool check_csb_data(int sheet) const;

  // A group id's member, drawn from the engine's shared generator (one draw);
  // any other id as it stands. The sheet byte must be 90 or less.
  u32 get_random_cue(u32 id) const;
  // The admission of a resolved id: its sheet loaded, the budget not used up,
  // no same-cue entry of it with frames left.
  bool admit(u32 id) const;
  // A handle of n players at the head of the list, flags 0; null at 32
  // handles or when the first synthesiser player cannot be made.
  AudioHandle* create_handle(int n);
  // The live handle of an id, or null.
  AudioHandle* find_handle(s32 id) const;
  // Unlinks the handle, destroys its synthesiser players and frees it.
  void free_handle(AudioHandle* handle);

  // The one-shot requests after the gates: true / the new handle's id when a
  // cue started, false / 0 otherwise.
  bool request_add_base(u32 id);
  s32 request3d_add_base(u32 id, const ov::_sSerial::_sVector3d& position, bool keep, s32 panMode, bool track);
  // Stops the players of handles not released that play exactly this id.
  void stop_same_id(u32 id);

  // Kept handles, after the gates: the new handle's id, or 0.
  // A kept cue without position: no random resolution, admission, budget
  // or same-cue entry; the cue byte of its sheet plays at once.
  s32 request_keep_add_base(u32 id);
  // An empty kept handle with a pan mode.
  s32 keep_empty(s32 panMode);
  // A footstep handle: a random group resolved now, once; with a step the
  // sheet must be loaded. Nothing plays until the owner has moved a step.
  s32 get3d_keep_with_cue(f32 step, u32 id);
  // A positional cue on a live handle, re-panned by its pan mode: admitted,
  // but neither counted against the budget nor locked; what the player
  // sounded is stopped first.
  bool request3d_id_add_base(s32 handle, u32 id, const ov::_sSerial::_sVector3d& position, bool track);
  // The cue byte of the id on a live handle's player, pan untouched.
  bool request_channel_add_base(s32 handle, u32 id);
  // The handle's owner gives it up: it becomes released and one-shot, and
  // its players stop unless they may finish. False for an id not live.
  bool release_keep(s32 handle, bool letFinish);

  // Pans a player against the camera and the seat (local: its position as
  // listener coordinates) and hands the levels to its synthesiser player; 1.
  int calc_3d(AUPlayer* player, const __pan3d_data* pan, bool local);
  // The fixed front pan of pan mode 0.
  void pan_front(AUPlayer* player);
  // Pans by the player's pan mode (0, 1 or 2; nothing otherwise).
  void pan_by_mode(AUPlayer* player);
  // The seat angle of this frame into seat_rotate_buf.
  void update_seat_angle();

  // The stops.
  void stop_all();
  void stop_cue_id(u32 id, bool includeKept);
  void stop_cuesheet(int sheet);
  void sound_restart();

  // The frame pass's steps.
  void rebuild_same_cue();
  void exec_handles();
  void update_budget();

  // State, read and written directly by the front end's calls and by tests.
  AudioHandle* m_pHandleList = nullptr;
  AudioHandle* m_pSlot[kHandleMax] = {};
  u32 m_uGeneration[kHandleMax] = {};
  struct SameCue {
    u32 id;  // kCueNone when empty
    s32 frames;
  };
  SameCue m_sameCue[kSameCueMax];
  s32 m_iSameCueNum = 0;
  s32 m_iRequestCount = 0;
  s32 m_iRequestLimit = kRequestBudget;
  f32 m_fRearFactor = 0.3f;
  f32 m_fFrontAngle = 0.0f;
  u8 m_bSeatCompensation = 1;
  u8 m_bDebugLog = 0;  // with the sound object's debug display: refusals are printed

  AUCuesheet m_cuesheet[kCueSheetCount];
  _osq_fs* m_pLoadFs = nullptr;         // the background read in progress
  AUCuesheet* m_pLoadTarget = nullptr;  // the slot it fills
  const s32* m_pLoadList = nullptr;     // the next entry of the pending list
  s32 m_iLoadParam[2] = {-1, -1};

 private:
  // A request's first steps: the sheet check ("no match"), the random
  // resolution into *cue, the admission and a handle of one player; null
  // when any refuses.
  AudioHandle* admitted_handle(u32 id, u32* cue);
  // The sheet check, the random resolution into *cue and the admission.
  bool resolve_and_admit(u32 id, u32* cue);
  void append_same_cue(u32 id);
  // Plays the player's cue id again (a footstep).
  void replay(AUPlayer* player);
  void add_created(AudioHandle* handle, int slot);
};

// The front end, null before vrbAudioInit and after vrbAudioFinish.
extern testSound* test_sound;

// Frame passes for which a started id blocks another request of it.
extern s32 debug_limit_same_cue;
// Frames whose request budget was used up (read by nothing).
extern s32 counter_limit_request;
// The wet sends every positional request gives its player; element 0 is the
// level setSoundEffectPriset sets.
extern OrvAuPlyOutputParameter_Obj wet_test;
// The preset written to effect slot 0 every frame (3).
extern s32 wet_type;
// The seat angle of this frame in radians, added to every cue pan.
extern f32 seat_rotate_buf;
// The sound test's current cue id, for the objects that play it on demand
// (0 at start).
extern s32 debug_cue_id;

// Creates the front end (nothing when it exists).
void vrbAudioInit();
// Stops every cue player, frees every handle and sheet and the front end.
void vrbAudioFinish();
// The frame pass, when the front end exists.
void vrbAudioExec();
// n + 64 bytes aligned to 64 from the engine allocator (vud::Platform::raw_free
// frees it); null when none can be had.
void* vrbMalloc64(u32 n);

// Queues load list `list` (0: every sheet) for loading in the background, one
// sheet per completed read. False without the front end, while a list is
// pending, or for a list that does not exist.
bool vrbAudioSetLoadList(int list, int value);
// A list is pending or a read is in progress.
bool vrbAudio_check_load_csb();
// Stops every cue player; then 0 while a voice still sounds or a load is
// pending (dropping the list), else destroys every sheet: 1. 1 without the
// front end. Called once a frame on the way to shutdown until it gives 1.
int vrbAudio_delete_csb_data();
// The slot of the sheet holds a loaded sheet.
bool vrbAudio_check_csb_data(int sheet);

// The attract-sound gate: false while bEvasin is set, else IsAdvertiseSound().
bool IsAdvertise_Sound();

// A one-shot cue without position (an all-speaker cue goes the positional
// way at the origin). With bit 31 set the players of exactly this id stop
// first, even when the request is then refused. The second id is not used.
bool vrbAudio_request_add_base(vud::ULong id, vud::ULong, bool force);
// A one-shot cue at a world position, panned against the camera and the
// seat; track re-pans it every fourth frame while it sounds.
bool vrbAudio_request3d_add_base(vud::ULong id, vud::ULong, const ov::_sSerial::_sVector3d& position, bool force,
                                 bool track);
// A player's gunshot by the vertical aim 0-1000 (player 0 first, any other
// value second): one of two neighbouring cues of the aim's band, by one draw
// of the shared generator on every call.
void vrbAudio_request_add_gun_ics(int aim, int player);

// Kept handles -------------------------------------------------------------
//
// Sounds an owner holds on to by a handle id: it moves them, plays further
// cues on them, stops and finally releases them; the frame pass never frees
// a kept handle. Every call that takes an id does nothing and returns 0 (or
// false) for an id of 0 or below or one that names no live handle, and the
// same when its gates are closed. Ids stop working after
// vrbAudio_sound_restart.

// A positional cue as vrbAudio_request3d_add_base whose handle is kept: its
// id, or 0.
int vrbAudio_request3d_keep_add_base(vud::ULong id, vud::ULong, const ov::_sSerial::_sVector3d& position,
                                     bool force, bool track);
// With reserve: an empty kept handle without pan. Otherwise a kept cue
// without position (sheet loaded, no admission, budget or lock). Its id, or
// 0.
int vrbAudio_request_keep_add_base(vud::ULong id, vud::ULong, bool reserve, bool force);
// An empty kept positional handle (attract-sound gate only): its id, or 0.
int vrbAudio_get3d_keep_add_base();
// A footstep handle that replays the cue each time its owner has moved
// `step` (attract-sound gate only); a random group is resolved once, here.
// Its id, or 0.
int vrbAudio_get3d_keep_with_cue_add_base(float step, vud::ULong id);
// Plays a positional cue on a kept handle at once, stopping what it played:
// true when it started.
bool vrbAudio_request3d_id_add_base(int handle, vud::ULong id, vud::ULong, const ov::_sSerial::_sVector3d& position,
                                    bool force, bool track);
// Plays the cue byte of the id on the handle's player, its pan untouched: 1
// when it started.
int vrbAudio_request_channel_add_base(int handle, vud::ULong id, vud::ULong, bool force);
// Moves a kept sound (its pan follows at the next re-pan): 1.
int vrbAudio_update3d_keep_add_base(int handle, const ov::_sSerial::_sVector3d& position);
// Moves a footstep handle and sets the distance it moves each frame: 1.
int vrbAudio_update3d_foot_add_base(int handle, const ov::_sSerial::_sVector3d& position, float distance);
// Stops the handle's cue; the handle stays kept: 1.
int vrbAudio_stop_keep_add_base(int handle);
// Gives the handle up: stopped at once unless letFinish, freed by the frame
// pass once silent: 1.
int vrbAudio_release3d_keep_add_base(int handle, bool letFinish);
int vrbAudio_release_keep_add_base(int handle, bool letFinish);
// Pans the handle's position as listener coordinates from now on (no
// gates): 1.
int vrbAudio_change3d_id_type_3d_pan_local(int handle);
// The handle's player is preparing or playing (no gates).
bool vrbAudio_check_playing_handle(int handle);

// Stops every cue player; handles keep their flags.
void vrbAudio_stop_all();
// Stops the players of this sheet and cue byte; kept handles only when asked.
void test_audio_stop_cue_id(vud::ULong id, bool includeKept);
// Stops the players of a sheet (0-90).
void test_audio_stop_cuesheet(int sheet);
// Frees every handle at once, kept ones too, except those preparing or
// playing 0x1F010F00 to 0x1F010F02.
void vrbAudio_sound_restart();
// The reverb send of later positional requests: a level of 0 or more becomes
// the first wet send. 1, or 0 (nothing changed) for a preset above 25.
int setSoundEffectPriset(vud::Long preset, float level);

// The pan law: four gains for a direction a in radians (0 ahead, positive to
// the left), speakers at +45 (0), -45 (1), +135 (2) and -135 (3) degrees.
void calc_volume_4ch_base(float angle, ov::_sSerial::_sVector4d& gains);
// The distance law on four gains: the near spread below the near distance,
// else the fade to the far level; returns the distance gain.
float calc_volume_distance_base(float distance, const __pan3d_data& pan, ov::_sSerial::_sVector4d& gains);
// A world position in the game camera's space (the camera looks down its -z
// axis); without a camera the listener stands at the origin looking down -z.
ov::_sSerial::_sVector3d calc_game_camera_position(const ov::_sSerial::_sVector3d& world);
// The pan of a 3D OSQ channel for a camera-space position: the default warp
// and parameters, no seat.
void calcSpeakerVolumeForOSQ(const ov::_sSerial::_sVector3d& position, ov::_sSerial::_sVector4d& gains);
