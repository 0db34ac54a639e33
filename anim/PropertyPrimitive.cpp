/*
 * Copies, frees, streams and samples animation tracks, whose holders each own one curve. A track
 * streams as a head (name, flags, index, holder count, curves) followed by the default values of
 * its channels, and reading goes on to the defaults only if the head was accepted. The operators
 * at the end send each track type through writeTrack and readTrack, so both directions have to
 * keep the same field order. Sampling a scene node track takes a channel's curve where there is
 * one and the stored default otherwise.
 */
#include "anim/PropertyPrimitive.h"

#include "anim/SceneElementProperty.h"

namespace ixo {

using ov::_sSerial::_sQuaternion;
using ov::_sSerial::_sVector3d;
using ov::_sSerial::stream_detail::Read;
using ov::_sSerial::stream_detail::transfer;
using ov::_sSerial::stream_detail::Write;

namespace {

// A track holds at most one holder per flag bit.
constexpr u32 kMaxHolders = 16;

// Mirrors across the XY plane. Negating z and w gives the same rotation as negating x and y, since
// q and -q turn alike. The half turn of a mirrored root and the w >= 0 sign are not applied here;
// finishRotation in PoseGroups.cpp does both.
void mirrorRotation(_sQuaternion& q) {
  q.z = -q.z;
  q.w = -q.w;
}

}  // namespace

PropertyPrimitive::PropertyPrimitive(const PropertyPrimitive& other) { *this = other; }

PropertyPrimitive& PropertyPrimitive::operator=(const PropertyPrimitive& other) {
  // Without this test clearHolders would delete the very curves that are about to be cloned.
  if (this == &other) return *this;
  clearHolders();
  _name = other._name;
  _flags = other._flags;
  _sameNameIndex = other._sameNameIndex;
  _delegaterVector.setSize(other._delegaterVector.getSize());
  for (s32 i = 0; i < _delegaterVector.getSize(); ++i) {
    const AnimCurvePrimitive* curve = other._delegaterVector[i]._pCurve;
    // Curves are cloned, not shared, because clearHolders deletes them: two tracks holding one
    // curve would free it twice.
    _delegaterVector[i]._pCurve = curve != nullptr ? curve->clone() : nullptr;
  }
  return *this;
}

PropertyPrimitive::~PropertyPrimitive() { clearHolders(); }

// Leaves _flags as it was, so assignment and readHead set the flags themselves. Pointers are
// nulled as they are freed, so no slot is left dangling.
void PropertyPrimitive::clearHolders() {
  for (s32 i = 0; i < _delegaterVector.getSize(); ++i) {
    delete _delegaterVector[i]._pCurve;
    _delegaterVector[i]._pCurve = nullptr;
  }
  _delegaterVector.setSize(0);
}

void PropertyPrimitive::writeHead(palvoren::PrimitiveOperator& op) const {
  op << _name << _flags << _sameNameIndex << static_cast<u32>(_delegaterVector.getSize());
  for (s32 i = 0; i < _delegaterVector.getSize(); ++i) op << _delegaterVector[i];
}

// Failures are reported only through the operator's error. The old curves are freed before the
// count is checked, so a refused count leaves the track with no holders. For example, flags 0b101
// have two bits set and accept only a count of 2.
void PropertyPrimitive::readHead(palvoren::PrimitiveOperator& op, const u8* widths, u32 channels) {
  u32 count = 0;
  op >> _name >> _flags >> _sameNameIndex >> count;
  clearHolders();
  // A count that does not match the flags is refused before anything is
  // allocated for it.
  if (count != static_cast<u32>(__builtin_popcount(_flags)) || count > kMaxHolders) {
    op.setError(kCompactFormError);
    return;
  }
  if (count == 0) return;
  if (!_delegaterVector.setSize(static_cast<s32>(count))) {
    op.setError(kCompactFormError);
    return;
  }
  // Stops at the first error or short read. A holder that arrives without a curve is an error too,
  // since a set flag bit promises one.
  for (s32 i = 0; i < _delegaterVector.getSize() && op.getError() == 0 && !op.hasShortRead(); ++i) {
    op >> _delegaterVector[i];
    if (_delegaterVector[i]._pCurve == nullptr) op.setError(kCompactFormError);
  }
  // Each curve must have its channel's width because sampling passes it a bare pointer:
  // calcQuaternion gives room for four floats, and a wider curve would write past them. Channels
  // without a curve are skipped.
  for (u32 bit = 0; bit < channels && op.getError() == 0 && !op.hasShortRead(); ++bit) {
    const AnimCurvePrimitive* curve = channelCurve(bit);
    if (curve != nullptr && curveOutputWidth(curve->getTypeID()) != widths[bit]) op.setError(kCompactFormError);
  }
}

void SceneNodePropertyPrimitive::calcTranslation(_sVector3d& out, float frame, bool mirror) const {
  channel(kTranslation, frame, _translation, out);
  if (mirror) out.z = -out.z;
}

void SceneNodePropertyPrimitive::calcTranslation(_sVector3d& out, float frame, const SkeletonFilter* filter,
                                                 unsigned int index, bool mirror) const {
  calcTranslation(out, frame, mirror);
  if (filter == nullptr) return;
  const _sVector3d offset = filter->offset(index);
  out.x += offset.x;
  out.y += offset.y;
  // The sampled z is already mirrored here, so the offset has to be negated as well. With a
  // sampled z of 5 and an offset of 2, the mirrored result is -5 - 2 = -7, the exact opposite of
  // the unmirrored 7.
  out.z += mirror ? -offset.z : offset.z;
}

void SceneNodePropertyPrimitive::calcScale(_sVector3d& out, float frame) const { channel(kScale, frame, _scale, out); }

void SceneNodePropertyPrimitive::calcQuaternion(_sQuaternion& out, float frame, bool mirror) const {
  if (const AnimCurvePrimitive* curve = channelCurve(kQuaternion)) {
    // The curve is passed as a function of the frame, leaving rotationAtFrame to decide where to
    // evaluate it.
    out = rotationAtFrame(frame, [curve](float f) {
      _sQuaternion q;
      curve->calcValue(f, &q);
      return q;
    });
  } else {
    const auto decode = KeyValueCodec<s16>::decode;
    out = {decode(_quaternion.x), decode(_quaternion.y), decode(_quaternion.z), decode(_quaternion.w)};
  }
  if (mirror) mirrorRotation(out);
}

namespace {

// The defaults in stream order. The node rotation goes out as four floats
// and is kept as four s16.
template <typename Direction, typename Track>
void transferNodeDefaults(palvoren::PrimitiveOperator& op, Track& track) {
  transfer<Direction>(op, track._translation);
  auto& q = track._quaternion;
  for (auto* code : {&q.x, &q.y, &q.z, &q.w}) {
    // The constness of Track picks the direction for the rotation, while Direction picks it for
    // the two vectors, so a const track has to come with Write and a mutable one with Read.
    if constexpr (std::is_const_v<Track>) {
      op << KeyValueCodec<s16>::decode(*code);
    } else {
      // Starts at zero so that a read delivering nothing still encodes a defined value.
      f32 v = 0.0f;
      op >> v;
      *code = KeyValueCodec<s16>::encode(v);
    }
  }
  transfer<Direction>(op, track._scale);
}

}  // namespace

}  // namespace ixo

