// The fixture of the suites whose enemies carry collision objects: the
// enemy fixture with the species' bank for the suite and a collision
// manager centred at the origin for each test. Header only.
#pragma once

#include <string>

#include "game/collision/CollisionManager.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/enemy/tests/SpeciesModels.h"

namespace enemytest {

class SpeciesCollisionFixture : public EnemyFixture {
 protected:
  static void SetUpTestSuite() { SpeciesBank::SetUpTestSuite(); }
  static void TearDownTestSuite() { SpeciesBank::TearDownTestSuite(); }
  void SetUp() override {
    EnemyFixture::SetUp();
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
  }
  void TearDown() override {
    delete_CollisionManager();
    EnemyFixture::TearDown();
  }
  // A collision object saved at `path` (its reference given up); a file
  // that cannot be written fails the test.
  static banktest::Bytes savedCollision(palvoren::Object* object, const std::string& path) {
    banktest::Bytes bytes = collisionFileBytes(object, path);
    EXPECT_FALSE(bytes.empty()) << path;
    return bytes;
  }
};

}  // namespace enemytest
