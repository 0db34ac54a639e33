/*
 * Drives a ball whose modes steer only by writing velocity and acceleration into m_Core and the
 * next mode into m_iAIMode. Each calc runs the modules, moves the body and then copies its matrix
 * to the model tree, which both the drawing and the collision sphere read. Chasing opens an attack
 * and jumps, a strike or a shot sends the ball into escape, and enough distance closes the attack
 * and resumes the chase. The factory must place the ball, since init ignores the matrix it is
 * given.
 */
#include "game/enemy/ai/EnemySphere.h"

#include <cmath>

#include "audio/frontend/vrb_sound.h"
#include "engine/math/Random.h"
#include "game/enemy/EnemyManager.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Vehicle.h"
#include "game/shell/BankManager.h"

using ov::_sRandom;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {
constexpr float kPiSphere = 3.14159265358979f;
constexpr float kJumpDistance = 200;     // normal: jump closer than this
constexpr float kHitDistance = 30;       // attack: a fall this close hits
constexpr float kEscapeDistance = 350;   // escape: chase again beyond this
constexpr float kSplashSpeed = 30;       // vertical speed that splashes
constexpr int kSplashIn = 4;             // "mn_splash_L.fnr"
constexpr int kSplashOut = 5;            // "ny_splash_out.fnr"
constexpr int kDeadLimitSphere = 60;     // frames from death to the end

float rndSphere() { return _sRandom::getRandMT_F32(); }
float lengthSphere(const _sVector3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
}  // namespace

// The column is the AIMODE value, so the procedures must stay at 1, 5, 6 and 7.
const TEnemySphere::ModeProc TEnemySphere::kModeProcs[1][kModeNum] = {
    // 0     1 normal                         2        3        4        5 attack
    {nullptr, &TEnemySphere::procAiModeNormal, nullptr, nullptr, nullptr, &TEnemySphere::procAiModeAttack,
     // 6 escape                   7 death
     &TEnemySphere::procAiModeEscape, &TEnemySphere::procAiModeDeath}};

TEnemySphere::TEnemySphere(const char* modelName, const _sMatrix34& matrix, const VRBEnemyOptionData* option,
                           float radius) {
  init(modelName, matrix, option, radius);
}

void TEnemySphere::init(const char* modelName, const _sMatrix34&, const VRBEnemyOptionData* option, float radius) {
  // Without a bank manager, a model name or a database the tree stays uninitialised, which is why
  // calc and draw test its root first.
  ov::_sSerial::_sSceneDatabase* database =
      g_pBankManager != nullptr && modelName != nullptr ? g_pBankManager->getSceneDatabase(modelName, 0) : nullptr;
  if (database != nullptr) m_Tree.initialize(VRBEnemyBase::getSceneManager(), database);

  m_Core.init();
  m_Core.setCollisionMode(4);
  m_Core.m_bSlopeSlip = true;
  m_Core.m_fCollisionR = radius;

  m_Modules.setColliModPtr(&m_Collision);
  m_Modules.initCharacter(kKind);
  m_Modules.m_LifeModule.m_iDeadLimit = kDeadLimitSphere;

  m_Collision.init({8.0f, 1024});
  // The sphere is tied to the tree's base matrix by address, so it follows what calc writes there.
  m_Collision.initMatrixPtr(&m_Tree.mtxBase, 0);

  initOptionData(option);
  // The requested mode and the mode in force start out equal, with the change flag set by hand so
  // the first frame counts as an entry.
  m_iAIMode = m_iAIModeNow = AIMODE_NORMAL;
  m_bAIModeJustChange = true;
  m_fAIModeTime = 0;
  m_iOptionType = 0;
  attachProcs();
}

void TEnemySphere::setParamAll(float mass, float velocityDamping, float spinDamping, float bounce, float friction) {
  m_Core.m_fMass = mass;
  m_Core.m_fDamping = velocityDamping;
  m_Core.m_fAngularDamping = spinDamping;
  m_Core.m_fRestitution = bounce;
  m_Core.m_fFriction = friction;
}

void TEnemySphere::calc() {
  m_Modules.m_MoveModule.m_bSkipOnce = true;
  m_Modules.calc();
  m_Core.calc();
  // Copied after the body has moved; copied earlier, the model and the collision sphere would
  // trail a frame behind.
  m_Tree.mtxBase = m_Core.m_matWorld;
  if (m_Tree.getRoot() != nullptr) m_Tree.update();
}

void TEnemySphere::draw() {
  if (m_Tree.getRoot() != nullptr) {
    m_Tree.addScene();
    m_Tree.addScene(VRBEnemyBase::getSceneManagerForShadow());
  }
  m_Modules.draw();
}

// On false nothing is written to d, so callers must return before reading it.
bool TEnemySphere::toVehicle(_sVector3d* d) const {
  if (g_pVehicle == nullptr) return false;
  const _sVector3d p = vrbAiPos(m_Core.m_matWorld);
  *d = {g_pVehicle->m_vPos.x - p.x, g_pVehicle->m_vPos.y - p.y, g_pVehicle->m_vPos.z - p.z};
  return true;
}

void TEnemySphere::procAiModeNormal() {
  _sVector3d d;
  if (!toVehicle(&d)) return;
  if (lengthSphere(d) < kJumpDistance) {
    // Starting from the vehicle's own velocity lets the jump keep pace with the ride. Only the
    // vertical part is replaced, by 80 to 100.
    m_Core.m_vVelocity = g_pVehicle->m_vVelocity;
    m_Core.m_vVelocity.y = 80 + 20 * rndSphere();
    m_Modules.m_AttackModule.beginAttack();
    m_iAIMode = AIMODE_ATTACK;
  }
  // A pull proportional to distance: 300 away along x adds 150. Height is left to gravity and the
  // jump.
  m_Core.m_vAccelWorld.x += 0.5f * d.x;
  m_Core.m_vAccelWorld.z += 0.5f * d.z;
}

void TEnemySphere::procAiModeAttack() {
  // Only the jump's rise is left alone: on the ground each frame's bounce
  // leaves the ball rising by a hair, and a ball that came down short must
  // still be pulled on to strike, or it would lie in its attack for ever.
  if (m_Core.m_vVelocity.y > 0 && !m_Core.m_bLand) return;
  _sVector3d d;
  if (!toVehicle(&d)) return;
  if (lengthSphere(d) < kHitDistance) {
    test_request_osq("car_landing.osq", -1, 0, 0, false);
    const float h = 120 * rndSphere() - 60;
    const float l = 20 * rndSphere() + 30;
    const float m = 20 * rndSphere() + 30;
    // The transpose of the vehicle's orientation, not the orientation.
    const auto& r = g_pVehicle->m_mtxWorld.m;
    // With an unturned vehicle this is simply (h, l, m): up to 60 to either side, 30 to 50 upward
    // and 30 to 50 along z.
    m_Core.m_vVelocity = {r[0][0] * h + r[1][0] * l + r[2][0] * m, r[0][1] * h + r[1][1] * l + r[2][1] * m,
                          r[0][2] * h + r[1][2] * l + r[2][2] * m};
    const float value = 2 * rndSphere() - 1;
    m_Modules.m_AttackModule.hitAttack(VRBEnemyAttackModule::ATTACK_TYPE(1), VRBEnemyAttackModule::POSTYPE_WORLD,
                                       vrbAiPos(m_Core.m_matWorld), value);
    m_iAIMode = AIMODE_ESCAPE;
  }
  m_Core.m_vAccelWorld.x += d.x;
  m_Core.m_vAccelWorld.z += d.z;
}

void TEnemySphere::procAiModeEscape() {
  _sVector3d d;
  if (!toVehicle(&d)) return;
  // No steering here, so the ball coasts. Resuming beyond 350 while jumps start below 200 leaves a
  // gap that keeps it from striking again at once.
  if (std::sqrt(d.x * d.x + d.z * d.z) > kEscapeDistance) {
    m_Modules.m_AttackModule.endAttack();
    m_iAIMode = AIMODE_NORMAL;
  }
}

void TEnemySphere::procAiModeDeath() {
  // Rewritten each frame, so gravity never builds up and the ball climbs steadily.
  m_Core.m_vVelocity = {0, 60 + 20 * rndSphere(), 0};
  vrbAiTurnLocal(m_Core.m_matWorld, 1, 0.1f * kPiSphere);
}

void TEnemySphere::beginDamageFunc() {
  const _sVector3d& from = m_Modules.m_MoveModule.m_vPos;
  const _sVector3d& hit = m_Collision.m_HitResult.pos;
  // Points from the ball toward the hit, so subtracting it pushes the ball away. With u along +x
  // and k at 30, a v.x of 10 becomes -20.
  const _sVector3d u = getVecNormalize({hit.x - from.x, hit.y - from.y, hit.z - from.z});
  const float k = m_Modules.m_LifeModule.m_bStageChanged ? 100.0f : 30.0f;
  _sVector3d& v = m_Core.m_vVelocity;
  v = {v.x - k * u.x, v.y - k * u.y, v.z - k * u.z};
  m_iAIMode = AIMODE_ESCAPE;
  // Set after the push, so its vertical part is discarded and the ball always hops up at 20 to 30.
  v.y = 20 + 10 * rndSphere();
}

void TEnemySphere::ebProcessPostFunc() {
  feedMoveModule();
  if (m_Core.m_bLand) m_Core.setSphereRotate();
  // True only on the frame that crosses the water surface. The vertical speed's sign then picks
  // the splash, and a crossing at 30 or slower makes none.
  if (m_Core.m_bInWater != m_Core.m_bInWaterPrev && g_pFenwirth != nullptr) {
    const _sVector3d p = vrbAiPos(m_Core.m_matWorld);
    const _sVector3d& v = m_Core.m_vVelocity;
    if (v.y < -kSplashSpeed) g_pFenwirth->beginSpecialEffectPV(kSplashIn, p, v);
    if (v.y > kSplashSpeed) g_pFenwirth->beginSpecialEffectPV(kSplashOut, p, v);
  }
  m_iAIModeNow = m_iAIMode;
}

VRBEnemyBase* new_Sphere(const _sMatrix34& matrix, const VRBEnemyOptionData* option) {
  auto* ball = new TEnemySphere(TEnemySphere::kModel, matrix, option, 10.0f);
  // Overrides the chase mode set by init, so a new ball must first get clear of the vehicle before
  // it hunts.
  ball->m_iAIMode = TEnemySphere::AIMODE_ESCAPE;
  _sMatrix34& w = ball->m_Core.m_matWorld;
  const float x = 120 * rndSphere() - 60;
  const float y = 10 * rndSphere() + 40;
  if (g_pVehicle != nullptr) {
    w = g_pVehicle->m_mtxWorld;
    const auto& r = w.m;
    const _sVector3d& p = g_pVehicle->m_vPos;
    // Offsets along the vehicle's own axes: up to 60 to either side, 40 to 50 up and 50 along its
    // z axis.
    vrbAiSetPos(w, {p.x + r[0][0] * x + r[0][1] * y + r[0][2] * 50, p.y + r[1][0] * x + r[1][1] * y + r[1][2] * 50,
                    p.z + r[2][0] * x + r[2][1] * y + r[2][2] * 50});
  } else {
    w = matrix;
  }
  ball->m_Core.m_bSlopeSlip = true;
  const float vx = 60 * rndSphere() - 30;
  const float vy = 40 * rndSphere() + 10;
  const float vz = 60 * rndSphere() - 30;
  // These speeds are along world axes, whichever way the vehicle faces.
  ball->m_Core.m_vVelocity = {vx, vy, vz};
  // The bounce is drawn between 0.1 and 0.3, so balls rebound differently.
  ball->setParamAll(0.1f, 0.005f, 0.01f, 0.2f * rndSphere() - 0.1f + 0.2f, 0.1f);
  return ball->enemy();
}

VRBEnemyBase* new_Sphere(const _sVector3d& position, const VRBEnemyOptionData* option) {
  // The position matters only without a vehicle; otherwise the ball is placed relative to the
  // ride.
  return new_Sphere(gEnemyManager_getCreateMatrixFromPos(position), option);
}
