// Fixture of the credit module's tests: a configuration to adjust before
// start-up, and the module closed again after each test.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/arcade/lib/am_credit.h"

namespace amtest {

class CreditTest : public testing::Test {
 protected:
  void TearDown() override { amCreditExit(); }

  // The library default: 99 credits, common record, one coin per credit.
  static AM_CREDIT_CONFIG defaultConfig() {
    return AM_CREDIT_CONFIG{99, 9, 2, 0, 1, 1, 1, 0, {1, 1}, 0, 1, {1, 1, 1, 1, 1, 1, 1, 1}, {}};
  }
  // Starts the module on the configuration with empty records and
  // bookkeeping, the modified flags cleared.
  void start(const AM_CREDIT_CONFIG& config) {
    AM_CREDIT_RECORD records[4] = {};
    for (AM_CREDIT_RECORD& record : records) record.coinsPerCredit = config.coinsPerCredit;
    const u32 bookkeeping[AM_CREDIT_BOOKKEEPING_WORDS] = {};
    ASSERT_EQ(amCreditInit(&config, records, bookkeeping), 0);
    for (int which = 0; which < 3; ++which) amCreditIsModified(which);
  }
  static AM_CREDIT_RECORD record(int player) {
    AM_CREDIT_RECORD records[4] = {};
    amCreditLoadData(records);
    return records[player];
  }
  static u32 book(int word) {
    u32 words[AM_CREDIT_BOOKKEEPING_WORDS] = {};
    amCreditLoadBookkeeping(words);
    return words[word];
  }
  static std::vector<int> drainSounds() {
    std::vector<int> out;
    for (int code = amCreditGetSound(); code != 0; code = amCreditGetSound()) out.push_back(code);
    return out;
  }
  static std::vector<AM_CREDIT_EVENT> drainEvents() {
    std::vector<AM_CREDIT_EVENT> out;
    while (const AM_CREDIT_EVENT* event = amCreditGetEvent()) out.push_back(*event);
    return out;
  }
};

}  // namespace amtest
