// The button trial: each player with a button presses it once during the
// window.
#include "audio/frontend/vrb_audio.h"
#include "game/layout/ActionSequenceKinds.h"
#include "game/layout/Fenwirth.h"
#include "game/object/ArrangeObject.h"
#include "game/player/Player.h"
#include "game/shell/GameLoop.h"
#include "game/shell/debug/Console.h"
#include "layout/kernel/FnkTrunk.h"

namespace {

// Player states.
constexpr s32 kFailed = 0;
constexpr s32 kPressed = 1;
constexpr s32 kPending = 2;

// The prompt's branches per player: shown while waiting, the player's
// button, the press.
constexpr int kPromptWait[2] = {10, 20};
constexpr int kPromptButton[2] = {12, 22};
constexpr int kPromptPress[2] = {13, 23};

constexpr float kPlantsSlowed = 0.33333334f;

}  // namespace

void vrbActionSq_Btn::initialize(int set) {
  m_iState = STATE_LEAD_IN;
  m_iPlayerState[0] = m_iPlayerState[1] = kPending;
  // The two button values and the lead-in timer below are read from m_data, so setData has to run
  // before them.
  setData(set);
  m_iButton[0] = m_data.player[0];
  m_iButton[1] = m_data.player[1];
  for (float(&o)[3] : m_vOffset) o[0] = o[1] = o[2] = 0.0f;
  m_iPromptSlot = m_iMarkerSlot[0] = m_iMarkerSlot[1] = -1;
  m_iInstSlot = -1;
  m_iTimer = m_data.leadIn;
}

void vrbActionSq_Btn::finish() {
  freeInputLayouts();
  freeSlot(m_iInstSlot);
  delRank2D();
}

void vrbActionSq_Btn::freeInputLayouts() {
  freeSlot(m_iPromptSlot);
  freeSlot(m_iMarkerSlot[0]);
  freeSlot(m_iMarkerSlot[1]);
}

void vrbActionSq_Btn::action_calc() {
  // Both players count, in play or not.
  m_bParticipate[0] = m_bParticipate[1] = true;
  runCycle(0);
}

void vrbActionSq_Btn::leadIn() {
  const int lead = m_data.leadIn;
  // A lead-in shorter than 30 would never put the prompt up. Its button and press branches are put
  // to sleep at once, which leaves the waiting ones until the timer runs out.
  if (m_iTimer == 30) {
    m_iPromptSlot = putAction(kPromptTrunk, vrbFenwirth::MOVE_NONE);
    if (FnkTrunk* prompt = trunkOf(m_iPromptSlot)) {
      for (int b : {kPromptButton[0], kPromptButton[1], kPromptPress[0], kPromptPress[1]}) prompt->SleepBranch(b);
    }
  }
  if (m_data.instruction) {
    // With a lead-in of 400 the arrow comes at 360 and goes at 80. The plants get their speed of
    // 1.0 back in the second branch, so a set with an instruction needs a lead-in of at least 320.
    if (m_iTimer == lead - 40) {
      putInstruction("arrow");
      VRBArrangeObject_setFrameSpeedTimes(kPlantsSlowed);
    } else if (m_iTimer == lead - 320) {
      delInstruction();
      VRBArrangeObject_setFrameSpeedTimes(1.0f);
    }
  }
  if (m_iTimer > 0) return;
  setStart();
  for (int p = 0; p < 2; ++p) {
    m_iMarkerSlot[p] = putAction(kMarkerTrunk[p], vrbFenwirth::MOVE_OWNER);
    // Player 1 owns a button with the value 1, player 2 with the value 2. A player without one
    // keeps the waiting prompt, and the marker is hidden but holds its slot until
    // freeInputLayouts.
    if (m_iButton[p] == p + 1) {
      if (FnkTrunk* prompt = trunkOf(m_iPromptSlot)) {
        prompt->SleepBranch(kPromptWait[p]);
        prompt->StartBranch(kPromptButton[p], 1);
      }
    } else if (m_iMarkerSlot[p] != -1) {
      g_pFenwirth->m_slot[m_iMarkerSlot[p]].bVisible = false;
    }
  }
  if (m_iButton[0] == 1) setJvsOutputStartButton(0, 1);
  if (m_iButton[1] == 2) setJvsOutputStartButton(1, 1);
  m_iState = STATE_INPUT;
  m_iTimer = m_data.window;
}

