#include "game/presentation/Stage.h"

acpStage* g_pStage = nullptr;

void acpStage::init(int stage) {
  m_iStage = stage;
  m_iFlag = stage == 3 ? 0 : 1;
}
