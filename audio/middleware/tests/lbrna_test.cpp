// The renderer on the platform library's manual clock: what reaches the WAV
// sink, when play starts and ends, the sends, levels and transfers.
#include <cmath>
#include <functional>

#include "audio/middleware/tests/playback_rig.h"

// Status is also a macro of the X11 headers: a plain name here, whatever was
// included before.
#pragma push_macro("Status")
#undef Status

namespace lbrna_test {

using playtest::Playback;
using playtest::Ring;

namespace {

// The tests below show this to be bytes per input: 4111 samples of 16 bits (8222 bytes) leave the
// renderer in the prep state, and the 4112th, which makes 8224, lets it play.
constexpr s32 kThreshold = 8224;

// A null b gives a mono renderer: the array still has two entries, but the count passed is 1. The
// checks are EXPECT because gtest's ASSERT returns without a value and cannot be used in a
// function that returns one. The caller must destroy the result.
LBRNA MakeRenderer(SJ a, SJ b = nullptr) {
  LBRNA r = nullptr;
  EXPECT_EQ(LBRNA_Create(TIRVANBUFFERCONFIG{}, nullptr, &r), 0);
  SJ sj[2] = {a, b};
  EXPECT_EQ(LBRNA_SetSj(r, sj, b ? 2 : 1, kThreshold), 0);
  return r;
}

// Sets 0 dB on the output and on two sends, input 0 to port 0 and input 1 to port 1, so samples
// pass unscaled. Tests that compare a port or the file with what was fed need it; those that look
// at states or at buffer memory do without.
void Unity(LBRNA r) {
  EXPECT_EQ(LBRNA_SetVolume(r, 0.0f), 0);
  EXPECT_EQ(LBRNA_SetSendLevel(r, 0, 0, 0.0f), 0);
  EXPECT_EQ(LBRNA_SetSendLevel(r, 1, 1, 0.0f), 0);
}

// The result is -1 if the call writes no status, so that case fails a comparison with an expected
// state.
s32 Status(LBRNA r) {
  s32 s = -1;
  LBRNA_GetStatus(r, &s);
  return s;
}

// Reaches the samples through the user data of the platform handle, which points to the buffer's
// configuration. The samples are interleaved: frame i has the first output at index 2 * i and the
// second at 2 * i + 1.
s16* Memory(LBRNA r) {
  VEXAHANDLE h = nullptr;
  LBRNA_GetBufferHandle(r, &h);
  return static_cast<s16*>(static_cast<TIRVANBUFFERCONFIG*>(VEXAAPI_GetUserData(h))->pMemory);
}

// The frequency test relies on TakeCalls emptying the log: each count covers the calls made since
// the take before it.
size_t CountCalls(vexa::CallId id) {
  size_t n = 0;
  for (const vexa::Call& c : vexa::TakeCalls()) n += c.id == id;
  return n;
}

}  // namespace

// A stereo sine at unity comes out of the WAV file's front pair sample for
// sample, from the frame at which play started; a flush then ends play once
// everything written has played.
TEST(Renderer, StereoSineAtUnityIsBitExactInTheWavFile) {
  vexatest::TempDir dir;
  const std::string path = dir.file("render.wav");
  constexpr u32 kFrames = 40000;
  const std::vector<s16> left = vexatest::Sine(440, 20000, kFrames, 48000);
  const std::vector<s16> right = vexatest::Sine(1250, 12000, kFrames, 48000);
  u64 start = 0;
  {
    Playback pb(vexatest::Manual(vexa::SinkKind::Wav, path));
    Ring l(32768), rr(32768);
    LBRNA r = MakeRenderer(l.sj, rr.sj);
    Unity(r);
    ASSERT_EQ(LBRNA_Start(r), 0);
    size_t fedL = 0, fedR = 0;
    bool flushed = false;
    // 200 passes of 1024 frames make 204800, far more than the 40000 fed, so the bound just keeps
    // a renderer that does not end from hanging the test.
    for (int pass = 0; pass < 200 && Status(r) != LBRNA_STAT_PLAYEND; pass++) {
      // Each feed resumes at the offset reached so far and returns how much the ring took, so a
      // full ring only delays the rest to a later pass.
      fedL += l.feed(left, fedL);
      fedR += rr.feed(right, fedR);
      // The flush waits until both inputs are fed completely and is tried again in the next pass
      // if it fails. Without it the looping buffer would go on playing and the end state would not
      // come.
      if (fedL == kFrames && fedR == kFrames && !flushed) flushed = LBRNA_BeginFlush(r) == 0;
      const s32 before = Status(r);
      LBRNA_Process(r);
      // Read after the pass that switched to playing but before that pass renders, so it is the
      // index in the file of the stream's first frame. Reading it after RenderFrames would put it
      // 1024 frames too late.
      if (before == LBRNA_STAT_PREP && Status(r) == LBRNA_STAT_PLAYING) start = vexa::RenderedFrames();
      vexa::RenderFrames(1024);
    }
    EXPECT_EQ(Status(r), LBRNA_STAT_PLAYEND);
    s64 played = 0;
    LBRNA_GetNumSamples(r, &played);
    EXPECT_EQ(played, (s64)kFrames);
    LBRNA_Destroy(r);
    // The file is read back only once the platform has stopped and this scope has ended the rig.
    pb.stopPlatform();
  }
  const std::vector<u8> file = playtest::ReadFile(path);
  const std::vector<s16> fl = playtest::WavChannel(file, 0), fr = playtest::WavChannel(file, 1);
  ASSERT_GE(fl.size(), start + kFrames);
  for (u32 i = 0; i < kFrames; i++) {
    ASSERT_EQ(fl[start + i], left[i]) << "frame " << i;
    ASSERT_EQ(fr[start + i], right[i]) << "frame " << i;
  }
  for (u64 i = 0; i < start; i++) ASSERT_EQ(fl[i], 0);
}

// Play starts at the threshold per input, or earlier on a flush; a short
// stream ends only after every written byte has played.
TEST(Renderer, StartsAtThresholdOrFlushAndEndsAfterTheLastByte) {
  Playback pb;
  Ring l(32768), rr(32768);
  LBRNA r = MakeRenderer(l.sj, rr.sj);
  LBRNA_Start(r);
  // 4111 samples, or 8222 bytes: one sample short of the threshold on both inputs.
  const std::vector<s16> s(kThreshold / 2 - 1, 1000);
  l.feed(s);
  rr.feed(s);
  LBRNA_Process(r);
  EXPECT_EQ(Status(r), LBRNA_STAT_PREP);
  l.feed({1});
  LBRNA_Process(r);
  EXPECT_EQ(Status(r), LBRNA_STAT_PREP) << "each input needs the threshold";
  rr.feed({1});
  LBRNA_Process(r);
  EXPECT_EQ(Status(r), LBRNA_STAT_PLAYING);
  LBRNA_Destroy(r);

  // 300 frames, flushed before the threshold.
  r = MakeRenderer(l.sj, rr.sj);
  LBRNA_Start(r);
  l.feed(std::vector<s16>(300, 7));
  rr.feed(std::vector<s16>(300, 7));
  LBRNA_Process(r);
  EXPECT_EQ(Status(r), LBRNA_STAT_PREP);
  LBRNA_BeginFlush(r);
  LBRNA_Process(r);
  EXPECT_EQ(Status(r), LBRNA_STAT_PLAYING);
  // Stops one frame before the end of the 300, so an end reported on the basis of data written,
  // not played, would show here.
  vexa::RenderFrames(299);
  LBRNA_Process(r);
  EXPECT_EQ(Status(r), LBRNA_STAT_PLAYING) << "one frame still to play";
  vexa::RenderFrames(1);
  LBRNA_Process(r);
  EXPECT_EQ(Status(r), LBRNA_STAT_PLAYEND);
  s64 n = 0;
  LBRNA_GetNumSamples(r, &n);
  // The rings served the first renderer too, so a count of exactly 300 also shows that nothing of
  // its stream was carried over.
  EXPECT_EQ(n, 300);
  LBRNA_Destroy(r);
}

// Without new data and without a flush the looping buffer plays its old
// contents again; a mono renderer writes each sample followed by a 0.
TEST(Renderer, OldContentsLoopAndMonoFillsTheSecondOutputWithZero) {
  Playback pb;
  Ring l(65536), rr(65536);
  LBRNA r = MakeRenderer(l.sj, rr.sj);
  Unity(r);
  constexpr u32 kFull = 16384;  // stereo frames of the 64 KiB buffer
  const std::vector<s16> s = vexatest::Sine(300, 9000, kFull, 48000);
  l.feed(s);
  rr.feed(s);
  LBRNA_Start(r);
  LBRNA_Process(r);
  std::vector<s16> first, again;
  // 16 reads of 1024 frames make one full lap of the buffer. Nothing is fed after the first
  // transfer, so the second 16 reads can match only if the same memory is played again.
  for (u32 i = 0; i < kFull / 1024; i++) {
    auto p = vexatest::Rig::port(1024, 0);
    first.insert(first.end(), p.begin(), p.end());
    LBRNA_Process(r);
  }
  for (u32 i = 0; i < kFull / 1024; i++) {
    auto p = vexatest::Rig::port(1024, 0);
    again.insert(again.end(), p.begin(), p.end());
    LBRNA_Process(r);
  }
  EXPECT_EQ(first, s);
  EXPECT_EQ(again, s);
  LBRNA_Destroy(r);

  // Five samples are far below the threshold, so the flush is what lets this one start. The buffer
  // should then begin 1, 0, -2, 0, 3, 0.
  r = MakeRenderer(l.sj);
  const std::vector<s16> mono = {1, -2, 3, -4, 5};
  l.feed(mono);
  LBRNA_Start(r);
  LBRNA_BeginFlush(r);
  LBRNA_Process(r);
  const s16* mem = Memory(r);
  for (size_t i = 0; i < mono.size(); i++) {
    EXPECT_EQ(mem[2 * i], mono[i]);
    EXPECT_EQ(mem[2 * i + 1], 0);
  }
  LBRNA_Destroy(r);
}

// The same rate twice reaches the platform once; 96000 is applied as 48000.
TEST(Renderer, FrequencyIsClampedAndOnlyChangesReachThePlatform) {
  Playback pb;
  Ring l(32768);
  LBRNA r = MakeRenderer(l.sj);
  LBRNA_Start(r);
  LBRNA_BeginFlush(r);
  l.feed(std::vector<s16>(100, 1));
  LBRNA_SetFrequency(r, 96000);
  s32 hz = 0;
  LBRNA_GetFrequency(r, &hz);
  EXPECT_EQ(hz, 48000);
  // Drops the calls made during creation and start, so that the next count covers just the pass
  // below.
  vexa::TakeCalls();
  LBRNA_Process(r);
  // The clamped 48000 is already the rate in effect, so the request causes no platform call.
  EXPECT_EQ(CountCalls(vexa::CallId::SetSampleRate), 0u);
  LBRNA_SetFrequency(r, 22050);
  LBRNA_SetFrequency(r, 22050);
  LBRNA_Process(r);
  LBRNA_Process(r);
  EXPECT_EQ(CountCalls(vexa::CallId::SetSampleRate), 1u);
  // The lower end is clamped as well: 1000 reads back as 8000.
  LBRNA_SetFrequency(r, 1000);
  LBRNA_GetFrequency(r, &hz);
  EXPECT_EQ(hz, 8000);
  LBRNA_Destroy(r);
}

// Seven slots carry (input, port) pairs; an eighth audible pair fails until
// one pair is set to silence.
TEST(Renderer, SevenSendSlotsAndSilenceFreesOne) {
  Playback pb;
  ErrCapture err;
  Ring l(32768);
  LBRNA r = MakeRenderer(l.sj);
  // Six sends of input 0 and one of input 1 fill the table. The slots are shared by both inputs,
  // and input 1 can be routed even though this renderer has a single joint.
  const s32 pairs[7][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {1, 10}};
  for (auto& p : pairs) EXPECT_EQ(LBRNA_SetSendLevel(r, p[0], p[1], -3.0f), 0);
  EXPECT_EQ(LBRNA_SetSendLevel(r, 1, 2, -3.0f), -1);
  EXPECT_NE(err.last().find("Can not set routing any more."), std::string::npos) << err.last();
  float db = 0;
  LBRNA_GetSendLevel(r, 1, 2, &db);
  EXPECT_FLOAT_EQ(db, LBRNA_SILENT_DB) << "a failed call changes nothing";
  // A level below the silence limit gives up the slot of pair (0, 3). The pair refused above then
  // fits, which fills the table again, so the last new pair fails.
  EXPECT_EQ(LBRNA_SetSendLevel(r, 0, 3, -200.0f), 0);
  EXPECT_EQ(LBRNA_SetSendLevel(r, 1, 2, -3.0f), 0);
  LBRNA_GetSendLevel(r, 1, 2, &db);
  EXPECT_FLOAT_EQ(db, -3.0f);
  EXPECT_EQ(LBRNA_SetSendLevel(r, 1, 3, -3.0f), -1);
  LBRNA_Destroy(r);
}

// A level is the linear gain scaled by 2^32, held at 0xFFFFFFFF from 0 dB up. So -6.0206 dB, a
// gain of 0.5, gives 0x80000000, and -20 dB, a gain of 0.1, gives about 429496730. At -96.3296 dB
// the gain is 2^-16, which would scale to 65536, but from there down the result is 0.
TEST(Renderer, LevelConversionBothWays) {
  struct Row {
    float db;
    u32 level;
  };
  const Row rows[] = {
      {6.0f, 0xFFFFFFFFu},     {0.0f, 0xFFFFFFFFu}, {-6.0206f, 0x80000000u}, {-20.0f, 429496736u},
      {-96.3296f, 0},          {-100.0f, 0},        {-192.7f, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.db);
    const u32 level = lbrna_DbToLevel(row.db);
    // The tolerance of 256 covers float rounding: 0.1f times 2^32 is 429496736, not 429496730. The
    // two ends must be exact, and they are left out of the round trip because it is checked only
    // for levels between them.
    EXPECT_NEAR((double)level, (double)row.level, 256.0);
    if (row.level == 0 || row.level == 0xFFFFFFFFu) {
      EXPECT_EQ(level, row.level);
    } else {
      EXPECT_NEAR(lbrna_GainToDb(lbrna_DbToGain(row.db)), row.db, 1e-4);
    }
  }
  // A gain of zero or less has no logarithm, so the silence value stands in for it.
  EXPECT_FLOAT_EQ(lbrna_GainToDb(0.0f), LBRNA_SILENT_DB);
  EXPECT_FLOAT_EQ(lbrna_GainToDb(-1.0f), LBRNA_SILENT_DB);
  EXPECT_FLOAT_EQ(lbrna_GainToDb(1.0f), 0.0f);
}

// Input gains round halves away from zero and clamp to 16 bits.
TEST(Renderer, TransferRoundsHalvesAwayFromZeroAndClamps) {
  Playback pb;
  Ring l(32768), rr(32768);
  LBRNA r = MakeRenderer(l.sj, rr.sj);
  // A gain of about 0.5 turns odd samples into exact halves: 3 becomes 1.5 and then 2, -3 becomes
  // -2, and 32767 becomes 16383.5 and then 16384.
  ASSERT_EQ(LBRNA_SetInputLevel(r, 0, -6.0206f), 0);
  // A gain of about 1.995: 10 becomes 19.95 and then 20, while 17000 becomes about 33919 and is
  // held at 32767, and -17000 at -32768.
  ASSERT_EQ(LBRNA_SetInputLevel(r, 1, 6.0f), 0);
  const std::vector<s16> in0 = {3, -3, 1, -1, 2, 32767, -32768};
  const std::vector<s16> out0 = {2, -2, 1, -1, 1, 16384, -16384};
  const std::vector<s16> in1 = {10, -10, 20000, 17000, -17000, 0, 1};
  const std::vector<s16> out1 = {20, -20, 32767, 32767, -32768, 0, 2};
  l.feed(in0);
  rr.feed(in1);
  LBRNA_Start(r);
  LBRNA_BeginFlush(r);
  LBRNA_Process(r);
  // Reading the buffer itself shows the input gains alone; no send level has been set here.
  const s16* mem = Memory(r);
  for (size_t i = 0; i < in0.size(); i++) {
    EXPECT_EQ(mem[2 * i], out0[i]) << i;
    EXPECT_EQ(mem[2 * i + 1], out1[i]) << i;
  }
  float db = 0;
  LBRNA_GetInputLevel(r, 0, &db);
  EXPECT_NEAR(db, -6.0206f, 1e-4);
  LBRNA_Destroy(r);
}

// Pause holds the platform buffer and resume plays on from where it was.
TEST(Renderer, PauseAndResume) {
  Playback pb;
  Ring l(32768);
  LBRNA r = MakeRenderer(l.sj);
  // Exactly the threshold, so play starts without a flush.
  l.feed(std::vector<s16>(kThreshold, 100));
  LBRNA_Start(r);
  LBRNA_Process(r);
  VEXAHANDLE h = nullptr;
  LBRNA_GetBufferHandle(r, &h);
  EXPECT_EQ(VEXAAPI_GetPlaybackStatus(h), VEXAAPI_PLAYING);
  vexa::RenderFrames(100);
  LBRNA_Pause(r);
  s32 on = 0;
  LBRNA_IsPaused(r, &on);
  EXPECT_EQ(on, 1);
  // The pause flag reads back at once, but the platform buffer's state is checked only after the
  // next pass. Resume below is handled the same way.
  LBRNA_Process(r);
  EXPECT_EQ(VEXAAPI_GetPlaybackStatus(h), VEXAAPI_PAUSED);
  s64 before = 0, after = 0;
  LBRNA_GetNumSamples(r, &before);
  // These 500 frames pass while the buffer is held and must not count as played; the 50 after the
  // resume must.
  vexa::RenderFrames(500);
  LBRNA_GetNumSamples(r, &after);
  EXPECT_EQ(before, after);
  LBRNA_Resume(r);
  LBRNA_Process(r);
  EXPECT_EQ(VEXAAPI_GetPlaybackStatus(h), VEXAAPI_PLAYING);
  vexa::RenderFrames(50);
  LBRNA_GetNumSamples(r, &after);
  EXPECT_EQ(after, before + 50);
  LBRNA_Destroy(r);
}

// Every error text, each through a failed call that returns -1.
TEST(Renderer, ErrorTexts) {
  Playback pb;
  ErrCapture err;
  Ring l(32768);
  LBRNA r = MakeRenderer(l.sj);
  // Keeps the handle of a renderer already destroyed, to provoke the invalid-handle text. Its slot
  // has to be free again, or the creation count at the end would come out one lower.
  _audio_renderer* unused = nullptr;
  {
    LBRNA other = MakeRenderer(l.sj);
    LBRNA_Destroy(other);
    unused = other;
  }
  SJ sj[1] = {l.sj};
  struct Row {
    const char* text;
    std::function<s32()> call;
  };
  // Port 14 and port 7 are refused with different texts: the first is beyond the range, the second
  // lies within it but is not a legal target. Inputs are numbered 0 and 1, so 2 is the first bad
  // index.
  const Row rows[] = {
      {"LBRNA_Start(", [] { return LBRNA_Start(nullptr); }},
      {"NULL pointer is passed.", [] { return LBRNA_Process(nullptr); }},
      {"Invalid handle is passed.", [&] { return LBRNA_Process(unused); }},
      {"Illegal parameter is passed.", [&] { return LBRNA_SetNumChannels(r, 3); }},
      {"Can not change the number of bits.", [&] { return LBRNA_SetNumBits(r, 8); }},
      {"Can not change buffer format.", [&] { return LBRNA_SetNumOutputs(r, 6); }},
      {"The number of inputs is out of range.", [&] { return LBRNA_SetSj(r, sj, 3, 0); }},
      {"The number of inputs is out of range.", [&] { return LBRNA_SetInputLevel(r, 2, 0); }},
      {"The number of inputs is out of range.", [&] { return LBRNA_SetSendLevel(r, 2, 0, 0); }},
      {"The number of channels is out of range.", [&] { return LBRNA_SetSendLevel(r, 0, 14, 0); }},
      {"Illegal port number is passed.", [&] { return LBRNA_SetSendLevel(r, 0, 7, 0); }},
      {"The channel id is out of range.", [&] { float d; return LBRNA_GetInputLevel(r, 2, &d); }},
      {"The speaker id is out of range.", [&] { float d; return LBRNA_GetSendLevel(r, 0, 10, &d); }},
      {"The channel id is out of range.", [&] { float d; return LBRNA_GetSendLevel(r, 2, 0, &d); }},
  };
  for (const Row& row : rows) {
    err.clear();
    EXPECT_EQ(row.call(), -1) << row.text;
    EXPECT_NE(err.last().find(row.text), std::string::npos) << err.last();
    // This separator must stand in every message, whichever text it carries.
    EXPECT_NE(err.last().find(") : "), std::string::npos) << err.last();
  }
  // One object is held by r, so creation succeeds LBRNA_MAX_OBJ - 1 times and the next call fails
  // for want of a handle. Only the handles actually made are destroyed.
  LBRNA others[LBRNA_MAX_OBJ] = {};
  s32 made = 0;
  while (made < LBRNA_MAX_OBJ && LBRNA_Create(TIRVANBUFFERCONFIG{}, nullptr, &others[made]) == 0) made++;
  EXPECT_EQ(made, LBRNA_MAX_OBJ - 1);
  EXPECT_NE(err.last().find("Not enough handle object."), std::string::npos) << err.last();
  for (s32 i = 0; i < made; i++) LBRNA_Destroy(others[i]);
  LBRNA_Destroy(r);
}

}  // namespace lbrna_test

#pragma pop_macro("Status")
