// The game's persistent data on the emulated cabinet: start-up with blank,
// kept, foreign and damaged records, the operating time across runs, the
// monthly ranking check, the rankings and the marker files.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/arcade/game/tests/CabinetTest.h"

namespace cabinettest {

namespace backup_test {
namespace {

using arcade::_sArcadeManager;

// The record is 76 bytes: a 12-byte header, then the 64-byte settings image. The mirror follows
// the primary directly, so 2 * kEepromRecord bytes from here cover both copies.
constexpr u32 kEepromPrimary = 4096;
constexpr u32 kEepromRecord = 76;
// The two SRAM copies are adjacent as well: 0xC000 + 8900 (0x22C4) = 0xE2C4. A change to the
// record size has to move the mirror address with it.
constexpr u32 kSramPrimary = 0xC000;
constexpr u32 kSramMirror = 0xE2C4;
constexpr u32 kSramRecord = 8900;

// The helpers are public because the damage steps in the case table are lambdas that take the
// fixture by reference.
class BackupTest : public CabinetTest {
 public:
  // Raw access to the memories: through the running stack, or with the
  // records opened for the purpose while it is down.
  template <typename F>
  void withMemories(F f) {
    // boot() sets g_pBackup and shutdown() clears it, so the pointer tells whether the stack is up
    // and the devices can be used directly.
    if (g_pBackup != nullptr) {
      f();
    } else {
      withRecords(f);
    }
  }
  std::vector<u8> rawEeprom(u32 address, u32 length) {
    std::vector<u8> bytes(length);
    // ASSERT_EQ needs a function returning void, hence the lambda. A failed read leaves the lambda
    // alone: the caller still gets a vector of the asked length, filled with zeros.
    withMemories([&] { ASSERT_EQ(amBackupRead(&amBackupDevInfo_MbEeprom, address, bytes.data(), length), 0); });
    return bytes;
  }
  // Writes the bytes as they are, with no record header or CRC worked out. A caller that wants a
  // valid record has to seal it first.
  void writeRawEeprom(u32 address, const std::vector<u8>& bytes) {
    withMemories([&] {
      ASSERT_EQ(amBackupWrite(&amBackupDevInfo_MbEeprom, bytes.data(), address, static_cast<u32>(bytes.size())), 0);
    });
  }
  std::vector<u8> rawSram(u32 address, u32 length) {
    std::vector<u8> bytes(length);
    withMemories([&] { ASSERT_EQ(amBackupRead(&amBackupDevInfo_BbBuSram, address, bytes.data(), length), 0); });
    return bytes;
  }
  void fillSram(u32 address, u32 length, u8 value) {
    withMemories([&] {
      const std::vector<u8> bytes(length, value);
      ASSERT_EQ(amBackupWrite(&amBackupDevInfo_BbBuSram, bytes.data(), address, length), 0);
    });
  }
  // Spoils one byte by flipping four of its bits, which changes it whatever it held. The address
  // has to be a multiple of 4, as both uses (copy start + 100) are.
  void corruptSram(u32 address) {
    withMemories([&] {
      u8 word[4] = {};  // the SRAM is accessed in words
      ASSERT_EQ(amBackupRead(&amBackupDevInfo_BbBuSram, address, word, 4), 0);
      word[0] ^= 0x5A;
      ASSERT_EQ(amBackupWrite(&amBackupDevInfo_BbBuSram, word, address, 4), 0);
    });
  }
  // A first run that leaves settings and statistics of its own.
  void firstRunWithOwnData() {
    // The values differ from the defaults (0, 0, 10000 and 0), so a later start-up shows clearly
    // whether it kept or reset them. The run ends shut down, which leaves the stored records ready
    // to be damaged.
    boot();
    g_pBackup->setEEPROM_difficulty(3);
    g_pBackup->setEEPROM_add_life(5);
    ASSERT_EQ(g_pBackup->updateBackup_eeprom_data(), 0);
    g_pBackup->stats().rank1P[0].score = 77777;
    g_pBackup->stats().gameCount = 12;
    ASSERT_EQ(g_pBackup->updateBackup_sram_data(), 0);
    shutdown();
  }
  // 10000 is the first score of the default ranking. Like ownSettingsKept, this reads the live
  // object and needs a booted cabinet.
  static bool statisticsWereReset() {
    return g_pBackup->stats().rank1P[0].score == 10000 && g_pBackup->stats().gameCount == 0;
  }
  static bool ownSettingsKept() {
    return g_pBackup->getEEPROM_difficulty() == 3 && g_pBackup->getEEPROM_add_life() == 5;
  }
  // The game's credit configuration is the one installed.
  static void expectGameCreditConfig(u8 creditMax) {
    const AM_CREDIT_CONFIG& c = _sArcadeManager::_arcadeContext.credit.config;
    EXPECT_EQ(c.creditMax, creditMax);
    EXPECT_EQ(c.serviceMax, 9);
    EXPECT_EQ(c.playerNum, 2);
    EXPECT_EQ(c.option, 1);
    EXPECT_EQ(c.coinRate[0], 1);
    EXPECT_EQ(c.coinRate[1], 5);
    EXPECT_EQ(c.coinsPerCredit, 5);
    for (u8 cost : c.cost) EXPECT_EQ(cost, 1);
    // Comparing the whole structure also covers the fields not listed above, and ties the game's
    // global copy to the configuration the manager holds.
    EXPECT_EQ(std::memcmp(&g_CreditConfig, &c, sizeof c), 0);
  }
};

TEST_F(BackupTest, BlankEepromsStartWithTheDefaultsAndARestartKeepsTheSettings) {
  for (u8 fill : {u8{0xFF}, u8{0x00}}) {
    m_console.clear();
    // Blanks the primary and the mirror together; with one copy left, start-up could repair from
    // it. On the second pass this also wipes the settings stored by the first.
    writeRawEeprom(kEepromPrimary, std::vector<u8>(2 * kEepromRecord, fill));
    boot();
    EXPECT_EQ(g_pBackup->getEEPROM_difficulty(), 0) << int{fill};
    EXPECT_EQ(g_pBackup->getEEPROM_add_life(), 0);
    EXPECT_EQ(g_pBackup->getEEPROM_disp_deco(), 0);
    EXPECT_EQ(g_pBackup->getEEPROM_body_kind(), 0);
    EXPECT_TRUE(g_pBackup->getEEPROM_advertise_sound());
    EXPECT_TRUE(g_pBackup->getEEPROM_operation_type_ticket());
    // The adjustment table is four groups of six 16-bit values, and each group has the same
    // defaults.
    for (int group = 0; group < 4; ++group) {
      const u16 expected[6] = {0x1800, 0xE800, 0x1800, 0xE800, 0x8000, 0x8000};
      EXPECT_EQ(std::memcmp(g_pBackup->getEEPROM_gun_adjust() + 6 * group, expected, sizeof expected), 0) << group;
    }
    // Five bytes take in the terminating zero, so a longer tag would fail.
    EXPECT_EQ(std::memcmp(g_pBackup->settings().tag, "QXTW", 5), 0);
    EXPECT_TRUE(g_pBackup->checkGameId());
    expectGameCreditConfig(9);
    EXPECT_TRUE(statisticsWereReset());
    EXPECT_EQ(g_pBackup->stats().operatingTime, 0);
    EXPECT_TRUE(m_console.contains("!!!detect setCreditConfig!!!"));
    EXPECT_TRUE(m_console.contains("acpBackup: the settings in the EEPROM were set to the defaults"));

    // The settings image as stored: the defaults at their offsets.
    const std::vector<u8> stored = rawEeprom(kEepromPrimary + 12, 64);
    EXPECT_EQ(stored[54], 1);
    EXPECT_EQ(stored[55], 1);
    // The first adjustment value, 0x1800, is stored low byte first at offset 6. The table's 48
    // bytes (4 * 6 * 2) then end at offset 54, where the two flag bytes checked above begin, with
    // the tag after them at 56.
    EXPECT_EQ(stored[6], 0x00);
    EXPECT_EQ(stored[7], 0x18);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&stored[56])), "QXTW");

