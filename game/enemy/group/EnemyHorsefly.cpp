// The horsefly's body: creation, its place in the swarm, its pose and
// wing flip-book, its drawing into the swarm's batch, sounds and death.
#include "game/enemy/group/EnemyHorsefly.h"

#include <cmath>

#include "audio/frontend/vrb_audio.h"
#include "engine/math/Random.h"
#include "game/enemy/EnemyManager.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/debug/Console.h"
#include "game/stage/VehicleAlly.h"
#include "platform/arcade/game/System.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
using Manager = TEnemyHorseflyGroupManager;

const VRBEnemySpeciesData<VRBEnemyCollisionNoModelModule> EnemyHorseflyData = {
    8, "ny_horsefly.efo", 0, nullptr, 0, nullptr, 0, nullptr, nullptr};

namespace {
// The constructor hands this to initCharacter, and it has to stay equal to the first entry of
// EnemyHorseflyData.
constexpr int kKind = 8;
constexpr int kWingModels = 4;
constexpr float kCreateSpread = 10.0f;  // a new horsefly starts within +-10 of its point
constexpr float kCollisionRadius = 10.0f;
constexpr int kCollisionType = 0x10400;  // an enemy that shots pass through
constexpr float kFaceCameraDepth = 30.0f;
// Compared with squared lengths in setPose, so it stands for a movement of about 0.32 units per
// frame, not 0.1.
constexpr float kStill = 0.1f;
constexpr float kScale = 0.2f;
constexpr float kEpsilon = 1.1920929e-7f;
// calcDead tests the counter before raising it: it starts at 0 and must exceed 60, so the task is
// ended on the 62nd dead frame.
constexpr int kDeadFrames = 60;
constexpr int kStageOfFiveScore = 3;
constexpr int kStageScore = 5;
constexpr int kSoundAttackHit = 0x04131802;
constexpr int kSoundDeath = 0x00FF4817;

// Matrices are indexed row first, so a column gathers one element from each row; columns 0 to 2
// are the axes and column 3 is the position.
_sVector3d columnHorsefly(const _sMatrix34& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }
void setColumn(_sMatrix34* m, int c, const _sVector3d& v) {
  m->m[0][c] = v.x;
  m->m[1][c] = v.y;
  m->m[2][c] = v.z;
}
float det3(const _sVector3d& a, const _sVector3d& b, const _sVector3d& c) { return dot(a, cross(b, c)); }
}  // namespace

VRBEnemyBase* new_Horsefly(const _sMatrix34& m, const VRBEnemyOptionData* opt) {
  return new TEnemyHorsefly(EnemyHorseflyData.model, m, opt);
}

VRBEnemyBase* new_Horsefly(const _sVector3d& p, const VRBEnemyOptionData* opt) {
  return new_Horsefly(gEnemyManager_getCreateMatrixFromPos(p), opt);
}

// Runs while the constructor's base arguments are evaluated, before any member exists, so it is
// static and must not touch the horsefly.
ov::_sTask* TEnemyHorsefly::prepareLink() {
  new_EnemyHorseflyGroupManager();
  ov::_sTask* ref = Manager::getLastGroupPtr();
  if (ref == nullptr) g_dbgConsole.printf("NULL!! pTask(acpTaskCreateNext)\n");
  return ref;
}

TEnemyHorsefly::TEnemyHorsefly(const char* modelName, const _sMatrix34& m, const VRBEnemyOptionData* opt)
    // The link target exists before the task part is built: the manager is
    // made first when there is none, and the horsefly runs after it and
    // after every group.
    : VRBEnemySpecies(EnemyHorseflyData, LINK_AFTER, prepareLink()) {
  m_aimQueue.clear();
  m_pPtnChg = nullptr;
  m_pSDB = nullptr;
  m_pGroup = nullptr;
  init(modelName, m, opt);
}

