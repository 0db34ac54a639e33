// Curves for the effect modules: scalar Bezier, Hermite and Neville forms,
// forward-difference Bezier steppers, and the Kochanek-Bartels spline.
// Single precision throughout; sums are formed left to right as written in
// the .cpp. No state beyond the objects; any thread on unshared objects.
#pragma once

#include "base/platform/Types.h"
#include "layout/math/ZvBase.h"
#include "layout/math/ZvMatrix.h"

// Cubic Bezier of p[0..3] at t.
float ZvInterpolationBezier4(const float p[4], float t);
// Quadratic Bezier of p[0..2] at t.
float ZvInterpolationBezier3(const float p[3], float t);
// Cubic Hermite of (start value, end value, start tangent, end tangent).
float ZvInterpolationHermite(const float p[4], float t);
// The quadratic through (0, p0), (1, p1), (2, p2).
float ZvInterpolationNeville3(const float p[3], float t);

// Steps the quadratic Bezier of c from parameter start in steps of step with
// two additions per sample; Next returns B(start + n·step) on its n-th call.
class ZvInterpolationBezierAD3 {
 public:
  ZvInterpolationBezierAD3() = default;
  ZvInterpolationBezierAD3(const float c[3], float start, float step) { Create(c, start, step); }
  void Create(const float c[3], float start, float step);
  float Next();

  float _value = 0.0f, _first = 0.0f, _second = 0.0f;
};

// The same for x, y, z of three control points.
class ZvInterpolationBezierAD3Point {
 public:
  ZvInterpolationBezierAD3Point() = default;
  ZvInterpolationBezierAD3Point(const KfVector c[3], float start, float step) { Create(c, start, step); }
  // The output point's w becomes c[0].w.
  void Create(const KfVector c[3], float start, float step);
  // The current point (the same object every call, valid until the next).
  KfVector* Next();

  KfVector _value{}, _first{}, _second{}, _out{};
};

class ZvInterpolationKBSpline : public ZvBase {
 public:
  static constexpr u32 STAMP_SPLINE = 0x4B5A5649;  // "KZVI"

  struct Key {
    float time;
    float reserved;
    KfVector position;
    KfVector tangentIn;
    KfVector tangentOut;
    float reserved2[3];
    float tension, continuity, bias;
    float easeIn, easeOut;
  };

  ZvInterpolationKBSpline() { Initialize(); }
  ZvInterpolationKBSpline(const Key* keys, u32 count) {
    Initialize();
    Create(keys, count);
  }
  ~ZvInterpolationKBSpline() override;

  // Stamp set, key pointer cleared (not freed), count, last and state 0.
  void Initialize();
  // Copies the keys and computes the tangents: 1 and state 1. 0 and state 0
  // when the keys are unusable (fewer than two, or times not strictly
  // increasing; nothing else changes) or the copy cannot be allocated
  // (count and last keep their values).
  s32 Create(const Key* keys, u32 count);
  static void SetKey(Key& k, float time, float x, float y, float z, float tension, float continuity, float bias,
                     float easeIn, float easeOut);
  // The position at time t; a spline in state 0 leaves the outputs as they
  // were.
  void GetPosition(float& x, float& y, float& z, float t) const;
  void GetPosition(KfVector& v, float t) const;
  s32 GetState() const { return _state; }
  // The easing of u in [0, 1] with ease a at the start and b at the end.
  static float Ease(float u, float a, float b);

  Key* _pKeys = nullptr;
  s32 _count = 0;
  s32 _last = 0;
  s32 _state = 0;

 private:
  void tangents();
};
static_assert(sizeof(ZvInterpolationKBSpline::Key) == 88);

// (p1 − p0) × (p2 − p0), not normalised; out.w kept.
void ZvCollisionGetPlaneNormal(KfVector* out, const KfVector p[3]);
void ZvCollisionGetPlaneNormal2(KfVector* out, const KfVector* a, const KfVector* b, const KfVector* c);
// out = in scaled to length 1 (in null: out in place). A squared length
// below FLT_EPSILON gives (1, 0, 0) with w kept; otherwise w becomes 0 for a
// separate input and stays in place.
void ZvVectorUnit(KfVector* out, const KfVector* in);
