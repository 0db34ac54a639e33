/*
 * Turns a model, a material state and a shape index into values in the shader constant block that
 * all draws share, then issues the shape's draw. The per-model setters fill in matrices, camera,
 * lights, blend matrices and fog; drawShapeOnes adds the per-shape UV animation and material, then
 * binds the shader and submits the display list between the callbacks. The five material colours
 * run through one routine driven by records of member pointers. The block outlives a draw, so a
 * setter that returns early on a null argument leaves the previous draw's values in place.
 */
#include "engine/runtime/scene/RenderModel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/database/ShapeHeader.h"
#include "engine/database/State.h"
#include "engine/runtime/Light.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/shader/ShaderConstant.h"
#include "engine/runtime/shader/ShaderManager.h"

namespace ov {

using _sSerial::_sColor8;
using _sSerial::_sMatrix34;
using _sSerial::_sState;
using _sSerial::_sVector2d;
using _sSerial::_sVector3d;
using _sSerial::_sVector4d;

namespace {

// Maps a colour byte to 0 to 1: 255 gives 1.0, 128 gives about 0.502.
f32 channel(u8 value) { return static_cast<f32>(value) / 255.0f; }

// The 3x3 part of m times v.
_sVector3d rotate(const _sMatrix34& m, const _sVector3d& v) {
  // Column 3, the translation, is left out, which is right for directions; setCamera adds it
  // itself for the position, which is a point.
  return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
          m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

// v / |v| with w; a zero vector stays zero instead of becoming NaN.
_sVector4d unitWith(const _sVector3d& v, f32 w) {
  // Needed after rotate() because an inverse world matrix that carries scale changes a direction's
  // length: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
  const f32 l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (l == 0.0f) return {0, 0, 0, w};
  return {v.x / l, v.y / l, v.z / l, w};
}

// One material colour: where it comes from in the state, the model's switch
// and handler getter that can replace it, and the constant it goes to.
struct MaterialColour {
  // Pointers to members, so one record names a field or getter without an object;
  // setMaterialColour applies them to the state, model and constant block of the current draw.
  _sColor8 _sState::*stateColor;
  u32 byHandlerBit;
  const _sColor8& (_sModel::*byHandler)(s32) const;
  _sVector4d _sShaderConstant::*destination;
};

// Columns: state colour, model switch, model getter, constant.
constexpr MaterialColour kEmission{&_sState::emission, _sModel::FLAG_EMISSION_BY_HANDLER,
                                   &_sModel::getEmissionColorByHandler, &_sShaderConstant::ambientAddend};
constexpr MaterialColour kConstant{&_sState::constant, _sModel::FLAG_CONSTANT_BY_HANDLER,
                                   &_sModel::getConstantColorByHandler, &_sShaderConstant::constantColor};
constexpr MaterialColour kAmbient{&_sState::ambient, _sModel::FLAG_AMBIENT_BY_HANDLER,
                                  &_sModel::getAmbientColorByHandler, &_sShaderConstant::materialAmbient};
constexpr MaterialColour kDiffuse{&_sState::diffuse, _sModel::FLAG_DIFFUSE_BY_HANDLER,
                                  &_sModel::getDiffuseColorByHandler, &_sShaderConstant::materialDiffuse};
constexpr MaterialColour kSpecular{&_sState::specular, _sModel::FLAG_SPECULAR_BY_HANDLER,
                                   &_sModel::getSpecularColorByHandler, &_sShaderConstant::materialSpecular};

// Picks the source colour first and filters it second, so the filter also tints a colour that came
// from a handler. A state red of 128 under a filter red of 128 ends as 0.502 * 0.502, about 0.252.
void setMaterialColour(const MaterialColour& kind, const _sState* state, const _sModel* model, s32 shapeIndex) {
  _sShaderConstant* c = _sRender::getShaderConstant();
  if (c == nullptr || state == nullptr) return;
  const _sColor8& own = state->*kind.stateColor;
  _sVector4d colour{channel(own.r), channel(own.g), channel(own.b), 0.0f};
  // A null model reads as no flags, which both yields the plain state colour and guards the model
  // dereferences below, since each sits behind a flag test.
  const u32 flags = model != nullptr ? model->ulFlags : 0;
  if ((flags & kind.byHandlerBit) != 0 && shapeIndex != -1) {
    const _sColor8& h = (model->*kind.byHandler)(shapeIndex);
    colour = {channel(h.r), channel(h.g), channel(h.b), channel(h.a)};
  }
  // Alpha is not multiplied: it stays 0 for a state colour, or the handler's own alpha.
  if ((flags & _sModel::FLAG_FILTER_COLOR) != 0) {
    const _sColor8& f = model->getFilterColor();
    colour.x *= channel(f.r);
    colour.y *= channel(f.g);
    colour.z *= channel(f.b);
  }
  c->*kind.destination = colour;
}

// The model reported last for more blend matrices than the constants hold.
const _sVertexBlendModel* g_reportedBlendModel = nullptr;

}  // namespace

// Has to run before setCamera and setLight for the same model: both read the worldInverseMatrix
// stored here, and would otherwise work in the previous model's object space.
void _sRenderModel::setMatrix(const _sMatrix34& world, const _sMatrix34& view, const _sSerial::_sMatrix44& projection) {
  _sRender::setMatrix(world, view, projection);
}

void _sRenderModel::setCamera(const _sVector3d& position, const _sVector3d& direction) {
  _sShaderConstant* c = _sRender::getShaderConstant();
  if (c == nullptr) return;
  const _sMatrix34& inverse = c->worldInverseMatrix;
  const _sVector3d p = rotate(inverse, position);
  // The inverse's translation completes the point transform. With a world that only moves by (10,
  // 0, 0), a camera at (12, 0, 0) lands at (2, 0, 0) in object space.
  c->cameraPosition = {p.x + inverse.m[0][3], p.y + inverse.m[1][3], p.z + inverse.m[2][3], 1.0f};
  const _sVector3d d = rotate(inverse, direction);
  // Negated so that the vector points back towards the camera instead of along its view.
  c->cameraDirection = unitWith({-d.x, -d.y, -d.z}, 0.0f);
}

void _sRenderModel::setLight(const _sModel* model) {
  _sShaderConstant* c = _sRender::getShaderConstant();
  if (c == nullptr || model == nullptr) return;
  const _sLight::LIGHT_INFO& info = model->getLightInfo();
  // The count comes from the model's copied record and is capped before any slot is read or any
  // light constant is written.
  const u32 n = std::min<u32>(info.ucKind1, _sLight::kMaxActive);
  // Slot 0 is read only when the count is above 0; with no light there, the ambient falls back to
  // one, so the material's ambient is not scaled down.
  const _sLight* first = n > 0 ? _sLight::get(info.ucSlot[0]) : nullptr;
  c->lightAmbient = first != nullptr ? first->vAmbient : _sVector4d::one;
  for (u32 i = 0; i < n; ++i) {
    const _sLight* light = _sLight::get(info.ucSlot[i]);
    // A slot emptied since the record was copied lights nothing.
    if (light == nullptr || light->ulKind != 1) {
      c->lightDirection[i] = _sVector4d::zero;
      c->lightDiffuse[i] = _sVector4d::zero;
      c->lightSpecular[i] = _sVector4d::zero;
      // The emptied entry keeps its index and still counts in lightNum, so the lights after it are
      // not shifted; zero colours make it contribute nothing.
      continue;
    }
    // The light's direction is negated to point at the light, then taken to object space by the
    // inverse world matrix.
    const _sVector3d towards = rotate(c->worldInverseMatrix, -light->vDirection);
    c->lightDirection[i] = unitWith(towards, 1.0f);
    c->lightDiffuse[i] = light->vDiffuse;
    c->lightSpecular[i] = light->vSpecular;
  }
  c->lightNum = static_cast<s32>(n);
}

void _sRenderModel::setVertexBlend(const _sVertexBlendModel* model) {
  _sShaderConstant* c = _sRender::getShaderConstant();
  if (c == nullptr || model == nullptr) return;
  u32 n = model->getVertexBlendMtxNumber();
  if (n > _sShaderConstant::kBlendMatrices) {
    // Only the last reported model is remembered: one model drawn every frame prints once, while
    // two such models drawn in turn print each time.
    if (g_reportedBlendModel != model) {
      g_reportedBlendModel = model;
      _sDebug::putConsole("[_sRenderModel] err: model <%s> has %u blend matrices; the shaders take the first %u.",
                          model->getName() != nullptr ? model->getName() : "", n, _sShaderConstant::kBlendMatrices);
    }
    n = _sShaderConstant::kBlendMatrices;
  }
  // A model without a matrix list gets count 0, so the copy below reads nothing and the shaders
  // are told of no matrices.
  if (model->getVertexBlendMtxList() == nullptr) n = 0;
  std::copy_n(model->getVertexBlendMtxList(), n, c->blendMatrix);
  c->blendMatrixNum = static_cast<s32>(n);
}

void _sRenderModel::setFog(const _sModel* model, f32 offset, f32 scale) {
  // A null model counts as using fog; only a model that has it switched off takes the early exit.
  if (model != nullptr && !model->isEnableUseFog()) {
    disableFog();
    return;
  }
  if (_sShaderConstant* c = _sRender::getShaderConstant()) {
    c->fogOffset = offset;
    c->fogScale = scale;
  }
  _sRender::setEnableFog(true);
}

void _sRenderModel::disableFog() {
  if (_sShaderConstant* c = _sRender::getShaderConstant()) {
    c->fogOffset = 0.0f;
    c->fogScale = 0.0f;
  }
  _sRender::setEnableFog(false);
}

void _sRenderModel::setMaterialEmission(const _sState* state, const _sModel* model, s32 shapeIndex) {
  setMaterialColour(kEmission, state, model, shapeIndex);
}

void _sRenderModel::setMaterialConstant(const _sState* state, const _sModel* model, s32 shapeIndex) {
  setMaterialColour(kConstant, state, model, shapeIndex);
}

void _sRenderModel::setMaterialAmbient(const _sState* state, const _sModel* model, s32 shapeIndex) {
  setMaterialColour(kAmbient, state, model, shapeIndex);
}

void _sRenderModel::setMaterialDiffuse(const _sState* state, const _sModel* model, s32 shapeIndex) {
  setMaterialColour(kDiffuse, state, model, shapeIndex);
}

void _sRenderModel::setMaterialSpecular(const _sState* state, const _sModel* model, s32 shapeIndex) {
  setMaterialColour(kSpecular, state, model, shapeIndex);
  _sShaderConstant* c = _sRender::getShaderConstant();
  if (c != nullptr && state != nullptr) c->shininess = state->shininess;
}

// The handler's alpha is applied last and replaces the product, so transparency has no effect on
// it. State opacity 128 with transparency 0.5 gives about 0.251, but a handler alpha of 255 then
// makes it 1.0.
void _sRenderModel::setOpacity(const _sState* state, const _sModel* model, s32 shapeIndex) {
  _sShaderConstant* c = _sRender::getShaderConstant();
  if (c == nullptr || state == nullptr) return;
  f32 opacity = channel(state->opacity);
  const u32 flags = model != nullptr ? model->ulFlags : 0;
  if ((flags & _sModel::FLAG_FORCED_ALPHA) != 0) opacity *= model->getTransparency();
  if ((flags & _sModel::FLAG_ALPHA_BY_HANDLER) != 0 && shapeIndex != -1) {
    opacity = channel(model->getAlphaByHandler(shapeIndex));
  }
  c->opacity = opacity;
}

void _sRenderModel::setMaterial(const _sState* state, const _sModel* model, s32 shapeIndex) {
  setMaterialEmission(state, model, shapeIndex);
  setMaterialConstant(state, model, shapeIndex);
  setMaterialAmbient(state, model, shapeIndex);
  setMaterialDiffuse(state, model, shapeIndex);
  setMaterialSpecular(state, model, shapeIndex);
  setOpacity(state, model, shapeIndex);
}

// A null model leaves the UV constants untouched. Otherwise both the scale and the offset of each
// set are written, whether or not handlers apply.
void _sRenderModel::setUVAnim(const _sState* state, const _sModel* model, s32 shapeIndex) {
  if (model == nullptr) return;
  const _sSerial::_sShapeHeader* header = model->getShapeHeader();
  // Settles once that the shape has a row in the handler list. The test for a negative index comes
  // before the cast, which would turn -1 into a huge unsigned value.
  const bool byHandler = (model->ulFlags & _sModel::FLAG_UV_OFFSET_BY_HANDLER) != 0 && state != nullptr &&
                         header != nullptr && shapeIndex >= 0 &&
                         static_cast<size_t>(shapeIndex) < header->uvHanderList.size();
  for (u8 set = 0; set < _sModel::kUVSets; ++set) {
    // A local copy: handler offsets add up here for this draw and do not build up in the model
    // from frame to frame.
    _sVector2d offset = model->getUVOffset(set);
    if (byHandler) {
      const std::vector<s32>& row = header->uvHanderList[static_cast<size_t>(shapeIndex)];
      for (s32 j = 0; j < state->texture.getSize(); ++j) {
        const _sSerial::_sTexture* texture = state->texture[j];
        if (texture == nullptr || texture->uvSetIndex != set) continue;
        // The row runs parallel to the state's textures. It may be shorter than the texture list,
        // and -1 marks a texture without a handler; both add nothing.
        if (static_cast<size_t>(j) >= row.size() || row[static_cast<size_t>(j)] == -1) continue;
        const _sVector2d& add = model->getUVOffsetByHandler(row[static_cast<size_t>(j)]);
        // Textures sharing a set all add to it: a base of 0.1 with handler offsets 0.2 and 0.3
        // gives 0.6.
        offset.x += add.x;
        offset.y += add.y;
      }
    }
    setUVAnim(model->getUVScale(set), offset, set);
  }
}

void _sRenderModel::setUVAnim(const _sVector2d& scale, const _sVector2d& offset, u32 set) {
  _sShaderConstant* c = _sRender::getShaderConstant();
  // The bound keeps the index inside the per-unit constants; a larger set is ignored.
  if (c == nullptr || set >= _sShaderConstant::kTextureUnits) return;
  c->uvScale[set] = {scale.x, scale.y, 0, 0};
  c->uvOffset[set] = {offset.x, offset.y, 0, 0};
}

void _sRenderModel::execShader(const _sState* state) {
  if (state == nullptr) return;
  // Written before the bind, because loadShader is where the constants reach the shader; a later
  // write would miss this draw.
  if (_sShaderConstant* c = _sRender::getShaderConstant()) c->maxInfluence = state->maxInfluence;
  if (state->pShader != nullptr) {
    _sRender::loadShader(state->pShader);
  } else {
    _sRender::loadShader(2u);
  }
}

void _sRenderModel::drawShapeOnes(const _sModel* model, const _sState* state, const _sSerial::_sDisplayList* displayList,
                                  s32 shapeIndex) {
  // The registers hand the game's callbacks the model being drawn.
  _sRender::setCurrentModel(const_cast<_sModel*>(model));
  // Set ahead of everything else so that the pre-call and the state's callbacks can already read
  // them.
  _sRender::setCurrentState(state);
  _sRender::setCurrentDisplayList(displayList);
  _sRender::setCurrentStateIndex(shapeIndex);
  // Either flag is enough. It skips the material, the shader and the display list, while the
  // callbacks still run and can do the drawing.
  const bool userDraw = (state != nullptr && (state->ulStateFlags & _sState::FLAG_USER_DRAW) != 0) ||
                        (model != nullptr && (model->ulFlags & _sModel::FLAG_USER_DRAW) != 0);
  if (!userDraw) {
    _sRender::loadState(state, model);
    setUVAnim(state, model, shapeIndex);
    setMaterial(state, model, shapeIndex);
    // Last of the four, since the steps above fill the constants it sends: loadState writes the
    // textures' base UV values, the other two the animation and the colours.
    execShader(state);
  }
  // Runs after the material is in place, so GL state changed by the pre-call or the state's
  // callback holds for the display list and is not overwritten by loadState.
  if (model != nullptr) model->precall();
  if (state != nullptr && state->fpCallBack != nullptr) state->fpCallBack(state->pCallBackData);
  if (!userDraw) _sRender::loadDisplayList(displayList, nullptr);
  if (state != nullptr && state->fpPostCallBack != nullptr) state->fpPostCallBack(state->pPostCallBackData);
  if (model != nullptr) model->postcall();
  // Cleared so that code running between draws does not find a model, state or list from a
  // finished one.
  _sRender::setCurrentModel(nullptr);
  _sRender::setCurrentState(nullptr);
  _sRender::setCurrentDisplayList(nullptr);
}

}  // namespace ov
