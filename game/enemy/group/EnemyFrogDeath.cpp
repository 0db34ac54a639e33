// The frog's death flights: thrown along the shot on a fixed arc, tumbling,
// to land or sink (plain and machine-gun frogs), or flung on the physics
// body by the camera's view and the shooter's aim, bouncing off the stage
// and coming to rest aligned to the surface it hit (oar and other frogs).
// Both fade out and end the frog.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/math/Random.h"
#include "engine/runtime/scene/Tree.h"
#include "game/collision/CollisionType.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemyFrog.h"
#include "game/enemy/group/EnemyGroupMember.h"
#include "game/player/Player.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/util/FloatCheck.h"

using ov::_sRandom;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr s32 kMaskLandWaterFrogDeath = vrbColli::KIND_LAND | vrbColli::KIND_WATER;
constexpr float kEps = 1.1920929e-7f;  // 2^-23
constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;
constexpr u32 kDeathCue = 0xFF4003;
constexpr int kCryFrame = 10;
constexpr int kKeepsCameraRow = 4;  // this row's dying frog keeps the camera's interest
constexpr int kCameraDropAfter = 29;
constexpr float kThrowFrames = 60.0f;
constexpr float kThrowArc = 50.0f;
constexpr float kSink = 15.0f;
constexpr float kFlightFrames = 90.0f;
constexpr float kTumbleCentre = 7.0f;  // the model spins about its own (0, -7, 0)
constexpr float kWaterTumble = 0.1f;
constexpr float kOverhang = -0.9f;
constexpr float kRestSpeed2 = 80.0f;
constexpr float kBodyRadiusFrogDeath = 3.0f;
constexpr s32 kSphereType = 0x700;
constexpr float kLaunchSpeed = 130.0f;
constexpr float kLaunchLift = 0.7f;
// The three death sequences a frog off the ground draws from.
constexpr int seq_list[3] = {5, 6, 7};

// Matrices here act on column vectors: columns 0 to 2 are the axes and column 3 is the position.
_sVector3d column(const _sMatrix34& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }
void setTranslation(_sMatrix34& m, const _sVector3d& p) {
  m.m[0][3] = p.x;
  m.m[1][3] = p.y;
  m.m[2][3] = p.z;
}
// A zero normal gives no direction to align to, so the landing code tests for it before it calls
// alignModel.
bool isZero(const _sVector3d& n) {
  return FloatValueIsEPSILON(n.x) && FloatValueIsEPSILON(n.y) && FloatValueIsEPSILON(n.z);
}

}  // namespace

// Builds the rotation that carries the direction of `from` onto that of `to`, by axis and angle.
// The axis is their cross product. For (0,1,0) to (1,0,0) the axis is (0,0,-1) and the angle 90
// degrees, and the second column of the result comes out as (1,0,0).
void TEnemyFrog::rotateV(_sMatrix34* out, const _sVector3d& from, const _sVector3d& to) {
  const _sVector3d k = cross(from, to);
  const float k2 = dot(k, k);
  _sMatrix34 r = _sMatrix34::unit;
  // Parallel vectors have no usable axis, and dividing by its length would blow up. Same direction
  // gives the identity; opposite gives a half turn about x, which carries (0,1,0) to (0,-1,0).
  // That half turn relies on `from` having no x part, as with the up vector alignModel passes.
  if (k2 < kEps) {
    if (dot(from, to) < 0.0f) {
      r.m[1][1] = -1.0f;
      r.m[2][2] = -1.0f;
    }
    *out = r;
    return;
  }
  // Dividing by both lengths means the inputs need not be unit vectors. The clamp keeps a quotient
  // rounded just past 1 from turning acos into NaN.
  const float lengths = std::sqrt(dot(from, from)) * std::sqrt(dot(to, to));
  const float angle = std::acos(std::clamp(dot(from, to) / lengths, -1.0f, 1.0f));
  const float kl = std::sqrt(k2);
  const _sVector3d a{k.x / kl, k.y / kl, k.z / kl};
  const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  r = {{{c + t * a.x * a.x, t * a.x * a.y - s * a.z, t * a.x * a.z + s * a.y, 0},
        {t * a.y * a.x + s * a.z, c + t * a.y * a.y, t * a.y * a.z - s * a.x, 0},
        {t * a.z * a.x - s * a.y, t * a.z * a.y + s * a.x, c + t * a.z * a.z, 0}}};
  *out = r;
}

