// The mini butterfly: set-up, states, targets, steering, rotation, death,
// the trail and the flip-book.
#include "game/enemy/boss/EnemyBtflyMini.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "audio/frontend/vrb_audio.h"
#include "game/enemy/boss/BtflyLocal.h"
#include "game/enemy/boss/EnemyBossBtfly.h"
#include "game/enemy/boss/EnemyBossTurn.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

const VRBEnemySpeciesData<VRBEnemyCollisionNoModelModule> EnemyBtflyMiniData = {
    TEnemyBtflyMini::kKind, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr};

namespace {

constexpr float kPiMini = std::numbers::pi_v<float>;
constexpr float kTinyMini = 1.1920929e-07f;  // 2^-23
constexpr float kPitchOffset = 0.5235988f;  // 30 degrees

// Per rotation mode: the largest step a frame (pitch, yaw, roll, 16-bit
// units) and whether a sync frame snaps the angles.
struct TurnLimits {
  s32 pitch, yaw, roll;
  bool snaps;
};
// 64 units are 64 / 65536 of a turn, about 0.35 degrees a frame; the 1024 of kShot are about 5.6.
constexpr TurnLimits kFormationA = {64, 64, 96, true};
constexpr TurnLimits kFormationB = {256, 256, 256, true};
constexpr TurnLimits kPath = {128, 128, 256, true};
constexpr TurnLimits kShot = {1024, 1024, 1024, false};

// The ride vehicle's orientation O, world matrix W, velocity and displaced
// position; the identity and zeros without a vehicle.
const _sMatrix34& vehicleO() { return g_pVehicle != nullptr ? g_pVehicle->m_mtxWorld : _sMatrix34::unit; }
const _sMatrix34& vehicleW() { return g_pVehicle != nullptr ? g_pVehicle->m_mtxPlaced : _sMatrix34::unit; }
_sVector3d vehicleVelocity() { return g_pVehicle != nullptr ? g_pVehicle->m_vVelocity : _sVector3d::zero; }
_sVector3d vehicleDisplaced() { return g_pVehicle != nullptr ? g_pVehicle->m_vEyePos : _sVector3d::zero; }

// Camera space to the world: the latched Spline or Scene camera, else the
// Game camera.
const _sMatrix34& cameraToWorld() {
  const acpCamera* camera = VRBEnemyBase::getCamera(-1);
  return camera != nullptr ? camera->m_mtxViewInv : _sMatrix34::unit;
}

// Banks against sideways speed: vx 2.5 gives -22.5 degrees, and from 5 upward the roll stays at
// 45.
float rollOf(float vx) { return std::clamp(-0.2f * vx, -1.0f, 1.0f) * (kPiMini / 4.0f); }

}  // namespace

// With an owner the task is linked after it; without one it heads its group.
TEnemyBtflyMini::TEnemyBtflyMini(const _sVector3d& start, const _sVector3d& offset, BtflyMiniManager* owner)
    : VRBEnemySpecies(EnemyBtflyMiniData, owner != nullptr ? LINK_AFTER : LINK_GROUP_HEAD,
                      owner != nullptr ? static_cast<ov::_sTask*>(owner) : nullptr) {
  init(start, offset, owner);
}

TEnemyBtflyMini::~TEnemyBtflyMini() {
  if (manager != nullptr) manager->destMember(this);
  manager = nullptr;
  // The shot sphere follows the flip-book's matrix: let go of it first.
  m_Collision.initMatrixPtr(nullptr, 0);
  model.reset();
}

