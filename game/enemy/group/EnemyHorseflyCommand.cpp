// The set-up script's commands to the horsefly swarm, one row each.
#include <cmath>
#include <iterator>

#include "game/enemy/EnemyArrange.h"
#include "game/enemy/EnemyArrangeData.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemyGroupFactories.h"
#include "game/enemy/group/EnemyHorsefly.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sVector3d;
using Fly = TEnemyHorsefly;
using Group = TEnemyHorseflyGroup;
using Manager = TEnemyHorseflyGroupManager;

namespace {
constexpr float kFlyAwayMin = 1.1920929e-7f;
// Close to the largest float, so the arrangement lookup is in effect not limited by distance.
constexpr float kAnyDistance = 3.4e38f;
constexpr int kKindHorsefly = 8;
constexpr int kKindBossSpider = 22;
const _sVector3d kBossSpiderOffset = {0, 50, 0};

// The position of arrangement entry n (from 1) of an enemy kind.
bool arrangePosition(int kind, int n, _sVector3d* out) {
  // Preset to null so that a lookup which finds no key can be told from one that does.
  const char* key = nullptr;
  VRBEnemyArrange_getStrKey(kind, n, &key, nullptr);
  return key != nullptr && VRBEnemyArrange_getPosition(out, key, 1, kAnyDistance) > 0;
}

// One command's operands: a and b from the integer words after the command number, x, y and z from
// the float words.
struct Args {
  int a, b;
  float x, y, z;
};
using Handler = void (*)(const Args&);

// command  handler (A, B, X, Y, Z)
struct CommandRow {
  int command;
  Handler run;
};
// The handlers capture nothing, so they convert to plain function pointers and the table can be
// constexpr. Operands are copied to local arrays because the functions behind them take mutable
// pointers.
constexpr CommandRow kCommands[] = {
    {1, [](const Args& v) { EnemyHorsefly_setGroupMemberNum(v.a); }},
    {2, [](const Args& v) { EnemyHorsefly_setCreateGroupEnable(v.a); }},
    {3, [](const Args& v) { EnemyHorsefly_createGroup(v.a); }},
    {4, [](const Args& v) { EnemyHorsefly_setGroupTimer(v.a, v.b); }},
    {5,
     [](const Args& v) {
       float xyz[3] = {v.x, v.y, v.z};
       EnemyHorsefly_setFlyAway(xyz);
     }},
    {6, [](const Args&) { EnemyHorsefly_resetStaticParam(); }},
    {7,
     [](const Args& v) {
       int ab[2] = {v.a, v.b};
       float xyz[3] = {v.x, v.y, v.z};
       EnemyHorsefly_setStaticParam(ab, xyz);
     }},
    {8,
     [](const Args& v) {
       int ab[2] = {v.a, v.b};
       float xyz[3] = {v.x, v.y, v.z};
       EnemyHorsefly_setGroupTgtZ(ab, xyz);
     }},
    {9,
     [](const Args& v) {
       int ab[2] = {v.a, v.b};
       float xyz[3] = {v.x, v.y, v.z};
       EnemyHorsefly_setGroupCameraTgt(ab, xyz);
     }},
    {10,
     [](const Args& v) {
       int ab[2] = {v.a, v.b};
       float xyz[3] = {v.x, v.y, v.z};
       EnemyHorsefly_setManagerCameraTgt(ab, xyz);
     }},
    {11,
     [](const Args& v) {
       int ab[2] = {v.a, v.b};
       float xyz[3] = {v.x, v.y, v.z};
       EnemyHorsefly_setManagerCameraTgtVector(ab, xyz);
     }},
    {12,
     [](const Args& v) {
       int ab[2] = {v.a, v.b};
       float xyz[3] = {v.x, v.y, v.z};
       EnemyHorsefly_setTgtBossSpider(ab, xyz);
     }},
};
// Evaluated at compile time: the dispatcher indexes the table by number without searching, so a
// row out of order would silently run another command.
constexpr bool commandsInOrder() {
  for (size_t i = 0; i < std::size(kCommands); ++i) {
    if (kCommands[i].command != static_cast<int>(i) + 1) return false;
  }
  return true;
}
static_assert(std::size(kCommands) == kHorseflyCommandNum && commandsInOrder(), "row i is command i + 1");
}  // namespace

// The bounds are neighbouring floats: -2147483904 is the next one below -2147483648, so the
// smallest int still passes, while 2147483648 is already one too large and the highest word
// accepted is 2147483520.
bool vrbScriptWordToInt(float word, int* out) {
  // Outside the int range (and NaN) a conversion is undefined: such a word
  // names nothing.
  if (!std::isfinite(word) || word <= -2147483904.0f || word >= 2147483648.0f) return false;
  *out = static_cast<int>(word);
  return true;
}

// iv must hold three ints and fv three floats, since all are read whatever the command uses.
// Numbers outside 1 to 12 are dropped before they can index the table.
void EnemyHorseflyCommand(int* iv, float* fv) {
  if (iv == nullptr || fv == nullptr) return;
  const int command = iv[0];
  if (command < 1 || command > kHorseflyCommandNum) return;
  kCommands[command - 1].run({iv[1], iv[2], fv[0], fv[1], fv[2]});
}

bool EnemyHorseflyIsGroupExist() {
  const Manager* manager = Manager::s_pEnemyHorseflyGroupManager;
  return manager != nullptr && !manager->m_listGroup.empty();
}

