// The engine's shader set on Mesa under Xvfb: the manager's start from the
// sources, from the caches and from caches alone, and pixels drawn with the
// default shaders through raw attribute arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/shader/Shader.h"
#include "engine/runtime/shader/ShaderCompiler.h"
#include "engine/runtime/shader/ShaderConstant.h"
#include "engine/runtime/shader/ShaderManager.h"
#include "engine/runtime/tests/GLContext.h"
#include "engine/runtime/tests/ShaderNames.h"
#include "testkit/TempDir.h"

namespace shader_set_test {

namespace {

namespace fs = std::filesystem;
using ov::_sShaderManager;
using ov::_sVertexAttribute;
using ov::g_gl;

constexpr auto& kVertexNames = vrtest::kDefaultVertexShaders;
constexpr auto& kPixelNames = vrtest::kDefaultPixelShaders;
constexpr auto& kShaderNames = vrtest::kDefaultShaders;

// The walk is recursive because the sources lie in subfolders such as vs and ps. The extension is
// compared with its dot, as in `.asm_gl`.
size_t countFiles(const fs::path& dir, const char* extension) {
  size_t n = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    n += entry.path().extension() == extension ? 1 : 0;
  }
  return n;
}

// The GL context and the manager are new for each test, while the shader directory lasts for the
// suite. Tests therefore share the caches on disk but no GL objects.
class ShaderSet : public testing::Test {
 protected:
  // One copy of the set for the suite: the first start compiles it, the
  // others load the caches written beside it.
  static void SetUpTestSuite() {
    // Working on a copy keeps the written caches out of the source tree, and lets a test delete
    // the sources.
    s_data = std::make_unique<vrtest::TempDir>("shader_set");
    const fs::path set = fs::path(s_data->path()) / "shader" / "Cg";
    fs::create_directories(set);
    fs::copy(VR_SHADER_SET_DIR, set, fs::copy_options::recursive);
  }
  static void TearDownTestSuite() { s_data.reset(); }

