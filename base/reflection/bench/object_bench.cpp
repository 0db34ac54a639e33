#include <benchmark/benchmark.h>

#include "base/reflection/bench/BenchLibrary.h"

namespace {

using bench::startLibrary;

// Creation through the class object (allocation, ten initial values,
// postCreate) and destruction through the last unlink.
void BM_CreateDestroyTenFields(benchmark::State& state) {
  startLibrary();
  palvoren::ClassObject* cls = test::Ten::getClassObject();
  for (auto _ : state) {
    palvoren::Object* object = cls->_create();
    benchmark::DoNotOptimize(object);
    object->unlink();
  }
}
BENCHMARK(BM_CreateDestroyTenFields)->Name("create_destroy_10_fields");

void BM_LinkUnlink(benchmark::State& state) {
  startLibrary();
  palvoren::Object* object = test::Ten::getClassObject()->_create();
  for (auto _ : state) {
    object->link();
    benchmark::ClobberMemory();
    object->unlink();
  }
  object->unlink();
}
BENCHMARK(BM_LinkUnlink)->Name("link_unlink");

}  // namespace
