/*
 * Floats a hull of sprung masses and makes the model and the collision entry follow it. A frame
 * steps the physics body and the masses, runs the current mode, takes the pose from the masses,
 * places the model, pushes the masses and moves the collision entry. The drive mode sets the
 * rudder, throttle and brake that the push uses, so it has to run before it. The pose must be
 * taken before the last three steps, which read it from m_core.m_matWorld.
 */
#include "game/object/ObjVehicleBoat.h"

#include <cmath>
#include <cstdio>

#include "engine/math/Math2.h"
#include "engine/math/Random.h"
#include "game/collision/VRBPal.h"
#include "game/object/ObjBoneTurn.h"
#include "game/object/ObjVehicleDrive.h"
#include "game/object/props/ObjSphere.h"
#include "game/player/AutoCamera.h"
#include "game/player/Vehicle.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"
#include "platform/arcade/input/Interface.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

// The hull in the boat's frame (+z forward): position and mass; damping
// 0.1, restitution 0.3, friction 0.8, friction2 0.01 and radius 0 for all.
struct HullMass {
  _sVector3d pos;
  float mass;
};
// The order is fixed: poseFromMasses reads mass 0 as the top, 1 and 2 as the front, 3 and 4 as the
// rear. The corners average to (0, 0, 0), so the untouched hull gives forward (0, 0, 45) and up
// (0, 10, 0), an unturned pose at the origin.
constexpr HullMass kHull[] = {
    {{0, 10, 0}, 2.0f},                                              // top point
    {{10, 0, 45}, 6.0f},  {{-10, 0, 45}, 6.0f},                      // bow
    {{10, 0, -45}, 6.0f}, {{-10, 0, -45}, 6.0f},                     // stern
};
// Indices into kHull. Five masses make 5 * 4 / 2 = 10 pairs and each is joined once, so the
// diagonals hold the hull against shearing.
constexpr int kHullSpring[][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 3}, {2, 4}};
constexpr float kHullSpringK = 8.0f;
constexpr float kHullSpringC = 32.0f;
constexpr vehicle::Wheels kBoatWheels = {{1, 2}, {3, 4}};

constexpr int kBoatModeDrive = 1;
constexpr int kBoatModeAi = 2;

// The fruit launcher's sphere.
constexpr const char* kFruitModel = "oso_ny_fruit_a.efo";
constexpr const char* kFruitCrash = "ny_fruit_e_crash.fnr";
constexpr int kFruitSound = 0xff4802;
constexpr int kFruitCollisionType = 0x500;  // land and enemy kinds

float fruitRnd() { return ov::_sRandom::getRandMT_F32(); }

}  // namespace

TObjVehicleBoat::TObjVehicleBoat(const char* model, float radius, int unused) {
  m_model.entryWorldMatrix(&m_matModel);
  init(model, radius, unused);
}

TObjVehicleBoat::~TObjVehicleBoat() { finish(); }

void TObjVehicleBoat::init(const char* model, float radius, int) {
  m_core.init();
  m_core.m_bSlopeSlip = true;
  // initMSD addresses masses by table index, so the body is emptied first and the hull begins at
  // mass 0.
  m_msd.finish();
  m_msd.init();
  initMSD();

  // Set before the load, because a tree model with a node "R" overwrites it; without one the
  // caller's radius stays.
  m_core.m_fCollisionR = radius;
  m_bTree = vehicle::loadModel(model, m_tree, m_model, &m_matModel, &m_core.m_fCollisionR, "TObjVehicleBoat");

  palvoren::Object* object = g_pBankManager != nullptr ? g_pBankManager->getPalvorenObject(kCollision, 0) : nullptr;
  m_pCollision = VRBPal::CollisionObject::dynamicCast(object);
  if (m_pCollision != nullptr) {
    m_colli.initObject(m_pCollision, 0);
  } else {
    g_dbgConsole.errPrintf("TObjVehicleBoat: no collision object \"%s\": shots pass the boat\n", kCollision);
  }

  m_iAiMode = kBoatModeDrive;
  // Differs from m_iAiMode, so the first procAiMode sees a mode change and starts the clock at 0,
  // also when a spawner has set another mode by then.
  m_iAiModeOld = 0;
  m_fAiModeTime = 0.0f;
  m_fSteer = m_fThrottle = m_fBrake = 0.0f;
  std::snprintf(m_szName, sizeof m_szName, "%d", m_iID);
}

