// The allied jeep's AI modes against a ride vehicle on the fixture's
// straight course: the escort and its scripted sub-modes, the ram, the
// spline chase with its riders and gun, the riders-only, course-out and
// boss-escape modes, the switch-driven mode, the machine gun and the cargo,
// and what each mode does without a ride vehicle. Random values come from
// the seeded generator; the expected ones are drawn again from the same
// seed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/stage/tests/VehicleAllyFixture.h"
#include "audio/frontend/tests/RequestLog.h"
#include "audio/frontend/vrb_sound_data.h"
#include "engine/core/tests/ConsoleCapture.h"
#include "engine/math/Random.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "game/object/ObjAiAM.h"
#include "game/object/ObjDecoration.h"
#include "game/player/Vehicle.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"
#include "game/stage/Direction.h"
#include "platform/arcade/game/Coin.h"
#include "platform/arcade/game/SeatManager.h"
#include "platform/arcade/game/tests/CbordTest.h"
#include "platform/arcade/input/Interface.h"

namespace {

using allytest::AllyWorld;
using allytest::Mat34;
using allytest::placed;
using allytest::positionOf;
using allytest::Vec3;

constexpr f32 kPi = 3.14159265f;
constexpr f32 kStep = 1.0f / 60.0f;
constexpr u32 kSeed = 20261213;

void expectNear(const Vec3& got, const Vec3& want, f32 tolerance, const std::string& what = "") {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// The first n floats of the generator from the seed; the generator is
// seeded again, so the code under test draws the same values.
std::vector<f32> draws(int n) {
  ov::_sRandom::initRandMT(kSeed);
  std::vector<f32> out;
  for (int i = 0; i < n; ++i) out.push_back(ov::_sRandom::getRandMT_F32());
  ov::_sRandom::initRandMT(kSeed);
  return out;
}

f32 horizontal(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The mode bookkeeping and the mode procedure alone, so that the forces
// they leave can be read.
void think(TVehicleAlly* ally) {
  ally->m_vecForce = ally->m_vecAccel = ally->m_vecAngAccel = Vec3::zero;
  ally->procAIModeCount();
  ally->procAIMode();
}

// The live directions of the chain, oldest first.
template <typename T>
std::vector<T*> directions() {
  std::vector<T*> out;
  for (TDirection* d = TDirection::s_pLast; d != nullptr; d = d->m_pNext) {
    if (auto* t = dynamic_cast<T*>(d)) out.insert(out.begin(), t);
  }
  return out;
}

// The ride vehicle: placed by hand, or driven along the fixture's straight
// route (eye (0, 10, 10 f)) by its own course step.
class Ride {
 public:
  Ride() { g_pVehicle = &vehicle; }
  ~Ride() { g_pVehicle = nullptr; }
  Ride(const Ride&) = delete;
  Ride& operator=(const Ride&) = delete;

  // At p facing yaw (radians; 0 faces +z), moving by `velocity` a frame.
  void place(const Vec3& p, f32 yaw = 0.0f, const Vec3& velocity = Vec3::zero) {
    vehicle.m_vPos = p;
    vehicle.m_mtxWorld = placed(Vec3::zero, yaw);
    vehicle.m_angle = {0, static_cast<s32>(std::lround(yaw * 65536.0f / (2.0f * kPi))), 0};
    vehicle.m_vVelocity = velocity;
  }
  // Along the route at `frames` course frames a game frame.
  void drive(f32 frames) {
    vehicle.setSplineFile("route.ixo");
    vehicle.m_iKind = acpVehicle::KIND_SPLINE;
    vehicle.setTgtSpeed(frames * 216.0f, 0.0f);
    driving = true;
  }
  void step() {
    if (driving) vehicle.exec();
  }

  acpVehicle vehicle;
  bool driving = false;
};

class AllyAI : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_gl = std::make_unique<ov::GLRecorder>();
    ov::_sScene::initialize();
  }
  static void TearDownTestSuite() {
    ov::_sScene::terminate();
    s_gl.reset();
  }
  void SetUp() override {
    *g_dbgConsole.getDebugOutFlag() = true;
    world = std::make_unique<AllyWorld>();
    ASSERT_EQ(world->error, "");
    g_standInLog.clear();
    ov::_sRandom::initRandMT(kSeed);
  }
  void TearDown() override {
    TDirection::AllClear();
    world->frame();
    world.reset();
    *g_dbgConsole.getDebugOutFlag() = false;
  }

  // A jeep at p (yaw 0) in `mode`, its first frame to come as a mode
  // change unless the mode is the construction default 2.
  TVehicleAlly* jeep(int mode, const Vec3& p = Vec3::zero) {
    TVehicleAlly* ally = AllyWorld::make();
    ally->m_iAIMode = mode;
    ally->m_mtxPos = ally->m_mtxPosOld = placed(p);
    ally->m_vecGravity = Vec3::zero;
    return ally;
  }
  // One frame in the play's order: the ride vehicle's course step, then
  // the game tasks.
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      if (ride != nullptr) ride->step();
      world->frame();
    }
  }
  static TObjAiAM* rider(TVehicleAlly* ally, int slot) { return ally->getRider(slot); }
  static int riders(TVehicleAlly* ally) {
    int n = 0;
    for (int slot = 1; slot < TVehicleAlly::kRiders; ++slot) n += ally->getRider(slot) != nullptr ? 1 : 0;
    return n;
  }
  int cameraTargets() const { return g_standInLog.count("vrbSetAutoCamTarget"); }

  vrtest::ConsoleCapture console;
  std::unique_ptr<AllyWorld> world;
  std::unique_ptr<Ride> ride = std::make_unique<Ride>();
  static inline std::unique_ptr<ov::GLRecorder> s_gl;
};

