// The test menu's pages that move the seat and set up the guns: RIDE TURN
// TEST and GUN CALIBRATION SETTING. Both talk to the ride board through
// seat commands and read its position byte, status byte and sensor word.
//
// A seat turn waits for the board's position byte without a time-out; a
// board that never reports its position is let go by the operator key (bit
// 0x4000 of the input layer's port 1, Page Up on the desktop).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/player/Player.h"
#include "game/presentation/Shader.h"
#include "game/screens/TestMenu.h"
#include "game/screens/TestMenuText.h"
#include "game/shell/debug/Console.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/input/Interface.h"
#include "platform/arcade/input/InterfaceJvs.h"

using testmenu::kCentre;
using testmenu::kGrey;
using testmenu::kPoint;
using testmenu::kWhite;
using testmenu::put;
using testmenu::putf;

namespace {

// Seat positions are numbered 0 to 5, and 1 is the front. The commands sent and the position bytes
// awaited are both computed from this number.
constexpr int kLastPosition = 5;
constexpr int kFrontPosition = 1;
constexpr u8 kHalted = CBORD_REQ_TEST_STOPPED;
// The position bytes the calibration's turn waits for.
constexpr u8 kRearReached = 9, kFrontReached = 3;
// These are the commands sendSeat would form for positions 4 and 1: 16 * 5 + 1 = 0x51 and 16 * 2 +
// 1 = 0x21. The awaited bytes 9 and 3 fit the same numbers, as 2 * 4 + 1 and 2 * 1 + 1.
constexpr u8 kToRear = 0x51, kToFront = 0x21;
constexpr unsigned long kTurnKey = 0x4000;
constexpr unsigned long kTrigger = 0x2000000;
// One set bit of this mask is enough to keep a turn from starting.
constexpr u32 kSeatProblems = kRideSensorFeet | RIDE_SENSOR_ARMREST | kRideSensorBelts;

// The sights and targets: "＋" in EUC-JP, four times the text size.
constexpr const char* kMark = "\xA1\xDC";
constexpr f32 kMarkScale = 4.0f;
constexpr u32 kSightColour[2] = {0xFF4040FF, 0xFFFF4040};
constexpr u32 kTargetColour = 0xFF40FF40;
// Arrows in EUC-JP: left, right, up.
constexpr const char* kArrowLeft = "\xA2\xAB";
constexpr const char* kArrowRight = "\xA2\xAA";
constexpr const char* kArrowUp = "\xA2\xAC";

// The adjustment's frames: a prompt shows for 60 of every 90, the
// calculation and the completion each stay 90.
constexpr int kBlinkCycle = 90, kBlinkShown = 59, kStepFrames = 90;
// The reference points lie 4/5 of the way from the centre to the screen's
// corners: their readings are extrapolated to the corners.
constexpr double kCornerScale = 1.25;

u32 rideSensors() { return g_pCbord != nullptr ? g_pCbord->m_uSensorFlags : 0; }
// Without a board this gives 0, which never equals an awaited byte, since those are all odd. Such
// a turn ends only by the operator key or with ride control off.
u8 positionByte() { return g_pCbord != nullptr ? g_pCbord->m_status.position : 0; }
bool atFront() { return g_pCbord == nullptr || g_pCbord->m_bFront; }
bool turnKeyPressed() { return _sInterface::checkTrgOn(1, kTurnKey); }

acpPlayer* player(int p) { return p == 0 ? g_pPlayer1 : g_pPlayer2; }

void setFlipDraw(bool on) {
  if (g_pShader != nullptr) g_pShader->setFlipDrawMode(on);
}

// x and y are offsets from the screen's centre, because the entry is anchored with kPoint. With no
// queue or a full one the mark is dropped for that frame.
void putMark(f32 x, f32 y, u32 colour) {
  if (g_pVRBFont == nullptr) return;
  vrbFont::Entry* e = g_pVRBFont->add();
  if (e == nullptr) return;
  e->x = static_cast<s32>(std::lround(x));
  e->y = static_cast<s32>(std::lround(y));
  e->box.slAlign = kPoint;
  e->scaleX = e->scaleY = kMarkScale;
  for (u32& corner : e->colorTable[0]) corner = colour;
  std::snprintf(e->text, sizeof e->text, "%s", kMark);
}

// A player's sight at its gun position (-1 to 1, y upwards).
void putSight(int p) {
  const acpPlayer* pl = player(p);
  if (pl == nullptr) return;
  // The minus turns the gun's upward y into the screen's downward one: gunY 1 gives -384, which is
  // row 0, and gunX 1 gives 512 columns right of the centre.
  putMark(512.0f * pl->gunX, -384.0f * pl->gunY, kSightColour[p]);
}

bool offScreen(int p) {
  const acpPlayer* pl = player(p);
  // A player that does not exist counts as on the screen, so no notice is drawn for it.
  return pl != nullptr && pl->offScreen != 0;
}

void putOffScreen(int p, int y) {
  if (offScreen(p)) put(p == 0 ? -240 : 240, y, kWhite, p == 0 ? "+OUT OF SCREEN P1+" : "+OUT OF SCREEN P2+", kCentre);
}

// The extrapolated reading of a reference point, within the 16-bit range.
u16 extrapolate(u16 reading, u16 centre) {
  // The distance from the centre grows by a quarter: reading 10000 with centre 30000 gives -20000
  // * 1.25 + 30000 = 5000. The sum is done in double, so a reading below the centre does not wrap.
  const double v = std::trunc((static_cast<double>(reading) - centre) * kCornerScale + centre);
  // The clamp has to come before the cast, as a double outside the u16 range has no defined
  // conversion. Reading 60000 with centre 30000 gives 67500 and is held at 65535.
  return static_cast<u16>(std::clamp(v, 0.0, 65535.0));
}

// RIDE TURN TEST's rows of the board's sensors.
struct SensorRow {
  int y;
  const char* label;
  u32 bit;
};
constexpr SensorRow kSensorRows[] = {
    {300, "FRONT POSITION SENSOR", RIDE_SENSOR_FRONT_POSITION},
    {330, "REAR POSITION SENSOR", RIDE_SENSOR_REAR_POSITION},
    {360, "CCW LIMIT SENSOR", RIDE_SENSOR_CCW_LIMIT},
    {390, "CW LIMIT SENSOR", RIDE_SENSOR_CW_LIMIT},
    {420, "MOTOR POWER", RIDE_SENSOR_MOTOR_POWER},
};

// An adjustment step's target and prompt.
struct AdjustTarget {
  int x, y;  // the target, anchor 4
  // Unlike the target's y, promptY is a row counted from the top, as the prompt is drawn with
  // kCentre. The first target's y of -284 is row 100, so its prompt at 120 sits just below it.
  int promptX, promptY;
  const char* before;  // the prompt's arrow in front of it, or behind it
  const char* after;
};
// Indexed by m_iCalibStep: upper left, lower right, centre. execGunAdjustment relies on this order
// when it takes shots 0 and 1 as the corners and shot 2 as the centre.
constexpr AdjustTarget kTargets[3] = {
    {-384, -284, -80, 120, kArrowLeft, ""},
    {384, 284, 80, 630, "", kArrowRight},
    {0, 0, 200, 450, kArrowUp, ""},
};

}  // namespace

