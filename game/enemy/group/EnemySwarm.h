// Pieces every swarm species shares (the horseflies and the fleas): the
// member list of a group, the one global a swarm manager is reached through,
// and the end of a swarm whose last member dies.
//
//   VRBSwarmMemberList<TFly, TGroup, &TFly::m_pGroup> members;
//   members.pushFront(fly);            // rank 0; fly->m_pGroup is the owner's to set
//   members.rank(fly);                 // index from the front, size() when absent
//   // the list's end nulls every member's m_pGroup: no member keeps a
//   // pointer to a group that is gone, whichever of the two ends first.
//
//   static inline VRBSwarmGlobal<TManager> s_pManager;
//   s_pManager.set(this);  ...  s_pManager.clear(this);   // only while it is this
//
// Main thread only.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/math/Vector.h"

class VRBEnemyBase;

// The members of one group, front (rank 0) to back. Back is the member's
// pointer to its group, which the list nulls for every member it still
// holds when it is released or destroyed.
template <class Member, class Owner, Owner* Member::*Back>
class VRBSwarmMemberList {
 public:
  VRBSwarmMemberList() = default;
  ~VRBSwarmMemberList() { release(); }
  VRBSwarmMemberList(const VRBSwarmMemberList&) = delete;
  VRBSwarmMemberList& operator=(const VRBSwarmMemberList&) = delete;

  void pushFront(Member* m) { m_members.insert(m_members.begin(), m); }
  // Removes the member; nothing when absent. Its back pointer is left alone.
  void remove(const Member* m) {
    auto it = std::find(m_members.begin(), m_members.end(), m);
    if (it != m_members.end()) m_members.erase(it);
  }
  // Index from the front; size() when absent.
  int rank(const Member* m) const {
    return static_cast<int>(std::find(m_members.begin(), m_members.end(), m) - m_members.begin());
  }
  // The member behind / in front of m; null when m is last / first or absent.
  Member* next(const Member* m) const {
    const int r = rank(m);
    return r + 1 < size() ? m_members[static_cast<size_t>(r) + 1] : nullptr;
  }
  Member* prev(const Member* m) const {
    const int r = rank(m);
    return r > 0 && r < size() ? m_members[static_cast<size_t>(r) - 1] : nullptr;
  }
  // Moves m one place toward the front; nothing when it is first or absent.
  void swapPrev(const Member* m) {
    const int r = rank(m);
    if (r > 0 && r < size()) std::swap(m_members[static_cast<size_t>(r)], m_members[static_cast<size_t>(r) - 1]);
  }
  // Every member's back pointer to null, then empty.
  void release() {
    for (Member* m : m_members) m->*Back = nullptr;
    m_members.clear();
  }

  int size() const { return static_cast<int>(m_members.size()); }
  bool empty() const { return m_members.empty(); }
  Member* operator[](int i) const { return m_members[static_cast<size_t>(i)]; }
  // A copy to walk while members may leave the list.
  std::vector<Member*> snapshot() const { return m_members; }
  auto begin() const { return m_members.begin(); }
  auto end() const { return m_members.end(); }

 private:
  std::vector<Member*> m_members;
};

// The one object of a class that everyone reaches through a global: only
// that object may clear it, so an old object going late cannot take the
// global away from a new one.
template <class T>
class VRBSwarmGlobal {
 public:
  operator T*() const { return m_p; }
  T* operator->() const { return m_p; }
  T* get() const { return m_p; }
  void set(T* p) { m_p = p; }
  // Null, when the global still names owner.
  void clear(const T* owner) {
    if (m_p == owner) m_p = nullptr;
  }

 private:
  T* m_p = nullptr;
};

// The last living member of a swarm group is dying: the standard death
// sounds and effect are skipped (begin-death bits 0x41) and the swarm's
// one-shot cue 0x006F0100 and all-dead effect play at pos instead.
void vrbSwarmBeginAllDeath(VRBEnemyBase* enemy, const ov::_sSerial::_sVector3d& pos);
