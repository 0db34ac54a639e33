// The plant boss's whole fight in the enemy arena, as a course plays it:
// the boss made by a kind-24 wave of the enemy set-up, the stage script's
// kind-24 commands sent a chosen number of frames after the boss released
// the ride, a story scene that plays for a while first, and scripted
// shooters in front of the boss that shoot each sight set of its parts,
// each seed and the drum can after a delay, or let a set time out.
//
//   PlantFight::SetUp ...                     (a TEST_F of a suite on PlantFight)
//   plan.timesOut = [](const SightSet& s) { return s.kind == 25 && s.set == 0; };
//   spawn();
//   while (!over() && frameNo < kFightFrames) fightStep();
//
// Shots go through the arena's shot line (BossRig::shootLine): a query of
// the live collision manager from the camera at the origin through the
// target. The fight is seeded (the cabinet fixture seeds the draws), so a
// plan plays the same fight every run. Header only.
#pragma once

#include <bit>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/task/IdManager.h"
#include "game/enemy/EnemySetup.h"
#include "game/enemy/SpeciesStandIn.h"
#include "game/enemy/plant/EnemyPlantSeed.h"
#include "game/enemy/tests/PlantFixture.h"
#include "game/layout/FNScene.h"
#include "game/object/props/ObjOsoDrumcan.h"
#include "game/player/SightBase.h"
#include "game/player/Vehicle.h"
#include "game/stage/EventModule.h"
#include "game/stage/StageManager.h"
#include "game/stage/StageRatio.h"
#include "platform/arcade/game/AirManager.h"
#include "platform/arcade/game/SeatManager.h"

namespace enemytest {

class PlantFight : public PlantRig {
 protected:
  // A part's sight set as the shooters meet it: the part's kind (25 arm A,
  // 26 arm B, 27 and 28 the flowers; 0 the drum can), its slot, which of
  // its sets this is (0 first), and the boss's phase and bout when it
  // showed.
  struct SightSet {
    int kind, slot, set, phase, bout;
  };
  // What the shooters do: shoot every open sight of a set this many frames
  // after it showed, unless the set times out; seeds are shot this many
  // frames into their flight (-1: never).
  struct Plan {
    int delay = 20;
    float power = 10.0f;  // a shot's power: a sight takes its life / power hits
    std::function<bool(const SightSet&)> timesOut = [](const SightSet&) { return false; };
    int seedDelay = 10;
    // The stalk is shot once by this player while the script is at this
    // step (-1: never).
    int stalkStep = -1;
    int stalkShooter = 0;
  };
  // The stage script's side: a command this many frames after the first
  // and the second release of the ride.
  static constexpr int kCommandAfterRelease = 40;
  // The story scene plays for this many frames after the boss is made.
  static constexpr int kSceneFrames = 90;
  static constexpr int kFightFrames = 12000;

  void SetUp() override {
    PlantRig::SetUp();
    // Kind 24 is the real boss here, not the tests' species.
    vrbSetSpeciesMaker(nullptr);
    stage = std::make_unique<VRBStageManager>();
    ratio = new VRBStageRatio;
    vehicle.m_mtxWorld = ov::_sSerial::_sMatrix34::unit;
    g_pVehicle = &vehicle;
    scene.m_bIdle = false;
    g_pFNScene = &scene;
    new_VRBEnemySetup();
    g_pSeatManager->m_pCallLog = &seat;
    g_pAirManager->m_pCallLog = &air;
  }
  void TearDown() override {
    g_pSeatManager->m_pCallLog = nullptr;
    g_pAirManager->m_pCallLog = nullptr;
    delete_VRBEnemySetup();
    g_pFNScene = nullptr;
    g_pVehicle = nullptr;
    PlantRig::TearDown();
    stage.reset();
  }

  static void fire(VRBEventModule* event, const std::vector<int>& words) {
    for (int n = 0; n < 8; ++n) event->p[n] = n < static_cast<int>(words.size()) ? words[n] : 0;
    event->command = VRBEventModule::COMMAND_FIRE;
  }
  // The stage event of the course's boss row: one enemy of kind 24, 50 in
  // front of the vehicle.
  void spawn() {
    fire(g_pEnemySetup->m_pEvent, {24, 1, 0, 0, 0, 0, std::bit_cast<int>(-50.0f), 0});
    fightStep();
  }
  // The stage script's command record for the boss.
  void command() {
    fire(g_pEnemySetup->m_pEventCom0, {24, 0, 0, 0, 0, 0, 0, 0});
    ++commands;
  }

  TEnemyBossPlant* boss() const { return enemy_boss_plant; }
  bool over() const { return boss() != nullptr && boss()->step == 40; }

  // One frame of the fight: the shooters' turn, the stage script's (its
  // release seen and a command due), the frame.
  void fightStep() {
    if (shotTurn) shooterTurn();
    shotTurn = !shotTurn;
    stageTurn();
    fightFrame();
    ++frameNo;
    if (frameNo == kSceneFrames) scene.m_bIdle = true;
  }

  // The frame itself (a benchmark times it).
  virtual void fightFrame() { step(); }

  std::unique_ptr<VRBStageManager> stage;
  VRBStageRatio* ratio = nullptr;  // a task of the arena's manager
  acpVehicle vehicle;
  vrbFNScene scene;
  vrbRideCallLog seat, air;
  Plan plan;
  int frameNo = 0;
  int commands = 0;
  // The releases of the ride: the boss's phase and step when each was seen.
  std::vector<std::pair<int, int>> releases;
  std::vector<SightSet> timedOut, shot;
  int seedsShot = 0;

