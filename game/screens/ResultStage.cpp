// The stage result: its values, layouts, the drum roll and the gauge swing,
// the settled display and the comment.
#include "game/screens/ResultStage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/frontend/vrb_audio.h"
#include "engine/math/Random.h"
#include "engine/runtime/System.h"
#include "engine/text/FontManager.h"
#include "game/player/Player.h"
#include "game/screens/GameParam.h"
#include "game/screens/ScoreManager.h"
#include "game/screens/ScreenKit.h"
#include "game/screens/StrComma.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "layout/kernel/FnkTrunk.h"
#include "platform/arcade/game/System.h"

// Runs the display that follows a stage: totals roll while a gauge swings for two players or rank
// marks cycle for one, then the real values settle, a comment appears and a fade ends it. init
// reads the figures from ScoreManager and comes first; exec then advances m_iStep call by call and
// builds the layouts in step 0. The steps write m_iNumber, which setStr2d turns into the texts
// behind the layouts' values. skip2d is the common end of a finished and a skipped roll. The skip
// flag and the sound handles are globals, so two results cannot run side by side.
u8 gResultStageSkipFlag = 0;
// Kept handle of the count sound; 0 means none is held, which is what releaseCount tests.
s32 g_iCountSE01 = 0;
s32 dummy_sound_0 = 0, dummy_sound_1 = 0, dummy_sound_2 = 0, dummy_sound_3 = 0;

namespace {

// Lets init and finish walk the same four handles, so what one takes the other gives back.
constexpr s32* kResultReserved[] = {&dummy_sound_0, &dummy_sound_1, &dummy_sound_2, &dummy_sound_3};

// Frames of each step; a step of N frames ends on its (N+1)th.
constexpr int kResultStepFrames[] = {0, 30, 120, 0, 0, 240, 120, 0, 0};

// The panel layout's branches that start each slot, and their move types.
struct ResultSlotStart {
  int branch;
  vrbFenwirth::MOVE_TYPE move;
};
// Entry i starts m_iSlot[i], so the order must follow the slot enumerators up to COMMENT. The
// assert below catches a wrong length but not a wrong order.
constexpr ResultSlotStart kResultSlotStart[] = {
    {0, vrbFenwirth::MOVE_NONE},  {1, vrbFenwirth::MOVE_NONE},  {2, vrbFenwirth::MOVE_NONE},
    {4, vrbFenwirth::MOVE_NONE},  {10, vrbFenwirth::MOVE_OWNER}, {11, vrbFenwirth::MOVE_NONE},
    {9, vrbFenwirth::MOVE_NONE},  {8, vrbFenwirth::MOVE_NONE},
};
static_assert(std::size(kResultSlotStart) == ResultStage::COMMENT);

constexpr const char* kResultCommentStem = "extra:extra/other/fenwirth/extra/stageresult";

// The stage's row among the stages that have a result: 1, 2, 3, 5 (and 6
// for the title's names); -1 for others.
int resultStageIndex(int stage) {
  // The -1 matters to callers: init2d then starts no title name, while commentBranch falls back to
  // row 0.
  switch (stage) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 5: return 3;
    case 6: return 4;
    default: return -1;
  }
}

// Teamwork bands of the comment: below 20, 20-39, 40-59, 60-79, 80-89, 90
// and over.
int resultTeamworkBand(int t) {
  if (t < 20) return 0;
  if (t < 40) return 1;
  if (t < 60) return 2;
  if (t < 80) return 3;
  if (t < 90) return 4;
  return 5;
}

void resultCue(u32 id) { vrbAudio_request_add_base(id, 0, false); }

// Restarts the layout before showing it, so it is seen from its beginning; a slot without a trunk
// skips the restart.
void resultRestartShown(int slot) {
  if (FnkTrunk* t = screenkit::trunkOf(slot)) t->Restart();
  screenkit::setVisible(slot, true);
}

}  // namespace

