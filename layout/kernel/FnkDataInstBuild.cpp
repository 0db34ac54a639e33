// The data instance's builders: what a resource chunk becomes (scene and
// animation databases, text tables, cameras), the registry of scene
// databases waiting for their dependencies, the asynchronous loaders and
// the lookups of a resource chunk's objects.
#include <cstdio>

#include "engine/core/Debug.h"
#include <cstring>

#include "anim/AnimDatabase.h"
#include "base/reflection/ObjectDatabase.h"
#include "base/reflection/Serializer.h"
#include "engine/database/SceneDatabase.h"
#include "engine/runtime/scene/SceneManager.h"
#include "layout/Vud/FenwirthCameraResource.h"
#include "layout/Vud/TesmirTextTable.h"
#include "layout/Vud/VudFenwirthSystem.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/kernel/FnkDataInstLoad.h"
#include "layout/render/QvCamera.h"
#include "layout/render/QvEnv.h"
#include "layout/render/QvResource.h"
#include "layout/render/QvTesmirFont.h"

using ov::_sSerial::_sSceneDatabase;

namespace {

// Compared by strcmp with the root class name stored in a chunk's own header, so the spelling,
// including the missing outer namespace, has to match that stored text exactly.
constexpr const char* kSceneClass = "_sSerial::_sSceneDatabase";
constexpr const char* kAnimClass = "ixo::AnimDatabase";

}  // namespace

// Reads just the chunk's header to learn its root class, then hands the whole chunk to the
// matching builder. A null chunk, a failed instance or a slot past the table leaves everything as
// it was, which is how slots after a failure are skipped.
void FnkDataInst::_attachResource(const u8* chunk, u32 size, u32 slot, u32) {
  if (chunk == nullptr || isFailed() || slot >= m_ulSlotCount) return;
  char rootClass[64] = "";
  {
    palvoren::Serializer serializer;
    const palvoren::ObjectDatabase* db =
        serializer.deserializeFromMemoryHeaderOnly(chunk, size, palvoren::Serializer::BUFFER_TYPE_DETECT);
    if (db != nullptr) {
      const char* name = db->_strMetaInfo[palvoren::ObjectDatabase::METAINFO_ROOTCLASS].c_str();
      // The name is copied because its storage is reached through the serializer, which ends with
      // this block. The copy holds at most 63 characters; both known names are far shorter (25 and
      // 17), so a cut-off name can't match either by accident.
      if (name != nullptr) std::snprintf(rootClass, sizeof rootClass, "%s", name);
    }
  }
  const bool scene = std::strcmp(rootClass, kSceneClass) == 0;
  const bool anim = std::strcmp(rootClass, kAnimClass) == 0;
  // Only the counts change here. Two scene chunks and one animation chunk add 2 and 1, and
  // testSlot is left to setResources, which runs it once the slot is filled.
  if (m_bAsync && (scene || anim)) {
    // Read later by a loader; the slot stays empty until registResources.
    ++(scene ? m_ulPendingScenes : m_ulPendingAnims);
    return;
  }
  if (scene) {
    deserializeSceneDatabase(chunk, size, slot);
  } else if (anim) {
    deserializeAnimDatabase(chunk, size, slot);
  } else {
    // An empty name means the header gave no root class, so the scene and animation readers are
    // tried as well.
    deserializeAnonymous(chunk, size, slot, rootClass[0] != '\0');
  }
  testSlot(slot);
}

// True means the chunk was read as a scene database, not that the slot was filled.
// deserializeAnonymous uses the answer to stop trying other readers.
bool FnkDataInst::deserializeSceneDatabase(const u8* chunk, u32 size, u32 slot) {
  _sSceneDatabase* database = _sSceneDatabase::createFromMemory(chunk, size, 0, 0);
  if (database == nullptr) return false;
  registSceneDatabase(database, slot);
  return true;
}

bool FnkDataInst::deserializeAnimDatabase(const u8* chunk, u32 size, u32 slot) {
  ixo::AnimDatabase* database = ixo::AnimDatabase::createFromMemory(chunk, size, 0);
  if (database == nullptr) return false;
  registAnimDatabase(database, slot);
  return true;
}

void FnkDataInst::deserializeAnonymous(const u8* chunk, u32 size, u32 slot, bool objectRoot) {
  if (slot >= m_ulSlotCount) return;
  // The order matters: the animation reader runs only after the scene reader has returned null,
  // and the first success ends the method.
  if (!objectRoot && (deserializeSceneDatabase(chunk, size, slot) || deserializeAnimDatabase(chunk, size, slot))) {
    return;
  }
  palvoren::Serializer serializer;
  palvoren::Object* object = serializer.deserializeFromMemory(chunk, size, palvoren::Serializer::BUFFER_TYPE_DETECT);
  if (object == nullptr) return;
  if (auto* table = tesmir_text_table_palvoren::TesmirTextTable::dynamicCast(object)) {
    // The slot stores a void*, so the pointer is converted to QvContainer* first. Code that takes
    // it back must cast to that same type, or the address could be wrong.
    put(slot, static_cast<QvContainer*>(new QvTesmirFont(table)), FNK_KIND_FONT);
    if (VudFenwirthSystem::_pInstance != nullptr) VudFenwirthSystem::_pInstance->addTesmirTextTable(this, table);
    return;
  }
  if (fenwirth_vud::FenwirthCameraResource::dynamicCast(object) != nullptr) {
    // The name belongs to the serializer's database, so attachCamera has to run while the
    // serializer is still alive.
    const char* name = serializer._pDatabase != nullptr ? serializer._pDatabase->_strName.c_str() : nullptr;
    attachCamera(object, name != nullptr ? name : "", slot);
    return;
  }
  object->unlink();
}

