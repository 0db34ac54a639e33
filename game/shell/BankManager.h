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
// Failures go to the game's console (g_dbgConsole) in the messages the rest
// of the game knows ("BANK:cannot open %s(%d)", "cannot find [ %s ]", ...);
// nothing is thrown. Capacities are fixed: 1024 files a bank, full names of
// at most 254 characters, 1024 slots of each kind. Archive entries beyond
// them and loads that find every slot taken are refused with a console line
// and leave the file unloaded.
//
// Thread rules: main thread only.
#pragma once

#include <cstddef>

#include "base/platform/Types.h"
// Before the GL headers the font manager brings: their X11 macros (None)
// would clash with the vertex formats' names.
#include "engine/math/Vertex.h"
#include "engine/text/FontDatabase.h"
#include "engine/text/FontManager.h"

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
  // The first step of the shutdown: no read happens after it.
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

  int loadSceneDatabase(int bank, int index);
  int loadAnimDatabase(int bank, int index);
  int loadObject(int bank, int index);
  int loadLayout(int bank, int index, bool resource);
  // Reads a file whole into the file handle's own buffer (getBuffer(),
  // getRealSize() bytes, until freeAuto); false, nothing held, when it
  // cannot be read.
  bool readAuto(const char* name);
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
  // The file-pack entry's bytes, or null.
  const VRBPal::FileObject* packEntry(int index, int bank, u32* size);

  brevo::VolumeXAF* m_pVolume[kBankNum];
  char m_volumeName[kBankNum][kNameSize];
  int m_bOpen[kBankNum];
  VRBPal::FilePackObject* m_pFilePack[kBankNum];
  int m_iFileNum[kBankNum];
  char m_name[kBankNum][kFileNum][kNameSize];
  u8 m_nameLength[kBankNum][kFileNum];  // characters before the first NUL or line feed
  int m_iState[kBankNum][kFileNum];
  int m_iResident[kBankNum][kFileNum];

  ObjectSlot m_objectSlot[kSlotNum];
  LayoutDataSlot m_dataSlot[kSlotNum];
  LayoutResourceSlot m_resourceSlot[kSlotNum];

  brevo::File* m_pFile;
  ov::_sFontManager m_fontManager;
  ov::_sFontDatabase m_fontDatabase[kFontDatabaseNum];
};

extern vrbBankManager* g_pBankManager;
// Selects background deserialization for the asynchronous loads; nothing
// changes it.
extern bool g_bBankModeDeserialize;
// The names of the bank ids (the last two entries null).
extern const char* BankIDName[15];

// Creates the manager in g_pBankManager, opens the banks and loads the start
// set (outside test mode also bank "COMMON", the resident list and bank
// "ARRANGE"). Missing archives and fonts are reported and skipped.
void new_BankManager(bool testMode);
// Clears the resident list, closes the banks and destroys the manager.
void delete_BankManager(bool);
// The loaded scene database of the same name as the buffer's, or null.
ov::_sSerial::_sSceneDatabase* gCheckExistCheckFromMemory(void* data, vud::Long size);
