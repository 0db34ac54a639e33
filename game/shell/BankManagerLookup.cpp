// The bank manager's lookups: loaded things by name, models from banks, file
// packs, and the secondary operations on single databases and objects.
#include <cstring>

#include "anim/AnimDatabase.h"
#include "base/files/File.h"
#include "base/reflection/MemoryStream.h"
#include "base/reflection/Object.h"
#include "base/reflection/Serializer.h"
#include "engine/database/SceneDatabase.h"
#include "engine/runtime/scene/Model.h"
#include "game/collision/VRBPal.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"
#include "game/stage/StageManager.h"

using ov::_sSerial::_sSceneDatabase;

namespace {

// Scene database slots run from 0 to 511; the search by name and the destroy by name both scan
// this whole range.
constexpr u32 kSceneSlots = 512;
// The last animation id, not a count: the loops run from 1 up to and including 1023, and id 0 is
// not used.
constexpr u32 kAnimIds = 1023;

// Gives "" for a null string, so the comparisons get real text. The database itself must not be
// null.
const char* nameOf(const _sSceneDatabase* db) {
  const char* name = db->name.c_str();
  return name != nullptr ? name : "";
}

// The animation name of a registered database; "" for an empty or loading
// slot and a database without a header.
const char* animationNameOf(const ixo::AnimDatabase* db) {
  // The loading mark is a marker value in the slot, so it must be ruled out before a member is
  // read through the pointer.
  if (db == nullptr || db == ixo::AnimDatabase::loadingMark() || db->_pSceneProperty == nullptr) return "";
  const char* name = db->_pSceneProperty->_animationName.c_str();
  return name != nullptr ? name : "";
}

// With 4 shapes, 0 to 3 pass; -1 and 4 fail.
bool validShape(const _sSceneDatabase* db, int shape) { return shape >= 0 && shape < db->getShapeHeaderNumber(); }

}  // namespace

// ---------------------------------------------------------------------------
// Loaded things by name

_sSceneDatabase* vrbBankManager::getSceneDatabase(const char* path, int mode) {
  // Mode 0 searches, loads the path on a miss and searches once more. Mode 1 searches once and
  // reports a miss; mode 2 does the same in silence. A null path gives null without a message.
  if (path == nullptr) return nullptr;
  const size_t length = std::strlen(path);
  for (int pass = 0; pass < 2; ++pass) {
    for (u32 slot = 0; slot < kSceneSlots; ++slot) {
      // A destroyed database waits in its slot for its frame delay: it is
      // never handed out again.
      _sSceneDatabase* db = _sSceneDatabase::get(slot);
      if (db == nullptr || db->isDeath()) continue;
      // The lowest matching slot wins when several databases match. The path's length is measured
      // once, before the loops, as up to 512 names are tested in a pass.
      if (endsWith(nameOf(db), db->name.length(), path, length)) return db;
    }
    if (mode != 0) break;
    load(path, true);
    // Turns the second pass into a plain search, so a file that still has no database ends at the
    // break and is reported, not loaded again.
    mode = 1;
  }
  if (mode != 2) g_dbgConsole.printf("cannot find [ %s ]\n", path);
  return nullptr;
}

// The starting value of tries sets how many loads may follow. From 0 the order is search, load,
// search, load, search; from 1 there is one load; any other value searches once. Unlike the scene
// lookup, a miss is printed for each starting value, 2 included.
ixo::AnimDatabase* vrbBankManager::getAnimDatabase(const char* path, int tries) {
  if (path == nullptr) return nullptr;
  for (;;) {
    for (u32 id = 1; id <= kAnimIds; ++id) {
      ixo::AnimDatabase* db = ixo::AnimDatabase::getSlot(id);
      // The loading mark is not null, so it needs its own test; without it the marker could be
      // returned as a database.
      if (db == nullptr || db == ixo::AnimDatabase::loadingMark()) continue;
      if (endsWith(animationNameOf(db), path)) return db;
    }
    if (tries != 0 && tries != 1) break;
    load(path, true);
    ++tries;
  }
  g_dbgConsole.printf("cannot find [ %s ]\n", path);
  return nullptr;
}

