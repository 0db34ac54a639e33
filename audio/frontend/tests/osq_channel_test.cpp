// The sound object's OSQ channels with real talk handles on files under a
// temporary "data/osq/": the name tables, the sound object's creation, the
// channel order of requests, reservations and system sounds, what each
// speaker type puts on which speaker of the WAV, names and volumes, the
// locked requests, the gates and the continue pause.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "audio/frontend/tests/cue_rig.h"
#include "audio/middleware/formats/osqenc/osqenc.h"
#include "audio/platform/vexa_output.h"

namespace osq_channel_test {

namespace {

using cuetest::Rig;
using ov::_sSerial::_sVector3d;

constexpr int kRate = 48000;
constexpr double kAmplitude = 8000.0;
constexpr double kToneHz[2] = {500.0, 1300.0};  // first and second channel of every file

std::vector<u8> Osq(int nch, int frames) {
  osqenc::Params p;
  p.sfreq = kRate;
  p.nch = nch;
  std::vector<s16> pcm(static_cast<size_t>(frames) * static_cast<size_t>(nch));
  for (int i = 0; i < frames; i++)
    for (int c = 0; c < nch; c++)
      pcm[static_cast<size_t>(i * nch + c)] =
          static_cast<s16>(std::lround(kAmplitude * std::sin(2 * std::numbers::pi * kToneHz[c] * i / kRate)));
  std::vector<u8> out;
  std::string error;
  EXPECT_TRUE(osqenc::encode(p, pcm.data(), frames, out, error)) << error;
  return out;
}

// The test's files: one-second tones (mono and stereo) under several names,
// and the system sounds, a fifth of a second each.
void WriteFiles(Rig& rig) {
  static const std::vector<u8> mono = Osq(1, kRate);
  static const std::vector<u8> stereo = Osq(2, kRate);
  static const std::vector<u8> brief = Osq(1, kRate / 5);
  for (const char* name : {"mono.osq", "RIK_001.osq", "RIK_002.osq", "MIR_001.osq", "s01_jgov_m.osq"})
    rig.dir.write(std::string("data/osq/") + name, mono);
  rig.dir.write("data/osq/stereo.osq", stereo);
  for (int i : {kOsqCoin, kOsqCredit, kOsqStart}) rig.dir.write(std::string("data/osq/") + get_osq_filename(i), brief);
}

SoundOSQ& Ch(int i) { return g_pSound->m_osq[i]; }

// Game frames: the sound object's step, the cue front end's pass, the
// middleware and the synthesiser; then 1/60 s of the mix.
void Step(Rig& rig, int frames = 1) {
  for (int i = 0; i < frames; i++) {
    g_pSound->exec();
    Rig::frame();
    rig.render(kRate / 60);
  }
}

// Steps until the channel plays and is routed (bounded).
void StepUntilPlaying(Rig& rig, int channel) {
  for (int i = 0; i < 120 && !(Ch(channel).state() == OSQT_STAT_PLAYING && Ch(channel).m_bRouted); i++) Step(rig);
  ASSERT_EQ(Ch(channel).state(), OSQT_STAT_PLAYING);
  ASSERT_TRUE(Ch(channel).m_bRouted);
}

int Said(const Rig& rig, const std::string& text) {
  int n = 0;
  for (const std::string& line : rig.console.lines()) n += line.find(text) != std::string::npos;
  return n;
}

TEST(OsqNames, TablesAndTheirBounds) {
  const struct {
    const char* (*get)(int);
    int index;
    const char* name;
  } rows[] = {
      {get_osq_filename, 0, "ACT01a.osq"},
      {get_osq_filename, kOsqCoin, "sys_se_coin_00.osq"},
      {get_osq_filename, kOsqCredit, "sys_se_coin_01.osq"},
      {get_osq_filename, kOsqStart, "sys_se_start_00.osq"},
      {get_osq_filename, 208, "OSQ_mono_fo.osq"},
      {get_osq_filename, 211, "OSQ_stereo_silent.osq"},
      {get_osq_filename, 456, "spider_vo_appear_01.osq"},
      {get_osq_filename, 457, ""},
      {get_osq_filename, -1, ""},
      {vrbSoundGetOSQFileName, 0, "RIK_000.osq"},
      {vrbSoundGetOSQFileName, 149, "MIR_012.osq"},
      {vrbSoundGetOSQFileName, 542, "ACT01a.osq"},
      {vrbSoundGetOSQFileName, 542 + kOsqCoin, "sys_se_coin_00.osq"},
      {vrbSoundGetOSQFileName, 998, "spider_vo_appear_01.osq"},
      {vrbSoundGetOSQFileName, 999, ""},
      {vrbSoundGetOSQFileName, 1000, ""},
      {vrbSoundGetOSQFileName, -1, ""},
      {vrbSoundGetOMQFileName, 0, "sp_s01_bgmadvl01_RE.omq"},
      {vrbSoundGetOMQFileName, 3, "OMQ_fly_mv_appear.omq"},
      {vrbSoundGetOMQFileName, 95, "boss_hit.omq"},
      {vrbSoundGetOMQFileName, 121, ""},
      {vrbSoundGetOMQFileName, 122, ""},
      {vrbSoundGetOMQFileName, 256 + 3, "OMQ_fly_mv_appear.omq"},  // the low 8 bits
      {vrbSoundGetOMQFileName, -1, ""},
  };
  for (const auto& row : rows) EXPECT_STREQ(row.get(row.index), row.name) << row.index;
  EXPECT_EQ(osq_table.size(), 457u);
  EXPECT_EQ(osq_filename_table.size(), 1000u);
  EXPECT_EQ(omq_filename_table.size(), 122u);

  const struct {
    const char* name;
    bool voice;
  } voices[] = {{"RIK_SP_019.osq", true}, {"GDE_SP_053_A.osq", true}, {"CRWb_007.osq", true},
                {"CRW_000.osq", false},   {"rik_000.osq", false},       {"M1_005.osq", false},
                {"", false},              {nullptr, false}};
  for (const auto& v : voices) EXPECT_EQ(check_voice_osq(v.name), v.voice) << (v.name ? v.name : "null");
}

TEST(SoundObject, CreationAndTheRequestsWithoutIt) {
  Rig rig;
  // Effect slot 0's preset: 0 by the sound object, then 9 by the cue front
  // end (both made by the rig, in this order).
  std::vector<s64> presets;
  for (const vexa::Call& call : vexa::TakeCalls())
    if (call.id == vexa::CallId::SetGlobalEAXProperty && call.args[0] == 0 && call.args[1] == VEXAAPI_FXSLOT_PRESET)
      presets.push_back(call.extra[0]);
  EXPECT_EQ(presets, (std::vector<s64>{0, 9}));
  EXPECT_EQ(rig.sound->m_sVolOSQRear, -104);
  EXPECT_EQ(rig.sound->m_sVolOMQRear, -104);
  EXPECT_EQ(rig.sound->m_sVolOMQC2F, 0);
  EXPECT_EQ(rig.sound->m_sVolOSQVoice, -19);
  EXPECT_FLOAT_EQ(rig.sound->debug_m_sVolOSQRear, 0.3f);
  for (const SoundOSQ& ch : rig.sound->m_osq) {
    ASSERT_NE(ch.m_pTalk, nullptr);
    EXPECT_TRUE(ch.is_free());
    EXPECT_EQ(ch.m_iTag, -1);
    EXPECT_EQ(ch.m_iSpType, OSQ_SP_FRONT);
  }

  // Without the sound object every request answers as refused.
  g_pSound = nullptr;
  EXPECT_EQ(test_request_osq("mono.osq", -1, 0, 0, true), 0);
  EXPECT_EQ(test_request_osq_check_voice("RIK_001.osq", -1, 0, 0, true), 0);
  EXPECT_EQ(test_request3d_osq("mono.osq", -1, 0, true, {0, 0, -10}), 0);
  EXPECT_EQ(test_get_osq_handle(), -1);
  EXPECT_EQ(test_release_osq_handle(0), 0);
  EXPECT_EQ(test_request_osq_locked(0, "", -1, 0, 0, true), 0);
  EXPECT_EQ(test_request3d_osq_locked(0, "mono.osq", -1, 0, true, {0, 0, -10}), 0);
  EXPECT_EQ(test_update3d_pos(0, {0, 0, 0}), 0);
  EXPECT_FALSE(test_osq_check_play(0));
  EXPECT_EQ(test_set_volume_ch(0, -10), 0);
  EXPECT_EQ(test_get_volume_ch(0), 1);
  EXPECT_EQ(test_stop_se("mono.osq", 0), 0);
  EXPECT_EQ(test_set_volume("mono.osq", -10, 0), 0);
  EXPECT_EQ(test_get_volume("mono.osq", 0), 1);
  EXPECT_EQ(test_request_osq_system("mono.osq", 0), 0);
  test_stop_osq_all();
  request_system_sound_coin();
  g_pSound = rig.sound.get();
  for (const SoundOSQ& ch : rig.sound->m_osq) EXPECT_TRUE(ch.is_free());
}

TEST(OsqChannels, RequestsFromTheBottomReservationsAndSystemSoundsFromTheTop) {
  Rig rig;
  WriteFiles(rig);
  EXPECT_EQ(test_request_osq("mono.osq", -1, 0, 0, false), 1);
  EXPECT_EQ(test_request_osq("stereo.osq", 7, 1, -30, false), 1);
  EXPECT_EQ(test_get_osq_handle(), 10);
  request_system_sound_coin();
  EXPECT_EQ(test_get_osq_handle(), 8);
  request_system_sound_credit();
  request_system_sound_start();
  EXPECT_EQ(test_request_osq("missing.osq", -1, 0, 0, false), 1);
  for (int i = 0; i < 3; i++) EXPECT_EQ(test_request_osq("mono.osq", -1, 0, 0, false), 1);
  // Every channel taken: 0-5 playing, 6, 7 and 9 system sounds, 8 and 10
  // reserved.
  EXPECT_EQ(test_request_osq("mono.osq", -1, 0, 0, false), 0);
  EXPECT_EQ(test_get_osq_handle(), -1);
  EXPECT_EQ(test_request_osq_system("mono.osq", 0), 0);
  const struct {
    int channel;
    const char* name;
    int volume;
    bool system, lock;
  } taken[] = {
      {0, "mono.osq", 0, false, false},          {1, "stereo.osq", -30, false, false},
      {2, "missing.osq", 0, false, false},       {5, "mono.osq", 0, false, false},
      {6, "sys_se_start_00.osq", 0, true, true}, {7, "sys_se_coin_01.osq", -20, true, true},
      {8, "", 0, false, true},                   {9, "sys_se_coin_00.osq", -20, true, true},
      {10, "", 0, false, true},
  };
  for (const auto& t : taken) {
    SCOPED_TRACE(t.channel);
    EXPECT_STREQ(Ch(t.channel).m_szName, t.name);
    EXPECT_EQ(Ch(t.channel).m_bSystem, t.system);
    EXPECT_EQ(Ch(t.channel).m_bLock, t.lock);
    if (*t.name != 0) {
      EXPECT_EQ(OSQT_GetOutVol(Ch(t.channel).m_pTalk), t.volume);
    }
  }
  EXPECT_EQ(Ch(1).m_iTag, 7);
  EXPECT_EQ(Ch(1).m_iSpType, OSQ_SP_REAR);
  EXPECT_EQ(Ch(9).m_iTag, -1);

  // A missing file ends in the talk's error state: never routed, and the
  // channel stays taken.
  for (int i = 0; i < 60 && Ch(2).state() != OSQT_STAT_ERROR; i++) Step(rig);
  EXPECT_EQ(Ch(2).state(), OSQT_STAT_ERROR);
  EXPECT_FALSE(Ch(2).m_bRouted);
  EXPECT_FALSE(Ch(2).is_free());

  // Reservations are handed back only by their owners' index.
  EXPECT_EQ(test_release_osq_handle(9), 0);  // a system sound
  EXPECT_EQ(test_release_osq_handle(11), 0);
  EXPECT_EQ(test_release_osq_handle(-1), 0);
  EXPECT_EQ(test_release_osq_handle(8), 1);
  EXPECT_EQ(test_release_osq_handle(8), 0);
  EXPECT_FALSE(Ch(8).m_bLock);

  // Stopping all spares the system sounds and keeps the reservations.
  test_stop_osq_all();
  Step(rig);
  for (int i : {0, 1, 2, 3, 4, 5}) EXPECT_TRUE(Ch(i).is_free()) << i;
  for (int i : {6, 7, 9}) EXPECT_TRUE(Ch(i).sounding()) << i;
  EXPECT_TRUE(Ch(10).m_bLock);

  // A system sound frees its channel in the step that finds its talk ended.
  while (Ch(9).sounding()) {
    Step(rig);
    ASSERT_LT(vexa::RenderedFrames(), 10u * kRate);
  }
  EXPECT_TRUE(Ch(9).m_bSystem);
  EXPECT_TRUE(Ch(9).m_bLock);
  g_pSound->exec();
  EXPECT_FALSE(Ch(9).m_bSystem);
  EXPECT_FALSE(Ch(9).m_bLock);
}

// What each speaker type puts on the speakers of the WAV: the level of each
// source channel's tone at speakers 0-3 (front left, front right, rear left,
// rear right), in tenths of a decibel.
constexpr int kOff = 1;  // not heard
constexpr int F = 0, R = -104, V = -19;
constexpr int kHalf = -60;      // 60 log2 0.5: a 3D source's front pair
constexpr int kHalfRear = -164;  // 60 log2 0.15: its rear pair

struct Case {
  const char* name;
  std::function<void()> start;
  int channel;
  bool stopAfter;
  int level[4][2];          // [speaker][source channel]
  const char* warning;      // said exactly once during the case, or null
};

TEST(OsqChannels, SpeakerTypesOnTheSpeakersOfTheWav) {
  constexpr u32 kWindow = 4800;  // 0.1 s: whole periods of both tones
  constexpr int X = kOff;
  auto request = [](const char* name, int type) {
    return [=] { ASSERT_EQ(test_request_osq(name, -1, type, 0, false), 1); };
  };
  const _sVector3d ahead = {0, 0, -10}, left = {-10, 0, 0}, behind = {0, 0, 10};
  const std::vector<Case> cases = {
      {"front, mono", request("mono.osq", 0), 0, true, {{F, X}, {F, X}, {X, X}, {X, X}}, nullptr},
      {"front, stereo", request("stereo.osq", 0), 0, true, {{F, X}, {X, F}, {X, X}, {X, X}}, nullptr},
      {"rear, mono", request("mono.osq", 1), 0, true, {{X, X}, {X, X}, {R, X}, {R, X}}, nullptr},
      {"rear, stereo", request("stereo.osq", 1), 0, true, {{X, X}, {X, X}, {R, X}, {X, R}}, nullptr},
      {"voice, mono", request("mono.osq", 2), 0, true, {{V, X}, {V, X}, {X, X}, {X, X}}, nullptr},
      {"voice, stereo", request("stereo.osq", 2), 0, true, {{V, X}, {V, X}, {X, X}, {X, X}},
       "no mono. -- (2:stereo.osq)"},
      {"voice 3, stereo", request("stereo.osq", 3), 0, true, {{V, X}, {V, X}, {X, X}, {X, X}},
       "no mono. -- (2:stereo.osq)"},
      {"left, mono", request("mono.osq", 4), 0, true, {{F, X}, {X, X}, {R, X}, {X, X}}, nullptr},
      {"left, stereo", request("stereo.osq", 4), 0, true, {{F, X}, {X, X}, {R, X}, {X, X}}, nullptr},
      {"right, mono", request("mono.osq", 5), 0, true, {{X, X}, {F, X}, {X, X}, {R, X}}, nullptr},
      {"right, stereo", request("stereo.osq", 5), 0, true, {{X, X}, {X, F}, {X, X}, {X, R}}, nullptr},
      {"all, mono", request("mono.osq", 6), 0, true, {{F, X}, {F, X}, {R, X}, {R, X}}, nullptr},
      {"all, stereo", request("stereo.osq", 6), 0, true, {{F, X}, {X, F}, {R, X}, {X, R}}, nullptr},
      {"no such type", request("mono.osq", 8), 0, true, {{X, X}, {X, X}, {X, X}, {X, X}},
       "no sp_type. sorry.(8:mono.osq)"},
      {"3D ahead, mono", [=] { ASSERT_EQ(test_request3d_osq("mono.osq", -1, 0, false, ahead), 1); }, 0, true,
       {{kHalf, X}, {kHalf, X}, {X, X}, {X, X}}, nullptr},
      // A reserved 3D channel follows its position from frame to frame.
      {"3D ahead, stereo, reserved",
       [=] {
         ASSERT_EQ(test_get_osq_handle(), 10);
         ASSERT_EQ(test_request3d_osq_locked(10, "stereo.osq", -1, 0, false, ahead), 1);
       },
       10, false, {{kHalf, X}, {X, kHalf}, {X, X}, {X, X}}, nullptr},
      {"3D moved to the left", [=] { ASSERT_EQ(test_update3d_pos(10, left), 1); }, 10, false,
       {{kHalf, X}, {X, X}, {kHalfRear, X}, {X, X}}, nullptr},
      {"3D moved behind", [=] { ASSERT_EQ(test_update3d_pos(10, behind), 1); }, 10, true,
       {{X, X}, {X, X}, {kHalfRear, X}, {X, kHalfRear}}, nullptr},
  };

  vrtest::TempDir out;
  const std::string path = out.file("osq.wav");
  std::vector<u64> starts;
  {
    cuetest::Options options;
    options.output = vexatest::Manual(vexa::SinkKind::Wav, path);
    Rig rig(options);
    WriteFiles(rig);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      rig.console.clear();
      c.start();
      StepUntilPlaying(rig, c.channel);
      Step(rig, 2);
      starts.push_back(vexa::RenderedFrames());
      Step(rig, static_cast<int>(kWindow / (kRate / 60)));
      if (c.warning != nullptr) {
        EXPECT_EQ(Said(rig, c.warning), 1);
      }
      if (c.stopAfter) {
        test_stop_osq_all();
        Step(rig, 3);
      }
    }
  }