// A word lies in two 16-bit halves, the low one first: word 1 is halves[2] and halves[3], and
// 0x5678 followed by 0x1234 reads as 0x12345678. setGunWord must keep the same order.
u32 TestMenu::getGunWord(const u16* halves, int word) {
  return static_cast<u32>(halves[2 * word]) | static_cast<u32>(halves[2 * word + 1]) << 16;
}

void TestMenu::setGunWord(u16* halves, int word, u32 value) {
  halves[2 * word] = static_cast<u16>(value);
  halves[2 * word + 1] = static_cast<u16>(value >> 16);
}

bool TestMenu::seatProblem() const { return (rideSensors() & kSeatProblems) != 0; }

bool TestMenu::rideHalted() const { return g_pCbord != nullptr && g_pCbord->m_status.status == kHalted; }

void TestMenu::sendSeat(int position) {
  // Position 1 becomes 0x21 and position 5 becomes 0x61. Without a board nothing is sent, yet the
  // caller still enters its wait.
  if (g_pCbord != nullptr) g_pCbord->setSeatParam(static_cast<u8>(16 * (position + 1) + 1));
}

// ------------------------------------------------------------ RIDE TURN TEST

void TestMenu::startRideTurnTest() {
  // No command is sent here: the page takes the seat to be at the front when it opens, and every
  // later position is counted from that.
  m_iSeatPosition = kFrontPosition;
  m_iTurnDirection = 0;
  setFlipDraw(true);
}

