// The frog's option commands (one row per command number, with its timing)
// and the hooks around its sequence player: the turn toward the riders, a
// finished sequence held on its last frame, and the body laid onto the
// deck.
#include <cmath>

#include "anim/Animation.h"
#include "audio/frontend/vrb_audio.h"
#include "engine/task/IdManager.h"
#include "engine/runtime/scene/Tree.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/EnemyOptionCommand.h"
#include "game/enemy/EnemySurfaceAlign.h"
#include "game/enemy/boss/EnemyBossFrog.h"
#include "game/enemy/boss/EnemyBossFrogLocal.h"
#include "game/enemy/group/EnemyFrogManager.h"
#include "game/layout/Fenwirth.h"
#include "game/object/ObjOso.h"
#include "game/object/OsoSight.h"
#include "game/player/Player.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraGame.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/debug/Console.h"
#include "game/stage/Direction.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
namespace frogboss::option {

using Frog = TEnemyBossFrog;
using Entry = SAnimOptionData;

// The masks choose what vrbGetCollisionV may hit: the deck for the landing height in jumpOntoBoat,
// the water for the splash in swarm.
constexpr s32 kWaterMask = 0x1000;
constexpr s32 kDeckMask = 0x100;
// Both are turn amounts for directToPlayerPos: kFullTurn right after the rotation was reset,
// kTurnStep for turning a little per call. 65536 / 512 makes 128 small steps to the full amount.
constexpr int kFullTurn = 65536;
constexpr int kTurnStep = 512;
constexpr float kLandingRockShare = 0.74380165f;  // 90 / 121 of the landing jump
constexpr int kCollisionOnJump = 50;
constexpr int kCollisionOnWater = 60;
constexpr int kSwarmFrogs = 20;
constexpr int kSwarmCuePeriod = 120;
constexpr int kSwarmSplashPeriod = 200;
constexpr u32 kSwarmCue = 0x48520f;
constexpr int kSwarmSplashPiece = 12;
constexpr int kGasSightTime = 450;
constexpr int kGasSightMinBoth = 260;
constexpr int kGasSightMinOne = 290;
constexpr int kGasEvent = 80;
constexpr float kGasDeathDamage = 1000.0f;
constexpr int kGasCameraThrown = 4;
constexpr int kGasCameraShown = 1;

_sVector3d translation(const _sMatrix34& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

// Applies only the 3x3 part, so it suits directions and offsets; a point also needs translation(m)
// added, as gasThrow does for the gather point.
_sVector3d rotate(const _sMatrix34& m, const _sVector3d& v) {
  return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
          m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

// Without a camera position the world origin stands in, so callers need no null test of their own.
_sVector3d camera() {
  const _sVector3d* c = gEnemyManager_getCamPos();
  return c != nullptr ? *c : _sVector3d::zero;
}

// The unit vector, or zero for a vector without a direction.
_sVector3d unitOrZero(const _sVector3d& v) {
  const float len = std::sqrt(ov::_sSerial::dot(v, v));
  return len > 0.0f ? v * (1.0f / len) : _sVector3d::zero;
}

bool bothPlaying() {
  return g_pPlayer1 != nullptr && g_pPlayer1->isInPlay() && g_pPlayer2 != nullptr && g_pPlayer2->isInPlay();
}

// An index outside the table falls back to point 0. baseDir uses the same rule, so point and
// direction stay a pair.
const _sVector3d& basePoint(const Frog& f) {
  const int k = f.m_iBaseIndex >= 0 && f.m_iBaseIndex < Frog::kBasePointNum ? f.m_iBaseIndex : 0;
  return f.m_vBasePoint[k];
}
const _sVector3d& baseDir(const Frog& f) {
  const int k = f.m_iBaseIndex >= 0 && f.m_iBaseIndex < Frog::kBasePointNum ? f.m_iBaseIndex : 0;
  return f.m_vBaseDir[k];
}

// The world matrix the move step writes the frog's position into.
_sMatrix34* world(Frog& f) { return f.so().getWorldMatrix(0); }

void setWorld(Frog& f, const _sMatrix34& m) { f.so().setWorldMatrix(&m); }

// The rotation facing the camera from B; its translation the camera's.
void faceFrom(Frog& f, const _sVector3d& b) {
  // Builds a right-angled frame with z from b to the camera, x = up cross z and y = z cross x. For
  // c - b = (0, 0, 5) this gives z = (0, 0, 1), x = (1, 0, 0), y = (0, 1, 0), which is no rotation
  // at all.
  const _sVector3d c = camera();
  _sVector3d z = unitOrZero(c - b);
  if (z == _sVector3d::zero) z = {0, 0, 1};
  // With the camera straight above or below b the cross product is zero and x has no direction;
  // the fixed x axis still stands at right angles to such a z.
  _sVector3d x = unitOrZero(ov::_sSerial::cross({0, 1, 0}, z));
  if (x == _sVector3d::zero) x = {1, 0, 0};
  const _sVector3d y = ov::_sSerial::cross(z, x);
  _sMatrix34 m = _sMatrix34::unit;
  const _sVector3d axes[3] = {x, y, z};
  for (int col = 0; col < 3; ++col) {
    m.m[0][col] = axes[col].x;
    m.m[1][col] = axes[col].y;
    m.m[2][col] = axes[col].z;
  }
  m.m[0][3] = c.x;
  m.m[1][3] = c.y;
  m.m[2][3] = c.z;
  setWorld(f, m);
}

// The per-frame commands use this as their set-up test, so whatever they store then must last for
// the rest of the step. The cast is needed because so() is called on a const frog.
bool firstFrame(const Frog& f) { return const_cast<Frog&>(f).so().getFramesInStep() == 0; }

// Played share of the current animation. A missing animation or an end frame that is not above
// zero counts as 0, which keeps the division valid.
float animShare(Frog& f) {
  const ixo::Animation* anim = f.so().getAnimation(f.so().getCurrentAnimation());
  if (anim == nullptr || !(anim->_endFrame > 0.0f)) return 0.0f;
  return f.so().getCurrentFrame() / anim->_endFrame;
}

void collisions(Frog& f, bool on) { f.move().m_bSideCollision = f.move().m_bGroundCollision = on; }

// The argument is an untyped pointer, so a sequence row must point to the type its command reads.
// Callers test for null themselves.
template <class T>
const T* arg(const Entry& e) {
  return static_cast<const T*>(e.argument.p);
}

// ---- the commands ---------------------------------------------------------

void approach(Frog& f, const Entry&) {
  const float frame = f.so().getCurrentFrame();
  if (!(frame > 25.0f && frame < 85.0f)) return;
  const float e = f.getDistToCamera() - 80.0f;
  if (e <= 0.0f) return;
  f.move().m_vMove += f.so().getVecFront() * (e / 60.0f);
  f.directToPlayerPos(kTurnStep);
}

void jumpOntoBoat(Frog& f, const Entry&) {
  VRBEnemySOModule& so = f.so();
  // The frog is pinned to the landing point from the first frame on; the code moves it along no
  // path here. Set-up clears the rocking latch and the ground alignment left from an earlier jump.
  if (firstFrame(f)) {
    f.m_bShipRocking = false;
    f.m_iShipCounter = 0;
    f.m_bGroundAlign = false;
    f.m_vJumpStart = basePoint(f);
    f.m_vJumpStart.y -= 50.0f;
    f.setSeatPosByPhase();
    const _sVector3d c = camera();
    _sVector3d d = f.m_vJumpStart - c;
    d.y = 0;
    d = unitOrZero(d);
    // The landing point lies on the flat line from the camera toward the base point, measured from
    // the initial camera. With direction (0, 0, -1) and an initial camera at (0, 10, 0) it is (0,
    // 110, -50), or z = -65 in the phases after PHASE_OAR2; the deck probe below then corrects the
    // height.
    f.m_vLandingPoint = f.m_vInitialCamera + d * (f.phase() > Frog::PHASE_OAR2 ? 65.0f : 50.0f) + _sVector3d{0, 100, 0};
  }
  // Alignment goes on at frame 50 exactly, and collisions from frame 51, since their test is a
  // strict one. Before that the frog is not held by side or ground collision.
  if (so.getFramesInStep() == kCollisionOnJump) f.m_bGroundAlign = true;
  collisions(f, so.getFramesInStep() > kCollisionOnJump);
  _sVector3d& j = f.m_vLandingPoint;
  // j refers to m_vLandingPoint itself, so a deck height found here carries over to the next
  // frame. When the probe hits nothing, the last height stays.
  if (vrbGetCollisionV(j + _sVector3d{0, 100, 0}, kDeckMask) != 0) j.y = vrbGetColliPosRef()->y;
  _sMatrix34 m = _sMatrix34::unit;
  m.m[0][3] = j.x;
  m.m[1][3] = j.y;
  m.m[2][3] = j.z;
  setWorld(f, m);
  f.move().m_vPos = j;
  // The matrix set above has no rotation, so the whole turn toward the riders has to be made again
  // each frame, after setWorld.
  f.directToPlayerPos(kFullTurn);
  // m_bShipRocking makes the shake and the seat swing start once per jump. In an animation of 121
  // frames, 90 / 121 is the limit and the first whole frame past it is 91.
  if (!f.m_bShipRocking && animShare(f) > kLandingRockShare) {
    f.m_bShipRocking = true;
    set_CameraGameShakeWave(30, 15, {1, 4, 1});
    VRBEnemyBase::SpecialCtrlSetSeatSwing(8, 1, 2, 2);
  }
}

void moveToWater(Frog& f, const Entry&) {
  VRBEnemyMoveModule& move = f.move();
  const _sVector3d& b = basePoint(f);
  if (firstFrame(f)) {
    f.m_iShipCounter = 0;
    f.m_bShipRocking = false;
    move.m_Fall.setFalling(false);
    move.setEnableGravity(false);
    // On the first frame the move spans the whole distance to the base point; gravity and falling
    // are switched off before it so that they do not pull on the frog meanwhile.
    move.m_vMove = b - move.m_vPos;
    f.setSeatPosByPhase();
    // Keeps the position but drops the rotation, so the full turn that follows starts from a known
    // facing.
    if (_sMatrix34* w = world(f)) {
      _sMatrix34 m = _sMatrix34::unit;
      m.m[0][3] = w->m[0][3];
      m.m[1][3] = w->m[1][3];
      m.m[2][3] = w->m[2][3];
      setWorld(f, m);
    }
    f.directToPlayerPos(kFullTurn);
    collisions(f, false);
  }
  // Collisions were switched off at the start of the step and return at frame 60, after the frog
  // has had time to get from the deck to its place.
  if (f.so().getFramesInStep() == kCollisionOnWater) collisions(f, true);
  const _sVector3d d = b - move.m_vPos;
  const float len = std::sqrt(ov::_sSerial::dot(d, d));
  // Creeps toward the base point by at most one unit a frame. A gap of 5 gives a step of 1, a gap
  // of 0.4 gives 0.4; taking d itself for short gaps also avoids dividing by a zero length.
  move.m_vMove += len <= 1.0f ? d : d * (1.0f / len);
}

void jumpStart(Frog& f, const Entry&) {
  f.m_vJumpStart = basePoint(f);
  faceFrom(f, f.m_vJumpStart);
  f.setSeatPosByPhase();
  collisions(f, false);
  f.move().m_vMove = f.m_vJumpStart - f.move().m_vPos;
}

// The blows: type 1 at the screen point of the shared zero vector, or type
// 4 on a half of the screen.
void blow(Frog& f, VRBEnemyAttackModule::ATTACK_TYPE type, const _sVector3d& position) {
  VRBEnemyAttackModule& attack = f.m_Modules.m_AttackModule;
  // The attack is opened, landed and closed within one call, so callers must pick a single frame
  // for it or it would hit again on the next.
  attack.beginAttack();
  attack.hitAttack(type, VRBEnemyAttackModule::POSTYPE_SCREEN, position, 0);
  attack.endAttack();
}

void blowPlayers(Frog& f, const Entry&) {
  const int s = f.so().getCurrentSequence();
  // Relies on the order of BossFrogSequence: 4 to 15 and 23 blow at frame 40, the others at frame
  // 0. SEQ_ATTACK_TONGUE_C_S is 16, so it falls outside the range and blows at once.
  const bool late = (s >= SEQ_ATTACK_BITEMV_C && s <= SEQ_ATTACK_TONGUE_R) || s == SEQ_ATTACK_LAST;
  if (!f.so().isCurrentFrame(late ? 40.0f : 0.0f)) return;
  blow(f, static_cast<VRBEnemyAttackModule::ATTACK_TYPE>(1), _sVector3d::zero);
}

void blowHalf(Frog& f, float k) {
  if (!f.so().isCurrentFrame(34.0f)) return;
  // k counts in half screen widths. On a screen 1280 wide, 0.5 gives x = 320 and 1.5 gives x =
  // 960, the middle of each half; y is the middle of the height.
  const _sVector3d p = {VRBEnemyBase::getDrawSizeX() * 0.5f * k, VRBEnemyBase::getDrawSizeY() * 0.5f, 0};
  blow(f, static_cast<VRBEnemyAttackModule::ATTACK_TYPE>(4), p);
}
void blowLeft(Frog& f, const Entry&) { blowHalf(f, 0.5f); }
void blowRight(Frog& f, const Entry&) { blowHalf(f, 1.5f); }

void swarm(Frog& f, const Entry&) {
  const int frame = f.so().getFramesInStep();
  if (frame == 0) {
    // The spawner gets its number and position before startAttack, and only on the first frame of
    // the step.
    FrogManager* spawner = FrogManager::getInstance();
    spawner->init();
    spawner->setAttackNum(kSwarmFrogs);
    spawner->setPos(f.move().m_vPos);
    spawner->startAttack();
    f.move().m_bGroundCollision = true;
  }
  // The swarm decides how long the step lasts: until the spawner reports its finish, nothing here
  // lets the animation's end advance it.
  if (FrogManager::my != nullptr && FrogManager::my->isFinish()) {
    FrogManager::deleteInstance();
    f.so().m_bAdvanceAtEnd = true;
  }
  if (frame % kSwarmCuePeriod == 0) vrbAudio_request_add_base(kSwarmCue, 0, false);
  // The period is tested first, so the water is probed only at frames 0, 200, 400 and so on. The
  // hit position is read only after a probe that hit, because it belongs to the latest one.
  if (frame % kSwarmSplashPeriod == 0 && vrbGetCollisionV(f.move().m_vPos + _sVector3d{0, 100, 0}, kWaterMask) != 0 &&
      g_pFenwirth != nullptr) {
    g_pFenwirth->beginSpecialEffectP(kSwarmSplashPiece, *vrbGetColliPosRef());
  }
}

void tongue(Frog& f, const Entry&) {
  // The tongue is initialised once per step, then calculated before it is updated in each frame,
  // the first included.
  if (firstFrame(f)) f.calcInitTongue();
  f.calcTongue();
  f.updateTongue();
}

void waitSights(Frog& f, const Entry&) {
  // Limited to the prepare sub-phase, so an empty sight list in another sub-phase changes nothing.
  if (f.subPhase() == Frog::SUBPHASE_PREPARE_EVENT && f.sights().getValidNumber() == 0) {
    f.phases().setSubPhase(Frog::SUBPHASE_WAIT_BEGIN_EVENT);
  }
}

void viewOffset(Frog& f, const Entry& e) {
  const float* r = arg<float>(e);
  if (g_pVehicle == nullptr || r == nullptr) return;
  g_pVehicle->setOffsetPosReset(0);
  // The old offset is dropped first with a length of 0. With r = {10, 0, 5, 0, 30} and a base
  // direction of (0, 0, 1), the new one is (0, 5, 10) over 30 frames. The direction follows
  // m_iBaseIndex, so CMD_BASE_INDEX has to come earlier if the phase needs another base.
  g_pVehicle->setOffsetPos(baseDir(f) * r[0] + _sVector3d{r[1], r[2], r[3]}, static_cast<int>(r[4]));
}

void viewOffsetReset(Frog&, const Entry& e) {
  if (g_pVehicle != nullptr) g_pVehicle->setOffsetPosReset(static_cast<int>(e.argument.i));
}

void jumpHold(Frog& f, const Entry&) {
  f.m_vJumpStart = basePoint(f);
  faceFrom(f, f.m_vJumpStart);
  f.setSeatPosByPhase();
  // Places the frog 10 units below its base point in one move. The stored m_vJumpStart keeps the
  // unlowered height, and a later arc starts from there.
  f.move().m_vMove = f.m_vJumpStart - f.move().m_vPos - _sVector3d{0, 10, 0};
}

// The arc toward the riders: halfway with the take-off, the rest as the
// sights' time runs out. The last of it advances the step (15).
void jumpArc(Frog& f, bool takeOff) {
  const _sVector3d offset = {0, -10, -40};
  _sVector3d target;
  // The target is fetched anew each frame, so the end of the arc follows the riders while the
  // start stays at m_vJumpStart.
  f.getPlayerPos(&target, &offset, false);
  VRBEnemySightModule& sights = f.sights();
  float t;
  if (sights.isValid() && sights.getTimeUpCount() > 0) {
    // Sight time maps to the second half of the arc: with 150 of 300 left, t = 0.5 + 0.5 * (1 -
    // 0.5) = 0.75. Testing the total above zero first keeps the division valid.
    t = 0.5f + 0.5f * (1.0f - static_cast<float>(sights.getCounterToTimeUp()) /
                                  static_cast<float>(sights.getTimeUpCount()));
  } else if (takeOff) {
    // Without timed sights the take-off covers the first half by its animation: half played gives
    // t = 0.25. The later step waits at 0.5 instead, until sights appear.
    t = 0.5f * animShare(f);
  } else {
    t = 0.5f;
  }
  if (t < 0.0f) t = 0.0f;
  // A counter of exactly 0 gives t = 1 and the step goes on; only a counter below zero exceeds 1
  // and advances it. The take-off is clamped too but does not advance.
  if (t > 1.0f) {
    t = 1.0f;
    if (!takeOff) f.so().m_bAdvanceNow = true;
  }
  const _sVector3d up1 = {0, 80, 0}, up2 = {0, 50, 0};
  _sVector3d p;
  // The square root makes the arc quick at first and slower toward the riders: t = 0.25 is already
  // curve position 0.5. The clamp above keeps a negative value out of it.
  VRBEnemyBase::getBezierPos(&p, &f.m_vJumpStart, &target, std::sqrt(t), &up1, &up2);
  f.move().m_vMove = p - f.move().m_vPos;
}

void jumpTakeOff(Frog& f, const Entry&) {
  // The start point is fixed on the first frame only. jumpArcOn does not set it, so its step needs
  // one before it that did, such as this or jumpHold.
  if (firstFrame(f)) {
    f.m_vJumpStart = basePoint(f);
    faceFrom(f, f.m_vJumpStart);
    f.setSeatPosByPhase();
  }
  jumpArc(f, true);
}

void jumpArcOn(Frog& f, const Entry&) { jumpArc(f, false); }

void advanceUnderWater(Frog& f, const Entry&) {
  if (f.m_iWaterState == 1) f.so().m_bAdvanceNow = true;
}

void phaseGoal(Frog& f, const Entry&) {
  // A looping animation passes the frame once per loop; the loop count keeps the goal from being
  // raised again in later rounds.
  if (f.so().getCurrentAnimLoopCount() == 0) f.m_bPhaseGoal = true;
}

void baseIndex(Frog& f, const Entry&) {
  // The index steers both basePoint and baseDir, so this has to run before the commands that read
  // them. In PHASE_FROG the ANIM_ATTACK06C step uses base 2 and the other animations base 1.
  switch (f.phase()) {
    case Frog::PHASE_FROG:
      f.m_iBaseIndex = f.so().getCurrentAnimation() == ANIM_ATTACK06C ? 2 : 1;
      break;
    case Frog::PHASE_TONGUE:
    case Frog::PHASE_JUMP:
    case Frog::PHASE_TONGUE_2:
      f.m_iBaseIndex = 2;
      break;
    default:
      f.m_iBaseIndex = 0;
      break;
  }
}

void gravityOn(Frog& f, const Entry&) { f.move().setEnableGravity(true); }

void kidnapRow(Frog& f, const Entry& e) {
  const int row = e.command - CMD_KIDNAP_SHOW;  // 20: row 0, 22: row 2, ... 28: row 8
  // Commands 23 to 27 give rows 3 to 7, which are queued as hit reactions; rows 0, 2 and 8 are
  // shown directly. The mapping holds only while the command numbers stay consecutive.
  if (row >= kKidnapRowReactionFirst && row <= kKidnapRowReactionLast) {
    f.kidnapReaction(row);
  } else {
    f.kidnapShow(row);
  }
}

void struggle(Frog& f, const Entry&) { f.kidnapStruggle(); }

void tongueDetach(Frog& f, const Entry&) { f.m_bTongueAttach = false; }

void drift(Frog& f, const Entry& e) {
  const _sVector3d* v = arg<_sVector3d>(e);
  if (v == nullptr) return;
  if (!(e.frame < 0.0f) && !f.so().isCurrentFrame(e.frame)) return;
  // The vector is in the frog's own axes and is turned into the world's: {0, 0, 2} drifts 2 units
  // along its z axis wherever it faces. It is added, so it combines with other moves of the frame.
  if (const _sMatrix34* w = world(f)) f.move().m_vMove += rotate(*w, *v);
}

void hold(Frog& f, const Entry& e) {
  VRBEnemySOModule& so = f.so();
  if (firstFrame(f)) {
    so.m_bHoldAtEnd = true;
    f.m_iHoldTimer = 0;
    f.m_bHoldStep = true;
  }
  // The timer is raised after the test, so with a frame value of 30 the hold ends on the 32nd
  // call, when the timer reads 31. A value of zero or less sets no limit, and the step then stays
  // until m_bHoldStep is cleared elsewhere.
  if (e.frame > 0.0f && static_cast<float>(f.m_iHoldTimer) > e.frame) f.m_bHoldStep = false;
  if (!f.m_bHoldStep) {
    so.m_bAdvanceNow = true;
    if (e.argument.i == CMD_PHASE_GOAL) f.m_bPhaseGoal = true;
  }
  ++f.m_iHoldTimer;
}

void subPhase(Frog& f, const Entry& e) {
  // A running event keeps its sub-phase; the request is dropped, not stored for later.
  if (!f.phases().isInEvent()) f.phases().setSubPhase(e.argument.i);
}

void swallow(Frog& f, const Entry&) { f.kidnapSwallow(); }
void release(Frog& f, const Entry&) { f.kidnapRelease(); }

// The bottle of a handle, while its task lives.
TObjOsoGasbombe* bottle(u32 handle) {
  if (handle == 0) return nullptr;
  // The casts are unchecked, so the handle must be one that gasThrow stored. Looking it up on each
  // use avoids holding a pointer to a bottle that has ended.
  return static_cast<TObjOsoGasbombe*>(static_cast<TObjBase*>(ov::_sIdManager::get(handle)));
}

void gasThrow(Frog& f, const Entry&) {
  // Cleared before the bottle is created, so its sight stays off until gasSights switches it on.
  TObjOsoGasbombe::s_bSightOn = false;
  TObjOsoGasbombe* gas = new_ObjOsoGasbombe_BossFrog(static_cast<int>(f.getTaskID()));
  const int time = VRBEnemySightModule::getAdjustSightTime(kGasSightTime);
  const int minimum = bothPlaying() ? kGasSightMinBoth : kGasSightMinOne;
  // Difficulty may shorten the time only down to the minimum: a scaled 225 becomes 260 with both
  // players and 290 with one. It is stored even if no bottle could be made, because gasWait ends
  // its step by it.
  f.m_iGasSightTime = time > minimum ? time : minimum;
  if (gas == nullptr) {
    g_dbgConsole.errPrintf("cannot create gasbombe..\n");
  } else {
    gas->m_iAutoCamKind = kGasCameraThrown;
    gas->m_Life.m_fEnemyPow = kGasDeathDamage;
    gas->setDeathCallbackFunction(&Frog::bossFrogBombeCallback);
    // The seat turns toward the side the bottle flies to.
    const _sVector3d d = translation(gas->m_mtxGas) - camera();
    _sVector3d v = {0, 0, -1};
    if (const acpCamera* cam = gEnemyManager_getCam()) {
      v = {-cam->m_mtxViewInv.m[0][2], -cam->m_mtxViewInv.m[1][2], -cam->m_mtxViewInv.m[2][2]};
    }
    // The sign of the cross product's y tells the side. Looking along (0, 0, -1), a bottle at d =
    // (5, 0, -10) gives y = 5 and seat position 5; x = -5 gives the other side, as does a bottle
    // straight ahead.
    if (ov::_sSerial::cross(d, v).y > 0.0f) {
      VRBEnemyBase::SpecialCtrlSetSeatPos(5, 1);
    } else {
      VRBEnemyBase::SpecialCtrlSetSeatPos(3, 1);
    }
    gas->setSightTimer(f.m_iGasSightTime, gas->m_Sight.warnStartCount);
  }
  f.m_bGasSightOn = false;
  // The old bottle is ended before its handle is overwritten. The comparison spares the new one in
  // case both lookups lead to the same object.
  if (TObjOsoGasbombe* previous = bottle(f.m_ulGasbombeHandle)) {
    if (previous != gas) previous->setTerminate(true);
  }
  if (gas != nullptr) {
    f.m_ulGasbombeHandle = static_cast<u32>(gas->m_iID);
    f.m_pGasbombe = gas;
    TObjOsoGasbombe::s_bGather = true;
    if (const _sMatrix34* w = world(f)) {
      // The gather point is 10 units along the frog's z axis from its origin, taken once at the
      // throw; it does not follow later movement.
      TObjOsoGasbombe::s_vGather = translation(*w) + rotate(*w, {0, 0, 10});
    }
  }
  if (!f.m_bGasEventAnnounced) {
    new_DirectionStageEvent(kGasEvent);
    f.m_bGasEventAnnounced = true;
  }
}

void gasSights(Frog& f, const Entry&) {
  // The work is done once per throw: gasThrow clears this flag again for the next bottle.
  if (f.m_bGasSightOn) return;
  TObjOsoGasbombe::s_bSightOn = true;
  f.m_bGasSightOn = true;
  if (TObjOsoGasbombe* gas = bottle(f.m_ulGasbombeHandle)) gas->m_iAutoCamKind = kGasCameraShown;
  f.m_Modules.m_CameraModule.m_iExtra = 1;
  // A running event is kept; otherwise one is begun here, and gasBlast closes it as failed.
  if (!f.phases().isInEvent()) f.phases().beginEvent(-1);
  VRBEnemyBase::SpecialCtrlSetSeatPos(4, 4);
}

void gasBlast(Frog& f, const Entry& e) {
  if (f.so().isCurrentFrame(e.frame)) TObjOsoGasbombe::setGatherPosImpact(50, 50, 100);
  // Runs on each frame, so the event closes as soon as the blast step starts, whether or not the
  // impact frame has come. The result is set while the event is still open.
  if (f.phases().isInEvent()) {
    f.phases().setEventResult(false);
    f.phases().endEvent();
  }
}

void gasWait(Frog& f, const Entry&) {
  // With a stored time of 290 the step is left on frame 291. The wait depends on gasThrow having
  // run first to set that time.
  if (f.so().getFramesInStep() > f.m_iGasSightTime) f.so().m_bAdvanceAtEnd = f.so().m_bAdvanceNow = true;
}

void cue(Frog&, const Entry& e) { vrbAudio_request_add_base(static_cast<vud::ULong>(e.argument.i), 0, false); }

void shake(Frog&, const Entry& e) {
  if (const float* r = arg<float>(e)) set_CameraGameShakeWave(static_cast<s32>(r[0]), r[1], {r[2], r[3], r[4]});
}

void setPiece(Frog&, const Entry& e) {
  if (g_pFenwirth != nullptr) g_pFenwirth->beginSpecialEffect(e.argument.i);
}

void setPieceAt(Frog& f, const Entry& e) {
  if (g_pFenwirth == nullptr) return;
  g_pFenwirth->beginSpecialEffectP(e.argument.i, f.move().m_vPos);
  g_pFenwirth->beginSpecialEffect(e.argument.i);
}

void air(Frog&, const Entry& e) {
  if (const int* r = arg<int>(e)) VRBEnemyBase::SpecialCtrlSetAir(r[0], r[1]);
}

void seatSwing(Frog&, const Entry& e) {
  // The argument must point to four ints, where air and seatPos need two; a null argument leaves
  // the seat as it is.
  if (const int* r = arg<int>(e)) VRBEnemyBase::SpecialCtrlSetSeatSwing(r[0], r[1], r[2], r[3]);
}

void seatPos(Frog&, const Entry& e) {
  if (const int* r = arg<int>(e)) VRBEnemyBase::SpecialCtrlSetSeatPos(r[0], r[1]);
}

using T = VRBOptionTiming;
// clang-format off
const VRBOptionCommandRow<Frog> kFrogCommands[] = {
    {T::EVERY_FRAME, nullptr},              // 0
    {T::EVERY_FRAME, &approach},            // 1 (no set uses it)
    {T::EVERY_FRAME, &jumpOntoBoat},        // 2
    {T::EVERY_FRAME, &moveToWater},         // 3
    {T::STEP_START, &jumpStart},            // 4 (no set uses it)
    {T::EVERY_FRAME, &blowPlayers},         // 5: frame 40 or 0 by sequence
    {T::EVERY_FRAME, &blowLeft},            // 6: frame 34
    {T::EVERY_FRAME, &blowRight},           // 7: frame 34
    {T::EVERY_FRAME, &swarm},               // 8
    {T::EVERY_FRAME, &tongue},              // 9
    {T::EVERY_FRAME, &waitSights},          // 10
    {T::PASSES_FRAME, &viewOffset},         // 11
    {T::PASSES_FRAME, &viewOffsetReset},    // 12
    {T::STEP_START, &jumpHold},             // 13
    {T::EVERY_FRAME, &jumpTakeOff},         // 14
    {T::EVERY_FRAME, &jumpArcOn},           // 15
    {T::EVERY_FRAME, &advanceUnderWater},   // 16 (no set uses it)
    {T::PASSES_FRAME, &phaseGoal},          // 17: during the first loop
    {T::STEP_START, &baseIndex},            // 18
    {T::STEP_START, &gravityOn},            // 19
    {T::STEP_START, &kidnapRow},            // 20
    {T::EVERY_FRAME, &struggle},            // 21
    {T::STEP_START, &kidnapRow},            // 22
    {T::STEP_START, &kidnapRow},            // 23
    {T::STEP_START, &kidnapRow},            // 24
    {T::STEP_START, &kidnapRow},            // 25
    {T::STEP_START, &kidnapRow},            // 26
    {T::STEP_START, &kidnapRow},            // 27
    {T::STEP_START, &kidnapRow},            // 28
    {T::EVERY_FRAME, &tongueDetach},        // 29
    {T::EVERY_FRAME, &drift},               // 30: every frame for f < 0, else at f
    {T::EVERY_FRAME, &hold},                // 31
    {T::STEP_START, &subPhase},             // 32
    {T::PASSES_FRAME, &vrbOptionStream<Frog>},  // 33
    {T::PASSES_FRAME, &cue},                // 34
    {T::PASSES_FRAME, &shake},              // 35 (no set uses it)
    {T::PASSES_FRAME, &swallow},            // 36
    {T::PASSES_FRAME, &release},            // 37
    {T::PASSES_FRAME, &gasThrow},           // 38
    {T::PASSES_FRAME, &gasSights},          // 39: once
    {T::EVERY_FRAME, &gasBlast},            // 40: the impact at f
    {T::EVERY_FRAME, &gasWait},             // 41
    {T::EVERY_FRAME, nullptr},              // 42
    {T::PASSES_FRAME, &setPiece},           // 43
    {T::PASSES_FRAME, &setPieceAt},         // 44
    {T::EVERY_FRAME, nullptr},              // 45
    {T::EVERY_FRAME, nullptr},              // 46
    {T::PASSES_FRAME, &air},                // 47
    {T::PASSES_FRAME, &seatSwing},          // 48
    {T::PASSES_FRAME, &seatPos},            // 49
};
// clang-format on
static_assert(std::size(kFrogCommands) == 50, "a row per command 0 to 49");

// A template: ebProcessMotionFunc copies it and replaces the probe radius and the blend with the
// frog's own values, so changing those two here has no effect there.
constexpr SSurfaceAlignRow kDeckAlign = {10, 4, 3, 13, SSurfaceAlignRow::SUM_AVERAGE, 0.1f, -1, false};

}  // namespace frogboss::option

namespace fo = frogboss::option;

// Null once the bottle's task has ended, so callers have to test the result each time.
TObjOsoGasbombe* TEnemyBossFrog::gasbombe() const { return fo::bottle(m_ulGasbombeHandle); }

// A row's place in kFrogCommands is its command number, so unused numbers need their empty rows.
// The assertion guards the count, not the order.
void TEnemyBossFrog::ebProcessAnimOptionDataFunc(const SAnimOptionData* record) {
  vrbRunOptionCommand(*this, fo::kFrogCommands, record);
}

void TEnemyBossFrog::ebProcessSequenceFunc() {
  const int p = phase();
  // Only in these phases does the frog keep turning on its own; in the others its facing comes
  // from the commands. The SEQ_SHOW01 exception keeps it still during that sequence of the last
  // phase.
  const bool turn = p == PHASE_APPEAR || p == PHASE_FROG || (p == PHASE_LAST && so().getCurrentSequence() != frogboss::SEQ_SHOW01);
  if (turn) directToPlayerPos(fo::kTurnStep);
}

void TEnemyBossFrog::ebSetSequenceFunc(int& sequence, int& step) {
  VRBEnemySOModule& body = so();
  const int current = body.getCurrentSequence();
  // Nothing has been played yet, so there is no last frame to hold and the requested sequence goes
  // through unchanged.
  if (current < 0) return;
  if (sequence == body.getDefaultSequence(0)) {
    // The frog never falls back to its wait by itself: it stays on the last
    // frame of what it played until the phase machine or a hit picks on.
    sequence = current;
    step = body.getCurrentSequenceAnimation();
    ixo::Animation* anim = body.getAnimation(body.getCurrentAnimation());
    if (anim != nullptr && anim->_playMode == ixo::Animation::PLAY_ONCE) {
      // For an end frame of 120 the pose freezes at 119. The animation and the body's own frame
      // are both set so that they agree, and speed 0 keeps it there. Looping animations are left
      // running.
      const float last = anim->_endFrame - 1.0f;
      anim->setCurrentFrame(last);
      anim->_speed = 0.0f;
      body.m_current.frame = last;
    }
    m_bSequenceFinished = true;
  }
  // Applies whenever a sequence is set while SEQ_DAMAGE_ALL01 is current, even if the hold above
  // kept it. The frog is sent 100 units below its base point and the seat is placed to match the
  // phase.
  if (current == frogboss::SEQ_DAMAGE_ALL01) {
    move().m_vMove = fo::basePoint(*this) - move().m_vPos + _sVector3d{0, -100, 0};
    setSeatPosByPhase();
  }
}

void TEnemyBossFrog::ebProcessMotionFunc() {
  // Off the ground there is no fresh hit normal to lean on, so the body keeps the pose of its
  // animation.
  if (!m_bGroundAlign || !move().m_bOnGround || m_Modules.m_pCheckModule == nullptr) return;
  ov::_sTree* body = so().getTree(0);
  if (body == nullptr) return;
  const _sMatrix34& w = body->mtxBase;
  // The body's front is its negative z axis; the length 10 drops out in the normalising. front and
  // up are copied before the call, which matters because w is the very matrix it writes to.
  const _sVector3d front = fo::unitOrZero(fo::rotate(w, {0, 0, -10}));
  const _sVector3d up = {w.m[0][1], w.m[1][1], w.m[2][1]};
  SSurfaceAlignRow row = fo::kDeckAlign;
  row.probeRadius = m_fProbeDistance;
  // With smoothing off the blend is 0, whatever m_fNormalBlend holds.
  row.blend = m_bAlignSmoothing ? m_fNormalBlend : 0.0f;
  vrbAlignToSurface(row, {move().m_vPos, front, up, move().m_GroundHit.nrm}, *m_Modules.m_pCheckModule, &body->mtxBase);
}
