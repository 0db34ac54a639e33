// The whole frog fight over the fixture water: a shooter that breaks every
// sight set as it opens (and in the last phase the gas bottle) takes the
// frog from its appearance to its end; every frame the life stays at the
// phase's floor or above and the phases change only along the fight's
// table; with one player the two-player phase never comes; a shooter that
// never shoots takes the blows and the fight keeps cycling; the frog's end
// leaves none of what it held.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "audio/frontend/vrb_request_log.h"
#include "engine/task/IdManager.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemyFrogManager.h"
#include "game/enemy/tests/FrogFixture.h"
#include "game/object/ObjChain.h"
#include "game/object/ObjDecoration.h"
#include "game/object/OsoSight.h"
#include "game/player/Vehicle.h"

namespace enemytest {
namespace frog_fight_test {
namespace {

using F = TEnemyBossFrog;
namespace fb = frogboss;

// The phases each phase may hand over to.
const std::set<int> kNext[F::PHASE_NUM] = {
    {F::PHASE_OAR},                                          // APPEAR
    {F::PHASE_OAR2},                                         // OAR
    {F::PHASE_TONGUE, F::PHASE_BITE},                        // OAR2
    {F::PHASE_FROG},                                         // TONGUE
    {F::PHASE_FROG},                                         // BITE
    {F::PHASE_JUMP},                                         // FROG
    {F::PHASE_2P, F::PHASE_TONGUE_2},                        // JUMP
    {F::PHASE_TONGUE_2, F::PHASE_LAST},                      // 2P
    {F::PHASE_TONGUE, F::PHASE_BITE, F::PHASE_LAST},         // TONGUE_2
    {F::PHASE_END},                                          // LAST
    {},                                                      // END
};

class FrogFight : public FrogRig {
 protected:
  // A gun's shot: below the 30 the last phase asks for.
  static constexpr float kShotPower = 10.0f;
  void SetUp() override {
    FrogRig::SetUp();
    addBoat();
  }
  void TearDown() override {
    if (HasFailure()) {
      std::printf("frame phase sub seq step frame life sights\n");
      for (const std::string& row : trace) std::printf("%s\n", row.c_str());
      const std::vector<std::string> lines = console.lines();
      for (size_t i = size_t{0}; i < lines.size(); ++i) {
        std::printf("console: %s\n", lines[i].c_str());
      }
    }
    g_pVehicle = nullptr;
    FrogRig::TearDown();
  }

  // Whether sight i shows and has life.
  bool open(F* f, int i) {
    const VRBSightBase::SSight* s = f->sights().getSight(i);
    return s != nullptr && s->on && s->life > 0 && s->reticleSlot >= 0 && g_pFenwirth->m_slot[s->reticleSlot].bVisible;
  }
  // One shot through the first open sight; the bottle, once its sight
  // shows, broken by player 1.
  void shooterTurn(F* f) {
    for (int i = 0; i < f->sights().getNumber(); ++i) {
      if (!open(f, i)) continue;
      const ov::_sSerial::_sVector3d p = f->sights().getSight(i)->pos;
      shootLine(p * 2.0f, {0, 0, 0}, kShotPower, 0);
      return;
    }
    if (TObjOsoGasbombe::s_bSightOn && f->m_ulGasbombeHandle != 0) {
      auto* gas = static_cast<TObjOsoGasbombe*>(static_cast<TObjBase*>(ov::_sIdManager::get(f->m_ulGasbombeHandle)));
      if (gas != nullptr && !gas->m_bBroken) gas->shotDead(1);
    }
  }

