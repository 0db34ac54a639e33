// The rapid-fire trial: both players hammer the start button to fill one
// shared gauge before the window ends.
#include "audio/frontend/vrb_audio.h"
#include "game/layout/ActionSequenceKinds.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Player.h"
#include "game/shell/GameLoop.h"
#include "layout/kernel/FnkTrunk.h"

namespace {

// Player states.
constexpr s32 kPendingActionSequenceRen = 0;
constexpr s32 kComplete = 1;

// The instruction's timer values, counted back from the lead-in's length.
constexpr int kInstructionOn = 570;
constexpr int kInstructionOff = 820;

// The bars grow toward each other from the screen's sides. Columns: x
// scale per gauge point, translation.
struct BarPlacement {
  // A share of 50 gives a scale of 0.5 for the first bar and -0.5 for the second, whose sign turns
  // it around.
  float scale;
  float offset[3];
};
constexpr BarPlacement kBars[2] = {{0.01f, {-364.0f, 0.0f, 0.0f}}, {-0.01f, {364.0f, -9.0f, 0.0f}}};

bool inPlay(int p) {
  const acpPlayer* pl = p == 0 ? g_pPlayer1 : g_pPlayer2;
  return pl != nullptr && pl->isInPlay();
}

}  // namespace

// Filling 100 takes 34 presses at 3 and 17 at 6. Input and evaluate each ask anew, so the value
// follows who is in play at that moment.
float vrbActionSq_Ren::step() { return inPlay(0) && inPlay(1) ? 3.0f : 6.0f; }

void vrbActionSq_Ren::initialize(int set) {
  m_iState = STATE_LEAD_IN;
  m_iPlayerState[0] = m_iPlayerState[1] = kPendingActionSequenceRen;
  m_iTarget = 100;
  setData(set);
  m_iBarSlot[0] = m_iBarSlot[1] = m_iTimeGaugeSlot = m_iFrameSlot = -1;
  m_iInstSlot = -1;
  m_iTimer = m_data.leadIn;
}

void vrbActionSq_Ren::finish() {
  freeInputLayouts();
  freeSlot(m_iInstSlot);
  delRank2D();
}

void vrbActionSq_Ren::freeInputLayouts() {
  freeSlot(m_iBarSlot[0]);
  freeSlot(m_iBarSlot[1]);
  freeSlot(m_iTimeGaugeSlot);
  freeSlot(m_iFrameSlot);
}

void vrbActionSq_Ren::action_calc() { runCycle(1); }

void vrbActionSq_Ren::leadIn() {
  blinkLamps();
  if (m_data.instruction) {
    // With a lead-in of 900 the instruction comes at 330 and goes at 80. A set with an instruction
    // needs a lead-in of at least 820, or the timer runs out before the removal.
    if (m_iTimer == m_data.leadIn - kInstructionOn) {
      putInstruction("renda");
    } else if (m_iTimer == m_data.leadIn - kInstructionOff) {
      delInstruction();
    }
  }
  if (m_iTimer > 0) return;
  setStart();
  setLamps(1);
  m_iFrameSlot = putAction(kFrameTrunk, vrbFenwirth::MOVE_OWNER);
  m_iTimeGaugeSlot = putAction(kTimeGaugeTrunk, vrbFenwirth::MOVE_OWNER);
  m_iBarSlot[0] = putAction(kBarTrunk[0], vrbFenwirth::MOVE_OWNER);
  m_iBarSlot[1] = putAction(kBarTrunk[1], vrbFenwirth::MOVE_OWNER);
  // initialize leaves the shares alone, so this is where they are brought to 0 before the first
  // press adds to them.
  m_fGauge[0] = m_fGauge[1] = 0.0f;
  m_iPlayerState[0] = m_iPlayerState[1] = kPendingActionSequenceRen;
  m_iState = STATE_INPUT;
  m_iTimer = m_data.window;
}

