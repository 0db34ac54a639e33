/*
 * Checks _sFile, a byte buffer with a file name, through its stored block format, its copies and
 * assignments, its fills from memory and disk, and the reflected fields that hold one. blobOf
 * builds the starting blob and bytesOf turns a blob back into a string, so a test can begin from
 * known content, act on it and compare. Two rules run through the tests: a failed read leaves the
 * former bytes in place, and reading bytes does not touch the name.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/platform/Platform.h"
#include "engine/core/tests/ConsoleCapture.h"
#include "engine/database/tests/ByteImage.h"
#include "engine/database/tests/TestRecords.h"
#include "testkit/TempDir.h"

namespace file_blob_test {

namespace {

using namespace recordtest;
using palvoren::PrimitiveOperatorBE;
using palvoren::PrimitiveOperatorLE;

// A blob holding a raw_malloc copy of the text's bytes (without its NUL).
_sFile blobOf(const char* text, const char* name = nullptr) {
  // The length comes from strlen, so a text with a NUL inside would be cut there.
  _sFile f;
  EXPECT_TRUE(f.readFileFromMemory(text, static_cast<u32>(std::strlen(text))));
  if (name != nullptr) f.setFileName(name);
  return f;
}

// A null buffer gives the empty string, so a test that must tell a released blob from an empty one
// checks getBuffer as well.
std::string bytesOf(const _sFile& f) {
  return f.getBuffer() == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(f.getBuffer()), f.getFileSize());
}

TEST(FileBlob, AFiveByteBlobIsANineByteBlockInEitherOrder) {
  const _sFile five = blobOf("hello", "greeting.txt");
  ByteImage image;
  image.word(5).raw({'h', 'e', 'l', 'l', 'o'});
  EXPECT_EQ(written<PrimitiveOperatorLE>(five), image.le);
  EXPECT_EQ(written<PrimitiveOperatorBE>(five), image.be);
  // Spelled out once so that the layout does not rest on ByteImage alone: four count bytes, low
  // byte first, then five data bytes.
  EXPECT_EQ(image.le, (Bytes{5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'}));
  for (bool big : {false, true}) {
    _sFile back;
    back.setFileName("mine");
    ASSERT_TRUE(big ? readInto<PrimitiveOperatorBE>(image.be, back) : readInto<PrimitiveOperatorLE>(image.le, back));
    EXPECT_EQ(back.getFileSize(), 5u);
    EXPECT_EQ(bytesOf(back), "hello");
    EXPECT_STREQ(back.getFileName(), "mine");  // the name is not in the block
  }
}

TEST(FileBlob, ReadingABlockReplacesOrKeepsTheBytes) {
  struct Row {
    const char* what;
    Bytes block;
    bool ok;
    const char* expected;
  };
  // The failing rows break at different places: {9, 0} ends inside the count, a count of 9 with
  // two bytes behind it ends inside the data, and four 0xFF bytes read as -1.
  const Row rows[] = {
      {"count 0 releases the old bytes", {0, 0, 0, 0}, true, ""},
      {"new bytes replace the old", {2, 0, 0, 0, 'n', 'o'}, true, "no"},
      {"count beyond the data", {9, 0, 0, 0, 'a', 'b'}, false, "old bytes"},
      {"count cut short", {9, 0}, false, "old bytes"},
      {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}, false, "old bytes"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    _sFile f = blobOf("old bytes", "name");
    EXPECT_EQ(readInto<PrimitiveOperatorLE>(row.block, f), row.ok);
    EXPECT_EQ(bytesOf(f), row.expected);
    EXPECT_EQ(f.getFileSize(), std::strlen(row.expected));
    if (*row.expected == '\0') {
      EXPECT_EQ(f.getBuffer(), nullptr);
    }
    EXPECT_STREQ(f.getFileName(), "name");
  }
}

TEST(FileBlob, CopiesAndAssignmentsFollowTheEmptySourceRule) {
  const _sFile empty;
  EXPECT_STREQ(empty.getFileName(), "");
  const _sFile copiedEmpty(empty);
  // A default blob reports an empty name but its copy reports null, so users of a copied blob's
  // name have to expect null.
  EXPECT_EQ(copiedEmpty.getFileName(), nullptr);  // never set
  EXPECT_EQ(copiedEmpty.getBuffer(), nullptr);

  const _sFile full = blobOf("bytes", "full.bin");
  _sFile copied(full);
  EXPECT_EQ(bytesOf(copied), "bytes");
  // Different pointers show that the copy has a buffer of its own.
  EXPECT_NE(copied.getBuffer(), full.getBuffer());
  EXPECT_STREQ(copied.getFileName(), "full.bin");

  _sFile target = blobOf("held", "kept.bin");
  // An empty source clears the bytes but leaves the name, while a full one replaces both.
  target = empty;
  EXPECT_EQ(target.getFileSize(), 0u);
  EXPECT_EQ(target.getBuffer(), nullptr);
  EXPECT_STREQ(target.getFileName(), "kept.bin");
  target = full;
  EXPECT_EQ(bytesOf(target), "bytes");
  EXPECT_STREQ(target.getFileName(), "full.bin");
  target = target;  // NOLINT: self-assignment keeps the bytes
  EXPECT_EQ(bytesOf(target), "bytes");
}

TEST(FileBlob, AttachDestroyAndMemoryFills) {
  _sFile f = blobOf("first", "n");
  // Comes from raw_malloc because attach takes over this very pointer instead of copying, so the
  // test does not free it.
  auto* handed = static_cast<u8*>(vud::Platform::raw_malloc(3));
  std::memcpy(handed, "abc", 3);
  f.attach(handed, 3);  // the old bytes go first; the leak checker sees them otherwise
  EXPECT_EQ(f.getBuffer(), handed);
  EXPECT_EQ(bytesOf(f), "abc");
  EXPECT_FALSE(f.readFileFromMemory(nullptr, 4));
  EXPECT_EQ(bytesOf(f), "abc");
  EXPECT_TRUE(f.readFileFromMemory("wxyz", 4));
  EXPECT_EQ(bytesOf(f), "wxyz");
  f.destroy();
  EXPECT_EQ(f.getFileSize(), 0u);
  EXPECT_EQ(f.getBuffer(), nullptr);
  EXPECT_STREQ(f.getFileName(), "n");
}

TEST(FileBlob, FieldTemplatesReportFailedReads) {
  Part* part = make<Part>();
  const auto* one = static_cast<const palvoren::PrimitiveFieldAbstract*>(
      Part::getClassObject()->getFieldByName("file"));
  const auto* many = static_cast<const palvoren::ArrayFieldAbstract*>(
      Part::getClassObject()->getFieldByName("userFile"));
  part->file = blobOf("kept");
  // One element, so that index 0 exists for restoreByIndex.
  part->userFile.setSize(1);
  struct Row {
    const char* what;
    Bytes block;
    bool ok;
  };
  const Row rows[] = {{"whole", {1, 0, 0, 0, 'z'}, true}, {"short", {4, 0, 0, 0, 'z'}, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Pass 0 restores the single field and pass 1 element 0 of the array, each from a fresh stream
    // over the same block.
    for (int which = 0; which < 2; ++which) {
      palvoren::MemoryStream m;
      m.initializeReadBuffer(row.block.data(), static_cast<u32>(row.block.size()));
      PrimitiveOperatorLE op;
      op.setStream(&m);
      const bool ok = which == 0 ? one->restore(part, op) : many->restoreByIndex(part, 0, op);
      EXPECT_EQ(ok, row.ok) << which;
    }
  }
  // Still the byte of the first row: the short block claims 4 bytes, holds one, and fails without
  // changing either field.
  EXPECT_EQ(bytesOf(part->file), "z");
  EXPECT_EQ(bytesOf(part->userFile[0]), "z");
  EXPECT_EQ(many->getPrimitiveSize(), static_cast<int>(sizeof(_sFile)));
  part->unlink();
}

TEST(FileBlob, ReadFileTakesWholeFilesOnly) {
  vrtest::TempDir dir;
  // Holds no NUL byte, because the checks below measure the expected text with strlen.
  dir.write("image.dds", {'D', 'D', 'S', ' ', 7});
  dir.write("empty.bin", {});
  dir.makeDirectory("folder");
  struct Row {
    std::string path;
    bool ok;
    const char* expected;  // the bytes afterwards
    const char* said;      // what the console says, or null
  };
  const Row rows[] = {
      {dir.file("image.dds"), true, "DDS \x07", nullptr},
      {dir.file("empty.bin"), true, "", nullptr},
      {dir.file("missing.dds"), false, "held", "[_sFile] err: file <%s> not found."},
      {dir.file("folder"), false, "held", "[_sFile] err: file <%s> could not be read."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    vrtest::ConsoleCapture console;
    _sFile f = blobOf("held", "name");
    EXPECT_EQ(f.readFile(row.path.c_str()), row.ok);
    EXPECT_EQ(bytesOf(f), row.expected);
    EXPECT_EQ(f.getFileSize(), std::strlen(row.expected));
    EXPECT_STREQ(f.getFileName(), "name");
    // The expected message is a printf format with one %s, filled in here because the path is
    // known only at run time.
    if (row.said != nullptr) {
      char message[512];
      std::snprintf(message, sizeof message, row.said, row.path.c_str());
      EXPECT_TRUE(console.contains(message)) << console.lines().size();
    } else {
      EXPECT_TRUE(console.lines().empty());
    }
  }
}

}  // namespace

}  // namespace file_blob_test