TEST_F(AllyAI, RelIsTheJeepsPositionInTheRideVehiclesFrame) {
  TVehicleAlly* ally = jeep(0, {10, 5, 40});
  struct Row {
    const char* what;
    Vec3 at;
    f32 yaw;
    Vec3 rel;
  };
  const Row rows[] = {
      {"at the origin", {0, 0, 0}, 0, {10, 5, 40}},
      {"moved", {4, 1, 10}, 0, {6, 4, 30}},
      {"facing -x", {0, 0, 0}, -kPi / 2, {40, 5, -10}},
      {"facing back", {10, 0, 0}, kPi, {0, 5, -40}},
  };
  for (const Row& row : rows) {
    ride->place(row.at, row.yaw);
    Mat34 frame;
    ASSERT_TRUE(TVehicleAlly::getVehicleFrame(&frame));
    expectNear(ally->getRelativePos(frame), row.rel, 1e-4f, row.what);
  }
  // A singular orientation takes the identity: only the position is taken
  // off.
  ride->place({4, 1, 10});
  ride->vehicle.m_mtxWorld = Mat34{};
  Mat34 frame;
  ASSERT_TRUE(TVehicleAlly::getVehicleFrame(&frame));
  expectNear(ally->getRelativePos(frame), {6, 4, 30}, 1e-5f, "singular");
  ride.reset();
  EXPECT_FALSE(TVehicleAlly::getVehicleFrame(&frame));
}

TEST_F(AllyAI, AnEscortMadeInModeTwoRunsSubModeZeroWithoutItsEntry) {
  ride->place({0, 0, 0});
  ride->drive(0.5f);
  TVehicleAlly* ally = jeep(2, {-30, 0, -80});
  for (int i = 0; i < 30; ++i) {
    g_standInLog.clear();
    frame();
    ASSERT_EQ(cameraTargets(), 1) << "frame " << i;
    EXPECT_NE(g_standInLog.find("vrbSetAutoCamTarget")->text.find(", 20, 0, 3)"), std::string::npos)
        << "weight 20, priority 3";
  }
  EXPECT_TRUE(ally->m_bThrowObj);
  EXPECT_EQ(ally->m_vecTargetOffset, (Vec3{0, 0, -60}));
  EXPECT_EQ(ally->m_iTargetGet, 1) << "the sub-mode's frame runs";
  EXPECT_EQ(ally->m_vecCamTargetOffset, (Vec3{0, 20, 0}));
  EXPECT_GT(ride->vehicle.m_vPos.z, 100.0f) << "the ride vehicle moved along its course";
}

