/*
 * Plays one animation database on one scene object: tracks are bound to nodes and to the attached
 * camera, then evaluated at a frame that moves on with each update. Construction picks the editor
 * or the compact form of the node tracks, makes an animator per bound node and leaves the object
 * in its frame 0 pose. The animator arrays own the animators, while the maps beside them hold
 * plain pointers for lookup by node. While playing, update() evaluates the current frame, advances
 * it and then settles the play state, which may take the animation off the owner's playing list.
 * Compact animators are sampled in groups that are cached and refreshed when the array or the
 * shared sample tables change.
 */
#include "anim/Animation.h"

#include <algorithm>

#include "anim/AnimDatabase.h"
#include "anim/Libixo.h"
#include "anim/RotationSampleTable.h"
#include "anim/SceneObject.h"
#include "engine/core/Debug.h"
#include "engine/database/Bone.h"
#include "engine/runtime/System.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/scene/Tree.h"

namespace ixo {

using ov::_sModelNode;
using ov::_sNode;
using ov::_sSceneNode;
using ov::_sTree;
using ov::_sSerial::_sMatrix34;

namespace {

// A half turn about Y with the single-precision cosine and sine of pi.
constexpr _sMatrix34 kHalfTurnY{{{-1.0f, 0.0f, -8.742278e-08f, 0.0f},
                                 {0.0f, 1.0f, 0.0f, 0.0f},
                                 {8.742278e-08f, 0.0f, -1.0f, 0.0f}}};

// Accepts null, so the result of a tree lookup can be passed straight in; a node of another type
// also comes back as null.
_sSceneNode* asSceneNode(_sNode* node) {
  return node != nullptr && node->hasType(_sNode::TYPE_SCENE_NODE) ? static_cast<_sSceneNode*>(node) : nullptr;
}

// A missing owner counts as having no trees, so the loops and bound checks built on this need no
// null test of their own.
u32 treeCount(const SceneObject* owner) { return owner != nullptr ? owner->_treeNumber : 0; }

// How many nodes of the tree carry the name.
u32 nameCount(const _sTree* tree, const char* name) {
  if (tree == nullptr || !tree->pNameCountMap) return 0;
  const auto entry = tree->pNameCountMap->find(name);
  // The map holds one less than the number of nodes: an entry of 0 stands for one node, hence the
  // + 1. A name without an entry counts 0.
  return entry != tree->pNameCountMap->end() ? entry->second + 1 : 0;
}

// The occurrence-th node of the name, counting the trees' nodes of that name
// tree by tree; only a scene node counts as found.
_sSceneNode* findOccurrence(const SceneObject* owner, const char* name, u32 occurrence, u32& outTree) {
  if (name == nullptr) return nullptr;
  for (u32 t = 0; t < treeCount(owner); ++t) {
    const _sTree* tree = owner->_pTreeArray[t];
    const u32 count = nameCount(tree, name);
    if (occurrence < count) {
      // The occurrence falls in this tree, so the search ends here even if the node is not a scene
      // node; outTree is then left as the caller set it.
      _sSceneNode* node = asSceneNode(tree->getNodeByName(name, occurrence));
      if (node != nullptr) outTree = t;
      return node;
    }
    // Makes the occurrence relative to the next tree. With 2 nodes of the name in tree 0 and 3 in
    // tree 1, occurrence 3 becomes 1 and picks the second such node of tree 1.
    occurrence -= count;
  }
  return nullptr;
}

// Gives a string without text the key "", since a null pointer could not become a std::string key.
const char* nameOf(const palvoren::String& name) { return name.c_str() != nullptr ? name.c_str() : ""; }

// Finds, for the nodes of a source scene object's trees, the node of the same
// index in the corresponding tree of a copy. Asked in walk order, each search
// walks on from the last node found, wrapping to the root.
class CopyNodeFinder {
 public:
  // Both objects are borrowed and must outlive the finder.
  CopyNodeFinder(const SceneObject* from, const SceneObject* to) : m_from(from), m_to(to) {}

  // Matches by tree index and node index, not by name, so nodes that share a name stay apart. Null
  // when the source is null, its tree has no counterpart or no node there has the index.
  _sSceneNode* find(const _sSceneNode* source) {
    if (source == nullptr) return nullptr;
    const u32 t = treeOf(source);
    if (t >= treeCount(m_to)) return nullptr;
    _sTree* tree = m_to->_pTreeArray[t];
    if (tree == nullptr || tree->pRoot == nullptr) return nullptr;
    // A remembered node is of use only in its own tree; a change of tree starts again at the root.
    // The loop ends once it is back at the start, so a failed search looks at each node once.
    _sNode* start = t == m_lastTree && m_last != nullptr ? m_last : tree->pRoot;
    _sNode* n = start;
    do {
      if (n->ulNodeIndex == source->ulNodeIndex) {
        // The position is remembered even when the node is not a scene node and the answer is
        // null, so the next search still goes on from here.
        m_lastTree = t;
        m_last = n;
        return asSceneNode(n);
      }
      n = n->getNext();
      if (n == nullptr) n = tree->pRoot;
    } while (n != start);
    return nullptr;
  }

