/*
 * Evaluates curves at a parameter with direct polynomials, forward-difference steppers and a keyed
 * spline. A stepper's Create turns control values into a value and two differences, which Next
 * then advances by addition alone. The spline's Create checks and copies the keys and has tangents
 * fill in their slopes; GetPosition finds the segment around a time, eases the parameter and
 * blends positions with slopes. _state joins the two: it is 1 only after a successful Create, and
 * GetPosition writes nothing while it is 0.
 */
#include "layout/math/ZvInterpolation.h"

#include <cmath>
#include <new>

float ZvInterpolationBezier4(const float p[4], float t) {
  const float s = 1.0f - t;
  return p[0] * s * s * s + (3.0f * p[1]) * t * s * s + (3.0f * p[2]) * t * t * s + p[3] * t * t * t;
}

float ZvInterpolationBezier3(const float p[3], float t) {
  return p[0] * (1.0f - t) * (1.0f - t) + (t + t) * p[1] * (1.0f - t) + p[2] * t * t;
}

float ZvInterpolationHermite(const float p[4], float t) {
  return (t - 1.0f) * (t - 1.0f) * (2.0f * t + 1.0f) * p[0] + t * t * (3.0f - 2.0f * t) * p[1] +
         (1.0f - t) * (1.0f - t) * t * p[2] + (t - 1.0f) * t * t * p[3];
}

float ZvInterpolationNeville3(const float p[3], float t) {
  // b is the line through p[1] and p[2], c the line through p[0] and p[1]; the blend gives c at t
  // = 0 and b at t = 2. For p = (0, 1, 4) and t = 3, b is 7, c is 3 and the result 9.
  const float b = (p[2] - p[1]) * (t - 2.0f) + p[2];
  const float c = (p[1] - p[0]) * (t - 1.0f) + p[1];
  return (b - c) * (t - 2.0f) * 0.5f + b;
}

namespace {

// The stepper's weights at a with step b: values, first and second
// differences of the three Bernstein weights.
struct Weights {
  float w[3], d[3], e[3];
};

Weights weights(float a, float b) {
  // q is (a + b)² − a², the first difference of the weight a². For a = 0 and b = 0.5, w is (1, 0,
  // 0), d is (−0.75, 0.5, 0.25) and e is (0.5, −1, 0.5).
  const float q = (a + a) * b + b * b;
  return {{a * a - (a + a) + 1.0f, a * a * -2.0f + (a + a), a * a},
          {q - (b + b), a * -4.0f * b - 2.0f * b * b + (b + b), q},
          {2.0f * b * b, -4.0f * b * b, 2.0f * b * b}};
}

float sum(const float c0, const float c1, const float c2, const float k[3]) {
  float s = 0.0f;
  s += c0 * k[0];
  s += c1 * k[1];
  s += c2 * k[2];
  return s;
}

}  // namespace

void ZvInterpolationBezierAD3::Create(const float c[3], float start, float step) {
  const Weights w = weights(start, step);
  _value = sum(c[0], c[1], c[2], w.w);
  _first = sum(c[0], c[1], c[2], w.d);
  _second = sum(c[0], c[1], c[2], w.e);
}

float ZvInterpolationBezierAD3::Next() {
  const float v = _value;
  // _value must take the old _first before _first moves on. With c = (0, 1, 0), start 0 and step
  // 0.5, _first begins at 0.5 and _second is −1, so three calls return 0, 0.5 and 0.
  _value = _value + _first;
  _first = _first + _second;
  return v;
}

void ZvInterpolationBezierAD3Point::Create(const KfVector c[3], float start, float step) {
  const Weights w = weights(start, step);
  _value = {sum(c[0].x, c[1].x, c[2].x, w.w), sum(c[0].y, c[1].y, c[2].y, w.w), sum(c[0].z, c[1].z, c[2].z, w.w), 0};
  _first = {sum(c[0].x, c[1].x, c[2].x, w.d), sum(c[0].y, c[1].y, c[2].y, w.d), sum(c[0].z, c[1].z, c[2].z, w.d), 0};
  _second = {sum(c[0].x, c[1].x, c[2].x, w.e), sum(c[0].y, c[1].y, c[2].y, w.e), sum(c[0].z, c[1].z, c[2].z, w.e), 0};
  _out.w = c[0].w;
}

KfVector* ZvInterpolationBezierAD3Point::Next() {
  _out.x = _value.x;
  _out.y = _value.y;
  _out.z = _value.z;
  _value.x += _first.x;
  _value.y += _first.y;
  _value.z += _first.z;
  _first.x += _second.x;
  _first.y += _second.y;
  _first.z += _second.z;
  return &_out;
}

