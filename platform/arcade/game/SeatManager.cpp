/*
 * Turns ride requests into one-byte codes for the ride board and keeps its own estimate of where
 * the seat is. Requests come from direct calls or from the mailbox through runEvent. On each exec
 * m_iRamp moves towards m_iTarget by m_iRampStep; while the two are equal, timed vibrations count
 * down and are stopped. The side of the target then sets the screen state, and the screen and air
 * managers, which this class creates and deletes, run last. Seat and base vibrations have separate
 * states, frame counts and ids.
 */
#include "platform/arcade/game/SeatManager.h"

#include <algorithm>

#include "game/shell/debug/Console.h"
#include "game/stage/EventModule.h"
#include "platform/arcade/game/AirManager.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/game/RideManagers.h"
#include "platform/arcade/game/ScreenManager.h"

vrbSeatManager* g_pSeatManager = nullptr;

const int vrbSeatManager::s_Param[5] = {0x9F, 0x9E, 0xAF, 0xBF, 0x9F};

namespace {

// Seat target of each position; above 0x7FFF faces the rear.
constexpr int kTarget[vrbSeatManager::kPositions] = {0x2000, 0x4000, 0x6000, 0xA000, 0xC000, 0xE000};
// Ramp step of each speed (fastest first), and of the vibration levels.
constexpr int kSpeedStep[5] = {1280, 1024, 768, 512, 256};
constexpr int kLevelStep[5] = {1024, 1024, 768, 512, 512};
// The game motion status under which a rear position turns the picture.
constexpr int kNormalMotion = CBORD_REQ_GAME_NORMAL;

// A vibration's seat code built from its parts, the ramp step of its level
// (0 for an invalid level) and whether every part was valid.
struct VibCode {
  int code = 0;
  int step = 0;
  bool ok = true;
};

bool in(int value, int count) { return value >= 0 && value < count; }

// The code is a sum: pattern 0 with level 0 gives 0x77 + 2 = 0x79. An invalid part still yields a
// partial code for the error text, where a bad level adds 3, a value no valid level uses.
VibCode vib0Code(int pattern, int level) {
  constexpr int kBase[3] = {0x77, 0x74, 0x71};
  constexpr int kLevel[5] = {2, 2, 1, 0, 0};
  VibCode v;
  v.ok = in(pattern, 3) && in(level, 5);
  v.code = (in(pattern, 3) ? kBase[pattern] : 0) + (in(level, 5) ? kLevel[level] : 3);
  v.step = in(level, 5) ? kLevelStep[level] : 0;
  return v;
}

// The parts occupy separate bits, so they are combined with OR: pattern 1, interval 0 and level 2
// give 0xA0 | 0x0C | 0x02 = 0xAE.
VibCode vib1Code(int pattern, int level, int interval) {
  constexpr int kPattern[3] = {0xB0, 0xA0, 0x90};
  constexpr int kInterval[3] = {0x0C, 0x08, 0x04};
  constexpr int kLevel[5] = {3, 3, 2, 1, 1};
  VibCode v;
  v.ok = in(pattern, 3) && in(level, 5) && in(interval, 3);
  v.code = (in(pattern, 3) ? kPattern[pattern] : 0) | (in(interval, 3) ? kInterval[interval] : 0) |
           (in(level, 5) ? kLevel[level] : 0);
  v.step = in(level, 5) ? kLevelStep[level] : 0;
  return v;
}

VibCode vib2Code(int level) {
  constexpr int kCode[5] = {0x83, 0x83, 0x82, 0x81, 0x81};
  VibCode v;
  v.ok = in(level, 5);
  v.code = v.ok ? kCode[level] : 0;
  v.step = v.ok ? kLevelStep[level] : 0;
  return v;
}

// True for a valid code; otherwise "illegal set <what> (<code>)".
bool accept(const VibCode& v, const char* what) {
  if (!v.ok) g_dbgConsole.errPrintf("illegal set %s (%d)\n", what, v.code);
  return v.ok;
}

int sendSeat(int code) { return g_pCbord != nullptr ? g_pCbord->setSeatParam(static_cast<u8>(code)) : -1; }
int sendBase(int code) { return g_pCbord != nullptr ? g_pCbord->setSeatParamBase(static_cast<u8>(code)) : -1; }
// An id of -1, which sendSeat returns when there is no board, is passed on as 0.
void sendStop(int id) {
  if (g_pCbord != nullptr) g_pCbord->setSeatParamStop(id == -1 ? 0 : id);
}
void sendBaseClear(int id) {
  if (g_pCbord != nullptr) g_pCbord->setSeatParamBaseClear(id == -1 ? 0 : id);
}

// One step of a timed vibration while the seat rests: frames above 0 count
// down; a timed state (0 or 2) at exactly 0 is stopped through `stop`.
template <typename Stop>
void countDown(int& state, int& frames, int id, Stop stop) {
  // The decrement comes before the test, so a count of 1 reaches 0 and stops in the same call.
  // Clearing the state afterwards keeps the stop from being sent again on the next frame.
  if (frames > 0) --frames;
  if (frames == 0 && (state == vrbSeatManager::VIB_0 || state == vrbSeatManager::VIB_2)) {
    stop(id);
    state = vrbSeatManager::VIB_NONE;
    frames = vrbSeatManager::kStoppedFrames;
  }
}

}  // namespace

