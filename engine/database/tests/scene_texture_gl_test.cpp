// Textures made at run time on Mesa under Xvfb: render-target storage and
// samplers, CPU-filled textures with their lock buffers, textures read from
// DDS files and buffers, and the lock buffer's upload read back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/database/Texture.h"
#include "engine/database/tests/SceneGraphics.h"
#include "engine/runtime/tools/DdsWriter.h"
#include "testkit/TempDir.h"

namespace scene_texture_gl_test {

namespace {

namespace dds = ov::dds;
using ov::_sScene;
using ov::g_gl;
using ov::_sSerial::_sTexture;
using ov::_sSerial::_sTextureImage;

// Holds the one reference of a new texture record and gives it back on leaving the scope, also
// when an ASSERT ends the test early. It does not call destroyTexture() or destroyRenderTexture();
// the tests do that themselves where they check it.
struct Texture {
  Texture() : p(static_cast<_sTexture*>(_sTexture::getClassObject()->_create())) {}
  ~Texture() { p->unlink(); }
  _sTexture* operator->() const { return p; }
  _sTexture* p;
};

class SceneTextureTest : public vrtest::SceneGraphicsSuite {
 protected:
  // A member, so each test starts with its own capture, in place before the test body runs.
  vrtest::ConsoleCapture console;
};

TEST_F(SceneTextureTest, RenderTexturesHaveStorageAndTheirSampler) {
  // Without the packed format the engine falls back to plain 24-bit depth, so the expected
  // internal format depends on the driver.
  const bool packed = advertises("GL_EXT_packed_depth_stencil");
  struct Case {
    u32 format;
    GLint internalFormat;
    u8 flags;
  };
  // The flags differ by kind: colour formats give 0x24, while depth formats give 0x3C, which is
  // the same bits plus 0x18.
  const Case cases[] = {
      {_sScene::TEXFMT_RGBA8, GL_RGBA8, 0x24},
      {_sScene::TEXFMT_DEPTH16, GL_DEPTH_COMPONENT16, 0x3C},
      {_sScene::TEXFMT_DEPTH32, GL_DEPTH_COMPONENT32, 0x3C},
      {_sScene::TEXFMT_DEPTH24, GL_DEPTH_COMPONENT24, 0x3C},
      {_sScene::TEXFMT_DEPTH24_STENCIL8, packed ? GL_DEPTH24_STENCIL8_EXT : GL_DEPTH_COMPONENT24, 0x3C},
      // Red and red-green floats on a driver without the vendor float formats.
      {_sScene::TEXFMT_R16F, GL_R16F, 0x24},
      {_sScene::TEXFMT_RG32F, GL_RG32F, 0x24},
  };
  // A value other than GL's default bias of 0, so that the bias read back below can only come from
  // this setting.
  _sScene::fTextureLODBiasBase = 2.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    Texture t;
    t->samplerPending = false;
    ASSERT_TRUE(_sScene::createRenderTexture(t.p, 512, 256, c.format));
    ASSERT_NE(t->glTextureID, 0u);
    EXPECT_EQ(t->glTarget, static_cast<u32>(GL_TEXTURE_2D));
    EXPECT_EQ(t->runtimeFlag, c.flags);
    EXPECT_EQ(t->width, 512);
    EXPECT_EQ(t->height, 256);
    EXPECT_EQ(t->format, c.format);
    EXPECT_EQ(t->mipFilter, 3);
    // The parameter queries read whichever texture is bound, so this has to come before them.
    g_gl.glBindTexture(GL_TEXTURE_2D, t->glTextureID);
    EXPECT_EQ(levelParameter(GL_TEXTURE_WIDTH), 512);
    EXPECT_EQ(levelParameter(GL_TEXTURE_HEIGHT), 256);
    EXPECT_EQ(levelParameter(GL_TEXTURE_INTERNAL_FORMAT), c.internalFormat);
    EXPECT_EQ(textureParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(GL_TEXTURE_WRAP_S), static_cast<GLint>(ov::_sRender::wrap_table[2]));
    EXPECT_EQ(textureParameter(GL_TEXTURE_WRAP_T), static_cast<GLint>(ov::_sRender::wrap_table[2]));
    EXPECT_EQ(textureParameter(GL_TEXTURE_LOD_BIAS), 2);
    // Asking for this parameter without the extension would raise a GL error, and the glGetError()
    // check below would then fail.
    if (ov::g_glh_helper.has(ov::GLCap::texture_filter_anisotropic)) {
      EXPECT_EQ(textureParameter(GL_TEXTURE_MAX_ANISOTROPY_EXT), 1);
    }
    EXPECT_EQ(g_gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Made again on the same record: the first GL texture goes.
    const u32 first = t->glTextureID;
    ASSERT_TRUE(_sScene::createRenderTexture(t.p, 64, 32, c.format));
    // GL may hand the freed name out again for the new texture. glIsTexture(first) is then true
    // for a good reason, so it counts as a leftover only when the two names differ.
    EXPECT_FALSE(g_gl.glIsTexture(first) && first != t->glTextureID);

    _sScene::destroyRenderTexture(t.p);
    EXPECT_EQ(t->glTextureID, 0u);
    // Destroying clears this one flag and keeps the others, so the record still shows what kind of
    // target it was.
    EXPECT_EQ(t->runtimeFlag, c.flags & ~_sTexture::FLAG_TARGET_MADE);
  }
  // The base is static and would otherwise carry over into later tests.
  _sScene::fTextureLODBiasBase = 0.0f;

  // What the driver cannot make is refused before any GL texture exists.
  Texture paletted;
  console.clear();
  EXPECT_FALSE(_sScene::createRenderTexture(paletted.p, 64, 64, _sScene::TEXFMT_INDEX8));
  EXPECT_FALSE(_sScene::createTexture(paletted.p, 64, 64, _sScene::TEXFMT_INDEX4));
  EXPECT_EQ(paletted->glTextureID, 0u);
  EXPECT_TRUE(console.contains("(paletted) is not supported"));
  // A zero width and a null record are refused by the return value as well.
  EXPECT_FALSE(_sScene::createRenderTexture(paletted.p, 0, 64, _sScene::TEXFMT_RGBA8));
  EXPECT_FALSE(_sScene::createRenderTexture(nullptr, 64, 64, _sScene::TEXFMT_RGBA8));
}

// The lock buffer is memory the caller fills, and unlockImage() sends it to GL. The test follows
// texels through that path and reads them back from GL.
TEST_F(SceneTextureTest, CreateTextureGivesALockBufferThatUploads) {
  Texture t;
  ASSERT_TRUE(_sScene::createTexture(t.p, 4, 2, _sScene::TEXFMT_RGBA8));
  ASSERT_NE(t->getLockBuffer(), nullptr);
  const u8* lock = static_cast<const u8*>(t->getLockBuffer());
  // 4 x 2 texels of 4 bytes make 32 bytes, all zero at the start.
  EXPECT_EQ(std::vector<u8>(lock, lock + 32), std::vector<u8>(32, 0));
  EXPECT_EQ(t->wrapU, 2);
  EXPECT_EQ(t->wrapV, 2);
  EXPECT_EQ(t->mipFilter, 3);
  EXPECT_EQ(t->minFilter, 1);
  EXPECT_EQ(t->magFilter, 1);
  EXPECT_TRUE(t->samplerPending);
  EXPECT_EQ(t->glTarget, static_cast<u32>(GL_TEXTURE_2D));
  g_gl.glBindTexture(GL_TEXTURE_2D, t->glTextureID);
  // Only level 0 exists. With GL's default maximum level, a mipmap filter would make the texture
  // incomplete.
  EXPECT_EQ(textureParameter(GL_TEXTURE_MAX_LEVEL), 0);
  EXPECT_EQ(textureParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
  EXPECT_EQ(levelParameter(GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);

  // Format 1 lies blue, green, red, alpha in the lock buffer.
  u8* texels = static_cast<u8*>(t->lockImage(nullptr, 0));
  // Blue carries the texel index, so all eight texels differ and a shifted row or a swapped
  // channel would show.
  for (u32 i = 0; i < 8; ++i) {
    const u8 bgra[4] = {static_cast<u8>(i), 0x40, 0x80, 0xFF};
    std::memcpy(texels + 4 * i, bgra, 4);
  }
  // The upload happens here. glGetTexImage() below reads the bound texture, which is still t.
  t->unlockImage(0);
  std::vector<u8> back(32, 0);
  g_gl.glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
  for (u32 i = 0; i < 8; ++i) {
    // Texel i went in as {i, 0x40, 0x80, 0xFF} and is read in red, green, blue, alpha order, so
    // the first and third bytes change places.
    EXPECT_EQ(std::vector<u8>(back.begin() + 4 * i, back.begin() + 4 * i + 4),
              (std::vector<u8>{0x80, 0x40, static_cast<u8>(i), 0xFF}));
  }

  _sScene::destroyTexture(t.p);
  EXPECT_EQ(t->getLockBuffer(), nullptr);
  EXPECT_EQ(t->glTextureID, 0u);

  // Format 0: 5-6-5 texels with red in the high bits arrive red.
  Texture rgb;
  ASSERT_TRUE(_sScene::createTexture(rgb.p, 2, 1, _sScene::TEXFMT_RGB5));
  // 0xF800 sets the five red bits and 0x001F the five blue ones. A full 31 of 31 reads back as
  // 0xFF, and alpha, which the format lacks, reads as 0xFF too.
  u16 pair[2] = {0xF800, 0x001F};
  std::memcpy(rgb->getLockBuffer(), pair, sizeof(pair));
  // The texels were written through getLockBuffer() without a lockImage() call; unlockImage()
  // uploads them all the same.
  rgb->unlockImage(0);
  g_gl.glBindTexture(GL_TEXTURE_2D, rgb->glTextureID);
  g_gl.glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
  EXPECT_EQ(std::vector<u8>(back.begin(), back.begin() + 8),
            (std::vector<u8>{0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0xFF}));
  _sScene::destroyTexture(rgb.p);

  // The 16- and 32-bit depth formats only name their target.
  Texture depth;
  // True does not mean that a GL texture exists: for these formats glTextureID stays 0 and there
  // is no lock buffer.
  EXPECT_TRUE(_sScene::createTexture(depth.p, 4, 4, _sScene::TEXFMT_DEPTH16));
  EXPECT_EQ(depth->glTarget, static_cast<u32>(GL_TEXTURE_2D));
  EXPECT_EQ(depth->glTextureID, 0u);
  EXPECT_EQ(depth->getLockBuffer(), nullptr);
}

TEST_F(SceneTextureTest, TexturesFromFilesAndBuffers) {
  vrtest::TempDir dir;
  struct Source {
    const char* name;
    dds::Header header;
    unsigned target;
  };
  const Source sources[] = {
      {"plain.dds", dds::pixelHeader(7, 8, 4, 2), GL_TEXTURE_2D},
      {"cube.dds", dds::pixelHeader(7, 4, 4, 1, true), GL_TEXTURE_CUBE_MAP},
  };
  for (const Source& s : sources) {
    SCOPED_TRACE(s.name);
    const std::vector<u8> bytes = dds::writeImage(s.header);
    const std::string path = dir.write(s.name, bytes);
    ASSERT_FALSE(path.empty());
    // The same bytes go through both loaders, first from the file and then from memory, and must
    // give equal results.
    for (bool fromMemory : {false, true}) {
      _sTexture* texture = nullptr;
      _sTextureImage* image = nullptr;
      ASSERT_TRUE(fromMemory ? _sScene::createTextureFromMemory(bytes.data(), static_cast<u32>(bytes.size()),
                                                                &texture, &image)
                             : _sScene::createTextureFromFile(path.c_str(), &texture, &image));
      ASSERT_NE(texture, nullptr);
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(texture->textureImage, image);
      EXPECT_NE(texture->glTextureID, 0u);
      // The texture and its image share one GL texture, so both records name the same object and
      // target.
      EXPECT_EQ(texture->glTextureID, image->glTextureID);
      EXPECT_EQ(texture->glTarget, image->glTarget);
      EXPECT_EQ(texture->glTarget, s.target);
      EXPECT_EQ(texture->isCubeMap(), s.target == GL_TEXTURE_CUBE_MAP);
      // Each object comes back with one reference, which the caller owns. The texture points at
      // the image without adding to its count, so both have to be unlinked, the texture first.
      EXPECT_EQ(texture->getRefCount(), 1);
      EXPECT_EQ(image->getRefCount(), 1);
      // Only the file loader has a path to record as the image's name.
      if (!fromMemory) {
        EXPECT_STREQ(image->getFileName(), path.c_str());
        EXPECT_STREQ(image->name.c_str(), path.c_str());
      }
      texture->unlink();
      image->unlink();
    }
  }

  // Failures leave the out parameters as they were and nothing behind.
  _sTexture* const kTexture = reinterpret_cast<_sTexture*>(0x10);
  // Made-up addresses that are compared but never read through. Null would not do, as a loader
  // that cleared its outputs on failure would go unnoticed.
  _sTextureImage* const kImage = reinterpret_cast<_sTextureImage*>(0x20);
  _sTexture* texture = kTexture;
  _sTextureImage* image = kImage;
  const std::string missing = dir.file("missing.dds");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(_sScene::createTextureFromFile(missing.c_str(), &texture, &image));
  // The whole output is compared, so this one line is all that may be printed.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[_sScene] err: can not open texture file[" + missing + "]\n");
  std::vector<u8> cut = dds::writeImage(dds::pixelHeader(7, 8, 4, 1));
  // The data now ends five bytes before the size its header calls for.
  cut.resize(cut.size() - 5);
  testing::internal::CaptureStdout();
  // The size is not zero, so the null pointer is the reason for the refusal.
  EXPECT_FALSE(_sScene::createTextureFromMemory(nullptr, 16, &texture, &image));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[_sScene] err: can not open texture file from memory\n");
  // Cleared so that the message can come only from the call below.
  console.clear();
  EXPECT_FALSE(_sScene::createTextureFromMemory(cut.data(), static_cast<u32>(cut.size()), &texture, &image));
  EXPECT_TRUE(console.contains("textureImage update failed"));
  // A refused image leaves no GL error behind (checked after every test).
  EXPECT_EQ(texture, kTexture);
  EXPECT_EQ(image, kImage);
  EXPECT_FALSE(_sScene::createTextureFromMemory(cut.data(), static_cast<u32>(cut.size()), nullptr, &image));
}

}  // namespace

}  // namespace scene_texture_gl_test
