// The spider's option commands of motion, facing and timing: holding an
// animation, the hit slide, the death tumble, turning toward the camera,
// crawling, waiting to be seen, termination and life.
#include <algorithm>
#include <cmath>

#include "engine/math/Random.h"
#include "engine/runtime/System.h"
#include "engine/runtime/scene/Node.h"
#include "game/enemy/group/EnemySpiderOption.h"
#include "game/player/Vehicle.h"

namespace spideroption {

namespace {

constexpr float kDeathGravity = 0.027222222f;  // a frame, times s_fDeathGravTimes
constexpr float kDeathDamping = 0.9f;          // on the ground, a frame
constexpr float kFaceShare = 0.1f;             // of the remaining turn, a frame
constexpr long kFacePlayerStep = 512;          // 16-bit angle units a frame
constexpr float kTinyLength2 = 1.1920929e-7f;
constexpr float kMoveExtra = 0.3f;
constexpr float kMoveLRExtra = 0.2f;
// The four steps sum to zero, so over four successive frames the sideways jitter cancels and
// leaves no drift while the heading holds.
constexpr float kMoveJitter[4] = {2, -1, -2, 1};  // sideways, by (frame count + id) mod 4
constexpr int kMoveLRSwitchFrame = 50;
constexpr int kMoveL = 10, kMoveR = 11;

Mat34 rotationY(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}}};
}
Mat34 rotationX(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}}};
}
Mat34 rotationZ(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{c, -s, 0, 0}, {s, c, 0, 0}, {0, 0, 1, 0}}};
}

Vec3 anglesOf(const Mat34& m) {
  Vec3 r;
  VRBEnemyBase::getRotYXZ(&m, &r);
  return r;
}

// Length of the vehicle's velocity. Without a vehicle it is zero, so move and moveLR still advance
// by their fixed extras of 0.3 and 0.2.
float vehicleSpeed() {
  if (g_pVehicle == nullptr) return 0.0f;
  const Vec3& v = g_pVehicle->m_vVelocity;
  return std::sqrt(dot(v, v));
}

}  // namespace

// The hold is requested on the step's first frame. Once the animation has stopped, the last
// movement is repeated each frame, so a body frozen in its pose keeps travelling until it is on
// the ground; only then may the step advance.
void holdToEnd(S& s, const SAnimOptionData&) {
  VRBEnemySOModule& so = s.m_Modules.m_SOModule;
  VRBEnemyMoveModule& move = s.m_Modules.m_MoveModule;
  if (firstStepFrame(s)) so.m_bHoldAtEnd = true;
  if (!so.isCurrentAnimStop()) return;
  move.m_vMove = move.m_vLastMove;
  if (move.m_bOnGround) so.m_bAdvanceNow = true;
}

// Adds a share of the damage direction that grows with the distance: nothing up to the near limit,
// half of it midway, all of it from the far limit on.
void hitSlide(S& s, const SAnimOptionData&) {
  const float d = s.getDistToCamera();
  if (d <= S::s_fHitSlideRatioNear) return;
  const float span = S::s_fHitSlideRatioFar - S::s_fHitSlideRatioNear;
  // A far limit not above the near one would divide by zero or turn the ramp around, so the full
  // slide is taken instead.
  const float r = span > 0 ? std::clamp((d - S::s_fHitSlideRatioNear) / span, 0.0f, 1.0f) : 1.0f;
  s.m_Modules.m_MoveModule.m_vMove += s.m_vecDamageDir * r;
}

