// The horsefly on the species' fixture bank: its flip-book and the swarm's
// batch take "ny_horsefly.efo" with its four wing models.
#include "game/enemy/tests/HorseflyFixture.h"
#include "game/enemy/tests/SpeciesModels.h"
#include "game/shell/BankManager.h"

namespace enemytest {

namespace horsefly_model_test {
namespace {

class HorseflyModel : public HorseflyFixture {
 protected:
  static void SetUpTestSuite() { SpeciesBank::SetUpTestSuite(); }
  static void TearDownTestSuite() { SpeciesBank::TearDownTestSuite(); }
};

TEST_F(HorseflyModel, TakesItsSceneDatabaseFromTheBank) {
  SpeciesBank bank;
  ASSERT_TRUE(bank.open());
  Fly* f = fly();
  EXPECT_NE(f->m_pSDB, nullptr);
  EXPECT_EQ(f->m_pSDB, g_pBankManager->getSceneDatabase("ny_horsefly.efo", 2));
  EXPECT_EQ(f->m_pPtnChg->getModelNum(), 4);
  EXPECT_EQ(swarm()->m_ptnInst.getVariantNum(), 4);
  // The wings beat: the flip-book loops through its four models.
  std::vector<int> seen;
  for (int n = 0; n < 5; ++n) {
    frame();
    seen.push_back(f->m_pPtnChg->getIndex());
  }
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], (seen[i - 1] + 1) % 4) << i;
}

}  // namespace

}  // namespace horsefly_model_test
}  // namespace enemytest
