/*
 * Keeps the window's ranges as a linked list in offset order, splitting a free block on allocation
 * and joining free neighbours again on release. Neighbours in the list are always adjacent in the
 * window, which is what lets a merge simply add sizes.
 */
#include "platform/arcade/lib/bc_shm_list.h"

bcShmBlockList::bcShmBlockList(u32 offset, u32 size) {
  Block* first = new Block{&m_sentinel, &m_sentinel, false, offset, size};
  m_sentinel = Block{first, first, true, 0, 0};
}

bcShmBlockList::~bcShmBlockList() {
  Block* b = m_sentinel.next;
  while (b != &m_sentinel) {
    Block* next = b->next;
    delete b;
    b = next;
  }
}

u32 bcShmBlockList::alloc(u32 size) {
  // Size 100 becomes 112, and 112 becomes 128.
  u32 raised = (size | 15u) + 1u;
  if (raised < size) return 0;  // wrapped: no block is that large
  for (Block* b = m_sentinel.next; b != &m_sentinel; b = b->next) {
    if (b->used || b->size < raised) continue;
    b->used = true;
    if (b->size > raised) {
      Block* rest = new Block{b->next, b, false, b->offset + raised, b->size - raised};
      // The old successor is reached through b->next, so its back link must change before b->next
      // does.
      b->next->previous = rest;
      b->next = rest;
      b->size = raised;
    }
    return b->offset;
  }
  return 0;
}

// Only drops the node; the caller must already have added its size to a neighbour.
void bcShmBlockList::unlinkBlock(Block* block) {
  block->previous->next = block->next;
  block->next->previous = block->previous;
  delete block;
}

bool bcShmBlockList::free(u32 offset) {
  Block* b = m_sentinel.next;
  while (b != &m_sentinel && !(b->used && b->offset == offset)) b = b->next;
  if (b == &m_sentinel) return false;
  b->used = false;
  // The sentinel is marked used, so neither merge walks past it.
  if (!b->next->used) {
    b->size += b->next->size;
    unlinkBlock(b->next);
  }
  // Runs after the forward merge, so b's size already includes the following block and three free
  // ranges become one.
  if (!b->previous->used) {
    Block* previous = b->previous;
    previous->size += b->size;
    unlinkBlock(b);
  }
  return true;
}

std::vector<bcShmBlockList::Block> bcShmBlockList::blocks() const {
  std::vector<Block> out;
  for (const Block* b = m_sentinel.next; b != &m_sentinel; b = b->next) out.push_back(*b);
  return out;
}
