// The story-scene player's two HUD layouts: the frame overlay with its
// clock, shown during a game in the scenes framed as footage, and the skip
// prompt. Both run trunks of the game's HUD layout on the layout table.
#include <cstdio>

#include "game/layout/FNScene.h"
#include "game/layout/FNSceneLocal.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Player.h"
#include "game/screens/GameParam.h"
#include "game/presentation/LightManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/Loop.h"
#include "engine/runtime/System.h"
#include "layout/kernel/FnkTrunk.h"
#include "platform/arcade/game/RideManagers.h"
#include "platform/arcade/game/System.h"

char tmp_waku_time[10] = "00:00:00";
char tmp_waku_ampm[10] = "am ";

namespace {

constexpr const char* kHudLayout = "ok_sp_game.fnr";

// The scenes shown with the frame overlay during a game.
bool isOverlayScene(int scene) {
  static constexpr int kOverlay[] = {4,  22, 24, 36, 37, 38, 40, 44, 46, 47, 48, 53, 54,
                                     55, 56, 57, 66, 67, 68, 69, 72, 87, 88};
  if (scene >= 73 && scene <= 82) return true;
  for (int o : kOverlay) {
    if (o == scene) return true;
  }
  return false;
}

// The overlay's branches 1 to 4 by the stage: started, put to sleep or left
// as the layout has them.
enum class Branch { kSleep, kStart, kKeep };
Branch overlayBranch(int stage, int scene, int branch) {
  const Branch start = Branch::kStart;
  const Branch sleep = Branch::kSleep;
  switch (stage) {
    case 1:
      return branch == 2 && scene == 22 ? start : sleep;
    case 2:
    case 3:
    case 5:
      return branch <= 2 ? start : sleep;
    case 6:
      if (branch == 1) return scene <= 65 ? start : Branch::kKeep;
      if (branch == 4) return scene > 65 ? start : sleep;
      return start;
    case 7:
      return branch < 4 || scene > 86 ? start : sleep;
    default:
      return sleep;
  }
}

void setHpGaugesBack(bool back) {
  for (acpPlayer* player : {g_pPlayer1, g_pPlayer2}) {
    if (player != nullptr) player->setHpGaugeBack(back);
  }
}

// The time of day a stage's footage begins at, in sixtieths of a second.
int stageClockBase(int stage) {
  switch (stage) {
    case 1:
      return 2631600;  // 12:11:00
    case 2:
    case 3:
    case 5:
      return 3672000;  // 17:00:00
    case 6:
      return 1080000;  // 05:00:00
    case 7:
      return 4320000;  // 20:00:00
    default:
      return 0;
  }
}

int currentStage() { return pGameLoop != nullptr ? pGameLoop->m_iStage : 0; }

}  // namespace

void vrbFNScene::stepWaku() {
  if (isOverlayScene(m_iSceneNo) && vrbRideInGame()) {
    setWaku();
  } else {
    delWaku();
  }
}

void vrbFNScene::stepWakuClock() {
  if (!m_bWakuDisp || g_bStageScorePause) return;
  setHpGaugesBack(false);
  setWakuTime();
}

void vrbFNScene::setWaku() {
  if (g_fnscene_fake) return;
  if (m_iWakuSlot != -1) {
    g_iWakuID = m_iWakuSlot;
    return;
  }
  const int slot = fnscene::makeLayout(kHudLayout, vrbFenwirth::MOVE_NONE, kWakuTrunk);
  if (slot < 0) return;
  m_iWakuSlot = slot;
  // The overlay's texts are the clock's.
  g_pFenwirth->bindText(slot, vrbFenwirth::TEXT_VIDEO);
  const vrbFenwirth::SSlot& s = g_pFenwirth->m_slot[slot];
  if (s.iState == vrbFenwirth::STATE_RUNNING && s.pTrunk != nullptr) {
    const int stage = currentStage();
    for (int branch = 1; branch <= 4; ++branch) {
      switch (overlayBranch(stage, m_iSceneNo, branch)) {
        case Branch::kStart:
          s.pTrunk->StartBranch(branch, 1);
          break;
        case Branch::kSleep:
          s.pTrunk->SleepBranch(branch);
          break;
        case Branch::kKeep:
          break;
      }
    }
  }
  m_bWakuDisp = true;
  g_iWakuID = m_iWakuSlot;
}

void vrbFNScene::delWaku() {
  if (m_iWakuSlot == -1) {
    g_iWakuID = -1;
    return;
  }
  fnscene::freeLayout(m_iWakuSlot);
  m_bWakuDisp = false;
  // The last stage's closing scenes keep the gauges hidden and the overlay's
  // slot published for the course's endings.
  if (m_iSceneNo >= 79 && m_iSceneNo <= 88) return;
  setHpGaugesBack(true);
  g_iWakuID = -1;
}

void vrbFNScene::setWakuTime() {
  std::snprintf(tmp_waku_time, sizeof tmp_waku_time, "%s", "00:00:00");
  const u32 elapsed = ov::_sSystem::getTime() - static_cast<u32>(g_GameParam.m_iGameStartTime);
  // Sixtieths of a second, as the footage's time of day counts.
  const int v = static_cast<int>(elapsed / 1000u * 60u) + stageClockBase(currentStage());
  const int hours = v / 216000;
  const int minutes = v / 3600 - hours * 60;
  const int seconds = v / 60 - (v / 3600) * 60;
  // Bounded: hours past 99 cut the text rather than run past it.
  if (std::snprintf(tmp_waku_time, sizeof tmp_waku_time, "%02d:%02d:%02d", hours, minutes, seconds) < 0) {
    tmp_waku_time[0] = '\0';
  }
  if (g_pFenwirth != nullptr) {
    ov::_sFontDef::Variant* texts = g_pFenwirth->getTextValues(vrbFenwirth::TEXT_VIDEO);
    texts[0].pString = tmp_waku_ampm;
    texts[1].pString = tmp_waku_time;
  }
  g_iWakuID = m_iWakuSlot;
}

void vrbFNScene::setCancel() {
  if (m_iCancelSlot != -1) return;
  m_iCancelSlot = fnscene::makeLayout(kHudLayout, vrbFenwirth::MOVE_NONE, kCancelTrunk);
  if (m_iCancelSlot < 0) return;
  const vrbFenwirth::SSlot& s = g_pFenwirth->m_slot[m_iCancelSlot];
  if (s.iState != vrbFenwirth::STATE_RUNNING || s.pTrunk == nullptr) return;
  // One prompt per region: branch 0 in region 1, branch 1 elsewhere.
  const int shown = acpSystem::getRegion() == 1 ? 0 : 1;
  s.pTrunk->StartBranch(shown, 1);
  s.pTrunk->SleepBranch(1 - shown);
}

void vrbFNScene::delCancel() { fnscene::freeLayout(m_iCancelSlot); }

void vrbFNScene::skip() {
  if (pLoopManager == nullptr || !pLoopManager->checkMode("game")) return;
  setCancel();
  if (vrbRideInGame()) {
    int player = 0;
    for (const acpPlayer* p : {g_pPlayer1, g_pPlayer2}) {
      const bool inPlay = p != nullptr && (p->status == acpPlayer::STATUS_JOINING || p->status == acpPlayer::STATUS_PLAY ||
                                           p->status == acpPlayer::STATUS_IN_GAME);
      if (inPlay) setJvsOutputStartButton(player, 1);
      ++player;
    }
  }
  if (!checkPlayerTrgOnStartBHarrok()) return;
  fnscene::startLampsOff();
  fnscene::resetLight(m_iSkipLight);
  del();
}