// Order matters here: position and angles are set before the model, because buildModelMatrix reads
// them, and the model exists before the collision takes the address of its matrix.
void TEnemyBtflyMini::init(const _sVector3d& start, const _sVector3d& offset, BtflyMiniManager* owner) {
  state = STATE_JOIN;
  manager = owner;
  formationOffset = offset;
  removeRequest = recall = sync = arrived = inFormationB = false;
  steer = true;
  arriveRadius = 15.0f;
  steerGain = 0.006f;
  maxSpeed = 4.1666665f;
  rotateMode = ROTATE_FORMATION;

  const TEnemyBossBtfly* boss = owner != nullptr ? owner->boss : nullptr;
  // Starting with the boss's velocity lets the mini move along with it from the first frame.
  flightVelocity = boss != nullptr ? boss->velocity : _sVector3d::zero;
  wobblePhase1 = btfly::r();
  wobblePhase2 = btfly::r();

  const _sMatrix34 frame = owner != nullptr ? owner->bossFrame() : _sMatrix34::unit;
  VRBEnemyBase::getRotYXZ(&frame, &angle);
  // Only yaw and pitch are taken from the boss's frame; the mini starts level.
  angle.z = 0.0f;

  ov::_sSerial::_sSceneDatabase* db = nullptr;
  const u32 pick = ov::_sRandom::getRandMT_U32() % 3u;
  if (owner != nullptr) db = owner->sceneDatabase[pick];
  m_Modules.m_MoveModule.m_vPos = start;
  model = std::make_unique<VRBModelPtnChg>(db, 0, kBookModels, buildModelMatrix(), VRBModelPtnChg::PLAY_LOOP);
  model->setModelNum(kBookModels - 1);
  trailMatrix = model->m_Matrix;

  VRBEnemyMoveModule& move = m_Modules.m_MoveModule;
  move.m_vMove = flightVelocity;

  m_Modules.setColliModPtr(&m_Collision);
  m_Modules.initCharacter(kKind);
  m_Collision.init({kCollisionRadius, kCollisionType});
  // The shot sphere reads this matrix through the pointer, so whatever calc writes there moves the
  // sphere too.
  m_Collision.initMatrixPtr(&model->m_Matrix, 0);

  attachProcs();
  m_Modules.m_CameraModule.setPriority(0);
  move.setEnableGravity(false);
  move.m_bFree = true;
  trailFading = false;
}

// Tested at the start of the AI, sequence and calc steps, before anything of the boss is read.
bool TEnemyBtflyMini::orphaned() const { return manager == nullptr || manager->boss == nullptr; }

_sMatrix34 TEnemyBtflyMini::buildModelMatrix() const {
  const float cy = std::cos(angle.y), sy = std::sin(angle.y);
  const float cx = std::cos(angle.x), sx = std::sin(angle.x);
  const float cz = std::cos(angle.z), sz = std::sin(angle.z);
  // Ry * Rx * Rz: roll first, then pitch, then yaw.
  const _sMatrix34 ry = {{{cy, 0, sy, 0}, {0, 1, 0, 0}, {-sy, 0, cy, 0}}};
  const _sMatrix34 rx = {{{1, 0, 0, 0}, {0, cx, -sx, 0}, {0, sx, cx, 0}}};
  const _sMatrix34 rz = {{{cz, -sz, 0, 0}, {sz, cz, 0, 0}, {0, 0, 1, 0}}};
  _sMatrix34 m = ry * rx * rz;
  const _sVector3d& p = m_Modules.m_MoveModule.m_vPos;
  m.m[0][3] = p.x;
  m.m[1][3] = p.y;
  m.m[2][3] = p.z;
  return m;
}

// The control points are read in the vehicle's frame and the end in camera space, so the path
// moves with the ride while its end stays in front of the current view.
void TEnemyBtflyMini::setAttack(const _sVector3d& ctrl1, const _sVector3d& ctrl2, const _sVector3d& end, int frames,
                                int type) {
  const _sVector3d& V = btfly::translation(vehicleW());
  pathStart = btfly::rotate(vehicleO(), position() - V);
  pathCtrl1 = ctrl1;
  pathCtrl2 = ctrl2;
  pathEnd = end;
  // pathTimer counts down from pathFrames and their ratio gives the curve position: 30 left of 120
  // is t = 0.75.
  pathFrames = pathTimer = frames;
  wobbleAmp = type == BtflyMiniManager::ATTACK_B ? 10.0f : 14.0f;
  rotateMode = ROTATE_PATH;
  state = STATE_PATH;
  m_Modules.m_AttackModule.beginAttack();
}

