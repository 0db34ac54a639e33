// ixo::Animation: one animation database bound to one scene object. At
// construction every node track is bound to an engine node of the object's
// trees (one animator per bound track), every camera track to the camera of
// the object's scene manager, and every custom parameter set is wrapped for
// reading; afterwards it holds the playback state and evaluates its animators
// at its current frame.
//
//   ixo::Animation walk(&object, database, 1, true, false);   // by name
//   walk.start(ixo::Animation::PLAY_LOOP, 0.0f);
//   ... each frame: walk.update();   // evaluate, step, end rules
//   object.toWorldMatrix();
//
// Forms: the editor form (SceneNodeProperty objects, some ModelNodeProperty)
// is used whenever the database has editor node tracks; else the compact form
// (SceneNodePropertyPrimitive values, with the material-colour and texture
// tracks bound by compact model animators).
//
// Binding (trees in order; inside a tree the walk of _sNode::getNext; only
// scene nodes bind):
//   compact by name    the track's _sameNameIndex-th node of its name,
//                      counting the trees' nodes of that name tree by tree
//   compact by index   track k: the k-th scene node over all trees
//   compact mirrored   as by name, with the swapped name ("x_L" <-> "x_R";
//                      any other name stays as it is)
//   compact by table   entry k names a node (unique in its tree) and a tree
//   editor by name     as compact by name, with the number the registry gave
//   editor by index    per tree from its position 0: the node at walk
//                      position k binds property k when it is a scene node
//   editor mirrored    per tree, each property's swapped name if unique in it
// A model node gets a model animator (a ModelNodeProperty for the editor
// form); the table and the editor mirrored binding make transform animators
// only. A node bound twice keeps its first map entry. Tracks whose node is
// not found are left unbound, silently.
//
// Frames: S = _startFrame, E = _endFrame, the last playable frame E - 1.
// setCurrentFrame(f) keeps S <= f <= E - 1; past it a loop wraps
// (f - E + S, or S + (f - (E - 1)) when that lies below S, at most E - 1) and
// play-once clamps to E - 1; below S a loop gives (E - 1) + (f - S) and
// play-once keeps f; out of range sets _bOutOfRange. A step is _speed frames,
// or with Environment::dependOnTime the elapsed frame time in frames times
// _speed (blending animations always step by _speed). updateState stops a
// play-once animation at or past E - 1 (or below S) and drops a blending one
// (state 3) to suspended.
//
// What it refuses, on the engine console (_sDebug::putConsole): binding more
// nodes than the animator array's _nodeTrackNumber places (the editor
// bindings by index and mirrored over several trees can find more) stops at
// the array's end; a matching-table entry naming a tree the object lacks is
// skipped. Everything else that is not there binds nothing, silently.
//
// Ownership: the animation owns its animators, camera animators, custom
// parameter sets and maps; not the database (which must outlive it), the
// scene object, the nodes or the camera. The scene object keeps the set of
// playing animations; start, stop, suspend, restart and updateState enter and
// leave it.
//
// Thread rules: main thread. clone reads this animation and fills the
// destination; it may run on a pool worker while neither is touched
// elsewhere.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "anim/Animator.h"
#include "anim/CustomParameter.h"
#include "anim/NodeAnimatorIndex.h"
#include "anim/PoseGroups.h"

namespace ov {
class _sNode;
class _sSceneNode;
}  // namespace ov

namespace ixo {

class AnimDatabase;
class SceneObject;

class Animation {
 public:
  enum PLAY_MODE : u8 {
    PLAY_KEEP = 0,  // start() only: keep the current mode
    PLAY_ONCE = 1,
    PLAY_LOOP = 2,
  };
  enum STATE : u8 { STATE_STOP = 0, STATE_PLAY = 1, STATE_SUSPEND = 2, STATE_BLEND = 3 };

  // One per compact node track, in track order.
  struct MatchingTableElement {
    const char* _nodeName;  // null: the track stays unbound
    u32 _treeIndex;         // into the scene object's trees
  };