void TObjVehicleBoat::initMSD() {
  for (const HullMass& m : kHull) m_msd.addMass(m.pos, m.mass, 0.1f, 0.3f, 0.8f, 0.01f, 0.0f);
  for (const int* s : kHullSpring) m_msd.addSpring(m_msd.m_pMass[s[0]], m_msd.m_pMass[s[1]], kHullSpringK, kHullSpringC);
  m_msd.setPramCollisionMode(4);
  for (int i = 0; i < m_msd.m_iMassNum; ++i) {
    m_msd.m_pMass[i]->m_fWaterDrag = 1.5f;
    m_msd.m_pMass[i]->m_fBuoyancy = 150.0f;
  }
}

void TObjVehicleBoat::calc() {
  if (!alivetimer()) return;
  m_bAttachLost = m_core.m_bAttachLost;
  m_core.calc();
  m_msd.calc();
  if (m_iAutoCamKind > 0) {
    vrbSetAutoCamTarget(objbone::positionOf(m_core.m_matWorld), kAutoCamWeightActive, 0, m_iAutoCamKind);
  }
  procAiMode();
  procGimmickPreUpdateTree();
  vehicle::placeModel(m_bTree, m_tree, m_model, m_core.m_matWorld);
  procGimmickPostUpdateTree();
  if (m_pCollision != nullptr) {
    m_colli.setMatrixPtr(&m_core.m_matWorld, 0);
    m_colli.updateLink();
  }
}

// When the drive mode switches to AI mode, this frame's branch is already taken, so the AI mode
// begins on the next frame, at time 0.
void TObjVehicleBoat::procAiMode() {
  if (m_iAiMode != m_iAiModeOld) {
    m_iAiModeOld = m_iAiMode;
    m_fAiModeTime = 0.0f;
  } else {
    m_fAiModeTime += kStep;
  }
  if (m_iAiMode == kBoatModeDrive) {
    procAiModeControll();
  } else if (m_iAiMode == kBoatModeAi) {
    procAiModeAi();
  }
}

void TObjVehicleBoat::procAiModeAi() {
  // At rate 1 masses 1 and 2 swing together once in 2 s, mass 3 in 4 s and mass 4 in about 2.7 s.
  // At time 0.5 with p 1.2, a is pi / 2 and the four radii are 1.8, 1.8, about 1.45 and about
  // 1.71.
  const float a = ov::_sMath::PI * m_fAiModeTime * s_fAiFlapRate;
  const float p = s_fAiFlapPow;
  if (m_msd.m_iMassNum >= 5) {
    m_msd.m_pMass[1]->m_fCollisionR = std::sin(a) * p + p / 2;
    m_msd.m_pMass[2]->m_fCollisionR = std::sin(a) * p + p / 2;
    m_msd.m_pMass[3]->m_fCollisionR = std::sin(a / 2) * p + p / 2;
    m_msd.m_pMass[4]->m_fCollisionR = std::sin(0.75f * a) * p + p / 2;
  }
  if (!m_bTree) return;
  const ov::_sNode* engine = m_tree.getNodeByName("Engine2");
  _sMatrix34* local = engine != nullptr ? m_tree.getNodeLocalMatrix(engine->ulNodeIndex) : nullptr;
  if (local == nullptr) return;
  // The seconds serve as radians, so b runs between -0.13 pi and -0.07 pi (-23.4 to -12.6 degrees)
  // in about 6.3 s.
  const float b = (std::sin(m_fAiModeTime) * 0.03f - 0.1f) * ov::_sMath::PI;
  _sMatrix34 swing = _sMatrix34::unit;
  swing.m[1][1] = std::cos(b);
  swing.m[1][2] = -std::sin(b);
  swing.m[2][1] = std::sin(b);
  swing.m[2][2] = std::cos(b);
  // The swing replaces the node's rotation instead of multiplying it, so nothing builds up over
  // the frames; the position must be copied before the node is overwritten.
  objbone::setPosition(&swing, objbone::positionOf(*local));
  *local = swing;
}

void TObjVehicleBoat::procAiModeControll() {
  vehicle::procDrive(m_msd, kBoatWheels, s_fPowJump, m_fSteer, m_fThrottle, m_fBrake);
  if (_sInterface::checkStsOn(1, vehicle::kBitAiMode)) m_iAiMode = kBoatModeAi;
  if (_sInterface::checkStsOn(1, vehicle::kBitFruit)) launchFruit();
}

