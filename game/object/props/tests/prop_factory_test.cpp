// The prop factory on the object fixture with the seeded generator: the
// refused types, the rows and fallbacks, random variants, the launch draws
// against a hand run, the coin-jar groups' coins, attaching to a matrix or
// to an owner alone, registration, and fruit that bursts into fruit.
#include "game/object/props/tests/PropFixture.h"
// (the fixture first: its writer before the window headers)

#include <set>
#include <string>

#include "engine/math/Random.h"
#include "game/object/ObjBoneTurn.h"
#include "game/object/ObjEffect.h"
#include "game/object/ObjMsdRope.h"
#include "game/object/props/ObjOsoManager.h"
#include "game/object/props/ObjSphere.h"
#include "game/object/props/ObjUpright.h"
#include "game/object/props/PropFactory.h"
#include "game/shell/util/StandInLog.h"

namespace prop_factory_test {

namespace {

using namespace proptest;

// Lets the tests ask for numbers that have no prop, such as 0 and 13.
eOBJOSOTYPE type(int t) { return static_cast<eOBJOSOTYPE>(t); }
float rf() { return ov::_sRandom::getRandMT_F32(); }

class PropFactory : public PropSuite {
 protected:
  // Makes a free prop, with no attach matrix and no owner. The result is null both when the
  // factory refuses and when it builds something other than a sphere.
  TObjSphere* sphere(int t, int variant, const M& at = objtest::at(0, 10, 0)) {
    return dynamic_cast<TObjSphere*>(newObjOso(type(t), variant, at, nullptr, -1));
  }
  // Needs a sphere to have been logged already, since the result of find is used unchecked. Tests
  // that build several without clearing the log rely on find giving the newest.
  std::string lastModel() const { return g_standInLog.find("TObjSphere")->text; }
};

TEST_F(PropFactory, TypesWithoutPropsMakeNothingAndSaySo) {
  struct Row {
    int type, variant;
    const char* said;
  };
  // Types 0 and 13 are reported twice, first as unknown and then as not created. Type 8 is checked
  // for the second message alone.
  const Row rows[] = {
      {0, 1, "EM:NO OSO Number 0, 1"}, {13, -1, "EM:NO OSO Number 13, -1"}, {8, 2, "EM:NO CREATE OSO Number 8, 2"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    console.clear();
    EXPECT_EQ(newObjOso(type(row.type), row.variant, objtest::at(0, 0, 0), nullptr, -1), nullptr);
    EXPECT_TRUE(console.contains(row.said));
    EXPECT_TRUE(console.contains("EM:NO CREATE OSO Number"));
  }
  // The registry comes into being with the first registered prop, so a null pointer shows that
  // none of the refused types got that far.
  EXPECT_EQ(TObjOsoManager::s_pOsoManager, nullptr) << "nothing registered";
  // Type 8 with a random variant spends one draw.
  ov::_sRandom::initRandMT(3);
  // One draw is skipped by hand and the next is kept. The factory call must leave the generator
  // just before that kept value; spending no draw, or two, would give a different number.
  ov::_sRandom::getRandMT_U32();
  const u32 next = ov::_sRandom::getRandMT_U32();
  ov::_sRandom::initRandMT(3);
  newObjOso(type(8), -1, objtest::at(0, 0, 0), nullptr, -1);
  EXPECT_EQ(ov::_sRandom::getRandMT_U32(), next);
}

TEST_F(PropFactory, RowsAndFallbacksSetModelRadiusOffsetLifeAndDeathProps) {
  struct Row {
    int type, variant;
    const char* model;
    float radius, offsetY, hp;
    int sound;
    int deathType, deathCount;
  };
  // A variant outside its type's table falls back to another row: type 1 variant 9 gets the first
  // fruit. The model offset is often minus the radius, which puts the model origin at the bottom
  // of the sphere, but not always: the type 5 jars have radius 10 and offset -2.
  const Row rows[] = {
      {1, 4, "oso_ny_fruit_e_group.efo", 2, 0, 1, 0xFF4802, 1, 3},
      {1, 9, "oso_ny_fruit_a.efo", 1, 0, 1, 0xFF4802, -1, -1},
      {2, 1, "oso_ny_bottle_b.efo", 1, -0.5f, 1, 0xFF4802, -1, -1},
      {5, 3, "oso_ny_coinjar01.efo", 10, -2, 25, 0x6D3C00, 4, 4},
      {5, 12, "oso_ny_coinjar03.efo", 10, -2, 12, 0x6D3C00, -1, -1},
      {5, 14, "oso_ny_woodenbox.efo", 10, -2, 12, 0x6D3C01, 4, 1},
      {6, 0, "ny_pipechair.efo", 4, -4, -1, 0xFF4802, -1, -1},
      {6, 16, "oso_ny_jar02.efo", 5, -5, 12, 0xFF1C05, -1, -1},
      {6, 40, "oso_ny_jar01.efo", 2, -2, 1, 0xFF4802, 4, 12},
      {7, 9, "oso_ny_drumcan.efo", 4, -4, 25, 0xFF4802, -1, -1},
      {7, 1, "oso_ny_gldrumcan.efo", 4.25f, -4.25f, 25, 0xFF4802, -1, -1},
      {12, 7, "oso_ny_pedestal_before_p04.efo", 5, 0, -1, 0xFF4802, -1, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.type) + "/" + std::to_string(row.variant));
    TObjSphere* s = sphere(row.type, row.variant);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(lastModel().rfind(std::string("TObjSphere(") + row.model, 0), 0u) << lastModel();
    EXPECT_EQ(s->m_Core.m_fCollisionR, row.radius);
    EXPECT_EQ(s->m_Core.m_vModelOffset.y, row.offsetY);
    EXPECT_EQ(s->m_Life.m_fHP, row.hp);
    EXPECT_EQ(s->m_Life.m_iDeathSound, row.sound);
    EXPECT_EQ(s->m_Life.m_iDeathOsoType[0], row.deathType);
    EXPECT_EQ(s->m_Life.m_iDeathOsoCount[0], row.deathCount);
    EXPECT_EQ(s->m_fAliveTime, 30.0f);
    // The registry keeps the variant that was asked for, even after a fallback, so type 1 variant
    // 9 is still listed as 9. The newest entry is at the head.
    EXPECT_EQ(TObjOsoManager::s_pOsoManager->m_pHead->m_iVariant, row.variant);
    // No step runs between the rows, so each prop is checked just as the factory left it.
    s->setTerminate(true);
  }
  // The pipe chair drops from its hanger when shot and tips in tilt mode.
  TObjSphere* chair = sphere(6, 0);
  EXPECT_TRUE(chair->m_Life.m_bAttachOffOnHit);
  EXPECT_EQ(chair->m_iTiltMode, 1);
  EXPECT_EQ(chair->m_fTiltRadiusMax, 6.0f);
  // The crate: an upright with twelve bottles of its letter.
  auto* crate = dynamic_cast<TObjUpright*>(newObjOso(type(3), 2, objtest::at(0, 0, 0), nullptr, -1));
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->m_fTiltRadiusMax, 3.0f);
  // The crate hands its own variant on to the props it releases, so crate 2 holds bottles of
  // variant 2.
  EXPECT_EQ(crate->m_Life.m_iDeathOsoVariant[0], 2);
  EXPECT_EQ(crate->m_Life.m_iDeathOsoCount[0], 12);
  EXPECT_EQ(crate->m_Core.m_fRestitution, 0.3f);
  EXPECT_EQ(crate->m_Core.m_vVelocity, V::zero) << "a standing crate is not thrown";
}

TEST_F(PropFactory, RandomVariantsStayInTheirRange) {
  std::set<std::string> furniture;
  std::set<int> jars;
  for (int i = 0; i < 300; ++i) {
    TObjSphere* s = sphere(6, -1);
    // Cutting at the first comma keeps the class and model name and drops the remaining logged
    // arguments, which would otherwise split one model into several entries.
    furniture.insert(lastModel().substr(0, lastModel().find(',')));
    s->setTerminate(true);
    TObjSphere* j = sphere(5, -1);
    // With -1 asked for, the registry holds the variant that was drawn, which is the only place
    // this test can read it.
    jars.insert(TObjOsoManager::s_pOsoManager->m_pHead->m_iVariant);
    j->setTerminate(true);
    if (i % 50 == 0) step();
  }
  // Equality works both ways: no other model may turn up, and each of the three must appear at
  // least once in the 300 draws.
  EXPECT_EQ(furniture, (std::set<std::string>{"TObjSphere(ny_pipechair.efo", "TObjSphere(oso_ny_fruitstand.efo",
                                              "TObjSphere(oso_ny_nowa.efo"}));
  // A set is sorted, so its first and last elements are the lowest and highest variants drawn.
  // Gaps between them would not fail the test.
  EXPECT_EQ(*jars.begin(), 0);
  EXPECT_EQ(*jars.rbegin(), 36) << "37 comes only when asked for";
}

TEST_F(PropFactory, TheTossMatchesAHandRunWhateverTheMatrixOrientation) {
  M turned = tilted(90, 5, 6, 7);
  ov::_sRandom::initRandMT(21);
  // The draw order is variant, two for the sideways velocity, three for the spin and one for the
  // restitution. Asking for a fixed variant would skip the first draw and shift the rest.
  const u32 v = (ov::_sRandom::getRandMT_U32() & 0xFFFFu) % 7;
  // Each sideways part is 20 times the draw less 10, so a draw of 0.75 gives 5.
  const float vx = 20 * rf() - 10, vz = 20 * rf() - 10;
  const float wx = 2 * rf() - 1, wy = 2 * rf() - 1, wz = 2 * rf() - 1;
  const float restitution = 0.2f * rf() + 0.7f;
  ov::_sRandom::initRandMT(21);
  TObjSphere* fruit = sphere(1, -1, turned);
  ASSERT_NE(fruit, nullptr);
  EXPECT_EQ(TObjOsoManager::s_pOsoManager->m_pHead->m_iVariant, static_cast<int>(v));
  // The velocity is expected in world axes although the matrix is tilted by 90 degrees. This
  // differs from the frog boss's throws, which turn theirs by the launch matrix.
  EXPECT_EQ(fruit->m_Core.m_vVelocity, (V{vx, 30, vz}));
  EXPECT_EQ(fruit->m_Core.m_vAngVelocity, (V{wx, wy, wz}));
  EXPECT_EQ(fruit->m_Core.m_fRestitution, restitution);
  EXPECT_EQ(fruit->m_Core.m_iCollisionMode, 10);
  EXPECT_EQ(fruit->m_Core.m_iCollisionType, 0x500);
  EXPECT_EQ(fruit->m_Core.m_fCollisionStartLength, 50.0f);
  EXPECT_EQ(positionOf(fruit->m_Core.m_matWorld), (V{5, 6, 7}));

  // A jar at place 4 of its group: two draws thrown away, then 1 or 2 coins.
  ov::_sRandom::initRandMT(4);
  ov::_sRandom::getRandMT_U32();
  ov::_sRandom::getRandMT_U32();
  // The lowest bit decides: an even draw gives one coin and an odd draw two. The variant is given
  // as 4, so none of these draws goes to choosing it.
  const int coins = 1 + static_cast<int>(ov::_sRandom::getRandMT_U32() & 1u);
  ov::_sRandom::initRandMT(4);
  TObjSphere* jar = sphere(5, 4);
  EXPECT_EQ(jar->m_Life.m_iDeathOsoCount[0], coins);
  EXPECT_EQ(jar->m_Life.m_iDeathOsoVariant[0], 2);
}

TEST_F(PropFactory, AnOwnedPropHangsOnItsMatrixOrFollowsOnlyItsOwnersLife) {
  int ownerValue = 0;
  const u32 owner = ov::_sIdManager::create(&ownerValue);
  M hanger = tilted(90, 100, 0, 0);
  const M local = objtest::at(0, 10, 0);
  TObjSphere* jar = dynamic_cast<TObjSphere*>(newObjOso(type(6), 15, local, &hanger, static_cast<int>(owner)));
  ASSERT_NE(jar, nullptr);
  // The prop keeps the address of the matrix, not a copy, so the hanger has to outlive the prop.
  EXPECT_EQ(jar->m_Core.m_pAttachMatrix, &hanger);
  // An owner replaces the 30 second life of a free prop with an endless one; from then on the
  // owner decides when it ends.
  EXPECT_EQ(jar->m_fAliveTime, TObjBase::kEndless);
  step();
  // The model origin at hanger x local; the body centre one radius above it
  // along the prop's own y.
  M origin;
  origin.setMul(hanger, local);
  const V centre = objbone::transform(origin, {0, 5, 0});
  EXPECT_NEAR(positionOf(jar->m_Core.m_matWorld).x, centre.x, 1e-4f);
  EXPECT_NEAR(positionOf(jar->m_Core.m_matWorld).y, centre.y, 1e-4f);
  EXPECT_NEAR(positionOf(jar->m_Core.m_matWorld).z, centre.z, 1e-4f);

  // An owner without a matrix leaves the body unattached, yet its life is still tied to the
  // owner's.
  TObjSphere* loose = dynamic_cast<TObjSphere*>(newObjOso(type(2), 0, local, nullptr, static_cast<int>(owner)));
  EXPECT_EQ(loose->m_Core.m_pAttachMatrix, nullptr);
  EXPECT_EQ(loose->m_fAliveTime, TObjBase::kEndless);
  const int ids[] = {jar->m_iID, loose->m_iID};
  steps(60);
  // Both still live after 60 frames with the owner present, so their end three frames after its id
  // is destroyed comes from that loss.
  for (int id : ids) EXPECT_TRUE(alive(id));
  ov::_sIdManager::destroy(owner);
  steps(3);
  for (int id : ids) EXPECT_FALSE(alive(id));
}

TEST_F(PropFactory, ABrokenFruitBunchBurstsIntoThreeFruit) {
  TObjSphere* bunch = sphere(1, 4);
  // Without gravity the bunch does not fall away during the 13 frames that are run before the hit.
  bunch->m_Core.m_vGravity = V::zero;
  bunch->m_Core.setCollisionMode(1);
  steps(13);
  // The hit is written straight into the collision module. Its power of 1 equals the bunch's whole
  // life, so the next step breaks it.
  bunch->m_Collision.m_bHit = true;
  bunch->m_Collision.m_fPower = 1.0f;
  // Cleared after the bunch was made, so the counts below hold only what the burst creates.
  g_standInLog.clear();
  step();
  EXPECT_EQ(g_standInLog.count("newObjOso"), 3);
  int fruit = 0;
  // The comparison adds 1 for each logged sphere of the single fruit model. The factory call count
  // alone would not show which model was built.
  for (const SStandInCall& c : g_standInLog.calls()) fruit += c.text.rfind("TObjSphere(oso_ny_fruit_e.efo", 0) == 0;
  EXPECT_EQ(fruit, 3);
}


// Hanging strings on skeleton models of the test bank: the row's model and
// root bone (or the fallback after its message), the hanging settings, the
// masses moved to the placement (the attach matrix's even when free), the
// first mass as the placed and registered body.
TEST_F(PropFactory, HangingStringsTakeTheirRowsModelAndHangAtThePlacement) {
  objtest::ModelBank bank;
  // A straight chain of four nodes: j_top, the named root, and two below it. The rope starts at
  // the root, so three masses are expected and j_top is not one of them.
  const auto strand = [](const std::string& root) {
    std::vector<objtest::ModelNode> nodes{{"j_top"}, {root, "j_top", {0, -1, 0}}};
    nodes.push_back({"j_x1", root, {0, -2, 0}});
    nodes.push_back({"j_x2", "j_x1", {0, -2, 0}});
    return nodes;
  };
  bank.add("system/model/oso_ny_garlic.efo", objtest::skeletonModel("oso_ny_garlic", strand("j_garlic5")));
  bank.add("system/model/oso_ny_sausage01.efo", objtest::skeletonModel("oso_ny_sausage01", strand("j_sausage5")));
  bank.add("system/model/ny_gerlic.efo", objtest::skeletonModel("ny_gerlic", strand("j_garlic5")));
  ASSERT_TRUE(bank.open());
  struct Row {
    int variant;
    bool fallback;
  };
  const M place = tilted(90, 5, 20, 0);
  for (const Row r : {Row{0, false}, Row{1, false}, Row{3, true}}) {
    SCOPED_TRACE(r.variant);
    console.clear();
    auto* rope = dynamic_cast<TObjMsdRope*>(newObjOso(type(9), r.variant, place, nullptr, -1));
    ASSERT_NE(rope, nullptr);
    EXPECT_EQ(console.contains("EM:NO OSO Number 9, 3"), r.fallback);
    ASSERT_EQ(rope->m_msd.m_iMassNum, 3);
    const VrbObjModuleMass& first = *rope->m_msd.m_pMass[0];
    const VrbObjModuleMass& second = *rope->m_msd.m_pMass[1];
    // The root bone at (0, 9, 0) of the raised model, through the placement.
    EXPECT_EQ(first.m_vPos, objbone::transform(place, {0, 9, 0}));
    // The matrix stays the bare placement; only the mass's position includes the bone's offset.
    EXPECT_EQ(first.m_matWorld, place);
    EXPECT_EQ(first.m_iHoldCount, r.fallback ? 2 : -1);
    // Eight settings are compared at once, in the order mass, damping, restitution, friction,
    // spring m_fK and m_fC, radius and start length. The second mass is used because the first is
    // the held one.
    EXPECT_EQ(std::vector<float>({second.m_fMass, second.m_fDamping, second.m_fRestitution, second.m_fFriction,
                                  rope->m_msd.m_pSpring[0]->m_fK, rope->m_msd.m_pSpring[0]->m_fC, second.m_fCollisionR,
                                  second.m_fCollisionStartLength}),
              std::vector<float>({0.1f, 0.2f, 0.8f, 0.2f, 8, 32, 2.5f, 50}));
    EXPECT_EQ(second.m_iCollisionMode, 10);
    EXPECT_TRUE(second.m_check.m_bGrid);
    EXPECT_TRUE(second.m_bSlopeSlip);
    EXPECT_EQ(rope->m_lineTree.m_iJointMode, 3);
    EXPECT_EQ(rope->m_lineTree.m_iTwistMode, 1);
    EXPECT_EQ(rope->m_fAliveTime, 30.0f);
    EXPECT_EQ(TObjOsoManager::s_pOsoManager->m_pHead->m_pCore, &first);
    EXPECT_EQ(TObjOsoManager::s_pOsoManager->m_pHead->m_iVariant, r.variant);
    rope->setTerminate(true);
  }

  // Free, the attach matrix still places the masses; owned, the anchor
  // follows attachMatrix x matrix and the rope ends with its owner.
  M hanger = objtest::at(100, 50, 0);
  const M local = objtest::at(0, -3, 0);
  auto* free = dynamic_cast<TObjMsdRope*>(newObjOso(type(9), 0, local, &hanger, -1));
  // The height is 50 from the hanger, -3 from the local matrix and 9 from the root bone, so 56.
  // The hanger is used once for placing and is not kept.
  EXPECT_EQ(free->m_msd.m_pMass[0]->m_vPos, (V{100, 56, 0}));
  EXPECT_EQ(free->m_msd.m_pMass[0]->m_pAttachMatrix, nullptr);
  EXPECT_EQ(free->m_fAliveTime, 30.0f);
  TObjBase* owner = new_ObjBase(nullptr);
  auto* owned = dynamic_cast<TObjMsdRope*>(newObjOso(type(9), 0, local, &hanger, owner->m_iID));
  EXPECT_EQ(owned->m_fAliveTime, TObjBase::kEndless);
  EXPECT_EQ(owned->m_eAttachMode, TObjBase::ATTACHMODE_END);
  step();
  // After a step the owned anchor sits at the product of the two matrices, 50 - 3 = 47. The bone's
  // 9 no longer counts, unlike in the free rope above.
  EXPECT_EQ(owned->m_msd.m_pMass[0]->m_vPos, (V{100, 47, 0}));
  const int id = owned->m_iID;
  owner->terminate();
  steps(3);
  EXPECT_FALSE(alive(id));

  // A string whose model the banks lack lives on without masses.
  auto* bare = dynamic_cast<TObjMsdRope*>(newObjOso(type(9), 2, place, nullptr, -1));
  ASSERT_NE(bare, nullptr);
  EXPECT_FALSE(bare->hasRope());
  // The rope is registered all the same, with no body, so code that walks the registry must expect
  // a null core.
  EXPECT_EQ(TObjOsoManager::s_pOsoManager->m_pHead->m_pCore, nullptr);
  steps(2);
}

// Without layouts in the banks each effect says which file it wanted.
TEST_F(PropFactory, LoopingEffectsTakeTheirRowsFileOrTheFallback) {
  struct Row {
    int variant;
    const char* file;
    bool said;
  };
  // Variant 9 is a gap inside the range and 21 lies past its end; both take the fallback file and
  // are reported. Variant 20 is a proper row that shares its file with variant 0, so it must stay
  // silent.
  const Row rows[] = {
      {0, "mn_waterdrop02.fnr", false}, {3, "mn_hall_taki01.fnr", false}, {10, "mn_st6_04.fnr", false},
      {17, "mn_st6_11.fnr", false},     {20, "mn_waterdrop02.fnr", false}, {9, "mn_firesmoke01.fnr", true},
      {21, "mn_firesmoke01.fnr", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.variant);
    console.clear();
    auto* effect = dynamic_cast<TObjEffect*>(newObjOso(type(10), r.variant, objtest::at(0, 5, 0), nullptr, -1));
    ASSERT_NE(effect, nullptr);
    // The missing file is what makes the choice visible: the message names the layout that the
    // factory asked for.
    EXPECT_TRUE(console.contains(std::string("EM:NO FENWIRTH ") + r.file));
    EXPECT_EQ(console.contains("EM:NO OSO Number 10, " + std::to_string(r.variant)), r.said);
    EXPECT_EQ(effect->m_Core.m_fCollisionR, 1.0f);
    EXPECT_EQ(effect->m_Core.m_iCollisionMode, 10);
    EXPECT_EQ(effect->m_Core.m_iCollisionType, 0x500);
    EXPECT_EQ(effect->m_Core.m_fCollisionStartLength, 50.0f);
    // Checked as a range, since this test does not replay the draws.
    EXPECT_GE(effect->m_Core.m_fRestitution, 0.3f);
    EXPECT_LE(effect->m_Core.m_fRestitution, 0.7f);
    EXPECT_EQ(effect->m_Core.m_vVelocity, V::zero);
    EXPECT_EQ(effect->m_fAliveTime, 30.0f);
    EXPECT_EQ(TObjOsoManager::s_pOsoManager->m_pHead->m_pObject, effect);
    effect->setTerminate(true);
  }
}

TEST_F(PropFactory, ABurningDrumCarriesItsFireAtItsModelOrigin) {
  // Effects are counted against this starting value, so any that already exist do not matter.
  const int effects = TObjEffect::s_iCount;
  console.clear();
  TObjSphere* drum = sphere(11, 1);
  ASSERT_NE(drum, nullptr);
  EXPECT_EQ(lastModel().rfind("TObjSphere(oso_ny_18lcan.efo", 0), 0u) << lastModel();
  EXPECT_TRUE(console.contains("EM:NO FENWIRTH ny_18lcan.fnr"));
  EXPECT_EQ(drum->m_Core.m_fCollisionR, 4.25f);
  EXPECT_EQ(drum->m_Core.m_vModelOffset, (V{0, -4.25f, 0}));
  EXPECT_EQ(drum->m_Life.m_fHP, 1.0f);
  EXPECT_STREQ(drum->m_Life.m_szDeathEffect, "ny_crash_woodenbox.fnr");
  EXPECT_EQ(drum->m_Life.m_iDeathSound, 0xFF4802);
  EXPECT_EQ(drum->m_fAliveTime, 30.0f);
  EXPECT_EQ(drum->m_Core.m_iCollisionMode, 0) << "no launch";
  EXPECT_EQ(drum->m_Core.m_vVelocity, V::zero);
  ASSERT_EQ(TObjEffect::s_iCount, effects + 1);
  EXPECT_EQ(TObjOsoManager::s_pOsoManager->m_pHead->m_pObject, drum);
  EXPECT_EQ(TObjOsoManager::s_iCount, 1) << "only the drum is registered";
  // The fire: the newest object after the drum.
  TObjEffect* fire = nullptr;
  // Ids after the drum's are tried in turn, 15 at most. An id with nothing behind it gives null,
  // which dynamic_cast passes on. The cast from void is unchecked, so whatever is live in that
  // range must be a task.
  for (int id = drum->m_iID + 1; fire == nullptr && id < drum->m_iID + 16; ++id) {
    fire = dynamic_cast<TObjEffect*>(static_cast<ov::_sTask*>(ov::_sIdManager::get(static_cast<u32>(id))));
  }
  ASSERT_NE(fire, nullptr);
  // The fire points into the drum's own matrix, so it must not outlive the drum. The owner id on
  // the next line is what ends it in time.
  EXPECT_EQ(fire->m_Core.m_pAttachMatrix, &drum->m_Core.m_matWorld);
  EXPECT_EQ(fire->m_Core.m_iAttachOwnerID, drum->m_iID);
  // The same shift as the drum's model offset: it takes the fire from the body's centre down to
  // the model's origin.
  EXPECT_EQ(fire->m_Core.m_matAttachOffset, objtest::at(0, -4.25f, 0));
  EXPECT_EQ(fire->m_iRunMode, 2);
  step();
  EXPECT_EQ(positionOf(fire->m_Core.m_matWorld), (positionOf(drum->m_Core.m_matWorld) + V{0, -4.25f, 0}));
  const int fireId = fire->m_iID;
  drum->setTerminate(true);
  steps(4);
  EXPECT_FALSE(alive(fireId)) << "the fire ends with its drum";

  // Variants past 2 are refused whole.
  console.clear();
  EXPECT_EQ(newObjOso(type(11), 3, objtest::at(0, 0, 0), nullptr, -1), nullptr);
  EXPECT_TRUE(console.contains("EM:NO OSO Number 11, 3"));
  EXPECT_TRUE(console.contains("EM:NO CREATE OSO Number 11, 3"));
  // Back at the starting count: the first fire has ended, and the refused variant has not left a
  // fire without a drum.
  EXPECT_EQ(TObjEffect::s_iCount, effects);
}

}  // namespace

}  // namespace prop_factory_test
