/*
 * Keeps one block of 624 state words shared by all callers and hands them out one by one, each
 * tempered on the way out. When the block is used up, next() rebuilds it in place before drawing
 * again.
 */
#include "engine/math/Random.h"

namespace ov {

namespace {

constexpr int N = 624;
constexpr int M = 397;
constexpr u32 kUpperMask = 0x80000000u;
constexpr u32 kLowerMask = 0x7fffffffu;
constexpr u32 mag01[2] = {0u, 0x9908b0dfu};
// Above N, so the one test mti >= N catches both an unseeded and a used-up block.
constexpr s32 kNeverSeeded = N + 1;

constinit u32 mt[N] = {};
constinit s32 mti = kNeverSeeded;

u32 twistWord(u32 upper, u32 lower, u32 far) {
  const u32 y = (upper & kUpperMask) | (lower & kLowerMask);
  return far ^ (y >> 1) ^ mag01[y & 1u];
}

void regenerate() {
  int k = 0;
  for (; k < N - M; ++k) mt[k] = twistWord(mt[k], mt[k + 1], mt[k + M]);
  // From k = 227 on, the far word is mt[k - 227], already renewed by this pass, so k must ascend.
  for (; k < N - 1; ++k) mt[k] = twistWord(mt[k], mt[k + 1], mt[k + (M - N)]);
  mt[N - 1] = twistWord(mt[N - 1], mt[0], mt[M - 1]);
  mti = 0;
}

u32 next() {
  if (mti >= N) {
    if (mti == kNeverSeeded) _sRandom::initRandMT(5489u);
    regenerate();
  }
  u32 y = mt[mti++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  return y;
}

}  // namespace

void _sRandom::initRandMT(u32 seed) {
  mt[0] = seed;
  for (int i = 1; i < N; ++i) mt[i] = 1812433253u * (mt[i - 1] ^ (mt[i - 1] >> 30)) + static_cast<u32>(i);
  mti = N;
}

u32 _sRandom::getRandMT_U32() { return next(); }

f32 _sRandom::getRandMT_F32() { return toUnitFloat(next()); }

}  // namespace ov
