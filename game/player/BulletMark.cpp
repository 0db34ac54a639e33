#include "game/player/BulletMark.h"

#include "game/collision/CollisionGridModule.h"

TBulletMarkManager* g_pBulletMarkManager = nullptr;

TBulletMarkManager::TBulletMarkManager() { vrbSetBulletMarkNotice(delBulletMark); }

TBulletMarkManager::~TBulletMarkManager() {
  if (g_pBulletMarkManager == this) g_pBulletMarkManager = nullptr;
  // A deferred destruction after a new manager leaves the new one's notice.
  if (g_pBulletMarkManager == nullptr && vrbGetBulletMarkNotice() == delBulletMark) vrbSetBulletMarkNotice(nullptr);
}

void TBulletMarkManager::delBulletMark(const ov::_sSerial::_sMatrix34* matrix) {
  if (g_pBulletMarkManager == nullptr || matrix == nullptr) return;
}

void new_BulletMarkManager() {
  if (g_pBulletMarkManager == nullptr) g_pBulletMarkManager = new TBulletMarkManager;
}

void delete_BulletMarkManager() {
  TBulletMarkManager* task = g_pBulletMarkManager;
  g_pBulletMarkManager = nullptr;
  if (task != nullptr) task->terminate();
}
