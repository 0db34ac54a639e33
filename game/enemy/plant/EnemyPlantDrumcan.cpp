// The plant boss's side of its drum can: its creation on the dolly and
// the sight at release.
#include "engine/task/IdManager.h"
#include "game/enemy/boss/EnemySightModule.h"
#include "game/enemy/plant/EnemyPlant.h"
#include "game/object/props/ObjOsoDrumcan.h"
#include "game/shell/debug/Console.h"

TObjOsoDrumcan* TEnemyBossPlant::drumcan() const {
  void* object = drumcan_id != 0 ? ov::_sIdManager::get(drumcan_id) : nullptr;
  // The ID table hands back void*, so the object is first taken as a _sTask; dynamic_cast then
  // gives null when the ID names a task of another kind.
  return object != nullptr ? dynamic_cast<TObjOsoDrumcan*>(static_cast<ov::_sTask*>(object)) : nullptr;
}

bool TEnemyBossPlant::create_drumcan() {
  constexpr float kBlastPowerOnEnemies = 300.0f;
  // The flag is static, shared by every can, so it goes down before the new one exists;
  // set_sight_drumcan raises it at release.
  TObjOsoDrumcan::s_bSightOn = false;
  TObjOsoDrumcan* can = new_ObjOsoDolly_BossPlant(static_cast<int>(task_id));
  if (can == nullptr) {
    g_dbgConsole.errPrintf("cannot create drumcan..\n");
    return false;
  }
  can->m_Life.m_fEnemyPow = kBlastPowerOnEnemies;
  const int t = VRBEnemySightModule::getAdjustSightTime(Drumcan_sight_time);
  can->setSightTimer(t, t);
  can->m_fAliveTime = TObjBase::kEndless;
  // The old can is ended only after the new one exists, so a failed creation leaves the old can
  // and its ID in place.
  if (drumcan_id != 0) {
    if (auto* old = static_cast<ov::_sTask*>(ov::_sIdManager::get(drumcan_id))) old->terminate();
  }
  drumcan_id = static_cast<ov::_sTask*>(can)->ulHandle;
  return true;
}

bool TEnemyBossPlant::set_sight_drumcan() {
  TObjOsoDrumcan::s_bSightOn = true;
  // The flag above is already up when this gives false.
  if (drumcan_id == 0 || ov::_sIdManager::get(drumcan_id) == nullptr) return false;
  if (TObjOsoDrumcan* can = drumcan()) {
    can->m_iAutoCamKind = 1;
    const int t = VRBEnemySightModule::getAdjustSightTime(Drumcan_sight_time);
    can->setSightTimer(t, t);
  }
  return true;
}
