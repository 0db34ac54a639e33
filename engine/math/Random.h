// _sRandom: the one random generator of the whole program, the 32-bit
// Mersenne Twister MT19937 with its published seeding, twist and tempering.
// Every caller draws from the same sequence; which value a caller gets
// depends only on how many draws were made before it.
//
// Thread rule: unlocked by design. The state is shared and a draw reads and
// writes it without synchronisation, so draw from the main thread only.
#pragma once

#include "base/platform/Types.h"

namespace ov {

class _sRandom {
 public:
  // Seeds the sequence. Without a call the first draw seeds it with 5489.
  static void initRandMT(u32 seed);
  // The next output, 0 to 4294967295.
  static u32 getRandMT_U32();
  // The next output y as the float nearest to y / 4294967295: a value in
  // [0, 1], both ends included.
  static f32 getRandMT_F32();

  // The mapping getRandMT_F32 applies: y exactly in double precision times
  // 1 / 4294967295, rounded to the nearest float. 0 gives 0 and each of the
  // 129 largest outputs gives exactly 1.
  static constexpr f32 toUnitFloat(u32 y) { return static_cast<f32>(static_cast<double>(y) * (1.0 / 4294967295.0)); }
};

}  // namespace ov
