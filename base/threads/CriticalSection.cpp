/*
 * Builds a recursive lock that knows its holder on top of a POSIX mutex, plus a scoped guard that
 * gives back what it took. The mutex does the blocking; the owner, flag and entry count are
 * changed only while it is held, which lets leave turn away other threads.
 */
#include "base/threads/CriticalSection.h"

namespace lumet {
namespace platform {

LockObject::LockObject() {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&m_mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
}

LockObject::~LockObject() { pthread_mutex_destroy(&m_mutex); }

void LockObject::lock() { pthread_mutex_lock(&m_mutex); }

void LockObject::unlock() { pthread_mutex_unlock(&m_mutex); }

bool LockObject::tryLock() { return pthread_mutex_trylock(&m_mutex) == 0; }

}  // namespace platform

CriticalSection::CriticalSection() : m_owner(pthread_t{}), m_locked(false), m_entryCount(0) {}

CriticalSection::~CriticalSection() = default;

void CriticalSection::enter() {
  m_mutex.lock();
  ++m_entryCount;
  m_owner.store(pthread_self(), std::memory_order_relaxed);
  m_locked.store(true, std::memory_order_release);
}

void CriticalSection::leave() {
  // The owner is only trusted while the section is locked, and only the
  // holder itself can see its own id there.
  if (!isLockedByThisThread()) return;
  // After two enters the first leave only lowers the count to 1. The flag falls before the last
  // unlock, since clearing it later could wipe the next holder's.
  if (--m_entryCount == 0) m_locked.store(false, std::memory_order_release);
  m_mutex.unlock();
}

bool CriticalSection::isLockedByThisThread() const {
  return m_locked.load(std::memory_order_acquire) &&
         pthread_equal(m_owner.load(std::memory_order_relaxed), pthread_self()) != 0;
}

int CriticalSection::waitCondition(pthread_cond_t* condition, const timespec* deadline) {
  // The wait releases the mutex, so a thread entering meanwhile must start from a count of 0, or
  // its last leave would not clear the flag.
  const s32 entries = m_entryCount;
  m_entryCount = 0;
  m_locked.store(false, std::memory_order_release);
  const int result = deadline != nullptr
                         ? pthread_cond_timedwait(condition, &m_mutex.m_mutex, deadline)
                         : pthread_cond_wait(condition, &m_mutex.m_mutex);
  m_entryCount = entries;
  m_owner.store(pthread_self(), std::memory_order_relaxed);
  m_locked.store(true, std::memory_order_release);
  return result;
}

CriticalLock::CriticalLock(CriticalSection* section) : m_section(section), m_count(0) { enter(); }

// Entries already given back through leave are no longer in m_count, so none is undone twice.
CriticalLock::~CriticalLock() {
  while (m_count > 0) leave();
}

void CriticalLock::enter() {
  if (m_section == nullptr) return;
  m_section->enter();
  ++m_count;
}

void CriticalLock::leave() {
  if (m_section == nullptr || m_count <= 0) return;
  m_section->leave();
  --m_count;
}

}  // namespace lumet
