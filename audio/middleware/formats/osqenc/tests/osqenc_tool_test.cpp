/*
 * Runs the built encoder program through the shell and compares its exit status, output text and
 * written file with what is expected. The fixture owns a temporary directory that holds the
 * inputs, the results and the captured stdout and stderr. One test holds the tool's file against a
 * direct library call with the same settings; the other walks through refused command lines.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/middleware/formats/osqenc/osqenc.h"
#include "audio/middleware/formats/tests/pcm_writers.h"
#include "testkit/TempDir.h"

namespace osqenc_tool_test {

namespace {

using Bytes = std::vector<u8>;

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

std::string slurp(const std::string& path) {
  std::string text;
  FILE* fp = std::fopen(path.c_str(), "rb");
  if (fp == nullptr) return text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) text.append(buf, n);
  std::fclose(fp);
  return text;
}

class OsqencTool : public ::testing::Test {
 protected:
  // Paths are put in single quotes for the shell, while args goes in as it stands, so callers
  // quote their own file names. Each run overwrites the two capture files, which are therefore
  // read back before returning.
  ToolRun run(const std::string& args) {
    const std::string out = dir.file("stdout"), err = dir.file("stderr");
    const int status =
        std::system(("'" + std::string(OSQENC_PATH) + "' " + args + " > '" + out + "' 2> '" + err + "'").c_str());
    // A program ended by a signal gives -1, which no test expects as a status.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
  }
  std::string write(const std::string& name, const Bytes& bytes) {
    const std::string path = dir.file(name);
    FILE* fp = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), fp);
    std::fclose(fp);
    return path;
  }
  vrtest::TempDir dir;
};

TEST_F(OsqencTool, EncodesAWavAsTheLibraryDoes) {
  ASSERT_FALSE(dir.path().empty());
  const std::vector<s16> pcm = osq_test::sweep(44100, 2, 1000, 100, 3000, 20000);
  const std::string wav = write("in.wav", osq_test::wavFile({44100, 2, 16}, osq_test::le16Bytes(pcm)));
  const std::string osq = dir.file("out.osq");
  const ToolRun r = run("-k abc -i voice -v -20 -p -15,15 -L 0:992 '" + wav + "' '" + osq + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");

  // These are the settings of the command line above, set by hand. Layout, cut-off and rate keep
  // their defaults, and the default 44100 is also the WAV's rate.
  osqenc::Params p;
  p.nch = 2;
  p.flags = 8;
  p.key = "abc";
  std::memcpy(p.data_id, "voice", 5);
  p.volume = -20;
  p.pan[0] = -15;
  p.pan[1] = 15;
  p.loop = true;
  // 992 is 31 blocks of 32 samples, the last block boundary within the 1000 frames; loop_start
  // stays at its default 0.
  p.loop_end = 992;
  Bytes expected;
  std::string error;
  ASSERT_TRUE(osqenc::encode(p, pcm.data(), 1000, expected, error));
  EXPECT_EQ(r.out, osq + ": 44100 Hz, 2 ch, 1000 samples, " + std::to_string(expected.size()) + " bytes\n");
  const std::string got = slurp(osq);
  EXPECT_EQ(Bytes(got.begin(), got.end()), expected);
}

TEST_F(OsqencTool, RefusalsAndTheirExitStatus) {
  ASSERT_FALSE(dir.path().empty());
  const std::string wav = write("in.wav", osq_test::wavFile({22050, 1, 8}, Bytes(100, 128)));
  const std::string text = write("text.wav", Bytes(100, 'x'));
  const std::string out = dir.file("out.osq");
  // The rows follow the tool's order of work: bad usage gives 2, then failures to read, parse,
  // encode and write give 1. In the loop row only the start, 10, is off a block boundary, since 64
  // is two blocks.
  struct {
    std::string args;
    int status;
    std::string err;
  } rows[] = {
      {"", 2, "usage: osqenc"},
      {"-l 5 '" + wav + "' '" + out + "'", 2, "usage: osqenc"},
      {"-x '" + wav + "' '" + out + "'", 2, "usage: osqenc"},
      {"'" + dir.file("none.wav") + "' '" + out + "'", 1, "[osqenc] err: cannot read " + dir.file("none.wav")},
      {"'" + text + "' '" + out + "'", 1,
       "[osqenc] err: not a WAV file of 16-bit, 8-bit or 4-bit PCM in 1 or 2 channels: " + text},
      {"-L 10:64 '" + wav + "' '" + out + "'", 1,
       "[osqenc] err: the loop must start and end on a block boundary (a multiple of 32 samples)"},
      {"-l 3 -t '" + wav + "' '" + out + "'", 1, "[osqenc] err: scrambled streams need layout 4"},
      {"'" + wav + "' '" + dir.file("no/such/dir.osq") + "'", 1,
       "[osqenc] err: cannot write " + dir.file("no/such/dir.osq")},
  };
  for (auto& row : rows) {
    const ToolRun r = run(row.args);
    EXPECT_EQ(r.status, row.status) << row.args;
    // rfind with position 0 can match only at the start, so this is a prefix test; the usage text
    // and line ends after the prefix are not compared.
    EXPECT_EQ(r.err.rfind(row.err, 0), 0u) << row.args << ": " << r.err;
    EXPECT_EQ(r.out, "") << row.args;
  }
}

}  // namespace

}  // namespace osqenc_tool_test
