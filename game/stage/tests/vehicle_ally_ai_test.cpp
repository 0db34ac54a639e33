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
#include "game/presentation/CameraMath.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"
#include "game/stage/Direction.h"
#include "platform/arcade/game/Coin.h"
#include "platform/arcade/game/SeatManager.h"
#include "platform/arcade/game/tests/CbordTest.h"
#include "platform/arcade/input/Interface.h"

namespace vehicle_ally_ai_test {

namespace {

using allytest::AllyWorld;
using allytest::column;
using allytest::expectNear;
using allytest::Mat34;
using allytest::placed;
using allytest::positionOf;
using allytest::Ride;
using allytest::Vec3;

constexpr f32 kPi = 3.14159265f;
// One frame at 60 per second. Many checks use it as their tolerance: a flag raised in the first
// frame after T seconds must be seen at a time above T and at most T + kStep.
constexpr f32 kStep = 1.0f / 60.0f;
constexpr u32 kSeed = 20261213;

// The first n floats of the generator from the seed; the generator is
// seeded again, so the code under test draws the same values.
std::vector<f32> draws(int n) {
  // Seeding first makes the values independent of whatever was drawn before. Call this directly
  // before the code under test, as a draw in between would shift the values the test expects.
  ov::_sRandom::initRandMT(kSeed);
  std::vector<f32> out;
  for (int i = 0; i < n; ++i) out.push_back(ov::_sRandom::getRandMT_F32());
  ov::_sRandom::initRandMT(kSeed);
  return out;
}

// The mode bookkeeping and the mode procedure alone, so that the forces
// they leave can be read.
void think(TVehicleAlly* ally) {
  // Cleared so that the values read after the call are what this one call left, not a sum with an
  // earlier one.
  ally->m_vecForce = ally->m_vecAccel = ally->m_vecAngAccel = Vec3::zero;
  ally->procAIModeCount();
  // No other step of the jeep's frame runs here, so a test can place the jeep or set its velocity
  // just before a call and see what the mode alone did to it.
  ally->procAIMode();
}

// The live directions of the chain, oldest first.
template <typename T>
std::vector<T*> directions() {
  std::vector<T*> out;
  // The walk begins at s_pLast and meets the newest direction first; inserting each match at the
  // front of the result turns that round. Directions of another type fail the cast and are
  // skipped.
  for (TDirection* d = TDirection::s_pLast; d != nullptr; d = d->m_pNext) {
    if (auto* t = dynamic_cast<T*>(d)) out.insert(out.begin(), t);
  }
  return out;
}

class AllyAI : public testing::Test {
 protected:
  static void SetUpTestSuite() { allytest::startSuiteScene(); }
  static void TearDownTestSuite() { allytest::stopSuiteScene(); }
  void SetUp() override {
    *g_dbgConsole.getDebugOutFlag() = true;
    world = std::make_unique<AllyWorld>();
    ASSERT_EQ(world->error, "");
    // Emptied after the world is made, so that counts and texts in the log start with what the
    // test itself causes.
    g_standInLog.clear();
    ov::_sRandom::initRandMT(kSeed);
  }
  void TearDown() override {
    // The direction chain is static and outlives a test. Directions left in it would turn up in
    // the next test's directions<T>(), so it is cleared while the world still exists.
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
    // Both the present and the previous posture are set, so the first frame sees a jeep that has
    // not moved.
    ally->m_mtxPos = ally->m_mtxPosOld = placed(p);
    // Without gravity the jeep stays at the height it was placed at, and the expected positions
    // need no fall worked into them.
    ally->m_vecGravity = Vec3::zero;
    return ally;
  }
  // One frame in the play's order: the ride vehicle's course step, then
  // the game tasks.
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      // Tests of the modes without a ride vehicle reset `ride`; then only the game tasks step.
      if (ride != nullptr) ride->step();
      world->frame();
    }
  }
  static TObjAiAM* rider(TVehicleAlly* ally, int slot) { return ally->getRider(slot); }
  static int riders(TVehicleAlly* ally) {
    int n = 0;
    // Counting starts at slot 1, so slot 0 is never part of the number. A slot whose rider is gone
    // yields null and is not counted.
    for (int slot = 1; slot < TVehicleAlly::kRiders; ++slot) n += ally->getRider(slot) != nullptr ? 1 : 0;
    return n;
  }
  // The number of camera targets offered since the last look.
  static int cameraTargets() { return static_cast<int>(vrtest::takeCamTargets().size()); }

  vrtest::ConsoleCapture console;
  std::unique_ptr<AllyWorld> world;
  // Made with the fixture, before SetUp makes the world. A test that wants no ride vehicle resets
  // it, after which getVehicleFrame() returns false.
  std::unique_ptr<Ride> ride = std::make_unique<Ride>();
};

TEST_F(AllyAI, RelIsTheJeepsPositionInTheRideVehiclesFrame) {
  TVehicleAlly* ally = jeep(0, {10, 5, 40});
  struct Row {
    const char* what;
    Vec3 at;
    f32 yaw;
    Vec3 rel;
  };
  // With yaw -90 degrees the vehicle's forward axis is -x and its side axis is +z, so the jeep at
  // (10, 5, 40) lies 40 to the side and 10 behind: (40, 5, -10). Height is untouched by yaw.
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
  // Only the matrix is overwritten. The expected result still has (4, 1, 10) taken off, 10 - 4 = 6
  // for x, so the position has to come from the vehicle's own position and not from this matrix.
  ride->vehicle.m_mtxWorld = Mat34{};
  Mat34 frame;
  ASSERT_TRUE(TVehicleAlly::getVehicleFrame(&frame));
  expectNear(ally->getRelativePos(frame), {6, 4, 30}, 1e-5f, "singular");
  ride.reset();
  // The false return is the only sign that there is no ride vehicle, so a caller has to check it
  // before using the frame.
  EXPECT_FALSE(TVehicleAlly::getVehicleFrame(&frame));
}

// A jeep is constructed in mode 2, so starting there is no mode change and the entry code does not
// run. The frame code of sub-mode 0 still does, which is why a camera target is offered in every
// frame.
TEST_F(AllyAI, AnEscortMadeInModeTwoRunsSubModeZeroWithoutItsEntry) {
  ride->place({0, 0, 0});
  ride->drive(0.5f);
  TVehicleAlly* ally = jeep(2, {-30, 0, -80});
  for (int i = 0; i < 30; ++i) {
    // Throws away the targets offered so far, so that the next take holds one frame's worth.
    vrtest::takeCamTargets();
    frame();
    const std::vector<vrtest::CamTarget> targets = vrtest::takeCamTargets();
    ASSERT_EQ(targets.size(), 1u) << "frame " << i;
    EXPECT_EQ(targets[0].weight, 20.0f);
    EXPECT_EQ(targets[0].flags, 0);
    EXPECT_EQ(targets[0].cls, 3) << "its priority";
  }
  EXPECT_TRUE(ally->m_bThrowObj);
  // The entry would have set this offset to z -27.5 and cleared the throw flag, as the next test
  // shows. Both still hold their values from before any entry.
  EXPECT_EQ(ally->m_vecTargetOffset, (Vec3{0, 0, -60}));
  EXPECT_EQ(ally->m_iTargetGet, 1) << "the sub-mode's frame runs";
  EXPECT_EQ(ally->m_vecCamTargetOffset, (Vec3{0, 20, 0}));
  EXPECT_GT(ride->vehicle.m_vPos.z, 100.0f) << "the ride vehicle moved along its course";
}

