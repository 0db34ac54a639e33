/*
 * Checks the arcade platform library against known answers: checksums and digests, MAC address
 * steps, timer arithmetic, hex dumps, sensor reading, library start and exit, beeps and back-end
 * selection. The first tests call plain functions, while the fixture tests go through
 * PlatformLibTest, whose emulated hardware, board and temporary directory take the place of real
 * devices and system files. A fixture test sets up a device state or file, calls the library, then
 * compares the result with what the emulation recorded. Debug levels, the installed clock and the
 * selected back-end are global, so tests that change them put them back before they end.
 */
#include <cstring>
#include <string>

#include "audio/middleware/orv_sched.h"
#include "platform/arcade/lib/bc_driver.h"
#include "platform/arcade/lib/tests/PlatformLibTest.h"

namespace am_lib_test {

namespace {

using amtest::PlatformLibTest;

const u8* bytesOf(const char* text) { return reinterpret_cast<const u8*>(text); }

// Writes two lower-case digits for each byte, the form of the digests in the MD5 table. The buffer
// holds both digits and the terminator, so no value is cut.
std::string hex(const u8* bytes, size_t n) {
  std::string out;
  char two[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02x", bytes[i]);
    out += two;
  }
  return out;
}

TEST(AmCrc, CheckValuesOfBothWidths) {
  u32 table32[256];
  u16 table16[256];
  amCrc32RCreateTable(table32);
  amCrc16RCreateTable(table16);
  // The caller supplies both the all-ones start value and the final inversion; 0xCBF43926 is the
  // standard CRC-32 check value for these nine digits.
  EXPECT_EQ(~amCrc32RGet(table32, 9, bytesOf("123456789"), 0xFFFFFFFFu), 0xCBF43926u);
  // The 16-bit variant starts from 0 and its result is compared as it stands, with no final
  // inversion.
  EXPECT_EQ(amCrc16RGet(table16, 9, bytesOf("123456789"), 0), 0x2189);
  // No inversion inside: the start value goes straight in, and a split run
  // continues from the first part's result.
  EXPECT_EQ(amCrc32RGet(table32, 0, nullptr, 0x12345678u), 0x12345678u);
  // The first part's result must be passed on uninverted, because it is the running register that
  // the second call continues from. Only the last result is inverted.
  u32 first = amCrc32RGet(table32, 4, bytesOf("1234"), 0xFFFFFFFFu);
  EXPECT_EQ(~amCrc32RGet(table32, 5, bytesOf("56789"), first), 0xCBF43926u);
}

TEST(AmMd5, Rfc1321VectorsAndBlockEdges) {
  struct Case {
    std::string input;
    const char* digest;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"1234567890123456789012345678901234567890"
       "1234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      // 55 bytes pad into one block, 56 need a second, 64 fill a block.
      {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
      {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
      {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
  };
  for (const Case& c : cases) {
    // The one-call form. The empty input still makes an update call with length 0, which must
    // leave the state unchanged.
    AM_MD5_CONTEXT whole;
    amMd5SumCreate(&whole);
    amMd5SumGet(&whole, static_cast<unsigned>(c.input.size()), bytesOf(c.input.c_str()));
    amMd5SumResult(&whole);
    EXPECT_EQ(hex(whole.digest, 16), c.digest) << "length " << c.input.size();

    // Fed in odd pieces: the same digest.
    AM_MD5_CONTEXT pieces;
    amMd5SumCreate(&pieces);
    // Steps of 7 do not divide the 64-byte block, so the 80-byte input has a piece covering bytes
    // 63 to 69 that crosses the block edge. Its last piece starts at 77 and holds 3 bytes. The
    // empty input makes no update call at all here.
    for (size_t at = 0; at < c.input.size(); at += 7) {
      size_t n = std::min<size_t>(7, c.input.size() - at);
      amMd5SumGet(&pieces, static_cast<unsigned>(n), bytesOf(c.input.c_str() + at));
    }
    amMd5SumResult(&pieces);
    EXPECT_EQ(hex(pieces.digest, 16), c.digest) << "pieces, length " << c.input.size();
  }
}

// The last three bytes are treated as one big-endian 24-bit number, and the result is its new
// value. 00 FF FF carries to 01 00 00 and returns 0x010000. FF FF FF is still a valid address but
// has no successor, so it returns -1.
TEST(AmMac, ValidityAndIncrement) {
  const u8* oui = amMacAddressOui;
  struct Case {
    u8 tail[3];
    bool valid;
    int result;
    u8 next[3];
  };
  const Case cases[] = {
      {{0x00, 0x00, 0x01}, true, 0x000002, {0x00, 0x00, 0x02}},
      {{0x00, 0xFF, 0xFF}, true, 0x010000, {0x01, 0x00, 0x00}},
      {{0xFE, 0xFF, 0xFF}, true, 0xFF0000, {0xFF, 0x00, 0x00}},
      {{0xFF, 0xFF, 0xFF}, true, -1, {}},
  };
  for (const Case& c : cases) {
    u8 mac[6] = {oui[0], oui[1], oui[2], c.tail[0], c.tail[1], c.tail[2]};
    u8 out[6] = {};
    EXPECT_EQ(amMacAddressIncrement(mac, out), c.result);
    // On failure the output is not compared, so the table's empty next field has no meaning there.
    if (c.result >= 0) {
      EXPECT_EQ(std::memcmp(out, oui, 3), 0);
      EXPECT_EQ(std::memcmp(out + 3, c.next, 3), 0);
    }
  }
  // Flipping the lowest bit makes the first byte differ from the expected prefix whatever that
  // prefix is. The tail alone would be acceptable, so only the prefix can cause the refusal.
  u8 foreign[6] = {static_cast<u8>(oui[0] ^ 1), oui[1], oui[2], 0, 0, 1};
  u8 out[6];
  EXPECT_FALSE(amMacAddressIsValid(foreign));
  EXPECT_EQ(amMacAddressIncrement(foreign, out), -1);
  EXPECT_FALSE(amMacAddressIsValid(nullptr));
}

TEST(AmTimer, DifferencesAndNulls) {
  timeval from{10, 900000};
  timeval to{12, 100000};
  // From 10.9 s to 12.1 s is 1.2 s. Subtracting the seconds fields alone would give 2; the
  // microseconds must be borrowed from, and the fraction is then dropped.
  EXPECT_EQ(amTimerDiffSec(&from, &to), 1);
  EXPECT_EQ(amTimerDiffUsec(&from, &to), 1200000);
  timeval same{12, 900000};
  EXPECT_EQ(amTimerDiffSec(&from, &same), 2);
  EXPECT_EQ(amTimerDiffUsec(nullptr, &to), -1);
  EXPECT_EQ(amTimerDiffSec(&from, nullptr), -1);
  EXPECT_EQ(amTimerGet(nullptr), nullptr);

  // 5,250,000 microseconds must split into 5 whole seconds and 250,000 microseconds.
  amManualClock clock(5'250'000);
  amClockSet(&clock);
  timeval now;
  EXPECT_EQ(amTimerGet(&now), &now);
  EXPECT_EQ(now.tv_sec, 5);
  EXPECT_EQ(now.tv_usec, 250000);
  // The clock is a local object, so it has to be uninstalled before the test returns and destroys
  // it.
  amClockSet(nullptr);
}

TEST(AmDump, LinesOfSixteen) {
  u8 data[20];
  for (int i = 0; i < 20; ++i) data[i] = static_cast<u8>(i);
  testing::internal::CaptureStderr();
  // Twenty bytes make one full row of 16 and a short row of 4. Each byte is followed by a blank,
  // the last of a row included.
  amDebugDump("title\n", data, 20);
  std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out,
            "title\n"
            "  00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \n"
            "  10 11 12 13 \n");

  testing::internal::CaptureStderr();
  // The caller's format and start address replace the two-blank indent. Exactly 16 bytes give a
  // single row, with no empty row after it.
  amDebugDumpEx("", "%04X: ", 0x100, data, 16);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "0100: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \n");
}

class AmHwmonitor : public PlatformLibTest {
 protected:
  // The name is the sensor file's last path part, such as in0 or fan1, and the text becomes its
  // whole content.
  void sensor(const char* name, const std::string& text) {
    writePlatformFile(std::string("/proc/sys/dev/sensors/emc6d102-i2c-0-2e/") + name, text);
  }
};

// One channel numbering spans the sensor kinds: 0 to 4 are in0 to in4, 5 to 8 are fan1 to fan4,
// and 9 to 11 are the temperatures, so channel 11 reads temp3. The reading is the third number for
// voltages and temperatures but the second for fans, as in 2871 from "3000 2871".
TEST_F(AmHwmonitor, ChannelsFilesAndErrors) {
  sensor("in0", "1.50 1.60 1.55\n");
  sensor("in4", "11.0 13.0 12.25 extra\n");
  sensor("fan1", "3000 2871\n");
  sensor("fan4", "3000 0\n");
  sensor("temp3", "60.0 55.0 41.5\nsecond line ignored\n");
  // The good second line must not rescue the garbled first one.
  sensor("in1", "garbled line\n1.0 2.0 3.0\n");
  sensor("fan2", "1234\n");

  float f = 0;
  int i = 0;
  EXPECT_EQ(amHmInit(), 0);
  EXPECT_EQ(amHmReadVoltage(0, &f), 0);
  EXPECT_FLOAT_EQ(f, 1.55f);
  EXPECT_EQ(amHmReadVoltage(4, &f), 0);
  EXPECT_FLOAT_EQ(f, 12.25f);
  EXPECT_EQ(amHmReadFan(5, &i), 0);
  EXPECT_EQ(i, 2871);
  EXPECT_EQ(amHmReadFan(8, &i), 0);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(amHmReadTemperature(11, &f), 0);
  EXPECT_FLOAT_EQ(f, 41.5f);

  // Channel outside the function's range, or no output: -2.
  EXPECT_EQ(amHmReadFan(4, &i), -2);
  EXPECT_EQ(amHmReadVoltage(5, &f), -2);
  EXPECT_EQ(amHmReadTemperature(8, &f), -2);
  EXPECT_EQ(amHmReadTemperature(12, &f), -2);
  EXPECT_EQ(amHmReadVoltage(-1, &f), -2);
  EXPECT_EQ(amHmReadVoltage(0, nullptr), -2);
  // A garbled or short first line, or a missing file: -3.
  EXPECT_EQ(amHmReadVoltage(1, &f), -3);
  // Channel 6 is fan2, whose line has one number where the reading is the second.
  EXPECT_EQ(amHmReadFan(6, &i), -3);
  // No in2 file was written, so this is the missing-file case.
  EXPECT_EQ(amHmReadVoltage(2, &f), -3);
  amHmExit();
}

TEST_F(AmHwmonitor, EmulatedFixturesReadBackOnEveryChannel) {
  ASSERT_TRUE(hardware().writeSensorFixtures());
  float f = 0;
  // Starting from -1 shows that the fan reads really store their 0.
  int i = -1;
  for (int channel = 0; channel <= 4; ++channel) EXPECT_EQ(amHmReadVoltage(channel, &f), 0);
  // After the loop the variable holds the last channel's value, here channel 4. The fan and
  // temperature checks below work the same way for channels 8 and 11.
  EXPECT_FLOAT_EQ(f, 12.07f);
  for (int channel = 5; channel <= 8; ++channel) EXPECT_EQ(amHmReadFan(channel, &i), 0);
  EXPECT_EQ(i, 0);
  for (int channel = 9; channel <= 11; ++channel) EXPECT_EQ(amHmReadTemperature(channel, &f), 0);
  EXPECT_FLOAT_EQ(f, 33.0f);
}

class AmLib : public PlatformLibTest {};

TEST_F(AmLib, StartFindsBasesAndOpensTheBoard) {
  ASSERT_EQ(amLibInit(nullptr), 0);
  EXPECT_EQ(amLibContext.started, 1);
  EXPECT_EQ(amLibContext.pciReadDone, 1);
  // Both I/O bases share one word: kBaseA in the upper 16 bits, kBaseB in the lower.
  EXPECT_EQ(amLibContext.ioBase, (u32{amEmuHardware::kBaseA} << 16) | amEmuHardware::kBaseB);
  EXPECT_EQ(amLibIsBasebdAvailable(), 1);
  EXPECT_EQ(hardware().ioplLevel(), 3);
  EXPECT_EQ(amLibExit(), 0);
  EXPECT_EQ(amLibIsBasebdAvailable(), 0);
  // Exit has to undo the start: the I/O privilege level drops from 3 back to 0 and the board
  // library is closed.
  EXPECT_EQ(hardware().ioplLevel(), 0);
  EXPECT_FALSE(bcLibIsOpen());
}

TEST_F(AmLib, RefusedIoplFails) {
  hardware().setIoplRefused(true);
  // The message appears in the library's debug mode; the level is global and is set back below.
  amLibDebugLevel = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(amLibInit(nullptr), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "amLibInit: iopl ng.\n");
  amLibDebugLevel = 0;
  EXPECT_EQ(amLibIsBasebdAvailable(), 0);
  EXPECT_FALSE(bcLibIsOpen());
}

TEST_F(AmLib, MissingPciAndFailingBoardLetTheStartGoOn) {
  hardware().setPciPresent(false);
  // Refusing the reset makes the board start fail only because the driver version set next calls
  // for that reset.
  board().setRefusedRequest(BC_IOCTL_RESET_COMMAND_AREA, true);
  board().setDriverVersion(0x000F0000);  // below 1.00: the reset is needed
  amLibDebugLevel = 1;
  testing::internal::CaptureStderr();
  // Neither a missing PCI file nor a failing board is fatal, unlike a refused iopl. The context
  // fields tell what was left out.
  EXPECT_EQ(amLibInit(nullptr), 0);
  std::string messages = testing::internal::GetCapturedStderr();
  amLibDebugLevel = 0;
  EXPECT_NE(messages.find("amLibInit: cannot open " + m_dir.path() + "/proc/bus/pci/00/1f.0\n"),
            std::string::npos)
      << messages;
  EXPECT_NE(messages.find("amLibInit: bcLibInit ng.\n"), std::string::npos) << messages;
  EXPECT_EQ(amLibContext.started, 1);
  EXPECT_EQ(amLibContext.pciReadDone, 0);
  EXPECT_EQ(amLibIsBasebdAvailable(), 0);
}

TEST_F(AmLib, ConfigurationSkipsPciAndBoard) {
  // With all its fields zero the configuration turns both steps off, whereas a null pointer runs
  // them.
  AM_LIB_CONFIG config{0, 0, 0};
  EXPECT_EQ(amLibInit(&config), 0);
  EXPECT_EQ(amLibContext.pciReadDone, 0);
  EXPECT_EQ(amLibIsBasebdAvailable(), 0);
  EXPECT_FALSE(board().isOpen());
}

TEST_F(AmLib, BeepRecordsTheToneAndReportsFailures) {
  // Zeros select the defaults, 125 ms and period 1591; the second call's values pass through
  // unchanged.
  EXPECT_EQ(amBeepSound(0, 0), 0);
  EXPECT_EQ(amBeepSound(10, 800), 0);
  auto tones = hardware().tones();
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_EQ(tones[0].durationMs, 125);
  EXPECT_EQ(tones[0].period, 1591);
  EXPECT_EQ(tones[1].durationMs, 10);
  EXPECT_EQ(tones[1].period, 800);

  amMiscDebugLevel = 1;
  // Both failures give the caller -1, so only the printed text tells a failed open from a failed
  // ioctl.
  for (int failure : {-1, -2}) {
    hardware().setToneFailure(failure);
    testing::internal::CaptureStderr();
    EXPECT_EQ(amBeepSound(0, 0), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              failure == -1 ? "oepn error\n" : "ioctl error\n");
  }
  amMiscDebugLevel = 0;
}

TEST_F(AmLib, EmulatedUnlessChosenAndRealRefusesWhileEmulated) {
  EXPECT_EQ(amBackendGet(), AM_BACKEND_EMULATED);
  testing::internal::CaptureStderr();
  // Each real entry point must refuse by itself while the emulated back-end is selected, giving
  // its own failure value.
  EXPECT_EQ(bcDriverOpenReal(), nullptr);
  EXPECT_EQ(amHardwareReal().iopl(3), -1);
  u8 config[256];
  EXPECT_FALSE(amHardwareReal().readPciConfig(config));
  EXPECT_EQ(amHardwareReal().consoleTone(1, 1), -1);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("the back-end is emulated"), std::string::npos) << said;

  // The one switch also sets the audio kit's back-end.
  amBackendSet(AM_BACKEND_REAL);
  EXPECT_EQ(OSQLINUX_GetBackend(), OSQLINUX_BACKEND_REAL);
  amBackendSet(AM_BACKEND_EMULATED);
  EXPECT_EQ(OSQLINUX_GetBackend(), OSQLINUX_BACKEND_EMULATED);
}

TEST_F(AmLib, RootPrefixAndEnvironment) {
  EXPECT_EQ(amBackendPath("/dev/tfb"), m_dir.path() + "/dev/tfb");
  EXPECT_EQ(amBackendGetNvramDir(), m_dir.path() + "/nvram");
  // The closing slash of the prefix must not be doubled when the path is appended.
  amBackendSetRootPrefix("/x/y/");
  EXPECT_EQ(amBackendPath("/proc/net/route"), "/x/y/proc/net/route");
  amBackendSetRootPrefix(nullptr);
  EXPECT_EQ(amBackendPath("/etc/resolv.conf"), "/etc/resolv.conf");

  // An unknown back-end name is reported and leaves the emulated one selected.
  setenv("VR_BACKEND", "sometimes", 1);
  setenv("VR_ROOT_PREFIX", m_dir.path().c_str(), 1);
  testing::internal::CaptureStderr();
  amBackendConfigureFromEnvironment();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("VR_BACKEND=sometimes"), std::string::npos);
  EXPECT_EQ(amBackendGet(), AM_BACKEND_EMULATED);
  EXPECT_EQ(amBackendGetRootPrefix(), m_dir.path());
  // The environment belongs to the whole process, so the variables are removed for the tests that
  // follow.
  unsetenv("VR_BACKEND");
  unsetenv("VR_ROOT_PREFIX");
  amBackendConfigureFromEnvironment();
  EXPECT_EQ(amBackendGet(), AM_BACKEND_EMULATED);
}

}  // namespace

namespace {

TEST_F(AmLib, EmulatedChipsetPanel) {
  amHardware& chipset = amHardwareGet();
  const u16 level = amEmuHardware::kBaseA + AM_DIPSW_LEVEL_REGISTER;
  const u16 led = amEmuHardware::kBaseA + AM_DIPSW_LED_REGISTER;
  // Released switches read high on all eight pins.
  u32 all = 0;
  // Gathers the switch pins into one mask, since the register may carry other bits.
  for (u8 pin : AM_DIPSW_PIN) all |= 1u << pin;
  EXPECT_EQ(chipset.in32(level) & all, all);
  hardware().setSwitches(0x08);  // switch 3 is pin 7
  EXPECT_EQ(chipset.in32(level) & all, all & ~(1u << 7));
  hardware().setSwitches(0);
  EXPECT_EQ(chipset.in32(level) & all, all);

  // LEDs are active low; the delay port holds nothing.
  chipset.out32(AM_DIPSW_LED_BITS[1], led);
  chipset.out32(0x1234, AM_DELAY_PORT);
  EXPECT_EQ(hardware().leds(), 0x01);
  EXPECT_EQ(chipset.in32(AM_DELAY_PORT), 0u);
}

}  // namespace

}  // namespace am_lib_test
