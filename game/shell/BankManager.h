// vrbBankManager: the game's asset banks. All game data except shaders, audio
// and the debug overlay font comes from a fixed set of archives; each is
// opened as a numbered bank (ids 0-12, names in BankIDName), whose files are
// named "volume:path" in the archive's list order, for example
// "system:system/other/font/vrbFont_0000.mfo". The manager loads files by
// name, remembers per file whether it is loaded, hands loaded things out by
// name, unloads them by name or by bank, keeps a resident list of files that
// survive stage changes, and owns the font manager and font databases of the
// 2D layout runtime.
//
//   new_BankManager(false);                             // opens the banks, loads the start set
//   g_pBankManager->load("stage1/model/", false);       // every file whose name contains it
//   _sSceneDatabase* db = g_pBankManager->getSceneDatabase("ny_horsefly.efo", 0);
//   g_pBankManager->del("stage1/");                     // unloads what it loaded
//   delete_BankManager(false);
//
// Names are matched three ways, always on the full name:
//   contains  - the pattern (up to its first NUL or line feed) occurs in the
//               name (likewise cut); the empty pattern matches every name.
//               Used wherever bank tables are searched for a caller's path,
//               so a full name, a path without the volume or a bare file
//               name all work.
//   ends with - the name's last characters equal the path (the empty path
//               matches the first entry examined). Used to find loaded
//               things: scene databases, animation databases, objects and
//               layout slots.
//   equal     - object slots, when a bank file is unloaded.
//
// What a load makes depends on the last four characters of the full name:
//   ".efo" a scene database in the first free engine slot, renamed to the
//          full name;
//   ".ixo" an animation database in the first free registry id, its
//          animation name set to the full name;
//   ".pvo" a reflected object in the first free object slot (a file that
//          does not read keeps a slot with no object);
//   ".fnd" the file's bytes in the first free layout data slot;
//   ".fnr" the file's bytes in the first free layout resource slot, with a
//          layout instance built from the ".fnd" file just before it in the
//          bank's list (reported when that one is not loaded: the resource
//          then has no instance);
//   others nothing.
// A file is loaded (state 4) or not (0); states 1-3 belong to the
// asynchronous loads. Bank-wide unloads skip files whose resident flag is
// set; unloads by name do not look at it.
//
// Asynchronous loads (BankManagerAsync.cpp): loadRequest queues files (1024
// at most) and calc, once a frame, works the queue one file at a time: it
// opens the head, reads it through the file library (the completion,
// procLoadEnd, runs inside FileManager::execute on the main thread), and
// turns the bytes into an engine object, layouts at once, scene databases,
// animations and reflected objects on the engine's pool. The main thread
// polls the jobs, registers their results and finishes them (graphics
// set-up, names) in the staged initialisation. isLoading tells whether
// anything is still going on, stopLoad winds it down.
//
//   g_pBankManager->loadRequest("stage2/model/", false);   // the first file containing it
//   ... every frame: g_pBankManager->calc();
//   while (g_pBankManager->isLoading()) { ... frames ... }
//
// Per file: 0 -> 1 (queued) -> 2 (read) -> 3 (on the pool) or 4 (loaded)
// -> 4 once finished; a file that cannot be read, stored or made goes back
// to 0 with a console line and the queue goes on with the next.
//
// Failures go to the game's console (g_dbgConsole) in the messages the rest
// of the game knows ("BANK:cannot open %s(%d)", "cannot find [ %s ]", ...);
// nothing is thrown. Capacities are fixed: 1024 files a bank, full names of
// at most 254 characters, 1024 slots of each kind. Archive entries beyond
// them and loads that find every slot taken are refused with a console line
// and leave the file unloaded.
//
// Thread rules: main thread only; the background jobs touch only their own
// records, the main thread registers what they made.
#pragma once

#include <cstddef>
#include <vector>

#include "base/platform/Types.h"
#include "game/shell/BankNameIndex.h"
// Before the GL headers the font manager brings: their X11 macros (None)
// would clash with the vertex formats' names.
#include "engine/math/Vertex.h"
#include "engine/text/FontDatabase.h"
#include "engine/text/FontManager.h"

