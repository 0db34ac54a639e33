// The set pieces that read the course: the area effect at the current
// area, the stalactites at the enemy arrangement's keys and the river's far
// models, on the stage manager's fixture stage with control models made by
// the stage-data writer.
#include "game/enemy/tests/ArrangeFixture.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/frontend/vrb_sound_data.h"
#include "engine/task/IdManager.h"
#include "game/layout/Fenwirth.h"
#include "game/object/breakable/OsoKanban.h"
#include "game/object/breakable/OsoManager.h"
#include "game/object/breakable/OsoShounyu.h"
#include "game/presentation/Stage.h"
#include "game/stage/Direction.h"
#include "game/stage/StageRatio.h"
#include "game/stage/tests/DirectionProbe.h"

namespace direction_set_piece_test {

namespace {

using arrangetest::placedAt;
using directiontest::chain;
using directiontest::Made;

class SetPieces : public stagetest::StageSuite {
 protected:
  void SetUp() override {
    StageSuite::SetUp();
    ov::_sIdManager::initialize();
    tasks = new _acpTaskManager;
    tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    TEnemyArrange::s_iStageNo = -1;
    TEnemyArrange::s_bChangeInit = false;
  }
  void TearDown() override {
    delete tasks;  // the arrangement and the directions end with it
    EXPECT_EQ(TDirection::s_iCount, 0);
    g_pStage = nullptr;
    TEnemyArrange::s_iStageNo = -1;
    TEnemyArrange::s_bChangeInit = false;
    StageSuite::TearDown();
  }
  // Stage 3 from its first area with these points in its control model,
  // the arrangement's distances taken from the camera at the origin.
  void arrange(const std::vector<vrbStageTools::ControlBone>& bones) {
    std::string error;
    const std::string archive = dir.file("bank_arrange.xaf");
    ASSERT_TRUE(arrangetest::arrangeFiles(bones).pack(dir.file("arrange"), archive, &error)) << error;
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_ARRANGE, archive.c_str()));
    stage->init(3, 0);
    new_VRBEnemyArrange();
    ASSERT_NE(g_pEnemyArrange, nullptr);
    stack->cameras().getCamera(2)->vPosition = {0.0f, 0.0f, 0.0f};
    g_pEnemyArrange->calc();
    g_standInLog.clear();
  }
  std::vector<std::string> logged(const char* prefix) const {
    std::vector<std::string> out;
    for (const SStandInCall& c : g_standInLog.calls()) {
      if (c.text.rfind(prefix, 0) == 0) out.push_back(c.text);
    }
    return out;
  }

  _acpTaskManager* tasks = nullptr;
};

TEST_F(SetPieces, StalactitesComeOnlyAtTheKeysTheArrangementHas) {
  // Two of the nine keys: the third and seventh small stalactites.
  arrange({{"partsT_a__esp__parts02c__esp__shounyu03", placedAt(0, 0, 100)},
           {"partsT_a__esp__parts02c__esp__shounyu07", placedAt(0, 5, 200)}});
  VRBStageRatio* ratio = new VRBStageRatio;
  new_DirectionStageEvent(101);
  EXPECT_EQ(logged("new_OsoShounyuM"),
            (std::vector<std::string>{"new_OsoShounyuM(0, 0, 100)", "new_OsoShounyuM(0, 5, 200)"}));
  EXPECT_TRUE(logged("new_OsoDainyuM").empty());
  const std::vector<Made> made = chain();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].entry, std::string("V ") + vrbSoundGetOSQFileName(45));
  EXPECT_EQ(made[0].delay, 2.0f);
  EXPECT_EQ(made[0].end, 4.0f);
  EXPECT_EQ(made[1].entry, "A4/48");
  EXPECT_EQ(made[1].delay, 2.0f);
  EXPECT_EQ(ratio->getStageRatio(), 62.0f);
}

