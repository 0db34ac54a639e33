#include "game/enemy/boss/EnemyBossBase.h"

VRBSightBase::SSight* VRBEnemySightModule::getEnableSight() {
  for (int i = 0; sights != nullptr && i < sightNum; ++i) {
    if (sights[i].on) return &sights[i];
  }
  return nullptr;
}

int VRBEnemySightModule::getValidNumber() const {
  int n = 0;
  for (int i = 0; sights != nullptr && i < sightNum; ++i) n += sights[i].on ? 1 : 0;
  return n;
}
