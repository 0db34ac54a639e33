// The test menu's pages that show or switch hardware and edit the operator
// settings: INPUT TEST, OUTPUT TEST, CONTROL BD INFORMATION and GAME
// ASSIGNMENTS. Each page's rows are one table, drawn by one row loop.
#include <iterator>

#include "game/screens/TestMenu.h"
#include "game/screens/TestMenuText.h"
#include "game/shell/GameLoop.h"
#include "game/shell/debug/Console.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/game/System.h"
#include "platform/arcade/input/InterfaceJvs.h"

using testmenu::kCentre;
using testmenu::put;
using testmenu::putf;

namespace {

using testmenu::kGrey;
using testmenu::kWhite;

constexpr const char* onOff(bool on) { return on ? "ON" : "OFF"; }

// Without a board the word reads 0, so the sensor rows show their "off" wording (LOCK, DOWN,
// CLOSE) and the motion switch reads ERROR.
u32 sensorWord() { return g_pCbord != nullptr ? g_pCbord->m_uSensorFlags : 0; }

// ---------------------------------------------------------------- INPUT TEST

// Where a row's value comes from.
enum class InputSource {
  kHeader,        // the two player headers
  kPlayerSwitch,  // a switch bit of each player's port (ports 1 and 2)
  kPlayerAnalog,  // an analog channel of each player's port: a for player 1, b for player 2
  kBoardPair,     // board sensor bits a (player 1) and b (player 2)
  kBoardBit,      // board sensor bit a
  kMotion,        // the motion select switch from the board's sensor word
  kStartButton,   // switch bit a of port 1
  kService,       // the service button held
  kTest,          // the test button held
};
// How a value reads.
enum class InputFormat { kOnOff, kOutIn, kUnlockLock, kUpDown, kOpenClose, kHex, kText };

// What a and b hold depends on the source: switch masks, analog channels or sensor masks. Unused
// ones are 0, and the header row has no label because drawInputTest writes its two captions
// itself.
struct InputRow {
  int y;
  const char* label;
  InputSource source;
  u32 a, b;
  InputFormat format;
  bool grey;  // grey, values too, without ride control
};

constexpr u32 bit(int n) { return 1u << n; }

// The rows sit 23 apart from 115 to 644, with one place left empty at 299, between the seat belts
// and the armrest. y is given per row, so a row inserted in the middle means moving those below it
// by hand.
constexpr InputRow kInputRows[] = {
    {115, nullptr, InputSource::kHeader, 0, 0, InputFormat::kText, false},
    {138, "GUN TRIGGER", InputSource::kPlayerSwitch, 0x2000000, 0, InputFormat::kOnOff, false},
    {161, "GUN BUTTON", InputSource::kPlayerSwitch, 0x800000, 0, InputFormat::kOnOff, false},
    {184, "GUN X", InputSource::kPlayerAnalog, 0, 2, InputFormat::kHex, false},
    {207, "GUN Y", InputSource::kPlayerAnalog, 1, 3, InputFormat::kHex, false},
    {230, "GUN SCREEN IN", InputSource::kPlayerSwitch, 0x1000000, 0, InputFormat::kOutIn, false},
    {253, "ACTION BUTTON", InputSource::kPlayerSwitch, 0x400000, 0, InputFormat::kOnOff, false},
    {276, "SEAT BELT SENSOR", InputSource::kBoardPair, bit(12), bit(13), InputFormat::kUnlockLock, true},
    {322, "ARMREST SENSOR", InputSource::kBoardBit, bit(11), 0, InputFormat::kUpDown, true},
    {345, "GAME STOP(RIDE)", InputSource::kBoardBit, bit(3), 0, InputFormat::kOnOff, true},
    {368, "GAME STOP(TOWER)", InputSource::kBoardBit, bit(0), 0, InputFormat::kOnOff, true},
    {391, "MOTION SELECT SW", InputSource::kMotion, 0, 0, InputFormat::kText, true},
    {414, "START BUTTON", InputSource::kStartButton, 0x80000000, 0, InputFormat::kOnOff, false},
    {437, "RESET BUTTON", InputSource::kBoardBit, bit(2), 0, InputFormat::kOnOff, true},
    {460, "FOOT SENSOR FRONT", InputSource::kBoardBit, bit(9), 0, InputFormat::kOnOff, true},
    {483, "FOOT SENSOR REAR", InputSource::kBoardBit, bit(5), 0, InputFormat::kOnOff, true},
    {506, "FOOT SENSOR LEFT", InputSource::kBoardBit, bit(6), 0, InputFormat::kOnOff, true},
    {529, "FOOT SENSOR RIGHT", InputSource::kBoardBit, bit(8), 0, InputFormat::kOnOff, true},
    {552, "DOOR SENSOR LEFT", InputSource::kBoardBit, bit(15), 0, InputFormat::kOpenClose, true},
    {575, "DOOR SENSOR RIGHT", InputSource::kBoardBit, bit(10), 0, InputFormat::kOpenClose, true},
    {598, "INITIALIZE", InputSource::kBoardBit, bit(4), 0, InputFormat::kOnOff, true},
    {621, "SERVICE", InputSource::kService, 0, 0, InputFormat::kOnOff, false},
    {644, "TEST", InputSource::kTest, 0, 0, InputFormat::kOnOff, false},
};
// Guards against a row being dropped or added unnoticed, since the heights are laid out by hand
// for this number.
static_assert(std::size(kInputRows) == 23);

constexpr int kInputLabelX = 340;
constexpr int kPlayerX[2] = {740, 940};
constexpr int kSingleValueX = 840;

// on means the bit is set, which for the sensors reads OUT, UNLOCK, UP or OPEN. kHex and kText
// have no wording here: the analog, header and motion rows print their values without this
// function.
const char* formatFlag(InputFormat format, bool on) {
  switch (format) {
    case InputFormat::kOutIn:
      return on ? "OUT" : "IN";
    case InputFormat::kUnlockLock:
      return on ? "UNLOCK" : "LOCK";
    case InputFormat::kUpDown:
      return on ? "UP" : "DOWN";
    case InputFormat::kOpenClose:
      return on ? "OPEN" : "CLOSE";
    default:
      return onOff(on);
  }
}

// The bits are tested in order and the first match wins, so a word with both the normal and the
// mild bit reads NORMAL. ERROR means that none of the three positions is reported.
const char* motionSelect(u32 sensors) {
  if ((sensors & RIDE_SENSOR_MOTION_NORMAL) != 0) return "NORMAL";
  if ((sensors & RIDE_SENSOR_MOTION_MILD) != 0) return "MILD";
  if ((sensors & RIDE_SENSOR_MOTION_STOP) != 0) return "STOP";
  return "ERROR";
}

// ---------------------------------------------------------------- OUTPUT TEST

enum class OutputTarget { kAir, kLamp, kStartLamp, kBillboard };

// bit is a mask within the air or lamp byte, according to target. The start lamp and the billboard
// have board fields of their own, so their 0 is not read.
struct OutputRow {
  const char* label;
  OutputTarget target;
  u8 bit;
};

// The page cursor indexes this table directly, so its order is both the order on screen and the
// order in which the service button walks through it.
constexpr OutputRow kOutputTable[TestMenu::kOutputRows] = {
    {"GUN REACTION P1", OutputTarget::kAir, CBORD_AIR_GUN_1},
    {"GUN REACTION P2", OutputTarget::kAir, CBORD_AIR_GUN_2},
    {"BLOW FRONT P1", OutputTarget::kAir, CBORD_AIR_FRONT_1},
    {"BLOW FRONT P2", OutputTarget::kAir, CBORD_AIR_FRONT_2},
    {"BLOW REAR P1", OutputTarget::kAir, CBORD_AIR_REAR_1},
    {"BLOW REAR P2", OutputTarget::kAir, CBORD_AIR_REAR_2},
    {"GAME STOP LAMP", OutputTarget::kLamp, 0x08},
    {"START LAMP", OutputTarget::kStartLamp, 0},
    {"RESET LAMP", OutputTarget::kLamp, 0x01},
    {"ERROR LAMP", OutputTarget::kLamp, 0x02},
    {"SAFETY LAMP", OutputTarget::kLamp, 0x04},
    {"FLOOR LAMP", OutputTarget::kLamp, 0x10},
    {"SPOT LAMP", OutputTarget::kLamp, 0x20},
    {"BILLBOARD", OutputTarget::kBillboard, 0},
};
// This checks the values of the two constants, not the table. If rows move, kOutputStartLamp must
// follow START LAMP by hand, because the cursor and the colours without ride control depend on it.
static_assert(TestMenu::kOutputStartLamp == 7 && TestMenu::kOutputBillboard == 13);

constexpr int kOutputLabelX = 480;
constexpr int kOutputValueX = 840;
constexpr int kOutputCursorX = 420;
constexpr int kOutputExitY = 570;

// The billboard's LED codes: red, green, blue, then off.
constexpr u8 kLedRed = 5, kLedGreen = 6, kLedBlue = 7;

// One press moves one step round the cycle 0, 5, 6, 7 and back to 0.
u8 nextBillboard(u8 led) {
  switch (led) {
    case 0:
      return kLedRed;
    case kLedRed:
      return kLedGreen;
    case kLedGreen:
      return kLedBlue;
    case kLedBlue:
      return 0;
    default:
      return led;  // a code the page does not set is left alone
  }
}

// Every code other than the three colours reads OFF, including one that nextBillboard would leave
// unchanged.
const char* billboardName(u8 led) {
  switch (led) {
    case kLedRed:
      return "RED";
    case kLedGreen:
      return "GREEN";
    case kLedBlue:
      return "BLUE";
    default:
      return "OFF";
  }
}

// Rows 0 to 13 run from 120 to 510 and EXIT stands at 570, one blank line below. The labels and
// the cursor both use this function, so they stay level.
int outputRowY(int row) { return row >= TestMenu::kOutputRows ? kOutputExitY : 120 + 30 * row; }

// ---------------------------------------------------------- GAME ASSIGNMENTS

// A setting's step: a toggle (1 becomes 0, anything else 1) or the next value
// of its range after its last the first. A value outside the range (a damaged
// or foreign image) steps to the first value, so that it comes back.
enum class Step { kToggle, kWrap };
enum class Shown { kTicketCoin, kNumber, kPercent, kTheme, kOnOff };

// One operator setting with its access and its rules. get and set are plain function pointers,
// which lambdas without captures convert to, so the table can be constexpr. Flags travel as 0 and
// 1, and both first and last belong to the range.
struct Assignment {
  const char* label;
  int y;
  int (*get)(const acpBackup&);
  void (*set)(acpBackup&, int);
  int first, last;
  Step step;
  Shown shown;
};

// The page cursor indexes this table. The heights must agree with assignmentLine, which places the
// cursor from the row number without looking at y.
constexpr Assignment kAssignments[TestMenu::kAssignmentRows] = {
    {"OPERATION TYPE", 120, [](const acpBackup& b) { return b.getEEPROM_operation_type_ticket() ? 1 : 0; },
     [](acpBackup& b, int v) { b.setEEPROM_operation_type_ticket(v != 0); }, 0, 1, Step::kToggle,
     Shown::kTicketCoin},
    {"DIFFICULTY (EASY -4 -0- 4 HARD)", 180, [](const acpBackup& b) { return b.getEEPROM_difficulty(); },
     [](acpBackup& b, int v) { b.setEEPROM_difficulty(v); }, -4, 4, Step::kWrap, Shown::kNumber},
    {"ADDITIONAL LIFE", 210, [](const acpBackup& b) { return b.getEEPROM_add_life(); },
     [](acpBackup& b, int v) { b.setEEPROM_add_life(v); }, 0, 10, Step::kWrap, Shown::kPercent},
    {"THEME SETTING", 240, [](const acpBackup& b) { return b.getEEPROM_disp_deco(); },
     [](acpBackup& b, int v) { b.setEEPROM_disp_deco(v); }, 0, 3, Step::kWrap, Shown::kTheme},
    {"ADVERTISE  SOUND", 270, [](const acpBackup& b) { return b.getEEPROM_advertise_sound() ? 1 : 0; },
     [](acpBackup& b, int v) { b.setEEPROM_advertise_sound(v != 0); }, 0, 1, Step::kToggle, Shown::kOnOff},
};

constexpr int kAssignmentLabelX = 540;
constexpr int kAssignmentValueX = 940;
constexpr int kAssignmentExitY = 360;

// The line between OPERATION TYPE and DIFFICULTY stays empty.
int assignmentLine(int pageCursor) {
  // A line is 30 high, so the result times 30 must equal the row's y: row 0 gives 4 * 30 = 120,
  // row 1 gives 6 * 30 = 180, row 4 gives 9 * 30 = 270 and EXIT gives 12 * 30 = 360.
  if (pageCursor == 0) return 4;
  return pageCursor >= TestMenu::kAssignmentRows ? 12 : pageCursor + 5;
}

int stepped(const Assignment& a, int value) {
  if (a.step == Step::kToggle) return value == 1 ? 0 : 1;
  // One test covers the wrap and the values out of range. With -4 to 4, a stored 4 and a stored 9
  // both become -4, while -4 becomes -3.
  if (value < a.first || value >= a.last) return a.first;
  return value + 1;
}

// Indexed by the stored theme number, so the order must not change; putAssignmentValue checks the
// range first.
constexpr const char* kThemes[4] = {"NORMAL", "VALENTINE'S DAY", "HALLOWEEN", "HAPPY HOLIDAYS"};
constexpr const char* kThemeRegion1Last = "CHRISTMAS";

void putAssignmentValue(const Assignment& a, int value) {
  const int x = kAssignmentValueX;
  switch (a.shown) {
    case Shown::kTicketCoin:
      put(x, a.y, kWhite, value == 1 ? "TICKET" : "COIN");
      break;
    case Shown::kOnOff:
      put(x, a.y, kWhite, value == 1 ? "ON" : "OFF");
      break;
    case Shown::kNumber:
      putf(x, a.y, kWhite, testmenu::kLeft, "%d", value);
      break;
    case Shown::kPercent:
      // The setting is stored in tenths: 3 reads 30 percent and the largest value, 10, reads 100.
      // The sign and the percent mark are passed as strings because they are two-byte EUC-JP
      // characters.
      putf(x, a.y, kWhite, testmenu::kLeft, "%s%d%s", TestMenu::kFullPlus, value * 10, TestMenu::kFullPercent);
      break;
    case Shown::kTheme:
      // This range check also keeps the lookup in kThemes within its four entries.
      if (value < 0 || value > 3) {
        putf(x, a.y, kWhite, testmenu::kLeft, "%d", value);  // no theme of that number: as stored
      } else if (value == 3 && acpSystem::getRegion() == 1) {
        // Region 1 changes the wording alone; the stored value is still 3.
        put(x, a.y, kWhite, kThemeRegion1Last);
      } else {
        put(x, a.y, kWhite, kThemes[value]);
      }
      break;
  }
}

}  // namespace

