// The stream-joint decoder: streams pushed through an input ring come out of
// the per-channel rings as the base decoder decodes them alone; headers,
// alignment, traps, insert and drop, the end code and link, the containers.
#include <cmath>

#include "audio/middleware/formats/osqenc/osqenc.h"
#include "audio/middleware/formats/tests/osqb_drive.h"
#include "audio/middleware/formats/tests/pcm_writers.h"
#include "audio/middleware/osqsjd.h"
#include "audio/middleware/tests/playback_rig.h"

namespace sjd_test {

using playtest::Ring;

namespace {

using Bytes = std::vector<u8>;

constexpr s32 kOutRing = 16384;
constexpr s32 kOutExtra = 192;

Bytes OsqStream(s32 nch, s32 frames, u32 seed = 1) {
  std::vector<s16> pcm((size_t)frames * nch);
  for (size_t i = 0; i < pcm.size(); i++)
    pcm[i] = (s16)(12000 * std::sin(0.013 * (double)(i + seed)) + 3000 * std::sin(0.31 * (double)i));
  osqenc::Params p;
  p.nch = nch;
  p.sfreq = 48000;
  Bytes out;
  std::string error;
  EXPECT_TRUE(osqenc::encode(p, pcm.data(), frames, out, error)) << error;
  return out;
}

// The base decoder alone over the whole stream.
osq_test::Decoded Reference(const Bytes& file, s32 nch) { return osq_test::decodeStream(file, nch); }

// One decoder between an input ring and two output rings in one block, as
// the talk handle lays them out.
// The libraries start before any member joint is made.
struct Libraries {
  Libraries() {
    SJRBF_Init();
    OSQSJD_Init();
  }
  ~Libraries() {
    OSQSJD_Finish();
    SJRBF_Finish();
  }
};

class Sjd {
 public:
  explicit Sjd(s32 nch = 2, s32 in_size = 65536)
      : in(in_size, 4096), mem((size_t)2 * (kOutRing + kOutExtra)) {
    out[0] = SJRBF_Create(mem.data(), kOutRing, kOutExtra);
    out[1] = SJRBF_Create(mem.data() + kOutRing + kOutExtra, kOutRing, kOutExtra);
    d = OSQSJD_Create(in.sj, nch, out);
    EXPECT_NE(d, nullptr);
    OSQSJD_Start(d);
  }
  ~Sjd() {
    OSQSJD_Destroy(d);
    SJRBF_Destroy(out[0]);
    SJRBF_Destroy(out[1]);
  }

  // Steps until the state leaves 2 or nothing moves, feeding `file` from
  // `at` and taking everything out of the rings after each step.
  void run(const Bytes& file, size_t at = 0, s32 max_steps = 100000) {
    s32 idle = 0;
    for (s32 i = 0; i < max_steps && idle < 4; i++) {
      at += in.feedBytes(file.data() + at, file.size() - at);
      const s32 before = OSQSJD_GetDecDtLen(d) + OSQSJD_GetDecNumSmpl(d) + in.data();
      const s32 stat = OSQSJD_GetStat(d);
      OSQSJD_ExecHndl(d);
      take();
      const s32 after = OSQSJD_GetDecDtLen(d) + OSQSJD_GetDecNumSmpl(d) + in.data();
      if (OSQSJD_GetStat(d) >= OSQSJD_STAT_END) break;
      idle = before == after && stat == OSQSJD_GetStat(d) && at == file.size() ? idle + 1 : 0;
    }
    fed = at;
  }
  void take() {
    for (s32 c = 0; c < 2; c++) {
      SJ_CK ck;
      for (;;) {
        SJ_GetChunk(out[c], SJ_LIN_DATA, 0x7fffffff, &ck);
        if (ck.len <= 0) {
          SJ_UngetChunk(out[c], SJ_LIN_DATA, &ck);
          break;
        }
        const s16* p = reinterpret_cast<const s16*>(ck.data);
        ch[c].insert(ch[c].end(), p, p + ck.len / 2);
        SJ_PutChunk(out[c], SJ_LIN_FREE, &ck);
      }
    }
  }

