// _sTree: one instance of a skeletal model. The node tree (Node.h) built from
// a skeleton of a loaded scene database, one node per bone: a bone linking a
// shape header makes a model node (a vertex-blend model node when the header
// has FLAG_VERTEX_BLEND), any other bone a plain scene node. Node index i is
// bone i of the skeleton.
//
//   _sTree tree;
//   tree.initialize(manager, database, database->getSkeleton(0));
//   tree.mtxBase = placement;                       // each frame:
//   tree.getNodeByName("arm")->...setLocalMatrix(&m);   (or getNodeLocalMatrix)
//   tree.update();                                  // world, blend, spheres, frustum
//   tree.addScene();                                // queue into the tree's manager
//
// What it keeps:
// - the nodes (owned, with their models), reachable from pRoot by getNext;
// - two name maps: every node under its name (nodes of equal name in the
//   order they entered), and per name the number of nodes carrying it minus
//   one; getNodeByName(name) finds a name only when exactly one node has it;
// - mapModelNode: every model node by node index, ascending: the order of
//   addScene and of the per-model setters;
// - one blend-matrix array (the skeleton's blendBoneNumber entries) shared by
//   all its skinned models; the first vertex-blend node in index order fills
//   it during update for all of them;
// - mtxBase, the parent transform of the root, and bit 0x1 of ulFlags,
//   culling against the camera of the tree's own manager.
//
// update(): every world matrix from mtxBase down (every node, every call),
// the blend matrices, the bounding spheres bottom-up (a model node starts from
// its header's sphere moved by its world matrix, radius unscaled and doubled
// for a vertex-blend node; a hidden child is not merged into its parent), and
// with culling on the camera's frustum planes. addScene() then queues every
// model node that is not hidden (its own bit only) and has bDraw set, with
// culling on only those whose sphere the tree's own camera sees.
//
// What the tree refuses (a console message "[_sTree] err: ...", nothing
// changed for that item): a bone whose parentIndex names no earlier bone with
// a node (later, itself, out of range, or a refused bone), a bone other than
// the first with parentIndex -1, and a null bone; such a bone makes no node but
// keeps its index, so node indices still equal bone positions. A skeleton with
// more than kMaxBlendMatrices blend bones gets no blend array. Edits name a
// node of this tree (checked by walking it): a foreign node, the root for
// swapBone, a null bone, or a model node's new bone without a shape header are
// refused. Blend counts of skinned models never exceed the tree's array.
// Lookups give null (or 0) for what is not there.
//
// Ownership: the tree owns its nodes, their models, both name maps and the
// blend array; it does not own the scene manager, the database, the skeleton
// or the bones (nodes point at their bones, which the database owns and must
// outlive the tree).
//
// Speed: update() walks a list of the scene nodes in pre-order, each with
// its parent's world matrix, kept between frames. Every edit here that links
// or unlinks nodes (initialize, removeNode, destroy, clone into this tree,
// appendBone, swapBone) drops the list, and a new root does too; the next
// update() builds it again. Code that changes links by hand calls
// invalidateWalk(). A node without a model node at or below it has an empty
// sphere, so update() only empties it. Hide flags, models and matrices are
// read live each frame.
//
// Thread rules: main thread, except clone(): it may run on a pool worker, only
// reading the source and writing the destination, while no other thread
// touches either. Nothing here locks.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/scene/Node.h"

namespace ov {

class _sSceneManager;

class _sTree {
 public:
  // Bits of ulFlags.
  enum : u32 { FLAG_CULLING = 0x1 };
  // The largest blend array a skeleton may ask for (a file's count above it
  // is refused rather than allocated).
  static constexpr u32 kMaxBlendMatrices = 65536;

  using NameMap = std::multimap<std::string, _sNode*, std::less<>>;
  using NameCountMap = std::map<std::string, u32, std::less<>>;
  using Hook = void (*)(_sTree* tree);

  // Called with the tree at the start of destroy() and of the destructor.
  static Hook _fpPreDestroy;
  // Called with the tree at the end of initialize() (not for a skeleton
  // without bones) and with the destination at the end of clone() (on the
  // thread running the clone).
  static Hook _fpPostInitialize;

  // Empty: no nodes, unit base matrix, culling off, empty maps.
  _sTree();
  // destroy(), then the maps go.
  ~_sTree();
  _sTree(const _sTree&) = delete;
  _sTree& operator=(const _sTree&) = delete;

  // Building. Releases the previous content, then one node per bone (see the
  // top of this file), base matrix unit, culling off; computes world and
  // blend matrices and spheres; runs _fpPostInitialize. A skeleton without
  // bones leaves the tree empty and runs no hook. A null skeleton, or a
  // database without skeleton 0 for the second form, is reported and leaves
  // the tree empty.
  void initialize(_sSceneManager* manager, _sSerial::_sSceneDatabase* database, _sSerial::_sSkeleton* skeleton);
  void initialize(_sSceneManager* manager, _sSerial::_sSceneDatabase* database);

