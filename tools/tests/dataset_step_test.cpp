// The data set's build step (cmake/DataSetStep.cmake) on a small recipe in a
// project of its own: after a bank is deleted, truncated or changed, the
// next build writes it again, and a build with the set intact writes
// nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "testkit/RunTool.h"
#include "testkit/TempDir.h"

namespace dataset_step_test {

namespace {

namespace fs = std::filesystem;

std::vector<unsigned char> bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(DataSetStep, AMissingOrChangedBankIsWrittenAgainByTheNextBuild) {
  vrtest::TempDir dir("dataset_step");
  dir.write("src/recipes/dataset.txt", bytes("bank bank_a.xaf\ntext a/one.txt one\nend\n"
                                             "bank bank_b.xaf\ntext b/two.txt two\nend\n"
                                             "text top.txt top\n"));
  // The inner CMake, not this test, expands the ${...} variables. NONE spares the project a
  // compiler check, and the source directory can stand in for the faces because the recipe has no
  // font line.
  dir.write("src/CMakeLists.txt",
            bytes("cmake_minimum_required(VERSION 3.25)\nproject(step NONE)\n"
                  "include(" +
                  std::string(VR_DATASET_STEP) + ")\n" + "vr_dataset_step(TARGET set GENERATOR " +
                  std::string(VRDATASET_PATH) +
                  " RECIPES ${CMAKE_SOURCE_DIR}/recipes FACES ${CMAKE_SOURCE_DIR} OUT ${CMAKE_BINARY_DIR}/out)\n"));
  std::string output;
  // Configured once only: the cases below run just the build, so the build itself has to notice
  // the damage.
  ASSERT_EQ(vrtest::runTool(VR_CMAKE_PATH,
                            "-G Ninja -DCMAKE_MAKE_PROGRAM=" + std::string(VR_NINJA_PATH) + " -S " + dir.file("src") +
                                " -B " + dir.file("build"),
                            &output),
            0)
      << output;
  const std::string build = "--build " + dir.file("build");
  ASSERT_EQ(vrtest::runTool(VR_CMAKE_PATH, build, &output), 0) << output;
  const std::string out = dir.file("build/out/");
  const std::vector<std::string> files = {"data/bank_a.xaf", "data/bank_b.xaf", "top.txt"};
  // The first build's bytes are the reference for every case. An empty one would make the
  // comparisons below worthless, so the test stops there.
  std::vector<std::vector<unsigned char>> written;
  for (const std::string& file : files) {
    written.push_back(vrtest::readFile(out + file));
    ASSERT_FALSE(written.back().empty()) << file;
  }

  // The cases share one build tree and run in order, each starting from the set the build before
  // it left. The bank changed in place keeps its length, written[1] being bank_b.xaf's bytes, so
  // its size alone does not give it away.
  struct Case {
    const char* what;
    std::function<void()> harm;
    bool writes;
  } const cases[] = {
      {"nothing changed", [] {}, false},
      {"a bank deleted", [&] { fs::remove(out + "data/bank_a.xaf"); }, true},
      {"a bank truncated", [&] { fs::resize_file(out + "data/bank_b.xaf", 1000); }, true},
      {"a bank changed in place",
       [&] { dir.write("build/out/data/bank_b.xaf", std::vector<unsigned char>(written[1].size(), 0)); }, true},
      {"a file outside the banks deleted", [&] { fs::remove(out + "top.txt"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.harm();
    // A failed build ends the test, since the next case would start from a damaged set.
    ASSERT_EQ(vrtest::runTool(VR_CMAKE_PATH, build, &output), 0) << output;
    // Checked both ways: the message must appear after damage and stay away when nothing changed.
    EXPECT_EQ(output.find("Writing the data set") != std::string::npos, c.writes) << output;
    // All three files are compared, not just the harmed one. EXPECT_TRUE on == keeps a failure
    // from printing whole archives.
    for (size_t i = 0; i < files.size(); ++i) EXPECT_TRUE(vrtest::readFile(out + files[i]) == written[i]) << files[i];
  }
}

}  // namespace

}  // namespace dataset_step_test
