// The spider boss's option commands: one row per command number with its
// timing. They wait out an attack's sights, fly the jump at the screen and
// hold the boss there, strike, stage the deaths (the fall of the first
// fight, the river of the mushroom spider), throw the minions, and play the
// sounds, set pieces, shakes, seat and air of its sequences.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "audio/frontend/vrb_audio.h"
#include "audio/frontend/vrb_sound.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/EnemyOptionCommand.h"
#include "game/enemy/boss/EnemyBossSpiderLocal.h"
#include "game/enemy/group/EnemyGroupFactories.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraGame.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/Rotation.h"
#include "game/stage/Direction.h"
#include "game/stage/StageManager.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace spiderboss::option {

using S = TEnemyBossSpider;
using Entry = SAnimOptionData;

constexpr float kArmStandoff = 5.0f;
constexpr float fThresholdDist = 90.0f;  // the arm strikes nearer the camera than this
constexpr u32 kArmTimeUpCue = 0x475104;
constexpr float fEndFrame = 10.0f;              // the take-off's last frame
constexpr _sVector3d kJumpEnd = {0, -10, -40};  // in camera space
constexpr float kJumpRise = 100.0f;
constexpr float kJumpRiseLast = 300.0f;
constexpr _sVector3d kJumpFall = {0, 150, 0};
constexpr float kReleasePull = 0.1f;
constexpr float kLandingRaise = 10.0f;
constexpr int kLandingWait = 119;  // frames in the step before a landing need not be on the ground
constexpr const char* kPelvis = "j_pelvis";
constexpr float kPelvisRaise = 1000.0f;
constexpr s32 kWaterMask = 0x1000;
constexpr s32 kLandMask = 0x100;
constexpr float kRiverPushSide = 1.5f;
constexpr float kRiverPushUp = 5.0f;
constexpr int kRiverLandingFrames = 10;
constexpr int kRiverSplashPiece = 10;
constexpr u32 kRiverSplashCue = 0x9463A0A;
constexpr float kSinking = 1.0f;
constexpr float kThrowSlide = 2.0f;
constexpr float kThrowFrame = 65.0f;
constexpr float kDeathSlowSpeed = 5.0f, kDeathFastSpeed = 75.0f, kDeathSpeedFrames = 180.0f;
constexpr int kDeathFallEvent = 41, kDeathEndEvent = 42;
constexpr s32 kLandingShakeFrames = 30;
constexpr float kLandingShakeStep = 20.0f;
constexpr _sVector3d kLandingShake = {1.1f, 4.6f, 3.2f};

// The strike of each attack: the sequence's hit frame and attack type.
struct StrikeRow {
  int first, last;  // sequences
  float frame;
  s32 type;
};
constexpr StrikeRow kStrikes[] = {
    // first                    last                       frame type
    {BOSS_SPIDER_SEQ_ATTACK_ARM, BOSS_SPIDER_SEQ_ATTACK_ARM, 21.0f, 2},
    {BOSS_SPIDER_SEQ_ATTACK_BODY, BOSS_SPIDER_SEQ_ATTACK_JUMP, 15.0f, 1},
    {BOSS_SPIDER_SEQ_ATTACK_JUMP_STAGE5, BOSS_SPIDER_SEQ_ATTACK_JUMP_STAGE5, 5.0f, 1},
};
constexpr StrikeRow kStrikeOther = {-1, -1, 0.0f, 2};