  void SetUp() override {
    gl = std::make_unique<vrtest::GLContext>();
    // The skip leaves SetUp at once and the test body does not run, but gtest still calls
    // TearDown.
    if (!gl->ready()) GTEST_SKIP() << gl->why();
    const char* saved = std::getenv("VUD_DIR");
    // Copied into a string because the pointer from getenv may become invalid once setenv changes
    // the variable.
    m_saved = saved != nullptr ? saved : "";
    // Must come before start(), which is to find the set under shader/Cg in this directory.
    setenv("VUD_DIR", s_data->path().c_str(), 1);
    // These flags are static and outlive the context of the previous test, so they are put back
    // before the new one is used.
    ov::_sRender::bk_vertexProgram = false;
    ov::_sRender::bk_fragmentProgram = false;
    _sShaderManager::clearShadowingShader();
  }
  void TearDown() override {
    // A skipped test has no context, so GL must not be touched here.
    if (gl->ready()) {
      // Releases the shaders while the context still exists. A test may already have called
      // terminate() itself, so this can be a repeated call.
      manager.terminate();
      // GL keeps an error until it is asked for, so one raised anywhere in the test and not yet
      // read is reported here.
      EXPECT_EQ(g_gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    if (m_saved.empty()) {
      unsetenv("VUD_DIR");
    } else {
      setenv("VUD_DIR", m_saved.c_str(), 1);
    }
  }

  // A failed ASSERT leaves this helper and not the calling test; the path of the shader that
  // failed goes into the message.
  void start() { ASSERT_TRUE(manager.initialize()) << manager.getFailedPath(); }

  // Draws `count` vertices with the shader from raw attribute arrays.
  void draw(const char* shaderName, const std::vector<f32>& positions, const std::vector<f32>& colours,
            const std::vector<f32>& normals) {
    const ov::_sShader* shader = manager.getShaderByName(shaderName);
    ASSERT_NE(shader, nullptr) << shaderName;
    manager.loadShader(shader);
    // Read after loadShader, since the getter takes no shader and answers for the manager's
    // current state.
    const _sVertexAttribute* a = _sShaderManager::getVertexAttr();
    ASSERT_NE(a, nullptr);
    struct Array {
      u32 slot;
      const std::vector<f32>* data;
      GLint size;
    };
    const Array arrays[] = {{_sVertexAttribute::kPosition, &positions, 4},
                            {_sVertexAttribute::kColor, &colours, 4},
                            {_sVertexAttribute::kNormal, &normals, 3}};
    std::vector<GLuint> enabled;
    for (const Array& array : arrays) {
      const s32 index = a->attr[array.slot].index;
      // An index of -1 means the program does not read this input. Empty data lets a test leave an
      // array out, as the lighting test does with the colours.
      if (index >= 0 && !array.data->empty()) {
        // With no buffer bound, GL keeps this client pointer and reads through it at the draw, so
        // the vectors must live until glDrawArrays. A stride of 0 means tightly packed.
        g_gl.glVertexAttribPointerARB(static_cast<GLuint>(index), array.size, GL_FLOAT, GL_FALSE, 0,
                                      array.data->data());
        g_gl.glEnableVertexAttribArrayARB(static_cast<GLuint>(index));
        enabled.push_back(static_cast<GLuint>(index));
      }
    }
    // Positions have four floats each, so the 12 floats of kCover make 3 vertices.
    g_gl.glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(positions.size() / 4));
    // Enabled arrays are context state. Left on, they would make a later draw read through
    // pointers to vectors that may be gone.
    for (GLuint index : enabled) g_gl.glDisableVertexAttribArrayARB(index);
  }

  void clear() {
    // Maps clip space -1 to 1 onto pixels 0 to 63, which the pixel positions in the tests rely on.
    g_gl.glViewport(0, 0, kSide, kSide);
    g_gl.glClearColor(0, 0, 0, 1);
    g_gl.glClear(GL_COLOR_BUFFER_BIT);
  }

  std::vector<int> pixel(int x, int y) {
    u8 rgba[4] = {};
    // Rows count from the bottom of the window. One RGBA pixel is four bytes and so meets the
    // default pack alignment.
    g_gl.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
  }

  void expectPixel(int x, int y, std::vector<f32> colour) {
    const std::vector<int> got = pixel(x, y);
    for (int c = 0; c < 4; ++c) {
      // The tolerance of two steps in 255 leaves room for the driver's rounding; 0.2, for
      // instance, should read back near 51.
      EXPECT_NEAR(got[c], colour[c] * 255.0f, 2.0f) << "pixel " << x << "," << y << " channel " << c;
    }
  }

  static constexpr int kSide = 64;  // the test window
  static inline std::unique_ptr<vrtest::TempDir> s_data;
  // Declared before the manager, so that the manager is destroyed first, while the context is
  // still there.
  std::unique_ptr<vrtest::GLContext> gl;
  vrtest::ConsoleCapture console;
  _sShaderManager manager;
  std::string m_saved;
};

// A triangle over the whole window, as homogeneous positions.
const std::vector<f32> kCover = {-1, -1, 0, 1, 3, -1, 0, 1, -1, 3, 0, 1};

TEST_F(ShaderSet, StartsFromSourcesThenFromCachesThenFromCachesAlone) {
  // The counter runs on across starts, so the test works with differences.
  const u32 before = ov::cglayer::compiledProgramCount();
  start();
  // The first test of the suite compiles the set; later starts read caches.
  const u32 compiled = ov::cglayer::compiledProgramCount() - before;
  // 25 is the 20 vertex and 5 pixel programs. The count is 0 when another test of the suite ran
  // earlier and left its caches.
  EXPECT_TRUE(compiled == 25 || compiled == 0) << compiled;
  ASSERT_EQ(manager.getVertexShaderNumber(), 20u);
  ASSERT_EQ(manager.getPixelShaderNumber(), 5u);
  ASSERT_EQ(manager.getShaderNumber(), 20u);
  for (u32 i = 0; i < 20; ++i) {
    EXPECT_STREQ(manager.getVertexShaderByID(i)->getName(), kVertexNames[i]);
    EXPECT_EQ(manager.getVertexShaderByID(i)->getID(), static_cast<s32>(i));
    EXPECT_STREQ(manager.getShaderByID(i)->getName(), kShaderNames[i]);
    EXPECT_NE(manager.getVertexShaderByID(i)->getProgramID(), 0u) << kVertexNames[i];
  }
  for (u32 i = 0; i < 5; ++i) {
    EXPECT_STREQ(manager.getPixelShaderByID(i)->getName(), kPixelNames[i]);
    EXPECT_NE(manager.getPixelShaderByID(i)->getProgramID(), 0u) << kPixelNames[i];
  }
  const fs::path set = fs::path(s_data->path()) / "shader" / "Cg";
  EXPECT_EQ(countFiles(set, ".asm_gl"), 25u);
  // The compiled text names the inputs and constants of the program.
  char* text = nullptr;
  u32 size = 0;
  // The text comes back in an array the caller owns, hence the copy into a string and the delete[]
  // below.
  ASSERT_TRUE(_sShaderManager::searchCompileShader((set / "vs" / "vs_L_T_W4.cg").c_str(), &text, &size, nullptr,
                                                   nullptr));
  const std::string compiled_text = text;
  delete[] text;
  // The constants are matched up to the type and name, without their registers, so the compiler
  // may place them differently. The inputs are matched with their attribute words, because arrays
  // are bound by those.
  for (const char* line : {"!!GLSL vertex\n", "#var float3 _Input.Normal : $vin.ATTR2 : ATTR2 ",
                           "#var float4 _Input.Weight1 : $vin.ATTR4 : ATTR4 ", "#var float4 aVertexBlend[254] ",
                           "#var float4x4 mtxWorldViewProj ", "#var float sLightNumber "}) {
    EXPECT_NE(compiled_text.find(line), std::string::npos) << line;
  }
  manager.terminate();

  const u32 again = ov::cglayer::compiledProgramCount();
  start();
  EXPECT_EQ(ov::cglayer::compiledProgramCount(), again);
  manager.terminate();

  // Without the sources the caches still serve.
  for (const char* dir : {"vs", "ps"}) {
    for (const auto& entry : fs::directory_iterator(set / dir)) {
      // Removes the sources but leaves the `.asm_gl` files, so the next start has nothing to
      // compile from.
      if (entry.path().extension() == ".cg") fs::remove(entry.path());
    }
  }
  start();
  EXPECT_EQ(ov::cglayer::compiledProgramCount(), again);
  EXPECT_EQ(manager.getShaderNumber(), 20u);
  manager.terminate();
  // Puts the sources back for the tests that follow; skip_existing leaves the files still in place
  // as they are.
  fs::copy(VR_SHADER_SET_DIR, set, fs::copy_options::recursive | fs::copy_options::skip_existing);
}

TEST_F(ShaderSet, AVertexColourAndTheScreenOffset) {
  start();
  clear();
  // The same colour at all three corners leaves interpolation nothing to change, so one pixel in
  // the middle is enough.
  const std::vector<f32> colour = {0.2f, 0.6f, 0.8f, 1, 0.2f, 0.6f, 0.8f, 1, 0.2f, 0.6f, 0.8f, 1};
  draw("s_C", kCover, colour, {});
  expectPixel(32, 32, {0.2f, 0.6f, 0.8f, 1});

  // The left half of the window, moved by half of clip space: a quarter of
  // the window width.
  const std::vector<f32> left = {-1, -1, 0, 1, 0, -1, 0, 1, 0, 1, 0, 1, -1, -1, 0, 1, 0, 1, 0, 1, -1, 1, 0, 1};
  std::vector<f32> colours;
  for (int i = 0; i < 6; ++i) colours.insert(colours.end(), {1, 1, 1, 1});
  const int row = 32;
  for (f32 offset : {0.0f, 0.5f}) {
    SCOPED_TRACE(offset);
    clear();
    // Set before draw(), which loads the shader and so needs the value in place.
    manager.getShaderConstant()->screenOffset = {offset, 0};
    draw("s_C", left, colours, {});
    // An offset of 0.5 in a clip space 2 wide is a quarter of 64 pixels. The white columns move
    // from 0..31 to 16..47, and the pixels on both sides of each edge are checked.
    const int first = offset == 0 ? 0 : kSide / 4;
    const int end = first + kSide / 2;
    // Without an offset the band starts at column 0 and there is no pixel to its left to read.
    if (first > 0) expectPixel(first - 1, row, {0, 0, 0, 1});
    expectPixel(first, row, {1, 1, 1, 1});
    expectPixel(end - 1, row, {1, 1, 1, 1});
    expectPixel(end, row, {0, 0, 0, 1});
  }
}

TEST_F(ShaderSet, OneLightGivesTheLitColour) {
  start();
  clear();
  ov::_sShaderConstant& k = *manager.getShaderConstant();
  k.lightNum = 1;
  k.lightDirection[0] = {0, 0, 1, 1};
  k.cameraDirection = {0, 0, 1, 0};
  k.lightAmbient = {0.1f, 0.15f, 0.1f, 1};
  // The material halves blue alone, so a product that leaves the material out shows up in that
  // channel.
  k.materialAmbient = {1, 1, 0.5f, 1};
  k.ambientAddend = {0.05f, 0, 0, 0};
  k.lightDiffuse[0] = {0.5f, 0.3f, 0.2f, 1};
  k.materialDiffuse = {1, 1, 0.5f, 1};
  k.lightSpecular[0] = {0.1f, 0.2f, 0.05f, 1};
  k.materialSpecular = {1, 1, 1, 1};
  k.shininess = 5;
  k.opacity = 1;
  // Already of unit length, as 0.36 + 0.64 = 1, so the result is the same whether or not the
  // shader normalises it.
  const f32 n[3] = {0, 0.6f, 0.8f};
  std::vector<f32> normals;
  for (int i = 0; i < 3; ++i) normals.insert(normals.end(), n, n + 3);
  draw("s_L", kCover, {}, normals);

  // The constants as the block computes them, then the set's lighting rule.
  const f32 nl = n[2];  // light (0, 0, 1)
  const f32 nh = n[2];  // half vector of camera and light (0, 0, 1)
  std::vector<f32> expected(4, 1.0f);
  const f32 ambient[3] = {0.1f * 1 + 0.05f, 0.15f * 1, 0.1f * 0.5f};
  const f32 diffuse[3] = {0.5f * 1, 0.3f * 1, 0.2f * 0.5f};
  const f32 specular[3] = {0.1f, 0.2f, 0.05f};
  for (int c = 0; c < 3; ++c) {
    // For red this gives 0.15 + 0.5 * 0.8 + 0.1 * 0.8^5, about 0.583 or 149 of 255. Alpha keeps
    // the 1 it was filled with.
    expected[c] = ambient[c] + diffuse[c] * nl + specular[c] * std::pow(nh, 5.0f);
  }
  expectPixel(32, 32, expected);
}

}  // namespace

}  // namespace shader_set_test
