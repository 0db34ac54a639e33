#include "game/screens/TestMenu.h"

#include <cstdio>

#include "game/player/Player.h"
#include "game/shell/GameFont.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/input/InterfaceJvs.h"

TestMenu* g_pTestMenu = nullptr;

namespace {

constexpr unsigned long kTestBits = 0x1 | 0x2;
constexpr unsigned long kServiceBits = 0x40000000 | 0x4;
constexpr int kTestModeGame = 7;
constexpr int kTitleY = 60;
constexpr int kFooterSelectY = 660;
constexpr int kFooterPressY = 690;

struct MenuItem {
  const char* label;
  int y;
};
constexpr MenuItem kItems[TestMenu::ITEM_COUNT] = {
    {"INPUT TEST", 120},
    {"OUTPUT TEST", 150},
    {"GAME ASSIGNMENTS", 180},
    {"RIDE TURN TEST", 210},
    {"GUN CALIBRATION SETTING", 240},
    {"CONTROL BD INFORMATION", 270},
    {"BOOKKEEPING", 300},
    {"BACKUP DATA CLEAR", 330},
    {"EXIT", 420},
};

// A text at the left edge x (anchor 0) or centred on column 680 + x of the
// queue's 1360-pixel width (anchor 1).
enum Anchor { kLeft = 0, kCentre = 1 };
void put(int x, int y, u32 colour, const char* text, Anchor anchor = kLeft) {
  if (g_pVRBFont == nullptr) return;
  vrbFont::Entry* e = g_pVRBFont->add();
  if (e == nullptr) return;  // a full queue: counted and said by the queue
  e->x = x;
  e->y = y;
  e->box.slAlign = anchor == kCentre ? 1 : 0;
  for (u32& corner : e->colorTable[0]) corner = colour;
  std::snprintf(e->text, sizeof e->text, "%s", text);
}

}  // namespace

void TestMenu::set(mtrLoopManager* manager) { manager->set(this, "testmenu"); }

bool TestMenu::checkTestButton() { return _sInterfaceJvs::checkTrgOn(1, kTestBits); }
bool TestMenu::checkServiceButton() { return _sInterfaceJvs::checkTrgOn(1, kServiceBits); }
bool TestMenu::checkTestNew() { return _sInterfaceJvs::checkStsOn(1, kTestBits); }
bool TestMenu::checkServiceNew() { return _sInterfaceJvs::checkStsOn(1, kServiceBits); }

void TestMenu::updateBoardFlags() {
  const VRBCbord* c = g_pCbord;
  m_bRideControl = c != nullptr && c->m_bSeatEnable && c->m_iErrorCode == 0;
  m_bBoardInformation =
      c != nullptr && c->m_bPortOpen && c->m_status.status != 0xFF && (!g_bSpecialCabinet || c->m_bLinkAlive);
}

void TestMenu::init() {
  if (g_pCbord != nullptr) {
    if (acpBackup::isExistSeatiniFile()) g_pCbord->m_bSeatEnable = true;
    if (acpBackup::isExistTesthaltFile()) g_pCbord->m_uRequest = CBORD_REQ_TEST_STOPPED;
  }
  m_iState = STATE_ENTER;
  m_iPageCursor = m_iPageStep = m_iPageCounter = 0;
  m_iCursor = ITEM_EXIT;
  m_iCursorLine = kExitLine;
  g_GameMode = kTestModeGame;
  // The guns' full analog range while the operator tests them.
  _sInterfaceJvs::setAnalogValue(0, 0, 0, 0xFFFF);
  _sInterfaceJvs::setAnalogValue(0, 1, 0, 0xFFFF);
  _sInterfaceJvs::setAnalogValue(1, 2, 0, 0xFFFF);
  _sInterfaceJvs::setAnalogValue(1, 3, 0, 0xFFFF);
}

void TestMenu::moveCursor() {
  ++m_iCursor;
  if (m_iCursor == ITEM_RIDE_TURN_TEST && !m_bRideControl) m_iCursor = ITEM_GUN_CALIBRATION;
  if (m_iCursor == ITEM_CONTROL_BD_INFORMATION && !m_bBoardInformation) m_iCursor = ITEM_BOOKKEEPING;
  if (m_iCursor >= ITEM_COUNT) m_iCursor = ITEM_INPUT_TEST;
}

void TestMenu::exec() {
  updateBoardFlags();
  if (g_iSystemShutdown != 0) {
    // The halt request survives the restart through the marker.
    if (g_pCbord != nullptr && g_pCbord->m_status.status == CBORD_REQ_TEST_STOPPED) acpBackup::TouchTesthaltFile();
    g_iSystemShutdown = 3;
    return;
  }
  if (g_pPlayer1 != nullptr) g_pPlayer1->exec();
  if (g_pPlayer2 != nullptr) g_pPlayer2->exec();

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
      if (m_iCursor == ITEM_EXIT) {
        m_iState = STATE_LEAVING;
        g_iSystemShutdown = 1;
      }
      // The pages are not built: any other item stays on the menu.
    } else if (checkServiceButton()) {
      moveCursor();
    }
  }
  m_iCursorLine = m_iCursor == ITEM_EXIT ? kExitLine : kBaseLine + m_iCursor;
  draw();
}

void TestMenu::draw() {
  if (m_iState != STATE_MENU && m_iState != STATE_LEAVING) return;
  put(0, kTitleY, kWhite, "GAME TEST MODE", kCentre);
  for (int i = 0; i < ITEM_COUNT; ++i) {
    const bool grey =
        (i == ITEM_RIDE_TURN_TEST && !m_bRideControl) || (i == ITEM_CONTROL_BD_INFORMATION && !m_bBoardInformation);
    put(kLabelX, kItems[i].y, grey ? kGrey : kWhite, kItems[i].label);
  }
  put(kCursorX, kLineHeight * m_iCursorLine, kWhite, kCursor);
  put(0, kFooterSelectY, kWhite, "SELECT WITH SERVICE BUTTON", kCentre);
  put(0, kFooterPressY, kWhite, "AND PRESS TEST BUTTON", kCentre);
}
