// lumet::ThreadPool: worker threads taking jobs from one queue, first posted
// first taken; with several workers jobs run in parallel and finish in any
// order.
//
// A job is a JOB record that belongs to the poster (usually embedded in the
// poster's own object). It must stay alive until its callback has returned or
// the job was cancelled; the pool never frees it. Posting allocates nothing.
//
// Thread rules: postJob may be called from any thread, callbacks included.
// initialize, cancel, terminate and the destructor are called by the owner.
// No lock is held while a callback runs. The all-idle event is set whenever
// nothing is queued or running; a thread waiting for it sees the pool drained.
#pragma once

#include "base/platform/Types.h"
#include "base/threads/Event.h"
#include "base/threads/LockObject.h"
#include "base/threads/Thread.h"

namespace lumet {

class WorkerThread;

// callback(user, worker): the worker running the job. A callback may watch
// worker->isValid() (false once the pool terminates), the worker's cancel
// event (set by ThreadPool::cancel while the job runs) and pause with
// worker->sleep().
using JobCallback = void (*)(void* user, WorkerThread* worker);

struct JOB {
  JobCallback callback = nullptr;  // null: the job is only counted
  void* user = nullptr;
  JOB* next = nullptr;  // the pool's link; null whenever the record is not queued
};

// The queue state a pool shares with its workers, all guarded by the
// monitor's lock.
struct JobQueue {
  LockObject monitor;
  s32 running = 0;      // jobs being run at the moment
  s32 liveWorkers = 0;  // workers started and not yet ended
  s32 queued = 0;       // jobs waiting
  bool quit = false;    // tells the workers to end
  Event allIdle{false};
  JOB head;             // sentinel: head.next is the first queued job
  JOB* tail = &head;    // the last queued job, or the sentinel
};

class WorkerThread : public Thread {
 public:
  explicit WorkerThread(JobQueue* queue);
  ~WorkerThread() override;

  // Latching; set by ThreadPool::cancel while this worker runs a job, reset
  // when that job has returned.
  Event* getCancelEvent() { return &m_cancel; }

 protected:
  void procThread() override;

 private:
  friend class ThreadPool;
  JobQueue* m_queue;
  Event m_cancel;
  bool m_busy;          // running a job; guarded by the queue's lock
  const JOB* m_current;  // the job being run, or null; guarded by the queue's lock
};

class ThreadPool {
 public:
  // Idle (all-idle set), no workers.
  ThreadPool();
  // Cancels what is queued, waits for the running jobs, ends the workers.
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Ends any workers running, then starts n. False (with no workers) when n
  // is negative or a worker cannot be started; jobs still queued stay queued.
  bool initialize(s32 n);
  // Appends the job at the tail and wakes the workers. False for a null
  // record and for one that is queued already (posting it twice would loop
  // the queue).
  bool postJob(JOB* job);
  // Drops every queued job (none of them is called back) and signals the
  // running ones through their workers' cancel events.
  void cancel();
  // Ends and deletes the workers, each after the job it is running.
  void terminate();
  // True while the job is queued or its callback runs. A poster waiting for
  // its job uses it to tell a job that cancel dropped (never called back)
  // from one that is still to come.
  bool isJobPending(const JOB* job);
  // Waits until the job is neither queued nor running: its callback has
  // returned, or cancel dropped it. Returns at once for a job the pool does
  // not hold. Never call it from the job's own callback.
  void waitJob(const JOB* job);

  Event* getAllIdleEvent() { return &m_queue.allIdle; }
  s32 getWorkerCount() const { return m_workerCount; }

 private:
  bool isPendingLocked(const JOB* job) const;

  s32 m_workerCount;
  WorkerThread** m_workers;  // m_workerCount entries, owned; null when none
  JobQueue m_queue;
};

}  // namespace lumet
