#include "game/layout/ActionSequence.h"

#include "game/shell/util/StandInLog.h"

vrbActionSequence* g_pActionSequence = nullptr;

void vrbActionSequence::start(int n) {
  g_standInLog.add(this, "vrbActionSequence::start(%d)", n);
  m_bReady = false;
}
