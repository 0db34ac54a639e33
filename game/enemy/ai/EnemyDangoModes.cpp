// The dango's modes: entry, gathering, the approach and the strike, the
// damage reactions and the burst at death.
#include <cmath>

#include "audio/frontend/vrb_audio.h"
#include "engine/math/Random.h"
#include "engine/runtime/scene/Node.h"
#include "engine/runtime/scene/Tree.h"
#include "game/enemy/ai/EnemyDango.h"
#include "game/layout/Fenwirth.h"
#include "game/object/ObjDecoration.h"
#include "game/object/ObjLookAtTarget.h"
#include "game/object/ObjSound.h"
#include "game/presentation/CameraGame.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

using Dango = TEnemyDango;

constexpr float kPiDangoModes = 3.14159265358979f;
constexpr float kFlingSpeed = 30;          // entry: toward the goal
constexpr float kEntryWait = 0.5f;         // entry: in view after this
constexpr float kStickPress = -100;        // gather: body-local press on a slope
constexpr float kStrikeTime = 0.2f;        // attack: clinging
constexpr float kStrikeAgain = 0.5f;       // approach: after a strike
constexpr float kGiveUpTime = 5;           // approach: slow and far
constexpr float kGiveUpSpeed = 50;
// Points before the camera have a negative camera-space z, so a body at -120 is farther than "far"
// and one at -60 is nearer. A positive push along the camera's z therefore brings the dango
// closer.
constexpr float kFarDepth = -100;          // camera-space depth of "far"
constexpr float kLowHeight = 10;           // low push: |dy| below
constexpr float kLowSpeedSq = 300;         // low push: squared speed below
constexpr float kWhiteKnockedCap = 150;    // approach: white just after a knock-back
constexpr float kKnockedCapTime = 0.3f;
constexpr float kSqueezeEffect = 300;      // approach: squeeze push x 60 above
constexpr float kBounceEffect = 40;        // approach: velocity change above
constexpr int kEffectWait = 20;
constexpr int kSetPieceGround = 18;        // "mn_hit_gndisopoda01.fnr"
constexpr int kSetPieceEachOther = 19;     // "mn_hit_eachisopoda01.fnr"
constexpr float kScreenX = 680, kScreenY = 384;
constexpr const char* kDeathLayout = "ny_dead_isopoda01.fnr";

