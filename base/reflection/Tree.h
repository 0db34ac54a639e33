// palvoren::Tree: an ordered map whose nodes live in one growable array in
// insertion order and link to each other by index, so the whole tree is one
// allocation and stays valid when the array moves.
//
// The tree is not rebalanced and single nodes are never removed (users mark a
// removed entry in its value). Keys arriving in sorted order therefore make a
// list; users that insert such keys in bulk keep an index of their own.
#pragma once

#include <functional>
#include <type_traits>

#include "base/reflection/Extensible.h"

namespace palvoren {

template <typename K, typename V>
struct _TreeNode {
  s32 left;
  s32 right;
  s32 parent;
  K key;
  V value;
};

// Address order for pointer keys, the key type's operator< otherwise.
struct TreeLess {
  template <typename K>
  bool operator()(const K& a, const K& b) const {
    if constexpr (std::is_pointer_v<K>) {
      return std::less<K>{}(a, b);
    } else {
      return a < b;
    }
  }
};

template <typename K, typename V, typename Less = TreeLess>
class Tree {
 public:
  using Node = _TreeNode<K, V>;

  // Index of the node whose key equals `key`, or -1.
  s32 find(const K& key) const {
    Less less;
    s32 i = root;
    while (i != -1) {
      const Node& node = nodes[static_cast<u32>(i)];
      if (less(key, node.key)) {
        i = node.left;
      } else if (less(node.key, key)) {
        i = node.right;
      } else {
        return i;
      }
    }
    return -1;
  }

  // Adds a node unless an equal key is present. Returns the index of the new
  // node, or -1 when the key was present (or memory ran out).
  s32 insert(const K& key, const V& value) {
    Less less;
    s32 parent = -1;
    bool toLeft = false;
    s32 i = root;
    while (i != -1) {
      const Node& node = nodes[static_cast<u32>(i)];
      if (less(key, node.key)) {
        parent = i;
        toLeft = true;
        i = node.left;
      } else if (less(node.key, key)) {
        parent = i;
        toLeft = false;
        i = node.right;
      } else {
        return -1;
      }
    }
    s32 index = size;
    if (!nodes.append(Node{-1, -1, parent, key, value})) return -1;
    if (parent == -1) {
      root = index;
    } else if (toLeft) {
      nodes[static_cast<u32>(parent)].left = index;
    } else {
      nodes[static_cast<u32>(parent)].right = index;
    }
    ++size;
    return index;
  }

  void clear() {
    root = -1;
    nodes.trunc();
    size = 0;
  }

  s32 getSize() const { return size; }
  s32 getRoot() const { return root; }
  // Nodes by index, 0 to getSize() - 1, in insertion order.
  const Node& getNode(s32 i) const { return nodes[static_cast<u32>(i)]; }
  Node& getNode(s32 i) { return nodes[static_cast<u32>(i)]; }
  const K& getKey(s32 i) const { return getNode(i).key; }
  V& getValue(s32 i) { return getNode(i).value; }
  const V& getValue(s32 i) const { return getNode(i).value; }

 private:
  s32 root = -1;
  Extensible<Node, 64u> nodes;
  s32 size = 0;
};

}  // namespace palvoren
