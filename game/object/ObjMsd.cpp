/*
 * Builds mass-spring objects and steps them: test shapes filled from tables of masses and spring
 * pairs, and a ragdoll whose branches grow by recursion over a model's skeleton. A shape is
 * complete once its spawner returns, and its calc only steps the set. The ragdoll steps its masses
 * first, then moves the model to the first branch's target, and only after that turns the bones
 * toward the masses. Its branches form one list reached through the first branch, which also
 * supplies the fallback mass for attaching.
 */
#include "game/object/ObjMsd.h"

#include <array>
#include <span>

#include "engine/runtime/scene/Node.h"
#include "game/object/ObjBoneTurn.h"
#include "game/player/Vehicle.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sVector3d;

// ---- The bare set ----

TObjMSD::TObjMSD() { init(); }

void TObjMSD::init() {
  TObjBase::init();
  m_msd.init();
}

void TObjMSD::calc() {
  if (!alivetimer()) return;
  m_msd.calc();
}

// ---- The vehicle body's springs ----

namespace msdbody {

// The numbers are positions in the set, so the masses must be added in this order: 0 the hub, 1 to
// 4 the upper corners, 5 to 8 the lower ones, with lower corner n + 4 below upper corner n. Eight
// of the pairs are soft, the four to the hub and the four vertical ones; the other 22 are stiff.
const SpringPair kVehicleSpring[kVehicleSprings] = {
    // hub to the upper corners; the upper ring and its diagonals
    {0, 1, false}, {0, 2, false}, {0, 3, false}, {0, 4, false}, {1, 2, false},
    {2, 3, false}, {3, 4, false}, {4, 1, false}, {1, 3, false}, {2, 4, false},
    // each upper corner to the lower corners beside the one below it
    {1, 6, false}, {1, 7, false}, {2, 5, false}, {2, 8, false},
    {3, 5, false}, {3, 8, false}, {4, 6, false}, {4, 7, false},
    // lower corners to the hub
    {5, 0, true}, {6, 0, true}, {7, 0, true}, {8, 0, true},
    // the lower ring
    {5, 6, false}, {6, 7, false}, {7, 8, false}, {8, 5, false},
    // each upper corner to the lower corner below it
    {1, 5, true}, {2, 6, true}, {3, 7, true}, {4, 8, true},
};

void addVehicleSprings(VrbObjModuleMSD& set, float stiffK, float stiffC, float softK, float softC) {
  for (const SpringPair& s : kVehicleSpring) {
    // A set with fewer than nine masses gets just the pairs whose two ends exist, so no entry past
    // the mass count is read.
    if (s.a >= set.m_iMassNum || s.b >= set.m_iMassNum) continue;
    set.addSpring(set.m_pMass[s.a], set.m_pMass[s.b], s.soft ? softK : stiffK, s.soft ? softC : stiffC);
  }
}

}  // namespace msdbody

// ---- The test shapes ----