ResultStage::ResultStage() { std::fill(std::begin(m_iSlot), std::end(m_iSlot), -1); }

ResultStage::~ResultStage() {
  finish();
  m_font.destroy();
}

// init2d loads by this stem and del2d unloads by it again, so the region must not change while the
// layouts exist.
const char* ResultStage::panelStem() {
  return acpSystem::getRegion() == 1 ? "extra:extra/other/fenwirth/extra/ok_sp_stage_result"
                                     : "extra:extra/other/fenwirth/extra/ok_sp_English_stage_result";
}

void ResultStage::init() {
  // What an earlier init took goes first.
  finish();
  ScoreManager* scores = g_pScoreManager;
  const bool two = g_GameParam.m_bTwoPlayerGame != 0;
  m_iStage = pGameLoop != nullptr ? pGameLoop->m_iStage : 1;
  // Only the array index is clamped; m_iStage keeps the loop's value for the title and the
  // comment.
  const int s = std::clamp(m_iStage, 0, ScoreManager::kStages - 1);
  m_iPrevStage = m_iStage;
  // Place 100 stands when there is no earlier result or no ScoreManager. Otherwise a place is the
  // zero-based rank plus one.
  m_iPrevPlace = 100;
  m_iPrevGrand = m_iPrevTeamwork = 0;
  if (m_iStage >= 2 && scores != nullptr) {
    const int p = std::clamp(scores->getPlayBeforeStage(), 0, ScoreManager::kStages - 1);
    m_iPrevStage = p;
    // m_iGrandTotal is read right after each setTotalScore call. Keep each pair together: this one
    // gives the total up to the earlier stage, the later one with -1 the total now.
    scores->setTotalScore(two, p);
    m_iPrevGrand = scores->m_iGrandTotal;
    m_iPrevTeamwork = scores->m_iCompatibility[p];
    m_iPrevPlace = g_GameParam.getScoreRankByFixRanknig(m_iPrevGrand, p) + 1;
  }
  m_iGrand = m_iTeamwork = 0;
  m_iPlace = 100;
  m_iRank[0] = m_iRank[1] = -1;
  if (scores != nullptr) {
    scores->setTotalScore(two, -1);
    m_iGrand = scores->m_iGrandTotal;
    // A teamwork above 100 counts as 0, which keeps the value within the gauge's reach; exec waits
    // for the gauge to pass it.
    m_iTeamwork = scores->m_iCompatibility[s] > 100 ? 0 : scores->m_iCompatibility[s];
    m_iPlace = g_GameParam.getScoreRankByFixRanknig(m_iGrand, s) + 1;
    for (int p = 0; p < 2; ++p) m_iRank[p] = scores->m_iStageRank[s][p];
  }
  m_iStep = m_iCounter = 0;
  m_bDone = 0;
  gResultStageSkipFlag = 0;
  m_bTwoPlayer = two ? 1 : 0;
  for (int p = 0; p < 2; ++p) m_bShow[p] = two || IsPlayerInGame(p) ? 1 : 0;
  // Each handle is requested and stopped at once, so it stays held without playing until finish
  // releases it.
  for (s32* handle : kResultReserved) {
    *handle = vrbAudio_request_keep_add_base(kCueHigh, 0, false, true);
    vrbAudio_stop_keep_add_base(*handle);
  }
}

