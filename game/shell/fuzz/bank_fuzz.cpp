// Arbitrary bytes opened as a bank's archive: the name table built from the
// archive's list (names of any length and content), every file loaded by
// its suffix on the recording driver, the lookups by every name, by a tail
// of it and by the names' on-demand forms, then everything unloaded and the
// bank closed. Whatever an input loads must be gone after it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/platform/Platform.h"
#include "base/reflection/Object.h"
#include "engine/database/SceneDatabase.h"
#include "engine/database/fuzz/RecordingEngine.h"
#include "engine/runtime/Scene.h"
#include "game/shell/BankManager.h"
#include "testkit/TempDir.h"

namespace {

vrtest::TempDir* g_directory = nullptr;
vrbBankManager* g_banks = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Damaged files are reported by their readers; the run keeps quiet but
  // for what stops it.
  vud::Platform::setDiagnosisHandler([](vud::ErrorLevel level, const char* message) {
    if (level == vud::EL_FATAL) vud::defaultDiagnosisHandler(level, message);
  });
  vrfuzz::startRecordingEngine("1.5", "GL_ARB_vertex_buffer_object GL_ARB_texture_compression GL_ARB_multitexture");
  ov::_sScene::initialize();
  static vrtest::TempDir directory("bank_fuzz");
  g_directory = &directory;
  // One manager for the run: it starts the file library and its workers.
  g_banks = new vrbBankManager();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string archive = g_directory->write("f.xaf", std::vector<unsigned char>(data, data + size));
  if (archive.empty()) std::abort();
  constexpr int kBank = vrbBankManager::BANK_STAGE1;
  vrbBankManager& banks = *g_banks;
  if (banks.openFileXaf(kBank, archive.c_str())) {
    banks.load("", false);
    for (int i = 0; i < banks.getFileNum(kBank); ++i) {
      const std::string name = banks.getName(kBank, i);
      const std::string tail = name.size() > 6 ? name.substr(name.size() - 6) : name;
      for (const std::string& path : {name, tail}) {
        int bank = -1, index = -1;
        if (banks.searchBankFile(path.c_str(), &bank, &index) > 0 && banks.getName(bank, index)[0] == '\0') {
          std::abort();  // an empty entry never matches
        }
        banks.getSceneDatabase(path.c_str(), 2);
        banks.getPalvorenObject(path.c_str(), 2);
        banks.getFNNativeNo(path.c_str(), 2);
        banks.getFNDataNo(path.c_str(), 2);
      }
    }
    banks.del("");
    // The on-demand forms load the pairs again.
    for (int i = 0; i < banks.getFileNum(kBank); ++i) {
      const char* name = banks.getName(kBank, i);
      if (name[0] != '\0') banks.getFNDataNo(name, 0);
    }
    banks.closeFileXaf(kBank);
  }
  for (int i = 0; i < vrbBankManager::kSlotNum; ++i) {
    if (banks.getObjectSlot(i).name[0] != '\0' || banks.getLayoutDataSlot(i).pBuffer != nullptr ||
        banks.getLayoutResourceSlot(i).pBuffer != nullptr) {
      std::abort();  // closing the bank left something loaded
    }
  }
  ov::_sSerial::_sSceneDatabase::killAll();
  return 0;
}
