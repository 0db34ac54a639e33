// The spider family's base: construction, the two set-up phases, the frame,
// drawing and destruction; the class statics.
#include <cmath>

#include "engine/math/Random.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemySpider.h"
#include "game/shell/debug/Console.h"

using ov::_sRandom;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {
// Takes a spider from a species row and a start matrix to a running task. The constructor calls
// init, which stores the arguments and either runs initPhase2 directly or leaves it in the calc
// slot, to be tried again until loadModel reports the model ready. Phase two then sets up the
// modules in order and hands the slot to calc. The statics are shared by the family and are read
// at different moments, so a change may reach only spiders that have not yet passed that point.
constexpr float kSpiderPi = 3.14159265f;
constexpr float kSpiderDegree = kSpiderPi / 180.0f;

// Column 3 of the matrix is the position and column 1 the up axis, which is how snapToGround reads
// it.
_sVector3d spiderColumn(const _sMatrix34& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }
}  // namespace

// The mode list is expanded through the stringizer, so the names keep the list's order and
// spelling without a second list to maintain.
#define VRB_SPIDER_AIMODE_NAME(name) #name,
const char* const TEnemySpiderBase::strAIModeName[AIMODE_NUM] = {VRB_SPIDER_AIMODES(VRB_SPIDER_AIMODE_NAME)};
#undef VRB_SPIDER_AIMODE_NAME

bool TEnemySpiderBase::s_bInitAtOnce = false;
bool TEnemySpiderBase::s_bAttackCenter = false;
VRBEnemyMoveModule::COLLISION_MODE TEnemySpiderBase::s_CollisionSideMode = VRBEnemyMoveModule::COLLISION_SEGMENT;
float TEnemySpiderBase::s_fDispScale = 1.0f;
// The death spin's range and the approach's turn, set as the family's
// statics are at start-up.
float TEnemySpiderBase::s_fDeathRotSpdMin = 5.0f * kSpiderDegree;
float TEnemySpiderBase::s_fDeathRotSpdMax = 15.0f * kSpiderDegree;
float TEnemySpiderBase::s_fToAttackRotBase = 0.3f * kSpiderPi;
int TEnemySpiderBase::s_iIKColiCheckNum = 4;
float TEnemySpiderBase::s_fToAttackDistBase = 80.0f;
float TEnemySpiderBase::s_fToAttackDistBaseLR = 120.0f;
float TEnemySpiderBase::s_fAttackDistance = 40.0f;
// The 1360 x 768 design's rectangle until the view is known.
float TEnemySpiderBase::s_fAttackPosSX = 100.0f;
float TEnemySpiderBase::s_fAttackPosSY = 100.0f;
// The margin is 100 on each side: 1360 - 100 = 1260 and 768 - 100 = 668.
float TEnemySpiderBase::s_fAttackPosEX = 1260.0f;
float TEnemySpiderBase::s_fAttackPosEY = 668.0f;

// The row is kept by reference and must outlive the spider. Phase two may run inside this
// constructor, where virtual calls do not yet reach a derived class's overrides.
TEnemySpiderBase::TEnemySpiderBase(TYPE type, const SSpiderData& row, const _sMatrix34& matrix,
                                   const VRBEnemyOptionData* option)
    : VRBEnemySpecies(row), m_eType(type), m_rRow(row) {
  init(type, matrix, option);
}

TEnemySpiderBase::~TEnemySpiderBase() { unlockAttackPos(); }

void TEnemySpiderBase::init(TYPE type, const _sMatrix34& matrix, const VRBEnemyOptionData* option) {
  m_eType = type;
  m_matInit = matrix;
  m_bDrawModel = true;
  m_bOption = option != nullptr;
  if (option != nullptr) {
    m_option.setSequenceSetType(option->getSequenceSetType());
    m_option.setSequenceParam(option->getSequenceParam());
    m_option.setOptDataStr(option->getOptDataStr());
  }
  // The death spin: a direction from two draws over half turns, a speed
  // from a third.
  const float a = _sRandom::getRandMT_F32() * kSpiderPi;
  const float b = _sRandom::getRandMT_F32() * kSpiderPi;
  // The length is 1 whatever the draws, since the squares sum to cos²b + sin²b, so the axis needs
  // no normalising.
  m_vecDeathRotAxis = {std::cos(a) * std::cos(b), std::sin(b), std::sin(a) * std::cos(b)};
  // A draw of 0.5 gives 5 + 10 * 0.5 = 10 degrees.
  m_fDeathRotSpd = s_fDeathRotSpdMin + (s_fDeathRotSpdMax - s_fDeathRotSpdMin) * _sRandom::getRandMT_F32();
  m_Modules.setColliModPtr(&m_Collision);
  m_Modules.initCharacter(m_rRow.kind);
  m_bCamPrio = true;
  m_sight.sightNum = 0;
  m_sight.sights = nullptr;
  // Latched per spider, because loadModel and the end of initPhase2 ask again, perhaps frames
  // later, when a script may have changed the static.
  m_bInitAtOnce = s_bInitAtOnce;
  if (m_bInitAtOnce) {
    initPhase2();
  } else {
    attachProc(_acpTaskManager::LEVEL_CALC, &TEnemySpiderBase::initPhase2);
  }
}

