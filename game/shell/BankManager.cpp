// The bank manager's tables: banks opened and closed, the name rules, and the
// per-suffix loading and unloading of bank files.
#include "game/shell/BankManager.h"

#include <cstring>
#include <string>
#include <thread>

#include "anim/AnimDatabase.h"
#include "audio/middleware/osq_linux.h"
#include "audio/middleware/osqm.h"
#include "base/files/File.h"
#include "base/files/FileManager.h"
#include "base/files/VolumeXAF.h"
#include "base/platform/Platform.h"
#include "base/reflection/Object.h"
#include "base/reflection/Serializer.h"
#include "engine/database/SceneDatabase.h"
#include "engine/runtime/System.h"
#include "game/collision/VRBPal.h"
#include "game/shell/debug/Console.h"
#include "layout/kernel/FnkDataInst.h"

using ov::_sSerial::_sSceneDatabase;
using vud::Platform;

// Keeps one table per bank of full names, load states and resident flags, and turns files into
// engine objects or slot entries according to a four-character suffix. Opening a bank registers
// its archive and fills the name table and name index; loads then walk that table, read through
// the single file handle m_pFile and record the outcome in m_iState. Unloading takes the same
// suffix route backwards, finding each loaded thing by its full name. Because the handle and its
// buffer are shared, a synchronous load first drives the asynchronous queue until its head is
// settled. Closing unloads before the volume goes, since the unload walks skip a bank without a
// volume.
vrbBankManager* g_pBankManager = nullptr;
bool g_bBankModeDeserialize = true;
// Indexed by bank id. The two null entries lie past the last valid id, so check an id with
// validBank before printing its name.
const char* BankIDName[15] = {"SYSTEM", "COMMON", "STAGE",   "STAGE1", "STAGE2", "STAGE3", "STAGE4", "STAGE5",
                              "STAGE6", "ARRANGE", "EXTRA", "TEST",   "TEST2",  nullptr,  nullptr};

namespace {

// The suffixes each bank-wide loader and unloader handles.
const char* const kSceneSuffixes[] = {".efo", nullptr};
// Each list ends with a null pointer, which is what stops hasAnySuffix.
const char* const kAnimSuffixes[] = {".ixo", nullptr};
const char* const kObjectSuffixes[] = {".pvo", nullptr};
// Both layout suffixes share one list so that a single pass takes them in archive order. A ".fnr"
// file needs the ".fnd" just before it already in a slot, which two separate passes starting with
// ".fnr" would not give.
const char* const kLayoutSuffixes[] = {".fnd", ".fnr", nullptr};

// The last four characters of the name, compared with their terminator.
bool hasSuffix(const char* name, const char* suffix) {
  const size_t length = std::strlen(name);
  // The length test keeps the pointer from stepping in front of a short name. For "a.efo" the
  // length is 5, so the comparison starts at offset 1. It is case-sensitive, and each suffix must
  // have exactly four characters.
  return length >= 4 && std::strcmp(name + length - 4, suffix) == 0;
}

bool hasAnySuffix(const char* name, const char* const* suffixes) {
  for (; *suffixes != nullptr; ++suffixes) {
    if (hasSuffix(name, *suffixes)) return true;
  }
  return false;
}

// Copies text into a name entry; false (the entry emptied) when it does not
// fit.
bool setName(char* entry, const char* text) {
  const size_t length = std::strlen(text);
  // A text of 254 characters still fits, because its terminator takes the 255th byte; one of 255
  // is refused.
  if (length >= static_cast<size_t>(vrbBankManager::kNameSize)) {
    entry[0] = '\0';
    return false;
  }
  std::memcpy(entry, text, length + 1);
  return true;
}

// Reinterprets the bytes in place without copying, so the buffer must stay allocated for as long
// as the chunk is used.
ZvChunk* chunk(u8* buffer) { return reinterpret_cast<ZvChunk*>(buffer); }

}  // namespace

// ---------------------------------------------------------------------------
// Name rules

u32 vrbBankManager::patternLength(const char* text) {
  if (text == nullptr) return 0;
  // Stops at a line feed or at the terminator, whichever comes first: "abc\ndef" gives 3.
  return static_cast<u32>(std::strcspn(text, "\n"));
}