float rnd() { return ov::_sRandom::getRandMT_F32(); }
float len(const _sVector3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

_sMatrix34 translation(const _sVector3d& p) {
  _sMatrix34 m = _sMatrix34::unit;
  vrbAiSetPos(m, p);
  return m;
}
_sMatrix34 cameraToWorld() { return vrbAiWorldFromCamera(_sMatrix34::unit); }
// The rotation of m times v.
_sVector3d rotate(const _sMatrix34& m, const _sVector3d& v) {
  const auto& r = m.m;
  return {r[0][0] * v.x + r[0][1] * v.y + r[0][2] * v.z, r[1][0] * v.x + r[1][1] * v.y + r[1][2] * v.z,
          r[2][0] * v.x + r[2][1] * v.y + r[2][2] * v.z};
}
void moveLocalZ(_sMatrix34& m, float dz) {
  vrbAiSetPos(m, {m.m[0][3] + m.m[0][2] * dz, m.m[1][3] + m.m[1][2] * dz, m.m[2][3] + m.m[2][2] * dz});
}
// The test also keeps a resting body out of the division: with a positive cap, a speed of zero is
// left alone.
void limitSpeed(_sVector3d& v, float cap) {
  const float s = len(v);
  if (s > cap) v = v * (cap / s);
}
void setPiece(int n, const _sVector3d& at) {
  if (g_pFenwirth != nullptr) g_pFenwirth->beginSpecialEffectP(n, at);
}

// The burst: {node, model index, radius, offset along the bone's y, model offset}.
struct SegmentRow {
  const char* node;
  int modelIndex;
  float radius;
  float offset;
  _sVector3d modelOffset;
};
constexpr SegmentRow kSegments[] = {
    {"i_pelvis_mass_01", 0, 5.0f, 2.0f, {0, 0, 0}},  {"i_spine_7_mass_02", 1, 6.0f, 4.0f, {0, 0, 0}},
    {"i_spine_6_mass_03", 2, 6.0f, 4.0f, {0, 2, 0}}, {"i_spine_5_mass_04", 2, 6.0f, 4.0f, {0, 2, 0}},
    {"i_spine_4_mass_05", 2, 6.0f, 4.0f, {0, 2, 0}}, {"i_spine_3_mass_06", 2, 6.0f, 4.0f, {0, 2, 0}},
    {"i_spine_2_mass_07", 2, 6.0f, 4.0f, {0, 2, 0}}, {"i_spine_1", 2, 6.0f, 4.0f, {0, 2, 0}},
};

// The approach's pushes while touching, by variety: the push for the mode
// time, depth and player count; 0 for none.
float contactPush(const Dango& d, float pcz, bool both, bool inView) {
  // The mode time is not just the time since the mode began: beginDamageFunc sets it back to zero
  // when it knocks a white ball away, so for that variety the limits count from the knock-back.
  const float time = d.m_fAIModeTime;
  const float w = Dango::s_fAttackWindPow;
  switch (d.m_iVariety) {
    case 0: return time > (both ? 0.8f : 1.0f) && pcz < kFarDepth ? w : 0.0f;
    case 1: return pcz < -60 ? w : 0.0f;
    case Dango::VARIETY_WHITE:
      // A white dango gets no push here until more than 3 seconds after a knock-back, and then
      // only in view. The tests on the previous mode work because beginDamageFunc writes
      // AIMODE_KNOCKBACK there without changing the current mode.
      if (!(time > 3 && inView && d.m_iAIModePrev == Dango::AIMODE_KNOCKBACK)) return 0.0f;
      if (both) return pcz < kFarDepth ? Dango::s_fAttackWindPow_C : 0.8f * w;
      return pcz < kFarDepth ? 0.8f * w : 0.2f * w;
    default: return time > 1 && pcz < kFarDepth ? w : 0.0f;
  }
}
float lowPush(const Dango& d, bool both) {
  if (d.m_iVariety != Dango::VARIETY_WHITE) return Dango::s_fAttackWindPow;
  if (!(d.m_fAIModeTime > 3)) return 0.0f;
  return both ? 0.5f * Dango::s_fAttackWindPow_C : 0.1f * Dango::s_fAttackWindPow;
}
float speedCap(const Dango& d) {
  if (d.isWhite()) {
    if (d.m_fAIModeTime <= kKnockedCapTime && d.m_iAIModePrev == Dango::AIMODE_KNOCKBACK) return kWhiteKnockedCap;
    return Dango::s_fAttackWindMaxV_C;
  }
  if (d.m_iVariety == 1) return Dango::s_fAttackWindMaxV_B;
  if (d.m_iVariety == Dango::VARIETY_STAGE5) return Dango::s_fAttackWindMaxV_E;
  return Dango::s_fAttackWindMaxV_A;
}
// Whether damage is ignored while far; -1: the variety leaves it as it is.
int immuneWhileFar(const Dango& d, float pcz, bool both) {
  // The answer is a bool widened to 1 or 0, with -1 kept apart for "do not touch". For variety 0
  // with both players, depth -120 at 0.3 seconds gives 1, and at 0.5 seconds gives 0, which lets
  // damage in again. With one player the depth plays no part and only the time counts.
  const float time = d.m_fAIModeTime;
  const bool far = pcz <= kFarDepth;
  switch (d.m_iVariety) {
    case 0: return both ? far && time <= 0.4f : time <= 0.1f;
    case Dango::VARIETY_WHITE:
      if (d.m_iAIModePrev != Dango::AIMODE_KNOCKBACK) return -1;
      return both ? far && time <= 0.4f : time <= 0.2f;
    case Dango::VARIETY_STAGE5: return both ? far && time <= 0.8f : time <= 0.4f;
    default: return -1;
  }
}

}  // namespace

