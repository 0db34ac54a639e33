// The game's sound front end: the sound object g_pSound with its switches
// and its eleven OSQ channels, the test_* calls that play whole OSQ files on
// them (scene sounds, vehicle loops, voice lines, jingles) and the coin,
// credit and start sounds; the shell's entry points. The cue requests, their
// stops, the effect send preset and the release of the cue sheets are the
// cue front end's (vrb_audio.h, included here).
//
// OSQ channels. Each channel is a talk handle (audio/middleware/osqt.h) that
// streams "data/osq/" + a name of at most 63 characters. A channel is free
// (not locked and its talk stopped or ended), playing, reserved by an owner
// that holds its index (test_get_osq_handle until test_release_osq_handle),
// or running a system sound, which frees the channel by itself once it ends
// and which neither the continue pause nor test_stop_osq_all touches.
// Ordinary requests take the lowest free channel, reservations and system
// sounds the highest, so they meet last.
//
// Every start is routed to the cabinet's speakers (0 front left, 1 front
// right, 2 rear left, 3 rear right) by a speaker type, once its talk has read
// the header (the sound object's frame step):
//   0 front pair at full level        4 left: front left, rear left
//   1 rear pair at the rear level     5 right: front right, rear right
//   2, 3 voice: front pair at the     6 all four (rear ones at the rear level)
//        voice level, first channel   7 3D: panned every frame from its world
//        of a stereo file only           position against the game camera
// A stereo file sends its channels to their own side where the type has two
// sides. Any other type stays silent with a warning. Levels are tenths of a
// decibel: full 0, rear -104, voice -19.
//
// Gates of the requests: OSQ enable (the sound object exists with its master
// and OSQ switches on), the attract-sound gate (IsAdvertise_Sound) and the
// OSQ scene gate (test_check_osq_fnscene). A refused request returns 0 (or -1
// where it returns an index) and changes nothing. Volumes are talk output
// volumes in tenths of a decibel (0 full, -960 silent). A name of 64
// characters or more is refused with a message.
//
// Music. The music player (SoundOSQCS) plays one OSQ file at a time and
// cross-fades to the next request; the multi-track player (SoundOMQ) plays
// OMQ streams of three stereo tracks: track 0 on the front pair, track 1 on
// the rear pair at the rear level, track 2's first channel on both front
// speakers and its second on the low-frequency speaker. Neither is touched by
// the channel or cue stops, the cue restart or the continue pause.
//
// Start-up, frame step and shutdown: vrbSoundInit brings the middleware up on
// a 160 MiB heap, creates the sound object and the cue front end and queues
// every cue sheet; vrbSoundExec is one frame of sound work; the shell calls
// vrbAudio_delete_csb_data each frame until it returns 1, then
// vrbSoundFinish. A start-up that cannot get its memory says so once and
// leaves the sound off: both globals stay null and every request is refused.
//
// Main thread only; the talk handles stream on the middleware's threads.
#pragma once

#include <cstddef>

#include "audio/frontend/vrb_audio.h"
#include "audio/frontend/vrb_sound_data.h"
#include "base/platform/Types.h"
#include "engine/math/Vector.h"
#include "audio/middleware/osqcs.h"

struct _osq_talk;
class VRBSound;

// Speaker types of an OSQ channel.
enum : s32 {
  OSQ_SP_FRONT = 0,
  OSQ_SP_REAR = 1,
  OSQ_SP_VOICE = 2,
  OSQ_SP_VOICE2 = 3,
  OSQ_SP_LEFT = 4,
  OSQ_SP_RIGHT = 5,
  OSQ_SP_ALL = 6,
  OSQ_SP_3D = 7,
};

// One OSQ channel: a talk handle over a work area of its own, and what the
// sound object knows of its current start.
class SoundOSQ {
 public:
  static constexpr s32 kWorkSize = 143844;
  static constexpr int kNameSize = kSoundNameSize;

