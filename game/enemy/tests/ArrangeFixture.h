// The enemy arrangement's tests' ground: the stage manager's fixture stage
// (played as stage 3: areas of parts "partsT_a", "partsT_b", "partsT_c")
// with a bank-9 archive of enemy-control models made by the stage-data
// writer, a game task manager for the arrangement task and the game camera.
//
//   enemyctrl/stage03/stage03.efo  partsT_a__nrm__sample01 at (0, 0, 300),
//                                  partsT_a__nrm__sample02 at (20, 0, 400),
//                                  partsT_b__nrm__sample01 at (0, 0, 300),
//                                  partsT_a__ssp__spot01, partsT_a__gaz__q0500psample01
//                                  at the origin, and "root" (no point)
//   enemyctrl/stage05/stage05.efo  partsT_a__nrm__five01 at (0, 0, 50), partsT_a__five (no point)
//
// Header only.
#pragma once

#include "game/stage/tests/StageFixture.h"

#include <string>
#include <vector>

#include "engine/task/IdManager.h"
#include "game/enemy/EnemyArrange.h"
#include "game/shell/TaskSystem.h"
#include "game/shell/util/StandInLog.h"

namespace arrangetest {

inline ov::_sSerial::_sMatrix34 placedAt(float x, float y, float z) {
  ov::_sSerial::_sMatrix34 m = ov::_sSerial::_sMatrix34::unit;
  m.m[0][3] = x;
  m.m[1][3] = y;
  m.m[2][3] = z;
  return m;
}

inline std::vector<vrbStageTools::ControlBone> stage03Bones() {
  return {{"partsT_a__nrm__sample01", placedAt(0, 0, 300)},
          {"partsT_a__nrm__sample02", placedAt(20, 0, 400)},
          {"partsT_b__nrm__sample01", placedAt(0, 0, 300)},
          {"partsT_a__ssp__spot01", placedAt(0, 0, 0)},
          {"partsT_a__gaz__q0500psample01", placedAt(0, 0, 0)},
          {"root", placedAt(1, 2, 3)}};
}

inline vrbStageTools::StageArchive arrangeFiles(const std::vector<vrbStageTools::ControlBone>& stage03) {
  vrbStageTools::StageArchive files;
  files.add("enemyctrl/stage03/stage03.efo", vrbStageTools::enemyControlModel("stage03", stage03));
  files.add("enemyctrl/stage05/stage05.efo",
            vrbStageTools::enemyControlModel("stage05", {{"partsT_a__nrm__five01", placedAt(0, 0, 50)},
                                                         {"partsT_a__five", placedAt(0, 0, 60)}}));
  return files;
}

class ArrangeSuite : public stagetest::StageSuite {
 protected:
  void SetUp() override {
    StageSuite::SetUp();
    ov::_sIdManager::initialize();
    tasks = new _acpTaskManager;
    tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    openArrangeBank(stage03Bones());
    TEnemyArrange::s_iStageNo = -1;
    TEnemyArrange::s_bChangeInit = false;
    g_standInLog.clear();
  }
  void TearDown() override {
    delete tasks;  // ends the arrangement
    EXPECT_EQ(g_pEnemyArrange, nullptr);
    TEnemyArrange::s_iStageNo = -1;
    TEnemyArrange::s_bChangeInit = false;
    StageSuite::TearDown();
  }
  void openArrangeBank(const std::vector<vrbStageTools::ControlBone>& stage03) {
    std::string error;
    const std::string archive = dir.file("bank_arrange.xaf");
    ASSERT_TRUE(arrangeFiles(stage03).pack(dir.file("arrange"), archive, &error)) << error;
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_ARRANGE, archive.c_str()));
  }
  // Stage 3 from its first area, then the arrangement.
  TEnemyArrange* play() {
    stage->init(3, 0);
    new_VRBEnemyArrange();
    return g_pEnemyArrange;
  }
  void camera(float x, float y, float z) { stack->cameras().getCamera(2)->vPosition = {x, y, z}; }

  _acpTaskManager* tasks = nullptr;
};

}  // namespace arrangetest