// Both lengths must come from patternLength, or the part after a line feed would take part in the
// match. The length test has to precede the subtraction below, which would wrap around for a
// pattern longer than the name.
bool vrbBankManager::contains(const char* name, u32 nameLength, const char* pattern, u32 patternLength) {
  if (patternLength == 0) return true;
  if (patternLength > nameLength) return false;
  // Names and patterns are paths of similar length, so only a few places
  // can hold the pattern: find its first character there, compare the rest.
  const char* at = name;
  // The last place where the whole pattern still fits. With a name of 10 characters and a pattern
  // of 4, the starts tried are offsets 0 to 6, so memcmp stays inside the name.
  const char* const last = name + (nameLength - patternLength);
  while (at <= last) {
    at = static_cast<const char*>(std::memchr(at, pattern[0], static_cast<size_t>(last - at) + 1));
    if (at == nullptr) return false;
    // The first character is already known to match. For a one-character pattern this compares
    // zero bytes and succeeds.
    if (std::memcmp(at + 1, pattern + 1, patternLength - 1) == 0) return true;
    ++at;
  }
  return false;
}

bool vrbBankManager::endsWith(const char* name, const char* path) {
  if (name == nullptr || path == nullptr) return false;
  return endsWith(name, std::strlen(name), path, std::strlen(path));
}

bool vrbBankManager::endsWith(const char* name, size_t nameLength, const char* path, size_t pathLength) {
  // The length test comes first so that the start pointer cannot fall before the name. An empty
  // path compares zero bytes and therefore matches any name.
  return pathLength <= nameLength && std::memcmp(name + nameLength - pathLength, path, pathLength) == 0;
}

// ---------------------------------------------------------------------------
// Construction and destruction

vrbBankManager::vrbBankManager()
    : m_pVolume{},
      m_volumeName{},
      m_bOpen{},
      m_pFilePack{},
      m_iFileNum{},
      m_name{},
      m_nameLength{},
      m_iState{},
      m_iResident{},
      m_objectSlot{},
      m_dataSlot{},
      m_resourceSlot{},
      m_pFile(nullptr),
      m_iRequestNum(0),
      m_current{nullptr, -1, -1},
      m_eStatus(STATUS_IDLE),
      m_pReadBuffer(nullptr),
      m_iInitSetFlag(0),
      m_iLingerCount(0),
      m_iStopHoldCount(0),
      m_iWaitCount(0),
      m_errorName{},
      m_iErrorFrames(0) {
  // An empty request has index -1 rather than 0, because bank 0 and index 0 are valid values.
  for (Request& request : m_request) request = {nullptr, -1, -1};
  for (std::vector<LoadInfo*>& list : m_loadInfo) list.reserve(kLoadInfoReserve);
  // The file handles read through the audio middleware's file layer; its
  // set-up is counted, so a sound start-up that made it first keeps it.
  OSQLINUX_SetupFileAccess(nullptr, OSQM_FRAMEWORK_NOTHRD);
  // Created after the file access set-up above, which its reads depend on.
  m_pFile = brevo::File::create();
  brevo::FileManager* files = brevo::FileManager::create(ov::_sSystem::pThreadPool, 3, nullptr);
  if (files != nullptr) files->setDefaultVolume("VOL");
}

vrbBankManager::~vrbBankManager() {
  // No read or job may outlive the buffers and records they write.
  destroyFileHandle();
  // Banks the shutdown order does not name, then whatever resident files
  // left in the slots: nothing outlives the manager.
  for (int bank = 0; bank < kBankNum; ++bank) closeFileXaf(bank);
  // Needed after the closes because bank-wide unloads pass over resident files, whose slots would
  // otherwise keep their objects and buffers.
  releaseSlots();
  static const u32 kFontSlots[] = {0, 1, 2, 3, 4, 5, 10};
  // The font manager lets go of the databases and is terminated before the databases themselves
  // are destroyed.
  for (u32 slot : kFontSlots) m_fontManager.unsetDatabase(slot);
  m_fontManager.terminate();
  for (int i = 1; i <= 6; ++i) m_fontDatabase[i].destroy();
  // Comes after the banks are closed, since closeFileXaf needs the instance to unregister each
  // volume.
  brevo::FileManager::destroy();
  OSQLINUX_ShutdownFileAccess();
}

