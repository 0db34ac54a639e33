// The scene-database check tools: the colour-level images byte by byte, the
// DDS header helpers, the mip-map check of the pre-create hook over a
// database of the scene builder (replaced, refused and untouched images),
// the logging hooks, the colour legend and the HSV colour.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/platform/Platform.h"
#include "engine/core/tests/ConsoleCapture.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/ScenePacket.h"
#include "engine/runtime/System.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/presentation/tests/PresentationStack.h"
#include "game/shell/debug/ColorHSV.h"
#include "game/shell/debug/Console.h"
#include "game/shell/debug/DatabaseCheck.h"

namespace database_check_test {

namespace {

using ov::_sSerial::_sColor8;
using ov::_sSerial::_sSceneDatabase;

// Generated images are copied out of their raw buffers into byte vectors, and header fields are
// then read at fixed offsets as little-endian words. The fixture tests build a small scene
// database, call the hooks on it directly or through the function pointers of _sSceneDatabase, and
// compare the captured console messages with exact lists. What the hooks do depends on global
// masks and the mip-map flag, so the fixture resets these after each test. The legend test reads
// the packets queued in a render layer, and the colour tests are plain tables of inputs and
// results.
u32 word(const std::vector<u8>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<u32>(bytes[at + 3]) << 24;
}

// The colour-level image of a size, as bytes.
std::vector<u8> levelImage(u32 width, u32 height) {
  void* data = nullptr;
  vud::ULong size = 0;
  createTextureDXT1(&data, &size, width, height);
  const auto* p = static_cast<const u8*>(data);
  std::vector<u8> bytes(p, p + static_cast<u32>(size));
  // The caller owns the buffer that createTextureDXT1 hands out, so the bytes are copied before it
  // is released.
  vud::Platform::raw_free(data);
  return bytes;
}

TEST(ColourLevelImage, HeaderLevelsAndBlocks) {
  struct Row {
    u32 width, height;
    u32 count;
    // The top level comes first. The list is one longer than count, because count leaves out the
    // top level: 8 x 8 has count 0 and still one level of 2 x 2 = 4 blocks.
    std::vector<u32> blocks;  // per level
  };
  const Row rows[] = {
      {256, 256, 5, {4096, 1024, 256, 64, 16, 4}},        {8, 8, 0, {4}},        {16, 4, 0, {4}},
      {512, 512, 6, {16384, 4096, 1024, 256, 64, 16, 4}}, {64, 16, 1, {64, 16}},
  };
  // One colour for each level; 512 x 512, with seven levels, uses them all. A longer row would
  // need more entries here.
  const u16 colours[] = {0xFFFF, 0x07FF, 0xF81F, 0xFFE0, 0x001F, 0x07E0, 0xF800};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.width) + " x " + std::to_string(r.height));
    const std::vector<u8> image = levelImage(r.width, r.height);
    u32 total = 0;
    for (u32 b : r.blocks) total += b;
    // The header takes 128 bytes and each block 8, so 8 x 8 gives 128 + 8 x 4 = 160.
    ASSERT_EQ(image.size(), 128 + 8 * total);
    EXPECT_EQ(getMipmapCount(r.width, r.height), r.count);
    EXPECT_TRUE(isDDS(image.data()));
    EXPECT_EQ(getMipmapCount(image.data()), r.count);
    vud::ULong w = 0, h = 0;
    getWidthHeight(image.data(), &w, &h);
    EXPECT_EQ(static_cast<u32>(w), r.width);
    EXPECT_EQ(static_cast<u32>(h), r.height);
    // Pairs of byte offset and expected word. Offset 20 holds the size of the top level alone at
    // half a byte a texel: 256 x 256 / 2 = 32768, which is 4096 blocks of 8 bytes.
    const std::pair<size_t, u32> header[] = {{4, 124},         {8, 0x000A1007},  {20, r.width * r.height / 2},
                                             {24, 0},          {76, 32},         {80, 4},
                                             {84, 0x31545844}, {108, 0x00401008}};
    for (auto [at, value] : header) EXPECT_EQ(word(image, at), value) << at;
    // Every block of level i is colour i, then zeros.
    size_t at = 128;
    for (size_t level = 0; level < r.blocks.size(); ++level) {
      for (u32 b = 0; b < r.blocks[level]; ++b, at += 8) {
        ASSERT_EQ(image[at] | image[at + 1] << 8, colours[level]) << "level " << level;
        // The word covers bytes 2 to 5 of the block and the last two are added singly, so all six
        // bytes after the colour are checked.
        ASSERT_EQ(word(image, at + 2) | image[at + 6] | image[at + 7], 0u);
      }
    }
  }
  // The blocks add up to 4096 + 1024 + 256 + 64 + 16 + 4 = 5460, and 128 + 8 x 5460 = 43808.
  EXPECT_EQ(levelImage(256, 256).size(), 43808u);
  // Sides above the renderer's limit give nothing.
  void* data = reinterpret_cast<void*>(1);
  vud::ULong size = 7;
  // Both outputs start with values other than 0, so the checks below prove that the refused call
  // clears them. The width is one above the limit of 8192.
  createTextureDXT1(&data, &size, 8193, 16);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(static_cast<u32>(size), 0u);
}

