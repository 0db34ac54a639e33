// The ride board link without a board: packets built and bytes fed directly.
#include <gtest/gtest.h>

#include <string>

#include "platform/arcade/game/tests/CbordTest.h"
#include "platform/arcade/input/InterfaceJvs.h"

namespace cbord_test {

namespace {

using cbordtest::Bytes;
using cbordtest::bytesOf;
using cbordtest::statusPacket;

// Checks both directions of the link to the ride board, plus the bookkeeping around it. Outgoing,
// the request, seat, air, LED and lamp fields are updated by set_param, gathered by set_send_data
// into a 7-byte command and completed in send, in that order. Incoming, bytes are searched for a
// 22-byte packet, and a good one replaces m_status, from which sensors, belts, position and errors
// are decoded. Several tests also set global credit, test mode or shutdown state that the link
// reads, some of it before the link is made.
class CbordUnitTest : public cbordtest::CbordTest {};

TEST_F(CbordUnitTest, StartsClosedWithItsInitialState) {
  VRBCbord& c = make();
  // No device under the root prefix: the port stays closed, nothing is sent.
  EXPECT_FALSE(c.m_bPortOpen);
  EXPECT_FALSE(c.m_bSendEnable);
  EXPECT_EQ(c.m_iErrorCode, 0);
  EXPECT_EQ(c.m_iRecvResult, RIDE_READ_NOTHING);
  // State 3 is the done state, so a new link starts with no seat command under way.
  EXPECT_EQ(c.m_iSeatState, 3);
  EXPECT_EQ(c.m_uLedPattern, 1);
  EXPECT_EQ(c.m_uLedLife, 0x40);
  EXPECT_EQ(c.m_uGameMotion, VRBCbord::kNoGameMotion);
  EXPECT_EQ(c.m_iEmergencyCause, -1);
  // This is pi / 3, or 60 degrees in radians.
  EXPECT_FLOAT_EQ(c.m_fHomeAngle, 1.0471976f);
  EXPECT_TRUE(c.m_bFront && c.m_bBelt1Pending && c.m_bBelt2Pending);
  EXPECT_EQ(c.m_sciParam.baudRate, 115200);
  // The stamp is the clock in milliseconds cut to 32 bits, the starting point for the first air
  // usage interval.
  EXPECT_EQ(c.m_uUsageStamp, static_cast<u32>(m_clock.microseconds() / 1000));

  // A closed port: the frame runs, receives "0", sends nothing.
  c.m_bSendEnable = true;
  c.m_uRequest = CBORD_REQ_TEST;
  c.exec();
  EXPECT_EQ(c.m_iRecvResult, 0);
  EXPECT_FALSE(c.m_bSendOk);
  // The command is still composed when it cannot be sent, so its contents do not show that
  // anything left the port.
  EXPECT_EQ(c.m_command.request, CBORD_REQ_TEST);
}

TEST_F(CbordUnitTest, CommandPacketsAreByteExact) {
  struct Row {
    const char* name;
    u8 request;
    bool seatEnable;
    Bytes expected;  // seat 0x23, air 0x05, LED 0x43, lamps 0x21 set every time
  };
  // The bytes are head, request, seat, air, LED, lamps and check. The check is the XOR of the five
  // bytes between: 0x0C ^ 0x23 ^ 0x05 ^ 0x43 ^ 0x00 = 0x69. Disabling the seat clears the seat
  // byte and, outside test mode, the air byte as well. Lamps go out with request 19 but not with
  // 26.
  const Row rows[] = {
      {"game, seat enabled", 12, true, {0xC0, 0x0C, 0x23, 0x05, 0x43, 0x00, 0x69}},
      {"mild and stopped games", 13, true, {0xC0, 0x0D, 0x23, 0x05, 0x43, 0x00, 0x68}},
      {"", 14, true, {0xC0, 0x0E, 0x23, 0x05, 0x43, 0x00, 0x6B}},
      {"game, seat disabled", 12, false, {0xC0, 0x0C, 0x00, 0x00, 0x43, 0x00, 0x4F}},
      {"preparation: seat and air forced to 0", 8, true, {0xC0, 0x08, 0x00, 0x00, 0x43, 0x00, 0x4B}},
      {"test mode: lamps", 19, true, {0xC0, 0x13, 0x23, 0x05, 0x43, 0x21, 0x57}},
      {"test mode, seat disabled: air and lamps", 19, false, {0xC0, 0x13, 0x00, 0x05, 0x43, 0x21, 0x74}},
      {"test stopped: no lamps", 26, true, {0xC0, 0x1A, 0x00, 0x00, 0x43, 0x00, 0x59}},
  };
  VRBCbord& c = make();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name + std::string(" request ") + std::to_string(row.request));
    c.m_uRequest = row.request;
    c.m_bSeatEnable = row.seatEnable;
    // These four values are the same in each row, so the differences between packets come from the
    // request and the seat switch alone.
    c.m_uSeatCode = 0x23;
    c.m_uAirFlags = 0x05;
    c.m_uLed = 0x43;
    c.m_uLamps = 0x21;
    c.set_send_data();
    EXPECT_FALSE(c.send());  // sealed, but the port is closed
    // Compared after send, because the packet is completed there even though the call returns
    // false.
    EXPECT_EQ(bytesOf(c.m_command), row.expected);
  }
}