// Chooses the flight from the variant's row. The set-up itself happens in aiThrow or aiFling,
// which the new state leads to.
void TEnemyFrog::beginDeathFunc() {
  m_Modules.m_MoveModule.m_Fall.setFalling(true);
  // Must come before setStateNow, since it tests the state the frog dies in: a leap cut short by
  // death still has an attack to end.
  if (m_iState == STATE_LEAP) m_Modules.m_AttackModule.endAttack();
  setStateNow(variantRow().death == EFrogDeath::Fling ? STATE_DEATH_FLING : STATE_DEATH_THROW);
  m_Modules.m_CameraModule.resetPriority();
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  so.clearStack();
  // What the framework's model step would do but for its death sequence.
  if (ov::_sTree* tree = so.getTree(0)) tree->enableFilterColor(false);
  // Off the ground, the low random byte modulo 3 picks one of the three sequences. The draw is all
  // but even: of 256 values, 86 give the first and 85 each of the others.
  if (m_iFooting != FOOT_GROUND) {
    so.requestSequence(seq_list[(_sRandom::getRandMT_U32() & 0xffu) % 3u], -1);
  } else {
    so.requestSequence(SEQ_DEAD_SC04, -1);
  }
}

// The screen point the shooter aimed at, taken from the player index stored with the hit. Any
// index but 0 or 1, or a missing player, gives the middle of the screen, where both spin tests
// below take their positive value.
_sVector3d TEnemyFrog::sightPoint() const {
  const int index = m_Collision.m_iPlayer;
  const acpPlayer* player = index == 0 ? g_pPlayer1 : (index == 1 ? g_pPlayer2 : nullptr);
  if (player == nullptr) return {getDrawSizeX() * 0.5f, getDrawSizeY() * 0.5f, 0};
  return {player->screenX, player->screenY, 0};
}

void TEnemyFrog::deathCry() { cue(kDeathCue, m_Modules.m_MoveModule.m_vPos); }

// Sets up the arc in one step and passes on to the tumble state; motionTumble then moves the frog
// between the two end points stored here.
void TEnemyFrog::aiThrow() {
  m_fMoveTime = kThrowFrames;
  m_vHopStart = m_Modules.m_MoveModule.m_vPos;
  // The hit direction is normalised, so the length of the throw depends on the variant's row and
  // not on the strength of the hit.
  const _sVector3d d = getVecNormalize(m_Collision.m_vecHitDir);
  m_vHopEnd = m_vHopStart + d * variantRow().throwDistance;
  _sVector3d hit;
  // Looks for land or water from 1000 above the end point to 1000 below it. If nothing is found
  // the end point stays level with the start.
  const int word = groundRay(lifted(m_vHopEnd, 1000.0f), lifted(m_vHopEnd, -1000.0f), kMaskLandWaterFrogDeath, &hit);
  // Over water the arc ends 15 below the surface, so the frog goes under instead of stopping on
  // top.
  if (word != 0) m_vHopEnd = isWater(word) ? lifted(hit, -kSink) : hit;
  const _sVector3d sight = sightPoint();
  m_fSpinZ = 2.0f;
  // The spins are degrees per call of tumble. Their sign depends on which half of the screen the
  // aim was in, so frogs shot from different sides turn over differently.
  m_fSpinX = sight.x > getDrawSizeX() * 0.5f ? -13.0f : 13.0f;
  m_fSpinY = sight.y > getDrawSizeY() * 0.5f ? -10.0f : 10.0f;
  setStateNow(STATE_DEATH_TUMBLE);
  m_fArcHeight = kThrowArc;
}

