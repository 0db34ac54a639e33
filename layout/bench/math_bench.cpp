// The matrix library and the spline, each beside a plain loop of the same
// arithmetic in the same run: ns per call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "layout/math/ZvInterpolation.h"
#include "layout/math/ZvMatrix.h"

namespace {

// Pairs each ZvMatrix or spline call with a hand-written loop, both starting from the same inputs,
// so the two times can be compared directly. The matrix products and rotations feed their result
// back into the next iteration, while the point and spline benchmarks keep their inputs fixed. The
// plain loops also show the layout assumed here: m.m holds rows of four, with the translation in
// elements 3, 7 and 11.
ZvMatrix sample() {
  ZvMatrix m;
  // Entries lie between 0.5 and 0.6: i = 3 gives 21 % 11 = 10, so 0.6.
  for (int i = 0; i < 16; ++i) m.m[i] = 0.01f * static_cast<float>(i * 7 % 11) + 0.5f;
  return m;
}

void BM_ZvMatrixMul(benchmark::State& state) {
  ZvMatrix a = sample();
  const ZvMatrix b = sample();
  for (auto _ : state) {
    ZvMatrixMul(&a, &b, nullptr);
    benchmark::DoNotOptimize(a);
  }
}

void BM_PlainMul(benchmark::State& state) {
  ZvMatrix a = sample();
  const ZvMatrix b = sample();
  for (auto _ : state) {
    // A separate result is needed because every element of a row of a is read again for the next
    // column.
    ZvMatrix r;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        r.m[4 * i + j] = a.m[4 * i] * b.m[j] + a.m[4 * i + 1] * b.m[4 + j] + a.m[4 * i + 2] * b.m[8 + j] +
                         a.m[4 * i + 3] * b.m[12 + j];
    a = r;
    benchmark::DoNotOptimize(a);
  }
}

void BM_ZvMatrixRotate(benchmark::State& state) {
  ZvMatrix a = sample();
  const ZvRotation r{1000, 2000, 3000};
  for (auto _ : state) {
    ZvMatrixRotate(&a, &r, nullptr);
    benchmark::DoNotOptimize(a);
  }
}

// Three sine/cosine pairs and three column turns, written out.
void BM_PlainRotate(benchmark::State& state) {
  ZvMatrix a = sample();
  // The components of {1000, 2000, 3000} in reverse: the turn by 3000 mixes columns 0 and 1 first,
  // and the turn by 1000 mixes columns 1 and 2 last.
  const s32 angles[3] = {3000, 2000, 1000};
  const int columns[3][2] = {{0, 1}, {2, 0}, {1, 2}};
  for (auto _ : state) {
    for (int k = 0; k < 3; ++k) {
      // Integer angle to radians: 3000 becomes about 0.2876, or 16.5 degrees.
      const float t = static_cast<float>(angles[k]) * 9.58738e-5f;
      const float c = std::cos(t), s = std::sin(t);
      for (int r = 0; r < 4; ++r) {
        // Both old values are read before either is written, since each new one depends on both.
        const float p = a.m[4 * r + columns[k][0]], q = a.m[4 * r + columns[k][1]];
        a.m[4 * r + columns[k][0]] = c * p + s * q;
        a.m[4 * r + columns[k][1]] = -s * p + c * q;
      }
    }
    benchmark::DoNotOptimize(a);
  }
}

void BM_ZvMatrixCalcPoints1000(benchmark::State& state) {
  const ZvMatrix m = sample();
  std::vector<KfVector> in(1000, KfVector{1, 2, 3, 1}), out(1000);
  for (auto _ : state) {
    ZvMatrixCalcPoints(out.data(), &m, 1000, in.data());
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_PlainCalcPoints1000(benchmark::State& state) {
  const ZvMatrix m = sample();
  std::vector<KfVector> in(1000, KfVector{1, 2, 3, 1}), out(1000);
  for (auto _ : state) {
    for (size_t i = 0; i < in.size(); ++i) {
      const KfVector& v = in[i];
      // The translation is added unscaled and the fourth component of v is not read. With
      // sample(), x is 0.5 * 1 + 0.57 * 2 + 0.53 * 3 + 0.6 = 3.83.
      out[i].x = m.m[0] * v.x + m.m[1] * v.y + m.m[2] * v.z + m.m[3];
      out[i].y = m.m[4] * v.x + m.m[5] * v.y + m.m[6] * v.z + m.m[7];
      out[i].z = m.m[8] * v.x + m.m[9] * v.y + m.m[10] * v.z + m.m[11];
    }
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_SplineGetPosition16(benchmark::State& state) {
  ZvInterpolationKBSpline::Key keys[16];
  for (int i = 0; i < 16; ++i)
    ZvInterpolationKBSpline::SetKey(keys[i], static_cast<float>(i), static_cast<float>(i * i % 7),
                                    static_cast<float>(i), 0, 0.1f, 0, 0, 0.2f, 0.2f);
  ZvInterpolationKBSpline spline(keys, 16);
  float t = 0;
  for (auto _ : state) {
    KfVector v;
    spline.GetPosition(v, t);
    benchmark::DoNotOptimize(v);
    // Steps of 0.37 land at varying places between keys. The last sample before the wrap is about
    // 15.17, just past the final key index of 15.
    t = t > 14.9f ? 0.0f : t + 0.37f;
  }
}

// A linear search over 16 times and one cubic per coordinate.
void BM_PlainCubic16(benchmark::State& state) {
  float times[16], p[16][3];
  // The same times and positions as the spline's keys: key 3 is at time 3, position (2, 3, 0).
  for (int i = 0; i < 16; ++i) times[i] = static_cast<float>(i), p[i][0] = static_cast<float>(i * i % 7), p[i][1] = static_cast<float>(i), p[i][2] = 0;
  float t = 0;
  for (auto _ : state) {
    // The search stops at 14 so that i + 1 stays inside the arrays; t = 15.17 therefore uses the
    // last segment with s about 1.17.
    int i = 0;
    while (i < 14 && t > times[i + 1]) ++i;
    const float s = (t - times[i]) / (times[i + 1] - times[i]);
    const float s2 = s * s, s3 = s2 * s;
    // The weights sum to 1 and are flat at both keys; s = 0.5 gives 0.5 and 0.5.
    const float h0 = 2 * s3 - 3 * s2 + 1, h1 = -2 * s3 + 3 * s2;
    float r[3];
    for (int c = 0; c < 3; ++c) r[c] = h0 * p[i][c] + h1 * p[i + 1][c];
    benchmark::DoNotOptimize(r);
    t = t > 14.9f ? 0.0f : t + 0.37f;
  }
}

// Each library call is registered just before its plain loop, which puts the two results side by
// side.
BENCHMARK(BM_ZvMatrixMul);
BENCHMARK(BM_PlainMul);
BENCHMARK(BM_ZvMatrixRotate);
BENCHMARK(BM_PlainRotate);
BENCHMARK(BM_ZvMatrixCalcPoints1000);
BENCHMARK(BM_PlainCalcPoints1000);
BENCHMARK(BM_SplineGetPosition16);
BENCHMARK(BM_PlainCubic16);

}  // namespace
