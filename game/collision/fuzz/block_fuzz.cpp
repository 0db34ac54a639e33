// Arbitrary words taken as a collision data block: checked against their
// own length, converted, then queried with every shape in every mode. The
// first twelve words are the query's arguments (end, start, radius, type and
// the double-sided flag), the rest the block. No query may read outside the
// words or report a position or length that is not finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/collision/CollisionData.h"
#include "game/collision/CollisionModule.h"

namespace {

constexpr size_t kArgumentWords = 12;

void expectFinite(int hit) {
  if (hit == 0) return;
  const NLVec p = nlGetColliPos();
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(nlGetColliLength2())) {
    std::abort();
  }
}

// Runs an incremental search to its end; each call must advance.
template <class F>
void drain(const s32* block, size_t records, F next) {
  nlCollisionSearchInit(block);
  size_t calls = 0;
  for (int hit; (hit = next()) != 0;) {
    expectFinite(hit);
    if (++calls > records) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t words = size / 4;
  if (words < kArgumentWords) return 0;
  std::vector<s32> in(words);
  std::memcpy(in.data(), data, words * 4);
  f32 a[kArgumentWords];
  std::memcpy(a, in.data(), sizeof a);
  const NLVec end{a[0], a[1], a[2]}, start{a[3], a[4], a[5]}, point{a[6], a[7], a[8]};
  const f32 radius = a[9];
  const int type = in[10];
  nlSetDoubleSide(in[11] & 1);

  // The block in storage of its own size, so the sanitizer sees any overrun.
  const size_t blockWords = words - kArgumentWords;
  s32* block = static_cast<s32*>(std::malloc(blockWords * 4 + 1));
  std::memcpy(block, in.data() + kArgumentWords, blockWords * 4);
  if (nlCheckColliData(block, blockWords)) {
    VRBCollisionModule::setColliMask(block);
    const size_t records = blockWords;  // more than any block of these words holds
    expectFinite(nlCollisionL(&end, &start, block));
    expectFinite(nlTypeCollisionL(&end, &start, block, type));
    expectFinite(nlCollisionL2(&end, &start, block));
    expectFinite(nlTypeCollisionL2(&end, &start, block, type));
    expectFinite(nlCollisionV(&point, block));
    expectFinite(nlTypeCollisionV(&point, block, type));
    expectFinite(nlCollisionS(&point, radius, block));
    expectFinite(nlTypeCollisionS(&point, radius, block, type));
    // The last hit's polygon (if any) as the remembered one.
    nlCollisionL(&end, &start, block);
    const tagNL_COLLI_PLANE* last = nlGetColliLastPointer();
    expectFinite(nlLastCollisionL(&start, &end, block, last));
    expectFinite(nlLastTypeCollisionL2(&start, &end, block, last, type));
    expectFinite(nlLastCollisionV(&point, nullptr, last));
    expectFinite(nlLastTypeCollisionV(&point, block, last, type));
    drain(block, records, [&] { return nlCollisionLSearchNext(&end, &start); });
    drain(block, records, [&] { return nlTypeCollisionL2SearchNext(&end, &start, type); });
    drain(block, records, [&] { return nlTypeCollisionVSearchNext(&point, type); });
    drain(block, records, [&] { return nlCollisionSSearchNext(&point, radius); });
    drain(block, records, [&] { return nlTypeCollisionCCHSearchNext(&point, radius, type); });
    drain(block, records, [&] { return nlCollisionCCHSearchNext(&point, radius); });
  }
  std::free(block);
  nlCollisionSearchInit(nullptr);
  return 0;
}
