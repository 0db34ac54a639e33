// The spider's option commands: the table by command number, the attack
// jump at the screen, catching, riding and leaving the ride vehicle, the
// hit and the landing.
#include "game/enemy/group/EnemySpiderOption.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "anim/Animation.h"
#include "engine/math/Random.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/EnemyOptionCommand.h"
#include "game/enemy/group/EnemyGroupFactories.h"
#include "game/enemy/group/EnemySpiderWA.h"
#include "game/player/AutoCamera.h"
#include "game/player/Vehicle.h"
#include "game/shell/debug/Console.h"

float TEnemySpiderBase::s_fAttackDstDistance = 33;
float TEnemySpiderBase::s_fAttackBezier0Y = 0;
float TEnemySpiderBase::s_fAttackBezier1Y = 0;
int TEnemySpiderBase::s_iAttackFrameNumber = 45;
float TEnemySpiderBase::s_fSideMoveRatio = 0.5f;
float TEnemySpiderBase::s_fJumpSpeed = 0;
float TEnemySpiderBase::s_fDeathGravTimes = 4;
float TEnemySpiderBase::s_fHitSlideRatioNear = 50;
float TEnemySpiderBase::s_fHitSlideRatioFar = 100;

float TEnemySpiderBase::attackDstDistance() const {
  if (m_eType == TYPE_WA) return TEnemySpiderWA::s_fAttackDstDistance;
  return m_eType >= TYPE_360 ? TEnemySpider360::s_fAttackDstDistance : s_fAttackDstDistance;
}
float TEnemySpiderBase::attackBezier0Y() const {
  if (m_eType == TYPE_WA) return TEnemySpiderWA::s_fAttackBezier0Y;
  return m_eType >= TYPE_360 ? TEnemySpider360::s_fAttackBezier0Y : s_fAttackBezier0Y;
}
float TEnemySpiderBase::attackBezier1Y() const {
  if (m_eType == TYPE_WA) return TEnemySpiderWA::s_fAttackBezier1Y;
  return m_eType >= TYPE_360 ? TEnemySpider360::s_fAttackBezier1Y : s_fAttackBezier1Y;
}

namespace spideroption {

Camera camera() {
  static const Vec3 kOrigin = Vec3::zero;
  const Vec3* pos = gEnemyManager_getCamPos();
  const Mat34* view = gEnemyManager_getViewMatrix();
  const Mat34* inv = gEnemyManager_getViewMatrixInv();
  if (pos == nullptr || view == nullptr || inv == nullptr) return {kOrigin, &Mat34::unit, &Mat34::unit};
  return {*pos, view, inv};
}

void cameraPriorityOff(S& s) {
  if (s.m_bCamPrio) s.m_Modules.m_CameraModule.setPriority(0);
}

void takeCameraRotation(Mat34& m) {
  const Mat34& inv = *camera().inv;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m.m[r][c] = inv.m[r][c];
  }
}

