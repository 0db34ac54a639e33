// One frame of both players' arms in play: the three animators' step and
// put_sight (placement and the scene objects' animation update) per player,
// with the machine gun's wait motions looping on the fixture models. The
// anchor composes the same six model matrices in plain code, the floor of
// the placement without animation.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "anim/SceneObject.h"
#include "base/files/tools/XafWriter.h"
#include "base/reflection/System.h"
#include "engine/core/Debug.h"
#include "engine/database/SceneDatabase.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/task/IdManager.h"
#include "game/layout/FNScene.h"
#include "game/player/Player.h"
#include "game/player/Vehicle.h"
#include "game/player/tests/ArmFiles.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/TaskSystem.h"
#include "platform/arcade/game/Coin.h"
#include "testkit/TempDir.h"

namespace {

// Process-wide set-up the arm benchmark needs before its first frame: engine globals, an arm bank
// packed into a temporary directory, tasks, cameras and both players. Each step leaves state that
// later ones build on, so the order matters; the global pointers are set before new_Player() runs.
struct World {
  World() {
    palvoren::System::initializeSystem(0, nullptr);
    ov::_sDebug::setConsoleSink(nullptr);
    gl = std::make_unique<ov::GLRecorder>();
    ov::_sScene::initialize();
    ixo::AnimDatabase::initialize(ixo::AnimDatabase::kDefaultSlots);
    for (const auto& [path, bytes] : armtest::armFiles({})) dir.write("src/" + path, bytes);
    const std::string archive = dir.file("arms.xaf");
    char error[256] = {};
    banks = std::make_unique<vrbBankManager>();
    // The || stops at the first failure, so the archive is opened only once it has been packed.
    // The buffer starts zeroed and can therefore be printed whichever step fails. Aborting keeps
    // the benchmark from timing frames without models.
    if (!brevo::xaf::packDirectory(dir.file("src").c_str(), archive.c_str(), {}, error, sizeof error) ||
        !banks->openFileXaf(vrbBankManager::BANK_SYSTEM, archive.c_str())) {
      std::fprintf(stderr, "cannot make the arm bank: %s\n", error);
      std::abort();
    }
    g_pBankManager = banks.get();
    ov::_sSystem::ulWindowSizeX = 1360;
    ov::_sSystem::ulWindowSizeY = 768;
    ov::_sIdManager::initialize();
    tasks = std::make_unique<_acpTaskManager>();
    tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    main.m_pCameraManager = new acpCameraManager();
    main.m_pCameraManager->m_iCurrentIndex = acpCameraManager::CAMERA_GAME;
    g_pAcpMain = &main;
    pGameLoop = &loop;
    g_pVehicle = &vehicle;
    g_pCoin = new gsysCoin();
    new_Player();
    for (int i = 0; i < 2; ++i) {
      // PlayerAddr holds the addresses of the player pointers, hence the double dereference; it is
      // read only after new_Player().
      acpPlayer& p = **PlayerAddr[i];
      p.initStage();
      p.status = acpPlayer::STATUS_PLAY;
      p.OnSight();
      p.raiseCount = 0;
      gan_v[i][0] = i == 0 ? -120.0f : 150.0f;
      gan_v[i][1] = 40.0f;
      gan_v[i][2] = -700.0f;
    }
  }

  // Members are destroyed in reverse order: the tasks go before the banks, the banks before the
  // recording GL, and the directory holding the archive last.
  vrtest::TempDir dir{"sight_bench"};
  std::unique_ptr<ov::GLRecorder> gl;
  std::unique_ptr<vrbBankManager> banks;
  std::unique_ptr<_acpTaskManager> tasks;
  acpMain main;
  usrGameLoop loop;
  acpVehicle vehicle;
};

World& world() {
  // Built on the first call and kept until the process exits, so later runs of the benchmark reuse
  // the same players.
  static World w;
  return w;
}

void BM_ArmsOfBothPlayers(benchmark::State& state) {
  // Called ahead of the loop so that building the world is not timed.
  world();
  for (auto _ : state) {
    for (acpPlayer** slot : PlayerAddr) {
      acpPlayer& p = **slot;
      for (acpUdeAnimMod& m : p.udeMods) m.exec();
      p.put_sight();
    }
    benchmark::DoNotOptimize(gan_pos1P);
  }
  // What a frame did: models placed, trees and motions playing.
  int trees = 0, playing = 0, placed = 0;
  // Read once after the timed loop, so the counters describe the state the last frame left, not a
  // sum or average over iterations.
  for (acpPlayer** slot : PlayerAddr) {
    placed += (*slot)->getGunPut() ? 1 : 0;
    for (const acpUdeAnimMod& m : (*slot)->udeMods) {
      trees += m.sceneObject != nullptr ? static_cast<int>(m.sceneObject->_treeNumber) : 0;
      playing += m.getMotionStatus() ? 1 : 0;
    }
  }
  state.counters["placed"] = placed;
  state.counters["trees"] = trees;
  state.counters["playing"] = playing;
}
BENCHMARK(BM_ArmsOfBothPlayers)->Unit(benchmark::kMicrosecond);

// Six model matrices, each three rotations composed and placed, in plain
// code.
void BM_AnchorSixMatricesPlain(benchmark::State& state) {
  // The angle advances every iteration, so the sines and cosines cannot be computed once and
  // reused.
  float angle = 0.1f;
  float out[6][12] = {};
  for (auto _ : state) {
    for (int k = 0; k < 6; ++k) {
      const float a = angle + static_cast<float>(k), c = std::cos(a), s = std::sin(a);
      // Starts as the rotation about y; the loop below multiplies rx and then rz on the right,
      // giving Ry * Rx * Rz.
      float m[9] = {c, 0, s, 0, 1, 0, -s, 0, c};
      const float rx[9] = {1, 0, 0, 0, c, -s, 0, s, c};
      const float rz[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
      for (const float* r : {rx, rz}) {
        // The product needs its own array, because each row of m is still being read while its
        // three results are formed.
        float t[9];
        for (int i = 0; i < 3; ++i) {
          for (int j = 0; j < 3; ++j) t[i * 3 + j] = m[i * 3] * r[j] + m[i * 3 + 1] * r[3 + j] + m[i * 3 + 2] * r[6 + j];
        }
        for (int i = 0; i < 9; ++i) m[i] = t[i];
      }
      // Rows of four: the rotation fills columns 0 to 2 and the translation column 3. For i = 1
      // the rotation lands in out[k][4] to out[k][6] and the translation in out[k][7].
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out[k][i * 4 + j] = m[i * 3 + j];
        out[k][i * 4 + 3] = a;
      }
    }
    angle += 0.001f;
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_AnchorSixMatricesPlain)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