TEST(ColourLevelImage, UncompressedVariantAndHelpers) {
  void* data = nullptr;
  vud::ULong size = 0;
  createTexture(&data, &size, 4, 2, 4, 0);
  // Levels 4 x 2, 2 x 1, 1 x 1, four bytes a texel.
  ASSERT_EQ(static_cast<u32>(size), 128u + 4 * (8 + 2 + 1));
  std::vector<u8> image(static_cast<u8*>(data), static_cast<u8*>(data) + 128 + 44);
  vud::Platform::raw_free(data);
  EXPECT_EQ(word(image, 8), 0x000A1007u);
  EXPECT_EQ(word(image, 20), 32u);  // 4 x 2 x 4
  EXPECT_EQ(word(image, 28), 0u);   // the count rule
  EXPECT_EQ(word(image, 80), 0x41u);
  EXPECT_EQ(word(image, 104), 0xFF000000u);
  // Level 1 starts 8 texels x 4 bytes = 32 bytes after the header, and level 2 another 2 x 4 = 8
  // bytes on. Read as a little-endian word, the lowest byte is red, so 0xFFFFFF00 has red 0 and
  // the other channels full.
  const std::pair<size_t, u32> texels[] = {{128, 0xFFFFFFFF}, {128 + 32, 0xFFFFFF00}, {128 + 40, 0xFFFF00FF}};
  for (auto [at, rgba] : texels) EXPECT_EQ(word(image, at), rgba) << at;  // red, green, blue, alpha bytes

  createTexture(&data, &size, 2, 2, 3, 1);  // one level in the header, data to 1 x 1
  ASSERT_NE(data, nullptr);
  std::vector<u8> one(static_cast<u8*>(data), static_cast<u8*>(data) + 128);
  vud::Platform::raw_free(data);
  EXPECT_EQ(word(one, 8), 0x00081007u);
  EXPECT_EQ(word(one, 76), 24u);
  EXPECT_EQ(word(one, 108), 0x1000u);
  EXPECT_EQ(static_cast<u32>(size), 128u + 4 * (4 + 1));

  EXPECT_FALSE(isDDS(nullptr));
  // The fourth byte must be a space; three matching letters are not enough.
  EXPECT_FALSE(isDDS("DDSX"));
  EXPECT_TRUE(isDDS("DDS "));
  std::vector<u8> block;
  makeDXT1_block(block, 0x1234);
  // The colour is stored low byte first, and the other six bytes of the block are 0.
  EXPECT_EQ(block, (std::vector<u8>{0x34, 0x12, 0, 0, 0, 0, 0, 0}));
  struct Count {
    u32 w, h, count;
  };
  // The rows fit a count of the halvings that leave the shorter side above 4: 10 halves to 5 and
  // counts one, 9 halves to 4 and counts none, 20 gives 10 and 5 and counts two. The longer side
  // plays no part, as 1024 x 16 shows.
  for (Count c : {Count{9, 100, 0}, {10, 10, 1}, {20, 20, 2}, {1024, 16, 1}, {0, 0, 0}}) {
    EXPECT_EQ(getMipmapCount(c.w, c.h), c.count) << c.w << " x " << c.h;
  }
}

// Turns the console's debug output on for each test and puts the hook globals back afterwards, so
// that no test inherits a mask or a hook from the one before.
class DatabaseCheck : public testing::Test {
 protected:
  void SetUp() override { *g_dbgConsole.getDebugOutFlag() = true; }
  void TearDown() override {
    *g_dbgConsole.getDebugOutFlag() = false;
    g_bDBMipmapCheck = false;
    g_iDBPreCreateFuncMask = g_iDBPostCreateFuncMask = g_iDBPreDestroyFuncMask = 0;
    // dbgDBSetCallback installs these pointers for the whole process; left set, they could still
    // run for databases of later tests.
    _sSceneDatabase::_fpPreCreate = _sSceneDatabase::_fpPostCreate = _sSceneDatabase::_fpPreDestroy = nullptr;
  }
  // The console's messages without their line ends.
  std::vector<std::string> said() const {
    std::vector<std::string> out = console.lines();
    for (std::string& line : out) {
      if (!line.empty() && line.back() == '\n') line.pop_back();
    }
    return out;
  }
  // Takes a copy of the file bytes as they are now, so that the state before a hook can be
  // compared with the state after it.
  static std::vector<u8> bytesOf(ov::_sSerial::_sTextureImage* image) {
    const u8* p = image->getFile().getBuffer();
    return std::vector<u8>(p, p + static_cast<u32>(image->getFileSize()));
  }
  // As a member it exists before SetUp and until after TearDown, so it covers the whole of a test.
  vrtest::ConsoleCapture console;
};

