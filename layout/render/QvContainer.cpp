#include "layout/render/QvContainer.h"

void QvContainer::Init(u32 size) {
  DeleteAll();
  _ppDestroyList.assign(size, nullptr);
}

s32 QvContainer::Destroy() {
  QvContainer** free = nullptr;
  for (QvContainer*& entry : _ppDestroyList) {
    if (entry == this) return 1;
    if (entry == nullptr && free == nullptr) free = &entry;
  }
  if (free != nullptr) {
    *free = this;
  } else {
    _ppDestroyList.push_back(this);
  }
  return 1;
}

void QvContainer::DeleteCheck() {
  // By index, the size read again each time: a destructor may release
  // objects, and growing the list moves it.
  for (size_t i = 0; i < _ppDestroyList.size(); ++i) {
    QvContainer* object = _ppDestroyList[i];
    if (object == nullptr) continue;
    if (object->_deleteCount <= 0) {
      // The entry stays taken while the destructor runs, so what it releases
      // goes to a later entry and is examined in this pass.
      delete object;
      _ppDestroyList[i] = nullptr;
    } else {
      --object->_deleteCount;
    }
  }
}

void QvContainer::DeleteAll() {
  // Again until a pass finds nothing: a destructor may release an object into
  // an entry the pass has already passed.
  for (bool deleted = true; deleted;) {
    deleted = false;
    for (size_t i = 0; i < _ppDestroyList.size(); ++i) {
      QvContainer* object = _ppDestroyList[i];
      if (object == nullptr) continue;
      _ppDestroyList[i] = nullptr;
      delete object;
      deleted = true;
    }
  }
}

u32 QvContainer::getDeleteListCount() {
  u32 n = 0;
  for (QvContainer* entry : _ppDestroyList) n += entry != nullptr ? 1 : 0;
  return n;
}
