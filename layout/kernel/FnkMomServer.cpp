/*
 * Keeps module set-up functions in a small hash table of singly linked lists, filled by
 * FnkAttachAllMomentums and searched by id.
 */
#include "layout/kernel/FnkMomServer.h"

FnkMomServer::FnkMomServer() { flags &= ~(FLAG_FAILED | FLAG_RUNNING); }

FnkMomServer::~FnkMomServer() {
  for (Node*& head : m_bucket) {
    while (head != nullptr) {
      Node* next = head->next;
      delete head;
      head = next;
    }
  }
}

s32 FnkMomServer::AttachMomentum(FnkMomSetUp setUp, FnkMomGetId getId) {
  if (setUp == nullptr || getId == nullptr) return 0;
  const u32 id = getId();
  Node** tail = &m_bucket[id % kBuckets];
  // tail points at the link rather than at a node, so an empty bucket and the end of a list are
  // filled by the same store. Ids 2 and 7 share bucket 2, in that order if 2 came first.
  for (; *tail != nullptr; tail = &(*tail)->next) {
    if ((*tail)->id == id) return 0;
  }
  *tail = new Node{setUp, id, nullptr};
  return 1;
}

FnkMomSetUp FnkMomServer::_GetMomentumSetup(u32 id) const {
  for (const Node* n = m_bucket[id % kBuckets]; n != nullptr; n = n->next) {
    if (n->id == id) return n->setUp;
  }
  return nullptr;
}

u32 FnkMomServer::getBucketSize(u32 bucket) const {
  u32 n = 0;
  // A bucket number out of range starts at null and counts 0.
  for (const Node* node = bucket < kBuckets ? m_bucket[bucket] : nullptr; node != nullptr; node = node->next) ++n;
  return n;
}

u32 FnkAttachAllMomentums(FnkMomServer* server) {
  if (server == nullptr) return 0;
  u32 accepted = 0;
#define FNK_ATTACH_KIND(id, name, family) \
  accepted += static_cast<u32>(server->AttachMomentum(&FnkMomKindBinding<id>::SetUp, &FnkMomKindBinding<id>::GetId));
  FNK_MOMENTUM_KINDS(FNK_ATTACH_KIND)
#undef FNK_ATTACH_KIND
  return accepted;
}
