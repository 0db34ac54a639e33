// The plant boss's two-player struggle in the enemy arena: the bout's
// result rule, the held characters and their camera window, the hair
// chain, and phase 3's bouts with the boss's arms and flowers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/Animation.h"
#include "audio/frontend/tests/RequestLog.h"
#include "engine/task/IdManager.h"
#include "game/enemy/tests/PlantFixture.h"
#include "game/object/ObjChain.h"
#include "game/player/Player.h"
#include "game/player/tests/CamTargets.h"
#include "platform/arcade/game/AirManager.h"

namespace plant_2p_test {

using enemytest::at;
using enemytest::PlantRig;
using enemytest::SpeciesTables;

// The characters' models with "j_head" (a suite may leave it out of the
// second) and their four 200-frame animations, and the hair's model.
class PlantStruggle : public PlantRig {
 protected:
  static constexpr int kMotionFrames = 200;
  // Read while the models are added to the bank, before a test builds its boss, so a suite picks
  // the joint by overriding this and not by changing the boss later.
  virtual bool secondHead() const { return true; }

  void addSpeciesFiles() override {
    PlantRig::addSpeciesFiles();
    for (int k = 0; k < VRBKidnapPair::kSlotNum; ++k) {
      SpeciesTables t;
      t.model = VRBKidnapPair::kModel[k];
      // Only slot 1 can lose its "j_head". It gets "j_spine" instead, so the model still has a
      // joint and loads, and just the lookup by name comes back empty.
      t.joints = {k == 0 || secondHead() ? "j_head" : "j_spine"};
      // File names come from the game's own animation tables, so a row added there gets a fixture
      // animation without a change here.
      for (const VRBEnemyAnimationTable& row : k == 0 ? BossPlant_Anim_Rik : BossPlant_Anim_Mirel) {
        t.animations.emplace_back(row.file, kMotionFrames);
      }
      bank->add("system/model/" + t.model, enemytest::fixtureModelBytes(enemytest::speciesModel(t)));
      for (const enemytest::FixtureAnimation& row : enemytest::speciesAnimations(t)) {
        bank->add("system/anim/" + row.file, enemytest::fixtureAnimationBytes(row));
      }
    }
    SpeciesTables hair;
    hair.model = "si_nhair.efo";
    hair.joints = {"j_nhair_mass_02"};
    bank->add("system/model/" + hair.model, enemytest::fixtureModelBytes(enemytest::speciesModel(hair)));
  }