// Matches the file name kept in the object slot, not a name inside the object. The tries argument
// works as in getAnimDatabase: two loads at most from 0, one from 1, none from 2.
palvoren::Object* vrbBankManager::getPalvorenObject(const char* path, int tries) {
  if (path == nullptr) return nullptr;
  for (;;) {
    // A slot whose file did not read holds no object and answers nothing.
    for (const ObjectSlot& slot : m_objectSlot) {
      if (slot.name[0] != '\0' && slot.pObject != nullptr && endsWith(slot.name, path)) return slot.pObject;
    }
    if (tries != 0 && tries != 1) break;
    load(path, true);
    ++tries;
  }
  g_dbgConsole.printf("cannot find [ %s ]\n", path);
  return nullptr;
}

// Returns a number into m_resourceSlot, or -1. Mode 2 only looks at the slots; any other mode
// finds the file in the bank lists on a miss, loads it and looks again.
int vrbBankManager::getFNDataNo(const char* path, int mode) {
  if (path == nullptr) return -1;
  for (int i = 0; i < kSlotNum; ++i) {
    if (m_resourceSlot[i].pBuffer != nullptr && endsWith(m_resourceSlot[i].name, path)) return i;
  }
  if (mode == 2) return -1;
  int bank = -1, index = -1;
  // With several hits the first one is used and the rest are reported by the search. On no hit
  // bank and index stay -1, so the return below must come before they index m_name.
  if (searchBankFile(path, &bank, &index) == 0) {
    g_dbgConsole.printf("cannot find [ %s ]\n", path);
    return -1;
  }
  // The layout data comes just before its resource in the bank's list.
  if (index > 0) load(m_name[bank][index - 1], true);
  // Loads by the full name from the bank's list, not by the caller's shorter path. A hit at index
  // 7 loads entry 6 and then entry 7; a hit at index 0 has no entry before it and loads alone.
  load(m_name[bank][index], true);
  // Mode 2 ends the recursion after one level. If the load filled no slot, the answer is -1 with
  // no message.
  return getFNDataNo(path, 2);
}

// Returns a number into m_dataSlot, or -1. It never loads: the mode only decides whether a miss is
// printed, so the data must have been loaded before, for example by getFNDataNo.
int vrbBankManager::getFNNativeNo(const char* path, int mode) {
  if (path == nullptr) return -1;
  for (int i = 0; i < kSlotNum; ++i) {
    if (m_dataSlot[i].pBuffer != nullptr && endsWith(m_dataSlot[i].name, path)) return i;
  }
  if (mode != 2) g_dbgConsole.printf("cannot find [ %s ]\n", path);
  return -1;
}

// Mode 2 keeps the question free of side effects: a miss neither loads the file nor prints.
bool vrbBankManager::isSceneDatabase(const char* path) { return getSceneDatabase(path, 2) != nullptr; }

namespace {

// Counts the hits of a search, keeping the first and reporting the others.
struct SearchHits {
  const char* pattern;
  // Either output may be null when the caller wants only the count.
  int* bank;
  int* index;
  int hits = 0;

  // The first hit fills the outputs, and later hits leave them alone. With no hit they are never
  // written, so callers set them to -1 beforehand.
  bool operator()(const char* name, int b, int i) {
    if (++hits == 1) {
      if (bank != nullptr) *bank = b;
      if (index != nullptr) *index = i;
    } else {
      g_dbgConsole.errPrintf("search data HIT NUM = %d [ %s ] -> [ %s ]\n", hits, pattern, name);
    }
    return true;
  }
};

}  // namespace

