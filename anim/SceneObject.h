// ixo::SceneObject: an animated instance of a scene database: one engine tree
// (_sTree) per skeleton of the database, or one tree for a chosen skeleton,
// with numbered animation slots bound to those trees, the set of playing
// animations and blend layers that mix animations per bone.
//
//   ixo::SceneObject object(manager, database, true, ~0u, 4, 1, 32);
//   u32 walk = object.addResource(walkDatabase, 0, true, false);   // id 1
//   object._pAnimationArray[walk - 1]->start(ixo::Animation::PLAY_LOOP, 0.0f);
//   ... each frame: object._pTreeArray[0]->mtxBase = placement;
//   object.update();     // animations, blends, the trees' world matrices
//   object.addScene();   // each tree into its own scene manager
//   ... object.destroy(); delete
//
// Ids are 1-based slot numbers; the id map and the playing set iterate in
// ascending id, so every walk over the animations runs in that order.
//
// A frame of update(): the playing animations are evaluated at their current
// frames (writing their nodes' local matrices), stepped and their states
// updated; then each blend layer with entries overwrites the nodes of its
// base animation (entry 0) with the pose blended from its entries; then the
// animations of the blend entries step; then the world matrices. Blend
// entries last one frame: every local-matrix operation clears them.
//
// A cross-fade, rebuilt every frame of the fade:
//   object.addAnimBlend(previous, 1.0f);                 // base of layer 0
//   object.startAnimBlendSettingPerBone(next, next->_currentFrame, 0);
//   object.setBlendRateAllBone(t, 0);                    // t from 0 to 1
//   object.setBlendRatePerBone(headIndex, 1.0f, 0);      // a bone of its own
//   object.endAnimBlendSettingPerBone();
//   object.updateLocalMatrixOnly();  ... later: object.updateAnimationState();
// Weight index of a node: the entry's offset (the node count of the trees
// before the tree the setters last named) plus the node's index in its own
// tree, for the nodes of every tree; an index at or past the weight count
// reads 0. Without per-bone weights an entry's single weight applies to all.
//
// What it refuses, each with one line on the engine console
// (_sDebug::putConsole) and nothing changed: an animation with no free slot,
// an id past the slots or of an occupied slot (addResource returns 0); a blend
// entry past the entries of a layer, a layer index out of range; the per-bone
// setters without an open entry, on an object built without per-bone weights,
// or with a tree or node index outside the trees; trees of more than 65535
// nodes in all (the object is built without trees).
//
// Ownership: the trees, the animations, the slot array and the layers belong
// to the object until destroy() (which the destructor runs; a second call does
// nothing); the scene manager, the databases and the skeleton filter do not
// (the databases must outlive the object). destroyAnimation also takes the
// animation out of the playing set and out of the frame's blend entries.
//
// Thread rules: main thread. clone() reads the source and fills the
// destination and may run on a pool worker (BackgroundCloneUtil) while
// neither object is touched elsewhere; the owner polls the request's done
// flag and uses the destination only once it is set.
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "anim/Animation.h"
#include "base/platform/Types.h"
#include "base/threads/ThreadPool.h"

namespace ov {
class _sSceneManager;
class _sTree;
namespace _sSerial {
class _sSceneDatabase;
}  // namespace _sSerial
}  // namespace ov

namespace ixo {

class AnimDatabase;
struct SkeletonFilter;

class SceneObject {
 public:
  // Every skeleton of the database (skeletonIndex ~0u), or only skeleton
  // skeletonIndex (none when it does not exist); no trees without a
  // database. `slots` empty animation slots; `layers` blend layers of
  // `entriesPerLayer` entries, each entry with its own weights (the trees'
  // total node count with perBone, else 1), all 0.
  SceneObject(ov::_sSceneManager* manager, ov::_sSerial::_sSceneDatabase* database, bool perBone, u32 skeletonIndex,
              u32 slots, u32 layers, u32 entriesPerLayer);
  // destroy().
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  // Releases the trees, the animations, the slots and the layers (tree and
  // slot counts 0). Again does nothing.
  void destroy();

