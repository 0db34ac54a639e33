// Both players' exec per frame while both hold the trigger in play with the
// machine gun (the arms and HUD are still stand-ins; the shots are made
// but their task manager does not run, so they never fly). The anchor copies the two player objects once per
// iteration, a floor for touching their state.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/task/IdManager.h"
#include "game/player/Player.h"
#include "game/player/PlayerShot.h"
#include "game/shell/GameState.h"
#include "game/shell/TaskSystem.h"
#include "platform/arcade/game/Coin.h"
#include "platform/arcade/input/InterfaceJvs.h"

namespace {

// The live shots are dropped now and then outside the timing, so the task
// list stays as short as in a game.
constexpr size_t kShotsKept = 512;

void BM_BothPlayersFiring(benchmark::State& state) {
  _sInterfaceJvs::initialize();
  ov::_sIdManager::initialize();
  auto tasks = std::make_unique<_acpTaskManager>();
  tasks->initialize(0);
  _acpTaskManager::setCurrentSystem(0);
  g_bNotAutoPlayCheck = true;
  g_pCoin = new gsysCoin();
  g_pCoin->flag = true;
  new_Player();
  for (acpPlayer** slot : PlayerAddr) {
    acpPlayer& p = **slot;
    p.initStage();
    p.status = acpPlayer::STATUS_PLAY;
    p.armed = p.poseCtrl = 1;
    _sInterfaceJvs::getPortInfo(static_cast<unsigned long>(p.jvsPort))->status = acpPlayer::kTriggerBits;
  }
  for (auto _ : state) {
    g_pPlayer1->exec();
    g_pPlayer2->exec();
    if (getPlayerShotRecords().size() > kShotsKept) {
      state.PauseTiming();
      tasks = std::make_unique<_acpTaskManager>();
      tasks->initialize(0);
      clearPlayerShotRecords();
      state.ResumeTiming();
    }
  }
  delete_Player();
  delete g_pCoin;
  g_pCoin = nullptr;
  tasks.reset();
  clearPlayerShotRecords();
}
BENCHMARK(BM_BothPlayersFiring)->Iterations(20000)->Unit(benchmark::kMicrosecond);

void BM_AnchorCopyTwoPlayers(benchmark::State& state) {
  std::vector<unsigned char> from(2 * sizeof(acpPlayer), 1), to(2 * sizeof(acpPlayer));
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AnchorCopyTwoPlayers)->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