  const std::vector<s16> wav = cuetest::ReadWav(path);
  ASSERT_EQ(starts.size(), cases.size());
  const int port[4] = {0, 1, 4, 5};  // speakers 0-3 in the mix
  for (size_t i = 0; i < cases.size(); i++) {
    SCOPED_TRACE(cases[i].name);
    ASSERT_LE((starts[i] + kWindow) * vexa::kPortCount, wav.size());
    // The amplitude of a tone at a port over the window.
    auto amplitude = [&](int p, double hz) {
      double c = 0, s = 0;
      for (u32 n = 0; n < kWindow; n++) {
        const double x = wav[static_cast<size_t>((starts[i] + n) * vexa::kPortCount + static_cast<u64>(p))];
        c += x * std::cos(2 * std::numbers::pi * hz * n / kRate);
        s += x * std::sin(2 * std::numbers::pi * hz * n / kRate);
      }
      return 2 * std::sqrt(c * c + s * s) / kWindow;
    };
    for (int speaker = 0; speaker < 4; speaker++) {
      for (int source = 0; source < 2; source++) {
        SCOPED_TRACE(::testing::Message() << "speaker " << speaker << ", source " << source);
        const int level = cases[i].level[speaker][source];
        const double got = amplitude(port[speaker], kToneHz[source]);
        if (level == kOff) {
          EXPECT_LT(got, kAmplitude * 0.01);
        } else {
          EXPECT_NEAR(got / kAmplitude, std::pow(10.0, level / 200.0), 0.005);
        }
      }
    }
    for (int other : {2, 3}) EXPECT_LT(amplitude(other, kToneHz[0]) + amplitude(other, kToneHz[1]), kAmplitude * 0.01);
  }
}

TEST(OsqChannels, NamesAndVolumes) {
  Rig rig;
  WriteFiles(rig);
  for (const char* name : {"RIK_001.osq", "RIK_002.osq", "MIR_001.osq"})
    ASSERT_EQ(test_request_osq(name, -1, 0, 0, false), 1);
  // Matching on the first min(n, length of the name) characters; n = 0 the
  // whole name.
  const struct {
    const char* name;
    unsigned n;
    std::vector<int> matched;
  } rows[] = {
      {"RIK_", 4, {0, 1}},   {"RIK_", 0, {}},           {"RIK_001.osq", 0, {0}}, {"RIK", 20, {0, 1}},
      {"RIK_001.osqX", 11, {0}}, {"MIR_009.osq", 3, {2}}, {"MIR_009.osq", 0, {}},  {"", 0, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name) + "/" + std::to_string(row.n));
    for (int i = 0; i < 3; i++) OSQT_SetOutVol(Ch(i).m_pTalk, -(i + 1));
    EXPECT_EQ(test_get_volume(row.name, row.n), row.matched.empty() ? 1 : -(row.matched[0] + 1));
    EXPECT_EQ(test_set_volume(row.name, -100, row.n), row.matched.empty() ? 0 : 1);
    for (int i = 0; i < 3; i++) {
      const bool matched = std::find(row.matched.begin(), row.matched.end(), i) != row.matched.end();
      EXPECT_EQ(OSQT_GetOutVol(Ch(i).m_pTalk), matched ? -100 : -(i + 1)) << i;
    }
  }
  EXPECT_EQ(test_stop_se("RIK_", 4), 1);
  EXPECT_EQ(test_stop_se("RIK_", 0), 0);
  Step(rig);
  EXPECT_TRUE(Ch(0).is_free());
  EXPECT_TRUE(Ch(1).is_free());
  EXPECT_TRUE(Ch(2).sounding());

