/*
 * Logs scene databases as they are created and destroyed, and can swap their mip-mapped DDS images
 * for ones with a solid colour per level. dbgDBSetCallback must run before the engine calls the
 * hooks, and the global masks and g_bDBMipmapCheck then decide what each hook does. The pre-create
 * hook passes each texture image to checkImage, which validates the header, builds a replacement
 * with createTextureDXT1 and attaches it to the image's file. The builders assemble header and
 * levels in a vector, then copy them into an engine buffer the receiver owns.
 */
#include "game/shell/debug/DatabaseCheck.h"

#include <cstring>

#include "base/platform/Platform.h"
#include "engine/database/SceneDatabase.h"
#include "engine/runtime/gl/DdsFormat.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/DebugDraw.h"

using ov::_sSerial::_sSceneDatabase;

int g_iDBPreCreateFuncMask = 0;
int g_iDBPostCreateFuncMask = 0;
int g_iDBPreDestroyFuncMask = 0;
bool g_bDBMipmapCheck = false;

// Row order must match kLevelColor565 and kLevelColorRGB, or the legend names the wrong level: row
// 1 is cyan here, 0x07FF and {0, 255, 255} there.
const u32 LODColor[kLODColors] = {0xFFFFFFFF, 0xFF00FFFF, 0xFFFF00FF, 0xFFFFFF00, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000};

namespace {

// The level colours of the images in RGB 5:6:5, the rows of LODColor.
constexpr u16 kLevelColor565[kLODColors] = {0xFFFF, 0x07FF, 0xF81F, 0xFFE0, 0x001F, 0x07E0, 0xF800};
// The same as red, green, blue bytes for the uncompressed builder.
constexpr u8 kLevelColorRGB[kLODColors][3] = {{255, 255, 255}, {0, 255, 255}, {255, 0, 255}, {255, 255, 0},
                                              {0, 0, 255},     {0, 255, 0},   {255, 0, 0}};

// Counts the header without the 4 magic bytes before it: 4 + 124 = 128.
constexpr u32 kHeaderSize = 124;
constexpr u32 kMagic = 0x20534444u;  // "DDS "
constexpr u32 kDxt1 = 0x31545844u;   // "DXT1"
constexpr u32 kBlockBytes = 8;
constexpr int kLegendLayer = 8;

u32 read32(const void* bytes, u32 offset) {
  const auto* p = static_cast<const u8*>(bytes) + offset;
  // Assembled byte by byte, so neither the pointer's alignment nor the host's byte order matters.
  return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
         static_cast<u32>(p[3]) << 24;
}

void write32(std::vector<u8>& out, u32 offset, u32 value) {
  // Overwrites in place; out must already hold offset + 4 bytes, which writeHeader ensures by
  // sizing it first.
  for (u32 i = 0; i < 4; ++i) out[offset + i] = static_cast<u8>(value >> (8 * i));
}

// The header words that differ between the two builders, at their offsets;
// every other byte of the 128 is 0.
struct HeaderWords {
  // Both builders fill this by position, so reordering the members would silently move values to
  // other header offsets.
  u32 flags, height, width, linearSize, mipCount;
  u32 pixelSize, pixelFlags, fourCC, bitCount, redMask, greenMask, blueMask, alphaMask, caps;
};

void writeHeader(std::vector<u8>& out, const HeaderWords& h) {
  // Replaces whatever out held, so the header must be written before the levels are appended.
  out.assign(ov::dds::kHeaderBytes, 0);
  const std::pair<u32, u32> words[] = {
      {0, kMagic},       {4, kHeaderSize},  {8, h.flags},       {12, h.height}, {16, h.width},    {20, h.linearSize},
      {28, h.mipCount},  {76, h.pixelSize}, {80, h.pixelFlags}, {84, h.fourCC}, {88, h.bitCount}, {92, h.redMask},
      {96, h.greenMask}, {100, h.blueMask}, {104, h.alphaMask}, {108, h.caps},
  };
  for (const auto& [offset, value] : words) write32(out, offset, value);
}

// A buffer of the engine's allocator holding the bytes.
void handOver(const std::vector<u8>& bytes, void** data, vud::ULong* size) {
  auto* buffer = static_cast<u8*>(vud::Platform::raw_malloc(static_cast<u32>(bytes.size())));
  // The vector dies with the builder, hence the copy. If the allocation fails, the caller gets
  // null and size 0.
  if (buffer != nullptr) std::memcpy(buffer, bytes.data(), bytes.size());
  *data = buffer;
  *size = buffer != nullptr ? static_cast<u32>(bytes.size()) : 0u;
}

const char* nameOf(const _sSceneDatabase* database) {
  const char* name = database->name.c_str();
  return name != nullptr ? name : "";
}

// One texture image of the check (see the header).
void checkImage(ov::_sSerial::_sTextureImage* image) {
  if (image == nullptr) return;
  const char* name = image->getFileName() != nullptr ? image->getFileName() : "";
  ov::_sSerial::_sFile& file = image->getFile();
  const u8* bytes = file.getBuffer();
  const u32 length = file.getFileSize();
  // The length test comes before isDDS, which reads 4 bytes.
  if (bytes == nullptr || length < 4 || !isDDS(bytes)) {
    g_dbgConsole.printf("%s is not DDS\n", name);
    return;
  }
  // The reads below reach byte 31, so a short header has to be turned away first.
  if (length < ov::dds::kHeaderBytes) {
    g_dbgConsole.printf("%s is DDS, but its header is cut short (%u bytes): left alone\n", name, length);
    return;
  }
  g_dbgConsole.printf("%s is DDS\n", name);
  const u32 count = getMipmapCount(bytes);
  // An image without further levels keeps its own picture.
  if (count == 0) return;
  vud::ULong width = 0, height = 0;
  getWidthHeight(bytes, &width, &height);
  if (width > ov::dds::kMaxSide || height > ov::dds::kMaxSide) {
    g_dbgConsole.printf("%s is %ux%u, above the texture limit %u: left alone\n", name, width.get(), height.get(),
                        ov::dds::kMaxSide);
    return;
  }
  g_dbgConsole.printf("%s is mipmap(%d)(w:%d h:%d)\n", name, static_cast<int>(count), static_cast<int>(width),
                      static_cast<int>(height));
  void* data = nullptr;
  vud::ULong size = 0;
  createTextureDXT1(&data, &size, width, height);
  // When no buffer could be made, the image keeps its original bytes.
  if (data != nullptr) file.attach(static_cast<u8*>(data), size);
}

}  // namespace

