/*
 * Handles coin sounds, player starts and the credit display, once per frame through exec. First
 * check plays the queued sounds, runs the countdown that keeps credits on view and turns start
 * inputs into requests; the display half then hides its items and shows what the blink phase,
 * countdown and display mode call for. The member flag separates in-game from attract handling:
 * starts made before it is set collect in m_uStartReq, and setIngame hands them to the players.
 * On-screen text lives in this object's buffers, so del2D has to detach it before the object goes.
 */
#include "platform/arcade/game/Coin.h"

#include <cstdio>

#include "audio/frontend/vrb_sound.h"
#include "engine/math/Random.h"
#include "game/player/Player.h"
#include "game/screens/AdvLoop.h"
#include "game/screens/GameParam.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/debug/DebugContext.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/game/Message.h"
#include "platform/arcade/game/SysDisplay.h"
#include "platform/arcade/game/System.h"
#include "platform/arcade/input/Interface.h"
#include "platform/arcade/input/InterfaceJvs.h"

gsysCoin* g_pCoin = nullptr;

namespace {

// Layout numbers in the system layout file, by kind and instance.
constexpr int kLayoutNo[gsysCoin::kKinds][gsysCoin::kInstances] = {
    {0, 1, 2},    {3, 4, 5},    {6, 7, 8},    {9, 10, 11},
    {12, 13, 14}, {15, 16, 17}, {18, 19, 20}, {27, 27, 27},
};

// Inputs. The start button of the JVS board, the debug keyboard's start key,
// and the join press: a gun trigger's switch bit on the board, a key under
// keyboard play.
constexpr unsigned long kJvsStart = 0x80000000UL;
constexpr unsigned long kJvsJoin = 0x2000000UL;
constexpr unsigned long kKeyStart = 0x1000000UL;
constexpr unsigned long kKeyAttractStart = 0x20UL;
constexpr unsigned long kKeyJoin = 0x80000UL;
constexpr unsigned long kJvsPort[2] = {1, 2};
constexpr unsigned long kKeyJoinPort[2] = {2, 4};

// Automatic play: one draw in this many starts a player.
constexpr u32 kAutoStartOutOfGame = 3000;
// A draw hits when its remainder is 1, so with one check per frame a player joins after 700 frames
// on average.
constexpr u32 kAutoJoinInGame = 700;

constexpr int kCreditToStartEntry = 17;  // the credits-to-start text entry

// The text entry of a kind's instance; -1 for kinds without text.
int textEntry(gsysCoin::Kind kind, int instance) {
  // Instances 0-2 give entries 7, 9 and 11 for the coin text and 1, 3 and 5 for the credit text.
  // The credits-to-start instances all share entry 17.
  switch (kind) {
    case gsysCoin::KIND_COIN:
      return 2 * instance + 7;
    case gsysCoin::KIND_CREDIT:
      return 2 * instance + 1;
    case gsysCoin::KIND_CREDIT_TO_START:
      return kCreditToStartEntry;
    default:
      return -1;
  }
}

bool validInstance(int i) { return i >= 0 && i < gsysCoin::kInstances; }

acpPlayer* player(int p) { return p == 0 ? g_pPlayer1 : g_pPlayer2; }

// The player's play state, -1 without a player.
int playerState(int p) {
  const acpPlayer* pl = player(p);
  return pl != nullptr ? pl->status : -1;
}

// Out of play or waiting to continue: a start joins, and the lamp may show.
bool outOrWaiting(int p) {
  const int s = playerState(p);
  return s == acpPlayer::STATUS_OUT || s == acpPlayer::STATUS_CONTINUE;
}

bool ticketOperationCoin() { return g_pBackup != nullptr && g_pBackup->getEEPROM_operation_type_ticket(); }

// The global has the opposite sense: false means automatic play.
bool automaticPlay() { return !g_bNotAutoPlayCheck; }

void wakeAttract() {
  if (pAdvLoop != nullptr) pAdvLoop->m_bTitleAfterCoinReq = true;
}

}  // namespace

gsysCoin::gsysCoin() {
  // -1 marks an item that does not exist; getId passes it on, and On, Off and setText then do
  // nothing.
  for (auto& kind : m_id) {
    for (int& id : kind) id = -1;
  }
  acpSystem::getCreditUpdate();
  init2D();
}

gsysCoin::~gsysCoin() { del2D(); }