  // The boss is not gone on return: callers run a frame or more afterwards and must not use b
  // again.
  static void end(TEnemyBossPlant* b) { static_cast<_acpTask<TEnemyBossPlant>*>(b)->terminate(); }
  static VRBSOModule& model(TEnemyBossPlant* b, int k) { return b->kidnap_model.m_Slot[k].model; }
  static ov::_sSerial::_sVector3d translation(const ov::_sSerial::_sMatrix34& m) {
    return {m.m[0][3], m.m[1][3], m.m[2][3]};
  }
};

class NoSecondHead : public PlantStruggle {
 protected:
  bool secondHead() const override { return false; }
};

// One shot-free report leaves the result at 0 and the second makes it -1, while a single time-out
// gives 1 whatever came before: {false, false, true} goes 0, -1, 1. One boss serves all the rows,
// so the result and the remembered first failure are both cleared before each.
TEST_F(PlantStruggle, TwoShotFreeReportsGiveTheBoutToThePlayersATimeOutToThePlant) {
  struct Row {
    std::vector<bool> reports;  // true: the plant won (a time-out)
    int result;
  };
  const Row rows[] = {
      {{false}, 0}, {{false, false}, -1}, {{true}, 1}, {{false, true}, 1}, {{false, false, true}, 1},
  };
  TEnemyBossPlant* b = plantBoss();
  for (const Row& r : rows) {
    b->battle2p_result = 0;
    b->battle2p_first_fail = 0;
    for (bool plantWon : r.reports) b->send_2p_result(plantWon);
    EXPECT_EQ(b->battle2p_result, r.result) << r.reports.size();
  }
}

// The up axis is the matrix's second column, here (-1, 0, 0). Rows 2 and 3 hang 1.5 below it, so x
// goes from 5 to 5 - 1.5 * -1 = 6.5 and y stays 6. A drop along world y would give 4.5 there
// instead.
TEST_F(PlantStruggle, HurtAndLetGoCharactersHangLowerAlongTheBossesUpAxis) {
  TEnemyBossPlant* b = plantBoss();
  // The boss turned on its side: its up axis is world -x.
  b->kidnap_base_matrix = {{{0, -1, 0, 5}, {1, 0, 0, 6}, {0, 0, 1, 7}}};
  for (int row : {0, 1, 2, 3}) {
    SCOPED_TRACE(row);
    b->kidnap_model.m_Slot[0].visible = true;
    model(b, 0).setAnimationTableIndex(row, true);
    b->calcRikMirel();
    const ov::_sSerial::_sMatrix34* world = model(b, 0).getWorldMatrix();
    ASSERT_NE(world, nullptr);
    const float down = row >= 2 ? 1.5f : 0.0f;
    EXPECT_FLOAT_EQ(world->m[0][3], 5.0f + down);
    EXPECT_FLOAT_EQ(world->m[1][3], 6.0f);
    EXPECT_FLOAT_EQ(world->m[2][3], 7.0f);
  }
}

TEST_F(PlantStruggle, TheHeldHeadIsAPriorityCameraTargetInItsWindows) {
  struct Case {
    int row;
    int frames;
    // In rows 0 and 1 the last value equals the number of frames run, so the head is still on
    // offer when the loop stops; rows 2 and 3 run on past their windows' ends at 140 and 80.
    int first, last;  // frames of the row that offered the head
  };
  // A row's first step is its frame 1; a once row ends at its frame 199.
  const Case cases[] = {{0, 150, 80, 150}, {1, 40, 1, 40}, {2, 198, 1, 140}, {3, 198, 1, 80}};
  vrtest::makeCollectingAutoCamera();
  TEnemyBossPlant* b = plantBoss();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    model(b, 1).setAnimationTableIndex(c.row, true);
    // Drops targets collected earlier, which would otherwise count toward this row's first frame.
    vrtest::takeCamTargets();
    int first = -1, last = -1;
    // The pointer is fetched once, but the matrix behind it is read after each calcRikMirel, so
    // the comparison uses the pose of that frame.
    const ov::_sSerial::_sMatrix34* head = VRBKidnapPair::nodeMatrix(model(b, 1), "j_head");
    ASSERT_NE(head, nullptr);
    for (int n = 0; n < c.frames; ++n) {
      // Set again on each pass, because a hidden character is not stepped and its frame would
      // stand still.
      b->kidnap_model.m_Slot[1].visible = true;
      b->calcRikMirel();
      const ixo::Animation* anim = model(b, 1).getCurrentAnimation();
      ASSERT_NE(anim, nullptr) << n;
      bool shown = false;
      for (const vrtest::CamTarget& t : vrtest::takeCamTargets()) {
        // Targets are told apart by position alone; those that do not stand exactly at the head
        // are ignored.
        if (!(t.position == translation(*head))) continue;
        shown = true;
        EXPECT_EQ(t.weight, 10.0f);
        EXPECT_EQ(t.flags, 1);
        EXPECT_EQ(t.cls, 5);
      }
      // Read after the step, so pass n sees frame n + 1: row 0 first offers the head at n = 79,
      // which is frame 80.
      const int frame = static_cast<int>(anim->_currentFrame);
      if (shown && first < 0) first = frame;
      if (shown) last = frame;
    }
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
  }
  // Hidden: neither stepped nor offered.
  b->kidnap_model.m_Slot[1].visible = false;
  b->calcRikMirel();
  EXPECT_TRUE(vrtest::takeCamTargets().empty());
}

// Gives null for id 0 and for an id whose object has ended. Neither cast checks the type, so any
// other id must belong to a chain.
TObjChain* chainOf(u32 id) {
  return id == 0 ? nullptr : static_cast<TObjChain*>(static_cast<TObjBase*>(ov::_sIdManager::get(id)));
}

TEST_F(PlantStruggle, TheHairChainWorksOnlyWhileTheSecondCharacterShowsAndEndsWithTheBoss) {
  TEnemyBossPlant* b = plantBoss();
  TObjChain* hair = chainOf(b->kidnap_model.m_hHairChain);
  ASSERT_NE(hair, nullptr);
  EXPECT_EQ(hair->m_iRunMode, 1);
  EXPECT_EQ(hair->m_body.m_pAttachMatrix, VRBKidnapPair::nodeMatrix(model(b, 1), "j_head"));
  // The sequence covers switching on, staying on and switching off.
  for (bool on : {false, true, true, false}) {
    b->kidnap_model.m_Slot[1].visible = on;
    // The first character always shows the opposite, so the hair cannot pass by following either
    // character.
    b->kidnap_model.m_Slot[0].visible = !on;
    // Must come before frame(), which hides both characters again.
    b->calcRikMirel();
    frame();
    EXPECT_EQ(hair->m_bCalcOnNow, on);
    EXPECT_EQ(hair->m_bDrawOnNow, on);
    EXPECT_FALSE(b->kidnap_model.m_Slot[1].visible) << "the boss's frame hides them again";
  }
  // Copied out because the boss cannot be read once it has ended.
  const u32 id = b->kidnap_model.m_hHairChain;
  end(b);
  frame();
  frame();
  EXPECT_EQ(ov::_sIdManager::get(id), nullptr);
}

