// The volume table, path splitting and the plain volume's files.
#include <cstring>
#include <string>
#include <vector>

#include "audio/middleware/orv_err.h"

#include "base/files/File.h"
#include "base/files/FileManager.h"
#include "base/files/VolumeISO.h"
#include "base/files/tests/FilesTest.h"
#include "testkit/CaptureOutput.h"

namespace brevo::test {

namespace manager_test {
namespace {

TEST(FileManagerPaths, SplitPath) {
  // Together with the terminator this fills the 255 bytes of the local path exactly.
  const std::string long254(254, 'p');
  struct Case {
    std::string path;
    bool named;
    const char* volume;
    std::string local;
  } cases[] = {
      {"stage1:stage1/anim/enemy/dra/kw_dra_attack01.ixo", true, "stage1", "stage1/anim/enemy/dra/kw_dra_attack01.ixo"},
      {"data/a.bin", false, "", "data/a.bin"},
      {":a.bin", true, "", "a.bin"},                       // the empty volume
      {"C:dir/a.bin", false, "", "C:dir/a.bin"},           // a drive letter
      {"z:a", false, "", "z:a"},
      {"1:a", true, "1", "a"},                             // not a letter: a volume
      {"MFS:1000.100", false, "", "MFS:1000.100"},         // memory files keep their prefix
      {"MFSX:a", true, "MFSX", "a"},
      {"abcdefghijklmn:a", true, "abcdefghijklmn", "a"},   // 14 characters: the longest name
      {"abcdefghijklmno:a", false, "", "abcdefghijklmno:a"},  // colon past the name limit
      {"stage1:" + long254 + "xyz", true, "stage1", long254},  // cut to 254
  };
  for (const Case& c : cases) {
    char volume[16];
    char local[255];
    // Filling the buffer first proves that a terminator is written in every case, also when no
    // volume is named and the result must be an empty string.
    std::memset(volume, 'x', sizeof(volume));
    // The limits include the terminator: 15 allows a name of 14 characters, 255 a local path of
    // 254. A longer name makes the whole text a local path, whereas a longer local path is cut and
    // still accepted.
    EXPECT_EQ(FileManager::splitPath(c.path.c_str(), volume, local, 15, 255), c.named) << c.path;
    EXPECT_STREQ(volume, c.volume) << c.path;
    EXPECT_EQ(std::string(local), c.local) << c.path;
  }
}

class FileManagerTest : public FilesTest {};

TEST_F(FileManagerTest, CreateWithoutPoolOrWorkersReturnsTheExistingManager) {
  FileManager* existing = manager();
  EXPECT_EQ(FileManager::create(nullptr, 0, nullptr), existing);
  FileManager::destroy();
  EXPECT_EQ(FileManager::create(nullptr, 0, nullptr), nullptr);
  // Asking without a pool or workers created nothing above; this leaves a manager in place again
  // for TearDown to end.
  ASSERT_NE(FileManager::create(nullptr, 1, nullptr), nullptr);
}

TEST_F(FileManagerTest, TheAudioKitReportsThroughTheDiagnosis) {
  // The reported text has no line end of its own, so the match also shows that one is added.
  const std::string out = vrtest::captureStderr([] { ORVERR_CallErr("E0000 kit report"); });
  EXPECT_NE(out.find("E0000 kit report\n"), std::string::npos) << out;
}

TEST_F(FileManagerTest, RegisterVolumeRefusals) {
  VolumeISO volumes[16];
  for (VolumeISO& v : volumes) ASSERT_TRUE(v.open("", 2048));
  // One slot is taken from the start by the plain volume, which leaves 15 for the test.
  EXPECT_EQ(manager()->getVolumeCount(), 1u);  // "ISO"
  // The order matters: the name of fifteen characters must be accepted before the next row can be
  // refused as its duplicate. Sixteen characters are too many.
  struct Case {
    Volume* volume;
    const char* name;
    bool ok;
  } cases[] = {
      {nullptr, "null", false},
      {&volumes[0], "", false},
      {&volumes[0], nullptr, false},
      {&volumes[0], "sixteen_chars_xx", false},
      {&volumes[0], "fifteen_chars_x", true},
      {&volumes[1], "fifteen_chars_x", false},  // duplicate
      {&volumes[1], "ISO", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(manager()->registerVolume(c.volume, c.name), c.ok) << (c.name ? c.name : "(null)");
  }
  // Fill the table: 16 slots, "ISO" and one taken.
  for (int i = 1; i < 15; ++i) {
    // Fourteen more names fill the table: "ISO", the one accepted above and v1 to v14 make 16.
    EXPECT_TRUE(manager()->registerVolume(&volumes[i], ("v" + std::to_string(i)).c_str())) << i;
  }
  EXPECT_EQ(manager()->getVolumeCount(), 16u);
  EXPECT_FALSE(manager()->registerVolume(&volumes[15], "one_too_many"));
  EXPECT_EQ(manager()->getVolumeCount(), 16u);
  // Unregistering hands back the pointer that was registered. The volumes are locals, so their
  // entries are removed before they go out of scope; the manager lives on until TearDown.
  for (int i = 1; i < 15; ++i) EXPECT_EQ(manager()->unregisterVolume(("v" + std::to_string(i)).c_str()), &volumes[i]);
  EXPECT_EQ(manager()->unregisterVolume("fifteen_chars_x"), &volumes[0]);
}

TEST_F(FileManagerTest, UnregisterAndDefaultVolume) {
  m_dir.write("a.bin", vrtest::random(100, 1));
  const std::string plainPath = m_dir.file("a.bin");
  VolumeISO second;
  ASSERT_TRUE(second.open("", 2048));
  ASSERT_TRUE(manager()->registerVolume(&second, "disk"));

  // The built-in volume cannot be removed: the call returns null and the next line still finds it.
  EXPECT_EQ(manager()->unregisterVolume("ISO"), nullptr);
  EXPECT_NE(manager()->searchVolume("ISO"), nullptr);
  EXPECT_EQ(manager()->unregisterVolume("unknown"), nullptr);
  // A refused name leaves the default as it was, which the first open below confirms.
  EXPECT_FALSE(manager()->setDefaultVolume("unknown"));

  File file;
  EXPECT_TRUE(file.open(plainPath.c_str(), false));             // default "ISO"
  EXPECT_TRUE(file.open(("disk:" + plainPath).c_str(), false));  // by name
  EXPECT_FALSE(file.open(("nodisk:" + plainPath).c_str(), false));
  // The file was open from the line before the failed call, so a failed open also gives up what
  // was open earlier.
  EXPECT_EQ(file.getState(), File::STATE_CLOSED);
  // A leading colon names the volume "", and since registerVolume refuses an empty name, the
  // lookup cannot succeed.
  EXPECT_FALSE(file.open((":" + plainPath).c_str(), false));  // the empty volume

  ASSERT_TRUE(manager()->setDefaultVolume("disk"));
  EXPECT_TRUE(file.open(plainPath.c_str(), false));
  file.close();
  EXPECT_EQ(manager()->unregisterVolume("disk"), &second);
  // The default pointed at the emptied slot: paths without a volume fail.
  EXPECT_FALSE(file.open(plainPath.c_str(), false));
  EXPECT_TRUE(file.open(("ISO:" + plainPath).c_str(), false));
}

TEST_F(FileManagerTest, HundredByteFileSizesAndLoads) {
  const Bytes content = vrtest::random(100, 2);
  m_dir.write("hundred.bin", content);
  const std::string path = m_dir.file("hundred.bin");

  File file;
  ASSERT_TRUE(file.open(path.c_str(), false));
  // The size is rounded up to whole sectors of 2048 bytes, while the real size keeps the 100 bytes
  // of the host file.
  EXPECT_EQ(file.getSize(), 2048);
  EXPECT_EQ(file.getRealSize(), 100);
  EXPECT_NE(file.getRawHandle(), nullptr);

  // The load writes the whole sector, so the buffer needs 2048 bytes and not 100. The 0xEE filling
  // makes the zeros after the content visible as written.
  alignas(16) static u8 destination[2048];
  std::memset(destination, 0xEE, sizeof(destination));
  ASSERT_TRUE(file.load(destination));
  EXPECT_EQ(0, std::memcmp(destination, content.data(), 100));
  EXPECT_EQ(destination[100], 0);  // the rest of the sector is zero
  EXPECT_EQ(file.getState(), File::STATE_OPEN);

  // Works on a file that is still open and leaves it closed, but its size and buffer remain
  // available until freeAutoBuffer or the next loadAuto.
  ASSERT_TRUE(file.loadAuto(path.c_str()));
  EXPECT_EQ(file.getState(), File::STATE_CLOSED);
  EXPECT_EQ(file.getSize(), 2048);
  ASSERT_NE(file.getBuffer(), nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(file.getBuffer()) % 16, 0u);
  EXPECT_EQ(0, std::memcmp(file.getBuffer(), content.data(), 100));
  // A second loadAuto replaces the first buffer (the leak checker sees the rest).
  ASSERT_TRUE(file.loadAuto(path.c_str()));
  EXPECT_EQ(0, std::memcmp(file.getBuffer(), content.data(), 100));
  file.freeAutoBuffer();
  EXPECT_EQ(file.getBuffer(), nullptr);
}

TEST_F(FileManagerTest, LoadOnClosedAndAsynchronousFilesReadsNothing) {
  m_dir.write("a.bin", vrtest::random(3000, 3));
  u8 destination[4096] = {};
  File file;
  // The result is true although nothing is read, on a closed file and on one opened for
  // asynchronous use. Success here does not mean that the buffer was filled.
  EXPECT_TRUE(file.load(destination));
  ASSERT_TRUE(file.open(m_dir.file("a.bin").c_str(), true));
  EXPECT_TRUE(file.load(destination));
  EXPECT_EQ(destination[0], 0);
  // Unlike load, the direct calls do report the wrong mode: -1 from read and seek, false from
  // loadToPool.
  EXPECT_EQ(file.read(destination, 1), -1);
  EXPECT_EQ(file.seek(0, File::SEEK_FROM_START), -1);
  EXPECT_FALSE(file.loadToPool());
}

TEST_F(FileManagerTest, SeekAndReadPassThrough) {
  const Bytes content = vrtest::random(5 * 2048, 4);
  m_dir.write("five.bin", content);
  File file;
  ASSERT_TRUE(file.open(m_dir.file("five.bin").c_str(), false));
  u8 sector[2048];
  // Offsets, counts and results are in sectors: position 3 is byte 6144.
  EXPECT_EQ(file.seek(3, File::SEEK_FROM_START), 3);
  EXPECT_EQ(file.read(sector, 1), 1);
  EXPECT_EQ(0, std::memcmp(sector, content.data() + 3 * 2048, 2048));
  EXPECT_EQ(file.seek(-1, File::SEEK_FROM_END), 4);
  // The buffer holds one sector, which suffices because the read stops at the end: from position 4
  // of 5 just one of the four is delivered.
  EXPECT_EQ(file.read(sector, 4), 1);  // only one sector left
  EXPECT_EQ(file.read(sector, 1), 0);  // at the end
  EXPECT_EQ(file.read(nullptr, 1), -1);
}

TEST_F(FileManagerTest, LoadToPoolThenTwoLoads) {
  const Bytes content = vrtest::random(5000, 5);
  m_dir.write("pool.bin", content);
  File file;
  ASSERT_TRUE(file.open(m_dir.file("pool.bin").c_str(), false));
  ASSERT_TRUE(file.loadToPool());
  EXPECT_EQ(file.getState(), File::STATE_POOL_LOADED);
  // The contents are already in the pool, so a second request is refused and the state is kept.
  EXPECT_FALSE(file.loadToPool());
  // The 5000 bytes take three sectors, so each buffer gets 6144 bytes.
  std::vector<u8> first(file.getSize()), second(file.getSize());
  ASSERT_TRUE(file.load(first.data()));
  ASSERT_TRUE(file.load(second.data()));
  EXPECT_EQ(0, std::memcmp(first.data(), content.data(), content.size()));
  // Compares the padding after byte 5000 as well, and shows that the first load did not use up the
  // pooled copy.
  EXPECT_EQ(first, second);
  EXPECT_EQ(file.getState(), File::STATE_POOL_LOADED);
}

TEST_F(FileManagerTest, RefusedPaths) {
  m_dir.write("a.bin", vrtest::random(10, 6));
  File file;
  const std::string tooLong = m_dir.file(std::string(300, 'n'));
  // The drive letter is not split off as a volume, so all 262 characters count against the local
  // path's limit of 254.
  const std::string driveTooLong = "C:" + std::string(260, 'n');
  // The last path names an existing directory, which must be refused like a missing file.
  for (const std::string& path : {std::string(""), m_dir.file("missing.bin"), tooLong, driveTooLong,
                                  std::string("ISO:") + m_dir.path()}) {
    EXPECT_FALSE(file.open(path.c_str(), false)) << path;
    EXPECT_FALSE(file.loadAuto(path.c_str())) << path;
    EXPECT_EQ(file.getState(), File::STATE_CLOSED);
  }
  EXPECT_FALSE(file.open(nullptr, false));
}

// Collects the middleware's reports while it lives.
class Reports {
 public:
  // The middleware keeps one callback and this object's address, so the destructor has to clear
  // both before the object is gone.
  Reports() { ORVERR_SetCbErr(&Reports::collect, this); }
  ~Reports() { ORVERR_SetCbErr(nullptr, nullptr); }
  std::vector<std::string> texts;

 private:
  static void collect(void* self, const char* text) { static_cast<Reports*>(self)->texts.emplace_back(text); }
};

TEST_F(FileManagerTest, ExhaustedHandlesMakeOpenFailCleanly) {
  // Declared before the files, so it is destroyed after them and still collects what their closing
  // may report.
  Reports reports;
  m_dir.write("a.bin", vrtest::random(10, 7));
  const std::string path = m_dir.file("a.bin");
  // One file more than the 16 handles available; the loop stops at the first open that fails,
  // leaving its index in opened.
  std::vector<File> files(17);
  int opened = 0;
  while (opened < 17 && files[opened].open(path.c_str(), false)) ++opened;
  EXPECT_EQ(opened, 16);
  EXPECT_EQ(files[16].getState(), File::STATE_CLOSED);
  // Must hold before back() is called, which is undefined on an empty vector.
  ASSERT_FALSE(reports.texts.empty());
  EXPECT_EQ(reports.texts.back(), "E04041201:not enough OSQF handle (osqf_CreateOsqFs)");
  EXPECT_FALSE(files[16].loadAuto(path.c_str()));
  // Closing one file returns its handle, and the file that just failed can then load without
  // further preparation.
  files[0].close();
  EXPECT_TRUE(files[16].loadAuto(path.c_str()));
}

TEST_F(FileManagerTest, CreationFamily) {
  File* one = File::create();
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->getPriority(), 50u);
  EXPECT_EQ(one->getState(), File::STATE_CLOSED);
  File::destroy(one);
  File::destroy(nullptr);
  File* many = File::createArray(3);
  ASSERT_NE(many, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(many) % 16, 0u);
  m_dir.write("a.bin", vrtest::random(10, 8));
  EXPECT_TRUE(many[2].open(m_dir.file("a.bin").c_str(), false));  // closed by destroyArray
  File::destroyArray(many);
  File::destroyArray(nullptr);
  // A count of zero yields null, not an empty array, and needs no destroyArray.
  EXPECT_EQ(File::createArray(0), nullptr);
}

}  // namespace

}  // namespace manager_test
}  // namespace brevo::test
