/*
 * Links nodes into a tree, merges bounding spheres, manages the model a node owns and fills the
 * blend matrices of skinned models. A node's model draws through a pointer to the node's own mtxW,
 * set by createModel and setModel, so later changes to that matrix reach the model without a copy.
 * setVertexBlendMatrix walks the tree with getNext and combines the nodes' world matrices, which
 * must be up to date before it runs. The type bits gathered by the constructors guard the downcast
 * in that walk.
 */
#include "engine/runtime/scene/Node.h"

#include <cmath>
#include <cstdint>

#include "engine/core/Debug.h"
#include "engine/database/Bone.h"
#include "engine/database/Skeleton.h"
#include "engine/runtime/scene/Model.h"

namespace ov {

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;
using _sSerial::_sVector4d;

_sNode::_sNode(u32 index, u32 nodeFlags) : ulNodeFlags(nodeFlags), ulTypeFlags(TYPE_NODE), ulNodeIndex(index) {}

_sNode* _sNode::getEndChild() const { return pChild != nullptr ? pChild->getEndSibling() : nullptr; }

_sNode* _sNode::getEndSibling() {
  _sNode* node = this;
  while (node->pSibling != nullptr) node = node->pSibling;
  return node;
}

_sNode* _sNode::getNext() const {
  if (pChild != nullptr) return pChild;
  // Starts with this node's own sibling, then climbs. With root R, children A and B, and C under
  // A, the order is R, A, C, B: from C the climb reaches A and takes its sibling B.
  for (const _sNode* node = this; node != nullptr; node = node->pParent) {
    if (node->pSibling != nullptr) return node->pSibling;
  }
  return nullptr;
}

// The node must be non-null and not already among the children, or the sibling chain would close
// into a ring and getEndSibling would never return. Siblings it brings along join the chain too,
// but keep their own parent.
void _sNode::addChild(_sNode* node) {
  if (pChild != nullptr) {
    pChild->getEndSibling()->pSibling = node;
  } else {
    pChild = node;
  }
  node->setParent(this);
}

// getNext climbs by pParent, so the added node needs its parent set for a walk to get back up from
// it.
void _sNode::addSibling(_sNode* node) { getEndSibling()->pSibling = node; }

_sSceneNode::_sSceneNode(u32 index, _sSerial::_sBone* bone, u32 nodeFlags) : _sNode(index, nodeFlags), pBone(bone) {
  ulTypeFlags |= TYPE_SCENE_NODE;
}

void _sSceneNode::setWorldMatrix(const _sMatrix34* matrix) {
  mtxW = *matrix;
  ulNodeFlags |= NODE_FLAG_LOCAL_CHANGED;
}

void _sSceneNode::setDefaultMatrix(const _sMatrix34* matrix) {
  mtxDefault = *matrix;
  ulNodeFlags |= NODE_FLAG_LOCAL_CHANGED;
}

void _sSceneNode::mergeBSphere(_sVector4d* a, const _sVector4d* b) {
  if (*a == _sVector4d::zero) {
    *a = *b;
    return;
  }
  // An empty b adds nothing; without this test a would be stretched to the origin.
  if (*b == _sVector4d::zero) return;
  const _sVector3d d{b->x - a->x, b->y - a->y, b->z - a->z};
  const f32 h = _sSerial::lengthSq(d);
  const f32 dr = b->w - a->w;
  // Compares squares to put off the root. It also catches equal centres, where h is 0, so the
  // division by dist below never sees zero.
  if (dr * dr >= h) {  // one lies inside the other
    if (dr >= 0) *a = *b;
    return;
  }
  const f32 dist = std::sqrt(h);
  // k is how far the centre moves along d. With a at x = 0, radius 1, and b at x = 4, radius 2: k
  // = (2 + 4 - 1) / 8 = 0.625, the centre lands at 2.5 and the radius is 3.5, spanning -1 to 6.
  const f32 k = (b->w + dist - a->w) / (2 * dist);
  a->x += k * d.x;
  a->y += k * d.y;
  a->z += k * d.z;
  a->w = (b->w + dist + a->w) * 0.5f;
}

_sModelNode::_sModelNode(u32 index, _sSerial::_sBone* bone, u32 nodeFlags) : _sSceneNode(index, bone, nodeFlags) {
  ulTypeFlags |= TYPE_MODEL_NODE;
}

_sModelNode::~_sModelNode() { _sModelNode::destroy(); }

void _sModelNode::destroy() {
  delete pModel;
  // Nulling the pointer lets the destructor call destroy again after the tree did, without a
  // second delete.
  pModel = nullptr;
}

void _sModelNode::createModel(_sSerial::_sSceneDatabase*, const _sSerial::_sSkeleton*,
                              const _sSerial::_sBone* bone) {
  auto* model = new _sModel();
  model->entryWorldMatrix(&mtxW);
  delete pModel;
  pModel = model;
  // Runs once the model is in place, so a refused binding still leaves the node with the new,
  // unbound model.
  model->initialize(bone != nullptr ? bone->shapeHeader : nullptr);
}

void _sModelNode::setModel(_sModel* model) {
  // Setting the current model again must stop here, or it would be deleted and then kept.
  if (model == pModel) return;
  if (model != nullptr) model->entryWorldMatrix(&mtxW);
  delete pModel;
  pModel = model;
}

_sVBModelNode::_sVBModelNode(u32 index, _sSerial::_sBone* bone, u32 nodeFlags) : _sModelNode(index, bone, nodeFlags) {
  ulTypeFlags |= TYPE_VB_MODEL_NODE;
}

void _sVBModelNode::createModel(_sSerial::_sSceneDatabase*, const _sSerial::_sSkeleton* skeleton,
                                const _sSerial::_sBone* bone, _sMatrix34* blendList) {
  auto* model = new _sVertexBlendModel();
  // Without a skeleton the count is 0, and setVertexBlendMatrix then writes no matrix.
  model->setVertexBlendMtx(blendList, skeleton != nullptr ? skeleton->blendBoneNumber : 0);
  model->entryWorldMatrix(&mtxW);
  delete pModel;
  pModel = model;
  model->initialize(bone != nullptr ? bone->shapeHeader : nullptr);
}

_sVertexBlendModel* _sVBModelNode::blendModel() const {
  // setModel accepts plain models too, so the flag set by the _sVertexBlendModel constructor
  // decides whether the cast is valid.
  return pModel != nullptr && pModel->isVertexBlendModel() ? static_cast<_sVertexBlendModel*>(pModel) : nullptr;
}

void _sVBModelNode::setModel(_sModel* model) {
  const _sVertexBlendModel* current = blendModel();
  // The list has to be handed over before the base call below, which deletes the current model.
  if (current != nullptr && model != nullptr && model != pModel && model->isVertexBlendModel()) {
    static_cast<_sVertexBlendModel*>(model)->setVertexBlendMtx(current->pVertexBlendMtxList,
                                                                current->ulVertexBlendMtxNumber);
  }
  _sModelNode::setModel(model);
}

void _sVBModelNode::setVertexBlendMatrix(_sNode* first) {
  _sVertexBlendModel* model = blendModel();
  if (model == nullptr) return;
  _sMatrix34* list = model->pVertexBlendMtxList;
  const u32 count = list != nullptr ? model->ulVertexBlendMtxNumber : 0;
  _sMatrix34 inverse;
  inverse.setInverse34(mtxW);
  for (_sNode* n = first; n != nullptr; n = n->getNext()) {
    if (!n->hasType(TYPE_SCENE_NODE)) continue;
    const auto* node = static_cast<const _sSceneNode*>(n);
    const s32 e = node->slBlendIndex;
    // Tested before the unsigned comparison, which would report -1 as a bad index. Other negatives
    // do fail there: -2 becomes 4294967294.
    if (e == -1) continue;
    // A file decides the indices: one outside the list is left out rather
    // than written past it.
    if (static_cast<u32>(e) >= count) {
      if (!m_reportedBlendIndex) {
        m_reportedBlendIndex = true;
        _sDebug::putConsole("[_sVBModelNode] err: node [%s] has blend index %d; the model has %u blend matrices.",
                            node->name.isEmpty() ? "" : node->getName(), static_cast<int>(e),
                            static_cast<unsigned>(count));
      }
      continue;
    }
    list[e].setMul(inverse, node->mtxW);
    // The left operand is the product just stored, so the order of the two calls matters. For this
    // node itself inverse and world cancel, leaving its default matrix. If two nodes share an
    // index, the later one in the walk wins.
    list[e].setMul(list[e], node->mtxDefault);
  }
}

namespace {

// The low 32 bits of an address, as the dumps print it.
unsigned shortAddress(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

void putRows(const char* indent, const char* label, const _sMatrix34& m) {
  for (int r = 0; r < 3; ++r) {
    _sDebug::putConsole("%s\t %s[%d] - <%f %f %f %f>", indent, label, r, m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]);
  }
}

}  // namespace

void _sNode::putConsole(const char* indent, u32 number) const {
  _sDebug::putConsole("%s%s[%d]<0x%6x>", indent, getType(), static_cast<int>(number), shortAddress(this));
}

void _sSceneNode::putConsoleDetails(const char* indent, u32 number, const _sModel* model) const {
  _sDebug::putConsole("%s%s[%d]<0x%6x>(%s)", indent, getType(), static_cast<int>(number), shortAddress(this),
                      name.isEmpty() ? "(null)" : getName());
  // Decided by type bit, not by the pointer, so a model node without a model still prints its
  // line.
  if (hasType(TYPE_MODEL_NODE)) _sDebug::putConsole("%s\t pModel - <0x%6x>", indent, shortAddress(model));
  _sDebug::putConsole("%s\t vBSphere - <%f %f %f %f>", indent, vBSphere.x, vBSphere.y, vBSphere.z, vBSphere.w);
  putRows(indent, "mtxW", mtxW);
  putRows(indent, "mtxL", mtxL);
}

void _sSceneNode::putConsole(const char* indent, u32 number) const { putConsoleDetails(indent, number, nullptr); }

void _sModelNode::putConsole(const char* indent, u32 number) const { putConsoleDetails(indent, number, pModel); }

}  // namespace ov
