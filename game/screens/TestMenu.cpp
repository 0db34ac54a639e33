/*
 * Runs the operator's test menu as a small state machine: entry, the item list, one open page, or
 * leaving. Each exec refreshes what the control board allows, runs both players, handles the
 * buttons for the current state and then draws. m_iCursor is both the highlighted item and the
 * open page, so exec and draw branch on the same value and must cover the same items. init has to
 * run before the first exec, because it sets the entry state and the starting cursor.
 */
#include "game/screens/TestMenu.h"

#include "game/player/Player.h"
#include "game/screens/TestMenuText.h"
#include "game/shell/GameFont.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/input/InterfaceJvs.h"

TestMenu* g_pTestMenu = nullptr;

using testmenu::kCentre;
using testmenu::put;

namespace {

constexpr unsigned long kTestBits = 0x1 | 0x2;
constexpr unsigned long kServiceBits = 0x40000000 | 0x4;
constexpr int kTestModeGame = 7;

// One line of the menu, with what enterPage needs to open its page.
struct MenuItem {
  const char* label;
  int y;
  // The page cursor a page starts on (its EXIT line where it has one; NO on
  // the backup clear).
  int firstPageCursor;
};
// Indexed by m_iCursor, so the rows must keep the order of the ITEM_ constants. Each y should
// match the line that exec works out for the cursor, kBaseLine plus the row, or the cursor is
// drawn beside the wrong label; EXIT has a line of its own.
constexpr MenuItem kItems[TestMenu::ITEM_COUNT] = {
    {"INPUT TEST", 120, 0},
    {"OUTPUT TEST", 150, TestMenu::kOutputRows},
    {"GAME ASSIGNMENTS", 180, TestMenu::kAssignmentRows},
    {"RIDE TURN TEST", 210, 3},
    {"GUN CALIBRATION SETTING", 240, 5},
    {"CONTROL BD INFORMATION", 270, 0},
    {"BOOKKEEPING", 300, 0},
    {"BACKUP DATA CLEAR", 330, 1},
    {"EXIT", 420, 0},
};

}  // namespace

void TestMenu::set(mtrLoopManager* manager) { manager->set(this, "testmenu"); }

bool TestMenu::checkTestButton() { return _sInterfaceJvs::checkTrgOn(1, kTestBits); }
bool TestMenu::checkServiceButton() { return _sInterfaceJvs::checkTrgOn(1, kServiceBits); }
bool TestMenu::checkTestNew() { return _sInterfaceJvs::checkStsOn(1, kTestBits); }
bool TestMenu::checkServiceNew() { return _sInterfaceJvs::checkStsOn(1, kServiceBits); }

void TestMenu::putButtonMoji() {
  put(0, testmenu::kFooterSelectY, kWhite, "SELECT WITH SERVICE BUTTON", kCentre);
  put(0, testmenu::kFooterPressY, kWhite, "AND PRESS TEST BUTTON", kCentre);
}

void TestMenu::putTestButtonMoji() { put(0, testmenu::kFooterPressY, kWhite, "PRESS TEST BUTTON TO EXIT", kCentre); }

void TestMenu::putTestAndServiceButtonMoji() {
  put(0, testmenu::kFooterPressY, kWhite, "PRESS TEST AND SERVICE BUTTON TO EXIT", kCentre);
}

// Called every frame, so the two items turn grey or white as the board's state changes. A missing
// board turns both off. The link has to be alive only on the special cabinet.
void TestMenu::updateBoardFlags() {
  const VRBCbord* c = g_pCbord;
  m_bRideControl = c != nullptr && c->m_bSeatEnable && c->m_iErrorCode == 0;
  m_bBoardInformation =
      c != nullptr && c->m_bPortOpen && c->m_status.status != 0xFF && (!g_bSpecialCabinet || c->m_bLinkAlive);
}

// Two marker files carry board settings into this session: one enables the seat, the other repeats
// the stop request that exec saved at an earlier shutdown.
void TestMenu::init() {
  if (g_pCbord != nullptr) {
    if (acpBackup::isExistSeatiniFile()) g_pCbord->m_bSeatEnable = true;
    if (acpBackup::isExistTesthaltFile()) g_pCbord->m_uRequest = CBORD_REQ_TEST_STOPPED;
  }
  m_iState = STATE_ENTER;
  m_iPageCursor = m_iPageStep = m_iPageCounter = 0;
  // Starts on the last item, so the first service press wraps round to INPUT TEST.
  m_iCursor = ITEM_EXIT;
  m_iCursorLine = kExitLine;
  g_GameMode = kTestModeGame;
  // The guns' full analog range while the operator tests them.
  _sInterfaceJvs::setAnalogValue(0, 0, 0, 0xFFFF);
  _sInterfaceJvs::setAnalogValue(0, 1, 0, 0xFFFF);
  _sInterfaceJvs::setAnalogValue(1, 2, 0, 0xFFFF);
  _sInterfaceJvs::setAnalogValue(1, 3, 0, 0xFFFF);
  // The front calibration sets, so that the sights are right from the first
  // frame.
  for (acpPlayer* p : {g_pPlayer1, g_pPlayer2}) {
    if (p != nullptr) p->loadCalibration(0);
  }
}

// Steps over items the board does not allow: without ride control, GAME ASSIGNMENTS is followed by
// GUN CALIBRATION. The item after each skipped one is always available, so one test for each is
// enough.
void TestMenu::moveCursor() {
  ++m_iCursor;
  if (m_iCursor == ITEM_RIDE_TURN_TEST && !m_bRideControl) m_iCursor = ITEM_GUN_CALIBRATION;
  if (m_iCursor == ITEM_CONTROL_BD_INFORMATION && !m_bBoardInformation) m_iCursor = ITEM_BOOKKEEPING;
  if (m_iCursor >= ITEM_COUNT) m_iCursor = ITEM_INPUT_TEST;
}

