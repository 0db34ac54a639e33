/*
 * Brings the ride to its start position after power-up, and again after a game over or a stop, as
 * a frame-driven state machine. Each frame exec first turns a pending system error or shutdown
 * into a state; step then compares the board's reported status with the one its state waits for,
 * writes a request code into g_pCbord, and posts messages and text lines for the operator. A
 * completed sequence leaves through gotoAdvLoop. Outside callers enter through switchToCbord,
 * which leaves an entry state that init uses once. The board, coin, shader and message objects may
 * be null, and the code then goes on without them.
 */
#include "platform/arcade/game/CbordLoop.h"

#include <cstdio>

#include "game/presentation/Shader.h"
#include "game/screens/AdvLoop.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameState.h"
#include "game/shell/TopLoops.h"
#include "game/shell/debug/DebugContext.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/game/Coin.h"
#include "platform/arcade/game/Message.h"
#include "platform/arcade/game/MessageTexts.h"
#include "platform/arcade/game/SysDisplay.h"
#include "platform/arcade/game/System.h"
#include "platform/arcade/input/Interface.h"
#include "platform/arcade/input/InterfaceJvs.h"

namespace {

// The Prior key (the operator's INITIALIZE stand-in) and the F1 key (START)
// on port 1 of the engine input layer; START on the control tower.
constexpr unsigned long kKeyInitialize = 0x4000UL;
constexpr unsigned long kKeyStart = 0x1000000UL;
constexpr unsigned long kJvsTowerStart = 0x80000000UL;

constexpr u32 kWhite = 0xFFFFFFFF;
constexpr int kAlignCentred = 4;
constexpr int kAlignLineStart = 3;
constexpr int kPromptPriority = 255;

struct PromptLine {
  int x, y;
  u32 colour;
};
constexpr PromptLine kPromptLines[5] = {
    {0, 120, 0xFFFF4040}, {0, 150, 0xFFFF4040}, {0, 180, 0xFFFF4040},
    {0, 120, 0xFF40FF40}, {0, 180, 0xFF40FF40},
};

// One styled line on the text queue; the display copies the text bounded to
// its entry.
void putLine(int x, int y, u32 colour, int align, const char* text) {
  gsysTextEntry e;
  e.x = static_cast<f32>(x);
  e.y = static_cast<f32>(y);
  for (u32& c : e.colour) c = colour;
  e.styled = true;
  e.priority = kPromptPriority;
  e.align = align;
  e.text = text;
  gsysGetDisplay().putText(e);
}

void message(int kind, int index, int number = 0) {
  if (g_pMessage != nullptr) g_pMessage->setMsg(kind, index, number);
}

void flipDraw(bool on) {
  if (g_pShader != nullptr) g_pShader->setFlipDrawMode(on);
}

void frameClear() {
  if (g_pShader != nullptr) g_pShader->setFrameClear(true);
}

void recordHomeAngle(VRBCbord& b) {
  // A raw angle of 0 counts as no reading: it is stored here as it is, but the float angle falls
  // back to the default.
  b.m_uHomeAngle = b.m_status.angle;
  b.m_fHomeAngle = b.m_uHomeAngle != 0 ? b.m_uHomeAngle * VRBCbord::kAngleStep : VRBCbord::kDefaultHomeAngle;
}

void startLampOff(VRBCbord& b) {
  b.m_bStartLamp = false;
  b.m_bStartLampBlink = false;
}

// gotoCbordLoop (kind 0) and the returns 2, 3, 4.
void switchToCbord(int kind) {
  frameClear();
  if (pLoopManager != nullptr) pLoopManager->setMode("cbord");
  if (kind == 0) {
    if (g_pCoin != nullptr) {
      g_pCoin->setDispOFF();
      g_pCoin->setCoinCheckOFF();
      g_pCoin->setStartCheckOFF();
    }
    return;
  }
  if (pCbordLoop == nullptr) return;
  if (g_pCbord != nullptr) g_pCbord->setProcessMode(kind);
  // Indexed by kind: 2 gives state 6, 3 gives 11 and 4 gives 13. The -1 entries fill the places of
  // kinds that the range test below rejects.
  static constexpr int kEntry[5] = {-1, -1, usrCbordLoop::STATE_RETURN_GAME_OVER,
                                    usrCbordLoop::STATE_RETURN_EMERGENCY, usrCbordLoop::STATE_ERROR};
  if (kind >= 2 && kind <= 4) pCbordLoop->m_iEntryState = kEntry[kind];
}

// The comma expression stores switchToCbord in the shared switch table during static
// initialisation; the bool exists only to give that assignment a place to run.
[[maybe_unused]] const bool kSwitchFilled = (g_topLoopSwitches.cbord = switchToCbord, true);

}  // namespace

