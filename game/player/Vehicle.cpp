/*
 * Carries the ride vehicle along a camera track, one step per exec call. A frame turns the eased
 * speed into a distance, samples the track there through the path camera, shifts that course point
 * by the scripted offsets, lets the current kind's step place the body, then derives matrices,
 * eye, collision bodies and sound from the result. Event receivers feed speed, hold and kind
 * changes into the same members the frame reads. setSplineFile has to have succeeded before the
 * vehicle can advance, and init clears the motion state and samples the course start, so the
 * spline comes first.
 */
#include "game/player/Vehicle.h"

#include <bit>
#include <cmath>

#include "anim/AnimDatabase.h"
#include "anim/Animator.h"
#include "anim/SceneObject.h"
#include "audio/frontend/vrb_sound.h"
#include "engine/runtime/System.h"
#include "game/collision/CollisionManager.h"
#include "game/player/VehicleLocal.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/debug/Console.h"
#include "game/stage/EventModule.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
using vehiclelocal::applyPoint;
using vehiclelocal::orientation;
using vehiclelocal::toAngle;

acpVehicle* g_pVehicle = nullptr;
void (*acpVehicle::s_pfnNextArea)() = nullptr;

namespace {

constexpr f32 kSpeedUnit = 0.0046296292f;  // 1 / 216

// The receiver's command, set back to idle; idle without a receiver.
s32 take(VRBEventModule* receiver) {
  // Clearing the command makes one event act once. The receiver's parameter words are left alone,
  // so a caller can still read p after this returns.
  if (receiver == nullptr) return VRBEventModule::IDLE;
  const s32 command = receiver->command;
  receiver->command = VRBEventModule::IDLE;
  return command;
}

}  // namespace

acpVehicle::acpVehicle() {
  vrbSetCollisionCenterSource(&m_vEyePos);
  // A window height of 0 is replaced by 1 so that the aspect ratio never divides by zero.
  const f32 height = ov::_sSystem::ulWindowSizeY != 0 ? static_cast<f32>(ov::_sSystem::ulWindowSizeY) : 1.0f;
  m_pathCamera.setPerspective(0.78539819f, static_cast<f32>(ov::_sSystem::ulWindowSizeX) / height, 0.1f, 4000.0f);
  m_pEventVehicle = new_EventModule("vrbVehicle");
  m_pEventSound = new_EventModule("vrbVehicleSound");
  m_pEventType = new_EventModule("vrbVehicleType");
  m_pEventShader = new_EventModule("vrbShader");
  m_pEventShaderLS = new_EventModule("vrbShaderLS");
}

acpVehicle::~acpVehicle() {
  terminate();
  // Withdraws the centre only while it is still this object's eye; a source installed since then
  // by someone else stays in place.
  if (vrbGetCollisionCenterSource() == &m_vEyePos) vrbSetCollisionCenterSource(nullptr);
}

void acpVehicle::setSplineFile(const char* name) {
  m_strSpline = name != nullptr ? name : "";
  ixo::AnimDatabase* database =
      g_pBankManager != nullptr && name != nullptr ? g_pBankManager->getAnimDatabase(name, 0) : nullptr;
  if (database == nullptr) {
    g_dbgConsole.errPrintf("vehicle: course spline %s cannot be loaded: the current one is kept\n", m_strSpline.c_str());
    return;
  }
  if (database->_pSceneProperty == nullptr || database->_cameraPropertyVector.getSize() < 1 ||
      database->_cameraPropertyVector[0] == nullptr) {
    g_dbgConsole.errPrintf("vehicle: course spline %s has no camera track: the current one is kept\n", name);
    return;
  }
  // The last frame index becomes the divisor of exec's fmod, so a single-frame track, whose index
  // would be 0, is refused here.
  if (database->_pSceneProperty->_frameNumber <= 1) {
    g_dbgConsole.errPrintf("vehicle: course spline %s has %d frames: the current one is kept\n", name,
                           static_cast<int>(database->_pSceneProperty->_frameNumber));
    return;
  }
  m_fLastFrame = static_cast<f32>(database->_pSceneProperty->_frameNumber - 1);
  m_pAnimator = std::make_unique<ixo::CameraAnimator>(database->_cameraPropertyVector[0], &m_pathCamera);
}

