/*
 * Drives the commands that read and rewrite the board's flash sector, then system information,
 * simple board commands and the JVS bus, all against the emulated board. Commands go through the
 * opened library, while sector() and flashWrite reach the emulated flash directly, so each path
 * can be checked against the other. The property writers read the sector, change their own field
 * and write it back; a failed read must therefore stop the write, or the other fields would be
 * lost.
 */
#include <cstring>
#include <string>
#include <vector>

#include "platform/arcade/lib/bc_cmd.h"
#include "platform/arcade/lib/tests/PlatformLibTest.h"

namespace bc_flash_test {

namespace {

using amtest::PlatformLibTest;

// Opens the library before each test. A fatal failure in SetUp makes the test framework skip the
// test body, so no command runs on a closed board.
class BcFlash : public PlatformLibTest {
 protected:
  void SetUp() override {
    PlatformLibTest::SetUp();
    ASSERT_EQ(bcLibInit(), 1);
  }
  // Reads through the board and not through a command, so it still works while the sector read
  // command is made to hang. EXPECT is used because the ASSERT macros need a function returning
  // void.
  std::vector<u8> sector() {
    std::vector<u8> bytes(BC_FLASH_SECTOR_SIZE);
    EXPECT_TRUE(board().flashRead(0, bytes.data(), BC_FLASH_SECTOR_SIZE));
    return bytes;
  }
};

TEST_F(BcFlash, BootLineCarriesAddressAndNetmask) {
  const u8 ip[4] = {192, 168, 0, 10};
  const u8 mask[4] = {255, 255, 255, 0};
  char line[256];
  bcMakeBootLine(ip, mask, line);
  std::string text(line);
  // Searching backwards from position 0 can match nowhere but at the start, which makes this a
  // prefix test.
  EXPECT_EQ(text.rfind("motfcc(0,0)host:", 0), 0u) << text;
  EXPECT_NE(text.find(" e=192.168.0.10:ffffff00 "), std::string::npos) << text;
  EXPECT_NE(text.find(" u=quimbal pw=quimbal tn=ads827x"), std::string::npos) << text;
  // 255 characters and the terminator fill the 256-byte buffer.
  EXPECT_LE(text.size(), 255u);
}

TEST_F(BcFlash, NetworkPropertyRoundTripThroughTheSector) {
  BC_NETWORK_PROPERTY property{1, {192, 168, 0, 10}, {255, 255, 255, 0}, {192, 168, 0, 1},
                               {8, 8, 8, 8}, {0, 0, 0, 0}};
  EXPECT_EQ(bcCmdSysNetworkPropertyWrite(&property), 1);
  auto bytes = sector();
  std::string boot(reinterpret_cast<const char*>(bytes.data()));
  EXPECT_NE(boot.find("e=192.168.0.10:ffffff00"), std::string::npos) << boot;
  u32 flags;
  std::memcpy(&flags, bytes.data() + 0x130, 4);
  EXPECT_EQ(flags, 1u);
  // Twenty bytes are five 4-byte addresses in a row, starting at ip; the comparison relies on
  // their being adjacent in the struct.
  EXPECT_EQ(std::memcmp(bytes.data() + 0x140, property.ip, 20), 0);

  BC_NETWORK_PROPERTY back;
  EXPECT_TRUE(bcCmdSysNetworkPropertyRead(&back));
  EXPECT_EQ(std::memcmp(&back, &property, sizeof back), 0);

  const u8 mac[6] = {0x02, 0x56, 0x52, 0x00, 0x00, 0x07};
  EXPECT_TRUE(bcCmdSysMacWrite(mac));
  EXPECT_EQ(bcCmdSysProductSerialWrite("SERIAL-0123456789-0123456789-0123456789"), 1);
  bytes = sector();
  EXPECT_EQ(std::memcmp(bytes.data() + 0x100, mac, 6), 0);
  // The 39-character serial is cut to 31 and a terminator. Its 32-byte field runs from 0x110 to
  // 0x12F, right up to the flags at 0x130.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 0x110)),
            std::string("SERIAL-0123456789-0123456789-0123456789").substr(0, 31));
  // The other fields survive each read-modify-write.
  EXPECT_EQ(std::memcmp(bytes.data() + 0x140, property.ip, 20), 0);
}

TEST_F(BcFlash, FailedReadWritesNothing) {
  std::vector<u8> before = sector();
  BC_NETWORK_PROPERTY property{0, {10, 0, 0, 2}, {255, 0, 0, 0}, {}, {}, {}};
  // The sector read never completes: the write gives up and leaves the
  // sector as it was.
  board().setNeverComplete(0xF60);
  EXPECT_EQ(bcCmdSysNetworkPropertyWrite(&property), 0);
  const u8 mac[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_FALSE(bcCmdSysMacWrite(mac));
  EXPECT_EQ(bcCmdSysProductSerialWrite("X"), 0);
  EXPECT_EQ(requestsOf(BC_IOCTL_SEND_COMMAND).size(), 3u);  // three reads, no write
  BC_NETWORK_PROPERTY back;
  // The filler shows that a failed read clears the record: without it, zeros could be left over
  // from before.
  std::memset(&back, 0x55, sizeof back);
  EXPECT_FALSE(bcCmdSysNetworkPropertyRead(&back));
  EXPECT_EQ(back.flags, 0u);
  EXPECT_EQ(back.ip[0], 0);
  board().setNeverComplete(0);
  // The hang is lifted first, then the whole sector is compared, so a change to a field outside
  // the three writers would show too.
  EXPECT_EQ(sector(), before);
}

TEST_F(BcFlash, RecordsFromTheBoardAreTerminated) {
  // A sector whose texts fill their fields completely, with top-bit bytes.
  std::vector<u8> bytes(BC_FLASH_SECTOR_SIZE, 'x');
  // Odd positions get 0xC1 and even ones 'A', over the full 32 bytes, so the stored text has no
  // terminator of its own.
  for (int i = 0; i < 32; ++i) bytes[0x110 + i] = static_cast<u8>(i % 2 ? 0xC1 : 'A');
  ASSERT_TRUE(board().flashWrite(0, bytes.data(), BC_FLASH_SECTOR_SIZE));

  BC_BASEBOARD_PROPERTY record;
  EXPECT_EQ(bcCmdSysBaseboardPropertyRead(&record), 1);
  EXPECT_EQ(record.productSerial[0], 'A');
  // The byte with its top bit set reads back as zero, which ends the text after one character.
  EXPECT_EQ(record.productSerial[1], '\0');
  EXPECT_EQ(record.productSerial[31], '\0');
  EXPECT_EQ(record.mac[0], 'x');
  EXPECT_NE(record.words0[0] | record.words1[0], 0u);

  // The boot line is rewritten whole, so the old unterminated text is gone.
  BC_NETWORK_PROPERTY property{0, {10, 1, 2, 3}, {255, 255, 0, 0}, {}, {}, {}};
  EXPECT_EQ(bcCmdSysNetworkPropertyWrite(&property), 1);
  auto after = sector();
  // This byte was 'x' before the write, so the boot line's area is replaced up to its last byte
  // and not just over the new text.
  EXPECT_EQ(after[255], 0);
  EXPECT_NE(std::string(reinterpret_cast<const char*>(after.data())).find("e=10.1.2.3:ffff0000"),
            std::string::npos);
}

TEST_F(BcFlash, SystemInformationRecord) {
  const u8 firm0[4] = {0x01, 0x02, 'b', 0x00};
  const u8 firm1[4] = {0x02, 0x10, 0x00, 0x03};
  // The last argument selects which of the two versions counts as the running one: 0 gives firm0
  // here, 1 gives firm1 below.
  board().setSystemInfo("ABCDEFGHIJKLMNOP", firm0, firm1, 0);
  BC_SYSINFO info;
  ASSERT_TRUE(bcCmdSysInfoGet(&info));
  char serial[17];
  bcSysInfoGetSerialId(&info, serial);
  EXPECT_STREQ(serial, "ABCDEFGHIJKLMNOP");
  // The bytes 01 02 62 00, where 0x62 is 'b', read as one number with the first byte on top.
  EXPECT_EQ(info.firmVersion0, 0x01026200u);  // host order after the swap
  u8 v[4];
  char text[32];
  bcSysInfoGetFirmVersion(&info, v);
  bcGetVersionString(v, text);
  EXPECT_STREQ(text, "1.02b");

  board().setSystemInfo("SHORT", firm0, firm1, 1);
  ASSERT_TRUE(bcCmdSysInfoGet(&info));
  bcSysInfoGetSerialId(&info, serial);
  EXPECT_STREQ(serial, "SHORT");
  bcSysInfoGetFirmVersion(&info, v);
  bcGetVersionString(v, text);
  // The third byte is zero, so no letter follows, and the fourth byte, 3, is not printed.
  EXPECT_STREQ(text, "2.10");

  board().setNeverComplete(0x120);
  EXPECT_FALSE(bcCmdSysInfoGet(&info));
}

TEST_F(BcFlash, BoardCommandsSucceed) {
  EXPECT_TRUE(bcCmdMemEepromWrite(1, 2, 3));
  EXPECT_TRUE(bcCmdMemEepromRead(1, 2, 3));
  EXPECT_TRUE(bcCmdTestUart1());
  EXPECT_TRUE(bcCmdTestUart2());
  EXPECT_GE(bcCmdCheatInitReq(), 0);
  EXPECT_GE(bcCmdDebugCommandReq(1, 2), 0);
  u32 values[2];
  int id = bcCmdLogGetLogNumReq(1, 2, 3, 0x1122334455667788ull);
  EXPECT_EQ(bcWaitAck(id, values, 2), 1);
  auto sends = requestsOf(BC_IOCTL_SEND_COMMAND);
  EXPECT_EQ(sends.back().detail, 0x850u);
  // Memory reads need word-aligned arguments.
  EXPECT_EQ(bcCmdMemReadReq(2, 0, 4), -1);

  u32 sense = 0;
  EXPECT_EQ(bcCmdJvsSense(&sense), 1);
  // With no bus plugged in the sense value is 2; the plugged bus further down reports 1.
  EXPECT_EQ(sense, 2u);
  u32 area, length;
  EXPECT_EQ(bcCmdJvsUpdateRet(id, nullptr, &length), -22);
  id = bcCmdJvsUpdateReq(0x2000, 8, 0x2100, 256);
  EXPECT_LT(bcWaitAck(id, nullptr, 0), 0);  // no bus plugged in
  (void)area;
}

class EchoBus : public bcEmuJvsBus {
 public:
  int sense() override { return 1; }
  int update(const u8* request, u32 length, u8* reply, u32 capacity) override {
    u32 n = std::min(length, capacity);
    for (u32 i = 0; i < n; ++i) reply[i] = static_cast<u8>(request[i] + 1);
    return static_cast<int>(n);
  }
};

TEST_F(BcFlash, JvsCommandsReachThePluggedBus) {
  EchoBus bus;
  board().setJvsBus(&bus);
  u32 sense = 0;
  EXPECT_EQ(bcCmdJvsSense(&sense), 1);
  EXPECT_EQ(sense, 1u);
  u32 request = bcShmAlloc(256);
  u32 reply = bcShmAlloc(256);
  const u8 frame[4] = {0xE0, 0xFF, 0x03, 0xF0};
  // The command carries offsets into shared memory, not pointers, so the frame has to be in the
  // window before the request is sent.
  bcShmCopyTo(request, frame, 4);
  int id = bcCmdJvsUpdateReq(request, 4, reply, 256);
  u32 area = 0, length = 0;
  EXPECT_EQ(bcCmdJvsUpdateRet(id, &area, &length), 1);
  EXPECT_EQ(area, reply);
  // The length is what update returned: the smaller of the 4 bytes sent and the 256 offered.
  EXPECT_EQ(length, 4u);
  u8 back[4];
  bcShmCopyFrom(back, reply, 4);
  EXPECT_EQ(back[0], 0xE1);
  EXPECT_EQ(back[3], 0xF1);
}

}  // namespace

}  // namespace bc_flash_test
