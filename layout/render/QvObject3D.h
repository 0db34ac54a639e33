// QvObject3D: an animated instance of a layout model, as the leaves that
// show models build it. It wraps an ixo::SceneObject made on the scene
// manager of the render environment current at construction (one engine
// tree per skeleton of the model's database, 32 animation slots, one blend
// layer of 32 entries), into which it always draws.
//
// Draw configures the first tree from the current attribute of the current
// environment (flags 0x4: force its blend mode and the alpha; 0x8: force the
// alpha; 0x8000000: never force the alpha; 0x1 or 0x10000000: filter by its
// colour, channels clamped to 1), the environment's sort group, the UV
// offsets of texture layers 0 and 1 and the current matrix as the base
// world matrix; then every tree's world matrices are updated (without
// stepping the animations) and the trees are queued.
//
// An instance built without a model, or without a current environment (said
// on the console), has no trees: Draw queues nothing, the node queries
// answer 0. SetMotion(null) and SetFrameMotion before any motion do nothing.
//
// Ownership: the scene object is the instance's; the model belongs to the
// layout data instance and the motion to its owner, and both must outlive
// the instance. The instance ends through Destroy (deferred deletion); its
// destructor destroys the scene object. Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "layout/math/ZvMatrix.h"
#include "layout/render/QvContainer.h"

namespace ov::_sSerial {
class _sSceneDatabase;
}  // namespace ov::_sSerial
namespace ixo {
class SceneObject;
}  // namespace ixo

class QvModel;
class QvMotion;
class QvTexture;

class QvObject3D : public QvContainer {
 public:
  static constexpr u32 kAnimationSlots = 32;
  static constexpr u32 kBlendLayers = 1;
  static constexpr u32 kBlendEntries = 32;

  // The texture is not used.
  QvObject3D(QvModel* model, QvTexture* texture);
  ~QvObject3D() override;

  // Deferred deletion. 1.
  s32 Destroy();
  // See above. 1.
  s32 Draw();

  // Nodes of the first tree; 0 without a tree.
  u32 GetNodeCount() const;
  // The node's matrix in the model's space (its local matrices up to the
  // root; the tree's base matrix is not in it); the identity for an index
  // the tree does not have. 1, or 0 without a tree.
  s32 GetNodeMatrix(ZvMatrix* out, s32 node) const;
  // out = base · the node's matrix (a null base counts as the identity).
  s32 GetNodeConverted(ZvMatrix* out, const ZvMatrix* base, s32 node) const;
  // out = T(translation) · R(rotation) · S(scale) · the node's matrix, each
  // factor only when given.
  s32 GetNodeConverted(ZvMatrix* out, const KfVector* translation, const ZvRotation* rotation, const KfVector* scale,
                       s32 node) const;

  // Texture-coordinate offsets of layers 0 and 1; other layers are ignored
  // (reads leave their outputs).
  void SetUvOffset(s32 layer, float u, float v);
  void SetUvOffset(float u, float v, u8 layer) { SetUvOffset(static_cast<s32>(layer), u, v); }
  void GetUvOffset(s32 layer, float* u, float* v) const;
  void GetUvOffset(float* u, float* v, u8 layer) const { GetUvOffset(static_cast<s32>(layer), u, v); }
  void AddUvOffset(s32 layer, float du, float dv);
  void AddUvOffset(float du, float dv, u8 layer) { AddUvOffset(static_cast<s32>(layer), du, dv); }

  // Replaces every animation by the motion's, started at frame 0.
  void SetMotion(QvMotion* motion);
  // Evaluates the first animation at the frame. When it animates a camera
  // and a matrix is given, the camera attached to the current environment's
  // scene manager has its eye and target moved by the matrix, its up vector
  // set to +Y and its view rebuilt.
  void SetFrameMotion(float frame, const ZvMatrix* matrix);
  float GetFrameMotionMax() const { return 0.0f; }
  // Textures of the model's database; 0 without one.
  s32 GetTextureSurfaceNumber() const;

  // Links, attachments and volumes are not kept.
  void SetLink(QvMotion*, s32, s32) {}
  void SetLink(s32, s32) {}
  void SetLink(s32) {}
  void ResetLink() {}
  s32 Attach(QvObject3D*) { return 1; }
  s32 Detach(QvObject3D*) { return 1; }
  s32 DetachAll() { return 1; }
  s32 DrawVolume() { return 1; }
  s32 DrawVolumeEffector() { return 1; }

  ov::_sSerial::_sSceneDatabase* _pDatabase = nullptr;
  ixo::SceneObject* _pSceneObject = nullptr;
  QvModel* _pModel = nullptr;
  float _frame = 0.0f;
  QvMotion* _pMotion = nullptr;
  float _uvOffsetU[2] = {0.0f, 0.0f};
  float _uvOffsetV[2] = {0.0f, 0.0f};
};
