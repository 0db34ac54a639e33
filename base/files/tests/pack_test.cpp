// Archives written by the packer: every file read back through the file
// manager, in both byte orders, with LZW entries and sub-volume files; and
// the xaftool command's expected output.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <sys/wait.h>

#include "base/files/File.h"
#include "base/files/FileManager.h"
#include "base/files/VolumeXAF.h"
#include "base/files/tests/FilesTest.h"
#include "base/files/tests/RawArchive.h"
#include "base/files/tools/XafWriter.h"
#include "testkit/RunTool.h"

namespace brevo::test {

namespace pack_test {
namespace {

struct InputFile {
  const char* path;
  Bytes content;
};

// The packed tree; `kListed` is the order the archive lists it in: depth
// first, names sorted bytewise in each directory.
const InputFile kFiles[] = {
    {"bank/stage1/model/char/si_crew_01.efo", vrtest::random(100000, 1)},
    {"bank/stage1/model/char/empty.bin", {}},
    {"bank/stage1/anim/enemy/dra/kw_dra_attack01.ixo", vrtest::text(50000, 2)},
    {"bank/stage1/one.bin", vrtest::random(1, 3)},
    {"bank/stage1/sector.bin", vrtest::random(2048, 4)},
    {"bank/stage1/sector_plus.bin", vrtest::random(2049, 5)},
    {"bank/stage1/sector_less.bin", vrtest::random(2047, 6)},
    {"bank/stage1/layout.fnd", vrtest::text(3000, 7)},
    {"bank/stage1/layout.fnr", vrtest::text(9000, 8)},
    {"bank/top.txt", vrtest::text(10, 9)},
};
// Files and directories are sorted together by name, so model/ comes before one.bin and stage1/
// before top.txt. Bytewise order also puts sector.bin ahead of sector_less.bin, since '.' (0x2E)
// is below '_' (0x5F). A file added to kFiles has to be entered here at its sorted place.
const char* const kListed[] = {
    "bank/stage1/anim/enemy/dra/kw_dra_attack01.ixo",
    "bank/stage1/layout.fnd",
    "bank/stage1/layout.fnr",
    "bank/stage1/model/char/empty.bin",
    "bank/stage1/model/char/si_crew_01.efo",
    "bank/stage1/one.bin",
    "bank/stage1/sector.bin",
    "bank/stage1/sector_less.bin",
    "bank/stage1/sector_plus.bin",
    "bank/top.txt",
};
constexpr size_t kCount = sizeof(kListed) / sizeof(kListed[0]);
static_assert(sizeof(kFiles) / sizeof(kFiles[0]) == kCount);

// The inputs LZW makes smaller: the longer texts.
bool compresses(const std::string& path) {
  // The extension stands for the expected outcome: top.txt is text too, but at 10 bytes it is
  // expected to stay stored, so .txt is left out.
  return path.ends_with(".ixo") || path.ends_with(".fnd") || path.ends_with(".fnr");
}

// A path that is not in kFiles gives empty content, the same as empty.bin, so a misspelt path
// shows up as a size mismatch in the caller and not as an error here.
const Bytes& contentOf(const std::string& path) {
  for (const InputFile& f : kFiles) {
    if (path == f.path) return f.content;
  }
  static const Bytes none;
  return none;
}

class PackTest : public FilesTest {
 protected:
  // The inputs go below in/, the directory handed to the packer; archive paths are relative to it
  // and therefore start with bank/.
  void SetUp() override {
    FilesTest::SetUp();
    for (const InputFile& f : kFiles) m_dir.write(std::string("in/") + f.path, f.content);
  }

