// The jeep's own rigid body: integration, the tires' ground contact,
// steering and grip, turning toward a point, drive force and brake.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/math/Math2.h"
#include "game/collision/CollisionData.h"
#include "game/layout/Fenwirth.h"
#include "game/presentation/CameraMath.h"
#include "game/shell/BankManager.h"
#include "game/stage/VehicleAlly.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr f32 kPi = ov::_sMath::PI;

using Math = acpCameraMath;

// Columns a and b of the rotation become ca*a + sa*b and cb*a + sb*b, from
// the old columns.
void mixColumns(_sMatrix34& m, int a, int b, f32 caa, f32 cab, f32 cba, f32 cbb) {
  for (auto& row : m.m) {
    const f32 x = row[a];
    const f32 y = row[b];
    row[a] = caa * x + cab * y;
    row[b] = cba * x + cbb * y;
  }
}

}  // namespace

// The turns act about the jeep's own axes and leave the position column alone. From the unit
// matrix, an angle a points the forward axis at (sin a, 0, cos a), so positive yaw swings it
// toward x.
void TVehicleAlly::turnYaw(Mat34& m, f32 a) {
  const f32 c = std::cos(a), s = std::sin(a);
  mixColumns(m, 0, 2, c, -s, s, c);
}

// A positive angle lowers the forward axis, nose down.
void TVehicleAlly::turnPitch(Mat34& m, f32 a) {
  const f32 c = std::cos(a), s = std::sin(a);
  mixColumns(m, 1, 2, c, s, -s, c);
}

// A positive angle raises the x side.
void TVehicleAlly::turnRoll(Mat34& m, f32 a) {
  const f32 c = std::cos(a), s = std::sin(a);
  mixColumns(m, 0, 1, c, s, -s, c);
}

// Speed is updated before position in both the linear and the angular half. The local velocity is
// taken last, with the new rotation, because steering, drive and brake all read it.
void TVehicleAlly::PhysicsBasic() {
  AtoV();
  VtoP();
  WtoR();
  RtoP();
  m_vecAngVelocity *= m_fAngDamping;
  // The cofactor inverse; a singular rotation (determinant not above 2^-23)
  // takes the identity.
  _sMatrix34 inverse;
  inverse.setInverse34(m_mtxPos);
  m_vecVelocityLocal = Math::rotate(inverse, m_vecVelocity);
}

// m_vecForce is in the jeep's axes and counts as acceleration, with no division by mass here;
// m_vecAccel is in world axes. Both are cleared after use, so a lasting push has to be added again
// for each step.
void TVehicleAlly::AtoV() {
  m_vecAccel += Math::rotate(m_mtxPos, m_vecForce) + m_vecGravity;
  m_vecVelocity += m_vecAccel * kStep;
  m_vecForce = _sVector3d::zero;
  m_vecAccel = _sVector3d::zero;
}

// Position advances by two kStep where velocity advances by one, and RtoP does the same for the
// angles. Change them together.
void TVehicleAlly::VtoP() {
  const _sVector3d step = m_vecVelocity * (2.0f * kStep);
  m_mtxPos.m[0][3] += step.x;
  m_mtxPos.m[1][3] += step.y;
  m_mtxPos.m[2][3] += step.z;
}

void TVehicleAlly::WtoR() {
  m_vecAngVelocity += m_vecAngAccel * kStep;
  m_vecAngAccel = _sVector3d::zero;
}

// Each turn works on the axes left by the one before, so the order of pitch, roll and yaw affects
// the result.
void TVehicleAlly::RtoP() {
  turnPitch(m_mtxPos, 2.0f * m_vecAngVelocity.x * kStep);
  turnRoll(m_mtxPos, 2.0f * m_vecAngVelocity.z * kStep);
  turnYaw(m_mtxPos, 2.0f * m_vecAngVelocity.y * kStep);
}

// Probes the ground under each tire with a line from 16 + r above the mount to r below it, and
// turns the depth d into spring and damper forces. With r = 5, a hit level with the mount gives d
// = 0, and one 5 above it gives d = -5. The tilting sums are applied after the loop.
void TVehicleAlly::Collision() {
  const f32 r = m_fTireRadius;
  f32 sumX = 0;
  f32 sumZ = 0;
  for (int i = 0; i < kTires; ++i) {
    STire& tire = m_aTire[i];
    const _sVector3d& w = s_vecTireMount[i];
    tire.m_bContact = false;
    const _sVector3d q = Math::transformPoint(m_mtxPos, w + _sVector3d{0, r, 0});
    const _sVector3d s = Math::transformPoint(m_mtxPos, w + _sVector3d{0, 16.0f + r, 0});
    const _sVector3d e = Math::transformPoint(m_mtxPos, w + _sVector3d{0, -r, 0});
    // Stands for a tire in the air: without a hit the suspension ends up at -r, fully extended.
    f32 d = r;
    if (m_colliCheck.getCollisionL(e, s) != 0) {
      const _sVector3d p = nlGetColliPos();
      const _sVector3d qp = q - p;
      f32 h = length(qp);
      if (dot(e - s, qp) > 0) h = -h;  // the hit lies above the rest point
      d = h - r;
      const _sVector3d up = s - e;
      const _sVector3d n = up / length(up);
      // A landing counts as hard when the tire is pressed in by half its radius or more while the
      // jeep falls faster than 10.
      if (d <= -0.5f * r && m_vecVelocity.y < -10.0f) GimmickThrowObj();
      if (d < -r) {
        // What goes beyond a full radius is taken out by moving the jeep, at most r for each tire,
        // and d is then held at -r to bound the spring force. With r = 5 and d = -7 the lift is 2.
        _sVector3d c = n * (-d - r);
        const f32 lc = length(c);
        if (lc > r) c *= r / lc;
        const _sVector3d lift = Math::rotate(m_mtxPos, c);
        m_mtxPos.m[0][3] += lift.x;
        m_mtxPos.m[1][3] += lift.y;
        m_mtxPos.m[2][3] += lift.z;
        sumX += w.x / kPi;
        sumZ += w.z / kPi;
        d = -r;
      }
      if (d < 0) {
        // The spring grows with the square of the depth: d = -2 gives 4 times m_fSpring.
        const f32 k = -m_fSpring * d * std::fabs(d);
        // m_fSuspension still holds the last step's depth, so this is the change since then. It
        // must be read before the assignment at the end of the loop.
        const f32 damp = (-d - tire.m_fSuspension) * m_fDamper;
        // In these modes the ground pushes just upward, so slopes do not shove the jeep sideways
        // off its course.
        if (m_iAIMode == 3 || m_iAIMode == 6) {
          m_vecVelocity.y += k * n.y;
          m_vecAccel.y += damp * n.y;
        } else {
          const _sVector3d ground = nlGetColliNrm();
          m_vecAccel.x -= ground.x * m_vecAccel.y;
          m_vecAccel.z -= ground.z * m_vecAccel.y;
          m_vecVelocity += n * k;
          m_vecAccel += n * damp;
        }
        sumX += w.x / kPi;
        sumZ += w.z / kPi;
      }
      tire.m_vecContact = p;
      tire.m_bContact = true;
    }
    tire.m_fSuspension = -d;
  }
  // A pressed tire lifts its own corner: one in front turns the nose up, one on the x side raises
  // that side. Equal loads on opposite mounts cancel out.
  m_vecAngAccel.x -= sumZ;
  m_vecAngAccel.z += sumX;
}