// Returns the number of hits, not a success flag: 2 means the pattern was ambiguous and the
// outputs describe the first match. A null pattern counts as 0.
int vrbBankManager::searchBankFile(const char* pattern, int* bank, int* index) {
  if (pattern == nullptr) return 0;
  SearchHits hits{pattern, bank, index};
  // The counter is captured by reference, so the count is still there to return after the walk.
  forEachContaining(pattern, true, [&](int b, int i) { return hits(m_name[b][i], b, i); });
  return hits.hits;
}

// Differs from searchBankFile only in the flag given to forEachContaining; counting, outputs and
// reports are the same.
int vrbBankManager::searchBankFilePlain(const char* pattern, int* bank, int* index) {
  if (pattern == nullptr) return 0;
  SearchHits hits{pattern, bank, index};
  forEachContaining(pattern, false, [&](int b, int i) { return hits(m_name[b][i], b, i); });
  return hits.hits;
}

// ---------------------------------------------------------------------------
// File packs

const VRBPal::FileObject* vrbBankManager::packEntry(int index, int bank, u32* size) {
  const VRBPal::FileObject* entry = getFileObject(index, bank);
  // An entry without data is treated like a missing one, and size is then left unwritten. The data
  // is counted in 4-byte elements, so 256 elements give a size of 1024 bytes.
  if (entry == nullptr || entry->m_Data.getSize() <= 0) return nullptr;
  *size = static_cast<u32>(entry->m_Data.getSize()) * 4u;
  return entry;
}

VRBPal::FileObject* vrbBankManager::getFileObject(int index, int bank) {
  const VRBPal::FilePackObject* pack = getFilePack(bank);
  // The name overload passes the pack's number straight in, so this range check also covers a
  // number that is no valid index.
  if (pack == nullptr || index < 0 || index >= pack->m_DataTbl.getSize()) return nullptr;
  return pack->m_DataTbl[index];
}

VRBPal::FileObject* vrbBankManager::getFileObject(const char* name, int bank) {
  const VRBPal::FilePackObject* pack = getFilePack(bank);
  if (pack == nullptr || name == nullptr) return nullptr;
  return getFileObject(pack->getNo(palvoren::String(name)), bank);
}

// Reads the file into the manager's shared m_pFile, builds the object and gives the read back with
// freeAuto. A failed read returns before that pair begins. The int argument has no effect.
palvoren::Object* vrbBankManager::deserializePVObject(const char* name, int) {
  if (name == nullptr || !readAuto(name)) return nullptr;
  palvoren::Object* object;
  {
    // The inner block ends the serializer's life before freeAuto gives up the buffer it was
    // reading from.
    palvoren::Serializer serializer;
    object = serializer.deserializeFromMemory(static_cast<const unsigned char*>(m_pFile->getBuffer()),
                                              m_pFile->getRealSize(), palvoren::Serializer::BUFFER_TYPE_BINARY);
  }
  freeAuto();
  return object;
}

// Builds an object from a pack entry, choosing the reader by the last letter of the entry's name:
// "body.pvo" is read directly as binary, a name ending in z goes through a stream chain. Any other
// ending, or an empty name, gives null.
palvoren::Object* vrbBankManager::deserializePVObject(int index, int bank) {
  u32 size = 0;
  const VRBPal::FileObject* entry = packEntry(index, bank, &size);
  if (entry == nullptr) return nullptr;
  const char* name = entry->m_DataName.c_str();
  const size_t length = name != nullptr ? std::strlen(name) : 0;
  const char last = length > 0 ? name[length - 1] : '\0';
  const auto* data = reinterpret_cast<const unsigned char*>(entry->m_Data.data());
  palvoren::Serializer serializer;
  if (last == 'o') return serializer.deserializeFromMemory(data, size, palvoren::Serializer::BUFFER_TYPE_BINARY);
  if (last != 'z') return nullptr;
  auto* memory = new palvoren::MemoryStream();
  if (memory == nullptr) return nullptr;
  memory->initializeReadBuffer(data, size);
  palvoren::Stream* chain = palvoren::Serializer::createStreamChain("dummy.pvz", false, memory);
  if (chain == nullptr) {
    // Without a chain the memory stream is still ours to delete. After a successful start only the
    // chain is deleted.
    delete memory;
    return nullptr;
  }
  palvoren::Object* object = serializer.deserialize("dummy.pvz", chain);
  delete chain;
  return object;
}