// The default fields of the other two tracks stream in member order.
template <>
struct ov::_sSerial::StreamMembers<ixo::MaterialColorPropertyPrimitive> {
  using T = ixo::MaterialColorPropertyPrimitive;
  // One list serves both reading and writing, so reordering it changes the stream layout.
  static constexpr auto list =
      std::tuple{&T::_alpha, &T::_diffuseColor, &T::_ambientColor, &T::_specularColor, &T::_constantColor};
};
template <>
struct ov::_sSerial::StreamMembers<ixo::TexturePropertyPrimitive> {
  using T = ixo::TexturePropertyPrimitive;
  static constexpr auto list = std::tuple{&T::_offsetU, &T::_offsetV};
};

namespace ixo {

namespace {

template <typename Track>
void writeTrack(palvoren::PrimitiveOperator& op, const Track& track) {
  track.writeHead(op);
  if constexpr (std::is_same_v<Track, SceneNodePropertyPrimitive>) {
    transferNodeDefaults<Write>(op, track);
  } else {
    transfer<Write>(op, track);
  }
}

template <typename Track>
void readTrack(palvoren::PrimitiveOperator& op, Track& track) {
  track.readHead(op, Track::kChannelWidths, std::size(Track::kChannelWidths));
  // A refused head leaves the stream position unknown: nothing more is read.
  if (op.getError() != 0) return;
  if constexpr (std::is_same_v<Track, SceneNodePropertyPrimitive>) {
    transferNodeDefaults<Read>(op, track);
  } else {
    transfer<Read>(op, track);
  }
}

}  // namespace

#define IXO_TRACK_OPERATORS_(Track, NameText)                                                 \
  palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, const Track& track) { \
    writeTrack(op, track);                                                                    \
    return op;                                                                                \
  }                                                                                           \
  palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, Track& track) {     \
    readTrack(op, track);                                                                     \
    return op;                                                                                \
  }
// A track type added to this list needs kChannelWidths for readTrack, and either a StreamMembers
// list or a branch of its own for its defaults.
IXO_COMPACT_TRACK_VALUE_TYPES(IXO_TRACK_OPERATORS_)

namespace {

// Registers the tracks' array field types in the animation library when the
// object system starts (or at once, when it runs already).
class TrackFieldsRegister final : public palvoren::SelfRegister {
 public:
  TrackFieldsRegister() {
    if (palvoren::Object::getObjectSystem() != nullptr) doRegister();
  }
  // At program exit the class objects belong to the registry (or are gone
  // with it); only the static pointers are let go.
  ~TrackFieldsRegister() override {
    if (palvoren::Object::getObjectSystem() == nullptr) return;
#define IXO_UNREGISTER_ARRAY_FIELD_(Track, NameText) palvoren::ArrayField<Track>::unregisterClass();
    IXO_COMPACT_TRACK_VALUE_TYPES(IXO_UNREGISTER_ARRAY_FIELD_)
#undef IXO_UNREGISTER_ARRAY_FIELD_
  }
  void doRegister() override {
#define IXO_REGISTER_ARRAY_FIELD_(Track, NameText) palvoren::ArrayField<Track>::registerClass();
    IXO_COMPACT_TRACK_VALUE_TYPES(IXO_REGISTER_ARRAY_FIELD_)
#undef IXO_REGISTER_ARRAY_FIELD_
  }
};

// Constructing this object during static initialisation is what sets the registration going; its
// destructor undoes it at exit.
TrackFieldsRegister gTrackFieldsRegister;

}  // namespace

}  // namespace ixo

IXO_COMPACT_TRACK_VALUE_TYPES(IXO_INSTANTIATE_VALUE_FIELDS_)
