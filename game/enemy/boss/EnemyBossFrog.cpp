/*
 * Builds the frog boss, finds the water points it can surface at and runs its frame. The
 * constructor wires the modules to the frog's tables and then derives the base points, which need
 * the frog's start position already stored. Each frame, calc hands the jaw position to the
 * modules, runs them, and then updates the swallowed characters, the boat, the water levels and
 * the kept sound. The water levels are static, so both the constructor and the destructor zero
 * them and no values pass from one frog to the next.
 */
#include "game/enemy/boss/EnemyBossFrog.h"

#include <cmath>
#include <cstdio>

#include "audio/frontend/vrb_audio.h"
#include "engine/math/Random.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/boss/EnemyBossFactories.h"
#include "game/enemy/boss/EnemyBossFrogLocal.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

static_assert(sizeof(frogboss::Animation_BossFrog) / sizeof(frogboss::Animation_BossFrog[0]) == frogboss::Animation_BossFrog_Size);
static_assert(sizeof(frogboss::Collision_BossFrog) / sizeof(frogboss::Collision_BossFrog[0]) == frogboss::Collision_BossFrog_Size);
static_assert(sizeof(frogboss::Sequence_BossFrog) / sizeof(frogboss::Sequence_BossFrog[0]) == frogboss::Sequence_BossFrog_Size);

ov::_sSerial::_sVector4d TEnemyBossFrog::s_vecWaterLevel[2] = {{0, 0, 0, 0}, {0, 0, 0, 0}};

namespace frogboss {

// Used alone for the base point probe, so that it can meet nothing but this collision type.
constexpr u32 kWaterMask = 0x1000;
constexpr u32 kEnemyGroundMask = 0x2000;
constexpr float kBaseAngle = 3.14159265358979f / 3.0f;  // 60 degrees either side

const _sVector3d& cameraPos() {
  const _sVector3d* camera = gEnemyManager_getCamPos();
  return camera != nullptr ? *camera : _sVector3d::zero;
}

// The horizontal unit vector from a to b; straight ahead down -z when b is
// above or below a, so that no base point gets a NaN.
_sVector3d horizontalDir(const _sVector3d& a, const _sVector3d& b) {
  const float x = b.x - a.x, z = b.z - a.z;
  const float len = std::sqrt(x * x + z * z);
  // Written as a negated test so that a NaN length also takes the fallback.
  if (!(len > 0.0f)) return {0, 0, -1};
  return {x / len, 0, z / len};
}

// d turned by a about the vertical axis.
_sVector3d turnY(const _sVector3d& d, float a) {
  // A positive angle turns -z toward -x: {0, 0, -1} turned by 60 degrees gives about {-0.87, 0,
  // -0.5}. The height is kept.
  const float c = std::cos(a), s = std::sin(a);
  return {d.x * c + d.z * s, d.y, -d.x * s + d.z * c};
}

}  // namespace frogboss

TEnemyBossFrog::TEnemyBossFrog(const _sMatrix34& m, const VRBEnemyOptionData* option)
    : m_Collision(this), m_Modules(this) {
  m_TongueJoints.reserve(kTongueJointNum);
  init(m, option);
  s_vecWaterLevel[0] = s_vecWaterLevel[1] = {0, 0, 0, 0};
}

TEnemyBossFrog::~TEnemyBossFrog() {
  // The handle is -1 unless a loop is held, so each request is matched by one release, here or in
  // calcKeepSound.
  if (m_iKeepSoundHandle != -1) vrbAudio_release_keep_add_base(m_iKeepSoundHandle, false);
  m_iKeepSoundHandle = -1;
  s_vecWaterLevel[0] = s_vecWaterLevel[1] = {0, 0, 0, 0};
  m_Kidnap.terminateHairChain();
}

