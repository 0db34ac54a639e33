// The bosses' common base and their sight set.
//
// VRBEnemySightModule is the set of weak points a boss shows: target sights
// (game/player/SightBase.h) placed at offsets from the boss position. The
// kidnap scale steps of the set (scaleStep) count the start presses of a
// player held by the boss; the auto-player presses too.
//
// Stand-in: what it leaves out. The sight tables, their timing and hooks and
// the joint records; a boss base that only carries its sight set.
//
// Main thread only.
#pragma once

#include "game/enemy/EnemyBase.h"
#include "game/player/SightBase.h"

class VRBEnemySightModule : public VRBSightBase {
 public:
  // The first sight whose on flag is set; null when none (or no sights).
  SSight* getEnableSight();
  // The sights whose on flag is set.
  int getValidNumber() const;
};

class VRBEnemyBossBase : public VRBEnemyBase {
 public:
  VRBEnemySightModule m_SightModule;
};
