// The dragonfly's tables, construction, placement and what it does every
// frame outside its modes (EnemyDragonflyModes.cpp).
#include "game/enemy/ai/EnemyDragonfly.h"

#include <cmath>
#include <cstdio>

#include "engine/math/Random.h"
#include "game/enemy/EnemyArrange.h"
#include "game/enemy/EnemyManager.h"
#include "game/player/AutoCamera.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

using Dragonfly = TEnemyDragonfly;

// Each sequence plays its own row once per loop: {row, speed, blend, options, loop}.
constexpr SSequenceAnim kSteps[Sequence_Dragonfly_Size][1] = {
    {{0, 1.0f, -1, nullptr, {1}}},  {{1, 1.0f, -1, nullptr, {1}}},  {{2, 1.0f, -1, nullptr, {1}}},
    {{3, 1.0f, -1, nullptr, {1}}},  {{4, 1.0f, -1, nullptr, {1}}},  {{5, 1.0f, -1, nullptr, {1}}},
    {{6, 1.0f, -1, nullptr, {1}}},  {{7, 1.0f, -1, nullptr, {1}}},  {{8, 1.0f, -1, nullptr, {1}}},
    {{9, 1.0f, -1, nullptr, {1}}},  {{10, 1.0f, -1, nullptr, {1}}}, {{11, 1.0f, -1, nullptr, {1}}},
    {{12, 1.0f, -1, nullptr, {1}}},
};
// {category, priority, step count, steps}
constexpr SSequence kSequences[Sequence_Dragonfly_Size] = {
    {0, 0, 1, kSteps[0]},  {0, 0, 1, kSteps[1]},  {0, 0, 1, kSteps[2]},  {0, 0, 1, kSteps[3]},  {0, 0, 1, kSteps[4]},
    {0, 0, 1, kSteps[5]},  {0, 0, 1, kSteps[6]},  {0, 0, 1, kSteps[7]},  {0, 0, 1, kSteps[8]},  {0, 0, 1, kSteps[9]},
    {0, 0, 1, kSteps[10]}, {0, 0, 1, kSteps[11]}, {0, 0, 1, kSteps[12]},
};

// Sound items the dragonfly voices: {first item, last item, code}.
struct SoundRow {
  int first, last, code;
};
// Ranges are inclusive and getSoundCodeFunc reads them from the top, so where two rows overlap the
// earlier one wins.
constexpr SoundRow kSounds[] = {
    {VRBEnemySoundModule::SE_ATTACK_HIT, VRBEnemySoundModule::SE_ATTACK_HIT, 0x04131805},  // attack hit
    {5, 8, 0x00FF4C02},                                                                    // hits taken
    {12, 12, 0x00FF4600},                                                                  // death
};

// Camera-target kind by mode 0 to 9; other modes 0.
constexpr int kCameraTargetKind[Dragonfly::kModeNum] = {2, 2, 0, 0, 3, 3, 3, 1, 1, 1};

constexpr float kPiDragonfly = 3.14159265358979f;
// Becomes the life module's dead limit, which procAiModeDeath divides the dead count by to fade
// the model out.
constexpr int kDeadLimit = 60;
// Frames in a row without contact; ebProcessPostFunc counts first and then tests with >, so the
// 61st such frame ends the dragonfly.
constexpr int kLostGroundLimit = 60;
constexpr float kBankRate = 0.2f;

float rndDragonfly() { return ov::_sRandom::getRandMT_F32(); }
// U[a, b)
float uniform(float a, float b) { return a + (b - a) * rndDragonfly(); }

// The game camera's camera-to-world matrix (camera 2), else the current
// game camera's.
_sMatrix34 rideCameraToWorld() {
  // Each pointer is tested in turn, and camera 2 itself may be null; in these cases the current
  // game camera stands in.
  if (g_pAcpMain != nullptr && g_pAcpMain->m_pCameraManager != nullptr) {
    if (const acpCamera* c = g_pAcpMain->m_pCameraManager->getCamera(2)) return c->m_mtxViewInv;
  }
  return vrbAiWorldFromCamera(_sMatrix34::unit);
}

}  // namespace

