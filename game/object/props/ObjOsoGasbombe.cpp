/*
 * Runs a gas bottle that is thrown from the game camera, dents and leaks as its HP falls, and
 * explodes. The factories at the end pick a start pose, and throwBottle builds and launches the
 * bottle from it. calc then passes each frame to props::blastCalc, for which beforePoints,
 * afterHit, afterCollision and lastStep are hooks. The body matrix is the source of the pose:
 * lastStep derives m_mtxGas from it, and the collision and sight hold pointers to that member.
 * m_bBroken makes the break happen once, whether beforePoints or shotDead comes first to it.
 */
#include "game/object/props/ObjOsoGasbombe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/math/Random.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/collision/VRBPal.h"
#include "game/enemy/EnemyManager.h"
#include "game/object/ObjBoneTurn.h"
#include "game/object/ObjEffect.h"
#include "game/object/props/PropSteps.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/ShadowStates.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

bool TObjOsoGasbombe::s_bSightOn = true;
bool TObjOsoGasbombe::s_bGather = false;
_sVector3d TObjOsoGasbombe::s_vGather = _sVector3d::zero;
float TObjOsoGasbombe::s_fDamagePow = 300.0f;
float TObjOsoGasbombe::s_fDamageRadius = 100.0f;

namespace {

constexpr float kGasPi = 3.14159265f;
constexpr int kGasCollisionType = 0x500;
constexpr int kGasCollisionMode = 10;
constexpr float kGasHP = 100.0f;
constexpr float kGasThrownHP = 300.0f;
constexpr float kGasSpawnedHP = 200.0f;
constexpr int kGasSpawnedSightTimeUp = 3600;  // frames: the spawned bottle lives 65 s
constexpr int kGasSpawnedSightWarn = 300;
constexpr float kGasSightRadius = 6.0f;
constexpr int kGasSightTimeUp = 300;
constexpr int kGasSightWarn = 150;
constexpr float kGasDentAt = 0.75f;  // of the maximum HP: model 1, two jets
constexpr float kGasBreakAt = 0.5f;  // model 2, four jets

float gasRnd() { return ov::_sRandom::getRandMT_F32(); }

// A quarter (or three quarters) turn about the body's own z axis.
void turnAboutZ(_sMatrix34* m, float angle) {
  // The first two columns are the body's x and y axes, and only they are mixed; the z axis and the
  // position stay. At a quarter turn c is 0 and s is 1, so x becomes the old y and y the old x
  // negated.
  const float c = std::cos(angle), s = std::sin(angle);
  for (int r = 0; r < 3; ++r) {
    // Both old values are saved because each new column needs both of them.
    const float cx = m->m[r][0], cy = m->m[r][1];
    m->m[r][0] = c * cx + s * cy;
    m->m[r][1] = -s * cx + c * cy;
  }
}

}  // namespace

TObjOsoGasbombe::TObjOsoGasbombe(const char* model, float radius) : m_Collision(1) {
  init(model, radius);
  g_standInLog.add(this, "TObjOsoGasbombe(%s, %g)", model != nullptr ? model : "null", radius);
}

TObjOsoGasbombe::~TObjOsoGasbombe() { finish(); }

