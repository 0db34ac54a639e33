// Fixture of the ride board tests: the simulated board published as serial
// port 1 under a temporary root prefix, and a minimal game side on the
// serial line that sends one command and reads one answer per frame.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/arcade/lib/am_backend.h"
#include "platform/arcade/serial/vrb_ride_sim.h"
#include "platform/arcade/serial/vrb_serial_interface.h"
#include "testkit/TempDir.h"

namespace ridetest {

using Bytes = std::vector<u8>;

class RideLinkTest : public testing::Test {
 protected:
  void SetUp() override {
    amBackendSet(AM_BACKEND_EMULATED);
    amBackendSetRootPrefix(m_dir.path().c_str());
    ASSERT_TRUE(m_sim.open());
    ASSERT_TRUE(m_sim.publish(1));
    ASSERT_TRUE(m_sci.open(1));
    ASSERT_TRUE(m_sci.changeParam({115200, 1, 0}));
    std::memset(&m_status, 0, sizeof m_status);
  }
  void TearDown() override {
    m_sci.close();
    m_sim.close();
    amBackendSetRootPrefix(nullptr);
  }

  // Sends one command packet as the game does.
  void send(u8 request, u8 seat = 0, u8 air = 0, u8 led = 0, u8 lamps = 0) {
    vrbRideCommand c{kRideHead, request, seat, air, led, lamps, 0};
    vrbRideSeal(&c);
    ASSERT_EQ(m_sci.send(&c, sizeof c), static_cast<int>(sizeof c));
  }
  void sendRaw(const Bytes& bytes) {
    ASSERT_EQ(m_sci.send(const_cast<u8*>(bytes.data()), static_cast<unsigned>(bytes.size())),
              static_cast<int>(bytes.size()));
  }

  // Reads what arrives on the game's side until `expected` bytes are in, or
  // until the line has been quiet for a while.
  Bytes readWire(size_t expected, int timeoutMs = 2000) {
    Bytes out;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < expected && std::chrono::steady_clock::now() < end) {
      pollfd entry{m_sci.descriptor(), POLLIN, 0};
      ::poll(&entry, 1, 10);
      u8 buffer[128];
      int n = m_sci.recv(buffer, sizeof buffer);
      if (n > 0) out.insert(out.end(), buffer, buffer + n);
    }
    return out;
  }

  // One frame: the command out, the board served (by the test unless the
  // board's thread runs), one answer read back.
  // Returns the status code of the answer (the status packet is kept).
  int frame(u8 request, u8 seat = 0, u8 air = 0, u8 led = 0, u8 lamps = 0) {
    send(request, seat, air, led, lamps);
    if (!m_sim.running()) {
      EXPECT_EQ(m_sim.pumpFor(1, 2000), 1);
    }
    Bytes wire = readWire(sizeof(vrbRideStatus));
    EXPECT_EQ(vrbRideReadStatus(wire.data(), static_cast<int>(wire.size()), &m_status),
              RIDE_READ_PACKET);
    return m_status.status;
  }
  // Frames with the same command until the status is `status` (at most
  // `limit` frames); returns the frames taken, -1 when it never came.
  int framesUntil(u8 status, u8 request, u8 seat = 0, int limit = 200) {
    for (int i = 1; i <= limit; ++i) {
      if (frame(request, seat) == status) return i;
    }
    return -1;
  }

  vrtest::TempDir m_dir;
  vrbRideBoardSim m_sim;
  _vrbSCI m_sci;
  vrbRideStatus m_status;
};

}  // namespace ridetest
