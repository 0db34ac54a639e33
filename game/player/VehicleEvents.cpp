// The vehicle's stage-event receivers, its engine loops, one-shots and
// footsteps, the water waves it writes into the shader frame and the debug
// hooks.
//
// The bank manager's header comes before the window-system names that the
// presentation headers bring in.
#include "game/shell/BankManager.h"

#include <bit>

#include "audio/frontend/vrb_audio.h"
#include "audio/frontend/vrb_sound.h"
#include "game/enemy/EnemyManager.h"
#include "game/player/Vehicle.h"
#include "game/presentation/LightManager.h"
#include "game/presentation/LightScattering.h"
#include "game/presentation/Shader.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/debug/DebugContext.h"
#include "game/stage/EventModule.h"

// Turns stage events into changes of the vehicle, the shader, the lights and the sound. Each
// receiver holds one command and its parameter words; takeVehicleEvents() takes the command and
// sets it back to idle, so an event acts once, and the caller then reads the words. Sound events
// pick an engine loop from the table of the current kind, a one-shot and a footstep set;
// footstep() later plays that set by counting calls in which the vehicle moved. The loop index and
// the engine channel persist between events, and soundEngineStop() resets the index but keeps the
// channel.
const char* const sound_label_vehicle[kSoundLoops] = {"",
                                                      "car_lowspeed.osq",
                                                      "car_midspeed.osq",
                                                      "car_highspeed.osq",
                                                      "car_hillclimb.osq",
                                                      "car_downhill.osq",
                                                      "car_downhill2.osq"};
const char* const sound_label_boat[kSoundLoops] = {"",
                                                   "boat_high_speed.osq",
                                                   "boat_low_speed.osq",
                                                   "boat_revers.osq",
                                                   "boat_run.osq",
                                                   "boat_run_stop.osq",
                                                   "boat_start_run.osq"};
// The length must agree with the size loopsOf() gives for the tube, since sound_loop_osq() has no
// other upper bound on its index.
const char* const sound_label_tube[2] = {"", "stream.osq"};
const char* const sound_label_heli[kSoundLoops] = {"",
                                                   "cockpit_heli_sound.osq",
                                                   "heli_fly.osq",
                                                   "heli_fly_down.osq",
                                                   "heli_fly_up.osq",
                                                   "heli_power_down.osq",
                                                   "heli_power_up.osq"};
const char* const sound_label_1shot[3] = {"", "rev_on.osq", "rev_off.osq"};

// Row 0 is never sounded.
const FootstepRow sound_1shot_table[kFootstepRows] = {
    {0x00FF0B00, 0x00FF0B00, 0},  {0x00FF0B00, 0x00FF0B00, 45}, {0x00FF0B07, 0x00FF0B07, 60},
    {0x00FF0B0E, 0x00FF0B0E, 75}, {0x00FF0B13, 0x00FF0B13, 30}, {0x00FF0C00, 0x00FF0C00, 20},
    {0x00FF0C1B, 0x00FF0C1B, 15}, {0x00FF0C0E, 0x00FF0C0E, 60}, {0x00FF0C00, 0x00FF0C00, 20},
    {0x00FF0C00, 0x00FF0C00, 15}, {0x00FF0C00, 0x00FF0C00, 30}, {0x04680300, 0x04680301, 30},
};

