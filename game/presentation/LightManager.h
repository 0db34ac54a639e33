// acpLightManager: the game's lights, and the light-parameter table.
//
// Every model is lit by two directional engine lights (kind 1): the main
// light in engine slot 1, which follows the sun of the light scattering
// while the sun flag is set, and the camera light in slot 2, which sits at
// the current camera and shines 15 degrees right of and 30 degrees below its
// view. Slots 3 and 4 hold two more lights that stay disabled. Six colour
// records feed the lights: the main light takes its three at every sun
// update, the camera light its three at every exec. The engine takes the
// ambient colour from the first active light, so the main ambient record is
// the scene's ambient.
//
// Lighting presets are the 44 rows of llp, one per story moment of a stage;
// setLightParams applies one to the lights' colours and the north angle, to
// the shader frame's tone and spot-light values and to the light scattering.
// setStageDefault and setStageEvent set fixed colour sets.
//
// Ownership: the main object owns the manager (acpMain::m_pLightManager),
// the manager its four lights. Angles are radians; positions world units.
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Vector.h"
#include "engine/runtime/Light.h"
#include "game/presentation/LightScattering.h"

class acpLightManager {
 public:
  static constexpr int kSubLights = 3;
  // The colour records, in order.
  enum : int { MAIN_DIFFUSE, MAIN_AMBIENT, MAIN_SPECULAR, SUB_DIFFUSE, SUB_AMBIENT, SUB_SPECULAR, COLOR_NUM };

  // Creates the four lights and registers them as kind 1 in slots 1 to 4.
  acpLightManager();
  // Takes the lights out of the engine's tables and deletes them.
  ~acpLightManager();
  acpLightManager(const acpLightManager&) = delete;
  acpLightManager& operator=(const acpLightManager&) = delete;

  // North angle 0, the default lights, stage 0's colours.
  void init();
  // Per frame, after the cameras: the main light on the sun while the sun
  // flag is set, then the camera light at the current camera.
  void exec();
  // Stores the sun's azimuth and its elevation, the latter at most -pi/4 (a
  // NaN or higher elevation becomes -pi/4, so the sun stays at least 45
  // degrees up), and places the main light.
  void setSunLight(float azimuth, float elevation);
  // The main light 5000 units away towards the sun (azimuth a, elevation e:
  // (sin a cos e, -sin e, cos a cos e)), shining at the origin, with the
  // main colour records.
  void calcSunLight();
  // The camera light enabled, at the current camera's position, shining
  // along its view turned 15 degrees right and 30 down, with the sub colour
  // records. Without a camera manager or a current camera the light keeps
  // its place.
  void calcCamLight();
  // Main light on, every colour record white, sun flag off; every light at
  // (0, 1000, 0) shining down with the record colours; the sub lights off.
  void setDefaultLight();
  // The colour records of a stage (and area), and its water-wave preset and
  // spot fade in the shader frame when that exists (see the .cpp's table).
  void setStageDefault(int stage, int area);
  // The base colour set; the event number has no effect.
  void setStageEvent(int event);

  ov::_sLight* m_pMainLight = nullptr;
  ov::_sLight* m_pSubLight[kSubLights] = {};  // the first is the camera light
  ov::_sSerial::_sVector4d m_color[COLOR_NUM] = {};
  bool m_bSun = false;  // set while a light scattering exists
  f32 m_fSunAzimuth = 0;
  f32 m_fSunElevation = 0;
  f32 m_fNorthAngle = 0;  // the stage's yaw from the last setLightParams
};

// The main object's light manager, or null (no main object or no manager).
acpLightManager* getGameLightManager();

// One lighting preset.
struct VRB_LIGHT_PARAM {
  ov::_sSerial::_sVector4d main_difcol;
  ov::_sSerial::_sVector4d main_ambcol;  // the scene's ambient
  ov::_sSerial::_sVector4d main_specol;
  ov::_sSerial::_sVector4d sub_difcol;  // the camera light
  ov::_sSerial::_sVector4d sub_ambcol;
  ov::_sSerial::_sVector4d sub_specol;
  f32 tone_rate;
  f32 tone_key;
  f32 spot_angle_add;
  f32 spot_angle_mul;
  f32 spot_angle_max;
  f32 spot_angle_pow;
  f32 spot_length_sub;
  f32 spot_length_mul;
  f32 spot_length_pow;
  LSParam ls;
};
static_assert(sizeof(VRB_LIGHT_PARAM) == 52 * 4, "a row is 52 words");

