// The frog's construction, its per-frame hooks before and around the
// behaviour (attack limits, splash throttle, sounds, the water surface),
// and its living states: settling, hops, the wait and the leap attack with
// its hit, hold and slide.
#include "game/enemy/group/EnemyFrog.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "audio/frontend/vrb_audio.h"
#include "engine/math/Random.h"
#include "engine/runtime/scene/Tree.h"
#include "game/collision/CollisionData.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/CollisionType.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemyGroupMember.h"
#include "game/layout/Fenwirth.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameLoop.h"

using ov::_sRandom;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

// Rays with this mask stop on land or water, while kMaskLand ignores water. The hop code casts
// both along one line and takes the height between the two hits as the depth of the water.
constexpr s32 kMaskLandWater = vrbColli::KIND_LAND | vrbColli::KIND_WATER;  // 0x1100
constexpr s32 kMaskLand = vrbColli::KIND_LAND;                              // 0x100
constexpr const char* kInterestBone = "j_chest";  // the joint of the collision row
constexpr float kBodyRadius = 5.0f;
// The counter drops by one per frame before it is tested, so two splashes are at least 19 frames
// apart.
constexpr int kSplashWait = 19;
constexpr int kSplashPiece = 3;
constexpr float kHopLength = 15.0f;
constexpr float kHopArc = 10.0f;
constexpr float kHopFrames = 20.0f;
constexpr float kShallowWater = 10.0f;
constexpr float kNoRowNear = 70.0f;
constexpr int kNoRowLeapBase = 60;
constexpr int kLeapMin = 35;
constexpr int kLeapMax = 100;
constexpr float kLastFrogSlowdown = 1.9f;
constexpr float kLeapDepth = 15.0f;  // units in front of the camera
constexpr float kHitBelow = 300.0f;  // pixels below the leap's target
constexpr int kHoldFrames = 14;
constexpr int kSlideFrames = 59;
constexpr float kSlideFall = 0.17f;
constexpr int kFadeFrom = 20;
constexpr float kFadeFrames = 40.0f;
constexpr long kTurnStep = 1820;  // 10 degrees of the 65536 of a turn
// Half a turn is the largest angle there can be between two headings, so a step of this size
// covers any turn in one call.
constexpr long kTurnAtOnce = 0x8000;
constexpr int kIdleCallEvery = 50;
constexpr int kThumpGap = 9;

constexpr u32 kSplashCue = 0xFF230C;
constexpr u32 kThumpCue = 0xFF2808;
constexpr u32 kIdleCue = 0xFF400E;
constexpr u32 kAttackCue = 0xFF4002;
constexpr u32 kScreenHitCue = 0x04131805;
constexpr int kHitCode = 0xFF4802;

// The air blast of the seat side the air position picks.
constexpr int kAirBlast[3] = {5, 6, 7};

float range(float lo, float hi) { return lo + _sRandom::getRandMT_F32() * (hi - lo); }

