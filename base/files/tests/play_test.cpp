// The file manager's audio playback starter: a file of a plain volume and an
// entry of an archive volume play through a talk handle as they decode.
#include <filesystem>

#include "audio/middleware/osq_stm.h"
#include "audio/middleware/tests/talk_rig.h"
#include "base/files/VolumeXAF.h"
#include "base/files/tests/FilesTest.h"
#include "base/files/tools/XafWriter.h"

namespace brevo::test {
namespace {

using talktest::Find;

class PlayTest : public FilesTest {
 protected:
  // Plays the handle to its end on the manual clock; front left's samples.
  std::vector<s16> play(_osq_talk* h) {
    std::vector<s16> left;
    for (int i = 0; i < 2000 && !OSQT_IsCompleted(h); i++) {
      OSQM_ExecMain();
      while (OSQSTM_GetNumReading() > 0) OSQT_ExecFsSvr();
      std::vector<s16> mix(talktest::kFramesPerPass * vexa::kPortCount);
      vexa::RenderFrames(talktest::kFramesPerPass, mix.data());
      for (size_t k = 0; k < mix.size(); k += vexa::kPortCount) left.push_back(mix[k]);
    }
    EXPECT_EQ(OSQT_GetStat(h), OSQT_STAT_PLAYEND);
    return left;
  }

  vexatest::Rig m_platform;
  std::vector<u8> m_work = std::vector<u8>(talktest::kGameWork);
};

TEST_F(PlayTest, PlainAndArchiveVolumes) {
  const talktest::Bytes file = talktest::Encode(talktest::Osq(2), talktest::Tone(2, 6000));
  const osq_test::Decoded ref = talktest::Decode(file, 2);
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
  for (const std::string& path : {m_dir.file("tree/music/tone.osq"), std::string("snd:music/tone.osq")}) {
    ASSERT_TRUE(manager()->OSQT_StartFname(h, path.c_str())) << path;
    EXPECT_GE(Find(play(h), ref.ch[0]), 0) << path;
  }
  EXPECT_FALSE(manager()->OSQT_StartFname(h, "snd:music/none.osq"));
  EXPECT_FALSE(manager()->OSQT_StartFname(h, "nowhere:music/tone.osq"));
  OSQT_Destroy(h);
  EXPECT_EQ(manager()->unregisterVolume("snd"), volume);
  VolumeXAF::destroy(volume);
}

}  // namespace
}  // namespace brevo::test
