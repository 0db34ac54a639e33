// The directions that act once (or show a layout) after their delay: voice,
// cue, stage event, action sequence, seat, air, arm or vehicle animation,
// function calls and layouts.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "audio/frontend/vrb_audio.h"
#include "audio/frontend/vrb_sound.h"
#include "game/layout/ActionSequence.h"
#include "game/layout/Fenwirth.h"
#include "game/object/ObjDecoration.h"
#include "game/player/Player.h"
#include "game/player/Vehicle.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"
#include "game/stage/Direction.h"
#include "game/stage/EventModule.h"
#include "platform/arcade/game/AirManager.h"
#include "platform/arcade/game/SeatManager.h"
#include "platform/arcade/game/System.h"

namespace {

// setTimes adds this to the delay, so a delay of 2.0 gives a life of about 2.033. It has to stay
// above zero: a life equal to the delay would run out before the direction acts.
constexpr f32 kOneShot = 1.0f / 30.0f;  // what a direction that acts once lives after its delay

// Life and delay of a set-up: the life counts the delay too.
void setTimes(SDirectionClock& clock, float duration, float delay) {
  // A duration of 5.0 with a delay of 1.0 stores a life of 6.0. Both values are counted down
  // together, so 5.0 is left when the delay reaches zero.
  clock.life = duration + delay;
  clock.delay = delay;
}

}  // namespace

// Voice and cue ---------------------------------------------------------------

void TDirectionSound::initSubtitle(const char* name, float duration, float delay) {
  directionCopyName(m_szName, name, "TDirectionSound");
  setTimes(m_clock, duration, delay);
  m_bPending = 1;
  // Set-up returns the direction to a plain voice at the unit matrix, so a creator that wants an
  // object sound must set the flag and the matrix after this call.
  m_bObjSound = 0;
  m_matrix = ov::_sSerial::_sMatrix34::unit;
}

// The pending flag drops before the request, so further calls do nothing while the direction lives
// out its clock. An object sound receives the life as counted down so far, not the duration given
// at set-up.
void TDirectionSound::act() {
  if (m_bPending == 0) return;
  m_bPending = 0;
  if (m_bObjSound != 0) {
    g_NewObjSound(static_cast<int>(m_ulId), &m_matrix, m_szName, m_clock.life);
  } else {
    test_request_osq_check_voice(m_szName, -1, 0, 0, m_bForce);
  }
}

void TDirectionAudio::initSubtitle(int cue, float duration, float delay) {
  m_ulCue = static_cast<u32>(cue);
  setTimes(m_clock, duration, delay);
  m_bPending = 1;
  m_bObjSound = 0;
  m_matrix = ov::_sSerial::_sMatrix34::unit;
}

void TDirectionAudio::act() {
  if (m_bPending == 0) return;
  m_bPending = 0;
  if (m_bObjSound != 0) {
    g_NewObjSound(static_cast<int>(m_ulId), &m_matrix, static_cast<int>(m_ulCue), m_clock.life);
  } else {
    vrbAudio_request_add_base(m_ulCue, 0, false);
  }
}

// Stage event and action sequence -------------------------------------------

void TDirectionStage::initSubtitle(int event, float duration, float delay) {
  setTimes(m_clock, duration, delay);
  m_bPending = 1;
  m_iEvent = event;
}

// The fired event can create directions, and id -1 runs TDirection::AllClear, so the flag is
// cleared beforehand and no member is touched after the call.
void TDirectionStage::act() {
  if (m_bPending == 0) return;
  m_bPending = 0;
  new_DirectionStageEvent(m_iEvent);
}

TDirectionStage::~TDirectionStage() { finish(); }

// Sends the release reply to the stage receiver, and only for a hold of exactly 1. Zeroing m_iHold
// first keeps the destructor from replying again after an explicit finish.
void TDirectionStage::finish() {
  if (m_iHold != 1) return;
  m_iHold = 0;
  if (g_pDirectionManager != nullptr && g_pDirectionManager->m_pEventStage != nullptr) {
    g_pDirectionManager->m_pEventStage->reply = VRBEventModule::REPLY_RELEASE;
  }
}