// Afterwards m_pFile is null, so readAuto and readWhole fail at once and no later load can start a
// read. The reads are stopped before the handle and the read buffer are released, as both are
// targets of a read in flight.
void vrbBankManager::destroyFileHandle() {
  if (m_pFile != nullptr) {
    // A read in flight writes into the read buffer and the handle.
    if (brevo::FileManager* files = brevo::FileManager::getInstance()) files->stopAll();
    brevo::File::destroy(m_pFile);
  }
  m_pFile = nullptr;
  Platform::raw_free(m_pReadBuffer);
  m_pReadBuffer = nullptr;
  releaseRecords();
}

// Drops the reference each object slot holds, then empties the layout slots whatever the file
// states or resident flags say. It does not update m_iState.
void vrbBankManager::releaseSlots() {
  for (ObjectSlot& slot : m_objectSlot) {
    if (slot.pObject != nullptr) slot.pObject->unlink();
    slot.pObject = nullptr;
    slot.name[0] = '\0';
  }
  for (int i = 0; i < kSlotNum; ++i) {
    // A resource in a higher slot may still have an instance built on this data slot; freeDataSlot
    // destroys such instances itself, so the slot order does not matter.
    freeResourceSlot(i);
    freeDataSlot(i);
  }
}

// ---------------------------------------------------------------------------
// Banks

bool vrbBankManager::setVolumeName(int bank, const char* firstEntry) {
  // The volume takes its name from the first directory of the first entry: "system/other/a.mfo"
  // gives "system". An entry without a slash is used whole, and one that is empty or starts with a
  // slash gives length 0 and is refused.
  const size_t length = std::strcspn(firstEntry, "/");
  if (length == 0 || length > static_cast<size_t>(kVolumeNameLimit)) return false;
  std::memcpy(m_volumeName[bank], firstEntry, length);
  m_volumeName[bank][length] = '\0';
  return true;
}

// Entry i of the archive's list stays at index i even when a neighbour is left out, because
// storeLayout pairs a ".fnr" file with index - 1. Skipped entries stay as empty names and are
// still counted in m_iFileNum, so every walk has to step over them.
void vrbBankManager::fillNameTable(int bank, char** list, u32 count) {
  std::memset(m_name[bank], 0, sizeof m_name[bank]);
  std::memset(m_nameLength[bank], 0, sizeof m_nameLength[bank]);
  if (count > static_cast<u32>(kFileNum)) {
    g_dbgConsole.errPrintf("BANK:%s holds %u files; the files past %d are left out\n", BankIDName[bank], count,
                           kFileNum);
    count = kFileNum;
  }
  const size_t volumeLength = std::strlen(m_volumeName[bank]);
  for (u32 i = 0; i < count; ++i) {
    const char* entry = list[i];
    if (entry[0] == '\0') continue;
    // A name that does not fit is left out whole: a cut one could match
    // another file's path.
    if (volumeLength + 1 + std::strlen(entry) >= static_cast<size_t>(kNameSize)) {
      g_dbgConsole.errPrintf("BANK:name too long, left out [ %s:%s ]\n", m_volumeName[bank], entry);
      continue;
    }
    char* name = m_name[bank][i];
    std::memcpy(name, m_volumeName[bank], volumeLength);
    name[volumeLength] = ':';
    std::strcpy(name + volumeLength + 1, entry);
    // Fits in a u8 because the check above limits the full name to 254 characters.
    m_nameLength[bank][i] = static_cast<u8>(patternLength(name));
  }
  m_iFileNum[bank] = static_cast<int>(count);
  // Built last, as it reads the finished names and lengths. Changing a name afterwards would leave
  // the index out of step with the table.
  m_nameIndex[bank].build(&m_name[bank][0][0], sizeof m_name[bank][0], m_nameLength[bank], m_iFileNum[bank]);
}

