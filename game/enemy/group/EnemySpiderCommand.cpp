// The spiders' script commands: one entry point dispatching on the command
// number, the queue entries the 360-degree spiders work through, and the
// family statics the script sets for spiders still to come.
#include <cfloat>
#include <climits>
#include <vector>

#include "engine/math/Random.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyArrange.h"
#include "game/enemy/EnemyArrangeData.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemyGroupFactories.h"
#include "game/enemy/group/EnemySpider360.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {
constexpr int kGroundKind = 13, kSpider5Kind = 17;
constexpr s32 kTargetGroundMask = 0x26100;  // land, enemy land and wall, all-direction land
constexpr float kTargetAbove = 10.0f, kTargetBelow = 1000.0f;

// Every registered enemy of the kind range (and of the group unless -1 is
// allowed and given) that is the spider class T; a registry entry whose
// kind says spider but whose object is not one is passed over.
template <class T, class F>
void eachSpider(int firstKind, int lastKind, bool byGroup, int group, bool anyGroup, F&& f) {
  std::vector<VRBEnemyBase*>* registry = gEnemyManager_getEnemyBasePtr();
  if (registry == nullptr) return;
  const std::vector<VRBEnemyBase*> present = *registry;  // a command may end enemies
  for (VRBEnemyBase* e : present) {
    const int kind = e->getKind();
    if (kind < firstKind || kind > lastKind) continue;
    if (byGroup && !(anyGroup && group == -1) && e->getGroupID() != group) continue;
    if (T* spider = dynamic_cast<T*>(e)) f(*spider);
  }
}

// The target of a position entry: the first ground under the arrangement
// point, or the point itself.
bool arrangedTarget(int kind, int n, _sVector3d* out) {
  const char* key = nullptr;
  VRBEnemyArrange_getStrKey(kind, n, &key, nullptr);
  _sMatrix34 m;
  if (key == nullptr || VRBEnemyArrange_getMatrix(&m, key, 1, FLT_MAX) == 0) {
    if (key != nullptr) {
      g_dbgConsole.errPrintf("spider(360):cannot get %s\n", key);
    } else {
      g_dbgConsole.errPrintf("spider(360):cannot get %s(%d) %d\n", VRBEnemyBase::getEnemyName(kind), kind, n);
    }
    return false;
  }
  const _sVector3d above = {m.m[0][1] * kTargetAbove + m.m[0][3], m.m[1][1] * kTargetAbove + m.m[1][3],
                            m.m[2][1] * kTargetAbove + m.m[2][3]};
  const _sVector3d below = {m.m[0][3] - m.m[0][1] * kTargetBelow, m.m[1][3] - m.m[1][1] * kTargetBelow,
                            m.m[2][3] - m.m[2][1] * kTargetBelow};
  // From above down (the query takes the end first), onto the ground's
  // front face.
  *out = vrbGetCollisionL(below, above, kTargetGroundMask) != 0 ? *vrbGetColliPosRef()
                                                                : _sVector3d{m.m[0][3], m.m[1][3], m.m[2][3]};
  return true;
}

// A script float as an int; a value no int holds (NaN among them) gives 0.
int wordOf(float f) {
  return f > -2147483648.0f && f < 2147483648.0f ? static_cast<int>(f) : 0;
}