TEST_F(CbordUnitTest, ReceiveTakesOnlyWholeCheckedPackets) {
  // Hand-assembled: C0 01 05 03, zeros, and the check 01 ^ 05 ^ 03.
  const Bytes good = {0xC0, 0x01, 0x05, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x07};
  // Ties the helper to a packet written out by hand, so the rows built with statusPacket do not
  // rest on the helper alone.
  ASSERT_EQ(good, bytesOf(statusPacket(5, 3, 0)));
  Bytes flipped = bytesOf(statusPacket(9, 3));
  // The check byte is left as it was, so the XOR no longer matches and the result is 4.
  flipped[5] ^= 0x04;
  Bytes noisy = {0x01, 0x02, 0x03, 0x04, 0x05};
  const Bytes other = bytesOf(statusPacket(8, 3));
  noisy.insert(noisy.end(), other.begin(), other.end());
  // Five noise bytes and 22 packet bytes make 27. The three zeros that follow must not disturb the
  // packet found in the middle.
  noisy.resize(30, 0x00);
  // Four bytes whose check over the cleared buffer's zeros would pass.
  const Bytes cutShort = {0xC0, 0x00, 0x05, 0x05};
  // A full read with its only head at index 107: the packet would end past
  // the 128-byte buffer.
  Bytes lateHead(128, 0x11);
  // 107 + 22 = 129, one byte too many; index 106 would be the last at which a packet fits.
  lateHead[107] = kRideHead;
  Bytes tooLong(200, 0x22);
  const Bytes late = bytesOf(statusPacket(6, 3));
  // The head at index 120 lies inside the buffer, but the packet would end at 142, so the cut at
  // 128 leaves only its first eight bytes.
  std::copy(late.begin(), late.end(), tooLong.begin() + 120);

  struct Row {
    const char* name;
    Bytes bytes;
    int result;
    u8 statusAfter;  // status code of the kept packet
  };
  // Row order matters, because one link receives them all. Status 5 from the first packet must
  // outlast the damaged one, and status 8 from the third must outlast every failure after it.
  // Result 1 means nothing was read, 3 that no whole packet was found and 4 that the check failed.
  const Row rows[] = {
      {"a good packet", good, 0, 5},
      {"one data bit changed: the previous packet stays", flipped, 4, 5},
      {"five noise bytes before a whole packet in 30", noisy, 0, 8},
      {"no head", Bytes(30, 0x42), 3, 8},
      {"an empty read", Bytes(), 1, 8},
      {"cut short, zeros would complete it", cutShort, 3, 8},
      {"head too late for the buffer", lateHead, 3, 8},
      {"only the first 128 bytes are read", tooLong, 3, 8},
  };
  VRBCbord& c = make();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    frameOn(row.bytes);
    EXPECT_EQ(c.m_iRecvResult, row.result);
    EXPECT_EQ(c.m_status.status, row.statusAfter);
  }
  // A null buffer counts as nothing read, even with a length of 22.
  EXPECT_EQ(c.recvBytes(nullptr, 22), 1);
}

