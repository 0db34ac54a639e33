/*
 * Gives a render state its defaults, its run-time members and the values derived on loading. The
 * table covers the stored fields, postCreate the others; postDeserialize then works out the
 * constant colour and the sort key from what was read. Copying needs userCopy as well, because the
 * run-time members are not in the table.
 */
#include "engine/database/State.h"

namespace ov {

namespace _sSerial {

// Table order is file order and differs from the class: shininess and opacity come before the
// colours here. The number after the type is 1 for required fields. The colour defaults need their
// outer parentheses, since the preprocessor would otherwise split them at the commas inside the
// braces.
PALVOREN_DEFINE_CLASS(_sState, "_sSerial::_sState", Lib_sSerial,
                      PALVOREN_VALUE(fillType, "u8", 0, static_cast<u8>(0)),
                      PALVOREN_VALUE(alphaRef, "u8", 0, static_cast<u8>(0)),
                      PALVOREN_VALUE(depthTest, "u8", 0, static_cast<u8>(1)),
                      PALVOREN_VALUE(depthBias, "s8", 0, static_cast<s8>(0)),
                      PALVOREN_VALUE(depthBiasRate, "f32", 0, 1.0f),
                      PALVOREN_VALUE(depthBiasSlope, "f32", 0, 0.0f),
                      PALVOREN_VALUE(cullMode, "u8", 0, static_cast<u8>(1)),
                      PALVOREN_VALUE(lightingModel, "u8", 0, static_cast<u8>(1)),
                      PALVOREN_VALUE(maxInfluence, "u8", 0, static_cast<u8>(0)),
                      PALVOREN_VALUE(uvSet, "u8", 0, static_cast<u8>(0)),
                      PALVOREN_VALUE(blendMode, "u8", 0, static_cast<u8>(0)),
                      PALVOREN_VALUE(blendSrc, "u8", 0, static_cast<u8>(4)),
                      PALVOREN_VALUE(blendDst, "u8", 0, static_cast<u8>(5)),
                      PALVOREN_VALUE(shininess, "f32", 0, 20.0f),
                      PALVOREN_VALUE(opacity, "u8", 0, static_cast<u8>(255)),
                      PALVOREN_VALUE(ambient, "_sColor8", 0, (_sColor8{192, 192, 192, 255})),
                      PALVOREN_VALUE(diffuse, "_sColor8", 0, (_sColor8{255, 255, 255, 255})),
                      PALVOREN_VALUE(specular, "_sColor8", 0, (_sColor8{255, 255, 255, 255})),
                      PALVOREN_VALUE(emission, "_sColor8", 0, (_sColor8{0, 0, 0, 255})),
                      PALVOREN_VALUE(constant, "_sColor8", 0, (_sColor8{255, 255, 255, 255})),
                      PALVOREN_VALUE(shaderDesc, "u32", 1, vud::ULong(0u)),
                      PALVOREN_VALUE(extraShaderDesc, "u32", 1, vud::ULong(0u)),
                      PALVOREN_VALUE(shaderName, "palvoren::String", 1, ""),
                      PALVOREN_LINKS(texture, "_sTexture", 0),
                      PALVOREN_LINKS(textureRef, "_sTexture", 0),
                      PALVOREN_VALUE(shaderParameter0, "_sVector4d", 0, _sVector4d::zero),
                      PALVOREN_VALUE(shaderParameter1, "_sVector4d", 0, _sVector4d::zero),
                      PALVOREN_ARRAY(userParameter, "_sParameter", 0))

void _sState::postCreate() {
  _sResource::postCreate();
  pShader = nullptr;
  fpCallBack = nullptr;
  pCallBackData = nullptr;
  fpPostCallBack = nullptr;
  pPostCallBackData = nullptr;
  pUserData = nullptr;
  ulStateFlags = 0;
  slSortKey = 0;
}

s32 _sState::sortKeyOf(const palvoren::String& fullName) {
  const char* text = fullName.c_str();
  u32 sum = 0;  // wraps as the 32-bit signed accumulator would
  for (u32 i = 0; text != nullptr && i < fullName.length() && text[i] != '\0'; ++i) {
    // Each byte is sign-extended before the unsigned addition, so bytes from 0x80 up subtract:
    // 0x41 followed by 0xFF gives 65 - 1 = 64.
    sum += static_cast<u32>(static_cast<s32>(static_cast<s8>(text[i])));
  }
  return static_cast<s32>(sum);
}

int _sState::postDeserialize(int version) {
  // The comparison is strict, so a file of exactly this version keeps its stored constant colour.
  if (version > kColourRuleVersion) {
    constant = lightingModel == 3 ? _sColor8{255, 255, 255, 255} : emission;
  }
  // The key is computed for every version, and only here; a later change of fullName leaves it
  // stale until sortKeyOf is applied again.
  slSortKey = sortKeyOf(fullName);
  return 1;
}

void _sState::userCopy(const palvoren::Object* source) {
  _sResource::userCopy(source);
  const _sState* from = dynamicCast(source);
  // A source that is not a state contributes only what the base class copies.
  if (from == nullptr) {
    return;
  }
  // Only the pointers are copied, so both states then share one shader and the same callback data.
  pShader = from->pShader;
  fpCallBack = from->fpCallBack;
  pCallBackData = from->pCallBackData;
  fpPostCallBack = from->fpPostCallBack;
  pPostCallBackData = from->pPostCallBackData;
  ulStateFlags = from->ulStateFlags;
}

}  // namespace _sSerial

}  // namespace ov