vrbSeatManager::vrbSeatManager() { init(); }

vrbSeatManager::~vrbSeatManager() { terminate(); }

void vrbSeatManager::init() {
  delete_EventModule(m_pEvent);
  m_pEvent = new_EventModule("vrbSeatManager");
  m_iTarget = kStartTarget;
  m_iRamp = kStartTarget;
  // A timed state with 0 frames makes the first resting exec send a stop for the seat and for the
  // base, unless a request changes the state before that.
  m_iVibState = VIB_0;
  m_iBaseVibState = VIB_0;
  m_iVibFrames = 0;
  m_iBaseVibFrames = 0;
  m_iVibId = 0;
  m_iBaseVibId = 0;
  m_iRampStep = kSpeedStep[4];
  m_bEnable = true;
  m_bTerminated = false;
  // The old manager goes before the new one is made, because its destructor releases the same
  // layout files that the constructor loads.
  delete g_pScreenManager;
  g_pScreenManager = new vrbScreenManager;
  delete g_pAirManager;
  g_pAirManager = new vrbAirManager;
}

// Works once until init clears the flag, so the destructor may follow an explicit call. The stops
// are sent without an in-game test.
void vrbSeatManager::terminate() {
  if (m_bTerminated) return;
  m_bTerminated = true;
  sendStop(0);
  m_iVibState = VIB_NONE;
  sendBaseClear(0);
  m_iBaseVibState = VIB_NONE;
  delete_EventModule(m_pEvent);
  delete g_pScreenManager;
  g_pScreenManager = nullptr;
  delete g_pAirManager;
  g_pAirManager = nullptr;
}

// The high four bits hold position + 1 and the low ones 5 - speed, so position 2 at speed 1 sends
// 0x30 | 4 = 0x34. The priority is only logged.
int vrbSeatManager::set(int position, int speed, int priority) {
  vrbRideLogCall(m_pCallLog, "set", {position, speed, priority});
  if (!vrbRideInGame()) return -1;
  // Only the local record is dropped, so countDown will not send a stop for the earlier vibration
  // later on.
  m_iVibState = VIB_NONE;
  m_iVibFrames = 0;
  // Too high a position returns without a report, while a negative one goes on to the error text
  // below.
  if (position >= kPositions) return -1;
  int code = 0;
  if (position >= 0) {
    m_iTarget = kTarget[position];
    code = (position + 1) << 4;
  }
  if (in(speed, 5)) {
    code |= 5 - speed;
    m_iRampStep = kSpeedStep[speed];
  }
  if (position < 0 || !in(speed, 5)) {
    g_dbgConsole.errPrintf("illegal set seat (%d)\n", code);
    return -1;
  }
  return sendSeat(code);
}

int vrbSeatManager::setVib0(int pattern, int level, int frames, int priority) {
  vrbRideLogCall(m_pCallLog, "setVib0", {pattern, level, frames, priority});
  if (!vrbRideInGame()) return -1;
  const VibCode v = vib0Code(pattern, level);
  // A valid level changes the ramp step even when the pattern is then refused.
  if (v.step != 0) m_iRampStep = v.step;
  if (!accept(v, "vib0")) return -1;
  m_iVibState = VIB_0;
  m_iVibFrames = frames;
  m_iVibId = sendSeat(v.code);
  return m_iVibId;
}

int vrbSeatManager::setVib1(int pattern, int level, int interval, int priority) {
  vrbRideLogCall(m_pCallLog, "setVib1", {pattern, level, interval, priority});
  if (!vrbRideInGame()) return -1;
  const VibCode v = vib1Code(pattern, level, interval);
  if (v.step != 0) m_iRampStep = v.step;
  if (!accept(v, "vib1")) return -1;
  m_iVibState = VIB_1;
  // This kind has no time limit: it runs until stopVib or another request, and its id goes to the
  // caller without being stored in m_iVibId.
  m_iVibFrames = -1;
  return sendSeat(v.code);
}

int vrbSeatManager::setVib2(int level, int frames, int priority) {
  vrbRideLogCall(m_pCallLog, "setVib2", {level, frames, priority});
  if (!vrbRideInGame()) return -1;
  const VibCode v = vib2Code(level);
  if (v.step != 0) m_iRampStep = v.step;
  if (!accept(v, "vib2")) return -1;
  m_iVibState = VIB_2;
  m_iVibFrames = frames;
  m_iVibId = sendSeat(v.code);
  return m_iVibId;
}