// m_iTurnDirection is 0 at rest, 1 for clockwise and 2 for counterclockwise. While it is not 0 the
// page only polls for the turn's end and takes no buttons or triggers.
void TestMenu::execRideTurnTest() {
  if (m_iTurnDirection != 0) {
    // A turn to position 2 ends when the byte reads 5. The other three conditions end the wait
    // without an arrival, and m_iSeatPosition then still holds the position asked for.
    if (positionByte() == 2 * m_iSeatPosition + 1 || rideHalted() || !m_bRideControl || turnKeyPressed()) {
      m_iTurnDirection = 0;
    }
    return;
  }
  auto turn = [&](int direction) {
    // A step past either end returns before anything changes, so m_iSeatPosition stays within 0 to
    // 5 and no command goes out.
    if (direction == 1 && m_iSeatPosition <= kLastPosition - 1) {
      ++m_iSeatPosition;
    } else if (direction == 2 && m_iSeatPosition >= 1) {
      --m_iSeatPosition;
    } else {
      return;
    }
    m_iTurnDirection = direction;
    sendSeat(m_iSeatPosition);
  };
  if (checkTestButton()) {
    if (m_iPageCursor == 3) {
      // Leaving needs the seat back at the front. The rule is lifted while the ride is halted or
      // ride control is off, since the operator could not then bring the seat back.
      if (m_iSeatPosition != kFrontPosition && !rideHalted() && m_bRideControl) return;
      // Undoes the flip mode that startRideTurnTest switched on.
      setFlipDraw(false);
      m_iState = STATE_ENTER;
      return;
    }
    // The cursor values 1 and 2 are also the direction codes, so the cursor is passed on
    // unchanged.
    if (!seatProblem()) turn(m_iPageCursor);
  } else if (checkServiceButton()) {
    m_iPageCursor = m_iPageCursor >= 3 ? 1 : m_iPageCursor + 1;
  } else if (!seatProblem()) {
    // Player 1's trigger turns counterclockwise and player 2's clockwise. If both come in one
    // frame, player 1's wins.
    if (_sInterfaceJvs::checkTrgOn(1, kTrigger)) {
      turn(2);
    } else if (_sInterfaceJvs::checkTrgOn(2, kTrigger)) {
      turn(1);
    }
  }
  m_iCursorLine = m_iPageCursor == 1 ? 4 : m_iPageCursor == 2 ? 5 : 7;
}

