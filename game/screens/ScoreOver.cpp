// The final score and the affinity screen: the two parts' layouts, counts,
// story scene and comment.
#include "game/screens/ScoreOver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "audio/frontend/vrb_audio.h"
#include "engine/math/Random.h"
#include "engine/text/FontManager.h"
#include "game/layout/FNScene.h"
#include "game/player/Player.h"
#include "game/presentation/Shader.h"
#include "game/screens/ScoreManager.h"
#include "game/screens/ScreenKit.h"
#include "game/screens/StrComma.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameFont.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "layout/kernel/FnkTrunk.h"
#include "platform/arcade/game/System.h"
#include "platform/arcade/input/InterfaceJvs.h"

namespace {

constexpr int kOverRowStage[ScoreOver::kRows] = {1, 2, 3, 5, 7};
// Per row: the panel branch that starts it and the first of its hearts.
constexpr int kOverRowStart[ScoreOver::kRows] = {1, 2, 3, 5, 6};
constexpr int kOverRowHearts[ScoreOver::kRows] = {10, 20, 30, 50, 60};
constexpr int kOverScoreAsleep[] = {10, 11, 20, 21, 30, 31, 32, 33, 34, 35, 40, 41,
                                        42, 43, 44, 45, 50, 51, 52, 53, 54};

// The row of a stage: 1 -> 0, 2 -> 1, 3 -> 2, 5 -> 3, any other -> 4.
int overRowOf(int stage) {
  switch (stage) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 5: return 3;
    default: return 4;
  }
}

// Story scenes by the average teamwork: {lowest average, scene}, highest
// first.
constexpr int kOverScenes[][2] = {{90, 100}, {80, 99}, {70, 90}, {65, 92}, {60, 89},
                              {55, 91},  {50, 94}, {40, 93}, {20, 95}, {-2147483647 - 1, 97}};
// Comment bands by the average: {highest average of the band}, band 0
// first; above 100 falls back to band 0.
constexpr int kOverBandTop[] = {24, 39, 54, 69, 84, 94, 100};

void overCue(u32 id) { vrbAudio_request_add_base(id, 0, false); }

void overRelease(s32* handle) {
  if (*handle != 0) vrbAudio_release_keep_add_base(*handle, false);
  *handle = 0;
}

const char* overScoreStem() {
  return acpSystem::getRegion() == 1 ? "extra:extra/other/fenwirth/extra/ok_sp_tasseido_score"
                                     : "extra:extra/other/fenwirth/extra/ok_sp_English_tasseido_score";
}
const char* overAishoStem() {
  return acpSystem::getRegion() == 1 ? "extra:extra/other/fenwirth/extra/ok_sp_resFinal_Aisho"
                                     : "extra:extra/other/fenwirth/extra/ok_sp_English_resFinal_Aisho";
}
const char* overSceneStem() { return g_iScreenMode == 0 ? "affinity" : "affinity43"; }

ov::_sFontManager* overBankFonts() { return g_pBankManager != nullptr ? g_pBankManager->getFontManager() : nullptr; }
ov::_sFontManager* overGameFonts() { return g_pVRBFont != nullptr ? &g_pVRBFont->getFontManager() : nullptr; }

ov::_sFontDef::Variant* overNewValues(int count) {
  auto* values = new ov::_sFontDef::Variant[count];
  for (int i = 0; i < count; ++i) {
    values[i].typeID = ov::_sFontDef::kTYPE_STRING;
    values[i].pString = "";
  }
  return values;
}

// A slot of the loaded layout `data` at a trunk, draw group 0, shown or
// hidden; -1 when none could be had.
int overShowSlot(int data, vrbFenwirth::MOVE_TYPE move, int trunk, bool visible) {
  if (g_pFenwirth == nullptr || data < 0) return -1;
  const int slot = g_pFenwirth->set(data, move, trunk);
  vrbFenwirth::SSlot* s = screenkit::slotOf(slot);
  if (s == nullptr) return -1;
  s->iDrawGroup = 0;
  s->bVisible = visible;
  return slot;
}

