// What the records do with their strong link arrays: fill them with new
// records of their element class, and append one record.
#pragma once

#include "base/reflection/ClassObject.h"
#include "base/reflection/Vector.h"

namespace ov::_sSerial {

// Replaces the elements by n new records of T (none for n <= 0), each held
// by the array only. An object the class makes that is not a T leaves its
// entry null.
template <typename T>
void createRecords(palvoren::ObjectVector<T, true>& array, s32 n) {
  array.setSize(n);
  palvoren::ClassObject* cls = T::getClassObject();
  for (s32 i = 0; i < array.getSize() && cls != nullptr; ++i) {
    palvoren::Object* made = cls->_create();
    T* record = T::dynamicCast(made);
    if (record != nullptr) array.set(i, record);
    if (made != nullptr) made->unlink();  // the array keeps the one reference left
  }
}

// Grows the array by one: the old elements keep their entries and their
// references, the new one goes last and gains one reference.
template <typename T>
void appendRecord(palvoren::ObjectVector<T, true>& array, T* record) {
  const s32 n = array.getSize() > 0 ? array.getSize() : 0;
  palvoren::ObjectVector<T, true> keep;  // holds the old elements meanwhile
  keep.setSize(n);
  for (s32 i = 0; i < n; ++i) keep.set(i, array[i]);
  array.setSize(n + 1);
  for (s32 i = 0; i < n; ++i) array.set(i, keep[i]);
  array.set(n, record);
}

}  // namespace ov::_sSerial