TEST_F(CbordUnitTest, DecodesSensorsPositionBeltsAndTheFirstError) {
  VRBCbord& c = make();
  frameOn(statusPacket(5, 9, 50, RIDE_SENSOR_BELT_1 | RIDE_SENSOR_FOOT_FRONT | RIDE_SENSOR_MOTION_MILD));
  EXPECT_EQ(c.m_uSensorFlags, 0x401200u);
  EXPECT_EQ(c.m_uLastPosition, 9);
  // Seeing a belt's sensor bit clears the pending flag of that belt alone, so belt 2 still waits
  // here.
  EXPECT_FALSE(c.m_bBelt1Pending);
  EXPECT_TRUE(c.m_bBelt2Pending);
  // Position 13 (turning) and 0 leave the last position as it was.
  frameOn(statusPacket(5, 13));
  EXPECT_EQ(c.m_uLastPosition, 9);
  frameOn(statusPacket(5, 0, 50, RIDE_SENSOR_BELT_2));
  EXPECT_EQ(c.m_uLastPosition, 9);
  EXPECT_FALSE(c.m_bBelt2Pending);

  // Error numbers outside 1-10 raise nothing; the first one stays.
  frameOn(statusPacket(5, 1, 50, 0, 11));
  EXPECT_EQ(c.m_iErrorCode, 0);
  frameOn(statusPacket(5, 1, 50, 0, 3));
  // A board error is raised as 200 plus its number. Numbers 1-10 thus give 201-210, which keeps
  // them apart from the credit configuration error 211.
  EXPECT_EQ(c.m_iErrorCode, 203);
  frameOn(statusPacket(5, 1, 50, 0, 7));
  frameOn(Bytes());
  EXPECT_EQ(c.m_iErrorCode, 203);

  // A failed receive decodes the old packet again.
  frameOn(Bytes(10, 0x33));
  EXPECT_EQ(c.m_uSensorFlags, 0u);
  // The kept packet holds the later error 7 while the raised code is still 203: packets go on
  // being replaced, but the first raised error stays.
  EXPECT_EQ(c.m_status.error, 7);
}

TEST_F(CbordUnitTest, CreditConfigurationsTheRideCannotServe) {
  struct Row {
    u8 individual;
    u8 serviceType;
    bool testMode;
    int error;
  };
  const Row rows[] = {
      {0, 0, false, 0}, {1, 0, false, 211}, {0, 1, false, 211}, {1, 1, true, 0}, {0, 0, true, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.individual) + " " + std::to_string(row.serviceType) + " " +
                 std::to_string(row.testMode));
    g_CreditConfig.individual = row.individual;
    g_CreditConfig.serviceType = row.serviceType;
    g_bTestMode = row.testMode;
    // Made after the globals are set, because the configuration is judged while the link is being
    // set up: the error is there before any frame runs. Test mode skips that judgement.
    VRBCbord& c = make();
    EXPECT_EQ(c.m_iErrorCode, row.error);
    // Sending starts enabled in test mode only.
    EXPECT_EQ(c.m_bSendEnable, row.testMode);
    // 211 is the first error: a board error later does not replace it.
    frameOn(statusPacket(5, 1, 50, 0, 4));
    EXPECT_EQ(c.m_iErrorCode, row.error != 0 ? row.error : 204);
  }
}

TEST_F(CbordUnitTest, LedComposition) {
  struct Row {
    u8 override_;
    u8 mode;
    u8 pattern;
    u8 life;
    u8 led;
  };
  // A non-zero override wins over the mode, with 255 meaning dark. Otherwise modes 0x10, 0x20,
  // 0xE0 and 0xF0 take the pattern in their low bits, as 0x20 with 3 gives 0x23. Mode 0 joins life
  // and pattern: 0x50 with 3 gives 0x53.
  const Row rows[] = {
      {255, 0x20, 3, 0x40, 0x00},  // all off
      {2, 0x20, 3, 0x40, 0x02},    // safety stop
      {0, 0x20, 3, 0x40, 0x23},
      {0, 0x00, 3, 0x50, 0x53},    // in game: pattern and life
      {0, 0x01, 3, 0x40, 0x01},    // start-up and return
      {0, 0x10, 8, 0x40, 0x18},
      {0, 0xE0, 5, 0x40, 0xE5},
      {0, 0xF0, 1, 0x40, 0xF1},
      {0, 0x40, 1, 0x40, 0x40},    // any other mode stands alone
  };
  VRBCbord& c = make();
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.override_) + " " + std::to_string(row.mode));
    c.m_uLedOverride = row.override_;
    c.m_uLedMode = row.mode;
    c.m_uLedPattern = row.pattern;
    c.m_uLedLife = row.life;
    c.set_LED_param();
    EXPECT_EQ(c.m_uLed, row.led);
  }

  struct Life {
    f32 percent;
    u8 code;
  };
  // The code rises by 0x10 for each ten percent lost, and an exact multiple belongs to the lower
  // band: 90.5 is still 0x40, but 90.0 is 0x50. Anything from 10 down, negative values included,
  // stays at 0xD0.
  const Life lives[] = {{100.0f, 0x40}, {90.5f, 0x40}, {90.0f, 0x50}, {80.1f, 0x50}, {50.0f, 0x90},
                        {10.5f, 0xC0},  {10.0f, 0xD0}, {0.0f, 0xD0},  {-5.0f, 0xD0}};
  for (const Life& l : lives) {
    c.setLEDLife(l.percent);
    EXPECT_EQ(c.m_uLedLife, l.code) << l.percent;
  }

  bool seen[9] = {};
  // Enough draws that missing a pattern by chance is negligible if the eight are about equally
  // likely. The two range checks are fatal because the value then indexes seen, which has room for
  // 0 to 8.
  for (int i = 0; i < 200; ++i) {
    c.setLEDPat();
    ASSERT_GE(c.m_uLedPattern, 1);
    ASSERT_LE(c.m_uLedPattern, 8);
    seen[c.m_uLedPattern] = true;
  }
  for (int p = 1; p <= 8; ++p) EXPECT_TRUE(seen[p]) << p;
}

