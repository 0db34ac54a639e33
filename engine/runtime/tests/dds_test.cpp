// The DDS format, its writer and the whole-image loader on the recording
// driver. Headers assembled byte by byte anchor the writer and the loader to
// the file layout, so that the two cannot share a mistake.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/gl/DdsFormat.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/gl/GLUtil.h"
#include "engine/runtime/tools/DdsWriter.h"
#include "testkit/TempDir.h"

namespace dds_test {

namespace {

namespace dds = ov::dds;
using ov::GLRecorder;

// Builds the text the recorder would keep for a GL call, so an expected call can be compared as a
// string with an entry of recorder.calls. The expectations below pass whatever pointer is at hand
// for image data, so they rely on non-null pointers being written without their address.
template <typename... A>
std::string call(const char* name, A... args) {
  return GLRecorder::text(name, args...);
}

// Stores the value low byte first, whatever the host's byte order: 0x2100F becomes 0F 10 02 00.
// The vector is not grown, so offset + 4 must lie within its size.
void putWord(std::vector<u8>& bytes, size_t offset, u32 value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<u8>(value >> (8 * i));
}

// A DXT1 header of 256 x 64 with 9 levels, as the file layout places it.
std::vector<u8> handDxt1Header() {
  // The 128 bytes are the 4-byte magic and the 124-byte header. Whatever is not set below stays 0,
  // and the comparison with the writer covers those zero bytes as well.
  std::vector<u8> h(128, 0);
  h[0] = 'D', h[1] = 'D', h[2] = 'S', h[3] = ' ';
  h[4] = 124;                    // the header's size
  // Words lie low byte first, so bytes 8 to 10 read 0x000A1007: 0x1007 for the four basic fields,
  // 0x20000 and 0x80000 together as the 0x0A of the third byte.
  h[8] = 0x07, h[9] = 0x10;      // flags: caps, height, width, pixel format,
  h[10] = 0x0A;                  // the mip count (0x20000), the linear size (0x80000)
  h[12] = 64;                    // height
  h[16] = 0x00, h[17] = 0x01;    // width 256
  // 256 / 4 by 64 / 4 gives 64 x 16 = 1024 blocks of 8 bytes, which is 8192 or 0x2000; the 0x20
  // therefore goes into the second byte.
  h[20] = 0x00, h[21] = 0x20;    // linear size: 8192 bytes of level 0
  h[28] = 9;                     // mip count
  h[76] = 32;                    // the pixel format's size
  h[80] = 4;                     // pixel-format flags: a code
  h[84] = 'D', h[85] = 'X', h[86] = 'T', h[87] = '1';
  h[108] = 0x08, h[109] = 0x10, h[110] = 0x40;  // caps: complex, texture, mip map
  return h;
}

// Each test gets its own recorder and console capture. The driver reports GL 1.1, so compression,
// cube maps and float formats have to be earned through the extension list set here, and a test
// can take them away by changing that list.
class DdsLoaderTest : public testing::Test {
 protected:
  void SetUp() override {
    recorder.glStrings[GL_VERSION] = "1.1";
    recorder.glStrings[GL_EXTENSIONS] =
        "GL_ARB_texture_compression GL_ARB_multitexture GL_SGIS_texture_lod GL_ARB_texture_float "
        "GL_ARB_half_float_pixel GL_ARB_texture_cube_map";
    // The helper reads the version and extension strings during this call, so they must be set
    // before it. The calls it makes itself are cleared afterwards, so that the tests count nothing
    // but their own loads.
    ov::g_glh_helper.init_extensions();
    recorder.calls.clear();
  }

  // Loads a DDS image from memory. Width and height are passed as 0 because the image carries its
  // own sizes; the raw-pixel test is the one that passes them. The target is handed out even when
  // the load fails, and the texture name is dropped.
  bool load(const std::vector<u8>& bytes, unsigned* target = nullptr) {
    unsigned t = 0, name = 0;
    bool ok = ov::sGetGLU().createTextureFromMem(bytes.data(), static_cast<u32>(bytes.size()), 0, 0, t, name);
    if (target != nullptr) *target = t;
    return ok;
  }