    // A negative value shows that the sign survives storage. The setters change the image in
    // memory; the update below has to come before the restart for them to last.
    g_pBackup->setEEPROM_difficulty(-2);
    g_pBackup->setEEPROM_disp_deco(3);
    g_pBackup->getEEPROM_gun_adjust()[7] = 0x1234;
    ASSERT_EQ(g_pBackup->updateBackup_eeprom_data(), 0);
    restart();
    EXPECT_EQ(g_pBackup->getEEPROM_difficulty(), -2);
    EXPECT_EQ(g_pBackup->getEEPROM_disp_deco(), 3);
    EXPECT_EQ(g_pBackup->getEEPROM_gun_adjust()[7], 0x1234);
    shutdown();
  }
}

TEST_F(BackupTest, OperatingTimeGrowsByTheRunsThatWroteTheStatistics) {
  struct Run {
    s64 seconds;
    bool written;
  };
  // The total at each boot runs 0, 100, 100, 130. The second run shows 150 while it is up, but it
  // isn't written, so the third starts from 100 again.
  const Run runs[] = {{100, true}, {50, false}, {30, true}, {7, true}};
  s32 expectedAtBoot = 0;
  for (const Run& run : runs) {
    boot();
    EXPECT_EQ(g_pBackup->getOperatingTimeAtBoot(), expectedAtBoot);
    advanceSeconds(run.seconds);
    g_pBackup->exec();
    // exec() sets the total to the value at boot plus the seconds since, so the time counts in
    // memory whether or not it is stored later.
    EXPECT_EQ(g_pBackup->stats().operatingTime, expectedAtBoot + run.seconds);
    if (run.written) {
      g_pBackup->updateBackup_sram_data();
      expectedAtBoot += static_cast<s32>(run.seconds);
    }
    shutdown();
  }
  // Test mode does not count.
  g_bTestMode = true;
  // Boots with 100 + 30 + 7 = 137 seconds stored; the 60 seconds that follow must leave that
  // unchanged.
  boot();
  advanceSeconds(60);
  g_pBackup->exec();
  EXPECT_EQ(g_pBackup->stats().operatingTime, expectedAtBoot);
}