void TObjOsoGasbombe::init(const char* model, float radius) {
  m_Core.init();
  m_Core.m_bSlopeSlip = true;
  m_Life.init();
  m_Life.set(&m_Collision, kGasHP, "", -1, &m_Core.m_matWorld);
  m_Life.setPow(50.0f, 50.0f, 300.0f);
  m_Life.setEnemyPow(s_fDamagePow, s_fDamageRadius);
  if (model != nullptr) setStateShadowCaster(model, false);
  m_iModelsMade = 0;
  if (model != nullptr && g_pBankManager != nullptr) {
    // Loads the damage models in index order and stops at the first that fails, so the usable ones
    // are always 0 to m_iModelsMade - 1.
    while (m_iModelsMade < kModels && g_pBankManager->initModel(&m_aModel[m_iModelsMade], model, m_iModelsMade) != 0) {
      m_aModel[m_iModelsMade].setWorldMatrix(m_mtxGas);
      ++m_iModelsMade;
    }
  }
  m_iModel = 0;
  palvoren::Object* data = g_pBankManager != nullptr ? g_pBankManager->getPalvorenObject(kCollisionData, 0) : nullptr;
  if (VRBPal::CollisionObject* object = VRBPal::CollisionObject::dynamicCast(data)) m_Collision.initObject(object, 0);
  m_Collision.initMatrixPtr(&m_mtxGas, 0);
  m_Core.m_check.m_pModule = &m_Collision;  // not its own
  m_Core.m_fCollisionR = radius;
  m_Core.setCollisionType(kGasCollisionType);
  m_Core.setCollisionMode(kGasCollisionMode);
  m_Core.m_vModelOffset = {0, -5, 0};
  m_Core.m_fSqueezeR = props::kBlastPushScale * radius;
  m_mtxGas = _sMatrix34::unit;
  m_Blast.radiusAt45 = radius;
  m_Blast.radiusOnEnd = props::kBlastRadiusOnEnd;
  // -1 marks a jet slot as empty.
  for (int& id : m_aiGasJetId) id = -1;
  m_Sight.init(&m_mtxGas, kGasSightTimeUp, kGasSightWarn, 1, false, 2);
  m_Sight.setOffset(m_vSightOffset);
  m_Sight.setRadius(kGasSightRadius);
  std::snprintf(m_szName, sizeof m_szName, "%d", m_iID);
}

void TObjOsoGasbombe::finish() {
  m_Collision.unlink();
  m_Sight.del();
  props::blastStopLoop(m_Blast);
}

void TObjOsoGasbombe::calc() { props::blastCalc(*this); }

void TObjOsoGasbombe::draw() {
  if (!s_bDrawAll || m_iModelsMade == 0) return;
  // The clamp covers a bank with fewer models: if only one was loaded, damage level 2 still draws
  // model 0.
  if (ov::_sSceneManager* view = getSceneManager()) view->addModel(&m_aModel[std::min(m_iModel, m_iModelsMade - 1)]);
}

// Changes the counts of the existing sight and leaves HP alone. Negative counts are refused before
// anything is written.
void TObjOsoGasbombe::setSightTimer(int timeUp, int warn) {
  if (timeUp < 0 || warn < 0) {
    g_dbgConsole.errPrintf("TObjOsoGasbombe::setSightTimer: negative count (%d, %d) refused\n", timeUp, warn);
    return;
  }
  m_Sight.setTimeUpCount(timeUp);
  m_Sight.setWarnStartCount(warn);
  // Converts frames to seconds at 60 per second and adds 5, so the bottle outlives its sight: 3600
  // frames give 65 s. This replaces any lifetime set earlier.
  m_fAliveTime = static_cast<float>(timeUp) / 60.0f + 5.0f;
}

void TObjOsoGasbombe::setParamAll(float mass, float damping, float angularDamping, float restitution) {
  props::setBodyParams(m_Core, mass, damping, angularDamping, restitution);
}

void TObjOsoGasbombe::setLife(const char* effect, int sound, float hitPoints) {
  props::setLifeParams(m_Life, "TObjOsoGasbombe", effect, sound, hitPoints);
}

void TObjOsoGasbombe::setGatherPosImpact(float out, float up, float radius) {
  s_bGather = false;
  TVrbObjModulePhysicsCoreTerminal::addVPos(out, s_vGather, radius);
  TVrbObjModulePhysicsCoreTerminal::addV({0, up, 0}, s_vGather, radius);
}

// Destroys the bottle from code as if the given player, 0 or 1, had shot it; -1 credits nobody,
// and any other number is reported and treated as -1. A bottle already broken is left alone.
void TObjOsoGasbombe::shotDead(int player) {
  if (m_bBroken) return;
  if (player < -1 || player > 1) {
    g_dbgConsole.errPrintf("TObjOsoGasbombe::shotDead: no player %d\n", player);
    player = -1;
  }
  // Stored before the explosion because beforePoints copies it to m_iBreakPlayerID.
  m_Collision.m_iPlayer = player;
  m_Life.m_fHP = 0.0f;
  m_Life.m_bDeath = true;
  // What the life module's death does: the blast reaches the enemies around.
  if (m_Life.m_fEnemyPow != 0.0f) {
    const _sVector3d at = objbone::positionOf(m_Core.m_matWorld);
    gEnemyManager_damageEnemy(m_Life.m_fEnemyPow, &at, m_Life.m_fEnemyPowRadius);
  }
  props::blastExplode(*this);
}