void TestMenu::drawRideTurnTest() const {
  put(0, testmenu::kTitleY, kWhite, "RIDE TURN TEST", kCentre);
  // m_iSeatPosition changes when the turn starts, so on the way to position 5 it is already 5. The
  // direction test keeps the row white until that turn ends.
  const bool cwOpen = m_iSeatPosition < kLastPosition || m_iTurnDirection == 1;
  const bool ccwOpen = m_iSeatPosition > 0 || m_iTurnDirection == 2;
  put(kLabelX, 120, cwOpen ? kWhite : kGrey, "CLOCKWISE");
  put(kLabelX, 150, ccwOpen ? kWhite : kGrey, "COUNTERCLOCKWISE");
  const bool stopped = !m_bRideControl || rideHalted();
  const bool problem = seatProblem();
  for (int direction = 1; direction <= 2; ++direction) {
    const int y = direction == 1 ? 120 : 150;
    const bool open = direction == 1 ? cwOpen : ccwOpen;
    if (stopped) {
      put(940, y, kWhite, "RIDE STOPPED");
    } else if (problem) {
      put(940, y, kWhite, "RIDE STOP");
    } else {
      put(940, y, open ? kWhite : kGrey, m_iTurnDirection == direction ? "ON" : "OFF");
    }
  }
  // The direction is tested as well because during a turn back to the front m_iSeatPosition is
  // already 1.
  const bool exitOpen = (m_iSeatPosition == kFrontPosition && m_iTurnDirection == 0) || stopped;
  put(kLabelX, 210, exitOpen ? kWhite : kGrey, "EXIT");
  const u32 sensors = rideSensors();
  for (const SensorRow& row : kSensorRows) {
    put(580, row.y, kWhite, row.label);
    put(940, row.y, kWhite, (sensors & row.bit) != 0 ? "ON" : "OFF");
  }
  put(kCursorX, kLineHeight * m_iCursorLine, kWhite, kCursor);
  putButtonMoji();
}

// ---------------------------------------------------- GUN CALIBRATION SETTING

void TestMenu::execGunCalibration() {
  // Step 0 is the menu, 1 the mark check, 2 and 3 the adjustment of player 1 and 2, and 4 the
  // seat's turn.
  switch (m_iPageStep) {
    case 0:
      execGunMenu();
      break;
    case 1:
      if (checkTestButton()) m_iPageStep = 0;
      break;
    case 2:
    case 3:
      execGunAdjustment(m_iPageStep - 2);
      break;
    case 4:
      execGunTurn();
      break;
    default:
      m_iPageStep = 0;
      break;
  }
  if (m_iPageStep == 0) {
    m_iCursorLine = m_iPageCursor <= 3 ? m_iPageCursor + 3 : m_iPageCursor == 4 ? 8 : 13;
  }
}

void TestMenu::execGunMenu() {
  const bool front = atFront();
  if (checkTestButton()) {
    switch (m_iPageCursor) {
      case 1:
        m_iPageStep = 1;
        break;
      case 2:
      case 3:
        m_iPageStep = m_iPageCursor;
        // A finished adjustment leaves m_iCalibStep at 5, so without this reset the next one would
        // open on its closing message.
        m_iCalibStep = m_iCalibCounter = 0;
        break;
      case 4:
        // With the ride able to move, a seat problem refuses the turn; otherwise the command is
        // sent and step 4 waits for it.
        if (m_bRideControl && !rideHalted()) {
          if (seatProblem()) break;
          m_iPageStep = 4;
          if (g_pCbord != nullptr) g_pCbord->setSeatParam(front ? kToRear : kToFront);
        } else if (!front) {
          m_iPageStep = 4;
        }
        break;
      default:
        if (front) m_iState = STATE_ENTER;
        break;
    }
  } else if (checkServiceButton()) {
    // At the front with ride control off the turn item is greyed, so the cursor goes from 3
    // straight to 5.
    if (m_iPageCursor == 3 && !m_bRideControl) {
      m_iPageCursor = front ? 5 : 4;
    } else {
      m_iPageCursor = m_iPageCursor >= 5 ? 1 : m_iPageCursor + 1;
    }
  }
}

void TestMenu::execGunTurn() {
  // The side the turn started from: m_bFront is flipped only once the wait is over, so a turn from
  // the front waits for 9 and one from the rear for 3.
  const bool front = atFront();
  if (positionByte() != (front ? kRearReached : kFrontReached) && !rideHalted() && m_bRideControl &&
      !turnKeyPressed()) {
    return;
  }
  // The side changes however the wait ended, by the operator key or a halt as well as by arrival.
  if (g_pCbord != nullptr) g_pCbord->m_bFront = !front;
  // The rear screen's picture is the front one's turned over.
  if (g_pShader != nullptr) g_pShader->m_fFrameOffsetTarget = front ? 1.0f : 0.0f;
  m_iPageStep = 0;
}