namespace lumet {
class WorkerThread;
}  // namespace lumet
namespace brevo {
class File;
class VolumeXAF;
}  // namespace brevo
namespace palvoren {
class Object;
}  // namespace palvoren
namespace ixo {
class AnimDatabase;
}  // namespace ixo
namespace ov {
class _sStandardModel;
namespace _sSerial {
class _sSceneDatabase;
}  // namespace _sSerial
}  // namespace ov
namespace VRBPal {
class FileObject;
class FilePackObject;
}  // namespace VRBPal
class FnkDataInst;

class vrbBankManager {
 public:
  static constexpr int kBankNum = 13;
  static constexpr int kFileNum = 1024;  // files a bank holds
  static constexpr int kNameSize = 255;  // a full name: at most 254 characters
  static constexpr int kSlotNum = 1024;  // object, layout data and layout resource slots
  static constexpr int kVolumeNameLimit = 31;
  static constexpr int kFontDatabaseNum = 8;
  // The sector size every archive is opened with.
  static constexpr u32 kArchiveSectorSize = 2048;

  enum BANK_ID {
    BANK_SYSTEM = 0,
    BANK_COMMON = 1,
    BANK_STAGE = 2,  // file packs only
    BANK_STAGE1 = 3,
    BANK_STAGE2 = 4,
    BANK_STAGE3 = 5,
    BANK_STAGE4 = 6,
    BANK_STAGE5 = 7,
    BANK_STAGE6 = 8,
    BANK_ARRANGE = 9,
    BANK_EXTRA = 10,
    BANK_TEST = 11,
    BANK_TEST2 = 12,
  };

  // Per-file states.
  enum FILE_STATE {
    FILE_NONE = 0,
    FILE_QUEUED = 1,
    FILE_READING = 2,
    FILE_DESERIALIZING = 3,
    FILE_LOADED = 4,
  };

  // Request status of the queue's head.
  enum STATUS {
    STATUS_IDLE = 0,             // the head may be started
    STATUS_READING = 1,          // its read is in flight
    STATUS_DESERIALIZING = 2,    // its bytes are being made into an object on the pool
    STATUS_LOADED = 3,           // loaded; dropped once the wait count runs out
    STATUS_OPEN_FAILED = 5,      // set only through setStatus
  };
  static constexpr int kRequestNum = 1024;
  static constexpr int kLoadInfoReserve = 512;
  // Frames the overlay shows a file that cannot be opened or read.
  static constexpr int kErrorFrames = 300;

  // A queued file: its name-table entry, bank and index; empty {null, -1, -1}.
  struct Request {
    const char* name;
    int bank;
    int index;
  };
  // The background records, one kind a list (defined in BankManagerAsync.cpp).
  struct LoadInfo;
  struct EfoLoadInfo;
  struct IxoLoadInfo;
  struct PvoLoadInfo;
  enum LOAD_KIND { KIND_EFO = 0, KIND_IXO = 1, KIND_PVO = 2, KIND_NUM = 3 };

  struct ObjectSlot {
    palvoren::Object* pObject;  // null also for a file that did not read
    char name[kNameSize];       // empty: the slot is free
  };
  struct LayoutDataSlot {
    u8* pBuffer;  // the whole ".fnd" file, owned; null: the slot is free
    u32 size;
    char name[kNameSize];
  };
  struct LayoutResourceSlot {
    u8* pBuffer;  // the whole ".fnr" file, owned; null: the slot is free
    u32 size;
    char name[kNameSize];
    FnkDataInst* pInstance;  // null when the layout data was missing
  };

  // Everything empty and closed; creates the file handle and the file
  // library's instance on the engine's pool.
  vrbBankManager();
  // Releases what the tables still hold, closes the banks still open, the
  // fonts and the file library's instance.
  ~vrbBankManager();
  vrbBankManager(const vrbBankManager&) = delete;
  vrbBankManager& operator=(const vrbBankManager&) = delete;

