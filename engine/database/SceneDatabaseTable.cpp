// The scene database table: the 512 slots and the name map, the loaders with
// their reuse by name, deserialization and its result codes, imports resolved
// within a bank, and initialize, which enters a database and sets it up.
#include <sys/stat.h>

#include <new>

#include "engine/core/Debug.h"
#include "engine/database/SceneDatabaseLocal.h"
#include "engine/runtime/System.h"

namespace ov::_sSerial {

using namespace sceneTable;

namespace sceneTable {

void enterName(_sSceneDatabase* db) {
  _sScene::SceneDatabaseMap* map = _sScene::pMapSceneDatabase;
  if (map == nullptr) return;
  const palvoren::String key = keyOf(db->name.c_str());
  const s32 node = map->find(key);
  if (node >= 0) {
    map->getValue(node) = db;
  } else if (map->insert(key, db) < 0) {
    _sDebug::putConsole("[_sSceneDatabase] err: no memory to enter <%s> in the name map.", key.c_str());
  }
}

void dropName(const _sSceneDatabase* db, bool onlyItself) {
  _sScene::SceneDatabaseMap* map = _sScene::pMapSceneDatabase;
  if (map == nullptr) return;
  // The map never removes a node: an entry is cleared in its value.
  const s32 node = map->find(keyOf(db->name.c_str()));
  if (node >= 0 && (!onlyItself || map->getValue(node) == db)) map->getValue(node) = nullptr;
  // A database renamed after it was entered (the bank manager names each one
  // by its file) still sits under its first name. No entry may point at it
  // once it goes, or the next load of that name would take a reference on
  // freed memory.
  for (s32 i = 0; i < map->getSize(); ++i) {
    if (map->getValue(i) == db) map->getValue(i) = nullptr;
  }
}

}  // namespace sceneTable

_sSceneDatabase* _sSceneDatabase::get(u32 id) { return id < kSlots ? _sScene::pSceneDatabaseList[id] : nullptr; }

u32 _sSceneDatabase::getEntryID() {
  for (u32 id = 1; id < kSlots; ++id) {
    if (_sScene::pSceneDatabaseList[id] == nullptr) return id;
  }
  return 0;
}

_sSceneDatabase* _sSceneDatabase::getByName(const char* name) {
  const _sScene::SceneDatabaseMap* map = _sScene::pMapSceneDatabase;
  if (name == nullptr || map == nullptr) return nullptr;
  const s32 node = map->find(keyOf(name));
  return node >= 0 ? map->getValue(node) : nullptr;
}

void _sSceneDatabase::entrySceneDatabase(u32 id, _sSceneDatabase* db) {
  if (id >= kSlots) {
    _sDebug::putConsole("[_sSceneDatabase] err: slot %u is outside the table of %u slots.", id, kSlots);
    return;
  }
  _sScene::pSceneDatabaseList[id] = db;
}

u32 _sSceneDatabase::eraseSceneDatabase(u32 id) {
  if (id < kSlots) _sScene::pSceneDatabaseList[id] = nullptr;
  return id;
}

s32 _sSceneDatabase::deserialize(_sSceneDatabase** out, palvoren::Serializer* serializer, const char* path,
                                 const void* data, u32 size, u32 bank, u32 id) {
  *out = nullptr;
  if (serializer == nullptr) return RESULT_NOTHING;
  palvoren::Object* root =
      path != nullptr ? serializer->deserialize(path)
                      : serializer->deserializeFromMemory(static_cast<const unsigned char*>(data), size,
                                                          palvoren::Serializer::BUFFER_TYPE_DETECT);
  _sSceneDatabase* db = nullptr;
  s32 result = RESULT_DONE;
  if (root != nullptr) {
    db = dynamicCast(root);
    if (db == nullptr) {
      root->unlink();
      return RESULT_NOT_A_DATABASE;
    }
  } else if (hasUnresolvedImports(serializer) && serializer->_pDatabase->getNumObjects() > 0) {
    // Imports pending: the file's first object stands for the database. A
    // file whose first object is something else is no database at all.
    db = dynamicCast(serializer->_pDatabase->getObject(0));
    if (db == nullptr) return RESULT_NOT_A_DATABASE;
    db->link();
    result = RESULT_UNRESOLVED;
  } else {
    return RESULT_NOTHING;
  }
  db->pSerializer = serializer;
  db->ulID = id;
  db->ulBankNumber = bank;
  if (path == nullptr) db->fileSize = size;
  *out = db;
  return result;
}

s32 _sSceneDatabase::deserializeFromMemory(_sSceneDatabase** out, palvoren::Serializer* serializer,
                                           const void* data, u32 size, u32 bank, u32 id) {
  return deserialize(out, serializer, nullptr, data, size, bank, id);
}

s32 _sSceneDatabase::deserializeFromFile(_sSceneDatabase** out, palvoren::Serializer* serializer, const char* path,
                                         u32 bank, u32 id) {
  if (path == nullptr) {
    *out = nullptr;
    return RESULT_NOTHING;
  }
  return deserialize(out, serializer, path, nullptr, 0, bank, id);
}

namespace {

// The database the name map holds under the header's database name.
_sSceneDatabase* existCheck(const char* path, const void* data, u32 size) {
  palvoren::Serializer serializer;
  const palvoren::ObjectDatabase* header =
      path != nullptr ? serializer.deserializeHeaderOnly(path)
                      : serializer.deserializeFromMemoryHeaderOnly(static_cast<const unsigned char*>(data), size,
                                                                   palvoren::Serializer::BUFFER_TYPE_DETECT);
  return header != nullptr ? _sSceneDatabase::getByName(header->_strName.c_str()) : nullptr;
}

// Why a file or buffer gave no database, in words a user can act on.
void reportUnread(const char* path, u32 size, s32 result) {
  const bool other = result == _sSceneDatabase::RESULT_NOT_A_DATABASE;
  if (path == nullptr) {
    _sDebug::putConsole("[_sSceneDatabase] err: can not load a buffer of %u bytes: %s.", size,
                        other ? "its root is not a scene database" : "it is not an object file");
    return;
  }
  struct stat info {};
  const char* what = other                          ? "its root is not a scene database"
                     : ::stat(path, &info) != 0     ? "it can not be opened"
                                                    : "it is not a readable object file";
  _sDebug::putConsole("[_sSceneDatabase] err: can not load file[%s]: %s.", path, what);
}

}  // namespace

_sSceneDatabase* _sSceneDatabase::existCheckFromMemory(const void* data, u32 size) {
  return data != nullptr ? existCheck(nullptr, data, size) : nullptr;
}

_sSceneDatabase* _sSceneDatabase::existCheckFromFile(const char* path) {
  return path != nullptr ? existCheck(path, nullptr, 0) : nullptr;
}

_sSceneDatabase* _sSceneDatabase::create(const char* path, const void* data, u32 size, u32 bank, u32 id) {
  const u32 asked = id;
  if (id == 0) id = getEntryID();
  if ((_sSystem::ulFlags & _sSystem::FLAG_REUSE_DATABASES) != 0) {
    if (_sSceneDatabase* found = existCheck(path, data, size)) {
      found->link();
      return found;
    }
  }
  const char* source = path != nullptr ? path : "a buffer";
  // The table has 512 entries: a new database needs one of them.
  if (asked >= kSlots) {
    _sDebug::putConsole("[_sSceneDatabase] err: slot %u for %s is outside the table of %u slots.", asked, source,
                        kSlots);
    return nullptr;
  }
  if (id == 0) {
    _sDebug::putConsole("[_sSceneDatabase] err: no empty slot for %s: slots 1 to %u are all taken.", source,
                        kSlots - 1);
    return nullptr;
  }
  auto* serializer = new (std::nothrow) palvoren::Serializer;
  if (serializer == nullptr) {
    _sDebug::putConsole("[_sSceneDatabase] err: no memory to load %s.", source);
    return nullptr;
  }
  _sSceneDatabase* db = nullptr;
  const s32 result = deserialize(&db, serializer, path, data, size, bank, id);
  if (db == nullptr) {
    delete serializer;
    reportUnread(path, size, result);
    return nullptr;
  }
  db->initialize();
  return db;
}

_sSceneDatabase* _sSceneDatabase::createFromMemory(const void* data, u32 size, u32 bank, u32 id) {
  return data != nullptr ? create(nullptr, data, size, bank, id) : nullptr;
}

_sSceneDatabase* _sSceneDatabase::createFromFile(const char* path, u32 bank, u32 id) {
  return path != nullptr ? create(path, nullptr, 0, bank, id) : nullptr;
}

s32 _sSceneDatabase::initialize() {
  if (isInitialized()) return RESULT_DONE;
  if (ulID < kSlots && _sScene::pSceneDatabaseList[ulID] == nullptr) _sScene::pSceneDatabaseList[ulID] = this;
  if (hasUnresolvedImports(pSerializer)) {
    _sSceneDatabase* root = searchDependencyTexture(pSerializer, ulBankNumber);
    if (root == nullptr) return RESULT_IMPORTS_MISSING;
    root->unlink();
  }
  enterName(this);
  if ((_sSystem::ulFlags & _sSystem::FLAG_SHARED_TEXTURES) != 0) searchSharedTexture();
  updateDatabase(ulBankNumber, ulID);
  return RESULT_DONE;
}

_sSceneDatabase* _sSceneDatabase::searchDependencyTexture(palvoren::Serializer* serializer, u32 bank) {
  if (serializer == nullptr || serializer->_pDatabase == nullptr) return nullptr;
  // Only the bank's databases of this moment: one appended by an earlier
  // search may have been killed since.
  serializer->clearReferenceDatabase();
  for (u32 slot = 0; slot < kSlots; ++slot) {
    const _sSceneDatabase* db = _sScene::pSceneDatabaseList[slot];
    if (db == nullptr || db->ulBankNumber != bank || (db->ulFlags & FLAG_PLACEHOLDER) != 0) continue;
    if (db->pSerializer != nullptr && db->pSerializer->_pDatabase != nullptr) {
      serializer->appendReferenceDatabase(db->pSerializer->_pDatabase);
    }
  }
  palvoren::Object* root = serializer->resolve();
  serializer->clearReferenceDatabase();
  if (root == nullptr) return nullptr;
  _sSceneDatabase* db = dynamicCast(root);
  if (db == nullptr) root->unlink();
  return db;
}

s32 _sSceneDatabase::resolveReference(_sSceneDatabase* db, u32 bank) {
  if (db == nullptr) return RESULT_IMPORTS_MISSING;
  if (!hasUnresolvedImports(db->pSerializer)) return RESULT_DONE;
  _sSceneDatabase* root = searchDependencyTexture(db->pSerializer, bank);
  if (root == nullptr) return RESULT_IMPORTS_MISSING;
  root->unlink();
  return RESULT_DONE;
}

}  // namespace ov::_sSerial
