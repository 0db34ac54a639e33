// Shadows drawn by the whole presentation under Xvfb: the caster programs a
// caster binds, and a cube floating above a ground plane under the sun of
// light row 0, seen in the shadow map and on screen (the frame is kept as a
// picture).
#include <gtest/gtest.h>

// The suite first: its scene database headers must come before the window
// system's, which define names they use.
#include "game/presentation/tests/PresentationGLSuite.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/runtime/gl/Render.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/shader/GpuProgram.h"
#include "engine/runtime/shader/Shader.h"
#include "engine/runtime/shader/ShaderManager.h"
#include "game/enemy/boss/EnemyBossFrog.h"
#include "game/presentation/CameraShadow.h"
#include "game/presentation/ShadowStates.h"
#include "game/presentation/tests/GameShaders.h"

namespace shadow_gl_test {

namespace {

using ov::_sRender;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sMatrix44;
using ov::_sSerial::_sState;
using ov::_sSerial::_sVector3d;

// How much darker, of 255, the ground in the cube's shadow is at least.
constexpr int kShadowMargin = 10;

// A white 4 x 4 texture on a grey material of the given shader's kind; a
// 6-unit box "cube" and a 200 x 200 quad "ground" (normal +z), and the same
// quad with tangents and a flat normal map on unit 1, "bump_ground".
std::vector<u8> shadowSceneDatabase() {
  ov::sdb::SceneBuilder b("shadow_scene");
  auto* image = b.addImage("white", ov::dds::pixelHeader(7, 4, 4, 1), {.solid = true, .rgba = {255, 255, 255, 255}});
  auto* texture = b.addTexture("white", image, {.mipFilter = 3});
  // The normal (0, 0, 1); the image's bytes are blue, green, red, alpha.
  auto* flat = b.addImage("flat", ov::dds::pixelHeader(7, 4, 4, 1), {.solid = true, .rgba = {255, 128, 128, 255}});
  auto* normals = b.addTexture("flat", flat, {.mipFilter = 3});
  const ov::sdb::_sColor8 grey{160, 160, 160, 255};
  auto material = [&](const char* name, std::vector<ov::_sSerial::_sTexture*> textures) {
    return b.addMaterial(name, {.cullMode = 2,
                                .ambient = grey,
                                .diffuse = grey,
                                .specular = {0, 0, 0, 255},
                                .emission = {0, 0, 0, 255},
                                .textures = std::move(textures)});
  };
  b.addShapeHeader("cube", {{b.addBox("cube", {.format = "PNCT", .size = {6, 6, 6}}), material("cube", {texture})}});
  b.addShapeHeader("ground",
                   {{b.addQuad("ground", {.format = "PNCT", .size = {200, 200, 0}}), material("ground", {texture})}});
  b.addShapeHeader("bump_ground", {{b.addQuad("bump_ground", {.format = "PBCT", .size = {200, 200, 0}}),
                                    material("bump_ground", {texture, normals})}});
  return b.bytes();
}

_sVector3d unit(const _sVector3d& v) { return v / length(v); }

class ShadowGL : public vrtest::PresentationGLSuite {
 protected:
  // A cube floating with its centre 9 above a ground plane y = 0, under the
  // sun of light row 0, and a camera looking from the side across the light
  // at where the centre's shadow falls, high enough to see under the cube.
  struct CubeOverGround {
    const _sVector3d centre{0, 9, 0};
    _sMatrix34 cubeWorld{{{1, 0, 0, 0}, {0, 1, 0, 9}, {0, 0, 1, 0}}};
    _sMatrix34 groundWorld{{{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}}};
    ov::_sStandardModel cube, ground;
    _sVector3d shadow{}, across{};
    acpCamera* camera = nullptr;
  };

