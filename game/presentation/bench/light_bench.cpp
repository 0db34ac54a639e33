// The lights' and the daylight model's share of a frame: the light
// manager's exec (sun and camera lights) and the scattering's execute (the
// sun, the sunlight and the coefficients at three wavelengths, and the main
// light placed on the sun).
#include <benchmark/benchmark.h>

#include "engine/runtime/System.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/LightManager.h"
#include "game/presentation/LightScattering.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

namespace {

// The main object with its cameras and lights after start-up, a scattering
// that lets time run, and the lights following the sun.
struct Lit {
  Lit() {
    ov::_sSystem::ulWindowSizeX = 2048;
    ov::_sSystem::ulWindowSizeY = 768;
    g_pAcpMain = &main;
    main.m_pCameraManager = new acpCameraManager;
    main.m_pCameraManager->init();
    main.m_pLightManager = new acpLightManager;
    main.m_pLightManager->init();
    scattering = new vrbLightScattering;
    scattering->m_solar.m_iTimeSpeed = -30;  // half a minute a frame: the sun moves
  }
  ~Lit() {
    delete scattering;
    delete main.m_pLightManager;
    delete main.m_pCameraManager;
    g_pAcpMain = nullptr;
  }
  acpMain main;
  vrbLightScattering* scattering = nullptr;
};

void BM_LightManagerExec(benchmark::State& state) {
  Lit lit;
  for (auto _ : state) {
    lit.main.m_pLightManager->exec();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LightManagerExec)->Unit(benchmark::kMicrosecond);

void BM_LightScatteringExecute(benchmark::State& state) {
  Lit lit;
  for (auto _ : state) {
    lit.scattering->execute();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LightScatteringExecute)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
