/*
 * Runs a car whose nine sprung masses are the real body, while the model, the tires and the
 * hanging decorations follow it. A frame steps the masses, reads the pad in mode 1, takes the
 * pose, places the model, then pushes the wheel masses and shifts the tire nodes. Mass indices tie
 * the steps together: the pose reads masses 0 to 4, the propulsion masses 5 to 8, and each tire a
 * pair with one from either group. calc doesn't step m_core, which serves as the holder of the
 * pose that the model and the flags hang from.
 */
#include "game/object/ObjVehicleCar.h"

#include <cstdio>
#include <cstring>

#include "engine/runtime/scene/Node.h"
#include "game/object/ObjAiAM.h"
#include "game/object/ObjBoneTurn.h"
#include "game/object/ObjChain.h"
#include "game/object/ObjMsd.h"
#include "game/object/ObjVehicleDrive.h"
#include "game/player/AutoCamera.h"
#include "game/player/Vehicle.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

// The body, in the car's frame: mass, restitution, radius (damping 0,
// friction 0.8, friction2 0.01 for all).
struct CarMass {
  _sVector3d pos;
  float mass;
  float restitution;
  float radius;
};
constexpr CarMass kCarBody[] = {
    {{0, 15, 0}, 6, 0.8f, 0},                                                         // top point
    {{10, 4.5f, 15}, 6, 0.8f, 4.5f}, {{-10, 4.5f, 15}, 6, 0.8f, 4.5f},               // body corners
    {{10, 4.5f, -15}, 6, 0.8f, 4.5f}, {{-10, 4.5f, -15}, 6, 0.8f, 4.5f},
    {{10, 0, 15}, 1, 0.3f, 4.5f},    {{-10, 0, 15}, 1, 0.3f, 4.5f},                   // wheels
    {{10, 0, -15}, 1, 0.3f, 4.5f},   {{-10, 0, -15}, 1, 0.3f, 4.5f},
};
constexpr float kCarFriction = 0.8f;
constexpr float kCarFriction2 = 0.01f;
// The springs' two groups (the shared vehicle table): body and wheels,
// then the wheels to the top point and the suspension.
constexpr float kStiffK = 8.0f, kStiffC = 32.0f, kSoftK = 4.0f, kSoftC = 8.0f;

// node, body mass, wheel mass
struct TireRow {
  const char* node;
  int body;
  int wheel;
};
// Each row pairs a body corner with the wheel under it, so the wheel index is the body index plus
// 4.
constexpr TireRow kTires[] = {{"tire_FL", 1, 5}, {"tire_FR", 2, 6}, {"tire_LL", 3, 7}, {"tire_LR", 4, 8}};

// Here the wheels proper are driven, not the corners as on the boat; a push reaches the body
// through the springs.
constexpr vehicle::Wheels kCarWheels = {{5, 6}, {7, 8}};

// The decorations.
constexpr const char* kCarFlagModel = "td_obj_flag_koinoboriBig.efo";
constexpr const char* kCarFlagRoot = "joint1";
constexpr const char* kCrewModel = "si_crew_01.efo";
constexpr const char* kCrewRoot = "j_thigh_L";
constexpr int kCrewDepth = 2;
// Link values: mass, damping, angular damping, pull, stretch, target k,
// target d, restitution.
constexpr float kFirstFlag[8] = {0.1f, 0.55f, 0, 0, 5, 5, 16, 0.5f};
constexpr float kOtherFlag[8] = {0.1f, 0.55f, 0, 0, 2, 1, 4, 0.5f};
// The chains' roots in the car's frame: the top point, the rear corners.
const _sVector3d kTopRoot = {0, 15, 0};
const _sVector3d kRearRoots[2] = {{10, 4.5f, -15}, {-10, 4.5f, -15}};
const _sVector3d kCrewLift = {0, 20, 0};

TObjChain* addFlag(TObjVehicleCar& car, _sMatrix34* follow, bool rootFlag, const float* values, const _sVector3d* root) {
  auto* chain = new TObjChain(kCarFlagModel, kCarFlagRoot, rootFlag);
  // The chain is handed the address of a matrix to follow, which is how one flag can hang from
  // another's last link. A null root keeps the offset the chain was built with; otherwise the root
  // is a point in the followed matrix's frame.
  chain->setAttach(follow, car.m_iID, TObjBase::ATTACHMODE_LIFE);
  if (root != nullptr) chain->m_body.m_matAttachOffset = objbone::translation(*root);
  chain->m_chain.setPramAllChain(values[0], values[1], values[2], values[3], values[4], values[5], values[6],
                                 values[7]);
  return chain;
}

