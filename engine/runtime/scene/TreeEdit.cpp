// Copies of a tree and edits of single bones.
#include <algorithm>
#include <set>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/database/Bone.h"
#include "engine/database/ShapeHeader.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/Tree.h"

namespace ov {

using _sSerial::_sBone;
using _sSerial::_sMatrix34;
using _sSerial::_sSkeleton;

namespace {

// A new node of the source's class with a fresh model on the shape header of
// the source's bone; `blendList` and `blendCount` are the copy's array.
_sSceneNode* copyNode(const _sSceneNode* s, _sMatrix34* blendList, u32 blendCount) {
  // The type bits pick the class, so a copy can be downcast wherever the source could. The plain
  // node returns here because it has no model or bDraw to carry over.
  if (!s->hasType(_sNode::TYPE_MODEL_NODE)) return new _sSceneNode(s->ulNodeIndex, s->pBone, s->ulNodeFlags);
  const auto* source = static_cast<const _sModelNode*>(s);
  _sModelNode* d;
  if (s->hasType(_sNode::TYPE_VB_MODEL_NODE)) {
    auto* skinned = new _sVBModelNode(s->ulNodeIndex, s->pBone, s->ulNodeFlags);
    skinned->createModel(nullptr, nullptr, s->pBone, blendList);
    // createModel() gets no skeleton to read a count from, so the list and its length are set here
    // from the copy's own array. The model then refers to the destination's matrices and not to
    // the source's.
    static_cast<_sVertexBlendModel*>(skinned->getModel())->setVertexBlendMtx(blendList, blendCount);
    d = skinned;
  } else {
    d = new _sModelNode(s->ulNodeIndex, s->pBone, s->ulNodeFlags);
    d->createModel(nullptr, nullptr, s->pBone);
  }
  d->bDraw = source->bDraw;
  return d;
}

}  // namespace

void _sTree::clone(_sTree* destination) const {
  if (destination == nullptr) return;
  if (destination == this) {
    _sDebug::putConsole("[_sTree] err: clone() into the tree itself.");
    return;
  }
  // A destination that still holds nodes would lose them.
  destination->releaseContent();

  destination->pSceneDatabase = pSceneDatabase;
  destination->pSceneManager = pSceneManager;
  destination->ulNodeNumber = ulNodeNumber;
  // Without an array the count becomes 0, so the skinned copies below get a null list together
  // with a length of 0.
  destination->ulBlendMatrixNumber = pBlendMatrixList != nullptr ? ulBlendMatrixNumber : 0;
  // The array has to exist before the node loop, because copyNode() hands its address to the
  // skinned models.
  if (destination->ulBlendMatrixNumber != 0) {
    destination->pBlendMatrixList = std::make_unique<_sMatrix34[]>(ulBlendMatrixNumber);
    std::copy_n(pBlendMatrixList.get(), ulBlendMatrixNumber, destination->pBlendMatrixList.get());
  }

  // The copy's nodes by index: a parent comes before its children in the
  // walk, so it is always there when a child looks it up.
  std::vector<_sSceneNode*> byIndex(ulNodeNumber, nullptr);
  for (const _sNode* n = pRoot; n != nullptr; n = n->getNext()) {
    // A node skipped here leaves its byIndex slot null, so children that look it up as their
    // parent are left out too.
    if (!n->hasType(_sNode::TYPE_SCENE_NODE)) continue;
    const auto* s = static_cast<const _sSceneNode*>(n);
    _sSceneNode* d = copyNode(s, destination->pBlendMatrixList.get(), destination->ulBlendMatrixNumber);
    d->vBSphere = s->vBSphere;
    d->slBlendIndex = s->slBlendIndex;
    d->mtxL = s->mtxL;
    d->mtxW = s->mtxW;
    d->mtxDefault = s->mtxDefault;
    d->ulNodeFlags = s->ulNodeFlags;
    d->ulTypeFlags = s->ulTypeFlags;
    // The name comes from the bone when there is one, so a node renamed by hand goes back to its
    // bone's name in the copy.
    d->setName(s->pBone != nullptr ? s->pBone->name.c_str() : s->name.c_str());
    if (n == pRoot) {
      destination->pRoot = d;
    } else {
      // Indices are the tree's own, below ulNodeNumber and unique; a node
      // whose fields were changed by hand past that is left out.
      const u32 p = n->pParent->ulNodeIndex;
      _sSceneNode* copyParent = p < byIndex.size() ? byIndex[p] : nullptr;
      if (copyParent == nullptr) {
        // The copy is not yet linked or in a map, so deleting it is enough. Its slot stays null,
        // and its descendants are dropped the same way.
        delete d;
        continue;
      }
      copyParent->addChild(d);
    }
    destination->registerName(d);
    if (d->hasType(_sNode::TYPE_MODEL_NODE)) destination->mapModelNode[d->ulNodeIndex] = static_cast<_sModelNode*>(d);
    // Grows the table for an index set by hand past the count: with ulNodeNumber 5 and index 9 it
    // becomes 10 long.
    if (d->ulNodeIndex >= byIndex.size()) byIndex.resize(d->ulNodeIndex + 1, nullptr);
    byIndex[d->ulNodeIndex] = d;
  }

  destination->mtxBase = mtxBase;
  destination->ulFlags = ulFlags;
  // The hook runs last and sees the finished copy, with the base matrix and flags set. World
  // matrices and spheres were copied as they stood, so no update() is made here.
  if (_fpPostInitialize != nullptr) _fpPostInitialize(destination);
}

void _sTree::copyModelWorldMatrix(const _sTree* source) {
  if (source == nullptr || source == this) return;
  auto mine = mapModelNode.begin();
  // Models pair up by position, not by index: with source keys 2 and 5 and keys 2 and 7 here, the
  // model at 5 is copied to the one at 7.
  for (const auto& [index, from] : source->mapModelNode) {
    // Pairs copied before this point keep their new matrices. A source with fewer model nodes ends
    // the loop without a message, and the remaining models here stay as they are.
    if (mine == mapModelNode.end()) {
      _sDebug::putConsole("[_sTree] err: copyModelWorldMatrix(): the source has more model nodes than this tree.");
      return;
    }
    _sModelNode* to = mine->second;
    ++mine;
    const _sModel* a = from->getModel();
    _sModel* b = to->getModel();
    // The iterator has already moved on, so skipping a pair does not shift the later ones.
    if (a == nullptr || b == nullptr) continue;
    if (a->getWorldMatrix() != nullptr && b->getWorldMatrix() != nullptr) *b->getWorldMatrix() = *a->getWorldMatrix();
    // Node type and model type are both tested because the casts below depend on the model, which
    // can be set apart from the node. With 64 and 48 matrices, the first 48 are copied.
    if (from->hasType(_sNode::TYPE_VB_MODEL_NODE) && to->hasType(_sNode::TYPE_VB_MODEL_NODE) && a->isVertexBlendModel() &&
        b->isVertexBlendModel()) {
      const auto* sa = static_cast<const _sVertexBlendModel*>(a);
      auto* sb = static_cast<_sVertexBlendModel*>(b);
      if (sa->getVertexBlendMtxList() == nullptr || sb->getVertexBlendMtxList() == nullptr) continue;
      std::copy_n(sa->getVertexBlendMtxList(),
                  std::min(sa->getVertexBlendMtxNumber(), sb->getVertexBlendMtxNumber()),
                  sb->getVertexBlendMtxList());
    }
  }
}

_sSceneNode* _sTree::makeNode(_sBone* bone, _sSkeleton* skeleton) {
  _sSceneNode* node = createSceneNode(nullptr, skeleton, bone, ulNodeNumber, pBlendMatrixList.get());
  if (node == nullptr) return nullptr;
  adopt(node);
  // Counted after the node is made, so a refused bone uses up no index.
  ++ulNodeNumber;
  return node;
}

_sSceneNode* _sTree::appendChain(_sNode* parent, _sBone* bone, _sSkeleton* skeleton) {
  _sSceneNode* first = makeNode(bone, skeleton);
  if (first == nullptr) return nullptr;
  parent->addChild(first);
  // Level by level: the children of the level's first bone under its node.
  // Bone links come from a file, so a bone met again ends the append.
  std::set<const _sBone*> seen{bone};
  const _sBone* levelBone = bone;
  _sSceneNode* levelNode = first;
  // Example with ulNodeNumber 10: bone A has children B and C, B has child D, and C has child E.
  // A, B, C and D become nodes 10 to 13, and E gets none because the descent follows B.
  while (levelBone->child != nullptr) {
    _sSceneNode* nextNode = nullptr;
    for (_sBone* b = levelBone->child; b != nullptr; b = b->sibling) {
      // The nodes made so far stay linked and registered, and the caller still gets the first one.
      if (!seen.insert(b).second) {
        _sDebug::putConsole("[_sTree] err: appendBone(): bone <%s> links back into its own chain; the append stops.",
                            b->name.text());
        return first;
      }
      _sSceneNode* node = makeNode(b, skeleton);
      levelNode->addChild(node);
      // Keeps the node of the level's first bone, so that levelNode and levelBone move down
      // together.
      if (nextNode == nullptr) nextNode = node;
    }
    levelBone = levelBone->child;
    levelNode = nextNode;
  }
  return first;
}

void _sTree::appendBone(_sSceneNode* parent, _sBone* bone, _sSkeleton* skeleton) {
  if (parent == nullptr || bone == nullptr || !contains(parent)) {
    _sDebug::putConsole("[_sTree] err: appendBone() needs a bone and a node of this tree.");
    return;
  }
  appendChain(parent, bone, skeleton);
}

void _sTree::appendBone(u32 parentIndex, _sBone* bone, _sSkeleton* skeleton) {
  _sNode* parent = getNode(parentIndex);
  if (parent == nullptr || !parent->hasType(_sNode::TYPE_SCENE_NODE)) {
    _sDebug::putConsole("[_sTree] err: appendBone(): no node %u.", parentIndex);
    return;
  }
  appendBone(static_cast<_sSceneNode*>(parent), bone, skeleton);
}

_sSceneNode* _sTree::swapBone(_sSceneNode* node, _sBone* bone, _sSkeleton* skeleton) {
  if (node == nullptr || bone == nullptr || !contains(node)) {
    _sDebug::putConsole("[_sTree] err: swapBone() needs a bone and a node of this tree.");
    return nullptr;
  }
  _sNode* parent = node->pParent;
  if (node == pRoot || parent == nullptr) {
    _sDebug::putConsole("[_sTree] err: swapBone() of the root <%s>.", nameOf(node));
    return nullptr;
  }
  // The old descendants go before the new chain is built. removeChain() does not unlink, so pChild
  // is cleared by hand, or appendChain() would link onto deleted nodes.
  if (node->pChild != nullptr) {
    removeChain(node->pChild);
    node->pChild = nullptr;
  }
  // The new node hangs under the old one for the moment and takes the next free index, not the old
  // one. Swapping node 4 of a tree with ulNodeNumber 10 gives node 10, so a model node also moves
  // to the end of the addScene() order.
  _sSceneNode* made = appendChain(node, bone, skeleton);
  if (made == nullptr) return nullptr;
  // The new node takes the old one's place among its siblings.
  *linkTo(node) = made;
  // Both links still describe a child of the old node and must be rewritten before that node is
  // deleted.
  made->pSibling = node->pSibling;
  made->pParent = parent;
  unregisterName(node);
  auto entry = mapModelNode.find(node->ulNodeIndex);
  if (entry != mapModelNode.end() && entry->second == node) mapModelNode.erase(entry);
  delete node;
  invalidateWalk();  // the new chain hangs where the old node was
  return made;
}

_sSceneNode* _sTree::swapBone(u32 index, _sBone* bone, _sSkeleton* skeleton) {
  _sNode* node = getNode(index);
  if (node == nullptr || !node->hasType(_sNode::TYPE_SCENE_NODE)) {
    _sDebug::putConsole("[_sTree] err: swapBone(): no node %u.", index);
    return nullptr;
  }
  return swapBone(static_cast<_sSceneNode*>(node), bone, skeleton);
}

void _sTree::setNodeBone(_sNode* node, _sBone* bone) {
  if (node == nullptr || bone == nullptr || !node->hasType(_sNode::TYPE_SCENE_NODE) || !contains(node)) {
    _sDebug::putConsole("[_sTree] err: setNodeBone() needs a bone and a node of this tree.");
    return;
  }
  const bool isModel = node->hasType(_sNode::TYPE_MODEL_NODE);
  // Tested before the first change, so a refusal leaves the name, bone and maps as they were.
  if (isModel && bone->shapeHeader == nullptr) {
    _sDebug::putConsole(
        "[_sTree] err: setNodeBone(): model node <%s> cannot take bone <%s>, which has no shape header.", nameOf(node),
        bone->name.text());
    return;
  }
  // Must run while the node still has its old name, since the maps are keyed by it. Entering again
  // puts the node behind others of equal name, even when the name stays the same.
  unregisterName(node);
  if (isModel) mapModelNode.erase(node->ulNodeIndex);
  auto* scene = static_cast<_sSceneNode*>(node);
  scene->pBone = bone;
  scene->setName(bone->name.c_str());
  registerName(node);
  if (!isModel) return;
  auto* modelNode = static_cast<_sModelNode*>(node);
  mapModelNode[node->ulNodeIndex] = modelNode;
  // A model node without a model still takes the bone and name; there is just nothing to bind
  // again.
  if (_sModel* model = modelNode->getModel()) model->initialize(bone->shapeHeader);
}

}  // namespace ov
