// The model-tree tests' data, made with the scene builder: a database with a
// plain and a skinned shape header and two skeletons, and helpers to read a
// tree's walk, compare two trees and hold a tree's update to its plain twin.
// Header only.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/database/Bone.h"
#include "engine/database/ShapeHeader.h"
#include "engine/database/Skeleton.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/Node.h"
#include "engine/runtime/scene/Tree.h"

namespace vrtest {

using ov::_sModelNode;
using ov::_sNode;
using ov::_sSceneNode;
using ov::_sTree;
using ov::_sSerial::_sMatrix34;

// An affine matrix: a rotation by `angle` about z, a uniform scale and a
// translation.
inline _sMatrix34 transform(f32 angle, f32 scale, f32 x, f32 y, f32 z) {
  const f32 c = std::cos(angle) * scale, s = std::sin(angle) * scale;
  return {{{c, -s, 0, x}, {s, c, 0, y}, {0, 0, scale, z}}};
}

inline void expectNear(const _sMatrix34& got, const _sMatrix34& want, f32 tolerance = 1e-5f) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.m[r][c], want.m[r][c], tolerance) << "[" << r << "][" << c << "]";
}

inline _sSceneNode* sceneNode(_sNode* n) { return static_cast<_sSceneNode*>(n); }
inline _sModelNode* modelNode(_sNode* n) { return static_cast<_sModelNode*>(n); }

// The names of a tree's nodes in walk order.
inline std::vector<std::string> walkNames(const _sTree& tree) {
  std::vector<std::string> names;
  for (const _sNode* n = tree.pRoot; n != nullptr; n = n->getNext()) names.emplace_back(n->name.c_str() ? n->name.c_str() : "");
  return names;
}

// The frame's world matrices and spheres in plain code, the update's twin:
// the walk by getNext with setMul from each scene node's parent (mtxBase
// above the root or a node that is not a scene node), then the spheres in
// reverse walk order through mergeBSphere. Reads the tree, writes nothing.
struct PlainFrame {
  std::map<const _sNode*, _sMatrix34> world;
  std::map<const _sNode*, ov::_sSerial::_sVector4d> sphere;
};

inline PlainFrame plainFrame(const _sTree& tree) {
  using ov::_sSerial::_sVector4d;
  PlainFrame out;
  std::vector<const _sNode*> walk;
  for (const _sNode* n = tree.pRoot; n != nullptr; n = n->getNext()) {
    if (!n->hasType(_sNode::TYPE_SCENE_NODE)) continue;
    walk.push_back(n);
    const _sNode* p = n->pParent;
    const _sMatrix34& parent = p != nullptr && p->hasType(_sNode::TYPE_SCENE_NODE) ? out.world.at(p) : tree.mtxBase;
    out.world[n].setMul(parent, static_cast<const _sSceneNode*>(n)->mtxL);
  }
  for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
    const _sNode* n = *it;
    _sVector4d& sphere = out.sphere[n] = _sVector4d::zero;
    const ov::_sModel* model = n->hasType(_sNode::TYPE_MODEL_NODE) ? static_cast<const _sModelNode*>(n)->getModel() : nullptr;
    if (model != nullptr && model->getShapeHeader() != nullptr) {
      const _sVector4d& s = model->getShapeHeader()->BSphere;
      const _sMatrix34& w = out.world.at(n);
      sphere = {w.m[0][0] * s.x + w.m[0][1] * s.y + w.m[0][2] * s.z + w.m[0][3],
                w.m[1][0] * s.x + w.m[1][1] * s.y + w.m[1][2] * s.z + w.m[1][3],
                w.m[2][0] * s.x + w.m[2][1] * s.y + w.m[2][2] * s.z + w.m[2][3],
                n->hasType(_sNode::TYPE_VB_MODEL_NODE) ? s.w * 2.0f : s.w};
    }
    for (const _sNode* c = n->pChild; c != nullptr; c = c->pSibling) {
      if ((c->ulNodeFlags & _sNode::NODE_FLAG_HIDE) != 0 || !c->hasType(_sNode::TYPE_SCENE_NODE)) continue;
      _sSceneNode::mergeBSphere(&sphere, &out.sphere.at(c));
    }
  }
  return out;
}

// tree.update() gives every scene node the plain twin's world matrix and
// sphere, bit for bit, and no node the twin does not walk.
inline void expectUpdateMatchesPlainFrame(_sTree& tree) {
  const PlainFrame want = plainFrame(tree);
  tree.update();
  size_t nodes = 0;
  for (const _sNode* n = tree.pRoot; n != nullptr; n = n->getNext()) {
    if (!n->hasType(_sNode::TYPE_SCENE_NODE)) continue;
    ++nodes;
    SCOPED_TRACE(n->name.c_str() ? n->name.c_str() : "");
    const auto* s = static_cast<const _sSceneNode*>(n);
    ASSERT_EQ(want.world.count(n), 1u);
    EXPECT_EQ(std::memcmp(&s->mtxW, &want.world.at(n), sizeof s->mtxW), 0);
    EXPECT_EQ(std::memcmp(&s->vBSphere, &want.sphere.at(n), sizeof s->vBSphere), 0);
  }
  EXPECT_EQ(nodes, want.world.size());
}

