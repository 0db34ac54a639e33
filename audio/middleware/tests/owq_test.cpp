// The OWQ decoder: the project's encoder's streams through a talk handle at
// each rate, against the source and against an independent Layer II decoder;
// frames and headers assembled by hand; the stream's ends; keys; attach and
// detach; the synthesis against its plain twin.
#include <mpg123.h>

#include <random>

#include "audio/middleware/formats/owq_sbf_plain.h"
#include "audio/middleware/formats/owqenc/owqenc.h"
#include "audio/middleware/osqt_hn.h"
#include "audio/middleware/owq.h"
#include "audio/middleware/tests/talk_rig.h"

namespace owq_test {

using namespace talktest;

namespace {

// A sound of two tones under a slow swell.
std::vector<s16> Voice(s32 n, s32 sfreq) {
  std::vector<s16> s((size_t)n);
  for (s32 i = 0; i < n; i++)
    s[(size_t)i] = (s16)std::lround((7000 * std::sin(2 * M_PI * 440 * i / sfreq) + 2500 * std::sin(2 * M_PI * 1700 * i / sfreq)) *
                                    (0.6 + 0.4 * std::sin(i * 0.0007)));
  return s;
}

Bytes EncodeOwq(const std::vector<s16>& pcm, s32 sfreq, u8 flags = 0, const std::string& key = "") {
  owqenc::Params p;
  p.sfreq = sfreq;
  p.flags = flags;
  p.key = key;
  Bytes out;
  std::string error;
  EXPECT_TRUE(owqenc::encode(p, pcm.data(), (s32)pcm.size(), out, error)) << error;
  return out;
}

// The decoded samples the talk's filter callback sees.
struct Capture {
  std::vector<s16> pcm;
  static void fn(void* obj, s32, s16* smpl, s32 nbyte) {
    auto* c = static_cast<Capture*>(obj);
    c->pcm.insert(c->pcm.end(), smpl, smpl + nbyte / 2);
  }
};

// A talk with OWQ attached on the rig.
struct OwqTalk {
  explicit OwqTalk(Rig& rig) : work(OWQ_WORK_SIZE) {
    h = rig.make(1);
    OSQT_EntryFltFunc(h, Capture::fn, &cap);
    OSQT_AttachOwq(h, work.data(), (s32)work.size());
  }
  // The work area is the caller's until the decoder is detached.
  ~OwqTalk() { OSQT_DetachOwq(h); }
  // Plays the stream to its end; the final state.
  s32 play(Rig& rig, const Bytes& file) {
    cap.pcm.clear();
    OSQT_StartMem2(h, file.data(), (s32)file.size());
    return rig.run(h).back();
  }
  std::vector<u8> work;
  Capture cap;
  OSQT h = nullptr;
};

double Snr(const std::vector<s16>& ref, const std::vector<s16>& got, s32 lag, size_t from) {
  double es = 0, en = 0;
  for (size_t i = from; i < ref.size() && i + (size_t)lag < got.size(); i++) {
    const double r = ref[i], d = got[i + (size_t)lag];
    es += r * r;
    en += (r - d) * (r - d);
  }
  return 10.0 * std::log10(es / std::max(en, 1e-9));
}

// A header of the version-6 OSQ form: `total` samples at 24000 Hz, flags,
// one channel's play parameters.
Bytes HandHeader(u32 total, u8 flags = 0, std::initializer_list<u8> prm = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) {
  Bytes h = {0x80, 0x00, 0x00, 0x26, 0x05, 0xC0, 0x10, 0x01, 0x00, 0x00, 0x5D, 0xC0,
             (u8)(total >> 24), (u8)(total >> 16), (u8)(total >> 8), (u8)total, 0x00, 0x00, 0x06, flags,
             0x00, 0x00, 0x00, 0x00};
  h.insert(h.end(), prm);
  h.insert(h.end(), {'(', 'c', ')', 'O', 'R', 'V'});
  return h;
}

// A frame at 24000 Hz, 64 kbit/s (384 bytes) whose every allocation is 0;
// `mode` 3 is single channel.
Bytes ZeroFrame(u8 mode = 3) {
  Bytes f(384, 0);
  f[0] = 0xFF;
  f[1] = 0xF5;                   // sync, ID 0, Layer II, no checksum
  f[2] = 0x84;                   // 64 kbit/s, 24000 Hz
  f[3] = (u8)(mode << 6);        // mode, extension 0
  return f;
}

const Bytes kEnd = {0x80, 0x01, 0x00, 0x0C};

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The driver alone over bytes in memory, output ring as the talk lays it out.
struct Driver {
  explicit Driver(const Bytes& file) : mem(file), out_mem(16384 + 192), work(OWQ_WORK_SIZE) {
    SJMEM_Init();
    SJRBF_Init();
    OWQSJD_Init();
    in = SJMEM_Create(mem.data(), (s32)mem.size());
    out = SJRBF_Create(out_mem.data(), 16384, 192);
    h = OWQSJD_Create(in, 1, &out, work.data(), (s32)work.size());
    OWQSJD_Start(h);
  }
  ~Driver() {
    OWQSJD_Destroy(h);
    SJ_Destroy(in);
    SJ_Destroy(out);
    OWQSJD_Finish();
    SJRBF_Finish();
    SJMEM_Finish();
  }
  void run(s32 steps = 100000) {
    for (s32 i = 0; i < steps && OWQSJD_GetStat(h) != OWQSJD_STAT_END; i++) {
      OWQSJD_ExecHndl(h);
      for (;;) {
        SJ_CK ck;
        SJ_GetChunk(out, SJ_LIN_DATA, 1 << 20, &ck);
        if (ck.len <= 0) break;
        pcm.insert(pcm.end(), reinterpret_cast<s16*>(ck.data), reinterpret_cast<s16*>(ck.data + ck.len));
        SJ_PutChunk(out, SJ_LIN_FREE, &ck);
      }
    }
  }
  Bytes mem;
  std::vector<u8> out_mem, work;
  SJ in = nullptr, out = nullptr;
  OWQSJD h = nullptr;
  std::vector<s16> pcm;
};

// What Debian's Layer II decoder makes of the frames (the header stripped).
std::vector<s16> ReferenceDecode(const Bytes& owq, s32 sfreq) {
  mpg123_init();
  int err = 0;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  EXPECT_NE(mh, nullptr);
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  mpg123_format_none(mh);
  mpg123_format(mh, sfreq, MPG123_MONO, MPG123_ENC_SIGNED_16);
  mpg123_open_feed(mh);
  std::vector<s16> out;
  std::vector<u8> buf(65536);
  size_t done = 0;
  const Bytes frames(owq.begin() + owqenc::kHeaderLen, owq.end() - 4);
  int r = mpg123_decode(mh, frames.data(), frames.size(), buf.data(), buf.size(), &done);
  for (;;) {
    const s16* p = reinterpret_cast<const s16*>(buf.data());
    out.insert(out.end(), p, p + done / 2);
    if (r != MPG123_OK && r != MPG123_NEW_FORMAT) break;
    r = mpg123_decode(mh, nullptr, 0, buf.data(), buf.size(), &done);
  }
  mpg123_delete(mh);
  return out;
}

}  // namespace

// The encoder's streams at the three rates: the talk delivers min(1152 x
// frames - 480, total) samples, which follow the source (one sample late,
// the filter banks' 481 against the 480 dropped) and Debian's decoder of the
// same frames.
TEST(OwqDecoder, EveryRateThroughATalk) {
  Rig rig;
  OwqTalk talk(rig);
  for (s32 sfreq : {16000, 22050, 24000}) {
    const std::vector<s16> src = Voice(20000, sfreq);
    const Bytes file = EncodeOwq(src, sfreq);
    EXPECT_EQ(talk.play(rig, file), OSQT_STAT_PLAYEND) << sfreq;
    EXPECT_EQ(OSQT_GetSfreq(talk.h), sfreq);
    const s32 frames = (20000 + 480 + 1151) / 1152;
    EXPECT_EQ(talk.cap.pcm.size(), (size_t)std::min(1152 * frames - 480, 20000)) << sfreq;
    // Measured first: 44.9 to 46.2 dB; a wrong table or synthesis falls far
    // below.
    EXPECT_GT(Snr(src, talk.cap.pcm, 1, 1000), 40.0) << sfreq;
    const std::vector<s16> ref = ReferenceDecode(file, sfreq);
    ASSERT_GE(ref.size(), talk.cap.pcm.size() + 480) << sfreq;
    const std::vector<s16> aligned(ref.begin() + 480, ref.begin() + 480 + (long)talk.cap.pcm.size());
    s32 worst = 0;
    for (size_t i = 0; i < aligned.size(); i++) worst = std::max(worst, std::abs(aligned[i] - talk.cap.pcm[i]));
    // Measured first: 41.1 to 41.5 dB apart, 67 at worst, the 16-bit
    // integer synthesis against a floating-point one; a wrong allocation
    // table or window would not come near.
    EXPECT_LE(worst, 128) << sfreq << ": against the independent decoder";
    EXPECT_GT(Snr(aligned, talk.cap.pcm, 0, 0), 38.0) << sfreq;
  }
  EXPECT_EQ(rig.errors.count(), 0u) << rig.errors.last();
}

// Keyed selection codes decode as the unkeyed stream does: the talk's key
// string for flags 8, the built-in key for flags 16.
TEST(OwqDecoder, KeyedStreamsDecodeAsUnkeyed) {
  Rig rig;
  OwqTalk talk(rig);
  const std::vector<s16> src = Voice(9000, 24000);
  talk.play(rig, EncodeOwq(src, 24000));
  const std::vector<s16> plain = talk.cap.pcm;
  OSQT_SetKeyString(talk.h, "aria of the spiders");
  for (u8 flags : {8, 16}) {
    const Bytes keyed = EncodeOwq(src, 24000, flags, "aria of the spiders");
    EXPECT_NE(keyed, EncodeOwq(src, 24000)) << (int)flags;
    talk.play(rig, keyed);
    EXPECT_EQ(talk.cap.pcm, plain) << (int)flags;
  }
}

// Frames assembled by hand: an all-zero frame decodes to the offset alone;
// a frame in stereo mode is skipped; the end block ends the stream with
// samples missing; a total of 0 ends at once; a header longer than the
// header buffer is refused.
TEST(OwqDecoder, HandAssembledFrames) {
  {
    Driver d(Cat({HandHeader(5000), ZeroFrame(), ZeroFrame(0), ZeroFrame(), kEnd}));
    d.run();
    EXPECT_EQ(OWQSJD_GetStat(d.h), OWQSJD_STAT_END);
    EXPECT_EQ(d.pcm, std::vector<s16>(2 * 1152 - 480, 32)) << "two frames decoded, the stereo one skipped";
    EXPECT_LT(OWQSJD_GetDecNumSmpl(d.h), 5000) << "the end block ends it with samples missing";
  }
  {
    Driver d(Cat({HandHeader(0), ZeroFrame(), kEnd}));
    d.run(1);
    EXPECT_EQ(OWQSJD_GetStat(d.h), OWQSJD_STAT_EXEC) << "after the header step";
    d.run(1);
    EXPECT_EQ(OWQSJD_GetStat(d.h), OWQSJD_STAT_END) << "a total of 0 ends at the first granule step";
    EXPECT_TRUE(d.pcm.empty());
  }
  {
    Bytes head = Cat({HandHeader(5000), ZeroFrame()});
    head.resize(35);
    Driver d(head);
    d.run(10);
    EXPECT_EQ(OWQSJD_GetStat(d.h), OWQSJD_STAT_HEADER) << "35 bytes stay in the header step";
  }
  {
    Bytes big = HandHeader(5000);
    big[2] = 0x02;  // marker offset 0x226: a 554-byte header
    big.resize(600, 0);
    Driver d(Cat({big, ZeroFrame(), kEnd}));
    d.run(10);
    EXPECT_EQ(OWQSJD_GetStat(d.h), OWQSJD_STAT_END);
    EXPECT_TRUE(d.pcm.empty());
  }
}

// The play parameters of the header and their defaults.
TEST(OwqDecoder, PlayParameters) {
  Driver given(Cat({HandHeader(5000, 0, {0x00, 0x01, 0xFF, 0x9C, 1, 20, 1, 3, 1, 7, 1, (u8)-40}), ZeroFrame(), kEnd}));
  given.run(1);
  s32 a = 0, b = 0;
  OWQSJD_GetFx(given.h, &a, &b);
  EXPECT_EQ(OWQSJD_GetOutVol(given.h), -100);
  EXPECT_EQ(OWQSJD_GetDrctLvl(given.h), 20);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 7);
  EXPECT_EQ(OWQSJD_GetOutPan(given.h, 0), -5) << "-40 / 8";
  Driver absent(Cat({HandHeader(5000), ZeroFrame(), kEnd}));
  absent.run(1);
  OWQSJD_GetFx(absent.h, &a, &b);
  EXPECT_EQ(OWQSJD_GetOutVol(absent.h), 0);
  EXPECT_EQ(OWQSJD_GetDrctLvl(absent.h), 0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, -45);
  EXPECT_EQ(OWQSJD_GetOutPan(absent.h, 0), 0);
  EXPECT_EQ(OWQSJD_GetNumChan(absent.h), 1);
  EXPECT_EQ(OWQSJD_GetSfreq(absent.h), 24000);
}