  GLRecorder recorder;
  vrtest::ConsoleCapture console;
};

TEST(DdsFormat, HandAssembledHeaderMatchesTheWriterAndReadsBack) {
  const std::vector<u8> hand = handDxt1Header();
  const std::vector<u8> written = dds::writeImage(dds::dxtHeader('1', 256, 64, 9));
  // An ASSERT, because the next line copies the first 128 bytes and would run past the end of a
  // shorter result.
  ASSERT_GE(written.size(), 128u);
  EXPECT_EQ(std::vector<u8>(written.begin(), written.begin() + 128), hand);

  // Reads the hand-made bytes, not the written ones: a field misplaced in the same way by writer
  // and reader would otherwise go unnoticed.
  const dds::Header h = dds::readHeader(hand.data());
  EXPECT_EQ(h.magic, dds::kMagic);
  EXPECT_EQ(h.width, 256u);
  EXPECT_EQ(h.height, 64u);
  EXPECT_EQ(dds::levelCount(h), 9u);
  // Levels 256x64 .. 1x1: 8192, 2048, 512, 128, 32 (16x4), 16 (8x2: two blocks), 8, 8, 8.
  EXPECT_EQ(written.size(), 128u + 8192 + 2048 + 512 + 128 + 32 + 16 + 8 * 3);

  // An uncompressed row: masks and sizes at their offsets.
  std::vector<u8> argb(128, 0);
  argb[0] = 'D', argb[1] = 'D', argb[2] = 'S', argb[3] = ' ';
  putWord(argb, 4, 124);
  putWord(argb, 8, 0x2100F);  // caps, height, width, pitch, pixel format, mip count
  putWord(argb, 12, 2);
  putWord(argb, 16, 3);
  putWord(argb, 20, 12);  // pitch: 3 pixels of 4 bytes
  putWord(argb, 28, 1);
  putWord(argb, 76, 32);
  putWord(argb, 80, 0x41);
  // 32 bits per pixel; the four masks that follow share those bits without overlapping, 8 for each
  // channel.
  putWord(argb, 88, 32);
  putWord(argb, 92, 0xFF0000);
  putWord(argb, 96, 0xFF00);
  putWord(argb, 100, 0xFF);
  putWord(argb, 104, 0xFF000000);
  putWord(argb, 108, 0x1000);  // caps: texture
  // The arguments are the table row, width, height and level count. 3 x 2 pixels of 4 bytes make
  // the 24 bytes of data expected after the header.
  const std::vector<u8> argbWritten = dds::writeImage(dds::pixelHeader(7, 3, 2, 1));
  EXPECT_EQ(std::vector<u8>(argbWritten.begin(), argbWritten.begin() + 128), argb);
  EXPECT_EQ(argbWritten.size(), 128u + 24);

  std::vector<u8> cube = dds::writeImage(dds::dxtHeader('5', 8, 8, 2, true));
  EXPECT_EQ(cube[113], 0xFE);  // caps2 at byte 112: a cube map (0x200) with all six faces (0xFC00)
  // Each face holds both levels: 8x8 is 2 x 2 blocks of 16 bytes, or 64, and 4x4 is one block of
  // 16. Six faces of 80 bytes give 480.
  EXPECT_EQ(cube.size(), 128u + 6 * (64 + 16));
}

TEST(DdsFormat, LevelLayoutIsOneRuleForEveryReader) {
  // dataBytes is what the pixels or blocks themselves take, storedBytes what the level occupies in
  // the file. They differ only in the two A8 cases here, where 2 becomes 4 and 9 becomes 12.
  struct Case {
    const char* what;
    dds::Header header;
    u32 level;
    u32 width, height, dataBytes, storedBytes;
    bool uploadable;
  };
  // Block counts round up: 6x6 takes 2 x 2 DXT1 blocks of 8 bytes, or 32. Level 2 of an 8x8 DXT5
  // image is 2x2 and still takes a whole 16-byte block, but is not uploadable. The 2x2 half-float
  // level is, so the 4x4 limit concerns block formats alone.
  const Case cases[] = {
      {"DXT1 6x6 counts partial blocks", dds::dxtHeader('1', 6, 6, 1), 0, 6, 6, 32, 32, true},
      {"DXT5 2x2 is one block", dds::dxtHeader('5', 8, 8, 3), 2, 2, 2, 16, 16, false},
      {"DXT1 1x1", dds::dxtHeader('1', 1, 1, 1), 0, 1, 1, 8, 8, false},
      {"A8 2x1 pads to 4", dds::pixelHeader(1, 2, 1, 1), 0, 2, 1, 2, 4, true},
      {"A8 3x3 pads to 12", dds::pixelHeader(1, 3, 3, 1), 0, 3, 3, 9, 12, true},
      {"ARGB 4x4", dds::pixelHeader(7, 4, 4, 1), 0, 4, 4, 64, 64, true},
      {"half float 4x4 level 1", dds::floatHeader('q', 4, 4, 2), 1, 2, 2, 32, 32, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const dds::Format f = dds::describe(c.header);
    // The layout is derived from the described format, so its numbers mean nothing for a refused
    // one. ASSERT leaves the whole test, not just this case.
    ASSERT_EQ(f.refusal, dds::Refusal::Accepted);
    const dds::Level l = dds::levelOf(f, c.header.width, c.header.height, c.level);
    EXPECT_EQ(l.width, c.width);
    EXPECT_EQ(l.height, c.height);
    EXPECT_EQ(l.dataBytes, c.dataBytes);
    EXPECT_EQ(l.storedBytes, c.storedBytes);
    EXPECT_EQ(l.uploadable, c.uploadable);
  }
}

TEST(DdsFormat, DescribeAndLevelCount) {
  // The last argument is the header's bit count. DXT1 with and without alpha share one code, so 24
  // selects the RGB format and 32 the RGBA format.
  dds::Header dxt1rgb = dds::dxtHeader('1', 4, 4, 1, false, 24);
  EXPECT_EQ(dds::describe(dxt1rgb).format, static_cast<GLenum>(GL_COMPRESSED_RGB_S3TC_DXT1_EXT));
  EXPECT_EQ(dds::describe(dds::dxtHeader('1', 4, 4, 1, false, 32)).format,
            static_cast<GLenum>(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT));
  // The character completes the DXT code. 2 and 4 are recognised and get a refusal of their own,
  // while 9 is no known code; the loader prints different messages for the two.
  EXPECT_EQ(dds::describe(dds::dxtHeader('2', 4, 4, 1)).refusal, dds::Refusal::DXT24);
  EXPECT_EQ(dds::describe(dds::dxtHeader('4', 4, 4, 1)).refusal, dds::Refusal::DXT24);
  EXPECT_EQ(dds::describe(dds::dxtHeader('9', 4, 4, 1)).refusal, dds::Refusal::UnknownCode);
  dds::Header rgb8 = dds::pixelHeader(8, 4, 4, 1);
  // The row's masks stay as they are; the bit count of 24 alone leads to the RGB8 refusal.
  rgb8.bits = 24;
  EXPECT_EQ(dds::describe(rgb8).refusal, dds::Refusal::RGB8);
  dds::Header noRow = dds::pixelHeader(7, 4, 4, 1);
  // One changed mask is enough for the header to match no row of the table.
  noRow.redMask = 0x1;
  EXPECT_EQ(dds::describe(noRow).refusal, dds::Refusal::UnknownFormat);
  // Every row of the table is found by the masks the writer puts down.
  for (u32 row = 0; row < dds::kPixelRowCount; ++row) {
    // Compares addresses, not contents: if two rows had the same masks and sizes, the search would
    // stop at the first and the later row would fail here.
    EXPECT_EQ(dds::findPixelRow(dds::pixelHeader(row, 4, 4, 1)), &dds::smpsDDSPixelToGLTypeTable[row]) << row;
  }

  dds::Header h = dds::dxtHeader('1', 4, 4, 0);
  EXPECT_EQ(dds::levelCount(h), 0u);  // the flag makes a count of 0 valid
  // With the mip-count flag clear, a count of 0 means a single level instead of none.
  h.flags = 0;
  EXPECT_EQ(dds::levelCount(h), 1u);
  // The flags are still 0 here, so a count other than 0 is used even without the flag, and is then
  // held to the length of the chain.
  h.mipCount = 40;
  EXPECT_EQ(dds::levelCount(h), 3u);  // 4, 2, 1
  EXPECT_FALSE(dds::sidesAccepted(dds::dxtHeader('1', 0, 4, 1)));
  EXPECT_FALSE(dds::sidesAccepted(dds::dxtHeader('1', 4, dds::kMaxSide + 1, 1)));
}

TEST_F(DdsLoaderTest, HandAssembledDxt1UploadsLevelsDownTo4x4) {
  std::vector<u8> file = handDxt1Header();
  // The file carries data for all nine levels, so the loader's stop after the fifth comes from the
  // 4x4 limit and not from running out of bytes.
  file.resize(128 + 8192 + 2048 + 512 + 128 + 32 + 16 + 8 * 3, 0x5A);
  unsigned target = 0;
  ASSERT_TRUE(load(file, &target));
  EXPECT_EQ(target, static_cast<unsigned>(GL_TEXTURE_2D));
  const u32 sizes[] = {8192, 2048, 512, 128, 32};
  const u32 w[] = {256, 128, 64, 32, 16}, h[] = {64, 32, 16, 8, 4};
  std::vector<std::string> expected;
  for (int i = 0; i < 5; ++i) {
    // The pointer is that of the whole file for each level, because the recorded text does not
    // tell one address from another; this list checks order, sizes and formats, not where a
    // level's data starts. The hand-made header has a bit count of 0, not 24, so DXT1 is uploaded
    // in its RGBA format.
    expected.push_back(call("glCompressedTexImage2DARB", GL_TEXTURE_2D, i, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT,
                            static_cast<int>(w[i]), static_cast<int>(h[i]), 0, static_cast<int>(sizes[i]),
                            static_cast<const void*>(file.data())));
  }
  std::vector<std::string> uploads;
  // Keeps just the uploads, in call order, so that a missing, repeated or extra level makes the
  // two lists differ.
  for (const std::string& c : recorder.calls) {
    if (c.rfind("glCompressedTexImage2DARB", 0) == 0) uploads.push_back(c);
  }
  EXPECT_EQ(uploads, expected);
  // Level 4 is 16x4, the last one uploaded. Without this limit GL would expect levels 5 to 8 as
  // well and treat the texture as incomplete when mipmaps are used.
  EXPECT_EQ(recorder.count(call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 4)), 1u);
  EXPECT_EQ(recorder.count(call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0)), 1u);
  // GL's default alignment is 4, which would make it read a 3-byte row of pixels as 4 bytes; with
  // 1, rows follow each other directly.
  EXPECT_EQ(recorder.count(call("glPixelStorei", GL_UNPACK_ALIGNMENT, 1)), 1u);
}

TEST_F(DdsLoaderTest, RefusedAndDamagedImagesFailWithTheirMessage) {
  // Takes its vector by value, so cutting a copy leaves the good image whole for the last check.
  auto cut = [](std::vector<u8> v, size_t n) {
    v.resize(n);
    return v;
  };
  // Levels of 256, 64 and 16 bytes follow the 128-byte header.
  const std::vector<u8> good = dds::writeImage(dds::dxtHeader('5', 16, 16, 3));
  struct Case {
    const char* what;
    std::vector<u8> bytes;
    const char* message;
    bool texture;  // a texture name is still made
  };
  // The cut sizes follow from the good image: 128 + 256 + 10 ends 10 bytes into the 64 of level 1,
  // and 128 + 10 ends in level 0. Of these failures, only the one for a short header comes before
  // glGenTextures; the others are found once a name exists.
  const Case cases[] = {
      {"DXT2", dds::writeImage(dds::dxtHeader('2', 4, 4, 1)), "[loadDDStexture] err: can not load DXT2,4.", true},
      {"DXT4", dds::writeImage(dds::dxtHeader('4', 4, 4, 1)), "[loadDDStexture] err: can not load DXT2,4.", true},
      {"unknown code", dds::writeImage(dds::dxtHeader('7', 4, 4, 1)), "can not load FORCC", true},
      {"24-bit pixels", [] {
         dds::Header h = dds::pixelHeader(8, 4, 4, 1);
         h.bits = 24;
         return dds::writeImage(h);
       }(), "[loadDDStexture] err: can not load pixel size = 3(RGB8).", true},
      {"shorter than the header", cut(good, 100), "data end in the header", false},
      {"ends inside level 1", cut(good, 128 + 256 + 10), "data end in level 1", true},
      {"ends inside level 0", cut(good, 128 + 10), "data end in level 0", true},
      {"width 0", dds::writeImage(dds::dxtHeader('1', 0, 4, 1)), "can not load image size 0 x 4", true},
      {"oversized", dds::writeImage(dds::dxtHeader('1', 4, 65536, 1)), "can not load image size", true},
      {"no level", dds::writeImage(dds::dxtHeader('1', 4, 4, 0)), "image has no level", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share the fixture's recorder and console, so both are emptied; otherwise a message
    // or a texture name of the case before could satisfy this one.
    recorder.calls.clear();
    console.clear();
    EXPECT_FALSE(load(c.bytes));
    EXPECT_TRUE(console.contains(c.message));
    EXPECT_EQ(recorder.countOf("glGenTextures"), c.texture ? 1u : 0u);
    // No level made: GL's own limit stays (GL refuses -1).
    EXPECT_EQ(recorder.count(call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, -1)), 0u);
  }
  // The uncut image still loads after all the failures, so none of them leaves the loader in a
  // state that spoils the next load.
  EXPECT_TRUE(load(good));
}

TEST_F(DdsLoaderTest, LevelCountsAndCubeFaces) {
  // Mip-count flag clear with a count of 0: one level.
  dds::Header one = dds::pixelHeader(7, 8, 8, 0);
  one.flags = 0;
  ASSERT_TRUE(load(dds::writeImage(one)));
  EXPECT_EQ(recorder.countOf("glTexImage2D"), 1u);
  EXPECT_EQ(recorder.count(call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0)), 1u);