namespace {

// Water-wave presets: W1-W4 the scroll speeds, W5-W14 the wave parameters,
// in the shader frame's order; a preset without values changes nothing.
struct WaterPreset {
  // False makes getWaterWavePreset() return null, as for presets 4, 8 and 9, so the shader keeps
  // the wave it had.
  bool used;
  // setWaterWave() reads these by position: 0-3 speeds, 4-7 pixel data 1, 8 vertex data W, 9-12
  // pixel data 0, 13 vertex data X. Moving a value here means changing the copy there.
  f32 w[14];
};
constexpr int kWaterPresets = 13;
constexpr WaterPreset kWater[kWaterPresets] = {
    {true, {0.001f, 0.0005f, -0.001f, -0.0005f, 0.3f, 0.6f, 0.1f, 0.2f, 0.2f, 0.2f, 4, 0.6f, 0.9f, 0.2f}},
    {true, {0.001f, 0.0004f, -0.001f, -0.0004f, 0, 0.2f, 0.2f, 0.3f, 0.08f, 1, 5, 0.1f, 0.2f, 0.1f}},
    {true, {0.002f, 0.001f, 0.003f, 0.002f, 0, 0, 1, 0.2f, 0.3f, 4, 5, 0.1f, 0.2f, 0.1f}},
    {true, {0.001f, 0.0005f, 0.002f, 0.001f, 0.14f, 1, 1, 0.3f, 0.4f, 0.2f, 4, 0.1f, 0.6f, 0.1f}},
    {false, {}},
    {true, {0.008f, 0.003f, 0.006f, 0.004f, 0.3f, 0.6f, 0.1f, 0.2f, 0.24f, 0.8f, 4, 0.1f, 0.9f, 0}},
    {true, {0.001f, 0.0005f, 0.002f, 0.001f, 0.3f, 1, 0, 0.2f, 0.24f, 0.1f, 8, 0.1f, 0.7f, 0.1f}},
    {true, {0.002f, 0.001f, 0.002f, 0.001f, 1, 0.6f, 0.1f, 0.2f, 0.2f, 1.5f, 10, 0.1f, 0.2f, 0.2f}},
    {false, {}},
    {false, {}},
    {true, {0.015f, 0.005f, 0.01f, 0.003f, 1, 0.6f, 0.1f, 0.2f, 0.2f, 1.5f, 10, 0.1f, 0.2f, 0.2f}},
    {true, {0.0012f, 0.0008f, 0.001f, 0.0004f, 1, 0.6f, 0.1f, 0.2f, 0.2f, 1.5f, 10, 0.1f, 0.2f, 0.2f}},
    {true, {-0.001f, 0, 0, 0.001f, 0.3f, 0.6f, 0.1f, 0.2f, 0.24f, 0.8f, 4, 0.1f, 0.9f, 0}},
};

// The receiver's command, set back to idle; idle without a receiver.
s32 takeVehicleEvents(VRBEventModule* receiver) {
  if (receiver == nullptr) return VRBEventModule::IDLE;
  // Only the command is cleared. The parameter words stay in the receiver, which is why callers
  // can read p[] after this returns.
  const s32 command = receiver->command;
  receiver->command = VRBEventModule::IDLE;
  return command;
}

constexpr s32 kCommandHold = 3;
constexpr int kBoatCrashLoop = 5;

// The engine loops of a kind and their number (none for the kinds without).
struct LoopSet {
  const char* const* names;
  // Counts entry 0 as well, so the valid indices are 0 to size - 1. A size of 0 rejects every
  // index before the null names can be read.
  int size;
};
LoopSet loopsOf(s32 kind) {
  switch (kind) {
    case acpVehicle::KIND_JEEP:
      return {sound_label_vehicle, kSoundLoops};
    case acpVehicle::KIND_BOAT:
      return {sound_label_boat, kSoundLoops};
    case acpVehicle::KIND_TUBE:
      return {sound_label_tube, 2};
    case acpVehicle::KIND_HELI:
      return {sound_label_heli, kSoundLoops};
    default:
      return {nullptr, 0};
  }
}

}  // namespace

const f32* getWaterWavePreset(int preset) {
  // The range test has to come first, as it guards the table read. The returned pointer is into
  // the constant table and stays valid for the whole run.
  if (preset < 0 || preset >= kWaterPresets || !kWater[preset].used) return nullptr;
  return kWater[preset].w;
}

void setWaterWave(int mode, int preset) {
  const f32* w = getWaterWavePreset(preset);
  // Any mode but 1, an unused preset or an absent shader leaves the frame untouched; values are
  // never partly written.
  if (mode != 1 || w == nullptr || g_pShader == nullptr) return;
  acpShader& s = *g_pShader;
  for (int i = 0; i < 4; ++i) s.m_fWaterWaveSpeed[i] = w[i];
  for (int i = 0; i < 4; ++i) s.m_fWaterPixelData1[i] = w[4 + i];
  s.m_fWaterVertexData1W = w[8];
  for (int i = 0; i < 4; ++i) s.m_fWaterPixelData0[i] = w[9 + i];
  s.m_fWaterVertexData1X = w[13];
}

void acpVehicle::check_event() {
  const s32 command = takeVehicleEvents(m_pEventVehicle);
  if (command == VRBEventModule::COMMAND_FIRE) {
    // Words 4 and 5 carry floats.
    setTgtSpeed(std::bit_cast<f32>(m_pEventVehicle->p[4]), std::bit_cast<f32>(m_pEventVehicle->p[5]));
  } else if (command == kCommandHold) {
    // Stored as sent, without a range check; the word is an integer here, unlike the float words
    // of the fire command.
    m_iHold = m_pEventVehicle->p[0];
  }
}

void acpVehicle::check_shader_event() {
  if (takeVehicleEvents(m_pEventShader) == VRBEventModule::COMMAND_FIRE) {
    // Word 0 selects the effect and word 1 is its integer argument: a preset number, a fade length
    // in frames or a light event.
    const s32 value = m_pEventShader->p[1];
    switch (m_pEventShader->p[0]) {
      case 1:
        setWaterWave(1, value);
        break;
      case 2:
        if (g_pShader != nullptr) {
          acpShader& s = *g_pShader;
          const f32 target = std::bit_cast<f32>(m_pEventShader->p[4]);
          s.m_fSpotLengthTarget = target;
          if (value > 0) {
            s.m_iSpotFadeFrames = value;
            // The step covers the distance still left from the present length, so a new event can
            // redirect a fade midway: from 40 to a target of 100 over 30 frames gives 2 a frame.
            s.m_fSpotLengthStep = (target - s.m_fSpotLengthSub) / static_cast<f32>(value);
          } else {
            // No frames to fade over: the spot takes its target at once
            // instead of stepping by a division by zero.
            s.m_iSpotFadeFrames = 0;
            s.m_fSpotLengthStep = 0.0f;
            s.m_fSpotLengthSub = target;
          }
        }
        break;
      case 3:
        if (g_pAcpMain != nullptr && g_pAcpMain->m_pLightManager != nullptr) {
          g_pAcpMain->m_pLightManager->setStageEvent(value);
        }
        break;
      default:
        break;
    }
  }
  // The command is taken before the shader pointers are tested, so it is spent even when there is
  // no light scattering to receive it.
  if (takeVehicleEvents(m_pEventShaderLS) == VRBEventModule::COMMAND_FIRE && g_pShader != nullptr &&
      g_pShader->m_pLightScattering != nullptr) {
    g_pShader->m_pLightScattering->setParamTbl(m_pEventShaderLS->p[0], m_pEventShaderLS->p[1]);
  }
}

