// Mass-spring sets stepped frame by frame: the time budget of five
// sub-steps, free and followed masses, the spring law, the first mass's
// hold, the set-wide operations, and the refusals at the table limits.
#include <gtest/gtest.h>

#include <cmath>

#include "game/object/ObjModuleMass.h"
#include "game/object/tests/ObjectFixture.h"
#include "game/shell/debug/Console.h"

namespace mass_spring_test {

namespace {

using objtest::at;
using V = ov::_sSerial::_sVector3d;
using M = ov::_sSerial::_sMatrix34;

constexpr float kSub = 1.0f / 300.0f;

class MassSpring : public objtest::ObjectSuite {
 protected:
  // A mass with no damping, friction 0.05, radius 0.
  static VrbObjModuleMass* mass(VrbObjModuleMSD& set, const V& p, float m = 1.0f) {
    return set.addMass(p, m, 0.0f, 0.5f, 0.05f, 0.05f, 0.0f);
  }
};

TEST_F(MassSpring, EveryFrameTakesFiveSubStepsAndLeavesNoRest) {
  VrbObjModuleMSD set;
  EXPECT_EQ(set.m_iStepNum, 1);
  EXPECT_EQ(set.m_fRest, 0.0f);
  mass(set, {0, 0, 0})->m_iCollisionMode = 1;
  for (int frame = 0; frame < 100000; ++frame) {
    set.calc();
    if (set.m_iStepNum != 5 || set.m_fRest != 0.0f) {
      FAIL() << "frame " << frame << ": " << set.m_iStepNum << " sub-steps, rest " << set.m_fRest;
    }
  }
}

TEST_F(MassSpring, FreeMassFallsInSubStepsAndTheDefaultPlaneHoldsIt) {
  VrbObjModuleMSD set;
  VrbObjModuleMass* free = mass(set, {0, 10, 0});
  free->m_iCollisionMode = 1;
  VrbObjModuleMass* floor = mass(set, {5, 0.01f, 0});  // mode 0: the plane y = 0
  set.calc();
  EXPECT_NEAR(free->m_vVelocity.y, -98.0f * 5 / 300, 1e-4f);
  EXPECT_NEAR(free->m_vPos.y, 10.0f - 2.0f * (98.0f / 300) * 15 / 300, 1e-5f);
  EXPECT_EQ(free->m_matWorld, objtest::at(0, free->m_vPos.y, 0));
  for (int frame = 0; frame < 300; ++frame) {
    set.calc();
    ASSERT_GE(floor->m_vPos.y, 0.0f) << frame;
  }
  EXPECT_TRUE(floor->m_bLand);
}

TEST_F(MassSpring, SpeedIsLimitedAndForcesActForOneSubStep) {
  VrbObjModuleMass m({0, 0, 0}, 1, 0, 0.5f, 0.05f, 0.05f);
  m.m_vGravity = V::zero;
  m.m_vVelocity = {1200, 0, 1600};  // speed 2000
  m.AtoV(kSub);
  expectNear(m.m_vVelocity, V{1024 * 0.6f, 0, 1024 * 0.8f}, 1e-3f);

  m.m_vVelocity = V::zero;
  m.m_iCollisionMode = 1;
  m.m_vAccelWorld = {300, 0, 0};
  m.calc(kSub);
  EXPECT_NEAR(m.m_vVelocity.x, 1.0f, 1e-6f);
  EXPECT_EQ(m.m_vAccelWorld, V::zero);
  m.calc(kSub);
  EXPECT_NEAR(m.m_vVelocity.x, 1.0f, 1e-6f);
}

TEST_F(MassSpring, SpringPushesByStretchAndItsChangeWithoutTime) {
  struct Row {
    const char* what;
    float k, c, ma, mb;
  };
  for (const Row& row : {Row{"stiffness, equal masses", 0.5f, 0, 1, 1}, Row{"stiffness, 1 : 3", 0.5f, 0, 1, 3},
                         Row{"damping on the change", 0.5f, 0.2f, 2, 1}}) {
    SCOPED_TRACE(row.what);
    VrbObjModuleMSD set;
    VrbObjModuleMass* a = mass(set, {0, 0, 0}, row.ma);
    VrbObjModuleMass* b = mass(set, {-10, 0, 0}, row.mb);
    VrbObjModuleSpring* s = set.addSpring(a, b, row.k, row.c);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->m_fLength, 10.0f);
    expectNear(s->m_vGap, V::zero, 1e-6f);
    s->updateGap(kSub);
    EXPECT_EQ(a->m_vVelocity, V::zero);  // no push at creation

    b->m_vPos.x = -11.0f;  // one unit further
    s->calc(kSub);
    s->updateGap(kSub);
    const float push = row.k * 1 + row.c * 1;  // the stretch grew by 1 in one sub-step
    const float sum = row.ma + row.mb;
    expectNear(a->m_vVelocity, V{-push * row.mb / sum, 0, 0}, 1e-5f);
    expectNear(b->m_vVelocity, V{push * row.ma / sum, 0, 0}, 1e-5f);
  }

