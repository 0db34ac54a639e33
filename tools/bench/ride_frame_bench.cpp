// The ride's frame on the data set's fixture course
// (tools/dataset/FixtureCourse.h): the frame of game/shell/bench/main_frame_bench.cpp (the
// main object and the system object on the emulated cabinet, the sound on
// the null sink) in a game of both players, while the course's wave of
// three samples holds the vehicle: both players in play holding their
// triggers (the machine gun, 24 shots alive), the jeep standing on the
// ground, the samples' modules and motions, the body pass and the
// automatic camera turned to the wave. The game is entered as the game
// loop's own flow test enters it (both start requests, the loop set to
// "game"), then each player joins with the trigger through the JVS node.
// The shared life is topped up every frame so the samples' attacks never
// end the game.
//
// No window: the engine's draw phase (the scene graph walk and GL) is left
// out; the game's own draw steps run, and what GL they call goes to the
// engine's do-nothing table. CPU time per frame, beside the whole game
// frame's aim of 4 ms on one core (aim_ms):
// - BM_ShellFrameInAttract: the same objects in attract mode before the
//   game, the frame main_frame_bench.cpp measures;
// - BM_RideFrame: the ride's frame, with the shots and samples alive;
// - BM_RideFrameCollisionShare: the same frames with the time inside the
//   collision room taken apart: its entries that the players, shots,
//   vehicle and enemies call (the queries with the reports of their hits,
//   the grid and body modules' calc) and the two collision managers' calc
//   (the grid's centre and the body pass), timed at the outermost call;
//   collision_ms of frame_ms per frame, and collision_share;
// - BM_AttractTitleFrame: the attract title with its layouts, held on the
//   title (its timer kept at its start);
// - BM_AttractDemoFrame: the demo ride that follows the title, a few
//   seconds into it;
// - BM_StageResultFrame: the stage result after stage 1 of the ride, held
//   on its settled display (its panels, gauge and comment layouts, the
//   closing scene held under the stage-score pause);
// - the anchors: a plain loop moving 24 segments and testing each against
//   three spheres, two walls and the ground, a memcpy of 1,024 3x4
//   matrices, and a plain loop putting 256 coloured quads through a 4x4
//   matrix into a vertex array (a frame's screen layouts as plain data).
// The benchmarks share one game and run in their listed order: attract
// mode, the title, the demo, the ride, the stage result.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/platform/vexa_output.h"
#include "base/reflection/System.h"
#include "engine/core/Debug.h"
#include "engine/database/SceneDatabase.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "game/collision/BodyCollision.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/EnemySetup.h"
#include "game/layout/FNScene.h"
#include "game/player/Player.h"
#include "game/player/Vehicle.h"
#include "game/screens/AdvLoop.h"
#include "game/screens/AdvScreens.h"
#include "game/screens/ResultStage.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/Loop.h"
#include "game/shell/Main.h"
#include "game/shell/TaskSystem.h"
#include "game/shell/debug/DebugContext.h"
#include "game/stage/EventModule.h"
#include "game/stage/StageManager.h"
#include "platform/arcade/game/System.h"
#include "platform/arcade/lib/am_backend.h"
#include "platform/arcade/lib/am_clock.h"
#include "platform/arcade/lib/am_credit.h"
#include "platform/arcade/lib/am_hardware.h"
#include "platform/arcade/lib/am_i2c.h"
#include "platform/arcade/lib/am_lib.h"
#include "platform/arcade/lib/bc_emu.h"
#include "platform/arcade/lib/bc_lib.h"
#include "platform/arcade/lib/jvs_emu.h"
#include "testkit/TempDir.h"
#include "tools/dataset/FixtureCourse.h"