float length(const _sVector3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

void TEnemyFrog::cue(u32 code, const _sVector3d& at) { vrbAudio_request3d_add_base(code, 0, at, false, false); }

_sVector3d TEnemyFrog::cameraPos() {
  const acpCamera* camera = gEnemyManager_getCam();
  return camera != nullptr ? camera->vPosition : _sVector3d::zero;
}

// A word of zero means that the ray met nothing, so callers test for zero before they ask for the
// material.
bool TEnemyFrog::isWater(int word) { return (word & vrbColli::MAT_MASK) == vrbColli::MAT_WATER; }

_sVector3d TEnemyFrog::lifted(const _sVector3d& p, float dy) { return {p.x, p.y + dy, p.z}; }

TEnemyFrog::TEnemyFrog(const _sMatrix34& matrix, const VRBEnemyOptionData* option, int variant)
    : VRBEnemySpecies(EnemyFrogData) {
  m_Body.init();
  init(matrix, option, variant);
}

void TEnemyFrog::init(const _sMatrix34& matrix, const VRBEnemyOptionData* option, int variant) {
  vrbGetCollisionSearchInit();
  // A null option, or one of another type, gives null here, and the frog then runs without a
  // parameter row.
  const auto* frogOption = dynamic_cast<const SOptionData*>(option);
  // The factories pass 0 to 3; anything else from elsewhere is a plain frog.
  m_iVariant = variant >= VARIANT_PLAIN && variant <= VARIANT_MACHINEGUN ? variant : VARIANT_PLAIN;
  initModel(matrix);
  // STATE_APPEAR casts its ray down from this point and leaves the frog here if the ray meets
  // nothing.
  m_vSpawnPos = m_Modules.m_MoveModule.m_vPos;
  VRBEnemyCameraModule& camera = m_Modules.m_CameraModule;
  camera.resetPriority();
  camera.setBoneIDByName(kInterestBone);
  camera.m_bUseBone = true;
  initOptions(frogOption);
  m_bWaterCheck = true;
  attachProcs();

  m_iFrame = m_iStateTime = m_iThumpFrame = 0;
  m_iState = STATE_APPEAR;
  m_vSplashPos = _sVector3d::zero;
  m_bSplash = false;
  m_iSplashWait = 0;
  // This value is both the length of the last frog's extra wait and the mark that it is still
  // unused: aiWait() sets it to -1 once it has been spent.
  m_iLastFrogWait = 60;
  m_bLastFrog = false;
  m_iGroupParam = -1;
  // The index is checked only here. groupParam() tests just for a negative value before it indexes
  // the table, so nothing out of range may be stored in m_iGroupParam.
  if (frogOption != nullptr && frogOption->iGroupParam >= 0 && frogOption->iGroupParam < kFrogGroupParamNum) {
    m_iGroupParam = frogOption->iGroupParam;
  }
  m_iLeapTimeBase = groupParam() != nullptr ? groupParam()->iLeapBase : kNoRowLeapBase;
  m_iLeapTime = m_iLeapTimeBase;

  // The states work out the height themselves from ground rays and flight formulas, so gravity
  // must not pull on the same position.
  m_Modules.m_MoveModule.setEnableGravity(false);
  m_Modules.m_BodyModule.initSphere(kBodyRadius);
  m_iFooting = FOOT_NONE;
  m_Modules.m_SOModule.setDefaultSequence(0, SEQ_WAIT);
  m_vDestination = _sVector3d::zero;
  setGroupID(m_iVariant);
  // The death hook picks the death sequence itself; the framework's model
  // step would put its default death sequence over it.
  setBeginDeathCtrlBit(DEATH_SKIP_MODEL);
  // The plain frog's rule is Unlimited, which ebProcessPrevFunc() skips, so its limit is set once
  // here. The oar and machine-gun limits are set again as the game runs.
  if (m_iVariant == VARIANT_PLAIN) setMaxInAttackNum(2);
  setCameraPrio(variantRow().cameraPriority);
}

// One code answers for the whole run of items between the two bounds, so the test depends on the
// order of the module's enum. Other items get -1.
int TEnemyFrog::getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) {
  return item >= VRBEnemySoundModule::SE_HIT_NODAMAGE && item <= VRBEnemySoundModule::SE_SIGHT_BREAK_LAST ? kHitCode
                                                                                                          : -1;
}

bool TEnemyFrog::bothPlayers() const { return IsPlayerInGame(0) && IsPlayerInGame(1); }

float TEnemyFrog::nearDistance() const { return groupParam() != nullptr ? groupParam()->fNear : kNoRowNear; }

// Both clocks advance before the behaviour runs, so a state entered with time 0 sees 1 at its next
// behaviour step. All the frame limits in the states count from there.
void TEnemyFrog::ebProcessPrevFunc() {
  ++m_iFrame;
  ++m_iStateTime;
  switch (variantRow().rule) {
    case EFrogAttackRule::Oar:
      if (gEnemyManager_canInAttack(this)) {
        // The row's limit counts only with both players in the game. One player, or a frog without
        // a row, gives a limit of 1.
        setMaxInAttackNum(bothPlayers() && groupParam() != nullptr ? groupParam()->iOarAttackLimit : 1);
      }
      break;
    case EFrogAttackRule::MachineGun:
      setMaxInAttackNum(bothPlayers() ? 3 : 2);
      break;
    case EFrogAttackRule::Unlimited:
      break;
  }
  if (m_iSplashWait > 0) --m_iSplashWait;
  // A request made while the counter runs is kept, not dropped. It is shown when the counter
  // reaches zero, at the point of the latest askSplash(), since each request overwrites the one
  // before.
  if (m_bSplash && m_iSplashWait <= 0) {
    if (g_pFenwirth != nullptr) g_pFenwirth->beginSpecialEffectP(kSplashPiece, m_vSplashPos);
    cue(kSplashCue, m_vSplashPos);
    m_iSplashWait = kSplashWait;
    m_bSplash = false;
  }
}

