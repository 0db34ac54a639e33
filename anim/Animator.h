// Animators: each connects one track of an animation database to one engine
// object and writes the track's value at a frame into it.
//
//   Animator                       update(frame), hasAnim()
//   CameraAnimator                 a camera track (CameraProperty) -> _sCamera
//   NodeAnimator<Track>            a node track -> _sSceneNode local matrix
//     TransformAnimator            editor form (SceneNodeProperty)
//       ModelAnimator              editor model track (ModelNodeProperty);
//                                  turns its model's filter colour on
//     TransformAnimatorPrimitive   compact form (SceneNodePropertyPrimitive)
//       ModelAnimatorPrimitive     also the database's material-colour and
//                                  texture tracks that its model knows
//
// A node update samples translation (mirrored through z = 0 when asked; with
// a skeleton filter plus the node's offset), rotation (mirrored; a mirrored
// root also turned half about Y: q * (0, 1, 0, 0)), made w >= 0, and scale,
// then writes [R(q) S | t] with setLocalMatrix. The rotation is never
// normalised. The animators ignore the header's _bQuaternion and
// _bIgnoreParentScale: rotations are always quaternions and the tree always
// combines a local matrix with the parent's full world matrix.
//
// The blending operations (calcTranslation, calcQuaternion, calcScale) move a
// running value toward the track's value at a frame by a rate r: 0 keeps the
// running value, 1 gives the track's (a rotation up to sign; rotations take
// the shorter arc, linear weights when nearly parallel).
//
// Colours of the compact model animator: each channel (and alpha) times 255,
// truncated toward zero, low 8 bits kept (1.01 gives 1); packed as
// A 2^24 + R 2^16 + G 2^8 + B. A value no 32-bit integer holds (or not a
// number) gives 0.
//
// Ownership: an animator owns none of its track (the database's), node, model
// or camera (the engine's); the compact model animator owns its four binding
// tables. Null nodes, models, tracks or cameras make updates do nothing.
//
// Thread rules: main thread; the clone functions may run on a pool worker
// while a scene object is copied (reading the source, writing the
// destination). Evaluation keeps its intermediates on the stack and
// allocates nothing.
#pragma once

#include <vector>

#include "anim/ModelNodeProperty.h"
#include "anim/PropertyPrimitive.h"
#include "anim/SceneElementProperty.h"
#include "anim/SkeletonFilter.h"
#include "engine/math/Matrix.h"

namespace ov {
class _sCamera;
class _sModel;
class _sModelNode;
class _sSceneNode;
class _sTree;
}  // namespace ov

namespace ixo {

class AnimDatabase;

class Animator {
 public:
  virtual void update(float frame) = 0;
  virtual bool hasAnim() const = 0;
  virtual ~Animator() = default;
};

class CameraAnimator : public Animator {
 public:
  CameraAnimator() = default;
  CameraAnimator(CameraProperty* track, ov::_sCamera* camera) : _pCameraProperty(track), _pCamera(camera) {}

  // Eye, up vector and target from the track (curves where animated, the
  // static values elsewhere), the forward direction toward the target (kept
  // when the target lies on the eye), then setPerspective with the track's
  // field of view and the camera's own aspect, near and far, and setLookAt.
  void update(float frame) override;
  bool hasAnim() const override { return _pCameraProperty != nullptr && _pCameraProperty->_bHasAnim; }
  // The destination drives the same camera from the same track.
  void clone(CameraAnimator* destination) const;

  CameraProperty* _pCameraProperty = nullptr;
  ov::_sCamera* _pCamera = nullptr;
};

// Translation, rotation and scale of one node at a frame.
struct NodePose {
  ov::_sSerial::_sVector3d translation;
  ov::_sSerial::_sQuaternion rotation;
  ov::_sSerial::_sVector3d scale;
};

// The local matrix [R(rotation) S | translation] a node update writes.
inline ov::_sSerial::_sMatrix34 localMatrix(const ov::_sSerial::_sVector3d& t, const ov::_sSerial::_sQuaternion& q,
                                            const ov::_sSerial::_sVector3d& s) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  const float r[3][3] = {
      {1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - w * z), 2.0f * (x * z + w * y)},
      {2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - w * x)},
      {2.0f * (x * z - w * y), 2.0f * (y * z + w * x), 1.0f - 2.0f * (x * x + y * y)},
  };
  return {{{r[0][0] * s.x, r[0][1] * s.y, r[0][2] * s.z, t.x},
           {r[1][0] * s.x, r[1][1] * s.y, r[1][2] * s.z, t.y},
           {r[2][0] * s.x, r[2][1] * s.y, r[2][2] * s.z, t.z}}};
}

