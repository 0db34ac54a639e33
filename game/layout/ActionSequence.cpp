/*
 * Runs the timed trials of the action sequences: the controller turns start requests into scene
 * tasks or a caution layout, and the trial base steps one trial from a row of the data table.
 * setData() has to load a row before calc() steps the trial, because calc() and runCycle() compare
 * their counters with those values. runCycle() publishes the state to g_pActionSequence, then runs
 * that state's step on m_iTimer, while the caution window follows m_iFrame. Results come back
 * through g_pScoreManager: setResult() folds them into percentages and getResult() grades them.
 * Layouts are held as Fenwirth slot numbers, with -1 for none.
 */
#include "game/layout/ActionSequence.h"

#include <string>

#include "audio/frontend/vrb_audio.h"
#include "engine/math/Random.h"
#include "game/layout/ActionSequenceScenes.h"
#include "game/layout/FNScene.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Player.h"
#include "game/screens/GameParam.h"
#include "game/shell/GameLoop.h"
#include "game/shell/debug/Console.h"
#include "game/stage/EventModule.h"
#include "layout/kernel/FnkTrunk.h"
#include "platform/arcade/game/System.h"

vrbActionSequence* g_pActionSequence = nullptr;
bool gSpeedChange = false;
float gTimingMulSpeed = 1.0f;

