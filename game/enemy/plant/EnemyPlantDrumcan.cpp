// The plant boss's side of its drum can: the sight at release.
#include "engine/task/IdManager.h"
#include "game/enemy/boss/EnemySightModule.h"
#include "game/enemy/plant/EnemyPlant.h"
#include "game/object/props/ObjOsoDrumcan.h"

TObjOsoDrumcan* TEnemyBossPlant::drumcan() const {
  void* object = drumcan_id != 0 ? ov::_sIdManager::get(drumcan_id) : nullptr;
  return object != nullptr ? dynamic_cast<TObjOsoDrumcan*>(static_cast<ov::_sTask*>(object)) : nullptr;
}

bool TEnemyBossPlant::set_sight_drumcan() {
  TObjOsoDrumcan::s_bSightOn = true;
  if (drumcan_id == 0 || ov::_sIdManager::get(drumcan_id) == nullptr) return false;
  if (TObjOsoDrumcan* can = drumcan()) {
    can->m_iAutoCamKind = 1;
    const int t = VRBEnemySightModule::getAdjustSightTime(Drumcan_sight_time);
    can->setSightTimer(t, t);
  }
  return true;
}
