// Fixed-width types of the project.
//
// The program's data model is the 32-bit one: `long` and `unsigned long` are
// 4 bytes, in memory and in every file. This machine's `long` is 8 bytes, so
// the project never uses the built-in `long` for data. Where the data model
// says `long`, it uses `vud::Long` / `vud::ULong`: 4-byte integers that behave
// like their `int` counterparts in arithmetic but stay distinct types, so that
// reflection can register separate field classes for them ("signed long" and
// "s32" are different classes with identical bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

using s8 = std::int8_t;
using u8 = std::uint8_t;
using s16 = std::int16_t;
using u16 = std::uint16_t;
using s32 = std::int32_t;
using u32 = std::uint32_t;
using s64 = std::int64_t;
using u64 = std::uint64_t;
using f32 = float;

namespace vud {

// A 4-byte integer that is its own type. Trivially copyable and exactly the
// size of its value, so records holding it keep their byte layout.
template <typename T, typename Tag>
class Word32 {
 public:
  using value_type = T;

  Word32() = default;
  constexpr Word32(T v) : m_v(v) {}  // NOLINT: implicit like the built-in type
  constexpr operator T() const { return m_v; }

  constexpr Word32& operator=(T v) { m_v = v; return *this; }
  constexpr Word32& operator+=(T v) { m_v += v; return *this; }
  constexpr Word32& operator-=(T v) { m_v -= v; return *this; }
  constexpr Word32& operator*=(T v) { m_v *= v; return *this; }
  constexpr Word32& operator/=(T v) { m_v /= v; return *this; }
  constexpr Word32& operator%=(T v) { m_v %= v; return *this; }
  constexpr Word32& operator&=(T v) { m_v &= v; return *this; }
  constexpr Word32& operator|=(T v) { m_v |= v; return *this; }
  constexpr Word32& operator^=(T v) { m_v ^= v; return *this; }
  constexpr Word32& operator<<=(int n) { m_v <<= n; return *this; }
  constexpr Word32& operator>>=(int n) { m_v >>= n; return *this; }
  constexpr Word32& operator++() { ++m_v; return *this; }
  constexpr Word32& operator--() { --m_v; return *this; }
  constexpr Word32 operator++(int) { Word32 old = *this; ++m_v; return old; }
  constexpr Word32 operator--(int) { Word32 old = *this; --m_v; return old; }

  // The raw value, for printf-style calls and pointer access.
  constexpr T get() const { return m_v; }
  T* ptr() { return &m_v; }

 private:
  T m_v;
};

struct LongTag {};
struct ULongTag {};
using Long = Word32<s32, LongTag>;    // the data model's signed long
using ULong = Word32<u32, ULongTag>;  // the data model's unsigned long

static_assert(sizeof(Long) == 4 && sizeof(ULong) == 4);
static_assert(std::is_trivially_copyable_v<Long> && std::is_trivially_copyable_v<ULong>);
static_assert(std::is_standard_layout_v<Long> && alignof(Long) == 4);

}  // namespace vud