namespace {

struct MassRow {
  _sVector3d pos;
  float mass;
  float radius;
};

// Eight box corners: (-x, lo, near), (-x, hi, near), (x, lo, near),
// (x, hi, near), (x, lo, far), (x, hi, far), (-x, lo, far), (-x, hi, far).
constexpr std::array<MassRow, 8> corners(float x, float lo, float hi, float nearZ, float farZ, float mass) {
  return {{{{-x, lo, nearZ}, mass, 0},
           {{-x, hi, nearZ}, mass, 0},
           {{x, lo, nearZ}, mass, 0},
           {{x, hi, nearZ}, mass, 0},
           {{x, lo, farZ}, mass, 0},
           {{x, hi, farZ}, mass, 0},
           {{-x, lo, farZ}, mass, 0},
           {{-x, hi, farZ}, mass, 0}}};
}

constexpr MassRow kLine[] = {{{0, 1, -5}, 0.1f, 0}, {{0, 2, -5}, 0.1f, 0}};
constexpr auto kBox = corners(0.5f, 1, 2, -5, -6, 0.04f);
constexpr auto kBill = corners(100, 1, 401, -5, -105, 1);
constexpr auto kHouse = corners(50, 1, 101, -5, -105, 1);
constexpr MassRow kVehicle[] = {
    {{0, 15, 0}, 4, 0},   {{10, 5, 15}, 2, 5},  {{-10, 5, 15}, 2, 5},  {{10, 5, -15}, 2, 5},  {{-10, 5, -15}, 2, 5},
    {{10, 0, 15}, 4, 5},  {{-10, 0, 15}, 4, 5}, {{10, 0, -15}, 4, 5},  {{-10, 0, -15}, 4, 5},
};
// The pairs the bill leaves out: the diagonals across its two big faces.
constexpr int kBillGaps[][2] = {{0, 5}, {1, 4}, {2, 7}, {3, 6}};

// One row holds what spawnShape needs for a shape. The spans view the constant arrays above and
// own nothing.
struct ShapeRow {
  const char* who;
  std::span<const MassRow> masses;
  float damping, restitution, friction, friction2;  // the masses' shared values
  bool vehicleSprings;                               // the body table, else every pair
  std::span<const int[2]> gaps;                      // pairs left out of "every pair"
  float k, c;                                        // the springs (the vehicle's first group)
  float softK, softC;                                // the vehicle's second group
  float life;                                        // seconds
  bool onVehicle;  // collision mode 4 and moved 20 above the ride vehicle
};

enum Shape { kShapeLine, kShapeBox, kShapeBill, kShapeHouse, kShapeVehicle, kShapeNum };
// name, masses, damping, restitution, friction, friction2, body table, gaps,
// k, c, soft k, soft c, life, on the vehicle
const ShapeRow kShapes[] = {
    {"new_ObjMSD_Line", kLine, 0.1f, 0.5f, 0.8f, 0.8f, false, {}, 4, 10, 0, 0, 120, false},
    {"new_ObjMSD_Box", kBox, 0.01f, 0.8f, 0.8f, 0.8f, false, {}, 8, 20, 0, 0, 120, false},
    {"new_ObjMSD_Bill", kBill, 0.1f, 0.5f, 0.8f, 0.8f, false, kBillGaps, 10, 20, 0, 0, 120, false},
    {"new_ObjMSD_House", kHouse, 0.1f, 0.5f, 0.8f, 0.8f, false, {}, 4, 10, 0, 0, 120, false},
    {"new_ObjMSD_Vehicle", kVehicle, 0.1f, 0.01f, 0.5f, 0.01f, true, {}, 8, 32, 0.5f, 1, 180, true},
};
// This checks the number of rows, not their order: Shape values index the table directly, so a new
// shape has to take the same place in both.
static_assert(std::size(kShapes) == kShapeNum);

bool isGap(const ShapeRow& row, int a, int b) {
  for (const int* gap : row.gaps) {
    // A pair matches in either order, so the gap tables need not put the smaller index first.
    if ((gap[0] == a && gap[1] == b) || (gap[0] == b && gap[1] == a)) return true;
  }
  return false;
}

TObjMSD* spawnShape(Shape shape) {
  const ShapeRow& row = kShapes[shape];
  // Both refusals come before the new, so a failed spawn leaves nothing to free.
  if (!TObjBase::canCreate(row.who)) return nullptr;
  if (row.onVehicle && g_pVehicle == nullptr) {
    g_dbgConsole.errPrintf("%s: no ride vehicle\n", row.who);
    return nullptr;
  }
  auto* object = new TObjMSD;
  VrbObjModuleMSD& set = object->m_msd;
  // Adding the masses in row order makes a mass's index in the set equal its row number, which the
  // spring table and the gap lists depend on.
  for (const MassRow& m : row.masses) {
    set.addMass(m.pos, m.mass, row.damping, row.restitution, row.friction, row.friction2, m.radius);
  }
  if (row.vehicleSprings) {
    msdbody::addVehicleSprings(set, row.k, row.c, row.softK, row.softC);
  } else {
    // Starting b above a visits each pair once and never joins a mass to itself. Eight masses give
    // 28 pairs, and the bill's four gaps leave 24 springs, both within the set's limit of 64.
    for (int a = 0; a < set.m_iMassNum; ++a) {
      for (int b = a + 1; b < set.m_iMassNum; ++b) {
        if (!isGap(row, a, b)) set.addSpring(set.m_pMass[a], set.m_pMass[b], row.k, row.c);
      }
    }
  }
  object->m_fAliveTime = row.life;
  if (row.onVehicle) {
    set.setPramCollisionMode(4);
    // The whole shape shifts by one vector, so it keeps its form. The hub, built at height 15,
    // ends up 35 above the vehicle's position.
    set.preTranslateAllMass(g_pVehicle->m_vPos + _sVector3d{0, 20, 0});
  }
  return object;
}

}  // namespace