// The node animator of one track form; Track is SceneNodeProperty or
// SceneNodePropertyPrimitive (their evaluators have the same signatures).
template <typename Track>
class NodeAnimator : public Animator {
 public:
  NodeAnimator() = default;
  NodeAnimator(const Track* track, ov::_sSceneNode* node) : _pTrack(track), _pSceneNode(node) {}

  void update(float frame) override { update(frame, false, nullptr); }
  bool hasAnim() const override;
  // Samples the track and writes the node's local matrix.
  virtual void update(float frame, bool mirror, const SkeletonFilter* filter);
  // The destination takes this track and the node of the same index in the
  // tree (none: the destination gets no node).
  virtual void clone(NodeAnimator* destination, ov::_sTree* tree) const;
  // The destination takes this track and the given node.
  virtual void clone(NodeAnimator* destination, ov::_sSceneNode* node) const;

  // Writes [R(rotation) S | translation] into the node.
  void update(const ov::_sSerial::_sVector3d& translation, const ov::_sSerial::_sQuaternion& rotation,
              const ov::_sSerial::_sVector3d& scale);
  // The pose a node update writes, at a frame.
  void samplePose(NodePose& out, float frame, bool mirror, const SkeletonFilter* filter) const;

  // Blending: value moves toward the track's value at frame by rate.
  void calcTranslation(ov::_sSerial::_sVector3d& value, float frame, float rate, bool mirror,
                       const SkeletonFilter* filter) const;
  void calcQuaternion(ov::_sSerial::_sQuaternion& value, float frame, float rate, bool mirror) const;
  void calcScale(ov::_sSerial::_sVector3d& value, float frame, float rate) const;

  ov::_sSceneNode* getSceneNode() const { return _pSceneNode; }

  const Track* _pTrack = nullptr;
  ov::_sSceneNode* _pSceneNode = nullptr;

 private:
  void sampleTranslation(ov::_sSerial::_sVector3d& out, float frame, bool mirror, const SkeletonFilter* filter) const;
  void sampleRotation(ov::_sSerial::_sQuaternion& out, float frame, bool mirror) const;
};

extern template class NodeAnimator<SceneNodeProperty>;
extern template class NodeAnimator<SceneNodePropertyPrimitive>;

class TransformAnimator : public NodeAnimator<SceneNodeProperty> {
 public:
  using NodeAnimator::NodeAnimator;
};

class ModelAnimator : public TransformAnimator {
 public:
  ModelAnimator() = default;
  // Also takes the node's model and turns its filter colour on.
  ModelAnimator(ModelNodeProperty* track, ov::_sModelNode* node);

  // As the base; the destination (a ModelAnimator) also takes the node's
  // model and turns its filter colour on.
  using TransformAnimator::clone;
  void clone(NodeAnimator* destination, ov::_sSceneNode* node) const override;

  ModelNodeProperty* _pModelNodeProperty = nullptr;
  ov::_sModel* _pModel = nullptr;
};

class TransformAnimatorPrimitive : public NodeAnimator<SceneNodePropertyPrimitive> {
 public:
  using NodeAnimator::NodeAnimator;
};

class ModelAnimatorPrimitive : public TransformAnimatorPrimitive {
 public:
  ModelAnimatorPrimitive() = default;
  // Binds, in database order, every material-colour track whose name is a
  // colour handler of the node's model and every texture track whose name is
  // one of its UV handlers; each table holds at most as many bindings as the
  // smaller of the database's tracks and the model's handlers.
  ModelAnimatorPrimitive(const SceneNodePropertyPrimitive* track, ov::_sModelNode* node, const AnimDatabase* database);

  using TransformAnimatorPrimitive::update;
  // The node update, then updateMaterials.
  void update(float frame, bool mirror, const SkeletonFilter* filter) override;
  // Each colour binding's alpha and four colours and each texture binding's
  // UV offset (nothing without a model).
  void updateMaterials(float frame);
  using TransformAnimatorPrimitive::clone;
  // The destination (a ModelAnimatorPrimitive) also takes the node's model
  // (none when the node is not a model node) and copies of the tables.
  void clone(NodeAnimator* destination, ov::_sSceneNode* node) const override;

  std::vector<const MaterialColorPropertyPrimitive*> _pColorPropertyArray;
  std::vector<s32> _pColorHandlerArray;
  ov::_sModel* _pModel = nullptr;
  u16 _colorBindNumber = 0;
  u16 _textureBindNumber = 0;
  std::vector<const TexturePropertyPrimitive*> _pTexturePropertyArray;
  std::vector<s32> _pUVHandlerArray;
};

}  // namespace ixo