// With dive set, the footing becomes water and no blast follows. Without it the footing is left
// alone, and air position 0, 1 or 2 picks blast 5, 6 or 7; any other position gives none. A frog
// in STATE_WAIT asks for no splash either way.
void TEnemyFrog::shiftDiveFunc(bool dive) {
  const _sVector3d& at = m_Modules.m_MoveModule.m_vPos;
  if (m_iState != STATE_WAIT) askSplash(at);
  if (dive) {
    m_iFooting = FOOT_WATER;
    return;
  }
  const int side = gEnemyManager_getAirPos(at);
  if (side >= 0 && side < 3) SpecialCtrlSetAir(kAirBlast[side]);
}

// The wait is drawn when a hopping frog comes near enough. Oar frogs get 30 to 79 frames with one
// player; machine-gun frogs get 10 to 39 with two players and 10 to 49 otherwise. The function is
// static, so it checks the variant itself before it indexes the table.
int TEnemyFrog::getAttackWait(int variant) {
  const EFrogAttackRule rule =
      variant >= VARIANT_PLAIN && variant <= VARIANT_MACHINEGUN ? kFrogVariants[variant].rule : EFrogAttackRule::Unlimited;
  const bool both = IsPlayerInGame(0) && IsPlayerInGame(1);
  switch (rule) {
    case EFrogAttackRule::Oar: {
      if (!both) return static_cast<int>(_sRandom::getRandMT_U32() % 50u) + 30;
      // With two players, half of the draws give 10 to 24 frames and clear the shared count of
      // immediate waits.
      if ((_sRandom::getRandMT_U32() & 1u) != 0) {
        s_r_f = 0;
        return static_cast<int>(_sRandom::getRandMT_U32() % 15u) + 10;
      }
      // The first draw on this side raises the count to 1 and returns 0, an immediate leap. A
      // second in a row raises it to 2, gives 25 to 34 frames and clears it, so two immediate
      // waits never follow each other, even across different frogs.
      if (++s_r_f < 2) return 0;
      s_r_f = 0;
      return static_cast<int>(_sRandom::getRandMT_U32() % 10u) + 25;
    }
    case EFrogAttackRule::MachineGun:
      return static_cast<int>(_sRandom::getRandMT_U32() % (both ? 30u : 40u)) + 10;
    case EFrogAttackRule::Unlimited:
      break;
  }
  return 50;
}

// ---------------------------------------------------------------------------
// Helpers of the states.

int TEnemyFrog::groundIdle() const {
  if (variantRow().band == EFrogLeapBand::NoLeap) return SEQ_WAIT_02;
  // An even draw gives SEQ_WAIT_02 and an odd one SEQ_WAIT_03, the only idle that idleThump()
  // sounds on.
  return _sRandom::getRandMT_U32() % 10u % 2u == 0 ? SEQ_WAIT_02 : SEQ_WAIT_03;
}

// On a miss the function returns 0 and leaves *hit unwritten, so callers must test the word before
// they read the point. Without a check module each ray counts as a miss.
int TEnemyFrog::groundRay(const _sVector3d& from, const _sVector3d& to, s32 mask, _sVector3d* hit) const {
  VRBEnemyCollisionCheckModule* check = m_Modules.m_pCheckModule;
  if (check == nullptr) return 0;
  // The mask belongs to the check module, not to this ray, so it is put back right after the
  // query. Otherwise later checks through the module would run with the frog's mask.
  const s32 saved = check->m_iType;
  check->m_iType = mask;
  // The end point goes first and the start second, the reverse of this function's own order.
  const int word = check->getCollisionL(to, from);
  check->m_iType = saved;
  // The position call takes no argument that names a query, so it has to be read before another
  // ray is cast.
  if (word != 0) *hit = nlGetColliPos();
  return word;
}

// Only the translation column is written, so the model keeps its rotation. Without a model the
// move position still changes.
void TEnemyFrog::snap(const _sVector3d& p) {
  m_Modules.m_MoveModule.m_vPos = p;
  if (m_bModel && m_Modules.m_SOModule.getTreeNum() > 0) {
    _sMatrix34& world = *m_Modules.m_SOModule.getWorldMatrix(0);
    world.m[0][3] = p.x;
    world.m[1][3] = p.y;
    world.m[2][3] = p.z;
  }
}