TEST_F(CbordUnitTest, TestModeLeavesTheLedToTheTestMenuUnlessASystemErrorShows) {
  g_bTestMode = true;
  VRBCbord& c = make();
  c.m_uLed = 0x06;  // written by the test menu
  // An override that would normally win; in test mode it has to wait until slError_ is set.
  c.m_uLedOverride = 4;
  c.set_param();
  EXPECT_EQ(c.m_uLed, 0x06);
  acpSystem::slError_ = -1;
  c.set_param();
  EXPECT_EQ(c.m_uLed, 4);
  // A static that outlives the test, so it is put back for the tests that follow.
  acpSystem::slError_ = 0;
}

// The frames (1-based) on which the START lamp shows and an air bit is sent.
TEST_F(CbordUnitTest, StartLampBlinkAndAirTimersCountFrames) {
  VRBCbord& c = make();
  c.m_uRequest = CBORD_REQ_GAME_NORMAL;
  // Needed for the air bits: with the seat disabled, a game request sends air as 0 whatever the
  // timers say.
  c.m_bSeatEnable = true;
  c.m_bStartLampBlink = true;
  c.m_uAirFlags = CBORD_AIR_FRONT_1 | CBORD_AIR_REAR_2 | CBORD_AIR_GUN_1;
  // Timer i belongs to air bit 1 << i and holds the number of frames for which that bit is still
  // sent.
  c.m_iAirTimer[0] = 30;  // 0x01
  c.m_iAirTimer[3] = 5;   // 0x08
  std::string lamp, front, rear, gun;
  for (int frame = 1; frame <= 90; ++frame) {
    // Timers are counted here, before the command is filled, and a timer of 30 still gives 30 sent
    // frames. The lamp repeats every 45 frames, 30 on and 15 off, so 90 frames show two full
    // cycles.
    c.set_param();
    c.set_send_data();
    lamp += c.m_bStartLamp ? '1' : '0';
    front += (c.m_command.air & CBORD_AIR_FRONT_1) != 0 ? '1' : '0';
    rear += (c.m_command.air & CBORD_AIR_REAR_2) != 0 ? '1' : '0';
    gun += (c.m_command.air & CBORD_AIR_GUN_1) != 0 ? '1' : '0';
  }
  EXPECT_EQ(lamp, std::string(30, '1') + std::string(15, '0') + std::string(30, '1') + std::string(15, '0'));
  EXPECT_EQ(front, std::string(30, '1') + std::string(60, '0'));
  EXPECT_EQ(rear, std::string(5, '1') + std::string(85, '0'));
  // The gun bits have no timer: they follow the gun-motor outputs.
  EXPECT_EQ(gun, std::string(90, '1'));

  // While a shutdown runs, the timers and the blink stand still.
  c.m_uAirFlags = CBORD_AIR_FRONT_2;
  c.m_iAirTimer[2] = 2;
  const int count = c.m_iStartLampCount;
  g_iSystemShutdown = 1;
  // Five calls would use up a timer of 2, so finding it unchanged shows that it was held and not
  // merely slow.
  for (int i = 0; i < 5; ++i) c.set_param();
  EXPECT_EQ(c.m_iAirTimer[2], 2);
  EXPECT_EQ(c.m_iStartLampCount, count);
  g_iSystemShutdown = 0;
}