  // Banks. openFileXaf opens an archive as a bank and names its files;
  // false when the bank is open ("Something is already open.") or the
  // archive cannot be opened or registered ("BANK:cannot open %s(%d)"),
  // the bank then staying closed. closeFileXaf unloads the bank's
  // non-resident files and closes it (nothing for a closed bank); the name
  // table stays until the next open. deleteFilePack is the same call.
  bool openFileXaf(int bank, const char* archivePath);
  void closeFileXaf(int bank);
  void deleteFilePack(int bank) { closeFileXaf(bank); }
  bool checkFilePack(int bank) const { return validBank(bank) && m_bOpen[bank] != 0; }
  // Fills a bank from a file pack (a host file holding a
  // VRBPal::FilePackObject); its entries are reached with getFileObject.
  void loadFilePack(int bank, const char* fileName);

  // Synchronous loads. load: every file of every open archive whose name
  // contains the path and that is not loaded. `irregular` only adds the
  // console line "irregular load [ %s ]".
  void load(const char* path, bool irregular);
  void loadFileXaf(int bank);
  void loadFileXaf(int bank, const char* archivePath);
  void createSceneDatabaseBank(int bank);
  void createAnimDatabaseBank(int bank);
  void createPVODataBank(int bank);
  void createFNDataBank(int bank);
  // The number of names containing the pattern; the first (lowest bank,
  // then lowest index) goes to *bank and *index, the others are reported.
  int searchBankFile(const char* pattern, int* bank, int* index);
  // The same answers from a walk over every name of every bank, without the
  // banks' name indexes.
  int searchBankFilePlain(const char* pattern, int* bank, int* index);

  // Asynchronous loads. loadRequest(path): the first name of any bank that
  // contains the path is queued when it is not loaded (the walk ends at it
  // in every case); loadRequest(name, bank, index): that file when its
  // state is 0; loadRequestFileXaf: every file of the bank in state 0, in
  // order (the second form opens the archive first when the bank is
  // closed). A full queue refuses with a console line.
  void loadRequest(const char* path, bool irregular);
  void loadRequest(const char* name, int bank, int index);
  void loadRequestFileXaf(int bank);
  void loadRequestFileXaf(int bank, const char* archivePath);
  // The per-frame step; also the synchronous load's wait.
  void calc();
  // The completion of the head's read (inside FileManager::execute).
  static void procLoadEnd(void* buffer, vud::Long size, void* manager);
  // The reflected-object job: reads the record's bytes into its result.
  static void procPvoDeserialize(void* record, lumet::WorkerThread* worker);
  // True while files are queued or jobs run, and for five calls after.
  bool isLoading();
  // Cancels what is queued and running; true once everything has settled.
  // Poll it once a frame.
  bool stopLoad();
  // Finishes one background scene database per call (true) until none is
  // left, then the rest of the staged initialisation (false).
  bool isSetInitData();
  void setInitData();
  // Polls a list: frees the bytes of finished jobs, registers finished
  // objects, and moves a finished head to status 3; the jobs still running.
  int getInitEfo() { return pollList(KIND_EFO); }
  int getInitIxo() { return pollList(KIND_IXO); }
  int getInitPvo() { return pollList(KIND_PVO); }
  int getInitData() { return getInitEfo() + getInitIxo() + getInitPvo(); }
  // Finishes the first finished record of a list (true), or none (false).
  bool isSetInitEfo() { return initFirst(KIND_EFO); }
  bool isSetInitIxo() { return initFirst(KIND_IXO); }
  bool isSetInitPvo() { return initFirst(KIND_PVO); }
  // Finishes every finished record of a list and frees it; a record whose
  // job still runs stays, cancelled, until it ends.
  void setInitEfo() { initAll(KIND_EFO); }
  void setInitIxo() { initAll(KIND_IXO); }
  void setInitPvo() { initAll(KIND_PVO); }
  void setStatus(STATUS status) { m_eStatus = status; }
  // Drops the head as calc does once it is loaded.
  void setNextRequest();

  STATUS getStatus() const { return m_eStatus; }
  int getRequestCount() const { return m_iRequestNum; }
  const Request& getRequest(int i) const { return m_request[i]; }
  const Request& getCurrentRequest() const { return m_current; }
  int getWaitCount() const { return m_iWaitCount; }
  void setWaitCount(int frames) { m_iWaitCount = frames; }
  int getInitSetFlag() const { return m_iInitSetFlag; }
  void setInitSetFlag(int flag) { m_iInitSetFlag = flag; }
  // Records held in a list (running, finished or cancelled).
  int getLoadInfoNum(LOAD_KIND kind) const { return static_cast<int>(m_loadInfo[kind].size()); }
  // The file whose open or read failed last and the overlay frames left.
  const char* getErrorName() const { return m_errorName; }
  int getErrorFrames() const { return m_iErrorFrames; }

