// The aim trial: each player aims the gun in a direction (or presses the
// button) and holds the aim.
#include "game/layout/ActionSequenceKinds.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Player.h"
#include "game/shell/GameLoop.h"
#include "game/shell/debug/Console.h"
#include "layout/kernel/FnkTrunk.h"

namespace {

// Player states.
constexpr s32 kPendingActionSequenceDir = 0;
constexpr s32 kDone = 1;

// An aim above this power counts (held for the hold frames).
constexpr float kAimThreshold = 0.8f;

// Arrow trunks by direction. Columns: player 1, player 2.
constexpr int kArrowTrunks[5][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {22, 23}};

// The arrow's branches 0 to 5 per power level: started or asleep.
constexpr bool kLevelBranches[4][6] = {
    {true, true, true, false, false, false},
    {false, true, true, true, false, false},
    {false, false, true, true, true, false},
    {false, false, false, true, true, true},
};

bool inPlayActionSequenceDir(const acpPlayer* p) { return p != nullptr && p->isInPlay(); }
const acpPlayer* player(int p) { return p == 0 ? g_pPlayer1 : g_pPlayer2; }

}  // namespace

// A direction outside 0 to 4 gives -1 and the table is not read. Direction 4, the button, takes
// the last row: trunk 22 for player 1 and 23 for player 2.
int vrbActionSq_Dir::arrowTrunk(int direction, PLAYER p) {
  return direction >= 0 && direction <= kButton ? kArrowTrunks[direction][p] : -1;
}

// The lower end of level 3 is the next float above 0.8, so level 3 and a power above kAimThreshold
// are the same condition: the arrow reaches its last level exactly when the aim begins to count. A
// power of 0.5 gives level 1.
int vrbActionSq_Dir::checkPower(float power) {
  if (power < 0.26666668f) return 0;
  if (power < 0.53333336f) return 1;
  if (power < 0.80000007f) return 2;
  return 3;
}

// Only the axis of the player's direction matters, and the wrong sign is cut to 0. With direction
// 2, a y of -0.9 gives power 0.9 and a y of 0.9 gives power 0. The code is 2 both times, because
// it depends on the direction alone.
void vrbActionSq_Dir::getDirection(PLAYER p, float x, float y, int* code, float* power) const {
  // Columns: the power's axis value and the branch code.
  switch (m_iDirection[p]) {
    case 0:
      *power = y >= 0.0f ? y : 0.0f;
      *code = 6;
      break;
    case 1:
      *power = x >= 0.0f ? x : 0.0f;
      *code = 4;
      break;
    case 2:
      *power = y <= 0.0f ? -y : 0.0f;
      *code = 2;
      break;
    case 3:
      *power = x <= 0.0f ? -x : 0.0f;
      *code = 0;
      break;
    default:
      *power = 0.0f;
      *code = 0;
      break;
  }
}

void vrbActionSq_Dir::initialize(int set) {
  m_iState = STATE_LEAD_IN;
  m_iPlayerState[0] = m_iPlayerState[1] = kPendingActionSequenceDir;
  m_iHoldFrames = kHoldFrames;
  // m_iWork holds the frames an aim still has to last, so it starts full.
  m_iWork[0] = m_iWork[1] = kHoldFrames;
  setData(set);
  m_iDirection[0] = m_data.player[0];
  m_iDirection[1] = m_data.player[1];
  for (int p = 0; p < 2; ++p) {
    m_vOffset[p][0] = m_vOffset[p][1] = m_vOffset[p][2] = 0.0f;
    m_iShownCode[p] = m_iPowerLevel[p] = m_iShownLevel[p] = 0;
    m_iMarkerSlot[p] = m_iArrowSlot[p] = m_iGaugeSlot[p] = -1;
  }
  m_iInstSlot = -1;
  m_iTimer = m_data.leadIn;
}

void vrbActionSq_Dir::finish() {
  freeInputLayouts();
  freeSlot(m_iInstSlot);
  delRank2D();
}

void vrbActionSq_Dir::freeInputLayouts() {
  for (int p = 0; p < 2; ++p) {
    freeSlot(m_iMarkerSlot[p]);
    freeSlot(m_iArrowSlot[p]);
    freeSlot(m_iGaugeSlot[p]);
  }
}