void acpVehicle::getSplinePos(f32 frame, _sVector3d* position, _sVector3d* direction, _sVector3d* tilt) {
  if (m_pAnimator == nullptr) return;
  // The animator writes its pose into m_pathCamera, the camera it was built with, so the eye and
  // target must be read after this call. They are in the track's own space until m_mtxArea is
  // applied.
  m_pAnimator->update(frame);
  const _sVector3d e = m_pathCamera.vPosition;
  const _sVector3d t = m_pathCamera.vTarget;
  *position = applyPoint(m_mtxArea, e);
  *direction = applyPoint(m_mtxArea, t) - *position;
  if (tilt == nullptr) return;
  // An eye on its target or an up along the view has no frame: the tilt
  // keeps its last value rather than normalising a zero vector.
  const _sVector3d back = e - t;
  const f32 backLength = ov::_sSerial::length(back);
  // Written as a negated test so that a length that is not a number also leaves the tilt alone.
  if (!(backLength > 0.0f)) return;
  const _sVector3d b = back / backLength;
  const _sVector3d up = m_pathCamera.vUp == _sVector3d::zero ? _sVector3d{0, 1, 0} : m_pathCamera.vUp;
  const _sVector3d side = ov::_sSerial::cross(up, b);
  const f32 sideLength = ov::_sSerial::length(side);
  if (!(sideLength > 0.0f)) return;
  const _sVector3d r = side / sideLength;
  // The tilt collects the y parts of the right, up and back axes. A level camera with back (0,0,1)
  // and up (0,1,0) gives right (1,0,0) and up (0,1,0), hence a tilt of (0,1,0).
  const _sVector3d v = ov::_sSerial::cross(b, r);
  *tilt = {r.y, v.y, b.y};
}

void acpVehicle::getSplinePos(f32 frame, _sVector3d* position, _sVector3d* direction) {
  getSplinePos(frame, position, direction, nullptr);
}

// The step is signed for m_vLocalVelocity.z, which is minus the forward speed. From rest, speed
// 216 over 60 frames gives a target of 1 and a step of -1/60, so z runs from 0 to -1. With 0
// frames the step is the whole gap and exec lands on the target in one frame.
acpVehicle* acpVehicle::setTgtSpeed(f32 speed, f32 frames) {
  m_fTgtSpeed = speed * kSpeedUnit;
  const f32 gap = (-m_vLocalVelocity.z) - m_fTgtSpeed;
  m_fSpeedStep = frames != 0.0f ? gap * (1.0f / frames) : gap;
  return this;
}

// Needs the final m_angle and m_vPos of the frame; a change to either afterwards is not seen until
// the next call.
void acpVehicle::buildMatrices() {
  m_mtxWorld = orientation(m_angle);
  m_mtxPlaced = m_mtxWorld;
  m_mtxPlaced.m[0][3] = m_vPos.x;
  m_mtxPlaced.m[1][3] = m_vPos.y;
  m_mtxPlaced.m[2][3] = m_vPos.z;
}

void acpVehicle::init() { init(pGameLoop != nullptr ? pGameLoop->m_iStage : 0); }