void usrCbordLoop::set(mtrLoopManager* manager) { _acpLoop::set(manager, "cbord", 0); }

void usrCbordLoop::init() {
  if (g_pCbord != nullptr) g_pCbord->m_uLedMode = 1;
  // With 6 stored by kind 2 the loop starts at state 6. The reset to -1 below makes that a
  // one-time choice, so the next init without a new return starts at the markers.
  m_iState = m_iEntryState > 1 ? m_iEntryState : STATE_MARKERS;
  m_iEntryState = -1;
  m_iFrameCounter = 0;
  _acpLoop::init();
}

void usrCbordLoop::finish() { _acpLoop::finish(); }

void usrCbordLoop::exec() {
  // Moving the flag from 1 to 2 makes the error state start once instead of in each frame. The
  // error is taken first; a shutdown requested at the same time waits for the next frame.
  if (g_iSystemErrorStop == 1) {
    m_iState = STATE_ERROR;
    if (pAdvLoop != nullptr) pAdvLoop->m_bCreditDisplay = false;
    if (g_pCbord != nullptr) g_pCbord->setProcessMode(0);
    g_iSystemErrorStop = 2;
  } else if (g_iSystemShutdown == 1 && (g_pBankManager == nullptr || g_pBankManager->stopLoad())) {
    // Until stopLoad returns true the flag stays 1 and the question is asked again next frame. The
    // value 3 then keeps this branch from running twice.
    g_iSystemShutdown = 3;
    m_iState = STATE_SHUTDOWN;
  }
  step();
  // Tested after step, so a state entered in this very frame already counts. A shutdown still
  // waiting for loads also holds back the coin handling.
  if (g_iSystemShutdown != 0 || m_iState == STATE_FIRMWARE || m_iState == STATE_SHUTDOWN ||
      g_ctxDebug.isUpdatePaused()) {
    return;
  }
  if (g_pCoin != nullptr) g_pCoin->exec();
}

void usrCbordLoop::putPrompt(int line) {
  if (line < 0 || line >= 5) return;
  const PromptLine& p = kPromptLines[line];
  const gsysMessageText& t = gsysPromptTable[line];
  putLine(p.x, p.y, p.colour, kAlignCentred, acpSystem::getRegion() == 1 ? t.ja : t.en);
}

void usrCbordLoop::sensorLines() {
  if (g_pCbord == nullptr) return;
  for (int i = 0; i < 3; ++i) {
    if ((g_pCbord->m_uSensorFlags & kSensorMasks[i]) != 0) putPrompt(i);
  }
}

void usrCbordLoop::rideReady() {
  VRBCbord* b = g_pCbord;
  if (b != nullptr) recordHomeAngle(*b);
  gotoAdvLoop(false);
  if (b != nullptr) b->m_bBelt1Pending = b->m_bBelt2Pending = false;
}

void usrCbordLoop::returnStart(u8 ledOverride) {
  flipDraw(true);
  if (g_pCbord != nullptr) {
    g_pCbord->resetSendParam();
    // Written after resetSendParam, so that the reset cannot undo it.
    g_pCbord->m_uLedOverride = ledOverride;
  }
}