TEST_F(AllyAI, SubModeZeroBrakesThenWeavesBehindTheRideVehicle) {
  ride->place({0, 0, 0});
  TVehicleAlly* ally = jeep(0, {-100, 0, -200});
  think(ally);
  ally->m_iAIMode = 2;
  ally->m_vecVelocity = {3, 0, 30};
  ally->m_vecVelocityLocal = {3, 0, 30};
  think(ally);
  ASSERT_TRUE(ally->m_bAIModeSubJustChange);
  EXPECT_FALSE(ally->m_bThrowObj);
  EXPECT_EQ(ally->m_vecTargetOffset, (Vec3{0, 0, -27.5f}));
  expectNear(ally->m_vecTarget, {0, 0, -60}, 1e-5f, "the target is taken before the entry");
  // Far behind (distance over 60, target ahead): drive force, the first
  // seconds' brake, the two pulls (1/240, then 1/120).
  const f32 drive = (1.0f * ally->m_fEnginePower - 0.5f * ally->m_fDragCoef * ally->m_fAirDensity *
                                                        ally->m_fFrontArea * 30.0f * 30.0f) /
                    ally->m_fMass;
  EXPECT_NEAR(ally->m_vecForce.z, drive - 0.8f * 30.0f, 1e-3f);
  f32 x = -100.0f + (0.0f + 100.0f) / 240.0f;
  x += (0.0f - x) / 120.0f;
  EXPECT_NEAR(ally->m_mtxPos.m[0][3], x, 1e-3f);
  EXPECT_EQ(ally->m_vecAccel, Vec3::zero) << "not near the ride vehicle";

  // Near the ride vehicle the jeep's own world velocity is added.
  ally->m_mtxPos = placed({10, 0, -20});
  think(ally);
  EXPECT_NEAR(ally->m_vecAccel.x, 0.8f * 3.0f, 1e-5f);
  EXPECT_NEAR(ally->m_vecAccel.z, 0.8f * 30.0f, 1e-5f);

  // From 4 s on the offset weaves and the second pull stops.
  while (ally->m_fAIModeSubTime < 2.0f) think(ally);
  ally->m_mtxPos = placed({-100, 0, -200});
  think(ally);
  EXPECT_NEAR(ally->m_vecForce.z, drive, 1e-3f) << "no brake after 2 s";
  while (ally->m_fAIModeSubTime < 4.0f) think(ally);
  ally->m_mtxPos = placed({-100, 0, -200});
  think(ally);
  const f32 t = ally->m_fAIModeSubTime;
  expectNear(ally->m_vecTargetOffset, {-20.0f * std::sin(2.0f * t), 0, -35.0f}, 1e-4f);
  EXPECT_NEAR(ally->m_mtxPos.m[0][3], -100.0f + (ally->m_vecTarget.x + 100.0f) / 240.0f, 1e-3f)
      << "one pull only";
}

