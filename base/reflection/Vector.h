// Array members of reflected classes.
//
// palvoren::Vector<T>: a count and an array of values, owned. Setting the size
// destroys every old element and makes `count` fresh, default-constructed ones
// (old contents never survive a resize).
//
// palvoren::ObjectVector<T, strong>: a count and an array of links to
// reflected objects. A strong vector holds one reference on each non-null
// element and releases them when resized or destroyed; a weak one only points.
//
// Storage comes from raw_malloc. When it cannot be had, the vector is left
// empty (count 0), so a count never describes storage that does not exist.
#pragma once

#include <new>
#include <type_traits>

#include "base/reflection/Object.h"

namespace palvoren {

template <typename T>
class Vector : public Core {
 public:
  Vector() = default;
  Vector(const Vector&) = delete;
  Vector& operator=(const Vector&) = delete;
  ~Vector() { release(); }

  s32 getSize() const { return slCount; }
  T* data() { return pItems; }
  const T* data() const { return pItems; }
  T& operator[](s32 i) { return pItems[i]; }
  const T& operator[](s32 i) const { return pItems[i]; }

  // Returns false (and leaves the vector empty) when memory ran out.
  bool setSize(s32 n) {
    if (!allocate(n)) return false;
    for (s32 i = 0; i < slCount; ++i) ::new (pItems + i) T();
    return true;
  }

  // As setSize, for a caller that writes every element at once (a file
  // reader copying a whole array in): elements of a trivially copyable type
  // are left unset rather than set to zero first, which for a large array
  // costs as much as the copy itself. Other types are constructed as by
  // setSize.
  bool setSizeForOverwrite(s32 n) {
    if constexpr (std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>) {
      return allocate(n);
    } else {
      return setSize(n);
    }
  }

  // Resizes to the other's count and copies each element.
  void assign(const Vector& other) {
    if (this == &other) return;
    if (!setSize(other.slCount)) return;
    for (s32 i = 0; i < slCount; ++i) pItems[i] = other.pItems[i];
  }

 private:
  // Releases the old elements and takes raw storage for n.
  bool allocate(s32 n) {
    release();
    slCount = n;
    if (n <= 0) return true;
    u64 bytes = static_cast<u64>(n) * sizeof(T);
    void* block = bytes <= 0x7FFFFFFFull ? raw_malloc(static_cast<size_t>(bytes)) : nullptr;
    if (block == nullptr) {
      slCount = 0;
      return false;
    }
    pItems = static_cast<T*>(block);
    return true;
  }

  void release() {
    if constexpr (!std::is_trivially_destructible_v<T>) {
      for (s32 i = 0; i < slCount && pItems != nullptr; ++i) pItems[i].~T();
    }
    raw_free(pItems);
    pItems = nullptr;
    slCount = 0;
  }

  s32 slCount = 0;
  T* pItems = nullptr;
};

// The untyped part of every ObjectVector; the field classes work on it.
class ObjectVectorBase : public Core {
 public:
  s32 getSize() const { return slCount; }
  Object* getAt(s32 i) const { return ppItems[i]; }
  Object** slot(s32 i) { return ppItems + i; }

  // Strong: links the new element, unlinks the old one.
  void setAt(s32 i, Object* element, bool strong) {
    Object* old = ppItems[i];
    if (strong && element != nullptr) element->link();
    ppItems[i] = element;
    if (strong && old != nullptr) old->unlink();
  }

  // Unlinks every element when strong, then makes `n` null links. Returns
  // false (leaving the vector empty) when memory ran out.
  bool setSize(s32 n, bool strong) {
    release(strong);
    slCount = n;
    if (n <= 0) return true;
    u64 bytes = static_cast<u64>(n) * sizeof(Object*);
    void* block = bytes <= 0x7FFFFFFFull ? raw_malloc(static_cast<size_t>(bytes)) : nullptr;
    if (block == nullptr) {
      slCount = 0;
      return false;
    }
    ppItems = static_cast<Object**>(block);
    for (s32 i = 0; i < n; ++i) ppItems[i] = nullptr;
    return true;
  }

 protected:
  ObjectVectorBase() = default;
  ~ObjectVectorBase() = default;

  void release(bool strong) {
    Object** items = ppItems;
    s32 n = slCount;
    // Detach first: unlinking may destroy objects that look at this vector.
    ppItems = nullptr;
    slCount = 0;
    if (strong) {
      for (s32 i = 0; i < n; ++i) {
        if (items[i] != nullptr) items[i]->unlink();
      }
    }
    raw_free(items);
  }

  s32 slCount = 0;
  Object** ppItems = nullptr;
};

// Links to objects of class T. Adds no data to ObjectVectorBase, so the field
// classes may treat any ObjectVector as its base.
template <typename T, bool kStrong>
class ObjectVector : public ObjectVectorBase {
 public:
  static constexpr bool kIsStrong = kStrong;

  ObjectVector() = default;
  ObjectVector(const ObjectVector&) = delete;
  ObjectVector& operator=(const ObjectVector&) = delete;
  ~ObjectVector() { release(kStrong); }

  T* operator[](s32 i) const { return static_cast<T*>(ppItems[i]); }
  void set(s32 i, T* element) { setAt(i, element, kStrong); }
  bool setSize(s32 n) { return ObjectVectorBase::setSize(n, kStrong); }
};

}  // namespace palvoren
