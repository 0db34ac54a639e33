/*
 * Plays the ride control board as a state machine that advances one tick per command. Each tick
 * applies the game's request first, then a changed seat code, then the panel switches, and last
 * the seat's movement, so a stop on the panel overrides what the same command asked for. The
 * status code is the shared state: it decides which requests count, whether the seat may move and
 * what the switches mean. A return to the start position runs across ticks beside it and sets the
 * final status on arrival.
 */
#include "platform/arcade/serial/vrb_ride_board.h"

#include <algorithm>
#include <cstring>

namespace {

// Bits of the sensor word the board drives itself rather than the panel.
constexpr u32 kBoardOwnBits =
    RIDE_SENSOR_FRONT_POSITION | RIDE_SENSOR_REAR_POSITION | RIDE_SENSOR_MOTOR_POWER;
constexpr u32 kMotionBits =
    RIDE_SENSOR_MOTION_NORMAL | RIDE_SENSOR_MOTION_MILD | RIDE_SENSOR_MOTION_STOP;
// What keeps riders from starting or a game from going on.
constexpr u32 kRiderConditions = kRideSensorFeet | RIDE_SENSOR_ARMREST | kRideSensorBelts;
// The seat positions the front and rear position sensors see.
constexpr u8 kFrontPosition = 1;
constexpr u8 kRearPosition = 4;

bool isBoarding(u8 status) { return status >= 7 && status <= 11; }
bool isAttract(u8 status) { return status == 5 || status == 6; }
bool isGame(u8 status) { return status == 12 || status == 13; }
bool isTest(u8 status) { return status == 19 || status == 26; }

}  // namespace

vrbRideBoard::vrbRideBoard() { reset(); }

void vrbRideBoard::reset() {
  m_status = 1;
  m_gameStatus = 12;
  m_initAsked = false;
  m_homing = false;
  m_homeStatus = 5;
  m_homeHold = 0;
  m_emergencyAcked = false;
  m_returnOnInit = false;
  m_resetArmed = false;
  m_riderSeen = false;
  m_boardingAsked = false;
  m_standbyCount = 0;
  // The stand-by time is cleared as well, so it has to be set again after a reset; 0 turns the
  // time-out off.
  m_standbyTicks = 0;
  m_switches = RIDE_SENSOR_MOTION_NORMAL;
  m_errorNumber = 0;
  m_firmware = false;
  m_report = kRideInstalledPrograms;
  m_position = 1;
  m_targetPosition = 1;
  m_angle = kRideSeatAngles[1];
  m_targetAngle = m_angle;
  m_speed = kRideHomeSpeed;
  m_vibration = VIB_NONE;
  m_vibrationTicks = 0;
  m_lastSeatCode = 0;
  m_ticks = 0;
  std::memset(&m_last, 0, sizeof m_last);
}

void vrbRideBoard::setSwitches(u32 bits, bool on) {
  // The status packet carries three sensor bytes, so higher bits are dropped along with those the
  // board works out itself.
  bits &= 0xFFFFFF & ~kBoardOwnBits;
  m_switches = on ? (m_switches | bits) : (m_switches & ~bits);
}

void vrbRideBoard::setMotion(vrbRideMotion motion) {
  // The error setting has no bit at all, and boarding recognises it by none of the three being
  // set.
  static constexpr u32 kBitOf[] = {RIDE_SENSOR_MOTION_NORMAL, RIDE_SENSOR_MOTION_MILD,
                                   RIDE_SENSOR_MOTION_STOP, 0};
  static_assert(std::size(kBitOf) == RIDE_MOTION_ERROR + 1);
  m_switches = (m_switches & ~kMotionBits) | kBitOf[motion];
}

void vrbRideBoard::setFirmwareReport(const vrbRideFirmwareReport* report) {
  m_firmware = report != nullptr;
  m_report = report != nullptr ? *report : kRideInstalledPrograms;
}

