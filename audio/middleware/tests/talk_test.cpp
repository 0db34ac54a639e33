// Talk handles on the manual clock with framework code 1: what comes out of
// the mix, the state steps, the start kinds, creation and its errors, and
// the smaller entry points.
#include <cstring>
#include <functional>

#include "audio/middleware/formats/tests/pcm_writers.h"
#include "audio/middleware/lbrna.h"
#include "audio/middleware/opk_fmt.h"
#include "audio/middleware/opkpack/opkpack.h"
#include "audio/middleware/osqf.h"
#include "audio/middleware/osqrna.h"
#include "audio/middleware/osqt_hn.h"
#include "audio/middleware/tests/talk_rig.h"

namespace talk_test {

using namespace talktest;

namespace {

constexpr s32 kOut2 = 2 * OSQT_OBUF_CH_SIZE;

// Passes until the handle plays, then `more` passes.
void UntilPlaying(Rig& rig, OSQT h, s32 more = 0) {
  for (s32 i = 0; i < 200 && OSQT_GetStat(h) < OSQT_STAT_PLAYING; i++) rig.pass();
  ASSERT_EQ(OSQT_GetStat(h), OSQT_STAT_PLAYING);
  for (s32 i = 0; i < more; i++) rig.pass();
}

float SendDb(OSQT h, s32 input, s32 speaker) {
  float db = 0;
  LBRNA_GetSendLevel(OSQRNA_GetRenderer(OSQT_GetRna(h)), input, speaker, &db);
  return db;
}

}  // namespace

// A 48 kHz stereo file comes out on front left and right exactly as the base
// decoder decodes it: the automatic pans -15 and 15 send each channel at
// table entry 0 (unity) to its side and at the silent level to the other.
TEST(TalkHandle, PlaysAFileBitForBitThroughEveryState) {
  Rig rig;
  const Bytes file = Encode(Osq(2), Tone(2, 24000));
  rig.file("tone.osq", file);
  const osq_test::Decoded ref = Decode(file, 2);
  ASSERT_EQ(ref.ch[0].size(), 24000u);
  OSQT h = rig.make();
  ASSERT_NE(h, nullptr);
  OSQT_StartFname(h, "tone.osq");
  EXPECT_EQ(OSQT_GetNumSmpl(h), 0) << "unknown before the header";
  std::vector<s32> seen;
  s32 midway = -1;
  for (s32 i = 0; i < 600 && !(i > 0 && OSQT_IsCompleted(h)); i++) {
    if (seen.empty() || seen.back() != OSQT_GetStat(h)) seen.push_back(OSQT_GetStat(h));
    if (OSQT_GetStat(h) == OSQT_STAT_PLAYING && midway < 0) {
      s32 n = 0, rate = 0;
      OSQT_GetTime(h, &n, &rate);
      EXPECT_EQ(rate, 48000);
      midway = n;
    }
    rig.pass();
  }
  seen.push_back(OSQT_GetStat(h));
  EXPECT_EQ(seen, (std::vector<s32>{OSQT_STAT_DECINFO, OSQT_STAT_PREP, OSQT_STAT_PLAYING, OSQT_STAT_DECEND,
                                    OSQT_STAT_PLAYEND}));
  EXPECT_EQ(OSQT_GetNumSmpl(h), 24000);
  EXPECT_EQ(OSQT_GetSfreq(h), 48000);
  EXPECT_EQ(OSQT_GetNumChan(h), 2);
  s32 n = 0, rate = 0;
  OSQT_GetTime(h, &n, &rate);
  EXPECT_EQ(n, 24000);
  EXPECT_EQ(rate, 48000);
  EXPECT_GE(midway, 0);
  const long at = Find(rig.port(0), ref.ch[0]);
  ASSERT_GE(at, 0) << "front left is channel 0's decode";
  EXPECT_EQ(Find(rig.port(1), ref.ch[1]), at) << "front right is channel 1's, in step";
  for (s32 p = 2; p < vexa::kPortCount; p++) EXPECT_EQ(Rms(rig.port(p), 0, rig.port(p).size()), 0.0) << p;
  EXPECT_EQ(rig.errors.count(), 0u) << rig.errors.last();
}

// A sound shorter than the PREP threshold and the renderer's start
// threshold: the decoder ends, PREP turns ready, the renderer flushes it out.
TEST(TalkHandle, ASoundShorterThanThePrepThresholdStillPlays) {
  Rig rig;
  const Bytes file = Encode(Osq(1), Tone(1, 96));
  const osq_test::Decoded ref = Decode(file, 1);
  OSQT h = rig.make();
  OSQT_SetOutPan(h, 0, -15);
  OSQT_StartMem2(h, file.data(), (s32)file.size());
  const std::vector<s32> seen = rig.run(h);
  EXPECT_EQ(seen.back(), OSQT_STAT_PLAYEND);
  EXPECT_GE(Find(rig.port(0), ref.ch[0]), 0);
}

// A stream cut inside its footer, or with a footer length past what
// remains, plays to its end from a file and from memory: once the input is
// over, the handle goes through the decoder's end to the play end, with
// every sample before the end code played and no error.
TEST(TalkHandle, AStreamWhoseFooterNeverCompletesStillReachesThePlayEnd) {
  const Bytes whole = Encode(Osq(1), Tone(1, 6000));
  const osq_test::Decoded ref = Decode(whole, 1);
  ASSERT_EQ(ref.ch[0].size(), 6000u);
  // The end code is the last 0x80 0x01 whose length covers the rest.
  size_t end = whole.size();
  for (size_t i = whole.size() - 4; i > 0 && end == whole.size(); i -= 2) {
    if (whole[i] == 0x80 && whole[i + 1] == 0x01 && ((whole[i + 2] << 8) | whole[i + 3]) + 4 + i == whole.size()) {
      end = i;
    }
  }
  ASSERT_LT(end, whole.size());
  const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(end) + 6);
  Bytes bogus = whole;
  bogus[end + 2] = 0x7f;
  const struct {
    const char* name;
    const Bytes& file;
    bool fromMemory;
  } cases[] = {
      {"cut inside the footer, from a file", cut, false},
      {"cut inside the footer, from memory", cut, true},
      {"footer longer than the rest, from a file", bogus, false},
      {"footer longer than the rest, from memory", bogus, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.file("cut.osq", c.file);
    OSQT h = rig.make();
    ASSERT_NE(h, nullptr);
    OSQT_SetOutPan(h, 0, -15);
    if (c.fromMemory) {
      OSQT_StartMem2(h, c.file.data(), static_cast<s32>(c.file.size()));
    } else {
      OSQT_StartFname(h, "cut.osq");
    }
    const std::vector<s32> seen = rig.run(h);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[seen.size() - 2], OSQT_STAT_DECEND);
    EXPECT_EQ(seen.back(), OSQT_STAT_PLAYEND);
    EXPECT_TRUE(OSQT_IsCompleted(h));
    EXPECT_EQ(OSQT_GetStat(h), OSQT_STAT_PLAYEND);
    s32 n = 0, rate = 0;
    OSQT_GetTime(h, &n, &rate);
    EXPECT_EQ(n, 6000) << "every sample before the end code played";
    EXPECT_GE(Find(rig.port(0), ref.ch[0]), 0) << "front left is the whole stream's decode";
    EXPECT_EQ(rig.errors.count(), 0u) << rig.errors.last();
  }
}