ZvInterpolationKBSpline::~ZvInterpolationKBSpline() {
  delete[] _pKeys;
  _pKeys = nullptr;
}

void ZvInterpolationKBSpline::Initialize() {
  _stamp = STAMP_SPLINE;
  _pKeys = nullptr;
  _count = 0;
  _last = 0;
  _state = 0;
}

s32 ZvInterpolationKBSpline::Create(const Key* keys, u32 count) {
  // Fewer than two keys, or times that do not increase, would make the
  // tangents and the evaluation reach past the keys or divide by zero.
  bool usable = keys != nullptr && count >= 2 && count <= 0x7FFFFFFF;
  for (u32 i = 1; usable && i < count; ++i) usable = keys[i].time > keys[i - 1].time;
  if (!usable) {
    _state = 0;
    return 0;
  }
  delete[] _pKeys;
  _pKeys = new (std::nothrow) Key[count];
  // The old array is already freed here, so state 0 must keep GetPosition from using the null
  // pointer with the former _last.
  if (_pKeys == nullptr) {
    _state = 0;
    return 0;
  }
  for (u32 i = 0; i < count; ++i) _pKeys[i] = keys[i];
  _count = static_cast<s32>(count);
  _last = _count - 1;
  _state = 1;
  tangents();
  return 1;
}

namespace {

void set(KfVector& v, float x, float y, float z) {
  v.x = x;
  v.y = y;
  v.z = z;
}

}  // namespace

// Sets the slopes at which the curve leaves a key (tangentOut) and reaches it (tangentIn),
// measured per whole segment because GetPosition runs u from 0 to 1. The first key's tangentIn and
// the last key's tangentOut stay as copied; no segment reads them.
void ZvInterpolationKBSpline::tangents() {
  Key* k = _pKeys;
  const s32 last = _last;
  if (_count == 2) {
    const KfVector d{k[1].position.x - k[0].position.x, k[1].position.y - k[0].position.y,
                     k[1].position.z - k[0].position.z, 0};
    const float a = 1.0f - k[0].tension, b = 1.0f - k[1].tension;
    set(k[0].tangentOut, a * d.x, a * d.y, a * d.z);
    set(k[1].tangentIn, b * d.x, b * d.y, b * d.z);
    return;
  }
  for (s32 i = 1; i < last; ++i) {
    const Key& p = k[i - 1];
    Key& c = k[i];
    const Key& n = k[i + 1];
    const float fx = c.position.x - p.position.x, fy = c.position.y - p.position.y, fz = c.position.z - p.position.z;
    const float gx = n.position.x - c.position.x, gy = n.position.y - c.position.y, gz = n.position.z - c.position.z;
    const float t = 1.0f - c.tension, cp = 1.0f + c.continuity, cm = 1.0f - c.continuity;
    const float bp = 1.0f + c.bias, bm = 1.0f - c.bias;
    const float span = n.time - p.time;
    // Each tangent is scaled by its segment's share of the time span, so that with continuity 0
    // the speed agrees on both sides of the key before easing. Times 0, 1 and 4 give in = 0.25 and
    // out = 0.75.
    const float in = (c.time - p.time) / span, out = (n.time - c.time) / span;
    const float ia = t * cm * bp, ib = t * cp * bm, oa = t * cp * bp, ob = t * cm * bm;
    set(c.tangentIn, (ia * fx + ib * gx) * in, (ia * fy + ib * gy) * in, (ia * fz + ib * gz) * in);
    set(c.tangentOut, (oa * fx + ob * gx) * out, (oa * fy + ob * gy) * out, (oa * fz + ob * gz) * out);
  }
  // The end keys: a parabola through the three end keys.
  const auto end = [](const Key& e, const Key& one, const Key& two, float ratio, KfVector& tangent) {
    // Evenly spaced keys make ratio 0.25 and a 0, which leaves 1.5·d1 − 0.25·d2, times 1 −
    // tension. Keys in uniform motion give exactly d1 at any spacing, apart from rounding.
    const float a = 0.25f - ratio;
    const float t = 1.0f - e.tension;
    const float d1[3] = {one.position.x, one.position.y, one.position.z};
    const float d2[3] = {two.position.x, two.position.y, two.position.z};
    float r[3];
    for (int i = 0; i < 3; ++i) r[i] = t * (a * d2[i] + 1.5f * (d1[i] - 0.5f * d2[i]) + 0.5f * d2[i]);
    set(tangent, r[0], r[1], r[2]);
  };
  const auto diff = [](const Key& a, const Key& b) {
    Key d{};
    set(d.position, a.position.x - b.position.x, a.position.y - b.position.y, a.position.z - b.position.z);
    return d;
  };
  end(k[0], diff(k[1], k[0]), diff(k[2], k[0]), (k[1].time - k[0].time) / (2.0f * (k[2].time - k[0].time)),
      k[0].tangentOut);
  // The differences are taken from the earlier keys to the last one, so tangentIn points forward
  // in time like the first key's tangentOut.
  end(k[last], diff(k[last], k[last - 1]), diff(k[last], k[last - 2]),
      (k[last].time - k[last - 1].time) / (2.0f * (k[last].time - k[last - 2].time)), k[last].tangentIn);
}

