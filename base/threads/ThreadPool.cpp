#include "base/threads/ThreadPool.h"

#include <new>

#include "base/platform/Platform.h"

namespace lumet {

WorkerThread::WorkerThread(JobQueue* queue)
    : m_queue(queue), m_cancel(false), m_busy(false), m_current(nullptr) {}

// procThread uses the queue and the cancel event: the thread must end before
// this object stops being a WorkerThread.
WorkerThread::~WorkerThread() { stop(); }

void WorkerThread::procThread() {
  JobQueue& q = *m_queue;
  CriticalSection* lock = q.monitor.getLock();
  while (isValid()) {
    JOB* job = nullptr;
    {
      CriticalLock guard(lock);
      while (!q.quit && q.queued == 0) q.monitor.wait(-1);
      if (q.quit) break;
      job = q.head.next;
      if (job == nullptr) break;
      q.head.next = job->next;
      job->next = nullptr;
      if (--q.queued == 0) {
        q.head.next = nullptr;
        q.tail = &q.head;
      }
      ++q.running;
      m_busy = true;
      m_current = job;
    }

    if (job->callback != nullptr) job->callback(job->user, this);

    CriticalLock guard(lock);
    // Reset under the pool's lock, where cancel looks at m_busy: a cancel
    // meant for this job can never leak into the next one.
    m_cancel.reset();
    m_busy = false;
    m_current = nullptr;
    if (--q.running == 0 && q.queued == 0) q.allIdle.set();
    q.monitor.notifyAll();
  }
  CriticalLock guard(lock);
  --q.liveWorkers;
  q.monitor.notifyAll();
}

ThreadPool::ThreadPool() : m_workerCount(0), m_workers(nullptr) { m_queue.allIdle.set(); }

ThreadPool::~ThreadPool() {
  cancel();
  m_queue.allIdle.wait(-1);
  terminate();
}

bool ThreadPool::initialize(s32 n) {
  terminate();
  if (n < 0) return false;
  if (n == 0) return true;
  m_workers = static_cast<WorkerThread**>(
      vud::Platform::raw_malloc(sizeof(WorkerThread*) * static_cast<size_t>(n)));
  if (m_workers == nullptr) return false;

  for (s32 i = 0; i < n; ++i) {
    WorkerThread* worker = new WorkerThread(&m_queue);
    if (worker == nullptr || !worker->create()) {
      delete worker;
      m_workerCount = i;  // the ones that run
      terminate();
      return false;
    }
    CriticalLock guard(m_queue.monitor.getLock());
    ++m_queue.liveWorkers;
    m_workers[i] = worker;
  }
  m_workerCount = n;
  return true;
}

bool ThreadPool::postJob(JOB* job) {
  if (job == nullptr) return false;
  CriticalLock guard(m_queue.monitor.getLock());
  if (job->next != nullptr || job == m_queue.tail) return false;
  m_queue.tail->next = job;
  m_queue.tail = job;
  ++m_queue.queued;
  m_queue.allIdle.reset();
  m_queue.monitor.notifyAll();
  return true;
}

void ThreadPool::cancel() {
  CriticalLock guard(m_queue.monitor.getLock());
  // Unlinked one by one so that each dropped record may be posted again.
  JOB* job = m_queue.head.next;
  while (job != nullptr) {
    JOB* next = job->next;
    job->next = nullptr;
    job = next;
  }
  m_queue.queued = 0;
  m_queue.head.next = nullptr;
  m_queue.tail = &m_queue.head;
  if (m_queue.running == 0) m_queue.allIdle.set();
  // Only the workers running a job are told: an idle worker's flag would
  // otherwise cancel the next job it takes, posted after this call.
  for (s32 i = 0; i < m_workerCount; ++i) {
    if (m_workers[i]->m_busy) m_workers[i]->m_cancel.set();
  }
  // Wakes the threads waiting for a job that was just dropped.
  m_queue.monitor.notifyAll();
}

bool ThreadPool::isPendingLocked(const JOB* job) const {
  if (job->next != nullptr || job == m_queue.tail) return true;
  for (s32 i = 0; i < m_workerCount; ++i) {
    if (m_workers[i]->m_current == job) return true;
  }
  return false;
}

bool ThreadPool::isJobPending(const JOB* job) {
  if (job == nullptr) return false;
  CriticalLock guard(m_queue.monitor.getLock());
  return isPendingLocked(job);
}

void ThreadPool::waitJob(const JOB* job) {
  if (job == nullptr) return;
  CriticalLock guard(m_queue.monitor.getLock());
  // Every worker notifies the monitor when a job of its ends, cancel when it
  // drops the queue.
  while (isPendingLocked(job)) m_queue.monitor.wait(-1);
}

void ThreadPool::terminate() {
  if (m_workers == nullptr) return;
  {
    CriticalLock guard(m_queue.monitor.getLock());
    m_queue.quit = true;
    m_queue.monitor.notifyAll();
  }
  for (s32 i = 0; i < m_workerCount; ++i) {
    m_workers[i]->stop();
    delete m_workers[i];
  }
  vud::Platform::raw_free(m_workers);
  m_workers = nullptr;
  m_workerCount = 0;
  CriticalLock guard(m_queue.monitor.getLock());
  m_queue.quit = false;
}

}  // namespace lumet
