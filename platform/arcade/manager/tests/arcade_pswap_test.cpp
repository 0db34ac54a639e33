// Run with the stub page-collection library on the loader's search path.
#include <dlfcn.h>

#include <thread>

#include "platform/arcade/manager/tests/ArcadeManagerTest.h"

namespace amtest {

namespace arcade_pswap_test {
namespace {

using arcade::_sArcadeManager;

// The helper functions are looked up through the manager's own handle, so they act on the same
// stub instance that the manager calls.
TEST_F(ArcadeManagerTest, PageCollectionCallsThroughTheLoadedLibrary) {
  _sArcadeManager::initialize();
  ASSERT_NE(_sArcadeManager::g_pfn_pswap_collect, nullptr);
  auto calls = reinterpret_cast<int (*)()>(
      dlsym(_sArcadeManager::g_dlh_libpswapapi, "pswap_stub_calls"));
  auto setResult = reinterpret_cast<void (*)(int)>(
      dlsym(_sArcadeManager::g_dlh_libpswapapi, "pswap_stub_set_result"));
  ASSERT_NE(calls, nullptr);
  ASSERT_NE(setResult, nullptr);
  setResult(7);
  EXPECT_EQ(_sArcadeManager::pswap_collect(32), 7);
  // The stub returns 0 for no pages but still counts the call; a total of 2 proves that zero is
  // passed on.
  EXPECT_EQ(_sArcadeManager::pswap_collect(0), 0);
  EXPECT_EQ(calls(), 2);

  _sArcadeManager::terminate();
  EXPECT_EQ(_sArcadeManager::g_pfn_pswap_collect, nullptr);
  // The stub would answer 7 here, so -1 comes from the manager.
  EXPECT_EQ(_sArcadeManager::pswap_collect(32), -1);
}

}  // namespace

}  // namespace arcade_pswap_test
}  // namespace amtest