  // A name that does not fit the channel's field is refused, never cut.
  const std::string longest(63, 'a');
  const std::string tooLong(64, 'a');
  EXPECT_EQ(test_request_osq(tooLong.c_str(), -1, 0, 0, false), 0);
  EXPECT_EQ(Said(rig, "file name too long"), 1);
  EXPECT_TRUE(Ch(0).is_free());
  EXPECT_EQ(test_request_osq(longest.c_str(), -1, 0, 0, false), 1);
  EXPECT_EQ(Ch(0).m_szName, longest);

  // A voice prefix makes a voice of the line; other names keep their type.
  EXPECT_EQ(test_request_osq_check_voice("RIK_002.osq", -1, 0, 0, false), 1);
  EXPECT_EQ(Ch(1).m_iSpType, OSQ_SP_VOICE2);
  EXPECT_EQ(test_request_osq_check_voice("s01_jgov_m.osq", -1, 5, 0, false), 1);
  EXPECT_EQ(Ch(3).m_iSpType, OSQ_SP_RIGHT);

  // With the console echo on, requests and the first routing say so.
  StepUntilPlaying(rig, 3);
  rig.sound->m_bEcho = 1;
  rig.console.clear();
  ASSERT_EQ(test_request_osq("mono.osq", -1, 0, 0, false), 1);
  StepUntilPlaying(rig, 4);
  EXPECT_EQ(Said(rig, "OSQ:mono.osq"), 1);
  EXPECT_EQ(Said(rig, "OSQT ChannelNum : 1"), 1);
}

