// The game's shader set under Xvfb on Mesa: the extra shader list compiled,
// cached and registered from a private copy of the set; the constant handles
// looked up in the compiled programs; the writers read back from the
// programs' uniforms; a sky quad and a model drawn through the callbacks.
#include <gtest/gtest.h>

// The suite first: its scene database headers must come before the window
// system's, which define names they use.
#include "game/presentation/tests/PresentationGLSuite.h"

#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/ConsoleLevel.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/shader/GpuProgram.h"
#include "engine/runtime/shader/Shader.h"
#include "engine/runtime/shader/ShaderCompiler.h"
#include "engine/runtime/shader/ShaderManager.h"
#include "game/enemy/boss/EnemyBossFrog.h"
#include "game/presentation/ExtraShader.h"
#include "game/presentation/LightScattering.h"
#include "game/presentation/ShaderConstantParam.h"
#include "game/shell/debug/Console.h"
#include "game/presentation/tests/GameShaders.h"
#include "testkit/TempDir.h"

namespace game_shader_gl_test {

namespace {

namespace fs = std::filesystem;
namespace sp = shader_param;
using ov::_sShaderManager;
using vrtest::GameShaders;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector4d;

// Copies the characters without a closing null, because the files in the set's directory are
// written from byte vectors and must hold the text alone.
std::vector<u8> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Fixture of the tests below. It opens the debug console's output for the length of one test, so
// that the lines the shader code prints can be counted or searched in the captured console.
class GameShaderGL : public vrtest::PresentationGLSuite {
 protected:
  void SetUp() override {
    PresentationGLSuite::SetUp();
    // The base SetUp() may skip the test. A return inside it ends the base method alone, so the
    // skip has to be asked for again here before this SetUp() goes on.
    if (IsSkipped()) return;
    *g_dbgConsole.getDebugOutFlag() = true;  // the debug console's lines reach the capture
  }
  void TearDown() override {
    // Undoes what SetUp() did, and just when SetUp() got that far. It runs before the base
    // TearDown(), in the reverse order of the setup.
    if (!IsSkipped()) *g_dbgConsole.getDebugOutFlag() = false;
    PresentationGLSuite::TearDown();
  }
};

// The registrations' lines are listings of the verbose console level.
class VerboseConsole {
 public:
  // The level found at construction is kept and put back by the destructor. A failed ASSERT leaves
  // the test by a return, so the level is restored on that way out too.
  VerboseConsole() : m_was(ov::isConsoleVerbose()) { ov::setConsoleVerbose(true); }
  ~VerboseConsole() { ov::setConsoleVerbose(m_was); }