  // One node for a bone, not linked or registered: a scene node, or a model
  // node over the bone's shape header (vertex-blend over `blendList`, the
  // skeleton's blendBoneNumber long). Flags 9; local and default matrices,
  // blend index and name from the bone. Null (reported) for a null bone.
  static _sSceneNode* createSceneNode(_sSerial::_sSceneDatabase* database, _sSerial::_sSkeleton* skeleton,
                                      _sSerial::_sBone* bone, u32 index, _sSerial::_sMatrix34* blendList);
  // The same for database slot `slot`, its skeleton `skeleton` and that
  // skeleton's bone `bone`; null (reported) when any of them is not there.
  static _sSceneNode* createSceneNode(u32 slot, u32 skeleton, u32 bone, u32 index, _sSerial::_sMatrix34* blendList);

  // Destroys `node` with all its descendants and all siblings after it (and
  // theirs), unlinking the chain from the node before it. The node must be
  // of this tree (reported otherwise); null does nothing. ulNodeNumber stays.
  void removeNode(_sNode* node);
  // Destroys every node; pRoot becomes null.
  void removeNode();
  // _fpPreDestroy, every node removed, the blend array released; manager,
  // database, ulNodeNumber, base matrix and flags stay.
  void destroy();

  // Per frame.
  void update();
  // Drops the kept walk list: for code that links or unlinks nodes itself.
  void invalidateWalk() {
    m_sceneWalk.clear();
    m_sphereWalk.clear();
    m_sceneWalkRoot = nullptr;
  }
  void updateWorldMatrix();
  void updateVertexBlendMatrix();
  // The spheres of `node`, its descendants and the siblings after it (and
  // theirs), bottom-up. Null does nothing.
  void updateBSphere(const _sNode* node);
  // Every scene node's local matrix back to its default (marked changed),
  // then the world matrices.
  void setDefaultData();
  // Queues the visible models into `manager`, or the tree's own when null.
  // Culling always asks the camera of the tree's own manager; without one
  // (or without its camera) nothing is culled.
  void addScene(_sSceneManager* manager = nullptr) const;
  // Does nothing.
  void addScene(const _sNode* node) const;
  void setEnableCulling(bool on) { ulFlags = on ? ulFlags | FLAG_CULLING : ulFlags & ~FLAG_CULLING; }
  bool isEnableCulling() const { return (ulFlags & FLAG_CULLING) != 0; }

  // Lookups. A name carried by several nodes is found only with a number
  // (0: the first to enter); the index lookups walk the tree.
  _sNode* getNodeByName(const char* name) const;
  _sNode* getNodeByName(const char* name, u32 n) const;
  _sNode* getNode(u32 index) const;
  // The node's mtxL / mtxW; null unless the node exists and is a scene node.
  _sSerial::_sMatrix34* getNodeLocalMatrix(u32 index) const;
  _sSerial::_sMatrix34* getNodeWorldMatrix(u32 index) const;
  // The nodes having any of the type bits (_sNode::TYPE_ID).
  u32 getNodeNumber(u32 typeBits) const;
  _sNode* getRoot() const { return pRoot; }

  // Settings applied to every model node's model in index order, hidden
  // nodes and nodes with bDraw off included.
  void setBlendMode(_sScene::BLEND_MODE mode, _sScene::BLEND_FACTOR src, _sScene::BLEND_FACTOR dst);
  void setEnableForcedBlendMode(bool on);
  void setEnalbleForcedBlendMode(bool on) { setEnableForcedBlendMode(on); }
  void setSortGroup(u16 group);
  void setTransparency(f32 t);
  void enableForcedAlpha(bool on);
  void setFilterColor(_sSerial::_sColor8 color);
  void enableFilterColor(bool on);
  // UV set 0 or 1; another is reported and changes nothing.
  void setUVOffset(const _sSerial::_sVector2d& offset, u8 uvSet);

