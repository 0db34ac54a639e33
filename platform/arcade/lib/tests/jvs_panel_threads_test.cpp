// The panel state is set from another thread (a scripted or desktop panel)
// while the main thread runs its frames: every reply shows one whole panel.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/arcade/lib/am_jvs.h"
#include "platform/arcade/lib/jvs_emu.h"
#include "platform/arcade/lib/tests/PlatformLibTest.h"

namespace jvs_panel_threads_test {

namespace {

class JvsPanelThreadsTest : public amtest::PlatformLibTest {};

TEST_F(JvsPanelThreadsTest, FramesSeeWholePanels) {
  amEmuJvsBus bus;
  bus.addNode();
  board().setJvsBus(&bus);
  ASSERT_EQ(amLibInit(nullptr), 0);
  ASSERT_EQ(amJvsInit(), 0);

  // Shared with the panel thread, so it is atomic: a plain bool written here and polled there
  // would be a data race.
  std::atomic<bool> done{false};
  std::thread panelThread([&] {
    // v wraps from 255 to 0, so the writer can run for as long as the frames take.
    for (u8 v = 0; !done.load(); ++v) {
      amEmuJvsPanel panel{};
      panel.system = v;
      panel.player[0][0] = v;
      // Both bytes of a channel carry v: 0x5A gives 0x5A5A. The reader can then compare each byte
      // with system whatever the byte order.
      for (u16& a : panel.analog) a = static_cast<u16>(v << 8 | v);
      bus.setPanel(0, panel);
      std::this_thread::yield();
    }
  });

  AM_JVSP_PACKET packet;
  amJvspClearPacket(&packet, 1);
  ASSERT_EQ(amJvspReqSwInput(&packet, 2, 2), 0);
  ASSERT_EQ(amJvspReqAnalogInput(&packet, 8), 0);
  for (int frame = 0; frame < 300; ++frame) {
    ASSERT_EQ(amJvsSendRequest(&packet), 0);
    AM_JVSP_ACK ack;
    int result = AM_JVS_NOT_YET;
    while (result == AM_JVS_NOT_YET) result = amJvsRecvAcknowledge(&packet, &ack);
    ASSERT_EQ(result, 0);
    // system is the yardstick for its reply: a player or analog byte that differs comes from
    // another setPanel call.
    u8 system = 0, player = 0, analog[2];
    ASSERT_EQ(amJvspAckSwInput(&packet, &ack, 0xFF, 1, &system), 0);
    ASSERT_EQ(amJvspAckSwInput(&packet, &ack, 0, 1, &player), 0);
    EXPECT_EQ(player, system);
    for (u8 c = 0; c < 8; ++c) {
      ASSERT_EQ(amJvspAckAnalogInput(&packet, &ack, c, analog), 0);
      EXPECT_EQ(analog[0], system);
      EXPECT_EQ(analog[1], system);
    }
  }
  // The thread uses bus by reference, so it is joined before the bus is detached and destroyed.
  done = true;
  panelThread.join();
  amJvsExit();
  board().setJvsBus(nullptr);
}

}  // namespace

}  // namespace jvs_panel_threads_test
