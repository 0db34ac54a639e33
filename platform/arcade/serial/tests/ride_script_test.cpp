/*
 * Drives the simulated ride board through its text script, first line by line inside the test and
 * then through the real simulator program. Each line goes to the board of the fixture, and its
 * effect is read from the board's switches, from an answered frame or from the reply text. The
 * last test gives up the fixture's board, starts the program on the same port and plays the game's
 * side against it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/arcade/serial/tests/RideLinkTest.h"
#include "platform/arcade/serial/vrb_ride_script.h"

namespace ride_script_test {

namespace {

class RideScriptTest : public ridetest::RideLinkTest {
 protected:
  // Returns whether the line was understood; the reply holds the answer to a query or the
  // complaint about a bad line.
  bool line(const std::string& text) { return vrbRideScriptLine(m_sim, text, &m_reply); }
  std::string m_reply;
};

TEST_F(RideScriptTest, ActionsReachTheBoard) {
  const char* script[] = {
      "# power-up with the operator",
      "",
      "press initialize",
  };
  for (const char* text : script) ASSERT_TRUE(line(text)) << text << ": " << m_reply;
  EXPECT_EQ(frame(2), 3);
  ASSERT_TRUE(line("release initialize"));
  ASSERT_TRUE(line("press belt1 foot-left"));
  EXPECT_EQ(m_sim.board().switches() & (RIDE_SENSOR_BELT_1 | RIDE_SENSOR_FOOT_LEFT),
            RIDE_SENSOR_BELT_1 | RIDE_SENSOR_FOOT_LEFT);
  ASSERT_TRUE(line("release belt1 foot-left"));
  ASSERT_TRUE(line("motion mild"));
  EXPECT_NE(m_sim.board().switches() & RIDE_SENSOR_MOTION_MILD, 0u);
  ASSERT_TRUE(line("error 4"));
  ASSERT_TRUE(line("firmware 1 2 0"));
  // A firmware report turns the status in the answer into 255, while the error number still
  // travels in the same packet.
  EXPECT_EQ(frame(3), 255);
  EXPECT_EQ(m_status.error, 4);
  EXPECT_EQ(m_status.loaderState[1], 2);
  ASSERT_TRUE(line("firmware off"));
  // No frame follows these faults, so only their acceptance as script lines is tested here.
  ASSERT_TRUE(line("noise 12 c0"));
  ASSERT_TRUE(line("badcheck"));
  ASSERT_TRUE(line("split 4"));
  ASSERT_TRUE(line("silent on"));
  ASSERT_TRUE(line("standby 30"));
  ASSERT_TRUE(line("status"));
  // Two frames were served, hence tick 2. The 255 was only in the answer: the board itself still
  // stands at status 3.
  EXPECT_EQ(m_reply, "status 3 seat 1 angle 50 tick 2");
  ASSERT_TRUE(line("reset"));
  ASSERT_TRUE(line("status"));
  EXPECT_EQ(m_reply, "status 1 seat 1 angle 50 tick 0");
}

TEST_F(RideScriptTest, LinesItCannotReadChangeNothing) {
  // Some of these fail only at the edge: a split at 0 or 22 would leave one part of the 22-byte
  // packet empty, and "press belt1 nose" must not press belt1 before it stumbles over the second
  // name.
  const char* bad[] = {"press",   "press elbow", "motion fast",  "error -1", "error 256", "firmware 1 2",    "noise zz",
                       "split 0", "split 22",    "silent maybe", "dance",    "standby x", "press belt1 nose"};
  for (const char* text : bad) {
    EXPECT_FALSE(line(text)) << text;
    EXPECT_FALSE(m_reply.empty()) << text;
  }
  EXPECT_EQ(m_sim.board().switches(), u32{RIDE_SENSOR_MOTION_NORMAL});
}

TEST_F(RideScriptTest, ProgramServesAGameAndPrintsItsCommands) {
  m_sci.close();
  m_sim.close();  // the program publishes port 1 instead
  std::string scriptPath = m_dir.file("script.txt");
  // The wait for two commands makes the status line predictable: it must report tick 2.
  std::ofstream(scriptPath) << "wait 2\nstatus\nelbow\nquit\n";
  // The program gets the fixture's temporary root, so both sides find the same port 1. Its error
  // output joins the pipe, where the test looks for the complaint.
  std::string command =
      "VR_ROOT_PREFIX='" + m_dir.path() + "' " + std::string(VRBRIDESIM_PATH) + " --script '" + scriptPath + "' 2>&1";
  FILE* program = popen(command.c_str(), "r");
  ASSERT_NE(program, nullptr);
  std::string port = _vrbSCI::portHostPath(1);
  bool opened = false;
  // The program needs time to publish the port, so try for about five seconds, 500 times 10 ms.
  for (int i = 0; i < 500 && !opened; ++i) {
    struct stat st;
    opened = stat(port.c_str(), &st) == 0 && m_sci.open(1);
    if (!opened) usleep(10000);
  }
  ASSERT_TRUE(opened);
  ASSERT_TRUE(m_sci.changeParam({115200, 1, 0}));
  for (u8 request : {1, 2}) {
    send(request);
    ridetest::Bytes wire = readWire(sizeof(vrbRideStatus), 5000);
    vrbRideStatus status;
    ASSERT_EQ(vrbRideReadStatus(wire.data(), static_cast<int>(wire.size()), &status), RIDE_READ_PACKET);
    EXPECT_EQ(status.status, 1);
  }
  std::string output;
  char buffer[256];
  // The close has to happen inside this loop: the loop ends only when the program does, and the
  // program is waiting for that close.
  while (fgets(buffer, sizeof buffer, program) != nullptr) {
    output += buffer;
    // The board waits for the game's side to close before it ends.
    if (output.find("cannot read") != std::string::npos) m_sci.close();
  }
  int status = pclose(program);
  EXPECT_NE(output.find("ride board on /dev/pts/"), std::string::npos) << output;
  EXPECT_NE(output.find("C0 01 00 00 00 00 01 request 1 -> status 1"), std::string::npos) << output;
  EXPECT_NE(output.find("C0 02 00 00 00 00 02 request 2 -> status 1"), std::string::npos) << output;
  EXPECT_NE(output.find("status 1 seat 1 angle 50 tick 2"), std::string::npos) << output;
  EXPECT_NE(output.find("cannot read \"elbow\""), std::string::npos) << output;
  EXPECT_EQ(output.find("waited"), std::string::npos) << output;
  // The unreadable line has to show in the exit code, even though both commands were served.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

}  // namespace

}  // namespace ride_script_test
