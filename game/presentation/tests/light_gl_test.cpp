// The game's lights drawn by the engine under Xvfb: a horizontal grey plane
// in the main layer, lit by the engine's shader after a light-parameter row,
// the daylight model's frame and the light manager's frame, shows the row's
// ambient plus its main and camera light diffuse colours along the lights'
// directions.
#include <gtest/gtest.h>

// The suite first: its scene database headers must come before the window
// system's, which define names they use.
#include "game/presentation/tests/PresentationGLSuite.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/presentation/LightScattering.h"

namespace light_gl_test {

namespace {

using ov::_sSerial::_sMatrix34;

constexpr int kGrey = 200;  // the plane's ambient and diffuse, 0..255

// A 40 x 40 quad (normal +z) of a grey material without specular or
// emission, lit per vertex by the engine's shader "s_L".
std::vector<u8> greyPlaneDatabase() {
  ov::sdb::SceneBuilder b("grey_plane");
  const ov::sdb::_sColor8 grey{kGrey, kGrey, kGrey, 255};
  auto* material = b.addMaterial(
      "grey",
      {.ambient = grey, .diffuse = grey, .specular = {0, 0, 0, 255}, .emission = {0, 0, 0, 255}, .shaderDesc = 0x102});
  b.addShapeHeader("plane", {{b.addQuad("plane", {.format = "PN", .size = {40, 40, 0}}), material}});
  return b.bytes();
}

// The shader frame's daylight model for the test's length.
struct Daylight {
  Daylight() : owned(g_pShader->m_pLightScattering) { g_pShader->m_pLightScattering = &scattering; }
  ~Daylight() { g_pShader->m_pLightScattering = owned; }
  vrbLightScattering* owned;  // the shader frame's
  vrbLightScattering scattering;
};

using LightsGL = vrtest::PresentationGLSuite;

TEST_F(LightsGL, AGreyPlaneShowsTheRowsAmbientAndBothLights) {
  ov::_sSerial::_sSceneDatabase* database = vrtest::load(greyPlaneDatabase());
  ASSERT_NE(database, nullptr);
  vrtest::PresentationStack stack;
  g_pShader->setFrameClearFinal(false);  // nothing composes the layers into the window yet
  Daylight daylight;

  // The current camera 6 units above the origin looking straight down, its
  // up along -z.
  acpCamera& camera = *stack.cameras().getCamera(stack.cameras().m_iRequestIndex);
  camera.vPosition = {0, 6, 0};
  camera.vTarget = {0, 0, 0};
  camera.vUp = {0, 0, -1};
  camera.setLookAt();
  camera.m_iActive = 1;

  // The quad turned to lie in the plane y = 0, facing up.
  _sMatrix34 world{{{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}}};
  ov::_sStandardModel plane;
  plane.initialize(database->getShapeHeaderByName("plane"));
  plane.entryWorldMatrix(&world);

  ASSERT_TRUE(setLightParams(LLP_ST3_OPENING, true));
  daylight.scattering.execute();
  frame(stack, [&] { stack.layer(8)->addModel(&plane); });
  // The window the test program asked for.
  const int width = static_cast<int>(ov::_sSystem::ulWindowSizeX),
            height = static_cast<int>(ov::_sSystem::ulWindowSizeY);
  vrtest::readFrame(width, height, std::string(VR_PICTURE_DIR) + "/lights_grey_plane.png");

  // Ambient from the main light (the first active one), diffuse from both
  // along n = +y. The row is grey: one value for all three channels.
  const VRB_LIGHT_PARAM& row = llp[LLP_ST3_OPENING];
  const acpLightManager& lights = *stack.main.m_pLightManager;
  ASSERT_TRUE(lights.m_pSubLight[0]->bEnable);
  const float mainLit = std::max(0.0f, -lights.m_pMainLight->vDirection.y);
  const float camLit = std::max(0.0f, -lights.m_pSubLight[0]->vDirection.y);
  EXPECT_NEAR(mainLit, 0.70710677f, 1e-5f);  // the sun of 17:00 is held 45 degrees up
  EXPECT_NEAR(camLit, 0.8365163f, 1e-5f);    // the view turned 30 degrees down, seen from above
  const float level = row.main_ambcol.x + row.main_difcol.x * mainLit + row.sub_difcol.x * camLit;
  const int v = static_cast<int>(kGrey * level + 0.5f);
  for (int y : {height / 4, height / 2, height * 3 / 4}) {
    for (int x : {width / 4, width / 2, width * 3 / 4}) EXPECT_TRUE(hasColour(x, y, v, v, v));
  }
}

}  // namespace

}  // namespace light_gl_test