void acpVehicle::init(int stage) {
  // No kind equals -1, so the next calc_vehicle treats the stage's kind as newly changed and runs
  // its first-frame work.
  m_iKindLast = m_iSubModeLast = -1;
  // The channel is reserved once and kept when init runs again.
  if (m_iEngineChannel < 0) m_iEngineChannel = test_get_osq_handle();
  m_iLoopIndex = -1;
  m_fDistance = m_fSpeedReading = m_fTgtSpeed = 0.0f;
  // With speed and target both 0, a step of 1 overshoots at once in exec, which then settles the
  // speed at 0 and the step at 0.
  m_fSpeedStep = 1.0f;
  m_fDistanceLast = m_fForward = m_fForwardLast = m_fLag = m_fLagSpeed = 0.0f;
  m_iHold = 0;
  getSplinePos(0.0f, &m_vPos, &m_vCourseDir, &m_vCourseTilt);
  m_vCoursePos = m_vPos;
  m_vPrevPos = m_vPos;
  m_vVelocity = m_vLocalVelocity = _sVector3d::zero;
  m_fGroundSpeedY = 0.0f;
  m_vEyeOffset = m_vEyeStart = m_vEyeTarget = m_vEyePos = _sVector3d::zero;
  m_fPhase = m_fPhase2 = m_fBob = m_fMotorAngle = 0.0f;
  for (int i = 0; i < 4; ++i) m_fSpringHeight[i] = m_fSpringSpeed[i] = 0.0f;
  m_vOffset = m_vOffsetTarget = m_vOffsetStep = _sVector3d::zero;
  m_fYawOffset = m_fYawOffsetTarget = m_fYawOffsetStep = 0.0f;
  m_fOffsetProgress = m_fOffsetRate = m_fYawOffsetProgress = m_fYawOffsetRate = 0.0f;
  m_iFootstepSet = -1;
  m_iFootstepCount = m_iFootstepSide = 0;
  // Heading 0 faces +z; a course direction of (1,0,0) gives a quarter turn.
  m_angle = {0, toAngle(std::atan2(m_vCourseDir.x, m_vCourseDir.z)), 0};
  m_anglePrev = m_angle;
  buildMatrices();
  m_mtxReference = m_mtxWorld;
  m_mtxPlacedPrev = m_mtxPlaced;
  m_CheckModule.m_iType = 0x8100;  // the land and the camera's land
  m_CheckModule.m_bGrid = false;
  setUpStage(stage);
}

// The target speed and easing step survive. If easing had finished (step 0), the next unheld exec
// returns to the full target speed at once instead of speeding up gradually.
void acpVehicle::reset() {
  ++m_iResets;
  getSplinePos(m_fDistance, &m_vPos, &m_vCourseDir, &m_vCourseTilt);
  m_vPrevPos = m_vPos;
  m_vVelocity = m_vLocalVelocity = _sVector3d::zero;
  m_fGroundSpeedY = 0.0f;
  m_angle = {0, toAngle(std::atan2(m_vCourseDir.x, m_vCourseDir.z)), 0};
  m_anglePrev = m_angle;
  buildMatrices();
  m_mtxReference = m_mtxWorld;
  m_mtxPlacedPrev = m_mtxPlaced;
}