// Takes a snapshot of position, goal, the way between them and the camera-space position. The goal
// comes from m_mtxTarget, so a mode that picks a new target must do so before calling this, and
// the values go stale once the body is moved.
TEnemyDango::Frame TEnemyDango::look() const {
  Frame f;
  f.p = vrbAiPos(m_Core.m_matWorld);
  f.t = vrbAiGoalInWorld(m_mtxTarget);
  f.d = f.t - f.p;
  f.pc = vrbAiPos(vrbAiCameraSpace(translation(f.p)));
  return f;
}

bool TEnemyDango::bothPlayers() const { return IsPlayerInGame(0) && IsPlayerInGame(1); }

// Only the rotation of the camera matrix is used, so the camera's position does not leak into the
// velocity. Positive w drives toward the camera and negative w away from it.
void TEnemyDango::pushAlongCamera(float w) { m_Core.m_vVelocity += rotate(cameraToWorld(), {0, 0, w}); }

void TEnemyDango::faceCamera(float rate) { m_Core.setLookAt(vrbAiCameraPos(), {0, 0, 1}, {0, 1, 0}, rate, 0.0f); }

float TEnemyDango::reachLength() const {
  if (m_iVariety == 1 || m_iVariety == VARIETY_WHITE) return s_fGatherLength_B;
  if (m_iVariety == VARIETY_STAGE5) return s_fGatherLength_E;
  return s_fGatherLength_A;
}

void TEnemyDango::procAiModeEntry() {
  if (m_bAIModeJustChange) {
    // The target has to be set before look() runs below, since the fling direction is taken from
    // it.
    m_mtxTarget = translation({4 * rnd() - 2, 0, 0});
    m_Core.m_vAccelWorld = _sVector3d::zero;
    m_Core.m_vVelocity = _sVector3d::zero;
    m_Core.m_vGravity.y = isWhite() ? s_fAttackAeYC : s_fAttackAeY;
    m_Core.m_vVelocity = getVecNormalize(look().d) * kFlingSpeed;
  } else {
    gimicMarumari(true);
  }
  const _sVector3d p = vrbAiPos(m_Core.m_matWorld);
  // Both tests must hold: a dango that is in view early keeps curling until the wait is over, and
  // one that is late stays in this mode until it is seen. If it is a ball by then, startApproach
  // skips the jump and it just rolls on.
  if (isInScreen(&p, 0, 0, -1, 0) && m_fAIModeTime > kEntryWait) m_iAIMode = AIMODE_TOATTACK;
}

