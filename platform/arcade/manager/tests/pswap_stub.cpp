// A stand-in for the platform's page-collection library: counts its calls,
// returns a scripted result and records calls that overlapped.
#include <atomic>

namespace {
std::atomic<int> g_calls{0};
std::atomic<int> g_inside{0};
std::atomic<int> g_overlaps{0};
std::atomic<int> g_result{1};
}  // namespace

extern "C" {
__attribute__((visibility("default"))) int pswap_collect(long pages) {
  if (g_inside.fetch_add(1) != 0) g_overlaps.fetch_add(1);
  g_calls.fetch_add(1);
  const int result = pages > 0 ? g_result.load() : 0;
  g_inside.fetch_sub(1);
  return result;
}
__attribute__((visibility("default"))) int pswap_stub_calls() { return g_calls.load(); }
__attribute__((visibility("default"))) int pswap_stub_overlaps() { return g_overlaps.load(); }
__attribute__((visibility("default"))) void pswap_stub_set_result(int result) {
  g_result.store(result);
}
}