 private:
  bool m_was;
};

// Three starts in one test: the first on a fresh directory, a second init() on the same set, and a
// third by another set whose directory is a copy holding the caches the first one wrote.
TEST_F(GameShaderGL, TheFirstStartCompilesAndCachesTheNextCompilesNothing) {
  VerboseConsole verbose;
  u32 compiled = 0;
  {
    GameShaders set;
    // The counter runs on over the whole process and may not be zero here, so the test takes the
    // difference around init().
    const u32 before = ov::cglayer::compiledProgramCount();
    ASSERT_TRUE(set.init());
    compiled = ov::cglayer::compiledProgramCount() - before;
    EXPECT_EQ(compiled, 44u);  // nineteen vertex and twenty-five pixel programs
    // The texts include the line's end, which differs between the two kinds: the vertex program's
    // line has no full stop, the pixel program's line has one.
    EXPECT_EQ(consoleLinesWith("/vs/VRB_vs_model.cg was compiled\n"), 1);
    EXPECT_EQ(consoleLinesWith("/ps/VRB_ps_sky.cg was compiled.\n"), 1);
    // The cache lies beside its source under the same name, with .asm_gl in place of .cg. The loop
    // that dates the caches further down relies on this extension.
    EXPECT_TRUE(fs::exists(set.dir().file("vs/VRB_vs_model.asm_gl")));
    // Every shader the tables and the shader frame name.
    for (const ShaderParamTop& row : shader_param_top_list) EXPECT_NE(set.manager().getShaderByName(row.name), nullptr) << row.name;
    for (const char* name : {"VRB_baseTexture_HVC_new", "VRB_water_HVC_SR_old", "VRB_baseTexture_VC_SR", "VRB_L_B_T",
                             "VRB_L_B_T2", "VRB_L_B_T_W2", "VRB_L_B_T_W4"}) {
      EXPECT_NE(set.manager().getShaderByName(name), nullptr) << name;
    }
    // A second run over the same list only warns.
    console.clear();
    // Read before the second init(), so that an unchanged number shows that rows already present
    // added no shader.
    const u32 shaders = set.manager().getShaderNumber();
    ASSERT_TRUE(set.init());
    EXPECT_EQ(set.manager().getShaderNumber(), shaders);
    EXPECT_EQ(consoleLinesWith("is registered."), 0);
    EXPECT_EQ(consoleLinesWith("[ExtraShader] warning: shader[VRB_baseTexture_HVC] is already registered."), 1);
    // One vertex program is reported eleven times in a single run, while the shader above is
    // reported once. A change to how often the list uses VRB_vs_model can therefore change this
    // number.
    EXPECT_EQ(consoleLinesWith("[ExtraShader] warning: vertex shader[VRB_vs_model] is already registered."), 11);
    // The next start of the program, from the caches.
    console.clear();
    // A second set with its own directory and manager, while the first is still alive. The copy
    // has to overwrite, since the new directory may already hold files of the same names.
    GameShaders next;
    fs::copy(set.dir().path(), next.dir().path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The copy stamps each file with the time it was made, in directory
    // order; on a slow machine a source can come out a second newer than its
    // cache. Date the caches after the sources, as the first start left them.
    const auto later = fs::file_time_type::clock::now() + std::chrono::seconds(2);
    for (const auto& entry : fs::recursive_directory_iterator(next.dir().path()))
      if (entry.path().extension() == ".asm_gl") fs::last_write_time(entry.path(), later);
    // Taken after the first set's work and before the new init(), so equality means that not one
    // program was compiled. The console check below looks for the same thing by text, and its
    // shorter pattern matches vertex and pixel lines alike.
    const u32 again = ov::cglayer::compiledProgramCount();
    ASSERT_TRUE(next.init());
    EXPECT_EQ(ov::cglayer::compiledProgramCount(), again);
    EXPECT_EQ(consoleLinesWith("was compiled"), 0);
    EXPECT_NE(next.manager().getShaderByName("VRB_LS_SkyDome_P"), nullptr);
  }
}

// A row whose program fails costs that row and no more: init() still returns true and the rows
// after it are registered. The next test has the opposite case, where the whole start fails.
TEST_F(GameShaderGL, RowsSkipWhatFailsAndKeepTheRest) {
  VerboseConsole verbose;
  GameShaders set;
  // The file exists and can be read, but names an undeclared variable, so the failure comes from
  // compiling and not from a missing source.
  set.dir().write("vs/VRB_broken.cg", bytes("void main() { gl_Position = undeclared; }\n"));
  // This replaces the set's own list. Row A has the broken vertex program, row B is sound, and row
  // C is split by a line break to show that a row may run over two lines. C also names vs_L, which
  // is registered before the list reaches it.
  set.dir().write("shaderList.txt", bytes("A VRB_broken VRB_ps_model main\n"
                                          "B VRB_vs_model VRB_ps_model main\n"
                                          "C vs_L\n  VRB_ps_model2 main\n"));
  ASSERT_TRUE(set.init());
  EXPECT_TRUE(console.contains("[ExtraShader] warning: can not create VS[VRB_broken," + set.vs() + "/VRB_broken.cg,main]."));
  EXPECT_TRUE(console.contains("[ExtraShader] warning: vertex shader[vs_L] is already registered."));
  EXPECT_TRUE(console.contains("[ExtraShader] warning: shader[A,VRB_broken,VRB_ps_model] can not regist."));
  EXPECT_EQ(set.manager().getShaderByName("A"), nullptr);
  EXPECT_NE(set.manager().getShaderByName("B"), nullptr);
  const ov::_sShader* c = set.manager().getShaderByName("C");
  ASSERT_NE(c, nullptr);
  // Finding vs_L already registered is a warning and not a reason to drop the row: C is built with
  // the very object the manager holds under that name.
  EXPECT_EQ(c->getVertexShader(), set.manager().getVertexShaderByName("vs_L"));
  EXPECT_EQ(c->getPixelShader(), set.manager().getPixelShaderByName("VRB_ps_model2"));
}

// A source that does not compile costs one row, but a cached program that the engine will not add
// makes init() return false. The refusal is brought about by the length of the name, not by the
// shader text.
TEST_F(GameShaderGL, CachedTextTheEngineRefusesFailsTheStart) {
  GameShaders set;
  // A program name of 256 characters or more, in short directory steps so
  // that its source and cache can exist.
  std::string name;
  while (name.size() < 256) name += "d/";
  // The loop adds two characters at a time and stops at 256, after 128 steps of "d/". With this
  // last letter the name has 257 characters, while each directory step stays short enough for the
  // file system.
  name += "p";
  set.dir().write("vs/" + name + ".cg", bytes("void main() { gl_Position = _Input_Position; }\n"));
  const std::string cache = set.dir().write("vs/" + name + ".asm_gl", bytes("!!GLSL vertex\nvoid main() {}\n"));
  ASSERT_FALSE(cache.empty());
  // The two entries are the access and the modification time. Both lie far in the future, so the
  // cache counts as newer than the source just written and its text is used instead of a fresh
  // compile.
  const struct timeval later[2] = {{4000000000, 0}, {4000000000, 0}};
  ASSERT_EQ(utimes(cache.c_str(), later), 0);
  // The order of the rows matters: B comes first, so its vertex program is already registered when
  // X stops the start, and the last check can find it.
  set.dir().write("shaderList.txt", bytes("B VRB_vs_model VRB_ps_model main\nX " + name + " VRB_ps_model main\n"));
  EXPECT_FALSE(set.init());
  EXPECT_TRUE(console.contains("[ExtraShader] err: addVertexShader()."));
  EXPECT_NE(set.manager().getVertexShaderByName("VRB_vs_model"), nullptr);  // what came before stays
}

// The block entries of row 0 that its programs use, and those they lack.
TEST_F(GameShaderGL, HandlesOfTheTable) {
  GameShaders set;
  ASSERT_TRUE(set.init());
  vrtest::PresentationStack stack;
  console.clear();
  // The lookup searches the compiled programs, so it runs after set.init() has registered them.
  // The console was cleared just before, so the count of "is not registered" lines below covers
  // this call alone.
  g_pShader->initConstantTableParam();
  const acpShaderConstantParam* all = g_pShader->m_pShaderConstantParam;
  // No entry may be left at -2. A constant its program lacks still has a negative index, as the
  // table of cases below expects, so absence has to be marked by some other negative value.
  for (int i = 0; i < sp::kEntries; ++i) EXPECT_NE(all[i].m_param.index, -2) << i;
  // The post-effect programs read their parameters (the blur's map size is
  // not needed by its programs).
  for (int i : {1, 2, 3, 4, 5, 6, 8, 9, 10, 12, 13, 14, 15}) EXPECT_GE(all[i].m_param.index, 0) << i;
  EXPECT_EQ(consoleLinesWith("is not registered"), 0);
  // A case names a row of the parameter list, a position inside that row's block, and whether the
  // row's programs have the constant there.
  struct Case {
    int row, position;
    bool present;
  };
  // The cases come in contrasts. Row 0 has the scattering data in its vertex program but not in
  // its pixel program, row 4 the other way round with no world-view matrix, and row 7 has a shadow
  // bias that row 6 lacks.
  const Case cases[] = {
      {0, sp::kWorldVS, true},         {0, sp::kWorldPS, false},       {0, sp::kWorldViewVS, true},
      {0, sp::kLSDataVS, true},        {0, sp::kLSDataPS, false},      {0, sp::kSpotParam0, false},
      {4, sp::kLSDataPS + 4, true},    {4, sp::kSkyParam, true},       {4, sp::kWorldViewVS, false},
      {6, sp::kWaterWaveVS, true},     {6, sp::kWaterLevel, true},     {6, sp::kWaterWavePS + 1, true},
      {8, sp::kSpotParam0, true},      {8, sp::kWorldLightDir, true},  {22, 0, true},
      {22, 3, true},                   {17, 0, true},                  {17, 1, false},
      {7, sp::kShadowTexBiasVS, true}, {6, sp::kShadowTexBiasVS, false},
  };
  for (const Case& c : cases) {
    const acpShaderConstantParam& h = g_pShader->m_pShaderConstantParamList[c.row].m_pTop[c.position];
    EXPECT_EQ(h.m_param.index >= 0, c.present) << c.row << " " << c.position;
  }
  // Checks the layout of the one flat array: the post-effect entries lie first, then the blocks.
  // This shader's block starts after five blocks of kFull entries, so a change to the order or
  // size of the blocks moves it.
  EXPECT_EQ(g_pShader->getShaderConstantParamTop("VRB_LS_SkyDomeN_P"), all + sp::kPostEffects + 5 * sp::kFull);
  // A shader without a row gives null, whether it is asked for by name or by pointer.
  EXPECT_EQ(g_pShader->getShaderConstantParamTop("s_L"), nullptr);
  EXPECT_EQ(g_pShader->getShaderConstantParamTop(set.manager().getShaderByName("s_L")), nullptr);
}

// The values a program's uniform holds, `count` vectors from its name.
std::vector<f32> uniform(const ov::_sShaderProgram* program, const char* name, int count) {
  const GLuint gl = program->getGpuProgram()->getName();
  std::vector<f32> out;
  for (int i = 0; i < count; ++i) {
    // OpenGL returns one array element per query, so each is looked up by its own name, such as
    // "mtxWorld34[2]". With a count of 1 the plain name is used.
    const std::string element = count > 1 ? std::string(name) + "[" + std::to_string(i) + "]" : name;
    const GLint at = ov::g_gl.glGetUniformLocationARB(gl, element.c_str());
    // The query writes as many floats as the uniform's type has, up to sixteen for a 4 x 4 matrix,
    // so the buffer has room for that although four are kept. A name that is not found leaves
    // zeros, so a check needs a nonzero value to show that the uniform exists.
    f32 v[16] = {};
    if (at >= 0) ov::g_gl.glGetUniformfvARB(gl, at, v);
    out.insert(out.end(), v, v + 4);
  }
  return out;
}

// Reads a whole 4 x 4 matrix in OpenGL's column order, which puts the translation at 12, 13 and
// 14. A name that is not found gives sixteen zeros.
std::vector<f32> matrixUniform(const ov::_sShaderProgram* program, const char* name) {
  const GLuint gl = program->getGpuProgram()->getName();
  f32 v[16] = {};
  const GLint at = ov::g_gl.glGetUniformLocationARB(gl, name);
  if (at >= 0) ov::g_gl.glGetUniformfvARB(gl, at, v);
  return {v, v + 16};
}

// The size check must be an ASSERT, since the loop indexes both vectors. It leaves this helper
// alone, and the calling test goes on to its next comparison.
void expectFloats(const std::vector<f32>& got, const std::vector<f32>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << what << " [" << i << "]";
}

// Calls each constant writer by hand, without drawing, and compares what the OpenGL programs then
// hold with the fields the values came from.
TEST_F(GameShaderGL, WritersReadBackFromThePrograms) {
  GameShaders set;
  ASSERT_TRUE(set.init());
  vrtest::PresentationStack stack;
  g_pShader->initConstantTableParam();
  vrbLightScattering& scattering = *g_pShader->m_pLightScattering;
  scattering.execute();

  // An identity rotation moved by (1, 2, 3), seen through a view that moves
  // by (0, 0, -10).
  _sMatrix34 world = _sMatrix34::unit;
  // The translation is the fourth column of the row-ordered 3 x 4 matrix.
  world.m[0][3] = 1;
  world.m[1][3] = 2;
  world.m[2][3] = 3;
  ov::_sStandardModel model;
  model.entryWorldMatrix(&world);
  ov::_sSceneManager* layer = stack.layer(8);
  layer->mtxView = _sMatrix34::unit;
  layer->mtxView.m[2][3] = -10;
  // The writers are passed just the shader and its block, so the layer and the model reach them
  // through these two statics. Both point at objects owned by this test and are set back to null
  // once the writers have run.
  ov::_sScene::pCurrentSceneManager = layer;
  ov::_sRender::setCurrentModel(&model);

  const ov::_sShader* ground = set.manager().getShaderByName("VRB_water_HVC");
  acpShaderConstantParam* block = g_pShader->getShaderConstantParamTop(ground);
  ASSERT_NE(block, nullptr);
  TEnemyBossFrog::s_vecWaterLevel[0] = {0, 1.5f, 0, 0};
  TEnemyBossFrog::s_vecWaterLevel[1] = {0.25f, 0, 0, 0};
  acpCamera& camera = *stack.cameras().getCamera(stack.cameras().m_iCurrentIndex);
  camera.vDirection = {0, 0, -1};
  // The view is the identity for the spot writer alone. The shift by -10 is put back before the
  // world matrix writer runs, because its world-view result is checked with that shift.
  layer->mtxView = _sMatrix34::unit;
  const ov::_sShader* spot = set.manager().getShaderByName("VRB_water_HVC_spot");
  setSpotParamConstant(spot, g_pShader->getShaderConstantParamTop(spot));
  layer->mtxView.m[2][3] = -10;
  setWorldMatrixConstant(ground, block);
  setLSPixelConstant(ground, block);
  setWaterWaveConstant(ground, block);
  setWaterLevelConstant(ground, block);
  ov::_sRender::setCurrentModel(nullptr);
  ov::_sScene::pCurrentSceneManager = nullptr;

  const ov::_sVertexShader* vs = ground->getVertexShader();
  const ov::_sPixelShader* ps = ground->getPixelShader();
  expectFloats(uniform(vs, "mtxWorld34", 3), {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3}, "mtxWorld34");
  // The last four numbers are the translation: x and y stay 1 and 2, and z is 3 - 10 = -7. Above,
  // the same world matrix is read as three row vectors, so there the translation stands at the end
  // of each row.
  expectFloats(matrixUniform(vs, "mtxWorldView34"), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, -7, 1},
               "mtxWorldView34");
  const vrbLightScattering& s = scattering;
  // The programs take vectors of four, and the writers use the fourth place for a separate number.
  // This joins three floats and that number in the same way.
  const auto rgbw = [](const f32* c, f32 w) { return std::vector<f32>{c[0], c[1], c[2], w}; };
  expectFloats(uniform(vs, "cvsData0", 1), rgbw(s.m_fRayleighScaled, s.m_fPhase[0]), "cvsData0");
  expectFloats(uniform(vs, "cvsData1", 1), rgbw(s.m_fMieScaled, s.m_fPhase[1]), "cvsData1");
  expectFloats(uniform(vs, "cvsData2", 1), rgbw(s.m_fInvSum, s.m_fOut), "cvsData2");
  expectFloats(uniform(vs, "cvsData3", 1), rgbw(s.m_fSunColor, s.m_fInS), "cvsData3");
  expectFloats(uniform(vs, "cvsData4", 1), rgbw(s.m_fSunDirection, 2 * s.m_fEcc), "cvsData4");
  expectFloats(uniform(ps, "cpsData4", 1), rgbw(s.m_fSunDirection, 2 * s.m_fEcc), "cpsData4");
  const acpShader& f = *g_pShader;
  expectFloats(uniform(vs, "cvsWaterWaveData0", 1), rgbw(f.m_fWaterWavePhase, f.m_fWaterWavePhase[3]), "waves");
  expectFloats(uniform(vs, "cvsWaterWaveData1", 1), {f.m_fWaterVertexData1X, 1, 1, f.m_fWaterVertexData1W}, "wave");
  expectFloats(uniform(ps, "cpsWaterWaveData0", 1), rgbw(f.m_fWaterPixelData0, f.m_fWaterPixelData0[3]), "pixel 0");
  expectFloats(uniform(ps, "cpsWaterWaveData1", 1), rgbw(f.m_fWaterPixelData1, f.m_fWaterPixelData1[3]), "pixel 1");
  expectFloats(uniform(vs, "cvsf4WaterLevel0", 1), {0, 1.5f, 0, 0}, "level 0");
  expectFloats(uniform(vs, "cvsf4WaterLevel1", 1), {0.25f, 0, 0, 0}, "level 1");
  // From here on ps is the spot shader's pixel program, which setSpotParamConstant() filled; the
  // checks above read the ground shader's.
  ps = spot->getPixelShader();
  expectFloats(uniform(ps, "cpsWorldLightDir", 1), {0, 0, -0.70710678f, 0.70710678f}, "cpsWorldLightDir");
  expectFloats(uniform(ps, "cpsSpotParam1", 1), {f.m_fSpotLengthSub, f.m_fSpotLengthMul, 0, f.m_fSpotLengthPow},
               "cpsSpotParam1");
  // The water levels are static and would outlast this test, so they go back to zero.
  TEnemyBossFrog::s_vecWaterLevel[0] = TEnemyBossFrog::s_vecWaterLevel[1] = {0, 0, 0, 0};
}

// A textured quad for the pictures: 40 x 40 in its xy plane, the material's
// texture of one texel colour (stored blue, green, red, alpha).
std::vector<u8> quadDatabase(const int texel[3]) {
  ov::sdb::SceneBuilder b("game_shader_quad");
  // The caller gives red, green, blue, and the texel is stored with red and blue exchanged: {64,
  // 32, 16} goes in as 16, 32, 64, 255.
  auto* image = b.addImage("texel", ov::dds::pixelHeader(7, 4, 4, 1),
                           {.solid = true, .rgba = {u8(texel[2]), u8(texel[1]), u8(texel[0]), 255}});
  auto* texture = b.addTexture("texel", image, {.mipFilter = 3});
  auto* material = b.addMaterial("quad", {.cullMode = 2,
                                          .ambient = {255, 255, 255, 255},
                                          .diffuse = {0, 0, 0, 255},
                                          .specular = {0, 0, 0, 255},
                                          .emission = {0, 0, 0, 255},
                                          .textures = {texture}});
  b.addShapeHeader("quad", {{b.addQuad("quad", {.format = "PNCT", .size = {40, 40, 0}}), material}});
  return b.bytes();
}

// Draws the same quad twice, first with the sky shader and then with a ground shader. Each time
// the expected place comes from the camera's own projection, so the checks do not depend on a
// fixed window size.
TEST_F(GameShaderGL, TheSkyShowsItsScatteringAndTheModelSitsWhereItsWorldViewPutsIt) {
  GameShaders set;
  ASSERT_TRUE(set.init());
  const int cloud[3] = {64, 32, 16};
  ov::_sSerial::_sSceneDatabase* database = vrtest::load(quadDatabase(cloud));
  ASSERT_NE(database, nullptr);
  vrtest::PresentationStack stack;
  g_pShader->setFrameClearFinal(false);
  g_pShader->initConstantTableParam();
  stack.cameras().m_iRequestIndex = acpCameraManager::CAMERA_NORM;
  const acpCamera* camera = stack.cameras().getCamera(acpCameraManager::CAMERA_NORM);

  // Known terms: a sun at the zenith, g = 0.5.
  vrbLightScattering& scattering = *g_pShader->m_pLightScattering;
  const f32 r[3] = {0.5f, 0.6f, 0.8f}, m[3] = {0.3f, 0.3f, 0.3f}, sun[3] = {12, 10, 8};
  // The inverse sum is derived from the two scattering terms as the shader needs it; for red it is
  // 1 / (0.5 + 0.3) = 1.25. The sun's direction points down, away from a sun overhead.
  for (int ch = 0; ch < 3; ++ch) {
    scattering.m_fRayleighScaled[ch] = r[ch];
    scattering.m_fMieScaled[ch] = m[ch];
    scattering.m_fInvSum[ch] = 1 / (r[ch] + m[ch]);
    scattering.m_fSunColor[ch] = sun[ch];
    scattering.m_fSunDirection[ch] = ch == 1 ? -1.0f : 0.0f;
  }
  // The numbers follow from g = 0.5: 1 - g * g = 0.75, 1 + g * g = 1.25 and 2 * g = 1.
  scattering.m_fPhase[0] = 0.75f / (4 * 3.14159265f);
  scattering.m_fPhase[1] = 1.25f;
  scattering.m_fPhase[2] = 1.0f;
  scattering.m_fOutFactor = 0.1f;
  scattering.m_fInFactor = 1.0f;
  const f32 scroll[4] = {0.25f, 0.5f, 0, 0};
  std::copy(scroll, scroll + 4, g_pShader->m_fSkyScroll);
  std::fill(g_pShader->m_fWaterWaveSpeed, g_pShader->m_fWaterWaveSpeed + 4, 0.0f);  // the scroll stands still

  ov::_sShaderManager& shaders = set.manager();
  // The shader belongs to the shape's state in the database, so changing pShader here changes what
  // the quad is drawn with. Both pictures use this one state.
  ov::_sSerial::_sState* state = database->getShapeHeaderByName("quad")->getShape(0)->state;
  _sMatrix34 world = _sMatrix34::unit;
  world.m[2][3] = -20;
  ov::_sStandardModel quad;
  quad.initialize(database->getShapeHeaderByName("quad"));
  quad.entryWorldMatrix(&world);

  // The sky: at the world point (4, 2, -20) the dome's direction is (4, 2, 0).
  state->pShader = shaders.getShaderByName("VRB_LS_SkyDome_P");
  // Shader and callback are changed as a pair, here and for the second picture, because the
  // callback sends the constants that the shader's programs read.
  setStateCallBackByModel(&quad, &procCallBackSkyDome, nullptr, nullptr);
  frame(stack, [&] { stack.layer(8)->addModel(&quad); });
  const int width = static_cast<int>(ov::_sSystem::ulWindowSizeX), height = static_cast<int>(ov::_sSystem::ulWindowSizeY);
  vrtest::readFrame(width, height, std::string(VR_PICTURE_DIR) + "/game_shader_sky.png");
  const ov::_sSerial::_sVector3d at{4, 2, -20};
  ov::_sSerial::_sVector3d screen;
  camera->getProject(&screen, &at, nullptr);
  const f32 len = std::sqrt(20.0f), d[3] = {4 / len, 2 / len, 0};
  int want[3];
  // The expected channel is held to 0 to 1 like the frame buffer's, then rounded to the nearest of
  // 255 steps: 0.5 gives 127.5 + 0.5 = 128. The cloud colour goes in on the same scale, 64 as
  // about 0.251.
  for (int ch = 0; ch < 3; ++ch) want[ch] = static_cast<int>(255 * std::clamp(vrtest::skyChannel(scattering, ch, d, cloud[ch] / 255.0f), 0.0f, 1.0f) + 0.5f);
  EXPECT_TRUE(hasColour(static_cast<int>(std::lround(screen.x)), static_cast<int>(std::lround(screen.y)), want));
  expectFloats(uniform(state->pShader->getPixelShader(), "cpsSkyParam0", 1), {0.25f, 0.5f, 0, 0}, "sky scroll");

  // The model: a 2 x 2 quad moved to (3, -2, -20), drawn through the ground
  // callback, lies around the point its read-back world-view matrix gives.
  delete g_pShader->m_pLightScattering;  // no scattering: the lit texel alone
  // The null tells the callback that there is no scattering. The reference taken at the top of
  // this test now names a deleted object and must not be used below.
  g_pShader->m_pLightScattering = nullptr;
  // The quad was given the address of this matrix, so changing it in place moves the quad without
  // another entryWorldMatrix(). The scale of 0.05 makes the 40-unit quad 2 units wide.
  world = _sMatrix34::unit;
  world.m[0][0] = world.m[1][1] = 0.05f;
  world.m[0][3] = 3;
  world.m[1][3] = -2;
  world.m[2][3] = -20;
  state->pShader = shaders.getShaderByName("VRB_baseTexture_HVC");
  setStateCallBackByModel(&quad, &procCallBackNDLSG, nullptr, nullptr);
  stack.drawn();
  frame(stack, [&] { stack.layer(8)->addModel(&quad); });
  vrtest::readFrame(width, height, std::string(VR_PICTURE_DIR) + "/game_shader_model.png");
  // Read after the frame, since the callback writes the matrix while the quad is drawn.
  const std::vector<f32> wv = matrixUniform(state->pShader->getVertexShader(), "mtxWorldView34");
  const ov::_sSerial::_sVector3d centre{wv[12], wv[13], wv[14]};  // the camera's view is the identity
  EXPECT_NEAR(centre.x, 3, 1e-5f);
  camera->getProject(&screen, &centre, nullptr);
  const int x = static_cast<int>(std::lround(screen.x)), y = static_cast<int>(std::lround(screen.y));
  // Two units across at 20 away: about 93 pixels of the window-wide view.
  EXPECT_FALSE(hasColour(x, y, 0, 0, 0)) << x << ", " << y;
  // Half of about 93 pixels is about 46, so a point 35 away on both axes is still on the quad,
  // while the points 100 away show the black background. Together they bound the quad's size as
  // well as its place.
  EXPECT_FALSE(hasColour(x + 35, y - 35, 0, 0, 0)) << x << ", " << y;
  EXPECT_TRUE(hasColour(x + 100, y, 0, 0, 0)) << x << ", " << y;
  EXPECT_TRUE(hasColour(x, y - 100, 0, 0, 0)) << x << ", " << y;
}

}  // namespace

}  // namespace game_shader_gl_test