TEST_F(BackupTest, DamagedAndForeignRecordsAtStartUp) {
  struct Case {
    const char* name;
    // Runs after a first run has shut down, and has to leave the stack down again for the boot
    // under test.
    std::function<void(BackupTest&)> damage;
    bool settingsKept;
    bool statisticsReset;
    const char* said;  // the start-up's line about the reset ("": none)
  };
  // The whole line with its newline, since the console lines are compared exactly.
  constexpr const char* kSettingsReset =
      "acpBackup: the settings in the EEPROM were set to the defaults; the statistics in the SRAM are reset with "
      "them\n";
  const Case cases[] = {
      {"a primary with another unique id and a good mirror",
       [](BackupTest& t) {
         std::vector<u8> record = t.rawEeprom(kEepromPrimary, kEepromRecord);
         // Sealing the primary again under another id makes it a well-formed record that isn't the
         // game's. The expected result is the defaults, even though the mirror still holds good
         // settings.
         AM_BACKUP_RECORD other{&amBackupDevInfo_MbEeprom, kEepromPrimary, kEepromRecord, 1, 1, "OTHER"};
         amBackupRecordValidate(&other, record.data());
         t.writeRawEeprom(kEepromPrimary, record);
       },
       false, true, kSettingsReset},
      {"a primary with a bad CRC and a good mirror",
       [](BackupTest& t) {
         std::vector<u8> byte = t.rawEeprom(kEepromPrimary + 12, 1);
         // One flipped bit in the first byte after the header, with the header left alone, so the
         // stored CRC no longer matches. Here the mirror is expected to bring the settings back.
         byte[0] ^= 0x01;
         t.writeRawEeprom(kEepromPrimary + 12, byte);
       },
       true, false, ""},
      {"a good record with another tag",
       [](BackupTest& t) {
         // Goes through a real boot and update so that the record itself is valid and the tag is
         // the one thing wrong with it. Four bytes are copied, which leaves the tag's terminator
         // in place.
         t.boot();
         std::memcpy(g_pBackup->settings().tag, "ABCD", 4);
         g_pBackup->updateBackup_eeprom_data();
         // An operator's own credit settings, which the game's replace.
         AM_CREDIT_CONFIG own = _sArcadeManager::_arcadeContext.credit.config;
         // Starts from the installed configuration and changes one value to 3; finding 5 after the
         // boot then proves a replacement, not a value left over.
         own.coinsPerCredit = 3;
         ASSERT_TRUE(_sArcadeManager::setCreditConfig(&own));
         t.shutdown();
       },
       false, true, kSettingsReset},
      {"both SRAM copies broken",
       [](BackupTest& t) {
         // Both copies have to be spoiled, as one good copy could still supply the statistics.
         t.corruptSram(kSramPrimary + 100);
         t.corruptSram(kSramMirror + 100);
       },
       true, true,
       "acpBackup: neither copy of the statistics in the SRAM can be read (code=-14: their check sums do not "
       "match); the statistics are reset\n"},
      {"garbage over both SRAM copies", [](BackupTest& t) { t.fillSram(kSramPrimary, 2 * kSramRecord, 0xA5); }, true,
       true,
       "acpBackup: neither copy of the statistics in the SRAM can be read (code=-15: they are not this game's "
       "records); the statistics are reset\n"},
  };
  // Each case starts from a first run of its own on what the last one left.
  for (const Case& c : cases) {
    firstRunWithOwnData();
    c.damage(*this);
    // Taken after the damage and before the boot, so a later difference can come from start-up
    // alone.
    const std::vector<u8> sramBefore = rawSram(kSramPrimary, 2 * kSramRecord);
    m_console.clear();
    boot();
    EXPECT_EQ(ownSettingsKept(), c.settingsKept) << c.name;
    EXPECT_EQ(statisticsWereReset(), c.statisticsReset) << c.name;
    std::vector<std::string> said;
    for (const std::string& line : m_console.lines()) {
      // rfind with position 0 is a prefix test; it picks the backup object's own lines out of the
      // rest of the start-up output.
      if (line.rfind("acpBackup:", 0) == 0) said.push_back(line);
    }
    // The full list is compared, so a missing, extra or repeated line fails too. An empty text
    // stands for no line at all.
    EXPECT_EQ(said, *c.said != '\0' ? std::vector<std::string>{c.said} : std::vector<std::string>{}) << c.name;
    if (!c.settingsKept) {
      EXPECT_EQ(g_pBackup->getEEPROM_difficulty(), 0) << c.name;
      EXPECT_TRUE(g_pBackup->checkGameId()) << c.name;
      EXPECT_EQ(_sArcadeManager::_arcadeContext.credit.config.coinsPerCredit, 5) << c.name;
    }
    // Of the cases above, the bad CRC is the one that gets here.
    if (!c.statisticsReset) {
      // The repair rewrote the primary from the mirror and left the SRAM alone.
      EXPECT_EQ(rawSram(kSramPrimary, 2 * kSramRecord), sramBefore) << c.name;
      std::vector<u8> primary = rawEeprom(kEepromPrimary, kEepromRecord);
      // Checks the bytes at the primary address under the game's own id. Correct settings alone
      // would not show this, as they could have been read from the mirror.
      AM_BACKUP_RECORD record{&amBackupDevInfo_MbEeprom, kEepromPrimary, kEepromRecord, 1, 1, "QXTW100"};
      EXPECT_EQ(amBackupRecordCheckValid(&record, primary.data()), 0) << c.name;
    }
    shutdown();
  }
}

