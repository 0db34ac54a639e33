// The data instance's asynchronous mode on the engine's thread pool: the
// scene and animation databases of a resource image are read by loaders
// while the main thread keeps polling frame by frame; once every loader has
// finished, registResources fills their slots. Built for ThreadSanitizer.
#include <gtest/gtest.h>

#include <vector>

#include "engine/runtime/System.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/render/QvResource.h"
#include "layout/tests/DataInstanceFixtures.h"
#include "testkit/Wait.h"

namespace data_instance_async_test {

namespace {

using ov::_sSystem;

class LayoutDataAsync : public datatest::SystemSuite {
 protected:
  void SetUp() override {
    SystemSuite::SetUp();
    _sSystem::nWorkerThreads = 2;
    ASSERT_TRUE(_sSystem::createThreadPool());
  }
  void TearDown() override {
    _sSystem::destroyThreadPool();
    SystemSuite::TearDown();
  }
};

TEST_F(LayoutDataAsync, LoadersFillTheSlotsOnceEveryOneHasFinished) {
  datatest::Image data = datatest::fnd("trunk\n  branch\n");
  fnkwriter::FnrDescription r;
  r.slots.push_back({true, 0, datatest::textureChunk("tex")});
  r.slots.push_back({true, 1, datatest::modelChunk("arm")});
  r.slots.push_back({true, 2, datatest::motionChunk("walk", 20)});
  r.slots.push_back({true, 3, datatest::tableChunk("hud")});
  datatest::Image res = datatest::fnr(r);

  FnkDataInst d(data.chunk(), data.size, true);
  ASSERT_EQ(d.AttachResource(res.chunk(), res.size, 0), 1);
  // Built at once: only what no loader reads.
  EXPECT_EQ(d.GetResourceKind(3), FNK_KIND_FONT);
  for (s32 i = 0; i < 3; ++i) EXPECT_EQ(d.GetResourcePtr(i), nullptr) << i;

  u32 frames = 0;
  ASSERT_TRUE(vrtest::waitUntil([&] {
    ++frames;
    return d.isFinished();
  }));
  EXPECT_GE(frames, 1u);
  d.registResources();
  EXPECT_EQ(d.GetResourceKind(0), FNK_KIND_TEXTURE);
  EXPECT_EQ(d.GetResourceKind(1), FNK_KIND_MODEL);
  ASSERT_EQ(d.GetResourceKind(2), FNK_KIND_MOTION);
  EXPECT_EQ(static_cast<QvMotion*>(d.GetResourcePtr(2))->GetMaxMotionFrame(), 20.0f);
  EXPECT_TRUE(static_cast<QvModel*>(d.GetResourcePtr(1))->_pDatabase->isInitialized());
  EXPECT_FALSE(d.isFailed());
}

TEST_F(LayoutDataAsync, WithoutAPoolTheLoadersDoNotStart) {
  _sSystem::destroyThreadPool();
  datatest::Image data = datatest::fnd("trunk\n");
  fnkwriter::FnrDescription r;
  r.slots.push_back({true, 0, datatest::textureChunk("tex")});
  datatest::Image res = datatest::fnr(r);
  FnkDataInst d(data.chunk(), data.size, true);
  d.AttachResource(res.chunk(), res.size, 0);
  EXPECT_FALSE(d.isFinished());
  EXPECT_TRUE(console.contains("the loaders could not start"));
  d.registResources();
  EXPECT_EQ(d.GetResourcePtr(0), nullptr);
}

}  // namespace

}  // namespace data_instance_async_test
