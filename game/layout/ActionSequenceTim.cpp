// The timing trial: each player stops a turning needle on its mark.
#include <cmath>
#include <numbers>

#include "audio/frontend/vrb_audio.h"
#include "game/layout/ActionSequenceKinds.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Player.h"
#include "game/shell/GameLoop.h"
#include "game/shell/debug/Console.h"
#include "layout/kernel/FnkTrunk.h"

// Each player's needle turns from -180 degrees towards its mark at 0, and a start button press
// stops it; how close it stopped gives the rank. initialize loads the data set, and m_iTimer then
// counts each phase down while m_iState says which one runs. leadIn makes the needles and dial and
// hands over to input, which moves the needles until the window ends and calls evaluate; that
// scores the trial, frees its layouts and opens the result phase. Both needles share one speed and
// acceleration, so they differ only in where they stop. This variable keeps the needle sound's
// handle, 0 for none.
int g_iTIMING_METET_SE = 0;

namespace {

// Player states.
constexpr s32 kPendingActionSequenceTim = 0;
// Set only for a stop inside the success window; a needle stopped outside it stays pending, so
// evaluate reads this state as success.
constexpr s32 kStopped = 1;

constexpr float kStartAngle = -180.0f;
// Presses count only while the needle is above this angle.
constexpr float kPressFrom = -60.0f;
// Past this angle of player 1's needle the needles speed up once.
constexpr float kSpeedUpFrom = -90.0f;
// Sequences 9 and 10: the acceleration grows past this angle, the speed
// stops at the cap.
constexpr float kGrowFrom = -150.0f;
constexpr float kGrowth = 0.00003f;
constexpr float kSpeedCap = 6.0f;
constexpr float kFastAcceleration = 0.0060301507f;

// The instruction's timer values, counted back from the lead-in's length.
constexpr int kInstructionOnActionSequenceTim = 290;
constexpr int kInstructionOffActionSequenceTim = 540;

bool inPlayActionSequenceTim(int p) {
  const acpPlayer* pl = p == 0 ? g_pPlayer1 : g_pPlayer2;
  return pl != nullptr && pl->isInPlay();
}

int sequenceNo() { return g_pActionSequence != nullptr ? g_pActionSequence->m_iSequenceNo : 0; }
bool fastSequence() { return sequenceNo() == 9 || sequenceNo() == 10; }

}  // namespace

void vrbActionSq_Tim::initialize(int set) {
  m_iState = STATE_LEAD_IN;
  m_iPlayerState[0] = m_iPlayerState[1] = kPendingActionSequenceTim;
  m_fWindow = 21.0f;
  m_bEndOnBothStopped = true;
  g_iTIMING_METET_SE = 0;
  setData(set);
  // The lead-in's length comes from the data set, so setData has to run first.
  m_iTimer = m_data.leadIn;
  for (int p = 0; p < 2; ++p) {
    m_iStopMarkAge[p] = 0;
    m_iNeedleSlot[p] = m_iStopMarkSlot[p] = -1;
  }
  m_iDialSlot = -1;
  m_iInstSlot = -1;
}

// Clearing the handle makes repeated calls harmless: input calls this on each frame after both
// needles have stopped, and evaluate and finish call it again.
void vrbActionSq_Tim::releaseNeedleSound() {
  if (g_iTIMING_METET_SE != 0) vrbAudio_release_keep_add_base(g_iTIMING_METET_SE, false);
  g_iTIMING_METET_SE = 0;
}

void vrbActionSq_Tim::finish() {
  releaseNeedleSound();
  freeInputLayouts();
  freeSlot(m_iInstSlot);
  delRank2D();
}

void vrbActionSq_Tim::freeInputLayouts() {
  for (int p = 0; p < 2; ++p) {
    freeSlot(m_iNeedleSlot[p]);
    freeSlot(m_iStopMarkSlot[p]);
  }
  freeSlot(m_iDialSlot);
}

int vrbActionSq_Tim::isSuccess(PLAYER p) const {
  if (p != PLAYER_1 && p != PLAYER_2) {
    g_dbgConsole.errPrintf("vrbActionSe_Tim isSuccess\n");
    return 0;
  }
  return std::fabs(m_fAngle[p]) <= m_fWindow ? 1 : 0;
}

// The distance from the mark as a whole percentage of the window: 0 on the mark, 100 at its edge,
// more outside. With a window of 21, an angle of 10 gives 47.
int vrbActionSq_Tim::getBetweenSuccess(PLAYER p) const {
  if (p != PLAYER_1 && p != PLAYER_2) {
    g_dbgConsole.errPrintf("vrbActionSe_Tim getBetweenSuccess\n");
    return 0;
  }
  return static_cast<int>(std::fabs(m_fAngle[p]) * 100.0f / m_fWindow);
}

