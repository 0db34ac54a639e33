// The mfobuild command: what it writes and prints for a good face, and its
// errors with their exit status.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/text/tesmir/tools/BdfFace.h"
#include "engine/text/tesmir/tools/tests/FontFixtures.h"
#include "testkit/ChildProcess.h"
#include "testkit/TempDir.h"

namespace mfobuild_test {

namespace {

using Bytes = std::vector<u8>;

// Runs the built command as a child process on files in a temporary directory and checks its exit
// status, both output streams and the file it writes. The success test also builds the font in
// this process from the same text and expects identical bytes, so it covers the command's own work
// of reading arguments and choosing defaults. The face gives no FONT_ASCENT or FONT_DESCENT, which
// leaves them to its bounding box.
const char kFace[] =
    "STARTFONT 2.1\n"
    "FONT two\n"
    "SIZE 8 75 75\n"
    "FONTBOUNDINGBOX 4 6 0 -1\n"
    "STARTCHAR A\nENCODING 65\nDWIDTH 5 0\nBBX 4 5 0 0\nBITMAP\n60\n90\nF0\n90\n90\nENDCHAR\n"
    "STARTCHAR V\nENCODING 86\nDWIDTH 5 0\nBBX 4 5 0 0\nBITMAP\n90\n90\n90\n60\n60\nENDCHAR\n"
    "ENDFONT\n";

struct ToolRun {
  int status;
  std::string out, err;
};

// The wait comes before the two streams are taken, so that they hold what the run printed up to
// its end.
ToolRun tool(const std::vector<std::string>& args) {
  vrtest::ChildProcess p(MFOBUILD_PATH, args, {}, {});
  const int status = p.waitExit(300);
  return {status, p.output(), p.errors()};
}

// The stream is a temporary, destroyed at the end of the statement, so the text is flushed and the
// file closed before the tool starts.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A file that can not be opened gives an empty vector, which then fails the caller's comparison or
// load.
Bytes readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(Mfobuild, WritesTheFontTheBuilderMakes) {
  vrtest::TempDir dir("mfobuild");
  writeText(dir.file("two.bdf"), kFace);
  writeText(dir.file("pairs.txt"), "# A V\n65 86 -1\n");
  const std::string out = dir.file("small.mfz");
  const ToolRun run = tool({dir.file("two.bdf"), out, "--kerning", dir.file("pairs.txt"), "--page", "64"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Bytes file = readBytes(out);
  EXPECT_EQ(run.out,
            out + ": " + std::to_string(file.size()) + " bytes, 2 glyphs, 1 kerning pairs, 1 pages of 64 x 64\n");
  EXPECT_EQ(run.err, "");

  // The same font as the library makes from the same face and options.
  ov::mfo::Face face;
  std::string error;
  ASSERT_TRUE(ov::mfo::readBdf(kFace, &face, &error)) << error;
  // "small" is what the tool must derive from small.mfz, 64 comes from --page, and the pair is 65
  // 86 from the list. Options not named here stay at their defaults on both sides.
  EXPECT_EQ(file, fonttest::fontBytes(face, fonttest::options("small", 64, {{'A', 'V', -1}}), true));
  tesmir::Database* font = fonttest::load(file);
  ASSERT_NE(font, nullptr);
  EXPECT_STREQ(font->name.c_str(), "small");
  EXPECT_EQ(font->getKerningAmount('A', 'V').get(), -1);
  font->destroy();

  // Here --name must win over the base name "plain". 0x56 is 86, the code of V, so A at 65 falls
  // below the range.
  const ToolRun plain = tool({dir.file("two.bdf"), dir.file("plain.mfo"), "--name", "named", "--first", "0x56"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  font = fonttest::load(readBytes(dir.file("plain.mfo")));
  ASSERT_NE(font, nullptr);
  EXPECT_STREQ(font->name.c_str(), "named");
  EXPECT_EQ(font->glyph_cnt, 1) << "only V from 0x56 on";
  font->destroy();
}

TEST(Mfobuild, ErrorsSayWhatIsWrong) {
  vrtest::TempDir dir("mfobuild");
  const std::string face = dir.file("two.bdf"), out = dir.file("o.mfz");
  writeText(face, kFace);
  writeText(dir.file("bad.bdf"), "FONT x\n");
  writeText(dir.file("bad.txt"), "65 86\n");
  // Status 1 goes with files that can not be read or written, 2 with bad arguments or content.
  // "--first 0x100" passes the option's own range and is refused only by the builder, and the
  // directory no/such is never made, so that run fails at the very end, when it opens its output.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string error;
  } cases[] = {
      {{}, 2, "mfobuild: a face and an output are needed"},
      {{face, dir.file("o.bin")}, 2, "mfobuild: the output must end in .mfo or .mfz"},
      {{face, out, "extra"}, 2, "mfobuild: one face and one output only: 'extra'"},
      {{face, out, "--bogus", "1"}, 2, "mfobuild: unknown option '--bogus'"},
      {{face, out, "--page"}, 2, "mfobuild: '--page' needs a value"},
      {{face, out, "--page", "0"}, 2, "mfobuild: --page takes a number of 1 to 8192, not '0'"},
      {{face, out, "--filter", "cubic"}, 2, "mfobuild: --filter takes nearest or linear"},
      {{dir.file("none.bdf"), out}, 1, "mfobuild: can not read " + dir.file("none.bdf")},
      {{dir.file("bad.bdf"), out},
       2,
       "mfobuild: " + dir.file("bad.bdf") + ": line 1: the text does not begin with STARTFONT"},
      {{face, out, "--kerning", dir.file("bad.txt")},
       2,
       "mfobuild: " + dir.file("bad.txt") + ": line 1: a pair is FIRST SECOND AMOUNT"},
      {{face, out, "--kerning", dir.file("none.txt")}, 1, "mfobuild: can not read " + dir.file("none.txt")},
      {{face, out, "--first", "0x100"}, 2, "mfobuild: " + face + ": the face has no glyph in U+0100..U+FFFF"},
      {{face, dir.file("no/such/o.mfz")}, 1, "mfobuild: can not write " + dir.file("no/such/o.mfz")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const ToolRun run = tool(c.args);
    EXPECT_EQ(run.status, c.status);
    // Only the beginning is compared, because an argument error is followed by the usage text.
    EXPECT_EQ(run.err.rfind(c.error, 0), 0u) << run.err;
    // The summary line is printed only after the file is written, so a failed run must leave
    // standard output empty.
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace

}  // namespace mfobuild_test
