// Bone names of any bytes through the arranged-object kind decoder and the
// factory: the input, exactly as long as it is (plus its end), is decoded
// for the course and for the story scenes' model, and a decoded kind goes to
// new_ArrangeObject in a task manager of its own, pushed for the input. Nothing may read past the
// name, a decoded kind must come from three characters after the key, and
// only kinds 1 to 143 may build.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/reflection/fuzz/FuzzLibrary.h"
#include "engine/core/Debug.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionManager.h"
#include "game/object/arrange/ArrangeObjectBase.h"
#include "game/shell/TaskSystem.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::startQuietLibrary();
  static const bool ready = [] {
    ov::_sDebug::setConsoleSink(nullptr);
    ov::_sIdManager::initialize();
    // The props' collision manager lives in a base manager of its own.
    auto* base = new _acpTaskManager;
    base->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    new_CollisionManager();
    return true;
  }();
  (void)ready;
  // A buffer of exactly the name and its end, so a read past it is caught.
  std::unique_ptr<char[]> name(new char[size + 1]);
  std::memcpy(name.get(), data, size);
  name[size] = '\0';
  const int kind = VRBArrangeObject_decodeKind(name.get());
  const int sceneKind = VRBArrangeObject_decodeKind(name.get(), '4');
  const char* key = std::strstr(name.get(), "__ssp__");
  if (kind >= 0) {
    check(key != nullptr && std::strlen(key) >= 10);
    check(kind <= 99 + 137);
  } else {
    check(sceneKind < 0);
  }
  if (sceneKind >= 0) check(sceneKind == kind);
  auto tasks = std::make_unique<_acpTaskManager>();
  tasks->initialize(0);
  _acpTaskManager::setCurrentSystem(0);
  VRBArrangeArrayElem element;
  ov::_sSerial::_sMatrix34 at = ov::_sSerial::_sMatrix34::unit;
  VRBArrangeObjectBase* o = new_ArrangeObject(kind, name.get(), at, element);
  check(o == nullptr || (kind >= 1 && kind <= 143));
  check(element.user == o);
  if (o != nullptr) --VRBArrangeObjectBase::s_iTotalNum;
  tasks.reset();  // ends the object and its prop
  return 0;
}