void TEnemyHorsefly::init(const char* modelName, const _sMatrix34& m, const VRBEnemyOptionData* opt) {
  // Without a bank manager or a model name the database stays null, and the flip-book is still
  // created with that null.
  m_pSDB = g_pBankManager != nullptr && modelName != nullptr ? g_pBankManager->getSceneDatabase(modelName, 0) : nullptr;
  m_pPtnChg = new VRBModelPtnChg(m_pSDB, 0, kWingModels, m, VRBModelPtnChg::PLAY_LOOP);
  m_Modules.setColliModPtr(&m_Collision);
  m_Modules.initCharacter(kKind);
  m_Collision.init({kCollisionRadius, kCollisionType});
  m_Collision.initMatrixPtr(&m_pPtnChg->m_Matrix, 0);

  m_vecPos = columnHorsefly(m, 3);
  // A draw of 0 gives -10 and a draw of 0.75 gives -10 + 15 = +5; each axis has its own draw, so
  // the spread fills a box, not a sphere.
  m_vecPos.x += -kCreateSpread + 2 * kCreateSpread * ov::_sRandom::getRandMT_F32();
  m_vecPos.y += -kCreateSpread + 2 * kCreateSpread * ov::_sRandom::getRandMT_F32();
  m_vecPos.z += -kCreateSpread + 2 * kCreateSpread * ov::_sRandom::getRandMT_F32();
  m_vecTgtPos = m_vecTgtPosOld = m_vecPosOld = m_vecPos;
  m_vecSpd = m_vecSpdOld = m_vecOffsetSpd = m_vecOffsetSpdOld = m_vecAccel = _sVector3d::zero;
  m_vecAllyPos = m_vecAllyPosOld = TVehicleAlly::getVecPos();
  m_vecFlyAway = {0, 1, 0};
  initParam();
  m_iEscapeItvl = s_iEscapeItvlTimer;
  m_bEscape = false;
  m_eAimType = m_eAimTypeBase = AIMPOS_NONE;
  m_vecAim = _sVector3d::zero;
  m_iFrame = 0;

  VRBEnemyMoveModule& move = m_Modules.m_MoveModule;
  move.m_bFree = true;
  // setPose reads the position back from the move module, so the module must start at the
  // scattered point or the first pose would jump.
  move.m_vPos = m_vecPos;
  m_iSoundAttack = -1;
  m_idTgtEnemy = 0;
  m_fDistToTgtPosNext = s_fDistToTgtPosNext;
  m_vecTgtEnemyOffset = _sVector3d::zero;

  setTaskID(ulHandle);
  attachProc(_acpTaskManager::LEVEL_CALC, &TEnemyHorsefly::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TEnemyHorsefly::draw);
  if (Manager* manager = Manager::s_pEnemyHorseflyGroupManager) manager->addFly(this);

  // Comes after the defaults above because the option hook writes the base aim, and for a script
  // point also m_vecAim and m_vecTgtPos; parsed earlier, they would be reset.
  parseOptionData(opt);
  initMenu();
  m_iTraceIdx = 0;
  if (pGameLoop != nullptr && pGameLoop->m_iStage == kStageOfFiveScore) m_Modules.m_ScoreModule.m_iScore = kStageScore;
}

TEnemyHorsefly::~TEnemyHorsefly() { terminate(); }

// The sound goes first while its handle is still held, then the horsefly leaves its group and the
// manager so that neither list keeps a pointer to it.
void TEnemyHorsefly::terminate() {
  endSound();
  if (m_pGroup != nullptr) {
    m_pGroup->delList(this);
    m_pGroup = nullptr;
  }
  if (Manager* manager = Manager::s_pEnemyHorseflyGroupManager) manager->delFly(this);
  // The shot sphere follows the flip-book's matrix: let go of it first.
  m_Collision.initMatrixPtr(nullptr, 0);
  delete m_pPtnChg;
  m_pPtnChg = nullptr;
  m_aimQueue.clear();
}

void TEnemyHorsefly::parseOptionDataFunc(const VRBEnemyOptionData* opt) {
  // Horsefly options win even when their aim is AIMPOS_NONE. The script's aim is used only when
  // opt is null or of another type, as the cast then gives null.
  if (const auto* fly = dynamic_cast<const SOptionData*>(opt)) {
    m_eAimTypeBase = fly->m_eAimType;
    m_vecOptionParam = fly->m_vecAim;
    m_fOptionParam = fly->m_fAimParam;
  } else if (s_AimTypeUser != AIMPOS_NONE) {
    m_eAimTypeBase = s_AimTypeUser;
    m_vecOptionParam = s_vecOptionParam;
    m_fOptionParam = s_fOptionParam;
    if (s_AimTypeUser == AIMPOS_3D) m_vecAim = m_vecTgtPos = s_vecOptionParam;
  }
}

// The order matters: the limits are eased and the target steered before the modules run, and
// setPose then takes over the position the move module holds. Life is tested last, so the frame of
// death is still posed and calcDead starts with the next one.
void TEnemyHorsefly::calc() {
  calcParam();
  _sVector3d offset;
  if (isReadyToEscape(offset)) beginEscape(offset);
  calcTarget();
  m_Modules.calc();
  setPose();
  ++m_iEscapeItvl;
  if (getLife() <= 0) {
    // The age counter is reused as the death clock, so it has to restart at 0.
    m_iFrame = 0;
    m_proc[_acpTaskManager::LEVEL_CALC].change(&TEnemyHorsefly::calcDead);
  } else {
    ++m_iFrame;
  }
}