// ---------------------------------------------------------------- INPUT TEST

void TestMenu::execInputTest() {
  // Both buttons are needed to leave because each of them is also an input under test, shown in
  // the last two rows. One alone must not close the page.
  if (checkTestButton() && checkServiceNew()) m_iState = STATE_ENTER;
}

void TestMenu::drawInputTest() const {
  put(0, testmenu::kTitleY, kWhite, "INPUT TEST", kCentre);
  // The sensor word is read once, so all the board rows of a frame show the same sample.
  const u32 sensors = sensorWord();
  for (const InputRow& row : kInputRows) {
    // Rows that depend on the ride board are greyed rather than hidden without ride control, and
    // their values are still drawn.
    const u32 colour = row.grey && !m_bRideControl ? kGrey : kWhite;
    const int y = row.y;
    if (row.source == InputSource::kHeader) {
      put(kPlayerX[0], y, kWhite, "PLAYER1");
      put(kPlayerX[1], y, kWhite, "PLAYER2");
      continue;
    }
    put(kInputLabelX, y, colour, row.label);
    switch (row.source) {
      case InputSource::kPlayerSwitch:
        for (int p = 0; p < 2; ++p) {
          // The port argument is a mask: 1ul << p is 1 for player 1 and 2 for player 2. The same
          // switch bit is tested on both ports.
          put(kPlayerX[p], y, colour, formatFlag(row.format, _sInterfaceJvs::checkStsOn(1ul << p, row.a)));
        }
        break;
      case InputSource::kPlayerAnalog:
        for (int p = 0; p < 2; ++p) {
          // Here the channel differs as well as the port: GUN X reads channel 0 for player 1 and
          // channel 2 for player 2.
          const u16 value = static_cast<u16>(_sInterfaceJvs::getAnalog(1ul << p, p == 0 ? row.a : row.b));
          // The upper byte of the 16-bit reading is shown, so 0x8FC0 reads 8F and small jitter in
          // the lower byte stays out of sight.
          putf(kPlayerX[p], y, colour, testmenu::kLeft, "%02X", value >> 8);
        }
        break;
      case InputSource::kBoardPair:
        put(kPlayerX[0], y, colour, formatFlag(row.format, (sensors & row.a) != 0));
        put(kPlayerX[1], y, colour, formatFlag(row.format, (sensors & row.b) != 0));
        break;
      case InputSource::kBoardBit:
        put(kSingleValueX, y, colour, formatFlag(row.format, (sensors & row.a) != 0));
        break;
      case InputSource::kMotion:
        put(kSingleValueX, y, colour, motionSelect(sensors));
        break;
      case InputSource::kStartButton:
        put(kSingleValueX, y, colour, onOff(_sInterfaceJvs::checkStsOn(1, row.a)));
        break;
      case InputSource::kService:
        put(kSingleValueX, y, colour, onOff(checkServiceNew()));
        break;
      case InputSource::kTest:
        put(kSingleValueX, y, colour, onOff(checkTestNew()));
        break;
      // The header row has already left through the continue above. The case is listed so that the
      // switch names every source without a default.
      case InputSource::kHeader:
        break;
    }
  }
  putTestAndServiceButtonMoji();
}

