/*
 * Makes a GL texture from a record's DDS bytes by one of two routes. initialize hands the bytes
 * held in file to createFromMemory in one go and marks success in isInitialized, which the chunk
 * route does not set. readSeparateImage gives the stream's first bytes to createEmptyImage, then
 * loops over readSeparateSubImage, which uploads through copySeparateSubImage. separateReadSize,
 * lodReadOffset, currentLOD and currentFace form the cursor these calls share, so chunks must
 * arrive in stream order without gaps.
 */
#include "engine/database/TextureImage.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/runtime/gl/DdsFormat.h"

namespace ov {

namespace _sSerial {

PALVOREN_DEFINE_CLASS(_sTextureImage, "_sSerial::_sTextureImage", Lib_sSerial,
                      PALVOREN_VALUE(file, "_sFile", 1, _sFile()),
                      PALVOREN_VALUE(maxMipmapLevel, "palvoren::u8", 0, static_cast<u8>(0)),
                      PALVOREN_VALUE(fileName, "palvoren::String", 0, ""),
                      PALVOREN_VALUE(separateImageSize, "u32", 0, 0u),
                      PALVOREN_VALUE(separateImageOffset, "u32", 0, 0u))

void _sTextureImage::preDestroy() { terminate(true); }

int _sTextureImage::initialize() {
  if (isInitialized != 0) {
    return 1;
  }
  if (file.getBuffer() == nullptr || file.getFileSize() == 0u) {
    _sDebug::putConsole("[_sTextureImage] err: can not find texture image.");
    return 0;
  }
  if (!createFromMemory(file.getBuffer(), file.getFileSize())) {
    _sDebug::putConsole("[_sTextureImage] can not create texture from memory.");
    return 0;
  }
  // Set only on success, so a failed call can be tried again once file has been filled.
  isInitialized = 1;
  return 1;
}

bool _sTextureImage::isSeparateImageLoadFinish() const {
  if (separateReadSize == separateImageSize) {
    return true;
  }
  if (separateReadSize == 0) {
    return false;  // the header (and with it the geometry) is not known yet
  }
  return isCubeMapImage != 0 ? currentFace >= dds::kCubeFaces : currentLOD >= mipmapCount;
}

s32 _sTextureImage::readSeparateSubImage(const void* chunk, u32 length) {
  if (chunk == nullptr || blockSize == 0u || isSeparateImageLoadFinish()) {
    return 0;  // no header taken yet, or nothing left to take
  }
  vud::ULong w = 0u, h = 0u, size = 0u;
  const bool upload = calcSeparateImageLODSize(&w, &h, &size);
  // Never past the image's stored size: the bytes after it belong to the
  // next image of the stream.
  u32 n = std::min({static_cast<u32>(size) - std::min<u32>(lodReadOffset, size), length,
                    separateImageSize - separateReadSize});
  if (upload) {
    // Pixel levels are padded to 4 bytes in the file; the padding is taken
    // without upload.
    const u32 texels = isCompressed ? static_cast<u32>(size) : w * h * (blockSize / 16u);
    // A 1 x 1 level at 3 bytes per pixel has 1 * 1 * (48 / 16) = 3 texel bytes, so a stored fourth
    // byte skips the upload and n keeps counting it.
    if (lodReadOffset < texels) {
      n = static_cast<u32>(copySeparateSubImage(chunk, std::min(n, texels - lodReadOffset)));
    }
  }
  separateReadSize += n;
  if (lodReadOffset + n == size) {
    lodReadOffset = 0;
    ++currentLOD;
    if (isCubeMapImage != 0 && currentLOD >= mipmapCount) {
      currentLOD = 0;
      ++currentFace;
    }
  } else {
    lodReadOffset += n;
  }
  return static_cast<s32>(n);
}

s32 _sTextureImage::readSeparateImage(const void* chunk, u32 length) {
  if (chunk == nullptr || isSeparateImageLoadFinish()) {
    return 0;
  }
  const u8* bytes = static_cast<const u8*>(chunk);
  u32 result = 0;
  if (separateReadSize == 0) {
    if (length < dds::kHeaderBytes) {
      return 0;
    }
    if (separateImageSize < dds::kHeaderBytes || !createEmptyImage(bytes)) {
      _sDebug::putConsole("_sTextureImage::readSeparateImage() can not create empty texture.");
      return -1;
    }
    // Counted only after the storage exists: a refused header leaves 0 here, and the next call
    // takes its chunk as a header again.
    separateReadSize += dds::kHeaderBytes;
    result = dds::kHeaderBytes;
  }
  while (result < length && !isSeparateImageLoadFinish()) {
    const s32 n = readSeparateSubImage(bytes + result, length - result);
    // With 8-byte blocks and a wide level, a first chunk of 140 bytes gives 128 of header and one
    // block; the last 4 bytes yield 0 and the call returns 136.
    if (n <= 0) {
      return n < 0 ? -1 : static_cast<s32>(result);
    }
    result += static_cast<u32>(n);
  }
  return static_cast<s32>(result);
}

}  // namespace _sSerial

}  // namespace ov