void vrbActionSq_Dir::action_calc() { runCycle(3); }

void vrbActionSq_Dir::leadIn() {
  const int lead = m_data.leadIn;
  if (m_data.instruction) {
    // With a lead-in of 300 the instruction comes at 290 and goes at 170. A lead-in below 130
    // would run out before the removal.
    if (m_iTimer == lead - 10) {
      putInstruction("arrow");
    } else if (m_iTimer == lead - 130) {
      delInstruction();
    }
  }
  if (m_iTimer > 0) return;
  setStart();
  for (int p = 0; p < 2; ++p) {
    const PLAYER who = static_cast<PLAYER>(p);
    m_iMarkerSlot[p] = putAction(kMarkerTrunk[p], vrbFenwirth::MOVE_OWNER);
    m_iArrowSlot[p] = putAction(arrowTrunk(m_iDirection[p], who), vrbFenwirth::MOVE_OWNER);
    // The button has no power to show, so its gauge slot stays at -1. Starting branch 0 agrees
    // with the m_iShownCode of 0 from initialize, which input relies on when it changes branches.
    if (m_iDirection[p] != kButton) {
      m_iGaugeSlot[p] = putAction(kGaugeTrunk[p], vrbFenwirth::MOVE_OWNER);
      if (FnkTrunk* gauge = trunkOf(m_iGaugeSlot[p])) gauge->StartBranch(0, 1);
    }
  }
  for (int p = 0; p < 2; ++p) {
    if (inPlayActionSequenceDir(player(p))) continue;
    // An absent player's display goes; the partner's moves to the centre.
    for (s32 slot : {m_iMarkerSlot[p], m_iArrowSlot[p], m_iGaugeSlot[p]}) {
      if (slot != -1) g_pFenwirth->m_slot[slot].bVisible = false;
    }
    // The offset is only stored here; input applies it on each step through placeAt.
    m_vOffset[1 - p][0] = p == 0 ? -320.0f : 320.0f;
    m_vOffset[1 - p][1] = m_vOffset[1 - p][2] = 0.0f;
  }
  for (int p = 0; p < 2; ++p) {
    if (inPlayActionSequenceDir(player(p)) && m_iDirection[p] == kButton) setJvsOutputStartButton(p, 1);
  }
  m_iState = STATE_INPUT;
  m_iTimer = m_data.window;
}

void vrbActionSq_Dir::showLevel(PLAYER p, int level) {
  FnkTrunk* arrow = trunkOf(m_iArrowSlot[p]);
  if (arrow == nullptr) return;
  for (int b = 0; b < 6; ++b) {
    if (kLevelBranches[level][b]) {
      arrow->StartBranch(b, 1);
    } else {
      arrow->SleepBranch(b);
    }
  }
  // The branches just started catch up with the arrow's time.
  const int frames = static_cast<int>(arrow->getElapsedTime());
  // An elapsed time of 4.7 gives 4 steps and one of 200 gives 10, so the work on a level change
  // stays bounded.
  for (int i = 0; i < frames && i < 10; ++i) stepSlot(m_iArrowSlot[p], 1.0f);
}

