// The light manager without a display: the light-parameter rows, the lights
// after start-up, the sun and camera lights, the stage defaults and events,
// and what applying a row changes in each receiver that exists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/Light.h"
#include "engine/runtime/System.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/LightManager.h"
#include "game/presentation/LightScattering.h"
#include "game/presentation/Shader.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/debug/Console.h"
#include "game/stage/StageManager.h"

namespace light_manager_test {

namespace {

using ov::_sLight;
using ov::_sSystem;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
using ov::_sSerial::_sVector4d;

struct Rgb {
  float r, g, b;
};

::testing::AssertionResult sameColour(const _sVector4d& c, Rgb want) {
  // Exact equality, with no tolerance: a colour has to arrive as the very float value that was
  // written. The w component takes part too, so a record with the right channels but w = 0 fails.
  if (c.x == want.r && c.y == want.g && c.z == want.b && c.w == 1.0f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << c.x << ", " << c.y << ", " << c.z << ", " << c.w << ") is not ("
                                       << want.r << ", " << want.g << ", " << want.b << ", 1)";
}

::testing::AssertionResult near3(const _sVector3d& v, float x, float y, float z, float tolerance) {
  // The bound is inclusive, so a tolerance of 0 asks for equality, as the position checks of the
  // camera light do. A NaN component fails, because its comparison is false.
  if (std::fabs(v.x - x) <= tolerance && std::fabs(v.y - y) <= tolerance && std::fabs(v.z - z) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << v.x << ", " << v.y << ", " << v.z << ") is not (" << x << ", " << y
                                       << ", " << z << ")";
}

// Both sets are indexed by the acpLightManager colour constants, in the order of m_color.
// Reordering those constants means reordering these entries.
constexpr Rgb kBase[6] = {{1, 1, 1}, {0.4f, 0.4f, 0.4f}, {1, 1, 1}, {0.6f, 0.6f, 0.6f}, {0, 0, 0}, {0.4f, 0.4f, 0.4f}};
constexpr Rgb kDim[6] = {{0.8f, 0.8f, 0.8f}, {0.2f, 0.2f, 0.2f}, {0.8f, 0.8f, 0.8f},
                         {0.1f, 0.1f, 0.1f}, {0, 0, 0},          {0.1f, 0.1f, 0.1f}};

// The main object with the camera manager and the light manager, each
// initialised, as start-up leaves them before the shader frame exists.
class LightManager : public testing::Test {
 protected:
  // The global is set before either manager is created, so code that reaches the main object
  // through g_pAcpMain during an init finds this one.
  void SetUp() override {
    _sSystem::ulWindowSizeX = 2048;
    _sSystem::ulWindowSizeY = 768;
    *g_dbgConsole.getDebugOutFlag() = true;  // the shell's messages reach the capture
    g_pAcpMain = &main;
    main.m_pCameraManager = new acpCameraManager;
    main.m_pCameraManager->init();
    main.m_pLightManager = new acpLightManager;
    main.m_pLightManager->init();
  }
  // The light manager goes before the camera manager, the reverse of their creation, and the
  // global is cleared only after both. A test that takes m_pLightManager out of the main object
  // has to put it back before this runs, or the manager leaks: deleting null does nothing.
  void TearDown() override {
    delete main.m_pLightManager;
    delete main.m_pCameraManager;
    g_pAcpMain = nullptr;
    *g_dbgConsole.getDebugOutFlag() = false;
  }
  acpLightManager& lights() { return *main.m_pLightManager; }
  ::testing::AssertionResult hasColours(const Rgb (&want)[6]) {
    // COLOR_NUM must not exceed the six entries of the expected set. The first record that differs
    // ends the loop, and its index is added to the message.
    for (int i = 0; i < acpLightManager::COLOR_NUM; ++i) {
      ::testing::AssertionResult r = sameColour(lights().m_color[i], want[i]);
      if (!r) return r << " in record " << i;
    }
    return ::testing::AssertionSuccess();
  }

  // Held by value in the fixture. GoogleTest builds a new fixture for each test, so changes to the
  // main object or its managers do not carry over into the next one.
  acpMain main;
  vrtest::ConsoleCapture console;
};

// No fixture is needed, since the rows are read directly from the global table. The expected
// figures are written out here again rather than derived from it.
TEST(LightParamTable, RowsThatDifferFromTheirNeighbours) {
  // The rows below fill this struct by position, so the member order is also the column order of
  // the literals. Moving a member without moving its column would compare the wrong values.
  struct Row {
    int row;
    Rgb mainDif, mainAmb, mainSpe, subDif, subSpe;
    float key, spotMul, spotMax, spotPow, lenSub, north;
    int day, hour, minute;
    float inS, out, ecc, sol, tur;
  };
  // clang-format off
  const Row rows[] = {
      {0, {1, 1, 1}, {0.5f, 0.5f, 0.5f}, {1, 1, 1}, {0.1f, 0.1f, 0.1f}, {0.4f, 0.4f, 0.4f},
       0.14f, 1.234f, 1.01f, 20, 70, 180, 1, 10, 0, 0.64f, 0.037f, 0.94f, 0.04f, 2.1f},
      {14, {1, 1, 1}, {0.35f, 0.3f, 0.3f}, {1, 1, 1}, {0.6f, 0.6f, 0.6f}, {0.4f, 0.4f, 0.4f},
       0.24f, 1.234f, 1.01f, 20, 70, 0, 1, 17, 30, 0.44f, 0.04f, 0.7f, 0.03f, 2.1f},
      {16, {0.3f, 0.3f, 0.3f}, {0.1f, 0.1f, 0.1f}, {0.3f, 0.3f, 0.3f}, {0.4f, 0.4f, 0.4f}, {0.1f, 0.1f, 0.1f},
       0.24f, 1.23f, 1.01f, 15, 100, 210, 1, 17, 0, 0.44f, 0.03f, 0.94f, 0.03f, 1.3f},
      {19, {0.7f, 0.7f, 0.7f}, {0.2f, 0.2f, 0.2f}, {0.5f, 0.5f, 0.5f}, {0, 0, 0}, {0, 0, 0},
       0.24f, 1.234f, 0.98f, 20, 160, 0, 1, 17, 0, 0.44f, 0.03f, 0.94f, 0.03f, 1.3f},
      {35, {0.8f, 0.8f, 0.8f}, {0.45f, 0.4f, 0.4f}, {0.8f, 0.8f, 0.8f}, {0.4f, 0.4f, 0.4f}, {0.4f, 0.4f, 0.4f},
       0.24f, 1.234f, 1.01f, 20, 70, 324, 1, 17, 30, 0.44f, 0.04f, 0, 0.03f, 2.1f},
      {36, {0.4f, 0.4f, 0.4f}, {0.1f, 0.12f, 0.15f}, {0.2f, 0.2f, 0.2f}, {0.1f, 0.1f, 0.1f}, {0, 0, 0},
       0.24f, 1.234f, 1.01f, 20, 70, 210, 1, 11, 30, 0.44f, 0.025f, 0.94f, 0.014f, 2.1f},
      {37, {0.8f, 0.8f, 0.9f}, {0.2f, 0.22f, 0.25f}, {0.2f, 0.2f, 0.2f}, {0, 0, 0}, {0, 0, 0},
       0.24f, 1.234f, 1.01f, 20, 70, 0, 1, 11, 30, 0.44f, 0.015f, 0, 0.014f, 2.1f},
      {41, {0.8f, 0.8f, 0.8f}, {0.36f, 0.3f, 0.33f}, {1, 1, 1}, {0.7f, 0.7f, 0.7f}, {0.4f, 0.4f, 0.4f},
       0.19f, 1.234f, 1.01f, 20, 70, 0, 2, 6, 30, 0.44f, 0.03f, 0.94f, 0.03f, 1.1f},
  };
  // clang-format on
  for (const Row& w : rows) {
    SCOPED_TRACE(light_param_name[w.row]);
    const VRB_LIGHT_PARAM& p = llp[w.row];
    EXPECT_TRUE(sameColour(p.main_difcol, w.mainDif));
    EXPECT_TRUE(sameColour(p.main_ambcol, w.mainAmb));
    EXPECT_TRUE(sameColour(p.main_specol, w.mainSpe));
    EXPECT_TRUE(sameColour(p.sub_difcol, w.subDif));
    EXPECT_TRUE(sameColour(p.sub_specol, w.subSpe));
    // The two arrays are paired by index, so a value added to one belongs at the same place in the
    // other. The index in a failure message counts in this order: value 5, for example, is North.
    const float got[] = {p.tone_key,        p.spot_angle_mul, p.spot_angle_max, p.spot_angle_pow,
                         p.spot_length_sub, p.ls.North,       p.ls.InS,         p.ls.Out,
                         p.ls.Ecc,          p.ls.Sol,         p.ls.Tur};
    const float want[] = {w.key, w.spotMul, w.spotMax, w.spotPow, w.lenSub, w.north, w.inS, w.out, w.ecc, w.sol, w.tur};
    for (size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(got[i], want[i]) << "value " << i;
    EXPECT_EQ(p.ls.Day, w.day);
    EXPECT_EQ(p.ls.Hour, w.hour);
    EXPECT_EQ(p.ls.Minute, w.minute);
  }
}

TEST(LightParamTable, ValuesCommonToEveryRowAndTheNames) {
  for (int i = 0; i < LLP_MAX; ++i) {
    SCOPED_TRACE(i);
    const VRB_LIGHT_PARAM& p = llp[i];
    for (const _sVector4d* c : {&p.main_difcol, &p.main_ambcol, &p.main_specol, &p.sub_difcol, &p.sub_specol}) {
      EXPECT_EQ(c->w, 1.0f);
    }
    // The camera light adds no ambient in any row, so the ambient part of a lit surface comes from
    // the main light alone.
    EXPECT_TRUE(sameColour(p.sub_ambcol, {0, 0, 0}));
    EXPECT_EQ(p.tone_rate, 0.018f);
    EXPECT_EQ(p.spot_angle_add, 0.1f);
    EXPECT_EQ(p.spot_length_mul, 0.01f);
    EXPECT_EQ(p.spot_length_pow, 2.0f);
    EXPECT_EQ(p.ls.Month, 7);
    EXPECT_EQ(p.ls.Second, 0);
    EXPECT_EQ(p.ls.Mie, 0.002f);
    EXPECT_EQ(p.ls.Ray, 5.0f);
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(p.ls.mul_color[c], 1.0f);
      EXPECT_EQ(p.ls.add_color[c], 1.0f);
    }
    // ASSERT rather than EXPECT, because the strncmp on the next line must not be given a null
    // pointer.
    ASSERT_NE(light_param_name[i], nullptr);
    EXPECT_EQ(std::strncmp(light_param_name[i], "LLP_ST", 6), 0) << light_param_name[i];
  }
  EXPECT_STREQ(light_param_name[LLP_ST1_INTRO], "LLP_ST1_INTRO");
  EXPECT_STREQ(light_param_name[LLP_ST3_ACTION1_END], "LLP_ST3_ACTION1_END");
  EXPECT_STREQ(light_param_name[43], "LLP_ST6_ENDING_A");
  // The name array has one entry more than the table has rows, and that entry is null, so LLP_MAX
  // can be used as an index here but not in llp.
  EXPECT_EQ(light_param_name[LLP_MAX], nullptr);
}

TEST_F(LightManager, AfterStartUp) {
  // Slot numbers count from 1. Slot 1 holds the main light and sub light i sits in slot 2 + i,
  // which puts the camera light, sub light 0, in slot 2.
  for (u32 slot = 1; slot <= 4; ++slot) {
    ASSERT_NE(_sLight::get(slot), nullptr);
    EXPECT_EQ(_sLight::get(slot)->ulKind, 1u);
  }
  EXPECT_EQ(_sLight::get(1), lights().m_pMainLight);
  for (int i = 0; i < acpLightManager::kSubLights; ++i) {
    EXPECT_EQ(_sLight::get(2 + i), lights().m_pSubLight[i]);
    EXPECT_FALSE(lights().m_pSubLight[i]->bEnable);
  }
  EXPECT_TRUE(lights().m_pMainLight->bEnable);
  // The light itself starts at one in both colours and points along unitNY, whatever the records
  // in m_color hold. The sun test below shows setSunLight bringing the records into the light.
  EXPECT_EQ(lights().m_pMainLight->vDiffuse, _sVector4d::one);
  EXPECT_EQ(lights().m_pMainLight->vAmbient, _sVector4d::one);
  EXPECT_EQ(lights().m_pMainLight->vDirection, _sVector3d::unitNY);
  EXPECT_FALSE(lights().m_bSun);
  EXPECT_EQ(lights().m_fNorthAngle, 0.0f);
  EXPECT_TRUE(hasColours(kBase));
}

// Elevations are negative for a sun above the ground, so "at least 45 degrees up" means at most
// -0.7853982. The position lies 5000 units from the origin and the direction is its negated unit
// vector. For azimuth 0.5 and elevation -1: y = 5000 sin 1 = 4207.35, the horizontal part is 5000
// cos 1 = 2701.51, x = 2701.51 sin 0.5 = 1295.17 and z = 2701.51 cos 0.5 = 2370.80.
TEST_F(LightManager, TheSunStaysAtLeast45DegreesUp) {
  struct Case {
    float azimuth, elevation, storedElevation;
    _sVector3d position, direction;
  };
  // Comparisons with NaN are false, so the limit has to be written such that a failed comparison
  // also ends at 45 degrees. Otherwise a NaN elevation would spread into the position and
  // direction.
  const float quarter = -0.7853982f, nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {0, 0, quarter, {0, 3535.53f, 3535.53f}, {0, -0.7071f, -0.7071f}},
      {0, nan, quarter, {0, 3535.53f, 3535.53f}, {0, -0.7071f, -0.7071f}},
      {0, -0.5f, quarter, {0, 3535.53f, 3535.53f}, {0, -0.7071f, -0.7071f}},
      {0.5f, -1.0f, -1.0f, {1295.17f, 4207.35f, 2370.80f}, {-0.2590f, -0.8415f, -0.4742f}},
  };
  // A value unlike the base set, so the diffuse check passes only if setSunLight copies the record
  // into the light. The ambient record stays at its base value.
  lights().m_color[acpLightManager::MAIN_DIFFUSE] = {0.3f, 0.2f, 0.1f, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.azimuth << ", " << c.elevation);
    lights().setSunLight(c.azimuth, c.elevation);
    EXPECT_EQ(lights().m_fSunAzimuth, c.azimuth);
    // The limited elevation is what gets stored, not the one passed in, while the azimuth is kept
    // as given. The comparison is exact, so the limit must be this same float.
    EXPECT_EQ(lights().m_fSunElevation, c.storedElevation);
    const _sLight& sun = *lights().m_pMainLight;
    EXPECT_TRUE(near3(sun.vPosition, c.position.x, c.position.y, c.position.z, 0.01f));
    EXPECT_TRUE(near3(sun.vDirection, c.direction.x, c.direction.y, c.direction.z, 1e-4f));
    EXPECT_TRUE(sameColour(sun.vDiffuse, {0.3f, 0.2f, 0.1f}));
    EXPECT_TRUE(sameColour(sun.vAmbient, kBase[acpLightManager::MAIN_AMBIENT]));
  }
}

// The light's direction in view space is 30 degrees down and 15 degrees to the right of forward
// -z: x = cos 30 sin 15 = 0.2241439, y = -sin 30 = -0.5, z = -cos 30 cos 15 = -0.8365163.
TEST_F(LightManager, TheCameraLightShinesRightOfAndBelowTheView) {
  acpCamera& camera = *main.m_pCameraManager->getCamera(main.m_pCameraManager->m_iCurrentIndex);
  main.m_pLightManager->exec();
  // A reference to the light, not a copy, so the checks after the later exec calls see the updated
  // values.
  const _sLight& light = *lights().m_pSubLight[0];
  EXPECT_TRUE(light.bEnable);
  EXPECT_TRUE(sameColour(light.vDiffuse, kBase[acpLightManager::SUB_DIFFUSE]));
  EXPECT_TRUE(sameColour(light.vSpecular, kBase[acpLightManager::SUB_SPECULAR]));
  EXPECT_TRUE(near3(light.vDirection, 0.2241439f, -0.5f, -0.8365163f, 1e-6f));
  // The target is the position plus the direction. With the camera still at the origin the two
  // vectors are equal.
  EXPECT_TRUE(near3(light.vTarget, 0.2241439f, -0.5f, -0.8365163f, 1e-6f));

  // A camera at (10, 2, 0) turned a quarter to the left (its forward -z now
  // along -x): the light turns with it.
  camera.vPosition = {10, 2, 0};
  // The fourth column repeats the camera's position and the rest is its rotation. Applied to
  // (0.2241439, -0.5, -0.8365163) it gives x = old z = -0.8365163, y unchanged, and z = -(old x) =
  // -0.2241439.
  camera.m_mtxViewInv = {{{0, 0, 1, 10}, {0, 1, 0, 2}, {-1, 0, 0, 0}}};
  main.m_pLightManager->exec();
  EXPECT_TRUE(near3(light.vPosition, 10, 2, 0, 0));
  EXPECT_TRUE(near3(light.vDirection, -0.8365163f, -0.5f, -0.2241439f, 1e-6f));
  // Looser than the direction check: floats near 9 lie about 1e-6 apart, so adding the direction
  // to a position of 10 costs precision.
  EXPECT_TRUE(near3(light.vTarget, 10 - 0.8365163f, 1.5f, -0.2241439f, 1e-5f));

  // No current camera: the light stays where it was.
  main.m_pCameraManager->m_iCurrentIndex = 7;
  main.m_pLightManager->exec();
  EXPECT_TRUE(near3(light.vPosition, 10, 2, 0, 0));
}

TEST_F(LightManager, AStageEventGivesTheBaseSet) {
  for (int event : {5, 0}) {
    // No base record holds 0.9, so the event has to write the set again for the check to pass.
    // Events 5 and 0 both lead to the same set.
    lights().m_color[acpLightManager::MAIN_AMBIENT] = {0.9f, 0.9f, 0.9f, 1};
    lights().setStageEvent(event);
    EXPECT_TRUE(hasColours(kBase)) << event;
  }
}

TEST_F(LightManager, RowsOutsideTheTableChangeNothing) {
  // Start-up leaves 0 here, so 0.25 shows whether a refused row still wrote the angle.
  lights().m_fNorthAngle = 0.25f;
  // One below the first row, the first index past the last row (43), and one far outside.
  for (int row : {-1, 44, 1000}) {
    SCOPED_TRACE(row);
    // Drops the message of the previous row, so each refusal has to report its own.
    console.clear();
    EXPECT_FALSE(setLightParams(row, true));
    EXPECT_TRUE(console.contains("no light parameter row " + std::to_string(row))) << row;
    EXPECT_TRUE(hasColours(kBase));
    EXPECT_EQ(lights().m_fNorthAngle, 0.25f);
  }
}

// A shader frame with its daylight model, made and dropped by a test.
struct ShaderFrame {
  // Both members are already built when this body runs. Building the scattering while g_pAcpMain
  // is set also makes the light manager's main light follow the sun, until the scattering is
  // destroyed.
  ShaderFrame() {
    g_pShader = &shader;
    shader.m_pLightScattering = &scattering;
  }
  // The body runs before the members are destroyed, and they go in reverse order: the scattering
  // first, then the shader. Without the reset the shader would be destroyed still pointing at a
  // scattering that is gone.
  ~ShaderFrame() {
    shader.m_pLightScattering = nullptr;  // the test's own, not the frame's
    g_pShader = nullptr;
  }
  acpShader shader;
  vrbLightScattering scattering;
};

TEST_F(LightManager, ARowReachesEachReceiverThatExists) {
  VRBStageManager stage;  // the current area turned a quarter about y
  // The row's own North is 0, so the area's quarter turn alone gives the expected 1.5707964
  // radians. With wflg set the area is left out and the angle is 0. The offsets 50 and 7 must not
  // affect the angle.
  stage.m_areaSlot[stage.m_iNowSlot].mtxOffset = {{{0, 0, 1, 50}, {0, 1, 0, 0}, {-1, 0, 0, 7}}};
  const VRB_LIGHT_PARAM& row = llp[LLP_ST3_ACTION1_END];
  struct Case {
    bool shaderFrame, lightManager, wflg;
    float north;  // radians
  };
  for (const Case& c : {Case{true, true, false, 1.5707964f}, Case{true, true, true, 0},
                        Case{false, true, false, 1.5707964f}, Case{true, false, false, 1.5707964f}}) {
    SCOPED_TRACE(testing::Message() << "shader frame " << c.shaderFrame << ", light manager " << c.lightManager
                                    << ", wflg " << c.wflg);
    std::optional<ShaderFrame> frame;
    // Each case gets a fresh frame with default values, destroyed at the end of the iteration. The
    // light manager, by contrast, is shared by all the cases.
    frame.emplace();
    acpShader& shader = frame->shader;
    vrbLightScattering& scattering = frame->scattering;
    // Values that differ from what the row leaves behind: a row that arrives replaces them, and
    // one that does not must leave them as they are.
    shader.m_iSpotFadeFrames = 5;
    shader.m_fSpotLengthStep = 3;
    scattering.m_solar.m_fNorthOffset = 33;
    // Only the global pointer is cleared. The frame object lives on, so its fields can still be
    // checked for having stayed unchanged.
    if (!c.shaderFrame) g_pShader = nullptr;
    acpLightManager* manager = main.m_pLightManager;
    if (!c.lightManager) main.m_pLightManager = nullptr;
    manager->m_fNorthAngle = 0.25f;

    EXPECT_TRUE(setLightParams(LLP_ST3_ACTION1_END, c.wflg));
    // Restored right after the call, because hasColours goes through lights(), which dereferences
    // this pointer, and TearDown deletes through it.
    main.m_pLightManager = manager;

    if (c.lightManager) {
      EXPECT_NEAR(manager->m_fNorthAngle, c.north, 1e-6f);
      EXPECT_TRUE(sameColour(manager->m_color[acpLightManager::MAIN_DIFFUSE], {0.7f, 0.7f, 0.7f}));
      EXPECT_TRUE(sameColour(manager->m_color[acpLightManager::SUB_DIFFUSE], {0, 0, 0}));
      EXPECT_TRUE(sameColour(manager->m_color[acpLightManager::MAIN_SPECULAR], {0.5f, 0.5f, 0.5f}));
    } else {
      EXPECT_EQ(manager->m_fNorthAngle, 0.25f);
      EXPECT_TRUE(hasColours(kBase));
    }
    if (c.shaderFrame) {
      // The same angle in two units: the manager keeps radians, the scattering degrees. 1.5707964
      // * 57.29578 = 90.
      EXPECT_NEAR(scattering.m_solar.m_fNorthOffset, c.north * 57.29578f, 1e-4f);
      const float got[] = {shader.m_fToneRate,      shader.m_fToneKey,          shader.m_fSpotAngleAdd,
                           shader.m_fSpotAngleMul,  shader.m_fSpotAngleMax,     shader.m_fSpotAnglePow,
                           shader.m_fSpotLengthSub, shader.m_fSpotLengthTarget, shader.m_fSpotLengthMul,
                           shader.m_fSpotLengthPow, shader.m_fSpotLengthStep};
      // Length subtrahend and target are both 160 and the step is 0: a row takes effect at once,
      // and the step of 3 set above is cleared so that no fade goes on.
      const float want[] = {0.018f, 0.24f, 0.1f, 1.234f, 0.98f, 20, 160, 160, 0.01f, 2.0f, 0};
      for (size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(got[i], want[i]) << "value " << i;
      EXPECT_EQ(shader.m_iSpotFadeFrames, 0);
      // The scattering took the row's block and keeps it for its frames.
      EXPECT_EQ(scattering.m_solar.m_iHour, 17);
      EXPECT_EQ(scattering.m_mie.m_fTurbidity, 1.3f);
      EXPECT_EQ(std::memcmp(&scattering.m_param, &row.ls, sizeof(LSParam)), 0);
    } else {
      EXPECT_EQ(scattering.m_solar.m_fNorthOffset, 33);
      EXPECT_EQ(shader.m_iSpotFadeFrames, 5);
      EXPECT_EQ(shader.m_fToneKey, 0.24f);  // the default
      EXPECT_EQ(scattering.m_solar.m_iHour, 11);
    }
    // Puts the base colours back for the next case. The last one runs without a light manager and
    // expects the base set untouched.
    manager->setStageEvent(0);
  }
}

TEST_F(LightManager, StageDefaults) {
  struct Case {
    int stage, area;
    // A pointer to the whole array rather than to its first element keeps the length 6 in the
    // type, as the parameter of hasColours requires.
    const Rgb (*colours)[6];
    int preset;  // -1: no preset
    bool spotFade;
  };
  // The manager is not reset between cases, so the order matters: area 17 follows the dim area 16
  // and must bring the base set back. Stage 2 picks its preset by area, and stages -1 and 0 fall
  // to preset 0.
  const Case cases[] = {
      {1, 0, &kBase, 6, false}, {2, 2, &kBase, 1, false},  {2, 3, &kBase, 3, false}, {2, 15, &kBase, -1, false},
      {3, 16, &kDim, 5, true},  {3, 17, &kBase, 5, true},  {5, 0, &kBase, 0, false}, {6, 4, &kBase, 10, false},
      {7, 0, &kBase, 0, false}, {-1, 0, &kBase, 0, false}, {0, 0, &kBase, 0, false},
  };
  // The second pass shows that the colours do not depend on a shader frame: with g_pShader null
  // the call must still set them.
  for (bool withShaderFrame : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "stage " << c.stage << ", area " << c.area << ", shader frame "
                                      << withShaderFrame);
      std::optional<ShaderFrame> frame;
      if (withShaderFrame) {
        frame.emplace();
        // Gives the fade a known start: from 70 to the target of 100 in one frame makes a step of
        // (100 - 70) / 1 = 30.
        frame->shader.m_fSpotLengthSub = 70;
        // Water values no preset holds: a preset loaded shows.
        for (f32& w : frame->shader.m_fWaterWaveSpeed) w = -7.0f;
      }
      lights().setStageDefault(c.stage, c.area);
      EXPECT_TRUE(hasColours(*c.colours));
      if (withShaderFrame) {
        // Null for -1, in which case the marker value -7 must still be in all four wave speeds.
        // Otherwise they equal the preset's first four entries.
        const f32* preset = getWaterWavePreset(c.preset);
        for (int i = 0; i < 4; ++i) {
          EXPECT_EQ(frame->shader.m_fWaterWaveSpeed[i], preset != nullptr ? preset[i] : -7.0f) << i;
        }
        if (preset != nullptr) {
          EXPECT_EQ(frame->shader.m_fWaterVertexData1X, preset[13]);
        }
      }
      if (withShaderFrame) {
        const acpShader& s = frame->shader;
        EXPECT_EQ(s.m_iSpotFadeFrames, c.spotFade ? 1 : 0);
        EXPECT_EQ(s.m_fSpotLengthTarget, 100);  // the default where there is no fade
        EXPECT_EQ(s.m_fSpotLengthStep, c.spotFade ? 30 : 0);
      }
    }
  }
}

}  // namespace

}  // namespace light_manager_test
