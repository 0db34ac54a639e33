// MainGameLoop ("main"), the play loop: it builds everything a stage needs
// on its first frame, runs the stage's drivers every frame and takes them
// down when the stage ends; SonotaGameLoop ("sonota"), the idle loop beside
// it, which only marks that no stage runs.
//
// Both are plain loops of a sub-loop manager: the in-game loop owns one pair
// (pMainGameLoop, pSonotaGameLoop), the attract loop another for its demo.
// Switching the sub-loop manager to "main" starts play; switching to
// "sonota" ends the stage (its finish runs at that switch).
//
// The stage's objects are partly plain objects in globals (the event list
// g_pEventGame, stage manager, vehicle, stage environment, seat manager,
// action sequences, direction and object event managers) and partly game
// tasks in the owner loop's task manager (auto camera, breakable scenery,
// stage ratio, collision, enemies, bullet marks). finish deletes the first
// kind and restarts the owner's task manager for the second, so a finished
// stage leaves nothing behind and the next build starts from empty globals.
//
// The stage and area come from the in-game loop (pGameLoop), also for the
// attract demo. Main thread only.
#pragma once

#include "game/shell/Loop.h"

class mtrEventManager;

class MainGameLoop : public mtrLoop {
 public:
  MainGameLoop() = default;

  // Registers the loop as "main".
  void set(mtrLoopManager* manager);

  // Build count 0: the build runs in the first exec.
  void init() override;
  // The build on the first frame, then the stage's drivers.
  void exec() override;
  // Takes the stage down (see above).
  void finish() override;

  // One step (0 to 12) of the build.
  void init_sub(int step);

  static constexpr int kBuildSteps = 13;

  int m_iDemo = 0;        // 1: the attract loop's demo instance
  int m_iBuildCount = 0;  // 1 once the first exec has built the stage
};

class SonotaGameLoop : public mtrLoop {
 public:
  SonotaGameLoop() = default;
  // Registers the loop as "sonota".
  void set(mtrLoopManager* manager);
  void init() override {}
  void exec() override {}
  void finish() override {}
};

// The play's event list, null outside play.
extern mtrEventManager* g_pEventGame;
