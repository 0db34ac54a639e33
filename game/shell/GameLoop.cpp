/*
 * Builds and takes down one game and holds helpers that the game flow shares. set registers the
 * loop, init creates the score manager, the sub-loops and the collision world, and finish removes
 * them again, with a running play taken down first. The lamp and motor helpers only change bits in
 * g_uJvsOutput; sendJvsOutputLoop later acts on the motor bits. Likewise setIsBothPlayerInPlay
 * records the players' status in g_GameParam, and IsBothPlayerInPlay, IsBothPlayerInGame and
 * WasPlayerInGame answer from that record, so they are only as fresh as its last call.
 */
#include "game/shell/GameLoop.h"

#include "audio/frontend/vrb_sound.h"
#include "engine/runtime/System.h"
#include "game/collision/CollisionManager.h"
#include "game/layout/FNScene.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Player.h"
#include "game/screens/AdvLoop.h"
#include "game/screens/GameParam.h"
#include "game/screens/Rank.h"
#include "game/screens/ScoreManager.h"
#include "game/screens/Screens.h"
#include "game/shell/GameState.h"
#include "game/shell/LoadRequest.h"
#include "game/shell/PlayLoop.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/DeleteGlobal.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/game/Coin.h"
#include "platform/arcade/game/Message.h"
#include "platform/arcade/input/InterfaceJvs.h"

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
constexpr u8 kMotor1 = 0x08;
constexpr u8 kMotor2 = 0x40;
constexpr u8 kGunMotors = kMotor1 | kMotor2;
constexpr u8 kStartLamp1 = 0x80;
constexpr u8 kStartLamp2 = 0x10;
// The byte to the JVS board's general output: the riders face the rear, the
// START lamp's blink phase.
constexpr u8 kJvsRear = 0x40;
constexpr u8 kJvsStartLamp = 0x80;
constexpr f32 kSaverStart = 4.0f;

acpPlayer* player(int number) { return number == 0 ? g_pPlayer1 : (number == 1 ? g_pPlayer2 : nullptr); }

// Null counts as not in play. This is narrower than IsPlayerInGame, which accepts every status
// except STATUS_OUT.
bool inPlay(const acpPlayer* p) {
  return p != nullptr && (p->status == acpPlayer::STATUS_PLAY || p->status == acpPlayer::STATUS_IN_GAME);
}

// What a game and the attract demo share: counters, saver, stamps, flags.
void startGameParam(int difficulty, u8 firstEntry) {
  _cGameParam& g = g_GameParam;
  g.m_iLevelUpTimer = g.m_iSaverCount = g.m_iFramesSinceDamage = 0;
  g.m_fSaverFactor = kSaverStart;
  // The clock is read once, so the stamps below share one value and differences between them start
  // at 0.
  const s32 now = static_cast<s32>(ov::_sSystem::getTime());
  g.m_iGameClockStart = g.m_iLastBookingTime = g.m_iPlayStartTime[0] = g.m_iPlayStartTime[1] = now;
  g.m_iDifficulty = difficulty;
  g.m_fDynamicLevel = static_cast<f32>(difficulty);
  g.m_bTwoPlayerGame = g.m_ucWasInGame = g.m_ucPlayMode = 0;
  g.setAutoLevelUpInit();
  g.m_ucFirstEntry[0] = g.m_ucFirstEntry[1] = firstEntry;
}

bool inGame() { return g_pCoin != nullptr && g_pCoin->flag; }

void messageOff() {
  if (g_pMessage != nullptr) g_pMessage->setMsg(0, 0, 0);
}

}  // namespace

usrGameLoop::~usrGameLoop() { finish(); }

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
  const int stored = g_pBackup != nullptr ? g_pBackup->getEEPROM_difficulty() : 0;
  // A damaged settings image may hold any byte: the game plays the nearest
  // setting, whose level stays inside the tables.
  const int setting = _cGameParam::settingRow(stored) - 4;
  // A stored 9, for example, is played as 4 and reported; a value inside -4..4 is played as it
  // stands and prints nothing.
  if (setting != stored) g_dbgConsole.errPrintf("difficulty %d is outside -4..4: %d is played\n", stored, setting);
  startGameParam(setting, 1);
}

void setJvsOutputOn(u8 bits) { g_uJvsOutput = static_cast<u8>(g_uJvsOutput | bits); }

// The complement is computed as an int, so the cast brings the result back to a byte: clearing
// 0x48 from 0xCC leaves 0x84.
void setJvsOutputOff(u8 bits) { g_uJvsOutput = static_cast<u8>(g_uJvsOutput & ~bits); }

bool getJvsOutputOn(u8 bits) { return (g_uJvsOutput & bits) != 0; }

void stopGunMotor() { setJvsOutputOff(kGunMotors); }