  // An oversized count stops at the 1 x 1 level.
  recorder.calls.clear();
  dds::Header many = dds::pixelHeader(1, 4, 4, 3);
  std::vector<u8> bytes = dds::writeImage(many);
  // Byte 28 is the mip count. It is patched after writing, so the data still holds three levels
  // (4x4, 2x2, 1x1) while the header claims 30; a loader trusting the count would look for data
  // past the end.
  putWord(bytes, 28, 30);
  ASSERT_TRUE(load(bytes));
  EXPECT_EQ(recorder.countOf("glTexImage2D"), 3u);

  // A cube map: six faces of the levels of at least 4 x 4.
  recorder.calls.clear();
  unsigned target = 0;
  ASSERT_TRUE(load(dds::writeImage(dds::dxtHeader('1', 8, 8, 4, true)), &target));
  EXPECT_EQ(target, static_cast<unsigned>(GL_TEXTURE_CUBE_MAP_ARB));
  // Of the four levels 8x8, 4x4, 2x2 and 1x1, the first two reach 4x4, and six faces of two levels
  // make 12 uploads.
  EXPECT_EQ(recorder.countOf("glCompressedTexImage2DARB"), 12u);
  for (unsigned face = 0; face < 6; ++face) {
    // The six face targets are consecutive GL constants, so adding the index to the first gives
    // each face. &face merely serves as some non-null pointer. A 4x4 DXT1 level is one block of 8
    // bytes.
    EXPECT_EQ(recorder.count(call("glCompressedTexImage2DARB", GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB + face, 1,
                                  GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 4, 4, 0, 8, static_cast<const void*>(&face))),
              1u);
  }
  // The limit is set once, on the cube map target, not once for each face.
  EXPECT_EQ(recorder.count(call("glTexParameteri", GL_TEXTURE_CUBE_MAP_ARB, GL_TEXTURE_MAX_LEVEL, 1)), 1u);
}

