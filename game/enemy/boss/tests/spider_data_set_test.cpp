// The first spider boss on the data set the build writes, its stage's bank
// opened as the game opens it in place of the arena's fixture models: both
// variants on the ground find their model, every joint, motion and shot box
// their tables name and their jaw chains' fur; in the lanterns' area the
// lanterns stand on their skeletons with their boxes, and a broken one's
// debris finds every piece's node and box.
#include <gtest/gtest.h>

#include <string>

#include "game/enemy/boss/tests/SpiderBossFixture.h"

namespace enemytest {
namespace {

class SpiderBossOnDataSet : public SpiderBoss {
 protected:
  // The arena's own files only: the boss, its fur, lanterns and debris come
  // from the data set.
  void addSpeciesFiles() override { ArenaRig::addSpeciesFiles(); }
  void openMoreBanks() override {
    const std::string path = std::string(VR_DATA_DIR) + "/data/bank_stage1.xaf";
    ASSERT_TRUE(g_pBankManager->openFileXaf(vrbBankManager::BANK_STAGE1, path.c_str())) << path;
  }
  // What the bank, the body, the collision rows, the chains and the props
  // say when a file, a joint, a skeleton or a node is not there.
  int missing() const {
    int n = 0;
    for (const char* what : {".ixo(", "cannot find joint", "no collision object", "no skeleton", "no node",
                             "no single node", "no joint", "no animation row"}) {
      n += said(what);
    }
    return n;
  }
  std::string everythingSaid() const {
    std::string all;
    for (const std::string& line : console.lines()) all += line;
    return all;
  }
};

TEST_F(SpiderBossOnDataSet, TheFirstFightFindsItsBodyMotionsBoxesFurLanternsAndDebris) {
  for (int type : {static_cast<int>(Spider::VARIANT_WAIT), static_cast<int>(Spider::VARIANT_FIRST)}) {
    SCOPED_TRACE(type);
    const int chains = TObjChain::s_iCount;
    Spider* s = create(type, at(-50, 10, -50));
    ASSERT_NE(s, nullptr);
    frames(2);
    const auto& data = BossSpiderData[type];
    for (int i = 0; i < data.collisionCount; ++i) {
      EXPECT_NE(s->so().getSceneNode(data.collisions[i].m_pJointName), nullptr) << data.collisions[i].m_pJointName;
      EXPECT_NE(s->m_Collision.getObject(i), nullptr) << data.collisions[i].m_pFileName;
    }
    for (const char* joint : kCodeJoints) EXPECT_NE(s->so().getSceneNode(joint), nullptr) << joint;
    EXPECT_EQ(TObjChain::s_iCount, chains + 2);
    EXPECT_EQ(missing(), 0) << everythingSaid();
  }
  Spider* s = create(0, at(0, 0, 0));
  areaNamed("parts09a_02");
  frame();
  TPlacedObject* lanterns = s->m_pLanterns;
  ASSERT_NE(lanterns, nullptr);
  const _sVector3d p = where(*lanterns->getMatrix(3));
  s->move().m_vPos = {p.x, p.y, p.z + 59.9f};
  frame();
  for (int n = 0; n < kTourouTableSize; ++n) EXPECT_NE(lanterns->getObject(n), nullptr) << TourouTable[n].arrange;
  EXPECT_FALSE(lanterns->isAlive(3));
  EXPECT_EQ(TFlyingObject::s_iNumber, 1) << "its debris attacks";
  frames(3);
  EXPECT_EQ(missing(), 0) << everythingSaid();
}

}  // namespace
}  // namespace enemytest