void TDirectionAction::initSubtitle(int sequence, float duration, float delay) {
  setTimes(m_clock, duration, delay);
  m_bPending = 1;
  m_iSequence = sequence;
}

// The request is used up even when there is no action sequence object; it is not retried later.
void TDirectionAction::act() {
  if (m_bPending == 0) return;
  m_bPending = 0;
  if (g_pActionSequence != nullptr) g_pActionSequence->start(m_iSequence);
}

// Seat and air --------------------------------------------------------------

void TDirectionSeat::initSubtitle(int command, int p1, int p2, int p3, float delay) {
  setTimes(m_clock, 1.0f, delay);
  m_bPending = 1;
  m_iCommand = command;
  m_iParam[0] = p1;
  m_iParam[1] = p2;
  m_iParam[2] = p3;
}

void TDirectionSeat::act() {
  if (m_bPending == 0) return;
  m_bPending = 0;
  vrbSeatManager* seat = g_pSeatManager;
  if (seat == nullptr) return;
  // The directions' requests take priority (source) 2.
  constexpr int kSource = 2;
  const int* p = m_iParam;
  // The vib2 commands, 9 and 19, take two parameters and ignore the third. Other values up to 5 go
  // to set with the first parameter alone, so command 3 with 50 becomes set(3, 50, 2); 6, 10 to 16
  // and anything above 19 do nothing.
  switch (m_iCommand) {
    case 7: seat->setVib0(p[0], p[1], p[2], kSource); break;
    case 8: seat->setVib1(p[0], p[1], p[2], kSource); break;
    case 9: seat->setVib2(p[0], p[1], kSource); break;
    case 17: seat->setBaseVib0(p[0], p[1], p[2], kSource); break;
    case 18: seat->setBaseVib1(p[0], p[1], p[2], kSource); break;
    case 19: seat->setBaseVib2(p[0], p[1], kSource); break;
    default:
      if (m_iCommand <= 5) seat->set(m_iCommand, p[0], kSource);
      break;
  }
}

void TDirectionAir::initSubtitle(int type, int time, float delay) {
  setTimes(m_clock, 1.0f, delay);
  m_bPending = 1;
  m_iType = type;
  m_iTime = time;
}

void TDirectionAir::act() {
  if (m_bPending == 0) return;
  m_bPending = 0;
  if (g_pAirManager != nullptr) g_pAirManager->set(m_iType, m_iTime);
}

// Arm and vehicle animations ------------------------------------------------

bool TDirectionUdeAnim::initSubtitle(int target, int mode, int a1, int a2, int a3, float delay) {
  m_iTarget = target;
  m_iMode = mode;
  m_iParam[0] = a1;
  m_iParam[1] = a2;
  m_iParam[2] = a3;
  setTimes(m_clock, kOneShot, delay);
  // The result says whether the target can take the animation at set-up time. The members and
  // clock are already filled in either way, so the caller has to terminate the direction on false,
  // as makeEntry does.
  switch (target) {
    case TARGET_VEHICLE:
      return g_pVehicle != nullptr && g_pVehicle->m_iKind == acpVehicle::KIND_ELEPHANT;
    case TARGET_PLAYER1:
    case TARGET_PLAYER2: {
      // The target value doubles as the index into PlayerAddr, whose entries point at the player
      // pointers; the second dereference reads whichever player exists now.
      const acpPlayer* player = *PlayerAddr[target];
      return player != nullptr && player->isInPlay();
    }
    default:
      return false;
  }
}

// The pointers are read again because the target may have gone during the delay, but the vehicle's
// kind and the player's isInPlay are not rechecked. The vehicle uses only the first parameter.
// With no pending flag here, terminate is what ends the direction after one request.
void TDirectionUdeAnim::act() {
  if (m_iTarget == TARGET_VEHICLE) {
    if (g_pVehicle != nullptr) g_pVehicle->setAnimModeReq(m_iMode, m_iParam[0]);
  } else if (m_iTarget == TARGET_PLAYER1 || m_iTarget == TARGET_PLAYER2) {
    acpPlayer* player = *PlayerAddr[m_iTarget];
    if (player != nullptr) player->setUdeModeReq(m_iMode, m_iParam[0], m_iParam[1], m_iParam[2]);
  }
  terminate();
}

