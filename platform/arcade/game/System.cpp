/*
 * Runs the game's system services as static functions over shared globals. initialize brings up
 * the arcade manager and then the JVS interface; getCreditUpdate later copies the credit
 * configuration and records into g_CreditConfig and g_CreditData, and the cost and service getters
 * answer from that copy, while credit checks go to the credit library. Board checks record a code
 * in slError_, which setError_seq and a per-frame errorSeq then show on the way to shutdown. The
 * setGame functions keep each player's status, which selects the start or continue cost in the
 * credit checks.
 */
#include "platform/arcade/game/System.h"

#include <cstdio>
#include <cstring>

#include "engine/runtime/System.h"
#include "game/presentation/Shader.h"
#include "game/shell/GameState.h"
#include "game/shell/debug/Console.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/game/Coin.h"
#include "platform/arcade/game/Message.h"
#include "platform/arcade/game/SysDisplay.h"
#include "platform/arcade/input/InterfaceJvs.h"
#include "platform/arcade/manager/ArcadeManager.h"

using arcade::_sArcadeManager;
using ov::_sSystem;

int g_iScreenMode = 0;
int g_SystemRegion = 0;
u8 g_VrbRegion = 0;
AM_CREDIT_CONFIG g_CreditConfig = {};
AM_CREDIT_RECORD g_CreditData[AM_CREDIT_PLAYER_MAX] = {};
bool bNeedOverwriteCreditConfig = false;
char str_dummy[16] = {};
u8 dummy_sound_que[acpSystem::kSoundQueue] = {};
// Index of the newest code in dummy_sound_que, not a count: 0 means one code is held.
int dummy_sound_que_pos = -1;

acpSystem::AcpData acpSystem::acpdata = {};
int acpSystem::slError_ = 0;
bool acpSystem::bError_seq_ = false;
// Step of errorSeq: 0 stops the game's output, 1 shows the text and waits, 2 and 3 each pass a
// frame, 4 is finished.
int acpSystem::slError_Mode = 0;

namespace {

// Screen modes by window width: the 4:3 windows; any other width, the
// cabinet's 2048-wide window among them, is the wide screen, mode 0.
struct ScreenMode {
  u32 width;
  int mode;
};
constexpr ScreenMode kScreenModes[] = {{640, 2}, {800, 1}};

// The game region of a platform region; any other is 0.
constexpr u8 kGameRegion[] = {1, 2, 3};

// The node and chute distribution: node 1, chute i to player i.
constexpr int kDistribution = 0x20;

// Node fitness for the game: analog input of more than 3 channels (two guns)
// and switch input for more than one player.
constexpr u8 kMinAnalogChannels = 4;
constexpr u8 kMinPlayers = 2;

// The creditMax of the game's configuration by platform region.
u8 gameCreditMax(int region) { return region == 1 || region == 2 ? 24 : 9; }

// The error screen: the error's name and description, by slError_.
struct ErrorText {
  int error;
  const char* name;
  const char* description;
};
constexpr ErrorText kErrorTexts[] = {
    {acpSystem::ERROR_NO_JVS, "Error 11", "JVS I/O board is not connected to main board."},
    {acpSystem::ERROR_JVS_UNFIT, "Error 12", "JVS I/O board does not fulfill the game spec."},
};
constexpr f32 kErrorTextX = 400.0f;
constexpr f32 kErrorNameY = 300.0f;
constexpr f32 kErrorDescriptionY = 320.0f;

// The switches that leave the error screen: the test switch and the first
// push switch of port 1.
constexpr unsigned long kErrorLeaveSwitches = 0x1 | 0x2;
// The ride board's LED override while the error shows (error stop), and
// after it (all off).
constexpr u8 kLedErrorStop = 4;
constexpr u8 kLedAllOff = 255;
// The shutdown state that ends the engine.
constexpr int kShutdownEnd = 3;

// Without a backup object this is false, so credits are then required.
bool ticketOperation() { return g_pBackup != nullptr && g_pBackup->getEEPROM_operation_type_ticket(); }

}  // namespace

bool acpSystem::validPlayer(int player) { return player >= 0 && player < kPlayers; }

