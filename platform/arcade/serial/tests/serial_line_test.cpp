/*
 * Checks the serial port class against a pseudo-terminal instead of hardware. The test opens the
 * slave side through the class under test and uses the master side as the far end of the wire, so
 * line settings can be read back from the system and bytes compared in both directions. The
 * fixture selects the emulated back-end and a temporary root directory before each test, which
 * lets ports opened by number resolve to paths inside that directory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "engine/core/tests/ConsoleCapture.h"
#include "platform/arcade/lib/am_backend.h"
#include "platform/arcade/serial/vrb_pty.h"
#include "platform/arcade/serial/vrb_serial_interface.h"
#include "testkit/TempDir.h"

namespace serial_line_test {

namespace {

class SerialLineTest : public testing::Test {
 protected:
  void SetUp() override {
    amBackendSet(AM_BACKEND_EMULATED);
    amBackendSetRootPrefix(m_dir.path().c_str());
    ASSERT_TRUE(m_pty.open());
  }
  // The root prefix outlives the fixture, so it is cleared here, before the directory it names is
  // destroyed with the members.
  void TearDown() override { amBackendSetRootPrefix(nullptr); }

  termios attributesOf(const _vrbSCI& sci) {
    termios t{};
    EXPECT_EQ(tcgetattr(sci.descriptor(), &t), 0);
    return t;
  }
  // Whether the descriptor still refers to an open file.
  static bool descriptorOpen(int fd) {
    // fstat fails on a closed descriptor number. A later open may reuse the number, so the answer
    // means something only while nothing else has been opened since.
    struct stat st;
    return fd >= 0 && fstat(fd, &st) == 0;
  }

  // Members are destroyed in reverse order, so the pseudo-terminal removes its published link
  // while the directory still exists.
  vrtest::TempDir m_dir;
  vrbPty m_pty;
  vrtest::ConsoleCapture m_console;
};

TEST_F(SerialLineTest, RawModeReadsBack) {
  _vrbSCI sci;
  ASSERT_TRUE(sci.open(m_pty.slavePath().c_str()));
  ASSERT_TRUE(sci.changeParam({115200, 1, 0}));
  termios t = attributesOf(sci);
  EXPECT_EQ(cfgetispeed(&t), B115200);
  EXPECT_EQ(cfgetospeed(&t), B115200);
  // CSIZE is a field of several bits, so the masked value is compared as a whole rather than
  // tested for being nonzero.
  EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t{CS8});
  EXPECT_NE(t.c_cflag & CREAD, 0u);
  EXPECT_NE(t.c_cflag & CLOCAL, 0u);
  EXPECT_EQ(t.c_cflag & (CSTOPB | PARENB), 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
  // Full equality also proves that flow control and the translation of carriage returns are off,
  // which would alter binary packets.
  EXPECT_EQ(t.c_iflag, tcflag_t{IGNBRK});
  EXPECT_EQ(t.c_oflag, 0u);
  // With these two values a blocking read would wait for the first byte, so a receive that returns
  // at once cannot owe that to them.
  EXPECT_EQ(t.c_cc[VMIN], 1);
  EXPECT_EQ(t.c_cc[VTIME], 0);
  EXPECT_TRUE(m_console.contains("src/vrb_serial_interface"));
  EXPECT_TRUE(m_console.contains("BaudRate 115200, 115200"));
}

TEST_F(SerialLineTest, LineSettingsTable) {
  struct Row {
    const char* name;
    _vrbSciParam param;
    speed_t speed;
    bool twoStopBits;
    tcflag_t parityBits;  // PARENB and PARODD
    bool parityCheck;     // INPCK
  };
  // Values without a setting of their own do not make changeParam fail; it succeeds with a
  // fallback. A rate of 250000 becomes 9600, stop bits 0 or 3 become one, and parity 5 becomes
  // none.
  const Row rows[] = {
      {"1200 baud", {1200, 1, 0}, B1200, false, 0, false},
      {"57600 baud", {57600, 1, 0}, B57600, false, 0, false},
      {"250000 is not a rate: 9600", {250000, 1, 0}, B9600, false, 0, false},
      {"two stop bits", {9600, 2, 0}, B9600, true, 0, false},
      {"stop bits 0: one", {9600, 0, 0}, B9600, false, 0, false},
      {"stop bits 3: one", {9600, 3, 0}, B9600, false, 0, false},
      {"parity 1: even", {9600, 1, 1}, B9600, false, PARENB, true},
      {"parity 2: odd", {9600, 1, 2}, B9600, false, PARENB | PARODD, true},
      {"parity 5: none", {9600, 1, 5}, B9600, false, 0, false},
  };
  _vrbSCI sci;
  ASSERT_TRUE(sci.open(m_pty.slavePath().c_str()));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Start from the opposite settings so that every bit must be written.
    ASSERT_TRUE(sci.changeParam({19200, 2, 2}));
    ASSERT_TRUE(sci.changeParam(row.param));
    termios t = attributesOf(sci);
    EXPECT_EQ(cfgetispeed(&t), row.speed);
    EXPECT_EQ(cfgetospeed(&t), row.speed);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, row.twoStopBits);
    EXPECT_EQ((t.c_iflag & INPCK) != 0, row.parityCheck);
    // A pseudo-terminal has no parity and reads PARENB back clear, so the
    // parity bits are checked on the record that is applied.
    EXPECT_EQ(t.c_cflag & PARODD, row.parityBits & PARODD);
    // The record starts as a copy of the attributes just read, since makeRawAttributes edits an
    // existing record; nothing is applied to the line here.
    termios applied = t;
    _vrbSCI::makeRawAttributes(&applied, row.param);
    EXPECT_EQ(applied.c_cflag & (PARENB | PARODD), row.parityBits);
    EXPECT_EQ((applied.c_iflag & INPCK) != 0, row.parityCheck);
    EXPECT_EQ(cfgetospeed(&applied), row.speed);
  }
}

TEST_F(SerialLineTest, ClosedPortRefusesEverything) {
  _vrbSCI sci;
  u8 byte = 0;
  EXPECT_FALSE(sci.changeParam({115200, 1, 0}));
  EXPECT_EQ(sci.send(&byte, 1), -1);
  EXPECT_EQ(sci.recv(&byte, 1), -1);
  EXPECT_FALSE(sci.open(nullptr));
  EXPECT_FALSE(sci.open(m_dir.file("missing").c_str()));
  EXPECT_TRUE(m_console.contains("couldn't open!"));
  EXPECT_FALSE(sci.isOpen());
  // A file that is no terminal has no line attributes to read.
  m_dir.write("plain", {1, 2, 3});
  // Opening succeeds for any file that can be opened; whether it is a terminal shows only when the
  // parameters are set.
  ASSERT_TRUE(sci.open(m_dir.file("plain").c_str()));
  EXPECT_FALSE(sci.changeParam({115200, 1, 0}));
  sci.close();
  // A second close, and terminate after it, must be harmless on a port that holds no descriptor.
  sci.close();
  EXPECT_EQ(sci.terminate(), 0);
}

TEST_F(SerialLineTest, RecvWithoutDataReturnsAtOnce) {
  _vrbSCI sci;
  ASSERT_TRUE(sci.open(m_pty.slavePath().c_str()));
  ASSERT_TRUE(sci.changeParam({115200, 1, 0}));
  u8 buffer[128];
  int n = sci.recv(buffer, sizeof buffer);
  // An empty line may show up as a failed read or as zero bytes, so callers have to treat both as
  // no data yet.
  EXPECT_TRUE(n == -1 || n == 0) << n;
  u8 oversized = 0;
  // This length is one more than the largest int, so the result could not report it. It has to be
  // refused before the one-byte buffer is touched.
  EXPECT_EQ(sci.send(&oversized, 0x80000000u), -1);
  EXPECT_EQ(sci.recv(&oversized, 0x80000000u), -1);
}

TEST_F(SerialLineTest, BytesCrossTheLineBothWays) {
  _vrbSCI sci;
  ASSERT_TRUE(sci.open(m_pty.slavePath().c_str()));
  ASSERT_TRUE(sci.changeParam({115200, 1, 0}));
  // Bytes a cooked line would change: carriage return, interrupt, end of file.
  u8 out[] = {0xC0, 0x0D, 0x03, 0x04, 0x0A, 0xFF, 0x11};
  ASSERT_EQ(sci.send(out, sizeof out), static_cast<int>(sizeof out));
  u8 seen[16];
  ssize_t got = -1;
  // The master does not block, so the read is retried with 1 ms pauses for about a second. The
  // loop ends at the first read that yields data, which must then hold all seven bytes.
  for (int tries = 0; tries < 1000 && got <= 0; ++tries) {
    got = read(m_pty.master(), seen, sizeof seen);
    if (got <= 0) usleep(1000);
  }
  ASSERT_EQ(got, static_cast<ssize_t>(sizeof out));
  EXPECT_EQ(0, memcmp(seen, out, sizeof out));
  ASSERT_EQ(write(m_pty.master(), out, sizeof out), static_cast<ssize_t>(sizeof out));
  u8 back[16];
  int n = -1;
  for (int tries = 0; tries < 1000 && n <= 0; ++tries) {
    n = sci.recv(back, sizeof back);
    if (n <= 0) usleep(1000);
  }
  ASSERT_EQ(n, static_cast<int>(sizeof out));
  EXPECT_EQ(0, memcmp(back, out, sizeof out));
}

TEST_F(SerialLineTest, PortNumbersOutsideTheTableKeepTheOpenPort) {
  _vrbSCI sci;
  ASSERT_TRUE(sci.open(m_pty.slavePath().c_str()));
  int fd = sci.descriptor();
  // A port number outside the table is refused before the current port is closed, unlike a path
  // that fails to open, which costs the caller the old port.
  EXPECT_FALSE(sci.open(0));
  EXPECT_FALSE(sci.open(3));
  EXPECT_FALSE(sci.open(-1));
  EXPECT_TRUE(m_console.contains("nPort must be 1 or 2"));
  EXPECT_EQ(sci.descriptor(), fd);
  EXPECT_TRUE(descriptorOpen(fd));
}

TEST_F(SerialLineTest, ReopenClosesTheOldDescriptorEvenWhenTheNewOpenFails) {
  _vrbSCI sci;
  ASSERT_TRUE(sci.open(m_pty.slavePath().c_str()));
  int first = sci.descriptor();
  EXPECT_FALSE(sci.open(m_dir.file("missing").c_str()));
  EXPECT_FALSE(sci.isOpen());
  EXPECT_FALSE(descriptorOpen(first));
}

TEST_F(SerialLineTest, PortsOpenUnderTheRootPrefix) {
  EXPECT_EQ(_vrbSCI::portHostPath(1), m_dir.path() + "/dev/ttyS0");
  EXPECT_EQ(_vrbSCI::portHostPath(2), m_dir.path() + "/dev/ttyS1");
  EXPECT_EQ(_vrbSCI::portHostPath(3), "");
  _vrbSCI sci;
  EXPECT_FALSE(sci.open(1));  // nothing published yet
  ASSERT_TRUE(m_pty.publish(_vrbSCI::portHostPath(1)));
  ASSERT_TRUE(sci.open(1));
  EXPECT_TRUE(sci.changeParam({115200, 1, 0}));
  // Without a root prefix the emulated back-end opens no port.
  amBackendSetRootPrefix(nullptr);
  EXPECT_EQ(_vrbSCI::portHostPath(1), "");
  // Port 1 was open until here. Its number is valid but has no host path now, so the call fails
  // and leaves the object closed.
  EXPECT_FALSE(sci.open(1));
  EXPECT_FALSE(sci.isOpen());
}

}  // namespace

}  // namespace serial_line_test