// Each image takes a different path: mip has a mip-map count and is replaced, flat has none, other
// lacks the DDS signature, cut ends inside its header, wide is too large and empty has no bytes.
// Only mip may change.
TEST_F(DatabaseCheck, ThePreCreateHookReplacesMipMappedImages) {
  ov::sdb::SceneBuilder b("stage1");
  using ov::dds::dxtHeader;
  // A header of a size above the renderer's limit, with a mip-map count.
  std::vector<u8> huge(128);
  // The count of 3 alone would make this image a candidate for replacement; its width of 9000 is
  // what keeps it untouched.
  ov::dds::Header big = dxtHeader('1', 9000, 64, 3);
  ov::dds::writeHeader(big, huge.data());
  // These 12 bytes carry the signature but end before the height, width and mip-map count, so
  // there is nothing to judge the image by.
  const std::vector<u8> shortHeader = {'D', 'D', 'S', ' ', 124, 0, 0, 0, 7, 0, 0x0A, 0};
  auto* mip = b.addImage("mip", dxtHeader('1', 64, 64, 7));
  auto* flat = b.addImage("flat", dxtHeader('1', 16, 16, 0));
  b.addImage("other", std::vector<u8>{'P', 'N', 'G', 0x0D, 0x0A});
  auto* cut = b.addImage("cut", shortHeader);
  auto* wide = b.addImage("wide", huge);
  auto* empty = b.addImage("empty", std::vector<u8>{});
  const std::vector<u8> flatBefore = bytesOf(flat), wideBefore = bytesOf(wide);

  g_iDBPreCreateFuncMask = 1;
  g_bDBMipmapCheck = false;
  // With the mip-map check off, the mask alone gives the database line and no image is reported.
  dbgDBCheckPreCreate(b.database());
  EXPECT_EQ(said(), std::vector<std::string>{"DB(PreCreate):stage1"});

  console.clear();
  g_bDBMipmapCheck = true;
  dbgDBSetCallback();
  // Calling through the pointer also proves that dbgDBSetCallback has installed the hook.
  _sSceneDatabase::_fpPreCreate(b.database());
  const std::vector<std::string> expected = {
      "DB(PreCreate):stage1",
      "mip.dds is DDS",
      "mip.dds is mipmap(7)(w:64 h:64)",
      "flat.dds is DDS",
      "other.dds is not DDS",
      "cut.dds is DDS, but its header is cut short (12 bytes): left alone",
      "wide.dds is DDS",
      "wide.dds is 9000x64, above the texture limit 8192: left alone",
      "empty.dds is not DDS",
  };
  EXPECT_EQ(said(), expected);
  // The replacement has the size of the original, 64 x 64, and matches a freshly made colour-level
  // image byte for byte.
  EXPECT_EQ(bytesOf(mip), levelImage(64, 64));
  EXPECT_EQ(bytesOf(flat), flatBefore);
  EXPECT_EQ(bytesOf(wide), wideBefore);
  EXPECT_EQ(bytesOf(cut), shortHeader);
  EXPECT_EQ(empty->getFile().getBuffer(), nullptr);
  // Every image gets its own buffer: a second pass replaces again.
  const u8* first = mip->getFile().getBuffer();
  dbgDBCheckPreCreate(b.database());
  // The replacement has a mip-map count of its own and so qualifies again. The old pointer is only
  // compared, not read, since its buffer may be gone by now.
  EXPECT_NE(mip->getFile().getBuffer(), first);
  // A null database must be accepted without a crash.
  dbgDBCheckPreCreate(nullptr);
}

TEST_F(DatabaseCheck, TheOtherHooksLogWithTheirMasks) {
  ov::sdb::SceneBuilder b("field");
  dbgDBSetCallback();
  _sSceneDatabase::_fpPostCreate(b.database());
  _sSceneDatabase::_fpPreDestroy(b.database());
  // The hooks are installed but their masks are still 0, so they must stay silent.
  EXPECT_TRUE(said().empty());
  g_iDBPostCreateFuncMask = g_iDBPreDestroyFuncMask = 3;
  _sSceneDatabase::_fpPostCreate(b.database());
  _sSceneDatabase::_fpPreDestroy(b.database());
  dbgDBAddDebugMenu();
  dbgDBDeleteDebugMenu();
  // Each hook gives one message although two mask bits are set, and the two menu calls above add
  // none.
  EXPECT_EQ(said(), (std::vector<std::string>{"DB(PostCreate):field", "DB(PreDestroy):field pre destroy"}));
}

