// Kind 63: the copies of a generated leaf along a polyline, each turned to
// follow its segment.
#include <cmath>
#include <new>

#include "layout/modules/FnmPlace.h"

// Named as well as anonymous: the folder builds as one unit, whose other
// files have helpers of the same names.
namespace poly {
namespace {

constexpr u32 kPointWords = 5;     // x, y, z, segment count, turn
constexpr f32 kReached = 0.0001f;  // a remainder this small lies on the segment's end
constexpr f32 kSquaredTiny = 1.1920929e-7f;
constexpr f32 kRadiansToAngle = 10430.378f;  // 65536 / 2π
constexpr f32 kReferenceLength = 10000.0f;
constexpr f32 kFrameLength = 10.0f;

const KfVector VectorOrigin{0.0f, 0.0f, 0.0f, 0.0f};
const KfVector VectorAxisX{1.0f, 0.0f, 0.0f, 0.0f};
const KfVector VectorAxisY{0.0f, 1.0f, 0.0f, 0.0f};

KfVector add(const KfVector& a, const KfVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, 0.0f}; }
KfVector sub(const KfVector& a, const KfVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
KfVector mul(const KfVector& a, f32 k) { return {a.x * k, a.y * k, a.z * k, 0.0f}; }
f32 dot(const KfVector& a, const KfVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
KfVector cross(const KfVector& a, const KfVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
f32 length(const KfVector& a) { return std::sqrt(dot(a, a)); }
// A vector without length (two equal points, parallel vectors) stays the
// zero vector rather than dividing by 0.
KfVector unit(const KfVector& a) {
  const f32 l = length(a);
  return l > 0.0f ? mul(a, 1.0f / l) : VectorOrigin;
}

// The rotation matrix of q, as m[row][column] for column vectors.
struct Rotation3 {
  f32 m[3][3];
};
Rotation3 matrixOf(const ZvQuaternion& q) {
  const f32 x = q.x, y = q.y, z = q.z, w = q.w;
  return {{{1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - w * z), 2.0f * (x * z + w * y)},
           {2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - w * x)},
           {2.0f * (x * z - w * y), 2.0f * (y * z + w * x), 1.0f - 2.0f * (x * x + y * y)}}};
}

// a ⊗ b: the turn b, then a.
ZvQuaternion product(const ZvQuaternion& a, const ZvQuaternion& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

}  // namespace
}  // namespace poly

using poly::Rotation3;

_fnmPlacePolygonShaped::_fnmPlacePolygonShaped(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmApplyingBase(t, b, l) {
  const FnkMomParam p(this);
  if (!requireWords(p, 4)) return;
  m_closed = p.u(0) != 0;
  m_equalSpacing = p.u(1) == 0;
  m_axis = p.s(2);
}

_fnmPlacePolygonShaped::~_fnmPlacePolygonShaped() { delete[] m_points; }

void _fnmPlacePolygonShaped::_TwoVectors_to_Quaternion(ZvQuaternion* out, const KfVector* from, const KfVector* to,
                                                       const KfVector* fallback) {
  const KfVector a = poly::unit(*from), b = poly::unit(*to);
  const f32 e = poly::dot(a, b);
  if (e < -0.999f) {
    KfVector axis;
    if (fallback != nullptr) {
      axis = poly::unit(*fallback);
    } else if (std::fabs(poly::dot(a, poly::VectorAxisX)) > 0.999f) {
      axis = poly::VectorAxisY;
    } else {
      axis = poly::unit(poly::cross(a, poly::VectorAxisX));
    }
    // A half turn: sin(π/2) = 1, cos(π/2) = 0.
    *out = {axis.x, axis.y, axis.z, 0.0f};
    return;
  }
  const KfVector c = poly::cross(a, b);
  const f32 q = std::sqrt((e + 1.0f) * 2.0f);
  *out = {c.x / q, c.y / q, c.z / q, q / 2.0f};
}

void _fnmPlacePolygonShaped::_ArbitraryRotation(KfVector* v, const KfVector* axis, s32 angle) {
  const f32 x = axis->x, y = axis->y, z = axis->z;
  const f32 a = ZvAngleToRadian(angle);
  const f32 c = std::cos(a), s = std::sin(a), t = 1.0f - c;
  const KfVector in = *v;
  v->x = (x * x * t + c) * in.x + (x * y * t - z * s) * in.y + (x * z * t + y * s) * in.z;
  v->y = (x * y * t + z * s) * in.x + (y * y * t + c) * in.y + (y * z * t - x * s) * in.z;
  v->z = (x * z * t - y * s) * in.x + (y * z * t + x * s) * in.y + (z * z * t + c) * in.z;
}

ZvRotation _fnmPlacePolygonShaped::_Establishment(const KfVector* up, const KfVector* dir) {
  ZvQuaternion q1;
  _TwoVectors_to_Quaternion(&q1, &poly::VectorAxisY, up, nullptr);
  const Rotation3 m1 = poly::matrixOf(q1);
  const KfVector w = {m1.m[0][0], m1.m[1][0], m1.m[2][0], 0.0f};  // +X turned
  const KfVector side = poly::cross(*up, *dir);
  ZvQuaternion q2;
  _TwoVectors_to_Quaternion(&q2, &w, &side, dir);
  const Rotation3 r = poly::matrixOf(poly::product(q2, q1));
  // The angles are read from q's matrix as row vectors see it (element
  // (i, j) is r's (j, i)): taken from r itself they would give the inverse
  // turn under ZvMatrixRotate, and the copy would turn +Y onto the segment
  // instead of onto `up`.
  const auto m = [&r](int i, int j) { return r.m[j][i]; };
  const f32 h = std::sqrt(m(0, 0) * m(0, 0) + m(0, 1) * m(0, 1));
  f32 x, y, z;
  if (h > 1.9073486e-6f) {
    x = std::atan2(m(1, 2), m(2, 2));
    y = std::atan2(-m(0, 2), h);
    z = std::atan2(m(0, 1), m(0, 0));
  } else {
    x = std::atan2(-m(2, 1), m(1, 1));
    y = std::atan2(-m(0, 2), h);
    z = 0.0f;
  }
  return {_fnmTruncS32(x * poly::kRadiansToAngle), _fnmTruncS32(y * poly::kRadiansToAngle),
          _fnmTruncS32(z * poly::kRadiansToAngle)};
}

void _fnmPlacePolygonShaped::_Locate(u32 used, s32 n, s32 i, u32* segment, f32* distance) const {
  const u32 segments = used - 1;
  auto lengthOf = [this](u32 k) { return poly::length(poly::sub(m_points[k + 1].at, m_points[k].at)); };
  *segment = 0;
  if (m_equalSpacing) {
    f32 total = 0.0f;
    for (u32 k = 0; k < segments; ++k) total += lengthOf(k);
    f32 rest = static_cast<f32>(i) * total / static_cast<f32>(m_closed ? n : n - 1);
    for (u32 k = 0; k < segments; ++k) {
      const f32 before = rest;
      rest -= lengthOf(k);
      if (rest <= poly::kReached) {
        *segment = k;
        *distance = before;
        return;
      }
    }
    *distance = rest;
    return;
  }
  // Sums are taken wide: the counts are words of the layout.
  s64 sum = 0;
  for (u32 k = 0; k < segments; ++k) {
    const s32 count = m_points[k].count;
    if (sum + count > i) {
      // count > i − sum ≥ 0 here, so never a division by 0.
      *segment = k;
      *distance = static_cast<f32>(i - sum) * lengthOf(k) / static_cast<f32>(count);
      return;
    }
    sum += count;
  }
  // No segment holds the copy: it goes on the first, measured from the
  // total; a first segment of no copies gives it no distance rather than a
  // division by 0.
  const s32 first = m_points[0].count;
  *distance = first > 0 ? static_cast<f32>(i - sum) * lengthOf(0) / static_cast<f32>(first) : 0.0f;
}

void _fnmPlacePolygonShaped::ExecCalling1st(ZvMatrix*, float) {
  if (isDisabled()) return;
  m_position = poly::VectorOrigin;
  m_rotation = {0, 0, 0};
  const s32 n = _pLeafStatus->_generation, i = _pLeafStatus->_index;
  // No reference axis, no placement: the leaf stays where it is.
  if (n < 2 || m_axis < 0 || m_axis > 5) return;
  const FnkMomParam p(this);
  const u32 m = p.listCount(u32{3});
  if (m < (m_closed ? 3u : 2u)) return;
  const u32 used = m_closed ? m + 1 : m;
  delete[] m_points;
  m_points = new (std::nothrow) Point[used];
  m_used = m_points != nullptr ? used : 0;
  if (m_points == nullptr) {
    disable();
    return;
  }
  for (u32 k = 0; k < m; ++k) {
    const u32* w = p.listData(u32{3}, k, poly::kPointWords);
    // A point the image cannot hold whole: no placement.
    if (w == nullptr) return;
    m_points[k] = {{_fnmFloatWord(w, 0), _fnmFloatWord(w, 1), _fnmFloatWord(w, 2), 0.0f},
                   static_cast<s32>(w[3]),
                   static_cast<s32>(w[4])};
  }
  if (m_closed) m_points[m] = m_points[0];

  u32 k = 0;
  f32 d = 0.0f;
  _Locate(used, n, i, &k, &d);
  const KfVector dir = poly::unit(poly::sub(m_points[k + 1].at, m_points[k].at));
  if (d < poly::kReached) d = 0.1f;
  const KfVector offset = poly::mul(dir, d);
  const KfVector position = poly::add(m_points[k].at, offset);

  static const KfVector kReference[6] = {{poly::kReferenceLength, 0, 0, 0}, {-poly::kReferenceLength, 0, 0, 0},
                                         {0, poly::kReferenceLength, 0, 0}, {0, -poly::kReferenceLength, 0, 0},
                                         {0, 0, poly::kReferenceLength, 0}, {0, 0, -poly::kReferenceLength, 0}};
  const KfVector a = poly::add(kReference[m_axis], position);
  m_side = poly::mul(poly::unit(poly::cross(offset, a)), poly::kFrameLength);
  const KfVector plane = poly::cross(m_side, offset);
  m_normal = poly::dot(plane, plane) <= poly::kSquaredTiny ? poly::VectorAxisY : poly::unit(plane);
  m_normal = poly::mul(m_normal, poly::kFrameLength);
  m_position = position;

  KfVector along = offset;
  switch (m_points[k].turn) {
    case 1: m_rotation = _Establishment(&m_normal, &along); break;
    case 2:
    case 3:
      _ArbitraryRotation(&along, &m_normal, m_points[k].turn == 2 ? 16384 : -16384);
      m_rotation = _Establishment(&m_normal, &along);
      break;
    default: break;
  }
}

void _fnmPlacePolygonShaped::ExecCallingNow(ZvMatrix* m, float) {
  if (isDisabled()) return;
  ZvMatrixTranslate(m, &m_position);
  ZvMatrixRotate(m, &m_rotation);
}

FNK_BIND_MOMENTUM_KIND(63, _fnmPlacePolygonShaped, GetId)
