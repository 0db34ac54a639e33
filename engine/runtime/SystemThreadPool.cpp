// The engine's worker pool.
#include <new>

#include "base/platform/Platform.h"
#include "base/threads/ThreadPool.h"
#include "engine/runtime/System.h"

namespace ov {

bool _sSystem::createThreadPool() {
  if (pThreadPool != nullptr) {
    return false;
  }
  void* memory = vud::Platform::raw_malloc(sizeof(lumet::ThreadPool));
  if (memory == nullptr) {
    return false;
  }
  pThreadPool = new (memory) lumet::ThreadPool;
  return pThreadPool->initialize(nWorkerThreads);
}

void _sSystem::destroyThreadPool() {
  if (pThreadPool == nullptr) {
    return;
  }
  // No job may run once terminate has passed this step.
  pThreadPool->cancel();
  pThreadPool->getAllIdleEvent()->wait(-1);
  pThreadPool->terminate();
  pThreadPool->~ThreadPool();
  vud::Platform::raw_free(pThreadPool);
  pThreadPool = nullptr;
}

}  // namespace ov