void TEnemyDango::procAiModeGather() {
  const bool stage5 = m_iVariety == VARIETY_STAGE5;
  if (m_bAIModeJustChange) {
    m_mtxTarget = translation({4 * rnd() - 2, 0, stage5 ? s_fAttackOffsetDepthE : s_fAttackOffsetDepth});
    // The slot may still hold the rolling sound, which gimicMarumari starts with a life of -1, so
    // it is ended before the gather sound takes its place.
    m_ModeCompanion.end();
    m_ModeCompanion.keep(g_NewObjSound(taskHandle(), &m_Core.m_matWorld, kSoundGather, 1.0f));
  }
  const Frame f = look();
  // gimicMarumari(false) returns false while the dango is still opening, so the crawl below waits
  // for the turning frame. The first frame of the mode is left out altogether.
  if (!m_bAIModeJustChange && gimicMarumari(false)) {
    const float crawl = stage5 ? s_fGatherVelocityE : s_fGatherVelocity;
    _sVector3d& v = m_Core.m_vVelocity;
    _sVector3d hit = f.p, normal = {0, 1, 0};
    if (m_Core.getCollisionV({0, -s_fHightStick, 0}, 0x100, &hit, &normal)) {
      m_Core.setMatDir({0, 1, 0}, normal, 0.1f);
      // The ground point is probed again after the turn toward the slope, so that the lift below
      // is measured in the new pose.
      m_Core.getCollisionV({0, -s_fHightStick, 0}, 0x100, &hit, nullptr);
      const _sVector3d p = vrbAiPos(m_Core.m_matWorld);
      // Keeps the body one radius off the ground. With radius 2 and the ground 1.5 away, it is
      // lifted 0.5 along its own up axis; at 2.6 the rise is -0.6 and it is drawn down.
      const float rise = m_Core.m_fCollisionR - len(p - hit);
      const auto& r = m_Core.m_matWorld.m;
      vrbAiSetPos(m_Core.m_matWorld, {p.x + r[0][1] * rise, p.y + r[1][1] * rise, p.z + r[2][1] * rise});
      // On a slope, gravity is replaced by a press along the body's own down axis, which holds the
      // dango to the surface instead of letting it slide downhill.
      vrbAiCancelGravity(m_Core);
      m_Core.m_vAccelLocal.y += kStickPress;
      // The crawl goes in two pulses a second: at 0.25 seconds the speed is crawl + 0.1, and at
      // 0.5 seconds it falls to 0.1. The small remainder keeps the velocity from reaching zero, so
      // the look-at below still has a direction.
      const float speed = std::fabs(std::sin(2 * kPiDangoModes * m_fAIModeTime)) * crawl + 0.1f;
      v = _sVector3d{r[0][2], r[1][2], r[2][2]} * speed;
      // The dango steers for its target only while an attack slot is free; otherwise it crawls on
      // in its present heading. The target is taken at the body's own height, so it does not tip
      // up or down.
      if (canTakeAttackSlot()) m_Core.setLookAt({f.t.x, p.y, f.t.z}, {0, 0, 1}, {0, 1, 0}, s_fGatherLookAtTrg, 0.0f);
    } else {
      // With no ground in reach, the fall speed is kept and only x and z are set. The whole
      // velocity is normalized first, so a steep fall leaves less sideways speed: (3, -4, 0) gives
      // 0.6 of the crawl speed in x.
      const _sVector3d u = getVecNormalize(v);
      v.x = u.x * crawl;
      v.z = u.z * crawl;
    }
    VRBEnemySoftBody::cancelGravity(m_Msd);
    const _sVector3d p = vrbAiPos(m_Core.m_matWorld);
    m_Core.setLookAt({p.x + v.x, p.y, p.z + v.z}, {0, 0, 1}, {0, 1, 0}, s_fGatherLookAtV, 0.0f);
  }
  const float reach = reachLength();
  if (std::sqrt(f.d.x * f.d.x + f.d.y * f.d.y) < reach && isBall()) m_iAIMode = AIMODE_PROVOKE;
  if (m_bAIModeJustChange) return;
  // Being near enough or having waited long enough is not sufficient: a slot must be free as well,
  // and it is claimed in the same step so that it counts as taken from here on.
  if ((std::sqrt(f.d.x * f.d.x + f.d.z * f.d.z) < reach || m_fAIModeTime > s_fGatherTime) && canTakeAttackSlot()) {
    m_iAIMode = AIMODE_PROVOKE;
    faceCamera(0.7f);
    takeAttackSlot();
  }
  // This way out ignores whether a slot is free. After one second, a dango nearer to the camera
  // than the forced length curls up regardless: with a length of 40, depth -30 passes and -50 does
  // not.
  const float forced = stage5 ? s_fGatherLengthMarumariForcedE : s_fGatherLengthMarumariForced;
  if (m_fAIModeTime > 1 && f.pc.z > -forced) {
    m_iAIMode = AIMODE_PROVOKE;
    faceCamera(0.7f);
    takeAttackSlot();
  }
  if (!stage5 && sequenceIs(Sequence_MOVE) && rammedByBall()) m_iAIMode = AIMODE_PROVOKE;
}

bool TEnemyDango::rammedByBall() {
  // A squeeze on the body settles the answer alone, and the masses are not looked at. The partner
  // may be null, which counts as no ram. The squeeze of one frame times 60 is compared as a speed
  // per second.
  if (m_Core.m_bSqueezed) {
    const TEnemyDango* other = serchTaskIdMach(m_Core.m_iSqueezeTaskID);
    if (other == nullptr || !other->isBall() || !(len(m_Core.m_vSqueeze) * 60 > s_fManmaruLevel)) return false;
    setPiece(kSetPieceEachOther, m_Core.m_vSqueezePos);
    return true;
  }
  for (int i = 0; i < m_Msd.m_iMassNum; ++i) {
    const VrbObjModuleMass* mass = m_Msd.m_pMass[i];
    // The first squeezed mass decides for the whole chain; later ones are not tried, even if this
    // one was pressed by a crawling dango. No effect is shown on this path.
    if (mass == nullptr || !mass->m_bSqueezed) continue;
    const TEnemyDango* other = serchTaskIdMach(mass->m_iSqueezeTaskID);
    return other != nullptr && other->isBall() && len(mass->m_vSqueeze) * 60 > s_fManmaruLevel;
  }
  return false;
}