_sSceneDatabase* vrbBankManager::createSceneDatabase(int index, int bank) { return createSceneDatabase(index, bank, 0); }

_sSceneDatabase* vrbBankManager::createSceneDatabase(int index, int bank, int slot) {
  u32 size = 0;
  const VRBPal::FileObject* entry = packEntry(index, bank, &size);
  // A negative number is refused because the cast below would turn -1 into 4294967295.
  if (entry == nullptr || slot < 0) return nullptr;
  // The number goes in as the engine's bank, the database taking the first
  // free slot: the way these loads have always grouped their databases.
  return _sSceneDatabase::createFromMemory(entry->m_Data.data(), size, static_cast<u32>(slot), 0);
}

_sSceneDatabase* vrbBankManager::createSceneDatabase(const char* name, int bank) {
  return createSceneDatabase(name, bank, 0);
}

_sSceneDatabase* vrbBankManager::createSceneDatabase(const char* name, int bank, int slot) {
  const VRBPal::FilePackObject* pack = getFilePack(bank);
  if (pack == nullptr || name == nullptr) return nullptr;
  // The number from getNo is not tested here; packEntry rejects one that is out of range.
  return createSceneDatabase(pack->getNo(palvoren::String(name)), bank, slot);
}

ixo::AnimDatabase* vrbBankManager::createAnimDatabase(int index, int bank) {
  u32 size = 0;
  // packEntry gives the size in bytes, which is what the byte pointer below needs.
  const VRBPal::FileObject* entry = packEntry(index, bank, &size);
  if (entry == nullptr) return nullptr;
  return ixo::AnimDatabase::createFromMemory(reinterpret_cast<const unsigned char*>(entry->m_Data.data()), size, 0);
}

ixo::AnimDatabase* vrbBankManager::createAnimDatabase(const char* name, int bank) {
  const VRBPal::FilePackObject* pack = getFilePack(bank);
  if (pack == nullptr || name == nullptr) return nullptr;
  return createAnimDatabase(pack->getNo(palvoren::String(name)), bank);
}

// ---------------------------------------------------------------------------
// Single databases

void vrbBankManager::destroySceneDatabase(const char* name) {
  if (name == nullptr) return;
  for (u32 slot = 0; slot < kSceneSlots; ++slot) {
    _sSceneDatabase* db = _sSceneDatabase::get(slot);
    if (db != nullptr && std::strcmp(nameOf(db), name) == 0) db->destroy();
  }
}

void vrbBankManager::destroySceneDatabase(int slot) {
  if (slot < 0) return;
  if (_sSceneDatabase* db = _sSceneDatabase::get(static_cast<u32>(slot))) db->destroy();
}

void vrbBankManager::destroyAnimDatabase(const char* name) {
  if (name == nullptr) return;
  for (u32 id = 1; id <= kAnimIds; ++id) {
    ixo::AnimDatabase* db = ixo::AnimDatabase::getSlot(id);
    if (db == nullptr || db == ixo::AnimDatabase::loadingMark()) continue;
    // animationNameOf gives "" for a database without a header, so an empty name selects those.
    if (std::strcmp(animationNameOf(db), name) == 0) db->destroy();
  }
}

void vrbBankManager::destroyAnimDatabase(int id) {
  // Id 0 is refused along with negative ids, matching the scans that start at 1.
  if (id <= 0) return;
  ixo::AnimDatabase* db = ixo::AnimDatabase::getSlot(static_cast<u32>(id));
  if (db != nullptr && db != ixo::AnimDatabase::loadingMark()) db->destroy();
}

