// The species' share of a busy frame: the fixture waves, each started by its
// spawn event through the enemy set-up at its size, and the dangos, the
// fish shoal and the horseflies in view at once, on a ground and a pond
// under a still ride camera. Each figure is the CPU time of one frame of the
// whole game task walk (the set-up, the enemy manager and every species
// task), in microseconds beside the whole game frame's aim of 4 ms; each
// wave is started again every 4 seconds outside the timing. The plain figures
// run the species without a bank, so without their models, animations and
// model collision (a dango or a leech has then no soft body); the Modelled
// figures serve the species' files from the data set the build writes, as
// the game's banks open them. Beside them, a plain loop stepping as many
// points over a floor over arrays.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "anim/AnimDatabase.h"
#include "base/reflection/System.h"
#include "engine/database/SceneDatabase.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/EnemySetup.h"
#include "game/enemy/bench/EnemyBenchWorld.h"
#include "game/enemy/group/EnemyFrog.h"
#include "game/enemy/tests/FixtureWaves.h"
#include "game/player/Player.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/stage/EventModule.h"

using ov::_sSerial::_sMatrix34;
using enemytest::FixtureWave;
using enemytest::kFixtureWaves;
using enemytest::WaveReceiver;

namespace {

constexpr double kFrameAimUs = 4000.0;  // the whole game frame's aim
constexpr int kSettleFrames = 30;
// The waves are started again after 4 seconds, while they are busy (fleas
// are no registered enemies, so an empty registry cannot tell a wave's end).
constexpr int kWaveFrames = 240;
constexpr int kFleaKind = 5;
constexpr int kFrogKind = 6;

// Both players in play (fleas are laid out for them; enemies attack only
// someone in play) and the window's size, before the world stands and
// until it has ended.
struct PlayersInPlay {
  PlayersInPlay() : one(0), two(1) {
    ov::_sSystem::ulWindowSizeX = 1360;
    ov::_sSystem::ulWindowSizeY = 768;
    for (acpPlayer* p : {&one, &two}) p->status = acpPlayer::STATUS_PLAY;
    g_pPlayer1 = &one;
    g_pPlayer2 = &two;
  }
  ~PlayersInPlay() { g_pPlayer1 = g_pPlayer2 = nullptr; }
  acpPlayer one, two;
};

// The benchmarks' world with the enemy set-up, a ground at y = -20 left of
// x = 0 and a pond at y = 0 right of it, and the ride camera at (0, 10, 0).
struct World : PlayersInPlay, EnemyBenchWorld {
  World() : EnemyBenchWorld(10) {
    addLand(vrbColliTools::DivisionBuilder(-1000, -1000, 2000, 2000, 1, 1)
                .plane(vrbColliTools::kColourGround, -20, -900, -900, 0, 900)
                .plane(vrbColliTools::kColourWater, 0, 0, -900, 900, 900)
                .build(),
            "course");
  }

  // The row's event as the stage posts it, taken in the next frame. Frogs
  // stand at arrangement points the bare course has not: they are made as
  // the set-up makes them at a point, on the pond's edge.
  void post(const FixtureWave& row) {
    if (row.receiver == WaveReceiver::Spawn && row.words[0] == kFrogKind) {
      _sMatrix34 at = _sMatrix34::unit;
      at.m[0][3] = 20.0f;
      at.m[2][3] = -50;
      TEnemyFrog::SOptionData frog;
      frog.iGroupParam = row.words[2];
      for (int n = 0; n < row.words[1]; ++n) {
        at.m[0][3] += 5.0f;
        gEnemyManager_createEnemy(kFrogKind, at, &frog);
      }
      return;
    }
    VRBEventModule* event = row.receiver == WaveReceiver::Spawn ? g_pEnemySetup->m_pEvent : g_pEnemySetup->m_pEventCom0;
    for (int n = 0; n < 8; ++n) event->p[n] = row.words[static_cast<size_t>(n)];
    event->command = VRBEventModule::COMMAND_FIRE;
    tasks.execute();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) tasks.execute();
  }

};

// The banks of the data set that hold the species' files, opened once for
// the modelled figures and served (g_pBankManager) only while one runs.
class DataSetBanks {
 public:
  DataSetBanks() {
    // The collision files' records need the reflection library's classes.
    static const bool classes = (palvoren::System::initializeSystem(0, nullptr), true);
    (void)classes;
    ov::_sScene::initialize();
    ixo::AnimDatabase::initialize(ixo::AnimDatabase::kDefaultSlots);
    const std::pair<int, const char*> archives[] = {{vrbBankManager::BANK_COMMON, "bank_common.xaf"},
                                                    {vrbBankManager::BANK_STAGE1, "bank_stage1.xaf"},
                                                    {vrbBankManager::BANK_STAGE2, "bank_stage2.xaf"},
                                                    {vrbBankManager::BANK_STAGE3, "bank_stage3.xaf"}};
    for (const auto& [bank, archive] : archives) {
      const std::string path = std::string(VR_DATA_DIR) + "/data/" + archive;
      if (!banks->openFileXaf(bank, path.c_str())) {
        missing = path;
        return;
      }
    }
    // The species' models, animations and collision files only: the banks'
    // layouts and effects need the layout runtime.
    g_pBankManager = banks.get();
    banks->load("/enemy/", false);
    g_pBankManager = nullptr;
  }
  ~DataSetBanks() {
    g_pBankManager = nullptr;
    banks.reset();
    ov::_sSerial::_sSceneDatabase::killOccupants();
    ixo::AnimDatabase::terminate();
    ov::_sScene::terminate();
  }
  DataSetBanks(const DataSetBanks&) = delete;
  DataSetBanks& operator=(const DataSetBanks&) = delete;

