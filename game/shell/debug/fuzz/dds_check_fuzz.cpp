// Arbitrary bytes as the file of a scene database's texture image, through
// the DDS header helpers and the mip-map check of the pre-create hook. An
// image is either left exactly as it was or replaced by the colour-level
// image of the size its header states, which must then be a mip-mapped DDS
// header within the renderer's limit; nothing may crash or leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/reflection/System.h"
#include "engine/database/SceneDatabase.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/gl/DdsFormat.h"
#include "game/shell/debug/DatabaseCheck.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

ov::sdb::SceneBuilder* g_builder = nullptr;
ov::_sSerial::_sTextureImage* g_image = nullptr;

// The length of the colour-level image of a size.
size_t levelImageSize(u32 width, u32 height) {
  size_t blocks = 0;
  for (u32 level = 0, w = width, h = height; level <= getMipmapCount(width, height); ++level, w /= 2, h /= 2) {
    blocks += static_cast<size_t>(w / 4) * (h / 4);
  }
  return ov::dds::kHeaderBytes + 8 * blocks;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  palvoren::System::initializeSystem(0, nullptr);
  g_builder = new ov::sdb::SceneBuilder("fuzz");
  g_image = g_builder->addImage("fuzz", std::vector<u8>{});
  g_bDBMipmapCheck = true;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ov::_sSerial::_sFile& file = g_image->getFile();
  file.destroy();
  if (size > 0) file.readFileFromMemory(data, static_cast<u32>(size));

  u32 count = 0;
  vud::ULong width = 0, height = 0;
  const bool dds = size >= 4 && isDDS(data);
  if (size >= ov::dds::kHeaderBytes) {
    count = getMipmapCount(data);
    getWidthHeight(data, &width, &height);
  }

  const u8* before = file.getBuffer();
  dbgDBCheckPreCreate(g_builder->database());
  const u8* after = file.getBuffer();
  if (after == before) {
    require(size == 0 || std::memcmp(after, data, size) == 0);
    return 0;
  }
  // Replaced: only a whole mip-mapped DDS header within the limit is.
  require(dds && size >= ov::dds::kHeaderBytes && count != 0);
  require(width <= ov::dds::kMaxSide && height <= ov::dds::kMaxSide);
  require(static_cast<u32>(file.getFileSize()) == levelImageSize(width, height));
  require(isDDS(after) && getMipmapCount(after) == getMipmapCount(width, height));
  vud::ULong w = 0, h = 0;
  getWidthHeight(after, &w, &h);
  require(w == width && h == height);
  return 0;
}
