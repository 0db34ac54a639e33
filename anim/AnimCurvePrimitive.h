// The curves of the compact form of animation files, and the holder that a
// compact track keeps each of them in.
//
//   id  class                          output            kind
//   1   AnimCurveFloatPrimitive        one float         keyed, float keys
//   2   AnimCurveFloatPlotPrimitive    one float         sampled f32
//   3   AnimCurveShortPrimitive        one float         keyed, 16-bit keys
//   4   AnimCurveShortPlotPrimitive    one float         sampled s16 / 32767
//   5   AnimCurveVec3Primitive         _sVector3d        three key ranges, float keys
//   6   AnimCurveVec3Compound          _sVector3d        three curves of type 1 or 2
//   7   AnimCurveQuaternionPrimitive   _sQuaternion      four key ranges, 16-bit keys
//   8   AnimCurveQuaternionCompound    _sQuaternion      four curves of type 3 or 4
//
// Curves are plain polymorphic values, not reflected objects: they are made
// by the holder's reader (and the compound readers), owned by the track whose
// holder keeps them and deleted through the base. Key and sample arrays come
// from the engine allocator.
//
// Stream layout, every value in the operator's byte order. A holder is a u8
// type id and the body of that type (id 0: no body):
//
//   1, 3  u16 key count n; n keys (9 bytes float, 7 bytes 16-bit)
//   2, 4  u16 sample count n; n samples (f32 or s16)
//   5     u16 y start; u16 z start; then as 1
//   7     u32 packed counts; then as 3
//   6, 8  per component: u8 part id (1 or 3 keyed, anything else sampled),
//         then the body of that component
//
// Reading checks what evaluation relies on and sets the operator's failure
// word when it does not hold: an unknown type id (its body has no known
// length), the key ranges of types 5 and 7 reaching past the key count, or an
// array that could not be allocated. Evaluation is const and allocates
// nothing; keyed curves keep a search hint per key range (a relaxed atomic),
// so a loaded curve may be evaluated from any thread. A reader may keep its
// own hints instead (the forms taking OwnHint), as a playing animation does.
// Code that fills or changes keys by hand calls the curve's noteKeys
// afterwards: until then the search takes its plain form, and the key ranges
// of types 5 and 7, read from segment blocks worked out when their keys were
// noted, keep the values of keys changed in place.
#pragma once

#include <array>
#include <concepts>
#include <memory>

#include "anim/AnimSplineKey.h"
#include "anim/CurveEvaluation.h"
#include "anim/KeyRangeTable.h"
#include "base/reflection/Vector.h"
#include "engine/math/ValueStream.h"

namespace ixo {

// The failure word a compact reader leaves in the operator for a body or
// track that evaluation could not rely on.
inline constexpr s32 kCompactFormError = 1;

template <typename Element, int kId>
class SeriesCurvePrimitive;
class RotationSampleTable;

class AnimCurvePrimitive {
 public:
  AnimCurvePrimitive() = default;
  AnimCurvePrimitive& operator=(const AnimCurvePrimitive&) = delete;
  virtual ~AnimCurvePrimitive() = default;

  // Writes the value at `frame` through `out`: one float for ids 1 to 4, an
  // _sVector3d for 5 and 6, an _sQuaternion for 7 and 8. The base writes
  // nothing.
  virtual void calcValue(float frame, void* out) const;
  virtual int getTypeID() const { return 0; }

  // A copy of the curve and everything it owns; owned by the caller.
  virtual AnimCurvePrimitive* clone() const { return new AnimCurvePrimitive(); }
  // The body that follows the type id in a stream.
  virtual void writeBody(palvoren::PrimitiveOperator& op) const;
  virtual void readBody(palvoren::PrimitiveOperator& op);
  // Looks at the keys again after they changed: the keyed searches' notes
  // and a sampled rotation's table (RotationSampleTable.h). Reading and
  // copying do it; the base has nothing to note.
  virtual void noteKeys() {}

  // The type id of the object's exact class when that class is one of the
  // final series curves (types 1 to 4), else 0: a compound reads its parts
  // through it without a virtual call.
  u8 exactSeriesType() const { return _exactSeriesType; }

 protected:
  AnimCurvePrimitive(const AnimCurvePrimitive&) = default;

 private:
  // Only the final series classes say their type.
  template <typename Element, int kId>
  friend class SeriesCurvePrimitive;
  explicit AnimCurvePrimitive(u8 exactSeriesType) : _exactSeriesType(exactSeriesType) {}

