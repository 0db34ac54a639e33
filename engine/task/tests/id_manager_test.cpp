#include <gtest/gtest.h>

#include <string>

#include "engine/task/IdManager.h"
#include "testkit/CaptureOutput.h"

namespace id_manager_test {

using ov::_sIdManager;
using ov::g_idUnique_list;
using ov::kIdSlotCount;

namespace {

using vrtest::captureStderr;

int g_objects[kIdSlotCount];
void* object(u32 i) { return &g_objects[i]; }

#ifdef NDEBUG
constexpr bool kDebugReports = false;
#else
constexpr bool kDebugReports = true;
#endif

struct IdManager : testing::Test {
  void SetUp() override { _sIdManager::initialize(); }
  void TearDown() override { _sIdManager::initialize(); }
};

TEST_F(IdManager, HandlesAcrossReleases) {
  enum Op { Create, Destroy, Get };
  // Create: arg = object number, expect = handle. Destroy: arg = handle.
  // Get: arg = handle, expect = object number + 1, or 0 for null.
  struct Step { Op op; u32 arg; u32 expect; } steps[] = {
      {Create, 0, 4096},   // slot 0, generation 1
      {Create, 1, 4097},
      {Get, 4096, 1},
      {Get, 4097, 2},
      {Destroy, 4096, 0},
      {Get, 4096, 0},      // released
      {Create, 2, 4098},   // the search starts at the slot handed out last (1)
      {Destroy, 4098, 0},
      {Create, 3, 8194},   // the same slot again, next generation
      {Get, 4098, 0},      // the old handle of the reused slot stays dead
      {Get, 8194, 4},
      {Get, 0, 0},
      {Get, 4095, 0},      // slot 4095 does not exist
      {Get, 0xFFFFFFFFu, 0},
      {Get, 4099, 0},      // unused slot
      {Get, 3, 0},         // generation 0 is never handed out
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "op " << s.op << " arg " << s.arg);
    switch (s.op) {
      case Create: EXPECT_EQ(_sIdManager::create(object(s.arg)), s.expect); break;
      case Destroy: _sIdManager::destroy(s.arg); break;
      case Get: EXPECT_EQ(_sIdManager::get(s.arg), s.expect == 0 ? nullptr : object(s.expect - 1)); break;
    }
  }
  EXPECT_EQ(_sIdManager::getUseCount(), 2u);
  EXPECT_EQ(_sIdManager::getMaxCount(), 4095u);
}

TEST_F(IdManager, FullTableAndRingWrap) {
  for (u32 i = 0; i < kIdSlotCount; ++i) ASSERT_EQ(_sIdManager::create(object(i)), 4096 + i);
  EXPECT_EQ(_sIdManager::getUseCount(), kIdSlotCount);

  // Full: an error result instead of an endless search.
  vud::ULong handle = 1;
  EXPECT_EQ(captureStderr([&] { handle = _sIdManager::create(object(0)); }),
            "[_sIdManager] err: handle table full (4095 in use).\n");
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(_sIdManager::getUseCount(), kIdSlotCount);

  // The last slot handed out was 4094: the search wraps to 0 and finds slot 3.
  _sIdManager::destroy(4096 + 3);
  EXPECT_EQ(_sIdManager::create(object(3)), 3u + 8192);
  _sIdManager::destroy(4096 + 0);
  EXPECT_EQ(_sIdManager::create(object(0)), 8192u);
  EXPECT_EQ(_sIdManager::get(4096 + 3), nullptr);
  EXPECT_EQ(_sIdManager::get(8195), object(3));
  EXPECT_EQ(_sIdManager::get(4096 + 4094), object(4094));
}

TEST_F(IdManager, HandlesThatAreNotLiveReleaseNothing) {
  EXPECT_EQ(_sIdManager::create(object(0)), 4096u);
  _sIdManager::destroy(4096);
  EXPECT_EQ(_sIdManager::create(object(1)), 8192u);  // the slot now holds another object

  const u32 handles[] = {4096, 0, 4095, 0xFFFFFFFFu, 4096 + 7, 8192 + 4096};
  for (u32 h : handles) {
    SCOPED_TRACE(h);
    std::string out = captureStderr([&] { _sIdManager::destroy(h); });
    if (kDebugReports) {
      char expect[96];
      std::snprintf(expect, sizeof expect, "[_sIdManager] err: destroy of a handle not in use (%08x).\n", h);
      EXPECT_EQ(out, expect);
    } else {
      EXPECT_EQ(out, "");
    }
    EXPECT_EQ(_sIdManager::get(8192), object(1));
    EXPECT_EQ(_sIdManager::getUseCount(), 1u);
  }
}

TEST_F(IdManager, NullObjectGetsNoHandle) {
  vud::ULong handle = 1;
  EXPECT_EQ(captureStderr([&] { handle = _sIdManager::create(nullptr); }),
            "[_sIdManager] err: no handle for a null object.\n");
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(_sIdManager::getUseCount(), 0u);
  EXPECT_EQ(_sIdManager::create(object(0)), 4096u);  // slot 0 is still free
}

TEST_F(IdManager, GenerationWrapSkipsHandleZero) {
  g_idUnique_list[0].ulHandle = 0xFFFFF000u;  // the last generation before the wrap
  EXPECT_EQ(_sIdManager::create(object(0)), 0xFFFFF000u);
  _sIdManager::destroy(0xFFFFF000u);
  EXPECT_EQ(_sIdManager::create(object(1)), 4096u);
  EXPECT_EQ(_sIdManager::get(0), nullptr);
}

}  // namespace

}  // namespace id_manager_test
