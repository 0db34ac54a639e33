// FnkMomServer: the registry of effect module kinds by module id. Five
// buckets (id modulo 5), each a list in registration order. A leaf looks up
// the set-up of each module its list names; an id no kind has gives null.
//
// The server owns its nodes. Main thread only; read when leaves build their
// module chains.
#pragma once

#include "base/platform/Types.h"
#include "layout/kernel/FnkBase.h"
#include "layout/kernel/FnkMomKinds.h"

class FnkMomServer : public _fnkBase {
 public:
  static constexpr u32 kBuckets = 5;

  FnkMomServer();
  ~FnkMomServer() override;

  // Registers the kind whose id getId answers. 0 (nothing registered) for a
  // null set-up or id function, or an id already registered; else 1.
  s32 AttachMomentum(FnkMomSetUp setUp, FnkMomGetId getId);
  // The set-up registered under the id, or null.
  FnkMomSetUp _GetMomentumSetup(u32 id) const;
  // Kinds registered in a bucket, in order (for inspection).
  u32 getBucketSize(u32 bucket) const;

 private:
  struct Node {
    FnkMomSetUp setUp;
    u32 id;
    Node* next;
  };
  Node* m_bucket[kBuckets] = {};
};

// Registers every kind of FNK_MOMENTUM_KINDS into the server, in list order;
// the number accepted.
u32 FnkAttachAllMomentums(FnkMomServer* server);