// A stream with more channels than the handle reports the two numbers and
// leaves the handle stopped. The WAV reader refuses a three-channel file
// outright, which is a decode error.
TEST(TalkHandle, TooManyChannels) {
  Rig rig;
  const Bytes three = osq_test::spsdFile(48000, 3, 0, osq_test::le16Bytes(Tone(3, 4000)));
  const Bytes stereo = Encode(Osq(2), Tone(2, 4000));
  const Bytes wav3 = osq_test::wavFile({48000, 3, 16}, osq_test::le16Bytes(Tone(3, 4000)));
  struct Row {
    const char* name;
    const Bytes& file;
    s32 maxnch;
    s32 stat;
    const char* text;
  } rows[] = {
      {"three-channel SPSD, stereo handle", three, 2, OSQT_STAT_STOP,
       "E9081001 osqt_stat_decinfo: can't play this number of channels 3 2"},
      {"stereo OSQ, mono handle", stereo, 1, OSQT_STAT_STOP,
       "E9081001 osqt_stat_decinfo: can't play this number of channels 2 1"},
      {"three-channel WAV", wav3, 2, OSQT_STAT_ERROR, "E03010901 OSQB_DecodeHeader: Can not decode this file format."},
  };
  for (const Row& r : rows) {
    rig.errors.clear();
    OSQT h = rig.make(r.maxnch);
    OSQT_StartMem2(h, r.file.data(), (s32)r.file.size());
    rig.run(h, 50);
    EXPECT_EQ(OSQT_GetStat(h), r.stat) << r.name;
    EXPECT_TRUE(rig.errors.has(r.text)) << r.name << ": " << rig.errors.last();
    OSQT_Destroy(h);
  }
}