// The collision room's entries that the other rooms call, timed at the
// outermost call while the clock runs (a query that a hit's report asks
// again counts once). The link wraps each symbol listed here
// (--wrap, from this list: tools/CMakeLists.txt reads the lines that start
// with "  X("); a symbol that is no longer there fails the link.
// X(result, symbol, parameters, arguments)
using V3 = ov::_sSerial::_sVector3d;
#define VR_COLLISION_ENTRIES(X)                                                                                        \
  X(int, _ZNK23VRBCollisionCheckModule13getCollisionLERKN2ov8_sSerial10_sVector3dES4_,                                 \
    (const void* self, const V3& end, const V3& start), (self, end, start))                                            \
  X(int, _ZNK23VRBCollisionCheckModule13getCollisionVERKN2ov8_sSerial10_sVector3dE, (const void* self, const V3& at),  \
    (self, at))                                                                                                        \
  X(int, _ZNK23VRBCollisionCheckModule23getCollisionSSearchNextERKN2ov8_sSerial10_sVector3dEf,                         \
    (const void* self, const V3& centre, float radius), (self, centre, radius))                                        \
  X(int, _ZNK23VRBCollisionCheckModule25getCollisionCCHSearchNextERKN2ov8_sSerial10_sVector3dEf,                       \
    (const void* self, const V3& centre, float radius), (self, centre, radius))                                        \
  X(void, _ZNK23VRBCollisionCheckModule22getCollisionSearchInitEv, (const void* self), (self))                         \
  X(int, _Z16vrbGetCollisionLRKN2ov8_sSerial10_sVector3dES3_i, (const V3& end, const V3& start, int mask),             \
    (end, start, mask))                                                                                                \
  X(int, _Z16vrbGetCollisionVRKN2ov8_sSerial10_sVector3dEi, (const V3& at, int mask), (at, mask))                      \
  X(int, _Z26vrbGetCollisionSSearchNextRKN2ov8_sSerial10_sVector3dEfi, (const V3& centre, float radius, int mask),     \
    (centre, radius, mask))                                                                                            \
  X(int, _Z28vrbGetCollisionCCHSearchNextRKN2ov8_sSerial10_sVector3dEfi, (const V3& centre, float radius, int mask),   \
    (centre, radius, mask))                                                                                            \
  X(void, _Z25vrbGetCollisionSearchInitv, (), ())                                                                      \
  X(int, _ZN19VRBCollisionManager13getCollisionLEPK23VRBCollisionCheckModuleRKN2ov8_sSerial10_sVector3dES7_,           \
    (void* self, const void* check, const V3& end, const V3& start), (self, check, end, start))                        \
  X(int, _ZN19VRBCollisionManager13getCollisionVEPK23VRBCollisionCheckModuleRKN2ov8_sSerial10_sVector3dE,              \
    (void* self, const void* check, const V3& at), (self, check, at))                                                  \
  X(int, _ZN19VRBCollisionManager23getCollisionSSearchNextEPK23VRBCollisionCheckModuleRKN2ov8_sSerial10_sVector3dEf,   \
    (void* self, const void* check, const V3& centre, float radius), (self, check, centre, radius))                    \
  X(int, _ZN19VRBCollisionManager25getCollisionCCHSearchNextEPK23VRBCollisionCheckModuleRKN2ov8_sSerial10_sVector3dEf, \
    (void* self, const void* check, const V3& centre, float radius), (self, check, centre, radius))                    \
  X(void, _ZN22VRBCollisionGridModule4calcEv, (void* self), (self))                                                    \
  X(void, _ZN22VRBBodyCollisionModule4calcEv, (void* self), (self))

namespace {

// The time spent inside the collision room while `running`.
struct CollisionClock {
  static inline bool running = false;
  static inline int depth = 0;
  static inline std::chrono::steady_clock::time_point since;
  static inline std::chrono::steady_clock::duration spent{};
};

class InCollision {
 public:
  InCollision() {
    if (CollisionClock::running && CollisionClock::depth++ == 0) {
      CollisionClock::since = std::chrono::steady_clock::now();
    }
  }
  ~InCollision() {
    if (CollisionClock::running && --CollisionClock::depth == 0) {
      CollisionClock::spent += std::chrono::steady_clock::now() - CollisionClock::since;
    }
  }
  InCollision(const InCollision&) = delete;
  InCollision& operator=(const InCollision&) = delete;
};

}  // namespace

