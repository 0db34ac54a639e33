/*
 * Runs the simulated board on its own thread and exchanges frames with it, from power-up to
 * attract status and on through a stop requested while the game side is still open. Closing that
 * side is what lets the stopping thread be joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/arcade/serial/tests/RideLinkTest.h"

namespace ride_sim_thread_test {

namespace {

class RideSimThreadTest : public ridetest::RideLinkTest {};

TEST_F(RideSimThreadTest, ThreadServesTheGameAndStopsAfterTheProgramClosed) {
  ASSERT_TRUE(m_sim.start());
  EXPECT_FALSE(m_sim.start());
  EXPECT_EQ(frame(1), 1);
  EXPECT_EQ(frame(2), 1);
  m_sim.press(RIDE_SENSOR_INITIALIZE);
  EXPECT_EQ(frame(2), 3);
  m_sim.release(RIDE_SENSOR_INITIALIZE);
  int frames = 0;
  // The frame limit turns a board that never reports 5 into a failed check below instead of an
  // endless loop.
  while (frame(4) != 5 && ++frames < 100) {
  }
  EXPECT_EQ(m_status.status, 5);

  // Asked to stop, the board goes on serving until the program has closed
  // its side of the line.
  std::atomic<bool> stopped{false};
  std::thread stopper([&] {
    m_sim.stop(10000);
    stopped = true;
  });
  EXPECT_EQ(frame(24), 5);
  EXPECT_EQ(frame(25), 6);
  EXPECT_FALSE(stopped.load());
  m_sci.close();
  stopper.join();
  EXPECT_FALSE(m_sim.running());

  std::vector<vrbRideLogEntry> log = m_sim.log();
  ASSERT_GE(log.size(), 5u);
  EXPECT_EQ(log.back().command.request, 25);
  for (size_t i = 1; i < log.size(); ++i) EXPECT_EQ(log[i].tick, log[i - 1].tick + 1);
}

}  // namespace

}  // namespace ride_sim_thread_test
