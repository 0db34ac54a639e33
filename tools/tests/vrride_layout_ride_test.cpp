// A whole ride with the game's layouts, in the program's main loop on the
// data set the build wrote, driven by the scripted panel and watched between
// frames (InProcessHarness.h): stage 1's opening scene with its stage set and
// frame overlay, the HUD over the ride (the life gauge, player 1's score and reticle,
// a target sight's reticle where the game camera shows its point), a shot's
// impact on a wall, an action sequence started by the course with
// the trials' buttons pressed and the ride board's reactions to it, and the
// way back to attract mode. One program run; its HUD and scene frames
// are kept as "layout_ride_hud.png" and "layout_ride_scene.png" in the build
// folder.
#include "tools/tests/InProcessHarness.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/enemy/EnemyBase.h"
#include "game/layout/ActionSequence.h"
#include "game/layout/Fenwirth.h"
#include "game/player/SightBase.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/CameraMath.h"
#include "game/stage/EventModule.h"
#include "game/stage/StageArea.h"
#include "game/stage/StageManager.h"
#include "layout/kernel/FnkTrunk.h"
#include "tools/dataset/FixtureCourse.h"

namespace vrride_layout_ride_test {

namespace {

using namespace vrridetest;
namespace fx = dataset::fixture;

// The fixture course with one more record in its first area: action
// sequence 0 at a course frame after the jeep is back.
constexpr f32 kSequenceAt = fx::kLength - 40.0f;
constexpr s32 kStartSequence = 1;  // the receiver's start command

// A target sight over the ride, held at a point of the game camera's space
// right of and above its axis, so that it shows off the view's centre.
constexpr ov::_sSerial::_sVector3d kSightInCamera = {5.0f, 2.5f, -20.0f};
constexpr f32 kSightRadius = 2.0f;

struct CourseWithSequence {
  CourseWithSequence() {
    const _sm_stage_data_tbl* const* fixture = dataset::fixtureCourse();
    // Without the course's wave of samples: it holds the ride until it is
    // shot down, and this ride's guns aim at the wall only.
    const f32 waveFrom = fx::kWaveAt - fx::kSpeed / 216.0f * static_cast<f32>(fx::kWave);
    for (const SM_EVENT_DATA_TBL* e = fixture[0]->event; !e->isEnd(); ++e) {
      if (e->distance >= waveFrom && e->distance <= fx::kWaveAt) continue;
      events.push_back(*e);
    }
    events.push_back({SM_EVENT_DATA_TBL::KIND_ONCE,
                      SM_EVENT_DATA_TBL::KIND_ONCE,
                      kSequenceAt,
                      -1.0f,
                      "vrbActionSequence",
                      {0, 0, 0, 0, 0, 0, 0, 0},
                      kStartSequence});
    events.push_back(SM_EVENT_END);
    areaA = *fixture[0];
    areaB = *fixture[1];
    areaA.event = events.data();
    areaA.branch[0].next = &areaB;
    // Without the second area's breakables: the trials run on as the ride
    // reaches them, and their crash onto the ride shakes the seat the
    // trials' moves are read from.
    for (const SM_EVENT_DATA_TBL* e = fixture[1]->event; !e->isEnd(); ++e) {
      if (e->name != nullptr && std::strcmp(e->name, "vrbDirectionStage") == 0) continue;
      eventsB.push_back(*e);
    }
    eventsB.push_back(SM_EVENT_END);
    areaB.event = eventsB.data();
  }
  const _sm_stage_data_tbl* const* course() { return areas; }

