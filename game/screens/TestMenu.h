// TestMenu (g_pTestMenu): the top loop "testmenu" of operator test mode, the
// operator's menu of test and setting pages shown through the game's text
// queue. EXIT (the test button on it) asks for the orderly shutdown, after
// which the platform starts again.
//
// Buttons, JVS port 1: test is switch bit 0x1 or 0x2, service 0x40000000 or
// 0x4; pressed means newly on this frame, held means on.
//
// The pages: INPUT TEST, OUTPUT TEST, GAME ASSIGNMENTS and CONTROL BD
// INFORMATION (TestMenuPages.cpp), BOOKKEEPING and BACKUP DATA CLEAR
// (TestMenuBooks.cpp), RIDE TURN TEST and GUN CALIBRATION SETTING
// (TestMenuRide.cpp).
//
// Main thread only.
#pragma once

#include "game/shell/Loop.h"

class TestMenu : public mtrLoop {
 public:
  // Menu states.
  enum : int { STATE_ENTER = 0, STATE_MENU = 1, STATE_PAGE = 2, STATE_LEAVING = 3 };
  // Menu items, top to bottom.
  enum : int {
    ITEM_INPUT_TEST,
    ITEM_OUTPUT_TEST,
    ITEM_GAME_ASSIGNMENTS,
    ITEM_RIDE_TURN_TEST,
    ITEM_GUN_CALIBRATION,
    ITEM_CONTROL_BD_INFORMATION,
    ITEM_BOOKKEEPING,
    ITEM_BACKUP_DATA_CLEAR,
    ITEM_EXIT,
    ITEM_COUNT,
  };
  static constexpr int kBaseLine = 4;
  static constexpr int kExitLine = 14;
  static constexpr int kLineHeight = 30;
  static constexpr int kLabelX = 540;
  static constexpr int kCursorX = 480;
  static constexpr u32 kWhite = 0xFFFFFFFFu;
  static constexpr u32 kGrey = 0xFF808080u;
  // The cursor "―＞" in EUC-JP.
  static constexpr const char* kCursor = "\xA1\xBD\xA1\xE4";
  // The full-width "＋" and "％" in EUC-JP.
  static constexpr const char* kFullPlus = "\xA1\xDC";
  static constexpr const char* kFullPercent = "\xA1\xF3";

  // Page cursors of OUTPUT TEST and GAME ASSIGNMENTS.
  static constexpr int kOutputRows = 14;  // EXIT is row 14
  static constexpr int kOutputStartLamp = 7;
  static constexpr int kOutputBillboard = 13;
  static constexpr int kAssignmentRows = 5;  // EXIT is row 5

  TestMenu() = default;
  ~TestMenu() override = default;

  // Registers the loop as "testmenu".
  void set(mtrLoopManager* manager);

  // The seat control when "/var/tmp/seatini" exists, the ride board's halt
  // request (26) when "/var/tmp/testhalt" exists; menu state, page cursor
  // and counters cleared, cursor on EXIT, game mode 7, the guns' analog
  // range opened, both players' front calibration sets loaded.
  void init() override;
  // One frame: the board flags; on a shutdown request the test-halt marker
  // (board status 26) and shutdown state 3, nothing drawn; both players'
  // step; the menu; the drawing.
  void exec() override;
  void finish() override {}
  // The current screen into the text queue.
  void draw();

  static bool checkTestButton();
  static bool checkServiceButton();
  static bool checkTestNew();
  static bool checkServiceNew();

  // The footers: the selection pair, "PRESS TEST BUTTON TO EXIT", and the
  // input test's "PRESS TEST AND SERVICE BUTTON TO EXIT".
  static void putButtonMoji();
  static void putTestButtonMoji();
  static void putTestAndServiceButtonMoji();

  // Whole days, hours, minutes and seconds of a count of seconds (a
  // negative count, from a damaged image, as 0).
  static void getTimeInfo(int total, int& days, int& hours, int& minutes, int& seconds);
  // The label of a bucket of the game-length histogram.
  static void histogramLabel(int bucket, char* out, int size);

  int m_iState = STATE_ENTER;
  int m_iCursor = ITEM_EXIT;
  int m_iPageCursor = 0;
  int m_iPageStep = 0;
  int m_iPageCounter = 0;
  int m_iCursorLine = kExitLine;
  int m_iLabelColumn = 27;
  int m_iBaseLine = kBaseLine;
  int m_iCursorColumn = 24;
  // The ride board's seat control is on and it latched no error.
  bool m_bRideControl = false;
  // The ride board's link is open, its status is not 0xFF and, on a special
  // cabinet, it answers.
  bool m_bBoardInformation = false;
  bool m_bBodyKind = false;  // never set

  // RIDE TURN TEST: the seat position 0-5 and the turn under way (0 idle,
  // 1 clockwise, 2 counterclockwise).
  int m_iSeatPosition = 1;
  int m_iTurnDirection = 0;
  // GUN CALIBRATION SETTING (the page step is its step 0-5): the
  // adjustment's sub-step and counter, the readings taken (upper left,
  // lower right, centre) and the three words saved for a cancel.
  int m_iCalibStep = 0;
  int m_iCalibCounter = 0;
  u16 m_uShotX[3] = {};
  u16 m_uShotY[3] = {};
  u32 m_uSavedWords[3] = {};

  // The 48 bytes of the settings image's gun adjustment as twelve 32-bit
  // words, four sets of three (player 1 front, player 2 front, player 1
  // rear, player 2 rear): word k's low half is 16-bit word 2k, its high
  // half 16-bit word 2k + 1, the view the players read.
  static u32 getGunWord(const u16* halves, int word);
  static void setGunWord(u16* halves, int word, u32 value);
  // The first word of a player's set (0 or 1) at the front or the rear.
  static int gunSetWord(int player, bool front) { return (front ? 0 : 6) + 3 * player; }

 private:
  void updateBoardFlags();
  void moveCursor();
  // The test button on a menu item: the page starts, or nothing happens.
  void enterPage();
  void drawMenu();

  // The pages (TestMenuPages.cpp): one frame of input, and the drawing.
  void execInputTest();
  void drawInputTest() const;
  void execOutputTest();
  void drawOutputTest() const;
  void execBoardInformation();
  void drawBoardInformation() const;
  void execAssignments();
  void drawAssignments() const;
  // TestMenuBooks.cpp.
  void execBookkeeping();
  void drawBookkeeping() const;
  void execBackupClear();
  void drawBackupClear() const;
  // TestMenuRide.cpp.
  void startRideTurnTest();
  void execRideTurnTest();
  void drawRideTurnTest() const;
  void execGunCalibration();
  void drawGunCalibration() const;
  // The board's state as the ride pages read it.
  bool seatProblem() const;
  bool rideHalted() const;
  // Sends the seat to a position 0-5.
  void sendSeat(int position);
  void execGunMenu();
  void execGunTurn();
  void execGunAdjustment(int player);
  void drawGunAdjustment(int player) const;
};

extern TestMenu* g_pTestMenu;
