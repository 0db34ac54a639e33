// The screens the game flow runs between plays: route selection
// (StageSelect), the stage result (ResultStage), the final score
// (ScoreOver) and the ending. The ranking is acpRank (Rank.h).
//
// Stand-in: what it leaves out. Nothing is shown, chosen or scored: each of
// the first three ends after a set number of exec calls (its class's
// s_iFrames, 60 at start; at least 1). Route selection leaves the game loop's
// stage as it is at a game start (stage 1); before the second stage (stage 2
// then) it writes the route its class's s_iRoute names (2, 3, 5 or 6; 0, the default, keeps
// the stage). The ending only exists to be deleted.
//
// IsAdvertizeForGame is true while the attract loop plays its demo game
// (its states 1 and 2).
//
// Main thread only.
#pragma once

// A screen that ends after its class's number of exec calls.
template <class Screen>
class FramedScreen {
 public:
  virtual ~FramedScreen() = default;
  void init() { m_iFrame = 0; }
  bool isEnd() const { return m_iFrame >= (Screen::s_iFrames > 0 ? Screen::s_iFrames : 1); }

  static inline int s_iFrames = 60;

 protected:
  void step() { ++m_iFrame; }

 private:
  int m_iFrame = 0;
};

class StageSelect : public FramedScreen<StageSelect> {
 public:
  // On its last frame, the players' route (see above).
  void exec();
  static inline int s_iRoute = 0;
};

class ResultStage : public FramedScreen<ResultStage> {
 public:
  void exec() { step(); }
};

class ScoreOver : public FramedScreen<ScoreOver> {
 public:
  void exec(bool, int) { step(); }
};

class Ending {
 public:
  virtual ~Ending() = default;
};

bool IsAdvertizeForGame();
