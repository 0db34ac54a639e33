// vrnvram over image files the program wrote: fresh images, what a game
// left (read while the program still runs), torn and foreign copies and the
// program's repair of them, and images that cannot be read.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/screens/GameParam.h"
#include "platform/arcade/game/tests/CabinetTest.h"
#include "platform/arcade/game/tools/NvramInspect.h"
#include "testkit/ChildProcess.h"

namespace cabinettest {

namespace nvram_tool_test {
namespace {

using arcade::_sArcadeBackup;
using arcade::ArcadeUserRegion;
using Lines = std::vector<std::string>;

// The helpers are static, so the case tables below can call them from lambdas that capture
// nothing. They work on the image files themselves; boot() and shutdown() come from the base class
// and put the program's own writes around them.
class NvramToolTest : public CabinetTest {
 protected:
  // One test sets fields of the global game parameter. It is put back to its initial value here,
  // so that a later test in the same process does not count its games as two-player ones.
  void TearDown() override {
    g_GameParam = _cGameParam{};
    CabinetTest::TearDown();
  }

 public:
  static std::string nvram() { return amBackendGetNvramDir(); }
  static std::string image(VrbNvramImage i) { return nvram() + "/" + kVrbNvramImageFiles[i].file; }

  static std::vector<u8> readImage(VrbNvramImage i) { return vrtest::readFile(image(i)); }
  // The stream truncates the file on opening, so the image gets exactly the length of the bytes
  // given. Callers must hand over a whole image, as readImage returned it, or the decoder refuses
  // the file for its size.
  static void writeImage(VrbNvramImage i, const std::vector<u8>& bytes) {
    std::ofstream(image(i), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Changes one byte of a copy, as a write cut short leaves it.
  static void tear(VrbNvramImage i, u32 address) {
    std::vector<u8> bytes = readImage(i);
    // The address counts from the start of the file, not of the copy. An exclusive or with a
    // nonzero value changes the byte whatever it held (0x00 becomes 0x5A), so the stored CRC no
    // longer fits; a second tear at the same address would undo the first.
    bytes[address] ^= 0x5A;
    writeImage(i, bytes);
  }
  // Seals a copy as a record of another game: good CRC, another unique id.
  static void foreign(VrbNvramImage i, const AM_BACKUP_RECORD& copy) {
    std::vector<u8> bytes = readImage(i);
    // The id is changed in a copy of the descriptor, because the original belongs to the shared
    // record table that the other tests and the decoder use.
    AM_BACKUP_RECORD other = copy;
    std::strcpy(other.uniqueId, "OTHER");
    // Sealing comes after the new id is set, so the copy passes its CRC check and fails on the id
    // alone. The payload keeps its bytes, and the record's other copy is not touched.
    amBackupRecordValidate(&other, bytes.data() + copy.start);
    writeImage(i, bytes);
  }

  // The tool's run: exit status and output lines.
  struct Run {
    int status;
    Lines lines;
  };
  static Run runTool(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    vrtest::ChildProcess tool(VRNVRAM_PATH, args, env, {"VR_NVRAM_DIR", "VR_ROOT_PREFIX"});
    const int status = tool.waitExit(100);
    return {status, split(tool.output())};
  }
  // Decodes in the test's own process through the library call, without starting the tool. The
  // result is dropped, since callers judge by the lines, and the directory heading is absent
  // because the tool's main adds it.
  static Lines inspect() {
    std::string out;
    vrbNvramInspectDirectory(nvram(), out);
    return split(out);
  }
  // A final newline adds no empty line: "a\nb\n" gives two lines, and an empty text gives none. An
  // empty line in the middle is kept, and would then fail the format check.
  static Lines split(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Compares whole lines, so a value with anything before or after it does not count as found.
  static bool has(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  static bool anyStartsWith(const Lines& lines, const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  }
};

// The records of fresh images: the board's static record is factory data
// the program never writes; the emulated board has none, both copies are
// erased, and the program runs on the platform's defaults.
const Lines kFreshRecords = {
    "record.static = not written (platform defaults used)",
    "record.network_type = good (primary 0x00A0 good, mirror 0x02A0 good)",
    "record.eth0 = good (primary 0x00B0 good, mirror 0x02B0 good)",
    "record.eth1 = good (primary 0x00D0 good, mirror 0x02D0 good)",
    "record.credit_config = good (primary 0x0100 good, mirror 0x0300 good)",
    "record.boot_id_crc = good (primary 0x0140 good, mirror 0x0340 good)",
    "record.settings = good (primary 0x1000 good, mirror 0x104C good)",
    "record.backup = good (primary 0x4000 good, mirror 0x4080 good)",
    "record.backup_copy = good (primary 0x3FF00 good, mirror 0x3FF60 good)",
    "record.statistics = good (primary 0xC000 good, mirror 0xE2C4 good)",
};

TEST_F(NvramToolTest, FreshImagesAsTheProgramLeavesThem) {
  boot();
  shutdown();
  // With the directory as its argument the tool does not consult the environment, so this run
  // depends on the image files alone.
  const Run run = runTool({nvram()});
  // Fatal, like the next check: after a failed run the first line may not exist, and it is read
  // just below.
  ASSERT_EQ(run.status, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines[0], "# NVRAM directory " + nvram());
  Lines expected = kFreshRecords;
  expected.insert(expected.end(),
                  {
                      "# mb_eeprom.bin",
                      "# basebd_sram.bin",
                      "# basebd_flash.bin",
                      "eth0.flag = 1",
                      "eth0.address = 0.0.0.0",
                      "credit_config.coin_rate = 1 5",
                      "credit_config.coins_per_credit = 5",
                      "credit_config.cost = 1 1 1 1 1 1 1 1",
                      "settings.difficulty = 0",
                      "settings.gun.p2_turned = 1800 E800 1800 E800 8000 8000",
                      "settings.attract_sound = 1",
                      "settings.operation_ticket = 1",
                      "settings.tag = \"QXTW\"",
                      "backup.credit_1 = credit 0, remain 0, coins_per_credit 5, bonus 0, service 0",
                      "backup_copy.bookkeeping.total_credits = 0",
                      "statistics.operating_time_s = 0",
                      "statistics.games = 0",
                      "statistics.rank_stamp = year digit 4, month 5, day 15",
                      "histogram.game_time.11 = 0 (05M 30S - 05M 59S)",
                      "histogram.game_time.24 = 0 (OVER   12M 00S)",
                      "daily.record.00 = unused",
                      "daily.record.19 = unused",
                      "rank_1p.place.00 = score 10000, name \"BRA\", name2 \"BRA\", stage 2, side 0, grade 0",
                      "rank_1p.place.98 = score 3140, name \"TRE\", name2 \"TRE\", stage 1, side 0, grade 5",
                      "rank_2p.place.01 = score 9930, names \"PRU\" \"KLE\", stage 3, teamwork 50, grades 0 0",
                      "flash.boot_line = \"\"",
                      "flash.mac = 00:00:00:00:00:00",
                      "flash.network_property = 0x00000000 (fixed address)",
                      "flash.name_server_2 = 0.0.0.0",
                  });
  // Each expected line has to occur somewhere. The order is not checked, and lines that are not
  // listed are allowed; the patterns below cover their form.
  for (const std::string& line : expected) EXPECT_TRUE(has(run.lines, line)) << line;

  // Every line a file heading or a "key = value" item; every histogram empty.
  const std::regex item("# .*|[a-z0-9_]+(\\.[a-z0-9_]+)* = .+");
  // After the equals sign come only zeros, blanks and slashes, then perhaps a range in brackets.
  // "0 (05M 30S - 05M 59S)" matches, while a count of 1 or 10 does not.
  const std::regex emptyHistogram("histogram\\.[a-z0-9_.]+ = [0 /]+( \\(.*\\))?");
  for (const std::string& line : run.lines) {
    EXPECT_TRUE(std::regex_match(line, item)) << line;
    if (line.rfind("histogram.", 0) == 0) {
      EXPECT_TRUE(std::regex_match(line, emptyHistogram)) << line;
    }
  }
}

TEST_F(NvramToolTest, WhatAGameWroteReadWhileTheProgramRuns) {
  boot();
  // The tool's places of the game's records are the arcade layer's.
  const ArcadeUserRegion& settings = _sArcadeBackup::amUserDataRecord_EEPROM[0];
  const ArcadeUserRegion& statistics = _sArcadeBackup::amUserDataRecord_BuSRAM[0];
  // The pair turns each tool table into a pointer to its first entry, so tool[0] is the primary
  // and tool[1] the mirror. A place that differed from the program's would make the tool decode
  // the wrong bytes.
  for (const auto& [tool, program] :
       {std::pair{kVrbSettingsRecord, &settings}, std::pair{kVrbStatisticsRecord, &statistics}}) {
    EXPECT_EQ(tool[0].start, program->primary.start);
    EXPECT_EQ(tool[0].size, program->primary.size);
    EXPECT_EQ(tool[1].start, program->mirror.start);
    EXPECT_STREQ(tool[0].uniqueId, program->primary.uniqueId);
  }

  // A negative value shows that the sign survives the way into the image and out again.
  g_pBackup->setEEPROM_difficulty(-2);
  // Word 6 is the first one on the p2_front line, so 1234 is expected there with the other five
  // words at their defaults.
  g_pBackup->getEEPROM_gun_adjust()[6] = 0x1234;
  ASSERT_EQ(g_pBackup->updateBackup_eeprom_data(), 0);
  // The daily record expected below counts this as one two-player game in which both players took
  // part: games_1p 0, games_2p 1, player_games 1 1.
  g_GameParam.m_bTwoPlayerGame = 1;
  g_GameParam.m_ucWasInGame = 3;
  g_pBackup->add_daily_playcount();
  g_pBackup->add_total_play_count();
  // The time is in milliseconds: 359000 is 359 s, or 5 min 59 s. That is the last second of
  // histogram row 11, which starts at 11 * 30 = 330 s, so a limit off by one would move the count
  // to another row.
  g_pBackup->add_totalplay_time(359000);
  g_pBackup->add_gameover_time(359000);
  // Expected on the line of stage 2, in the second group of five (index 1) at its fourth place
  // (index 3).
  g_pBackup->add_act_rank(2, 1, 3);
  g_pBackup->add_set_playerdead_area_fin();
  // The value 100 has to land in the last bin of the teamwork line.
  g_pBackup->add_aishou_num(100);
  // 12345 beats the fresh leader's 10000, so the entry takes place 00 and the old leader moves
  // down to place 01.
  g_pBackup->setRank1P(3, 1, 12345, 4, "ABC");
  // 9999 beats the 9930 that fresh images hold at place 01, so the pair enters there. The names
  // are shorter than three letters and have to come out without filling.
  g_pBackup->setRankBoth(5, 9999, 88, 2, 3, "XY", "Z");
  // The tool sees only the image files, so the changes must be saved before it reads. The call is
  // asserted so that a failed save ends the test here and not as a row of missing lines.
  ASSERT_EQ(g_pBackup->updateBackup_sram_data(), 0);

  // The program holds its images; the tool reads them all the same.
  const Lines lines = inspect();
  const Lines expected = {
      "record.settings = good (primary 0x1000 good, mirror 0x104C good)",
      "settings.difficulty = -2",
      "settings.gun.p2_front = 1234 E800 1800 E800 8000 8000",
      "record.statistics = good (primary 0xC000 good, mirror 0xE2C4 good)",
      "statistics.games = 1",
      "statistics.total_play_time_s = 359",
      "statistics.shortest_play_time_s = 359",
      "statistics.longest_play_time_s = 359",
      "histogram.game_time.11 = 1 (05M 30S - 05M 59S)",
      "histogram.act_rank.stage2 = 0 0 0 0 0 / 0 0 0 1 0 / 0 0 0 0 0 / 0 0 0 0 0 / 0 0 0 0 0",
      "histogram.teamwork_game = 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1",
      "histogram.deaths_finish = 1",
      "daily.record.00 = date 24-05-15, games_1p 0, games_2p 1, player_games 1 1, usage_1 0 0 0 0 0 0, "
      "usage_2 0 0 0 0 0 0",
      "rank_1p.place.00 = score 12345, name \"ABC\", name2 \"BRA\", stage 3, side 1, grade 4",
      "rank_1p.place.01 = score 10000, name \"BRA\", name2 \"BRA\", stage 2, side 0, grade 0",
      "rank_2p.place.01 = score 9999, names \"XY\" \"Z\", stage 5, teamwork 88, grades 2 3",
  };
  for (const std::string& line : expected) EXPECT_TRUE(has(lines, line)) << line;
  EXPECT_TRUE(has(lines, "histogram.deaths.stage7 = 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"));

  // The program goes on writing after the read.
  g_pBackup->add_total_play_count();
  ASSERT_EQ(g_pBackup->updateBackup_sram_data(), 0);
  // The count was 1 in the read above; 2 shows that the program could still save and that the tool
  // looked at the file afresh.
  EXPECT_TRUE(has(inspect(), "statistics.games = 2"));
}

TEST_F(NvramToolTest, TornAndForeignCopiesAndTheProgramsRepair) {
  // The name labels failures, damage changes the image files, and lines are what the tool must say
  // about them before the program runs again.
  struct Case {
    const char* name;
    std::function<void()> damage;
    Lines lines;
  };
  const u32 settings = kVrbSettingsRecord[0].start;
  const u32 stats = kVrbStatisticsRecord[0].start, statsMirror = kVrbStatisticsRecord[1].start;
  // The same damage is judged by record: a primary with another game's id leaves the settings
  // broken despite a good mirror, while the statistics count as repaired from theirs. A primary
  // with a CRC error is repaired from the mirror in the settings too.
  const Case cases[] = {
      {"settings: torn primary",
       [&] { tear(VRB_NVRAM_EEPROM, settings + 20); },
       {"record.settings = repaired (primary 0x1000 crc error, mirror 0x104C good)", "settings.tag = \"QXTW\""}},
      {"settings: primary of another game",
       [&] { foreign(VRB_NVRAM_EEPROM, kVrbSettingsRecord[0]); },
       {"record.settings = broken (primary 0x1000 id error \"OTHER\", mirror 0x104C good)",
        "settings = not decoded: no good copy"}},
      {"statistics: primary of another game",
       [&] { foreign(VRB_NVRAM_SRAM, kVrbStatisticsRecord[0]); },
       {"record.statistics = repaired (primary 0xC000 id error \"OTHER\", mirror 0xE2C4 good)",
        "statistics.games = 0"}},
      {"statistics: both copies torn",
       [&] {
         // Both copies have to be hit, as one good copy would be enough to decode from. The copies
         // start 0xE2C4 - 0xC000 = 8900 bytes apart, so offset 100 lies in the primary and offset
         // 5000 in the mirror.
         tear(VRB_NVRAM_SRAM, stats + 100);
         tear(VRB_NVRAM_SRAM, statsMirror + 5000);
       },
       {"record.statistics = broken (primary 0xC000 crc error, mirror 0xE2C4 crc error)",
        "statistics = not decoded: no good copy"}},
      {"credit configuration: torn mirror",
       [&] { tear(VRB_NVRAM_EEPROM, amSysDataRecord_Credit[1].start + 40); },
       {"record.credit_config = mirror damaged, the record's next write rewrites it (primary 0x0100 good, "
        "mirror 0x0300 crc error)",
        "credit_config.coins_per_credit = 5"}},
      {"statistics: a write cut after the mirror",
       [&] {
         std::vector<u8> bytes = readImage(VRB_NVRAM_SRAM);
         // The payload starts 12 bytes into the copy, after the record header. Only the mirror
         // gets a game count of 5, as if the primary had not been written yet.
         bytes[statsMirror + 12 + offsetof(VrbStatsImage, gameCount)] = 5;
         // Without a new seal the mirror would show a CRC error. With it both copies are good but
         // differ, and the expected count of 0 shows that the primary is the one decoded.
         amBackupRecordValidate(&kVrbStatisticsRecord[1], bytes.data() + statsMirror);
         writeImage(VRB_NVRAM_SRAM, bytes);
       },
       {"record.statistics = good, copies differ (primary 0xC000 good, mirror 0xE2C4 good)", "statistics.games = 0"}},
  };
  for (const Case& c : cases) {
    boot();
    shutdown();
    // The damage falls between a shutdown and the next boot, while the program does not have the
    // images open. The tool must look before that boot, which may already repair them.
    c.damage();
    const Lines damaged = inspect();
    for (const std::string& line : c.lines) EXPECT_TRUE(has(damaged, line)) << c.name << ": " << line;
    // When no copy of the statistics is good, the histograms and rankings must be left out rather
    // than shown from damaged bytes.
    if (has(c.lines, "statistics = not decoded: no good copy")) {
      EXPECT_FALSE(anyStartsWith(damaged, "histogram.")) << c.name;
      EXPECT_FALSE(anyStartsWith(damaged, "rank_1p.")) << c.name;
    }
    // A run of the program that writes its statistics leaves every record
    // good again.
    boot();
    // Only the statistics are saved by an explicit call. The EEPROM records in the list have to
    // come back good from the boot and shutdown around it.
    ASSERT_EQ(g_pBackup->updateBackup_sram_data(), 0);
    shutdown();
    const Lines repaired = inspect();
    for (const std::string& line : kFreshRecords) EXPECT_TRUE(has(repaired, line)) << c.name << ": " << line;
  }
}

TEST_F(NvramToolTest, ImagesThatCannotBeReadAreSaidAndTheOthersDecoded) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
    const char* error;
  };
  const Case cases[] = {
      {"an SRAM image of the wrong size", [] { std::filesystem::resize_file(image(VRB_NVRAM_SRAM), 1000); },
       "# basebd_sram.bin: error: wrong size: 1000 bytes, the image has 262144"},
      {"no flash image", [] { std::filesystem::remove(image(VRB_NVRAM_FLASH)); }, "# basebd_flash.bin: error: missing"},
      {"a directory in the EEPROM's place",
       [] {
         // The file has to go first, because a directory cannot be created where a file of that
         // name stands; the same holds for the pipe below.
         std::filesystem::remove(image(VRB_NVRAM_EEPROM));
         std::filesystem::create_directory(image(VRB_NVRAM_EEPROM));
       },
       "# mb_eeprom.bin: error: not a regular file"},
      {"a pipe in the SRAM's place",
       [] {
         std::filesystem::remove(image(VRB_NVRAM_SRAM));
         // Opening a pipe for reading normally waits for a writer, and none comes here, so the
         // tool has to report the file's type without waiting on it. The fatal check leaves only
         // this lambda, not the test.
         ASSERT_EQ(mkfifo(image(VRB_NVRAM_SRAM).c_str(), 0600), 0);
       },
       "# basebd_sram.bin: error: not a regular file"},
  };
  for (const Case& c : cases) {
    // The previous case may have left a directory or a pipe in an image's place. Removing
    // everything makes the program start from fresh images, and a directory that does not exist
    // yet is no error.
    std::filesystem::remove_all(nvram());
    boot();
    shutdown();
    c.setUp();
    // Without an argument the tool takes the program's NVRAM directory.
    const Run run = runTool({}, {"VR_NVRAM_DIR=" + nvram()});
    // One unreadable image is enough for status 1, even though the other two are decoded.
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_TRUE(has(run.lines, c.error)) << c.name;
    // A decoded image's heading is the bare file name, while a failed one has its error on the
    // same line and so does not compare equal. Three images less the failed one leave 2.
    const int decoded = static_cast<int>(std::count_if(run.lines.begin(), run.lines.end(), [](const std::string& l) {
      return l == "# mb_eeprom.bin" || l == "# basebd_sram.bin" || l == "# basebd_flash.bin";
    }));
    EXPECT_EQ(decoded, 2) << c.name;
  }
  // Without an argument and without VR_NVRAM_DIR: the program's own default,
  // under the user's state directory.
  const std::string state = m_dir.file("state");
  // Only the directory heading is checked, so it does not matter whether images exist there.
  const Run fallback = runTool({}, {"XDG_STATE_HOME=" + state, "VR_BACKEND=emulated"});
  ASSERT_FALSE(fallback.lines.empty());
  EXPECT_EQ(fallback.lines[0], "# NVRAM directory " + state + "/vrride/nvram");
  EXPECT_EQ(runTool({"a", "b"}).status, 2);
  // Here the whole output is compared, order included: a directory that does not exist gives one
  // error line for each image and nothing else.
  EXPECT_EQ(runTool({m_dir.file("nowhere")}).lines,
            (Lines{"# NVRAM directory " + m_dir.file("nowhere"), "# mb_eeprom.bin: error: missing",
                   "# basebd_sram.bin: error: missing", "# basebd_flash.bin: error: missing"}));

  // The decoder itself refuses a buffer of another size.
  std::string out;
  const std::vector<u8> bytes(100);
  // The text starts empty and ends as exactly one error line, so nothing was decoded from the 100
  // bytes before the size was refused.
  EXPECT_FALSE(vrbNvramInspectImage(VRB_NVRAM_FLASH, bytes.data(), bytes.size(), out));
  EXPECT_EQ(out, "# basebd_flash.bin: error: wrong size: 100 bytes, the image has 65536\n");
}

}  // namespace

}  // namespace nvram_tool_test
}  // namespace cabinettest
