/*
 * Checks the backup-record functions against an in-memory device and the emulated base-board SRAM.
 * The record tests build descriptors with memoryRecord, store through the library, then damage
 * MemoryDevice::bytes or plant a failure at a start address, and compare return codes with the raw
 * bytes left behind. A duplicated record is a pair whose first entry is the primary and whose
 * second is the mirror; the mirror is written first, so one good copy survives a failed write.
 * MemoryDevice keeps its bytes, access logs and planted failures in static state, which is why
 * loops clear or reset it between rounds. The later tests pin default images, record addresses and
 * small helpers to literal values.
 */
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/arcade/lib/bc_driver.h"
#include "platform/arcade/lib/tests/BackupTest.h"

namespace backup_test {

namespace {

using amtest::BackupTest;
using amtest::kMemoryDevice;
using amtest::MemoryDevice;
using Bytes = std::vector<u8>;

// Copying through memcpy lets the four bytes sit at any alignment; the value comes out in host
// byte order.
u32 word(const u8* bytes) {
  u32 value;
  std::memcpy(&value, bytes, 4);
  return value;
}

// A 32-byte record with CRC and id at `start`, and its mirror 256 above.
AM_BACKUP_RECORD memoryRecord(u32 start, const char* id = "GAME01") {
  // The empty braces zero the id, and copying at most 7 characters leaves the eighth byte as the
  // terminator.
  AM_BACKUP_RECORD record{&kMemoryDevice, start, 32, 1, 1, {}};
  std::strncpy(record.uniqueId, id, 7);
  return record;
}

TEST_F(BackupTest, StoredFormatPutsCrcIdAndPayloadInPlace) {
  // The complement of the common CRC-32 of "123456789".
  const u8 check[] = {0, 0, 0, 0, '1', '2', '3', '4', '5', '6', '7', '8', '9'};
  // The four leading zeros stand where a record keeps its CRC and do not enter the sum. The CRC-32
  // of the nine digits is 0xCBF43926, whose complement is 0x340BC6D9.
  EXPECT_EQ(amBackupRecordCrc(check, sizeof check), 0x340BC6D9u);

  const AM_BACKUP_RECORD record = memoryRecord(64);
  u8 buffer[32] = {};
  // The payload begins at 12, after 4 bytes of CRC and 8 of id. Each byte holds its own index, so
  // a shifted payload would show.
  for (int i = 12; i < 32; ++i) buffer[i] = static_cast<u8>(i);
  ASSERT_EQ(amBackupRecordWrite(buffer, &record), 0);
  Bytes stored = MemoryDevice::at(64, 32);
  EXPECT_EQ(Bytes(stored.begin() + 4, stored.begin() + 12), Bytes({'G', 'A', 'M', 'E', '0', '1', 0, 0}));
  EXPECT_EQ(stored[12], 12);
  EXPECT_EQ(stored[31], 31);
  // The stored CRC can stay in the buffer while the sum is recomputed, because the sum leaves out
  // those first four bytes.
  EXPECT_EQ(word(stored.data()), amBackupRecordCrc(stored.data(), 32));

  u8 back[32];
  EXPECT_EQ(amBackupRecordRead(&record, back), 0);
  // Checked against a real table even before the library is started.
  amBackupExit();
  EXPECT_EQ(amBackupRecordRead(&record, back), 0);
  amBackupInit();
  // A descriptor smaller than its own header is refused, not read past.
  AM_BACKUP_RECORD tiny = record;
  // With CRC and id in use the header alone takes 12 bytes, so a size of 8 cannot hold it.
  tiny.size = 8;
  EXPECT_EQ(amBackupRecordRead(&tiny, back), -13);
  EXPECT_EQ(amBackupRecordWrite(back, &tiny), -13);
  // One flipped bit anywhere after the CRC is caught; in the id it is an id
  // mismatch, in the padding after the id's end a CRC mismatch.
  const std::pair<u32, int> flips[] = {{4, -15}, {9, -15}, {11, -14}, {12, -14}, {31, -14}};
  for (auto [at, result] : flips) {
    MemoryDevice::bytes[64 + at] ^= 0x10;
    EXPECT_EQ(amBackupRecordRead(&record, back), result) << at;
    // The same XOR a second time restores the byte, so the next flip meets a good record.
    MemoryDevice::bytes[64 + at] ^= 0x10;
  }

  // An id-only record starts its id at 0; a CRC-only one its payload at 4.
  AM_BACKUP_RECORD idOnly = memoryRecord(128, "ID");
  idOnly.useCrc = 0;
  u8 plain[32] = {};
  plain[20] = 0x77;
  ASSERT_EQ(amBackupRecordWrite(plain, &idOnly), 0);
  // Without a CRC the id takes bytes 0 to 7; the ninth byte compared here is the first of the
  // payload.
  EXPECT_EQ(MemoryDevice::at(128, 9), Bytes({'I', 'D', 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(amBackupRecordRead(&idOnly, plain), 0);
  AM_BACKUP_RECORD otherId = idOnly;
  std::strcpy(otherId.uniqueId, "IE");
  EXPECT_EQ(amBackupRecordRead(&otherId, plain), -15);
}

TEST_F(BackupTest, CheckValidHandlesAnUnterminatedStoredId) {
  const AM_BACKUP_RECORD record = memoryRecord(0, "ABCDEFG");
  u8 buffer[32];
  // The first character agrees with \"ABCDEFG\" and the second does not, so the comparison has to
  // end in a mismatch although the field has no terminator.
  std::memset(buffer, 'A', sizeof buffer);  // the stored id runs on without a NUL
  EXPECT_EQ(amBackupRecordCheckValid(&record, buffer), -15);
  // Eight bytes include the literal's own terminating zero and fill the id field exactly.
  std::memcpy(buffer + 4, "ABCDEFG", 8);
  std::memset(buffer + 12, 0xEE, 20);
  // The CRC is taken last, since it covers the id and the payload set just above.
  const u32 crc = amBackupRecordCrc(buffer, 32);
  std::memcpy(buffer, &crc, 4);
  EXPECT_EQ(amBackupRecordCheckValid(&record, buffer), 0);
}

TEST_F(BackupTest, DuplicatedReadRepairsFromTheMirror) {
  const AM_BACKUP_RECORD pair[2] = {memoryRecord(0), memoryRecord(256)};
  u8 record[32] = {};
  record[20] = 5;
  ASSERT_EQ(amBackupRecordWriteDup(record, pair), 0);
  // Mirror first.
  EXPECT_EQ(MemoryDevice::writes, std::vector<u32>({256, 0}));
  // Both descriptors share id and size, so the two copies are identical byte for byte and this
  // image also serves to check a repaired primary.
  const Bytes good = MemoryDevice::at(256, 32);

  // A bad CRC on the primary: read as success, and the primary is repaired.
  MemoryDevice::bytes[20] = 9;
  u8 buffer[32];
  EXPECT_EQ(amBackupRecordReadDup(pair, buffer), 0);
  EXPECT_EQ(buffer[20], 5);
  EXPECT_EQ(MemoryDevice::at(0, 32), good);

  // Another id on the primary: final for ReadDup_, repaired by ReadDup.
  AM_BACKUP_RECORD foreign = pair[0];
  std::strcpy(foreign.uniqueId, "OTHER");
  u8 other[32] = {};
  // This record is valid under its own id, with a matching CRC, so the reads below see a pure id
  // mismatch and no other damage.
  ASSERT_EQ(amBackupRecordWrite(other, &foreign), 0);
  EXPECT_EQ(amBackupRecordReadDup_(pair, buffer), -15);
  EXPECT_NE(MemoryDevice::at(0, 32), good);
  EXPECT_EQ(amBackupRecordReadDup(pair, buffer), 0);
  EXPECT_EQ(MemoryDevice::at(0, 32), good);

  // Both bad: the mirror's error, and the buffer holds the mirror's bytes.
  MemoryDevice::bytes[20] ^= 1;
  // Changing one payload bit in both copies leaves the ids intact, so the error is the CRC's -14
  // and not -15.
  MemoryDevice::bytes[256 + 20] ^= 1;
  EXPECT_EQ(amBackupRecordReadDup(pair, buffer), -14);
  EXPECT_EQ(Bytes(buffer, buffer + 32), MemoryDevice::at(256, 32));
}

TEST_F(BackupTest, DeviceErrorsStopAtThePrimaryOthersFallBack) {
  const AM_BACKUP_RECORD pair[2] = {memoryRecord(0), memoryRecord(256)};
  u8 record[32] = {};
  ASSERT_EQ(amBackupRecordWriteDup(record, pair), 0);
  struct Case {
    int primaryRead;
    int result;
    bool mirrorRead;
  };
  // The codes -1, -4 and -9 end the read at the primary and come back unchanged; -10, -12 and -16
  // send it on to the mirror, whose success gives 0.
  const Case cases[] = {{-1, -1, false}, {-4, -4, false}, {-9, -9, false},
                        {-10, 0, true},  {-12, 0, true},  {-16, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.primaryRead);
    // The log is emptied so that the count below covers this round's reads alone.
    MemoryDevice::reads.clear();
    // The failure is tied to address 0; the mirror at 256 still reads normally.
    MemoryDevice::readFailure = {{0, c.primaryRead}};
    u8 buffer[32];
    EXPECT_EQ(amBackupRecordReadDup(pair, buffer), c.result);
    EXPECT_EQ(MemoryDevice::reads.size(), c.mirrorRead ? 2u : 1u);
  }
}

// Whatever way the mirror write fails (device, transfer, address), the
// primary keeps the last good record and the mirror's code comes back, so the
// caller keeps the record dirty and writes again rather than trusting one copy.
TEST_F(BackupTest, DuplicatedWriteKeepsThePrimaryWhenTheMirrorWriteFails) {
  const AM_BACKUP_RECORD pair[2] = {memoryRecord(0), memoryRecord(256)};
  for (int mirrorWrite : {-1, -5, -9, -10, -12, -13}) {
    SCOPED_TRACE(mirrorWrite);
    // A reset clears the memory and the failure of the previous round, so 32 zero bytes at address
    // 0 prove that the primary was not touched.
    MemoryDevice::reset();
    MemoryDevice::writeFailure = {{256, mirrorWrite}};
    u8 record[32] = {};
    record[30] = 1;
    EXPECT_EQ(amBackupRecordWriteDup(record, pair), mirrorWrite);
    EXPECT_EQ(MemoryDevice::at(0, 32), Bytes(32, 0));
  }
}

TEST_F(BackupTest, DeviceAccessChecksArgumentsAndAddresses) {
  u8 buffer[16];
  // A device of 64 bytes with 4-byte alignment and no copy function.
  const AM_BACKUP_DEVINFO aligned = {64, 4, MemoryDevice::read, MemoryDevice::write, nullptr};
  EXPECT_EQ(amBackupRead(nullptr, 0, buffer, 4), -11);
  EXPECT_EQ(amBackupRead(&aligned, 0, nullptr, 4), -11);
  EXPECT_EQ(amBackupRead(&aligned, 2, buffer, 4), -13);
  EXPECT_EQ(amBackupRead(&aligned, 0, buffer, 6), -13);
  // 60 + 8 = 68 passes the end at 64, while the 4-byte read from 60 further down ends exactly on
  // it.
  EXPECT_EQ(amBackupRead(&aligned, 60, buffer, 8), -13);
  // In 32 bits 0xFFFFFFFC + 8 wraps round to 4, so comparing a plain sum with the size would let
  // this range through.
  EXPECT_EQ(amBackupRead(&aligned, 0xFFFFFFFCu, buffer, 8), -13);
  EXPECT_EQ(amBackupRead(&aligned, 60, buffer, 4), 0);
  EXPECT_EQ(amBackupCopy(&aligned, 0, 32, 16), -16);
  // 56 + 16 = 72 leaves the device. The answer is -13 and not -16, so the range is checked before
  // the missing copy function is noticed.
  EXPECT_EQ(amBackupCopy(&aligned, 0, 56, 16), -13);
  EXPECT_EQ(amBackupRead(&amBackupDevInfo_BbEeprom, 0, buffer, 4), -16);
  EXPECT_EQ(amBackupWrite(&amBackupDevInfo_BbEeprom, buffer, 0, 4), -16);
  EXPECT_TRUE(amBackupIsValidAddress(&aligned, 0, 64));
  EXPECT_FALSE(amBackupIsValidAddress(&aligned, 4, 64));
}

TEST_F(BackupTest, SramRecordsGoThroughTheBaseBoard) {
  ASSERT_EQ(bcLibInit(), 1);
  // Requests made during the start are dropped, so an empty log below means that the refused calls
  // never reached the board.
  board().clearRequests();
  alignas(4) u8 buffer[8];
  // Unaligned address or length: refused before the board is asked.
  EXPECT_EQ(amBackupRead(&amBackupDevInfo_BbBuSram, 0x4002, buffer, 4), -13);
  EXPECT_EQ(amBackupWrite(&amBackupDevInfo_BbBuSram, buffer, 0x4000, 6), -13);
  EXPECT_TRUE(board().requests().empty());

  AM_SYSDATA_BACKUP backup;
  amSysData_InitBackup(&backup);
  backup.bookkeeping[4] = 1234;
  ASSERT_EQ(amBackupRecordWriteDup(&backup, amSysDataRecord_Backup), 0);
  // One write for the mirror and one for the primary: 96 bytes fit in a single transfer.
  EXPECT_EQ(requestsOf(BC_IOCTL_SRAM_WRITE).size(), 2u);
  AM_SYSDATA_BACKUP back{};
  EXPECT_EQ(amBackupRecordReadDup(amSysDataRecord_Backup, &back), 0);
  EXPECT_EQ(back.bookkeeping[4], 1234u);
  // The mirror 128 bytes above holds the same bytes.
  u8 mirror[96];
  ASSERT_TRUE(board().sramRead(0x4080, mirror, 96));
  EXPECT_EQ(std::memcmp(mirror, &back, 96), 0);

  // A caller's buffer need not be word-aligned.
  alignas(4) u8 raw[100];
  // raw is aligned to 4, so raw + 1 is certain to be misaligned; 100 bytes leave room for the
  // shifted 96.
  EXPECT_EQ(amBackupRecordRead(&amSysDataRecord_Backup[0], raw + 1), 0);
  EXPECT_EQ(std::memcmp(raw + 1, mirror, 96), 0);

  board().setSramError(true);
  EXPECT_EQ(amBackupRecordRead(&amSysDataRecord_Backup[0], &back), -12);
}

TEST_F(BackupTest, DefaultImagesMatchTheirBytes) {
  auto bytesOf = [](const auto& image) {
    // Comparing the raw bytes of the whole struct catches a moved field or a changed size as well
    // as a wrong default.
    const u8* p = reinterpret_cast<const u8*>(&image);
    return Bytes(p, p + sizeof image);
  };
  const Bytes slot = {0xAA, 0xAA, 0x55, 0x55};
  auto expect = [&](Bytes tail) {
    Bytes all = slot;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };

  AM_SYSDATA_CREDIT credit;
  amSysData_InitCredit(&credit);
  // The slot's 4 bytes, these 28 zeros and the 32 bytes of config make a 64-byte image.
  Bytes creditTail(28, 0);
  const Bytes config = {99, 9, 4, 0, 1, 0, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0,
                        0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  creditTail.insert(creditTail.end(), config.begin(), config.end());
  EXPECT_EQ(bytesOf(credit), expect(creditTail));

  AM_SYSDATA_BACKUP backup;
  amSysData_InitBackup(&backup);
  Bytes backupTail(8, 0);
  for (int p = 0; p < 4; ++p) backupTail.insert(backupTail.end(), {0, 0, 1, 0, 0});
  // 8 zeros and four groups of 5 make 28 bytes; zeros fill up to 92, and the slot brings the image
  // to 96.
  backupTail.resize(92, 0);
  EXPECT_EQ(bytesOf(backup), expect(backupTail));

  AM_SYSDATA_NETWORK network;
  amSysData_InitNetwork(&network);
  Bytes networkTail(28, 0);
  // Index 4 of the tail is byte 8 of the image, after the 4-byte slot.
  networkTail[4] = 1;
  EXPECT_EQ(bytesOf(network), expect(networkTail));
  amSysData_InitNetwork0(&network);
  const Bytes eth0 = bytesOf(network);
  EXPECT_EQ(Bytes(eth0.begin() + 12, eth0.begin() + 20), Bytes({192, 168, 0, 2, 255, 255, 255, 0}));

  AM_SYSDATA_CARD_ID card;
  amSysData_InitCardId(&card);
  EXPECT_EQ(bytesOf(card), expect({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));

  AM_SYSDATA_STATIC fixed;
  amSysData_InitStatic(&fixed);
  const Bytes staticBytes = bytesOf(fixed);
  EXPECT_EQ(Bytes(staticBytes.begin(), staticBytes.begin() + 15), expect(Bytes(11, 0)));
  // The result 16 means no zero among the first 16 characters. The text itself is not compared,
  // just its length and its end.
  EXPECT_EQ(strnlen(fixed.serialId, 16), 16u);  // 16 characters, then the terminating 0
  EXPECT_EQ(staticBytes[31], 0);

  AM_SYSDATA_BOOTID_CRC boot;
  amSysData_InitBootIdCrc(&boot);
  EXPECT_EQ(bytesOf(boot), expect(Bytes(44, 0)));
  AM_SYSDATA_NETWORK_TYPE type;
  amSysData_InitNetworkType(&type);
  EXPECT_EQ(bytesOf(type), expect(Bytes(12, 0)));

  amSysData_InitCredit(nullptr);  // nothing happens
}

TEST_F(BackupTest, ResolutionTableAndRecordPlaces) {
  struct Case {
    int type;
    u32 width;
    u32 height;
  };
  // Types 0 to 7 have an entry each; 8 and -1 lie outside and get 640 by 480, still with success
  // as the result.
  const Case cases[] = {{0, 640, 480},   {1, 800, 600},  {2, 1024, 768}, {3, 1280, 1024},
                        {4, 800, 480},   {5, 1024, 600}, {6, 1280, 768}, {7, 1360, 768},
                        {8, 640, 480},   {-1, 640, 480}};
  for (const Case& c : cases) {
    u32 w = 0, h = 0;
    EXPECT_EQ(amSysDataGetResolution(c.type, &w, &h), 0);
    EXPECT_EQ(w, c.width) << c.type;
    EXPECT_EQ(h, c.height) << c.type;
  }
  u32 w = 0;
  // One null output is skipped and the other still filled; the call fails when both are null.
  EXPECT_EQ(amSysDataGetResolution(2, &w, nullptr), 0);
  EXPECT_EQ(w, 1024u);
  EXPECT_EQ(amSysDataGetResolution(2, nullptr, nullptr), -1);

  const AM_BACKUP_RECORD* eeprom[] = {amSysDataRecord_Static,    amSysDataRecord_NetworkType,
                                      amSysDataRecord_Eth0,      amSysDataRecord_Eth1,
                                      amSysDataRecord_Credit,    amSysDataRecord_BootIdCrc,
                                      amSysDataRecord_CardId};
  // Primary addresses, in the order of the array above. The loop's bound of 7 has to follow both
  // arrays if a record is added.
  const u32 starts[] = {0, 160, 176, 208, 256, 320, 368};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(eeprom[i][0].start, starts[i]);
    EXPECT_EQ(eeprom[i][1].start, starts[i] + 512);
    EXPECT_EQ(eeprom[i][0].device, &amBackupDevInfo_MbEeprom);
    EXPECT_TRUE(eeprom[i][0].useCrc && !eeprom[i][0].useUniqueId);
  }
  EXPECT_EQ(amUserDataRecord_Backup[1].start, 0x3FF60u);
}

TEST_F(BackupTest, CopyStringReplacesWhatCannotBePrinted) {
  char out[6];
  // The literal is split because a hex escape takes all hex digits that follow, and c, d, e and f
  // are such digits. Six bytes hold five characters and the terminator, so the text is cut after
  // c.
  EXPECT_STREQ(amBackupCopyString("ab\x01\xff" "cdef", out, sizeof out), "ab??c");
  EXPECT_STREQ(amBackupCopyString("", out, sizeof out), "");
  EXPECT_STREQ(amBackupCopyString("xyz", out, 1), "");
}

}  // namespace

}  // namespace backup_test
