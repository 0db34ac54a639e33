// The least form of the players' life: joining, the shared life draining
// while a player plays, going out once it is empty, and the no-player game
// over test.
#include "audio/frontend/vrb_sound.h"
#include "game/player/Player.h"
#include "game/player/PlayerLocal.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/stage/Direction.h"
#include "platform/arcade/game/Backup.h"

namespace {

int g_iPlayFrames = 3600;
float g_fStartLife = acpPlayer::kFullLife;  // the shared life at the game's start
// The life one frame of play takes.
float drain() { return g_fStartLife / static_cast<float>(g_iPlayFrames); }

bool anyInPlay() {
  return (g_pPlayer1 != nullptr && g_pPlayer1->isInPlay()) || (g_pPlayer2 != nullptr && g_pPlayer2->isInPlay());
}

}  // namespace

void acpPlayer::setStart() {
  startReq = 0;
  if (status != STATUS_OUT && status != STATUS_CONTINUE) return;
  hp = kFullLife;
  g_bContinuePause = false;
  rearmCount = 0;
  status = STATUS_JOINING;
}

void acpPlayer::runOutOfLife(bool held) {
  if (held) {
    // The course's scripted directions (voices, seat moves, camera paths)
    // belong to the play that just ended; they go before the music stops.
    new_DirectionStageEvent(-1);
    test_request_bgm("", -1, -1, 1);
    test_request_omq("", 0);
  }
  hp = 0.0f;
  if (udeMode != 0) udeMode = udeModeReq = udePhase = 0;
  sightOn = armed = poseCtrl = 0;
  raiseCount = raiseLength = kRaiseLength;
  lowerCount = 0;
  motor(false);
  OffHpGauge();
  OffScore2D();
  delCombo2D();
  delComboBonus2D();
  // No continue yet: the player goes out.
  status = STATUS_OUT;
}

void acpPlayer::decLife(float damage, bool) {
  if (!(damage > 0.0f)) return;
  s_fLife = s_fLife > damage ? s_fLife - damage : 0.0f;
  if (s_fLife <= 0.0f) {
    for (acpPlayer** p : PlayerAddr) {
      if (*p != nullptr) (*p)->hp = 0.0f;
    }
  }
}

void acpPlayer::initUnifiedLife() {
  const int addLife = g_pBackup != nullptr ? g_pBackup->getEEPROM_add_life() : 0;
  s_fLife = g_fStartLife = kFullLife + 10.0f * static_cast<float>(addLife);
  s_iNoPlayerOverCount = 0;
}

void acpPlayer::calcUnifiedLife() {
  const bool playing = anyInPlay();
  if (playing && s_fLife > 0.0f) {
    // Half a step short of empty counts as empty, so a play lasts exactly
    // its frames however the steps round.
    s_fLife -= drain();
    if (s_fLife < drain() * 0.5f) s_fLife = 0.0f;
  }
  if (s_fLife <= 0.0f) {
    // An empty shared life empties every player's gauge: those in play go
    // out on their next frame.
    for (acpPlayer** p : PlayerAddr) {
      if (*p != nullptr) (*p)->hp = 0.0f;
    }
  }
  if (s_fLife > 0.0f) {
    s_iNoPlayerOverCount = 0;
  } else if (!playing) {
    ++s_iNoPlayerOverCount;
  }
}

bool acpPlayer::isNoPlayerGameOverOK() { return s_fLife <= 0.0f && s_iNoPlayerOverCount > kNoPlayerOverFrames; }

void acpPlayer::setPlayFrames(int frames) { g_iPlayFrames = frames > 0 ? frames : 1; }
