#include "game/player/BulletMark.h"

TBulletMarkManager* g_pBulletMarkManager = nullptr;

TBulletMarkManager::~TBulletMarkManager() {
  if (g_pBulletMarkManager == this) g_pBulletMarkManager = nullptr;
}

void new_BulletMarkManager() {
  if (g_pBulletMarkManager == nullptr) g_pBulletMarkManager = new TBulletMarkManager;
}

void delete_BulletMarkManager() {
  TBulletMarkManager* task = g_pBulletMarkManager;
  g_pBulletMarkManager = nullptr;
  if (task != nullptr) task->terminate();
}