TEST_F(CbordUnitTest, UsageCountsSecondsRoundedUpAndPresses) {
  VRBCbord& c = make();
  struct Row {
    s64 elapsedMs;
    u8 air;
    int seconds;  // added to each counter of the air bits sent
  };
  // Each interval is rounded up by itself: 1 ms adds a whole second, 1000 ms adds one and 1001 ms
  // adds two. Fractions are not carried over to the next interval.
  const Row rows[] = {{0, 0x3F, 0}, {1, 0x11, 1}, {16, 0x22, 1}, {1000, 0x01, 1},
                      {1001, 0x04, 2}, {2500, 0x08, 3}, {700, 0x00, 0}};
  int expected[2][6] = {};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.elapsedMs);
    m_clock.advance(row.elapsedMs * 1000);
    // Usage is taken from the command as sent, not from the requested air flags, so bits masked
    // out on the way are not counted.
    c.m_command.air = row.air;
    c.set_hard_report_air();
    const struct {
      u8 bit;
      int player, counter;
    } bits[] = {{0x10, 0, 3}, {0x20, 1, 3}, {0x01, 0, 4}, {0x02, 1, 4}, {0x04, 0, 5}, {0x08, 1, 5}};
    for (const auto& b : bits) {
      if ((row.air & b.bit) != 0) expected[b.player][b.counter] += row.seconds;
    }
    for (int p = 0; p < 2; ++p) {
      for (int k = 3; k < 6; ++k) EXPECT_EQ(c.m_iUsage[p][k], expected[p][k]) << p << " " << k;
    }
    // The stamp moves on even when no air bit was sent, so the 700 idle milliseconds are not
    // charged to the next use.
    EXPECT_EQ(c.m_uUsageStamp, static_cast<u32>(m_clock.microseconds() / 1000));
  }

  // Presses: a rising edge of the trigger, gun button and action button on
  // each player's port.
  for (int p = 0; p < _sInterfaceJvs::kPorts; ++p) _sInterfaceJvs::ulPortList[p] = static_cast<unsigned long>(p);
  // Port 1 feeds player index 0 and port 2 player index 1. Port 2 also has bit 0x1 set, which must
  // not count as any of the three presses.
  _sInterfaceJvs::getPortInfo(1)->trigger = 0x2000000 | 0x400000;
  _sInterfaceJvs::getPortInfo(2)->trigger = 0x800000 | 0x400000 | 0x1;
  c.set_hard_report_sw();
  // The same trigger word is counted again, giving 2. The method does no edge detection of its
  // own, so calling it twice in a frame would double the presses.
  c.set_hard_report_sw();
  EXPECT_EQ(c.m_iUsage[0][CBORD_USAGE_TRIGGER], 2);
  EXPECT_EQ(c.m_iUsage[0][CBORD_USAGE_GUN_BUTTON], 0);
  EXPECT_EQ(c.m_iUsage[0][CBORD_USAGE_ACTION], 2);
  EXPECT_EQ(c.m_iUsage[1][CBORD_USAGE_TRIGGER], 0);
  EXPECT_EQ(c.m_iUsage[1][CBORD_USAGE_GUN_BUTTON], 2);
  EXPECT_EQ(c.m_iUsage[1][CBORD_USAGE_ACTION], 2);
  _sInterfaceJvs::getPortInfo(1)->trigger = 0;
  _sInterfaceJvs::getPortInfo(2)->trigger = 0;
}

TEST_F(CbordUnitTest, RequestAndModeSetters) {
  VRBCbord& c = make();
  struct Row {
    u8 request;
    bool freePlay;
    u8 after;
  };
  // Requests 17, 18 and 23 lead to 24, and the others here to 5, with one added in free play. The
  // free play setting of the moment decides, not the old request.
  const Row rows[] = {{17, false, 24}, {18, true, 25}, {23, false, 24}, {23, true, 25},
                      {5, false, 5},   {12, true, 6},  {0, false, 5},   {25, true, 6}};
  for (const Row& row : rows) {
    g_CreditConfig.freePlay = row.freePlay ? 1 : 0;
    c.m_uRequest = row.request;
    c.setGameStatusADV();
    EXPECT_EQ(c.m_uRequest, row.after) << int{row.request} << " " << row.freePlay;
  }

  for (int mode : {-1, 0, 1, 2, 3, 4, 5}) {
    // Put back to 1 each time, so a rejected mode can be seen to leave the old value in place.
    c.m_iProcessMode = 1;
    const bool valid = mode >= 0 && mode <= 4;
    EXPECT_EQ(c.setProcessMode(mode), valid ? 1 : 0) << mode;
    EXPECT_EQ(c.getProcessMode(), valid ? mode : 1) << mode;
  }
}