// The last link's world matrix: what a figure hangs from.
_sMatrix34* lastLink(TObjChain* chain) { return &chain->m_chain.getLast()->m_matWorld; }

// A crew figure hanging by its left wrist from `left` and its right wrist
// from `right`, lifted 20 above the ride vehicle.
void addCrew(TObjVehicleCar& car, _sMatrix34* left, _sMatrix34* right) {
  auto* crew = new TObjMsdRagdoll(kCrewModel, kCrewRoot, kCrewDepth);
  crew->setPramAll(0.1f, 0.1f, 0.2f, 4.0f, 4.0f, 32.0f);
  crew->setAttach(left, car.m_iID, "j_wrist_L", TObjBase::ATTACHMODE_LIFE);
  // Without a tree there are no masses to look up or move, so the figure is left with the
  // attachment made above.
  if (!crew->hasTree()) return;
  // A model without this node hangs by its left wrist alone.
  if (VrbObjModuleMass* wrist = crew->m_pTree->getMassByNodeName("j_wrist_R")) wrist->setAttach(right, car.m_iID);
  // Brings the figure to the height at which the spawner puts the car: a ride vehicle at (100, 0,
  // 50) moves its masses by (100, 20, 50).
  if (g_pVehicle != nullptr) crew->m_pTree->preTranslateAllMass(objbone::translation(g_pVehicle->m_vPos + kCrewLift));
}

}  // namespace

TObjVehicleCar::TObjVehicleCar(const char* model, float radius, int unused) {
  for (STire& tire : m_tire) tire.fSpin = 0.0f;
  init(model, radius, unused);
}

TObjVehicleCar::~TObjVehicleCar() { finish(); }

void TObjVehicleCar::init(const char* model, float radius, int) {
  TObjBase::init();
  m_core.init();
  m_core.m_bSlopeSlip = true;
  m_msd.finish();
  m_msd.init();
  initMSD();
  m_core.m_fCollisionR = radius;
  m_bTree = vehicle::loadModel(model, m_tree, m_model, &m_matModel, &m_core.m_fCollisionR, "TObjVehicleCar");
  // The wheel step reads these copies, not the table, so they must be filled before the first
  // calc.
  for (int i = 0; i < 4; ++i) {
    std::snprintf(m_tire[i].szNode, sizeof m_tire[i].szNode, "%s", kTires[i].node);
    m_tire[i].iBodyMass = kTires[i].body;
    m_tire[i].iWheelMass = kTires[i].wheel;
  }
  // Init puts both powers back, so a caller's own values have to be set after it.
  m_fPowDrive = 4096.0f;
  m_fPowJump = 100.0f;
  m_iAiMode = 1;
  m_fSteer = m_fThrottle = m_fBrake = 0.0f;
  std::snprintf(m_szName, sizeof m_szName, "%d", m_iID);
}

void TObjVehicleCar::initMSD() {
  for (const CarMass& m : kCarBody) {
    m_msd.addMass(m.pos, m.mass, 0.0f, m.restitution, kCarFriction, kCarFriction2, m.radius);
  }
  // Gets no index list, so it has to go by the masses already in the body: all nine must be added
  // first, in table order.
  msdbody::addVehicleSprings(m_msd, kStiffK, kStiffC, kSoftK, kSoftC);
  m_msd.setPramCollisionMode(4);
  for (int i = 0; i < m_msd.m_iMassNum; ++i) {
    m_msd.m_pMass[i]->m_fWaterDrag = 1.5f;
    m_msd.m_pMass[i]->m_fBuoyancy = 200.0f;
  }
}

// Builds from the car outwards, because each piece needs a matrix of the one before it: car, first
// flag, second flag, then the rider and a crew figure on the second flag's end. The other figure
// needs both rear flags.
void TObjVehicleCar::initDecoration() {
  TObjChain* first = addFlag(*this, &m_core.m_matWorld, true, kFirstFlag, &kTopRoot);
  TObjChain* second = addFlag(*this, lastLink(first), false, kOtherFlag, nullptr);

  if (TObjAiAM* rider = new_ObjAiAM(TObjAiAM::eAiAMTYPE_HUMAN01, TObjAiAM::eAiAMTYPE_SUB(0))) {
    const VrbObjModuleChain* end = second->m_chain.getLast();
    // The end link's model node is preferred as the seat; a link without a node offers its own
    // matrix instead.
    _sMatrix34* seat = end->m_pNode != nullptr ? second->m_tree.getNodeWorldMatrix(end->m_pNode->ulNodeIndex)
                                               : lastLink(second);
    rider->setAttach(seat, m_iID);
    // This setAttach call passes no mode, so the mode is set by hand to match the flags.
    rider->m_eAttachMode = ATTACHMODE_LIFE;
    rider->m_core.setCollisionMode(4);
  }
  // Both wrists share one link, so this figure hangs from a single point; the second one below is
  // strung between two flags whose roots are 20 apart.
  addCrew(*this, lastLink(second), lastLink(second));

  TObjChain* left = addFlag(*this, &m_core.m_matWorld, true, kOtherFlag, &kRearRoots[0]);
  TObjChain* right = addFlag(*this, &m_core.m_matWorld, true, kOtherFlag, &kRearRoots[1]);
  addCrew(*this, lastLink(left), lastLink(right));
}