  u8 _exactSeriesType = 0;
};

// Floats that a curve of type `id` writes through calcValue's pointer; 0 for
// the empty type and for unknown ids.
u32 curveOutputWidth(int id);
// A new, empty curve of type `id` (1 to 8); null for any other id.
AnimCurvePrimitive* makeCurve(int id);

namespace curve_detail {

// A u16 count and that many elements. A count of 0 leaves the array as it
// was.
template <typename T>
void readCounted(palvoren::PrimitiveOperator& op, palvoren::Vector<T>& items) {
  u16 n = 0;
  op >> n;
  if (n == 0) return;
  if (!items.setSize(n)) {
    op.setError(kCompactFormError);
    return;
  }
  for (s32 i = 0; i < n && !op.hasShortRead(); ++i) op >> items[i];
}

// More elements than a u16 count can say cannot be written back readable:
// the low 16 bits of the count go out with that many elements, and the
// failure word is set.
template <typename T>
void writeCounted(palvoren::PrimitiveOperator& op, const palvoren::Vector<T>& items) {
  const s32 size = items.getSize();
  if (size > 0xFFFF) op.setError(kCompactFormError);
  const u16 n = static_cast<u16>(size);
  op << n;
  for (s32 i = 0; i < n; ++i) op << items[i];
}

template <typename T>
inline constexpr bool kIsKey = std::same_as<T, AnimSplineKey> || std::same_as<T, AnimSplineKeyShort>;

// The rotation table of a compound rotation curve whose four parts are
// sampled 16-bit curves or missing; null when a part is of another class.
std::shared_ptr<const RotationSampleTable> sampledRotationTable(const AnimCurvePrimitive& curve,
                                                               const std::unique_ptr<AnimCurvePrimitive>* parts);

}  // namespace curve_detail

// Types 1 to 4: one array of keys (keyed) or of samples (sampled, sample i at
// frame i; 16-bit samples stand for sample / 32767).
template <typename Element, int kId>
class SeriesCurvePrimitive final : public AnimCurvePrimitive {
 public:
  static constexpr int kTypeId = kId;
  palvoren::Vector<Element> _data;  // keys in ascending frame order, or samples
  KeySearch _search;                // keyed: whether the keys rise, the last segment found

  SeriesCurvePrimitive() : AnimCurvePrimitive(static_cast<u8>(kId)) {}

  // Looks at the keys again after they changed (samples need nothing).
  void noteKeys() override {
    if constexpr (curve_detail::kIsKey<Element>) noteKeyed(_search, _data.data(), _data.getSize());
  }
  float valueAt(float frame) const { return valueAt(frame, slopeTable()); }
  // The same with the keys' slopes from `slopes` (slopeTable()).
  [[gnu::always_inline]] float valueAt(float frame, const float* slopes) const {
    if constexpr (curve_detail::kIsKey<Element>) {
      return calcKeyed(slopes, _data.data(), _data.getSize(), frame, &_search);
    } else {
      return calcSampled(_data.data(), _data.getSize(), frame, std::same_as<Element, s16> ? 32767.0f : 1.0f);
    }
  }
  // The same with the reader's own search hint (keyed; samples need none).
  [[gnu::always_inline]] float valueAt(float frame, const float* slopes, OwnHint& hint) const {
    if constexpr (curve_detail::kIsKey<Element>) {
      return calcKeyed(slopes, _data.data(), _data.getSize(), frame, &_search, hint);
    } else {
      return valueAt(frame, slopes);
    }
  }
  void calcValue(float frame, void* out) const override { *static_cast<float*>(out) = valueAt(frame); }
  int getTypeID() const override { return kId; }
  AnimCurvePrimitive* clone() const override {
    auto* copy = new SeriesCurvePrimitive();
    copy->_data.assign(_data);
    copy->noteKeys();
    return copy;
  }
  void writeBody(palvoren::PrimitiveOperator& op) const override { curve_detail::writeCounted(op, _data); }
  void readBody(palvoren::PrimitiveOperator& op) override {
    curve_detail::readCounted(op, _data);
    noteKeys();
  }
};

using AnimCurveFloatPrimitive = SeriesCurvePrimitive<AnimSplineKey, 1>;
using AnimCurveFloatPlotPrimitive = SeriesCurvePrimitive<f32, 2>;
using AnimCurveShortPrimitive = SeriesCurvePrimitive<AnimSplineKeyShort, 3>;
using AnimCurveShortPlotPrimitive = SeriesCurvePrimitive<s16, 4>;

// Types 5 and 7: one key array split into one key range per component.
// Derived gives the ranges' bounds (rangeBounds), the fields that place them
// as one word (headWord) and the fields that stand in front of the keys
// (transferHead). Ranges whose frames rise are read from their segment
// blocks (KeyRangeTable), made by noteKeys.
template <typename Derived, typename Key, typename Out, int kId>
class KeyRangeCurvePrimitive : public AnimCurvePrimitive {
 public:
  static constexpr u32 kComponents = sizeof(Out) / sizeof(f32);
  using Bounds = std::array<u32, kComponents + 1>;