void TestMenu::exec() {
  updateBoardFlags();
  // Comes before all other work, so once a shutdown is asked for, nothing more is run or drawn.
  // Choosing EXIT sets 1, and the next exec turns it into 3.
  if (g_iSystemShutdown != 0) {
    // The halt request survives the restart through the marker.
    if (g_pCbord != nullptr && g_pCbord->m_status.status == CBORD_REQ_TEST_STOPPED) acpBackup::TouchTesthaltFile();
    g_iSystemShutdown = 3;
    return;
  }
  if (g_pPlayer1 != nullptr) g_pPlayer1->exec();
  if (g_pPlayer2 != nullptr) g_pPlayer2->exec();

  // Falls through to the menu below, so buttons already work on the entry frame.
  if (m_iState == STATE_ENTER) {
    m_iPageCursor = 0;
    m_iLabelColumn = 27;
    m_iBaseLine = kBaseLine;
    m_iCursorColumn = 24;
    m_iPageStep = m_iPageCounter = 0;
    m_iState = STATE_MENU;
    setPlayerInputBuffer(false);
  }
  if (m_iState == STATE_MENU) {
    if (checkTestButton()) {
      enterPage();
    } else if (checkServiceButton()) {
      moveCursor();
    }
    // Skipped once a page has opened, because enterPage may have set a cursor line of the page's
    // own.
    if (m_iState != STATE_PAGE) m_iCursorLine = m_iCursor == ITEM_EXIT ? kExitLine : kBaseLine + m_iCursor;
  } else if (m_iState == STATE_PAGE) {
    switch (m_iCursor) {
      case ITEM_INPUT_TEST:
        execInputTest();
        break;
      case ITEM_OUTPUT_TEST:
        execOutputTest();
        break;
      case ITEM_GAME_ASSIGNMENTS:
        execAssignments();
        break;
      case ITEM_CONTROL_BD_INFORMATION:
        execBoardInformation();
        break;
      case ITEM_RIDE_TURN_TEST:
        execRideTurnTest();
        break;
      case ITEM_GUN_CALIBRATION:
        execGunCalibration();
        break;
      case ITEM_BOOKKEEPING:
        execBookkeeping();
        break;
      case ITEM_BACKUP_DATA_CLEAR:
        execBackupClear();
        break;
      default:
        break;
    }
  }
  draw();
}

// Opens the item under the cursor or, on EXIT, asks for the shutdown. The page's cursor, step and
// counter are reset before startRideTurnTest is called.
void TestMenu::enterPage() {
  if (m_iCursor == ITEM_EXIT) {
    m_iState = STATE_LEAVING;
    g_iSystemShutdown = 1;
    return;
  }
  // The flags are renewed each frame, so an item can become unavailable while the cursor rests on
  // it. The press is then ignored and the menu stays.
  if (m_iCursor == ITEM_RIDE_TURN_TEST && !m_bRideControl) return;
  if (m_iCursor == ITEM_CONTROL_BD_INFORMATION && !m_bBoardInformation) return;
  const MenuItem& item = kItems[m_iCursor];
  m_iState = STATE_PAGE;
  setJvsAllOff();
  m_iPageCursor = item.firstPageCursor;
  m_iPageStep = m_iPageCounter = 0;
  if (m_iCursor == ITEM_RIDE_TURN_TEST) {
    startRideTurnTest();
    m_iCursorLine = 7;  // EXIT
  } else if (m_iCursor == ITEM_GUN_CALIBRATION) {
    m_iCursorLine = 13;  // EXIT
  }
}

// The menu is still drawn on the frame that chose EXIT. exec calls this last, so a page opened by
// a press appears in the same frame.
void TestMenu::draw() {
  if (m_iState == STATE_MENU || m_iState == STATE_LEAVING) {
    drawMenu();
    return;
  }
  if (m_iState != STATE_PAGE) return;
  switch (m_iCursor) {
    case ITEM_INPUT_TEST:
      drawInputTest();
      break;
    case ITEM_OUTPUT_TEST:
      drawOutputTest();
      break;
    case ITEM_GAME_ASSIGNMENTS:
      drawAssignments();
      break;
    case ITEM_CONTROL_BD_INFORMATION:
      drawBoardInformation();
      break;
    case ITEM_RIDE_TURN_TEST:
      drawRideTurnTest();
      break;
    case ITEM_GUN_CALIBRATION:
      drawGunCalibration();
      break;
    case ITEM_BOOKKEEPING:
      drawBookkeeping();
      break;
    case ITEM_BACKUP_DATA_CLEAR:
      drawBackupClear();
      break;
    default:
      break;
  }
}

void TestMenu::drawMenu() {
  put(0, testmenu::kTitleY, kWhite, "GAME TEST MODE", kCentre);
  for (int i = 0; i < ITEM_COUNT; ++i) {
    // The same conditions as in moveCursor and enterPage; all three must change together.
    const bool grey =
        (i == ITEM_RIDE_TURN_TEST && !m_bRideControl) || (i == ITEM_CONTROL_BD_INFORMATION && !m_bBoardInformation);
    put(kLabelX, kItems[i].y, grey ? kGrey : kWhite, kItems[i].label);
  }
  put(kCursorX, kLineHeight * m_iCursorLine, kWhite, kCursor);
  putButtonMoji();
}