  using CustomParameterSetMap = std::map<std::string, std::unique_ptr<CustomParameterSet>, std::less<>>;

  // An empty animation, to be filled by clone().
  Animation() = default;
  // Binds by name or by index, mirrored or not.
  Animation(SceneObject* owner, AnimDatabase* database, u32 id, bool byName, bool mirror);
  // Binds the compact node tracks from a table of one entry per track.
  Animation(SceneObject* owner, AnimDatabase* database, u32 id, const MatchingTableElement* table, bool mirror);
  ~Animation();
  Animation(const Animation&) = delete;
  Animation& operator=(const Animation&) = delete;

  // Play control. start: mode 0 keeps the mode; the frame 0.0 means
  // _startFrame; the default pose, then the playing set.
  void start(PLAY_MODE mode, float frame);
  void stop(float frame);
  void suspend();
  // Only from suspended (state 2).
  void restart();

  void setCurrentFrame(float frame);
  void updateFrame();
  void updateState();
  // Evaluates at frame (playing animations only): animated camera tracks,
  // every node animator, every custom parameter set.
  void update(float frame);
  // update(_currentFrame), updateFrame(), updateState().
  void update();

  // The compact animators' poses at a frame as their samplePose gives them:
  // poses[k] for animator k (poses holds at least as many as the array);
  // animators without a track or a node are left as they are. Sampled group
  // by group (PoseGroups.h); the groups are made again when the array has
  // changed since, or by groupAnimators (after an animator was given another
  // track or node, or a bound track's curves were replaced). The key searches
  // resume from this animation's own hints (kept in its groups), so
  // animations of one database at different frames each resume their own.
  void samplePoses(float frame, bool mirror, const SkeletonFilter* filter, NodePose* poses) const;
  void groupAnimators() const;
  // Per compact animator, the node samplePoses gives a pose for (null for an
  // animator without a track or a node), as of the last grouping: valid
  // after samplePoses, until the array changes.
  const std::vector<ov::_sSceneNode*>& posedNodes() const { return _posedNodes; }
  // Their node indices (a node's weight index in its tree), so a reader of
  // many nodes' indices need not visit each node (0 where no node is posed).
  const std::vector<u32>& posedNodeIndices() const { return _posedNodeIndices; }

  // The default pose: camera animators at frame 0 (animated or not), each
  // tree's root to its bone's default matrix (turned half about Y when
  // mirrored), every node animator at frame 0.
  void setDefaultData();
  // The same for one node (the root matrix only for a node without parent).
  void setDefaultData(ov::_sNode* node);
  // For the node of a name unique in the tree, or of a node index.
  void setDefaultData(const char* name, u32 treeIndex);
  void setDefaultData(u32 nodeIndex, u32 treeIndex);

  TransformAnimator* getAnimator(const ov::_sNode* node) const;
  TransformAnimatorPrimitive* getPrimitiveAnimator(const ov::_sNode* node) const;

  // Makes one camera animator per camera track on the owner's camera;
  // returns how many (_cameraAnimatorNumber is left as it is).
  u32 initializeCameraAnimator();
  void updateCustomParameterSet();

  // The compact node track's node and, through outTree, its tree's index;
  // null when there is none.
  static ov::_sSceneNode* searchSceneNode(const SceneObject* owner, u32 trackIndex,
                                          const SceneNodePropertyPrimitive* track, u32& outTree);
  static ov::_sSceneNode* searchSceneNodeByName(const SceneObject* owner, const SceneNodePropertyPrimitive* track,
                                                u32& outTree);
  static ov::_sSceneNode* searchSceneNodeSwapLR(const SceneObject* owner, const SceneNodePropertyPrimitive* track,
                                                u32& outTree);
  // The mirrored name: "x_L" <-> "x_R"; any other name as it is.
  static std::string swapLR(const char* name);

