// Separately stored texture images: the database-level reading of the image
// data that follows a file's object part, and the four callbacks that drive
// one streamed load of such a file (header, object part, image data, cancel).
#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "engine/core/Debug.h"
#include "engine/database/SceneDatabaseLoad.h"
#include "engine/database/SceneDatabaseLocal.h"

namespace ov::_sSerial {

namespace {

// The bytes of an object file's header: magic, two 16-bit words, the size of
// the rest, its CRC.
constexpr vud::Long kObjectHeaderBytes = 16;
constexpr u32 kSizeWordAt = 8;

// The skip after an image's last level: the rest of its block, as far as
// the block given reaches. What lies beyond stays counted as not consumed in
// the image, so the next call goes on skipping it.
u32 skipBlockRest(_sTextureImage* image, u32 available) {
  if (!image->isSeparateImage() || image->separateReadSize == 0) return 0;
  const u32 skip = std::min(image->getSeprateImageNextOffset(), available);
  image->separateReadSize += skip;
  return skip;
}

vud::Long clampToLong(u64 value) { return static_cast<vud::Long>(std::min<u64>(value, INT32_MAX)); }

}  // namespace

bool _sSceneDatabase::isSeparateImage() const { return getSeparateImageOffset() != 0; }

u32 _sSceneDatabase::getSeparateImageOffset() const {
  for (s32 i = 0; i < textureImage.getSize(); ++i) {
    const _sTextureImage* image = textureImage[i];
    if (image != nullptr && image->getSeparateImageOffset() != 0) return image->getSeparateImageOffset();
  }
  return 0;
}

u32 _sSceneDatabase::getSeparateImageSize() const {
  u32 sum = 0;
  for (s32 i = 0; i < textureImage.getSize(); ++i) {
    if (textureImage[i] != nullptr) sum += textureImage[i]->getSeparateImageSize();
  }
  return sum;
}

bool _sSceneDatabase::isSeparateImageLoadFinish() const {
  for (s32 i = 0; i < textureImage.getSize(); ++i) {
    if (textureImage[i] != nullptr && !textureImage[i]->isSeparateImageLoadFinish()) return false;
  }
  return true;
}

s32 _sSceneDatabase::readSeparateImage(const void* data, u32 size) {
  if (data == nullptr) return 0;
  const u8* bytes = static_cast<const u8*>(data);
  u32 consumed = 0;
  for (s32 i = 0; i < textureImage.getSize() && consumed < size; ++i) {
    _sTextureImage* image = textureImage[i];
    if (image == nullptr) continue;
    if (!image->isSeparateImageLoadFinish()) {
      const s32 took = image->readSeparateImage(bytes + consumed, size - consumed);
      if (took < 0) return -1;
      consumed += static_cast<u32>(took);
      // Still short of bytes: the next block goes on with this image.
      if (!image->isSeparateImageLoadFinish()) return static_cast<s32>(consumed);
    }
    consumed += skipBlockRest(image, size - consumed);
  }
  // Every image, not only those this block reached: a block that ends right
  // after one image must not hand out the GL names of the images to come.
  if (!isSeparateImageLoadFinish()) return static_cast<s32>(consumed);
  for (s32 i = 0; i < texture.getSize(); ++i) {
    if (texture[i] != nullptr) texture[i]->initialize();
  }
  return static_cast<s32>(consumed);
}

_sSceneDatabase::SeparateImageRequest::~SeparateImageRequest() { delete pJob; }

vud::Long _sSceneDatabase::readSeparateImageHeaderCallback(void* context, void* data, vud::Long size) {
  auto* request = static_cast<SeparateImageRequest*>(context);
  if (request == nullptr) return -1;
  request->ulState = SeparateImageRequest::STATE_HEADER;
  const u8* bytes = static_cast<const u8*>(data);
  if (bytes == nullptr || size < kObjectHeaderBytes) {
    _sDebug::putConsole("[_sSceneDatabase] err: a streamed file's header needs %d bytes; %d came.",
                        static_cast<int>(kObjectHeaderBytes), static_cast<int>(size));
    return -1;
  }
  const bool big = std::memcmp(bytes, "XLAP", 4) == 0;
  if (!big && std::memcmp(bytes, "PALX", 4) != 0) {
    _sDebug::putConsole("[_sSceneDatabase] err: a streamed file does not begin with an object file.");
    return -1;
  }
  u32 rest = 0;
  std::memcpy(&rest, bytes + kSizeWordAt, sizeof rest);
  if (big) rest = __builtin_bswap32(rest);
  const u64 length = static_cast<u64>(rest) + static_cast<u64>(kObjectHeaderBytes);
  if (length > static_cast<u64>(INT32_MAX)) {
    _sDebug::putConsole("[_sSceneDatabase] err: a streamed file's object part of %llu bytes is too long.",
                        static_cast<unsigned long long>(length));
    return -1;
  }
  return static_cast<vud::Long>(length);
}

vud::Long _sSceneDatabase::readSeparateImageNormalCallback(void* context, void* data, vud::Long size) {
  auto* request = static_cast<SeparateImageRequest*>(context);
  if (request == nullptr) return -1;
  if (request->pDatabase == nullptr) {
    if (request->ulState != SeparateImageRequest::STATE_STARTED &&
        request->ulState != SeparateImageRequest::STATE_HEADER) {
      return -1;  // the read is over: it gave nothing, or the load was cancelled
    }
    if (request->pJob == nullptr) {
      if (data == nullptr || size <= 0) return -1;
      auto* job = new (std::nothrow) LoadObj(data, static_cast<u32>(size), 0, 0);
      // Without a posted job nothing would ever set its done flag.
      if (job == nullptr || !job->create()) {
        delete job;
        _sDebug::putConsole("[_sSceneDatabase] err: the object part of a streamed file can not be read in the "
                            "background.");
        return -1;
      }
      request->pJob = job;
      return 0;
    }
    LoadObj* job = request->pJob;
    if (job->isPending()) return 0;
    _sSceneDatabase* db = job->isDone() ? job->initialize(false) : nullptr;
    if (!job->isDone()) {
      _sDebug::putConsole("[_sSceneDatabase] err: the background read of a streamed file was dropped.");
    }
    delete job;
    request->pJob = nullptr;
    request->pDatabase = db;
    request->ulState = SeparateImageRequest::STATE_STREAMING;
    if (db == nullptr) return -1;
  }
  const _sSceneDatabase* db = request->pDatabase;
  u64 total = 0;
  for (s32 i = 0; i < db->textureImage.getSize(); ++i) {
    if (db->textureImage[i] != nullptr) total += db->textureImage[i]->getSeparateImageSize();
  }
  return total == 0 ? vud::Long(-1) : clampToLong(total);
}

vud::Long _sSceneDatabase::readSeparateImageStreamCallback(void* context, void* data, vud::Long size) {
  auto* request = static_cast<SeparateImageRequest*>(context);
  if (request == nullptr || request->pDatabase == nullptr) return -1;
  _sSceneDatabase* db = request->pDatabase;
  if (db->isSeparateImage()) {
    const s32 consumed = db->readSeparateImage(data, size > 0 ? static_cast<u32>(size) : 0u);
    if (!db->isSeparateImageLoadFinish()) return consumed;
  }
  request->ulState = SeparateImageRequest::STATE_COMPLETE;
  return -1;
}

vud::Long _sSceneDatabase::readSeparateImageCancelCallback(void* context, void*, vud::Long) {
  auto* request = static_cast<SeparateImageRequest*>(context);
  if (request == nullptr) return -1;
  switch (request->ulState) {
    case SeparateImageRequest::STATE_STARTED:
      return 0;
    case SeparateImageRequest::STATE_HEADER:
      if (request->pJob != nullptr && request->pJob->isPending()) return 0;  // the worker still runs
      break;
    case SeparateImageRequest::STATE_STREAMING:
    case SeparateImageRequest::STATE_COMPLETE:
      // Once handed over the database is the load's only holding; a second
      // cancel finds nothing left and closes.
      if (request->pDatabase != nullptr) {
        request->pDatabase->destroy();
        request->pDatabase = nullptr;
        return 0;
      }
      break;
    default:
      break;
  }
  delete request->pJob;  // an unclaimed database goes into its slot and is destroyed
  request->pJob = nullptr;
  request->ulState = SeparateImageRequest::STATE_CLOSED;
  return -1;
}

}  // namespace ov::_sSerial
