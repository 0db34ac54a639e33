// The scene add-on suites: the stage-6 scene layout (15 trunks, one per
// scene 56 to 70) whose branch-1 leaves are model leaves (anchors 0 and 1) and whose
// branch-2 leaves carry the characters and the butterfly boss, the stage
// model with skeletons named like the scenes' entries, the stage's
// enemy-control model with plant bones, a layout environment on the main
// layer for the layout's models, and the game loop on stage 6.
#pragma once

#include "game/layout/tests/ScenePlayerFixture.h"

#include <string>

#include "engine/database/tools/SceneBuilder.h"
#include "game/layout/FNSceneAddParts.h"
#include "game/presentation/RenderLayers.h"
#include "game/shell/util/StandInLog.h"
#include "game/stage/StageArea.h"
#include "game/stage/StageManager.h"
#include "layout/render/QvEnv.h"
#include "layout/render/QvObject3D.h"
#include "layout/tools/FnkLayoutText.h"
#include "layout/tools/FnkLayoutWriter.h"

namespace addontest {

// A skeleton model: its root first, every other bone a child of the root at
// its own height, the root at `root`.
inline ov::sdb::SceneBuilder& skeletonModel(ov::sdb::SceneBuilder& b, const std::string& name,
                                            const std::vector<std::string>& bones,
                                            ov::_sSerial::_sVector3d root = {0, 0, 0}) {
  auto* header = b.addShapeHeader(name + "_body", {{b.addQuad(name + "_quad"), b.addMaterial(name + "_m")}});
  auto* skeleton = b.addSkeleton(name);
  b.addBone(skeleton, bones[0], {.shapeHeader = header, .translation = root});
  for (size_t i = 1; i < bones.size(); ++i) {
    b.addBone(skeleton, bones[i], {.parent = bones[0], .translation = {0, static_cast<float>(i), 0}});
  }
  return b;
}

inline std::vector<u8> modelChunk(const std::string& name, const std::vector<std::string>& bones,
                                  ov::_sSerial::_sVector3d root = {0, 0, 0}) {
  ov::sdb::SceneBuilder b(name);
  return fnkwriter::sceneChunk(skeletonModel(b, name, bones, root));
}

// The anchor's root stands here.
inline constexpr ov::_sSerial::_sVector3d kAnchorAt{5, 0, 7};
inline constexpr int kStage6Trunks = 15;
inline constexpr const char* kStageModel = "stage06_test.efo";
inline constexpr const char* kEnemyCtrl = "enemyctrl/stage06/stage06.efo";

class SceneAddOns : public scenetest::ScenePlayer {
 protected:
  void SetUp() override {
    ScenePlayer::SetUp();
    stack = std::make_unique<vrtest::PresentationStack>();
    stack->main.m_pSceneManager8 = stack->layer(VRBSceneManager::kLayerMain);
    QvEnv::createQvEnv(stack->layer(VRBSceneManager::kLayerMain), true, 0);
    pGameLoop = &loop;
    loop.m_iStage = 6;
    VRBStageManager::setStageDataTbl(6, areas);
    // Data number 0 counts as not loaded: another layout comes first.
    ASSERT_EQ(g_pBankManager->getFNDataNo("hud/menu.fnr", 0), 0);
    ASSERT_GT(g_pBankManager->getFNDataNo("scene/stage6/stage6.fnr", 0), 0);
    ASSERT_NE(g_pBankManager->getSceneDatabase(kEnemyCtrl, 0), nullptr);
    g_standInLog.clear();
  }
  void TearDown() override {
    if (g_pFNScene != nullptr && g_pFNScene->m_iState != vrbFNScene::kStateIdle) g_pFNScene->del();
    tasks->execute();
    VRBStageManager::setStageDataTbl(6, nullptr);
    pGameLoop = nullptr;
    ScenePlayer::TearDown();
    QvEnv::TerminateQvEnv();
    stack.reset();
    g_standInLog.clear();
  }
  void addFiles(std::map<std::string, banktest::Bytes>& files) override {
    addSceneLayout(files, "scene/stage6/stage6", kStage6Trunks);
    addSceneLayout(files, "scene/stage1/stage1", 23);
    addSceneLayout(files, "scene/stage2/stage2", 15);
    banktest::addLayout(files, "system/other/fenwirth/ny_ENGLISHstuffroll");
    // Layouts with virtual resource slots, and some of the table's models.
    addResourceLayout(files, "mn_spiderrising", {14});
    addResourceLayout(files, "scene/stage3/stage3", {0, 26, 30, 95});
    addResourceLayout(files, "scene/affinity/affinity43", {0, 1});
    for (const char* model : {"char/si_calder/si_calder", "enemy/ny_snakefeeder/ny_snakefeeder",
                              "accessories/ny_fal_auth/ny_fal_auth", "accessories/stage03/mn_butuzou/mn_butuzou",
                              "accessories/stage01/stage01_boss_gate/stage01_boss_gate", "char/si_pessa/si_pessa"}) {
      const std::string name = std::string(model).substr(std::string(model).rfind('/') + 1);
      ov::sdb::SceneBuilder b(name);
      files["system/model/" + std::string(model) + ".efo"] = skeletonModel(b, name, {name + "_root"}).bytes();
    }
    {
      // Two skeletons of the scenes' entry "ocean01" and one other.
      ov::sdb::SceneBuilder b("stage06_test");
      skeletonModel(b, "ocean01_a", {"a_root"});
      skeletonModel(b, "ocean01_b", {"b_root"});
      skeletonModel(b, "parts01a", {"c_root"});
      files["system/model/stage06_test.efo"] = b.bytes();
    }
    {
      ov::sdb::SceneBuilder b("stage06_ctrl");
      skeletonModel(b, "ctrl", {"j_root", "ocean01__ssp__a", "ocean01__xsp__b", "ocean01x__ssp__c", "ocean01__ssp",
                                "parts01a__ssp__d", "ocean01__ssp__e"});
      files["system/enemyctrl/stage06/stage06.efo"] = b.bytes();
    }
    {
      ov::sdb::SceneBuilder b("stage05_ctrl");
      skeletonModel(b, "ctrl", {"j_root", "parts08a__ssp__f"});
      files["system/enemyctrl/stage05/stage05.efo"] = b.bytes();
    }
  }

