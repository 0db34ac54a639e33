// The background load request: the owner reserves a slot, a worker of the
// engine's pool reads the image into it, and the owner polls the done flag.
#include "anim/AnimRegistryLocal.h"
#include "engine/runtime/System.h"

namespace ixo {

AnimDatabase::LoadObj::LoadObj(const void*, u32, u32) {
  job.callback = &procDeserialize;
  job.user = this;
}

AnimDatabase::LoadObj::~LoadObj() {
  // The worker writes into the request until it has set the done flag.
  lumet::ThreadPool* pool = ov::_sSystem::pThreadPool;
  if (m_bPosted && !isDone() && pool != nullptr) pool->waitJob(&job);
  // A job the pool dropped (its shutdown cancels what is queued) never ran:
  // its reservation is given back.
  if (m_bPosted && !isDone()) releaseMark();
  initialize();
}

void AnimDatabase::LoadObj::initialize() {
  image = nullptr;
  length = 0;
  id = 0;
  result = nullptr;
  done.store(0, std::memory_order_release);
}

void AnimDatabase::LoadObj::set(const void* newImage, u32 newLength, u32 newId) {
  image = newImage;
  length = newLength;
  result = nullptr;
  done.store(0, std::memory_order_release);
  lumet::CriticalLock hold(&registry::lock());
  registry::ensure();
  id = newId != 0 ? newId : searchEmptyID();
  // A filled slot keeps its database (marking it would lose it); the job
  // then answers that database.
  if (registry::inTable(id)) {
    AnimDatabase* empty = nullptr;
    registry::slotOf(id).compare_exchange_strong(empty, loadingMark(), std::memory_order_acq_rel);
  }
}

void AnimDatabase::LoadObj::releaseMark() const {
  lumet::CriticalLock hold(&registry::lock());
  registry::releaseMark(id);
}

bool AnimDatabase::LoadObj::create() {
  lumet::ThreadPool* pool = ov::_sSystem::pThreadPool;
  if (m_bPosted && !isDone() && pool != nullptr && pool->isJobPending(&job)) return false;
  job.callback = &procDeserialize;
  job.user = this;
  job.next = nullptr;
  done.store(0, std::memory_order_release);
  m_bPosted = pool != nullptr && pool->postJob(&job);
  if (!m_bPosted) releaseMark();
  return m_bPosted;
}

void AnimDatabase::LoadObj::procDeserialize(void* argument, lumet::WorkerThread*) {
  auto* request = static_cast<LoadObj*>(argument);
  AnimDatabase* loaded =
      createFromMemory(static_cast<const unsigned char*>(request->image), request->length, request->id);
  if (loaded == nullptr) request->releaseMark();
  request->result = loaded;
  // Last: the owner may destroy the request as soon as it sees the flag.
  request->done.store(1, std::memory_order_release);
}

}  // namespace ixo
