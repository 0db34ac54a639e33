// Fixture of the ride board link tests: the emulated back-end with a root
// prefix of its own (no serial device there unless a test publishes the
// simulated board), a manual platform clock, the game's globals as on a
// normal cabinet outside test mode, and helpers that build status packets and
// run the receive half of a frame on given bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/shell/GameState.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/game/System.h"
#include "platform/arcade/lib/am_backend.h"
#include "platform/arcade/lib/am_clock.h"
#include "testkit/TempDir.h"

namespace cbordtest {

using Bytes = std::vector<u8>;

// A sealed status packet as the board sends it.
inline vrbRideStatus statusPacket(u8 status, u8 position = 1, u8 angle = 50, u32 sensors = 0,
                                  u8 error = 0) {
  vrbRideStatus s;
  std::memset(&s, 0, sizeof s);
  s.head = kRideHead;
  s.report = 1;
  s.status = status;
  s.position = position;
  s.sensor[0] = static_cast<u8>(sensors);
  s.sensor[1] = static_cast<u8>(sensors >> 8);
  s.sensor[2] = static_cast<u8>(sensors >> 16);
  s.error = error;
  s.angle = angle;
  vrbRideSeal(&s);
  return s;
}

inline Bytes bytesOf(const vrbRideStatus& s) {
  const u8* b = reinterpret_cast<const u8*>(&s);
  return Bytes(b, b + sizeof s);
}

inline Bytes bytesOf(const vrbRideCommand& c) {
  const u8* b = reinterpret_cast<const u8*>(&c);
  return Bytes(b, b + sizeof c);
}

class CbordTest : public testing::Test {
 protected:
  void SetUp() override {
    amBackendSet(AM_BACKEND_EMULATED);
    amBackendSetRootPrefix(m_dir.path().c_str());
    amClockSet(&m_clock);
    g_bTestMode = false;
    g_iSystemShutdown = 0;
    g_bSpecialCabinet = false;
    acpSystem::slError_ = 0;
    std::memset(&g_CreditConfig, 0, sizeof g_CreditConfig);
  }
  void TearDown() override {
    m_cbord.reset();
    g_pCbord = nullptr;
    g_bTestMode = false;
    g_bSpecialCabinet = true;
    std::memset(&g_CreditConfig, 0, sizeof g_CreditConfig);
    amClockSet(nullptr);
    amBackendSetRootPrefix(nullptr);
  }

  VRBCbord& make() {
    m_cbord = std::make_unique<VRBCbord>();
    g_pCbord = m_cbord.get();
    return *m_cbord;
  }

  // The receive half of exec (its steps 1-5) on one read of `bytes`.
  void frameOn(const Bytes& bytes) {
    VRBCbord& c = *m_cbord;
    c.m_uPrevAngle = c.m_status.angle;
    c.m_iRecvResult = c.recvBytes(bytes.data(), static_cast<int>(bytes.size()));
    c.set_recv_data();
    c.check_seat_param();
    c.set_param();
  }
  void frameOn(const vrbRideStatus& status) { frameOn(bytesOf(status)); }

  vrtest::TempDir m_dir;
  amManualClock m_clock;
  std::unique_ptr<VRBCbord> m_cbord;
};

}  // namespace cbordtest