namespace {

// The last trial's result; nobody's without a score manager.
const ActionResult& lastResult() {
  // Ranks of -1 make getResult() answer kNoResult, and maxima of 0 make setResult() compute a rate
  // of 0, so callers need no null check of their own.
  static constexpr ActionResult kNobody = {{-1, -1}, {0, 0}, {0, 0}, 0.0f};
  return g_pScoreManager != nullptr ? *g_pScoreManager->getThisActionResult() : kNobody;
}

bool inPlay(const acpPlayer* p) { return p != nullptr && p->isInPlay(); }

// One frame of a caution layout's blink: lit for its first 61 frames, then
// dark for the last 19 frames of every 40, its sound as each 40 begins.
void blink(int slot, s32& counter) {
  const int c = counter;
  // The c > 40 test keeps the first cycle lit. At 61 the remainder is 21 and the layout goes dark;
  // at 80 it is 0, so it lights again and the sound is requested.
  const bool dark = c > 40 && c % 40 > 20;
  if (g_pFenwirth != nullptr && slot >= 0 && slot < vrbFenwirth::kSlotNum) g_pFenwirth->m_slot[slot].bVisible = !dark;
  if (!dark && c % 40 == 0) vrbAudio_request_add_base(vrbActionSqBase::kSoundCaution, 0, true);
  ++counter;
}

// The data sets. R, the integer part of the time allowance, shortens the
// lead-ins (leadR -1) and lengthens the windows (windowR 1).
// Columns: lead-in, its R factor, window, its R factor, result, penalty,
// delay, caution start, its R factor, caution end, its R factor,
// instruction, player values, needle lead, needle speed-up (0 none), the
// scenes (lead-in A, lead-in B, success, failure, closing), the scoring's
// action index (-1 unchanged).
struct DataRow {
  // Rows are filled by position, so a field added or moved here shifts every value in kDataRows
  // unless the rows change with it.
  s32 leadIn, leadR, window, windowR, result, penalty, delay, cautionStart, cautionStartR, cautionEnd, cautionEndR;
  bool instruction;
  s32 player1, player2, needleLead;
  float speedUp;
  s32 scene[vrbActionSqBase::SCENE_NUM];
  s32 actionIndex;
};
// The row's position is its data set number. setData() and decLife() name some sets by number, so
// rows can't be reordered or inserted in the middle without changing those as well.
constexpr DataRow kDataRows[] = {
    {445, -1, 55, 1, 99, 5, 35, 0, 0, 0, 0, true, 1, 0, 0, 0, {5, -1, 6, 7, 8}, 0},
    {33, -1, 55, 1, 99, 5, 30, 0, 0, 0, 0, false, 0, 2, 0, 0, {-1, -1, 9, 10, 11}, 1},
    {33, -1, 55, 1, 99, 15, 35, 0, 0, 0, 0, false, 1, 2, 0, 0, {-1, -1, 12, 13, -1}, 2},
    {905, -1, 225, 1, 240, 15, 100, 385, -1, 515, -1, true, 4, 4, 0, 0, {14, 15, 16, 17, -1}, 3},
    {729, -1, 110, 1, 615, 20, 243, 180, 0, 290, 0, true, 4, 4, 2, 0, {18, 19, 20, 21, 22}, 4},
    {184, -1, 55, 1, 99, 10, 30, 30, 0, 120, 0, false, 1, 0, 0, 0, {25, -1, 26, 27, 28}, 0},
    {33, -1, 55, 1, 99, 15, 30, 0, 0, 0, 0, false, 0, 2, 0, 0, {-1, -1, 29, 30, 33}, 1},
    {58, -1, 120, 1, 539, 20, 130, 0, 0, 0, 0, false, 4, 4, 2, 6.0f, {-1, -1, 34, 35, 36}, 2},
    {1336, -1, 240, 1, 239, 30, 35, 1159, 0, 1338, 0, false, 3, 3, 0, 0, {-1, -1, -1, -1, -1}, -1},
    {189, -1, 90, 1, 818, 20, 35, 60, 0, 150, 0, false, 3, 3, 2, 0, {41, -1, 42, 43, 44}, 0},
    {213, -1, 55, 1, 99, 25, 35, 1, 0, 170, 0, false, 3, 3, 0, 0, {-1, -1, -1, -1, -1}, -1},
    {33, -1, 55, 1, 99, 25, 35, 0, 0, 0, 0, false, 1, 1, 0, 0, {-1, -1, -1, -1, -1}, -1},
    {152, -1, 55, 1, 179, 32, 35, 0, 0, 0, 0, false, 4, 4, 0, 0, {-1, -1, -1, -1, -1}, -1},
    {240, -1, 120, 1, 100, 25, 35, 5, 0, 115, 0, false, 3, 3, 2, 9.0f, {-1, -1, -1, -1, -1}, -1},
    {29, -1, 120, 1, 100, 30, 35, 0, 0, 0, 0, false, 3, 3, 2, 9.0f, {-1, -1, -1, -1, -1}, -1},
    {59, -1, 60, 1, 180, 30, 35, 0, 0, 0, 0, false, 3, 3, 2, 0, {-1, -1, -1, -1, -1}, -1},
    {720, -1, 240, 1, 990, 20, 35, 600, 0, 710, 0, false, 3, 3, 0, 0, {49, 50, 51, 52, 53}, 0},
    {1594, 0, 180, 1, 120, 5, 240, 1470, 0, 1591, 0, false, 3, 3, 2, 2.0f, {63, -1, -1, -1, -1}, -1},
    {35, -1, 55, 1, 100, 5, 35, 0, 0, 0, 0, false, 1, 1, 0, 0, {-1, -1, -1, -1, -1}, -1},
    {35, -1, 55, 1, 100, 5, 35, 0, 0, 0, 0, false, 1, 1, 0, 0, {-1, -1, -1, -1, -1}, -1},
    {1670, -1, 180, 1, 330, 5, 430, 1365, 0, 1486, 0, false, 3, 3, 2, 2.0f, {83, 84, 85, 86, -1}, 0},
    {120, 0, 0, 0, 0, 0, 0, 5, 0, 105, 0, false, 1, 1, 0, 0, {-1, -1, -1, -1, -1}, -1},
};
static_assert(std::size(kDataRows) == vrbActionSqBase::kDataSets, "one row per data set");

// The lowest bit of the next draw.
bool drawBit() { return (ov::_sRandom::getRandMT_U32() & 1u) != 0; }

}  // namespace

// ---- the controller

vrbActionSequence::vrbActionSequence() : m_pEvent(new_EventModule("vrbActionSequence")) {}

vrbActionSequence::~vrbActionSequence() {
  delCaution();
  terminate();
}

void vrbActionSequence::init() {
  m_bReady = true;
  m_iAlternation = 0;
  m_iCautionSlot = -1;
  m_bInstruction = false;
}

void vrbActionSequence::terminate() { delete_EventModule(m_pEvent); }

void vrbActionSequence::initResult() {
  m_iRate = 0;
  m_iCompatibility = 0;
  m_iMergeCount = 0;
}

