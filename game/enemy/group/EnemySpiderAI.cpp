// The spider's AI mode and whether it may start an action.
#include "game/enemy/group/EnemySpider.h"

TEnemySpiderBase::AIMODE TEnemySpiderBase::setAIMode(AIMODE mode) {
  const AIMODE old = m_eAIMode;
  if (old == DEATH || mode == old) return old;
  m_eAIMode = mode;
  m_iAIModeCnt = 0;
  return old;
}

bool TEnemySpiderBase::isEnableAction() const {
  const VRBEnemySOModule& so = m_Modules.m_SOModule;
  const bool acting = so.isInAction() && so.getCurrentActionPriority() > 0;
  return !acting && m_Modules.m_MoveModule.m_bOnGround;
}