  // Not stored: per component, whether its keys rise and the last segment found.
  std::array<KeySearch, kComponents> _search;
  // Not stored: the rising ranges' segment blocks, made by noteKeys.
  KeyRangeTable<kComponents> _table;
  // The keys and (after them, in Derived) the head fields: all that a
  // reader keeping the table's lanes reads of the curve (keepsLanes), side
  // by side.
  palvoren::Vector<Key> _data;  // the ranges one after the other

  // The one-component curve of keys [first, end) at `frame`.
  float calcValue(float frame, unsigned int first, unsigned int end) const {
    return calcKeyedRange(_data.data(), static_cast<u32>(_data.getSize()), first, end, frame);
  }
  void calcValue(float frame, void* out) const override { valuesAt(frame, slopeTable(), static_cast<float*>(out)); }
  // The components at `frame` into o[0..kComponents), the keys' slopes from
  // `slopes` (slopeTable()).
  [[gnu::always_inline]] void valuesAt(float frame, const float* slopes, float* o) const {
    valuesWith(frame, slopes, o, [this](u32 i) { return keyed_detail::SharedHint{&_search[i]}; });
  }
  // The same with the reader's own search hints, one per component.
  [[gnu::always_inline]] void valuesAt(float frame, const float* slopes, float* o, OwnHint* hints) const {
    valuesWith(frame, slopes, o, [hints](u32 i) { return keyed_detail::ReaderHint{&hints[i]}; });
  }
  // Whether `view`, the table's laneView() as a reader took it, still
  // gives this curve's values: its blocks made for the keys and ranges as
  // they are now. Then KeyRangeTable::lanesAt over the view's blocks gives
  // the bits valuesAt gives (while no note came after the view was taken).
  [[gnu::always_inline]] bool keepsLanes(const key_range_detail::LaneView& view) const {
    return view.blocks != nullptr && view.keys == _data.data() && view.count == static_cast<u32>(_data.getSize()) &&
           view.head == static_cast<const Derived*>(this)->headWord();
  }
  // Looks at the keys and the ranges again after either changed.
  void noteKeys() override {
    const Bounds b = static_cast<const Derived*>(this)->rangeBounds();
    const u32 count = static_cast<u32>(_data.getSize());
    for (u32 i = 0; i < kComponents; ++i) _search[i].note(_data.data(), b[i], b[i + 1] < count ? b[i + 1] : count);
    _table.note(_data.data(), count, static_cast<const Derived*>(this)->headWord(), b, _search.data());
  }
  int getTypeID() const override { return kId; }
  AnimCurvePrimitive* clone() const override {
    auto* copy = new Derived(*static_cast<const Derived*>(this));
    copy->_data.assign(_data);
    copy->noteKeys();
    return copy;
  }
  void writeBody(palvoren::PrimitiveOperator& op) const override {
    Derived::template transferHead<ov::_sSerial::stream_detail::Write>(op, *static_cast<const Derived*>(this));
    curve_detail::writeCounted(op, _data);
  }
  void readBody(palvoren::PrimitiveOperator& op) override {
    Derived::template transferHead<ov::_sSerial::stream_detail::Read>(op, *static_cast<Derived*>(this));
    curve_detail::readCounted(op, _data);
    // The ranges must follow each other inside the keys.
    const Bounds b = static_cast<const Derived*>(this)->rangeBounds();
    for (u32 i = 0; i < kComponents; ++i) {
      if (b[i] > b[i + 1]) op.setError(kCompactFormError);
    }
    noteKeys();
  }

 protected:
  KeyRangeCurvePrimitive() = default;
  // The copy takes everything but the keys, which clone assigns.
  KeyRangeCurvePrimitive(const KeyRangeCurvePrimitive&) : AnimCurvePrimitive() {}

