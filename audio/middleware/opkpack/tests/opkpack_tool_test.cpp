/*
 * Runs the built packer through a shell in a temporary directory and checks its exit status, its
 * two output streams and the archive it leaves. The fixture captures both streams in files and
 * reads them back after each run. One test compares the archive byte for byte with what the
 * library call writes from the same inputs; the other covers bad arguments and a missing input.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio/middleware/opkpack/opkpack.h"
#include "audio/middleware/tests/fs_fixture.h"

namespace opkpack_tool_test {

namespace {

std::string Slurp(const std::string& path) {
  std::string text;
  FILE* fp = std::fopen(path.c_str(), "rb");
  if (fp == nullptr) return text;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, fp)) > 0;) text.append(buf, n);
  std::fclose(fp);
  return text;
}

class OpkpackTool : public ::testing::Test {
 protected:
  int Run(const std::string& args) {
    int status = std::system(
        ("cd '" + dir.path() + "' && '" + std::string(OPKPACK_PATH) + "' " + args + " > out.txt 2> err.txt").c_str());
    out = Slurp(dir.file("out.txt"));
    err = Slurp(dir.file("err.txt"));
    // A process ended by a signal has no exit status and gives -1, which matches none of the
    // expected codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  TempDir dir;
  std::string out, err;
};

TEST_F(OpkpackTool, PacksAsTheLibraryDoes) {
  dir.write("a", vrtest::sectorPattern(5000));
  dir.write("b", vrtest::sectorPattern(2048));
  for (opk::Mode mode : {opk::MODE_NORMAL, opk::MODE_LONG}) {
    const char* flag = mode == opk::MODE_LONG ? "-l " : "";
    ASSERT_EQ(Run(std::string(flag) + "t.opk a b"), 0) << err;
    // One sector of table, three for 5000 bytes and one for 2048 make 5 * 2048 = 10240 in either
    // mode.
    EXPECT_EQ(out, "t.opk: 2 files, 10240 bytes\n");
    std::string error;
    ASSERT_TRUE(opk::pack({dir.file("a"), dir.file("b")}, mode, dir.file("lib.opk"), error)) << error;
    EXPECT_EQ(Slurp(dir.file("t.opk")), Slurp(dir.file("lib.opk")));
  }
}

TEST_F(OpkpackTool, RefusesBadUsageAndMissingFiles) {
  EXPECT_EQ(Run(""), 2);
  EXPECT_EQ(err, "usage: opkpack [-l] <output.opk> <input>...\n");
  EXPECT_EQ(Run("t.opk missing"), 1);
  EXPECT_EQ(err, "[opkpack] err: cannot read missing\n");
  // An empty string also stands for a file that cannot be opened.
  EXPECT_EQ(Slurp(dir.file("t.opk")), "");
}

}  // namespace

}  // namespace opkpack_tool_test