// Neither steers nor poses: the last pose stays, and draw leaves a dead horsefly out of the batch
// while its modules go on running.
void TEnemyHorsefly::calcDead() {
  m_Modules.calc();
  if (m_iFrame > kDeadFrames) setTerminate(true);
  ++m_iFrame;
}

void TEnemyHorsefly::setPose() {
  m_vecPosOld = m_vecPos;
  m_vecPos = m_Modules.m_MoveModule.m_vPos;
  m_vecSpdOld = m_vecSpd;
  m_vecOffsetSpdOld = m_vecOffsetSpd;
  // The horsefly's own speed, without the offset part: a move of 3 along x with an offset speed of
  // 1 leaves 2.
  m_vecSpd = m_vecPos - m_vecPosOld - m_vecOffsetSpd;
  if (m_iSoundAttack != -1) vrbAudio_update3d_keep_add_base(m_iSoundAttack, m_vecPos);

  const _sMatrix34* viewInv = gEnemyManager_getViewMatrixInv();
  const _sMatrix34& camera = viewInv != nullptr ? *viewInv : _sMatrix34::unit;
  const bool attacking = isAttacking();
  // In a dive the camera's third axis stands in for the speed, so a slow dive does not end up in
  // the fallback below.
  _sVector3d d = attacking ? columnHorsefly(camera, 2) : m_vecSpd;
  if (lengthSq(d) < kEpsilon) {
    g_dbgConsole.printf("horsefly pos oldpos...\n");
    // The substitute has length 1, so outside a dive it also passes the kStill test below and a
    // motionless horsefly is posed along -z.
    d = {0, 0, -1};
  }
  _sVector3d screen;
  getProjectXYZ(&screen, &m_vecPos, -1, nullptr);

  _sMatrix34& pose = m_pPtnChg->m_Matrix;
  if (!attacking && std::fabs(screen.z) >= kFaceCameraDepth && lengthSq(d) >= kStill) {
    const _sVector3d f = d / length(d);
    // Near-vertical travel would make the y axis almost parallel to f and the cross product
    // vanish, so z serves as up. With d = (0.1, 2, 0.1) the horizontal part is 0.02, below 0.1,
    // and z is taken.
    const _sVector3d up = d.x * d.x + d.z * d.z < kStill ? _sVector3d{0, 0, 1} : _sVector3d{0, 1, 0};
    // Side is up x forward, then the true up is forward x side: y up and f = +z give s = +x and u
    // = +y, the unit rotation.
    _sVector3d s = cross(up, f);
    const float sl = length(s);
    if (sl > 0) s /= sl;
    const _sVector3d u = cross(f, s);
    // A proper right-handed frame gives about 1. If up and f were parallel, s would stay zero and
    // the determinant 0, and the unit matrix is used instead.
    if (det3(s, u, f) > kEpsilon) {
      setColumn(&pose, 0, s);
      setColumn(&pose, 1, u);
      setColumn(&pose, 2, f);
    } else {
      pose = _sMatrix34::unit;
    }
  } else {
    // Close to the camera plane, diving or almost still: the face to the
    // camera.
    for (int c = 0; c < 3; ++c) setColumn(&pose, c, columnHorsefly(camera, c));
  }
  // Written after the branches because the unit fallback overwrites the whole matrix, position
  // included.
  setColumn(&pose, 3, m_vecPos);
  const _sVector3d scale = {kScale, kScale, kScale};
  // Both branches have rewritten columns 0 to 2, so the scale is applied to a fresh rotation and
  // not on top of last frame's.
  setMatrixScale(&pose, &scale);
  if (s_bPtnChg) m_pPtnChg->update();
}

void TEnemyHorsefly::draw() {
  Manager* manager = Manager::s_pEnemyHorseflyGroupManager;
  if (getLife() > 0 && (!VRBEnemySOModule::s_bEnableCulling || isInScreen(&m_vecPos, kCollisionRadius, -1)) &&
      manager != nullptr) {
    // Only adds the current wing model and matrix to the shared batch; the manager's tail submits
    // it later. Without a manager nothing is added, but the modules below still draw.
    manager->m_ptnInst.addModel(m_pPtnChg->getIndex(), &m_pPtnChg->m_Matrix);
  }
  m_Modules.draw();
}

int TEnemyHorsefly::getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) {
  switch (item) {
    case VRBEnemySoundModule::SE_ATTACK_HIT:
      return kSoundAttackHit;
    case VRBEnemySoundModule::SE_DEATH:
      return kSoundDeath;
    default:
      return -1;
  }
}

