#include "game/enemy/EnemyManager.h"

void VRBEnemyStaticValueInit() {}
void new_EnemyManager() {}
void delete_EnemyManager() {}