void vrbActionSq_Ren::press(PLAYER p, float step) {
  const int partner = 1 - p;
  const float g = m_fGauge[p] + step;
  // With shares of 48 and 51, a press of 3 by the first player would make 51 + 51 = 102. That is
  // not below 100, so the share becomes 100 - 51 = 49 and the trial is complete.
  if (g + m_fGauge[partner] < static_cast<float>(m_iTarget)) {
    m_fGauge[p] = g;
    return;
  }
  // The filling press takes only what is left, so the shares make the
  // target exactly.
  m_fGauge[p] = static_cast<float>(m_iTarget) - m_fGauge[partner];
  for (int q = 0; q < 2; ++q) {
    setSuccess(static_cast<PLAYER>(q), q == p);
    m_iPlayerState[q] = kComplete;
    // This is the time left when the gauge filled, not the time used, and evaluate hands it to the
    // rank as it is.
    m_iWork[q] = m_iTimer;
  }
}

void vrbActionSq_Ren::showBars() const {
  for (int p = 0; p < 2; ++p) {
    if (trunkOf(m_iBarSlot[p]) == nullptr) continue;
    // Each bar starts again from the unit matrix, so the scale comes from the present share and
    // does not build up over the steps.
    ov::_sSerial::_sMatrix44 m = ov::_sSerial::_sMatrix44::unit;
    m.m[0][0] = kBars[p].scale * m_fGauge[p];
    for (int i = 0; i < 3; ++i) m.m[i][3] = kBars[p].offset[i];
    g_pFenwirth->setMasterMatrix(m_iBarSlot[p], m);
    stepSlot(m_iBarSlot[p], 1.0f);
  }
}

void vrbActionSq_Ren::input() {
  for (int p = 0; p < 2; ++p) m_bPressed[p] = m_bFirstStep && inPlay(p) && checkPlayerTrgOnStartB(p);
  if (FnkTrunk* frame = trunkOf(m_iFrameSlot)) frame->ServerExec(1.0f);
  // Taken before this step's presses, so the time gauge still runs on the step that fills the bars
  // and stops from the next one.
  const bool done = m_iPlayerState[0] == kComplete && m_iPlayerState[1] == kComplete;
  stepTimerGauge(m_iTimeGaugeSlot, !done);
  // No press is taken at timer 0, unlike in the button trial.
  if (!done && m_iTimer >= 1) {
    const float s = step();
    for (int p = 0; p < 2; ++p) {
      // The state is tested for each player because player 1's press can complete both; player 2's
      // press on the same step then adds nothing.
      if (m_bPressed[p] && m_iPlayerState[p] != kComplete) press(static_cast<PLAYER>(p), s);
    }
  }
  // The bars come after the presses, so they show this step's shares.
  showBars();
  if (m_iTimer > 0) {
    --m_iTimer;
    return;
  }
  evaluate();
}

void vrbActionSq_Ren::evaluate() {
  setLamps(0);
  setEnd();
  ScoreManager* s = scoreManager();
  const float st = step();
  const int w = m_data.window;
  for (int p = 0; p < 2; ++p) {
    m_iRank[p] = s != nullptr ? s->getActRapidRank(p, m_iPlayerState[p] == kComplete, m_iWork[p], m_iTarget, w,
                                                   static_cast<int>(m_fGauge[p]), st)
                              : -1;
  }
  putRank2D(PLAYER_1, m_iRank[0]);
  putRank2D(PLAYER_2, m_iRank[1]);
  const bool bothOk = m_iPlayerState[0] == kComplete && m_iPlayerState[1] == kComplete;
  if (s != nullptr) {
    // Dividing by the step turns gauge points back into presses, with fractions dropped. At a step
    // of 3 the target gives 33, and shares of 49 and 51 give 16 and 17.
    s->setActRapidCompatibility(bothOk, static_cast<int>(static_cast<float>(m_iTarget) / st),
                                static_cast<int>(m_fGauge[0] / st), static_cast<int>(m_fGauge[1] / st), m_data.set);
  }
  if (g_pActionSequence != nullptr) g_pActionSequence->setResult();
  // The bars and gauges go at once here, while the button and aim trials do not free theirs in
  // evaluate.
  freeInputLayouts();
  m_iState = STATE_RESULT;
  m_iTimer = m_data.result;
  addResultScenes();
}
