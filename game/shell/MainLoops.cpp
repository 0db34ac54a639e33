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
  if (g_pTestMenu != nullptr) {
    acpMain::trace("test menu");
    delete g_pTestMenu;
    g_pTestMenu = nullptr;
  }
  if (pCbordLoop != nullptr) {
    acpMain::trace("ride start-up loop");
    delete pCbordLoop;
    pCbordLoop = nullptr;
  }
  if (pAdvLoop != nullptr) {
    acpMain::trace("attract loop");
    delete pAdvLoop;
    pAdvLoop = nullptr;
  }
  if (pGameLoop != nullptr) {
    acpMain::trace("game loop");
    delete pGameLoop;
    pGameLoop = nullptr;
  }
}