TEST(OsqChannels, ReservedChannelsAndLockedRequests) {
  Rig rig;
  WriteFiles(rig);
  const int held = test_get_osq_handle();
  ASSERT_EQ(held, 10);
  ASSERT_EQ(test_request_osq("mono.osq", -1, 0, 0, false), 1);  // channel 0, not reserved
  EXPECT_EQ(test_request_osq_locked(9, "mono.osq", -1, 0, 0, false), 0);
  EXPECT_EQ(test_request_osq_locked(9, "", -1, 0, 0, false), 0);
  ASSERT_EQ(test_request_osq_locked(held, "stereo.osq", 3, 1, -50, false), 1);
  EXPECT_EQ(Ch(held).m_iTag, 3);
  EXPECT_EQ(Ch(held).m_iSpType, OSQ_SP_REAR);
  StepUntilPlaying(rig, held);
  EXPECT_TRUE(test_osq_check_play(held));
  EXPECT_FALSE(test_osq_check_play(0));  // plays, but is not reserved
  EXPECT_FALSE(test_osq_check_play(11));

  EXPECT_EQ(test_get_volume_ch(held), -50);
  EXPECT_EQ(test_set_volume_ch(held, -300), 1);
  EXPECT_EQ(test_get_volume_ch(held), -300);
  EXPECT_EQ(test_set_volume_ch(0, -300), 0);
  EXPECT_EQ(test_get_volume_ch(0), 1);
  EXPECT_EQ(OSQT_GetOutVol(Ch(0).m_pTalk), 0);
  EXPECT_EQ(test_update3d_pos(11, {1, 2, 3}), 0);
  EXPECT_EQ(test_update3d_pos(held, {1, 2, 3}), 1);
  EXPECT_EQ(Ch(held).m_vPos.y, 2);

  // With every gate closed a reserved channel still stops on an empty name,
  // and plays nothing new.
  rig.sound->m_bEnable = 0;
  bEvasin = true;
  rig.scene.m_bIdle = false;
  rig.adv.m_bPreparing = false;
  EXPECT_EQ(test_request_osq_locked(held, "mono.osq", -1, 0, 0, true), 0);
  EXPECT_EQ(test_request3d_osq_locked(held, "mono.osq", -1, 0, true, {0, 0, -10}), 0);
  EXPECT_EQ(test_request_osq_locked(held, "", -1, 0, 0, false), 1);
  EXPECT_EQ(test_request_osq_locked(held, nullptr, -1, 0, 0, false), 1);
  Step(rig);
  EXPECT_EQ(Ch(held).state(), OSQT_STAT_STOP);
  EXPECT_TRUE(Ch(held).m_bLock);
  bEvasin = false;
}

