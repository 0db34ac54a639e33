/*
 * Tests the board library on the three driver generations it supports: start and command passing,
 * acknowledgements and time-outs, shared memory, SRAM transfers, and the version, time and log
 * helpers. The emulated board is told a version before the library starts, because the library
 * asks for it once at start and chooses its interface from the answer. The tests then watch the
 * board's request log to see which path was taken. Time-outs are measured on the fixture's clock,
 * and planted refusals or hanging commands are lifted again before the next step that needs a
 * working board.
 */
#include <cstring>
#include <string>
#include <vector>

#include "platform/arcade/lib/bc_cmd.h"
#include "platform/arcade/lib/bc_local.h"
#include "platform/arcade/lib/tests/PlatformLibTest.h"

namespace bc_lib_test {

namespace {

using amtest::PlatformLibTest;

// The top byte is the major number and the next one the minor: 0x0E is 14, so this is 0.14.
constexpr u32 kV014 = 0x000E0000;
constexpr u32 kV015 = 0x000F0000;
constexpr u32 kV100 = 0x01000000;

class BcLib : public PlatformLibTest {
 protected:
  // The version must be set before the start, and the log is cleared after it so tests count just
  // their own requests. A failed ASSERT here leaves this helper, not the calling test.
  void open(u32 version) {
    board().setDriverVersion(version);
    ASSERT_EQ(bcLibInit(), 1);
    board().clearRequests();
  }
};

TEST_F(BcLib, StartPicksTheInterfaceByDriverVersion) {
  struct Case {
    u32 version;
    u32 sendRequest;   // how a command reaches the board
    bool reset;        // the command area is reset at start
    bool drain;        // stale target commands are drained at start
    bool driverAlloc;  // the driver allocates shared memory
  };
  // 0.14 writes commands to the host area and drains at start, 0.15 sends them by request but
  // still resets the area, and 1.00 needs neither step and allocates in the driver.
  const Case cases[] = {
      {kV014, BC_IOCTL_WRITE_HOST_COMMAND, true, true, false},
      {kV015, BC_IOCTL_SEND_COMMAND, true, false, false},
      {kV100, BC_IOCTL_SEND_COMMAND, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    board().setDriverVersion(c.version);
    board().clearRequests();
    ASSERT_EQ(bcLibInit(), 1);
    EXPECT_EQ(bcGetDriverVersion(), c.version);
    EXPECT_EQ(requestsOf(BC_IOCTL_GET_DRIVER_VERSION).size(), 1u);
    EXPECT_EQ(requestsOf(BC_IOCTL_RESET_COMMAND_AREA).size(), c.reset ? 1u : 0u);
    EXPECT_EQ(board().readableWaits() > 0, c.drain);

    board().clearRequests();
    int id = bcCmdSysInitReq();
    ASSERT_GE(id, 0);
    EXPECT_EQ(bcWaitAck(id, nullptr, 0), 1);
    auto sends = requestsOf(c.sendRequest);
    ASSERT_EQ(sends.size(), 1u);
    // The request's detail is the command word, here the one of the init command.
    EXPECT_EQ(sends[0].detail, 0x110u);

    u32 area = bcShmAlloc(64);
    EXPECT_NE(area, 0u);
    // On the two older versions the allocation succeeds without a driver request, since the
    // library does its own bookkeeping.
    EXPECT_EQ(requestsOf(BC_IOCTL_SHM_ALLOC).size(), c.driverAlloc ? 1u : 0u);
    EXPECT_GT(bcShmFree(area), 0);
    EXPECT_EQ(bcLibExit(), 1);
  }
}

TEST_F(BcLib, StartFailures) {
  // A driver that reports nothing counts as version 0: the old interface.
  board().setDriverVersion(kV014);
  // The refusal must yield version 0 and not the 0.14 the board holds, yet the library still
  // starts.
  board().setRefusedRequest(BC_IOCTL_GET_DRIVER_VERSION, true);
  ASSERT_EQ(bcLibInit(), 1);
  EXPECT_EQ(bcGetDriverVersion(), 0u);
  bcLibExit();
  board().setRefusedRequest(BC_IOCTL_GET_DRIVER_VERSION, false);

  // A refused reset closes the node again.
  board().setDriverVersion(kV015);
  // 0.15 is used because its start includes the reset; on 1.00 this refusal would never be met.
  board().setRefusedRequest(BC_IOCTL_RESET_COMMAND_AREA, true);
  EXPECT_EQ(bcLibInit(), 0);
  EXPECT_FALSE(bcLibIsOpen());
  EXPECT_FALSE(board().isOpen());
}

TEST_F(BcLib, WaitAckPollsOnceOrWaitsOnEveryInterface) {
  for (u32 version : {kV014, kV015, kV100}) {
    SCOPED_TRACE(version);
    open(version);
    // The answer is held back long enough for two single polls to come back empty before the
    // blocking wait collects it.
    board().setAckDelay(3);
    u32 values[2] = {0xDEAD, 0xDEAD};
    int id = bcCmdJvsSenseReq();
    ASSERT_GE(id, 0);
    // The low bits give the number of values wanted, and the flag is combined with them. A result
    // of 0 means not yet, and the id stays valid for the next call.
    EXPECT_EQ(bcWaitAck(id, values, BC_WAIT_POLL_ONCE | 1), 0);
    EXPECT_EQ(bcWaitAck(id, values, BC_WAIT_POLL_ONCE | 1), 0);
    // The blocking wait polls until the answer comes.
    EXPECT_EQ(bcWaitAck(id, values, 1), 1);
    EXPECT_EQ(values[0], 2u);  // no node on the bus
    // One value was asked for, so the second word keeps its filler.
    EXPECT_EQ(values[1], 0xDEADu);

    EXPECT_EQ(bcWaitAck(-1, values, 0), -11);
    board().setAckDelay(0);
    bcLibExit();
  }
}

TEST_F(BcLib, CommandThatNeverCompletesTimesOut) {
  for (u32 version : {kV014, kV100}) {
    SCOPED_TRACE(version);
    open(version);
    board().setNeverComplete(0x110);
    int id = bcCmdSysInitReq();
    ASSERT_GE(id, 0);
    // A single poll reports 0 even for a command that will never finish; the time-out code belongs
    // to the blocking wait.
    EXPECT_EQ(bcWaitAck(id, nullptr, BC_WAIT_POLL_ONCE), 0);
    s64 before = m_clock.microseconds();
    EXPECT_EQ(bcWaitAck(id, nullptr, 0), -21);
    s64 waited = m_clock.microseconds() - before;
    // The limit is 10 seconds, and the wait must notice it within one more second of the fixture's
    // clock.
    EXPECT_GE(waited, 10'000'000);
    EXPECT_LT(waited, 11'000'000);
    // The repeating test commands give up the same way.
    board().setNeverComplete(0xE30);
    EXPECT_FALSE(bcCmdTestEther());
    board().setNeverComplete(0);
    EXPECT_TRUE(bcCmdTestUsb());
    bcLibExit();
  }
}

TEST_F(BcLib, OldInterfaceIdsAndHostArea) {
  open(kV014);
  board().setNeverComplete(0x110);
  // System commands (bits 12-15 clear) take ids from 0, the others from 64.
  std::vector<int> ids;
  // None of these commands completes, so no id is given back and the 32 ids of the group run out.
  for (int i = 0; i < 32; ++i) ids.push_back(bcCmdSysInitReq());
  EXPECT_EQ(ids.front(), 0);
  EXPECT_EQ(ids.back(), 31);
  // A full group is refused instead of spinning for a free id.
  EXPECT_EQ(bcCmdSysInitReq(), -1);
  board().setNeverComplete(0);
  bcLibExit();

  open(kV014);
  BC_CMD other{};
  // 0x1234 has 1 in bits 12 to 15, which selects the group starting at 64.
  other.word[0] = 0x1234;  // bits 12-15 set: the second group
  int id = bcSendBaseCommand(&other);
  EXPECT_EQ(id, 64);
  EXPECT_LT(bcWaitAck(id, nullptr, 0), 0);  // unknown to the board
  id = bcCmdTestEtherReq();
  // The Ethernet test command, 0xE30, has those bits clear and takes id 0: the groups count
  // separately, and the restart has freed the ids used up above.
  EXPECT_EQ(id, 0);
  EXPECT_EQ(bcWaitAck(id, nullptr, 0), 1);
  EXPECT_EQ(bcWaitAckOld(128, nullptr, 0), -22);

  board().setHostAreaBusy(true);
  EXPECT_EQ(bcCmdSysInitReq(), -21);
  board().setHostAreaBusy(false);
}

TEST_F(BcLib, SharedMemoryOldBlockList) {
  open(kV015);
  EXPECT_EQ(bcShmAlloc(0), 0u);
  EXPECT_EQ(bcShmAlloc(0x80001), 0u);
  u32 a = bcShmAlloc(256);
  u32 b = bcShmAlloc(256);
  EXPECT_EQ(a, 0x1000u);
  // 256 is already a multiple of 16 and still grows by 16 to 272, or 0x110, so the second block
  // starts at 0x1110.
  EXPECT_EQ(b, 0x1110u);
  EXPECT_EQ(bcShmFree(0), 0);
  EXPECT_EQ(bcShmFree(0x1234), 0);
  EXPECT_EQ(bcShmFree(a), 1);
  EXPECT_EQ(bcShmFree(b), 1);
  auto blocks = s_sml->blocks();
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].offset, 0x1000u);
  // After both frees the list is back to a single block, which ends at 0x1000 + 0x7F000 = 0x80000.
  EXPECT_EQ(blocks[0].size, 0x7F000u);
  EXPECT_FALSE(blocks[0].used);
  // The whole list in one piece; one byte more does not fit.
  EXPECT_EQ(bcShmAlloc(0x7F000 - 16), 0x1000u);
  EXPECT_EQ(bcShmAlloc(1), 0u);
}

TEST(BcShmBlockList, MergesWithBothNeighbours) {
  bcShmBlockList list(0x1000, 0x1000);
  // Sizes go up to the next higher multiple of 16: 16 takes 32, 1 takes 16 and 40 takes 48. Hence
  // the offsets 0x1000, 0x1020 and 0x1030.
  u32 a = list.alloc(16);  // a multiple of 16 still grows by 16
  u32 b = list.alloc(1);
  u32 c = list.alloc(40);
  EXPECT_EQ(a, 0x1000u);
  EXPECT_EQ(b, 0x1020u);
  EXPECT_EQ(c, 0x1030u);
  EXPECT_TRUE(list.free(a));
  EXPECT_TRUE(list.free(c));  // merges with the free rest after it
  // Free a, used b, and c joined with the rest. The free blocks cannot join while b lies between
  // them.
  EXPECT_EQ(list.blocks().size(), 3u);
  EXPECT_TRUE(list.free(b));  // merges both ways; the earlier offset stays
  auto blocks = list.blocks();
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].offset, 0x1000u);
  EXPECT_EQ(blocks[0].size, 0x1000u);
  // The offset of b is no longer the start of a block after the merge, so a second free is refused
  // and changes nothing.
  EXPECT_FALSE(list.free(b));
  // Rounding this size up would wrap to 0 in 32 bits; the request must fail and not get a tiny
  // block.
  EXPECT_EQ(list.alloc(0xFFFFFFFF), 0u);
}