  // ---- animations
  // Makes Animation(this, database, id, byName, mirror) in slot id (id 0:
  // the lowest empty slot) and returns the id, stopped; 0 and nothing made
  // for a null database or when there is no such free slot. The name map
  // keeps an existing entry of the database's name, the id map of the id.
  u32 addResource(AnimDatabase* database, u32 id, bool byName, bool mirror);
  // The same, binding the compact node tracks from `table`.
  u32 addResourceWithTable(AnimDatabase* database, const Animation::MatchingTableElement* table, u32 id,
                           bool mirror);
  // Fill `table` (one entry per compact node track) with the node each track
  // would bind to: its name (null when unnamed) and tree; a track without a
  // node gets a null name and keeps its tree index. The first form chooses
  // the search addResource would use.
  void createMatchingTable(AnimDatabase* database, bool byName, bool mirror,
                           Animation::MatchingTableElement* table) const;
  void createMatchingTableSwapLR(AnimDatabase* database, Animation::MatchingTableElement* table) const;
  void createMatchingTableByName(AnimDatabase* database, Animation::MatchingTableElement* table) const;
  void createMatchingTable(AnimDatabase* database, Animation::MatchingTableElement* table) const;

  // The id of the first animation registered under the name, or 0.
  u32 name2id(const char* name) const;
  // Deletes the animation of the id and empties its slot; its name leaves the
  // name map when it maps to this id. Unknown ids do nothing.
  void destroyAnimation(u32 id);
  void destroyAnimation(const char* name);
  void destroyAllAnimation();

  // The playing set, keyed by animation id: entering replaces the entry of
  // the same id; removing takes the entry of `id`, or of the animation's own
  // id when id is 0. Null does nothing.
  void addPlayingAnimation(Animation* animation);
  void removePlayingAnimation(Animation* animation, u32 id = 0);

  // Play control of every animation, in ascending id.
  void startAnimation(Animation::PLAY_MODE mode, float frame);
  void stopAnimation();
  void suspendAnimation();
  void restartAnimation();
  void setAnimationSpeed(float speed);

  // ---- per frame
  // updateFrame() and updateState() of every animation, playing or not.
  void updateAnimationState();
  // Every playing animation evaluated at its current frame (or at `frame`),
  // then the blend layers; the entries are cleared. Nothing steps.
  void updateLocalMatrixOnly();
  void updateLocalMatrixOnly(float frame);
  void updateLocalMatrix(float frame);
  // Every playing animation's update() (evaluate, step, end rules), the blend
  // layers, a step of every blend entry's animation; the entries are cleared.
  void updateLocalMatrix();
  // updateLocalMatrix() (or (frame)), then every tree's world matrices.
  void update();
  void update(float frame);
  void toWorldMatrix();
  // Every tree into its own scene manager.
  void addScene();
  void setDefaultData();

  // ---- blending
  // The next entry of layer 0 (of `layer`): the animation at its current
  // frame (at `frame`), every weight `rate`; the animation's state becomes 3.
  void addAnimBlend(Animation* animation, float rate);
  void addAnimBlend(Animation* animation, float rate, float frame, u32 layer);
  // Opens the next entry of the layer for the per-bone setters.
  void startAnimBlendSettingPerBone(Animation* animation, float frame, u32 layer);
  // In the open entry: every bone of the tree / one bone gets `rate`.
  void setBlendRateAllBone(float rate, u32 treeIndex);
  void setBlendRatePerBone(u32 nodeIndex, float rate, u32 treeIndex);
  // Closes the open entry (the animation's state becomes 3).
  void endAnimBlendSettingPerBone();
  // Each layer with entries writes the nodes of its base animation.
  void updateBlending();
  void clearBlendInfo();

