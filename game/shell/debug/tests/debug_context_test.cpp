// Debug settings after start-up, the frame-wait switch, the debug print and
// the small debug helpers.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/System.h"
#include "engine/text/Fix.h"
#include "engine/text/tests/FixCells.h"
#include "game/shell/debug/Console.h"
#include "game/shell/debug/DebugContext.h"
#include "game/shell/debug/DebugPrint.h"
#include "testkit/TempDir.h"

namespace debug_context_test {

namespace {

using ov::_sFix;
using ov::_sSystem;
using ov::_sSerial::_sVector3d;

// The start-up callbacks are run with chosen window widths and frame intervals, and the resulting
// settings are compared either whole, as a text dump split into lines, or field by field. The
// print tests move the cursor and colour stack of dbgPrint and read back the text cells that
// result. The last test writes directory listings into a temporary directory. Settings, engine
// values and print state are static and shared, so each fixture sets them up before a test and
// cleans up after it.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The settings in force after start-up on a 2048-wide window with a frame
// interval of 1, field by field in record order.
const char* const kDefaults[] = {
    "m_bUnread0=1", "m_bDispMemory=0", "m_iDispMemoryMode=2", "m_iUnread1=2", "m_iUnread2=15",
    "m_iMemoryGraphTop=12", "m_fMemoryGraphDepth=0.1", "m_iMemoryGraphScale=200", "m_iMemoryGraphBarHeight=16",
    "m_bPause=0", "m_bStep=0", "m_bPauseDraw=0", "m_bDebugCameraCtrl=1", "m_bDebugCameraPad=0",
    "m_bDebugCameraOn=0", "m_iUnread3=-1", "m_bUnread4=0", "m_iShotInterval=4", "m_bAutoPlay1P=0",
    "m_bAutoPlay2P=0", "m_bAutoPlayOption=0", "m_fUnread5=1", "m_fUnread6=1.5", "m_bUnread7=0", "m_bUnread8=0",
    "m_bUnread9=1", "m_iUnread10=0", "m_bUnread11=0", "m_bUnread12=1", "m_bKeyboardPlay=0", "m_bUnread13=0",
    "m_bUnread14=0", "m_bUnread15=0", "m_iUnread16=0", "m_iUnread17=0", "m_bGlare=1", "m_bUnread18=1",
    "m_bUnread19=0", "m_bUnread20=0", "m_bUnread21=0", "m_bUnread22=0", "m_bUnread23=0", "m_bUnread24=0",
    "m_bUnread25=0", "m_bUnread26=1", "m_bPostInit0=1", "m_bPostInit1=1", "m_iUnread27=0", "m_iUnread28=20",
    "m_iUnread29=5", "m_iUnread30=5", "m_iUnread31=0", "m_iMemoryGraphLeft=56", "m_iMemoryGraphX=537",
    "m_iMemoryGraphRight=500", "m_bCameraOnVehicle=0", "m_bCameraOffsetLocal=1", "m_vCameraOffset=0,0,0",
    "m_fCameraAngleA=0", "m_fCameraAngleB=0", "m_fTextureLODBias=0", "m_bUnread32=0", "m_bDispSceneManager=0",
    "m_bUnread33=1", "m_bUnread34=1", "m_bUnread35=1", "m_bUnread36=1", "m_bUnread37=0", "m_bUnread38=0",
    "m_bFrameWait=1", "m_bUnread39=0", "m_bCoinDebug=0", "m_bUnread40=0", "m_fDebugDamage=50",
    "m_aCheckRect[0].m_bEnable=0", "m_aCheckRect[0].m_bMove=0", "m_aCheckRect[0].m_iX=400",
    "m_aCheckRect[0].m_iY=300", "m_aCheckRect[0].m_fZ=1", "m_aCheckRect[0].m_iW=100", "m_aCheckRect[0].m_iH=100",
    "m_aCheckRect[0].m_color=0xFFFFFFFF", "m_aCheckRect[1].m_bEnable=0", "m_aCheckRect[1].m_bMove=0",
    "m_aCheckRect[1].m_iX=400", "m_aCheckRect[1].m_iY=300", "m_aCheckRect[1].m_fZ=1", "m_aCheckRect[1].m_iW=100",
    "m_aCheckRect[1].m_iH=100", "m_aCheckRect[1].m_color=0xFFFFFFFF", "m_aCheckRect[2].m_bEnable=0",
    "m_aCheckRect[2].m_bMove=0", "m_aCheckRect[2].m_iX=400", "m_aCheckRect[2].m_iY=300", "m_aCheckRect[2].m_fZ=1",
    "m_aCheckRect[2].m_iW=100", "m_aCheckRect[2].m_iH=100", "m_aCheckRect[2].m_color=0xFFFFFFFF",
    "m_aMemoryTotal[0]=0", "m_aMemoryTotal[1]=0", "m_aMemoryTotal[2]=0", "m_aMemoryTotal[3]=0",
    "m_aMemoryTotal[4]=0",
};

// Gives each test a known window and interval and freshly initialised settings. Tests change both
// freely, so the settings and the interval are put back afterwards.
class DebugSettings : public testing::Test {
 protected:
  void SetUp() override {
    // The values in kDefaults hold for this width and interval; the memory graph positions and
    // m_bFrameWait depend on them.
    _sSystem::ulWindowSizeX = 2048;
    _sSystem::ulWindowSizeY = 768;
    _sSystem::ulIntervalCount = 1;
    g_ctxDebug.init();
  }
  void TearDown() override {
    g_ctxDebug.init();
    _sSystem::ulIntervalCount = 1;
  }
};

TEST_F(DebugSettings, AfterStartUpTheSettingsAreTheDefaults) {
  dbgUserPreInitialize(nullptr);
  // Cleared here so that the 1 in kDefaults proves that post-initialisation sets it.
  g_ctxDebug.m_bPostInit0 = false;
  dbgUserPostInitialize(nullptr);
  // Order and number of entries are compared too, so a field added to the dump needs its entry at
  // the same place in kDefaults.
  EXPECT_EQ(lines(g_ctxDebug.dump()), std::vector<std::string>(std::begin(kDefaults), std::end(kDefaults)));
  EXPECT_FALSE(g_ctxDebug.isUpdatePaused());
  EXPECT_FALSE(g_ctxDebug.isDrawPaused());
}

TEST_F(DebugSettings, MemoryBarsFollowTheWindowWidthAndFrameWaitTheInterval) {
  struct Case {
    u32 width, interval;
    int left, x, right;
    bool frameWait;
  };
  // A width of 1360 has its own graph positions, while 640 and 2048 share one set. Interval 0
  // turns the frame wait off, and both 1 and 2 turn it on.
  const Case cases[] = {{1360, 1, 144, 1241, 1024, true}, {2048, 0, 56, 537, 500, false}, {640, 2, 56, 537, 500, true}};
  for (const Case& c : cases) {
    _sSystem::ulWindowSizeX = c.width;
    _sSystem::ulIntervalCount = c.interval;
    // The window values are read during this call, so they must be set before it.
    dbgUserPreInitialize(nullptr);
    EXPECT_EQ(g_ctxDebug.m_iMemoryGraphLeft, c.left) << c.width;
    EXPECT_EQ(g_ctxDebug.m_iMemoryGraphX, c.x) << c.width;
    EXPECT_EQ(g_ctxDebug.m_iMemoryGraphRight, c.right) << c.width;
    EXPECT_EQ(g_ctxDebug.m_bFrameWait, c.frameWait) << c.interval;
  }
  // toggleFrameWait writes the switch back into the engine.
  g_ctxDebug.m_bFrameWait = false;
  // Despite its name the function flips nothing: it writes the flag as it stands. The interval of
  // 2 left by the last case becomes 0 here and 1 below, so the earlier 2 does not come back.
  toggleFrameWait(nullptr);
  EXPECT_EQ(_sSystem::ulIntervalCount, 0u);
  g_ctxDebug.m_bFrameWait = true;
  toggleFrameWait(nullptr);
  EXPECT_EQ(_sSystem::ulIntervalCount, 1u);
}

TEST_F(DebugSettings, VectorCallbacksAndTheMemoryDisplay) {
  struct Case {
    void (*callback)(void*);
    _sVector3d expected;
  };
  const Case cases[] = {{&dbgmInitVectorOne, {1, 1, 1}}, {&dbgmInitVectorZero, {0, 0, 0}},
                        {&dbgmInitVectorYOne, {0, 1, 0}}};
  for (const Case& c : cases) {
    // None of the starting values appears in an expected vector, so each component must really be
    // written.
    _sVector3d v{7, 8, 9};
    c.callback(&v);
    EXPECT_EQ(v, c.expected);
    // The callbacks must also accept a null pointer.
    c.callback(nullptr);
  }

  struct Display {
    bool on;
    int mode;
    bool zeroed;
  };
  // The total is cleared only while the display is on and in mode 0 or 2; switched off or in mode
  // 1 it keeps its value.
  const Display displays[] = {{false, 2, false}, {true, 0, true}, {true, 1, false}, {true, 2, true}};
  for (const Display& d : displays) {
    // Set again for each row, because a row that clears the total would otherwise leave 0 for the
    // next.
    g_ctxDebug.m_aMemoryTotal[3] = 11;
    g_ctxDebug.m_bDispMemory = d.on;
    g_ctxDebug.m_iDispMemoryMode = d.mode;
    dbgMemoryInfoDisp();
    EXPECT_EQ(g_ctxDebug.m_aMemoryTotal[3], d.zeroed ? 0 : 11) << d.on << d.mode;
  }
}

// Marks the fix text as ready, then resets the cursor and colours and empties the cells, so that a
// test sees only what it printed itself.
class DebugPrintTest : public testing::Test {
 protected:
  void SetUp() override {
    _sSystem::ulFlags |= _sSystem::FLAG_FIX_READY;
    dbgPrint::init();
    _sFix::clear();
  }
  void TearDown() override {
    _sFix::clear();
    // Only this bit is taken back; the other system flags stay as they were.
    _sSystem::ulFlags &= ~static_cast<u32>(_sSystem::FLAG_FIX_READY);
  }
};

TEST_F(DebugPrintTest, LinesGoDownToTheLeftColumnAndTextWithoutANewlineContinues) {
  dbgPrint::locate(3, 2);
  // A newline returns to the column given to locate, not to column 0, and goes one row down: two
  // newlines lead from row 2 to row 4.
  dbgPrint::printf("one %d\ntwo\n", 1);
  EXPECT_EQ(dbgPrint::m_ly, 4);
  EXPECT_EQ(dbgPrint::m_llx, 3);
  dbgPrint::setColor(_sFix::FIX_COLOR_CYAN);
  dbgPrint::puts("abc");
  // The text continues after the three letters of the first call, at column 3 + 3 = 6. The newline
  // then leads back to column 3, where "f" leaves the next free column at 4.
  dbgPrint::puts("de\nf");
  using Cell = vrtest::FixCellText;
  const std::vector<Cell> expected = {
      {3, 2, _sFix::FIX_COLOR_WHITE, "one 1"}, {3, 3, _sFix::FIX_COLOR_WHITE, "two"},
      {3, 4, _sFix::FIX_COLOR_CYAN, "abc"},    {6, 4, _sFix::FIX_COLOR_CYAN, "de"},
      {3, 5, _sFix::FIX_COLOR_CYAN, "f"},
  };
  EXPECT_EQ(vrtest::fixCells(), expected);
  EXPECT_EQ(dbgPrint::m_llx, 4);

  // Pixels are turned into cells: x 80 becomes column 10, which fits columns 8 pixels wide.
  dbgPrint::locatePx(80, 40);
  EXPECT_EQ(dbgPrint::m_lx, 10);
  EXPECT_EQ(dbgPrint::m_ly, 2);
}

TEST_F(DebugPrintTest, FormattedTextIsCutAt255Characters) {
  dbgPrint::printf("%s", std::string(300, 'z').c_str());
  // A single entry shows that the other 45 characters are dropped and not carried over into a
  // second text.
  ASSERT_EQ(vrtest::fixCells().size(), 1u);
  EXPECT_EQ(vrtest::fixCells()[0].text, std::string(255, 'z'));
}

TEST_F(DebugPrintTest, TheColourStackHoldsFour) {
  vrtest::ConsoleCapture console;
  bool* echo = g_dbgConsole.getDebugOutFlag();
  // This fixture does not reset the debug output flag, so the test keeps the old value and
  // restores it itself.
  const bool saved = *echo;
  *echo = true;
  const _sFix::FIX_COLOR_TYPE colours[] = {_sFix::FIX_COLOR_RED, _sFix::FIX_COLOR_GREEN, _sFix::FIX_COLOR_BLUE,
                                           _sFix::FIX_COLOR_YELLOW};
  _sFix::FIX_COLOR_TYPE before = dbgPrint::getColor();
  for (_sFix::FIX_COLOR_TYPE c : colours) {
    // A push returns the colour that was in force before it.
    EXPECT_EQ(dbgPrint::pushSetColor(c), before);
    before = c;
  }
  // The fifth push is refused: it returns the current colour, leaves it in force, keeps the count
  // at 4 and logs a message.
  EXPECT_EQ(dbgPrint::pushSetColor(_sFix::FIX_COLOR_MAGENTA), _sFix::FIX_COLOR_YELLOW);
  EXPECT_EQ(dbgPrint::getColor(), _sFix::FIX_COLOR_YELLOW);
  EXPECT_EQ(dbgPrint::m_pushedCount, 4);
  *echo = saved;
  EXPECT_TRUE(console.contains("colour stack holds 4"));

  // Each pop brings back the colour from before the matching push: blue, green, red and at last
  // the initial white.
  for (int i = 3; i >= 0; --i) {
    dbgPrint::popColor();
    EXPECT_EQ(dbgPrint::getColor(), i > 0 ? colours[i - 1] : _sFix::FIX_COLOR_WHITE);
  }
  // A pop from the empty stack must change neither the colour nor the count, which would otherwise
  // become -1.
  dbgPrint::popColor();
  EXPECT_EQ(dbgPrint::getColor(), _sFix::FIX_COLOR_WHITE);
  EXPECT_EQ(dbgPrint::m_pushedCount, 0);
}

TEST(FileList, ListsEveryEntryAndLeavesAnEmptyFileForADirectoryItCannotOpen) {
  vrtest::TempDir dir;
  dir.write("fixture/a.txt", {'a'});
  dir.write("fixture/b.bin", {});
  dir.makeDirectory("fixture/sub");
  const std::string list = dir.file("list.txt");
  EXPECT_EQ(make_file_list(dir.file("fixture").c_str(), list.c_str()), 0);
  std::ifstream in(list);
  // Directory entries come in no fixed order, so they are compared sorted; a multiset still shows
  // a name listed twice.
  std::multiset<std::string> names;
  for (std::string line; std::getline(in, line);) names.insert(line);
  EXPECT_EQ(names, (std::multiset<std::string>{".", "..", "a.txt", "b.bin", "sub"}));

  const std::string empty = dir.file("empty.txt");
  // A directory that cannot be opened also returns 0, so the result does not tell success from
  // failure. The list file is created all the same.
  EXPECT_EQ(make_file_list(dir.file("missing").c_str(), empty.c_str()), 0);
  // Opened at its end, so that tellg gives the size of the file.
  std::ifstream emptyIn(empty, std::ios::binary | std::ios::ate);
  ASSERT_TRUE(emptyIn.is_open());
  EXPECT_EQ(emptyIn.tellg(), 0);

  // The list file cannot be created here because its directory is missing, and the result is still
  // 0.
  EXPECT_EQ(make_file_list(dir.file("fixture").c_str(), dir.file("no/such/dir/list.txt").c_str()), 0);
}

}  // namespace

}  // namespace debug_context_test
