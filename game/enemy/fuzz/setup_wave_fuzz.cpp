// Stage events of any words through the enemy set-up's spawn receiver into
// the real species, under a ride camera, for 30 frames. The input is read as
// events of 32 bytes (eight words as the stage writes them; a short tail is
// padded with zeros), at most 8 of them, one fired each frame from the
// first. Word 0 outside the kinds 1 to 12 is folded onto them and word 1, the wave size,
// onto -24..24 so that a run stays short (the set-up's own bound on a wave
// is held by the set-up's tests); every other word goes through as it is.
// Nothing may crash, no enemy may stand at a position that is not finite,
// and the registry never holds more enemies than the waves asked for: each
// event's size (a flea manager's largest swarm layout for each flea wave)
// and one refill a frame.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/reflection/fuzz/FuzzLibrary.h"
#include "engine/core/Debug.h"
#include "engine/runtime/System.h"
#include "engine/task/IdManager.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/EnemySetup.h"
#include "game/shell/util/StandInLog.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/TaskSystem.h"
#include "game/stage/EventModule.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

constexpr size_t kEventBytes = 32;
constexpr size_t kMaxEvents = 8;
constexpr int kFrames = 30;
constexpr int kKinds = 12;      // kinds 1 to 12
constexpr int kWaveFold = 25;   // sizes -24..24
constexpr int kFleaKind = 5;
// The most fleas one flea manager lays out: the largest layout's swarms
// with one player (16 + 40 + 12).
constexpr int kFleasPerManager = 68;

struct World {
  World() {
    ov::_sDebug::setConsoleSink(nullptr);
    ov::_sIdManager::initialize();
    ov::_sSystem::ulWindowSizeX = 2048;
    ov::_sSystem::ulWindowSizeY = 768;
    g_pAcpMain = &main;
    main.m_pCameraManager = &cameras;
    cameras.init();
    acpCamera* c = cameras.getCamera(2);
    c->vPosition = {0, 2, 0};
    c->vTarget = {0, 2, -50};
    c->setPerspective(3.14159265f / 2, 4.0f / 3.0f, 1, 1001);
    c->setLookAt();
    c->m_iActive = 1;
    cameras.exec();
  }
  acpMain main;
  acpCameraManager cameras;
};

void checkEnemies(int bound) {
  std::vector<VRBEnemyBase*>* enemies = gEnemyManager_getEnemyBasePtr();
  check(enemies != nullptr);
  check(gEnemyManager_getEnemyNumAll() <= bound);
  for (const VRBEnemyBase* enemy : *enemies) {
    const ov::_sSerial::_sVector3d p = enemy->getCenterPos();
    check(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::startQuietLibrary();
  static World* world = new World;
  (void)world;
  // A task manager of the input's own: deleting it ends every task the
  // waves made, managers and groups included.
  auto* tasks = new _acpTaskManager;
  tasks->initialize(0);
  _acpTaskManager::setCurrentSystem(0);
  new_EnemyManager();
  VRBEventModule* spawn = g_pEnemySetup->m_pEvent;
  int bound = 0;
  size_t at = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    if (at < size && at < kMaxEvents * kEventBytes) {
      uint8_t event[kEventBytes] = {};
      std::memcpy(event, data + at, size - at < kEventBytes ? size - at : kEventBytes);
      at += kEventBytes;
      int32_t words[8];
      std::memcpy(words, event, sizeof words);
      if (words[0] < 1 || words[0] > kKinds) words[0] = 1 + static_cast<int32_t>(static_cast<uint32_t>(words[0]) % kKinds);
      words[1] %= kWaveFold;
      bound += std::abs(words[1]) * (words[0] == kFleaKind ? kFleasPerManager : 1);
      for (int n = 0; n < 8; ++n) spawn->p[n] = words[n];
      spawn->command = VRBEventModule::COMMAND_FIRE;
    }
    ++bound;  // the refill's one enemy a frame
    tasks->execute();
    checkEnemies(bound);
  }
  delete_EnemyManager();
  delete tasks;
  // The stand-ins' log grows with every input; emptied, an input gives back
  // all it took, and libFuzzer does not search the heap for a leak after it.
  g_standInLog.clear();
  return 0;
}