void ZvInterpolationKBSpline::SetKey(Key& k, float time, float x, float y, float z, float tension, float continuity,
                                     float bias, float easeIn, float easeOut) {
  k.time = time;
  k.reserved = 0.0f;
  set(k.position, x, y, z);
  set(k.tangentIn, 0, 0, 0);
  set(k.tangentOut, 0, 0, 0);
  k.tension = tension;
  k.continuity = continuity;
  k.bias = bias;
  k.easeIn = easeIn;
  k.easeOut = easeOut;
}

float ZvInterpolationKBSpline::Ease(float u, float a, float b) {
  if (a + b == 0.0f) return u;
  if (a + b > 1.0f) {
    const float sum = a + b;
    a /= sum;
    b /= sum;
  }
  const float k = 1.0f / (2.0f - a - b);
  // With a = 0 no u in [0, 1] passes this test, so k / a is not reached.
  if (u < a) return (k / a) * u * u;
  if (u < 1.0f - b) return k * (2.0f * u - a);
  // With b = 0 only u >= 1 gets here, where the curve's limit is 1.
  if (b == 0.0f) return 1.0f;
  return 1.0f - (k / b) * (1.0f - u) * (1.0f - u);
}

void ZvInterpolationKBSpline::GetPosition(float& x, float& y, float& z, float t) const {
  if (_state == 0) return;
  const Key* k = _pKeys;
  if (t < 0.0f) t = 0.0f;
  // With t no later than the last key, the search below stops at a segment that has an end key.
  // For a last time of 10, t = 12 becomes about 9.9999.
  if (t >= k[_last].time) t = k[_last].time - 0.0001f;
  if (k[0].time > t) {
    x = k[0].position.x;
    y = k[0].position.y;
    z = k[0].position.z;
    return;
  }
  s32 i = 0;
  while (i < _last && t > k[i + 1].time) ++i;
  const Key& a = k[i];
  const Key& b = k[i + 1];
  const float u = (t - a.time) / (b.time - a.time);
  const float s = Ease(u, a.easeOut, b.easeIn);
  const float s2 = s * s, s3 = s2 * s;
  const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f, h01 = -2.0f * s3 + 3.0f * s2, h10 = s3 - 2.0f * s2 + s,
              h11 = s3 - s2;
  x = h00 * a.position.x + h01 * b.position.x + h10 * a.tangentOut.x + h11 * b.tangentIn.x;
  y = h00 * a.position.y + h01 * b.position.y + h10 * a.tangentOut.y + h11 * b.tangentIn.y;
  z = h00 * a.position.z + h01 * b.position.z + h10 * a.tangentOut.z + h11 * b.tangentIn.z;
}

void ZvInterpolationKBSpline::GetPosition(KfVector& v, float t) const { GetPosition(v.x, v.y, v.z, t); }

void ZvCollisionGetPlaneNormal(KfVector* out, const KfVector p[3]) { ZvCollisionGetPlaneNormal2(out, &p[0], &p[1], &p[2]); }

// Both edges are read before out is written, so out may be one of the points. (0,0,0), (1,0,0),
// (0,1,0) give (0, 0, 1); swapping b and c flips the sign, and points on one line give zero.
void ZvCollisionGetPlaneNormal2(KfVector* out, const KfVector* a, const KfVector* b, const KfVector* c) {
  const float ux = b->x - a->x, uy = b->y - a->y, uz = b->z - a->z;
  const float vx = c->x - a->x, vy = c->y - a->y, vz = c->z - a->z;
  set(*out, uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx);
}

void ZvVectorUnit(KfVector* out, const KfVector* in) {
  const KfVector v = in != nullptr ? *in : *out;
  const float l2 = v.x * v.x + v.y * v.y + v.z * v.z;
  // The limit applies to the squared length, so a vector shorter than about 0.000345 takes the X
  // axis.
  if (l2 < 1.1920929e-7f) {
    set(*out, 1.0f, 0.0f, 0.0f);
    return;
  }
  const float r = 1.0f / std::sqrt(l2);
  set(*out, v.x * r, v.y * r, v.z * r);
  if (in != nullptr && in != out) out->w = 0.0f;
}