TEST_F(AllyAI, SubModeZeroBrakesThenWeavesBehindTheRideVehicle) {
  ride->place({0, 0, 0});
  TVehicleAlly* ally = jeep(0, {-100, 0, -200});
  // One call in mode 0 first, so that the switch to mode 2 counts as a change and the entry runs
  // this time.
  think(ally);
  ally->m_iAIMode = 2;
  ally->m_vecVelocity = {3, 0, 30};
  ally->m_vecVelocityLocal = {3, 0, 30};
  think(ally);
  ASSERT_TRUE(ally->m_bAIModeSubJustChange);
  EXPECT_FALSE(ally->m_bThrowObj);
  EXPECT_EQ(ally->m_vecTargetOffset, (Vec3{0, 0, -27.5f}));
  // The entry has already set the offset to -27.5, yet the target of this call was worked out from
  // the earlier -60.
  expectNear(ally->m_vecTarget, {0, 0, -60}, 1e-5f, "the target is taken before the entry");
  // Far behind (distance over 60, target ahead): drive force, the first
  // seconds' brake, the two pulls (1/240, then 1/120).
  const f32 drive = (1.0f * ally->m_fEnginePower - 0.5f * ally->m_fDragCoef * ally->m_fAirDensity *
                                                        ally->m_fFrontArea * 30.0f * 30.0f) /
                    ally->m_fMass;
  // The drive is full throttle less the drag at a forward speed of 30, divided by the mass. The
  // brake takes 0.8 of the forward speed off it, here 24.
  EXPECT_NEAR(ally->m_vecForce.z, drive - 0.8f * 30.0f, 1e-3f);
  // Each pull closes a fraction of the gap left at that moment, so their order matters to the
  // result: -100 moves by 100/240 to -99.583, then by 99.583/120 to about -98.753.
  f32 x = -100.0f + (0.0f + 100.0f) / 240.0f;
  x += (0.0f - x) / 120.0f;
  EXPECT_NEAR(ally->m_mtxPos.m[0][3], x, 1e-3f);
  EXPECT_EQ(ally->m_vecAccel, Vec3::zero) << "not near the ride vehicle";

  // Near the ride vehicle the jeep's own world velocity is added.
  ally->m_mtxPos = placed({10, 0, -20});
  think(ally);
  // The jeep has yaw 0, so world and local velocity agree: 0.8 x 3 = 2.4 and 0.8 x 30 = 24, from
  // this one call.
  EXPECT_NEAR(ally->m_vecAccel.x, 0.8f * 3.0f, 1e-5f);
  EXPECT_NEAR(ally->m_vecAccel.z, 0.8f * 30.0f, 1e-5f);

  // From 4 s on the offset weaves and the second pull stops.
  while (ally->m_fAIModeSubTime < 2.0f) think(ally);
  // The calls in the loop have pulled the jeep along, so it is put back far behind; otherwise the
  // added velocity of the near case could come into play.
  ally->m_mtxPos = placed({-100, 0, -200});
  think(ally);
  EXPECT_NEAR(ally->m_vecForce.z, drive, 1e-3f) << "no brake after 2 s";
  while (ally->m_fAIModeSubTime < 4.0f) think(ally);
  ally->m_mtxPos = placed({-100, 0, -200});
  think(ally);
  // The time is counted up before the mode uses it, so the value read after the call is the one
  // that went into the sine.
  const f32 t = ally->m_fAIModeSubTime;
  expectNear(ally->m_vecTargetOffset, {-20.0f * std::sin(2.0f * t), 0, -35.0f}, 1e-4f);
  // The weaving target is read back from the jeep, so the check holds whichever frame's offset it
  // was made from. A second pull of 1/120 would miss it.
  EXPECT_NEAR(ally->m_mtxPos.m[0][3], -100.0f + (ally->m_vecTarget.x + 100.0f) / 240.0f, 1e-3f)
      << "one pull only";
}

