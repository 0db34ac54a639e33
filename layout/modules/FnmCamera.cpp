/*
 * Drives the current layout camera from leaf matrices and received values, and in the other
 * direction turns a leaf to face that camera. The per-frame methods look the camera up anew
 * through g_pEnv, so no pointer to it is kept between frames. Position and target come from the
 * leaf matrix, while roll and field of view come from channel 0 of m_received, which has to be
 * filled before the frame runs. The turning kind reads the eye and writes only to the leaf matrix
 * it was given.
 */
#include "layout/modules/FnmCamera.h"

#include <cmath>

#include "engine/runtime/Camera.h"
#include "layout/kernel/FnkCameraQuery.h"
#include "layout/render/QvCamera.h"
#include "layout/render/QvEnv.h"

namespace {

constexpr f32 kDegreesToRadians = 0.017453292f;

}  // namespace

QvCamera* _fnmCurrentCamera() { return g_pEnv != nullptr ? g_pEnv->_pCurrentCamera : nullptr; }

namespace {

// Returns false and leaves the output untouched when the block is empty; both callers then disable
// themselves.
bool relativeWord(_fnkMomBase* module, bool* out) {
  const FnkMomParam p(module);
  if (p.count() < 1) return false;
  *out = p.s(0) != 0;
  return true;
}

}  // namespace