void acpVehicle::exec() {
  // Taken before the hold test, so during a hold the previous placement equals the current one and
  // shows no movement.
  m_mtxReference = m_mtxWorld;
  m_mtxPlacedPrev = m_mtxPlaced;
  m_anglePrev = m_angle;
  // Events are read before the hold test, so a hold starts in the frame its command arrives, and
  // speed and shader commands still work while held.
  check_event();
  check_shader_event();
  if (m_iHold > 0) {
    --m_iHold;
    return;
  }
  // Speed easing toward the target; the speed is minus the forward speed.
  f32& speed = m_vLocalVelocity.z;
  if (std::fabs(m_fSpeedStep) < 1.1920929e-7f) {
    speed = -m_fTgtSpeed;
  } else {
    const f32 next = speed + m_fSpeedStep;
    // Snaps to the target once the remaining gap is under two steps, so rounding cannot carry the
    // speed past it. With target 1 and step -0.25, z goes -0.25, -0.5, then straight to -1,
    // because the 0.25 left after the third step is less than 0.5.
    if (std::fabs(2.0f * m_fSpeedStep) > std::fabs((-next) - m_fTgtSpeed)) {
      speed = -m_fTgtSpeed;
      m_fSpeedStep = 0.0f;
    } else {
      speed = next;
    }
  }
  m_vLocalVelocity.x = m_vLocalVelocity.y = 0.0f;
  // Distance; past the spline's end the overshoot carries onto the next
  // area's spline. Without a spline the vehicle does not advance.
  const f32 d = m_pAnimator != nullptr ? -speed : 0.0f;
  m_fForwardLast = m_fForward;
  m_fForward = d;
  const f32 n = m_fDistance + d;
  if (m_pAnimator != nullptr && n > m_fLastFrame) {
    m_fDistanceLast = 0.0f;
    // With a last frame of 299, a distance of 300.5 becomes 1.5. The wrap uses the old spline's
    // length and so must precede the callback, which may install another spline; setSplineFile
    // keeps the distance.
    m_fDistance = std::fmod(n, m_fLastFrame);
    if (s_pfnNextArea != nullptr) s_pfnNextArea();
  } else {
    m_fDistanceLast = m_fDistance;
    m_fDistance = n;
  }
  if (m_fDistance < 0.0f) m_fDistance = 0.0f;
  // Braking lag: a damped spring that rises while the vehicle slows.
  const f32 a = ((m_fForwardLast - m_fForward) * 0.95f + m_fLagSpeed - m_fLag * 0.01f) * 0.93f;
  if (m_fLag + a < 0.0f) {
    m_fLag = m_fLagSpeed = 0.0f;
  } else {
    m_fLag += a;
    m_fLagSpeed = a;
  }
  // Course point: the walk looks ahead by the lag, never past the end.
  f32 f = m_fDistance + (m_iKind == KIND_WALK ? m_fLag : 0.0f);
  f = std::fmin(f, m_fLastFrame);
  getSplinePos(f, &m_vCoursePos, &m_vCourseDir, &m_vCourseTilt);
  advanceOffsets();
  const _sVector3d coursePos = m_vCoursePos;
  // The scripted offsets move the course point sideways and turn the
  // heading, each converted to angle units on its own.
  m_vCoursePos.x += m_vOffset.x;
  m_vCoursePos.z += m_vOffset.z;
  m_angle.y = toAngle(std::atan2(m_vCourseDir.x, m_vCourseDir.z)) + toAngle(m_fYawOffset);
  calc_vehicle();
  // Puts the unshifted point back. Without a spline getSplinePos writes nothing, so a shift left
  // in place would add up frame after frame.
  m_vCoursePos = coursePos;
  // The lag counts as 20 degrees of pitch per unit: 0.1 gives 2 degrees, or 364 units. It is added
  // after the kind's step, so buildMatrices has to run again below to include it.
  if (m_iKind == KIND_WALK) m_angle.x += static_cast<s32>(m_fLag * 20.0f * 65536.0f / 360.0f + 0.5f) & 0xFFFF;
  buildMatrices();
  const _sVector3d eye = applyPoint(m_mtxWorld, m_vEyeOffset);
  m_vEyePos = eye + m_vPos;
  m_vEyePos.y += m_vOffset.y;
  // The factors multiply to 21.6, so a horizontal move of (3, 4) in a frame, length 5, reads 108.
  m_fSpeedReading = std::sqrt(m_vVelocity.x * m_vVelocity.x + m_vVelocity.z * m_vVelocity.z) * 216000.0f * 0.0001f;
  if (m_pColliObj != nullptr) m_ModelModule.calc();
  m_BodyModule.calc();
  sound();
}

