#include "game/shell/Counter.h"

#include <cstdint>

bool mtrCounter::gPause = false;
f32 mtrCounter::gInter = 1.0f;
f32 mtrCounter::gDT = 1.0f / 60.0f;

mtrCounter::mtrCounter(f32 minimum, f32 maximum, f32 value)
    : m_fValue(0.0f), m_fPrev(0.0f), m_iValue(0), m_fMin(minimum), m_fMax(maximum) {
  set(value);
}

void mtrCounter::store(f32 v) {
  // The minimum first, then the maximum: with a reversed range the maximum wins.
  if (v < m_fMin) v = m_fMin;
  if (v > m_fMax) v = m_fMax;
  m_fValue = v;
  // Truncated toward zero; a range wider than an int saturates instead of
  // leaving the conversion undefined.
  if (!(v == v)) {
    m_iValue = 0;
  } else if (v >= 2147483648.0f) {
    m_iValue = INT32_MAX;
  } else if (v < -2147483648.0f) {
    m_iValue = INT32_MIN;
  } else {
    m_iValue = static_cast<s32>(v);
  }
}

void mtrCounter::set(f32 v) {
  m_fPrev = v;
  store(v);
}

void mtrCounter::add(f32 d) {
  if (gPause) return;
  m_fPrev = m_fValue;
  store(m_fValue + d * gInter);
}

void mtrCounter::addFrame(f32 d) {
  if (gPause) return;
  m_fPrev = m_fValue;
  store(m_fValue + d);
}

void mtrCounter::mul(f32 f) {
  if (gPause) return;
  m_fPrev = m_fValue * f;
  store(m_fValue * f);
}

bool mtrCounter::check(f32 t) const {
  return m_fValue == t || (m_fPrev < t && t <= m_fValue) || (m_fValue <= t && t < m_fPrev);
}

bool mtrCounter::blink(u32 period, u32 on) const {
  if (period == 0) return false;
  return static_cast<u32>(m_iValue) % period < on;
}