// Function calls --------------------------------------------------------------

TDirectionCall::TDirectionCall(float delay, void (*fn)()) { initSubtitle(delay, fn); }

void TDirectionCall::initSubtitle(float delay, void (*fn)()) {
  setTimes(m_clock, kOneShot, delay);
  m_pFunc = fn;
}

// A null function is allowed and simply ends the direction.
void TDirectionCall::act() {
  if (m_pFunc != nullptr) m_pFunc();
  terminate();
}

void TDirectionCall2::initSubtitle(float delay, void (*fn)()) {
  setTimes(m_clock, kOneShot, delay);
  m_pFunc = fn;
}

void TDirectionCall2::act() {
  if (m_pFunc != nullptr) m_pFunc();
  terminate();
}

// Layouts -------------------------------------------------------------------

TDirectionFenwirth::TDirectionFenwirth(const char* name, float duration, float delay, int line, int a, int b) {
  directionCopyName(m_szName, name, "TDirectionFenwirth");
  setTimes(m_clock, duration, delay);
  m_iLine = line;
  m_iSpare[0] = a;
  m_iSpare[1] = b;
  m_iSlot = -1;
  m_iWaitMode = WAIT_NONE;
}

void TDirectionFenwirth::initSubtitle(const char* format, float duration, float delay, int line, int a, int b, ...) {
  va_list args;
  va_start(args, b);
  m_szName[0] = '\0';
  // vsnprintf returns the length the full name would have had, so a result of kDirectionNameSize
  // or more means it was cut. A null format leaves the empty name written above.
  const int length = format != nullptr ? std::vsnprintf(m_szName, sizeof m_szName, format, args) : 0;
  va_end(args);
  if (length >= kDirectionNameSize) {
    g_dbgConsole.printf("TDirectionFenwirth: name cut to %d characters: %s\n", kDirectionNameSize - 1, m_szName);
  }
  setTimes(m_clock, duration, delay);
  m_iLine = line;
  m_iSpare[0] = a;
  m_iSpare[1] = b;
  m_iSlot = -1;
}

// Stores the life as given, without adding a delay, and leaves the delay, line and slot as they
// were; the last three arguments are ignored.
void TDirectionFenwirth::initSubtitle(const char* name, float life, float, float, float) {
  directionCopyName(m_szName, name, "TDirectionFenwirth");
  m_clock.life = life;
}

// Here m_iSlot takes the place of a pending flag: -1 means not shown yet, so a call that finds no
// layout player or no free slot leaves the request open.
void TDirectionFenwirth::act() {
  if (m_iSlot != -1 || g_pFenwirth == nullptr) return;
  const int data = g_pBankManager != nullptr ? g_pBankManager->getFNDataNo(m_szName, 0) : -1;
  // The English offset goes on a local copy, since adding it to m_iLine would shift the line again
  // on each retry.
  int line = m_iLine;
  // The subtitle file holds the English lines after the Japanese ones.
  if (std::strcmp(m_szName, "serihu.fnr") == 0 && acpSystem::getRegion() != 1) line += kEnglishLines;
  const int slot = g_pFenwirth->set(data, vrbFenwirth::MOVE_NONE, line);
  if (slot < 0 || slot >= vrbFenwirth::kSlotNum) return;  // tried again on the next ready frame
  m_iSlot = slot;
  g_pFenwirth->m_slot[slot].bKeep = true;
}

TDirectionFenwirth::~TDirectionFenwirth() { finish(); }

// Gives back the slot this direction took in act. Resetting it to -1 makes a second call harmless,
// but a later act would show the layout again.
void TDirectionFenwirth::finish() {
  if (m_iSlot < 0) return;
  if (g_pFenwirth != nullptr) g_pFenwirth->del(m_iSlot);
  m_iSlot = -1;
}