  // The talk handle (stereo at most), with no effect send, stopped. Without
  // the talk library the talk is null and the channel never plays.
  SoundOSQ();
  ~SoundOSQ();
  SoundOSQ(const SoundOSQ&) = delete;
  SoundOSQ& operator=(const SoundOSQ&) = delete;

  // Starts "data/osq/" + name at the volume and records the start (speaker
  // type, and the position of a 3D start); the routing follows in the frame
  // step. False, with nothing changed, for a name that does not fit
  // ("file name too long ...") or a channel without a talk.
  bool play(const char* name, s32 tag, s32 spType, s32 volume, const ov::_sSerial::_sVector3d* position);
  // A system sound: locked until it ends, front pair, tag -1.
  bool play_system(const char* name, s32 volume);
  void stop();

  // The talk's state (audio/middleware/osqt.h); stopped without a talk.
  s32 state() const;
  // Starting or playing: talk states 1 to 4.
  bool sounding() const;
  // Not locked, and its talk stopped or ended.
  bool is_free() const;
  // Held by an owner (a system sound is not).
  bool reserved() const { return m_bLock && !m_bSystem; }
  // The first min(n, length of name) characters of the name played last
  // equal the name's (n = 0: the whole name).
  bool name_matches(const char* name, unsigned n) const;

  // The routing of the current start by its speaker type, once the talk has
  // read the header (talk states 2 to 4); then marked routed.
  void set_sp_routing(const VRBSound& sound);
  // The 3D pan of a speaker-type-7 channel from its position against the
  // game camera, the rear pair scaled by rearFactor.
  void set_pan_3d(f32 rearFactor);

  _osq_talk* m_pTalk = nullptr;
  char m_szName[kNameSize] = {};  // the name played last, without "data/osq/"
  s32 m_iTag = -1;                // stored with each start, read by nothing
  s32 m_iSpType = OSQ_SP_FRONT;
  s32 m_iChNum = 0;  // the file's channels once routed; 0 before
  u8 m_bLock = 0;    // reserved by an owner or held by a system sound
  u8 m_bRouted = 1;  // the current start is routed
  u8 m_bPaused = 0;  // paused by the continue pause
  u8 m_bSystem = 0;  // plays a system sound
  ov::_sSerial::_sVector3d m_vPos = ov::_sSerial::_sVector3d::zero;  // world position of a 3D start
  alignas(64) u8 m_work[kWorkSize];                                   // the talk's work area
};

// Where start-up takes its memory (the heap block, the sound object, the
// players' work areas): aligned blocks of the engine allocator unless a test
// puts a failing one in; null restores it.
using VRBSoundAllocator = void* (*)(size_t alignment, size_t size);
void vrbSoundSetAllocator(VRBSoundAllocator allocate);
// A block of the allocator in use (null when it fails), and its return.
void* vrbSoundAllocate(size_t alignment, size_t size);
void vrbSoundFree(void* block);

// The music player: two talks of the cue-sheet sound library that take turns,
// cross-fading from one piece to the next.
class SoundOSQCS {
 public:
  static const OSQCS_CPRM kCreation;
  static constexpr int kNameSize = kSoundNameSize;

  // The handle over a work area of the start-up allocator, with the game's
  // fade times; false without memory or a free sound.
  bool create();
  void destroy();
  // Starts "data/osq/" + name with the fades of the request; false (with a
  // message) for a name that does not fit.
  bool play(const char* name, s32 fadeOut, s32 fadeIn, s32 volume);
  void stop();
  // The library's state (0 stopped, 1 preparing, 2 playing, 3 ended, 4 error).
  s32 state() const;

  OSQCS m_hOsqcs = nullptr;
  void* m_pWork = nullptr;
  char m_szName[kNameSize] = {};  // the name started last, without "data/osq/"
  s32 m_iVolume = 0;
};

// The multi-track player: three stereo tracks, each on a talk routed once.
class SoundOMQ {
 public:
  static constexpr int kTracks = 3;
  static constexpr s32 kWorkSize = 431468;
  static constexpr int kNameSize = kSoundNameSize;