TEST_F(BackupTest, RankingsAreResetInANewMonthOrWhenTheClockWentBack) {
  struct Date {
    int year, month, day;
  };
  struct Case {
    Date stamp;
    Date today;
    bool reset;
  };
  // The platform clock only moves forward here (the EEPROM's write pauses
  // are timed on it), so each case writes its stamp by hand.
  const Case cases[] = {
      {{2024, 5, 15}, {2024, 5, 3}, true},    // a later day: the clock went back
      {{2024, 5, 15}, {2024, 5, 20}, false},
      {{2024, 5, 15}, {2024, 6, 15}, true},   // another month
      {{2024, 5, 15}, {2025, 5, 15}, true},   // another year digit
      {{2025, 5, 15}, {2025, 5, 15}, false},
  };
  for (const Case& c : cases) {
    setDate(c.today.year, c.today.month, c.today.day);
    boot();
    u8* stamp = g_pBackup->stats().rankStamp;
    // The year is kept as one digit: 2024 gives 124 % 10 = 4 and 2025 gives 5. Years ten apart
    // therefore look the same.
    stamp[0] = static_cast<u8>((c.stamp.year - 1900) % 10);
    stamp[1] = static_cast<u8>(c.stamp.month);
    stamp[2] = static_cast<u8>(c.stamp.day);
    // A score no default entry has, so it marks whether the table survived.
    g_pBackup->stats().rank1P[0].score = 77777;
    EXPECT_EQ(g_pBackup->MonthryCheck(), c.reset);
    // The check works on the image in memory; without this write the restart would not show its
    // result.
    ASSERT_EQ(g_pBackup->updateBackup_sram_data(), 0);
    restart();
    EXPECT_EQ(g_pBackup->stats().rank1P[0].score, c.reset ? 10000 : 77777)
        << c.today.year << "-" << c.today.month << "-" << c.today.day;
    // A reset stamps the table with today's date, while a kept table keeps its old stamp. That is
    // why the repeated check below finds nothing to do in either case.
    EXPECT_EQ(g_pBackup->stats().rankStamp[2], c.reset ? c.today.day : c.stamp.day);
    EXPECT_FALSE(g_pBackup->MonthryCheck());
    shutdown();
  }
}