TObjMSD* new_ObjMSD_Line(void*) { return spawnShape(kShapeLine); }
TObjMSD* new_ObjMSD_Box(void*) { return spawnShape(kShapeBox); }
TObjMSD* new_ObjMSD_Bill(void*) { return spawnShape(kShapeBill); }
TObjMSD* new_ObjMSD_House(void*) { return spawnShape(kShapeHouse); }
TObjMSD* new_ObjMSD_Vehicle(void*) { return spawnShape(kShapeVehicle); }

// ---- The ragdoll ----

namespace {

constexpr float kRagdollLift = 10.0f;

// Levels of first children below a bone.
int levelsBelow(const ov::_sNode* node) {
  int levels = 0;
  // A bone without children gives 0, and the top of a chain of three bones gives 2. Siblings are
  // not looked at, even when a longer chain hangs from one of them.
  for (node = node->getChild(); node != nullptr; node = node->getChild()) ++levels;
  return levels;
}

}  // namespace

TObjMsdRagdoll::TObjMsdRagdoll(const char* model, const char* rootNode, int depth) { init(model, rootNode, depth); }

TObjMsdRagdoll::~TObjMsdRagdoll() { finish(); }

void TObjMsdRagdoll::init(const char* model, const char* rootNode, int depth) {
  TObjBase::init();
  // Branches from an earlier init are deleted before new ones are built; on the first call the
  // pointer is still null and nothing happens.
  finish();
  m_fMass = 0.1f;
  m_fDamping = 0.1f;
  m_fRestitution = 0.5f;
  m_fFriction = 0.8f;
  m_fFriction2 = 0.8f;
  m_fStiffness = 4.0f;
  m_fSpringDamping = 10.0f;

  ov::_sSerial::_sSceneDatabase* database =
      g_pBankManager != nullptr && model != nullptr ? g_pBankManager->getSceneDatabase(model, 0) : nullptr;
  if (database == nullptr) {
    m_tree.destroy();
    g_dbgConsole.errPrintf("TObjMsdRagdoll: no model \"%s\"\n", model != nullptr ? model : "");
  } else {
    m_tree.initialize(getSceneManager(), database);
    // The base must be set and the tree updated before initMSD runs, because the masses are placed
    // at the bones' world positions. They start at the raised pose.
    m_tree.mtxBase = objbone::translation({0.0f, kRagdollLift, 0.0f});
    m_tree.update();
    ov::_sNode* root = rootNode != nullptr ? m_tree.getNodeByName(rootNode) : nullptr;
    if (root == nullptr) {
      g_dbgConsole.errPrintf("TObjMsdRagdoll: no single bone \"%s\" in \"%s\"\n", rootNode != nullptr ? rootNode : "",
                             model);
    } else {
      initMSD(root, nullptr, depth);
    }
  }
  m_eAttachMode = ATTACHMODE_NONE;
  m_pAttachMass = nullptr;
}

VrbObjModuleMass* TObjMsdRagdoll::addMassAt(VrbObjModuleMSD& set, const ov::_sNode* node) {
  const _sVector3d pos = objbone::positionOf(*m_tree.getNodeWorldMatrix(node->ulNodeIndex));
  return set.addMass(pos, m_fMass, m_fDamping, m_fRestitution, m_fFriction, m_fFriction2, 0.0f);
}

// The new branch joins the end of the list before any recursion, so the branch from the root bone
// stays first and side branches follow in the order they are met. calc and setAttach depend on
// that first place.
void TObjMsdRagdoll::initMSD(ov::_sNode* node, VrbObjModuleMass* parentMass, int depth) {
  auto* branch = new SMsdTree;
  SMsdTree** end = &m_pTree;
  while (*end != nullptr) end = &(*end)->m_pNextTree;
  *end = branch;

  branch->m_lineTree.init(&m_tree, node);
  // Only the root branch makes a mass for its starting bone. A side branch borrows one from
  // another branch's set, so its first spring crosses between two sets.
  if (parentMass == nullptr) parentMass = addMassAt(*branch, node);
  // The line tree gets the address of the mass's position, not a copy, so it sees the mass move
  // without being told.
  branch->m_lineTree.initRoot(&parentMass->m_vPos);

  // For a chain A-B-C-D-E and depth 2, the walk adds B (three levels below it) and C (two), then D
  // (one) and stops there. With the root mass at A that makes four masses, and E gets none.
  for (ov::_sNode* bone = node; bone->getChild() != nullptr;) {
    ov::_sNode* sibling = bone->getSibling();
    // This comes before parentMass moves on to the child, so the side branch hangs from the
    // current bone's mass. Just the next sibling is tested here; the one after it is tested inside
    // the nested call, and so is reached only if this one qualifies. With depth 2 a sibling needs
    // three levels.
    if (sibling != nullptr && levelsBelow(sibling) >= depth + 1) initMSD(sibling, parentMass, depth);
    ov::_sNode* child = bone->getChild();
    VrbObjModuleMass* mass = addMassAt(*branch, child);
    if (mass == nullptr) break;  // the set is full (it said so)
    if (branch->addSpring(parentMass, mass, m_fStiffness, m_fSpringDamping) == nullptr) break;
    branch->m_lineTree.addChild(&mass->m_vPos);
    if (levelsBelow(child) < depth) break;
    bone = child;
    parentMass = mass;
  }

  branch->setPramCollisionMode(4);
  branch->m_lineTree.setJointMode(0);
  branch->m_lineTree.setTwistMode(1);
}

