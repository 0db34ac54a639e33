// The debug console: wrap, scroll, colours, expiry, drawing and the echo.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/ConsoleLevel.h"
#include "engine/core/Debug.h"
#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/System.h"
#include "engine/text/Fix.h"
#include "engine/text/tests/FixCells.h"
#include "game/shell/debug/Console.h"
#include "testkit/CaptureOutput.h"

namespace console_test {

namespace {

using ov::_sDebug;
using ov::_sFix;
using ov::_sSystem;
using ov::_sSerial::_sColor8;

// The text of one line, up to its terminator or its 78th cell.
std::string lineText(const dbgConsole& console, int line) {
  std::string text;
  for (int column = 0; column < dbgConsole::kColumns && console.getCell(line, column).ch != 0; ++column) {
    text += console.getCell(line, column).ch;
  }
  return text;
}

using Drawn = vrtest::FixCellText;

std::vector<Drawn> drawn() { return vrtest::fixCells(); }

class Console : public testing::Test {
 protected:
  void SetUp() override {
    console = std::make_unique<dbgConsole>();
    console->init();
    _sSystem::ulFlags |= _sSystem::FLAG_FIX_READY;
    _sFix::clear();
  }
  void TearDown() override {
    _sFix::clear();
    _sSystem::ulFlags &= ~static_cast<u32>(_sSystem::FLAG_FIX_READY);
    _sSystem::ulCount = 0;
  }
  std::unique_ptr<dbgConsole> console;
};

TEST_F(Console, StartsEmptyAndInitKeepsBothFlags) {
  dbgConsole fresh;
  EXPECT_EQ(fresh.getColor().argb(), 0u);
  EXPECT_FALSE(*fresh.getShowAllFlag());
  EXPECT_FALSE(*fresh.getDebugOutFlag());

  *console->getShowAllFlag() = true;
  *console->getDebugOutFlag() = true;
  vrtest::ConsoleCapture capture;  // the echo goes here
  console->setColor(_sColor8(0xFF00FF00u));
  console->printf("abc\ndef");
  console->init();
  EXPECT_TRUE(*console->getShowAllFlag());
  EXPECT_TRUE(*console->getDebugOutFlag());
  EXPECT_EQ(console->getCursorLine(), 0);
  EXPECT_EQ(console->getCursorColumn(), 0);
  EXPECT_EQ(console->getHoldCount(), 0);
  EXPECT_EQ(console->getColor().argb(), dbgConsole::kInitColor);
  EXPECT_EQ(lineText(*console, 0), "");
  EXPECT_EQ(lineText(*console, 1), "");
}

TEST_F(Console, SeventyNineCharactersWrapToColumnZeroOfLineOne) {
  const std::string text = std::string(78, 'w') + "x";
  console->printf("%s", text.c_str());
  EXPECT_EQ(lineText(*console, 0), std::string(78, 'w'));
  EXPECT_EQ(lineText(*console, 1), "x");
  EXPECT_EQ(console->getCursorLine(), 1);
  EXPECT_EQ(console->getCursorColumn(), 1);
  // Text without a line end is continued by the next print.
  console->printf("yz\n");
  EXPECT_EQ(lineText(*console, 1), "xyz");
  EXPECT_EQ(console->getCursorLine(), 2);
}

TEST_F(Console, FortyEightLinesKeepTheLastFortySix) {
  for (int i = 0; i < 48; ++i) console->printf("line %02d\n", i);
  for (int line = 0; line < 46; ++line) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "line %02d", line + 2);
    EXPECT_EQ(lineText(*console, line), expected) << line;
  }
  EXPECT_EQ(lineText(*console, 46), "");
  EXPECT_EQ(console->getCursorLine(), 46);
  EXPECT_EQ(console->getCursorColumn(), 0);
}

TEST_F(Console, ErrPrintfStoresItsPrefixInTheErrorColourAndRestoresTheColour) {
  console->setColor(_sColor8(0xFF00FF00u));
  console->errPrintf("%c %d\n", 'x', 5);
  EXPECT_EQ(lineText(*console, 0), "ERROR:x 5");
  for (int column = 0; column < 9; ++column) {
    EXPECT_EQ(console->getCell(0, column).color.argb(), dbgConsole::kErrorColor) << column;
  }
  EXPECT_EQ(console->getCursorLine(), 1);
  EXPECT_EQ(console->getCursorColumn(), 0);
  EXPECT_EQ(console->getColor().argb(), 0xFF00FF00u);

  console->colorPrintf(_sColor8(0xFFFF3131u), "red");
  EXPECT_EQ(console->getCell(1, 0).color.argb(), 0xFFFF3131u);
  EXPECT_EQ(console->getColor().argb(), 0xFF00FF00u);
}

TEST_F(Console, FormattedTextIsCutToItsBuffer) {
  console->printf("%s", std::string(600, 'c').c_str());
  // 511 characters: six full lines and 43 on the seventh.
  EXPECT_EQ(console->getCursorLine(), 6);
  EXPECT_EQ(console->getCursorColumn(), 511 - 6 * 78);
}