TEST_F(AllyAI, SubModeOneSpeaksAndAdvancesAfterTwoSeconds) {
  ride->place({0, 0, 0});
  TVehicleAlly* ally = jeep(2, {-50, 0, 0});
  frame();
  TVehicleAlly::setAIModeSub(1);
  // The entry draws twice, first for x and then for z. The draws are taken directly before the
  // call that consumes them.
  const std::vector<f32> r = draws(2);
  think(ally);
  // A draw of 0.5 gives the middle of the range, (-55, 0, 0). Over draws from 0 to 1, x runs from
  // -58 to -52 and z from -5 to 5, which are the bounds tested at the end.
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
  // -1 stands for not yet raised and ends the loop once replaced. 200 frames are over 3 seconds,
  // enough to pass the 2 seconds waited for; if the flag never comes, the checks below fail on -1.
  f32 raisedAt = -1;
  for (int i = 1; i < 200 && raisedAt < 0; ++i) {
    frame();
    if (ally->m_bAdvance) raisedAt = ally->m_fAIModeSubTime;
  }
  EXPECT_GT(raisedAt, 2.0f);
  EXPECT_LE(raisedAt, 2.0f + kStep) << "the first frame after 2 s";
  EXPECT_TRUE(TVehicleAlly::getAdvance(TVehicleAlly::eADVANCE_0));
  // Asking takes the flag down, so the second question is answered with false.
  EXPECT_FALSE(TVehicleAlly::getAdvance(TVehicleAlly::eADVANCE_0));

  // Bounds over many draws.
  for (u32 seed = 1; seed < 40; ++seed) {
    ov::_sRandom::initRandMT(seed);
    // A pass through sub-mode 0 makes the return to 1 a change again, so the entry draws a new
    // offset for each seed. Sub-mode 0 may draw too, which is why only bounds are checked here.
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
  // Set to 0 so that the step to 1 can only come from the sub-mode, which makes it once its time
  // passes 1 second.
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
  // Terminating only marks the rider. The frame lets the task go before the slot is looked at
  // again.
  frame();
  // Sub-mode 3 is already the current one, so setting it again would be no change. Going through 0
  // makes its entry run a second time, now without rider 2.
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
  // Two values for two calls: the sub-mode draws one z offset in each, between 35 and 45.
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
  // The voice file is looked up by the same number as the text line, so the two of a pair belong
  // together. The second pair waits 2 seconds behind the first.
  EXPECT_STREQ(voices[0]->m_szName, vrbSoundGetOSQFileName(298));
  EXPECT_STREQ(voices[1]->m_szName, vrbSoundGetOSQFileName(150));
  EXPECT_EQ(voices[1]->m_clock.delay, 2.0f);
}


// The texts of the stand-in log's lines, oldest first.
std::vector<std::string> logTexts() {
  std::vector<std::string> out;
  for (const SStandInCall& call : g_standInLog.calls()) out.push_back(call.text);
  return out;
}

// The sound objects living beside the task, oldest first.
std::vector<TObjSound*> soundsBeside(const ov::_sTask* task) {
  std::vector<TObjSound*> out;
  // The given task only leads to its manager; sounds made by other tasks of the same manager are
  // listed as well.
  for (ov::_sTask* t = task->pManager->pLeader; t != nullptr; t = t->pNext) {
    if (auto* s = dynamic_cast<TObjSound*>(t)) out.push_back(s);
  }
  return out;
}

TObjArms* gunOf(const TObjAiAM* rider) {
  // -1 is the id of a rider without a gun. The rider holds his gun by id, so it is looked up anew
  // on each call, and an object of another kind comes back as null.
  if (rider == nullptr || rider->m_iArmsID == -1) return nullptr;
  return dynamic_cast<TObjArms*>(
      static_cast<ov::_sTask*>(ov::_sIdManager::get(static_cast<vud::ULong>(rider->m_iArmsID))));
}

TEST_F(AllyAI, TheChaseMakesTheGunnerWithHisGunAndTheDriver) {
  ride->place({0, 0, 500});
  TVehicleAlly* ally = jeep(3);
  // The route is set before the first frame, since the chase follows it from its first step and
  // leaves its mode when the route ends.
  ally->setSplineFile(ally, "route.ixo");
  frame();
  TObjAiAM* gunner = rider(ally, 2);
  TObjAiAM* driver = rider(ally, 1);
  ASSERT_NE(gunner, nullptr);
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(riders(ally), 2);
  EXPECT_EQ(gunner->m_eType, TObjAiAM::eAiAMTYPE_HUMAN01);
  EXPECT_EQ(gunner->m_eSubType, 2);
  EXPECT_EQ(gunner->m_eAIMode, 7);
  EXPECT_EQ(driver->m_eAIMode, 4);
  for (TObjAiAM* r : {gunner, driver}) {
    // The riders hang on the jeep's own matrix, by pointer, with the jeep's task id as owner. The
    // gun below hangs on the gunner's wrist in the same way, so it moves with jeep, gunner and
    // arm.
    EXPECT_EQ(r->m_core.m_pAttachMatrix, &ally->m_mtxPos);
    EXPECT_EQ(r->m_core.m_iAttachOwnerID, ally->m_iTaskID);
    EXPECT_EQ(r->m_core.m_iCollisionMode, 2);
  }
  EXPECT_EQ(gunner->m_eAttachMode, TObjBase::ATTACHMODE_NONE);
  TObjArms* gun = gunOf(gunner);
  ASSERT_NE(gun, nullptr);
  EXPECT_EQ(g_standInLog.count("TObjArms"), 1);
  EXPECT_EQ(g_standInLog.find("TObjArms")->text, "TObjArms(ny_fal.efo, 5)");
  EXPECT_EQ(gun->m_core.m_pAttachMatrix, &gunner->m_sceneObject.getSceneNode("j_wrist_R")->mtxW);
  EXPECT_EQ(gun->m_core.m_iAttachOwnerID, gunner->m_iID);
  EXPECT_EQ(gun->m_eAttachMode, TObjBase::ATTACHMODE_LIFE);
  EXPECT_EQ(gun->m_fAliveTime, -1.0f);
  EXPECT_EQ(gun->m_fShotInterval, 0.25f);
  EXPECT_EQ(gun->m_fSoundInterval, 0.1f);
  // Rz(90) Rx(90) T(0.1, 0.9, 1.8): the axes turned round and the
  // translation applied in the turned frame.
  const Mat34& m = gun->m_core.m_matAttachOffset;
  // The turn takes x to y, y to z and z to x. The translation (0.1, 0.9, 1.8) therefore ends as
  // 1.8 along x, 0.1 along y and 0.9 along z, the last column here.
  const f32 want[3][4] = {{0, 0, 1, 1.8f}, {1, 0, 0, 0.1f}, {0, 1, 0, 0.9f}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(m.m[i][j], want[i][j], 1e-6f) << i << ", " << j;
  }
}

TEST_F(AllyAI, TheChaseShootsThenSwitchesTheGunOnAndTakesRidersAboardInTurn) {
  ride->place({0, 0, -500});  // behind: the jeep does not drive off its route
  TVehicleAlly* ally = jeep(3);
  ally->setSplineFile(ally, "route.ixo");
  audiotest::RequestLogScope requests;
  frame();
  TObjArms* gun = gunOf(rider(ally, 2));
  ASSERT_NE(gun, nullptr);
  // Cleared after the first frame, so that finding it set tells which later frame switched the gun
  // on.
  gun->m_bShot = false;
  int fireFrame = -1;
  int subFrame[5] = {0, -1, -1, -1, -1};  // the frame each sub-mode was set
  f32 fireTime = 0, rider4Time = -1;
  int rider5Frame = -1, rider3Frame = -1;
  for (int i = 1; i < 260; ++i) {
    // The state is read before the frame, because the frame may change the sub-mode. The shot
    // expected belongs to the sub-mode the frame began in, at the time it will have counted up to.
    const int directionsBefore = TDirection::s_iCountTotal;
    const f32 subTime = ally->m_fAIModeSubTime + kStep;
    const int sub = ally->m_iAIModeSub;
    g_standInLog.clear();
    cameraTargets();
    frame();
    ASSERT_EQ(ally->m_iAIMode, 3);
    if (sub == 0 && subTime < 2.0f) {
      EXPECT_EQ(TDirection::s_iCountTotal, directionsBefore + 1) << "a shot every frame, frame " << i;
    } else {
      EXPECT_EQ(TDirection::s_iCountTotal, directionsBefore) << "frame " << i;
    }
    EXPECT_EQ(cameraTargets(), ally->m_fAIModeTime > 1.0f ? 1 : 0) << "frame " << i;
    if (fireFrame < 0 && gun->m_bShot) {
      fireFrame = i;
      fireTime = subTime;
    }
    // Sub-modes above 4 have no entry in subFrame, so the bound keeps the index inside the array.
    if (ally->m_iAIModeSub != sub && ally->m_iAIModeSub <= 4) subFrame[ally->m_iAIModeSub] = i;
    if (rider4Time < 0 && rider(ally, 4) != nullptr) rider4Time = ally->m_fAIModeSubTime;
    if (rider5Frame < 0 && rider(ally, 5) != nullptr) rider5Frame = i;
    if (rider3Frame < 0 && rider(ally, 3) != nullptr) rider3Frame = i;
  }
  EXPECT_EQ(fireFrame, subFrame[1]) << "the gun goes on in the frame the sub-mode ends";
  EXPECT_NEAR(fireTime, 2.0f, 1.5f * kStep);
  EXPECT_GT(rider4Time, 0.5f);
  EXPECT_LE(rider4Time, 0.5f + kStep);
  // The time has to pass half a second, and 30 frames of 1/60 only reach it, so the change comes
  // with the 31st; one more frame is allowed for the rounding of the summed time.
  for (int sub = 2; sub <= 4; ++sub) {
    EXPECT_GE(subFrame[sub] - subFrame[sub - 1], 31) << "half a second in sub-mode " << sub - 1;
    EXPECT_LE(subFrame[sub] - subFrame[sub - 1], 32) << "half a second in sub-mode " << sub - 1;
  }
  // Setting the sub-mode ends the frame's work, and the new one first runs in the next frame; so
  // rider 5 comes one frame after sub-mode 2 is set, and rider 3 one after sub-mode 3.
  EXPECT_EQ(rider5Frame, subFrame[2] + 1);
  EXPECT_EQ(rider3Frame, subFrame[3] + 1);
  EXPECT_EQ(ally->m_iAIModeSub, 4);
  EXPECT_EQ(riders(ally), 5);
  // Two seconds of a shot per frame make about 120 cues; 100 leaves some room.
  EXPECT_GT(requests.of("vrbAudio_request_add_base").size(), 100u) << "the gunfire cue";
}

TEST_F(AllyAI, ARiderWhoseTaskDiedIsMadeAgainOnlyWhileItsSubModeRuns) {
  ride->place({0, 0, 500});
  TVehicleAlly* ally = jeep(3);
  ally->setSplineFile(ally, "route.ixo");
  frame();
  // Set directly instead of waiting over two seconds for the sub-mode that fills slot 5.
  ally->m_iAIModeSub = 2;
  frame(2);
  TObjAiAM* first = rider(ally, 5);
  ASSERT_NE(first, nullptr);
  const int firstId = first->m_iID;
  first->setTerminate(true);
  // One frame for the dead task to go and another for the sub-mode to find the slot empty and fill
  // it. The different id shows that it is a new rider.
  frame(2);
  ASSERT_NE(rider(ally, 5), nullptr);
  EXPECT_NE(ally->m_aiRiderID[5], firstId);
  ally->m_iAIModeSub = 4;
  frame();
  rider(ally, 5)->setTerminate(true);
  frame(3);
  EXPECT_EQ(rider(ally, 5), nullptr) << "past sub-mode 3 nothing is filled";
}

TEST_F(AllyAI, TheChaseBrakesNearTheRideVehicleByTheFractionOfItsNearness) {
  struct Row {
    const char* what;
    Vec3 at;
    f32 keep;
  };
  // The part kept is 1 - 0.1 x (100 - d) / 100 for a level distance d: at 50 it is 0.95, at 90 it
  // is 0.99. A height difference shrinks the reach of 100: 60 up leaves 40, so 50 is outside,
  // while 40 down leaves 60 and 50 is still inside. At 10 aside, 0.91 x 0.98 leaves about 0.892.
  const Row rows[] = {
      {"50 behind", {0, 0, -50}, 1.0f - 0.1f * 0.5f},
      {"90 aside", {90, 0, 0}, 1.0f - 0.1f * 0.1f},
      {"120 behind", {0, 0, -120}, 1.0f},
      {"50 behind and 60 up", {0, 60, -50}, 1.0f},  // 50 is not below 100 - 60
      {"50 behind and 40 down", {0, -40, -50}, 1.0f - 0.1f * 0.5f},
      {"10 aside and close: also the 0.98", {10, 0, 0}, (1.0f - 0.1f * 0.9f) * 0.98f},
  };
  ride->place({0, 0, 0});
  for (const Row& row : rows) {
    TVehicleAlly* ally = jeep(3, row.at);
    ally->setSplineFile(ally, "route.ixo");
    ally->m_mtxSpline = placed({0, 0, 1000});  // the route far ahead
    // The first call goes through the mode's entry. The velocity is set after it, so one call's
    // brake is measured, and its y part must come through unchanged.
    think(ally);
    ally->m_vecVelocity = {10, 4, 20};
    think(ally);
    expectNear(ally->m_vecVelocity, {10 * row.keep, 4, 20 * row.keep}, 1e-4f, row.what);
  }
}

TEST_F(AllyAI, TheChaseBecomesTheEscortInTheFrameItsRouteEnds) {
  ride->place({0, 0, 500});
  TVehicleAlly* ally = jeep(3);
  ally->setSplineFile(ally, "route_short.ixo");
  // The end of the route only writes the new mode number. The throw flag is still up after this
  // call; the next one notices the change and runs the escort's entry, which takes it down.
  think(ally);
  EXPECT_EQ(ally->m_iAIMode, 2);
  EXPECT_TRUE(ally->m_bThrowObj);
  think(ally);
  EXPECT_TRUE(ally->m_bAIModeJustChange);
  EXPECT_EQ(ally->m_vecTargetOffset, (Vec3{0, 0, -27.5f})) << "the escort's entry";
  EXPECT_FALSE(ally->m_bThrowObj);
}

TEST_F(AllyAI, RidersOnlyMakesItsFourRidersAndNothingElse) {
  ride->place({0, 0, 0});
  TVehicleAlly* ally = jeep(4, {0, 10, -100});
  ally->m_vecVelocity = {0, 0, 5};
  frame(30);
  // The log was emptied in SetUp, so exactly four lines after 30 frames also mean that no rider is
  // made twice.
  std::vector<std::string> texts = logTexts();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], "new_ObjAiAM(0, 0)");
  EXPECT_EQ(texts[1], "new_ObjAiAM(1, 0)");
  EXPECT_EQ(texts[2], "new_ObjAiAM(1, 1)");
  EXPECT_EQ(texts[3], "new_ObjAiAM(1, 2)");
  const std::vector<TObjSound*> voices = soundsBeside(ally);
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_STREQ(voices[0]->m_szFile, "SRN_019.osq");
  EXPECT_EQ(voices[0]->m_core.m_iAttachOwnerID, ally->m_aiRiderID[4]);
  EXPECT_FALSE(ally->m_bTireFire);
  EXPECT_EQ(riders(ally), 4);
  // Each frame moves the jeep by twice its velocity times the step, 2 x 5 / 60, so 30 frames carry
  // it 5 ahead, to z -95.
  EXPECT_NEAR(ally->m_mtxPos.m[2][3], -100.0f + 30 * 2 * 5 * kStep, 1e-3f) << "it rolls on";
}