// A later code replaces an earlier one. In test mode slError_ keeps whatever it held.
void acpSystem::setError(int code) {
  if (!g_bTestMode) slError_ = code;
}

void acpSystem::initialize() {
  acpdata = {};
  g_iScreenMode = 0;
  for (const ScreenMode& m : kScreenModes) {
    if (m.width == _sSystem::ulWindowSizeX) g_iScreenMode = m.mode;
  }
  const char* commandLine = _sSystem::getCommandLine();
  // The whole command line must equal "-t"; further arguments leave test mode as it was. This
  // comes before the node check below, because setError reads g_bTestMode.
  if (commandLine != nullptr && std::strcmp(commandLine, "-t") == 0) g_bTestMode = true;

  _sArcadeManager::initialize();
  _sInterfaceJvsManager::_bUseCredit = true;
  _sInterfaceJvs::initialize();

  std::memset(&g_CreditConfig, 0, sizeof g_CreditConfig);
  std::memset(g_CreditData, 0, sizeof g_CreditData);
  // Read only after the arcade manager's initialize. The configuration is not written here;
  // checkCreditConfig acts on the flag later.
  bNeedOverwriteCreditConfig = !_sArcadeManager::_isValidCreditConfig;
  g_SystemRegion = _sArcadeManager::_arcadeContext.sysStatic.region;

  if (g_bJVSConnect) {
    // Any count but one lands in the else branch, zero included; for zero nodes checkIOBoardInit
    // and checkIOBoard replace the code with ERROR_NO_JVS.
    if (_sInterfaceJvsManager::_nDetectNodes == 1) {
      amCreditSetDistribution(kDistribution, 0);
    } else {
      setError(ERROR_JVS_UNFIT);
    }
  }
  // The sizeof is the number of entries only because kGameRegion holds bytes. Platform region 2
  // gives 3; region 3 or a negative one gives 0.
  g_VrbRegion = g_SystemRegion >= 0 && g_SystemRegion < static_cast<int>(sizeof kGameRegion)
                    ? kGameRegion[g_SystemRegion]
                    : 0;
}

void acpSystem::terminate() {
  _sInterfaceJvs::terminate();
  // Must precede the arcade manager's own terminate, which ends the manager this call uses.
  _sArcadeManager::prepareJumpToTestMode();
  _sArcadeManager::terminate();
}

void acpSystem::checkIOBoardInit() {
  if (!g_bJVSConnect) return;
  const int nodes = _sInterfaceJvsManager::_nDetectNodes;
  if (nodes == 0) {
    setError(ERROR_NO_JVS);
    return;
  }
  const JvsNodeEntry* node = _sInterfaceJvsManager::getNodeInfo(0);
  // The null test stands before the field reads so that short-circuiting protects them. With two
  // nodes the first comparison already fails, whatever node 0 offers.
  const bool fit = nodes == 1 && node != nullptr && node->analog.present &&
                   node->analog.channels >= kMinAnalogChannels && node->sw.present &&
                   node->sw.players >= kMinPlayers && node->sw.switches >= 1;
  if (!fit) setError(ERROR_JVS_UNFIT);
}

void acpSystem::execute() { checkIOBoard(); }

void acpSystem::checkIOBoard() {
  // errorSeq looks slError_ up on each frame, so a new code during the sequence would change the
  // text shown. The flag also stays set after errorSeq clears slError_, which keeps the error from
  // being raised again during shutdown.
  if (bError_seq_) return;
  if (g_pCbord != nullptr && g_pCbord->m_iErrorCode != 0) return;
  if (g_bJVSConnect && _sInterfaceJvsManager::_nDetectNodes == 0) setError(ERROR_NO_JVS);
}

void acpSystem::setError_seq() {
  bError_seq_ = true;
  _sInterfaceJvsManager::_bUseCredit = false;
}