// ---------------------------------------------------------------- OUTPUT TEST

void TestMenu::execOutputTest() {
  VRBCbord* board = g_pCbord;
  if (checkTestButton()) {
    if (m_iPageCursor >= kOutputRows) {
      // Leaving through EXIT switches off what the page may have turned on. The JVS outputs are
      // cleared even without a board, and the board's fields when there is one.
      setJvsAllOff();
      if (board != nullptr) {
        board->m_uAirFlags = 0;
        board->m_uLamps = 0;
        board->m_uLed = 0;
        board->m_bStartLamp = false;
        board->m_bStartLampBlink = false;
      }
      m_iState = STATE_ENTER;
      return;
    }
    // The check comes after EXIT, so the page can still be left when there is no board; the other
    // rows then do nothing.
    if (board == nullptr) return;
    const OutputRow& row = kOutputTable[m_iPageCursor];
    switch (row.target) {
      case OutputTarget::kAir:
        // The exclusive or flips this row's bit and leaves the others as they are, so several
        // outputs can be on together. The cast is needed because the operands are promoted to int.
        board->m_uAirFlags = static_cast<u8>(board->m_uAirFlags ^ row.bit);
        break;
      case OutputTarget::kLamp:
        board->m_uLamps = static_cast<u8>(board->m_uLamps ^ row.bit);
        break;
      case OutputTarget::kStartLamp:
        // Blinking is stopped first, so that the lamp follows the plain on/off flag, which is also
        // what drawOutputTest shows.
        board->m_bStartLampBlink = false;
        board->m_bStartLamp = !board->m_bStartLamp;
        break;
      case OutputTarget::kBillboard:
        board->m_uLed = nextBillboard(board->m_uLed);
        break;
    }
  } else if (checkServiceButton()) {
    // Without ride control the cursor alternates between START LAMP (7) and EXIT (14). From any
    // other row, such as row 0, the first press goes to START LAMP.
    if (!m_bRideControl) {
      // Only the rows that need no ride board.
      m_iPageCursor = m_iPageCursor == kOutputStartLamp ? kOutputRows : kOutputStartLamp;
    } else {
      // The cursor runs from 0 to 14, where 14 is EXIT and no index into the table; execOutputTest
      // handles it before the lookup.
      m_iPageCursor = m_iPageCursor >= kOutputRows ? 0 : m_iPageCursor + 1;
    }
  }
}

