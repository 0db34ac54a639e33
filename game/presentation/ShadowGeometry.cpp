/*
 * Stores the boxes of a shadow fit, bounds them, and derives a view's planes and corners. The fits
 * in ShadowProjection.cpp map a vrbBoxList's points through shadowCasterRecieverBuf and merge them
 * into a vrbBoundingBox; the orthographic fit then uses Intersect() for its eye distance and
 * XFormBoundingBox() to enter light space. The trapezoidal fit calls vrbFrustum::set() before it
 * reads the corners.
 */
#include "game/presentation/ShadowGeometry.h"

#include <cmath>

#include "game/shell/debug/Console.h"
#include "game/shell/util/FloatCheck.h"

using ov::_sSerial::_sMatrix44;
using ov::_sSerial::_sVector3d;
using ov::_sSerial::_sVector4d;

_sVector3d shadowCasterRecieverBuf[vrbBoxList::kMaxBoxes * 8];

namespace {

constexpr f32 kEpsilon3 = 1.1920929e-7f * 1.1920929e-7f * 1.1920929e-7f;
constexpr f32 kSideTolerance = 0.00015f;

f32 planeDot(const _sVector4d& p, const _sVector3d& v, f32 w) { return p.x * v.x + p.y * v.y + p.z * v.z + p.w * w; }

}  // namespace

vrbBoxList::vrbBoxList(s32 capacity) : m_iCapacity(capacity > 0 ? capacity : 0) {
  m_pBox = new vrbBox[static_cast<size_t>(m_iCapacity)]();
}

vrbBoxList::~vrbBoxList() { delete[] m_pBox; }

// Both limits apply: a list of capacity 2000 still refuses its 1025th box, because each box takes
// eight points of the scratch buffer.
bool vrbBoxList::set(const vrbBox& box) {
  if (m_iCount >= m_iCapacity || m_iCount >= kMaxBoxes) {
    g_dbgConsole.errPrintf("[vrbBoxList] the list holds %d boxes; a box is dropped.\n", m_iCount);
    return false;
  }
  m_pBox[m_iCount++] = box;
  return true;
}

void vrbBoxList::clean() {
  for (s32 i = 0; i < m_iCount; ++i) m_pBox[i] = vrbBox{};
  m_iCount = 0;
}

// Starts inverted, so the first merged point becomes both minimum and maximum.
vrbBoundingBox::vrbBoundingBox() : vMin{1e33f, 1e33f, 1e33f}, vMax{-1e33f, -1e33f, -1e33f} {}

vrbBoundingBox::vrbBoundingBox(const _sVector3d* points, s32 count) : vrbBoundingBox() {
  for (s32 i = 0; i < count; ++i) merge(points[i]);
}

void vrbBoundingBox::merge(const _sVector3d& p) {
  // std::fmin and std::fmax return the other operand when one is NaN, so a NaN coordinate leaves
  // its bound unchanged.
  vMin = {std::fmin(vMin.x, p.x), std::fmin(vMin.y, p.y), std::fmin(vMin.z, p.z)};
  vMax = {std::fmax(vMax.x, p.x), std::fmax(vMax.y, p.y), std::fmax(vMax.z, p.z)};
}

bool vrbBoundingBox::Intersect(f32* t, const _sVector3d& o, const _sVector3d& d) const {
  const _sVector4d side[6] = {
      {1, 0, 0, -vMin.x}, {-1, 0, 0, vMax.x}, {0, 1, 0, -vMin.y},
      {0, -1, 0, vMax.y}, {0, 0, 1, -vMin.z}, {0, 0, -1, vMax.z},
  };
  *t = 0;
  bool hit = false;
  // Stops at the first side in table order that passes, not the nearest. For a box from 0 to 2 in
  // each axis, origin (1, 1, 5) and direction (0, 0, -1), -z is tested before +z and gives t = 5,
  // not 3.
  for (int k = 0; k < 6 && !hit; ++k) {
    const f32 s = planeDot(side[k], o, 1.0f);
    if (std::fabs(s) < kEpsilon3) return true;
    const f32 c = planeDot(side[k], d, 0.0f);
    if (std::fabs(c) < kEpsilon3) continue;
    *t = -s / c;
    if (*t < 0) continue;
    const _sVector3d h = o + *t * d;
    hit = true;
    for (int j = 0; j < 6 && hit; ++j) {
      // The normals point inwards, so a negative value is outside. Side k is skipped because the
      // point was computed to lie on it.
      if (j != k && planeDot(side[j], h, 1.0f) + kSideTolerance < 0) hit = false;
    }
  }
  return hit;
}

