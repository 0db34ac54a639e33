// The nodes of a model instance's scene graph, one per bone of a skeleton:
//
//   _sNode         a named engine resource with tree links (parent, first
//                  child, next sibling) and the depth-first walk over them;
//   _sSceneNode    a transform node: local, world and default matrices, a
//                  world-space bounding sphere, an index into its tree's
//                  blend matrices and the bone it was made from;
//   _sModelNode    a scene node owning one drawable model drawn with the
//                  node's world matrix;
//   _sVBModelNode  a model node whose model is skinned; it fills the blend
//                  matrices from the bones of its tree.
//
// Every class ORs its TYPE_ID bit into ulTypeFlags, so a scene node has 3, a
// model node 7 and a vertex-blend model node 15; type tests use these bits,
// never getType()'s text.
//
// The tree (_sTree) creates, links, names, updates and destroys nodes. A node
// owns none of its links and its destructor does not unlink it; a model node
// owns its model. Nodes are never serialized: a node is a _sResource only for
// its name, reference count and life cycle, without a class of its own.
//
// Thread rules: main thread only (a tree copy on a worker touches only the
// copy's nodes); no locks.
#pragma once

#include "base/platform/Types.h"
#include "engine/database/Resource.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"

namespace ov {

namespace _sSerial {
class _sBone;
class _sSceneDatabase;
class _sSkeleton;
}  // namespace _sSerial

class _sModel;
class _sVertexBlendModel;

class _sNode : public _sSerial::_sResource {
 public:
  enum TYPE_ID : u32 {
    TYPE_NODE = 1,
    TYPE_SCENE_NODE = 2,
    TYPE_MODEL_NODE = 4,
    TYPE_VB_MODEL_NODE = 8,
  };
  // Bits of ulNodeFlags.
  enum : u32 {
    NODE_FLAG_LOCAL_CHANGED = 0x1,  // set by the matrix setters, never cleared here
    NODE_FLAG_HIDE = 0x4,           // left out of drawing and of the parent's sphere
    NODE_FLAG_CREATED = 0x8,        // made by a tree (which passes 9)
  };

  _sNode(u32 index, u32 nodeFlags);
  ~_sNode() override = default;

  // Releases what the node owns (a model node: its model). The tree calls it.
  virtual void destroy() {}
  virtual void update() {}

  virtual _sNode* getParent() const { return pParent; }
  virtual _sNode* getChild() const { return pChild; }
  virtual _sNode* getSibling() const { return pSibling; }
  // The last node of the child chain; null without children.
  virtual _sNode* getEndChild() const;
  // The last node of the sibling chain starting here (this node without
  // siblings).
  virtual _sNode* getEndSibling();
  // The next node in depth-first pre-order: the child, else the first
  // sibling found climbing from this node through its parents; null at the
  // end. Started at an inner node the walk goes on past its subtree.
  virtual _sNode* getNext() const;
  // Appends to the children and makes this node the child's parent (the
  // child's own sibling link stays).
  virtual void addChild(_sNode* node);
  // Appends to this node's sibling chain; the new node's parent stays.
  virtual void addSibling(_sNode* node);
  virtual void setParent(_sNode* node) { pParent = node; }
  virtual const char* getType() const { return "_sNode"; }
  // The console dump: `indent` is a text of tabs, `number` the running count
  // of the tree's report.
  virtual void putConsole(const char* indent, u32 number) const;

  bool hasType(u32 bits) const { return (ulTypeFlags & bits) != 0; }
  const char* getName() const { return name.c_str(); }
  void setName(const char* text) { name.set(text); }

  u32 ulNodeFlags;
  u32 ulTypeFlags;
  u32 ulNodeIndex;
  _sNode* pParent = nullptr;
  _sNode* pChild = nullptr;
  _sNode* pSibling = nullptr;
};

class _sSceneNode : public _sNode {
 public:
  // The bone's name and matrices are the tree's to copy, not the constructor's.
  _sSceneNode(u32 index, _sSerial::_sBone* bone, u32 nodeFlags);