// Runs the clock of the throw: cry, camera release, fade, end. The position itself is
// motionTumble's work.
void TEnemyFrog::aiTumble() {
  if (m_iStateTime == kCryFrame) deathCry();
  m_Modules.m_SOModule.setFrameSpeed(1.0f);
  if (m_iStateTime > kCameraDropAfter && m_iGroupParam != kKeepsCameraRow) setCameraPrio(0);
  // The last tenth fades. With 60 frames the fade starts at 54, stands at a half on frame 57 and
  // reaches 0 on frame 60; frame 61 ends the frog.
  const float fadeFrom = 0.9f * m_fMoveTime;
  if (static_cast<float>(m_iStateTime) >= fadeFrom) {
    fade(1.0f - (static_cast<float>(m_iStateTime) - fadeFrom) / (m_fMoveTime - fadeFrom));
  }
  if (static_cast<float>(m_iStateTime) > m_fMoveTime) {
    setTerminate(true);
    setStateNow(STATE_END);
  }
}

// Hands the frog to the physics body. It runs once, since it leaves its state at the end. init
// comes first because several lines below scale the values already in the body; scaling twice
// would compound them.
void TEnemyFrog::aiFling() {
  VrbObjModulePhysicsCore& body = m_Body;
  body.init();
  body.m_fCollisionR = kBodyRadiusFrogDeath;
  body.m_check.m_pModule = &m_Sphere;
  body.m_bSlopeSlip = true;
  m_Sphere.init({kBodyRadiusFrogDeath, kSphereType});
  // The sphere gets the address of the body's matrix, so m_Body must stay where it is for as long
  // as the sphere is used.
  m_Sphere.initMatrixPtr(&body.m_matWorld, 0);
  body.m_fSqueezeR = kBodyRadiusFrogDeath;

  const _sVector3d& pos = m_Modules.m_MoveModule.m_vPos;
  // Orientation comes from the model when one is loaded, else from the identity. The position
  // always comes from the move module, which overwrites the model's translation.
  const _sMatrix34* model = m_bModel && m_Modules.m_SOModule.getTreeNum() > 0 ? m_Modules.m_SOModule.getWorldMatrix(0)
                                                                             : nullptr;
  body.m_matWorld = model != nullptr ? *model : _sMatrix34::unit;
  setTranslation(body.m_matWorld, pos);
  // Current and previous matrix start equal, so the first step sees no jump from wherever the body
  // was before.
  body.m_matWorldPrev = body.m_matWorld;
  const float r1 = _sRandom::getRandMT_F32();
  const float r2 = _sRandom::getRandMT_F32();
  const float r3 = _sRandom::getRandMT_F32();
  // Each axis gets its own random spin between -10 and 10.
  body.m_vAngVelocity = {20.0f * r1 - 10.0f, 20.0f * r2 - 10.0f, 20.0f * r3 - 10.0f};
  body.setCollisionMode(10);
  TVrbObjModulePhysicsCoreTerminal::add(&body, static_cast<int>(m_ulTaskID));

  // Products scale what the body already holds and plain assignments replace it, so a change to
  // the body's defaults shifts mass, restitution and gravity here but not damping or friction.
  body.m_fMass *= 100.0f;
  body.m_fDamping = 0.04f;
  body.m_fWaterDrag = 10.0f;
  body.m_fAngularDamping *= 10.0f;
  body.m_fRestitution *= 0.2f;
  body.m_fFriction = 0.6f;
  body.m_fFriction2 *= 2.0f;
  body.m_fBuoyancy = 100.0f;
  body.m_vGravity *= 3.0f;

  // Forward, up and right of the view; without a camera the world's.
  const acpCamera* camera = gEnemyManager_getCam();
  const _sMatrix34 view = camera != nullptr ? camera->m_mtxViewInv : _sMatrix34::unit;
  // The camera looks down its negative z axis, hence the minus.
  const _sVector3d f = getVecNormalize(-column(view, 2));
  const _sVector3d u = column(view, 1);
  const _sVector3d rt = getVecNormalize(cross(f, u));
  const _sVector3d sight = sightPoint();
  const float w = getDrawSizeX(), h = getDrawSizeY();
  // The aim steers the launch. sight.y from 0 to h gives an up share of -0.7 to 0.3. sight.x at
  // the left edge gives a side share of 1, towards the view's right, and at the right edge -1. The
  // centre gives -0.2 and 0. The tests keep a zero screen size out of the divisions.
  const float up = h > 0.0f ? sight.y / h - kLaunchLift : -kLaunchLift;
  const float side = w > 0.0f ? 1.0f - 2.0f * sight.x / w : 0.0f;
  // Normalised before scaling, so the aim changes the direction but the launch speed stays 130.
  const _sVector3d v = getVecNormalize(f + u * up + rt * side);
  body.m_vVelocity = v * kLaunchSpeed;
  body.m_vAccelWorld = _sVector3d::zero;

  m_fSpinZ = 5.0f;
  m_fSpinX = sight.x > w * 0.5f ? -14.0f : 14.0f;
  m_fSpinY = sight.y > h * 0.5f ? -10.0f : 10.0f;
  setStateNow(STATE_DEATH_FLIGHT);
  m_fMoveTime = kFlightFrames;
}

