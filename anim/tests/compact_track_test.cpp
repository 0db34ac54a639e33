// The compact node, material-colour and texture tracks: channels and their
// holders, defaults, the rotation between integer frames, mirroring, the
// skeleton filter, the registered array fields, copies and refused bodies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "anim/SceneElementProperty.h"
#include "anim/tests/AnimTestKit.h"
#include "engine/database/tests/ByteImage.h"

namespace compact_track_test {

using namespace ixo;
using animtest::compact;
using ov::_sSerial::_sQuaternion;
using ov::_sSerial::_sVector2d;
using ov::_sSerial::_sVector3d;
using palvoren::PrimitiveOperatorBE;
using palvoren::PrimitiveOperatorLE;
using recordtest::Bytes;
using recordtest::ByteImage;

namespace animtest {

// A record holding the three kinds of tracks, as the animation database does.
class CompactTracks : public palvoren::Object {
  PALVOREN_CLASS(CompactTracks, palvoren::Object)
 public:
  palvoren::Vector<SceneNodePropertyPrimitive> _sceneNodePrimitiveVector;
  palvoren::Vector<MaterialColorPropertyPrimitive> _materialColorPrimitiveVector;
  palvoren::Vector<TexturePropertyPrimitive> _texturePrimitiveVector;
};

PALVOREN_DEFINE_CLASS(CompactTracks, "animtest::CompactTracks", test::LibTest,
                      PALVOREN_ARRAY(_sceneNodePrimitiveVector, "SceneNodePropertyPrimitive", 1),
                      PALVOREN_ARRAY(_materialColorPrimitiveVector, "MaterialColorPropertyPrimitive", 1),
                      PALVOREN_ARRAY(_texturePrimitiveVector, "TexturePropertyPrimitive", 1))

}  // namespace animtest

namespace {

using animtest::CompactTracks;

// The 16-bit length counts the terminating zero, which is written as well: "bone" gives a length
// of 5 and then five bytes.
ByteImage& text(ByteImage& b, const char* s) {
  const u32 n = static_cast<u32>(std::strlen(s)) + 1;
  b.half(n);
  for (u32 i = 0; i < n; ++i) b.raw({static_cast<unsigned char>(s[i])});
  return b;
}

// The head of a track: name, flags, same-name index, holder count.
ByteImage head(const char* name, u16 flags, u8 sameName, u32 holders) {
  ByteImage b;
  // The widths matter as much as the order: 16 bits of flags, one byte of index and 32 bits of
  // holder count follow the name.
  text(b, name).half(flags).raw({sameName}).word(holders);
  return b;
}

ByteImage& floats(ByteImage& b, std::initializer_list<float> values) {
  for (float v : values) b.real(v);
  return b;
}

// A holder of a compound of sampled float components, one constant each.
ByteImage& vec3Holder(ByteImage& b, float x, float y, float z) {
  // Byte 6 is the type of the compound. Each component then has its own type byte 2, a 16-bit
  // sample count of 1 and that one sample, so the curve gives the same value at any frame used
  // here.
  b.raw({6});
  for (float v : {x, y, z}) b.raw({2}).half(1).real(v);
  return b;
}
// The same component as in vec3Holder, but with no compound around it, so it suits a scalar
// channel and is refused on a vector one.
ByteImage& floatHolder(ByteImage& b, float v) { return b.raw({2}).half(1).real(v); }

template <typename Track>
bool readTrack(const Bytes& bytes, Track& track, bool big = false) {
  // The operator's byte order has to match the image passed in, so callers pair big with
  // b.of(big).
  return big ? recordtest::readInto<PrimitiveOperatorBE>(bytes, track)
             : recordtest::readInto<PrimitiveOperatorLE>(bytes, track);
}
template <typename Track>
Bytes writeTrack(const Track& track, bool big = false) {
  return big ? recordtest::written<PrimitiveOperatorBE>(track) : recordtest::written<PrimitiveOperatorLE>(track);
}

// Replaces the holders and hands the raw curves over to the track, which deletes them. The flags
// stay as they are, so a caller that evaluates or writes the track has to set flags that agree
// with the number of curves.
void setHolders(PropertyPrimitive& track, std::initializer_list<AnimCurvePrimitive*> curves) {
  track.clearHolders();
  track._delegaterVector.setSize(static_cast<s32>(curves.size()));
  s32 i = 0;
  for (AnimCurvePrimitive* c : curves) track._delegaterVector[i++]._pCurve = c;
}

AnimCurveVec3Compound* constantVec3(float x, float y, float z) {
  auto* c = new AnimCurveVec3Compound();
  // One sample per component makes the curve constant, so a test can tell from the value alone
  // which curve was evaluated.
  c->_components[0].reset(compact<AnimCurveFloatPlotPrimitive>({x}));
  c->_components[1].reset(compact<AnimCurveFloatPlotPrimitive>({y}));
  c->_components[2].reset(compact<AnimCurveFloatPlotPrimitive>({z}));
  return c;
}

// A rotation curve that records the frames it is asked for.
class RecordingRotation final : public AnimCurvePrimitive {
 public:
  explicit RecordingRotation(std::function<_sQuaternion(float)> at) : value(std::move(at)) {}
  void calcValue(float frame, void* out) const override {
    // calcValue is const, so the list of frames is mutable. The order of the calls is kept, which
    // lets a test check both which frames were asked for and how often.
    frames.push_back(frame);
    *static_cast<_sQuaternion*>(out) = value(frame);
  }
  // Type 7 is also the type byte of a rotation curve in the file bodies below, so this curve
  // passes for one of those.
  int getTypeID() const override { return 7; }