TEST(TalkHandle, AMissingFileIsAnErrorWithCodeMinusOne) {
  Rig rig;
  OSQT h = rig.make();
  OSQT_StartFname(h, "missing.osq");
  EXPECT_EQ(rig.run(h, 100).back(), OSQT_STAT_ERROR);
  EXPECT_EQ(OSQT_GetErrCode(h), OSQT_ECODE_STARVE);
  EXPECT_NE(rig.errors.last().find("can't open missing.osq"), std::string::npos) << rig.errors.last();
  EXPECT_EQ(OSQT_IsCompleted(h), 1);
}

// Volume -60 plays 6 dB lower; the header's default volume and pan apply
// while the header info switch is on.
TEST(TalkHandle, VolumeAndTheHeaderDefaults) {
  Rig rig;
  const std::vector<s16> pcm = Tone(1, 24000);
  osqenc::Params quiet = Osq(1);
  quiet.volume = -60;
  quiet.pan[0] = 15;
  const Bytes plain = Encode(Osq(1), pcm);
  const Bytes marked = Encode(quiet, pcm);
  // Port 0 and port 1 RMS over the played part.
  auto play = [&](const Bytes& file, s32 vol, s32 ainf) {
    rig.mix.clear();
    OSQT h = rig.make(1);
    OSQT_SetOutVol(h, vol);
    OSQT_SetAinfSw(h, ainf);
    OSQT_StartMem2(h, file.data(), (s32)file.size());
    rig.run(h);
    OSQT_Destroy(h);
    const std::vector<s16> l = rig.port(0), r = rig.port(1);
    return std::pair<double, double>{Rms(l, 0, l.size()), Rms(r, 0, r.size())};
  };
  const auto full = play(plain, 0, 1);
  EXPECT_NEAR(full.first, full.second, 1.0) << "a mono stream sits in the middle";
  const auto low = play(plain, -60, 1);
  EXPECT_NEAR(low.first / full.first, 0.50119, 0.002);
  const auto header = play(marked, 0, 1);
  EXPECT_EQ(header.first, 0.0) << "the header's pan 15 is full right";
  EXPECT_NEAR(header.second / (full.second * 1.41254), 0.50119, 0.002) << "at the header's -6 dB";
  const auto ignored = play(marked, 0, 0);
  EXPECT_NEAR(ignored.first, full.first, 1.0);
  EXPECT_NEAR(ignored.second, full.second, 1.0);
}

// A start while playing stops the handle and begins again at DECINFO; the
// new stream plays whole from a fresh renderer.
TEST(TalkHandle, AStartWhilePlayingBeginsAgain) {
  Rig rig;
  const Bytes first = Encode(Osq(2), Tone(2, 96000, 300));
  const Bytes second = Encode(Osq(2), Tone(2, 12000, 700));
  const osq_test::Decoded ref = Decode(second, 2);
  OSQT h = rig.make();
  OSQT_StartMem2(h, first.data(), (s32)first.size());
  UntilPlaying(rig, h, 10);
  OSQT_StartMem2(h, second.data(), (s32)second.size());
  EXPECT_EQ(OSQT_GetStat(h), OSQT_STAT_DECINFO);
  s32 n = -1, rate = 0;
  OSQT_GetTimeSfreq(h, &n, &rate);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(rig.run(h).back(), OSQT_STAT_PLAYEND);
  EXPECT_GE(Find(rig.port(0), ref.ch[0]), 0);
  EXPECT_GE(Find(rig.port(1), ref.ch[1]), 0);
}