int vrbActionSequence::start(int n) {
  // m_bReady is false while a scene task runs, so a second request is turned away before it can
  // touch the sequence number or the percentages.
  if (!m_bReady || n > kCautionSequence) return 0;
  m_iSequenceNo = n;
  m_bInstruction = false;
  // A negative number has no sequence to run, and nothing would end it:
  // its number is kept and the results cleared, and the controller stays
  // idle.
  if (n < 0) {
    g_dbgConsole.errPrintf("vrbActionSequence start no error\n");
    initResult();
    return 0;
  }
  // Sequence 11 leaves the controller ready, so its caution can still be up when sequence 0
  // starts; it is freed before the new scene is made.
  if (n == 0) delCaution();
  const vrbActionSceneBody* scene = n == kCautionSequence ? nullptr : vrbActionScene_create(n);
  if (n == kCautionSequence) putCaution();
  initResult();
  if (n == kCautionSequence) {
    m_iRunState = 0;
    return 1;
  }
  m_bReady = false;
  m_iRunState = 1;
  // Without a scene task nothing would ever end the sequence.
  if (scene == nullptr) setend(true);
  return 1;
}

void vrbActionSequence::exec() {
  if (m_pEvent != nullptr) {
    const int command = m_pEvent->command;
    // The command is cleared before start() runs, so one request is handled once. A request
    // refused because a sequence is running is dropped, not tried again.
    m_pEvent->command = VRBEventModule::IDLE;
    if (command == VRBEventModule::COMMAND_FIRE) start(m_pEvent->p[0]);
  }
  if (m_iCautionSlot != -1) blink(m_iCautionSlot, m_iBlinkCount);
}

int vrbActionSequence::putCaution() {
  m_iCautionSlot = -1;
  // actionDataNo() is asked only with a layout table present, so a data number of 0 or more also
  // means g_pFenwirth can be used on the next line.
  const int data = g_pFenwirth != nullptr ? vrbActionSqBase::actionDataNo() : -1;
  if (data >= 0) m_iCautionSlot = g_pFenwirth->set(data, vrbFenwirth::MOVE_NONE, kCautionTrunk);
  if (m_iCautionSlot < 0) m_iCautionSlot = -1;
  m_iBlinkCount = 0;
  return m_iCautionSlot;
}

void vrbActionSequence::delCaution() {
  if (m_iCautionSlot != -1 && g_pFenwirth != nullptr) g_pFenwirth->del(m_iCautionSlot);
  m_iCautionSlot = -1;
}

void vrbActionSequence::setend(bool idle) {
  m_bReady = idle;
  m_iRunState = 0;
  m_bInstruction = false;
}

// Called once per trial to be merged. Who is playing is read at the time of the call, so the same
// points give a different rate once a player has dropped out.
void vrbActionSequence::setResult() {
  const ActionResult& r = lastResult();
  const bool one = inPlay(g_pPlayer1);
  const bool two = inPlay(g_pPlayer2);
  if (!one && !two) return;
  // A maximum of 0 (nothing to score) gives 0 rather than a division by 0.
  const auto percent = [](int points, int maximum) { return maximum != 0 ? 100 * points / maximum : 0; };
  int rate = 0;
  if (one && two) {
    // Multiplying by 100 before the integer division keeps the precision: 7 points of 9 give 77.
    // Here the two players' points are added and set against player 1's maximum alone.
    rate = percent(r.point[0] + r.point[1], r.pointMax[0]);
  } else if (one) {
    rate = percent(r.point[0], r.pointMax[0]);
  } else {
    rate = percent(r.point[1], r.pointMax[1]);
  }
  const int compatibility = static_cast<int>(100.0f * r.compatibility);
  if (m_iMergeCount == 0) {
    m_iRate = rate;
    m_iCompatibility = compatibility;
  } else {
    // Each merge halves what was there, so later trials weigh more: 80 then 60 gives 70, and a
    // third result of 100 gives 85. Fractions are dropped.
    m_iRate = (m_iRate + rate) / 2;
    m_iCompatibility = (m_iCompatibility + compatibility) / 2;
  }
  ++m_iMergeCount;
}

int vrbActionSequence::getResult() const {
  const ActionResult& r = lastResult();
  // Ranks come from the last trial only, while the percentages below cover every merged one. One
  // rank of 4 is enough to fail, but both must be -1 to count as nobody.
  if (r.rank[0] == 4 || r.rank[1] == 4 || (r.rank[0] == -1 && r.rank[1] == -1)) return kNoResult;
  const bool both = inPlay(g_pPlayer1) && inPlay(g_pPlayer2);
  if (m_iRate >= 80 && (!both || m_iCompatibility >= 80)) return 0;
  return 1;
}