// The row number is the SEQUENCE value, and kSteps names the same row, so the enum, this table and
// kSteps must keep one order. The last two rows share a file; the second is the mirrored form used
// as Sequence_ATTACK05_R.
const VRBEnemySOModule::SAnimationTable tblAnimation_Dragonfly[Sequence_Dragonfly_Size] = {
    // {animation file, mirrored}
    {"/anim/enemy/dra/kw_dra_dam01.ixo", {0}},     {"/anim/enemy/dra/kw_dra_dead01.ixo", {0}},
    {"/anim/enemy/dra/kw_dra_dead02.ixo", {0}},    {"/anim/enemy/dra/kw_dra_fly01.ixo", {0}},
    {"/anim/enemy/dra/kw_dra_fly02.ixo", {0}},     {"/anim/enemy/dra/kw_dra_fly03.ixo", {0}},
    {"/anim/enemy/dra/kw_dra_fly04.ixo", {0}},     {"/anim/enemy/dra/kw_dra_attack01.ixo", {0}},
    {"/anim/enemy/dra/kw_dra_attack02.ixo", {0}},  {"/anim/enemy/dra/kw_dra_attack03.ixo", {0}},
    {"/anim/enemy/dra/kw_dra_attack04.ixo", {0}},  {"/anim/enemy/dra/kw_dra_attack05.ixo", {0}},
    {"/anim/enemy/dra/kw_dra_attack05.ixo", {1}},
};

const SSequence* const tblSequence_AnimDragonfly[Sequence_Dragonfly_Size] = {
    &kSequences[0], &kSequences[1], &kSequences[2],  &kSequences[3],  &kSequences[4],  &kSequences[5], &kSequences[6],
    &kSequences[7], &kSequences[8], &kSequences[9], &kSequences[10], &kSequences[11], &kSequences[12],
};

// Columns are AIMODE values, so their order must match the enum. The two rows differ only in
// column 2, where variety 1 waits around a world pose instead of a camera-space one.
const Dragonfly::ModeProc Dragonfly::kModeProcs[2][kModeNum] = {
    // 0       1 frame-in            2 wait                 3 damage             4        5
    {nullptr, &Dragonfly::procAiModeFrameIn, &Dragonfly::procAiModeWait, &Dragonfly::procAiModeDamage, nullptr, nullptr,
     // 6 to-attack          7 attack             8 escape              9 death
     &Dragonfly::procAiModeTOAttack, &Dragonfly::procAiModeAttack, &Dragonfly::procAiModeEscape,
     &Dragonfly::procAiModeDeath},
    {nullptr, &Dragonfly::procAiModeFrameIn, &Dragonfly::procAiModeWaitCamera, &Dragonfly::procAiModeDamage, nullptr,
     nullptr, &Dragonfly::procAiModeTOAttack, &Dragonfly::procAiModeAttack, &Dragonfly::procAiModeEscape,
     &Dragonfly::procAiModeDeath},
};

TEnemyDragonfly::TEnemyDragonfly(const char* modelFile, const _sMatrix34& matrix, const VRBEnemyOptionData* option,
                                 float radius) {
  init(modelFile, matrix, option, radius);
}

// Sets up the parts that need no position. The pose, velocity and variety come afterwards from
// new_Dragonfly, which overwrites several values set here.
void TEnemyDragonfly::init(const char* modelFile, const _sMatrix34&, const VRBEnemyOptionData* option, float radius) {
  m_Modules.setColliModPtr(&m_Collision);
  m_Modules.initCharacter(kKind);
  m_Modules.m_LifeModule.m_iDeadLimit = kDeadLimit;
  std::snprintf(m_szModelFile, sizeof m_szModelFile, "%s", modelFile != nullptr ? modelFile : "");

  m_Core.init();
  m_Core.setCollisionMode(6);
  m_Core.m_fSqueezeR = s_fCollisionSqueezeR;
  m_Core.m_fSqueezePower = 0.4f;
  // The flight modes cancel gravity every frame, so it shows mainly in death, which puts its own
  // stronger value here.
  m_Core.m_vGravity.y = s_fDefAeY;
  m_Core.m_fCollisionR = radius;
  m_Core.m_bSlopeSlip = true;

  VRBEnemySOModule& so = m_Modules.m_SOModule;
  so.initSceneObject(m_szModelFile, Sequence_Dragonfly_Size, tblAnimation_Dragonfly);
  so.initSequence(Sequence_Dragonfly_Size, tblSequence_AnimDragonfly);
  so.m_bDamageDeath = false;
  so.requestSequence(Sequence_FLY01, -1);
  so.setWorldMatrix(&m_Core.m_matWorld);

  // A one-player game gives variety 0 a larger sphere.
  const bool onePlayer = !IsPlayerInGame(0) || !IsPlayerInGame(1);
  // The static s_eVarietyCreate is read because new_Dragonfly writes m_iVariety only after
  // construction. The one-player test also holds when neither player is in the game.
  m_Collision.init({s_eVarietyCreate == 0 && onePlayer ? 6.0f : 5.0f, 0x400});
  m_Collision.initMatrixPtr(&m_Core.m_matWorld, 0);

  initOptionData(option);

  initModeFields(AIMODE_FRAMEIN);
  m_iVariety = 0;
  m_fAIModeSubTime = 0;
  // The zero translation of the attach view tells funcCameraAttach that no pose has been saved
  // yet, so its first call only records one and moves nothing.
  m_mtxTarget = m_mtxAttachWorld = m_mtxAttachView = _sMatrix34::unit;
  m_bRising = false;
  m_iWaitState = 0;
  m_iNoContactFrames = 0;
  m_WingSound.m_iHandle = -1;
  // Starts at the ride's present position, because frame-in adds the difference to the body: from
  // zero, the first frame would shift it by the ride's whole world position.
  m_vecVehiclePosLast = g_pVehicle != nullptr ? g_pVehicle->m_vPos : _sVector3d::zero;
  attachProcs();
}

