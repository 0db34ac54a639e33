// The sphere and upright props frame by frame on the fixture grounds: the
// hit push, the drop from a hanger, rolling, tilt mode, the radius from a
// model's "R" node, the calc-active switch, the water rules and splashes,
// the crate righting itself, and the model placed in the frame an end is
// asked in.
#include "game/object/props/tests/PropFixture.h"
// (the fixture first: its writer before the window headers)

#include <string>

#include "game/layout/Fenwirth.h"
#include "game/object/ObjBoneTurn.h"
#include "game/object/ObjSound.h"
#include "game/object/props/ObjSphere.h"
#include "game/object/props/ObjUpright.h"
#include "game/object/props/PropSteps.h"
#include "game/presentation/ShadowStates.h"
#include "game/shell/tests/BankFixtures.h"

namespace sphere_prop_test {

namespace {

using namespace proptest;

constexpr int kGraceCalcs = 13;  // the life module ignores hits this long

class SphereProps : public PropSuite {
 protected:
  // A sphere without a model, weightless and without stage collision.
  TObjSphere* still(float radius, const V& at) {
    auto* s = new TObjSphere("none.efo", radius, TObjSphere::SHADE_NONE);
    s->m_Core.m_vGravity = V::zero;
    s->m_Core.setCollisionMode(1);
    s->m_Core.m_matWorld = objtest::at(at.x, at.y, at.z);
    return s;
  }
  // A shot's hit recorded on the sphere for its next frame.
  static void shoot(TObjSphere* s, const V& where, float power = 1.0f) {
    s->m_Collision.m_bHit = true;
    s->m_Collision.m_fPower = power;
    s->m_Collision.m_HitResult.pos = where;
  }
};

TEST_F(SphereProps, AHitPushesSixtyAwayFromTheHitPoint) {
  struct Row {
    const char* name;
    float hp;
    V hitOffset;  // from the centre
    V velocity;
    bool ends;
  };
  const Row rows[] = {
      {"from +x", 5, {1, 0, 0}, {-60, 0, 0}, false},
      {"from below", 5, {0, -2, 0}, {0, 60, 0}, false},
      {"at the centre", 5, {0, 0, 0}, {0, -60, 0}, false},
      {"never breaks", -1, {0, 0, 3}, {0, 0, -60}, false},
      {"breaks", 1, {3, 0, 0}, {-60, 0, 0}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TObjSphere* s = still(2.0f, {10, 20, 30});
    s->setLife("", -1, row.hp);
    steps(kGraceCalcs);
    // Moving: the push replaces the velocity; the hit is placed about where
    // the body's step of this frame takes it.
    s->m_Core.m_vVelocity = {3, 3, 3};
    shoot(s, V{10.1f, 20.1f, 30.1f} + row.hitOffset);
    const int id = s->m_iID;
    step();
    if (row.ends) {
      step();  // the end asked for comes at its next alive check
      EXPECT_FALSE(alive(id));
      continue;
    }
    ASSERT_TRUE(alive(id));
    EXPECT_NEAR(s->m_Core.m_vVelocity.x, row.velocity.x, 1e-4f);
    EXPECT_NEAR(s->m_Core.m_vVelocity.y, row.velocity.y, 1e-4f);
    EXPECT_NEAR(s->m_Core.m_vVelocity.z, row.velocity.z, 1e-4f);
    EXPECT_FALSE(s->m_Collision.m_bHit) << "the grid step clears the record";
    s->setTerminate(true);
    step();
  }
}

TEST_F(SphereProps, WithDetachOnHitAHangingSphereDropsAtItsFirstHitAndStillEndsWithItsOwner) {
  int ownerValue = 0;
  const u32 owner = ov::_sIdManager::create(&ownerValue);
  M hanger = tilted(90, 0, 50, 0);  // its y axis along world -x
  TObjSphere* s = still(2.0f, {0, 50, 0});
  s->setLife("", -1, -1.0f);
  s->m_Life.m_bAttachOffOnHit = true;
  s->m_Core.setAttach(&hanger, static_cast<int>(owner));
  steps(kGraceCalcs - 1);
  shoot(s, {0, 48, 0});  // inside the grace: ignored
  step();
  EXPECT_EQ(s->m_Core.m_pAttachMatrix, &hanger);
  shoot(s, {0, 48, 0});
  step();
  EXPECT_EQ(s->m_Core.m_pAttachMatrix, nullptr);
  EXPECT_EQ(s->m_Core.m_iAttachOwnerID, static_cast<int>(owner));
  EXPECT_FALSE(s->m_Core.m_bAttachLost);
  EXPECT_EQ(s->m_Core.m_vModelOffset, (V{0, -2, 0}));
  EXPECT_NEAR(positionOf(s->m_Core.m_matWorld).x, -2.0f, 1e-4f) << "up one radius along its own y";
  EXPECT_EQ(s->m_Core.m_vVelocity.y, 20.0f);
  const int id = s->m_iID;
  steps(5);
  EXPECT_TRUE(alive(id));
  ov::_sIdManager::destroy(owner);
  steps(3);  // the body lets go, the object sees the loss, then ends
  EXPECT_FALSE(alive(id));
}

TEST_F(SphereProps, TheRollStepChangesOnlyForALargeEnoughRoll) {
  VrbObjModulePhysicsCore core;
  struct Row {
    const char* name;
    V move;
    bool changes;
  };
  const Row rows[] = {
      {"rolled along x", {0.1f, 0, 0}, true},
      {"too short a move", {0.005f, 0, 0}, false},
      {"straight up", {0, 0.5f, 0}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    core.m_matRot = M::unit;
    core.m_matWorldPrev = objtest::at(0, 1, 0);
    core.m_matWorld = objtest::at(row.move.x, 1 + row.move.y, row.move.z);
    EXPECT_EQ(props::rollStep(core, props::pivotBelowMove(core, 1.0f)), row.changes);
    EXPECT_EQ(core.m_matRot.m[0][0] != 1.0f, row.changes);
  }
  // Rolled along +x the top goes toward +x: a turn about -z.
  core.m_matRot = M::unit;
  core.m_matWorldPrev = objtest::at(0, 1, 0);
  core.m_matWorld = objtest::at(0.1f, 1, 0);
  props::rollStep(core, props::pivotBelowMove(core, 1.0f));
  EXPECT_GT(core.m_matRot.m[0][1], 0.0f);

  // On the ground it rolls; thrown up it keeps its last step.
  flat();
  TObjSphere* s = new TObjSphere("none.efo", 1.0f, TObjSphere::SHADE_NONE);
  s->m_Core.setCollisionMode(2);
  s->m_Core.m_matWorld = objtest::at(0, 1, 0);
  s->m_Core.m_vVelocity = {10, 0, 0};
  steps(3);
  const M rolling = s->m_Core.m_matRot;
  EXPECT_LT(rolling.m[0][0], 1.0f);
  s->m_Core.m_vVelocity = {0, 60, 0};
  steps(3);
  EXPECT_FALSE(s->m_Core.m_bLand);
  EXPECT_EQ(s->m_Core.m_matRot.m[0][1], rolling.m[0][1]);
}

TEST_F(SphereProps, InTiltModeA45DegreeLandingTipsFlatAndA20DegreeOneStands) {
  flat();
  struct Row {
    float degrees;
    float radiusAfter;  // half way from 4 toward 2 + 4 |sin 2a|
    float degreesAfter;
  };
  const Row rows[] = {
      {45, 0.5f * 4 + 0.5f * 6, 45 + 0.1f * 45},
      {20, 0.5f * 4 + 0.5f * (2 + 4 * std::sin(40 * kPi / 180)), 20},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.degrees);
    TObjSphere* s = new TObjSphere("none.efo", 4.0f, TObjSphere::SHADE_NONE);
    s->m_iTiltMode = 1;
    s->m_fTiltRadiusMin = 2.0f;
    s->m_fTiltRadiusMax = 6.0f;
    s->m_Core.setCollisionMode(2);
    s->m_Core.m_matWorld = tilted(row.degrees, 0, 3.99f, 0);
    step();
    EXPECT_TRUE(s->m_Core.m_bLand);
    EXPECT_NEAR(s->m_Core.m_fCollisionR, row.radiusAfter, 1e-4f);
    EXPECT_NEAR(tiltDegrees(s->m_Core.m_matWorld), row.degreesAfter, 0.05f);
    s->setTerminate(true);
    step();
  }
}

TEST_F(SphereProps, TheRadiusComesFromTheRNodeAndTheTiltRadiiKeepTheArgument) {
  objtest::ModelBank bank;
  bank.add("system/model/si_ball.efo", objtest::skeletonModel("si_ball", {{"root"}, {"R", "root", {0, 3, 0}}}));
  bank.add("system/model/si_box.efo", objtest::skeletonModel("si_box", {{"root"}}));
  ASSERT_TRUE(bank.open());
  struct Row {
    const char* model;
    float bodyRadius;
  };
  for (const Row row : {Row{"si_ball.efo", 3.0f}, Row{"si_box.efo", 5.0f}, Row{"none.efo", 5.0f}}) {
    SCOPED_TRACE(row.model);
    auto* s = new TObjSphere(row.model, 5.0f, TObjSphere::SHADE_NONE);
    EXPECT_EQ(s->m_Core.m_fCollisionR, row.bodyRadius);
    EXPECT_EQ(s->m_Core.m_fSqueezeR, row.bodyRadius);
    EXPECT_EQ(s->m_Collision.m_Sphere.m_fRadius, row.bodyRadius);
    EXPECT_EQ(s->m_fTiltRadiusMin, 5.0f);
    EXPECT_EQ(s->m_fTiltRadiusMax, 10.0f);
    EXPECT_EQ(std::string(s->m_szName), std::to_string(s->m_iID));
    EXPECT_EQ(s->m_Tree.getRoot() != nullptr, std::string(row.model) != "none.efo");
    s->setTerminate(true);
    step();
  }
}

// The shade type sets the shadow states of the model's scene database:
// shared by every model of the file, so the later sphere wins.
TEST_F(SphereProps, ShadeTypesSetTheSharedDatabaseTheLaterSphereWinning) {
  objtest::ModelBank bank;
  bank.add("system/model/si_ball.efo", objtest::skeletonModel("si_ball", {{"root"}}));
  ASSERT_TRUE(bank.open());
  ov::_sSerial::_sSceneDatabase* db = g_pBankManager->getSceneDatabase("si_ball.efo", 0);
  ASSERT_NE(db, nullptr);
  ASSERT_GT(db->getStateNumber(), 0);
  const ov::_sSerial::_sState* state = db->getState(0);
  struct Row {
    int shade;
    void (*callBack)(void*);  // what the state holds after the sphere
  };
  const Row rows[] = {
      {0, nullptr},
      {1, procCallBackSCSRLSG_NS},
      {3, procCallBackSCSRLSG_NS},  // left as it was
      {2, procCallBackSCSR_NS},
      {1, procCallBackSCSRLSG_NS},
      {4, procCallBackSCSR_NS},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.shade);
    auto* s = new TObjSphere("si_ball.efo", 1.0f, TObjSphere::_eModelShadeType(row.shade));
    EXPECT_EQ(state->fpCallBack, row.callBack);
    s->setTerminate(true);
    step();
  }
}

TEST_F(SphereProps, WithCalcActiveOffOnlyTheLifeRunsAndTheModelIsPlacedInItsLastFrame) {
  TObjSphere* s = still(1.0f, {0, 0, 0});
  s->m_Core.m_vVelocity = {6, 0, 0};
  s->m_fAliveTime = 1.0f;
  s->m_bCalcOn = false;
  steps(30);
  EXPECT_EQ(positionOf(s->m_Core.m_matWorld), V::zero);
  EXPECT_NEAR(s->m_fAliveTime, 0.5f, 1e-4f);
  s->m_bCalcOn = true;
  s->m_Core.m_vModelOffset = {0, 0, 1};
  step();
  EXPECT_GT(positionOf(s->m_Core.m_matWorld).x, 0.0f);
  // Broken this frame: the end is asked for, and the model (here the
  // standard form's) is still placed where the body moved to.
  TObjSphere* part = new TObjSphere("none.efo", 0, 1.0f, TObjSphere::SHADE_NONE);
  EXPECT_FALSE(part->m_bTreeModel);
  part->m_Core.m_vGravity = V::zero;
  part->m_Core.setCollisionMode(1);
  part->m_Core.m_vModelOffset = {0, 0, 1};
  part->setLife("", -1, 1.0f);
  steps(kGraceCalcs);
  part->m_Core.m_vVelocity = {30, 0, 0};
  shoot(part, {1, 0, 0});
  step();
  EXPECT_TRUE(part->m_bTerminate);
  EXPECT_EQ(part->m_Core.m_matWorld.m[0][3], 1.0f);
  EXPECT_EQ(part->m_Model.getWorldMatrix()->m[0][3], 1.0f);
  EXPECT_EQ(part->m_Model.getWorldMatrix()->m[2][3], 1.0f);
  const int id = part->m_iID;
  step();
  EXPECT_FALSE(alive(id));
}

// Water at y = 0 for the sphere (cue silenced by sound mode -1) and the
// crate (always sounding): life cut to 15, sinking, the splash, the end
// past depth 30.
TEST_F(SphereProps, WaterCutsTheLifeSinksSplashesAndEndsTheProp) {
  struct Release {
    ~Release() { QvContainer::DeleteAll(); }  // what the layouts released without a layout runtime
  } release;
  water(0.0f);
  banktest::MountedBank bank("effects");
  const banktest::LayoutPair pair = banktest::layoutPair();
  bank.add("system/effect/ny_hit_water01.fnd", pair.fnd);
  bank.add("system/effect/ny_hit_water01.fnr", pair.fnr);
  ASSERT_TRUE(bank.open());
  vrbFenwirth table;
  g_pFenwirth = &table;
  struct Unset {
    ~Unset() {
      g_pFenwirth = nullptr;
      g_iVrbObjSoundMode = 0;
    }
  } unset;
  const auto splashAt = [&] {
    std::vector<V> at;
    for (int i = 0; i < vrbFenwirth::kSlotNum; ++i) {
      if (table.m_slot[i].iState == vrbFenwirth::STATE_RUNNING) at.push_back(table.m_slot[i].vPos);
    }
    return at;
  };
  struct Row {
    bool crate;
    int soundMode;
    float life;
    size_t cues;
    bool sinks;
  };
  const Row rows[] = {
      {false, 0, 20, 1, false}, {false, -1, -1, 0, true}, {true, -1, 20, 1, false}, {true, 0, -1, 1, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.crate ? "crate" : "sphere") + " life " + std::to_string(row.life));
    g_iVrbObjSoundMode = row.soundMode;
    vrbRequestLog_clear();
    TObjBase* object = nullptr;
    VrbObjModulePhysicsCore* core = nullptr;
    if (row.crate) {
      auto* c = new TObjUpright("none.efo", 1.0f);
      c->m_fTiltRadiusMax = 1.0f;
      object = c;
      core = &c->m_Core;
    } else {
      auto* s = new TObjSphere("none.efo", 1.0f, TObjSphere::SHADE_NONE);
      object = s;
      core = &s->m_Core;
    }
    core->setCollisionMode(3);
    core->m_matWorld = objtest::at(0, 2, 0);
    core->m_vVelocity = {0, -30, 0};
    object->m_fAliveTime = row.life;
    int frame = 0;
    while (!core->m_bInWater && frame < 10) {
      step();
      ++frame;
    }
    ASSERT_TRUE(core->m_bInWater);
    if (row.crate) step();  // the crate applies its rules before its step
    EXPECT_LE(object->m_fAliveTime, row.life < 0 ? -1.0f : 15.0f);
    EXPECT_EQ(core->m_fBuoyancy, row.sinks ? 50.0f : 128.0f);
    const auto cues = log.of("vrbAudio_request3d_add_base");
    ASSERT_EQ(cues.size(), row.cues);
    if (!cues.empty()) {
      EXPECT_EQ(cues[0].id, 0xFF230Cu);
    }
    const std::vector<V> splashes = splashAt();
    ASSERT_FALSE(splashes.empty());
    EXPECT_NEAR(splashes.back().y, 1.0f, 0.05f) << "one radius above the surface: at the float line";
    const int id = object->m_iID;
    if (row.sinks) {
      steps(600);
      EXPECT_FALSE(alive(id)) << "past depth 30";
    } else {
      object->setTerminate(true);
      step();
    }
    for (int i = 0; i < vrbFenwirth::kSlotNum; ++i) {
      if (table.m_slot[i].iState == vrbFenwirth::STATE_RUNNING) table.del(i);
    }
  }
}

TEST_F(SphereProps, ACrateOnItsSideRightsItselfATenthPerFrame) {
  flat();
  auto* crate = new TObjUpright("none.efo", 1.5f);
  crate->m_fTiltRadiusMax = 3.0f;
  crate->m_Core.setCollisionMode(2);
  crate->m_Core.m_matWorld = tilted(90, 0, 1.49f, 0);
  // Each frame's contact sets the turn the next free step applies: the
  // angle closes by a tenth of the angle a frame earlier.
  step();
  float earlier = tiltDegrees(crate->m_Core.m_matWorld);
  EXPECT_NEAR(earlier, 90.0f, 1e-3f);
  step();
  float before = tiltDegrees(crate->m_Core.m_matWorld);
  EXPECT_NEAR(before, 81.0f, 0.05f);
  for (int i = 0; i < 6; ++i) {
    step();
    const float now = tiltDegrees(crate->m_Core.m_matWorld);
    EXPECT_NEAR(now, before - 0.1f * earlier, 0.05f) << i;
    earlier = before;
    before = now;
  }
  EXPECT_EQ(crate->m_Core.m_fSqueezeR, 1.25f * crate->m_Core.m_fCollisionR);

  // At 45 degrees in the air the radius goes to its maximum.
  auto* held = new TObjUpright("none.efo", 1.5f);
  held->m_fTiltRadiusMax = 3.0f;
  held->m_Core.setCollisionMode(1);
  held->m_Core.m_vGravity = V::zero;
  held->m_Core.m_matWorld = tilted(45, 50, 50, 0);
  steps(30);
  EXPECT_NEAR(held->m_Core.m_fCollisionR, 3.0f, 1e-4f);
  EXPECT_NEAR(held->m_Core.m_fSqueezeR, 3.75f, 1e-4f);
}


// A crate is drawn whatever its own draw flag says; only the global switch
// hides it. A sphere heeds both.
TEST_F(SphereProps, ACrateIgnoresItsDrawFlagAndASphereHeedsIt) {
  objtest::ModelBank bank;
  bank.add("system/model/si_crate.efo", objtest::skeletonModel("si_crate", {{"root"}}));
  ASSERT_TRUE(bank.open());
  pose(2, {0, 0, 30}, {0, 0, 0}, 1.5707964f, 4.0f / 3.0f, 1, 1001);
  latch(2);
  ov::_sSceneManager& view = *TObjBase::getSceneManager();
  view.beginPacketList();
  auto* crate = new TObjUpright("si_crate.efo", 1.5f);
  auto* ball = new TObjSphere("si_crate.efo", 1.5f, TObjSphere::SHADE_NONE);
  crate->m_Core.m_vGravity = ball->m_Core.m_vGravity = V::zero;
  crate->m_Core.setCollisionMode(1);
  ball->m_Core.setCollisionMode(1);
  step();
  struct Row {
    bool all, own;
    bool crateDrawn, ballDrawn;
  };
  for (const Row& r : {Row{true, true, true, true}, Row{true, false, true, false}, Row{false, true, false, false}}) {
    TObjBase::s_bDrawAll = r.all;
    crate->m_bDrawOn = ball->m_bDrawOn = r.own;
    u32 before = view.getQueuedPacketNumber();
    crate->draw();
    EXPECT_EQ(view.getQueuedPacketNumber() > before, r.crateDrawn) << r.all << r.own;
    before = view.getQueuedPacketNumber();
    ball->draw();
    EXPECT_EQ(view.getQueuedPacketNumber() > before, r.ballDrawn) << r.all << r.own;
  }
  TObjBase::s_bDrawAll = true;
}

}  // namespace

}  // namespace sphere_prop_test