bool vrbBankManager::openFileXaf(int bank, const char* archivePath) {
  if (!validBank(bank)) {
    g_dbgConsole.errPrintf("BANK:cannot open %s(%d)\n", archivePath != nullptr ? archivePath : "", bank);
    return false;
  }
  if (m_bOpen[bank] != 0) {
    g_dbgConsole.errPrintf("Something is already open.");
    return false;
  }
  brevo::VolumeXAF* volume = brevo::VolumeXAF::create();
  // The chain stops at the first failure, and its order matters: the list must exist and hold at
  // least one file before entry 0 is read for the volume name.
  bool ok = volume != nullptr && archivePath != nullptr && volume->open(archivePath, kArchiveSectorSize) &&
            volume->createFileList() && volume->getFileCount() > 0 &&
            setVolumeName(bank, volume->getFileList()[0]);
  brevo::FileManager* files = brevo::FileManager::getInstance();
  // A volume that cannot be registered would leave its names pointing at
  // nothing, or at another bank's archive of the same volume name.
  ok = ok && files != nullptr && files->registerVolume(volume, m_volumeName[bank]);
  if (!ok) {
    // The half-made volume goes: later walks take a bank with a volume for
    // one with an archive.
    if (volume != nullptr) brevo::VolumeXAF::destroy(volume);
    m_pVolume[bank] = nullptr;
    g_dbgConsole.errPrintf("BANK:cannot open %s(%d)\n", archivePath != nullptr ? archivePath : "", bank);
    return false;
  }
  m_pVolume[bank] = volume;
  fillNameTable(bank, volume->getFileList(), volume->getFileCount());
  // The names have been copied into the bank's table by now, so the archive's own list is no
  // longer needed.
  volume->destroyFileList();
  files->setDefaultVolume("qorn");
  m_bOpen[bank] = 1;
  return true;
}

void vrbBankManager::closeFileXaf(int bank) {
  if (!validBank(bank) || m_bOpen[bank] == 0) return;
  // Must run while the bank still counts as open and still has its volume, because the unload
  // walks return early without either. Resident files stay loaded.
  deleteFileXaf(bank);
  if (m_pVolume[bank] != nullptr) {
    brevo::FileManager* files = brevo::FileManager::getInstance();
    // Unregistered before it is destroyed, so the file manager does not keep a pointer to a dead
    // volume.
    if (files != nullptr) files->unregisterVolume(m_volumeName[bank]);
    brevo::VolumeXAF::destroy(m_pVolume[bank]);
    m_pVolume[bank] = nullptr;
  }
  m_nameIndex[bank].clear();
  // The pack's reference goes with the bank.
  if (m_pFilePack[bank] != nullptr) m_pFilePack[bank]->unlink();
  m_pFilePack[bank] = nullptr;
  m_bOpen[bank] = 0;
}

// Replaces the pack the bank held, if any, and drops the old reference. An object of another type
// is released and the bank is left as it was. The bank is marked open even without an archive,
// which lets closeFileXaf release the pack; the table walks pass over a bank that has no volume.
void vrbBankManager::loadFilePack(int bank, const char* fileName) {
  if (!validBank(bank) || fileName == nullptr) return;
  palvoren::Object* object;
  {
    palvoren::Serializer serializer;
    object = serializer.deserialize(fileName, nullptr);
  }
  VRBPal::FilePackObject* pack = VRBPal::FilePackObject::dynamicCast(object);
  if (pack == nullptr) {
    if (object != nullptr) object->unlink();
    return;
  }
  if (m_pFilePack[bank] != nullptr) m_pFilePack[bank]->unlink();
  m_pFilePack[bank] = pack;
  m_bOpen[bank] = 1;
  pack->print();
  createSceneDatabaseBank(bank);
  createAnimDatabaseBank(bank);
  createPVODataBank(bank);
}

void vrbBankManager::setFlag(int bank, int index, int value) {
  // Any value other than 0 makes the file resident. The index is checked against the table's
  // capacity, not against the number of files in the bank.
  if (validFile(bank, index)) m_iResident[bank][index] = value;
}

int vrbBankManager::getFlag(int bank, int index) const { return validFile(bank, index) ? m_iResident[bank][index] : 0; }

// ---------------------------------------------------------------------------
// Loading

void vrbBankManager::load(const char* path, bool irregular) {
  if (path == nullptr) return;
  if (m_eStatus != STATUS_IDLE && m_eStatus != STATUS_OPEN_FAILED) {
    // A request is being worked on: the synchronous load finishes it first.
    // Each state of the head ends (a read completes or fails, a job ends),
    // so this loop ends.
    int calls = 0;
    while (m_eStatus != STATUS_IDLE && m_eStatus != STATUS_OPEN_FAILED) {
      calc();
      ++calls;
      // Gives the pool's threads a chance to finish the job that calc is polling for.
      std::this_thread::yield();
    }
    g_dbgConsole.errPrintf("irregular load [ %s ]....(wait time %d)\n", path, calls);
  }
  if (irregular) g_dbgConsole.printf("irregular load [ %s ]\n", path);
  forEachContaining(path, true, [this](int bank, int i) {
    if (m_iState[bank][i] != FILE_LOADED) loadBankFile(bank, i);
    // Returning true keeps the walk going, so every matching file in every open archive is loaded,
    // not just the first.
    return true;
  });
}