#define VR_COLLISION_WRAP(result, symbol, parameters, arguments) \
  extern "C" result __real_##symbol parameters;                  \
  extern "C" result __wrap_##symbol parameters {                 \
    InCollision timed;                                           \
    return __real_##symbol arguments;                            \
  }
VR_COLLISION_ENTRIES(VR_COLLISION_WRAP)
#undef VR_COLLISION_WRAP

namespace {

namespace fx = dataset::fixture;
namespace fs = std::filesystem;

constexpr double kFrameAimMs = 4.0;  // the whole game frame's aim on one core
constexpr int kReachLimit = 6000;    // frames to reach the wave before giving up
constexpr u8 kTrigger = 0x02;        // switch byte 0 of each player
constexpr u8 kStart = 0x80;
// Both guns aimed just past the wave's middle, high: the shots fly over the
// samples down the course, so the wave stays and the shots live their whole
// life (12 a player at a time).
constexpr float kAimX[2] = {0.45f, 0.55f};
constexpr float kAimY = 0.1f;

// A collision manager's calc in its own place in the task walk (this task
// stands right after the manager, whose calc is detached), timed.
template <class Manager>
class TimedCalc : public _acpTask<TimedCalc<Manager>> {
 public:
  explicit TimedCalc(Manager* manager)
      : _acpTask<TimedCalc<Manager>>(ov::_sTask::LINK_AFTER, manager), m_manager(manager) {
    manager->detachProc(_acpTaskManager::LEVEL_CALC);
    this->attachProc(_acpTaskManager::LEVEL_CALC, &TimedCalc::calc);
  }
  void calc() {
    InCollision timed;
    m_manager->calc();
  }

 private:
  Manager* m_manager;
};

// The data set the build wrote, with the fixture course in stage 1's bank.
const std::string& dataSet() {
  static const std::string path = std::string(VR_DATA_DIR) + "/data";
  return path;
}

// The game on the emulated cabinet, headless, in a working directory that
// holds a copy of the build's data set ("./data", where the bank manager
// opens its archives).
class Ride {
 public:
  Ride() {
    m_dir.makeDirectory("work");
    fs::copy(dataSet(), m_dir.file("work/data"), fs::copy_options::recursive);
    m_dir.makeDirectory("root/var/tmp");
    // The ride initialised since the machine started: attract mode at once
    // rather than the ride's power-up, which waits for the operator.
    m_dir.write("root/var/tmp/seatini", {});
    m_cwd = fs::current_path();
    fs::current_path(m_dir.file("work"));
    setenv("VUD_DIR", m_dir.file("work").c_str(), 1);

    palvoren::System::initializeSystem(0, nullptr);
    ov::_sDebug::setConsoleSink(nullptr);
    amBackendSet(AM_BACKEND_EMULATED);
    amBackendSetRootPrefix(m_dir.file("root").c_str());
    amBackendSetNvramDir(nullptr);
    amClockSet(&m_clock);
    bcEmuBoard::instance().reset();
    amEmuHardware::instance().reset();
    amEmuEeprom::instance().reset();
    m_bus.addNode();
    bcEmuBoard::instance().setJvsBus(&m_bus);
    vexa::OutputSettings sound;
    sound.sink = vexa::SinkKind::Null;
    sound.clock = vexa::ClockKind::Manual;
    vexa::Configure(sound);
    ov::_sSystem::ulWindowSizeX = 2048;
    ov::_sSystem::ulWindowSizeY = 768;
    ov::_sSystem::createThreadPool();
    ov::_sScene::initialize();

    acpMain::checkTallforgeCabinet();
    g_bSpecialCabinet = false;
    acpSystem::initialize();
    g_pAcpMain = new acpMain();
    g_pAcpMain->initialize();
    VRBStageManager::setStageDataTbl(fx::kFolder, dataset::fixtureCourse());
  }
  ~Ride() {
    delete g_pAcpMain;
    g_pAcpMain = nullptr;
    acpSystem::terminate();
    VRBStageManager::setStageDataTbl(fx::kFolder, nullptr);
    amCreditExit();
    amLibExit();
    bcLibExit();
    ov::_sScene::terminate();
    ov::_sSystem::destroyThreadPool();
    bcEmuBoard::instance().setJvsBus(nullptr);
    bcEmuBoard::instance().reset();
    amClockSet(nullptr);
    amBackendSetRootPrefix(nullptr);
    vexa::ResetConfiguration();
    fs::current_path(m_cwd);
  }
  Ride(const Ride&) = delete;
  Ride& operator=(const Ride&) = delete;