// The unchecked cast relies on the caller having tested the object with dynamicCast.
void FnkDataInst::attachCamera(palvoren::Object* object, const char* name, u32 slot) {
  auto* resource = static_cast<fenwirth_vud::FenwirthCameraResource*>(object);
  // Must come before the table lookup below, which the id indexes directly: 47 is the last id that
  // passes.
  if (resource->_cameraID >= QvEnv::kCameraIds) {
    ov::_sDebug::putConsole("[Fnk][Err] FnkDataInst: camera \"%s\" has camera id %u (48 or more); slot %u stays empty.", name,
                resource->_cameraID, slot);
    object->unlink();
    return;
  }
  QvEnv* env = QvEnv::get(QvEnv::_cameraID2SceneManIDTable[resource->_cameraID]);
  if (env == nullptr) {
    ov::_sDebug::putConsole("[Fnk][Err] FnkDataInst: camera \"%s\" has no render environment; slot %u stays empty.", name, slot);
    object->unlink();
    return;
  }
  // Names are unique within an environment. A second record with the same name is dropped, and its
  // slot gets the camera already registered.
  if (QvCamera* existing = env->getCamera(name)) {
    object->unlink();
    put(slot, static_cast<QvContainer*>(existing), FNK_KIND_CAMERA);
    return;
  }
  auto* camera = new QvCamera(resource);
  env->registCamera(name, camera);
  if (env->getCamera(name) != camera) {
    // The environment refused it (its list is full): nobody would release it.
    ov::_sDebug::putConsole("[Fnk][Err] FnkDataInst: camera \"%s\" was not registered; slot %u stays empty.", name,
                            slot);
    camera->Destroy();
    return;
  }
  ov::_sSceneManager* manager = env->_pSceneManager;
  // A camera the manager already has is kept as long as this environment knows it, so of two
  // cameras loaded in a row the first stays attached.
  if (_bAutoAttachCamera && manager != nullptr && camera->_pCamera != nullptr &&
      (manager->getAttachedCamera() == nullptr || env->isRegisted(manager->getAttachedCamera()) == 0)) {
    manager->attachCamera(camera->_pCamera);
  }
  put(slot, static_cast<QvContainer*>(camera), FNK_KIND_CAMERA);
}

void FnkDataInst::registSceneDatabase(_sSceneDatabase* database, u32 slot) {
  if (database == nullptr || slot >= m_ulSlotCount) return;
  // The map is created on first use and shared through QvEnv, so a database loaded by one instance
  // can complete one that waits from another.
  if (QvEnv::g_pSceneDatabaseMap == nullptr) QvEnv::g_pSceneDatabaseMap = new std::map<_sSceneDatabase*, u32>;
  auto& waiting = *QvEnv::g_pSceneDatabaseMap;
  if (database->isDependencyComplete()) {
    database->initialize();
    // Asked again after initialize: the texture file and vertex array are dropped only when the
    // database is still complete.
    if (database->isDependencyComplete()) {
      database->deleteTextureFile();
      database->deleteVertexArray();
    }
  } else {
    waiting[database] = slot;
  }
  // Runs even when the new database was complete, since its arrival may be what a waiting one
  // needed. erase returns the next entry, which keeps the iterator valid.
  for (auto it = waiting.begin(); it != waiting.end();) {
    _sSceneDatabase* w = it->first;
    w->initialize();
    if (w->isDependencyComplete()) {
      w->deleteTextureFile();
      w->deleteVertexArray();
      it = waiting.erase(it);
    } else {
      ++it;
    }
  }
  // The wrapper is built whether or not the database is still waiting, so a filled slot doesn't
  // prove that its dependencies are complete.
  if (database->getShapeHeaderNumber() != 0) {
    put(slot, static_cast<QvContainer*>(new QvModel(database, true)), FNK_KIND_MODEL);
  } else {
    put(slot, static_cast<QvContainer*>(new QvTexture(database)), FNK_KIND_TEXTURE);
  }
}

void FnkDataInst::registAnimDatabase(ixo::AnimDatabase* database, u32 slot) {
  if (database == nullptr || slot >= m_ulSlotCount) return;
  put(slot, static_cast<QvContainer*>(new QvMotion(database)), FNK_KIND_MOTION);
}

// ---------------------------------------------------------------------------
// Asynchronous mode

bool FnkDataInst::isFinished() const { return m_pLoadObj == nullptr || m_pLoadObj->isFinished(); }