void ResultStage::init2d() {
  // Set before anything is loaded, because del2d does nothing to the layouts while this is 0.
  m_bCreated = 1;
  screenkit::loadFont(m_font, kFontFile, g_pBankManager != nullptr ? g_pBankManager->getFontManager() : nullptr,
                      kFontSlot);
  screenkit::loadPair(panelStem());
  const int data = screenkit::dataOf(panelStem());
  m_pTextTable = screenkit::textTable(data, "result");
  // The strings start empty because the values are bound before setStr2d first points them at
  // m_text. The array is owned here and deleted in del2d.
  m_pValues = new ov::_sFontDef::Variant[kValues];
  for (int i = 0; i < kValues; ++i) {
    m_pValues[i].typeID = ov::_sFontDef::kTYPE_STRING;
    m_pValues[i].pString = "";
  }
  screenkit::loadPair(kResultCommentStem);

  std::fill(std::begin(m_iNumber), std::end(m_iNumber), 0);
  // The earlier stage's figures stand first; settlePair later replaces them with the current ones.
  // Scores are stored in hundreds, so 12345 shows as 1234500.
  m_iNumber[GRAND] = m_iPrevGrand * 100;
  m_iNumber[PLACE] = m_iNumber[PLACE_FIGURE] = m_iPrevPlace;
  m_iNumber[TEAMWORK] = m_iPrevTeamwork;

  for (int i = 0; i < COMMENT; ++i) {
    // A slot that cannot be set stays -1 and the rest still start. Only the title is visible at
    // first; exec shows the others. COMMENT lies outside this loop and is filled by skip2d.
    m_iSlot[i] = -1;
    if (g_pFenwirth == nullptr || data < 0) continue;
    const int slot = g_pFenwirth->set(data, kResultSlotStart[i].move, kResultSlotStart[i].branch);
    vrbFenwirth::SSlot* s = screenkit::slotOf(slot);
    if (s == nullptr) continue;
    m_iSlot[i] = slot;
    s->iDrawGroup = 0;
    s->bVisible = i == TITLE;
    // The stage's closing scene holds its last frame under the stage-score
    // pause while the result runs: the result's own layouts go on.
    s->bPausable = false;
  }
  screenkit::sleepBranches(m_iSlot[TITLE], 0, 4);
  if (const int name = resultStageIndex(m_iStage); name >= 0) screenkit::startBranch(m_iSlot[TITLE], name);
  for (int i : {PANEL_1P, PANEL_2P}) {
    screenkit::bindValues(m_pTextTable, m_iSlot[i], m_pValues, kValues);
    screenkit::sleepBranches(m_iSlot[i], 0, 7);
  }
  for (int i : {PAIR, PLACE_PANEL}) {
    screenkit::bindValues(m_pTextTable, m_iSlot[i], m_pValues, kValues);
    screenkit::sleepBranches(m_iSlot[i], 0, 3);
    screenkit::sleepBranch(m_iSlot[i], 5);
  }
  setHeart(m_iPrevTeamwork / 10 * 10);
  screenkit::startBranch(m_iSlot[PLACE_PANEL], ordinalBranch(m_iPrevPlace));
  setStr2d();
}

// English ordinal endings: 1, 21 and 101 give 0, while 11, 12 and 13 give 3 like every other
// place, as does the default 100.
int ResultStage::ordinalBranch(int place) {
  const int last = place % 10, lastTwo = place % 100;
  if (last == 1 && lastTwo != 11) return 0;
  if (last == 2 && lastTwo != 12) return 1;
  if (last == 3 && lastTwo != 13) return 2;
  return 3;
}

