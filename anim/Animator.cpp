/*
 * Samples animation tracks at a frame and pushes the results into cameras, scene nodes and model
 * materials. A node update passes its checks, fills a pose through samplePose and hands it to the
 * overload that builds the matrix; the calc functions use the same sampling helpers but blend into
 * a caller's value and leave the node alone. The compact model animator resolves track names to
 * handlers once, on construction, so its per-frame work just walks paired tables. Cloning shares
 * track pointers and swaps in another node, from which the model variants fetch their model again.
 */
#include "anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "anim/AnimDatabase.h"
#include "engine/database/ShapeHeader.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/Node.h"
#include "engine/runtime/scene/Tree.h"

namespace ixo {

using ov::_sModel;
using ov::_sModelNode;
using ov::_sNode;
using ov::_sSceneNode;
using ov::_sSerial::_sColor8;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sQuaternion;
using ov::_sSerial::_sVector2d;
using ov::_sSerial::_sVector3d;

namespace {

bool hasAnimOf(const SceneNodeProperty& track) { return track._bHasAnim; }
// The compact form has no single flag: a track counts as animated when at least one of its
// translation, quaternion or scale bits is set. Other bits in _flags do not count.
bool hasAnimOf(const SceneNodePropertyPrimitive& track) {
  constexpr u16 kNodeChannels = 1u << SceneNodePropertyPrimitive::kTranslation |
                                1u << SceneNodePropertyPrimitive::kQuaternion |
                                1u << SceneNodePropertyPrimitive::kScale;
  return (track._flags & kNodeChannels) != 0;
}

// The type test must come before the static_cast, which checks nothing itself. A null node or one
// of another type gives a null model, which callers treat as nothing to drive.
_sModel* modelOf(_sSceneNode* node) {
  return node != nullptr && node->hasType(_sNode::TYPE_MODEL_NODE) ? static_cast<_sModelNode*>(node)->getModel()
                                                                    : nullptr;
}

// value x 255 truncated toward zero, low 8 bits; 0 where the integer would
// not exist (the conversion would be undefined).
u8 channelByte(float value) {
  const float scaled = value * 255.0f;
  // Written as a negated range test so that a NaN, which fails both comparisons, also returns 0.
  // Negative values inside the range wrap: -0.5 scales to -127.5, truncates to -127 and is kept as
  // 129.
  if (!(scaled > -2147483648.0f && scaled < 2147483648.0f)) return 0;
  return static_cast<u8>(static_cast<s32>(scaled));
}

// Alpha arrives already converted, since one alpha byte is shared by several colours, while the
// three channels are converted here.
_sColor8 colorOf(u8 alpha, const _sVector3d& rgb) {
  return _sColor8(channelByte(rgb.x), channelByte(rgb.y), channelByte(rgb.z), alpha);
}

}  // namespace

// ---- camera

void CameraAnimator::update(float frame) {
  const CameraProperty* track = _pCameraProperty;
  ov::_sCamera* camera = _pCamera;
  if (track == nullptr || camera == nullptr) return;
  // Slots: position x-z, up x-z, target x-z, field of view; calcChannel gives
  // the static value when the track is not animated or a slot is empty.
  float channel[10];
  const float statics[10] = {track->_position.x, track->_position.y, track->_position.z,
                             track->_upVector.x, track->_upVector.y, track->_upVector.z,
                             track->_target.x,   track->_target.y,   track->_target.z,
                             track->_fovY};
  // The position of a value in statics is also its slot number for calcChannel, so the two orders
  // must stay the same, as must the indices read below.
  for (u32 slot = 0; slot < 10; ++slot) channel[slot] = track->calcChannel(slot, frame, statics[slot]);

  camera->vPosition = {channel[0], channel[1], channel[2]};
  camera->vUp = {channel[3], channel[4], channel[5]};
  camera->vTarget = {channel[6], channel[7], channel[8]};
  const _sVector3d d{channel[6] - channel[0], channel[7] - channel[1], channel[8] - channel[2]};
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // A target on the eye has no direction: the camera keeps the one it had.
  if (length > 0.0f && std::isfinite(length)) {
    const float inverse = 1.0f / length;
    camera->vDirection = {d.x * inverse, d.y * inverse, d.z * inverse};
  }
  camera->setPerspective(channel[9], camera->fAspect, camera->fNear, camera->fFar);
  camera->setLookAt();
}

void CameraAnimator::clone(CameraAnimator* destination) const {
  if (destination == nullptr) return;
  destination->_pCameraProperty = _pCameraProperty;
  destination->_pCamera = _pCamera;
}

// ---- node animators

template <typename Track>
bool NodeAnimator<Track>::hasAnim() const {
  return _pTrack != nullptr && hasAnimOf(*_pTrack);
}

// The two sampling helpers test no pointers, so their callers must. The node is needed here just
// for its index, which tells the filter whose offset applies.
template <typename Track>
void NodeAnimator<Track>::sampleTranslation(_sVector3d& out, float frame, bool mirror,
                                            const SkeletonFilter* filter) const {
  if (filter != nullptr) {
    _pTrack->calcTranslation(out, frame, filter, _pSceneNode->ulNodeIndex, mirror);
  } else {
    _pTrack->calcTranslation(out, frame, mirror);
  }
}

template <typename Track>
void NodeAnimator<Track>::sampleRotation(_sQuaternion& out, float frame, bool mirror) const {
  _pTrack->calcQuaternion(out, frame, mirror);
  // A mirrored root turns half about Y: q * (0, 1, 0, 0).
  if (mirror && _pSceneNode->getParent() == nullptr) out = {-out.z, out.w, out.x, -out.y};
  // q and -q are the same rotation, so flipping the sign changes nothing visible. It has to follow
  // the root turn, which can make w negative: (0, 0.6, 0, 0.8) turns into (0, 0.8, 0, -0.6) and
  // leaves as (0, -0.8, 0, 0.6).
  if (out.w < 0.0f) out = {-out.x, -out.y, -out.z, -out.w};
}

// Makes no null checks, unlike update: the track must be set, and so must the node when mirror or
// a filter is given. Scale takes neither mirror nor filter.
template <typename Track>
void NodeAnimator<Track>::samplePose(NodePose& out, float frame, bool mirror, const SkeletonFilter* filter) const {
  sampleTranslation(out.translation, frame, mirror, filter);
  sampleRotation(out.rotation, frame, mirror);
  _pTrack->calcScale(out.scale, frame);
}

template <typename Track>
void NodeAnimator<Track>::update(float frame, bool mirror, const SkeletonFilter* filter) {
  // hasAnim is not consulted, so a track without animation still has its pose written to the node.
  if (_pTrack == nullptr || _pSceneNode == nullptr) return;
  NodePose pose;
  samplePose(pose, frame, mirror, filter);
  update(pose.translation, pose.rotation, pose.scale);
}

// Needs no track, so a pose blended elsewhere can be written through it as well.
template <typename Track>
void NodeAnimator<Track>::update(const _sVector3d& t, const _sQuaternion& q, const _sVector3d& s) {
  if (_pSceneNode == nullptr) return;
  const _sMatrix34 local = localMatrix(t, q, s);
  _pSceneNode->setLocalMatrix(&local);
}

// value is both input and output, so it must hold the running translation on entry; it stays
// untouched when the track or node is null. With value 10, a track value of 20 and rate 0.25, keep
// is 0.75 and the result 20 + (10 - 20) * 0.75 = 12.5. The rate is not clamped.
template <typename Track>
void NodeAnimator<Track>::calcTranslation(_sVector3d& value, float frame, float rate, bool mirror,
                                          const SkeletonFilter* filter) const {
  if (_pTrack == nullptr || _pSceneNode == nullptr) return;
  _sVector3d v;
  sampleTranslation(v, frame, mirror, filter);
  const float keep = 1.0f - rate;
  value = {v.x + (value.x - v.x) * keep, v.y + (value.y - v.y) * keep, v.z + (value.z - v.z) * keep};
}

template <typename Track>
void NodeAnimator<Track>::calcQuaternion(_sQuaternion& value, float frame, float rate, bool mirror) const {
  if (_pTrack == nullptr || _pSceneNode == nullptr) return;
  _sQuaternion q;
  sampleRotation(q, frame, mirror);
  // The running value is the start of the arc and the track's rotation its end, so rate counts
  // toward the track.
  value = slerpShortArc(value, q, rate);
}

template <typename Track>
void NodeAnimator<Track>::calcScale(_sVector3d& value, float frame, float rate) const {
  // Scale depends on neither the node's index nor its parent, so this works without a node.
  if (_pTrack == nullptr) return;
  _sVector3d v;
  _pTrack->calcScale(v, frame);
  const float keep = 1.0f - rate;
  value = {v.x + (value.x - v.x) * keep, v.y + (value.y - v.y) * keep, v.z + (value.z - v.z) * keep};
}

template <typename Track>
void NodeAnimator<Track>::clone(NodeAnimator* destination, ov::_sTree* tree) const {
  _sSceneNode* node = nullptr;
  if (tree != nullptr && _pSceneNode != nullptr) {
    _sNode* found = tree->getNode(_pSceneNode->ulNodeIndex);
    if (found != nullptr && found->hasType(_sNode::TYPE_SCENE_NODE)) node = static_cast<_sSceneNode*>(found);
  }
  // Goes through the virtual overload, so a derived animator's own clone also runs when copying by
  // tree. A null node is passed on and still replaces the destination's old one.
  clone(destination, node);
}

template <typename Track>
void NodeAnimator<Track>::clone(NodeAnimator* destination, _sSceneNode* node) const {
  if (destination == nullptr) return;
  destination->_pTrack = _pTrack;
  destination->_pSceneNode = node;
}

// The member bodies are in this file and the header declares these instantiations extern, so
// another track form would need its own line here.
template class NodeAnimator<SceneNodeProperty>;
template class NodeAnimator<SceneNodePropertyPrimitive>;

// ---- editor model animator

ModelAnimator::ModelAnimator(ModelNodeProperty* track, _sModelNode* node)
    : TransformAnimator(track, node), _pModelNodeProperty(track), _pModel(modelOf(node)) {
  if (_pModel != nullptr) _pModel->enableFilterColor(true);
}

void ModelAnimator::clone(NodeAnimator* destination, _sSceneNode* node) const {
  TransformAnimator::clone(destination, node);
  // The cast is unchecked: the destination must really be a ModelAnimator. The base call before it
  // accepts null, hence the test afterwards.
  auto* to = static_cast<ModelAnimator*>(destination);
  if (to == nullptr) return;
  to->_pModelNodeProperty = _pModelNodeProperty;
  to->_pModel = modelOf(node);
  if (to->_pModel != nullptr) to->_pModel->enableFilterColor(true);
}

// ---- compact model animator

namespace {

// Enters, in order, every track whose name the model resolves, up to the
// table's room.
template <typename TrackT, typename Lookup>
u16 bindByName(const palvoren::Vector<TrackT>& tracks, u32 handlers, Lookup&& lookup,
               std::vector<const TrackT*>& trackTable, std::vector<s32>& handlerTable) {
  // A negative size counts as 0. With 5 tracks and 3 handlers the room is 3, and the loop stops at
  // the third match even if later names would resolve too.
  const u32 room = std::min(static_cast<u32>(std::max(tracks.getSize(), 0)), handlers);
  trackTable.reserve(room);
  handlerTable.reserve(room);
  for (s32 i = 0; i < tracks.getSize() && trackTable.size() < room; ++i) {
    const s32 handler = lookup(tracks[i]._name.c_str());
    if (handler == -1) continue;
    // Both tables grow together, so one index gives a track and its handler. The stored address
    // points into the database's vector, whose elements must stay in place while the animator is
    // in use.
    trackTable.push_back(&tracks[i]);
    handlerTable.push_back(handler);
  }
  return static_cast<u16>(trackTable.size());
}

}  // namespace

ModelAnimatorPrimitive::ModelAnimatorPrimitive(const SceneNodePropertyPrimitive* track, _sModelNode* node,
                                               const AnimDatabase* database)
    : TransformAnimatorPrimitive(track, node), _pModel(modelOf(node)) {
  // Leaving here keeps both bind numbers at 0 and the tables empty, so later material updates have
  // nothing to walk.
  if (_pModel == nullptr || database == nullptr) return;
  const ov::_sSerial::_sShapeHeader* header = _pModel->getShapeHeader();
  // Without a shape header the room is 0 and no track gets bound.
  const u32 colorHandlers = header != nullptr ? static_cast<u32>(header->stateNameList.getSize()) : 0;
  const u32 uvHandlers = header != nullptr ? static_cast<u32>(header->textureNameList.getSize()) : 0;
  const _sModel* model = _pModel;
  _colorBindNumber =
      bindByName(database->_materialColorPrimitiveVector, colorHandlers,
                 [model](const char* name) { return model->getColorHandler(name); }, _pColorPropertyArray,
                 _pColorHandlerArray);
  _textureBindNumber =
      bindByName(database->_texturePrimitiveVector, uvHandlers,
                 [model](const char* name) { return model->getUVHandler(name); }, _pTexturePropertyArray,
                 _pUVHandlerArray);
}

void ModelAnimatorPrimitive::update(float frame, bool mirror, const SkeletonFilter* filter) {
  TransformAnimatorPrimitive::update(frame, mirror, filter);
  // Runs even if the node update returned early for a null track, since materials depend just on
  // the model and the tables.
  updateMaterials(frame);
}

void ModelAnimatorPrimitive::updateMaterials(float frame) {
  if (_pModel == nullptr) return;
  for (u16 i = 0; i < _colorBindNumber; ++i) {
    const MaterialColorPropertyPrimitive& track = *_pColorPropertyArray[i];
    const s32 handler = _pColorHandlerArray[i];
    float alpha;
    track.calcAlpha(alpha, frame);
    // Converted once, then used twice: set alone for the handler and packed into each of the four
    // colours that follow.
    const u8 a = channelByte(alpha);
    _pModel->setAlphaByHandler(a, handler);
    _sVector3d rgb;
    track.calcDiffuseColor(rgb, frame);
    _pModel->setDiffuseColorByHandler(colorOf(a, rgb), handler);
    track.calcAmbientColor(rgb, frame);
    _pModel->setAmbientColorByHandler(colorOf(a, rgb), handler);
    track.calcSpecularColor(rgb, frame);
    _pModel->setSpecularColorByHandler(colorOf(a, rgb), handler);
    track.calcConstantColor(rgb, frame);
    _pModel->setConstantColorByHandler(colorOf(a, rgb), handler);
  }
  for (u16 i = 0; i < _textureBindNumber; ++i) {
    _sVector2d offset;
    _pTexturePropertyArray[i]->calcUVOffset(offset, frame);
    _pModel->setUVOffsetByHandler(offset, _pUVHandlerArray[i]);
  }
}

void ModelAnimatorPrimitive::clone(NodeAnimator* destination, _sSceneNode* node) const {
  TransformAnimatorPrimitive::clone(destination, node);
  auto* to = static_cast<ModelAnimatorPrimitive*>(destination);
  if (to == nullptr) return;
  // The model is fetched afresh but the handler numbers are copied without a new name lookup, so
  // the new node's model must number its handlers as the source's does.
  to->_pModel = modelOf(node);
  to->_colorBindNumber = _colorBindNumber;
  to->_textureBindNumber = _textureBindNumber;
  to->_pColorPropertyArray = _pColorPropertyArray;
  to->_pColorHandlerArray = _pColorHandlerArray;
  to->_pTexturePropertyArray = _pTexturePropertyArray;
  to->_pUVHandlerArray = _pUVHandlerArray;
}

}  // namespace ixo
