#include "game/enemy/EnemySetup.h"

#include "game/shell/util/StandInLog.h"

void new_VRBEnemySetup() { g_standInLog.add(nullptr, "new_VRBEnemySetup()"); }
void delete_VRBEnemySetup() { g_standInLog.add(nullptr, "delete_VRBEnemySetup()"); }