TEST_F(BackupTest, ResetRankingsAndInsertions) {
  boot();
  for (bool two : {false, true}) {
    const VrbRankEntry* table = g_pBackup->getRankDataAddr(two);
    for (int i = 0; i < VrbStatsImage::kRankEntries; ++i) {
      // The 99 scores fall by 70 each, from 10000 to 10000 - 70 * 98 = 3140.
      EXPECT_EQ(table[i].score, 10000 - 70 * i) << i;
      EXPECT_EQ(table[i].stage, i < 50 ? 2 + i % 2 : 1) << i;
      EXPECT_EQ(table[i].grade1, i / 19) << i;
      EXPECT_EQ(std::strlen(table[i].name), 3u) << i;
      // The field is shared: the one-player table holds a side, 0 or 1, and the two-player table a
      // teamwork value.
      EXPECT_EQ(table[i].sideOrTeamwork, two ? 50 : i % 2) << i;
      EXPECT_EQ(table[i].grade2, two ? i / 19 : 0) << i;
    }
  }
  // Points into the live table, so the checks further down see each insertion without fetching it
  // again.
  const VrbRankEntry* one = g_pBackup->getRankDataAddr(false);
  EXPECT_EQ(std::memcmp(one[3].name, one[3].name2, 4), 0);
  EXPECT_EQ(g_pBackup->stats().rankStamp[0], 4);  // 2024
  EXPECT_EQ(g_pBackup->stats().rankStamp[1], 5);
  EXPECT_EQ(g_pBackup->stats().rankStamp[2], 15);

  // Equal scores stay ahead; a score below all 99 changes nothing.
  EXPECT_EQ(g_pBackup->getRankIn(false, 10000), 1);
  EXPECT_EQ(g_pBackup->getRankIn(false, 10001), 0);
  // Places count from 0. 3139 is one below the last default score, 3140, so there is no place for
  // it.
  EXPECT_EQ(g_pBackup->getRankIn(false, 3139), -1);
  const VrbStatsImage before = g_pBackup->stats();
  g_pBackup->setRank1P(4, 1, 3139, 2, "LOW");
  EXPECT_EQ(std::memcmp(&before, &g_pBackup->stats(), sizeof before), 0);

  // A copy by value, because the insertion moves this entry down and overwrites its place.
  const VrbRankEntry displaced = one[1];
  // Ties with the first entry and so lands at index 1. The name is cut to three characters.
  g_pBackup->setRank1P(5, 1, 10000, 3, "LONGNAME");
  EXPECT_STREQ(one[1].name, "LON");
  EXPECT_EQ(one[1].score, 10000);
  EXPECT_EQ(one[1].stage, 5);
  EXPECT_EQ(one[1].sideOrTeamwork, 1);
  EXPECT_EQ(one[1].grade1, 3);
  EXPECT_EQ(std::memcmp(one[1].name2, displaced.name2, 4), 0);  // kept from the displaced entry
  EXPECT_EQ(std::memcmp(&one[2], &displaced, sizeof displaced), 0);
  // The entry from index 97 (3210 points) has moved into the last place, and the former last one,
  // with 3140, has dropped out.
  EXPECT_EQ(one[98].score, 10000 - 70 * 97);

  // 9999 falls between 10000 and 9930, which is index 1. Both names are given here, so neither is
  // taken over from the displaced entry.
  g_pBackup->setRankBoth(7, 9999, 88, 4, 5, "AB", "TOOLONG");
  const VrbRankEntry* two = g_pBackup->getRankDataAddr(true);
  EXPECT_STREQ(two[1].name, "AB");
  EXPECT_STREQ(two[1].name2, "TOO");
  EXPECT_EQ(two[1].score, 9999);
  EXPECT_EQ(two[1].sideOrTeamwork, 88);
  EXPECT_EQ(two[1].grade1, 4);
  EXPECT_EQ(two[1].grade2, 5);
  EXPECT_EQ(two[1].stage, 7);
}