  // One engine frame without its draw phase.
  void frame() {
    g_pAcpMain->execute();
    acpSystem::execute();
    ov::_sSerial::_sSceneDatabase::checkKill();
    ++ov::_sSystem::ulCount;
  }

  // Player p's switches and gun (fractions of the screen, over the guns'
  // default calibration range).
  void hold(int p, u8 bits, float x, float y) {
    amEmuJvsPanel panel = m_bus.panel(0);
    panel.player[p][0] = bits;
    panel.analog[2 * p] = analog(x);
    panel.analog[2 * p + 1] = analog(y);
    m_bus.setPanel(0, panel);
  }

  // A game with both players, run until the wave holds the vehicle with
  // both firing. False, with what was seen, when it does not come.
  bool reachTheWave(std::string* why) {
    for (int n = 0; n < 120; ++n) frame();
    g_pPlayer1->setStartReq();
    g_pPlayer2->setStartReq();
    pLoopManager->setMode("game");
    for (int n = 0; n < kReachLimit; ++n) {
      const bool in = g_pPlayer1->isInPlay() && g_pPlayer2->isInPlay();
      // Each player presses START and the trigger to join, then holds the
      // trigger.
      const u8 bits = in ? kTrigger : ((n / 8) % 2 != 0 ? kTrigger | kStart : 0);
      hold(0, bits, kAimX[0], kAimY);
      hold(1, bits, kAimX[1], kAimY);
      frame();
      acpPlayer::s_fLife = 1.0f;
      if (in && samplesAlive() == fx::kWave && g_pVehicle != nullptr && g_pVehicle->m_fDistance >= fx::kWaveAt) {
        return true;
      }
    }
    char text[200];
    std::snprintf(text, sizeof text, "no wave after %d frames: mode %d, players %d %d, samples %d, distance %.1f",
                  kReachLimit, g_GameMode, g_pPlayer1->status, g_pPlayer2->status, samplesAlive(),
                  g_pVehicle != nullptr ? g_pVehicle->m_fDistance : -1.0f);
    *why = text;
    return false;
  }

  // Frames until `reached` holds (at most `limit`); whether it did.
  template <typename F>
  bool runUntil(F reached, int limit) {
    for (int n = 0; n < limit; ++n) {
      if (reached()) return true;
      frame();
    }
    return reached();
  }

  // The attract screen shown now, or null.
  static mtrLoop* attractScreen() {
    if (pLoopManager == nullptr || !pLoopManager->checkMode("adv") || pAdvLoopManager == nullptr) return nullptr;
    return pAdvLoopManager->getCurrent();
  }

