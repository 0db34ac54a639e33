// The animation file's root and header classes, and the registry of loaded
// databases.
#include "anim/AnimDatabase.h"

#include <new>

#include "anim/AnimCurve.h"
#include "anim/ModelNodeProperty.h"
#include "anim/AnimRegistryLocal.h"
#include "base/reflection/Serializer.h"
#include "engine/core/Debug.h"

namespace ixo {

PALVOREN_DEFINE_CLASS_MEMBERS(SceneProperty, "ixo::SceneProperty", Libixo,
                              PALVOREN_VALUE(_magicWord, "int", 1, kMagicWord),
                              PALVOREN_VALUE(_frameNumber, "int", 1, 0),
                              PALVOREN_VALUE(_bQuaternion, "bool", 1, true),
                              PALVOREN_VALUE(_bIgnoreParentScale, "bool", 1, false),
                              PALVOREN_VALUE(_cameraNumber, "int", 1, 0),
                              PALVOREN_VALUE(_cameraAnimationNumber, "int", 1, 0),
                              PALVOREN_VALUE(_sceneNodeNumber, "int", 1, 0),
                              PALVOREN_VALUE(_transformAnimationNumber, "int", 1, 0),
                              PALVOREN_VALUE(_customParameterSetNumber, "unsigned short", 1, 0),
                              PALVOREN_VALUE(_animationName, "palvoren::String", 1, ""))

PALVOREN_DEFINE_CLASS_MEMBERS(AnimDatabase, "ixo::AnimDatabase", Libixo,
                              PALVOREN_LINK(_pSceneProperty, palvoren::STRONG, 1),
                              PALVOREN_LINKS(_cameraPropertyVector, "CameraProperty", 1),
                              PALVOREN_LINKS(_sceneNodePropertyVector, "SceneNodeProperty", 1),
                              PALVOREN_LINKS(_customParameterSetVector, "CustomParameterSetProperty", 1),
                              PALVOREN_ARRAY(_sceneNodePrimitiveVector, "SceneNodePropertyPrimitive", 1),
                              PALVOREN_ARRAY(_materialColorPrimitiveVector, "MaterialColorPropertyPrimitive", 1),
                              PALVOREN_ARRAY(_texturePrimitiveVector, "TexturePropertyPrimitive", 1))

AnimDatabaseRegister __gAnimDatabaseRegister;
ScenePropertyRegister __gScenePropertyRegister;

std::atomic<bool> AnimDatabase::_initializeFlag{false};
std::atomic<u32> AnimDatabase::_maxNum{0};
std::atomic<std::atomic<AnimDatabase*>*> AnimDatabase::_pAnimDatabaseArray{nullptr};
std::map<std::string, AnimDatabase*>* AnimDatabase::_pName2ObjMap = nullptr;

namespace registry {

lumet::CriticalSection& lock() {
  static lumet::CriticalSection section;
  return section;
}

void ensure() {
  if (!AnimDatabase::_initializeFlag.load(std::memory_order_acquire)) {
    AnimDatabase::initialize(AnimDatabase::kDefaultSlots);
  }
}

}  // namespace registry

namespace {

using namespace registry;

const char* nameOf(const AnimDatabase* database) {
  const char* name = database->_pSceneProperty != nullptr ? database->_pSceneProperty->_animationName.c_str() : nullptr;
  return name != nullptr ? name : "";
}

// The slot a synchronous load fills, chosen under the lock: the first empty
// one for id 0, else id itself. An empty slot is marked loading while the
// file is read, so that no other load takes it meanwhile; `reserved` says
// so. 0 when there is none to take (said on the console).
u32 chooseSlot(u32 id, bool& reserved) {
  reserved = false;
  ensure();
  if (id == 0) {
    id = AnimDatabase::searchEmptyID();
    if (id == 0) {
      ov::_sDebug::putConsole("全ての領域を使い果たしました");
      return 0;
    }
  } else if (!inTable(id)) {
    ov::_sDebug::putConsole("[AnimDatabase] err: id %u is outside the registry (1 to %u).", id,
                            AnimDatabase::_maxNum.load());
    return 0;
  }
  AnimDatabase* empty = nullptr;
  reserved = slotOf(id).compare_exchange_strong(empty, AnimDatabase::loadingMark(), std::memory_order_acq_rel);
  return id;
}

// The database of a read's root object with the reference the read took, or
// null (the root released) when the root is of another class or has no
// header.
AnimDatabase* acceptRoot(palvoren::Object* root) {
  AnimDatabase* database = AnimDatabase::dynamicCast(root);
  if (database != nullptr && database->_pSceneProperty != nullptr) {
    // Still on the reading thread: no one evaluates the tracks yet.
    for (s32 i = 0; i < database->_sceneNodePropertyVector.getSize(); ++i) {
      if (SceneNodeProperty* node = database->_sceneNodePropertyVector[i]) node->noteRotation();
    }
    return database;
  }
  if (root != nullptr) root->unlink();
  return nullptr;
}

// Registers what a read produced in the slot it chose; a failed read gives
// its reservation back. When another load filled the slot meanwhile, that
// database stands and the new one is released.
AnimDatabase* enter(AnimDatabase* database, u32 id, bool reserved) {
  lumet::CriticalLock hold(&registry::lock());
  if (database == nullptr) {
    if (reserved) releaseMark(id);
    return nullptr;
  }
  ensure();
  if (!inTable(id)) {
    database->unlink();
    return nullptr;
  }
  AnimDatabase* held = slotOf(id).load(std::memory_order_acquire);
  if (isFilled(held)) {
    database->unlink();
    return held;
  }
  AnimDatabase::registAnimDatabase(database, id);
  return database;
}

// Numbers the editor node tracks that share a name: 0 for the first of a
// name, 1 for the second, ...
void numberSameNames(AnimDatabase* database) {
  std::map<std::string, u32> seen;
  for (s32 i = 0; i < database->_sceneNodePropertyVector.getSize(); ++i) {
    SceneNodeProperty* node = database->_sceneNodePropertyVector[i];
    if (node == nullptr) continue;
    const char* name = node->_name.c_str();
    node->_sameNameIndex = static_cast<u8>(seen[name != nullptr ? name : ""]++);
  }
}

}  // namespace

void AnimDatabase::initialize(u32 n) {
  lumet::CriticalLock hold(&registry::lock());
  // A registry built again must not lose what the old one holds.
  if (_pAnimDatabaseArray.load() != nullptr) terminate();
  auto* table = new std::atomic<AnimDatabase*>[n];
  for (u32 i = 0; i < n; ++i) table[i].store(nullptr, std::memory_order_relaxed);
  _pName2ObjMap = new std::map<std::string, AnimDatabase*>;
  _pAnimDatabaseArray.store(table, std::memory_order_release);
  _maxNum.store(n, std::memory_order_release);
  _initializeFlag.store(true, std::memory_order_release);
  bindExtension();
  AnimCurveFloat::registerClass();
  AnimCurveFloatPlot::registerClass();
  AnimCurveShort::registerClass();
  AnimCurveShortPlot::registerClass();
  ModelNodeProperty::registerClass();
}

void AnimDatabase::bindExtension() {
  // Every registration appends a row, so a registry built again binds
  // nothing new.
  lumet::CriticalLock hold(&registry::lock());
  if (palvoren::Serializer::getHandlerByExtension("ixo") != nullptr) return;
  auto* handler = new (std::nothrow) palvoren::SerializeHandlerBinary;
  if (handler != nullptr && !palvoren::Serializer::registerHandler(handler, "ixo")) delete handler;
}

u32 AnimDatabase::searchEmptyID() {
  lumet::CriticalLock hold(&registry::lock());
  const u32 n = _maxNum.load(std::memory_order_acquire);
  for (u32 id = 1; id <= n && inTable(id); ++id) {
    if (slotOf(id).load(std::memory_order_acquire) == nullptr) return id;
  }
  return 0;
}

AnimDatabase* AnimDatabase::getSlot(u32 id) {
  return inTable(id) ? slotOf(id).load(std::memory_order_acquire) : nullptr;
}

AnimDatabase* AnimDatabase::createFromMemory(const unsigned char* image, u32 length, u32 id) {
  bool reserved = false;
  {
    lumet::CriticalLock hold(&registry::lock());
    id = chooseSlot(id, reserved);
    if (id == 0) return nullptr;
    AnimDatabase* held = slotOf(id).load(std::memory_order_acquire);
    if (isFilled(held)) return held;
  }
  AnimDatabase* database = nullptr;
  if (image != nullptr && length != 0) {
    palvoren::Serializer serializer;
    database = acceptRoot(
        serializer.deserializeFromMemory(image, length, palvoren::Serializer::BUFFER_TYPE_DETECT));
  }
  return enter(database, id, reserved);
}

AnimDatabase* AnimDatabase::createFromFile(const char* path, u32 id) {
  bool reserved = false;
  {
    lumet::CriticalLock hold(&registry::lock());
    const u32 asked = id;
    id = chooseSlot(id, reserved);
    if (id == 0) return nullptr;
    if (asked != 0 && !reserved) {
      ov::_sDebug::putConsole("すでに登録されています");
      return nullptr;
    }
  }
  AnimDatabase* database = nullptr;
  if (path != nullptr) {
    palvoren::Serializer serializer;
    database = acceptRoot(serializer.deserialize(path));
  }
  if (database == nullptr) {
    ov::_sDebug::putConsole("[AnimDatabase] err: failed to deserialize.'%s'", path != nullptr ? path : "");
  }
  return enter(database, id, reserved);
}

void AnimDatabase::registAnimDatabase(AnimDatabase* database, u32 id) {
  if (database == nullptr) return;
  lumet::CriticalLock hold(&registry::lock());
  ensure();
  if (!inTable(id)) {
    ov::_sDebug::putConsole("[AnimDatabase] err: id %u is outside the registry (1 to %u).", id, _maxNum.load());
    return;
  }
  numberSameNames(database);
  database->_id = id;
  database->_registeredName = nameOf(database);
  database->_bRegistered = true;
  _pName2ObjMap->emplace(database->_registeredName, database);
  slotOf(id).store(database, std::memory_order_release);
}

AnimDatabase* AnimDatabase::get(const char* name) {
  lumet::CriticalLock hold(&registry::lock());
  if (_pName2ObjMap == nullptr) return nullptr;
  const auto it = _pName2ObjMap->find(name != nullptr ? name : "");
  return it != _pName2ObjMap->end() ? it->second : nullptr;
}

void AnimDatabase::destroy() {
  {
    lumet::CriticalLock hold(&registry::lock());
    if (_bRegistered) {
      if (inTable(_id)) {
        AnimDatabase* self = this;
        slotOf(_id).compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
      }
      // The entry of the name it was registered under, whichever database
      // that entry points at: a header renamed since then leaves no entry
      // pointing at a released database.
      if (_pName2ObjMap != nullptr) _pName2ObjMap->erase(_registeredName);
      _bRegistered = false;
    }
  }
  unlink();
}

void AnimDatabase::terminate() {
  lumet::CriticalLock hold(&registry::lock());
  _initializeFlag.store(false, std::memory_order_release);
  std::atomic<AnimDatabase*>* table = _pAnimDatabaseArray.load(std::memory_order_acquire);
  const u32 n = _maxNum.load(std::memory_order_acquire);
  _maxNum.store(0, std::memory_order_release);
  _pAnimDatabaseArray.store(nullptr, std::memory_order_release);
  for (u32 i = 0; i < n && table != nullptr; ++i) {
    // A loading slot holds no database; its request registers into the next
    // registry.
    AnimDatabase* held = table[i].exchange(nullptr, std::memory_order_acq_rel);
    if (!isFilled(held)) continue;
    if (_pName2ObjMap != nullptr) _pName2ObjMap->erase(held->_registeredName);
    held->_bRegistered = false;
    held->unlink();
  }
  delete[] table;
  delete _pName2ObjMap;
  _pName2ObjMap = nullptr;
}

}  // namespace ixo
