// Node, camera and model-node properties: channel slots, the evaluators,
// mirroring, the skeleton filter, slerp and the diffuse colour.
#include <gtest/gtest.h>

#include <cmath>

#include "anim/ModelNodeProperty.h"
#include "anim/tests/AnimTestKit.h"

namespace property_test {

using namespace ixo;
using ov::_sSerial::_sQuaternion;
using ov::_sSerial::_sVector3d;
using ov::_sSerial::_sVector4d;

namespace {

using animtest::floatPlot;
using animtest::make;
using animtest::putCurve;

void expectNear(const _sQuaternion& a, const _sQuaternion& b, float tolerance = 1e-6f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
  EXPECT_NEAR(a.w, b.w, tolerance);
}

bool sameBits(const _sQuaternion& a, const _sQuaternion& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A node with statics t = (10, 20, 30), s = (5, 6, 7), q = (0, 0, 0, 1) and
// `slots` empty slots.
SceneNodeProperty* makeNode(s32 slots, bool animated) {
  auto* node = make<SceneNodeProperty>();
  node->_translation = {10, 20, 30};
  node->_scale = {5, 6, 7};
  node->_quaternion = {0, 0, 0, 1};
  node->_bHasAnim = animated;
  animtest::setSlotCount(node, slots);
  return node;
}

// Rotation samples: frame 12 holds `a`, frame 13 holds `b`.
void putRotation(SceneNodeProperty* node, const _sQuaternion& a, const _sQuaternion& b) {
  const float q[2][4] = {{a.x, a.y, a.z, a.w}, {b.x, b.y, b.z, b.w}};
  for (int c = 0; c < 4; ++c) {
    AnimCurveFloatPlot* curve = floatPlot({});
    curve->_vecVals.setSize(20);
    curve->_vecVals[12] = q[0][c];
    curve->_vecVals[13] = q[1][c];
    putCurve(node, 3 + c, curve);
  }
}

TEST(NodeProperty, StaticsStandWhereverNoCurveIsRead) {
  // Not animated: every slot holds a curve of 99, none is read.
  SceneNodeProperty* still = makeNode(10, false);
  for (s32 slot = 0; slot < 10; ++slot) putCurve(still, slot, floatPlot({99.0f}));
  // Animated with only the translation slots: the rest are missing.
  SceneNodeProperty* shortVector = makeNode(3, true);
  for (s32 slot = 0; slot < 3; ++slot) putCurve(shortVector, slot, floatPlot({1.0f + slot}));
  const std::pair<SceneNodeProperty*, _sVector3d> nodes[] = {{still, {10, 20, 30}}, {shortVector, {1, 2, 3}}};
  for (const auto& [node, translation] : nodes) {
    for (float frame : {0.0f, 3.5f, 12.0f, 400.0f}) {
      _sVector3d t, s;
      _sQuaternion q;
      node->calcTranslation(t, frame, false);
      node->calcScale(s, frame);
      node->calcQuaternion(q, frame, false);
      EXPECT_EQ(t, translation) << frame;
      EXPECT_EQ(s, _sVector3d(5, 6, 7)) << frame;
      EXPECT_EQ(q, _sQuaternion(0, 0, 0, 1)) << frame;
    }
  }
  still->unlink();
  shortVector->unlink();

  // Slot 8 (scale y) empty: y from _scale, x and z from their curves.
  SceneNodeProperty* node = makeNode(10, true);
  putCurve(node, 7, floatPlot({2.0f}));
  putCurve(node, 9, floatPlot({3.0f}));
  _sVector3d s;
  node->calcScale(s, 1.5f);
  EXPECT_EQ(s, _sVector3d(2, 6, 3));
  node->unlink();
}

TEST(NodeProperty, RotationIsRawOnWholeFramesAndSlerpedBetween) {
  // Identity at 12, a turn of 2 asin(0.6) about z at 13: a quarter of the way
  // is a turn of asin(0.6) / 2 about z.
  const float halfAngle = std::asin(0.6f) / 4.0f;
  const _sQuaternion quarter{0, 0, std::sin(halfAngle), std::cos(halfAngle)};
  struct Row {
    const char* what;
    _sQuaternion at12, at13;
    float frame;
    _sQuaternion expected;
  };
  const Row rows[] = {
      {"whole frame, as it comes", {0, 0, 0, 2}, {0, 0, 0.6f, 0.8f}, 12.0f, {0, 0, 0, 2}},
      {"a quarter of the arc", {0, 0, 0, 1}, {0, 0, 0.6f, 0.8f}, 12.25f, quarter},
      {"the shorter arc", {0, 0, 0, 1}, {0, 0, -0.6f, -0.8f}, 12.25f, quarter},
      // Parallel within 2^-23 (here |d| = 2, which no arc has): linear weights.
      {"linear weights", {0, 0, 0, 1}, {0, 0, 0, 2}, 12.25f, {0, 0, 0, 1.25f}},
      {"linear weights, shorter arc", {0, 0, 0, 1}, {0, 0, 0, -2}, 12.25f, {0, 0, 0, 1.25f}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    SceneNodeProperty* node = makeNode(10, true);
    putRotation(node, r.at12, r.at13);
    _sQuaternion q, mirrored;
    node->calcQuaternion(q, r.frame, false);
    node->calcQuaternion(mirrored, r.frame, true);
    expectNear(q, r.expected);
    expectNear(mirrored, {q.x, q.y, -q.z, -q.w});
    node->unlink();
  }
}

TEST(NodeProperty, MirroringReflectsTranslationAndRotationWithTheFilter) {
  SceneNodeProperty* node = makeNode(0, false);
  node->_quaternion = {0.1f, 0.2f, 0.3f, 0.9f};
  const _sVector3d offsets[2] = {{0, 0, 0}, {1, 2, 3}};
  const SkeletonFilter filter{offsets, 2};
  struct Row {
    bool mirror;
    const SkeletonFilter* filter;
    u32 index;
    _sVector3d translation;
  };
  const Row rows[] = {
      {false, nullptr, 0, {10, 20, 30}},  {true, nullptr, 0, {10, 20, -30}},
      {false, &filter, 1, {11, 22, 33}},  {true, &filter, 1, {11, 22, -33}},
      {true, &filter, 7, {10, 20, -30}},  // past the table: no offset
  };
  for (const Row& r : rows) {
    _sVector3d t;
    if (r.filter != nullptr) {
      node->calcTranslation(t, 4.0f, r.filter, r.index, r.mirror);
    } else {
      node->calcTranslation(t, 4.0f, r.mirror);
    }
    EXPECT_EQ(t, r.translation) << r.mirror << " " << r.index;
  }
  _sQuaternion q;
  node->calcQuaternion(q, 4.0f, true);
  EXPECT_EQ(q, _sQuaternion(0.1f, 0.2f, -0.3f, -0.9f));
  _sVector3d s;
  node->calcScale(s, 4.0f);
  EXPECT_EQ(s, _sVector3d(5, 6, 7)) << "no mirror form exists for the scale";
  node->unlink();
}

TEST(Slerp, EndsAreExactAndTheSignOfTheDotPicksTheArc) {
  const _sQuaternion start{0.1f, 0.7f, 0.1f, 0.7f};
  const _sQuaternion target{0.3f, -0.2f, 0.6f, 0.71f};
  const _sQuaternion farRef{0, 0, -1, 0};
  for (const _sQuaternion* ref : {static_cast<const _sQuaternion*>(nullptr), &farRef}) {
    _sQuaternion r;
    SceneElementProperty::slerp(r, target, start, 0.0f, ref);
    EXPECT_TRUE(sameBits(r, start));
    SceneElementProperty::slerp(r, target, start, 1.0f, ref);
    EXPECT_TRUE(sameBits(r, target));
    r = start;
    SceneElementProperty::slerp(r, target, r, 0.5f, ref);  // result aliases the start
    expectNear(r, slerpShortArc(start, target, 0.5f));
  }

  // With the threshold at 0 the reference never decides: d > 0 takes the
  // direct arc (A), d < 0 the arc toward the negated target (B); both are the
  // shorter arc, toward a positive turn about z.
  const _sQuaternion identity{0, 0, 0, 1};
  for (const _sQuaternion& to : {_sQuaternion{0, 0, 0.6f, 0.8f}, _sQuaternion{0, 0, -0.6f, -0.8f}}) {
    for (const _sQuaternion& ref : {farRef, identity, to}) {
      _sQuaternion r;
      SceneElementProperty::slerp(r, to, identity, 0.5f, &ref);
      EXPECT_TRUE(sameBits(r, slerpShortArc(identity, to, 0.5f)));
      EXPECT_GT(r.z, 0.0f);
    }
  }

  // A threshold above every squared dot product lets the reference choose:
  // here the long way round, whose z points away from the target.
  Environment::_invSlerpEpsilon = 1e9f;
  _sQuaternion r;
  SceneElementProperty::slerp(r, {0, 0, 0.6f, 0.8f}, identity, 0.5f, &farRef);
  Environment::_invSlerpEpsilon = 0.0f;
  EXPECT_LT(r.z, 0.0f);
}

// The shorter-arc slerp's plain form: every weight from its sines.
_sQuaternion plainShortArc(const _sQuaternion& a, const _sQuaternion& b, float t) {
  const float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  const float sign = d < 0.0f ? -1.0f : 1.0f;
  const float c = std::fabs(d);
  float w0 = 1.0f - t;
  float w1 = t;
  if (1.0f - c >= _sQuaternion::fEpsilon) {
    const float theta = std::acos(c);
    const float s = std::sin(theta);
    w0 = std::sin((1.0f - t) * theta) / s;
    w1 = std::sin(t * theta) / s;
  }
  w1 *= sign;
  return {a.x * w0 + b.x * w1, a.y * w0 + b.y * w1, a.z * w0 + b.z * w1, a.w * w0 + b.w * w1};
}

TEST(Slerp, WeightsKnownWithoutTheirSinesKeepThePlainBits) {
  const _sQuaternion pairs[][2] = {
      {{0.1f, 0.7f, 0.1f, 0.7f}, {0.3f, -0.2f, 0.6f, 0.71f}}, {{0, 0, 0, 1}, {0, 0, -0.6f, -0.8f}},  // the negated arc
      {{-0.0f, 0.5f, -0.5f, 0.7f}, {0.0f, 0.5f, 0.5f, 0.7f}},                                        // signed zeros
      {{0.2f, 0.2f, 0.2f, 0.9f}, {0.2f, 0.2f, 0.2f, 0.9f}},  // parallel: linear weights
      {{0.9f, 0.0f, 0.3f, 0.1f}, {-0.1f, 0.8f, 0.0f, 0.4f}},
  };
  for (const auto& pair : pairs) {
    for (const float t : {1.0f, 0.0f, -0.0f, 0.5f, 0.25f, 0.75f, 0.999f, 1e-8f, 1.5f, -0.5f}) {
      EXPECT_TRUE(sameBits(slerpShortArc(pair[0], pair[1], t), plainShortArc(pair[0], pair[1], t))) << t;
    }
  }
}

TEST(ModelNodeProperty, DiffuseColourComesFromItsFourSlotsOrTheDefault) {
  auto* model = make<ModelNodeProperty>();
  animtest::setSlotCount(model, 16);
  const float values[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  for (s32 c = 0; c < 4; ++c) putCurve(model, 10 + c, floatPlot({values[c]}));
  putCurve(model, 14, floatPlot({0.125f}));  // set 1 red; green in slot 15 left empty
  model->_defaultRGBAVec.setSize(2);
  model->_defaultRGBAVec[1] = {0.9f, 0.8f, 0.7f, 0.6f};
  struct Row {
    u32 set;
    _sVector4d colour;
  };
  const Row rows[] = {
      {0, {0.25f, 0.5f, 0.75f, 1.0f}},
      {1, {0.125f, 0.8f, 0.7f, 0.6f}},  // slots 15, 16, 17 empty or missing
      {2, {0, 0, 0, 0}},                // no slots, no default
      {0xFFFFFFFFu, {0, 0, 0, 0}},
  };
  for (const Row& r : rows) {
    _sVector4d out;
    model->calcDiffuseColor(out, 30.0f, r.set);
    EXPECT_EQ(out, r.colour) << r.set;
  }
  model->unlink();
}

// A deep copy clones the curves, a shallow one shares them; the key and
// sample arrays are copied by value either way.
TEST(NodeProperty, CopiesCloneOrShareTheCurves) {
  SceneNodeProperty* node = makeNode(2, true);
  putCurve(node, 0, animtest::floatKeys({{0, 1.0f, 0, AnimSplineKey::kSPLINE}, {4, 2.0f, 0, AnimSplineKey::kSPLINE}}));
  for (bool deep : {true, false}) {
    auto* copy = static_cast<SceneNodeProperty*>(palvoren::ClassObject::clone(node, deep));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->_curveVector.getSize(), 2);
    EXPECT_EQ(copy->_curveVector[0] == node->_curveVector[0], !deep) << deep;
    EXPECT_EQ(copy->_curveVector[1], nullptr);
    EXPECT_EQ(copy->_curveVector[0]->calcValue(2.0f), 1.5f);
    EXPECT_EQ(copy->_translation, node->_translation);
    copy->unlink();
  }
  const auto* curve = static_cast<const AnimCurveFloat*>(node->_curveVector[0]);
  auto* keysCopy = static_cast<AnimCurveFloat*>(palvoren::ClassObject::clone(curve, false));
  EXPECT_NE(keysCopy->_vecKeys.data(), curve->_vecKeys.data());
  EXPECT_EQ(keysCopy->_vecKeys[1]._frame, 4);
  keysCopy->unlink();
  node->unlink();
}

}  // namespace

}  // namespace property_test