void acpVehicle::calc_vehicle() {
  if (take(m_pEventType) == VRBEventModule::COMMAND_FIRE) {
    m_iKind = m_pEventType->p[0];
    m_iSubMode = m_pEventType->p[1];
  }
  const bool changed = m_iKind != m_iKindLast;
  if (changed) {
    // Walk and climb hand their pitch and roll to each other; other changes start level.
    const bool keep = (m_iKindLast == KIND_WALK && m_iKind == KIND_CLIMB) ||
                      (m_iKindLast == KIND_CLIMB && m_iKind == KIND_WALK);
    if (!keep) m_angle.x = m_angle.z = 0;
    // This change overrides the sub mode an event may just have set, and starts the eye at height
    // 18 with the blend progress already at 1.
    if (m_iKindLast == KIND_WALK && m_iKind == KIND_ELEPHANT) {
      m_iSubMode = -1;
      m_vEyeOffset.y = 18.0f;
      m_fPhase2 = 1.0f;
    }
    m_iSubModeLast = -1;
    m_iKindLast = m_iKind;
  }
  // Saved before the kind's step moves m_vPos, since the velocity at the end is the difference of
  // the two.
  m_vPrevPos = m_vPos;
  // The kind's step works in this frame's heading with the pitch and roll
  // the change left.
  m_mtxWorld = orientation(m_angle);
  switch (m_iKind) {
    case KIND_JEEP: calc_jeep(changed ? 1 : 0); break;
    case KIND_BOAT: calc_boat(changed ? 1 : 0); break;
    case KIND_TUBE: calc_tube(changed ? 1 : 0); break;
    case KIND_CLIMB: calc_climb(changed ? 1 : 0); break;
    case KIND_ELEPHANT: calc_elephant(changed ? 1 : 0); break;
    case KIND_HELI: calc_heli(changed ? 1 : 0); break;
    case KIND_SPLINE: calc_spline(0); break;
    default: calc_walk(changed ? 1 : 0); break;
  }
  // Only the boat, the elephant and the helicopter put their polygon body
  // into the grid.
  if (m_pColliObj != nullptr) {
    m_ModelModule.m_bLinkEnable = m_iKind == KIND_BOAT || m_iKind == KIND_ELEPHANT || m_iKind == KIND_HELI;
  }
  // The kinds that walk count their footsteps.
  if (m_iKind == KIND_WALK || m_iKind == KIND_CLIMB || m_iKind == KIND_ELEPHANT) footstep();
  if (changed) {
    setBodyColRadius();
    // The next sound event starts its loop again whatever its index.
    soundEngineStop();
  }
  m_vVelocity = m_vPos - m_vPrevPos;
}

void acpVehicle::calc_ground(bool fall) {
  if (!fall) {
    m_vPos = m_vCoursePos;
    m_fGroundSpeedY = 0.0f;
    return;
  }
  const f32 v = m_fGroundSpeedY - 0.08f;
  m_fGroundSpeedY = v;
  m_vPos.x = m_vCoursePos.x;
  m_vPos.z = m_vCoursePos.z;
  const f32 y = m_vPos.y + v;
  // The probe starts 30 above the new height, so land the vehicle has just sunk into is still
  // found. With no land there the fall simply goes on.
  if (m_CheckModule.getCollisionV({m_vPos.x, y + 30.0f, m_vPos.z}) == 0) {
    m_vPos.y = y;
    return;
  }
  f32 g = vrbGetColliPosRef()->y + m_fBob;
  // A height with every exponent bit set (not a number, or infinite) is no
  // height: the vehicle lands where it is.
  if ((std::bit_cast<u32>(g) & 0x7F800000u) == 0x7F800000u) g = y;
  if (y > g) {
    m_vPos.y = y;
    return;
  }
  // Adding v back makes this half of how far the land stands above the height before the fall, so
  // rising land pushes the vehicle up. Land 2 higher with v = -1 gives k = 1 and a bounce of 0.2 +
  // 1 = 1.2.
  f32 k = (g - y + v) * 0.5f;
  if (k > 1.5f) k -= 1.5f;
  f32 bounce = v * -0.2f;
  if (k > 0.0f) bounce += k;
  // Small bounces are cut to let the vehicle rest: on flat ground each frame falls 0.08, k is
  // about 0 and the bounce of 0.016 becomes 0.
  m_fGroundSpeedY = std::fabs(bounce) < 0.08f ? 0.0f : bounce;
  m_vPos.y = g;
}

void acpVehicle::calc_spline(int) {
  m_CheckModule.m_iType = 0xA100;
  calc_ground(false);
  // With no offset, exec puts the eye at m_vPos, raised only by the scripted y offset.
  m_vEyeOffset = _sVector3d::zero;
}