void TestMenu::drawOutputTest() const {
  put(0, testmenu::kTitleY, kWhite, "OUTPUT TEST", kCentre);
  const VRBCbord* board = g_pCbord;
  for (int k = 0; k < kOutputRows; ++k) {
    const OutputRow& row = kOutputTable[k];
    // White marks the rows that can be reached, by the same rule execOutputTest uses to move the
    // cursor.
    const u32 colour = m_bRideControl || k == kOutputStartLamp ? kWhite : kGrey;
    const int y = outputRowY(k);
    put(kOutputLabelX, y, colour, row.label);
    // This stands for all rows when there is no board to ask.
    const char* value = "OFF";
    if (board != nullptr) {
      switch (row.target) {
        case OutputTarget::kAir:
          value = onOff((board->m_uAirFlags & row.bit) != 0);
          break;
        case OutputTarget::kLamp:
          value = onOff((board->m_uLamps & row.bit) != 0);
          break;
        case OutputTarget::kStartLamp:
          value = onOff(board->m_bStartLamp);
          break;
        case OutputTarget::kBillboard:
          value = billboardName(board->m_uLed);
          break;
      }
    }
    put(kOutputValueX, y, colour, value);
  }
  put(kOutputLabelX, kOutputExitY, kWhite, "EXIT");
  put(kOutputCursorX, outputRowY(m_iPageCursor), kWhite, kCursor);
  putButtonMoji();
}

