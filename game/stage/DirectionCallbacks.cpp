// The functions the script's callback directions call: gun modes and HP
// gauges of both players, the game status around the scripted camera
// moments, the elephant's cues, the ending layouts, the plant boss and the
// teamwork reaction code.
#include "audio/frontend/vrb_audio.h"
#include "game/enemy/EnemyManager.h"
#include "game/layout/FNScene.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Player.h"
#include "game/player/Vehicle.h"
#include "game/screens/ScoreManager.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameLoop.h"
#include "game/stage/DirectionScript.h"
#include "layout/kernel/FnkTrunk.h"

namespace {

// Hands player 1 and then player 2 to f. A null pointer is skipped, so the callbacks below need no
// check of their own. Only existence is tested: a player who exists but is not in play is changed
// as well.
template <class F>
void bothPlayers(F&& f) {
  for (acpPlayer* p : {g_pPlayer1, g_pPlayer2}) {
    if (p != nullptr) f(*p);
  }
}

bool playing(const acpPlayer* p) { return p != nullptr && p->isInPlay(); }

// Both endings share one layout file, and the argument names the branch put to sleep in it: 2 for
// the good ending, 1 for the bad one. The slot is not freed here but by the request queued at the
// end.
void endingLayout(int sleepingBranch) {
  if (g_pFenwirth != nullptr && g_pBankManager != nullptr) {
    const int data = g_pBankManager->getFNDataNo("extra:extra/other/fenwirth/extra/ok_sp_gameclear.fnr", 0);
    const int slot = g_pFenwirth->set(data);
    // Without a slot nothing is touched: slot -1 is no slot to sleep or free.
    if (slot >= 0 && slot < vrbFenwirth::kSlotNum) {
      vrbFenwirth::SSlot& s = g_pFenwirth->m_slot[slot];
      if (s.pTrunk != nullptr) s.pTrunk->SleepBranch(sleepingBranch);
      s.bPausable = false;  // runs through the continue and stage-score pauses
      g_pFenwirth->addRequest(vrbFenwirth::SRequest(vrbFenwirth::kRequestFree, slot, 330));
    }
  }
  // This runs even when the ending layout got no slot. The range test is needed because g_iWakuID
  // indexes m_slot directly.
  if (g_pFenwirth != nullptr && g_iWakuID >= 0 && g_iWakuID < vrbFenwirth::kSlotNum) {
    g_pFenwirth->m_slot[g_iWakuID].bVisible = false;
  }
}

}  // namespace

void DirChangeOar() {
  bothPlayers([](acpPlayer& p) { p.changeGmodeReq(acpPlayer::GMODE_OAR, false); });
}
void PlayerGunset() {
  bothPlayers([](acpPlayer& p) { p.changeGmodeReq(acpPlayer::GMODE_GUN, false); });
}
void PlayerPachinkoSet() {
  bothPlayers([](acpPlayer& p) { p.changeGmodeReq(acpPlayer::GMODE_PACHINKO, false); });
}
void PlayerHPGaugeON() {
  bothPlayers([](acpPlayer& p) { p.setHpGaugeBack(true); });
}
void PlayerHPGaugeOFF() {
  bothPlayers([](acpPlayer& p) { p.setHpGaugeBack(false); });
}

void PlayerToHarrok() { g_GameStatus = 1; }

// Counterpart of PlayerToHarrok. The status only falls back to 0 when no story scene is running;
// with a scene under way it becomes 2.
void PlayerReturnHarrok() {
  const bool idle = g_pFNScene == nullptr || g_pFNScene->m_iState == vrbFNScene::kStateIdle;
  g_GameStatus = idle ? 0 : 2;
}

void SetElephantSE_L() { vrbAudio_request_add_base(73925380, 0, true); }
void SetElephantSE_R() { vrbAudio_request_add_base(73925379, 0, true); }

void SetSpecialGoodEnding() { endingLayout(2); }
void SetSpecialBadEnding() { endingLayout(1); }

// Turns a point given in the vehicle's axes into a world position, so the place depends on where
// the vehicle is at the moment of the call. With an identity matrix and m_vPos (5, 0, 100) the
// enemy appears at (5, 10, 300).
void CreatPlant() {
  if (g_pVehicle == nullptr) return;
  const auto& m = g_pVehicle->m_mtxWorld.m;
  const ov::_sSerial::_sVector3d ahead{0.0f, 10.0f, 200.0f};
  ov::_sSerial::_sVector3d at;
  at.x = m[0][0] * ahead.x + m[0][1] * ahead.y + m[0][2] * ahead.z + m[0][3] + g_pVehicle->m_vPos.x;
  at.y = m[1][0] * ahead.x + m[1][1] * ahead.y + m[1][2] * ahead.z + m[1][3] + g_pVehicle->m_vPos.y;
  at.z = m[2][0] * ahead.x + m[2][1] * ahead.y + m[2][2] * ahead.z + m[2][3] + g_pVehicle->m_vPos.z;
  constexpr int kPlantBoss = 24;
  gEnemyManager_createEnemy(kPlantBoss, at, nullptr);
}

// Returns a code from 0 to 3. With both players in play it rates their shared compatibility,
// otherwise the HP of one player.
int g_GetPlayerAISHOU() {
  const acpPlayer* p1 = g_pPlayer1;
  const acpPlayer* p2 = g_pPlayer2;
  if (playing(p1) && playing(p2) && g_pScoreManager != nullptr && g_pScoreManager->m_iCompatibilityMax > 0) {
    // The cast drops the fraction before the limits are tested: 25.9 counts as 25 and gives 0,
    // while 74.9 counts as 74 and falls to the score comparison, where a tie gives 3.
    const int percent = static_cast<int>(g_pScoreManager->m_fCompatibility /
                                         static_cast<float>(g_pScoreManager->m_iCompatibilityMax) * 100.0f);
    if (percent <= 25) return 0;
    if (percent > 74) return 1;
    return p1->score + p1->actionPoints >= p2->score + p2->actionPoints ? 3 : 2;
  }
  // Also reached with two players when there is no score manager or its maximum is not positive;
  // player 1 then decides. HP of exactly 50 gives 3, 49.9 gives 2 and 75 gives 1.
  const acpPlayer* shown = playing(p1) ? p1 : playing(p2) ? p2 : nullptr;
  if (shown == nullptr) return 2;
  const float h = shown->hp;
  if (h <= 25.0f) return 0;
  if (h >= 75.0f) return 1;
  if (h < 50.0f) return 2;
  return 3;
}
