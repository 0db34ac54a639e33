/*
 * Keeps a fixed array of slots, found by linear search on group and kind, through which separate
 * enemies share counts, a centre candidate and their attack pacing. Members join with add_member,
 * offer themselves through entry_center between two calcs and leave with sub_member; calc then
 * publishes the winner or frees a slot whose count reached zero. gp_manager points to the slot
 * whose row of GerrisGroupActionTable decides which attack type may offer a candidate.
 * manager_attack_count adds to the count that calcManager spends on moving to the next row, so
 * seat and camera turns follow the attacks made.
 */
#include "game/enemy/group/EnemyGroup.h"

#include <cmath>
#include <cstring>

#include "game/enemy/EnemyModules.h"
#include "game/enemy/boss/EnemyBossMantis.h"
#include "game/player/AutoCamera.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"
#include "platform/arcade/game/SeatManager.h"

using ov::_sSerial::_sVector3d;

// need, attack type, seat position, seat speed, camera yaw. Rows 0 to 3
// cycle; row 4 is the final area's setting.
const SGerrisGroupAction GerrisGroupActionTable[kGerrisGroupActions] = {
    {2, 2, 4, 1, 0.0f}, {2, 0, 3, 0, -45.0f}, {1, 1, 5, 0, 45.0f}, {1, 0, 3, 0, -45.0f}, {-1, 0, 4, 4, 0.0f},
};

TEnemyGroupRoot* group_root = nullptr;

namespace {

// Points into m_group of the living root, so it has to be cleared when that slot is released or
// the root is destroyed.
TEnemyGroup* gp_manager = nullptr;

constexpr int kCycleRows = 4;
constexpr int kFinalRow = 4;
constexpr int kRowPause = 90;   // frames after a row change before attacks open
constexpr int kRowTurnAt = 60;  // the pause's frame at which seat and camera turn
constexpr int kSeatSource = 2;  // the seat requests' priority
constexpr f32 kFinalFrame = 25.0f;
constexpr f32 kCenterFar = 1.0e9f;
constexpr const char* kFinalArea = "parts02c";

// Null for a number outside the table, which covers the -1 a slot holds until manager_create_group
// puts it on row 0.
const SGerrisGroupAction* row(int n) {
  return n >= 0 && n < kGerrisGroupActions ? &GerrisGroupActionTable[n] : nullptr;
}

// Resets just the identifying fields; the others keep their old values until create_group_exist
// takes the slot again.
void release(TEnemyGroup& g) { g.m_iKind = g.m_iGroupID = g.m_iMemberNo = g.m_iMemberNum = -1; }

bool noEnemyAttacking() { return VRBEnemyAttackModule::s_iInAttackNum == 0; }

void turnTo(const SGerrisGroupAction& r) {
  if (g_pAutoCamera != nullptr) g_pAutoCamera->setHomeAngle(0.0f, r.cameraYaw);
  if (g_pSeatManager != nullptr) g_pSeatManager->set(r.seatPos, r.seatSpeed, kSeatSource);
}

}  // namespace

TEnemyGroupRoot::TEnemyGroupRoot() {
  for (TEnemyGroup& g : m_group) g = TEnemyGroup();
  gp_manager = nullptr;
  attachProc(_acpTaskManager::LEVEL_CALC, &TEnemyGroupRoot::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TEnemyGroupRoot::draw);
}

TEnemyGroupRoot::~TEnemyGroupRoot() {
  group_root = nullptr;
  gp_manager = nullptr;
}

TEnemyGroup* TEnemyGroupRoot::find(int group, int kind) {
  for (TEnemyGroup& g : m_group) {
    if (g.m_iGroupID == group && g.m_iKind == kind) return &g;
  }
  return nullptr;
}

const TEnemyGroup* TEnemyGroupRoot::find(int group, int kind) const {
  return const_cast<TEnemyGroupRoot*>(this)->find(group, kind);
}

int TEnemyGroupRoot::get_group_exist(int group, int kind) const {
  const TEnemyGroup* g = find(group, kind);
  return g != nullptr ? static_cast<int>(g - m_group) : -1;
}

