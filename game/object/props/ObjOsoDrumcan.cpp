/*
 * Runs a drum can that can be shot and blown up but holds its place. init builds the model,
 * collision, life and sight around one matrix, m_mtxDrum, to which the last three keep pointers,
 * so the object must stay at its address. arm places the body and names the owner; calc then hands
 * each frame to props::blastCalc, for which onTimeUp, afterSounds and lastStep are the hooks.
 * lastStep derives m_mtxDrum from the body, so a change of pose reaches the model and the sight
 * only through it. The statics, s_vGather among them, are shared by all drums.
 */
#include "game/object/props/ObjOsoDrumcan.h"

#include <cstdio>

#include "game/collision/VRBPal.h"
#include "game/enemy/plant/EnemyPlant.h"
#include "game/object/ObjBoneTurn.h"
#include "game/object/props/PropSteps.h"
#include "game/presentation/ShadowStates.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

bool TObjOsoDrumcan::s_bSightOn = true;
bool TObjOsoDrumcan::s_bGather = false;
_sVector3d TObjOsoDrumcan::s_vGather = _sVector3d::zero;
float TObjOsoDrumcan::s_fDamagePow = 300.0f;
float TObjOsoDrumcan::s_fDamageRadius = 100.0f;

namespace {

constexpr float kDrumHP = 100.0f;
constexpr int kDrumSightTimeUp = 300;
constexpr int kDrumSightWarn = 150;
constexpr float kDrumSightRadius = 10.0f;
constexpr int kDrumCollisionType = 0x500;
constexpr int kDrumCollisionMode = 10;

}  // namespace

TObjOsoDrumcan::TObjOsoDrumcan(const char* model, float radius) : m_Collision(1) {
  init(model, radius);
  g_standInLog.add(this, "TObjOsoDrumcan(%s, %g)", model != nullptr ? model : "null", radius);
}

TObjOsoDrumcan::~TObjOsoDrumcan() { finish(); }

// Missing bank data is tolerated: without a scene database the tree has no root, m_bTreeMade stays
// false, and draw and lastStep skip the model. A second call keeps a tree that already exists.
void TObjOsoDrumcan::init(const char* model, float radius) {
  m_Core.init();
  m_mtxDrum = _sMatrix34::unit;
  m_Core.m_bSlopeSlip = true;
  m_Life.init();
  m_Life.set(&m_Collision, kDrumHP, "", -1, &m_mtxDrum);
  m_Life.setPow(50.0f, 50.0f, 300.0f);
  m_Life.setEnemyPow(s_fDamagePow, s_fDamageRadius);
  if (model != nullptr) {
    setStateShadowCaster(model, false);
    ov::_sSerial::_sSceneDatabase* db =
        g_pBankManager != nullptr ? g_pBankManager->getSceneDatabase(model, 0) : nullptr;
    if (db != nullptr && m_Tree.getRoot() == nullptr) m_Tree.initialize(getSceneManager(), db);
  }
  m_bTreeMade = m_Tree.getRoot() != nullptr;
  palvoren::Object* data = g_pBankManager != nullptr ? g_pBankManager->getPalvorenObject(kCollisionData, 0) : nullptr;
  if (VRBPal::CollisionObject* object = VRBPal::CollisionObject::dynamicCast(data)) m_Collision.initObject(object, 0);
  m_Collision.initMatrixPtr(&m_mtxDrum, 0);
  m_Core.m_fCollisionR = radius;
  m_Core.m_fSqueezeR = props::kBlastPushScale * radius;
  m_fAliveTime = kEndless;
  m_Core.m_check.m_pModule = &m_Collision;  // not its own
  m_Core.m_vModelOffset = _sVector3d::zero;
  m_Blast.radiusAt45 = radius;
  m_Blast.radiusOnEnd = props::kBlastRadiusOnEnd;
  for (int& i : m_aiUnused) i = -1;
  newSight();
  props::blastStopLoop(m_Blast);
  std::snprintf(m_szName, sizeof m_szName, "%d", m_iID);
}

// The old sight is shut down with del() before its owner pointer is replaced. The new one starts
// with the default counts of 300 and 150 frames.
void TObjOsoDrumcan::newSight() {
  if (m_pSight != nullptr) m_pSight->del();
  m_pSight = std::make_unique<VRBSightTimeModule>();
  m_pSight->init(&m_mtxDrum, kDrumSightTimeUp, kDrumSightWarn, 1, false, 2);
  m_pSight->setOffset(m_vSightOffset);
  m_pSight->setRadius(kDrumSightRadius);
}

// Can run more than once: after the first call m_pSight is null and the sight is skipped.
void TObjOsoDrumcan::finish() {
  m_Collision.unlink();
  if (m_pSight != nullptr) {
    m_pSight->del();
    m_pSight.reset();
  }
  props::blastStopLoop(m_Blast);
}

void TObjOsoDrumcan::calc() { props::blastCalc(*this); }

void TObjOsoDrumcan::draw() {
  if (s_bDrawAll && m_bTreeMade) m_Tree.addScene();
}

