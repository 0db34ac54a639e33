// A scoring for the action trials' tests, installed through the trials'
// seam: it ranks as the scoring does, records every call as text and
// answers the last result and the time allowance a test sets. Header only.
#pragma once

#include <string>
#include <vector>

#include "game/layout/ActionSequence.h"

namespace actiontest {

struct Scoring {
  static inline float timeRate = 0.0f;
  static inline vrbActionResult result = {{-1, -1}, {0, 0}, {0, 0}, 0.0f};
  static inline std::vector<std::string> calls;

  static std::string text(const char* name, std::initializer_list<int> args) {
    std::string s = std::string(name) + "(";
    bool first = true;
    for (int a : args) {
      s += (first ? "" : ", ") + std::to_string(a);
      first = false;
    }
    return s + ")";
  }
  static float getActionTimeRate() { return timeRate; }
  static void setActionIndex(int index) { calls.push_back(text("setActionIndex", {index})); }
  static const vrbActionResult& getThisActionResult() { return result; }
  // The ranks by the time left of the window: 0 in its first 20 frames,
  // 1 to 27, 2 to 35, else 3; 4 failed.
  static int getActBtnRank(int player, bool ok, int remaining, int window) {
    calls.push_back(text("getActBtnRank", {player, ok, remaining, window}));
    if (!ok) return 4;
    if (remaining > window - 20) return 0;
    if (remaining >= window - 27) return 1;
    return remaining >= window - 35 ? 2 : 3;
  }
  static void setActBtnScore(int player, bool bothOk, int remaining, int window) {
    calls.push_back(text("setActBtnScore", {player, bothOk, remaining, window}));
  }
  static int getActDirRank(int player, bool ok, int remaining) {
    calls.push_back(text("getActDirRank", {player, ok, remaining}));
    if (!ok) return 4;
    if (remaining >= 16) return 0;
    if (remaining >= 11) return 1;
    return remaining >= 6 ? 2 : 3;
  }
  static void setActDirCompatibility(bool bothOk, int window, int time1, int time2, int action) {
    calls.push_back(text("setActDirCompatibility", {bothOk, window, time1, time2, action}));
  }
  // Rapid fire: 0 when completed with more than half the window left, else
  // 1; 4 failed.
  static int getActRapidRank(int player, bool ok, int completionTime, int target, int window, int gauge, float step) {
    calls.push_back(text("getActRapidRank", {player, ok, completionTime, target, window, gauge, static_cast<int>(step)}));
    if (!ok) return 4;
    return completionTime > window / 2 ? 0 : 1;
  }
  static void setActRapidCompatibility(bool bothOk, int required, int count1, int count2, int action) {
    calls.push_back(text("setActRapidCompatibility", {bothOk, required, count1, count2, action}));
  }
  // Timing: 0 up to 14 percent off the mark, else 1; 4 failed.
  static int getActTimingRank(int player, bool ok, int offPercent) {
    calls.push_back(text("getActTimingRank", {player, ok, offPercent}));
    if (!ok) return 4;
    return offPercent <= 14 ? 0 : 1;
  }
  static void setActTimingCompatibility(bool bothOk, int target, int window, int angle1, int angle2, int action) {
    calls.push_back(text("setActTimingCompatibility", {bothOk, target, window, angle1, angle2, action}));
  }
  static constexpr vrbActionScoring kTable = {getActionTimeRate,        setActionIndex,   getThisActionResult,
                                              getActBtnRank,            setActBtnScore,   getActDirRank,
                                              setActDirCompatibility,   getActRapidRank,  setActRapidCompatibility,
                                              getActTimingRank,         setActTimingCompatibility};
};

// Installs the scoring, reset, for its lifetime.
class ScoringScope {
 public:
  ScoringScope() {
    Scoring::timeRate = 0.0f;
    Scoring::result = {{-1, -1}, {0, 0}, {0, 0}, 0.0f};
    Scoring::calls.clear();
    vrbActionSequence_setScoring(&Scoring::kTable);
  }
  ~ScoringScope() { vrbActionSequence_setScoring(nullptr); }
  ScoringScope(const ScoringScope&) = delete;
  ScoringScope& operator=(const ScoringScope&) = delete;
};

// Makes the controller's grade come out as `grade` with one player ranked:
// 2 nobody ranked, 1 a rank below the mark, 0 a rank at it.
inline void gradeAs(vrbActionSequence& sequence, int grade) {
  Scoring::result.rank[0] = grade == vrbActionSequence::kNoResult ? -1 : 0;
  Scoring::result.rank[1] = -1;
  sequence.m_iRate = grade == 0 ? 80 : 0;
  sequence.m_iCompatibility = grade == 0 ? 80 : 0;
}

}  // namespace actiontest