void death(S& s, const SAnimOptionData&) {
  VRBEnemySOModule& so = s.m_Modules.m_SOModule;
  VRBEnemyMoveModule& move = s.m_Modules.m_MoveModule;
  // The velocity is used before gravity or damping changes it, so a change made here first shows
  // in the next frame's movement.
  move.m_vMove += s.m_vecDeathVel;
  const bool air = !move.m_bOnGround;
  if (air) {
    s.m_vecDeathVel.y -= kDeathGravity * S::s_fDeathGravTimes;
  } else {
    // At 0.9 a frame about 35 percent of the speed is left after ten frames on the ground.
    s.m_vecDeathVel *= kDeathDamping;
    // Levelled in one frame: the tilt taken back, the heading kept.
    if (const Mat34* world = so.getWorldMatrix(0)) {
      const Vec3 r = anglesOf(*world);
      move.m_vRot = {-r.x, -0.0f, -r.z};
    }
  }
  // The tumble angle goes on adding up on the ground too, but it is put on the pelvis only in the
  // air.
  s.m_vecDeathRot += s.m_vecDeathRotAxis * s.m_fDeathRotSpd;
  if (!air || so.getAnimState() == 0) return;
  ov::_sNode* node = so.getSceneNode("j_pelvis");
  // The node is looked up by name, so its type is checked before the cast.
  if (node == nullptr || !node->hasType(ov::_sNode::TYPE_SCENE_NODE)) return;
  auto* pelvis = static_cast<ov::_sSceneNode*>(node);
  // Multiplied on the right, the tumble turns the pelvis about its own axes and keeps the place
  // its local matrix gives it.
  const Mat34 turned = pelvis->mtxL * rotationY(s.m_vecDeathRot.y) * rotationX(s.m_vecDeathRot.x) *
                       rotationZ(s.m_vecDeathRot.z);
  pelvis->setLocalMatrix(&turned);
}

void facePlayer(S& s, const SAnimOptionData&) { s.directToPlayerPos(kFacePlayerStep); }

// Types outside the 360 range turn gradually through the move module; the others have their world
// matrix replaced at once, like a billboard.
void faceCamera(S& s, const SAnimOptionData& e) {
  VRBEnemySOModule& so = s.m_Modules.m_SOModule;
  const Mat34* world = so.getWorldMatrix(0);
  if (world == nullptr) return;
  const Camera cam = camera();
  if (!is360(s)) {
    // The remaining turn to the camera's orientation (turned by f about the
    // body's own y), a tenth of it a frame.
    const Mat34 turned = *world * rotationY(e.frame);
    // View times world is the body's orientation as the camera sees it. Its angles are what is
    // left to turn, hence the minus sign, and the step shrinks as they near zero.
    s.m_Modules.m_MoveModule.m_vRot = anglesOf(*cam.view * turned) * -kFaceShare;
    return;
  }
  const Mat34 m = *world;
  // Captured once a step, so that later frames keep the same up although the matrix it came from
  // is overwritten below.
  if (firstStepFrame(s)) s.m_vecAttackUp = column(m, 1);
  s.m_bAttackUpSet = true;
  const Vec3 scale = VRBEnemyBase::getMatrixScale(&m);
  // The captured up as seen on the screen keeps its direction.
  const Vec3 seen = rotate(*cam.view, s.m_vecAttackUp);
  float a = 0, b = 1;
  const float l2 = seen.x * seen.x + seen.y * seen.y;
  // An up pointing straight along the view has no direction on the screen. The defaults 0 and 1
  // then give angle zero, which is the camera's own up.
  if (l2 > kTinyLength2) {
    const float l = std::sqrt(l2);
    a = seen.x / l;
    b = seen.y / l;
  }
  // With this sign the new y axis becomes x * a + y * b. For an up seen pointing right, a = 1 and
  // b = 0, the angle is -90 degrees and y2 equals the camera's x axis.
  const float angle = std::atan2(-a, b);
  const float c = std::cos(angle), sn = std::sin(angle);
  Mat34 out = *cam.inv;
  const Vec3 x = column(out, 0), y = column(out, 1);
  const Vec3 x2 = x * c + y * sn, y2 = x * -sn + y * c;
  for (int r = 0; r < 3; ++r) {
    out.m[r][0] = (&x2.x)[r];
    out.m[r][1] = (&y2.x)[r];
    // The matrix began as the camera's inverse view, so the spider's own position must be put
    // back, and its scale after that.
    out.m[r][3] = m.m[r][3];
  }
  VRBEnemyBase::setMatrixScale(&out, &scale);
  *so.getWorldMatrix(0) = out;
}