void XFormBoundingBox(vrbBoundingBox* result, const vrbBoundingBox* source, const _sMatrix44* matrix) {
  const vrbBoundingBox from = *source;
  const auto& m = matrix->m;
  _sVector3d lo{3.3e33f, 3.3e33f, 3.3e33f}, hi{-3.3e33f, -3.3e33f, -3.3e33f};
  for (int i = 0; i < 8; ++i) {
    const _sVector3d c{(i & 1) != 0 ? from.vMin.x : from.vMax.x, (i & 2) != 0 ? from.vMin.y : from.vMax.y,
                       (i & 4) != 0 ? from.vMin.z : from.vMax.z};
    const f32 p[3] = {m[0][0] * c.x + m[0][1] * c.y + m[0][2] * c.z + m[0][3],
                      m[1][0] * c.x + m[1][1] * c.y + m[1][2] * c.z + m[1][3],
                      m[2][0] * c.x + m[2][1] * c.y + m[2][2] * c.z + m[2][3]};
    lo = {std::fmin(lo.x, p[0]), std::fmin(lo.y, p[1]), std::fmin(lo.z, p[2])};
    hi = {std::fmax(hi.x, p[0]), std::fmax(hi.y, p[1]), std::fmax(hi.z, p[2])};
  }
  result->vMin = lo;
  result->vMax = hi;
}

vrbFrustum::vrbFrustum() : vPlane{}, iNearCode{}, vCorner{} {}

void vrbFrustum::set(const _sMatrix44& projection) {
  const auto& r = projection.m;
  for (int k = 0; k < 6; ++k) {
    // k = 0 gives r3 - r0, clip space w - x >= 0; k = 5 gives r3 + r2, w + z >= 0. Inside is
    // therefore positive on all six planes.
    const int row = k / 2;
    const f32 sign = (k % 2) == 0 ? -1.0f : 1.0f;
    _sVector4d p{r[3][0] + sign * r[row][0], r[3][1] + sign * r[row][1], r[3][2] + sign * r[row][2],
                 r[3][3] + sign * r[row][3]};
    const f32 length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    p = {p.x / length, p.y / length, p.z / length, p.w / length};
    vPlane[k] = p;
    iNearCode[k] = (p.x < 0 ? 1 : 0) | (p.y < 0 ? 2 : 0) | (p.z < 0 ? 4 : 0);
  }
  // Index 5 (bits 0 and 2) is far, top, right. calcTSMProjectionMatrix relies on odd indices being
  // far corners.
  for (int i = 0; i < 8; ++i) {
    const _sVector4d& a = vPlane[(i & 1) != 0 ? kFar : kNear];
    const _sVector4d& b = vPlane[(i & 2) != 0 ? kBottom : kTop];
    const _sVector4d& c = vPlane[(i & 4) != 0 ? kRight : kLeft];
    const _sVector3d na{a.x, a.y, a.z}, nb{b.x, b.y, b.z}, nc{c.x, c.y, c.z};
    const _sVector3d bc = cross(nb, nc), ca = cross(nc, na), ab = cross(na, nb);
    const f32 det = dot(na, bc);
    if (FloatValueIsEPSILON2(det) || FloatValueIsNaN(det)) continue;
    // Cramer's rule for the point on all three planes: axis normals with w of -2, -3, -4 give det
    // 1 and corner (2, 3, 4).
    vCorner[i] = -(a.w * bc + b.w * ca + c.w * ab) / det;
  }
}