void TEnemyDango::startApproach() {
  // A dango that is already a ball keeps its target, gravity and speed, and only claims the slot.
  // This is the case after a strike, when flingBack has just given it the velocity it should fly
  // with.
  if (!isBall()) {
    m_mtxTarget = translation(
        {4 * rnd() - 2, 0, m_iVariety == VARIETY_STAGE5 ? s_fAttackOffsetDepthE : s_fAttackOffsetDepth});
    const Frame f = look();
    const float gravity = isWhite() ? s_fAttackAeYC : s_fAttackAeY;
    m_Core.m_vGravity.y = gravity;
    m_Core.m_vAccelWorld = m_Core.m_vAccelLocal = m_Core.m_vVelocity = _sVector3d::zero;
    m_Core.setTrajectoryJump(f.d, s_fAttackOffsetYtop);
    // The jump is computed for the full way to the goal, then its flat speed is halved so that it
    // falls short and the rest is rolled. A white dango also loses its upward speed.
    m_Core.m_vVelocity.x *= 0.5f;
    m_Core.m_vVelocity.z *= 0.5f;
    if (isWhite()) m_Core.m_vVelocity.y = 0;
    for (int i = 0; i < m_Msd.m_iMassNum; ++i) {
      // The masses get the same gravity as the body, so that the chain does not fall at a
      // different rate from its head.
      if (VrbObjModuleMass* m = m_Msd.m_pMass[i]) m->m_vGravity.y = gravity;
    }
    vrbAudio_request3d_add_base(kSoundJump, 0, f.p, false, false);
  }
  takeAttackSlot();
}

void TEnemyDango::procAiModeTOAttack() {
  if (m_bAIModeJustChange) {
    startApproach();
    return;
  }
  // While the dango is still curling, this is false and only the give-up test at the end of the
  // method applies.
  const bool ball = gimicMarumari(true);
  const Frame f = look();
  _sVector3d& v = m_Core.m_vVelocity;
  if (ball) {
    const bool both = bothPlayers();
    const float pcLength = len(f.pc);
    if (m_Core.m_bHitS) {
      if (pcLength < s_fAttackSoundDist) {
        // The shake fades in a straight line with distance: halfway to s_fAttackSoundDist the
        // impulse is scaled by 0.5 * 0.05 = 0.025, and at the full distance it is gone.
        set_CameraGameShakeWave(30, 30, m_Core.m_vImpulse * ((1 - pcLength / s_fAttackSoundDist) * 0.05f));
      }
      // The wait is tested once for both effects, so a squeeze and a hard landing in the same
      // frame can each show. At 60 frames per second, the squeeze threshold of 300 means more than
      // 5 units in one frame.
      if (m_iEffectWait <= 0) {
        if (len(m_Core.m_vSqueeze) * 60 > kSqueezeEffect) {
          setPiece(kSetPieceEachOther, m_Core.m_vSqueezePos);
          m_iEffectWait = kEffectWait;
        }
        if (len(m_Core.m_vImpulse) > kBounceEffect) {
          setPiece(kSetPieceGround, m_Core.m_vContactPos);
          m_iEffectWait = kEffectWait;
        }
      }
    }
    // Out of view, the ball is drawn toward the middle of the screen and also a little away from
    // the camera, where the view is wider.
    if (!isWhite() && !isInScreen(&f.p, 0.0f, -1)) {
      funcGoScreenCenter(s_fScreenCenter);
      pushAlongCamera(-0.3f * s_fScreenCenter);
    }
    // The pushes are given only in contact, so a ball in the air keeps its arc.
    if (touched()) {
      const float push = contactPush(*this, f.pc.z, both, isInScreen(&f.p, -m_Core.m_fCollisionR, -1));
      if (push != 0) pushAlongCamera(push);
      // A ball near the goal's height and slower than about 17.3, the root of 300, gets a second
      // push on top of the first, so that it does not come to rest on the way.
      if (std::fabs(f.d.y) < kLowHeight && v.x * v.x + v.y * v.y + v.z * v.z < kLowSpeedSq) {
        const float low = lowPush(*this, both);
        if (low != 0) pushAlongCamera(low);
      }
    }
    // The cap comes after the pushes above, so they cannot drive the ball past its variety's top
    // speed however many are added.
    limitSpeed(v, speedCap(*this));
    // After a strike the ball is still close to the camera. Without the wait of half a second it
    // would meet the depth test at once and strike again.
    if (f.pc.z >= s_fAttackHitDepth && (m_iAIModePrev != AIMODE_ATTACK || m_fAIModeTime > kStrikeAgain)) {
      m_ModeCompanion.end();
      m_iAIMode = AIMODE_ATTACK;
    }
    const int immune = immuneWhileFar(*this, f.pc.z, both);
    if (immune >= 0) setNoDamageMode(immune != 0);
  }
  // The depth test is the reverse of the one for the strike, so this cannot overwrite an attack
  // chosen above in the same frame.
  if (m_fAIModeTime > kGiveUpTime && len(v) < kGiveUpSpeed && f.pc.z < s_fAttackHitDepth) m_iAIMode = AIMODE_GATHER;
}

