#include "game/enemy/EnemyManager.h"

namespace {
bool s_bManager = false;
int s_iAlive = 0;
}  // namespace

void VRBEnemyStaticValueInit() {}
void new_EnemyManager() { s_bManager = true; }
void delete_EnemyManager() { s_bManager = false; }

int gEnemyManager_getEnemyNumAlive() { return s_bManager ? s_iAlive : 0; }
void gEnemyManager_setEnemyNumAlive(int count) { s_iAlive = count; }
