// The butterfly boss's flight: the target of each phase beside the ride
// vehicle, the hover bob, the loops, the dives and the finale curve, the
// steered or direct position step and the turn toward the flight or the
// vehicle.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/enemy/boss/BtflyLocal.h"
#include "game/enemy/boss/EnemyBossBtfly.h"
#include "game/enemy/boss/EnemyBossTurn.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr float kPiFlight = std::numbers::pi_v<float>;
constexpr float kEpsFlight = 1.1920929e-07f;  // 2^-23

// The vehicle's world matrix W, orientation O, velocity and displaced
// position; the identity and zeros without a vehicle.
const _sMatrix34& flightW() { return g_pVehicle != nullptr ? g_pVehicle->m_mtxPlaced : _sMatrix34::unit; }
const _sMatrix34& flightO() { return g_pVehicle != nullptr ? g_pVehicle->m_mtxWorld : _sMatrix34::unit; }
_sVector3d flightVehicleVelocity() { return g_pVehicle != nullptr ? g_pVehicle->m_vVelocity : _sVector3d::zero; }
_sVector3d flightDisplaced() { return g_pVehicle != nullptr ? g_pVehicle->m_vEyePos : _sVector3d::zero; }

// The inverse of m's rotation (no translation); the identity when its
// determinant is not above 2^-23.
_sMatrix34 inverseRotation(const _sMatrix34& m) {
  // Clearing the translation leaves a pure 3x3 part to invert, so the result turns directions
  // without shifting them.
  _sMatrix34 r = m;
  r.m[0][3] = r.m[1][3] = r.m[2][3] = 0.0f;
  const float det = r.m[0][0] * (r.m[1][1] * r.m[2][2] - r.m[1][2] * r.m[2][1]) -
                    r.m[0][1] * (r.m[1][0] * r.m[2][2] - r.m[1][2] * r.m[2][0]) +
                    r.m[0][2] * (r.m[1][0] * r.m[2][1] - r.m[1][1] * r.m[2][0]);
  // The negated test also sends a NaN determinant and a mirrored matrix (negative determinant) to
  // the identity.
  if (!(det > kEpsFlight)) return _sMatrix34::unit;
  _sMatrix34 out;
  return out.setInverse34(r);
}

// RotY(yaw) * RotX(pitch) * RotZ(roll), no translation.
_sMatrix34 rotationYXZFlight(float yaw, float pitch, float roll) {
  const float cy = std::cos(yaw), sy = std::sin(yaw), cx = std::cos(pitch), sx = std::sin(pitch);
  const float cz = std::cos(roll), sz = std::sin(roll);
  const _sMatrix34 ry = {{{cy, 0, sy, 0}, {0, 1, 0, 0}, {-sy, 0, cy, 0}}};
  const _sMatrix34 rx = {{{1, 0, 0, 0}, {0, cx, -sx, 0}, {0, sx, cx, 0}}};
  const _sMatrix34 rz = {{{cz, -sz, 0, 0}, {sz, cz, 0, 0}, {0, 0, 1, 0}}};
  // On a column vector the roll acts first, then the pitch, then the yaw. A yaw of 90 degrees
  // takes +z to +x.
  return ry * rx * rz;
}

// The loops of phases 12, 14 and 18: radius vectors and centre.
struct Loop {
  int phase;
  _sVector3d Ra, Rb, K;
};
// ebProcessSequenceFunc uses the row it finds here directly, so each phase it treats as a loop
// needs a row.
constexpr Loop kLoops[] = {
    {12, {-200, -250, 400}, {-220, -250, 550}, {300, -40, 0}},
    {14, {200, -250, 400}, {220, -250, 550}, {-300, -40, 0}},
    {18, {200, 250, 400}, {220, 250, 550}, {-300, 30, 0}},
};

// The dive points in front of the camera, camera space, by dive phase.
_sVector3d divePoint(int phase) {
  switch (phase) {
    case 13: return {150, 10, -10};
    case 15: return {-150, 10, -10};
    default: return {-150, -24, -10};
  }
}

}  // namespace

