// The screens the game flow runs between plays: route selection
// (StageSelect), the stage result (ResultStage), the final score
// (ScoreOver) and the ending. The ranking is acpRank (Rank.h).
//
// Stand-ins (all but the ending): what they leave out. Nothing is shown, chosen or scored: each of
// the first three ends after a set number of exec calls (its class's
// s_iFrames, 60 at start; at least 1). Route selection leaves the game loop's
// stage as it is at a game start (stage 1); before the second stage (stage 2
// then) it writes the route its class's s_iRoute names (2, 3, 5 or 6; 0, the default, keeps
// the stage).
//
// IsAdvertizeForGame is true while the attract loop plays its demo game
// (its states 1 and 2).
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"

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

// The game-clear screen: the layout "ok_sp_gameclear" (every region and
// screen mode) for 300 frames, then done. Its branch 1 sleeps when the
// action sequences gave no result (or there is no controller), branch 2
// when they gave one (0 or 1); the slot runs on while play is paused. The
// flow would create it, init it and exec it once a frame until isEnd; no
// game mode switches to it.
//
// exec: step 0 starts the layout; step 1 counts 1 to 301 frames; step 2
// queues a delayed free of the slot (2 frames) and forgets it; step 3
// sets done, so isEnd holds while the free is still pending. A layout the
// banks lack leaves the slot -1 and the count runs all the same.
class Ending {
 public:
  static constexpr const char* kLayout = "extra:extra/other/fenwirth/extra/ok_sp_gameclear.fnr";
  static constexpr int kFrames = 300;
  static constexpr int kFreeDelay = 2;  // exec frames of the layout table

  virtual ~Ending() = default;
  void init();
  void exec();
  bool isEnd() const { return m_bDone; }
  void finish() {}
  // Start and remove the layout (del2d queues the delayed free).
  void init2d();
  void del2d();

  int m_iStep = 0;
  u8 m_ucFlag = 0;
  int m_iCount = 0;
  int m_iCount2 = 0;
  int m_iSlot = -1;
  bool m_bDone = false;
};

bool IsAdvertizeForGame();