  // The first sub-step ever pushes with the stretch of creation (none).
  VrbObjModuleMSD set;
  set.m_fRate = 60.0f;  // one sub-step a frame
  VrbObjModuleMass* a = mass(set, {0, 0, 0});
  VrbObjModuleMass* b = mass(set, {-10, 0, 0});
  for (VrbObjModuleMass* m : {a, b}) {
    m->m_iCollisionMode = 1;
    m->m_vGravity = V::zero;
  }
  set.addSpring(a, b, 0.5f, 0.0f);
  b->m_vPos.x = -11.0f;
  set.calc();
  EXPECT_EQ(set.m_iStepNum, 1);
  EXPECT_EQ(a->m_vVelocity, V::zero);
  set.calc();
  EXPECT_NEAR(a->m_vVelocity.x, -0.25f, 1e-5f);

  // Two weightless masses are not pushed.
  VrbObjModuleMSD light;
  VrbObjModuleMass* p = mass(light, {0, 0, 0}, 0.0f);
  VrbObjModuleMass* q = mass(light, {-10, 0, 0}, 0.0f);
  VrbObjModuleSpring* s = light.addSpring(p, q, 0.5f, 0.1f);
  q->m_vPos.x = -11.0f;
  s->calc(kSub);
  s->updateGap(kSub);
  EXPECT_EQ(p->m_vVelocity, V::zero);
  EXPECT_EQ(q->m_vVelocity, V::zero);
}

TEST_F(MassSpring, FollowedMassesMoveOntoTheirSourceAndFallWhenTheOwnerDies) {
  TObjBase* owner = new_ObjBase(nullptr);
  M followed = at(3, -20, 4);  // below the plane: a followed mass is not collided
  VrbObjModuleMSD set;
  VrbObjModuleMass* m = mass(set, {0, 0, 0});
  m->m_fDamping = 5.0f;
  m->setAttach(&followed, owner->m_iID);
  m->m_matAttachOffset = at(0, 1, 0);
  m->m_vAccelWorld = {60, 0, 0};
  m->calc(kSub);
  expectNear(m->m_vPos, V{3, -19, 4}, 1e-6f);
  // 30 x the displacement plus one sub-step of gravity and the force.
  expectNear(m->m_vVelocity, V{3 * 30 + 60 * kSub, -19 * 30 - 98 * kSub, 4 * 30}, 1e-3f);
  EXPECT_EQ(m->m_matWorld, at(3, -19, 4));
  set.calc();
  expectNear(m->m_vPos, V{3, -19, 4}, 1e-6f);
  expectNear(m->m_vVelocity, V{0, -98 * kSub, 0}, 1e-4f);  // undamped

  // The owner's end: the next sub-step lets go, and the mass falls from
  // where it was (the plane catches it at y = 0 only from above).
  followed = at(3, 20, 4);
  set.calc();
  owner->terminate();
  step();
  set.calc();
  EXPECT_TRUE(m->m_bAttachLost);
  EXPECT_EQ(m->m_pAttachMatrix, nullptr);
  EXPECT_LT(m->m_vPos.y, 21.0f);
  EXPECT_NEAR(m->m_vPos.x, 3.0f, 1e-4f);

  // A point: followed with 30 x the displacement, the forces used up.
  V point{1, 2, 3};
  VrbObjModuleMass pm({0, 0, 0}, 1, 0, 0.5f, 0.05f, 0.05f);
  pm.setAttach(&point, -1);
  pm.calc(kSub);
  expectNear(pm.m_vPos, point, 1e-6f);
  expectNear(pm.m_vVelocity, V{30, 60, 90}, 1e-4f);

  // The camera mark follows camera 2; the vehicle mark moves nothing.
  ride().m_mtxViewInv = at(0, 0, 500);
  VrbObjModuleMass cm({0, 0, 0}, 1, 0, 0.5f, 0.05f, 0.05f);
  cm.m_bFollowCamera = true;
  cm.calc(kSub);
  expectNear(cm.m_vPos, V{0, 0, 500}, 1e-6f);
  VrbObjModuleMass vm({0, 5, 0}, 1, 0, 0.5f, 0.05f, 0.05f);
  vm.m_bFollowVehicle = true;
  vehicle.m_mtxPlaced = at(100, 0, 0);
  vm.calc(kSub);
  EXPECT_EQ(vm.m_vPos.x, 0.0f);
  EXPECT_LT(vm.m_vPos.y, 5.0f);
}

TEST_F(MassSpring, TheFirstMassHoldsTheSetWhileItsOwnerLives) {
  TObjBase* owner = new_ObjBase(nullptr);
  VrbObjModuleMSD set;
  VrbObjModuleMass* first = mass(set, {0, 10, 0});
  VrbObjModuleMass* second = mass(set, {5, 10, 0});
  first->m_iHoldCount = 3;
  first->m_iAttachOwnerID = owner->m_iID;
  for (int frame = 0; frame < 4; ++frame) {
    set.calc();
    EXPECT_EQ(second->m_vPos.y, 10.0f) << frame;
    EXPECT_EQ(first->m_vPos.y, 10.0f) << frame;
  }
  set.calc();
  EXPECT_LT(second->m_vPos.y, 10.0f);

  // Owner -1 never holds; a dead owner lets go and the frame steps.
  VrbObjModuleMSD free;
  VrbObjModuleMass* f = mass(free, {0, 10, 0});
  f->m_iHoldCount = 3;
  free.calc();
  EXPECT_LT(f->m_vPos.y, 10.0f);
  VrbObjModuleMSD orphan;
  VrbObjModuleMass* o = mass(orphan, {0, 10, 0});
  o->m_iHoldCount = 3;
  o->m_iAttachOwnerID = owner->m_iID;
  owner->terminate();
  step();
  orphan.calc();
  EXPECT_TRUE(o->m_bAttachLost);
  EXPECT_LT(o->m_vPos.y, 10.0f);
}

TEST_F(MassSpring, PreviousMatrixIsTakenOnceAFrame) {
  VrbObjModuleMSD set;
  VrbObjModuleMass* m = mass(set, {0, 10, 0});
  m->m_iCollisionMode = 1;
  set.calc();
  const M start = m->m_matWorld;
  set.calc();
  EXPECT_EQ(m->m_matWorldPrev, start);
  EXPECT_NE(m->m_matWorld, start);
}

TEST_F(MassSpring, SetWideOperations) {
  VrbObjModuleMSD set;
  M followed = at(50, 50, 50);
  VrbObjModuleMass* a = mass(set, {1, 2, 3});
  VrbObjModuleMass* b = mass(set, {-4, 0, 2}, 2.0f);
  VrbObjModuleMass* c = mass(set, {0, 7, -1});
  b->m_fFriction2 = 0.7f;
  b->m_fCollisionR = 3.0f;
  c->m_pAttachMatrix = &followed;

  EXPECT_EQ(set.addSpring(a, nullptr, 1, 0), nullptr);
  EXPECT_EQ(set.addSpring(nullptr, b, 1, 0), nullptr);
  EXPECT_EQ(set.m_iSpringNum, 0);
  VrbObjModuleSpring* s = set.addSpring(a, b, 1, 0);
  EXPECT_EQ(set.m_iSpringNum, 1);

  set.setPramAll(4, 0.1f, 0.2f, 0.3f, 5, 6);
  EXPECT_EQ(b->m_fMass, 4.0f);
  EXPECT_EQ(b->m_fDamping, 0.1f);
  EXPECT_EQ(b->m_fRestitution, 0.2f);
  EXPECT_EQ(b->m_fFriction, 0.3f);
  EXPECT_EQ(b->m_fFriction2, 0.7f);
  EXPECT_EQ(b->m_fCollisionR, 3.0f);
  EXPECT_EQ(s->m_fK, 5.0f);
  EXPECT_EQ(s->m_fC, 6.0f);

  set.setPramSlopeSlip(false);
  set.setPramSerchGrid(true);
  set.setPramCollisionMode(9);
  set.setPramCollisionR(1.5f);
  set.setPramCollisionStartLength(2.5f);
  set.setMassVvAll({1, 2, 3});
  for (VrbObjModuleMass* m : {a, b, c}) {
    EXPECT_FALSE(m->m_bSlopeSlip);
    EXPECT_TRUE(m->m_check.m_bGrid);
    EXPECT_EQ(m->m_iCollisionMode, 9);
    EXPECT_EQ(m->m_fCollisionR, 1.5f);
    EXPECT_EQ(m->m_fCollisionStartLength, 2.5f);
    EXPECT_EQ(m->m_vVelocity, (V{1, 2, 3}));
  }

  set.setMassPosAll({10, 10, 10});
  EXPECT_EQ(a->m_vPos, (V{10, 5, 10}));
  EXPECT_EQ(b->m_vPos, (V{10, 5, 10}));
  EXPECT_EQ(c->m_vPos, (V{0, 7, -1}));  // followed: stays
  b->m_bFollowCamera = true;
  set.setMassPosAll({0, 0, 0});
  EXPECT_EQ(b->m_vPos, (V{10, 5, 10}));
  b->m_bFollowCamera = false;

  // By a vector: the matrices are the pure translation to the new place.
  c->m_matWorld = at(9, 9, 9);
  set.preTranslateAllMass(V{1, 0, -1});
  EXPECT_EQ(c->m_vPos, (V{1, 7, -2}));
  EXPECT_EQ(c->m_matWorld, at(1, 7, -2));
  EXPECT_EQ(c->m_matWorldPrev, at(1, 7, -2));
  // By a matrix: rotation and translation, matrices left alone.
  M turn = M::unit;  // 90 degrees about y: z -> x
  turn.m[0][0] = 0, turn.m[0][2] = 1, turn.m[2][0] = -1, turn.m[2][2] = 0;
  turn.m[1][3] = 100;
  set.preTranslateAllMass(turn);
  expectNear(c->m_vPos, V{-2, 107, -1}, 1e-6f);
  EXPECT_EQ(c->m_matWorld, at(1, 7, -2));

  // About a centre: a pure rotation keeps every distance to it.
  const V centre{3, 1, 4};
  turn.m[1][3] = 0;
  float before[3];
  int i = 0;
  for (VrbObjModuleMass* m : {a, b, c}) before[i++] = getVecLength(m->m_vPos - centre);
  set.postRotateAllMass(turn, centre);
  i = 0;
  for (VrbObjModuleMass* m : {a, b, c}) EXPECT_NEAR(getVecLength(m->m_vPos - centre), before[i++], 1e-4f);
  expectNear(c->m_vPos, centre + V{-5, 106, 5}, 1e-4f);  // (-5, 106, -5) turned
  // ... and a translation in it moves every mass by it.
  M shift = at(0, 2, 0);
  const V cBefore = c->m_vPos;
  set.postRotateAllMass(shift, centre);
  expectNear(c->m_vPos, cBefore + V{0, 2, 0}, 1e-5f);

  set.setForcedAttachOff();
  EXPECT_EQ(c->m_pAttachMatrix, nullptr);
  EXPECT_TRUE(a->m_bAttachLost);

  // Centre and mean mass.
  expectNear(set.getG(), (a->m_vPos + b->m_vPos + c->m_vPos) / 3.0f, 1e-5f);
  EXPECT_FLOAT_EQ(set.getW(), 4.0f);
}

TEST_F(MassSpring, IdleSecondsRunWholeFrames) {
  struct Row {
    float seconds;
    int frames;
  };
  for (const Row& row : {Row{0.5f, 30}, Row{0.01f, 0}, Row{1.0f, 60}}) {
    VrbObjModuleMSD set;
    VrbObjModuleMass* m = mass(set, {0, 0, 0});
    m->m_iCollisionMode = 1;
    m->m_vGravity = V::zero;
    m->m_vVelocity = {1, 0, 0};
    set.idleSec(row.seconds);
    // 2 v per second: 2 / 60 per frame.
    EXPECT_NEAR(m->m_vPos.x, row.frames * 2.0f / 60.0f, 1e-4f) << row.seconds;
  }
}

TEST_F(MassSpring, FullTablesAndEmptySetsAreRefusedSafely) {
  VrbObjModuleMSD set;
  for (int i = 0; i < VrbObjModuleMSD::kMaxMass; ++i) ASSERT_NE(mass(set, {float(i), 0, 0}), nullptr);
  console.clear();
  EXPECT_EQ(mass(set, {0, 0, 0}), nullptr);
  EXPECT_EQ(set.m_iMassNum, VrbObjModuleMSD::kMaxMass);
  EXPECT_TRUE(console.contains("mass-spring set: no room for a mass past 32"));
  for (int i = 0; i < VrbObjModuleMSD::kMaxSpring; ++i) {
    ASSERT_NE(set.addSpring(set.m_pMass[i % 32], set.m_pMass[(i + 1) % 32], 1, 0), nullptr);
  }
  EXPECT_EQ(set.addSpring(set.m_pMass[0], set.m_pMass[1], 1, 0), nullptr);
  EXPECT_EQ(set.m_iSpringNum, VrbObjModuleMSD::kMaxSpring);

  VrbObjModuleMSD empty;
  empty.calc();
  empty.idleSec(1.0f);
  EXPECT_EQ(empty.getG(), V::zero);
  EXPECT_EQ(empty.getW(), 0.0f);

  // finish empties the tables and keeps the counts; stepping then is safe.
  set.finish();
  EXPECT_EQ(set.m_pMass[0], nullptr);
  EXPECT_EQ(set.m_iMassNum, VrbObjModuleMSD::kMaxMass);
  set.calc();
  set.init();
  EXPECT_EQ(set.m_iMassNum, 0);
}

}  // namespace

}  // namespace mass_spring_test