  // Lookups.
  // mode 0: on a miss one load, then as mode 1; mode 1: a miss says
  // "cannot find [ %s ]"; mode 2: silent.
  ov::_sSerial::_sSceneDatabase* getSceneDatabase(const char* path, int mode);
  // tries 0 allows two loads on a miss, 1 one, 2 none; then "cannot find".
  ixo::AnimDatabase* getAnimDatabase(const char* path, int tries);
  palvoren::Object* getPalvorenObject(const char* path, int tries);
  // The layout resource slot (the layout's data number); on a miss, unless
  // mode is 2, the bank file and the one before it are loaded; -1.
  int getFNDataNo(const char* path, int mode);
  int getFNNativeNo(const char* path, int mode);
  bool isSceneDatabase(const char* path);
  // A file pack's entry, or null.
  VRBPal::FileObject* getFileObject(int index, int bank);
  VRBPal::FileObject* getFileObject(const char* name, int bank);

  // Models from banks: 1 when the model was bound to a shape, else 0.
  int initModel(ov::_sStandardModel* model, const char* path, int shape);
  int initModel(ov::_sStandardModel* model, const char* path, const char* shapeName);
  int initModel(ov::_sStandardModel* model, int slot, int shape);
  int initModel(ov::_sStandardModel* model, int slot, const char* shapeName);

  // Unloading.
  void del(const char* path);
  void deleteFileXaf(int bank);
  void destroySceneDatabaseBank(int bank);
  void destroyAnimDatabaseBank(int bank);
  void destroyPVODataBank(int bank);
  void destroyFNDataBank(int bank);
  void setFlag(int bank, int index, int value);
  int getFlag(int bank, int index) const;
  // Per-file state, for the preload driver's guide swap.
  void setState(int bank, int index, int state) {
    if (validFile(bank, index)) m_iState[bank][index] = state;
  }

  // The resident list: set_CommonFlag marks (1) or clears (0) the fixed
  // list's files and returns the hit count of its last name; load_Common
  // loads the fixed start set.
  int set_CommonFlag(int value);
  void load_Common();

  // Fonts and the layout runtime, once, right after bank 0 is opened.
  void initFenwirthSystem();
  ov::_sFontManager* getFontManager() { return &m_fontManager; }
  ov::_sFontDatabase* getFontDatabase(int i) { return i >= 0 && i < kFontDatabaseNum ? &m_fontDatabase[i] : nullptr; }

  // Secondary operations.
  int setPVOData(palvoren::Object* object, const char* name);
  palvoren::Object* deserializePVObject(const char* name, int);
  palvoren::Object* deserializePVObject(int index, int bank);
  ov::_sSerial::_sSceneDatabase* createSceneDatabase(int index, int bank);
  ov::_sSerial::_sSceneDatabase* createSceneDatabase(int index, int bank, int slot);
  ov::_sSerial::_sSceneDatabase* createSceneDatabase(const char* name, int bank);
  ov::_sSerial::_sSceneDatabase* createSceneDatabase(const char* name, int bank, int slot);
  ixo::AnimDatabase* createAnimDatabase(int index, int bank);
  ixo::AnimDatabase* createAnimDatabase(const char* name, int bank);
  void destroySceneDatabase(const char* name);
  void destroySceneDatabase(int slot);
  void destroyAnimDatabase(const char* name);
  void destroyAnimDatabase(int id);
  void changeSceneDatabaseBank(int bank, const char* tail, const char* fileName);
  void draw() {}