  // The player over a work area of the start-up allocator, its track talks
  // routed; false without memory or a handle.
  bool create(s16 rearLevel, s16 centreToFrontLevel);
  void destroy();
  void set_volume_tallforge(s16 rearLevel, s16 centreToFrontLevel);
  // Starts "data/osq/" + name at the volume and cancels a fade; false (with a
  // message) for a name that does not fit.
  bool play(const char* name, s32 volume);
  void stop();
  // One frame of the fade-out, when one runs.
  void fade_step();
  s32 state() const;

  OMQP m_hOmqp = nullptr;
  OSQT m_pTrack[kTracks] = {};
  s32 m_iFadeCount = 0;           // frames of fade-out left, 0 none
  char m_szName[kNameSize] = {};  // the name started last, without "data/osq/"
  void* m_pWork = nullptr;
  s32 m_iVolume = 0;
};

class VRBSound {
 public:
  static constexpr int kOsqChannels = 11;

  // The channels, the music and multi-track players, the switches (all on
  // but the console echo), then init(). Needs the talk library started for
  // the channels to play, the cue-sheet sound library and the multi-track
  // library for the players (without them a player stays absent and its
  // requests are refused).
  VRBSound();
  // The players, then the channels from 10 down to 0.
  ~VRBSound();
  VRBSound(const VRBSound&) = delete;
  VRBSound& operator=(const VRBSound&) = delete;

  // Effect slot 0's preset becomes 0; the fixed send levels.
  void init();
  // The sound object's frame step: the channels' routing and 3D pans, the
  // end of system sounds and the continue pause of the other channels; the
  // multi-track fade-out; the debug menu's mark on the first step.
  void exec();
  // Both players were created (start-up needs them; a test may not).
  bool players_ready() const { return m_bgm.m_hOsqcs != nullptr && m_omq.m_hOmqp != nullptr; }

  // The lowest and the highest free channel, -1 when none.
  int lowest_free() const;
  int highest_free() const;

  SoundOSQ m_osq[kOsqChannels];
  SoundOSQCS m_bgm;
  SoundOMQ m_omq;

  u8 m_bEnable = 1;       // every OSQ, music, OMQ and cue request
  u8 m_bEnableBGM = 1;    // background music
  u8 m_bEnableSE = 1;     // every cue request and the footstep replays
  u8 m_bEnableVoice = 1;  // voice requests
  u8 m_bEnableOSQ = 1;    // OSQ channel requests and system sounds
  u8 m_bEnableOMQ = 1;    // multi-track streams
  u8 m_bEcho = 0;         // requests echo their file names on the debug console
  u8 m_bSpare = 0;
  s32 m_iDebugBGMVolume = 0;
  u8 m_bDebugDisp = 0;        // debug display: status queries only
  u8 m_bDebugMenuLoaded = 0;  // set on the first frame step

  // Fixed send levels in tenths of a decibel, 60 log2 of a gain.
  s16 m_sVolOSQRear = 0;   // rear pair of the OSQ channels (0.3)
  s16 m_sVolOMQRear = 0;   // rear pair of the multi-track player (0.3)
  s16 m_sVolOMQC2F = 0;    // the multi-track player's centre to front (1.0)
  s16 m_sVolOSQVoice = 0;  // voice types (0.8)
  f32 debug_m_sVolOSQRear = 0.0f;  // the rear gain of the 3D pan
};

// The sound object, null before start-up and after shutdown.
extern VRBSound* g_pSound;

// The cue enable gate: the sound object exists and its master and effect
// switches are set.
bool vrb_sound_debug_menu_se();
// The OSQ scene gate: forced, or the attract loop preparing a game start, or
// the story-scene player idle (no player counts as idle).
bool test_check_osq_fnscene(bool force);

// Starts the middleware, the sound object and the cue front end, and queues
// every cue sheet: 1 when queued; 0 when the sound stays off (no memory, or
// already started).
int vrbSoundInit();
// One frame: the sound object's step, the cue front end's pass, the
// middleware's main step and the synthesiser's.
void vrbSoundExec();
// Stops and frees everything; the middleware goes down with it.
void vrbSoundFinish();
// True while the cue front end exists.
bool checkExecuteORVAudio();

