/*
 * Turns the game camera's pitch and yaw toward the targets registered since the last aiming step.
 * Registrations fill a fixed table; calc first serves the stage event, then turns each target into
 * a yaw and a pitch offset from the view centre and sorts those into one spread per class and
 * axis. From the spreads, decide picks one wanted turn per axis, and smooth eases the stored
 * speeds toward it. The new angle goes to the camera and the table is emptied. With no targets the
 * wanted turn leads to the home angles instead.
 */
#include "game/player/AutoCamera.h"

#include <bit>
#include <cmath>
#include <numbers>

#include "game/presentation/CameraGame.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/Angle.h"
#include "game/stage/EventModule.h"
#include "platform/arcade/game/Cbord.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

VRBAutoCamera* g_pAutoCamera = nullptr;

namespace {

constexpr f32 kPiAutoCamera = std::numbers::pi_v<f32>;
constexpr f32 kTwoPi = 2.0f * kPiAutoCamera;
constexpr f32 kEpsilon = 1.1920929e-7f;  // 2^-23
constexpr f32 kDegree = 0.017453292f;

// Radians to a 16-bit angle, truncated.
s32 toAngle16(f32 radians) { return static_cast<s32>(radians * (32768.0f / kPiAutoCamera)) & 0xFFFF; }
// Degrees to a 16-bit angle, rounded.
s32 degreesToAngle16(f32 degrees) { return static_cast<s32>(degrees * 65536.0f / 360.0f + 0.5f) & 0xFFFF; }

acpCameraGame* gameCamera() {
  acpCameraManager* cameras = acpCameraManager::getMain();
  return cameras != nullptr ? static_cast<acpCameraGame*>(cameras->getCamera(acpCameraManager::CAMERA_GAME)) : nullptr;
}

// One class's view of the targets along one axis: the span of those inside
// the zone and the nearest outside on each side.
struct Spread {
  // The limits start reversed, beyond what atan2 can return, so the first inside value replaces
  // both and a class with nothing inside drops out of the merge in decide.
  f32 insideMax = -kTwoPi;
  f32 insideMin = kTwoPi;
  bool inside = false;
  f32 left = 0.0f;  // the largest outside value at or below 0
  f32 right = 0.0f;  // the smallest outside value above 0
  bool hasLeft = false;
  bool hasRight = false;
};

// Sorts a value into its class's spread; true when inside.
bool sortInto(Spread& s, f32 value, f32 field) {
  // Both ends count as inside. With a field of 1.0, -0.48 and 0.49 are inside, while 0.5 becomes a
  // candidate for right.
  if (value >= -0.48f * field && value <= 0.49f * field) {
    s.insideMax = std::fmax(s.insideMax, value);
    s.insideMin = std::fmin(s.insideMin, value);
    s.inside = true;
    return true;
  }
  if (value <= 0.0f) {
    s.left = s.hasLeft ? std::fmax(s.left, value) : value;
    s.hasLeft = true;
  } else {
    s.right = s.hasRight ? std::fmin(s.right, value) : value;
    s.hasRight = true;
  }
  return false;
}

// The dead band when centring: none up to `zero`, then rising to the full
// turn at `full`.
struct DeadBand {
  f32 zero, full;
};

f32 applyBand(f32 d, DeadBand b) {
  const f32 m = std::fabs(d);
  if (m <= b.zero) return 0.0f;
  // The scaling meets both neighbouring cases without a jump. With a band of 15 to 25 degrees, a
  // turn of 20 gives 20 * 5 / 10 = 10 degrees.
  if (m < b.full) return d * (m - b.zero) / (b.full - b.zero);
  return d;
}

// The wanted turn along one axis (see calc); `outside` tells whether a
// class had a target outside the zone.
f32 decide(const Spread (&s)[VRBAutoCamera::kClasses], f32 field, int must, bool priority, DeadBand loose,
           DeadBand tight, bool* outside) {
  // The highest class with a target outside the zone decides the turn; outside targets of lower
  // classes are ignored.
  int top = -1;
  for (int c = VRBAutoCamera::kClasses - 1; c >= 0; --c) {
    if (s[c].hasLeft || s[c].hasRight) {
      top = c;
      break;
    }
  }
  *outside = top >= 0;
  if (top < 0) {
    f32 max = -kTwoPi, min = kTwoPi;
    for (const Spread& c : s) {
      max = std::fmax(max, c.insideMax);
      min = std::fmin(min, c.insideMin);
    }
    // A priority group wholly inside the zone leaves the camera still unless one of its targets
    // carries flag bit 0.
    if (priority && must < 1) return 0.0f;
    // Aims at the middle of the span of all classes. Inside values from -0.1 to 0.3 ask for 0.1,
    // which the loose yaw band turns into 0 and the tight one into about 0.01.
    return applyBand(min + (max - min) * 0.5f, must < 1 ? loose : tight);
  }
  f32 max = -kTwoPi, min = kTwoPi;
  // Walks down to top and overwrites as it goes, so the span to protect is that of the lowest
  // class, from top upward, that has something inside. With none, the reversed limits remain and
  // both span tests below fail.
  for (int c = VRBAutoCamera::kClasses - 1; c >= top; --c) {
    if (s[c].inside) {
      max = s[c].insideMax;
      min = s[c].insideMin;
    }
  }
  const f32 left = s[top].hasLeft ? s[top].left : -kTwoPi;
  const f32 right = s[top].hasRight ? s[top].right : kTwoPi;
  // Serves the nearer side, the left on a tie; a side without targets stands at a full turn and
  // loses. The turn brings the target to 0.45 of the field, just within the zone: with a field of
  // 1.0, left = -0.6 gives -0.15. If the inside span and the target cannot both fit in 0.98 of the
  // field, the target is given up and the turn only eases the far inside edge back to 0.45.
  if (std::fabs(left) <= std::fabs(right)) {
    return max - left > 0.98f * field ? std::fmax(0.0f, max - 0.45f * field) : left + 0.45f * field;
  }
  return right - min > 0.98f * field ? std::fmin(0.0f, min + 0.45f * field) : right - 0.45f * field;
}

// Per-step factors: decay applies when no turn is wanted, slow when the speed already has the
// wanted sign, fast from rest or on a reversal. Beyond limit, the share cut of the excess is
// removed, so limit can be exceeded for a while. Speeds under dead become zero.
struct Smoothing {
  f32 decay, slow, fast, limit, cut, dead;
};
constexpr Smoothing kYawHome{0.5f, 0.003f, 0.05f, 0.026179941f, 0.5f, 0.00010471977f};
constexpr Smoothing kYawOutside{0.7f, 0.004f, 0.05f, 0.08726647f, 0.5f, 1.3089972e-05f};
constexpr Smoothing kYawInside{0.8f, 0.003f, 0.04f, 0.043633234f, 0.4f, 1.3089972e-05f};
constexpr Smoothing kPitchHome{0.4f, 0.007f, 0.07f, 0.03490659f, 0.5f, 6.981318e-05f};
constexpr Smoothing kPitchOutside{0.5f, 0.009f, 0.09f, 0.052359883f, 0.4f, 1.7453294e-05f};
constexpr Smoothing kPitchInside{0.7f, 0.005f, 0.05f, 0.052359883f, 0.3f, 1.7453294e-05f};

f32 smooth(f32 s, f32 d, const Smoothing& r) {
  if (d == 0.0f) {
    s *= r.decay;
  } else if ((d > 0.0f && s > 0.0f) || (d < 0.0f && s < 0.0f)) {
    s += (d - s) * r.slow;
  } else {
    s += (d - s) * r.fast;
  }
  if (s > r.limit) {
    // With kYawInside, a speed of 0.0636 is 0.02 over the limit and loses 0.4 of that, leaving
    // about 0.0556.
    s -= (s - r.limit) * r.cut;
  } else if (s < -r.limit) {
    s -= (s + r.limit) * r.cut;
  }
  return std::fabs(s) < r.dead ? 0.0f : s;
}

_sVector3d rotate(const _sMatrix34& m, const _sVector3d& v) {
  return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
          m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

_sVector3d transform(const _sMatrix34& m, const _sVector3d& v) {
  return rotate(m, v) + _sVector3d{m.m[0][3], m.m[1][3], m.m[2][3]};
}

}  // namespace

VRBAutoCamera::VRBAutoCamera() : _acpTask(LINK_GROUP_TAIL), m_fHomeYaw(kPiAutoCamera) {
  attachProc(_acpTaskManager::LEVEL_CALC, &VRBAutoCamera::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &VRBAutoCamera::draw);
  m_pEvent = new_EventModule("vrbAutoCamera");
  g_pAutoCamera = this;
}

VRBAutoCamera::~VRBAutoCamera() {
  delete_EventModule(m_pEvent);
  if (g_pAutoCamera == this) g_pAutoCamera = nullptr;
}

void VRBAutoCamera::add(const _sVector3d& position, float weight, int flags, int cls) {
  // The aiming keeps one table per class: another class has no place.
  if (cls < 0 || cls >= kClasses) {
    g_dbgConsole.errPrintf("auto camera: target class %d refused (0 to 5)\n", cls);
    return;
  }
  // A class 5 target dropped here does not raise m_bPriority, so the flag implies at least one
  // class 5 entry in the table.
  if (m_iTargetNum >= kTargets) return;
  m_target[m_iTargetNum++] = {position, 0.0f, 0.0f, weight, flags, cls, 0};
  if (cls == 5) m_bPriority = true;
}

void VRBAutoCamera::setTarget(const _sVector3d& position, float weight, int flags, int cls) {
  if (m_bTargetEnable) add(position, weight, flags, cls);
}

void VRBAutoCamera::setWatch(const _sVector3d& position, float weight, int flags, int cls) {
  add(position, weight, flags, cls);
}

void VRBAutoCamera::setHomeAngle(float pitch, float yaw) {
  m_fHomePitch = pitch * kDegree;
  m_fHomeYaw = yaw * kDegree;
}

void VRBAutoCamera::setAngle(float pitch, float yaw) {
  if (acpCameraGame* camera = gameCamera()) camera->setAng({degreesToAngle16(pitch), degreesToAngle16(yaw), 0}, false);
}

void VRBAutoCamera::check_event() {
  if (m_pEvent == nullptr) return;
  const s32 command = m_pEvent->command;
  // Set to idle before the command is acted on, so one posted command runs once.
  m_pEvent->command = VRBEventModule::IDLE;
  const s32* p = m_pEvent->p;
  // These words carry the raw bits of floats, while p[0] and p[1] are read as integers.
  const auto word = [p](int i) { return std::bit_cast<f32>(p[i]); };
  if (command == 1 && p[0] == 1) {
    if (acpCameraGame* camera = gameCamera()) camera->requestShakeWave(p[1], word(7), {word(4), word(5), word(6)});
  } else if (command == 1 && p[0] == 2) {
    if (acpCameraGame* camera = gameCamera()) camera->requestShake(p[1], {word(4), word(5), word(6)});
  } else if (command == 1) {
    setHomeAngle(word(4), word(5));
  } else if (command == 2) {
    // The home angles move along with the camera, otherwise the homing in calc would pull it away
    // from the new angle.
    setAngle(word(4), word(5));
    setHomeAngle(word(4), word(5));
  } else if (command == 3) {
    setAngle(word(4), word(5));
  }
}

void VRBAutoCamera::calc() {
  check_event();
  acpCameraGame* camera = gameCamera();
  // Events are served by now, even without an active camera. Targets, priority flag and speeds
  // stay as they are, so registrations pile up until the camera is active or the table is full.
  if (camera == nullptr || camera->m_iActive != 1) return;
  const acpAngle angle = camera->m_angle;
  f32 dY = 0.0f, dP = 0.0f, rate = 0.065f;
  const Smoothing* yawRow = &kYawHome;
  const Smoothing* pitchRow = &kPitchHome;
  if (m_iTargetNum == 0) {
    // The present speed is taken off each wanted turn. Yaw is negated because its speed is
    // subtracted from the angle below, while the pitch speed is added.
    dP = vrbANG2RAD(getHomingAngle(toAngle16(m_fHomePitch), angle.x)) - m_fPitchSpeed;
    dY = -vrbANG2RAD(getHomingAngle(toAngle16(m_fHomeYaw), angle.y)) - m_fYawSpeed;
  } else {
    const f32 field = camera->m_fFovY, half = camera->m_fHalfAngleH;
    _sMatrix34 baseInverse;
    baseInverse.setInverse34(camera->m_mtxBase);
    const f32 pitchNow = vrbANG2RAD(angle.x);
    Spread yaw[kClasses], pitch[kClasses];
    int must = 0, insideYaw = 0, insidePitch = 0;
    for (int i = 0; i < m_iTargetNum; ++i) {
      Target& t = m_target[i];
      // Must come before the next line, which overwrites the world position with the view space
      // one.
      const _sVector3d d = t.position - camera->vPosition;
      t.position = transform(camera->mtxView, t.position);
      if (m_bPriority && t.cls != 5) continue;
      const _sVector3d& v = t.position;
      // The view looks down -z: (1, 0, -1) gives a quarter of pi to the right, (0, 0, 5) behind
      // the camera gives pi. A target straight above or below has no heading and counts as
      // centred.
      t.yaw = std::fabs(v.x) <= kEpsilon && std::fabs(v.z) <= kEpsilon ? 0.0f : std::atan2(v.x, -v.z);
      const _sVector3d q = rotate(baseInverse, d);
      const bool none = std::fabs(q.x) <= kEpsilon && std::fabs(q.y) <= kEpsilon && std::fabs(q.z) <= kEpsilon;
      // Elevation in the camera's base frame less the camera's own pitch: a target 45 degrees up
      // seen with the camera pitched 30 up lies 15 above the centre.
      t.pitch = (none ? 0.0f : std::atan2(q.y, std::sqrt(q.x * q.x + q.z * q.z))) - pitchNow;
      const bool inYaw = sortInto(yaw[t.cls], t.yaw, field);
      const bool inPitch = sortInto(pitch[t.cls], t.pitch, half);
      if (inYaw) {
        t.state |= 0x1;
        ++insideYaw;
      }
      if (inPitch) {
        t.state |= 0x10;
        ++insidePitch;
      }
      // Being inside on one axis is enough, and the count then selects the tight band on both
      // axes.
      if ((t.flags & 1) != 0 && (inYaw || inPitch)) ++must;
    }
    bool yawOutside = false, pitchOutside = false;
    dY = decide(yaw, field, must, m_bPriority, {0.2617994f, 0.43633232f}, {0.08726646f, 0.20943952f}, &yawOutside);
    dP = decide(pitch, half, must, m_bPriority, {5 * kDegree, 15 * kDegree}, {0.05235988f, 0.13962634f},
                &pitchOutside);
    rate = pitchOutside ? 0.01f : 0.03f;
    // One target inside is enough for the inside row, even when the turn is made for another one
    // outside.
    yawRow = insideYaw > 0 ? &kYawInside : &kYawOutside;
    pitchRow = insidePitch > 0 ? &kPitchInside : &kPitchOutside;
  }
  // A large turn always goes the same way round: the one that suits where
  // the riders face.
  if (std::fabs(dY) > 2.3561945f) {
    // Past 135 degrees the sign could flip from step to step around the half turn. Without a
    // board, or with m_bFront off, 2.6 becomes about -3.68: the same heading, reached the other
    // way.
    const bool front = g_pCbord != nullptr && g_pCbord->m_bFront;
    if (front && dY < 0.0f) {
      dY += kTwoPi;
    } else if (!front && dY > 0.0f) {
      dY -= kTwoPi;
    }
  }
  m_fYawSpeed = smooth(m_fYawSpeed, dY, *yawRow);
  m_fPitchSpeed = smooth(m_fPitchSpeed, dP, *pitchRow);
  const s32 yaw = toAngle16(vrbANG2RAD(angle.y) - m_fYawSpeed);
  s32 pitch = toAngle16(vrbANG2RAD(angle.x) + m_fPitchSpeed);
  // Limits the pitch to 67.5 degrees up or down. Angles above 0x8000 are the negative half, so
  // 0x3800 becomes 0x3000 and 0xC000 becomes 0xD000.
  if (pitch > 0x3000 && pitch <= 0x8000) {
    pitch = 0x3000;
  } else if (pitch > 0x8000 && pitch < 0xD000) {
    pitch = 0xD000;
  }
  camera->setAng({pitch, yaw, angle.z}, false);
  camera->m_fFilter = rate;
  m_bPriority = false;
  m_iTargetNum = 0;
}

void vrbSetAutoCamTarget(const _sVector3d& position, float weight, int flags, int cls) {
  if (g_pAutoCamera != nullptr) g_pAutoCamera->setTarget(position, weight, flags, cls);
}

void vrbSetWatchCamTarget(const _sVector3d& position, float weight, int flags, int cls) {
  if (g_pAutoCamera != nullptr) g_pAutoCamera->setWatch(position, weight, flags, cls);
}

void vrbSetAutoCamHomeAngle(float pitch, float yaw) {
  if (g_pAutoCamera != nullptr) g_pAutoCamera->setHomeAngle(pitch, yaw);
}

void vrbSetAutoCamAngle(float pitch, float yaw) {
  if (g_pAutoCamera != nullptr) g_pAutoCamera->setAngle(pitch, yaw);
}