  // Frames until the frog's phase is END (at most maxFrames), checking the
  // floor and the phase table every frame; the phases met, in order.
  // The frog's task may end within (its death); the phases then end with
  // the last one met.
  std::vector<int> fight(F* f, bool shooting, int maxFrames) {
    const u32 id = f->getTaskID();
    std::vector<int> phases = {f->phase()};
    for (int n = 0; n < maxFrames && f->phase() != F::PHASE_END; ++n) {
      // The frog swarm's frogs are shot as they come.
      gEnemyManager_killEnemyAllByCharaID(6);
      if (shooting && (n & 1) == 0) shooterTurn(f);
      frame();
      if (ov::_sIdManager::get(id) == nullptr) {
        gone = true;
        break;
      }
      for (int k = 0; k < 2; ++k) swallowed[k] = swallowed[k] || (k == 0 ? one : two).isKidnap();

      const int p = f->phase();
      const float life = f->m_Modules.m_LifeModule.m_fLife;
      char row[256];
      const ov::_sSerial::_sVector3d pos = f->move().m_vPos;
      const VRBSightBase::SSight* s0 = f->sights().getSight(0);
      std::snprintf(row, sizeof row, "%5d %5d %3d %3d %4d %6.1f %7.1f %d pos %.1f %.1f %.1f s0 %d %.1f %.1f %.1f open %d",
                    n, p, f->subPhase(), f->so().getCurrentSequence(), f->so().getCurrentSequenceAnimation(),
                    f->so().getCurrentFrame(), life, f->sights().getValidNumber(), pos.x, pos.y, pos.z,
                    s0 != nullptr && s0->on, s0 ? s0->pos.x : 0.f, s0 ? s0->pos.y : 0.f, s0 ? s0->pos.z : 0.f,
                    open(f, 0) + 2 * open(f, 1));
      trace.emplace_back(row);
      if (trace.size() > 30) trace.erase(trace.begin());
      if (p != phases.back()) {
        EXPECT_EQ(kNext[phases.back()].count(p), 1u) << "from " << phases.back() << " to " << p << " at frame " << n;
        phases.push_back(p);
      }
      if (p < F::PHASE_LAST) {
        EXPECT_GE(life, fb::BossFrogLifeMin[p]) << "frame " << n;
      }
      if (HasFailure()) break;
    }
    return phases;
  }

