#include "game/screens/GameParam.h"

#include "engine/runtime/System.h"

_cGameParam g_GameParam;

void _cGameParam::PlayCounterReset(int player) {
  if (player < 0 || player >= kPlayers) return;
  m_iPlayStartTime[player] = static_cast<s32>(ov::_sSystem::getTime());
}
