// Reads arbitrary bytes as an object file of animation classes and evaluates
// every curve, node, camera, model node and custom parameter set it holds at
// frames inside and far outside their ranges. A file that reads must write
// back to bytes that read and write again to the same bytes.
//
// The same bytes are also read as each kind of compact track in both byte
// orders; a track that reads is evaluated, and its written form must read
// again and write the same bytes.
//
// Rotation tables are held to their plain twins: an editor node's rotation
// and a sampled compact rotation must give the same bits from the table as
// without it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "anim/CustomParameter.h"
#include "anim/ModelNodeProperty.h"
#include "anim/RotationSampleTable.h"
#include "anim/tests/AnimTestKit.h"
#include "engine/database/tests/ByteImage.h"
#include "base/reflection/fuzz/FuzzLibrary.h"

using namespace ixo;

namespace {

constexpr float kFrames[] = {0.0f, 0.5f, 1.0f, 12.25f, 65535.5f, -0.5f, -3.0f, 1e20f,
                             std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};

volatile float gSink;

bool sameBits(const ov::_sSerial::_sQuaternion& a, const ov::_sSerial::_sQuaternion& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The node's rotation from its table (noted here: the object file reader
// does not) against the plain evaluation, mirrored and not.
void holdRotationTable(SceneNodeProperty& node) {
  node.noteRotation();
  const std::shared_ptr<const RotationSampleTable> table = node._rotationTable;
  if (table == nullptr) return;
  for (float f : kFrames) {
    for (bool mirror : {false, true}) {
      ov::_sSerial::_sQuaternion fast;
      ov::_sSerial::_sQuaternion plain;
      node._rotationTable = table;
      node.calcQuaternion(fast, f, mirror);
      node._rotationTable = nullptr;
      node.calcQuaternion(plain, f, mirror);
      if (!sameBits(fast, plain)) __builtin_trap();
    }
  }
  node._rotationTable = table;
}

// A compound rotation's table against rotationAtFrame over the curve.
void holdRotationTable(const SceneNodePropertyPrimitive& t) {
  const auto* curve = dynamic_cast<const AnimCurveQuaternionCompound*>(t.channelCurve(t.kQuaternion));
  if (curve == nullptr || curve->_rotationTable == nullptr) return;
  for (float f : kFrames) {
    ov::_sSerial::_sQuaternion fast;
    if (!curve->_rotationTable->rotation(f, fast)) continue;
    const ov::_sSerial::_sQuaternion plain = rotationAtFrame(f, [curve](float frame) {
      ov::_sSerial::_sQuaternion q;
      curve->calcValue(frame, &q);
      return q;
    });
    if (!sameBits(fast, plain)) __builtin_trap();
  }
}

void exercise(palvoren::Object* object) {
  if (const AnimCurve* curve = AnimCurve::dynamicCast(object)) {
    for (float f : kFrames) gSink = curve->calcValue(f);
  }
  if (SceneNodeProperty* node = SceneNodeProperty::dynamicCast(object)) {
    holdRotationTable(*node);
    const ov::_sSerial::_sVector3d offsets[2] = {{1, 2, 3}, {4, 5, 6}};
    const SkeletonFilter filter{offsets, 2};
    for (float f : kFrames) {
      ov::_sSerial::_sVector3d v;
      ov::_sSerial::_sQuaternion q;
      node->calcTranslation(v, f, true);
      node->calcTranslation(v, f, &filter, 1, false);
      node->calcScale(v, f);
      node->calcQuaternion(q, f, true);
      gSink = v.x + q.w;
    }
  }
  if (const ModelNodeProperty* model = ModelNodeProperty::dynamicCast(object)) {
    for (u32 set : {0u, 1u, 2u, 0xFFFFFFFFu}) {
      ov::_sSerial::_sVector4d colour;
      model->calcDiffuseColor(colour, 1.5f, set);
      gSink = colour.w;
    }
  }
  if (CustomParameterSetProperty* property = CustomParameterSetProperty::dynamicCast(object)) {
    const CustomParameterSet set(property);
    for (int i = -1; i <= property->_customParameterVector.getSize(); ++i) gSink = set.getValue(i, 2.5f);
    for (const auto& [name, index] : set._pName2IndexMap) gSink = set.getValue(name.c_str()) + index;
  }
}

void evaluate(const SceneNodePropertyPrimitive& t) {
  holdRotationTable(t);
  const ov::_sSerial::_sVector3d offsets[1] = {{1, 2, 3}};
  const SkeletonFilter filter{offsets, 1};
  for (float f : kFrames) {
    ov::_sSerial::_sVector3d v;
    ov::_sSerial::_sQuaternion q;
    t.calcTranslation(v, f, true);
    t.calcTranslation(v, f, &filter, 0, false);
    t.calcScale(v, f);
    t.calcQuaternion(q, f, f > 1.0f);
    gSink = v.x + q.w;
  }
}
void evaluate(const MaterialColorPropertyPrimitive& t) {
  for (float f : kFrames) {
    float alpha;
    ov::_sSerial::_sVector3d c;
    t.calcAlpha(alpha, f);
    t.calcDiffuseColor(c, f);
    t.calcAmbientColor(c, f);
    t.calcSpecularColor(c, f);
    t.calcConstantColor(c, f);
    gSink = alpha + c.x;
  }
}
void evaluate(const TexturePropertyPrimitive& t) {
  for (float f : kFrames) {
    ov::_sSerial::_sVector2d uv;
    t.calcUVOffset(uv, f);
    gSink = uv.x + uv.y;
  }
}

template <typename Track, typename Op>
void readTrack(const animtest::Bytes& bytes) {
  Track track;
  if (!recordtest::readInto<Op>(bytes, track)) return;
  evaluate(track);
  const animtest::Bytes once = recordtest::written<Op>(track);
  Track again;
  if (!recordtest::readInto<Op>(once, again)) __builtin_trap();
  if (recordtest::written<Op>(again) != once) __builtin_trap();
}

template <typename Track>
void readTrack(const animtest::Bytes& bytes) {
  readTrack<Track, palvoren::PrimitiveOperatorLE>(bytes);
  readTrack<Track, palvoren::PrimitiveOperatorBE>(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::startQuietLibrary();
  const animtest::Bytes bytes(data, data + size);
  readTrack<SceneNodePropertyPrimitive>(bytes);
  readTrack<MaterialColorPropertyPrimitive>(bytes);
  readTrack<TexturePropertyPrimitive>(bytes);
  palvoren::ObjectDatabase* db = animtest::readFile(bytes);
  if (db == nullptr) return 0;
  db->resolve(nullptr, 0);
  for (s32 i = 0; i < db->getNumObjects(); ++i) exercise(db->getObject(i));
  palvoren::Object* root = db->getRootObject();
  if (root != nullptr) {
    const animtest::Bytes once = animtest::writeFile(root);
    palvoren::ObjectDatabase* again = animtest::readFile(once);
    if (!once.empty() && again == nullptr) __builtin_trap();
    if (again != nullptr && again->getRootObject() != nullptr &&
        animtest::writeFile(again->getRootObject()) != once) {
      __builtin_trap();
    }
    delete again;
  }
  delete db;
  return 0;
}