  std::vector<std::string> trace;
  acpVehicle vehicle;
  bool gone = false;  // the frog's task ended within the fight
  bool swallowed[2] = {false, false};  // each player held by the frog at some frame

};

bool has(const std::vector<int>& phases, int p) {
  for (int q : phases) {
    if (q == p) return true;
  }
  return false;
}

TEST_F(FrogFight, TwoPlayersFightItToTheEnd) {
  F* f = frog();
  const u32 id = f->getTaskID();
  const u32 hair = f->m_Kidnap.m_hHairChain;
  const std::vector<int> phases = fight(f, true, 30000);
  ASSERT_TRUE(gone || f->phase() == F::PHASE_END) << "the fight ends";
  for (int p : {F::PHASE_APPEAR, F::PHASE_OAR, F::PHASE_OAR2, F::PHASE_FROG, F::PHASE_JUMP, F::PHASE_2P,
                F::PHASE_LAST}) {
    EXPECT_TRUE(has(phases, p)) << p;
  }
  EXPECT_TRUE(has(phases, F::PHASE_TONGUE) || has(phases, F::PHASE_BITE));
  EXPECT_EQ(F::s_iBombeBreakPlayerID, 1) << "the bottle's breaker credited";
  EXPECT_TRUE(swallowed[0] || swallowed[1]) << "a character swallowed in the two-player phase";
  EXPECT_FALSE(one.isKidnap() || two.isKidnap()) << "and released";
  // The frog's end leaves nothing it held.
  for (int n = 0; n < 600 && ov::_sIdManager::get(id) != nullptr; ++n) frame();
  frames(3);
  EXPECT_EQ(ov::_sIdManager::get(id), nullptr) << "the frog's task ended";
  EXPECT_EQ(ov::_sIdManager::get(hair), nullptr) << "the hair chain ended";
  EXPECT_EQ(F::s_vecWaterLevel[0].x + F::s_vecWaterLevel[1].y, 0.0f);
  F::s_iBombeBreakPlayerID = 0;
}

TEST_F(FrogFight, OnePlayerNeverMeetsTheTwoPlayerPhase) {
  two.status = acpPlayer::STATUS_OUT;
  F* f = frog();
  const std::vector<int> phases = fight(f, true, 30000);
  EXPECT_TRUE(gone || f->phase() == F::PHASE_END);
  EXPECT_TRUE(has(phases, F::PHASE_LAST));
  EXPECT_FALSE(has(phases, F::PHASE_2P));
  EXPECT_TRUE(has(phases, F::PHASE_TONGUE_2));
  two.status = acpPlayer::STATUS_PLAY;
  F::s_iBombeBreakPlayerID = 0;
}

TEST_F(FrogFight, ANeverShootingPlayerTakesTheBlowsAndTheFightCycles) {
  vrbRequestLog_enable(true);
  vrbRequestLog_clear();
  F* f = frog();
  const std::vector<int> phases = fight(f, false, 6000);
  ASSERT_FALSE(gone);
  // The strike's blow comes with its cue at the strike's frame 40.
  int blows = 0;
  for (const vrbRequestLogEntry& e : vrbRequestLog_entries()) {
    blows += std::string(e.call) == "vrbAudio_request_add_base" && e.id == 0x9511700 ? 1 : 0;
  }
  vrbRequestLog_enable(false);
  EXPECT_NE(f->phase(), F::PHASE_END);
  EXPECT_GT(f->phases().getEventCount(), 2) << "events keep coming";
  EXPECT_GE(blows, f->phases().getEventCount() - 1) << "a blow after every time-up";
  EXPECT_EQ(f->phases().getEventSuccessCount(), 0);
  end(f);
  frame();
}

TEST_F(FrogFight, TheSwarmPhaseReleasesTwentyFrogsAndEndsAfterItsHold) {
  g_pVehicle = &vehicle;  // the ride the phase moves the view of
  F* f = frog();
  // Shot through to the swarm phase.
  for (int n = 0; n < 20000 && f->phase() != F::PHASE_FROG; ++n) {
    if ((n & 1) == 0) shooterTurn(f);
    frame();
  }
  ASSERT_EQ(f->phase(), F::PHASE_FROG);
  int released = 0, lastStepAt = -1, endAt = -1;
  bool viewOut = false;
  for (int n = 0; n < 6000 && endAt < 0; ++n) {
    gEnemyManager_killEnemyAllByCharaID(6);
    frame();
    if (FrogManager::my != nullptr) released = std::max(released, FrogManager::my->m_iCount);
    // The view goes out over the water. (Its return comes at frame 70 of
    // the last step, past the end of the rig's 60-frame motions.)
    const float out = std::sqrt(ov::_sSerial::dot(vehicle.m_vOffsetTarget, vehicle.m_vOffsetTarget));
    viewOut = viewOut || (out > 40.0f && vehicle.m_fOffsetRate > 0.0f);
    if (lastStepAt < 0 && f->so().getCurrentSequence() == fb::SEQ_ATTACK_FROG && f->so().getCurrentSequenceAnimation() == 2) {
      lastStepAt = n;
    }
    if (f->phase() == F::PHASE_JUMP) endAt = n;
  }
  EXPECT_EQ(released, 20);
  EXPECT_TRUE(viewOut) << "the view moved toward the base";
  EXPECT_EQ(FrogManager::my, nullptr) << "the spawner deleted";
  ASSERT_GE(lastStepAt, 0);
  ASSERT_GE(endAt, 0) << "the phase ended";
  EXPECT_GE(endAt - lastStepAt, 180);
  EXPECT_LE(endAt - lastStepAt, 184);
  end(f);
  frame();
}

// The bite phase fights from the deck: the frog lands on it 65 from the
// riders, and each of the phase's sight sets opens in the guns' view and
// breaks under shots along the riders' line of sight to each sight, which
// wins the event.
TEST_F(FrogFight, TheBitePhasesSightsOpenInViewOnTheDeckAndBreakUnderTheGuns) {
  for (int successes : {0, 1}) {
    SCOPED_TRACE(successes);
    F* f = frog();
    VRBEnemyPhaseModule& ph = f->phases();
    ph.setPhase(F::PHASE_BITE);
    ph.m_iEventSuccessCount = successes;
    f->so().setSequenceForce(fb::SEQ_SHOW01, -1, 0);
    for (int n = 0; n < 2000 && f->subPhase() != F::SUBPHASE_IN_EVENT; ++n) frame();
    ASSERT_EQ(f->subPhase(), F::SUBPHASE_IN_EVENT);
    EXPECT_NEAR(f->move().m_vPos.y, kDeckY, 0.5f) << "standing on the deck";
    const int sights = f->sights().getNumber();
    ASSERT_EQ(sights, successes == 0 ? 2 : 3);
    for (int i = 0; i < sights; ++i) {
      ov::_sSerial::_sVector3d at = f->sights().getSight(i)->pos;
      EXPECT_TRUE(VRBEnemyBase::isInScreen(&at, 0, 0, -1, 0.0f)) << "sight " << i << " in the guns' view";
    }
    int won = 0;
    for (int n = 0; n < 600 && f->sights().getValidNumber() > 0; ++n) {
      for (int i = 0; i < sights; ++i) {
        const VRBSightBase::SSight* s = f->sights().getSight(i);
        if (s == nullptr || !s->on) continue;
        shootLine(s->pos * 2.0f, {0, 0, 0}, kShotPower, 0);
        break;
      }
      frame();
      won = std::max(won, ph.getEventSuccessCount());
    }
    EXPECT_EQ(f->sights().getValidNumber(), 0) << "every sight broken";
    if (successes == 0) {
      EXPECT_EQ(won, 1) << "the event won";
    } else {
      EXPECT_EQ(f->phase(), F::PHASE_FROG) << "the second win ends the phase";
    }
    end(f);
    frame();
  }
}

}  // namespace
}  // namespace frog_fight_test
}  // namespace enemytest
