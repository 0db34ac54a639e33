// Small geometry and display-list graphs for the buffer tests, built through
// the records' own class objects.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/database/DisplayList.h"

namespace geometrytest {

using ov::_sSerial::_sDisplayList;
using ov::_sSerial::_sGeometry;
using ov::_sSerial::_sPrimitiveList;

constexpr u32 kTriangleList = 3;
constexpr u32 kTriangleStrip = 4;

template <typename T>
T* make() {
  return static_cast<T*>(T::getClassObject()->_create());
}

// A display list with one primitive list over [start, start + count); the
// indices are its own when `indices` is not empty.
inline _sDisplayList* makeList(std::initializer_list<u16> indices, u32 type, u32 start, u32 count,
                               _sDisplayList* ref = nullptr) {
  auto* list = make<_sDisplayList>();
  list->index.setSize(static_cast<s32>(indices.size()));
  s32 i = 0;
  for (u16 v : indices) list->index[i++] = v;
  list->createPrimitiveList(1);
  _sPrimitiveList* p = list->primitiveList[0];
  p->primitiveType = type;
  p->indexStart = start;
  p->indexNumber = count;
  list->displayListRef = ref;
  return list;
}

inline std::vector<u16> indicesOf(const _sDisplayList* list) {
  return std::vector<u16>(list->index.data(), list->index.data() + list->index.getSize());
}

}  // namespace geometrytest
