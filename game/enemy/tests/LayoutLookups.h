// The layout files the layout table looks up while a test runs: the test's
// bank manager holds no layouts (an empty one stands in when the test has
// none), so every lookup says on the console which file it could not find,
// and no layout starts. Enemy tests read from it which effect the table
// chose.
//
//   LayoutLookups lookups;
//   enemy->beginDeath();
//   EXPECT_EQ(lookups.files(), std::vector<std::string>{"ny_dead_dragonfly01.fnr"});
//
// Include it first: the bank manager's vertex formats come before the GL
// headers.
#pragma once

#include <gtest/gtest.h>

#include "game/shell/BankManager.h"

#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "game/shell/debug/Console.h"

namespace enemytest {

class LayoutLookups {
 public:
  LayoutLookups() : m_bDebugOut(*g_dbgConsole.getDebugOutFlag()), m_pBanks(g_pBankManager) {
    *g_dbgConsole.getDebugOutFlag() = true;
    if (g_pBankManager == nullptr) g_pBankManager = &m_banks;
    m_console.clear();
  }
  ~LayoutLookups() {
    if (g_pBankManager == &m_banks) g_pBankManager = m_pBanks;
    *g_dbgConsole.getDebugOutFlag() = m_bDebugOut;
  }
  LayoutLookups(const LayoutLookups&) = delete;
  LayoutLookups& operator=(const LayoutLookups&) = delete;

  // The layout files looked up since the last clear, in order.
  std::vector<std::string> files() const {
    static const std::string kSaid = "cannot find [ ";
    std::vector<std::string> out;
    for (const std::string& line : m_console.lines()) {
      const size_t at = line.find(kSaid);
      if (at == std::string::npos) continue;
      const size_t end = line.find(" ]", at);
      const std::string name = line.substr(at + kSaid.size(), end - at - kSaid.size());
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".fnr") == 0) out.push_back(name);
    }
    return out;
  }
  void clear() { m_console.clear(); }
  // How many times the file was looked up since the last clear.
  size_t count(const std::string& file) const {
    size_t n = 0;
    for (const std::string& f : files()) n += f == file;
    return n;
  }

 private:
  bool m_bDebugOut;
  vrbBankManager* m_pBanks;
  vrbBankManager m_banks;
  vrtest::ConsoleCapture m_console;
};

}  // namespace enemytest
