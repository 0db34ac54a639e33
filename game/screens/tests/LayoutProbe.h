// The screens' layout tests: the branch probe, and the data set's extra
// bank open on a layout table. Header only.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/layout/Fenwirth.h"
#include "game/shell/tests/BankFixtures.h"
#include "layout/kernel/FnkBranch.h"
#include "layout/kernel/FnkTrunk.h"

namespace screenstest {

// Whether branch record b of the trunk exists and is asleep.
inline bool asleep(const FnkTrunk* t, u32 b) {
  const _fnkBranch* branch = t->getBranch(b);
  return branch != nullptr && (branch->flags & _fnkBase::FLAG_ASLEEP) != 0;
}

#ifdef VR_DATA_DIR
// The data set's bank_extra.xaf as the extra bank, and a layout table; both
// globals cleared again.
class DataSetExtra : public banktest::BankSuite {
 protected:
  void SetUp() override {
    BankSuite::SetUp();
    banks = std::make_unique<vrbBankManager>();
    const std::string archive = std::string(VR_DATA_DIR) + "/data/bank_extra.xaf";
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_EXTRA, archive.c_str())) << archive;
    g_pBankManager = banks.get();
    g_pFenwirth = &m_table;
  }
  void TearDown() override {
    g_pFenwirth = nullptr;
    g_pBankManager = nullptr;
    BankSuite::TearDown();
  }
  vrbFenwirth m_table;
};
#endif

}  // namespace screenstest