_fnmCameraPosition::_fnmCameraPosition(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmApplyingBase(t, b, l) {
  if (!relativeWord(this, &m_relative)) disable();
}

void _fnmCameraPosition::ExecCalling1st(ZvMatrix*, float) {
  QvCamera* camera = _fnmCurrentCamera();
  // Captured once, so each frame moves the same starting eye and the movement does not build up.
  // With no camera at this moment, m_captured keeps its former value, zero at first.
  if (m_relative && camera != nullptr) camera->GetPosition(&m_captured);
}

void _fnmCameraPosition::ExecCallingNow(ZvMatrix* m, float) {
  QvCamera* camera = _fnmCurrentCamera();
  if (isDisabled() || camera == nullptr) return;
  KfVector eye{};
  if (m_relative) {
    ZvMatrixCalcPoint(&eye, m, &m_captured);
  } else {
    ZvMatrixGetTranslate(&eye, m);
  }
  camera->SetPosition(&eye);
}

_fnmCameraTarget::_fnmCameraTarget(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmApplyingBase(t, b, l) {
  if (!relativeWord(this, &m_relative)) disable();
}

void _fnmCameraTarget::ExecCallingNow(ZvMatrix* m, float) {
  QvCamera* camera = _fnmCurrentCamera();
  if (isDisabled() || camera == nullptr) return;
  KfVector target{};
  if (m_relative) {
    // Nothing is captured here, unlike in the position kind: the matrix acts on whatever target
    // the camera holds in this frame.
    camera->GetTarget(&target);
    ZvMatrixCalcPoint(&target, m, nullptr);
  } else {
    ZvMatrixGetTranslate(&target, m);
  }
  camera->SetTarget(&target);
}

_fnmCameraRoll::_fnmCameraRoll(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnmApplyingBase(t, b, l) {
  const FnkMomParam p(this);
  if (!requireWords(p, 1)) return;
  m_relative = p.s(0) != 0;
}

void _fnmCameraRoll::ExecCallingNow(ZvMatrix*, float) {
  QvCamera* camera = _fnmCurrentCamera();
  if (isDisabled() || camera == nullptr) return;
  const s32 base = m_relative ? camera->GetRoll() : 0;
  // The sum wraps at whole turns rather than overflowing.
  camera->SetRoll(static_cast<s32>(static_cast<u32>(base) + static_cast<u32>(_fnmAngleOfDegrees(m_received.value[0]))));
}

void _fnmScreenPerspective::ExecCallingNow(ZvMatrix*, float) {
  QvCamera* camera = _fnmCurrentCamera();
  if (isDisabled() || camera == nullptr || camera->_pCamera == nullptr) return;
  ov::_sCamera* engine = camera->_pCamera;
  // The engine camera's own aspect, near and far are handed back to it, so only the angle changes;
  // 60 degrees becomes about 1.047 radians.
  engine->setPerspective(kDegreesToRadians * m_received.value[0], engine->fAspect, engine->fNear, engine->fFar);
}

namespace {

// 65536 / 2π, so a quarter turn of π/2 becomes 16384.
constexpr f32 kRadiansToAngle = 10430.378f;

f32 lengthOf(const KfVector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// v scaled to unit length; (0, 0, 0) stays.
KfVector unit(const KfVector& v) {
  const f32 n = lengthOf(v);
  // Written as a negated comparison so that a NaN length also gives the zero vector.
  if (!(n > 0.0f)) return {0, 0, 0, 0};
  return {v.x / n, v.y / n, v.z / n, 0};
}

KfVector cross(const KfVector& a, const KfVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}

// The direction d in the leaf's own axes: the inverse leaf matrix's 3×3
// part applied to it.
KfVector inLeafAxes(const ZvMatrix* m, const KfVector& d) {
  ZvMatrix inverse;
  ZvMatrixInvert(&inverse, m);
  KfVector l{};
  ZvMatrixCalcVector(&l, &inverse, &d);
  // The inverse also undoes the leaf's scale, so the result is not of unit length: callers
  // normalise it or use only the ratio of two components.
  return l;
}

}  // namespace

_fnmTurnCamera::_fnmTurnCamera(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnmApplyingBase(t, b, l) {
  const FnkMomParam p(this);
  if (!requireWords(p, 3)) return;
  m_mode = p.s(0);
  m_approach = p.f(1);
  m_axis = p.s(2);
}

s32 _fnmTurnCamera::_RotationArc(ZvMatrix* out, const KfVector* from, const KfVector* to) {
  ZvMatrixInit(out);
  // Since q is twice the cosine of half the angle, cross / q and q / 2 form the unit quaternion of
  // the arc. From +Z to +X, q is 1.414 and y and w are both 0.707, which makes r[2] 1 and r[10] 0.
  const f32 q = std::sqrt((from->x * to->x + from->y * to->y + from->z * to->z + 1.0f) * 2.0f);
  // Refuses directions within about 0.6 degrees of opposite, where dividing by q would blow up. If
  // rounding takes the root's argument below 0, the NaN fails this test too.
  if (!(q >= 0.01f)) return 0;
  const KfVector c = cross(*from, *to);
  const f32 x = c.x / q, y = c.y / q, z = c.z / q, w = q * 0.5f;
  f32* r = out->m;
  r[0] = 1.0f - 2.0f * (y * y + z * z);
  r[1] = 2.0f * (x * y - w * z);
  r[2] = 2.0f * (x * z + w * y);
  r[4] = 2.0f * (x * y + w * z);
  r[5] = 1.0f - 2.0f * (x * x + z * z);
  r[6] = 2.0f * (y * z - w * x);
  r[8] = 2.0f * (x * z - w * y);
  r[9] = 2.0f * (y * z + w * x);
  r[10] = 1.0f - 2.0f * (x * x + y * y);
  return 1;
}

void _fnmTurnCamera::_TurnRotateOnly(ZvMatrix* m, const KfVector& d) {
  // The turn is multiplied onto the leaf matrix, so it must be expressed in the leaf's own axes.
  const KfVector l = unit(inLeafAxes(m, d));
  const KfVector forward{0, 0, 1, 0};
  ZvMatrix turn;
  if (_RotationArc(&turn, &forward, &l) == 0) ZvMatrixRotateY(&turn, 32768);
  ZvMatrixMul(m, &turn, nullptr);
}

void _fnmTurnCamera::_TurnSameUpVec(ZvMatrix* m, const KfVector& d) {
  // The camera's up axis in the world: row 1 of the view's rotation.
  const ZvMatrix view = _fnkCameraView();
  const KfVector up = unit({view.m[4], view.m[5], view.m[6], 0});
  const KfVector forward = unit(d);
  // The order of the product matters: up +Y and forward +Z give side +X. If the eye lies exactly
  // along the up axis, side is zero.
  const KfVector side = unit(cross(up, forward));
  ZvMatrixSetRotateColumn(m, 0, &side);
  ZvMatrixSetRotateColumn(m, 1, &up);
  ZvMatrixSetRotateColumn(m, 2, &forward);
}

void _fnmTurnCamera::_TurnFixAxis(ZvMatrix* m, const KfVector& d) {
  const KfVector l = inLeafAxes(m, d);
  switch (m_axis) {
    case 0:
      // Negated because a positive turn about X carries +Z towards -Y.
      ZvMatrixRotateX(m, -ZvFloatToS32(std::atan2(l.y, l.z) * kRadiansToAngle));
      break;
    case 1:
      ZvMatrixRotateY(m, ZvFloatToS32(std::atan2(l.x, l.z) * kRadiansToAngle));
      break;
    case 2:
      // About Z it is the leaf's +X that is brought towards the eye, as +Z does not move under
      // this turn. An axis outside 0 to 2 turns nothing, though the approach still applies.
      ZvMatrixRotateZ(m, ZvFloatToS32(std::atan2(l.y, l.x) * kRadiansToAngle));
      break;
    default:
      break;
  }
}

void _fnmTurnCamera::ExecCallingNow(ZvMatrix* m, float) {
  QvCamera* camera = _fnmCurrentCamera();
  if (isDisabled() || camera == nullptr || camera->_pCamera == nullptr) return;
  KfVector t{}, eye{};
  ZvMatrixGetTranslate(&t, m);
  camera->GetPosition(&eye);
  const KfVector d{eye.x - t.x, eye.y - t.y, eye.z - t.z, 0};
  if (!(lengthOf(d) > 0.0f)) return;
  switch (m_mode) {
    case 0:
      _TurnRotateOnly(m, d);
      break;
    case 1:
      _TurnSameUpVec(m, d);
      break;
    case 2:
      _TurnFixAxis(m, d);
      break;
    default:
      // An unknown mode leaves before the approach, so the matrix stays wholly unchanged.
      return;
  }
  if (m_approach != 0.0f) {
    const KfVector u = unit(d);
    // Measured from the position read before the turn and not limited by the distance: with the
    // eye 10 away, 2 moves the leaf a fifth of the way, 12 goes past the eye, and a negative value
    // backs off.
    const KfVector moved{t.x + u.x * m_approach, t.y + u.y * m_approach, t.z + u.z * m_approach, 0};
    ZvMatrixSetTranslate(m, &moved);
  }
}

FNK_BIND_MOMENTUM_KIND(150, _fnmTurnCamera, GetId)
FNK_BIND_MOMENTUM_KIND(450, _fnmCameraPosition, GetId)
FNK_BIND_MOMENTUM_KIND(451, _fnmCameraTarget, GetId)
FNK_BIND_MOMENTUM_KIND(452, _fnmCameraRoll, GetId)
FNK_BIND_MOMENTUM_KIND(550, _fnmScreenPerspective, GetId)