void new_Action(void* p) {
  if (p != nullptr && g_pActionSequence != nullptr) g_pActionSequence->start(*static_cast<const int*>(p));
}

// ---- the trial base

ScoreManager* vrbActionSqBase::scoreManager() {
  // The flag is static, so the message appears once per run of the program and not once per trial.
  static bool s_bMissingSaid = false;
  if (g_pScoreManager == nullptr && !s_bMissingSaid) {
    s_bMissingSaid = true;
    g_dbgConsole.errPrintf("vrbActionSqBase: no score manager; the trials score nothing\n");
  }
  return g_pScoreManager;
}

vrbActionSqBase::vrbActionSqBase() {
  // Participation is fixed at construction. setSuccess() and setEnd() use this copy, whereas
  // decLife() and the lamps ask again whether the player is in play.
  m_bParticipate[0] = inPlay(g_pPlayer1);
  m_bParticipate[1] = inPlay(g_pPlayer2);
}

// The kind's own part is already destroyed here, so its freeInputLayouts() can no longer be
// reached; layouts a kind owns must be freed by its own destructor or earlier.
vrbActionSqBase::~vrbActionSqBase() {
  freeSlot(m_iCautionSlot);
  freeSlot(m_iResultSlot);
  freeSlot(m_iCompatSlot);
}

int vrbActionSqBase::actionDataNo() {
  if (g_pFenwirth == nullptr) return -1;
  return g_pFenwirth->getDataNo(acpSystem::getRegion() == 1 ? "ok_sp_action.fnr" : "ok_sp_English_action.fnr", 0);
}

int vrbActionSqBase::putAction(int trunk, int moveType) {
  const int data = actionDataNo();
  if (data < 0 || trunk < 0) return -1;
  const int slot = g_pFenwirth->set(data, static_cast<vrbFenwirth::MOVE_TYPE>(moveType), trunk);
  // Slots outside the table become -1, which lets putResult2D() index m_slot with any slot that
  // isn't -1.
  return slot >= 0 && slot < vrbFenwirth::kSlotNum ? slot : -1;
}

void vrbActionSqBase::freeSlot(s32& slot) {
  if (slot != -1 && g_pFenwirth != nullptr) g_pFenwirth->del(slot);
  slot = -1;
}

void vrbActionSqBase::publish(int kind) const {
  vrbActionSequence* c = g_pActionSequence;
  if (c == nullptr) return;
  c->m_iRunState = m_iState;
  c->m_iActionKind = kind;
  c->m_iRequest[0] = m_data.player[0];
  c->m_iRequest[1] = m_data.player[1];
}

void vrbActionSqBase::setData(int n) {
  // Reset before the range check, so a needle speed-up from the previous set ends even when n is
  // refused and the other values stay.
  gSpeedChange = false;
  gTimingMulSpeed = 1.0f;
  if (n < 0 || n >= kDataSets) {
    g_dbgConsole.errPrintf("vrbActionSqBase setData No Error\n");
    return;
  }
  const DataRow& row = kDataRows[n];
  Data& d = m_data;
  // With R = 20, set 3 gets a lead-in of 905 - 20 = 885 and a window of 225 + 20 = 245. Its
  // caution moves by the same -20, from 385 to 365 and from 515 to 495.
  d.leadIn = row.leadIn + row.leadR * static_cast<int>(g_GameParam.getActionTimeRate());
  d.window = row.window + row.windowR * static_cast<int>(g_GameParam.getActionTimeRate());
  // Set 3's caution window sits before its input, which R moves.
  const int r = row.cautionStartR != 0 || row.cautionEndR != 0 ? d.leadIn - row.leadIn : 0;
  d.cautionStart = row.cautionStart + (row.cautionStartR != 0 ? r : 0);
  d.cautionEnd = row.cautionEnd + (row.cautionEndR != 0 ? r : 0);
  d.result = row.result;
  d.penalty = row.penalty;
  d.delay = row.delay;
  d.needleLead = row.needleLead;
  d.instruction = row.instruction;
  d.player[0] = row.player1;
  d.player[1] = row.player2;
  for (int i = 0; i < SCENE_NUM; ++i) d.scene[i] = row.scene[i];
  // These sets replace the roles copied from the row. Sets 5, 6, 10 and 12 each take one random
  // draw, so adding a draw changes the random numbers that later callers get.
  switch (n) {
    case 5:
      if (!drawBit()) {
        d.player[0] = 0;
        d.player[1] = 2;
      }
      break;
    case 6:
      if (!drawBit()) {
        d.player[0] = 1;
        d.player[1] = 0;
        d.scene[SCENE_SUCCESS] = 31;
        d.scene[SCENE_FAILURE] = 32;
      }
      break;
    case 10: {
      const bool bit = drawBit();
      if (g_pActionSequence != nullptr) g_pActionSequence->m_iAlternation = bit ? 1 : 0;
      d.player[0] = d.player[1] = bit ? 1 : 3;
      break;
    }
    case 11: {
      // The pair set 10 did not use.
      const bool bit = g_pActionSequence != nullptr && g_pActionSequence->m_iAlternation != 0;
      // If set 10 drew 1 it used role 1 for both players, so this set uses 3. Without a controller
      // the bit reads as 0 and the role is 1.
      d.player[0] = d.player[1] = bit ? 3 : 1;
      break;
    }
    case 12:
      if (drawBit()) {
        d.player[0] = 3;
        d.player[1] = 1;
      }
      break;
    default:
      break;
  }
  if (row.actionIndex >= 0 && g_pScoreManager != nullptr) g_pScoreManager->m_iActionNo = row.actionIndex;
  if (row.speedUp != 0.0f) {
    gSpeedChange = true;
    gTimingMulSpeed = row.speedUp;
  }
  d.set = n;
}

