// The text tools and the route table reader: results, and that no input
// writes past the 512-byte buffers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/arcade/lib/am_osinfo_local.h"
#include "platform/arcade/lib/tests/OsinfoTest.h"

namespace amtest {

namespace am_osinfo_text_test {
namespace {

// Fields count from 1 and are separated by runs of blanks or tabs. The result is 0 for a field
// found, 1 for none with that number and 3 for one too long; in the last two cases the output is
// an empty string.
TEST(OsinfoAwk, FieldsAndLimits) {
  const std::string longField(511, 'x');
  const std::string fits(510, 'y');
  struct Case {
    const char* name;
    int n;
    std::string text;
    int result;
    std::string field;
  } cases[] = {
      {"first", 1, "eth0 0000A8C0 00000000", 0, "eth0"},
      {"tabs and runs of blanks", 3, "a\t\tb   c\n", 0, "c"},
      {"past the last field", 4, "a b c", 1, ""},
      {"zero", 0, "a b", 1, ""},
      {"negative", -3, "a b", 1, ""},
      {"empty text", 1, "", 1, ""},
      {"510 characters fit", 2, "a " + fits, 0, fits},
      {"511 characters overflow", 2, "a " + longField, 3, ""},
  };
  for (const Case& c : cases) {
    // One byte longer than the tool's buffer. The extra byte keeps its marker unless something is
    // written past the end.
    char out[AM_OSINFO_TEXT_SIZE + 1];
    out[AM_OSINFO_TEXT_SIZE] = 0x5A;  // a guard byte past the buffer
    EXPECT_EQ(awk(c.n, c.text.c_str(), out), c.result) << c.name;
    EXPECT_EQ(std::string(out), c.field) << c.name;
    EXPECT_EQ(out[AM_OSINFO_TEXT_SIZE], 0x5A) << c.name;
  }
}

TEST(OsinfoGrep, LinesAndLimits) {
  // One k and 509 more characters give the longest line that is accepted; one more character gives
  // 3.
  const std::string line510 = "k" + std::string(509, 'a');
  std::string many;  // 6 matching lines of 100 characters: 600 in all
  for (int i = 0; i < 6; ++i) many += "k" + std::string(99, 'b') + "\n";
  struct Case {
    const char* name;
    std::string text;
    int result;
    std::string out;
  } cases[] = {
      {"joined without line ends", "k1\nno\nk2\n", 0, "k1k2"},
      {"none", "a\nb", 1, ""},
      {"last line without end", "a\nxk", 0, "xk"},
      {"a line of 510 fits", line510 + "\n", 0, line510},
      {"a line over 510", "k\n" + line510 + "a\n", 3, ""},
      {"a non-matching long line too", std::string(600, 'z') + "\nk\n", 3, ""},
      {"total of 512 or more", many, 3, ""},
  };
  for (const Case& c : cases) {
    char out[AM_OSINFO_TEXT_SIZE];
    // Line ends are dropped here, so two matches run together as k1k2. An overflow discards the
    // matches already gathered, as the line k before the long one shows.
    EXPECT_EQ(grep("k", c.text.c_str(), out), c.result) << c.name;
    EXPECT_EQ(std::string(out), c.out) << c.name;
  }
}

TEST(OsinfoGrepFile, KeepsLineEndsAndRefusesOverflow) {
  char out[AM_OSINFO_TEXT_SIZE];
  // A null stream has its own result, 2, apart from no match and overflow.
  EXPECT_EQ(grepFile("k", nullptr, out), 2);

  FILE* f = std::tmpfile();
  std::fputs("k1\nno\nk2\n", f);
  std::rewind(f);
  EXPECT_EQ(grepFile("k", f, out), 0);
  EXPECT_STREQ(out, "k1\nk2\n");
  std::fclose(f);

  f = std::tmpfile();
  // Each line is k, 98 letters and a line end, 100 bytes in all. Six make 600, too many for the
  // buffer, and the output is emptied instead of cut.
  for (int i = 0; i < 6; ++i) std::fprintf(f, "k%s\n", std::string(98, 'c').c_str());
  std::rewind(f);
  EXPECT_EQ(grepFile("k", f, out), 3);
  EXPECT_STREQ(out, "");
  std::fclose(f);
}

TEST_F(OsinfoTest, PgrepListsMatchingProcessesInPidOrder) {
  // Added out of order on purpose: 40 must come before 712 in the list. Each argument is followed
  // by a blank, hence the one before each line end.
  addProcess(712, "/sbin/dhcpcd-bin eth0");
  addProcess(40, "/usr/bin/game -w eth0");
  addProcess(99, "/usr/bin/other");
  m_dir.makeDirectory("proc/self");  // not a process number
  char out[AM_OSINFO_TEXT_SIZE];
  EXPECT_EQ(pgrep("eth0", out), 0);
  EXPECT_STREQ(out, "40 /usr/bin/game -w eth0 \n712 /sbin/dhcpcd-bin eth0 \n");
  EXPECT_EQ(pgrep("nothing", out), 1);
  EXPECT_STREQ(out, "");

  // Entries stop before the list reaches 512 bytes.
  for (int pid = 1000; pid < 1010; ++pid) addProcess(pid, "eth0 " + std::string(90, 'p'));
  // Unlike grep, a full buffer still gives 0, and the list ends after a whole entry.
  EXPECT_EQ(pgrep("eth0", out), 0);
  EXPECT_LT(std::string(out).size(), AM_OSINFO_TEXT_SIZE);
  EXPECT_EQ(std::string(out).back(), '\n');
}

TEST_F(OsinfoTest, PspidReadsTheCommandLine) {
  addProcess(55, "dhcpcd eth0");
  char out[AM_OSINFO_TEXT_SIZE];
  EXPECT_EQ(pspid(55, out), 0);
  EXPECT_STREQ(out, "dhcpcd");  // the arguments are zero-separated
  // A process that does not exist gives -1, while number 0 or a null buffer is a wrong argument
  // and gives -2.
  EXPECT_EQ(pspid(56, out), -1);
  EXPECT_EQ(pspid(0, out), -2);
  EXPECT_EQ(pspid(55, nullptr), -2);
}

TEST_F(OsinfoTest, RouteTableIsCutAtItsBuffer) {
  char out[AM_OSINFO_ROUTE_TEXT_SIZE];
  EXPECT_EQ(route_ese(out), -1);  // no table
  std::string lines;
  // More text than the route buffer holds. The result is filled to its last usable byte with
  // status 0, so the final line may be incomplete.
  while (lines.size() < 20000)
    lines += "eth0\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
  writeRoutes(lines);
  EXPECT_EQ(route_ese(out), 0);
  EXPECT_EQ(std::string(out).size(), AM_OSINFO_ROUTE_TEXT_SIZE - 1);
}

TEST(OsinfoRoutes, ParsesEth0Lines) {
  const char* table =
      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
      "eth0\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
      "lo\t0000007F\t00000000\t0001\t0\t0\t0\t000000FF\t0\t0\t0\n"
      "eth0\t00000000\t0100A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
      "eth0\tzz\t00000000\t0001\n"  // garbled: skipped
      "eth0";
  // Two lines remain: the heading and lo are not eth0, one line has a garbled destination, and the
  // last has a name but no fields.
  std::vector<amRouteLine> routes = amOsinfoParseRoutes(table);
  ASSERT_EQ(routes.size(), 2u);
  EXPECT_EQ(routes[0].destination, address(192, 168, 0, 0));
  EXPECT_EQ(routes[0].mask, address(255, 255, 255, 0));
  EXPECT_EQ(routes[0].flags, 1u);
  EXPECT_EQ(routes[1].destination, 0u);
  // 0100A8C0 read from its lowest byte up is C0 A8 00 01, which is 192.168.0.1.
  EXPECT_EQ(routes[1].gateway, address(192, 168, 0, 1));
}

}  // namespace

}  // namespace am_osinfo_text_test
}  // namespace amtest
