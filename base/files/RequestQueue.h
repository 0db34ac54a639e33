// The two chains of asynchronous requests, both linked through the files'
// own next and previous links (a file is in at most one of them):
//
// brevo::RequestQueue: the requests waiting to be read, a circular doubly
// linked list closed by a sentinel file. The head (the sentinel's next) is
// the request being served; a head still in state open has not started.
// Lower priority values are served first, equal values in arrival order; a
// running head is never pre-empted.
//
// brevo::CallbackWaitList: the requests whose decode job runs on the pool
// and whose completion callback is still due, in arrival order.
//
// Thread rules: main thread only; no locks.
#pragma once

#include "base/platform/Types.h"
#include "base/reflection/Core.h"

namespace brevo {

class File;

class RequestQueue : public palvoren::NonCopyable {
 public:
  RequestQueue();
  virtual ~RequestQueue();
  // False when the sentinel could not be made.
  bool isValid() const { return m_pSentinel != nullptr; }

  // Appends at the tail; a priority value below the tail's asks for a sort.
  void addRequest(File* file);
  // Takes the head off; the former head, or null when empty.
  File* removeRequest();
  // Unlinks a file waiting behind the head; never the head.
  void remove(File* file);
  // Stops every queued request and leaves the queue empty.
  void stopAll();
  // Stops every request behind the head.
  void stopAllExceptHead();
  // Drops every request behind the head.
  void removeAllExceptHead();
  // Sorts the waiting requests by priority when one arrived out of order.
  void sort();
  // Stable insertion sort of the chain from `first` up to the sentinel.
  static void sortByPriority(File* sentinel, File* first);

  File* getHead() const;
  u32 getCount() const { return m_nCount; }
  bool needsSort() const { return m_bNeedsSort; }
  bool contains(const File* file) const;

 private:
  void unlink(File* file);

  File* m_pSentinel;
  u32 m_nCount;
  bool m_bNeedsSort;
};

class CallbackWaitList : public palvoren::NonCopyable {
 public:
  CallbackWaitList();
  virtual ~CallbackWaitList();
  bool isValid() const { return m_pSentinel != nullptr; }

  void append(File* file);
  // Takes a file out; nothing when it is not in the list.
  void remove(File* file);
  File* getFirst() const;
  s32 getCount() const { return m_nCount; }

 private:
  File* m_pSentinel;
  File* m_pLast;
  s32 m_nCount;
};

}  // namespace brevo