// Can be called on every poll: it does nothing before the loaders finish, and after the first
// transfer the lists are empty.
void FnkDataInst::registResources() {
  if (m_pLoadObj != nullptr && m_pLoadObj->isFinished()) m_pLoadObj->setResources(this);
}

FnkDataInst::LoadObj::~LoadObj() {
  m_scenes.clear();
  for (Anim& a : m_anims) {
    // The request waits for its job; a database nobody claimed goes.
    a.loader.reset();
  }
}

// Clearing the started mark makes isFinished answer false until create succeeds.
void FnkDataInst::LoadObj::initialize(u32 sceneCount, u32 animCount) {
  m_scenes.clear();
  m_anims.clear();
  m_ulSceneCapacity = sceneCount;
  m_ulAnimCapacity = animCount;
  m_bStarted = false;
}

void FnkDataInst::LoadObj::registSceneDBBuffer(const void* source, u32 size, u32 bank, u32 id, u32 slot) {
  // With room for two, a third call is dropped without a report, so the counts given to initialize
  // must cover every database.
  if (m_scenes.size() >= m_ulSceneCapacity) return;
  m_scenes.push_back({std::make_unique<_sSceneDatabase::LoadObj>(source, size, bank, id), slot});
}

void FnkDataInst::LoadObj::registAnimDBBuffer(const void* source, u32 size, u32 id, u32 slot) {
  if (m_anims.size() >= m_ulAnimCapacity) return;
  auto loader = std::make_unique<ixo::AnimDatabase::LoadObj>();
  loader->image = source;
  loader->length = size;
  loader->id = id;
  m_anims.push_back({std::move(loader), slot});
}

// On false the started mark stays unset although earlier loaders may already run. The caller must
// act on the result, because polling isFinished would keep answering false.
bool FnkDataInst::LoadObj::create() {
  for (Scene& s : m_scenes) {
    if (!s.loader->create()) return false;
  }
  for (Anim& a : m_anims) {
    // The registry slot is reserved only now, so a loader that never starts
    // holds none.
    a.loader->set(a.loader->image, a.loader->length, a.loader->id);
    if (!a.loader->create()) return false;
  }
  m_bStarted = true;
  return true;
}

bool FnkDataInst::LoadObj::isFinished() const {
  if (!m_bStarted) return false;
  for (const Scene& s : m_scenes) {
    if (!s.loader->isDone()) return false;
  }
  for (const Anim& a : m_anims) {
    if (!a.loader->isDone()) return false;
  }
  return true;
}

void FnkDataInst::LoadObj::setResources(FnkDataInst* instance) {
  for (Scene& s : m_scenes) {
    _sSceneDatabase* database = s.loader->initialize(true);
    // A slot that was filled in the meantime keeps its object.
    if (database == nullptr || s.slot >= instance->m_ulSlotCount || instance->m_pObject[s.slot] != nullptr) continue;
    instance->registSceneDatabase(database, s.slot);
    instance->testSlot(s.slot);
  }
  for (Anim& a : m_anims) {
    ixo::AnimDatabase* database = a.loader->getResult();
    if (database == nullptr || a.slot >= instance->m_ulSlotCount || instance->m_pObject[a.slot] != nullptr) continue;
    instance->registAnimDatabase(database, a.slot);
    instance->testSlot(a.slot);
  }
  m_scenes.clear();
  m_anims.clear();
}

// ---------------------------------------------------------------------------
// Lookups

u32 FnkDataInst::getResourceNumber(ZvChunk* resource, u32 size) {
  return FnkGetResourceNum(FnkSolveChunkFNRS(resource, size));
}

palvoren::Object* FnkDataInst::getResource(ZvChunk* resource, u32 size, u32 i) {
  _fnrHeader* header = FnkSolveChunkFNRS(resource, size);
  const u8* chunk = FnkGetResourceData(header, i);
  if (chunk == nullptr) return nullptr;
  const u8* base = reinterpret_cast<const u8*>(resource);
  // The length is bounded by what remains of the file: with size 1000 and a chunk at offset 600,
  // the limit passed is 400.
  const u32 length = static_cast<u32>(FnkResourceChunkLength(chunk, size - static_cast<size_t>(chunk - base)));
  palvoren::Object* object;
  {
    palvoren::Serializer serializer;
    object = serializer.deserializeFromMemory(chunk, length, palvoren::Serializer::BUFFER_TYPE_DETECT);
  }
  if (object == nullptr || _sSceneDatabase::dynamicCast(object) == nullptr) return object;
  // The first read only served to find the type; a scene database is released and read again
  // through its own reader.
  object->unlink();
  _sSceneDatabase* database = nullptr;
  auto* serializer = new palvoren::Serializer;
  const s32 result =
      _sSceneDatabase::deserializeFromMemory(&database, serializer, chunk, length, 0, _sSceneDatabase::getEntryID());
  // An unresolved result is accepted too, so the returned database may still lack dependencies.
  if (result != _sSceneDatabase::RESULT_DONE && result != _sSceneDatabase::RESULT_UNRESOLVED) {
    delete serializer;
    return nullptr;
  }
  return database;
}
