// The scene's textures made at run time: render targets, CPU-filled
// textures, and textures read from DDS files or buffers. Declared with
// _sScene (engine/runtime/Scene.h); defined here, beside the records they
// make.
#include <cstdio>
#include <cstring>
#include <iterator>

#include "base/platform/Platform.h"
#include "engine/core/Debug.h"
#include "engine/database/Texture.h"
#include "engine/database/TextureImage.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/Render.h"

namespace ov {

using _sSerial::_sTexture;
using _sSerial::_sTextureImage;

namespace {

// How a render target's texture is stored.
struct Storage {
  GLenum internalFormat;
  // No texels are uploaded for a render target, but GL still checks this pair against the internal
  // format, so a depth format needs a matching depth pair here.
  GLenum pixelFormat;
  GLenum type;
};

// Decides which path createRenderTexture takes: a format not listed here goes through colourFormat
// and gets the colour target flags.
bool isDepthTargetFormat(u32 format) {
  return format == _sScene::TEXFMT_DEPTH16 || format == _sScene::TEXFMT_DEPTH32 ||
         format == _sScene::TEXFMT_DEPTH24 || format == _sScene::TEXFMT_DEPTH24_STENCIL8;
}

// Picks the storage by format, with plain 24-bit depth as the shared fallback. TEXFMT_DEPTH24
// arrives there through the default case, and TEXFMT_DEPTH24_STENCIL8 when packed depth-stencil is
// absent, in which case the texture has no stencil bits.
Storage depthStorage(u32 format) {
  switch (format) {
    case _sScene::TEXFMT_DEPTH16:
      return {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT};
    case _sScene::TEXFMT_DEPTH32:
      return {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT};
    case _sScene::TEXFMT_DEPTH24_STENCIL8:
      if (g_glh_helper.has(GLCap::packed_depth_stencil)) {
        return {GL_DEPTH24_STENCIL8_EXT, GL_DEPTH_STENCIL_EXT, GL_UNSIGNED_INT_24_8_EXT};
      }
      break;
    default:
      break;
  }
  return {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT};
}

// The record keeps its sides in 16 bits.
bool sidesAccepted(const char* what, u32 width, u32 height) {
  // The callers cast the sides to u16 after this check; without it a width of 65536 would be
  // recorded as 0.
  if (width == 0 || height == 0 || width > 0xFFFFu || height > 0xFFFFu) {
    _sDebug::putConsole("[_sScene] err: %s: can not make a %u x %u texture.", what, width, height);
    return false;
  }
  return true;
}

// Returns 0 for a format with no GL counterpart, after reporting it; callers must test for 0
// before they create anything in GL.
GLenum colourFormat(const char* what, u32 format) {
  const GLenum internalFormat = _sRender::convertFormat(format);
  if (internalFormat == 0) {
    _sDebug::putConsole("[_sScene] err: %s: TEXTURE_FORMAT %u can not be made.", what, format);
  }
  return internalFormat;
}

// Binds the texture on unit 0 and gives GL its whole sampler.
void applySampler(const _sTexture& texture) {
  const GLEntryPoints& gl = g_gl;
  if (g_glh_helper.has(GLCap::multi_texture)) {
    gl.glActiveTextureARB(GL_TEXTURE0_ARB);
  }
  if (texture.glTextureID != 0) {
    gl.glEnable(GL_TEXTURE_2D);
    gl.glBindTexture(GL_TEXTURE_2D, texture.glTextureID);
  } else {
    gl.glDisable(GL_TEXTURE_2D);
  }
  // The record holds a table index, not a GL enum. An index past the table is skipped, which
  // leaves the texture's present GL filter in place.
  if (texture.magFilter < std::size(_sRender::filter_table)) {
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(_sRender::filter_table[texture.magFilter]));
  }
  // GL has one minification setting for both choices, so the record's min and mip filters are
  // combined into a single enum; 0 means there is nothing to set.
  const GLenum minFilter = _sRender::getMinFilter(texture.minFilter, texture.mipFilter);
  if (minFilter != 0) {
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
  }
  // Indices of 4 and above become 0 and are skipped below, so the table is not read past its four
  // wrap modes.
  const GLenum wrapS = texture.wrapU < 4 ? _sRender::wrap_table[texture.wrapU] : 0;
  const GLenum wrapT = texture.wrapV < 4 ? _sRender::wrap_table[texture.wrapV] : 0;
  if (wrapS != 0) {
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapS));
  }
  if (wrapT != 0) {
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapT));
  }
  // Without the extension GL does not know this parameter and would raise an error.
  if (g_glh_helper.has(GLCap::texture_filter_anisotropic)) {
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, texture.anisoNumber);
  }
  // The global base is added at the moment of this call; a later change of it does not reach the
  // texture until its bias is set again.
  gl.glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, _sScene::fTextureLODBiasBase + texture.lodBias);
}