vrbRideStatus vrbRideBoard::answer(const vrbRideCommand& command) {
  ++m_ticks;
  m_last = command;
  takeRequest(command.request);
  // A seat code acts only when it changes, so a game may repeat it every frame. It is remembered
  // even in a status that ignores it: a code first sent during attract does nothing in the game
  // until a different one arrives.
  if (command.seat != m_lastSeatCode) {
    m_lastSeatCode = command.seat;
    if (isGame(m_status) || m_status == 19) takeSeatCode(command.seat);
  }
  watchPanel();
  moveSeat();
  if (m_homeHold > 0) --m_homeHold;
  if (m_homing && m_homeHold == 0 && !seatTurning() && m_position == 1 && seatMayMove()) {
    m_homing = false;
    m_status = m_homeStatus;
  }

  vrbRideStatus out;
  std::memset(&out, 0, sizeof out);
  out.head = kRideHead;
  // Update mode hides the status only in the packet; the state machine goes on underneath and
  // shows again once the report is removed.
  out.status = m_firmware ? 255 : m_status;
  out.position = positionStatus();
  u32 word = sensorWord();
  out.sensor[0] = static_cast<u8>(word);
  out.sensor[1] = static_cast<u8>(word >> 8);
  out.sensor[2] = static_cast<u8>(word >> 16);
  out.error = m_errorNumber;
  std::memcpy(out.loaderState, m_report.state, sizeof out.loaderState);
  std::memcpy(out.loaderSum, m_report.sum, sizeof out.loaderSum);
  std::memcpy(out.loaderVersion, m_report.version, sizeof out.loaderVersion);
  // Vibration 1 shakes the seat: its angle byte moves by one step and back.
  out.angle = static_cast<u8>(m_angle + (m_vibration == VIB_1 ? (m_ticks & 1) : 0));
  vrbRideSeal(&out);
  return out;
}

void vrbRideBoard::takeRequest(u8 request) {
  switch (request) {
    case 1:
      // A restarting game cannot cancel an emergency or the return that follows it.
      if (m_status != 16 && m_status != 20 && m_status != 21) {
        m_status = 1;
        m_initAsked = false;
        m_homing = false;
      }
      break;
    case 2:
      if (m_status == 1) m_initAsked = true;
      break;
    case 4:
      if (m_status == 3 && !m_homing) {
        returnHome(5, 0);
      }
      break;
    case 5:
    case 6:
    case 24:
    case 25: {
      u8 ready = (request == 6 || request == 25) ? 6 : 5;
      // A return already under way is not restarted; only the status it ends with changes. Request
      // 25 during the return after request 17 makes it end in 6 instead of 5.
      if (m_homing) {
        m_homeStatus = ready;
      } else if (m_status == 1 || m_status == 3 || isAttract(m_status) || isGame(m_status) ||
                 isTest(m_status)) {
        m_status = ready;
        if (m_position != 1 || seatTurning()) {
          returnHome(ready, 0);
        }
      }
      break;
    }
    case 8:
      if (isAttract(m_status)) {
        enterBoarding(false);
        // Set after enterBoarding, which clears the flag.
        m_boardingAsked = true;
      } else if (isBoarding(m_status)) {
        m_boardingAsked = true;
      }
      break;
    case 12:
    case 13:
    case 14:
      if (isAttract(m_status) || isBoarding(m_status) || isGame(m_status)) {
        m_gameStatus = request == 12 ? 12 : 13;
        m_status = m_gameStatus;
        // Starting a game drops the pending status change, but a seat still turning goes on to its
        // target.
        m_homing = false;
      }
      break;
    case 16:
      if (m_status == 16) {
        m_emergencyAcked = true;
      } else if (m_status == 1 || m_status == 26) {
        // The game restarted after a test that left the ride halted: the
        // ride stands stopped until the operator starts the return.
        m_status = 16;
        m_emergencyAcked = true;
        m_returnOnInit = true;
        m_initAsked = false;
        m_homing = false;
        m_vibration = VIB_NONE;
      }
      break;
    case 17:
    case 23:
      if ((isGame(m_status) || m_status == 15) && !m_homing) {
        returnHome(5, 0);
      }
      break;
    case 19:
    case 26:
      // Test mode keeps the ride under the test menu's seat commands (19);
      // a halted test (26) is reported as the stopped ride and stays so
      // under the test menu until the game asks for the return.
      if (m_status != 26) m_status = request;
      m_homing = false;
      m_vibration = VIB_NONE;
      break;
    default:
      break;
  }
}

