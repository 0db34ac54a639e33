// The enemy arena: the boss rig (BossFixture.h) stepping a fight frame by
// frame with a shooter in front of the boss, a trace of every frame and a
// check of what a destroyed enemy left behind.
//
//   ArenaRig::SetUp ...                       (a TEST_F of a suite on ArenaRig)
//   TArenaBoss* b = arenaBoss();
//   policy = Shooter::EVERY_SIGHT;            // or NEVER, BODY_ONLY
//   int n = runUntil([&] { return b->phases().getPhase() == 1; }, 600);
//
// Shots enter where a player's shot enters: a query of the live collision
// manager along the line from the camera (the origin) through the target,
// with the player's flags and power, so a sight's hit goes through the
// sight module and isLastDamageInSight tells it from a body shot. A sight
// is shot once it shows (its reticle is visible) and while it has life; a
// policy's shots come two frames apart (a hit handed over in one frame
// stays with the boss until its next frame).
//
// The trace keeps frame, phase, sub-phase, event id, count and successes,
// sequence, step, animation frame, life and live sights of the watched
// boss, the players' scores and what the test's probe (speciesProbe, e.g.
// over SpeciesProbe.h) says of the species' own fields, one row a frame; a
// failing test prints its last 20 rows.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/task/IdManager.h"
#include "game/enemy/tests/ArenaBoss.h"
#include "game/enemy/tests/BossFixture.h"
#include "game/enemy/tests/SpeciesModels.h"
#include "game/enemy/tests/SpeciesTables.h"
#include "platform/arcade/game/SeatManager.h"

namespace enemytest {

enum class Shooter { NEVER, EVERY_SIGHT, BODY_ONLY };

struct ArenaRow {
  int frame, phase, subPhase, eventId, eventCount, successes, sequence, step;
  float animFrame, life;
  int liveSights;
  int score1, score2;   // the players' scores
  std::string species;  // what the test's probe says of the species' own fields
};

class ArenaRig : public BossRig {
 protected:
  static constexpr float kShotPower = 200.0f;
  static constexpr size_t kTraceRows = 20;

  void addSpeciesFiles() override {
    const SpeciesTables t = arena::tables();
    bank->add("system/model/" + t.model, fixtureModelBytes(speciesModel(t)));
    for (const FixtureAnimation& row : speciesAnimations(t)) {
      bank->add("system/anim/" + row.file, fixtureAnimationBytes(row));
    }
    // The body: a wall square 1.5 each way on the chest, facing the camera.
    bank->add("collision/enemy/arena/col_arena_body.pvo",
              collisionFileBytes(vrbColliTools::makeCollisionObject(wallSquare(1.5f)), dir.file("arena.pvo")));
  }
  void TearDown() override {
    if (HasFailure()) printTrace();
    BossRig::TearDown();
  }

  TArenaBoss* arenaBoss(int kind = 20) {
    watched = new TArenaBoss(kind, at(0, 0, -50));
    trace.clear();
    return watched;
  }