  // Each fills the active animator array from place 0 and returns how many
  // were bound.
  u32 initializeTransformAnimator(bool byName);
  u32 initializeTransformAnimatorSwapLR();
  u32 initializeTransformAnimatorFromPrimitive(bool byName);
  u32 initializeTransformAnimatorSwapLRFromPrimitive();
  u32 initializeTransformAnimatorFromMatchingTable(const MatchingTableElement* table);

  // Fills `destination` (an empty animation) as a copy bound to `owner`,
  // whose trees are clones of this animation's owner's: playback state,
  // animators of either form on the nodes of the same index, camera
  // animators on the same camera, copies of the custom parameter sets.
  void clone(Animation* destination, SceneObject* owner) const;

  f32 _currentFrame = 0.0f;
  f32 _speed = 1.0f;
  u16 _frameCount = 0;
  u8 _state = STATE_STOP;
  u8 _playMode = PLAY_LOOP;
  AnimDatabase* _pAnimDatabase = nullptr;
  SceneObject* _pSceneObject = nullptr;
  std::vector<std::unique_ptr<TransformAnimator>> _pTransformAnimatorArray;           // editor form
  std::vector<std::unique_ptr<TransformAnimatorPrimitive>> _pPrimitiveAnimatorArray;  // compact form
  u16 _nodeTrackNumber = 0;  // places of the active array
  u16 _animatorNumber = 0;   // animators made
  std::vector<std::unique_ptr<CameraAnimator>> _pCameraAnimatorArray;
  u8 _cameraPropertyNumber = 0;
  u8 _cameraAnimatorNumber = 0;
  bool _bOutOfRange = false;
  bool _bSwapLR = false;
  std::unique_ptr<CustomParameterSetMap> _pCustomParameterSetMap;  // null without parameter sets
  u32 _lastTime = 0;  // frame time (ms) of the last start, restart or step
  f32 _startFrame = 0.0f;
  f32 _endFrame = 0.0f;
  NodeAnimatorIndex<TransformAnimator> _pAnimatorMap;
  NodeAnimatorIndex<TransformAnimatorPrimitive> _pPrimitiveAnimatorMap;
  u16 _id = 0;  // in the scene object (the low 16 bits of the id given)

 private:
  void initialize(SceneObject* owner, AnimDatabase* database, u32 id, bool byName, bool mirror,
                  const MatchingTableElement* table);
  const SkeletonFilter* filter() const;
  // Appends an animator of the node's kind; false (said once) when the array
  // is full.
  bool bindEditor(SceneNodeProperty* property, ov::_sSceneNode* node, bool allowModel);
  bool bindCompact(const SceneNodePropertyPrimitive* track, ov::_sSceneNode* node, bool allowModel);
  bool roomLeft(size_t used);
  void setRootDefault(ov::_sNode* root) const;
  // Every compact animator's node (and a model animator's materials) at a
  // frame, in array order.
  void updateCompact(float frame);
  // Makes the groups when the array has changed since, or has them take
  // their rotation tables and lane blocks again when some curve made its
  // tables again.
  void readyGroups() const;
  // Each pose group at a frame (making the groups first when the array has
  // changed), into poses or, with poses null, into the nodes.
  void runPoseGroups(float frame, bool mirror, const SkeletonFilter* filter, NodePose* poses) const;

  // The pose groups of the compact array, made for the array at
  // _groupedArray with _groupedCount animators; per animator whether it is a
  // model animator.
  mutable std::vector<PoseGroup> _poseGroups;
  mutable const void* _groupedArray = nullptr;
  mutable size_t _groupedCount = 0;
  // RotationSampleTable::generation() and KeyRangeTable's when the groups
  // took their tables.
  mutable u64 _groupedTables = 0;
  mutable u64 _groupedLanes = 0;
  mutable std::vector<u8> _modelAnimator;
  mutable std::vector<ov::_sSceneNode*> _posedNodes;
  mutable std::vector<u32> _posedNodeIndices;
  std::vector<NodePose> _poses;  // updateCompact's, grown to the array's size
};

}  // namespace ixo