TEST_F(BcLib, SharedMemoryCopiesAndWords) {
  open(kV100);
  u32 area = bcShmAlloc(64);
  ASSERT_NE(area, 0u);
  const char text[] = "shared window";
  EXPECT_EQ(bcShmCopyTo(area, text, sizeof text), static_cast<int>(sizeof text));
  char back[sizeof text] = {};
  EXPECT_EQ(bcShmCopyFrom(back, area, sizeof back), static_cast<int>(sizeof back));
  EXPECT_STREQ(back, text);

  bcShmWritel(0x89ABCDEF, area);
  EXPECT_EQ(bcShmReadl(area), 0x89ABCDEFu);
  bcShmWritew(0x8001, area + 4);
  // The 16-bit read is sign-extended: 0x8001 is 32769, and 32769 - 65536 = -32767. The byte read
  // below treats 0xFE as -2 in the same way.
  EXPECT_EQ(bcShmReadw(area + 4), -32767);
  bcShmWriteb(0xFE, area + 6);
  EXPECT_EQ(bcShmReadb(area + 6), -2);
  // Past the window's end nothing moves.
  EXPECT_EQ(bcShmCopyTo(BC_SHM_WINDOW_SIZE + 4, text, 4), -1);
}

TEST_F(BcLib, SramChunksAlignmentAndPersistence) {
  open(kV100);
  alignas(4) u8 twelve[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(bcSramCopyTo(0x40, twelve, 12), 12);
  EXPECT_EQ(requestsOf(BC_IOCTL_SRAM_WRITE).size(), 1u);
  // Length, SRAM offset and caller's buffer must each be a multiple of 4; these three calls break
  // one of the rules at a time.
  EXPECT_EQ(bcSramCopyTo(0x40, twelve, 6), -1);
  EXPECT_EQ(bcSramCopyTo(0x42, twelve, 8), -1);
  EXPECT_EQ(bcSramCopyTo(0x40, twelve + 1, 8), -1);
  EXPECT_EQ(bcSramCopyTo(BC_SRAM_SIZE - 8, twelve, 12), -1);  // leaves the SRAM

  std::vector<u32> data(2100 / 4);
  // The odd multiplier gives each word a different value, so chunks that were swapped or written
  // twice would show.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<u32>(i * 2654435761u);
  board().clearRequests();
  EXPECT_EQ(bcSramCopyTo(0x1000, data.data(), 2100), 2100);
  std::vector<u32> lengths;
  for (auto& r : requestsOf(BC_IOCTL_SRAM_WRITE)) lengths.push_back(r.detail);
  // Writes are split at 1024 bytes: 1024 + 1024 + 52 = 2100.
  EXPECT_EQ(lengths, (std::vector<u32>{1024, 1024, 52}));

  std::vector<u32> back(1500 / 4);
  board().clearRequests();
  EXPECT_EQ(bcSramCopyFrom(back.data(), 0x1000, 1500), 1500);
  lengths.clear();
  for (auto& r : requestsOf(BC_IOCTL_SRAM_READ)) lengths.push_back(r.detail);
  // Reads are split at 512 bytes, half the write size: 512 + 512 + 476 = 1500.
  EXPECT_EQ(lengths, (std::vector<u32>{512, 512, 476}));
  EXPECT_TRUE(std::equal(back.begin(), back.end(), data.begin()));

  // Closing and reopening the board keeps the SRAM.
  bcLibExit();
  open(kV014);
  // Clearing the buffer keeps the data of the first read from passing for the second.
  std::fill(back.begin(), back.end(), 0);
  EXPECT_EQ(bcSramCopyFrom(back.data(), 0x1000, 1500), 1500);
  EXPECT_TRUE(std::equal(back.begin(), back.end(), data.begin()));

  EXPECT_EQ(bcSramSet(0x1000, 0xA5, 600), 600);
  // Four bytes more than the fill, to see that it stops at 600; the byte there still belongs to
  // the pattern written earlier.
  u8 filled[604];
  EXPECT_TRUE(board().sramRead(0x1000, filled, sizeof filled));
  EXPECT_EQ(std::count(filled, filled + 600, 0xA5), 600);
  EXPECT_NE(filled[600], 0xA5);
  EXPECT_EQ(bcSramSet(0x1001, 0, 4), -1);

  board().setSramError(true);
  EXPECT_EQ(bcSramCopyTo(0x40, twelve, 12), -1);
  EXPECT_EQ(bcSramCopyFrom(twelve, 0x40, 12), -1);
  board().setSramError(false);

  // SDRAM test words: written at 0x40, the result read at 0x44.
  bcCmdTestSdramSetup();
  EXPECT_EQ(bcCmdTestSdramResult(), 0x0002);
}

TEST_F(BcLib, SecondInstanceOnTheSameNvramIsRefused) {
  open(kV100);
  bcEmuBoard second;
  // Sharing the directory is what makes the two boards collide.
  second.setNvramDir(amBackendGetNvramDir());
  testing::internal::CaptureStderr();
  EXPECT_EQ(second.open(), nullptr);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("is in use by another instance"), std::string::npos) << said;
  // The board that holds it keeps working.
  alignas(4) u8 word[4] = {1, 2, 3, 4};
  EXPECT_EQ(bcSramCopyTo(0, word, 4), 4);
  // Closing the library releases the directory, so the same second board can now open it.
  bcLibExit();
  auto again = second.open();
  EXPECT_NE(again, nullptr);
}