  // State, for the asynchronous loads, debug tools and tests.
  static bool validBank(int bank) { return bank >= 0 && bank < kBankNum; }
  static bool validFile(int bank, int index) { return validBank(bank) && index >= 0 && index < kFileNum; }
  // Entries of the bank's name table (0 for a bank never opened).
  int getFileNum(int bank) const { return validBank(bank) ? m_iFileNum[bank] : 0; }
  const char* getName(int bank, int index) const { return validFile(bank, index) ? m_name[bank][index] : nullptr; }
  int getState(int bank, int index) const { return validFile(bank, index) ? m_iState[bank][index] : 0; }
  const char* getVolumeName(int bank) const { return validBank(bank) ? m_volumeName[bank] : nullptr; }
  brevo::VolumeXAF* getVolume(int bank) const { return validBank(bank) ? m_pVolume[bank] : nullptr; }
  VRBPal::FilePackObject* getFilePack(int bank) const { return validBank(bank) ? m_pFilePack[bank] : nullptr; }
  const ObjectSlot& getObjectSlot(int i) const { return m_objectSlot[i]; }
  const LayoutDataSlot& getLayoutDataSlot(int i) const { return m_dataSlot[i]; }
  const LayoutResourceSlot& getLayoutResourceSlot(int i) const { return m_resourceSlot[i]; }
  brevo::File* getFileHandle() const { return m_pFile; }
  // The first step of the shutdown: stops the file library's requests, so no
  // read happens after it, and waits for the background jobs.
  void destroyFileHandle();

  // The three name rules. Lengths are the characters before the first NUL
  // or line feed (patternLength gives them).
  static u32 patternLength(const char* text);
  static bool contains(const char* name, u32 nameLength, const char* pattern, u32 patternLength);
  static bool endsWith(const char* name, const char* path);
  static bool endsWith(const char* name, size_t nameLength, const char* path, size_t pathLength);

 private:
  // Applies the suffix rule to one bank file that is not loaded and returns
  // its new state.
  int loadBankFile(int bank, int index);
  // Unloads one loaded bank file by its suffix; `bankWide` selects the
  // rules of the bank-wide unloads.
  void unloadBankFile(int bank, int index, bool bankWide);
  // The suffix rules of one kind over a bank: every file not loaded (or,
  // unloading, every loaded non-resident file) whose suffix is one of the
  // kind's.
  void loadBankKind(int bank, const char* const* suffixes);
  void unloadBankKind(int bank, const char* const* suffixes);

  // The suffix rules on bytes in memory (the buffer stays the caller's).
  int makeSceneDatabase(const char* name, const void* buffer, u32 size);
  int makeAnimDatabase(const char* name, const void* buffer, u32 size);
  int makeObject(const char* name, const void* buffer, u32 size);
  // Takes the buffer into the first free layout slot; FILE_NONE (buffer
  // freed) when none is free.
  int storeLayout(int bank, int index, bool resource, u8* buffer, u32 size);

  // The queue.
  bool appendRequest(const char* name, int bank, int index);
  void startHead();
  // The head cannot be opened or read: said on the console and the overlay,
  // the file goes back to 0 and the head is dropped.
  void failHead(const char* what);
  void dropHead(int waitFrames);
  // Applies a completed read of the current request; the file's new state.
  int completeRead(u8* buffer, u32 size);
  bool startJob(LOAD_KIND kind, u8* buffer, u32 size);
  // The lists.
  int pollList(LOAD_KIND kind);
  bool initFirst(LOAD_KIND kind);
  void initAll(LOAD_KIND kind);
  // Finishes a record: claims its result (or discards it when cancelled)
  // and sets its file's state.
  void finishRecord(LoadInfo* info);
  int runningJobs() const;
  void cancelRecords();
  // Waits for every job and frees every record (shutdown).
  void releaseRecords();