  // One frame: the shooter's turn, the frame, its trace row.
  void step() {
    if (shotTurn) shooterTurn();
    shotTurn = !shotTurn;
    frame();
    record();
  }
  void run(int n) {
    for (int i = 0; i < n; ++i) step();
  }
  // Frames run until `done` holds after one (at most maxFrames); -1 when it
  // never held.
  int runUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 1; i <= maxFrames; ++i) {
      step();
      if (done()) return i;
    }
    return -1;
  }

  // Whether sight i of the watched boss shows and has life.
  bool open(int i) {
    const VRBSightBase::SSight* s = watched != nullptr ? watched->sights().getSight(i) : nullptr;
    return s != nullptr && s->on && s->life > 0 && s->reticleSlot >= 0 && g_pFenwirth->m_slot[s->reticleSlot].bVisible;
  }
  // A shot through sight i's centre; false when it is not open.
  bool shootSight(int i, float power = kShotPower, int player = 0) {
    if (!open(i)) return false;
    const ov::_sSerial::_sVector3d p = watched->sights().getSight(i)->pos;
    shootLine(p * 2.0f, {0, 0, 0}, power, player);
    return true;
  }
  // The first open sight shot; false when none is open.
  bool shootAllSights(float power = kShotPower, int player = 0) {
    for (int i = 0; i < watched->sights().getNumber(); ++i) {
      if (shootSight(i, power, player)) return true;
    }
    return false;
  }
  // A shot at the joint, beside it by 1 across the view so that no sight on
  // it is met; the answer's type word (0: nothing hit, or no such joint,
  // which fails the test).
  int shootBody(const char* joint, float power, int player = 0) {
    const ov::_sSerial::_sMatrix34* m = watched->so().getNodeWorldMatrix(joint);
    if (m == nullptr) {
      ADD_FAILURE() << "no joint " << joint;
      return 0;
    }
    const ov::_sSerial::_sVector3d p = {m->m[0][3] + 1.0f, m->m[1][3], m->m[2][3]};
    return shootLine(p * 2.0f, {0, 0, 0}, power, player);
  }

  // The layout slots the boss's sights hold now (reticles and time rings).
  std::vector<int> sightSlots(TArenaBoss* b) {
    std::vector<int> out;
    for (int i = 0; i < b->sights().getNumber(); ++i) {
      const VRBSightBase::SSight* s = b->sights().getSight(i);
      for (int slot : {s->reticleSlot, s->timerSlot}) {
        if (slot >= 0) out.push_back(slot);
      }
    }
    return out;
  }
  // What an enemy destroyed at `id` left: its task gone, no enemy left in
  // the manager, none of the slots it held (`held`) still running, no
  // layout following a position, direction or matrix or waiting for its
  // owner's del, no endless seat vibration. One-shot effects started at a
  // place play out by themselves.
  void expectNothingLeft(u32 id, const std::vector<int>& held = {}) {
    EXPECT_EQ(ov::_sIdManager::get(id), nullptr) << "its task lives on";
    EXPECT_EQ(g_pEnemyManager->getEnemyNum(20, false, -1), 0) << "an enemy stays registered";
    for (int slot : held) {
      EXPECT_NE(g_pFenwirth->m_slot[slot].iState, vrbFenwirth::STATE_RUNNING) << "slot " << slot << " still runs";
    }
    EXPECT_EQ(followingSlots(), 0) << "layouts still follow what it held";
    EXPECT_NE(g_pSeatManager->m_iVibFrames, -1) << "an endless seat vibration";
    EXPECT_NE(g_pSeatManager->m_iBaseVibFrames, -1) << "an endless base vibration";
  }

  static int followingSlots() {
    int n = 0;
    for (const vrbFenwirth::SSlot& s : g_pFenwirth->m_slot) {
      const bool follows = s.pPos != nullptr || s.pDir != nullptr || s.pMatrix != nullptr || s.bKeep;
      n += s.iState == vrbFenwirth::STATE_RUNNING && follows ? 1 : 0;
    }
    return n;
  }

  void printTrace() const {
    std::printf("last %zu frames of the arena:\n", trace.size());
    std::printf("frame phase sub event count ok seq step anim life sights score1 score2 species\n");
    for (const ArenaRow& r : trace) {
      std::printf("%5d %5d %3d %5d %5d %2d %3d %4d %6.1f %6.1f %6d %6d %6d %s\n", r.frame, r.phase, r.subPhase,
                  r.eventId, r.eventCount, r.successes, r.sequence, r.step, r.animFrame, r.life, r.liveSights, r.score1,
                  r.score2, r.species.c_str());
    }
  }

  TArenaBoss* watched = nullptr;
  std::function<std::string()> speciesProbe;  // null: no species column
  Shooter policy = Shooter::NEVER;
  int shots = 0;
  std::deque<ArenaRow> trace;
  int frameNo = 0;

 private:
  void shooterTurn() {
    if (watched == nullptr) return;
    switch (policy) {
      case Shooter::NEVER: return;
      case Shooter::EVERY_SIGHT:
        if (shootAllSights()) ++shots;
        return;
      case Shooter::BODY_ONLY:
        if (shootBody("j_chest", 50.0f) != 0) ++shots;
        return;
    }
  }
  void record() {
    ++frameNo;
    if (watched == nullptr) return;
    VRBEnemyPhaseModule& ph = watched->phases();
    VRBEnemySOModule& so = watched->so();
    trace.push_back({frameNo, ph.getPhase(), ph.getSubPhase(), ph.getEventID(), ph.getEventCount(),
                     ph.getEventSuccessCount(), so.getCurrentSequence(), so.getCurrentSequenceAnimation(),
                     so.getCurrentFrame(), watched->life(), watched->sights().getValidNumber(), one.score, two.score,
                     speciesProbe ? speciesProbe() : std::string()});
    if (trace.size() > kTraceRows) trace.pop_front();
  }
  bool shotTurn = true;
};

}  // namespace enemytest