// Stands the model on a surface: yaw first about its own up axis, then the tilt that takes up to
// the normal, so the yaw ends up as a turn about the normal. It replaces the whole model matrix
// and does nothing without a model.
void TEnemyFrog::alignModel(const _sVector3d& normal, const _sVector3d& at, float yaw) {
  if (!m_bModel || m_Modules.m_SOModule.getTreeNum() <= 0) return;
  _sMatrix34 m;
  rotateV(&m, {0, 1, 0}, normal);
  m = m * vrbGroupRotationYXZ(0, yaw, 0);
  setTranslation(m, at);
  *m_Modules.m_SOModule.getWorldMatrix(0) = m;
}

// Reads the body's collision result before stepping the body, so it reacts to a contact left by an
// earlier step. Each call ends in flightEnd exactly once, directly or through aiFall.
void TEnemyFrog::aiFlight() {
  if (m_iStateTime == kCryFrame) deathCry();
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  if (m_Body.m_bCollided) {
    deathCry();
    const _sVector3d n = m_Body.m_vContactNormal;
    // Contacts that face nearly straight down, within about 26 degrees, do not count as a landing,
    // so a frog that hits a ceiling flies on.
    if (n.y > kOverhang) {
      if (!isZero(n)) {
        const _sVector3d& at = m_Body.m_vContactPos;
        // The horizontal part of the normal turned by 90 degrees; its length shows whether the
        // surface has a slope direction at all.
        const _sVector3d c{n.z, 0, -n.x};
        const float c2 = dot(c, c);
        float yaw = 0;
        if (c2 >= kEps) {
          // The yaw lies between 0 and pi: a normal leaning along +x gives 0, along -x gives pi,
          // and along z half of that.
          yaw = std::acos(std::clamp(n.x / std::sqrt(c2), -1.0f, 1.0f));
        } else {
          _sMatrix34 frame = _sMatrix34::unit;
          setTranslation(frame, at);
          const _sVector3d eye = cameraPos();
          // Flat ground offers no slope direction, so the yaw is taken relative to the camera.
          // getAngleDiff counts 32768 as half a turn: 16384 becomes pi/2.
          yaw = static_cast<float>(getAngleDiff(&frame, &eye)) * std::numbers::pi_v<float> / 32768.0f;
        }
        // Kept so that aiFall can lay the frog down again with the same yaw.
        m_fLandYaw = yaw;
        alignModel(n, at, yaw);
        so.clearStack();
        so.requestSequence(SEQ_DEAD_SC04, -1);
      }
      m_Modules.m_MoveModule.setEnableGravity(true);
      // Cleared so that aiFall, which runs later in this same call, takes the first ground contact
      // as a fresh landing.
      m_bLanded = false;
      m_iState = STATE_DEATH_FALL;  // the clock of the flight runs on
    }
  }
  // Compares squares: below a speed of about 8.9 the body is stopped, which ends endless creeping
  // over the stage.
  if (dot(m_Body.m_vVelocity, m_Body.m_vVelocity) < kRestSpeed2) m_Body.m_vVelocity = _sVector3d::zero;
  m_Body.calc();
  m_Sphere.calc();
  if (m_iState == STATE_DEATH_FALL) {
    aiFall();
    return;
  }
  flightEnd();
}

