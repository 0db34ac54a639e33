/*
 * Links a texture record to the GL texture of its image, or describes a render target instead. A
 * new record starts without a GL name; initialize takes name and target from the image and may be
 * called repeatedly, until a separately stored image has arrived and afterwards. The
 * samplerPending flag tells the renderer that sampler fields still have to reach GL.
 */
#include "engine/database/Texture.h"

#include "engine/core/Debug.h"

namespace ov {

namespace _sSerial {

PALVOREN_DEFINE_CLASS(_sTexture, "_sSerial::_sTexture", Lib_sSerial,
                      PALVOREN_VALUE(alphaRef, "palvoren::u8", 0, static_cast<u8>(0)),
                      PALVOREN_VALUE(height, "u16", 0, static_cast<u16>(0)),
                      PALVOREN_VALUE(width, "u16", 0, static_cast<u16>(0)),
                      PALVOREN_VALUE(format, "palvoren::u8", 0, static_cast<u8>(0)),
                      PALVOREN_VALUE(alphaMode, "palvoren::u8", 0, static_cast<u8>(0)),
                      PALVOREN_VALUE(wrapU, "palvoren::u8", 0, static_cast<u8>(0)),
                      PALVOREN_VALUE(wrapV, "palvoren::u8", 0, static_cast<u8>(0)),
                      PALVOREN_VALUE(minFilter, "palvoren::u8", 0, static_cast<u8>(1)),
                      PALVOREN_VALUE(magFilter, "palvoren::u8", 0, static_cast<u8>(1)),
                      PALVOREN_VALUE(mipFilter, "palvoren::u8", 0, static_cast<u8>(1)),
                      PALVOREN_VALUE(useMipmap, "palvoren::u8", 0, static_cast<u8>(0)),
                      PALVOREN_VALUE(maxMipmapLevel, "palvoren::u8", 0, static_cast<u8>(0)),
                      PALVOREN_VALUE(anisoNumber, "palvoren::u8", 0, static_cast<u8>(1)),
                      PALVOREN_VALUE(preserveFormat, "palvoren::u8", 0, static_cast<u8>(0)),
                      PALVOREN_VALUE(lodBias, "f32", 0, 0.0f),
                      PALVOREN_VALUE(fileName, "palvoren::String", 0, ""),
                      PALVOREN_VALUE(plugName, "palvoren::String", 0, ""),
                      PALVOREN_VALUE(normalMapCompressMode, "palvoren::String", 0, ""),
                      PALVOREN_VALUE(uvScale, "_sVector2d", 0, _sVector2d::one),
                      PALVOREN_VALUE(uvOffset, "_sVector2d", 0, _sVector2d::zero),
                      PALVOREN_VALUE(uvSetIndex, "palvoren::u8", 0, static_cast<u8>(0)),
                      PALVOREN_VALUE(textureType, "palvoren::u8", 0, static_cast<u8>(1)),
                      PALVOREN_VALUE(textureID, "palvoren::u8", 0, static_cast<u8>(0)),
                      PALVOREN_LINK(textureImage, palvoren::WEAK, 0),
                      PALVOREN_ARRAY(mipmapFileName, "palvoren::String", 0))

void _sTexture::postCreate() {
  runtimeFlag = 0;
  glTextureID = 0;
  glTarget = 0;
  lockBuffer = nullptr;
  textureImage = nullptr;
  samplerPending = true;
}

bool _sTexture::initialize() {
  if (textureImage == nullptr) {
    return false;
  }
  // Waiting is not a failure. The record keeps its old name, which is how a later call sees that
  // work remains.
  if (textureImage->isSeparateImage() && !textureImage->isSeparateImageLoadFinish()) {
    return true;  // called again once the image has arrived
  }
  // Equal names end the call before any field is touched. This includes 0 against 0: a new record
  // whose image has no GL texture yet keeps target 0 and its wraps.
  if (glTextureID == textureImage->glTextureID) {
    return true;
  }
  // A file can store 0 here although the default is 1. The message comes first so that it prints
  // the value found.
  if (anisoNumber == 0) {
    _sDebug::putConsole("illeagal anisoNumber '%d'. must be greater than 1", anisoNumber);
    anisoNumber = 1;
    samplerPending = true;
  }
  if (textureImage->isCubemap()) {
    runtimeFlag |= FLAG_CUBE_MAP;
    wrapU = 2;
    wrapV = 2;
  }
  // The name doubles as the mark that the image was taken, so the corrections above run once per
  // new name, not on each call.
  glTextureID = textureImage->glTextureID;
  glTarget = textureImage->glTarget;
  return true;
}

void _sTexture::initializeRenderTexture(u16 w, u16 h, u8 textureFormat, u8 flag) {
  width = w;
  height = h;
  format = textureFormat;
  // The flags are replaced, not merged: passing kColorTargetFlags (0x04 | 0x20 = 0x24) also drops
  // an earlier FLAG_CUBE_MAP.
  runtimeFlag = flag;
  wrapU = 2;
  wrapV = 2;
  minFilter = 1;
  magFilter = 1;
  // Mip filter 3 means no mipmaps, so the target can be sampled with just its base level.
  mipFilter = 3;
  useMipmap = 0;
  anisoNumber = 1;
  lodBias = 0.0f;
  textureType = 0;
  textureID = 0;
}

}  // namespace _sSerial

}  // namespace ov
