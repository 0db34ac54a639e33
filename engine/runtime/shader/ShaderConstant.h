// _sShaderConstant: the engine's per-draw constant block. The render layer
// writes camera, matrices, lights, material colours, UV animation, blend
// matrices, screen offset and fog into its public members before a draw; when
// a shader is bound, the shader manager calls load(shader), which uploads
// every value that the shader's vertex and pixel programs declare, under the
// 42 names of ShaderConstantNames.h. A program that does not declare a name
// receives nothing for it; each name is found through the tables' numbered
// records, without string work.
//
// Spaces: camera and light values are in the drawn object's space;
// lightDirection points from the surface towards the light and
// cameraDirection from the surface towards the camera (both unit length,
// w 1 and 0), as the render layer computes them.
//
// Owned by the shader manager (one instance). Main thread only, during the
// draw phase, with the GL context current.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "engine/runtime/shader/ShaderConstantNames.h"

namespace ov {

class _sShader;
class _sShaderConstantTable;

class _sShaderConstant {
 public:
  static constexpr u32 kLights = 4;
  static constexpr u32 kTextureUnits = 16;
  static constexpr u32 kUVUnits = 8;          // units whose UV values are uploaded
  static constexpr u32 kBlendMatrices = 96;
  static constexpr u32 kBlendRegisters = 256;  // the assembly buffer of execBlendMatrix
  // Per-light arrays of a program longer than this are not uploaded past it.
  static constexpr u32 kMaxLightArray = 64;

  // The 42 names, by number.
  static constexpr const char* const* aConstantName = kShaderConstantNames;

  // The defaults: identity matrices, colours and UV scales one, shininess
  // 5, opacity 1, maxInfluence 2, everything else zero.
  _sShaderConstant();

  // Uploads every engine constant the shader's programs declare: camera,
  // matrices, lights (both programs), UV animation, vertex blend and fog. A
  // null shader or program uploads nothing.
  void load(const _sShader* shader);

  // The groups, each taking the vertex and the pixel program's table (either
  // may be null).
  void execCamera(_sShaderConstantTable* vt, _sShaderConstantTable* pt);
  void execWorldViewProjection(_sShaderConstantTable* vt, _sShaderConstantTable* pt);
  void execLight(_sShaderConstantTable* vt, _sShaderConstantTable* pt);
  void execUVAnim(_sShaderConstantTable* vt, _sShaderConstantTable* pt);
  void execBlendMatrix(_sShaderConstantTable* vt, _sShaderConstantTable* pt);
  void execFog(_sShaderConstantTable* vt, _sShaderConstantTable* pt);

  _sSerial::_sVector4d cameraPosition;
  _sSerial::_sVector4d cameraDirection;
  _sSerial::_sMatrix34 worldMatrix;
  _sSerial::_sMatrix34 viewMatrix;
  _sSerial::_sMatrix44 projectionMatrix;
  _sSerial::_sMatrix34 worldInverseMatrix;
  s32 lightNum;  // 0 to 4
  _sSerial::_sVector4d lightDirection[kLights];
  _sSerial::_sVector4d halfVector[kLights];  // computed by load
  s32 lighting[kLights];
  _sSerial::_sVector4d lightDiffuse[kLights];
  _sSerial::_sVector4d lightSpecular[kLights];
  _sSerial::_sVector4d lightAmbient;
  f32 shininess;
  f32 opacity;
  _sSerial::_sVector4d materialDiffuse;
  _sSerial::_sVector4d materialSpecular;
  _sSerial::_sVector4d materialAmbient;
  _sSerial::_sVector4d ambientAddend;
  _sSerial::_sVector4d constantColor;
  _sSerial::_sVector4d uvBaseOffset[kTextureUnits];
  _sSerial::_sVector4d uvBaseScale[kTextureUnits];
  _sSerial::_sVector4d uvOffset[kTextureUnits];
  _sSerial::_sVector4d uvScale[kTextureUnits];
  s32 uvSetIndex[kTextureUnits];
  _sSerial::_sVector2d screenOffset;
  _sSerial::_sMatrix34 blendMatrix[kBlendMatrices];
  s32 blendMatrixNum;
  s32 maxInfluence;
  f32 fogOffset;
  f32 fogScale;

 private:
  // Uploads the per-light vectors to a table with its array length: zeros
  // past the 4 entries.
  static void uploadLightArray(_sShaderConstantTable* table, ShaderConstantNumber number,
                               const _sSerial::_sVector4d* values);
};

}  // namespace ov
