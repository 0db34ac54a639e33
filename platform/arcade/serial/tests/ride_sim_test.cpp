#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/arcade/serial/tests/RideLinkTest.h"

namespace ride_sim_test {

namespace {

using ridetest::Bytes;

// One frame of a dialogue: operator actions, then the command, then what the
// board must answer. With `until` the frame repeats (at most 200 times) until
// the answer matches.
struct Step {
  u32 press = 0;
  u32 release = 0;
  int motion = -1;  // vrbRideMotion, -1 unchanged
  u8 request = 0;
  u8 seat = 0;
  int status = -1;    // -1: not checked
  int position = -1;  // seat position status, -1: not checked
  bool until = false;
};

class RideDialogueTest : public ridetest::RideLinkTest {
 protected:
  void play(const std::vector<Step>& script) {
    for (size_t i = 0; i < script.size(); ++i) {
      const Step& step = script[i];
      SCOPED_TRACE("step " + std::to_string(i) + " request " + std::to_string(step.request));
      if (step.press != 0) m_sim.press(step.press);
      if (step.release != 0) m_sim.release(step.release);
      if (step.motion >= 0) m_sim.setMotion(static_cast<vrbRideMotion>(step.motion));
      int limit = step.until ? 200 : 1;
      bool matched = false;
      for (int n = 0; n < limit && !matched; ++n) {
        frame(step.request, step.seat);
        matched = (step.status < 0 || m_status.status == step.status) &&
                  (step.position < 0 || m_status.position == step.position);
      }
      ASSERT_TRUE(matched) << "status " << int{m_status.status} << " position "
                           << int{m_status.position};
    }
  }
  // Power-up, initialisation and attract mode with credits.
  void toAttract() {
    play({{.request = 1, .status = 1},
          {.press = RIDE_SENSOR_INITIALIZE, .request = 2, .status = 3},
          {.release = RIDE_SENSOR_INITIALIZE, .request = 4, .status = 5, .until = true}});
  }
  // Riders on board and a game running at normal motion.
  void toGame() {
    toAttract();
    play({{.press = RIDE_SENSOR_BELT_1 | RIDE_SENSOR_BELT_2, .request = 5, .status = 8},
          {.release = RIDE_SENSOR_BELT_1 | RIDE_SENSOR_BELT_2, .request = 8, .status = 9},
          {.request = 12, .status = 12}});
  }
};

TEST_F(RideDialogueTest, PowerUp) {
  play({{.request = 0, .status = 1, .position = 1},
        {.request = 1, .status = 1},
        // The switch counts only once the game asks for it.
        {.press = RIDE_SENSOR_INITIALIZE, .request = 1, .status = 1},
        {.request = 2, .status = 3},
        {.release = RIDE_SENSOR_INITIALIZE, .request = 3, .status = 3},
        {.request = 4, .status = 5, .position = 1, .until = true},
        {.request = 24, .status = 5},
        {.request = 25, .status = 6},
        {.request = 6, .status = 6},
        {.request = 5, .status = 5}});
  EXPECT_NE(m_status.sensor[1] & (RIDE_SENSOR_FRONT_POSITION >> 8), 0);
}

TEST_F(RideDialogueTest, AttractBoarding) {
  toAttract();
  play({// Riders board: a belt unlocked.
        {.press = RIDE_SENSOR_BELT_1, .request = 5, .status = 8},
        {.request = 5, .status = 8},
        // Belts locked, armrest down, feet clear: by the motion select switch.
        {.release = RIDE_SENSOR_BELT_1, .request = 5, .status = 9},
        {.motion = RIDE_MOTION_MILD, .request = 8, .status = 10},
        {.motion = RIDE_MOTION_STOP, .request = 10, .status = 11},
        {.motion = RIDE_MOTION_ERROR, .request = 11, .status = 8},
        {.motion = RIDE_MOTION_NORMAL, .request = 8, .status = 9},
        {.press = RIDE_SENSOR_ARMREST, .request = 9, .status = 8},
        {.press = RIDE_SENSOR_FOOT_FRONT, .release = RIDE_SENSOR_ARMREST, .request = 8, .status = 8},
        {.release = RIDE_SENSOR_FOOT_FRONT, .request = 8, .status = 9}});
}

TEST_F(RideDialogueTest, PreparationWaitsForRidersThenStandsBy) {
  toAttract();
  m_sim.setStandbyTicks(3);
  play({{.request = 8, .status = 8},
        // Belts that were never unlocked: nobody boarded yet.
        {.request = 8, .status = 8},
        {.request = 8, .status = 7},
        {.request = 7, .status = 7},
        {.press = RIDE_SENSOR_BELT_2, .request = 7, .status = 8},
        {.release = RIDE_SENSOR_BELT_2, .request = 8, .status = 9},
        {.request = 13, .status = 13},
        {.request = 14, .status = 13}});
}

TEST_F(RideDialogueTest, SeatTurnsAtTheCommandedSpeedAndVibrates) {
  toGame();
  // Position 4 at speed 5: the angle byte steps by 5 toward position 4.
  std::vector<u8> angles;
  do {
    frame(12, 0x45);
    angles.push_back(m_status.angle);
    if (m_status.angle != kRideSeatAngles[4]) {
      EXPECT_EQ(m_status.position, 13);
    }
  } while (m_status.angle != kRideSeatAngles[4] && angles.size() < 100);
  ASSERT_EQ(angles.front(), kRideSeatAngles[1] + 5);
  for (size_t i = 1; i < angles.size(); ++i) EXPECT_EQ(angles[i] - angles[i - 1], 5);
  EXPECT_EQ(m_status.position, 7);
  EXPECT_NE(m_status.sensor[2] & (RIDE_SENSOR_REAR_POSITION >> 16), 0);

  play({// Vibration 0 until a stop.
        {.request = 12, .seat = 0x79, .status = 12, .position = 8},
        {.request = 12, .seat = 0x79, .position = 8},
        {.request = 12, .seat = 0x00, .position = 7},
        // Vibration 1 shakes the angle byte.
        {.request = 12, .seat = 0x99, .position = 8}});
  u8 first = m_status.angle;
  frame(12, 0x99);
  EXPECT_NE(m_status.angle, first);
  // Vibration 2 after its lead-in ends by itself.
  play({{.request = 12, .seat = 0x00, .position = 7},
        {.request = 12, .seat = 0x80, .position = 7},
        {.request = 12, .seat = 0x83, .position = 8},
        {.request = 12, .seat = 0x83, .position = 7, .until = true},
        // A slow turn back: position 2 at speed 1.
        {.request = 12, .seat = 0x21, .position = 13},
        {.request = 12, .seat = 0x21, .position = 3, .until = true}});
}

TEST_F(RideDialogueTest, SafetyStopDuringAGame) {
  toGame();
  play({{.press = RIDE_SENSOR_FOOT_REAR, .request = 12, .status = 15},
        {.request = 15, .status = 15},
        {.release = RIDE_SENSOR_FOOT_REAR, .request = 15, .status = 12},
        {.request = 12, .status = 12},
        {.press = RIDE_SENSOR_BELT_2, .request = 12, .status = 15},
        {.press = RIDE_SENSOR_ARMREST, .release = RIDE_SENSOR_BELT_2, .request = 15, .status = 15},
        {.release = RIDE_SENSOR_ARMREST, .request = 15, .status = 12}});
}

TEST_F(RideDialogueTest, EmergencyStopAndReturn) {
  toGame();
  play({{.request = 12, .seat = 0x53, .position = 9, .until = true},
        {.press = RIDE_SENSOR_RIDE_STOP, .request = 12, .status = 16},
        // Held until the game answers and the button is released.
        {.request = 16, .status = 16},
        {.release = RIDE_SENSOR_RIDE_STOP, .request = 16, .status = 20},
        {.request = 20, .status = 20},
        {.press = RIDE_SENSOR_RESET, .request = 20, .status = 21, .position = 13},
        {.release = RIDE_SENSOR_RESET, .request = 21, .status = 21},
        {.request = 21, .status = 5, .position = 1, .until = true},
        {.request = 24, .status = 5}});
}

TEST_F(RideDialogueTest, EmergencyCausesTable) {
  const u32 causes[] = {RIDE_SENSOR_TOWER_STOP, RIDE_SENSOR_RIDE_STOP, RIDE_SENSOR_DOOR_LEFT,
                        RIDE_SENSOR_DOOR_RIGHT};
  toAttract();
  for (u32 cause : causes) {
    SCOPED_TRACE(cause);
    play({{.press = cause, .request = 5, .status = 16},
          // A RESET held from before the return must be let go first.
          {.press = RIDE_SENSOR_RESET, .release = cause, .request = 16, .status = 20},
          {.request = 20, .status = 20},
          {.release = RIDE_SENSOR_RESET, .request = 20, .status = 20},
          {.press = RIDE_SENSOR_RESET, .request = 20, .status = 21},
          {.release = RIDE_SENSOR_RESET, .request = 21, .status = 21},
          {.request = 21, .status = 5, .until = true}});
  }
  // Waiting for INITIALIZE, the ride has not moved yet: no emergency.
  m_sim.resetBoard();
  play({{.press = RIDE_SENSOR_DOOR_LEFT, .request = 1, .status = 1},
        {.release = RIDE_SENSOR_DOOR_LEFT, .request = 1, .status = 1}});
}

// A restart after a test that left the ride halted: the game asks for the
// return (16) of a board that is freshly powered up, or still stopped in
// test mode with the seat turned away. The operator's INITIALIZE starts it
// once the riders' seat is closed, RESET brings the seat home.
TEST_F(RideDialogueTest, AReturnAskedForAfterAHaltedTestWaitsForInitialize) {
  struct Case {
    const char* name;
    std::vector<Step> before;
  };
  const Case cases[] = {
      {"powered up", {{.request = 0, .status = 1}}},
      {"halted in test mode",
       {{.request = 19, .status = 19},
        {.request = 19, .seat = 0x35, .status = 19, .position = 5, .until = true},
        {.request = 26, .status = 26}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    m_sim.resetBoard();
    play(k.before);
    play({{.request = 16, .status = 16},
          {.press = RIDE_SENSOR_RESET, .request = 16, .status = 16},
          {.press = RIDE_SENSOR_INITIALIZE | RIDE_SENSOR_ARMREST,
           .release = RIDE_SENSOR_RESET,
           .request = 16,
           .status = 16},
          {.press = RIDE_SENSOR_DOOR_LEFT, .release = RIDE_SENSOR_ARMREST, .request = 16, .status = 16},
          {.release = RIDE_SENSOR_DOOR_LEFT, .request = 16, .status = 20},
          {.release = RIDE_SENSOR_INITIALIZE, .request = 20, .status = 20},
          {.press = RIDE_SENSOR_RESET, .request = 20, .status = 21},
          {.release = RIDE_SENSOR_RESET, .request = 21, .status = 5, .position = 1, .until = true},
          {.request = 6, .status = 6}});
  }
}

TEST_F(RideDialogueTest, GameOverReturnsTheSeatAndTestModeStopsIt) {
  toGame();
  play({{.request = 12, .seat = 0x63, .position = 11, .until = true},
        {.request = 17, .position = 13},
        {.request = 17, .status = 5, .position = 1, .until = true},
        {.request = 24, .status = 5},
        {.request = 19, .status = 19},
        {.request = 19, .seat = 0x35, .status = 19, .position = 13},
        // The game stop pressed under the test menu halts the ride there,
        // and halted it stays, whatever the menu asks, until a new start.
        {.press = RIDE_SENSOR_TOWER_STOP, .request = 19, .status = 26},
        {.release = RIDE_SENSOR_TOWER_STOP, .request = 19, .status = 26},
        {.request = 26, .seat = 0x45, .status = 26, .position = 13},
        {.request = 1, .status = 1}});
}

TEST_F(RideDialogueTest, LogShowsEveryCommandInOrder) {
  const u8 requests[] = {1, 2, 2, 3, 4, 24};
  for (u8 request : requests) frame(request, 0, 0x05, 0x41, 0x20);
  std::vector<vrbRideLogEntry> log = m_sim.log();
  ASSERT_EQ(log.size(), std::size(requests));
  for (size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i].command.request, requests[i]);
    EXPECT_TRUE(log[i].accepted);
    EXPECT_EQ(log[i].tick, i + 1);
  }
  EXPECT_EQ(vrbRideFormatLogEntry(log[0]), "C0 01 00 05 41 20 65 request 1 -> status 1");
  EXPECT_EQ(m_sim.board().lastCommand().lamps, 0x20);
}

// A board that runs for days keeps the newest commands and the count of all.
TEST_F(RideDialogueTest, LogKeepsTheLastCommandsAndCountsAll) {
  const size_t total = (vrbRideBoardSim::kLogSize / 100 + 3) * 100;
  for (size_t sent = 0; sent < total; sent += 100) {
    for (size_t i = sent; i < sent + 100; ++i) send(static_cast<u8>(i % 100));
    ASSERT_EQ(m_sim.pumpFor(100, 2000), 100);
    readWire(100 * sizeof(vrbRideStatus), 50);
  }
  const std::vector<vrbRideLogEntry> log = m_sim.log();
  ASSERT_EQ(log.size(), vrbRideBoardSim::kLogSize);
  EXPECT_EQ(log.front().command.request, (total - vrbRideBoardSim::kLogSize) % 100);
  EXPECT_EQ(log.back().command.request, (total - 1) % 100);
  EXPECT_EQ(m_sim.received(), total);
  m_sim.clearLog();
  EXPECT_TRUE(m_sim.log().empty());
  EXPECT_EQ(m_sim.received(), 0u);
}

class RideFaultTest : public ridetest::RideLinkTest {};

TEST_F(RideFaultTest, ErrorNumberAndFirmwareReport) {
  m_sim.setErrorNumber(3);
  frame(1);
  EXPECT_EQ(m_status.error, 3);
  vrbRideFirmwareReport report = {{1, 2, 7}, {0xA1, 0xB2, 0xC3}, {{0x01, 0x02}, {0x10, 0x20}, {0x99, 0x01}}};
  m_sim.setFirmwareReport(&report);
  EXPECT_EQ(frame(1), 255);
  EXPECT_EQ(Bytes(m_status.loaderState, m_status.loaderState + 3), (Bytes{1, 2, 7}));
  EXPECT_EQ(Bytes(m_status.loaderSum, m_status.loaderSum + 3), (Bytes{0xA1, 0xB2, 0xC3}));
  EXPECT_EQ(m_status.loaderVersion[2][0], 0x99);
  m_sim.setFirmwareReport(nullptr);
  m_sim.setErrorNumber(0);
  EXPECT_EQ(frame(1), 1);
  EXPECT_EQ(m_status.error, 0);
  // Back in normal frames the board reports its installed programs again.
  EXPECT_EQ(Bytes(m_status.loaderState, m_status.loaderState + 3), (Bytes{1, 1, 1}));
  EXPECT_EQ(m_status.loaderVersion[2][0], kRideInstalledPrograms.version[2][0]);
  EXPECT_EQ(m_status.loaderVersion[2][1], kRideInstalledPrograms.version[2][1]);
}

TEST_F(RideFaultTest, SilenceAnswersNothingButLogs) {
  m_sim.setSilent(true);
  send(1);
  EXPECT_EQ(m_sim.pumpFor(1, 2000), 1);
  EXPECT_TRUE(readWire(1, 50).empty());
  u8 buffer[128];
  int n = m_sci.recv(buffer, sizeof buffer);
  EXPECT_TRUE(n == -1 || n == 0);
  ASSERT_EQ(m_sim.log().size(), 1u);
  EXPECT_EQ(m_sim.log()[0].answered, -1);
  m_sim.setSilent(false);
  EXPECT_EQ(frame(1), 1);
}

TEST_F(RideFaultTest, WireFaultsAsTheGameSeesThem) {
  vrbRideStatus s;
  // Noise without a head byte: the packet is still found.
  m_sim.injectNoise({0x11, 0x22, 0x33});
  send(1);
  m_sim.pumpFor(1, 2000);
  Bytes wire = readWire(3 + sizeof s);
  ASSERT_EQ(wire.size(), 3 + sizeof s);
  EXPECT_EQ(Bytes(wire.begin(), wire.begin() + 3), (Bytes{0x11, 0x22, 0x33}));
  EXPECT_EQ(vrbRideReadStatus(wire.data(), static_cast<int>(wire.size()), &s), RIDE_READ_PACKET);

  // Noise holding 0xC0 before the real head: the check fails this frame.
  m_sim.injectNoise({0xC0, 0x05});
  send(1);
  m_sim.pumpFor(1, 2000);
  wire = readWire(2 + sizeof s);
  ASSERT_EQ(wire.size(), 2 + sizeof s);
  EXPECT_EQ(vrbRideReadStatus(wire.data(), static_cast<int>(wire.size()), &s), RIDE_READ_BAD_CHECK);

  // A wrong check byte.
  m_sim.injectBadCheck();
  send(1);
  m_sim.pumpFor(1, 2000);
  wire = readWire(sizeof s);
  ASSERT_EQ(wire.size(), sizeof s);
  EXPECT_EQ(vrbRideReadStatus(wire.data(), static_cast<int>(wire.size()), &s), RIDE_READ_BAD_CHECK);
  EXPECT_EQ(frame(1), 1);  // the next packet is whole again

  // A packet split over two writes: its rest comes before the next answer.
  m_sim.injectSplit(10);
  send(1);
  m_sim.pumpFor(1, 2000);
  Bytes first = readWire(10);
  ASSERT_EQ(first.size(), 10u);
  EXPECT_EQ(readWire(1, 50).size(), 0u);
  EXPECT_EQ(vrbRideReadStatus(first.data(), 10, &s), RIDE_READ_NO_HEAD);
  send(1);
  m_sim.pumpFor(1, 2000);
  Bytes second = readWire(12 + sizeof s);
  ASSERT_EQ(second.size(), 12 + sizeof s);
  Bytes joined = first;
  joined.insert(joined.end(), second.begin(), second.begin() + 12);
  EXPECT_EQ(vrbRideReadStatus(joined.data(), static_cast<int>(joined.size()), &s), RIDE_READ_PACKET);
}

TEST_F(RideFaultTest, GarbledCommandsAreLoggedAndNotAnswered) {
  vrbRideCommand good{kRideHead, 2, 0, 0, 0, 0, 0};
  vrbRideSeal(&good);
  const u8* g = reinterpret_cast<const u8*>(&good);
  Bytes bytes = {0x01, 0x02, 0x03};                // noise
  bytes.insert(bytes.end(), g, g + 7);
  bytes.back() ^= 0x40;                            // bad check
  bytes.insert(bytes.end(), g, g + 7);             // then a good one
  sendRaw(bytes);
  // The bad packet gives up its head byte only; its remaining six bytes are
  // scanned again, so the number of log items is not fixed: read until the
  // good command has come.
  m_sim.pumpFor(1, 2000);
  std::vector<vrbRideLogEntry> log;
  for (int i = 0; i < 100; ++i) {
    log = m_sim.log();
    if (!log.empty() && log.back().accepted) break;
    m_sim.pumpFor(1, 20);
  }
  ASSERT_EQ(log.size(), 2u);
  EXPECT_FALSE(log[0].accepted);
  EXPECT_EQ(log[0].noise, 3u);
  EXPECT_EQ(log[0].answered, -1);
  EXPECT_TRUE(log[1].accepted);
  EXPECT_EQ(log[1].answered, 1);
  EXPECT_NE(vrbRideFormatLogEntry(log[0]).find("bad check"), std::string::npos);
  EXPECT_EQ(readWire(sizeof(vrbRideStatus)).size(), sizeof(vrbRideStatus));
}

}  // namespace

}  // namespace ride_sim_test