TEST_F(NoSecondHead, WithoutAHeadThereIsNoHairChainAndNoCameraTarget) {
  vrtest::makeCollectingAutoCamera();
  TEnemyBossPlant* b = plantBoss();
  EXPECT_EQ(b->kidnap_model.m_hHairChain, 0u);
  EXPECT_EQ(said("no node[j_head] in si_pessa.efo: no hair chain"), 1);
  // Row 1 offers the head from its first frame on, so an empty target list here comes from the
  // missing joint and not from a closed window.
  model(b, 1).setAnimationTableIndex(1, true);
  vrtest::takeCamTargets();
  for (int i = 0; i < 3; ++i) {
    b->kidnap_model.m_Slot[1].visible = true;
    b->calcRikMirel();
  }
  EXPECT_TRUE(vrtest::takeCamTargets().empty());
  // The line is still counted once after three more steps, so the camera's search for the head
  // does not print it again every frame.
  EXPECT_EQ(said("no node[j_head]"), 1) << "one line for both";
}

// A boss in phase 3 with its six arms A and two flowers registered and
// both players in play.
class PlantBattle2P : public PlantStruggle {
 protected:
  void SetUp() override {
    PlantStruggle::SetUp();
    // The two players get different statuses on purpose: both must count as being in play.
    one.status = acpPlayer::STATUS_PLAY;
    two.status = acpPlayer::STATUS_IN_GAME;
    g_pPlayer1 = &one;
    g_pPlayer2 = &two;
  }
  void TearDown() override {
    // The players are members of the fixture, so the globals must not outlive it.
    g_pPlayer1 = g_pPlayer2 = nullptr;
    // This is static, and starting a bout sets it to 300; without the reset that value would reach
    // later tests.
    TEnemyPlantFlowerL::sight_time = 480;
    PlantStruggle::TearDown();
  }
  // The order matters. The parts are registered and run for one frame before they are woken, and
  // phase and step are written last, so the caller's next step() is the first visit to step 17.
  TEnemyBossPlant* battle() {
    TEnemyBossPlant* b = plantBoss();
    placeBoss(b, at(0, 0, -50));
    for (int i = 0; i < TEnemyBossPlant::kArmACount; ++i) {
      b->child_arm_a[i] = {0, armA(b, i), {-1, 0, 0}};
    }
    b->child_flower_l[0] = {1, flowerL(b), {-1, 0, 0}};
    b->child_flower_s[0] = {2, flowerS(b), {-1, 0, 0}};
    step();
    for (ChildWork& r : b->child_arm_a) set_wakeup_child_arm_a(r.part, -1);
    set_wakeup_child_flower_l(b->child_flower_l[0].part, 0);
    set_wakeup_child_flower_s(b->child_flower_s[0].part, 0);
    b->all_six = true;
    b->phase = 3;
    b->step = 17;
    return b;
  }
  // Numbers the eight parts for the loops below: 0 to 5 are the arms, 6 is child_flower_l and 7 is
  // child_flower_s. The fixed 6 relies on kArmACount being six.
  TEnemyPlantPart* part(TEnemyBossPlant* b, int i) {
    if (i < TEnemyBossPlant::kArmACount) return static_cast<TEnemyPlantPart*>(b->child_arm_a[i].part);
    return static_cast<TEnemyPlantPart*>(i == 6 ? b->child_flower_l[0].part : b->child_flower_s[0].part);
  }
  acpPlayer one{0};
  acpPlayer two{1};
};

TEST_F(PlantBattle2P, AFirstVisitToStepSeventeenStartsTheCatchOfEveryPart) {
  TEnemyBossPlant* b = battle();
  // Leftovers of an earlier bout, so the zeros checked below prove that step 17 clears them.
  b->battle2p_result = 1;
  b->battle2p_first_fail = 1;
  step();
  EXPECT_EQ(b->step, 18);
  EXPECT_EQ(b->battle2p_result, 0);
  EXPECT_EQ(b->battle2p_first_fail, 0);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(part(b, i)->ai_state, 8) << "in the catch";
  }
  // Stops before part 7: the small flower joins the catch but asks for no sight, as the last check
  // on it shows.
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(part(b, i)->m_pModules->m_LifeModule.m_fLifeMax, 60.0f);
  }
  for (int i = 0; i < 6; ++i) EXPECT_EQ(part(b, i)->sight_time, 300);
  EXPECT_EQ(TEnemyPlantFlowerL::sight_time, 300);
  EXPECT_TRUE(part(b, 6)->sight_request);
  EXPECT_FALSE(part(b, 7)->sight_request);
  step();
  EXPECT_EQ(b->step, 19);
  for (int i = 0; i < 30; ++i) step();
  EXPECT_EQ(b->step, 19) << "waits for a result";
}