  // The cube casts and receives, drawn by `cubeShader`; the ground (shape
  // `groundShape`) receives, drawn by `groundShader`, through the
  // light-scattering callback when `scattered`.
  void place(vrtest::PresentationStack& stack, CubeOverGround& s, ov::_sSerial::_sSceneDatabase* database,
             const char* groundShape, const ov::_sShader* cubeShader, const ov::_sShader* groundShader, bool scattered) {
    frameOffset(0);
    s.cube.initialize(database->getShapeHeaderByName("cube"));
    s.cube.entryWorldMatrix(&s.cubeWorld);
    s.ground.initialize(database->getShapeHeaderByName(groundShape));
    s.ground.entryWorldMatrix(&s.groundWorld);
    s.cube.getShapeHeader()->getShape(0)->state->pShader = const_cast<ov::_sShader*>(cubeShader);
    s.ground.getShapeHeader()->getShape(0)->state->pShader = const_cast<ov::_sShader*>(groundShader);
    setStateShadowCasterReceiver(&s.cube, false);
    setStateShadowReceiver(&s.ground, scattered);

    // The sun of row 0 (the shader frame applied it) after a frame.
    frame(stack, [] {});
    const _sVector3d light = unit(stack.main.m_pLightManager->m_pMainLight->vDirection);
    EXPECT_LT(light.y, -0.1f) << "the sun is above the horizon";
    s.shadow = s.centre + (-s.centre.y / light.y) * light;
    s.across = {-light.z, 0, light.x};
    s.across = length(s.across) > 1e-3f ? unit(s.across) : _sVector3d{1, 0, 0};
    s.camera = stack.cameras().getCamera(stack.cameras().m_iRequestIndex);
    acpCamera& camera = *s.camera;
    camera.vPosition = (s.shadow + s.centre) * 0.5f + 60.0f * s.across + _sVector3d{0, 40, 0};
    camera.vTarget = (s.shadow + _sVector3d{s.centre.x, 0, s.centre.z}) * 0.5f;
    camera.vUp = {0, 1, 0};
    camera.vDirection = unit(camera.vTarget - camera.vPosition);
    camera.setLookAt();
    camera.m_iActive = 1;
  }

  void run(vrtest::PresentationStack& stack, CubeOverGround& s) {
    for (int i = 0; i < 6; ++i) {
      frame(stack, [&] {
        stack.layer(8)->addModel(&s.ground);
        stack.layer(8)->addModel(&s.cube);
      });
    }
  }

  // The green of the window's pixel showing p: the scene spans the window,
  // and getProject gives its pixels.
  static int green(const CubeOverGround& s, const _sVector3d& p) {
    _sVector3d at;
    s.camera->getProject(&at, &p, nullptr);
    const int height = static_cast<int>(ov::_sSystem::ulWindowSizeY);
    const int x = static_cast<int>(std::lround(at.x)), y = static_cast<int>(std::lround(at.y));
    std::vector<u8> rgba(4);
    ov::g_gl.glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return static_cast<int>(rgba[1]);
  }
};

std::vector<f32> apply(const _sMatrix44& m, const _sVector3d& p) {
  std::vector<f32> out(4);
  for (int r = 0; r < 4; ++r) out[r] = m.m[r][0] * p.x + m.m[r][1] * p.y + m.m[r][2] * p.z + m.m[r][3];
  return out;
}

TEST_F(ShadowGL, ACasterBindsTheDepthProgramOfItsKind) {
  vrtest::GameShaders set;
  ASSERT_TRUE(set.init());
  vrtest::PresentationStack stack(vrtest::PresentationStack::kRenderTargets);
  ov::sdb::SceneBuilder b("caster_kinds");
  _sState* state = b.addMaterial("state");
  auto* header = b.addShapeHeader("quad", {{b.addQuad("quad"), state}});
  header->initialize();
  ov::_sStandardModel model;
  model.initialize(header);
  setStateShadowCaster(&model, false);
  struct Row {
    bool blended;
    u8 influence, fill;
    const char* shader;
  };
  const Row rows[] = {
      {false, 0, 0, "VRB_writeZ_HW"},     {false, 0, 1, "VRB_writeZ_T_HW"},   {true, 2, 0, "VRB_writeZ_W2_HW"},
      {true, 2, 1, "VRB_writeZ_T_W2_HW"}, {true, 4, 0, "VRB_writeZ_W4_HW"},   {true, 4, 1, "VRB_writeZ_T_W4_HW"},
      {true, 3, 1, "VRB_writeZ_T_W4_HW"},
  };
  _sRender::setCurrentModel(&model);
  _sRender::setCurrentState(state);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.shader);
    model.ulFlags = row.blended ? (model.ulFlags | ov::_sModel::FLAG_VERTEX_BLEND)
                                : (model.ulFlags & ~u32{ov::_sModel::FLAG_VERTEX_BLEND});
    state->maxInfluence = row.influence;
    state->fillType = row.fill;
    ov::_sShaderManager::clearShadowingShader();
    procCallBackSC(nullptr);
    const ov::_sShader* expected = set.manager().getShaderByName(row.shader);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(ov::_sShaderManager::getCurrentVertexShader(), expected->getVertexShader());
    EXPECT_EQ(ov::_sShaderManager::getCurrentPixelShader(), expected->getPixelShader());
  }
  _sRender::setCurrentModel(nullptr);
  _sRender::setCurrentState(nullptr);
  _sRender::setColorMask(true, true, true, true);
}