TEST_F(CbordUnitTest, ResetSendParamKeepsRequestPatternHomeErrorAndCounters) {
  // Every field is first moved away from its initial value, otherwise a reset that missed one
  // could go unnoticed.
  VRBCbord& c = make();
  c.m_uRequest = 17;
  c.m_uLedPattern = 6;
  c.m_uHomeAngle = 77;
  c.m_fHomeAngle = 77 * VRBCbord::kAngleStep;
  c.m_iErrorCode = 205;
  c.m_iUsage[1][4] = 9;
  c.m_bSeatEnable = true;
  c.setSeatParamBase(0x71);
  c.setSeatParam(0x23);
  // The frame leaves 3 as the last position and runs the queued commands, so the reset has live
  // queue state to clear.
  frameOn(statusPacket(5, 3));
  c.m_uAirFlags = 0x3F;
  c.m_iAirTimer[1] = 8;
  c.m_uLedOverride = 255;
  c.m_uLedMode = 0x20;
  c.m_uLedLife = 0x90;
  c.m_uLamps = 0x3F;
  c.m_bStartLampBlink = true;
  c.m_bStartLamp = true;
  c.m_iStartLampCount = 40;
  c.m_bFront = false;

  c.resetSendParam();
  EXPECT_EQ(c.m_uRequest, 17);
  EXPECT_EQ(c.m_uLedPattern, 6);
  EXPECT_EQ(c.m_uHomeAngle, 77);
  EXPECT_EQ(c.m_iErrorCode, 205);
  EXPECT_EQ(c.m_iUsage[1][4], 9);
  EXPECT_TRUE(c.m_bSeatEnable);
  EXPECT_EQ(c.m_iSeatState, 3);
  EXPECT_EQ(c.m_iSeqNo, 0);
  EXPECT_EQ(c.m_uSeatCode, 0);
  EXPECT_EQ(c.m_iCurType + c.m_iPendType + c.m_iBaseType, 0);
  EXPECT_FALSE(c.m_bBaseActive);
  EXPECT_EQ(c.m_uLastPosition, 0);
  EXPECT_EQ(c.m_uAirFlags, 0);
  EXPECT_EQ(c.m_iAirTimer[1], 0);
  EXPECT_EQ(c.m_uLedOverride + c.m_uLedMode + c.m_uLamps + c.m_uLed, 0);
  EXPECT_EQ(c.m_uLedLife, 0x40);
  EXPECT_FALSE(c.m_bStartLampBlink || c.m_bStartLamp);
  EXPECT_EQ(c.m_iStartLampCount, 0);
  EXPECT_TRUE(c.m_bFront);

  // Clears both packet buffers completely, the 7 bytes sent and the 22 received, head bytes
  // included.
  c.data_init();
  EXPECT_EQ(bytesOf(c.m_command), Bytes(7, 0));
  EXPECT_EQ(bytesOf(c.m_status), Bytes(22, 0));
}

TEST_F(CbordUnitTest, EmergencyCauseOfTheSensorWord) {
  struct Row {
    u32 sensors;
    int cause;
  };
  // Rows with two bits set the ranking: tower stop (3) beats ride stop (2), which beats a belt
  // (1), which beats a door (0). Armrest and foot sensors are no cause and give -1, the same as no
  // sensor at all.
  const Row rows[] = {{0, -1},
                      {RIDE_SENSOR_ARMREST | kRideSensorFeet, -1},
                      {RIDE_SENSOR_DOOR_LEFT, 0},
                      {RIDE_SENSOR_DOOR_RIGHT, 0},
                      {RIDE_SENSOR_BELT_2 | RIDE_SENSOR_DOOR_LEFT, 1},
                      {RIDE_SENSOR_RIDE_STOP | RIDE_SENSOR_BELT_1, 2},
                      {RIDE_SENSOR_TOWER_STOP | RIDE_SENSOR_RIDE_STOP, 3}};
  for (const Row& row : rows) EXPECT_EQ(vrbCbordEmergencyCause(row.sensors), row.cause) << row.sensors;
}

}  // namespace

}  // namespace cbord_test