// The push is cleared as it is taken, so it cannot be applied twice, and a caller that fails to
// add the result loses it. The skip flag is set because the caller writes the position itself.
_sVector3d TEnemyFrog::takePush() {
  VRBEnemyBodyCollisionModule& body = m_Modules.m_BodyModule;
  const _sVector3d push{body.m_vecCorrect.x, body.m_vecCorrect.y, body.m_vecCorrect.z};
  body.m_vecLastCorrect = body.m_vecCorrect;
  body.m_vecCorrect = {0, 0, 0};
  m_Modules.m_MoveModule.m_bSkipOnce = true;
  return push;
}

void TEnemyFrog::faceToward(const _sVector3d& p, const _sVector3d& toward) {
  if (!m_bModel || m_Modules.m_SOModule.getTreeNum() <= 0) return;
  // The angle is measured from an unrotated frame at p, so it is an absolute heading and does not
  // depend on how the model stands now.
  _sMatrix34 frame = _sMatrix34::unit;
  frame.m[0][3] = p.x;
  frame.m[1][3] = p.y;
  frame.m[2][3] = p.z;
  // A full turn is 65536 units, so 32768 units make pi radians; a difference of 16384 gives pi/2.
  const float yaw = static_cast<float>(getAngleDiff(&frame, &toward)) * std::numbers::pi_v<float> / 32768.0f;
  // The matrix is built anew from the yaw, which drops any pitch or roll, and the model turns at
  // once instead of by a limited step.
  _sMatrix34 world = vrbGroupRotationYXZ(0, yaw, 0);
  world.m[0][3] = p.x;
  world.m[1][3] = p.y;
  world.m[2][3] = p.z;
  *m_Modules.m_SOModule.getWorldMatrix(0) = world;
}

void TEnemyFrog::fade(float opacity) {
  ov::_sTree* tree = m_Modules.m_SOModule.getTree(0);
  if (tree == nullptr) return;
  tree->enableForcedAlpha(true);
  tree->setTransparency(opacity);
}

// ---------------------------------------------------------------------------
// The behaviour.

void TEnemyFrog::idleThump() {
  const VRBEnemySOModule& so = m_Modules.m_SOModule;
  if (so.getCurrentSequence() != SEQ_WAIT_03 || so.getCurrentAnimation() < 0) return;
  // At slow playback the truncated frame can stay at 30 for several updates. The gap makes that
  // one thump, yet leaves room for the second one at frame 50.
  if (m_iFrame - m_iThumpFrame <= kThumpGap) return;
  const int frame = static_cast<int>(so.getCurrentFrame());
  if (frame != 30 && frame != 50) return;
  cue(kThumpCue, m_Modules.m_MoveModule.m_vPos);
  m_iThumpFrame = m_iFrame;
}

// This hook decides: it changes states, sequences and sounds. The flight paths between those
// decisions are computed in ebProcessMotionFunc() from the points and times stored here.
void TEnemyFrog::ebProcessAIFunc() {
  idleThump();
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  switch (m_iState) {
    case STATE_APPEAR: {
      directToPlayerPos(kTurnAtOnce);
      _sVector3d hit;
      // The ray starts at the spawn point and reaches 10000 units down, so a frog spawned in the
      // air is set on the first land or water below it.
      const int word = groundRay(m_vSpawnPos, lifted(m_vSpawnPos, -10000.0f), kMaskLandWater, &hit);
      snap(word != 0 ? hit : m_vSpawnPos);
      if (word != 0 && isWater(word)) {
        so.requestSequence(SEQ_WAIT, -1);
        m_iFooting = FOOT_WATER;
      } else {
        so.requestSequence(groundIdle(), -1);
        m_iFooting = FOOT_GROUND;
      }
      m_iHopDelay = 0;
      // A row without hops goes straight to the wait. m_iAttackWait is still 0 there, because only
      // aiHopAim() draws it, so a plain frog leaps as soon as it is let through.
      setStateNow(variantRow().hops ? STATE_HOP_AIM : STATE_WAIT);
      break;
    }
    case STATE_WAIT:
      aiWait();
      break;
    case STATE_LEAP:
      aiLeap();
      break;
    // This state lasts a single behaviour step, so the sound is played once for each hit.
    case STATE_HIT:
      cue(kScreenHitCue, m_Modules.m_MoveModule.m_vPos);
      setStateNow(STATE_HIT_HOLD);
      break;
    case STATE_HIT_HOLD:
      // The leap stretched the playback speed to its own length, so it has to be put back for the
      // hit sequence.
      so.setFrameSpeed(1.0f);
      if (m_iStateTime > kHoldFrames) {
        // The attack opened in startLeap() stays open through the leap, the hit and the hold, and
        // is closed here before the slide.
        m_Modules.m_AttackModule.endAttack();
        m_Modules.m_CameraModule.resetPriority();
        if (m_bGroundLeap == 0) {
          so.clearStack();
          so.requestSequence(SEQ_ATTACK_03, -1);
        }
        setStateNow(STATE_HIT_SLIDE);
      }
      break;
    case STATE_HIT_SLIDE:
      // Only a frog that leapt from water has a slide sequence to play. One from the ground keeps
      // its last sequence, almost frozen by the tiny speed.
      so.setFrameSpeed(m_bGroundLeap == 0 ? 1.0f : 0.001f);
      if (m_iStateTime > kSlideFrames) {
        setTerminate(true);
        setStateNow(STATE_END);
      }
      break;
    case STATE_HOP_AIM:
      aiHopAim();
      break;
    case STATE_HOP_TAKEOFF:
      aiHopTakeoff();
      break;
    case STATE_HOP:
      aiHop();
      break;
    case STATE_DEATH_THROW:
      aiThrow();
      break;
    case STATE_DEATH_TUMBLE:
      aiTumble();
      break;
    case STATE_DEATH_FLING:
      aiFling();
      break;
    case STATE_DEATH_FLIGHT:
      aiFlight();
      break;
    case STATE_DEATH_FALL:
      aiFall();
      break;
    default:
      break;
  }
}