void TObjOsoGasbombe::beforePoints() {
  if (m_bBroken) return;
  // Set before the callback runs, so a handler that calls shotDead on this same bottle returns at
  // once. The breaking player is also recorded first, so the handler can read it.
  m_bBroken = true;
  m_iBreakPlayerID = m_Collision.m_iPlayer;
  if (m_pfnDeath != nullptr) m_pfnDeath(this);
}

// With a maximum of 300, model 1 appears below 225 HP and model 2 below 150; exactly 225 still
// changes nothing. The lower limit is tested first because HP under it would pass both tests.
void TObjOsoGasbombe::afterHit() {
  // Dented for good: a model never comes back.
  if (m_Life.m_fHP < kGasBreakAt * m_Life.m_fHPMax) {
    m_iModel = 2;
  } else if (m_Life.m_fHP < kGasDentAt * m_Life.m_fHPMax) {
    m_iModel = 1;
  }
}

// Keeps the leak going: with a maximum of 300, 200 HP wants two jets and 100 HP four. Each jet is
// a short-lived effect, and a slot is refilled on the first call after its effect has ended.
void TObjOsoGasbombe::afterCollision() {
  const int jets =
      m_Life.m_fHP < kGasBreakAt * m_Life.m_fHPMax ? 4 : (m_Life.m_fHP < kGasDentAt * m_Life.m_fHPMax ? 2 : 0);
  for (int i = 0; i < jets; ++i) {
    if (props::taskLives(m_aiGasJetId[i])) continue;
    // Cleared before the creation check, so a refused creation leaves the slot empty and not
    // holding a dead id.
    m_aiGasJetId[i] = -1;
    // Leaves the whole loop, since the remaining jets would meet the same refusal; the next call
    // tries again.
    if (!TObjBase::canCreate("TObjOsoGasbombe gas jet")) return;
    auto* jet = new TObjEffect(kJetEffect, 1.0f);
    // The three draws set lifetime, height and direction. Separate statements fix their order,
    // which the operands of one expression would not. For example, r2 = 0.75 gives height 2, and
    // r3 = 0.75 a quarter turn.
    const float r1 = gasRnd();
    const float r2 = gasRnd();
    const float r3 = gasRnd();
    // Between 1 and 1.5 s, so jets started together do not all end together.
    jet->m_fAliveTime = 1.0f + 0.5f * r1;
    // The jet follows the body matrix, not m_mtxGas, so its offset is measured from the body's
    // centre and ignores the model offset.
    jet->m_Core.setAttach(&m_Core.m_matWorld, m_iID);
    // Two out from the axis at a height from -4 to 4, any way round,
    // pointing outward.
    jet->m_Core.m_matAttachOffset = getQuaternionMatrix(_sVector3d::unitPY, 2.0f * kGasPi * r3 - kGasPi) *
                                    objbone::translation({0.0f, 8.0f * r2 - 4.0f, 2.0f}) *
                                    getQuaternionMatrix(_sVector3d::unitPX, kGasPi / 2.0f);
    m_aiGasJetId[i] = jet->m_iID;
  }
}

// Unlike the drum can, the bottle keeps whatever pose the physics step gave it. Only the model
// that draw would pick is updated, using the same clamp; a model switched to later gets its matrix
// on the next call.
void TObjOsoGasbombe::lastStep() {
  m_mtxGas = m_Core.m_matWorld;
  objbone::setPosition(&m_mtxGas, objbone::transform(m_Core.m_matWorld, m_Core.m_vModelOffset));
  if (m_iModelsMade > 0) m_aModel[std::min(m_iModel, m_iModelsMade - 1)].setWorldMatrix(m_mtxGas);
}

