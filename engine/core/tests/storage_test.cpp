/*
 * Checks the storage helpers, from splitting a path to reading a file. The path tests work on
 * strings alone, the prefix test changes static state of _sStorage and puts it back, and the file
 * tests read real files in a temporary directory. Where a message is expected, the console capture
 * is created before the call that prints it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

#include "testkit/TempDir.h"
#include "engine/core/Storage.h"
#include "engine/core/tests/ConsoleCapture.h"

namespace storage_test {

namespace {

using ov::_sFileInfo;
using ov::_sStorage;

TEST(StoragePaths, FileNameAndPathSplitAtTheLastSeparator) {
  struct Case {
    const char* path;
    const char* fileName;
    const char* directory;
  };
  const Case cases[] = {
      {"dir/sub/file.ext", "file.ext", "dir/sub/"},
      {"file.ext", "file.ext", ""},
      {"dir\\sub\\file.ext", "file.ext", "dir\\sub\\"},
      {"dir/sub\\file.ext", "file.ext", "dir/sub\\"},
      {"dir\\sub/file.ext", "file.ext", "dir\\sub/"},
      {"dir/", "", "dir/"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    // The buffer starts with text in it, so an empty result has to be written by the call. The
    // directory keeps its last separator, which means directory and file name joined give the path
    // again: "dir/" splits into "dir/" and "".
    char out[64] = "garbage";
    EXPECT_TRUE(_sStorage::getFileName(out, sizeof out, c.path)) << c.path;
    EXPECT_STREQ(out, c.fileName) << c.path;
    EXPECT_TRUE(_sStorage::getPath(out, sizeof out, c.path)) << c.path;
    EXPECT_STREQ(out, c.directory) << c.path;
  }
}

TEST(StoragePaths, ResultsThatDoNotFitAreRefusedAndSaySo) {
  vrtest::ConsoleCapture console;
  char out[8];
  // No terminator is left in the buffer, so the empty string read back must come from the refused
  // call itself.
  std::memset(out, '#', sizeof out);
  EXPECT_FALSE(_sStorage::getFileName(out, 8, "dir/longname.ext"));
  EXPECT_STREQ(out, "");
  EXPECT_FALSE(_sStorage::getPath(out, 8, "directory/x"));
  EXPECT_STREQ(out, "");
  EXPECT_TRUE(_sStorage::getFileName(out, 8, "d/1234567"));  // seven characters fit
  EXPECT_STREQ(out, "1234567");
  // Eight characters need nine bytes with the terminator, one more than the buffer has.
  EXPECT_FALSE(_sStorage::createFullPathFileName(out, 8, "12345678"));
  EXPECT_TRUE(console.contains("[_sStorage] getFileName: name too long"));
  EXPECT_TRUE(console.contains("[_sStorage] createFullPathFileName: name too long"));
}

// The storage takes its work directory through a function, not as a string, so the test keeps the
// value here for testWorkDirectory to return.
const char* g_workDirectory = nullptr;
const char* testWorkDirectory() { return g_workDirectory; }

// Puts the empty prefix back whatever a test did to it.
struct PrefixGuard {
  // As a destructor this runs however the test ends. Otherwise "/opt/game/data/" would stay in the
  // static prefix for the tests that follow.
  ~PrefixGuard() {
    _sStorage::g_current_dir[0] = '\0';
    _sStorage::setWorkDirectorySource(nullptr);
  }
};

TEST(StoragePrefix, ChangeDirectoryBuildsThePrefixThatNamesGetInFront) {
  PrefixGuard guard;
  char out[_sStorage::kPathSize];
  EXPECT_TRUE(_sStorage::createFullPathFileName(out, sizeof out, "a.bin"));
  EXPECT_STREQ(out, "a.bin");  // empty prefix: names used unchanged

  {
    vrtest::ConsoleCapture console;
    // Without a source for the work directory the change is refused, and the prefix stays empty.
    EXPECT_FALSE(_sStorage::changeDirectory("data"));
    EXPECT_TRUE(console.contains("no work directory"));
    EXPECT_STREQ(_sStorage::getDirectory(), "");
  }

  g_workDirectory = "/opt/game";
  _sStorage::setWorkDirectorySource(&testWorkDirectory);
  EXPECT_TRUE(_sStorage::changeDirectory("data"));
  EXPECT_STREQ(_sStorage::getDirectory(), "/opt/game/data/");
  EXPECT_TRUE(_sStorage::createFullPathFileName(out, sizeof out, "a.bin"));
  EXPECT_STREQ(out, "/opt/game/data/a.bin");

  // The name alone fills kPathSize, leaving no byte for a terminator. The refused change must keep
  // the earlier prefix, and the refused open must leave a null file pointer.
  std::string huge(_sStorage::kPathSize, 'd');
  vrtest::ConsoleCapture console;
  EXPECT_FALSE(_sStorage::changeDirectory(huge.c_str()));
  EXPECT_STREQ(_sStorage::getDirectory(), "/opt/game/data/");
  EXPECT_FALSE(_sStorage::existFile(huge.c_str()));
  _sFileInfo info;
  EXPECT_FALSE(_sStorage::openFile(huge.c_str(), &info));
  EXPECT_EQ(info.fp, nullptr);
  EXPECT_TRUE(console.contains("too long"));
}

TEST(StorageFiles, ReadsExactLengthsAndKeepsThePositionAcrossGetFileSize) {
  vrtest::TempDir dir;
  // Each byte equals its offset, so the first byte of a read tells where it began: after 4 bytes
  // the next read has to start with 4.
  dir.write("ten.bin", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  dir.write("empty.bin", {});
  const std::string path = dir.file("ten.bin");

  EXPECT_TRUE(_sStorage::existFile(path.c_str()));
  EXPECT_FALSE(_sStorage::existFile(dir.file("missing.bin").c_str()));

  _sFileInfo info;
  ASSERT_TRUE(_sStorage::openFile(path.c_str(), &info));
  u8 buffer[16] = {};
  EXPECT_EQ(_sStorage::readFile(&info, buffer, 4), 4u);
  EXPECT_EQ(buffer[3], 3);
  EXPECT_EQ(_sStorage::getFileSize(&info), 10u);
  EXPECT_EQ(_sStorage::readFile(&info, buffer, 2), 2u);
  EXPECT_EQ(buffer[0], 4);  // still reading where it was before the size was taken
  // A request for more than remains gives 0, not the 4 bytes that were there.
  EXPECT_EQ(_sStorage::readFile(&info, buffer, 5), 0u);  // four remain
  _sStorage::closeFile(&info);
  EXPECT_EQ(info.fp, nullptr);
  _sStorage::closeFile(&info);  // closing twice is harmless

  EXPECT_EQ(_sStorage::readFile(&info, buffer, 1), 0u);  // closed
  EXPECT_EQ(_sStorage::getFileSize(&info), 0u);

  ASSERT_TRUE(_sStorage::openFile(dir.file("empty.bin").c_str(), &info));
  // An empty file opens normally and has size 0, the same answer a closed handle gives, so the
  // size alone does not tell the two apart.
  EXPECT_EQ(_sStorage::getFileSize(&info), 0u);
  EXPECT_EQ(_sStorage::readFile(&info, buffer, 1), 0u);
  _sStorage::closeFile(&info);

  EXPECT_FALSE(_sStorage::openFile(dir.file("missing.bin").c_str(), &info));
  EXPECT_EQ(info.fp, nullptr);
}

// The file is 4 GiB and 5 bytes long. Cut to 32 bits its size would read as a believable 5, so the
// call must answer 0 and print the full number. Opening such a file still succeeds.
TEST(StorageFiles, SizesPast32BitsAreRefused) {
  vrtest::TempDir dir;
  dir.write("huge.bin", {});
  const std::string path = dir.file("huge.bin");
  // A sparse file: no blocks are written.
  ASSERT_EQ(truncate(path.c_str(), 0x100000000LL + 5), 0);
  vrtest::ConsoleCapture console;
  _sFileInfo info;
  ASSERT_TRUE(_sStorage::openFile(path.c_str(), &info));
  EXPECT_EQ(_sStorage::getFileSize(&info), 0u);
  _sStorage::closeFile(&info);
  EXPECT_TRUE(console.contains("[_sStorage] getFileSize: 4294967301 bytes is too large."));
}

}  // namespace

}  // namespace storage_test