// Database "figure":
//   header "plain" (a quad) and header "skin" (a quad with blend words);
//   skeleton "three": root, arm, leg (arm and leg children of root);
//   skeleton "body", by position:
//     0 root  plain                 (model node)
//     1 arm   no header, x + 1      (scene node)
//     2 leg   skin, blend 0, y - 1  (vertex-blend model node)
//     3 hand  plain, x + 1, child of arm
//     4 foot  skin, blend 1, y - 1, child of leg
//   and bones of a skeleton "spare" to append: "limb" (plain) whose first
//   child "upper" (skin, blend 3) has a sibling "side" (no header); "upper"
//   has a child "lower", "side" a child "beyond".
struct Figure {
  Figure() : b("figure") {
    ov::sdb::_sState* m = b.addMaterial("m");
    plain = b.addShapeHeader("plain", {{b.addQuad("q0"), m}});
    skin = b.addShapeHeader("skin", {{b.addQuad("q1", {.format = "PNW4"}), m}});
    three = b.addSkeleton("three");
    b.addBone(three, "root", {.shapeHeader = plain});
    b.addBone(three, "arm", {.parent = "root"});
    b.addBone(three, "leg", {.parent = "root", .shapeHeader = plain});
    body = b.addSkeleton("body");
    b.addBone(body, "root", {.shapeHeader = plain});
    b.addBone(body, "arm", {.parent = "root", .translation = {1, 0, 0}});
    b.addBone(body, "leg", {.parent = "root", .shapeHeader = skin, .blendIndex = 0, .translation = {0, -1, 0}});
    b.addBone(body, "hand", {.parent = "arm", .shapeHeader = plain, .translation = {1, 0, 0}});
    b.addBone(body, "foot", {.parent = "leg", .shapeHeader = skin, .blendIndex = 1, .translation = {0, -1, 0}});
    spare = b.addSkeleton("spare");
    b.addBone(spare, "limb", {.shapeHeader = plain, .translation = {0, 0, 1}});
    b.addBone(spare, "upper", {.parent = "limb", .shapeHeader = skin, .blendIndex = 3});
    b.addBone(spare, "side", {.parent = "limb"});
    b.addBone(spare, "lower", {.parent = "upper", .shapeHeader = plain});
    b.addBone(spare, "beyond", {.parent = "side"});
  }
  ov::sdb::_sSceneDatabase* database() const { return b.database(); }
  ov::_sSerial::_sBone* bone(ov::sdb::_sSkeleton* s, const char* name) const { return s->getBoneByName(name); }

  ov::sdb::SceneBuilder b;
  ov::sdb::_sShapeHeader *plain, *skin;
  ov::sdb::_sSkeleton *three, *body, *spare;
};

// Two trees alike: the same walk of node classes, indices, flags, names,
// bones, matrices and spheres, the same model nodes, and every model drawn
// with its own node's world matrix.
inline void expectSameTree(const _sTree& a, const _sTree& b) {
  EXPECT_EQ(a.ulNodeNumber, b.ulNodeNumber);
  EXPECT_EQ(a.ulBlendMatrixNumber, b.ulBlendMatrixNumber);
  EXPECT_EQ(a.getNodeNumber(_sNode::TYPE_MODEL_NODE), b.getNodeNumber(_sNode::TYPE_MODEL_NODE));
  EXPECT_EQ(a.mtxBase, b.mtxBase);
  EXPECT_EQ(a.ulFlags, b.ulFlags);
  EXPECT_EQ(walkNames(a), walkNames(b));
  const _sNode* x = a.pRoot;
  const _sNode* y = b.pRoot;
  for (; x != nullptr && y != nullptr; x = x->getNext(), y = y->getNext()) {
    SCOPED_TRACE(x->name.c_str());
    EXPECT_NE(x, y);
    EXPECT_EQ(x->ulTypeFlags, y->ulTypeFlags);
    EXPECT_EQ(x->ulNodeIndex, y->ulNodeIndex);
    EXPECT_EQ(x->ulNodeFlags, y->ulNodeFlags);
    EXPECT_EQ(x->pParent != nullptr ? x->pParent->ulNodeIndex : ~0u,
              y->pParent != nullptr ? y->pParent->ulNodeIndex : ~0u);
    const auto* s = static_cast<const _sSceneNode*>(x);
    const auto* d = static_cast<const _sSceneNode*>(y);
    EXPECT_EQ(s->pBone, d->pBone);
    EXPECT_EQ(s->mtxL, d->mtxL);
    EXPECT_EQ(s->mtxW, d->mtxW);
    EXPECT_EQ(s->mtxDefault, d->mtxDefault);
    EXPECT_EQ(s->vBSphere, d->vBSphere);
    EXPECT_EQ(s->slBlendIndex, d->slBlendIndex);
    if (!x->hasType(_sNode::TYPE_MODEL_NODE)) continue;
    const ov::_sModel* ma = static_cast<const _sModelNode*>(x)->getModel();
    const ov::_sModel* mb = static_cast<const _sModelNode*>(y)->getModel();
    ASSERT_NE(mb, nullptr);
    EXPECT_NE(ma, mb);
    EXPECT_EQ(mb->getShapeHeader(), ma->getShapeHeader());
    EXPECT_EQ(mb->getWorldMatrix(), &d->mtxW);
    EXPECT_EQ(static_cast<const _sModelNode*>(y)->bDraw, static_cast<const _sModelNode*>(x)->bDraw);
    ASSERT_EQ(b.mapModelNode.count(y->ulNodeIndex), 1u);
    EXPECT_EQ(b.mapModelNode.at(y->ulNodeIndex), y);
    if (mb->isVertexBlendModel()) {
      EXPECT_EQ(static_cast<const ov::_sVertexBlendModel*>(mb)->getVertexBlendMtxList(), b.pBlendMatrixList.get());
    }
  }
  EXPECT_EQ(x, nullptr);
  EXPECT_EQ(y, nullptr);
  for (u32 i = 0; i < a.ulBlendMatrixNumber && i < b.ulBlendMatrixNumber; ++i) {
    EXPECT_EQ(a.pBlendMatrixList[i], b.pBlendMatrixList[i]) << "blend matrix " << i;
  }
}

}  // namespace vrtest
