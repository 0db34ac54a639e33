/*
 * Supplies the arithmetic that a particle goes through from birth to death. An emitter area and a
 * velocity mode give the starting state, then step functions move the particle, test its life and
 * advance its pattern and size. The colour, size and pattern tracks are filled once by read or
 * setUp, which must succeed before they are evaluated. After that they are only read, and each
 * particle carries its own times. The camera helpers look up the current camera on each call and
 * have a fallback when there is none.
 */
#include "layout/modules/FnmParticleFamily.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/math/Random.h"
#include "engine/runtime/Camera.h"
#include "layout/kernel/FnkMomLib.h"
#include "layout/modules/FnmCommon.h"
#include "layout/modules/FnmTexture.h"
#include "layout/render/QvCamera.h"
#include "layout/render/QvEnv.h"

namespace {

// Copies the bits of a layout word into a float. It is a reinterpretation, not a numeric
// conversion, and memcpy keeps it within the aliasing rules.
f32 wordF(const u32* w, u32 i) {
  f32 v;
  std::memcpy(&v, &w[i], sizeof v);
  return v;
}

// Either pointer on the way may be null, and both cases end as null, so callers need a single
// test.
const ov::_sCamera* currentCamera() {
  const QvCamera* camera = g_pEnv != nullptr ? g_pEnv->_pCurrentCamera : nullptr;
  return camera != nullptr ? camera->_pCamera : nullptr;
}

KfVector add(const KfVector& a, const KfVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, 0.0f}; }
KfVector scaled(const KfVector& a, f32 k) { return {a.x * k, a.y * k, a.z * k, 0.0f}; }

}  // namespace

// Takes a table entry even when both bounds are equal, unlike _fnmBetween, so the table position
// advances the same way for fixed and varying ranges.
f32 _fnmTableBetween(f32 a, f32 b) { return a + (b - a) * _fnkGetEasyRndFloatAuto(); }

f32 _fnmBetween(f32 a, f32 b) {
  if (std::fabs(b - a) < kFnmParticleEpsilon) return a;
  return a + (b - a) * ov::_sRandom::getRandMT_F32();
}

f32 _fnmSignRandom() { return 2.0f * ov::_sRandom::getRandMT_F32() - 1.0f; }

KfVector _fnmTableVector(const f32 range[3][2]) {
  KfVector v{};
  v.x = _fnmTableBetween(range[0][0], range[0][1]);
  v.y = _fnmTableBetween(range[1][0], range[1][1]);
  v.z = _fnmTableBetween(range[2][0], range[2][1]);
  return v;
}

ov::_sSerial::_sColor8 _fnmColour8(u32 argb) {
  // Each cast keeps the low byte of the shifted word: 0x80FF4020 becomes FF, 40, 20 and then 80,
  // with alpha moved from the front to the end.
  return {static_cast<u8>(argb >> 16), static_cast<u8>(argb >> 8), static_cast<u8>(argb), static_cast<u8>(argb >> 24)};
}

KfVector _fnmUnitOr(const KfVector& v, const KfVector& fallback) {
  const f32 d = _fnmDot(v, v);
  // Written as a negated comparison so that a NaN length also takes the fallback, which is
  // returned as given, without being normalised.
  if (!(d > kFnmParticleEpsilon)) return fallback;
  return scaled(v, 1.0f / std::sqrt(d));
}

