// The enemy set-up task: its receivers, its frame, the course change, and
// the placement of one enemy at an arrangement point.
#include "game/enemy/EnemySetup.h"

#include <bit>
#include <limits>

#include "engine/math/Random.h"
#include "engine/runtime/System.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyArrange.h"
#include "game/enemy/EnemyArrangeData.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemyGroupFactories.h"
#include "game/player/Vehicle.h"
#include "game/shell/debug/Console.h"
#include "game/stage/EventModule.h"
#include "game/stage/StageManager.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

VRBEnemySetup* g_pEnemySetup = nullptr;
VRBCourseChange* g_pCourseChange = nullptr;

namespace {

constexpr int kActive = 2;       // owner state of a running wave or watch
constexpr float kScatter = 5.0f;  // the largest scatter in x and z
constexpr float kRecoverHeight = 100.0f;
constexpr float kScreenDepth = 100.0f;

// The receiver's command of this frame; the receiver is idle again.
int take(VRBEventModule* event) {
  // Resetting the word as it is read makes a command run once instead of every frame. The argument
  // words stay in place, which is why calc can still pass p on after the take.
  const int command = event->command;
  event->command = VRBEventModule::IDLE;
  return command;
}

// Columns 0 to 2 are the matrix's x, y and z axes and column 3 is its translation.
_sVector3d column(const _sMatrix34& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }

void setTranslation(_sMatrix34* m, const _sVector3d& v) {
  m->m[0][3] = v.x;
  m->m[1][3] = v.y;
  m->m[2][3] = v.z;
}

}  // namespace

VRBEnemySetup::VRBEnemySetup() {
  m_pEvent = new_EventModule("vrbEnemySetup");
  m_pEventSub = new_EventModule("vrbEnemySetupSub");
  m_pEventCom0 = new_EventModule("vrbEnemySetupCom0");
  m_pEventCom1 = new_EventModule("vrbEnemySetupCom1");
  m_pEventWatch = new_EventModule("vrbEnemyWatch");
  m_pEventSound = new_SoundEventModule("vrbSound");
  attachProc(_acpTaskManager::LEVEL_CALC, &VRBEnemySetup::calc);
}

VRBEnemySetup::~VRBEnemySetup() {
  delete_EventModule(m_pEvent);
  delete_EventModule(m_pEventSub);
  delete_EventModule(m_pEventCom0);
  delete_EventModule(m_pEventCom1);
  delete_EventModule(m_pEventWatch);
  delete_EventModule(m_pEventSound);
  // delete_VRBEnemySetup clears the global at once, and a new set-up may already be stored there
  // when this destructor runs; the test keeps the newer one.
  if (g_pEnemySetup == this) g_pEnemySetup = nullptr;
}

void VRBEnemySetup::calc() {
  if (take(m_pEvent) == VRBEventModule::COMMAND_FIRE) {
    startWave(m_pEvent->p);
    m_pEvent->ownerState = kActive;
  }
  if (take(m_pEventCom0) == VRBEventModule::COMMAND_FIRE) {
    runCom0(m_pEventCom0->p);
    m_pEventCom0->ownerState = 0;
  }
  if (take(m_pEventCom1) == VRBEventModule::COMMAND_FIRE) {
    runCom1(m_pEventCom1->p);
    m_pEventCom1->ownerState = 0;
  }
  // Refilling comes after both script receivers, so a kill command that zeroes m_iRefill takes
  // effect in the same frame, before new enemies could be added. A wave started above is also
  // refilled on its first frame.
  if (m_pEvent->ownerState == kActive) refill();
  const int watch = take(m_pEventWatch);
  // A new command simply replaces the watch in progress, since there is one set of watch fields.
  if (watch == 1 || watch == 2) startWatch(watch, m_pEventWatch->p);
  if (m_pEventWatch->ownerState == kActive && watchHolds()) {
    // Clearing the owner state along with the reply stops the tests, so one watch gives one
    // release.
    m_pEventWatch->reply = VRBEventModule::REPLY_RELEASE;
    m_pEventWatch->ownerState = 0;
  }
  const int sub = take(m_pEventSub);
  if (sub == 1) {
    m_pEventSub->ownerState = kActive;
  } else if (sub == 4 && m_pEventSub->ownerState == kActive) {
    m_pEventSub->ownerState = 0;
  }
  if (take(m_pEventSound) == VRBEventModule::COMMAND_FIRE) runSound(m_pEventSound->p);
}

// The words carry float bits in integer slots: 0x41200000 reads as 10.0. An offset of (0, 0, 10)
// therefore lands 10 units along the vehicle's z axis from its position, whichever way it is
// heading.
VRBEnemySetup::Vec3 VRBEnemySetup::spawnPoint(const int* p) {
  const _sVector3d offset{std::bit_cast<float>(p[4]), std::bit_cast<float>(p[5]), std::bit_cast<float>(p[6])};
  if (g_pVehicle == nullptr) return offset;
  // The heading is a rotation: its columns are the vehicle's axes.
  const _sMatrix34& heading = g_pVehicle->m_mtxWorld;
  return g_pVehicle->m_vPos + offset.x * column(heading, 0) + offset.y * column(heading, 1) +
         offset.z * column(heading, 2);
}