void overRestartShown(int slot) {
  if (FnkTrunk* t = screenkit::trunkOf(slot)) t->Restart();
  screenkit::setVisible(slot, true);
}

}  // namespace

int ScoreOver::gradeBranch(int stage, int e) {
  if (stage == 1) return e < 20 ? 1 : e < 30 ? 2 : e < 40 ? 3 : 4;
  return e < 60 ? 1 : e < 70 ? 2 : e < 90 ? 3 : e < 100 ? 4 : 5;
}

int ScoreOver::seasonBonus(int setting) { return setting == 1 ? 15 : setting == 2 ? 10 : setting == 3 ? 20 : 0; }

int ScoreOver::storyScene(int average) {
  for (const auto& row : kOverScenes) {
    if (average >= row[0]) return row[1];
  }
  return 97;
}

int ScoreOver::commentBand(int average) {
  for (int band = 0; band < static_cast<int>(std::size(kOverBandTop)); ++band) {
    if (average <= kOverBandTop[band]) return band;
  }
  return 0;
}

ScoreOver::ScoreOver() { std::fill(std::begin(m_iAishoSlot), std::end(m_iAishoSlot), -1); }

ScoreOver::~ScoreOver() {
  finish();
  m_numberFont.destroy();
  m_aishoFont.destroy();
}

void ScoreOver::finish() {
  if (m_bScoreLayouts) del2d();
  if (m_bAishoLayouts) del2d_aisho();
}

void ScoreOver::init() {
  m_iFrame = m_iStep = 0;
  m_bDone = m_bScoreDone = 0;
  m_iStage = pGameLoop != nullptr ? pGameLoop->m_iStage : 1;
  if (g_pShader != nullptr) g_pShader->setFrameClear(true);
  for (int p = 0; p < 2; ++p) m_bTookPart[p] = WasPlayerInGame(p) ? 1 : 0;
  m_bTwoPlayer = m_bTookPart[0] != 0 && m_bTookPart[1] != 0 ? 1 : 0;
  m_iSingle = m_bTwoPlayer != 0 ? -1 : (m_bTookPart[1] != 0 && m_bTookPart[0] == 0 ? 1 : 0);
  m_iPlayedCount = 0;
  m_iAchievement = 0;
  if (const ScoreManager* scores = g_pScoreManager) {
    const int count = std::clamp(scores->m_iPlayStageCount, 0, static_cast<int>(std::size(m_iPlayed)));
    for (int i = 0; i < count; ++i) m_iPlayed[m_iPlayedCount++] = overRowOf(scores->getPlayStage(i));
    m_iAchievement = scores->m_iAchievement;
  }
}

void ScoreOver::exec(bool advance, int) {
  switch (m_iStep) {
    case 0:
      init2d();
      init_num();
      m_bSkip = 0;
      m_iScoreSub = 0;
      m_iFrame = 0;
      m_iStep = 1;
      break;
    case 1: {
      const bool done = calcNum(0);
      setStr2d();
      if (done && advance) {
        m_iStep = 2;
        m_bScoreDone = 1;
      }
      break;
    }
    case 2:
      del2d();
      m_iStep = m_bTwoPlayer != 0 ? 3 : 6;
      break;
    case 3:
      init2d_aisho();
      init_num_aisho();
      m_bSkip = 0;
      m_iNextPlayed = 0;
      m_iAishoSub = get_next_disp_stage(0, m_iPlayedCount);
      m_iFrame = 0;
      m_iStep = 4;
      break;
    case 4: {
      const bool done = calcNum_aisho();
      setStr2d_aisho();
      if (done && advance) m_iStep = 5;
      break;
    }
    case 5:
      del2d_aisho();
      m_iStep = 6;
      break;
    case 6:
      m_bDone = 1;
      break;
    default:
      break;
  }
  ++m_iFrame;
}

// The score part ------------------------------------------------------------