  // Stage 1 ended as a course ends it: the waves left ended by the stage's
  // kill command and its closing scene played; then frames until the stage
  // result stands settled. False, with what was seen, when it does not.
  bool reachTheResult(std::string* why) {
    hold(0, 0, kAimX[0], kAimY);
    hold(1, 0, kAimX[1], kAimY);
    if (g_pEnemySetup != nullptr && g_pEnemySetup->m_pEventCom0 != nullptr && g_pFNScene != nullptr) {
      VRBEventModule* com0 = g_pEnemySetup->m_pEventCom0;
      std::fill(std::begin(com0->p), std::end(com0->p), 0);
      com0->p[0] = -1;
      com0->command = VRBEventModule::COMMAND_FIRE;
      g_pFNScene->add(fx::kClosingScene);
    }
    const bool settled = runUntil(
        [] {
          acpPlayer::s_fLife = 1.0f;
          return pResultStage != nullptr && pResultStage->m_iStep == 5;
        },
        kReachLimit);
    if (settled) return true;
    char text[160];
    std::snprintf(text, sizeof text, "no settled stage result after %d frames: mode %d, result step %d", kReachLimit,
                  g_GameMode, pResultStage != nullptr ? pResultStage->m_iStep : -1);
    *why = text;
    return false;
  }

  static int samplesAlive() {
    int alive = 0;
    if (std::vector<VRBEnemyBase*>* all = gEnemyManager_getEnemyBasePtr()) {
      for (VRBEnemyBase* e : *all) alive += e != nullptr && e->getKind() == fx::kSampleKind && e->isAlive();
    }
    return alive;
  }
  static int shotsAlive() {
    return g_pPlayerManager != nullptr ? static_cast<int>(g_pPlayerManager->m_shotList.size()) : 0;
  }

 private:
  static u16 analog(float fraction) { return static_cast<u16>(0x1800 + fraction * (0xE800 - 0x1800)); }

