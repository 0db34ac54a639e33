/*
 * Checks LZW expansion of arbitrary bytes in two passes: the comparison shared with LZSS, then the
 * direct expander on its own. The second pass needs a right header with method byte 2 and leaves
 * other input to the first.
 */
#include <memory>

#include "base/reflection/StreamAdapterLZW.h"
#include "base/reflection/fuzz/expand_fuzz.h"

// The direct expander, whole and in slices, into a destination of kLimit bytes
// against the plain twin.
static void expandDirect(const unsigned char* data, size_t size) {
  if (size < 4 || data[0] != 'P' || data[1] != 'S' || data[2] != 2) return;
  palvoren::CompressedStreamPlain::Bytes expected;
  palvoren::CompressedStreamPlain::expandLZW(data + 4, static_cast<u32>(size - 4), expected, fuzz::kLimit);
  const u32 n = expected.getSize() < fuzz::kLimit ? expected.getSize() : fuzz::kLimit;
  auto out = std::make_unique<unsigned char[]>(fuzz::kLimit);
  auto expander = std::make_unique<palvoren::LZWDirectExpander>();
  // The same expander is started again for the second slice size, so leftovers of the first round
  // would show as well. The argument of expand is a total, not an increment: 997, then 1994 if the
  // first goal was met exactly.
  for (u32 slice : {fuzz::kLimit, 997u}) {
    expander->start(data + 4, static_cast<u32>(size - 4), out.get(), fuzz::kLimit);
    u32 made = 0;
    while (!expander->finished()) {
      u32 now = expander->expand(made + slice);
      // No progress ends the loop even when the expander does not report that it finished.
      if (now == made) break;
      made = now;
    }
    if (made != n || (n != 0 && std::memcmp(out.get(), expected.data(), n) != 0)) __builtin_trap();
  }
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  fuzz::expandAll<palvoren::StreamAdapterLZW>(data, size, 2, palvoren::CompressedStreamPlain::expandLZW);
  expandDirect(data, size);
  return 0;
}