void ScoreOver::init2d() {
  m_bScoreLayouts = true;
  screenkit::loadFont(m_numberFont, kNumberFont, overBankFonts(), kNumberFontSlot);
  screenkit::loadPair(overScoreStem());
  const int data = screenkit::dataOf(overScoreStem());
  m_pTextTable = screenkit::textTable(data, "result");
  m_pValues = overNewValues(kScoreValues);
  int panel = 4;
  switch (m_iStage) {
    case 1: panel = 1; break;
    case 2: panel = 2; break;
    case 3: panel = 3; break;
    case 5: panel = 4; break;
    default: {
      const int before = pGameLoop != nullptr ? pGameLoop->m_iPrevStage : 0;
      panel = before == 2 ? 2 : before == 3 ? 3 : 4;
    }
  }
  m_iAchievementSlot = overShowSlot(data, vrbFenwirth::MOVE_NONE, panel, true);
  const int grade = gradeBranch(m_iStage, m_iAchievement);
  for (int b = 1; b <= 5; ++b) {
    if (b != grade) screenkit::sleepBranch(m_iAchievementSlot, b);
  }
  screenkit::startBranch(m_iAchievementSlot, grade);
  m_iScoreSlot = overShowSlot(data, vrbFenwirth::MOVE_NONE, 0, true);
  if (m_iScoreSlot >= 0) screenkit::bindValues(m_pTextTable, m_iScoreSlot, m_pValues, kScoreValues);
  for (int b : kOverScoreAsleep) screenkit::sleepBranch(m_iScoreSlot, b);
}

void ScoreOver::init_num() {
  const ScoreManager* scores = g_pScoreManager;
  m_iPairTotal = 0;
  for (int p = 0; p < 2; ++p) {
    m_iTotal[p] = 0;
    m_iShownTotal[p] = m_iShownRank[p] = -1;
    if (m_bTookPart[p] == 0 || scores == nullptr) continue;
    for (int r = 0; r < kRows; ++r) {
      const int s = kOverRowStage[r];
      const long long points =
          (static_cast<long long>(scores->m_iKillScore[s][p]) + scores->m_iActionScore[s][p]) * 100;
      m_iStageTotal[p][r] = static_cast<s32>(std::min<long long>(points, kStrCommaMax));
      m_iTotal[p] = static_cast<s32>(std::min<long long>(static_cast<long long>(m_iTotal[p]) + m_iStageTotal[p][r],
                                                         0x7FFFFFFF));
      m_iStageRank[p][r] = scores->m_iStageRank[s][p];
    }
    m_iAverageRank[p] = scores->m_iAverageRank[p];
  }
  if (m_bTwoPlayer != 0) {
    m_iPairTotal = static_cast<s32>(std::min<long long>(static_cast<long long>(m_iTotal[0]) + m_iTotal[1], 0x7FFFFFFF));
  }
  m_iShownAchievement = m_iAchievement;
}

bool ScoreOver::calcNum(int) {
  if ((g_pPlayer1 != nullptr && g_pPlayer1->plcheckTrgOnStartB(true)) ||
      (g_pPlayer2 != nullptr && g_pPlayer2->plcheckTrgOnStartB(true))) {
    m_bSkip = 1;
  }
  const s32 before[2] = {m_iShownTotal[0], m_iShownTotal[1]};
  bool done = false;
  switch (m_iScoreSub) {
    case 0:
      // The first 320 frames cannot be skipped.
      if (m_iFrame < kScoreWait) break;
      screenkit::startBranch(m_iScoreSlot, m_bTwoPlayer != 0 ? 50 : 54);
      screenkit::startBranch(m_iScoreSlot, 51);
      m_iScoreSub = m_bTookPart[0] != 0 || m_bTookPart[1] != 0 ? 10 : 30;
      m_bSkip = 0;
      m_iFrame = 0;
      break;
    case 10:
      if (m_iFrame <= 59 && m_bSkip == 0) break;
      for (int b : {10, 11, 20, 21, 52}) screenkit::startBranch(m_iScoreSlot, b);
      m_iScoreSub = 20;
      m_iFrame = 0;
      break;
    case 20:
      for (int p = 0; p < 2; ++p) {
        m_iShownTotal[p] = static_cast<s32>(static_cast<f32>(m_iTotal[p]) * static_cast<f32>(m_iFrame) / 60.0f);
        m_iShownRank[p] = (m_iFrame / 5) % 6;
      }
      if (m_iFrame <= 59 && m_bSkip == 0) break;
      screenkit::startBranch(m_iScoreSlot, 53);
      for (int p = 0; p < 2; ++p) {
        m_iShownTotal[p] = m_iTotal[p];
        m_iShownRank[p] = m_iAverageRank[p];
        if (m_bTookPart[p] == 0) continue;
        const int rank = m_iAverageRank[p] >= 0 && m_iAverageRank[p] <= 4 ? m_iAverageRank[p] : 5;
        screenkit::startBranch(m_iScoreSlot, (p == 0 ? 30 : 40) + rank);
      }
      overCue(kCueRanks);
      m_iScoreSub = 30;
      m_bSkip = 0;
      m_iFrame = 0;
      break;
    case 30:
      if (m_iFrame <= (m_bTwoPlayer != 0 ? 119 : 209) && m_bSkip == 0) break;
      m_iScoreSub = 70;
      m_iFrame = 0;
      break;
    case 70:
    default:
      m_iFrame = 0;
      m_bSkip = 0;
      done = true;
      break;
  }
  const bool changed = m_iShownTotal[0] != before[0] || m_iShownTotal[1] != before[1];
  if (changed && !done) {
    if (!vrbAudio_check_playing_handle(m_iCountHandle)) {
      overRelease(&m_iCountHandle);
      m_iCountHandle = vrbAudio_request_keep_add_base(kCueCount, 0, false, true);
    }
  } else {
    overRelease(&m_iCountHandle);
  }
  return done;
}

