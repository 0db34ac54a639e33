// Deletes the object a global points to after clearing the global, so that
// the object's destructor (and whatever it calls) never sees itself through
// the global. Safe on a null global.
#pragma once

template <class T>
void deleteGlobal(T*& global) {
  T* object = global;
  global = nullptr;
  delete object;
}