  // A scene layout of `trunks` trunks, each with the anchor on branch 1 and
  // the characters and the butterfly boss on branch 2.
  static void addSceneLayout(std::map<std::string, banktest::Bytes>& files, const std::string& path, int trunks) {
    std::string text;
    for (int t = 0; t < trunks; ++t) {
      text +=
          "trunk endTime=-1\n"
          "  branch id=1 flags=0x1\n"
          "    leaf kind=0 probability=100 lifeMin=-1 id=0\n"
          "      resource list=1 slot=0\n"
          "    leaf kind=0 probability=100 lifeMin=-1 id=1\n"
          "      resource list=1 slot=0\n"
          "  branch id=2 flags=0x1\n"
          "    leaf kind=0 probability=100 lifeMin=-1 id=0\n"
          "      resource list=1 slot=1\n"
          "    leaf kind=0 probability=100 lifeMin=-1 id=1\n"
          "      resource list=1 slot=2\n"
          "    leaf kind=0 probability=100 lifeMin=-1 id=3\n"
          "      resource list=1 slot=2\n"
          "    leaf kind=0 probability=100 lifeMin=-1 id=6\n"
          "      resource list=1 slot=3\n";
    }
    fnkwriter::FndDescription fnd;
    fnkwriter::FnrDescription fnr;
    std::string error;
    ASSERT_TRUE(fnkwriter::parseDescription(text, &fnd, &fnr, &error)) << error;
    fnr.slots = {
        {true, 100, modelChunk("anchor", {"anchor_root"}, kAnchorAt)},
        {true, 101, modelChunk("rik", {"j_root", "j_head", "j_tm_skirt"})},
        {true, 102, modelChunk("mire", {"j_root", "j_head", "j_tm_skirt"})},
        {true, 103, modelChunk("butterfly", {"j_root", "j_buhead"})},
    };
    files["system/other/fenwirth/" + path + ".fnd"] = fnkwriter::writeFnd(fnd, &error);
    files["system/other/fenwirth/" + path + ".fnr"] = fnkwriter::writeFnr(fnr, &error);
  }
  // A one-trunk layout whose resource slots carry the virtual ids given,
  // each holding a stand-in model until it is bound.
  static void addResourceLayout(std::map<std::string, banktest::Bytes>& files, const std::string& path,
                                const std::vector<u32>& ids) {
    fnkwriter::FndDescription fnd;
    fnkwriter::FnrDescription fnr;
    std::string error;
    ASSERT_TRUE(fnkwriter::parseDescription("trunk\n  branch id=1\n", &fnd, &fnr, &error)) << error;
    for (u32 id : ids) fnr.slots.push_back({true, id, modelChunk("placeholder", {"p_root"})});
    files["system/other/fenwirth/" + path + ".fnd"] = fnkwriter::writeFnd(fnd, &error);
    files["system/other/fenwirth/" + path + ".fnr"] = fnkwriter::writeFnr(fnr, &error);
  }

  // One frame in the game's order: the player's preparation, the layout
  // table's step, the player's after-step, the game tasks.
  void frame() {
    scene().preexec();
    g_pFenwirth->exec();
    scene().postexec();
    tasks->execute();
  }
  FnkTrunk* trunk() { return scene().runningTrunk(); }
  // Whether the handle of task-list entry i resolves.
  static bool alive(s32 handle) { return handle != 0 && ov::_sIdManager::get(static_cast<u32>(handle)) != nullptr; }

  usrGameLoop loop;
  std::unique_ptr<vrtest::PresentationStack> stack;
  _sm_stage_data_tbl area = [] {
    _sm_stage_data_tbl a{};
    a.model = kStageModel;
    a.partName = "ocean01";
    return a;
  }();
  const _sm_stage_data_tbl* areas[2] = {&area, nullptr};
};

}  // namespace addontest