TEST_F(DdsLoaderTest, FloatImagesFollowTheDriver) {
  const std::vector<u8> half = dds::writeImage(dds::floatHeader('q', 4, 4, 1));
  ASSERT_TRUE(load(half));
  EXPECT_EQ(recorder.count(call("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGBA16F_ARB, 4, 4, 0, GL_RGBA,
                                GL_HALF_FLOAT_ARB, static_cast<const void*>(half.data()))),
            1u);

  // Without the float extensions: half floats refused, floats stored as bytes.
  recorder.glStrings[GL_EXTENSIONS] = "GL_ARB_texture_compression";
  // SetUp has already run init_extensions on the longer list. The helper is reset first, so that
  // the second run judges the driver by the new strings alone.
  ov::g_glh_helper.reset();
  ov::g_glh_helper.init_extensions();
  recorder.calls.clear();
  console.clear();
  EXPECT_FALSE(load(half));
  EXPECT_TRUE(console.contains("un-supported: please make converter HalfFloat2Float"));
  EXPECT_EQ(recorder.countOf("glTexImage2D"), 0u);
  const std::vector<u8> single = dds::writeImage(dds::floatHeader('t', 4, 4, 1));
  EXPECT_TRUE(load(single));
  EXPECT_TRUE(console.contains("converte texture image. Float to Byte"));
  // The pixels are still handed over as GL_FLOAT; the internal format GL_RGBA, in place of a float
  // one, is what makes GL store them at lower precision.
  EXPECT_EQ(recorder.count(call("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_FLOAT,
                                static_cast<const void*>(single.data()))),
            1u);
}