// Call once per frame. If the switch triggers on frame N, step 2 runs on N+1 and step 3 returns
// true on N+2; later calls return false, so the caller must act on that one result.
bool acpSystem::errorSeq() {
  switch (slError_Mode) {
    case 0:
      if (g_pShader != nullptr) {
        g_pShader->setFrameClear(true);
        g_pShader->setFlipDrawMode(true);
      }
      if (g_pCoin != nullptr) g_pCoin->OffAllAll();
      if (g_pMessage != nullptr) g_pMessage->delMsg();
      if (g_pCbord != nullptr) {
        g_pCbord->m_uLedOverride = kLedErrorStop;
        g_pCbord->m_uRequest = CBORD_REQ_ERROR_STOP;
      }
      slError_Mode = 1;
      return false;
    case 1: {
      // The queue holds text for the next draw only, so both lines are queued again on each
      // waiting frame. A code absent from the table shows no text, but the switches still end the
      // wait.
      for (const ErrorText& e : kErrorTexts) {
        if (e.error != slError_) continue;
        gsysTextEntry text;
        text.x = kErrorTextX;
        text.y = kErrorNameY;
        text.text = e.name;
        gsysGetDisplay().putText(text);
        text.y = kErrorDescriptionY;
        text.text = e.description;
        gsysGetDisplay().putText(text);
      }
      if (!_sInterfaceJvs::checkTrgOn(1, kErrorLeaveSwitches)) return false;
      if (g_pCbord != nullptr) {
        g_pCbord->m_uRequest = CBORD_REQ_TEST_STOPPED;
        g_pCbord->resetSendParam();
        g_pCbord->m_uLedOverride = kLedAllOff;
      }
      _sArcadeManager::touchFile(acpBackup::kTesthaltFile);
      slError_Mode = 2;
      return false;
    }
    case 2:
      slError_Mode = 3;
      return false;
    case 3:
      g_iSystemShutdown = kShutdownEnd;
      g_bTestMode = false;
      slError_ = 0;
      slError_Mode = 4;
      return true;
    default:
      return false;
  }
}

// Edits g_CreditConfig in place, so the bytes not assigned here go to the arcade manager as the
// copy held them: zero after initialize, or the values of the last getCreditUpdate.
void acpSystem::writeGameCreditConfig() {
  // Column: the byte's value; bytes 5 (reserved) and 20-31 keep theirs.
  AM_CREDIT_CONFIG& c = g_CreditConfig;
  c.creditMax = gameCreditMax(g_SystemRegion);
  c.serviceMax = 9;
  c.playerNum = 2;
  c.individual = 0;
  c.serviceType = 0;
  c.option = 1;
  c.freePlay = 0;
  c.coinRate[0] = 1;
  c.coinRate[1] = 5;
  c.bonusCoin = 0;
  c.coinsPerCredit = 5;
  // Every cost is 1, the continue cost (entry 1) as well: a 0 there is
  // outside the credit module's range and would make it refuse the whole
  // configuration.
  for (u8& cost : c.cost) cost = 1;
  // After a refusal the copy still holds the rejected values; both callers run getCreditUpdate
  // next, which puts the arcade context's configuration back.
  if (!_sArcadeManager::setCreditConfig(&g_CreditConfig)) {
    g_dbgConsole.errPrintf("[acpSystem] the game's credit configuration was not installed.\n");
  }
  amCreditSetDistribution(kDistribution, 0);
}

// The flag is not cleared here, so another call while it is set installs the configuration again.
void acpSystem::checkCreditConfig() {
  if (bNeedOverwriteCreditConfig) writeGameCreditConfig();
  getCreditUpdate();
}

void acpSystem::setCreditInitData() {
  writeGameCreditConfig();
  getCreditUpdate();
}

// Replaces the whole copy, including costs changed through the setCredit...Cost functions.
void acpSystem::getCreditUpdate() {
  const arcade::ArcadeContext& ctx = _sArcadeManager::_arcadeContext;
  g_CreditConfig = ctx.credit.config;
  std::memcpy(g_CreditData, ctx.backup.credit, sizeof g_CreditData);
}

// These three change only the game's copy, not the installed configuration, so getCreditToStart
// shows the new cost while the credit library is not told. The value is cut to a byte: 256 becomes
// 0.
void acpSystem::setCreditStartCost(int cost) { g_CreditConfig.cost[0] = static_cast<u8>(cost); }
void acpSystem::setCreditContinueCost(int cost) { g_CreditConfig.cost[1] = static_cast<u8>(cost); }
void acpSystem::setCreditPlayer2Cost(int cost) { g_CreditConfig.cost[2] = static_cast<u8>(cost); }