void ResultStage::exec() {
  // The press is latched and counts only from step 2 on, when the layouts exist. Step 5 does not
  // look at it, so the settled result keeps its full time.
  if (m_iStep >= 2 && checkPlayerTrgOnStartBHarrok()) m_bSkip = 1;
  const int counter = m_iCounter;
  // Tests the count before the increment below. A case that changes step sets m_iCounter to 0
  // after that increment, so the next step begins at exactly 0.
  const bool ends = m_iStep >= 0 && m_iStep < static_cast<int>(std::size(kResultStepFrames)) &&
                    counter >= kResultStepFrames[m_iStep];
  ++m_iCounter;
  switch (m_iStep) {
    case 0:
      m_iStep = 1;
      m_iCounter = 0;
      m_bSkip = 0;
      g_iCountSE01 = 0;
      init2d();
      break;
    case 1:
      if (m_bTwoPlayer != 0) {
        screenkit::setVisible(m_iSlot[PAIR], true);
        screenkit::setVisible(m_iSlot[GAUGE], true);
      } else {
        if (m_bShow[0] != 0) screenkit::setVisible(m_iSlot[PANEL_1P], true);
        if (m_bShow[1] != 0) screenkit::setVisible(m_iSlot[PANEL_2P], true);
      }
      if (!ends) break;
      m_iStep = 2;
      m_iCounter = 0;
      if (!vrbAudio_check_playing_handle(g_iCountSE01)) {
        releaseCount();
        g_iCountSE01 = vrbAudio_request_keep_add_base(kCueCount, 0, false, true);
      }
      break;
    case 2: {
      // For one player the frame count alone ends the roll; for two the gauge must also be at the
      // real teamwork, so the roll may run longer.
      bool counted = ends;
      if (m_bTwoPlayer != 0) {
        m_iNumber[TEAMWORK] = getDramNumber(2);
        const int k = m_iGaugePhase++;
        // Eight degrees a call makes a full swing in 45 calls, and the wrap at 360 falls on a
        // whole number of swings, so it does not jump.
        constexpr f32 kRadiansPerStep = 8.0f * 3.14159265358979f / 180.0f;
        const int g0 = static_cast<int>(std::sin(kRadiansPerStep * static_cast<f32>(k % 360)) * 50.0f + 50.0f);
        const int g1 = static_cast<int>(std::sin(kRadiansPerStep * static_cast<f32>((k + 1) % 360)) * 50.0f + 50.0f);
        setHeart(g0);
        // Stops when the teamwork lies between this gauge position and the next, give or take 1.
        // At k = 0 the positions are 50 and 56, so 49 to 57 stop it. The margin is needed at the
        // top: the angles miss 90 degrees and the cut to int peaks at 99, so 100 matches only
        // through the + 1.
        counted = ends && m_iTeamwork >= std::min(g0, g1) - 1 && m_iTeamwork <= std::max(g0, g1) + 1;
      } else {
        // The rank mark changes every third call: counts 0, 3 and 12 start branches 0, 1 and 4,
        // and 15 starts 0 again.
        if (counter % 3 == 0) {
          for (int i : {PANEL_1P, PANEL_2P}) {
            if (m_bShow[i - PANEL_1P] == 0) continue;
            screenkit::sleepBranches(m_iSlot[i], 0, 5);
            screenkit::startBranch(m_iSlot[i], (counter / 3) % 5);
          }
        }
        m_iNumber[PLACE_FIGURE] = getDramNumber(2);
      }
      m_iNumber[TOTAL_1P] = getDramNumber(0);
      m_iNumber[TOTAL_2P] = getDramNumber(0);
      if (!counted && m_bSkip == 0) break;
      m_iStep = 3;
      m_iCounter = 0;
      releaseCount();
      // skip2d settles the numbers, plays the cues and moves on to step 5 itself, so the normal
      // ending below must not run as well.
      if (m_bSkip != 0) {
        skip2d();
        break;
      }
      finalNumbers();
      if (m_bTwoPlayer != 0) {
        settlePair(true);
      } else {
        showRanks();
        resultCue(kCueResult);
      }
      break;
    }
    case 3:
      // Step 3 lasts no extra frames, so an unskipped roll reaches skip2d on the next call, with
      // its cues already played.
      if (!ends && m_bSkip == 0) break;
      m_iStep = 5;
      m_iCounter = 0;
      skip2d();
      break;
    case 5:
      if (!ends) break;
      m_iStep = 6;
      if (g_pFenwirth != nullptr) {
        const int fade = screenkit::show(kFadeOut, vrbFenwirth::MOVE_NONE, 0);
        if (vrbFenwirth::SSlot* f = screenkit::slotOf(fade)) f->bPausable = false;
        // The fade's slot is not kept in m_iSlot, so del2d cannot free it; this request does so
        // after kFadeOutFrames.
        if (fade >= 0) g_pFenwirth->addRequest(vrbFenwirth::SRequest(vrbFenwirth::kRequestFree, fade, kFadeOutFrames));
      }
      m_iCounter = 0;
      del2d();
      for (acpPlayer* p : {g_pPlayer1, g_pPlayer2}) {
        if (p != nullptr) p->setHpGaugeBack(false);
      }
      break;
    case 6:
      if (!ends) break;
      m_iStep = 7;
      m_iCounter = 0;
      break;
    case 7:
      m_iStep = 8;
      break;
    case 8:
      m_bDone = 1;
      break;
    default:
      break;
  }
  // From step 6 on the values are gone, so there is nothing left to refresh.
  if (m_iStep <= 5) setStr2d();
}

