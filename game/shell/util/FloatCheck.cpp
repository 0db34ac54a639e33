/*
 * Tests floats for closeness to zero and for an all-ones exponent, extending the second test to
 * matrices and recording hits in NaNcounter and on the debug console.
 */
#include "game/shell/util/FloatCheck.h"

#include <cmath>
#include <cstring>

#include "game/shell/debug/Console.h"

int NaNcounter = 0;

namespace {

constexpr f32 kEpsilon = 1.1920929e-7f;
constexpr f32 kEpsilon2 = 1.6940659e-21f;

template <int Rows>
bool anyNaN(const f32 (&m)[Rows][4]) {
  for (const auto& row : m) {
    for (f32 v : row) {
      // Stopping at the first hit means one matrix adds at most one to the count.
      if (FloatValueIsNaN(v)) return true;
    }
  }
  return false;
}

}  // namespace

bool FloatValueIsEPSILON(f32 x) { return std::fabs(x) < kEpsilon; }

bool FloatValueIsEPSILON2(f32 x) { return std::fabs(x) < kEpsilon2; }

bool FloatValueIsNaN(f32 x) {
  u32 bits;
  std::memcpy(&bits, &x, sizeof bits);
  // Infinities have this exponent too, so they are counted and reported like NaN.
  if ((bits & 0x7F800000u) != 0x7F800000u) return false;
  ++NaNcounter;
  g_dbgConsole.errPrintf("NaN detected. count-%d\n", NaNcounter);
  return true;
}

bool Matrix34ValueIsNan(const ov::_sSerial::_sMatrix34* m) { return m != nullptr && anyNaN(m->m); }

bool Matrix44ValueIsNan(const ov::_sSerial::_sMatrix44* m) { return m != nullptr && anyNaN(m->m); }