void gsysCoin::init2D() {
  gsysDisplay& d = gsysGetDisplay();
  const int data = d.getDataNo(g_iScreenMode == 0 ? "ok_system.fnr" : "ok_43_system.fnr");
  for (int k = 0; k < kKinds; ++k) {
    for (int i = 0; i < kInstances; ++i) {
      const int id = d.set(data, 0, kLayoutNo[k][i]);
      // A failed item is stored as -1 and left out; the remaining items are still set up.
      m_id[k][i] = id < 0 ? -1 : id;
      if (id < 0) continue;
      d.setVisible(id, false);
      if (textEntry(static_cast<Kind>(k), i) >= 0) d.attachText(id);
    }
  }
}

void gsysCoin::del2D() {
  gsysDisplay& d = gsysGetDisplay();
  for (int k = 0; k < kKinds; ++k) {
    for (int i = 0; i < kInstances; ++i) {
      int& id = m_id[k][i];
      // The text entries would point into this object's buffers.
      const int entry = textEntry(static_cast<Kind>(k), i);
      if (id >= 0 && entry >= 0) d.setTextEntry(entry, nullptr);
      d.del(id);
      id = -1;
    }
  }
}

int gsysCoin::getId(Kind kind, int instance) const {
  return kind >= 0 && kind < kKinds && validInstance(instance) ? m_id[kind][instance] : -1;
}

void gsysCoin::On(Kind kind, int instance) {
  const int id = getId(kind, instance);
  if (id >= 0) gsysGetDisplay().setVisible(id, true);
}

void gsysCoin::Off(Kind kind, int instance) {
  const int id = getId(kind, instance);
  if (id >= 0) gsysGetDisplay().setVisible(id, false);
}

void gsysCoin::OnWait(int i) {
  // Only records the wish; DispIngameCredit shows the item during the blink phase 1.
  if (validInstance(i)) m_bWait[i] = 1;
}

void gsysCoin::OffWait(int i) {
  if (!validInstance(i)) return;
  m_bWait[i] = 0;
  // Hidden here at once, because the per-frame OffAll leaves KIND_WAIT alone.
  Off(KIND_WAIT, i);
}

void gsysCoin::setText(Kind kind, int instance, char* buffer, const char* text) {
  const int id = getId(kind, instance);
  if (id < 0) return;
  // Longer text is cut to kTextSize - 1 characters, and null becomes an empty text. The display
  // entry keeps pointing at this buffer, so it has to be a member and not a local array.
  std::snprintf(buffer, kTextSize, "%s", text != nullptr ? text : "");
  gsysGetDisplay().setTextEntry(textEntry(kind, instance), buffer);
}

void gsysCoin::setCoinValue(int i, const char* text) {
  if (validInstance(i)) setText(KIND_COIN, i, m_strCoin[i], text);
}

void gsysCoin::setCreditValue(int i, const char* text) {
  if (validInstance(i)) setText(KIND_CREDIT, i, m_strCredit[i], text);
}

void gsysCoin::setCreditToStartValue(int i, const char* text) {
  // One buffer serves all instances, in step with their shared text entry, so the last call
  // decides the text.
  if (validInstance(i)) setText(KIND_CREDIT_TO_START, i, m_strCreditToStart, text);
}

void gsysCoin::OffAll() {
  for (int k = 0; k < kKinds; ++k) {
    if (k == KIND_WAIT) continue;
    for (int i = 0; i < kInstances; ++i) Off(static_cast<Kind>(k), i);
  }
}

void gsysCoin::OffAllAll() {
  for (int k = 0; k < kKinds; ++k) {
    for (int i = 0; i < kInstances; ++i) Off(static_cast<Kind>(k), i);
  }
}

void gsysCoin::Restart2D() {
  gsysDisplay& d = gsysGetDisplay();
  for (const auto& kind : m_id) {
    for (int id : kind) {
      if (id >= 0) d.restart(id);
    }
  }
  if (g_pMessage != nullptr) g_pMessage->Restart2D();
}

// Ticket operation turns the display off whichever mode is asked for. Without backup data it
// counts as not set.
void gsysCoin::setDispON() { m_iDisp = ticketOperationCoin() ? DISP_OFF : DISP_FULL; }

void gsysCoin::setDispCoinOnly() { m_iDisp = ticketOperationCoin() ? DISP_OFF : DISP_CREDIT_ONLY; }

void gsysCoin::setIngame() {
  flag = true;
  for (int p = 0; p < 2; ++p) {
    // Player 1 has the bit REQ_PLAYER1 and player 2 the next one up. The whole word is cleared
    // afterwards, so an attract request or one for an absent player is dropped too.
    if ((m_uStartReq & (REQ_PLAYER1 << p)) != 0 && player(p) != nullptr) player(p)->setStartReq();
  }
  m_uStartReq = 0;
}