  ov::GLRecorder gl;  // before the scene tables: models take their GL objects from it
  std::unique_ptr<vrbBankManager> banks = std::make_unique<vrbBankManager>();
  std::string missing;  // the archive that did not open; empty when all did
};

// The rows of a busy frame: a wave's rows (with the commands that follow
// its event), started together; with the data set's banks when given.
void runFrames(benchmark::State& state, const std::vector<const FixtureWave*>& rows, DataSetBanks* data = nullptr) {
  if (data != nullptr && !data->missing.empty()) {
    state.SkipWithError(("the data set is not written: cannot open " + data->missing).c_str());
    return;
  }
  g_pBankManager = data != nullptr ? data->banks.get() : nullptr;
  std::unique_ptr<World> world;
  // A fresh world each time: nothing of the last wave stays.
  auto start = [&] {
    world.reset();
    world = std::make_unique<World>();
    for (const FixtureWave* row : rows) world->post(*row);
    world->frames(kSettleFrames);
  };
  start();
  double enemies = 0;
  int frames = 0;
  for (auto _ : state) {
    if (++frames == kWaveFrames) {
      state.PauseTiming();
      start();
      frames = 0;
      state.ResumeTiming();
    }
    world->tasks.execute();
    enemies += gEnemyManager_getEnemyNumAll();
  }
  world.reset();
  g_pBankManager = nullptr;
  state.counters["enemies"] = enemies / static_cast<double>(state.iterations());
  state.counters["aim_us"] = kFrameAimUs;
}

const FixtureWave* row(const char* name) {
  for (const FixtureWave& w : kFixtureWaves) {
    if (std::string(w.name) == name) return &w;
  }
  return nullptr;
}

// The anchor: n points falling onto a floor and sliding toward the camera,
// one step a frame, over a plain array.
void BM_PlainPointsOnAFloor(benchmark::State& state) {
  struct P {
    float x, y, z, vx, vy, vz;
  };
  std::vector<P> points(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i < points.size(); ++i) points[i] = {static_cast<float>(i), 0, -50, 0, 0, 1};
  for (auto _ : state) {
    for (P& p : points) {
      p.vy -= 98.0f / 60;
      p.x += p.vx * 2 / 60;
      p.y += p.vy * 2 / 60;
      p.z += p.vz * 2 / 60;
      if (p.y < -20) p.y = -20, p.vy = 0;
      const float d = std::sqrt(p.x * p.x + p.z * p.z) + 1e-6f;
      p.vx -= p.x / d, p.vz -= p.z / d;
    }
    benchmark::DoNotOptimize(points.data());
  }
}
BENCHMARK(BM_PlainPointsOnAFloor)->Arg(25)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  auto data = std::make_unique<DataSetBanks>();
  DataSetBanks* banks = data.get();
  // One benchmark a wave: a spawn row and the script rows after it.
  for (size_t i = 0; i < std::size(kFixtureWaves); ++i) {
    const FixtureWave& first = kFixtureWaves[i];
    // The flea layout 2 lays its swarms out from the course's three
    // arrangement points, which the bare bench course has not (the flea
    // bench measures the swarms).
    if (first.receiver != WaveReceiver::Spawn || first.words[1] <= 0 || first.words[0] == kFleaKind) continue;
    std::vector<const FixtureWave*> rows{&first};
    for (size_t j = i + 1; j < std::size(kFixtureWaves) && kFixtureWaves[j].receiver != WaveReceiver::Spawn; ++j) {
      rows.push_back(&kFixtureWaves[j]);
    }
    // The strider manager group leads the striders' wave.
    if (i > 0 && first.words[0] == 7 && kFixtureWaves[i - 1].words[0] == 7) rows.insert(rows.begin(), &kFixtureWaves[i - 1]);
    benchmark::RegisterBenchmark((std::string("BM_WaveFrame/") + first.name).c_str(),
                                 [rows](benchmark::State& state) { runFrames(state, rows); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("BM_WaveFrameModelled/") + first.name).c_str(),
                                 [rows, banks](benchmark::State& state) { runFrames(state, rows, banks); })
        ->Unit(benchmark::kMicrosecond);
  }
  const std::vector<const FixtureWave*> three{row("dango"), row("leaping fish shoal"), row("horseflies"),
                                              row("horsefly group of 25")};
  benchmark::RegisterBenchmark("BM_ThreeWavesFrame/dango+fish+horseflies",
                               [three](benchmark::State& state) { runFrames(state, three); })
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_ThreeWavesFrameModelled/dango+fish+horseflies",
                               [three, banks](benchmark::State& state) { runFrames(state, three, banks); })
      ->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  data.reset();
  return 0;
}
