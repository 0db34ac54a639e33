/*
 * Walks the strip once, copying plain indices and degenerate pairs and replacing each join between
 * strips with the restart index.
 */
#include "engine/database/RestartIndex.h"

namespace ov {

namespace _sSerial {

u32 rebuildStripWithRestart(std::span<const u16> in, u16* out) {
  const size_t len = in.size();
  // An entry beyond the input's end never equals another entry.
  auto same = [&](size_t a, size_t b) { return b < len && in[a] == in[b]; };
  u32 n = 0;
  size_t k = 0;
  while (k < len) {
    if (!same(k, k + 1)) {
      out[n++] = in[k];
      k += 1;
      continue;
    }
    const u16 x = in[k];
    if (k + 2 >= len) {
      out[n++] = x;
      out[n++] = x;
      break;
    }
    const u16 y = in[k + 2];
    if (!same(k + 2, k + 3)) {
      out[n++] = x;
      out[n++] = x;
      out[n++] = y;
      k += 3;
      continue;
    }
    const bool triple = same(k + 2, k + 4);
    const bool odd = (k & 1u) != 0;
    out[n++] = x;
    out[n++] = kRestartIndex;
    out[n++] = y;
    // The new strip's first real triangle starts at k + 3 after a pair and k + 4 after a triple;
    // an odd start needs the second Y. 0 1 2 2 3 3 4 5 joins at k = 2, so it starts at 5 and
    // becomes 0 1 2 FFFF 3 3 4 5. With a third 3 it starts at 6, and one 3 is enough.
    if (odd == triple) out[n++] = y;
    k += triple ? 5 : 4;
  }
  return n;
}

}  // namespace _sSerial

}  // namespace ov
