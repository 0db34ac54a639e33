// Mass-spring objects: TObjMSD, a bare mass-spring set with a life (the
// debug test shapes), and TObjMsdRagdoll, a limp figure whose skeleton hangs
// from masses: one mass per bone of a branch, springs along the bones, and
// line trees that turn the bones toward the masses.
//
//   auto* crew = new TObjMsdRagdoll("si_crew_01.efo", "j_thigh_L", 2);
//   crew->setPramAll(0.1f, 0.1f, 0.2f, 4.0f, 4.0f, 32.0f);
//   crew->setAttach(&flag->m_matWorld, car->m_iID, "j_wrist_L", TObjBase::ATTACHMODE_LIFE);
//
// The ragdoll's branches: from the root bone down its first children, a mass
// on every bone's first child while at least `depth` levels of first
// children remain below it; a sibling of a walked bone with at least
// depth + 1 levels of first children below it becomes a side branch hanging
// from the mass of the bone it stands beside. A model that does not load or
// a root name that names no single bone builds no branch (one console line):
// the figure then only ages and draws nothing. A branch stops where its set
// refuses a mass or a spring (32 and 64 at most, said by the set).
//
// Nothing in the game creates these objects: only the debug spawners and the
// car (ObjVehicleCar.h) do. Main thread only.
#pragma once

#include "engine/runtime/scene/Tree.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjModuleLineTree.h"
#include "game/object/ObjModuleMass.h"

class TObjMSD : public TObjBase, public TObjKindCount<TObjMSD> {
 public:
  // Construct only while TObjBase::canCreate holds.
  TObjMSD();
  ~TObjMSD() override { finish(); }
  void init();
  void finish() { m_msd.finish(); }
  void calc() override;

  VrbObjModuleMSD m_msd;
};

class TObjMsdRagdoll : public TObjBase, public TObjKindCount<TObjMsdRagdoll> {
 public:
  using Mat34 = ov::_sSerial::_sMatrix34;
  // One branch: its set, its line tree and the following branch (owned),
  // whose operations run first.
  using SMsdTree = VrbObjModuleMsdTree;

  // Construct only while TObjBase::canCreate holds.
  TObjMsdRagdoll(const char* model, const char* rootNode, int depth);
  ~TObjMsdRagdoll() override;

  void init(const char* model, const char* rootNode, int depth);
  // Every mass and spring of every branch; the second friction stays.
  void setPramAll(float mass, float damping, float restitution, float friction, float stiffness, float springDamping);
  // The mass of the named bone (the first mass of the first branch when no
  // branch has one) follows m while the owner lives; returns m_iID. Nothing
  // is attached on a figure without branches.
  int setAttach(Mat34* m, int ownerId, const char* nodeName, ATTACHMODE mode);
  void setForcedAttachOff();
  // Deletes every branch.
  void finish();
  void calc() override;
  void draw() override;

  // Whether the figure has branches (false: inert).
  bool hasTree() const { return m_pTree != nullptr; }

  ov::_sTree m_tree;
  SMsdTree* m_pTree = nullptr;  // the first branch (owned)
  float m_fMass = 0.1f;
  float m_fDamping = 0.1f;
  float m_fRestitution = 0.5f;
  float m_fFriction = 0.8f;
  float m_fFriction2 = 0.8f;
  float m_fStiffness = 4.0f;
  float m_fSpringDamping = 10.0f;
  VrbObjModuleMass* m_pAttachMass = nullptr;  // not owned

 private:
  // One branch from `node`, appended to the list; a root mass at the bone
  // when parentMass is null.
  void initMSD(ov::_sNode* node, VrbObjModuleMass* parentMass, int depth);
  VrbObjModuleMass* addMassAt(VrbObjModuleMSD& set, const ov::_sNode* node);
};

// The debug test shapes (120 s each; the Vehicle 180 s, in collision mode 4,
// moved 20 above the ride vehicle and made only while there is one). Null
// (said) without a task manager to join.
TObjMSD* new_ObjMSD_Line(void*);
TObjMSD* new_ObjMSD_Box(void*);
TObjMSD* new_ObjMSD_Bill(void*);
TObjMSD* new_ObjMSD_House(void*);
TObjMSD* new_ObjMSD_Vehicle(void*);
// The debug ragdoll: a "si_crew_01.efo" figure from "j_thigh_L" with depth
// 2, its "j_wrist_L" mass held 30 in front of the game camera.
TObjMsdRagdoll* new_ObjMSD_Ragdoll(void*);

// The nine-mass vehicle body that the Vehicle test shape and the car share:
// a hub, four upper corners and four lower corners (in the car, the body
// corners and the wheels), joined by 30 springs in two groups.
namespace msdbody {
struct SpringPair {
  int a;
  int b;
  bool soft;  // the second group: lower corners to the hub, the suspension
};
inline constexpr int kVehicleSprings = 30;
extern const SpringPair kVehicleSpring[kVehicleSprings];
// Adds the table's springs between the set's first nine masses.
void addVehicleSprings(VrbObjModuleMSD& set, float stiffK, float stiffC, float softK, float softC);
}  // namespace msdbody