TEST(BcVersion, StringsOverBytePatterns) {
  struct Case {
    u8 v[4];
    const char* version;
  };
  // The first two bytes are printed as hex digits, so 0x12 0x34 gives 12.34. A lower-case letter
  // in the third byte is appended and an upper-case one is not. When both leading bytes are zero,
  // the last two are shown instead.
  const Case cases[] = {
      {{0x00, 0x05, 0x01, 0x02}, "0.05 (00050102)"},
      {{0x00, 0x00, 0x03, 0x04}, "0.0.3-4"},
      {{0x00, 0x00, 0x0A, 0x00}, "0.0.a"},
      {{0x00, 0x10, 0x02, 0x00}, "0.10"},
      {{0x01, 0x02, 'a', 0x00}, "1.02a"},
      {{0x01, 0x02, 'A', 0x00}, "1.02"},
      {{0x12, 0x34, 0x00, 0x07}, "12.34"},
  };
  char out[32];
  for (const Case& c : cases) {
    bcGetVersionString(c.v, out);
    EXPECT_STREQ(out, c.version);
  }
  const u8 date[4] = {0x20, 0x07, 0x03, 0x15};
  bcGetBasefirmDateString(date, out);
  // The date bytes carry decimal digits in hex, so 0x20 0x07 is 2007, and the month loses its
  // leading zero.
  EXPECT_STREQ(out, "2007/3/15");
  bcGetRevisionString(date, out);
  // The revision takes the last byte as a plain number: 0x15 is 21.
  EXPECT_STREQ(out, "21");
}