void TestMenu::execGunAdjustment(int p) {
  const unsigned long port = p == 0 ? 1 : 2;
  const bool front = atFront();
  u16* halves = g_pBackup != nullptr ? g_pBackup->getEEPROM_gun_adjust() : nullptr;
  // The first of three consecutive words that hold this player's set for the current side.
  const int first = gunSetWord(p, front);
  switch (m_iCalibStep) {
    case 0:
    case 1:
    case 2:
      ++m_iCalibCounter;
      // Tested before the trigger: leaving here drops the shots taken so far, and the settings
      // have not been touched yet.
      if (checkTestButton()) {
        m_iPageStep = 0;
      } else if (_sInterfaceJvs::checkTrgOn(port, kTrigger)) {
        const unsigned long channel = p == 0 ? 0 : 2;
        m_uShotX[m_iCalibStep] = static_cast<u16>(_sInterfaceJvs::getAnalog(port, channel));
        m_uShotY[m_iCalibStep] = static_cast<u16>(_sInterfaceJvs::getAnalog(port, channel + 1));
        ++m_iCalibStep;
        // After the third shot the counter becomes step 3's countdown. Otherwise 0 restarts the
        // blink, so the next prompt shows at once.
        m_iCalibCounter = m_iCalibStep == 3 ? kStepFrames : 0;
      }
      break;
    case 3:
      if (--m_iCalibCounter >= 0) break;
      if (halves != nullptr) {
        // The centre is shot last, yet both corners are extrapolated from it, so nothing can be
        // computed before all three shots are in.
        const u16 xC = m_uShotX[2], yC = m_uShotY[2];
        // Word 0 holds the corners' x, word 1 their y, with the upper left in the low half and the
        // lower right in the high half. Word 2 holds the centre, x low and y high.
        const u32 words[3] = {
            extrapolate(m_uShotX[0], xC) | static_cast<u32>(extrapolate(m_uShotX[1], xC)) << 16,
            extrapolate(m_uShotY[0], yC) | static_cast<u32>(extrapolate(m_uShotY[1], yC)) << 16,
            xC | static_cast<u32>(yC) << 16,
        };
        for (int i = 0; i < 3; ++i) {
          // The old word must be read before it is overwritten, as cancelling in step 4 puts it
          // back.
          m_uSavedWords[i] = getGunWord(halves, first + i);
          setGunWord(halves, first + i, words[i]);
        }
      }
      // Called after the words are written, so the check in step 4 can run on the new set before
      // the operator decides to store it. The argument is 0 for the front and 1 for the rear.
      if (acpPlayer* pl = player(p)) pl->loadCalibration(front ? 0 : 1);
      m_iCalibStep = 4;
      break;
    case 4:
      if (checkTestButton()) {
        // The adjustment asks for the EEPROM to be written only here, after the operator accepts.
        // A result other than 0 is reported as a failure.
        if (g_pBackup != nullptr && g_pBackup->updateBackup_eeprom_data() != 0) {
          g_dbgConsole.errPrintf("test menu: the gun calibration could not be stored in the EEPROM\n");
        }
        m_iCalibCounter = kStepFrames;
        m_iCalibStep = 5;
      } else if (checkServiceButton()) {
        if (halves != nullptr) {
          // Restoring the words and loading them again is enough to cancel, since this adjustment
          // has not yet asked for an EEPROM write.
          for (int i = 0; i < 3; ++i) setGunWord(halves, first + i, m_uSavedWords[i]);
        }
        if (acpPlayer* pl = player(p)) pl->loadCalibration(front ? 0 : 1);
        m_iPageStep = 0;
      }
      break;
    default:
      if (--m_iCalibCounter <= 0) m_iPageStep = 0;
      break;
  }
}

