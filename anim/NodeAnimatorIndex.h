// The animator an animation binds to an engine node, found by the node's
// address in constant time: the cross-fade asks it once per bone and blend
// entry every frame, so its cost must not grow with the bone count.
//
// An open-addressed table of (node, animator) pairs, kept at most half full;
// it grows (allocating) only while animators are bound, never on a lookup.
// The first animator put for a node stays, as a map's emplace keeps it.
// Lookups read only and may run from any thread once binding is over.
#pragma once

#include <cstdint>
#include <vector>

#include "base/platform/Types.h"

namespace ov {
class _sNode;
}  // namespace ov

namespace ixo {

template <typename Animator>
class NodeAnimatorIndex {
 public:
  // Puts `animator` for `node` unless the node has one; a null node is not
  // kept.
  void emplace(const ov::_sNode* node, Animator* animator) {
    if (node == nullptr) return;
    if ((_count + 1) * 2 > _slots.size()) grow();
    Slot& slot = _slots[place(node)];
    if (slot.node != nullptr) return;
    slot = {node, animator};
    ++_count;
  }
  // The node's animator, or null.
  Animator* find(const ov::_sNode* node) const {
    if (_count == 0 || node == nullptr) return nullptr;
    return _slots[place(node)].animator;
  }
  bool empty() const { return _count == 0; }
  size_t size() const { return _count; }

 private:
  struct Slot {
    const ov::_sNode* node = nullptr;
    Animator* animator = nullptr;
  };

  // The slot that holds `node`, or the empty slot where it would go.
  size_t place(const ov::_sNode* node) const {
    const size_t mask = _slots.size() - 1;
    // Fibonacci hashing of the address: nodes sit at least 8 bytes apart.
    size_t i = static_cast<size_t>((reinterpret_cast<std::uintptr_t>(node) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    while (_slots[i].node != nullptr && _slots[i].node != node) i = (i + 1) & mask;
    return i;
  }
  void grow() {
    std::vector<Slot> old;
    old.swap(_slots);
    _slots.assign(old.empty() ? 16 : old.size() * 2, Slot{});
    for (const Slot& s : old) {
      if (s.node != nullptr) _slots[place(s.node)] = s;
    }
  }

  std::vector<Slot> _slots;  // a power of two in size, or empty
  size_t _count = 0;
};

}  // namespace ixo
