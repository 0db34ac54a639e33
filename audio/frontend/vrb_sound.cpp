// The sound object: its creation with the fixed send levels, the channels'
// part of the frame step, the gates of the OSQ requests, and the shell's
// entry points (stand-ins).
#include "audio/frontend/vrb_sound.h"

#include <cmath>

#include "audio/middleware/osqt.h"
#include "audio/platform/vexaapi.h"
#include "engine/core/Debug.h"
#include "game/layout/FNScene.h"
#include "game/screens/AdvLoop.h"
#include "game/shell/GameState.h"

using ov::_sDebug;

VRBSound* g_pSound = nullptr;

namespace {

// 60 log2 of a gain: tenths of a decibel, cut toward zero.
s16 levelOf(f32 gain) { return static_cast<s16>(60.0f * std::log2(gain)); }

constexpr f32 kOsqRearGain = 0.3f;
constexpr f32 kOmqRearGain = 0.3f;
constexpr f32 kOmqCentreToFrontGain = 1.0f;
constexpr f32 kOsqVoiceGain = 0.8f;

const char* text(const char* name) { return name != nullptr ? name : ""; }

}  // namespace

VRBSound::VRBSound() { init(); }

void VRBSound::init() {
  const s32 preset = 0;
  VEXAAPI_SetGlobalEAXProperty(&EAXPROPERTYID_EAX40_FXSlot0, VEXAAPI_FXSLOT_PRESET, &preset, sizeof preset);
  m_sVolOSQRear = levelOf(kOsqRearGain);
  m_sVolOMQRear = levelOf(kOmqRearGain);
  m_sVolOMQC2F = levelOf(kOmqCentreToFrontGain);
  m_sVolOSQVoice = levelOf(kOsqVoiceGain);
  debug_m_sVolOSQRear = kOsqRearGain;
}

void VRBSound::exec() {
  for (SoundOSQ& ch : m_osq) {
    if (ch.m_pTalk == nullptr) continue;
    if (!ch.m_bRouted) {
      ch.set_sp_routing(*this);
    } else if (ch.m_iSpType == OSQ_SP_3D) {
      ch.set_pan_3d(debug_m_sVolOSQRear);
    }
    if (ch.m_bSystem) {
      // A system sound frees its channel in the step that finds it ended.
      if (!ch.sounding()) ch.m_bLock = ch.m_bSystem = 0;
    } else if (g_bContinuePause) {
      if (ch.sounding() && !ch.m_bPaused) {
        OSQT_Pause(ch.m_pTalk, 1);
        ch.m_bPaused = 1;
      }
    } else if (ch.m_bPaused) {
      OSQT_Pause(ch.m_pTalk, 0);
      ch.m_bPaused = 0;
    }
  }
}

int VRBSound::lowest_free() const {
  for (int i = 0; i < kOsqChannels; i++)
    if (m_osq[i].is_free()) return i;
  return -1;
}

int VRBSound::highest_free() const {
  for (int i = kOsqChannels - 1; i >= 0; i--)
    if (m_osq[i].is_free()) return i;
  return -1;
}

bool vrb_sound_debug_menu_se() { return g_pSound != nullptr && g_pSound->m_bEnable && g_pSound->m_bEnableSE; }

bool test_check_osq_fnscene(bool force) {
  if (force || (pAdvLoop != nullptr && pAdvLoop->m_bPreparing)) return true;
  return g_pFNScene == nullptr || g_pFNScene->m_bIdle;
}

void vrbSoundInit() { _sDebug::putConsole("[vrbAudio] dbg: vrbSoundInit"); }

void vrbSoundExec() {}

void vrbSoundFinish() { _sDebug::putConsole("[vrbAudio] dbg: vrbSoundFinish"); }

void test_request_omq(const char* name, int flag) {
  _sDebug::putConsole("[vrbAudio] dbg: test_request_omq(\"%s\", %d)", text(name), flag);
}

void test_request_bgm(const char* name, int fadeOut, int fadeIn, int value) {
  _sDebug::putConsole("[vrbAudio] dbg: test_request_bgm(\"%s\", %d, %d, %d)", text(name), fadeOut, fadeIn, value);
}
