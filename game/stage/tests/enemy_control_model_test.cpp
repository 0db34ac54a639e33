// The enemy-control models of the stage-data writer: one skeleton whose
// bones come back from the scene database with their names and local
// matrices, the same bytes for the same arguments.
#include "game/stage/tests/StageFixture.h"

#include <string>
#include <vector>

#include "engine/database/SceneDatabase.h"
#include "game/stage/tools/StageWriter.h"

namespace enemy_control_model_test {

namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sSceneDatabase;
using vrbStageTools::ControlBone;

using EnemyControlModel = stagetest::StageSuite;

TEST_F(EnemyControlModel, BonesKeepTheirNamesAndLocalMatrices) {
  _sMatrix34 turned{{{0, 0, 1, 20}, {0, 1, 0, 0}, {-1, 0, 0, 400}}};
  const std::vector<ControlBone> bones = {
      {"partsT_a__nrm__sample01", {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 300}}}},
      {"partsT_a__nrm__sample02", turned},
      {"root", _sMatrix34::unit},
  };
  const vrbStageTools::Bytes bytes = vrbStageTools::enemyControlModel("stage03", bones);
  EXPECT_EQ(bytes, vrbStageTools::enemyControlModel("stage03", bones));
  _sSceneDatabase* db = _sSceneDatabase::createFromMemory(bytes.data(), static_cast<u32>(bytes.size()), 0, 0);
  ASSERT_NE(db, nullptr);
  ASSERT_EQ(db->getSkeletonNumber(), 1);
  const ov::_sSerial::_sSkeleton* skeleton = db->getSkeleton(0);
  ASSERT_EQ(skeleton->getBoneNumber(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(skeleton->getBone(i)->name.c_str(), bones[i].name.c_str()) << i;
    EXPECT_EQ(skeleton->getBone(i)->mtxLocal, bones[i].local) << i;
  }
}

}  // namespace

}  // namespace enemy_control_model_test
