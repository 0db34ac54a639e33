// The vehicle's scripted position and yaw offsets: the setters and the
// advance of each frame.
#include <cmath>

#include "game/player/Vehicle.h"
#include "game/shell/util/Angle.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr f32 kDegToRad = 0.017453292f;
constexpr f32 kRadToDeg = 57.29578f;
constexpr f32 kRadToAngle = 10430.378f;

// The rate of a move over n frames (at once for none).
f32 rateOver(int n) { return n > 0 ? 1.0f / static_cast<f32>(n) : 1.0f; }
// The rate of a move at a speed relative to the target's size.
f32 rateAt(f32 speed, f32 size) {
  if (size == 0.0f) return 1.0f;
  return std::fmin(std::fabs(speed) / size, 1.0f);
}
f32 lengthOf(const _sVector3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The inverse of the area matrix's rotation (the identity when it is
// degenerate or mirroring).
_sMatrix34 areaInverse(const _sMatrix34& area) {
  _sMatrix34 r = area;
  r.m[0][3] = r.m[1][3] = r.m[2][3] = 0.0f;
  return r.setInverse34(r);
}
_sVector3d rotate(const _sMatrix34& m, const _sVector3d& v) {
  return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
          m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

}  // namespace

// Position: every setter starts from where the offset is now.

void acpVehicle::setOffsetPos(const _sVector3d& v, int n) {
  m_vOffsetTarget = v;
  m_fOffsetRate = rateOver(n);
  m_fOffsetProgress = 0.0f;
  m_vOffsetStep = (m_vOffsetTarget - m_vOffset) * m_fOffsetRate;
}

void acpVehicle::setOffsetPos(const _sVector3d& v, float s) {
  m_vOffsetTarget = v;
  m_fOffsetRate = rateAt(s, lengthOf(m_vOffsetTarget));
  m_fOffsetProgress = 0.0f;
  m_vOffsetStep = (m_vOffsetTarget - m_vOffset) * m_fOffsetRate;
}

void acpVehicle::setOffsetNowPos(const _sVector3d& v, int n) { setOffsetPos(m_vOffset + v, n); }
void acpVehicle::setOffsetNowPos(const _sVector3d& v, float s) { setOffsetPos(m_vOffset + v, s); }

namespace {
// v given in the course's heading.
_sVector3d alongCourse(const _sVector3d& v, const _sVector3d& direction) {
  const f32 h = std::atan2(direction.x, direction.z);
  const f32 c = std::cos(h), s = std::sin(h);
  return {c * v.x + s * v.z, v.y, -s * v.x + c * v.z};
}
}  // namespace

void acpVehicle::setOffsetSplinePos(const _sVector3d& v, int n) { setOffsetPos(alongCourse(v, m_vCourseDir), n); }
void acpVehicle::setOffsetSplinePos(const _sVector3d& v, float s) { setOffsetPos(alongCourse(v, m_vCourseDir), s); }

namespace {
// v in the area's frame, less the course point's place in that frame.
_sVector3d inArea(const _sVector3d& v, const _sMatrix34& area, const _sVector3d& course) {
  const _sVector3d t = {area.m[0][3], area.m[1][3], area.m[2][3]};
  return v - rotate(areaInverse(area), course - t);
}
}  // namespace

void acpVehicle::setOffsetStagePos(const _sVector3d& v, int n) { setOffsetPos(inArea(v, m_mtxArea, m_vCoursePos), n); }
void acpVehicle::setOffsetStagePos(const _sVector3d& v, float s) {
  setOffsetPos(inArea(v, m_mtxArea, m_vCoursePos), s);
}

void acpVehicle::setOffsetPosReset(int n) {
  m_vOffsetTarget = _sVector3d::zero;
  m_fOffsetRate = n >= 1 ? -1.0f / static_cast<f32>(n) : -1.0f;
  m_fOffsetProgress = 1.0f;
  m_vOffsetStep = m_vOffset * m_fOffsetRate;
}

void acpVehicle::setOffsetPosReset(float s) {
  m_vOffsetTarget = _sVector3d::zero;
  const f32 size = lengthOf(m_vOffset);
  const f32 ratio = size > 0.0f ? std::fabs(s) / size : 1.0f;
  m_fOffsetRate = ratio < 1.0f ? -ratio : -1.0f;
  m_fOffsetProgress = 1.0f;
  m_vOffsetStep = m_vOffset * m_fOffsetRate;
}

// Yaw: the step takes the short way round to the target.

namespace {
f32 yawStep(f32 target, f32 now, f32 rate) {
  return vrbANG2RAD(static_cast<vud::Long>((target - now) * kRadToAngle)) * rate;
}
f32 yawRateAt(f32 speed, f32 target) {
  return target == 0.0f ? 1.0f : std::fmin(std::fabs(speed / (target * kRadToDeg)), 1.0f);
}
}  // namespace

void acpVehicle::setOffsetDegY(float deg, int n) {
  m_fYawOffsetTarget = deg * kDegToRad;
  m_fYawOffsetRate = rateOver(n);
  m_fYawOffsetProgress = 0.0f;
  m_fYawOffsetStep = yawStep(m_fYawOffsetTarget, m_fYawOffset, m_fYawOffsetRate);
}

void acpVehicle::setOffsetDegY(float deg, float s) {
  m_fYawOffsetTarget = deg * kDegToRad;
  m_fYawOffsetRate = yawRateAt(s, m_fYawOffsetTarget);
  m_fYawOffsetProgress = 0.0f;
  m_fYawOffsetStep = yawStep(m_fYawOffsetTarget, m_fYawOffset, m_fYawOffsetRate);
}

namespace {
// The yaw offset that heads the vehicle at `deg` degrees in the area's
// frame, from the course's heading there.
f32 stageYaw(float deg, const _sMatrix34& area, const _sVector3d& direction) {
  const _sVector3d c = rotate(areaInverse(area), direction);
  const f32 heading = std::atan2(c.x, c.z) * kRadToDeg;
  return vrbANG2RAD(static_cast<vud::Long>((deg - heading) * 65536.0f / 360.0f + 0.5f) & 0xFFFF);
}
}  // namespace

void acpVehicle::setOffsetStageDegY(float deg, int n) {
  m_fYawOffsetTarget = stageYaw(deg, m_mtxArea, m_vCourseDir);
  m_fYawOffsetRate = rateOver(n);
  m_fYawOffsetProgress = 0.0f;
  m_fYawOffsetStep = yawStep(m_fYawOffsetTarget, m_fYawOffset, m_fYawOffsetRate);
}

void acpVehicle::setOffsetStageDegY(float deg, float s) {
  m_fYawOffsetTarget = stageYaw(deg, m_mtxArea, m_vCourseDir);
  m_fYawOffsetRate = yawRateAt(s, m_fYawOffsetTarget);
  m_fYawOffsetProgress = 0.0f;
  m_fYawOffsetStep = yawStep(m_fYawOffsetTarget, m_fYawOffset, m_fYawOffsetRate);
}

void acpVehicle::setOffsetDegReset(int n) {
  m_fYawOffsetTarget = 0.0f;
  m_fYawOffsetRate = n > 0 ? -1.0f / static_cast<f32>(n) : -1.0f;
  m_fYawOffsetProgress = 1.0f;
  m_fYawOffsetStep = m_fYawOffset * m_fYawOffsetRate;
}

void acpVehicle::setOffsetDegReset(float s) {
  m_fYawOffsetTarget = 0.0f;
  const f32 ratio = m_fYawOffset != 0.0f ? std::fabs(s / (m_fYawOffset * kRadToDeg)) : 1.0f;
  m_fYawOffsetRate = ratio < 1.0f ? -ratio : -1.0f;
  m_fYawOffsetProgress = 1.0f;
  m_fYawOffsetStep = m_fYawOffset * m_fYawOffsetRate;
}

namespace {
// One frame of an offset: toward its target while the rate is positive,
// back to zero while it is negative; the end is taken exactly.
template <class T>
void advance(T& offset, const T& target, const T& step, f32& progress, f32& rate, const T& zero) {
  if (rate == 0.0f) return;
  const f32 next = progress + rate;
  if (rate > 0.0f ? next >= 1.0f : next <= 0.0f) {
    progress = rate > 0.0f ? 1.0f : 0.0f;
    offset = rate > 0.0f ? target : zero;
    rate = 0.0f;
  } else {
    progress = next;
    offset = offset + step;
  }
}
}  // namespace

void acpVehicle::advanceOffsets() {
  advance(m_vOffset, m_vOffsetTarget, m_vOffsetStep, m_fOffsetProgress, m_fOffsetRate, _sVector3d::zero);
  advance(m_fYawOffset, m_fYawOffsetTarget, m_fYawOffsetStep, m_fYawOffsetProgress, m_fYawOffsetRate, 0.0f);
}