// The body leaves the separation terminal too, which would otherwise keep
// its address until its next frame. The enemy's recorded task handle is
// used: the task's own is cleared before its destruction.
void TEnemyDragonfly::finish() {
  m_WingSound.release(false);
  TVrbObjModulePhysicsCoreTerminal::dellByTaskId(static_cast<int>(getTaskID()));
}

// The body moves first, then the model takes the new matrix, then the modules run. procGimick
// comes last and compares the body's new matrix with its previous one.
void TEnemyDragonfly::calc() {
  m_Modules.m_MoveModule.m_bSkipOnce = true;
  m_Core.calc();
  m_Modules.m_SOModule.setWorldMatrix(&m_Core.m_matWorld);
  m_Modules.calc();
  procGimick();
}

// Decides whether the dragonfly rises or falls, which requestPair uses to choose the wing
// animation. It counts as falling only when both displacement and velocity point down, so a
// motionless hover counts as rising.
void TEnemyDragonfly::procGimick() {
  const _sVector3d p = vrbAiPos(m_Core.m_matWorld);
  const _sVector3d q = vrbAiPos(m_Core.m_matWorldPrev);
  const _sVector3d d = {p.x - q.x, p.y - q.y, p.z - q.z};
  if (d.y >= 0 || m_Core.m_vVelocity.y >= 0) {
    m_bRising = true;
    // The wing sound starts only in to-attack, but once held it follows the body in other modes
    // too, until a falling frame releases it.
    if (!m_WingSound.held() && m_iAIMode == AIMODE_TOATTACK) {
      m_WingSound.start(kSoundWing, p);
    } else {
      m_WingSound.follow(p);
    }
  } else {
    m_bRising = false;
    m_WingSound.release(false);
  }

  // Banking, only while nearly upright.
  const auto& w = m_Core.m_matWorld.m;
  // Rounding can push the matrix element slightly past 1, where acos gives NaN, so it is clamped.
  // The limit below is 18 degrees of tilt; within it the heading keeps a usable horizontal part.
  const float upY = std::fmax(-1.0f, std::fmin(1.0f, w[1][1]));
  if (!(std::acos(upY) < kPiDragonfly / 10)) return;
  _sVector3d m = {d.x, 0, d.z};
  _sVector3d h = {w[0][2], 0, w[2][2]};
  setVecNormalize(&m);
  setVecNormalize(&h);
  const float mh = m.x * h.x + m.y * h.y + m.z * h.z;
  const float hh = h.x * h.x + h.y * h.y + h.z * h.z;
  // What remains of the movement direction after its part along the heading is taken out. With
  // both at unit length its size is the sine of the angle between them, so 0.01 ignores drift of
  // about half a degree.
  const _sVector3d perp = {m.x - h.x * mh / hh, m.y - h.y * mh / hh, m.z - h.z * mh / hh};
  if (std::sqrt(perp.x * perp.x + perp.y * perp.y + perp.z * perp.z) > 0.01f) {
    // The sign tells the side. Heading (0, 0, 1) with movement (1, 0, 0) gives 0 x 0 - 1 x 1 = -1,
    // so 0.2 is taken from the roll speed; it adds up over frames while the sideways movement
    // lasts.
    const float crossY = m.z * h.x - m.x * h.z;
    m_Core.m_vAngVelocity.z += crossY > 0 ? kBankRate : -kBankRate;
  }
}

// The limit is stored first and then read back into the static count that the dragonflies share.
void TEnemyDragonfly::ebProcessPrevFunc() {
  setMaxInAttackNum(VRBEnemyBase::s_iMaxInAttackNumCurrent);
  s_iAttackNumMax = getMaxInAttackNum();
}

