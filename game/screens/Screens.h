// The screens the game flow runs between plays: route selection
// (StageSelect.h), the stage result (ResultStage.h), the final score and
// affinity screens (ScoreOver.h) and the game-clear screen (Ending). The
// ranking is acpRank (Rank.h).
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "game/screens/ResultStage.h"
#include "game/screens/ScoreOver.h"
#include "game/screens/StageSelect.h"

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