// Does not look for an existing key. With two slots of one key find would reach only the lower, so
// callers search first.
int TEnemyGroupRoot::create_group_exist(int group, int kind) {
  for (int i = 0; i < kSlots; ++i) {
    TEnemyGroup& g = m_group[i];
    if (g.m_iGroupID >= 0) continue;
    // These two flags outlive the reset of the slot; manager_create_group clears them itself for a
    // new manager.
    const bool near = g.m_bFinalNear, seat = g.m_bFinalSeat;
    g = TEnemyGroup();
    g.m_iKind = kind;
    g.m_iGroupID = group;
    g.m_iMemberNum = 1;
    g.m_iMemberNo = 1;
    g.m_bFinalNear = near;
    g.m_bFinalSeat = seat;
    return i;
  }
  return -1;
}

// The live count and the last number drift apart after a leave: with three joined and one gone
// they are 2 and 3, and the next member makes them 3 and 4. Once calc has freed the slot, the key
// starts at 1 again.
int TEnemyGroupRoot::add_member(int group, int kind) {
  if (TEnemyGroup* g = find(group, kind)) {
    ++g->m_iMemberNum;
    return ++g->m_iMemberNo;
  }
  const int slot = create_group_exist(group, kind);
  return slot < 0 ? -1 : m_group[slot].m_iMemberNo;
}

int TEnemyGroupRoot::sub_member(int group, int kind) {
  // calc frees the slot at a count of exactly zero, so each leave has to match one join.
  if (TEnemyGroup* g = find(group, kind)) --g->m_iMemberNum;
  return -1;
}

int TEnemyGroupRoot::get_group_member_num(int group, int kind) const {
  const TEnemyGroup* g = find(group, kind);
  return g != nullptr ? g->m_iMemberNum : 0;
}

int TEnemyGroupRoot::set_attack_success_count(int group, int kind, int n) {
  TEnemyGroup* g = find(group, kind);
  if (g == nullptr) return 0;
  g->m_iAttackSuccess = n;
  return 1;
}

int TEnemyGroupRoot::get_attack_success_count(int group, int kind) const {
  const TEnemyGroup* g = find(group, kind);
  return g != nullptr ? g->m_iAttackSuccess : 0;
}

int TEnemyGroupRoot::add_attack_success_count(int group, int kind) {
  TEnemyGroup* g = find(group, kind);
  if (g == nullptr) return 0;
  // The cap holds for counting up; set_attack_success_count stores its n as given.
  if (g->m_iAttackSuccess < kSuccessMax) ++g->m_iAttackSuccess;
  return 1;
}

int TEnemyGroupRoot::set_air_id(int group, int kind, int id) {
  TEnemyGroup* g = find(group, kind);
  if (g == nullptr) return 0;
  g->m_iAirID = id;
  return 1;
}

// Reading takes the cue away, so when several members ask, the first one gets it and the others
// see 0.
int TEnemyGroupRoot::get_air_id(int group, int kind) {
  TEnemyGroup* g = find(group, kind);
  if (g == nullptr) return 0;
  const int id = g->m_iAirID;
  g->m_iAirID = 0;
  return id;
}

void TEnemyGroupRoot::entry_center(int group, int kind, int memberNo, const _sVector3d& pos, int type) {
  // The distance from the game camera's vertical centre line.
  f32 d = 0;
  const acpCameraManager* cameras = acpCameraManager::getMain();
  if (const acpCamera* c = cameras != nullptr ? cameras->getCamera(acpCameraManager::CAMERA_GAME) : nullptr) {
    const auto& m = c->mtxView.m;
    // The first row of the view matrix gives the camera-space x, and its magnitude treats left and
    // right alike. Without a camera d stays 0.
    d = std::fabs(m[0][0] * pos.x + m[0][1] * pos.y + m[0][2] * pos.z + m[0][3]);
  }
  TEnemyGroup* g = find(group, kind);
  if (g == nullptr || gp_manager == nullptr) return;
  const SGerrisGroupAction* r = row(gp_manager->m_iActionNo);
  if (r == nullptr || r->need <= 0 || r->attackType != type) return;
  // A slot taken since the last calc still has distance 0, which nothing can beat, so offers count
  // once calc has set kCenterFar.
  if (g->m_fCenterDist > d) {
    g->m_fCenterDist = d;
    g->m_iCenterEntry = memberNo;
  }
}

int TEnemyGroupRoot::get_center(int group, int kind, int) const {
  const TEnemyGroup* g = find(group, kind);
  return g != nullptr ? g->m_iCenter : -1;
}