void TEnemyDragonfly::ebProcessPostFunc() {
  const _sVector3d p = vrbAiPos(m_Core.m_matWorld);
  m_Modules.m_MoveModule.m_vPos = p;
  if (s_eVarietyCreate == 1) {
    // Modes outside 0 to 9 would read past the table, so they take kind 0.
    const int kind = m_iAIMode >= 0 && m_iAIMode < kModeNum ? kCameraTargetKind[m_iAIMode] : 0;
    const ov::_sTree* tree = m_Modules.m_SOModule.getTree(0);
    vrbSetAutoCamTarget(tree != nullptr ? vrbAiPos(tree->mtxBase) : p, m_Core.m_fCollisionR, 0, kind);
  }
  if (!m_Core.m_bCollided) {
    // Any frame with contact resets the count, so only an unbroken run ends the dragonfly.
    if (++m_iNoContactFrames > kLostGroundLimit) setTerminate(true);
  } else {
    m_iNoContactFrames = 0;
  }
  // Stored after use, so that the next frame-in step sees only what the ride moved in between.
  if (g_pVehicle != nullptr) m_vecVehiclePosLast = g_pVehicle->m_vPos;
  updateListNo();
}

int TEnemyDragonfly::getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) {
  for (const SoundRow& row : kSounds) {
    if (item >= row.first && item <= row.last) return row.code;
  }
  return -1;
}

VRBEnemyBase* new_Dragonfly(const _sMatrix34& matrix, const VRBEnemyOptionData* option) {
  const int variety = Dragonfly::s_eVarietyCreate;
  if (variety != 0 && variety != 1) return nullptr;
  // The point is looked up before anything is allocated: a constructed
  // dragonfly is already registered with the enemy manager.
  _sMatrix34 point = _sMatrix34::unit;
  if (variety == 1 && VRBEnemyArrange_getMatrix(&point, "nrm__tnb", 8, 3.4e38f) == 0) {
    // With no point found, the next creation falls back to the camera placement.
    Dragonfly::s_eVarietyCreate = 0;
    return nullptr;
  }
  auto* fly = new TEnemyDragonfly(Dragonfly::kModel, matrix, option, Dragonfly::s_fLengthHoverHight);
  VrbObjModulePhysicsCore& body = fly->m_Core;
  if (variety == 0) {
    fly->m_iVariety = 0;
    _sVector3d o = Dragonfly::s_vCreateCameraOffsetPos;
    // A zero component asks for a random offset. With the default (40, 30, 5), x lies within 40 of
    // the camera axis, y between 20 and 40, and z between -205 and -200, which is ahead of the
    // camera.
    if (o.x == 0) o.x = uniform(-120, 120);
    if (o.y == 0) o.y = uniform(50, 80);
    if (o.z == 0) o.z = uniform(50, 80);
    const float x = uniform(-o.x, o.x);
    const float y = o.y + uniform(-10, 10);
    const float z = -o.z + o.z * rndDragonfly() + Dragonfly::s_fFrameInDepth;
    fly->m_mtxTarget = _sMatrix34::unit;
    vrbAiSetPos(fly->m_mtxTarget, {x, y, z});
    // The offset is in camera space; this turns it into the world once, at creation.
    body.m_matWorld = rideCameraToWorld() * fly->m_mtxTarget;
    body.m_bSlopeSlip = false;
    const float vx = uniform(-30, 30);
    const float vy = uniform(-10, 10);
    const float vz = uniform(-30, 30);
    body.m_vVelocity = {vx, vy, vz};
  } else {
    fly->m_iVariety = 1;
    body.m_matWorld = point;
    body.m_bSlopeSlip = false;
    const float vx = uniform(-30, 30);
    // Upward only, so the dragonfly leaves its arrangement point rising.
    const float vy = uniform(10, 50);
    const float vz = uniform(-30, 30);
    body.m_vVelocity = {vx, vy, vz};
    // Skips frame-in. For variety 1 this mode number leads to procAiModeWaitCamera.
    fly->m_iAIMode = Dragonfly::AIMODE_WAIT;
  }
  // A light body without friction or linear damping keeps the velocity the modes give it. The
  // strike raises the mass to 10.
  body.m_fMass = 0.1f;
  body.m_fDamping = 0;
  body.m_fAngularDamping = 0.01f;
  body.m_fFriction = 0;
  body.m_fRestitution = uniform(0.1f, 0.3f);
  // Registered once the body is placed; finish() removes it by task id, so both must name the same
  // task.
  TVrbObjModulePhysicsCoreTerminal::add(&body, static_cast<int>(fly->_acpTask<Dragonfly>::ulHandle));
  return fly->enemy();
}

VRBEnemyBase* new_Dragonfly(const _sVector3d& position, const VRBEnemyOptionData* option) {
  return new_Dragonfly(gEnemyManager_getCreateMatrixFromPos(position), option);
}