_sVector3d translation(const _sMatrix34& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

_sVector3d rotate(const _sMatrix34& m, const _sVector3d& v) {
  return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
          m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

const _sMatrix34& view() {
  const _sMatrix34* m = gEnemyManager_getViewMatrix();
  return m != nullptr ? *m : _sMatrix34::unit;
}
const _sMatrix34& viewInv() {
  const _sMatrix34* m = gEnemyManager_getViewMatrixInv();
  return m != nullptr ? *m : _sMatrix34::unit;
}
_sVector3d camPos() {
  const _sVector3d* c = gEnemyManager_getCamPos();
  return c != nullptr ? *c : _sVector3d::zero;
}

// The camera's orientation turned by -90 degrees about its own x axis: the
// boss's back faces into the screen, its head up the screen. No translation.
_sMatrix34 facingScreen() {
  const _sMatrix34& c = viewInv();
  _sMatrix34 m = _sMatrix34::unit;
  for (int r = 0; r < 3; ++r) {
    m.m[r][0] = c.m[r][0];
    m.m[r][1] = -c.m[r][2];
    m.m[r][2] = c.m[r][1];
  }
  return m;
}

// The boss placed at p with the rotation of r; the move step leaves it there
// (and off the ground) this frame.
void place(S& s, _sMatrix34 r, const _sVector3d& p) {
  r.m[0][3] = p.x;
  r.m[1][3] = p.y;
  r.m[2][3] = p.z;
  s.so().setWorldMatrix(&r);
  s.move().m_vPos = p;
  s.move().m_bSkipOnce = true;
}

bool firstFrame(S& s) { return s.so().getFramesInStep() == 0; }
void advance(S& s) { s.so().m_bAdvanceNow = true; }
void holdLastFrame(S& s) { s.so().m_bHoldAtEnd = true; }

template <class T>
const T* record(const Entry& e) {
  return static_cast<const T*>(e.argument.p);
}

// The ground or water below a point: its height, false when nothing is hit.
bool heightBelow(const _sVector3d& from, s32 mask, float* y) {
  if (vrbGetCollisionV(from, mask) == 0) return false;
  *y = vrbGetColliPosRef()->y;
  return true;
}

// ---- the attack waits -----------------------------------------------------

void armWait(S& s, const Entry&) {
  if (!s.m_bTimeUpSeen) return;
  s.m_fStandoff = kArmStandoff;
  const float distance = s.getDistToCamera();
  s.setRequestFrameSpeed(s.m_fWalkBaseSpeed, distance - s.m_fStandoff);
  if (!s.m_bTimeUpSoundPlayed) {
    vrbAudio_request_add_base(kArmTimeUpCue, 0, false);
    s.m_bTimeUpSoundPlayed = true;
  }
  if (distance < fThresholdDist) {
    advance(s);
    s.m_bTimeUpSeen = false;
  }
}

void bodyWait(S& s, const Entry&) {
  if (!s.m_bTimeUpSeen) return;
  s.m_bTimeUpSoundPlayed = true;
  VRBEnemySOModule& so = s.so();
  if (const SSequence* seq = so.m_current.record) so.setSequenceAnimation(seq->stepNum - 1);
  so.setOffsetMatrix(&_sMatrix34::unit);
  s.m_bTimeUpSeen = false;
}

void sideWait(S& s, const Entry&) {
  if (!s.m_bTimeUpSeen) return;
  g_dbgConsole.printf("timeup in bodyr\n");
  if (s.m_Modules.m_PhaseModule.isInEvent()) {
    s.m_Modules.setEventResult(false);
    s.m_Modules.endEvent();
  }
  s.so().clearStack();
  s.so().setSequenceForce(BOSS_SPIDER_SEQ_WALK_FORWARD_A, -1, 0);
  s.m_bTimeUpSeen = false;
}

// ---- the jump -------------------------------------------------------------

void jumpFlight(S& s, bool landing) {
  VRBEnemySOModule& so = s.so();
  if (landing && firstFrame(s)) holdLastFrame(s);
  ++s.m_iJumpFrame;
  _sVector3d end;
  s.getPlayerPos(&end, &kJumpEnd, false);
  // A jump of no frames has arrived.
  float t = s.m_iJumpFrames > 0 ? static_cast<float>(s.m_iJumpFrame) / static_cast<float>(s.m_iJumpFrames) : 1.0f;
  if (landing && (t > 1.0f || s.m_iJumpFrames <= 0)) advance(s);
  t = std::clamp(t, 0.0f, 1.0f);
  const float h = t - 0.5f;
  const float u = 4.0f * h * h * h + 0.5f;
  const _sVector3d rise = {0, s.variant() == S::VARIANT_STAGE5_LAST ? kJumpRiseLast : kJumpRise, 0};
  _sVector3d bezier;
  VRBEnemyBase::getBezierPos(&bezier, &s.m_vJumpStart, &end, u, &rise, &kJumpFall);
  const _sVector3d at = s.move().m_vPos;
  const _sVector3d p = at + (bezier - at) * u;
  const _sMatrix34 turned = facingScreen();
  _sMatrix34 current = _sMatrix34::unit;
  if (const _sMatrix34* w = so.getWorldMatrix(0)) current = *w;
  _sMatrix34 r;
  SlerpMatrixN(&r, &turned, &current, u * u * u * u * u);
  place(s, r, p);
}

void jumpStart(S& s, const Entry&) {
  if (firstFrame(s)) {
    s.m_vJumpStart = s.move().m_vPos;
    s.m_iJumpFrame = 0;
    VRBEnemySightModule& sights = s.m_Modules.m_SightModule;
    if (s.variant() == S::VARIANT_STAGE5_LAST) {
      s.m_vTarget = s.move().m_vPos;
      if (!sights.isValid()) s.m_iJumpFrames = S::s_iJumpFrameNumber;
    } else {
      s.m_iJumpFrames = std::max(sights.getCounterToTimeUp(), S::s_iJumpFrameNumber);
      sights.setCounterToTimeUp(s.m_iJumpFrames);
    }
  }
  jumpFlight(s, false);
}

void jumpOn(S& s, const Entry&) { jumpFlight(s, true); }

// Held at the offset from the ride vehicle it had in camera space when the
// hold began, its belly to the screen.
void holdAtScreen(S& s) {
  if (g_pVehicle == nullptr) return;
  if (firstFrame(s)) {
    s.m_Modules.m_CameraModule.resetPriority();
    s.m_vJumpStart = rotate(view(), s.move().m_vPos - g_pVehicle->m_vPos);
  }
  place(s, facingScreen(), g_pVehicle->m_vPos + rotate(viewInv(), s.m_vJumpStart));
}

void hold(S& s, const Entry&) { holdAtScreen(s); }

void holdUntil(S& s, const Entry& e) {
  if (s.so().getCurrentFrame() < e.frame) holdAtScreen(s);
}

void release(S& s, const Entry& e) {
  VRBEnemySOModule& so = s.so();
  if (so.isCurrentFrame(e.frame)) {
    if (const _sMatrix34* w = so.getWorldMatrix(0)) {
      _sVector3d angles;
      acpGetRotYXZ(w, angles);
      _sMatrix34 m = _sMatrix34::unit;
      const float c = std::cos(angles.y), n = std::sin(angles.y);
      m.m[0][0] = c, m.m[0][2] = n, m.m[2][0] = -n, m.m[2][2] = c;
      const _sVector3d at = s.move().m_vPos;
      m.m[0][3] = at.x, m.m[1][3] = at.y, m.m[2][3] = at.z;
      so.setWorldMatrix(&m);
    }
  }
  if (so.getCurrentFrame() < e.frame) return;
  s.move().m_vMove += (s.m_vTarget - s.move().m_vPos) * kReleasePull;
  const _sVector3d cam = camPos();
  s.directToPos(&cam, S::kTurnStep);
}

void takeOff(S& s, const Entry&) {
  if (firstFrame(s)) s.m_Modules.m_CameraModule.setBoneIDByName(kPelvis);
  if (s.so().getCurrentFrame() > fEndFrame) advance(s);
}

// ---- the strike -----------------------------------------------------------

const StrikeRow& strikeOf(int sequence) {
  for (const StrikeRow& row : kStrikes) {
    if (sequence >= row.first && sequence <= row.last) return row;
  }
  return kStrikeOther;
}

void strike(S& s, const Entry&) {
  const StrikeRow& row = strikeOf(s.so().getCurrentSequence());
  if (!s.so().isCurrentFrame(row.frame)) return;
  VRBEnemyAttackModule& attack = s.m_Modules.m_AttackModule;
  attack.beginAttack();
  attack.hitAttack(static_cast<VRBEnemyAttackModule::ATTACK_TYPE>(row.type), VRBEnemyAttackModule::POSTYPE_SCREEN,
                   _sVector3d::zero, 0.0f);
}

void finishSpeed(S& s, const Entry&) {
  s.so().requestFrameSpeed(1.0f, s.so().getCurrentSequence());
  s.m_bFrameSpeedSkip = true;
}

// ---- the first fight's death --------------------------------------------------

void vehicleSpeed(float speed) {
  if (g_pVehicle != nullptr) g_pVehicle->setTgtSpeed(speed, kDeathSpeedFrames);
}

void deathStart(S&, const Entry&) {
  vehicleSpeed(kDeathSlowSpeed);
  test_request_osq("karidowen.osq", -1, 0, 0, false);
}

void deathFall(S&, const Entry&) { new_DirectionStageEvent(kDeathFallEvent); }

void deathEnd(S&, const Entry&) {
  vehicleSpeed(kDeathFastSpeed);
  new_DirectionStageEvent(kDeathEndEvent);
  if (g_pStageManager != nullptr) g_pStageManager->course_change(1);
}

// Down from a hit in the air: once on the ground (or after 120 frames over
// it) and with the animation done, the camera shakes with the impact.
void landing(S& s, const Entry&) {
  VRBEnemySOModule& so = s.so();
  if (firstFrame(s)) holdLastFrame(s);
  const VRBEnemyCollisionCheckModule* check = s.m_Modules.m_pCheckModule;
  if (check == nullptr) return;
  const _sVector3d at = s.move().m_vPos;
  if (check->getCollisionV({at.x, at.y + kLandingRaise, at.z}) == 0) return;
  const bool down = at.y <= vrbGetColliPosRef()->y || so.getFramesInStep() > kLandingWait;
  if (!down || !so.isCurrentAnimStop()) return;
  advance(s);
  set_CameraGameShakeWave(kLandingShakeFrames, kLandingShakeStep, kLandingShake);
  test_request_osq("karijumpdown.osq", -1, 0, 0, false);
}

// ---- sounds, set pieces, shakes -----------------------------------------------

void setPieceBelowPelvis(S& s, const Entry& e) {
  if (g_pFenwirth == nullptr) return;
  const _sMatrix34* pelvis = s.so().getNodeWorldMatrix(kPelvis);
  if (pelvis == nullptr) return;
  const _sVector3d from = translation(*pelvis) + _sVector3d{0, kPelvisRaise, 0};
  if (vrbGetCollisionV(from, kWaterMask) != 0) g_pFenwirth->beginSpecialEffectP(e.argument.i, *vrbGetColliPosRef());
}

void setPieceAt(S& s, int piece) {
  if (g_pFenwirth != nullptr) g_pFenwirth->beginSpecialEffectP(piece, s.move().m_vPos);
}
void setPiece9(S& s, const Entry&) { setPieceAt(s, 9); }
void setPiece10(S& s, const Entry&) { setPieceAt(s, 10); }
void setPiece11(S& s, const Entry&) { setPieceAt(s, 11); }

void shake(S&, const Entry& e) {
  if (const SBossSpiderCamShake* r = record<SBossSpiderCamShake>(e)) {
    set_CameraGameShakeWave(static_cast<s32>(r->frames), r->step, r->amplitude);
  }
}

void terminateLater(S& s, const Entry& e) {
  VRBEnemyLifeModule& life = s.m_Modules.m_LifeModule;
  life.m_bLifetime = true;
  life.m_iLifetime = e.argument.i;
  holdLastFrame(s);
}

// ---- the river ------------------------------------------------------------------

void riverFall(S& s, const Entry&) {
  VRBEnemySOModule& so = s.so();
  VRBEnemyMoveModule& move = s.move();
  if (firstFrame(s)) {
    const _sVector3d left = so.getVecLeft();
    move.m_vMove += _sVector3d{left.x * kRiverPushSide, kRiverPushUp, left.z * kRiverPushSide};
    holdLastFrame(s);
    s.m_Modules.m_LifeModule.m_fLife = 0.0f;
  } else if (const _sMatrix34* pelvis = so.getNodeWorldMatrix(kPelvis)) {
    const _sVector3d p = translation(*pelvis);
    float water = 0.0f;
    if (!heightBelow(p + _sVector3d{0, kPelvisRaise, 0}, kWaterMask, &water) || water <= p.y) {
      move.m_vMove += move.m_Fall.m_vVelocity;
    } else {
      advance(s);
    }
  }
  if (!s.m_bWallLandingDone && so.getFramesInStep() > kRiverLandingFrames && move.m_bOnGround) {
    s.m_bWallLandingDone = true;
    setPieceAt(s, kRiverSplashPiece);
    vrbAudio_request_add_base(kRiverSplashCue, 0, false);
    s.keepSeatSwing(VRBEnemyBase::SpecialCtrlSetSeatSwing(8, 0, 1, 0));
  }
}

void sinking(S& s, const Entry&) {
  VRBEnemyMoveModule& move = s.move();
  move.m_bGroundCollision = false;
  move.m_vMove += s.so().getVecLeft() + _sVector3d{0, -kSinking, 0};
}

void holdLast(S& s, const Entry&) { holdLastFrame(s); }

// ---- the minions and the phases ---------------------------------------------------

// The boss slides forward on the land until the frame of the throw; then
// every waiting minion flies at the riders.
void minionThrow(S& s, const Entry& e) {
  VRBEnemySOModule& so = s.so();
  if (so.isCurrentFrame(e.frame)) {
    int ip[3] = {12, 0, 0};
    float fp[4] = {};
    EnemySpiderCommand(ip, fp);
    return;
  }
  if (so.getCurrentFrame() >= e.frame) return;
  VRBEnemyMoveModule& move = s.move();
  const _sVector3d front = so.getVecFront();
  _sVector3d v = {move.m_vMove.x + kThrowSlide * front.x, 0.0f, move.m_vMove.z + kThrowSlide * front.z};
  // Over the land the slide brings the boss down onto it (never up by its
  // height above it).
  float land = 0.0f;
  if (heightBelow(move.m_vPos, kLandMask, &land)) v.y = land - move.m_vPos.y;
  move.m_vMove += v;
}

void phaseEnd(S& s, const Entry& e) {
  if (s.phase() == e.argument.i) s.setNextPhase();
}

void sightRequest(S& s, const Entry&) {
  if (s.m_Modules.m_PhaseModule.getEventCount() == 0) s.m_bSightRequest = true;
}

void groundSnap(S& s, const Entry& e) { s.move().m_bStickToGround = e.argument.i != 0; }

// ---- the cabinet ------------------------------------------------------------------

void seatPos(S&, const Entry& e) {
  if (const s32* r = record<s32>(e)) VRBEnemyBase::SpecialCtrlSetSeatPos(r[0], r[1]);
}
void seatSwing(S& s, const Entry& e) {
  if (const SBossSpiderSeatParam* r = record<SBossSpiderSeatParam>(e)) {
    s.keepSeatSwing(VRBEnemyBase::SpecialCtrlSetSeatSwing(r->type, r->a, r->b, r->c));
  }
}
void air(S&, const Entry& e) {
  if (const SBossSpiderAirParam* r = record<SBossSpiderAirParam>(e)) VRBEnemyBase::SpecialCtrlSetAir(r->id, r->length);
}

using T = VRBOptionTiming;
// clang-format off
constexpr VRBOptionCommandRow<S> kCommands[] = {
    {T::EVERY_FRAME, nullptr},                // 0
    {T::EVERY_FRAME, &armWait},               // 1
    {T::EVERY_FRAME, &bodyWait},              // 2
    {T::EVERY_FRAME, &sideWait},              // 3
    {T::EVERY_FRAME, &jumpStart},             // 4: set up on the step's first frame
    {T::EVERY_FRAME, &jumpOn},                // 5
    {T::EVERY_FRAME, &hold},                  // 6
    {T::EVERY_FRAME, &holdUntil},             // 7: before f
    {T::EVERY_FRAME, &release},               // 8: at f, then from f
    {T::EVERY_FRAME, &strike},                // 9: at the sequence's hit frame
    {T::EVERY_FRAME, &finishSpeed},           // 10
    {T::STEP_START, &deathStart},             // 11
    {T::STEP_START, &deathFall},              // 12
    {T::STEP_START, &deathEnd},               // 13
    {T::EVERY_FRAME, nullptr},                // 14
    {T::EVERY_FRAME, &takeOff},               // 15
    {T::EVERY_FRAME, &landing},               // 16
    {T::EVERY_FRAME, &landing},               // 17
    {T::PASSES_FRAME, &vrbOptionStream<S>},   // 18: the stream's index
    {T::PASSES_FRAME, &vrbOptionCueFlat<S>},  // 19: the cue
    {T::PASSES_FRAME, &setPieceBelowPelvis},  // 20: the set piece
    {T::PASSES_FRAME, &setPiece9},            // 21
    {T::PASSES_FRAME, &setPiece10},           // 22
    {T::PASSES_FRAME, &setPiece11},           // 23
    {T::PASSES_FRAME, &shake},                // 24
    {T::EVERY_FRAME, nullptr},                // 25
    {T::PASSES_FRAME, &terminateLater},       // 26: after a frames
    {T::EVERY_FRAME, &riverFall},             // 27
    {T::EVERY_FRAME, &sinking},               // 28
    {T::STEP_START, &holdLast},               // 29
    {T::EVERY_FRAME, &minionThrow},           // 30: slides before f, throws at f
    {T::STEP_START, &phaseEnd},               // 31: a the phase
    {T::STEP_START, &sightRequest},           // 32
    {T::PASSES_FRAME, &groundSnap},           // 33: a on or off
    {T::PASSES_FRAME, &seatPos},              // 34
    {T::PASSES_FRAME, &seatSwing},            // 35
    {T::PASSES_FRAME, &air},                  // 36
};
// clang-format on
static_assert(std::size(kCommands) == 37, "a row per command 0 to 36");

}  // namespace spiderboss::option

void TEnemyBossSpider::ebProcessAnimOptionDataFunc(const SAnimOptionData* entry) {
  vrbRunOptionCommand(*this, spiderboss::option::kCommands, entry);
}