  // ---- copies
  // Fills `destination` as a copy bound to its own clones of the trees:
  // animations, name and id maps, the playing set, the blend layers and the
  // skeleton filter. What the destination owned is released first.
  void clone(SceneObject* destination) const;

  // A clone on the engine's worker pool. It must stay alive from
  // executeClone until done; the destructor waits for a job still queued or
  // running.
  struct BackgroundCloneUtil {
    BackgroundCloneUtil() = default;
    BackgroundCloneUtil(SceneObject* source, SceneObject* destination) { init(source, destination); }
    ~BackgroundCloneUtil();
    BackgroundCloneUtil(const BackgroundCloneUtil&) = delete;
    BackgroundCloneUtil& operator=(const BackgroundCloneUtil&) = delete;

    void init(SceneObject* source, SceneObject* destination);
    // Posts the job; false without a pool, when the pool refuses it or while
    // the job is still pending.
    bool executeClone();
    // The job: source->clone(destination), then done.
    static void proc(void* argument, lumet::WorkerThread* worker);
    bool isDone() const { return done.load(std::memory_order_acquire) != 0; }

    std::atomic<u8> done{0};
    SceneObject* dstSceneObject = nullptr;
    lumet::JOB job;
    SceneObject* srcSceneObject = nullptr;

   private:
    bool m_bPosted = false;  // the owner's thread only
  };

  struct BlendEntry {
    Animation* animation = nullptr;
    f32 frame = 0.0f;
    std::vector<f32> rate;  // _blendRateNumber weights
    u32 offset = 0;
  };

  ov::_sSceneManager* _pSceneManager;
  ov::_sTree** _pTreeArray = nullptr;
  u32 _treeNumber = 0;
  Animation** _pAnimationArray = nullptr;  // slot id - 1 holds animation id
  u32 _animationNumber = 0;
  std::map<std::string, u32, std::less<>> _pName2IdMap;
  std::map<u32, Animation*> _pId2AnimationMap;
  std::vector<std::vector<BlendEntry>> _pBlendLayerArray;
  u16 _blendLayerNumber = 0;
  u16 _blendEntryNumber = 0;
  std::vector<u16> _pBlendEntryCountArray;
  u16 _blendRateNumber = 1;
  s32 _settingLayer = -1;
  bool _bBlendPerBone = false;
  const SkeletonFilter* _pSkeletonFilter = nullptr;  // not owned
  std::map<u32, Animation*> _pPlayingAnimationMap;

 private:
  // The slot of a new animation (0: none, said on the console).
  u32 placeFor(const AnimDatabase* database, u32 id) const;
  // Puts a made animation into its slot and the maps.
  u32 enter(Animation* animation, u32 id);
  // The next entry of a layer, or null (said on the console).
  BlendEntry* nextEntry(u32 layer, const char* operation);
  // The open per-bone entry and the tree's weight offset, or null (said).
  BlendEntry* openEntry(u32 treeIndex, const char* operation);
  u32 nodesBefore(u32 treeIndex) const;
  template <typename Base>
  void blendLayer(const std::vector<BlendEntry>& layer, u16 count,
                  const std::vector<std::unique_ptr<Base>>& base) const;
  // The same for a base of the compact form, from poses sampled group by
  // group (Animation::samplePoses) into the thread's blend scratch: where
  // every entry's pose of each node is sampled already, entry by entry over
  // the nodes (blendPosesToward); else node by node (blendNodeByNode), the
  // entries' other nodes through their animators.
  void blendCompactLayer(const std::vector<BlendEntry>& layer, u16 count) const;
  void blendNodeByNode(const std::vector<BlendEntry>& layer, u16 count, const NodePose* basePoses) const;
  // The entry's weight of the node of that weight index.
  float rateOf(const BlendEntry& entry, u32 nodeIndex) const;
  // The playing animations in id order, each taken before it is updated.
  template <typename Step>
  void eachPlaying(Step step);
  void stepBlendEntries();
};

}  // namespace ixo