void vrbActionSq_Tim::action_calc() { runCycle(2); }

void vrbActionSq_Tim::setUpNeedles() {
  setLamps(1);
  setStart();
  for (int p = 0; p < 2; ++p) {
    m_iNeedleSlot[p] = putAction(kNeedleTrunk[p], vrbFenwirth::MOVE_OWNER);
    m_fAngle[p] = kStartAngle;
    m_bMoving[p] = true;
    m_bPressed[p] = false;
    m_iPlayerState[p] = kPendingActionSequenceTim;
  }
  m_iDialSlot = putAction(kDialTrunk, vrbFenwirth::MOVE_OWNER);
  m_fSpeed = 0.0f;
  const int w = m_data.window;
  // The speed starts at 0 and grows after each move, so w frames turn the needle by acceleration *
  // w * (w - 1) / 2, half the numerator used below. 360 gives 180 degrees; 320 gives 160, leaving
  // the needle 20 short unless it speeds up; 440 gives 220, 40 past the mark.
  const float span = static_cast<float>(w * (w - 1));
  // With 360 the needle reaches the mark exactly as the window ends.
  if (sequenceNo() == 3) {
    m_fAcceleration = 360.0f / span;
  } else if (fastSequence()) {
    m_fAcceleration = kFastAcceleration;
  } else {
    m_fAcceleration = (gSpeedChange ? 320.0f : 440.0f) / span;
  }
}

void vrbActionSq_Tim::leadIn() {
  blinkLamps();
  if (m_data.instruction) {
    // The timer runs down, so with a lead-in of 600 the instruction appears at 310 and goes at 60.
    if (m_iTimer == m_data.leadIn - kInstructionOnActionSequenceTim) {
      putInstruction("timing");
    } else if (m_iTimer == m_data.leadIn - kInstructionOffActionSequenceTim) {
      delInstruction();
    }
  }
  if (m_iTimer == m_data.needleLead) setUpNeedles();
  if (m_iTimer <= m_data.needleLead) draw();
  if (m_iTimer >= 1) return;
  m_iTimer = m_data.window;
  g_iTIMING_METET_SE = vrbAudio_request_keep_add_base(fastSequence() ? kSoundNeedleFast : kSoundNeedle, 0, false, true);
  m_iState = STATE_INPUT;
}

void vrbActionSq_Tim::stopNeedles() {
  for (int p = 0; p < 2; ++p) {
    if (!m_bPressed[p] || !m_bMoving[p]) continue;
    if (inPlayActionSequenceTim(p)) setJvsOutputStartButton(p, 0);
    // The press lands a little ahead of where the needle is drawn.
    int s = static_cast<int>(m_fAngle[p] - (2.0f * m_fSpeed + 3.0f * m_fAcceleration));
    // A stop less than one frame's travel from the mark counts as exact. At angle 10, speed 4 and
    // acceleration 0.1, the line above gives 1.7, cut to 1, which becomes 0 here.
    if (-m_fSpeed < static_cast<float>(s) && static_cast<float>(s) < m_fSpeed) s = 0;
    m_fAngle[p] = static_cast<float>(s);
    if (std::fabs(m_fAngle[p]) <= m_fWindow) {
      setSuccess(static_cast<PLAYER>(p), true);
      m_iPlayerState[p] = kStopped;
    }
    freeSlot(m_iStopMarkSlot[p]);
    m_iStopMarkSlot[p] = putAction(kStopMarkTrunk, vrbFenwirth::MOVE_OWNER);
    m_iStopMarkAge[p] = 0;
    // A stopped needle is skipped from now on, so each player has one try, hit or miss.
    m_bMoving[p] = false;
  }
}