TEST(BcTime, SubTvAndLog) {
  timeval a{100, 500};
  timeval b{99, 400};
  // One second and 100 microseconds make 1000100.
  EXPECT_EQ(bcSubTv(&a, &b), 1000100);
  // A negative difference gives the cap of 2000000000. So does the next pair, 2000999600
  // microseconds apart, and both results fit in a signed 32-bit value.
  EXPECT_EQ(bcSubTv(&b, &a), 2000000000);
  timeval far{2100, 0};
  EXPECT_EQ(bcSubTv(&far, &b), 2000000000);
  const timeval sent{10, 0};
  const timeval justOver{20, 1000};
  const timeval exactly{20, 0};
  // The limit is strict: 10.001 seconds has timed out, exactly 10 has not.
  EXPECT_TRUE(bcCmdTimeout(&justOver, &sent));
  EXPECT_FALSE(bcCmdTimeout(&exactly, &sent));

  amManualClock clock;
  amClockSet(&clock);
  bcStartTime(7);
  clock.advance(1234);
  EXPECT_EQ(bcSnapTime(7), 1234);
  bcUDelay(50);
  // The delay moves the manual clock itself: 1234 + 50 = 1284.
  EXPECT_EQ(bcSnapTime(7), 1284);
  EXPECT_EQ(bcSnapTime(256), -1);
  // The clock is a local object, so it is detached before it goes out of scope.
  amClockSet(nullptr);

  testing::internal::CaptureStdout();
  bcLog(1, "quiet\n");
  // The call returns the previous mask, which was 0; that is why the first line stayed quiet.
  // Level 2 has no bit in mask 1 and stays quiet too.
  EXPECT_EQ(bcSetLogMask(1), 0u);
  bcLog(2, "quiet\n");
  bcLog(1, "shown %d\n", 5);
  // With the mask set, the refused wait logs its id in hex, and -1 appears as FFFFFFFF.
  EXPECT_EQ(bcWaitAck(-1, nullptr, 0), -11);
  EXPECT_EQ(bcSetLogMask(0), 1u);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "(BC):shown 5\n(BC):[bcWaitAck] ID=FFFFFFFF\n");
}

// A board that runs for days keeps the newest requests only.
TEST_F(BcLib, RequestLogKeepsTheLastRequests) {
  open(kV014);
  const u32 word = 0x12345678;
  const size_t total = bcEmuBoard::kRequestLogSize + 50;
  // The writes cycle through eight words at offsets 4 to 32, so the word at 4 read back below has
  // been written.
  for (size_t i = 0; i < total; ++i) ASSERT_EQ(bcSramCopyTo(4 * static_cast<u32>(i % 8 + 1), &word, 4), 4);
  u32 back = 0;
  EXPECT_EQ(bcSramCopyFrom(&back, 0x4, 4), 4);
  EXPECT_EQ(back, word);
  const std::vector<bcEmuRequest> log = board().requests();
  ASSERT_EQ(log.size(), bcEmuBoard::kRequestLogSize);
  EXPECT_EQ(log.back().request, static_cast<u32>(BC_IOCTL_SRAM_READ));
  // The log runs from oldest to newest, so the read comes last and the final write just before it;
  // the oldest entries were dropped.
  EXPECT_EQ(log[log.size() - 2].request, static_cast<u32>(BC_IOCTL_SRAM_WRITE));
}

}  // namespace

}  // namespace bc_lib_test