// Attach and detach, and a talk without OWQ meeting an OWQ header.
TEST(OwqDecoder, AttachAndDetach) {
  Rig rig;
  OSQT h = rig.make(1);
  std::vector<u8> work(OWQ_WORK_SIZE);
  const Bytes file = EncodeOwq(Voice(4000, 16000), 16000);
  OSQT_StartMem2(h, file.data(), (s32)file.size());
  EXPECT_EQ(rig.run(h).back(), OSQT_STAT_ERROR);
  EXPECT_TRUE(rig.errors.has("E1060101 OSQB_DecodeHeaderOsq: can't play OWQ data by this handle"));
  struct Row {
    OSQT talk;
    void* work;
    s32 size;
    const char* text;
  } rows[] = {
      {nullptr, work.data(), OWQ_WORK_SIZE, "E2005092203 : NULL pointer is passed."},
      {h, nullptr, OWQ_WORK_SIZE, "E2005092203 : NULL pointer is passed."},
      {h, work.data(), OWQ_WORK_SIZE - 1, "E2005092204 : Work area size is too short."},
  };
  for (const Row& r : rows) {
    rig.errors.clear();
    OSQT_AttachOwq(r.talk, r.work, r.size);
    EXPECT_EQ(rig.errors.texts(), std::vector<std::string>{r.text});
  }
  rig.errors.clear();
  OSQT_AttachOwq(h, work.data(), OWQ_WORK_SIZE);
  EXPECT_EQ(rig.run(h).back(), OSQT_STAT_STOP) << "attaching stops the talk";
  OSQT_StartMem2(h, file.data(), (s32)file.size());
  EXPECT_EQ(rig.run(h).back(), OSQT_STAT_PLAYEND);
  OSQT_DetachOwq(h);
  OSQT_StartMem2(h, file.data(), (s32)file.size());
  EXPECT_EQ(rig.run(h).back(), OSQT_STAT_ERROR) << "detached again";
  OSQT_AttachOwq(h, work.data(), OWQ_WORK_SIZE);
  OSQT_StartMem2(h, file.data(), (s32)file.size());
  EXPECT_EQ(rig.run(h).back(), OSQT_STAT_PLAYEND) << "and attached again";
  OSQT_DetachOwq(h);
  OWQLINK_DetachOwq(nullptr);
  EXPECT_EQ(rig.errors.last(), "E2005092205 : NULL pointer is passed.");
  // A work area the driver cannot be carved from.
  rig.errors.clear();
  std::vector<u8> tiny(64);
  SJ_OBJ* outs[1] = {OSQT_GetInputSj(h)};
  EXPECT_EQ(OWQSJD_Create(OSQT_GetInputSj(h), 1, outs, tiny.data(), 64), nullptr);
}