void ScoreOver::setStr2d() {
  setStr2d_sub(m_iShownAchievement, 8);
  if (m_bTookPart[0] != 0) setStr2d_sub(m_iShownTotal[0], 2);
  if (m_bTookPart[1] != 0) setStr2d_sub(m_iShownTotal[1], 5);
}

void ScoreOver::setStr2d_sub(int value, int index) {
  if (index < 0 || index >= kScoreValues) return;
  gSetStrComma(m_scoreText[index], value, index == 8 ? 0 : 8);
  if (m_pValues != nullptr) m_pValues[index].pString = m_scoreText[index];
}

void ScoreOver::del2d() {
  overRelease(&m_iCountHandle);
  overRelease(&m_iAishoHandle);
  screenkit::freeSlot(&m_iScoreSlot);
  screenkit::freeSlot(&m_iAchievementSlot);
  delete[] m_pValues;
  m_pValues = nullptr;
  m_pTextTable = nullptr;
  screenkit::freeFont(m_numberFont, overBankFonts(), kNumberFontSlot);
  if (m_bScoreLayouts) screenkit::unloadPair(overScoreStem());
  m_bScoreLayouts = false;
}

// The affinity part ---------------------------------------------------------

int ScoreOver::get_next_disp_stage(int position, int count) const {
  if (position < 0 || position >= count || position >= static_cast<int>(std::size(m_iPlayed))) return 50;
  return m_iPlayed[position] * 10;
}

bool ScoreOver::is_arrive_stage(int row) const {
  for (int i = 0; i < m_iPlayedCount; ++i) {
    if (m_iPlayed[i] == row) return true;
  }
  return false;
}

void ScoreOver::init2d_aisho() {
  m_bAishoLayouts = true;
  screenkit::loadPair(overSceneStem());
  screenkit::loadFont(m_numberFont, kNumberFont, overBankFonts(), kNumberFontSlot);
  screenkit::loadFont(m_aishoFont, kAishoFont, overGameFonts(), kAishoFontSlot);
  screenkit::loadPair(overAishoStem());
  const int data = screenkit::dataOf(overAishoStem());
  m_pTextTable = screenkit::textTable(data, "sp_resut_aisho");
  m_pValues = overNewValues(kAishoValues);
  m_iAishoSlot[PANEL] = overShowSlot(data, vrbFenwirth::MOVE_NONE, 0, true);
  if (m_iAishoSlot[PANEL] >= 0) screenkit::bindValues(m_pTextTable, m_iAishoSlot[PANEL], m_pValues, kAishoValues);
  m_iAishoSlot[GAUGE] = overShowSlot(data, vrbFenwirth::MOVE_OWNER, 1, true);
  m_iAishoSlot[LOW] = overShowSlot(data, vrbFenwirth::MOVE_NONE, 2, false);
  m_iAishoSlot[HIGH] = overShowSlot(data, vrbFenwirth::MOVE_NONE, 3, false);
  m_iAishoSlot[OVER] = overShowSlot(data, vrbFenwirth::MOVE_NONE, 4, false);
  const int panel = m_iAishoSlot[PANEL];
  for (int r = 0; r < kRows; ++r) {
    screenkit::sleepBranches(panel, kOverRowHearts[r], kOverRowHearts[r] + 4);
    screenkit::sleepBranch(panel, kOverRowStart[r]);
  }
  screenkit::sleepBranches(panel, 81, 86);
  screenkit::startBranch(panel, 70);
  screenkit::startBranch(panel, 71);
}