int TEnemyGroupRoot::manager_create_group(int group, int kind, int mode, int value) {
  if (TEnemyGroup* g = find(group, kind)) {
    if (mode == 0) {
      // Otherwise entry_center would go on reading the row of the released slot.
      if (gp_manager == g) gp_manager = nullptr;
      release(*g);
    } else if (mode == 1) {
      g->m_iAttackSuccess = value;
    }
    return -2;
  }
  const int slot = create_group_exist(group, kind);
  if (slot < 0) return -1;
  TEnemyGroup& g = m_group[slot];
  // The defaults of -1 would leave the manager without a row. Starting at 0 and 0 opens row 0 at
  // once, with no pause and no turn of the seat.
  g.m_iActionNo = 0;
  g.m_iActionTimer = 0;
  g.m_bFinalNear = false;
  g.m_bFinalSeat = false;
  gp_manager = &g;
  return 0;
}

bool TEnemyGroupRoot::manager_attack_check(int group, int kind) const {
  const TEnemyGroup* g = find(group, kind);
  return g != nullptr && g->m_iAttackSuccess == 0;
}

void TEnemyGroupRoot::manager_attack_count(int group, int kind) {
  if (TEnemyGroup* g = find(group, kind)) ++g->m_iAirID;
}

bool TEnemyGroupRoot::manager_check_enemy_count(int group, int kind) const {
  const TEnemyGroup* g = find(group, kind);
  if (g == nullptr) return false;
  const SGerrisGroupAction* r = row(g->m_iActionNo);
  return r != nullptr && r->need >= 0 && g->m_iActionTimer == 0;
}

void TEnemyGroupRoot::calc() {
  for (TEnemyGroup& g : m_group) {
    if (g.m_iGroupID < 0) continue;
    // The manager's slot is not freed by its member count; it stays until manager_create_group is
    // called with mode 0.
    if (g.m_iGroupID == kManagerGroup) {
      calcManager(g);
    } else if (g.m_iMemberNum != 0) {
      // Readers see the winner of the offers made since the previous calc. When nobody offered,
      // the centre becomes -1 and the old winner is dropped.
      g.m_iCenter = g.m_iCenterEntry;
      g.m_iCenterEntry = -1;
      g.m_fCenterDist = kCenterFar;
    } else {
      release(g);
    }
  }
}

void TEnemyGroupRoot::calcManager(TEnemyGroup& g) {
  const bool inFinal = std::strcmp(get_stage_part_name(0), kFinalArea) == 0;
  if (!g.m_bFinalNear) {
    const f32 frame = g_pVehicle != nullptr ? g_pVehicle->m_fDistance : 0.0f;
    if ((std::strcmp(get_stage_part_name(1), kFinalArea) == 0 && frame > kFinalFrame) || inFinal) {
      g.m_bFinalNear = true;
      g.m_bFinalSeat = false;
    }
  } else if (!g.m_bFinalSeat && noEnemyAttacking()) {
    // As the else branch this runs one call after the area was found near at the earliest, waits
    // for running attacks to end, and is then blocked by m_bFinalSeat.
    turnTo(GerrisGroupActionTable[kFinalRow]);
    g.m_bFinalSeat = true;
  }
  const SGerrisGroupAction* r = row(g.m_iActionNo);
  if (!inFinal && r != nullptr) {
    if (g.m_iActionTimer == 0) {
      // Surplus attacks carry over: on row 0 (need 2) with 3 counted, 1 is left for row 1. The
      // modulo leads row 3 back to row 0, so the cycle never enters the final row.
      if (r->need >= 0 && g.m_iAirID >= r->need) {
        g.m_iActionTimer = kRowPause;
        g.m_iAirID -= r->need;
        g.m_iActionNo = (g.m_iActionNo + 1) % kCycleRows;
      }
    } else if (noEnemyAttacking()) {
      // The pause stands still while an enemy attacks. r is already the new row here: 30 counted
      // steps take the timer from 90 to 60, where seat and camera turn to it, and 60 more open its
      // attacks.
      --g.m_iActionTimer;
      if (r->need > 0 && g.m_iActionTimer == kRowTurnAt && g_pSeatManager != nullptr) turnTo(*r);
    }
  }
  // The attack delay runs down apart from the row cycle, so also during a pause and in the final
  // area.
  if (g.m_iAttackSuccess != 0) --g.m_iAttackSuccess;
}
