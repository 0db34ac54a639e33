// Streamed loads of database files with separately stored images, on Mesa
// under Xvfb: a driver in the manner of the file library feeds an ".efs" file
// from the builder through the four callbacks in blocks of many sizes,
// carrying what a call leaves into the next; every level reads back equal to
// the source, and the textures take their GL names in the call that completes
// the last image. Blocks that end inside a header or inside an image's
// padding are followed call by call.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "base/files/File.h"
#include "engine/database/SceneDatabaseLoad.h"
#include "engine/database/tests/DdsReadBack.h"
#include "engine/database/tests/SceneDatabaseFixtures.h"
#include "testkit/Wait.h"

namespace scene_database_stream_gl_test {

namespace {

namespace dds = ov::dds;
using ov::_sSystem;
using ov::_sSerial::_sSceneDatabase;
using ov::_sSerial::_sTexture;
using ov::_sSerial::_sTextureImage;
using Request = _sSceneDatabase::SeparateImageRequest;

// The callbacks plug into the file library's streaming requests as they are.
static_assert(std::is_same_v<decltype(&_sSceneDatabase::readSeparateImageHeaderCallback), brevo::StreamCallback>);
static_assert(std::is_same_v<decltype(&_sSceneDatabase::readSeparateImageNormalCallback), brevo::StreamCallback>);
static_assert(std::is_same_v<decltype(&_sSceneDatabase::readSeparateImageStreamCallback), brevo::StreamCallback>);
static_assert(std::is_same_v<decltype(&_sSceneDatabase::readSeparateImageCancelCallback), brevo::StreamCallback>);

struct ImageSource {
  const char* name;
  dds::Header header;
  bool separate;
  u32 padding;  // bytes after the image inside its block
};

// A database of the images given, each with a texture, all drawn by one
// material on a quad.
struct StreamedDatabase {
  explicit StreamedDatabase(const std::vector<ImageSource>& sources) : b("streamed"), sources(sources) {
    std::vector<_sTexture*> textures;
    for (size_t i = 0; i < sources.size(); ++i) {
      const ImageSource& s = sources[i];
      _sTextureImage* image = b.addImage(s.name, s.header, content(i), {.separate = s.separate, .padding = s.padding});
      textures.push_back(b.addTexture(s.name, image));
    }
    ov::sdb::Mesh quad = b.addQuad("wall");
    b.addShapeHeader("wall", {{quad, b.addMaterial("wall", {.shaderDesc = 0x10102, .textures = {textures[0]}})}});
    file = b.bytes();
    objectPart = b.database()->getSeparateImageOffset();
  }
  static dds::Content content(size_t i) { return {.seed = static_cast<u32>(i + 3)}; }

  ov::sdb::SceneBuilder b;
  std::vector<ImageSource> sources;
  std::vector<u8> file;
  u32 objectPart = 0;
};

// What one streamed load did.
struct StreamRun {
  vud::Long objectPart = 0;   // the header callback's answer
  vud::Long imageBytes = 0;   // the normal callback's answer
  int streamCalls = 0;
  int namedBeforeLastCall = 0;  // textures of separate images with a GL name before the last call
  bool stalled = false;         // the file ended with the images incomplete
};

class SceneDatabaseStreamTest : public vrtest::SceneDatabaseSuite {
 protected:
  void SetUp() override {
    SceneDatabaseSuite::SetUp();
    if (IsSkipped()) return;
    _sSystem::nWorkerThreads = 1;
    ASSERT_TRUE(_sSystem::createThreadPool());
  }
  void TearDown() override {
    _sSystem::destroyThreadPool();
    SceneDatabaseSuite::TearDown();
  }

  static int namedSeparateTextures(const _sSceneDatabase* db) {
    int n = 0;
    for (s32 i = 0; i < db->getTextureNumber(); ++i) {
      const _sTexture* t = db->getTexture(i);
      n += t->textureImage->isSeparateImage() && t->glTextureID != 0;
    }
    return n;
  }

