// Scene nodes: sphere merging, links and the pre-order walk, type bits,
// model creation and replacement on bones made by the scene builder, the
// blend matrices against the math library, and the console dumps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/Node.h"

namespace node_test {

namespace {

using namespace ov::sdb;
using ov::_sModel;
using ov::_sModelNode;
using ov::_sNode;
using ov::_sSceneNode;
using ov::_sVBModelNode;
using ov::_sVertexBlendModel;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sMatrix44;
using ov::_sSerial::_sVector4d;

// Adds the row 0 0 0 1, with which a 4x4 product gives the same result as composing the two affine
// matrices. This allows the expected values to be computed with the general matrix code.
_sMatrix44 widen(const _sMatrix34& a) {
  _sMatrix44 w = _sMatrix44::unit;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) w.m[r][c] = a.m[r][c];
  return w;
}

// The looser tolerance of 1e-4 leaves room for the rounding of an inverse and two products in
// single precision. The fourth row has no counterpart in `got` and is not compared.
void expectNear(const _sMatrix34& got, const _sMatrix44& want, const char* what) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.m[r][c], want.m[r][c], 1e-4f) << what << " [" << r << "][" << c << "]";
}

// An affine matrix: a rotation by `angle` about z, a scale and a translation.
_sMatrix34 transform(f32 angle, f32 scale, f32 x, f32 y, f32 z) {
  // The scale is folded into the sine and cosine, so the 3x3 part has determinant scale cubed and
  // can be inverted for any scale that is not too near 0.
  const f32 c = std::cos(angle) * scale, s = std::sin(angle) * scale;
  return {{{c, -s, 0, x}, {s, c, 0, y}, {0, 0, scale, z}}};
}