TEST_F(AllyAI, CourseOutOffersTheCameraEarlyAndStopsForGoodAtTheRouteEnd) {
  ride->place({0, 0, 0});
  TVehicleAlly* ally = jeep(5, {0, 10, 0});
  // Taken down by hand, so that finding it up at the end shows that the mode raised it.
  ally->m_bTireFire = false;
  ally->setSplineFile(ally, "route.ixo");
  int ended = -1;
  for (int i = 0; i < 1200 && ended < 0; ++i) {
    // Emptied before each frame, so the count after it is the frame's own: one inside the window
    // from 0.8 to 3 seconds, none outside.
    cameraTargets();
    frame();
    const f32 t = ally->m_fAIModeTime;
    EXPECT_EQ(cameraTargets(), t > 0.8f && t < 3.0f ? 1 : 0) << "frame " << i;
    if (ally->isSplineEnd()) ended = i;
  }
  ASSERT_GE(ended, 0) << "the route is run to its end";
  EXPECT_TRUE(ally->m_bTireFire);
  EXPECT_EQ(riders(ally), 4);
  for (int i = 0; i < 30; ++i) {
    frame();
    // A new velocity is given before every call, since a stop made only once at the route's end
    // would pass a single check.
    ally->m_vecVelocity = {3, 0, 4};
    think(ally);
    EXPECT_EQ(ally->m_vecVelocity, Vec3::zero);
    EXPECT_EQ(ally->m_iCamTargetPriority, 0);
  }
}

