// The cue sheets' background loading, one sheet per completed read, the
// sheets that cannot be read, the load lists that cannot start, and the
// deletion of the sheets before shutdown.
#include <cstring>
#include <string>

#include "audio/frontend/tests/cue_rig.h"
#include "audio/middleware/cvfs.h"
#include "audio/middleware/lxci.h"
#include "audio/middleware/osqf.h"

namespace cue_load_test {

namespace {

using cuetest::Rig;

int loadedCount() {
  int n = 0;
  for (int sheet = 0; sheet < kCueSheetCount; sheet++) n += vrbAudio_check_csb_data(sheet) ? 1 : 0;
  return n;
}

std::vector<u8> presetBytes(s32 preset) {
  std::vector<u8> bytes(sizeof preset);
  std::memcpy(bytes.data(), &preset, sizeof preset);
  return bytes;
}

TEST(CueSheets, LoadInTheBackgroundOneSheetPerCompletedRead) {
  Rig rig;
  EXPECT_EQ(vexa::FxSlotProperty(0, 2), presetBytes(9));  // the front end's own preset

  // Nothing is loaded yet: a request is refused without a word.
  EXPECT_FALSE(vrbAudio_request_add_base(0x00000A00, 0, false));
  EXPECT_FALSE(vrbAudio_check_load_csb());

  EXPECT_TRUE(vrbAudioSetLoadList(0, 7));
  EXPECT_FALSE(vrbAudioSetLoadList(0, 7));  // one list at a time
  EXPECT_TRUE(vrbAudio_check_load_csb());
  std::vector<int> order;
  int frames = 0;
  while (vrbAudio_check_load_csb() && frames < 1000) {
    const int before = loadedCount();
    Rig::frame();
    frames++;
    ASSERT_LE(loadedCount() - before, 1) << "frame " << frames;
    for (int sheet = 0; sheet < kCueSheetCount; sheet++)
      if (vrbAudio_check_csb_data(sheet) && std::find(order.begin(), order.end(), sheet) == order.end())
        order.push_back(sheet);
  }
  std::vector<int> all(kCueSheetCount);
  for (int i = 0; i < kCueSheetCount; i++) all[static_cast<size_t>(i)] = i;
  EXPECT_EQ(order, all);
  EXPECT_EQ(frames, kCueSheetCount + 1);  // the first frame only starts a read
  for (const AUCuesheet& slot : test_sound->m_cuesheet) {
    EXPECT_EQ(slot.m_iParam[0], 0);
    EXPECT_EQ(slot.m_iParam[1], 7);
    EXPECT_EQ(slot.m_pBuffer, nullptr);
    EXPECT_EQ(slot.m_iBufferSize, 0);
  }
  EXPECT_EQ(vexa::FxSlotProperty(0, 2), presetBytes(3));  // every frame's preset
  EXPECT_TRUE(rig.console.lines().empty());
  EXPECT_TRUE(Rig::SynthErrors().empty());

  EXPECT_TRUE(vrbAudio_request_add_base(0x00000A00, 0, false));
}

// The "LX" device, except that the reads of one file end in the file
// system's error state.
struct FailingDevice {
  static inline const CVFS_DEVIF* lx = nullptr;
  static inline CVFS_DEVIF table;
  static inline std::string name;
  static inline void* handle = nullptr;
  static inline bool reading = false;