  // Each copies the matrix and marks the local matrix changed. The local
  // one is inline: animation writes it for every posed node of every frame.
  void setLocalMatrix(const _sSerial::_sMatrix34* matrix) {
    mtxL = *matrix;
    ulNodeFlags |= NODE_FLAG_LOCAL_CHANGED;
  }
  void setWorldMatrix(const _sSerial::_sMatrix34* matrix);
  void setDefaultMatrix(const _sSerial::_sMatrix34* matrix);

  // Grows sphere a (centre, radius; all four zero: empty) to enclose b.
  static void mergeBSphere(_sSerial::_sVector4d* a, const _sSerial::_sVector4d* b);

  const char* getType() const override { return "_sSceneNode"; }
  void putConsole(const char* indent, u32 number) const override;

  // What every frame writes of each posed node first, next to the node's
  // flags: the local matrix (with the flags, by animation) and the world
  // matrix and sphere (by the tree's walk).
  _sSerial::_sMatrix34 mtxL = _sSerial::_sMatrix34::unit;
  _sSerial::_sMatrix34 mtxW = _sSerial::_sMatrix34::unit;
  _sSerial::_sVector4d vBSphere = _sSerial::_sVector4d::zero;
  s32 slBlendIndex = -1;  // -1: no blend matrix
  _sSerial::_sMatrix34 mtxDefault = _sSerial::_sMatrix34::unit;
  _sSerial::_sBone* pBone;  // not owned

 protected:
  // The sphere, matrix and model lines of the dumps.
  void putConsoleDetails(const char* indent, u32 number, const _sModel* model) const;
};

class _sModelNode : public _sSceneNode {
 public:
  _sModelNode(u32 index, _sSerial::_sBone* bone, u32 nodeFlags);
  ~_sModelNode() override;

  void destroy() override;
  // A new model with its initial settings, drawn with this node's world
  // matrix and bound to the bone's shape header. The database and skeleton
  // are not used. A bone without a shape header leaves the model unbound
  // (reported on the console).
  virtual void createModel(_sSerial::_sSceneDatabase* database, const _sSerial::_sSkeleton* skeleton,
                           const _sSerial::_sBone* bone);
  _sModel* getModel() const { return pModel; }
  // Points the model at this node's world matrix, deletes the current one
  // and keeps the new one (owned from now on).
  virtual void setModel(_sModel* model);

  const char* getType() const override { return "_sModelNode"; }
  void putConsole(const char* indent, u32 number) const override;

  _sModel* pModel = nullptr;
  u8 bDraw = 1;  // the tree queues the model only while non-zero
};

class _sVBModelNode : public _sModelNode {
 public:
  _sVBModelNode(u32 index, _sSerial::_sBone* bone, u32 nodeFlags);

  using _sModelNode::createModel;
  // A skinned model over the tree's blend matrices `blendList` (shared, not
  // copied), as many as the skeleton's blendBoneNumber.
  virtual void createModel(_sSerial::_sSceneDatabase* database, const _sSerial::_sSkeleton* skeleton,
                           const _sSerial::_sBone* bone, _sSerial::_sMatrix34* blendList);
  // Hands the current model's blend list and count to the new one (when both
  // are skinned), then as _sModelNode::setModel.
  void setModel(_sModel* model) override;

  // Fills the model's blend matrices: for every node from `first` on in walk
  // order that is a scene node with a blend index e,
  //   list[e] = inverse(this node's world) x node world x node default.
  // A singular world matrix of this node inverts as the identity rotation.
  // An index not below the model's blend count is skipped (reported once per
  // node); a model that is not skinned fills nothing.
  void setVertexBlendMatrix(_sNode* first);

  // "_sModelNode": the text of its base.
  const char* getType() const override { return "_sModelNode"; }

 private:
  _sVertexBlendModel* blendModel() const;
  bool m_reportedBlendIndex = false;
};

}  // namespace ov
