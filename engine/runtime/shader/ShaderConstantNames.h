// The 42 names under which programs take the engine's per-draw constants, in
// their fixed order: the position of a name is the number under which every
// program's constant table keeps its record.
#pragma once

#include "base/platform/Types.h"

namespace ov {

#define OV_SHADER_CONSTANT_NAMES(X)                                                        \
  X(vCameraPosition) X(vCameraDirection) X(mtxWorld) X(mtxWorldView) X(mtxWorldViewProj)   \
  X(sLightNumber) X(aLightDirection) X(aHalfVector) X(aLighting) X(fShininess) X(fOpacity) \
  X(aDiffuseColor) X(aSpecularColor) X(vAmbientColor) X(vConstantColor)                    \
  X(vUVOffset0) X(vUVOffset1) X(vUVOffset2) X(vUVOffset3) X(vUVOffset4) X(vUVOffset5)      \
  X(vUVOffset6) X(vUVOffset7)                                                              \
  X(vUVScale0) X(vUVScale1) X(vUVScale2) X(vUVScale3) X(vUVScale4) X(vUVScale5)            \
  X(vUVScale6) X(vUVScale7)                                                                \
  X(sUVSetIndex0) X(sUVSetIndex1) X(sUVSetIndex2) X(sUVSetIndex3) X(sUVSetIndex4)          \
  X(sUVSetIndex5) X(sUVSetIndex6) X(sUVSetIndex7)                                          \
  X(aVertexBlend) X(sMaxInfluence) X(vFogParameter)

// The numbers, as kConst_<name>.
enum ShaderConstantNumber : u32 {
#define OV_SHADER_CONSTANT_ENUM(name) kConst_##name,
  OV_SHADER_CONSTANT_NAMES(OV_SHADER_CONSTANT_ENUM)
#undef OV_SHADER_CONSTANT_ENUM
  kShaderConstantCount
};
static_assert(kShaderConstantCount == 42);

inline constexpr const char* kShaderConstantNames[] = {
#define OV_SHADER_CONSTANT_TEXT(name) #name,
    OV_SHADER_CONSTANT_NAMES(OV_SHADER_CONSTANT_TEXT)
#undef OV_SHADER_CONSTANT_TEXT
};
static_assert(sizeof(kShaderConstantNames) / sizeof(kShaderConstantNames[0]) == kShaderConstantCount);

}  // namespace ov
