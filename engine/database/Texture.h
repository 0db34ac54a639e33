// _sTexture: one use of an image. How one texture unit samples it (filters,
// wrap modes, anisotropy, LOD bias), which UV set it takes with which scale
// and offset, the image link, and descriptive data the content tools store
// with it. Render states list the textures they draw with; several textures
// may link one image and so share its GL texture. Textures the engine makes
// at run time (render targets, CPU-filled textures, textures read from an
// image file; Scene.h) are records of this class too.
//
// Stored fields, in file order (then the named base's); none is required:
//   alphaRef u8, height u16, width u16, format u8 (_sScene::TEXTURE_FORMAT),
//   alphaMode u8, wrapU u8, wrapV u8 (0 repeat, 1 mirrored repeat, 2 clamp,
//   3 border), minFilter u8 (0 nearest, 1 and 2 linear; default 1),
//   magFilter u8 (default 1), mipFilter u8 (0 nearest level, 1 linear
//   between levels, 3 none; default 1), useMipmap u8, maxMipmapLevel u8,
//   anisoNumber u8 (default 1), preserveFormat u8, lodBias f32,
//   fileName String, plugName String, normalMapCompressMode String,
//   uvScale _sVector2d (default 1, 1), uvOffset _sVector2d, uvSetIndex u8,
//   textureType u8 (default 1), textureID u8, textureImage weak link to a
//   _sTextureImage, mipmapFileName String array.
// alphaRef, alphaMode, useMipmap, maxMipmapLevel, preserveFormat, plugName,
// normalMapCompressMode, textureType, textureID and mipmapFileName are
// loaded, stored and copied; nothing acts on them.
//
// The run-time members are not stored. A record never deletes the GL texture
// of its image (the image owns it) and never frees its lock buffer (whoever
// set it does); terminate deletes a GL texture the record owns.
//
// Thread rules: records may be read from a file on a pool worker; everything
// that touches GL runs on the thread that holds the context.
#pragma once

#include "base/reflection/String.h"
#include "engine/database/Resource.h"
#include "engine/database/TextureImage.h"
#include "engine/math/ValueStream.h"
#include "engine/math/Vector.h"

namespace ov {

namespace _sSerial {

struct _sRect;

class _sTexture : public _sResource {
  PALVOREN_CLASS(_sTexture, _sResource)
 public:
  // Bits of runtimeFlag.
  enum : u8 {
    FLAG_CUBE_MAP = 0x01,      // the linked image is a cube map (initialize)
    FLAG_OWNS_TEXTURE = 0x04,  // render targets: terminate deletes the GL texture
    FLAG_DEPTH = 0x08,         // with FLAG_COMPARE: a depth texture sampled
    FLAG_COMPARE = 0x10,       //   with comparison (less-or-equal)
    FLAG_TARGET_MADE = 0x20,   // the render target is made; terminate clears it
  };
  // What render-target creation passes for colour and depth formats.
  static constexpr u8 kColorTargetFlags = FLAG_OWNS_TEXTURE | FLAG_TARGET_MADE;
  static constexpr u8 kDepthTargetFlags = FLAG_OWNS_TEXTURE | FLAG_DEPTH | FLAG_COMPARE | FLAG_TARGET_MADE;

  u16 height;
  u16 width;
  u8 alphaRef;
  u8 format;
  u8 alphaMode;
  u8 wrapU;
  u8 wrapV;
  u8 minFilter;
  u8 magFilter;
  u8 mipFilter;
  u8 useMipmap;
  u8 maxMipmapLevel;
  u8 anisoNumber;
  u8 preserveFormat;
  f32 lodBias;
  u8 textureType;
  u8 textureID;
  u8 uvSetIndex;
  _sVector2d uvScale;
  _sVector2d uvOffset;
  palvoren::String fileName;
  palvoren::String plugName;
  _sTextureImage* textureImage;
  palvoren::Vector<palvoren::String> mipmapFileName;
  palvoren::String normalMapCompressMode;

  // Run-time members; their values after creation are postCreate's.
  u8 runtimeFlag;
  u32 glTextureID;  // 0 when none
  u32 glTarget;     // GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP
  void* lockBuffer;
  // The sampler fields must be applied to GL at the next bind; whoever
  // changes them on a loaded texture sets it, the renderer clears it.
  bool samplerPending;

  // No GL texture, no image link, no lock buffer, runtime flags 0, sampler
  // pending.
  void postCreate() override;

  // Takes the GL texture name and target of the image. False only without
  // an image link. A separately stored image whose bytes are still arriving
  // changes nothing (the database calls again when it is complete); a name
  // already taken changes nothing. anisoNumber 0 becomes 1 (sampler
  // pending); a cube-map image sets FLAG_CUBE_MAP and clamps both wraps. An
  // image without a GL texture gives the name 0.
  bool initialize();
  // Makes the record a render-target description: the sides, the format and
  // the flags from the arguments; clamp, linear filters, no mipmaps,
  // anisotropy 1, LOD bias 0, textureType and textureID 0. The GL name and
  // target (set by the caller), the image link, the UV fields and the
  // sampler-pending flag stay.
  void initializeRenderTexture(u16 width, u16 height, u8 format, u8 flag);
  // With FLAG_OWNS_TEXTURE or without an image link deletes the GL texture
  // (name 0 after); always clears FLAG_TARGET_MADE.
  void terminate();

  void setLockBuffer(void* buffer) { lockBuffer = buffer; }
  void* getLockBuffer() const { return lockBuffer; }
  // The lock buffer (rect and level are not used). Without one: null and a
  // console message.
  void* lockImage(const _sRect* rect, vud::ULong level) const;
  // Uploads the whole lock buffer (width x height texels of `format`) to
  // `level` of the GL texture. Format 0 (16-bit 5-6-5) has the outer 5-bit
  // fields of every texel exchanged in the buffer itself first. Without a
  // lock buffer, or for a format the driver cannot make: a console message
  // and nothing else.
  void unlockImage(vud::ULong level) const;
  void refresh() {}

  bool isCubeMap() const { return (runtimeFlag & FLAG_CUBE_MAP) != 0; }
  bool isOwnTexture() const { return (runtimeFlag & FLAG_OWNS_TEXTURE) != 0; }
};

}  // namespace _sSerial

}  // namespace ov
