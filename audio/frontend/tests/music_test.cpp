// The music player and the multi-track player through their requests, on
// the sound as the shell starts it.
#include <cstring>
#include <string>

#include "audio/frontend/tests/sound_rig.h"
#include "audio/middleware/omqp.h"
#include "audio/middleware/osqcs.h"

namespace music_test {

namespace {

using soundtest::PortGain;
using soundtest::Rig;

// Steps until the condition holds (bounded); true when it did.
template <typename F>
bool StepUntil(Rig& rig, F done, int limit = 240) {
  for (int i = 0; i < limit && !done(); i++) rig.frame();
  return done();
}

TEST(Music, FadesVolumeAndTheName) {
  Rig rig;
  rig.start();
  const OSQCS h = g_pSound->m_bgm.m_hOsqcs;
  // Fade-out, fade-in and volume as requested, and what the library gets:
  // negative fades take 60, the volume change follows the longer fade (60
  // when equal), a positive volume plays at full volume.
  const struct {
    int out, in, volume;
    int fadeOut, fadeIn, change, outVol;
  } rows[] = {
      {-1, 0, 1, 60, 0, 0, 0},       {-1, -1, -5, 60, 60, 60, -5}, {30, 30, 0, 30, 30, 60, 0},
      {90, 30, -100, 90, 30, 60, -100}, {20, 120, 0, 20, 120, 120, 0}, {0, -1, 1, 0, 60, 60, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.out << ", " << r.in << ", " << r.volume);
    ASSERT_EQ(test_request_bgm(sounddata::musicA(), r.out, r.in, r.volume), 1);
    EXPECT_EQ(OSQCS_GetFadeOutTime(h), r.fadeOut);
    EXPECT_EQ(OSQCS_GetFadeInTime(h), r.fadeIn);
    EXPECT_EQ(OSQCS_GetVolChangeTime(h), r.change);
    EXPECT_EQ(OSQCS_GetOutVol(h), r.outVol);
    EXPECT_EQ(g_pSound->m_bgm.m_iVolume, r.outVol);
  }

  char name[80];
  ASSERT_TRUE(StepUntil(rig, [] { return g_pSound->m_bgm.state() == OSQCS_STAT_PLAYING; }));
  EXPECT_EQ(vrbGetBGMName(name), 1);
  EXPECT_STREQ(name, sounddata::musicA());
  // Two seconds of music: 120 frames in all, and the frames played so far.
  EXPECT_EQ(test_get_playtime_osqcs(true), 120);
  const int before = test_get_playtime_osqcs(false);
  rig.frames(30);
  EXPECT_NEAR(test_get_playtime_osqcs(false) - before, 30, 2);

  // Too long a name is refused and changes nothing.
  const std::string tooLong(64, 'm');
  EXPECT_EQ(test_request_bgm(tooLong.c_str(), -1, 0, 1), 0);
  EXPECT_STREQ(g_pSound->m_bgm.m_szName, sounddata::musicA());

  // An empty name stops it, needing only the sound object; after the end the
  // name is "_" and the last name.
  rig.adv.m_bPreparing = false;  // attract sound off: the stop goes on
  EXPECT_EQ(test_request_bgm("", -1, 0, 1), 1);
  EXPECT_EQ(test_request_bgm(sounddata::musicB(), -1, 0, 1), 0);
  ASSERT_TRUE(StepUntil(rig, [] { return g_pSound->m_bgm.state() == OSQCS_STAT_STOP; }));
  EXPECT_EQ(vrbGetBGMName(name), 0);
  EXPECT_EQ(std::string(name), std::string("_") + sounddata::musicA());
  EXPECT_EQ(test_get_playtime_osqcs(false), -1);
}

// Each track channel alone on the speakers: front left, front right, centre,
// low frequency, rear left, rear right (the mix's port order).
TEST(MultiTrack, RoutingOfEachTrackChannel) {
  Rig rig;
  rig.start();
  constexpr double R = 0.302;  // the rear level, -104
  const struct {
    int track, channel;
    double gain[6];
  } rows[] = {
      {0, 0, {1, 0, 0, 0, 0, 0}}, {0, 1, {0, 1, 0, 0, 0, 0}}, {1, 0, {0, 0, 0, 0, R, 0}},
      {1, 1, {0, 0, 0, 0, 0, R}}, {2, 0, {1, 1, 0, 0, 0, 0}}, {2, 1, {0, 0, 0, 1, 0, 0}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "track " << r.track << " channel " << r.channel);
    double hz[3][2] = {};
    hz[r.track][r.channel] = 500.0;
    const std::string name = "route_" + std::to_string(r.track) + std::to_string(r.channel) + ".omq";
    soundtest::WriteFile(name, sounddata::omqTracks(hz, sounddata::kRate));
    ASSERT_EQ(test_request_omq(name.c_str(), 0), 1);
    ASSERT_TRUE(StepUntil(rig, [] { return g_pSound->m_omq.state() == OMQP_STAT_PLAYING; }));
    rig.frames(6);
    rig.mix.clear();
    rig.frames(12, true);
    const size_t n = rig.mix.size() / vexa::kPortCount;
    for (int port = 0; port < 6; port++) EXPECT_NEAR(PortGain(rig.mix, port, 0, n), r.gain[port], 0.05) << port;
    test_stop_omq(0);
    rig.frame();
  }
}

TEST(MultiTrack, FadeOutItsCancelAndTheStopAtOnce) {
  Rig rig;
  rig.start();
  SoundOMQ& omq = g_pSound->m_omq;
  ASSERT_EQ(test_request_omq(sounddata::stream(), -30), 1);
  for (OSQT t : omq.m_pTrack) EXPECT_EQ(OSQT_GetOutVol(t), -30);
  ASSERT_TRUE(StepUntil(rig, [&] { return omq.state() == OMQP_STAT_PLAYING; }));
  EXPECT_EQ(test_set_volume_omq(-20), 1);
  for (OSQT t : omq.m_pTrack) EXPECT_EQ(OSQT_GetOutVol(t), -20);

  // A fade of 30 frames: each step adds a share of the way to silence that
  // grows as the count runs out; the stream stops when the count ends.
  EXPECT_EQ(test_stop_omq(30), 1);
  int vol = -20;
  for (int count = 29; count >= 1; count--) {
    rig.frame();
    vol += (-960 - vol) / (count * 5 + 1);
    for (OSQT t : omq.m_pTrack) ASSERT_EQ(OSQT_GetOutVol(t), vol) << count;
  }
  EXPECT_EQ(omq.state(), OMQP_STAT_PLAYING);
  rig.frame();
  EXPECT_EQ(omq.state(), OMQP_STAT_STOP);
  EXPECT_EQ(omq.m_iFadeCount, 0);

  // A new request within the fade cancels it and plays at its own volume.
  ASSERT_EQ(test_request_omq(sounddata::stream(), 0), 1);
  ASSERT_TRUE(StepUntil(rig, [&] { return omq.state() == OMQP_STAT_PLAYING; }));
  test_stop_omq(30);
  rig.frames(10);
  ASSERT_EQ(test_request_omq(sounddata::stream(), -50), 1);
  rig.frames(40);
  EXPECT_EQ(omq.state(), OMQP_STAT_PLAYING);
  for (OSQT t : omq.m_pTrack) EXPECT_EQ(OSQT_GetOutVol(t), -50);

  // 0 frames stops at once; so does an empty name, with the attract sound off.
  EXPECT_EQ(test_stop_omq(0), 1);
  EXPECT_EQ(omq.state(), OMQP_STAT_STOP);
  ASSERT_EQ(test_request_omq(sounddata::stream(), 0), 1);
  rig.adv.m_bPreparing = false;
  EXPECT_EQ(test_request_omq(sounddata::stream(), 0), 0);
  EXPECT_EQ(test_request_omq("", 0), 1);
  EXPECT_EQ(omq.state(), OMQP_STAT_STOP);
}

TEST(MultiTrack, PlayTimeByName) {
  Rig rig;
  rig.start();
  const std::string sys = sounddata::musicB();
  ASSERT_EQ(test_request_bgm(sounddata::musicA(), -1, 0, 1), 1);
  ASSERT_EQ(test_request_omq(sounddata::stream(), 0), 1);
  ASSERT_EQ(test_request_osq(sys.c_str(), -1, 0, 0, true), 1);
  rig.frames(3);
  ASSERT_EQ(test_request_osq(sys.c_str(), -1, 0, 0, true), 1);  // channel 1, later
  ASSERT_TRUE(StepUntil(rig, [] {
    return g_pSound->m_osq[1].state() == OSQT_STAT_PLAYING && g_pSound->m_omq.state() == OMQP_STAT_PLAYING &&
           g_pSound->m_bgm.state() == OSQCS_STAT_PLAYING;
  }));
  const OSQT ch0 = g_pSound->m_osq[0].m_pTalk;
  const OSQT ch1 = g_pSound->m_osq[1].m_pTalk;
  s32 count = 0, scale = 1;
  OSQT_GetTime(ch1, &count, &scale);
  const int ch1Frames = static_cast<int>(static_cast<f32>(count) / static_cast<f32>(scale) * 60.0f);
  OSQT_GetTime(ch0, &count, &scale);
  const int ch0Frames = static_cast<int>(static_cast<f32>(count) / static_cast<f32>(scale) * 60.0f);
  ASSERT_LT(ch1Frames, ch0Frames);

  EXPECT_EQ(test_get_playtime(sounddata::musicA(), false), test_get_playtime_osqcs(false));
  EXPECT_EQ(test_get_playtime(sounddata::musicA(), true), 120);
  EXPECT_EQ(test_get_playtime(sys.c_str(), false), ch1Frames);  // the higher channel
  EXPECT_EQ(test_get_playtime(sys.c_str(), true), 120);
  EXPECT_EQ(test_get_playtime(sounddata::stream(), true), 120);
  EXPECT_GE(test_get_playtime(sounddata::stream(), false), 0);
  for (const char* name : {"a.oq", ".osq", "", "other.osq", "other.omq", "music.wav", "s01_x.OSQ.bak"})
    EXPECT_EQ(test_get_playtime(name, false), -1) << name;
  EXPECT_EQ(test_get_playtime(nullptr, false), -1);
  test_stop_omq(0);
  EXPECT_EQ(test_get_playtime(sounddata::stream(), false), -1);
}

}  // namespace

}  // namespace music_test
