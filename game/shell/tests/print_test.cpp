// Debug prints on the overlay: the window check, the cursor and timed prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/System.h"
#include "engine/text/Fix.h"
#include "engine/text/tests/FixCells.h"
#include "game/shell/Print.h"

namespace print_test {

namespace {

using ov::_sFix;
using ov::_sSystem;

using Shown = vrtest::FixCellText;

std::vector<Shown> shown() { return vrtest::fixCells(); }

// The prints go to a shared overlay of text cells, which each test reads back through shown().
// Overlay, cursor and gEventManager are global, so a test must start from a cleared overlay and
// leave nothing behind.
class DebugPrint : public testing::Test {
 protected:
  void SetUp() override {
    _sSystem::ulFlags |= _sSystem::FLAG_FIX_READY;
    // With 8 by 16 pixel cells this gives 2048 / 8 = 256 columns and 768 / 16 = 48 rows, the
    // limits the window check is tested against.
    _sSystem::ulWindowSizeX = 2048;
    _sSystem::ulWindowSizeY = 768;
    _sFix::clear();
  }
  void TearDown() override {
    // Closes events that a failed test may have left, so that they cannot run in the next one.
    gEventManager.init();
    _sFix::clear();
    _sSystem::ulFlags &= ~static_cast<u32>(_sSystem::FLAG_FIX_READY);
  }
};

// The limits are inclusive on both sides. At column -5 the text ends at -5 + 5 = 0 and is kept, at
// -6 it ends at -1 and is dropped; column 256 and row 48 are still accepted, 257 and 49 are not.
TEST_F(DebugPrint, CellPrintsOutsideTheWindowAreDropped) {
  struct Case {
    s32 column, row;
    bool kept;
  };
  // "abcde" is 5 long; the window is 256 x 48 cells.
  const Case cases[] = {{-5, 0, true},  {-6, 0, false}, {256, 0, true}, {257, 0, false},
                        {0, -1, false}, {0, 48, true},  {0, 49, false}, {10, 10, true}};
  for (const Case& c : cases) {
    _sFix::clear();
    mtrPrint::print(_sFix::FIX_COLOR_GREEN, c.column, c.row, "%s", "abcde");
    std::vector<Shown> expected;
    if (c.kept) expected.push_back({c.column, c.row, _sFix::FIX_COLOR_GREEN, "abcde"});
    EXPECT_EQ(shown(), expected) << c.column << "," << c.row;
  }
}

TEST_F(DebugPrint, CursorPrintsGoDownARowToTheMargin) {
  mtrPrint::x = 5;
  mtrPrint::y = 2;
  mtrPrint::X = 3;
  mtrPrint::print("n=%d", 1);
  mtrPrint::print(_sFix::FIX_COLOR_RED, "second");
  const std::vector<Shown> expected = {{5, 2, _sFix::FIX_COLOR_BOX_WHITE, "n=1"},
                                       {3, 3, _sFix::FIX_COLOR_RED, "second"}};
  EXPECT_EQ(shown(), expected);
  EXPECT_EQ(mtrPrint::x, 3);
  EXPECT_EQ(mtrPrint::y, 4);
  // TearDown does not touch the cursor, so the test puts it back itself.
  mtrPrint::x = mtrPrint::y = mtrPrint::X = 1;
}

TEST_F(DebugPrint, LongTextIsCutAt255Characters) {
  mtrPrint::print(_sFix::FIX_COLOR_WHITE, 0, 0, "%s", std::string(400, 'q').c_str());
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].text, std::string(255, 'q'));
}

// The unsigned 3u before the format is the number of frames. The overlay is cleared before each
// exec(), so a count of 1 means the event printed again in that frame; the two extra rounds show
// that it has ended.
TEST_F(DebugPrint, ATimedPrintOfThreeFramesShowsOnExactlyThreeFrames) {
  mtrPrint::print(_sFix::FIX_COLOR_YELLOW, 4, 5, 3u, "t%d", 3);
  std::vector<size_t> perFrame;
  for (int frame = 0; frame < 5; ++frame) {
    _sFix::clear();
    gEventManager.exec();
    perFrame.push_back(shown().size());
    if (!shown().empty()) {
      EXPECT_EQ(shown()[0], (Shown{4, 5, _sFix::FIX_COLOR_YELLOW, "t3"}));
    }
  }
  EXPECT_EQ(perFrame, (std::vector<size_t>{1, 1, 1, 0, 0}));
  EXPECT_TRUE(gEventManager.empty());
}

// Events that close themselves or a neighbour's successor during the walk.
struct CountingEvent : mtrEventBase {
  CountingEvent(std::vector<std::string>* log, std::string name, int lives)
      : m_log(log), m_name(std::move(name)), m_lives(lives) {}
  void exec() override {
    m_log->push_back(m_name);
    if (--m_lives == 0) gEventManager.close(this);
  }
  void finish() override { m_log->push_back("~" + m_name); }
  std::vector<std::string>* m_log;
  std::string m_name;
  int m_lives;
};

// Closing calls finish() at once, so "~a" comes before "b" in the first walk and the walk still
// reaches the later events. The second walk ends b, and init() finishes c, which has one life
// left, without running it.
TEST_F(DebugPrint, EventsRunOldestFirstAndMayCloseThemselves) {
  std::vector<std::string> log;
  gEventManager.set(new CountingEvent(&log, "a", 1));
  gEventManager.set(new CountingEvent(&log, "b", 2));
  gEventManager.set(new CountingEvent(&log, "c", 3));
  gEventManager.exec();
  gEventManager.exec();
  gEventManager.init();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "~a", "b", "c", "b", "~b", "c", "~c"}));
  EXPECT_TRUE(gEventManager.empty());
}

}  // namespace

}  // namespace print_test
