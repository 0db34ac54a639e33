// The plant boss and its parts as other subsystems see them: the boss's
// drum can prop (not owned; null when none), whose sight the players shoot,
// and each part's current target point.
//
// Stand-in: what it leaves out. The plant boss's fight and its parts'
// movement: a part's target point is whatever was set in it.
//
// Main thread only.
#pragma once

#include "engine/math/Vector.h"
#include "game/enemy/boss/EnemyBossBase.h"

class TObjOsoDrumcan;

class TEnemyBossPlant : public VRBEnemyBossBase {
 public:
  TObjOsoDrumcan* m_pDrumcan = nullptr;
};

// The parts of the plant boss that carry a target point.
class TEnemyPlantPart : public VRBEnemyBase {
 public:
  // The part's current target point in out; false (out unchanged) when it
  // has none.
  bool debug_get_sight_pos(ov::_sSerial::_sVector3d& out) const {
    if (!m_bSight) return false;
    out = m_vSight;
    return true;
  }

  bool m_bSight = false;
  ov::_sSerial::_sVector3d m_vSight = {0, 0, 0};
};

class TEnemyPlantArmA : public TEnemyPlantPart {};
class TEnemyPlantArmB : public TEnemyPlantPart {};
class TEnemyPlantFlowerL : public TEnemyPlantPart {};
