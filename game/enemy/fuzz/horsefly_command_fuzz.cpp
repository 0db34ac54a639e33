// The horsefly script commands fed any words, as a stage event's eight
// parameter words (word 1 the command, 2 and 3 the integers A and B, 4 to
// 7 the floats X, Y, Z and one unused), on a live swarm under a ride
// camera, each event followed by a few frames. The input is read as events
// of 32 bytes (a short tail is padded with zeros), at most 64 of them. Nothing may crash, and
// no horsefly may stand at a position that is not finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/reflection/fuzz/FuzzLibrary.h"
#include "engine/core/Debug.h"
#include "engine/runtime/System.h"
#include "engine/task/IdManager.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemyGroupFactories.h"
#include "game/enemy/group/EnemyHorsefly.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/TaskSystem.h"

namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

constexpr size_t kEventBytes = 32;
constexpr size_t kMaxEvents = 64;  // a script's burst; keeps each input short
constexpr int kFramesAfter = 3;
constexpr size_t kSwarmLow = 20;
constexpr size_t kSwarmHigh = 200;

struct World {
  World() {
    ov::_sDebug::setConsoleSink(nullptr);
    ov::_sIdManager::initialize();
    ov::_sSystem::ulWindowSizeX = 2048;
    ov::_sSystem::ulWindowSizeY = 768;
    tasks.initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    g_pAcpMain = &main;
    main.m_pCameraManager = &cameras;
    cameras.init();
    acpCamera* c = cameras.getCamera(2);
    c->vPosition = {0, 0, 0};
    c->vTarget = {0, 0, -50};
    c->setPerspective(3.14159265f / 2, 4.0f / 3.0f, 1, 1001);
    c->setLookAt();
    c->m_iActive = 1;
    cameras.exec();
    new_EnemyManager();
  }
  _acpTaskManager tasks;
  acpMain main;
  acpCameraManager cameras;
};

// Some horseflies to steer, never too many.
void keepSwarm() {
  const TEnemyHorseflyGroupManager* manager = TEnemyHorseflyGroupManager::s_pEnemyHorseflyGroupManager;
  const size_t n = manager != nullptr ? manager->m_listFly.size() : 0;
  if (n > kSwarmHigh) {
    for (TEnemyHorsefly* fly : manager->m_listFly) fly->setTerminate(true);
    return;
  }
  for (size_t i = n; i < kSwarmLow; ++i) {
    _sMatrix34 m = _sMatrix34::unit;
    m.m[0][3] = static_cast<float>(i) * 3.0f - 30.0f;
    m.m[2][3] = -80.0f;
    new_Horsefly(m, nullptr);
  }
}

void checkPositions() {
  const TEnemyHorseflyGroupManager* manager = TEnemyHorseflyGroupManager::s_pEnemyHorseflyGroupManager;
  if (manager == nullptr) return;
  for (const TEnemyHorsefly* fly : manager->m_listFly) {
    const _sVector3d& p = fly->getPos();
    check(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::startQuietLibrary();
  static World* world = new World;
  for (size_t at = 0; at < size && at < kMaxEvents * kEventBytes; at += kEventBytes) {
    uint8_t event[kEventBytes] = {};
    std::memcpy(event, data + at, size - at < kEventBytes ? size - at : kEventBytes);
    int32_t words[8];
    std::memcpy(words, event, sizeof words);
    keepSwarm();
    int iv[3] = {words[1], words[2], words[3]};
    float fv[4];
    std::memcpy(fv, words + 4, sizeof fv);
    const TEnemyHorseflyGroupManager* manager = TEnemyHorseflyGroupManager::s_pEnemyHorseflyGroupManager;
    int free = 0;
    if (manager != nullptr) {
      for (const TEnemyHorsefly* fly : manager->m_listFly) free += fly->getGroupPtr() == nullptr ? 1 : 0;
    }
    EnemyHorseflyCommand(iv, fv);
    // A member count of 0 or less: a new group takes every free horsefly.
    if (iv[0] == 3 && iv[1] <= 0 && TEnemyHorseflyGroup::s_iMemberNum <= 0 && manager != nullptr && free > 0) {
      check(!manager->m_listGroup.empty() && manager->m_listGroup.front()->m_listFly.size() == free);
    }
    for (int n = 0; n < kFramesAfter; ++n) world->tasks.execute();
    checkPositions();
  }
  // The script's settings outlast an input only as far as a stage allows.
  EnemyHorsefly_resetStaticParam();
  TEnemyHorseflyGroup::s_iMemberNum = 15;
  TEnemyHorseflyGroup::s_iModeFlyAroundTimer = 120;
  TEnemyHorseflyGroup::s_iModeAttackTimer = 240;
  return 0;
}