void dbgDBSetCallback() {
  // Plain assignment: a callback set earlier is replaced, not chained.
  _sSceneDatabase::_fpPreCreate = dbgDBCheckPreCreate;
  _sSceneDatabase::_fpPostCreate = dbgDBCheckPostCreate;
  _sSceneDatabase::_fpPreDestroy = dbgDBCheckPreDestroy;
}

void dbgDBCheckPreCreate(_sSceneDatabase* database) {
  if (database == nullptr) return;
  if ((g_iDBPreCreateFuncMask & 1) != 0) g_dbgConsole.printf("DB(PreCreate):%s\n", nameOf(database));
  // Independent of the log mask: the image check can run with logging off, and the reverse.
  if (!g_bDBMipmapCheck) return;
  const s16 images = database->getTextureImageNumber();
  for (s32 i = 0; i < images; ++i) checkImage(database->getTextureImage(i));
}

void dbgDBCheckPostCreate(_sSceneDatabase* database) {
  if (database != nullptr && (g_iDBPostCreateFuncMask & 1) != 0) {
    g_dbgConsole.printf("DB(PostCreate):%s\n", nameOf(database));
  }
}

void dbgDBCheckPreDestroy(_sSceneDatabase* database) {
  if (database != nullptr && (g_iDBPreDestroyFuncMask & 1) != 0) {
    g_dbgConsole.printf("DB(PreDestroy):%s pre destroy\n", nameOf(database));
  }
}

void dbgDBAddDebugMenu() {}
void dbgDBDeleteDebugMenu() {}

void dbgDBDrawLODColor(int x, int y, int step, int width) {
  for (int i = 0; i < kLODColors; ++i) {
    const f32 fx = static_cast<f32>(x);
    // Each segment ends where the next begins, so the bar has no gaps: with y 100 and step 20,
    // segment 2 runs from 140 to 160.
    putLine2DW({fx, static_cast<f32>(y + i * step), 0.0f}, {fx, static_cast<f32>(y + (i + 1) * step), 0.0f},
               static_cast<f32>(width), ov::_sSerial::_sColor8(LODColor[i]), kLegendLayer);
  }
}

bool isDDS(const void* p) { return p != nullptr && read32(p, 0) == kMagic; }

u32 getMipmapCount(const void* dds) { return read32(dds, 28); }

