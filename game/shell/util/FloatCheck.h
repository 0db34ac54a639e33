// Float sanity checks of the game code. The NaN checks report each hit on
// the game console ("ERROR:NaN detected. count-<n>") and count it in
// NaNcounter.
//
// Main thread only (the counter is not guarded).
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"

// Non-finite values reported so far.
extern int NaNcounter;

// |x| < 2^-23 (1.1920929e-7).
bool FloatValueIsEPSILON(f32 x);
// |x| < 2^-69 (1.6940659e-21), the cube of the bound above.
bool FloatValueIsEPSILON2(f32 x);
// The exponent bits of x are all ones (NaN or an infinity): counted and
// reported.
bool FloatValueIsNaN(f32 x);
// One of the elements is non-finite; the elements are tested in storage
// order and the first hit alone is reported. False for null.
bool Matrix34ValueIsNan(const ov::_sSerial::_sMatrix34* m);
bool Matrix44ValueIsNan(const ov::_sSerial::_sMatrix44* m);
