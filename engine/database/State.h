// _sState: a render state, the engine's material. Everything that decides how
// the polygons of a shape are drawn apart from their geometry: alpha handling,
// depth test and bias, culling, lighting model, bone influences, UV set, blend
// equation and factors, five material colours, shininess and opacity, the
// shader (by name, with two descriptions), two lists of texture links, two
// shader parameters and named user parameters.
//
// Stored fields, in file order (then the named base's), with their values
// after creation:
//   fillType u8 0 (0 opaque, 1 cut-out, 2 translucent), alphaRef u8 0,
//   depthTest u8 1, depthBias s8 0, depthBiasRate f32 1, depthBiasSlope f32 0,
//   cullMode u8 1 (0 front, 1 back, 2 none), lightingModel u8 1,
//   maxInfluence u8 0, uvSet u8 0, blendMode u8 0, blendSrc u8 4,
//   blendDst u8 5, shininess f32 20, opacity u8 255,
//   ambient _sColor8 (192, 192, 192, 255), diffuse, specular white,
//   emission (0, 0, 0, 255), constant white,
//   shaderDesc u32 0 (required), extraShaderDesc u32 0 (required),
//   shaderName String "" (required; "" or two double quotes mean none),
//   texture, textureRef: weak links to _sTexture records,
//   shaderParameter0, shaderParameter1 _sVector4d 0,
//   userParameter: _sParameter array.
//
// The colour rule: reading a state (postDeserialize) replaces "constant" by
// white when lightingModel is 3, by a copy of "emission" otherwise; a fixture
// that wants a constant colour sets "emission".
//
// Run-time members (never stored, zero after creation): the shader bound by
// the scene database, draw callbacks with their data, a user word, a flag
// word (FLAG_USER_DRAW: the game draws the state itself) and the sort key,
// the sum of the full name's bytes taken as signed.
//
// Ownership: textures are linked weakly: a state never changes a texture's
// reference count. The shader and the callbacks' data belong to whoever set
// them. Thread rules: read on whichever thread reads its database; every
// later use on one thread at a time.
#pragma once

#include "base/reflection/String.h"
#include "base/reflection/Vector.h"
#include "engine/database/Parameter.h"
#include "engine/database/Resource.h"
#include "engine/database/Texture.h"
#include "engine/math/Vector.h"

namespace ov {

class _sShader;

namespace _sSerial {

class _sState : public _sResource {
  PALVOREN_CLASS(_sState, _sResource)
 public:
  // Bits of ulStateFlags.
  enum : u32 {
    FLAG_USER_DRAW = 0x2,  // the renderer skips the state's set-up and its display list
  };
  // The library version from which the colour rule applies.
  static constexpr int kColourRuleVersion = 0x20050221;
  using CallBack = void (*)(void* data);

  u8 fillType;
  u8 alphaRef;
  u8 depthTest;
  s8 depthBias;
  f32 depthBiasRate;
  f32 depthBiasSlope;
  u8 cullMode;
  u8 lightingModel;
  u8 maxInfluence;
  u8 uvSet;
  u8 blendMode;
  u8 blendSrc;
  u8 blendDst;
  _sColor8 ambient;
  _sColor8 diffuse;
  _sColor8 specular;
  _sColor8 emission;
  _sColor8 constant;
  f32 shininess;
  u8 opacity;
  vud::ULong shaderDesc;
  vud::ULong extraShaderDesc;
  palvoren::String shaderName;
  palvoren::ObjectVector<_sTexture, false> texture;
  palvoren::ObjectVector<_sTexture, false> textureRef;
  _sVector4d shaderParameter0;
  _sVector4d shaderParameter1;
  palvoren::Vector<_sParameter> userParameter;

  // Run-time members.
  _sShader* pShader;
  CallBack fpCallBack;
  void* pCallBackData;
  CallBack fpPostCallBack;
  void* pPostCallBackData;
  void* pUserData;
  u32 ulStateFlags;
  s32 slSortKey;

  // Zero in every run-time member.
  void postCreate() override;
  // The colour rule (for a version above 0x20050221) and the sort key.
  // Always true.
  int postDeserialize(int version) override;
  // From another state: the shader, both callbacks with their data and the
  // flag word; never pUserData or the sort key.
  void userCopy(const palvoren::Object* source) override;

  // The sum of the full name's bytes as signed 8-bit values (0 for a name
  // holding nothing).
  static s32 sortKeyOf(const palvoren::String& fullName);
};

}  // namespace _sSerial

}  // namespace ov
