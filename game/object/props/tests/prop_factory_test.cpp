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
#include "game/object/props/ObjOsoManager.h"
#include "game/object/props/ObjSphere.h"
#include "game/object/props/ObjUpright.h"
#include "game/object/props/PropFactory.h"
#include "game/shell/util/StandInLog.h"

namespace prop_factory_test {

namespace {

using namespace proptest;

eOBJOSOTYPE type(int t) { return static_cast<eOBJOSOTYPE>(t); }
float rf() { return ov::_sRandom::getRandMT_F32(); }

class PropFactory : public PropSuite {
 protected:
  TObjSphere* sphere(int t, int variant, const M& at = objtest::at(0, 10, 0)) {
    return dynamic_cast<TObjSphere*>(newObjOso(type(t), variant, at, nullptr, -1));
  }
  std::string lastModel() const { return g_standInLog.find("TObjSphere")->text; }
};

TEST_F(PropFactory, TypesWithoutPropsMakeNothingAndSaySo) {
  struct Row {
    int type, variant;
    const char* said;
  };
  const Row rows[] = {
      {0, 1, "EM:NO OSO Number 0, 1"}, {13, -1, "EM:NO OSO Number 13, -1"}, {8, 2, "EM:NO CREATE OSO Number 8, 2"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    console.clear();
    EXPECT_EQ(newObjOso(type(row.type), row.variant, objtest::at(0, 0, 0), nullptr, -1), nullptr);
    EXPECT_TRUE(console.contains(row.said));
    EXPECT_TRUE(console.contains("EM:NO CREATE OSO Number"));
  }
  EXPECT_EQ(TObjOsoManager::s_pOsoManager, nullptr) << "nothing registered";
  // Type 8 with a random variant spends one draw.
  ov::_sRandom::initRandMT(3);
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
    EXPECT_EQ(TObjOsoManager::s_pOsoManager->m_pHead->m_iVariant, row.variant);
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
    furniture.insert(lastModel().substr(0, lastModel().find(',')));
    s->setTerminate(true);
    TObjSphere* j = sphere(5, -1);
    jars.insert(TObjOsoManager::s_pOsoManager->m_pHead->m_iVariant);
    j->setTerminate(true);
    if (i % 50 == 0) step();
  }
  EXPECT_EQ(furniture, (std::set<std::string>{"TObjSphere(ny_pipechair.efo", "TObjSphere(oso_ny_fruitstand.efo",
                                              "TObjSphere(oso_ny_nowa.efo"}));
  EXPECT_EQ(*jars.begin(), 0);
  EXPECT_EQ(*jars.rbegin(), 36) << "37 comes only when asked for";
}

TEST_F(PropFactory, TheTossMatchesAHandRunWhateverTheMatrixOrientation) {
  M turned = tilted(90, 5, 6, 7);
  ov::_sRandom::initRandMT(21);
  const u32 v = (ov::_sRandom::getRandMT_U32() & 0xFFFFu) % 7;
  const float vx = 20 * rf() - 10, vz = 20 * rf() - 10;
  const float wx = 2 * rf() - 1, wy = 2 * rf() - 1, wz = 2 * rf() - 1;
  const float restitution = 0.2f * rf() + 0.7f;
  ov::_sRandom::initRandMT(21);
  TObjSphere* fruit = sphere(1, -1, turned);
  ASSERT_NE(fruit, nullptr);
  EXPECT_EQ(TObjOsoManager::s_pOsoManager->m_pHead->m_iVariant, static_cast<int>(v));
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
  EXPECT_EQ(jar->m_Core.m_pAttachMatrix, &hanger);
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

  TObjSphere* loose = dynamic_cast<TObjSphere*>(newObjOso(type(2), 0, local, nullptr, static_cast<int>(owner)));
  EXPECT_EQ(loose->m_Core.m_pAttachMatrix, nullptr);
  EXPECT_EQ(loose->m_fAliveTime, TObjBase::kEndless);
  const int ids[] = {jar->m_iID, loose->m_iID};
  steps(60);
  for (int id : ids) EXPECT_TRUE(alive(id));
  ov::_sIdManager::destroy(owner);
  steps(3);
  for (int id : ids) EXPECT_FALSE(alive(id));
}

TEST_F(PropFactory, ABrokenFruitBunchBurstsIntoThreeFruit) {
  TObjSphere* bunch = sphere(1, 4);
  bunch->m_Core.m_vGravity = V::zero;
  bunch->m_Core.setCollisionMode(1);
  steps(13);
  bunch->m_Collision.m_bHit = true;
  bunch->m_Collision.m_fPower = 1.0f;
  g_standInLog.clear();
  step();
  EXPECT_EQ(g_standInLog.count("newObjOso"), 3);
  int fruit = 0;
  for (const SStandInCall& c : g_standInLog.calls()) fruit += c.text.rfind("TObjSphere(oso_ny_fruit_e.efo", 0) == 0;
  EXPECT_EQ(fruit, 3);
}

}  // namespace

}  // namespace prop_factory_test
