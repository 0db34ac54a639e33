// The file manager's audio playback starters: a file of a plain volume and
// an entry of an archive volume play through a talk handle as they decode,
// once or as a seamless loop.
#include <cstdio>
#include <filesystem>

#include "audio/middleware/osq_stm.h"
#include "audio/middleware/tests/talk_rig.h"
#include "base/files/VolumeXAF.h"
#include "base/files/tests/FilesTest.h"
#include "base/files/tools/XafWriter.h"

namespace brevo::test {

namespace play_test {
namespace {

using talktest::Find;

class PlayTest : public FilesTest {
 protected:
  // Front left over `passes` passes on the manual clock, or until the
  // handle has ended.
  std::vector<s16> play(_osq_talk* h, int passes) {
    std::vector<s16> left;
    for (int i = 0; i < passes && !OSQT_IsCompleted(h); i++) {
      OSQM_ExecMain();
      while (OSQSTM_GetNumBusy() > 0) OSQT_ExecFsSvr();
      std::vector<s16> mix(talktest::kFramesPerPass * vexa::kPortCount);
      vexa::RenderFrames(talktest::kFramesPerPass, mix.data());
      for (size_t k = 0; k < mix.size(); k += vexa::kPortCount) left.push_back(mix[k]);
    }
    return left;
  }

  vexatest::Rig m_platform;
  std::vector<u8> m_work = std::vector<u8>(talktest::kGameWork);
};

TEST_F(PlayTest, PlainAndArchiveVolumes) {
  const talktest::Bytes file = talktest::Encode(talktest::Osq(2), talktest::Tone(2, 6000));
  const osq_test::Decoded ref = talktest::Decode(file, 2);
  std::vector<s16> twice = ref.ch[0];
  twice.insert(twice.end(), ref.ch[0].begin(), ref.ch[0].end());
  std::filesystem::create_directories(m_dir.file("tree/music"));
  m_dir.write("tree/music/pad.bin", talktest::Bytes(5000, 0x11));
  m_dir.write("tree/music/tone.osq", file);
  char error[256];
  const std::string archive = m_dir.file("sound.xaf");
  ASSERT_TRUE(xaf::packDirectory(m_dir.file("tree").c_str(), archive.c_str(), {}, error, sizeof error)) << error;
  VolumeXAF* volume = VolumeXAF::create();
  ASSERT_TRUE(volume->open(archive.c_str(), 2048));
  ASSERT_TRUE(manager()->registerVolume(volume, "snd"));
  _osq_talk* h = OSQT_Create(2, m_work.data(), (s32)m_work.size());
  ASSERT_NE(h, nullptr);
  const std::string plain = m_dir.file("tree/music/tone.osq");

  for (const std::string& path : {plain, std::string("snd:music/tone.osq")}) {
    ASSERT_TRUE(manager()->OSQT_StartFname(h, path.c_str())) << path;
    EXPECT_GE(Find(play(h, 2000), ref.ch[0]), 0) << path;
    EXPECT_EQ(OSQT_GetStat(h), OSQT_STAT_PLAYEND) << path;
  }
  // The loop form repeats without a gap; the middleware reads the name from
  // the caller's buffer.
  char plainBuffer[256];
  char archiveBuffer[] = "snd:music/tone.osq";
  std::snprintf(plainBuffer, sizeof plainBuffer, "%s", plain.c_str());
  for (char* path : {plainBuffer, archiveBuffer}) {
    ASSERT_TRUE(manager()->OSQT_StartFnameLp(h, path)) << path;
    EXPECT_GE(Find(play(h, 40), twice), 0) << path;
    EXPECT_EQ(OSQT_GetStat(h), OSQT_STAT_PLAYING) << path;
    OSQT_Stop(h);
  }
  EXPECT_STREQ(plainBuffer, plain.c_str()) << "a path without a volume part stays the local path";

  EXPECT_FALSE(manager()->OSQT_StartFname(h, "snd:music/none.osq"));
  EXPECT_FALSE(manager()->OSQT_StartFname(h, "nowhere:music/tone.osq"));
  OSQT_Destroy(h);
  EXPECT_EQ(manager()->unregisterVolume("snd"), volume);
  VolumeXAF::destroy(volume);
}

}  // namespace

}  // namespace play_test
}  // namespace brevo::test
