#include "anim/AnimDatabase.h"

#include <map>
#include <mutex>
#include <string>

#include "engine/core/Debug.h"
#include "engine/runtime/System.h"

namespace ixo {

bool AnimDatabase::_initializeFlag = false;
u32 AnimDatabase::_maxNum = 0;
std::atomic<AnimDatabase*>* AnimDatabase::_pAnimDatabaseArray = nullptr;

namespace {

std::recursive_mutex g_registryLock;
std::map<std::string, AnimDatabase*>* g_pName2ObjMap = nullptr;

std::string nameOf(const AnimDatabase* database) {
  const char* name = database->_pSceneProperty != nullptr ? database->_pSceneProperty->_animationName.c_str() : nullptr;
  return name != nullptr ? name : "";
}

void ensureRegistry() {
  if (!AnimDatabase::_initializeFlag) AnimDatabase::initialize(AnimDatabase::kDefaultSlots);
}

// The slot to load into: id itself, or the first empty one for 0 (0 when
// none is left, reported).
u32 chooseSlot(u32 id) {
  ensureRegistry();
  if (id != 0) return id;
  const u32 empty = AnimDatabase::searchEmptyID();
  if (empty == 0) ov::_sDebug::putConsole("全ての領域を使い果たしました");
  return empty;
}

bool inTable(u32 id) { return id >= 1 && id <= AnimDatabase::_maxNum && AnimDatabase::_pAnimDatabaseArray != nullptr; }

bool filled(AnimDatabase* slot) { return slot != nullptr && slot != AnimDatabase::loadingMark(); }

}  // namespace

void AnimDatabase::initialize(u32 n) {
  std::lock_guard<std::recursive_mutex> hold(g_registryLock);
  _initializeFlag = true;
  _maxNum = n;
  _pAnimDatabaseArray = new std::atomic<AnimDatabase*>[n];
  for (u32 i = 0; i < n; ++i) _pAnimDatabaseArray[i].store(nullptr);
  g_pName2ObjMap = new std::map<std::string, AnimDatabase*>;
}

u32 AnimDatabase::searchEmptyID() {
  std::lock_guard<std::recursive_mutex> hold(g_registryLock);
  for (u32 id = 1; id <= _maxNum && _pAnimDatabaseArray != nullptr; ++id) {
    if (_pAnimDatabaseArray[id - 1].load() == nullptr) return id;
  }
  return 0;
}

AnimDatabase* AnimDatabase::getSlot(u32 id) { return inTable(id) ? _pAnimDatabaseArray[id - 1].load() : nullptr; }

AnimDatabase* AnimDatabase::createFromMemory(const unsigned char*, u32, u32 id) {
  std::lock_guard<std::recursive_mutex> hold(g_registryLock);
  const u32 slot = chooseSlot(id);
  if (slot == 0) return nullptr;
  AnimDatabase* held = getSlot(slot);
  return filled(held) ? held : nullptr;
}

AnimDatabase* AnimDatabase::createFromFile(const char* path, u32 id) {
  std::lock_guard<std::recursive_mutex> hold(g_registryLock);
  const u32 slot = chooseSlot(id);
  if (slot == 0) return nullptr;
  if (getSlot(slot) != nullptr) {
    ov::_sDebug::putConsole("すでに登録されています");
    return nullptr;
  }
  ov::_sDebug::putConsole("[AnimDatabase] err: failed to deserialize.'%s'", path != nullptr ? path : "");
  return nullptr;
}

void AnimDatabase::registAnimDatabase(AnimDatabase* database, u32 id) {
  if (database == nullptr) return;
  std::lock_guard<std::recursive_mutex> hold(g_registryLock);
  ensureRegistry();
  if (!inTable(id)) {
    ov::_sDebug::putConsole("[AnimDatabase] err: id %u is outside the registry (1 to %u).", id, _maxNum);
    return;
  }
  database->_id = id;
  _pAnimDatabaseArray[id - 1].store(database);
  g_pName2ObjMap->emplace(nameOf(database), database);
}

AnimDatabase* AnimDatabase::get(const char* name) {
  std::lock_guard<std::recursive_mutex> hold(g_registryLock);
  if (g_pName2ObjMap == nullptr) return nullptr;
  const auto it = g_pName2ObjMap->find(name != nullptr ? name : "");
  return it != g_pName2ObjMap->end() ? it->second : nullptr;
}

void AnimDatabase::destroy() {
  {
    std::lock_guard<std::recursive_mutex> hold(g_registryLock);
    if (inTable(_id) && _pAnimDatabaseArray[_id - 1].load() == this) _pAnimDatabaseArray[_id - 1].store(nullptr);
    if (g_pName2ObjMap != nullptr) g_pName2ObjMap->erase(nameOf(this));
  }
  delete this;
}

void AnimDatabase::terminate() {
  std::lock_guard<std::recursive_mutex> hold(g_registryLock);
  _initializeFlag = false;
  for (u32 id = 1; id <= _maxNum && _pAnimDatabaseArray != nullptr; ++id) {
    AnimDatabase* held = _pAnimDatabaseArray[id - 1].exchange(nullptr);
    if (!filled(held)) continue;
    g_pName2ObjMap->erase(nameOf(held));
    delete held;
  }
  delete[] _pAnimDatabaseArray;
  _pAnimDatabaseArray = nullptr;
  _maxNum = 0;
  delete g_pName2ObjMap;
  g_pName2ObjMap = nullptr;
}

AnimDatabase::LoadObj::LoadObj(const void*, u32, u32) {
  job.callback = &procDeserialize;
  job.user = this;
}

AnimDatabase::LoadObj::~LoadObj() {
  if (m_pPool != nullptr) m_pPool->waitJob(&job);
  initialize();
}

void AnimDatabase::LoadObj::initialize() {
  image = nullptr;
  length = 0;
  id = 0;
  result = nullptr;
  done.store(0, std::memory_order_release);
}

void AnimDatabase::LoadObj::set(const void* newImage, u32 newLength, u32 newId) {
  image = newImage;
  length = newLength;
  result = nullptr;
  done.store(0, std::memory_order_release);
  std::lock_guard<std::recursive_mutex> hold(g_registryLock);
  ensureRegistry();
  id = newId != 0 ? newId : searchEmptyID();
  if (inTable(id)) _pAnimDatabaseArray[id - 1].store(loadingMark());
}

bool AnimDatabase::LoadObj::create() {
  lumet::ThreadPool* pool = ov::_sSystem::pThreadPool;
  if (pool == nullptr) return false;
  if (m_pPool != nullptr && m_pPool->isJobPending(&job)) return false;
  m_pPool = pool;
  return pool->postJob(&job);
}

void AnimDatabase::LoadObj::procDeserialize(void* argument, lumet::WorkerThread*) {
  auto* request = static_cast<LoadObj*>(argument);
  AnimDatabase* loaded = createFromMemory(static_cast<const unsigned char*>(request->image), request->length,
                                          request->id);
  if (loaded == nullptr) {
    std::lock_guard<std::recursive_mutex> hold(g_registryLock);
    if (inTable(request->id)) {
      AnimDatabase* mark = loadingMark();
      _pAnimDatabaseArray[request->id - 1].compare_exchange_strong(mark, nullptr);
    }
  }
  request->result = loaded;
  request->done.store(1, std::memory_order_release);
}

}  // namespace ixo
