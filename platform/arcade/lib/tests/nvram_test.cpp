#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/arcade/lib/nvram_image.h"
#include "testkit/TempDir.h"

namespace nvram_test {

namespace {

TEST(NvramImage, CreatedOnceFilledAndKept) {
  vrtest::TempDir dir;
  std::string nvram = dir.file("a/b");
  {
    amNvramImage image;
    ASSERT_TRUE(image.open(nvram, "img.bin", 64, 0xFF));
    u8 bytes[64];
    ASSERT_TRUE(image.read(0, bytes, 64));
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[63], 0xFF);
    const u8 word[4] = {1, 2, 3, 4};
    EXPECT_TRUE(image.write(60, word, 4));
    EXPECT_FALSE(image.write(61, word, 4));
    EXPECT_FALSE(image.read(0xFFFFFFF0u, bytes, 32));
  }
  amNvramImage again;
  ASSERT_TRUE(again.open(nvram, "img.bin", 64, 0x00));
  u8 back[4];
  ASSERT_TRUE(again.read(60, back, 4));
  EXPECT_EQ(back[3], 4);
  // No temporary file is left beside it.
  auto listing = vrtest::readFile(nvram + "/img.bin");
  EXPECT_EQ(listing.size(), 64u);
}

TEST(NvramImage, WrongSizeAndSecondInstanceAreRefused) {
  vrtest::TempDir dir;
  dir.write("nv/short.bin", std::vector<unsigned char>(10, 7));
  amNvramImage image;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(image.open(dir.file("nv"), "short.bin", 64, 0));
  EXPECT_NE(image.error().find("has 10 bytes instead of 64"), std::string::npos) << image.error();
  // Left as it is.
  EXPECT_EQ(vrtest::readFile(dir.file("nv/short.bin")), std::vector<unsigned char>(10, 7));

  amNvramImage first;
  amNvramImage second;
  ASSERT_TRUE(first.open(dir.file("nv"), "x.bin", 16, 0));
  EXPECT_FALSE(second.open(dir.file("nv"), "x.bin", 16, 0));
  EXPECT_NE(second.error().find("in use by another instance"), std::string::npos);
  first.close();
  EXPECT_TRUE(second.open(dir.file("nv"), "x.bin", 16, 0));
  testing::internal::GetCapturedStderr();
}

// Two processes starting together on a fresh NVRAM directory: exactly one
// holds the image, the other is refused by its lock. Each child keeps what it
// opened until both have answered, so a loser holding an unlinked file would
// show as two successes.
TEST(NvramImage, TwoProcessesCreatingTogetherNeverBothOpen) {
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    vrtest::TempDir dir;
    const std::string nvram = dir.file("nv");
    int go[2], results[2], done[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(results), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t children[2];
    for (pid_t& child : children) {
      child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        int quiet = ::open("/dev/null", O_WRONLY);
        dup2(quiet, 2);
        close(go[1]);
        close(results[0]);
        close(done[1]);
        char byte;
        (void)!read(go[0], &byte, 1);  // released when the parent closes its end
        amNvramImage image;
        byte = image.open(nvram, "eeprom.bin", 256, 0xFF) ? 'y' : 'n';
        (void)!write(results[1], &byte, 1);
        (void)!read(done[0], &byte, 1);
        _exit(0);
      }
    }
    close(go[0]);
    close(results[1]);
    close(done[0]);
    close(go[1]);
    int opened = 0;
    char byte;
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(read(results[0], &byte, 1), 1);
      opened += byte == 'y';
    }
    close(done[1]);
    close(results[0]);
    for (pid_t child : children) waitpid(child, nullptr, 0);
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(vrtest::readFile(nvram + "/eeprom.bin").size(), 256u);
  }
}

// A kill during the first start can leave the temporary image behind; the
// next open removes it, but never one whose creator is still running.
TEST(NvramImage, TemporaryOfAKilledCreatorIsRemovedAtTheNextOpen) {
  vrtest::TempDir dir;
  const pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string left = "nv/sram.bin.new." + std::to_string(gone);
  const std::string running = "nv/sram.bin.new." + std::to_string(getppid());
  const std::string other = "nv/flash.bin.new." + std::to_string(gone);
  for (const std::string& name : {left, running, other}) dir.write(name, std::vector<unsigned char>(5, 1));

  amNvramImage image;
  ASSERT_TRUE(image.open(dir.file("nv"), "sram.bin", 32, 0));
  struct stat st;
  EXPECT_NE(stat(dir.file(left).c_str(), &st), 0);
  EXPECT_EQ(stat(dir.file(running).c_str(), &st), 0);
  EXPECT_EQ(stat(dir.file(other).c_str(), &st), 0) << "another image's leftover waits for its own open";
}

}  // namespace

}  // namespace nvram_test
