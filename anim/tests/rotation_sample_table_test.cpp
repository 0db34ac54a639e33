// The rotation table of sampled compound rotations against its plain twin:
// the arc found once gives slerpShortArc's bits, and the table gives the bits
// of rotationAtFrame over the curve's own values, for every kind of frame.
// Which curves get a table, and that it follows their samples when noted.
// The editor node's rotation table, mirrored or not, against the node's own
// plain evaluation.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "anim/AnimDatabase.h"
#include "anim/RotationSampleTable.h"
#include "anim/tests/AnimTestKit.h"
#include "anim/tests/RigFixture.h"
#include "anim/tools/AnimWriter.h"
#include "engine/database/tests/ByteImage.h"

namespace rotation_sample_table_test {

namespace {

using namespace ixo;
using animtest::compact;
using ov::_sSerial::_sQuaternion;

// Comparing bit patterns is stricter than ==: 0.0f and -0.0f count as different, while two NaNs
// with the same payload count as equal. Both matter here, since the inputs include signed zeros
// and NaN.
bool sameBits(const _sQuaternion& a, const _sQuaternion& b) {
  return std::bit_cast<u32>(a.x) == std::bit_cast<u32>(b.x) && std::bit_cast<u32>(a.y) == std::bit_cast<u32>(b.y) &&
         std::bit_cast<u32>(a.z) == std::bit_cast<u32>(b.z) && std::bit_cast<u32>(a.w) == std::bit_cast<u32>(b.w);
}

TEST(RotationSampleTable, ArcFoundOnceGivesTheSlerpBits) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The rows cover both signs of the dot product and inputs that are not unit length. "negative
  // dot" gives 0.03 - 0.02 - 0.06 - 0.81 = -0.86, so the short way round needs one end negated.
  // "unnormalised" gives 0.81 + 0.72 = 1.53, outside the domain of acos.
  const struct {
    const char* name;
    _sQuaternion a, b;
  } pairs[] = {
      {"apart", {0.1f, 0.2f, -0.3f, 0.9f}, {-0.4f, 0.1f, 0.2f, 0.85f}},
      {"negative dot", {0.1f, 0.2f, -0.3f, 0.9f}, {0.3f, -0.1f, 0.2f, -0.9f}},
      {"same", {0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}},
      {"nearly parallel", {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 3.0e-4f, 1.0f}},
      {"just past linear", {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0e-3f, 0.9999995f}},
      {"opposite", {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f, 0.0f}},
      {"perpendicular", {1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}},
      {"unnormalised", {0.9f, 0.9f, 0.0f, 0.0f}, {0.9f, 0.8f, 0.1f, 0.0f}},
      {"zero", {0.0f, 0.0f, 0.0f, 0.0f}, {0.2f, 0.3f, 0.1f, 0.9f}},
      {"not a number", {nan, 0.0f, 0.0f, 1.0f}, {0.2f, 0.3f, 0.1f, 0.9f}},
  };
  // Besides the ordinary weights there are both zeros, the largest float below 1 (0.99999994f),
  // and 1.5 and -0.5, which extrapolate past either end.
  const float ts[] = {0.0f, -0.0f, 1.0e-8f, 0.25f, 0.5f, 0.75f, 0.99999994f, 1.0f, 1.5f, -0.5f};
  for (const auto& p : pairs) {
    // The arc is computed outside the loop over t, so anything in it that depended on the weight
    // would show up as a mismatch for some t.
    const ShortArc arc = shortArcBetween(p.a, p.b);
    for (const float t : ts) {
      EXPECT_TRUE(sameBits(slerpOnShortArc(p.a, p.b, arc, t), slerpShortArc(p.a, p.b, t))) << p.name << " t " << t;
    }
  }
}

// A compound of four sampled parts (null where a list is absent).
std::unique_ptr<AnimCurveQuaternionCompound> sampledRotation(const std::vector<std::vector<s16>>& parts) {
  // Lists fill the components in the order x, y, z, w. An empty list still makes a part, one with
  // zero samples; only lists missing from the end of `parts` leave a null component.
  auto curve = std::make_unique<AnimCurveQuaternionCompound>();
  for (size_t i = 0; i < parts.size() && i < 4; ++i) {
    auto* part = new AnimCurveShortPlotPrimitive();
    part->_data.setSize(static_cast<s32>(parts[i].size()));
    for (size_t k = 0; k < parts[i].size(); ++k) part->_data[static_cast<s32>(k)] = parts[i][k];
    curve->_components[i].reset(part);
  }
  // This must follow the filling of all the parts, because the table is made from the samples as
  // they stand at this call.
  curve->noteKeys();
  return curve;
}

// This is the reference result: rotationAtFrame picks the frames it needs and the lambda reads
// each from the curve itself, so the rotation table is never consulted.
_sQuaternion plainRotation(const AnimCurvePrimitive& curve, float frame) {
  return rotationAtFrame(frame, [&curve](float f) {
    _sQuaternion q;
    curve.calcValue(f, &q);
    return q;
  });
}

// Every quarter frame from before the first sample to past the table's end,
// and frames far out.
std::vector<float> framesAround(u32 last) {
  std::vector<float> frames;
  // A step of 0.25 is exact in binary, so the sum does not drift and lands exactly on every whole
  // frame. With last = 6 it runs from -2 to 9, which is 45 frames.
  for (float f = -2.0f; f <= static_cast<float>(last) + 3.0f; f += 0.25f) frames.push_back(f);
  // These sit at the edges of float and integer conversion: 16777216 is 2^24, from where floats
  // hold no fractions, 3.0e9 fits u32 but not s32, 4294967040 is the largest float below 2^32, and
  // 5.0e9 is beyond u32.
  for (const float f : {-0.0f, 0.001f, 1.0e6f + 0.5f, 16777216.0f, 3.0e9f, 4294967040.0f, 5.0e9f}) frames.push_back(f);
  frames.push_back(std::numeric_limits<float>::infinity());
  frames.push_back(std::numeric_limits<float>::quiet_NaN());
  return frames;
}

TEST(RotationSampleTable, TableGivesThePlainRotationAtEveryFrame) {
  const struct {
    const char* name;
    std::vector<std::vector<s16>> parts;
    // The expected value equals the length of the longest list, one more than the index of its
    // final sample. Lists of 1, 5, 0 and 3 samples therefore expect 5.
    u32 last;
  } curves[] = {
      {"equal counts",
       {{0, 3000, 6000, 9000, 12000, 9000},
        {0, -2000, -4000, 1000, 0, 500},
        {100, 200, 300, 400, 500, 600},
        {32767, 32000, 31000, 30000, 29000, 31500}},
       6},
      {"sign flips and extremes",
       {{0, 100, -32768, 32767, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 1}, {32767, -32767, 0, 0, -32768}},
       5},
      {"nearly parallel steps", {{0, 1, 2, 3}, {0, 0, 0, 0}, {0, 0, 1, 1}, {32767, 32767, 32767, 32767}}, 4},
      {"unequal counts", {{1000}, {0, 5000, 10000, 15000, 20000}, {}, {30000, 29000, 28000}}, 5},
      {"missing parts", {{0, 4000, 8000}, {20000, 10000}}, 3},
  };
  for (const auto& c : curves) {
    const std::unique_ptr<AnimCurveQuaternionCompound> curve = sampledRotation(c.parts);
    ASSERT_NE(curve->_rotationTable, nullptr) << c.name;
    EXPECT_EQ(curve->_rotationTable->last(), c.last) << c.name;
    for (const float frame : framesAround(c.last)) {
      // The -7 values are a marker: a frame the table does not cover must leave the output as it
      // was, which the else branch checks through x.
      _sQuaternion fast{-7, -7, -7, -7};
      const bool covered = curve->_rotationTable->rotation(frame, fast);
      // Coverage depends on the frame fitting u32, not on `last`: 1000000.5 is covered although
      // the curves hold at most six samples. -0.0f is covered because it compares equal to zero,
      // while NaN fails both comparisons and infinity fails the second.
      EXPECT_EQ(covered, frame >= 0.0f && frame < 4294967296.0f) << c.name << " frame " << frame;
      if (covered) {
        EXPECT_TRUE(sameBits(fast, plainRotation(*curve, frame))) << c.name << " frame " << frame;
      } else {
        EXPECT_EQ(fast.x, -7.0f) << c.name << " frame " << frame;
      }
    }
  }
}

TEST(RotationSampleTable, MadeForSampledPartsWhenNotedReadOrCopied) {
  std::unique_ptr<AnimCurveQuaternionCompound> curve = sampledRotation({{0, 8000, 16000}, {0}, {0}, {32767}});
  ASSERT_NE(curve->_rotationTable, nullptr);

  // Read back from its bytes, and copied.
  const AnimCurveDelegater holder{curve.get()};
  const recordtest::Bytes bytes = recordtest::written<palvoren::PrimitiveOperatorLE>(holder);
  AnimCurveDelegater back;
  ASSERT_TRUE(recordtest::readInto<palvoren::PrimitiveOperatorLE>(bytes, back));
  // The delegater hands out a raw pointer, so the curve it read is put in a unique_ptr to be freed
  // when the test ends.
  const std::unique_ptr<AnimCurvePrimitive> read(back._pCurve);
  const std::unique_ptr<AnimCurvePrimitive> copy(curve->clone());
  for (const AnimCurvePrimitive* other : {read.get(), copy.get()}) {
    const auto& table = static_cast<const AnimCurveQuaternionCompound*>(other)->_rotationTable;
    ASSERT_NE(table, nullptr);
    _sQuaternion q;
    ASSERT_TRUE(table->rotation(1.5f, q));
    // Both are held against the source curve rather than their own samples, so this also shows
    // that the samples came across intact. Frame 1.5 lies between two samples and so needs both.
    EXPECT_TRUE(sameBits(q, plainRotation(*curve, 1.5f)));
  }

  // A body cut short gets none.
  AnimCurveDelegater cut;
  EXPECT_FALSE(
      recordtest::readInto<palvoren::PrimitiveOperatorLE>(recordtest::Bytes(bytes.begin(), bytes.end() - 1), cut));
  // A failed read may still leave a partly filled curve behind. It is owned here so that it gets
  // freed, and the table check runs only if there is one.
  const std::unique_ptr<AnimCurvePrimitive> cutCurve(cut._pCurve);
  if (cutCurve != nullptr) {
    EXPECT_EQ(static_cast<const AnimCurveQuaternionCompound*>(cutCurve.get())->_rotationTable, nullptr);
  }

  // Samples changed by hand: the table follows once noted.
  auto* x = static_cast<AnimCurveShortPlotPrimitive*>(curve->_components[0].get());
  // Writing a sample does not touch the table; noteKeys has to be called afterwards. Frame 0.5 is
  // read below because it blends samples 0 and 1, so a table still holding the old 8000 would give
  // other bits.
  x->_data[1] = -12000;
  curve->noteKeys();
  _sQuaternion q;
  ASSERT_TRUE(curve->_rotationTable->rotation(0.5f, q));
  EXPECT_TRUE(sameBits(q, plainRotation(*curve, 0.5f)));

  // A keyed part, or a part of another class, leaves the plain evaluation.
  curve->_components[2].reset(
      compact<AnimCurveShortPrimitive>({AnimSplineKeyShort(0, 0.0f, 0.5f, AnimSplineKey::kSPLINE),
                                        AnimSplineKeyShort(10, 0.3f, 0.0f, AnimSplineKey::kSPLINE)}));
  curve->noteKeys();
  // One keyed part is enough to lose the table, even though the other three are still sampled.
  EXPECT_EQ(curve->_rotationTable, nullptr);
  // A part of the base class differs from a null one: the "missing parts" curve above has null
  // components and still gets a table.
  curve->_components[2].reset(new AnimCurvePrimitive());
  curve->noteKeys();
  EXPECT_EQ(curve->_rotationTable, nullptr);
}

// An editor node animated in every slot it has, with the sample lists in its
// rotation slots 3 to 6 (a list of floats in a float plot, of s16 codes in a
// 16-bit plot; none: an empty slot).
struct EditorSlot {
  // Both kinds of plot take their samples from `values`. For kShorts they are cast to s16, and
  // whole numbers of that size are exact in a float.
  enum Kind { kNone, kFloats, kShorts } kind;
  std::vector<float> values;
};

// List c goes to slot 3 + c, and lists that would fall past `slots` are dropped. With 5 slots only
// 3 and 4 can be filled. The caller must unlink the returned node.
SceneNodeProperty* editorNode(const std::vector<EditorSlot>& rotation, s32 slots = 10) {
  auto* node = animtest::make<SceneNodeProperty>();
  // Four distinct nonzero values make it visible when a component without a curve falls back to
  // the static rotation.
  node->_quaternion = {0.1f, 0.2f, 0.3f, 0.9f};
  node->_bHasAnim = true;
  animtest::setSlotCount(node, slots);
  for (size_t c = 0; c < rotation.size() && 3 + static_cast<s32>(c) < slots; ++c) {
    const EditorSlot& slot = rotation[c];
    if (slot.kind == EditorSlot::kFloats) {
      AnimCurveFloatPlot* curve = animtest::floatPlot({});
      curve->_vecVals.setSize(static_cast<s32>(slot.values.size()));
      for (size_t k = 0; k < slot.values.size(); ++k) curve->_vecVals[static_cast<s32>(k)] = slot.values[k];
      animtest::putCurve(node, 3 + static_cast<s32>(c), curve);
    } else if (slot.kind == EditorSlot::kShorts) {
      AnimCurveShortPlot* curve = animtest::shortPlot({});
      curve->_vecVals.setSize(static_cast<s32>(slot.values.size()));
      for (size_t k = 0; k < slot.values.size(); ++k)
        curve->_vecVals[static_cast<s32>(k)] = static_cast<s16>(slot.values[k]);
      animtest::putCurve(node, 3 + static_cast<s32>(c), curve);
    }
  }
  // Noting comes last because it looks at the animated flag and the curves already in the slots.
  node->noteRotation();
  return node;
}

TEST(RotationSampleTable, EditorNodeRotationKeepsItsPlainBits) {
  using S = EditorSlot;
  const struct {
    const char* name;
    std::vector<S> rotation;
    s32 slots;
    u32 last;
  } rows[] = {
      {"float plots",
       {{S::kFloats, {0.0f, 0.1f, 0.3f, -0.2f, 0.0f}},
        {S::kFloats, {0.2f, 0.2f, -0.1f, 0.4f, 0.1f}},
        {S::kFloats, {0.0f, 0.05f, 0.1f, 0.0f, -0.3f}},
        {S::kFloats, {0.97f, 0.96f, -0.9f, 0.85f, 0.9f}}},
       10,
       5},
      {"16-bit plots, unequal counts and an empty slot",
       {{S::kShorts, {0, 4000, 8000}},
        {S::kNone, {}},
        {S::kShorts, {100, -200}},
        {S::kShorts, {32767, 31000, 30000, -29000}}},
       10,
       4},
      {"slots past the vector keep the static values",
       {{S::kFloats, {0.0f, 0.5f}}, {S::kFloats, {0.1f, 0.2f, 0.3f}}},
       5,
       3},
  };
  for (const auto& row : rows) {
    SceneNodeProperty* node = editorNode(row.rotation, row.slots);
    ASSERT_NE(node->_rotationTable, nullptr) << row.name;
    EXPECT_EQ(node->_rotationTable->last(), row.last) << row.name;
    // This second reference keeps the table alive while the node's own pointer is cleared for the
    // plain pass.
    const std::shared_ptr<const RotationSampleTable> table = node->_rotationTable;
    for (const bool mirror : {false, true}) {
      for (const float frame : framesAround(row.last)) {
        _sQuaternion fast;
        // The previous round left the pointer null, so it is put back before each fast pass. The
        // same table serves the mirrored and the unmirrored rotation.
        node->_rotationTable = table;
        node->calcQuaternion(fast, frame, mirror);
        _sQuaternion plain;
        node->_rotationTable = nullptr;
        node->calcQuaternion(plain, frame, mirror);
        // The frames include negatives, infinity and NaN, so the node must also agree with its
        // plain evaluation where a table gives no rotation.
        EXPECT_TRUE(sameBits(fast, plain)) << row.name << " frame " << frame << " mirror " << mirror;
      }
    }
    node->unlink();
  }
}

TEST(RotationSampleTable, EditorNodesOfSampledRotationsGetOne) {
  // A keyed rotation slot, or a node not animated, keeps the plain evaluation.
  SceneNodeProperty* node = editorNode({{EditorSlot::kFloats, {0.0f, 0.5f}}});
  ASSERT_NE(node->_rotationTable, nullptr);
  // Slot 3 keeps its float plot; the keyed curve in slot 4 alone must cost the node its table at
  // the next noteRotation.
  animtest::putCurve(node, 4,
                     animtest::floatKeys({AnimSplineKey(0, 0.0f, 0.0f, AnimSplineKey::kSPLINE),
                                          AnimSplineKey(4, 1.0f, 0.0f, AnimSplineKey::kSPLINE)}));
  node->noteRotation();
  EXPECT_EQ(node->_rotationTable, nullptr);
  node->unlink();
  node = editorNode({{EditorSlot::kFloats, {0.0f, 0.5f}}});
  // The sampled curve stays in its slot, so the cleared flag is the only reason for the table to
  // go.
  node->_bHasAnim = false;
  node->noteRotation();
  EXPECT_EQ(node->_rotationTable, nullptr);
  node->unlink();

  // Loaded editor nodes are noted, and so are the writer's.
  writer::Animation a("editor_rotation", 4, writer::kEditor);
  writer::NodeTrack& track = a.nodes.emplace_back();
  track.name = "bone";
  for (size_t c = 0; c < 4; ++c) track.rotationKeys[c].samples = {0.1f * static_cast<f32>(c), 0.5f, 0.2f, 0.9f};
  AnimDatabase* built = writer::build(a);
  const animtest::Loaded loaded(a);
  // The same checks run on the database straight from the writer and on the one that was loaded,
  // since each has to note its nodes by itself.
  for (AnimDatabase* database : {built, loaded.db}) {
    ASSERT_NE(database, nullptr);
    ASSERT_EQ(database->_sceneNodePropertyVector.getSize(), 1);
    EXPECT_NE(database->_sceneNodePropertyVector[0]->_rotationTable, nullptr);
  }
  built->unlink();
}

}  // namespace

}  // namespace rotation_sample_table_test