void ScoreOver::init_num_aisho() {
  const ScoreManager* scores = g_pScoreManager;
  long long sum = 0;
  for (int r = 0; r < kRows; ++r) m_iTeamwork[r] = scores != nullptr ? scores->m_iCompatibility[kOverRowStage[r]] : 0;
  if (scores != nullptr) {
    const int count = std::clamp(scores->m_iPlayStageCount, 0, ScoreManager::kStages);
    for (int i = 0; i < count; ++i) {
      sum += scores->m_iCompatibility[std::clamp(scores->getPlayStage(i), 0, ScoreManager::kStages - 1)];
    }
    m_iAverage = count > 0 ? static_cast<s32>(sum / count) : 0;
  } else {
    m_iAverage = 0;
  }
  m_iSeason = getDispDeco();
  m_iBonus = seasonBonus(m_iSeason);
  std::fill(std::begin(m_iShown), std::end(m_iShown), 0);
  m_iShownBonus = 0;
  m_bAishoStarted = 0;
  m_iAishoFrames = 0;
  const int panel = m_iAishoSlot[PANEL];
  for (int r = 0; r < kRows; ++r) screenkit::sleepBranches(panel, kOverRowHearts[r], kOverRowHearts[r] + 4);
  screenkit::sleepBranches(panel, 81, 86);
  if (g_pFNScene != nullptr) g_pFNScene->start(storyScene(m_iAverage), 1);
}