TEST(SceneNode, MergeSpheres) {
  struct Case {
    const char* name;
    _sVector4d a, b, want;
  };
  // x, y, z are the centre and w the radius; the result replaces the first sphere. Apart, the new
  // sphere spans both: unit spheres at x = 0 and x = 4 reach from -1 to 5, which gives centre 2
  // and radius 3. A sphere of radius 0 at the origin counts as empty and adds nothing.
  const Case cases[] = {
      {"zero into a sphere", {1, 2, 3, 4}, {0, 0, 0, 0}, {1, 2, 3, 4}},
      {"a sphere into zero", {0, 0, 0, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"equal spheres", {1, 1, 1, 2}, {1, 1, 1, 2}, {1, 1, 1, 2}},
      {"the second inside the first", {0, 0, 0, 5}, {1, 0, 0, 1}, {0, 0, 0, 5}},
      {"the first inside the second", {1, 0, 0, 1}, {0, 0, 0, 5}, {0, 0, 0, 5}},
      {"two unit spheres 4 apart", {0, 0, 0, 1}, {4, 0, 0, 1}, {2, 0, 0, 3}},
      {"unequal spheres apart", {0, 0, 0, 1}, {0, 3, 0, 2}, {0, 2, 0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, because the merge writes its result into its first argument and the cases are const.
    _sVector4d a = c.a;
    _sSceneNode::mergeBSphere(&a, &c.b);
    EXPECT_FLOAT_EQ(a.x, c.want.x);
    EXPECT_FLOAT_EQ(a.y, c.want.y);
    EXPECT_FLOAT_EQ(a.z, c.want.z);
    EXPECT_FLOAT_EQ(a.w, c.want.w);
  }
  // Equal radius and centre: the result is the second sphere (-0 tells it).
  _sVector4d a{0.0f, 1, 1, 2};
  // 0 and -0 compare equal, so the sign bit is what can show which of two otherwise identical
  // spheres was kept.
  const _sVector4d b{-0.0f, 1, 1, 2};
  _sSceneNode::mergeBSphere(&a, &b);
  EXPECT_TRUE(std::signbit(a.x));
}

// root
//   a
//     a1
//   b
struct SmallTree {
  // The first argument is the node index, chosen to be the node's place in a pre-order walk, so a
  // correct walk reads 0, 1, 2, 3.
  _sNode root{0, 0}, a{1, 0}, a1{2, 0}, b{3, 0};
  SmallTree() {
    root.addChild(&a);
    root.addChild(&b);
    a.addChild(&a1);
  }
};

TEST(SceneNode, LinksAndTheWalk) {
  SmallTree t;
  EXPECT_EQ(t.root.getChild(), &t.a);
  EXPECT_EQ(t.a.getSibling(), &t.b);
  EXPECT_EQ(t.b.getParent(), &t.root);
  // The last direct child, not the last node below: a1 is deeper and does not count. A leaf gives
  // null here, whereas getEndSibling on the last of a chain gives the node itself.
  EXPECT_EQ(t.root.getEndChild(), &t.b);
  EXPECT_EQ(t.a1.getEndChild(), nullptr);
  EXPECT_EQ(t.b.getEndSibling(), &t.b);

  std::vector<u32> order;
  for (_sNode* n = &t.root; n != nullptr; n = n->getNext()) order.push_back(n->ulNodeIndex);
  EXPECT_EQ(order, (std::vector<u32>{0, 1, 2, 3}));

  struct Step {
    const char* name;
    const _sNode* from;
    const _sNode* next;
  };
  for (const Step& s : {Step{"the last node", &t.b, nullptr},
                        Step{"a leaf without sibling: its ancestor's sibling", &t.a1, &t.b},
                        Step{"an inner node: its child", &t.a, &t.a1},
                        Step{"the root", &t.root, &t.a}}) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.from->getNext(), s.next);
  }

  // addSibling appends after the end of the chain; the new node keeps a null
  // parent, and addChild leaves the child's own sibling link.
  _sNode first{10, 0}, second{11, 0}, third{12, 0}, appended{13, 0};
  first.addSibling(&second);
  first.addSibling(&third);
  // Called on the middle of the chain first, second, third, this still appends after `third` and
  // does not insert behind `second`.
  second.addSibling(&appended);
  EXPECT_EQ(third.getSibling(), &appended);
  EXPECT_EQ(appended.getParent(), nullptr);
  _sNode parent{20, 0};
  // Adding the head of a chain sets the parent of the head alone. `second` can be reached as a
  // sibling but still has a null parent, so code that climbs by parent from there stops at once.
  parent.addChild(&first);
  EXPECT_EQ(first.getSibling(), &second);
  EXPECT_EQ(second.getParent(), nullptr);
}

TEST(SceneNode, TypesFlagsAndMatrices) {
  struct Case {
    const char* name;
    _sNode* node;
    u32 typeFlags;
    const char* type;
  };
  _sNode plain(4, 9);
  _sSceneNode scene(5, nullptr, 9);
  _sModelNode model(6, nullptr, 9);
  _sVBModelNode skinned(7, nullptr, 9);
  // The type flags add up along the inheritance: 1, then 3, 7 and 15, each class keeping the bits
  // of its base. A model node thus also passes a test for a scene node. The type name is coarser,
  // as a vertex-blend node calls itself _sModelNode.
  for (const Case& c : {Case{"node", &plain, 1, "_sNode"}, Case{"scene node", &scene, 3, "_sSceneNode"},
                        Case{"model node", &model, 7, "_sModelNode"},
                        Case{"vertex-blend model node", &skinned, 15, "_sModelNode"}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.node->ulTypeFlags, c.typeFlags);
    EXPECT_STREQ(c.node->getType(), c.type);
    EXPECT_EQ(c.node->ulNodeFlags, 9u);
    EXPECT_TRUE(c.node->name.isEmpty());
    EXPECT_EQ(c.node->getRefCount(), 1);
  }
  // -1 means that the node has no place in the blend matrix list; setVertexBlendMatrix passes over
  // such nodes.
  EXPECT_EQ(scene.slBlendIndex, -1);
  EXPECT_EQ(scene.vBSphere, _sVector4d::zero);
  EXPECT_EQ(scene.mtxW, _sMatrix34::unit);
  EXPECT_EQ(model.getModel(), nullptr);
  EXPECT_EQ(model.bDraw, 1);

  using Setter = void (_sSceneNode::*)(const _sMatrix34*);
  struct Matrix {
    Setter set;
    _sMatrix34 _sSceneNode::*member;
  };
  const _sMatrix34 m = transform(0.5f, 2, 1, 2, 3);
  for (const Matrix& s : {Matrix{&_sSceneNode::setLocalMatrix, &_sSceneNode::mtxL},
                          Matrix{&_sSceneNode::setWorldMatrix, &_sSceneNode::mtxW},
                          Matrix{&_sSceneNode::setDefaultMatrix, &_sSceneNode::mtxDefault}}) {
    // A fresh node with flags 0 for each setter, so the flag seen afterwards is that setter's own
    // work. The world and default setters raise the local-changed flag as well.
    _sSceneNode n(0, nullptr, 0);
    (n.*s.set)(&m);
    EXPECT_EQ(n.*s.member, m);
    EXPECT_EQ(n.ulNodeFlags, _sNode::NODE_FLAG_LOCAL_CHANGED);
  }
}

// A skeleton of a skinned body: "hips" carries the skinned header, "spine"
// a plain one, "tip" none.
class NodeModels : public testing::Test {
 protected:
  NodeModels() : b("figure") {
    _sState* skin = b.addMaterial("skin");
    body = b.addShapeHeader("body", {{b.addQuad("q0", {.format = "PNW4"}), skin}});
    cap = b.addShapeHeader("cap", {{b.addQuad("q1"), skin}});
    skeleton = b.addSkeleton("figure");
    hips = b.addBone(skeleton, "hips", {.shapeHeader = body, .blendIndex = 0});
    spine = b.addBone(skeleton, "spine", {.parent = "hips", .shapeHeader = cap, .blendIndex = 3});
    tip = b.addBone(skeleton, "tip", {.parent = "spine"});
  }
  SceneBuilder b;
  _sShapeHeader *body, *cap;
  _sSkeleton* skeleton;
  _sBone *hips, *spine, *tip;
};

TEST_F(NodeModels, CreateModelAndSetModel) {
  // The count is the highest blend index plus one and not the number of skinned bones: indices 0
  // and 3 give 4, with 1 and 2 unused. A matrix list for this skeleton needs that many elements.
  ASSERT_EQ(skeleton->blendBoneNumber, 4u);
  _sModelNode plain(1, spine, 9);
  plain.createModel(b.database(), skeleton, spine);
  ASSERT_NE(plain.getModel(), nullptr);
  EXPECT_FALSE(plain.getModel()->isVertexBlendModel());
  EXPECT_EQ(plain.getModel()->getShapeHeader(), cap);
  // The model points at the node's own mtxW, so it sees a changed world matrix without being told,
  // and depends on the node staying where it is.
  EXPECT_EQ(plain.getModel()->getWorldMatrix(), &plain.mtxW);

  _sMatrix34 blend[4];
  _sVBModelNode skinned(0, hips, 9);
  // The list is passed in and shared, not copied; it has to hold blendBoneNumber elements and
  // outlive the model.
  skinned.createModel(b.database(), skeleton, hips, blend);
  auto* model = static_cast<_sVertexBlendModel*>(skinned.getModel());
  ASSERT_TRUE(model->isVertexBlendModel());
  EXPECT_EQ(model->getVertexBlendMtxList(), blend) << "the tree's list, shared";
  EXPECT_EQ(model->getVertexBlendMtxNumber(), 4u);
  EXPECT_EQ(model->getShapeHeader(), body);
  EXPECT_TRUE(model->isAvailable());

  // Replacing: a vertex-blend node hands its list and count on; the old model
  // goes (the sanitizer would see a leak or a second release).
  auto* next = new _sVertexBlendModel();
  skinned.setModel(next);
  EXPECT_EQ(skinned.getModel(), next);
  EXPECT_EQ(next->getVertexBlendMtxList(), blend);
  EXPECT_EQ(next->getVertexBlendMtxNumber(), 4u);
  EXPECT_EQ(next->getWorldMatrix(), &skinned.mtxW);
  // Releasing the old model before comparing would destroy the very one being set.
  skinned.setModel(next);  // the same model again stays
  EXPECT_EQ(skinned.getModel(), next);

  auto* standalone = new ov::_sStandardModel();
  plain.setModel(standalone);
  EXPECT_EQ(plain.getModel(), standalone);
  EXPECT_EQ(standalone->getWorldMatrix(), &plain.mtxW);
  // destroy must also clear the pointer, since the node's destructor still runs at the end of the
  // test and would otherwise release the model a second time.
  plain.destroy();
  EXPECT_EQ(plain.getModel(), nullptr);

  vrtest::ConsoleCapture console;
  _sModelNode bare(2, tip, 9);
  // The node still gets a model, merely one that is not available, so a null check alone does not
  // tell whether there is something to draw.
  bare.createModel(b.database(), skeleton, tip);
  ASSERT_NE(bare.getModel(), nullptr);
  EXPECT_FALSE(bare.getModel()->isAvailable()) << "a bone without a shape header binds nothing";
  EXPECT_TRUE(console.contains("[_sModel] err: initialize() without a shape header."));
}

// The blend matrices of a small hand-built hierarchy against products and an
// inverse computed with the math library:
//   self (blend -1)
//     n0 (blend 0)   n1 (blend -1)   plain _sNode   n2 (model node, blend 2)
//                                                     n3 (blend 1)
class BlendMatrices : public testing::Test {
 protected:
  // The node takes over the model, hence the new. The blend indices differ from the walk order (n2
  // has 2, its child n3 has 1), so filling the list by visiting order would fail. The plain node
  // sits between scene nodes, where a walk that treats it as a scene node would read members it
  // does not have.
  BlendMatrices() {
    auto* model = new _sVertexBlendModel();
    model->setVertexBlendMtx(list, 3);
    self.setModel(model);
    self.addChild(&n0);
    self.addChild(&n1);
    self.addChild(&plain);
    self.addChild(&n2);
    n2.addChild(&n3);
    n0.slBlendIndex = 0;
    n2.slBlendIndex = 2;
    n3.slBlendIndex = 1;
    const _sSceneNode* nodes[] = {&n0, &n1, &n2, &n3};
    f32 angle = 0.3f;
    for (const _sSceneNode* n : nodes) {
      auto* w = const_cast<_sSceneNode*>(n);
      // The angle grows by 0.4 per node, giving 0.3, 0.7, 1.1 and 1.5, so no two nodes share
      // matrices and an entry computed from the wrong node is noticed.
      w->mtxW = transform(angle, 1.5f, angle, 2 * angle, -angle);
      w->mtxDefault = transform(-angle, 0.5f, 1, -1, angle);
      angle += 0.4f;
    }
    // Zero marks an entry as not written; the tests below compare with it to see which nodes were
    // skipped.
    for (_sMatrix34& m : list) m = _sMatrix34::zero;
  }
  _sMatrix44 expected(const _sMatrix34& selfInverse, const _sSceneNode& n) const {
    // Read from the right, as translations are in the last column: the default matrix applies
    // first, then the node's world matrix, then the inverse that leads into the space of the
    // skinned node. Another order gives other matrices.
    return widen(selfInverse) * widen(n.mtxW) * widen(n.mtxDefault);
  }

  _sMatrix34 list[3];
  _sVBModelNode self{0, nullptr, 9};
  _sSceneNode n0{1, nullptr, 9}, n1{2, nullptr, 9};
  _sNode plain{3, 9};
  _sModelNode n2{4, nullptr, 9};
  _sSceneNode n3{5, nullptr, 9};
};

TEST_F(BlendMatrices, InverseOfSelfTimesWorldTimesDefault) {
  self.mtxW = transform(1.1f, 2.0f, 3, -4, 5);
  self.setVertexBlendMatrix(&self);
  _sMatrix44 inverse44;
  // The inverse comes from the general 4x4 routine, independent of the one under test, and is cut
  // back to three rows because its last row is 0 0 0 1.
  ASSERT_TRUE(widen(self.mtxW).getInverse44(inverse44));
  _sMatrix34 inverse;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) inverse.m[r][c] = inverse44.m[r][c];
  expectNear(list[0], expected(inverse, n0), "n0");
  expectNear(list[1], expected(inverse, n3), "n3");
  expectNear(list[2], expected(inverse, n2), "n2");

  // Started further down, the walk goes on past the start's subtree.
  for (_sMatrix34& m : list) m = _sMatrix34::zero;
  // The argument sets where the walk begins, while the inverse is still that of `self`. From n1
  // the walk reaches the plain node, n2 and n3, although none of them is below n1, so it is not
  // confined to a subtree.
  self.setVertexBlendMatrix(&n1);
  EXPECT_EQ(list[0], _sMatrix34::zero) << "n0 comes before the start";
  expectNear(list[1], expected(inverse, n3), "n3");
}