void TEnemyDango::funcGoScreenCenter(float power) {
  const _sVector3d p = vrbAiPos(m_Core.m_matWorld);
  // The screen point is taken at the body's own depth, so the pull runs across the view rather
  // than toward or away from the camera. The direction is normalized, so the speed added is the
  // same at any distance.
  const _sVector3d q = vrbAiUnProjectAtDepth(kScreenX, kScreenY, p);
  m_Core.m_vVelocity += getVecNormalize(q - p) * power;
}

void TEnemyDango::strikeOnce(const _sVector3d& pc) {
  m_ModeCompanion.end();
  vrbAudio_request_add_base(kSoundStrike, 0, false);
  // The shift is the depth still missing or overshot: with a hit depth of -20 and the body at -15,
  // it moves -5 along its own z.
  moveLocalZ(m_Core.m_matWorld, s_fAttackHitDepth - pc.z);
  // The pose is stored in camera space after the move, so that the cling can hold the dango at the
  // same place on the screen while the camera moves. It replaces the goal in m_mtxTarget, and
  // startApproach leaves it there for a ball.
  _sMatrix34 pose = vrbAiCameraSpace(m_Core.m_matWorld);
  vrbAiTurnLocal(pose, 1, (0.2f * rnd() - 0.1f) * kPiDangoModes);
  m_mtxTarget = pose;
  m_Msd.setMassVvAll(_sVector3d::zero);
  m_Core.m_vVelocity = _sVector3d::zero;
  VRBEnemyAttackModule& attack = m_Modules.m_AttackModule;
  // The attack opens, hits and closes within this one call, and the call is made only on the first
  // frame of the mode, so each strike lands one hit.
  attack.beginAttack();
  attack.hitAttack(VRBEnemyAttackModule::ATTACK_TYPE(1), VRBEnemyAttackModule::POSTYPE_WORLD,
                   vrbAiPos(m_Core.m_matWorld), 2 * rnd() - 1);
  attack.endAttack();
  takeAttackSlot();
  m_Core.m_fMass = 10;
  m_Core.m_fSqueezeR = 6;
}

void TEnemyDango::flingBack() {
  m_Core.m_vAccelWorld = m_Core.m_vAccelLocal = _sVector3d::zero;
  // In camera axes this is 100 up and 200 away from the viewer, so the dango leaves the screen the
  // same way wherever the camera looks. Varieties other than white get some scatter added.
  _sVector3d v = rotate(cameraToWorld(), {0, 100, -200});
  if (!isWhite()) {
    const float x = 60 * rnd() - 30;
    const float y = 10 * rnd() - 10;
    const float z = 60 * rnd() - 30;
    v += _sVector3d{x, y, z};
  }
  m_Core.m_vVelocity = v;
  vrbAiTurnLocal(m_Core.m_matRot, 0, (0.2f * rnd() - 0.1f) * kPiDangoModes);
  vrbAiTurnLocal(m_Core.m_matRot, 2, (0.2f * rnd() - 0.1f) * kPiDangoModes);
  m_iAIMode = AIMODE_TOATTACK;
}

