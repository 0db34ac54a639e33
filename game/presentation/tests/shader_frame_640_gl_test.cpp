// The shader frame under Xvfb on a 640 x 480 window with the game's shader
// set: the back map and the render size take the window's size, and the
// scene's targets are made at it.
#include <gtest/gtest.h>

// The suite first: its scene database headers must come before the window
// system's, which define names they use.
#include "game/presentation/tests/PresentationGLSuite.h"

#include <memory>

#include "engine/database/Texture.h"
#include "game/presentation/tests/GameShaders.h"
#include "testkit/TempDir.h"

namespace shader_frame_640_gl_test {

namespace {

constexpr int kWidth = 640, kHeight = 480;
[[maybe_unused]] const bool kWindow = (vrtest::requestSceneGraphicsWindow(kWidth, kHeight), true);

class ShaderFrame640GL : public vrtest::PresentationGLSuite {
 protected:
  void SetUp() override {
    PresentationGLSuite::SetUp();
    if (!IsSkipped()) m_root = std::make_unique<vrtest::GameShaderRoot>("shader_frame_640");
  }
  void TearDown() override {
    m_root.reset();
    PresentationGLSuite::TearDown();
  }

  std::unique_ptr<vrtest::GameShaderRoot> m_root;
};

TEST_F(ShaderFrame640GL, TheBackMapAndTheRenderSizeTakeTheWindowsSize) {
  vrtest::PresentationStack stack(vrtest::PresentationStack::kRenderTargets);
  const int sizes[][2] = {{FRONT_MAP_SIZE_X, FRONT_MAP_SIZE_Y},
                          {BACK_MAP_SIZE_X, BACK_MAP_SIZE_Y},
                          {BACK_MAP_SIZE_X_NOW, BACK_MAP_SIZE_Y_NOW}};
  for (const auto& size : sizes) {
    EXPECT_EQ(size[0], kWidth);
    EXPECT_EQ(size[1], kHeight);
  }
  for (const ov::_sSerial::_sTexture* t : {g_pShader->m_pBackColorTexture, g_pShader->m_pBackDepthTexture}) {
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, kWidth);
    EXPECT_EQ(t->height, kHeight);
    GLint w = 0, h = 0;
    ov::g_gl.glBindTexture(GL_TEXTURE_2D, t->glTextureID);
    ov::g_gl.glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    ov::g_gl.glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
  }
  ASSERT_NE(g_pShader->m_pFrameBufferMain, nullptr);
  EXPECT_EQ(g_pShader->m_pFrameBufferMain->getParam().width, static_cast<u32>(kWidth));
  EXPECT_EQ(g_pShader->m_pFrameBufferMain->getParam().height, static_cast<u32>(kHeight));
}

}  // namespace

}  // namespace shader_frame_640_gl_test