void vrbRideBoard::takeSeatCode(u8 code) {
  if (code == 0x00) {
    m_vibration = VIB_NONE;
  } else if (code < 0x70) {
    // The high digit is the position and the low digit the speed: 0x43 turns to position 4 at
    // speed 3, which from position 1 takes (125 - 50) / 3 = 25 ticks. Codes 0x01 to 0x0F name
    // position 0 and are ignored.
    u8 position = code >> 4;
    if (position >= 1 && position <= 6) turnTo(position, code & 0x0F);
  } else if (code == 0x80 || seatTurning()) {
    // The lead-in of vibration 2, or a vibration while the seat turns.
  } else if (code < 0x80) {
    // Turn codes were taken above, so only 0x70 to 0x7F arrive here.
    m_vibration = VIB_0;
  } else if (code >= 0x90 && code < 0xC0) {
    m_vibration = VIB_1;
  } else {
    m_vibration = VIB_2;
    m_vibrationTicks = kRideVib2Ticks;
  }
}

void vrbRideBoard::watchPanel() {
  u32 s = m_switches;
  bool stopCause = (s & (kRideSensorStops | kRideSensorDoors)) != 0;
  // Before the ride is initialised only the turn to the start position
  // counts as running.
  bool running = m_status != 1 && m_status != 16 && m_status != 26 && !(m_status == 3 && !m_homing);
  // The return statuses 20 and 21 count as running, so a door opened during the return leads back
  // to 16, and the game must acknowledge again.
  if (stopCause && running) {
    // Stopped under the test menu the ride is halted (26): the menu ends its
    // turns and, left with the ride so, marks the next start for the return.
    m_status = m_status == 19 ? 26 : 16;
    m_emergencyAcked = false;
    m_returnOnInit = false;
    m_homing = false;
    m_vibration = VIB_NONE;
    return;
  }
  switch (m_status) {
    case 1:
      if (m_initAsked && (s & RIDE_SENSOR_INITIALIZE)) m_status = 3;
      break;
    case 16:
      // The acknowledgement and the end of the cause may come in either order. Only a return asked
      // for by request 16 also needs a closed seat and the INITIALIZE switch.
      if (m_emergencyAcked && !stopCause &&
          (!m_returnOnInit || ((s & RIDE_SENSOR_INITIALIZE) != 0 && (s & kRiderConditions) == 0))) {
        m_status = 20;
        m_returnOnInit = false;
        m_resetArmed = (s & RIDE_SENSOR_RESET) == 0;
      }
      break;
    case 20:
      // A RESET already held when the return began must be let go first.
      if ((s & RIDE_SENSOR_RESET) == 0) {
        m_resetArmed = true;
      } else if (m_resetArmed) {
        m_status = 21;
        returnHome(5, kRideReturnTicks);
      }
      break;
    case 5:
    case 6:
      if (s & kRideSensorBelts) enterBoarding(true);
      break;
    case 12:
    case 13:
      // Once the game is over and the seat is on its way back, riders opening belts no longer
      // cause a pause.
      if (!m_homing && (s & kRiderConditions)) {
        m_status = 15;
        m_vibration = VIB_NONE;
      }
      break;
    case 15:
      if (!m_homing && !(s & kRiderConditions)) m_status = m_gameStatus;
      break;
    default:
      break;
  }
  // This runs after the switch, so boarding begun by a belt or by request 8 is judged in the same
  // tick.
  if (!isBoarding(m_status)) return;

  // Locked belts alone do not prove a rider, since an empty seat has them too. A belt must have
  // been open once, and the flag remembers that after it locks.
  if (s & kRideSensorBelts) m_riderSeen = true;
  if (m_riderSeen && !(s & kRiderConditions)) {
    if (s & RIDE_SENSOR_MOTION_NORMAL) {
      m_status = 9;
    } else if (s & RIDE_SENSOR_MOTION_MILD) {
      m_status = 10;
    } else if (s & RIDE_SENSOR_MOTION_STOP) {
      m_status = 11;
    } else {
      m_status = 8;
    }
  } else if (m_riderSeen || m_status != 7) {
    m_status = 8;
    // The tick of request 8 counts already: with a stand-by time of 3, two packets report 8 and
    // the third reports 7.
    if (!m_riderSeen && m_boardingAsked && m_standbyTicks > 0 &&
        ++m_standbyCount >= m_standbyTicks) {
      m_status = 7;
    }
  }
}