// Works in 64 bits so that the factor of 100 and the sum cannot overflow before the clamp. The
// total is clamped from the uncapped parts. Without a ScoreManager all figures are 0.
void ResultStage::finalNumbers() {
  const ScoreManager* scores = g_pScoreManager;
  const int s = std::clamp(m_iStage, 0, ScoreManager::kStages - 1);
  for (int p = 0; p < 2; ++p) {
    const long long kill = scores != nullptr ? static_cast<long long>(scores->m_iKillScore[s][p]) * 100 : 0;
    const long long action = scores != nullptr ? static_cast<long long>(scores->m_iActionScore[s][p]) * 100 : 0;
    m_iNumber[KILL_1P + p] = static_cast<s32>(std::clamp<long long>(kill, 0, kDisplayCap));
    m_iNumber[ACTION_1P + p] = static_cast<s32>(std::clamp<long long>(action, 0, kDisplayCap));
    m_iNumber[TOTAL_1P + p] = static_cast<s32>(std::clamp<long long>(kill + action, 0, kDisplayCap));
  }
}

// Below 20 the gauge gives way to the LOW layout and its cue; from 90 the HIGH layout joins the
// gauge and both cues play. The gauge rests on whole tens, so 87 shows as 80. skip2d passes false
// for sounds when exec has already played them.
void ResultStage::settlePair(bool sounds) {
  m_iNumber[GRAND] = static_cast<s32>(std::min<long long>(static_cast<long long>(m_iGrand) * 100, kDisplayCap));
  m_iNumber[PLACE] = m_iPlace;
  m_iNumber[TEAMWORK] = m_iTeamwork;
  const int t = m_iTeamwork;
  if (t < 20) {
    screenkit::setVisible(m_iSlot[GAUGE], false);
    resultRestartShown(m_iSlot[LOW]);
    if (sounds) resultCue(kCueLow);
  } else if (t >= 90) {
    resultRestartShown(m_iSlot[HIGH]);
    if (sounds) resultCue(kCueHigh);
    screenkit::setVisible(m_iSlot[GAUGE], true);
    if (sounds) resultCue(kCueResult);
  } else {
    screenkit::setVisible(m_iSlot[GAUGE], true);
    if (sounds) resultCue(kCueResult);
  }
  setHeart(t / 10 * 10);
}

// A negative rank leaves the panel without a mark, since the rolling marks have been put to sleep
// first.
void ResultStage::showRanks() {
  for (int i : {PANEL_1P, PANEL_2P}) {
    screenkit::sleepBranches(m_iSlot[i], 0, 5);
    const int rank = m_iRank[i - PANEL_1P];
    if (rank >= 0) screenkit::startBranch(m_iSlot[i], rank);
  }
}