// The middleware's reports: the synthesiser's errors ("err : %d" on standard
// error, no line end) and warnings ("ORV-AUDIO:WARNING %d" through the debug
// console and on standard error), the framework's messages (one line on
// standard output).
void err_callback(s32 code);
void warning_callback(s32 code);
void ap_err_func(void* object, const char* message);

// OSQ channel requests ------------------------------------------------------

// On the lowest free channel: 1 started, else 0.
int test_request_osq(const char* name, int tag, int spType, int volume, bool force);
// As test_request_osq behind the voice switch too; a name with a voice prefix
// plays as speaker type 3.
int test_request_osq_check_voice(const char* name, int tag, int spType, int volume, bool force);
// Speaker type 7 at a world position, on the lowest free channel.
int test_request3d_osq(const char* name, int tag, int volume, bool force,
                       const ov::_sSerial::_sVector3d& position);

// The sound test's current OSQ file name (at most 63 characters, "" at
// start), for the objects that play it on demand.
extern char debug_osq_file_name[64];

// Reserves the highest free channel: its index, or -1.
int test_get_osq_handle();
// Stops a reserved channel (0-10) and gives it back: 1, or 0 when it is not
// reserved.
int test_release_osq_handle(int index);
// Plays on a reserved channel: 1 started, else 0. An empty name stops the
// channel instead, whatever the gates say (1 when reserved).
int test_request_osq_locked(int index, const char* name, int tag, int spType, int volume, bool force);
int test_request3d_osq_locked(int index, const char* name, int tag, int volume, bool force,
                              const ov::_sSerial::_sVector3d& position);
// The world position of a channel's 3D pan: 1, or 0 for an index outside 0-10.
int test_update3d_pos(int index, const ov::_sSerial::_sVector3d& position);
// Reserved and starting or playing.
bool test_osq_check_play(int index);
// A reserved channel's volume: set (1, or 0), read (or 1 when not reserved).
int test_set_volume_ch(int index, int volume);
int test_get_volume_ch(int index);

// By name, on every channel whose name matches (the first min(n, length)
// characters, the whole name for n = 0): stop, set the volume (1 if any
// matched), or the volume of the first from channel 0 (1 when none).
int test_stop_se(const char* name, unsigned n);
int test_set_volume(const char* name, int volume, unsigned n);
int test_get_volume(const char* name, unsigned n);
// Stops every channel but the system sounds; reservations stay.
void test_stop_osq_all();

// System sounds ----------------------------------------------------------------

// A system sound on the highest free channel: 1, or 0.
int test_request_osq_system(const char* name, int volume);
// The coin (osq_table 205 at -20), credit (206 at -20) and start (207 at 0)
// sounds.
void request_system_sound_coin();
void request_system_sound_credit();
void request_system_sound_start();

// Music -------------------------------------------------------------------------

// Background music "data/osq/<name>": fade-out and fade-in in server runs
// (negative: 60), volume 0 or below (a positive one plays at 0). An empty
// name stops the music. 1, or 0 when refused.
int test_request_bgm(const char* name, int fadeOut, int fadeIn, int volume);
int test_stop_bgm();
// The music's name while it starts or plays (1); otherwise "_" followed by
// the last name, "_" alone without the sound object (0). `out` holds 66.
int vrbGetBGMName(char* out);
// Frames played, or the whole length in frames, of the piece that plays; -1.
int test_get_playtime_osqcs(bool total);

// A multi-track stream "data/osq/<name>" at a volume; an empty name stops it
// at once. 1, or 0 when refused.
int test_request_omq(const char* name, int volume);
// Stops the stream after a fade of `frames` frames, at once for 0 or less.
int test_stop_omq(int frames);
int test_set_volume_omq(int volume);
// Frames played (or the length) of a named file: an ".osq" name from the
// music player or the highest channel that played it last, an ".omq" name
// from the multi-track player's first track while it starts or plays; -1 for
// anything else and names of four characters or fewer.
int test_get_playtime(const char* name, bool total);