TEST_F(DdsLoaderTest, RawPixelsAndEmptyStorage) {
  // Raw pixels need width x height x 4 bytes.
  const std::vector<u8> raw(2 * 2 * 4, 7);
  unsigned target = 0, name = 0;
  EXPECT_TRUE(ov::sGetGLU().createTextureFromMem(raw.data(), 16, 2, 2, target, name));
  // One byte short of 2 x 2 x 4 = 16.
  EXPECT_FALSE(ov::sGetGLU().createTextureFromMem(raw.data(), 15, 2, 2, target, name));
  // A width of 0 would need 0 bytes, so a check of the length alone would let this through; the
  // side itself has to be refused.
  EXPECT_FALSE(ov::sGetGLU().createTextureFromMem(raw.data(), 16, 0, 2, target, name));

  // Empty storage: compressed levels from 4 x 4 up, zero-filled.
  recorder.calls.clear();
  const std::vector<u8> header = dds::writeImage(dds::dxtHeader('5', 16, 8, 5));
  vud::ULong block = 0, levels = 0, w = 0, h = 0;
  bool compressed = false;
  unsigned format = 0;
  int type = 0;
  // No length is passed, so the caller has to provide a complete 128-byte header. The results come
  // back through the references, which the later calls in this test use again.
  ASSERT_TRUE(ov::sGetGLU().createEmptyTextureFromMem(header.data(), target, name, block, levels, w, h, compressed,
                                                      format, type));
  EXPECT_EQ(static_cast<u32>(block), 16u);
  // The level count is the header's, 16x8 down to 1x1, although just two of those levels are
  // created below.
  EXPECT_EQ(static_cast<u32>(levels), 5u);
  EXPECT_EQ(static_cast<u32>(w), 16u);
  EXPECT_EQ(static_cast<u32>(h), 8u);
  EXPECT_TRUE(compressed);
  EXPECT_EQ(format, static_cast<unsigned>(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT));
  EXPECT_EQ(recorder.countOf("glCompressedTexImage2DARB"), 2u);  // 16x8 and 8x4
  EXPECT_EQ(recorder.count(call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1)), 1u);

  recorder.calls.clear();
  const std::vector<u8> pixels = dds::writeImage(dds::pixelHeader(2, 4, 2, 3, true));
  ASSERT_TRUE(ov::sGetGLU().createEmptyTextureFromMem(pixels.data(), target, name, block, levels, w, h, compressed,
                                                      format, type));
  EXPECT_FALSE(compressed);
  // 32 is 4 x 4 pixels of 2 bytes, the counterpart of the 16-byte DXT5 block above; the 4x2 image
  // itself would take 16.
  EXPECT_EQ(static_cast<u32>(block), 32u);
  EXPECT_EQ(format, static_cast<unsigned>(GL_RGB));
  EXPECT_EQ(type, GL_UNSIGNED_SHORT_5_6_5);
  // Three levels (4x2, 2x1, 1x1) on six faces. Uncompressed levels have no 4x4 limit, so the chain
  // is created to its end.
  EXPECT_EQ(recorder.countOf("glTexImage2D"), 18u);
  // The last face and the last level, to show that both loops reach their end. The data pointer is
  // null: GL reserves the storage without filling it.
  EXPECT_EQ(recorder.count(call("glTexImage2D", GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB + 5, 2, GL_RGB, 1, 1, 0, GL_RGB,
                                GL_UNSIGNED_SHORT_5_6_5, nullptr)),
            1u);

  const std::vector<u8> refused = dds::writeImage(dds::dxtHeader('2', 4, 4, 1));
  EXPECT_FALSE(ov::sGetGLU().createEmptyTextureFromMem(refused.data(), target, name, block, levels, w, h,
                                                       compressed, format, type));
  std::vector<u8> noMagic = header;
  // The rest of the header stays valid, so the magic alone decides.
  noMagic[0] = 'X';
  EXPECT_FALSE(ov::sGetGLU().createEmptyTextureFromMem(noMagic.data(), target, name, block, levels, w, h,
                                                       compressed, format, type));
}

