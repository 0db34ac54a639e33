// Prints from several threads never tear a line of the console.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/shell/debug/Console.h"

namespace console_threads_test {

namespace {

// Three threads each print 200 lines of twenty equal letters while a fourth keeps drawing the same
// console. Once all are joined, the cell grid is read back and each checked line must hold a
// single letter.
TEST(ConsoleThreads, LinesFromSeveralThreadsStayWhole) {
  auto console = std::make_unique<dbgConsole>();
  console->init();
  std::vector<std::thread> threads;
  for (char letter : {'a', 'b', 'c'}) {
    threads.emplace_back([&console, letter] {
      for (int i = 0; i < 200; ++i) console->printf("%.20s\n", std::string(20, letter).c_str());
    });
  }
  threads.emplace_back([&console] {
    for (int i = 0; i < 200; ++i) console->draw();
  });
  for (std::thread& t : threads) t.join();

  for (int line = 0; line < dbgConsole::kLines - 1; ++line) {
    const char first = console->getCell(line, 0).ch;
    ASSERT_NE(first, 0) << line;
    for (int column = 0; column < 20; ++column) EXPECT_EQ(console->getCell(line, column).ch, first) << line;
    // Cell 20 must still be 0, so two prints run together on one line fail even when their letters
    // are equal.
    EXPECT_EQ(console->getCell(line, 20).ch, 0) << line;
  }
}

}  // namespace

}  // namespace console_threads_test