TEST_F(AllyAI, TheEscapeRunsAheadStopsReportsAndEndsTheJeep) {
  // A yaw other than zero, so that a mix-up of world and vehicle axes shows in the positions.
  const f32 yaw = 0.5f;
  ride->place({0, 0, 0}, yaw);
  Mat34 frame0;
  TVehicleAlly::getVehicleFrame(&frame0);
  TVehicleAlly* ally = jeep(6, {0, 0, 0});
  const Vec3 start = acpCameraMath::transformPoint(frame0, {-120, 40, -120});
  // The jeep takes the vehicle's orientation from here; the lines below replace only the
  // translation with the start point, 120 aside, 40 up and 120 behind.
  ally->m_mtxPos = frame0;
  ally->m_mtxPos.m[0][3] = start.x;
  ally->m_mtxPos.m[1][3] = start.y;
  ally->m_mtxPos.m[2][3] = start.z;
  const std::vector<f32> r = draws(1);
  think(ally);
  // The entry call already moves on to sub-mode 1, having set the target offset and made the
  // riders.
  EXPECT_EQ(ally->m_iAIModeSub, 1);
  EXPECT_EQ(ally->m_vecTargetOffset, (Vec3{120, 0, r[0] * 10 - 5 + 200}));
  EXPECT_EQ(riders(ally), 4);
  const std::vector<TObjSound*> voices = soundsBeside(ally);
  ASSERT_EQ(voices.size(), 2u);
  EXPECT_STREQ(voices[1]->m_szFile, "BRM_010.osq");

  // Sub-mode 1: straight toward the target turned by the vehicle's yaw.
  const Vec3 offset = ally->m_vecTargetOffset;
  // Read back from the vehicle because its yaw is stored in steps of 1/65536 turn. A yaw wrong by
  // one step, about 0.0001 radians, would shift a target some 230 away by about 0.02, more than
  // the tolerance allows.
  const f32 turn = static_cast<f32>(ride->vehicle.m_angle.y) * 2 * kPi / 65536;  // the binary angle's yaw
  const Vec3 target = {std::cos(turn) * offset.x + std::sin(turn) * offset.z, 0,
                       -std::sin(turn) * offset.x + std::cos(turn) * offset.z};
  const Vec3 before = positionOf(ally->m_mtxPos);
  think(ally);
  expectNear(ally->m_vecTarget, target, 1e-3f);
  const Vec3 after = positionOf(ally->m_mtxPos);
  // The jeep covers a fixed 2.5 on the level in each call, whatever the distance left.
  EXPECT_NEAR(std::hypot(after.x - before.x, after.z - before.z), 2.5f, 1e-4f);
  EXPECT_EQ(ally->m_iTargetGet, 0);
  EXPECT_EQ(ally->m_iAIModeSub, 1);

  // It leaves sub-mode 1 within 15 of the target, ahead of rel.z -80, or
  // after 8 s.
  struct Leave {
    const char* what;
    Vec3 rel;
    int thinks;
  };
  // A count of 1 means that the condition holds in the first call. 0 means that neither place
  // condition is met and the loop runs until the time is up, about 480 calls, well under the cap
  // of 1000.
  const Leave leaves[] = {
      {"within 15", {offset.x - 10, 0, offset.z}, 1},
      {"rel.z above -80", {-300, 0, -79}, 1},
      {"far and behind: the time", {-300, 0, -300}, 0},
  };
  for (const Leave& l : leaves) {
    // Passing through sub-mode 2 makes the return to 1 a change, which starts its time at zero
    // again for each row.
    ally->m_iAIModeSub = 2;
    think(ally);
    ally->m_iAIModeSub = 1;
    // Raised by hand, so that finding it down afterwards shows that leaving the sub-mode cleared
    // it.
    ally->m_bThrowObj = true;
    int n = 0;
    do {
      // Put back before every call. At 2.5 a call the jeep of the last row would otherwise come
      // past rel.z -80 long before 8 seconds are over.
      ally->m_mtxPos = frame0;
      const Vec3 p = acpCameraMath::transformPoint(frame0, l.rel);
      ally->m_mtxPos.m[0][3] = p.x;
      ally->m_mtxPos.m[1][3] = p.y;
      ally->m_mtxPos.m[2][3] = p.z;
      think(ally);
      ++n;
    } while (ally->m_iAIModeSub == 1 && n < 1000);
    if (l.thinks > 0) {
      EXPECT_EQ(n, l.thinks) << l.what;
    } else {
      EXPECT_GT(ally->m_fAIModeSubTime, 8.0f) << l.what;
      EXPECT_LE(ally->m_fAIModeSubTime, 8.0f + kStep) << l.what;
    }
    EXPECT_EQ(ally->m_iAIModeSub, 2) << l.what;
    EXPECT_FALSE(ally->m_bThrowObj) << l.what;
  }

  // Sub-mode 2: stopped, then the report after a quarter second.
  ally->m_vecVelocity = {5, 1, 5};
  think(ally);
  think(ally);
  // Only the level part is stopped; the upward 1 stays.
  EXPECT_EQ(ally->m_vecVelocity, (Vec3{0, 1, 0}));
  f32 reportedAt = -1;
  for (int i = 0; i < 60 && reportedAt < 0; ++i) {
    // Asked before the call, so the time noted is that of the call which made the report.
    if (TVehicleAlly::sIsEscSt1Boss()) reportedAt = ally->m_fAIModeSubTime;
    think(ally);
  }
  EXPECT_GT(reportedAt, 0.25f);
  EXPECT_LE(reportedAt, 0.25f + kStep);
  EXPECT_TRUE(TVehicleAlly::getAdvance(TVehicleAlly::eADVANCE_0));

  TVehicleAlly::setAIModeSub(3);
  // Sub-mode 3 ends the jeep within this frame, and the static pointer to it is cleared. `ally`
  // must not be used from here on.
  frame();
  EXPECT_EQ(TVehicleAlly::m_pVehicleAlly, nullptr);
}