TEST_F(ShadowGL, AReceiverGetsTheShadowMatrixTimesItsWorldRowByRowAndTheMapOnUnitSeven) {
  vrtest::GameShaders set;
  ASSERT_TRUE(set.init());
  vrtest::PresentationStack stack(vrtest::PresentationStack::kRenderTargets);
  ov::sdb::SceneBuilder b("receiver");
  _sState* state = b.addMaterial("state");
  auto* header = b.addShapeHeader("quad", {{b.addQuad("quad"), state}});
  header->initialize();
  ov::_sStandardModel model;
  model.initialize(header);
  _sMatrix34 world{{{0, -1, 0, 4}, {1, 0, 0, -2}, {0, 0, 2, 7}}};
  model.entryWorldMatrix(&world);
  setStateShadowReceiver(&model, false);
  _sMatrix44& texture = g_pShader->m_mtxShadowTexture;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) texture.m[r][c] = static_cast<f32>(r * 4 + c + 1) * (r == c ? 1.0f : 0.1f);
  }
  _sMatrix44 expected;
  expected.setMul(texture, world);

  auto draw = [&](const char* shader) {
    state->pShader = set.manager().getShaderByName(shader);
    _sRender::setCurrentModel(&model);
    _sRender::setCurrentState(state);
    procCallBackSR(nullptr);
    _sRender::setCurrentModel(nullptr);
    _sRender::setCurrentState(nullptr);
    GLint bound = 0;
    ov::g_gl.glActiveTextureARB(GL_TEXTURE7);
    ov::g_gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    ov::g_gl.glActiveTextureARB(GL_TEXTURE0);
    return static_cast<GLuint>(bound);
  };
  auto matrix = [&](const ov::_sShaderProgram* program) {
    const GLuint gl = program->getGpuProgram()->getName();
    f32 v[16] = {};
    const GLint at = ov::g_gl.glGetUniformLocationARB(gl, "mtxShadowTexBias");
    EXPECT_GE(at, 0);
    if (at >= 0) ov::g_gl.glGetUniformfvARB(gl, at, v);
    return std::vector<f32>(v, v + 16);
  };
  // A shader of the table: the matrix's rows arrive as the uniform's columns.
  EXPECT_EQ(draw("VRB_baseTexture_HVC_SR"), g_pShader->m_pShadowDepthTexture->glTextureID);
  const ov::_sShader* receiving = set.manager().getShaderByName("VRB_baseTexture_HVC_SR");
  const std::vector<f32> got = matrix(receiving->getVertexShader());
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[r * 4 + c], expected.m[r][c], 1e-4f) << r << ", " << c;
  }
  // A shader of no row: the map is bound all the same, no matrix written.
  texture = _sMatrix44::unit;
  EXPECT_EQ(draw("s_L"), g_pShader->m_pShadowDepthTexture->glTextureID);
  EXPECT_EQ(matrix(receiving->getVertexShader()), got);
}