void EnemyHorsefly_setGroupMemberNum(int n) { Group::s_iMemberNum = n; }

void EnemyHorsefly_setCreateGroupEnable(int) {}

void EnemyHorsefly_setGroupTimer(int flyAround, int attack) {
  if (flyAround >= 1) Group::s_iModeFlyAroundTimer = flyAround;
  if (attack >= 1) Group::s_iModeAttackTimer = attack;
}

void EnemyHorsefly_setFlyAway(float* xyz) {
  delete_HorseflyGroupAll(nullptr);
  Manager::s_bFlyAway = true;
  const _sVector3d v = {xyz[0], xyz[1], xyz[2]};
  const float l2 = lengthSq(v);
  // Stored at unit length: (0, 3, 4) becomes (0, 0.6, 0.8). Components so large that the square
  // overflows, and NaN, fail the finite test and take the z axis like a zero vector.
  Manager::s_vecFlyAway = std::isfinite(l2) && l2 > kFlyAwayMin ? v / std::sqrt(l2) : _sVector3d{0, 0, 1};
}

// Also undoes the target depth of command 8. Living horseflies keep the base aim they copied at
// creation.
void EnemyHorsefly_resetStaticParam() {
  Fly::s_AimTypeUser = Fly::AIMPOS_NONE;
  Fly::s_fOptionParam = 0;
  Fly::s_vecOptionParam = _sVector3d::zero;
  Fly::s_fPosTgtZ = Fly::s_fPosTgtZDefault;
}

void EnemyHorsefly_setStaticParam(int* ab, float* xyz) {
  // The type is stored before the point is checked, so when the point is refused or not found the
  // aim is AIMPOS_3D with the previous point. Other types leave the point alone.
  Fly::s_AimTypeUser = static_cast<Fly::AIMPOS_TYPE>(ab[0]);
  if (ab[0] != Fly::AIMPOS_3D) return;
  if (ab[1] <= 0) {
    // A point at infinity or NaN would carry every horsefly aimed at it
    // off the map: such words name no point.
    if (std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2])) {
      Fly::s_vecOptionParam = {xyz[0], xyz[1], xyz[2]};
    }
    return;
  }
  int kind = 0;
  _sVector3d pos;
  // With B above 0, X is not a coordinate but the kind whose entry B gives the point.
  if (vrbScriptWordToInt(xyz[0], &kind) && arrangePosition(kind, ab[1], &pos)) {
    Fly::s_vecOptionParam = pos;
  } else {
    g_dbgConsole.printf("horsefly:StaticParam: cannot get AIMPOS_3D\n");
  }
}

void EnemyHorsefly_setGroupTgtZ(int* ab, float*) {
  _sVector3d pos;
  const _sVector3d* camera = gEnemyManager_getCamPos();
  if (camera == nullptr || !arrangePosition(ab[0], ab[1], &pos)) return;
  // Measured once, when the command runs: a camera at the origin and an entry at (30, 0, 40) give
  // 50, and later camera movement does not change it. On failure the old depth stays.
  Fly::s_fPosTgtZ = length(pos - *camera);
}

void EnemyHorsefly_setGroupCameraTgt(int* ab, float*) {
  if (ab[0] != 0) {
    g_dbgConsole.printf("COMMAND:horsefly unknown command %d\n", ab[0]);
    return;
  }
  if (Manager* manager = Manager::s_pEnemyHorseflyGroupManager) {
    // Only groups alive now are changed.
    for (Group* group : manager->m_listGroup) group->setHasCamTarget(false);
  }
}

void EnemyHorsefly_setManagerCameraTgt(int* ab, float* xyz) {
  Manager* manager = Manager::s_pEnemyHorseflyGroupManager;
  int priority = 0, type = 0;
  // Both words must convert before anything is set, so a bad priority or type leaves the whole
  // camera target as it was.
  if (manager == nullptr || !vrbScriptWordToInt(xyz[0], &priority) || !vrbScriptWordToInt(xyz[1], &type)) return;
  manager->setCamTarget(ab[0] != 0, ab[1], xyz[2], type, priority);
}

void EnemyHorsefly_setManagerCameraTgtVector(int*, float* xyz) {
  if (Manager* manager = Manager::s_pEnemyHorseflyGroupManager) manager->setCamTargetVector(xyz[0], xyz[1], xyz[2]);
}

void EnemyHorsefly_setTgtBossSpider(int*, float*) {
  // The handle belongs to the task part, a separate base from the enemy part, hence the cross
  // cast; with no boss it gives null and nothing changes.
  const auto* boss = dynamic_cast<const ov::_sTask*>(gEnemyManager_getEnemy(kKindBossSpider));
  const std::vector<VRBEnemyBase*>* enemies = gEnemyManager_getEnemyBasePtr();
  if (boss == nullptr || enemies == nullptr) return;
  for (VRBEnemyBase* enemy : *enemies) {
    auto* fly = enemy != nullptr && enemy->getKind() == kKindHorsefly ? dynamic_cast<Fly*>(enemy) : nullptr;
    if (fly == nullptr) continue;
    // Sets both the aim in force and the base aim, on the horseflies that exist now. The boss is
    // remembered by handle, not by pointer, so no horsefly holds a pointer to a boss that has
    // ended.
    fly->m_eAimType = fly->m_eAimTypeBase = Fly::AIMPOS_ENEMY;
    fly->m_idTgtEnemy = boss->ulHandle;
    fly->m_vecTgtEnemyOffset = kBossSpiderOffset;
  }
}
