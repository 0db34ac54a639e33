// The layout files the game's layout code starts, as the program finds them
// in the run command's data directory: each name the code looks up is
// found by the bank manager (getFNDataNo, which loads the pair on a miss)
// and holds every trunk the code starts from it, with the branches the code
// starts or puts to sleep by number and the text tables it binds by name.
//
// The rows are written from what the layout code asks for, not from the
// generator's recipes, so a name or a trunk the set lacks fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/object/breakable/OsoKanban.h"
#include "game/object/breakable/OsoShounyu.h"
#include "game/shell/BankManager.h"
#include "game/shell/tests/BankFixtures.h"
#include "layout/Vud/TesmirTextTable.h"
#include "layout/Vud/VudFenwirthSystem.h"
#include "layout/kernel/FnkDataFormat.h"
#include "layout/kernel/FnkDataInst.h"

namespace dataset_layout_names_test {

namespace {

// A file, the trunks started from it ({first, last} inclusive ranges), the
// branch ids each of those trunks must hold, and the text tables bound on
// its data instance.
struct Uses {
  const char* file;
  std::vector<std::pair<u32, u32>> trunks;
  std::vector<s32> branches;
  std::vector<const char*> tables;
};

// The effects by kind: started on trunk 0, near and far variants, by the
// ground a shot hits, the creature hit or killed, the ride's wakes and the
// numbered set pieces.
const char* const kEffects[] = {
    "ny_machinegun01.fnr", "mn_hit_grass01.fnr", "mn_hit_grassn01.fnr", "mn_hit_mud01.fnr", "mn_hit_mudn01.fnr",
    "mn_hit_wood01.fnr", "mn_hit_woodn01.fnr", "mn_hit_rock01.fnr", "mn_hit_rockn01.fnr", "ny_hit_water01.fnr",
    "ny_hit_metal01.fnr", "ny_hit_metaln01.fnr", "mn_hit_sand01.fnr", "mn_hit_sandn01.fnr", "mn_hit_flower01.fnr",
    "mn_hit_flowern01.fnr", "mn_hit_plant01.fnr", "mn_hit_plantn01.fnr", "mn_hit_mushspider01.fnr",
    "mn_hit_mushspidern01.fnr",
    // deaths
    "mn_dead_butterfly01.fnr", "mn_dead_butterflyn01.fnr", "ny_dead_dragonfly01.fnr", "ny_dead_dragonflyn01.fnr",
    "ny_dead_microfish01.fnr", "ny_dead_fly.fnr", "ny_dead_flyn.fnr", "ny_dead_microfrog01.fnr",
    "ny_dead_microfrogn01.fnr", "ny_dead_spider03.fnr", "ny_dead_spidern03.fnr", "ny_dead_lethocerus01.fnr",
    "ny_dead_lethocerusn01.fnr", "ny_dead_leech01.fnr", "ny_dead_leechn01.fnr", "mn_dead_spider01.fnr",
    "mn_dead_spidern01.fnr", "mn_dead_cavespider01.fnr", "mn_dead_cavespidern01.fnr", "ny_dead_spider02.fnr",
    "ny_dead_spidern02.fnr", "mn_dead_bossbutterfly01.fnr", "ny_dead_bigspider01.fnr", "ny_dead_bigspidern01.fnr",
    "mn_dead_plantmanu01.fnr", "ny_dead_flyall.fnr", "ny_dead_flyalln.fnr",
    // hits on enemies, without damage, on weak points
    "ny_hit_dragonfly01.fnr", "ny_hit_dragonflyn01.fnr", "ny_hit_microfrog01.fnr", "ny_hit_microfrogn01.fnr",
    "ny_hit_spider03.fnr", "ny_hit_spidern03.fnr", "ny_hit_lethocerus01.fnr", "ny_hit_lethocerusn01.fnr",
    "ny_hit_leech01.fnr", "ny_hit_leechn01.fnr", "ny_hit_spider01.fnr", "ny_hit_spidern01.fnr",
    "ny_hit_spider02.fnr", "ny_hit_spidern02.fnr", "mn_hit_butterfly01.fnr", "mn_hit_butterflyn01.fnr",
    "ny_hit_bigflog01.fnr", "ny_hit_bigspider01.fnr", "ny_hit_bigspider01b.fnr", "ny_hit_lethocerus01b.fnr",
    "ny_hit_bigspider02.fnr", "ny_hit_bigspidern01.fnr",
    // movement, wakes
    "mn_onthewater.fnr", "mn_tag_wat01.fnr", "mn_bossbutterflymove01.fnr", "ny_move_forest01l.fnr",
    "ny_move_rock01l.fnr", "ny_move_sand01l.fnr", "ny_move_Cliff01l.fnr", "mn_bossspider_sand01.fnr",
    "mn_leth_walkinghit01.fnr", "ny_boatside01.fnr", "ny_boatback01.fnr", "mn_slope01.fnr", "mn_splashwave01.fnr",
    // numbered set pieces
    "mn_broken_syounyuu02.fnr", "ny_dead_flywood01.fnr", "ny_splash_M.fnr", "mn_splash_L.fnr", "ny_splash_out.fnr",
    "mn_spiderrising.fnr", "mn_bossspider_sand02.fnr", "mn_bossspider_sliding01.fnr", "mn_frogjump01.fnr",
    "mn_bossfrog_splash01.fnr", "mn_splash_Lfrog.fnr", "mn_dead_bossfrog01.fnr", "mn_dead_bossfrog02.fnr",
    "mn_splash_boat01.fnr", "mn_hit_gndisopoda01.fnr", "mn_hit_eachisopoda01.fnr", "mn_hit_mushspider02.fnr",
    "mn_broken_all_manu01.fnr", "mn_regen_manu01.fnr",
    // the breakable signboards' and gates' falls
    "ny_kanban_a.fnr", "ny_kanban_b.fnr", "ny_kanban_c.fnr", "ny_kanban_d.fnr", "ny_gate_a.fnr", "ny_gate_b.fnr",
    // the blade blur set on a model's nodes
    "qv_mantis_blur01.fnr"};

// The other files, by what starts them.
const std::vector<Uses>& uses() {
  static const std::vector<Uses> rows = {
      // HUD: damage overlays; the boss's life meter (bars 9 and 21, frame
      // 10); the sight's reticle (looks on branches 1 to 5) and time ring;
      // the scene's skip prompt (branch by region) and frame overlay (its
      // parts on branches 1 to 4); the text tables the HUD binds.
      {"ok_sp_game.fnr",
       {{12, 15}, {22, 26}, {29, 31}, {33, 34}, {9, 10}, {21, 21}, {16, 16}},
       {},
       {"comb", "video", "comb_bonus", "score"}},
      {"ok_sp_game.fnr", {{17, 17}}, {1, 2, 3, 4, 5}, {}},
      {"ok_sp_game.fnr", {{35, 35}}, {0, 1}, {}},
      {"ok_sp_game.fnr", {{36, 36}}, {1, 2, 3, 4}, {}},
      // The credit display's table, in the wide and the 4:3 layout.
      {"ok_system.fnr", {}, {}, {"credit"}},
      {"ok_43_system.fnr", {}, {}, {"credit"}},
      // The dialogue lines are shown and hidden by this layout's slots.
      {"serihu.fnr", {}, {}, {}},
      // The story scenes: a trunk per scene of each file; the stage sets'
      // anchors on branch 1, the characters on branches 2 and 3; the
      // opening scenes' variants on branches 10 to 13.
      {"scene/stage1/stage1.fnr", {{0, 22}}, {1, 2, 3}, {}},
      {"scene/stage1/stage1.fnr", {{1, 2}}, {10, 11, 12, 13}, {}},
      {"scene/stage2/stage2.fnr", {{0, 14}}, {1, 2, 3}, {}},
      {"scene/stage3/stage3.fnr", {{0, 7}}, {1, 2, 3}, {}},
      {"scene/stage5/stage5.fnr", {{0, 8}}, {1, 2, 3}, {}},
      {"scene/stage6/stage6.fnr", {{0, 14}}, {1, 2, 3}, {}},
      {"scene/stage5/stage7.fnr", {{0, 15}}, {1, 2, 3}, {}},
      {"scene/affinity/affinity.fnr", {{0, 11}}, {1, 2}, {}},
      {"scene/affinity/affinity43.fnr", {{0, 11}}, {1, 2}, {}},
      // The staff roll.
      {"ny_stuffroll.fnr", {{0, 0}}, {}, {}},
      {"ny_ENGLISHstuffroll.fnr", {{0, 0}}, {}, {}},
      // The action trials, Japanese and English: arrows (power levels on
      // branches 0 to 5), direction gauges (codes 0, 2, 4, 6), the
      // compatibility's verdicts, the button prompt, and every other piece.
      {"ok_sp_action.fnr", {{0, 7}, {22, 23}}, {0, 1, 2, 3, 4, 5}, {}},
      {"ok_sp_action.fnr", {{8, 9}}, {0, 2, 4, 6}, {}},
      {"ok_sp_action.fnr", {{35, 35}}, {0, 1, 2}, {}},
      {"ok_sp_action.fnr", {{40, 40}}, {10, 12, 13, 20, 22, 23}, {}},
      {"ok_sp_action.fnr", {{10, 21}, {24, 34}, {39, 39}}, {}, {}},
      {"ok_sp_English_action.fnr", {{0, 7}, {22, 23}}, {0, 1, 2, 3, 4, 5}, {}},
      {"ok_sp_English_action.fnr", {{8, 9}}, {0, 2, 4, 6}, {}},
      {"ok_sp_English_action.fnr", {{35, 35}}, {0, 1, 2}, {}},
      {"ok_sp_English_action.fnr", {{40, 40}}, {10, 12, 13, 20, 22, 23}, {}},
      {"ok_sp_English_action.fnr", {{10, 21}, {24, 34}, {39, 39}}, {}, {}},
      // The trials' instructions.
      {"ok_sp_action_inst_arrow.fnr", {{0, 0}}, {}, {}},
      {"ok_sp_action_inst_renda.fnr", {{0, 0}}, {}, {}},
      {"ok_sp_action_inst_timing.fnr", {{0, 0}}, {}, {}},
      {"ok_sp_English_action_inst_arrow.fnr", {{0, 0}}, {}, {}},
      {"ok_sp_English_action_inst_renda.fnr", {{0, 0}}, {}, {}},
      {"ok_sp_English_action_inst_timing.fnr", {{0, 0}}, {}, {}},
      // The screens of the game's flow: the game over (a branch per display
      // decoration), the end of the tour, the game clear; the
      // authentication wipes; stage 5's and stage 6's stage effects.
      {"ok_sp_VRB_gameover.fnr", {{0, 0}}, {1, 2, 3}, {}},
      {"ok_sp_English_VRB_gameover.fnr", {{0, 0}}, {1, 2, 3}, {}},
      {"ok_sp_tourend.fnr", {{0, 0}}, {}, {}},
      {"ok_sp_gameclear.fnr", {{0, 0}}, {}, {}},
      {"ok_sp_auth_fadeout.fnr", {{0, 0}}, {}, {}},
      {"ok_auth_fadeout.fnr", {{0, 0}}, {}, {}},
      {"ok_43_auth_fadeout.fnr", {{0, 0}}, {}, {}},
      {"stage5/mn_firesmoke01.fnr", {{0, 0}}, {}, {}},
      {"stage5/mn_firesmoke02.fnr", {{0, 0}}, {}, {}},
      {"stage5/mn_firesmoke03.fnr", {{0, 0}}, {}, {}},
      {"stage5/ny_firewood01.fnr", {{0, 0}}, {}, {}},
      {"mn_st6_02.fnr", {{0, 0}}, {}, {}},
      {"mn_st6_04.fnr", {{0, 0}}, {}, {}},
      {"mn_st6_06.fnr", {{0, 0}}, {}, {}},
      {"mn_st6_07.fnr", {{0, 0}}, {}, {}},
      {"mn_st6_08.fnr", {{0, 0}}, {}, {}},
      {"mn_st6_11.fnr", {{0, 0}}, {}, {}},
      {"mn_st6_loop01.fnr", {{0, 0}}, {}, {}},
      // The ranking screen: the panel with a header branch per table, and
      // the band that marks a new entry, wide and 4:3.
      {"/ok_RANKING.fnr", {{0, 0}}, {0, 1}, {}},
      {"/ok_RANKING.fnr", {{1, 1}}, {}, {}},
      {"/ok_43_RANKING.fnr", {{0, 0}}, {0, 1}, {}},
      {"/ok_43_RANKING.fnr", {{1, 1}}, {}, {}},
      // Route selection: the icons' branches of both regions, the timer
      // with its table, the two players' sights; the route maps.
      {"ok_sp_stg_sel_1_S.fnr", {{0, 0}}, {1, 2, 3, 4, 5, 6}, {}},
      {"ok_sp_English_stg_sel_1_S.fnr", {{0, 0}}, {1, 2, 3, 4, 5, 6}, {}},
      {"ok_sp_stg_sel_timer.fnr", {{0, 0}}, {}, {"timer"}},
      {"ok_stg_sel_sight_play.fnr", {{0, 1}}, {0, 1}, {}},
      {"ok_sp_stg_sel_1.fnr", {{0, 0}}, {}, {}},
      {"ok_sp_stg_sel_S_2.fnr", {{0, 0}}, {}, {}},
      {"ok_sp_stg_sel_S_3.fnr", {{0, 0}}, {}, {}},
      {"ok_sp_stg_sel_S_4.fnr", {{0, 0}}, {}, {}},
      {"ok_sp_stg_sel_2_5.fnr", {{0, 0}}, {}, {}},
      {"ok_sp_stg_sel_3_5.fnr", {{0, 0}}, {}, {}},
      {"ok_sp_stg_sel_4_5.fnr", {{0, 0}}, {}, {}},
      // The stage result: the title's stage names, the players' rank
      // branches, the pair's and place panels, the gauge and the effects;
      // the comments.
      {"/ok_sp_stage_result.fnr", {{0, 0}}, {0, 1, 2, 3, 4}, {"result"}},
      {"/ok_sp_stage_result.fnr", {{1, 2}}, {0, 1, 2, 3, 4, 5}, {}},
      {"/ok_sp_stage_result.fnr", {{4, 4}, {8, 11}}, {}, {}},
      {"/ok_sp_stage_result.fnr", {{8, 8}}, {0, 1, 2, 3}, {}},
      {"/ok_sp_English_stage_result.fnr", {{0, 0}}, {0, 1, 2, 3, 4}, {"result"}},
      {"/ok_sp_English_stage_result.fnr", {{1, 2}}, {0, 1, 2, 3, 4, 5}, {}},
      {"/ok_sp_English_stage_result.fnr", {{4, 4}, {8, 11}}, {}, {}},
      {"/stageresult.fnr", {{0, 147}}, {}, {}},
      // The final score: the score panel's branches, the achievement panels
      // with their grades; the affinity panel's rows, hearts and headings,
      // the gauge and the effects.
      {"ok_sp_tasseido_score.fnr", {{0, 0}}, {10, 11, 20, 21, 30, 31, 32, 33, 34, 35, 40, 41, 42, 43, 44, 45, 50, 51, 52,
                                               53, 54}, {"result"}},
      {"ok_sp_tasseido_score.fnr", {{1, 4}}, {1, 2, 3, 4, 5}, {}},
      {"ok_sp_English_tasseido_score.fnr", {{0, 0}}, {10, 11, 20, 21, 50, 51, 52, 53, 54}, {"result"}},
      {"ok_sp_English_tasseido_score.fnr", {{1, 4}}, {1, 2, 3, 4, 5}, {}},
      {"ok_sp_resFinal_Aisho.fnr", {{0, 0}}, {1, 2, 3, 5, 6, 10, 14, 20, 24, 30, 34, 50, 54, 60, 64, 70, 71, 81, 82,
                                               83, 84, 85, 86}, {"sp_resut_aisho"}},
      {"ok_sp_resFinal_Aisho.fnr", {{1, 3}}, {}, {}},
      {"ok_sp_resFinal_Aisho.fnr", {{4, 4}}, {1, 2, 3, 4, 5, 6}, {}},
      {"ok_sp_English_resFinal_Aisho.fnr", {{0, 0}}, {1, 2, 3, 5, 6, 70, 71, 81}, {"sp_resut_aisho"}},
      {"ok_sp_English_resFinal_Aisho.fnr", {{1, 4}}, {}, {}},
      // The attract screens: the warning, the rating and the logos on
      // trunk 0; the title on trunk 1 (branch 0 started at its exit) and on
      // trunk 0 after a coin (branches 1 to 4 asleep, one started by the
      // theme); the instructions' branches 1 to 11.
      {"ok_adv_warning.fnr", {{0, 0}}, {0}, {}},
      {"ok_43_adv_warnig.fnr", {{0, 0}}, {0}, {}},
      {"ok_adv_allage.fnr", {{0, 0}}, {0}, {}},
      {"ok_43_adv_allage.fnr", {{0, 0}}, {0}, {}},
      {"ok_adv_vexatitle.fnr", {{0, 0}}, {0}, {}},
      {"ok_43_adv_vexatitle.fnr", {{0, 0}}, {0}, {}},
      {"ok_ENGLISH_adv_vexatitle.fnr", {{0, 0}}, {0}, {}},
      {"ok_43_ENGLISH_adv_vexatitle.fnr", {{0, 0}}, {0}, {}},
      {"ok_sp_adv_osq.fnr", {{0, 0}}, {0}, {}},
      {"ok_sp_title.fnr", {{0, 1}}, {0, 1, 2, 3, 4}, {}},
      {"ok_sp_English_title.fnr", {{0, 1}}, {0, 1, 2, 3, 4}, {}},
      {"extra:extra/other/fenwirth/extra/ok_adv_inst.fnr", {{0, 0}}, {1, 2, 3, 4, 5, 6, 7, 8, 10, 11}, {}},
      {"extra:extra/other/fenwirth/extra/ok_43_adv_inst.fnr", {{0, 0}}, {1, 2, 3, 4, 5, 6, 7, 8, 10, 11}, {}},
      {"extra:extra/other/fenwirth/extra/ok_ENGLISH_adv_inst.fnr", {{0, 0}}, {1, 2, 3, 4, 5, 6, 7, 8, 10, 11}, {}},
      {"extra:extra/other/fenwirth/extra/ok_43_ENGLISH_adv_inst.fnr", {{0, 0}}, {1, 2, 3, 4, 5, 6, 7, 8, 10, 11}, {}},
      // The preparation's intro: a trunk for each part of the story.
      {"ok_sp_intro_a.fnr", {{0, 2}}, {0, 1}, {}},
      {"ok_sp_English_intro_a.fnr", {{0, 2}}, {0, 1}, {}},
  };
  return rows;
}

bool hasBranch(const _fndTrunkControl* trunk, s32 id) {
  for (u32 b = 0; b < trunk->branchCount; ++b) {
    if (trunk->branches.get()[b].get()->id == id) return true;
  }
  return false;
}

class DataSetLayoutNames : public banktest::BankSuite {
 protected:
  void SetUp() override {
    BankSuite::SetUp();
    // The start-up starts the layout runtime itself, as in the program.
    m_here = std::make_unique<banktest::WorkingDirectory>(VR_DATA_DIR);
    new_BankManager(true);
    ASSERT_NE(g_pBankManager, nullptr);
  }
  void TearDown() override {
    delete_BankManager(false);
    m_here.reset();
    BankSuite::TearDown();
  }

