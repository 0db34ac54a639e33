// The switches between the top loops of pLoopManager: "cbord" (the ride
// start-up and return loop, pCbordLoop), "adv" (attract mode, pAdvLoop) and
// "game" (pGameLoop). A switch only makes its loop pending; the loop starts at
// the next exec of the manager.
//
//   gotoCbordLoop()          first start-up: the coin display and the coin
//                            and start checks off
//   gotoCbordLoop2/3/4()     the ride's return after a game over, an
//                            emergency stop, an error stop: the board's
//                            process mode 2/3/4 and the loop's entry state
//                            6/11/13 (when the loop exists)
//   gotoAdvLoop(evasion)     attract mode, the board's attract request, the
//                            attract loop's flags reset; evasion is the
//                            stand-by avoidance flag (bEvasin)
//
// Each loop lives on a higher floor than the loops that hand over to it, so
// each fills its switch into g_topLoopSwitches when its file is linked
// (static initialisation). A switch nobody filled only names the loop on
// pLoopManager (when there is one).
//
// Main thread only.
#pragma once

struct TopLoopSwitches {
  // kind 0 start-up, 2, 3, 4 the returns.
  void (*cbord)(int kind) = nullptr;
  void (*adv)(bool evasion) = nullptr;
};
extern constinit TopLoopSwitches g_topLoopSwitches;

void gotoCbordLoop();
void gotoCbordLoop2();
void gotoCbordLoop3();
void gotoCbordLoop4();
void gotoAdvLoop(bool evasion);
