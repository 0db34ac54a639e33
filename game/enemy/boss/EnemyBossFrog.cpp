#include "game/enemy/boss/EnemyBossFrog.h"

ov::_sSerial::_sVector4d TEnemyBossFrog::s_vecWaterLevel[2] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
