/*
 * Holds render state such as the camera, matrices, lights, material, UV animation, blend matrices
 * and fog, and writes it into the constant tables of a shader's two stages. load is the way in: it
 * fetches the vertex and pixel tables and runs one exec step for each group of state, using the
 * values the members hold at that moment. The steps look constants up by engine number through
 * declared and skip those the program lacks. Light and material values can go to both stages,
 * except the light number, which like the other groups goes to the vertex table alone.
 */
#include "engine/runtime/shader/ShaderConstant.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/runtime/shader/Shader.h"
#include "engine/runtime/shader/ShaderConstantTable.h"

namespace ov {

namespace {

using Param = _sShaderConstantTable::ShaderParam;
using _sSerial::_sMatrix34;
using _sSerial::_sMatrix44;
using _sSerial::_sVector4d;

constexpr f32 kEpsilon = 1.1920929e-07f;

// The record of engine constant `number`, or null when the table lacks it.
const Param* declared(const _sShaderConstantTable* table, u32 number) {
  // A null table counts as declaring nothing, so a caller that gets a record back also knows its
  // table is not null and can use it straight away.
  if (table == nullptr) {
    return nullptr;
  }
  const Param* p = table->getNumbered(number);
  // A record with a negative index is treated as absent, just like one that is not in the table.
  return p != nullptr && p->index >= 0 ? p : nullptr;
}

// A 3x4 matrix as 4x4: its 12 floats, then 0, 0, 0, 1.
_sMatrix44 extend(const _sMatrix34& m) {
  _sMatrix44 out;
  // Fills the first three rows in one copy, which relies on both matrices storing rows of four
  // floats one after another. The last row is then set by hand.
  std::memcpy(out.m, m.m, sizeof(m.m));
  out.m[3][0] = 0;
  out.m[3][1] = 0;
  out.m[3][2] = 0;
  out.m[3][3] = 1;
  return out;
}

// Keeps loops over the lights inside the kLights-sized arrays: a negative count becomes 0 and a
// larger one kLights.
s32 lightCount(s32 lightNum) { return std::clamp<s32>(lightNum, 0, _sShaderConstant::kLights); }

}  // namespace

// Starts from neutral values: unit transforms, white material and ambient light, and no active
// lights. The blend matrices start at zero, but with blendMatrixNum 0 execBlendMatrix does not
// send them.
_sShaderConstant::_sShaderConstant()
    : cameraPosition(_sVector4d::zero),
      cameraDirection(_sVector4d::zero),
      worldMatrix(_sMatrix34::unit),
      viewMatrix(_sMatrix34::unit),
      projectionMatrix(_sMatrix44::unit),
      worldInverseMatrix(_sMatrix34::unit),
      lightNum(0),
      lightAmbient(_sVector4d::one),
      shininess(5.0f),
      opacity(1.0f),
      materialDiffuse(_sVector4d::one),
      materialSpecular(_sVector4d::one),
      materialAmbient(_sVector4d::one),
      ambientAddend(_sVector4d::zero),
      constantColor(_sVector4d::one),
      screenOffset(_sSerial::_sVector2d::zero),
      blendMatrixNum(0),
      maxInfluence(2),
      fogOffset(0.0f),
      fogScale(0.0f) {
  for (u32 i = 0; i < kLights; ++i) {
    lightDirection[i] = halfVector[i] = lightDiffuse[i] = lightSpecular[i] = _sVector4d::zero;
    lighting[i] = 0;
  }
  for (u32 i = 0; i < kTextureUnits; ++i) {
    // Offsets start at zero and scales at one because execUVAnim adds the first and multiplies the
    // second, which leaves the coordinates unchanged.
    uvBaseOffset[i] = uvOffset[i] = _sVector4d::zero;
    uvBaseScale[i] = uvScale[i] = _sVector4d::one;
    uvSetIndex[i] = 0;
  }
  for (_sMatrix34& m : blendMatrix) m = _sMatrix34::zero;
}

void _sShaderConstant::load(const _sShader* shader) {
  if (shader == nullptr) {
    return;
  }
  const _sVertexShader* vs = shader->getVertexShader();
  const _sPixelShader* ps = shader->getPixelShader();
  // A missing stage becomes a null table, which declared accepts, so the steps below need no check
  // of their own.
  _sShaderConstantTable* vt = vs != nullptr ? vs->getShaderConstTable() : nullptr;
  _sShaderConstantTable* pt = ps != nullptr ? ps->getShaderConstTable() : nullptr;
  execCamera(vt, pt);
  execWorldViewProjection(vt, pt);
  execLight(vt, pt);
  execUVAnim(vt, pt);
  execBlendMatrix(vt, pt);
  execFog(vt, pt);
}

void _sShaderConstant::execCamera(_sShaderConstantTable* vt, _sShaderConstantTable*) {
  if (const Param* p = declared(vt, kConst_vCameraPosition)) vt->setVector(p, cameraPosition);
  if (const Param* p = declared(vt, kConst_vCameraDirection)) vt->setVector(p, cameraDirection);
}

void _sShaderConstant::execWorldViewProjection(_sShaderConstantTable* vt, _sShaderConstantTable*) {
  if (const Param* p = declared(vt, kConst_mtxWorld)) {
    const _sMatrix44 world = extend(worldMatrix);
    vt->setMatrix44(p, false, &world);
  }
  const Param* worldView = declared(vt, kConst_mtxWorldView);
  const Param* worldViewProj = declared(vt, kConst_mtxWorldViewProj);
  // Leaves before the matrix product when neither combined matrix is wanted.
  if (worldView == nullptr && worldViewProj == nullptr) {
    return;
  }
  // The world matrix is applied first, then the view. Both combined matrices start from this
  // product.
  const _sMatrix34 viewWorld = viewMatrix * worldMatrix;
  if (worldView != nullptr) {
    const _sMatrix44 m = extend(viewWorld);
    vt->setMatrix44(worldView, false, &m);
  }
  if (worldViewProj != nullptr) {
    // The screen offset moves clip space: translations of the first two rows.
    _sMatrix44 offset = _sMatrix44::unit;
    // Column 3 is multiplied by the position's w, so after the divide by w the shift is the same
    // at every depth: x 2, w 4 and an offset of 0.5 give 4 / 4 = 1 instead of 0.5.
    offset.m[0][3] = screenOffset.x;
    offset.m[1][3] = screenOffset.y;
    _sMatrix44 projection;
    projection.setMul(offset, projectionMatrix);
    _sMatrix44 m;
    m.setMul(projection, viewWorld);
    vt->setMatrix44(worldViewProj, false, &m);
  }
}

void _sShaderConstant::uploadLightArray(_sShaderConstantTable* table, ShaderConstantNumber number,
                                        const _sVector4d* values) {
  const Param* p = declared(table, number);
  if (p == nullptr) {
    return;
  }
  _sVector4d buffer[kMaxLightArray];
  // An element count of 0 or less is taken as one element, and the cap keeps the loop inside
  // buffer.
  const u32 count = std::min<u32>(static_cast<u32>(std::max(p->elementNum, 1)), kMaxLightArray);
  for (u32 i = 0; i < count; ++i) {
    // values must hold kLights entries. Elements the program declares beyond those are sent as
    // zero instead of being read past the end of the array.
    buffer[i] = i < kLights ? values[i] : _sVector4d::zero;
  }
  table->setVectorArray(p, count, buffer);
}

void _sShaderConstant::execLight(_sShaderConstantTable* vt, _sShaderConstantTable* pt) {
  const s32 lights = lightCount(lightNum);
  if (const Param* p = declared(vt, kConst_sLightNumber)) {
    vt->setVector(p, _sVector4d(static_cast<f32>(lightNum), 0, 0, 0));
  }
  // Either entry may be null; declared then finds nothing and that stage is passed over.
  _sShaderConstantTable* const tables[] = {vt, pt};
  for (_sShaderConstantTable* t : tables) {
    if (const Param* p = declared(t, kConst_fShininess)) t->setFloat(p, shininess);
    if (const Param* p = declared(t, kConst_fOpacity)) t->setFloat(p, opacity);
  }

  // Material times light colour per light; zero past the active lights.
  auto perLight = [&](ShaderConstantNumber number, const _sVector4d& material, const _sVector4d* light) {
    // The products are worked out only if at least one stage declares the constant.
    if (declared(vt, number) == nullptr && declared(pt, number) == nullptr) {
      return;
    }
    _sVector4d colours[kLights] = {_sVector4d::zero, _sVector4d::zero, _sVector4d::zero, _sVector4d::zero};
    for (s32 i = 0; i < lights; ++i) {
      // Multiplied channel by channel, so a material of 0.5 under a light of 0.8 gives 0.4; w is
      // 0.
      colours[i] = {material.x * light[i].x, material.y * light[i].y, material.z * light[i].z, 0};
    }
    for (_sShaderConstantTable* t : tables) uploadLightArray(t, number, colours);
  };
  perLight(kConst_aSpecularColor, materialSpecular, lightSpecular);
  perLight(kConst_aDiffuseColor, materialDiffuse, lightDiffuse);

  // Light times material plus the addend for each channel: 0.5 * 0.4 + 0.1 gives 0.3. The result
  // is not clamped here.
  const _sVector4d ambient(lightAmbient.x * materialAmbient.x + ambientAddend.x,
                           lightAmbient.y * materialAmbient.y + ambientAddend.y,
                           lightAmbient.z * materialAmbient.z + ambientAddend.z, 0);
  for (_sShaderConstantTable* t : tables) {
    if (const Param* p = declared(t, kConst_vAmbientColor)) t->setVector(p, ambient);
    if (const Param* p = declared(t, kConst_vConstantColor)) t->setVector(p, constantColor);
    // Directions are sent as stored, without the zeroing past the active lights that perLight
    // gives the colours.
    uploadLightArray(t, kConst_aLightDirection, lightDirection);
  }

  if (declared(vt, kConst_aHalfVector) != nullptr || declared(pt, kConst_aHalfVector) != nullptr) {
    for (s32 i = 0; i < lights; ++i) {
      const _sVector4d& l = lightDirection[i];
      f32 cx = cameraDirection.x;
      // Opposite directions would give a zero vector: nudge it aside.
      if (cx == -l.x) {
        // With camera (0, 0, 1) and light (0, 0, -1) the sum would be zero; the nudge makes it
        // (kEpsilon, 0, 0), which normalises to (1, 0, 0). When only the x parts cancel, the
        // change is negligible.
        cx += kEpsilon;
      }
      const f32 hx = cx + l.x;
      const f32 hy = cameraDirection.y + l.y;
      const f32 hz = cameraDirection.z + l.z;
      const f32 length = std::sqrt(hx * hx + hy * hy + hz * hz);
      // Guards the division: a length of zero gives a zero vector instead of infinities.
      const f32 scale = length > 0 ? 1.0f / length : 0.0f;
      halfVector[i] = {hx * scale, hy * scale, hz * scale, 0};
    }
    for (_sShaderConstantTable* t : tables) uploadLightArray(t, kConst_aHalfVector, halfVector);
  }

  for (_sShaderConstantTable* t : tables) {
    if (const Param* p = declared(t, kConst_aLighting)) {
      const vud::Long values[kLights] = {lighting[0], lighting[1], lighting[2], lighting[3]};
      t->setIntArray(p, static_cast<u32>(lights), values);
    }
  }
}

void _sShaderConstant::execUVAnim(_sShaderConstantTable* vt, _sShaderConstantTable*) {
  // Each kind stops at the first unit the program lacks.
  for (u32 i = 0; i < kUVUnits; ++i) {
    // Relies on the numbers of one kind being consecutive, with unit i at the first number plus i.
    // The units a program declares must start at 0 and have no gaps, or the later ones are not
    // sent.
    const Param* p = declared(vt, kConst_vUVOffset0 + i);
    if (p == nullptr) break;
    vt->setVector(p, _sVector4d(uvBaseOffset[i].x + uvOffset[i].x, uvBaseOffset[i].y + uvOffset[i].y, 0, 0));
  }
  for (u32 i = 0; i < kUVUnits; ++i) {
    const Param* p = declared(vt, kConst_vUVScale0 + i);
    if (p == nullptr) break;
    // The base and animated scales multiply where the offsets add: 2 with 0.5 gives 1, while
    // offsets of 0.25 and 0.5 give 0.75.
    vt->setVector(p, _sVector4d(uvBaseScale[i].x * uvScale[i].x, uvBaseScale[i].y * uvScale[i].y, 0, 0));
  }
  for (u32 i = 0; i < kUVUnits; ++i) {
    const Param* p = declared(vt, kConst_sUVSetIndex0 + i);
    if (p == nullptr) break;
    vt->setVector(p, _sVector4d(static_cast<f32>(uvSetIndex[i]), 0, 0, 0));
  }
}

void _sShaderConstant::execBlendMatrix(_sShaderConstantTable* vt, _sShaderConstantTable*) {
  if (const Param* p = declared(vt, kConst_sMaxInfluence)) {
    vt->setVector(p, _sVector4d(static_cast<f32>(maxInfluence), 1, 1, 1));
  }
  const Param* blend = declared(vt, kConst_aVertexBlend);
  // The clamp keeps the row loop inside blendMatrix whatever count was set.
  const s32 matrices = std::clamp<s32>(blendMatrixNum, 0, kBlendMatrices);
  if (matrices == 0 || blend == nullptr) {
    return;
  }
  // Three registers per matrix, its stored rows; never past the buffer nor
  // past the matrices given.
  static _sVector4d vectorArray[kBlendRegisters];
  // The smallest of three limits wins: 30 declared elements and 8 matrices give at most 24 rows. A
  // negative element count becomes 0 before the cast, which would otherwise make it huge.
  const u32 n = std::min<u32>({static_cast<u32>(std::max(blend->elementNum, 0)), 3u * static_cast<u32>(matrices),
                              kBlendRegisters});
  for (u32 r = 0; r < n; ++r) {
    // Register r is row r % 3 of matrix r / 3, so register 7 is row 1 of matrix 2.
    const f32* row = blendMatrix[r / 3].m[r % 3];
    vectorArray[r] = {row[0], row[1], row[2], row[3]};
  }
  vt->setVectorArray(blend, n, vectorArray);
}

void _sShaderConstant::execFog(_sShaderConstantTable* vt, _sShaderConstantTable*) {
  const Param* p = declared(vt, kConst_vFogParameter);
  if (p == nullptr) {
    return;
  }
  // Dotted with an object-space position (w 1) this gives
  // fogOffset - fogScale * the position's view-space z.
  const _sMatrix34 m = viewMatrix * worldMatrix;
  // Uses row 2 of the view-world matrix, the one that yields view-space z. With that row (0, 0, 1,
  // 5), fogScale 0.1 and fogOffset 2 the vector is (0, 0, -0.1, 1.5); an object z of 3 gives 1.2,
  // the same as 2 - 0.1 * 8.
  vt->setVector(p, _sVector4d(-fogScale * m.m[2][0], -fogScale * m.m[2][1], -fogScale * m.m[2][2],
                              -fogScale * m.m[2][3] + fogOffset));
}

}  // namespace ov