  Libraries libs;
  Ring in;
  std::vector<u8> mem;
  SJ out[2] = {};
  OSQSJD d = nullptr;
  std::vector<s16> ch[2];
  size_t fed = 0;
};

}  // namespace

// An OSQ stream through a small input ring equals the base decoder's own
// output, mono and stereo.
TEST(StreamJointDecoder, OsqThroughRingsEqualsTheBaseDecoder) {
  for (s32 nch : {1, 2}) {
    SCOPED_TRACE(nch);
    const Bytes file = OsqStream(nch, 30000);
    osq_test::Decoded ref;
    {
      Sjd s(nch);
      ref = Reference(file, nch);
    }
    Sjd s(nch, 8192);
    s.run(file);
    EXPECT_EQ(OSQSJD_GetStat(s.d), OSQSJD_STAT_END);
    EXPECT_EQ(OSQSJD_GetDecNumSmpl(s.d), 30000);
    EXPECT_EQ(OSQSJD_GetFormat(s.d), OSQB_FMT_OSQ);
    for (s32 c = 0; c < nch; c++) EXPECT_EQ(s.ch[c], ref.ch[c]) << "channel " << c;
    EXPECT_EQ(OSQSJD_GetHdrLen(s.d), ref.hdrlen);
  }
}

// Zero bytes before the header: an even count is dropped, an odd one is an
// alignment error.
TEST(StreamJointDecoder, LeadingZerosMustBeEven) {
  const Bytes file = OsqStream(1, 2000);
  for (s32 zeros : {0, 2, 6, 1, 3}) {
    SCOPED_TRACE(zeros);
    ErrCapture err;
    Sjd s(1);
    Bytes padded((size_t)zeros, 0);
    padded.insert(padded.end(), file.begin(), file.end());
    s.run(padded);
    if (zeros % 2 == 0) {
      EXPECT_EQ(OSQSJD_GetStat(s.d), OSQSJD_STAT_END);
      EXPECT_EQ(OSQSJD_GetDecNumSmpl(s.d), 2000);
      EXPECT_EQ(err.count(), 0u);
    } else {
      EXPECT_EQ(OSQSJD_GetStat(s.d), OSQSJD_STAT_ERROR);
      EXPECT_TRUE(err.has("E04102501 osqsjd_decode_prep: The data alignment is illegal.")) << err.last();
      EXPECT_EQ(s.in.data(), (s32)padded.size()) << "nothing consumed";
    }
  }
}

// A header arriving in pieces waits until it is whole; an unknown format is
// an error.
TEST(StreamJointDecoder, HeaderInPiecesWaitsAndUnknownFormatFails) {
  const Bytes file = OsqStream(2, 3000);
  const osq_test::Decoded ref = [&] {
    Sjd s;
    return Reference(file, 2);
  }();
  Sjd s;
  const size_t pieces[] = {10, 40, (size_t)ref.hdrlen - 1};
  for (size_t n : pieces) {
    s.in.drain();
    s.in.feedBytes(file.data(), n);
    OSQSJD_ExecHndl(s.d);
    EXPECT_EQ(OSQSJD_GetStat(s.d), OSQSJD_STAT_PREP) << n;
    EXPECT_EQ(s.in.data(), (s32)n) << "the data stays";
  }
  s.in.feedBytes(file.data() + ref.hdrlen - 1, 1);
  OSQSJD_ExecHndl(s.d);
  EXPECT_EQ(OSQSJD_GetStat(s.d), OSQSJD_STAT_EXEC);
  EXPECT_EQ(OSQSJD_GetHdrLen(s.d), ref.hdrlen);
  EXPECT_EQ(s.in.data(), 0);

  ErrCapture err;
  Sjd bad;
  const Bytes junk(64, 0x55);
  bad.in.feedBytes(junk.data(), junk.size());
  OSQSJD_ExecHndl(bad.d);
  EXPECT_EQ(OSQSJD_GetStat(bad.d), OSQSJD_STAT_ERROR);
  EXPECT_TRUE(err.has("E03010901 OSQB_DecodeHeader: Can not decode this file format.")) << err.last();
  EXPECT_EQ(bad.in.data(), 64);
}

// A full first output ring takes nothing from the input.
TEST(StreamJointDecoder, FullOutputRingTakesNothing) {
  const Bytes file = OsqStream(2, 20000);
  Sjd s;
  s.in.feedBytes(file.data(), file.size());
  OSQSJD_ExecHndl(s.d);
  ASSERT_EQ(OSQSJD_GetStat(s.d), OSQSJD_STAT_EXEC);
  const s32 waiting = s.in.data();
  for (s32 i = 0; i < 20; i++) OSQSJD_ExecHndl(s.d);  // fills the rings, never emptied
  EXPECT_LT(SJ_GetNumData(s.out[0], SJ_LIN_FREE), 64);
  const s32 decoded = OSQSJD_GetDecNumSmpl(s.d), left = s.in.data();
  EXPECT_LT(left, waiting);
  OSQSJD_ExecHndl(s.d);
  EXPECT_EQ(OSQSJD_GetDecNumSmpl(s.d), decoded);
  EXPECT_EQ(s.in.data(), left);
}

// The decoder stops exactly at the trap point; the callback runs at the
// start of the next step.
TEST(StreamJointDecoder, TrapStopsExactlyAndFiresOnTheNextStep) {
  const Bytes file = OsqStream(2, 20000);
  for (s32 trap : {1000, 4096, 7777}) {
    SCOPED_TRACE(trap);
    Sjd s;
    struct Hit {
      OSQSJD d;
      s32 calls = 0;
      s32 at = -1;
    } hit{s.d};
    OSQSJD_EntryTrapFunc(s.d, [](void* o) {
      auto* h = static_cast<Hit*>(o);
      h->calls++;
      h->at = OSQSJD_GetDecNumSmpl(h->d);
      OSQSJD_SetTrapNumSmpl(h->d, -1);
    }, &hit);
    s.in.feedBytes(file.data(), file.size());
    OSQSJD_ExecHndl(s.d);
    OSQSJD_SetTrapNumSmpl(s.d, trap);
    s32 steps = 0;
    while (OSQSJD_GetTrapCnt(s.d) < trap && steps++ < 1000) {
      OSQSJD_ExecHndl(s.d);
      s.take();
    }
    EXPECT_EQ(OSQSJD_GetDecNumSmpl(s.d), trap);
    EXPECT_EQ(hit.calls, 0);
    OSQSJD_ExecHndl(s.d);
    EXPECT_EQ(hit.calls, 1);
    EXPECT_EQ(hit.at, trap);
    s.run(file, file.size());
    // The row cut at the trap is consumed whole, so its tail is not heard.
    EXPECT_GT(OSQSJD_GetDecNumSmpl(s.d), 20000 - 32) << "disarmed, it decodes on";
    EXPECT_EQ(OSQSJD_GetStat(s.d), OSQSJD_STAT_END);
    EXPECT_EQ(hit.calls, 1);
  }
}

// Pending silence goes in before a step's decode, pending drops come out
// after it.
TEST(StreamJointDecoder, InsertAndDrop) {
  std::vector<s16> ramp(3000);
  for (size_t i = 0; i < ramp.size(); i++) ramp[i] = (s16)(i + 1);
  const Bytes wav = osq_test::wavFile({48000, 1, 16}, osq_test::le16Bytes(ramp));
  {
    Sjd s(1);
    EXPECT_EQ(OSQSJD_AdjustSmpl(s.d, 100), 100);
    s.run(wav);
    ASSERT_EQ(s.ch[0].size(), 3100u);
    EXPECT_EQ(std::vector<s16>(s.ch[0].begin(), s.ch[0].begin() + 100), std::vector<s16>(100, 0));
    EXPECT_EQ(std::vector<s16>(s.ch[0].begin() + 100, s.ch[0].end()), ramp);
  }
  {
    Sjd s(1);
    s.in.feedBytes(wav.data(), wav.size());
    OSQSJD_ExecHndl(s.d);
    EXPECT_EQ(OSQSJD_AdjustSmpl(s.d, -50), -50);
    s.run(wav, wav.size());
    ASSERT_EQ(s.ch[0].size(), 2950u);
    EXPECT_EQ(s.ch[0].front(), 51);
    EXPECT_EQ(s.ch[0].back(), 3000);
  }
}

// An end code ends the stream; with the link switch the zero bytes before
// the next stream are dropped. A footer that is not whole yet is given back
// and waited for.
TEST(StreamJointDecoder, EndCodeFooterAndLink) {
  const Bytes a = OsqStream(1, 1000, 1), b = OsqStream(1, 500, 7);
  for (s32 link : {0, 1}) {
    SCOPED_TRACE(link);
    Bytes both = a;
    both.insert(both.end(), 6, 0);
    both.insert(both.end(), b.begin(), b.end());
    Sjd s(1);
    OSQSJD_SetLnkSw(s.d, link);
    // A stream shorter than its stated total: the end code ends it.
    s.in.feedBytes(a.data(), a.size() - 5);
    s.run(Bytes{});
    EXPECT_EQ(OSQSJD_GetStat(s.d), OSQSJD_STAT_EXEC) << "the footer is not whole";
    const s32 held = s.in.data();
    EXPECT_GT(held, 0);
    OSQSJD_ExecHndl(s.d);
    EXPECT_EQ(s.in.data(), held) << "given back, not lost";
    s.run(both, a.size() - 5);
    EXPECT_EQ(OSQSJD_GetStat(s.d), OSQSJD_STAT_END);
    const Bytes rest = s.in.drain();
    Bytes expect = link ? b : Bytes(6, 0);
    if (!link) expect.insert(expect.end(), b.begin(), b.end());
    EXPECT_EQ(rest, expect);
  }
}

// A stream whose footer never completes (cut inside it, or with a footer
// length past what remains) waits while more input may come, and ends with
// the samples before its end code once the supply is known to be over.
TEST(StreamJointDecoder, AFooterThatNeverCompletesEndsWithTheInput) {
  const Bytes a = OsqStream(1, 1000, 1);
  Sjd whole(1);
  whole.run(a);
  ASSERT_EQ(OSQSJD_GetStat(whole.d), OSQSJD_STAT_END);
  // The end code is the last 0x80 0x01 whose length covers the rest.
  size_t end = a.size();
  for (size_t i = a.size() - 4; i > 0 && end == a.size(); i -= 2)
    if (a[i] == 0x80 && a[i + 1] == 0x01 && ((a[i + 2] << 8) | a[i + 3]) + 4 + i == a.size()) end = i;
  ASSERT_LT(end, a.size());
  Bytes cut(a.begin(), a.begin() + (long)end + 6);
  Bytes bogus = a;
  bogus[end + 2] = 0x7f;
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {{"cut inside the footer", cut}, {"footer longer than the rest", bogus}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sjd s(1);
    s.run(c.file);
    EXPECT_EQ(OSQSJD_GetStat(s.d), OSQSJD_STAT_EXEC) << "more input may still come";
    OSQSJD_TermSupply(s.d);
    s.run(Bytes{}, 0, 100);
    EXPECT_EQ(OSQSJD_GetStat(s.d), OSQSJD_STAT_END);
    EXPECT_EQ(s.ch[0], whole.ch[0]);
    EXPECT_EQ(s.in.data(), 0) << "the rest of the input is used up";
  }
}

// The containers decode through the rings as the base decoder decodes them;
// an AU stream ends when its input runs dry.
TEST(StreamJointDecoder, Containers) {
  std::vector<s16> pcm(2 * 5000);
  for (size_t i = 0; i < pcm.size(); i++) pcm[i] = (s16)(i * 37 - 20000);
  struct Row {
    const char* name;
    Bytes file;
    s32 format;
  };
  const Row rows[] = {
      {"WAV", osq_test::wavFile({44100, 2, 16}, osq_test::le16Bytes(pcm)), OSQB_FMT_WAV},
      {"AIFF", osq_test::aiffFile({22050, 2, 16}, osq_test::be16Bytes(pcm)), OSQB_FMT_AIFF},
      {"AU", osq_test::auFile(48000, 2, 3, osq_test::be16Bytes(pcm)), OSQB_FMT_AU},
      {"SPSD", osq_test::spsdFile(32000, 2, 0, osq_test::le16Bytes(pcm)), OSQB_FMT_SPSD},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    osq_test::Decoded ref;
    {
      Sjd s;
      ref = Reference(row.file, 2);
    }
    Sjd s(2, 4096);
    s.run(row.file);
    EXPECT_EQ(OSQSJD_GetFormat(s.d), row.format);
    EXPECT_EQ(OSQSJD_GetStat(s.d), OSQSJD_STAT_END);
    EXPECT_EQ(s.ch[0], ref.ch[0]);
    EXPECT_EQ(s.ch[1], ref.ch[1]);
    EXPECT_EQ(s.ch[0].size(), 5000u);
    if (row.format == OSQB_FMT_SPSD) {
      EXPECT_EQ(std::memcmp(OSQSJD_GetSpsdInfo(s.d), row.file.data(), 64), 0);
    }
  }
}

}  // namespace sjd_test
