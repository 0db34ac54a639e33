// The texture image record on the recording driver: its start values and
// sampler caches, level sizes, the upload pattern of streamed pieces, the
// held image's GL texture and the walk of a streamed image.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/database/TextureImage.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/tools/DdsWriter.h"

namespace texture_image_test {

namespace {

namespace dds = ov::dds;
using ov::GLRecorder;
using ov::_sSerial::_sTextureImage;

template <typename... A>
std::string call(const char* name, A... args) {
  return GLRecorder::text(name, args...);
}

// One record, destroyed (preDestroy included) at the end of the test.
struct Image {
  Image() : p(static_cast<_sTextureImage*>(_sTextureImage::getClassObject()->_create())) {}
  ~Image() { p->unlink(); }
  _sTextureImage* operator->() const { return p; }
  _sTextureImage* p;
};

class TextureImageTest : public testing::Test {
 protected:
  void SetUp() override {
    recorder.glStrings[GL_VERSION] = "1.1";
    recorder.glStrings[GL_EXTENSIONS] = "GL_ARB_texture_compression GL_ARB_multitexture GL_ARB_texture_cube_map";
    ov::g_glh_helper.init_extensions();
    recorder.calls.clear();
  }

  std::vector<std::string> callsOf(const char* name) const {
    std::vector<std::string> out;
    for (const std::string& c : recorder.calls) {
      if (c.rfind(std::string(name) + "(", 0) == 0) out.push_back(c);
    }
    return out;
  }

