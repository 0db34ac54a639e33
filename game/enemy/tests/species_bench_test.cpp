// The ground a species runs on headless: every fixture row's model,
// animation and collision file loads through the bank manager and a name
// the archive lacks takes the bank's miss path; the bench's ground answers
// the vertical, water and wall queries a species asks.
#include <gtest/gtest.h>

#include <string>

#include "game/collision/CollisionManager.h"
#include "game/collision/CollisionType.h"
#include "game/enemy/tests/GroundFixture.h"
#include "game/enemy/tests/SpeciesCollisionFixture.h"
#include "game/shell/BankManager.h"

namespace enemytest {

namespace species_bench_test {
namespace {

using ov::_sSerial::_sVector3d;

class SpeciesBench : public SpeciesCollisionFixture {};

TEST_F(SpeciesBench, EveryFixtureRowLoadsThroughTheBankAndAMissIsSaid) {
  SpeciesBank bank;
  ASSERT_TRUE(bank.open());
  for (const FixtureModel& row : fixtureModels()) {
    EXPECT_NE(g_pBankManager->getSceneDatabase(row.file.c_str(), 1), nullptr) << row.file;
  }
  for (const FixtureAnimation& row : fixtureAnimations()) {
    EXPECT_NE(g_pBankManager->getAnimDatabase(row.file.c_str(), 2), nullptr) << row.file;
  }
  for (const FixtureCollision& row : fixtureCollisions()) {
    EXPECT_NE(g_pBankManager->getPalvorenObject(row.file.c_str(), 2), nullptr) << row.file;
  }
  EXPECT_EQ(said("cannot find"), 0);

  struct Miss {
    const char* file;
    bool found;
  };
  const Miss misses[] = {
      {"em_absent.efo", g_pBankManager->getSceneDatabase("em_absent.efo", 0) != nullptr},
      {"em_absent.ixo", g_pBankManager->getAnimDatabase("em_absent.ixo", 0) != nullptr},
      {"col_em_absent.pvo", g_pBankManager->getPalvorenObject("col_em_absent.pvo", 0) != nullptr},
  };
  for (const Miss& miss : misses) {
    EXPECT_FALSE(miss.found) << miss.file;
    EXPECT_EQ(said(std::string("cannot find [ ") + miss.file + " ]"), 1) << miss.file;
  }
}

TEST_F(SpeciesBench, TheGroundAnswersLandWaterAndWallQueries) {
  const BenchGround ground;
  struct Row {
    const char* name;
    _sVector3d point;
    s32 mask;
    s32 kind;  // the kind bit of the surface hit; 0 none
    float y;   // its height
  };
  const Row rows[] = {
      {"land", {-20, 40, 10}, vrbColli::KIND_LAND, vrbColli::KIND_LAND, BenchGround::kLand},
      {"water", {50, 40, -30}, vrbColli::KIND_WATER, vrbColli::KIND_WATER, 0},
      {"the floor under the water", {50, 40, -30}, vrbColli::KIND_LAND, vrbColli::KIND_LAND, BenchGround::kFloor},
      {"no water over the land", {-20, 40, 10}, vrbColli::KIND_WATER, 0, 0},
      {"below the land", {-20, 0, 10}, vrbColli::KIND_LAND, 0, 0},
  };
  for (const Row& r : rows) {
    const s32 hit = vrbGetCollisionV(r.point, r.mask);
    EXPECT_EQ(hit & vrbColli::KIND_MASK, r.kind) << r.name;
    if (r.kind != 0) {
      EXPECT_FLOAT_EQ(vrbGetColliPosRef()->y, r.y) << r.name;
    }
  }
  EXPECT_EQ(vrbGetCollisionV({-20, 40, 10}, -1) & vrbColli::MAT_MASK, vrbColli::MAT_GRASS);
  EXPECT_EQ(vrbGetCollisionV({50, 40, -30}, -1) & vrbColli::MAT_MASK, vrbColli::MAT_WATER);

  // A segment across the wall stops on it; one that stays on its side does not.
  const s32 wall = vrbGetCollisionL({-80, 10, 5}, {-20, 10, 5}, vrbColli::KIND_WALL);
  EXPECT_EQ(wall & vrbColli::KIND_MASK, vrbColli::KIND_WALL);
  EXPECT_FLOAT_EQ(vrbGetColliPosRef()->x, BenchGround::kWallX);
  EXPECT_EQ(vrbGetCollisionL({-30, 10, 5}, {-20, 10, 5}, vrbColli::KIND_WALL), 0);
}

}  // namespace

}  // namespace species_bench_test
}  // namespace enemytest