// The same measure as in faceCamera, but the whole turn is taken back in one frame and no extra
// angle is added.
void alignView(S& s, const SAnimOptionData&) {
  const Mat34* world = s.m_Modules.m_SOModule.getWorldMatrix(0);
  if (world == nullptr) return;
  s.m_Modules.m_MoveModule.m_vRot = -anglesOf(*camera().view * *world);
}

void forceOnGround(S& s, const SAnimOptionData&) {
  if (s.m_eType != S::TYPE_SPIDER5) s.m_Modules.m_MoveModule.m_bStickOnce = true;
}

// Scales what m_vMove holds at this moment, so movement added later in the frame keeps its full
// size. The height is left alone.
void sideMove(S& s, const SAnimOptionData&) {
  Vec3& m = s.m_Modules.m_MoveModule.m_vMove;
  m.x *= S::s_fSideMoveRatio;
  m.z *= S::s_fSideMoveRatio;
}

void waitInScreen(S& s, const SAnimOptionData& e) {
  if (firstStepFrame(s)) {
    // The rate must be saved before it is set to zero, or the animation would be resumed at zero.
    s.m_fHoldAnimSpeed = animSpeed(s);
    s.m_bHoldInScreen = false;
    s.m_bHoldDone = false;
    s.m_iHoldCnt = 0;
    setAnimSpeed(s, 0.0f);
  }
  // Once seen, the spider counts as seen for the rest of the step, so the countdown goes on even
  // if it leaves the screen.
  if (VRBEnemyBase::isInScreen(&s.m_Modules.m_MoveModule.m_vPos, 1.0f, -1)) s.m_bHoldInScreen = true;
  if (s.m_bHoldDone || !s.m_bHoldInScreen) return;
  const int c = s.m_iHoldCnt++;
  // The count is compared before its increase: with e.frame 30 the counts 0 to 29 hold, and the
  // rate comes back on the 31st frame. With 0 it comes back on the first frame seen.
  if (c >= static_cast<int>(e.frame)) {
    setAnimSpeed(s, s.m_fHoldAnimSpeed);
    s.m_bHoldDone = true;
  }
}

void move(S& s, const SAnimOptionData&) {
  const VRBEnemySOModule& so = s.m_Modules.m_SOModule;
  Vec3& m = s.m_Modules.m_MoveModule.m_vMove;
  if (firstStepFrame(s)) s.m_fMotSpeedRate = 0.5f + ov::_sRandom::getRandMT_F32();
  // Moving at the vehicle's speed plus 0.3 keeps the pace whatever the vehicle does: at a speed of
  // 2 the spider crawls 2.3 a frame.
  m += so.getVecFront() * (vehicleSpeed() + kMoveExtra);
  // Spiders of different ids jitter out of phase.
  const u32 k = (ov::_sSystem::ulCount + static_cast<u32>(s.getID())) % 4u;
  m += so.getVecLeft() * kMoveJitter[k];
}

void moveLR(S& s, const SAnimOptionData&) {
  const VRBEnemySOModule& so = s.m_Modules.m_SOModule;
  s.m_Modules.m_MoveModule.m_vMove += so.getVecFront() * (vehicleSpeed() + kMoveLRExtra);
  // The test is for equality, so the side changes once a step, and not at all in a step that ends
  // before frame 50.
  if (so.getFramesInStep() != kMoveLRSwitchFrame) return;
  s.m_iWalkSeq = s.m_iWalkSeq == kMoveL ? kMoveR : kMoveL;
  s.m_fMotSpeedRate = 0.5f + ov::_sRandom::getRandMT_F32();
}

void terminate(S& s, const SAnimOptionData&) {
  s.setTerminate(true);
  cameraPriorityOff(s);
}

// For this command e.frame carries the life value, not a time.
void lifeMax(S& s, const SAnimOptionData& e) { s.m_Modules.m_LifeModule.setLifeMax(e.frame, true); }

}  // namespace spideroption
