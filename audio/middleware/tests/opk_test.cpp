/*
 * Checks the OPK archive path from both ends: tables built by opk::buildTable are compared with
 * hand-made bytes, and archives written by opk::pack are loaded as partitions and read back
 * through OSQF. A fixture writes source files with predictable contents, packs them, and keeps the
 * contents for comparison. A test starts a load, polls it until it leaves the loading state, looks
 * up entry positions and reads entries. A partition's record memory has to stay in place for as
 * long as that partition is queried. Error cases compare the exact messages captured by the
 * fixture.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/middleware/opk_fmt.h"
#include "audio/middleware/opkpack/opkpack.h"
#include "audio/middleware/osqf.h"
#include "audio/middleware/osqm.h"
#include "audio/middleware/tests/fs_fixture.h"

namespace opk_test {

namespace {

// Bytes that differ from file to file, so an entry read from the wrong place
// cannot match.
std::vector<u8> Content(size_t size, u32 seed) {
  std::vector<u8> v(size);
  // Without the i / 2048 term every sector of a file would be the same, because 131 * 2048 is a
  // multiple of 256. With it, neighbouring sectors differ by 7 in each byte, so a read that is one
  // sector off shows up.
  for (size_t i = 0; i < size; i++) v[i] = (u8)(i * 131 + seed * 17 + i / 2048 * 7 + 1);
  return v;
}

// An ASSERT here leaves only this function; the caller runs on with the failure recorded. Empty
// input still creates a file of zero length, which the "empty file" case needs.
void WriteBytes(const std::string& path, const std::vector<u8>& bytes) {
  FILE* fp = std::fopen(path.c_str(), "wb");
  ASSERT_NE(fp, nullptr);
  if (!bytes.empty()) {
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), fp), bytes.size());
  }
  std::fclose(fp);
}

// A table assembled by hand: "OPK", the count, then (offset, size) pairs,
// little-endian; `declared` overrides the count.
std::vector<u8> HandTable(const std::vector<u32>& sizes, s64 declared = -1, const char* magic = "OPK") {
  // Zero-filled, so the byte after the three magic letters stays 0. Only the table is returned: no
  // padding to the sector end and no file data.
  std::vector<u8> t(8 + 8 * sizes.size());
  std::memcpy(t.data(), magic, 3);
  u32 n = declared >= 0 ? (u32)declared : (u32)sizes.size();
  // Writes by shifting, so the bytes come out little-endian whatever the host's order.
  auto put = [&t](size_t at, u32 v) {
    for (int b = 0; b < 4; b++) t[at + b] = (u8)(v >> (8 * b));
  };
  put(4, n);
  // Data starts at the first sector boundary after the table, and entries follow in whole sectors.
  // Sizes {5000, 2048, 0, 1} make a 40-byte table and offsets 2048, 8192, 10240 and 10240: the
  // empty entry takes no sector, so it shares its offset with the next one.
  u32 ofst = (u32)((t.size() + 2047) / 2048 * 2048);
  for (size_t k = 0; k < sizes.size(); k++) {
    put(8 + 8 * k, ofst);
    put(12 + 8 * k, sizes[k]);
    ofst += (sizes[k] + 2047) / 2048 * 2048;
  }
  return t;
}

// The parameter picks the base fixture's framework. Members of that base need this-> in here
// because the base depends on the parameter; the tests derive from a concrete instance and can
// name them directly.
template <int kFramework>
class OpkFixtureOf : public FileAccessFixture<kFramework> {
 protected:
  // Packs files of the given sizes into `name`; their contents are kept.
  std::string Pack(const std::string& name, const std::vector<u64>& sizes, opk::Mode mode, u32 seed = 0) {
    std::vector<std::string> inputs;
    for (size_t k = 0; k < sizes.size(); k++) {
      // File k of the archive is written as name.k with seed + k. The contents are appended to
      // `sources`, so the index there equals the entry number only for the first Pack of a test.
      // The returned name has no directory, as the load calls expect it.
      std::string path = this->dir.file(name + "." + std::to_string(k));
      sources.push_back(Content((size_t)sizes[k], seed + (u32)k));
      WriteBytes(path, sources.back());
      inputs.push_back(path);
    }
    std::string error;
    EXPECT_TRUE(opk::pack(inputs, mode, this->dir.file(name), error)) << error;
    return name;
  }

  // Reads entry flid of a partition through OSQF_OpenOpk.
  std::vector<u8> ReadEntry(s32 ptid, s32 flid) {
    // The buffer covers whole sectors, so the result is usually longer than the source file and
    // includes the padding behind it. An empty entry has 0 sectors: no read is issued and the
    // result is empty. The non-blocking read moves on through OSQM_ExecMain, and the buffer must
    // not be touched before the status leaves OSQF_STAT_READ.
    _osq_fs* fs = OSQF_OpenOpk(ptid, flid);
    EXPECT_NE(fs, nullptr);
    if (fs == nullptr) return {};
    std::vector<u8> buf((size_t)OSQF_GetFsizeSct(fs) * 2048);
    if (!buf.empty()) {
      EXPECT_EQ(OSQF_ReadNw(fs, OSQF_GetFsizeSct(fs), buf.data()), OSQF_GetFsizeSct(fs));
      while (OSQF_GetStat(fs) == OSQF_STAT_READ) OSQM_ExecMain();
    }
    OSQF_Close(fs);
    return buf;
  }

  // Polls the load until it ends.
  s32 Poll(s32 ptid) {
    s32 st = OSQF_GetPtStat(ptid);
    // The cap turns a load that never ends into a failed comparison in the caller, which then gets
    // OSQF_PTSTAT_LOADING, instead of a hang.
    for (int i = 0; i < 1000000 && st == OSQF_PTSTAT_LOADING; i++) st = OSQF_GetPtStat(ptid);
    return st;
  }

  std::vector<std::vector<u8>> sources;
  // Records large enough for any archive (vector memory is aligned).
  std::vector<u8> record = std::vector<u8>(opk::PtInfoSize(opk::kMaxFiles, opk::MODE_LONG));
  // A second partition needs its own record, since the first is still being queried or compared
  // while the second loads.
  std::vector<u8> record2 = std::vector<u8>(opk::PtInfoSize(opk::kMaxFiles, opk::MODE_LONG));
};

using OpkFixture = OpkFixtureOf<1>;
using OpkThreadFixture = OpkFixtureOf<2>;

// Sizes of a 600-file archive: some exact sectors, some not, one empty.
std::vector<u64> SixHundredSizes() {
  std::vector<u64> sizes;
  // Multiples of 3 get 1 to 4 full sectors, the others 1 to 5000 bytes: entry 0 has 2048, entry 1
  // has 978, entry 3 has 8192.
  for (u64 k = 0; k < 600; k++) sizes.push_back(k == 7 ? 0 : k % 3 == 0 ? (k % 4 + 1) * 2048 : (k * 977) % 5000 + 1);
  return sizes;
}

TEST(OpkPack, TableMatchesAHandAssembledOne) {
  std::vector<u8> table;
  std::string error;
  ASSERT_TRUE(opk::buildTable({5000, 2048, 0, 1}, opk::MODE_NORMAL, table, error)) << error;
  EXPECT_EQ(table, HandTable({5000, 2048, 0, 1}));
  // The same bytes in long mode: the table does not record the mode.
  ASSERT_TRUE(opk::buildTable({5000, 2048, 0, 1}, opk::MODE_LONG, table, error));
  EXPECT_EQ(table, HandTable({5000, 2048, 0, 1}));
  EXPECT_EQ(OSQF_GetNumFilesFromOpk(table.data()), 4);
  // One wrong letter in the magic is enough for -4, the same answer a null table gets.
  table[1] = 'Q';
  EXPECT_EQ(OSQF_GetNumFilesFromOpk(table.data()), -4);
  EXPECT_EQ(OSQF_GetNumFilesFromOpk(nullptr), -4);
}

// The limits are tried on both sides. In normal mode an entry may take 65535 sectors, or 134215680
// bytes; one byte more rounds up to 65536 sectors, which is exactly 128 MiB. Long mode accepts
// that size but not 4 GiB, which no longer fits the table's 32-bit size field.
TEST(OpkPack, RefusesTablesTheLoaderCannotHold) {
  struct Case {
    const char* what;
    std::vector<u64> sizes;
    opk::Mode mode;
    bool ok;
  } cases[] = {
      {"65535 sectors in normal mode", {65535ull * 2048}, opk::MODE_NORMAL, true},
      {"one byte more in normal mode", {65535ull * 2048 + 1}, opk::MODE_NORMAL, false},
      {"128 MiB in normal mode", {134217728ull}, opk::MODE_NORMAL, false},
      {"128 MiB in long mode", {134217728ull}, opk::MODE_LONG, true},
      {"4 GiB in long mode", {1ull << 32}, opk::MODE_LONG, false},
      {"65535 files", std::vector<u64>(65535, 1), opk::MODE_NORMAL, true},
      {"65536 files", std::vector<u64>(65536, 1), opk::MODE_NORMAL, false},
  };
  for (const Case& c : cases) {
    // The table starts with known bytes so that a refused build can be seen to leave its output
    // alone.
    std::vector<u8> table{1, 2, 3};
    std::string error;
    EXPECT_EQ(opk::buildTable(c.sizes, c.mode, table, error), c.ok) << c.what;
    EXPECT_EQ(error.empty(), c.ok) << c.what;
    if (!c.ok) {
      EXPECT_EQ(table, (std::vector<u8>{1, 2, 3})) << c.what;
    }
  }
}

TEST_F(OpkFixture, SixHundredFilesLoadInThreePiecesAndResolve) {
  std::vector<u64> sizes = SixHundredSizes();
  std::string name = Pack("big.opk", sizes, opk::MODE_NORMAL);

  // One sector of table per piece: 255 entries, then 256, then 89. Every
  // start sector below depends on all earlier sizes, so an entry lost or
  // shifted at a piece boundary shows in every later entry.
  alignas(4) u8 buf[2048];
  ASSERT_EQ(OSQF_LoadPtNwEx(3, name.c_str(), 5, record.data(), buf, sizeof buf), 0);
  ASSERT_EQ(Poll(3), OSQF_PTSTAT_LOADED);
  // The same table read in one piece gives the same record.
  std::vector<u8> wide(3 * 2048);
  ASSERT_EQ(OSQF_LoadPtNwEx(8, name.c_str(), 5, record2.data(), wide.data(), (s32)wide.size()), 0);
  ASSERT_EQ(Poll(8), OSQF_PTSTAT_LOADED);
  // Both loads use the same name and attribute, so the records can be compared byte for byte. Only
  // the part used by 600 normal-mode entries is compared, as the buffers are sized for the largest
  // archive.
  EXPECT_EQ(0, std::memcmp(record.data(), record2.data(), (size_t)opk::PtInfoSize(600, opk::MODE_NORMAL)));

  EXPECT_EQ(OSQF_GetNumFilesFromPt(3), 600);
  EXPECT_EQ(OSQF_GetPtinfoSize(3), opk::PtInfoSize(600, opk::MODE_NORMAL));
  EXPECT_STREQ(OSQF_GetFnameFromPt(3), name.c_str());
  s32 expect_start = 3;  // the table takes sectors 0..2
  for (s32 k = 0; k < 600; k++) {
    char fname[OSQF_PT_FNAME_LEN];
    s32 attr = -1, start = -1, nsct = -1;
    ASSERT_EQ(OSQF_GetFnameRangeEx(3, k, fname, &attr, &start, &nsct), 0);
    // Normal mode reports sizes in whole sectors, so entry 1 with its 978 bytes comes back as
    // 2048.
    s32 sct = (s32)opk::Sectors((s64)sizes[k]);
    ASSERT_STREQ(fname, name.c_str());
    ASSERT_EQ(attr, 5);
    ASSERT_EQ(start, expect_start) << k;
    ASSERT_EQ(nsct, sct) << k;
    ASSERT_EQ(OSQF_GetFileSizeFromPt(3, k), sct * 2048) << k;
    expect_start += sct;
  }
  // The first entry, the empty one, the two on either side of the first piece boundary, and the
  // last.
  for (s32 k : {0, 7, 254, 255, 599}) {
    std::vector<u8> got = ReadEntry(3, k);
    ASSERT_GE(got.size(), sources[k].size());
    EXPECT_TRUE(std::equal(sources[k].begin(), sources[k].end(), got.begin())) << k;
    // The packer has to fill the rest of an entry's last sector with zeros.
    EXPECT_TRUE(AllZero(got.data() + sources[k].size(), got.size() - sources[k].size())) << k;
  }
  EXPECT_EQ(errors.count(), 0u) << errors.last();
}

TEST_F(OpkFixture, LongModeKeepsExactSizesAndNestedArchivesResolve) {
  // The inner archive has its table in sector 0, then 2, 35 and 1 sectors of data, hence the
  // relative starts 1, 3 and 38 used below.
  std::string inner = Pack("inner.opk", {3000, 70000, 1}, opk::MODE_LONG, 100);
  std::vector<std::string> inputs = {dir.file("inner.opk.0"), dir.file(inner), dir.file("inner.opk.2")};
  std::string error;
  ASSERT_TRUE(opk::pack(inputs, opk::MODE_LONG, dir.file("outer.opk"), error)) << error;

  ASSERT_EQ(OSQF_LoadPartitionFmgLongNw(0, "outer.opk", 0, record.data()), 0);
  ASSERT_EQ(Poll(0), OSQF_PTSTAT_LOADED);
  EXPECT_EQ(OSQF_GetFileSizeFromPt(0, 0), 3000);
  s32 inner_start = -1, inner_nsct = -1;
  ASSERT_EQ(OSQF_GetFnameRange(0, 1, nullptr, &inner_start, &inner_nsct), 0);
  EXPECT_EQ(inner_start, 1 + 2);  // table sector, then 3000 bytes in 2 sectors

  ASSERT_EQ(OSQF_LoadPartitionFromOpkFmgLongNw(9, 0, 1, record2.data()), 0);
  ASSERT_EQ(Poll(9), OSQF_PTSTAT_LOADED);
  EXPECT_EQ(OSQF_GetNumFilesFromPt(9), 3);
  // A nested partition keeps the outer file's name because its start sectors count from the
  // beginning of that file: 3 + 1, 3 + 3 and 3 + 38.
  EXPECT_STREQ(OSQF_GetFnameFromPt(9), "outer.opk");
  const s32 expected_size[] = {3000, 70000, 1};
  const s32 expected_start[] = {1, 3, 38};
  for (s32 k = 0; k < 3; k++) {
    s32 start = -1, nsct = -1;
    ASSERT_EQ(OSQF_GetFnameRange(9, k, nullptr, &start, &nsct), 0);
    EXPECT_EQ(start, inner_start + expected_start[k]) << k;
    EXPECT_EQ(OSQF_GetFileSizeFromPt(9, k), expected_size[k]) << k;
    std::vector<u8> got = ReadEntry(9, k);
    ASSERT_GE(got.size(), sources[k].size());
    EXPECT_EQ(0, std::memcmp(got.data(), sources[k].data(), sources[k].size())) << k;
  }
  EXPECT_EQ(errors.count(), 0u) << errors.last();
}

TEST_F(OpkFixture, BlockingLoadWithoutThreads) {
  std::string name = Pack("a.opk", {100, 5000, 2048}, opk::MODE_NORMAL);
  // No Poll here: the blocking call returns with the partition ready for lookups.
  ASSERT_EQ(OSQF_LoadPartitionEx(4, name.c_str(), 0, record.data()), 0);
  EXPECT_EQ(OSQF_GetNumFilesFromPt(4), 3);
  EXPECT_EQ(OSQF_GetFileSizeFromPt(4, 1), 3 * 2048);
  // The same archive behind three sectors of another file.
  std::vector<u8> bytes(3 * 2048, 0xEE);
  {
    FILE* fp = std::fopen(dir.file(name).c_str(), "rb");
    // `c` is an int so that a 0xFF byte is not mistaken for EOF.
    for (int c; (c = std::fgetc(fp)) != EOF;) bytes.push_back((u8)c);
    std::fclose(fp);
  }
  WriteBytes(dir.file("pre.bin"), bytes);
  ASSERT_EQ(OSQF_LoadPartitionRangeNw(6, "pre.bin", 0, 3, OSQF_WHOLE_FILE, record2.data()), 0);
  ASSERT_EQ(Poll(6), OSQF_PTSTAT_LOADED);
  for (s32 k = 0; k < 3; k++) {
    // The two sector counts start out different, so lookups that write nothing cannot pass as
    // equal.
    s32 start4 = -1, start6 = -1, nsct4 = -1, nsct6 = -2;
    OSQF_GetFnameRange(4, k, nullptr, &start4, &nsct4);
    OSQF_GetFnameRange(6, k, nullptr, &start6, &nsct6);
    EXPECT_EQ(start6, start4 + 3) << k;
    EXPECT_EQ(nsct6, nsct4) << k;
  }
  std::vector<u8> got = ReadEntry(6, 1);
  ASSERT_GE(got.size(), 5000u);
  EXPECT_TRUE(std::equal(sources[1].begin(), sources[1].end(), got.begin()));
  EXPECT_EQ(errors.count(), 0u) << errors.last();

  EXPECT_EQ(OSQF_LoadPartition(5, "missing.opk", record2.data(), 0), -1);
  EXPECT_TRUE(errors.has("E9040804:can't open file.(load partition)"));
}

TEST_F(OpkThreadFixture, BlockingLoadWithThreads) {
  std::string name = Pack("a.opk", SixHundredSizes(), opk::MODE_NORMAL);
  ASSERT_EQ(OSQF_LoadPartitionEx(4, name.c_str(), 0, record.data()), 0);
  EXPECT_EQ(OSQF_GetNumFilesFromPt(4), 600);
  // The last entry's start depends on the sizes of all 599 before it, so reading it checks the
  // whole table.
  std::vector<u8> got = ReadEntry(4, 599);
  ASSERT_GE(got.size(), sources[599].size());
  EXPECT_EQ(0, std::memcmp(got.data(), sources[599].data(), sources[599].size()));
  EXPECT_EQ(errors.count(), 0u) << errors.last();
}

TEST_F(OpkFixture, BadArchivesEndTheLoadWithTheirMessage) {
  struct Case {
    const char* what;
    std::vector<u8> bytes;
    const char* message;
  } cases[] = {
      {"bad magic", HandTable({10}, -1, "OPX"), "E0040701:Illigal format(not OPK).(osqf_GetPtStat)"},
      {"empty file", {}, "E0040701:Illigal format(not OPK).(osqf_GetPtStat)"},
      {"128 MiB entry", HandTable({100, 134217728}), "E2122501:OPK file has 128MB or more of inside file.(osqf_GetPtStat)"},
      {"65536 files", HandTable({1}, 65536), "E0040702:Illigal number of file.(osqf_GetPtStat)"},
      {"count past 65536", HandTable({1}, 0x7FFFFFFF), "E0040702:Illigal number of file.(osqf_GetPtStat)"},
      {"table past the end", HandTable({1, 2}, 600), "E0040703:OPK file is shorter than its table.(osqf_GetPtStat)"},
      {"header cut short", {'O', 'P', 'K', 0, 1}, "E0040703:OPK file is shorter than its table.(osqf_GetPtStat)"},
  };
  for (const Case& c : cases) {
    errors.clear();
    WriteBytes(dir.file("bad.opk"), c.bytes);
    // Starting the load succeeds even for a bad archive; the fault comes out only while polling.
    // The second status query must still say error without adding a message, which is why the list
    // is compared after it and must hold exactly one text.
    ASSERT_EQ(OSQF_LoadPartitionNw(2, "bad.opk", 0, record.data()), 0) << c.what;
    EXPECT_EQ(Poll(2), OSQF_PTSTAT_ERROR) << c.what;
    EXPECT_EQ(OSQF_GetPtStat(2), OSQF_PTSTAT_ERROR) << c.what;
    EXPECT_EQ(errors.texts(), std::vector<std::string>{c.message}) << c.what;
    EXPECT_EQ(OSQF_GetNumFilesFromPt(2), -3) << c.what;
  }
  // Every load closed its handle: all 16 are free.
  std::vector<_osq_fs*> open;
  // Had the seven failed loads kept their handles, only nine of these opens could succeed.
  for (int i = 0; i < OSQF_MAX_OBJ; i++) open.push_back(OSQF_Open("bad.opk", 0));
  for (_osq_fs* fs : open) EXPECT_NE(fs, nullptr);
  for (_osq_fs* fs : open) OSQF_Close(fs);
}

TEST_F(OpkFixture, RefusedLoadsAndLookups) {
  std::string name = Pack("a.opk", {100, 5000}, opk::MODE_NORMAL);
  alignas(4) u8 buf[4096];
  struct Case {
    const char* what;
    s32 ptid;
    void* rec;
    void* buf;
    s32 bytes;
    const char* message;
  } cases[] = {
      {"null buffer", 1, record.data(), nullptr, 2048, "E1110701:'tmpbuf' is null.(load partition)"},
      {"size 0", 1, record.data(), buf, 0, "E1110702:'tbsize' <= 0.(load partition)"},
      {"under a sector", 1, record.data(), buf, 2047, "E1110703:'tbsize' is less than one sector.(load partition)"},
      {"id 256", 256, record.data(), buf, 2048, "E9040801:partition ID is range outside.(osqf_ChkPrmPt)"},
      {"id -1", -1, record.data(), buf, 2048, "E9040801:partition ID is range outside.(osqf_ChkPrmPt)"},
      {"null record", 1, nullptr, buf, 2048, "E9040802:'ptinfo' is NULL.(osqf_ChkPrmPt)"},
  };
  for (const Case& c : cases) {
    errors.clear();
    EXPECT_EQ(OSQF_LoadPtNwEx(c.ptid, name.c_str(), 0, c.rec, c.buf, c.bytes), -3) << c.what;
    // Compared before the status query, because OSQF_GetPtStat can report an error of its own, as
    // it does for partition 6 further down.
    EXPECT_EQ(errors.texts(), std::vector<std::string>{c.message}) << c.what;
    EXPECT_EQ(OSQF_GetPtStat(c.ptid), OSQF_PTSTAT_ERROR) << c.what;
  }

  // One load at a time; a stop ends it.
  errors.clear();
  ASSERT_EQ(OSQF_LoadPtNwEx(1, name.c_str(), 0, record.data(), buf, sizeof buf), 0);
  // Partition 1 has not been polled yet, so its load still counts as running and this one is
  // refused.
  EXPECT_EQ(OSQF_LoadPartitionNw(6, name.c_str(), 0, record2.data()), -1);
  EXPECT_EQ(errors.last(), "E20040917 : It is impossible to load OPK files in parallel.");
  EXPECT_EQ(OSQF_GetPtStat(6), -3);
  EXPECT_EQ(errors.last(), "E0041303:illigal parameter 'ptid'.(osqf_GetPtStat)");
  OSQF_StopPtLd();
  EXPECT_EQ(OSQF_GetPtStat(1), OSQF_PTSTAT_IDLE);
  EXPECT_EQ(OSQF_GetNumFilesFromPt(1), -3);

  // After a stop the same partition, record and buffer can be used for a new load.
  ASSERT_EQ(OSQF_LoadPtNwEx(1, name.c_str(), 0, record.data(), buf, sizeof buf), 0);
  // Still loading: the partition cannot answer yet.
  EXPECT_EQ(OSQF_GetFileSizeFromPt(1, 0), -1);
  ASSERT_EQ(Poll(1), OSQF_PTSTAT_LOADED);
  EXPECT_EQ(OSQF_GetFileSizeFromPt(1, 1), 3 * 2048);

  struct Lookup {
    s32 ptid, flid;
    const char* message;
  } lookups[] = {
      {300, 0, "E9040828:'ptid' is range outside."},
      {-5, 0, "E9040828:'ptid' is range outside."},
      {7, 0, "E9040828:'ptid' is range outside."},
      {1, 2, "E9040828:'flid' is range outside."},
      {1, -1, "E9040828:'flid' is range outside."},
  };
  // Partition 7 is within range but not loaded, and gets the same message as 300 and -5. Entry 2
  // is one past the end of the two-file archive. The outputs start with stale values because a
  // refused lookup must reset all of them, not leave them as they were.
  for (const Lookup& l : lookups) {
    errors.clear();
    char fname[OSQF_PT_FNAME_LEN] = "stale";
    s32 attr = 9, start = 9, nsct = 9;
    EXPECT_EQ(OSQF_GetFnameRangeEx(l.ptid, l.flid, fname, &attr, &start, &nsct), -3) << l.ptid << "/" << l.flid;
    EXPECT_STREQ(fname, "");
    EXPECT_EQ(attr, 0);
    EXPECT_EQ(start, -1);
    EXPECT_EQ(nsct, -1);
    EXPECT_EQ(OSQF_GetFileSizeFromPt(l.ptid, l.flid), -1);
    EXPECT_EQ(OSQF_OpenOpk(l.ptid, l.flid), nullptr);
    // Three calls were made above, and each must report the message once.
    EXPECT_EQ(errors.texts(), std::vector<std::string>(3, l.message));
  }
}

}  // namespace

}  // namespace opk_test
