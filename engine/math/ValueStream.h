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