void TVehicleAlly::Gimmick() {
  const _sVector3d v = m_vecVelocityLocal;
  m_aTire[0].m_fSteer = m_fSteer;
  m_aTire[1].m_fSteer = m_fSteer;
  // The turn scales with forward speed, so a standing jeep does not turn and a reversing one turns
  // the other way.
  turnYaw(m_mtxPos, (v.z / 20.0f) * m_fSteer * kStep);
  m_vecForce.x -= v.x * m_fGrip;
  for (STire& tire : m_aTire) {
    turnPitch(tire.m_mtxSpin, -2.0f * v.z / (kPi * 60.0f));
    _sMatrix34 local = _sMatrix34::unit;
    local.m[1][3] = tire.m_fSuspension;
    turnYaw(local, tire.m_fSteer);
    // The spin is applied innermost, so the wheel rolls about its axle after steering and
    // suspension have placed it.
    tire.m_mtxLocal = local * tire.m_mtxSpin;
  }
  if (!m_bTireFire) return;
  for (int i = 0; i < 2; ++i) {
    STire& tire = m_aTire[i];
    // The timer counts calls, not seconds, and goes on running down while the tire is off the
    // ground.
    if (tire.m_bContact && tire.m_fFireTimer <= 0) {
      if (g_pFenwirth != nullptr && g_pBankManager != nullptr) {
        const int data = g_pBankManager->getFNDataNo(kTireFire, 0);
        const int slot =
            g_pFenwirth->set(data, tire.m_vecContact, tire.m_vecContact, vrbFenwirth::MOVE_POS_DIR, 0);
        // Not kept: the layout table may reclaim the slot once it ends.
        if (slot >= 0 && slot < vrbFenwirth::kSlotNum) g_pFenwirth->m_slot[slot].bKeep = false;
      }
      tire.m_fFireTimer = m_fTireFireInterval;
    } else {
      tire.m_fFireTimer -= 1.0f;
    }
  }
}

// Signed angle over the ground from the jeep's heading to the target. Facing z with the target
// toward x it returns -pi/2, which steerToward negates into a positive steer. A target at the
// jeep's own spot divides zero by zero, and that NaN is passed on to the caller.
f32 TVehicleAlly::getRotateDiff(const Vec3& target) const {
  _sVector3d t = {target.x - m_mtxPos.m[0][3], 0, target.z - m_mtxPos.m[2][3]};
  _sVector3d f = {m_mtxPos.m[0][2], 0, m_mtxPos.m[2][2]};
  t = t / length(t);
  f = f / length(f);
  const f32 cosine = dot(f, t) / (length(f) * length(t));
  // Rounding can carry the cosine slightly past 1, where acos would give NaN, hence the clamp.
  const f32 angle = std::acos(std::isnan(cosine) ? cosine : std::clamp(cosine, -1.0f, 1.0f));
  const f32 side = f.x * t.z - f.z * t.x;
  if (std::isnan(side) || std::isnan(angle)) return -std::numeric_limits<f32>::quiet_NaN();
  return side >= 0 ? angle : -angle;
}

// Replaces the forward force instead of adding to it, so call it before Brake or other pushes.
// Modes 3, 5 and 6 use a fixed throttle of 1.5 and ignore m_fThrottle. Drag grows with the square
// of the speed, which limits the top speed.
void TVehicleAlly::DriveForce() {
  const f32 throttle = m_iAIMode == 3 || m_iAIMode == 5 || m_iAIMode == 6 ? 1.5f : m_fThrottle;
  const f32 vz = m_vecVelocityLocal.z;
  m_vecForce.z =
      (throttle * m_fEnginePower - 0.5f * m_fDragCoef * m_fAirDensity * m_fFrontArea * vz * vz) / m_fMass;
}

// Adds a force against the local velocity, in proportion to it, so the braking fades as the jeep
// slows.
void TVehicleAlly::Brake() {
  m_vecForce.z -= m_fBrake * m_vecVelocityLocal.z;
  m_vecForce.x -= m_fBrake * m_vecVelocityLocal.x;
}
