/*
 * Keeps both request chains by relinking the files' own pointers, so only the sentinels are
 * allocated. A file's m_nChain names the chain that holds it; appending requires CHAIN_NONE and
 * unlinking restores it, which keeps a file out of two chains at once. Sorting is deferred:
 * addRequest only notes that the order was broken, and the chain stays in arrival order until sort
 * runs.
 */
#include "base/files/RequestQueue.h"

#include "base/files/File.h"

namespace brevo {

namespace {

bool isStarted(const File* file) {
  const s32 state = file->getState();
  return state == File::STATE_READING || state == File::STATE_DECODING || state == File::STATE_DECODED;
}

}  // namespace

RequestQueue::RequestQueue() : m_pSentinel(File::create()), m_nCount(0), m_bNeedsSort(false) {
  if (m_pSentinel == nullptr) return;
  m_pSentinel->m_nPriority = 0;
  m_pSentinel->m_pNext = m_pSentinel;
  m_pSentinel->m_pPrev = m_pSentinel;
}

RequestQueue::~RequestQueue() {
  if (m_pSentinel == nullptr) return;
  // Files still queued keep no links into a queue that is gone.
  removeAllExceptHead();
  removeRequest();
  m_pSentinel->m_pNext = nullptr;
  m_pSentinel->m_pPrev = nullptr;
  File::destroy(m_pSentinel);
}

File* RequestQueue::getHead() const {
  if (m_pSentinel == nullptr || m_nCount == 0) return nullptr;
  return m_pSentinel->m_pNext;
}

bool RequestQueue::contains(const File* file) const {
  return file != nullptr && file != m_pSentinel && file->m_nChain == File::CHAIN_QUEUE;
}

void RequestQueue::addRequest(File* file) {
  if (file == nullptr || file->m_nChain != File::CHAIN_NONE) return;
  File* tail = m_pSentinel->m_pPrev;
  // While the flag is clear the waiting files are in ascending order, so comparing with the tail
  // is enough: priority 3 behind a tail of 5 asks for a sort, another 5 does not.
  if (m_nCount != 0 && file->m_nPriority < tail->m_nPriority) m_bNeedsSort = true;
  file->m_pPrev = tail;
  file->m_pNext = m_pSentinel;
  tail->m_pNext = file;
  m_pSentinel->m_pPrev = file;
  file->m_nChain = File::CHAIN_QUEUE;
  ++m_nCount;
}

// The sentinel closes the ring, so a queued file has a neighbour on both sides and the ends need
// no special case.
void RequestQueue::unlink(File* file) {
  file->m_pPrev->m_pNext = file->m_pNext;
  file->m_pNext->m_pPrev = file->m_pPrev;
  file->m_pNext = nullptr;
  file->m_pPrev = nullptr;
  file->m_nChain = File::CHAIN_NONE;
  --m_nCount;
}

File* RequestQueue::removeRequest() {
  File* head = getHead();
  if (head != nullptr) unlink(head);
  if (m_nCount == 0) m_bNeedsSort = false;
  return head;
}

void RequestQueue::remove(File* file) {
  if (m_nCount < 2 || !contains(file) || file == getHead()) return;
  unlink(file);
}

void RequestQueue::stopAll() {
  while (File* head = getHead()) {
    head->stop();
    // A head that had not started stays queued after stop.
    if (getHead() == head) removeRequest();
  }
  m_bNeedsSort = false;
}

void RequestQueue::stopAllExceptHead() {
  while (m_nCount > 1) {
    File* file = getHead()->m_pNext;
    file->stop();
    // A waiting file in STATE_OPEN has usually left the queue through stop already; unlinking it
    // twice would follow null links.
    if (file->m_nChain == File::CHAIN_QUEUE) unlink(file);
  }
}

void RequestQueue::removeAllExceptHead() {
  while (m_nCount > 1) unlink(getHead()->m_pNext);
}

void RequestQueue::sort() {
  if (!m_bNeedsSort) return;
  if (m_nCount > 1) {
    File* first = getHead();
    // A started head keeps its place, whatever its priority, and sorting begins behind it.
    if (isStarted(first)) first = first->m_pNext;
    if (first != m_pSentinel && first->m_pNext != m_pSentinel) sortByPriority(m_pSentinel, first);
  }
  m_bNeedsSort = false;
}

// Moves each file in front of the first earlier one with a greater priority: 5, 3, 1 becomes 3, 5,
// 1 and then 1, 3, 5. The strict comparison keeps equal values in arrival order.
void RequestQueue::sortByPriority(File* sentinel, File* first) {
  File* before = first->m_pPrev;  // stays in place: the range begins behind it
  File* current = first;
  while (current != sentinel) {
    // Saved first, because a move rewrites the links of current.
    File* next = current->m_pNext;
    for (File* p = before->m_pNext; p != current; p = p->m_pNext) {
      if (p->m_nPriority > current->m_nPriority) {
        current->m_pPrev->m_pNext = current->m_pNext;
        current->m_pNext->m_pPrev = current->m_pPrev;
        current->m_pPrev = p->m_pPrev;
        current->m_pNext = p;
        p->m_pPrev->m_pNext = current;
        p->m_pPrev = current;
        break;
      }
    }
    current = next;
  }
}

// Unlike the queue, this chain ends in null. m_pLast starts at the sentinel, so append needs no
// empty case; it is initialised from m_pSentinel, which must stay declared before it.
CallbackWaitList::CallbackWaitList() : m_pSentinel(File::create()), m_pLast(m_pSentinel), m_nCount(0) {}

CallbackWaitList::~CallbackWaitList() {
  while (File* file = getFirst()) remove(file);
  File::destroy(m_pSentinel);
}

File* CallbackWaitList::getFirst() const { return m_pSentinel != nullptr ? m_pSentinel->m_pNext : nullptr; }

void CallbackWaitList::append(File* file) {
  if (file == nullptr || file->m_nChain != File::CHAIN_NONE) return;
  m_pLast->m_pNext = file;
  file->m_pPrev = m_pLast;
  file->m_pNext = nullptr;
  file->m_nChain = File::CHAIN_WAIT_LIST;
  m_pLast = file;
  ++m_nCount;
}

void CallbackWaitList::remove(File* file) {
  if (file == nullptr || file->m_nChain != File::CHAIN_WAIT_LIST) return;
  file->m_pPrev->m_pNext = file->m_pNext;
  if (file->m_pNext != nullptr) {
    file->m_pNext->m_pPrev = file->m_pPrev;
  } else {
    // Removing the only file brings m_pLast back to the sentinel.
    m_pLast = file->m_pPrev;
  }
  file->m_pNext = nullptr;
  file->m_pPrev = nullptr;
  file->m_nChain = File::CHAIN_NONE;
  --m_nCount;
}

}  // namespace brevo