template <typename T>
T* createRecord() {
  // Records are made through their class object, so an unregistered class gives null here and the
  // caller has to check for it.
  palvoren::ClassObject* cls = T::getClassObject();
  return cls != nullptr ? T::dynamicCast(cls->_create()) : nullptr;
}

// The common body of the two image loaders: `read` fills the image's bytes.
template <typename Read>
bool createFromImage(const char* path, Read read, _sTexture** outTexture, _sTextureImage** outImage) {
  // Checked before any record exists, so this exit has nothing to release. The out parameters are
  // written only at the very end; after a failure they keep their former values.
  if (outTexture == nullptr || outImage == nullptr) {
    _sDebug::putConsole("[_sScene] err: a texture from an image needs both out parameters.");
    return false;
  }
  _sTexture* texture = createRecord<_sTexture>();
  _sTextureImage* image = createRecord<_sTextureImage>();
  // Drops whichever records were made. The texture goes first because by then it may already point
  // at the image.
  auto fail = [&]() {
    if (texture != nullptr) texture->unlink();
    if (image != nullptr) image->unlink();
    return false;
  };
  if (texture == nullptr || image == nullptr) {
    _sDebug::putConsole("[_sScene] err: texture records are not registered.");
    return fail();
  }
  if (path != nullptr) {
    image->name.set(path);
    image->fullName.set(path);
    image->setFileName(path);
  }
  if (!read(image)) {
    return fail();
  }
  // The image has to be set up before the texture that draws from it, the same order
  // updateDatabase keeps. A return of 0 means failure.
  if (image->initialize() == 0) {
    _sDebug::putConsole("[_sTextureImage] err: textureImage update failed");
    return fail();
  }
  // This is a plain link without a reference, so the caller must keep the image it receives for as
  // long as the texture is in use.
  texture->textureImage = image;
  if (!texture->initialize()) {
    _sDebug::putConsole("[_sTextureImage] err: texture update failed");
    return fail();
  }
  *outTexture = texture;
  *outImage = image;
  return true;
}

}  // namespace

// Every refusal comes before the record is touched, so a failed call leaves an earlier target on
// it intact. The new texture gets storage but no contents: its texels are undefined until
// something is drawn into it.
bool _sScene::createRenderTexture(_sTexture* texture, u32 width, u32 height, u32 format) {
  if (texture == nullptr) {
    _sDebug::putConsole("[_sScene] err: createRenderTexture without a texture.");
    return false;
  }
  if (!sidesAccepted("createRenderTexture", width, height)) {
    return false;
  }
  const bool depth = isDepthTargetFormat(format);
  Storage storage{};
  u8 flags = 0;
  if (depth) {
    if (!g_glh_helper.has(GLCap::depth_texture)) {
      _sDebug::putConsole("Doesn't have GL_ARB_DEPTH_TEXTURE");
    }
    storage = depthStorage(format);
    flags = _sTexture::kDepthTargetFlags;
  } else {
    storage = {colourFormat("createRenderTexture", format), GL_RGBA, GL_UNSIGNED_INT};
    if (storage.internalFormat == 0) {
      return false;
    }
    flags = _sTexture::kColorTargetFlags;
  }
  // glGenTextures below overwrites glTextureID; without this release the earlier GL texture would
  // be lost and never freed.
  if (texture->isOwnTexture()) {
    texture->terminate();  // a target made before on this record
  }
  g_gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  g_gl.glGenTextures(1, &texture->glTextureID);
  g_gl.glBindTexture(GL_TEXTURE_2D, texture->glTextureID);
  g_gl.glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(storage.internalFormat), static_cast<GLsizei>(width),
                    static_cast<GLsizei>(height), 0, storage.pixelFormat, storage.type, nullptr);
  texture->glTarget = GL_TEXTURE_2D;
  // Has to come before applySampler, which reads the filter and wrap fields from the record. The
  // format stored is the one asked for, even where depthStorage fell back to another.
  texture->initializeRenderTexture(static_cast<u16>(width), static_cast<u16>(height), static_cast<u8>(format), flags);
  applySampler(*texture);
  return true;
}

