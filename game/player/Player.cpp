#include "game/player/Player.h"

#include "game/shell/GameState.h"
#include "platform/arcade/game/Backup.h"

acpPlayer* g_pPlayer1 = nullptr;
acpPlayer* g_pPlayer2 = nullptr;

float acpPlayer::s_fLife = 0.0f;
int acpPlayer::s_iNoPlayerOverCount = 0;
bool acpPlayer::s_bInputBuffer = false;

namespace {

int g_iPlayFrames = 3600;
float g_fStartLife = acpPlayer::kFullLife;  // the shared life at the game's start
// The life one frame of play takes.
float drain() { return g_fStartLife / static_cast<float>(g_iPlayFrames); }

bool anyInPlay() {
  return (g_pPlayer1 != nullptr && g_pPlayer1->isInPlay()) || (g_pPlayer2 != nullptr && g_pPlayer2->isInPlay());
}

}  // namespace

acpPlayer::acpPlayer(int number) : m_iNumber(number) {}

void acpPlayer::init() {
  m_iStatus = STATUS_OUT;
  m_fSightX = m_fSightY = 0.0f;
}

void acpPlayer::calc() {
  switch (m_iStatus) {
    case STATUS_OUT:
      if (m_bStartReq) {
        m_bStartReq = false;
        m_iStatus = STATUS_JOINING;
      }
      break;
    case STATUS_JOINING:
      setStart();
      break;
    case STATUS_PLAY:
    case STATUS_IN_GAME:
      if (s_fLife <= 0.0f) m_iStatus = STATUS_OUT;
      break;
    default:
      break;
  }
}

void acpPlayer::toOver() {
  m_iStatus = STATUS_OUT;
  m_bStartReq = false;
}

void acpPlayer::setStart() {
  m_iStatus = STATUS_PLAY;
  g_bContinuePause = false;
}

void acpPlayer::decLife(float damage, bool) {
  if (!(damage > 0.0f)) return;
  s_fLife = s_fLife > damage ? s_fLife - damage : 0.0f;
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
  if (s_fLife > 0.0f) {
    s_iNoPlayerOverCount = 0;
  } else if (!playing) {
    ++s_iNoPlayerOverCount;
  }
}

bool acpPlayer::isNoPlayerGameOverOK() { return s_fLife <= 0.0f && s_iNoPlayerOverCount > kNoPlayerOverFrames; }

void acpPlayer::setPlayFrames(int frames) { g_iPlayFrames = frames > 0 ? frames : 1; }

void new_Player() {
  if (g_pPlayer1 == nullptr) g_pPlayer1 = new acpPlayer(0);
  if (g_pPlayer2 == nullptr) g_pPlayer2 = new acpPlayer(1);
}

void delete_Player() {
  delete g_pPlayer1;
  g_pPlayer1 = nullptr;
  delete g_pPlayer2;
  g_pPlayer2 = nullptr;
}

void setPlayerInputBuffer(bool on) { acpPlayer::s_bInputBuffer = on; }