void TEnemyFrog::aiWait() {
  if (m_iFrame % 3 == 0) directToPlayerPos(kTurnStep);
  if (m_iFrame % kIdleCallEvery == 0) cue(kIdleCue, m_Modules.m_MoveModule.m_vPos);
  if (variantRow().band == EFrogLeapBand::NoLeap) return;
  // While the manager refuses, the clock is held at zero, so the full attack wait starts only once
  // an attack is allowed.
  if (variantRow().asksManager && !gEnemyManager_canInAttack(this)) {
    m_iStateTime = 0;
    return;
  }
  if (m_iStateTime < m_iAttackWait) return;
  const SFrogGroupParam* row = groupParam();
  // Under rule 1, a frog whose wait is over but who is the last of its variant waits another 60
  // frames, once. The -1 stops a second round, and m_bLastFrog slows the leap that follows.
  if (row != nullptr && m_iLastFrogWait >= 0 && row->iLastFrogRule == 1 &&
      gEnemyManager_getEnemyNumAlive(kKind, m_iVariant) == 1) {
    m_iStateTime = 0;
    m_iAttackWait = m_iLastFrogWait;
    m_iLastFrogWait = -1;
    m_bLastFrog = true;
    return;
  }
  startLeap();
}

void TEnemyFrog::startLeap() {
  const acpCamera* camera = gEnemyManager_getCam();
  const float depthRange = camera != nullptr ? camera->m_fFar - camera->m_fNear : 0.0f;
  m_vLeapStart = m_Modules.m_MoveModule.m_vPos;
  const float w = getDrawSizeX();
  const float h = getDrawSizeY();

  // The band in hundredths of the width.
  float lo = 10, hi = 90;
  EFrogLeapBand band = variantRow().band;
  // The alternating band needs both players and a start from water. In any other case the frog
  // aims anywhere in the 10 to 90 band and leaves the shared side untouched.
  if (band == EFrogLeapBand::Alternating && !(bothPlayers() && m_iFooting == FOOT_WATER)) band = EFrogLeapBand::Any;
  bool left = false;
  if (band == EFrogLeapBand::Alternating) {
    // The first such leap draws its side. After that the stored side is reversed: 1 (left) leads
    // to a right leap, which stores -1, and that leads to a left one.
    if (s_rr_f == 0) {
      left = (_sRandom::getRandMT_U32() & 1u) != 0;
    } else {
      left = s_rr_f == -1;
    }
    s_rr_f = left ? 1 : -1;
  } else if (band == EFrogLeapBand::Outer) {
    left = (_sRandom::getRandMT_U32() & 1u) != 0;
  }
  if (band == EFrogLeapBand::Alternating || band == EFrogLeapBand::Outer) {
    lo = left ? 10.0f : 70.0f;
    hi = left ? 30.0f : 90.0f;
  }
  // The bounds are percentages of the width: on a view 640 wide, the left band of 10 to 30 gives x
  // from 64 to 192.
  m_vLeapScreen.x = range(lo, hi) * w / 100.0f;
  if (m_iFooting == FOOT_WATER) {
    m_vLeapScreen.y = range(-10.0f, 20.0f) * h / 100.0f;
    m_fArcHeight = 15.0f;
  } else {
    m_vLeapScreen.y = range(-20.0f, 20.0f) * h / 100.0f;
    m_fArcHeight = 12.0f;
  }
  // Without a camera depth the point sits on the camera's near plane.
  m_vLeapScreen.z = depthRange > 0.0f ? kLeapDepth / depthRange : 0.0f;
  // This fixes the target in the world as the camera stands at take-off. motionLeap() works it out
  // again from the screen point for leaps that follow the view.
  getUnProject(&m_vLeapTarget, &m_vLeapScreen, &_sMatrix34::unit);

  // The draw adds -5 to +4 frames, so a base of 60 gives 55 to 64.
  int leap = static_cast<int>(_sRandom::getRandMT_U32() % 10u) - 5 + m_iLeapTimeBase;
  if (m_bLastFrog) leap = static_cast<int>(static_cast<float>(leap) * kLastFrogSlowdown);
  // A slowed leap of 64 frames becomes 121 and is cut to 100. The lower bound also keeps the time
  // above zero, which matters because aiLeap() and motionLeap() divide by it.
  m_iLeapTime = std::clamp(leap, kLeapMin, kLeapMax);

  m_Modules.m_AttackModule.beginAttack();
  setStateNow(STATE_LEAP);
  VRBEnemyCameraModule& interest = m_Modules.m_CameraModule;
  interest.setPriority(3);
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  if (m_iFooting == FOOT_WATER) {
    so.requestSequence(SEQ_ATTACK_00, -1);
    // A negative lift in the row means that the interest offset stays as it was.
    if (variantRow().waterLift >= 0.0f) interest.m_vOffset = {0, variantRow().waterLift, 0};
    m_bGroundLeap = 0;
  } else {
    so.requestSequence(SEQ_ATTACK_10, -1);
    if (variantRow().groundLift >= 0.0f) interest.m_vOffset = {0, variantRow().groundLift, 0};
    m_bGroundLeap = 1;
  }
  cue(kAttackCue, m_vLeapStart);
  // The footing may change only after the branches above have read it; set earlier, it would turn
  // each leap into a ground leap.
  m_iFooting = FOOT_AIR;
}

