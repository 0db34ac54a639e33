// The layout runtime's share of a ride's frame, on the data set the build
// wrote: the layout table's exec and draw with the slots a ride on stage 1
// keeps running (both players' reticles, life bars, gauge frames and scores
// of the HUD layout, a muzzle flash and a wall impact started every frame,
// which end after a few frames) and stage 1's opening scene in its slot,
// started again whenever it ends, with the story-scene player's step before
// the table's as in the game's frame. The scene player itself needs the
// game's camera, stage and sound to play a scene, which this program does
// not make, so here it steps idle and the scene's layout runs as the player
// starts it (move type 8, the scene's trunk). Milliseconds per frame,
// and the share of the project's aim of 4 ms for a whole game frame on one
// core. The anchor is the floor of any 2D layout pass in plain code: every
// quad the table draws placed by its slot's matrix into a vertex buffer.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/reflection/System.h"
#include "engine/core/Debug.h"
#include "game/layout/FNScene.h"
#include "game/layout/Fenwirth.h"
#include "game/shell/BankManager.h"
#include "layout/bench/LayoutBenchWorld.h"
#include "layout/kernel/FnkBase.h"
#include "layout/kernel/FnkMomServer.h"
#include "layout/kernel/FnkTrunk.h"

namespace {

constexpr double kAimMilliseconds = 4.0;
constexpr int kHudTrunks[] = {0, 1, 3, 4, 5, 6, 7, 8};
constexpr int kOpeningScene = 4;
// Quads of the HUD trunks above and of the effects in flight: the anchor's
// work.
constexpr int kQuads = 64;

struct Ride {
  Ride() {
    palvoren::System::initializeSystem(0, nullptr);
    ov::_sDebug::setConsoleSink(nullptr);
    layoutbench::world();
    FnkAttachAllMomentums(&server);
    FnkSetDefaultMomentumServer(&server);
    banks = std::make_unique<vrbBankManager>();
    g_pBankManager = banks.get();
    const std::string data = std::string(VR_DATA_DIR) + "/data/";
    const std::pair<int, const char*> opened[] = {{vrbBankManager::BANK_SYSTEM, "bank_system.xaf"},
                                                  {vrbBankManager::BANK_COMMON, "bank_common.xaf"},
                                                  {vrbBankManager::BANK_STAGE1, "bank_stage1.xaf"}};
    for (const auto& [bank, file] : opened) {
      if (!banks->openFileXaf(bank, (data + file).c_str())) fail("cannot open the data set's banks");
    }
    banks->load("other/fenwirth", false);
    table = std::make_unique<vrbFenwirth>();
    const int hud = table->getDataNo("ok_sp_game.fnr", 0);
    flash = table->getDataNo("ny_machinegun01.fnr", 0);
    impact = table->getDataNo("ny_hit_metal01.fnr", 0);
    scene = table->getDataNo("scene/stage1/stage1.fnr", 0);
    if (hud <= 0 || flash <= 0 || impact <= 0 || scene <= 0) fail("the HUD, effect or scene layouts are missing");
    for (int trunk : kHudTrunks) {
      const int slot = table->set(hud, vrbFenwirth::MOVE_NONE, trunk);
      if (slot < 0) fail("a HUD slot did not start");
      table->m_slot[slot].iDrawGroup = 1;
    }
    for (int i = 0; i < 30; ++i) frame();
    if (sceneSlot < 0 || table->m_slot[sceneSlot].iState != vrbFenwirth::STATE_RUNNING) {
      fail("the scene's layout did not run");
    }
  }
  ~Ride() {
    table.reset();
    g_pBankManager = nullptr;
    banks.reset();
  }
  [[noreturn]] static void fail(const char* why) {
    std::fprintf(stderr, "%s (data set: %s)\n", why, VR_DATA_DIR);
    std::abort();
  }
  void frame() {
    // An ended scene keeps its slot until the scene player frees it, as
    // the player does at a scene's end.
    if (sceneSlot < 0 || table->m_slot[sceneSlot].iState != vrbFenwirth::STATE_RUNNING) {
      table->del(sceneSlot);
      sceneSlot = table->set(scene, vrbFenwirth::MOVE_SCENE, kOpeningScene);
    }
    const ov::_sSerial::_sVector3d at = {static_cast<f32>(n++ % 7), 1.0f, -30.0f};
    const ov::_sSerial::_sVector3d dir = {0.0f, 0.0f, 1.0f};
    table->set(flash, at, dir, vrbFenwirth::MOVE_POS_DIR, 0);
    table->set(impact, at, dir, vrbFenwirth::MOVE_POS_DIR, 0);
    layoutbench::world().begin();
    // The frame's order in the game: the scene player's step, then the
    // table's.
    if (g_pFNScene != nullptr) g_pFNScene->preexec();
    table->exec();
    table->draw();
  }
  // The running slots of a data number (-1: any).
  int running(int data = -1) const {
    int r = 0;
    for (const vrbFenwirth::SSlot& s : table->m_slot) {
      r += s.iState == vrbFenwirth::STATE_RUNNING && (data < 0 || s.iDataNo == data) ? 1 : 0;
    }
    return r;
  }

  FnkMomServer server;
  std::unique_ptr<vrbBankManager> banks;
  std::unique_ptr<vrbFenwirth> table;
  int flash = -1, impact = -1, scene = -1;
  int sceneSlot = -1;
  unsigned n = 0;
};

void reportShare(benchmark::State& state) {
  state.counters["ms_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["aim_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3 * kAimMilliseconds,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RideLayoutFrame(benchmark::State& state) {
  static Ride ride;
  for (auto _ : state) ride.frame();
  state.counters["slots"] = ride.running();
  state.counters["effects"] = ride.running(ride.flash) + ride.running(ride.impact);
  state.counters["scenes"] = ride.running(ride.scene);
  reportShare(state);
}

// Four corners of every quad through its slot's 4x4 matrix into a vertex
// buffer of position and colour.
void BM_PlainQuadAnchor(benchmark::State& state) {
  struct Vertex {
    float x, y, z, w;
    unsigned colour;
  };
  std::vector<Vertex> out(static_cast<size_t>(kQuads) * 4);
  std::array<float, 16> m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 12, -40, 0, 1};
  const float corners[4][2] = {{-44, -2}, {44, -2}, {44, 2}, {-44, 2}};
  for (auto _ : state) {
    for (int q = 0; q < kQuads; ++q) {
      m[12] = static_cast<float>(q);
      for (int c = 0; c < 4; ++c) {
        const float x = corners[c][0], y = corners[c][1];
        Vertex& v = out[static_cast<size_t>(q) * 4 + static_cast<size_t>(c)];
        v = {m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13], m[2] * x + m[6] * y + m[14],
             m[3] * x + m[7] * y + m[15], 0xffffffffu};
      }
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  reportShare(state);
}

}  // namespace

BENCHMARK(BM_RideLayoutFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainQuadAnchor)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
