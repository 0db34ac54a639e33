// The enemy's water check over a fixture pond: the water state found from
// above and below the surface, the dive hook on changes only, the query
// record's mask put back and the one-off check point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/collision/CollisionManager.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/enemy/tests/GroundFixture.h"
#include "game/enemy/tests/SpyEnemy.h"

namespace enemytest {

namespace enemy_water_test {
namespace {

using ov::_sSerial::_sVector3d;

class EnemyWater : public EnemyFixture {
 protected:
  void SetUp() override {
    EnemyFixture::SetUp();
    new_CollisionManager();
    pond = new LevelSurface(vrbColliTools::kColourWater, "pond");
    spyLog().clear();
  }
  void TearDown() override {
    delete pond;
    delete_CollisionManager();
    EnemyFixture::TearDown();
  }
  // The dive hooks of one frame at the height.
  std::vector<std::string> frameAt(TSpyEnemy* e, float y) {
    e->m_Modules.m_MoveModule.m_vPos = {10, y, 10};
    spyLog().clear();
    frame();
    std::vector<std::string> out;
    for (const std::string& line : spyLog()) {
      if (line.rfind("shiftDiveFunc", 0) == 0) out.push_back(line);
    }
    return out;
  }

  LevelSurface* pond = nullptr;  // a water surface at y = 0
};

TEST_F(EnemyWater, DivesOnChangesOnly) {
  auto* e = new TSpyEnemy(3, at(10, -5, 10));
  const s32 mask = e->m_Collision.m_CheckModule.m_iType;
  EXPECT_TRUE(frameAt(e, -5).empty()) << "off";
  EXPECT_EQ(e->m_iWaterState, 0);

  e->m_bWaterCheck = true;
  EXPECT_TRUE(frameAt(e, -5).empty()) << "the first finding";
  EXPECT_EQ(e->m_iWaterState, 1);
  EXPECT_EQ(frameAt(e, 5), std::vector<std::string>{"shiftDiveFunc above"});
  EXPECT_EQ(e->m_iWaterState, 2);
  EXPECT_TRUE(frameAt(e, 6).empty());
  EXPECT_EQ(frameAt(e, -5), std::vector<std::string>{"shiftDiveFunc under"});
  EXPECT_EQ(e->m_iWaterState, 1);
  EXPECT_EQ(e->m_Collision.m_CheckModule.m_iType, mask);

  // The check point is taken once, in place of the position.
  e->m_vCheckPoint = {10, 5, 10};
  e->m_bCheckPointOnce = true;
  EXPECT_EQ(frameAt(e, -5), std::vector<std::string>{"shiftDiveFunc above"});
  EXPECT_FALSE(e->m_bCheckPointOnce);
  EXPECT_EQ(frameAt(e, -5), std::vector<std::string>{"shiftDiveFunc under"});
}

}  // namespace

}  // namespace enemy_water_test
}  // namespace enemytest