KfVector _fnmCross(const KfVector& a, const KfVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

bool _fnmCameraEyeTarget(KfVector* eye, KfVector* target) {
  const ov::_sCamera* camera = currentCamera();
  if (camera == nullptr) return false;
  *eye = {camera->vPosition.x, camera->vPosition.y, camera->vPosition.z, 0.0f};
  *target = {camera->vTarget.x, camera->vTarget.y, camera->vTarget.z, 0.0f};
  return true;
}

KfVector FnmEmitter::basePoint() const {
  KfVector eye, target;
  if (!cameraRelative || !_fnmCameraEyeTarget(&eye, &target)) return {base.x, base.y, base.z, 0.0f};
  // For an eye at (0, 0, 10) looking at the origin, d is (0, 0, -1) and r is (1, 0, 0). A base of
  // (1, 2, 3) then lands at (1, 2, 13), so a positive z lies behind the eye.
  const KfVector d = _fnmUnitOr({target.x - eye.x, target.y - eye.y, target.z - eye.z, 0.0f}, kFnmUp);
  // Looking straight up or down leaves no cross product with the up vector. The right axis then
  // becomes the up vector itself, and base.x moves the point vertically.
  const KfVector r = _fnmUnitOr(_fnmCross(d, kFnmUp), kFnmUp);
  return {eye.x + r.x * base.x - d.x * base.z, eye.y + r.y * base.x + base.y - d.y * base.z,
          eye.z + r.z * base.x - d.z * base.z, 0.0f};
}

KfVector FnmEmitter::sample(const KfVector& at) const {
  switch (area) {
    case FNM_EMITTER_SPHERE_SURFACE: {
      KfVector d;
      d.x = _fnmSignRandom();
      d.y = _fnmSignRandom();
      d.z = _fnmSignRandom();
      d.w = 0.0f;
      ZvVectorUnit(&d, &d);
      return add(at, scaled(d, radius));
    }
    case FNM_EMITTER_BOX_VOLUME: {
      KfVector p{};
      p.x = _fnmBetween(at.x - box.x * 0.5f, at.x + box.x * 0.5f);
      p.y = _fnmBetween(at.y - box.y * 0.5f, at.y + box.y * 0.5f);
      p.z = _fnmBetween(at.z - box.z * 0.5f, at.z + box.z * 0.5f);
      return p;
    }
    case FNM_EMITTER_BOX_SURFACE: {
      // The face number holds axis and side: face / 2 is the fixed axis, and an odd face is the
      // low side. Face 5 fixes z at its minimum, face 0 fixes x at its maximum. Only the two other
      // axes are then drawn.
      const u32 face = ov::_sRandom::getRandMT_U32() % 6;
      const f32 lo[3] = {at.x - box.x * 0.5f, at.y - box.y * 0.5f, at.z - box.z * 0.5f};
      const f32 hi[3] = {at.x + box.x * 0.5f, at.y + box.y * 0.5f, at.z + box.z * 0.5f};
      const u32 fixed = face / 2;
      f32 p[3];
      for (u32 a = 0; a < 3; ++a) p[a] = a == fixed ? ((face & 1) == 0 ? hi[a] : lo[a]) : _fnmBetween(lo[a], hi[a]);
      return {p[0], p[1], p[2], 0.0f};
    }
    default: {
      // The distance is drawn before the direction, and a radius of 0 takes no draw for it. It is
      // uniform along the radius, so births are denser towards the centre.
      const f32 distance = _fnmBetween(0.0f, radius);
      KfVector d;
      d.x = _fnmSignRandom();
      d.y = _fnmSignRandom();
      d.z = _fnmSignRandom();
      d.w = 0.0f;
      return add(at, scaled(_fnmUnitOr(d, kFnmUp), distance));
    }
  }
}

// Position uses the velocity just updated. From rest, an acceleration of 2 over a step of 1
// already moves the particle by 2. Swapping the two halves would change every trajectory.
void _fnmParticleMove(KfVector* position, KfVector* velocity, const KfVector& acceleration, f32 step) {
  velocity->x += acceleration.x * step;
  velocity->y += acceleration.y * step;
  velocity->z += acceleration.z * step;
  position->x += velocity->x * step;
  position->y += velocity->y * step;
  position->z += velocity->z * step;
}

// Only the time mode writes to life; in the speed modes it is a fixed limit. Meeting the limit
// exactly counts as dying, and the negated comparisons make a NaN die as well.
bool _fnmParticleDies(s32 mode, f32* life, const KfVector& velocity, f32 step) {
  switch (mode) {
    case FNM_LIFE_SPEED_UP: return !(std::sqrt(_fnmDot(velocity, velocity)) < *life);
    case FNM_LIFE_SPEED_DOWN: return !(std::sqrt(_fnmDot(velocity, velocity)) > *life);
    case FNM_LIFE_TIME: *life -= step; return !(*life > 0.0f);
    default: return false;
  }
}

// After a false return the keys read so far may remain, so the caller has to treat the track as
// unusable.
bool FnmColorKeys::read(const FnkMomParam& p, u32 word, FnmColorPacking packing) {
  m_packing = packing;
  m_keys.clear();
  m_cycle = 0.0f;
  const u32 n = p.listCount(word);
  if (n == 0) return false;
  for (u32 k = 0; k < n; ++k) {
    const u32* data = p.listData(word, k, 5);
    if (data == nullptr) return false;
    const Key key{wordF(data, 0), wordF(data, 1), wordF(data, 2), wordF(data, 3), wordF(data, 4)};
    // The lookup in at() subtracts durations while walking forwards, which needs every duration to
    // be 0 or more.
    if (key.duration < 0.0f) return false;
    m_cycle += key.duration;
    m_keys.push_back(key);
  }
  // Needs m_packing set above and at least one key, which the count test has ensured.
  m_first = pack(m_keys[0].r, m_keys[0].g, m_keys[0].b, m_keys[0].a);
  return true;
}

u32 FnmColorKeys::pack(f32 r, f32 g, f32 b, f32 a) const {
  const QvColorReal c{r, g, b, a};
  return m_packing == FnmColorPacking::Wrap ? _fnmPackColorWrapped(c) : _fnmPackColorClamped(c);
}

// With durations 1, 2 and 3 the cycle is 6: times 0 to 2 blend key 0 into key 1, 2 to 5 blend key
// 1 into key 2, and from 5 on the last key holds.
u32 FnmColorKeys::at(f32 t) const {
  if (m_keys.size() < 2 || m_cycle < kFnmShortestTime) return m_first;
  for (size_t i = 0; i + 1 < m_keys.size(); ++i) {
    const Key& a = m_keys[i];
    const Key& b = m_keys[i + 1];
    // For t of 0 or more this also keeps the division below away from zero. A key of duration 0 is
    // stepped over, which gives a hard change of colour.
    if (b.duration > t) {
      const f32 k = t / b.duration;
      return pack(a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k);
    }
    t -= b.duration;
  }
  const Key& last = m_keys.back();
  return pack(last.r, last.g, last.b, last.a);
}

// Reaching the cycle exactly wraps to 0 when looping. A looping track whose cycle is too short to
// count takes the holding branch instead.
void FnmColorKeys::advance(f32* time, f32 step, bool loop) const {
  *time += step;
  if (loop && m_cycle > kFnmShortestTime) {
    // A step of many cycles takes one fmod instead of a subtraction per
    // cycle, so it cannot keep the loop running.
    for (int i = 0; i < 8 && !(*time < m_cycle); ++i) *time -= m_cycle;
    // With a cycle of 1 and a time of 20.5, the eight subtractions leave 12.5 and this brings it
    // to 0.5.
    if (!(*time < m_cycle)) *time = std::fmod(*time, m_cycle);
  } else if (!(*time < m_cycle)) {
    *time = m_cycle;
  }
}

bool FnmSizeKeys::read(const FnkMomParam& p, u32 word) {
  const u32 n = p.listCount(word);
  // scale() chooses between spline and slopes by this pointer, so a spline from an earlier read
  // must not survive into a two-key track.
  m_spline.reset();
  m_cycle = 0.0f;
  if (n < 2) return false;
  // Words of a key: 0 is the duration, 1 and 2 the width and height scale, 5 to 9 the spline's
  // shape values. Words 3 and 4 are not read.
  constexpr u32 kWords = 10;
  if (n == 2) {
    const u32* k0 = p.listData(word, 0, kWords);
    const u32* k1 = p.listData(word, 1, kWords);
    if (k0 == nullptr || k1 == nullptr) return false;
    m_cycle = wordF(k0, 0) + wordF(k1, 0);
    m_base[0] = wordF(k0, 1);
    m_base[1] = wordF(k0, 2);
    // Change per unit of time: widths 1 and 3 with a key 1 duration of 2 give a slope of 1.
    m_slope[0] = (wordF(k1, 1) - m_base[0]) / wordF(k1, 0);
    m_slope[1] = (wordF(k1, 2) - m_base[1]) / wordF(k1, 0);
    return true;
  }
  std::vector<ZvInterpolationKBSpline::Key> keys(n);
  f32 time = 0.0f;
  for (u32 k = 0; k < n; ++k) {
    const u32* d = p.listData(word, k, kWords);
    if (d == nullptr) return false;
    // The sum is taken before the key is set, so key 0 sits at its own duration: durations 0, 1
    // and 2 put the keys at times 0, 1 and 3.
    time += wordF(d, 0);
    ZvInterpolationKBSpline::SetKey(keys[k], time, wordF(d, 1), wordF(d, 2), 0.0f, wordF(d, 5), wordF(d, 6),
                                    wordF(d, 7), wordF(d, 8), wordF(d, 9));
  }
  m_cycle = time;
  m_spline.reset(new (std::nothrow) ZvInterpolationKBSpline(keys.data(), n));
  // The allocation yields null instead of throwing, so lack of memory and a spline in state 0 are
  // both reported as false.
  return m_spline != nullptr && m_spline->GetState() != 0;
}

void FnmSizeKeys::scale(f32 t, f32* sx, f32* sy) const {
  if (m_spline == nullptr) {
    *sx = m_base[0] + m_slope[0] * t;
    *sy = m_base[1] + m_slope[1] * t;
    return;
  }
  // The keys were built with the width in x and the height in y, so the spline's position is read
  // back the same way.
  KfVector v{1.0f, 1.0f, 0.0f, 0.0f};
  m_spline->GetPosition(v, t);
  *sx = v.x;
  *sy = v.y;
}

// 46340 is the largest side whose square fits a signed 32-bit count. The fields are stored before
// the range is tested, because count() depends on n, so a failed call still changes them.
bool FnmPatternWalk::setUp(s32 divisions, s32 firstPattern, s32 lastPattern, s32 direction, f32 frame,
                           bool patternLoop) {
  // n × n must be a count of patterns: a grid without cells or one whose
  // count overflows has none to walk.
  if (divisions <= 0 || divisions > 46340) return false;
  n = divisions;
  first = firstPattern;
  last = lastPattern;
  frameTime = frame;
  loop = patternLoop;
  if (first < 0 || first >= count() || last < 0 || last >= count()) return false;
  walk = -1;
  // The order of first and last decides whether the walk crosses the end. On a 4 × 4 texture,
  // first 12 and last 2 give walk 1: 12 to 15, then 0 to 2.
  if (direction == 0) walk = first < last ? 0 : 1;
  if (direction == 1) walk = first < last ? 2 : 3;
  return true;
}

// Wrapping walks draw from an unbroken range and fold it back once. With 16 patterns, first 12 and
// last 2, the span is 7, the draw gives 12 to 18, and 18 becomes 2. The 64-bit sums keep large
// grids from overflowing.
s32 FnmPatternWalk::randomPattern() const {
  const s64 total = count();
  const auto draw = [](s64 low, s64 span) -> s64 {
    if (span <= 0) return low;
    return low + static_cast<s64>(ov::_sRandom::getRandMT_U32() % static_cast<u64>(span));
  };
  s64 x = 0;
  switch (walk) {
    case 0: return static_cast<s32>(draw(first, s64{last} - first + 1));
    case 1: x = draw(first, total - first + last + 1); break;
    case 2: x = draw(last, total - last + first + 1); break;
    case 3: return static_cast<s32>(draw(last, s64{first} - last + 1));
    default: return 0;
  }
  if (x >= total) x -= total;
  return static_cast<s32>(x);
}

// Moves at most one pattern per call, and the timer restarts at the full frame time without
// carrying the excess: timer 1, frame time 4 and step 6 give one move and a timer of 4.
void FnmPatternWalk::advance(s32* pattern, f32* timer, f32 step) const {
  if (step < *timer) {
    *timer -= step;
    return;
  }
  *timer = frameTime;
  const s32 total = count();
  s32 p = *pattern;
  bool restart = false;
  switch (walk) {
    case 0:
      ++p;
      restart = p > last || p >= total;
      break;
    case 1:
      if (++p == total) p = 0;
      restart = p == last + 1;
      break;
    case 2:
      if (--p == -1) p = total - 1;
      restart = p == last - 1;
      break;
    case 3:
      --p;
      restart = p < last;
      break;
    default: return;
  }
  // Without looping the pattern is put back on last. The next expiry steps off it and returns
  // here, so it stays there.
  if (restart) p = loop ? first : last;
  *pattern = p;
}

void FnmPatternWalk::uv(s32 pattern, f32 out[4]) const {
  f32 cell[4];
  _fnmCellUv(pattern, n, n, cell);
  out[0] = cell[0];
  out[1] = cell[1];
  out[2] = cell[2];
  out[3] = cell[3];
}

bool _fnmCameraPlaneAxes(KfVector* u, KfVector* v) {
  KfVector eye, target;
  if (!_fnmCameraEyeTarget(&eye, &target)) return false;
  // Left at full length, as only its direction matters below. Looking along -Z gives u = (1, 0, 0)
  // and v = (0, 1, 0); v is built from u, so u comes first.
  const KfVector d = {target.x - eye.x, target.y - eye.y, target.z - eye.z, 0.0f};
  *u = _fnmUnitOr(_fnmCross(d, kFnmUp), kFnmUp);
  *v = _fnmUnitOr(_fnmCross(*u, d), kFnmUp);
  return true;
}

void _fnmCameraBillboard(ZvMatrix* out) {
  ZvMatrixInit(out);
  const ov::_sCamera* camera = currentCamera();
  if (camera == nullptr) return;
  for (int r = 0; r < 3; ++r) {
    // A rotation's transpose is its inverse, so this undoes the camera's turn and a quad drawn
    // with it faces the screen.
    for (int c = 0; c < 3; ++c) out->m[4 * c + r] = camera->mtxView.m[r][c];
  }
}

// Both inputs must have unit length, since their dot product is used directly as the cosine of the
// angle.
void _fnmCreateQuaternion(ZvQuaternion* out, const KfVector& from, const KfVector& to) {
  const KfVector axis = _fnmCross(from, to);
  const f32 c = _fnmDot(from, to);
  // Catches equal directions, rounding above 1 and NaN, and so keeps the square root and the
  // division further down valid.
  if (!(c < 1.0f)) {
    *out = {0.0f, 0.0f, 0.0f, 1.0f};
    return;
  }
  const f32 length = std::sqrt(_fnmDot(axis, axis));
  if (!(c > -1.0f) || !(length > 0.0f)) {
    // Opposite vectors have no turning axis: half a turn about one
    // perpendicular to `from` (its cross with X, or with Y when from lies
    // along X).
    KfVector p = _fnmCross(from, {1.0f, 0.0f, 0.0f, 0.0f});
    if (!(_fnmDot(p, p) > kFnmParticleEpsilon)) p = _fnmCross(from, kFnmUp);
    p = _fnmUnitOr(p, kFnmUp);
    *out = {p.x, p.y, p.z, 0.0f};
    return;
  }
  // The angle in 1/65536 turn, as a quarter turn plus the arc tangent, then
  // halved as an integer.
  const s32 theta = 16383 + _fnmTruncS32(std::atan(-c / std::sqrt(1.0f - c * c)) / kFnmAngleToRadians);
  // Halving gives the half angle a quaternion stores. Perpendicular vectors have theta 16383,
  // halved to 8191, just under an eighth of a turn.
  const f32 phi = static_cast<f32>(theta / 2) * kFnmAngleToRadians;
  // The cross product's length is the sine of the angle, not 1, so dividing by it makes the axis a
  // unit vector.
  const f32 k = std::sin(phi) / length;
  *out = {axis.x * k, axis.y * k, axis.z * k, std::cos(phi)};
}

// Rows are four floats apart and vectors are columns: a quarter turn about Z puts -1 in m[1] and 1
// in m[4], which takes X to Y.
void _fnmQuaternionMatrix(ZvMatrix* out, const ZvQuaternion& q) {
  ZvMatrixInit(out);
  const f32 x = q.x, y = q.y, z = q.z, w = q.w;
  out->m[0] = 1.0f - 2.0f * (y * y + z * z);
  out->m[1] = 2.0f * (x * y - w * z);
  out->m[2] = 2.0f * (x * z + w * y);
  out->m[4] = 2.0f * (x * y + w * z);
  out->m[5] = 1.0f - 2.0f * (x * x + z * z);
  out->m[6] = 2.0f * (y * z - w * x);
  out->m[8] = 2.0f * (x * z - w * y);
  out->m[9] = 2.0f * (y * z + w * x);
  out->m[10] = 1.0f - 2.0f * (x * x + y * y);
}

s32 _fnmVector2Angle(const KfVector& velocity, const KfVector& u, const KfVector& v, s32 mode) {
  const f32 a = _fnmDot(velocity, u);
  const f32 b = _fnmDot(velocity, v);
  // This default serves a velocity that has no part in the camera plane. With a at 0 it makes c
  // equal 1 and the angle 0.
  f32 y = 1.0f;
  const f32 d = a * a + b * b;
  if (d > kFnmParticleEpsilon) y = b / std::sqrt(d);
  // Flipping the sign by the side of u gives a velocity with a part along u the same angle as its
  // opposite. Motion along v gives 0, motion along u a quarter turn.
  const f32 c = a > 0.0f ? -y : y;
  if (mode == 2) return _fnmTruncS32(std::acos(std::clamp(c, -1.0f, 1.0f)) / kFnmAngleToRadians);
  // |c| bands (lower bound exclusive), K when a × b > 0, K otherwise.
  struct Band {
    f32 above;
    f32 same, other;
  };
  static constexpr Band kBands[] = {
      {0.9f, 16384, 16384}, {0.8f, 15000, 21500}, {0.6f, 14200, 27000},
      {0.4f, 15000, 23500}, {0.2f, 15600, 20000}, {-1.0f, 16384, 16384},
  };
  const f32 m = std::fabs(c);
  // The bands run downwards and the first match wins. For c = 0.7 with a × b negative, the third
  // band gives 0.3 × 27000, about 8100. The last band accepts every other number, so only a NaN
  // gets past the loop.
  for (const Band& band : kBands) {
    if (m > band.above) return _fnmTruncS32((1.0f - c) * (a * b > 0.0f ? band.same : band.other));
  }
  return _fnmTruncS32((1.0f - c) * 16384.0f);
}

s32 _fnmStoreCount() { return g_pEnv != nullptr ? g_pEnv->_storeCount : 0; }

bool _fnmEmissionLimitReached(s32 mode, f32 value, u32 emitted, f32 running, bool preroll) {
  if (mode == 1) {
    // A limit of 2.5 lets a third particle through in the pre-roll, where 2.5 is compared with 2,
    // but stops at two afterwards, where it is cut to 2. Comparing as 64-bit keeps a negative
    // limit below the unsigned count.
    return preroll ? value <= static_cast<f32>(emitted)
                   : static_cast<s64>(_fnmTruncS32(value)) <= static_cast<s64>(emitted);
  }
  return mode == 2 && !preroll && !(value > running);
}

KfVector _fnmParticleVelocity(s32 mode, const KfVector& from, bool radial, const f32 speed[2], const f32 ranges[3][2]) {
  if (mode == 0) return _fnmTableVector(ranges);
  if (mode != 1) return {};
  KfVector d = from;
  if (!radial) {
    d.x = _fnmSignRandom();
    d.y = _fnmSignRandom();
    d.z = _fnmSignRandom();
  }
  // A particle born exactly on its base point has no direction of its own and flies straight up.
  d = _fnmUnitOr(d, kFnmUp);
  const f32 s = _fnmBetween(speed[0], speed[1]);
  return {d.x * s, d.y * s, d.z * s, 0.0f};
}

// All progress is written to the particle, so one look can serve a whole pool. With an animation
// off, its output keeps the defaults set here: the full texture or a scale of 1.
void FnmParticleLook::step(FnmParticleCore* p, f32 dt, f32 uv[4], f32* sx, f32* sy) const {
  uv[0] = uv[1] = 0.0f;
  uv[2] = uv[3] = 1.0f;
  if (patternAnimation) {
    patterns->advance(&p->pattern, &p->patternTimer, dt);
    patterns->uv(p->pattern, uv);
  }
  *sx = *sy = 1.0f;
  if (sizeOn) {
    p->sizeTime += dt;
    if (p->sizeTime > sizes->cycle()) p->sizeTime = sizeLoop ? 0.0f : sizes->cycle();
    sizes->scale(p->sizeTime, sx, sy);
  }
}

void FnmParticleLook::preStep(FnmParticleCore* p, s32 lifeMode, f32 dt) const {
  if (_fnmParticleDies(lifeMode, &p->life, p->velocity, dt)) {
    p->dead = 1;
    return;
  }
  p->sizeTime += dt;
  // Grows without wrapping here; the next FnmColorKeys::advance brings it back into the cycle or
  // holds it at the end.
  p->colorTime += dt;
  const f32 cycle = sizes->cycle();
  // With a cycle of 1, a size time of 0.8 and a step of 0.5 continue at 0.3 when looping.
  if (!(p->sizeTime < cycle)) p->sizeTime = sizeLoop ? p->sizeTime - cycle : cycle;
  _fnmParticleMove(&p->position, &p->velocity, p->acceleration, dt);
}