  // Copies and bone edits (TreeEdit.cpp).
  //
  // Rebuilds `destination` as a copy: nodes of the same classes with the
  // same flags, indices, matrices, spheres, bones and links, names from the
  // bones, new models on the same shape headers with their default settings
  // (bDraw copied), its own blend array holding a copy of this tree's; base
  // matrix, flags, counts, manager and database copied; then
  // _fpPostInitialize with the destination. A destination with content is
  // emptied first (its hook does not run); clone into this tree is refused.
  void clone(_sTree* destination) const;
  // Walks both trees' model nodes in index order: each model's world matrix
  // takes the source model's, and for two vertex-blend nodes the blend
  // matrices are copied (as many as both models hold). Meant for a tree of
  // the same shape (a clone); a shorter tree stops the copy, reported.
  void copyModelWorldMatrix(const _sTree* source);
  // Nodes for `bone` under `parent` and, level by level, for the first-child
  // chain: the child of the level's first bone and that child's siblings,
  // appended to the first bone's node. Siblings are not descended into.
  // Counts and registers every node; no matrix or sphere is recomputed. A
  // bone met twice in its links stops the append (reported).
  void appendBone(_sSceneNode* parent, _sSerial::_sBone* bone, _sSerial::_sSkeleton* skeleton);
  void appendBone(u32 parentIndex, _sSerial::_sBone* bone, _sSerial::_sSkeleton* skeleton);
  // Replaces a node that is not the root by the node of another bone (with
  // its first-child chain) at the same place among its siblings; the old
  // node and its descendants go. Returns the new node, null when refused.
  _sSceneNode* swapBone(_sSceneNode* node, _sSerial::_sBone* bone, _sSerial::_sSkeleton* skeleton);
  _sSceneNode* swapBone(u32 index, _sSerial::_sBone* bone, _sSerial::_sSkeleton* skeleton);
  // Gives a node another bone: the bone's name (re-registered) and, for a
  // model node, its model re-bound to the bone's shape header (handler
  // maps rebuilt, override flags kept). Matrices and links stay.
  void setNodeBone(_sNode* node, _sSerial::_sBone* bone);

  // The node dump of every node on the engine console.
  void reportRoot();
  // Dumps `node`, its descendants (one tab deeper each level) and the
  // siblings after it, starting at *depth tabs (at most 255) and counting in
  // *counter; null pointers count from 0.
  void report(_sNode* node, u32* depth, u32* counter);

  _sNode* pRoot = nullptr;
  u32 ulNodeNumber = 0;  // nodes made so far, also the next index
  _sSceneManager* pSceneManager = nullptr;
  _sSerial::_sSceneDatabase* pSceneDatabase = nullptr;
  _sSerial::_sMatrix34 mtxBase = _sSerial::_sMatrix34::unit;
  u32 ulFlags = 0;
  std::unique_ptr<NameMap> pNameMap;
  std::unique_ptr<NameCountMap> pNameCountMap;
  std::map<u32, _sModelNode*> mapModelNode;
  std::unique_ptr<_sSerial::_sMatrix34[]> pBlendMatrixList;
  u32 ulBlendMatrixNumber = 0;

 private:
  void registerName(_sNode* node);
  void unregisterName(_sNode* node);
  // Registers a new node, enters a model node in mapModelNode and holds a
  // skinned model to the tree's blend array.
  void adopt(_sSceneNode* node);
  // The node's name, with the empty text for a name holding nothing.
  static const char* nameOf(const _sNode* node);
  // The link that points at a node of this tree: pRoot, its parent's
  // pChild or its previous sibling's pSibling; null when none does.
  _sNode** linkTo(const _sNode* node);
  // True when the node is reachable from the root.
  bool contains(const _sNode* node) const;
  // `node`'s descendants and the siblings after it (and theirs), in
  // pre-order, into m_walk.
  void collectChain(const _sNode* node);
  // removeNode without the membership check and the unlinking.
  void removeChain(_sNode* node);
  // Releases nodes, root, blend array and model map (the start of initialize).
  void releaseContent();
  // The node of `bone` and its first-child chain under `parent`; the node
  // of `bone`, or null when nothing was made.
  _sSceneNode* appendChain(_sNode* parent, _sSerial::_sBone* bone, _sSerial::_sSkeleton* skeleton);
  _sSceneNode* makeNode(_sSerial::_sBone* bone, _sSerial::_sSkeleton* skeleton);
  template <typename F>
  void forEachModel(F&& apply);

  // The scene nodes below pRoot (and its siblings) in pre-order, each with
  // the world matrix its own is the product of (the parent's or mtxBase).
  // Kept between frames; see invalidateWalk().
  struct WalkEntry {
    _sSceneNode* node;
    const _sSerial::_sMatrix34* parent;
  };
  // The kept walk, built when empty or made for another root.
  const std::vector<WalkEntry>& sceneWalk();
  // The world matrices with every sphere emptied, then the spheres of the
  // nodes in m_sphereWalk: update()'s first and third steps in one walk and
  // a short one.
  void updateWorldAndBSphere();

  std::vector<_sNode*> m_walk;  // scratch of collectChain
  std::vector<WalkEntry> m_sceneWalk;
  // The scene nodes with a model node at or below them, in reverse
  // pre-order; every other node's sphere is empty whatever the frame.
  std::vector<_sSceneNode*> m_sphereWalk;
  const _sNode* m_sceneWalkRoot = nullptr;  // the root m_sceneWalk was made for
};

}  // namespace ov