// The rows of llp by name: stage, then the moment of the stage.
#define VRB_LIGHT_PARAM_ROWS(X) \
  X(LLP_ST1_INTRO)              \
  X(LLP_ST1_OPENING_A)          \
  X(LLP_ST1_GAME_START)         \
  X(LLP_ST1_ACTION1_A)          \
  X(LLP_ST1_ACTION1_END)        \
  X(LLP_ST1_ACTION2_A)          \
  X(LLP_ST1_BOSS)               \
  X(LLP_ST1_ACTION3_A)          \
  X(LLP_ST1_ACTION3_CD)         \
  X(LLP_ST1_MAP_SELECT)         \
  X(LLP_ST2_TITLE)              \
  X(LLP_ST2_OPENING)            \
  X(LLP_ST2_GAME_START)         \
  X(LLP_ST2_ACTION1_JK)         \
  X(LLP_ST2_ON_THE_DECK)        \
  X(LLP_ST2_GAME_RESTART)       \
  X(LLP_ST3_OPENING)            \
  X(LLP_ST3_GAME_START)         \
  X(LLP_ST3_IN_ROOM_B)          \
  X(LLP_ST3_ACTION1_END)        \
  X(LLP_ST3_VALLEY)             \
  X(LLP_ST3_VALLEY_END)         \
  X(LLP_ST3_ACTION3_A)          \
  X(LLP_ST3_ACTION3_END)        \
  X(LLP_ST3_HELI)               \
  X(LLP_ST3_HELI_END)           \
  X(LLP_ST3_ENDING_A)           \
  X(LLP_ST3_ENDING_B)           \
  X(LLP_ST3_ENDING_C)           \
  X(LLP_ST5_OPENING)            \
  X(LLP_ST5_GAME_START)         \
  X(LLP_ST5_ACTION1_END)        \
  X(LLP_ST5_ACTION2)            \
  X(LLP_ST5_ZOU_HOUSE)          \
  X(LLP_ST5_ACTION2_B)          \
  X(LLP_ST5_ACTION2_END)        \
  X(LLP_ST5_HELIPORT)           \
  X(LLP_ST5_HELIPORT_END)       \
  X(LLP_ST5_ENDING_E1)          \
  X(LLP_ST5_ENDING_E2)          \
  X(LLP_ST5_ENDING_F)           \
  X(LLP_ST6_OPENING_A)          \
  X(LLP_ST6_ACTION_RES)         \
  X(LLP_ST6_ENDING_A)

enum VRB_LIGHT_PARAM_ID : int {
#define VRB_LIGHT_PARAM_ENUM(name) name,
  VRB_LIGHT_PARAM_ROWS(VRB_LIGHT_PARAM_ENUM)
#undef VRB_LIGHT_PARAM_ENUM
      LLP_MAX
};

// The presets, by row; constant data, ready before the program starts.
extern const VRB_LIGHT_PARAM llp[LLP_MAX];
// The row names in row order, then a null entry.
extern const char* const light_param_name[LLP_MAX + 1];

// Applies a preset. With wflg the north angle is 0, else the yaw of the
// stage manager's current area (0 without a stage manager). Into the shader
// frame when it exists: the scattering block (and the north angle in
// degrees as its north offset), tone rate and key, the spot values, the spot
// fade stopped. Into the light manager when it exists: the six colours and
// the north angle; the lights take the colours at the next exec. True.
bool setLightParams(const VRB_LIGHT_PARAM& record, bool wflg);
// Applies row `row` of llp. A row outside 0 to 43 changes nothing, is said
// on the game's console and gives false.
bool setLightParams(int row, bool wflg);
