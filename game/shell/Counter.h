// mtrCounter: the frame counter every loop carries.
//
// A float value kept within [minimum, maximum], the value of the step before
// (for crossing tests) and the value truncated toward zero. Loops count
// frames with it in the range -999999 .. 999999, which is also the range a
// default-constructed counter gets.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"

class mtrCounter {
 public:
  static constexpr f32 kDefaultRange = 999999.0f;

  // While gPause is set, add, addFrame and mul do nothing. gInter is the step
  // multiplier of add; gDT the frame time, read by nothing.
  static bool gPause;
  static f32 gInter;
  static f32 gDT;

  mtrCounter() : mtrCounter(-kDefaultRange, kDefaultRange, 0.0f) {}
  mtrCounter(f32 minimum, f32 maximum, f32 value);

  // Sets the range; the value is left as it is until the next change.
  void setRange(f32 minimum, f32 maximum) {
    m_fMin = minimum;
    m_fMax = maximum;
  }

  // previous = v; value = v clamped.
  void set(f32 v);
  // previous = value; value = clamp(value + d * gInter).
  void add(f32 d);
  // previous = value; value = clamp(value + d).
  void addFrame(f32 d);
  // previous = value * f, unclamped; value = clamp(value * f).
  void mul(f32 f);
  // True when the last step reached or passed t, going up or down.
  bool check(f32 t) const;
  // (integer value mod period) < on, unsigned; false for a period of 0.
  bool blink(u32 period, u32 on) const;

  f32 get() const { return m_fValue; }
  f32 getPrev() const { return m_fPrev; }
  s32 getInt() const { return m_iValue; }
  f32 getMin() const { return m_fMin; }
  f32 getMax() const { return m_fMax; }

 private:
  void store(f32 v);

  f32 m_fValue;
  f32 m_fPrev;
  s32 m_iValue;
  f32 m_fMin;
  f32 m_fMax;
};