TEST_F(ShadowGL, ACubeShadowsTheGroundAlongTheSunOfRowZero) {
  vrtest::GameShaders set;
  ASSERT_TRUE(set.init());
  ov::_sSerial::_sSceneDatabase* database = vrtest::load(shadowSceneDatabase());
  ASSERT_NE(database, nullptr);
  const ov::_sShader* receiving = set.manager().getShaderByName("VRB_baseTexture_HVC_SR");
  ASSERT_NE(receiving, nullptr);
  vrtest::PresentationStack stack(vrtest::PresentationStack::kRenderTargets);
  CubeOverGround scene;
  place(stack, scene, database, "ground", receiving, receiving, false);
  run(stack, scene);
  const int width = static_cast<int>(ov::_sSystem::ulWindowSizeX);
  const int height = static_cast<int>(ov::_sSystem::ulWindowSizeY);
  vrtest::readFrame(width, height, std::string(VR_PICTURE_DIR) + "/shadow_cube.png");

  // The map: the texel the stored matrix gives for the cube's top centre
  // holds the depth the matrix gives (pushed back by the casters' offset);
  // beside the cube nothing cast.
  std::vector<float> depth(1024 * 1024);
  ov::g_gl.glBindTexture(GL_TEXTURE_2D, g_pShader->m_pShadowDepthTexture->glTextureID);
  ov::g_gl.glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
  auto texel = [&](const _sVector3d& p, f32* z) {
    const std::vector<f32> s = apply(g_pShader->m_mtxShadowTexture, p);
    *z = s[2] / s[3];
    const int u = static_cast<int>(s[0] / s[3] * 1024), v = static_cast<int>(s[1] / s[3] * 1024);
    EXPECT_TRUE(u >= 0 && u < 1024 && v >= 0 && v < 1024) << u << ", " << v;
    return depth[static_cast<size_t>(std::clamp(v, 0, 1023)) * 1024 + static_cast<size_t>(std::clamp(u, 0, 1023))];
  };
  f32 z = 0;
  const float top = texel(scene.centre + _sVector3d{0, 3, 0}, &z);
  EXPECT_GE(top, z - 1e-4f);
  EXPECT_LE(top, z + 2e-3f);
  EXPECT_FLOAT_EQ(texel(scene.centre + _sVector3d{15, 3, 15}, &z), 1.0f);

  // The screen: the ground where the centre's shadow falls against ground
  // well outside the shadow, in one frame.
  const _sVector3d outside = scene.shadow + 20.0f * scene.across;
  const int shaded = green(scene, scene.shadow), lit = green(scene, outside);
  EXPECT_LE(shaded + kShadowMargin, lit) << "shadow " << shaded << ", outside " << lit;

  // As a receiver only the cube casts nothing: the map stays clear and the
  // ground is one level.
  setStateShadowReceiver(&scene.cube, false);
  run(stack, scene);
  ov::g_gl.glBindTexture(GL_TEXTURE_2D, g_pShader->m_pShadowDepthTexture->glTextureID);
  ov::g_gl.glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
  EXPECT_FLOAT_EQ(texel(scene.centre + _sVector3d{0, 3, 0}, &z), 1.0f);
  EXPECT_NEAR(green(scene, scene.shadow), green(scene, outside), 2);
}

// Water and bump-mapped ground receive the cube's shadow as the model
// programs do. The water is drawn as the stage draws it, with its
// scattering, wave and level constants.
TEST_F(ShadowGL, WaterAndBumpGroundAreDarkerInTheCubesShadow) {
  vrtest::GameShaders set;
  ASSERT_TRUE(set.init());
  ov::_sSerial::_sSceneDatabase* database = vrtest::load(shadowSceneDatabase());
  ASSERT_NE(database, nullptr);
  TEnemyBossFrog::s_vecWaterLevel[0] = {0, 0, 0, 0};
  TEnemyBossFrog::s_vecWaterLevel[1] = {0, 0, 0, 0};
  struct Row {
    const char* shader;
    const char* shape;
    bool scattered;
  };
  const Row rows[] = {{"VRB_water_HVC_SR", "ground", true}, {"VRB_normalMapShader_SpecMask_VC_SR", "bump_ground", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.shader);
    const ov::_sShader* receiving = set.manager().getShaderByName(row.shader);
    ASSERT_NE(receiving, nullptr);
    vrtest::PresentationStack stack(vrtest::PresentationStack::kRenderTargets);
    CubeOverGround scene;
    place(stack, scene, database, row.shape, set.manager().getShaderByName("VRB_baseTexture_HVC_SR"), receiving,
          row.scattered);
    run(stack, scene);
    const int shaded = green(scene, scene.shadow), lit = green(scene, scene.shadow + 20.0f * scene.across);
    EXPECT_LE(shaded + kShadowMargin, lit) << "shadow " << shaded << ", outside " << lit;
  }
}

}  // namespace

}  // namespace shadow_gl_test