TEST_F(AllyAI, SubModeOneSpeaksAndAdvancesAfterTwoSeconds) {
  ride->place({0, 0, 0});
  TVehicleAlly* ally = jeep(2, {-50, 0, 0});
  frame();
  TVehicleAlly::setAIModeSub(1);
  const std::vector<f32> r = draws(2);
  think(ally);
  expectNear(ally->m_vecTargetOffset, {r[0] * 6 - 3 - 55, 0, r[1] * 10 - 5}, 1e-5f);
  EXPECT_EQ(ally->m_iTargetGet, 0);
  const auto lines = directions<TDirectionFenwirth>();
  const auto voices = directions<TDirectionSound>();
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_STREQ(lines[0]->m_szName, "serihu.fnr");
  EXPECT_EQ(lines[0]->m_iLine, 149);
  EXPECT_EQ(lines[0]->m_clock.life, 2.0f);
  EXPECT_STREQ(voices[0]->m_szName, "MIR_012.osq");
  EXPECT_EQ(voices[0]->m_clock.delay, 0.0f);
  EXPECT_EQ(voices[0]->m_iWaitMode, 0);
  f32 raisedAt = -1;
  for (int i = 1; i < 200 && raisedAt < 0; ++i) {
    frame();
    if (ally->m_bAdvance) raisedAt = ally->m_fAIModeSubTime;
  }
  EXPECT_GT(raisedAt, 2.0f);
  EXPECT_LE(raisedAt, 2.0f + kStep) << "the first frame after 2 s";
  EXPECT_TRUE(TVehicleAlly::getAdvance(TVehicleAlly::eADVANCE_0));
  EXPECT_FALSE(TVehicleAlly::getAdvance(TVehicleAlly::eADVANCE_0));

  // Bounds over many draws.
  for (u32 seed = 1; seed < 40; ++seed) {
    ov::_sRandom::initRandMT(seed);
    ally->m_iAIModeSub = 0;
    think(ally);
    ally->m_iAIModeSub = 1;
    think(ally);
    EXPECT_GE(ally->m_vecTargetOffset.x, -58.0f);
    EXPECT_LE(ally->m_vecTargetOffset.x, -52.0f);
    EXPECT_GE(ally->m_vecTargetOffset.z, -5.0f);
    EXPECT_LE(ally->m_vecTargetOffset.z, 5.0f);
  }
}

TEST_F(AllyAI, SubModeThreeAdvancesAfterFourSecondsOrWhenRiderTwoIsGone) {
  ride->place({0, 0, 0});
  TVehicleAlly* ally = jeep(2, {-50, 0, 0});
  frame();
  TObjAiAM* gunner = ally->makeRider(2, 4);
  ASSERT_NE(gunner, nullptr);
  gunner->m_iAIStage = 0;
  TVehicleAlly::setAIModeSub(3);
  f32 raisedAt = -1;
  for (int i = 0; i < 300 && raisedAt < 0; ++i) {
    think(ally);
    if (i == 0) {
      EXPECT_EQ(ally->m_vecTargetOffset, (Vec3{-55, 0, 54}));
    }
    EXPECT_EQ(gunner->m_iAIStage, ally->m_fAIModeSubTime > 1.0f ? 1 : 0);
    if (ally->m_bAdvance) raisedAt = ally->m_fAIModeSubTime;
  }
  EXPECT_GT(raisedAt, 4.0f);
  EXPECT_LE(raisedAt, 4.0f + kStep);

  // Rider 2 gone: the other offset and the flag at once.
  gunner->setTerminate(true);
  frame();
  TVehicleAlly::setAIModeSub(0);
  think(ally);
  TVehicleAlly::setAIModeSub(3);
  think(ally);
  EXPECT_TRUE(ally->m_bAdvance);
  EXPECT_EQ(ally->m_vecTargetOffset, (Vec3{-60, 0, 42}));
  EXPECT_EQ(ally->m_aiRiderID[2], -1) << "the dead rider's slot is empty";
}

