// A whole ride on the fixture course (tools/dataset/FixtureCourse.h), in the
// program's main loop on the data set the build wrote, driven by the
// scripted panel and watched between frames (InProcessHarness.h), with a
// wave of the reference species that stops the ride until it is shot. One
// program run holds the whole flow and the ride's picture, kept as
// "fixture_ride.png" in the build folder, to keep CI time short.
#include "tools/tests/InProcessHarness.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/collision/CollisionGrid.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/EnemyModules.h"
#include "game/enemy/EnemySOModule.h"
#include "game/enemy/EnemySetup.h"
#include "game/layout/Fenwirth.h"
#include "game/object/ArrangeObject.h"
#include "game/player/AutoCamera.h"
#include "game/player/BulletMark.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/Shader.h"
#include "game/stage/StageArea.h"
#include "game/stage/StageManager.h"
#include "tools/dataset/FixtureCourse.h"

namespace vrride_fixture_ride_test {

namespace {

using namespace vrridetest;
namespace fx = dataset::fixture;

// What the watcher saw of the ride.
struct Ride {
  int gameFrame = -1, playFrame = -1, backFrame = -1;
  std::vector<std::string> areas;  // the current area's part name, once per change
  int centreOffFrames = 0;         // game frames whose grid centre was off the eye
  float centreOff = 0.0f;
  bool recoil = false, airGun = false;
  int mostMarks = 0;
  bool markOnWall = false;
  int fordSprays = 0;  // frames by spray: the water's hit layout running in the first area's ford
  std::vector<int> kinds;  // the vehicle's kinds, once per change
  bool held = false;       // the vehicle stood while on its course
  int p2Frame = -1;
  float lifeAfterDamage = -1.0f;
  int waitFrame = -1;
  int countBeforeCut = -1, countAfterCut = -1;
  int statusAfterCut = -1;
  int continuedFrame = -1;
  int secondWaitFrame = -1;
  int managersRenewed = 0;
  int markFrame = -1;
  std::vector<int> p2Statuses;  // once per change
  bool homePitch = false;       // the camera's home angle from its event
  bool waterWaves = false;      // the shader's water waves from their event
  bool engineLoop = false;      // the engine loop from its event
  // The wave of samples.
  int waveFrame = -1, waveDeadFrame = -1, movedAfterWave = -1;
  int mostSamples = 0;
  bool watchHeld = false;      // the watch ran while the wave lived
  bool watchEnded = false;     // and ended after it
  float firstOff = -1.0f, settledOff = -1.0f;  // the wave's middle off the camera's axis, in degrees
  float standDistance = -1.0f, deadDistance = -1.0f;  // where the vehicle stood, and when the wave was gone
  std::map<const VRBEnemyBase*, int> killedBy;  // dead samples, by the player who shot last
  std::vector<float> hurtBy[2];                 // each dead sample's damage by each player
  int firstKillFrame = -1;
  int autoFrom = -1;                   // both players played by the auto-player from
  bool autoFired[2] = {false, false};  // and their triggers while the wave lived
  // Pictures of single frames at a sample's projected centre: the frame
  // after a hit (reddish pixels) and the frame its task ended after the
  // fade (pixels of its colours, tinted or not, left there).
  int tintFrame = -1, tintRed = -1;
  int fadedFrame = -1, fadedColour = -1;
  int reports = 0, reportsByKiller = 0;  // kills, and kills that raised their killer's score
  s32 lastScore[2] = {0, 0};             // the players' scores after the last frame
  int firstKiller = -1;                  // the player of the first kill
  s32 scoreBefore = -1, scoreAfter = -1; // that player's score round it
  s32 shown = -1;                        // that player's score after the wave, x 100
  std::string scoreText;                 // and its HUD text then
  // The scenery of the second area: the kinds seen standing and the most
  // at once.
  std::vector<int> sceneryKinds;
  int mostScenery = 0;
};

// The sample's magenta, and the same under the hit's red filter colour (its
// blue and green halved: red well above both, blue still above green, which
// the players' red and green reticles are not).
bool magenta(const uint8_t* p) { return p[0] > p[1] + 15 && p[2] > p[1] + 15 && std::abs(p[0] - p[2]) < 10; }
bool reddish(const uint8_t* p) { return p[0] > p[1] + 25 && p[0] > p[2] + 12 && p[2] > p[1] + 5; }
bool sampleColour(const uint8_t* p) { return magenta(p) || reddish(p); }

// Pixels that hold within 8 of a world point's projection through the game
// camera, in a picture of the window, the game view (rows from the top); -1
// when the point is not in front of the camera or off the view.
int nearProjection(const std::vector<uint8_t>& picture, unsigned width, unsigned height,
                   const ov::_sSerial::_sVector3d& at, bool (*holds)(const uint8_t*)) {
  ov::_sSerial::_sVector3d p;
  VRBEnemyBase::getProjectXYZ(&p, &at, -1, nullptr);
  const int cx = static_cast<int>(std::lround(p.x)), cy = static_cast<int>(std::lround(p.y));
  if (p.z <= 0.0f || cx < 8 || cy < 8 || cx + 8 >= static_cast<int>(width) || cy + 8 >= static_cast<int>(height)) {
    return -1;
  }
  int n = 0;
  for (int y = cy - 8; y <= cy + 8; ++y) {
    for (int x = cx - 8; x <= cx + 8; ++x) n += holds(&picture[(static_cast<size_t>(y) * width + x) * 4]);
  }
  return n;
}

// The live samples of the wave.
std::vector<VRBEnemyBase*> samples() {
  std::vector<VRBEnemyBase*> out;
  std::vector<VRBEnemyBase*>* all = gEnemyManager_getEnemyBasePtr();
  if (all == nullptr) return out;
  for (VRBEnemyBase* e : *all) {
    if (e != nullptr && e->getKind() == fx::kSampleKind) out.push_back(e);
  }
  return out;
}

TEST_F(ProgramInProcess, TheFixtureCourseIsRiddenWithBothPlayersShotsOnTheWallAWaveAndTheContinueFlow) {
  m_dir.write("root/var/tmp/seatini", {});
  copyDataSet();
  constexpr unsigned kWidth = 2048, kHeight = 768;
  constexpr int kWaveShown = 2;    // frames for the wave to be drawn
  constexpr int kWaveSettle = 30;  // frames for the camera to turn to the wave
  auto scenario = [&] {
    Watcher watcher(vrbGetProgramCabinet(), s_server->display());
    Ride ride;
    std::vector<uint8_t> picture;
    const void* lastManager = nullptr;
    float lastDistance = -1.0f;
    int waterHit = -1;  // the water's hit layout's data number
    std::map<const VRBEnemyBase*, ov::_sSerial::_sVector3d> lastCentre;  // dead samples of the last frame
    watcher.onFrame = [&](Watcher& w) {
      if (w.frames == 1) {
        g_pBackup->setEEPROM_operation_type_ticket(false);  // coin operation
        VRBStageManager::setStageDataTbl(1, dataset::fixtureCourse());
        ConsoleLines::keep();
      }
      // The course's own view and timing from the stage's first frame.
      refuseRequestedScene();
      if (g_pCollisionManager != lastManager) {
        if (lastManager != nullptr && g_pCollisionManager != nullptr) ++ride.managersRenewed;
        lastManager = g_pCollisionManager;
      }
      if (ride.gameFrame < 0 && pLoopManager->checkMode("game")) ride.gameFrame = w.frames;
      if (ride.gameFrame < 0 || ride.backFrame > 0) {
        if (ride.gameFrame > 0 && w.frames == ride.backFrame + 30) w.closeWindow();
        if (w.frames == 30000) w.closeWindow();  // fail-safe
        return;
      }
      if (ride.backFrame < 0 && pLoopManager->checkMode("adv")) {
        ride.backFrame = w.frames;
        return;
      }
      // Every frame drawn from the game's start to the last picture: the
      // wave's tint, its picture and a fade (the wave comes more than
      // kPictureLead frames into the game).
      if (picture.empty() || ride.fadedFrame < 0 || ride.waveDeadFrame < 0) drawNextFrame();
      acpPlayer* p1 = g_pPlayer1;
      acpPlayer* p2 = g_pPlayer2;
      // The course: its areas, the vehicle's kinds and its stand, the
      // grid's centre on the eye.
      if (g_pStageManager != nullptr && g_pStageManager->m_pNowArea != nullptr) {
        const char* part = g_pStageManager->m_pNowArea->partName;
        if (ride.areas.empty() || ride.areas.back() != part) ride.areas.emplace_back(part);
      }
      if (g_pVehicle != nullptr) {
        const acpVehicle& v = *g_pVehicle;
        if (ride.kinds.empty() || ride.kinds.back() != v.m_iKind) ride.kinds.push_back(v.m_iKind);
        if (v.m_fDistance > 0.0f && v.m_fDistance == lastDistance && v.m_iHold > 0) ride.held = true;
        lastDistance = v.m_fDistance;
        const auto& c = VRBCollisionManagerBase::s_vecCenter;
        const float off = std::hypot(c.x - v.m_vEyePos.x, c.z - v.m_vEyePos.z);
        if (g_pCollisionManager != nullptr && v.m_fDistance > 0.0f && off > 0.01f) {
          ++ride.centreOffFrames;
          ride.centreOff = std::max(ride.centreOff, off);
        }
      }
      // The scenery on its bones, as the arranged-object manager holds it.
      if (const VRBArrangeObjectManager* m = g_pArrangeObjectManager) {
        int standing = 0;
        for (const VRBArrangeObjectBase* head : m->m_pSlotHead) {
          for (const VRBArrangeObjectBase* o = head; o != nullptr; o = o->m_pNext) {
            ++standing;
            if (std::find(ride.sceneryKinds.begin(), ride.sceneryKinds.end(), o->m_iKind) == ride.sceneryKinds.end()) {
              ride.sceneryKinds.push_back(o->m_iKind);
            }
          }
        }
        ride.mostScenery = std::max(ride.mostScenery, standing);
      }
      // The events of the other receivers.
      if (g_pAutoCamera != nullptr &&
          std::fabs(g_pAutoCamera->m_fHomePitch - fx::kHomePitch * 3.14159265f / 180.0f) < 1e-4f) {
        ride.homePitch = true;
      }
      const f32* waves = getWaterWavePreset(fx::kWaterPreset);
      if (g_pShader != nullptr && waves != nullptr && g_pShader->m_fWaterWaveSpeed[0] == waves[0] &&
          g_pShader->m_fWaterWaveSpeed[3] == waves[3]) {
        ride.waterWaves = true;
      }
      if (g_pVehicle != nullptr && g_pVehicle->m_iLoopIndex == 1) ride.engineLoop = true;
      // The trigger's recoil, to the game's output byte and the ride
      // board's gun air.
      if ((g_uJvsOutput & 0x08) != 0) ride.recoil = true;
      if (g_pCbord != nullptr && (g_pCbord->m_uAirFlags & CBORD_AIR_GUN_1) != 0) ride.airGun = true;
      // Marks on the first area's walls (the first area lies at the
      // world's origin).
      if (g_pBulletMarkManager != nullptr) {
        ride.mostMarks = std::max(ride.mostMarks, g_pBulletMarkManager->m_iDataNum);
        for (auto* m = g_pBulletMarkManager->m_pFirst; m != nullptr; m = m->m_pNext) {
          const float x = m->m_mtxWorld.m[0][3];
          if (m->m_bModelValid && std::fabs(std::fabs(x) - fx::kWallX) < 1.0f) ride.markOnWall = true;
        }
      }
      // Shots that miss the wave land in the first area's ford about it:
      // the water's hit layout runs where they landed.
      if (g_pFenwirth != nullptr && ride.areas.size() == 1) {
        if (waterHit < 0) waterHit = g_pFenwirth->getDataNo("ny_hit_water01.fnr", 0);
        for (const vrbFenwirth::SSlot& s : g_pFenwirth->m_slot) {
          if (s.iState == vrbFenwirth::STATE_RUNNING && s.pTrunk != nullptr && s.iDataNo > 0 && s.iDataNo == waterHit &&
              s.vPos.z > fx::kWaterFrom && s.vPos.z < fx::kFordTo) {
            ++ride.fordSprays;
          }
        }
      }
      // The wave: the samples alive, the watch holding the script, the
      // camera turning toward them, and who shot each one down.
      const std::vector<VRBEnemyBase*> wave = samples();
      int alive = 0;
      auto grab = [&] { return vrtest::WindowManager(s_server->display()).grab(ov::g_hWin, kWidth, kHeight); };
      for (VRBEnemyBase* e : wave) {
        if (e->isAlive()) {
          ++alive;
          // Its flash counted down twice since the hit: the first step set
          // the tint, and the window shows the packets of the frame before.
          if (ride.tintFrame < 0 && e->m_bModel && e->m_pModules != nullptr &&
              e->m_pModules->m_SOModule.m_iDamageFlash == VRBEnemySOModule::kDamageFlashFrames - 2) {
            const int red = nearProjection(grab(), kWidth, kHeight, e->getCenterPos(), reddish);
            if (red >= 0) {
              ride.tintFrame = w.frames;
              ride.tintRed = red;
            }
          }
        } else if (ride.killedBy.count(e) == 0 && e->m_pModules != nullptr) {
          const VRBEnemyScoreModule& score = e->m_pModules->m_ScoreModule;
          if (ride.firstKillFrame < 0) ride.firstKillFrame = w.frames;
          ride.killedBy[e] = score.m_iLastPlayer;
          for (int p : {0, 1}) ride.hurtBy[p].push_back(score.m_fDamage[p]);
          // The kill's report to the score manager: the killer's score rose
          // in the frame it fell.
          ++ride.reports;
          const int k = score.m_iLastPlayer;
          acpPlayer* killer = k == 0 ? p1 : k == 1 ? p2 : nullptr;
          if (killer != nullptr && killer->score > ride.lastScore[k]) ++ride.reportsByKiller;
          if (ride.firstKiller < 0 && killer != nullptr) {
            ride.firstKiller = k;
            ride.scoreBefore = ride.lastScore[k];
            ride.scoreAfter = killer->score;
          }
        }
      }
      for (int k : {0, 1}) {
        const acpPlayer* p = k == 0 ? p1 : p2;
        ride.lastScore[k] = p != nullptr ? p->score : 0;
      }
      // The HUD's score a moment after the wave: (score + carried) x 100.
      const acpPlayer* first = ride.firstKiller == 0 ? p1 : ride.firstKiller == 1 ? p2 : nullptr;
      if (ride.waveDeadFrame > 0 && w.frames == ride.waveDeadFrame + 2 && first != nullptr) {
        ride.shown = (first->score + first->carriedScore) * 100;
        ride.scoreText = first->scoreText;
      }
      // A dead sample's task ended after its fade: the frame shows what is
      // behind where it stood.
      for (const auto& [e, centre] : lastCentre) {
        if (ride.fadedFrame >= 0 || std::find(wave.begin(), wave.end(), e) != wave.end()) continue;
        ride.fadedFrame = w.frames;
        ride.fadedColour = nearProjection(grab(), kWidth, kHeight, centre, sampleColour);
      }
      lastCentre.clear();
      for (VRBEnemyBase* e : wave) {
        if (!e->isAlive()) lastCentre[e] = e->getCenterPos();
      }
      ride.mostSamples = std::max(ride.mostSamples, alive);
      const float distance = g_pVehicle != nullptr ? g_pVehicle->m_fDistance : -1.0f;
      if (ride.waveFrame < 0 && alive == fx::kWave) ride.waveFrame = w.frames;
      // The camera turns toward the wave's middle: its angle off the game
      // camera's axis.
      const acpCamera* camera = VRBEnemyBase::getCamera(-1);
      if (ride.waveFrame > 0 && alive == fx::kWave && camera != nullptr &&
          (w.frames == ride.waveFrame || w.frames == ride.waveFrame + kWaveSettle)) {
        ov::_sSerial::_sVector3d middle{0, 0, 0};
        for (VRBEnemyBase* e : wave) middle += e->getCenterPos() / static_cast<float>(fx::kWave);
        const auto& m = camera->mtxView.m;
        const float v[3] = {m[0][0] * middle.x + m[0][1] * middle.y + m[0][2] * middle.z + m[0][3],
                            m[1][0] * middle.x + m[1][1] * middle.y + m[1][2] * middle.z + m[1][3],
                            m[2][0] * middle.x + m[2][1] * middle.y + m[2][2] * middle.z + m[2][3]};
        const float off = std::atan2(std::hypot(v[0], v[1]), -v[2]) * 180.0f / 3.14159265f;
        (w.frames == ride.waveFrame ? ride.firstOff : ride.settledOff) = off;
        if (w.frames > ride.waveFrame) ride.standDistance = distance;
      }
      if (ride.waveFrame > 0 && ride.waveDeadFrame < 0 && alive == 0) {
        ride.waveDeadFrame = w.frames;
        ride.deadDistance = distance;
      }
      if (ride.waveDeadFrame > 0 && ride.movedAfterWave < 0 && distance > ride.deadDistance + 1.0f) {
        ride.movedAfterWave = w.frames;
      }
      if (g_pEnemySetup != nullptr && g_pEnemySetup->m_pEventWatch != nullptr) {
        const bool watching = g_pEnemySetup->m_pEventWatch->ownerState == 2;
        if (alive > 0 && watching) ride.watchHeld = true;
        if (ride.watchHeld && ride.waveDeadFrame > 0 && !watching) ride.watchEnded = true;
      }
      // Once the camera has settled on the wave, both players go to the
      // attract demo's auto-player, which aims at the samples' projections
      // and fires without input; back to the panel after the wave. The
      // fail-safe: a wave that never dies ends the run.
      if (ride.autoFrom < 0 && ride.waveFrame > 0 && w.frames >= ride.waveFrame + kWaveSettle) {
        g_ctxDebug.m_bAutoPlay1P = g_ctxDebug.m_bAutoPlay2P = true;
        ride.autoFrom = w.frames;
      }
      for (int i : {0, 1}) {
        const acpPlayer* p = i == 0 ? p1 : p2;
        if (ride.autoFrom > 0 && alive > 0 && p != nullptr && p->trigger != 0) ride.autoFired[i] = true;
      }
      if (ride.waveDeadFrame > 0) g_ctxDebug.m_bAutoPlay1P = g_ctxDebug.m_bAutoPlay2P = false;
      if (ride.waveFrame > 0 && ride.waveDeadFrame < 0 && w.frames > ride.waveFrame + 3000) w.closeWindow();
      // The picture: both players in, back in the jeep on the first area,
      // player 1 firing at the wall, the whole wave in view for a while.
      if (picture.empty() && ride.areas.size() == 1 && g_pVehicle != nullptr &&
          g_pVehicle->m_iKind == acpVehicle::KIND_JEEP && p2 != nullptr && p2->isInPlay() &&
          g_pBulletMarkManager != nullptr && g_pBulletMarkManager->m_iDataNum > 0 && alive == fx::kWave &&
          w.frames >= ride.waveFrame + kWaveShown) {
        vrtest::WindowManager wm(s_server->display());
        picture = wm.grab(ov::g_hWin, kWidth, kHeight);
        vrtest::writePng(std::string(VR_PICTURE_DIR) + "/fixture_ride.png", kWidth, kHeight, picture);
      }
      if (ride.playFrame < 0 && p1 != nullptr && p1->isInPlay()) ride.playFrame = w.frames;
      if (ride.p2Frame < 0 && p2 != nullptr && p2->isInPlay()) ride.p2Frame = w.frames;
      if (p2 != nullptr && (ride.p2Statuses.empty() || ride.p2Statuses.back() != p2->status)) {
        ride.p2Statuses.push_back(p2->status);
      }
      // Both areas ridden and player 2 in: the debug damage empties the
      // shared life.
      if (ride.lifeAfterDamage < 0.0f && ride.p2Frame > 0 && ride.areas.size() >= 2) {
        g_ctxDebug.m_fDebugDamage = 1000.0f;
        dbgDamagePlayerRik(nullptr);
        ride.lifeAfterDamage = acpPlayer::s_fLife;
      }
      if (p1 == nullptr) return;
      if (ride.waitFrame < 0 && p1->status == acpPlayer::STATUS_CONTINUE) ride.waitFrame = w.frames;
      // The script presses player 1's trigger 20 frames into the wait: it
      // cuts the countdown and continues nothing.
      if (ride.waitFrame > 0 && w.frames == ride.waitFrame + 19) ride.countBeforeCut = p1->continueCount;
      if (ride.waitFrame > 0 && w.frames == ride.waitFrame + 22) {
        ride.countAfterCut = p1->continueCount;
        ride.statusAfterCut = p1->status;
        // The start request the coin handler's automatic-play draw raises.
        p1->setStartReq();
      }
      if (ride.waitFrame > 0 && ride.continuedFrame < 0 && w.frames > ride.waitFrame + 22 && p1->isInPlay()) {
        ride.continuedFrame = w.frames;
        dbgDamagePlayerRik(nullptr);  // again: no credit is left to continue
      }
      if (ride.continuedFrame > 0 && ride.secondWaitFrame < 0 && p1->status == acpPlayer::STATUS_CONTINUE) {
        ride.secondWaitFrame = w.frames;
      }
    };
    // A coin for the game; player 1 aims at the left wall and joins with
    // the trigger; a coin in the game and player 2 joins; player 1 fires at
    // the wall until the auto-player takes over for the wave.
    std::string script = "at 80 tap coin2\nat 100 aim 1 0.08 0.55\n";
    for (int f = 200; f <= 2000; f += 60) script += "at " + std::to_string(f) + " tap start1\n";
    script +=
        "on request 12 +30 tap trigger1\non request 12 +35 tap coin2\non request 12 +45 tap start2\n"
        "on request 12 +50 tap trigger2\n"
        "on request 12 +60 press trigger1\non request 12 +900 release trigger1\n";
    runProgram({}, script.c_str(), watcher, {{"VUD_DIR", m_dir.file("work").c_str()}, kDrawAsked});
    ConsoleLines::stop();
    expect(ride.gameFrame > 0, "the game started");
    expect(ride.areas.size() >= 2 && ride.areas[0] == "fixture_a" && ride.areas[1] == "fixture_b",
           "both fixture areas ridden, " + std::to_string(ride.areas.size()) + " area changes");
    expect(ride.centreOffFrames == 0,
           "the grid's centre on the eye: off in " + std::to_string(ride.centreOffFrames) + " frames by up to " +
               std::to_string(ride.centreOff));
    expect(ride.held, "the vehicle held by its event");
    const std::vector<int> kinds = {acpVehicle::KIND_JEEP, acpVehicle::KIND_WALK, acpVehicle::KIND_JEEP};
    expect(std::search(ride.kinds.begin(), ride.kinds.end(), kinds.begin(), kinds.end()) != ride.kinds.end(),
           "jeep, walk and jeep again: " + listed(ride.kinds));
    expect(ride.homePitch && ride.waterWaves && ride.engineLoop,
           std::string("the camera's home angle, the water waves and the engine loop from their events: ") +
               (ride.homePitch ? "" : "no angle ") + (ride.waterWaves ? "" : "no waves ") +
               (ride.engineLoop ? "" : "no engine"));
    expect(ride.recoil && ride.airGun, "the trigger's recoil bit and the ride board's gun air");
    // The wave: it stood in the vehicle's way, held the script by its
    // watch, drew the camera, fell to both players' auto-player, which aims
    // at where the samples are seen, and the watch let the vehicle drive on.
    expect(ride.mostSamples == fx::kWave, "the wave's samples alive at once: " + std::to_string(ride.mostSamples));
    expect(ride.standDistance >= fx::kWaveAt && ride.standDistance < fx::kWaveAt + 10.0f &&
               ride.deadDistance == ride.standDistance,
           "the vehicle stood for the wave at " + std::to_string(ride.standDistance) + ", " +
               std::to_string(ride.deadDistance));
    expect(ride.firstOff > 3.0f && ride.settledOff < ride.firstOff * 0.7f,
           "the camera turned toward the wave: its middle " + std::to_string(ride.firstOff) + " -> " +
               std::to_string(ride.settledOff) + " degrees off the camera's axis");
    int byPlayer[2] = {0, 0};
    for (const auto& [e, player] : ride.killedBy) {
      if (player == 0 || player == 1) ++byPlayer[player];
    }
    expect(static_cast<int>(ride.killedBy.size()) == fx::kWave && byPlayer[0] + byPlayer[1] == fx::kWave &&
               ride.autoFrom > 0 && ride.firstKillFrame > ride.autoFrom,
           "the wave shot down by the auto-player: " + std::to_string(byPlayer[0]) + " by player 1, " +
               std::to_string(byPlayer[1]) + " by player 2, of " + std::to_string(ride.killedBy.size()) +
               ", the first in frame " + std::to_string(ride.firstKillFrame) + ", auto-play from " +
               std::to_string(ride.autoFrom));
    expect(ride.autoFired[0] && ride.autoFired[1], "both players' auto-player fired at the wave without input");
    for (int p : {0, 1}) {
      bool hurt = false;
      for (float d : ride.hurtBy[p]) hurt = hurt || d > 0.0f;
      expect(hurt, "player " + std::to_string(p + 1) + "'s auto-player shots hit a sample");
    }
    expect(ride.tintFrame > ride.waveFrame && ride.tintRed >= 20,
           "a hit sample drawn red in the frame after the hit: frame " + std::to_string(ride.tintFrame) + ", " +
               std::to_string(ride.tintRed) + " reddish pixels at its centre");
    expect(ride.fadedFrame > ride.waveFrame && ride.fadedColour == 0,
           "the background where a sample stood once it faded: " + std::to_string(ride.fadedColour) +
               " pixels of its colours in frame " + std::to_string(ride.fadedFrame));
    expect(ride.reports == fx::kWave && ride.reportsByKiller == fx::kWave,
           "each kill raised its killer's score: " + std::to_string(ride.reportsByKiller) + " of " +
               std::to_string(ride.reports));
    expect(ride.scoreAfter > ride.scoreBefore && ride.scoreBefore >= 0,
           "the first killer's score rose with its kill: player " + std::to_string(ride.firstKiller + 1) + ", " +
               std::to_string(ride.scoreBefore) + " -> " + std::to_string(ride.scoreAfter));
    std::string shown;
    for (char c : ride.scoreText) {
      if (c != ' ' && c != ',') shown += c;
    }
    expect(ride.shown > 0 && shown == std::to_string(ride.shown),
           "the first killer's HUD shows its score: \"" + ride.scoreText + "\" for " + std::to_string(ride.shown));
    expect(ride.watchHeld && ride.watchEnded && ride.waveDeadFrame > 0 && ride.movedAfterWave >= ride.waveDeadFrame,
           "the watch held the ride until the wave died and let it drive on: frames " +
               std::to_string(ride.waveFrame) + ", " + std::to_string(ride.waveDeadFrame) + ", " +
               std::to_string(ride.movedAfterWave));
    expect(ride.mostMarks > 0 && ride.markOnWall, "marks on the wall: " + std::to_string(ride.mostMarks));
    expect(ride.fordSprays > 0, "the water's spray where shots landed in the first area's ford");
    // Player 2's join waits for player 1's gun to be up: both may come into
    // play in one frame.
    expect(ride.p2Frame >= ride.playFrame && ride.playFrame > 0,
           "player 2 joined after player 1: statuses " + listed(ride.p2Statuses));
    expect(ride.lifeAfterDamage == 0.0f, "the shared life emptied by the damage callback");
    expect(ride.countAfterCut >= 0 && ride.countAfterCut < ride.countBeforeCut &&
               ride.statusAfterCut == acpPlayer::STATUS_CONTINUE,
           "the trigger cut the countdown " + std::to_string(ride.countBeforeCut) + " -> " +
               std::to_string(ride.countAfterCut) + " and player 1 still waits");
    expect(ride.continuedFrame > 0, "the start request continued player 1");
    expect(ride.secondWaitFrame > ride.continuedFrame, "the second emptied life waits again");
    expect(ride.backFrame > ride.secondWaitFrame, "the game over flow back to attract mode");
    // The picture, the view over the whole window: player 1's red arm in
    // its lower left, player 2's arm or gun in its lower right, nothing of
    // either in the lower middle but the jeep's hood; a dark bullet mark on
    // the light left wall round player 1's sight (the aim at 0.08, 0.55 of
    // the view), none on the right wall across from it; the wave ahead.
    expect(picture.size() == static_cast<size_t>(kWidth) * kHeight * 4, "the ride's picture grabbed");
    if (picture.size() == static_cast<size_t>(kWidth) * kHeight * 4) {
      using Pixel = const uint8_t*;
      auto count = [&](unsigned x0, unsigned y0, unsigned x1, unsigned y1, auto&& holds) {
        int n = 0;
        for (unsigned y = y0; y < y1; ++y) {
          for (unsigned x = x0; x < x1; ++x) n += holds(&picture[(static_cast<size_t>(y) * kWidth + x) * 4]);
        }
        return n;
      };
      auto red = [](Pixel p) { return p[0] > p[1] + 25 && p[0] > p[2] + 25; };
      auto ochre = [](Pixel p) { return p[0] > p[2] + 25 && p[1] > p[2] + 15 && p[0] >= p[1]; };
      // Player 2's arm is green, its gun blue; either shows as its weapon moves.
      auto blue = [](Pixel p) {
        return (p[2] > p[1] + 30 && p[2] > p[0] + 30) || (p[1] > p[0] + 30 && p[1] > p[2] + 30);
      };
      auto dark = [](Pixel p) { return std::max({p[0], p[1], p[2]}) < 45 && std::abs(p[0] - p[2]) < 12; };
      struct Probe {
        const char* what;
        unsigned x0, y0, x1, y1;
        bool (*holds)(Pixel);
        int least, most;
      } const probes[] = {
          {"player 1's arm, lower left", 300, 650, 800, 768, red, 1000, 1 << 30},
          {"player 2's arm or gun, lower right", 1350, 650, 1750, 768, blue, 1000, 1 << 30},
          {"no arm in the lower middle", 900, 600, 1300, 768, red, 0, 0},
          {"the jeep's hood in the lower middle", 900, 600, 1300, 768, ochre, 20000, 1 << 30},
          {"no arm or gun of player 2 in the lower middle", 900, 600, 1300, 768, blue, 0, 0},
          {"a mark round player 1's sight", 100, 360, 230, 480, dark, 3, 1 << 30},
          {"no mark on the right wall", 1818, 360, 1948, 480, dark, 0, 0},
      };
      for (const Probe& p : probes) {
        const int n = count(p.x0, p.y0, p.x1, p.y1, p.holds);
        expect(n >= p.least && n <= p.most, std::string(p.what) + ": " + std::to_string(n) + " pixels");
      }
      // The wave on the ground ahead: a patch of the samples' magenta for
      // each, apart from the others (columns of it, parted by empty ones).
      auto magenta = [](Pixel p) { return p[0] > p[1] + 15 && p[2] > p[1] + 15 && std::abs(p[0] - p[2]) < 10; };
      int patches = 0, gap = 1 << 30;
      for (unsigned x = 0; x < kWidth; ++x) {
        if (count(x, 300, x + 1, 600, magenta) >= 3) {
          patches += gap >= 10;
          gap = 0;
        } else {
          ++gap;
        }
      }
      expect(patches == fx::kWave, "the wave's samples drawn apart: " + std::to_string(patches) + " patches");
    }
    // The second area's scenery: built as the area came near, moved on
    // with it, and all of it deleted by the game's end (the continue flow
    // holds the vehicle at the area's start: the waves ride drives past
    // the plant).
    std::vector<int> seen = ride.sceneryKinds, expected;
    for (const fx::CourseScenery& s : fx::kScenery) expected.push_back(s.kind);
    std::sort(seen.begin(), seen.end());
    std::sort(expected.begin(), expected.end());
    const int built = VRBArrangeObjectManager::s_iBuiltNum, moved = VRBArrangeObjectManager::s_iMovedNum,
              deleted = VRBArrangeObjectManager::s_iDeletedNum;
    const int scenery = static_cast<int>(std::size(fx::kScenery));
    expect(seen == expected && ride.mostScenery == scenery,
           "the scenery stood on its bones: kinds " + listed(seen) + ", " + std::to_string(ride.mostScenery) +
               " at once");
    expect(built >= scenery && moved >= scenery && deleted == built && VRBArrangeObjectBase::s_iTotalNum == 0,
           "the scenery built, moved and deleted across the area changes: " + std::to_string(built) + ", " +
               std::to_string(moved) + ", " + std::to_string(deleted) + ", " +
               std::to_string(VRBArrangeObjectBase::s_iTotalNum) + " left");
    // Between games the collision world starts empty: nothing was left in
    // a grid that went.
    expect(ride.managersRenewed >= 1, "the collision managers made anew");
    expect(!ConsoleLines::say("links still in its cells"), "no link left in a destroyed grid");
    expectOrderlyEnd();
    finish();
  };
  EXPECT_EXIT(scenario(), testing::ExitedWithCode(0), kWholeRideLog)
      << "see CHECK FAILED above";
  // The play in the statistics.
  vrtest::ChildProcess nvram(VRNVRAM_PATH, {m_dir.file("nvram")}, {}, {});
  ASSERT_EQ(nvram.waitExit(600), 0) << nvram.errors();
  const std::string records = nvram.output();
  EXPECT_NE(records.find("statistics.games = 1\n"), std::string::npos) << records;
  EXPECT_EQ(records.find("statistics.total_play_time_s = 0\n"), std::string::npos) << records;
}

}  // namespace

}  // namespace vrride_fixture_ride_test