Vec3 rotate(const Mat34& m, const Vec3& v) {
  return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
          m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

void setAnimSpeed(S& s, float speed) {
  const VRBEnemySOModule& so = s.m_Modules.m_SOModule;
  if (ixo::Animation* anim = so.getAnimation(so.getCurrentAnimation())) anim->_speed = speed;
}
float animSpeed(const S& s) {
  const VRBEnemySOModule& so = s.m_Modules.m_SOModule;
  const ixo::Animation* anim = so.getAnimation(so.getCurrentAnimation());
  return anim != nullptr ? anim->_speed : 0.0f;
}

namespace {

constexpr float kCurveOffset360 = 15.0f;     // along the model's up axis
constexpr float kAmenboEndPull = -100.0f;    // along the camera's forward axis
constexpr int kAutoCamPriority = 5;
constexpr float kHitRangeScale = 1.3f;
constexpr float kHitRangeExtra = 2.0f;
constexpr float kPi = 3.14159265f;
constexpr float kReleaseDrop = 2.0f;         // taken off the vehicle's velocity in y
constexpr int kLandWaitLimit = 120;
constexpr float kLandRetryLift = 5.0f;

int frameCount(const S& s) {
  const VRBEnemySOModule& so = s.m_Modules.m_SOModule;
  const ixo::Animation* anim = so.getAnimation(so.getCurrentAnimation());
  return anim != nullptr ? anim->_frameCount : 0;
}

Vec3 unproject(const Vec3& screen) {
  Vec3 out;
  VRBEnemyBase::getUnProjectXYZ(&out, &screen, -1, nullptr);
  return out;
}

// 1: the jump along a curve to a point on the screen, both ends following
// the moving camera.
void attackJump(S& s, const SAnimOptionData& e) {
  VRBEnemySOModule& so = s.m_Modules.m_SOModule;
  VRBEnemyMoveModule& move = s.m_Modules.m_MoveModule;
  if (firstStepFrame(s)) {
    s.m_vecAttackStart = move.m_vPos;
    const float w = VRBEnemyBase::getDrawSizeX(), h = VRBEnemyBase::getDrawSizeY();
    const float cx = w / 2, cy = h / 2;
    float x = cx, y = cy;
    if (!S::s_bAttackCenter) {
      const float* r = e.argument.p != nullptr ? static_cast<const float*>(e.argument.p) : S::attackRegionAll;
      const float xLow = cx + (cx - S::s_fAttackPosSX) * r[0];
      const float xHigh = cx + (S::s_fAttackPosEX - cx) * r[1];
      const float yLow = cy + (cy - S::s_fAttackPosSY) * r[2];
      const float yHigh = cy + (S::s_fAttackPosEY - cy) * r[3];
      const float u1 = ov::_sRandom::getRandMT_F32();
      const float u2 = ov::_sRandom::getRandMT_F32();
      x = xLow + u1 * (xHigh - xLow);
      y = yLow + u2 * (yHigh - yLow);
    }
    s.m_vecAttackScreen = {x, y, s.attackDstDistance()};
    const Vec3 cam = camera().pos;
    s.m_vecAttackStartOfs = s.m_vecAttackStart - cam;
    s.m_vecAttackTargetOfs = unproject(s.m_vecAttackScreen) - cam;
    // A script may set the length to nothing: the jump then plays at once.
    const int length = std::max(1, S::s_iAttackFrameNumber);
    setAnimSpeed(s, static_cast<float>(frameCount(s)) / static_cast<float>(length));
  }
  if (so.getCurrentFrame() < e.frame) return;
  const Camera cam = camera();
  const Vec3 p0 = s.m_vecAttackStartOfs + cam.pos;
  const Vec3 p3 = unproject(s.m_vecAttackScreen);
  const bool drivesCamera = s.m_eType == S::TYPE_WA || s.m_eType == S::TYPE_360 || s.m_eType == S::TYPE_360P ||
                            s.m_eType == S::TYPE_SPIDER5;
  if (drivesCamera && s.m_bCamPrio && so.getCurrentSequenceCategory() != VRB_SEQ_CATEGORY_APPEAR_ATTACK) {
    vrbSetAutoCamTarget(p3, 1.0f, 0, kAutoCamPriority);
  }
  // The progress by the frame the animation shows once this frame's update
  // is done (the update follows the commands here), so that the spider is
  // on the target in the step's last frame. A jump of no frames has arrived.
  const int n = frameCount(s);
  float t = 1.0f;
  if (n > 0) {
    const float last = static_cast<float>(n < 2 ? n : n - 1);
    const float shown = std::min(so.getCurrentFrame() + animSpeed(s), last);
    t = std::clamp(shown / last, 0.0f, 1.0f);
  }
  Vec3 o1 = Vec3::zero, o2 = Vec3::zero;
  float param = t;
  if (s.m_eType == S::TYPE_SPIDER || s.m_eType == S::TYPE_WB || s.m_eType == S::TYPE_WA) {
    o1.y = s.attackBezier0Y();
    o2.y = s.attackBezier1Y();
    // The ground spiders leave fast and arrive slowly.
    if (s.m_eType != S::TYPE_WA) param = std::sqrt(t);
  } else {
    Vec3 up = so.getVecUp();
    if (s.m_bAttackUpSet) {
      up = s.m_vecAttackUp;
      s.m_bAttackUpSet = false;
    }
    o1 = up * s.attackBezier0Y();
    o2 = s.m_eType == S::TYPE_360AMENBO ? column(*cam.inv, 2) * kAmenboEndPull : up * s.attackBezier1Y();
  }
  Vec3 q;
  VRBEnemyBase::getBezierPos(&q, &p0, &p3, param, &o1, &o2);
  move.m_vMove = q - move.m_vPos;
  move.m_bGravityThisFrame = false;
}

// 2: the spider rides the camera.
void catchCamera(S& s, const SAnimOptionData&) {
  VRBEnemyMoveModule& move = s.m_Modules.m_MoveModule;
  move.setDependMatrix(gEnemyManager_getViewMatrixInv());
  move.setEnableGravity(false);
  move.setEnableCalcDependMatrix(true);
  if (firstStepFrame(s)) {
    cameraPriorityOff(s);
    return;
  }
  move.m_bSkipOnce = false;
  move.m_vMove = Vec3::zero;
  move.m_vRot = Vec3::zero;
}

// 3: the spider is placed on the ride vehicle at the offset it had when
// the step began.
void ride(S& s, const SAnimOptionData&) {
  if (g_pVehicle == nullptr) return;
  VRBEnemyMoveModule& move = s.m_Modules.m_MoveModule;
  if (firstStepFrame(s)) {
    s.m_Modules.m_CameraModule.resetPriority();
    s.m_vecAttackTargetOfs = move.m_vPos - g_pVehicle->m_vPos;
  }
  move.m_bSkipOnce = true;
  const Vec3 p = s.m_vecAttackTargetOfs + g_pVehicle->m_vPos;
  if (Mat34* world = s.m_Modules.m_SOModule.getWorldMatrix(0)) {
    world->m[0][3] = p.x;
    world->m[1][3] = p.y;
    world->m[2][3] = p.z;
  }
  move.m_vPos = p;
  cameraPriorityOff(s);
}

// 4: dropping off the vehicle at its speed.
void release(S& s, const SAnimOptionData&) {
  if (g_pVehicle == nullptr) return;
  VRBEnemyMoveModule& move = s.m_Modules.m_MoveModule;
  move.setEnableCalcDependMatrix(false);
  move.setEnableGravity(true);
  move.m_vMove = g_pVehicle->m_vVelocity - Vec3{0, kReleaseDrop, 0};
}

// 5: thrown off: a push of the sequence's own, once.
void releaseThrow(S& s, const SAnimOptionData&) {
  VRBEnemyMoveModule& move = s.m_Modules.m_MoveModule;
  move.setEnableCalcDependMatrix(false);
  move.setEnableGravity(true);
  if (!firstStepFrame(s)) return;
  const int sequence = s.m_Modules.m_SOModule.getCurrentSequence();
  Vec3 offset = Vec3::zero;
  if (sequence >= 30 && sequence <= 32) offset = {-0.3f, 11.66f, 9.13f};
  if (sequence == 33) offset = {0, 1.183f, -5.872f};
  Mat34* world = s.m_Modules.m_SOModule.getWorldMatrix(0);
  if (world == nullptr) return;
  if (is360(s)) takeCameraRotation(*world);
  move.m_vMove -= rotate(*world, offset);
}

// 6: the water spider B's own walk.
void walkTranslation(S& s, const SAnimOptionData&) {
  if (s.m_eType == S::TYPE_WB) s.processWalkTranslation();
}

// 8
void jump(S& s, const SAnimOptionData&) { s.m_Modules.m_MoveModule.m_vMove.y += S::s_fJumpSpeed; }

// The attack type and the turn of the hit's angle by variant and sequence
// (in units of pi/6); any other pair is type 0 at the body's angle.
struct HitRow {
  S::TYPE type;
  int sequence;
  int attack;
  int turn;
};
constexpr HitRow kHitRows[] = {
    // type           seq  attack turn
    {S::TYPE_SPIDER, 23, 1, 0},  {S::TYPE_SPIDER, 24, 2, 1}, {S::TYPE_SPIDER, 25, 2, -1}, {S::TYPE_SPIDER, 26, 3, 0},
    {S::TYPE_WA, 38, 3, 0},      {S::TYPE_WA, 39, 3, 0},     {S::TYPE_WA, 40, 2, 1},      {S::TYPE_WA, 41, 2, -1},
    {S::TYPE_WB, 18, 2, 1},      {S::TYPE_WB, 20, 2, 1},     {S::TYPE_WB, 23, 2, 1},      {S::TYPE_WB, 19, 2, -1},
    {S::TYPE_WB, 21, 2, -1},     {S::TYPE_WB, 24, 2, -1},    {S::TYPE_WB, 22, 3, 0},
};

// 14 and 15: the hit on the players, dropped when the spider is not near
// the camera: farther than 1.3 times its jump's reach plus 2. The reach is
// the jump's depth, or the way to its landing point where that is longer:
// on a view wider than the design's, a landing toward the screen's corners
// lies farther off than the depth, and a spider standing where it jumped
// would otherwise bite nobody.
void hit(S& s, const SAnimOptionData&) {
  const Mat34* world = s.m_Modules.m_SOModule.getWorldMatrix(0);
  if (world == nullptr) return;
  const Vec3 d = column(*world, 3) - camera().pos;
  const Vec3 landing = unproject(s.m_vecAttackScreen) - camera().pos;
  const float reach = std::max(s.attackDstDistance(), std::sqrt(dot(landing, landing)));
  if (std::sqrt(dot(d, d)) > reach * kHitRangeScale + kHitRangeExtra) {
    g_dbgConsole.errPrintf("%s%d:hitAttack canceled\n", s.getName(), s.getID());
    return;
  }
  const Vec3 up = column(*world, 1);
  const S::SHit h = S::hitOf(s.m_eType, s.m_Modules.m_SOModule.getCurrentSequence(), std::atan2(up.x, up.y));
  s.m_Modules.m_AttackModule.hitAttack(static_cast<VRBEnemyAttackModule::ATTACK_TYPE>(h.attack),
                                       VRBEnemyAttackModule::POSTYPE_SCREEN, s.m_vecAttackScreen, h.angle);
}

// 10: waits for the ground within f below, then the next step; never more
// than 120 frames, and at once when there is no ground at all.
void collide(S& s, const SAnimOptionData& e) {
  VRBEnemySOModule& so = s.m_Modules.m_SOModule;
  VRBEnemyMoveModule& move = s.m_Modules.m_MoveModule;
  if (firstStepFrame(s) && is360(s)) {
    if (Mat34* world = so.getWorldMatrix(0)) takeCameraRotation(*world);
  }
  const auto advance = [&] {
    s.m_iLandWaitCnt = 0;
    so.m_bAdvanceNow = true;
  };
  if (move.m_bOnGround) {
    advance();
    return;
  }
  const VRBEnemyCollisionCheckModule* check = s.m_pModules->m_pCheckModule;
  const Vec3 pos = move.m_vPos;
  if (check != nullptr && check->getCollisionV(pos) != 0) {
    if (vrbGetColliPosRef()->y >= pos.y - e.frame || s.m_iLandWaitCnt + 1 > kLandWaitLimit) {
      advance();
    } else {
      ++s.m_iLandWaitCnt;
    }
    return;
  }
  g_dbgConsole.errPrintf("cannot get collision %s line:%d\n%f %f %f %f\n", "enemy_spider", __LINE__,
                         static_cast<double>(pos.x), static_cast<double>(pos.y), static_cast<double>(pos.z),
                         static_cast<double>(move.m_Fall.m_vVelocity.y));
  if (check != nullptr && check->getCollisionV(pos + Vec3{0, kLandRetryLift, 0}) != 0) {
    g_dbgConsole.printf("recovered y=%f\n", static_cast<double>(vrbGetColliPosRef()->y));
  }
  advance();
}

using Row = VRBOptionCommandRow<S>;
using T = VRBOptionTiming;
// clang-format off
constexpr Row kCommands[] = {
    {T::EVERY_FRAME, nullptr},            // OPT_NONE
    {T::EVERY_FRAME, &attackJump},        // OPT_ATTACK_JUMP: set up on the first frame, flies from f
    {T::EVERY_FRAME, &catchCamera},       // OPT_CATCH
    {T::EVERY_FRAME, &ride},              // OPT_RIDE
    {T::EVERY_FRAME, &release},           // OPT_RELEASE
    {T::EVERY_FRAME, &releaseThrow},      // OPT_RELEASE_THROW
    {T::EVERY_FRAME, &walkTranslation},   // OPT_WALK_TRANS
    {T::EVERY_FRAME, nullptr},            // OPT_RUN_MARK
    {T::STEP_START, &jump},               // OPT_JUMP
    {T::EVERY_FRAME, nullptr},            // OPT_DAMAGE_MARK
    {T::EVERY_FRAME, &collide},           // OPT_COLLIDE: f the height accepted
    {T::EVERY_FRAME, &holdToEnd},         // OPT_WAIT_ANIM_END
    {T::EVERY_FRAME, &hitSlide},          // OPT_DAMAGE_SLIDE
    {T::EVERY_FRAME, &death},             // OPT_DEATH
    {T::STEP_START, &hit},                // OPT_HIT
    {T::PASSES_FRAME, &hit},              // OPT_HIT_AT_FRAME
    {T::EVERY_FRAME, &facePlayer},        // OPT_FACE_PLAYER
    {T::FROM_FRAME, &faceCamera},         // OPT_FACE_CAMERA: f also a yaw offset
    {T::EVERY_FRAME, &alignView},         // OPT_ALIGN_VIEW
    {T::EVERY_FRAME, &forceOnGround},     // OPT_FORCE_ONGROUND
    {T::EVERY_FRAME, &sideMove},          // OPT_SIDEMOVE
    {T::PASSES_FRAME, &vrbOptionCue<S>},  // OPT_SE: a the cue
    {T::PASSES_FRAME, &vrbOptionStream<S>},  // OPT_OMQ: a the stream's index
    {T::EVERY_FRAME, &waitInScreen},      // OPT_WAIT_IN_SCREEN: f the frames to wait once seen
    {T::EVERY_FRAME, &move},              // OPT_MOVE
    {T::EVERY_FRAME, &moveLR},            // OPT_MOVE_LR
    {T::PASSES_FRAME, &terminate},        // OPT_TERMINATE
    {T::STEP_START, &lifeMax},            // OPT_LIFE_MAX: f the life
};
// clang-format on
static_assert(std::size(kCommands) == S::OPTION_CMD_NUM, "one row per option command");

}  // namespace
}  // namespace spideroption

TEnemySpiderBase::SHit TEnemySpiderBase::hitOf(TYPE type, int sequence, float bodyAngle) {
  for (const spideroption::HitRow& row : spideroption::kHitRows) {
    if (row.type == type && row.sequence == sequence) {
      return {row.attack, bodyAngle + static_cast<float>(row.turn) * (spideroption::kPi / 6.0f)};
    }
  }
  return {0, bodyAngle};
}

void TEnemySpiderBase::ebProcessAnimOptionDataFunc(const SAnimOptionData* entry) {
  vrbRunOptionCommand(*this, spideroption::kCommands, entry);
}