// ----------------------------------------------------- CONTROL BD INFORMATION

void TestMenu::execBoardInformation() {
  if (checkTestButton()) m_iState = STATE_ENTER;
}

void TestMenu::drawBoardInformation() const {
  put(0, testmenu::kTitleY, kWhite, "CONTROL BD INFORMATION", kCentre);
  put(700, 150, kWhite, "VERSION");
  put(840, 150, kWhite, "SUM");
  // The order must match the loader index used for loaderVersion and loaderSum in the board's
  // status.
  static constexpr const char* kPrograms[kRideLoaderCount] = {"2ND BOOT", "USB LOADER", "APPLICATION"};
  for (int i = 0; i < kRideLoaderCount; ++i) {
    const int y = 210 + 30 * i;
    put(480, y, kWhite, kPrograms[i]);
    // Without a board the program names are still listed, with no version or sum beside them.
    if (g_pCbord == nullptr) continue;
    const vrbRideStatus& s = g_pCbord->m_status;
    // Both version bytes are printed in hexadecimal, the first padded with a space and the second
    // with a zero: 0x01 and 0x05 read " 1.05".
    putf(720, y, kWhite, testmenu::kLeft, "%2x.%02x", s.loaderVersion[i][0], s.loaderVersion[i][1]);
    putf(860, y, kWhite, testmenu::kLeft, "%02X", s.loaderSum[i]);
  }
  putTestButtonMoji();
}

