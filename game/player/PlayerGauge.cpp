// The shared life gauge: seven slots of the game layout across the screen
// (life bars, trailing bars of the life lost, loss flashes and the frame),
// the ride board's life LEDs, and the tour's end once the life is gone.
#include <algorithm>
#include <cstring>

#include "audio/frontend/vrb_sound.h"
#include "game/player/Player.h"
#include "game/player/PlayerLocal.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "layout/kernel/FnkTrunk.h"
#include "layout/math/ZvMatrix.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/Cbord.h"

using namespace playerlocal;

float acpPlayer::s_fLife = 0.0f;
float acpPlayer::s_fLifeOld = 0.0f;
int acpPlayer::s_iLifeFlashCount = 0;
int acpPlayer::s_iNoPlayerOverCount = 0;
int acpPlayer::s_iULID[kGaugeSlots] = {-1, -1, -1, -1, -1, -1, -1};
bool acpPlayer::s_bInit = false;
bool acpPlayer::s_bStart = false;
bool acpPlayer::s_bStartPlayer = false;
bool acpPlayer::s_bDisp = false;
bool acpPlayer::s_bNoPlayer = true;

namespace {

// The gauge's slots: move type and trunk of the game layout.
enum GaugeSlot { BAR, FRAME, TRAIL, FLASH, BAR2, TRAIL2, FLASH2 };
struct GaugeSlotRow {
  vrbFenwirth::MOVE_TYPE move;
  int trunk;
};
constexpr GaugeSlotRow kGaugeSlot[] = {
    {vrbFenwirth::MOVE_OWNER, 3},  {vrbFenwirth::MOVE_NONE, 4},   {vrbFenwirth::MOVE_OWNER, 11},
    {vrbFenwirth::MOVE_OWNER, 71}, {vrbFenwirth::MOVE_OWNER, 72}, {vrbFenwirth::MOVE_OWNER, 73},
    {vrbFenwirth::MOVE_OWNER, 71},
};
static_assert(std::size(kGaugeSlot) == acpPlayer::kGaugeSlots, "one row per gauge slot");

// The frame's branch that blinks at low life, and its period.
constexpr int kBlinkBranch = 2, kBlinkFrames = 20;
constexpr float kLowLife = 25.0f;
// The bar: 615 units long, centred; 6.15 units a life point.
constexpr float kBarLeft = -307.5f, kBarUnit = 6.15f, kBarFull = 100.0f;
// The loss flash: frames it holds the trailing bar, and the branch by loss.
constexpr int kFlashFrames = 30;
constexpr int kFlashBranches = 4;
int flashBranch(float loss) {
  constexpr float kAbove[kFlashBranches] = {30.0f, 20.0f, 10.0f, 0.0f};
  for (int i = 0; i < kFlashBranches; ++i) {
    if (loss > kAbove[i]) return kFlashBranches - i;
  }
  return 0;
}
constexpr int kTourEndFrames = 120;

// The layout data the gauge's pieces were started from (-1 before a start).
int g_iGaugeData = -1;

// The gauge's pieces stand in the effects group, so that a story scene hides
// them while it plays; a scene that is cut short frees that whole group, the
// pieces with it, and another layout may take their slots. A slot that no
// longer runs its piece is not the gauge's to place, show or free.
bool holdsPiece(int i) {
  const vrbFenwirth::SSlot* s = slotOf(acpPlayer::s_iULID[i]);
  if (s == nullptr || g_iGaugeData < 0) return false;
  const bool running = s->iState == vrbFenwirth::STATE_RUNNING || s->iState == vrbFenwirth::STATE_ENDED;
  return running && s->iDataNo == g_iGaugeData && s->eMoveType == kGaugeSlot[i].move &&
         s->iTrunkNo == kGaugeSlot[i].trunk && s->pTrunk != nullptr;
}

// Starts piece i of the gauge in the effects group.
void startPiece(int i) {
  acpPlayer::s_iULID[i] = g_pFenwirth->set(g_iGaugeData, kGaugeSlot[i].move, kGaugeSlot[i].trunk);
  if (vrbFenwirth::SSlot* s = slotOf(acpPlayer::s_iULID[i])) s->iDrawGroup = 0;
}

char g_szTourBGMName[128] = {};

FnkTrunk* trunkOf(int slot) {
  vrbFenwirth::SSlot* s = slotOf(slot);
  return s != nullptr && s->iState == vrbFenwirth::STATE_RUNNING ? s->pTrunk : nullptr;
}

// The trunk's coordinate matrix: x scaled, placed at x; then one step.
void placeBar(int slot, float scaleX, float x) {
  FnkTrunk* t = trunkOf(slot);
  if (t == nullptr) return;
  ZvMatrix m{{scaleX, 0, 0, x, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  ZvMatrixCopy(&t->_status._coordinate, &m);
  t->ServerExec(1.0f);
}

void showGauge(bool on) {
  for (int i = 0; i < acpPlayer::kGaugeSlots; ++i) {
    if (holdsPiece(i)) show(acpPlayer::s_iULID[i], on && i != FLASH && i != FLASH2);
  }
}

void mendGauge() {
  // Pieces lost to a cut-short scene come back as they were: the life and
  // its trail are the gauge's own and carry on; only the layouts restart.
  if (g_pFenwirth == nullptr || g_iGaugeData < 0) return;
  for (int i = 0; i < acpPlayer::kGaugeSlots; ++i) {
    if (holdsPiece(i)) continue;
    startPiece(i);
    if (i == FRAME) {
      if (FnkTrunk* frame = trunkOf(acpPlayer::s_iULID[FRAME])) frame->SleepBranch(kBlinkBranch);
    }
    show(acpPlayer::s_iULID[i], acpPlayer::s_bDisp && sceneIdle() && i != FLASH && i != FLASH2);
  }
}

}  // namespace

void acpPlayer::initUnifiedLife() {
  if (s_bInit) return;
  std::fill(std::begin(s_iULID), std::end(s_iULID), -1);
  s_bInit = true;
  s_bStart = false;
  s_bStartPlayer = false;
}

void acpPlayer::startUnifiedLife(bool) {
  if (s_bStart) return;
  s_iLifeFlashCount = 0;
  s_iNoPlayerOverCount = 0;
  const int addLife = g_pBackup != nullptr ? g_pBackup->getEEPROM_add_life() : 0;
  s_fLifeOld = s_fLife = kFullLife + 10.0f * static_cast<float>(addLife);
  g_iGaugeData = g_pFenwirth != nullptr ? g_pFenwirth->getDataNo("ok_sp_game.fnr", 0) : -1;
  for (int i = 0; i < kGaugeSlots; ++i) {
    if (g_pFenwirth != nullptr) startPiece(i);
  }
  if (FnkTrunk* frame = trunkOf(s_iULID[FRAME])) frame->SleepBranch(kBlinkBranch);
  s_bDisp = false;
  showGauge(false);
  s_bStart = true;
  s_bNoPlayer = !s_bStartPlayer;
}

void acpPlayer::setUnifiedLifeBlink(bool on) {
  FnkTrunk* frame = trunkOf(s_iULID[FRAME]);
  if (frame == nullptr) return;
  if (on) {
    frame->StartBranch(kBlinkBranch, 1);
  } else {
    frame->SleepBranch(kBlinkBranch);
  }
}

void acpPlayer::setDispUnifiedLife(bool on) {
  s_bDisp = on;
  showGauge(on);
}

void acpPlayer::calcUnifiedLife() {
  if (!s_bInit) return;
  if (g_pCbord != nullptr) g_pCbord->setLEDLife(s_fLife);
  if (!s_bStart) {
    startUnifiedLife(false);
    return;
  }
  mendGauge();
  calcUnifiedLifeBase();
  calcUnifiedLifeNoPlayerGameOver();

  auto gaugeOn = [](const acpPlayer* p) { return p != nullptr && p->hpGaugeOn; };
  auto hidden = [](const acpPlayer* p) { return p != nullptr && p->hpGaugeHidden; };
  const bool noPlayerShown = s_bNoPlayer && inGame() && g_GameMode == 7 && sceneIdle() && s_fLife > 0.0f;
  const bool shown = (gaugeOn(g_pPlayer1) || gaugeOn(g_pPlayer2) || noPlayerShown) && !hidden(g_pPlayer1) &&
                     !hidden(g_pPlayer2);
  if (shown != s_bDisp) setDispUnifiedLife(shown);
}

void acpPlayer::calcUnifiedLifeBase() {
  calcUnifiedLifeBase_basebar();
  calcUnifiedLifeBase_basebar_offset();
  calcUnifiedLifeBase_flash();
  calcUnifiedLifeBase_ctrl();
}

void acpPlayer::calcUnifiedLifeBase_basebar() {
  // A last sliver of life still shows as one point.
  if (s_fLife > 0.0f && s_fLife < 1.0f) s_fLife = 1.0f;
  placeBar(s_iULID[BAR], std::min(s_fLife, kBarFull) * 0.01f, kBarLeft);
  placeBar(s_iULID[BAR2], std::max(s_fLife - kBarFull, 0.0f) * 0.01f, kBarLeft);
}

void acpPlayer::calcUnifiedLifeBase_basebar_offset() {
  placeBar(s_iULID[TRAIL], std::min(s_fLifeOld, kBarFull) * 0.01f, kBarLeft);
  placeBar(s_iULID[TRAIL2], std::max(s_fLifeOld - kBarFull, 0.0f) * 0.01f, kBarLeft);
}

void acpPlayer::calcUnifiedLifeBase_flash() {
  if (s_iLifeFlashCount < 2) {
    show(s_iULID[FLASH], false);
    show(s_iULID[FLASH2], false);
    return;
  }
  if (s_iLifeFlashCount == kFlashFrames) {
    show(s_iULID[FLASH], true);
    show(s_iULID[FLASH2], true);
    const float loss1 = s_fLife < kBarFull ? std::min(s_fLifeOld, kBarFull) - s_fLife : 0.0f;
    float loss2 = 0.0f;
    if (s_fLife > kBarFull) {
      loss2 = s_fLifeOld - s_fLife;
    } else if (s_fLifeOld > kBarFull) {
      loss2 = s_fLifeOld - kBarFull;
    }
    const std::pair<int, float> flashes[] = {{FLASH, loss1}, {FLASH2, loss2}};
    for (const auto& [slot, loss] : flashes) {
      FnkTrunk* t = trunkOf(s_iULID[slot]);
      if (t == nullptr) continue;
      const int pick = flashBranch(loss);
      for (int b = 1; b <= kFlashBranches; ++b) {
        if (b == pick) {
          t->StartBranch(b, 1);
        } else {
          t->SleepBranch(b);
        }
      }
    }
  }
  placeBar(s_iULID[FLASH], 1.0f, std::min(s_fLife, kBarFull) * kBarUnit + kBarLeft);
  placeBar(s_iULID[FLASH2], 1.0f, std::max(s_fLife - kBarFull, 0.0f) * kBarUnit + kBarLeft);
}

void acpPlayer::calcUnifiedLifeBase_ctrl() {
  if (s_fLifeOld != s_fLife) {
    if (s_iLifeFlashCount == 0) {
      s_iLifeFlashCount = kFlashFrames;
    } else if (--s_iLifeFlashCount < 2) {
      // The flash has held the trail; it now runs down a point a frame.
      if (s_fLifeOld - s_fLife <= 1.0f) {
        s_fLifeOld = s_fLife;
        s_iLifeFlashCount = 0;
      } else {
        s_fLifeOld -= 1.0f;
        s_iLifeFlashCount = 1;
      }
    }
  }
  if (s_fLife < kLowLife) {
    if (ov::_sSystem::ulCount % kBlinkFrames == 0) setUnifiedLifeBlink(true);
  } else {
    setUnifiedLifeBlink(false);
  }
}

void acpPlayer::calcUnifiedLifeNoPlayerGameOver() {
  if (s_fLife > 0.0f) return;
  if (s_iNoPlayerOverCount == 0) {
    g_bContinuePause = true;
    if (g_pPlayer1 != nullptr && g_pPlayer1->continueSlots[0] == -1 && g_pFenwirth != nullptr) {
      const int slot = g_pFenwirth->set(g_pFenwirth->getDataNo("ok_sp_tourend.fnr", 0));
      g_pPlayer1->continueSlots[0] = slot;
      // The pause set just above would hold the layout before its first
      // step, and a trunk never stepped draws nothing: it runs through the
      // pause, as the gauges and the game-over screen do.
      if (vrbFenwirth::SSlot* s = slotOf(slot)) {
        s->iDrawGroup = 0;
        s->bPausable = false;
      }
    }
    if (g_pFenwirth != nullptr) g_pFenwirth->serihuDispOFF();
    setDispUnifiedLife(false);
    // The name fits: the sound front end writes at most 66 bytes.
    vrbGetBGMName(g_szTourBGMName);
    test_request_bgm("sp_s01_jtourend.osq", -1, 0, 1);
    GameContinueStop();
  }
  ++s_iNoPlayerOverCount;
}

void acpPlayer::finishUnifiedLife() {
  setDispUnifiedLife(false);
  s_bNoPlayer = false;
  s_bStartPlayer = false;
  for (int i = 0; i < kGaugeSlots; ++i) {
    if (holdsPiece(i)) {
      release(s_iULID[i]);
    } else {
      s_iULID[i] = -1;
    }
  }
  g_iGaugeData = -1;
  s_bStart = false;
}

bool acpPlayer::isNoPlayerGameOverOK() {
  if (!(s_fLife <= 0.0f && s_iNoPlayerOverCount > kTourEndFrames)) return false;
  if (g_pPlayer1 != nullptr) release(g_pPlayer1->continueSlots[0]);
  return true;
}