void TEnemyFrog::aiLeap() {
  const float frames = m_bGroundLeap != 0 ? 40.0f : 60.0f;
  // The speed fits 40 or 60 sequence frames into the leap time. A leap from water that lasts 100
  // frames plays at 0.6.
  m_Modules.m_SOModule.setFrameSpeed(frames / static_cast<float>(m_iLeapTime));
  if (m_iStateTime < m_iLeapTime) return;
  const _sVector3d point{m_vLeapScreen.x, m_vLeapScreen.y + kHitBelow, m_vLeapScreen.z};
  m_Modules.m_AttackModule.hitAttack(VRBEnemyAttackModule::ATTACK_TYPE(0), VRBEnemyAttackModule::POSTYPE_SCREEN,
                                     point, 0);
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  so.clearStack();
  so.requestSequence(m_bGroundLeap != 0 ? SEQ_ATTACK_04C : SEQ_ATTACK_02, -1);
  setStateNow(STATE_HIT);
  m_Modules.m_CameraModule.resetPriority();
}

void TEnemyFrog::aiHopAim() {
  const bool other = variantRow().band == EFrogLeapBand::NoLeap;
  const _sVector3d& pos = m_Modules.m_MoveModule.m_vPos;
  if (other) {
    faceToward(pos, m_vDestination);
  } else {
    directToPlayerPos(kTurnStep);
  }
  if (m_iFrame % kIdleCallEvery == 0) cue(kIdleCue, pos);
  // A refused frog keeps turning and calling but does not hop, and it does not reach the distance
  // test that would start its wait.
  if (variantRow().asksManager && !gEnemyManager_canInAttack(this)) return;
  m_fMoveTime = kHopFrames;
  m_vHopStart = pos;
  const _sVector3d goal = other ? m_vDestination : cameraPos();
  const _sVector3d d{goal.x - m_vHopStart.x, goal.y - m_vHopStart.y, goal.z - m_vHopStart.z};
  const float len = length(d);
  // Only frogs that hunt the camera stop here. An other frog has no near distance and goes on
  // toward its destination.
  if (!other && len <= nearDistance()) {
    m_iAttackWait = getAttackWait(m_iVariant);
    setStateNow(STATE_WAIT);
    return;
  }
  // No direction, no hop: the frog stands until it has one.
  if (!(len > 0.0f)) return;
  // This scales the direction to a hop of 15 units: with the goal 60 away, s is 0.25 and the hop
  // covers a quarter of the way.
  const float s = kHopLength / len;
  m_vHopEnd = {m_vHopStart.x + d.x * s, m_vHopStart.y + d.y * s, m_vHopStart.z + d.z * s};
  m_fArcHeight = kHopArc;
  // Only other frogs pause for 0 to 79 frames before take-off. The rest keep the delay of 0 set in
  // STATE_APPEAR.
  if (other) m_iHopDelay = static_cast<int>(_sRandom::getRandMT_U32() % 80u);
  cue(kIdleCue, m_vHopStart);
  setStateNow(STATE_HOP_TAKEOFF);
}