 private:
  // The index of the source tree holding the node; past the trees when none.
  u32 treeOf(const _sSceneNode* source) const {
    const u32 count = treeCount(m_from);
    // With a single source tree the climb to the root is spared, and the node is taken to belong
    // to that tree.
    if (count == 1) return 0;
    const _sNode* root = source;
    while (root->getParent() != nullptr) root = root->getParent();
    for (u32 t = 0; t < count; ++t) {
      if (m_from->_pTreeArray[t] != nullptr && m_from->_pTreeArray[t]->pRoot == root) return t;
    }
    // The largest u32 is never below a tree count, so the range check in find turns it into a null
    // result.
    return ~0u;
  }

  const SceneObject* m_from;
  const SceneObject* m_to;
  // Equals no index that passes the range check, so the first search begins at a root.
  u32 m_lastTree = ~0u;
  _sNode* m_last = nullptr;
};

// Copies node animators of one form onto the copy's nodes, each as a new
// animator of its source's kind.
template <typename Base, typename Model>
u16 cloneNodeAnimators(const std::vector<std::unique_ptr<Base>>& from, std::vector<std::unique_ptr<Base>>& to,
                       NodeAnimatorIndex<Base>& map, CopyNodeFinder& finder) {
  to.reserve(from.size());
  for (const std::unique_ptr<Base>& source : from) {
    _sSceneNode* node = finder.find(source->getSceneNode());
    // A node without a counterpart gets no animator, which is why the caller takes its count from
    // the result and not from the source.
    if (node == nullptr) continue;
    // The concrete kind has to be chosen before clone fills the object in; copying a model
    // animator into a plain Base would drop its model part.
    std::unique_ptr<Base> copy =
        dynamic_cast<const Model*>(source.get()) != nullptr ? std::make_unique<Model>() : std::make_unique<Base>();
    source->clone(copy.get(), node);
    // Entered before the move, which leaves copy null. The animator itself stays at its address,
    // so the map's pointer remains good.
    map.emplace(node, copy.get());
    to.push_back(std::move(copy));
  }
  return static_cast<u16>(to.size());
}

}  // namespace

// Switches updateFrame from a fixed step per call to a step measured in elapsed time, for all
// animations at once. An fps of 0 asks for the rate to be derived from the display interval; the
// rate in force is returned.
u16 Environment::dependOnTime(u16 fps) {
  if (fps == 0) {
    // No retrace count (0) counts as one retrace per frame.
    const u32 retraces = ov::_sSystem::ulIntervalCount != 0 ? ov::_sSystem::ulIntervalCount : 1;
    // Integer division of 60 retraces a second: an interval of 2 gives 30 frames a second.
    fps = static_cast<u16>(60 / retraces);
  }
  _framePerSecond = fps;
  _updateMode = 1;
  return fps;
}

// ---- construction

Animation::Animation(SceneObject* owner, AnimDatabase* database, u32 id, bool byName, bool mirror) {
  initialize(owner, database, id, byName, mirror, nullptr);
}

// The table serves compact tracks only. A database with editor tracks ignores it and binds by
// position, or by swapped names when mirrored. With a table, mirror does not change which nodes
// bind, only how they are evaluated.
Animation::Animation(SceneObject* owner, AnimDatabase* database, u32 id, const MatchingTableElement* table,
                     bool mirror) {
  initialize(owner, database, id, false, mirror, table);
}

Animation::~Animation() = default;

// The order matters: the track counts are set before the binders that read them, and the default
// pose comes last because it runs the finished animators. A null database is accepted and yields
// an animation without tracks.
void Animation::initialize(SceneObject* owner, AnimDatabase* database, u32 id, bool byName, bool mirror,
                           const MatchingTableElement* table) {
  _pSceneObject = owner;
  _pAnimDatabase = database;
  _id = static_cast<u16>(id);
  _bSwapLR = mirror;
  if (database != nullptr && database->_pSceneProperty != nullptr) {
    _frameCount = static_cast<u16>(database->_pSceneProperty->_frameNumber);
  }

  const s32 editorTracks = database != nullptr ? database->_sceneNodePropertyVector.getSize() : 0;
  const s32 compactTracks = database != nullptr ? database->_sceneNodePrimitiveVector.getSize() : 0;
  // The editor form wins when a file carries both: 40 editor and 60 compact tracks give 40, and
  // the compact ones are not bound. The number also caps the animator array, see roomLeft.
  _nodeTrackNumber = static_cast<u16>(editorTracks > 0 ? editorTracks : std::max(compactTracks, 0));
  u32 bound = 0;
  if (editorTracks > 0) {
    _pTransformAnimatorArray.reserve(_nodeTrackNumber);
    bound = mirror ? initializeTransformAnimatorSwapLR() : initializeTransformAnimator(byName);
  } else if (compactTracks > 0) {
    _pPrimitiveAnimatorArray.reserve(_nodeTrackNumber);
    if (table != nullptr) {
      bound = initializeTransformAnimatorFromMatchingTable(table);
    } else {
      bound = mirror ? initializeTransformAnimatorSwapLRFromPrimitive() : initializeTransformAnimatorFromPrimitive(byName);
    }
  }
  _animatorNumber = static_cast<u16>(bound);

  const s32 cameras = database != nullptr ? database->_cameraPropertyVector.getSize() : 0;
  // The count is a byte: camera tracks past the 255th are not driven.
  _cameraPropertyNumber = static_cast<u8>(std::clamp(cameras, 0, 255));
  // Reads _cameraPropertyNumber, so the clamp above has to come first. Null tracks are passed
  // over, so this count can be the smaller of the two.
  _cameraAnimatorNumber = static_cast<u8>(initializeCameraAnimator());

  if (database != nullptr && database->_customParameterSetVector.getSize() > 0) {
    _pCustomParameterSetMap = std::make_unique<CustomParameterSetMap>();
    for (s32 i = 0; i < database->_customParameterSetVector.getSize(); ++i) {
      CustomParameterSetProperty* property = database->_customParameterSetVector[i];
      if (property == nullptr) continue;
      const char* name = nameOf(property->_name);
      // The first set of a name stays; a later one of the same name is skipped before anything is
      // built for it.
      if (_pCustomParameterSetMap->find(name) != _pCustomParameterSetMap->end()) continue;
      _pCustomParameterSetMap->emplace(name, std::make_unique<CustomParameterSet>(property));
    }
  }

  _startFrame = 0.0f;
  // The end is exclusive: with 30 frames it is 30, and setCurrentFrame treats 29 as the last frame
  // to play.
  _endFrame = static_cast<f32>(_frameCount);
  setDefaultData();
}

// Every track drives the one camera attached to the scene manager at this moment; a camera
// attached later is not picked up here. Without an owner or a scene manager the animators are
// still made, with a null camera.
u32 Animation::initializeCameraAnimator() {
  _pCameraAnimatorArray.clear();
  ov::_sCamera* camera = nullptr;
  if (_pSceneObject != nullptr && _pSceneObject->_pSceneManager != nullptr) {
    camera = _pSceneObject->_pSceneManager->getAttachedCamera();
  }
  if (_pAnimDatabase == nullptr) return 0;
  const s32 tracks = std::min<s32>(_cameraPropertyNumber, _pAnimDatabase->_cameraPropertyVector.getSize());
  for (s32 i = 0; i < tracks; ++i) {
    CameraProperty* track = _pAnimDatabase->_cameraPropertyVector[i];
    if (track != nullptr) _pCameraAnimatorArray.push_back(std::make_unique<CameraAnimator>(track, camera));
  }
  return static_cast<u32>(_pCameraAnimatorArray.size());
}

// ---- searches and binding

std::string Animation::swapLR(const char* name) {
  // Only a closing "_L" or "_R" in capitals is exchanged: "arm_L" becomes "arm_R", while "armL"
  // and "arm_l" come back unchanged. Null gives an empty string.
  std::string swapped = name != nullptr ? name : "";
  const size_t n = swapped.size();
  if (n >= 2 && swapped[n - 2] == '_') {
    if (swapped[n - 1] == 'R') {
      swapped[n - 1] = 'L';
    } else if (swapped[n - 1] == 'L') {
      swapped[n - 1] = 'R';
    }
  }
  return swapped;
}

// The index runs over scene nodes only and straight through all trees: if tree 0 has 3 scene
// nodes, index 4 is the second scene node of tree 1. The positional binding of editor tracks
// counts differently, taking in other nodes and starting anew in each tree. outTree is written
// only on success.
_sSceneNode* Animation::searchSceneNode(const SceneObject* owner, u32 trackIndex, const SceneNodePropertyPrimitive*,
                                        u32& outTree) {
  u32 left = trackIndex;
  for (u32 t = 0; t < treeCount(owner); ++t) {
    for (_sNode* n = owner->_pTreeArray[t]->pRoot; n != nullptr; n = n->getNext()) {
      if (!n->hasType(_sNode::TYPE_SCENE_NODE)) continue;
      if (left == 0) {
        outTree = t;
        return static_cast<_sSceneNode*>(n);
      }
      --left;
    }
  }
  return nullptr;
}

// The track's _sameNameIndex tells apart nodes that share a name, counted across the trees in
// order.
_sSceneNode* Animation::searchSceneNodeByName(const SceneObject* owner, const SceneNodePropertyPrimitive* track,
                                              u32& outTree) {
  if (track == nullptr) return nullptr;
  return findOccurrence(owner, track->_name.c_str(), track->_sameNameIndex, outTree);
}

// Only the name is swapped, the occurrence index is kept: the second "arm_L" track looks for the
// second "arm_R" node.
_sSceneNode* Animation::searchSceneNodeSwapLR(const SceneObject* owner, const SceneNodePropertyPrimitive* track,
                                              u32& outTree) {
  if (track == nullptr) return nullptr;
  const std::string name = swapLR(track->_name.c_str());
  return findOccurrence(owner, name.c_str(), track->_sameNameIndex, outTree);
}

// Keeps the array within one place per track. Editor binding that visits every tree can ask for
// more: 20 tracks over two trees of 15 scene nodes each would bind 30 by position, and the 21st is
// refused. A caller ends its binding on false, as later nodes would be refused too.
bool Animation::roomLeft(size_t used) {
  if (used < _nodeTrackNumber) return true;
  ov::_sDebug::putConsole("[Animation] err: more nodes bind than the %u places of the animator array; binding stops.",
                          static_cast<u32>(_nodeTrackNumber));
  return false;
}

// False means only that the array is full. Mirrored binding passes allowModel as false and so
// makes plain transform animators even for model nodes.
bool Animation::bindEditor(SceneNodeProperty* property, _sSceneNode* node, bool allowModel) {
  if (!roomLeft(_pTransformAnimatorArray.size())) return false;
  ModelNodeProperty* model = allowModel ? ModelNodeProperty::dynamicCast(property) : nullptr;
  // A model track drives a model only on a model node; elsewhere it moves the node.
  std::unique_ptr<TransformAnimator> animator;
  if (model != nullptr && node->hasType(_sNode::TYPE_MODEL_NODE)) {
    animator = std::make_unique<ModelAnimator>(model, static_cast<_sModelNode*>(node));
  } else {
    animator = std::make_unique<TransformAnimator>(property, node);
  }
  // The map entry must be made before the move empties the pointer. The array owns the animator;
  // the map merely refers to it.
  _pAnimatorMap.emplace(node, animator.get());
  _pTransformAnimatorArray.push_back(std::move(animator));
  return true;
}

// Here the node's type alone decides for a model animator, whereas bindEditor also asks for a
// model track.
bool Animation::bindCompact(const SceneNodePropertyPrimitive* track, _sSceneNode* node, bool allowModel) {
  if (!roomLeft(_pPrimitiveAnimatorArray.size())) return false;
  std::unique_ptr<TransformAnimatorPrimitive> animator;
  if (allowModel && node->hasType(_sNode::TYPE_MODEL_NODE)) {
    animator = std::make_unique<ModelAnimatorPrimitive>(track, static_cast<_sModelNode*>(node), _pAnimDatabase);
  } else {
    animator = std::make_unique<TransformAnimatorPrimitive>(track, node);
  }
  _pPrimitiveAnimatorMap.emplace(node, animator.get());
  _pPrimitiveAnimatorArray.push_back(std::move(animator));
  return true;
}

// By name, a track finds at most one node over all trees. By position, the k-th track drives the
// k-th node of every tree, so one track can end up with several animators.
u32 Animation::initializeTransformAnimator(bool byName) {
  if (_pAnimDatabase == nullptr) return 0;
  auto& properties = _pAnimDatabase->_sceneNodePropertyVector;
  if (byName) {
    for (s32 i = 0; i < properties.getSize(); ++i) {
      SceneNodeProperty* property = properties[i];
      if (property == nullptr) continue;
      u32 tree = 0;
      _sSceneNode* node = findOccurrence(_pSceneObject, property->_name.c_str(), property->_sameNameIndex, tree);
      if (node != nullptr && !bindEditor(property, node, true)) break;
    }
    return static_cast<u32>(_pTransformAnimatorArray.size());
  }
  // Every tree from its own position 0: all nodes count, scene nodes bind.
  const u32 places = std::min<u32>(_nodeTrackNumber, static_cast<u32>(std::max(properties.getSize(), 0)));
  for (u32 t = 0; t < treeCount(_pSceneObject); ++t) {
    // Position k also advances over nodes that are not scene nodes and over null tracks, so a
    // skipped place does not shift the tracks behind it.
    u32 k = 0;
    for (_sNode* n = _pSceneObject->_pTreeArray[t]->pRoot; n != nullptr && k < places; n = n->getNext(), ++k) {
      SceneNodeProperty* property = properties[static_cast<s32>(k)];
      _sSceneNode* node = asSceneNode(n);
      if (node == nullptr || property == nullptr) continue;
      if (!bindEditor(property, node, true)) return static_cast<u32>(_pTransformAnimatorArray.size());
    }
  }
  return static_cast<u32>(_pTransformAnimatorArray.size());
}

// Looks up each swapped name in every tree, so a track can bind once per tree. The track's
// _sameNameIndex is not consulted here, unlike in the compact form.
u32 Animation::initializeTransformAnimatorSwapLR() {
  if (_pAnimDatabase == nullptr) return 0;
  auto& properties = _pAnimDatabase->_sceneNodePropertyVector;
  for (u32 t = 0; t < treeCount(_pSceneObject); ++t) {
    const _sTree* tree = _pSceneObject->_pTreeArray[t];
    for (s32 i = 0; i < properties.getSize(); ++i) {
      SceneNodeProperty* property = properties[i];
      if (property == nullptr) continue;
      _sSceneNode* node = asSceneNode(tree->getNodeByName(swapLR(property->_name.c_str()).c_str()));
      if (node != nullptr && !bindEditor(property, node, false)) return static_cast<u32>(_pTransformAnimatorArray.size());
    }
  }
  return static_cast<u32>(_pTransformAnimatorArray.size());
}

// Each track binds at most one node. Two tracks may still reach the same node by name, which is
// the case updateCompact has to watch for.
u32 Animation::initializeTransformAnimatorFromPrimitive(bool byName) {
  if (_pAnimDatabase == nullptr) return 0;
  const auto& tracks = _pAnimDatabase->_sceneNodePrimitiveVector;
  for (s32 k = 0; k < tracks.getSize(); ++k) {
    u32 tree = 0;
    _sSceneNode* node = byName ? searchSceneNodeByName(_pSceneObject, &tracks[k], tree)
                               : searchSceneNode(_pSceneObject, static_cast<u32>(k), &tracks[k], tree);
    if (node != nullptr && !bindCompact(&tracks[k], node, true)) break;
  }
  return static_cast<u32>(_pPrimitiveAnimatorArray.size());
}

// Unlike its editor counterpart, this binds a track to one node over all trees, honours the
// occurrence index and lets model nodes have model animators.
u32 Animation::initializeTransformAnimatorSwapLRFromPrimitive() {
  if (_pAnimDatabase == nullptr) return 0;
  const auto& tracks = _pAnimDatabase->_sceneNodePrimitiveVector;
  for (s32 k = 0; k < tracks.getSize(); ++k) {
    u32 tree = 0;
    _sSceneNode* node = searchSceneNodeSwapLR(_pSceneObject, &tracks[k], tree);
    if (node != nullptr && !bindCompact(&tracks[k], node, true)) break;
  }
  return static_cast<u32>(_pPrimitiveAnimatorArray.size());
}

// The table runs parallel to the compact tracks: entry k belongs to track k, so it must have at
// least as many entries as there are tracks; no length is passed to check. An entry with a null
// name leaves its track unbound. Model animators are not made, so no materials are driven this
// way.
u32 Animation::initializeTransformAnimatorFromMatchingTable(const MatchingTableElement* table) {
  if (_pAnimDatabase == nullptr || table == nullptr) return 0;
  const auto& tracks = _pAnimDatabase->_sceneNodePrimitiveVector;
  for (s32 k = 0; k < tracks.getSize(); ++k) {
    const MatchingTableElement& entry = table[k];
    if (entry._nodeName == nullptr) continue;
    if (entry._treeIndex >= treeCount(_pSceneObject)) {
      ov::_sDebug::putConsole("[Animation] err: matching table entry %d names tree %u of %u; skipped.",
                              static_cast<int>(k), entry._treeIndex, treeCount(_pSceneObject));
      continue;
    }
    _sSceneNode* node = asSceneNode(_pSceneObject->_pTreeArray[entry._treeIndex]->getNodeByName(entry._nodeName));
    if (node != nullptr && !bindCompact(&tracks[k], node, false)) break;
  }
  return static_cast<u32>(_pPrimitiveAnimatorArray.size());
}

// ---- play control

void Animation::start(PLAY_MODE mode, float frame) {
  // PLAY_KEEP keeps the mode of the previous run.
  if (mode != PLAY_KEEP) _playMode = mode;
  _state = STATE_PLAY;
  // Exactly 0 stands for "from the start": with a start frame of 5, a frame of 0 begins at 5 and a
  // frame of 8 begins at 8.
  _currentFrame = frame == 0.0f ? _startFrame : frame;
  // Restarts the clock, so the first time-based step does not include the time before the start.
  _lastTime = ov::_sSystem::getFrameTime();
  // Poses the object at frame 0 whatever frame was asked for; the chosen frame shows with the next
  // update.
  setDefaultData();
  if (_pSceneObject != nullptr) _pSceneObject->addPlayingAnimation(this);
}

// The frame is stored as given, without the range handling of setCurrentFrame, and no pose is
// evaluated for it.
void Animation::stop(float frame) {
  _currentFrame = frame;
  _state = STATE_STOP;
  if (_pSceneObject != nullptr) _pSceneObject->removePlayingAnimation(this, 0);
}

// Leaves _currentFrame alone, so restart goes on from the same place.
void Animation::suspend() {
  _state = STATE_SUSPEND;
  if (_pSceneObject != nullptr) _pSceneObject->removePlayingAnimation(this, 0);
}

void Animation::restart() {
  if (_state != STATE_SUSPEND) return;
  _state = STATE_PLAY;
  // Without this, time-based playback would jump ahead by the length of the pause.
  _lastTime = ov::_sSystem::getFrameTime();
  if (_pSceneObject != nullptr) _pSceneObject->addPlayingAnimation(this);
}

// Frames from start to end - 1 are taken as they are. Others set _bOutOfRange, even when a loop
// brings them back into range, and the flag stays until a frame in range is set.
void Animation::setCurrentFrame(float f) {
  const float s = _startFrame;
  const float e = _endFrame;
  const float last = e - 1.0f;
  const bool loop = _playMode == PLAY_LOOP;
  if (f >= s && f <= last) {
    _currentFrame = f;
    _bOutOfRange = false;
    return;
  }
  _bOutOfRange = true;
  if (f > last) {
    if (loop) {
      float wrapped = f - e + s;
      // Covers the stretch between the last frame and the end. With start 0 and end 30, frame 30
      // wraps to 0 directly, but 29.25 would give -0.75 and is mapped to 0.25 instead.
      if (wrapped < s) wrapped = s + (f - last);
      // One wrap is made, not a full modulo: with 30 frames, frame 100 gives 70 and is then held
      // at 29.
      _currentFrame = std::min(wrapped, last);
    } else {
      _currentFrame = last;
    }
  } else if (loop) {
    // Backward play re-enters from the far end: with start 0 and last frame 29, frame -2 becomes
    // 27.
    _currentFrame = last + (f - s);
  } else {
    // Kept below the start on purpose of the state check: updateState ends a PLAY_ONCE run when it
    // sees a frame before _startFrame.
    _currentFrame = f;
  }
}

void Animation::updateFrame() {
  if (_state != STATE_PLAY && _state != STATE_BLEND) return;
  const u32 now = ov::_sSystem::getFrameTime();
  float step = _speed;
  if (Environment::_updateMode != 0 && _state != STATE_BLEND) {
    // Milliseconds to frames: 50 ms at 30 frames a second and speed 1 give a step of 1.5. A
    // blending animation keeps the fixed step of _speed.
    step = static_cast<float>(now - _lastTime) / 1000.0f * static_cast<float>(Environment::_framePerSecond) * _speed;
  }
  // Refreshed in the fixed-step mode as well, so that switching to elapsed time during play does
  // not produce one huge step.
  _lastTime = now;
  setCurrentFrame(_currentFrame + step);
}

void Animation::updateState() {
  // The test against end - 1 matches the frame at which setCurrentFrame holds a run that does not
  // loop; the second half catches play that runs backward.
  if (_playMode == PLAY_ONCE && (_currentFrame >= _endFrame - 1.0f || _currentFrame < _startFrame)) {
    _state = STATE_STOP;
    if (_pSceneObject != nullptr) _pSceneObject->removePlayingAnimation(this, 0);
  }
  // Blending lasts for a single update and then becomes a suspension, from which restart can
  // resume. An animation just stopped above is no longer in this state and stays stopped.
  if (_state == STATE_BLEND) {
    _state = STATE_SUSPEND;
    if (_pSceneObject != nullptr) _pSceneObject->removePlayingAnimation(this, 0);
  }
}

// ---- evaluation

const SkeletonFilter* Animation::filter() const {
  return _pSceneObject != nullptr ? _pSceneObject->_pSkeletonFilter : nullptr;
}

// Evaluates in STATE_PLAY only; in any other state neither the pose nor the current frame changes.
// The frame is used as given, without wrapping or clamping.
void Animation::update(float frame) {
  if (_state != STATE_PLAY) return;
  _currentFrame = frame;
  for (const std::unique_ptr<CameraAnimator>& camera : _pCameraAnimatorArray) {
    if (camera->hasAnim()) camera->update(frame);
  }
  const SkeletonFilter* skeletonFilter = filter();
  for (const std::unique_ptr<TransformAnimator>& animator : _pTransformAnimatorArray) {
    animator->update(frame, _bSwapLR, skeletonFilter);
  }
  updateCompact(frame);
  // Comes after _currentFrame has been set, as it takes the frame from there and not from an
  // argument.
  updateCustomParameterSet();
}

// Rebuilds everything derived from the compact array. The side arrays run parallel to it, so index
// k means the same animator in all of them.
void Animation::groupAnimators() const {
  // Read before the grouping, so that tables made while it runs still count as new at the next
  // readyGroups.
  _groupedTables = RotationSampleTable::generation();
  _groupedLanes = KeyRangeTable<3>::generation();
  _poseGroups = groupPoseSamplers(_pPrimitiveAnimatorArray);
  _modelAnimator.assign(_pPrimitiveAnimatorArray.size(), 0);
  _posedNodes.assign(_pPrimitiveAnimatorArray.size(), nullptr);
  _posedNodeIndices.assign(_pPrimitiveAnimatorArray.size(), 0);
  for (size_t k = 0; k < _pPrimitiveAnimatorArray.size(); ++k) {
    const TransformAnimatorPrimitive* animator = _pPrimitiveAnimatorArray[k].get();
    // Noted once here, so that updateCompact needs no dynamic_cast per animator and frame.
    _modelAnimator[k] = dynamic_cast<const ModelAnimatorPrimitive*>(animator) != nullptr;
    // An animator without a track or node keeps a null node and index 0 in the side arrays.
    if (animator->_pTrack == nullptr || animator->_pSceneNode == nullptr) continue;
    _posedNodes[k] = animator->_pSceneNode;
    _posedNodeIndices[k] = animator->_pSceneNode->ulNodeIndex;
  }
  // Address and size together are the mark by which readyGroups recognises the array it grouped.
  _groupedArray = _pPrimitiveAnimatorArray.data();
  _groupedCount = _pPrimitiveAnimatorArray.size();
}

// Must run before _poseGroups or _modelAnimator is read. A changed array calls for new groups; if
// only the shared tables have moved on, the groups stand and just their table references are taken
// again.
void Animation::readyGroups() const {
  if (_groupedArray != _pPrimitiveAnimatorArray.data() || _groupedCount != _pPrimitiveAnimatorArray.size()) {
    groupAnimators();
    return;
  }
  // Read before retaking: a table made meanwhile is seen at the next call.
  const u64 tables = RotationSampleTable::generation();
  const u64 lanes = KeyRangeTable<3>::generation();
  if (tables == _groupedTables && lanes == _groupedLanes) return;
  retakeCurveTables(_poseGroups);
  _groupedTables = tables;
  _groupedLanes = lanes;
}

// Samples into the caller's buffer and leaves the nodes alone; it needs one place per compact
// animator, indexed as the array is. The null check is essential, because runPoseGroups takes null
// poses as the order to write the nodes themselves.
void Animation::samplePoses(float frame, bool mirror, const SkeletonFilter* filter, NodePose* poses) const {
  if (poses == nullptr) return;
  runPoseGroups(frame, mirror, filter, poses);
}

void Animation::runPoseGroups(float frame, bool mirror, const SkeletonFilter* filter, NodePose* poses) const {
  readyGroups();
  for (PoseGroup& group : _poseGroups) {
    group.sample(_pPrimitiveAnimatorArray.data(), group.members.data(), group.sources.data(), group.hints.data(),
                 static_cast<u32>(group.members.size()), frame, mirror, filter, poses);
  }
}

void Animation::updateCompact(float frame) {
  const size_t count = _pPrimitiveAnimatorArray.size();
  if (count == 0) return;
  // Nodes take their matrices in array order (of two animators of one node
  // the later one's stays): each group writes its own at once when no node
  // has two animators or one group holds them all; else the poses are
  // sampled first. A model animator's materials touch no node matrix.
  readyGroups();
  // The map has one entry per node, so equal sizes mean that no node is shared. With 50 animators
  // on 49 nodes the map holds 49, and several groups then have to go through the buffer.
  if (_pPrimitiveAnimatorMap.size() == count || _poseGroups.size() <= 1) {
    runPoseGroups(frame, _bSwapLR, filter(), nullptr);
  } else {
    // The buffer only grows, so once it is large enough no frame allocates.
    if (_poses.size() < count) _poses.resize(count);
    runPoseGroups(frame, _bSwapLR, filter(), _poses.data());
    for (size_t k = 0; k < count; ++k) {
      TransformAnimatorPrimitive& animator = *_pPrimitiveAnimatorArray[k];
      if (animator._pTrack == nullptr || animator._pSceneNode == nullptr) continue;
      const NodePose& pose = _poses[k];
      animator.update(pose.translation, pose.rotation, pose.scale);
    }
  }
  for (size_t k = 0; k < count; ++k) {
    if (_modelAnimator[k] == 0) continue;
    // The cast relies on the flag that groupAnimators took from a dynamic_cast of the same
    // element. The skeleton filter is not passed on to the materials.
    static_cast<ModelAnimatorPrimitive&>(*_pPrimitiveAnimatorArray[k]).updateMaterials(frame);
  }
}

// Evaluates before advancing, so the first update after start shows the starting frame itself. A
// blending animation is not evaluated here, but its frame still advances before updateState
// suspends it.
void Animation::update() {
  update(_currentFrame);
  updateFrame();
  updateState();
}

void Animation::updateCustomParameterSet() {
  // The map exists only if the database has custom parameter sets.
  if (!_pCustomParameterSetMap) return;
  for (auto& [name, set] : *_pCustomParameterSetMap) set->_frame = _currentFrame;
}

// Leaves a root without a bone, or one that is not a scene node, as it is. A mirrored animation
// gets the default matrix combined with a half turn about Y.
void Animation::setRootDefault(_sNode* root) const {
  _sSceneNode* node = asSceneNode(root);
  if (node == nullptr || node->pBone == nullptr) return;
  // Written directly: the tree recomputes every world matrix anyway.
  node->mtxL = _bSwapLR ? node->pBone->mtxDefault * kHalfTurnY : node->pBone->mtxDefault;
}

// Works in every play state, unlike update(frame), and leaves _currentFrame alone. Roots are reset
// first, so an animator bound to a root overrides the default matrix with its frame 0 pose.
void Animation::setDefaultData() {
  for (const std::unique_ptr<CameraAnimator>& camera : _pCameraAnimatorArray) camera->update(0.0f);
  for (u32 t = 0; t < treeCount(_pSceneObject); ++t) setRootDefault(_pSceneObject->_pTreeArray[t]->pRoot);
  const SkeletonFilter* skeletonFilter = filter();
  for (const std::unique_ptr<TransformAnimator>& animator : _pTransformAnimatorArray) {
    animator->update(0.0f, _bSwapLR, skeletonFilter);
  }
  updateCompact(0.0f);
}

// The same reset for one node: only a node without a parent gets the root default, and then
// whichever animator drives it is run at frame 0. Its children are not touched.
void Animation::setDefaultData(_sNode* node) {
  if (node == nullptr) return;
  if (node->getParent() == nullptr) setRootDefault(node);
  if (TransformAnimator* animator = getAnimator(node)) animator->update(0.0f, _bSwapLR, filter());
  if (TransformAnimatorPrimitive* animator = getPrimitiveAnimator(node)) animator->update(0.0f, _bSwapLR, filter());
}

// A tree index past the owner's trees is ignored, and a null from the lookup ends in the null
// check of the node overload.
void Animation::setDefaultData(const char* name, u32 treeIndex) {
  if (treeIndex >= treeCount(_pSceneObject)) return;
  setDefaultData(_pSceneObject->_pTreeArray[treeIndex]->getNodeByName(name));
}

void Animation::setDefaultData(u32 nodeIndex, u32 treeIndex) {
  if (treeIndex >= treeCount(_pSceneObject)) return;
  setDefaultData(_pSceneObject->_pTreeArray[treeIndex]->getNode(nodeIndex));
}

// Null when no editor track drives the node; callers rely on that as their test.
TransformAnimator* Animation::getAnimator(const _sNode* node) const {
  return _pAnimatorMap.find(node);
}

TransformAnimatorPrimitive* Animation::getPrimitiveAnimator(const _sNode* node) const {
  return _pPrimitiveAnimatorMap.find(node);
}

// ---- copies

void Animation::clone(Animation* destination, SceneObject* owner) const {
  // Copying onto itself would append to the very arrays being read. Animators are added without
  // clearing, so the destination must come without any of its own. The grouping cache is not
  // copied; the destination builds one for its own array when it is first evaluated.
  if (destination == nullptr || destination == this) return;
  destination->_currentFrame = _currentFrame;
  destination->_speed = _speed;
  destination->_frameCount = _frameCount;
  // Only the state value is copied: a copy of a playing animation is not entered in the new
  // owner's playing list here.
  destination->_state = _state;
  destination->_playMode = _playMode;
  destination->_bOutOfRange = _bOutOfRange;
  destination->_bSwapLR = _bSwapLR;
  // The database is shared, not duplicated, so it has to outlive both animations.
  destination->_pAnimDatabase = _pAnimDatabase;
  destination->_lastTime = _lastTime;
  destination->_startFrame = _startFrame;
  destination->_endFrame = _endFrame;
  destination->_id = _id;
  destination->_nodeTrackNumber = _nodeTrackNumber;
  destination->_pSceneObject = owner;

  // Either form: a source whose node has no counterpart in the copy is left
  // out, so the copy counts the animators it made.
  CopyNodeFinder finder(_pSceneObject, owner);
  destination->_animatorNumber = static_cast<u16>(
      cloneNodeAnimators<TransformAnimator, ModelAnimator>(_pTransformAnimatorArray,
                                                           destination->_pTransformAnimatorArray,
                                                           destination->_pAnimatorMap, finder) +
      cloneNodeAnimators<TransformAnimatorPrimitive, ModelAnimatorPrimitive>(
          _pPrimitiveAnimatorArray, destination->_pPrimitiveAnimatorArray, destination->_pPrimitiveAnimatorMap,
          finder));

  destination->_cameraPropertyNumber = _cameraPropertyNumber;
  for (const std::unique_ptr<CameraAnimator>& camera : _pCameraAnimatorArray) {
    auto copy = std::make_unique<CameraAnimator>();
    camera->clone(copy.get());
    destination->_pCameraAnimatorArray.push_back(std::move(copy));
  }
  destination->_cameraAnimatorNumber = _cameraAnimatorNumber;

  if (_pCustomParameterSetMap) {
    destination->_pCustomParameterSetMap = std::make_unique<CustomParameterSetMap>();
    for (const auto& [name, set] : *_pCustomParameterSetMap) {
      // The new set refers to the same property as its source, and clone then carries over the
      // rest into an object of its own.
      auto copy = std::make_unique<CustomParameterSet>(set->_pCustomParameterSetProperty);
      set->clone(*copy);
      destination->_pCustomParameterSetMap->emplace(name, std::move(copy));
    }
  }
}

}  // namespace ixo