bool ScoreOver::calcNum_aisho() {
  if (_sInterfaceJvs::checkTrgOn(1, kSkipSwitch) || _sInterfaceJvs::checkTrgOn(2, kSkipSwitch)) m_bSkip = 1;
  if (m_bAishoStarted == 0) {
    m_bAishoStarted = 1;
    if (g_pFNScene != nullptr) screenkit::startBranch(g_pFNScene->m_iSlot, 2);
  } else {
    ++m_iAishoFrames;
  }
  const s32 shownBefore = m_iShown[kRows];
  const int panel = m_iAishoSlot[PANEL];
  bool done = false;
  const int sub = m_iAishoSub;
  if (sub < 50 && sub % 10 == 0) {
    // A stage row begins.
    const int row = sub / 10;
    screenkit::startBranch(panel, kOverRowStart[row]);
    m_iAishoSub = sub + 1;
    m_iFrame = 0;
  } else if (sub < 50) {
    const int row = sub / 10;
    const int p = m_iTeamwork[row];
    m_iShown[row] = static_cast<s32>(static_cast<f32>(p) * static_cast<f32>(m_iFrame) / kRowFrames);
    if (m_iFrame >= kRowFrames || m_bSkip != 0) {
      m_iShown[row] = p;
      screenkit::startBranch(panel, kOverRowHearts[row] + std::min(p / 20, 4));
      m_iFrame = 0;
      m_iAishoSub = get_next_disp_stage(++m_iNextPlayed, m_iPlayedCount);
    }
  } else {
    // Count-ups of no length show their value at once.
    auto countUp = [this](int target) {
      return m_iLength > 0 ? static_cast<s32>(static_cast<f32>(target) * static_cast<f32>(m_iFrame) /
                                              static_cast<f32>(m_iLength))
                           : target;
    };
    switch (sub) {
      case 50:
        overRelease(&m_iAishoHandle);
        m_iAishoHandle = vrbAudio_request_keep_add_base(kCueAishoCount, 0, false, true);
        m_iLength = std::max(0, static_cast<int>(static_cast<f32>(m_iAverage) * 240.0f / 100.0f));
        m_iAishoSub = 51;
        m_iFrame = 0;
        break;
      case 51:
        m_iShown[kRows] = countUp(m_iAverage);
        if (m_iFrame < m_iLength && m_bSkip == 0) break;
        m_iShown[kRows] = m_iAverage;
        m_bSkip = 0;
        if (m_iBonus != 0) {
          m_iAishoSub = 52;
          overRelease(&m_iAishoHandle);
        } else {
          m_iAishoSub = 53;
        }
        break;
      case 52:
        if (m_iFrame < m_iLength + 60 && m_bSkip == 0) break;
        overRelease(&m_iAishoHandle);
        m_iAishoHandle = vrbAudio_request_keep_add_base(kCueAishoCount, 0, false, true);
        m_iFrame -= 60;
        m_iAishoSub = 53;
        break;
      case 53:
        m_iShownBonus = m_iBonus;
        m_iLength = std::max(0, static_cast<int>(static_cast<f32>(m_iAverage + m_iBonus) * 240.0f / 100.0f));
        screenkit::sleepBranches(panel, 81, 84);
        if (m_iSeason >= 1 && m_iSeason <= 3) {
          screenkit::startBranch(panel, 81);
          screenkit::startBranch(panel, m_iSeason == 1 ? 84 : m_iSeason == 2 ? 82 : 83);
        }
        m_iAishoSub = 54;
        break;
      case 54: {
        const int t = m_iAverage + m_iBonus;
        m_iShown[kRows] = std::min(countUp(t), t);
        if (m_iFrame < m_iLength && m_bSkip == 0) break;
        m_iShown[kRows] = t;
        if (t >= 20) {
          overCue(kCueResult);
        } else {
          screenkit::setVisible(m_iAishoSlot[GAUGE], false);
          overRestartShown(m_iAishoSlot[LOW]);
          overCue(kCueLow);
        }
        if (t > 100) {
          overRestartShown(m_iAishoSlot[OVER]);
          overCue(kCueHigh);
          for (int b : {1, 4, 5, 6}) screenkit::sleepBranch(m_iAishoSlot[OVER], b);
          screenkit::startBranch(m_iAishoSlot[OVER], t <= 110 ? 2 : 3);
        } else if (t > 89) {
          overRestartShown(m_iAishoSlot[HIGH]);
          overCue(kCueHigh);
        }
        overRelease(&m_iAishoHandle);
        m_iAishoSub = 55;
        m_bSkip = 0;
        m_iFrame = 0;
        break;
      }
      case 55:
        if (m_iSeason >= 1 && m_iSeason <= 3 && m_iFrame < 60) break;
        m_iAishoSub = 56;
        m_bSkip = 0;
        m_iFrame = 0;
        break;
      case 56:
        if (m_bSkip == 0 && m_iAishoFrames <= 359) break;
        m_iAishoSub = 60;
        break;
      case 60:
        for (int b : {70, 1, 2, 3, 5, 6}) screenkit::sleepBranch(panel, b);
        for (int r = 0; r < kRows; ++r) screenkit::sleepBranches(panel, kOverRowHearts[r], kOverRowHearts[r] + 4);
        screenkit::sleepBranches(panel, 81, 84);
        m_iAishoSub = 61;
        break;
      case 61: {
        const int variant = m_iSeason >= 1 && m_iSeason <= 3 ? m_iSeason + 3
                                                               : static_cast<int>(ov::_sRandom::getRandMT_U32() & 3);
        m_iCommentIndex = commentBand(m_iAverage) * 7 + variant;
        m_pComment = &aishoCommentTable(acpSystem::getRegion(), g_iScreenMode)[m_iCommentIndex];
        if (m_iCommentIndex == 0) overCue(kCueWorst);
        m_iFrame = 0;
        m_bSkip = 0;
        m_iAishoSub = 63;
        break;
      }
      case 63:
        if (m_bSkip == 0 && m_iFrame <= kCommentFrames) {
          queueComment();
          break;
        }
        m_iAishoSub = 70;
        break;
      case 70:
        m_iFrame = 0;
        m_iAishoSub = 71;
        break;
      default:
        done = true;
        break;
    }
  }
  screenkit::setHeart(m_iAishoSlot[GAUGE], m_iShown[kRows]);
  if (m_iShown[kRows] > 100) {
    screenkit::setVisible(m_iAishoSlot[OVER], true);
    screenkit::startBranch(m_iAishoSlot[OVER], m_iShown[kRows] <= 110 ? 2 : 3);
  }
  keepCounting(m_iShown[kRows] != shownBefore, done);
  return done;
}

