// The ground of the effect and target HUD tests: a layout table over a
// system bank that holds a writer-made layout for every file the effect
// tables name and the game HUD "ok_sp_game.fnr" (35 trunks, each with
// branches 1 to 5 that do not start by themselves), test enemies in a game
// task manager of their own, and a main object whose layout layer has a
// camera at the origin.
//
//   TTestEnemy* e = spawn(13, {0, 0, 100});   // a spider 100 units away
//   table->beginDeathEffect(e);
//   EXPECT_EQ(slotOf("mn_dead_spider01.fnr"), 0);
#pragma once

// The fixtures first: their vertex formats must come before the GL headers.
#include "game/shell/tests/BankFixtures.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/runtime/Camera.h"
#include "engine/task/IdManager.h"
#include "game/enemy/tests/TestEnemy.h"
#include "game/layout/Fenwirth.h"
#include "game/presentation/tests/PresentationStack.h"
#include "layout/Vud/VudFenwirthSystem.h"
#include "layout/kernel/FnkTrunk.h"

namespace effecttest {

// Every layout file the effect tables, the meter and the sights start.
inline const std::vector<std::string>& effectFiles() {
  static const std::vector<std::string> files = {
      "mn_hit_grass01", "mn_hit_grassn01", "mn_hit_mud01", "mn_hit_mudn01", "mn_hit_wood01", "mn_hit_woodn01",
      "mn_hit_rock01", "mn_hit_rockn01", "ny_hit_water01", "ny_hit_metal01", "ny_hit_metaln01", "mn_hit_sand01",
      "mn_hit_sandn01", "mn_hit_flower01", "mn_hit_flowern01", "mn_hit_plant01", "mn_hit_plantn01",
      "mn_hit_mushspider01", "mn_hit_mushspidern01", "ny_machinegun01",
      // deaths
      "mn_dead_butterfly01", "mn_dead_butterflyn01", "ny_dead_dragonfly01", "ny_dead_dragonflyn01",
      "ny_dead_microfish01", "ny_dead_fly", "ny_dead_flyn", "ny_dead_microfrog01", "ny_dead_microfrogn01",
      "ny_dead_spider03", "ny_dead_spidern03", "ny_dead_lethocerus01", "ny_dead_lethocerusn01", "ny_dead_leech01",
      "ny_dead_leechn01", "mn_dead_spider01", "mn_dead_spidern01", "mn_dead_cavespider01", "mn_dead_cavespidern01",
      "ny_dead_spider02", "ny_dead_spidern02", "mn_dead_bossbutterfly01", "ny_dead_bigspider01",
      "mn_dead_plantmanu01", "ny_dead_flyall", "ny_dead_flyalln",
      // hits
      "ny_hit_dragonfly01", "ny_hit_dragonflyn01", "ny_hit_microfrog01", "ny_hit_microfrogn01", "ny_hit_spider03",
      "ny_hit_spidern03", "ny_hit_lethocerus01", "ny_hit_lethocerusn01", "ny_hit_leech01", "ny_hit_leechn01",
      "ny_hit_spider01", "ny_hit_spidern01", "ny_hit_spider02", "ny_hit_spidern02", "mn_hit_butterfly01",
      "mn_hit_butterflyn01", "ny_hit_bigflog01", "ny_hit_bigspider01", "ny_hit_bigspider01b",
      "ny_hit_lethocerus01b", "ny_hit_bigspider02", "ny_hit_bigspidern01", "ny_dead_bigspidern01",
      // movement and wakes
      "mn_onthewater", "mn_tag_wat01", "mn_bossbutterflymove01", "ny_move_forest01l", "ny_move_rock01l",
      "ny_move_sand01l", "ny_move_Cliff01l", "mn_bossspider_sand01", "mn_leth_walkinghit01", "ny_boatside01",
      "ny_boatback01", "mn_slope01", "mn_splashwave01",
      // set pieces
      "mn_broken_syounyuu02", "ny_dead_flywood01", "ny_splash_M", "mn_splash_L", "ny_splash_out",
      "mn_spiderrising", "mn_bossspider_sand02", "mn_bossspider_sliding01", "mn_frogjump01",
      "mn_bossfrog_splash01", "mn_splash_Lfrog", "mn_dead_bossfrog01", "mn_dead_bossfrog02", "mn_splash_boat01",
      "mn_hit_gndisopoda01", "mn_hit_eachisopoda01", "mn_hit_mushspider02", "mn_broken_all_manu01",
      "mn_regen_manu01"};
  return files;
}

inline constexpr int kHudTrunks = 35;

class EffectSuite : public banktest::BankSuite {
 protected:
  void SetUp() override {
    BankSuite::SetUp();
    ov::_sIdManager::initialize();
    startLayoutRuntime();
    std::map<std::string, banktest::Bytes> files = banktest::systemFiles(dir);
    for (const std::string& name : effectFiles()) banktest::addLayout(files, "system/other/fenwirth/effect/" + name);
    addHud(files);
    banks = std::make_unique<vrbBankManager>();
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_SYSTEM, banktest::pack(dir, "system.xaf", files).c_str()));
    g_pBankManager = banks.get();
    table = std::make_unique<vrbFenwirth>();
    // Data number 0 reads as a freed slot to the sights: the hit effects
    // the table preloads take the first numbers, as in the game.
    ASSERT_GT(table->getDataNo("ok_sp_game.fnr", 0), 0);
    enemies = std::make_unique<enemytest::EnemyPlay>();
    stack = std::make_unique<vrtest::PresentationStack>();
    stack->main.m_pSceneManager1 = stack->layer(VRBSceneManager::kLayer2D);
    camera()->vPosition = {0, 0, 0};
    console.clear();
  }
  void TearDown() override {
    stack.reset();
    table.reset();
    enemies.reset();
    g_pBankManager = nullptr;
    BankSuite::TearDown();
  }

  // The game HUD: trunks 0 to 34, each with branches 1 to 5 asleep until
  // started.
  static void addHud(std::map<std::string, banktest::Bytes>& files) {
    std::string text;
    for (int t = 0; t < kHudTrunks; ++t) {
      text += "trunk\n";
      for (int b = 1; b <= 5; ++b) text += "  branch id=" + std::to_string(b) + " flags=0\n";
    }
    fnkwriter::FndDescription fnd;
    fnkwriter::FnrDescription fnr;
    std::string error;
    ASSERT_TRUE(fnkwriter::parseDescription(text, &fnd, &fnr, &error)) << error;
    fnr.slots.push_back({true, 0, banktest::textTableBytes("hud")});
    files["system/other/fenwirth/hud/ok_sp_game.fnd"] = fnkwriter::writeFnd(fnd, &error);
    files["system/other/fenwirth/hud/ok_sp_game.fnr"] = fnkwriter::writeFnr(fnr, &error);
  }

  ov::_sCamera* camera() { return stack->main.m_pSceneManager1->getAttachedCamera(); }

  // A test enemy of a kind whose centre (it has no model: its position) is
  // at p.
  enemytest::TTestEnemy* spawn(int kind, const ov::_sSerial::_sVector3d& p = {0, 0, 0}) {
    ov::_sSerial::_sMatrix34 m = ov::_sSerial::_sMatrix34::unit;
    m.m[0][3] = p.x;
    m.m[1][3] = p.y;
    m.m[2][3] = p.z;
    auto* e = new enemytest::TTestEnemy(kind, m);
    e->m_pModules->m_MoveModule.m_vPos = p;
    return e;
  }

  int data(const std::string& file) { return table->getDataNo((file + ".fnr").c_str(), 2); }
  // The running slots, in slot order.
  std::vector<int> running() const {
    std::vector<int> slots;
    for (int i = 0; i < vrbFenwirth::kSlotNum; ++i) {
      if (table->m_slot[i].iState == vrbFenwirth::STATE_RUNNING) slots.push_back(i);
    }
    return slots;
  }
  // The file names of the running slots, in slot order ("" for a layout
  // that is not an effect file).
  std::vector<std::string> started() {
    std::vector<std::string> names;
    for (int slot : running()) {
      std::string name;
      for (const std::string& file : effectFiles()) {
        if (data(file) == table->m_slot[slot].iDataNo) name = file;
      }
      if (table->m_slot[slot].iDataNo == data("ok_sp_game")) name = "ok_sp_game";
      names.push_back(name);
    }
    return names;
  }
  void freeAll() {
    for (int i = 0; i < vrbFenwirth::kSlotNum; ++i) table->del(i);
  }

  std::unique_ptr<vrbFenwirth> table;
  std::unique_ptr<enemytest::EnemyPlay> enemies;
  std::unique_ptr<vrtest::PresentationStack> stack;
};

}  // namespace effecttest