// The check comes before any change, so a refused call leaves HP and the current sight as they
// were. Zero is accepted.
void TObjOsoDrumcan::setSightTimer(int timeUp, int warn) {
  if (timeUp < 0 || warn < 0) {
    g_dbgConsole.errPrintf("TObjOsoDrumcan::setSightTimer: negative count (%d, %d) refused\n", timeUp, warn);
    return;
  }
  setRESET();
  newSight();
  m_pSight->initLife(kArmedHP);
  // newSight has just set the default counts, so the requested ones must be applied after it.
  m_pSight->reinit(timeUp, warn);
}

void TObjOsoDrumcan::setGatherPosImpact(float out, float up, float radius) {
  s_bGather = false;
  TVrbObjModulePhysicsCoreTerminal::addVPos(out, s_vGather, radius);
  TVrbObjModulePhysicsCoreTerminal::addV({0, up, 0}, s_vGather, radius);
}

// Each level is tested by itself, so calling this on a drum that is already running does not
// register a procedure twice.
void TObjOsoDrumcan::attach() {
  if (m_proc[_acpTaskManager::LEVEL_CALC].pTask == nullptr) {
    attachProc(_acpTaskManager::LEVEL_CALC, &TObjBase::calcBase);
  }
  if (m_proc[_acpTaskManager::LEVEL_DRAW].pTask == nullptr) {
    attachProc(_acpTaskManager::LEVEL_DRAW, &TObjBase::drawBase);
  }
}

// Only the frame procedures go; the object and its id remain, which is how the connect task can
// find the drum later.
void TObjOsoDrumcan::detach() {
  detachProc(_acpTaskManager::LEVEL_CALC);
  detachProc(_acpTaskManager::LEVEL_DRAW);
}

void TObjOsoDrumcan::setParamAll(float mass, float damping, float angularDamping, float restitution) {
  props::setBodyParams(m_Core, mass, damping, angularDamping, restitution);
}

void TObjOsoDrumcan::setLife(const char* effect, int sound, float hitPoints) {
  props::setLifeParams(m_Life, "TObjOsoDrumcan", effect, sound, hitPoints);
}

void TObjOsoDrumcan::arm(const _sMatrix34& node, int ownerId) {
  VrbObjModulePhysicsCore& core = m_Core;
  core.m_matWorld = node;
  // Taken before the lift, so the gather point is at the node itself and not at the body's centre.
  s_vGather = objbone::positionOf(node);
  objbone::setPosition(&core.m_matWorld, s_vGather + objbone::rotate(node, {0, core.m_fCollisionR, 0}));
  // lastStep restores the body from m_matWorldPrev, so without this line the drum would jump back
  // to its earlier pose.
  core.m_matWorldPrev = core.m_matWorld;
  setLife(props::kBlastEffect, -1, kArmedHP);
  if (m_pSight != nullptr) m_pSight->initLife(kArmedHP);
  core.setCollisionType(kDrumCollisionType);
  core.setCollisionMode(kDrumCollisionMode);
  // The model hangs 9 below the body's centre along the body's y. With radius 7 on an upright
  // node, the centre is 7 above the node and the model's origin 2 below it.
  core.m_vModelOffset = {0, -9, 0};
  core.m_bSlopeSlip = true;
  core.m_check.m_bGrid = true;  // other objects' collision modules too
  core.m_vVelocity = _sVector3d::zero;
  core.m_vAngVelocity = _sVector3d::zero;
  core.m_fMass = 0.1f;
  core.m_fDamping = 0.005f;
  core.m_fAngularDamping = 0.1f;
  core.m_fRestitution = 0.5f;
  core.m_fFriction = 0.0f;
  core.m_fBuoyancy = 200.0f;
  core.m_iAttachOwnerID = ownerId;
  // Registration puts the body within reach of the terminal's area pushes, such as those in
  // setGatherPosImpact.
  TVrbObjModulePhysicsCoreTerminal::add(&core, m_iID);
  // Brings m_mtxDrum and the tree to the new place at once, without waiting for the next calc.
  lastStep();
}

void TObjOsoDrumcan::onTimeUp() {
  if (m_Core.m_iAttachOwnerID > 0) send_boss_plant(m_Core.m_iAttachOwnerID, true);
}

void TObjOsoDrumcan::afterSounds() {
  if (m_Core.m_iAttachOwnerID > 0) send_boss_plant(m_Core.m_iAttachOwnerID, false);
}

// m_matWorldPrev is the pose that counts here. Code that wants to move the drum must write it as
// well as m_matWorld.
void TObjOsoDrumcan::lastStep() {
  // Set down for good: whatever the physics step did, the drum stays.
  m_Core.m_matWorld = m_Core.m_matWorldPrev;
  m_mtxDrum = m_Core.m_matWorld;
  // The offset goes through the body matrix, so for a drum lying on its side it points sideways,
  // not down.
  objbone::setPosition(&m_mtxDrum, objbone::transform(m_Core.m_matWorld, m_Core.m_vModelOffset));
  if (m_bTreeMade) {
    m_Tree.mtxBase = m_mtxDrum;
    m_Tree.update();
  }
}
