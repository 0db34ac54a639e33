// The simulated ride control board's behaviour: what it reports for each
// command packet, given its operator panel. No I/O here: vrbRideBoardSim puts
// it on the wire.
//
// Time on the board is the command count: each accepted command is one tick,
// so a game sending once per frame drives it at 60 ticks a second and a test
// drives it step by step.
//
// The dialogues it plays (status codes, by the request codes it receives):
// - power-up: 1; after request 2 the INITIALIZE switch gives 3; request 4
//   brings the seat to its start position (status 3 while it turns) and 5;
// - attract: requests 5, 6, 24, 25 give 5 or 6 (free play); a seat belt
//   unlocked, or request 8, starts boarding with 8; once a belt was unlocked
//   and the belts are locked again, the armrest is down and the feet are
//   clear, 9, 10 or 11 by the motion select switch (8 when the switch is in
//   error); boarding asked for with request 8 that sees no rider within the
//   stand-by time reports 7 until riders come;
// - game: requests 12 to 14 give 12 (13 for mild and stopped motion); feet,
//   armrest or belts during a game give 15 until they clear;
// - emergency: a game-stop button or an open door gives 16 in every phase
//   after power-up; once the game answered 16 and the cause is gone, 20; the
//   RESET switch then gives 21 while the seat returns, then 5;
// - a return asked for without a stop of its own (request 16 while powered
//   up or stopped in test mode: the game was restarted after a test left the
//   ride halted): 16, and once no stop cause is left and the riders' seat is
//   closed (feet clear, armrest down, belts locked), the INITIALIZE switch
//   gives 20; then as after an emergency;
// - request 17 or 23 (game over) returns the seat and then reports 5;
// - requests 19 and 26 give 26 (test mode);
// - faults: an error number in status byte 7, and status 255 with the
//   loaders' states, checksums and versions.
//
// Thread rules: not locked; vrbRideBoardSim serialises all access.
#pragma once

#include "base/platform/Types.h"
#include "platform/arcade/serial/vrb_ride_protocol.h"

// Settings of the motion select switch.
enum vrbRideMotion { RIDE_MOTION_NORMAL, RIDE_MOTION_MILD, RIDE_MOTION_STOP, RIDE_MOTION_ERROR };

// What status 255 shows: per loader its state, checksum and version.
struct vrbRideFirmwareReport {
  u8 state[kRideLoaderCount];
  u8 sum[kRideLoaderCount];
  u8 version[kRideLoaderCount][2];
};

// The programs the simulated board has installed: every status packet
// carries them, so the test menu's board page has something to show.
// A firmware report replaces them while the board is in update mode.
constexpr vrbRideFirmwareReport kRideInstalledPrograms = {
    {1, 1, 1}, {0x3C, 0x5A, 0xE7}, {{0x01, 0x00}, {0x01, 0x02}, {0x02, 0x10}}};

// Seat angle byte of each seat position 1-6 at rest (index 0 unused).
constexpr u8 kRideSeatAngles[7] = {0, 50, 75, 100, 125, 150, 175};
// Ticks a vibration of type 2 (seat codes 0x81-0x8F, 0xC0-0xFF) lasts.
constexpr u32 kRideVib2Ticks = 60;
// Ticks the return after an emergency reports 21 at least, also when the
// seat stands at its start position already.
constexpr u32 kRideReturnTicks = 30;
// Speed of the seat when the board returns it to its start position.
constexpr u8 kRideHomeSpeed = 3;

class vrbRideBoard {
 public:
  vrbRideBoard();

  // Back to power-up: status 1, seat at rest at position 1, switches as at
  // reset (motion normal, belts locked, armrest down, doors shut), no faults.
  void reset();

  // One tick: takes the command and returns the status packet (sealed).
  vrbRideStatus answer(const vrbRideCommand& command);

  // The operator panel: switches and sensors, bits of vrbRideSensor. Bits the
  // board sets itself (position sensors, motor power) are ignored here.
  void setSwitches(u32 bits, bool on);
  u32 switches() const { return m_switches; }
  void setMotion(vrbRideMotion motion);

  // Faults.
  void setErrorNumber(u8 number) { m_errorNumber = number; }
  void setFirmwareReport(const vrbRideFirmwareReport* report);
  // Ticks of boarding without a rider before status 7; 0 never.
  void setStandbyTicks(u32 ticks) { m_standbyTicks = ticks; }

  // What the last status showed, and the board's view of the seat.
  u8 status() const { return m_status; }
  u8 seatPosition() const { return m_position; }
  u8 seatAngle() const { return m_angle; }
  bool seatTurning() const { return m_angle != m_targetAngle; }
  u32 ticks() const { return m_ticks; }
  // The outputs of the last accepted command (LED, lamps, air and seat).
  const vrbRideCommand& lastCommand() const { return m_last; }

 private:
  enum Vibration { VIB_NONE, VIB_0, VIB_1, VIB_2 };

  void takeRequest(u8 request);
  void takeSeatCode(u8 code);
  void watchPanel();
  void moveSeat();
  void turnTo(u8 position, u8 speed);
  // Turns the seat to position 1; once there (and not before `holdTicks`
  // ticks), the status becomes `statusWhenHome`.
  void returnHome(u8 statusWhenHome, u32 holdTicks);
  void enterBoarding(bool riderSeen);
  u32 sensorWord() const;
  u8 positionStatus() const;
  bool seatMayMove() const;

  u8 m_status;
  u8 m_gameStatus;         // 12 or 13 while a game runs
  bool m_initAsked;        // request 2 came: the INITIALIZE switch counts
  bool m_homing;           // returning to position 1; then status m_homeStatus
  u8 m_homeStatus;
  u32 m_homeHold;          // ticks before the return may end
  bool m_emergencyAcked;   // the game answered status 16
  bool m_returnOnInit;     // status 16 came from request 16: INITIALIZE starts the return
  bool m_resetArmed;       // RESET was seen released in status 20
  bool m_riderSeen;        // a belt was unlocked since boarding began
  bool m_boardingAsked;    // boarding began on request 8
  u32 m_standbyCount;
  u32 m_standbyTicks;

  u32 m_switches;
  u8 m_errorNumber;
  bool m_firmware;
  vrbRideFirmwareReport m_report;

  u8 m_position;     // 1-6, where the seat rests (or last rested)
  u8 m_targetPosition;
  u8 m_angle;
  u8 m_targetAngle;
  u8 m_speed;
  Vibration m_vibration;
  u32 m_vibrationTicks;
  u8 m_lastSeatCode;

  u32 m_ticks;
  vrbRideCommand m_last;
};