// Each row plays one bout from step 17 to its result at 19, the release at 21 and back to 17 with
// the side turned. If the players win, all eight parts go to state 10 and no air blows; if the
// plant wins, part 7 goes to 11 and the air type is 18 for side 0 or 19 for side 1.
TEST_F(PlantBattle2P, TheResultSoundsBlowsAndLetsThePartsGo) {
  struct Row {
    int result;
    int side;
    u32 cue;
    int air;  // 0: none
  };
  const Row rows[] = {{-1, 0, 0x1F71540E, 0}, {1, 0, 0x1F71540D, 18}, {1, 1, 0x1F71540D, 19}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.result << " side " << r.side);
    TEnemyBossPlant* b = battle();
    b->attack_side = r.side;
    b->battle2p_plant_won = 0;
    step();
    step();
    ASSERT_EQ(b->step, 19);
    // Every part holds its catch.
    for (int i = 0; i < 8; ++i) part(b, i)->ai_state = 9;
    // Clears the type left by the row before, so 0 afterwards means that no air was set.
    g_pAirManager->m_iType = 0;
    b->battle2p_result = r.result;
    // Opened only now, so that cues from the start of the catch are not counted.
    audiotest::RequestLogScope log;
    step();
    EXPECT_EQ(b->step, 21);
    int cues = 0;
    for (const auto& e : log.of("vrbAudio_request3d_add_base")) cues += e.id == r.cue ? 1 : 0;
    EXPECT_EQ(cues, 1);
    EXPECT_EQ(b->battle2p_plant_won, r.result > 0 ? 1 : 0);
    EXPECT_EQ(g_pAirManager->m_iType, r.air);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(part(b, i)->ai_state, 10) << "arm " << i << " lets go";
    EXPECT_EQ(part(b, 6)->ai_state, 10);
    EXPECT_EQ(part(b, 7)->ai_state, r.result < 0 ? 10 : 11);
    // Step 21 waits for every arm to have let go, then turns the side.
    for (int i = 0; i < 5; ++i) part(b, i)->ai_state = 11;
    // One arm still letting go is enough to hold the boss at step 21.
    part(b, 5)->ai_state = 10;
    step();
    step();
    EXPECT_EQ(b->step, 21);
    part(b, 5)->ai_state = 11;
    // The two frames above also ran the arms' own updates, so the states are written again to have
    // all six at 11 when the boss next looks.
    for (int i = 0; i < 5; ++i) part(b, i)->ai_state = 11;
    step();
    EXPECT_EQ(b->step, 17);
    EXPECT_EQ(b->battle2p_round, 1);
    EXPECT_EQ(b->attack_side, 1 - r.side);
    end(b);
    step();
  }
}

// The bout starts only if fewer than two rounds are done and both statuses are 3 or 4. The second
// row ends by its round alone, and the last two by one player each, with status 0 or 5. Ending
// moves to phase 4, step 23, in the same frame.
TEST_F(PlantBattle2P, StepSeventeenEndsThePhaseAfterTwoBoutsOrWithAPlayerOutOfPlay) {
  struct Row {
    int status1, status2, round;
    bool ends;
  };
  const Row rows[] = {{3, 4, 1, false}, {4, 4, 2, true}, {3, 0, 0, true}, {5, 3, 0, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.status1 << " " << r.status2 << " round " << r.round);
    // Set before battle(), which already runs a frame with these players.
    one.status = r.status1;
    two.status = r.status2;
    TEnemyBossPlant* b = battle();
    b->battle2p_round = r.round;
    // Zeroed so that the 1 expected below can only come from the step that ends the phase.
    b->arms_to_create = 0;
    step();
    EXPECT_EQ(b->phase, r.ends ? 4 : 3);
    EXPECT_EQ(b->step, r.ends ? 23 : 18);
    if (r.ends) {
      EXPECT_EQ(b->arms_to_create, 1);
      EXPECT_NE(part(b, 0)->ai_state, 8) << "not caught";
      EXPECT_FALSE(part(b, 0)->sight_request);
    }
    end(b);
    step();
  }
}

}  // namespace plant_2p_test