void TEnemyFrog::aiHopTakeoff() {
  if (m_iStateTime < m_iHopDelay) return;
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  // The start is read again because rideWater() may have moved the frog with the surface during
  // the delay.
  m_vHopStart = m_Modules.m_MoveModule.m_vPos;
  _sVector3d hit;
  // The end point was placed on the line to the goal and may lie above or below the surface, so
  // the ray starts 1000 units over it.
  const int word = groundRay(lifted(m_vHopEnd, 1000.0f), lifted(m_vHopEnd, -1000.0f), kMaskLandWater, &hit);
  if (word != 0) {
    m_vHopEnd = hit;
    so.enqueueSequence(isWater(word) ? SEQ_WAIT : groundIdle());
  }
  so.requestSequence(SEQ_JUMP_01, -1);
  // The splash depends on the footing before take-off, so it must be asked for before the footing
  // becomes air.
  if (m_iFooting == FOOT_WATER) askSplash(m_vHopStart);
  m_iFooting = FOOT_AIR;
  setStateNow(STATE_HOP);
  aiHop();
}

void TEnemyFrog::aiHop() {
  // The path reaches its end at time 20, and the landing follows at 21.
  if (static_cast<float>(m_iStateTime) <= m_fMoveTime) return;
  const _sVector3d& pos = m_Modules.m_MoveModule.m_vPos;
  const _sVector3d from = lifted(pos, 10.0f);
  const _sVector3d to = lifted(pos, -1000.0f);
  _sVector3d hit;
  const int word = groundRay(from, to, kMaskLandWater, &hit);
  if (word != 0 && isWater(word)) {
    m_iFooting = FOOT_WATER;
    _sVector3d land;
    // Water up to 10 units deep counts as ground. With the surface at 12 and the bed at 4 the
    // depth is 8, so the frog gets a ground idle and makes no splash.
    if (groundRay(from, to, kMaskLand, &land) != 0 && hit.y - land.y <= kShallowWater) m_iFooting = FOOT_GROUND;
  } else if (word != 0) {
    m_iFooting = FOOT_GROUND;
  }
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  if (m_iFooting == FOOT_GROUND) {
    so.requestSequence(groundIdle(), -1);
  } else {
    so.requestSequence(SEQ_WAIT, -1);
    askSplash(pos);
  }
  cue(kThumpCue, pos);
  // Aiming again after each landing chains the hops, until aiHopAim() finds the camera near enough
  // or an other frog has no direction left.
  setStateNow(STATE_HOP_AIM);
}

// ---------------------------------------------------------------------------
// Placement.

void TEnemyFrog::rideWater(float lift) {
  const _sVector3d& pos = m_Modules.m_MoveModule.m_vPos;
  _sVector3d hit;
  const int word = groundRay(lifted(pos, lift), lifted(pos, -1000.0f), kMaskLandWater, &hit);
  // The frog is moved only if the ray meets water. Over land it keeps its position, so this can
  // run whatever the footing is.
  if (word != 0 && isWater(word)) snap(hit);
}

