// The sound object: its creation with the fixed send levels and its frame
// step, the gates of the OSQ requests; the shell's entry points that start,
// step and stop the whole of the sound.
#include "audio/frontend/vrb_sound.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "audio/middleware/omqp.h"
#include "audio/middleware/osq_linux.h"
#include "audio/middleware/osqcs.h"
#include "audio/middleware/osqm.h"
#include "audio/middleware/osqt.h"
#include "audio/synth/orv_heap.h"
#include "audio/synth/orvau.h"
#include "base/platform/Platform.h"
#include "audio/platform/vexaapi.h"
#include "engine/core/Debug.h"
#include "game/layout/FNScene.h"
#include "game/screens/AdvLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/debug/Console.h"

using ov::_sDebug;

VRBSound* g_pSound = nullptr;

namespace {

// 60 log2 of a gain: tenths of a decibel, cut toward zero.
s16 levelOf(f32 gain) { return static_cast<s16>(60.0f * std::log2(gain)); }

constexpr f32 kOsqRearGain = 0.3f;
constexpr f32 kOmqRearGain = 0.3f;
constexpr f32 kOmqCentreToFrontGain = 1.0f;
constexpr f32 kOsqVoiceGain = 0.8f;

void* engineBlock(size_t alignment, size_t size) { return vud::Platform::raw_memalign(alignment, size); }
VRBSoundAllocator s_allocate = engineBlock;

}  // namespace

void vrbSoundSetAllocator(VRBSoundAllocator allocate) { s_allocate = allocate != nullptr ? allocate : engineBlock; }

void* vrbSoundAllocate(size_t alignment, size_t size) { return s_allocate(alignment, size); }

void vrbSoundFree(void* block) {
  if (block != nullptr) vud::Platform::raw_free(block);
}

VRBSound::VRBSound() {
  // The multi-track routing needs the levels init() stores later.
  if (m_bgm.create()) m_omq.create(levelOf(kOmqRearGain), levelOf(kOmqCentreToFrontGain));
  init();
}

VRBSound::~VRBSound() {
  m_omq.destroy();
  m_bgm.destroy();
}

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
  m_omq.fade_step();
  m_bDebugMenuLoaded = 1;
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

// Start-up, frame step and shutdown ------------------------------------------

namespace {

constexpr size_t kHeapSize = 167772160;  // 160 MiB
constexpr s32 kVoices = 32;
constexpr s32 kVoiceBufferSize = 1572864;
constexpr s32 kMaxProcessingTime = 6000;  // microseconds of synthesiser work a frame

void* heap_ptr = nullptr;
_orvheap_obj* heap = nullptr;
bool s_running = false;

// The middleware in the order it comes up, on the heap block.
void middlewareUp() {
  heap = orvHeap_Create(heap_ptr, static_cast<u32>(kHeapSize));
  OrvAuInitParameter parameter = {heap, 0, kVoices, kVoiceBufferSize, 0, 0};
  orvAu_SetupInitializeParameter_TALLFORGE(&parameter);
  orvAu_Initialize();
  orvAu_SetupErrCallback(err_callback);
  orvAu_SetupWarningCallback(warning_callback);
  orvAu_SetMaxProcessingTime_TALLFORGE(kMaxProcessingTime);
  OSQLINUX_SetupFileSystem(nullptr);
  // A framework the program's file access set up earlier decides: the
  // start-up only counts it (code 0 would add the threads to one without).
  const s32 early = OSQM_GetFramework();
  OSQM_SetupFramework(early == OSQM_FRAMEWORK_NOTHRD ? OSQM_FRAMEWORK_NOTHRD : 0, nullptr);
  OSQT_Init();
  OMQP_Init();
  OSQCS_Init();
  OSQM_SetCbErr(ap_err_func, nullptr);
  // The voice highlight of the music library.
  OSQCS_SetVhlDecTime(30);
  OSQCS_SetVhlIncTime(60);
  OSQCS_SetVhlDecVol(120);
  OSQCS_EnableVhl();
}

// The middleware down in the reverse order, and the heap block freed.
void middlewareDown() {
  OSQCS_Finish();
  OMQP_Finish();
  OSQT_Finish();
  OSQM_ShutdownFramework();
  OSQLINUX_ShutdownSound();
  orvAu_Finalize();
  OSQLINUX_ShutdownFileSystem();
  orvHeap_Finalize();
  heap = nullptr;
  vrbSoundFree(heap_ptr);
  heap_ptr = nullptr;
}

void destroySound(VRBSound* sound) {
  if (sound == nullptr) return;
  sound->~VRBSound();
  vrbSoundFree(sound);
}

}  // namespace

int vrbSoundInit() {
  if (s_running) {
    g_dbgConsole.errPrintf("sound: already started\n");
    return 0;
  }
  orvHeap_Initialize();
  heap_ptr = vrbSoundAllocate(64, kHeapSize);
  if (heap_ptr == nullptr) {
    orvHeap_Finalize();
    vud::Platform::diagnosis(vud::EL_ERROR, "[vrbSound] err: no memory for the audio heap (%zu bytes); the sound is off.\n",
                             kHeapSize);
    return 0;
  }
  middlewareUp();
  void* block = vrbSoundAllocate(alignof(VRBSound), sizeof(VRBSound));
  VRBSound* sound = block != nullptr ? new (block) VRBSound : nullptr;
  if (sound == nullptr || !sound->players_ready()) {
    destroySound(sound);
    middlewareDown();
    vud::Platform::diagnosis(vud::EL_ERROR, "[vrbSound] err: no memory for the sound object; the sound is off.\n");
    return 0;
  }
  g_pSound = sound;
  s_running = true;
  vrbAudioInit();
  return vrbAudioSetLoadList(0, 0) ? 1 : 0;
}

void vrbSoundExec() {
  if (g_pSound != nullptr) g_pSound->exec();
  vrbAudioExec();
  OSQM_ExecMain();
  if (test_sound != nullptr) orvAu_ExecuteMain();
}

void vrbSoundFinish() {
  // Only what start-up made: a sound object or front end a caller made
  // itself stays the caller's.
  if (!s_running) return;
  if (g_pSound != nullptr) {
    destroySound(g_pSound);
    g_pSound = nullptr;
  }
  if (test_sound != nullptr) vrbAudioFinish();
  middlewareDown();
  s_running = false;
}

bool checkExecuteORVAudio() { return test_sound != nullptr; }

void err_callback(s32 code) { std::fprintf(stderr, "err : %d", static_cast<int>(code)); }

void warning_callback(s32 code) {
  g_dbgConsole.errPrintf("ORV-AUDIO:WARNING %d\n", static_cast<int>(code));
  std::fprintf(stderr, "ORV-AUDIO:WARNING %d\n", static_cast<int>(code));
}

void ap_err_func(void* /*object*/, const char* message) { std::puts(message != nullptr ? message : ""); }
