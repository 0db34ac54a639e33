// The VEXAAPI_* calls: refusals, a new buffer's settings, handles, the call
// log, effect slots and the output's fallback.
#include <algorithm>
#include <cstring>
#include <memory>

#include "audio/platform/tests/vexa_rig.h"

namespace api_test {

using vexatest::Peak;
using vexatest::Reports;
using vexatest::Rig;
using vexatest::Sine;

namespace {

constexpr u32 kUnity = VEXAAPI_LEVEL_UNITY;

// The size is in bytes, two per sample and channel. With null memory the library allocates the
// samples itself; otherwise it plays the caller's memory in place.
TIRVANBUFFERCONFIG Config(u32 channels, u32 size, void* memory = nullptr) {
  return {-1, 48000, VEXAAPI_FORMAT_S16, channels, 0, 0, size, 0, memory};
}

}  // namespace

// No Rig here, so the library is not running. A refused create must also leave the handle null,
// and the renderer reports 0 frames mixed.
TEST(VexaApi, EveryCallFailsBeforeInit) {
  TIRVANBUFFERCONFIG config = Config(1, 64);
  VEXAHANDLE h = nullptr;
  EXPECT_NE(VEXAAPI_CreateBuffer(&config, nullptr, 1, &h), 0);
  EXPECT_EQ(h, nullptr);
  EXPECT_NE(VEXAAPI_Exit(), 0);
  EXPECT_NE(VEXAAPI_Reset(), 0);
  EXPECT_NE(VEXAAPI_SetIOVolume(0, kUnity), 0);
  int value = 0;
  EXPECT_NE(VEXAAPI_SetGlobalEAXProperty(&EAXPROPERTYID_EAX40_FXSlot0, 2, &value, 4), 0);
  EXPECT_EQ(vexa::RenderFrames(10), 0u);
}

TEST(VexaApi, NewBufferSendsChannelZeroAndOneToTheFrontPairAtLevelZero) {
  Rig rig;
  std::vector<s16> stereo(2000);
  // Left samples climb and right samples fall, at different slopes, so swapped channels or a
  // cursor that is one frame off would show up in the comparison.
  for (size_t i = 0; i < stereo.size(); i++) stereo[i] = (s16)(i % 2 ? -(int)i : (int)i * 3);
  VEXAHANDLE h = rig.buffer(stereo, 2, 48000);
  VEXAAPI_Play(h);
  // The cursor advances although nothing can be heard, which is why the next comparison starts at
  // frame 100 of the buffer.
  std::vector<s16> mix = Rig::render(100);
  EXPECT_EQ(Peak(mix), 0) << "every send starts at level 0";
  // Send 0 of channel 0 and send 1 of channel 1: the front pair, unchanged.
  // Send 2 goes nowhere until routed.
  VEXAAPI_SetSendLevel(h, 0, 0, kUnity);
  VEXAAPI_SetSendLevel(h, 1, 1, kUnity);
  VEXAAPI_SetSendLevel(h, 0, 2, kUnity);
  // The buffer has 1000 frames, so after the silent 100 these 900 reach its end exactly.
  mix = Rig::render(900);
  for (u32 i = 0; i < 900; i++) {
    ASSERT_EQ(mix[i * 6 + 0], stereo[(100 + i) * 2]) << i;
    ASSERT_EQ(mix[i * 6 + 1], stereo[(100 + i) * 2 + 1]) << i;
    for (int p = 2; p < 6; p++) ASSERT_EQ(mix[i * 6 + p], 0);
  }
  // Loop off and end offset at the size: it stops at the end.
  EXPECT_EQ(VEXAAPI_GetPlaybackStatus(h), VEXAAPI_STOPPED);
  // Positions are in bytes: 1000 frames of two 16-bit channels make 4000.
  EXPECT_EQ(VEXAAPI_GetPlaybackPosition(h), 4000u);
}

TEST(VexaApi, BadArgumentsAndStaleHandlesAreRefused) {
  Rig rig;
  VEXAHANDLE h = rig.buffer(std::vector<s16>(100), 1, 48000);
  // The calls run while the table is being filled, and the loop below only checks their results.
  // The buffer holds 200 bytes, so an update at offset 201 lies outside it.
  struct {
    const char* what;
    int result;
  } cases[] = {
      {"channel 2", VEXAAPI_SetChannelVolume(h, 2, kUnity)},
      {"send 7", VEXAAPI_SetSendLevel(h, 0, 7, kUnity)},
      {"send -1", VEXAAPI_SetSendRouting(h, 0, -1, 0)},
      {"route 6", VEXAAPI_SetSendRouting(h, 0, 2, 6)},
      {"route 14", VEXAAPI_SetSendRouting(h, 0, 2, 14)},
      {"output 2", VEXAAPI_SetIOVolume(2, kUnity)},
      {"rate 500", VEXAAPI_SetSampleRate(h, 500)},
      {"update past the end", VEXAAPI_UpdateBuffer(h, 201, 2)},
      {"pairs null", VEXAAPI_SetSynthParamMultiple(h, 2, nullptr)},
      {"null handle", VEXAAPI_Play(nullptr)},
      {"made-up handle", VEXAAPI_Play(reinterpret_cast<VEXAHANDLE>(0x7777))},
  };
  for (const auto& c : cases) EXPECT_NE(c.result, 0) << c.what;

  struct {
    const char* what;
    TIRVANBUFFERCONFIG config;
  } configs[] = {
      {"format 16", {-1, 48000, 16, 1, 0, 0, 64, 0, nullptr}},
      {"3 channels", Config(3, 64)},
      {"size 0", Config(1, 0)},
      {"rate 0", {-1, 0, VEXAAPI_FORMAT_S16, 1, 0, 0, 64, 0, nullptr}},
  };
  for (auto& c : configs) {
    // Starts at null for each case, so a handle written by a refused create would be noticed.
    VEXAHANDLE bad = nullptr;
    EXPECT_NE(VEXAAPI_CreateBuffer(&c.config, nullptr, 1, &bad), 0) << c.what;
    EXPECT_EQ(bad, nullptr) << c.what;
  }
  TIRVANBUFFERCONFIG config = Config(1, 64);
  // The refused call gets h as its output and must leave it alone: the destroy below still needs
  // the first buffer's handle.
  EXPECT_NE(VEXAAPI_CreateBuffer(nullptr, nullptr, 1, &h), 0);
  EXPECT_NE(VEXAAPI_CreateBuffer(&config, nullptr, 1, nullptr), 0);

  // A destroyed handle stays refused, also once its slot holds a new buffer.
  ASSERT_EQ(VEXAAPI_DestroyBuffer(h), 0);
  EXPECT_NE(VEXAAPI_DestroyBuffer(h), 0);
  VEXAHANDLE next = rig.buffer(std::vector<s16>(100), 1, 48000);
  // The new buffer takes the freed slot and so the same number, yet the old handle is refused and
  // the new one works. A number alone therefore does not identify a buffer.
  EXPECT_EQ(vexa::BufferNumber(next), vexa::BufferNumber(h));
  EXPECT_NE(VEXAAPI_Play(h), 0);
  // The getters have no error code to give for a stale handle; they answer as for a stopped
  // buffer, and with null user data.
  EXPECT_EQ(VEXAAPI_GetPlaybackStatus(h), VEXAAPI_STOPPED);
  EXPECT_EQ(VEXAAPI_GetUserData(h), nullptr);
  EXPECT_EQ(VEXAAPI_Play(next), 0);
}

TEST(VexaApi, CallerMemoryIsUsedAndNeverReadAfterDestroy) {
  Rig rig;
  // The caller's memory, freed right after the buffer is destroyed: if the
  // mixer still read it, AddressSanitizer would stop the test.
  auto memory = std::make_unique<s16[]>(4800);
  std::vector<s16> tone = Sine(1000, 12000, 4800, 48000);
  std::copy(tone.begin(), tone.end(), memory.get());
  TIRVANBUFFERCONFIG config = Config(1, 9600, memory.get());
  VEXAHANDLE h = nullptr;
  ASSERT_EQ(VEXAAPI_CreateBuffer(&config, nullptr, 3, &h), 0);
  EXPECT_EQ(config.pMemory, memory.get());
  // Looping keeps the buffer playing up to its destruction, so the silence afterwards comes from
  // the destroy and not from reaching the end.
  VEXAAPI_SetLoopState(h, 1);
  VEXAAPI_SetSendLevel(h, 0, 0, kUnity);
  VEXAAPI_Play(h);
  // A 1000 Hz tone has 48 samples per period at this rate, so 480 frames hold ten periods and the
  // full peak of 12000.
  EXPECT_EQ(Peak(Rig::port(480, 0)), 12000);
  ASSERT_EQ(VEXAAPI_DestroyBuffer(h), 0);
  // The memory goes before the next render, so a mixer that still held the pointer would read
  // freed memory there.
  memory.reset();
  EXPECT_EQ(Peak(Rig::port(4800, 0)), 0);
  // Library memory: allocated zeroed and handed back in the configuration.
  TIRVANBUFFERCONFIG own = Config(2, 400);
  ASSERT_EQ(VEXAAPI_CreateBuffer(&own, nullptr, 1, &h), 0);
  ASSERT_NE(own.pMemory, nullptr);
  // 400 bytes are 200 samples, so index 199 is the last one.
  EXPECT_EQ(static_cast<s16*>(own.pMemory)[199], 0);
  VEXAAPI_Play(h);
  ASSERT_EQ(VEXAAPI_DestroyBuffer(h), 0);
  // Renders after a playing buffer was destroyed, this time with the library's own memory.
  Rig::render(480);
}

// Library memory of every size reads as silence, also where an earlier
// buffer's sound was: small blocks come from the heap, large ones (a voice
// buffer of 1.5 MB) from mappings of their own. A buffer still live at the
// exit goes with the library.
TEST(VexaApi, LibraryMemoryOfEverySizeIsZeroedAgainAfterASound) {
  // The sizes run from a single sample to 3 MiB, with one just below 1 MiB and one exactly on it.
  const u32 sizes[] = {2, 4098, (1u << 20) - 2, 1u << 20, 1572864, 3u << 20};
  for (u32 size : sizes) {
    SCOPED_TRACE(size);
    Rig rig;
    // The first round leaves its samples at 9000; the second would find them if a reused block
    // were not cleared.
    for (int round = 0; round < 2; ++round) {
      TIRVANBUFFERCONFIG config = Config(1, size);
      VEXAHANDLE h = nullptr;
      ASSERT_EQ(VEXAAPI_CreateBuffer(&config, nullptr, 1, &h), 0);
      auto* samples = static_cast<s16*>(config.pMemory);
      ASSERT_NE(samples, nullptr);
      const u32 count = size / 2;
      // Looks at the first, middle and last sample. For the 2-byte buffer all three are index 0.
      for (u32 i : {0u, count / 2, count - 1}) EXPECT_EQ(samples[i], 0) << "round " << round << ", sample " << i;
      for (u32 i = 0; i < count; ++i) samples[i] = 9000;
      VEXAAPI_SetSendLevel(h, 0, 0, kUnity);
      VEXAAPI_Play(h);
      // Renders no more frames than the buffer has, so the one-sample buffer is mixed for a single
      // frame.
      EXPECT_EQ(Peak(Rig::port(std::min<u32>(count, 480), 0)), 9000);
      ASSERT_EQ(VEXAAPI_DestroyBuffer(h), 0);
    }
    // Deliberately not destroyed: this one is left for the end of the Rig's session to release.
    TIRVANBUFFERCONFIG kept = Config(1, size);
    VEXAHANDLE h = nullptr;
    ASSERT_EQ(VEXAAPI_CreateBuffer(&kept, nullptr, 1, &h), 0);
  }
}

TEST(VexaApi, CallLogRecordsEveryCallWithItsArguments) {
  Rig rig;
  // Taking the calls empties the log, so whatever was recorded while the Rig started does not
  // appear in the comparison.
  vexa::TakeCalls();
  VEXAHANDLE h = rig.buffer(std::vector<s16>(64), 1, 48000);
  VEXASYNTHPARAM pairs[] = {{4, -12000}, {8, 30}};
  int preset = 3;
  VEXAAPI_SetSendRouting(h, 0, 2, 10);
  VEXAAPI_SetSendLevel(h, 0, 1, kUnity);
  VEXAAPI_SetSynthParamMultiple(h, 2, pairs);
  VEXAAPI_GetPlaybackStatus(h);
  VEXAAPI_SetGlobalEAXProperty(&EAXPROPERTYID_EAX40_FXSlot0, VEXAAPI_FXSLOT_PRESET, &preset, 4);
  VEXAAPI_Stop(nullptr);
  std::vector<std::string> texts;
  for (const vexa::Call& c : vexa::TakeCalls()) texts.push_back(c.text());
  // Handles are logged as buffer numbers, such as #1. The 64 samples appear as 128 bytes, unity as
  // 4294967295, and the preset as its four bytes, lowest first. A null handle is left out, and the
  // refused call is still logged, with its result of -1.
  std::vector<std::string> expect = {
      "VEXAAPI_CreateBuffer(#1, 48000, 32, 1, 128, 0, 1) = 0",
      "VEXAAPI_SetSendRouting(#1, 0, 2, 10) = 0",
      "VEXAAPI_SetSendLevel(#1, 0, 1, 4294967295) = 0",
      "VEXAAPI_SetSynthParamMultiple(#1, 2, {4, -12000, 8, 30}) = 0",
      "VEXAAPI_GetPlaybackStatus(#1) = 0",
      "VEXAAPI_SetGlobalEAXProperty(0, 2, 4, {3, 0, 0, 0}) = 0",
      "VEXAAPI_Stop() = -1",
  };
  EXPECT_EQ(texts, expect);
  // The take above removed the entries as well as returning them.
  EXPECT_TRUE(vexa::TakeCalls().empty());
}

TEST(VexaApi, EffectSlotsKeepPropertiesAndSlotZeroReverbReturnsToTheFront) {
  Rig rig;
  // 25 is the highest preset that slot 0 accepts; 26 is refused below.
  int preset = 25;
  EXPECT_EQ(VEXAAPI_SetGlobalEAXProperty(&EAXPROPERTYID_EAX40_FXSlot0, 2, &preset, 4), 0);
  EXPECT_EQ(vexa::FxSlotProperty(0, 2), (std::vector<u8>{25, 0, 0, 0}));
  int tooHigh = 26;
  EXPECT_NE(VEXAAPI_SetGlobalEAXProperty(&EAXPROPERTYID_EAX40_FXSlot0, 2, &tooHigh, 4), 0);
  EXPECT_NE(VEXAAPI_SetGlobalEAXProperty(&EAXPROPERTYID_EAX40_FXSlot0, 2, &tooHigh, 2), 0);
  // Neither refused call, the one with a value too high or the one with a size of 2, may disturb
  // the stored 25.
  EXPECT_EQ(vexa::FxSlotProperty(0, 2), (std::vector<u8>{25, 0, 0, 0}));
  VEXAGUID unknown = {};
  // The same unrecognised id is tried first as a slot and then as an effect to load, and both are
  // refused.
  EXPECT_NE(VEXAAPI_SetGlobalEAXProperty(&unknown, 2, &preset, 4), 0);
  EXPECT_NE(VEXAAPI_SetGlobalEAXProperty(&EAXPROPERTYID_EAX40_FXSlot2, VEXAAPI_FXSLOT_LOADEFFECT,
                                         &unknown, 16),
            0);
  EXPECT_EQ(VEXAAPI_SetGlobalEAXProperty(&EAXPROPERTYID_EAX40_FXSlot2, VEXAAPI_FXSLOT_LOADEFFECT,
                                         &EAX_ECHO_EFFECT, 16),
            0);
  u32 anything = 77;
  // Slot 3 takes this property without a check like the one on slot 0's preset, and the bytes read
  // back as they were given.
  EXPECT_EQ(VEXAAPI_SetGlobalEAXProperty(&EAXPROPERTYID_EAX40_FXSlot3, 9, &anything, 4), 0);
  EXPECT_EQ(vexa::FxSlotProperty(3, 9), (std::vector<u8>{77, 0, 0, 0}));

  // A short burst into each slot: only slot 0 answers, on the front pair,
  // and its tail outlasts the burst.
  preset = 0;
  EXPECT_EQ(VEXAAPI_SetGlobalEAXProperty(&EAXPROPERTYID_EAX40_FXSlot0, 2, &preset, 4), 0);
  std::vector<s16> burst = Sine(700, 20000, 480, 48000);
  // Routes 10 to 13 lead to effect slots 0 to 3. Send 0 is moved from its port to the slot, so the
  // dry burst reaches no port.
  for (s32 slot = 10; slot <= 13; slot++) {
    VEXAHANDLE h = rig.buffer(burst, 1, 48000);
    VEXAAPI_SetSendRouting(h, 0, 0, slot);
    VEXAAPI_SetSendLevel(h, 0, 0, kUnity);
    VEXAAPI_Play(h);
    std::vector<s16> mix = Rig::render(48000);
    double front = 0, other = 0;
    // The burst lasts 480 frames, and measuring starts at frame 4800, so only a tail can be heard
    // by then.
    for (size_t i = 4800; i < 48000; i++) {
      front = std::max({front, std::fabs((double)mix[i * 6]), std::fabs((double)mix[i * 6 + 1])});
      for (int p = 2; p < 6; p++) other = std::max(other, std::fabs((double)mix[i * 6 + p]));
    }
    if (slot == 10)
      EXPECT_GT(front, 20);
    else
      EXPECT_EQ(front, 0) << "slot " << slot - 10;
    EXPECT_EQ(other, 0);
    VEXAAPI_DestroyBuffer(h);
    // Two more seconds, because what is left of slot 0's tail would break the exact zero expected
    // of the next slot.
    Rig::render(48000 * 2);  // let the tail die out
  }
  // Slot 0 with another effect loaded is silent too.
  EXPECT_EQ(VEXAAPI_SetGlobalEAXProperty(&EAXPROPERTYID_EAX40_FXSlot0, VEXAAPI_FXSLOT_LOADEFFECT,
                                         &EAX_CHORUS_EFFECT, 16),
            0);
  VEXAHANDLE h = rig.buffer(burst, 1, 48000);
  VEXAAPI_SetSendRouting(h, 0, 0, 10);
  VEXAAPI_SetSendLevel(h, 0, 0, kUnity);
  VEXAAPI_Play(h);
  EXPECT_EQ(Peak(Rig::render(4800)), 0);
  // Reset stops the buffer and puts slot 0 back to the reverb.
  EXPECT_EQ(VEXAAPI_Reset(), 0);
  EXPECT_EQ(VEXAAPI_GetPlaybackStatus(h), VEXAAPI_STOPPED);
  // Reset forgets the stored property altogether: it reads back as empty, not as the id of the
  // reverb.
  EXPECT_TRUE(vexa::FxSlotProperty(0, VEXAAPI_FXSLOT_LOADEFFECT).empty());
  // The 480-frame burst ran to its end in the 4800 frames above, so the cursor has to go back
  // before it can sound again. Its route and send level are not set again, so this also shows that
  // they survive the reset.
  VEXAAPI_SetPlaybackPosition(h, 0);
  VEXAAPI_Play(h);
  EXPECT_GT(Peak(Rig::render(9600)), 20);
}

TEST(VexaApi, InitIsCountedAndOnlyTheLastExitStops) {
  Rig rig;
  VEXAHANDLE h = rig.buffer(std::vector<s16>(64), 1, 48000);
  ASSERT_EQ(VEXAAPI_Init(), 0);
  // Configure is refused while the library is running.
  EXPECT_FALSE(vexa::Configure(vexatest::Manual()));
  // Matches the second Init only, so the buffer and the sink must still be there afterwards.
  ASSERT_EQ(VEXAAPI_Exit(), 0);
  EXPECT_EQ(VEXAAPI_Play(h), 0);
  EXPECT_EQ(vexa::ActiveSink(), "null");
  // After the last exit the handle is gone, also for the next session's
  // buffer in the same slot.
  ASSERT_EQ(VEXAAPI_Exit(), 0);
  EXPECT_EQ(vexa::ActiveSink(), "");
  ASSERT_EQ(VEXAAPI_Init(), 0);
  // The new session hands out the same buffer number again, but the handle from the earlier
  // session must still be refused.
  VEXAHANDLE again = rig.buffer(std::vector<s16>(64), 1, 48000);
  EXPECT_EQ(vexa::BufferNumber(again), vexa::BufferNumber(h));
  EXPECT_NE(VEXAAPI_Play(h), 0);
}

TEST(VexaApi, MissingSoundDeviceFallsBackToTheNullSinkWithOneLine) {
  // Set up before the Rig, so that it catches what is reported while the output starts.
  Reports reports;
  vexa::OutputSettings settings = vexatest::Manual(vexa::SinkKind::Alsa);
  settings.device = "vrride_no_such_device";
  {
    // The inner block ends the session before the lines are counted, so a second report on
    // shutdown would fail the test too.
    Rig rig(settings);
    EXPECT_EQ(vexa::ActiveSink(), "null");
    // The fallback still mixes on the manual clock and returns the full number of frames.
    EXPECT_EQ(vexa::RenderFrames(480), 480u);
  }
  ASSERT_EQ(reports.texts().size(), 1u);
  EXPECT_NE(reports.texts()[0].find("vrride_no_such_device"), std::string::npos) << reports.texts()[0];
  EXPECT_NE(reports.texts()[0].find("null sink"), std::string::npos);
}

TEST(VexaApi, TheEnvironmentSettingPicksTheSink) {
  // The where column is the path for a WAV sink, empty for the null sink and the device name
  // otherwise. Only the first colon separates, so alsa:hw:2 gives the device hw:2. A WAV setting
  // without a path and an unknown word both fall back to the automatic choice, with one line
  // reported.
  struct {
    const char* value;
    vexa::SinkKind sink;
    const char* where;
    size_t lines;
  } cases[] = {
      {"", vexa::SinkKind::Auto, "default", 0},
      {"null", vexa::SinkKind::Null, "", 0},
      {"wav:/tmp/x.wav", vexa::SinkKind::Wav, "/tmp/x.wav", 0},
      {"alsa:hw:2", vexa::SinkKind::Alsa, "hw:2", 0},
      {"wav:", vexa::SinkKind::Auto, "default", 1},
      {"speakers", vexa::SinkKind::Auto, "default", 1},
  };
  for (const auto& c : cases) {
    // A new collector for each case, so the line counts do not add up across cases.
    Reports reports;
    setenv("VR_AUDIO", c.value, 1);
    vexa::OutputSettings s = vexa::SettingsFromEnvironment();
    EXPECT_EQ(s.sink, c.sink) << c.value;
    EXPECT_EQ(s.sink == vexa::SinkKind::Wav ? s.path : s.sink == vexa::SinkKind::Null ? "" : s.device,
              c.where)
        << c.value;
    EXPECT_EQ(reports.texts().size(), c.lines) << c.value;
  }
  // The variable belongs to the whole process, so it is removed before other tests can read it.
  unsetenv("VR_AUDIO");
}

}  // namespace api_test