// ---------------------------------------------------------- GAME ASSIGNMENTS

void TestMenu::execAssignments() {
  if (checkTestButton()) {
    if (m_iPageCursor >= kAssignmentRows) {
      // The EEPROM update is requested once, on EXIT, and not at each step of a value. A failure
      // is reported on the console and the page closes all the same.
      if (g_pBackup != nullptr && g_pBackup->updateBackup_eeprom_data() != 0) {
        g_dbgConsole.errPrintf("test menu: the settings could not be stored in the EEPROM\n");
      }
      m_iState = STATE_ENTER;
      return;
    }
    if (g_pBackup != nullptr) {
      const Assignment& a = kAssignments[m_iPageCursor];
      // The new value is worked out from the one the backup holds now, so the page keeps no copy
      // of its own and drawAssignments shows the change on its next drawing.
      a.set(*g_pBackup, stepped(a, a.get(*g_pBackup)));
    }
  } else if (checkServiceButton()) {
    // Row 5 is EXIT, so the cursor runs from 0 to 5 before it returns to the top.
    m_iPageCursor = m_iPageCursor >= kAssignmentRows ? 0 : m_iPageCursor + 1;
  }
  // Runs on each frame that stays on the page, whether or not the cursor moved; the EXIT path
  // returns before it. drawAssignments works out the same line from the page cursor and does not
  // read this member.
  m_iCursorLine = assignmentLine(m_iPageCursor);
}

void TestMenu::drawAssignments() const {
  put(0, testmenu::kTitleY, kWhite, "GAME ASSIGNMENTS", kCentre);
  for (const Assignment& a : kAssignments) {
    put(kAssignmentLabelX, a.y, kWhite, a.label);
    if (g_pBackup != nullptr) putAssignmentValue(a, a.get(*g_pBackup));
  }
  put(kAssignmentLabelX, kAssignmentExitY, kWhite, "EXIT");
  // The multiplication turns the text line into a height, which puts the cursor level with the
  // label of the selected row.
  put(kCursorX, kLineHeight * assignmentLine(m_iPageCursor), kWhite, kCursor);
  putButtonMoji();
}
