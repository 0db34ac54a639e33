// Talk handles: header loops on file and memory streams, the loop flag,
// links of streams back to back, and seamless lists.
#include <algorithm>
#include <cstring>

#include "audio/middleware/opk_fmt.h"
#include "audio/middleware/opkpack/opkpack.h"
#include "audio/middleware/osqf.h"
#include "audio/middleware/tests/talk_rig.h"

namespace talk_loop_test {

using namespace talktest;

namespace {

// A sine of period 128 samples (375 Hz at 48 kHz), so that a loop of a
// whole number of periods joins without a step.
std::vector<s16> Sine(s32 from, s32 frames) {
  std::vector<s16> s((size_t)frames);
  for (s32 i = 0; i < frames; i++) s[(size_t)i] = (s16)std::lround(12000 * std::sin(2 * M_PI * (from + i) / 128.0));
  return s;
}

Bytes Looped(s32 start, s32 end, s32 total) {
  osqenc::Params p = Osq(1);
  p.loop = true;
  p.loop_start = start;
  p.loop_end = end;
  return Encode(p, Sine(0, total));
}

std::vector<s16> Cat(std::initializer_list<std::vector<s16>> parts) {
  std::vector<s16> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Cat8(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<s16> Part(const std::vector<s16>& s, s32 from, s32 to) {
  return std::vector<s16>(s.begin() + from, s.begin() + to);
}

// The largest step between neighbours.
s32 MaxStep(const std::vector<s16>& s) {
  s32 m = 0;
  for (size_t i = 1; i < s.size(); i++) m = std::max(m, std::abs(s[i] - s[i - 1]));
  return m;
}

OSQT Left(Rig& rig) {
  OSQT h = rig.make(1);
  OSQT_SetOutPan(h, 0, -15);  // unity on front left
  return h;
}

}  // namespace

// A looping stream repeats its loop body, counting loops; the decoder's
// snapshot makes every repeat the first pass's samples, and a loop of whole
// sine periods joins without a step. A file's loop ends past the sectors
// its stream reads before the header is known (OSQT_GetEosSct).
TEST(TalkLoops, HeaderLoopsOnFileAndMemoryStreams) {
  Rig rig;
  constexpr s32 kStart = 3200, kEnd = kStart + 128 * 720, kTotal = kEnd + 4000;
  const Bytes file = Looped(kStart, kEnd, kTotal);
  rig.file("loop.osq", file);
  const std::vector<s16> ref = Decode(file, 1).ch[0];
  ASSERT_EQ(ref.size(), (size_t)kTotal);
  const std::vector<s16> body = Part(ref, kStart, kEnd);
  const std::vector<s16> want = Cat({Part(ref, 0, kEnd), body, body, body});
  ASSERT_GT(file[2] << 8 | file[3], 0);
  EXPECT_LE(std::abs(ref[kStart] - ref[kEnd - 1]), MaxStep(body)) << "the join is as smooth as the body";
  for (bool from_file : {true, false}) {
    rig.mix.clear();
    OSQT h = Left(rig);
    if (from_file)
      OSQT_StartFname(h, "loop.osq");
    else
      OSQT_StartMem2(h, file.data(), (s32)file.size());
    std::vector<s32> counts;
    for (s32 i = 0; i < 1000 && OSQT_GetLpCnt(h) < 4; i++) {
      rig.pass();
      if (counts.empty() || counts.back() != OSQT_GetLpCnt(h)) counts.push_back(OSQT_GetLpCnt(h));
    }
    EXPECT_EQ(counts, (std::vector<s32>{0, 1, 2, 3, 4})) << from_file;
    EXPECT_EQ(OSQT_GetStat(h), OSQT_STAT_PLAYING);
    for (s32 i = 0; i < 20; i++) rig.pass();
    EXPECT_GE(Find(rig.port(0), want), 0) << from_file;
    OSQT_Destroy(h);
  }
}

// The loop flag off on a memory stream: at the loop end it plays on to its
// end.
TEST(TalkLoops, MemoryStreamWithTheFlagOffPlaysOn) {
  Rig rig;
  const Bytes file = Looped(3200, 3200 + 128 * 40, 12000);
  const std::vector<s16> ref = Decode(file, 1).ch[0];
  OSQT h = Left(rig);
  OSQT_SetLpFlg(h, 0);
  OSQT_StartMem2(h, file.data(), (s32)file.size());
  EXPECT_EQ(rig.run(h).back(), OSQT_STAT_PLAYEND);
  EXPECT_EQ(OSQT_GetLpCnt(h), 0);
  EXPECT_GE(Find(rig.port(0), ref), 0);
}

// The loop flag turned off after the streamer has read past the loop end:
// the repeat already in the input plays once, then the stream's tail.
TEST(TalkLoops, FlagOffAfterTheLoopEndWasReadPlaysTheBufferedRepeat) {
  Rig rig;
  // A loop body longer than the 53-sector input, so one jump at most is
  // ever buffered.
  constexpr s32 kStart = 4800, kEnd = kStart + 240000, kTotal = kEnd + 15200;
  const Bytes file = Looped(kStart, kEnd, kTotal);
  osqenc::Layout layout{};
  {
    osqenc::Params p = Osq(1);
    p.loop = true;
    p.loop_start = kStart;
    p.loop_end = kEnd;
    Bytes again;
    std::string error;
    ASSERT_TRUE(osqenc::encode(p, Sine(0, kTotal).data(), kTotal, again, error, &layout)) << error;
  }
  rig.file("long.osq", file);
  const std::vector<s16> ref = Decode(file, 1).ch[0];
  OSQT h = Left(rig);
  OSQT_StartFname(h, "long.osq");
  const s32 hdr = (file[2] << 8 | file[3]) + 4;
  for (s32 i = 0; i < 1000 && OSQT_GetDecDtLen(h) + hdr < layout.loop_end_ofs - 60000; i++) rig.pass();
  ASSERT_EQ(OSQT_GetLpCnt(h), 0);
  OSQT_SetLpFlg(h, 0);
  EXPECT_EQ(rig.run(h).back(), OSQT_STAT_PLAYEND);
  EXPECT_EQ(OSQT_GetLpCnt(h), 1);
  EXPECT_GE(Find(rig.port(0), Cat({Part(ref, 0, kEnd), Part(ref, kStart, kEnd), Part(ref, kEnd, kTotal)})), 0);
}

// Two streams back to back in one joint play as one, the first one's
// samples counted as linked; an end code followed only by zeros switches the
// link off and the handle ends normally.
TEST(TalkLinks, StreamsBackToBackPlayAsOne) {
  Rig rig;
  const Bytes a = Encode(Osq(1), Sine(0, 9000));
  const Bytes b = Encode(Osq(1), Sine(9000, 7000));
  const std::vector<s16> ra = Decode(a, 1).ch[0], rb = Decode(b, 1).ch[0];
  struct Row {
    const char* name;
    Bytes joint;
    std::vector<s16> want;
    s32 total;  // OSQT_GetTimeSfreq2 at the end
  } rows[] = {
      {"two streams", Cat8({a, b}), Cat({ra, rb}), 16000},
      {"a stream and zeros", Cat8({a, Bytes(4096, 0)}), ra, 9000},
  };
  for (Row& r : rows) {
    rig.mix.clear();
    std::vector<u8> mem(r.joint.size() + 64);
    SJ sj = SJRBF_Create(mem.data(), (s32)mem.size(), 0);
    SJ_CK ck;
    SJ_GetChunk(sj, SJ_LIN_FREE, (s32)r.joint.size(), &ck);
    std::memcpy(ck.data, r.joint.data(), r.joint.size());
    SJ_PutChunk(sj, SJ_LIN_DATA, &ck);
    OSQT h = Left(rig);
    OSQT_StartSj(h, sj);
    EXPECT_EQ(rig.run(h).back(), OSQT_STAT_PLAYEND) << r.name;
    EXPECT_GE(Find(rig.port(0), r.want), 0) << r.name;
    s32 n = 0, rate = 0;
    OSQT_GetTimeSfreq2(h, &n, &rate);
    EXPECT_EQ(n, r.total) << r.name;
    EXPECT_EQ(OSQT_GetLnkSw(h), 0) << r.name << ": no more streams";
    OSQT_Destroy(h);
    SJRBF_Destroy(sj);
  }
}

// A seamless list of two files plays them back to back without a gap and
// repeats; the list's entry and start errors.
TEST(TalkSeamless, TwoFilesBackToBackAndRepeated) {
  Rig rig;
  const Bytes a = Encode(Osq(1), Sine(0, 9600));
  const Bytes b = Encode(Osq(1), Sine(9600, 8000));
  rig.file("a.osq", a);
  rig.file("b.osq", b);
  const std::vector<s16> ra = Decode(a, 1).ch[0], rb = Decode(b, 1).ch[0];
  OSQT h = Left(rig);
  OSQT_StartFnameLp(h, "a.osq");
  OSQT_EntryFname(h, "b.osq");
  EXPECT_EQ(OSQT_GetNumFiles(h), 2);
  for (s32 i = 0; i < 60; i++) rig.pass();
  OSQT_ResetEntry(h);
  EXPECT_GT(OSQT_GetNumFiles(h), 0) << "a playing handle keeps its list";
  for (s32 i = 0; i < 40; i++) rig.pass();
  EXPECT_EQ(OSQT_GetStat(h), OSQT_STAT_PLAYING);
  const std::vector<s16> left = rig.port(0);
  const long at = Find(left, Cat({ra, rb, ra, rb}));
  ASSERT_GE(at, 0);
  EXPECT_LE(std::abs(rb[0] - ra.back()), MaxStep(ra) + 64) << "the join keeps the sine's step";
  OSQT_Stop(h);
  EXPECT_EQ(OSQT_GetStat(h), OSQT_STAT_STOP);

  OSQT_ResetEntry(h);
  EXPECT_EQ(OSQT_GetNumFiles(h), 0) << "a stopped handle empties its list";
  for (s32 i = 0; i < 16; i++) OSQT_EntryFname(h, "a.osq");
  rig.errors.clear();
  OSQT_EntryFname(h, "seventeenth.osq");
  EXPECT_EQ(rig.errors.last(), "E4063001:Can't entry file seventeenth.osq");
  OSQT_StartFnameRangeLp(h, nullptr, 0, 1);
  EXPECT_EQ(rig.errors.last(), "E02080852 osqt_StartFnameRangeLp: parameter error");
  OSQT_StartFnameLp(nullptr, "a.osq");
  EXPECT_EQ(rig.errors.last(), "E02080852 osqt_StartFnameRangeLp: parameter error");
  OSQT_StartSeamless(nullptr);
  EXPECT_EQ(rig.errors.last(), "E02080850 osqt_StartSeamless: parameter error");
}

// An archive entry loops seamlessly; partition ids 0 to 255 are taken and a
// file number above 65536 is refused.
TEST(TalkSeamless, ArchiveEntryLoops) {
  Rig rig;
  const Bytes a = Encode(Osq(1), Sine(0, 6400));
  rig.file("a.osq", a);
  rig.file("b.osq", Encode(Osq(1), Sine(0, 3200)));
  std::string error;
  ASSERT_TRUE(opk::pack({rig.dir.file("b.osq"), rig.dir.file("a.osq")}, opk::MODE_NORMAL, rig.dir.file("lp.opk"), error))
      << error;
  std::vector<u8> record((size_t)opk::PtInfoSize(2, opk::MODE_NORMAL));
  ASSERT_EQ(OSQF_LoadPartitionEx(200, "lp.opk", 0, record.data()), 0);
  const std::vector<s16> ra = Decode(a, 1).ch[0];
  OSQT h = Left(rig);
  rig.errors.clear();
  OSQT_StartOpkLp(h, 200, 65537);
  EXPECT_EQ(rig.errors.last(), "E0405100 osqt_StartOpkLp: parameter error");
  OSQT_StartOpkLp(h, 200, 1);
  for (s32 i = 0; i < 40; i++) rig.pass();
  EXPECT_GE(Find(rig.port(0), Cat({ra, ra, ra})), 0);
  rig.errors.clear();
  OSQT_EntryOpk(h, 200, 5);
  EXPECT_EQ(rig.errors.last(), "E0071301 osqt_EntryOpk: can't entry 200 5");
}

}  // namespace talk_loop_test
