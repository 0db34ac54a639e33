// Scene database destruction: destroy marks a database and takes it out of the
// name map, checkKill counts its delay down once per frame, and kill releases
// its GL objects, its serializer, its slot and the table's reference. The
// scene's shutdown kills whatever is left through the step installed here.
#include "engine/database/SceneDatabaseLocal.h"
#include "engine/runtime/System.h"

namespace ov::_sSerial {

using namespace sceneTable;

namespace {

// Releases the GL objects of every record of the array, in order.
template <typename T>
void terminateEach(const palvoren::ObjectVector<T, true>& array) {
  for (s32 i = 0; i < array.getSize(); ++i) {
    if (array[i] != nullptr) array[i]->terminate();
  }
}

}  // namespace

void _sSceneDatabase::destroy() {
  // Each user of a database handed out again by name holds one reference;
  // only the last destroy goes on.
  if ((_sSystem::ulFlags & _sSystem::FLAG_REUSE_DATABASES) != 0 && getRefCount() > 2) {
    unlink();
    return;
  }
  dropName(this, false);
  if (_fpPreDestroy != nullptr) _fpPreDestroy(this);
  if (isDeath()) return;
  ulFlags |= FLAG_DEATH;
  if (usDestroyCount == 0) kill();
}

void _sSceneDatabase::checkKill() {
  for (u32 slot = 0; slot < kSlots; ++slot) {
    _sSceneDatabase* db = _sScene::pSceneDatabaseList[slot];
    if (db == nullptr || !db->isDeath()) continue;
    if (db->usDestroyCount > 0) {
      db->decDestroyCount();
    } else {
      db->kill();
    }
  }
}

void _sSceneDatabase::kill() {
  // Held to the end: destroying the serializer drops the references of the
  // file's object graph, which may have been the last ones.
  link();
  if (isInitialized()) {
    terminateEach(geometry);
    terminateEach(displayList);
    terminateEach(texture);
  }
  if ((ulFlags & FLAG_USER_SERIALIZER) == 0 && pSerializer != nullptr) {
    delete pSerializer;
    pSerializer = nullptr;
  }
  // A database loaded into a slot another one held must not empty that
  // other's slot, nor leave the name map pointing at it after it is gone.
  if (ulID < kSlots && _sScene::pSceneDatabaseList[ulID] == this) _sScene::pSceneDatabaseList[ulID] = nullptr;
  dropName(this, true);
  unlink();  // the table's
  unlink();
}

void _sSceneDatabase::killAll() {
  for (u32 slot = 0; slot < kSlots; ++slot) {
    _sSceneDatabase* db = _sScene::pSceneDatabaseList[slot];
    if (db != nullptr && db->isDeath()) db->kill();
  }
}

void _sSceneDatabase::killOccupants() {
  for (u32 slot = 0; slot < kSlots; ++slot) {
    _sSceneDatabase* db = _sScene::pSceneDatabaseList[slot];
    if (db == nullptr) continue;
    while (db->getRefCount() > 2) db->unlink();
    db->kill();
    _sScene::pSceneDatabaseList[slot] = nullptr;
  }
}

namespace {

// The scene (engine/runtime) sits below the records: it kills the databases
// left at its shutdown through this step.
struct ShutdownInstaller {
  ShutdownInstaller() { _sScene::setSceneDatabaseRelease(&_sSceneDatabase::killOccupants); }
} g_shutdownInstaller;

}  // namespace

}  // namespace ov::_sSerial
