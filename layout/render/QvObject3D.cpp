/*
 * Connects a layout model to an engine scene object and poses, configures and queues it. SetMotion
 * fills the first animation slot, SetFrameMotion evaluates that slot at a frame, and Draw then
 * copies the render environment's current state onto the first tree and queues the object. UV
 * offsets are only stored when set and reach the tree at the next Draw. The node queries read
 * local matrices straight from the first tree and do not depend on Draw.
 */
#include "layout/render/QvObject3D.h"

#include "anim/Animation.h"
#include "anim/SceneObject.h"
#include "engine/core/Debug.h"
#include "engine/database/SceneDatabase.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/scene/Tree.h"
#include "layout/Vud/VudFenwirthSystem.h"
#include "layout/render/QvEnv.h"
#include "layout/render/QvResource.h"

namespace {

using ov::_sSerial::_sMatrix34;

constexpr u32 kEveryTree = 0xFFFFFFFF;

// The attribute's flag bits the model draw reads.
constexpr u32 kFilterBits = QvAttribute::FLAG_FILTER_COLOR | QvAttribute::FLAG_FILTER_COLOR2;

// A colour channel as the filter colour takes it: at most 1, times 255,
// truncated (a negative channel wraps as its integer does).
u8 filterChannel(float c) { return static_cast<u8>(ZvFloatToS32((c > 1.0f ? 1.0f : c) * 255.0f)); }

// Guards the two-element offset arrays against any other index, negative ones included.
bool validLayer(s32 layer) { return layer == 0 || layer == 1; }

}  // namespace

QvObject3D::QvObject3D(QvModel* model, QvTexture*) {
  if (model != nullptr) {
    _pModel = model;
    _pDatabase = model->_pDatabase;
  }
  QvEnv* env = g_pEnv;
  // Construction goes on after the message, so _pSceneObject exists even then and the methods use
  // it without a null check.
  if (env == nullptr) ov::_sDebug::putConsole("[Fnk][Err] QvObject3D: no render environment is current");
  // Without an environment there is no manager to draw into: no trees.
  _pSceneObject =
      new ixo::SceneObject(env != nullptr ? env->_pSceneManager : nullptr, env != nullptr ? _pDatabase : nullptr, false,
                           kEveryTree, kAnimationSlots, kBlendLayers, kBlendEntries);
}

QvObject3D::~QvObject3D() {
  if (_pSceneObject != nullptr) {
    _pSceneObject->destroy();
    delete _pSceneObject;
    _pSceneObject = nullptr;
  }
}

s32 QvObject3D::Destroy() {
  _deleteCount = 1;
  return QvContainer::Destroy();
}

s32 QvObject3D::Draw() {
  QvEnv* env = g_pEnv;
  // Only the configuration is skipped without an environment or a tree; the world matrix update
  // and the queueing below still run.
  if (env != nullptr && _pSceneObject->_treeNumber > 0) {
    ov::_sTree* tree = _pSceneObject->_pTreeArray[0];
    const QvAttribute& a = *env->GetAttribute();
    const u32 f = a.flags;
    const bool forcedBlend = (f & QvAttribute::FLAG_FORCE_BLEND) != 0;
    // The veto affects the alpha alone: flags 0x8000004 still force the blend mode but leave the
    // transparency as it is.
    const bool forcedAlpha =
        ((f & QvAttribute::FLAG_FORCE_ALPHA) != 0 || forcedBlend) && (f & QvAttribute::FLAG_NEVER_FORCE_ALPHA) == 0;
    for (u8 layer = 0; layer < 2; ++layer) {
      tree->setUVOffset(ov::_sSerial::_sVector2d(_uvOffsetU[layer], _uvOffsetV[layer]), layer);
    }
    // This switch, like the filter and blend ones below, is written on every draw, also when off,
    // so that a setting from an earlier draw does not linger on the tree.
    tree->enableForcedAlpha(forcedAlpha);
    if (forcedAlpha) tree->setTransparency(a.color.a);
    const bool filter = (f & kFilterBits) != 0;
    tree->enableFilterColor(filter);
    if (filter) {
      // A channel of 0.5 gives 127.5 and so 127; a channel of 2.0 is first cut to 1 and gives 255.
      tree->setFilterColor(ov::_sSerial::_sColor8(filterChannel(a.color.r), filterChannel(a.color.g),
                                                  filterChannel(a.color.b), filterChannel(a.color.a)));
    }
    tree->setEnalbleForcedBlendMode(forcedBlend);
    if (forcedBlend) {
      // Ordinary alpha blending is the starting value; the conversion takes all three by reference
      // and may replace them.
      ov::_sScene::BLEND_MODE operation = ov::_sScene::BLEND_ADD;
      ov::_sScene::BLEND_FACTOR source = ov::_sScene::BLEND_SRC_ALPHA;
      ov::_sScene::BLEND_FACTOR destination = ov::_sScene::BLEND_INV_SRC_ALPHA;
      VudFenwirthSystem::toOVBlendModeAndFactor(a.blendMode, operation, source, destination);
      tree->setBlendMode(operation, source, destination);
    }
    tree->setSortGroup(env->_sortGroup);
    const ZvMatrix& current = *QvEnv::GetCurrentMatrix();
    // The tree's base has three rows of four, so the bottom row of the current matrix is dropped.
    // Element 7, for example, is row 1, column 3: the y translation.
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) tree->mtxBase.m[r][c] = current.m[4 * r + c];
    }
  }
  // Must follow the copy of the base matrix and precede the queueing, or the trees would be queued
  // with world matrices from an earlier base.
  _pSceneObject->toWorldMatrix();
  _pSceneObject->addScene();
  return 1;
}