void TEnemyBtflyMini::ebProcessAIFunc() {
  if (orphaned()) return;
  switch (state) {
    case STATE_JOIN:
      if (arrived) state = STATE_FORMATION;
      break;
    case STATE_PATH:
      --pathTimer;
      // The trail shows while more than 60 frames remain. The timer is lowered first, so a path of
      // 61 frames or fewer never turns it on, though one of 61 still plays the cue at 60.
      if (pathTimer > 60) {
        if (!trail.m_bShown) {
          // The trail is bound to trailMatrix once; later attacks only switch it back on.
          if (!trailGiven) trail.set(&trailMatrix, kTrailLayout);
          trailGiven = true;
          trail.dispON();
          trailFading = false;
          trailFadeCount = 50;
        }
      } else if (trail.m_bShown) {
        trailFading = true;
      }
      if (pathTimer == 60) vrbAudio_request3d_add_base(kTrailCue, 0, position(), false, false);
      if (pathTimer < 0) {
        // The hit is dealt only if the mini is on screen when the path runs out; the attack ends
        // either way.
        if (VRBEnemyBase::isInScreen(&position(), 0, 0, -1, 0.0f)) {
          m_Modules.m_AttackModule.hitAttack(VRBEnemyAttackModule::ATTACK_TYPE{1}, VRBEnemyAttackModule::POSTYPE_WORLD,
                                             position(), 0.0f);
        }
        m_Modules.m_AttackModule.endAttack();
        state = STATE_SCREEN;
        timer = 5;
      }
      break;
    case STATE_FALL:
    case STATE_FALL_PATH:
    case STATE_SCREEN:
    case STATE_RECALLED:
      if (trail.m_bShown) trailFading = true;
      // These states share one countdown, set on entry: 5 on the screen, 120 when falling, 240
      // when recalled. The test comes after the decrement, so 5 lasts six calls.
      if (--timer < 0) removeRequest = true;
      break;
    default:
      break;
  }
}

// Computed anew from the current camera at each call, so the end point follows the view. In
// STATE_SCREEN the phases no longer advance, and the mini holds one spot on the screen.
_sVector3d TEnemyBtflyMini::pathEndWorld() const {
  const _sVector3d local = {pathEnd.x + wobbleAmp * std::sin(kPiMini * wobblePhase2),
                            pathEnd.y + wobbleAmp * std::sin(kPiMini * wobblePhase1), pathEnd.z};
  return btfly::apply(cameraToWorld(), local);
}

void TEnemyBtflyMini::ebProcessSequenceFunc() {
  if (orphaned()) {
    // Nothing of the boss is read again: the mini stays where it is until
    // its removal.
    removeRequest = true;
    m_Modules.m_MoveModule.m_vMove = _sVector3d::zero;
    sync = false;
    return;
  }
  // The phases run from 0 to 1 and are used as sin(pi * phase), which is 0 at both ends, so the
  // wrap causes no jump. One cycle takes about 167 calls for the first and 250 for the second.
  const auto advance = [this] {
    wobblePhase1 = std::fmod(wobblePhase1 + 0.006f, 1.0f);
    wobblePhase2 = std::fmod(wobblePhase2 + 0.004f, 1.0f);
  };
  switch (state) {
    case STATE_JOIN:
    case STATE_FORMATION: {
      advance();
      const _sVector3d place = {formationOffset.x, formationOffset.y + 20.0f * std::sin(kPiMini * wobblePhase1),
                                formationOffset.z + 20.0f * std::sin(kPiMini * wobblePhase2)};
      target = btfly::apply(manager->bossFrame(), place);
      steer = true;
      break;
    }
    case STATE_PATH: {
      advance();
      // The lower bound of 1 avoids dividing by zero when an attack is given 0 frames.
      const float t = 1.0f - static_cast<float>(pathTimer) / static_cast<float>(std::max(pathFrames, 1));
      const _sMatrix34& W = vehicleW();
      const _sVector3d P0 = btfly::apply(W, pathStart);
      const _sVector3d C1 = btfly::apply(W, pathCtrl1);
      const _sVector3d C2 = btfly::apply(W, pathCtrl2);
      const _sVector3d E = pathEndWorld();
      // The curve takes its handles as offsets from the end points, hence the subtraction of P0
      // and E.
      const _sVector3d o1 = C1 - P0, o2 = C2 - E;
      VRBEnemyBase::getBezierPos(&target, &P0, &E, t, &o1, &o2);
      steer = false;
      break;
    }
    case STATE_FALL:
    case STATE_FALL_PATH: m_Modules.m_MoveModule.setEnableGravity(true); break;
    case STATE_SCREEN:
      target = pathEndWorld();
      steer = false;
      break;
    case STATE_RECALLED:
      // Its own position as target makes the gap zero, so a recalled mini stops where it is until
      // the timer removes it.
      target = position();
      steer = false;
      break;
    default: break;
  }
  movTargetFunc();
  // On the screen the mini keeps the angles it arrived with.
  if (state != STATE_SCREEN) movRotateFunc();
  // Cleared last because both functions above read it: one snaps the position, the other the
  // angles.
  sync = false;
}