void vrbSeatManager::stopVib(int id) {
  sendStop(id);
  m_iVibState = VIB_NONE;
  m_iVibFrames = 0;
}

// Unlike setVib0, this leaves the ramp step alone and writes nothing to the call log.
int vrbSeatManager::setBaseVib0(int pattern, int level, int frames, int) {
  if (!vrbRideInGame() || !accept(vib0Code(pattern, level), "base vib0")) return -1;
  m_iBaseVibState = VIB_0;
  m_iBaseVibFrames = frames;
  // With 0 frames nothing is started. The state set above makes the next resting exec clear the
  // base vibration stored in m_iBaseVibId.
  if (frames == 0) return -1;
  m_iBaseVibId = sendBase(vib0Code(pattern, level).code);
  return m_iBaseVibId;
}

int vrbSeatManager::setBaseVib1(int pattern, int level, int interval, int) {
  if (!vrbRideInGame()) return -1;
  const VibCode v = vib1Code(pattern, level, interval);
  if (!accept(v, "base vib1")) return -1;
  m_iBaseVibState = VIB_1;
  // A count of 0 does not end this vibration, because countDown stops only states 0 and 2.
  m_iBaseVibFrames = 0;
  return sendBase(v.code);
}

int vrbSeatManager::setBaseVib2(int level, int frames, int) {
  if (!vrbRideInGame() || !accept(vib2Code(level), "base vib2")) return -1;
  m_iBaseVibState = VIB_2;
  m_iBaseVibFrames = frames;
  if (frames == 0) return -1;
  m_iBaseVibId = sendBase(vib2Code(level).code);
  return m_iBaseVibId;
}

void vrbSeatManager::stopBaseVib(int id) {
  sendBaseClear(id);
  m_iBaseVibState = VIB_NONE;
  m_iBaseVibFrames = 0;
}

// Depends on m_bEnable and not on a running game. Types 1 to 5 map to table entries 0 to 4.
int vrbSeatManager::setType(int type) {
  if (!m_bEnable || type < 1 || type > 5) return -1;
  return sendSeat(s_Param[type - 1]);
}

// p0 selects the action: 7 to 12 are vibrations taking their arguments from p1 onwards, and lower
// values are seat positions. A p0 of 6 or 13 matches neither and is dropped.
void vrbSeatManager::runEvent(const int p[8]) {
  constexpr int kPriority = 2;
  switch (p[0]) {
    case 7: setVib0(p[1], p[2], p[3], kPriority); break;
    case 8: setVib1(p[1], p[2], p[3], kPriority); break;
    case 9: setVib2(p[1], p[2], kPriority); break;
    case 10: setBaseVib0(p[1], p[2], p[3], kPriority); break;
    case 11: setBaseVib1(p[1], p[2], p[3], kPriority); break;
    case 12: setBaseVib2(p[1], p[2], kPriority); break;
    default:
      // Positions 0-5; a negative p0 reaches set, which reports it.
      if (p[0] < kPositions) set(p[0], p[1], kPriority);
      break;
  }
}

void vrbSeatManager::exec() {
  if (vrbRidePollEvent(m_pEvent)) runEvent(m_pEvent->p);

  // Taken after the event but before the ramp moves, so a new target pauses the countdown at once,
  // and the frame on which the seat arrives does not count yet.
  const bool resting = m_iRamp == m_iTarget;
  // Clamped so that the ramp lands exactly on the target, which the resting test needs. From
  // 0x2000 to 0x4000 at step 1280 takes seven frames, the last one shortened.
  if (m_iRamp < m_iTarget) m_iRamp = std::min(m_iRamp + m_iRampStep, m_iTarget);
  if (m_iRamp > m_iTarget) m_iRamp = std::max(m_iRamp - m_iRampStep, m_iTarget);

  if (resting) {
    countDown(m_iVibState, m_iVibFrames, m_iVibId, sendStop);
    countDown(m_iBaseVibState, m_iBaseVibFrames, m_iBaseVibId, sendBaseClear);
  }

  if (vrbRideInGame() && g_pScreenManager != nullptr) {
    vrbScreenManager& screen = *g_pScreenManager;
    // Judged by the target and not the ramp, so the wipe starts when the turn is ordered. The test
    // runs every frame, so a rear turn waits until the game motion is normal; a front turn does
    // not wait.
    const bool rear = m_iTarget > kRearAbove;
    if (rear && g_pCbord != nullptr && g_pCbord->m_uGameMotion == kNormalMotion) {
      if (screen.m_iScreenState != 1) screen.setWipe();
      screen.m_iScreenState = 1;
    } else if (!rear) {
      if (screen.m_iScreenState != 0) screen.setWipe();
      screen.m_iScreenState = 0;
    }
  }

  // Runs after the state is settled, so a wipe started above begins its countdown in this same
  // frame.
  if (g_pScreenManager != nullptr) g_pScreenManager->exec();
  if (g_pAirManager != nullptr) g_pAirManager->exec();
}