void vrbBankManager::loadFileXaf(int bank) {
  if (!checkFilePack(bank)) return;
  createSceneDatabaseBank(bank);
  createAnimDatabaseBank(bank);
  createPVODataBank(bank);
  createFNDataBank(bank);
}

void vrbBankManager::loadFileXaf(int bank, const char* archivePath) {
  // A bank that is already open keeps its archive and the path is ignored. If opening fails the
  // bank stays closed, and the call below returns without loading.
  if (validBank(bank) && m_bOpen[bank] == 0) openFileXaf(bank, archivePath);
  loadFileXaf(bank);
}

void vrbBankManager::loadBankKind(int bank, const char* const* suffixes) {
  if (!validBank(bank) || m_pVolume[bank] == nullptr) return;
  for (int i = 0; i < m_iFileNum[bank]; ++i) {
    const char* name = m_name[bank][i];
    // The empty-name test skips entries that fillNameTable left out but still counted.
    if (m_iState[bank][i] == FILE_LOADED || name[0] == '\0' || !hasAnySuffix(name, suffixes)) continue;
    if (loadBankFile(bank, i) == FILE_NONE && hasSuffix(name, ".efo")) {
      g_dbgConsole.errPrintf("cannot create from memory bank[%d] [%d]\n", bank, i);
    }
  }
}

void vrbBankManager::createSceneDatabaseBank(int bank) { loadBankKind(bank, kSceneSuffixes); }
void vrbBankManager::createAnimDatabaseBank(int bank) { loadBankKind(bank, kAnimSuffixes); }
void vrbBankManager::createPVODataBank(int bank) { loadBankKind(bank, kObjectSuffixes); }
void vrbBankManager::createFNDataBank(int bank) { loadBankKind(bank, kLayoutSuffixes); }

// Picks the loader by suffix and stores its result as the file's state, so a failed load leaves
// FILE_NONE and may be tried again. A file with any other suffix keeps the state it had.
int vrbBankManager::loadBankFile(int bank, int index) {
  const char* name = m_name[bank][index];
  int state = m_iState[bank][index];
  if (hasSuffix(name, ".efo")) {
    state = loadSceneDatabase(bank, index);
  } else if (hasSuffix(name, ".ixo")) {
    state = loadAnimDatabase(bank, index);
  } else if (hasSuffix(name, ".pvo")) {
    state = loadObject(bank, index);
  } else if (hasSuffix(name, ".fnd")) {
    state = loadLayout(bank, index, false);
  } else if (hasSuffix(name, ".fnr")) {
    state = loadLayout(bank, index, true);
  }
  m_iState[bank][index] = state;
  return state;
}

int vrbBankManager::loadSceneDatabase(int bank, int index) {
  const char* name = m_name[bank][index];
  // readAuto is false when there is no file handle, so m_pFile is used only after a successful
  // read. The bytes belong to the handle and are released on the next line, after the database has
  // been made from them.
  const int state = readAuto(name) ? makeSceneDatabase(name, m_pFile->getBuffer(), m_pFile->getRealSize()) : FILE_NONE;
  freeAuto();
  return state;
}

int vrbBankManager::loadAnimDatabase(int bank, int index) {
  const char* name = m_name[bank][index];
  const int state = readAuto(name) ? makeAnimDatabase(name, m_pFile->getBuffer(), m_pFile->getRealSize()) : FILE_NONE;
  freeAuto();
  return state;
}

int vrbBankManager::loadObject(int bank, int index) {
  const char* name = m_name[bank][index];
  const int state = readAuto(name) ? makeObject(name, m_pFile->getBuffer(), m_pFile->getRealSize()) : FILE_NONE;
  freeAuto();
  return state;
}

int vrbBankManager::makeSceneDatabase(const char* name, const void* buffer, u32 size) {
  _sSceneDatabase* db = _sSceneDatabase::createFromMemory(buffer, size, 0, 0);
  if (db == nullptr) return FILE_NONE;
  db->deleteTextureFile();
  db->deleteVertexArray();
  // The full name is what later lookups compare against, and unloadBankFile depends on it to find
  // this database again.
  db->name.set(name);
  return FILE_LOADED;
}