void getWidthHeight(const void* dds, vud::ULong* width, vud::ULong* height) {
  *width = read32(dds, 16);
  *height = read32(dds, 12);
}

u32 getMipmapCount(vud::ULong width, vud::ULong height) {
  u32 count = 0;
  // 64 x 32 counts at 64 x 32 and 32 x 16, then stops at 16 x 8 because one side is below 10,
  // giving 2. A zero side gives 0.
  for (u32 w = width, h = height; w >= 10 && h >= 10; w /= 2, h /= 2) ++count;
  return count;
}

void makeDXT1_block(std::vector<u8>& out, u16 colour) {
  // The first two bytes are the block's first colour, low byte first, and the zero index bits make
  // every texel use it. Cyan 0x07FF starts FF 07.
  const u8 block[kBlockBytes] = {static_cast<u8>(colour), static_cast<u8>(colour >> 8), 0, 0, 0, 0, 0, 0};
  out.insert(out.end(), block, block + kBlockBytes);
}

void createTextureDXT1(void** data, vud::ULong* size, vud::ULong width, vud::ULong height) {
  *data = nullptr;
  *size = 0;
  if (width > ov::dds::kMaxSide || height > ov::dds::kMaxSide) return;
  // The count leaves out level 0, so 1 is added here and taken off again for the header. For 64 x
  // 64 it is 3, so four levels are written (64, 32, 16, 8) with 256 + 64 + 16 + 4 = 340 blocks, or
  // 2720 bytes after the header.
  const u32 levels = getMipmapCount(width, height) + 1;
  std::vector<u8> out;
  writeHeader(out,
              {0x000A1007, height, width, width * height / 2, levels - 1, 32, 4, kDxt1, 0, 0, 0, 0, 0, 0x00401008});
  u32 w = width, h = height;
  for (u32 level = 0; level < levels; ++level, w /= 2, h /= 2) {
    // Levels past the table reuse its last colour, red.
    const u16 colour = kLevelColor565[level < kLODColors ? level : kLODColors - 1];
    const u32 blocks = (w / 4) * (h / 4);
    // Further levels come from sides of at least 10 and so keep at least 5; only level 0 can be
    // too small for a block.
    if (blocks == 0) continue;
    // One block, then copies of it (a level of 8192 x 8192 has 4 million).
    const size_t first = out.size();
    makeDXT1_block(out, colour);
    // Grown once before copying, so the addresses taken in the loop stay valid.
    out.resize(first + static_cast<size_t>(blocks) * kBlockBytes);
    for (size_t at = first + kBlockBytes; at < out.size(); at += kBlockBytes) {
      std::memcpy(&out[at], &out[first], kBlockBytes);
    }
  }
  handOver(out, data, size);
}

void createTexture(void** data, vud::ULong* size, vud::ULong width, vud::ULong height, vud::ULong bytesPerTexel,
                   vud::ULong mipArg) {
  *data = nullptr;
  *size = 0;
  // These limits also keep the size product within 32 bits: 8192 x 8192 x 16 is 2^30.
  if (width > ov::dds::kMaxSide || height > ov::dds::kMaxSide || bytesPerTexel > 16) return;
  const bool oneLevel = mipArg == 1;
  const u32 count = mipArg == 0 ? getMipmapCount(width, height) : (oneLevel ? 0u : static_cast<u32>(mipArg));
  const u32 bits = bytesPerTexel * 8;
  std::vector<u8> out;
  // Room for 4 MiB up front saves early regrowth; it is not a limit.
  out.reserve(4u << 20);
  writeHeader(out, {oneLevel ? 0x00081007u : 0x000A1007u, height, width, width * height * bytesPerTexel, count, bits,
                    0x41, 0, bits, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, oneLevel ? 0x1000u : 0x00401008u});
  u32 w = width, h = height;
  for (u32 level = 0;; ++level) {
    const u8* rgb = kLevelColorRGB[level < kLODColors ? level : kLODColors - 1];
    const u8 texel[4] = {rgb[0], rgb[1], rgb[2], 0xFF};
    for (u64 t = 0; t < static_cast<u64>(w) * h; ++t) out.insert(out.end(), texel, texel + 4);
    if (w <= 1 && h <= 1) break;
    // A side that reaches 1 stays there while the other goes on halving: 8 x 2, 4 x 1, 2 x 1, 1 x
    // 1.
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  handOver(out, data, size);
}
