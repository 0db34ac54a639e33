#include "game/collision/CollisionManager.h"

VRBCollisionManager* g_pCollisionManager = nullptr;
VRBBodyCollisionManager* g_pBodyCollisionManager = nullptr;

VRBCollisionManager::VRBCollisionManager(const VRBCollisionContext& context) : VRBCollisionManagerBase(context) {
  createHeads(m_iGridNum + 1);
}

VRBCollisionManager::~VRBCollisionManager() {
  if (g_pCollisionManager == this) g_pCollisionManager = nullptr;
}

VRBBodyCollisionManager::~VRBBodyCollisionManager() {
  if (g_pBodyCollisionManager == this) g_pBodyCollisionManager = nullptr;
}

void new_CollisionManager() {
  if (g_pCollisionManager == nullptr) g_pCollisionManager = new VRBCollisionManager;
  if (g_pBodyCollisionManager == nullptr) g_pBodyCollisionManager = new VRBBodyCollisionManager;
}

void delete_CollisionManager() {
  if (VRBCollisionManager* task = g_pCollisionManager) {
    g_pCollisionManager = nullptr;
    task->terminate();
  }
  if (VRBBodyCollisionManager* task = g_pBodyCollisionManager) {
    g_pBodyCollisionManager = nullptr;
    task->terminate();
  }
}