void vrbActionSq_Tim::input() {
  const int w = m_data.window;
  for (int p = 0; p < 2; ++p) {
    if (inPlayActionSequenceTim(p) && m_fAngle[p] > kPressFrom) m_bPressed[p] = checkPlayerTrgOnStartB(p);
  }
  // A player not in play stops with the partner's press.
  for (int p = 0; p < 2; ++p) {
    // Until someone stops, both needles have the same angle, so the copied press gives both the
    // same result. With nobody in play, both flags stay false and the needles run until the window
    // ends.
    if (!inPlayActionSequenceTim(p)) m_bPressed[p] = m_bPressed[1 - p];
  }
  if (m_fAngle[0] > kSpeedUpFrom && gSpeedChange) {
    m_fAcceleration *= gTimingMulSpeed;
    gSpeedChange = false;
  }
  if (fastSequence()) {
    // The growth rises with the frames already played: 100 frames into the window it adds 0.003 to
    // the acceleration.
    if (m_fAngle[0] > kGrowFrom) m_fAcceleration += static_cast<float>(w - m_iTimer) * kGrowth;
    // Capped before the move below, so no needle turns more than 6 degrees in a frame.
    if (m_fSpeed > kSpeedCap) m_fSpeed = kSpeedCap;
  }
  if (m_iPlayerState[0] != kStopped || m_iPlayerState[1] != kStopped) {
    stopNeedles();
    for (int p = 0; p < 2; ++p) {
      if (m_bMoving[p]) m_fAngle[p] += m_fSpeed;
    }
  }
  if (!m_bMoving[0] && !m_bMoving[1]) {
    releaseNeedleSound();
    if (sequenceNo() == 9 && m_bEndOnBothStopped) {
      // Sequence 9 doesn't wait out the window: with the timer at 0, this same call goes on to
      // evaluate.
      m_iTimer = 0;
      for (s32 slot : {m_iNeedleSlot[0], m_iNeedleSlot[1], m_iDialSlot}) {
        if (trunkOf(slot) != nullptr) g_pFenwirth->m_slot[slot].bVisible = false;
      }
    }
  }
  m_fSpeed += m_fAcceleration;
  draw();
  if (m_iTimer > 0) {
    --m_iTimer;
    return;
  }
  evaluate();
}

void vrbActionSq_Tim::draw() {
  if (FnkTrunk* dial = trunkOf(m_iDialSlot)) dial->ServerExec(1.0f);
  for (int p = 0; p < 2; ++p) {
    // The two needles turn as mirror images about the screen axis.
    const float degrees = p == 0 ? -m_fAngle[p] : m_fAngle[p];
    const float r = degrees * std::numbers::pi_v<float> / 180.0f;
    ov::_sSerial::_sMatrix44 m = ov::_sSerial::_sMatrix44::unit;
    m.m[0][0] = std::cos(r);
    m.m[0][1] = -std::sin(r);
    m.m[1][0] = std::sin(r);
    m.m[1][1] = std::cos(r);
    if (trunkOf(m_iNeedleSlot[p]) != nullptr) {
      g_pFenwirth->setMasterMatrix(m_iNeedleSlot[p], m);
      stepSlot(m_iNeedleSlot[p], 1.0f);
    }
    if (trunkOf(m_iStopMarkSlot[p]) != nullptr) {
      // The stop mark takes its needle's matrix, so it shows where that needle stopped.
      g_pFenwirth->setMasterMatrix(m_iStopMarkSlot[p], m);
      stepSlot(m_iStopMarkSlot[p], 1.0f);
      g_pFenwirth->m_slot[m_iStopMarkSlot[p]].bVisible = m_iStopMarkAge[p] <= kStopMarkFrames;
      if (m_bFirstStep) ++m_iStopMarkAge[p];
    }
  }
}

void vrbActionSq_Tim::evaluate() {
  setLamps(0);
  setEnd();
  ScoreManager* s = scoreManager();
  for (int p = 0; p < 2; ++p) {
    const bool ok = m_iPlayerState[p] == kStopped;
    // A rank of -1 stands for no score manager.
    m_iRank[p] = s != nullptr ? s->getActTimingRank(p, ok, getBetweenSuccess(static_cast<PLAYER>(p))) : -1;
  }
  putRank2D(PLAYER_1, m_iRank[0]);
  putRank2D(PLAYER_2, m_iRank[1]);
  const bool bothOk = m_iPlayerState[0] == kStopped && m_iPlayerState[1] == kStopped;
  if (s != nullptr) {
    s->setActTimingCompatibility(bothOk, 0, 42, static_cast<int>(m_fAngle[0]), static_cast<int>(m_fAngle[1]),
                                 m_data.set);
  }
  // The ranks are stored before the controller is told that there is a result.
  if (g_pActionSequence != nullptr) g_pActionSequence->setResult();
  freeInputLayouts();
  releaseNeedleSound();
  m_iState = STATE_RESULT;
  m_iTimer = m_data.result;
  addResultScenes();
}

void vrbActionSq_Tim::result() {
  // Runs on every call of the result phase in sequence 10, for whichever players exist, ahead of
  // the shared result handling.
  if (sequenceNo() == 10) {
    for (acpPlayer* p : {g_pPlayer1, g_pPlayer2}) {
      if (p != nullptr) p->setShootLastShoot();
    }
  }
  vrbActionSqBase::result();
}
