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

// Start value of the filter, wrap and anisotropy caches; any other first value differs from it and
// so is reported as a change.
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
  // Zero doubles as the mark that no header was taken; readSeparateSubImage takes nothing while it
  // stands.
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

// Zeroing the id keeps a second call from deleting the same name again, so both create methods and
// preDestroy can call this whatever state the texture is in.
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
  // The target comes back from the call above, so the flag can only be derived afterwards.
  isCubeMapImage = glTarget == GL_TEXTURE_CUBE_MAP_ARB ? 1 : 0;
  return made;
}

bool _sTextureImage::createEmptyImage(const void* header) {
  terminate(false);
  const bool made = sGetGLU().createEmptyTextureFromMem(header, glTarget, glTextureID, blockSize, mipmapCount,
                                                        width, height, isCompressed, glFormat, glType);
  isCubeMapImage = glTarget == GL_TEXTURE_CUBE_MAP_ARB ? 1 : 0;
  // A zero blockSize counts as failure because the pieces are measured in it: readSeparateSubImage
  // would take no bytes and the stream would stand still.
  return made && blockSize != 0u;
}

bool _sTextureImage::calcSeparateImageLODSize(vud::ULong* w, vud::ULong* h, vud::ULong* size) const {
  dds::Format format;
  format.compressed = isCompressed;
  format.blockBytes = blockSize;
  // blockSize covers 4 x 4 = 16 pixels, so 64 means 4 bytes per pixel. The quotient has meaning
  // for uncompressed images only.
  format.bytesPerPixel = blockSize / 16u;
  const dds::Level level = dds::levelOf(format, width, height, currentLOD);
  *w = level.width;
  *h = level.height;
  *size = level.storedBytes;
  return level.uploadable;
}

// Treats lodReadOffset as a position in a grid of units and sends the data as rectangles GL
// accepts. It reads the cursor but does not move it; readSeparateSubImage does that with the
// returned count.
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
  // The texture is bound through glTarget, but a cube map's pixels go to one face. The face
  // constants are consecutive, so currentFace 2 selects positive Y.
  const unsigned target = isCubeMapImage != 0 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB + currentFace : glTarget;
  const GLint level = static_cast<GLint>(currentLOD);
  const u8* source = static_cast<const u8*>(data);
  u32 uploaded = 0;
  const u32 total = length;

  // The level is a grid of units: 4 x 4 blocks (partial blocks at the right
  // and bottom edges count as whole ones) or pixels. Each piece is whole
  // units: what is left of the row the data start in, then whole rows, then
  // the start of a row.
  const u32 side = isCompressed ? 4u : 1u;
  const u32 unit = isCompressed ? static_cast<u32>(blockSize) : static_cast<u32>(blockSize) / 16u;
  // unit is a divisor below, so zero has to leave here.
  if (unit == 0 || (isCompressed && (w < 4 || h < 4))) {
    return 0u;
  }
  // Rounds up, so a compressed level 10 texels wide has (10 + 3) / 4 = 3 blocks per row.
  const u32 perRow = (w + side - 1) / side, unitRows = (h + side - 1) / side;
  const u32 rowBytes = perRow * unit;
  // Divides without remainder, because earlier calls returned whole units and padding is taken
  // only after the last texel byte.
  u32 k = lodReadOffset / unit;
  while (uploaded < total) {
    const u32 x = k % perRow, y = k / perRow, left = total - uploaded;
    if (y >= unitRows) {
      return uploaded;
    }
    u32 cols = 0, rows = 1;
    // For a 16 x 16 level of 8-byte blocks, a row is 4 blocks or 32 bytes. With lodReadOffset 8
    // and 100 bytes offered, the pieces are 3 blocks (24 bytes), 2 whole rows (64) and 1 block
    // (8). The last 4 bytes make no block, so 96 is returned.
    if (x != 0) {
      cols = std::min(perRow - x, left / unit);
    } else if (left < rowBytes) {
      cols = left / unit;
    } else {
      cols = perRow;
      rows = std::min(left / rowBytes, unitRows - y);
    }
    if (cols == 0 || rows == 0) {
      return uploaded;
    }
    const u32 bytes = cols * rows * unit;
    const GLint px = static_cast<GLint>(side * x), py = static_cast<GLint>(side * y);
    // Clipped to the level's edge: in a level 10 wide, the third block starts at 8 and is sent as
    // 2 texels wide, though its bytes are those of a full block.
    const GLsizei pw = static_cast<GLsizei>(std::min(side * cols, w - side * x));
    const GLsizei ph = static_cast<GLsizei>(std::min(side * rows, h - side * y));
    if (isCompressed) {
      g_gl.glCompressedTexSubImage2DARB(target, level, px, py, pw, ph, glFormat, static_cast<GLsizei>(bytes), source);
    } else {
      g_gl.glTexSubImage2D(target, level, px, py, pw, ph, glFormat, static_cast<GLenum>(glType), source);
    }
    source += bytes;
    uploaded += bytes;
    k += cols * rows;
  }
  // Leaves 2D texturing off on the units visited. With multitexture the active unit ends as the
  // last one, so code that follows must select its own unit.
  for (unsigned i = 0; i < kResetUnits; ++i) {
    if (multi) {
      g_gl.glActiveTextureARB(GL_TEXTURE0_ARB + i);
    }
    g_gl.glDisable(GL_TEXTURE_2D);
  }
  return uploaded;
}

bool _sTextureImage::isResetMagFilter(unsigned filter) { return store(cachedMagFilter, filter); }

bool _sTextureImage::isResetMinMipFilter(unsigned min, unsigned mip) {
  // Both stores run before the test; joined directly by ||, a changed min filter would leave the
  // mip cache old.
  const bool a = store(cachedMinFilter, min);
  const bool b = store(cachedMipFilter, mip);
  return a || b;
}

bool _sTextureImage::isResetWrapU(unsigned wrap) { return store(cachedWrapU, wrap); }
bool _sTextureImage::isResetWrapV(unsigned wrap) { return store(cachedWrapV, wrap); }
bool _sTextureImage::isResetAnisoNumber(unsigned number) { return store(cachedAnisoNumber, number); }

bool _sTextureImage::isResetLODBias(float bias) {
  // Has to be read before store overwrites the cache.
  const bool nanCache = std::isnan(cachedLODBias);
  return store(cachedLODBias, bias) || nanCache;
}

}  // namespace _sSerial

}  // namespace ov