void TEnemyBtflyMini::movTargetFunc() {
  VRBEnemyMoveModule& move = m_Modules.m_MoveModule;
  if (state == STATE_FALL || state == STATE_FALL_PATH) {
    // Gravity and damping together settle: v = (v - 0.5) * 0.94 tends to about -7.8 a frame. The
    // damping also wears down the sideways throw from beginDeathFunc.
    flightVelocity.y -= 0.5f;
    const float drift = 0.1f * vehicleVelocity().z;
    flightVelocity.z += state == STATE_FALL ? -drift : drift;
    flightVelocity *= 0.94f;
    move.m_vMove = flightVelocity;
    arrived = true;
    return;
  }
  // A sync frame puts the mini straight on its target. Joining minis are left out so that they
  // still fly in, and falling ones have already returned above.
  if (sync && state != STATE_JOIN) {
    move.m_vPos = target;
    const TEnemyBossBtfly* boss = manager != nullptr ? manager->boss : nullptr;
    flightVelocity = boss != nullptr ? boss->velocity : _sVector3d::zero;
    // The position is already final, so a remaining move would carry the mini past its target;
    // flightVelocity takes the boss's value for the next steered frame.
    move.m_vMove = _sVector3d::zero;
    arrived = true;
    return;
  }
  if (steer) {
    const _sVector3d d = target - move.m_vPos;
    arrived = arriveRadius * arriveRadius > ov::_sSerial::lengthSq(d);
    float* v[3] = {&flightVelocity.x, &flightVelocity.y, &flightVelocity.z};
    const float di[3] = {d.x, d.y, d.z};
    for (int i = 0; i < 3; ++i) {
      // Toward the target along an axis it already moves on, or near it:
      // the strong gain; turning back: the weak one.
      const bool strong = 2.0f * arriveRadius > std::fabs(di[i]) || (di[i] > 0 && *v[i] > 0) ||
                          (di[i] < 0 && *v[i] < 0);
      *v[i] += (strong ? 5.0f * steerGain : steerGain) * (di[i] - *v[i]);
    }
    const float ax = std::fabs(flightVelocity.x), ay = std::fabs(flightVelocity.y), az = std::fabs(flightVelocity.z);
    const float speed = ax < kTinyMini && ay < kTinyMini && az < kTinyMini ? 0.0f : ov::_sSerial::length(flightVelocity);
    if (speed > maxSpeed) flightVelocity *= maxSpeed / speed;
    move.m_vMove = flightVelocity;
    return;
  }
  // Without steering the move is the whole gap, with no speed cap, and movRotateFunc uses the same
  // vector as heading.
  flightVelocity = target - move.m_vPos;
  move.m_vMove = flightVelocity;
  arrived = true;
}

