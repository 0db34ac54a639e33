// Commands, shared-memory transfers and SRAM transfers have locks of their
// own: three threads use the board at once on each interface.
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/arcade/lib/bc_cmd.h"
#include "platform/arcade/lib/tests/PlatformLibTest.h"

namespace bc_threads_test {

namespace {

using amtest::PlatformLibTest;

// Adds nothing to the shared fixture; the name only groups the test.
class BcThreads : public PlatformLibTest {};

TEST_F(BcThreads, CommandsSharedMemoryAndSramAtOnce) {
  // Each pass starts and shuts down the library under another driver version, so the three threads
  // run against each version in turn.
  for (u32 version : {0x000E0000u, 0x000F0000u, 0x01000000u}) {
    SCOPED_TRACE(version);
    board().setDriverVersion(version);
    board().setAckDelay(2);
    ASSERT_EQ(bcLibInit(), 1);
    std::atomic<int> failures{0};
    constexpr int kRounds = 40;

    std::thread commands([&] {
      for (int i = 0; i < kRounds; ++i) {
        int id = bcCmdJvsSenseReq();
        u32 sense = 0;
        int result = 0;
        // A return of 0 means the reply is still pending, so the thread polls by id until it gets
        // a final result.
        while ((result = bcCmdJvsSenseRet(id, &sense)) == 0) {
        }
        if (result != 1 || sense != 2) ++failures;
      }
    });
    std::thread shm([&] {
      for (int i = 0; i < kRounds; ++i) {
        u32 area = bcShmAlloc(128);
        // The word changes with the round, so a value left by an earlier round fails the
        // comparison.
        u32 word = 0x1000u + static_cast<u32>(i);
        if (area == 0 || bcShmCopyTo(area, &word, 4) != 4 || bcShmReadl(area) != word) ++failures;
        bcShmFree(area);
      }
    });
    std::thread sram([&] {
      alignas(4) u8 out[1536];
      alignas(4) u8 in[1536];
      for (int i = 0; i < kRounds; ++i) {
        // Shifting the pattern by the round makes stale SRAM contents fail the memcmp.
        for (size_t k = 0; k < sizeof out; ++k) out[k] = static_cast<u8>(k + i);
        if (bcSramCopyTo(0x2000, out, sizeof out) != static_cast<int>(sizeof out) ||
            bcSramCopyFrom(in, 0x2000, sizeof in) != static_cast<int>(sizeof in) ||
            std::memcmp(in, out, sizeof in) != 0) {
          ++failures;
        }
      }
    });
    // All three threads must end before bcLibExit, since they call into the library and hold
    // references to these locals.
    commands.join();
    shm.join();
    sram.join();
    EXPECT_EQ(failures.load(), 0);
    bcLibExit();
  }
}

}  // namespace

}  // namespace bc_threads_test