// The arrangement entry of one spider: a negative entry -n draws one of n
// to n + range - 1 (kept within an int; the arrangement folds an entry past
// its row). A range of 0 or below would divide by zero: said, and the entry
// -n taken.
int drawnEntry(int entry, int range) {
  if (entry >= 0) return entry;
  const long long first = -static_cast<long long>(entry);
  long long n = first;
  if (range <= 0) {
    g_dbgConsole.errPrintf("spider(360):range %d for entry %d, entry %lld taken\n", range, entry, first);
  } else {
    n += ov::_sRandom::getRandMT_U32() % static_cast<u32>(range);
  }
  return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

void setWalkAway(const int* ip, const float* fp) {
  eachSpider<TEnemySpiderBase>(kGroundKind, kGroundKind, false, 0, false, [](TEnemySpiderBase& s) {
    s.m_bWalkAway = true;
    if (s.m_bCamPrio) s.m_Modules.m_CameraModule.setPriority(0);
  });
  gEnemyManager_startAttackPositionOffset({fp[0], fp[1], fp[2]}, ip[1]);
}

void setDeathHeight(const float* fp) {
  eachSpider<TEnemySpiderBase>(14, 16, false, 0, false, [&](TEnemySpiderBase& s) {
    if (s.getKind() == 15) return;
    s.m_bDeathHeight = true;
    s.m_fDeathHeightMax = fp[0];
    s.m_fDeathHeightMin = fp[1];
  });
}

void killOutOfScreen() {
  eachSpider<TEnemySpiderBase>(kGroundKind, kGroundKind, false, 0, false, [](TEnemySpiderBase& s) {
    if (!VRBEnemyBase::isInScreen(&s.m_Modules.m_MoveModule.m_vPos, 0, 0, -1, 0.0f)) s.setTerminate(true);
  });
}

void setCollisionSideMode(const int* ip) {
  TEnemySpiderBase::s_CollisionSideMode = static_cast<VRBEnemyMoveModule::COLLISION_MODE>(ip[1]);
  eachSpider<TEnemySpiderBase>(kGroundKind, kGroundKind, false, 0, false, [](TEnemySpiderBase& s) {
    s.m_Modules.m_MoveModule.setCollisionSideMode(TEnemySpiderBase::s_CollisionSideMode);
  });
}

void setCameraPrio(const int* ip) {
  const int p = ip[2];
  eachSpider<TEnemySpiderBase>(kSpider5Kind, kSpider5Kind, true, ip[1], true, [p](TEnemySpiderBase& s) {
    VRBEnemyCameraModule& camera = s.m_Modules.m_CameraModule;
    if (p >= 0) {
      s.m_bCamPrio = true;
      camera.setPriority(p);
      return;
    }
    if (s.m_bCamPrio) camera.setPriority(-p - 1);
    camera.m_iDefaultPriority = -p - 1;
    s.m_bCamPrio = false;
  });
}
}  // namespace

void EnemySpider_setSpiderCommand(int type, int* ip, float* fp) {
  eachSpider<TEnemySpider360>(14, kSpider5Kind, true, ip[0], false, [&](TEnemySpider360& s) {
    if (!s.m_Modules.m_LifeModule.isAlive()) return;
    TEnemySpiderBase::SCommand command = {type, _sVector3d::zero};
    if (type == 1) {
      const int n = drawnEntry(ip[1], wordOf(fp[1]));
      if (!arrangedTarget(wordOf(fp[0]), n, &command.pos)) return;
    }
    s.m_listCommand.push_back(command);
  });
}

void EnemySpider_resetStaticParam() {
  TEnemySpiderBase::s_CollisionSideMode = static_cast<VRBEnemyMoveModule::COLLISION_MODE>(0);
  TEnemySpiderBase::s_bAttackCenter = false;
  TEnemySpiderBase::s_fDispScale = 1.0f;
  TEnemySpiderBase::s_bInitAtOnce = false;
}

void EnemySpider_setInitAtOnce(int* ip) { TEnemySpiderBase::s_bInitAtOnce = ip[0] != 0; }
void EnemySpider_setAttackCenter(int* ip) { TEnemySpiderBase::s_bAttackCenter = ip[0] != 0; }
void EnemySpider_setDispScale(int*, float* fp) { TEnemySpiderBase::s_fDispScale = fp[0]; }

void EnemySpiderCommand(int* ip, float* fp) {
  switch (ip[0]) {
    case 1: setWalkAway(ip, fp); break;
    case 2:
    case 3:
    case 4: EnemySpider_setSpiderCommand(ip[0] - 1, ip + 1, fp); break;
    case 5: EnemySpider_setInitAtOnce(ip + 1); break;
    case 6: setDeathHeight(fp); break;
    case 7: killOutOfScreen(); break;
    case 8: setCollisionSideMode(ip); break;
    case 9: EnemySpider_setAttackCenter(ip + 1); break;
    case 10: EnemySpider_setDispScale(ip + 1, fp); break;
    case 11:
      eachSpider<TEnemySpiderBase>(kSpider5Kind, kSpider5Kind, true, ip[1], false,
                                   [](TEnemySpiderBase& s) { s.setAIModeMissileWait(); });
      break;
    case 12:
      eachSpider<TEnemySpiderBase>(kSpider5Kind, kSpider5Kind, false, 0, false,
                                   [](TEnemySpiderBase& s) { s.setAIModeMissile(); });
      break;
    case 13: setCameraPrio(ip); break;
    case 14:
      eachSpider<TEnemySpider360>(kSpider5Kind, kSpider5Kind, true, ip[1], true,
                                  [&](TEnemySpider360& s) { s.m_iDstMode = ip[2]; });
      break;
    case 15:
      eachSpider<TEnemySpider360>(kSpider5Kind, kSpider5Kind, true, ip[1], true, [&](TEnemySpider360& s) {
        s.m_fMotSpdParam = fp[0];
        s.m_fReserved = fp[1];
      });
      break;
    default: break;  // 0 and above 15: nothing
  }
}
