/*
 * Runs the osq_stmcat program through the shell and checks its exit code, its standard output
 * against the input file, and its error text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "audio/middleware/tests/fs_fixture.h"

namespace stmcat_test {

namespace {

// Gives -1 when the command did not exit normally, which no real exit code (0 to 255) can match.
int RunShell(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(OsqStmCat, OutputIsTheFileByteForByte) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  // The sizes sit on both sides of a 2048-byte sector: 2049 takes a second sector of which one
  // byte may come out, without padding.
  for (size_t size : {size_t{0}, size_t{1}, size_t{2047}, size_t{2048}, size_t{2049}, size_t{5} << 20}) {
    std::string in = dir.write("in_" + std::to_string(size), vrtest::sectorPattern(size));
    std::string out = dir.file("out_" + std::to_string(size));
    ASSERT_EQ(RunShell("'" + std::string(OSQ_STMCAT_PATH) + "' '" + in + "' > '" + out + "'"), 0) << size;
    EXPECT_EQ(RunShell("cmp '" + in + "' '" + out + "'"), 0) << size;
  }
}

TEST(OsqStmCat, MissingFileFailsWithAMessage) {
  TempDir dir;
  std::string err = dir.file("err.txt");
  EXPECT_EQ(RunShell("'" + std::string(OSQ_STMCAT_PATH) + "' '" + dir.file("none") + "' > /dev/null 2> '" + err + "'"),
            1);
  FILE* fp = std::fopen(err.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  char line[512] = {};
  // A line longer than the buffer arrives in pieces, which appending joins again.
  std::string text;
  while (std::fgets(line, sizeof line, fp)) text += line;
  std::fclose(fp);
  EXPECT_NE(text.find("[osq_stmcat] err: E05072801 osqstmf_stat_exec: can't open " + dir.file("none")),
            std::string::npos)
      << text;
}

}  // namespace

}  // namespace stmcat_test