  // Uses EXPECT because ASSERT cannot leave a function that returns a value. The path is returned
  // even after a failed pack, so the caller's next check has to stop the test.
  std::string pack(const char* name, const xaf::PackOptions& options) {
    char error[512];
    const std::string path = m_dir.file(name);
    EXPECT_TRUE(xaf::packDirectory(m_dir.file("in").c_str(), path.c_str(), options, error, sizeof(error))) << error;
    return path;
  }
};

TEST_F(PackTest, EveryVariantReadsBackItsInput) {
  // The options are byte order, LZW and volume limit, with 0 for a single volume file. The last
  // field says whether the files are expected to spread: the stored 100000-byte input alone
  // exceeds a limit of 4096.
  struct Variant {
    const char* name;
    xaf::PackOptions options;
    bool split;
  } variants[] = {
      {"le.xaf", {false, false, 0}, false},
      {"be.xaf", {true, false, 0}, false},
      {"le_lzw.xaf", {false, true, 0}, false},
      {"be_lzw_split.xaf", {true, true, 16384}, true},
      {"le_split.xaf", {false, false, 4096}, true},
  };
  // Index 0 is little-endian, 1 big-endian. These two volumes stay open after the loop because the
  // comparison needs both at once.
  VolumeXAF* twins[2] = {};
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    const std::string path = pack(v.name, v.options);
    VolumeXAF* volume = VolumeXAF::create();
    ASSERT_TRUE(volume->open(path.c_str(), 2048));
    ASSERT_EQ(volume->getFileCount(), kCount);
    ASSERT_TRUE(volume->createFileList());
    char** list = volume->getFileList();
    for (size_t i = 0; i < kCount; ++i) EXPECT_STREQ(list[i], kListed[i]);

    // Registered under its top directory's name, as the banks are.
    ASSERT_TRUE(manager()->registerVolume(volume, "bank"));
    std::set<const Volume*> holders;
    for (size_t i = 0; i < kCount; ++i) {
      File file;
      // The volume name and the archive path both carry the top directory, so one.bin is loaded as
      // bank:bank/stage1/one.bin.
      ASSERT_TRUE(file.loadAuto((std::string("bank:") + list[i]).c_str())) << list[i];
      const Bytes& expected = contentOf(list[i]);
      // Has to stop the test: the next check reads expected.size() bytes from the buffer and would
      // run past the end of a shorter file.
      ASSERT_EQ(file.getRealSize(), static_cast<s32>(expected.size())) << list[i];
      EXPECT_EQ(Bytes(static_cast<const u8*>(file.getBuffer()), static_cast<const u8*>(file.getBuffer()) + expected.size()),
                expected)
          << list[i];
      File::ATTR_INFO a{};
      ASSERT_TRUE(volume->getFileAttribute(list[i], &a));
      // LZW only where it makes the entry smaller: the text files, never
      // the random bytes or the empty file.
      EXPECT_EQ(a.nCompressionMethod, v.options.lzw && compresses(list[i]) ? 1 : 0) << list[i];
      if (a.nCompressionMethod == 0) {
        EXPECT_EQ(a.nStoredSize, a.nSize) << list[i];
      } else {
        EXPECT_LT(a.nStoredSize, a.nSize) << list[i];
      }
      holders.insert(a.pVolume);
    }
    // The split variants place their files in several volume files.
    EXPECT_EQ(holders.size() > 1, v.split);
    // Unregistering comes before the destroy, so the manager never keeps a pointer to a deleted
    // volume, and it frees the name for the next variant.
    EXPECT_EQ(manager()->unregisterVolume("bank"), volume);

    // The byte-order twins hold the same records.
    if (!v.options.lzw && v.options.volumeLimit == 0) {
      twins[v.options.bigEndian ? 1 : 0] = volume;
    } else {
      VolumeXAF::destroy(volume);
    }
  }
  ASSERT_NE(twins[0], nullptr);
  ASSERT_NE(twins[1], nullptr);
  // Start sectors must agree as well: the byte order changes how the numbers are written, not
  // where the data lies.
  for (const char* path : kListed) {
    File::ATTR_INFO le{}, be{};
    ASSERT_TRUE(twins[0]->getFileAttribute(path, &le));
    ASSERT_TRUE(twins[1]->getFileAttribute(path, &be));
    EXPECT_EQ(le.nSize, be.nSize) << path;
    EXPECT_EQ(le.nStoredSize, be.nStoredSize) << path;
    EXPECT_EQ(le.nStartSector, be.nStartSector) << path;
    EXPECT_EQ(le.nCompressionMethod, be.nCompressionMethod) << path;
  }
  VolumeXAF::destroy(twins[0]);
  VolumeXAF::destroy(twins[1]);

