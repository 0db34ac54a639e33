// The test menu's pages as the main object runs them in test mode, on the
// emulated cabinet: the buttons on the simulated JVS node, the simulated
// ride board over its pseudo-terminal, the pages read from the text queue.
#include <gtest/gtest.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// First: the X headers the others bring define names (None) it uses.
#include "game/shell/tests/MainRig.h"
//
#include "engine/text/tesmir/CodeUtils.h"
#include "game/player/Player.h"
#include "game/screens/TestMenu.h"
#include "game/shell/GameFont.h"
#include "game/shell/GameLoop.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/System.h"
#include "platform/arcade/input/Interface.h"
#include "platform/arcade/lib/am_credit.h"
#include "game/presentation/Shader.h"
#include "platform/arcade/serial/vrb_ride_sim.h"

namespace test_menu_pages_test {

namespace {

// One text request of a frame.
struct Text {
  // A copy of the queued bytes, because screen() runs the queue again before its caller reads the
  // list.
  std::string text;
  int x, y;
  // Taken from the first entry of the request's colour table.
  u32 colour;
  int anchor;
};

// The EUC-JP bytes of UCS-2 text, through the character-code conversion.
std::string euc(std::initializer_list<unsigned short> units) {
  std::vector<unsigned short> ucs(units);
  // The conversion reads up to a zero unit, which the character list doesn't contain.
  ucs.push_back(0);
  char sjis[64] = {}, out[64] = {};
  // There is no direct step from UCS-2 to EUC-JP here, so the text goes through Shift-JIS. A
  // negative result means failure; it is reported, and the function still returns what it has.
  EXPECT_GE(tesmir::CodeUtils::convertStrUCS2toSJIS(sjis, ucs.data(), sizeof sjis), 0);
  EXPECT_GE(tesmir::CodeUtils::convertStrSJIStoEUC(out, sjis, sizeof out), 0);
  return out;
}

// A frame's requests as lines "x y anchor colour text", the bytes outside
// printable ASCII as \xHH.
std::string listing(const std::vector<Text>& texts) {
  std::string out;
  char head[64];
  for (const Text& t : texts) {
    std::snprintf(head, sizeof head, "%d %d %d %08X ", t.x, t.y, t.anchor, t.colour);
    out += head;
    // Read as unsigned: a signed byte such as 0xA1 would be negative and print as FFFFFFA1.
    for (unsigned char c : t.text) {
      // The backslash is escaped too, so that a literal backslash in a text can't be mistaken for
      // the start of an escaped byte.
      if (c >= 0x20 && c < 0x7F && c != '\\') {
        out += static_cast<char>(c);
      } else {
        std::snprintf(head, sizeof head, "\\x%02X", c);
        out += head;
      }
    }
    out += '\n';
  }
  return out;
}

// Compares a listing with its golden file beside the tests; with
// VR_UPDATE_GOLDEN set in the environment the file is written instead.
void expectGolden(const std::string& name, const std::string& actual) {
  const std::string path = std::string(VR_SCREENS_GOLDEN_DIR) + "/" + name;
  // Only the variable's presence counts, not its value. In this mode nothing is compared.
  if (std::getenv("VR_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  // A missing file ends this function only; the calling test goes on to its next screen.
  ASSERT_TRUE(in.good()) << "no golden file " << path;
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(expected.str(), actual) << name;
}

// Runs the real main object in test mode and gives the tests three handles on it: buttons pressed
// through the simulated node, frames that stay in step with the simulated ride board, and the
// screen read back as text requests. Tests often write the menu's fields directly to reach a state
// quickly, then use real presses for the behaviour under test.
class TestMenuPagesTest : public maintest::MainRig {
 protected:
  void SetUp() override {
    MainRig::SetUp();
    // Read here, so a derived fixture must clear it before it calls this SetUp.
    if (!m_useSim) return;
    ASSERT_TRUE(m_sim.open());
    ASSERT_TRUE(m_sim.publish(1));
  }
  void TearDown() override {
    // The main object is stopped before the simulated board's link closes, since it uses that link
    // while it runs.
    stop();
    m_sim.close();
    MainRig::TearDown();
  }

  // The test mode started and its menu on screen.
  void startMenu() {
    start(true);
    steps(2);
    // A failed assertion here returns from the helper only, not from the test that called it.
    ASSERT_EQ(g_pTestMenu->m_iState, TestMenu::STATE_MENU);
  }
  // One frame, and the simulated board's answer to the packet it sent.
  void step() {
    frame();
    VRBCbord* b = g_pCbord;
    // The board answers packets, so in a frame that sent none there is nothing to wait for.
    if (!m_useSim || b == nullptr || !b->m_bSendOk) return;
    // The simulated board must take exactly one packet, which keeps it in step with the frames.
    ASSERT_EQ(m_sim.pumpFor(1, 2000), 1);
    // Waits until the answer can be read on the menu's side. Without this the next frame might run
    // before the answer arrives, and the results would depend on timing.
    pollfd entry{b->m_pSci->descriptor(), POLLIN, 0};
    ASSERT_EQ(::poll(&entry, 1, 2000), 1);
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) step();
  }
  // Presses: held two frames (the node's delay), released two frames.
  void pressTest() {
    setTestSwitch(true);
    steps(2);
    // The released frames let the menu see the button up, so the next press counts as a new one.
    // One press therefore costs four frames.
    setTestSwitch(false);
    steps(2);
  }
  void pressService() {
    setServiceSwitch(true);
    steps(2);
    setServiceSwitch(false);
    steps(2);
  }
  // The menu cursor put on an item, and the page behind it opened.
  void openPage(int item) {
    // Written directly instead of walking there with the service button, so the call works from
    // any cursor position.
    g_pTestMenu->m_iCursor = item;
    pressTest();
    ASSERT_EQ(g_pTestMenu->m_iState, TestMenu::STATE_PAGE) << item;
  }
  // The current screen's requests.
  std::vector<Text> screen() {
    g_pVRBFont->exec();  // what the last frame queued
    // Only the drawing runs, not the menu's logic, so reading the screen doesn't advance the page.
    // Tests rely on this to change a value and read its new text within the same frame.
    g_pTestMenu->draw();
    std::vector<Text> out;
    for (int i = 0; i < g_pVRBFont->getEntryNum(); ++i) {
      vrbFont::Entry& e = g_pVRBFont->getEntry(i);
      out.push_back({e.text, e.x, e.y, e.colorTable[0][0], e.box.slAlign});
    }
    // Empties the queue again, so these requests don't mix with those of the next frame or the
    // next call.
    g_pVRBFont->exec();
    return out;
  }
  // The text at a position, "" when none.
  std::string at(int x, int y) {
    // Every call draws the whole screen anew, and the first request at the position wins.
    for (const Text& t : screen()) {
      if (t.x == x && t.y == y) return t.text;
    }
    return "";
  }
  // The text must match exactly, and the first match counts. A text that isn't on screen gives 0.
  u32 colourOf(const std::string& text) {
    for (const Text& t : screen()) {
      if (t.text == text) return t.colour;
    }
    return 0;
  }
  // This marker file is what turns ride control on, so it has to exist before the menu starts. The
  // constant's first character is dropped to make the path relative to the test's directory.
  void touchMarker() { EXPECT_FALSE(m_dir.write(std::string(acpBackup::kSeatiniFile).substr(1), {}).empty()); }
  // The board's last command as the simulated board received it.
  vrbRideCommand lastCommand() { return m_sim.board().lastCommand(); }
  std::vector<u8> eepromSettings() {
    std::vector<u8> bytes(sizeof(VrbSettingsImage));
    // Reads the chip itself rather than the backup's copy in memory, so a setting changed but not
    // yet stored doesn't appear here.
    EXPECT_TRUE(amEmuEeprom::instance().contents(kEepromSettings, bytes.data(), static_cast<u32>(bytes.size())));
    return bytes;
  }
  static int eepromWrites() {
    int writes = 0;
    // Both byte and page writes count; a test clears the log first to count from a chosen moment.
    for (const amEmuEeprom::Transaction& t : amEmuEeprom::instance().log()) {
      writes += t.op == amEmuEeprom::Op::WriteByte || t.op == amEmuEeprom::Op::WritePage ? 1 : 0;
    }
    return writes;
  }

  // The settings image in the chip: the first copy's record, after its
  // 12-byte header.
  static constexpr u32 kEepromSettings = 4096 + 12;
  // Opened only while m_useSim is true.
  vrbRideBoardSim m_sim;
  // Without the simulated board the link stays closed: the board object
  // takes its status fields, which the test writes, as each frame's packet.
  bool m_useSim = true;
};

// The seat pages against a board whose status the test writes: its status
// byte (19 in test mode, 26 when the ride is halted), its position byte and
// its sensors.
class TestMenuRideTest : public TestMenuPagesTest {
 protected:
  void SetUp() override {
    // Must come before the base SetUp, which opens the simulated board if the flag is still true.
    m_useSim = false;
    TestMenuPagesTest::SetUp();
  }
  void startRide(int item) {
    // The marker has to be in place before the menu starts, or the ride control asserted below
    // would be off.
    touchMarker();
    startMenu();
    ASSERT_TRUE(g_pTestMenu->m_bRideControl);
    // Position byte 3 stands for seat position 1, as the byte is twice the position plus one. It
    // is set before the page opens, so the page starts from a known seat.
    setBoard(CBORD_REQ_TEST, 3, 0);
    openPage(item);
  }
  void setBoard(u8 status, u8 position, u32 sensors) {
    vrbRideStatus& s = board().m_status;
    s.status = status;
    s.position = position;
    // The sensor bits are spread over three bytes, lowest first: bit 14 becomes bit 6 of the
    // second byte.
    s.sensor[0] = static_cast<u8>(sensors);
    s.sensor[1] = static_cast<u8>(sensors >> 8);
    s.sensor[2] = static_cast<u8>(sensors >> 16);
  }
  // The seat code the board object sends.
  u8 seatSent() { return board().m_command.seat; }
  // The operator key that ends a seat wait, pressed for one step of the
  // menu.
  void turnKey() {
    _sInterface::getPortInfo(1)->trigger = 0x4000;
    // Runs the menu alone instead of a whole frame, so it sees the trigger bit just written, once.
    g_pTestMenu->exec();
    // Cleared at once, so the key doesn't also end a later wait.
    _sInterface::getPortInfo(1)->trigger = 0;
  }
};

TEST_F(TestMenuPagesTest, TheScreenTextsAreTheEucJpFormsOfTheirCharacters) {
  // The menu keeps these texts as raw bytes; converting their Unicode values shows that the bytes
  // are the intended characters.
  EXPECT_EQ(std::string(TestMenu::kCursor), euc({0x2015, 0xFF1E}));
  EXPECT_EQ(std::string(TestMenu::kFullPlus), euc({0xFF0B}));
  EXPECT_EQ(std::string(TestMenu::kFullPercent), euc({0xFF05}));
}

// Each screen's requests at a chosen frame, against its golden listing.
TEST_F(TestMenuPagesTest, EachScreenDrawsItsGoldenRequests) {
  // The listings of the ride pages need ride control, and the marker only works before the start.
  touchMarker();
  startMenu();
  steps(10);
  expectGolden("test_menu_main.txt", listing(screen()));
  amEmuJvsPanel panel = m_bus.panel(0);
  panel.player[0][0] = 0x02;
  panel.analog[0] = 0x8000;
  panel.analog[3] = 0x4000;
  m_bus.setPanel(0, panel);
  m_sim.press(RIDE_SENSOR_BELT_1 | RIDE_SENSOR_FOOT_FRONT);
  openPage(TestMenu::ITEM_INPUT_TEST);
  steps(10);
  expectGolden("test_menu_input.txt", listing(screen()));
  // The switches and sensors go back to rest before the next page; the belt and foot sensors would
  // otherwise still be on when the seat pages are drawn.
  m_sim.release(RIDE_SENSOR_BELT_1 | RIDE_SENSOR_FOOT_FRONT);
  panel.player[0][0] = 0;
  m_bus.setPanel(0, panel);
  // Forces the menu to start again, which leaves the input page without its two-button exit.
  g_pTestMenu->m_iState = TestMenu::STATE_ENTER;
  steps(2);
  openPage(TestMenu::ITEM_OUTPUT_TEST);
  // One air output and one billboard colour are switched on, so the listing holds changed values
  // besides the default OFF.
  g_pTestMenu->m_iPageCursor = 2;
  pressTest();
  g_pTestMenu->m_iPageCursor = TestMenu::kOutputBillboard;
  pressTest();
  expectGolden("test_menu_output.txt", listing(screen()));
  // The row after the last output is EXIT; it clears the outputs and returns to the menu for the
  // next page.
  g_pTestMenu->m_iPageCursor = TestMenu::kOutputRows;
  pressTest();
  openPage(TestMenu::ITEM_GAME_ASSIGNMENTS);
  // The page opens on EXIT, row 5, so two presses go through row 0 to row 1.
  pressService();
  pressService();
  expectGolden("test_menu_assignments.txt", listing(screen()));
  g_pTestMenu->m_iState = TestMenu::STATE_ENTER;
  steps(2);
  openPage(TestMenu::ITEM_CONTROL_BD_INFORMATION);
  expectGolden("test_menu_board.txt", listing(screen()));
  pressTest();
  // The seat pages with the simulated board, which answers the test mode's
  // request with the halt status.
  openPage(TestMenu::ITEM_RIDE_TURN_TEST);
  expectGolden("test_menu_ride.txt", listing(screen()));
  pressTest();
  openPage(TestMenu::ITEM_GUN_CALIBRATION);
  expectGolden("test_menu_gun.txt", listing(screen()));
  pressTest();
  g_pBackup->stats().gameTimeHistogram[3] = 2;
  g_pBackup->stats().gameTimeHistogram[20] = 6;
  openPage(TestMenu::ITEM_BOOKKEEPING);
  // Each press turns one page: from 1/3 to 3/3, the histogram, and a third press leaves.
  pressTest();
  pressTest();
  expectGolden("test_menu_bookkeeping3.txt", listing(screen()));
  pressTest();
  openPage(TestMenu::ITEM_BACKUP_DATA_CLEAR);
  expectGolden("test_menu_clear.txt", listing(screen()));
}

TEST_F(TestMenuPagesTest, APageSwitchesTheOutputsOffAndStartsOnItsFirstLine) {
  startMenu();
  struct Row {
    int item;
    int pageCursor;
    int cursorX, cursorY;  // -1: a page without a cursor
  };
  // The two pages with a cursor open on their EXIT rows, 14 for the outputs and 5 for the
  // assignments.
  for (const Row& row : {Row{TestMenu::ITEM_INPUT_TEST, 0, -1, -1}, Row{TestMenu::ITEM_OUTPUT_TEST, 14, 420, 570},
                         Row{TestMenu::ITEM_GAME_ASSIGNMENTS, 5, 480, 360}}) {
    // All bits set beforehand, so the 0 read after opening shows that the page cleared them.
    g_uJvsOutput = 0xFF;
    openPage(row.item);
    EXPECT_EQ(g_uJvsOutput, 0) << row.item;
    EXPECT_EQ(g_pTestMenu->m_iPageCursor, row.pageCursor) << row.item;
    if (row.cursorX >= 0) {
      EXPECT_EQ(at(row.cursorX, row.cursorY), TestMenu::kCursor) << row.item;
    }
    g_pTestMenu->m_iState = TestMenu::STATE_ENTER;
    steps(1);
  }
}

TEST_F(TestMenuPagesTest, TheInputTestShowsTheSwitchesTheGunsAndTheBoardSensors) {
  startMenu();
  openPage(TestMenu::ITEM_INPUT_TEST);
  amEmuJvsPanel panel = m_bus.panel(0);
  panel.player[0][0] = 0x02;  // player 1: trigger
  panel.player[1][0] = 0x01;  // player 2: off the screen
  panel.player[1][1] = 0x80;  // player 2: gun button
  // The screen shows only the high byte of a gun reading: 0x12FF appears as 12 and 0x0080 as 00.
  panel.analog[0] = 0x12FF;
  panel.analog[1] = 0x0080;
  panel.analog[2] = 0xAB00;
  panel.analog[3] = 0xFFFF;
  m_bus.setPanel(0, panel);
  // Sensors from different rows, and only one of each pair, so that swapped columns or rows would
  // show.
  m_sim.press(RIDE_SENSOR_BELT_2 | RIDE_SENSOR_ARMREST | RIDE_SENSOR_DOOR_LEFT | RIDE_SENSOR_FOOT_RIGHT);
  m_sim.setMotion(RIDE_MOTION_MILD);
  // The panel and the board reach the menu by separate links, each with its own delay; four frames
  // cover both.
  steps(4);
  struct Row {
    int x, y;
    const char* text;
  };
  for (const Row& row : {
           Row{340, 138, "GUN TRIGGER"}, {740, 138, "ON"},    {940, 138, "OFF"},     {740, 161, "OFF"},
           {940, 161, "ON"},             {740, 184, "12"},    {940, 184, "AB"},      {740, 207, "00"},
           {940, 207, "FF"},             {740, 230, "IN"},    {940, 230, "OUT"},     {740, 276, "LOCK"},
           {940, 276, "UNLOCK"},         {840, 322, "UP"},    {840, 345, "OFF"},     {840, 391, "MILD"},
           {840, 529, "ON"},             {840, 506, "OFF"},   {840, 552, "OPEN"},    {840, 575, "CLOSE"},
           {840, 414, "OFF"},            {840, 621, "OFF"},   {740, 115, "PLAYER1"}, {940, 115, "PLAYER2"},
           {0, 690, "PRESS TEST AND SERVICE BUTTON TO EXIT"},
       }) {
    EXPECT_EQ(at(row.x, row.y), row.text) << row.x << "," << row.y;
  }
  // 1 title + 2 headers + 22 labels + 29 values + 1 footer = 55, so a stray request is noticed
  // even at a position the table doesn't check.
  EXPECT_EQ(screen().size(), 55u);  // title, headers, 22 labels, 29 values, footer
  // Without ride control the board's rows are grey; START, SERVICE and TEST
  // stay white.
  EXPECT_EQ(colourOf("SEAT BELT SENSOR"), TestMenu::kGrey);
  EXPECT_EQ(colourOf("MOTION SELECT SW"), TestMenu::kGrey);
  EXPECT_EQ(colourOf("START BUTTON"), TestMenu::kWhite);
  EXPECT_EQ(colourOf("TEST"), TestMenu::kWhite);
  // The motion select switch's other settings.
  struct Motion {
    vrbRideMotion motion;
    const char* text;
  };
  for (const Motion& m : {Motion{RIDE_MOTION_NORMAL, "NORMAL"}, Motion{RIDE_MOTION_STOP, "STOP"},
                          Motion{RIDE_MOTION_ERROR, "ERROR"}}) {
    m_sim.setMotion(m.motion);
    // A new switch setting has to travel in the board's answer before the page can show it.
    steps(2);
    EXPECT_EQ(at(840, 391), m.text);
  }
  // Test alone stays; test while service is held leaves.
  pressTest();
  EXPECT_EQ(g_pTestMenu->m_iState, TestMenu::STATE_PAGE);
  setServiceSwitch(true);
  steps(3);
  EXPECT_EQ(at(840, 621), "ON");
  // The service button is still down from the step above, which turns this press into the exit.
  pressTest();
  EXPECT_EQ(g_pTestMenu->m_iState, TestMenu::STATE_MENU);
}

TEST_F(TestMenuPagesTest, TheOutputTestTogglesEachOutputTheBoardReceives) {
  touchMarker();
  startMenu();
  // Stops here if ride control is off, because then the board's outputs can't be switched.
  ASSERT_TRUE(g_pTestMenu->m_bRideControl);
  openPage(TestMenu::ITEM_OUTPUT_TEST);
  struct Row {
    int row;
    int byteIndex;  // 3 air, 5 lamps
    u8 bit;
  };
  // Rows 7 and 13 are left out: the start lamp goes to the JVS output and the billboard has more
  // than two states, so both are tested on their own below.
  for (const Row& r : {Row{0, 3, 0x10}, Row{1, 3, 0x20}, Row{2, 3, 0x01}, Row{3, 3, 0x02}, Row{4, 3, 0x04},
                       Row{5, 3, 0x08}, Row{6, 5, 0x08}, Row{8, 5, 0x01}, Row{9, 5, 0x02}, Row{10, 5, 0x04},
                       Row{11, 5, 0x10}, Row{12, 5, 0x20}}) {
    g_pTestMenu->m_iPageCursor = r.row;
    pressTest();
    const vrbRideCommand on = lastCommand();
    // Compared for equality and not as a mask: in the byte concerned, no other output may be on.
    EXPECT_EQ((r.byteIndex == 3 ? on.air : on.lamps), r.bit) << r.row;
    // Rows are 30 pixels apart from y 120, which puts the start lamp, row 7, at 330 and the
    // billboard, row 13, at 510.
    EXPECT_EQ(at(840, 120 + 30 * r.row), "ON") << r.row;
    pressTest();
    const vrbRideCommand off = lastCommand();
    EXPECT_EQ(off.air | off.lamps, 0) << r.row;
  }
  // The start lamp reaches the JVS output.
  g_pTestMenu->m_iPageCursor = TestMenu::kOutputStartLamp;
  pressTest();
  EXPECT_TRUE(g_pCbord->m_bStartLamp);
  EXPECT_EQ(at(840, 330), "ON");
  // BILLBOARD: red, green, blue, off.
  g_pTestMenu->m_iPageCursor = TestMenu::kOutputBillboard;
  std::vector<std::string> shown;
  std::vector<int> sent;
  for (int i = 0; i < 4; ++i) {
    pressTest();
    shown.push_back(at(840, 510));
    sent.push_back(lastCommand().led);
  }
  EXPECT_EQ(shown, std::vector<std::string>({"RED", "GREEN", "BLUE", "OFF"}));
  // The board receives a colour code, not the row's step: 5, 6 and 7 for the three colours and 0
  // for off.
  EXPECT_EQ(sent, std::vector<int>({5, 6, 7, 0}));
  // The service button walks every row and wraps after EXIT.
  g_pTestMenu->m_iPageCursor = 13;
  pressService();
  EXPECT_EQ(g_pTestMenu->m_iPageCursor, 14);
  pressService();
  EXPECT_EQ(g_pTestMenu->m_iPageCursor, 0);
  // EXIT clears every output.
  g_pTestMenu->m_iPageCursor = 2;
  // An air output, a lamp and the billboard are switched on, while the start lamp is still on from
  // its own check above, so EXIT has one output of each kind to clear.
  pressTest();
  g_pTestMenu->m_iPageCursor = 9;
  pressTest();
  g_pTestMenu->m_iPageCursor = 13;
  pressTest();
  g_pTestMenu->m_iPageCursor = TestMenu::kOutputRows;
  pressTest();
  EXPECT_EQ(g_pTestMenu->m_iState, TestMenu::STATE_MENU);
  const vrbRideCommand cleared = lastCommand();
  EXPECT_EQ(cleared.air | cleared.lamps | cleared.led, 0);
  EXPECT_FALSE(g_pCbord->m_bStartLamp);
}

TEST_F(TestMenuPagesTest, WithoutRideControlTheOutputCursorKeepsToTheStartLampAndExit) {
  startMenu();
  openPage(TestMenu::ITEM_OUTPUT_TEST);
  std::vector<int> visited;
  // The page opens on EXIT, so the first press wraps to the start lamp in row 7, the only other
  // row open without ride control.
  for (int i = 0; i < 4; ++i) {
    pressService();
    visited.push_back(g_pTestMenu->m_iPageCursor);
  }
  EXPECT_EQ(visited, std::vector<int>({7, 14, 7, 14}));
  EXPECT_EQ(colourOf("BLOW FRONT P1"), TestMenu::kGrey);
  EXPECT_EQ(colourOf("START LAMP"), TestMenu::kWhite);
  EXPECT_EQ(colourOf("EXIT"), TestMenu::kWhite);
}

TEST_F(TestMenuPagesTest, TheControlBoardPageShowsTheBoardsVersionsAndSums) {
  vrbRideFirmwareReport report{{1, 1, 1}, {0x0A, 0xB7, 0x00}, {{1, 2}, {0x1C, 0x0F}, {0, 0}}};
  m_sim.setFirmwareReport(&report);
  startMenu();
  steps(2);
  // The board reports 0xFF while it shows its programs: no information.
  g_pTestMenu->m_iCursor = TestMenu::ITEM_CONTROL_BD_INFORMATION;
  EXPECT_FALSE(g_pTestMenu->m_bBoardInformation);
  EXPECT_EQ(colourOf("CONTROL BD INFORMATION"), TestMenu::kGrey);
  // A press on the greyed item is ignored and the menu stays.
  pressTest();
  EXPECT_EQ(g_pTestMenu->m_iState, TestMenu::STATE_MENU);
  m_sim.setFirmwareReport(nullptr);
  // Ordinary status answers must arrive again before the item opens up.
  steps(3);
  ASSERT_TRUE(g_pTestMenu->m_bBoardInformation);
  // The page shows the last report's fields as the board object keeps them.
  openPage(TestMenu::ITEM_CONTROL_BD_INFORMATION);
  // The fields are overwritten after the page has opened, and no frame runs before the reads
  // below, so no packet from the board can replace them.
  vrbRideStatus& s = g_pCbord->m_status;
  const u8 versions[3][2] = {{1, 2}, {0x1C, 0x0F}, {0, 0}};
  const u8 sums[3] = {0x0A, 0xB7, 0x00};
  std::memcpy(s.loaderVersion, versions, sizeof versions);
  std::memcpy(s.loaderSum, sums, sizeof sums);
  // The main number is padded with a blank and the second with a zero, both in lower-case
  // hexadecimal: 0x1C and 0x0F read 1c.0f. The sums use upper case.
  EXPECT_EQ(at(720, 210), " 1.02");
  EXPECT_EQ(at(720, 240), "1c.0f");
  EXPECT_EQ(at(720, 270), " 0.00");
  EXPECT_EQ(at(860, 210), "0A");
  EXPECT_EQ(at(860, 240), "B7");
  EXPECT_EQ(at(480, 270), "APPLICATION");
  EXPECT_EQ(at(0, 690), "PRESS TEST BUTTON TO EXIT");
  pressTest();
  EXPECT_EQ(g_pTestMenu->m_iState, TestMenu::STATE_MENU);
}

TEST_F(TestMenuPagesTest, GameAssignmentsStepTheSettingsAndExitStoresThemOnce) {
  startMenu();
  openPage(TestMenu::ITEM_GAME_ASSIGNMENTS);
  // Difficulty 4 and additional life 10 are the tops of their ranges, so the first press on each
  // shows the wrap, to -4 and to 0.
  g_pBackup->setEEPROM_difficulty(4);
  g_pBackup->setEEPROM_add_life(10);
  g_pBackup->setEEPROM_disp_deco(2);
  g_VrbRegion = 2;
  // Cleared after the starting values are set, so that the count covers only what the page itself
  // does.
  amEmuEeprom::instance().clearLog();
  const std::string plus = TestMenu::kFullPlus, percent = TestMenu::kFullPercent;
  struct Row {
    int cursor;
    int presses;
    int y;
    std::string shown;
  };
  // The rows build on each other: difficulty wraps to -4 and five more presses make it 1.
  // Additional life is shown tenfold, so three steps from 0 read 30 percent.
  for (const Row& r : {Row{0, 1, 120, "COIN"}, Row{0, 1, 120, "TICKET"}, Row{0, 1, 120, "COIN"},
                       Row{1, 1, 180, "-4"}, Row{1, 5, 180, "1"}, Row{2, 1, 210, plus + "0" + percent},
                       Row{2, 3, 210, plus + "30" + percent}, Row{3, 1, 240, "HAPPY HOLIDAYS"},
                       Row{4, 1, 270, "OFF"}}) {
    g_pTestMenu->m_iPageCursor = r.cursor;
    for (int i = 0; i < r.presses; ++i) pressTest();
    EXPECT_EQ(at(940, r.y), r.shown) << r.cursor;
  }
  // The cursor's lines: the one under OPERATION TYPE stays empty.
  std::vector<int> lines;
  // Starting on EXIT, the first press wraps to row 0, and after six presses the cursor is back on
  // EXIT for the press that stores.
  g_pTestMenu->m_iPageCursor = 5;
  for (int i = 0; i < 6; ++i) {
    pressService();
    lines.push_back(g_pTestMenu->m_iCursorLine);
  }
  EXPECT_EQ(lines, std::vector<int>({4, 6, 7, 8, 9, 12}));
  // The steps change the settings in memory only; the chip is written when EXIT is pressed.
  EXPECT_EQ(eepromWrites(), 0);
  pressTest();
  EXPECT_EQ(g_pTestMenu->m_iState, TestMenu::STATE_MENU);
  EXPECT_GT(eepromWrites(), 0);
  const std::vector<u8> stored = eepromSettings();
  // Difficulty can be negative, so its byte is read as signed.
  EXPECT_EQ(static_cast<s8>(stored[0]), 1);  // difficulty
  EXPECT_EQ(stored[1], 3);                   // additional life
  EXPECT_EQ(stored[2], 3);                   // theme
  EXPECT_EQ(stored[54], 0);                  // attract sound off
  EXPECT_EQ(stored[55], 0);                  // coin operation
  // Nothing more is written while the menu runs.
  amEmuEeprom::instance().clearLog();
  steps(10);
  EXPECT_EQ(eepromWrites(), 0);
  // A restart reads them back.
  stop();
  // Clears what the first run left in memory, so the values read after the restart must come from
  // the chip.
  resetGlobals();
  start(true, 0);
  steps(2);
  EXPECT_EQ(g_pBackup->getEEPROM_difficulty(), 1);
  EXPECT_EQ(g_pBackup->getEEPROM_add_life(), 3);
  EXPECT_FALSE(g_pBackup->getEEPROM_advertise_sound());
}

TEST_F(TestMenuPagesTest, ThemeThreeIsChristmasInRegionOne) {
  startMenu();
  openPage(TestMenu::ITEM_GAME_ASSIGNMENTS);
  g_pBackup->setEEPROM_disp_deco(3);
  // The region is looked up while drawing, so a change shows at the next read without a frame in
  // between.
  for (u8 region : {0, 2, 3}) {
    g_VrbRegion = region;
    EXPECT_EQ(at(940, 240), "HAPPY HOLIDAYS") << int{region};
  }
  g_VrbRegion = 1;
  EXPECT_EQ(at(940, 240), "CHRISTMAS");
}

TEST_F(TestMenuPagesTest, ASettingOutsideItsRangeShowsAsStoredAndStepsBackIntoIt) {
  startMenu();
  openPage(TestMenu::ITEM_GAME_ASSIGNMENTS);
  struct Row {
    int cursor, y;
    // A plain function pointer is enough, since the lambdas below capture nothing and reach the
    // backup through its global.
    void (*set)(int);
    int damaged;
    std::string shown, after;
  };
  const std::string plus = TestMenu::kFullPlus, percent = TestMenu::kFullPercent;
  // A step from outside the range goes to the first value instead of adding one: both 100 and -100
  // become -4. Before that the stored number is shown as it is, additional life still tenfold, so
  // 200 reads 2000.
  for (const Row& r : {
           Row{1, 180, [](int v) { g_pBackup->setEEPROM_difficulty(v); }, 100, "100", "-4"},
           Row{1, 180, [](int v) { g_pBackup->setEEPROM_difficulty(v); }, -100, "-100", "-4"},
           Row{2, 210, [](int v) { g_pBackup->setEEPROM_add_life(v); }, 200, plus + "2000" + percent,
               plus + "0" + percent},
           Row{3, 240, [](int v) { g_pBackup->setEEPROM_disp_deco(v); }, 9, "9", "NORMAL"},
       }) {
    r.set(r.damaged);
    g_pTestMenu->m_iPageCursor = r.cursor;
    EXPECT_EQ(at(940, r.y), r.shown) << r.damaged;
    pressTest();
    EXPECT_EQ(at(940, r.y), r.after) << r.damaged;
  }
}

TEST_F(TestMenuPagesTest, TheStartLoadsTheFrontCalibrationIntoBothPlayers) {
  start(true);
  u16* words = g_pBackup->getEEPROM_gun_adjust();
  // Each half-word gets its own value, 100 plus its index, so a field loaded from the wrong place
  // can be told from the number it holds.
  for (int i = 0; i < VrbSettingsImage::kGunWords; ++i) words[i] = static_cast<u16>(100 + i);
  // Zeroed first, so that the values checked below can only come from the init that follows.
  g_pPlayer1->adjXMinus = g_pPlayer2->adjXMinus = 0;
  g_pTestMenu->init();
  // A player's front set is six half-words, from the x minus edge to the y centre: 100 to 105 for
  // player 1 and 106 to 111 for player 2.
  EXPECT_EQ(g_pPlayer1->adjXMinus, 100);
  EXPECT_EQ(g_pPlayer1->adjYCentre, 105);
  EXPECT_EQ(g_pPlayer2->adjXMinus, 106);
  EXPECT_EQ(g_pPlayer2->adjYCentre, 111);
}

// The books read from image files an earlier start prepared: no ride board
// link, which the earlier start would have closed.
class TestMenuBooksTest : public TestMenuPagesTest {
 protected:
  void SetUp() override {
    m_useSim = false;
    TestMenuPagesTest::SetUp();
  }
};

TEST_F(TestMenuBooksTest, BookkeepingShowsTheCountsTimesAndHistogramOfTheImage) {
  // The SRAM image file prepared with known words by an earlier start; the
  // test mode reads them from the file.
  addNodes(1);
  boot();
  {
    VrbStatsImage& prepared = g_pBackup->stats();
    // The page wraps its counts at 99999: 100000 is shown as 1, while 99998 appears unchanged.
    prepared.bookkeeping[0] = 100000;
    prepared.bookkeeping[1] = 99998;
    prepared.bookkeeping[4] = 99999;
    prepared.bookkeeping[7] = 12;
    prepared.gameCount = 0;
    prepared.stopCount = 3;
    // The sum spells out the expected text: 2 days, 3 hours, 4 minutes and 5 seconds.
    prepared.operatingTime = 2 * 86400 + 3 * 3600 + 4 * 60 + 5;
    prepared.totalPlayTime = 3725;
    prepared.longestPlayTime = 3725;
    // The minutes and seconds of this time leave out whole days: 86461 seconds are shown as 1
    // minute and 1 second.
    prepared.shortestPlayTime = 86400 + 61;
    for (s32& c : prepared.gameTimeHistogram) c = 0;
    // Writes the image out; 0 means success, and without it the restart would have nothing to
    // read.
    ASSERT_EQ(g_pBackup->updateBackup_sram_data(), 0);
  }
  shutdown();
  // Forgets the first run's globals, so the second start has to load the file.
  resetGlobals();
  start(true, 0);
  steps(2);
  ASSERT_EQ(g_pTestMenu->m_iState, TestMenu::STATE_MENU) << acpSystem::slError_;
  // A reference into the restarted backup's live image; the checks below change it and redraw
  // without a frame.
  VrbStatsImage& image = g_pBackup->stats();
  openPage(TestMenu::ITEM_BOOKKEEPING);
  struct Row {
    int x, y;
    const char* text;
  };
  auto expectRows = [&](std::initializer_list<Row> rows) {
    for (const Row& r : rows) EXPECT_EQ(at(r.x, r.y), r.text) << r.x << "," << r.y;
  };
  expectRows({{20, 60, "BOOKKEEPING    1/3"}, {-520, 180, "1"}, {-520, 210, "99998"}, {-520, 240, "0"},
              {-520, 360, "12"}, {520, 330, "SERVICE CREDITS"}, {0, 690, "PRESS TEST BUTTON TO NEXT"}});
  pressTest();
  expectRows({{20, 60, "BOOKKEEPING    2/3"}, {-360, 180, "0"}, {-360, 210, "3"},
              {-360, 240, "2 D  03 H  04 M  05 S"}, {-360, 270, "0 D  01 H  02 M  05 S"},
              {-360, 300, "0 M  00 S"}, {-360, 330, "62 M  05 S"}, {-360, 360, "1 M  01 S"}});
  // The average divides only by a count of games above 0.
  image.gameCount = 2;
  // 3725 seconds over 2 games are 1862, or 31 minutes and 2 seconds.
  expectRows({{-360, 300, "31 M  02 S"}});
  image.gameCount = -4;
  expectRows({{-360, 300, "0 M  00 S"}});
  pressTest();
  // A histogram slot covers 30 seconds, so the last one, index 24, begins at 12 minutes and has no
  // upper end.
  expectRows({{20, 60, "BOOKKEEPING    3/3"}, {0, 120, "GAME HISTOGRAM"}, {-380, 180, "00M 00S - 00M 29S"},
              {-380, 210, "00M 30S - 00M 59S"}, {120, 510, "11M 30S - 11M 59S"}, {120, 570, "OVER   12M 00S"},
              {-140, 180, "0 (0.0%)"}, {360, 570, "0 (0.0%)"}, {0, 690, "PRESS TEST BUTTON TO EXIT"}});
  // One and three games of four in total give shares of 25 and 75 percent.
  image.gameTimeHistogram[0] = 1;
  image.gameTimeHistogram[24] = 3;
  expectRows({{-140, 180, "1 (25.0%)"}, {360, 570, "3 (75.0%)"}, {360, 180, "0 (0.0%)"}});
  // Damaged counts: their sum does not overflow, and a sum of 0 or below
  // shows no share.
  for (s32& c : image.gameTimeHistogram) c = 0x7FFFFFFF;
  // Twenty-five equal counts give each slot a share of 4.0 percent.
  expectRows({{-140, 180, "2147483647 (4.0%)"}});
  for (s32& c : image.gameTimeHistogram) c = -1;
  expectRows({{-140, 180, "-1 (0.0%)"}});
  pressTest();
  EXPECT_EQ(g_pTestMenu->m_iState, TestMenu::STATE_MENU);
}

TEST_F(TestMenuPagesTest, BackupClearKeepsTheDailyRecordsUnlessBothGunButtonsAreHeld) {
  startMenu();
  // The first round clears without the gun buttons and the second with both held; the values below
  // are set again for each.
  for (bool bothGuns : {false, true}) {
    VrbStatsImage& image = g_pBackup->stats();
    image.gameCount = 5;
    image.daily[0].onePlayerGames = 7;
    image.rank1P[0].score = 1;
    openPage(TestMenu::ITEM_BACKUP_DATA_CLEAR);
    // It opens on NO, which returns untouched.
    EXPECT_EQ(at(520, 150), TestMenu::kCursor);
    pressTest();
    ASSERT_EQ(g_pTestMenu->m_iState, TestMenu::STATE_MENU);
    EXPECT_EQ(image.gameCount, 5);
    openPage(TestMenu::ITEM_BACKUP_DATA_CLEAR);
    // The cursor goes from NO at y 150 to YES at y 120.
    pressService();
    EXPECT_EQ(at(520, 120), TestMenu::kCursor);
    amEmuJvsPanel panel = m_bus.panel(0);
    panel.player[0][1] = panel.player[1][1] = bothGuns ? 0x80 : 0x00;
    m_bus.setPanel(0, panel);
    // The gun buttons must have reached the menu before the press on YES.
    steps(2);
    // Credits bought and served before the clear: YES clears the credit
    // records and their bookkeeping too.
    amCreditAddService(0, 2);
    amCreditBookAddCoin(0, 1, 1);
    // Confirms that there are credits to lose, or the zeros after the clear would prove nothing.
    ASSERT_EQ(amCreditInfo.records[0].credit, 2);
    pressTest();
    EXPECT_EQ(amCreditInfo.records[0].credit, 0) << bothGuns;
    EXPECT_EQ(amCreditInfo.records[0].serviceCount, 0) << bothGuns;
    for (u32 word : amCreditInfo.bookkeeping) EXPECT_EQ(word, 0u) << bothGuns;
    EXPECT_EQ(image.gameCount, 0) << bothGuns;
    EXPECT_EQ(image.daily[0].onePlayerGames, bothGuns ? 0 : 7) << bothGuns;
    // The ranking goes back to its default table, whose first score is 10000, and not to zeros.
    EXPECT_EQ(image.rank1P[0].score, 10000) << bothGuns;
    EXPECT_EQ(image.rankStamp[1], 5);  // today's month
    // "COMPLETED" blinks every 16 frames until the menu returns.
    std::string shown;
    int frames = 0;
    // The limit ends the loop if the page never returns; the frame count checked below then fails.
    while (g_pTestMenu->m_iState == TestMenu::STATE_PAGE && frames < 200) {
      shown += at(0, 120) == "COMPLETED" ? '#' : '.';
      step();
      ++frames;
    }
    step();
    EXPECT_EQ(g_pTestMenu->m_iState, TestMenu::STATE_MENU);
    // The three frames either way allow for the steps at which the page starts and ends.
    EXPECT_NEAR(frames, 116, 3) << shown;
    // Looks for one full period, 16 frames shown and then 16 hidden, wherever it begins.
    EXPECT_NE(shown.find("################................"), std::string::npos) << shown;
    // Both buttons are released and seen as up before the test goes on.
    panel.player[0][1] = panel.player[1][1] = 0;
    m_bus.setPanel(0, panel);
    steps(2);
  }
}

TEST_F(TestMenuPagesTest, TheEucJpArrowsOfThePromptsAndTheGunWordsBothViews) {
  // Left, right and up arrows, two bytes each; the calibration prompt begins with the left one.
  EXPECT_EQ(std::string("\xA2\xAB\xA2\xAA\xA2\xAC"), euc({0x2190, 0x2192, 0x2191}));
  // Player 1's rear set is words 6 to 8: word 7's high half is 16-bit word 15.
  u16 halves[VrbSettingsImage::kGunWords] = {};
  // A 32-bit word n is made of half-words 2n, the low part, and 2n + 1, the high part: word 7 is
  // half-words 14 and 15.
  halves[15] = 0xBEEF;
  halves[14] = 0x1234;
  // A set takes three words, with the front sets first: player 2's front set starts at 3 and
  // player 1's rear set at 6.
  EXPECT_EQ(TestMenu::gunSetWord(0, false), 6);
  EXPECT_EQ(TestMenu::gunSetWord(1, true), 3);
  EXPECT_EQ(TestMenu::getGunWord(halves, 7), 0xBEEF1234u);
  TestMenu::setGunWord(halves, 11, 0xCAFE0001u);
  EXPECT_EQ(halves[22], 0x0001);
  EXPECT_EQ(halves[23], 0xCAFE);
}

TEST_F(TestMenuRideTest, TheRideTurnTestStepsTheSeatAndWaitsForEachPosition) {
  startRide(TestMenu::ITEM_RIDE_TURN_TEST);
  // The page opens on EXIT, so the press below wraps to the clockwise row at the top.
  EXPECT_EQ(g_pTestMenu->m_iPageCursor, 3);
  EXPECT_EQ(g_pTestMenu->m_iSeatPosition, 1);
  EXPECT_EQ(at(480, 210), TestMenu::kCursor);
  // The shader isn't there in every environment, so its flags are checked only if it exists.
  if (g_pShader != nullptr) {
    EXPECT_TRUE(g_pShader->m_bFlipDraw);
  }
  pressService();
  EXPECT_EQ(g_pTestMenu->m_iCursorLine, 4);
  // Clockwise to position 5, each step waiting for its position byte.
  std::vector<int> sent;
  for (int p = 2; p <= 5; ++p) {
    pressTest();
    // The seat code's high digit is the target position plus one and its low digit is 1: position
    // 2 is sent as 0x31.
    sent.push_back(seatSent());
    EXPECT_EQ(g_pTestMenu->m_iTurnDirection, 1);
    EXPECT_EQ(at(940, 120), "ON");
    // The board still reports the old position here, so the turn must not end by the passing of
    // frames.
    steps(3);
    EXPECT_EQ(g_pTestMenu->m_iTurnDirection, 1) << "still turning";
    // Reports arrival: the byte is twice the position plus one, so 5 for position 2 and 11 for
    // position 5.
    setBoard(CBORD_REQ_TEST, static_cast<u8>(2 * p + 1), 0);
    steps(2);
    EXPECT_EQ(g_pTestMenu->m_iTurnDirection, 0) << p;
  }
  EXPECT_EQ(sent, std::vector<int>({0x31, 0x41, 0x51, 0x61}));
  EXPECT_EQ(colourOf("CLOCKWISE"), TestMenu::kGrey);
  // Position 5 is the clockwise end; this press must start no turn.
  pressTest();
  EXPECT_EQ(g_pTestMenu->m_iSeatPosition, 5);
  EXPECT_EQ(g_pTestMenu->m_iTurnDirection, 0);
  // Counterclockwise down to 0.
  pressService();
  sent.clear();
  for (int p = 4; p >= 0; --p) {
    pressTest();
    sent.push_back(seatSent());
    setBoard(CBORD_REQ_TEST, static_cast<u8>(2 * p + 1), 0);
    steps(2);
  }
  EXPECT_EQ(sent, std::vector<int>({0x51, 0x41, 0x31, 0x21, 0x11}));
  EXPECT_EQ(g_pTestMenu->m_iSeatPosition, 0);
  EXPECT_EQ(colourOf("COUNTERCLOCKWISE"), TestMenu::kGrey);
  // Position 0 is the other end, and the press is refused in the same way.
  pressTest();
  EXPECT_EQ(g_pTestMenu->m_iSeatPosition, 0);
  // The triggers: player 2's clockwise, player 1's counterclockwise.
  amEmuJvsPanel panel = m_bus.panel(0);
  panel.player[1][0] = 0x02;
  m_bus.setPanel(0, panel);
  steps(2);
  EXPECT_EQ(g_pTestMenu->m_iSeatPosition, 1);
  EXPECT_EQ(seatSent(), 0x21);
  panel.player[1][0] = 0;
  m_bus.setPanel(0, panel);
  // Reports position 1 to end the clockwise turn, since the next trigger has to find the seat at
  // rest.
  setBoard(CBORD_REQ_TEST, 3, 0);
  steps(3);
  panel.player[0][0] = 0x02;
  m_bus.setPanel(0, panel);
  steps(2);
  EXPECT_EQ(g_pTestMenu->m_iSeatPosition, 0);
  panel.player[0][0] = 0;
  m_bus.setPanel(0, panel);
  // A board that never reports: the operator key ends the wait.
  steps(5);
  // 2 is the counterclockwise direction, still waiting because the board goes on reporting
  // position 1.
  EXPECT_EQ(g_pTestMenu->m_iTurnDirection, 2);
  turnKey();
  EXPECT_EQ(g_pTestMenu->m_iTurnDirection, 0);
  // EXIT is refused away from position 1 with ride control.
  g_pTestMenu->m_iPageCursor = 3;
  // Written directly, with no turn started, so the position alone must be what blocks EXIT.
  g_pTestMenu->m_iSeatPosition = 3;
  pressTest();
  EXPECT_EQ(g_pTestMenu->m_iState, TestMenu::STATE_PAGE);
  EXPECT_EQ(colourOf("EXIT"), TestMenu::kGrey);
  g_pTestMenu->m_iSeatPosition = 1;
  pressTest();
  EXPECT_EQ(g_pTestMenu->m_iState, TestMenu::STATE_MENU);
  if (g_pShader != nullptr) {
    EXPECT_FALSE(g_pShader->m_bFlipDraw);
  }
}

TEST_F(TestMenuRideTest, SeatProblemsAndAHaltedRideStopTheTurns) {
  startRide(TestMenu::ITEM_RIDE_TURN_TEST);
  // Row 1 is the clockwise turn, which would take the seat from 1 to 2.
  g_pTestMenu->m_iPageCursor = 1;
  for (u32 problem : {u32{RIDE_SENSOR_FOOT_LEFT}, u32{RIDE_SENSOR_ARMREST}, u32{RIDE_SENSOR_BELT_2}}) {
    // Only the sensors change; the status and the position stay good, so the refusal must come
    // from the sensor.
    setBoard(CBORD_REQ_TEST, 3, problem);
    steps(2);
    pressTest();
    EXPECT_EQ(g_pTestMenu->m_iSeatPosition, 1) << problem;
    // The seat code stays 0: the request is dropped before it reaches the board.
    EXPECT_EQ(seatSent(), 0) << problem;
    EXPECT_EQ(at(940, 120), "RIDE STOP") << problem;
    EXPECT_EQ(at(940, 150), "RIDE STOP") << problem;
  }
  // Halted: the turn is sent and ends at once.
  setBoard(CBORD_REQ_TEST_STOPPED, 3, 0);
  steps(2);
  EXPECT_EQ(at(940, 120), "RIDE STOPPED");
  pressTest();
  // The menu counts the step although the halted ride can't report a new position, which is why it
  // doesn't wait for one.
  EXPECT_EQ(g_pTestMenu->m_iSeatPosition, 2);
  EXPECT_EQ(g_pTestMenu->m_iTurnDirection, 0);
  // And EXIT is open anywhere.
  EXPECT_EQ(colourOf("EXIT"), TestMenu::kWhite);
  // The sensor rows.
  struct Row {
    int y;
    u32 bit;
  };
  // One sensor bit at a time, each with the y of the row it should light.
  for (const Row& r : {Row{300, 1u << 14}, Row{330, 1u << 16}, Row{360, 1u << 19}, Row{390, 1u << 18},
                       Row{420, 1u << 20}}) {
    setBoard(CBORD_REQ_TEST_STOPPED, 3, r.bit);
    steps(2);
    // The five rows are joined into one string, so a bit that also lights a wrong row fails the
    // check.
    std::string row;
    for (int y : {300, 330, 360, 390, 420}) row += at(940, y) + " ";
    std::string want;
    for (int y : {300, 330, 360, 390, 420}) want += std::string(y == r.y ? "ON" : "OFF") + " ";
    EXPECT_EQ(row, want) << r.y;
  }
}

TEST_F(TestMenuRideTest, TheCalibrationTurnsBetweenFrontAndRear) {
  startRide(TestMenu::ITEM_GUN_CALIBRATION);
  EXPECT_EQ(g_pTestMenu->m_iPageCursor, 5);
  EXPECT_EQ(at(480, 390), TestMenu::kCursor);
  // Row 4 is the turn to the other side.
  g_pTestMenu->m_iPageCursor = 4;
  pressTest();
  EXPECT_EQ(g_pTestMenu->m_iPageStep, 4);
  // 0x51 asks for position 4, the rear; the way back sends 0x21 for position 1, the front.
  EXPECT_EQ(seatSent(), 0x51);
  EXPECT_EQ(at(940, 240), "ON");
  steps(3);
  EXPECT_EQ(g_pTestMenu->m_iPageStep, 4);
  // 9 is 2 x 4 + 1, the arrival at position 4. Until it is reported, the page stays in step 4.
  setBoard(CBORD_REQ_TEST, 9, 0);
  steps(2);
  EXPECT_EQ(g_pTestMenu->m_iPageStep, 0);
  // Arrival is what switches the view: the board's front flag, the shader's frame offset and the
  // row's label change together.
  EXPECT_FALSE(board().m_bFront);
  if (g_pShader != nullptr) {
    EXPECT_EQ(g_pShader->m_fFrameOffsetTarget, 1.0f);
  }
  EXPECT_EQ(at(540, 240), "TURN TO FRONT POSITION");
  // EXIT only at the front.
  g_pTestMenu->m_iPageCursor = 5;
  // At the rear this press is refused, so the seat has to be turned back before the page can be
  // left.
  pressTest();
  EXPECT_EQ(g_pTestMenu->m_iState, TestMenu::STATE_PAGE);
  EXPECT_EQ(colourOf("EXIT"), TestMenu::kGrey);
  g_pTestMenu->m_iPageCursor = 4;
  pressTest();
  EXPECT_EQ(seatSent(), 0x21);
  setBoard(CBORD_REQ_TEST, 3, 0);
  steps(2);
  EXPECT_TRUE(board().m_bFront);
  if (g_pShader != nullptr) {
    EXPECT_EQ(g_pShader->m_fFrameOffsetTarget, 0.0f);
  }
  g_pTestMenu->m_iPageCursor = 5;
  pressTest();
  EXPECT_EQ(g_pTestMenu->m_iState, TestMenu::STATE_MENU);
}

TEST_F(TestMenuRideTest, WithoutRideControlTheCalibrationMenuSkipsTheTurnAtTheFront) {
  startMenu();
  // The marker file was not created, so the seat can't be turned from this page.
  ASSERT_FALSE(g_pTestMenu->m_bRideControl);
  openPage(TestMenu::ITEM_GUN_CALIBRATION);
  std::vector<int> visited;
  for (int i = 0; i < 4; ++i) {
    pressService();
    visited.push_back(g_pTestMenu->m_iPageCursor);
  }
  // The cursor passes over row 4, the turn.
  EXPECT_EQ(visited, std::vector<int>({1, 2, 3, 5}));
  // Puts the cursor on the skipped row anyway, to show that the press itself is refused as well.
  g_pTestMenu->m_iPageCursor = 4;
  pressTest();
  EXPECT_EQ(g_pTestMenu->m_iPageStep, 0) << "refused at the front";
  EXPECT_EQ(colourOf("TURN TO REAR POSITION"), TestMenu::kGrey);
}

TEST_F(TestMenuRideTest, TheAdjustmentExtrapolatesClampsStoresAndCancels) {
  startRide(TestMenu::ITEM_GUN_CALIBRATION);
  // Points into the backup's live settings, so it shows the new words as soon as the page changes
  // them.
  const u16* halves = g_pBackup->getEEPROM_gun_adjust();
  struct Case {
    int player;
    bool rear;
    u16 ulX;  // upper-left x reading
    u16 expectUlX;
    bool memorize;
  };
  // The shot grid lies inside the screen's edges, so a reading is stretched away from the centre.
  // 500 is 500 below the centre's 1000; stretched by 1.25 that is 625, and the edge is 375. The
  // same stretch takes 100 to -125, which is stored as 0.
  for (const Case& c : {Case{0, false, 100, 0, true}, Case{1, false, 500, 375, false}, Case{0, true, 500, 375, true},
                        Case{1, true, 100, 0, true}}) {
    // Turns the seat only when the case needs the other side, which happens once, before the third
    // case.
    if (c.rear != !board().m_bFront) {
      g_pTestMenu->m_iPageCursor = 4;
      pressTest();
      setBoard(CBORD_REQ_TEST, c.rear ? 9 : 3, 0);
      steps(2);
      ASSERT_EQ(board().m_bFront, !c.rear);
    }
    const int first = TestMenu::gunSetWord(c.player, !c.rear);
    u32 before[3];
    // Kept for the case that cancels, which must bring these words back.
    for (int i = 0; i < 3; ++i) before[i] = TestMenu::getGunWord(halves, first + i);
    g_pTestMenu->m_iPageCursor = 2 + c.player;
    pressTest();
    ASSERT_EQ(g_pTestMenu->m_iPageStep, 2 + c.player);
    const std::string who = c.player == 0 ? "1" : "2";
    EXPECT_EQ(at(0, 60), "PLAYER" + who + " GUN ADJUSTMENT");
    EXPECT_EQ(at(-80, 120), "\xA2\xABPLEASE SHOOT GRID WITH PLAYER" + who + " GUN");
    // Three shots: upper left, lower right (beyond the range), centre.
    const u16 shots[3][2] = {{c.ulX, 200}, {60000, 65000}, {1000, 1000}};
    for (int k = 0; k < 3; ++k) {
      amEmuJvsPanel panel = m_bus.panel(0);
      // The analog channels come in pairs, x then y, so player 2 uses channels 2 and 3.
      panel.analog[2 * c.player] = shots[k][0];
      panel.analog[2 * c.player + 1] = shots[k][1];
      panel.player[c.player][0] = 0x02;
      m_bus.setPanel(0, panel);
      steps(2);
      // The trigger is released between shots, so that each shot is a pull of its own.
      panel.player[c.player][0] = 0;
      m_bus.setPanel(0, panel);
      steps(2);
    }
    EXPECT_EQ(at(0, 420), "NOW CALCULATIONG");
    // Enough frames for the calculation message to pass and the mark check to begin.
    steps(100);
    EXPECT_EQ(g_pTestMenu->m_iCalibStep, 4);
    EXPECT_EQ(at(0, 90), "PLAYER" + who + " GUN MARK CHECKING");
    // The first word holds the x edges, minus in the low half and plus in the high half. The lower
    // right shot at 60000 stretches past 16 bits and is held at 65535.
    EXPECT_EQ(TestMenu::getGunWord(halves, first), c.expectUlX | 65535u << 16) << c.player << c.rear;
    EXPECT_EQ(TestMenu::getGunWord(halves, first + 1), 0u | 65535u << 16);
    EXPECT_EQ(TestMenu::getGunWord(halves, first + 2), 1000u | 1000u << 16);
    acpPlayer* pl = c.player == 0 ? g_pPlayer1 : g_pPlayer2;
    // The player already aims with the new values during the mark check, before they are stored.
    EXPECT_EQ(pl->adjXCentre, 1000);
    // From here on the log shows only what the decision to store or cancel writes.
    amEmuEeprom::instance().clearLog();
    if (c.memorize) {
      pressTest();
      EXPECT_GT(eepromWrites(), 0);
      const std::vector<u8> stored = eepromSettings();
      // The gun words start at byte 6 of the settings, four bytes each with the low byte first;
      // the third word of a set begins with the x centre.
      EXPECT_EQ(stored[6 + 4 * (first + 2)] | stored[7 + 4 * (first + 2)] << 8, 1000);
      EXPECT_EQ(at(0, 420), "COMPLETED");
      steps(95);
      EXPECT_EQ(g_pTestMenu->m_iPageStep, 0);
    } else {
      // The service button cancels: the old words return to memory and the chip isn't touched.
      pressService();
      EXPECT_EQ(g_pTestMenu->m_iPageStep, 0);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(TestMenu::getGunWord(halves, first + i), before[i]) << i;
      EXPECT_EQ(eepromWrites(), 0);
    }
  }
}

TEST_F(TestMenuRideTest, TheAdjustmentPromptBlinksAndTheTestButtonCancels) {
  startRide(TestMenu::ITEM_GUN_CALIBRATION);
  g_pTestMenu->m_iPageCursor = 3;
  pressTest();
  ASSERT_EQ(g_pTestMenu->m_iPageStep, 3);
  EXPECT_EQ(at(384, 284), "") << "the lower right's target comes later";
  std::string shown;
  // 180 frames are two blink periods of 90, each with the prompt shown for 60 frames and hidden
  // for 30.
  for (int i = 0; i < 180; ++i) {
    // Read before the step, because the drawing compared with it uses the counter's present value.
    const int counter = g_pTestMenu->m_iCalibCounter;
    const bool prompt = at(-80, 120) == "\xA2\xABPLEASE SHOOT GRID WITH PLAYER2 GUN";
    EXPECT_EQ(prompt, counter % 90 <= 59) << counter;
    shown += prompt ? '#' : '.';
    step();
  }
  EXPECT_EQ(at(-384, -284), TestMenu::kFullPlus);
  // No shot has been fired yet, and the test button still leads back to the calibration menu.
  pressTest();
  EXPECT_EQ(g_pTestMenu->m_iPageStep, 0);
}

TEST_F(TestMenuRideTest, TheMarkCheckShowsBothSightsAndTheOffScreenLines) {
  startRide(TestMenu::ITEM_GUN_CALIBRATION);
  g_pTestMenu->m_iPageCursor = 1;
  pressTest();
  ASSERT_EQ(g_pTestMenu->m_iPageStep, 1);
  // The sights are drawn from the centre with 512 pixels to a unit across and 384 up: 0.5 and 0.5
  // give x 256 and y -192, as y grows downwards.
  g_pPlayer1->gunX = 0.5f;
  g_pPlayer1->gunY = 0.5f;
  g_pPlayer2->gunX = -1.0f;
  g_pPlayer2->gunY = -0.25f;
  g_pPlayer1->offScreen = 0;
  g_pPlayer2->offScreen = 1;
  // The queue is read by hand here because the check also needs each request's scale, which Text
  // doesn't keep. No frame runs after the positions are written, so they are drawn as set.
  g_pVRBFont->exec();
  g_pTestMenu->draw();
  std::vector<Text> texts;
  for (int i = 0; i < g_pVRBFont->getEntryNum(); ++i) {
    vrbFont::Entry& e = g_pVRBFont->getEntry(i);
    texts.push_back({e.text, e.x, e.y, e.colorTable[0][0], e.box.slAlign});
    if (std::string(e.text) == TestMenu::kFullPlus) {
      EXPECT_EQ(e.scaleX, 4.0f);
    }
  }
  g_pVRBFont->exec();
  const std::string plus = TestMenu::kFullPlus;
  // Each sight is the full-width plus in its own colour, with its bytes escaped by listing(). Only
  // player 2 is marked off screen, so only that player's line appears.
  EXPECT_EQ(listing(texts), "0 60 1 FFFFFFFF GUN MARK CHECK\n"
                            "256 -192 4 FF4040FF \\xA1\\xDC\n"
                            "-512 96 4 FFFF4040 \\xA1\\xDC\n"
                            "240 120 1 FFFFFFFF +OUT OF SCREEN P2+\n"
                            "0 690 1 FFFFFFFF PRESS TEST BUTTON TO EXIT\n");
  pressTest();
  EXPECT_EQ(g_pTestMenu->m_iPageStep, 0);
}

}  // namespace

}  // namespace test_menu_pages_test