int vrbBankManager::makeAnimDatabase(const char* name, const void* buffer, u32 size) {
  ixo::AnimDatabase* db = ixo::AnimDatabase::createFromMemory(static_cast<const unsigned char*>(buffer), size, 0);
  if (db == nullptr) return FILE_NONE;
  // A database without a scene property is kept and counts as loaded, but no name is set on it.
  if (db->_pSceneProperty != nullptr) db->_pSceneProperty->_animationName.set(name);
  return FILE_LOADED;
}

int vrbBankManager::makeObject(const char* name, const void* buffer, u32 size) {
  palvoren::Object* object;
  {
    palvoren::Serializer serializer;
    object = serializer.deserializeFromMemory(static_cast<const unsigned char*>(buffer), size,
                                              palvoren::Serializer::BUFFER_TYPE_BINARY);
  }
  // A null object is accepted here too: a file that did not read still takes a slot under its name
  // and counts as loaded. The return value is a slot number, so 0 is a success.
  if (setPVOData(object, name) < 0) {
    // Every slot taken: the object is not kept, so the file is not loaded.
    if (object != nullptr) object->unlink();
    g_dbgConsole.errPrintf("BANK:no free object slot for [ %s ]\n", name);
    return FILE_NONE;
  }
  return FILE_LOADED;
}

// A slot is free when its name is empty, not when its object is null. On success the slot takes
// over the caller's reference; on -1 the caller still holds it and has to release it.
int vrbBankManager::setPVOData(palvoren::Object* object, const char* name) {
  if (name == nullptr) return -1;
  for (int i = 0; i < kSlotNum; ++i) {
    ObjectSlot& slot = m_objectSlot[i];
    if (slot.name[0] != '\0') continue;
    if (!setName(slot.name, name)) return -1;
    slot.pObject = object;
    return i;
  }
  return -1;
}

// On success the bytes stay in the handle's own buffer until freeAuto. The handle has one such
// buffer, so finish with it before the next read.
bool vrbBankManager::readAuto(const char* name) {
  if (m_pFile == nullptr) return false;
  if (m_pFile->loadAuto(name)) return true;
  m_pFile->freeAutoBuffer();
  sayIfChanged(name);
  return false;
}

bool vrbBankManager::sayIfChanged(const char* name) {
  const char* colon = name != nullptr ? std::strchr(name, ':') : nullptr;
  if (colon == nullptr) return false;
  const size_t length = static_cast<size_t>(colon - name);
  for (int bank = 0; bank < kBankNum; ++bank) {
    brevo::VolumeXAF* volume = m_pVolume[bank];
    // Comparing the lengths as well stops a prefix from matching: for "stage:x" the five
    // characters "stage" would otherwise also match a volume called "stage1".
    if (volume == nullptr || std::strlen(m_volumeName[bank]) != length ||
        std::strncmp(m_volumeName[bank], name, length) != 0) {
      continue;
    }
    // The part after the colon is the path inside the archive. The first bank with this volume
    // name decides the answer.
    if (!volume->lostFile(colon + 1)) return false;
    g_dbgConsole.errPrintf("BANK:%s(%d) changed since it was opened, cannot read [ %s ]\n", volume->getVolumePath(),
                           bank, name);
    return true;
  }
  return false;
}

void vrbBankManager::freeAuto() {
  if (m_pFile != nullptr) m_pFile->freeAutoBuffer();
}

// The caller owns the returned buffer and must release it with Platform::raw_free. On failure the
// result is null and the size stays 0.
u8* vrbBankManager::readWhole(const char* name, u32* size) {
  *size = 0;
  if (m_pFile == nullptr) return nullptr;
  if (!m_pFile->open(name, false)) {
    sayIfChanged(name);
    return nullptr;
  }
  const s32 bytes = m_pFile->getSize();
  // An empty file, or a negative size, gives no buffer and so counts as a failed read.
  u8* buffer = bytes > 0 ? static_cast<u8*>(Platform::raw_malloc(static_cast<size_t>(bytes))) : nullptr;
  if (buffer != nullptr && !m_pFile->load(buffer)) {
    Platform::raw_free(buffer);
    buffer = nullptr;
    sayIfChanged(name);
  }
  if (buffer != nullptr) *size = static_cast<u32>(m_pFile->getRealSize());
  // Reached on every path once the open has succeeded, including a failed load, so the shared
  // handle is free for the next file.
  m_pFile->close();
  return buffer;
}