// True means the model is ready; false means phase two must leave and try again. Only the
// incremental path can return false.
bool TEnemySpiderBase::loadModel() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  const bool incremental = !m_bInitAtOnce && m_eType != TYPE_WA && m_eType != TYPE_WB;
  if (!incremental) {
    so.initSceneObject(m_rRow.model, m_rRow.animationCount, m_rRow.animations);
    return true;
  }
  if (m_eType >= TYPE_360 && !m_bPocoStarted) so.initSceneObjectPocoInit(m_eType == TYPE_360AMENBO ? 2 : 3);
  const bool first = !m_bPocoStarted;
  m_bPocoStarted = true;
  if (so.initSceneObjectPoco(m_rRow.model, m_rRow.animationCount, m_rRow.animations) != 0) return true;
  // After its first step the loader has its scene object or never will:
  // a model the banks cannot give is not still loading.
  if (!first && so.m_pSceneObject == nullptr) {
    g_dbgConsole.errPrintf("TEnemySpiderBase: cannot load the model %s\n", m_rRow.model);
    // The flag makes initPhase2 return at once if it still runs before the terminated task is
    // gone.
    m_bLoadFailed = true;
    static_cast<ov::_sTask*>(this)->terminate();
  }
  return false;
}

void TEnemySpiderBase::snapToGround() {
  const _sVector3d p = spiderColumn(m_matInit, 3);
  const _sVector3d u = spiderColumn(m_matInit, 1);
  // The probe follows the matrix's own up axis, not the world's, so a spider placed on a wall
  // snaps to that wall. With no hit the matrix stays as arranged.
  if (vrbGetCollisionL(p - u * kSnapLength, p + u * kSnapLength, kSnapMask) != 0) {
    const _sVector3d hit = *vrbGetColliPosRef();
    m_matInit.m[0][3] = hit.x;
    m_matInit.m[1][3] = hit.y;
    m_matInit.m[2][3] = hit.z;
  }
}

void TEnemySpiderBase::initPhase2() {
  if (m_bLoadFailed || !loadModel()) return;
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  VRBEnemyMoveModule& move = m_Modules.m_MoveModule;
  so.initSequence(static_cast<u32>(m_rRow.sequenceCount), m_rRow.sequences);
  snapToGround();
  so.setWorldMatrix(&m_matInit);
  move.m_vPos = spiderColumn(m_matInit, 3);
  m_Collision.init(static_cast<u32>(m_rRow.collisionCount), m_rRow.collisions, true);
  so.m_bDamageDeath = false;  // the spider's hooks choose its damage and death sequences
  if (s_fDispScale != 1.0f) so.setScaleVector(so.getScaleVector() * s_fDispScale);
  so.setSeqNameTbl(const_cast<const char**>(m_rRow.sequenceNames));
  so.setActNameTbl(const_cast<const char**>(m_rRow.actionNames));

  VRBEnemyCameraModule& camera = m_Modules.m_CameraModule;
  camera.m_iDefaultPriority = m_eType == TYPE_WA || m_eType == TYPE_360 || m_eType == TYPE_360P ? 1 : 0;
  camera.resetPriority();
  camera.m_fDistanceLimit = kCameraDistance;
  // Without the pelvis the interest stays on the move module's position.
  camera.m_bUseBone = so.getSceneNode("j_pelvis") != nullptr;
  if (camera.m_bUseBone) camera.setBoneIDByName("j_pelvis");
  so.m_bCulling = true;
  so.m_fCullRadius = kCullRadius;
  so.m_bPelvis = true;

  parseOptionData(m_bOption ? &m_option : nullptr);
  // Read after the option data, so the mode follows whichever sequence is current once the options
  // are in.
  const int category = so.getCurrentSequenceCategory();
  if (category == VRB_SEQ_CATEGORY_SHOW) {
    setAIMode(APPEAR);
  } else if (category == VRB_SEQ_CATEGORY_APPEAR_ATTACK) {
    setAIMode(APPEARATTACK);
    move.m_bFree = false;
  }
  if (m_eType == TYPE_SPIDER) {
    move.setCollisionSideMode(s_CollisionSideMode);
    move.setCollideMoveMode(VRBEnemyMoveModule::COLLIDEMOVE_SLIDE2);
    m_Collision.m_CheckModule.setSideMaterialType(kSideMaterial);
    move.m_fStepHeight = kSideTestHeight;
  }
  move.setDependMatrix(gEnemyManager_getViewMatrixInv());
  move.setEnableUpdateDependMatrix(true);
  move.setEnableCalcDependMatrix(false);
  attachModelFunc();
  m_bWaterCheck = true;
  initMenu();

  // A spider set up at once has no calc procedure yet and attaches one. Otherwise this function is
  // itself running from that slot, so the slot is changed; attaching would leave phase two in
  // place.
  if (m_bInitAtOnce) {
    attachProc(_acpTaskManager::LEVEL_CALC, &TEnemySpiderBase::calc);
  } else {
    m_proc[_acpTaskManager::LEVEL_CALC].change(&TEnemySpiderBase::calc);
  }
  attachProc(_acpTaskManager::LEVEL_DRAW, &TEnemySpiderBase::draw);
  VRBEnemyLifeModule& life = m_Modules.m_LifeModule;
  life.m_bLifetime = true;
  life.m_iLifetime = m_iLifetimeLimit;
}

void TEnemySpiderBase::calc() {
  m_Modules.calc();
  const float y = m_Modules.m_MoveModule.m_vPos.y;
  // Tested after the modules have run, so it sees this frame's position. The limits themselves
  // survive: with -50 and 100, y = -50 stays and y = -51 ends the spider.
  if (m_bDeathHeight && (y < m_fDeathHeightMin || y > m_fDeathHeightMax)) setTerminate(true);
}

void TEnemySpiderBase::draw() {
  if (m_bDrawModel) m_Modules.draw();
  drawFunc();
}

void TEnemySpiderBase::ebProcessPrevFunc() {
  m_vecMove = _sVector3d::zero;
  m_vecRot = _sVector3d::zero;
}
