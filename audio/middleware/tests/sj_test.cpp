#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "audio/middleware/sj.h"
#include "audio/middleware/tests/err_capture.h"

namespace sj_test {

namespace {

// Starts the joint libraries and finishes them in reverse order. The ring, memory and chunk-list
// tests share it through aliases, which only give the suites their own names.
struct SjFixture : ::testing::Test {
  void SetUp() override {
    SJRBF_Init();
    SJMEM_Init();
    SJUNI_Init();
  }
  void TearDown() override {
    SJUNI_Finish();
    SJMEM_Finish();
    SJRBF_Finish();
  }
};

// Records the codes a joint's error function receives.
struct Codes {
  std::vector<s32> seen;
  // Static so that it fits a plain function pointer; the object pointer leads back to the
  // instance.
  static void fn(void* obj, s32 code) { static_cast<Codes*>(obj)->seen.push_back(code); }
};

// Returns the chunk by value. It may be shorter than asked, or have length 0 when nothing can be
// given, so callers check the length.
SJ_CK Get(SJ sj, s32 line, s32 n) {
  SJ_CK ck;
  SJ_GetChunk(sj, line, n, &ck);
  return ck;
}

using SjRing = SjFixture;

TEST_F(SjRing, ChunkRunsIntoTheExtraAreaAndIsMirroredToTheRingStart) {
  std::vector<u8> buf(8192 + 2048);
  SJ sj = SJRBF_Create(buf.data(), 8192, 2048);
  ASSERT_NE(sj, nullptr);
  // Passing 6144 bytes through both lines empties the ring again but moves both positions to 6144,
  // 2048 bytes before the end.
  SJ_CK ck = Get(sj, 0, 6144);
  ASSERT_EQ(ck.len, 6144);
  SJ_PutChunk(sj, 1, &ck);
  ck = Get(sj, 1, 6144);
  ASSERT_EQ(ck.len, 6144);
  SJ_PutChunk(sj, 0, &ck);

  SJ_CK w = Get(sj, 0, 4096);
  ASSERT_EQ(w.data, buf.data() + 6144);
  // 2048 bytes up to the ring's end plus 2048 of extra area make one unbroken chunk.
  ASSERT_EQ(w.len, 4096);  // reaches offset 10240
  for (s32 i = 0; i < w.len; i++) w.data[i] = (u8)(i * 7 + 1);
  SJ_PutChunk(sj, 1, &w);
  // The half written past offset 8192 belongs at the ring's start, so the Put copies it to offsets
  // 0 to 2047. Without the copy a later read from the start would see old bytes.
  for (s32 i = 0; i < 2048; i++) ASSERT_EQ(buf[i], (u8)((2048 + i) * 7 + 1)) << i;

  SJ_CK r = Get(sj, 1, 4096);
  ASSERT_EQ(r.data, buf.data() + 6144);
  ASSERT_EQ(r.len, 4096);
  for (s32 i = 0; i < r.len; i++) ASSERT_EQ(r.data[i], (u8)(i * 7 + 1));
  SJ_PutChunk(sj, 0, &r);
  // The next free chunk starts after the mirrored part, at the wrap point.
  EXPECT_EQ(Get(sj, 0, 1).data, buf.data() + 2048);
  SJ_Destroy(sj);
}

// The mirror also works the other way: of six bytes written at offset 0, the first four are
// repeated at 16 to 19. A read that crosses the ring's end then finds them in one piece.
TEST_F(SjRing, DataPutIntoTheRingStartIsCopiedToTheExtraArea) {
  u8 buf[16 + 4] = {};
  SJ sj = SJRBF_Create(buf, 16, 4);
  SJ_CK w = Get(sj, 0, 6);
  std::iota(w.data, w.data + 6, 100);
  SJ_PutChunk(sj, 1, &w);
  EXPECT_EQ(std::vector<u8>(buf + 16, buf + 20), (std::vector<u8>{100, 101, 102, 103}));
  EXPECT_EQ(SJ_GetNumData(sj, 1), 6);
  EXPECT_EQ(SJ_GetNumData(sj, 0), 10);
  SJ_Destroy(sj);
}

TEST_F(SjRing, OutOfOrderUngetIsReportedAndChangesNothing) {
  u8 buf[64];
  SJ sj = SJRBF_Create(buf, 64, 0);
  Codes codes;
  SJ_EntryErrFunc(sj, Codes::fn, &codes);
  SJ_CK a = Get(sj, 0, 10), b = Get(sj, 0, 10);
  // The position is at 20 and this chunk ends at 10, so it is not the last one taken. The ring
  // refuses it: 44 bytes stay free and the flow count stays at 20.
  SJ_UngetChunk(sj, 0, &a);
  EXPECT_EQ(codes.seen, std::vector<s32>{-3});
  EXPECT_EQ(SJ_GetNumData(sj, 0), 44);
  EXPECT_EQ(SJRBF_GetFlowCnt(sj, 0, 0), 20);
  // In reverse order both are accepted: the position goes back from 20 to 10, then to 0, and the
  // flow count with it.
  SJ_UngetChunk(sj, 0, &b);
  SJ_UngetChunk(sj, 0, &a);
  EXPECT_EQ(codes.seen.size(), 1u);
  EXPECT_EQ(SJ_GetNumData(sj, 0), 64);
  EXPECT_EQ(SJRBF_GetFlowCnt(sj, 0, 0), 0);
  EXPECT_EQ(Get(sj, 0, 1).data, buf);
  // A chunk that never came from this ring is refused too.
  u8 other[8];
  SJ_CK foreign{other, 8};
  // The address lies outside the ring's buffer, so the Put is refused and no data appears.
  SJ_PutChunk(sj, 1, &foreign);
  EXPECT_EQ(codes.seen.size(), 2u);
  EXPECT_EQ(SJ_GetNumData(sj, 1), 0);
  SJ_Destroy(sj);
}

// Covers bad calls from a zero-size ring to a dead handle. A zero-size ring can be created; the
// error comes only when a chunk is asked for or given back.
TEST_F(SjRing, BadLinesSizesAndHandlesAreReported) {
  ErrCapture cap;
  u8 buf[16];
  SJ zero = SJRBF_Create(buf, 0, 0);
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(Get(zero, 0, 4).len, 0);
  EXPECT_EQ(cap.last(), "E2004090219 : Illegal buffer size.");
  SJ_CK some{buf, 4};
  SJ_UngetChunk(zero, 0, &some);
  EXPECT_EQ(cap.last(), "E2004090220 : Illegal buffer size.");
  SJ_Destroy(zero);

  SJ sj = SJRBF_Create(buf, 16, 0);
  Codes codes;
  SJ_EntryErrFunc(sj, Codes::fn, &codes);
  SJ_CK ck = Get(sj, 2, 4);
  EXPECT_EQ(ck.data, nullptr);
  EXPECT_EQ(ck.len, 0);
  EXPECT_EQ(SJ_GetNumData(sj, 3), 0);
  EXPECT_EQ(codes.seen, (std::vector<s32>{-3, -3}));
  SJ_EntryErrFunc(sj, nullptr, nullptr);  // back to the default report
  cap.clear();
  Get(sj, 5, 1);
  EXPECT_EQ(cap.last(), "SJRBF Error");

  SJRBF_GetChunk(nullptr, 0, 1, &ck);
  EXPECT_EQ(cap.last(), "E2004090211 : NULL pointer is passed.");
  SJ_Destroy(sj);
  // The ring's own function is called, not SJ_GetChunk, so its own handle check answers. A
  // destroyed handle and a joint of another kind give the same text; null has its own.
  SJRBF_GetChunk(sj, 0, 1, &ck);
  EXPECT_EQ(cap.last(), "E2004090212 : Specified handle is invalid.");
  SJ mem = SJMEM_Create(buf, 16);
  SJRBF_GetChunk(mem, 0, 1, &ck);  // a joint of another kind
  EXPECT_EQ(cap.last(), "E2004090212 : Specified handle is invalid.");
  SJ_Destroy(mem);
}

// Rings come from a fixed pool of 256. The rings can share one buffer here because nothing is
// written to it.
TEST_F(SjRing, PoolOf256) {
  u8 buf[8];
  std::vector<SJ> all;
  for (int i = 0; i < 256; i++) {
    all.push_back(SJRBF_Create(buf, 8, 0));
    ASSERT_NE(all.back(), nullptr);
  }
  EXPECT_EQ(SJRBF_Create(buf, 8, 0), nullptr);
  SJ_Destroy(all[17]);
  // The freed entry is handed out again under the same handle, so an old copy of a destroyed
  // handle can come to mean a new ring. The list therefore still names 256 live joints for the
  // final loop.
  EXPECT_EQ(SJRBF_Create(buf, 8, 0), all[17]);
  for (SJ sj : all) SJ_Destroy(sj);
}

using SjMem = SjFixture;

// A memory joint starts with its whole block as data and has no free space. Gets of 60 from 100
// bytes give 60, then 40, then nothing.
TEST_F(SjMem, BlockIsDataOnly) {
  u8 block[100];
  SJ sj = SJMEM_Create(block, 100);
  Codes codes;
  SJ_EntryErrFunc(sj, Codes::fn, &codes);
  SJ_CK a = Get(sj, 1, 60), b = Get(sj, 1, 60);
  EXPECT_EQ(a.data, block);
  EXPECT_EQ(a.len, 60);
  EXPECT_EQ(b.data, block + 60);
  EXPECT_EQ(b.len, 40);
  EXPECT_EQ(Get(sj, 1, 60).len, 0);
  EXPECT_EQ(Get(sj, 0, 60).len, 0);
  SJ_PutChunk(sj, 1, &a);  // read-only: ignored
  EXPECT_EQ(SJ_GetNumData(sj, 1), 0);
  EXPECT_TRUE(codes.seen.empty());
  // Unlike the ring, the memory joint moves back even as it reports: from 100 by 60 to 40, which
  // leaves 60 bytes to read.
  SJ_UngetChunk(sj, 1, &a);  // not the last chunk: reported, the change stays
  EXPECT_EQ(codes.seen, std::vector<s32>{-3});
  EXPECT_EQ(SJ_GetNumData(sj, 1), 60);
  SJ_Reset(sj);
  s32 r = 0;
  EXPECT_EQ(SJ_IsGetChunk(sj, 1, 100, &r), 1);
  // The answer is 1 only when the full amount is there; the last argument receives what is
  // available even when it is not.
  EXPECT_EQ(SJ_IsGetChunk(sj, 1, 101, &r), 0);
  EXPECT_EQ(r, 100);
  SJ_Destroy(sj);
}

using SjUni = SjFixture;

// Adjacent chunks become one: a and b join into 20 bytes, while far starts 20 bytes after them and
// stays apart. That is two chunks and 28 bytes.
TEST_F(SjUni, JoinModeMergesNeighboursAndSplitsShortGets) {
  alignas(8) u8 nodes[4 * SJUNI_NODE_SIZE];
  u8 data[64];
  SJ sj = SJUNI_Create(SJUNI_MODE_JOIN, nodes, sizeof nodes);
  ASSERT_NE(sj, nullptr);
  EXPECT_EQ(SJUNI_GetNumChainPool(sj), 4);
  SJ_CK a{data, 10}, b{data + 10, 10}, far{data + 40, 8};
  SJ_PutChunk(sj, 2, &a);
  SJ_PutChunk(sj, 2, &b);
  SJ_PutChunk(sj, 2, &far);
  EXPECT_EQ(SJUNI_GetNumChunk(sj, 2), 2);
  EXPECT_EQ(SJ_GetNumData(sj, 2), 28);
  SJ_CK head = Get(sj, 2, 5);
  EXPECT_EQ(head.data, data);
  EXPECT_EQ(head.len, 5);
  // The five bytes border the remaining 15, so giving them back restores the 20-byte chunk instead
  // of adding a third.
  SJ_UngetChunk(sj, 2, &head);
  EXPECT_EQ(SJUNI_GetNumChunk(sj, 2), 2);
  s32 r = 0;
  EXPECT_EQ(SJ_IsGetChunk(sj, 2, 15, &r), 1);
  EXPECT_EQ(r, 20);
  // A get never crosses a gap: asked for 100, it returns the first chunk's 20. Its node goes back
  // to the pool, so only far still holds one of the four.
  SJ_CK whole = Get(sj, 2, 100);
  EXPECT_EQ(whole.len, 20);
  EXPECT_EQ(SJUNI_GetNumChainPool(sj), 3);
  SJ_Destroy(sj);
}

// Here a and b stay two chunks although they touch, so each uses a node. The third Put finds none
// left and reports -3.
TEST_F(SjUni, SeparateModeKeepsChunksWholeAndRunsOutOfNodes) {
  alignas(8) u8 nodes[2 * SJUNI_NODE_SIZE];
  u8 data[64];
  SJ sj = SJUNI_Create(SJUNI_MODE_SEPARATE, nodes, sizeof nodes);
  Codes codes;
  SJ_EntryErrFunc(sj, Codes::fn, &codes);
  SJ_CK a{data, 10}, b{data + 10, 10}, c{data + 20, 10};
  SJ_PutChunk(sj, 0, &a);
  SJ_PutChunk(sj, 0, &b);
  EXPECT_EQ(SJUNI_GetNumChunk(sj, 0), 2);
  SJ_PutChunk(sj, 0, &c);
  EXPECT_EQ(codes.seen, std::vector<s32>{-3});
  EXPECT_EQ(Get(sj, 0, 5).len, 0);  // no split in this mode
  s32 r = 0;
  EXPECT_EQ(SJ_IsGetChunk(sj, 0, 10, &r), 1);
  // Ten bytes are there, but a chunk is given whole or not at all, so a request for 5 fails.
  EXPECT_EQ(SJ_IsGetChunk(sj, 0, 5, &r), 0);
  EXPECT_EQ(Get(sj, 0, 10).data, data);
  Get(sj, 4, 1);
  EXPECT_EQ(codes.seen.size(), 2u);
  SJ_Destroy(sj);
}

TEST(SjUtil, SplitChunk) {
  u8 d[100];
  SJ_CK ck{d, 100}, first, rest;
  // The split point is held within the chunk: 250 acts as 100 and -5 as 0. An empty rest has a
  // null pointer, while an empty first part still points at the start.
  struct Case { s32 at, first, rest; bool rest_null; } cases[] = {
      {100, 100, 0, true}, {30, 30, 70, false}, {0, 0, 100, false}, {250, 100, 0, true}, {-5, 0, 100, false},
  };
  for (const Case& c : cases) {
    SJ_SplitChunk(&ck, c.at, &first, &rest);
    EXPECT_EQ(first.data, d);
    EXPECT_EQ(first.len, c.first) << c.at;
    EXPECT_EQ(rest.len, c.rest) << c.at;
    EXPECT_EQ(rest.data, c.rest_null ? nullptr : d + c.first) << c.at;
  }
}

// A tag is a 16-byte head, an 8-byte name and seven hexadecimal digits with a terminator, followed
// by its content. The walk uses that length to step to the next tag.
TEST(SjUtil, TagsAreFoundUntilTheEndNameAndHostileLengthsStopTheWalk) {
  u8 buf[16 * 3 + 4 + 8];
  // The tag size includes the head, so the contents are 4, 0 and 8 bytes. The third tag starts at
  // 36 and its content at 52.
  SJ_CK t1{buf, 16 + 4}, t2{buf + 20, 16}, t3{buf + 36, 16 + 8};
  SJ_MakeTag(&t1, "HEADER");
  std::memcpy(buf + 16, "abcd", 4);
  SJ_MakeTag(&t2, "ENDTAG");
  SJ_MakeTag(&t3, "PAYLOAD");
  EXPECT_EQ(std::memcmp(buf, "HEADER\0\0" "0000004\0", 16), 0);
  SJ_CK all{buf, sizeof buf}, out;
  SJ_SearchTag(&all, "HEADER", nullptr, &out);
  EXPECT_EQ(out.data, buf + 16);
  EXPECT_EQ(out.len, 4);
  SJ_SearchTag(&all, "PAYLOAD", nullptr, &out);
  EXPECT_EQ(out.data, buf + 52);
  EXPECT_EQ(out.len, 8);
  // ENDTAG comes before PAYLOAD, so naming it as the end stops the walk first.
  SJ_SearchTag(&all, "PAYLOAD", "ENDTAG", &out);
  EXPECT_EQ(out.len, 0);
  // A length that runs past the chunk ends the walk without a result.
  std::memcpy(buf + 20 + 8, "fffffff", 7);
  // HEADER is passed normally, but the broken length is in the tag between it and PAYLOAD, so the
  // walk cannot reach the third tag.
  SJ_SearchTag(&all, "PAYLOAD", nullptr, &out);
  EXPECT_EQ(out.data, nullptr);
  SJ_GetTagContent(&t2, &out);
  EXPECT_EQ(out.data, nullptr);
  std::memcpy(buf + 20 + 8, "000000G", 7);  // not hexadecimal
  // G is no hexadecimal digit, so the length is rejected as a whole instead of being read as the
  // zeros before it.
  SJ_SearchTag(&all, "PAYLOAD", nullptr, &out);
  EXPECT_EQ(out.data, nullptr);
}

}  // namespace

}  // namespace sj_test
