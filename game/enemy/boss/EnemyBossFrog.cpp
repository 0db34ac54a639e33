#include "game/enemy/boss/EnemyBossFrog.h"

#include "game/shell/util/StandInLog.h"

ov::_sSerial::_sVector4d TEnemyBossFrog::s_vecWaterLevel[2] = {{0, 0, 0, 0}, {0, 0, 0, 0}};

void TEnemyBossFrog::initWaterLevel() {
  s_vecWaterLevel[0] = s_vecWaterLevel[1] = {0, 0, 0, 0};
  g_standInLog.add(nullptr, "TEnemyBossFrog::initWaterLevel()");
}
