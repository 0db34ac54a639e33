// Render targets on Mesa under Xvfb: a framebuffer object with colour and
// depth textures drawn into and read back, the copy into a texture landing
// in the right rows, and a pbuffer with its own context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/database/Texture.h"
#include "engine/database/tests/SceneGraphics.h"
#include "engine/runtime/gl/SceneFrameBuffer.h"

namespace frame_buffer_gl_test {

namespace {

using ov::_sRender;
using ov::_sScene;
using ov::_sSceneFrameBuffer;
using ov::g_gl;
using ov::_sSerial::_sTexture;
using Pixel = std::vector<u8>;

// Owns one render texture for the length of a test. The GL side is released before the object is
// unlinked. Where a texture is attached to a target, the Texture is declared first, so the target
// is destroyed before it.
struct Texture {
  Texture() : p(static_cast<_sTexture*>(_sTexture::getClassObject()->_create())) {}
  ~Texture() {
    _sScene::destroyRenderTexture(p);
    p->unlink();
  }
  _sTexture* operator->() const { return p; }
  _sTexture* p;
};

class FrameBufferGLTest : public vrtest::SceneGraphicsSuite {
 protected:
  static void clearTo(const ov::_sSerial::_sColor8& colour, u32 width, u32 height) {
    _sRender::setViewport(0, 0, width, height);
    _sRender::clear(true, true, false, colour, 1.0f, 0);
  }
  // Reads from whatever framebuffer is bound, so the target has to be set before the call. The
  // coordinates count from the lower left corner.
  static Pixel readPixel(GLint x, GLint y) {
    Pixel p(4, 0);
    g_gl.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
  }
  static GLint boundFrameBuffer() {
    // Starts at -1, so a query that writes nothing is not taken for 0, the window.
    GLint bound = -1;
    g_gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    return bound;
  }
  // Reads level 0 as four bytes per texel, bottom row first, so 512 x 256 gives 524288 bytes. The
  // texture stays bound afterwards.
  static std::vector<u8> textureBytes(const _sTexture* t) {
    std::vector<u8> bytes(static_cast<size_t>(t->width) * t->height * 4u, 0);
    g_gl.glBindTexture(GL_TEXTURE_2D, t->glTextureID);
    g_gl.glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    return bytes;
  }
  // Takes bytes in the layout that textureBytes returns. The texture needs its storage already,
  // since glTexSubImage2D only replaces texels.
  static void fill(const _sTexture* t, const std::vector<u8>& bytes) {
    g_gl.glBindTexture(GL_TEXTURE_2D, t->glTextureID);
    g_gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->width, t->height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
  }
};

TEST_F(FrameBufferGLTest, FrameBufferObjectWithColourAndDepthTextures) {
  const bool packed = advertises("GL_EXT_packed_depth_stencil");
  Texture colour, depth;
  ASSERT_TRUE(_sScene::createRenderTexture(colour.p, 512, 256, _sScene::TEXFMT_RGBA8));
  ASSERT_TRUE(_sScene::createRenderTexture(depth.p, 512, 256,
                                           packed ? _sScene::TEXFMT_DEPTH24_STENCIL8 : _sScene::TEXFMT_DEPTH24));
  _sSceneFrameBuffer target;
  _sSceneFrameBuffer::Param param;
  param.width = 512;
  param.height = 256;
  param.colorFormat = _sScene::TEXFMT_RGBA8;
  param.depthBits = 24;
  param.stencilBits = packed ? 8 : 0;
  param.useFBO = true;
  param.colorTexture = colour.p;
  param.depthTexture = depth.p;
  ASSERT_TRUE(target.initialize(&param));
  // Comes after initialize, so that even without the extension the target must still be set up
  // successfully.
  if (!packed) GTEST_SKIP() << "without packed depth and stencil every target is a pbuffer";
  ASSERT_NE(target.getFrameBufferObject(), 0u);
  EXPECT_TRUE(target.getParam().useFBO);
  EXPECT_EQ(boundFrameBuffer(), 0);  // made, then left unbound

  const GLXContext window = g_gl.glXGetCurrentContext();
  _sRender::setRenderTarget(&target, false, true);
  EXPECT_EQ(boundFrameBuffer(), static_cast<GLint>(target.getFrameBufferObject()));
  EXPECT_TRUE(_sSceneFrameBuffer::checkFrameBufferStatus());
  clearTo({0x10, 0x80, 0xF0, 0xFF}, 512, 256);
  const Pixel expected{0x10, 0x80, 0xF0, 0xFF};
  EXPECT_EQ(readPixel(0, 0), expected);
  // The corner opposite to (0, 0), to show that the clear reached the full 512 x 256 extent.
  EXPECT_EQ(readPixel(511, 255), expected);

  // Back to the window: the object is unbound and the context stays.
  _sRender::setRenderTarget(nullptr, false, true);
  EXPECT_EQ(boundFrameBuffer(), 0);
  EXPECT_EQ(g_gl.glXGetCurrentContext(), window);
  // Read through the texture and not the framebuffer, to show that the clear landed in the
  // attachment itself. The first four bytes are texel (0, 0), the last four texel (511, 255).
  const std::vector<u8> texels = textureBytes(colour.p);
  EXPECT_EQ(Pixel(texels.begin(), texels.begin() + 4), expected);
  EXPECT_EQ(Pixel(texels.end() - 4, texels.end()), expected);
  target.terminate();
  EXPECT_EQ(target.getFrameBufferObject(), 0u);
}

TEST_F(FrameBufferGLTest, CopyLandsInTheRowsOfTheRegion) {
  if (!advertises("GL_EXT_packed_depth_stencil")) GTEST_SKIP() << "no framebuffer objects";
  Texture source, into;
  ASSERT_TRUE(_sScene::createRenderTexture(source.p, 640, 480, _sScene::TEXFMT_RGBA8));
  ASSERT_TRUE(_sScene::createRenderTexture(into.p, 256, 256, _sScene::TEXFMT_RGBA8));
  // Each texel of the target names its column and its GL row.
  std::vector<u8> pattern(640u * 480u * 4u);
  for (u32 y = 0; y < 480; ++y) {
    for (u32 x = 0; x < 640; ++x) {
      u8* p = &pattern[(y * 640u + x) * 4u];
      // A byte holds 0 to 255, so the row is split over two: row 448 is stored as 192 and 1. The
      // column wraps after 255, which does not matter here because only columns 0 to 63 are
      // copied.
      p[0] = static_cast<u8>(x);
      p[1] = static_cast<u8>(y);
      p[2] = static_cast<u8>(y >> 8);
      p[3] = 0xFF;
    }
  }
  fill(source.p, pattern);
  // Zeroed, so that texels outside the copied region have a known value.
  fill(into.p, std::vector<u8>(256u * 256u * 4u, 0));

  _sSceneFrameBuffer target;
  _sSceneFrameBuffer::Param param;
  param.width = 640;
  param.height = 480;
  param.colorFormat = _sScene::TEXFMT_RGBA8;
  param.useFBO = true;
  param.colorTexture = source.p;
  ASSERT_TRUE(target.initialize(&param));
  ASSERT_NE(target.getFrameBufferObject(), 0u);

  // 64 x 32 from the top-left corner into the top-left corner.
  target.copyFrameToTexture(into.p, 0, 0, 0, 0, 64, 32, true);
  EXPECT_EQ(_sRender::getCurrentFrameBuffer(), _sScene::_pPrimaryFrameBuffer);
  EXPECT_EQ(boundFrameBuffer(), 0);
  const std::vector<u8> got = textureBytes(into.p);
  u32 wrong = 0;
  for (u32 y = 0; y < 256; ++y) {
    for (u32 x = 0; x < 256; ++x) {
      const u8* p = &got[(y * 256u + x) * 4u];
      Pixel want(4, 0);
      // GL counts rows from the bottom. The top 32 rows are therefore 224 to 255 in the 256-row
      // texture and 448 to 479 in the 480-row source: y 224 must hold row 448, and y 255 row 479.
      if (y >= 224 && x < 64) {
        const u32 row = 448 + (y - 224);
        want = {static_cast<u8>(x), static_cast<u8>(row), static_cast<u8>(row >> 8), 0xFF};
      }
      // Mismatches are counted, which gives a single failure instead of up to 65536.
      wrong += Pixel(p, p + 4) == want ? 0u : 1u;
    }
  }
  EXPECT_EQ(wrong, 0u);

  // A texture that does not own its GL texture is left alone when asked.
  const u8 flag = into->runtimeFlag;
  // With no flags set, the texture counts as not owning its GL texture. The old value is put back
  // before the Texture destructor runs.
  into->runtimeFlag = 0;
  // Wipes the first copy, so that a second one would show up as nonzero texels.
  fill(into.p, std::vector<u8>(256u * 256u * 4u, 0));
  target.copyFrameToTexture(into.p, 0, 0, 0, 0, 64, 32, true);
  EXPECT_EQ(textureBytes(into.p), std::vector<u8>(256u * 256u * 4u, 0));
  into->runtimeFlag = flag;
}

TEST_F(FrameBufferGLTest, PBufferHasItsOwnContextAndSharesTextures) {
  if (!ov::g_glh_helper_glx.has(ov::GLXCap::fbconfig) || !ov::g_glh_helper_glx.has(ov::GLXCap::pbuffer)) {
    GTEST_SKIP() << "the GLX driver has no pbuffers";
  }
  const GLXContext window = g_gl.glXGetCurrentContext();
  _sSceneFrameBuffer target;
  _sSceneFrameBuffer::Param param;
  param.width = 64;
  param.height = 48;
  // Without alpha: Mesa's software driver under a 24-bit Xvfb raises X
  // errors when it shows a pbuffer that has alpha.
  param.colorFormat = _sScene::TEXFMT_RGB8;
  param.depthBits = 24;
  param.stencilBits = 8;
  ASSERT_TRUE(target.initialize(&param));
  ASSERT_NE(target.getDrawable(), nullptr);
  ASSERT_NE(target.getDrawable()->display, nullptr);
  EXPECT_EQ(target.getFrameBufferObject(), 0u);

  _sRender::setRenderTarget(&target, false, true);
  // A pbuffer is drawn to through its own context, so the switch shows in the current context and
  // not in a framebuffer binding.
  EXPECT_EQ(g_gl.glXGetCurrentContext(), target.getDrawable()->context);
  clearTo({0x00, 0xFF, 0x00, 0xFF}, 64, 48);
  // The format has no alpha, and GL reads a missing alpha as 1, hence the last 0xFF.
  EXPECT_EQ(readPixel(10, 10), (Pixel{0x00, 0xFF, 0x00, 0xFF}));
  _sRender::setRenderTarget(nullptr, false, true);
  EXPECT_EQ(g_gl.glXGetCurrentContext(), window);

  // Copied from the main context: the switch and the way back happen inside.
  Texture into;
  // Made while the window's context is current but filled from the pbuffer's, so the copy can only
  // work if both contexts share their textures.
  ASSERT_TRUE(_sScene::createRenderTexture(into.p, 64, 48, _sScene::TEXFMT_RGBA8));
  target.copyFrameToTexture(into.p, 0, 0, 0, 0, 64, 48, true);
  EXPECT_EQ(g_gl.glXGetCurrentContext(), window);
  const std::vector<u8> texels = textureBytes(into.p);
  EXPECT_EQ(Pixel(texels.begin(), texels.begin() + 4), (Pixel{0x00, 0xFF, 0x00, 0xFF}));
  EXPECT_EQ(Pixel(texels.end() - 4, texels.end()), (Pixel{0x00, 0xFF, 0x00, 0xFF}));

  // Released while current: drawing goes back to the window.
  _sRender::setRenderTarget(&target, false, true);
  target.terminate();
  // terminate has to leave the pbuffer's context before destroying it, or later GL calls would
  // have no valid context.
  EXPECT_EQ(g_gl.glXGetCurrentContext(), window);
  EXPECT_EQ(_sRender::getCurrentFrameBuffer(), _sScene::_pPrimaryFrameBuffer);
}

}  // namespace

}  // namespace frame_buffer_gl_test