void ResultStage::skip2d() {
  // Settles once per init: a second pass would draw another random comment and overwrite the slot
  // of the first.
  if (gResultStageSkipFlag != 0) return;
  releaseCount();
  finalNumbers();
  if (m_bTwoPlayer != 0) {
    settlePair(m_bSkip != 0);
  } else {
    if (m_bSkip != 0) resultCue(kCueResult);
    showRanks();
  }
  m_iStep = 5;
  m_iCounter = 0;
  const int variant = m_bTwoPlayer != 0 ? static_cast<int>(ov::_sRandom::getRandMT_U32() % 3) : 0;
  m_iVariant = variant;
  const int branch = commentBranch(variant);
  if (branch >= 0 && g_pFenwirth != nullptr) {
    m_iSlot[COMMENT] = screenkit::show("/stageresult.fnr", vrbFenwirth::MOVE_NONE, branch);
    if (vrbFenwirth::SSlot* c = screenkit::slotOf(m_iSlot[COMMENT])) c->bPausable = false;
  }
  for (acpPlayer* p : {g_pPlayer1, g_pPlayer2}) {
    if (p != nullptr) p->setLifeUpEnd();
  }
  gResultStageSkipFlag = 1;
}

// Two players: 6 teamwork bands of 3 variants make 18 branches a stage, and 4 stages make the 72
// added outside region 1. Row 2, teamwork 65 and variant 1 give 36 + 9 + 1 = 46, or 118. One
// player uses 144 and 145, or 146 and 147, and -1 means no comment.
int ResultStage::commentBranch(int variant) const {
  const bool japanese = acpSystem::getRegion() == 1;
  if (m_bTwoPlayer != 0) {
    const int index = std::max(resultStageIndex(m_iStage), 0) % 4;
    return index * 18 + resultTeamworkBand(m_iTeamwork) * 3 + variant + (japanese ? 0 : 72);
  }
  int branch = -1;
  if (m_iStage == 1) branch = 144;
  if (m_iStage == 2 || m_iStage == 3 || m_iStage == 5) branch = 145;
  return branch < 0 || japanese ? branch : branch + 2;
}

// The values point into m_text rather than own strings, so rewriting the texts is enough.
// kValueNumber picks the number behind each value.
void ResultStage::setStr2d() {
  for (int i = 0; i < kNumbers; ++i) setStrComma(m_text[i], m_iNumber[i]);
  if (m_pValues == nullptr) return;
  for (int i = 0; i < kValues; ++i) {
    m_pValues[i].typeID = ov::_sFontDef::kTYPE_STRING;
    m_pValues[i].pString = m_text[kValueNumber[i]];
  }
}

void ResultStage::setStrComma(char* out, int value) { gSetStrComma(out, kTextSize, value, 0); }

// Rolling figures repeat one digit from 1 to 9, taken from the system count: kind 2 gives 11 to
// 99, other kinds 11111111 to 99999999.
int ResultStage::getDramNumber(int kind) {
  const int digit = static_cast<int>(ov::_sSystem::ulCount % 9);
  return kind == 2 ? digit * 11 + 11 : (digit + 1) * 11111111;
}

void ResultStage::setHeart(int value) { screenkit::setHeart(m_iSlot[GAUGE], value); }

void ResultStage::releaseCount() {
  if (g_iCountSE01 != 0) vrbAudio_release_keep_add_base(g_iCountSE01, false);
  g_iCountSE01 = 0;
}

void ResultStage::del2d() {
  // Released ahead of the check, so the sound goes even when no layouts exist. Both exec and
  // finish come here, and m_bCreated makes the second call harmless.
  releaseCount();
  if (m_bCreated == 0) return;
  m_bCreated = 0;
  // The slots go before the values bound to them are deleted.
  for (s32& slot : m_iSlot) screenkit::freeSlot(&slot);
  delete[] m_pValues;
  m_pValues = nullptr;
  m_pTextTable = nullptr;
  screenkit::freeFont(m_font, g_pBankManager != nullptr ? g_pBankManager->getFontManager() : nullptr, kFontSlot);
  screenkit::unloadPair(panelStem());
  screenkit::unloadPair(kResultCommentStem);
}

// Can be repeated: released handles are set to 0 and del2d guards itself. init relies on this when
// it starts over.
void ResultStage::finish() {
  del2d();
  for (s32* handle : kResultReserved) {
    if (*handle != 0) vrbAudio_release_keep_add_base(*handle, false);
    *handle = 0;
  }
}
