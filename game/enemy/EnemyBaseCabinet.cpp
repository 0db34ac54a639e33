/*
 * Forwards requests for seat movement, seat vibration and air blasts to the cabinet managers held
 * in two global pointers. The three swing entry points meet in one helper, which picks the manager
 * call by type and form and hands its answer back. Stops, positions and air go straight to their
 * manager. The pointer is tested on every call, so nothing here depends on the managers existing.
 */
#include "game/enemy/EnemyBase.h"
#include "platform/arcade/game/AirManager.h"
#include "platform/arcade/game/SeatManager.h"

namespace {

// The priority every enemy and direction passes to the seat manager.
constexpr int kSource = 2;
// The time that asks the air manager for the type's own time.
constexpr int kAirDefaultTime = -100;

int swing(bool base, int type, int a, int b, int c) {
  vrbSeatManager* seat = g_pSeatManager;
  if (seat == nullptr) return -1;
  switch (type) {
    case vrbSeatManager::VIB_0: return base ? seat->setBaseVib0(a, b, c, kSource) : seat->setVib0(a, b, c, kSource);
    case vrbSeatManager::VIB_1: return base ? seat->setBaseVib1(a, b, c, kSource) : seat->setVib1(a, b, c, kSource);
    case vrbSeatManager::VIB_2: return base ? seat->setBaseVib2(a, b, kSource) : seat->setVib2(a, b, kSource);
    default: return -1;
  }
}

}  // namespace

int VRBEnemyBase::SpecialCtrlSetSeatSwing(int type, int a, int b, int c) { return swing(false, type, a, b, c); }

int VRBEnemyBase::SpecialCtrlSetSeatSwingBase(int type, int a, int b, int c) { return swing(true, type, a, b, c); }

int VRBEnemyBase::SpecialCtrlSetSeatSwing0(bool base, int type, int a, int b, int c) {
  return swing(base, type, a, b, c);
}

void VRBEnemyBase::SpecialCtrlSetSeatSwingStop(int id) {
  if (g_pSeatManager != nullptr) g_pSeatManager->stopVib(id);
}

void VRBEnemyBase::SpecialCtrlSetSeatSwingBaseStop(int id) {
  if (g_pSeatManager != nullptr) g_pSeatManager->stopBaseVib(id);
}

void VRBEnemyBase::SpecialCtrlSetSeatPos(int a, int b) {
  if (g_pSeatManager != nullptr) g_pSeatManager->set(a, b, kSource);
}

void VRBEnemyBase::SpecialCtrlSetAir(int type, int time) {
  if (g_pAirManager != nullptr) g_pAirManager->set(type, time);
}

void VRBEnemyBase::SpecialCtrlSetAir(int type) { SpecialCtrlSetAir(type, kAirDefaultTime); }

// Target t sits in column 1 + t for set A and 4 + t for set B: in row 1, set B and target 2 give
// column 6, blow type 14, for 15 frames.
const s32 enemy_air_time_data[kEnemyAirTimeRows][8] = {
    // length  set A: targets 0, 1, 2   set B: targets 0, 1, 2   spare
    {-1, 0, 0, 0, 0, 0, 0, 0},
    {15, 6, 7, 5, 15, 16, 14, 0},
    {30, 9, 10, 8, 18, 19, 17, 0},
    {60, 0, 0, 0, 0, 0, 0, 0},
};
