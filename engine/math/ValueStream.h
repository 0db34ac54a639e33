// Stream layouts of the engine's value types on a palvoren::PrimitiveOperator,
// and their reflection field types.
//
// Each type lists its members once, in stream order (StreamMembers); one pair
// of operators writes and reads every listed type from that list. A member
// that is itself listed is streamed through its own list, an array element by
// element, and a scalar through the operator's own operation for its type
// (f32: float, s16: short, u8: unsigned char, u32: unsigned int). Each call
// is made on the operator returned by the call before; the operators return
// the operator they were given.
//
// The operator's byte order applies to each scalar by itself. Reading stores
// every scalar straight into its member; when the data runs short the
// operator stores zeros and remembers it (PrimitiveOperator::hasShortRead),
// and every remaining member is still attempted.
//
// The operators keep no state: any number of threads may use them at once on
// different operators and values.
#pragma once

#include <tuple>
#include <type_traits>
#include <vector>

#include "base/reflection/PrimitiveField.h"
#include "base/reflection/PrimitiveOperator.h"
#include "engine/math/Vector.h"
#include "engine/serial/Lib_sSerial.h"

namespace ov {

namespace _sSerial {

// StreamMembers<T>::list: a tuple of pointers to T's members in stream order.
template <typename T>
struct StreamMembers;

template <typename T>
concept Streamed = requires { StreamMembers<T>::list; };

namespace stream_detail {

struct Write {
  template <typename S>
  static palvoren::PrimitiveOperator& scalar(palvoren::PrimitiveOperator& op, const S& v) {
    return op << v;
  }
};
struct Read {
  template <typename S>
  static palvoren::PrimitiveOperator& scalar(palvoren::PrimitiveOperator& op, S& v) {
    return op >> v;
  }
};

// Walks a value (const for writing) member by member in stream order.
template <typename Direction, typename T>
palvoren::PrimitiveOperator& transfer(palvoren::PrimitiveOperator& op, T& v) {
  palvoren::PrimitiveOperator* at = &op;
  if constexpr (std::is_array_v<T>) {
    for (auto& e : v) at = &transfer<Direction>(*at, e);
  } else if constexpr (Streamed<std::remove_const_t<T>>) {
    std::apply([&](auto... m) { ((at = &transfer<Direction>(*at, v.*m)), ...); },
               StreamMembers<std::remove_const_t<T>>::list);
  } else {
    at = &Direction::scalar(op, v);
  }
  return *at;
}

// Bytes one value of T takes in a stream.
template <typename T>
constexpr u32 streamSize() {
  if constexpr (std::is_array_v<T>) {
    return static_cast<u32>(std::extent_v<T>) * streamSize<std::remove_extent_t<T>>();
  } else if constexpr (Streamed<T>) {
    return std::apply(
        [](auto... m) {
          return (0u + ... + streamSize<std::remove_cvref_t<decltype(std::declval<T&>().*m)>>());
        },
        StreamMembers<T>::list);
  } else {
    static_assert(std::is_arithmetic_v<T>);
    return sizeof(T);
  }
}

}  // namespace stream_detail

template <Streamed T>
palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, const T& v) {
  stream_detail::transfer<stream_detail::Write>(op, v);
  return op;
}

template <Streamed T>
palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, T& v) {
  stream_detail::transfer<stream_detail::Read>(op, v);
  return op;
}

// The number of bytes a T takes in a stream (and, for every listed type, in
// memory: the layouts have no gaps).
template <Streamed T>
inline constexpr u32 kStreamSize = stream_detail::streamSize<T>();

