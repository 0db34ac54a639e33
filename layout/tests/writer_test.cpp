// The layout writer: the hand-typed images from their descriptions, round
// trips through the dumper, layout lists in parameter blocks, and the tool.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "layout/kernel/FnkDataFormat.h"
#include "layout/tests/ChunkFixtures.h"
#include "layout/tools/FnkLayoutText.h"
#include "layout/tools/FnkLayoutWriter.h"
#include "testkit/RunTool.h"
#include "testkit/TempDir.h"

namespace writer_test {

namespace {

using namespace fnkwriter;

// Describes the same pair as the hand-typed images in the chunk fixtures, so the two must change
// together. The tool test also expects its exact dump.
const char kMinimal[] =
    "trunk param=0x55 flags=0x20 radius=10\n"
    "  branch id=7\n"
    "    leaf kind=8 x0=-0.5 y1=0.5 x1=0.5 y0=-0.5\n"
    "      momentumList\n"
    "        momentum moduleId=6 controlId=3 param=1.5,0xDEADBEEF\n"
    "slot id=7 magic=TEST words=0xABCD\n";

// The FNDA and FNRS images as the writer returns them, with their pointers not yet solved.
struct Pair {
  std::vector<u8> fnd, fnr;
};

// Failures are recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value. After a failure the caller still gets a pair, possibly with empty images.
Pair write(const std::string& text) {
  FndDescription fnd;
  FnrDescription fnr;
  std::string error;
  EXPECT_TRUE(parseDescription(text, &fnd, &fnr, &error)) << error;
  Pair p{writeFnd(fnd, &error), writeFnr(fnr, &error)};
  EXPECT_FALSE(p.fnd.empty() || p.fnr.empty()) << error;
  return p;
}

// Solves copies of a pair and dumps them.
std::string dump(const Pair& p) {
  // Word vectors align the images for the headers read from them, and the extra word leaves room
  // for a size that is not a multiple of 4. Working on copies keeps the pair's bytes as written,
  // so callers can still compare them after a dump.
  std::vector<u32> fnd(p.fnd.size() / 4 + 1), fnr(p.fnr.size() / 4 + 1);
  std::memcpy(fnd.data(), p.fnd.data(), p.fnd.size());
  std::memcpy(fnr.data(), p.fnr.data(), p.fnr.size());
  _fndHeader* h = FnkSolveChunkFNDA(reinterpret_cast<ZvChunk*>(fnd.data()), p.fnd.size());
  _fnrHeader* r = FnkSolveChunkFNRS(reinterpret_cast<ZvChunk*>(fnr.data()), p.fnr.size());
  EXPECT_NE(h, nullptr);
  EXPECT_NE(r, nullptr);
  return dumpDescription(h, r);
}

TEST(LayoutWriter, MakesTheHandTypedImages) {
  const Pair p = write(kMinimal);
  // Compares whole images, so sizes, padding and pointer tables have to match as well as the
  // fields.
  EXPECT_EQ(p.fnd, layouttest::minimalFnda().bytes);
  EXPECT_EQ(p.fnr, layouttest::minimalFnrs().bytes);
}

// Holds the edge cases of the format: an empty trunk between two others, an empty slot with the
// largest 32-bit id, a branch without leaves, a momentum list without momenta, a slot without
// words, and negative values.
const char kRich[] =
    "# two trunks around an empty one, every kind of record\n"
    "trunk param=1 endTime=120 flags=0x3\n"
    "  notice time=10 value1=1 value2=-2\n"
    "  notice time=20 value1=3\n"
    "  branch id=1 sortGroup=4\n"
    "    chain flags=0x2 targetBranch=1\n"
    "    leaf kind=0 id=9 blendMode=3\n"
    "      resource list=1 slot=0\n"
    "      resource list=4 slot=1\n"
    "      momentumList id=5\n"
    "        momentum moduleId=0 param=0.5,0,0\n"
    "        momentum moduleId=20 flags=4\n"
    "      momentumList id=6\n"
    "  branch id=2 repeat=-1\n"
    "noTrunk param=2\n"
    "trunk param=3\n"
    "noSlot id=4294967295\n"
    "slot id=7 magic=TEST words=1,2,3\n"
    "slot id=8 magic=NONE\n";

// The dump spells out fields the description left at their defaults, so the second write reads a
// longer text and must still give the same bytes. Dumping that result must then give the same text
// again.
TEST(LayoutWriter, DumpAndWriteAgainGiveTheSameBytes) {
  const Pair first = write(kRich);
  EXPECT_EQ(write(kRich).fnd, first.fnd);  // deterministic
  const std::string text = dump(first);
  const Pair second = write(text);
  EXPECT_EQ(second.fnd, first.fnd);
  EXPECT_EQ(second.fnr, first.fnr);
  EXPECT_EQ(dump(second), text);
}

TEST(LayoutWriter, ParameterLayoutListsAreFollowedInsideTheChunk) {
  // The block is three words: 7, a pointer to the list, and 9. Semicolons part the list's entries
  // and colons the words within one, so the entries are {1, 2.5}, an empty one and {3}.
  Pair p = write(
      "trunk\n  branch\n    leaf\n      momentumList\n"
      "        momentum moduleId=62 param=7,L(1:2.5;;3),9\n");
  std::vector<u32> words(p.fnd.size() / 4);
  std::memcpy(words.data(), p.fnd.data(), p.fnd.size());
  _fndHeader* h = FnkSolveChunkFNDA(reinterpret_cast<ZvChunk*>(words.data()), p.fnd.size());
  ASSERT_NE(h, nullptr);
  _fndMomentum* m = FnkGetTrunkData(h, 0)->branches.get()[0].get()->leaves.get()[0].get()->momentumLists.get()[0]
                        .get()->momenta.get()[0].get();
  ASSERT_EQ(m->wordCount, 3u);
  // Bounds every pointer followed below to the chunk: a get names how many bytes it needs and
  // gives null when the target lies outside.
  const ZvChunkExtent extent{h, p.fnd.size()};
  const u32* block = extent.get(m->param, 4 * m->wordCount)->words;
  EXPECT_EQ(block[0], 7u);
  EXPECT_EQ(block[2], 9u);
  // Mirrors how the writer lays out a list in the chunk, with 4-byte pointers. That is why three
  // entries take 12 bytes below and a single entry takes 8.
  struct List {
    u32 count;
    ZvPtr<ZvPtr<u32>> entries;  // each entry: an unread word, then its data
  };
  // The pointer to the list is an ordinary word of the block, so it is reinterpreted in place
  // before the extent follows it.
  const auto* list = extent.get(*reinterpret_cast<const ZvPtr<List>*>(&block[1]), sizeof(List));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count, 3u);
  const ZvPtr<u32>* entries = extent.get(list->entries, 12);
  const auto data = [&](int i) {
    const u32* entry = extent.get(entries[i], 8);
    return extent.get(*reinterpret_cast<const ZvPtr<u32>*>(entry + 1), 4);
  };
  EXPECT_EQ(data(0)[0], 1u);
  float f;
  // The word holds the bits of a float, so they are copied instead of converted as a number.
  std::memcpy(&f, &data(0)[1], 4);
  EXPECT_EQ(f, 2.5f);
  EXPECT_EQ(data(1), nullptr);  // an entry without data
  EXPECT_EQ(data(2)[0], 3u);
  // A pointer word outside the chunk is not followed.
  ZvPtr<u32> outside;
  // An offset of 1048576, far past the end of this small image.
  outside.raw = 1u << 20;
  EXPECT_EQ(extent.get(outside, 4), nullptr);
}

TEST(LayoutWriter, FarFieldsTakeLongerEntries) {
  // A parameter block of 20001 words puts the fields after it more than
  // 16383 words past the one before: 4-byte entries.
  std::string param = "param=0";
  // Makes 20001 words with the leading 0, or 80004 bytes. The second momentum's block and the
  // branch with id 3 are there to give fields beyond it.
  for (int i = 0; i < 20000; ++i) param += ",1";
  const Pair p = write("trunk\n  branch\n    leaf\n      momentumList\n        momentum " + param +
                       "\n        momentum param=5\n  branch id=3\n");
  // The word at byte 24 says where the pointer table starts, and the word 8 bytes into the table
  // says where its entries are, counted from the table's start.
  u32 pof0, listOffset;
  std::memcpy(&pof0, &p.fnd[24], 4);
  std::memcpy(&listOffset, &p.fnd[pof0 + 8], 4);
  bool longEntry = false;
  // The top two bits of an entry's first byte give its length, and both set means 4 bytes. A
  // 2-byte entry has 14 bits left, which is where the limit of 16383 words comes from.
  for (size_t i = pof0 + listOffset + 4; i < p.fnd.size(); ++i) longEntry |= p.fnd[i] >= 0xC0;
  EXPECT_TRUE(longEntry);
  // Solving has to step across the long gap correctly, or the fields after the big block would not
  // come back in the dump.
  const std::string text = dump(p);
  EXPECT_NE(text.find("param=0x00000005\n"), std::string::npos);
  EXPECT_NE(text.find("branch flags=0x1 id=3 "), std::string::npos);
}

TEST(LayoutWriter, DescriptionErrorsNameTheLine) {
  struct Row {
    const char* text;
    const char* says;
  };
  const Row rows[] = {
      {"trunk\n  branch idd=3\n", "branch has no field idd"},
      {"trunk\n  momentum\n", "line 2: momentum does not belong under trunk"},
      {"branch\n", "line 1: branch is not under a record"},
      {"trunk radius=ten\n", "line 1: bad number ten"},
      {"trunk\n  branch\n    leaf\n      momentumList\n        momentum param=1,x\n", "line 5: bad parameter words"},
      {"trunk\n  notice time\n", "line 2: expected name=value"},
      {"blob\n", "line 1: unknown record blob"},
  };
  // Some mistakes may only show when the image is written, so a text that parses goes on to the
  // writer with the same error string. If neither complains the string stays empty and the row
  // fails.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    FndDescription fnd;
    FnrDescription fnr;
    std::string error;
    if (parseDescription(row.text, &fnd, &fnr, &error)) writeFnd(fnd, &error);
    EXPECT_NE(error.find(row.says), std::string::npos) << error;
  }
}

