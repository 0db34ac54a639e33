// The enemy set-up's waves, refills, script commands, watches and stage
// sounds, with the test species behind the factories and the creation
// statics read from the factories' log lines. No arrangement exists here,
// so every arrangement entry is a miss (the arrangement's own tests place
// enemies at points).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "game/enemy/EnemySetup.h"
#include "game/enemy/ai/EnemyAiFactories.h"
#include "game/enemy/ai/EnemyFishMicro.h"
#include "game/enemy/boss/EnemyBossSpiderLocal.h"
#include "game/enemy/group/EnemyGroupFactories.h"
#include "game/enemy/plant/EnemyPlant.h"
#include "game/enemy/plant/EnemyPlantFactories.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/player/AutoCamera.h"
#include "game/player/Vehicle.h"
#include "game/screens/AdvLoop.h"
#include "game/screens/Screens.h"
#include "game/shell/GameState.h"
#include "game/stage/EventModule.h"

namespace enemytest {

namespace enemy_setup_test {
namespace {

using ov::_sSerial::_sVector3d;
using Words = std::array<int, 8>;

// Event words are plain ints, so a float parameter travels as its bit pattern and not as a
// converted number: f(2.7f) keeps the fraction, where a cast to int would send 2.
int f(float v) { return std::bit_cast<int>(v); }

class EnemySetupTest : public EnemyFixture {
 protected:
  void SetUp() override {
    EnemyFixture::SetUp();
    setup = g_pEnemySetup;
    ASSERT_NE(setup, nullptr);
    // Cleared last, so a test counts only what its own calls log and nothing from the fixture's
    // start.
    g_standInLog.clear();
  }
  void TearDown() override {
    // g_pVehicle may point at this fixture's ride member, so it must be dropped before the object
    // goes. The horsefly member number is a static that a script command in these tests changes to
    // 2, and it would otherwise carry over into the next test.
    g_pVehicle = nullptr;
    TEnemyHorseflyGroup::s_iMemberNum = 15;
    EnemyFixture::TearDown();
  }

  // All eight words are overwritten, so nothing of an earlier event stays behind. A shorter
  // initialiser such as {-1} fills the rest of Words with zeros. The command is written after the
  // words, and the set-up acts on it in the next frame.
  static void fire(VRBEventModule* event, const Words& words) {
    for (int n = 0; n < 8; ++n) event->p[n] = words[n];
    event->command = VRBEventModule::COMMAND_FIRE;
  }
  // Sends a wave and runs the one frame that handles it, so callers can check the result at once.
  // As the tests use them, word 0 is the kind, word 1 the count, word 2 the refill, word 3 the
  // variety or entry, and words 4 to 7 hold floats; some kinds read them differently.
  void wave(const Words& words) {
    fire(setup->m_pEvent, words);
    frame();
  }
  void com0(const Words& words) {
    fire(setup->m_pEventCom0, words);
    frame();
  }
  // The log lines of one factory or call, oldest first.
  static std::vector<std::string> logOf(const std::string& name) {
    std::vector<std::string> out;
    for (const SStandInCall& c : g_standInLog.calls()) {
      // The opening bracket is part of the prefix, so asking for new_Spider360 does not also
      // return the lines of new_Spider360p.
      if (c.text.rfind(name + "(", 0) == 0) out.push_back(c.text);
    }
    return out;
  }
  // What follows the option in a factory's line: its statics.
  static std::vector<std::string> staticsOf(const std::string& name) {
    std::vector<std::string> out;
    for (const std::string& line : logOf(name)) {
      const size_t comma = line.find("null, ");
      out.push_back(comma == std::string::npos ? line : line.substr(comma + 6, line.size() - comma - 7));
    }
    return out;
  }
  // The enemies the factories made, in order.
  static std::vector<TTestEnemy*> made() {
    // The list comes from the log, not from the registry: enemies already killed stay in it and an
    // index keeps its meaning as more are made, until the log is cleared. The cast from void is
    // valid because the logged pointers of the new_ lines are test enemies.
    std::vector<TTestEnemy*> out;
    for (const SStandInCall& c : g_standInLog.calls()) {
      if (c.pObject != nullptr && c.text.rfind("new_", 0) == 0) {
        out.push_back(static_cast<TTestEnemy*>(const_cast<void*>(c.pObject)));
      }
    }
    return out;
  }
  // A ride vehicle at the point, heading along +x (its +z turned there).
  void vehicleAt(float x, float y, float z) {
    // Only the rotation is written to the matrix; the place is in m_vPos. The third column becomes
    // (1, 0, 0), so a local offset (0, 0, 10) turns into (10, 0, 0), and from a vehicle at (100,
    // 0, 0) the point is (110, 0, 0).
    ride.m_vPos = {x, y, z};
    ride.m_mtxWorld = ov::_sSerial::_sMatrix34::unit;
    ride.m_mtxWorld.m[0][0] = 0, ride.m_mtxWorld.m[0][2] = 1;
    ride.m_mtxWorld.m[2][0] = -1, ride.m_mtxWorld.m[2][2] = 0;
    g_pVehicle = &ride;
  }

  // A death as an enemy's own step makes it, before the manager's count of
  // that frame.
  static void kill(TTestEnemy* enemy) {
    // The recount makes the manager's numbers include the death at once, so the set-up already
    // sees the gap in the next frame.
    enemy->setLife(0);
    g_pEnemyManager->recount();
  }

