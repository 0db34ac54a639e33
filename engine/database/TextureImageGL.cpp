// The texture image's GL side: its GL texture, empty storage for streamed
// images and the uploads of their pieces, and the sampler caches.
#include <algorithm>
#include <cmath>

#include "engine/database/TextureImage.h"
#include "engine/runtime/gl/DdsFormat.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/GLUtil.h"

namespace ov {

namespace _sSerial {

namespace {

constexpr u32 kAllBits = 0xFFFFFFFFu;
constexpr unsigned kResetUnits = 16;

template <typename T>
bool store(T& cache, T value) {
  const bool differs = !(cache == value);  // NaN never equals: always differs
  cache = value;
  return differs;
}

}  // namespace

void _sTextureImage::postCreate() {
  isInitialized = 0;
  isCubeMapImage = 0;
  separateReadSize = lodReadOffset = currentLOD = currentFace = 0;
  blockSize = 0u;
  mipmapCount = 1u;
  width = height = 0u;
  isCompressed = false;
  glFormat = 0;
  glType = 0;
  glTextureID = 0;
  glTarget = 0;
  cachedMagFilter = cachedMinFilter = cachedMipFilter = kAllBits;
  cachedWrapU = cachedWrapV = cachedAnisoNumber = kAllBits;
  cachedLODBias = -1.0f;
}

void _sTextureImage::terminate(bool deleteFile) {
  if (glTextureID != 0) {
    g_gl.glDeleteTextures(1, &glTextureID);
    glTextureID = 0;
  }
  if (deleteFile) {
    file.destroy();
  }
  isInitialized = 0;
}

bool _sTextureImage::createFromMemory(const void* data, vud::ULong size) {
  terminate(false);  // a texture left by an earlier attempt
  const bool made = sGetGLU().createTextureFromMem(data, size, 0, 0, glTarget, glTextureID);
  isCubeMapImage = glTarget == GL_TEXTURE_CUBE_MAP_ARB ? 1 : 0;
  return made;
}

bool _sTextureImage::createEmptyImage(const void* header) {
  terminate(false);
  const bool made = sGetGLU().createEmptyTextureFromMem(header, glTarget, glTextureID, blockSize, mipmapCount,
                                                        width, height, isCompressed, glFormat, glType);
  isCubeMapImage = glTarget == GL_TEXTURE_CUBE_MAP_ARB ? 1 : 0;
  return made && blockSize != 0u;
}

bool _sTextureImage::calcSeparateImageLODSize(vud::ULong* w, vud::ULong* h, vud::ULong* size) const {
  dds::Format format;
  format.compressed = isCompressed;
  format.blockBytes = blockSize;
  format.bytesPerPixel = blockSize / 16u;
  const dds::Level level = dds::levelOf(format, width, height, currentLOD);
  *w = level.width;
  *h = level.height;
  *size = level.storedBytes;
  return level.uploadable;
}

vud::ULong _sTextureImage::copySeparateSubImage(const void* data, vud::ULong length) {
  vud::ULong lw = 0u, lh = 0u, size = 0u;
  calcSeparateImageLODSize(&lw, &lh, &size);
  const u32 w = lw, h = lh;
  const bool multi = g_glh_helper.has(GLCap::multi_texture);
  if (multi) {
    g_gl.glActiveTextureARB(GL_TEXTURE0_ARB);
  }
  if (glTextureID != 0) {
    g_gl.glEnable(glTarget);
    g_gl.glBindTexture(glTarget, glTextureID);
  } else {
    g_gl.glDisable(glTarget);
  }
  const unsigned target = isCubeMapImage != 0 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB + currentFace : glTarget;
  const GLint level = static_cast<GLint>(currentLOD);
  const u8* source = static_cast<const u8*>(data);
  u32 uploaded = 0;
  const u32 total = length;

  // Each piece is whole blocks (or pixels): what is left of the row the data
  // start in, then whole rows, then the start of a row.
  if (isCompressed) {
    const u32 block = blockSize;
    if (w < 4 || h < 4 || block == 0) {
      return 0u;
    }
    // Partial blocks at the right and bottom edges count as whole ones.
    const u32 blocksPerRow = (w + 3) / 4, blockRows = (h + 3) / 4;
    const u32 rowBytes = blocksPerRow * block;
    u32 k = lodReadOffset / block;
    while (uploaded < total) {
      const u32 x = k % blocksPerRow, y = k / blocksPerRow, left = total - uploaded;
      if (y >= blockRows) {
        return uploaded;
      }
      u32 cols = 0, rows = 1;
      if (x != 0) {
        cols = std::min(blocksPerRow - x, left / block);
      } else if (left < rowBytes) {
        cols = left / block;
      } else {
        cols = blocksPerRow;
        rows = std::min(left / rowBytes, blockRows - y);
      }
      if (cols == 0 || rows == 0) {
        return uploaded;
      }
      const u32 bytes = cols * block * rows;
      const GLsizei pw = static_cast<GLsizei>(std::min(4 * cols, w - 4 * x));
      const GLsizei ph = static_cast<GLsizei>(std::min(4 * rows, h - 4 * y));
      g_gl.glCompressedTexSubImage2DARB(target, level, static_cast<GLint>(4 * x), static_cast<GLint>(4 * y), pw,
                                        ph, glFormat, static_cast<GLsizei>(bytes), source);
      source += bytes;
      uploaded += bytes;
      k += cols * rows;
    }
  } else {
    const u32 pixel = blockSize / 16u;
    if (pixel == 0) {
      return 0u;
    }
    const u32 rowBytes = pixel * w;
    u32 k = lodReadOffset / pixel;
    while (uploaded < total) {
      const u32 x = k % w, y = k / w, left = total - uploaded;
      if (y >= h) {
        return uploaded;
      }
      u32 cols = 0, rows = 1;
      if (x != 0) {
        cols = std::min(w - x, left / pixel);
      } else if (left < rowBytes) {
        cols = left / pixel;
      } else {
        cols = w;
        rows = std::min(left / rowBytes, h - y);
      }
      if (cols == 0) {
        return uploaded;
      }
      g_gl.glTexSubImage2D(target, level, static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(cols),
                           static_cast<GLsizei>(rows), glFormat, static_cast<GLenum>(glType), source);
      const u32 pixels = cols * rows;
      k += pixels;
      source += pixels * pixel;
      uploaded += pixels * pixel;
    }
  }
  for (unsigned unit = 0; unit < kResetUnits; ++unit) {
    if (multi) {
      g_gl.glActiveTextureARB(GL_TEXTURE0_ARB + unit);
    }
    g_gl.glDisable(GL_TEXTURE_2D);
  }
  return uploaded;
}

bool _sTextureImage::isResetMagFilter(unsigned filter) { return store(cachedMagFilter, filter); }

bool _sTextureImage::isResetMinMipFilter(unsigned min, unsigned mip) {
  const bool a = store(cachedMinFilter, min);
  const bool b = store(cachedMipFilter, mip);
  return a || b;
}

bool _sTextureImage::isResetWrapU(unsigned wrap) { return store(cachedWrapU, wrap); }
bool _sTextureImage::isResetWrapV(unsigned wrap) { return store(cachedWrapV, wrap); }
bool _sTextureImage::isResetAnisoNumber(unsigned number) { return store(cachedAnisoNumber, number); }

bool _sTextureImage::isResetLODBias(float bias) {
  const bool nanCache = std::isnan(cachedLODBias);
  return store(cachedLODBias, bias) || nanCache;
}

}  // namespace _sSerial

}  // namespace ov