  int loadSceneDatabase(int bank, int index);
  int loadAnimDatabase(int bank, int index);
  int loadObject(int bank, int index);
  int loadLayout(int bank, int index, bool resource);
  // Reads a file whole into the file handle's own buffer (getBuffer(),
  // getRealSize() bytes, until freeAuto); false, nothing held, when it
  // cannot be read.
  bool readAuto(const char* name);
  // A bank file that could not be read because its archive was cut short or
  // removed since the bank opened: said in one line naming the archive, the
  // bank and the file ("BANK:%s(%d) changed since it was opened, cannot read
  // [ %s ]"); true then, false (nothing said) for any other cause.
  bool sayIfChanged(const char* name);
  void freeAuto();
  // Reads a bank file whole into a new buffer of the engine allocator
  // (getSize() bytes); null when it cannot be read.
  u8* readWhole(const char* name, u32* size);
  // Destroys every layout instance built on the data chunk.
  void releaseInstancesOf(const u8* data);
  void freeDataSlot(int slot);
  void freeResourceSlot(int slot);
  void releaseSlots();
  bool setVolumeName(int bank, const char* firstEntry);
  void fillNameTable(int bank, char** list, u32 count);
  // Calls fn(bank, index) for every named entry of a bank with a volume
  // whose name contains the pattern, banks in order and each bank's entries
  // in table order, until fn returns false. `indexed` finds them through the
  // banks' name indexes, otherwise every name is examined.
  template <class Fn>
  void forEachContaining(const char* pattern, bool indexed, Fn fn);
  // The file-pack entry's bytes, or null.
  const VRBPal::FileObject* packEntry(int index, int bank, u32* size);

  brevo::VolumeXAF* m_pVolume[kBankNum];
  char m_volumeName[kBankNum][kNameSize];
  int m_bOpen[kBankNum];
  VRBPal::FilePackObject* m_pFilePack[kBankNum];
  int m_iFileNum[kBankNum];
  char m_name[kBankNum][kFileNum][kNameSize];
  u8 m_nameLength[kBankNum][kFileNum];  // characters before the first NUL or line feed
  BankNameIndex m_nameIndex[kBankNum];   // built when the bank opens
  static_assert(kFileNum <= 65536, "a name index lists entries as u16");
  int m_iState[kBankNum][kFileNum];
  int m_iResident[kBankNum][kFileNum];

  ObjectSlot m_objectSlot[kSlotNum];
  LayoutDataSlot m_dataSlot[kSlotNum];
  LayoutResourceSlot m_resourceSlot[kSlotNum];

  brevo::File* m_pFile;

  int m_iRequestNum;
  Request m_request[kRequestNum];
  Request m_current;
  STATUS m_eStatus;
  u8* m_pReadBuffer;
  std::vector<LoadInfo*> m_loadInfo[KIND_NUM];
  int m_iInitSetFlag;
  int m_iLingerCount;
  int m_iStopHoldCount;
  int m_iWaitCount;
  char m_errorName[kNameSize];
  int m_iErrorFrames;

  ov::_sFontManager m_fontManager;
  ov::_sFontDatabase m_fontDatabase[kFontDatabaseNum];
};

template <class Fn>
void vrbBankManager::forEachContaining(const char* pattern, bool indexed, Fn fn) {
  const u32 length = patternLength(pattern);
  for (int bank = 0; bank < kBankNum; ++bank) {
    if (m_pVolume[bank] == nullptr) continue;
    const auto visit = [&](int i) {
      return m_name[bank][i][0] == '\0' || !contains(m_name[bank][i], m_nameLength[bank][i], pattern, length) ||
             fn(bank, i);
    };
    const auto list = indexed ? m_nameIndex[bank].candidates(pattern, length) : std::nullopt;
    if (list) {
      for (const u16 i : *list) {
        if (!visit(i)) return;
      }
    } else {
      for (int i = 0; i < m_iFileNum[bank]; ++i) {
        if (!visit(i)) return;
      }
    }
  }
}

extern vrbBankManager* g_pBankManager;
// Selects background deserialization for the asynchronous loads; nothing
// changes it.
extern bool g_bBankModeDeserialize;
// The names of the bank ids (the last two entries null).
extern const char* BankIDName[15];

// Creates the manager in g_pBankManager, opens the banks and loads the start
// set (outside test mode also bank "COMMON", the resident list and bank
// "ARRANGE", and the preload driver g_pLoadRequest). Missing archives and
// fonts are reported and skipped.
void new_BankManager(bool testMode);
// Destroys the preload driver, stops the reads, clears the resident list,
// closes the banks and destroys the manager.
void delete_BankManager(bool);
// Gives the effect models of the two shadow lists their shadow states for
// the stage being played.
void setStateShadow_EffectModel();
// The loaded scene database of the same name as the buffer's, or null.
ov::_sSerial::_sSceneDatabase* gCheckExistCheckFromMemory(void* data, vud::Long size);