void acpVehicle::sound() {
  if (takeVehicleEvents(m_pEventSound) != VRBEventModule::COMMAND_FIRE) return;
  // One event carries all three choices. A negative loop or one-shot index leaves that sound
  // alone, but a footstep set of 0 or below turns the footsteps off.
  sound_loop_osq(m_pEventSound->p[0]);
  sound_1shot_osq(m_pEventSound->p[1]);
  sound_loop_audio(m_pEventSound->p[2]);
}

void acpVehicle::sound_loop_osq(int index) {
  if (index < 0) return;
  const LoopSet set = loopsOf(m_iKind);
  // Stands before the repeat test below, so each event with loop 5 sounds the crash again even
  // when that loop is already the current one.
  if (m_iKind == KIND_BOAT && index == kBoatCrashLoop) test_request_osq("boat_crash.osq", -1, 0, 0, false);
  // Asking for the current loop again does nothing, so it is not restarted. Kinds without loops,
  // such as the walk, have size 0 and always leave here.
  if (index >= set.size || index == m_iLoopIndex) return;
  // The channel is fetched on first need and then kept, so a new loop goes to the same channel as
  // the one before it.
  if (m_iEngineChannel < 0) m_iEngineChannel = test_get_osq_handle();
  // A refused request keeps the old index, so the next event naming this
  // loop tries again.
  if (test_request_osq_locked(m_iEngineChannel, set.names[index], -1, 1, 0, false)) m_iLoopIndex = index;
}

void acpVehicle::sound_1shot_osq(int index) {
  const u32 j = static_cast<u32>(index);
  // As unsigned, a negative index becomes huge (-1 is 4294967295), so one comparison rejects both
  // ends.
  if (j < 3) test_request_osq(sound_label_1shot[j], -1, 0, 0, false);
}

void acpVehicle::sound_loop_audio(int set) {
  // Only the upper end is checked, to keep footstep() inside its table; zero and negatives are let
  // through because footstep() treats them as silence. The running count is kept, so after a
  // change to a shorter interval the next step can sound at once.
  if (set <= kFootstepRows - 1) m_iFootstepSet = set;
}

void acpVehicle::footstep() {
  if (m_iFootstepSet <= 0) return;
  const FootstepRow& row = sound_1shot_table[m_iFootstepSet];
  // Tested before the count moves. With an interval of 45, the call that sounds also counts 1 if
  // the vehicle is moving, so steps repeat every 45 moving calls.
  if (m_iFootstepCount >= row.interval) {
    // The side flips between 0 and 1 after each step. Only the last row has different cues for the
    // two; in the others both sides sound alike.
    vrbAudio_request_add_base(m_iFootstepSide == 1 ? row.cueB : row.cueA, 0, false);
    m_iFootstepCount = 0;
    m_iFootstepSide = 1 - m_iFootstepSide;
  }
  // The count stands still while the distance does not change or the continue pause is on, so a
  // stopped vehicle resumes its stride where it left off.
  if (m_fDistanceLast != m_fDistance && !g_bContinuePause) ++m_iFootstepCount;
}

void acpVehicle::soundEngineStop() {
  if (m_iEngineChannel >= 0) test_request_osq_locked(m_iEngineChannel, "", -1, 0, 0, false);
  // No valid loop has index -1, so the next sound event can start the same loop again instead of
  // being dropped as a repeat.
  m_iLoopIndex = -1;
  m_iFootstepCount = 0;
}

// The four hooks differ only in the formation number, 0 to 3, and ignore their argument.
void set_VehicleTestFRONT(void*) { gEnemyManager_setAttackPositionFormation(0, -1.0f); }
void set_VehicleTestBACK(void*) { gEnemyManager_setAttackPositionFormation(1, -1.0f); }
void set_VehicleTestSIDEL(void*) { gEnemyManager_setAttackPositionFormation(2, -1.0f); }
void set_VehicleTestSIDER(void*) { gEnemyManager_setAttackPositionFormation(3, -1.0f); }

void set_VehicleTestZero(void*) {
  // Not all zero despite the name: the camera offset is set to -21 in y, and only the two angles
  // are cleared.
  g_ctxDebug.m_vCameraOffset = {0.0f, -21.0f, 0.0f};
  g_ctxDebug.m_fCameraAngleA = 0.0f;
  g_ctxDebug.m_fCameraAngleB = 0.0f;
}