namespace stream_detail {

// A value's scalars in stream order, each with its size and its offset in
// the value: the layout the binary reader uses to read arrays of the value
// whole (palvoren::PlainImageLayout).
struct PlainImageBuild {
  std::vector<unsigned char> sizes;
  std::vector<unsigned short> offsets;
  bool ok = true;
  palvoren::PlainImageLayout layout{};
};

template <typename S>
inline constexpr bool kPlainScalar = std::is_same_v<S, f32> || std::is_same_v<S, s32> || std::is_same_v<S, u32> ||
                                     std::is_same_v<S, s16> || std::is_same_v<S, u16> || std::is_same_v<S, s8> ||
                                     std::is_same_v<S, u8>;

template <typename T>
void collectScalars(const T& v, const unsigned char* base, PlainImageBuild& b) {
  if constexpr (std::is_array_v<T>) {
    for (const auto& e : v) collectScalars(e, base, b);
  } else if constexpr (Streamed<T>) {
    std::apply([&](auto... m) { (collectScalars(v.*m, base, b), ...); }, StreamMembers<T>::list);
  } else if constexpr (kPlainScalar<T>) {
    b.sizes.push_back(static_cast<unsigned char>(sizeof(T)));
    b.offsets.push_back(static_cast<unsigned short>(reinterpret_cast<const unsigned char*>(&v) - base));
  } else {
    b.ok = false;  // a scalar whose operator converts (bool) or a type of its own
  }
}

// T's layout, worked out once from a value of T: null unless the scalars'
// bytes cover T's memory exactly, each byte once.
template <typename T>
const palvoren::PlainImageLayout* plainImage() {
  static const PlainImageBuild built = [] {
    PlainImageBuild b;
    const T probe{};
    collectScalars(probe, reinterpret_cast<const unsigned char*>(&probe), b);
    std::vector<unsigned char> covered(sizeof(T), 0);
    bool inOrder = true;
    u32 at = 0;
    for (size_t k = 0; b.ok && k < b.sizes.size(); ++k) {
      if (b.offsets[k] != at) inOrder = false;
      at += b.sizes[k];
      for (u32 i = 0; i < b.sizes[k]; ++i) {
        const u32 byte = b.offsets[k] + i;
        if (byte >= sizeof(T) || covered[byte]++ != 0) b.ok = false;
      }
    }
    b.ok = b.ok && at == sizeof(T) && sizeof(T) < 0x10000;
    b.layout = {static_cast<int>(sizeof(T)), static_cast<int>(b.sizes.size()), b.sizes.data(), b.offsets.data(),
                inOrder};
    return b;
  }();
  return built.ok ? &built.layout : nullptr;
}

}  // namespace stream_detail

#define SSERIAL_STREAM_MEMBERS(T, ...)                                     \
  template <>                                                              \
  struct StreamMembers<T> {                                                \
    using V = T;                                                           \
    static constexpr auto list = std::tuple{__VA_ARGS__};                  \
  };                                                                       \
  static_assert(kStreamSize<T> == sizeof(T), "stream image equals memory image")

SSERIAL_STREAM_MEMBERS(_sVector2d, &V::x, &V::y);
SSERIAL_STREAM_MEMBERS(_sVector3d, &V::x, &V::y, &V::z);
SSERIAL_STREAM_MEMBERS(_sVector4d, &V::x, &V::y, &V::z, &V::w);
SSERIAL_STREAM_MEMBERS(_sVectorStruct2d, &V::x, &V::y);
SSERIAL_STREAM_MEMBERS(_sVectorStruct3d, &V::x, &V::y, &V::z);
SSERIAL_STREAM_MEMBERS(_sVectorStruct4d, &V::x, &V::y, &V::z, &V::w);
SSERIAL_STREAM_MEMBERS(_sShortVectorStruct2d, &V::x, &V::y);
SSERIAL_STREAM_MEMBERS(_sShortVectorStruct3d, &V::x, &V::y, &V::z, &V::pad);
SSERIAL_STREAM_MEMBERS(_sShortVectorStruct4d, &V::x, &V::y, &V::z, &V::w);
SSERIAL_STREAM_MEMBERS(_sQuaternion, &V::x, &V::y, &V::z, &V::w);
// Memory order is b, g, r, a; the stream order is r, g, b, a.
SSERIAL_STREAM_MEMBERS(_sColor8, &V::r, &V::g, &V::b, &V::a);

}  // namespace _sSerial

}  // namespace ov

// Arrays of every listed type are read whole by the binary reader.
template <ov::_sSerial::Streamed T>
struct palvoren::PlainImage<T> {
  static const PlainImageLayout* layout() { return ov::_sSerial::stream_detail::plainImage<T>(); }
};

// The field template instances of a value type T (palvoren::PrimitiveField<T>
// and palvoren::ArrayField<T>): named "palvoren::PrimitiveField<_sSerial::T>"
// and "palvoren::ArrayField<_sSerial::T>", in the _sSerial library, with the
// type's stream size as storage and element size. They register when a
// record first declares a field of the type.
#define SSERIAL_FIELD_TYPE(T) \
  PALVOREN_VALUE_TYPE(::ov::_sSerial::T, "_sSerial::" #T, ::ov::_sSerial::kStreamSize<::ov::_sSerial::T>, \
                      ::ov::_sSerial::Lib_sSerial)

SSERIAL_FIELD_TYPE(_sVector2d)
SSERIAL_FIELD_TYPE(_sVector3d)
SSERIAL_FIELD_TYPE(_sVector4d)
SSERIAL_FIELD_TYPE(_sVectorStruct2d)
SSERIAL_FIELD_TYPE(_sVectorStruct3d)
SSERIAL_FIELD_TYPE(_sVectorStruct4d)
SSERIAL_FIELD_TYPE(_sShortVectorStruct2d)
SSERIAL_FIELD_TYPE(_sShortVectorStruct3d)
SSERIAL_FIELD_TYPE(_sShortVectorStruct4d)
SSERIAL_FIELD_TYPE(_sQuaternion)
SSERIAL_FIELD_TYPE(_sColor8)