  mutable std::vector<float> frames;
  std::function<_sQuaternion(float)> value;
};

// Compares within a few units in the last place, since interpolated values may differ in rounding.
// Zero and negative zero count as equal, which matters once mirroring has negated a zero z.
void expectQuaternion(const _sQuaternion& got, const _sQuaternion& want, const std::string& what) {
  EXPECT_FLOAT_EQ(got.x, want.x) << what;
  EXPECT_FLOAT_EQ(got.y, want.y) << what;
  EXPECT_FLOAT_EQ(got.z, want.z) << what;
  EXPECT_FLOAT_EQ(got.w, want.w) << what;
}

TEST(NodeTrack, UnanimatedChannelsGiveTheDefaultsAndMirroringStillFlips) {
  // No flag is set and no holder follows, so every channel has to fall back to the ten floats
  // after the head: translation, rotation and scale.
  ByteImage b = head("bone", 0, 2, 0);
  floats(b, {1, 2, 3, 1.0f, 0.5f, -1.0f, -0.99999f, 4, 5, 6});
  for (bool big : {false, true}) {
    SceneNodePropertyPrimitive t;
    ASSERT_TRUE(readTrack(b.of(big), t, big));
    EXPECT_STREQ(t._name.c_str(), "bone");
    EXPECT_EQ(t._sameNameIndex, 2);
    EXPECT_EQ(t._delegaterVector.getSize(), 0);
    // The rotation is kept as s16 over 32767, truncated toward zero.
    EXPECT_EQ(t._quaternion.x, 32767);
    // 0.5 * 32767 is 16383.5 and loses its fraction. In the same way -0.99999 * 32767 is about
    // -32766.67 and becomes -32766, not -32767.
    EXPECT_EQ(t._quaternion.y, 16383);
    EXPECT_EQ(t._quaternion.z, -32767);
    EXPECT_EQ(t._quaternion.w, -32766);
    _sVector3d v;
    _sQuaternion q;
    t.calcTranslation(v, 7.5f, false);
    EXPECT_EQ(v, (_sVector3d{1, 2, 3}));
    t.calcTranslation(v, 7.5f, true);
    // Mirroring negates z of a translation and leaves x and y alone, also when the value is only a
    // default.
    EXPECT_EQ(v, (_sVector3d{1, 2, -3}));
    t.calcScale(v, 7.5f);
    EXPECT_EQ(v, (_sVector3d{4, 5, 6}));
    t.calcQuaternion(q, 7.5f, false);
    // The defaults come back through the 16-bit form, so 0.5 returns as 16383 / 32767 and not as
    // exactly 0.5.
    EXPECT_EQ(q, (_sQuaternion{1.0f, 16383 / 32767.0f, -1.0f, -32766 / 32767.0f}));
    t.calcQuaternion(q, 7.5f, true);
    // A mirrored rotation has z and w negated, while x and y keep their signs.
    EXPECT_EQ(q, (_sQuaternion{1.0f, 16383 / 32767.0f, 1.0f, 32766 / 32767.0f}));
  }
}

// A channel's holder is the count of set flag bits below its bit.
TEST(NodeTrack, ChannelsFindTheirHolderByTheFlagBitsBelow) {
  struct Row {
    u16 flags;
    std::vector<u32> holders;  // per channel: holder index or -1u
  };
  // With flags 6 (binary 110) the rotation has no set bit below it and takes holder 0, and the
  // scale has one and takes holder 1. With flags 5 (binary 101) the scale also takes holder 1,
  // because the clear rotation bit is not counted.
  const Row rows[] = {{4, {~0u, ~0u, 0}}, {6, {~0u, 0, 1}}, {7, {0, 1, 2}}, {1, {0, ~0u, ~0u}}, {5, {0, ~0u, 1}}};
  for (const Row& row : rows) {
    SceneNodePropertyPrimitive t;
    t._flags = row.flags;
    // Three holders are present whatever the flags say, so a wrong index shows up as the wrong
    // curve instead of a read past the vector. Only the pointers are compared, so a vector curve
    // in the rotation's place does no harm.
    setHolders(t, {constantVec3(10, 11, 12), constantVec3(20, 21, 22), constantVec3(30, 31, 32)});
    for (u32 bit = 0; bit < 3; ++bit) {
      const AnimCurvePrimitive* want =
          row.holders[bit] == ~0u ? nullptr : t._delegaterVector[static_cast<s32>(row.holders[bit])]._pCurve;
      EXPECT_EQ(t.channelCurve(bit), want) << row.flags << " bit " << bit;
    }
  }

  // Read from a file: only the scale animated, in holder 0.
  ByteImage b = head("s", 4, 0, 1);
  vec3Holder(b, 7, 8, 9);
  // The scale default 4, 5, 6 is hidden by the curve's 7, 8, 9, while the translation has no curve
  // and must still give its default.
  floats(b, {1, 2, 3, 0, 0, 0, 1, 4, 5, 6});
  SceneNodePropertyPrimitive t;
  ASSERT_TRUE(readTrack(b.le, t));
  _sVector3d v;
  t.calcScale(v, 0.0f);
  EXPECT_EQ(v, (_sVector3d{7, 8, 9}));
  t.calcTranslation(v, 0.0f, false);
  EXPECT_EQ(v, (_sVector3d{1, 2, 3}));
  // The hidden scale default has to survive reading and writing too, or the bytes would differ
  // here.
  EXPECT_EQ(writeTrack(t), b.le);
}

TEST(NodeTrack, RotationIsSlerpedBetweenIntegerFrames) {
  // The sine and cosine of 45 degrees, the half angle of a quarter turn, so {0, 0, h, h} is a
  // quarter turn about z.
  const float h = std::sqrt(0.5f);
  struct Row {
    const char* name;
    float frame;
    // The exact calls expected on the curve: a single one on an integer frame, otherwise the frame
    // below and then the frame above.
    std::vector<float> asked;
    _sQuaternion at10, at11;
  };
  const Row rows[] = {
      {"on a frame", 10.0f, {10.0f}, {0, 0, 0, 1}, {0, 0, h, h}},
      {"between", 10.25f, {10.0f, 11.0f}, {0, 0, 0, 1}, {0, 0, h, h}},
      {"negative dot", 10.25f, {10.0f, 11.0f}, {0, 0, 0, 1}, {0, 0, -h, -h}},
      {"equal", 10.25f, {10.0f, 11.0f}, {0, h, 0, h}, {0, h, 0, h}},
  };
  for (const Row& row : rows) {
    for (bool mirror : {false, true}) {
      SceneNodePropertyPrimitive t;
      t._flags = 2;
      // The curve is asked for frames 10 and 11 only, so any threshold between them picks the
      // right end. It refers to the row, which outlives the track that owns the curve.
      auto* curve = new RecordingRotation([&row](float f) { return f < 10.5f ? row.at10 : row.at11; });
      setHolders(t, {curve});
      _sQuaternion q;
      t.calcQuaternion(q, row.frame, mirror);
      EXPECT_EQ(curve->frames, row.asked) << row.name;
      // Frame 10.25 lies a quarter of the way from 10 to 11, hence the 0.25.
      _sQuaternion want = row.frame == 10.0f ? row.at10 : slerpShortArc(row.at10, row.at11, 0.25f);
      // With equal ends the arc has no length, so the expected value is the end itself and does
      // not depend on slerpShortArc.
      if (std::string(row.name) == "equal") want = row.at10;
      // The expected value is mirrored after interpolation, so the two ends have to be blended
      // unmirrored or in a way that gives the same result.
      if (mirror) {
        want.z = -want.z;
        want.w = -want.w;
      }
      expectQuaternion(q, want, row.name);
    }
  }
  // Toward the negated value: halfway between the identity and the negated
  // quarter turn lies the eighth turn, not its opposite.
  SceneNodePropertyPrimitive t;
  t._flags = 2;
  // {0, 0, -h, -h} is the same rotation as {0, 0, h, h}, but its dot product with the identity is
  // negative, so one end must be negated to take the short way.
  setHolders(t, {new RecordingRotation([h](float f) { return f < 10.5f ? _sQuaternion{0, 0, 0, 1}
                                                                         : _sQuaternion{0, 0, -h, -h}; })});
  _sQuaternion q;
  t.calcQuaternion(q, 10.5f, false);
  EXPECT_GT(q.z, 0.0f);
  EXPECT_GT(q.w, 0.0f);
  // An eighth turn is 45 degrees, so z is the sine of its half angle, pi / 8, about 0.3827.
  EXPECT_NEAR(q.z, std::sin(3.14159265f / 8), 1e-6f);
}

TEST(NodeTrack, FilterOffsetIsAddedWithItsZNegatedWhenMirrored) {
  SceneNodePropertyPrimitive t;
  t._translation = {1, 2, 3};
  // Entry 0 is all zero, so reading the wrong index would leave the translation unchanged and fail
  // the checks for index 1.
  const _sVector3d offsets[] = {{0, 0, 0}, {10, 20, 30}};
  const SkeletonFilter filter{offsets, 2};
  _sVector3d v;
  t.calcTranslation(v, 0.0f, &filter, 1, false);
  EXPECT_EQ(v, (_sVector3d{11, 22, 33}));
  t.calcTranslation(v, 0.0f, &filter, 1, true);
  // Both parts of z change sign: -3 from the track and -30 from the offset give -33.
  EXPECT_EQ(v, (_sVector3d{11, 22, -33}));
  t.calcTranslation(v, 0.0f, &filter, 5, true);
  EXPECT_EQ(v, (_sVector3d{1, 2, -3})) << "an index past the filter adds nothing";
}

TEST(MaterialColorTrack, ChannelsAndDefaultsInFileOrder) {
  // Alpha and the specular colour animated; the constant colour is the
  // fourth default colour of the file.
  ByteImage b = head("mat", 1 | 8, 0, 2);
  floatHolder(b, 0.25f);
  vec3Holder(b, 0.1f, 0.2f, 0.3f);
  // One alpha and four colours. The 0.5 and the 7, 8, 9 belong to animated channels, so they must
  // not appear in the evaluated values, yet they must be written back.
  floats(b, {0.5f, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  for (bool big : {false, true}) {
    MaterialColorPropertyPrimitive t;
    ASSERT_TRUE(readTrack(b.of(big), t, big));
    float alpha = 0;
    _sVector3d c;
    t.calcAlpha(alpha, 3.0f);
    EXPECT_EQ(alpha, 0.25f);
    t.calcDiffuseColor(c, 3.0f);
    EXPECT_EQ(c, (_sVector3d{1, 2, 3}));
    t.calcAmbientColor(c, 3.0f);
    EXPECT_EQ(c, (_sVector3d{4, 5, 6}));
    t.calcSpecularColor(c, 3.0f);
    EXPECT_EQ(c, (_sVector3d{0.1f, 0.2f, 0.3f}));
    t.calcConstantColor(c, 3.0f);
    EXPECT_EQ(c, (_sVector3d{10, 11, 12}));
    EXPECT_EQ(writeTrack(t, big), b.of(big));
  }
}

TEST(TextureTrack, OnlyVAnimatedKeepsItInHolderZero) {
  // Flag 2 is the V offset alone. The U bit below it is clear, so V uses holder 0 although it is
  // the second channel.
  ByteImage b = head("tex", 2, 0, 1);
  floatHolder(b, 0.75f);
  // U comes from its default 0.125, and the 9.0 is V's default, which the curve's 0.75 must hide.
  floats(b, {0.125f, 9.0f});
  TexturePropertyPrimitive t;
  ASSERT_TRUE(readTrack(b.le, t));
  _sVector2d uv;
  t.calcUVOffset(uv, 0.0f);
  EXPECT_EQ(uv, (_sVector2d{0.125f, 0.75f}));
  EXPECT_EQ(writeTrack(t), b.le);
}

TEST(Tracks, FlagSettersChangeOnlyTheirBit) {
  SceneNodePropertyPrimitive n;
  n.setHasScaleAnim(true);
  n.setHasTranslationAnim(true);
  n.setHasTranslationAnim(false);
  n.setHasQuaternionAnim(true);
  // Scale is 4 and rotation is 2. Translation, bit 1, was set and cleared again, which must leave
  // the scale bit alone.
  EXPECT_EQ(n._flags, 6);
  MaterialColorPropertyPrimitive m;
  m.setConstantColorAnim(true);
  m.setAlphaAnim(true);
  // The constant colour is bit 4 and alpha is bit 0, so 16 + 1 gives 17.
  EXPECT_EQ(m._flags, 17);
  TexturePropertyPrimitive t;
  t.setHasOffsetVAnim(true);
  EXPECT_EQ(t._flags, 2);
  // The setters create no holders. Whoever sets a flag must supply the matching curve, since a
  // body whose holder count differs from its set bits is refused on reading.
  EXPECT_EQ(n._delegaterVector.getSize(), 0);
}

// Three node tracks and one of each other kind, through the registered
// array fields, in both byte orders: the second write gives the same bytes.
TEST(Tracks, RoundTripThroughTheRegisteredArrayFields) {
  struct Registered {
    palvoren::ClassObject* cls;
    const char* name;
  };
  const Registered registered[] = {
      {palvoren::ArrayField<SceneNodePropertyPrimitive>::getClassObject(),
       "palvoren::ArrayField<ixo::SceneNodePropertyPrimitive>"},
      {palvoren::ArrayField<MaterialColorPropertyPrimitive>::getClassObject(),
       "palvoren::ArrayField<ixo::MaterialColorPropertyPrimitive>"},
      {palvoren::ArrayField<TexturePropertyPrimitive>::getClassObject(),
       "palvoren::ArrayField<ixo::TexturePropertyPrimitive>"},
  };
  for (const Registered& r : registered) {
    ASSERT_NE(r.cls, nullptr) << r.name;
    EXPECT_STREQ(r.cls->getClassName(), r.name);
    EXPECT_EQ(r.cls->getSuperClass(), palvoren::ArrayFieldAbstract::getClassObject());
    EXPECT_STREQ(r.cls->getLibrary()->getLibraryName(), "ixo");
  }
  // Only the array form of a track has a class object, so a track can be stored as an element of
  // an array field but has no registered single field.
  EXPECT_EQ(palvoren::PrimitiveField<SceneNodePropertyPrimitive>::getClassObject(), nullptr) << "not registered";

  CompactTracks* tracks = ::animtest::make<CompactTracks>();
  tracks->_sceneNodePrimitiveVector.setSize(3);
  for (s32 i = 0; i < 3; ++i) {
    SceneNodePropertyPrimitive& n = tracks->_sceneNodePrimitiveVector[i];
    n._name = ("node" + std::to_string(i)).c_str();
    n._sameNameIndex = static_cast<u8>(i);
    n._translation = {1.0f * i, 2, 3};
    // For node 2 this gives -24690, still inside the s16 range, and the value is checked after
    // reading.
    n._quaternion = {0, static_cast<s16>(-12345 * i), 16383, 32767};
    // Node 0 has no curves, node 1 has all three channels and node 2 has only the rotation, so
    // empty, full and partial holder lists all pass through the file.
    n._flags = static_cast<u16>(i == 0 ? 0 : i == 1 ? 7 : 2);
    if (i == 1) {
      auto* q = compact<AnimCurveQuaternionPrimitive>({{0, 0.5f, 1.0f, AnimSplineKey::kSPLINE},
                                                       {9, -0.5f, 0.0f, AnimSplineKey::kSPLINE}});
      // The reader refuses a type 7 body whose counts go past its keys, so the counts packed here
      // have to fit the two keys above.
      q->_packedCounts = 1 | 1 << 10;
      // The order of the curves is the order of the flag bits: translation, rotation, scale.
      setHolders(n, {constantVec3(1, 2, 3), q, compact<AnimCurveVec3Primitive>({{0, 1, 0, AnimSplineKey::kSPLINE}})});
    } else if (i == 2) {
      auto* q = new AnimCurveQuaternionCompound();
      for (auto& c : q->_components) c.reset(compact<AnimCurveShortPlotPrimitive>({1, -2, 3}));
      setHolders(n, {q});
    }
  }
  tracks->_materialColorPrimitiveVector.setSize(1);
  MaterialColorPropertyPrimitive& m = tracks->_materialColorPrimitiveVector[0];
  m._name = "mat";
  // Flag 16 is the constant colour alone, so its curve is holder 0 and _constantColor is a hidden
  // default that still has to reach the file.
  m._flags = 16;
  m._constantColor = {0.5f, 0.25f, 0.125f};
  setHolders(m, {constantVec3(0.1f, 0.2f, 0.3f)});
  tracks->_texturePrimitiveVector.setSize(1);
  TexturePropertyPrimitive& t = tracks->_texturePrimitiveVector[0];
  t._name = "tex";
  t._flags = 1;
  setHolders(t, {compact<AnimCurveShortPrimitive>({{0, 0.5f, 0, AnimSplineKey::kSPLINE}, {4, 1, 0, AnimSplineKey::kSPLINE}})});

  for (auto endian : {palvoren::ChunkProcessorBinary::ENDIAN_LITTLE, palvoren::ChunkProcessorBinary::ENDIAN_BIG}) {
    const Bytes once = ::animtest::writeFile(tracks, endian);
    ASSERT_FALSE(once.empty());
    palvoren::ObjectDatabase* db = ::animtest::readFile(once);
    ASSERT_NE(db, nullptr);
    db->resolve(nullptr, 0);
    // The tracks read back belong to the database, so back and n1 must not be used after db is
    // deleted below.
    const auto* back = CompactTracks::dynamicCast(db->getRootObject());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->_sceneNodePrimitiveVector.getSize(), 3);
    const SceneNodePropertyPrimitive& n1 = back->_sceneNodePrimitiveVector[1];
    EXPECT_STREQ(n1._name.c_str(), "node1");
    EXPECT_EQ(back->_sceneNodePrimitiveVector[2]._quaternion.y, -24690);
    // The first key, a frame between integers, which needs the interpolation between frames 2 and
    // 3, and the last key.
    for (float f : {0.0f, 2.5f, 9.0f}) {
      _sQuaternion a, b;
      tracks->_sceneNodePrimitiveVector[1].calcQuaternion(a, f, true);
      n1.calcQuaternion(b, f, true);
      // Exact equality is intended, because the curves are stored in the form in which they are
      // evaluated and the file must lose nothing.
      EXPECT_EQ(a, b) << f;
      _sVector2d uv0, uv1;
      tracks->_texturePrimitiveVector[0].calcUVOffset(uv0, f);
      back->_texturePrimitiveVector[0].calcUVOffset(uv1, f);
      EXPECT_EQ(uv0, uv1) << f;
    }
    EXPECT_EQ(::animtest::writeFile(db->getRootObject(), endian), once);
    delete db;
  }
  tracks->unlink();
}

// Reading into a track that holds curves deletes them; copies own copies of
// the curves; every curve is deleted once (AddressSanitizer watches).
TEST(Tracks, ReadingAgainAndCopyingKeepEachCurveOwnedOnce) {
  ByteImage b = head("n", 3, 0, 2);
  vec3Holder(b, 1, 2, 3);
  // Byte 8 is the compound of four rotation components, each with type byte 4, a count of 1 and
  // one 16-bit sample.
  b.raw({8});
  for (int i = 0; i < 4; ++i) b.raw({4}).half(1).half(100);
  floats(b, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1});
  SceneNodePropertyPrimitive t;
  ASSERT_TRUE(readTrack(b.le, t));
  // The track already holds two curves here, so this read has to release them before it takes the
  // new ones.
  ASSERT_TRUE(readTrack(b.le, t));
  SceneNodePropertyPrimitive copy(t);
  EXPECT_NE(copy._delegaterVector[0]._pCurve, t._delegaterVector[0]._pCurve);
  EXPECT_EQ(writeTrack(copy), b.le);
  {
    // The scope destroys this track while copy is still alive, so a curve shared between the two
    // would be deleted twice.
    SceneNodePropertyPrimitive assigned;
    assigned = copy;
    // Assigning a track to itself must not delete the curves before they are copied; the write
    // below would show the loss.
    assigned = assigned;
    EXPECT_EQ(writeTrack(assigned), b.le);
  }
  palvoren::Vector<SceneNodePropertyPrimitive> a, c;
  a.setSize(2);
  a[1] = t;
  // The vector's own copy has to go through the track's copying as well, so a, c and t each end up
  // owning separate curves.
  c.assign(a);
  EXPECT_EQ(writeTrack(c[1]), b.le);
}

// Bodies that evaluation could not rely on fail the track, and with it the
// array field and the file.
TEST(Tracks, CorruptBodiesFailTheTrack) {
  const auto node = [](u16 flags, u32 count, ByteImage holders) {
    ByteImage b = head("n", flags, 0, count);
    // Only the little-endian image receives the holders, so the result may be read through le and
    // not through its big-endian image.
    b.le.insert(b.le.end(), holders.le.begin(), holders.le.end());
    floats(b, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1});
    return b;
  };
  ByteImage vec3;
  vec3Holder(vec3, 1, 2, 3);
  ByteImage scalar;
  floatHolder(scalar, 1);
  struct Row {
    const char* name;
    ByteImage bytes;
  };
  // Each row breaks one rule. Flags 3 need two holders but get one, the type 5 body names a start
  // of 3 with no key behind it, and the last row ends after one of its ten default floats.
  const Row rows[] = {
      {"more holders than flag bits", node(1, 2, vec3)},
      {"fewer holders than flag bits", node(3, 1, vec3)},
      {"a huge holder count", node(1, 0xFFFFFFFF, vec3)},
      {"an empty holder", node(1, 1, ByteImage().raw({0}))},
      {"an unknown holder id", node(1, 1, ByteImage().raw({9}).half(0))},
      {"a scalar curve on the translation", node(1, 1, scalar)},
      {"a vector curve on the rotation", node(2, 1, vec3)},
      {"type 5 z start past the keys", node(1, 1, ByteImage().raw({5}).half(0).half(3).half(0))},
      {"type 7 counts past the keys", node(2, 1, ByteImage().raw({7}).word(2).half(1).zeros(7))},
      {"truncated defaults", ByteImage(head("n", 0, 0, 0)).real(1)},
  };
  for (const Row& row : rows) {
    SceneNodePropertyPrimitive t;
    EXPECT_FALSE(readTrack(row.bytes.le, t)) << row.name;
  }
  // Built by the same helper with a matching holder, it shows that the rows above fail for their
  // own defect and not for the way they are assembled. The temporary lives until the call has
  // returned.
  EXPECT_TRUE(readTrack(node(1, 1, vec3).le, *std::make_unique<SceneNodePropertyPrimitive>())) << "the good twin";

  // In a file: a scalar curve on a node's translation fails the array field
  // and the file is refused.
  CompactTracks* tracks = ::animtest::make<CompactTracks>();
  tracks->_sceneNodePrimitiveVector.setSize(1);
  tracks->_sceneNodePrimitiveVector[0]._flags = 1;
  setHolders(tracks->_sceneNodePrimitiveVector[0], {makeCurve(1)});
  // Writing does not check the curve's kind, so the mismatched track gives a non-empty file and
  // the refusal comes from the reader.
  const Bytes file = ::animtest::writeFile(tracks);
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(::animtest::readFile(file), nullptr);
  // The flag and the holder go together. Clearing just one would leave a count that disagrees with
  // the flags, and the file would still be refused.
  tracks->_sceneNodePrimitiveVector[0]._flags = 0;
  tracks->_sceneNodePrimitiveVector[0].clearHolders();
  palvoren::ObjectDatabase* good = ::animtest::readFile(::animtest::writeFile(tracks));
  EXPECT_NE(good, nullptr) << "the good twin";
  delete good;
  tracks->unlink();
}

}  // namespace

}  // namespace compact_track_test