void vrbActionSq_Dir::input() {
  const int w = m_data.window;
  bool press[2];
  float x[2];
  float y[2];
  // Both players are read before any value is replaced, so the copying below finds the partner's
  // reading whichever player is absent.
  for (int p = 0; p < 2; ++p) {
    const acpPlayer* pl = player(p);
    press[p] = checkPlayerTrgOnStartB(p);
    x[p] = pl != nullptr ? pl->gunX : 0.0f;
    y[p] = pl != nullptr ? pl->gunY : 0.0f;
  }
  // A player not in play is decided by the partner's press and aim,
  // mirrored when their directions differ.
  for (int p = 0; p < 2; ++p) {
    const int partner = 1 - p;
    if (inPlayActionSequenceDir(player(p))) continue;
    press[p] = press[partner];
    // If the absent player has direction 3 and the partner direction 1, the partner's x of 0.9
    // becomes -0.9, which getDirection turns into a power of 0.9 toward -X. One aim then serves
    // both players.
    x[p] = m_iDirection[p] != m_iDirection[partner] ? -x[partner] : x[partner];
    y[p] = y[partner];
  }
  for (int p = 0; p < 2; ++p) {
    const PLAYER who = static_cast<PLAYER>(p);
    int code = 0;
    float power = 0.0f;
    getDirection(who, x[p], y[p], &code, &power);
    for (s32 slot : {m_iMarkerSlot[p], m_iArrowSlot[p], m_iGaugeSlot[p]}) placeAt(slot, m_vOffset[p]);
    stepTimerGauge(m_iMarkerSlot[p], m_iPlayerState[p] == kPendingActionSequenceDir);

    if (m_iDirection[p] == kButton) {
      // The state is tested before the press, so the step of the press still advances the arrow by
      // 1, and the steps after it pass 0.
      if (m_iPlayerState[p] == kDone) {
        stepSlot(m_iArrowSlot[p], 0.0f);
      } else {
        if (press[p]) {
          if (FnkTrunk* arrow = trunkOf(m_iArrowSlot[p])) arrow->StartBranch(0, 1);
          m_iPlayerState[p] = kDone;
          setSuccess(who, true);
          m_iInputTime[p] = w - m_iTimer;
        }
        stepSlot(m_iArrowSlot[p], 1.0f);
      }
      continue;
    }

    stepSlot(m_iArrowSlot[p], 1.0f);
    // A finished player counts as full power, which keeps the arrow at level 3 wherever the gun
    // points afterwards.
    if (m_iPlayerState[p] == kDone) power = 1.0f;
    m_iPowerLevel[p] = checkPower(power);
    if (m_iPowerLevel[p] != m_iShownLevel[p]) {
      showLevel(who, m_iPowerLevel[p]);
      m_iShownLevel[p] = m_iPowerLevel[p];
    }
    if (FnkTrunk* gauge = trunkOf(m_iGaugeSlot[p])) {
      gauge->ServerExec(1.0f);
      // The code follows the direction, so this change comes on the first input step at the
      // latest. Direction 3 has code 0 and keeps the branch that the lead-in started.
      if (code != m_iShownCode[p]) {
        gauge->SleepBranch(m_iShownCode[p]);
        gauge->StartBranch(code, 1);
        m_iShownCode[p] = code;
      }
      if (!m_bFirstStep) gauge->ServerPostExec();
    }
    // The aim must stay above the mark for the hold frames; catch-up steps
    // do not count.
    if (m_iPlayerState[p] != kPendingActionSequenceDir) continue;
    if (power > kAimThreshold) {
      // kDone is set first and taken back while frames are missing. Three frames in a row above
      // the mark bring m_iWork from 3 to 2, 1 and 0, and the last one keeps kDone and records the
      // time. A step at or below the mark fills the count up to 3 again.
      m_iPlayerState[p] = kDone;
      if (m_bFirstStep) --m_iWork[p];
      if (m_iWork[p] <= 0) {
        setSuccess(who, true);
        m_iInputTime[p] = w - m_iTimer;
      } else {
        m_iPlayerState[p] = kPendingActionSequenceDir;
      }
    } else {
      m_iWork[p] = m_iHoldFrames;
    }
  }
  // The window runs to its end even when both players are done early; only the step that finds the
  // timer at 0 evaluates.
  if (m_iTimer > 0) {
    --m_iTimer;
    return;
  }
  evaluate();
}

void vrbActionSq_Dir::evaluate() {
  const int w = m_data.window;
  setLamps(0);
  setEnd();
  ScoreManager* s = scoreManager();
  for (int p = 0; p < 2; ++p) {
    // The rank is given the time left, not the time used: a window of 90 and an input time of 40
    // pass 50.
    m_iRank[p] = s != nullptr ? s->getActDirRank(p, m_iPlayerState[p] == kDone, w - m_iInputTime[p]) : -1;
  }
  putRank2D(PLAYER_1, m_iRank[0]);
  putRank2D(PLAYER_2, m_iRank[1]);
  const bool bothOk = m_iPlayerState[0] == kDone && m_iPlayerState[1] == kDone;
  if (s != nullptr) s->setActDirCompatibility(bothOk, w, m_iInputTime[0], m_iInputTime[1], m_data.set);
  if (g_pActionSequence != nullptr) g_pActionSequence->setResult();
  m_iState = STATE_RESULT;
  m_iTimer = m_data.result;
  addResultScenes();
}