// A file start on a handle whose input still holds the last file's bytes:
// its header just read, or its middle while it plays. The new file's header
// is the first thing decoded: no alignment or format error from the old
// bytes, none of the old file's samples before the new one's, which plays
// whole.
TEST(TalkHandle, AFileStartNeverDecodesTheLastFilesBytes) {
  const Bytes first = Encode(Osq(1), Tone(1, 96000, 300));
  const Bytes second = Encode(Osq(1), Tone(1, 12000, 700));
  const struct {
    const char* name;
    s32 passes;  // of the first file before the second starts
  } cases[] = {{"its header read", 1}, {"playing", 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.file("first.osq", first);
    rig.file("second.osq", second);
    const osq_test::Decoded ref = Decode(second, 1);
    const osq_test::Decoded old = Decode(first, 1);
    OSQT h = rig.make();
    OSQT_SetOutPan(h, 0, -15);
    OSQT_StartFname(h, "first.osq");
    for (s32 i = 0; i < c.passes; i++) rig.pass();
    ASSERT_GT(SJ_GetNumData(OSQT_GetInputSj(h), SJ_LIN_DATA), 0) << "the first file's bytes in the input";
    const size_t restart = rig.port(0).size();
    OSQT_StartFname(h, "second.osq");
    EXPECT_EQ(rig.run(h).back(), OSQT_STAT_PLAYEND);
    EXPECT_EQ(rig.errors.count(), 0u) << rig.errors.last();
    const std::vector<s16> left = rig.port(0);
    const std::vector<s16> after(left.begin() + (long)restart, left.end());
    const long at = Find(after, ref.ch[0]);
    ASSERT_GE(at, 0) << "the second file whole";
    for (long i = 0; i < at; i++) ASSERT_EQ(after[(size_t)i], 0) << "before the second file, at " << i;
    // The first file's opening samples, which its restart would show.
    const std::vector<s16> opening(old.ch[0].begin(), old.ch[0].begin() + 256);
    EXPECT_LT(Find(after, opening), 0) << "the first file's start again";
  }
}

TEST(TalkHandle, StopPauseAndResume) {
  Rig rig;
  const Bytes file = Encode(Osq(2), Tone(2, 96000));
  OSQT h = rig.make();
  OSQT_StartMem2(h, file.data(), (s32)file.size());
  UntilPlaying(rig, h, 5);
  OSQT_Pause(h, 1);
  EXPECT_EQ(OSQT_GetStatPause(h), 1);
  rig.pass();
  s32 held = 0, rate = 0;
  OSQT_GetTimeSfreq(h, &held, &rate);
  rig.mix.clear();
  for (s32 i = 0; i < 10; i++) rig.pass();
  s32 now = 0;
  OSQT_GetTimeSfreq(h, &now, &rate);
  EXPECT_EQ(now, held) << "time stands while paused";
  EXPECT_EQ(Rms(rig.port(0), 0, rig.port(0).size()), 0.0) << "and nothing sounds";
  OSQT_Pause(h, 0);
  EXPECT_EQ(OSQT_GetStatPause(h), 0);
  for (s32 i = 0; i < 5; i++) rig.pass();
  OSQT_GetTimeSfreq(h, &now, &rate);
  EXPECT_GT(now, held);
  EXPECT_GT(Rms(rig.port(0), 0, rig.port(0).size()), 1000.0);
  OSQT_Stop(h);
  EXPECT_EQ(OSQT_GetStat(h), OSQT_STAT_STOP);
  EXPECT_EQ(OSQT_IsCompleted(h), 1);
  rig.pass();
  rig.mix.clear();
  rig.pass();
  EXPECT_EQ(Rms(rig.port(0), 0, rig.port(0).size()), 0.0);
}

// Every start kind plays the stream it names, bit for bit.
TEST(TalkHandle, EveryStartKind) {
  Rig rig;
  const Bytes a = Encode(Osq(2), Tone(2, 9000, 500));
  const Bytes b = Encode(Osq(2), Tone(2, 7000, 900));
  const osq_test::Decoded ref_a = Decode(a, 2), ref_b = Decode(b, 2);
  // Stream b behind three sectors of other bytes.
  Bytes ranged(3 * 2048, 0x5A);
  ranged.insert(ranged.end(), b.begin(), b.end());
  rig.file("ranged.bin", ranged);
  // A bank: count 2 at bytes 4-7, entries (offset, size) from byte 8.
  Bytes bank(24, 0);
  bank[7] = 2;
  auto put = [&bank](size_t at, u32 v) {
    for (int k = 0; k < 4; k++) bank[at + k] = (u8)(v >> (24 - 8 * k));
  };
  put(8, 24);
  put(16, 24 + (u32)a.size());
  bank.insert(bank.end(), a.begin(), a.end());
  bank.insert(bank.end(), b.begin(), b.end());
  // An archive of both streams.
  rig.file("a.osq", a);
  rig.file("b.osq", b);
  std::string error;
  ASSERT_TRUE(opk::pack({rig.dir.file("a.osq"), rig.dir.file("b.osq")}, opk::MODE_NORMAL, rig.dir.file("both.opk"), error))
      << error;
  std::vector<u8> record((size_t)opk::PtInfoSize(2, opk::MODE_NORMAL));
  ASSERT_EQ(OSQF_LoadPartitionEx(7, "both.opk", 0, record.data()), 0);
  std::vector<u8> sj_mem(b.size() + 64);
  SJ sj = SJRBF_Create(sj_mem.data(), (s32)sj_mem.size(), 0);

  struct Row {
    const char* name;
    std::function<void(OSQT)> start;
    const osq_test::Decoded& ref;
  } rows[] = {
      {"file range", [](OSQT h) { OSQT_StartFnameRange(h, "ranged.bin", 3, 0xfffff); }, ref_b},
      {"memory", [&](OSQT h) { OSQT_StartMem2(h, a.data(), (s32)a.size()); }, ref_a},
      {"memory bank entry 1", [&](OSQT h) { OSQT_StartMemIdx(h, bank.data(), 1); }, ref_b},
      {"memory without delay",
       [&](OSQT h) {
         OSQT_StartMemNoDelay(h, a.data());
         EXPECT_EQ(OSQRNA_GetStat(OSQT_GetRna(h)), 2) << "the renderer plays on return";
       },
       ref_a},
      {"caller's joint",
       [&](OSQT h) {
         SJ_Reset(sj);
         SJ_CK ck;
         SJ_GetChunk(sj, SJ_LIN_FREE, (s32)b.size(), &ck);
         ASSERT_EQ(ck.len, (s32)b.size());
         std::memcpy(ck.data, b.data(), b.size());
         SJ_PutChunk(sj, SJ_LIN_DATA, &ck);
         OSQT_StartSj(h, sj);
         EXPECT_EQ(OSQT_GetLnkSw(h), 1);
       },
       ref_b},
      {"archive entry", [](OSQT h) { OSQT_StartOpk(h, 7, 0); }, ref_a},
  };
  OSQT h = rig.make();
  for (const Row& r : rows) {
    rig.mix.clear();
    r.start(h);
    EXPECT_EQ(rig.run(h).back(), OSQT_STAT_PLAYEND) << r.name;
    const long at = Find(rig.port(0), r.ref.ch[0]);
    EXPECT_GE(at, 0) << r.name;
    EXPECT_EQ(Find(rig.port(1), r.ref.ch[1]), at) << r.name;
  }
  // An index at or past the count, or an unknown archive entry, starts
  // nothing.
  OSQT_StartMemIdx(h, bank.data(), 2);
  EXPECT_EQ(OSQT_GetStat(h), OSQT_STAT_PLAYEND);
  OSQT_StartOpk(h, 7, 2);
  EXPECT_EQ(OSQT_GetStat(h), OSQT_STAT_STOP);
  OSQT_Destroy(h);
  SJRBF_Destroy(sj);
}

// The work area's layout and the creation errors.
TEST(TalkHandle, WorkAreasAndCreation) {
  Rig rig;
  OSQT game = rig.make(2, kGameWork);
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(OSQT_GetReloadSct(game), 45);
  OSQT_SetReloadSct(game, 0x7fff);
  EXPECT_EQ(OSQT_GetReloadSct(game), 53) << "53 input sectors";
  OSQT_Destroy(game);

  std::vector<u8> mem(200000);
  u8* aligned = mem.data() + (64 - reinterpret_cast<uintptr_t>(mem.data()) % 64) % 64;
  const s32 full = OSQT_CalcWorkSize(2, 0);
  EXPECT_EQ(full, kOut2 + 292);
  struct Row {
    const char* name;
    s32 size;
    bool made;
  } rows[] = {
      {"output, extra and name buffer", full, true},
      {"one sector more", full + 2048, true},
      {"the multi-track player's talk area: output + 64", kOut2 + 64, true},
      {"output alone", kOut2, true},
      // The input size is cut toward zero, but an output buffer that does
      // not fit would be written past the caller's area.
      {"2047 bytes short", full - 2047, false},
      {"2048 bytes short", full - 2048, false},
  };
  for (const Row& r : rows) {
    rig.errors.clear();
    OSQT h = OSQT_Create(2, aligned, r.size);
    EXPECT_EQ(h != nullptr, r.made) << r.name;
    if (h == nullptr) {
      EXPECT_TRUE(rig.errors.has("E06022201 osqt_Create: Work size is too short.")) << r.name;
      continue;
    }
    OSQT_SetReloadSct(h, 0x7fff);
    EXPECT_EQ(OSQT_GetReloadSct(h), r.size >= full + 2048 ? 1 : 0) << r.name;
    // The name buffer lies inside the area, or in the handle itself.
    EXPECT_TRUE(h->fname == h->fname_own || (reinterpret_cast<u8*>(h->fname) >= aligned &&
                                             reinterpret_cast<u8*>(h->fname) + 256 <= aligned + r.size))
        << r.name;
    OSQT_Destroy(h);
  }

  std::vector<OSQT> all;
  for (s32 i = 0; i < OSQT_MAX_OBJ; i++) all.push_back(rig.make(1, 40000));
  for (OSQT h : all) EXPECT_NE(h, nullptr);
  rig.errors.clear();
  EXPECT_EQ(rig.make(1, 40000), nullptr);
  EXPECT_TRUE(rig.errors.has("E03100801 osqt_Create: Too many handles."));
  for (OSQT h : all) OSQT_Destroy(h);

  rig.errors.clear();
  EXPECT_EQ(OSQT_Create(3, aligned, 100000), nullptr);
  EXPECT_EQ(OSQT_Create(1, nullptr, 100000), nullptr);
  EXPECT_EQ(rig.errors.count(), 2u);
  EXPECT_TRUE(rig.errors.has("E02080804 osqt_Create: parameter error"));
}

// A null handle: one message per entry point, from one table.
TEST(TalkHandle, NullHandleTexts) {
  Rig rig;
  struct Row {
    std::function<void()> call;
    const char* text;
  } rows[] = {
      {[] { OSQT_Stop(nullptr); }, "E02080813 osqt_Stop: parameter error"},
      {[] { OSQT_Destroy(nullptr); }, "E02080801 osqt_Destroy: parameter error"},
      {[] { OSQT_StartFname(nullptr, "x"); }, "E02080803 osqt_StartFnameRange: parameter error"},
      {[] { OSQT_StartMem2(nullptr, "x", 1); }, "E02080807 osqt_StartMem2: parameter error"},
      {[] { EXPECT_EQ(OSQT_GetStat(nullptr), -1); }, "E02080811 osqt_GetStat: parameter error"},
      {[] { OSQT_SetOutVol(nullptr, 0); }, "E02080832 osqt_SetOutVol: parameter error"},
      {[] { EXPECT_EQ(OSQT_GetNumSmpl(nullptr), 0); }, "E02080819 osqt_GetNumSmpl: parameter error"},
      {[] { OSQT_SetSvrFreq(nullptr, 30); }, "E02080870 osqt_SetSvrFreq: parameter error"},
  };
  for (const Row& r : rows) {
    rig.errors.clear();
    r.call();
    EXPECT_EQ(rig.errors.texts(), std::vector<std::string>{r.text});
  }
  OSQT h = rig.make();
  rig.errors.clear();
  OSQT_SetOutPan(h, 2, 0);
  EXPECT_EQ(rig.errors.last(), "E8101208 osqt_SetOutPan: parameter error");
  rig.errors.clear();
  const std::string long_name(256, 'n');
  OSQT_StartFname(h, long_name.c_str());
  EXPECT_EQ(OSQT_GetStat(h), OSQT_STAT_STOP) << "a cut name would open another file";
  EXPECT_EQ(rig.errors.last(), "E2005041232 osqt_StartFnameRange: file name is too long.");
}

// Reload sectors by the formula, silence in whole units, header and end-code
// tests, the mono switch applying the stored pans again.
TEST(TalkHandle, BufferingAndSmallerEntryPoints) {
  Rig rig;
  OSQT h = rig.make();
  OSQT_SetReloadTime(h, 1.0f, 2, 48000);
  EXPECT_EQ(OSQT_GetReloadSct(h), 26) << "((48000 / 32) x 2 x 18) / 2048";
  OSQT_SetReloadTime(h, 3.0f, 2, 48000);
  EXPECT_EQ(OSQT_GetReloadSct(h), 53) << "never above the input sectors";
  OSQT_ResetReloadTime(h);
  EXPECT_EQ(OSQT_GetReloadSct(h), 45);

  // Silence into a caller's ring whose free space lies in two pieces.
  std::vector<u8> mem(1080);
  SJ sj = SJRBF_Create(mem.data(), 1080, 0);
  SJ_CK ck;
  SJ_GetChunk(sj, SJ_LIN_FREE, 540, &ck);
  std::memset(ck.data, 0x77, 540);
  SJ_PutChunk(sj, SJ_LIN_DATA, &ck);
  SJ_GetChunk(sj, SJ_LIN_DATA, 540, &ck);
  SJ_PutChunk(sj, SJ_LIN_FREE, &ck);
  OSQT_StartSj(h, sj);
  EXPECT_EQ(OSQT_InsertSilence(h, 1, 64), 64) << "(64 / 32) units of 18 bytes";
  EXPECT_EQ(OSQT_InsertSilence(h, 1, 100000), 1920 - 64) << "the rest of both pieces";
  EXPECT_EQ(SJ_GetNumData(sj, SJ_LIN_DATA), 1080);
  EXPECT_EQ(OSQT_InsertSilence(h, 1, 100000), 0);
  OSQT_Stop(h);
  SJRBF_Destroy(sj);

  const Bytes file = Encode(Osq(1), Tone(1, 64));
  const u8 end[] = {0x80, 0x01, 0x00, 0x0C};
  s32 n = 0;
  EXPECT_EQ(OSQT_IsHeader(file.data(), (s32)file.size(), &n), 1);
  EXPECT_EQ(n, (file[2] << 8 | file[3]) + 4);
  EXPECT_EQ(OSQT_IsHeader(file.data(), 15, &n), 0) << "too short to decode";
  EXPECT_EQ(OSQT_IsHeader(end, 4, &n), 0);
  EXPECT_EQ(OSQT_IsEndcode(end, 4, &n), 1);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(OSQT_IsEndcode(file.data(), 4, &n), 0);

  const Bytes stereo = Encode(Osq(2), Tone(2, 48000));
  OSQT_StartMem2(h, stereo.data(), (s32)stereo.size());
  UntilPlaying(rig, h);
  EXPECT_FLOAT_EQ(SendDb(h, 0, 0), 0.0f);
  EXPECT_LE(SendDb(h, 0, 1), OSQRNA_SILENT_DB);
  OSQT_SetOutputMono(1);
  EXPECT_NEAR(SendDb(h, 0, 0), -3.0103f, 1e-3);
  EXPECT_NEAR(SendDb(h, 0, 1), -3.0103f, 1e-3);
  EXPECT_NEAR(SendDb(h, 1, 0), -3.0103f, 1e-3);
  OSQT_SetOutputMono(0);
  EXPECT_FLOAT_EQ(SendDb(h, 1, 1), 0.0f);
  EXPECT_LE(SendDb(h, 1, 0), OSQRNA_SILENT_DB);
}

// The error check on a starved input: counted per call, recovered by mode.
TEST(TalkHandle, ErrorCheckRecoveryModes) {
  Rig rig;
  std::vector<u8> mem(4096);
  SJ sj = SJRBF_Create(mem.data(), 4096, 0);
  OSQT h = rig.make();
  OSQT_SetSvrFreq(h, 1);  // starved for more than 1 x 20 calls outside PLAYING
  struct Row {
    s32 mode;
    s32 stat;
    s32 code;
  } rows[] = {
      {0, OSQT_STAT_DECINFO, OSQT_ECODE_STARVE},
      {1, OSQT_STAT_STOP, OSQT_ECODE_NONE},
      {2, OSQT_STAT_DECINFO, OSQT_ECODE_NONE},
  };
  for (const Row& r : rows) {
    OSQT_StartSj(h, sj);
    OSQT_SetAutoRcvr(h, r.mode);
    for (s32 i = 0; i < 20; i++) OSQT_ExecErrChk(h);
    EXPECT_EQ(OSQT_GetErrCode(h), 0) << "not yet, mode " << r.mode;
    OSQT_ExecErrChk(h);
    EXPECT_EQ(OSQT_GetStat(h), r.stat) << "mode " << r.mode;
    EXPECT_EQ(OSQT_GetErrCode(h), r.code) << "mode " << r.mode;
  }
  OSQT_Destroy(h);
  SJRBF_Destroy(sj);
}

// The decode limit divides the rate by the server frequency: a frequency of
// 0 or below is refused and the old one stays.
TEST(TalkHandle, ServerFrequencyAndDecodeLimit) {
  Rig rig;
  const Bytes file = Encode(Osq(1), Tone(1, 48000));
  auto firstDecode = [&](OSQT h) {
    OSQT_StartMem2(h, file.data(), (s32)file.size());
    for (s32 i = 0; i < 10 && OSQT_GetStat(h) == OSQT_STAT_DECINFO; i++) rig.pass();
    rig.pass();
    return OSQT_GetDecNumSmpl(h);
  };
  rig.errors.clear();
  OSQT_SetDefSvrFreq(0);
  EXPECT_EQ(rig.errors.last(), "E02080886 osqt_SetDefSvrFreq: parameter error");
  OSQT h = rig.make(1);
  EXPECT_EQ(firstDecode(h), 2432) << "48000 / 30 x 3 / 2, past the next block pair";
  OSQT_SetSvrFreq(h, 60);
  OSQT_SetSvrFreq(h, -1);
  EXPECT_EQ(rig.errors.last(), "E02080870 osqt_SetSvrFreq: parameter error");
  EXPECT_EQ(firstDecode(h), 1216);
}

// The effect send every OSQ channel of the game sets: -96.0 dB is above the
// renderer's floor, so it takes a send slot (slot 0 of a fresh renderer,
// routed from input 0 to port 10); at or below the floor it takes none.
TEST(TalkHandle, EffectSendLevels) {
  Rig rig;
  OSQT h = rig.make();
  const u32 buffer = vexa::BufferNumber(OSQTALLFORGE_GetBufferHandle(h));
  ASSERT_NE(buffer, 0u);
  vexa::TakeCalls();
  OSQTALLFORGE_SetSendFxLevel(h, 0, 0, -960);
  OSQTALLFORGE_SetSendFxLevel(h, 1, 1, -964);
  std::vector<std::vector<s64>> routes, levels;
  for (const vexa::Call& c : vexa::TakeCalls()) {
    if (c.buffer != buffer) continue;
    if (c.id == vexa::CallId::SetSendRouting) routes.push_back(c.args);
    if (c.id == vexa::CallId::SetSendLevel) levels.push_back(c.args);
  }
  EXPECT_EQ(routes, (std::vector<std::vector<s64>>{{0, 0, 10}}));
  EXPECT_EQ(levels, (std::vector<std::vector<s64>>{{0, 0, (s64)lbrna_DbToLevel(-96.0f)}}));
  EXPECT_GT(lbrna_DbToLevel(-96.0f), 0u);
  rig.errors.clear();
  EXPECT_EQ(OSQTALLFORGE_GetSendFxLevel(h, 0, 0), 0) << "the level query takes speaker ports only";
  EXPECT_EQ(rig.errors.count(), 1u);
}

// A server callback that destroys a handle would wait for ever for its own
// pass: refused with a report.
TEST(TalkHandle, DestroyInsideAServerCallbackIsRefused) {
  Rig rig;
  static OSQT victim;
  victim = rig.make();
  OSQT_SetServerCallback([](void*) { OSQT_Destroy(victim); }, nullptr, nullptr, nullptr);
  rig.pass();
  OSQT_SetServerCallback(nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(rig.errors.has("E2005041231 osqt_Destroy: can't destroy a handle inside a server pass."));
  EXPECT_EQ(OSQT_GetStat(victim), OSQT_STAT_STOP) << "still in use";
  OSQT_Destroy(victim);
  EXPECT_EQ(victim->used, 0);
}

// A second OSQT_Init only counts; the last OSQT_Finish reports a handle
// still in use and destroys it.
TEST(TalkLibrary, InitCountsAndFinishDestroysWhatIsLeft) {
  vexatest::Rig platform;
  ErrCapture errors;
  ASSERT_EQ(OSQT_Init(), 1);
  std::vector<u8> work(kGameWork);
  OSQT h = OSQT_Create(2, work.data(), (s32)work.size());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(OSQT_Init(), 2);
  OSQT_Finish();
  EXPECT_EQ(OSQT_GetStat(h), OSQT_STAT_STOP) << "the first finish only counts";
  EXPECT_EQ(errors.count(), 0u);
  OSQT_Finish();
  EXPECT_TRUE(errors.has("E2005041230: OSQT handle is still active."));
  EXPECT_EQ(h->used, 0);
  EXPECT_NE(std::string(OSQT_GetVersion()).find("OSQT"), std::string::npos);
}

}  // namespace talk_test