void TObjMsdRagdoll::setPramAll(float mass, float damping, float restitution, float friction, float stiffness,
                                float springDamping) {
  m_fMass = mass;
  m_fDamping = damping;
  m_fRestitution = restitution;
  m_fFriction = friction;
  m_fStiffness = stiffness;
  m_fSpringDamping = springDamping;
  if (m_pTree != nullptr) m_pTree->setPramAll(mass, damping, restitution, friction, stiffness, springDamping);
}

int TObjMsdRagdoll::setAttach(Mat34* m, int ownerId, const char* nodeName, ATTACHMODE mode) {
  if (m_pTree != nullptr) {
    VrbObjModuleMass* mass = nodeName != nullptr ? m_pTree->getMassByNodeName(nodeName) : nullptr;
    // A null or unknown name falls back to the first branch's root mass. Attaching again does not
    // release the mass held before; m_pAttachMass, and with it the lost flag, then follows the
    // newest one.
    if (mass == nullptr && m_pTree->m_iMassNum > 0) mass = m_pTree->m_pMass[0];
    if (mass != nullptr) {
      mass->setAttach(m, ownerId);
      m_pAttachMass = mass;
    }
  }
  // The mode is stored and the id returned even when no mass could be attached.
  m_eAttachMode = mode;
  return m_iID;
}

void TObjMsdRagdoll::setForcedAttachOff() {
  if (m_pTree != nullptr) m_pTree->setForcedAttachOff();
}

void TObjMsdRagdoll::finish() {
  delete m_pTree;
  m_pTree = nullptr;
  // The mass lived in one of the deleted branches, so the pointer has to be cleared along with
  // them.
  m_pAttachMass = nullptr;
}

void TObjMsdRagdoll::calc() {
  if (alivetimer() && m_pTree != nullptr) {
    m_pTree->calc();
    if (m_pAttachMass != nullptr) m_bAttachLost = m_pAttachMass->m_bAttachLost;
  }
  // This part runs even when alivetimer returned false: the masses then stand still, but the model
  // is still posed from them.
  if (m_pTree == nullptr || m_pTree->m_lineTree.m_pTarget == nullptr) return;
  // The order matters: the base moves onto the target, the tree update refreshes the bones' world
  // matrices from it, and then the branches turn the bones.
  objbone::setPosition(&m_tree.mtxBase, *m_pTree->m_lineTree.m_pTarget);
  m_tree.update();
  m_pTree->update();
}

void TObjMsdRagdoll::draw() {
  if (m_pTree != nullptr && s_bDrawAll) m_tree.addScene();
}

TObjMsdRagdoll* new_ObjMSD_Ragdoll(void*) {
  if (!TObjBase::canCreate("new_ObjMSD_Ragdoll")) return nullptr;
  auto* figure = new TObjMsdRagdoll("si_crew_01.efo", "j_thigh_L", 2);
  if (figure->m_pTree != nullptr) {
    VrbObjModuleMass* wrist = figure->m_pTree->getMassByNodeName("j_wrist_L");
    // A figure with a tree has a mass at index 0, since its first branch begins with one at the
    // root bone.
    if (wrist == nullptr) wrist = figure->m_pTree->m_pMass[0];
    // Held 30 ahead of the game camera, following it.
    wrist->m_bFollowCamera = true;
    wrist->m_matAttachOffset = objbone::translation({0.0f, 0.0f, -30.0f});
    // setAttach is not used here, so the pointer is set by hand; calc copies the lost flag from
    // this mass.
    figure->m_pAttachMass = wrist;
  }
  return figure;
}
