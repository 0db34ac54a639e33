/*
 * Sends each request to the function installed in g_topLoopSwitches, or else names the loop on
 * pLoopManager. That fallback drops the kind and evasion arguments, and with no manager either,
 * the call does nothing.
 */
#include "game/shell/TopLoops.h"

#include "game/shell/GameState.h"
#include "game/shell/Loop.h"

// Constant initialisation nulls the pointers before any dynamic initialiser runs, so it cannot
// overwrite a switch that another file fills during static initialisation.
constinit TopLoopSwitches g_topLoopSwitches{};

namespace {

void toCbord(int kind) {
  if (g_topLoopSwitches.cbord != nullptr) {
    g_topLoopSwitches.cbord(kind);
  } else if (pLoopManager != nullptr) {
    pLoopManager->setMode("cbord");
  }
}

}  // namespace

void gotoCbordLoop() { toCbord(0); }
void gotoCbordLoop2() { toCbord(2); }
void gotoCbordLoop3() { toCbord(3); }
void gotoCbordLoop4() { toCbord(4); }

void gotoAdvLoop(bool evasion) {
  if (g_topLoopSwitches.adv != nullptr) {
    g_topLoopSwitches.adv(evasion);
  } else if (pLoopManager != nullptr) {
    pLoopManager->setMode("adv");
  }
}
