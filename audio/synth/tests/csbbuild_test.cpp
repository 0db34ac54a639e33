// The manifest and the csbbuild command: what they write, and their errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "audio/middleware/formats/tests/pcm_writers.h"
#include "audio/synth/csbbuild/csbbuild.h"
#include "testkit/ChildProcess.h"
#include "testkit/TempDir.h"

namespace csbbuild_test {

namespace {

std::vector<u8> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Order matters in places: a part belongs to the control synth before it, and a curve to the part
// before it. Group numbers are not tied to order, as beep uses assign 1 and param 1 ahead of the
// lines that define those groups.
constexpr const char* kManifest = R"(# every statement once
version 0x5200
memory beep tone 440 100 48000 1 loop 10 90 assign 1 param 1
memory wide wav wide.wav volume 0x8000 priority 3
stream music 2
random either beep wide
control engine 0x10000
part beep 0 50 1
curve 1 65536:25:-100 0:50:0
part wide 40 100 0
cue 0 beep
cue 1 wide
cue 2 either
cue 3 engine
cue 255 none
assign 0 4 10
param 1 1 0
output 46341 46341 0 0 0 0 0 0 0 0 0 0 0 0 0 0
envelope -12000 -1200 -12000 -12000 0 -6000
)";

// Interleaved stereo, 50 frames at 24000 Hz. The tests write it to wide.wav and the first also
// compares it with what the parser read back.
std::vector<s16> WideSamples() { return csbbuild::tone(220, 50, 24000, 2); }

TEST(CsbManifest, EveryStatementReachesTheSheet) {
  vrtest::TempDir dir;
  std::vector<u8> wav = osq_test::wavFile({24000, 2}, osq_test::le16Bytes(WideSamples()));
  dir.write("wide.wav", wav);
  // The directory passed to parseManifest is where wide.wav is looked up, so the file has to be
  // written before parsing.
  csbbuild::Sheet s;
  std::string error;
  ASSERT_TRUE(csbbuild::parseManifest(kManifest, dir.file(""), s, error)) << error;
  EXPECT_EQ(s.version, 0x5200u);
  // Synths keep the order of their statements: beep 0, wide 1, music 2, either 3, engine 4. The
  // size is asserted first because the checks below index into the vector.
  ASSERT_EQ(s.synths.size(), 5u);
  EXPECT_EQ(s.synths[0].samples, csbbuild::tone(440, 100, 48000, 1));
  EXPECT_EQ(s.synths[0].loopEnd, 90u);
  EXPECT_EQ(s.synths[0].assignGroup, 1);
  EXPECT_EQ(s.synths[1].samples, WideSamples());
  EXPECT_EQ(s.synths[1].channels, 2);
  EXPECT_EQ(s.synths[1].rate, 24000);
  EXPECT_EQ(s.synths[1].volume, 0x8000u);
  EXPECT_EQ(s.synths[2].kind, csb::kStreamSynth);
  // Names have become indexes by now: beep and wide are 0 and 1.
  EXPECT_EQ(s.synths[3].choices, (std::vector<s32>{0, 1}));
  ASSERT_EQ(s.synths[4].parts.size(), 2u);
  ASSERT_EQ(s.synths[4].parts[0].curves.size(), 1u);
  EXPECT_EQ(s.synths[4].parts[0].curves[0].points[0].slope, -100);
  ASSERT_EQ(s.cues.size(), 5u);
  EXPECT_EQ(s.cues[4].id, 255u);
  // The word none is stored as -1, the value for a cue without a synth.
  EXPECT_EQ(s.cues[4].synth, -1);
  EXPECT_EQ(s.assignGroups.size(), 1u);
  EXPECT_EQ(s.paramGroups.size(), 1u);
  EXPECT_EQ(s.outputs[0][1], 46341u);
  EXPECT_EQ(s.envelopes[0][5], -6000);
}

TEST(CsbManifest, ErrorsNameTheLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"cue 0 nothing", "line 1: no synth named 'nothing'"},
      {"\ncue 256 none", "line 2: '256' is not a number in 0..255"},
      {"memory a tone 440 10 48000 3", "line 1: '3' is not a number in 1..2"},
      {"memory a tone 440 10 48000 1\nmemory a tone 440 10 48000 1", "line 2: synth 'a' named twice"},
      {"memory a wav missing.wav", "line 1: cannot open './missing.wav'"},
      {"part a 0 1 0", "line 1: 'part' follows a control synth"},
      {"envelope 1 2 3", "line 1: missing value after '3'"},
      {"assign 0 0 0 0", "line 1: unexpected '0'"},
      {"play 0", "line 1: unknown statement 'play'"},
  };
  for (const auto& c : cases) {
    csbbuild::Sheet s;
    std::string error;
    // The directory is "." here, which gives the './' in front of the missing file's name.
    EXPECT_FALSE(csbbuild::parseManifest(c.text, ".", s, error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

struct ToolRun {
  int status;
  std::string out, err;
};

// Runs the real program as a child process, with CSBBUILD_PATH supplied by the build, and waits
// for it to exit before collecting its output.
ToolRun Tool(const std::vector<std::string>& args) {
  vrtest::ChildProcess p(CSBBUILD_PATH, args, {}, {});
  int status = p.waitExit(100);
  return {status, p.output(), p.errors()};
}

TEST(CsbBuildTool, WritesTheFileTheLibraryWrites) {
  vrtest::TempDir dir;
  std::vector<u8> wav = osq_test::wavFile({24000, 2}, osq_test::le16Bytes(WideSamples()));
  dir.write("wide.wav", wav);
  dir.write("sheet.txt", Bytes(kManifest));
  // The tool is given no separate directory for samples, so it has to find wide.wav from the
  // manifest's own path.
  ToolRun r = Tool({dir.file("sheet.txt"), dir.file("sheet.csb")});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<u8> bytes = vrtest::readFile(dir.file("sheet.csb"));
  EXPECT_EQ(r.out, dir.file("sheet.csb") + ": 5 cues, 5 synths, " + std::to_string(bytes.size()) + " bytes\n");

  csbbuild::Sheet s;
  std::string error;
  ASSERT_TRUE(csbbuild::parseManifest(kManifest, dir.file(""), s, error));
  std::vector<u8> expected;
  ASSERT_TRUE(csbbuild::build(s, expected, error));
  // The expected bytes come from the same manifest, parsed and built inside the test, so the
  // command may add nothing of its own to the file.
  EXPECT_EQ(bytes, expected);
}

TEST(CsbBuildTool, ReportsErrorsAndWritesNothing) {
  vrtest::TempDir dir;
  dir.write("bad.txt", Bytes("cue 0 ghost\n"));
  ToolRun r = Tool({dir.file("bad.txt"), dir.file("out.csb")});
  // A manifest that cannot be used exits with 1, while wrong arguments, as in the second run, exit
  // with 2 and print the usage line.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "csbbuild: " + dir.file("bad.txt") + ": line 1: no synth named 'ghost'\n");
  EXPECT_TRUE(vrtest::readFile(dir.file("out.csb")).empty());
  r = Tool({});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "usage: csbbuild MANIFEST OUTPUT.csb\n");
}

}  // namespace

}  // namespace csbbuild_test
