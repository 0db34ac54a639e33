// The texture's GL side: releasing what it owns, the CPU copy of its texels,
// and what render targets read of it.
#include <cstring>

#include "engine/core/Debug.h"
#include "engine/database/Texture.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/gl/SceneFrameBuffer.h"

namespace ov {

namespace _sSerial {

namespace {

// How a lock buffer's texels are laid out, by texture format.
struct PixelLayout {
  u8 format;
  GLenum pixelFormat;
  GLenum type;
};
// format | pixel format | pixel type; every other format is RGBA bytes
constexpr PixelLayout kLockLayouts[] = {
    {0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5_REV},
    {1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV},
    {16, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV},
    {2, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV},
    {3, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV},
};

PixelLayout lockLayout(u8 format) {
  for (const PixelLayout& layout : kLockLayouts) {
    if (layout.format == format) {
      return layout;
    }
  }
  return {format, GL_RGBA, GL_UNSIGNED_BYTE};
}

// The lock buffer holds 5-6-5 texels with red in the low bits; the reversed
// GL type wants it in the high bits.
void exchangeOuterFields(u8* texels, u32 count) {
  for (u32 i = 0; i < count; ++i) {
    u16 t;
    std::memcpy(&t, texels + 2u * i, sizeof(t));
    t = static_cast<u16>((t & 0x1Fu) << 11 | (t & 0x07E0u) | (t >> 11 & 0x1Fu));
    std::memcpy(texels + 2u * i, &t, sizeof(t));
  }
}

void describe(const _sTexture* texture, _sRenderTextureInfo* info) {
  info->glTextureID = texture->glTextureID;
  info->width = texture->width;
  info->height = texture->height;
  info->format = texture->format;
  info->runtimeFlag = texture->runtimeFlag;
}

// Render targets (engine/runtime) read textures through this reader.
struct ReaderInstaller {
  ReaderInstaller() { setRenderTextureReader(&describe); }
} g_readerInstaller;

}  // namespace

void _sTexture::terminate() {
  if ((runtimeFlag & FLAG_OWNS_TEXTURE) != 0 || textureImage == nullptr) {
    g_gl.glDeleteTextures(1, &glTextureID);
    glTextureID = 0;
  }
  runtimeFlag = static_cast<u8>(runtimeFlag & ~FLAG_TARGET_MADE);
}

void* _sTexture::lockImage(const _sRect*, vud::ULong) const {
  if (lockBuffer == nullptr) {
    _sDebug::putConsole("[_sTexture] err: lockImage on a texture without a lock buffer.");
  }
  return lockBuffer;
}

void _sTexture::unlockImage(vud::ULong level) const {
  if (lockBuffer == nullptr) {
    _sDebug::putConsole("[_sTexture] err: unlockImage on a texture without a lock buffer.");
    return;
  }
  const GLenum internalFormat = _sRender::convertFormat(format);
  if (internalFormat == 0) {
    _sDebug::putConsole("[_sTexture] err: unlockImage can not upload TEXTURE_FORMAT %u.", format);
    return;
  }
  g_gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  g_gl.glBindTexture(glTarget, glTextureID);
  const PixelLayout layout = lockLayout(format);
  if (format == 0) {
    exchangeOuterFields(static_cast<u8*>(lockBuffer), static_cast<u32>(width) * height);
  }
  g_gl.glTexImage2D(glTarget, static_cast<GLint>(level), static_cast<GLint>(internalFormat), width, height, 0,
                    layout.pixelFormat, layout.type, lockBuffer);
}

}  // namespace _sSerial

}  // namespace ov