// The share s grows from 0 at angle 0 to 1 at 0.873 radians (50 degrees) and blends the start
// offset S into the loop: a = 0 gives exactly S, so the boss enters without a jump. The x radius
// changes from Ra to Rb where the cosine is 0, and the z radius where the sine is 0, so neither
// change makes a step in the position.
_sVector3d TEnemyBossBtfly::getRadMoveTarget(const _sVector3d& Ra, const _sVector3d& Rb, const _sVector3d& K,
                                             const _sVector3d& S, float a) {
  const float s = std::min(1.0f, a * 1.1459156f);
  const float c = std::cos(a), n = std::sin(a);
  // The height share w is 0 at angle 0, 0.5 at 60 degrees and 1 from 90 to 270 degrees, where the
  // clamp holds it.
  const float w = std::min(1.0f, (1.0f - std::sin(kPiFlight / 2 * std::clamp(2 * c - 1, -1.0f, 1.0f))) * 0.5f);
  const float rx = c >= 0 ? Ra.x : Rb.x;
  const float rz = n >= 0 ? Ra.z : Rb.z;
  return _sVector3d{rx * s * c, Ra.y * s * w, rz * s * n} + K * s + S * (1.0f - s);
}

// Turns the loop's remaining frames into its angle with the same ease-out applied twice, fast at
// first and slow at the end. At t = s_iFlyAttackTime the angle is 0; at half time u = 0.5 gives g
// = 0.618 and 4.37 radians, already 74% of the way; at t = 0 it is the full 5.934119 (340
// degrees).
float TEnemyBossBtfly::flyLoopAngle(int t) {
  const float u = 1.0f - static_cast<float>(t) / static_cast<float>(s_iFlyAttackTime);
  const float k = std::sin(0.4f * kPiFlight);
  const float g = std::sin(0.4f * kPiFlight * u) / k;
  return std::sin(0.4f * kPiFlight * g) / k * 5.934119f;
}

// The velocity is turned into the boss's own space, so the blurs show only while it flies nose
// first at 0.05 or more. Testing m_bShown switches a blur only on a change, not every frame.
void TEnemyBossBtfly::switchCutterBlurs() {
  const _sVector3d own = btfly::rotate(inverseRotation(rootWorldMatrix()), velocity);
  for (EffectBlur& blur : cutterBlur) {
    if (own.z < 0.05f) {
      if (blur.m_bShown) blur.dispOFF();
    } else if (!blur.m_bShown) {
      blur.dispON();
    }
  }
}

