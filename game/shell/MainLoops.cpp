// The main object's top loops: created, registered and deleted in one place,
// so the start-up and shutdown orders stay side by side.
#include "game/player/Player.h"
#include "game/screens/AdvLoop.h"
#include "game/screens/TestMenu.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/Loop.h"
#include "game/shell/Main.h"
#include "game/shell/TopLoops.h"
#include "platform/arcade/game/CbordLoop.h"

void acpCreateTopLoops(bool testMode) {
  if (testMode) {
    acpMain::trace("test menu");
    g_pTestMenu = new TestMenu();
    g_pTestMenu->set(pLoopManager);
    acpMain::trace("players");
    new_Player();
    pLoopManager->setMode("testmenu");
    return;
  }
  acpMain::trace("ride start-up loop");
  pCbordLoop = new usrCbordLoop();
  pCbordLoop->set(pLoopManager);
  acpMain::trace("attract loop");
  pAdvLoop = new usrAdvLoop();
  pAdvLoop->set(pLoopManager);
  acpMain::trace("game loop");
  pGameLoop = new usrGameLoop();
  pGameLoop->set(pLoopManager);
  acpMain::trace("players");
  new_Player();
  // The ride returns to its start position first.
  gotoCbordLoop();
}

void acpDeleteTopLoops() {
  // Whatever exists goes: the error display switches test mode on after a
  // normal start, so test mode alone does not say which loops were made.
  acpMain::destroyStep("test menu", g_pTestMenu);
  acpMain::destroyStep("ride start-up loop", pCbordLoop);
  acpMain::destroyStep("attract loop", pAdvLoop);
  acpMain::destroyStep("game loop", pGameLoop);
}
