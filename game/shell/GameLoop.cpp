#include "game/shell/GameLoop.h"

#include "engine/runtime/System.h"
#include "game/player/Player.h"
#include "game/screens/AdvLoop.h"
#include "game/screens/GameParam.h"
#include "game/shell/GameState.h"
#include "platform/arcade/game/Backup.h"

int g_GameMode = 0;
int g_GameSubMode = 0;
int g_GameStatus = 0;
mtrLoopManager* pGameLoopManager = nullptr;
MainGameLoop* pMainGameLoop = nullptr;
SonotaGameLoop* pSonotaGameLoop = nullptr;
StageSelect* pStageSelect = nullptr;
ResultStage* pResultStage = nullptr;
ScoreOver* pScoreOver = nullptr;
Ending* pEnding = nullptr;
bool g_bStageScorePause = false;
int g_iFNS_WAIT_TIME = 0;
int g_iSelectStageType = 1;
int g_iMapID = -1;
u8 g_uJvsOutput = 0;
u8 g_uJvsOutputOld = 0;

namespace {

constexpr u8 kBaseLamp = 0x04;
constexpr u8 kGunMotors = 0x08 | 0x40;
constexpr f32 kSaverStart = 4.0f;

acpPlayer* player(int number) { return number == 0 ? g_pPlayer1 : (number == 1 ? g_pPlayer2 : nullptr); }

bool inPlay(const acpPlayer* p) {
  return p != nullptr && (p->m_iStatus == acpPlayer::STATUS_PLAY || p->m_iStatus == acpPlayer::STATUS_IN_GAME);
}

// What a game and the attract demo share: counters, saver, stamps, flags.
void startGameParam(int difficulty, u8 firstEntry) {
  _cGameParam& g = g_GameParam;
  g.m_iLevelUpTimer = g.m_iSaverCount = g.m_iFramesSinceDamage = 0;
  g.m_fSaverFactor = kSaverStart;
  const s32 now = static_cast<s32>(ov::_sSystem::getTime());
  g.m_iGameClockStart = g.m_iLastBookingTime = g.m_iPlayStartTime[0] = g.m_iPlayStartTime[1] = now;
  g.m_iDifficulty = difficulty;
  g.m_fDynamicLevel = static_cast<f32>(difficulty);
  g.m_bTwoPlayerGame = g.m_ucWasInGame = g.m_ucPlayMode = 0;
  g.setAutoLevelUpInit();
  g.m_ucFirstEntry[0] = g.m_ucFirstEntry[1] = firstEntry;
}

}  // namespace

void usrGameLoop::set(mtrLoopManager* manager) {
  _acpLoop::set(manager, "game", 0);
  m_iStage = 1;
  m_iArea = 0;
  m_iStageKey = m_iStage * kStageKeyUnit;
  m_iPrevStage = 1;
  g_GameMode = 0;
  g_GameStatus = 4;
}

void usrGameLoop::initGameParamADV() {
  startGameParam(0, 0);
  g_GameParam.m_iGameStartTime = g_GameParam.m_iGameClockStart;
  g_GameParam.m_ucAdvertiseSound = g_pBackup != nullptr && g_pBackup->getEEPROM_advertise_sound() ? 1 : 0;
}

void usrGameLoop::initGameParam() {
  startGameParam(g_pBackup != nullptr ? g_pBackup->getEEPROM_difficulty() : 0, 1);
}

void setJvsOutputOn(u8 bits) { g_uJvsOutput = static_cast<u8>(g_uJvsOutput | bits); }

void setJvsOutputOff(u8 bits) { g_uJvsOutput = static_cast<u8>(g_uJvsOutput & ~bits); }

bool getJvsOutputOn(u8 bits) { return (g_uJvsOutput & bits) != 0; }

void stopGunMotor() { setJvsOutputOff(kGunMotors); }

void setJvsAllOff() { g_uJvsOutput = g_bTestMode ? 0 : kBaseLamp; }

void setIsBothPlayerInPlay() {
  _cGameParam& g = g_GameParam;
  const acpPlayer* one = g_pPlayer1;
  const acpPlayer* two = g_pPlayer2;
  g.m_ucPlayMode = 0;
  if (inPlay(one) && inPlay(two)) {
    g.m_ucPlayMode = 1;
    g.m_bTwoPlayerGame = 1;
  } else if (IsPlayerInGame(0) && IsPlayerInGame(1)) {
    g.m_ucPlayMode = 2;
    g.m_bTwoPlayerGame = 1;
  }
  if (inPlay(one)) g.m_ucWasInGame = static_cast<u8>(g.m_ucWasInGame | 1);
  if (inPlay(two)) g.m_ucWasInGame = static_cast<u8>(g.m_ucWasInGame | 2);
}

bool IsBothPlayerInPlay() { return (g_GameParam.m_ucPlayMode & 1) != 0; }

bool IsBothPlayerInGame() { return (g_GameParam.m_ucPlayMode & 2) != 0; }

bool IsPlayerInGame(int number) {
  const acpPlayer* p = player(number);
  return p != nullptr && p->m_iStatus != acpPlayer::STATUS_OUT;
}

bool WasPlayerInGame(int number) {
  if (number < 0 || number > 1) return false;
  return (g_GameParam.m_ucWasInGame & (1 << number)) != 0;
}

int getDispDeco() { return g_pBackup != nullptr ? g_pBackup->getEEPROM_disp_deco() : 0; }

bool IsOperationType() { return g_pBackup != nullptr && g_pBackup->getEEPROM_operation_type_ticket(); }

bool IsAdvertiseSound() {
  if (pAdvLoop != nullptr && pAdvLoop->m_bPreparing) return true;
  return g_pBackup != nullptr && g_pBackup->getEEPROM_advertise_sound();
}

void set_game_start_time() { g_GameParam.m_iGameStartTime = static_cast<s32>(ov::_sSystem::getTime()); }