// Replaces the database of each file in the bank whose name ends with tail. Two matching entries
// give two databases, both made from fileName but each carrying its own entry's name.
void vrbBankManager::changeSceneDatabaseBank(int bank, const char* tail, const char* fileName) {
  if (!validBank(bank) || m_pVolume[bank] == nullptr || tail == nullptr || fileName == nullptr) return;
  for (int i = 0; i < m_iFileNum[bank]; ++i) {
    const char* name = m_name[bank][i];
    if (name[0] == '\0' || !endsWith(name, tail)) continue;
    // Mode 2 avoids loading a database just to destroy it. The old one may keep its slot for a
    // while, but the lookup skips it as dead and finds the new one.
    if (_sSceneDatabase* old = getSceneDatabase(name, 2)) old->destroy();
    _sSceneDatabase* db = _sSceneDatabase::createFromFile(fileName, 0, 0);
    if (db == nullptr) {
      // The old database is gone either way.
      m_iState[bank][i] = FILE_NONE;
      g_dbgConsole.errPrintf("cannot create from memory bank[%d] [%d]\n", bank, i);
      continue;
    }
    // Lookups go by name, so the new database must carry the bank entry's name to be found in
    // place of the old one.
    db->name.set(name);
    m_iState[bank][i] = FILE_LOADED;
  }
}

// ---------------------------------------------------------------------------
// Models from banks

int vrbBankManager::initModel(ov::_sStandardModel* model, const char* path, int shape) {
  // Returns 1 when the model was set up. On 0 the model has not been touched. The database is
  // loaded on demand by mode 0.
  if (model == nullptr) return 0;
  _sSceneDatabase* db = getSceneDatabase(path, 0);
  if (db == nullptr || !validShape(db, shape)) return 0;
  model->initialize(db, shape);
  return 1;
}

int vrbBankManager::initModel(ov::_sStandardModel* model, const char* path, const char* shapeName) {
  if (model == nullptr) return 0;
  _sSceneDatabase* db = getSceneDatabase(path, 0);
  if (db == nullptr || sh(path, nameOf(db)) < 0) return 0;
  int shape = 0;
  // No shape name means shape 0; a name that is not found fails and does not fall back to shape 0.
  if (shapeName != nullptr) {
    shape = getShapeNo(db, shapeName);
    if (shape < 0) return 0;
  }
  model->initialize(db, shape);
  return 1;
}

int vrbBankManager::initModel(ov::_sStandardModel* model, int slot, int shape) {
  if (model == nullptr) return 0;
  // A negative slot must not reach the unsigned cast, so it becomes a null database and takes the
  // fallback below.
  _sSceneDatabase* db = slot >= 0 ? _sSceneDatabase::get(static_cast<u32>(slot)) : nullptr;
  if (db != nullptr && validShape(db, shape)) {
    model->initialize(db, shape);
    return 1;
  }
  // The stand-in model, when the banks have one.
  _sSceneDatabase* dummy = getSceneDatabase("dummy.efo", 0);
  // The result stays 0 even when the model was set up here, so a caller cannot read 0 as "model
  // untouched".
  if (dummy != nullptr && sh("dummy.efo", nameOf(dummy)) >= 0) model->initialize(dummy, 0);
  return 0;
}

int vrbBankManager::initModel(ov::_sStandardModel* model, int slot, const char* shapeName) {
  if (model == nullptr) return 0;
  _sSceneDatabase* db = slot >= 0 ? _sSceneDatabase::get(static_cast<u32>(slot)) : nullptr;
  // A null database is passed on as it is, and the sign of the result is the only check before
  // initialize. Unlike the overload above, a miss leaves the model alone.
  const int shape = getShapeNo(db, shapeName != nullptr ? shapeName : "");
  if (shape < 0) return 0;
  model->initialize(db, shape);
  return 1;
}

_sSceneDatabase* gCheckExistCheckFromMemory(void* data, vud::Long size) {
  // Zero and negative sizes are refused before the cast to unsigned, where a negative one would
  // become huge.
  if (data == nullptr || size <= 0) return nullptr;
  return _sSceneDatabase::existCheckFromMemory(data, static_cast<u32>(size.get()));
}