void TestMenu::drawGunCalibration() const {
  const bool front = atFront();
  switch (m_iPageStep) {
    case 0:
    case 4: {
      // The menu, also while the seat turns.
      put(0, testmenu::kTitleY, kWhite, "GUN CALIBRATION SETTING", kCentre);
      put(kLabelX, 120, kWhite, "GUN MARK CHECK");
      put(kLabelX, 150, kWhite, "PLAYER1 GUN ADJUSTMENT");
      put(kLabelX, 180, kWhite, "PLAYER2 GUN ADJUSTMENT");
      // Grey only where execGunMenu's cursor skips the item. At the rear it stays white, because
      // the view can be switched back even with the ride stopped.
      put(kLabelX, 240, !m_bRideControl && front ? kGrey : kWhite,
          front ? "TURN TO REAR POSITION" : "TURN TO FRONT POSITION");
      if (!m_bRideControl) {
        put(940, 240, kGrey, "RIDE STOPPED");
      } else {
        // The first match wins, so a halt hides a seat problem, and a seat problem hides a running
        // turn.
        const char* status = rideHalted()     ? "RIDE STOPPED"
                             : seatProblem()  ? "RIDE STOP"
                             : m_iPageStep == 4 ? "ON"
                                              : "OFF";
        put(940, 240, kWhite, status);
      }
      const u32 sensors = rideSensors();
      // With ride control off the three sensor rows show their grey resting text, whatever the
      // sensor word holds.
      const bool foot = m_bRideControl && (sensors & kRideSensorFeet) != 0;
      const bool armrest = m_bRideControl && (sensors & RIDE_SENSOR_ARMREST) != 0;
      const bool belt = m_bRideControl && (sensors & kRideSensorBelts) != 0;
      put(600, 270, foot ? kWhite : kGrey, foot ? "FOOT SENSOR  ON" : "FOOT SENSOR  OFF");
      put(600, 300, armrest ? kWhite : kGrey, armrest ? "ARMREST SENSOR  UP" : "ARMREST SENSOR  DOWN");
      put(600, 330, belt ? kWhite : kGrey, belt ? "SEAT BELT SENSOR  UNLOCK" : "SEAT BELT SENSOR  LOCK");
      put(kLabelX, 390, front ? kWhite : kGrey, "EXIT");
      put(kCursorX, kLineHeight * m_iCursorLine, kWhite, kCursor);
      putButtonMoji();
      break;
    }
    case 1:
      put(0, testmenu::kTitleY, kWhite, "GUN MARK CHECK", kCentre);
      putSight(0);
      putSight(1);
      putOffScreen(0, 120);
      putOffScreen(1, 120);
      putTestButtonMoji();
      break;
    case 2:
    case 3:
      drawGunAdjustment(m_iPageStep - 2);
      break;
    default:
      break;
  }
}

void TestMenu::drawGunAdjustment(int p) const {
  putf(0, testmenu::kTitleY, kWhite, kCentre, "PLAYER%d GUN ADJUSTMENT", p + 1);
  if (m_iCalibStep <= 2) {
    const AdjustTarget& t = kTargets[m_iCalibStep];
    putMark(static_cast<f32>(t.x), static_cast<f32>(t.y), kTargetColour);
    // kBlinkShown is the last count shown, not a length: counts 0 to 59 draw the prompt and 60 to
    // 89 leave it out.
    if (m_iCalibCounter % kBlinkCycle <= kBlinkShown) {
      putf(t.promptX, t.promptY, kWhite, kCentre, "%sPLEASE SHOOT GRID WITH PLAYER%d GUN%s", t.before, p + 1, t.after);
    }
    putTestButtonMoji();
  } else if (m_iCalibStep == 3) {
    put(0, 420, kWhite, "NOW CALCULATIONG", kCentre);
  } else if (m_iCalibStep == 4) {
    putf(0, 90, kWhite, kCentre, "PLAYER%d GUN MARK CHECKING", p + 1);
    putSight(p);
    putOffScreen(p, 150);
    put(0, testmenu::kFooterSelectY, kWhite, "PRESS TEST BUTTON TO MEMORIZE", kCentre);
    put(0, testmenu::kFooterPressY, kWhite, "PRESS SERVICE BUTTON TO CANCEL", kCentre);
  } else {
    put(0, 420, kWhite, "COMPLETED", kCentre);
  }
}