void gsysCoin::exec() {
  m_iFrame += 1;
  if (m_iFrame % kBlinkFrames == 0) m_iBlink ^= 1;
  check();
  // Hiding comes first, so the display functions below only need to switch on what this frame
  // shows.
  OffAll();
  const bool startWait = pAdvLoop != nullptr && pAdvLoop->checkGameStartWait();
  const bool rideReturn = g_pCbord != nullptr && g_pCbord->m_iProcessMode == 2;
  if (startWait || rideReturn || flag) {
    DispIngameCredit();
  } else {
    DispCreditAdvertise();
  }
}

void gsysCoin::check() {
  m_bCoin = false;
  if (!acpSystem::isFreePlay()) {
    // Empties the queue in one frame: the loop step fetches the next code, also after continue,
    // until 0 comes. Codes other than 1 and 2 are consumed without a sound or a new countdown.
    for (int code = acpSystem::getCreditSound(); code != 0; code = acpSystem::getCreditSound()) {
      if (code == 1) {
        request_system_sound_coin();
      } else if (code == 2) {
        request_system_sound_credit();
      } else {
        continue;
      }
      m_bCoin = true;
      m_iCountdown = kCountdown;
    }
  }
  if (g_pBackup != nullptr && g_pBackup->check_updateCredit_freeplay()) g_pBackup->updateBackup_sram_data();
  if (m_iCoinCheck != 0 && m_bCoin && !bEvasin && !flag) wakeAttract();
  if (m_iCountdown > 0) m_iCountdown -= 1;
  // Coin sounds, the backup save and the countdown have already run, so a zero m_iStartCheck
  // blocks starts only.
  if (m_iStartCheck == 0) return;

  if (automaticPlay()) {
    m_iCountdown = kCountdown;
    if (!bEvasin && !flag) wakeAttract();
  }
  // checkAttractStart stands last because it can take credits: the other conditions must hold
  // before it is called.
  if (!flag && pAdvLoop != nullptr && pAdvLoop->m_bBoardingReady && checkAttractStart()) {
    m_uStartReq |= REQ_ATTRACT;
  }
  for (int p = 0; p < 2; ++p) {
    const int status = acpSystem::getPlayerStatus(p);
    if (status != ACP_PLAYER_NONE && status != ACP_PLAYER_CONTINUE) continue;
    if (checkPlayerStart(p)) startPlayer(p);
  }
}

bool gsysCoin::checkAttractStart() const {
  if (g_ctxDebug.m_bKeyboardPlay) {
    return _sInterface::checkTrgOn(2, kKeyAttractStart) || _sInterface::checkTrgOn(1, kKeyStart);
  }
  if (acpSystem::isFreePlay()) {
    // In free play the START key works beside the board's button; with credits only the button
    // does.
    return _sInterfaceJvs::checkTrgOn(1, kJvsStart) || _sInterface::checkTrgOn(1, kKeyStart);
  }
  // The credit check takes the start cost: only for a press.
  return _sInterfaceJvs::checkTrgOn(1, kJvsStart) && acpSystem::checkCreditStart(0);
}

bool gsysCoin::checkPlayerStart(int p) const {
  // During a game a press joins only a player who is out, not one at the continue stage. Before
  // the game presses are not read here, and only the random draw below can return true.
  if (flag && playerState(p) == acpPlayer::STATUS_OUT) {
    const bool press = g_ctxDebug.m_bKeyboardPlay ? _sInterface::checkTrgOn(kKeyJoinPort[p], kKeyJoin)
                                                  : _sInterfaceJvs::checkTrgOn(kJvsPort[p], kJvsJoin);
    if (press) return true;
  }
  if (g_ctxDebug.m_bCoinDebug || automaticPlay()) {
    if (!flag) return ov::_sRandom::getRandMT_U32() % kAutoStartOutOfGame == 1;
    if (outOrWaiting(p)) return ov::_sRandom::getRandMT_U32() % kAutoJoinInGame == 1;
  }
  return false;
}

// The countdown, lamp, credit update and backup save come before the in-game test, so they also
// happen for a player who then cannot join. That player gets no setGameStart and no play counter
// reset.
void gsysCoin::startPlayer(int p) {
  m_iCountdown = 0;
  setJvsOutputOff(kStartLamp[p]);
  acpSystem::getCreditUpdate();
  if (g_pBackup != nullptr) {
    g_pBackup->set_updateCredit();
    g_pBackup->updateBackup_sram_data();
  }
  if (flag) {
    if (!outOrWaiting(p)) return;
    acpSystem::setGameStart(p);
    if (player(p) != nullptr) player(p)->setStartReq();
  } else {
    acpSystem::setGameStart(p);
    m_uStartReq |= REQ_PLAYER1 << p;
  }
  g_GameParam.PlayCounterReset(p);
}

