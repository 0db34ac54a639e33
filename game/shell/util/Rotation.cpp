/*
 * Converts rotation matrices to quaternions and back to blend them, reads Euler angles out of a
 * matrix, and inverts 4 x 4 matrices. Both slerp entry points share one routine and differ only in
 * a normalising flag. The inverse works on a local copy and can hand back its input when there is
 * no solution.
 */
#include "game/shell/util/Rotation.h"

#include <cmath>
#include <utility>

#include "game/shell/debug/Console.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sMatrix44;
using ov::_sSerial::_sQuaternion;
using ov::_sSerial::_sVector3d;

namespace {

constexpr f32 kPi = 3.14159265358979323846f;

// The rotation part of m as a quaternion (the branch of the trace, else of
// the largest diagonal element).
_sQuaternion toQuaternion(const _sMatrix34& m) {
  const f32 trace = m.m[0][0] + m.m[1][1] + m.m[2][2];
  _sQuaternion q;
  // Here w is at least 0.5, so the division is well behaved. The identity has trace 3, which gives
  // w = 1 and k = 0.25.
  if (trace >= 0.0f) {
    q.w = 0.5f * std::sqrt(trace + 1.0f);
    const f32 k = 0.25f / q.w;
    q.x = (m.m[2][1] - m.m[1][2]) * k;
    q.y = (m.m[0][2] - m.m[2][0]) * k;
    q.z = (m.m[1][0] - m.m[0][1]) * k;
  } else if (m.m[0][0] >= m.m[1][1] && m.m[0][0] >= m.m[2][2]) {
    // The root equals 1 + m00 - m11 - m22, four times x squared. A half turn about x has the
    // diagonal 1, -1, -1 and gives x = 1 where w would be 0 and could not be divided by.
    q.x = 0.5f * std::sqrt(1.0f + 2.0f * m.m[0][0] - trace);
    const f32 k = 0.25f / q.x;
    q.w = (m.m[2][1] - m.m[1][2]) * k;
    q.y = (m.m[0][1] + m.m[1][0]) * k;
    q.z = (m.m[0][2] + m.m[2][0]) * k;
  } else if (m.m[1][1] >= m.m[2][2]) {
    q.y = 0.5f * std::sqrt(1.0f + 2.0f * m.m[1][1] - trace);
    const f32 k = 0.25f / q.y;
    q.w = (m.m[0][2] - m.m[2][0]) * k;
    q.x = (m.m[0][1] + m.m[1][0]) * k;
    q.z = (m.m[1][2] + m.m[2][1]) * k;
  } else {
    q.z = 0.5f * std::sqrt(1.0f + 2.0f * m.m[2][2] - trace);
    const f32 k = 0.25f / q.z;
    q.w = (m.m[1][0] - m.m[0][1]) * k;
    q.x = (m.m[0][2] + m.m[2][0]) * k;
    q.y = (m.m[1][2] + m.m[2][1]) * k;
  }
  return q;
}

void normalise(_sQuaternion* q) {
  const f32 length = std::sqrt(q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w);
  // A zero quaternion is left as it is.
  if (length > 0.0f) {
    const f32 k = 1.0f / length;
    q->x *= k;
    q->y *= k;
    q->z *= k;
    q->w *= k;
  }
}

void slerp(_sMatrix34* out, const _sMatrix34& from, const _sMatrix34& to, f32 t, bool normalised) {
  _sQuaternion a = toQuaternion(from), b = toQuaternion(to);
  if (normalised) {
    normalise(&a);
    normalise(&b);
  }
  f32 c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation; a negative dot means the pair as given would turn the long way
  // round.
  if (c < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    c = -c;
  }
  f32 wa = 1.0f - t, wb = t;
  // The sine in the divisor goes to zero as the quaternions meet. Theta is half the angle between
  // the rotations: 90 degrees apart at t = 0.5 gives both weights sin 22.5 / sin 45, about 0.541.
  if (1.0f - c >= _sQuaternion::fEpsilon) {
    const f32 theta = std::acos(c);
    const f32 s = std::sin(theta);
    wa = std::sin((1.0f - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  // Both inputs are already held in a and b, so out may be the same matrix as from or to.
  const f32 x = wa * a.x + wb * b.x, y = wa * a.y + wb * b.y, z = wa * a.z + wb * b.z, w = wa * a.w + wb * b.w;
  *out = {{{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y), 0},
           {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x), 0},
           {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y), 0}}};
}

}  // namespace