TEST(OsqChannels, Gates) {
  struct Row {
    const char* name;
    std::function<void(Rig&)> set;
    int plain, forced, system, voice;
  };
  const std::vector<Row> rows = {
      {"all open", [](Rig&) {}, 1, 1, 1, 1},
      {"master off", [](Rig& r) { r.sound->m_bEnable = 0; }, 0, 0, 0, 0},
      {"OSQ off", [](Rig& r) { r.sound->m_bEnableOSQ = 0; }, 0, 0, 0, 0},
      {"voice off", [](Rig& r) { r.sound->m_bEnableVoice = 0; }, 1, 1, 1, 0},
      {"bEvasin", [](Rig&) { bEvasin = true; }, 0, 0, 1, 0},  // system sounds know no attract gate
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Rig rig;
    WriteFiles(rig);
    row.set(rig);
    EXPECT_EQ(test_request_osq("mono.osq", -1, 0, 0, false), row.plain);
    EXPECT_EQ(test_request_osq("mono.osq", -1, 0, 0, true), row.forced);
    EXPECT_EQ(test_request3d_osq("mono.osq", -1, 0, false, {0, 0, -10}), row.plain);
    EXPECT_EQ(test_request_osq_system("mono.osq", 0), row.system);
    EXPECT_EQ(test_request_osq_check_voice("RIK_001.osq", -1, 0, 0, false), row.voice);
    bEvasin = false;
  }

  // The OSQ scene gate: forced, the attract loop preparing a game start, or
  // an idle (or missing) story-scene player.
  struct Scene {
    bool attractLoop, preparing, scenePlayer, idle, force, passes;
  };
  const Scene scenes[] = {
      {true, true, true, false, false, true},   {true, false, true, false, false, false},
      {true, false, true, false, true, true},   {true, false, true, true, false, true},
      {true, false, false, false, false, true}, {false, false, true, false, false, false},
      {false, false, true, true, false, true},
  };
  Rig rig;
  for (const Scene& s : scenes) {
    rig.adv.m_bPreparing = s.preparing;
    pAdvLoop = s.attractLoop ? &rig.adv : nullptr;
    rig.scene.m_bIdle = s.idle;
    g_pFNScene = s.scenePlayer ? &rig.scene : nullptr;
    EXPECT_EQ(test_check_osq_fnscene(s.force), s.passes)
        << s.attractLoop << s.preparing << s.scenePlayer << s.idle << s.force;
  }
}

