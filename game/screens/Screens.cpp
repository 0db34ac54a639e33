#include "game/screens/Screens.h"

#include "game/screens/AdvLoop.h"
#include "game/shell/GameState.h"

bool IsAdvertizeForGame() {
  // States 1 and 2 are the attract loop's demo play.
  return pAdvLoop != nullptr && (pAdvLoop->m_iState == 1 || pAdvLoop->m_iState == 2);
}
