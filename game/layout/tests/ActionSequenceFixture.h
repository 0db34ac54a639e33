// The action sequences' suites: the scene player's suite with the action
// layouts (the English file, region 0) and the instruction layouts in the
// bank, both players in play, a controller, the game's score manager and
// scripted start buttons.
#pragma once

#include "game/layout/tests/ScenePlayerFixture.h"

#include <map>
#include <memory>
#include <string>

#include "game/layout/ActionSequenceKinds.h"
#include "game/object/ArrangeObject.h"
#include "game/player/Player.h"
#include "game/screens/GameParam.h"
#include "game/screens/ScoreManager.h"
#include "game/screens/tests/ScoreFixture.h"
#include "game/shell/GameState.h"

namespace actiontest {

// The action layouts (the English file, region 0) and the instruction
// layout: trunks 0 to 40 with the branches the trials switch.
class ActionSequences : public scenetest::ScenePlayer {
 protected:
  void SetUp() override {
    ScenePlayer::SetUp();
    g_pCoin = &coin;
    coin.flag = true;
    g_bNotAutoPlayCheck = true;
    g_pScoreManager = &scores;
    controller = std::make_unique<vrbActionSequence>();
    g_pActionSequence = controller.get();
    play(true, true);
    acpPlayer::s_fLife = 100.0f;
  }
  void TearDown() override {
    g_pActionSequence = nullptr;
    controller.reset();
    g_pScoreManager = nullptr;
    g_GameParam = _cGameParam();
    g_pPlayer1 = g_pPlayer2 = nullptr;
    g_pCoin = nullptr;
    g_bNotAutoPlayCheck = false;
    g_uJvsOutput = 0;
    VRBArrangeObject_setFrameSpeedTimes(1.0f);
    ScenePlayer::TearDown();
  }
  void addFiles(std::map<std::string, banktest::Bytes>& files) override {
    const auto branches = [](std::initializer_list<int> ids) {
      std::string text;
      for (int id : ids) text += "  branch id=" + std::to_string(id) + " flags=0\n";
      return text;
    };
    std::string text;
    for (int t = 0; t <= 40; ++t) {
      text += "trunk\n";
      if (t <= 7 || t == 22 || t == 23) {
        text += branches({0, 1, 2, 3, 4, 5});
      } else if (t == 8 || t == 9) {
        text += branches({0, 2, 4, 6});
      } else if (t == 35) {
        text += branches({0, 1, 2});
      } else if (t == vrbActionSq_Btn::kPromptTrunk) {
        text += branches({10, 12, 13, 20, 22, 23});
      } else {
        text += branches({1});
      }
    }
    write(files, "ok_sp_English_action", text);
    write(files, "ok_sp_English_action_inst_arrow", "trunk\n" + branches({1}));
    write(files, "ok_sp_English_action_inst_renda", "trunk\n" + branches({1}));
    write(files, "ok_sp_English_action_inst_timing", "trunk\n" + branches({1}));
  }
  static void write(std::map<std::string, banktest::Bytes>& files, const std::string& name, const std::string& text) {
    fnkwriter::FndDescription fnd;
    fnkwriter::FnrDescription fnr;
    std::string error;
    ASSERT_TRUE(fnkwriter::parseDescription(text, &fnd, &fnr, &error)) << error;
    banktest::addTextTables(fnr, {"menu"});
    files["system/other/fenwirth/" + name + ".fnd"] = fnkwriter::writeFnd(fnd, &error);
    files["system/other/fenwirth/" + name + ".fnr"] = fnkwriter::writeFnr(fnr, &error);
  }
  // Which players are in play (status 3) or out.
  void play(bool one, bool two) { scoretest::putInPlay(player1, player2, one, two); }
  // A player's start button held (pressed each frame) or not.
  static void hold(acpPlayer& p, bool down) {
    p.autoStart = true;
    p.bufShot = down ? 1 : 0;
  }
  // The trunk number of a slot, -1 for none.
  static int trunkNo(int slot) { return slot < 0 ? -1 : g_pFenwirth->m_slot[slot].iTrunkNo; }
  // Whether the branch of that id runs (exists and is not asleep) in a
  // slot's trunk; a branch put to sleep before it ran may not exist.
  static bool runs(int slot, int id) {
    const FnkTrunk& trunk = *g_pFenwirth->m_slot[slot].pTrunk;
    for (u32 b = 0; b < trunk.getBranchCount(); ++b) {
      const _fnkBranch* branch = trunk.getBranch(b);
      if (branch != nullptr && branch->record()->id == id) return (branch->flags & _fnkBase::FLAG_ASLEEP) == 0;
    }
    return false;
  }
  static int cues(const audiotest::RequestLogScope& log, u32 id) {
    int n = 0;
    for (const vrbRequestLogEntry& e : log.of("vrbAudio_request_add_base")) n += e.id == id ? 1 : 0;
    return n;
  }

  ScoreManager scores;
  std::unique_ptr<vrbActionSequence> controller;
  gsysCoin coin;
  acpPlayer player1{0};
  acpPlayer player2{1};
};

}  // namespace actiontest
