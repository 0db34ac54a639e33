// _sRenderModel: turns one queued model into GL draws. A scene manager's
// shape drawing calls, for a model and a run of its shapes: setFog (when the
// manager has fog), setVertexBlend (for a vertex-blend model), setMatrix,
// setCamera, setLight, then drawShapeOnes once per shape.
//
// Everything computed goes into the engine shader constants (the shader
// manager's block), which the shaders receive when execShader binds them;
// the material's GL state goes through the render state cache. Without a
// shader manager nothing is written and nothing is bound, and drawing goes
// on (the engine running without its shader files).
//
// The shape index is the shape's position in the model's shape header; it
// selects the model's colour, alpha and UV handlers and the shape's row of
// the header's UV handler list. -1 ignores every by-handler override.
//
// Colours: a material colour is its state's red, green and blue / 255 with
// alpha 0, or the model's colour of the handler (all four / 255), then
// scaled by the model's filter colour when that is on (alpha kept). The
// emission goes to ambientAddend, which the shaders add to the ambient
// product; constant, ambient, diffuse and specular to their own constants.
//
// Static members only. Main thread, during the draw phase, GL context
// current.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"

namespace ov {

class _sModel;
class _sVertexBlendModel;
namespace _sSerial {
class _sState;
class _sDisplayList;
class _sSceneDatabase;
}  // namespace _sSerial

class _sRenderModel {
 public:
  // As _sRender::setMatrix: world, view, projection and the world's inverse.
  static void setMatrix(const _sSerial::_sMatrix34& world, const _sSerial::_sMatrix34& view,
                        const _sSerial::_sMatrix44& projection);
  // The camera in the object's space (after setMatrix): its position, w 1,
  // and the unit direction towards it, w 0.
  static void setCamera(const _sSerial::_sVector3d& position, const _sSerial::_sVector3d& direction);
  // The model's active kind-1 lights (its copy of the light record): count,
  // the first one's ambient (white without lights), and each one's direction
  // towards it in object space, diffuse and specular colours.
  static void setLight(const _sModel* model);
  // The model's blend matrices and their count; at most the 96 the constants
  // hold (a model asking for more is reported once and drawn with 96).
  static void setVertexBlend(const _sVertexBlendModel* model);
  // Fog by the manager's offset and scale, or, for a model drawn without fog,
  // fog off and both constants 0 (the shaders read an all-zero fog vector as
  // no fog).
  static void setFog(const _sModel* model, f32 offset, f32 scale);
  // GL fog off and both fog constants 0: what a draw without fog needs, since
  // the constants would otherwise keep the last fogged draw's values.
  static void disableFog();

  static void setMaterialEmission(const _sSerial::_sState* state, const _sModel* model, s32 shapeIndex);
  static void setMaterialConstant(const _sSerial::_sState* state, const _sModel* model, s32 shapeIndex);
  static void setMaterialAmbient(const _sSerial::_sState* state, const _sModel* model, s32 shapeIndex);
  static void setMaterialDiffuse(const _sSerial::_sState* state, const _sModel* model, s32 shapeIndex);
  // Also the state's shininess.
  static void setMaterialSpecular(const _sSerial::_sState* state, const _sModel* model, s32 shapeIndex);
  // The state's opacity / 255, times the model's transparency under forced
  // alpha; the model's alpha of the handler / 255 instead when that is on.
  static void setOpacity(const _sSerial::_sState* state, const _sModel* model, s32 shapeIndex);
  // The five colours and the opacity, in that order.
  static void setMaterial(const _sSerial::_sState* state, const _sModel* model, s32 shapeIndex);

  // UV sets 0 and 1: the model's scale and offset, plus (with UV offsets by
  // handler) the handler offsets of every texture of the state using that
  // set.
  static void setUVAnim(const _sSerial::_sState* state, const _sModel* model, s32 shapeIndex);
  // Unit `set`'s animation scale and offset (set 0 to 15).
  static void setUVAnim(const _sSerial::_sVector2d& scale, const _sSerial::_sVector2d& offset, u32 set);

  // The state's bone influences, then its shader bound (descriptor 2's when it
  // has none).
  static void execShader(const _sSerial::_sState* state);

  // One shape: the current registers set, the material (unless the state or
  // the model draws itself), the model's pre-call, the state's draw
  // callback, the display list (unless drawn by the game), the state's
  // post-draw callback, the model's post-call; the model, state and display
  // list registers null again (the state index stays).
  static void drawShapeOnes(const _sModel* model, const _sSerial::_sState* state,
                            const _sSerial::_sDisplayList* displayList, s32 shapeIndex);

  // The database's warm-up (its fpPrepareDraw): every shape whose material
  // and vertex layout differ from those of the shapes before it is drawn
  // once, hidden (_sHiddenDraw), as drawShapeOnes draws it for no model but
  // without the state's callbacks, so that the driver finishes its programs
  // for that state now rather than in the first frame that shows them.
  // States the game draws itself are passed over. Counts the shapes drawn.
  static u32 prepareDatabase(const _sSerial::_sSceneDatabase* database);
  static void prepareDatabaseHook(_sSerial::_sSceneDatabase* database) { prepareDatabase(database); }
};

}  // namespace ov
