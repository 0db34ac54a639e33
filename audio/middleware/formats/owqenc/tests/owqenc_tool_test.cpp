// The owqenc command: writes what the library writes; refuses what the
// format cannot carry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "audio/middleware/formats/owqenc/owqenc.h"
#include "audio/middleware/formats/tests/pcm_writers.h"
#include "testkit/TempDir.h"

namespace owqenc_tool_test {

namespace {

using Bytes = std::vector<u8>;

// Turns the wait status into the exit code, so tests can tell 1 from 2; -1 means there was no
// normal exit.
int RunShell(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened reads as empty, so a comparison with real output fails.
Bytes Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Two slowly modulated tones that depend only on the index; the sum stays within 7900, inside 16
// bits.
std::vector<s16> Speechlike(s32 n) {
  std::vector<s16> s((size_t)n);
  for (s32 i = 0; i < n; i++)
    s[(size_t)i] = (s16)(7000 * std::sin(i * 0.05) * std::sin(i * 0.0013) + 900 * std::sin(i * 0.9));
  return s;
}

}  // namespace

TEST(OwqEncTool, WritesWhatTheLibraryWrites) {
  vrtest::TempDir dir;
  const std::vector<s16> pcm = Speechlike(5000);
  const std::string wav = dir.write("in.wav", osq_test::wavFile({22050, 1, 16}, osq_test::le16Bytes(pcm)));
  const std::string out = dir.file("out.owq");
  // The tool takes the argument after -v as its value at once, so -20 is not mistaken for an
  // option.
  ASSERT_EQ(RunShell("'" + std::string(OWQENC_PATH) + "' -b 48 -v -20 '" + wav + "' '" + out + "' > /dev/null"), 0);
  owqenc::Params p;
  p.sfreq = 22050;
  p.kbps = 48;
  p.has_volume = true;
  p.volume = -20;
  Bytes lib, again;
  std::string error;
  ASSERT_TRUE(owqenc::encode(p, pcm.data(), (s32)pcm.size(), lib, error)) << error;
  ASSERT_TRUE(owqenc::encode(p, pcm.data(), (s32)pcm.size(), again, error)) << error;
  EXPECT_EQ(lib, again) << "the same input gives the same bytes";
  // Also shows that the tool passes its options and the WAV rate on to the encoder, since the
  // library got them directly.
  EXPECT_EQ(Slurp(out), lib);
  // The end block closes the stream.
  ASSERT_GE(lib.size(), 4u);
  EXPECT_EQ(Bytes(lib.end() - 4, lib.end()), (Bytes{0x80, 0x01, 0x00, 0x0C}));

  // The same bytes labelled as two channels: the data is usable, only the channel count is
  // refused.
  const std::string stereo = dir.write("st.wav", osq_test::wavFile({22050, 2, 16}, osq_test::le16Bytes(pcm)));
  EXPECT_EQ(RunShell("'" + std::string(OWQENC_PATH) + "' '" + stereo + "' '" + out + "' 2> /dev/null"), 1);
  const std::string fast = dir.write("fast.wav", osq_test::wavFile({44100, 1, 16}, osq_test::le16Bytes(pcm)));
  EXPECT_EQ(RunShell("'" + std::string(OWQENC_PATH) + "' '" + fast + "' '" + out + "' 2> /dev/null"), 1);
  // 65 lies between table rates and is refused, not rounded; this is status 1, while missing file
  // names below give 2.
  EXPECT_EQ(RunShell("'" + std::string(OWQENC_PATH) + "' -b 65 '" + wav + "' '" + out + "' 2> /dev/null"), 1);
  EXPECT_EQ(RunShell("'" + std::string(OWQENC_PATH) + "' 2> /dev/null"), 2);
}

}  // namespace owqenc_tool_test