namespace {

// The thrown bottle's settings after its placement, with the HP given:
// the crash effect, the flight from the camera's axes, lying on its side,
// the body values and the body terminal.
TObjOsoGasbombe* throwBottle(_sMatrix34 pose, float hp, int ownerId) {
  // pose is a copy, so the turn made below does not reach the caller.
  auto* made = new TObjOsoGasbombe("ny_gasbottle_a.efo", 6.0f);
  VrbObjModulePhysicsCore& core = made->m_Core;
  props::setLifeParams(made->m_Life, "TObjOsoGasbombe", props::kBlastEffect, -1, hp);
  // The sight has a life of its own, so it is given the same HP as the life module.
  made->m_Sight.initLife(hp);
  // Uses the camera's axes: 15 up and 30 along its negative z. It must come before turnAboutZ,
  // which swings the y axis to the side and would turn the upward part into a sideways one.
  core.m_vVelocity = objbone::rotate(pose, {0, 15, -30});
  const float sx = gasRnd(), sy = gasRnd(), sz = gasRnd();
  // Maps each draw to a spin from -1 to 1 about its axis; a draw of 0.25 gives -0.5.
  core.m_vAngVelocity = {2 * sx - 1, 2 * sy - 1, 2 * sz - 1};
  // It flies lying on its side.
  turnAboutZ(&pose, 2 * gasRnd() - 1 > 0 ? 1.5f * kGasPi : 0.5f * kGasPi);
  core.m_matWorld = pose;
  made->m_mtxGas = pose;
  core.m_fMass = 0.1f;
  core.m_fDamping = 0.005f;
  core.m_fAngularDamping = 0.1f;
  core.m_fFriction = 0.0f;
  core.m_fRestitution = 0.5f;
  core.m_fBuoyancy = 200.0f;
  // A default of 30 s; a later setSightTimer call overwrites it.
  made->m_fAliveTime = 30.0f;
  made->m_iAutoCamKind = 1;
  made->m_pAutoCamMatrix = &core.m_matWorld;
  core.m_check.m_bGrid = true;  // other objects' collision modules too
  core.m_iAttachOwnerID = ownerId;
  TVrbObjModulePhysicsCoreTerminal::add(&core, made->m_iID);
  return made;
}

// Gives the camera only if an object can also be created now, so a non-null result means the
// caller may go on to construct. One message is printed for each cause, and a missing task system
// takes precedence.
const acpCamera* throwCamera(const char* who) {
  const acpCamera* camera = TObjBase::getCamera(acpCameraManager::CAMERA_GAME);
  if (!TObjBase::canCreate(who)) return nullptr;  // said by canCreate
  if (camera == nullptr) g_dbgConsole.errPrintf("%s: no game camera to throw from\n", who);
  return camera;
}

}  // namespace

TObjOsoGasbombe* new_ObjOsoGasbombe_BossFrog(int ownerId) {
  TObjOsoGasbombe* made = nullptr;
  if (const acpCamera* camera = throwCamera("new_ObjOsoGasbombe_BossFrog")) {
    _sMatrix34 pose = camera->m_mtxViewInv;
    // The parity of one random draw picks the side.
    const bool even = (ov::_sRandom::getRandMT_U32() & 0xFFFFu) % 2 == 0;
    const float r = gasRnd();
    // Keeps the bottle away from the middle of the view: -30 to -25 on one side, 25 to 30 on the
    // other. A draw of 0.5 gives -27.5 or 27.5.
    const float side = even ? 5.0f * r - 30.0f : 5.0f * r + 25.0f;
    objbone::setPosition(&pose, objbone::transform(pose, {side, 0, 10}));
    // The sight keeps the counts from init, 300 and 150 frames, unless the caller changes them.
    made = throwBottle(pose, kGasThrownHP, ownerId);
  }
  // Logged even when nothing was made; made is then null.
  g_standInLog.add(made, "new_ObjOsoGasbombe_BossFrog(%d)", ownerId);
  return made;
}

TObjOsoGasbombe* new_ObjOsoGasbombe(void*) {
  TObjOsoGasbombe* made = nullptr;
  if (const acpCamera* camera = throwCamera("new_ObjOsoGasbombe")) {
    _sMatrix34 pose = camera->m_mtxViewInv;
    // Spreads the start over the full width, -30 to 30, and from 10 to 60 along the camera's z.
    // Two draws of 0.5 give x = 0 and z = 35.
    const float x = 60.0f * gasRnd() - 30.0f;
    const float z = 50.0f * gasRnd() + 10.0f;
    objbone::setPosition(&pose, objbone::transform(pose, {x, 0, z}));
    made = throwBottle(pose, kGasSpawnedHP, -1);
    // Has to follow throwBottle, whose 30 s lifetime would otherwise cut the 3600-frame sight
    // short.
    made->setSightTimer(kGasSpawnedSightTimeUp, kGasSpawnedSightWarn);
  }
  g_standInLog.add(made, "new_ObjOsoGasbombe()");
  return made;
}