 private:
  // valuesAt with component i's hint from hintOf(i): while the table covers
  // the keys and ranges as they are, its lanes, or its blocks for the ranges
  // it holds; else the keys.
  template <typename HintOf>
  [[gnu::always_inline]] void valuesWith(float frame, const float* slopes, float* o, HintOf&& hintOf) const {
    const Derived& self = *static_cast<const Derived*>(this);
    const u32 count = static_cast<u32>(_data.getSize());
    const bool tabled = _table.covers(_data.data(), count, self.headWord());
    if (tabled && _table.lanes()) {
      _table.lanesAt(frame, hintOf(0), o);
      return;
    }
    for (u32 i = 0; i < kComponents; ++i) {
      if (tabled && _table.holds(i)) {
        o[i] = _table.valueAt(i, frame, hintOf(i));
      } else {
        const Bounds b = self.rangeBounds();
        o[i] = keyed_detail::calcKeyedRangeWith(slopes, _data.data(), count, b[i], b[i + 1], frame, &_search[i],
                                                hintOf(i));
      }
    }
  }
};

// Type 5: keys [0, y start) drive x, [y start, z start) y, [z start, count) z.
class AnimCurveVec3Primitive final
    : public KeyRangeCurvePrimitive<AnimCurveVec3Primitive, AnimSplineKey, ov::_sSerial::_sVector3d, 5> {
 public:
  u16 _yStart = 0;
  u16 _zStart = 0;

  AnimCurveVec3Primitive() = default;
  AnimCurveVec3Primitive(const AnimCurveVec3Primitive&) = default;

  Bounds rangeBounds() const { return {0u, _yStart, _zStart, static_cast<u32>(_data.getSize())}; }
  u32 headWord() const { return u32{_yStart} | u32{_zStart} << 16; }
  template <typename Direction, typename Self>
  static void transferHead(palvoren::PrimitiveOperator& op, Self& self) {
    Direction::scalar(Direction::scalar(op, self._yStart), self._zStart);
  }
};

// Type 7: the packed counts hold the x, y and z key counts in bits 0-9,
// 10-19 and 20-29 (bits 30 and 31 are not read); x takes the first keys, then
// y, then z, and w the rest.
class AnimCurveQuaternionPrimitive final
    : public KeyRangeCurvePrimitive<AnimCurveQuaternionPrimitive, AnimSplineKeyShort, ov::_sSerial::_sQuaternion,
                                    7> {
 public:
  static constexpr u32 _mask = 0x3FF;
  u32 _packedCounts = 0;

  AnimCurveQuaternionPrimitive() = default;
  AnimCurveQuaternionPrimitive(const AnimCurveQuaternionPrimitive&) = default;

  Bounds rangeBounds() const {
    const u32 y = _packedCounts & _mask;
    const u32 z = y + (_packedCounts >> 10 & _mask);
    const u32 w = z + (_packedCounts >> 20 & _mask);
    return {0u, y, z, w, static_cast<u32>(_data.getSize())};
  }
  u32 headWord() const { return _packedCounts; }
  template <typename Direction, typename Self>
  static void transferHead(palvoren::PrimitiveOperator& op, Self& self) {
    Direction::scalar(op, self._packedCounts);
  }
};

// Types 6 and 8: one curve per component, keyed (part id 1 or 3) or
// sampled (any other part id). A missing component gives 0.0.
template <typename Keyed, typename Sampled, typename Out, int kId>
class CompoundCurvePrimitive final : public AnimCurvePrimitive {
 public:
  static constexpr u32 kComponents = sizeof(Out) / sizeof(f32);

  std::unique_ptr<AnimCurvePrimitive> _components[kComponents];  // each Keyed or Sampled
  // Not stored, type 8 only: the rotations by integer frame when every part
  // is sampled (RotationSampleTable.h), made by noteKeys; else null.
  std::shared_ptr<const RotationSampleTable> _rotationTable;