  VRBEnemySetup* setup = nullptr;
  acpVehicle ride;
};

TEST_F(EnemySetupTest, FishWavesTakeTheirTurnsOnAlternateSides) {
  using F = TEnemyFishMicro;
  struct Fish {
    int side;    // the sign of the offset's x it was made with
    int wait;    // its wave's wait; -1: by its place in the shoal
  };
  // One wave call and the shoal it should give, oldest fish first. The first row splits 6 fish of
  // variety 4 into two waves of three, the second 10 fish of variety 1 into five waves of two; the
  // side changes with every wave, and the wait is the wave's number from 0.
  struct Row {
    int variety, size;
    std::vector<Fish> fish;
  };
  const Row rows[] = {
      {4, 6, {{1, 0}, {1, 0}, {1, 0}, {-1, 1}, {-1, 1}, {-1, 1}}},
      {1, 10, {{1, 0}, {1, 0}, {-1, 1}, {-1, 1}, {1, 2}, {1, 2}, {-1, 3}, {-1, 3}, {1, 4}, {1, 4}}},
      // Too few fish for the waves: one fish a wave rather than a division
      // by zero.
      {1, 3, {{1, 0}, {-1, 1}, {1, 2}}},
      {4, 1, {{1, 0}}},
      {2, 2, {{1, -1}, {1, -1}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.variety) + " x " + std::to_string(row.size));
    // The newest fish of the earlier rows marks where the walk must stop. Going from s_pLast
    // through m_pOlder meets the newest fish first, so each is inserted at the front to give the
    // order of creation.
    const F* before = F::s_pLast;
    // Far enough to one side that the fish's scatter keeps the sign.
    wave({4, row.size, 0, row.variety, f(100), f(0), f(-50), f(2.7f)});
    EXPECT_EQ(F::s_fApperDepth, -50.0f);
    std::vector<const F*> made;
    for (const F* fish = F::s_pLast; fish != before; fish = fish->m_pOlder) made.insert(made.begin(), fish);
    ASSERT_EQ(made.size(), row.fish.size());
    for (size_t i = 0; i < made.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(made[i]->m_iVariety, row.variety);
      EXPECT_EQ(made[i]->m_iPrvokeRest, 2);
      EXPECT_EQ(made[i]->m_Core.m_matWorld.m[0][3] > 0 ? 1 : -1, row.fish[i].side);
      // A row with -1 leaves the wait unchecked, because there it follows from the fish's place in
      // the shoal and not from a wave number.
      if (row.fish[i].wait >= 0) {
        EXPECT_EQ(made[i]->m_fWaitTime, static_cast<float>(row.fish[i].wait));
      }
    }
  }
  // Variety -2 sends the whole shoal to gather; -3 does nothing.
  F* last = F::s_pLast;
  ASSERT_NE(last, nullptr);
  // The newest fish is put into its death mode first, to show that the gather order passes over a
  // dying fish while all the older ones, from every row above, receive it.
  last->m_iAIMode = F::AIMODE_DEATH;
  const int made = gEnemyManager_getEnemyNumAll(-1, -1);
  wave({4, 3, 0, -2, 0, 0, 0, 0});
  wave({4, 3, 0, -3, 0, 0, 0, 0});
  EXPECT_EQ(gEnemyManager_getEnemyNumAll(-1, -1), made);
  for (const F* fish = last->m_pOlder; fish != nullptr; fish = fish->m_pOlder) {
    EXPECT_TRUE(fish->m_bAIModeSetFromGroup);
  }
  EXPECT_FALSE(last->m_bAIModeSetFromGroup);
}

TEST_F(EnemySetupTest, DragonfliesComeOnlyIntoAnEmptyField) {
  // One living enemy of another kind is enough to refuse the dragonflies. It has to lose its life
  // and a frame has to pass before the next wave finds the field empty.
  TTestEnemy* other = spawn(20);
  wave({3, 2, 0, 0, f(1), f(2), f(3), 0});
  EXPECT_EQ(gEnemyManager_getEnemyNumAll(3, -1), 0);
  other->setLife(0);
  frame();
  // Variety 1 finds no arrangement point here: the first is refused and the
  // variety falls back to 0, so the second of the batch is a variety 0.
  wave({3, 2, 0, 1, f(1), f(2), f(3), 0});
  EXPECT_EQ(gEnemyManager_getEnemyNumAll(3, -1), 1);
  EXPECT_EQ(TEnemyDragonfly::s_eVarietyCreate, 0);
  ASSERT_NE(TEnemyDragonfly::s_pLast, nullptr);
  EXPECT_EQ(TEnemyDragonfly::s_pLast->m_iVariety, 0);
  EXPECT_EQ(TEnemyDragonfly::s_vCreateCameraOffsetPos.x, 1.0f);
  EXPECT_EQ(TEnemyDragonfly::s_vCreateCameraOffsetPos.z, 3.0f);
  // Variety -1 sends every dragonfly into its escape; -2 does nothing.
  wave({3, 2, 0, -1, 0, 0, 0, 0});
  wave({3, 2, 0, -2, 0, 0, 0, 0});
  for (TEnemyDragonfly* e = TEnemyDragonfly::s_pLast; e != nullptr; e = e->m_pOlder) {
    EXPECT_EQ(e->m_iAIMode, TEnemyDragonfly::AIMODE_ESCAPE);
  }
  EXPECT_EQ(gEnemyManager_getEnemyNumAll(3, -1), 1);
  // Statics outlive a test, so the offset is not left at this wave's (1, 2, 3).
  TEnemyDragonfly::s_vCreateCameraOffsetPos = {40, 30, 5};
}

TEST_F(EnemySetupTest, DangoAndLeechStandAtWorldPointsOthersAtTheSpawnPoint) {
  // The vehicle stands away from the origin and is turned, so a point taken as a world position
  // and one taken relative to the vehicle cannot be confused.
  vehicleAt(100, 0, 0);
  wave({1, 1, 0, 2, f(5), f(6), f(7), 0});
  wave({2, 1, 0, 3, f(5), f(6), f(7), 0});
  wave({10, 2, 0, 1, f(5), f(6), f(7), f(8)});
  wave({10, 1, 0, -1, 0, 0, 0, 0});
  // P: the offset (0, 0, 10) turned to +x from the vehicle.
  wave({20, 1, 0, 0, f(0), f(0), f(10), 0});
  // The dangos are real: each wave's variety and offset were written before it was made.
  std::vector<int> varieties;
  // The list runs from the newest to the oldest, hence the insertion at the front. Kinds 1 and 2
  // both end up in it, which is why two varieties are expected.
  for (const TEnemyDango* d = TEnemyDango::s_pLast; d != nullptr; d = d->m_pOlder) {
    varieties.insert(varieties.begin(), d->m_iVariety);
  }
  EXPECT_EQ(varieties, (std::vector<int>{2, 3}));
  EXPECT_EQ(TEnemyDango::s_vCreateOffset, (ov::_sSerial::_sVector3d{5, 6, 7}));
  EXPECT_EQ(made().size(), 1u) << "only the boss is a stand-in's";
  // Two leeches of variety 1 with the event's four floats; variety -1 sends
  // both into their escape.
  EXPECT_EQ(TEnemyLeech::s_eVarietyCreate, 1);
  EXPECT_EQ(std::vector<float>(std::begin(TEnemyLeech::s_vCreateOffset), std::end(TEnemyLeech::s_vCreateOffset)),
            (std::vector<float>{5, 6, 7, 8}));
  int leeches = 0;
  for (TEnemyLeech* e = TEnemyLeech::s_pLast; e != nullptr; e = e->m_pOlder, ++leeches) {
    EXPECT_EQ(e->m_iVariety, 1);
    EXPECT_EQ(e->m_iAIMode, TEnemyLeech::AIMODE_ESCAPE);
  }
  EXPECT_EQ(leeches, 2);
  // The leech statics are set again by hand, because the values written by the waves above would
  // stay for whatever test makes a leech next.
  TEnemyLeech::s_eVarietyCreate = 0;
  const float offset[4] = {50, 0, -80, 10};
  std::copy(std::begin(offset), std::end(offset), TEnemyLeech::s_vCreateOffset);
  EXPECT_EQ(logOf("new_EnemyBossBtfly"), (std::vector<std::string>{"new_EnemyBossBtfly(20, 110, 0, 0, null)"}));
}

TEST_F(EnemySetupTest, WaterStridersGroupsAndTheFormationFromTheAngle) {
  // Byte 1 of word 3 at 255: only the group manager.
  wave({7, 3, 9, (255 << 8) | 4, 0, 0, 0, f(45)});
  ASSERT_NE(group_root, nullptr);
  // Word 3 packs two values for this kind: the low byte is the mode and the next byte the group.
  // (255 << 8) | 4 is therefore group 255 in mode 4, and the manager is looked up by that group
  // and kind 7.
  const int manager = group_root->get_group_exist(255, 7);
  ASSERT_GE(manager, 0) << "the manager group, whatever the mode";
  EXPECT_EQ(group_root->m_group[manager].m_iActionNo, 0);
  // Mode 1 on it sets its attack delay timer to word 2.
  wave({7, 3, 9, (255 << 8) | 1, 0, 0, 0, f(45)});
  EXPECT_EQ(group_root->m_group[manager].m_iAttackSuccess, 9);
  EXPECT_TRUE(logOf("new_EnemyGerris").empty());
  // An angle of 45 gives formation 3 in the table below. Reading 1 here shows that the angle of a
  // wave that addresses only the group manager is not applied.
  EXPECT_EQ(g_pEnemyManager->m_AttackPoint.m_iFormation, 1);

  // Two water strider species of group 2: the mode byte is the first one's
  // attack type, and each creation steps it on, 3 then 1.
  wave({7, 2, 0, (2 << 8) | 3, 0, 0, 0, f(45)});
  EXPECT_EQ(g_pEnemyManager->getEnemyNum(7, false, 2), 2);
  EXPECT_EQ(g_pEnemyManager->getEnemyNumByGroupID(2, false), 2);
  // The attack type runs round 1 to 3. The first creation takes 3 and steps it to 1, the second
  // takes 1 and steps it to 2, and 2 is what remains.
  EXPECT_EQ(TEnemyGerris::type_attack, 2);
  // The group number for new enemies must be back at 0 after the wave, or later enemies would join
  // group 2.
  EXPECT_EQ(VRBEnemyBase::s_groupIDCurrent, 0);

  struct Row {
    float angle;
    int formation;
  };
  // The angle in word 7 chooses the formation: 10 and -20 are close to straight ahead and give 0,
  // -90 gives 2, 45 gives 3, and 180 and -136 give 1. No arrangement entry exists for these waves,
  // yet the formation is still set.
  for (const Row& row : {Row{-90, 2}, Row{45, 3}, Row{180, 1}, Row{10, 0}, Row{-20, 0}, Row{-136, 1}}) {
    wave({19, 1, 0, 0, 0, 0, 0, f(row.angle)});
    EXPECT_EQ(g_pEnemyManager->m_AttackPoint.m_iFormation, row.formation) << row.angle;
  }
}

TEST_F(EnemySetupTest, SpiderWavesCountTheirGroupAndNumberTheirEntries) {
  // Enemies spawned between the two calls take group 6, so the field already holds three spiders
  // of the group that the next wave asks for.
  VRBEnemyBase::beginGroupID(6);
  for (int n = 0; n < 3; ++n) spawn(13);
  VRBEnemyBase::endGroupID();
  g_standInLog.clear();
  // A negative count is the number wanted in the group, not the number to add. Word 4 is cut from
  // 6.9 to group 6, where three are alive, so a count of -4 makes 4 - 3 = 1 spider.
  wave({13, -4, -1, 0, f(6.9f), 0, 0, 0});
  EXPECT_EQ(logOf("new_Spider").size(), 1u);
  EXPECT_EQ(setup->m_iWaveSize, 1);

  // Entries count up from word 3 for the spider family; kind 19 keeps it.
  console.clear();
  // The misses reveal which entries were asked for: two spiders from word 3 = 2 ask for entries 2
  // and 3, while kind 19 asks for entry 2 twice.
  wave({13, 2, 0, 2, 0, 0, 0, 0});
  wave({19, 2, 0, 2, 0, 0, 0, 0});
  EXPECT_EQ(said("cannot find createEnemy(type:13 arrangeID:2)"), 1);
  EXPECT_EQ(said("cannot find createEnemy(type:13 arrangeID:3)"), 1);
  EXPECT_EQ(said("cannot find createEnemy(type:19 arrangeID:2)"), 2);
  // Kinds 15 and 16 take the arrangement keys of kind 14.
  g_standInLog.clear();
  wave({15, 1, 0, 1, 0, 0, 0, 0});
  wave({14, 1, 0, 1, 0, 0, 0, 0});
  const std::vector<std::string> lines = logOf("new_Spider360p");
  ASSERT_EQ(lines.size(), 1u);
  // The factory names differ, so the comparison starts at the part beginning with "str ", which
  // has to be the same text for kinds 15 and 14.
  const std::string line14 = logOf("new_Spider360")[0];
  EXPECT_EQ(line14.substr(line14.find("str ")), lines[0].substr(lines[0].find("str ")));
}

TEST_F(EnemySetupTest, HorsefliesAimBackAtTheAllyOrFromAnEntry) {
  g_pEnemyManager->m_AttackPoint.m_pos[0].vPos = {1, 2, 3};
  // Word 3 selects the aim of a horsefly: -3 aims back and takes words 4 to 6 and word 7 as its
  // option values, -2 aims at the vehicle, -1 has no aim and uses the words as a place, and 0 or
  // more names an arrangement entry.
  wave({8, 2, 0, -3, f(4), f(5), f(6), f(7)});
  wave({8, 1, 0, -2, 0, 0, 0, 0});
  wave({8, 1, 0, -1, f(30), 0, 0, 0});
  console.clear();
  wave({8, 2, 0, 4, 0, 0, 0, 0});
  const TEnemyHorseflyGroupManager* swarm = TEnemyHorseflyGroupManager::s_pEnemyHorseflyGroupManager;
  ASSERT_NE(swarm, nullptr);
  ASSERT_EQ(swarm->m_listFly.size(), 6u);  // newest first
  // The four waves made 2, 1, 1 and 2 flies. With the newest at index 0, the first wave's pair is
  // at 4 and 5, the -2 fly at 3 and the -1 fly at 2.
  for (int n : {4, 5}) {
    const TEnemyHorsefly& back = *swarm->m_listFly[static_cast<size_t>(n)];
    EXPECT_EQ(back.m_eAimTypeBase, TEnemyHorsefly::AIMPOS_BACK);
    EXPECT_EQ(back.m_vecOptionParam, (_sVector3d{4, 5, 6}));
    EXPECT_EQ(back.m_fOptionParam, 7.0f);
  }
  EXPECT_EQ(swarm->m_listFly[3]->m_eAimTypeBase, TEnemyHorsefly::AIMPOS_VEHICLE);
  EXPECT_EQ(swarm->m_listFly[2]->m_eAimTypeBase, TEnemyHorsefly::AIMPOS_NONE);
  // The place is scattered around the given offset, so it is checked by distance and not for an
  // exact point.
  EXPECT_LT(length(swarm->m_listFly[2]->getPos() - _sVector3d{30, 0, 0}), 25.0f);
  // One arrangement entry for all: missed here, so under the screen centre.
  EXPECT_EQ(said("cannot find createEnemy(type:8 arrangeID:4)"), 2);
}

TEST_F(EnemySetupTest, GiantWaterBugsTakeTheirStaticsAndGroup) {
  using L = TEnemyLethocerus;
  // The bugs the set-up made, oldest first.
  auto bugs = [] {
    // The registry holds enemies of every species, so the cast serves as the filter, and its order
    // gives the order of creation.
    std::vector<L*> out;
    for (VRBEnemyBase* e : *gEnemyManager_getEnemyBasePtr()) {
      if (auto* bug = dynamic_cast<L*>(e)) out.push_back(bug);
    }
    return out;
  };
  vehicleAt(0, 0, 0);
  // Word 3 packs three values here: the low byte is the side (2), the next the group (4) and the
  // third the air id (1). Word 2 is an arrangement entry for this kind and not a refill, which is
  // why m_iRefill stays 0 although the word is 7.
  wave({9, 2, 7, (1 << 16) | (4 << 8) | 2, f(1), f(2), f(3), 0});
  EXPECT_EQ(setup->m_iRefill, 0);
  // Entry 7 is missed without an arrangement: said, and the id cleared.
  EXPECT_EQ(said("Lethocerus EneCon Error ("), 1);
  EXPECT_TRUE(L::hit_count_reset);
  EXPECT_EQ(L::vpos, (_sVector3d{1, 2, 3}));
  EXPECT_EQ(L::iAirID, 1);
  EXPECT_EQ(L::enecon_id, 0);
  // Each bug took the script's flag and side over; both are back at -1.
  EXPECT_EQ(L::debug_flag, -1);
  EXPECT_EQ(L::app_side_now, -1);
  ASSERT_EQ(bugs().size(), 2u);
  for (L* bug : bugs()) {
    EXPECT_EQ(bug->getGroupID(), 4);
    EXPECT_FALSE(bug->m_bPlacedByMatrix);
    EXPECT_EQ(bug->m_iAppSide, 2);
    EXPECT_FALSE(bug->m_bEneCon);
  }
  console.clear();
  // With word 2 at 0 no entry is looked up and so nothing is said. The zero words must also
  // replace the point and air id that the first wave left in the statics.
  wave({9, 1, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(said("Lethocerus"), 0);
  EXPECT_EQ(L::vpos, (_sVector3d{0, 0, 0}));
  EXPECT_EQ(L::iAirID, 0);
  ASSERT_EQ(bugs().size(), 3u);
  EXPECT_EQ(bugs().back()->m_iAppSide, 0);
  EXPECT_EQ(bugs().back()->getGroupID(), 0);
  L::hit_count_reset = false;
}

// The spiders themselves (no maker): each took its number and the entry's
// group, and each constructor left both statics at -1 behind it.
TEST_F(EnemySetupTest, SpidersOfKindThirtyAreNumberedInTheirGroup) {
  // Without a maker the factory builds the real species, whose constructor is what this test is
  // about. The maker is put back straight after the wave, before any assertion can leave the test
  // early.
  vrbSetSpeciesMaker(nullptr);
  // A leftover number from before: the wave has to start counting at 0 again and not go on from 7.
  TEnemySpiderWC::EnemySpiderWC_Index = 7;
  wave({30, 3, 0, 1, 0, 0, 0, 0});
  vrbSetSpeciesMaker(TTestEnemy::make);
  std::vector<TEnemySpiderWC*> spiders;
  for (VRBEnemyBase* e : *gEnemyManager_getEnemyBasePtr()) {
    if (auto* s = dynamic_cast<TEnemySpiderWC*>(e)) spiders.push_back(s);
  }
  ASSERT_EQ(spiders.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(spiders[static_cast<size_t>(i)]->tableIndex, i);
    EXPECT_EQ(spiders[static_cast<size_t>(i)]->tableGroup, 1);
  }
  EXPECT_EQ(TEnemySpiderWC::EnemySpiderWC_Index, -1);
  EXPECT_EQ(TEnemySpiderWC::EnemySpiderWC_Group, -1);
  EXPECT_TRUE(logOf("new_EnemySpiderWC").empty());
}

TEST_F(EnemySetupTest, AWaveIsToppedUpAtTheVehiclesPlaceThenEnds) {
  vehicleAt(0, 0, 0);
  wave({20, 3, 5, 0, f(0), f(0), f(10), 0});
  // An owner state of 2 means the wave is still being looked after; it returns to 0 when the
  // refills are used up and nobody of the wave is left.
  EXPECT_EQ(setup->m_pEvent->ownerState, 2);
  frame();
  ASSERT_EQ(logOf("new_EnemyBossBtfly").size(), 3u);
  for (int refill = 1; refill <= 5; ++refill) {
    // Each round kills the oldest survivor and moves the vehicle before the frame. The replacement
    // must appear at the new place: in round 2 the vehicle is at 200 and the offset adds 10,
    // giving 210 and not the 10 of the first wave.
    kill(made()[refill - 1]);
    vehicleAt(static_cast<float>(refill * 100), 0, 0);
    frame();
    const std::vector<std::string> lines = logOf("new_EnemyBossBtfly");
    ASSERT_EQ(lines.size(), static_cast<size_t>(3 + refill)) << refill;
    EXPECT_EQ(lines.back(), "new_EnemyBossBtfly(20, " + std::to_string(refill * 100 + 10) + ", 0, 0, null)");
  }
  EXPECT_EQ(setup->m_iRefill, 0);
  // Three first enemies and five refills make eight in all. The sixth death finds no refill left,
  // so the count stays at 8, but two are still alive and the wave is not over yet.
  kill(made()[5]);
  frame();
  EXPECT_EQ(logOf("new_EnemyBossBtfly").size(), 8u);
  EXPECT_EQ(setup->m_pEvent->ownerState, 2);
  for (TTestEnemy* e : made()) kill(e);
  frame();
  EXPECT_EQ(setup->m_pEvent->ownerState, 0);
}

TEST_F(EnemySetupTest, SpiderRefillsPickTheirEntriesByWordSix) {
  struct Row {
    const char* name;
    Words words;
    std::vector<int> entries;
  };
  // Word 6 decides how a refill picks its entry. Value 2 repeats word 7; 3 adds the refill's
  // number to it, giving 5, 6, 7; 4 adds that number modulo word 7 to word 3, so 1 with a cycle of
  // 2 gives 1, 2, 1; 0 goes on after the wave, so entry 1 and two spiders continue at 1 + 2 = 3.
  const Row rows[] = {
      {"word 7", {13, 1, 3, 1, 0, 0, f(2), f(5)}, {5, 5, 5}},
      {"word 7 and the count", {13, 1, 3, 1, 0, 0, f(3), f(5)}, {5, 6, 7}},
      {"cycling by word 7", {13, 1, 3, 1, 0, 0, f(4), f(2)}, {1, 2, 1}},
      // A modulo by zero otherwise.
      {"cycling by zero", {13, 1, 3, 1, 0, 0, f(4), f(0)}, {1, 1, 1}},
      {"after the wave", {13, 2, 3, 1, 0, 0, f(0), 0}, {3, 4, 5}},
      {"no entry", {13, 1, 3, -4, 0, 0, f(3), f(5)}, {4, 4, 4}},
  };
  for (const Row& row : rows) {
    for (TTestEnemy* e : made()) kill(e);
    wave(row.words);
    std::vector<int> entries;
    for (int k = 0; k < 3; ++k) {
      for (TTestEnemy* e : made()) kill(e);
      // The console is emptied before each refill frame so that the miss message found afterwards
      // names that frame's entry and not an earlier one.
      console.clear();
      frame();
      for (int entry = 0; entry < 10; ++entry) {
        if (said("cannot find createEnemy(type:13 arrangeID:" + std::to_string(entry) + ")") > 0) {
          entries.push_back(entry);
        }
      }
    }
    EXPECT_EQ(entries, row.entries) << row.name;
  }
}

// Stage words of any bytes: a wave past the registry's reserve is cut, a
// wave placed where nothing is finite is refused, and entries at the ends
// of the integers wrap (the sanitizers would stop an overflow).
TEST_F(EnemySetupTest, GarbledWavesAreCutOrRefused) {
  constexpr int kLow = std::numeric_limits<int>::min();
  constexpr int kHigh = std::numeric_limits<int>::max();
  const int nan = f(std::numeric_limits<float>::quiet_NaN());
  const int inf = f(std::numeric_limits<float>::infinity());
  struct Row {
    const char* name;
    Words words;
    size_t made;
    const char* said;
  };
  // For the entries, the flea row starts at the highest integer, so its second entry wraps to
  // -2147483648, which is the number the message must show. A negative count is limited in size as
  // well: the lowest integer becomes -512 and still makes 512 spiders.
  const Row rows[] = {
      {"a wave past the reserve", {20, 100000, 0, 0, 0, 0, 0, 0}, 512, "wave of 100000 cut to 512"},
      {"the lowest spider wave", {13, kLow, 0, 0, 0, 0, 0, 0}, 512, "cut to -512"},
      {"the highest spider entries", {14, -3, 0, kHigh, 0, 0, 0, 0}, 3, "arrangeID:2147483647)"},
      {"an offset that is not a number", {1, 3, 0, 0, nan, 0, 0, 0}, 0, "wave of kind 1 refused"},
      {"an endless offset", {10, 3, 0, 0, 0, inf, 0, 0}, 0, "wave of kind 10 refused"},
      {"an extra value past any course", {4, 3, 0, 0, 0, 0, 0, f(1e7f)}, 0, "wave of kind 4 refused"},
      {"flea entries past the highest", {5, 2, 0, kHigh, 0, 0, 0, 0}, 0, "arrangeID:-2147483648)"},
      {"the lowest frog entry", {6, 1, 0, kLow, 0, 0, 0, 0}, 0, "modified to index:0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    g_standInLog.clear();
    console.clear();
    wave(row.words);
    EXPECT_EQ(made().size(), row.made);
    // A message may be said more than once in a wave, so one occurrence is enough.
    EXPECT_GE(said(row.said), 1);
    // The field is emptied, the refill dropped and a frame run, so that no row meets the enemies
    // or the unfinished refill of the row before.
    gEnemyManager_killEnemyAll(nullptr);
    setup->m_iRefill = 0;
    frame();
  }
}

TEST_F(EnemySetupTest, ScriptCommandsReachTheManagerTheEnemiesAndTheSpecies) {
  TTestEnemy* a = spawn(13);
  TTestEnemy* b = spawn(20);
  // Only this enemy is in group 4, so commands that name the group can be told apart from those
  // meant for everyone.
  a->setGroupID(4);
  // A plant boss in its build-up, its command count 0.
  ASSERT_NE(new_EnemyBossPlant(at(0, 0, -50), nullptr), nullptr);
  TEnemyManager& manager = *g_pEnemyManager;
  struct Row {
    const char* name;
    Words words;
    std::function<bool()> holds;
  };
  // The rows run in this order on the same manager and some build on earlier ones: the default
  // limit undoes the 5 set just before, and seat on and off are judged in turn. Word 0 is an enemy
  // kind when positive and a command of the manager when negative. A group word of 4 reaches one
  // enemy, and -1 reaches both.
  const Row rows[] = {
      {"horsefly", {8, 1, 2, 3, f(4), f(5), f(6), f(7)}, [] { return TEnemyHorseflyGroup::s_iMemberNum == 2; }},
      {"spider 13", {13, 9, 1, 0, 0, 0, 0, 0}, [] { return TEnemySpiderBase::s_bAttackCenter; }},
      {"spider 17", {17, 10, 0, 0, f(2), f(5), 0, 0}, [] { return TEnemySpiderBase::s_fDispScale == 2.0f; }},
      {"spider boss sights", {22, 1, 0, 0, f(2), 0, 0, 0}, [] { return TEnemyBossSpider::s_bEnableSightON; }},
      {"spider boss minions", {22, 2}, [] { return TEnemyBossSpider::s_bSpiderChildrenAppeared; }},
      {"spider boss type", {22, 3, 2}, [] { return TEnemyBossSpider::s_iType == 2; }},
      {"plant boss", {24, 3, 0, 0, 0, 0, 0, 0}, [] { return enemy_boss_plant != nullptr && enemy_boss_plant->command_count == 1; }},
      {"force camera off", {-3, 0}, [] { return !g_pEnemyManager->m_AttackPoint.m_bForceCamera; }},
      {"force camera on", {-3, 2}, [] { return g_pEnemyManager->m_AttackPoint.m_bForceCamera; }},
      {"attack limit of new enemies", {-4, 5}, [] { return VRBEnemyBase::s_iMaxInAttackNumCurrent == 5; }},
      {"its default", {-5}, [] { return VRBEnemyBase::s_iMaxInAttackNumCurrent == 2; }},
      {"own attack limits", {-9, 7, 4}, [&] { return a->getMaxInAttackNum() == 7 && b->getMaxInAttackNum() == 2; }},
      {"own approach limits", {-18, 6, -1}, [&] { return a->getMaxToAttackNum() == 6 && b->getMaxToAttackNum() == 6; }},
      {"group of new enemies", {-10, 9}, [] { return VRBEnemyBase::s_groupIDCurrent == 9; }},
      {"group back", {-11}, [] { return VRBEnemyBase::s_groupIDCurrent == 0; }},
      {"camera priority", {-12, 3, 4},
       [&] { return a->m_Modules.m_CameraModule.m_iPriority == 3 && b->m_Modules.m_CameraModule.m_iPriority != 3; }},
      {"manager attack limit", {-13, 4}, [&] { return manager.getMaxInAttackNum() == 4; }},
      {"formation with distance", {-14, 2, 0, 0, f(90)},
       [&] { return manager.m_AttackPoint.m_iFormation == 2 && manager.m_AttackPoint.m_fDistance2 == 90; }},
      {"formation keeping it", {-14, 3, 0, 0, f(0)},
       [&] { return manager.m_AttackPoint.m_iFormation == 3 && manager.m_AttackPoint.m_fDistance3 == 130; }},
      {"attack interval", {-19, 12}, [&] { return manager.m_iMinIntInAttack == 12; }},
      {"approach interval", {-20, 13}, [&] { return manager.m_iMinIntToAttack == 13; }},
      {"position spacing", {-21, 0, 0, 0, f(100), f(40), f(30)},
       [&] {
         // The formation row further up left m_fDistance2 at 90; once the spacing has been set it
         // reads 180.
         const CAttackPointModule& m = manager.m_AttackPoint;
         return m.m_fDistance1 == 100 && m.m_fLateral == 40 && m.m_fRow == 30 && m.m_fDistance2 == 180 &&
                m.m_fDistance3 == 130;
       }},
      {"seat by camera", {-22, 0, 0, 0, f(20), f(1), f(2)},
       [&] { return manager.m_fSeatCtrlDeadZone == 20 && !manager.isSeatCtrlByCamera(); }},
      {"seat speed", {-24, 0, 0, 0, f(3.9f)}, [&] { return manager.m_iSeatCtrlSpeed == 3; }},
      {"seat on", {-25}, [&] { return manager.isSeatCtrlByCamera(); }},
      {"seat off", {-23}, [&] { return !manager.isSeatCtrlByCamera(); }},
      {"unknown", {-27, 1}, [] { return true; }},
  };
  for (const Row& row : rows) {
    com0(row.words);
    EXPECT_TRUE(row.holds()) << row.name;
    // The receiver has to be idle again after every command, an unknown one included, or the
    // script could not send the next.
    EXPECT_EQ(setup->m_pEventCom0->command, VRBEventModule::IDLE) << row.name;
  }
  // The spider commands wrote to statics, which would otherwise change the spiders of later tests.
  EnemySpider_resetStaticParam();
  TEnemyBossSpider::s_iType = 0;
  TEnemyBossSpider::s_bEnableSightON = TEnemyBossSpider::s_bSpiderChildrenAppeared = false;

  // Camera targets out and in.
  manager.addCamTarget({1, 2, 3}, 0, 1, 0, 0, 4);
  manager.addCamTarget({1, 2, 3}, 0, 1, 0, 0, 5);
  com0({-8, 4});
  EXPECT_FALSE(manager.m_camTargets[0].bActive);
  EXPECT_TRUE(manager.m_camTargets[1].bActive);
  com0({-7});
  EXPECT_FALSE(manager.m_camTargets[1].bActive);

  // Kills: by group, by kind, all; each ends the refill.
  setup->m_iRefill = 5;
  com0({-2, 4});
  EXPECT_TRUE(a->getTerminate());
  EXPECT_FALSE(b->getTerminate());
  EXPECT_EQ(setup->m_iRefill, 0);
  com0({-17, 20});
  EXPECT_TRUE(b->getTerminate());
  TTestEnemy* c = spawn(5 + 8);
  setup->m_iRefill = 5;
  com0({-1});
  EXPECT_TRUE(c->getTerminate());
  EXPECT_EQ(setup->m_iRefill, 0);
}

TEST_F(EnemySetupTest, TheAutomaticCameraIsSwitchedOnlyWhenItExists) {
  // Sent while no automatic camera has been made yet: the command must simply pass.
  com0({-26, 0});
  auto* camera = new VRBAutoCamera;
  com0({-26, 0});
  EXPECT_FALSE(camera->isSetTargetEnable());
  com0({-26, 3});
  EXPECT_TRUE(camera->isSetTargetEnable());
  // The camera is ended through terminate and not deleted here.
  camera->terminate();
}

TEST_F(EnemySetupTest, TheSecondScriptReceiverKillsTheLastWaveGroup) {
  TTestEnemy* a = spawn(13);
  TTestEnemy* b = spawn(13);
  a->setGroupID(2);
  wave({20, 2, 4, 0, 0, 0, 0, 0});
  EXPECT_EQ(setup->m_iRefill, 4);
  // The command's own word 1 is 0, yet the enemy of group 2 is the one that dies and the one in
  // group 0 lives. The group matches word 1 of the wave sent before, not a word of this command.
  fire(setup->m_pEventCom1, {-2});
  frame();
  EXPECT_TRUE(a->getTerminate());
  EXPECT_FALSE(b->getTerminate());
  EXPECT_EQ(setup->m_iRefill, 0);
  fire(setup->m_pEventCom1, {-3, 0});
  frame();
  EXPECT_FALSE(g_pEnemyManager->m_AttackPoint.m_bForceCamera);
  // A command this receiver does not know must leave the remaining enemy alone.
  fire(setup->m_pEventCom1, {5});
  frame();
  EXPECT_FALSE(b->getTerminate());
  fire(setup->m_pEventCom1, {-1});
  frame();
  EXPECT_TRUE(b->getTerminate());
}

TEST_F(EnemySetupTest, WatchesReleaseTheScriptWhenTheirConditionHolds) {
  VRBEventModule* watch = setup->m_pEventWatch;
  // Type 2: a delay counted from the command's frame.
  fire(watch, {2, 30});
  int released = 0;
  // The limit of 40 frames ends the loop if no release ever comes; released then stays 0 and the
  // check below fails instead of hanging. The frame that reads the command counts as the first of
  // the 30.
  for (int n = 1; n <= 40 && released == 0; ++n) {
    frame();
    if (watch->reply == VRBEventModule::REPLY_RELEASE) released = n;
  }
  EXPECT_EQ(released, 30);
  EXPECT_EQ(watch->ownerState, 0);

  // Type 1 with 0 at once.
  watch->reply = VRBEventModule::IDLE;
  fire(watch, {1, 0});
  frame();
  EXPECT_EQ(watch->reply, VRBEventModule::REPLY_RELEASE);

  // Counts against the set ones: two alive (one in group 3), one dead.
  TTestEnemy* a = spawn(13);
  spawn(13)->setGroupID(3);
  struct Row {
    const char* name;
    Words words;
    bool holds;
  };
  const Row rows[] = {
      {"alive <= 2", {0, 2}, true},           {"alive <= 1", {0, 1}, false},
      {"all <= 2", {3, 2}, true},             {"all <= 1", {3, 1}, false},
      {"horsefly groups gone", {5}, true},    {"group 3 alive <= 0", {6, 3, 0}, false},
      {"group 3 alive <= 1", {6, 3, 1}, true}, {"attacking <= 0", {7, 0}, true},
      {"approaching <= 0", {8, 0}, true},     {"unknown type", {9, 0}, false},
  };
  for (const Row& row : rows) {
    watch->reply = VRBEventModule::IDLE;
    fire(watch, row.words);
    frame();
    EXPECT_EQ(watch->reply == VRBEventModule::REPLY_RELEASE, row.holds) << row.name;
    // A watch whose condition does not hold stays at owner state 2 and keeps waiting; the next
    // row's command replaces it.
    EXPECT_EQ(watch->ownerState, row.holds ? 0 : 2) << row.name;
  }
  // One horsefly and a group for it are enough to stop type 5 from holding, which it did in the
  // table while no group existed.
  VRBEnemyBase* fly = new_Horsefly(at(0, 0, 0), nullptr);
  new_HorseflyGroup(nullptr);
  watch->reply = VRBEventModule::IDLE;
  fire(watch, {5});
  frame();
  EXPECT_NE(watch->reply, VRBEventModule::REPLY_RELEASE);
  fly->setTerminate(true);
  // The number of attackers is written directly, so no enemy has to be brought to attack: 2 is
  // above the limit of 1 and the watch must wait. It is set back because it is a static.
  VRBEnemyAttackModule::s_iInAttackNum = 2;
  fire(watch, {7, 1});
  frame();
  EXPECT_NE(watch->reply, VRBEventModule::REPLY_RELEASE);
  VRBEnemyAttackModule::s_iInAttackNum = 0;

  // Deaths since the watch began; command 2 keeps the base of the last 1.
  watch->reply = VRBEventModule::IDLE;
  fire(watch, {4, 1});
  frame();
  EXPECT_NE(watch->reply, VRBEventModule::REPLY_RELEASE);
  a->setLife(0);
  // Life at 0 alone is not what is counted here; the death is also reported to the manager before
  // the frame that should release the watch.
  gEnemyManager_dieEnemy(a);
  frame();
  EXPECT_EQ(watch->reply, VRBEventModule::REPLY_RELEASE);
  watch->reply = VRBEventModule::IDLE;
  fire(watch, {1, 1, 0});
  // fire has just written its usual command, so this must come after it and before the frame. With
  // the earlier base kept, the death above still counts and the watch is released at once; a new
  // base would have to wait for another death.
  watch->command = 2;
  frame();
  EXPECT_EQ(watch->reply, VRBEventModule::REPLY_RELEASE);
}

TEST_F(EnemySetupTest, StageSoundsSetTheMusicThePresetAndTheStops) {
  audiotest::RequestLogScope requests;
  // The words sent and the one audio request they should cause. A null call means that no request
  // may be made at all, which differs from an empty file name, where a request is made with
  // nothing to play.
  struct Row {
    Words words;
    const char* call;
    const char* file;
    u32 id;
    std::array<float, 3> args;
  };
  // Word 0 is the sound command. Commands 0, 2 and 3 take a music number from word 1, while the
  // preset and the cue sheet stop take their number from word 3 and the preset its float from word
  // 4.
  const Row rows[] = {
      {{0, -1}, "test_request_bgm", "", 0, {-1, 0, 1}},
      {{0, 26}, "test_request_bgm", "sp_st2_1_bgm_onthedecka.osq", 0, {0, 0, 0}},
      {{0, 21}, "test_request_bgm", "s02_bgm01_m.osq", 0, {-1, 0, 1}},
      {{2, -1}, "test_request_bgm", "", 0, {-1, 0, 1}},
      {{2, 5}, nullptr, nullptr, 0, {}},
      {{3, -1}, nullptr, nullptr, 0, {}},
      {{3, 62}, "test_request_bgm", "s06_bgm02_m.osq", 0, {-1, 0, 1}},
      {{4, 0, 0, 3, f(0.5f)}, "setSoundEffectPriset", "", 3, {0.5f, 0, 0}},
      {{5, 0, 0, -1}, "vrbAudio_stop_all", "", 0, {}},
      {{6, 0, 0, 7}, "test_audio_stop_cuesheet", "", 7, {}},
      {{1, 0}, nullptr, nullptr, 0, {}},
  };
  for (const Row& row : rows) {
    vrbRequestLog_clear();
    fire(setup->m_pEventSound, row.words);
    frame();
    EXPECT_EQ(setup->m_pEventSound->command, VRBEventModule::IDLE);
    if (row.call == nullptr) {
      EXPECT_TRUE(requests.all().empty()) << row.words[0] << " " << row.words[1];
      continue;
    }
    ASSERT_EQ(requests.all().size(), 1u) << row.words[0];
    const vrbRequestLogEntry& e = requests.all()[0];
    EXPECT_STREQ(e.call, row.call);
    EXPECT_EQ(e.file, row.file) << row.call;
    EXPECT_EQ(e.id, row.id) << row.call;
    EXPECT_EQ((std::array<float, 3>{e.args[0], e.args[1], e.args[2]}), row.args) << row.call;
  }

  int named = 0;
  // Outside the attract demo a number without music gives an empty string and not null, which is
  // why the first character can be read for every number from -100 to 199.
  for (int n = -100; n < 200; ++n) named += get_bgm_name(n)[0] != 0 ? 1 : 0;
  EXPECT_EQ(named, 23);
  EXPECT_STREQ(get_bgm_name(3), "vrb00i_seforest_050719.osq");
  EXPECT_STREQ(get_bgm_name(4), "");

  // The attract demo ("main" on the attract screens' manager) plays no
  // stage music.
  struct DemoPlay : mtrLoop {
    void init() override {}
    void exec() override {}
    void finish() override {}
  } demo;
  mtrLoopManager screens;
  screens.set(&demo, "main");
  pAdvLoopManager = &screens;
  EXPECT_STREQ(get_bgm_name(0), "s01_bgm01_m.osq");
  // Setting the mode is followed by one exec before the check, so that the manager is really on
  // the "main" screen. Having that screen registered was not enough, as the name returned just
  // before shows.
  screens.setMode("main");
  screens.exec();
  EXPECT_EQ(get_bgm_name(0), nullptr);
  vrbRequestLog_clear();
  fire(setup->m_pEventSound, {0, 0});
  frame();
  EXPECT_TRUE(requests.all().empty());
  // The manager is a local of this test, so the global pointer must not outlive it. Clearing it
  // also brings the stage music names back.
  pAdvLoopManager = nullptr;
  EXPECT_STREQ(get_bgm_name(0), "s01_bgm01_m.osq");

  // The direction script's preset waits for an idle receiver.
  EXPECT_TRUE(set_event_sound_effect(2, 0.25f));
  EXPECT_EQ(setup->m_pEventSound->p[0], 4);
  EXPECT_EQ(setup->m_pEventSound->p[3], 2);
  EXPECT_EQ(setup->m_pEventSound->p[4], f(0.25f));
  // The first preset has not been read yet, so the second call is refused and must not overwrite
  // it. After the frame, the single request carries 2 and not 3, and a new call is accepted again.
  EXPECT_FALSE(set_event_sound_effect(3, 0.5f));
  vrbRequestLog_clear();
  frame();
  ASSERT_EQ(requests.of("setSoundEffectPriset").size(), 1u);
  EXPECT_EQ(requests.of("setSoundEffectPriset")[0].id, 2u);
  EXPECT_TRUE(set_event_sound_effect(3, 0.5f));
  // The last call left a preset waiting. Once the manager is deleted, a further call has to return
  // false and not write to a receiver.
  delete_EnemyManager();
  EXPECT_FALSE(set_event_sound_effect(3, 0.5f));
}

}  // namespace

}  // namespace enemy_setup_test
}  // namespace enemytest
