// The mantis boss's life: construction, set-up, the frame, drawing, the two
// kidnap slots, destruction and the factory.
#include <cmath>
#include <cstdio>

#include "audio/frontend/vrb_audio.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionData.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/boss/EnemyBossFactories.h"
#include "game/enemy/boss/EnemyBossMantis.h"
#include "game/enemy/boss/EnemyBossMantisLocal.h"
#include "game/enemy/group/EnemySpiderWC.h"
#include "game/object/ObjChain.h"
#include "game/player/AutoCamera.h"
#include "game/shell/debug/Console.h"
#include "game/stage/StageManager.h"

#include "anim/SceneObject.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr const char* kAntennaJoint[2] = {"j_antena_a1_L", "j_antena_a1_R"};
constexpr float kAntennaSign[2] = {-1.0f, 1.0f};
constexpr const char* kBlurJoint[2] = {"j_leg_a1_R", "j_leg_a1_L"};
constexpr int kGrabQuietFrames = 120;  // a grab row shows no camera target before this frame
constexpr int kFinishCameraEnd = 80;   // finish and hit rows show none after this frame

_sMatrix34 mantisRotY(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}}};
}

// Whether a kidnap row shows the carried character's head to the camera at
// this frame: the hold loops always, the grabs only from frame 120, the
// finishes and hits only up to frame 80.
bool kidnapHeadShown(int row, const VRBSOModule::SSimpleAnimationTable&, float frame) {
  switch (row % 4) {
    case 0: return frame >= static_cast<float>(kGrabQuietFrames);
    case 1: return true;
    default: return frame <= static_cast<float>(kFinishCameraEnd);
  }
}

}  // namespace

TEnemyBossMantis::TEnemyBossMantis(const Mat34& matrix, const VRBEnemyOptionData* option)
    : m_Collision(this), m_Modules(this) {
  for (int i = 0; i < 2; ++i) m_aSightPhase4[i] = Sight_BossMantis_phase4[i].rows[0];
  m_aSightPhase5[0] = Sight_BossMantis_phase_5[0];
  init(matrix, option);
}

void TEnemyBossMantis::init(const Mat34& matrix, const VRBEnemyOptionData* option) {
  m_Modules.setColliModPtr(&m_Collision);
  m_Collision.m_CheckModule.m_iType |= 0x2000;
  m_Modules.initCharacter(kKind);

  VRBEnemySOModule& so = m_Modules.m_SOModule;
  so.initSceneObject(kModel, Animation_BossMantis_Size, Animation_BossMantis);
  so.initSequence(Sequence_BossMantis_Size, Sequence_BossMantis);
  so.setWorldMatrix(&matrix);
  m_Modules.m_MoveModule.m_vPos = {matrix.m[0][3], matrix.m[1][3], matrix.m[2][3]};

  m_Collision.init(Collision_BossMantis_Size, Collision_BossMantis, true);
  so.m_bDamageDeath = false;  // the boss requests its death sequence itself
  so.setSeqNameTbl(const_cast<const char**>(Sequence_BossMantis_NameTbl));

  VRBEnemyCameraModule& camera = m_Modules.m_CameraModule;
  camera.resetPriority();
  camera.setPriority(kCameraPriority);
  camera.m_bOn = true;

  parseOptionData(option);
  initMenu();
  // The boss keeps its own height (ground probes, then flight): the move
  // step neither falls nor snaps it to the ground.
  m_Modules.m_MoveModule.m_bGravity = false;
  attachProc(_acpTaskManager::LEVEL_CALC, &TEnemyBossMantis::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TEnemyBossMantis::draw);
  m_Modules.m_MoveModule.m_bFree = true;

  place(matrix);

  so.m_bRootMotionOff = true;  // the boss takes the "offset" node's motion itself
  set_camera(0);

  for (int i = 0; i < 2; ++i) m_bAntennaJoint[i] = so.getNodeWorldMatrix(kAntennaJoint[i]) != nullptr;
  refreshAntennae();
  for (int i = 0; i < 2; ++i) {
    if (!m_bAntennaJoint[i]) {
      g_dbgConsole.errPrintf("mantis: no node[%s] in %s: no antenna chain\n", kAntennaJoint[i], kModel);
      continue;
    }
    m_hAntenna[i] = new_ObjChain_stage3_Boss_Hige(&m_mtxAntenna[i], static_cast<int>(getTaskID()));
  }

  m_hStepSound = vrbAudio_get3d_keep_with_cue_add_base(kStepLength, kStepCue);

  const VRBEnemyAnimationTable* const animations[2] = {BossMantis_Anim_Rik, BossMantis_Anim_Mirel};
  const VRBSOModule::SSimpleAnimationTable* const rows[2] = {BossMantis_AnimTable_Rik, BossMantis_AnimTable_Mirel};
  m_Kidnap.init(animations, rows, kMantisKidnapRows, &kidnapHeadShown);
  m_Kidnap.initHairChain(static_cast<int>(getTaskID()), "mantis");
  m_iKidnapTarget = 0;

  for (int i = 0; i < 2; ++i) m_aBlur[i].set(so.getNodeWorldMatrix(kBlurJoint[i]), kBlurLayout);
}