  GLRecorder recorder;
  vrtest::ConsoleCapture console;
};

TEST_F(TextureImageTest, StartValuesAndSamplerCaches) {
  Image image;
  EXPECT_EQ(image->isInitialized, 0);
  EXPECT_FALSE(image->isCubemap());
  EXPECT_EQ(static_cast<u32>(image->mipmapCount), 1u);
  EXPECT_EQ(static_cast<u32>(image->blockSize), 0u);
  EXPECT_EQ(image->glTextureID, 0u);
  EXPECT_EQ(image->cachedMagFilter, 0xFFFFFFFFu);
  EXPECT_EQ(image->cachedAnisoNumber, 0xFFFFFFFFu);
  EXPECT_EQ(image->cachedLODBias, -1.0f);
  EXPECT_EQ(image->maxMipmapLevel, 0);
  EXPECT_EQ(image->separateImageSize, 0u);

  struct Step {
    const char* what;
    bool (*query)(_sTextureImage*);
    bool expected;
  };
  const Step steps[] = {
      {"mag 0 first", [](_sTextureImage* i) { return i->isResetMagFilter(0); }, true},
      {"mag 0 again", [](_sTextureImage* i) { return i->isResetMagFilter(0); }, false},
      {"min/mip 2,0", [](_sTextureImage* i) { return i->isResetMinMipFilter(2, 0); }, true},
      {"min/mip 2,1", [](_sTextureImage* i) { return i->isResetMinMipFilter(2, 1); }, true},
      {"min/mip 2,1 again", [](_sTextureImage* i) { return i->isResetMinMipFilter(2, 1); }, false},
      {"wrap U all bits first", [](_sTextureImage* i) { return i->isResetWrapU(0xFFFFFFFFu); }, false},
      {"wrap V 1", [](_sTextureImage* i) { return i->isResetWrapV(1); }, true},
      {"aniso 4", [](_sTextureImage* i) { return i->isResetAnisoNumber(4); }, true},
      {"bias -1 first", [](_sTextureImage* i) { return i->isResetLODBias(-1.0f); }, false},
      {"bias NaN", [](_sTextureImage* i) { return i->isResetLODBias(std::nanf("")); }, true},
      {"bias NaN again", [](_sTextureImage* i) { return i->isResetLODBias(std::nanf("")); }, true},
      {"bias 0 after NaN", [](_sTextureImage* i) { return i->isResetLODBias(0.0f); }, true},
      {"bias 0 again", [](_sTextureImage* i) { return i->isResetLODBias(0.0f); }, false},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(s.query(image.p), s.expected) << s.what;
  }
}

TEST_F(TextureImageTest, LevelSizes) {
  struct Case {
    const char* what;
    bool compressed;
    u32 block, width, height, level;
    u32 w, h, size;
    bool upload;
  };
  const Case cases[] = {
      {"DXT1 256 level 0", true, 8, 256, 256, 0, 256, 256, 32768, true},
      {"DXT1 256 level 7", true, 8, 256, 256, 7, 2, 2, 8, false},
      {"DXT5 1x1", true, 16, 1, 1, 0, 1, 1, 16, false},
      {"RGBA8 4x4", false, 64, 4, 4, 0, 4, 4, 64, true},
      {"A8 3x3 padded", false, 16, 3, 3, 0, 3, 3, 12, true},
      {"DXT1 6x6 whole blocks", true, 8, 6, 6, 0, 6, 6, 32, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image image;
    image->isCompressed = c.compressed;
    image->blockSize = c.block;
    image->width = c.width;
    image->height = c.height;
    image->currentLOD = c.level;
    vud::ULong w = 0u, h = 0u, size = 0u;
    EXPECT_EQ(image->calcSeparateImageLODSize(&w, &h, &size), c.upload);
    EXPECT_EQ(static_cast<u32>(w), c.w);
    EXPECT_EQ(static_cast<u32>(h), c.h);
    EXPECT_EQ(static_cast<u32>(size), c.size);
  }
}

TEST_F(TextureImageTest, PiecesAreOnePartialRowWholeRowsAndARowStart) {
  const std::vector<u8> data(4096, 0);
  Image image;
  image->glTextureID = 9;
  image->glTarget = GL_TEXTURE_2D;

  // DXT1 16 x 16: 4 blocks a row. From block 1: the rest of row 0, two whole
  // rows, one block of the last row; 5 bytes are left over.
  image->isCompressed = true;
  image->blockSize = 8u;
  image->width = image->height = 16u;
  image->glFormat = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;

  // Length 0: nothing uploaded, units 0 to 15 reset.
  EXPECT_EQ(static_cast<u32>(image->copySeparateSubImage(data.data(), 0u)), 0u);
  EXPECT_EQ(callsOf("glDisable").size(), 16u);
  EXPECT_EQ(recorder.count(call("glActiveTextureARB", GL_TEXTURE0_ARB + 15)), 1u);

  image->lodReadOffset = 8;
  recorder.calls.clear();
  EXPECT_EQ(static_cast<u32>(image->copySeparateSubImage(data.data(), 24u + 64u + 8u + 5u)), 96u);
  const auto uploads = callsOf("glCompressedTexSubImage2DARB");
  const void* p = data.data();
  EXPECT_EQ(uploads, (std::vector<std::string>{
                         call("glCompressedTexSubImage2DARB", GL_TEXTURE_2D, 0, 4, 0, 12, 4,
                              GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 24, p),
                         call("glCompressedTexSubImage2DARB", GL_TEXTURE_2D, 0, 0, 4, 16, 8,
                              GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 64, p),
                         call("glCompressedTexSubImage2DARB", GL_TEXTURE_2D, 0, 0, 12, 4, 4,
                              GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 8, p),
                     }));
  EXPECT_EQ(recorder.count(call("glBindTexture", GL_TEXTURE_2D, 9)), 1u);

  // A width that is not a multiple of 4: the right-edge block is counted and
  // uploaded with the width it has.
  image->width = image->height = 6u;
  image->lodReadOffset = 0;
  recorder.calls.clear();
  EXPECT_EQ(static_cast<u32>(image->copySeparateSubImage(data.data(), 32u)), 32u);
  EXPECT_EQ(callsOf("glCompressedTexSubImage2DARB"),
            (std::vector<std::string>{call("glCompressedTexSubImage2DARB", GL_TEXTURE_2D, 0, 0, 0, 6, 6,
                                           GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 32, p)}));

  // Uncompressed data ending one byte into a pixel: whole pixels only.
  image->isCompressed = false;
  image->blockSize = 64u;
  image->width = image->height = 4u;
  image->glFormat = GL_BGRA;
  image->glType = GL_UNSIGNED_INT_8_8_8_8_REV;
  recorder.calls.clear();
  EXPECT_EQ(static_cast<u32>(image->copySeparateSubImage(data.data(), 21u)), 20u);
  EXPECT_EQ(callsOf("glTexSubImage2D"),
            (std::vector<std::string>{
                call("glTexSubImage2D", GL_TEXTURE_2D, 0, 0, 0, 4, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, p),
                call("glTexSubImage2D", GL_TEXTURE_2D, 0, 0, 1, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, p)}));
  EXPECT_TRUE(callsOf("glDisable").empty());  // the units are reset only when all was uploaded

  // An unknown format has no block bytes: nothing, and no division by zero.
  image->blockSize = 0u;
  EXPECT_EQ(static_cast<u32>(image->copySeparateSubImage(data.data(), 64u)), 0u);
}

TEST_F(TextureImageTest, HeldImageMakesItsTextureOnce) {
  const std::vector<u8> bytes = dds::writeImage(dds::dxtHeader('1', 8, 8, 2, true));
  {
    Image image;
    ASSERT_TRUE(image->readFileFromMemory(bytes.data(), static_cast<u32>(bytes.size())));
    EXPECT_EQ(image->initialize(), 1);
    EXPECT_TRUE(image->isCubemap());
    EXPECT_EQ(image->glTarget, static_cast<unsigned>(GL_TEXTURE_CUBE_MAP_ARB));
    const unsigned name = image->glTextureID;
    EXPECT_NE(name, 0u);
    recorder.calls.clear();
    EXPECT_EQ(image->initialize(), 1);  // the second call touches no GL
    EXPECT_TRUE(recorder.calls.empty());
    image->deleteTextureFile();
    EXPECT_EQ(image->getTexFile(), nullptr);
    EXPECT_EQ(image->initialize(), 1);  // created: the flag stays
    recorder.calls.clear();
  }
  // preDestroy deleted the texture.
  EXPECT_EQ(recorder.countOf("glDeleteTextures"), 1u);

  Image never;
  console.clear();
  EXPECT_EQ(never->initialize(), 0);
  EXPECT_TRUE(console.contains("[_sTextureImage] err: can not find texture image."));

  // A refused image: the GL side reports it and the created flag stays clear.
  const std::vector<u8> dxt2 = dds::writeImage(dds::dxtHeader('2', 4, 4, 1));
  Image refused;
  refused->readFileFromMemory(dxt2.data(), static_cast<u32>(dxt2.size()));
  EXPECT_EQ(refused->initialize(), 0);
  EXPECT_TRUE(console.contains("[_sTextureImage] can not create texture from memory."));
  EXPECT_EQ(refused->isInitialized, 0);

  // terminate: false keeps the bytes, true releases them.
  refused->terminate(false);
  EXPECT_NE(refused->getTexFile(), nullptr);
  EXPECT_EQ(refused->glTextureID, 0u);
  refused->terminate(true);
  EXPECT_EQ(refused->getTexFile(), nullptr);
}

TEST_F(TextureImageTest, StreamedImageWalksLevelsAndFaces) {
  // A header shorter than 128 bytes is offered again.
  const std::vector<u8> flat = dds::writeImage(dds::dxtHeader('1', 16, 16, 4));
  std::vector<u8> stream = flat;
  stream.resize(flat.size() + 40, 0xEE);  // the next image's bytes follow
  Image image;
  image->setSeparateImageSize(static_cast<u32>(flat.size() + 40));
  EXPECT_TRUE(image->isSeparateImage());
  EXPECT_EQ(image->readSeparateImage(stream.data(), 100), 0);
  EXPECT_EQ(image->separateReadSize, 0u);
  EXPECT_EQ(image->readSeparateImage(stream.data(), 128), 128);
  EXPECT_NE(image->glTextureID, 0u);
  EXPECT_FALSE(image->isSeparateImageLoadFinish());
  // Four levels (128 + 32 + 8 + 8 bytes), then finished with 40 bytes left.
  EXPECT_EQ(image->readSeparateImage(stream.data() + 128, static_cast<u32>(stream.size() - 128)), 176);
  EXPECT_TRUE(image->isSeparateImageLoadFinish());
  EXPECT_EQ(image->getSeprateImageNextOffset(), 40u);
  EXPECT_EQ(image->readSeparateImage(stream.data(), 16), 0);  // finished: nothing more taken

  // A 2 x 2 level is taken without upload.
  EXPECT_EQ(callsOf("glCompressedTexSubImage2DARB").size(), 3u);

  // A cube map finishes after face 5.
  const std::vector<u8> cube = dds::writeImage(dds::pixelHeader(1, 4, 4, 3, true));
  Image faces;
  faces->setSeparateImageSize(static_cast<u32>(cube.size()));
  EXPECT_EQ(faces->readSeparateImage(cube.data(), static_cast<u32>(cube.size())), static_cast<s32>(cube.size()));
  EXPECT_TRUE(faces->isSeparateImageLoadFinish());
  EXPECT_EQ(faces->currentFace, 6u);
  EXPECT_EQ(faces->getSeprateImageNextOffset(), 0u);

  // Not separately stored: finished, not separate.
  Image held;
  EXPECT_FALSE(held->isSeparateImage());
  EXPECT_TRUE(held->isSeparateImageLoadFinish());

  // A refused header: -1 and nothing consumed.
  const std::vector<u8> dxt4 = dds::writeImage(dds::dxtHeader('4', 4, 4, 1));
  Image bad;
  bad->setSeparateImageSize(1000);
  console.clear();
  EXPECT_EQ(bad->readSeparateImage(dxt4.data(), 128), -1);
  EXPECT_EQ(bad->separateReadSize, 0u);
  EXPECT_TRUE(console.contains("_sTextureImage::readSeparateImage() can not create empty texture."));
}

}  // namespace

}  // namespace texture_image_test
