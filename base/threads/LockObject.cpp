#include "base/threads/LockObject.h"

namespace lumet {

bool isSameThread(const THREAD_ID& a, const THREAD_ID& b) {
  return a.valid && b.valid && pthread_equal(a.id, b.id) != 0;
}

THREAD_ID currentThreadID() { return THREAD_ID{pthread_self(), true}; }

LockObject::LockObject() : m_tail(&m_head), m_entryCount(0) {}

LockObject::~LockObject() {
  WaitItem* item = m_head.next;
  while (item != nullptr) {
    WaitItem* next = item->next;
    delete item;
    item = next;
  }
}

bool LockObject::wait(s32 ms) {
  // Waiting without the lock would race on the list; leaving a lock the
  // caller does not hold is impossible anyway.
  if (!m_lock.isLockedByThisThread()) return false;
  WaitItem* item = new WaitItem;
  if (item == nullptr) return false;
  const THREAD_ID self = currentThreadID();
  item->thread = self;
  m_tail->next = item;
  m_tail = item;
  ++m_entryCount;

  m_lock.leave();
  const bool notified = item->event.wait(ms);
  m_lock.enter();
  deleteWaitItemsByThreadID(self);
  return notified;
}

void LockObject::notify() {
  CriticalLock guard(&m_lock);
  // An entry stays in the list until its thread has woken and removed it;
  // skipping the ones already notified makes a second notify wake a second
  // waiter instead of nobody.
  for (WaitItem* item = m_head.next; item != nullptr; item = item->next) {
    if (!item->event.isSignal()) {
      item->event.set();
      return;
    }
  }
}

void LockObject::notifyAll() {
  CriticalLock guard(&m_lock);
  for (WaitItem* item = m_head.next; item != nullptr; item = item->next) item->event.set();
}

void LockObject::notifyWaitItemsByThreadID(const THREAD_ID& thread) {
  CriticalLock guard(&m_lock);
  for (WaitItem* item = m_head.next; item != nullptr; item = item->next) {
    if (isSameThread(item->thread, thread)) item->event.set();
  }
}

void LockObject::deleteWaitItemsByThreadID(const THREAD_ID& thread) {
  CriticalLock guard(&m_lock);
  WaitItem* previous = &m_head;
  while (WaitItem* item = previous->next) {
    if (isSameThread(item->thread, thread)) {
      previous->next = item->next;
      if (m_tail == item) m_tail = previous;
      --m_entryCount;
      delete item;
    } else {
      previous = item;
    }
  }
}

}  // namespace lumet