TEST_F(BackupTest, MarkerFilesUnderTheRootPrefix) {
  std::filesystem::create_directories(m_dir.path() + "/var/tmp");
  // The marker functions are static and need no backup object, so this test doesn't boot the
  // cabinet.
  struct Marker {
    bool (*exists)();
    bool (*touch)();
    const char* file;
  };
  const Marker markers[] = {
      {&acpBackup::isExistWarningFile, &acpBackup::TouchWarningFile, "/var/tmp/warning"},
      {&acpBackup::isExistSeatiniFile, &acpBackup::TouchSeatiniFile, "/var/tmp/seatini"},
      {&acpBackup::isExistTesthaltFile, &acpBackup::TouchTesthaltFile, "/var/tmp/testhalt"},
  };
  for (const Marker& m : markers) {
    EXPECT_FALSE(m.exists()) << m.file;
    EXPECT_TRUE(m.touch()) << m.file;
    EXPECT_TRUE(m.exists()) << m.file;
    // Looks for the file by its full path under the temporary root, which shows that the prefix
    // was applied and the host's own /var/tmp was not used.
    EXPECT_TRUE(std::filesystem::exists(m_dir.path() + m.file)) << m.file;
  }
  EXPECT_TRUE(acpBackup::ClearTesthaltFile());
  EXPECT_FALSE(acpBackup::isExistTesthaltFile());
  EXPECT_TRUE(acpBackup::isExistWarningFile());
  // The marker is already gone, so a second clear reports false.
  EXPECT_FALSE(acpBackup::ClearTesthaltFile());
  EXPECT_FALSE(acpBackup::existFile(nullptr));
}

TEST_F(BackupTest, DailyRecordsSurviveAStatisticsClear) {
  boot();
  g_pBackup->stats().daily[4].year = 24;
  g_pBackup->stats().daily[4].onePlayerGames = 9;
  // The daily records have to be set aside before the clear, which wipes them along with the other
  // statistics.
  g_pBackup->storeDailySRAM();
  g_pBackup->clearSRAM();
  // Makes sure the clear really emptied the entry; otherwise the checks at the end would pass
  // without any restore.
  EXPECT_EQ(g_pBackup->stats().daily[4].onePlayerGames, 0);
  g_pBackup->restoreDailySRAM();
  // No explicit statistics update comes before this restart, and a shutdown doesn't write them, as
  // the operating time test shows. The restored records must therefore have reached the SRAM
  // already.
  restart();
  EXPECT_EQ(g_pBackup->stats().daily[4].onePlayerGames, 9);
  EXPECT_EQ(g_pBackup->stats().daily[4].year, 24);
}

}  // namespace

}  // namespace backup_test
}  // namespace cabinettest