void TEnemyBtflyMini::movRotateFunc() {
  _sVector3d aim;
  const TurnLimits* limits = nullptr;
  float pitchOffset = 0.0f;
  float roll = 0.0f;
  switch (rotateMode) {
    case ROTATE_FORMATION:
      if (inFormationB) {
        aim = vehicleDisplaced() - (position() + flightVelocity);
        limits = &kFormationB;
        pitchOffset = sync ? 0.0f : kPitchOffset;
        roll = 0.0f;
      } else {
        aim = btfly::rotate(vehicleO(), {0.0f, 0.0f, 9.259259f}) + flightVelocity;
        limits = &kFormationA;
        roll = rollOf(flightVelocity.x);
      }
      break;
    case ROTATE_PATH:
      // Taking off the ride's velocity makes the mini face the way it moves as seen from the
      // vehicle.
      aim = flightVelocity - vehicleVelocity();
      limits = &kPath;
      pitchOffset = kPitchOffset;
      roll = rollOf(flightVelocity.x);
      break;
    case ROTATE_SHOT:
      aim = flightVelocity - vehicleVelocity();
      limits = &kShot;
      // The goal is set relative to the current roll, so the mini keeps spinning. A vertical speed
      // of 4 asks for about 14 degrees, which kShot cuts to 5.6 a frame; once it falls, the spin
      // reverses.
      roll = angle.z + 0.02f * flightVelocity.y * kPiMini;
      break;
    default: return;
  }
  float yaw = 0.0f, pitch = 0.0f;
  // Without a horizontal direction there is no yaw to aim for, so all three angles stay, roll
  // included.
  if (!get2ang(aim, yaw, pitch)) return;
  // Pitch is positive downward, so subtracting the offset tilts the mini up by 30 degrees.
  pitch -= pitchOffset;
  // A limit of -1 makes the turn helper take the whole difference in one step.
  const bool snap = sync && limits->snaps;
  angle.x = vrbTurnAngle(angle.x, pitch, snap ? -1 : limits->pitch);
  angle.y = vrbTurnAngle(angle.y, yaw, snap ? -1 : limits->yaw);
  angle.z = vrbTurnAngle(angle.z, roll, snap ? -1 : limits->roll);
}

void TEnemyBtflyMini::beginDeathFunc() {
  // A mini already on the screen is about to be removed, so it finishes its short countdown
  // instead of falling.
  if (state == STATE_SCREEN) return;
  if (state == STATE_PATH) {
    rotateMode = ROTATE_SHOT;
    state = STATE_FALL_PATH;
    const float vx = 4.0f * btfly::r() - 2.0f;
    const float vz = 3.0f * btfly::r() - 5.0f;
    const float vy = btfly::r() + 4.0f;
    // Away from the camera (the side the path ends on) and upward.
    flightVelocity = btfly::rotate(cameraToWorld(), {vx, vy, vz});
  } else {
    state = STATE_FALL;
    const float vy = 2.0f * btfly::r() + 4.0f;
    const float vx = 6.0f * btfly::r() - 3.0f;
    const float vz = 6.0f * btfly::r() - 3.0f;
    flightVelocity = {vx, vy, vz};
  }
  // A pending recall would make calc replace the fall with STATE_RECALLED and reset the timer.
  recall = false;
  timer = 120;
}

int TEnemyBtflyMini::getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) {
  switch (item) {
    case VRBEnemySoundModule::SE_ATTACK: return static_cast<int>(kAttackCue);
    case VRBEnemySoundModule::SE_ATTACK_HIT: return static_cast<int>(kHitCue);
    case VRBEnemySoundModule::SE_DEATH: return static_cast<int>(kDeathCue);
    default: return -1;
  }
}

void TEnemyBtflyMini::calc() {
  if (orphaned()) removeRequest = true;
  // The modules run first, so the matrix below is built from the position and angles they leave.
  m_Modules.calc();
  _sMatrix34 m = buildModelMatrix();
  if (trailFading) {
    // While fading, trailMatrix is no longer updated and the trail stays at its last place. From a
    // count of 50 the 51st call switches it off.
    if (--trailFadeCount < 0 && trail.m_bShown) {
      trail.dispOFF();
      trailFading = false;
    }
  } else {
    trailMatrix = m;
  }
  for (int r = 0; r < 3; ++r) {
    // Scaled only after the trail has copied the matrix, so the trail gets it unscaled. The
    // translation column is left out, or the mini would shift toward the origin.
    for (int c = 0; c < 3; ++c) m.m[r][c] *= kDrawScale;
  }
  model->m_Matrix = m;
  if (state == STATE_SCREEN) {
    model->m_iNow = kScreenModel;
  } else {
    model->update();
  }
  // Removal wins over a recall that arrives in the same frame.
  if (removeRequest) {
    setTerminate(true);
  } else if (recall && state != STATE_RECALLED) {
    timer = 240;
    state = STATE_RECALLED;
  }
}

void TEnemyBtflyMini::draw() { model->draw(); }

// A mini made without a manager counts as orphaned and asks for its own removal at its first calc.
VRBEnemyBase* new_EnemyBtflyMini(const _sVector3d& start, const _sVector3d& offset, BtflyMiniManager* manager) {
  auto* mini = new TEnemyBtflyMini(start, offset, manager);
  if (manager != nullptr) manager->adopt(mini);
  return mini;
}