int vrbBankManager::loadLayout(int bank, int index, bool resource) {
  u32 size = 0;
  u8* buffer = readWhole(m_name[bank][index], &size);
  if (buffer == nullptr) return FILE_NONE;
  // Ownership of the buffer passes on here; storeLayout either keeps it in a slot or frees it.
  return storeLayout(bank, index, resource, buffer, size);
}

int vrbBankManager::storeLayout(int bank, int index, bool resource, u8* buffer, u32 size) {
  const char* name = m_name[bank][index];
  int slot = -1;
  // The loop ends at the first slot without a buffer. Data and resource slots are separate tables,
  // so a ".fnd" file and its ".fnr" file may sit under different numbers.
  for (int i = 0; i < kSlotNum && slot < 0; ++i) {
    if ((resource ? m_resourceSlot[i].pBuffer : m_dataSlot[i].pBuffer) == nullptr) slot = i;
  }
  if (slot < 0) {
    Platform::raw_free(buffer);
    g_dbgConsole.errPrintf("BANK:no free layout slot for [ %s ]\n", name);
    return FILE_NONE;
  }
  if (!resource) {
    LayoutDataSlot& data = m_dataSlot[slot];
    data.pBuffer = buffer;
    data.size = size;
    setName(data.name, name);
    return FILE_LOADED;
  }
  LayoutResourceSlot& res = m_resourceSlot[slot];
  res.pBuffer = buffer;
  res.size = size;
  res.pInstance = nullptr;
  setName(res.name, name);
  // The layout data is the file just before this one in the bank's list.
  const char* dataName = index > 0 ? m_name[bank][index - 1] : "";
  // The empty name has to be ruled out first, because an empty path matches the first entry
  // examined and would attach the resource to unrelated data. Mode 2 keeps the lookup silent and
  // stops it from loading anything. A ".fnr" file at index 7 looks for the name at index 6.
  const int dataSlot = dataName[0] != '\0' ? getFNNativeNo(dataName, 2) : -1;
  if (dataSlot < 0) {
    // The resource is kept without a layout instance.
    g_dbgConsole.printf("cannot find [ %s ]\n", dataName);
  } else {
    // A layout file the runtime refuses is named with its bank in the
    // runtime's report: the data file, then the resource file.
    const LayoutDataSlot& data = m_dataSlot[dataSlot];
    const std::string bankName = "bank " + std::to_string(bank) + " " + m_volumeName[bank];
    const std::string dataSubject = bankName + ", [ " + dataName + " ]";
    const std::string resourceSubject = bankName + ", [ " + name + " ]";
    {
      // The inner scope ends this subject before the resource's subject begins, so each report
      // names the file being handled.
      FnkReportSubject subject(dataSubject.c_str());
      res.pInstance = new FnkDataInst(chunk(data.pBuffer), data.size, false);
    }
    FnkReportSubject subject(resourceSubject.c_str());
    if (res.pInstance != nullptr) res.pInstance->AttachResource(chunk(res.pBuffer), res.size, 0);
  }
  return FILE_LOADED;
}

// ---------------------------------------------------------------------------
// Unloading

void vrbBankManager::freeDataSlot(int slot) {
  LayoutDataSlot& data = m_dataSlot[slot];
  if (data.pBuffer != nullptr) {
    // Must come before the free, as the instances are found by this buffer's address and still
    // read from it.
    releaseInstancesOf(data.pBuffer);
    Platform::raw_free(data.pBuffer);
  }
  data.pBuffer = nullptr;
  data.size = 0;
  data.name[0] = '\0';
}

void vrbBankManager::freeResourceSlot(int slot) {
  LayoutResourceSlot& res = m_resourceSlot[slot];
  // The instance goes first because the resource buffer was attached to it.
  delete res.pInstance;
  res.pInstance = nullptr;
  Platform::raw_free(res.pBuffer);
  res.pBuffer = nullptr;
  res.size = 0;
  res.name[0] = '\0';
}