void TObjVehicleCar::calc() {
  if (alivetimer()) {
    m_msd.calc();
    if (m_iAutoCamKind > 0) {
      vrbSetAutoCamTarget(objbone::positionOf(m_core.m_matWorld), kAutoCamWeightActive, 0, m_iAutoCamKind);
    }
  }
  if (m_iAiMode == 1) procAiModeControll();
  procGimmickPreUpdateTree();
  // Has to come before the wheel step: updating the tree sets the node matrices anew, which would
  // wipe out a tire shift made earlier.
  vehicle::placeModel(m_bTree, m_tree, m_model, m_core.m_matWorld);
  procGimmickPostUpdateTree();
}

void TObjVehicleCar::procAiMode() {
  if (m_iAiMode == 1) procAiModeControll();
}

void TObjVehicleCar::procAiModeControll() {
  vehicle::procDrive(m_msd, kCarWheels, m_fPowJump, m_fSteer, m_fThrottle, m_fBrake);
}

void TObjVehicleCar::procGimmickPreUpdateTree() { vehicle::poseFromMasses(m_core, m_msd); }

void TObjVehicleCar::procGimmickPostUpdateTree() {
  vehicle::procPropulsion(m_core.m_matWorld, m_msd, kCarWheels, m_fPowDrive, m_fSteer, m_fThrottle, m_fBrake);
  // The highest index in kTires is 8, so nine masses are needed; a single shape has no tire nodes
  // to move.
  if (!m_bTree || m_msd.m_iMassNum < 9) return;
  for (const STire& tire : m_tire) {
    const ov::_sNode* node = m_tree.getNodeByName(tire.szNode);
    if (node == nullptr) continue;
    const VrbObjModuleMass& body = *m_msd.m_pMass[tire.iBodyMass];
    const VrbObjModuleMass& wheel = *m_msd.m_pMass[tire.iWheelMass];
    // Positive when the suspension is pressed together. With radius 4.5, a distance of 3 lifts the
    // tire by 1.5 and a distance of 6 lowers it by 1.5.
    const float travel = wheel.m_fCollisionR - getVecLength(body.m_vPos - wheel.m_vPos);
    _sMatrix34& world = *m_tree.getNodeWorldMatrix(node->ulNodeIndex);
    // The matrix's second column is its up axis; normalizing it keeps a scaled node from changing
    // the length of the shift.
    const _sVector3d up = getVecNormalize({world.m[0][1], world.m[1][1], world.m[2][1]});
    objbone::setPosition(&world, objbone::positionOf(world) + up * travel);
  }
}

void TObjVehicleCar::draw() { vehicle::drawModel(m_bTree, m_tree, m_model); }

// Leaves the decorations alone: they were attached with ATTACHMODE_LIFE and end by themselves
// after the car.
void TObjVehicleCar::finish() {
  m_core.finish();
  m_msd.finish();
  m_msd.m_iMassNum = 0;
  m_msd.m_iSpringNum = 0;
}

void TObjVehicleCar::setParamAll(float mass, float damping, float angularDamping, float restitution) {
  m_core.m_fMass = mass;
  m_core.m_fDamping = damping;
  m_core.m_fAngularDamping = angularDamping;
  m_core.m_fRestitution = restitution;
}

TObjVehicleCar* new_ObjVehicleCar(void*) {
  if (!TObjBase::canCreate("new_ObjVehicleCar")) return nullptr;
  if (g_pVehicle == nullptr) {
    g_dbgConsole.errPrintf("new_ObjVehicleCar: no ride vehicle\n");
    return nullptr;
  }
  auto* car = new TObjVehicleCar("jeep_test.efo", -1.0f, -1);
  car->m_msd.preTranslateAllMass(g_pVehicle->m_vPos + _sVector3d{0, 20, 0});
  car->m_core.m_vVelocity = vehicle::randomThrow();
  car->m_fAliveTime = TObjBase::kEndless;
  // Kept out of init, so a car constructed directly has no flags, rider or crew.
  car->initDecoration();
  return car;
}
