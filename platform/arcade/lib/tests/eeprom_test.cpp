#include <cstring>
#include <string>
#include <vector>

#include "platform/arcade/lib/tests/BackupTest.h"
#include "testkit/CaptureOutput.h"
#include "testkit/Payloads.h"

namespace eeprom_test {

namespace {

using amtest::BackupTest;
using Op = amEmuEeprom::Op;
using Bytes = std::vector<u8>;

class Eeprom : public BackupTest {
 protected:
  void SetUp() override {
    BackupTest::SetUp();
    ASSERT_EQ(amEepromInit(), 0);
    chip().clearLog();
  }
  std::vector<amEmuEeprom::Transaction> logOf(Op op) {
    std::vector<amEmuEeprom::Transaction> out;
    for (const auto& t : chip().log()) {
      if (t.op == op) out.push_back(t);
    }
    return out;
  }
};

using vrtest::random;

TEST_F(BackupTest, EepromStartAcceptsDescriptorZeroAndChecksTheAdapter) {
  chip().setDescriptor(0);
  EXPECT_EQ(amEepromInit(), 0);
  EXPECT_EQ(amEepromContext.fd, 0);
  EXPECT_EQ(amEepromContext.pageWrite, 1);
  EXPECT_EQ(amEepromExit(), 0);

  chip().setDescriptor(-1);
  EXPECT_EQ(amEepromInit(), -1);
  chip().setDescriptor(5);

  // Without a required function the adapter is unusable; without the I2C
  // block read pages are written byte by byte.
  chip().setFunctionality(amEmuEeprom::kAllFunctions & ~0x400000u);
  EXPECT_EQ(amEepromInit(), -2);
  EXPECT_FALSE(chip().isOpen());
  chip().setFunctionality(amEmuEeprom::kAllFunctions & ~0x4000000u);
  EXPECT_EQ(amEepromInit(), 0);
  EXPECT_EQ(amEepromContext.pageWrite, 0);
  EXPECT_EQ(amEepromContext.flushBeforeRead, 1);
  EXPECT_EQ(amEepromContext.sleepAfterWrite, 0);

  // The host's bus stays shut on the emulated back-end.
  const std::string messages = vrtest::captureStderr(
      [] { EXPECT_EQ(amI2cReal().open(amBackendPath(AM_I2C_DEVICE_PATH).c_str()), -1); });
  EXPECT_NE(messages.find("refused"), std::string::npos) << messages;
}

TEST_F(BackupTest, EepromImageOfTheWrongSizeIsRefused) {
  m_dir.write("nvram/mb_eeprom.bin", Bytes(100, 0));
  const std::string out = vrtest::captureStderr([] { EXPECT_EQ(amEepromInit(), -1); });
  EXPECT_NE(out.find("has 100 bytes instead of 8192"), std::string::npos) << out;
  EXPECT_EQ(vrtest::readFile(m_dir.file("nvram/mb_eeprom.bin")).size(), 100u);
}

TEST_F(Eeprom, PagesSplitAtSixteenByteBoundariesAndReadBack) {
  const Bytes data = random(40, 1);
  ASSERT_EQ(amEepromWrite(data.data(), 0x100E, 40), 0);
  std::vector<u32> lengths;
  std::vector<u32> addresses;
  for (const auto& t : logOf(Op::WritePage)) {
    lengths.push_back(t.length);
    addresses.push_back(t.address);
  }
  EXPECT_EQ(lengths, std::vector<u32>({2, 16, 16, 6}));
  EXPECT_EQ(addresses, std::vector<u32>({0x100E, 0x1010, 0x1020, 0x1030}));

  chip().clearLog();
  Bytes back(40);
  ASSERT_EQ(amEepromRead(0x100E, back.data(), 40), 0);
  EXPECT_EQ(back, data);
  // One seek, then a flush before every byte read.
  EXPECT_EQ(logOf(Op::Seek).size(), 1u);
  EXPECT_EQ(logOf(Op::Flush).size(), 40u);
  EXPECT_EQ(logOf(Op::ReadByte).size(), 40u);

  // Kept in the image across a restart; fresh bytes read 0xFF.
  amEepromExit();
  ASSERT_EQ(amEepromInit(), 0);
  amEepromSetWorkaround("enableflush", 0);
  chip().clearLog();
  Bytes again(42);
  ASSERT_EQ(amEepromRead(0x100D, again.data(), 42), 0);
  EXPECT_EQ(again[0], 0xFF);
  EXPECT_EQ(Bytes(again.begin() + 1, again.end() - 1), data);
  EXPECT_EQ(again[41], 0xFF);
  EXPECT_TRUE(logOf(Op::Flush).empty());
}

// A cabinet runs for days: the transaction log keeps the latest entries only.
TEST_F(Eeprom, TheLogKeepsItsLatestEntriesOnly) {
  for (size_t i = 0; i < amEmuEeprom::kLogSize + 100; ++i) {
    ASSERT_EQ(chip().ioctl(amEepromContext.fd, AM_I2C_FLUSH_REQUEST, 0), 0);
  }
  const Bytes data = random(4, 5);
  ASSERT_EQ(amEepromM24CxxWritePage(amEepromContext.fd, 0x40, 4, data.data()), 0);
  const auto log = chip().log();
  ASSERT_EQ(log.size(), amEmuEeprom::kLogSize);
  EXPECT_EQ(log.front().op, Op::Flush);
  EXPECT_EQ(log.back().op, Op::WritePage);
  EXPECT_EQ(log.back().address, 0x40u);
}

TEST_F(Eeprom, ByteWritesEachFollowedByTheSleep) {
  amEepromSetWorkaround("enablepagewrite", 0);
  amEepromSetWorkaround("i2csleep", 5000);
  const Bytes data = random(40, 9);
  ASSERT_EQ(amEepromWrite(data.data(), 0x100E, 40), 0);
  const auto writes = logOf(Op::WriteByte);
  ASSERT_EQ(writes.size(), 40u);
  EXPECT_TRUE(logOf(Op::WritePage).empty());
  for (size_t i = 1; i < writes.size(); ++i) {
    EXPECT_EQ(writes[i].address, writes[i - 1].address + 1);
    EXPECT_EQ(writes[i].timeUs - writes[i - 1].timeUs, 5000);
  }
  Bytes back(40);
  ASSERT_EQ(amEepromRead(0x100E, back.data(), 40), 0);
  EXPECT_EQ(back, data);
}

TEST_F(Eeprom, BusyChipIsRetriedForTenMilliseconds) {
  const Bytes data = random(4, 3);
  struct Case {
    u32 silentUs;
    int result;
  };
  const Case cases[] = {{9000, 0}, {10000, 0}, {10200, -5}, {50000, -5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.silentUs);
    chip().clearLog();
    const s64 start = m_clock.microseconds();
    chip().silence(c.silentUs);
    EXPECT_EQ(amEepromM24CxxWritePage(amEepromContext.fd, 0x20, 4, data.data()), c.result);
    const auto log = chip().log();
    ASSERT_FALSE(log.empty());
    if (c.result == 0) {
      EXPECT_EQ(log.back().op, Op::WritePage);
      EXPECT_GE(log.back().timeUs - start, s64{c.silentUs});
    } else {
      // The last try comes once the retry window has passed.
      EXPECT_EQ(log.back().op, Op::NoAck);
      EXPECT_GE(log.back().timeUs - start, 10000);
      EXPECT_LT(log.back().timeUs - start, s64{c.silentUs});
    }
  }
  // The same window holds for setting the address and for byte writes.
  m_clock.advance(100000);
  chip().silence(20000);
  u8 byte;
  EXPECT_EQ(amEepromRead(0, &byte, 1), -3);
  chip().silence(20000);
  EXPECT_EQ(amEepromM24CxxWriteByte(amEepromContext.fd, 0, 1), -5);

  // A wall clock stepped back (the operator sets the date) does not keep the
  // chip silent until the old time comes round again.
  m_clock.advance(100000);
  chip().silence(20000);
  m_clock.advance(-3600LL * 1000000);
  EXPECT_EQ(amEepromRead(0, &byte, 1), 0);
  m_clock.advance(3600LL * 1000000);

  // A chip busy for 5 ms after each write still takes a whole record.
  m_clock.advance(100000);
  chip().setWriteWindowUs(5000);
  const Bytes record = random(76, 4);
  EXPECT_EQ(amEepromWrite(record.data(), 0x40, 76), 0);
  Bytes back(76);
  EXPECT_EQ(amEepromRead(0x40, back.data(), 76), 0);
  EXPECT_EQ(back, record);
}

TEST_F(Eeprom, UnknownWorkaroundIsReportedAndChangesNothing) {
  const AM_EEPROM_CONTEXT before = amEepromContext;
  testing::internal::CaptureStderr();
  amEepromSetWorkaround("i2cSleep", 7);
  amEepromSetWorkaround("enablepagewrite ", 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("amEepromSetWorkaround: Invalid workaround keyword, i2cSleep.\n"), std::string::npos);
  EXPECT_NE(err.find("keyword, enablepagewrite .\n"), std::string::npos);
  EXPECT_EQ(std::memcmp(&before, &amEepromContext, sizeof before), 0);
}

TEST_F(Eeprom, CopyMovesRangesInChunks) {
  const Bytes data = random(600, 7);
  ASSERT_EQ(amEepromWrite(data.data(), 0x1000, 600), 0);
  ASSERT_EQ(amEepromCopy(0x1000, 0x1400, 600), 0);
  Bytes back(600);
  ASSERT_EQ(amEepromRead(0x1400, back.data(), 600), 0);
  EXPECT_EQ(back, data);
  EXPECT_EQ(amEepromRead(0, nullptr, 4), -1);
  EXPECT_EQ(amEepromWrite(nullptr, 0, 4), -1);
  EXPECT_EQ(amEepromRead(0, nullptr, 0), 0);
}

TEST_F(Eeprom, SystemRecordsLiveInTheChipImage) {
  AM_SYSDATA_CREDIT credit;
  amSysData_InitCredit(&credit);
  ASSERT_EQ(amBackupRecordWriteDup(&credit, amSysDataRecord_Credit), 0);
  Bytes mirror(64);
  ASSERT_TRUE(chip().contents(768, mirror.data(), 64));
  EXPECT_EQ(std::memcmp(mirror.data(), &credit, 64), 0);
  AM_SYSDATA_CREDIT back{};
  EXPECT_EQ(amBackupRecordReadDup(amSysDataRecord_Credit, &back), 0);
  EXPECT_EQ(back.config.creditMax, 99);

  // A record copied on the chip, mirror over a damaged primary.
  u8 zero = 0;
  ASSERT_EQ(amEepromWrite(&zero, 256 + 40, 1), 0);
  EXPECT_EQ(amBackupRecordRead(&amSysDataRecord_Credit[0], &back), -14);
  EXPECT_EQ(amBackupRecordCopy(&amSysDataRecord_Credit[1], &amSysDataRecord_Credit[0]), 0);
  EXPECT_EQ(amBackupRecordRead(&amSysDataRecord_Credit[0], &back), 0);
  EXPECT_EQ(amBackupRecordCopy(&amSysDataRecord_Backup[1], &amSysDataRecord_Backup[0]), -16);

  // Starting again keeps working on the same chip.
  ASSERT_EQ(amEepromInit(), 0);
  EXPECT_EQ(amBackupRecordRead(&amSysDataRecord_Credit[0], &back), 0);

  // A fresh (all 0xFF) record is reported, and the caller's default stands.
  AM_SYSDATA_STATIC fixed;
  EXPECT_EQ(amBackupRecordReadDup(amSysDataRecord_Static, &fixed), -14);
}

// A record write is cut off after k bytes reached the chip, for every k
// over both copies: the next duplicated read finds the record before the
// write or the new one, never a mixture.
TEST_F(Eeprom, TornWritesRecoverTheOldOrTheNewRecord) {
  const AM_BACKUP_RECORD pair[2] = {{&amBackupDevInfo_MbEeprom, 0x1000, 76, 1, 1, "TORN"},
                                    {&amBackupDevInfo_MbEeprom, 0x1100, 76, 1, 1, "TORN"}};
  u8 record[76];
  std::memset(record, 0, sizeof record);
  ASSERT_EQ(amBackupRecordWriteDup(record, pair), 0);
  u8 before = 0;
  for (u32 k = 0; k <= 2 * 76; ++k) {
    SCOPED_TRACE(k);
    // Each round writes a fill of its own over what the last one left.
    const u8 fill = static_cast<u8>(k + 1);
    std::memset(record, fill, sizeof record);
    chip().setWriteBudget(k);
    EXPECT_EQ(amBackupRecordWriteDup(record, pair) == 0, k == 2 * 76);

    // Power back: the chip answers again.
    chip().setWriteBudget(-1);
    u8 read[76];
    ASSERT_EQ(amBackupRecordReadDup(pair, read), 0);
    // Up to the whole mirror the primary is untouched; after that it is torn
    // and the new mirror repairs it.
    const u8 expected = k <= 76 ? before : fill;
    for (u32 i = 12; i < 76; ++i) ASSERT_EQ(read[i], expected) << i;
    before = expected;
  }
}

// --- push switches

TEST_F(BackupTest, PushSwitchesReadActiveLowAndLedsRestore) {
  u8 data = 0xAA;
  EXPECT_EQ(amDipswGetData(&data), -1);
  EXPECT_EQ(amDipswSetLed(1), -1);
  EXPECT_EQ(amDipswExit(), -1);
  AM_LIB_CONFIG config{0, 1, 0};
  ASSERT_EQ(amLibInit(&config), 0);

  const u16 a = amEmuHardware::kBaseA;
  const u16 b = amEmuHardware::kBaseB;
  hardware().out32(0x00000001, a + 0x00);
  hardware().out32(0x80000000, a + 0x30);
  hardware().out32(0x00000F00, b + 0x34);
  ASSERT_EQ(amDipswInit(), 0);
  EXPECT_EQ(hardware().reg(a + 0x00), 0x00180001u);
  EXPECT_EQ(hardware().reg(a + 0x30), 0x80000F9Cu);
  EXPECT_EQ(hardware().reg(b + 0x34), 0x00000F9Cu);

  EXPECT_EQ(amDipswGetData(nullptr), -2);
  EXPECT_EQ(amDipswGetData(&data), 0);
  EXPECT_EQ(data, 0);
  // Pin 7 low: the fourth switch.
  hardware().out32(hardware().reg(a + 0x38) & ~(1u << 7), a + 0x38);
  EXPECT_EQ(amDipswGetData(&data), 0);
  EXPECT_EQ(data, 0x08);
  hardware().setSwitches(0x81);
  EXPECT_EQ(amDipswGetData(&data), 0);
  EXPECT_EQ(data, 0x81);

  hardware().out32(0x1, a + 0x0C);
  for (u32 bits : {0u, 1u, 2u, 3u}) {
    EXPECT_EQ(amDipswSetLed(bits), 0);
    EXPECT_EQ(hardware().leds(), bits);
    EXPECT_EQ(hardware().reg(a + 0x0C) & 0x1, 0x1u);  // other bits kept
  }

  // Exit puts the saved bits back and keeps the rest as they are now.
  hardware().out32(hardware().reg(a + 0x00) | 0x4000, a + 0x00);
  EXPECT_EQ(amDipswExit(), 0);
  EXPECT_EQ(hardware().reg(a + 0x00), 0x00004001u);
  EXPECT_EQ(hardware().reg(a + 0x30), 0x80000000u);
  EXPECT_EQ(hardware().reg(b + 0x34), 0x00000F00u);
  EXPECT_EQ(amDipswGetData(&data), -1);
}

TEST_F(BackupTest, PushSwitchesNeedTheIoBases) {
  hardware().setPciPresent(false);
  AM_LIB_CONFIG config{0, 1, 0};
  ASSERT_EQ(amLibInit(&config), 0);
  EXPECT_EQ(amDipswInit(), -1);
}

}  // namespace

}  // namespace eeprom_test