TEST_F(BlendMatrices, ASingularWorldKeepsTheIdentityRotation) {
  // A 3x3 part of zeros has no inverse. The rotation then stays the identity and the translation
  // is still negated through it, so (1, 2, 3) becomes (-1, -2, -3) and the entries are filled with
  // finite values.
  self.mtxW = _sMatrix34::zero;
  self.mtxW.m[0][3] = 1;
  self.mtxW.m[1][3] = 2;
  self.mtxW.m[2][3] = 3;
  self.setVertexBlendMatrix(&self);
  const _sMatrix34 inverse{{{1, 0, 0, -1}, {0, 1, 0, -2}, {0, 0, 1, -3}}};
  expectNear(list[0], expected(inverse, n0), "n0");
  expectNear(list[2], expected(inverse, n2), "n2");
}

TEST_F(BlendMatrices, IndicesPastTheListAreSkippedWithOneReport) {
  vrtest::ConsoleCapture console;
  // With three matrices the last valid index is 2, so the count itself is the first to be refused.
  // Writing there would go past the end of `list`.
  n1.slBlendIndex = 3;   // the count
  n0.slBlendIndex = -5;  // negative but not "none"
  n1.setName("elbow");
  self.setVertexBlendMatrix(&self);
  // Two runs meet two bad indices each, four in total, yet one line is expected: the first one
  // met, n0 with -5. Later ones are passed over silently, so the absence of a report does not
  // prove the indices good.
  self.setVertexBlendMatrix(&self);
  EXPECT_EQ(list[0], _sMatrix34::zero);
  // A bad index skips its own node and the walk goes on: n3 and n2 still fill their entries.
  EXPECT_NE(list[1], _sMatrix34::zero);
  EXPECT_NE(list[2], _sMatrix34::zero);
  int reports = 0;
  // The comparison adds 1 for a line with the prefix and 0 for others.
  for (const std::string& line : console.lines()) reports += line.find("[_sVBModelNode] err:") != std::string::npos;
  EXPECT_EQ(reports, 1);
  EXPECT_TRUE(console.contains("blend index -5; the model has 3 blend matrices."));

  // A model that is not skinned fills nothing.
  for (_sMatrix34& m : list) m = _sMatrix34::zero;
  // setModel releases the skinned model, and with a standard one there is no list to write to, so
  // the call must return without touching the array.
  self.setModel(new ov::_sStandardModel());
  self.setVertexBlendMatrix(&self);
  for (const _sMatrix34& m : list) EXPECT_EQ(m, _sMatrix34::zero);
}