void TEnemyDango::procAiModeAttack() {
  const Frame f = look();
  // If the dango is off screen on the first frame, it is flung back without a strike. Otherwise it
  // strikes once and clings until the time is up or it leaves the view.
  if (m_fAIModeTime <= kStrikeTime && isInScreen(&f.p, 0.5f * m_Core.m_fCollisionR, -1)) {
    if (m_bAIModeJustChange) strikeOnce(f.pc);
    vrbAiClingToScreen(m_Core, m_mtxTarget);
    return;
  }
  flingBack();
}

void TEnemyDango::beginDamageFunc() {
  if (isNoDamageMode()) return;
  m_Core.m_fCollisionStartLength = 10;
  m_Msd.setPramCollisionStartLength(10);
  const _sVector3d p = vrbAiPos(m_Core.m_matWorld);
  const _sVector3d hit = m_Collision.m_HitResult.pos;
  const _sVector3d dir = getVecNormalize(hit - p);
  _sVector3d sp, sh;
  getProject(&sp, &p, -1, nullptr);
  getProject(&sh, &hit, -1, nullptr);
  // Compares body and hit point on the screen: a body to the right of the hit gives 1 and is
  // knocked to the right, one to the left gives -1.
  const float side = sp.x >= sh.x ? 1.0f : -1.0f;
  const bool both = bothPlayers();
  const _sMatrix34 cam = cameraToWorld();
  _sVector3d& v = m_Core.m_vVelocity;
  VRBEnemyLifeModule& life = m_Modules.m_LifeModule;
  // A change of life stage brings the strong reaction and returns; lesser damage falls through to
  // the small pushes at the end.
  if (life.m_bStageChanged) {
    if (isBall()) {
      if (isWhite()) {
        // The mode itself does not change here. Resetting the time and naming a knock-back as the
        // previous mode is what starts the white dango's lower speed cap, its short immunity and
        // its delayed pushes in the approach.
        m_fAIModeTime = 0;
        m_Core.m_vAccelWorld = m_Core.m_vAccelLocal = _sVector3d::zero;
        m_iAIModePrev = AIMODE_KNOCKBACK;
        v = rotate(cam, {100 * side, 0, -10});
        const float x = 2 * rnd() - 1;
        const float z = 2 * rnd() - 1;
        v += _sVector3d{x, 50, z};
      } else if (m_iVariety == VARIETY_STAGE5) {
        const _sVector3d w = rotate(cam, {200 * side, 0, -10});
        // Only x and z are replaced, so the ball keeps its rise or fall.
        v.x = w.x;
        v.z = w.z;
      } else {
        v -= dir * s_fDamageVeloPowManmaru;
        v.y += s_fDamageVeloPowY;
      }
    } else if (m_iAIModeNow == AIMODE_GATHER) {
      // A crawling dango turns to the camera and goes over to the approach, where startApproach
      // makes it jump because it is not yet a ball.
      m_Core.setLookAt(vrbAiCameraPos(), {0, 0, 1}, {0, 1, 0}, 0.7f, 0.3f);
      m_iAIMode = AIMODE_TOATTACK;
      v = _sVector3d::zero;
    }
    life.resetDamageAccumulation();
    return;
  }
  const float k = -s_fDamageVeloPowNormal * (dir.x + 0.8f * dir.y + dir.z);
  switch (m_iVariety) {
    case 0:
      v += _sVector3d{k, k, k};
      pushAlongCamera(both ? -20.0f : -35.0f);
      break;
    case VARIETY_WHITE:
      // The velocity is turned into camera space to read the closing speed. A white dango is
      // slowed only when it comes at the viewer faster than 20, so hits do not drive back one that
      // is already slow.
      if (rotate(vrbAiCameraSpace(_sMatrix34::unit), v).z > 20) pushAlongCamera(both ? -10.0f : -25.0f);
      break;
    case VARIETY_STAGE5: m_Core.m_vAccelWorld += rotate(cam, {200 * side, 0, both ? -10.0f : -25.0f}); break;
    default: v += _sVector3d{k, k, k}; break;
  }
}

