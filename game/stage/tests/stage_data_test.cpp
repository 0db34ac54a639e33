// The placeholder course data of the stage tables, made by the stage-data
// tool for every stage folder, packed as the stage banks and read back
// through the bank manager and the stage manager.
#include "game/stage/tests/StageFixture.h"
// Then the rest.
#include <cmath>
#include <set>

#include "game/collision/VRBPal.h"
#include "game/stage/StageTable.h"
#include "game/stage/tools/StageData.h"

namespace stage_data_test {

namespace {

using stagetest::RecordingGround;
using M = ov::_sSerial::_sMatrix34;

struct Bank {
  int folder;
  int bank;
};
constexpr Bank kBanks[] = {{1, vrbBankManager::BANK_STAGE1},
                           {2, vrbBankManager::BANK_STAGE2},
                           {3, vrbBankManager::BANK_STAGE3},
                           {5, vrbBankManager::BANK_STAGE5},
                           {6, vrbBankManager::BANK_STAGE6}};

class StageData : public stagetest::StageSuite {
 protected:
  void SetUp() override {
    StageSuite::SetUp();
    if (HasFatalFailure()) return;
    VRBStageManager::setStageDataTbl(3, nullptr);
    for (const Bank& b : kBanks) {
      vrbStageTools::StageArchive files;
      ASSERT_GT(vrbStageTools::addStageData(b.folder, files), 0) << b.folder;
      std::string error;
      const std::string archive = dir.file("bank_stage" + std::to_string(b.folder) + ".xaf");
      ASSERT_TRUE(files.pack(dir.file("work" + std::to_string(b.folder)), archive, &error)) << error;
      ASSERT_TRUE(banks->openFileXaf(b.bank, archive.c_str())) << archive;
    }
    console.clear();
  }
  std::string joined() const {
    std::string out;
    for (const std::string& line : console.lines()) out += line + "\n";
    return out;
  }
};

// Every area of every list finds its skeletons, its ground grid and its
// spline, whose link leads 600 ahead with the small turn; nothing is missing.
TEST_F(StageData, EveryAreaOfEveryListFindsItsFiles) {
  const f32 turn = vrbStageTools::kLinkTurn * 3.1415927f / 180.0f;
  std::set<const _sm_stage_data_tbl*> seen;
  for (const _sm_stage_data_tbl* const* list : tbl_stage) {
    for (int i = 0; list[i] != nullptr; ++i) {
      const _sm_stage_data_tbl* area = list[i];
      if (!seen.insert(area).second) continue;
      SCOPED_TRACE(area->partName);
      ov::_sSerial::_sSceneDatabase* model = banks->getSceneDatabase(area->model, 0);
      ASSERT_NE(model, nullptr);
      EXPECT_GE(getSkeletonNum(model, area->partName), 1);
      auto* ground = dynamic_cast<VRBPal::CollisionDivObject*>(banks->getPalvorenObject(area->collision, 0));
      ASSERT_NE(ground, nullptr) << area->collision;
      EXPECT_GT(ground->m_iGridNumZ, 0);
      for (const _sm_stage_data_tbl::Branch& branch : area->branch) {
        if (branch.spline == nullptr) continue;
        const M link = VRBStageManager::linkMatrix(branch.spline);
        EXPECT_NEAR(link.m[2][3], vrbStageTools::kAreaLength, 1e-3) << branch.spline;
        EXPECT_NEAR(link.m[0][0], std::cos(turn), 1e-4) << branch.spline;
        EXPECT_NEAR(link.m[0][2], std::sin(turn), 1e-4) << branch.spline;
      }
    }
  }
  EXPECT_EQ(count("cannot find"), 0) << joined();
  EXPECT_EQ(count("HIT NUM"), 0) << joined();
}

// Stage 1 from its first area: every slot built with trees and ground, both
// level-of-detail quads textured (the first area's two pictures name the
// same texture), the fake background available.
TEST_F(StageData, StageOneBuildsEverySlot) {
  stage->init(1, 0);
  for (int n = -3; n <= 3; ++n) {
    const VRBStageManager::AreaSlot& slot = at(n);
    ASSERT_NE(slot.pArea, nullptr) << n;
    EXPECT_GE(slot.iTreeNum, 1) << n;
    ASSERT_NE(slot.pGround, nullptr) << n;
    EXPECT_EQ(static_cast<RecordingGround*>(slot.pGround)->file, slot.pArea->collision);
  }
  const VRBStageLOD& lod = stage->m_lod;
  ASSERT_NE(lod.m_pLODDatabase, nullptr);
  EXPECT_NE(lod.m_front.texture, nullptr);
  EXPECT_NE(lod.m_back.texture, nullptr);
  EXPECT_EQ(lod.m_front.texture, lod.m_pLODDatabase->getTextureByName("st1_parts01a_01_lodf"));
  EXPECT_TRUE(lod.m_bFakeBGAvailable);
  EXPECT_EQ(count("cannot find"), 0) << joined();
}

}  // namespace

}  // namespace stage_data_test