void TEnemyBossMantis::place(const Mat34& matrix) {
  // The area's origin; without a stage the placement's own point.
  _sVector3d pos = {matrix.m[0][3], matrix.m[1][3], matrix.m[2][3]};
  if (g_pStageManager != nullptr) {
    const _sMatrix34& area = g_pStageManager->getNowOffsetMatrix();
    pos = {area.m[0][3], area.m[1][3], area.m[2][3]};
  }
  pos.y += kPlaceRaise;
  if (m_Collision.m_CheckModule.getCollisionV(pos) != 0) {
    const tagNL_COLLI_RESULT* hit = nlGetColliResult();
    pos = {hit->pos.x, hit->pos.y, hit->pos.z};
  }
  m_fAngleX = m_fAngleZ = 0.0f;
  m_fAngleY = get_to_camera_angleY(pos, 0);
  m_mtxRot = mantisRotY(m_fAngleY);
  _sMatrix34 world = m_mtxRot;
  world.m[0][3] = pos.x;
  world.m[1][3] = pos.y;
  world.m[2][3] = pos.z;
  m_Modules.m_SOModule.setWorldMatrix(&world);
  m_mtxWorld = world;
  m_mtxKidnap = world;
  m_vPos = pos;
  m_Modules.m_MoveModule.m_vPos = pos;
  m_mtxOffsetPrev = m_mtxOffsetDelta = _sMatrix34::unit;
  m_bOffsetMotion = false;
}

bool TEnemyBossMantis::refreshAntennae() {
  bool all = true;
  for (int i = 0; i < 2; ++i) {
    const _sMatrix34* joint = m_bAntennaJoint[i] ? so().getNodeWorldMatrix(kAntennaJoint[i]) : nullptr;
    if (joint == nullptr) {
      all = false;
      continue;
    }
    m_mtxAntenna[i].setMul(*joint, mantisRotY(kAntennaSign[i] * kAntennaTurn));
  }
  return all;
}

void TEnemyBossMantis::set_camera(int kind) {
  VRBEnemyCameraModule& camera = m_Modules.m_CameraModule;
  camera.resetPriority();
  camera.setPriority(kind == 4 ? 3 : 5);
  camera.m_iExtra = kind == 4 ? 0 : 1;
  camera.m_fDistanceLimit = 2000.0f;
  camera.m_bUseBone = true;
  camera.setBoneIDByName("j_pelvis");
}

void TEnemyBossMantis::calc() {
  m_Modules.calc();
  calcRikMirel();
  for (int h : {m_hJumpSound0, m_hJumpSound1}) {
    if (h != 0) vrbAudio_update3d_keep_add_base(h, m_vPos);
  }
  frameFeedback();
  for (EffectBlur& blur : m_aBlur) blur.calc(m_iSeqId, m_fFrame);
  refreshAntennae();
  ++m_iFrameCount;
}

void TEnemyBossMantis::draw() {
  m_Modules.draw();
  drawRikMirel();
}

void TEnemyBossMantis::calcRikMirel() { m_Kidnap.calc(&m_mtxKidnap); }

void TEnemyBossMantis::drawRikMirel() { m_Kidnap.draw(); }

void TEnemyBossMantis::addMenu(const char* path) {
  // The debug menu's entries are named and dropped: this build registers
  // no menu for the boss.
  char name[128];
  for (int phase = 0; phase < 8; ++phase) std::snprintf(name, sizeof(name), "%s|PhaseLife|(%d)", path, phase);
  std::snprintf(name, sizeof(name), "%s|AirFight", path);
  std::snprintf(name, sizeof(name), "%s|AirFight(Last)", path);
  std::snprintf(name, sizeof(name), "%s|Distance", path);
}

void TEnemyBossMantis::releaseSounds() {
  for (int* h : {&m_hJumpSound0, &m_hJumpSound1, &m_hStepSound}) {
    if (*h != 0) vrbAudio_release3d_keep_add_base(*h, false);
    *h = 0;
  }
}

TEnemyBossMantis::~TEnemyBossMantis() {
  releaseSounds();
  // A seat vibration that runs until stopped ends with the boss, not with
  // the ride.
  set_seat_vibration(-1, false);
  m_Kidnap.terminateHairChain();
}

VRBEnemyBase* new_EnemyBossMantis(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option) {
  return new TEnemyBossMantis(matrix, option);
}

VRBEnemyBase* new_EnemyBossMantis(const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option) {
  return new_EnemyBossMantis(gEnemyManager_getCreateMatrixFromPos(position), option);
}