 private:
  struct Seen {
    const void* sight = nullptr;
    int sets = 0;
    int shown = 0;  // the frame the current set showed
    SightSet set{};
  };

  static bool open(const VRBSightBase::SSight& s) { return s.on && s.life > 0; }

  // A part's current set: new when its sight module changed.
  Seen& track(const void* owner, const void* sight, int kind, int slot) {
    Seen& seen = parts[owner];
    if (sight != seen.sight && sight != nullptr) {
      const TEnemyBossPlant* b = boss();
      seen.set = {kind, slot, seen.sets++, b != nullptr ? b->phase : -1, b != nullptr ? b->battle2p_round : -1};
      seen.shown = frameNo;
      if (plan.timesOut(seen.set)) timedOut.push_back(seen.set);
    }
    seen.sight = sight;
    return seen;
  }
  // Shoots the set's open sights when due; true when it shot.
  bool shootSet(Seen& seen, VRBSightBase& sight) {
    if (plan.timesOut(seen.set) || frameNo - seen.shown < plan.delay) return false;
    bool any = false;
    for (int i = 0; i < sight.sightNum; ++i) {
      if (!open(sight.sights[i])) continue;
      shootLine(sight.sights[i].pos * 2.0f, {0, 0, 0}, plan.power, 0);
      any = true;
      break;
    }
    if (any && (shot.empty() || shot.back().kind != seen.set.kind || shot.back().slot != seen.set.slot ||
                shot.back().set != seen.set.set)) {
      shot.push_back(seen.set);
    }
    return any;
  }
  void shooterTurn() {
    TEnemyBossPlant* b = boss();
    if (b == nullptr) return;
    auto part = [&](const ChildWork& w, int kind, int slot) {
      auto* p = static_cast<TEnemyPlantPart*>(w.part);
      if (p == nullptr) return;
      Seen& seen = track(p, p->sight, kind, slot);
      if (p->sight != nullptr) shootSet(seen, *p->sight);
    };
    for (int i = 0; i < TEnemyBossPlant::kArmACount; ++i) part(b->child_arm_a[i], 25, i);
    for (int i = 0; i < TEnemyBossPlant::kArmBCount; ++i) part(b->child_arm_b[i], 26, i);
    part(b->child_flower_l[0], 27, 0);
    part(b->child_flower_s[0], 28, 0);
    if (TObjOsoDrumcan* can = b->drumcan()) {
      VRBSightTimeModule* sight = can->blastSight();
      Seen& seen = track(can, sight, 0, 0);
      // The arena's bank has no collision data for the drum: a due shot is
      // handed to its collision module as the gun's query reports a hit.
      if (sight != nullptr && !plan.timesOut(seen.set) && frameNo - seen.shown >= plan.delay &&
          !can->m_Collision.m_bHit) {
        can->m_Collision.m_bHit = true;
        can->m_Collision.m_fPower = kShotPower;
        can->m_Collision.m_iPlayer = 1;
        if (shot.empty() || shot.back().kind != 0 || shot.back().set != seen.set.set) shot.push_back(seen.set);
      }
    }
    if (b->step == plan.stalkStep && !stalkShot) {
      stalkShot = true;
      const ov::_sSerial::_sMatrix34* m = b->so().getNodeWorldMatrix("j_pelvis");
      const int hit = m != nullptr ? shootLine({m->m[0][3] * 2, m->m[1][3] * 2, m->m[2][3] * 2}, {0, 0, 0}, plan.power,
                                               plan.stalkShooter)
                                   : 0;
      // The fixture's stalk boxes are small and the arms stand before
      // them: a shot that met nothing is booked on the stalk's collision
      // module as the gun's query books its shooter.
      if (hit == 0 && b->modules.m_pCollisionModule != nullptr) {
        b->modules.m_pCollisionModule->m_iPlayer = plan.stalkShooter;
      }
    }
    if (SeedManager* m = SeedManager::my; m != nullptr && plan.seedDelay >= 0 && m->seeds != nullptr) {
      for (int i = 0; i < m->count; ++i) {
        TEnemySeed* s = m->seeds[i];
        if (s == nullptr || s->mode != TEnemySeed::MODE_FLIGHT || s->mode_frames < plan.seedDelay) continue;
        if (shootLine(s->position * 2.0f, {0, 0, 0}, kShotPower, 1) != 0) ++seedsShot;
      }
    }
  }
  // The course's script: each release of the ride is taken (the reply word
  // back to idle, as the stage manager reads it), and the first two are
  // followed by a command for the boss.
  void stageTurn() {
    VRBEventModule* event = g_pStageManager != nullptr ? g_pStageManager->m_pEventStageManager : nullptr;
    if (event != nullptr && event->reply == VRBEventModule::REPLY_RELEASE) {
      event->reply = VRBEventModule::IDLE;
      releases.emplace_back(boss() != nullptr ? boss()->phase : -1, boss() != nullptr ? boss()->step : -1);
      if (releases.size() <= 2) commandAt = frameNo + kCommandAfterRelease;
    }
    if (frameNo == commandAt) command();
  }

  std::map<const void*, Seen> parts;
  int commandAt = -1;
  bool shotTurn = true;
  bool stalkShot = false;
};

}  // namespace enemytest