  static const CVFS_DEVIF* get() {
    lx = lxCiGetInterface();
    table = *lx;
    table.Open = [](const char* path, s32 attr, s32 mode) {
      void* h = lx->Open(path, attr, mode);
      if (std::strstr(path, name.c_str()) != nullptr) handle = h;
      return h;
    };
    table.ReqRd = [](void* h, s32 nsct, void* buf) {
      if (h == handle) reading = true;
      return lx->ReqRd(h, nsct, buf);
    };
    table.GetStat = [](void* h) { return h == handle && reading ? static_cast<s32>(CVFS_STAT_ERR) : lx->GetStat(h); };
    table.Close = [](void* h) {
      if (h == handle) handle = nullptr;
      lx->Close(h);
    };
    return &table;
  }
};

TEST(CueSheets, ASheetThatIsMissingOrFailsToReadIsPassedOver) {
  Rig rig({.missing = {3, 60}});
  FailingDevice::name = csb_data_table[7].name;
  cvFsAddDev("ERR", &FailingDevice::get);
  cvFsSetDefDev("ERR");
  const int frames = Rig::loadAll();
  cvFsSetDefDev("LX");

  EXPECT_LT(frames, 1000);
  EXPECT_TRUE(FailingDevice::reading);  // sheet 7 opened; its read failed
  for (int sheet = 0; sheet < kCueSheetCount; sheet++)
    EXPECT_EQ(vrbAudio_check_csb_data(sheet), sheet != 3 && sheet != 7 && sheet != 60) << sheet;
  for (const char* name : {"JA_ELP_SP.csb", "JA_MAN_GUNSTAND.csb", "JD_COLLECT.csb"})
    EXPECT_TRUE(rig.console.contains(std::string("not found ") + name)) << name;
  EXPECT_EQ(test_sound->m_cuesheet[7].m_pBuffer, nullptr);  // the failed read's buffer is freed

  rig.console.clear();
  EXPECT_FALSE(vrbAudio_request_add_base(0x00000300, 0, false));
  EXPECT_TRUE(rig.console.lines().empty());
}

TEST(CueSheets, ListsAndNamesThatCannotLoad) {
  Rig rig;
  EXPECT_FALSE(vrbAudioSetLoadList(1, 0));  // only list 0 exists
  EXPECT_FALSE(vrbAudioSetLoadList(-1, 0));
  const s32 empty[] = {-1};
  EXPECT_FALSE(test_sound->setLoadList(empty, 0, 0));
  EXPECT_FALSE(vrbAudio_check_load_csb());

  // A name the slot cannot hold is refused, never cut to another file's.
  AUCuesheet slot;
  _osq_fs* fs = reinterpret_cast<_osq_fs*>(&slot);
  EXPECT_FALSE(slot.load_file_csb(fs, std::string(AUCuesheet::kNameSize, 'a').c_str()));
  EXPECT_EQ(fs, nullptr);
  EXPECT_TRUE(rig.console.contains("file name too long"));
  EXPECT_TRUE(slot.load_file_csb(fs, std::string(csb_data_table[0].name).c_str()));
  ASSERT_NE(fs, nullptr);
  OSQF_Close(fs);
  slot.clear();

  // Without the front end there is nothing to load or to wait for.
  vrbAudioFinish();
  EXPECT_FALSE(vrbAudioSetLoadList(0, 0));
  EXPECT_FALSE(vrbAudio_check_load_csb());
  EXPECT_EQ(vrbAudio_delete_csb_data(), 1);
}

TEST(CueSheets, DeletionWaitsForTheVoicesAndForTheReadInProgress) {
  Rig rig;
  Rig::loadAll();
  ASSERT_TRUE(vrbAudio_request_add_base(0x00000A40, 0, false));  // a looping cue
  Rig::frame();
  ASSERT_EQ(orvAu_GetNumPlayingVoice_TALLFORGE(), 1);

  EXPECT_EQ(vrbAudio_delete_csb_data(), 0);  // stopped, but its voice still ends
  EXPECT_EQ(loadedCount(), kCueSheetCount);
  rig.settle();
  EXPECT_EQ(orvAu_GetNumPlayingVoice_TALLFORGE(), 0);
  EXPECT_EQ(vrbAudio_delete_csb_data(), 1);
  EXPECT_EQ(loadedCount(), 0);

  // A read in progress: the list is dropped, the read completes and its
  // sheet goes with the next call.
  ASSERT_TRUE(vrbAudioSetLoadList(0, 0));
  Rig::frame();
  ASSERT_NE(test_sound->m_pLoadFs, nullptr);
  EXPECT_EQ(vrbAudio_delete_csb_data(), 0);
  EXPECT_EQ(test_sound->m_pLoadList, nullptr);
  EXPECT_TRUE(vrbAudio_check_load_csb());
  Rig::frame();
  EXPECT_FALSE(vrbAudio_check_load_csb());
  EXPECT_EQ(loadedCount(), 1);
  EXPECT_EQ(vrbAudio_delete_csb_data(), 1);
  EXPECT_EQ(loadedCount(), 0);
  EXPECT_TRUE(rig.console.lines().empty());
}

}  // namespace

}  // namespace cue_load_test
