/*
 * Checks how console messages travel from putConsole to the installed sink: captured, reported on
 * the platform channel, filtered by verbosity or discarded. The sink, the diagnosis handler and
 * the verbose flag are process-wide, so each test saves what it changes and puts it back for the
 * next one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/platform/Platform.h"
#include "engine/core/ConsoleLevel.h"
#include "engine/core/Debug.h"
#include "engine/core/tests/ConsoleCapture.h"

namespace debug_test {

namespace {

using ov::_sDebug;

TEST(Console, CaptureSeesFormattedTextAndRestoresPreviousSink) {
  _sDebug::ConsoleSink before = _sDebug::setConsoleSink(nullptr);
  {
    vrtest::ConsoleCapture console;
    _sDebug::putConsole("[_sStorage] %s: %d", "open", 7);
    // Long enough to show a formatter that cuts text at a small fixed buffer.
    std::string longText(3000, 'x');
    _sDebug::putConsole("%s!", longText.c_str());
    ASSERT_EQ(console.lines().size(), 2u);
    EXPECT_EQ(console.lines()[0], "[_sStorage] open: 7");
    EXPECT_EQ(console.lines()[1], longText + "!");
    EXPECT_TRUE(console.contains("open: 7"));
  }
  // setConsoleSink returns the sink it replaces, so this one call restores the old sink and proves
  // that the capture put back the null one.
  EXPECT_EQ(_sDebug::setConsoleSink(before), nullptr);
}

std::vector<std::pair<vud::ErrorLevel, std::string>> g_reports;
void recordReport(vud::ErrorLevel level, const char* message) { g_reports.emplace_back(level, message); }

TEST(Console, DefaultSinkReportsOnThePlatformChannelWithOneLineEnd) {
  vud::DiagnosisHandler saved = vud::Platform::_pDiagnosisHandler;
  vud::Platform::setDiagnosisHandler(&recordReport);
  _sDebug::ConsoleSink before = _sDebug::setConsoleSink(&_sDebug::reportConsole);
  g_reports.clear();
  _sDebug::putConsole("file %s is missing.", "a.efo");
  _sDebug::putConsole("already ended\n");
  // Restored before the assertions, because a failing ASSERT leaves the test at once and would
  // skip it.
  _sDebug::setConsoleSink(before);
  vud::Platform::setDiagnosisHandler(saved);
  ASSERT_EQ(g_reports.size(), 2u);
  EXPECT_EQ(g_reports[0].first, vud::EL_INFO);
  EXPECT_EQ(g_reports[0].second, "file a.efo is missing.\n");
  EXPECT_EQ(g_reports[1].second, "already ended\n");
}

TEST(Console, ListingsPassOnlyAtTheVerboseLevel) {
  _sDebug::ConsoleSink before = _sDebug::setConsoleSink(nullptr);
  const bool wasVerbose = ov::isConsoleVerbose();
  {
    vrtest::ConsoleCapture console;
    ov::setConsoleVerbose(false);
    ov::putVerbose("GL_EXT_%s", "hidden");
    _sDebug::putConsole("shown");
    ov::setConsoleVerbose(true);
    ov::putVerbose("GL_EXT_%s", "listed");
    // Comparing the whole list proves both that the hidden line is absent and that the order is
    // kept.
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"shown", "GL_EXT_listed"}));
  }
  ov::setConsoleVerbose(wasVerbose);
  _sDebug::setConsoleSink(before);
}

TEST(Console, NullSinkDiscards) {
  vud::DiagnosisHandler saved = vud::Platform::_pDiagnosisHandler;
  // With the recorder listening, a message that slipped past the null sink to the platform channel
  // would show up in g_reports.
  vud::Platform::setDiagnosisHandler(&recordReport);
  g_reports.clear();
  _sDebug::ConsoleSink before = _sDebug::setConsoleSink(nullptr);
  _sDebug::putConsole("nobody hears this");
  EXPECT_FALSE(_sDebug::isConsoleOn());
  _sDebug::setConsoleSink(&_sDebug::reportConsole);
  EXPECT_TRUE(_sDebug::isConsoleOn());
  _sDebug::setConsoleSink(before);
  vud::Platform::setDiagnosisHandler(saved);
  EXPECT_TRUE(g_reports.empty());
}

}  // namespace

}  // namespace debug_test
