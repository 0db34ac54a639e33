// Streamed texture images on Mesa under Xvfb: fed in chunks of many sizes,
// every level of every face reads back equal to the source, and a file read
// whole and streamed gives the same texels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/database/TextureImage.h"
#include "engine/database/tests/DdsReadBack.h"
#include "engine/runtime/gl/GLUtil.h"
#include "engine/runtime/tests/GLContext.h"
#include "engine/runtime/tools/DdsWriter.h"

namespace texture_image_gl_test {

namespace {

namespace dds = ov::dds;
using ov::g_gl;
using ov::_sSerial::_sTextureImage;
using vrtest::expectLevels;

struct Image {
  Image() : p(static_cast<_sTextureImage*>(_sTextureImage::getClassObject()->_create())) {}
  ~Image() { p->unlink(); }
  _sTextureImage* operator->() const { return p; }
  _sTextureImage* p;
};

class StreamedImageGLTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!gl.ready()) GTEST_SKIP() << gl.why();
    g_gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
  }
  vrtest::ConsoleCapture console;
  vrtest::GLContext gl;
};

TEST_F(StreamedImageGLTest, EveryChunkSizeReadsBackTheSource) {
  if (!vrtest::GLContext::advertises("GL_EXT_texture_compression_s3tc")) GTEST_SKIP() << "the driver has no S3TC";
  struct Source {
    const char* what;
    dds::Header header;
  };
  const Source sources[] = {
      {"DXT1 32x16", dds::dxtHeader('1', 32, 16, 6)},
      {"DXT5 16x16", dds::dxtHeader('5', 16, 16, 5)},
      {"A8R8G8B8 8x4", dds::pixelHeader(7, 8, 4, 4)},
      {"DXT5 cube 8x8", dds::dxtHeader('5', 8, 8, 4, true)},
      {"DXT1 6x6", dds::dxtHeader('1', 6, 6, 1)},
      {"A8 3x3", dds::pixelHeader(1, 3, 3, 2)},
  };
  const u32 chunks[] = {1, 7, 8, 9, 100, 4096, 0};  // 0: the whole image at once
  for (const Source& s : sources) {
    const std::vector<u8> bytes = dds::writeImage(s.header);
    const u32 total = static_cast<u32>(bytes.size());
    for (u32 chunk : chunks) {
      const std::string what = std::string(s.what) + " chunk " + std::to_string(chunk);
      Image image;
      image->setSeparateImageSize(total);
      // The bytes arrive chunk by chunk; what the image did not take is
      // offered again with the next chunk behind it.
      u32 arrived = 0, taken = 0;
      while (!image->isSeparateImageLoadFinish()) {
        arrived = chunk == 0 ? total : std::min(total, arrived + chunk);
        const s32 n = image->readSeparateImage(bytes.data() + taken, arrived - taken);
        ASSERT_GE(n, 0) << what;
        taken += static_cast<u32>(n);
        ASSERT_FALSE(arrived == total && n == 0 && !image->isSeparateImageLoadFinish()) << what << " stalled";
      }
      EXPECT_EQ(taken, total) << what;
      g_gl.glBindTexture(image->glTarget, image->glTextureID);
      expectLevels(s.header, image->glTarget, what);
      EXPECT_EQ(g_gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << what;
    }

    // Read whole: the same texels.
    Image whole;
    ASSERT_TRUE(whole->readFileFromMemory(bytes.data(), total));
    ASSERT_EQ(whole->initialize(), 1) << s.what;
    g_gl.glBindTexture(whole->glTarget, whole->glTextureID);
    expectLevels(s.header, whole->glTarget, std::string(s.what) + " whole");
  }
}

}  // namespace

}  // namespace texture_image_gl_test