TEST_F(AllyAI, SwitchDrivingSteersThrottlesBrakesAndJumpsByTheHeldBits) {
  TVehicleAlly* ally = jeep(1);
  _sInterface::__sDevInfo* port = _sInterface::getPortInfo(1);
  // Gets the mode's entry out of the way, so that each row below measures an ordinary frame.
  think(ally);
  EXPECT_FALSE(ally->m_bTireFire);
  constexpr f32 kSteer = 0.052359883f * 0.3f;
  constexpr f32 kThrottle = 0.013333334f;
  struct Row {
    const char* what;
    u32 bits;
    f32 steer, throttle;  // before
    Vec3 velocity;        // before
    f32 steerAfter, throttleAfter;
    Vec3 velocityAfter;
  };
  // Limits cut the step short: 0.94 plus about 0.0157 would be 0.9557 and stays at 0.9424779. A
  // brake without throttle first drops a forward throttle to 0 and then takes one step into
  // reverse, so 1 becomes -0.0133. It also keeps 0.95 of the level velocity, 10 to 9.5 and 20 to
  // 19, except in fast reverse. Stop clears x and z, jump sets y to 30, and the two can act
  // together.
  const Row rows[] = {
      {"left", 0x4, 0.1f, 0, {0, 0, 0}, 0.1f + kSteer, 0, {0, 0, 0}},
      {"right", 0x8, 0.1f, 0, {0, 0, 0}, 0.1f - kSteer, 0, {0, 0, 0}},
      {"both: left wins", 0xC, 0.1f, 0, {0, 0, 0}, 0.1f + kSteer, 0, {0, 0, 0}},
      {"left at the limit", 0x4, 0.94f, 0, {0, 0, 0}, 0.9424779f, 0, {0, 0, 0}},
      {"right at the limit", 0x8, -0.94f, 0, {0, 0, 0}, -0.9424779f, 0, {0, 0, 0}},
      {"no steering bit", 0, 0.5f, 0, {0, 0, 0}, 0, 0, {0, 0, 0}},
      {"throttle", 0x1, 0, 1, {0, 0, 0}, 0, 1 + kThrottle, {0, 0, 0}},
      {"throttle capped", 0x1, 0, 5, {0, 0, 0}, 0, 5, {0, 0, 0}},
      {"throttle released", 0, 0, 2, {0, 0, 0}, 0, 0, {0, 0, 0}},
      {"brake with the throttle held", 0x3, 0, 1, {10, 3, 20}, 0, 1 + kThrottle, {9.5f, 3, 19}},
      {"brake alone: the throttle drops, then reverse", 0x2, 0, 1, {10, 3, 20}, 0, -kThrottle, {9.5f, 3, 19}},
      {"brake at rest: reverse", 0x2, 0, 0, {10, 3, 20}, 0, -kThrottle, {9.5f, 3, 19}},
      {"reversing", 0x2, 0, -0.3f, {10, 3, 20}, 0, -0.3f - kThrottle, {9.5f, 3, 19}},
      {"reversing fast: no slowing", 0x2, 0, -0.6f, {10, 3, 20}, 0, -0.6f - kThrottle, {10, 3, 20}},
      {"reverse released", 0, 0, -0.6f, {10, 3, 20}, 0, 0, {10, 3, 20}},
      {"stop", 0x40000, 0, 0, {10, 3, 20}, 0, 0, {0, 0, 0}},
      {"jump", 0x100000, 0, 0, {10, 3, 20}, 0, 0, {10, 30, 20}},
      {"stop and jump", 0x140000, 0, 0, {10, 3, 20}, 0, 0, {0, 30, 0}},
  };
  for (const Row& row : rows) {
    port->status = row.bits;
    // Every value the mode carries from call to call is set again, so the rows do not depend on
    // their order.
    ally->m_fSteer = row.steer;
    ally->m_fThrottle = row.throttle;
    ally->m_vecVelocity = row.velocity;
    // The forward speed of 10 is what the drag below is worked out from; its square is the 100.0f
    // there.
    ally->m_vecVelocityLocal = {0, 0, 10};
    think(ally);
    EXPECT_NEAR(ally->m_fSteer, row.steerAfter, 1e-6f) << row.what;
    EXPECT_NEAR(ally->m_fThrottle, row.throttleAfter, 1e-6f) << row.what;
    expectNear(ally->m_vecVelocity, row.velocityAfter, 1e-5f, row.what);
    const f32 drag = 0.5f * ally->m_fDragCoef * ally->m_fAirDensity * ally->m_fFrontArea * 100.0f;
    // The force uses the throttle after the call, so the pedal is read before the force is made.
    EXPECT_NEAR(ally->m_vecForce.z, (row.throttleAfter * ally->m_fEnginePower - drag) / ally->m_fMass, 1e-3f)
        << row.what;
  }
  // The port is shared by whatever reads it, so no held bit may be left for a later test.
  port->status = 0;
}