std::string hex(const void* p) {
  char text[32];
  // Builds the address as the dump prints it: the cast keeps the low 32 bits, so 0x7f0012ab34cd
  // becomes 12ab34cd, and a shorter value is padded with spaces to six characters.
  std::snprintf(text, sizeof text, "%6x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)));
  return text;
}

TEST(SceneNode, DumpsReachTheConsole) {
  vrtest::ConsoleCapture console;
  _sNode plain(0, 0);
  // The first argument is put before the line and the second is the number in brackets; the 2 is
  // not the node's index, which is 0.
  plain.putConsole("\t", 2);
  EXPECT_EQ(console.lines(), (std::vector<std::string>{"\t_sNode[2]<0x" + hex(&plain) + ">"}));

  console.clear();
  _sSceneNode scene(1, nullptr, 0);
  scene.vBSphere = {1, 2, 3, 4};
  // Both matrices start as the unit matrix; the 7 makes the local one differ, so a dump that swaps
  // mtxW and mtxL fails.
  scene.mtxL.m[1][3] = 7;
  scene.putConsole("", 0);
  const std::vector<std::string> sceneLines = {
      "_sSceneNode[0]<0x" + hex(&scene) + ">((null))",
      "\t vBSphere - <1.000000 2.000000 3.000000 4.000000>",
      "\t mtxW[0] - <1.000000 0.000000 0.000000 0.000000>",
      "\t mtxW[1] - <0.000000 1.000000 0.000000 0.000000>",
      "\t mtxW[2] - <0.000000 0.000000 1.000000 0.000000>",
      "\t mtxL[0] - <1.000000 0.000000 0.000000 0.000000>",
      "\t mtxL[1] - <0.000000 1.000000 0.000000 7.000000>",
      "\t mtxL[2] - <0.000000 0.000000 1.000000 0.000000>",
  };
  EXPECT_EQ(console.lines(), sceneLines);

  console.clear();
  _sVBModelNode skinned(2, nullptr, 0);
  skinned.setName("arm");
  skinned.setModel(new _sVertexBlendModel());
  skinned.putConsole("\t\t", 5);
  const std::vector<std::string> lines = console.lines();
  // One heading, the model pointer, the sphere and three rows for each of the two matrices make 9.
  // The pointer line is what a model node adds to the scene node's eight, and it comes before the
  // sphere.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "\t\t_sModelNode[5]<0x" + hex(&skinned) + ">(arm)");
  EXPECT_EQ(lines[1], "\t\t\t pModel - <0x" + hex(skinned.getModel()) + ">");
  EXPECT_EQ(lines[2], "\t\t\t vBSphere - <0.000000 0.000000 0.000000 0.000000>");
  EXPECT_EQ(lines[8], "\t\t\t mtxL[2] - <0.000000 0.000000 1.000000 0.000000>");
}

}  // namespace

}  // namespace node_test