void ScoreOver::keepCounting(bool changed, bool done) {
  if (changed && !done) {
    if (!vrbAudio_check_playing_handle(m_iCountHandle)) {
      overRelease(&m_iCountHandle);
      m_iCountHandle = vrbAudio_request_keep_add_base(kCueCount, 0, false, true);
    }
  } else {
    overRelease(&m_iCountHandle);
  }
}

void ScoreOver::queueComment() {
  if (g_pVRBFont == nullptr || m_pComment == nullptr) return;
  constexpr f32 kDegrees = 3.14159265358979f / 180.0f;
  const f32 inner = std::sin(static_cast<f32>((2 * m_iFrame) % 360) * kDegrees);
  const f32 w = std::sin(360.0f * inner * kDegrees);
  const f32 headline = (0.05f * w + 2.5f) / 3.0f * 0.7f;
  struct Line {
    const char* text;
    s32 x, y, depth;
    u32 colour;
    f32 scale;
  };
  const Line lines[] = {
      {m_pComment->headline, 3, -117, 248, 0xFF000000, headline},
      {m_pComment->headline, 0, -120, 250, 0xFFFF0000, headline},
      {m_pComment->remark, 3, 18, 248, 0xFF000000, 0.5333333f},
      {m_pComment->remark, 0, 15, 250, 0xFFFFFFFF, 0.5333333f},
  };
  for (const Line& l : lines) {
    vrbFont::Entry* e = g_pVRBFont->add();
    if (e == nullptr) return;
    e->x = l.x;
    e->y = l.y;
    e->priority = l.depth;
    e->scaleX = e->scaleY = l.scale;
    e->box.ulSlot = kAishoFontSlot;
    e->box.slAlign = 4;
    for (u32& corner : e->colorTable[0]) corner = l.colour;
    std::snprintf(e->text, sizeof e->text, "%s", l.text);
  }
}

void ScoreOver::setStr2d_aisho() {
  for (int i = 0; i <= kRows; ++i) setStr2d_sub_aisho(m_iShown[i], i);
  setStr2d_sub_aisho(m_iShownBonus, kRows + 1);
}

void ScoreOver::setStr2d_sub_aisho(int value, int index) {
  if (index < 0 || index >= kAishoValues) return;
  if (index == kRows + 1) {
    gSetStrCommaPlus(m_aishoText[index], value, 3);
  } else {
    gSetStrComma(m_aishoText[index], value, 3);
  }
  if (m_pValues != nullptr) m_pValues[index].pString = m_aishoText[index];
}

void ScoreOver::del2d_aisho() {
  screenkit::freeFont(m_aishoFont, overGameFonts(), kAishoFontSlot);
  if (g_pFNScene != nullptr) g_pFNScene->del();
  overRelease(&m_iCountHandle);
  overRelease(&m_iAishoHandle);
  if (m_bAishoLayouts) screenkit::unloadPair(overSceneStem());
  for (s32& slot : m_iAishoSlot) screenkit::freeSlot(&slot);
  delete[] m_pValues;
  m_pValues = nullptr;
  m_pTextTable = nullptr;
  screenkit::freeFont(m_numberFont, overBankFonts(), kNumberFontSlot);
  if (m_bAishoLayouts) screenkit::unloadPair(overAishoStem());
  m_bAishoLayouts = false;
}