void gsysCoin::showCreditStatus(int instance, int status) {
  switch (status) {
    case 0:
      On(KIND_INSERT, instance);
      break;
    case 1:
      On(KIND_INSERT_MORE, instance);
      break;
    case 2:
      On(KIND_PRESS_START, instance);
      break;
    default:
      break;
  }
}

void gsysCoin::showCredit(int instance, const char* text, bool cost) {
  // A null text stands for free play, so neither a credit count nor a start cost is shown.
  if (text == nullptr) {
    On(KIND_FREE_PLAY, instance);
    return;
  }
  On(KIND_CREDIT, instance);
  setCreditValue(instance, text);
  if (cost) {
    On(KIND_CREDIT_TO_START, instance);
    setCreditToStartValue(instance, acpSystem::getCreditToStart());
  }
}

void gsysCoin::DispIngameCredit() {
  const bool common = acpSystem::getChuteType() == 0;
  for (int p = 0; p < 2; ++p) {
    if (m_iBlink != 0) {
      // With separate chutes the countdown holds the prompts back, as the credit text then uses
      // the same player instance. With a common chute that text sits at COMMON, and both can show.
      if (m_iDisp > 0 && (common || m_iCountdown == 0)) {
        if (m_bWait[p] != 0) On(KIND_WAIT, p);
        if (acpSystem::getPlayerStatus(p) != ACP_PLAYER_GAME_OVER) {
          const int status = acpSystem::checkCreditStatus(p);
          showCreditStatus(p, status);
          // The lamp needs enough credit and a player who can join; the other blink phase turns it
          // off again, which makes it flash.
          if (status == 2 && outOrWaiting(p)) setJvsOutputOn(kStartLamp[p]);
        }
      }
    } else {
      Off(KIND_WAIT, p);
      if (outOrWaiting(p)) setJvsOutputOff(kStartLamp[p]);
    }
  }
  if (m_iDisp == DISP_OFF) return;
  auto visible = [&](bool playing) {
    // A running countdown shows credits in both blink phases and even for someone who is playing.
    // Without it, DISP_CREDIT_ONLY shows none here.
    if (m_iCountdown > 0) return true;
    return m_iDisp == DISP_FULL && m_iBlink == 0 && !playing;
  };
  auto playing = [](int p) { return acpSystem::getPlayerStatus(p) == ACP_PLAYER_PLAYING; };
  if (common) {
    // The shared credit gives way only when both players are playing.
    if (visible(playing(0) && playing(1))) showCredit(COMMON, acpSystem::getCreditString(0), false);
    return;
  }
  for (int p = 0; p < 2; ++p) {
    if (visible(playing(p))) showCredit(p, acpSystem::getCreditString(p), false);
  }
}

void gsysCoin::DispCreditAdvertise() {
  const bool cost = acpSystem::getCreditCostToStart() >= 2;
  if (acpSystem::getChuteType() != 0) {
    for (int p = 0; p < 2; ++p) Off(KIND_WAIT, p);
    Off(KIND_WAIT, COMMON);
    for (int p = 0; p < 2; ++p) {
      // A running countdown forces the credit branch in both phases, which also keeps the lamp off
      // until it ends.
      if (m_iBlink != 0 && m_iCountdown == 0) {
        if (m_iDisp > 0) {
          const int status = acpSystem::checkCreditStatus(p);
          showCreditStatus(p, status);
          if (status == 2) setJvsOutputOn(kStartLamp[p]);
        }
      } else {
        setJvsOutputOff(kStartLamp[p]);
        if (m_iDisp >= 0) showCredit(p, acpSystem::getCreditString(p), cost);
      }
    }
    return;
  }
  // Only the common chute depends on these conditions. Returning here leaves the wait items and
  // the lamps as they were.
  if (pAdvLoop == nullptr || !pAdvLoop->m_bCreditDisplay || g_IDRating != -1) return;
  for (int i = 0; i < kInstances; ++i) Off(KIND_WAIT, i);
  // With a common chute the status of player 0 decides for both players, so one combined mask
  // switches their lamps together.
  const u8 bothLamps = kStartLamp[0] | kStartLamp[1];
  if (m_iBlink != 0 && m_iCountdown == 0) {
    if (m_iDisp > 0) {
      const int status = acpSystem::checkCreditStatus(0);
      showCreditStatus(COMMON, status);
      if (status == 2) setJvsOutputOn(bothLamps);
    }
  } else {
    setJvsOutputOff(bothLamps);
    if (m_iDisp >= 0) showCredit(COMMON, acpSystem::getCreditString(0), cost);
  }
}