TEST_F(DatabaseCheck, TheLegendHasOneSegmentPerLevelColour) {
  ov::_sSystem::ulWindowSizeX = 640;
  ov::_sSystem::ulWindowSizeY = 480;
  ov::_sScene::initializePacket();
  ov::_sPrimitive::initializeWorkBuffer(0x10000, 0x100);
  {
    // The inner scope destroys the stack before the work buffer it draws with is terminated below.
    vrtest::PresentationStack stack;
    stack.frame();
    ov::_sSceneManager* layer = stack.layer(8);
    const u32 first = layer->getPacketNumber();  // after the shader frame's viewport packet
    // The legend starts at x 10 and y 20, with segments 30 high and 4 wide.
    dbgDBDrawLODColor(10, 20, 30, 4);
    ASSERT_EQ(layer->getPacketNumber(), first + 7u);
    for (u32 i = 0; i < 7; ++i) {
      EXPECT_EQ(layer->getPacket(first + i)->primitive.attribute->ulColor, LODColor[i]) << i;
      // A vertical segment 4 wide from y = 20 + 30 i to 20 + 30 (i + 1).
      const auto* v = static_cast<const ov::_sSerial::_sVertexP*>(layer->getPacket(first + i)->primitive.vertices);
      // The width is centred on x 10, which puts the edges at 12 and 8. Segment 2, for example,
      // runs from y 80 to 110.
      EXPECT_NEAR(v[0].position.x, 12, 1e-4);
      EXPECT_NEAR(v[0].position.y, 20 + 30.0 * i, 1e-4);
      EXPECT_NEAR(v[3].position.x, 8, 1e-4);
      EXPECT_NEAR(v[3].position.y, 50 + 30.0 * i, 1e-4);
    }
  }
  ov::_sPrimitive::terminateWorkBuffer();
  ov::_sPrimitive::resetCurrentState();
}

TEST(ColorHSV, ConversionsBothWays) {
  struct ToHSV {
    _sColor8 colour;
    f32 h, s, v;
  };
  // Greys and black have no hue of their own and give 0. For {255, 0, 128} the hue is 360 - 60 x
  // 128 / 255 = 329.88.
  const ToHSV rows[] = {
      {{255, 0, 0, 9}, 0, 1, 1},     {{128, 128, 128, 255}, 0, 0, 128 / 255.0f}, {{0, 255, 0, 255}, 120, 1, 1},
      {{0, 0, 255, 255}, 240, 1, 1}, {{255, 0, 128, 255}, 329.88235f, 1, 1},     {{0, 0, 0, 255}, 0, 0, 0},
  };
  for (const ToHSV& r : rows) {
    const _sColorHSV8 c(r.colour);
    EXPECT_NEAR(c.hue, r.h, 1e-3) << r.colour.argb();
    EXPECT_NEAR(c.saturation, r.s, 1e-6) << r.colour.argb();
    EXPECT_NEAR(c.value, r.v, 1e-6) << r.colour.argb();
  }
  struct ToRGB {
    f32 h, s, v;
    _sColor8 colour;  // alpha 9 stays
  };
  // Hues one turn out are brought back, -30 to 330 and 390 to 30, and a saturation of 2 or a value
  // of -1 is held in range. Fractions are cut, so 0.5 gives 127 and 0.25 gives 63, yet 0.998
  // already reaches 255.
  const ToRGB back[] = {
      {120, 1, 1, {0, 255, 0, 9}},        {-30, 1, 1, {255, 0, 127, 9}}, {390, 1, 1, {255, 127, 0, 9}},
      {0, 0, 0.998f, {255, 255, 255, 9}}, {0, 2, -1, {0, 0, 0, 9}},      {240, 0.5f, 0.5f, {63, 63, 127, 9}},
  };
  for (const ToRGB& r : back) {
    _sColorHSV8 c(_sColor8{1, 2, 3, 9});
    c.hue = r.h;
    c.saturation = r.s;
    c.value = r.v;
    c.updateHSV2RGB();
    EXPECT_EQ(c.color, r.colour) << r.h << " " << r.s << " " << r.v;
  }
  // A hue still outside 0..360 after one turn leaves the outputs.
  f32 red = 0.25f, green = 0.5f, blue = 0.75f;
  _sColorHSV8::HSV2RGB(800, 1, 1, red, green, blue);
  // NaN fails every range comparison, so this call too must leave the outputs at their starting
  // values.
  _sColorHSV8::HSV2RGB(std::numeric_limits<f32>::quiet_NaN(), 1, 1, red, green, blue);
  EXPECT_EQ(red, 0.25f);
  EXPECT_EQ(blue, 0.75f);
}

}  // namespace

}  // namespace database_check_test