TEST_F(AllyAI, SubModeFourAsksRiderOneForItsActAndSpeaksTwoLines) {
  ride->place({0, 0, 0});
  TVehicleAlly* ally = jeep(2, {-50, 0, 0});
  frame();
  TObjAiAM* crew = ally->makeRider(1, 4);
  ASSERT_NE(crew, nullptr);
  TVehicleAlly::setAIModeSub(4);
  const std::vector<f32> r = draws(2);
  think(ally);
  EXPECT_TRUE(crew->m_sceneObject.m_bOneShotMotion);
  EXPECT_EQ(crew->m_eAIModeRequest, 8);
  EXPECT_EQ(ally->m_vecTargetOffset, (Vec3{-45, 0, r[0] * 10 - 5 + 40}));
  think(ally);
  EXPECT_EQ(ally->m_vecTargetOffset, (Vec3{-45, 0, r[1] * 10 - 5 + 40})) << "a new value every frame";
  const auto lines = directions<TDirectionFenwirth>();
  const auto voices = directions<TDirectionSound>();
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(voices.size(), 2u);
  EXPECT_EQ(lines[0]->m_iLine, 298);
  EXPECT_EQ(lines[1]->m_iLine, 150);
  EXPECT_EQ(lines[1]->m_clock.delay, 2.0f);
  EXPECT_EQ(lines[1]->m_clock.life, 3.0f);
  EXPECT_STREQ(voices[0]->m_szName, vrbSoundGetOSQFileName(298));
  EXPECT_STREQ(voices[1]->m_szName, vrbSoundGetOSQFileName(150));
  EXPECT_EQ(voices[1]->m_clock.delay, 2.0f);
}

// The ram on the simulated ride board, so that the seat swing is seen.
class AllyRam : public cbordtest::CbordTest {
 protected:
  static void SetUpTestSuite() {
    s_gl = std::make_unique<ov::GLRecorder>();
    ov::_sScene::initialize();
  }
  static void TearDownTestSuite() {
    ov::_sScene::terminate();
    s_gl.reset();
  }
  void SetUp() override {
    CbordTest::SetUp();
    make();
    m_cbord->m_uGameMotion = CBORD_REQ_GAME_NORMAL;
    g_pCoin = new gsysCoin;
    g_pCoin->flag = true;
    world = std::make_unique<AllyWorld>();
    ASSERT_EQ(world->error, "");
    g_pSeatManager = new vrbSeatManager;
    g_pSeatManager->exec();
    ride.place({0, 0, 0});
  }
  void TearDown() override {
    TDirection::AllClear();
    world->frame();
    world.reset();
    delete g_pSeatManager;
    g_pSeatManager = nullptr;
    delete g_pCoin;
    g_pCoin = nullptr;
    CbordTest::TearDown();
  }
  std::unique_ptr<AllyWorld> world;
  Ride ride;
  static inline std::unique_ptr<ov::GLRecorder> s_gl;
};

