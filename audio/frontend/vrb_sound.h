// The game's sound front end: the calls the game shell, the coin handler and
// the loops make of the audio subsystem (start, per-frame step, shutdown,
// system sounds, named OSQ and OMQ streams and background music), and the
// sound object g_pSound whose switches gate every request. The cue requests,
// their stops, the effect send preset and the release of the cue sheets are
// the cue front end's (vrb_audio.h, included here).
//
// Stand-in: what it leaves out.
//  - VRBSound holds only its switches (all on but the console echo) and the
//    debug fields: no OSQ channels, music or multi-track players, and no
//    effect-slot write or fixed send levels of its init. Nothing creates it
//    yet: the game's start-up does not run, so every cue request is refused
//    until a caller (a test) creates one.
//  - vrbSoundInit/Exec/Finish and the OSQ, OMQ, music and system-sound calls
//    report themselves on the engine console at debug level ("[vrbAudio] dbg:
//    ...") and do nothing else; vrbSoundExec reports nothing. They are
//    accepted in any order, with null names taken as empty ones. The
//    middleware's start-up, the cue front end's creation and its frame pass
//    inside vrbSoundExec come with the sound start-up.
//
// Main thread only.
#pragma once

#include "audio/frontend/vrb_audio.h"
#include "base/platform/Types.h"

class VRBSound {
 public:
  // Every switch set but the console echo and the spare byte; debug fields 0.
  VRBSound() = default;
  VRBSound(const VRBSound&) = delete;
  VRBSound& operator=(const VRBSound&) = delete;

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
};

// The sound object, null before start-up and after shutdown.
extern VRBSound* g_pSound;

// The cue enable gate: the sound object exists and its master and effect
// switches are set.
bool vrb_sound_debug_menu_se();

// Starts the audio middleware and the cue front end.
void vrbSoundInit();
// The per-frame audio step.
void vrbSoundExec();
// Shuts audio down.
void vrbSoundFinish();

// The coin and credit system sounds, on a free channel, kept by stop-all.
void request_system_sound_coin();
void request_system_sound_credit();
// A named OSQ file as a locked system sound.
void test_request_osq_system(const char* name, int flag);
// A multi-track stream; an empty name stops it.
void test_request_omq(const char* name, int flag);
// Background music "data/osq/<name>" with fade-out, fade-in and a third
// value for the cue player; an empty name stops the music at once.
void test_request_bgm(const char* name, int fadeOut, int fadeIn, int value);
// Stops every OSQ channel except the system sounds.
void test_stop_osq_all();