void TEnemyFrog::ebProcessMotionFunc() {
  switch (m_iState) {
    case STATE_WAIT:
      // A waiting frog follows the surface every third frame, and the ray starts just 2 units
      // above it; the hop states do so each frame from 10 units.
      if (m_iFrame % 3 == 0) rideWater(2.0f);
      break;
    case STATE_LEAP:
      motionLeap();
      break;
    case STATE_HIT:
    case STATE_HIT_HOLD:
    case STATE_HIT_SLIDE:
      motionHit();
      break;
    case STATE_HOP_AIM:
    case STATE_HOP_TAKEOFF:
      rideWater(10.0f);
      break;
    case STATE_HOP:
      motionHop();
      break;
    case STATE_DEATH_TUMBLE:
      motionTumble();
      break;
    case STATE_DEATH_FLIGHT:
      motionFlight();
      break;
    default:
      break;
  }
  // The point is taken after the state has placed the frog, so it holds this step's position.
  m_bCheckPointOnce = true;
  m_vCheckPoint = m_Modules.m_MoveModule.m_vPos;
}

void TEnemyFrog::motionLeap() {
  const _sVector3d push = takePush();
  // The push is added to the stored start, so it goes on shifting the path in later frames.
  m_vLeapStart = {m_vLeapStart.x + push.x, m_vLeapStart.y + push.y, m_vLeapStart.z + push.z};
  const float t = static_cast<float>(m_iStateTime) / static_cast<float>(m_iLeapTime);
  _sVector3d target = m_vLeapTarget;
  // Leaps from water, and rows that follow the view, aim at the same screen point as the camera
  // moves. Other ground leaps fly to the point fixed at take-off.
  if (variantRow().followsView || m_bGroundLeap == 0) getUnProject(&target, &m_vLeapScreen, &_sMatrix34::unit);
  target = {target.x + push.x, target.y + push.y, target.z + push.z};
  // This runs from -1 to 1, so 1 - arc * arc is 0 at both ends and 1 halfway. At t = 0.25 it is
  // 0.75, which lifts a leap from water by 11.25 of its 15 units.
  const float arc = 2.0f * t - 1.0f;
  const _sVector3d p{m_vLeapStart.x + (target.x - m_vLeapStart.x) * t,
                     m_vLeapStart.y + (target.y - m_vLeapStart.y) * t + m_fArcHeight * (1.0f - arc * arc),
                     m_vLeapStart.z + (target.z - m_vLeapStart.z) * t};
  m_Modules.m_MoveModule.m_vPos = p;
  const _sVector3d eye = cameraPos();
  // The camera is taken at the frog's own height, so only the heading changes. The call also
  // writes the model's translation, which is why snap() is not needed here.
  faceToward(p, {eye.x, p.y, eye.z});
}

void TEnemyFrog::motionHit() {
  const _sVector3d push = takePush();
  _sVector3d& pos = m_Modules.m_MoveModule.m_vPos;
  snap({pos.x + push.x, pos.y + push.y - kSlideFall, pos.z + push.z});
  // The clock restarts with each state and the hold ends at 15, so fading begins only in the
  // slide. Opacity is 0.5 at time 40 and 0.025 at 59, just before the frog is removed.
  if (m_iStateTime > kFadeFrom) fade(1.0f - static_cast<float>(m_iStateTime - kFadeFrom) / kFadeFrames);
}

void TEnemyFrog::motionHop() {
  const _sVector3d push = takePush();
  m_vHopStart = {m_vHopStart.x + push.x, m_vHopStart.y + push.y, m_vHopStart.z + push.z};
  // Both ends take the push, so the hop moves as a whole and keeps its direction and length.
  m_vHopEnd = {m_vHopEnd.x + push.x, m_vHopEnd.y + push.y, m_vHopEnd.z + push.z};
  const _sVector3d from = lifted(m_vHopEnd, 10.0f);
  const _sVector3d to = lifted(m_vHopEnd, -1000.0f);
  _sVector3d hit;
  const int word = groundRay(from, to, kMaskLandWater, &hit);
  if (word != 0) {
    const _sVector3d water = hit;
    m_vHopEnd = hit;
    _sVector3d land;
    // This is the same depth test as in aiHop(), so a hop into shallow water ends on the bed and
    // the landing then counts it as ground.
    if (isWater(word) && groundRay(from, to, kMaskLand, &land) != 0 && water.y - land.y <= kShallowWater) {
      m_vHopEnd = land;
    }
  }
  const float t = static_cast<float>(m_iStateTime) / m_fMoveTime;
  snap({m_vHopStart.x + (m_vHopEnd.x - m_vHopStart.x) * t, m_vHopStart.y + (m_vHopEnd.y - m_vHopStart.y) * t,
        m_vHopStart.z + (m_vHopEnd.z - m_vHopStart.z) * t});
}