TEST_F(AllyRam, TheRamIsArmedBesideTheRideVehicleStrikesCloseAndRecoilsFar) {
  audiotest::RequestLogScope requests;
  TVehicleAlly* ally = AllyWorld::make();
  ally->m_vecGravity = Vec3::zero;
  world->frame();
  TVehicleAlly::setAIModeSub(2);
  // Holds the jeep at (x, 0, z) in the ride vehicle's frame (the identity
  // here) and runs the mode; what the ram did.
  struct Seen {
    bool armed, struck, recoiled;
  };
  auto at = [&](f32 x, f32 z) {
    ally->m_mtxPos = placed({x, 0, z});
    const size_t sounds = requests.of("test_request_osq").size();
    think(ally);
    const f32 kick = ally->m_vecAngAccel.z;
    EXPECT_EQ(requests.of("test_request_osq").size(), sounds + (kick != 0 ? 1 : 0));
    return Seen{ally->m_bRamArmed, kick > 0, kick < 0};
  };
  at(-200, 0);  // the entry frame
  struct Step {
    f32 x, z;
    bool armed, struck, recoiled;
  };
  const Step steps[] = {
      {-30, 0, false, false, false},    // close but never armed
      {-99.5f, 0, false, false, false}, // beyond the arming band
      {-60, 80, true, false, false},    // armed, far fore
      {-30, 50, true, false, false},    // close but 50 ahead
      {-30, 30, false, true, false},    // strikes
      {-30, 0, false, false, false},    // must be armed again
      {-50, 0, true, false, false},     // armed
      {-101, 0, false, false, true},    // recoils
      {-101, 0, false, false, false},   // not armed: nothing
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& s = steps[i];
    const Seen seen = at(s.x, s.z);
    EXPECT_EQ(seen.armed, s.armed) << "step " << i;
    EXPECT_EQ(seen.struck, s.struck) << "step " << i;
    EXPECT_EQ(seen.recoiled, s.recoiled) << "step " << i;
  }

  // A strike in full: kick, side push, sound, layout, seat, timing.
  at(-50, 0);
  ASSERT_TRUE(ally->m_bRamArmed);
  std::vector<bool> before;
  for (const vrbFenwirth::SSlot& slot : g_pFenwirth->m_slot) before.push_back(slot.iState != 0);
  g_pSeatManager->stopVib(-1);
  const std::vector<f32> r = draws(3);
  ally->m_mtxPos = placed({-20, 0, 10});
  ally->m_vecTargetOffset = {-20, 0, 10};  // on the target: no pull moves the jeep
  think(ally);
  EXPECT_EQ(ally->m_vecAngAccel.z, 120.0f);
  EXPECT_NEAR(ally->m_vecForce.x, (r[0] * 5 + 5 + 30) * -60.0f, 1e-2f);
  EXPECT_EQ(ally->m_vecTargetOffset, (Vec3{-55 - (r[1] * 5 + 10), 0, 40}));
  EXPECT_NEAR(ally->m_fAIModeSubTime, r[2] * 0.5f - 1.0f, 1e-6f);
  ASSERT_FALSE(requests.of("test_request_osq").empty());
  EXPECT_EQ(requests.of("test_request_osq").back().file, "car_landing.osq");
  int metal = 0;
  const int data = g_pFenwirth->getDataNo("ny_hit_metal01.fnr", 0);
  ASSERT_GE(data, 0);
  for (int i = 0; i < vrbFenwirth::kSlotNum; ++i) {
    const vrbFenwirth::SSlot& slot = g_pFenwirth->m_slot[i];
    if (before[i] || slot.iState == 0 || slot.iDataNo != data) continue;
    ++metal;
    EXPECT_EQ(slot.eMoveType, vrbFenwirth::MOVE_POS_DIR);
    expectNear(slot.vPos, {-10, 1, 5}, 1e-5f);
    expectNear(slot.vDir, {10, -1, -5}, 1e-5f);
    EXPECT_FALSE(slot.bKeep);
  }
  EXPECT_EQ(metal, 1);
  EXPECT_EQ(g_pSeatManager->m_iVibState, vrbSeatManager::VIB_1);
  EXPECT_EQ(g_pSeatManager->m_iVibFrames, -1);
}

TEST_F(AllyRam, TheRamAsksRiderFourForItsActAndAdvancesTwoSecondsIntoIt) {
  TVehicleAlly* ally = AllyWorld::make();
  ally->m_vecGravity = Vec3::zero;
  ally->m_mtxPos = placed({-200, 0, 0});
  world->frame();
  TObjAiAM* lead = ally->makeRider(4, 4);
  TObjAiAM* others[] = {ally->makeRider(3, 4), ally->makeRider(5, 4)};
  ASSERT_NE(lead, nullptr);
  TVehicleAlly::setAIModeSub(2);
  think(ally);
  EXPECT_EQ(lead->m_eAIModeRequest, 7);
  for (TObjAiAM* other : others) EXPECT_EQ(other->m_eAIMode, 5);
  const auto lines = directions<TDirectionFenwirth>();
  const auto voices = directions<TDirectionSound>();
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_EQ(lines[0]->m_iLine, 301);
  EXPECT_STREQ(voices[0]->m_szName, "SRN_000.osq");
  EXPECT_EQ(voices[0]->m_clock.life, 10.0f);
  f32 raisedAt = -1;
  for (int i = 0; i < 300 && raisedAt < 0; ++i) {
    ally->m_mtxPos = placed({-200, 0, 0});
    world->frame();
    if (ally->m_bAdvance) raisedAt = lead->m_fAIModeTime;
  }
  // The rider steps after the jeep: the jeep saw its time of the frame
  // before.
  EXPECT_NEAR(raisedAt - kStep, 2.0f + 0.5f * kStep, 0.5f * kStep);
}

}  // namespace