  // The data instance of the file, looked up as the game does; null (with
  // a failure) when the set lacks it.
  FnkDataInst* instance(const char* file) {
    const int data = g_pBankManager->getFNDataNo(file, 0);
    EXPECT_GE(data, 0) << file << " is not in the data set";
    if (data < 0) return nullptr;
    FnkDataInst* inst = g_pBankManager->getLayoutResourceSlot(data).pInstance;
    EXPECT_NE(inst, nullptr) << file << " has no layout data before it";
    return inst;
  }

  std::unique_ptr<banktest::WorkingDirectory> m_here;  // the data directory, as the program runs in it
};

TEST_F(DataSetLayoutNames, EveryEffectFileIsThereWithItsTrunk) {
  for (const char* file : kEffects) {
    FnkDataInst* inst = instance(file);
    if (inst == nullptr) continue;
    EXPECT_GE(FnkGetTrunkNum(inst->getHeader()), 1u) << file;
    EXPECT_NE(FnkGetTrunkData(inst->getHeader(), 0), nullptr) << file;
  }
}

// The breakables' files as the pieces look them up: every shape number
// their tables pick is a shape of its own, and every collision file a
// collision object.
TEST_F(DataSetLayoutNames, TheBreakablesFindEveryShapeAndBodyTheirTablesName) {
  std::vector<std::pair<const char*, int>> shapes;
  for (const TOsoShounyu::TypeRow& row : TOsoShounyu::kTypes) {
    shapes.emplace_back(TOsoShounyu::kModelFile, row.intactModel);
    shapes.emplace_back(TOsoShounyu::kModelFile, row.brokenModel);
    EXPECT_NE(osopiece::loadCollision(row.collisionFile), nullptr) << row.collisionFile;
  }
  for (const TOsoKanban::Part& part : TOsoKanban::kParts) {
    shapes.emplace_back(part.model, part.intactModel);
    if (part.collision[0] != 0) {
      EXPECT_NE(osopiece::loadCollision(part.collision), nullptr) << part.collision;
    }
  }
  std::vector<const void*> headers;
  for (const auto& [file, shape] : shapes) {
    ov::_sStandardModel model;
    ASSERT_EQ(g_pBankManager->initModel(&model, file, shape), 1) << file << " shape " << shape;
    EXPECT_EQ(std::find(headers.begin(), headers.end(), model.getShapeHeader()), headers.end()) << file << " " << shape;
    headers.push_back(model.getShapeHeader());
  }
}

TEST_F(DataSetLayoutNames, EveryFileTheLayoutCodeStartsHoldsItsTrunksBranchesAndTables) {
  for (const Uses& use : uses()) {
    FnkDataInst* inst = instance(use.file);
    if (inst == nullptr) continue;
    for (const auto& [first, last] : use.trunks) {
      for (u32 t = first; t <= last; ++t) {
        const _fndTrunkControl* trunk = FnkGetTrunkData(inst->getHeader(), t);
        ASSERT_NE(trunk, nullptr) << use.file << " has no trunk " << t;
        for (s32 b : use.branches) EXPECT_TRUE(hasBranch(trunk, b)) << use.file << " trunk " << t << " branch " << b;
      }
    }
    for (const char* table : use.tables) {
      EXPECT_NE(VudFenwirthSystem::_pInstance->getTesmirTextTable(table, inst), nullptr)
          << use.file << " has no text table " << table;
    }
  }
}

}  // namespace

}  // namespace dataset_layout_names_test
