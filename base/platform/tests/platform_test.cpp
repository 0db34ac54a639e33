/*
 * Exercises the platform layer from outside: memory calls, the recursive lock, diagnosis reports,
 * the debug region stack and the printf family, comparing return values and captured output with
 * exact expected results. The diagnosis handler and the region stack belong to the whole process,
 * so tests that change them run on the PlatformState fixture, whose TearDown puts both back. The
 * death test instead changes the handler inside a child process.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "base/platform/Platform.h"
#include "base/platform/DiagnosisRepeats.h"
#include "testkit/CaptureOutput.h"

// Huge requests must come back as null, not abort the sanitizer build.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

using vud::Platform;

namespace {

using vrtest::captureStderr;
using vrtest::captureStdout;

// Resets process-wide platform state a test may have changed.
struct PlatformState : testing::Test {
  void TearDown() override {
    Platform::setDiagnosisHandler(nullptr);
    // DebugRegionOverflowAndUnderflow leaves the depth at -1; without this reset a later test
    // would start from there.
    vud::g_regStack.slDepth = 0;
  }
};

TEST(PlatformMemory, BlocksAreSixteenByteAligned) {
  // The sizes lie on both sides of the 16-byte step, and filling each block whole lets a sanitizer
  // build notice one shorter than asked for.
  for (size_t size : {size_t{1}, size_t{3}, size_t{16}, size_t{17}, size_t{1000}, size_t{1} << 20}) {
    void* p = Platform::raw_malloc(size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << size;
    std::memset(p, 0xAB, size);
    Platform::raw_free(p);
  }
  void* p = Platform::raw_memalign(256, 10);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 256, 0u);
  Platform::raw_free(p);
  Platform::raw_free(nullptr);

  // Small needs an alignment of only 1, so a multiple of 16 here has to come from operator new
  // itself.
  struct Small { char c; };
  auto* obj = new Small{1};
  EXPECT_EQ(reinterpret_cast<uintptr_t>(obj) % 16, 0u);
  delete obj;
}

TEST(PlatformMemory, ReallocKeepsContents) {
  auto* p = static_cast<unsigned char*>(Platform::raw_realloc(nullptr, 8));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(i);
  p = static_cast<unsigned char*>(Platform::raw_realloc(p, 4096));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p[i], i);
  Platform::raw_free(p);
}

TEST(PlatformMemory, ExhaustionGivesNullNotException) {
  // The volatile keeps the compiler from working out the size and judging or dropping the
  // allocations at build time.
  volatile size_t huge = size_t{1} << 50;  // far beyond any machine
  EXPECT_EQ(Platform::raw_malloc(huge), nullptr);
  char* a = new char[huge];
  EXPECT_EQ(a, nullptr);
  struct Big { char bytes[1 << 20]; };
  // 2^30 elements of 2^20 bytes make 2^50 bytes, which still fits size_t, so the request reaches
  // the allocator instead of failing while the size is computed.
  volatile size_t count = size_t{1} << 30;
  Big* b = new Big[count];
  EXPECT_EQ(b, nullptr);
  int* c = new (std::nothrow) int[huge / 4];
  EXPECT_EQ(c, nullptr);
}

TEST(PlatformMemory, FastMemCopyCopiesExactlyNBytes) {
  // The lengths fall just below, on and above 4 and 16, and the two long ones end in an odd tail
  // of 3 and 7 bytes.
  const size_t lengths[] = {0, 1, 3, 4, 15, 16, 17, 31, 4099, 65536 + 7};
  for (size_t n : lengths) {
    for (size_t dstOffset : {0, 1, 4, 8, 15}) {
      for (size_t srcOffset : {0, 3}) {
        std::vector<unsigned char> src(n + 32), dst(n + 64, 0xEE);
        for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<unsigned char>(i * 7 + 1);
        // Place the destination at a known alignment inside the vector.
        unsigned char* base = dst.data() + ((16 - reinterpret_cast<uintptr_t>(dst.data()) % 16) % 16);
        // base lies at most 15 bytes into dst and dstOffset adds at most 15, so at least 34 of the
        // 64 extra bytes stay behind d + n as a guard zone.
        unsigned char* d = base + dstOffset;
        const unsigned char* s = src.data() + srcOffset;
        ASSERT_EQ(Platform::fastMemCopy(d, s, n), d);
        ASSERT_EQ(std::memcmp(d, s, n), 0) << "n=" << n << " dst+" << dstOffset;
        for (unsigned char* g = dst.data(); g < d; ++g) ASSERT_EQ(*g, 0xEE);
        for (unsigned char* g = d + n; g < dst.data() + dst.size(); ++g) ASSERT_EQ(*g, 0xEE);
      }
    }
  }
}

TEST(PlatformLock, RecursiveAndExclusive) {
  Platform::lock();
  EXPECT_TRUE(Platform::tryLock());  // the owner may take it again
  bool otherGotIt = true;
  // Ownership is per thread, so a refusal can only be seen from a second one; join comes before
  // otherGotIt is read.
  std::thread other([&] {
    otherGotIt = Platform::tryLock();
    if (otherGotIt) Platform::unlock();
  });
  other.join();
  EXPECT_FALSE(otherGotIt);
  // One unlock answers lock and one the successful tryLock; after a single one the thread below
  // would still be refused.
  Platform::unlock();
  Platform::unlock();
  std::thread after([&] {
    otherGotIt = Platform::tryLock();
    if (otherGotIt) Platform::unlock();
  });
  after.join();
  EXPECT_TRUE(otherGotIt);
}

TEST_F(PlatformState, DiagnosisBeforeAndAfterHandler) {
  EXPECT_EQ(captureStderr([] { Platform::diagnosis(vud::EL_WARNING, "value %d\n", 7); }), "value 7\n");
  Platform::setDiagnosisHandler(vud::defaultDiagnosisHandler);
  struct Case { vud::ErrorLevel level; const char* expect; } cases[] = {
      {vud::EL_ERROR, "Platform : ERROR : value 7\n"},
      {vud::EL_WARNING, "Platform : WARNING : value 7\n"},
      {vud::EL_INFO, "Platform : INFO : value 7\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(captureStderr([&] { Platform::diagnosis(c.level, "value %d\n", 7); }), c.expect);
  }
}

// A report repeated every frame is counted, not repeated; a different report
// or the end tells the count.
TEST_F(PlatformState, TheCountingHandlerCountsRepeatedLines) {
  Platform::setDiagnosisHandler(vud::countingDiagnosisHandler);
  const std::string out = captureStderr([] {
    // 37 equal reports give one printed line and a count of 36, which comes out when the different
    // coin report arrives.
    for (int i = 0; i < 37; ++i) Platform::diagnosis(vud::EL_ERROR, "write ret=%d\n", -12);
    Platform::diagnosis(vud::EL_INFO, "coin\n");
    Platform::diagnosis(vud::EL_INFO, "coin\n");
    // Equal texts without a line end are not counted: both dots are printed, each with its own
    // prefix.
    Platform::diagnosis(vud::EL_INFO, "dot");
    Platform::diagnosis(vud::EL_INFO, "dot");
    Platform::diagnosis(vud::EL_INFO, "\n");
    Platform::diagnosis(vud::EL_INFO, "credit\n");
    vud::flushDiagnosisRepeats();
  });
  EXPECT_EQ(out,
            "Platform : ERROR : write ret=-12\n"
            "Platform : INFO : (the line above 36 more times)\n"
            "Platform : INFO : coin\n"
            "Platform : INFO : (the line above 1 more time)\n"
            "Platform : INFO : dotPlatform : INFO : dotPlatform : INFO : \n"
            "Platform : INFO : credit\n");
}

TEST_F(PlatformState, LongDiagnosisIsCutAtTheBuffer) {
  Platform::setDiagnosisHandler(vud::defaultDiagnosisHandler);
  std::string longText(5000, 'x');
  std::string out = captureStderr([&] { Platform::diagnosis(vud::EL_INFO, "%s", longText.c_str()); });
  // The prefix does not use up the limit: 1023 characters of the message itself remain, which with
  // a terminating zero makes 1024.
  EXPECT_EQ(out, "Platform : INFO : " + std::string(1023, 'x'));
}

TEST(PlatformDeathTest, FatalDiagnosisRaisesSigtrap) {
  // This style starts the test program anew for each child. Each statement runs in its own child,
  // so the handler set in the first is absent in the second and the parent keeps its own.
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(
      {
        Platform::setDiagnosisHandler(vud::defaultDiagnosisHandler);
        Platform::diagnosis(vud::EL_FATAL, "gone\n");
      },
      testing::KilledBySignal(SIGTRAP), "");
  EXPECT_EXIT(VUD_ASSERT(1 == 2), testing::KilledBySignal(SIGTRAP), "");
}

TEST_F(PlatformState, FatalMessageTextBeforeTheTrap) {
  // Catch the trap so the printed text can be checked.
  Platform::setDiagnosisHandler(vud::defaultDiagnosisHandler);
  auto old = std::signal(SIGTRAP, [](int) {});
  std::string out = captureStderr([] { Platform::_assert_fail("x > 0", "file.cpp", 12); });
  std::signal(SIGTRAP, old);
  EXPECT_EQ(out, "Platform : FATAL : assert failed : file.cpp, line 12 : x > 0\n");
}

TEST_F(PlatformState, DebugRegionOverflowAndUnderflow) {
  Platform::setDiagnosisHandler(vud::defaultDiagnosisHandler);
  std::string out = captureStderr([] {
    for (int i = 1; i <= 63; ++i) Platform::pushDebugRegion(static_cast<u16>(i));
  });
  EXPECT_EQ(out, "");
  EXPECT_EQ(Platform::getCurrentDebugRegion(), 63);
  // The refused push still raises the depth, to 64, which is why 64 successful pops follow before
  // it is back at 0.
  out = captureStderr([] { Platform::pushDebugRegion(999); });
  EXPECT_EQ(out, "Platform : ERROR : stack overflow.");
  EXPECT_EQ(Platform::getCurrentDebugRegion(), 63);  // nothing stored past slot 63
  EXPECT_EQ(Platform::popDebugRegion(), 63);         // the clamped read
  for (int i = 63; i >= 1; --i) EXPECT_EQ(Platform::popDebugRegion(), i);
  EXPECT_EQ(vud::g_regStack.slDepth, 0);
  u16 code = 1;
  out = captureStderr([&] { code = Platform::popDebugRegion(); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out, "Platform : ERROR : stack underflow.");
  EXPECT_EQ(vud::g_regStack.slDepth, -1);
  EXPECT_EQ(Platform::getCurrentDebugRegion(), 0);
}

TEST(PlatformOutput, PrintfFamily) {
  EXPECT_EQ(captureStdout([] { EXPECT_EQ(Platform::printf("%s=%d", "a", 5), 3); }), "a=5");
  EXPECT_EQ(captureStdout([] { EXPECT_EQ(Platform::dprintf(3, "+ %p <%s> created.\n", nullptr, "x"), 0); }),
            "");
  char buffer[32];
  EXPECT_EQ(Platform::sprintf(buffer, "%04x", 0xbeef), 4);
  EXPECT_STREQ(buffer, "beef");
  EXPECT_EQ(Platform::getFileSize("/etc/passwd"), 0u);
  vud::PlatformConfig config;
  EXPECT_EQ(config.ucValue[0], 1);
  EXPECT_EQ(config.ucValue[3], 252);
}

}  // namespace
