/*
 * Links and unlinks elements by rewriting their neighbours' pointers, with the state field
 * deciding whether an operation applies at all.
 */
#include "game/shell/util/LinkList.h"

acpLinkListManager::acpLinkListManager() : self{0, nullptr, nullptr}, head(nullptr), tail(nullptr), count(0) {}

void acpLinkListManager::init() {
  head = nullptr;
  tail = nullptr;
  count = 0;
}

void acpLinkListManager::add(acpLinkList* link) {
  // Appending a linked element again would make the chain loop back on itself.
  if (link == nullptr || link->state == acpLinkList::STATE_LINKED) return;
  if (head == nullptr) {
    head = link;
    link->prev = nullptr;
  } else {
    tail->next = link;
    link->prev = tail;
  }
  link->state = acpLinkList::STATE_LINKED;
  tail = link;
  link->next = nullptr;
  count += 1;
}

void acpLinkListManager::del(acpLinkList* link) {
  if (link == nullptr || link->state != acpLinkList::STATE_LINKED) return;
  if (head == link) {
    head = link->next;
  } else {
    link->prev->next = link->next;
  }
  if (tail == link) {
    tail = link->prev;
  } else {
    // When the head goes, its null prev passes to the new head, so removing the last element
    // leaves tail null too.
    link->next->prev = link->prev;
  }
  link->state = acpLinkList::STATE_REMOVED;
  link->next = nullptr;
  count -= 1;
}