// The position is used for entry 0 alone; any other entry takes its place from the arrangement
// data. The kind decides what is made, while keyKind can borrow another kind's arrangement key.
VRBEnemyBase* VRBEnemySetup::createEnemy(int kind, const Vec3& pos, int entry, int keyKind) {
  const int keyOf = keyKind >= 0 ? keyKind : kind;
  const bool scatter = entry < 0;
  // The sign is just the scatter flag: -7 means entry 7, scattered. The smallest int has no
  // positive counterpart and negating it would overflow, so it becomes the largest int instead.
  if (scatter) entry = entry == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -entry;
  if (entry == 0) return gEnemyManager_createEnemy(kind, pos, nullptr);

  const char* key = nullptr;
  int parameter = -1;
  VRBEnemyArrange_getStrKey(keyOf, entry, &key, &parameter);
  _sMatrix34 m = _sMatrix34::unit;
  // The result counts the matching points. A null key skips the lookup and goes the same way as a
  // key that matches nothing.
  const int found = key != nullptr ? VRBEnemyArrange_getMatrix(&m, key, 1, TEnemyArrange::kFar) : 0;
  if (found > 0) {
    _sVector3d at = column(m, 3);
    if (scatter) {
      // The shift follows the point's own x and z axes, so r1 = 2 and r2 = 3 move the enemy within
      // the point's plane even when the point is tilted.
      const float r1 = kScatter * ov::_sRandom::getRandMT_F32();
      const float r2 = kScatter * ov::_sRandom::getRandMT_F32();
      at += r1 * column(m, 0) + r2 * column(m, 2);
      setTranslation(&m, at);
    }
    // Ground is tested after scattering, because the shift may have carried the enemy off it.
    if (vrbGetCollisionV(at, -1) == 0) {
      // The second probe starts 100 units along the point's own y axis, and its hit replaces the
      // position. If it misses too, the enemy is still made at the unrecovered place.
      if (vrbGetCollisionV(at + kRecoverHeight * column(m, 1), -1) != 0) {
        const _sVector3d hit = *vrbGetColliPosRef();
        setTranslation(&m, hit);
        g_dbgConsole.errPrintf("recovered Y:%f up\n", static_cast<double>(hit.y - at.y));
      } else {
        g_dbgConsole.errPrintf("cannot recover createEnemy (arrange:%s)!!\n", key);
      }
    }
  }
  VRBEnemyOptionData option;
  // A parameter of -1 selects set type 2, any other value type 1.
  option.setSequenceSetType(static_cast<VRBEnemyOptionData::SEQSETTYPE>(parameter == -1 ? 2 : 1));
  option.setSequenceParam(parameter);
  option.setOptDataStr(key);
  if (found > 0) {
    VRBEnemyBase* enemy = gEnemyManager_createEnemy(kind, m, &option);
    if (found > 1) g_dbgConsole.errPrintf("found plural(%d) data createEnemy\n", found);
    return enemy;
  }
  g_dbgConsole.errPrintf("cannot find createEnemy(type:%d arrangeID:%d)\n", kind, entry);
  // The window's centre, the game view's.
  _sVector3d centre;
  VRBEnemyBase::getUnProjectXYZ(&centre, static_cast<float>(ov::_sSystem::ulWindowSizeX) * 0.5f,
                                static_cast<float>(ov::_sSystem::ulWindowSizeY) * 0.5f, kScreenDepth, -1,
                                &_sMatrix34::unit);
  _sMatrix34 placed = _sMatrix34::unit;
  setTranslation(&placed, centre);
  // This enemy exists although the caller gets null, so null must not be read as a sign that
  // nothing was made.
  gEnemyManager_createEnemy(kind, placed, &option);
  return nullptr;
}

VRBCourseChange::VRBCourseChange() {
  m_pEvent = new_EventModule("vrbCourseChange");
  attachProc(_acpTaskManager::LEVEL_CALC, &VRBCourseChange::calc);
}

VRBCourseChange::~VRBCourseChange() {
  delete_EventModule(m_pEvent);
  if (g_pCourseChange == this) g_pCourseChange = nullptr;
}

void VRBCourseChange::calc() {
  // The take stands first so that the command is consumed even without a stage manager; it is then
  // dropped, not left waiting for one.
  if (take(m_pEvent) == VRBEventModule::COMMAND_FIRE && g_pStageManager != nullptr) g_pStageManager->course_change(1);
}

void new_VRBEnemySetup() {
  // Both pointers are overwritten without a look at their old values, so an earlier set-up has to
  // be ended first. The group registry, by contrast, is kept if it already exists.
  g_pEnemySetup = new VRBEnemySetup;
  g_pCourseChange = new VRBCourseChange;
  if (group_root == nullptr) group_root = new TEnemyGroupRoot;
}

void delete_VRBEnemySetup() {
  if (g_pEnemySetup != nullptr) g_pEnemySetup->terminate();
  if (g_pCourseChange != nullptr) g_pCourseChange->terminate();
  if (group_root != nullptr) group_root->terminate();
  // Cleared here, so that other code stops seeing the tasks as soon as their end is requested.
  g_pEnemySetup = nullptr;
  g_pCourseChange = nullptr;
  group_root = nullptr;
}
