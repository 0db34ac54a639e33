// Tests on the engine's own graphics: a private Xvfb, the engine's window
// (640 x 480 unless the test program asks for another size) with its primary
// frame buffer and main context, started once for the test program
// (tests/scene_graphics_environment.cpp, linked into it) and ended after the
// last test. Tests are skipped, with the reason, when
// either could not start. Each test finds the window current with no
// framebuffer object bound, and must leave no GL error behind.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <source_location>
#include <string>
#include <vector>

#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/X11Window.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/Render.h"

namespace vrtest {

// Empty when the graphics are up, else why they are not.
const std::string& sceneGraphicsMissing();
// The window size of the test group whose file calls it; takes effect only
// before the first test starts, so a file calls it from a static initialiser
// (the screen is 2048 x 768). The groups of one program may each ask for
// their own size.
void requestSceneGraphicsWindow(u32 width, u32 height, std::source_location where = std::source_location::current());

// The bound frame buffer's pixels of a width x height window, RGBA, top row
// first.
inline std::vector<u8> readWindowPixels(int width, int height) {
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<u8> bottomUp(row * height), out(row * height);
  ov::g_gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  for (int y = 0; y < height; ++y) {
    std::copy_n(&bottomUp[static_cast<size_t>(height - 1 - y) * row], row, &out[static_cast<size_t>(y) * row]);
  }
  return out;
}

class SceneGraphicsSuite : public testing::Test {
 protected:
  void SetUp() override {
    if (!sceneGraphicsMissing().empty()) GTEST_SKIP() << sceneGraphicsMissing();
    ov::_sRender::setRenderTarget(nullptr, false, true);
    ov::g_gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
  }
  void TearDown() override {
    if (!sceneGraphicsMissing().empty()) return;
    EXPECT_EQ(ov::g_gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ov::_sRender::setRenderTarget(nullptr, false, true);
  }

  static bool advertises(const char* name) {
    return ov::hasExtensionName(ov::g_glh_helper.getExtensionString(), name);
  }
  static GLint textureParameter(GLenum name) {
    GLint value = -1;
    ov::g_gl.glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
  }
  static GLint levelParameter(GLenum name) {
    GLint value = -1;
    ov::g_gl.glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, name, &value);
    return value;
  }
};

}  // namespace vrtest