void TEnemyBossFrog::init(const _sMatrix34& m, const VRBEnemyOptionData*) {
  attachProc(_acpTaskManager::LEVEL_CALC, &TEnemyBossFrog::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TEnemyBossFrog::draw);

  m_Modules.setColliModPtr(&m_Collision);
  m_Modules.initCharacter(kKind);

  VRBEnemySOModule& body = so();
  body.initSceneObject(frogboss::kModel, frogboss::Animation_BossFrog_Size, frogboss::Animation_BossFrog);
  body.initSequence(frogboss::Sequence_BossFrog_Size, frogboss::Sequence_BossFrog);
  // The frog picks its own damage and death sequences.
  body.m_bDamageDeath = false;
  body.setWorldMatrix(&m);
  // The translation is the fourth column. initBasePoints reads this position, so it must be set
  // before that call.
  move().m_vPos = {m.m[0][3], m.m[1][3], m.m[2][3]};
  m_Collision.init(frogboss::Collision_BossFrog_Size, frogboss::Collision_BossFrog, true);

  VRBEnemyCameraModule& camera = m_Modules.m_CameraModule;
  camera.m_iDefaultPriority = 3;
  camera.setPriority(3);
  camera.m_fRadius = 10;
  camera.m_bUseBone = true;
  camera.setBoneIDByName("j_jaw");
  camera.m_bClampToSurface = true;

  char name[24];
  for (int i = 1; i <= kTongueJointNum; ++i) {
    std::snprintf(name, sizeof name, "j_tongue%d", i);
    // A missing joint is skipped, which moves the later ones down; an index here is a place in the
    // vector, not a joint number.
    if (ov::_sNode* node = body.getSceneNode(name)) m_TongueJoints.push_back(node);
  }

  body.setSeqNameTbl(frogboss::Sequence_BossFrog_NameTbl);
  phases().setPhaseNameTbl(frogboss::BossFrog_PhaseNameTbl);
  phases().setSubPhaseNameTbl(frogboss::BossFrog_SubPhaseNameTbl);

  body.setSequenceForce(frogboss::SEQ_SHOW01, -1, 0);
  m_bGroundAlign = false;
  phases().setPhase(PHASE_APPEAR);
  setNoDamageMode(true);
  move().setEnableGravity(false);
  move().setEnableAutoDependMatrix(true);
  m_bWaterCheck = true;

  initBasePoints();
  initKidnap();
  initShipCorners();
}

void TEnemyBossFrog::initBasePoints() {
  m_vInitialCamera = frogboss::cameraPos();
  const _sVector3d d = frogboss::horizontalDir(m_vInitialCamera, move().m_vPos);
  // With the camera at the origin and the frog straight down -z, the points start at about (0, 0,
  // -120), (-104, 0, -60) and (104, 0, -60).
  const float angles[kBasePointNum] = {0.0f, frogboss::kBaseAngle, -frogboss::kBaseAngle};
  VRBEnemyCollisionCheckModule* check = m_Modules.m_pCheckModule;
  const s32 savedMask = check != nullptr ? check->m_iType : -1;
  if (check != nullptr) check->m_iType = static_cast<s32>(frogboss::kWaterMask);
  for (int k = 0; k < kBasePointNum; ++k) {
    _sVector3d& p = m_vBasePoint[k];
    p = m_vInitialCamera + frogboss::turnY(d, angles[k]) * kBaseDistance;
    if (check != nullptr && check->getCollisionV(p) != 0) {
      // Copied at once, because the next probe may replace the shared hit position.
      p = *vrbGetColliPosRef();
    } else {
      // A miss is not fatal: the point stays where it was computed, at the camera's height.
      g_dbgConsole.printf("cannot get basepoint[%d] %f %f %f\n", k, p.x, p.y, p.z);
    }
  }
  // The water-only mask must not outlast the probing; the old mask returns with the enemy ground
  // bit added for the rest of the fight.
  if (check != nullptr) check->m_iType = savedMask | static_cast<s32>(frogboss::kEnemyGroundMask);
  const _sVector3d camera = frogboss::cameraPos();
  for (int k = 0; k < kBasePointNum; ++k) m_vBaseDir[k] = frogboss::horizontalDir(camera, m_vBasePoint[k]);
}

void TEnemyBossFrog::calc() {
  // The jaw, not the body's root, decides whether the frog is under water.
  const _sMatrix34* jaw = so().getSceneNode("j_jaw") != nullptr ? so().getNodeWorldMatrix("j_jaw") : nullptr;
  // Without a jaw the check point of the last frame stays in force.
  if (jaw != nullptr) {
    m_vCheckPoint = {jaw->m[0][3], jaw->m[1][3], jaw->m[2][3]};
    m_bCheckPointOnce = true;
  }
  m_Modules.calc();
  // The bottle the auto-player aims at: none once it has ended.
  m_pGasbombe = gasbombe();
  calcRikMirel();
  calcShip();
  calcWaterLevel();
  // Runs last so that a request made earlier in this frame is seen in this frame.
  calcKeepSound();
}

void TEnemyBossFrog::calcKeepSound() {
  if (m_bKeepSoundRequest) {
    if (m_iKeepSoundHandle == -1) m_iKeepSoundHandle = vrbAudio_request_keep_add_base(kKeepSoundCue, 0, false, false);
    // Cleared after use: the loop lives on only while every frame asks again, and the first frame
    // without a request releases it.
    m_bKeepSoundRequest = false;
  } else if (m_iKeepSoundHandle != -1) {
    vrbAudio_release_keep_add_base(m_iKeepSoundHandle, false);
    m_iKeepSoundHandle = -1;
  }
}

void TEnemyBossFrog::draw() {
  m_Modules.draw();
  drawRikMirel();
}

VRBEnemyBase* new_BossFrog(const _sMatrix34& m, const VRBEnemyOptionData* option) {
  return new TEnemyBossFrog(m, option);
}

VRBEnemyBase* new_BossFrog(const _sVector3d& p, const VRBEnemyOptionData* option) {
  return new_BossFrog(gEnemyManager_getCreateMatrixFromPos(p), option);
}
