// The placeholders of the sound data set: every name the sound object's
// tables hold is written, decodes through the base decoder or plays through
// the game's music and multi-track players, sounds (or is silent when its
// name says so), and is its own piece.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "audio/frontend/tests/sound_rig.h"
#include "audio/frontend/vrb_sound_data.h"
#include "audio/middleware/formats/tests/osqb_drive.h"
#include "audio/middleware/omqp.h"
#include "audio/middleware/osqcs.h"

namespace placeholder_test {

namespace {

using soundtest::Rig;
using sounddata::PlaceholderKind;

std::vector<u8> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The data set with its placeholders, written once for the test program.
const std::string& Written() {
  static const bool written = [] {
    std::string error;
    EXPECT_TRUE(sounddata::writePlaceholders(soundtest::DataSet(), error)) << error;
    return true;
  }();
  (void)written;
  return soundtest::DataSet();
}

std::string PathOf(const std::string& name) { return Written() + "/data/osq/" + name; }

double Rms(const std::vector<s16>& v) {
  double sum = 0;
  for (s16 s : v) sum += static_cast<double>(s) * s;
  return v.empty() ? 0 : std::sqrt(sum / static_cast<double>(v.size()));
}

bool Silent(const std::string& name) { return name.find("silent") != std::string::npos; }

template <typename F>
bool StepUntil(Rig& rig, F done, int limit = 240) {
  for (int i = 0; i < limit && !done(); i++) rig.frame();
  return done();
}

TEST(Placeholders, EveryNameTheTablesHoldIsWrittenOnceAndTheGameFlowsNamesAreAmongThem) {
  const std::vector<std::string> names = sounddata::requestedNames();
  const std::set<std::string> unique(names.begin(), names.end());
  EXPECT_EQ(unique.size(), names.size());
  for (int i = 0; i < kOsqTableCount; i++) EXPECT_TRUE(unique.count(get_osq_filename(i))) << i;
  for (int i = 0; i < kOsqFileNameCount - 1; i++) EXPECT_TRUE(unique.count(vrbSoundGetOSQFileName(i))) << i;
  for (int i = 0; i < kOmqFileNameCount - 1; i++) EXPECT_TRUE(unique.count(vrbSoundGetOMQFileName(i))) << i;
  // The music of the game's flow and the game-over and safety voices.
  for (const char* name : {"s01_bgmst_m.osq", "s01_bgmrslt_m.osq", "s01_jgov_m.osq", "RIK_SP_014J.osq",
                           "RIK_SP_015.osq", "RIK_SP_019J.osq", "RIK_SP_020.osq", "RIK_SP_021J.osq"}) {
    EXPECT_TRUE(unique.count(name)) << name;
  }
  for (const std::string& name : names) EXPECT_TRUE(std::filesystem::is_regular_file(PathOf(name))) << name;
  // The base set's own sounds stay as they were.
  for (const std::string& name : sounddata::baseNames()) EXPECT_TRUE(unique.count(name)) << name;
  EXPECT_EQ(readAll(PathOf(get_osq_filename(kOsqCoin))),
            sounddata::osqTones({900.0}, sounddata::kRate / 5, false));
}

TEST(Placeholders, KindsFollowTheNames) {
  const struct {
    const char* name;
    PlaceholderKind kind;
  } rows[] = {
      {"s01_bgmst_m.osq", PlaceholderKind::Music},   {"s02_cave_01f.osq", PlaceholderKind::Music},
      {"sp_s01_bgm_ride.osq", PlaceholderKind::Music}, {"sp_s01_jtourend.osq", PlaceholderKind::Music},
      {"RIK_SP_014J.osq", PlaceholderKind::Voice},   {"GDE_SP_031_B.osq", PlaceholderKind::Voice},
      {"PM_003.osq", PlaceholderKind::Voice},        {"spider_vo_appear_00.osq", PlaceholderKind::Voice},
      {"boat_crash.osq", PlaceholderKind::Effect},   {"OSQ_mono_silent.osq", PlaceholderKind::Effect},
      {"st3_scene_04.omq", PlaceholderKind::Stream}, {"sp_st1_opening.omq", PlaceholderKind::Stream},
  };
  for (const auto& r : rows) EXPECT_EQ(sounddata::placeholderKind(r.name), r.kind) << r.name;
}

// Every OSQ placeholder through the base decoder: its kind's length, its
// channels, sound unless its name asks for silence, and no two pieces of
// music alike.
TEST(Placeholders, EveryOsqDecodesToItsKindsLength) {
  Written();
  OSQB_Init();
  const std::vector<std::string> base = sounddata::baseNames();
  std::map<std::vector<s16>, std::string> music;
  for (const std::string& name : sounddata::requestedNames()) {
    const PlaceholderKind kind = sounddata::placeholderKind(name);
    if (kind == PlaceholderKind::Stream || std::find(base.begin(), base.end(), name) != base.end()) continue;
    SCOPED_TRACE(name);
    const std::vector<u8> file = readAll(PathOf(name));
    const s32 channels = kind == PlaceholderKind::Music || name.find("stereo") != std::string::npos ? 2 : 1;
    const osq_test::Decoded d = osq_test::decodeStream(file, channels);
    ASSERT_GT(d.hdrlen, 0);
    const size_t frames = kind == PlaceholderKind::Music   ? sounddata::kMusicFrames
                          : kind == PlaceholderKind::Voice ? sounddata::kVoiceFrames
                                                           : sounddata::kEffectFrames;
    for (s32 c = 0; c < channels; c++) {
      ASSERT_EQ(d.ch[c].size(), frames);
      if (Silent(name)) {
        EXPECT_EQ(Rms(d.ch[c]), 0.0);
      } else {
        EXPECT_GT(Rms(d.ch[c]), 300.0);
      }
    }
    if (kind == PlaceholderKind::Music) {
      const auto [at, fresh] = music.emplace(d.ch[0], name);
      EXPECT_TRUE(fresh) << "sounds like " << at->second;
    }
  }
  EXPECT_GT(music.size(), 40u);
  OSQB_Finish();
}

// The music through the game's music player, the streams through its
// multi-track player: each starts and is heard on the mix.
TEST(Placeholders, MusicAndStreamsPlayThroughTheGamesPlayers) {
  Written();
  Rig rig;
  rig.start();
  const std::vector<std::string> base = sounddata::baseNames();
  int music = 0, streams = 0;
  for (const std::string& name : sounddata::requestedNames()) {
    const PlaceholderKind kind = sounddata::placeholderKind(name);
    if ((kind != PlaceholderKind::Music && kind != PlaceholderKind::Stream) ||
        std::find(base.begin(), base.end(), name) != base.end()) {
      continue;
    }
    SCOPED_TRACE(name);
    if (kind == PlaceholderKind::Music) {
      ASSERT_EQ(test_request_bgm(name.c_str(), 0, 0, 1), 1);
      ASSERT_TRUE(StepUntil(rig, [] { return g_pSound->m_bgm.state() == OSQCS_STAT_PLAYING; }));
      music++;
    } else {
      ASSERT_EQ(test_request_omq(name.c_str(), 0), 1);
      ASSERT_TRUE(StepUntil(rig, [] { return g_pSound->m_omq.state() == OMQP_STAT_PLAYING; }));
      streams++;
    }
    rig.frames(4);
    rig.mix.clear();
    rig.frames(6, true);
    EXPECT_GT(Rms(rig.mix), Silent(name) ? -1.0 : 50.0);
    if (kind == PlaceholderKind::Music) {
      test_request_bgm("", 0, 0, 1);
      ASSERT_TRUE(StepUntil(rig, [] { return g_pSound->m_bgm.state() == OSQCS_STAT_STOP; }));
    } else {
      test_stop_omq(0);
      ASSERT_TRUE(StepUntil(rig, [] { return g_pSound->m_omq.state() != OMQP_STAT_PLAYING; }));
    }
  }
  EXPECT_GT(music, 40);
  EXPECT_GT(streams, 100);
}

}  // namespace

}  // namespace placeholder_test