  std::vector<SM_EVENT_DATA_TBL> events, eventsB;
  _sm_stage_data_tbl areaA{}, areaB{};
  const _sm_stage_data_tbl* areas[3] = {&areaA, &areaB, nullptr};
};

// What the watcher saw.
struct Ride {
  int gameFrame = -1, backFrame = -1;
  // The opening scene: its first and last playing frames, whether its
  // stage set stood and its frame overlay was up, the first frame the
  // vehicle moved on after it.
  int sceneFrom = -1, sceneTo = -1, openingScene = -1;
  bool stageSet = false, overlay = false;
  int resumedFrame = -1;
  float distanceAtSceneEnd = -1.0f;
  // The impact effects of the wall's material where shots landed.
  int wallImpacts = 0;
  // The action sequence: started, its trials' states, the grade, and what
  // reached the ride board while it ran.
  int sequenceFrom = -1, sequenceTo = -1;
  std::vector<int> runStates;  // once per change
  int result = -1;
  int rate = -1;
  std::vector<int> seatCodes;  // the command's seat byte, once per change
  std::vector<int> blowers;    // the command's blower bits, once per change
  int gradeTrunk = -1;         // the grade's result layout that ran (trunk)
  int damageFrame = -1;
};

TEST_F(ProgramInProcess, AGameOnTheFixtureCoursePlaysItsSceneHudImpactsAndActionSequence) {
  m_dir.write("root/var/tmp/seatini", {});
  copyDataSet();
  constexpr unsigned kWidth = 2048, kHeight = 768;
  constexpr size_t kSize = static_cast<size_t>(kWidth) * kHeight * 4;
  auto scenario = [&] {
    Watcher watcher(vrbGetProgramCabinet(), s_server->display());
    CourseWithSequence course;
    Ride ride;
    std::vector<uint8_t> hud, scene;
    int sceneFrames = 0;
    std::unique_ptr<VRBSightTimeModule> sight;
    ov::_sSerial::_sMatrix34 sightAt = ov::_sSerial::_sMatrix34::unit;
    ov::_sSerial::_sVector3d sightOnView{-1, -1, -1};  // where the HUD's picture should show it
    int metalFar = -1, metalNear = -1;
    watcher.onFrame = [&](Watcher& w) {
      if (w.frames == 1) {
        g_pBackup->setEEPROM_operation_type_ticket(false);  // coin operation
        VRBStageManager::setStageDataTbl(1, course.course());
        ConsoleLines::keep();
      }
      if (ride.gameFrame < 0 && pLoopManager->checkMode("game")) ride.gameFrame = w.frames;
      if (ride.gameFrame < 0 || ride.backFrame > 0) {
        if (ride.backFrame > 0 && w.frames == ride.backFrame + 30) w.closeWindow();
        if (w.frames == 20000) w.closeWindow();  // fail-safe
        return;
      }
      if (pLoopManager->checkMode("adv")) {
        ride.backFrame = w.frames;
        return;
      }
      // Every frame drawn from the game's start to the HUD's picture: the
      // scene's picture comes less than kPictureLead frames after the stage's
      // start, and the HUD's a second after the scene.
      if (hud.empty()) drawNextFrame();
      // The opening scene, queued by the game loop at the stage's start.
      const vrbFNScene* player = g_pFNScene;
      if (player != nullptr && player->m_iState == vrbFNScene::kStatePlaying && ride.sequenceFrom < 0) {
        if (ride.sceneFrom < 0) {
          ride.sceneFrom = w.frames;
          ride.openingScene = player->m_iSceneNo;
        }
        ride.sceneTo = w.frames;
        if (player->m_bModelSetUp && player->m_iModelSetCount > 0) ride.stageSet = true;
        if (player->m_bWakuDisp && g_iWakuID >= 0) ride.overlay = true;
        if (scene.empty() && ++sceneFrames == 60) {
          vrtest::WindowManager wm(s_server->display());
          scene = wm.grab(ov::g_hWin, kWidth, kHeight);
        }
      }
      const acpVehicle* vehicle = g_pVehicle;
      if (vehicle != nullptr && ride.sceneTo > 0 && ride.resumedFrame < 0 && player != nullptr && player->m_bIdle) {
        if (ride.distanceAtSceneEnd < 0.0f) ride.distanceAtSceneEnd = vehicle->m_fDistance;
        if (vehicle->m_fDistance > ride.distanceAtSceneEnd) ride.resumedFrame = w.frames;
      }
      // The wall's impacts: its material's effect started where the shot
      // landed, on the first area's left wall.
      if (g_pFenwirth != nullptr) {
        if (metalFar < 0) {
          metalFar = g_pFenwirth->getDataNo("ny_hit_metal01.fnr", 0);
          metalNear = g_pFenwirth->getDataNo("ny_hit_metaln01.fnr", 0);
        }
        for (const vrbFenwirth::SSlot& s : g_pFenwirth->m_slot) {
          if (s.iState != vrbFenwirth::STATE_RUNNING || s.pTrunk == nullptr || s.iDataNo <= 0) continue;
          if ((s.iDataNo == metalFar || s.iDataNo == metalNear) && std::fabs(std::fabs(s.vPos.x) - fx::kWallX) < 1.0f) {
            ++ride.wallImpacts;
          }
        }
      }
      // A target sight from half a second after play resumed, kept at its
      // point of the game camera's space, until the HUD is grabbed.
      const acpCamera* camera = VRBEnemyBase::getCamera(VRBSightBase::kGameCamera);
      if (ride.resumedFrame > 0 && w.frames == ride.resumedFrame + 30 && sight == nullptr && camera != nullptr) {
        sight = std::make_unique<VRBSightTimeModule>();
        sight->init(&sightAt, 100000, 0, 1, false, 0);
        sight->setRadius(kSightRadius);
        sight->setON();
      }
      if (sight != nullptr && camera != nullptr) {
        const ov::_sSerial::_sVector3d at = acpCameraMath::transformPoint(camera->m_mtxViewInv, kSightInCamera);
        sightAt.m[0][3] = at.x;
        sightAt.m[1][3] = at.y;
        sightAt.m[2][3] = at.z;
        sight->calc();
      }
      // The HUD's picture a second after play resumed.
      if (ride.resumedFrame > 0 && hud.empty() && w.frames == ride.resumedFrame + 60) {
        vrtest::WindowManager wm(s_server->display());
        hud = wm.grab(ov::g_hWin, kWidth, kHeight);
        if (sight != nullptr && camera != nullptr) {
          // The camera's own projection of its point to the game view, the
          // whole window (pixels from its top left).
          const ov::_sSerial::_sVector3d& c = kSightInCamera;
          f32 clip[4];
          for (int r = 0; r < 4; ++r) {
            const auto& row = camera->mtxProj.m[r];
            clip[r] = row[0] * c.x + row[1] * c.y + row[2] * c.z + row[3];
          }
          sightOnView = {(clip[0] / clip[3] + 1.0f) * kWidth / 2.0f, (1.0f - clip[1] / clip[3]) * kHeight / 2.0f,
                         clip[3]};
        }
        if (sight != nullptr) {
          sight->del();
          sight.reset();
        }
      }
      // The action sequence the course starts.
      const vrbActionSequence* sequence = g_pActionSequence;
      if (sequence != nullptr) {
        if (ride.sequenceFrom < 0 && sequence->m_iRunState != 0) ride.sequenceFrom = w.frames;
        if (ride.sequenceFrom > 0 && ride.sequenceTo < 0) {
          if (ride.runStates.empty() || ride.runStates.back() != sequence->m_iRunState) {
            ride.runStates.push_back(sequence->m_iRunState);
          }
          if (sequence->m_bReady && sequence->m_iRunState == 0) {
            ride.sequenceTo = w.frames;
            ride.result = sequence->getResult();
            ride.rate = sequence->m_iRate;
          }
          // The grade's result layout (trunk 34, 19 or 20 of the action layout).
          const int actions = g_pFenwirth != nullptr ? vrbActionSqBase::actionDataNo() : -1;
          for (int i = 0; actions > 0 && i < vrbFenwirth::kSlotNum; ++i) {
            const vrbFenwirth::SSlot& s = g_pFenwirth->m_slot[i];
            if (s.iState == vrbFenwirth::STATE_RUNNING && s.iDataNo == actions &&
                (s.iTrunkNo == 34 || s.iTrunkNo == 19 || s.iTrunkNo == 20)) {
              ride.gradeTrunk = s.iTrunkNo;
            }
          }
          if (g_pCbord != nullptr) {
            const int seat = g_pCbord->m_command.seat;
            const int blow =
                g_pCbord->m_command.air & (CBORD_AIR_FRONT_1 | CBORD_AIR_FRONT_2 | CBORD_AIR_REAR_1 | CBORD_AIR_REAR_2);
            if (ride.seatCodes.empty() || ride.seatCodes.back() != seat) ride.seatCodes.push_back(seat);
            if (ride.blowers.empty() || ride.blowers.back() != blow) ride.blowers.push_back(blow);
          }
        }
      }
      // After the sequence the riders' life runs out; with no credit the
      // game ends.
      if (ride.sequenceTo > 0 && ride.damageFrame < 0) {
        ride.damageFrame = w.frames;
        g_ctxDebug.m_fDebugDamage = 1000.0f;
        dbgDamagePlayerRik(nullptr);
      }
    };
    // A coin and START; player 1 joins with the trigger and shoots at the
    // left wall; every start button is tapped through the trials' windows,
    // and the trigger ends the continue wait.
    std::string script = "at 80 tap coin2\nat 100 aim 1 0.08 0.55\n";
    for (int f = 200; f <= 2000; f += 60) script += "at " + std::to_string(f) + " tap start1\n";
    script += inStage(30, "tap trigger1") + inStage(175, "press trigger1") + inStage(235, "release trigger1");
    // The trials' buttons: player 1's, player 2's, both, each tapped from
    // before its window opens until it closes (a press outside the window
    // is not read; the other player's button would fail the trial).
    struct Taps {
      int from, to;
      const char* buttons;
    } const taps[] = {{660, 790, "action1"}, {810, 960, "action2"}, {1000, 1140, "action1 action2"}};
    for (const Taps& t : taps) {
      for (int f = t.from; f <= t.to; f += 10) {
        script += inStage(f, std::string("press ") + t.buttons);
        script += inStage(f + 4, std::string("release ") + t.buttons);
      }
    }
    runProgram({}, script.c_str(), watcher, {{"VUD_DIR", m_dir.file("work").c_str()}, kDrawAsked});
    ConsoleLines::stop();
    expect(ride.gameFrame > 0, "the game started");
    // The opening scene played from the stage's start, with its stage set
    // and frame overlay, and the ride went on when it ended.
    expect(ride.openingScene == 4 && ride.sceneTo - ride.sceneFrom >= 60,
           "stage 1's opening scene played: scene " + std::to_string(ride.openingScene) + ", frames " +
               std::to_string(ride.sceneFrom) + " to " + std::to_string(ride.sceneTo));
    expect(ride.stageSet, "the scene's stage set stood on its anchors");
    expect(ride.overlay, "the scene's frame overlay was up");
    expect(ride.resumedFrame > ride.sceneTo, "the ride moved on after the scene");
    expect(ride.wallImpacts > 0, "the wall's impact effect where the shots landed");
    // Sequence 0: three button trials, each through lead-in, input and
    // result, all won; the grade's result layout shown; the seat's moves
    // for the won trials and a blower reached the ride board's command.
    const std::vector<int> states = {2, 3, 4, 2, 3, 4, 2, 3, 4, 0};
    expect(ride.sequenceFrom > ride.resumedFrame && ride.runStates == states,
           "the course's record ran action sequence 0 through its trials: " + listed(ride.runStates));
    expect(ride.result == 0 && ride.gradeTrunk == 34, "the pressed trials graded 0 (rate " + std::to_string(ride.rate) +
                                                          ") with its layout, trunk " +
                                                          std::to_string(ride.gradeTrunk));
    const std::vector<int> seats = {0x15, 0x25, 0x35, 0x25};
    std::vector<int> moves;
    std::copy_if(ride.seatCodes.begin(), ride.seatCodes.end(), std::back_inserter(moves), [](int c) { return c != 0; });
    expect(moves == seats, "the seat's moves in the ride board's command: " + listed(ride.seatCodes));
    expect(std::any_of(ride.blowers.begin(), ride.blowers.end(), [](int b) { return b != 0; }),
           "a blower in the ride board's command: " + listed(ride.blowers));
    expect(ride.backFrame > ride.sequenceTo && ride.sequenceTo > 0, "the game over flow back to attract mode");
    // The HUD over the ride: the shared life gauge's full yellow bar across
    // the top of the window's middle, and player 1's red reticle where the
    // gun aims (0.08, 0.55 of the view, the window).
    expect(hud.size() == kSize, "the HUD's frame grabbed");
    if (hud.size() == kSize) {
      vrtest::writePng(std::string(VR_PICTURE_DIR) + "/layout_ride_hud.png", kWidth, kHeight, hud);
      auto count = [&](unsigned x0, unsigned y0, unsigned x1, unsigned y1, auto&& holds) {
        int n = 0;
        for (unsigned y = y0; y < y1; ++y) {
          for (unsigned x = x0; x < x1; ++x) n += holds(&hud[(static_cast<size_t>(y) * kWidth + x) * 4]);
        }
        return n;
      };
      const int gauge =
          count(812, 34, 1212, 42, [](const uint8_t* p) { return p[0] > 200 && p[1] > 150 && p[2] < 80; });
      const int reticle =
          count(134, 392, 194, 452, [](const uint8_t* p) { return p[0] > 200 && p[1] < 80 && p[2] < 80; });
      const int beside =
          count(234, 392, 294, 452, [](const uint8_t* p) { return p[0] > 200 && p[1] < 80 && p[2] < 80; });
      expect(gauge > 2000, "the life gauge's bar: " + std::to_string(gauge) + " pixels");
      // Player 1's score, written by its text box in white in the box left
      // of the gauge (HUD x -500 to -300, y 300 to 324).
      const int score =
          count(524, 60, 724, 84, [](const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; });
      expect(score > 10, "player 1's score's glyphs: " + std::to_string(score) + " pixels");
      expect(reticle > 60 && beside == 0, "player 1's reticle at its aim: " + std::to_string(reticle) + " pixels, " +
                                              std::to_string(beside) + " beside it");
      // The target sight's light blue reticle where the game camera shows
      // its point, in the game view right of and above the centre, and none
      // a reticle's width to its left (the game's projections put it there
      // only when they read the game view's rectangle).
      const int sx = static_cast<int>(std::lround(sightOnView.x)), sy = static_cast<int>(std::lround(sightOnView.y));
      expect(sightOnView.z > 0.0f && sx > 1100 && sx < 1900 && sy > 60 && sy < 360,
             "the target sight's point on the game view: " + std::to_string(sx) + ", " + std::to_string(sy));
      if (sightOnView.z > 0.0f && sx > 1100 && sx < 1900 && sy > 60 && sy < 360) {
        auto lightBlue = [](const uint8_t* p) { return p[2] > 180 && p[0] < 90 && p[1] > 70 && p[1] < 200; };
        const auto box = [&](int x) {
          return count(static_cast<unsigned>(x - 30), static_cast<unsigned>(sy - 30), static_cast<unsigned>(x + 30),
                       static_cast<unsigned>(sy + 30), lightBlue);
        };
        const int atSight = box(sx), left = box(sx - 100);
        expect(atSight > 60 && left == 0, "the target sight's reticle at its point: " + std::to_string(atSight) +
                                              " pixels, " + std::to_string(left) + " left of it");
      }
    }
    expect(scene.size() == kSize, "a frame of the opening scene grabbed");
    if (scene.size() == kSize) {
      vrtest::writePng(std::string(VR_PICTURE_DIR) + "/layout_ride_scene.png", kWidth, kHeight, scene);
    }
    expectOrderlyEnd();
    finish();
  };
  EXPECT_EXIT(scenario(), testing::ExitedWithCode(0), kWholeRideLog)
      << "see CHECK FAILED above";
}

}  // namespace

}  // namespace vrride_layout_ride_test