TEST_F(Console, LinesHoldForThreeHundredDrawsThenExpireEveryFourth) {
  console->printf("a\nb\nc\n");
  std::vector<int> expiries;
  for (int call = 1; call <= 320; ++call) {
    const int before = console->getFirstVisibleLine();
    console->draw();
    _sFix::clear();
    if (console->getFirstVisibleLine() != before) expiries.push_back(call);
  }
  // Three lines and the empty cursor line expire; then nothing is left.
  EXPECT_EQ(expiries, (std::vector<int>{301, 305, 309, 313}));
  EXPECT_EQ(console->getFirstVisibleLine(), 4);
  console->draw();
  EXPECT_TRUE(drawn().empty());
  // A new print shows again from the cursor line.
  console->printf("d\n");
  EXPECT_EQ(console->getFirstVisibleLine(), 3);
}

TEST_F(Console, DrawSplitsLinesIntoColourRunsAndBlinksOnBitFiveOfTheFrameCount) {
  // The colour after init, 0x00FFFFFF, does not blink; an alpha of 0xFF
  // would set the blink bit.
  console->printf("top\n");
  console->printf("ab");
  console->colorPrintf(_sColor8(0xFFFF3131u), "cd");
  console->errPrintf("e\n");

  _sSystem::ulCount = 31;  // bit 5 clear: blinking text is white
  console->draw();
  // Newest line first, at the bottom row.
  const std::vector<Drawn> steady = {
      {0, 46, _sFix::FIX_COLOR_WHITE, "ab"},
      {2, 46, _sFix::FIX_COLOR_RED, "cd"},
      {4, 46, _sFix::FIX_COLOR_WHITE, "ERROR:e"},
      {0, 45, _sFix::FIX_COLOR_WHITE, "top"},
  };
  EXPECT_EQ(drawn(), steady);

  _sFix::clear();
  _sSystem::ulCount = 32;
  console->draw();
  std::vector<Drawn> blinking = steady;
  blinking[2].color = _sFix::FIX_COLOR_RED;
  EXPECT_EQ(drawn(), blinking);

  // With show-all an empty line between texts still takes its row.
  _sFix::clear();
  *console->getShowAllFlag() = true;
  console->printf("\nlast\n");
  console->draw();
  const std::vector<Drawn> all = drawn();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front(), (Drawn{0, 46, _sFix::FIX_COLOR_WHITE, "last"}));
  EXPECT_EQ(all.back(), (Drawn{0, 43, _sFix::FIX_COLOR_WHITE, "top"}));
}

TEST(ConsoleColour, ColourIds) {
  struct Case {
    u32 color;
    u32 id;
  };
  const Case cases[] = {{0xFFFF3131u, 1}, {0xFFFFFFFFu, 7}, {0x01FF8080u, 7}, {0x00FF3131u, 7}};
  for (const Case& c : cases) EXPECT_EQ(dbgConsole::getColorID(c.color), c.id) << std::hex << c.color;
}

// The development setting: the engine console's switch. On, its report sink
// prints on standard error and the echo carries every shell message there;
// off (no sink), the echo stays off and nothing is printed.
TEST(ConsoleEcho, ErrPrintfReachesStandardErrorOnlyWithTheDevelopmentSetting) {
  struct Case {
    _sDebug::ConsoleSink sink;
    bool echo;
  };
  const Case cases[] = {{&_sDebug::reportConsole, true}, {nullptr, false}};
  for (const Case& c : cases) {
    const _sDebug::ConsoleSink before = _sDebug::setConsoleSink(c.sink);
    auto console = std::make_unique<dbgConsole>();
    console->init();
    console->setDevelopmentEcho();
    const std::string err = vrtest::captureStderr([&] { console->errPrintf("missing %s\n", "bank.xaf"); });
    _sDebug::setConsoleSink(before);
    EXPECT_EQ(*console->getDebugOutFlag(), c.echo);
    if (c.echo) {
      EXPECT_NE(err.find("ERROR:missing bank.xaf\n"), std::string::npos) << err;
    } else {
      EXPECT_EQ(err, "");
    }
    EXPECT_EQ(lineText(*console, 0), "ERROR:missing bank.xaf");
  }
}

// A listing line is on the screen always, and echoed to standard error only
// at the engine console's verbose level; other prints are echoed at either.
TEST(ConsoleEcho, ListingLinesReachStandardErrorOnlyAtTheVerboseLevel) {
  const _sDebug::ConsoleSink before = _sDebug::setConsoleSink(&_sDebug::reportConsole);
  const bool wasVerbose = ov::isConsoleVerbose();
  for (bool verbose : {false, true}) {
    SCOPED_TRACE(verbose);
    ov::setConsoleVerbose(verbose);
    auto console = std::make_unique<dbgConsole>();
    console->init();
    console->setDevelopmentEcho();
    const std::string err = vrtest::captureStderr([&] {
      console->listPrintf("%s was compiled\n", "vs/model.cg");
      console->printf("bank %s\n", "ready");
    });
    EXPECT_EQ(err.find("vs/model.cg was compiled") != std::string::npos, verbose) << err;
    EXPECT_NE(err.find("bank ready"), std::string::npos) << err;
    EXPECT_EQ(lineText(*console, 0), "vs/model.cg was compiled");
    EXPECT_EQ(lineText(*console, 1), "bank ready");
  }
  ov::setConsoleVerbose(wasVerbose);
  _sDebug::setConsoleSink(before);
}

}  // namespace

}  // namespace console_test