void vrbActionSqBase::calc() {
  // A catch-up count of 2 gives three steps in this frame. Only the first has m_bFirstStep set,
  // which stepSlot() and stepTimerGauge() use to decide on the post-step.
  const int steps = (g_pFNScene != nullptr ? g_pFNScene->m_iCatchUp : 0) + 1;
  for (int step = 0; step < steps; ++step) {
    m_bFirstStep = step == 0;
    action_calc();
    // The start and end are matched by equality on m_iFrame, so the data must be loaded before the
    // start frame has passed. The layout is placed on the start frame and blinks from the next
    // one, with its counter at 0.
    if (m_data.cautionEnd != 0) {
      const int f = m_iFrame;
      if (f == m_data.cautionStart) {
        putCaution();
      } else if (f == m_data.cautionEnd) {
        delCaution();
      } else if (f > m_data.cautionStart && f < m_data.cautionEnd && m_iCautionSlot != -1) {
        blink(m_iCautionSlot, m_iCautionBlink);
      }
    }
    ++m_iFrame;
  }
}

// Clears the marks of an earlier input window, so that setEnd() judges only successes made since
// this call.
void vrbActionSqBase::setStart() {
  m_iRank[0] = m_iRank[1] = -1;
  m_bSuccess[0] = m_bSuccess[1] = false;
  vrbAudio_request_add_base(kSoundStart, 0, true);
}

void vrbActionSqBase::setSuccess(PLAYER p, bool withSound) {
  if (!m_bParticipate[p]) return;
  m_bSuccess[p] = true;
  if (withSound) vrbAudio_request_add_base(kSoundSuccess, 0, true);
}

void vrbActionSqBase::setEnd() {
  // A player who takes no part can't cause a failure, and the sound is requested once even if both
  // participants failed.
  const bool failed = (m_bParticipate[0] && !m_bSuccess[0]) || (m_bParticipate[1] && !m_bSuccess[1]);
  if (failed) vrbAudio_request_add_base(kSoundFailure, 0, true);
}

void vrbActionSqBase::putRank2D(PLAYER p, int rank) {
  if (g_pActionSequence != nullptr && g_pActionSequence->m_iSequenceNo == 10) return;
  // The old rank is freed before the range check, so a rank outside 0 to 4 simply clears the
  // display. Rank 3 for player 2 uses trunk 24 + 6 + 1 = 31.
  freeSlot(m_iRankSlot[p]);
  if (rank < 0 || rank > 4) return;
  m_iRankSlot[p] = putAction(24 + 2 * rank + p, vrbFenwirth::MOVE_NONE);
}

void vrbActionSqBase::delRank2D() {
  freeSlot(m_iRankSlot[0]);
  freeSlot(m_iRankSlot[1]);
}