void usrCbordLoop::serialCheck() {
  VRBCbord* b = g_pCbord;
  const int status = b != nullptr ? b->m_status.status : 0;
  if (!g_bSerialComm || status == 1) {
    message(1, 2);
    m_iState = STATE_INITIALIZE;
    return;
  }
  if (status == 255) {
    m_iState = STATE_FIRMWARE;
    return;
  }
  m_iFrameCounter += 1;
  if (m_iFrameCounter > kCheckLineFrames) {
    static const char* const kDots[4] = {"", ".", "..", "..."};
    char line[64];
    // The dots change every 30 frames and repeat after 120: at frame 200, 200 % 120 is 80 and 80 /
    // 30 is 2, giving two dots.
    std::snprintf(line, sizeof line, "Serial Communications checking%s", kDots[(m_iFrameCounter % 120) / 30]);
    putLine(500, 0, kWhite, kAlignLineStart, line);
  }
  const bool portOpen = b != nullptr && b->m_bPortOpen;
  // Error 209 is raised only while no other error code is set, so an earlier code is never
  // overwritten here.
  if ((m_iFrameCounter > kCheckTimeoutFrames || !portOpen) && b != nullptr && b->m_iErrorCode == 0) {
    b->m_iErrorCode = VRBCbord::kErrorNoAnswer;
    gotoAdvLoop(false);
  }
}

void usrCbordLoop::firmwareReport() {
  putLine(0, -150, kWhite, kAlignCentred, "UPDATED PROGRAM");
  static const char* const kLabels[kRideLoaderCount] = {"2ND BOOT", "USB LOADER", "APPLICATION"};
  int rows = 0;
  if (g_pCbord != nullptr) {
    const vrbRideStatus& s = g_pCbord->m_status;
    for (int i = 0; i < kRideLoaderCount; ++i) {
      if (s.loaderState[i] == 0) continue;
      // rows counts only the loaders that reported, so a skipped one leaves no gap: loaders 0 and
      // 2 alone land at y -120 and -90.
      const int y = -120 + 30 * rows++;
      putLine(-90, y, kWhite, kAlignCentred, kLabels[i]);
      if (s.loaderState[i] == 1) {
        char text[32];
        std::snprintf(text, sizeof text, "Ver. %2x.%02x", s.loaderVersion[i][0], s.loaderVersion[i][1]);
        putLine(140, y, kWhite, kAlignCentred, text);
        std::snprintf(text, sizeof text, "SUM: %02X", s.loaderSum[i]);
        putLine(280, y, kWhite, kAlignCentred, text);
      } else {
        putLine(140, y, kWhite, kAlignCentred, s.loaderState[i] == 2 ? "FAILED" : "UNKNOWN");
      }
    }
  }
  putLine(0, 0, kWhite, kAlignCentred, "Be sure to pull out the USB memory after turning the power off,");
  putLine(0, 40, kWhite, kAlignCentred, "and then turn the power on again.");
}