  // The split archives really are split.
  EXPECT_FALSE(vrtest::readFile(m_dir.file("be_lzw_splitb.xaf")).empty());
  // Continuation files put a letter after the stem: le_split.xaf goes on in le_splitb.xaf and
  // le_splitc.xaf.
  EXPECT_FALSE(vrtest::readFile(m_dir.file("le_splitb.xaf")).empty());
  EXPECT_FALSE(vrtest::readFile(m_dir.file("le_splitc.xaf")).empty());
}

TEST_F(PackTest, RefusedInputs) {
  char error[512];
  m_dir.write("flat/only.bin", vrtest::random(10, 1));
  // 64 characters, one more than the longest name the packer takes.
  m_dir.write(std::string("long/d/") + std::string(64, 'n'), vrtest::random(1, 1));
  m_dir.write("slash/d/a\\b.bin", vrtest::random(1, 1));
  struct Case {
    std::string directory;
    const char* message;
  } cases[] = {
      {m_dir.file("flat"), "at least one directory and one file"},
      {m_dir.file("missing"), "cannot read directory"},
      {m_dir.file("long"), "name longer than 63 characters"},
      {m_dir.file("slash"), "a\\b.bin: name holds a backslash"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(xaf::packDirectory(c.directory.c_str(), m_dir.file("out.xaf").c_str(), {}, error, sizeof(error)));
    EXPECT_NE(std::string(error).find("[xaftool] err: "), std::string::npos) << error;
    EXPECT_NE(std::string(error).find(c.message), std::string::npos) << error;
  }
  EXPECT_FALSE(xaf::packDirectory(m_dir.file("flat").c_str(), m_dir.file("no/such/dir/out.xaf").c_str(), {}, error,
                                  sizeof(error)));
}

// Runs the tool with the arguments; its exit status and output.
int runTool(const std::string& arguments, std::string* output) {
  return vrtest::runTool(XAFTOOL_PATH, arguments, output);
}

TEST_F(PackTest, ToolPacksAndLists) {
  std::string out;
  const std::string archive = m_dir.file("tool.xaf");
  ASSERT_EQ(runTool("pack " + m_dir.file("in") + " " + archive, &out), 0) << out;
  EXPECT_EQ(out, "");
  ASSERT_EQ(runTool("list " + archive, &out), 0) << out;
  std::string expected;
  for (const char* path : kListed) {
    // Without -z both size columns are equal; one.bin gives the line "1, 1, stored,
    // bank/stage1/one.bin" with tabs between the columns.
    const size_t size = contentOf(path).size();
    expected += std::to_string(size) + "\t" + std::to_string(size) + "\tstored\t" + path + "\n";
  }
  EXPECT_EQ(out, expected);

  // Big-endian, LZW and sub-volumes: the same listing but the stored sizes.
  ASSERT_EQ(runTool("pack -b -z -v 16384 " + m_dir.file("in") + " " + m_dir.file("tool_be.xaf"), &out), 0) << out;
  ASSERT_EQ(runTool("list " + m_dir.file("tool_be.xaf"), &out), 0) << out;
  size_t lines = 0;
  // The tabs on both sides tie the match to the method column, so a path containing lzw would not
  // count. Three lines are expected: the .ixo, .fnd and .fnr files.
  for (size_t at = out.find("\tlzw\t"); at != std::string::npos; at = out.find("\tlzw\t", at + 1)) ++lines;
  size_t compressing = 0;
  for (const char* path : kListed) compressing += compresses(path) ? 1 : 0;
  EXPECT_EQ(lines, compressing) << out;
  EXPECT_NE(out.find("\tstored\tbank/stage1/sector.bin\n"), std::string::npos) << out;
  EXPECT_FALSE(vrtest::readFile(m_dir.file("tool_beb.xaf")).empty());

  // An archive written elsewhere with a backslash in a name: the lookup
  // splits the path there, so list cannot show that file.
  m_dir.write("slash/d/a\\b.bin", vrtest::random(1, 1));
  RawArchive raw = RawArchive::make(false);
  // The name starts the record, so offset 1 is the dot. Replacing one byte keeps the name's length
  // and leaves the rest of the record as it was.
  raw.main[RawArchive::record(1) + 1] = '\\';  // "a.txt" becomes "a\txt"
  const std::string bad = raw.write(m_dir, "backslash");
  ASSERT_EQ(runTool("list " + bad, &out), 1);
  EXPECT_NE(out.find("7\t9\tlzw\ttop/efe.lzw\n"), std::string::npos) << out;  // the others are listed

  // Status 2 means the arguments were not understood and the usage is printed; status 1 means the
  // command was understood but failed. A file that exists but is no archive, such as top.txt, gets
  // the same message as a missing one.
  struct Case {
    std::string arguments;
    int status;
    const char* message;
  } cases[] = {
      {"", 2, "usage: xaftool"},
      {"pack " + m_dir.file("in"), 2, "usage: xaftool"},
      {"pack -q " + m_dir.file("in") + " x.xaf", 2, "usage: xaftool"},
      {"pack -v nonsense " + m_dir.file("in") + " x.xaf", 2, "usage: xaftool"},
      {"list " + m_dir.file("missing.xaf"), 1, "[xaftool] err: cannot open"},
      {"list " + m_dir.file("in/bank/top.txt"), 1, "[xaftool] err: cannot open"},
      {"pack " + m_dir.file("missing") + " " + m_dir.file("x.xaf"), 1, "[xaftool] err: cannot read directory"},
      {"pack " + m_dir.file("slash") + " " + m_dir.file("x.xaf"), 1, "a\\b.bin: name holds a backslash"},
      {"list " + bad, 1, "[xaftool] err: top/a\\txt cannot be found by its path"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(runTool(c.arguments, &out), c.status) << c.arguments;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.arguments << ": " << out;
  }
}

}  // namespace

}  // namespace pack_test
}  // namespace brevo::test