void vrbActionSqBase::putResult2D(int grade, bool showGrade) {
  // Layouts of an earlier call would otherwise stay up unowned.
  delResult2D();
  static constexpr int kGradeTrunks[] = {34, 19, 20};
  if (showGrade && grade >= 0 && grade <= 2) m_iResultSlot = putAction(kGradeTrunks[grade], vrbFenwirth::MOVE_NONE);
  if (!inPlay(g_pPlayer1) || !inPlay(g_pPlayer2)) return;
  m_iCompatSlot = putAction(35, vrbFenwirth::MOVE_NONE);
  if (m_iCompatSlot == -1) return;
  FnkTrunk* trunk = g_pFenwirth->m_slot[m_iCompatSlot].pTrunk;
  if (trunk == nullptr) return;
  // Branch 2 for two top ranks, 0 for a failure, else 1.
  const int r1 = m_iRank[0];
  const int r2 = m_iRank[1];
  // Ranks 0 and 1 sum to 1 and show branch 2; 1 and 1 sum to 2 and show branch 1; 0 and 4 show
  // branch 0.
  const int shown = r1 + r2 < 2 ? 2 : (r1 == 4 || r2 == 4 ? 0 : 1);
  for (int b = 0; b < 3; ++b) {
    if (b == shown) {
      trunk->StartBranch(b, 1);
    } else {
      trunk->SleepBranch(b);
    }
  }
}

void vrbActionSqBase::delResult2D() {
  freeSlot(m_iResultSlot);
  freeSlot(m_iCompatSlot);
}

void vrbActionSqBase::decLife() {
  const bool both = inPlay(g_pPlayer1) && inPlay(g_pPlayer2);
  // Integer division: a penalty of 15 costs each of two players 7, and a single player the full
  // 15.
  const int penalty = both ? m_data.penalty / 2 : m_data.penalty;
  for (acpPlayer* p : {g_pPlayer1, g_pPlayer2}) {
    if (inPlay(p)) p->decLife(static_cast<float>(penalty), m_data.set != 4);
  }
}

void vrbActionSqBase::putCaution() {
  freeSlot(m_iCautionSlot);
  m_iCautionSlot = putAction(vrbActionSequence::kCautionTrunk, vrbFenwirth::MOVE_NONE);
  m_iCautionBlink = 0;
}

void vrbActionSqBase::delCaution() { freeSlot(m_iCautionSlot); }

void vrbActionSqBase::addScene(int which) const {
  if (g_pFNScene != nullptr) g_pFNScene->add(m_data.scene[which]);
}

void vrbActionSqBase::addResultScenes() const {
  // Both states must be 1, whether or not both players take part, so a kind has to set an absent
  // player's state to 1 for the success scene to be added.
  const bool success = m_iPlayerState[0] == 1 && m_iPlayerState[1] == 1;
  addScene(success ? SCENE_SUCCESS : SCENE_FAILURE);
  addScene(SCENE_CLOSING);
}

void vrbActionSqBase::putInstruction(const char* what) {
  freeSlot(m_iInstSlot);
  const std::string file =
      std::string(acpSystem::getRegion() == 1 ? "ok_sp_action_inst_" : "ok_sp_English_action_inst_") + what + ".fnr";
  const int data = g_pFenwirth != nullptr ? g_pFenwirth->getDataNo(file.c_str(), 0) : -1;
  if (data >= 0) m_iInstSlot = g_pFenwirth->set(data, vrbFenwirth::MOVE_NONE, 0);
  if (m_iInstSlot < 0 || m_iInstSlot >= vrbFenwirth::kSlotNum) m_iInstSlot = -1;
  // The flag is set and the gauges hidden even if no layout could be placed, so each call needs
  // its delInstruction() regardless of the slot.
  if (g_pActionSequence != nullptr) g_pActionSequence->m_bInstruction = true;
  for (acpPlayer* p : {g_pPlayer1, g_pPlayer2}) {
    if (p != nullptr) p->setHpGaugeBack(false);
  }
}

void vrbActionSqBase::delInstruction() {
  freeSlot(m_iInstSlot);
  if (g_pActionSequence != nullptr) g_pActionSequence->m_bInstruction = false;
  for (acpPlayer* p : {g_pPlayer1, g_pPlayer2}) {
    if (p != nullptr) p->setHpGaugeBack(true);
  }
}

FnkTrunk* vrbActionSqBase::trunkOf(int slot) {
  if (g_pFenwirth == nullptr || slot < 0 || slot >= vrbFenwirth::kSlotNum) return nullptr;
  return g_pFenwirth->m_slot[slot].pTrunk;
}