// The fast synthesis equals the plain direct form bit for bit, the clamps
// included, in the baseline instruction set and in 256-bit lanes.
TEST(OwqSynthesis, FastEqualsPlain) {
  OWQSBF_Init();
  std::mt19937 rng(5);
  OWQSBF_CH fast{}, wide{}, picked{};
  OWQSBF_PLAIN plain{};
  owqsbf_Reset(&fast);
  owqsbf_Reset(&wide);
  owqsbf_Reset(&picked);
  for (s32 call = 0; call < 400; call++) {
    s16 sb[OWQ_NSUBBAND];
    const s32 amp = call % 50 == 49 ? 32767 : 1 << (rng() % 15);
    for (s16& x : sb) x = (s16)((s32)(rng() % (2u * amp + 1)) - amp);
    // Now and then the extremes, where sums leave 32 bits: every sample at
    // the bottom of the range, or each at an end with the sign of a row's
    // coefficient, and the ring then full of extreme values too.
    if (call % 40 == 13) {
      for (s16& x : sb) x = -32768;
    } else if (call % 40 == 27) {
      const s32 row = (s32)(rng() % 64);
      for (s32 k = 0; k < OWQ_NSUBBAND; k++) sb[k] = owq_Matrix412(row, k) < 0 ? -32768 : 32767;
    }
    s16 a[OWQ_NSUBBAND], b[OWQ_NSUBBAND], w[OWQ_NSUBBAND], p[OWQ_NSUBBAND];
    owqsbf_SynthesizeWith(false, &fast, sb, a);
    owqsbf_SynthesizeWith(true, &wide, sb, w);
    owqsbf_Synthesize(&picked, sb, p);
    owqsbf_SynthesizePlain(&plain, sb, b);
    const std::vector<s16> expected(b, b + 32);
    ASSERT_EQ(std::vector<s16>(a, a + 32), expected) << call;
    ASSERT_EQ(std::vector<s16>(w, w + 32), expected) << call;
    ASSERT_EQ(std::vector<s16>(p, p + 32), expected) << call;
  }
  struct {
    s64 sum;  // with the offset
    s16 out;
  } clamps[] = {{67104768, 32766}, {67106816, 32767}, {67106817, 32767}, {67108864, 32767}, {0x7fffffffLL * 4, 32767},
                {-67106816, -32767}, {-67108864, -32768}, {-67108865, -32768}, {-0x7fffffffLL * 4, -32768}};
  for (const auto& c : clamps) EXPECT_EQ(owqsbf_Output(c.sum - OWQ_DC_OFFSET), c.out) << c.sum;
  OWQSBF_Finish();
}

}  // namespace owq_test
