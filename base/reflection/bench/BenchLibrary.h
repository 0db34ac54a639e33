// What the reflection benchmarks share: the library started once for the
// program, and the graph of linked objects they load and save.
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>

#include "base/reflection/System.h"
#include "base/reflection/tests/TestClasses.h"

namespace bench {

// Also fixes the C allocator's thresholds. By default it serves large blocks
// by fresh mappings and hands the top of the heap back to the system, and
// raises both limits only once a large block was freed; a loop that builds
// and frees a few MB would then measure page faults or not depending on what
// ran before it. A long-running program that loads assets is in the second
// state, and so are the benchmarks.
inline void startLibrary() {
  static bool started = [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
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