void TObjVehicleBoat::launchFruit() {
  auto* fruit = new TObjSphere(kFruitModel, 1.0f, TObjSphere::SHADE_CASTER_RECEIVER);
  fruit->setLife(kFruitCrash, kFruitSound, 1.0f);
  VrbObjModulePhysicsCore& core = fruit->m_Core;
  const _sMatrix34& w = m_core.m_matWorld;
  const float r1 = fruitRnd() * 6.0f - 3.0f;
  const float r2 = fruitRnd() * 6.0f - 3.0f;
  core.m_matWorld = w;
  // The offset goes through the boat's matrix, so the fruit starts above the deck even when the
  // hull is tilted. Draws of 0.5 give r1 = r2 = 0, a point 20 up the boat's own y axis.
  objbone::setPosition(&core.m_matWorld, objbone::transform(w, {r1, 20.0f, r2}));
  const float ax = fruitRnd() * 2.0f - 1.0f;
  const float ay = fruitRnd() * 2.0f - 1.0f;
  const float az = fruitRnd() * 2.0f - 1.0f;
  core.m_vAngVelocity = {ax, ay, az};
  core.setCollisionType(kFruitCollisionType);
  core.m_check.m_bGrid = true;
  fruit->setParamAll(1.0f, 0.005f, 0.01f, 0.3f + fruitRnd() * 0.2f);
  core.setCollisionMode(10);
  core.m_bSlopeSlip = true;
  core.m_fCollisionStartLength = 50.0f;
  fruit->m_fAliveTime = 30.0f + fruitRnd() * 3.0f;
  TVrbObjModulePhysicsCoreTerminal::add(&core, fruit->m_iID);
}

void TObjVehicleBoat::procGimmickPreUpdateTree() { vehicle::poseFromMasses(m_core, m_msd); }

void TObjVehicleBoat::procGimmickPostUpdateTree() {
  vehicle::procPropulsion(m_core.m_matWorld, m_msd, kBoatWheels, s_fPowAcc, m_fSteer, m_fThrottle, m_fBrake);
}

void TObjVehicleBoat::draw() {
  if (m_bDrawOn) vehicle::drawModel(m_bTree, m_tree, m_model);
}

void TObjVehicleBoat::finish() {
  m_colli.unlink();
  m_core.finish();
  m_msd.finish();
  // With the counts at 0, the mass count tests in poseFromMasses, massAt and procAiModeAi turn
  // away from the deleted masses.
  m_msd.m_iMassNum = 0;
  m_msd.m_iSpringNum = 0;
}

void TObjVehicleBoat::setParamAll(float mass, float damping, float angularDamping, float restitution) {
  m_core.m_fMass = mass;
  m_core.m_fDamping = damping;
  m_core.m_fAngularDamping = angularDamping;
  m_core.m_fRestitution = restitution;
}

int new_ObjVehicleBoat(_sMatrix34* m) {
  if (!TObjBase::canCreate("new_ObjVehicleBoat")) return 0;
  auto* boat = new TObjVehicleBoat("ny_powerboat_game.efo", -1.0f, -1);
  // Moves the masses; the boat's matrix follows when the first calc takes the pose. A null m
  // leaves the hull at the origin.
  if (m != nullptr) boat->preTranslate(*m);
  boat->m_fAliveTime = TObjBase::kEndless;
  boat->m_iAiMode = kBoatModeAi;
  return boat->m_iID;
}

TObjVehicleBoat* new_ObjVehicleBoat(void*) {
  if (!TObjBase::canCreate("new_ObjVehicleBoat")) return nullptr;
  if (g_pVehicle == nullptr) {
    g_dbgConsole.errPrintf("new_ObjVehicleBoat: no ride vehicle\n");
    return nullptr;
  }
  auto* boat = new TObjVehicleBoat("ny_powerboat01.efo", -1.0f, -1);
  boat->m_msd.preTranslateAllMass(g_pVehicle->m_vPos + _sVector3d{0, 20, 0});
  boat->m_core.m_vVelocity = vehicle::randomThrow();
  boat->m_fAliveTime = 120.0f;
  return boat;
}