TEST(DdsTool, OptionsBuildTheHeaders) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
    dds::Header expected;
  };
  // Built by hand to match the third case: --no-mip-flag clears the flags, --mip-count 0 the
  // count, and --word 16=5 overwrites the word at byte 16, which is the width.
  dds::Header edited = dds::dxtHeader('3', 8, 4, 2);
  edited.flags = 0;
  edited.mipCount = 0;
  edited.width = 5;
  // Without --levels the image has one level. The last three cases are refused for an unknown
  // code, for a word offset that may not be set (20, while 16 may) and for a missing output name.
  const Case cases[] = {
      {{"ddstool", "a.dds", "--format", "DXT5", "--size", "16x8", "--levels", "3", "--cube"},
       true, dds::dxtHeader('5', 16, 8, 3, true)},
      {{"ddstool", "a.dds", "--format", "row:7", "--size", "3x2"}, true, dds::pixelHeader(7, 3, 2, 1)},
      {{"ddstool", "a.dds", "--format", "DXT3", "--size", "8x4", "--levels", "2", "--no-mip-flag", "--mip-count",
        "0", "--word", "16=5"},
       true, edited},
      {{"ddstool", "a.dds", "--format", "DXT9"}, false, {}},
      {{"ddstool", "a.dds", "--word", "20=1"}, false, {}},
      {{"ddstool", "--size", "4x4"}, false, {}},
  };
  for (const Case& c : cases) {
    dds::ToolOptions options;
    std::string error;
    const bool ok = dds::parseToolOptions(static_cast<int>(c.args.size()), c.args.data(), &options, &error);
    EXPECT_EQ(ok, c.ok) << error;
    if (ok) {
      // The headers are compared as written bytes, so a field that differs shows up wherever the
      // writer puts it.
      std::vector<u8> got(128), want(128);
      dds::writeHeader(options.header, got.data());
      dds::writeHeader(c.expected, want.data());
      EXPECT_EQ(got, want) << c.args[3];
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(DdsTool, WritesWhatTheLibraryWrites) {
  vrtest::TempDir dir("ddstool");
  struct Case {
    std::string args;
    std::vector<u8> expected;
    int status;
  };
  std::vector<u8> cut = dds::writeImage(dds::dxtHeader('1', 8, 8, 3));
  // 150 bytes are the header and 22 of the 32 bytes of level 0.
  cut.resize(150);
  dds::Content solid;
  solid.solid = true;
  // The same colour as --solid 10203040: two hex digits a channel, in the order of the rgba array.
  solid.rgba[0] = 0x10, solid.rgba[1] = 0x20, solid.rgba[2] = 0x30, solid.rgba[3] = 0x40;
  const Case cases[] = {
      {"--format DXT5 --size 16x8 --levels 3 --cube", dds::writeImage(dds::dxtHeader('5', 16, 8, 3, true)), 0},
      {"--format row:2 --size 4x4 --solid 10203040", dds::writeImage(dds::pixelHeader(2, 4, 4, 1), solid), 0},
      {"--format DXT1 --size 8x8 --levels 3 --truncate 150", cut, 0},
      {"--format DXT7", {}, 2},
  };
  for (const Case& c : cases) {
    const std::string out = dir.file("out.dds");
    // The cases share one output path, so a file left by the case before could otherwise pass for
    // this one's output.
    std::remove(out.c_str());
    const std::string command = std::string(DDSTOOL_PATH) + " " + out + " " + c.args + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // The exit status can only be read from a process that ended by itself, not from one killed by
    // a signal.
    ASSERT_TRUE(WIFEXITED(status)) << c.args;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.args;
    if (c.status == 0) {
      std::ifstream in(out, std::ios::binary);
      // The extra parentheses around the first iterator keep this from being parsed as a function
      // declaration.
      const std::vector<u8> got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(got, c.expected) << c.args;
    }
  }
}

// A vertical gradient: the --solid colour in the top row, the --gradient
// colour in the last, even steps between; a block format gives each block
// row the colour of its first pixel row.
TEST(DdsTool, GradientRunsFromTheTopRowToTheBottomRow) {
  const char* argv[] = {"ddstool", "out.dds", "--format", "row:7",      "--size",
                        "2x5",     "--solid", "00408000", "--gradient", "8040FFFF"};
  dds::ToolOptions options;
  std::string error;
  // The 10 is the number of entries in argv above and must change with them.
  ASSERT_TRUE(dds::parseToolOptions(10, argv, &options, &error)) << error;
  const std::vector<u8> level = dds::levelBytes(options.header, options.content, 0, 0);
  ASSERT_EQ(level.size(), 2u * 5u * 4u);
  // Steps are rounded to the nearest value. Channel 0 goes from 0 to 0x80 in steps of 0x20.
  // Channel 2 goes from 128 to 255: row 1 is 159.75, giving 0xA0, and row 3 is 223.25, giving
  // 0xDF. Channel 3 in row 2 is 127.5 and rounds up to 0x80.
  const u8 rows[5][4] = {{0x00, 0x40, 0x80, 0x00},
                         {0x20, 0x40, 0xA0, 0x40},
                         {0x40, 0x40, 0xC0, 0x80},
                         {0x60, 0x40, 0xDF, 0xBF},
                         {0x80, 0x40, 0xFF, 0xFF}};
  for (u32 y = 0; y < 5; ++y) {
    for (u32 x = 0; x < 2; ++x) {
      for (u32 c = 0; c < 4; ++c) EXPECT_EQ(level[(y * 2 + x) * 4 + c], rows[y][c]) << y << " " << x << " " << c;
    }
  }

  dds::Content content = options.content;
  const std::vector<u8> blocks = dds::levelBytes(dds::dxtHeader('1', 8, 8, 1), content, 0, 0);
  ASSERT_EQ(blocks.size(), 4u * 8u);
  // An 8x8 DXT1 level is 2 x 2 blocks of 8 bytes. Blocks 0 and 1 share the upper block row and
  // must match; block 2 starts the lower row, whose first pixel row has another colour.
  EXPECT_EQ(std::vector<u8>(blocks.begin(), blocks.begin() + 8),
            std::vector<u8>(blocks.begin() + 8, blocks.begin() + 16));
  EXPECT_NE(std::vector<u8>(blocks.begin(), blocks.begin() + 8),
            std::vector<u8>(blocks.begin() + 16, blocks.begin() + 24));
  // With the gradient off, the solid colour fills the image. The first byte stays the same because
  // the gradient starts from that colour in the top row.
  content.gradient = false;
  EXPECT_EQ(dds::levelBytes(dds::dxtHeader('1', 8, 8, 1), content, 0, 0)[0], blocks[0]);
}

// Other image tools read what ddstool writes: ImageMagick's identify names
// the format and size of every block and pixel format. (The version Debian 12
// has reads no float formats at all, whatever their header says.)
TEST(DdsTool, ImageMagickIdentifiesEveryFileItMakes) {
  if (std::system("identify -version >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "ImageMagick is not installed (scripts/deps.sh installs it)";
  }
  vrtest::TempDir dir("ddstool");
  std::vector<std::string> formats = {"DXT1", "DXT3", "DXT5"};
  for (u32 row = 0; row < dds::kPixelRowCount; ++row) formats.push_back("row:" + std::to_string(row));
  for (const std::string& format : formats) {
    for (const char* shape : {"--size 8x4 --levels 2", "--size 5x5 --levels 2 --cube"}) {
      const std::string what = format + " " + shape;
      const std::string out = dir.file("out.dds");
      std::remove(out.c_str());
      const std::string make = std::string(DDSTOOL_PATH) + " " + out + " --format " + format + " " + shape;
      if (std::system((make + " >/dev/null 2>&1").c_str()) != 0) continue;  // a row the tool refuses
      // Error output is joined to the pipe, so that a failure shows what identify complained
      // about.
      FILE* pipe = popen(("identify " + out + " 2>&1").c_str(), "r");
      ASSERT_NE(pipe, nullptr);
      std::string said;
      char buffer[256];
      while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) said += buffer;
      const int status = pclose(pipe);
      EXPECT_EQ(status, 0) << what << ": " << said;
      // "--size " is 7 characters long, so this cuts out "8x4" or "5x5". A new shape must begin
      // with --size and have one-digit sides.
      const std::string size = std::string(shape).substr(7, 3);
      EXPECT_NE(said.find("DDS " + size + " "), std::string::npos) << what << ": " << said;
    }
  }
}

}  // namespace

}  // namespace dds_test