void TEnemyDango::burst() {
  const char* model = isWhite() ? "ny_whitedango_parts.efo" : "ny_dango_parts.efo";
  const ov::_sTree* tree = m_Modules.m_SOModule.getTree(0);
  if (!TObjBase::canCreate("dango burst")) return;
  // Each part starts from the current pose of its bone, so the pieces appear where the segments
  // were. A missing bone is reported and skipped, and the other parts still appear.
  for (const SegmentRow& row : kSegments) {
    const ov::_sNode* node = tree != nullptr ? tree->getNodeByName(row.node) : nullptr;
    const _sMatrix34* world = node != nullptr ? tree->getNodeWorldMatrix(node->ulNodeIndex) : nullptr;
    if (world == nullptr) {
      g_dbgConsole.errPrintf("dango burst: no node %s\n", row.node);
      continue;
    }
    auto* part = new TObjSphere(model, row.modelIndex, row.radius, TObjSphere::_eModelShadeType(4));
    part->setModelOffset(row.modelOffset);
    part->setLife("ny_hit_dragonfly01.fnr", -1, 20);
    part->setLifeModuleOn(true);
    const float wx = 2 * rnd() - 1;
    const float wy = 2 * rnd() - 1;
    const float wz = 2 * rnd() - 1;
    part->setSpin({wx, wy, wz});
    part->setBody(10, 0x500, true, true, 50);
    part->setParamAll(1.0f, 0.005f, 0.01f, 0.3f + 0.4f * rnd());
    part->setAliveTime(isWhite() ? 0.3f + 1.2f * rnd() : 0.5f + rnd());
    _sMatrix34 pose = *world;
    vrbAiTurnLocal(pose, 1, -kPiDangoModes / 2);
    const auto& r = pose.m;
    // The quarter turn above is about y and leaves that axis as it was, so the offset still runs
    // along the bone.
    vrbAiSetPos(pose, {r[0][3] + r[0][1] * row.offset, r[1][3] + r[1][1] * row.offset, r[2][3] + r[2][1] * row.offset});
    part->m_Core.m_matWorld = pose;
    const float vx = 2 * rnd() - 1;
    // The parts fly mostly along the bone's y, with a sideways share of at most 1 against 50 or
    // more, so the curve of the body decides how they spread.
    const float vy = (isWhite() ? 60.0f : 50.0f) + 10 * rnd();
    const float vz = 2 * rnd() - 1;
    part->m_Core.m_vVelocity = rotate(pose, {vx, vy, vz});
  }
  if (isWhite()) {
    if (TObjLookAtTarget* look = TObjLookAtTarget::s_Create(-1, nullptr, TObjLookAtTarget::eLOOKATTYPE(0), 1.0f)) {
      look->m_core.m_matWorld = m_Core.m_matWorld;
      look->m_core.m_fCollisionR = m_Core.m_fCollisionR;
      // Without gravity the target stays where the dango died instead of falling.
      look->m_core.m_vGravity = _sVector3d::zero;
      look->m_eAttachMode = TObjBase::ATTACHMODE(4);
    }
  }
}

void TEnemyDango::procAiModeDeath() {
  // Death takes two frames: the first bursts the body, and the second ends the task. The layout is
  // set on both, because the early return comes after it.
  const bool first = m_bAIModeJustChange;
  if (first) burst();
  if (g_pFenwirth != nullptr && g_pBankManager != nullptr) {
    g_pFenwirth->set(g_pBankManager->getFNDataNo(kDeathLayout, 0), vrbAiPos(m_Core.m_matWorld), _sVector3d::zero,
                     vrbFenwirth::MOVE_POS_DIR, 0);
  }
  if (first) return;
  setTerminate(true);
  beginTerminate();
}