// Realigns the frog on the frame it touches ground, not while it lies there: m_bLanded holds the
// ground state of the previous call, and leaving the ground arms the test again.
void TEnemyFrog::aiFall() {
  const VRBEnemyMoveModule& move = m_Modules.m_MoveModule;
  if (!m_bLanded && move.m_bOnGround) {
    const _sVector3d n{move.m_GroundHit.nrm.x, move.m_GroundHit.nrm.y, move.m_GroundHit.nrm.z};
    if (n.y > kOverhang && !isZero(n)) {
      // The tilt is the new ground's, but place and yaw are those of the body's contact.
      alignModel(n, m_Body.m_vContactPos, m_fLandYaw);
      m_Modules.m_SOModule.clearStack();
      m_Modules.m_SOModule.requestSequence(SEQ_DEAD_SC04, -1);
    }
  }
  m_bLanded = move.m_bOnGround;
  flightEnd();
}

void TEnemyFrog::flightEnd() {
  m_Modules.m_SOModule.setFrameSpeed(1.0f);
  if (m_iStateTime > kCameraDropAfter && m_iGroupParam != kKeepsCameraRow) setCameraPrio(0);
  // On land the second half fades: of 90 frames, frame 45 starts it and frame 60 shows two thirds.
  // On water it fades from the first frame, so frame 45 shows a half.
  const float fadeFrom = m_iFooting == FOOT_WATER ? 0.0f : 0.5f * m_fMoveTime;
  if (static_cast<float>(m_iStateTime) >= fadeFrom) {
    fade(1.0f - (static_cast<float>(m_iStateTime) - fadeFrom) / (m_fMoveTime - fadeFrom));
  }
  if (static_cast<float>(m_iStateTime) > m_fMoveTime) {
    setTerminate(true);
    setStateNow(STATE_END);
  }
}

// Adds one step of spin to the model matrix in place, so the turning accumulates from call to
// call. Multiplying on the right turns the model about its own axes.
void TEnemyFrog::tumble(const _sVector3d& at) {
  if (!m_bModel || m_Modules.m_SOModule.getTreeNum() <= 0) return;
  _sMatrix34& m = *m_Modules.m_SOModule.getWorldMatrix(0);
  // Converts degrees to radians and slows the spin to a tenth in water: 13 degrees a call become
  // 1.3.
  const float s = (m_iFooting == FOOT_WATER ? kWaterTumble : 1.0f) * kDegree;
  m = m * vrbGroupRotationYXZ(0, 0, m_fSpinZ * s) * vrbGroupRotationYXZ(0, m_fSpinY * s, 0) *
      vrbGroupRotationYXZ(m_fSpinX * s, 0, 0);
  // Moves the origin 7 along the model's up axis, which puts its point (0, -7, 0) exactly at `at`
  // and makes it the centre of the spin.
  setTranslation(m, at + column(m, 1) * kTumbleCentre);
}

void TEnemyFrog::motionTumble() {
  // The push is added to both ends, so the whole arc shifts and keeps its shape.
  const _sVector3d push = takePush();
  m_vHopStart += push;
  m_vHopEnd += push;
  const float t = static_cast<float>(m_iStateTime) / m_fMoveTime;
  _sVector3d p = m_vHopStart + (m_vHopEnd - m_vHopStart) * t;
  // A half sine on top of the straight line: nothing at either end and the full 50 at frame 30 of
  // 60.
  p.y += std::sin(std::numbers::pi_v<float> * t) * m_fArcHeight;
  m_Modules.m_MoveModule.m_vPos = p;
  tumble(p);
}

// Here the physics body leads, and the move module and the model take their position from it.
void TEnemyFrog::motionFlight() {
  const _sVector3d p = column(m_Body.m_matWorld, 3);
  m_Modules.m_MoveModule.m_vPos = p;
  m_Modules.m_MoveModule.m_bSkipOnce = true;
  tumble(p);
}