u32 QvObject3D::GetNodeCount() const {
  return _pSceneObject->_treeNumber > 0 ? _pSceneObject->_pTreeArray[0]->ulNodeNumber : 0;
}

s32 QvObject3D::GetNodeMatrix(ZvMatrix* out, s32 node) const {
  if (_pSceneObject->_treeNumber == 0) return 0;
  // Starting from the identity, the walk goes from the node up to the root and puts each parent's
  // local matrix on the left. For node C under B under A the result is A · B · C.
  _sMatrix34 m = _sMatrix34::unit;
  for (const ov::_sNode* n = _pSceneObject->_pTreeArray[0]->getNode(static_cast<u32>(node)); n != nullptr;
       n = n->getParent()) {
    // Only scene nodes carry mtxL, so the cast below depends on this test. Other nodes add no
    // factor, but the walk continues through their parents.
    if (!n->hasType(ov::_sNode::TYPE_SCENE_NODE)) continue;
    // The product is written into m, so its old value is copied first to serve as the right
    // operand.
    const _sMatrix34 below = m;
    m.setMul(static_cast<const ov::_sSceneNode*>(n)->mtxL, below);
  }
  // Supplies the bottom row, which the three-row result does not have.
  ZvMatrixInit(out);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) out->m[4 * r + c] = m.m[r][c];
  }
  return 1;
}

s32 QvObject3D::GetNodeConverted(ZvMatrix* out, const ZvMatrix* base, s32 node) const {
  ZvMatrix n;
  // The node matrix goes into a local first, so on failure the caller's output is left untouched.
  if (GetNodeMatrix(&n, node) == 0) return 0;
  if (base != nullptr) {
    ZvMatrixCopy(out, base);
  } else {
    ZvMatrixInit(out);
  }
  ZvMatrixMul(out, &n, nullptr);
  return 1;
}

s32 QvObject3D::GetNodeConverted(ZvMatrix* out, const KfVector* translation, const ZvRotation* rotation,
                                 const KfVector* scale, s32 node) const {
  ZvMatrix n;
  if (GetNodeMatrix(&n, node) == 0) return 0;
  ZvMatrixInit(out);
  // The call order fixes the product. With scale 2, no rotation and translation x = 5, a node
  // origin at x = 1 ends at 2 · 1 + 5 = 7.
  if (translation != nullptr) ZvMatrixTranslate(out, translation);
  if (rotation != nullptr) ZvMatrixRotate(out, rotation);
  if (scale != nullptr) ZvMatrixScale(out, scale);
  ZvMatrixMul(out, &n, nullptr);
  return 1;
}

void QvObject3D::SetUvOffset(s32 layer, float u, float v) {
  if (!validLayer(layer)) return;
  _uvOffsetU[layer] = u;
  _uvOffsetV[layer] = v;
}

void QvObject3D::GetUvOffset(s32 layer, float* u, float* v) const {
  if (!validLayer(layer)) return;
  *u = _uvOffsetU[layer];
  *v = _uvOffsetV[layer];
}

void QvObject3D::AddUvOffset(s32 layer, float du, float dv) {
  if (!validLayer(layer)) return;
  _uvOffsetU[layer] += du;
  _uvOffsetV[layer] += dv;
}

void QvObject3D::SetMotion(QvMotion* motion) {
  // A null motion leaves the previous one in place and playing; it does not stop it.
  if (motion == nullptr) return;
  _pMotion = motion;
  // The old animations go first so that the new one is the first in the array, which is the one
  // SetFrameMotion evaluates.
  _pSceneObject->destroyAllAnimation();
  _pSceneObject->addResource(motion->_pDatabase, 0, true, false);
  _pSceneObject->startAnimation(ixo::Animation::PLAY_KEEP, 0.0f);
}

void QvObject3D::SetFrameMotion(float frame, const ZvMatrix* matrix) {
  // The frame is recorded even when there is no animation to evaluate.
  _frame = frame;
  ixo::Animation* animation = _pSceneObject->_animationNumber > 0 ? _pSceneObject->_pAnimationArray[0] : nullptr;
  if (animation == nullptr) return;
  // Comes before the camera is read, so the matrix moves the eye and target as they stand after
  // this evaluation.
  animation->update(frame);
  QvEnv* env = g_pEnv;
  if (animation->_cameraAnimatorNumber == 0 || matrix == nullptr || env == nullptr || env->_pSceneManager == nullptr) {
    return;
  }
  ov::_sCamera* camera = env->_pSceneManager->getAttachedCamera();
  if (camera == nullptr) return;
  // A fourth component of 1 makes the matrix's translation count for both points.
  KfVector eye = {camera->vPosition.x, camera->vPosition.y, camera->vPosition.z, 1.0f};
  KfVector target = {camera->vTarget.x, camera->vTarget.y, camera->vTarget.z, 1.0f};
  ZvMatrixCalcPoint(&eye, matrix, nullptr);
  ZvMatrixCalcPoint(&target, matrix, nullptr);
  camera->vPosition = {eye.x, eye.y, eye.z};
  camera->vTarget = {target.x, target.y, target.z};
  camera->vUp = {0.0f, 1.0f, 0.0f};
  // Rebuilds the view from the three vectors, so it has to come after all of them are written.
  camera->setLookAt();
}

s32 QvObject3D::GetTextureSurfaceNumber() const {
  return _pDatabase != nullptr ? static_cast<s32>(_pDatabase->getTextureNumber()) : 0;
}