void vrbRideBoard::enterBoarding(bool riderSeen) {
  m_status = 8;
  m_riderSeen = riderSeen;
  m_boardingAsked = false;
  m_standbyCount = 0;
}

void vrbRideBoard::moveSeat() {
  if (m_vibration == VIB_2 && m_vibrationTicks > 0 && --m_vibrationTicks == 0) {
    m_vibration = VIB_NONE;
  }
  // A halted seat keeps its target, so a turn interrupted by status 15 resumes when the game does.
  if (!seatMayMove() || !seatTurning()) return;
  int step = m_speed;
  int distance = int{m_targetAngle} - int{m_angle};
  // The last step is shortened to land exactly on the target, because arrival is tested by
  // equality. From 50 to 75 at speed 3, eight steps reach 74 and the ninth moves by 1.
  int move = std::clamp(distance, -step, step);
  m_angle = static_cast<u8>(m_angle + move);
  if (m_angle == m_targetAngle) m_position = m_targetPosition;
}

void vrbRideBoard::returnHome(u8 statusWhenHome, u32 holdTicks) {
  turnTo(1, kRideHomeSpeed);
  m_homing = true;
  m_homeStatus = statusWhenHome;
  m_homeHold = holdTicks;
}

void vrbRideBoard::turnTo(u8 position, u8 speed) {
  m_targetPosition = position;
  // The position indexes the angle table, so callers must pass 1 to 6.
  m_targetAngle = kRideSeatAngles[position];
  m_speed = std::clamp<u8>(speed, 1, 5);
  m_vibration = VIB_NONE;
  // Without a turn moveSeat never records an arrival, so a target at the current angle is recorded
  // here.
  if (m_angle == m_targetAngle) m_position = position;
}

bool vrbRideBoard::seatMayMove() const {
  return m_status != 15 && m_status != 16 && m_status != 20;
}

u8 vrbRideBoard::positionStatus() const {
  // Turning takes precedence over the position. Position 4 reads 7 at rest and 8 while vibrating,
  // and any turn reads 13.
  if (seatTurning()) return 13;
  if (m_vibration != VIB_NONE) return static_cast<u8>(2 * m_position);
  return static_cast<u8>(2 * m_position - 1);
}

u32 vrbRideBoard::sensorWord() const {
  u32 word = m_switches | RIDE_SENSOR_MOTOR_POWER;
  // Both position sensors stay off during a turn, because the stored position is still the one the
  // seat left.
  if (!seatTurning() && m_position == kFrontPosition) word |= RIDE_SENSOR_FRONT_POSITION;
  if (!seatTurning() && m_position == kRearPosition) word |= RIDE_SENSOR_REAR_POSITION;
  return word;
}
