// Sphere props resting and rolling on flat ground made by the collision
// data writer, N = 10, 30, 100 and 300: one frame of the game task system
// (the body step with its stage queries, the grid relink, the roll step and
// the model placed on a two-node tree), in microseconds per sphere per
// frame; the prop registry's frame over N cells; the prop factory (a
// fruit, a crate per call) and a frame in which a crate breaks into 12
// bottles or a coin jar into 4 coins; beside a plain loop that only
// integrates positions.
#include "game/object/tests/ObjectModels.h"
#include "game/collision/tools/CollisionWriter.h"
// (the test bank and the writer before the window headers, whose names
// they use)
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/reflection/System.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/object/props/ObjOsoManager.h"
#include "game/object/props/ObjSphere.h"
#include "game/object/props/ObjUpright.h"
#include "game/object/props/PropFactory.h"
#include "game/shell/TaskSystem.h"

namespace {

namespace tools = vrbColliTools;

// A game task system, the collision manager over one flat ground, and a
// ball model with an "R" node in a test bank.
struct PropWorld {
  PropWorld() {
    static const bool classes = (palvoren::System::initializeSystem(0, nullptr), true);
    (void)classes;
    objtest::ModelBank::SetUpTestSuite();
    bank = std::make_unique<objtest::ModelBank>();
    bank->add("system/model/si_ball.efo", objtest::skeletonModel("si_ball", {{"root"}, {"R", "root", {0, 1, 0}}}));
    // The garlic string of type 9: six bones down from "j_garlic5".
    std::vector<objtest::ModelNode> garlic{{"j_top"}, {"j_garlic5", "j_top", {0, -1, 0}}};
    for (int i = 1; i <= 5; ++i) {
      garlic.push_back({"j_g" + std::to_string(i), i == 1 ? "j_garlic5" : "j_g" + std::to_string(i - 1), {0, -2, 0}});
    }
    bank->add("system/model/oso_ny_garlic.efo", objtest::skeletonModel("oso_ny_garlic", garlic));
    bank->open();
    ov::_sIdManager::initialize();
    tasks = new _acpTaskManager;
    tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    division = tools::DivisionBuilder(-1000, -1000, 2000, 2000, 1, 1)
                   .plane(tools::kColourGround, 0, -900, -900, 900, 900)
                   .build();
    land = std::make_unique<VRBCollisionLandModule>(division, "bench");
  }
  ~PropWorld() {
    delete tasks;  // the props leave the grid before it goes
    land.reset();
    division->unlink();
    delete_CollisionManager();
    bank.reset();
    objtest::ModelBank::TearDownTestSuite();
  }
  _acpTaskManager* tasks;
  VRBPal::CollisionDivObject* division;
  std::unique_ptr<VRBCollisionLandModule> land;
  std::unique_ptr<objtest::ModelBank> bank;
};

void perSphere(benchmark::State& state, int n) {
  state.counters["us_per_sphere"] = benchmark::Counter(
      static_cast<double>(n) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::vector<TObjSphere*> spheres(int n, float speed) {
  std::vector<TObjSphere*> out;
  for (int i = 0; i < n; ++i) {
    auto* s = new TObjSphere("si_ball.efo", 1.0f, TObjSphere::SHADE_NONE);
    s->m_Core.setCollisionMode(2);
    s->m_Core.m_matWorld.m[0][3] = -600.0f + 1200.0f * static_cast<float>(i) / static_cast<float>(n);
    s->m_Core.m_matWorld.m[1][3] = 1.0f;
    s->m_Core.m_matWorld.m[2][3] = static_cast<float>(i % 17) * 10.0f - 80.0f;
    s->m_Core.m_vVelocity = {speed, 0.0f, 0.0f};
    s->m_fAliveTime = TObjBase::kEndless;
    out.push_back(s);
  }
  return out;
}

// range(0): 0 resting, 1 rolling; range(1): N.
void BM_SphereFrame(benchmark::State& state) {
  PropWorld world;
  const int n = static_cast<int>(state.range(1));
  const float speed = state.range(0) == 1 ? 6.0f : 0.0f;
  std::vector<TObjSphere*> props = spheres(n, speed);
  for (int f = 0; f < 10; ++f) world.tasks->execute();
  int frame = 0;
  for (auto _ : state) {
    world.tasks->execute();
    // Rolling spheres turn back before they leave the ground.
    if (speed != 0.0f && ++frame % 1000 == 0) {
      state.PauseTiming();
      for (TObjSphere* s : props) s->m_Core.m_vVelocity.x = -s->m_Core.m_vVelocity.x;
      state.ResumeTiming();
    }
  }
  perSphere(state, n);
}
BENCHMARK(BM_SphereFrame)->ArgsProduct({{0, 1}, {10, 30, 100, 300}});

// The registry's count over N live props.
void BM_RegistryFrame(benchmark::State& state) {
  PropWorld world;
  const int n = static_cast<int>(state.range(0));
  for (TObjSphere* s : spheres(n, 0.0f)) TObjOsoManager::s_add(s->m_iID, eOBJOSOTYPE(1), 0, &s->m_Core, s);
  for (auto _ : state) {
    TObjOsoManager::s_pOsoManager->calc();
    benchmark::ClobberMemory();
  }
  perSphere(state, n);
}
BENCHMARK(BM_RegistryFrame)->Arg(10)->Arg(30)->Arg(100)->Arg(300);

// One newObjOso call (range 0: the type, 1 fruit, 3 crate or 9 garlic
// string), in
// microseconds; the props end in batches outside the timing.
void BM_NewObjOso(benchmark::State& state) {
  PropWorld world;
  const auto type = static_cast<eOBJOSOTYPE>(state.range(0));
  const ov::_sSerial::_sMatrix34 place = ov::_sSerial::_sMatrix34::unit;
  std::vector<TObjBase*> made;
  for (auto _ : state) {
    made.push_back(newObjOso(type, 0, place, nullptr, -1));
    if (made.size() == 256) {
      state.PauseTiming();
      for (TObjBase* p : made) p->setTerminate(true);
      made.clear();
      world.tasks->execute();
      world.tasks->execute();
      state.ResumeTiming();
    }
  }
  perSphere(state, 1);
}
BENCHMARK(BM_NewObjOso)->Arg(1)->Arg(3)->Arg(9);

// The frame in which a crate (range 0: 3) breaks into 12 bottles or a coin
// jar (5, variant 3) into 4 coins, in microseconds for that frame.
void BM_BreakFrame(benchmark::State& state) {
  PropWorld world;
  const int type = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    TObjBase* prop = newObjOso(static_cast<eOBJOSOTYPE>(type), 3, ov::_sSerial::_sMatrix34::unit, nullptr, -1);
    VrbObjModuleLife* life = type == 3 ? &static_cast<TObjUpright*>(prop)->m_Life : &static_cast<TObjSphere*>(prop)->m_Life;
    VRBCollisionGridModule* hit = type == 3 ? static_cast<VRBCollisionGridModule*>(&static_cast<TObjUpright*>(prop)->m_Collision)
                                            : &static_cast<TObjSphere*>(prop)->m_Collision;
    life->m_fWait = 0.0f;
    life->setHP(0.5f);
    hit->m_bHit = true;
    hit->m_fPower = 1.0f;
    state.ResumeTiming();
    world.tasks->execute();
    state.PauseTiming();
    TObjBase::s_bTerminateAll = true;
    world.tasks->execute();
    world.tasks->execute();
    TObjBase::s_bTerminateAll = false;
    state.ResumeTiming();
  }
  perSphere(state, 1);
}
BENCHMARK(BM_BreakFrame)->Arg(3)->Arg(5);

// Anchor: gravity, a position step and a floor in plain floats.
void BM_AnchorPlainIntegration(benchmark::State& state) {
  struct P {
    float p[3], v[3];
  };
  const int n = static_cast<int>(state.range(0));
  std::vector<P> bodies(static_cast<size_t>(n), P{{0, 1, 0}, {6, 0, 0}});
  for (auto _ : state) {
    for (P& b : bodies) {
      b.v[1] -= 98.0f / 60.0f;
      for (int k = 0; k < 3; ++k) b.p[k] += b.v[k] * (2.0f / 60.0f);
      if (b.p[1] < 1) b.p[1] = 1;
    }
    benchmark::ClobberMemory();
  }
  perSphere(state, n);
}
BENCHMARK(BM_AnchorPlainIntegration)->Arg(10)->Arg(30)->Arg(100)->Arg(300);

}  // namespace

BENCHMARK_MAIN();