  void calcValue(float frame, void* out) const override { valuesAt(frame, slopeTable(), static_cast<float*>(out)); }
  // The components at `frame` into o[0..kComponents), keyed parts' slopes
  // from `slopes` (slopeTable()).
  [[gnu::always_inline]] void valuesAt(float frame, const float* slopes, float* o) const {
    valuesAt(frame, slopes, o, static_cast<OwnHint*>(nullptr));
  }
  // The same with the reader's own search hints for keyed parts, one per
  // component (null: the parts' own).
  [[gnu::always_inline]] void valuesAt(float frame, const float* slopes, float* o, OwnHint* hints) const {
    for (u32 i = 0; i < kComponents; ++i) {
      o[i] = 0.0f;
      const AnimCurvePrimitive* part = _components[i].get();
      if (part == nullptr) continue;
      // The two part classes the reader makes are called directly.
      if (part->exactSeriesType() == Keyed::kTypeId) {
        const auto* keyed = static_cast<const Keyed*>(part);
        o[i] = hints != nullptr ? keyed->valueAt(frame, slopes, hints[i]) : keyed->valueAt(frame, slopes);
      } else if (part->exactSeriesType() == Sampled::kTypeId) {
        o[i] = static_cast<const Sampled*>(part)->valueAt(frame, slopes);
      } else {
        part->calcValue(frame, &o[i]);
      }
    }
  }
  int getTypeID() const override { return kId; }
  // Notes each part, then makes the rotation table again.
  void noteKeys() override {
    for (const auto& c : _components) {
      if (c != nullptr) c->noteKeys();
    }
    if constexpr (kId == 8) _rotationTable = curve_detail::sampledRotationTable(*this, _components);
  }
  AnimCurvePrimitive* clone() const override {
    auto* copy = new CompoundCurvePrimitive();
    for (u32 i = 0; i < kComponents; ++i) {
      if (_components[i] != nullptr) copy->_components[i].reset(_components[i]->clone());
    }
    copy->noteKeys();
    return copy;
  }
  // A missing component goes out as an empty sampled one, which reads back
  // as an empty curve of the same value.
  void writeBody(palvoren::PrimitiveOperator& op) const override {
    for (const auto& c : _components) {
      op << static_cast<u8>(c != nullptr ? c->getTypeID() : 0);
      if (c != nullptr) {
        c->writeBody(op);
      } else {
        op << static_cast<u16>(0);
      }
    }
  }
  void readBody(palvoren::PrimitiveOperator& op) override {
    for (auto& c : _components) {
      u8 part = 0;
      op >> part;
      if (part == Keyed::kTypeId) {
        c = std::make_unique<Keyed>();
      } else {
        c = std::make_unique<Sampled>();
      }
      c->readBody(op);
    }
    // The parts noted themselves; a body cut short gets no table.
    if (!op.hasShortRead()) noteKeys();
  }
};

using AnimCurveVec3Compound =
    CompoundCurvePrimitive<AnimCurveFloatPrimitive, AnimCurveFloatPlotPrimitive, ov::_sSerial::_sVector3d, 6>;
using AnimCurveQuaternionCompound =
    CompoundCurvePrimitive<AnimCurveShortPrimitive, AnimCurveShortPlotPrimitive, ov::_sSerial::_sQuaternion, 8>;

// The holder of one compact curve. A plain value: copying copies the pointer,
// and the track that holds the holder deletes the curve.
struct AnimCurveDelegater {
  AnimCurvePrimitive* _pCurve = nullptr;  // null: empty
};

// A curve's body (the holder's id byte not included).
template <std::derived_from<AnimCurvePrimitive> Curve>
palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, const Curve& curve) {
  curve.writeBody(op);
  return op;
}
template <std::derived_from<AnimCurvePrimitive> Curve>
palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, Curve& curve) {
  curve.readBody(op);
  return op;
}

// The type id and the body; an empty holder writes id 0. Reading stores a new
// curve without deleting the holder's previous one (its track has done so);
// id 0 leaves the holder as it was, and an unknown id does too but also sets
// the failure word, since the body that follows cannot be skipped.
palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, const AnimCurveDelegater& holder);
palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, AnimCurveDelegater& holder);

}  // namespace ixo

// Curves and holders stream only inside their tracks: their field template
// instances exist but are never registered.
#define IXO_COMPACT_CURVE_VALUE_TYPES(X)                                         \
  X(ixo::AnimCurveDelegater, "ixo::AnimCurveDelegater")                          \
  X(ixo::AnimCurveFloatPrimitive, "ixo::AnimCurveFloatPrimitive")                \
  X(ixo::AnimCurveFloatPlotPrimitive, "ixo::AnimCurveFloatPlotPrimitive")        \
  X(ixo::AnimCurveShortPrimitive, "ixo::AnimCurveShortPrimitive")                \
  X(ixo::AnimCurveShortPlotPrimitive, "ixo::AnimCurveShortPlotPrimitive")        \
  X(ixo::AnimCurveVec3Primitive, "ixo::AnimCurveVec3Primitive")                  \
  X(ixo::AnimCurveVec3Compound, "ixo::AnimCurveVec3Compound")                    \
  X(ixo::AnimCurveQuaternionPrimitive, "ixo::AnimCurveQuaternionPrimitive")      \
  X(ixo::AnimCurveQuaternionCompound, "ixo::AnimCurveQuaternionCompound")

#define IXO_DESCRIBE_VALUE_TYPE_(Type, NameText) PALVOREN_VALUE_TYPE(Type, NameText, 0, ixo::Libixo)
IXO_COMPACT_CURVE_VALUE_TYPES(IXO_DESCRIBE_VALUE_TYPE_)

#define IXO_INSTANTIATE_VALUE_FIELDS_(Type, NameText) \
  template class palvoren::PrimitiveField<Type>;       \
  template class palvoren::ArrayField<Type>;
