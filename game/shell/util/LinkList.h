// acpLinkList / acpLinkListManager: the game's intrusive doubly linked list.
//
// The link lives inside the listed object (as a base or a member) and the
// list head stores nothing of its own: both operations are constant time and
// allocate nothing. A walk starts at `head` and follows `next`; it visits the
// elements in the order they were added, oldest first. A walk that may remove
// the element it stands on reads `next` first, because del() clears it.
//
// The head owns nothing: destroying it neither unlinks nor frees the
// elements; every owner removes its element before destroying it. An element
// is in at most one list at a time, and its state says only whether it is in
// one; passing del() an element of another list is a caller error the list
// cannot see.
//
// Main thread only; nothing is locked.
#pragma once

#include "base/platform/Types.h"

struct acpLinkList {
  enum : s32 { STATE_FRESH = 0, STATE_LINKED = 1, STATE_REMOVED = 2 };

  // Written by the owner's constructor: fresh, no neighbours.
  void initLink() {
    state = STATE_FRESH;
    prev = nullptr;
    next = nullptr;
  }

  s32 state;
  acpLinkList* prev;  // toward the head (older); null at the head
  acpLinkList* next;  // toward the tail (newer); null at the tail
};

class acpLinkListManager {
 public:
  acpLinkListManager();
  ~acpLinkListManager() = default;

  // Empties the head; the former members are not touched and stay marked
  // linked, so they must not be passed to del() of this list afterwards.
  void init();
  // Appends the element at the tail; an element that is linked already stays
  // where it is.
  void add(acpLinkList* link);
  // Removes the element if it is linked (its prev keeps its old value, next
  // becomes null); a fresh or removed element is left alone.
  void del(acpLinkList* link);

  acpLinkList self;   // zeroed, used by no operation
  acpLinkList* head;  // oldest element, null when empty
  acpLinkList* tail;  // newest element, null when empty
  s32 count;
};