void TEnemyHorsefly::beginSound() {
  // -1 means no sound is held. Testing it keeps a second call from requesting another sound and
  // losing the first handle.
  if (m_eAimType == AIMPOS_FLYAWAY || m_iSoundAttack != -1) return;
  m_iSoundAttack = vrbAudio_request3d_keep_add_base(s_soundMoveUnitAttack, 0, m_vecPos, false, false);
}

void TEnemyHorsefly::endSound() {
  if (m_iSoundAttack == -1) return;
  vrbAudio_release3d_keep_add_base(m_iSoundAttack, false);
  m_iSoundAttack = -1;
}

// Lets the group's death effect start only once no member has life left: a single living member
// returns early. A horsefly without a group never starts it.
void TEnemyHorsefly::beginDeathFunc() {
  if (m_pGroup == nullptr) return;
  for (const TEnemyHorsefly* member : m_pGroup->m_listFly) {
    if (member->getLife() > 0) return;
  }
  vrbSwarmBeginAllDeath(this, m_vecPos);
}

bool TEnemyHorsefly::isEnding() const { return getTerminate() || (ucFlags & FLAG_KILL) != 0; }

// The table is flat, parameter x 3 + state: state 1 reads rows 1 and 4. A draw of 0.5 there gives
// a speed of 0.8 - 0.2 x 0.5 = 0.7, and a range written high to low works the same way. state must
// be 0 to 2, so the -1 of paramStateOf must not be passed in.
void TEnemyHorsefly::setParamByState(int state, bool now) {
  const float* accel = s_fParam[0 * 3 + state];
  const float* speed = s_fParam[1 * 3 + state];
  const float r0 = ov::_sRandom::getRandMT_F32();
  const float r1 = ov::_sRandom::getRandMT_F32();
  m_fAccelLimitTgt = accel[0] + (accel[1] - accel[0]) * r0;
  m_fSpdMaxTgt = speed[0] + (speed[1] - speed[0]) * r1;
  if (now) {
    m_fAccelLimit = m_fAccelLimitTgt;
    m_fSpdMax = m_fSpdMaxTgt;
  }
}

void TEnemyHorsefly::calcParam() {
  // Closes a tenth of the gap per frame at the default ratio: from 2.0 toward 0.7 the speed goes
  // 1.87, then 1.753.
  m_fAccelLimit += (m_fAccelLimitTgt - m_fAccelLimit) * s_fParamItpRatio;
  m_fSpdMax += (m_fSpdMaxTgt - m_fSpdMax) * s_fParamItpRatio;
}

int TEnemyHorsefly::paramStateOf(const TEnemyHorseflyGroup* group) {
  if (group == nullptr) return 0;
  switch (group->m_eCalcMode) {
    case TEnemyHorseflyGroup::CALC_MODE_AROUND:
      return 0;
    case TEnemyHorseflyGroup::CALC_MODE_ATTACK:
      return 1;
    default:
      return -1;
  }
}

void TEnemyHorsefly::setAttack() {
  m_eAimType = AIMPOS_PLAYER;
  const float r1 = ov::_sRandom::getRandMT_F32();
  const float r2 = ov::_sRandom::getRandMT_F32();
  // x and y are screen pixels and z is a depth. In the 4:3 rectangle two draws of 0.5 give its
  // middle, (320, 240).
  m_vecAim = {s_fAttackRegionSX + (s_fAttackRegionEX - s_fAttackRegionSX) * r1,
              s_fAttackRegionSY + (s_fAttackRegionEY - s_fAttackRegionSY) * r2, s_fAttackZ};
  m_Modules.m_AttackModule.beginAttack();
  m_iAttackFrame = 30;
}

void TEnemyHorsefly::initStaticValue() {
  // The wide screen (screen mode 0) dives into the design's rectangle, 100
  // to 1260 by 100 to 668 of its 1360 x 768 frame, spread over the game view
  // as it is wide: over the cabinet's 2048-wide view too, not packed into its
  // upper left corner. The 4:3 windows keep their 640 x 480 one.
  if (g_iScreenMode == 0) {
    // A 1360 x 768 view gives factors of 1 and the rectangle as designed; a 2048-wide one gives kx
    // of about 1.506, so x runs from about 151 to 1897.
    const float kx = VRBEnemyBase::getDrawSizeX() / 1360.0f, ky = VRBEnemyBase::getDrawSizeY() / 768.0f;
    s_fAttackRegionSX = 100.0f * kx;
    s_fAttackRegionSY = 100.0f * ky;
    s_fAttackRegionEX = 1260.0f * kx;
    s_fAttackRegionEY = 668.0f * ky;
  } else {
    s_fAttackRegionSX = 50.0f;
    s_fAttackRegionSY = 50.0f;
    s_fAttackRegionEX = 590.0f;
    s_fAttackRegionEY = 430.0f;
  }
}
