#include "audio/frontend/vrb_sound.h"

#include "engine/core/Debug.h"

using ov::_sDebug;

VRBSound* g_pSound = nullptr;

namespace {

const char* text(const char* name) { return name != nullptr ? name : ""; }

}  // namespace

bool vrb_sound_debug_menu_se() { return g_pSound != nullptr && g_pSound->m_bEnable && g_pSound->m_bEnableSE; }

void vrbSoundInit() { _sDebug::putConsole("[vrbAudio] dbg: vrbSoundInit"); }

void vrbSoundExec() {}

void vrbSoundFinish() { _sDebug::putConsole("[vrbAudio] dbg: vrbSoundFinish"); }

void request_system_sound_coin() { _sDebug::putConsole("[vrbAudio] dbg: request_system_sound_coin"); }

void request_system_sound_credit() { _sDebug::putConsole("[vrbAudio] dbg: request_system_sound_credit"); }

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
