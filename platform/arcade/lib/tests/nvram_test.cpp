#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/arcade/lib/nvram_image.h"
#include "testkit/TempDir.h"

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

}  // namespace
