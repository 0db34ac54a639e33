#include "game/screens/Screens.h"

#include "game/screens/AdvLoop.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"

bool IsAdvertizeForGame() {
  // States 1 and 2 are the attract loop's demo play.
  return pAdvLoop != nullptr && (pAdvLoop->m_iState == 1 || pAdvLoop->m_iState == 2);
}

void StageSelect::exec() {
  step();
  if (!isEnd() || s_iRoute == 0 || pGameLoop == nullptr || pGameLoop->m_iStage != 2) return;
  pGameLoop->m_iStage = s_iRoute;
  pGameLoop->m_iStageKey = s_iRoute * usrGameLoop::kStageKeyUnit;
}