// Each frame this picks the target, then steps the position, then turns. The order matters:
// movRotateFunc reads the velocity that movTargetFunc has just set. A phase without a case keeps
// the last target.
void TEnemyBossBtfly::ebProcessSequenceFunc() {
  const int ph = phase();
  const _sVector3d V = btfly::translation(flightW());
  const float t = static_cast<float>(phaseTimer);
  const auto hover = [&](float side) {
    // Each call advances the bob, so it may run only once a frame. The periods of 250, about 333
    // and 500 frames differ, which keeps the axes from moving in step.
    hoverPhase[0] = std::fmod(hoverPhase[0] + 0.004f, 1.0f);
    hoverPhase[1] = std::fmod(hoverPhase[1] + 0.003f, 1.0f);
    hoverPhase[2] = std::fmod(hoverPhase[2] + 0.002f, 1.0f);
    // A boss put on its place reappears 150 below and 200 behind it.
    const float by = snapToTarget ? -150.0f : 0.0f, bz = snapToTarget ? -200.0f : 0.0f;
    return V + _sVector3d{side + 10 * std::sin(kPiFlight * hoverPhase[1]), by + 10 * std::sin(kPiFlight * hoverPhase[0]),
                          bz + 10 * std::sin(kPiFlight * hoverPhase[2])};
  };
  // Over the 90 frames of the wind-up the z offset slides from 0 at t = 90 to -97.5 at t = 51,
  // then jumps to -300. The steered step turns that jump into a fast pull back.
  const auto windUpZ = [&] { return t > 50 ? -100.0f * (1.0f - (t - 50.0f) / 40.0f) : -300.0f; };
  switch (ph) {
    case 0: case 3: case 4: case 8: case 10: target = hover(300.0f); break;
    case 2: case 5: case 9: target = hover(-300.0f); break;
    case 1: target = V + _sVector3d{300, 0, 0}; break;
    case 6: target = V + _sVector3d{300, 0, windUpZ()}; break;
    case 7: target = V + _sVector3d{-300, 0, windUpZ()}; break;
    case 12: case 14: case 18: {
      const Loop& loop = *std::find_if(std::begin(kLoops), std::end(kLoops), [&](const Loop& l) { return l.phase == ph; });
      // pathPoint[1] is the start offset stored when the wind-up ended. pathPoint[0] keeps the
      // last loop offset, from which the dive then starts.
      pathPoint[0] = getRadMoveTarget(loop.Ra, loop.Rb, loop.K, pathPoint[1], loopAngle);
      target = V + pathPoint[0];
      break;
    }
    case 13: case 15: case 19: {
      const acpCamera* camera = VRBEnemyBase::getCamera(-1);
      const _sVector3d E = btfly::apply(camera != nullptr ? camera->m_mtxViewInv : _sMatrix34::unit, divePoint(ph));
      pathPoint[1] = E - V;
      // The share f reaches 1 when s_iFlyAttackCutterHitTime frames have passed, the frame on
      // which calcPhaseFunc calls cutterHit. It is not clamped, so with time left the boss flies
      // on along the line, past the camera point.
      const float f = (static_cast<float>(s_iFlyAttackCutterTime) - t) / static_cast<float>(s_iFlyAttackCutterHitTime);
      target = V + pathPoint[0] + (E - V - pathPoint[0]) * f;
      break;
    }
    case 20: case 21: {
      target = m_Modules.m_MoveModule.m_vPos + _sVector3d{0, -5, -20};
      target.y = std::max(target.y, 5.0f);
      break;
    }
    case 22: {
      const _sMatrix34& W = flightW();
      const _sVector3d P0 = btfly::apply(W, pathPoint[0]), P1 = btfly::apply(W, pathPoint[1]);
      const _sVector3d P2 = btfly::apply(W, pathPoint[2]), P3 = btfly::apply(W, pathPoint[3]);
      // The timer starts at 180 for this phase, so s runs from 0 to 1; t = 90 gives 0.5. The
      // control points go through the vehicle's matrix every frame, so the curve travels with it.
      const float s = 1.0f - t * 0.0055555557f;
      const _sVector3d o1 = P1 - P0, o2 = P2 - P3;
      VRBEnemyBase::getBezierPos(&target, &P0, &P3, s, &o1, &o2);
      break;
    }
    case 23: target = V + _sVector3d{-200, 0, 0}; break;
    case 24: target = V + _sVector3d{0, -10, 300}; break;
    default: break;
  }
  movTargetFunc();
  movRotateFunc();
  // Cleared only here, because the hover target, the position step and the turn all read it in the
  // same frame.
  snapToTarget = false;
}