TEST(OsqChannels, TheContinuePausePausesOrdinaryChannelsOnly) {
  Rig rig;
  WriteFiles(rig);
  ASSERT_EQ(test_request_osq("mono.osq", -1, 0, 0, false), 1);
  const int held = test_get_osq_handle();
  ASSERT_EQ(test_request_osq_locked(held, "mono.osq", -1, 0, 0, false), 1);
  request_system_sound_coin();  // channel 9
  StepUntilPlaying(rig, 0);
  StepUntilPlaying(rig, held);
  ASSERT_TRUE(Ch(9).sounding());

  g_bContinuePause = true;
  Step(rig);
  EXPECT_EQ(OSQT_GetStatPause(Ch(0).m_pTalk), 1);
  EXPECT_EQ(OSQT_GetStatPause(Ch(held).m_pTalk), 1);
  EXPECT_EQ(OSQT_GetStatPause(Ch(9).m_pTalk), 0);
  EXPECT_EQ(OSQT_GetStatPause(Ch(1).m_pTalk), 0);  // nothing plays there

  // A start during the pause lifts the pause with the mark, so the channel
  // cannot stay paused when the pause ends before the next step.
  ASSERT_EQ(test_request_osq_locked(held, "stereo.osq", -1, 0, 0, false), 1);
  EXPECT_EQ(OSQT_GetStatPause(Ch(held).m_pTalk), 0);
  g_bContinuePause = false;
  Step(rig);
  EXPECT_EQ(OSQT_GetStatPause(Ch(0).m_pTalk), 0);
  EXPECT_FALSE(Ch(0).m_bPaused);
  StepUntilPlaying(rig, held);
  EXPECT_EQ(OSQT_GetStatPause(Ch(held).m_pTalk), 0);
}

}  // namespace

}  // namespace osq_channel_test