// Changes the status alone; inPlay is raised by setGameContinue and cleared by setGameOver and
// setGameEnd.
void acpSystem::setGameStart(int player) {
  if (validPlayer(player)) acpdata.status[player] = ACP_PLAYER_PLAYING;
}

void acpSystem::setGameContinue(int player) {
  if (!validPlayer(player)) return;
  acpdata.status[player] = ACP_PLAYER_CONTINUE;
  acpdata.inPlay[player] = 1;
}

void acpSystem::setGameOver(int player) {
  if (!validPlayer(player)) return;
  acpdata.status[player] = ACP_PLAYER_GAME_OVER;
  acpdata.inPlay[player] = 0;
}

void acpSystem::setGameEnd(int player) {
  if (!validPlayer(player)) return;
  acpdata.status[player] = ACP_PLAYER_NONE;
  acpdata.inPlay[player] = 0;
}

// An index out of range gives 0, which equals ACP_PLAYER_NONE, so the result alone cannot tell the
// two apart.
int acpSystem::getPlayerStatus(int player) { return validPlayer(player) ? acpdata.status[player] : 0; }

int acpSystem::getPlayerGamePlay(int player) { return validPlayer(player) ? acpdata.inPlay[player] : 0; }

// A true result may have spent credits, so call it once per start request and use
// checkCreditStatus for polling. Ticket operation is tested first, and short-circuiting then
// leaves the credits untouched. The status does not change here; the caller grants the start with
// setGameStart.
bool acpSystem::checkCreditStart(int player) {
  switch (getPlayerStatus(player)) {
    case ACP_PLAYER_NONE:
    case ACP_PLAYER_GAME_OVER:
      return ticketOperation() || amCreditIsEnough(player, 0) != 0;
    case ACP_PLAYER_CONTINUE:
      return ticketOperation() || amCreditIsEnough(player, 1) != 0;
    default:
      return false;
  }
}

// Takes no account of ticket operation: the credit library's answer is returned in that mode too.
int acpSystem::checkCreditStatus(int player) {
  switch (getPlayerStatus(player)) {
    case ACP_PLAYER_PLAYING:
      return -1;
    case ACP_PLAYER_NONE:
    case ACP_PLAYER_GAME_OVER:
      return amCreditGetStatus(player, 0);
    case ACP_PLAYER_CONTINUE:
      return amCreditGetStatus(player, 1);
    default:
      return 0;
  }
}

int acpSystem::getRegion() { return g_VrbRegion; }
int acpSystem::getChuteType() { return g_CreditConfig.individual; }
int acpSystem::getServiceType() { return g_CreditConfig.serviceType; }
bool acpSystem::isFreePlay() { return g_CreditConfig.freePlay == 1 || ticketOperation(); }
int acpSystem::getCreditCostToStart() { return g_CreditConfig.cost[0]; }

// The text lives in the shared str_dummy and is overwritten by the next call. The cost is a byte,
// so at most three digits and the terminator are written.
const char* acpSystem::getCreditToStart() {
  std::snprintf(str_dummy, sizeof str_dummy, "%d", getCreditCostToStart());
  return str_dummy;
}

const char* acpSystem::getCreditString(int player) { return amCreditGetCreditString(player); }
int acpSystem::getCreditSound() { return amCreditGetSound(); }

void acpSystem::acCreditSetSound(int code) {
  // The position stops at 15, so a 17th push without a pop replaces the 16th code. Codes are kept
  // as bytes.
  if (dummy_sound_que_pos < kSoundQueue - 1) dummy_sound_que_pos += 1;
  dummy_sound_que[dummy_sound_que_pos] = static_cast<u8>(code);
}

int acpSystem::acCreditGetSound() {
  if (dummy_sound_que_pos < 0) return 0;
  // Reads the top before lowering the position: after pushing 5 and then 7, the calls return 7, 5
  // and then 0. A pushed 0 looks the same as an empty stack.
  return dummy_sound_que[dummy_sound_que_pos--];
}