// Matches by address and checks every slot, since more than one resource may have been built on
// the same data.
void vrbBankManager::releaseInstancesOf(const u8* data) {
  // An instance reads its layout data for its whole life: it goes before
  // the data does, and its resource stays without one.
  for (LayoutResourceSlot& res : m_resourceSlot) {
    if (res.pInstance != nullptr && res.pInstance->getData() == reinterpret_cast<const ZvChunk*>(data)) {
      delete res.pInstance;
      res.pInstance = nullptr;
    }
  }
}

void vrbBankManager::del(const char* path) {
  if (path == nullptr) return;
  forEachContaining(path, true, [this](int bank, int i) {
    // The resident flag is not consulted here, so a resident file is unloaded when it is named.
    if (m_iState[bank][i] == FILE_LOADED) unloadBankFile(bank, i, false);
    return true;
  });
}

// A scene database that is not found leaves the state at FILE_LOADED, and so does an animation
// database in an unload by name. Objects and layouts go to FILE_NONE whether or not a slot was
// found. Mode 2 in the lookups prevents a miss from loading the very file being unloaded.
void vrbBankManager::unloadBankFile(int bank, int index, bool bankWide) {
  const char* name = m_name[bank][index];
  int& state = m_iState[bank][index];
  if (hasSuffix(name, ".efo")) {
    if (_sSceneDatabase* db = getSceneDatabase(name, 2)) {
      db->destroy();
      state = FILE_NONE;
    }
  } else if (hasSuffix(name, ".ixo")) {
    if (ixo::AnimDatabase* db = getAnimDatabase(name, 2)) {
      db->destroy();
      state = FILE_NONE;
    } else if (bankWide) {
      g_dbgConsole.printf("irregular destroy [ %s ]\n", name);
      state = FILE_NONE;
    }
  } else if (hasSuffix(name, ".pvo")) {
    // Compares the whole name and does not stop at the first hit, so every slot holding this file
    // is emptied.
    for (ObjectSlot& slot : m_objectSlot) {
      if (slot.name[0] == '\0' || std::strcmp(slot.name, name) != 0) continue;
      if (slot.pObject != nullptr) slot.pObject->unlink();
      slot.pObject = nullptr;
      slot.name[0] = '\0';
    }
    state = FILE_NONE;
  } else if (hasSuffix(name, ".fnd") || hasSuffix(name, ".fnr")) {
    const bool resource = hasSuffix(name, ".fnr");
    // Looked up without the on-demand load: unloading never loads.
    const int slot = resource ? getFNDataNo(name, 2) : getFNNativeNo(name, 2);
    if (slot < 0) {
      g_dbgConsole.printf("cannot find [ %s ]\n", name);
    } else if (resource) {
      freeResourceSlot(slot);
    } else {
      // Also destroys the instances built on this data. Their ".fnr" files remain loaded, but
      // without an instance.
      freeDataSlot(slot);
    }
    state = FILE_NONE;
  }
}

void vrbBankManager::unloadBankKind(int bank, const char* const* suffixes) {
  if (!validBank(bank) || m_pVolume[bank] == nullptr) return;
  for (int i = 0; i < m_iFileNum[bank]; ++i) {
    // Files that are queued, being read or on the pool are passed over as well, since only
    // FILE_LOADED qualifies.
    if (m_iState[bank][i] != FILE_LOADED || m_iResident[bank][i] != 0) continue;
    if (!hasAnySuffix(m_name[bank][i], suffixes)) continue;
    unloadBankFile(bank, i, true);
  }
}

void vrbBankManager::destroySceneDatabaseBank(int bank) { unloadBankKind(bank, kSceneSuffixes); }
void vrbBankManager::destroyAnimDatabaseBank(int bank) { unloadBankKind(bank, kAnimSuffixes); }
void vrbBankManager::destroyPVODataBank(int bank) { unloadBankKind(bank, kObjectSuffixes); }
void vrbBankManager::destroyFNDataBank(int bank) { unloadBankKind(bank, kLayoutSuffixes); }

// Unloads the bank's non-resident files but leaves the bank open, with its volume and names in
// place, so its files can be loaded again without reopening the archive.
void vrbBankManager::deleteFileXaf(int bank) {
  if (!checkFilePack(bank)) return;
  destroySceneDatabaseBank(bank);
  destroyAnimDatabaseBank(bank);
  destroyPVODataBank(bank);
  destroyFNDataBank(bank);
}
