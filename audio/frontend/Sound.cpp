/*
 * Turns every sound request except the per-frame step into one debug line on the engine console.
 * The functions share no state and call nothing but the console and a helper for names, so no call
 * depends on an earlier one.
 */
#include "audio/frontend/Sound.h"

#include "engine/core/Debug.h"

using ov::_sDebug;

namespace {

// Maps a null name to an empty string, because a null pointer must not reach a %s conversion.
const char* text(const char* name) { return name != nullptr ? name : ""; }

}  // namespace

void vrbSoundInit() { _sDebug::putConsole("[vrbAudio] dbg: vrbSoundInit"); }

void vrbSoundExec() {}

void vrbSoundFinish() { _sDebug::putConsole("[vrbAudio] dbg: vrbSoundFinish"); }

void request_system_sound_coin() { _sDebug::putConsole("[vrbAudio] dbg: request_system_sound_coin"); }

void request_system_sound_credit() { _sDebug::putConsole("[vrbAudio] dbg: request_system_sound_credit"); }

// The casts give each argument the type its conversion reads, int for %d and double for %g.
void setSoundEffectPriset(vud::Long preset, float level) {
  _sDebug::putConsole("[vrbAudio] dbg: setSoundEffectPriset(%d, %g)", static_cast<int>(preset),
                      static_cast<double>(level));
}

void test_request_osq_system(const char* name, int flag) {
  _sDebug::putConsole("[vrbAudio] dbg: test_request_osq_system(\"%s\", %d)", text(name), flag);
}

void test_request_omq(const char* name, int flag) {
  _sDebug::putConsole("[vrbAudio] dbg: test_request_omq(\"%s\", %d)", text(name), flag);
}

void test_request_bgm(const char* name, int fadeOut, int fadeIn, int value) {
  _sDebug::putConsole("[vrbAudio] dbg: test_request_bgm(\"%s\", %d, %d, %d)", text(name), fadeOut, fadeIn, value);
}

void test_stop_osq_all() { _sDebug::putConsole("[vrbAudio] dbg: test_stop_osq_all"); }

void vrbAudio_stop_all() { _sDebug::putConsole("[vrbAudio] dbg: vrbAudio_stop_all"); }

bool vrbAudio_delete_csb_data() {
  _sDebug::putConsole("[vrbAudio] dbg: vrbAudio_delete_csb_data");
  return true;
}