// INITIALIZE, START and HOMING write their request again in each frame, while their messages are
// posted on the transition into them. Without a board object status reads 0, so these three states
// advance only by operator input or automatic play.
void usrCbordLoop::step() {
  VRBCbord* b = g_pCbord;
  const int status = b != nullptr ? b->m_status.status : 0;
  auto request = [b](u8 code) {
    if (b != nullptr) b->m_uRequest = code;
  };
  switch (m_iState) {
    case STATE_MARKERS:
      if (!acpBackup::isExistSeatiniFile()) {
        request(CBORD_REQ_POWER_UP);
        if (b != nullptr) b->m_bSendEnable = true;
        flipDraw(true);
        m_iState = STATE_SERIAL_CHECK;
        break;
      }
      if (b != nullptr) b->m_bSeatEnable = true;
      acpBackup::TouchSeatiniFile();
      if (b != nullptr) b->m_bSendEnable = true;
      if (acpBackup::isExistTesthaltFile()) {
        request(CBORD_REQ_EMERGENCY);
        gotoCbordLoop2();
      } else {
        rideReady();
      }
      break;
    case STATE_SERIAL_CHECK:
      serialCheck();
      break;
    case STATE_FIRMWARE:
      firmwareReport();
      break;
    case STATE_INITIALIZE:
      request(CBORD_REQ_WAIT_INITIALIZE);
      putPrompt(4);
      if (status == 3 || _sInterface::checkTrgOn(1, kKeyInitialize)) {
        request(CBORD_REQ_WAIT_START);
        message(1, 3);
        m_iState = STATE_START;
      }
      break;
    case STATE_START: {
      request(CBORD_REQ_WAIT_START);
      const u32 sensors = b != nullptr ? b->m_uSensorFlags : 0;
      // The three masks together are 0x3B60. One such bit ends the frame's work before the start
      // inputs are read, so a press made while a sensor is set has no effect.
      if ((sensors & (kSensorMasks[0] | kSensorMasks[1] | kSensorMasks[2])) != 0) {
        sensorLines();
        if (b != nullptr) startLampOff(*b);
        break;
      }
      putPrompt(3);
      // The count is cleared only when blinking begins, not in each frame of the wait.
      if (b != nullptr && !b->m_bStartLampBlink) {
        b->m_bStartLampBlink = true;
        b->m_iStartLampCount = 0;
      }
      if (_sInterfaceJvs::checkTrgOn(1, kJvsTowerStart) || _sInterface::checkTrgOn(1, kKeyStart) ||
          !g_bNotAutoPlayCheck) {
        message(1, 4);
        m_iState = STATE_HOMING;
        if (b != nullptr) {
          b->m_bStartLamp = true;
          b->m_bStartLampBlink = false;
        }
      }
      break;
    }
    case STATE_HOMING:
      request(CBORD_REQ_INITIALIZE);
      if (status == 5 || _sInterface::checkTrgOn(1, kKeyInitialize)) {
        flipDraw(false);
        if (b != nullptr) {
          b->m_bSeatEnable = true;
          recordHomeAngle(*b);
          startLampOff(*b);
        }
        if (g_pMessage != nullptr) g_pMessage->delMsg();
        acpBackup::TouchSeatiniFile();
        if (acpBackup::isExistTesthaltFile()) acpBackup::ClearTesthaltFile();
        rideReady();
      } else if (status == 16) {
        m_iState = STATE_ERROR;
      }
      break;
    case STATE_RETURN_GAME_OVER:
      returnStart(1);
      message(1, 1);
      m_iState = STATE_WAIT_20;
      break;
    case STATE_WAIT_20:
      // The return is a handshake: status 20 is answered with CBORD_REQ_RETURN_20, then status 21
      // with CBORD_REQ_RETURN_21, and status 5 completes it.
      if (status == 20) {
        request(CBORD_REQ_RETURN_20);
        message(1, 0);
        m_iState = STATE_WAIT_21;
      }
      break;
    case STATE_WAIT_21:
      if (status == 21) {
        request(CBORD_REQ_RETURN_21);
        message(1, 7);
        m_iState = STATE_WAIT_5;
      } else {
        sensorLines();
      }
      break;
    case STATE_WAIT_5:
      if (status == 5) {
        message(0, 0);
        flipDraw(false);
        g_iSystemEmergency = 0;
        g_iSystemSafety = 0;
        if (b != nullptr) b->m_iEmergencyCause = -1;
        // A power-up that found this marker skipped rideReady and so recorded no home angle; it is
        // taken now. Returns without the marker keep the earlier angle.
        if (acpBackup::isExistTesthaltFile()) {
          if (b != nullptr) recordHomeAngle(*b);
          acpBackup::ClearTesthaltFile();
        }
        if (b != nullptr) {
          b->m_uLedOverride = 0;
          b->setProcessMode(0);
        }
        gotoAdvLoop(false);
      } else if (status == 16) {
        // Status 16 or 18 sends the sequence back to waiting for status 20, with a different
        // request for each.
        request(CBORD_REQ_EMERGENCY);
        m_iState = STATE_RETURN_STOPPED;
      } else if (status == 18) {
        request(CBORD_REQ_GAME_OVER_ECHO);
        m_iState = STATE_RETURN_AGAIN;
      }
      break;
    case STATE_RETURN_STOPPED:
      flipDraw(true);
      [[fallthrough]];
    case STATE_RETURN_AGAIN:
      message(1, 6);
      m_iState = STATE_WAIT_20;
      break;
    case STATE_RETURN_EMERGENCY:
      returnStart(3);
      message(2, b != nullptr ? b->m_iEmergencyCause : -1);
      m_iState = STATE_WAIT_20;
      break;
    case STATE_ERROR:
      flipDraw(true);
      message(1, 5, b != nullptr ? b->m_iErrorCode : 0);
      if (b != nullptr) b->m_uLedOverride = 4;
      request(CBORD_REQ_ERROR_STOP);
      m_iState = STATE_ERROR_SHOWN;
      break;
    default:  // 14 and 15: nothing
      break;
  }
}
