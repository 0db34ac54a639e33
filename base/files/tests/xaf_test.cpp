// Archive volumes: a hand-assembled archive, refusals of damaged ones, path
// lookup, the current directory and the file list.
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "base/files/File.h"
#include "base/files/FileAccessor.h"
#include "base/files/FileManager.h"
#include "base/files/VolumeXAF.h"
#include "base/files/XafFormat.h"
#include "base/files/tests/FilesTest.h"
#include "base/files/tests/RawArchive.h"
#include "testkit/CaptureOutput.h"

namespace brevo::test {

namespace xaf_test {
namespace {

// Fixture for the archive tests. loadAll returns the two bytes DE AD for a failed load, so a test
// can compare contents directly, expect a failure by its bytes, and still tell it from an empty
// file.
class ArchiveTest : public FilesTest {
 protected:
  // Loads "volume:path" whole; the bytes up to the real size.
  Bytes loadAll(const std::string& path) {
    File file;
    if (!file.loadAuto(path.c_str())) return Bytes{0xDE, 0xAD};
    const u8* data = static_cast<const u8*>(file.getBuffer());
    Bytes out(data, data + file.getRealSize());
    file.freeAutoBuffer();
    return out;
  }
};

// Opens the same archive in both byte orders and expects equal results, from the attributes down
// to the decoded contents. Its five files are spread over a main volume file and two sub-volumes.
TEST_F(ArchiveTest, HandAssembledArchiveInBothByteOrders) {
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    const std::string path = RawArchive::make(bigEndian).write(m_dir, bigEndian ? "raw_be" : "raw_le");
    VolumeXAF* volume = VolumeXAF::create();
    ASSERT_TRUE(volume->open(path.c_str(), 2048));
    EXPECT_STREQ(volume->getVolumePath(), path.c_str());
    EXPECT_EQ(volume->getFileCount(), 5u);
    ASSERT_TRUE(volume->createFileList());
    char** list = volume->getFileList();
    // Five files are counted but only four have a path: the child record behind top/alias.dat is
    // listed under the alias alone, so the last slot is an empty string.
    const char* expected[] = {"top/a.txt", "top/sub/b.bin", "top/alias.dat", "top/efe.lzw", ""};
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(list[i], expected[i]) << i;

    File::ATTR_INFO attributes{};
    ASSERT_TRUE(volume->getFileAttribute("top/efe.lzw", &attributes));
    EXPECT_EQ(attributes.nCompressionMethod, 1);
    // nSize is the unpacked length and nStoredSize the packed one. Packing made this data longer,
    // 9 bytes for 7, and it must still decode.
    EXPECT_EQ(attributes.nSize, 7);
    EXPECT_EQ(attributes.nStoredSize, 9);
    EXPECT_EQ(attributes.nStartSector, 3);
    EXPECT_EQ(attributes.pVolume, volume);
    ASSERT_TRUE(volume->getFileAttribute("top/sub/b.bin", &attributes));
    EXPECT_NE(attributes.pVolume, volume);  // the second sub-volume holds it
    // Sector numbers count from the start of the volume file that holds the data, here the
    // sub-volume.
    EXPECT_EQ(attributes.nStartSector, 1);

    ASSERT_TRUE(manager()->registerVolume(volume, "top"));
    EXPECT_EQ(loadAll("top:top/a.txt"), Bytes({'h', 'e', 'l', 'l', 'o'}));
    EXPECT_EQ(loadAll("top:top/sub/b.bin"), RawArchive::subFile());
    EXPECT_EQ(loadAll("top:top/alias.dat"), Bytes({'t', 'a', 'r', 'g', 'e', 't'}));  // its kind-2 child
    EXPECT_EQ(loadAll("top:top/efe.lzw"), Bytes({'E', 'F', 'E', 'F', 'E', 'F', 'E'}));
    File file;
    ASSERT_TRUE(file.open("top:top/a.txt", false));
    // getSize is rounded up to whole sectors, so 5 bytes report 2048; getRealSize keeps the true
    // length.
    EXPECT_EQ(file.getSize(), 2048);
    EXPECT_EQ(file.getRealSize(), 5);
    file.close();
    EXPECT_EQ(manager()->unregisterVolume("top"), volume);
    VolumeXAF::destroy(volume);
  }
}

// Each case breaks one rule, and open must refuse the whole archive for it. The untouched archive
// counts 7 records, 2 directories and 5 files; an edit to one count adjusts the total where
// needed, so that only the named rule is broken.
TEST_F(ArchiveTest, RefusedArchives) {
  using Edit = std::function<void(RawArchive&)>;
  // An edit changes the raw bytes before they are written. For the counts that wrap, 0xFFFFFFFF +
  // 8 is 7 in 32 bits, which equals the record count, so a plain 32-bit sum would accept them. For
  // the volume number, the top byte of the position selects volume 3 while only 1 and 2 exist.
  struct Case {
    const char* what;
    Edit edit;
  } cases[] = {
      {"magic", [](RawArchive& a) { a.main[0] = 'X'; }},
      {"byte-order character", [](RawArchive& a) { a.main[3] = 0x32; }},
      {"version 1.1", [](RawArchive& a) { a.put16(6, 1); }},
      {"field 8 below 256", [](RawArchive& a) { a.put32(8, 255); }},
      {"no records", [](RawArchive& a) { a.put32(12, 0); }},
      {"no directories", [](RawArchive& a) { a.put32(16, 0); a.put32(12, 5); }},
      {"no files", [](RawArchive& a) { a.put32(20, 0); a.put32(12, 2); }},
      {"records differ from directories + files", [](RawArchive& a) { a.put32(12, 6); }},
      {"counts that wrap", [](RawArchive& a) { a.put32(16, 0xFFFFFFFF); a.put32(20, 8); }},
      {"field 24 zero", [](RawArchive& a) { a.put64(24, 0); }},
      {"table sectors zero", [](RawArchive& a) { a.put64(32, 0); }},
      {"field 40 zero", [](RawArchive& a) { a.put64(40, 0); }},
      {"table too small for its records", [](RawArchive& a) { a.put32(12, 30); a.put32(20, 28); }},
      {"table past the end of the file", [](RawArchive& a) { a.put64(32, 5); }},
      {"more volume files than letters", [](RawArchive& a) { a.put32(176, 27); }},
      {"a sub-volume with the wrong number", [](RawArchive& a) { a.subVolumes[1][4] = 1; }},
      {"a sub-volume without its tag", [](RawArchive& a) { a.subVolumes[0][0] = 'y'; }},
      {"a volume number past the sub-volumes", [](RawArchive& a) { a.put64(RawArchive::record(1) + 88, 1ull | (3ull << 56)); }},
      {"parent index out of range", [](RawArchive& a) { a.put32(RawArchive::record(3) + 68, 7); }},
      {"child index out of range", [](RawArchive& a) { a.put32(RawArchive::record(2) + 76, 0x80000000u); }},
      {"name without terminator", [](RawArchive& a) { std::memset(a.main.data() + RawArchive::record(1), 'n', 64); }},
      {"sibling loop", [](RawArchive& a) { a.put32(RawArchive::record(6) + 72, 1); }},
      {"child loop", [](RawArchive& a) { a.put32(RawArchive::record(3) + 76, 2); }},
      {"record 0 reached twice", [](RawArchive& a) { a.put32(RawArchive::record(6) + 72, 0); }},
      {"a loop nothing points into", [](RawArchive& a) {
         // The alias loses its child, and record 5 becomes its own next sibling. A walk from
         // record 0 no longer meets record 5, so a check that only follows links from there would
         // miss this loop.
         a.put32(RawArchive::record(4) + 76, 0xFFFFFFFF);
         a.put32(RawArchive::record(5) + 72, 5);
       }},
  };
  for (bool bigEndian : {false, true}) {
    for (const Case& c : cases) {
      RawArchive archive = RawArchive::make(bigEndian);
      c.edit(archive);
      const std::string path = archive.write(m_dir, "bad");
      VolumeXAF volume;
      EXPECT_FALSE(volume.open(path.c_str(), 2048)) << c.what << (bigEndian ? " (big-endian)" : "");
      // A refused open must leave the volume closed: no files counted, no list to build and no
      // path found.
      EXPECT_FALSE(volume.isOpened());
      EXPECT_EQ(volume.getFileCount(), 0u);
      EXPECT_FALSE(volume.createFileList());
      EXPECT_EQ(volume.searchRecordByPath("top/a.txt"), nullptr);
    }
  }
  // One object goes through all these refusals and then opens the good archive, so a failed open
  // must not spoil the next one.
  VolumeXAF volume;
  EXPECT_FALSE(volume.open(m_dir.file("missing.xaf").c_str(), 2048));
  const std::string good = RawArchive::make(false).write(m_dir, "good");
  EXPECT_FALSE(volume.open(good.c_str(), 4096));  // only the middleware's sectors
  EXPECT_FALSE(volume.open(nullptr, 2048));
  m_dir.write("empty.xaf", {});
  EXPECT_FALSE(volume.open(m_dir.file("empty.xaf").c_str(), 2048));
  EXPECT_TRUE(volume.open(good.c_str(), 2048));
}

TEST_F(ArchiveTest, FilesWhoseSizesCannotBeRead) {
  // The archive opens; these files of it are refused, or fail to load, and a
  // damaged file says which file of which volume file it is. The archive's
  // other files load byte for byte.
  using Edit = std::function<void(RawArchive&)>;
  const std::string main = m_dir.file("sizes.xaf");
  // Two cases rest on sector counts. top/efe.lzw starts at sector 3, and 2049 stored bytes need a
  // second sector. top/sub/b.bin needs sectors 1 and 2 of its sub-volume, and the cut leaves only
  // sectors 0 and 1.
  struct Case {
    const char* what;
    Edit edit;
    const char* path;
    std::string message;  // "": refused without one
  } cases[] = {
      {"stored data larger than its size", [](RawArchive& a) { a.put32(RawArchive::record(1) + 84, 3000); }, "top/a.txt", ""},
      {"a size past the cap", [](RawArchive& a) { a.put32(RawArchive::record(6) + 80, 0x7FFFFFF0); }, "top/efe.lzw", ""},
      {"a size that is negative as an int", [](RawArchive& a) { a.put32(RawArchive::record(6) + 80, 0x80000000); }, "top/efe.lzw", ""},
      {"a stored file larger than its stored data", [](RawArchive& a) { a.put32(RawArchive::record(1) + 80, 4000); },
       "top/a.txt", "file <top/a.txt> of <" + main + "> is larger (4000) than its stored data (5)."},
      {"a file past the end of its volume file", [](RawArchive& a) { a.put64(RawArchive::record(1) + 88, 4); },
       "top/a.txt", "file <top/a.txt> runs past the end of <" + main + ">."},
      {"stored size past the end", [](RawArchive& a) { a.put32(RawArchive::record(6) + 84, 2048 + 1); },
       "top/efe.lzw", "file <top/efe.lzw> runs past the end of <" + main + ">."},
      {"truncated sub-volume", [](RawArchive& a) { a.subVolumes[1].resize(2 * 2048); }, "top/sub/b.bin",
       "file <top/sub/b.bin> runs past the end of <" + m_dir.file("sizesc.xaf") + ">."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawArchive archive = RawArchive::make(false);
    c.edit(archive);
    VolumeXAF volume;
    // Opening must succeed: bad sizes refuse the file they belong to, not the archive.
    ASSERT_TRUE(volume.open(archive.write(m_dir, "sizes").c_str(), 2048));
    ASSERT_TRUE(manager()->registerVolume(&volume, "sizes"));
    File file;
    const std::string path = std::string("sizes:") + c.path;
    bool opened = true;
    bool loaded = true;
    std::string printed = vrtest::captureStderr([&] {
      opened = file.open(path.c_str(), false);
      loaded = file.loadAuto(path.c_str());
    });
    EXPECT_FALSE(opened);
    EXPECT_FALSE(loaded);
    if (!c.message.empty()) {
      EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
    }
    if (std::string(c.what) == "truncated sub-volume") {
      EXPECT_EQ(loadAll("sizes:top/a.txt"), Bytes({'h', 'e', 'l', 'l', 'o'}));  // main volume file
      EXPECT_EQ(loadAll("sizes:top/alias.dat"), Bytes({'t', 'a', 'r', 'g', 'e', 't'}));  // the other sub-volume
      EXPECT_EQ(loadAll("sizes:top/efe.lzw"), Bytes({'E', 'F', 'E', 'F', 'E', 'F', 'E'}));
    }
    // The volume ends with this iteration and the next one registers the same name, so it has to
    // be unregistered here.
    manager()->unregisterVolume("sizes");
  }

  // An archive cut short after it was opened: the read delivers fewer
  // sectors than the file needs, and the load fails.
  const RawArchive archive = RawArchive::make(false);
  VolumeXAF volume;
  ASSERT_TRUE(volume.open(archive.write(m_dir, "cut").c_str(), 2048));
  ASSERT_TRUE(manager()->registerVolume(&volume, "cut"));
  // The volume stays open while its file shrinks to sectors 0 and 1. top/efe.lzw starts at sector
  // 3 and is gone; top/a.txt lies within what is left and still loads.
  m_dir.write("cut.xaf", Bytes(archive.main.begin(), archive.main.begin() + 2 * 2048));
  File file;
  EXPECT_FALSE(file.loadAuto("cut:top/efe.lzw"));
  EXPECT_TRUE(file.loadAuto("cut:top/a.txt"));
  manager()->unregisterVolume("cut");
}

// Lookup takes both slashes, resolves dot components and respects case. An empty component, as
// from a doubled or trailing slash, finds nothing. Going up from the root stays there, and an
// alias yields its child's record.
TEST_F(ArchiveTest, PathLookup) {
  const std::string path = RawArchive::make(false).write(m_dir, "paths");
  VolumeXAF volume;
  ASSERT_TRUE(volume.open(path.c_str(), 2048));
  // A name field has 64 bytes including the terminator, so no record can hold a name of 66
  // characters.
  const std::string component66(66, 'x');
  struct Case {
    std::string path;
    const char* found;  // the record's name, "(root)" or null
  } cases[] = {
      {"top/a.txt", "a.txt"},
      {"/top/a.txt", "a.txt"},
      {"\\top\\sub\\b.bin", "b.bin"},
      {"top\\sub/b.bin", "b.bin"},
      {"top/./a.txt", "a.txt"},
      {"./top/a.txt", "a.txt"},
      {"top/sub/../a.txt", "a.txt"},
      {"top/sub/..", "top"},
      {"top/..", "(root)"},
      {"..", "(root)"},
      {"top/alias.dat", "real"},
      {"top", "top"},
      {"top//a.txt", nullptr},
      {"top/", nullptr},
      {"top/sub/", nullptr},
      {"/", nullptr},
      {"", nullptr},
      {"TOP/a.txt", nullptr},
      {"top/A.TXT", nullptr},
      {"top/a.txt/x", nullptr},  // a file is no directory
      {"top/missing", nullptr},
      {"top/" + component66, nullptr},
      {component66 + "/a.txt", nullptr},
      {"top/alias.dat/real", nullptr},
  };
  for (const Case& c : cases) {
    const VolumeXAF::XAF_RECORD* r = volume.searchRecordByPath(c.path.c_str());
    if (c.found == nullptr) {
      EXPECT_EQ(r, nullptr) << c.path;
    } else if (std::strcmp(c.found, "(root)") == 0) {
      EXPECT_EQ(r, volume.getRoot()) << c.path;
    } else {
      ASSERT_NE(r, nullptr) << c.path;
      EXPECT_STREQ(r->name, c.found) << c.path;
    }
  }
  EXPECT_EQ(volume.searchRecordByPath(nullptr), nullptr);

  // Relative paths start at the current directory.
  ASSERT_TRUE(volume.setCurrentDirectory("top/sub"));
  // With top/sub current, a bare a.txt is not searched for in the parent; it takes ".." or a
  // leading slash to reach it.
  EXPECT_NE(volume.searchRecordByPath("b.bin"), nullptr);
  EXPECT_NE(volume.searchRecordByPath("../a.txt"), nullptr);
  EXPECT_EQ(volume.searchRecordByPath("a.txt"), nullptr);
  EXPECT_NE(volume.searchRecordByPath("/top/a.txt"), nullptr);
  EXPECT_FALSE(volume.setCurrentDirectory("/top/a.txt"));  // not a directory
  EXPECT_FALSE(volume.setCurrentDirectory("nowhere"));
}

// getCurrentDirectory writes whole components only: a path that does not fit loses names from its
// end but keeps the slash before them. A null buffer or a length of 0 gives null.
TEST_F(ArchiveTest, CurrentDirectoryInShortAndLongBuffers) {
  const std::string path = RawArchive::make(true).write(m_dir, "cwd");
  VolumeXAF volume;
  char buffer[80];
  EXPECT_EQ(volume.getCurrentDirectory(nullptr, 10), nullptr);
  ASSERT_TRUE(volume.open(path.c_str(), 2048));
  EXPECT_STREQ(volume.getCurrentDirectory(buffer, sizeof(buffer)), "/");
  ASSERT_TRUE(volume.setCurrentDirectory("top"));
  EXPECT_STREQ(volume.getCurrentDirectory(buffer, sizeof(buffer)), "/top");
  ASSERT_TRUE(volume.setCurrentDirectory("sub"));
  // The full path has 8 characters and a terminator, so 9 is the shortest length that holds it.
  // With 8 the last name goes and "/top/" remains, which fits down to 6. Lengths 5 and 2 leave the
  // slash, and 1 has room for the terminator alone.
  struct Case {
    int length;
    const char* expected;
  } cases[] = {
      {64, "/top/sub"}, {9, "/top/sub"}, {8, "/top/"}, {6, "/top/"}, {5, "/"}, {2, "/"}, {1, ""},
  };
  for (const Case& c : cases) {
    // The fill makes a write past the given length visible, since the byte at that index must
    // still be z. The largest length, 64, keeps the index inside the 80-byte buffer.
    std::memset(buffer, 'z', sizeof(buffer));
    EXPECT_EQ(volume.getCurrentDirectory(buffer, c.length), buffer);
    EXPECT_STREQ(buffer, c.expected) << c.length;
    EXPECT_EQ(buffer[c.length], 'z') << "wrote past " << c.length;
  }
  EXPECT_EQ(volume.getCurrentDirectory(buffer, 0), nullptr);
  // PathLookup shows that a bare slash finds no record, so the root is written with a dot.
  ASSERT_TRUE(volume.setCurrentDirectory("/."));
  EXPECT_STREQ(volume.getCurrentDirectory(buffer, sizeof(buffer)), "/");
  volume.close();
  EXPECT_EQ(volume.searchRecordByPath("top"), nullptr);
}

// A volume holds one file list at a time. A second createFileList is refused and leaves the first
// list and its pointer in place; after destroyFileList a new one can be made.
TEST_F(ArchiveTest, SecondFileListIsRefused) {
  const std::string path = RawArchive::make(false).write(m_dir, "list");
  VolumeXAF volume;
  EXPECT_FALSE(volume.createFileList());
  EXPECT_EQ(volume.getFileList(), nullptr);
  ASSERT_TRUE(volume.open(path.c_str(), 2048));
  ASSERT_TRUE(volume.createFileList());
  char** first = volume.getFileList();
  EXPECT_FALSE(volume.createFileList());
  EXPECT_EQ(volume.getFileList(), first);
  EXPECT_STREQ(first[0], "top/a.txt");
  volume.destroyFileList();
  EXPECT_EQ(volume.getFileList(), nullptr);
  EXPECT_TRUE(volume.createFileList());
}

// The async accessor belongs to the volume and is shared between calls; the sync one is made for
// the caller, who deletes it. Neither is given for a directory, and the attribute argument may be
// null.
TEST_F(ArchiveTest, ArchiveAccessors) {
  const std::string path = RawArchive::make(false).write(m_dir, "acc");
  VolumeXAF volume;
  ASSERT_TRUE(volume.open(path.c_str(), 2048));
  File::ATTR_INFO attributes{};
  FileAccessor* shared = volume.getAsyncAccessor("top/alias.dat", &attributes);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(volume.getAsyncAccessor("top/sub/b.bin", nullptr), volume.getAsyncAccessor("top/sub/b.bin", nullptr));
  EXPECT_EQ(volume.getAsyncAccessor("top/sub", nullptr), nullptr);  // a directory
  EXPECT_EQ(volume.createSyncAccessor("top", nullptr), nullptr);
  FileAccessor* own = volume.createSyncAccessor("top/sub/b.bin", &attributes);
  ASSERT_NE(own, nullptr);
  // This accessor covers just the file, so its sectors count from 0, although b.bin starts at
  // sector 1 of its sub-volume.
  EXPECT_EQ(attributes.nStartSector, 0);
  EXPECT_EQ(own->getSize(), 2);  // only the file's sectors
  u8 data[2 * 2048];
  // Four sectors are asked for, but 3000 bytes fill only two, so the read stops at 2. The buffer
  // has room for exactly two sectors and depends on that.
  EXPECT_EQ(own->read(data, 4), 2);
  EXPECT_EQ(0, std::memcmp(data, RawArchive::subFile().data(), 3000));
  delete own;
  volume.closeAsyncAccessor(shared);  // stays with the volume
  EXPECT_TRUE(shared->isOpened());
}

// The volume file holding b.bin is cut inside it after the accessors
// opened: their reads are refused rather than filled with zeros, the volume
// says the file is lost and refuses new accessors to it, silently (the
// reader names the file); the main file's files read as before.
TEST_F(ArchiveTest, AFileCutShortUnderItsOpenAccessorsIsRefused) {
  const std::string path = RawArchive::make(false).write(m_dir, "cut");
  VolumeXAF volume;
  ASSERT_TRUE(volume.open(path.c_str(), 2048));
  const VolumeXAF::XAF_RECORD* b = volume.searchRecordByPath("top/sub/b.bin");
  ASSERT_NE(b, nullptr);
  FileAccessor* shared = volume.getAsyncAccessor("top/sub/b.bin", nullptr);
  FileAccessor* own = volume.createSyncAccessor("top/sub/b.bin", nullptr);
  ASSERT_TRUE(shared != nullptr && own != nullptr);
  EXPECT_FALSE(volume.lostFile("top/sub/b.bin"));

  // b.bin starts at byte 2048 and is 3000 bytes long. The cut leaves 1500 of them, so its first
  // sector is incomplete and its second is missing.
  ASSERT_EQ(truncate(b->pVolume->getVolumePath(), 2048 + 1500), 0);
  u8 data[2 * 2048];
  const std::string said = vrtest::captureOutput(stderr, 2, [&] {
    EXPECT_EQ(own->read(data, 2), -1);
    // The shared accessor serves the whole volume file and is first set to b.bin's two sectors;
    // the caller's own accessor already covers just those.
    shared->setRange(static_cast<s32>(b->startSector), 2);
    EXPECT_EQ(shared->read(data, 2), -1);
    EXPECT_TRUE(volume.lostFile("top/sub/b.bin"));
    EXPECT_EQ(volume.getAsyncAccessor("top/sub/b.bin", nullptr), nullptr);
    EXPECT_EQ(volume.createSyncAccessor("top/sub/b.bin", nullptr), nullptr);
  });
  EXPECT_EQ(said, "");
  delete own;
  // lostFile is false for an intact file and also for a path that does not exist, so false does
  // not prove that a file is there.
  EXPECT_FALSE(volume.lostFile("top/a.txt"));
  EXPECT_FALSE(volume.lostFile("top/missing.txt"));
  ASSERT_TRUE(manager()->registerVolume(&volume, "cut"));
  EXPECT_EQ(loadAll("cut:top/a.txt"), (Bytes{'h', 'e', 'l', 'l', 'o'}));
  EXPECT_EQ(loadAll("cut:top/sub/b.bin"), (Bytes{0xDE, 0xAD}));
  manager()->unregisterVolume("cut");
}

// The letter goes before the last dot of the file name, or at the end if it has none; a dot in a
// directory name does not count. Number 1 gives b and 25 gives z, so 26 has no letter left. Number
// 0 is the main file and gets none.
TEST(SubVolumePaths, NamesAndRefusals) {
  struct Case {
    const char* archive;
    u32 number;
    const char* expected;  // null: refused
  } cases[] = {
      {"./data/bank_stage1.xaf", 1, "./data/bank_stage1b.xaf"},
      {"./data/bank_stage1.xaf", 2, "./data/bank_stage1c.xaf"},
      {"a.b.c", 1, "a.bb.c"},
      {"dir.d/file", 1, "dir.d/fileb"},
      {"file", 25, "filez"},
      {"file", 26, nullptr},
      {"file", 0, nullptr},
  };
  for (const Case& c : cases) {
    char out[64];
    EXPECT_EQ(xaf::subVolumePath(out, sizeof(out), c.archive, c.number), c.expected != nullptr) << c.archive;
    if (c.expected != nullptr) {
      EXPECT_STREQ(out, c.expected);
    }
  }
  // "ab.xaf" takes 7 bytes with its terminator and is refused; "ab.xa" takes exactly 6 and fits.
  char small[6];
  EXPECT_FALSE(xaf::subVolumePath(small, sizeof(small), "a.xaf", 1));
  EXPECT_TRUE(xaf::subVolumePath(small, sizeof(small), "a.xa", 1));
}

}  // namespace

}  // namespace xaf_test
}  // namespace brevo::test