void _sScene::destroyRenderTexture(_sTexture* texture) {
  if (texture != nullptr) {
    texture->terminate();
  }
}

// Makes a texture with a zeroed CPU buffer of four bytes per texel. The buffer supplies the first
// upload and then stays with the record as its lock buffer, so destroyTexture, not
// destroyRenderTexture, is the matching release.
bool _sScene::createTexture(_sTexture* texture, u32 width, u32 height, u32 format) {
  if (texture == nullptr) {
    _sDebug::putConsole("[_sScene] err: createTexture without a texture.");
    return false;
  }
  // These two formats get a target and nothing else: no GL texture, no lock buffer and no check of
  // the sides.
  if (format == TEXFMT_DEPTH16 || format == TEXFMT_DEPTH32) {
    texture->glTarget = GL_TEXTURE_2D;
    return true;
  }
  const GLenum internalFormat = colourFormat("createTexture", format);
  if (internalFormat == 0 || !sidesAccepted("createTexture", width, height)) {
    return false;
  }
  // Computed in 64 bits because accepted sides can exceed 32: 32768 x 32768 x 4 is 4294967296,
  // which would wrap to 0 as a u32. Such a size leaves the buffer null and is reported below.
  const u64 bytes = static_cast<u64>(width) * height * 4u;
  void* buffer = bytes <= 0xFFFFFFFFu ? vud::Platform::raw_malloc(static_cast<u32>(bytes)) : nullptr;
  if (buffer == nullptr) {
    _sDebug::putConsole("[_sScene] err: createTexture: no memory for a %u x %u lock buffer.", width, height);
    return false;
  }
  std::memset(buffer, 0, static_cast<size_t>(bytes));
  g_gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  g_gl.glGenTextures(1, &texture->glTextureID);
  g_gl.glBindTexture(GL_TEXTURE_2D, texture->glTextureID);
  texture->setLockBuffer(buffer);
  g_gl.glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), static_cast<GLsizei>(width),
                    static_cast<GLsizei>(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
  texture->format = static_cast<u8>(format);
  texture->width = static_cast<u16>(width);
  texture->height = static_cast<u16>(height);
  // These are indices that applySampler translates through _sRender, so they must be set before it
  // runs.
  texture->wrapU = 2;
  texture->wrapV = 2;
  texture->mipFilter = 3;
  texture->minFilter = 1;
  texture->magFilter = 1;
  texture->samplerPending = true;
  applySampler(*texture);
  // Just level 0 is uploaded. Without this limit a mipmapping min filter would make the texture
  // incomplete, as GL would expect the smaller levels too. It acts on the texture applySampler
  // left bound.
  g_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  texture->glTarget = GL_TEXTURE_2D;
  return true;
}

void _sScene::destroyTexture(_sTexture* texture) {
  if (texture == nullptr) {
    return;
  }
  // Releasing the GL side does not free the lock buffer, which is handled separately below.
  // Clearing the pointer afterwards keeps a second call from freeing it twice.
  texture->terminate();
  if (texture->getLockBuffer() != nullptr) {
    vud::Platform::raw_free(texture->getLockBuffer());
    texture->setLockBuffer(nullptr);
  }
}

bool _sScene::createTextureFromFile(const char* path, _sTexture** outTexture, _sTextureImage** outImage) {
  auto read = [path](_sTextureImage* image) {
    // A null path is caught here, before readFile sees it, and printed as a word because %s must
    // not be given null.
    if (path == nullptr || image->readFile(path) == 0) {
      vud::Platform::printf("[_sScene] err: can not open texture file[%s]\n", path != nullptr ? path : "(null)");
      return false;
    }
    return true;
  };
  return createFromImage(path, read, outTexture, outImage);
}

bool _sScene::createTextureFromMemory(const void* buffer, u32 size, _sTexture** outTexture,
                                      _sTextureImage** outImage) {
  auto read = [buffer, size](_sTextureImage* image) {
    if (!image->readFileFromMemory(buffer, size)) {
      vud::Platform::printf("[_sScene] err: can not open texture file from memory\n");
      return false;
    }
    return true;
  };
  // With a null path the image gets no name, full name or file name.
  return createFromImage(nullptr, read, outTexture, outImage);
}

}  // namespace ov
