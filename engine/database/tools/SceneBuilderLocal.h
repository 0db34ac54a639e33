// What the scene builder's files share: making, naming and appending
// records.
#pragma once

#include <vector>

#include "base/platform/Platform.h"
#include "engine/database/RecordArrays.h"
#include "engine/database/tools/SceneBuilder.h"

namespace ov::sdb {

template <typename T>
inline T* create() {
  palvoren::ClassObject* cls = T::getClassObject();
  return cls != nullptr ? T::dynamicCast(cls->_create()) : nullptr;
}

inline void nameRecord(_sSerial::_sResource* record, const std::string& name) {
  record->name.set(name.c_str());
  record->fullName.set(name.c_str());
}

// Makes a record, names it, appends it to the database's array (which then
// holds the only reference) and returns it.
template <typename T>
inline T* addRecord(palvoren::ObjectVector<T, true>& array, const std::string& name) {
  T* record = create<T>();
  if (record == nullptr) {
    vud::Platform::diagnosis(vud::EL_ERROR, "[SceneBuilder] err: the record classes are not registered.\n");
    return nullptr;
  }
  nameRecord(record, name);
  _sSerial::appendRecord(array, record);
  record->unlink();
  return record;
}

template <typename T>
inline s32 indexIn(const palvoren::ObjectVector<T, true>& array, const T* record) {
  for (s32 i = 0; i < array.getSize(); ++i) {
    if (array[i] == record) return i;
  }
  return -1;
}

}  // namespace ov::sdb
