// The game's sound front end: the calls the game shell, the coin handler and
// the loops make of the audio subsystem (start, per-frame step, shutdown,
// system sounds, the effect send preset, named OSQ and OMQ streams,
// background music, stop-all and the release of the cue sheets).
//
// Stand-in: what it leaves out. Nothing is played or loaded: every call
// reports itself on the engine console at debug level ("[vrbAudio] dbg: ...")
// and does nothing else; vrbSoundExec, called every frame, reports nothing.
// The calls are accepted in any order, before vrbSoundInit and after
// vrbSoundFinish included, with null names taken as empty ones.
// vrbAudio_delete_csb_data answers true at once (there is nothing to wait
// for), so a shutdown from attract or play can finish. The cue requests with
// handle limits, 3D panning against the seat, voices and the middleware's
// start-up come with the audio subsystem.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"

// Starts the audio middleware and the cue front end.
void vrbSoundInit();
// The per-frame audio step.
void vrbSoundExec();
// Shuts audio down.
void vrbSoundFinish();

// The coin and credit system sounds, on a free channel, kept by stop-all.
void request_system_sound_coin();
void request_system_sound_credit();
// The effect send preset; -1 with level 0 restores the default send.
void setSoundEffectPriset(vud::Long preset, float level);
// A named OSQ file as a locked system sound.
void test_request_osq_system(const char* name, int flag);
// A multi-track stream; an empty name stops it.
void test_request_omq(const char* name, int flag);
// Background music "data/osq/<name>" with fade-out, fade-in and a third
// value for the cue player; an empty name stops the music at once.
void test_request_bgm(const char* name, int fadeOut, int fadeIn, int value);
// Stops every OSQ channel except the system sounds.
void test_stop_osq_all();
// Stops every cue player.
void vrbAudio_stop_all();
// Stops the cue players and destroys the cue sheets once no voice plays and
// no load is pending: true when done, false to be called again next frame.
bool vrbAudio_delete_csb_data();