void vrbActionSq_Btn::input() {
  const int w = m_data.window;
  for (int p = 0; p < 2; ++p) {
    placeAt(m_iMarkerSlot[p], m_vOffset[p]);
    stepTimerGauge(m_iMarkerSlot[p], m_iPlayerState[p] == kPending);
    // Every button is read, in play or not.
    if (m_iPlayerState[p] != kPending || !checkPlayerTrgOnStartBAlways(p)) continue;
    if (FnkTrunk* prompt = trunkOf(m_iPromptSlot)) prompt->StartBranch(kPromptPress[p], 1);
    // Only a pending player gets here, so the first press decides. With a window of 120 and the
    // timer at 90, a press that counts is stored as time 30. A press without a button gives
    // kFailed, which evaluate does not replace with the partner's success.
    if (m_iButton[p] == p + 1) {
      m_iPlayerState[p] = kPressed;
      setSuccess(static_cast<PLAYER>(p), true);
      m_iInputTime[p] = w - m_iTimer;
    } else {
      m_iPlayerState[p] = kFailed;
    }
  }
  // The buttons are read above even when the timer is 0, so a press on that step still counts,
  // with an input time equal to the window.
  if (m_iTimer > 0) {
    --m_iTimer;
    return;
  }
  evaluate();
}

void vrbActionSq_Btn::evaluate() {
  const int w = m_data.window;
  setJvsOutputStartButton(0, 0);
  setJvsOutputStartButton(1, 0);
  // A rank shows for a player with a button or one who pressed, judged
  // before a player without a button takes the partner's result.
  bool showRank[2];
  for (int p = 0; p < 2; ++p) showRank[p] = m_iButton[p] != 0 || m_iPlayerState[p] != kPending;
  for (int p = 0; p < 2; ++p) {
    const int partner = 1 - p;
    // With both players pending there is no success to take over, and the trial fails.
    if (m_iButton[p] == 0 && m_iPlayerState[p] == kPending && m_iPlayerState[partner] == kPressed) {
      m_iPlayerState[p] = kPressed;
      setSuccess(static_cast<PLAYER>(p), false);
      m_iInputTime[p] = m_iInputTime[partner];
    }
  }
  setEnd();
  ScoreManager* s = scoreManager();
  const bool bothOk = m_iPlayerState[0] == kPressed && m_iPlayerState[1] == kPressed;
  // With a window of 120 and times of 30 and 50, 90 and 70 remain and the mean is 80.
  const int meanRemaining = ((w - m_iInputTime[0]) + (w - m_iInputTime[1])) / 2;
  for (int p = 0; p < 2; ++p) {
    if (s == nullptr) {
      m_iRank[p] = -1;
      continue;
    }
    m_iRank[p] = s->getActBtnRank(p, m_iPlayerState[p] == kPressed, w - m_iInputTime[p], w);
    s->setActBtnScore(p, bothOk, meanRemaining, w);
  }
  for (int p = 0; p < 2; ++p) {
    if (showRank[p]) putRank2D(static_cast<PLAYER>(p), m_iRank[p]);
  }
  // One failure fails both, but the ranks were already taken from each player's own state.
  if (!bothOk) m_iPlayerState[0] = m_iPlayerState[1] = kFailed;
  if (s != nullptr) s->setActDirCompatibility(bothOk, w, m_iInputTime[0], m_iInputTime[1], m_data.set);
  if (g_pActionSequence != nullptr) g_pActionSequence->setResult();
  m_iState = STATE_RESULT;
  m_iTimer = m_data.result;
  addResultScenes();
}