// Assigns the whole byte, so motor and start-lamp bits set earlier go out too.
void setJvsAllOff() { g_uJvsOutput = g_bTestMode ? 0 : kBaseLamp; }

void setIsBothPlayerInPlay() {
  _cGameParam& g = g_GameParam;
  const acpPlayer* one = g_pPlayer1;
  const acpPlayer* two = g_pPlayer2;
  // Only the play mode is worked out afresh at each call. The two-player flag and the was-in-game
  // bits are added to and not cleared here, so they outlast a player dropping out; startGameParam
  // clears them.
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

// setIsBothPlayerInPlay stores 1 or 2, not their sum, so this is false while both players are in
// play; ask IsBothPlayerInPlay as well to cover that case.
bool IsBothPlayerInGame() { return (g_GameParam.m_ucPlayMode & 2) != 0; }

bool IsPlayerInGame(int number) {
  const acpPlayer* p = player(number);
  return p != nullptr && p->status != acpPlayer::STATUS_OUT;
}

bool WasPlayerInGame(int number) {
  // Keeps the shift below within the two recorded bits, 1 for player 0 and 2 for player 1; a
  // negative shift count would be undefined.
  if (number < 0 || number > 1) return false;
  return (g_GameParam.m_ucWasInGame & (1 << number)) != 0;
}

int getDispDeco() { return g_pBackup != nullptr ? g_pBackup->getEEPROM_disp_deco() : 0; }

bool IsOperationType() { return g_pBackup != nullptr && g_pBackup->getEEPROM_operation_type_ticket(); }

bool IsAdvertiseSound() {
  if (inGame() || (pAdvLoop != nullptr && pAdvLoop->m_bPreparing)) return true;
  return g_pBackup != nullptr && g_pBackup->getEEPROM_advertise_sound();
}

void set_game_start_time() { g_GameParam.m_iGameStartTime = static_cast<s32>(ov::_sSystem::getTime()); }

void setJvsOutputStartButton(int which, int on) {
  if (!inGame()) return;
  const u8 bit = which == 0 ? kStartLamp1 : kStartLamp2;
  if (on != 0) {
    setJvsOutputOn(bit);
  } else {
    setJvsOutputOff(bit);
  }
}

void sendJvsOutputLoop() {
  // In test mode the motor bits stay as they were set, and the block below leaves the board's air
  // flags alone.
  if (!inGame() && !g_bTestMode) stopGunMotor();
  VRBCbord* board = g_pCbord;
  if (!g_bTestMode && board != nullptr) {
    // With "./dummy_autoplay" the automatic players never shake the riders.
    struct Reaction {
      u8 motor, air;
    };
    for (const Reaction r : {Reaction{kMotor1, CBORD_AIR_GUN_1}, Reaction{kMotor2, CBORD_AIR_GUN_2}}) {
      // Each flag is either set or cleared on every pass, so a motor bit going off also releases
      // its air flag. With g_uJvsOutput at 0x0C and g_bNotAutoPlayCheck true, CBORD_AIR_GUN_1 is
      // set and CBORD_AIR_GUN_2 cleared.
      if ((g_uJvsOutput & r.motor) != 0 && g_bNotAutoPlayCheck) {
        board->m_uAirFlags = static_cast<u8>(board->m_uAirFlags | r.air);
      } else {
        board->m_uAirFlags = static_cast<u8>(board->m_uAirFlags & ~r.air);
      }
    }
  }
  // Starts from 0 and takes nothing from g_uJvsOutput. A board facing the rear with its START lamp
  // lit gives 0x40 | 0x80 = 0xC0; without a board the byte is 0.
  u8 out = 0;
  if (board != nullptr && !board->m_bFront) out |= kJvsRear;
  if (board != nullptr && board->m_bStartLamp) out |= kJvsStartLamp;
  _sInterfaceJvsManager::setGeneralOutput(1, 1, &out);
  g_uJvsOutputOld = g_uJvsOutput;
}

void GameContinueStop() {
  if (g_pCoin == nullptr) return;
  g_pCoin->setStartCheckOFF();
  g_pCoin->setDispCoinOnly();
}

void LastStageContinueStop() {
  GameContinueStop();
  if (g_pPlayer1 != nullptr) g_pPlayer1->LastStageContinueStop();
  if (g_pPlayer2 != nullptr) g_pPlayer2->LastStageContinueStop();
}

// The loop's life ------------------------------------------------------------

void usrGameLoop::init() {
  m_iGameOverSlot = -1;
  m_bPlayReady = false;
  m_iUnused = -1;
  m_iStage = 1;
  m_iArea = 0;
  m_iStageKey = m_iStage * kStageKeyUnit;
  m_iPrevStage = 1;
  g_bContinuePauseReq = false;

  initGameParam();
  g_GameStatus = 4;

  _acpLoop::init();

  deleteGlobal(g_pScoreManager);
  g_pScoreManager = new ScoreManager;
  setPlayerInputBuffer(false);
  if (g_pPlayer1 != nullptr) g_pPlayer1->init();
  if (g_pPlayer2 != nullptr) g_pPlayer2->init();
  acpPlayer::initUnifiedLife();
  if (g_pCoin != nullptr) g_pCoin->setIngame();

  // A loop restarted without a finish keeps no second pair of sub-loops.
  deleteSubLoops();
  pGameLoopManager = new mtrLoopManager;
  pGameLoopManager->init();
  pMainGameLoop = new MainGameLoop;
  pMainGameLoop->set(pGameLoopManager);
  pMainGameLoop->m_iDemo = 0;
  pSonotaGameLoop = new SonotaGameLoop;
  pSonotaGameLoop->set(pGameLoopManager);
  // Both sub-loops are registered by now, and the game begins in the idle one; "main" is the mode
  // that deleteSubLoops and finish take as a running play.
  pGameLoopManager->setMode("sonota");

  if (g_pCoin != nullptr) {
    g_pCoin->setDispCoinOnly();
    g_pCoin->setCoinCheckOFF();
    g_pCoin->setStartCheckON();
  }
  if (g_pCbord != nullptr) g_pCbord->setLEDPat();
  new_CollisionManager();

  // Set last, so that route selection starts with the objects above in place.
  g_GameMode = 1;
}

void usrGameLoop::deleteSubLoops() {
  // A play still running is taken down before its loop goes.
  if (pGameLoopManager != nullptr && pGameLoopManager->checkMode("main")) playOff();
  deleteGlobal(pMainGameLoop);
  deleteGlobal(pSonotaGameLoop);
  // The manager is finished only after both sub-loops are deleted. The null test covers a first
  // init, when there is no manager yet.
  if (pGameLoopManager != nullptr) pGameLoopManager->finish();
  deleteGlobal(pGameLoopManager);
}

void usrGameLoop::finish() {
  // A game left during play takes the play down first, so that its objects
  // leave the collision grids before the grids go.
  if (pGameLoopManager != nullptr && pGameLoopManager->checkMode("main")) playOff();
  delete_CollisionManager();
  deleteGlobal(g_pScoreManager);
  deleteSubLoops();
  // Every task of the play dies with the task manager, the collision world
  // a finished play made anew too.
  _acpLoop::finish();
}

void usrGameLoop::toCloseInit() {
  test_request_bgm("", -1, 0, 1);
  test_request_omq("", 0);
  test_stop_osq_all();
  vrbAudio_stop_all();
  setSoundEffectPriset(-1, 0.0f);
  // Slot 0 is a usable slot, so the test is >= 0 and -1 stands for none. Resetting the slot
  // afterwards keeps a second call from freeing it again.
  if (g_pFenwirth != nullptr && m_iGameOverSlot >= 0) g_pFenwirth->del(m_iGameOverSlot);
  m_iGameOverSlot = -1;
  g_bStageScorePause = false;
}

void usrGameLoop::acpLoopRefresh() {
  // The qualified calls run only the base class's versions, so the score manager, the sub-loops
  // and the stage numbers are left as they are.
  _acpLoop::finish();
  _acpLoop::init();
}

void usrGameLoop::deleteScreens() {
  deleteGlobal(pStageSelect);
  deleteGlobal(pResultStage);
  deleteGlobal(pScoreOver);
  deleteGlobal(g_pRank);
  deleteGlobal(pEnding);
}

void usrGameLoop::toShutdown() {
  test_request_bgm("", -1, 0, 1);
  test_request_omq("", 0);
  if (g_pFNScene != nullptr) g_pFNScene->game_off();
  if (g_pLoadRequest != nullptr) g_pLoadRequest->game_off();
  deleteScreens();
  finish();
}

// Any non-zero state counts, so this stays true at 2, after the game-over request, as well as at
// 1.
bool usrGameLoop::isSafeGuard() const { return g_iSystemSafety != 0; }

void usrGameLoop::setSafeGuard() { g_iSystemSafety = 1; }

void usrGameLoop::clearSafeGuard(int value) {
  messageOff();
  g_iSystemSafety = value;
}

int usrGameLoop::IsRankIn() const {
  if (g_pBackup == nullptr || g_pScoreManager == nullptr) return -1;
  // The two-player flag stays set once both players have taken part, so such a game is still
  // looked up as a two-player one if a single player finishes it.
  return g_pBackup->getRankIn(g_GameParam.m_bTwoPlayerGame != 0, g_pScoreManager->m_iGrandTotal);
}
