/*
 * Checks how the file manager picks a device from a name, hands out handles and reports errors,
 * first over fake devices and then over the memory file device. A fake stores the path it was
 * opened with, so a test can see both which device was chosen and what was left of the name. The
 * fixture gathers error texts in order, and the tests compare the exact text, whose number tells
 * apart the checks within one function.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/middleware/cvfs.h"
#include "audio/middleware/mfci.h"

namespace cvfs_test {

namespace {

// A device that records the paths it is asked to open.
template <int kId>
struct FakeDev {
  // Static members of a template exist once per kId, so Host and Memo record their paths
  // separately.
  static inline std::string last_path;
  static inline int handles = 0;
  static void* Open(const char* path, s32, s32) {
    last_path = path;
    // The handle is a running number made into a pointer. It starts at 1 so that it is never null,
    // and it must not be dereferenced.
    return reinterpret_cast<void*>((intptr_t)(++handles));
  }
  static void Close(void*) {}
  static const CVFS_DEVIF* GetIf() {
    static const CVFS_DEVIF vtbl = [] {
      // Value initialisation leaves the other slots null, which MissingSlotsAndBadHandles depends
      // on.
      CVFS_DEVIF v{};
      v.Open = Open;
      v.Close = Close;
      return v;
    }();
    return &vtbl;
  }
};
using Host = FakeDev<0>;
using Memo = FakeDev<1>;

struct CvFsFixture : ::testing::Test {
  void SetUp() override {
    cvFsInit();
    cvFsEntryErrFunc([](void* obj, const char* text, void*) { static_cast<CvFsFixture*>(obj)->errors.push_back(text); },
                     this);
  }
  void TearDown() override {
    cvFsFinish();
    // The callback holds a pointer to this fixture, so it is removed before the fixture goes away,
    // but after cvFsFinish so that reports made there still have a receiver.
    cvFsEntryErrFunc(nullptr, nullptr);
  }
  std::string lastError() const { return errors.empty() ? "" : errors.back(); }
  std::vector<std::string> errors;
};

TEST_F(CvFsFixture, NamesSplitIntoDeviceAndPath) {
  cvFsAddDev("host", Host::GetIf);
  cvFsAddDev("MEMO", Memo::GetIf);
  cvFsSetDefDev("host");
  EXPECT_STREQ(cvFsGetDefDev(), "HOST");
  // The longest accepted name and one character more. Both strings must outlive the table below,
  // which keeps their c_str pointers.
  const std::string long_ok(CVFS_MAX_PATH, 'a'), too_long(CVFS_MAX_PATH + 1, 'a');
  struct Case {
    const char* name;
    int device;  // 0 host, 1 memo, -1 refused
    std::string path;
  } cases[] = {
      {"memo:data/a.osq", 1, "data/a.osq"},  // device names ignore case
      {"ME:data/b", 1, "data/b"},            // a prefix finds the device
      {"X:file", 0, "X:file"},               // a drive letter stays in the path
      {"XYZ:file", 0, "XYZ:file"},           // unknown device: the default one
      {"plain/name", 0, "plain/name"},
      {":rooted", 0, "rooted"},
      {long_ok.c_str(), 0, long_ok},
      {"memo:", -1, ""},
      {nullptr, -1, ""},
      {too_long.c_str(), -1, ""},
  };
  for (const Case& c : cases) {
    // Both paths are cleared so that one left by an earlier case cannot satisfy this one.
    Host::last_path = Memo::last_path = "";
    errors.clear();
    CVFS fs = cvFsOpen(c.name, 0, 0);
    if (c.device < 0) {
      EXPECT_EQ(fs, nullptr);
      EXPECT_EQ(lastError(), "cvFsOpen #1:illegal file name");
      continue;
    }
    ASSERT_NE(fs, nullptr) << c.name;
    EXPECT_EQ(c.device == 0 ? Host::last_path : Memo::last_path, c.path) << c.name;
    EXPECT_STREQ(cvFsGetDevName(fs), c.device == 0 ? "HOST" : "MEMO");
    cvFsClose(fs);
    EXPECT_TRUE(errors.empty()) << lastError();
  }
}

TEST_F(CvFsFixture, DevicesAndDefaults) {
  EXPECT_EQ(cvFsOpen("plain", 0, 0), nullptr);
  EXPECT_EQ(lastError(), "cvFsOpen #4:device not found");
  cvFsSetDefDev("NONE");
  EXPECT_EQ(lastError(), "cvFsSetDefDev #2:unknown device name");

  cvFsAddDev("HOST", Host::GetIf);
  cvFsAddDev("host", Host::GetIf);  // the same device again
  // Neither this nor the repeated name may take an entry: after one delete, even the prefix H must
  // find nothing, and it would match a leftover HO.
  cvFsAddDev("HO", Host::GetIf);    // a prefix of a registered name
  cvFsDelDev("HOST");
  EXPECT_EQ(cvFsIsExistDevice("HOST"), 0);
  EXPECT_EQ(cvFsIsExistDevice("H"), 0);

  char name[16];
  for (int i = 0; i < CVFS_MAX_DEVICE; i++) {
    // Two digits keep the names the same length, so that none is a prefix of another, as D1 would
    // be of D10.
    std::snprintf(name, sizeof name, "D%02d", i);
    cvFsAddDev(name, Memo::GetIf);
  }
  // The two errors are those from the start of the test, so every add in the loop succeeded and
  // the delete above really freed its entry.
  EXPECT_TRUE(errors.size() == 2);
  cvFsAddDev("EXTRA", Memo::GetIf);
  EXPECT_EQ(lastError(), "cvFsAddDev #3:can not add device");
  // The table is still full, so these two texts show that the arguments are checked before a free
  // entry is looked for.
  cvFsAddDev("", Memo::GetIf);
  EXPECT_EQ(lastError(), "cvFsAddDev #1:illegal device name");
  cvFsAddDev("Y", nullptr);
  EXPECT_EQ(lastError(), "cvFsAddDev #2:illegal I/F func name");
}

TEST_F(CvFsFixture, FortyHandlesThenRefusal) {
  cvFsAddDev("HOST", Host::GetIf);
  cvFsSetDefDev("HOST");
  std::vector<CVFS> open;
  for (int i = 0; i < CVFS_MAX_HANDLE; i++) {
    open.push_back(cvFsOpen("f", 0, 0));
    ASSERT_NE(open.back(), nullptr);
  }
  EXPECT_EQ(cvFsOpen("f", 0, 0), nullptr);
  EXPECT_EQ(lastError(), "cvFsOpen #3:can not allocate handle");
  for (CVFS fs : open) cvFsClose(fs);
  EXPECT_NE(cvFsOpen("f", 0, 0), nullptr);  // closed handles are free again
}

TEST_F(CvFsFixture, MissingSlotsAndBadHandles) {
  cvFsAddDev("HOST", Host::GetIf);
  cvFsSetDefDev("HOST");
  EXPECT_EQ(cvFsGetStat(nullptr), CVFS_STAT_ERR);
  EXPECT_EQ(lastError(), "cvFsGetStat #1:handle error");
  CVFS fs = cvFsOpen("f", 0, 0);
  u8 buf[2048];
  EXPECT_EQ(cvFsReqRd(fs, 1, buf), 0);
  EXPECT_EQ(lastError(), "cvFsReqRd #2:vtbl error");
  // Without a device function to ask, the manager answers by itself: error status, the largest s32
  // as the size, and opened.
  EXPECT_EQ(cvFsGetStat(fs), CVFS_STAT_ERR);
  EXPECT_EQ(cvFsGetFileSizeByHndl(fs), 2147483647);
  EXPECT_EQ(cvFsIsFileOpened(fs), 1);
  cvFsSetSctLen(nullptr, 4096);
  EXPECT_EQ(lastError(), "cvFsSetSctLen #3:handle error");
  EXPECT_EQ(cvFsGetFileSize("f"), 0);
  EXPECT_EQ(lastError(), "cvFsGetFileSize #4:vtbl error");
  // A null name means the default device, which exists but lacks the function; an unknown name
  // fails earlier, at the lookup.
  EXPECT_EQ(cvFsGetFreeSize(nullptr), 0);
  EXPECT_EQ(lastError(), "cvFsGetFreeSize #6:vtbl error");
  EXPECT_EQ(cvFsGetFreeSize("NOPE"), 0);
  EXPECT_EQ(lastError(), "cvFsGetFreeSize #5:device not found");
  cvFsClose(fs);
  cvFsClose(fs);  // stale
  EXPECT_EQ(lastError(), "cvFsClose #1:handle error");
  cvFsSetDefDev("");
  EXPECT_EQ(cvFsGetFileSize("f"), 0);
  EXPECT_EQ(lastError(), "cvFsGetFileSize #3:device not found");
}

// A memory file named after a buffer's address.
std::string MemName(const void* p, u32 size, int digits = 16) {
  char name[64];
  // The width is a minimum filled with zeros, and both numbers are hexadecimal: 256 bytes with 16
  // digits gives 16 + 1 + 3 = 20 characters.
  std::snprintf(name, sizeof name, "%0*llx.%x", digits, (unsigned long long)(uintptr_t)p, size);
  return name;
}

TEST_F(CvFsFixture, MemoryFilesNameWholeAddresses) {
  cvFsAddDev("MFS", mfCiGetInterface);
  std::vector<u8> block(256);
  for (size_t i = 0; i < block.size(); i++) block[i] = (u8)(i + 1);
  // Sixteen address digits: wider than a 32-bit address allows.
  std::string name = "MFS:" + MemName(block.data(), 256);
  ASSERT_GT(name.size() - 4, 17u);
  CVFS fs = cvFsOpen(name.c_str(), 0, 0);
  ASSERT_NE(fs, nullptr) << lastError();
  EXPECT_EQ(cvFsGetFileSizeByHndl(fs), 256);
  EXPECT_EQ(cvFsSeek(fs, 0, CVFS_SEEK_END), 1);
  cvFsSeek(fs, 0, CVFS_SEEK_SET);
  std::vector<u8> out(2048, 0xAA);
  // Four sectors are asked for but the 256 bytes fill only part of one, so one is granted. That
  // matters because the buffer holds a single sector.
  EXPECT_EQ(cvFsReqRd(fs, 4, out.data()), 1);
  EXPECT_EQ(cvFsGetStat(fs), CVFS_STAT_COMPLETE);
  EXPECT_EQ(cvFsGetNumTr(fs), 2048);
  EXPECT_EQ(std::memcmp(out.data(), block.data(), 256), 0);
  for (size_t i = 256; i < out.size(); i++) ASSERT_EQ(out[i], 0) << i;
  EXPECT_EQ(cvFsReqRd(fs, 1, out.data()), 0);  // at the end
  cvFsClose(fs);

  struct Case { std::string name; s32 size; } sizes[] = {
      {"MFS:" + MemName(block.data(), 0x1400, 1), 0x1400},  // short forms too
      {"MFS:1000-100", 256},                                // any separator
      {"MFS:abcdef", 0},
  };
  for (const Case& c : sizes) EXPECT_EQ(cvFsGetFileSize(c.name.c_str()), c.size) << c.name;

  errors.clear();
  // One more address digit makes 21 characters, where 20 were accepted above. A single failed open
  // gives two reports, the device's first and the manager's last.
  EXPECT_EQ(cvFsOpen(("MFS:" + MemName(block.data(), 256, 17)).c_str(), 0, 0), nullptr);
  EXPECT_EQ(errors.front(), "E01100304:fname is too long.(mfCiOpen)");
  EXPECT_EQ(lastError(), "cvFsOpen #6:can not open file");
}

}  // namespace

}  // namespace cvfs_test
