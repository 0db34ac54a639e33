// The mass-spring objects stepped frame by frame on the game task system:
// the ragdoll on a figure skeleton with side branches one, two and three
// levels deep, the five test shapes, and the car with its drive mode, wheel
// step and decorations, over models written with the scene database writer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

// The fixtures first: they order the writer's and the window's headers.
#include "game/object/tests/ChainModels.h"

#include "game/object/ObjAiAM.h"
#include "game/object/ObjChain.h"
#include "game/object/ObjMsd.h"
#include "game/object/ObjVehicleCar.h"
#include "game/object/ObjVehicleDrive.h"
#include "platform/arcade/input/Interface.h"

namespace msd_object_test {

namespace {

using V = ov::_sSerial::_sVector3d;
using M = ov::_sSerial::_sMatrix34;

// The translation sits in the fourth column, one component per row.
V position(const M& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

// Compares axis by axis, so the tolerance bounds each component and not the distance between the
// points.
void expectV(const V& got, const V& want, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

// The figure: a leg from j_thigh_L (thigh, knee, ankle, toe, tip, all along
// first children) whose bones stand beside side branches one (j_a1), two
// (j_b1) and three (j_arm1, then j_arm2) levels deep.
std::vector<objtest::ModelNode> crewNodes() {
  // Each entry gives a name, a parent and an offset from that parent, so places add up along the
  // chain: j_wrist_L is (2,0,0) + (0,-4,0) + (0,0,1) + (0,0,3) + (0,0,3) = (2,-4,7). The expected
  // mass positions in the tests are these sums raised by 10. The order of siblings matters too,
  // since the main run follows first children: j_ankle_L has to come before j_arm1 and j_arm2.
  return {
      {"j_hips"},
      {"j_thigh_L", "j_hips", {2, 0, 0}},
      {"j_a1", "j_hips", {-2, 0, 0}},
      {"j_a2", "j_a1", {0, -1, 0}},
      {"j_knee_L", "j_thigh_L", {0, -4, 0}},
      {"j_b1", "j_thigh_L", {1, 0, 0}},
      {"j_b2", "j_b1", {0, -1, 0}},
      {"j_b3", "j_b2", {0, -1, 0}},
      {"j_ankle_L", "j_knee_L", {0, -4, 0}},
      {"j_arm1", "j_knee_L", {0, 0, 1}},
      {"j_arm2", "j_knee_L", {0, 0, -1}},
      {"j_elbow_L", "j_arm1", {0, 0, 3}},
      {"j_wrist_L", "j_elbow_L", {0, 0, 3}},
      {"j_hand_L", "j_wrist_L", {0, 0, 1}},
      {"j_elbow_R", "j_arm2", {0, 0, -3}},
      {"j_wrist_R", "j_elbow_R", {0, 0, -3}},
      {"j_hand_R", "j_wrist_R", {0, 0, -1}},
      {"j_toe_L", "j_ankle_L", {0, 0, 2}},
      {"j_tip_L", "j_toe_L", {0, 0, 1}},
  };
}

// The tests share a bank of small models written in SetUp, then build objects over them and either
// step the task system or call single stages by hand. Expected positions come from the node
// offsets given here, so changing a model changes the numbers in several tests.
class MsdObject : public objtest::ModelTreeSuite {
 protected:
  void SetUp() override {
    ModelTreeSuite::SetUp();
    bank.add("system/model/si_crew_01.efo", objtest::skeletonModel("si_crew_01", crewNodes()));
    bank.add("system/model/td_obj_flag_koinoboriBig.efo",
             objtest::skeletonModel("td_obj_flag_koinoboriBig",
                                    {{"j_base"}, {"joint1", "j_base", {0, 1, 0}}, {"joint2", "joint1", {0, -3, 0}},
                                     {"joint3", "joint2", {0, -3, 0}}}));
    bank.add("system/model/jeep_test.efo",
             objtest::skeletonModel("jeep_test",
                                    {{"j_body"},
                                     {"tire_FL", "j_body", {10, 0, 15}},
                                     {"tire_FR", "j_body", {-10, 0, 15}},
                                     {"tire_LL", "j_body", {10, 0, -15}},
                                     {"tire_LR", "j_body", {-10, 0, -15}}},
                                    2));
    bank.add("system/model/si_long.efo", objtest::skeletonModel("si_long", objtest::boneRun("j_r", 40, "", {0, -1, 0})));
    ASSERT_TRUE(bank.open());
    // The port status is global and outlives a test, so it is cleared on both sides: bits left by
    // the drive mode test would otherwise reach the next car.
    _sInterface::getPortInfo(1)->status = 0;
  }
  void TearDown() override {
    _sInterface::getPortInfo(1)->status = 0;
    ModelTreeSuite::TearDown();
  }

  static std::vector<V> positions(const VrbObjModuleMSD& set) {
    std::vector<V> out;
    for (int i = 0; i < set.m_iMassNum; ++i) out.push_back(set.m_pMass[i]->m_vPos);
    return out;
  }
  // Branches form a singly linked list that starts with the main run, so the main run is counted
  // as well.
  static int branches(const TObjMsdRagdoll& figure) {
    int n = 0;
    for (const TObjMsdRagdoll::SMsdTree* t = figure.m_pTree; t != nullptr; t = t->m_pNextTree) ++n;
    return n;
  }
};

// ---- The ragdoll ----

TEST_F(MsdObject, RagdollMapsBranchesDeeperThanItsDepthOntoMasses) {
  // With depth 2 the walk leaves out j_a1 (one level) and j_b1 (two levels) and keeps the two arms
  // (three levels), which with the leg makes 3 branches.
  auto* figure = new TObjMsdRagdoll("si_crew_01.efo", "j_thigh_L", 2);
  ASSERT_EQ(branches(*figure), 3);
  // The leg, the model 10 up: thigh, knee, ankle, toe (the toe has one
  // level below it: the walk stops there). j_a1 and j_b1 get nothing.
  const TObjMsdRagdoll::SMsdTree& leg = *figure->m_pTree;
  const TObjMsdRagdoll::SMsdTree& arm1 = *leg.m_pNextTree;
  const TObjMsdRagdoll::SMsdTree& arm2 = *arm1.m_pNextTree;
  EXPECT_EQ(positions(leg), (std::vector<V>{{2, 10, 0}, {2, 6, 0}, {2, 2, 0}, {2, 2, 2}}));
  // Both arms hang from the ankle's mass, the bone they stand beside.
  EXPECT_EQ(positions(arm1), (std::vector<V>{{2, 6, 4}, {2, 6, 7}}));
  EXPECT_EQ(positions(arm2), (std::vector<V>{{2, 6, -4}, {2, 6, -7}}));
  ASSERT_EQ(leg.m_iSpringNum, 3);
  // The leg joins its 4 masses with 3 springs. An arm has as many springs as masses, because its
  // first spring reaches back to a mass of the leg.
  ASSERT_EQ(arm1.m_iSpringNum, 2);
  EXPECT_EQ(arm1.m_pSpring[0]->m_pMassA, leg.m_pMass[2]);
  EXPECT_EQ(arm2.m_pSpring[0]->m_pMassA, leg.m_pMass[2]);
  // The target is the address of the mass's own position, not a copy, so it shows where the mass
  // is after every step.
  EXPECT_EQ(arm1.m_lineTree.m_pTarget, &leg.m_pMass[2]->m_vPos);
  // The rest length is the distance at creation: from the ankle (2,2,0) to the elbow (2,6,4) is
  // (0,4,4), and 16 + 16 = 32 under the root.
  EXPECT_FLOAT_EQ(arm1.m_pSpring[0]->m_fLength, std::sqrt(32.0f));

  for (const TObjMsdRagdoll::SMsdTree* t = figure->m_pTree; t != nullptr; t = t->m_pNextTree) {
    for (int i = 0; i < t->m_iSpringNum; ++i) {
      EXPECT_EQ(t->m_pSpring[i]->m_fK, 4.0f);
      EXPECT_EQ(t->m_pSpring[i]->m_fC, 10.0f);
    }
    for (int i = 0; i < t->m_iMassNum; ++i) {
      const VrbObjModuleMass& m = *t->m_pMass[i];
      EXPECT_EQ(m.m_iCollisionMode, 4);
      EXPECT_EQ(m.m_fMass, 0.1f);
      EXPECT_EQ(m.m_fFriction2, 0.8f);
      EXPECT_EQ(m.m_fCollisionR, 0.0f);
    }
    // The line tree is itself a linked list of segments, so the modes have to be checked along
    // m_pNext and not on the head alone.
    for (const VrbObjModuleLineTree* s = &t->m_lineTree; s != nullptr; s = s->m_pNext) {
      EXPECT_EQ(s->m_iJointMode, 0);
      EXPECT_EQ(s->m_iTwistMode, 1);
    }
  }
}

TEST_F(MsdObject, RagdollFollowsItsRootMassAndTurnsBonesTowardTheMasses) {
  auto* figure = new TObjMsdRagdoll("si_crew_01.efo", "j_thigh_L", 2);
  TObjMsdRagdoll::SMsdTree& leg = *figure->m_pTree;
  // Hold the thigh's mass and the knee's 3 to the side of its bone: the
  // thigh's joint axis (+x) turns toward the knee's mass.
  M thighHold = objtest::at(2, 10, 0);
  M kneeHold = objtest::at(5, 6, 0);
  leg.m_pMass[0]->setAttach(&thighHold, -1);
  leg.m_pMass[1]->setAttach(&kneeHold, -1);
  // The first column of the thigh's matrix is its x axis in world space. It is measured against
  // the line from the first mass to the second, here (5,6,0) - (2,10,0) = (3,-4,0). Both are read
  // afresh at each call.
  const auto aimError = [&] {
    const M& thigh = *figure->m_tree.getNodeWorldMatrix(figure->m_tree.getNodeByName("j_thigh_L")->ulNodeIndex);
    return getRot({thigh.m[0][0], thigh.m[1][0], thigh.m[2][0]}, leg.m_pMass[1]->m_vPos - leg.m_pMass[0]->m_vPos);
  };
  step();
  // The tree's base takes the mass's position unchanged, hence the exact comparison, while the
  // held masses are compared within a tolerance.
  EXPECT_EQ(position(figure->m_tree.mtxBase), leg.m_pMass[0]->m_vPos);
  expectV(leg.m_pMass[0]->m_vPos, {2, 10, 0});
  expectV(leg.m_pMass[1]->m_vPos, {5, 6, 0});
  // The masses are in place after one frame, but the aim is judged only after 30 more and within
  // 0.02.
  steps(30);
  EXPECT_LT(aimError(), 0.02f);
}

TEST_F(MsdObject, RagdollAttachesTheNamedBonesMassOrItsFirst) {
  M hold = objtest::at(0, 50, 0);
  auto* figure = new TObjMsdRagdoll("si_crew_01.efo", "j_thigh_L", 2);
  EXPECT_EQ(figure->setAttach(&hold, -1, "j_wrist_L", TObjBase::ATTACHMODE_LIFE), figure->m_iID);
  // The first next branch is the left arm, whose masses are elbow (0) and wrist (1).
  VrbObjModuleMass* wrist = figure->m_pTree->m_pNextTree->m_pMass[1];
  EXPECT_EQ(figure->m_pAttachMass, wrist);
  EXPECT_EQ(wrist->m_pAttachMatrix, &hold);
  EXPECT_EQ(figure->m_eAttachMode, TObjBase::ATTACHMODE_LIFE);

  auto* other = new TObjMsdRagdoll("si_crew_01.efo", "j_thigh_L", 2);
  other->setAttach(&hold, -1, "j_nobody", TObjBase::ATTACHMODE_END);
  // A name that matches no mass falls back to the first mass of the main run, the thigh's, instead
  // of refusing the attachment.
  EXPECT_EQ(other->m_pAttachMass, other->m_pTree->m_pMass[0]);

  // setPramAll reaches every branch; the second friction stays.
  figure->setPramAll(0.3f, 0.2f, 0.1f, 4.0f, 6.0f, 32.0f);
  for (const TObjMsdRagdoll::SMsdTree* t = figure->m_pTree; t != nullptr; t = t->m_pNextTree) {
    for (int i = 0; i < t->m_iMassNum; ++i) {
      EXPECT_EQ(t->m_pMass[i]->m_fMass, 0.3f);
      EXPECT_EQ(t->m_pMass[i]->m_fFriction, 4.0f);
      EXPECT_EQ(t->m_pMass[i]->m_fFriction2, 0.8f);
    }
    // The last argument, 32, arrives as the damping of the springs in every branch, in place of
    // the 10 they were built with.
    for (int i = 0; i < t->m_iSpringNum; ++i) EXPECT_EQ(t->m_pSpring[i]->m_fC, 32.0f);
  }
}

TEST_F(MsdObject, RagdollEndsAfterItsAttachedMassLosesItsOwner) {
  TObjBase* owner = new_ObjMSD_Line(nullptr);  // an object that ends when asked
  // Without this the owner could run out of life by itself, and the frames counted below would no
  // longer start at setTerminate.
  owner->m_fAliveTime = TObjBase::kEndless;
  M hold = objtest::at(0, 50, 0);
  auto* held = new TObjMsdRagdoll("si_crew_01.efo", "j_thigh_L", 2);
  held->setAttach(&hold, owner->m_iID, "j_wrist_L", TObjBase::ATTACHMODE_END);
  auto* loose = new TObjMsdRagdoll("si_crew_01.efo", "j_thigh_L", 2);
  // Given the same end mode but no attached mass, this figure separates the two conditions: the
  // mode alone must not end it.
  loose->m_eAttachMode = TObjBase::ATTACHMODE_END;
  const int heldId = held->m_iID;
  const int looseId = loose->m_iID;
  steps(3);
  owner->setTerminate(true);
  step();  // the owner ends; its handle goes after the frame
  step();  // the mass lets go
  // The figure outlives the frame in which its mass lets go and ends in the one after, so the loss
  // travels one stage per frame: owner, mass, figure.
  EXPECT_TRUE(alive(heldId));
  step();
  EXPECT_FALSE(alive(heldId));
  EXPECT_TRUE(alive(looseId));  // no attached mass: never an attach loss
}

TEST_F(MsdObject, DebugRagdollHangsFromItsWristBeforeTheCamera) {
  TObjMsdRagdoll* figure = new_ObjMSD_Ragdoll(nullptr);
  ASSERT_NE(figure, nullptr);
  // The search starts at the leg but finds a mass of the left arm, so it goes on through the
  // following branches.
  VrbObjModuleMass* wrist = figure->m_pTree->getMassByNodeName("j_wrist_L");
  EXPECT_EQ(figure->m_pAttachMass, wrist);
  EXPECT_TRUE(wrist->m_bFollowCamera);
  // The offset applies within the camera's frame, 30 along its negative z axis.
  expectV(position(wrist->m_matAttachOffset), {0, 0, -30});
}

TEST_F(MsdObject, RagdollWithoutModelOrRootIsInert) {
  auto* noModel = new TObjMsdRagdoll("si_nobody.efo", "j_thigh_L", 2);
  auto* noRoot = new TObjMsdRagdoll("si_crew_01.efo", "j_nothing", 2);
  EXPECT_FALSE(noModel->hasTree());
  EXPECT_FALSE(noRoot->hasTree());
  // Even without a tree, setAttach returns the figure's id and must cope with a null matrix;
  // callers cannot tell from the result that nothing was attached.
  EXPECT_EQ(noRoot->setAttach(nullptr, -1, "j_wrist_L", TObjBase::ATTACHMODE_END), noRoot->m_iID);
  steps(2);
  // Both failures leave the missing name on the console: the model's file in one case, the root
  // bone in the other.
  EXPECT_TRUE(console.contains("si_nobody.efo"));
  EXPECT_TRUE(console.contains("j_nothing"));
}

TEST_F(MsdObject, RagdollBranchStopsWhereTheSetIsFull) {
  // A single chain of 40 bones: the set refuses the 33rd mass.
  auto* figure = new TObjMsdRagdoll("si_long.efo", "j_r1", 1);
  EXPECT_EQ(figure->m_pTree->m_iMassNum, 32);
  // A chain of 32 masses has 31 links. The bone whose mass was refused must not leave a spring
  // behind, or the count would be 32.
  EXPECT_EQ(figure->m_pTree->m_iSpringNum, 31);
  steps(2);
}

// ---- The test shapes ----

TEST_F(MsdObject, TestShapesBuildTheirTables) {
  // Each row holds the table sizes and then the values of the first spring and first mass only.
  // Eight masses joined each to each give 8 x 7 / 2 = 28 springs, which is the count of the box
  // and the house.
  struct Row {
    TObjMSD* (*spawn)(void*);
    int masses, springs;
    float k, c, mass, damping, life;
  };
  const Row rows[] = {
      {new_ObjMSD_Line, 2, 1, 4, 10, 0.1f, 0.1f, 120},   {new_ObjMSD_Box, 8, 28, 8, 20, 0.04f, 0.01f, 120},
      {new_ObjMSD_Bill, 8, 24, 10, 20, 1, 0.1f, 120},    {new_ObjMSD_House, 8, 28, 4, 10, 1, 0.1f, 120},
      {new_ObjMSD_Vehicle, 9, 30, 8, 32, 4, 0.1f, 180},
  };
  for (const Row& row : rows) {
    TObjMSD* shape = row.spawn(nullptr);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->m_msd.m_iMassNum, row.masses);
    EXPECT_EQ(shape->m_msd.m_iSpringNum, row.springs);
    EXPECT_EQ(shape->m_msd.m_pSpring[0]->m_fK, row.k);
    EXPECT_EQ(shape->m_msd.m_pSpring[0]->m_fC, row.c);
    EXPECT_EQ(shape->m_msd.m_pMass[0]->m_fMass, row.mass);
    EXPECT_EQ(shape->m_msd.m_pMass[0]->m_fDamping, row.damping);
    EXPECT_EQ(shape->m_fAliveTime, row.life);
  }
  // The bill leaves out the diagonals across its faces.
  TObjMSD* bill = new_ObjMSD_Bill(nullptr);
  for (int i = 0; i < bill->m_msd.m_iSpringNum; ++i) {
    const VrbObjModuleSpring& s = *bill->m_msd.m_pSpring[i];
    const V d = s.m_pMassA->m_vPos - s.m_pMassB->m_vPos;
    // Such a pair differs on all three axes at once, as opposite corners of a box do. A box has
    // four of these pairs, and 28 - 4 = 24 is the bill's spring count. Exact comparison works
    // because the shape has not been stepped yet.
    EXPECT_FALSE(std::fabs(d.x) == 200 && std::fabs(d.z) == 100 && std::fabs(d.y) == 400) << i;
  }
}

TEST_F(MsdObject, VehicleShapeRidesAboveTheVehicleWithItsTwoSpringGroups) {
  // The position has to be set before the shape is made, because the masses are placed from it at
  // creation. Mass 0 lies at (0,35,0) from the vehicle and mass 8 at (-10,20,-15).
  vehicle.m_vPos = {100, 5, -40};
  TObjMSD* shape = new_ObjMSD_Vehicle(nullptr);
  const VrbObjModuleMSD& set = shape->m_msd;
  expectV(set.m_pMass[0]->m_vPos, {100, 40, -40});
  expectV(set.m_pMass[8]->m_vPos, {90, 25, -55});
  EXPECT_EQ(set.m_pMass[0]->m_fCollisionR, 0.0f);
  EXPECT_EQ(set.m_pMass[1]->m_fMass, 2.0f);
  EXPECT_EQ(set.m_pMass[5]->m_fCollisionR, 5.0f);
  for (int i = 0; i < set.m_iMassNum; ++i) EXPECT_EQ(set.m_pMass[i]->m_iCollisionMode, 4);
  // The 19th to 22nd and the last four are the soft group.
  for (int i = 0; i < 30; ++i) {
    // Counted from zero these are springs 18 to 21 and 26 to 29; the four between them, 22 to 25,
    // belong to the stiff group.
    const bool soft = (i >= 18 && i < 22) || i >= 26;
    EXPECT_EQ(set.m_pSpring[i]->m_fK, soft ? 0.5f : 8.0f) << i;
    EXPECT_EQ(set.m_pSpring[i]->m_fC, soft ? 1.0f : 32.0f) << i;
  }

  // The spawner needs the global vehicle and returns null without it. The check is an EXPECT, so
  // the pointer is put back even when it fails.
  g_pVehicle = nullptr;
  EXPECT_EQ(new_ObjMSD_Vehicle(nullptr), nullptr);
  g_pVehicle = &vehicle;
}

// ---- The car ----

TEST_F(MsdObject, CarBodyFollowsItsTables) {
  auto* car = new TObjVehicleCar("jeep_test.efo", -1.0f, -1);
  EXPECT_TRUE(car->m_bTree);
  const VrbObjModuleMSD& set = car->m_msd;
  ASSERT_EQ(set.m_iMassNum, 9);
  ASSERT_EQ(set.m_iSpringNum, 30);
  // Mass 0 is the top point, 1 to 4 are the body corners and 5 to 8 the wheels. Each corner stands
  // 4.5 above its wheel, as with masses 4 and 8; the wheel's radius is 4.5 as well.
  expectV(set.m_pMass[0]->m_vPos, {0, 15, 0});
  expectV(set.m_pMass[4]->m_vPos, {-10, 4.5f, -15});
  expectV(set.m_pMass[7]->m_vPos, {10, 0, -15});
  EXPECT_EQ(set.m_pMass[4]->m_fMass, 6.0f);
  EXPECT_EQ(set.m_pMass[5]->m_fRestitution, 0.3f);
  EXPECT_EQ(set.m_pMass[0]->m_fCollisionR, 0.0f);
  EXPECT_EQ(set.m_pMass[8]->m_fCollisionR, 4.5f);
  EXPECT_EQ(set.m_pMass[8]->m_fDamping, 0.0f);
  EXPECT_EQ(set.m_pMass[8]->m_fFriction2, 0.01f);
  EXPECT_EQ(set.m_pMass[3]->m_fBuoyancy, 200.0f);
  EXPECT_EQ(set.m_pMass[3]->m_iCollisionMode, 4);
  // Spring 11 is 1-6, spring 19 is 5-0, spring 27 is 1-5 (the suspension).
  EXPECT_EQ(set.m_pSpring[10]->m_pMassB, set.m_pMass[6]);
  EXPECT_EQ(set.m_pSpring[18]->m_pMassA, set.m_pMass[5]);
  EXPECT_EQ(set.m_pSpring[18]->m_fK, 4.0f);
  EXPECT_EQ(set.m_pSpring[26]->m_pMassB, set.m_pMass[5]);
  // The suspension is damped with 8, against 32 for the spring checked next.
  EXPECT_EQ(set.m_pSpring[26]->m_fC, 8.0f);
  EXPECT_EQ(set.m_pSpring[22]->m_fC, 32.0f);
  EXPECT_STREQ(car->m_tire[3].szNode, "tire_LR");
  // Tires count from 0 and their wheels from mass 5, so tire 3 belongs to mass 8. The node name
  // must match the model's, or the tire cannot be found.
  EXPECT_EQ(car->m_tire[3].iWheelMass, 8);
}

TEST_F(MsdObject, CarDriveModeHopsItsWheels) {
  auto* car = new TObjVehicleCar("jeep_test.efo", -1.0f, -1);
  VrbObjModuleMSD& set = car->m_msd;
  // The lifts are listed by mass: 5 and 6 are the front wheels, 7 and 8 the rear ones, with 5 and
  // 7 on the +x side. One bit lifts all four, one the front pair, and one a side chosen by the
  // sign of the steering: positive lifts the -x side, negative the +x side.
  struct Row {
    unsigned long bits;
    float steer;
    float lift[9];
  };
  const Row rows[] = {
      {0x100000, 0, {0, 0, 0, 0, 0, 100, 100, 80, 80}},
      {0x40000, 0, {0, 0, 0, 0, 0, 100, 100, 0, 0}},
      {0x80000, 0.1f, {0, 0, 0, 0, 0, 0, 100, 0, 100}},
      {0x80000, -0.1f, {0, 0, 0, 0, 0, 100, 0, 100, 0}},
  };
  for (const Row& row : rows) {
    // Speeds from the row before are cleared so that each row shows its own lift. Calling the
    // method directly, without a step, also keeps gravity out of the numbers.
    for (int i = 0; i < 9; ++i) set.m_pMass[i]->m_vVelocity = V::zero;
    _sInterface::getPortInfo(1)->status = static_cast<u32>(row.bits);
    car->m_fSteer = row.steer;
    car->procAiModeControll();
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(set.m_pMass[i]->m_vVelocity.y, row.lift[i]) << row.bits << " " << i;
  }
  // Neither the fruit launcher nor the mode switch.
  _sInterface::getPortInfo(1)->status = 0x600000;
  // These two bits occur in no row above; with both set the mode still reads 1.
  car->procAiModeControll();
  EXPECT_EQ(car->m_iAiMode, 1);
}

TEST_F(MsdObject, CarWheelStepDrivesTheRearWheelsAndShowsTheSuspension) {
  auto* car = new TObjVehicleCar("jeep_test.efo", -1.0f, -1);
  VrbObjModuleMSD& set = car->m_msd;
  // The stages of a frame are run by hand in their order: pre-update, base matrix, tree update,
  // post-update. The node matrices must be filled by the update before the last stage shifts the
  // tires.
  car->procGimmickPreUpdateTree();
  car->m_tree.mtxBase = car->m_core.m_matWorld;
  car->m_tree.update();
  car->m_fThrottle = 0.5f;
  set.m_pMass[7]->m_bLand = true;  // wheel 8 touches nothing
  // Wheel 1 (mass 5) 1 unit nearer its body corner: 4.5 - 3.5 up.
  set.m_pMass[5]->m_vPos = set.m_pMass[5]->m_vPos + V{0, 1, 0};
  // This is a copy of the position, taken before the post-update stage moves the same node.
  const V tireBefore = position(*car->m_tree.getNodeWorldMatrix(car->m_tree.getNodeByName("tire_FL")->ulNodeIndex));
  car->procGimmickPostUpdateTree();
  // Half throttle gives 2048 along z on the rear wheel that is on the ground; the other rear wheel
  // has no contact and gets no force.
  expectV(set.m_pMass[7]->m_vAccelWorld, {0, 0, 2048});
  expectV(set.m_pMass[8]->m_vAccelWorld, {0, 0, 0});
  const V tireAfter = position(*car->m_tree.getNodeWorldMatrix(car->m_tree.getNodeByName("tire_FL")->ulNodeIndex));
  // The car's pose is 4.5 - 0.5 above the origin: the tree stands there.
  expectV(tireAfter - tireBefore, {0, 1.0f, 0});
}

TEST_F(MsdObject, CarDecorationsHangFromItsFlagsAndEndAfterIt) {
  vehicle.m_vPos = {0, 0, 0};
  TObjVehicleCar* car = new_ObjVehicleCar(nullptr);
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(TObjChain::s_iCount, 4);
  EXPECT_EQ(TObjMsdRagdoll::s_iCount, 2);
  EXPECT_EQ(TObjAiAM::s_iCount, 1);
  // The spawner places the car 20 above the vehicle, which lifts the top mass from 15 to 35.
  expectV(car->m_msd.m_pMass[0]->m_vPos, {0, 35, 0});
  EXPECT_EQ(car->m_fAliveTime, TObjBase::kEndless);

  std::vector<TObjChain*> chains;
  std::vector<TObjMsdRagdoll*> crew;
  TObjAiAM* rider = nullptr;
  // The scan sorts the tasks by type and keeps their order in the list. The checks below name
  // chains and crew by index, so they depend on that order.
  for (int i = 0; i < tasks->getCount(0); ++i) {
    ov::_sTask* t = tasks->get(0, static_cast<u32>(i));
    if (auto* c = dynamic_cast<TObjChain*>(t)) chains.push_back(c);
    if (auto* r = dynamic_cast<TObjMsdRagdoll*>(t)) crew.push_back(r);
    if (auto* a = dynamic_cast<TObjAiAM*>(t)) rider = a;
  }
  ASSERT_EQ(chains.size(), 4u);
  ASSERT_EQ(crew.size(), 2u);
  ASSERT_NE(rider, nullptr);
  EXPECT_EQ(chains[0]->m_body.m_pAttachMatrix, &car->m_core.m_matWorld);
  expectV(position(chains[0]->m_body.m_matAttachOffset), {0, 15, 0});
  EXPECT_EQ(chains[0]->m_chain.m_fStretchK, 5.0f);
  M* secondLast = &chains[1]->m_chain.getLast()->m_matWorld;
  // The second chain continues from the end of the first, while the first and last hang from
  // offsets that match body masses 0 and 4 of the car.
  EXPECT_EQ(chains[1]->m_body.m_pAttachMatrix, &chains[0]->m_chain.getLast()->m_matWorld);
  EXPECT_EQ(chains[1]->m_chain.m_fTargetD, 4.0f);
  expectV(position(chains[3]->m_body.m_matAttachOffset), {-10, 4.5f, -15});
  EXPECT_EQ(rider->m_core.m_iCollisionMode, 4);
  // Both wrists of the first crew member share the end of the second chain; the second member is
  // strung between the ends of the third and fourth.
  EXPECT_EQ(crew[0]->m_pAttachMass->m_pAttachMatrix, secondLast);
  EXPECT_EQ(crew[0]->m_pTree->getMassByNodeName("j_wrist_R")->m_pAttachMatrix, secondLast);
  EXPECT_EQ(crew[1]->m_pAttachMass->m_pAttachMatrix, &chains[2]->m_chain.getLast()->m_matWorld);
  EXPECT_EQ(crew[1]->m_pTree->getMassByNodeName("j_wrist_R")->m_pAttachMatrix,
            &chains[3]->m_chain.getLast()->m_matWorld);
  EXPECT_EQ(crew[1]->m_fMass, 0.1f);
  EXPECT_EQ(crew[1]->m_fFriction, 4.0f);

  // Only ids are kept for the end of the test, because the objects behind the pointers are gone by
  // then.
  std::vector<int> ids;
  for (TObjChain* c : chains) ids.push_back(c->m_iID);
  for (TObjMsdRagdoll* r : crew) ids.push_back(r->m_iID);
  ids.push_back(rider->m_iID);
  for (TObjBase* o : std::initializer_list<TObjBase*>{chains[0], chains[3], crew[0], crew[1], rider}) {
    EXPECT_EQ(o->m_eAttachMode, TObjBase::ATTACHMODE_LIFE);
  }
  steps(5);
  car->setTerminate(true);
  // With the life mode the decorations outlast the car: all are present 30 frames after it is told
  // to end and all are gone by 70. The range leaves room for the exact frame to differ between
  // them.
  steps(30);
  for (int id : ids) EXPECT_TRUE(alive(id)) << id;
  steps(40);
  for (int id : ids) EXPECT_FALSE(alive(id)) << id;

  g_pVehicle = nullptr;
  EXPECT_EQ(new_ObjVehicleCar(nullptr), nullptr);
  g_pVehicle = &vehicle;
}

}  // namespace

}  // namespace msd_object_test