void TEnemyBossBtfly::movTargetFunc() {
  VRBEnemyMoveModule& move = m_Modules.m_MoveModule;
  const _sVector3d D = target - move.m_vPos;
  if (snapToTarget) {
    // Taking the vehicle's velocity lets later steering start from its speed and not from the one
    // before the jump.
    velocity = flightVehicleVelocity();
    move.m_vPos = target;
    move.m_vMove = _sVector3d::zero;
    return;
  }
  if (!steerToTarget) {
    // The whole gap is covered in one step, without maxSpeed or steerGain, so the boss stays
    // exactly on its loop, dive or curve.
    accel = D - velocity;
    velocity = D;
    move.m_vMove = D;
    return;
  }
  const float d[3] = {D.x, D.y, D.z};
  float* v[3] = {&velocity.x, &velocity.y, &velocity.z};
  float* a[3] = {&accel.x, &accel.y, &accel.z};
  for (int i = 0; i < 3; ++i) {
    // Ten times harder while flying toward the target or near it: wide
    // swinging curves.
    const bool strong = std::fabs(d[i]) < 2 * arriveRadius || (d[i] > 0 && *v[i] > 0) || (d[i] < 0 && *v[i] < 0);
    *a[i] = (d[i] - *v[i]) * steerGain * (strong ? 10.0f : 1.0f);
    *v[i] += *a[i];
  }
  const bool none = std::fabs(velocity.x) < kEpsFlight && std::fabs(velocity.y) < kEpsFlight &&
                    std::fabs(velocity.z) < kEpsFlight;
  const float speed = none ? 0.0f : ov::_sSerial::length(velocity);
  if (speed > maxSpeed) velocity *= maxSpeed / speed;
  move.m_vMove = velocity;
}

void TEnemyBossBtfly::movRotateFunc() {
  VRBEnemyMoveModule& move = m_Modules.m_MoveModule;
  _sVector3d cur;
  VRBEnemyBase::getRotYXZ(&rootWorldMatrix(), &cur);
  const int ph = phase();
  const float t = static_cast<float>(phaseTimer);
  _sVector3d dir;
  float roll = 0.0f;
  s32 rollLimit = 256, turnLimit = 256;
  if (rotateMode == 0) {
    // The fixed vector outweighs a small velocity, so a hovering boss keeps its heading instead of
    // following every bob.
    dir = velocity + btfly::rotate(inverseRotation(flightO()), {0.0f, 0.0f, 9.259259f});
    roll = std::clamp(-0.2f * velocity.x, -1.0f, 1.0f) * (kPiFlight / 4);
    switch (ph) {
      case 0: case 8: roll += kPiFlight / 6; break;
      // The timer starts at 60, so the wanted roll goes from 0.2 to 1.2 turns: one full turn, plus
      // the 30 degree lean. Phases 6 and 7 make two turns in 90 frames.
      case 3: roll += kPiFlight / 6 + (1.2f - t / 60.0f) * 2 * kPiFlight; break;
      case 6: roll -= (1.0f - t / 90.0f) * 4 * kPiFlight; break;
      case 7: roll += (1.0f - t / 90.0f) * 4 * kPiFlight; break;
      case 2: case 9: roll -= kPiFlight / 6; break;
      case 5: roll -= kPiFlight / 6 + (1.2f - t / 60.0f) * 2 * kPiFlight; break;
      default: break;
    }
    turnLimit = 128;
    rollLimit = ph == 3 || ph == 5 || ph == 6 || ph == 7 ? 1344 : 256;
  } else if (rotateMode == 1) {
    dir = flightDisplaced() - (move.m_vPos + velocity);
  } else {
    return;
  }
  float yaw = 0.0f, pitch = 0.0f;
  if (!get2ang(dir, yaw, pitch)) return;
  if (snapToTarget) {
    // The position goes in as the transform would write it.
    _sMatrix34& root = rootWorldMatrix();
    // A placed boss faces its direction at once, without turn limits, and m_vRot is zeroed so that
    // no turn step remains.
    root = rotationYXZFlight(yaw, pitch, roll);
    root.m[0][3] = move.m_vPos.x;
    root.m[1][3] = move.m_vPos.y;
    root.m[2][3] = move.m_vPos.z;
    move.m_vRot = _sVector3d::zero;
    return;
  }
  move.m_vRot = {vrbTurnStep(cur.x, pitch, turnLimit), vrbTurnStep(cur.y, yaw, turnLimit),
                 vrbTurnStep(cur.z, roll, rollLimit)};
}
