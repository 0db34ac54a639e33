// The osqplay tool: a stream into the WAV sink, the null sink, and a file
// that does not open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "audio/middleware/tests/playback_rig.h"
#include "audio/middleware/tests/talk_rig.h"

namespace osqplay_test {

using namespace talktest;

namespace {

int RunShell(const std::string& command) {
  // std::system returns a wait status, whose exit code is valid only after a normal exit. A tool
  // killed by a signal gives -1, which matches none of the codes expected below.
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Slurp(const std::string& path) {
  // A file that cannot be opened reads as an empty string, so the searches in it fail and no
  // exception is thrown.
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::string kTool = "'" + std::string(OSQPLAY_PATH) + "'";

}  // namespace

TEST(OsqPlay, PlaysIntoTheWavSinkAsDecoded) {
  vrtest::TempDir dir;
  const Bytes file = Encode(Osq(2), Tone(2, 12000));
  const std::string in = dir.write("tone.osq", file);
  const std::string wav = dir.file("out.wav");
  const std::string out = dir.file("out.txt");
  ASSERT_EQ(RunShell(kTool + " --wav '" + wav + "' '" + in + "' > '" + out + "'"), 0) << Slurp(out);
  EXPECT_NE(Slurp(out).find("12000 samples of 2 channels at 48000 Hz"), std::string::npos) << Slurp(out);
  // The reference decode runs in this process, apart from the tool's, so it needs the decoder
  // library set up around it.
  OSQB_Init();
  const osq_test::Decoded ref = Decode(file, 2);
  OSQB_Finish();
  const std::vector<u8> bytes = playtest::ReadFile(wav);
  // The sink may write other samples before the sound, so the decoded channel is searched for. The
  // second channel must lie at the same offset, or the two would be out of step.
  const long at = Find(playtest::WavChannel(bytes, 0), ref.ch[0]);
  EXPECT_GE(at, 0);
  EXPECT_EQ(Find(playtest::WavChannel(bytes, 1), ref.ch[1]), at);
  EXPECT_EQ(RunShell(kTool + " '" + in + "' > /dev/null"), 0) << "the null sink";
}

TEST(OsqPlay, FailsWithTheKitsMessages) {
  vrtest::TempDir dir;
  const std::string err = dir.file("err.txt");
  // Exit code 1 stands for a file that cannot be opened or decoded, and 2 for a call without a
  // file.
  EXPECT_EQ(RunShell(kTool + " '" + dir.file("none.osq") + "' 2> '" + err + "'"), 1);
  EXPECT_NE(Slurp(err).find("can't open " + dir.file("none.osq")), std::string::npos) << Slurp(err);
  const std::string junk = dir.write("junk.osq", std::vector<u8>(4096, 0x41));
  // The shell truncates the error file on each run, so the text found below comes from this run
  // alone.
  EXPECT_EQ(RunShell(kTool + " '" + junk + "' 2> '" + err + "'"), 1);
  EXPECT_NE(Slurp(err).find("Can not decode this file format."), std::string::npos) << Slurp(err);
  EXPECT_EQ(RunShell(kTool + " 2> /dev/null"), 2);
}

}  // namespace osqplay_test