// Runs the tool with the arguments; its exit status and output.
int runTool(const std::string& arguments, std::string* output) {
  return vrtest::runTool(FNKTOOL_PATH, arguments, output);
}

TEST(LayoutWriter, ToolWritesAndDumpsAPair) {
  vrtest::TempDir dir("fnktool");
  const std::string description = dir.file("quad.txt");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // tool starts.
  std::ofstream(description) << kMinimal;
  std::string out;
  ASSERT_EQ(runTool("write " + description + " " + dir.file("quad.fnd") + " " + dir.file("quad.fnr"), &out), 0) << out;
  EXPECT_EQ(out, "");
  ASSERT_EQ(runTool("dump " + dir.file("quad.fnd") + " " + dir.file("quad.fnr"), &out), 0) << out;
  // The dump writes numbers in its own form whatever the description used: 0x55 becomes 85, the
  // parameter 1.5 becomes its float bits 0x3FC00000, and 0xABCD is padded to eight digits.
  EXPECT_EQ(out,
            "trunk param=85 flags=0x20 radius=10 farDistance=0 startDelay=0 endTime=-1\n"
            "  branch flags=0x1 id=7 radius=0 farDistance=0 startDelay=0 life=-1 coordinateMode=0 sourceBranch=0 "
            "node=-1 keepRotation=0 noticeValue1=0 noticeValue2=0 sortGroup=0 repeat=0\n"
            "    leaf flags=0x0 id=0 inheritRotation=1 lifeMin=-1 lifeMax=-1 startTime=0 interval=0 window=0 "
            "probability=0 countMin=1 countMax=-1 nearDistance=-1 farDistance=-1 farPercentage=0 farCountMin=0 "
            "farCountMax=0 noticeValue1=0 noticeValue2=0 radius=0 nearClip=0 farClip=0 blendMode=0 "
            "childCoordinateMode=0 nodeMatrix=0 node=-1 attachTarget=0 drawMode=0 x0=-0.5 y1=0.5 x1=0.5 y0=-0.5 "
            "kind=8 attributeBits=0x0\n"
            "      momentumList id=0 startMatrixMode=0 keepRotation=0 node=-1\n"
            "        momentum flags=0 moduleId=6 controlId=3 windowStart=0 windowEnd=-1 param=0x3FC00000,0xDEADBEEF\n"
            "slot id=7 magic=TEST words=0x0000ABCD\n");

  // Only the four letters of the magic, too short to hold a chunk. The tool reports bad input with
  // status 1 and an error line, while missing arguments below give status 2.
  std::ofstream(dir.file("bad.fnd"), std::ios::binary) << "FNDA";
  EXPECT_EQ(runTool("dump " + dir.file("bad.fnd") + " " + dir.file("quad.fnr"), &out), 1);
  EXPECT_NE(out.find("[fnktool] err: "), std::string::npos) << out;
  EXPECT_EQ(runTool("dump", &out), 2);
}

TEST(LayoutWriter, WritesALayoutPairBesideEachOther) {
  vrtest::TempDir dir("pair");
  const Pair p = write(kMinimal);
  std::string error;
  // Neither hud nor hud/extra exists in the fresh directory, so the call has to make both before
  // it writes the two files.
  ASSERT_TRUE(writeLayoutPair(dir.file("hud/extra"), "menu", p.fnd, p.fnr, &error)) << error;
  EXPECT_EQ(vrtest::readFile(dir.file("hud/extra/menu.fnd")), p.fnd);
  EXPECT_EQ(vrtest::readFile(dir.file("hud/extra/menu.fnr")), p.fnr);
  // A directory that cannot be made: the message names the file.
  std::ofstream(dir.file("plain")) << "a file";
  // The name is taken by a regular file, so no directory can be made there and the call must
  // return false.
  EXPECT_FALSE(writeLayoutPair(dir.file("plain"), "menu", p.fnd, p.fnr, &error));
  EXPECT_NE(error.find("plain/menu.fnd"), std::string::npos) << error;
}

}  // namespace

}  // namespace writer_test
