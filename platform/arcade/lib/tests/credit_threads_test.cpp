#include <thread>
#include <vector>

#include "platform/arcade/lib/tests/CreditTest.h"

namespace amtest {

namespace credit_threads_test {
namespace {

// Eight threads insert coins and service credits into four records at once;
// every credit and every bookkeeping count arrives exactly once.
TEST_F(CreditTest, EightThreadsKeepExactTotals) {
  AM_CREDIT_CONFIG config = defaultConfig();
  config.playerNum = 4;
  config.individual = 1;
  config.serviceType = 1;
  config.serviceMax = 99;
  config.coinsPerCredit = 2;
  start(config);
  constexpr int kThreads = 8;
  constexpr int kCoins = 20;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      const int player = t % 4;
      for (int i = 0; i < kCoins; ++i) {
        amCreditBookAddCoin(player, 1, amCreditAddCoin(player, 1));
        if (i % 5 == 4) amCreditBookAddService(amCreditAddService(player, 1));
        amCreditGetSound();
        amCreditGetStatus(player, 0);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Per player: two threads' 40 coin units make 20 credits, plus 8 service.
  for (int player = 0; player < 4; ++player) {
    EXPECT_EQ(record(player).credit, 28);
    EXPECT_EQ(record(player).remain, 0);
    EXPECT_EQ(book(player), 40u);
  }
  EXPECT_EQ(book(AM_CREDIT_BOOK_COIN_TOTAL), 160u);
  EXPECT_EQ(book(AM_CREDIT_BOOK_COIN_CREDITS), 80u);
  EXPECT_EQ(book(AM_CREDIT_BOOK_SERVICE_CREDITS), 32u);
  EXPECT_EQ(book(AM_CREDIT_BOOK_CREDITS), 112u);
}

}  // namespace

}  // namespace credit_threads_test
}  // namespace amtest