TEST_F(AllyAI, TheMachineGunSoundsEveryCallAndFlashesEveryFewFrames) {
  TVehicleAlly* ally = jeep(0);
  audiotest::RequestLogScope requests;
  // The layout's number picks this flash out among the slots; a negative one would mean that the
  // layout is not loaded, and nothing could be counted.
  const int data = g_pFenwirth->getDataNo("ny_machinegun01.fnr", 0);
  ASSERT_GE(data, 0);
  auto flashes = [&] {
    std::vector<int> slots;
    for (int i = 0; i < vrbFenwirth::kSlotNum; ++i) {
      if (g_pFenwirth->m_slot[i].iState != 0 && g_pFenwirth->m_slot[i].iDataNo == data) slots.push_back(i);
    }
    return slots;
  };
  std::vector<int> flashFrames;
  size_t seen = 0;
  for (int i = 0; i < 120; ++i) {
    // Taken before the shot, because the log keeps growing: the check below asks for exactly one
    // cue more.
    const size_t cues = requests.of("vrbAudio_request_add_base").size();
    ally->m_mtxPos = placed({5, 100, 7}, 0.3f);  // off the ground, held still
    ally->directionShot({100, 0, 200});
    frame();
    const auto made = requests.of("vrbAudio_request_add_base");
    ASSERT_EQ(made.size(), cues + 1) << "call " << i;
    EXPECT_EQ(made.back().id, 0xFF3300u);
    const std::vector<int> slots = flashes();
    // A new flash is noticed by the number of busy slots having grown since the last call; the one
    // with the highest slot index is then looked at.
    if (slots.size() > seen) {
      flashFrames.push_back(i);
      const vrbFenwirth::SSlot& slot = g_pFenwirth->m_slot[slots.back()];
      expectNear(slot.vPos, {5, 125, 7}, 1e-5f, "the muzzle");
      // The muzzle lies 25 above the jeep, but the direction is taken from the jeep's own
      // position: (100, 0, 200) less (5, 100, 7) is (95, -100, 193). From the muzzle, y would be
      // -125.
      expectNear(slot.vDir, {95, -100, 193}, 1e-4f, "toward the target");
      EXPECT_FALSE(slot.bKeep);
    }
    seen = slots.size();
  }
  // With gaps of at most 13 frames, 120 frames hold at least ten flashes: 0, 13 and so on up to
  // 117.
  ASSERT_GE(flashFrames.size(), 10u);
  EXPECT_EQ(flashFrames[0], 0);
  for (size_t i = 1; i < flashFrames.size(); ++i) {
    const int gap = flashFrames[i] - flashFrames[i - 1];
    EXPECT_GE(gap, 9);
    EXPECT_LE(gap, 13);
  }
}

TEST_F(AllyAI, CargoIsThrownOnlyWhileAllowedWithTheLastFramesMotion) {
  TVehicleAlly* ally = jeep(0, {0, 0, 0});
  // Moved by (1, 0, 2) over the last frame and yawed a quarter turn; the
  // sphere made, or null.
  auto throwOnce = [&] {
    ally->m_mtxPosOld = placed({-1, 0, -2});
    ally->m_mtxPos = placed({0, 0, 0}, kPi / 2);
    // Emptied before the throw, so that a sphere found in the log is this throw's, not an earlier
    // one or one the test made itself.
    g_standInLog.clear();
    ally->GimmickThrowObj();
    const SStandInCall* made = g_standInLog.find("TObjSphere");
    return made != nullptr ? static_cast<TObjSphere*>(const_cast<void*>(made->pObject)) : nullptr;
  };
  struct Row {
    const char* what;
    bool flag;
    int live;
    bool thrown;
  };
  const Row rows[] = {{"allowed", true, 0, true},
                      {"one sphere lives", true, 1, true},
                      {"two live", true, 2, false},
                      {"throw flag cleared", false, 0, false}};
  for (const Row& row : rows) {
    std::vector<TObjSphere*> live;
    // Spheres made here count as living ones just as thrown cargo does. They are ended through
    // setTerminate() and the next frame, not deleted.
    for (int i = 0; i < row.live; ++i) live.push_back(new TObjSphere("ny_water.efo", 5, TObjSphere::SHADE_NONE));
    ally->m_bThrowObj = row.flag;
    TObjSphere* made = throwOnce();
    EXPECT_EQ(made != nullptr, row.thrown) << row.what;
    if (made != nullptr) live.push_back(made);
    for (TObjSphere* s : live) s->setTerminate(true);
    frame();
    // The limit is on the number alive, so a sphere left over would spoil the next row.
    ASSERT_EQ(TObjSphere::s_iCount, 0);
  }
  // One throw in full, against the seeded draws.
  ally->m_bThrowObj = true;
  for (u32 seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    ov::_sRandom::initRandMT(seed);
    // The model comes from one integer draw, taken before the seven floats; another order would
    // shift all the values. The result runs from 1 to 4, and both 1 and 3 give the bucket.
    const u32 k = (ov::_sRandom::getRandMT_U32() & 0xFFFF) % 4 + 1;
    std::vector<f32> r;
    for (int i = 0; i < 7; ++i) r.push_back(ov::_sRandom::getRandMT_F32());
    ov::_sRandom::initRandMT(seed);
    TObjSphere* cargo = throwOnce();
    ASSERT_NE(cargo, nullptr);
    const char* model = k == 2 ? "ny_manbag.efo" : k == 4 ? "ny_water.efo" : "ny_pbucket.efo";
    EXPECT_EQ(g_standInLog.find("TObjSphere")->text, std::string("TObjSphere(") + model + ", 5, 1)");
    // The posture is yawed a quarter turn: local (a, 10, b) is (b, 10, -a).
    expectNear(positionOf(cargo->m_Core.m_matWorld), {r[1] * 10, 10, -(r[0] - 0.5f)}, 1e-5f, "placed");
    // The level part is the last frame's movement, (1, 0, 2), times 19.5; the upward part is drawn
    // between 30 and 40.
    expectNear(cargo->m_Core.m_vVelocity, {1 * 19.5f, r[2] * 10 + 30, 2 * 19.5f}, 1e-4f, "thrown");
    expectNear(cargo->m_Core.m_vAngVelocity, {r[3] * 20 - 10, r[4] * 20 - 10, r[5] * 20 - 10}, 1e-5f, "spun");
    // The draw spreads the value by 0.1 to either side of 0.8.
    EXPECT_NEAR(cargo->m_Core.m_fRestitution, r[6] * 0.2f - 0.1f + 0.8f, 1e-6f);
    EXPECT_EQ(cargo->m_Core.m_fMass, 0.1f);
    EXPECT_EQ(cargo->m_Core.m_fFriction, 0.9f);
    EXPECT_EQ(cargo->m_Core.m_iCollisionMode, 2);
    EXPECT_EQ(cargo->m_fAliveTime, 3.0f);
    // Registered with the separation terminal under its own id.
    ASSERT_NE(TVrbObjModulePhysicsCoreTerminal::s_pPhysicsCoreTerminal, nullptr);
    const TVrbObjModulePhysicsCoreTerminal::_sCell* cell =
        TVrbObjModulePhysicsCoreTerminal::s_pPhysicsCoreTerminal->m_pCellHead;
    ASSERT_NE(cell, nullptr);
    // The cargo just made is expected in the head cell, so a new registration goes to the front of
    // the list.
    EXPECT_EQ(cell->m_pCore, &cargo->m_Core);
    EXPECT_EQ(cell->m_iTaskID, cargo->m_iID);
    // Ended before the next seed; with two spheres alive the third throw would be refused.
    cargo->setTerminate(true);
    frame();
  }
}

