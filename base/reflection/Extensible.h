// palvoren::Extensible: the growable array in which the reflection library
// keeps all variable-size data.
//
// Growth rule: when a count above the capacity is needed, the capacity is
// raised to the block size N if below it, then doubled until it fits, and the
// storage is reallocated with raw_realloc. Storage never shrinks. setReserve is
// the only operation that sets a capacity outside that sequence.
//
// Elements are moved bytewise when the storage grows, so T must survive a
// bytewise move (plain records, pointers, palvoren::String and records holding
// them do). Plain elements are copied with fastMemCopy; others are
// copy-constructed so that owned storage is never shared.
//
// Allocation failure leaves the array unchanged and the growing call returns
// false.
#pragma once

#include <cstring>
#include <new>
#include <type_traits>

#include "base/reflection/Core.h"

namespace palvoren {

template <typename T, unsigned N>
class Extensible : public Core {
  static_assert(N > 0, "block size must be positive");

 public:
  Extensible() = default;

  Extensible(const Extensible& other) {
    if (other.count != 0 && grow(other.count)) {
      copyConstruct(items, other.items, other.count);
      count = other.count;
    }
  }

  Extensible& operator=(const Extensible& other) {
    if (this != &other && setSize(other.count)) {
      for (u32 i = 0; i < other.count; ++i) items[i] = other.items[i];
    }
    return *this;
  }

  virtual ~Extensible() {
    _destruct(0, count);
    raw_free(items);
  }

  u32 getSize() const { return count; }
  u32 getCapacity() const { return capacity; }
  T* getPtr(u32 i = 0) { return items + i; }
  const T* getPtr(u32 i = 0) const { return count == 0 ? nullptr : items + i; }
  T* data() { return items; }
  const T* data() const { return items; }

  // Non-const access past the end first grows the array to i + 1 elements.
  T& operator[](u32 i) {
    if (i >= count) setSize(i + 1);
    return items[i];
  }
  const T& operator[](u32 i) const { return items[i]; }

  bool setSize(u32 n) {
    if (n > capacity && !grow(n)) return false;
    if (n > count) {
      _construct(count, n);
    } else {
      _destruct(n, count);
    }
    count = n;
    return true;
  }

  bool setReserve(u32 n) {
    if (capacity >= n) return true;
    return reallocate(n);
  }

  void trunc() { setSize(0); }

  bool copy(const T* source, u32 n) {
    if (!setSize(n)) return false;
    copyAssign(items, source, n);
    return true;
  }

  bool append(const T& x) {
    if (count == capacity) {
      // x may live inside this array: copy it before the storage moves.
      T saved(x);
      if (!grow(count + 1)) return false;
      new (items + count) T(static_cast<T&&>(saved));
    } else {
      new (items + count) T(x);
    }
    ++count;
    return true;
  }

  bool append(const T* source, u32 n) {
    if (n == 0) return true;
    if (static_cast<u64>(count) + n > 0xFFFFFFFFull) return false;
    if (count + n > capacity && !grow(count + n)) return false;
    copyConstruct(items + count, source, n);
    count += n;
    return true;
  }

  void _construct(u32 from, u32 to) {
    if constexpr (!std::is_trivially_default_constructible_v<T>) {
      for (u32 i = from; i < to; ++i) new (items + i) T();
    }
  }

  void _destruct(u32 from, u32 to) {
    if constexpr (!std::is_trivially_destructible_v<T>) {
      for (u32 i = from; i < to; ++i) items[i].~T();
    }
  }

 protected:
  // Raises the capacity by the growth rule until it holds `needed`.
  bool grow(u32 needed) {
    u64 next = capacity < N ? N : capacity;
    while (next < needed) next *= 2;
    if (next > 0xFFFFFFFFull) next = needed;
    return reallocate(next);
  }

  bool reallocate(u64 newCapacity) {
    u64 bytes = newCapacity * sizeof(T);
    if (newCapacity > 0xFFFFFFFFull || bytes / sizeof(T) != newCapacity) return false;
    void* p = raw_realloc(items, static_cast<size_t>(bytes));
    if (p == nullptr) return false;
    items = static_cast<T*>(p);
    capacity = static_cast<u32>(newCapacity);
    return true;
  }

  static void copyConstruct(T* to, const T* from, u32 n) {
    if constexpr (std::is_trivially_copyable_v<T>) {
      if (n != 0) fastMemCopy(to, from, static_cast<size_t>(n) * sizeof(T));
    } else {
      for (u32 i = 0; i < n; ++i) new (to + i) T(from[i]);
    }
  }

  static void copyAssign(T* to, const T* from, u32 n) {
    if constexpr (std::is_trivially_copyable_v<T>) {
      if (n != 0) fastMemCopy(to, from, static_cast<size_t>(n) * sizeof(T));
    } else {
      for (u32 i = 0; i < n; ++i) to[i] = from[i];
    }
  }

  T* items = nullptr;
  u32 capacity = 0;
  u32 count = 0;
};

}  // namespace palvoren
