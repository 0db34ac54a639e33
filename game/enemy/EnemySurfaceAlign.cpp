/*
 * Rebuilds a root matrix so that the body stands on the surface under it. Segment queries around a
 * circle add the normals they hit to the caller's starting normal, and the row's rules then scale
 * or blend that sum. Cross products lay the heading into the surface and form the other axes. The
 * matrix is first written after the last failing exit, so a refusal leaves it whole.
 */
#include "game/enemy/EnemySurfaceAlign.h"

#include <cmath>

#include "game/collision/CollisionCheckModule.h"
#include "game/collision/CollisionData.h"
#include "game/collision/CollisionManager.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr float kEpsilon = 1.1920929e-7f;

// The unit vector, or false for a vector too short to have a direction
// (normalising it would fill the matrix with NaN).
bool unit(const _sVector3d& v, _sVector3d* out) {
  const float sq = lengthSq(v);
  // The negated test turns away a NaN length too.
  if (!(sq > kEpsilon * kEpsilon)) return false;
  *out = v / std::sqrt(sq);
  return true;
}

_sVector3d column(const _sMatrix34& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }

void setColumn(_sMatrix34* m, int c, const _sVector3d& v) {
  m->m[0][c] = v.x;
  m->m[1][c] = v.y;
  m->m[2][c] = v.z;
}

}  // namespace

bool vrbAlignToSurface(const SSurfaceAlignRow& row, const SSurfaceAlignInput& in, const VRBCollisionCheckModule& check,
                       _sMatrix34* root, int* hits) {
  if (hits != nullptr) *hits = 0;
  if (root == nullptr) return false;
  _sVector3d sum = in.normal;
  int count = 0;
  if (row.probes > 0) {
    const float a = 2.0f * 3.14159265f / static_cast<float>(row.probes);
    const float c = std::cos(a), s = std::sin(a);
    _sVector3d offset = in.front * row.probeRadius;
    for (int i = 0; i < row.probes; ++i) {
      const _sVector3d top = in.position + offset + in.up * row.upLength;
      const _sVector3d bottom = top - in.up * row.downLength;
      // The normal is read straight after its own query, since the next one may replace the shared
      // result.
      if (check.getCollisionL(bottom, top) != 0) {
        sum += vrbGetColliNrmRef()->nrm;
        ++count;
      }
      // With 5 probes each step turns 72 degrees, so (0, 0, 5) becomes about (4.76, 0, 1.55).
      offset = {offset.x * c + offset.z * s, offset.y, -offset.x * s + offset.z * c};
    }
  }
  if (hits != nullptr) *hits = count;
  if (count > 0) {
    if (row.sum == SSurfaceAlignRow::SUM_AVERAGE) {
      sum = sum / static_cast<float>(count);
    } else if (!unit(sum, &sum)) {
      return false;
    }
  }
  if (row.blend != 0.0f) {
    _sVector3d upUnit, sumUnit;
    if (!unit(in.up, &upUnit) || !unit(sum, &sumUnit)) return false;
    sum = upUnit + (sumUnit - upUnit) * row.blend;
  }
  // The new front: the heading laid into the surface's plane. Along the
  // sum there is no side axis to form.
  _sVector3d side, front;
  if (!unit(cross(in.front, sum), &side) || !unit(cross(sum, side), &front)) return false;
  const bool flat = sum.x == 0.0f && sum.y == 0.0f && sum.z == 0.0f;
  const _sVector3d up = flat ? _sVector3d{0, 1, 0} : sum;
  const _sVector3d z = front * row.facing;
  _sVector3d x;
  if (!unit(cross(up, z), &x)) return false;
  // A facing of -1 flips z and x together, so y keeps its side; it is unit length whatever the
  // sum's length was.
  const _sVector3d y = cross(z, x);
  // Taken before the columns are overwritten, or the body's scale would be lost.
  const float sx = length(column(*root, 0)), sy = length(column(*root, 1)), sz = length(column(*root, 2));
  setColumn(root, 0, x * sx);
  setColumn(root, 1, y * sy);
  setColumn(root, 2, z * sz);
  setColumn(root, 3, row.originOnFront ? in.position + front : in.position);
  return true;
}