  // The driver: the first 16 bytes to the header callback; the object part
  // to the normal callback until it answers (the frames go on meanwhile);
  // then the bytes behind the object part in blocks of the sizes given, in
  // turn, each block appended to what the previous call left unconsumed.
  static StreamRun stream(std::vector<u8>& file, const std::vector<u32>& blocks, Request& request) {
    StreamRun run;
    run.objectPart = _sSceneDatabase::readSeparateImageHeaderCallback(&request, file.data(), 16);
    if (run.objectPart <= 0) return run;
    EXPECT_TRUE(vrtest::waitUntil(
        [&] {
          run.imageBytes = _sSceneDatabase::readSeparateImageNormalCallback(&request, file.data(), run.objectPart);
          return run.imageBytes != 0;
        },
        60, 100));
    if (run.imageBytes <= 0) return run;
    std::vector<u8> held;
    size_t at = static_cast<size_t>(run.objectPart);
    for (size_t k = 0;; ++k) {
      const size_t block = std::min<size_t>(blocks[k % blocks.size()], file.size() - at);
      held.insert(held.end(), file.begin() + static_cast<std::ptrdiff_t>(at),
                  file.begin() + static_cast<std::ptrdiff_t>(at + block));
      at += block;
      run.namedBeforeLastCall = namedSeparateTextures(request.pDatabase);
      const vud::Long r = _sSceneDatabase::readSeparateImageStreamCallback(&request, held.data(),
                                                                           static_cast<vud::Long>(held.size()));
      ++run.streamCalls;
      if (r < 0) break;
      EXPECT_LE(static_cast<size_t>(r), held.size());
      held.erase(held.begin(), held.begin() + r);
      if (at == file.size() && (r == 0 || held.empty())) {
        run.stalled = true;
        break;
      }
    }
    return run;
  }
};

TEST_F(SceneDatabaseStreamTest, BlocksOfEverySizeStreamEveryLevelOfEveryImage) {
  const bool s3tc = advertises("GL_EXT_texture_compression_s3tc");
  std::vector<ImageSource> sources = {
      {"held", dds::pixelHeader(7, 8, 4, 1), false, 0},
      {"argb", dds::pixelHeader(7, 8, 4, 4), true, 40},
      {"alpha", dds::pixelHeader(1, 3, 3, 2), true, 5},
      {"last", dds::pixelHeader(7, 4, 4, 3), true, 0},
  };
  if (s3tc) {
    // A padding longer than a block is skipped across calls.
    sources.insert(sources.begin() + 2, {"dxt1", dds::dxtHeader('1', 32, 16, 6), true, 300});
    sources.insert(sources.begin() + 3, {"cube", dds::dxtHeader('5', 8, 8, 4, true), true, 0});
  }
  StreamedDatabase made(sources);
  u32 separateBytes = 0;
  for (const ImageSource& s : sources) {
    if (s.separate) separateBytes += static_cast<u32>(dds::writeImage(s.header).size()) + s.padding;
  }
  ASSERT_EQ(made.file.size(), made.objectPart + separateBytes);

  const std::vector<std::vector<u32>> patterns = {{100}, {128}, {4096}, {1, 7, 333, 129, 61}, {1u << 20}};
  for (const std::vector<u32>& blocks : patterns) {
    const std::string what = "blocks of " + std::to_string(blocks[0]) + (blocks.size() > 1 ? " and odd sizes" : "");
    SCOPED_TRACE(what);
    Request request;
    const StreamRun run = stream(made.file, blocks, request);
    EXPECT_EQ(run.objectPart, static_cast<vud::Long>(made.objectPart));
    EXPECT_EQ(run.imageBytes, static_cast<vud::Long>(separateBytes));
    EXPECT_FALSE(run.stalled);
    EXPECT_EQ(request.ulState, Request::STATE_COMPLETE);
    _sSceneDatabase* db = request.pDatabase;
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(db->isInitialized());
    EXPECT_EQ(_sSceneDatabase::get(db->getID()), db);
    EXPECT_TRUE(db->isSeparateImageLoadFinish());
    EXPECT_EQ(run.namedBeforeLastCall, 0) << "after " << run.streamCalls << " calls";
    for (size_t i = 0; i < sources.size(); ++i) {
      SCOPED_TRACE(sources[i].name);
      const _sTexture* texture = db->getTexture(static_cast<s32>(i));
      const _sTextureImage* image = texture->textureImage;
      EXPECT_TRUE(isTexture(image->glTextureID));
      EXPECT_EQ(texture->glTextureID, image->glTextureID);
      ov::g_gl.glBindTexture(image->glTarget, image->glTextureID);
      vrtest::expectLevels(sources[i].header, image->glTarget, what + " " + sources[i].name,
                           StreamedDatabase::content(i));
      ov::g_gl.glBindTexture(image->glTarget, 0);
    }
    // The load's end: the cancel callback destroys what it loaded.
    EXPECT_EQ(_sSceneDatabase::readSeparateImageCancelCallback(&request, nullptr, 0), 0);
    EXPECT_EQ(_sSceneDatabase::readSeparateImageCancelCallback(&request, nullptr, 0), -1);
  }
  EXPECT_EQ(occupiedSlots(), 0);
}

// Call by call: a block ending inside a header takes nothing of that image; a
// block ending inside an image's padding is skipped on at the next call, and
// the next image starts at its own block; the GL names come with the last
// image.
TEST_F(SceneDatabaseStreamTest, BlocksEndingInsideAHeaderOrAPadding) {
  const dds::Header header = dds::pixelHeader(7, 8, 4, 1);  // 128 + 128 bytes
  StreamedDatabase made({{"first", header, true, 300}, {"second", header, true, 0}});
  Request request;
  std::vector<u8>& file = made.file;
  const vud::Long length = _sSceneDatabase::readSeparateImageHeaderCallback(&request, file.data(), 16);
  ASSERT_EQ(length, static_cast<vud::Long>(made.objectPart));
  ASSERT_TRUE(vrtest::waitUntil(
      [&] { return _sSceneDatabase::readSeparateImageNormalCallback(&request, file.data(), length) != 0; }, 60,
      100));
  _sSceneDatabase* db = request.pDatabase;
  ASSERT_NE(db, nullptr);
  EXPECT_TRUE(db->isSeparateImage());
  EXPECT_EQ(db->getSeparateImageOffset(), made.objectPart);
  EXPECT_EQ(db->getSeparateImageSize(), 256u + 300u + 256u);
  _sTextureImage* first = db->getTextureImage(0);
  _sTextureImage* second = db->getTextureImage(1);
  u8* data = file.data() + made.objectPart;
  auto feed = [&](u32 from, u32 size) {
    return _sSceneDatabase::readSeparateImageStreamCallback(&request, data + from, static_cast<vud::Long>(size));
  };

  struct Step {
    const char* what;
    u32 from, size;
    vud::Long consumed;
    u32 firstTaken, secondTaken;
  };
  const Step steps[] = {
      {"inside the first header", 0, 100, 0, 0, 0},
      {"the first image and 100 bytes of its padding", 0, 356, 356, 356, 0},
      {"the padding's rest and 100 bytes of the second header", 356, 300, 200, 556, 0},
      {"the second header and half its level", 556, 192, 192, 556, 192},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(feed(s.from, s.size), s.consumed);
    EXPECT_EQ(first->separateReadSize, s.firstTaken);
    EXPECT_EQ(second->separateReadSize, s.secondTaken);
    EXPECT_EQ(request.ulState, Request::STATE_STREAMING);
    // The first image is complete from the second step on; its texture
    // still waits for the last image.
    EXPECT_EQ(db->getTexture(0)->glTextureID, 0u);
    EXPECT_EQ(db->getTexture(1)->glTextureID, 0u);
  }
  EXPECT_TRUE(first->isSeparateImageLoadFinish());
  EXPECT_NE(first->glTextureID, 0u);

  // The block that completes the last image is consumed, then -1 ends it.
  EXPECT_EQ(feed(748, 64), -1);
  EXPECT_EQ(request.ulState, Request::STATE_COMPLETE);
  EXPECT_TRUE(db->isSeparateImageLoadFinish());
  for (s32 i = 0; i < 2; ++i) {
    const _sTexture* texture = db->getTexture(i);
    EXPECT_EQ(texture->glTextureID, texture->textureImage->glTextureID);
    ov::g_gl.glBindTexture(GL_TEXTURE_2D, texture->glTextureID);
    vrtest::expectLevels(header, GL_TEXTURE_2D, i == 0 ? "first" : "second", StreamedDatabase::content(i));
  }
  ov::g_gl.glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_EQ(feed(0, 16), -1);
}

// An image whose header cannot become GL storage stops the stream; the images
// before it keep their data, and no texture takes a name.
TEST_F(SceneDatabaseStreamTest, AnImageThatFailsStopsTheStream) {
  const dds::Header good = dds::pixelHeader(7, 8, 4, 1);
  StreamedDatabase made({{"good", good, true, 0}, {"bad", good, true, 0}});
  std::vector<u8>& file = made.file;
  file[made.objectPart + 256] = 'X';  // the second image's magic
  Request request;
  const StreamRun run = stream(file, {4096}, request);
  EXPECT_EQ(run.streamCalls, 1);
  EXPECT_EQ(request.ulState, Request::STATE_STREAMING);
  _sSceneDatabase* db = request.pDatabase;
  ASSERT_NE(db, nullptr);
  EXPECT_TRUE(db->getTextureImage(0)->isSeparateImageLoadFinish());
  EXPECT_FALSE(db->getTextureImage(1)->isSeparateImageLoadFinish());
  EXPECT_EQ(namedSeparateTextures(db), 0);
  EXPECT_EQ(consoleLinesWith("_sTextureImage::readSeparateImage() can not create empty texture."), 1);
}

}  // namespace

}  // namespace scene_database_stream_gl_test