TEST_F(AllyAI, WithoutARideVehicleTheModesKeepOnlyWhatDoesNotNeedIt) {
  ride.reset();
  {
    TVehicleAlly* ally = jeep(2, {10, 0, 20});
    think(ally);
    // The second call shows that nothing builds up either: the jeep is not pulled, driven or shown
    // to the camera.
    think(ally);
    EXPECT_EQ(positionOf(ally->m_mtxPos), (Vec3{10, 0, 20}));
    EXPECT_EQ(ally->m_vecForce, Vec3::zero);
    EXPECT_EQ(cameraTargets(), 0);
    EXPECT_EQ(ally->m_iTargetGet, 0);
  }
  {
    TVehicleAlly* ally = jeep(6, {10, 0, 20});
    think(ally);
    think(ally);
    EXPECT_EQ(riders(ally), 4);
    // The riders are made by the entry, which does not need the ride vehicle. The step to sub-mode
    // 1, which with a ride vehicle comes in the same call, does not happen.
    EXPECT_EQ(ally->m_iAIModeSub, 0);
    EXPECT_EQ(positionOf(ally->m_mtxPos), (Vec3{10, 0, 20}));
  }
  for (int mode : {3, 5}) {
    SCOPED_TRACE(mode);
    TVehicleAlly* ally = jeep(mode, {10, 0, 20});
    ally->setSplineFile(ally, "route_short.ixo");  // finished at once
    think(ally);
    EXPECT_EQ(riders(ally), mode == 3 ? 2 : 4);
    ally->m_fSteer = 0.3f;
    ally->m_vecVelocity = {0, 0, 7};
    // The side speed of 2 gives the side damping checked below, -8 x 2 = -16.
    ally->m_vecVelocityLocal = {2, 0, 7};
    cameraTargets();
    int offered = 0;
    // 200 calls are over 3 seconds, so the camera window of mode 5 is seen to open and to close
    // again.
    for (int i = 0; i < 200; ++i) {
      const Vec3 x = column(ally->m_mtxPos, 0);
      think(ally);
      EXPECT_NEAR(ally->m_vecForce.x, -16.0f, 1e-5f) << "side damping";
      const f32 turned =
          std::atan2(-column(ally->m_mtxPos, 0).z, column(ally->m_mtxPos, 0).x) - std::atan2(-x.z, x.x);
      // 0.05 radians a call add up to 10 over the loop, more than a full turn, and atan2 jumps by
      // 2 pi on the way. The remainder takes that jump out.
      EXPECT_NEAR(std::remainder(turned, 2 * kPi), 0.3f * 10 / 60, 1e-4f) << "the yaw by the last steering";
      const f32 t = ally->m_fAIModeTime;
      offered += (mode == 3 ? t > 1.0f : t > 0.8f && t < 3.0f) ? 1 : 0;
    }
    // The targets are taken once after the whole loop, so this compares the sum over all the
    // calls.
    EXPECT_EQ(cameraTargets(), offered);
    EXPECT_GT(offered, 0);
    EXPECT_EQ(ally->m_iAIMode, mode) << "no route end";
    EXPECT_EQ(ally->m_vecVelocity, (Vec3{0, 0, 7})) << "no stop, no brake";
    EXPECT_EQ(ally->m_fSplineFrame, 0.0f) << "no route progress";
    if (mode == 3) {
      EXPECT_GE(ally->m_iAIModeSub, 2) << "the sub-mode steps on";
      EXPECT_NE(rider(ally, 4), nullptr);
    }
  }
}

// The ram on the simulated ride board, so that the seat swing is seen.
class AllyRam : public cbordtest::CbordTest {
 protected:
  static void SetUpTestSuite() { allytest::startSuiteScene(); }
  static void TearDownTestSuite() { allytest::stopSuiteScene(); }
  void SetUp() override {
    // The base makes the simulated board before the coin, the world and the seat manager are set
    // up; TearDown takes them down in the opposite order around the world and leaves the two
    // global pointers null.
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
};

TEST_F(AllyRam, TheRamIsArmedBesideTheRideVehicleStrikesCloseAndRecoilsFar) {
  audiotest::RequestLogScope requests;
  TVehicleAlly* ally = AllyWorld::make();
  ally->m_vecGravity = Vec3::zero;
  // A frame in sub-mode 0 first, so that the switch to 2 is a change with an entry of its own.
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
    // The call begins with the angular acceleration cleared, so its sign tells what this call did:
    // above zero is a strike, below zero a recoil. The sound count has to rise in just those two
    // cases.
    const f32 kick = ally->m_vecAngAccel.z;
    EXPECT_EQ(requests.of("test_request_osq").size(), sounds + (kick != 0 ? 1 : 0));
    return Seen{ally->m_bRamArmed, kick > 0, kick < 0};
  };
  at(-200, 0);  // the entry frame
  struct Step {
    f32 x, z;
    bool armed, struck, recoiled;
  };
  // The order of the steps matters, as the armed state is carried from one to the next. A strike
  // or a recoil uses it up, so the same place a step later does nothing until the jeep has been in
  // the arming band again.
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
  // Remembers which slots are busy, since the earlier strikes may still have layouts running; only
  // slots filled by this strike are counted below.
  for (const vrbFenwirth::SSlot& slot : g_pFenwirth->m_slot) before.push_back(slot.iState != 0);
  // Ends any swing left from the steps above, so the vibration found afterwards belongs to this
  // strike.
  g_pSeatManager->stopVib(-1);
  const std::vector<f32> r = draws(3);
  ally->m_mtxPos = placed({-20, 0, 10});
  ally->m_vecTargetOffset = {-20, 0, 10};  // on the target: no pull moves the jeep
  think(ally);
  EXPECT_EQ(ally->m_vecAngAccel.z, 120.0f);
  // The push is between 2100 and 2400 toward -x, away from the ride vehicle, as the jeep is on its
  // -x side.
  EXPECT_NEAR(ally->m_vecForce.x, (r[0] * 5 + 5 + 30) * -60.0f, 1e-2f);
  EXPECT_EQ(ally->m_vecTargetOffset, (Vec3{-55 - (r[1] * 5 + 10), 0, 40}));
  // The time is set back to between -1 and -0.5, so the sub-mode's clock has to run up to zero
  // again after a strike.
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
    // The sparks sit halfway between the jeep at (-20, 0, 10) and the ride vehicle at the origin,
    // raised by 1, and point from there to the origin.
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
  // 200 aside is outside the arming band, so no strike sets the sub-mode's time back while the
  // rider's act is waited for.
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
    // Put back before every frame, because the mode pulls the jeep toward its target and would
    // bring it into the arming band.
    ally->m_mtxPos = placed({-200, 0, 0});
    world->frame();
    // The time noted is the rider's own, not the sub-mode's: the advance waits for 2 seconds of
    // his act.
    if (ally->m_bAdvance) raisedAt = lead->m_fAIModeTime;
  }
  // The rider steps after the jeep: the jeep saw its time of the frame
  // before.
  EXPECT_NEAR(raisedAt - kStep, 2.0f + 0.5f * kStep, 0.5f * kStep);
}

}  // namespace

}  // namespace vehicle_ally_ai_test
