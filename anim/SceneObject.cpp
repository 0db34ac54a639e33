/*
 * Binds animations to the engine trees of a scene database in numbered slots and turns them into
 * node matrices frame by frame. A frame evaluates the playing animations, lets the blend layers
 * overwrite the nodes of their base animations, then empties the layers, so blend entries have to
 * be added again for the next frame. Entry 0 of a layer gives the starting pose, which later
 * entries change in the order they were added. The slot array owns the animations; the id map,
 * name map, playing set and blend entries only point to them and must drop a pointer when its
 * animation is deleted.
 */
#include "anim/SceneObject.h"

#include <algorithm>

#include "anim/AnimDatabase.h"
#include "anim/PoseBlend.h"
#include "engine/core/Debug.h"
#include "engine/database/SceneDatabase.h"
#include "engine/runtime/System.h"
#include "engine/runtime/scene/Tree.h"

namespace ixo {

namespace {

constexpr u32 kAllSkeletons = ~0u;
constexpr u32 kMostWeights = 0xFFFF;  // the weight count is 16-bit

// The registry's name of an animation's database ("" when it has none).
std::string nameOf(const Animation* animation) {
  const AnimDatabase* database = animation != nullptr ? animation->_pAnimDatabase : nullptr;
  if (database == nullptr || database->_pSceneProperty == nullptr) return {};
  const char* name = database->_pSceneProperty->_animationName.c_str();
  return name != nullptr ? name : "";
}

}  // namespace

// ---- construction

SceneObject::SceneObject(ov::_sSceneManager* manager, ov::_sSerial::_sSceneDatabase* database, bool perBone,
                         u32 skeletonIndex, u32 slots, u32 layers, u32 entriesPerLayer)
    : _pSceneManager(manager) {
  std::vector<ov::_sSerial::_sSkeleton*> skeletons;
  if (database != nullptr) {
    const s32 count = database->getSkeletonNumber();
    if (skeletonIndex == kAllSkeletons) {
      for (s32 i = 0; i < count; ++i) skeletons.push_back(database->getSkeleton(i));
    } else if (skeletonIndex < static_cast<u32>(count > 0 ? count : 0)) {
      // A negative skeleton count is taken as 0 before the cast above, since as u32 it would
      // become a huge bound and let a nonexistent index through.
      skeletons.push_back(database->getSkeleton(static_cast<s32>(skeletonIndex)));
    }
  }
  _treeNumber = static_cast<u32>(skeletons.size());
  _pTreeArray = new ov::_sTree*[_treeNumber > 0 ? _treeNumber : 1];
  u64 nodes = 0;
  for (u32 i = 0; i < _treeNumber; ++i) {
    _pTreeArray[i] = new ov::_sTree;
    _pTreeArray[i]->initialize(manager, database, skeletons[i]);
    nodes += _pTreeArray[i]->ulNodeNumber;
  }
  // The weight index of a node must fit the 16-bit weight count: trees that
  // would overflow it are not kept.
  if (nodes > kMostWeights) {
    ov::_sDebug::putConsole("[SceneObject] err: the trees hold %llu nodes, more than %u; built without trees.",
                            static_cast<unsigned long long>(nodes), kMostWeights);
    for (u32 i = 0; i < _treeNumber; ++i) {
      _pTreeArray[i]->destroy();
      delete _pTreeArray[i];
    }
    _treeNumber = 0;
    nodes = 0;
  }

  _animationNumber = slots;
  // The trailing parentheses set the slots to null, which is how placeFor recognizes an empty one.
  _pAnimationArray = new Animation*[slots > 0 ? slots : 1]();

  _bBlendPerBone = perBone;
  // Trees of 40 and 25 nodes give 65 weights per entry with perBone. The cast cannot lose
  // anything, because nodes is at most 65535 here or was reset to 0 above.
  _blendRateNumber = perBone ? static_cast<u16>(nodes) : 1;
  _blendLayerNumber = static_cast<u16>(layers);
  _blendEntryNumber = static_cast<u16>(entriesPerLayer);
  // The layers are sized from the u16 members rather than from the arguments, so loops bounded by
  // those members stay inside the vectors.
  _pBlendLayerArray.assign(_blendLayerNumber, std::vector<BlendEntry>(_blendEntryNumber));
  for (std::vector<BlendEntry>& layer : _pBlendLayerArray) {
    for (BlendEntry& entry : layer) entry.rate.assign(_blendRateNumber, 0.0f);
  }
  _pBlendEntryCountArray.assign(_blendLayerNumber, 0);
}

SceneObject::~SceneObject() { destroy(); }

void SceneObject::destroy() {
  // The containers that point to animations are emptied before the animations are deleted, so no
  // dangling pointer is left in them. With the counts at 0 and the arrays null, a second call
  // finds nothing to release, which lets clone() run this on a destination that is already empty.
  _pPlayingAnimationMap.clear();
  _pBlendEntryCountArray.clear();
  _pBlendLayerArray.clear();
  _blendLayerNumber = 0;
  _settingLayer = -1;
  _pName2IdMap.clear();
  _pId2AnimationMap.clear();
  for (u32 i = 0; i < _treeNumber; ++i) {
    _pTreeArray[i]->destroy();
    delete _pTreeArray[i];
  }
  delete[] _pTreeArray;
  _pTreeArray = nullptr;
  _treeNumber = 0;
  for (u32 i = 0; i < _animationNumber; ++i) delete _pAnimationArray[i];
  delete[] _pAnimationArray;
  _pAnimationArray = nullptr;
  _animationNumber = 0;
}

// ---- animations

u32 SceneObject::placeFor(const AnimDatabase* database, u32 id) const {
  if (database == nullptr) return 0;
  if (id == 0) {
    // Scans from slot 0, so a slot emptied by destroyAnimation is reused before higher ones. With
    // slots 1 and 3 taken, id 0 yields 2.
    for (u32 slot = 0; slot < _animationNumber; ++slot) {
      if (_pAnimationArray[slot] == nullptr) return slot + 1;
    }
    ov::_sDebug::putConsole("[SceneObject] err: all %u animation slots are taken; the animation is not added.",
                            _animationNumber);
    return 0;
  }
  // The bound is tested first, and id is not 0 here, so id - 1 is a valid index when the second
  // test reads it. With 4 slots, id 5 is refused as past the slots.
  if (id > _animationNumber || _pAnimationArray[id - 1] != nullptr) {
    ov::_sDebug::putConsole("[SceneObject] err: animation id %u is %s; the animation is not added.", id,
                            id > _animationNumber ? "past the slots" : "taken");
    return 0;
  }
  return id;
}

u32 SceneObject::enter(Animation* animation, u32 id) {
  _pAnimationArray[id - 1] = animation;
  // emplace leaves an existing entry alone, so when two animations share a name, the name keeps
  // leading to the one added first.
  _pName2IdMap.emplace(nameOf(animation), id);
  _pId2AnimationMap.emplace(id, animation);
  return id;
}

u32 SceneObject::addResource(AnimDatabase* database, u32 id, bool byName, bool mirror) {
  // The requested id is replaced by the slot actually chosen before the animation is made, because
  // the constructor receives its final id. The entry into the slot and maps follows once
  // construction is complete.
  id = placeFor(database, id);
  return id != 0 ? enter(new Animation(this, database, id, byName, mirror), id) : 0;
}

u32 SceneObject::addResourceWithTable(AnimDatabase* database, const Animation::MatchingTableElement* table, u32 id,
                                      bool mirror) {
  id = placeFor(database, id);
  return id != 0 ? enter(new Animation(this, database, id, table, mirror), id) : 0;
}

namespace {

enum class Search { kByIndex, kByName, kSwapLR };

void fillMatchingTable(const SceneObject* object, const AnimDatabase* database, Search search,
                       Animation::MatchingTableElement* table) {
  // The table needs room for as many elements as the database has compact tracks, since its length
  // is not passed and cannot be checked here.
  if (database == nullptr || table == nullptr) return;
  const auto& tracks = database->_sceneNodePrimitiveVector;
  for (s32 k = 0; k < tracks.getSize(); ++k) {
    // The search gets a copy of the tree index. It is written back only together with a node, so a
    // track that finds none keeps the index it came with.
    u32 tree = table[k]._treeIndex;
    ov::_sSceneNode* node = nullptr;
    switch (search) {
      case Search::kByIndex:
        node = Animation::searchSceneNode(object, static_cast<u32>(k), &tracks[k], tree);
        break;
      case Search::kByName:
        node = Animation::searchSceneNodeByName(object, &tracks[k], tree);
        break;
      case Search::kSwapLR:
        node = Animation::searchSceneNodeSwapLR(object, &tracks[k], tree);
        break;
    }
    if (node == nullptr) {
      table[k]._nodeName = nullptr;
      continue;
    }
    // The table borrows the node's own string, so it must not be used after the trees are
    // destroyed.
    table[k]._nodeName = node->name.c_str();
    table[k]._treeIndex = tree;
  }
}

}  // namespace

void SceneObject::createMatchingTable(AnimDatabase* database, bool byName, bool mirror,
                                      Animation::MatchingTableElement* table) const {
  // mirror takes precedence: when it is set, byName has no effect.
  fillMatchingTable(this, database, mirror ? Search::kSwapLR : byName ? Search::kByName : Search::kByIndex, table);
}

void SceneObject::createMatchingTableSwapLR(AnimDatabase* database, Animation::MatchingTableElement* table) const {
  fillMatchingTable(this, database, Search::kSwapLR, table);
}

void SceneObject::createMatchingTableByName(AnimDatabase* database, Animation::MatchingTableElement* table) const {
  fillMatchingTable(this, database, Search::kByName, table);
}

void SceneObject::createMatchingTable(AnimDatabase* database, Animation::MatchingTableElement* table) const {
  fillMatchingTable(this, database, Search::kByIndex, table);
}

u32 SceneObject::name2id(const char* name) const {
  // The map's comparator is std::less<>, so it can be searched with a string_view without building
  // a std::string. Null is replaced first, because a string_view must not be built from a null
  // pointer.
  const auto found = _pName2IdMap.find(std::string_view(name != nullptr ? name : ""));
  return found != _pName2IdMap.end() ? found->second : 0;
}

void SceneObject::destroyAnimation(u32 id) {
  if (id == 0 || id > _animationNumber || _pAnimationArray[id - 1] == nullptr) return;
  Animation* animation = _pAnimationArray[id - 1];
  // Another animation of the same name keeps its entry.
  const auto name = _pName2IdMap.find(nameOf(animation));
  // With the same name in slots 1 and 2, the name leads to 1. Destroying 2 therefore leaves the
  // entry in place, while destroying 1 removes it. The name is read through the animation, so this
  // has to precede the delete.
  if (name != _pName2IdMap.end() && name->second == id) _pName2IdMap.erase(name);
  _pId2AnimationMap.erase(id);
  // Nothing may reach the deleted animation at the next update.
  const auto playing = _pPlayingAnimationMap.find(id);
  if (playing != _pPlayingAnimationMap.end() && playing->second == animation) _pPlayingAnimationMap.erase(playing);
  for (std::vector<BlendEntry>& layer : _pBlendLayerArray) {
    for (BlendEntry& entry : layer) {
      // The pointer is set to null instead of removing the entry, so later entries keep their
      // places and the counts stay valid. Every entry is visited, not just the counted ones, so
      // that a per-bone entry still open is covered too. The blend loops skip a null entry, and a
      // null base makes updateBlending skip the layer.
      if (entry.animation == animation) entry.animation = nullptr;
    }
  }
  delete animation;
  _pAnimationArray[id - 1] = nullptr;
}

void SceneObject::destroyAnimation(const char* name) {
  // At most one animation goes per call, the one the name map leads to, even if several share the
  // name.
  if (const u32 id = name2id(name); id != 0) destroyAnimation(id);
}

void SceneObject::destroyAllAnimation() {
  // The slot array itself stays, so new animations can be added afterwards.
  for (u32 id = 1; id <= _animationNumber; ++id) destroyAnimation(id);
  _pName2IdMap.clear();
  _pId2AnimationMap.clear();
}

void SceneObject::addPlayingAnimation(Animation* animation) {
  if (animation != nullptr) _pPlayingAnimationMap[animation->_id] = animation;
}

void SceneObject::removePlayingAnimation(Animation* animation, u32 id) {
  if (id == 0 && animation != nullptr) id = animation->_id;
  // With a null animation and id 0 this looks for key 0, which is not a slot id, as those start at
  // 1.
  _pPlayingAnimationMap.erase(id);
}

// ---- play control

void SceneObject::startAnimation(Animation::PLAY_MODE mode, float frame) {
  // Walks the id map instead of the playing set, so animations that are not playing are reached
  // too, and the walk is not disturbed if a start or stop changes the playing set. The other play
  // controls below do the same.
  for (const auto& [id, animation] : _pId2AnimationMap) animation->start(mode, frame);
}

void SceneObject::stopAnimation() {
  for (const auto& [id, animation] : _pId2AnimationMap) animation->stop(0.0f);
}

void SceneObject::suspendAnimation() {
  for (const auto& [id, animation] : _pId2AnimationMap) animation->suspend();
}

void SceneObject::restartAnimation() {
  for (const auto& [id, animation] : _pId2AnimationMap) animation->restart();
}

void SceneObject::setAnimationSpeed(float speed) {
  for (const auto& [id, animation] : _pId2AnimationMap) animation->_speed = speed;
}

// ---- per frame

template <typename Step>
void SceneObject::eachPlaying(Step step) {
  // An update may take its own animation out of the set (an end rule): the
  // next entry is found before it runs.
  for (auto it = _pPlayingAnimationMap.begin(); it != _pPlayingAnimationMap.end();) {
    Animation* animation = it->second;
    // Erasing from a std::map invalidates only iterators to the erased element, so the advanced
    // iterator survives when the step removes its own animation. A step must not remove the
    // following animation, because the iterator already stands on it.
    ++it;
    step(*animation);
  }
}

void SceneObject::updateAnimationState() {
  // The slots hold what the id map holds, in the same order, in one array
  // rather than in tree nodes apart on the heap.
  for (u32 slot = 0; slot < _animationNumber; ++slot) {
    if (Animation* animation = _pAnimationArray[slot]) {
      // This is the stepping half for callers that use updateLocalMatrixOnly, which evaluates
      // poses without advancing them. Using it in the same frame as updateLocalMatrix() would
      // advance a playing animation twice.
      animation->updateFrame();
      animation->updateState();
    }
  }
}

void SceneObject::updateLocalMatrixOnly() {
  eachPlaying([](Animation& a) { a.update(a._currentFrame); });
  // Blending has to follow the playing animations, since both write local matrices and the blended
  // result is meant to stay. Clearing comes last because blending reads the entries.
  updateBlending();
  clearBlendInfo();
}

void SceneObject::updateLocalMatrixOnly(float frame) {
  eachPlaying([frame](Animation& a) { a.update(frame); });
  updateBlending();
  clearBlendInfo();
}

void SceneObject::updateLocalMatrix(float frame) { updateLocalMatrixOnly(frame); }

void SceneObject::updateLocalMatrix() {
  eachPlaying([](Animation& a) { a.update(); });
  updateBlending();
  // Runs between blending and clearing: after clearBlendInfo there would be no entries left to
  // step. The blended pose does not depend on the step, as the entries hold the frame they were
  // added with.
  stepBlendEntries();
  clearBlendInfo();
}

void SceneObject::stepBlendEntries() {
  for (u32 l = 0; l < _blendLayerNumber; ++l) {
    for (u32 e = 0; e < _pBlendEntryCountArray[l]; ++e) {
      // The step is made per entry, so an animation entered twice advances twice.
      if (Animation* animation = _pBlendLayerArray[l][e].animation) animation->updateFrame();
    }
  }
}

void SceneObject::update() {
  updateLocalMatrix();
  toWorldMatrix();
}

void SceneObject::update(float frame) {
  updateLocalMatrix(frame);
  toWorldMatrix();
}

void SceneObject::toWorldMatrix() {
  // World matrices are derived from the local ones, so this belongs after the local update, as
  // both forms of update() call it.
  for (u32 i = 0; i < _treeNumber; ++i) _pTreeArray[i]->update();
}

void SceneObject::addScene() {
  for (u32 i = 0; i < _treeNumber; ++i) _pTreeArray[i]->addScene();
}

void SceneObject::setDefaultData() {
  for (u32 i = 0; i < _treeNumber; ++i) _pTreeArray[i]->setDefaultData();
}

// ---- blending

SceneObject::BlendEntry* SceneObject::nextEntry(u32 layer, const char* operation) {
  // The layer range is checked first, because the tests below index the count array with it. The
  // count is not raised here: the caller does that once the entry is filled, so an entry being set
  // up is not yet part of the blend.
  if (layer >= _blendLayerNumber) {
    ov::_sDebug::putConsole("[SceneObject] err: %s: layer %u of %u; ignored.", operation, layer, _blendLayerNumber);
    return nullptr;
  }
  if (_pBlendEntryCountArray[layer] >= _blendEntryNumber) {
    ov::_sDebug::putConsole("[SceneObject] err: %s: layer %u holds its %u entries; ignored.", operation, layer,
                            _blendEntryNumber);
    return nullptr;
  }
  // An open per-bone entry occupies the place just past the count. With one finished entry and one
  // open, the next index is 1, the open entry itself, and handing it out again would overwrite it.
  if (_settingLayer == static_cast<s32>(layer)) {
    ov::_sDebug::putConsole("[SceneObject] err: %s: layer %u has a per-bone entry open; ignored.", operation, layer);
    return nullptr;
  }
  return &_pBlendLayerArray[layer][_pBlendEntryCountArray[layer]];
}

void SceneObject::addAnimBlend(Animation* animation, float rate) {
  if (animation != nullptr) addAnimBlend(animation, rate, animation->_currentFrame, 0);
}

void SceneObject::addAnimBlend(Animation* animation, float rate, float frame, u32 layer) {
  if (animation == nullptr) return;
  BlendEntry* entry = nextEntry(layer, "addAnimBlend");
  if (entry == nullptr) return;
  entry->animation = animation;
  entry->frame = frame;
  // Every weight gets the same value, so whichever index rateOf computes within the array, it
  // reads this rate. For the first entry of a layer the weight has no effect, because the blend
  // loops start at entry 1.
  std::fill(entry->rate.begin(), entry->rate.end(), rate);
  animation->_state = Animation::STATE_BLEND;
  ++_pBlendEntryCountArray[layer];
}

void SceneObject::startAnimBlendSettingPerBone(Animation* animation, float frame, u32 layer) {
  if (animation == nullptr) return;
  // One index records the open entry for the whole object, so only one can be open at a time,
  // whatever its layer.
  if (_settingLayer >= 0) {
    ov::_sDebug::putConsole("[SceneObject] err: startAnimBlendSettingPerBone: an entry of layer %d is open; ignored.",
                            _settingLayer);
    return;
  }
  BlendEntry* entry = nextEntry(layer, "startAnimBlendSettingPerBone");
  if (entry == nullptr) return;
  entry->animation = animation;
  entry->frame = frame;
  // The weights are not touched here. They are 0 from construction or the last clearBlendInfo, so
  // bones the setters do not name keep weight 0. Until endAnimBlendSettingPerBone counts the
  // entry, updateBlending ignores it, and a clear discards it.
  _settingLayer = static_cast<s32>(layer);
}

u32 SceneObject::nodesBefore(u32 treeIndex) const {
  u32 nodes = 0;
  // With trees of 40 and 25 nodes, tree 0 starts at weight 0 and tree 1 at weight 40.
  for (u32 t = 0; t < treeIndex && t < _treeNumber; ++t) nodes += _pTreeArray[t]->ulNodeNumber;
  return nodes;
}

SceneObject::BlendEntry* SceneObject::openEntry(u32 treeIndex, const char* operation) {
  const char* refusal = nullptr;
  if (_settingLayer < 0) {
    refusal = "no per-bone entry is open";
  } else if (!_bBlendPerBone) {
    refusal = "the object has no per-bone weights";
  } else if (treeIndex >= _treeNumber) {
    refusal = "no such tree";
  }
  if (refusal != nullptr) {
    ov::_sDebug::putConsole("[SceneObject] err: %s (tree %u): %s; ignored.", operation, treeIndex, refusal);
    return nullptr;
  }
  BlendEntry& entry = _pBlendLayerArray[_settingLayer][_pBlendEntryCountArray[_settingLayer]];
  // The offset stays in the entry after the setter returns, and rateOf adds it to the node index
  // when blending. Calling a setter therefore changes this as well as the weights.
  entry.offset = nodesBefore(treeIndex);
  return &entry;
}

void SceneObject::setBlendRateAllBone(float rate, u32 treeIndex) {
  BlendEntry* entry = openEntry(treeIndex, "setBlendRateAllBone");
  if (entry == nullptr) return;
  const auto first = entry->rate.begin() + entry->offset;
  // The range fits because the weight array was sized to the node total of the trees: for the
  // second of two trees with 40 and 25 nodes it covers weights 40 to 64 of 65.
  std::fill(first, first + _pTreeArray[treeIndex]->ulNodeNumber, rate);
}

void SceneObject::setBlendRatePerBone(u32 nodeIndex, float rate, u32 treeIndex) {
  BlendEntry* entry = openEntry(treeIndex, "setBlendRatePerBone");
  if (entry == nullptr) return;
  // Without this check an index past the tree would land in the next tree's weights: node 41 of a
  // 40-node tree 0 would change node 1 of tree 1.
  if (nodeIndex >= _pTreeArray[treeIndex]->ulNodeNumber) {
    ov::_sDebug::putConsole("[SceneObject] err: setBlendRatePerBone: node %u of tree %u's %u; ignored.", nodeIndex,
                            treeIndex, _pTreeArray[treeIndex]->ulNodeNumber);
    return;
  }
  entry->rate[entry->offset + nodeIndex] = rate;
}

void SceneObject::endAnimBlendSettingPerBone() {
  if (_settingLayer < 0) return;
  const u32 layer = static_cast<u32>(_settingLayer);
  BlendEntry& entry = _pBlendLayerArray[layer][_pBlendEntryCountArray[layer]];
  // The animation can be null if it was destroyed while the entry was open. The entry is counted
  // all the same, and the blend passes over it.
  if (entry.animation != nullptr) entry.animation->_state = Animation::STATE_BLEND;
  _settingLayer = -1;
  ++_pBlendEntryCountArray[layer];
}

namespace {

// Entry k's animator of a node, in the base's form.
TransformAnimator* animatorOf(const Animation& a, const ov::_sNode* node, const TransformAnimator*) {
  return a.getAnimator(node);
}

}  // namespace

// Blends one layer straight through the animators, without the sampled pose arrays of the compact
// path. It needs a count of at least 1 and a base animation that is not null, both of which
// updateBlending has checked.
template <typename Base>
void SceneObject::blendLayer(const std::vector<BlendEntry>& layer, u16 count,
                             const std::vector<std::unique_ptr<Base>>& base) const {
  const BlendEntry& first = layer[0];
  const bool mirror = first.animation->_bSwapLR;
  for (const std::unique_ptr<Base>& animator : base) {
    ov::_sSceneNode* node = animator->getSceneNode();
    if (node == nullptr || animator->_pTrack == nullptr) continue;
    NodePose pose;
    // The base is sampled at full strength; its own weight is not consulted.
    animator->samplePose(pose, first.frame, mirror, _pSkeletonFilter);
    for (u16 k = 1; k < count; ++k) {
      const BlendEntry& entry = layer[k];
      if (entry.animation == nullptr) continue;
      const Base* other = animatorOf(*entry.animation, node, static_cast<const Base*>(nullptr));
      // An entry that does not animate this node leaves the pose as the earlier entries made it.
      if (other == nullptr) continue;
      const float rate = rateOf(entry, node->ulNodeIndex);
      const bool otherMirror = entry.animation->_bSwapLR;
      // Each call changes the pose in place, so the next entry works on the result of this one,
      // and the order of entries affects the outcome.
      other->calcTranslation(pose.translation, entry.frame, rate, otherMirror, _pSkeletonFilter);
      other->calcQuaternion(pose.rotation, entry.frame, rate, otherMirror);
      other->calcScale(pose.scale, entry.frame, rate);
    }
    animator->update(pose.translation, pose.rotation, pose.scale);
  }
}

namespace {

// How many nodes ahead the blend asks the cache for a node's lines.
constexpr u32 kNodesAhead = 4;

// Per entry of the layer being blended, its animation's poses: one scratch
// per thread, shared by every object blended on it, so a frame of many
// objects keeps one set of poses in the cache rather than one per object.
// With them the posed nodes' places and weights, and the blend's passes.
// Grown to the largest layer and animator arrays seen, never shrunk.
struct BlendScratch {
  // Indexed by entry, then by the place of the animator in that entry's array.
  std::vector<std::vector<NodePose>> poses;
  // The places in the base's arrays that have a node. The rates below run parallel to this list,
  // not to the full arrays.
  std::vector<u32> at;
  std::vector<float> rates;
  PoseBlendScratch arcs;
};

BlendScratch& blendScratch() {
  // Contents last only until the next blend on the same thread, so pointers into the scratch must
  // not be kept beyond the layer being blended.
  thread_local BlendScratch scratch;
  return scratch;
}

// Whether the entry's animator of each posed base node stands at the same
// place as the base's, with its pose sampled already: the entry binds the
// same nodes in the same order, and no node twice.
bool posesInPlace(const Animation& entry, const std::vector<ov::_sSceneNode*>& baseNodes, const u32* at, u32 count) {
  const std::vector<ov::_sSceneNode*>& nodes = entry.posedNodes();
  const size_t animators = entry._pPrimitiveAnimatorArray.size();
  // The map is keyed by node, so a node bound twice would leave it smaller than the animator
  // array.
  if (entry._pPrimitiveAnimatorMap.size() != animators) return false;
  for (u32 j = 0; j < count; ++j) {
    const u32 i = at[j];
    // Only places the base poses are compared. For base nodes A, none, C the places are 0 and 2,
    // so an entry with A, B, C passes, while A, C, B fails at place 2.
    if (i >= animators || i >= nodes.size() || nodes[i] != baseNodes[i]) return false;
  }
  return true;
}

}  // namespace

float SceneObject::rateOf(const BlendEntry& entry, u32 nodeIndex) const {
  if (!_bBlendPerBone) return entry.rate.empty() ? 0.0f : entry.rate[0];
  // The sum is made in 64 bits so that it cannot wrap and pass the bound. With 65 weights and
  // offset 40, node 3 reads weight 43, while node 30 would need weight 70 and reads 0.
  const u64 at = u64{entry.offset} + nodeIndex;
  return at < entry.rate.size() ? entry.rate[at] : 0.0f;
}

void SceneObject::blendCompactLayer(const std::vector<BlendEntry>& layer, u16 count) const {
  const BlendEntry& first = layer[0];
  const std::vector<std::unique_ptr<TransformAnimatorPrimitive>>& animators =
      first.animation->_pPrimitiveAnimatorArray;
  BlendScratch& scratch = blendScratch();
  std::vector<std::vector<NodePose>>& blendPoses = scratch.poses;
  // All resizing of the pose arrays is finished before the pointer to the base poses is taken
  // below, since a later resize could move them.
  if (blendPoses.size() < count) blendPoses.resize(count);
  for (u16 k = 0; k < count; ++k) {
    const Animation* animation = layer[k].animation;
    if (animation == nullptr) continue;
    std::vector<NodePose>& poses = blendPoses[k];
    if (poses.size() < animation->_pPrimitiveAnimatorArray.size()) {
      poses.resize(animation->_pPrimitiveAnimatorArray.size());
    }
    animation->samplePoses(layer[k].frame, animation->_bSwapLR, _pSkeletonFilter, poses.data());
  }
  NodePose* basePoses = blendPoses[0].data();
  // The nodes posed, base and entries, read from their animations' arrays
  // rather than through each animator.
  const std::vector<ov::_sSceneNode*>& baseNodes = first.animation->posedNodes();
  // The smaller size bounds the places, so that each one is valid in the node array and also has a
  // sampled pose.
  const size_t places = std::min(animators.size(), baseNodes.size());
  if (scratch.at.size() < places) {
    scratch.at.resize(places);
    scratch.rates.resize(places);
  }
  u32* at = scratch.at.data();
  u32 posed = 0;
  for (size_t i = 0; i < places; ++i) {
    // Packs the usable places together: nodes A, none, C give places 0 and 2 and posed becomes 2.
    // Later loops then need no null test.
    if (baseNodes[i] != nullptr) at[posed++] = static_cast<u32>(i);
  }
  bool inPlace = true;
  for (u16 k = 1; k < count && inPlace; ++k) {
    if (layer[k].animation != nullptr) inPlace = posesInPlace(*layer[k].animation, baseNodes, at, posed);
  }
  // One entry with a different binding sends the whole layer down the slower path. Nothing has
  // been blended yet, so the sampled poses can be used there unchanged.
  if (!inPlace) {
    blendNodeByNode(layer, count, basePoses);
    return;
  }
  // Entry by entry over the nodes: a node meets the entries in their order,
  // as node by node.
  float* rates = scratch.rates.data();
  const u32* nodeIndices = first.animation->posedNodeIndices().data();
  for (u16 k = 1; k < count; ++k) {
    const BlendEntry& entry = layer[k];
    if (entry.animation == nullptr) continue;
    // Weights are gathered into a plain array first, so that the pass below can work over many
    // nodes without a lookup per node.
    for (u32 j = 0; j < posed; ++j) rates[j] = rateOf(entry, nodeIndices[at[j]]);
    // The base poses are both input and result, so each entry continues from what the previous one
    // left.
    blendPosesToward(basePoses, blendPoses[k].data(), at, rates, posed, scratch.arcs);
  }
  for (u32 j = 0; j < posed; ++j) {
    // The nodes, apart on the heap, are first met here: the cache is asked
    // for the lines a node a few places on writes.
    if (j + kNodesAhead < posed) {
      const ov::_sSceneNode* ahead = baseNodes[at[j + kNodesAhead]];
      __builtin_prefetch(&ahead->ulNodeFlags, 1);
      __builtin_prefetch(&ahead->mtxL, 1);
      // Asks for the last byte of the matrix as well, because the matrix may reach into a further
      // cache line. These requests affect speed only, not the result.
      __builtin_prefetch(reinterpret_cast<const char*>(&ahead->mtxL + 1) - 1, 1);
    }
    const NodePose& pose = basePoses[at[j]];
    const ov::_sSerial::_sMatrix34 local = localMatrix(pose.translation, pose.rotation, pose.scale);
    baseNodes[at[j]]->setLocalMatrix(&local);
  }
}

void SceneObject::blendNodeByNode(const std::vector<BlendEntry>& layer, u16 count, const NodePose* basePoses) const {
  const BlendEntry& first = layer[0];
  // Relies on blendCompactLayer having just sampled this layer's entries on the same thread;
  // called by itself it would read stale poses.
  const std::vector<std::vector<NodePose>>& blendPoses = blendScratch().poses;
  const std::vector<ov::_sSceneNode*>& baseNodes = first.animation->posedNodes();
  const size_t places = std::min(first.animation->_pPrimitiveAnimatorArray.size(), baseNodes.size());
  for (size_t i = 0; i < places; ++i) {
    ov::_sSceneNode* node = baseNodes[i];
    if (node == nullptr) continue;
    NodePose pose = basePoses[i];
    for (u16 k = 1; k < count; ++k) {
      const BlendEntry& entry = layer[k];
      if (entry.animation == nullptr) continue;
      const Animation& animation = *entry.animation;
      // The entry's animator of the node: where the entry binds the same
      // nodes in the same order (and no node twice) it stands at the same
      // place, and its pose is sampled already.
      const auto& others = animation._pPrimitiveAnimatorArray;
      const std::vector<ov::_sSceneNode*>& otherNodes = animation.posedNodes();
      // The test is made for this single node, so even in a layer whose bindings differ, nodes
      // that happen to line up still use their sampled pose. The size comparisons come before the
      // index is used.
      const bool samePlace = i < others.size() && i < otherNodes.size() && otherNodes[i] == node &&
                             animation._pPrimitiveAnimatorMap.size() == others.size();
      const float rate = rateOf(entry, node->ulNodeIndex);
      if (samePlace) {
        blendPoseToward(pose, blendPoses[k][i], rate);
        continue;
      }
      // (A posed node's animator has a track.)
      const TransformAnimatorPrimitive* other = animation.getPrimitiveAnimator(node);
      if (other == nullptr || other->_pTrack == nullptr) continue;
      const bool otherMirror = animation._bSwapLR;
      other->calcTranslation(pose.translation, entry.frame, rate, otherMirror, _pSkeletonFilter);
      other->calcQuaternion(pose.rotation, entry.frame, rate, otherMirror);
      other->calcScale(pose.scale, entry.frame, rate);
    }
    const ov::_sSerial::_sMatrix34 local = localMatrix(pose.translation, pose.rotation, pose.scale);
    node->setLocalMatrix(&local);
  }
}

void SceneObject::updateBlending() {
  for (u32 l = 0; l < _blendLayerNumber; ++l) {
    // Layers run in ascending order and write local matrices directly, so where two bases share a
    // node, the later layer's result stands.
    const u16 count = _pBlendEntryCountArray[l];
    if (count == 0) continue;
    const Animation* base = _pBlendLayerArray[l][0].animation;
    if (base == nullptr) continue;  // its animation was destroyed this frame
    // A base with entries in this map is blended through its transform animators, and one without
    // through the compact arrays.
    if (!base->_pAnimatorMap.empty()) {
      blendLayer(_pBlendLayerArray[l], count, base->_pTransformAnimatorArray);
    } else {
      blendCompactLayer(_pBlendLayerArray[l], count);
    }
  }
}

void SceneObject::clearBlendInfo() {
  for (u32 l = 0; l < _blendLayerNumber; ++l) {
    // The filled entries, and an entry left open.
    const u32 used = std::min<u32>(_pBlendEntryCountArray[l] + (_settingLayer == static_cast<s32>(l) ? 1 : 0),
                                   _blendEntryNumber);
    for (u32 e = 0; e < used; ++e) {
      BlendEntry& entry = _pBlendLayerArray[l][e];
      entry.animation = nullptr;
      entry.frame = 0.0f;
      entry.offset = 0;
      std::fill(entry.rate.begin(), entry.rate.end(), 0.0f);
    }
    _pBlendEntryCountArray[l] = 0;
  }
  _settingLayer = -1;
}

// ---- copies

void SceneObject::clone(SceneObject* destination) const {
  // Copying onto itself has to stop here, since the next line would destroy the source.
  if (destination == nullptr || destination == this) return;
  destination->destroy();

  destination->_pSceneManager = _pSceneManager;
  destination->_treeNumber = _treeNumber;
  destination->_pTreeArray = new ov::_sTree*[_treeNumber > 0 ? _treeNumber : 1];
  // The trees are cloned before the animations, because each copied animation is bound to the
  // destination.
  for (u32 i = 0; i < _treeNumber; ++i) {
    destination->_pTreeArray[i] = new ov::_sTree;
    _pTreeArray[i]->clone(destination->_pTreeArray[i]);
  }

  destination->_animationNumber = _animationNumber;
  destination->_pAnimationArray = new Animation*[_animationNumber > 0 ? _animationNumber : 1]();
  for (u32 slot = 0; slot < _animationNumber; ++slot) {
    const Animation* source = _pAnimationArray[slot];
    if (source == nullptr) continue;
    auto* copy = new Animation;
    source->clone(copy, destination);
    // A later animation of a name takes the name's entry in the copy.
    destination->_pName2IdMap[nameOf(copy)] = slot + 1;
    destination->_pId2AnimationMap[slot + 1] = copy;
    destination->_pAnimationArray[slot] = copy;
  }
  const auto copyOf = [destination](const Animation* source) -> Animation* {
    if (source == nullptr) return nullptr;
    // Copies are found by id, which relies on an animation's id being its slot number plus one,
    // the key used above.
    const auto found = destination->_pId2AnimationMap.find(source->_id);
    return found != destination->_pId2AnimationMap.end() ? found->second : nullptr;
  };
  for (const auto& [id, animation] : _pPlayingAnimationMap) {
    if (Animation* copy = copyOf(animation)) destination->_pPlayingAnimationMap[id] = copy;
  }

  destination->_blendLayerNumber = _blendLayerNumber;
  destination->_blendEntryNumber = _blendEntryNumber;
  destination->_blendRateNumber = _blendRateNumber;
  destination->_bBlendPerBone = _bBlendPerBone;
  destination->_settingLayer = _settingLayer;
  destination->_pBlendEntryCountArray = _pBlendEntryCountArray;
  // This copies the source's animation pointers along with the weights. The loop below replaces
  // them with the destination's copies, without which both objects would refer to the source's
  // animations.
  destination->_pBlendLayerArray = _pBlendLayerArray;
  for (std::vector<BlendEntry>& layer : destination->_pBlendLayerArray) {
    for (BlendEntry& entry : layer) entry.animation = copyOf(entry.animation);
  }
  // The filter is shared, not copied, so it must outlive both objects.
  destination->_pSkeletonFilter = _pSkeletonFilter;
}

// ---- background copies

SceneObject::BackgroundCloneUtil::~BackgroundCloneUtil() {
  // The worker writes into the request until it has set the done flag.
  lumet::ThreadPool* pool = ov::_sSystem::pThreadPool;
  // The job is a member of this request, so it must not disappear while the pool still refers to
  // it. A request that was never accepted, or is finished, needs no wait.
  if (m_bPosted && !isDone() && pool != nullptr) pool->waitJob(&job);
}

void SceneObject::BackgroundCloneUtil::init(SceneObject* source, SceneObject* destination) {
  // The worker reads both pointers, so this must not be called while a posted job is unfinished.
  srcSceneObject = source;
  dstSceneObject = destination;
  done.store(0, std::memory_order_release);
}

bool SceneObject::BackgroundCloneUtil::executeClone() {
  lumet::ThreadPool* pool = ov::_sSystem::pThreadPool;
  if (pool == nullptr) return false;
  if (m_bPosted && !isDone() && pool->isJobPending(&job)) return false;
  job.callback = &proc;
  job.user = this;
  job.next = nullptr;
  // Reset before posting: a fast worker may finish before postJob returns, and a later reset would
  // wipe out its done flag.
  done.store(0, std::memory_order_release);
  // A refused job leaves this false, so the destructor does not wait for something that was never
  // queued.
  m_bPosted = pool->postJob(&job);
  return m_bPosted;
}

void SceneObject::BackgroundCloneUtil::proc(void* argument, lumet::WorkerThread*) {
  auto* request = static_cast<BackgroundCloneUtil*>(argument);
  if (request->srcSceneObject != nullptr) request->srcSceneObject->clone(request->dstSceneObject);
  // Last: the owner may use the destination and drop the request once set.
  request->done.store(1, std::memory_order_release);
}

}  // namespace ixo