void vrbActionSqBase::stepSlot(int slot, float dt) const {
  FnkTrunk* trunk = trunkOf(slot);
  if (trunk == nullptr) return;
  trunk->ServerExec(dt);
  // ServerExec() runs several times when catching up, and each extra step needs its own post-step.
  // The first is left to the layout table, which would otherwise post-step it twice.
  if (!m_bFirstStep) trunk->ServerPostExec();
}

void vrbActionSqBase::placeAt(int slot, const float offset[3]) {
  if (trunkOf(slot) == nullptr) return;
  ov::_sSerial::_sMatrix44 m = ov::_sSerial::_sMatrix44::unit;
  m.m[0][3] = offset[0];
  m.m[1][3] = offset[1];
  m.m[2][3] = offset[2];
  g_pFenwirth->setMasterMatrix(slot, m);
}

void vrbActionSqBase::stepTimerGauge(int slot, bool pending) const {
  FnkTrunk* trunk = trunkOf(slot);
  if (trunk == nullptr) return;
  const int w = m_data.window;
  // A window of a frame or none has no time to show.
  if (!pending || w <= 1) {
    // A step of 0 updates the trunk without moving the gauge on.
    trunk->ServerExec(0.0f);
  } else if (w - 1 > 100) {
    // Long windows advance by a fraction of a layout frame: a window of 225 moves 100 / 224, about
    // 0.45, per step.
    trunk->ServerExec(100.0f / static_cast<float>(w - 1));
  } else {
    // Whole layout frames up to where the window stands.
    const float k = 100.0f / static_cast<float>(w - 1);
    // With a window of 55 and the timer at 44, 10 steps have passed and k is about 1.85, so the
    // target is 18. The loop plays whole frames from the elapsed time up to it, which makes up for
    // skipped ones.
    const int target = static_cast<int>(static_cast<float>(w - m_iTimer - 1) * k);
    for (int e = static_cast<int>(trunk->getElapsedTime()); e <= 100 && e < target; ++e) {
      trunk->ServerExec(1.0f);
      trunk->ServerPostExec();
    }
    trunk->ServerExec(0.0f);
  }
  if (!m_bFirstStep) trunk->ServerPostExec();
}

void vrbActionSqBase::runCycle(int kind) {
  // Published before the state's step runs, so a state change made in this step reaches the
  // controller on the next one.
  publish(kind);
  switch (m_iState) {
    case STATE_LEAD_IN:
      if (m_iTimer == m_data.leadIn) {
        addScene(SCENE_LEAD_IN_A);
        addScene(SCENE_LEAD_IN_B);
      }
      leadIn();
      break;
    case STATE_INPUT:
      input();
      // When input() closes the window the code falls through to countDown(), so a timer set there
      // for the result already loses one in this same step.
      if (m_iState == STATE_INPUT) return;  // the window's own count
      break;
    case STATE_RESULT:
      result();
      break;
    case STATE_DONE:
      break;
    default:
      g_dbgConsole.errPrintf("vrbActionSequence MODE_ERROR\n");
      break;
  }
  countDown();
}

void vrbActionSqBase::result() {
  // For set 0 this is timer 99 - 35 - 1 = 63. If the result state was entered with the timer at
  // 99, its first step sees 98 and the penalty falls 35 steps later, so the delay counts from the
  // start of the result.
  if (m_iTimer == m_data.result - m_data.delay - 1 && (m_iPlayerState[0] != 1 || m_iPlayerState[1] != 1)) decLife();
  // Runs on every step of the result state, so an override must cope with layouts it has already
  // freed.
  freeInputLayouts();
  if (m_iTimer > 0) return;
  // runCycle() counts down right after this, so the done state begins with the timer at 1 and
  // reaches 0 at the end of its first step.
  m_iTimer = 2;
  m_iState = STATE_DONE;
  delRank2D();
}

void vrbActionSqBase::setLamps(int on) const {
  for (int p = 0; p < 2; ++p) {
    if (inPlay(p == 0 ? g_pPlayer1 : g_pPlayer2)) setJvsOutputStartButton(p, on);
  }
}

// Bit 4 of the timer: lit from 31 to 16 and dark from 15 to 0, so a countdown ends with the lamps
// off.
void vrbActionSqBase::blinkLamps() const { setLamps((m_iTimer >> 4) & 1); }