void SlerpMatrix(_sMatrix34* out, const _sMatrix34* from, const _sMatrix34* to, f32 t) {
  slerp(out, *from, *to, t, false);
}

void SlerpMatrixN(_sMatrix34* out, const _sMatrix34* from, const _sMatrix34* to, f32 t) {
  slerp(out, *from, *to, t, true);
}

void acpGetRotYXZ(const _sMatrix34* m, _sVector3d& out) {
  const f32 y = std::atan2(m->m[0][2], m->m[2][2]);
  const f32 s = std::sin(y), c = std::cos(y);
  f32 x;
  // Uses the larger of cosine and sine, since at y near 90 degrees m[2][2] and c both vanish and
  // would leave atan2 nothing to work with.
  if (std::fabs(c) > std::fabs(s)) {
    x = std::atan2(-m->m[1][2] * c, m->m[2][2]);
    // A negative c flips both arguments, which shifts the angle by half a turn. The sum is right
    // up to a full turn: x = -0.5 comes back as about 5.78.
    if (c < 0.0f) x += kPi;
  } else {
    x = std::atan2(-m->m[1][2] * s, m->m[0][2]);
    if (s < 0.0f) x += kPi;
  }
  // Turning back by y cancels the x terms and leaves the sine and cosine of z.
  const f32 z = std::atan2(m->m[2][1] * s - m->m[0][1] * c, m->m[0][0] * c - m->m[2][0] * s);
  out = {x, y, z};
}

_sMatrix44 calcInverse44(const _sMatrix44& m) {
  constexpr int n = 4;
  f32 a[n][n];
  f32 scale[n];
  for (int r = 0; r < n; ++r) {
    f32 largest = 0.0f;
    for (int c = 0; c < n; ++c) {
      a[r][c] = m.m[r][c];
      largest = std::fmax(largest, std::fabs(a[r][c]));
    }
    // Must come before the division by largest.
    if (largest == 0.0f) return m;
    scale[r] = 1.0f / largest;
  }
  // Gaussian elimination with scaled partial pivoting; the factors stay below
  // the diagonal and perm[k] is the original row now at k.
  int perm[n] = {0, 1, 2, 3};
  for (int k = 0; k < n; ++k) {
    int pivot = k;
    f32 best = -1.0f;
    for (int r = k; r < n; ++r) {
      // Compares entries relative to their row: 2 in a row whose largest is 100 scores 0.02 and
      // loses to 1 in a row whose largest is 1.
      const f32 v = std::fabs(a[r][k]) * scale[r];
      if (v > best) {
        best = v;
        pivot = r;
      }
    }
    if (pivot != k) {
      // Swaps whole rows, so the factors stored left of the diagonal move along with them.
      for (int c = 0; c < n; ++c) std::swap(a[pivot][c], a[k][c]);
      std::swap(scale[pivot], scale[k]);
      std::swap(perm[pivot], perm[k]);
    }
    if (a[k][k] == 0.0f) {
      g_dbgConsole.errPrintf("calcInverse44: the matrix is singular (zero pivot in column %d)\n", k);
      return m;
    }
    for (int r = k + 1; r < n; ++r) {
      const f32 factor = a[r][k] / a[k][k];
      // Keeps the factor in the slot that elimination would zero; the inner loop starts at k + 1
      // so as not to touch it.
      a[r][k] = factor;
      for (int c = k + 1; c < n; ++c) a[r][c] -= factor * a[k][c];
    }
  }
  _sMatrix44 inverse;
  for (int col = 0; col < n; ++col) {
    // Solve L U x = P e_col: forward, then back substitution.
    f32 x[n];
    for (int r = 0; r < n; ++r) {
      // The unit column in swapped row order: with perm 1, 0, 2, 3, column 0 has its one in row 1.
      f32 sum = perm[r] == col ? 1.0f : 0.0f;
      for (int c = 0; c < r; ++c) sum -= a[r][c] * x[c];
      x[r] = sum;
    }
    // Runs upward in place, so each x[c] it reads is already final. The pivot check above keeps
    // the divisor from being zero.
    for (int r = n - 1; r >= 0; --r) {
      f32 sum = x[r];
      for (int c = r + 1; c < n; ++c) sum -= a[r][c] * x[c];
      x[r] = sum / a[r][r];
    }
    for (int r = 0; r < n; ++r) inverse.m[r][col] = x[r];
  }
  return inverse;
}
