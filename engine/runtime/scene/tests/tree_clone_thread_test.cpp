// Tree copies made as jobs on the engine's worker pool, as the animation
// library makes its per-object copies, while the main thread updates and
// queues another tree on the same database. Built for ThreadSanitizer too.
#include <gtest/gtest.h>

#include <array>
#include <atomic>

#include "base/threads/ThreadPool.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/System.h"
#include "engine/runtime/scene/tests/TreeFixtures.h"

namespace tree_clone_thread_test {

namespace {

using namespace vrtest;
using ov::_sSystem;

// One copy to make: the job record, the tree read and the tree written.
struct CloneJob {
  lumet::JOB job{&run, this, nullptr};
  const _sTree* source = nullptr;
  _sTree copy;
  static void run(void* user, lumet::WorkerThread*) {
    auto* self = static_cast<CloneJob*>(user);
    self->source->clone(&self->copy);
  }
};

std::atomic<int> g_hooked{0};

TEST(TreeCloneOnThePool, CopiesEqualTheirSource) {
  Figure f;
  _sTree source;
  source.initialize(nullptr, f.database(), f.body);
  source.mtxBase = transform(0.5f, 2, 1, 2, 3);
  for (u32 i = 0; i < 5; ++i) *source.getNodeLocalMatrix(i) = transform(0.2f * static_cast<f32>(i), 1, 0, -1, 0);
  source.update();
  _sTree other;  // the main thread's own work meanwhile
  other.initialize(nullptr, f.database(), f.body);

  _sTree::_fpPostInitialize = [](_sTree*) { g_hooked.fetch_add(1); };
  _sSystem::nWorkerThreads = 3;
  ASSERT_TRUE(_sSystem::createThreadPool());
  std::array<CloneJob, 8> jobs;
  for (CloneJob& j : jobs) {
    j.source = &source;
    ASSERT_TRUE(_sSystem::pThreadPool->postJob(&j.job));
  }
  for (int frame = 0; frame < 20; ++frame) {
    *other.getNodeLocalMatrix(2) = transform(0.05f * static_cast<f32>(frame), 1, 0, -1, 0);
    other.update();
  }
  for (CloneJob& j : jobs) _sSystem::pThreadPool->waitJob(&j.job);
  _sSystem::destroyThreadPool();
  _sTree::_fpPostInitialize = nullptr;

  EXPECT_EQ(g_hooked.load(), static_cast<int>(jobs.size()));
  for (CloneJob& j : jobs) expectSameTree(source, j.copy);
  // Each copy draws with its own matrices.
  jobs[0].copy.mtxBase = _sMatrix34::unit;
  jobs[0].copy.update();
  EXPECT_NE(*jobs[0].copy.getNodeWorldMatrix(4), *jobs[1].copy.getNodeWorldMatrix(4));
  EXPECT_EQ(*jobs[1].copy.getNodeWorldMatrix(4), *source.getNodeWorldMatrix(4));
}

}  // namespace

}  // namespace tree_clone_thread_test