TEST_F(SetPieces, TheEventsPutUpABreakableForEachKeyFound) {
  // Every stalactite key but the fifth, the large one and the signboards.
  std::vector<vrbStageTools::ControlBone> bones;
  for (int i : {1, 2, 3, 4, 6, 7, 8}) {
    char key[64];
    std::snprintf(key, sizeof key, "partsT_a__esp__parts02c__esp__shounyu%02d", i);
    bones.push_back({key, placedAt(0, 40, -100.0f * static_cast<float>(i))});
  }
  bones.push_back({"partsT_a__esp__parts02c__esp__dainyu01", placedAt(0, 60, -900)});
  for (const char* part : {"mon01a", "mon01b", "mon01c", "mon01d", "mon02a", "mon02b"}) {
    bones.push_back({std::string("partsT_a__esp__parts03b__esp__") + part, placedAt(0, 20, -1000)});
  }
  arrange(bones);
  new VRBStageRatio;
  auto* manager = new VRBOsoManager;
  new_DirectionStageEvent(101);
  ASSERT_EQ(manager->m_iCount, 8) << "one a breakable";
  ASSERT_EQ(manager->getOsoNum(), 8);
  for (int i = 0; i < 8; ++i) {
    auto* piece = static_cast<TOsoShounyu*>(ov::_sIdManager::get(static_cast<u32>(manager->m_aiId[i])));
    ASSERT_NE(piece, nullptr) << i;
    EXPECT_EQ(piece->m_Oso.m_iID, i);
    EXPECT_EQ(piece->m_Oso.m_iType, i < 7 ? VRBOso::TYPE_SHOUNYU : VRBOso::TYPE_DAINYU) << i;
    EXPECT_EQ(piece->m_Oso.m_vPosition.y, i < 7 ? 40.0f : 60.0f) << i;
  }
  new_DirectionStageEvent(141);
  ASSERT_EQ(manager->m_iCount, 9);
  auto* signs = static_cast<TOsoKanban*>(ov::_sIdManager::get(static_cast<u32>(manager->m_aiId[8])));
  ASSERT_NE(signs, nullptr);
  EXPECT_EQ(signs->m_iIntactSighted, 3);
  // The manager's end ends them all.
  const std::array<int, VRBOsoManager::kIdNum> ids = manager->m_aiId;
  manager->terminate();
  for (int i = 0; i < 9; ++i) EXPECT_EQ(ov::_sIdManager::get(static_cast<u32>(ids[i])), nullptr) << i;
}

TEST_F(SetPieces, TheRiverMovesTheFarModelsWhenItsKeyIsFound) {
  acpStage environment;
  environment.m_iFarModelNum = 1;
  g_pStage = &environment;
  arrange({{"partsT_a__ssp__parts07a__ssp__103riv", placedAt(10, 0, 300)}});
  new_DirectionStageEvent(146);
  const ov::_sSerial::_sMatrix34* far = environment.farModel(0).pWorldMatrix;
  ASSERT_NE(far, nullptr);
  // The key's world matrix (the nearest of the areas that hold it) as the
  // stage environment places it.
  ov::_sSerial::_sMatrix34 key = ov::_sSerial::_sMatrix34::unit;
  ASSERT_EQ(VRBEnemyArrange_getMatrix(&key, "parts07a__ssp__103riv", 1, 10000.0f), 1);
  acpStage reference;
  reference.m_iFarModelNum = 1;
  reference.setFarModelMat(key);
  EXPECT_EQ(*far, *reference.farModel(0).pWorldMatrix);
  EXPECT_NE(*far, ov::_sSerial::_sMatrix34::unit);
  std::vector<std::string> made;
  for (const Made& m : chain()) made.push_back(m.entry);
  EXPECT_EQ(made, (std::vector<std::string>{"SoundEnv(type -1, sound 160, count 1)",
                                            "SoundEnv(type -1, sound 161, count 1)"}));
}

TEST_F(SetPieces, AnUnknownRiverKeyLeavesTheFarModelsAndStillStartsTheStreams) {
  acpStage environment;
  environment.m_iFarModelNum = 1;
  g_pStage = &environment;
  arrange({{"partsT_a__ssp__elsewhere", placedAt(10, 0, 300)}});
  new_DirectionStageEvent(146);
  EXPECT_EQ(*environment.farModel(0).pWorldMatrix, ov::_sSerial::_sMatrix34::unit);
  EXPECT_EQ(chain().size(), 2u);
}

TEST_F(SetPieces, TheAreaEffectStartsAtTheCurrentArea) {
  arrange({});
  g_pFenwirth = new vrbFenwirth();
  stage->nextArea();
  const ov::_sSerial::_sMatrix34& area = stage->getNowOffsetMatrix();
  ASSERT_NE(area, ov::_sSerial::_sMatrix34::unit) << "an area that is turned and moved";
  console.clear();
  new_DirectionStageEvent(34);
  // The spiders' rising (set piece 6), looked up in the banks, which lack
  // it: nothing starts.
  EXPECT_EQ(count("cannot find [ mn_spiderrising.fnr ]"), 1);
  for (const vrbFenwirth::SSlot& slot : g_pFenwirth->m_slot) EXPECT_EQ(slot.iState, vrbFenwirth::STATE_FREE);
  TDirection::AllClear();
  tasks->execute();
  delete g_pFenwirth;
  g_pFenwirth = nullptr;
  // Without the stage manager: said, and the rest of the event is made.
  stage.reset();
  console.clear();
  new_DirectionStageEvent(34);
  EXPECT_EQ(count("set piece 6 skipped"), 1);
  EXPECT_GT(TDirection::s_iCount, 0);
}

}  // namespace

}  // namespace direction_set_piece_test
