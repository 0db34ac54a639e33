// What the reflection benchmarks share: the library started once for the
// program, and the graph of linked objects they load and save.
#pragma once

#include <benchmark/benchmark.h>

#include "base/reflection/System.h"
#include "base/reflection/tests/TestClasses.h"

namespace bench {

inline void startLibrary() {
  static bool started = [] {
    palvoren::System::initializeSystem(0, nullptr);
    return true;
  }();
  benchmark::DoNotOptimize(started);
}

// A root holding `count` small nodes in its strong array, each node linking
// the next one by a strong link (forward links). The caller owns the root.
inline test::Derived* makeLinkedGraph(s32 count) {
  auto* root = test::make<test::Derived>();
  root->m_children.setSize(count);
  test::Node* previous = nullptr;
  for (s32 i = 0; i < count; ++i) {
    auto* n = test::make<test::Node>();
    n->m_id = i;
    root->m_children.set(i, n);
    if (previous != nullptr) {
      previous->m_next = n;  // takes the creation reference
    } else {
      n->unlink();
    }
    previous = n;
  }
  return root;
}

}  // namespace bench