  vrtest::TempDir m_dir{"ride_frame_bench"};
  fs::path m_cwd;
  amManualClock m_clock;
  amEmuJvsBus m_bus;
};

// The one game of the run, or null without the data set: attract mode
// first, the wave reached on the first ride benchmark (the engine and the
// main object start once a process).
Ride* ride() {
  static std::unique_ptr<Ride> r = fs::exists(dataSet() + "/bank_stage1.xaf") ? std::make_unique<Ride>() : nullptr;
  return r.get();
}

bool ready(benchmark::State& state) {
  if (ride() != nullptr) return true;
  const std::string why = "no data set in " + dataSet() + ": build the target vr_dataset";
  state.SkipWithError(why.c_str());
  return false;
}

bool atTheWave(benchmark::State& state) {
  if (!ready(state)) return false;
  static std::string why;
  static const bool reached = ride()->reachTheWave(&why);
  if (!reached) state.SkipWithError(why.c_str());
  return reached;
}

// The frames of the wave, with the shots and samples alive on average.
void rideFrames(benchmark::State& state) {
  double shots = 0, samples = 0;
  for (auto _ : state) {
    ride()->frame();
    acpPlayer::s_fLife = 1.0f;  // the samples' attacks never end the game
    shots += Ride::shotsAlive();
    samples += Ride::samplesAlive();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["shots"] = shots / n;
  state.counters["samples"] = samples / n;
  state.counters["aim_ms"] = kFrameAimMs;
}

// The baseline: the same objects' frame in attract mode, before the game.
void BM_ShellFrameInAttract(benchmark::State& state) {
  if (!ready(state)) return;
  if (pLoopManager->checkMode("game")) {
    state.SkipWithError("the game has started: run this one first");
    return;
  }
  for (auto _ : state) ride()->frame();
}
BENCHMARK(BM_ShellFrameInAttract)->Iterations(1000)->Unit(benchmark::kMillisecond);

// The attract title, held on it: its timer kept at its start each frame.
void BM_AttractTitleFrame(benchmark::State& state) {
  if (!ready(state)) return;
  auto title = [] { return dynamic_cast<usrAdvLoopTitle*>(Ride::attractScreen()); };
  if (!ride()->runUntil([&] { return title() != nullptr; }, kReachLimit)) {
    static std::string why;
    mtrLoop* loop = pLoopManager != nullptr ? pLoopManager->getCurrent() : nullptr;
    mtrLoop* screen = Ride::attractScreen();
    why = std::string("no attract title: loop \"") + (loop != nullptr ? loop->getName() : "") + "\", screen \"" +
          (screen != nullptr ? screen->getName() : "") + "\"";
    state.SkipWithError(why.c_str());
    return;
  }
  int held = 0;
  for (auto _ : state) {
    usrAdvLoopTitle* t = title();
    if (t != nullptr) t->m_iTitleTimer = 1;
    held += t != nullptr;
    ride()->frame();
  }
  state.counters["on_title"] = static_cast<double>(held) / static_cast<double>(state.iterations());
  state.counters["aim_ms"] = kFrameAimMs;
}
BENCHMARK(BM_AttractTitleFrame)->Iterations(600)->Unit(benchmark::kMillisecond);

// The demo ride, from the title's end on.
void BM_AttractDemoFrame(benchmark::State& state) {
  if (!ready(state)) return;
  auto demo = [] { return pAdvLoop != nullptr && pAdvLoop->m_iState == usrAdvLoop::STATE_DEMO; };
  if (!ride()->runUntil(demo, kReachLimit)) {
    state.SkipWithError("no demo");
    return;
  }
  // A few seconds in: the demo's course under way.
  for (int n = 0; n < 180; ++n) ride()->frame();
  int inDemo = 0;
  for (auto _ : state) {
    ride()->frame();
    inDemo += demo();
  }
  state.counters["in_demo"] = static_cast<double>(inDemo) / static_cast<double>(state.iterations());
  state.counters["aim_ms"] = kFrameAimMs;
}
BENCHMARK(BM_AttractDemoFrame)->Iterations(600)->Unit(benchmark::kMillisecond);

void BM_RideFrame(benchmark::State& state) {
  if (atTheWave(state)) rideFrames(state);
}
BENCHMARK(BM_RideFrame)->Unit(benchmark::kMillisecond);

// The same frames with the time inside the collision room taken apart:
// collision_ms of frame_ms (each per frame, by the steady clock, its reads
// included). The timed steps are game tasks: the task system ends them
// with the game.
void BM_RideFrameCollisionShare(benchmark::State& state) {
  if (!atTheWave(state)) return;
  static TimedCalc<VRBCollisionManager>* ground = new TimedCalc<VRBCollisionManager>(g_pCollisionManager);
  static TimedCalc<VRBBodyCollisionManager>* bodies = new TimedCalc<VRBBodyCollisionManager>(g_pBodyCollisionManager);
  if (ground->pManager != g_pCollisionManager->pManager || bodies->pManager != g_pBodyCollisionManager->pManager) {
    state.SkipWithError("the timed calc steps are not in the managers' task system");
    return;
  }
  CollisionClock::spent = {};
  CollisionClock::running = true;
  const auto start = std::chrono::steady_clock::now();
  rideFrames(state);
  const auto all = std::chrono::steady_clock::now() - start;
  CollisionClock::running = false;
  const double n = static_cast<double>(state.iterations());
  const double collision = std::chrono::duration<double, std::milli>(CollisionClock::spent).count() / n;
  const double frame = std::chrono::duration<double, std::milli>(all).count() / n;
  state.counters["collision_ms"] = collision;
  state.counters["frame_ms"] = frame;
  state.counters["collision_share"] = collision / frame;
}
BENCHMARK(BM_RideFrameCollisionShare)->Unit(benchmark::kMillisecond);

// The stage result after stage 1, held on its settled display (its step's
// counter kept at its start).
void BM_StageResultFrame(benchmark::State& state) {
  if (!atTheWave(state)) return;
  static std::string why;
  static const bool reached = ride()->reachTheResult(&why);
  if (!reached) {
    state.SkipWithError(why.c_str());
    return;
  }
  int held = 0;
  for (auto _ : state) {
    if (pResultStage != nullptr && pResultStage->m_iStep == 5) {
      pResultStage->m_iCounter = 1;
      ++held;
    }
    ride()->frame();
  }
  state.counters["on_result"] = static_cast<double>(held) / static_cast<double>(state.iterations());
  state.counters["aim_ms"] = kFrameAimMs;
}
BENCHMARK(BM_StageResultFrame)->Iterations(600)->Unit(benchmark::kMillisecond);

// The anchors. A plain loop over the shots' work: 24 segments, each moved
// a step and tested against three spheres (the samples), two wall planes
// and the ground, as plain arrays.
void BM_PlainSegmentsAgainstSpheresAndPlanes(benchmark::State& state) {
  struct Segment {
    float x, y, z, dx, dy, dz;
  };
  std::vector<Segment> shots(24);
  for (size_t i = 0; i < shots.size(); ++i) shots[i] = {0, 10, 0, 0.1f * static_cast<float>(i) - 1.2f, 0.2f, -30};
  const float spheres[3][4] = {{-35, 5, -90, 10}, {-15, 5, -90, 10}, {5, 5, -90, 10}};
  int hits = 0;
  for (auto _ : state) {
    for (Segment& s : shots) {
      for (const auto& c : spheres) {
        const float ox = s.x - c[0], oy = s.y - c[1], oz = s.z - c[2];
        const float a = s.dx * s.dx + s.dy * s.dy + s.dz * s.dz;
        const float b = ox * s.dx + oy * s.dy + oz * s.dz;
        const float cc = ox * ox + oy * oy + oz * oz - c[3] * c[3];
        hits += b * b - a * cc >= 0 && b <= 0;
      }
      hits += std::fabs(s.x + s.dx) > fx::kWallX;
      hits += s.y + s.dy < 0;
      s.x += s.dx, s.y += s.dy, s.z += s.dz;
      if (s.z < -600) s.z = 0;
    }
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_PlainSegmentsAgainstSpheresAndPlanes)->Unit(benchmark::kMicrosecond);

// memcpy of 1,024 3x4 matrices (48 KiB), a floor for touching a frame's
// objects once.
void BM_MemcpyOf1024Matrices(benchmark::State& state) {
  std::vector<float> from(1024 * 12, 1.0f), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(float));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyOf1024Matrices)->Unit(benchmark::kMicrosecond);

// 256 quads (a frame's screen layouts, generously) as plain data: each
// quad's four corners through one 4x4 matrix into a vertex array of
// position, colour and texture coordinates.
void BM_PlainQuadsThroughAMatrix(benchmark::State& state) {
  struct Vertex {
    float x, y, z, w, u, v;
    uint32_t colour;
  };
  constexpr int kQuads = 256;
  std::vector<float> rects(kQuads * 4);
  for (int i = 0; i < kQuads; ++i) {
    rects[i * 4 + 0] = static_cast<float>(i % 16) * 60 - 480;
    rects[i * 4 + 1] = static_cast<float>(i / 16) * 40 - 320;
    rects[i * 4 + 2] = rects[i * 4 + 0] + 50;
    rects[i * 4 + 3] = rects[i * 4 + 1] + 30;
  }
  const float m[16] = {2.0f / 1024, 0, 0, 0, 0, 2.0f / 768, 0, 0, 0, 0, -0.001f, 0, 0, 0, 0, 1};
  std::vector<Vertex> out(kQuads * 4);
  for (auto _ : state) {
    for (int i = 0; i < kQuads; ++i) {
      const float* r = &rects[i * 4];
      const float xs[4] = {r[0], r[2], r[2], r[0]}, ys[4] = {r[1], r[1], r[3], r[3]};
      for (int c = 0; c < 4; ++c) {
        Vertex& o = out[i * 4 + c];
        o.x = m[0] * xs[c] + m[4] * ys[c] + m[12];
        o.y = m[1] * xs[c] + m[5] * ys[c] + m[13];
        o.z = m[2] * xs[c] + m[6] * ys[c] + m[14];
        o.w = m[3] * xs[c] + m[7] * ys[c] + m[15];
        o.u = static_cast<float>(c & 1);
        o.v = static_cast<float>(c >> 1);
        o.colour = 0x203050C0u + static_cast<uint32_t>(i);
      }
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainQuadsThroughAMatrix)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
