// The water strider's behaviour: the attack gate with and without the
// registry, the attack start and its steps, the strike, the attack speed,
// the leash, damage and death, and a paced group end to end.
#include "game/enemy/tests/LayoutLookups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/enemy/tests/GerrisFixture.h"
#include "game/player/Player.h"

namespace enemytest {

namespace enemy_gerris_action_test {
namespace {

using ov::_sSerial::_sVector3d;

// Gives every test a vehicle at the origin, a camera looking down at it from z 120 and two players
// in play, so that a loaded strider has places to go to, an attack point and somebody to strike.
class GerrisAction : public GerrisFixture {
 protected:
  void SetUp() override {
    GerrisFixture::SetUp();
    world->vehicleAt({0, 0, 0});
    world->camera({0, 30, 120}, {0, 0, 0});
    for (acpPlayer* p : {&one, &two}) p->status = acpPlayer::STATUS_PLAY;
    g_pPlayer1 = &one;
    g_pPlayer2 = &two;
  }
  void TearDown() override {
    // The players are members of this fixture, so the global pointers are cleared before they are
    // destroyed and cannot dangle into the next test.
    g_pPlayer1 = g_pPlayer2 = nullptr;
    GerrisFixture::TearDown();
  }
  // A loaded strider 100 from the vehicle, set up and in its first frame.
  TEnemyGerris* load(float x = 0, float z = 100) {
    TEnemyGerris* e = create(x, 0, z);
    // kLoadFrames frames complete the model, and the one after them does the set-up, in which the
    // strider takes its attack type and joins its group.
    frames(kLoadFrames + 1);
    return e;
  }
  // Frames until the strider attacks (at most n): the frames taken, -1 none.
  int untilAttack(TEnemyGerris* e, int n) {
    // The check comes before each frame, so a strider that already attacks gives 0, and the check
    // after the loop catches an attack begun in the n-th frame.
    for (int i = 0; i < n; ++i) {
      if (e->isAttacking()) return i;
      frame();
    }
    return e->isAttacking() ? n : -1;
  }

  acpPlayer one{0};
  acpPlayer two{1};
};

TEST_F(GerrisAction, WithoutARegistryEachAttacksAtALoopEndWhenNoEnemyAttacks) {
  TEnemyGerris* a = create(0, 0, 100);
  TEnemyGerris* b = create(40, 0, 100);
  frames(kLoadFrames + 1);
  int first = -1;
  for (int i = 0; i < 60 && first < 0; ++i) {
    frame();
    if (a->isAttacking() || b->isAttacking()) first = i;
  }
  ASSERT_GE(first, 0) << "a walk loop ends within 40 frames";
  EXPECT_NE(a->isAttacking(), b->isAttacking()) << "one enemy attacks already";
  EXPECT_EQ(VRBEnemyBase::getInAttackNum(), 1);
  TEnemyGerris* waiting = a->isAttacking() ? b : a;
  for (int i = 0; i < 100; ++i) {
    frame();
    EXPECT_FALSE(waiting->isAttacking());
  }
}

TEST_F(GerrisAction, AttackStartRaisesLifeAndRunsTheApproachSteps) {
  TEnemyGerris* e = load();  // type 2
  VRBEnemyLifeModule& life = e->m_Modules.m_LifeModule;
  life.m_fLife = 10.0f;
  ASSERT_GE(untilAttack(e, 60), 0);
  EXPECT_NEAR(life.m_fLife, 10.0f + 30.0f * 0.67f, 1e-4f);
  EXPECT_EQ(e->m_iState, TEnemyGerris::STATE_ATTACK_FRONT);
  EXPECT_TRUE(e->m_Modules.m_AttackModule.isAttack());
  EXPECT_GE(e->m_fSideOffset, -10.0f);
  EXPECT_LE(e->m_fSideOffset, 10.0f);
  VRBEnemySOModule& so = e->m_Modules.m_SOModule;
  EXPECT_EQ(so.getCurrentSequence(), TEnemyGerris::ATTACK_3A);
  // The stack plays from its back, so the sequences stand here in reverse order: ATTACK_3B comes
  // next, then ATTACK_3C, and WAIT_2 at the front is last.
  const std::vector<std::pair<int, int>> queued = {{TEnemyGerris::WAIT_2, 0},
                                                   {TEnemyGerris::ATTACK_3C, 0},
                                                   {TEnemyGerris::ATTACK_3B, 0}};
  EXPECT_EQ(so.m_stack, queued) << "the strike, the withdrawal, then WAIT_2";
  EXPECT_EQ(e->m_iAttackStep, TEnemyGerris::STEP_STARTED);
  // One frame takes the position counter from 24 to 23 and sets the hold, which is off again at
  // the attack point.
  frame();
  EXPECT_EQ(e->m_iAttackStep, TEnemyGerris::STEP_EASE);
  EXPECT_TRUE(so.m_bHoldAtEnd);
  EXPECT_EQ(e->m_iHokanPos, 23) << "the approach eased once";
  frames(16);
  EXPECT_EQ(e->m_iAttackStep, TEnemyGerris::STEP_EASE_POS) << "the yaw eased";
  EXPECT_EQ(e->m_iHokanAng, e->m_iHokanPos);
  frames(8);
  EXPECT_EQ(e->m_iAttackStep, TEnemyGerris::STEP_AT_POINT);
  EXPECT_FALSE(so.m_bHoldAtEnd);
}

TEST_F(GerrisAction, ASideAttackPlaysItsVariantMirroredAndADeathInItIsThrownAlongTheView) {
  // The set-up takes the type from this static, so it is written before the load. Type 1 is the
  // mirrored one, which is why the sequences below are the R ones.
  TEnemyGerris::type_attack = 1;
  TEnemyGerris* e = load();
  ASSERT_GE(untilAttack(e, 60), 0);
  EXPECT_EQ(e->m_iState, TEnemyGerris::STATE_ATTACK_SIDE);
  VRBEnemySOModule& so = e->m_Modules.m_SOModule;
  const bool second = e->m_iAttackVariant == 1;
  EXPECT_EQ(so.getCurrentSequence(), second ? TEnemyGerris::ATTACK_2AR : TEnemyGerris::ATTACK_1AR);
  EXPECT_EQ(so.m_stack.back().first, second ? TEnemyGerris::ATTACK_2BR : TEnemyGerris::ATTACK_1BR);
  EXPECT_EQ(so.m_stack.front().first, TEnemyGerris::WAIT_2R);
  // The drawn offset is in [-10, 10]; the second variant moves it 3 more
  // for the mirrored type.
  EXPECT_GE(e->m_fSideOffset, second ? -7.0f : -10.0f);
  EXPECT_LE(e->m_fSideOffset, second ? 13.0f : 10.0f);

  e->m_vecVelocity = _sVector3d::zero;
  e->beginDeathFunc();
  // The camera at (0, 30, 120) looks at the origin, so the view direction is (0, -30, -120) /
  // 123.7. A throw of 7 along it gives about (0, -1.70, -6.79).
  const float len = std::sqrt(30.0f * 30.0f + 120.0f * 120.0f);
  EXPECT_NEAR(e->m_vecVelocity.x, 0.0f, 1e-4f);
  EXPECT_NEAR(e->m_vecVelocity.y, -7.0f * 30.0f / len, 1e-4f);
  EXPECT_NEAR(e->m_vecVelocity.z, -7.0f * 120.0f / len, 1e-4f);
  EXPECT_FALSE(e->m_Modules.m_AttackModule.isAttack());
  EXPECT_EQ(so.getRequestedSequence(), TEnemyGerris::DEAD_1R);
  EXPECT_EQ(e->m_Modules.m_LifeModule.m_iSecondLimit, 0) << "no wait after the death sequence";
}

TEST_F(GerrisAction, TheStrikeHitsOnceCountsASuccessAndTheAttackEnds) {
  TEnemyGroupRoot* root = registry();
  // With a registry in place a strider attacks only if the manager group exists, so without this
  // call untilAttack would return -1.
  ASSERT_EQ(root->manager_create_group(255, 7, 4, 0), 0);
  // The group number is taken at the creation, between these two calls; the strider joins the
  // group later, at its set-up.
  VRBEnemyBase::beginGroupID(2);
  TEnemyGerris* e = load();
  VRBEnemyBase::endGroupID();
  ASSERT_GE(untilAttack(e, 80), 0);
  const int group = e->getGroupID();
  int struck = -1;
  for (int i = 0; i < 200 && struck < 0; ++i) {
    frame();
    if (e->m_iAttackStep >= TEnemyGerris::STEP_STRUCK) struck = i;
  }
  ASSERT_GE(struck, 0);
  EXPECT_TRUE(e->m_Modules.m_AttackModule.m_bHitDone);
  EXPECT_EQ(root->get_attack_success_count(group, 7), 1);
  EXPECT_EQ(e->m_fDamp, 0.98f);
  // The withdrawal: 60 frames, then state 2, then state 1 at a loop end.
  int over = -1;
  for (int i = 0; i < 200 && over < 0; ++i) {
    frame();
    if (e->m_iState == TEnemyGerris::STATE_ATTACK_OVER) over = i;
  }
  ASSERT_GE(over, 0);
  // The attack is given back on entering STATE_ATTACK_OVER, not on the return to skating, so the
  // count is already 0 while the strider waits for its loop end.
  EXPECT_FALSE(e->m_Modules.m_AttackModule.isAttack());
  EXPECT_EQ(VRBEnemyBase::getInAttackNum(), 0);
  for (int i = 0; i < 60 && e->m_iState == TEnemyGerris::STATE_ATTACK_OVER; ++i) frame();
  EXPECT_EQ(e->m_iState, TEnemyGerris::STATE_SKATE) << "it offers itself to the centre only while skating";
}

TEST_F(GerrisAction, WithNobodyInTheGameTheStrikeNeverComesAndTheAttackStays) {
  one.status = two.status = acpPlayer::STATUS_OUT;
  TEnemyGerris* e = load();
  ASSERT_GE(untilAttack(e, 60), 0);
  frames(300);
  EXPECT_LT(e->m_iAttackStep, TEnemyGerris::STEP_STRUCK);
  EXPECT_TRUE(e->isAttacking());
  EXPECT_EQ(VRBEnemyBase::getInAttackNum(), 1) << "held raised, as given";
}

TEST_F(GerrisAction, AttackSpeedByPlayersAndGroupSuccesses) {
  TEnemyGroupRoot* root = registry();
  VRBEnemyBase::beginGroupID(4);
  TEnemyGerris* e = load();
  VRBEnemyBase::endGroupID();
  struct Row {
    bool both;
    int successes;
    float want;
  };
  // The speed is 40 / (base * factor): base 27 with one player and 22 with two, factor 1, 1.5 and
  // 2 for 0, 1 and 2 successes, and still 2 for 3. One player and one success: 27 * 1.5 = 40.5.
  const Row rows[] = {{false, 0, 40 / 27.0f}, {false, 1, 40 / 40.5f}, {false, 2, 40 / 54.0f}, {false, 3, 40 / 54.0f},
                      {true, 0, 40 / 22.0f},  {true, 1, 40 / 33.0f},  {true, 2, 40 / 44.0f}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.successes + (r.both ? 10 : 0));
    two.status = r.both ? acpPlayer::STATUS_IN_GAME : acpPlayer::STATUS_CONTINUE;
    root->set_attack_success_count(4, 7, r.successes);
    EXPECT_NEAR(e->get_attack_speed(), r.want, 1e-6f);
  }
  // The last row left two players and two successes, which would give 40 / 44; without a member
  // number the group's successes are not applied.
  e->m_iGroupMemberNo = -1;
  EXPECT_NEAR(e->get_attack_speed(), 40 / 22.0f, 1e-6f) << "no member number: the base";
}

TEST_F(GerrisAction, DamageIsHalvedOutsideAttacksAndPlaysOneLoop) {
  TEnemyGerris* e = load();
  struct Row {
    bool attacking;
    float damage, want;
  };
  // Outside attacks the damage is halved but not below 1: 10 gives 5, while 1 and 0.5 would give
  // 0.5 and 0.25 and are raised to 1. In an attack 10 stays 10.
  for (const Row& r : {Row{false, 10, 5}, Row{false, 1, 1}, Row{false, 0.5f, 1}, Row{true, 10, 10}}) {
    e->m_iState = r.attacking ? TEnemyGerris::STATE_ATTACK_SIDE : TEnemyGerris::STATE_SKATE;
    float d = r.damage;
    e->decLifeFunc(d);
    EXPECT_EQ(d, r.want) << r.damage << r.attacking;
  }
  e->m_iState = TEnemyGerris::STATE_SKATE;
  VRBEnemyAttackModule::s_iInAttackNum = 1;  // another enemy attacks: no leap at the loop end
  VRBEnemySOModule& so = e->m_Modules.m_SOModule;
  e->beginDamageFunc();
  const int damage = so.getRequestedSequence();
  EXPECT_GE(damage, TEnemyGerris::DAMAGE_1);
  EXPECT_LE(damage, TEnemyGerris::DAMAGE_4);
  EXPECT_EQ(damage % 2, 0) << "unmirrored for type 2";
  frame();
  EXPECT_EQ(so.getCurrentSequence(), damage);
  // The damage sequences are marked as looping in the table and would not run out by themselves;
  // the strider has to leave them after one loop.
  for (int i = 0; i < 20 && so.getCurrentSequence() == damage; ++i) frame();
  EXPECT_EQ(so.getCurrentSequence(), TEnemyGerris::WAIT_2) << "one loop of 12 frames";
  // While attacking no reaction.
  e->m_iState = TEnemyGerris::STATE_ATTACK_FRONT;
  so.clearSequenceRequest();
  e->beginDamageFunc();
  EXPECT_FALSE(so.hasSequenceRequest());
  // The count is static and outlives this test; left at 1 it could hold back the striders of later
  // tests.
  VRBEnemyAttackModule::s_iInAttackNum = 0;
}

TEST_F(GerrisAction, TheLeashCallsItBackWithRewait) {
  TEnemyGerris* e = load(0, 300);  // 300 from the vehicle
  VRBEnemySOModule& so = e->m_Modules.m_SOModule;
  int rewait = -1;
  for (int i = 0; i < 40 && rewait < 0; ++i) {
    frame();
    if (so.getCurrentSequence() == TEnemyGerris::REWAIT) rewait = i;
  }
  ASSERT_GE(rewait, 10) << "past frame 15 of its walk";
  ASSERT_FALSE(so.m_stack.empty());
  EXPECT_EQ(so.m_stack.front().first, TEnemyGerris::WAIT);
  frames(4);
  // The place of type 2 is (0, 0, -50), so seen from z 300 the yaw toward it is near pi, well away
  // from 0.
  EXPECT_NE(e->m_fFaceAngle, 0.0f) << "REWAIT's frame 3 turned it toward its place";
}

TEST_F(GerrisAction, DeathThrowsSplashesLeavesTheGroupAndHandsOnItsType) {
  TEnemyGroupRoot* root = registry();
  VRBEnemyBase::beginGroupID(6);
  TEnemyGerris::type_attack = 1;
  TEnemyGerris* e = load();
  VRBEnemyBase::endGroupID();
  ASSERT_EQ(e->m_iMirror, 1);
  const u32 id = e->getTaskID();
  ASSERT_EQ(TEnemyGerris::type_attack, 2);
  LayoutLookups lookups;
  // The two splashes, in the order thrown.
  const auto splashes = [&] {
    std::vector<std::string> out;
    for (const std::string& f : lookups.files()) {
      if (f == "ny_splash_M.fnr" || f == "mn_splash_L.fnr") out.push_back(f);
    }
    return out;
  };
  e->m_Modules.m_LifeModule.m_fDamage = 1000;
  frame();
  EXPECT_EQ(e->m_iState, TEnemyGerris::STATE_DEAD);
  EXPECT_EQ(TEnemyGerris::type_attack, 1) << "its replacement is type 1";
  EXPECT_EQ(e->m_iGroupMemberNo, -1);
  EXPECT_EQ(root->get_group_member_num(6, 7), 0);
  // The loop indices at which the first and the second splash appear. Had both come in one frame,
  // the list would jump from 0 to 2, frames20 would stay -1 and the lower bound below would fail.
  int frames20 = -1, frames56 = -1;
  for (int i = 0; i < 120 && alive(id); ++i) {
    frame();
    if (frames20 < 0 && splashes().size() == 1) frames20 = i;
    if (frames56 < 0 && splashes().size() == 2) frames56 = i;
    if (alive(id)) {
      EXPECT_EQ(e->m_iSeqNow, TEnemyGerris::DEAD_1R);
    }
  }
  EXPECT_FALSE(alive(id)) << "ended when DEAD_1R had played";
  EXPECT_GT(frames56, frames20);
  EXPECT_GE(frames20, 15);
  EXPECT_EQ(splashes(), (std::vector<std::string>{"ny_splash_M.fnr", "mn_splash_L.fnr"}));
}

// The gate over the registry: a table of set-ups and whether a strider of
// the row's type attacks.
TEST_F(GerrisAction, TheGateFollowsTheCentreAndTheManager) {
  struct Case {
    const char* what;
    bool manager;
    int type;
    bool fill;  // every other slot taken: the strider's member number is -1
    bool finalArea;
    bool attacks;
  };
  const Case cases[] = {
      {"the row's type", true, 2, false, false, true},
      {"another type never wins the centre", true, 0, false, false, false},
      {"no manager group: none attacks", false, 2, false, false, false},
      {"member -1 in a full registry passes the centre", true, 2, true, false, true},
      {"the final area: never", true, 2, false, true, false},
  };
  // The rows share one fixture, so each builds its own registry and undoes the registry, the area
  // and the attack count at its end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TEnemyGroupRoot* root = registry();
    if (c.manager) {
      ASSERT_EQ(root->manager_create_group(255, 7, 4, 0), 0);
    }
    if (c.fill) {
      // Fills the registry with groups of another kind, from number 100 up, until a creation
      // fails. The strider then finds no slot and gets member number -1.
      for (int g = 100; root->create_group_exist(g, 9) >= 0; ++g) {
      }
    }
    if (c.finalArea) world->area(0, "parts02c");
    TEnemyGerris::type_attack = c.type;
    VRBEnemyBase::beginGroupID(1);
    TEnemyGerris* e = load();
    VRBEnemyBase::endGroupID();
    const u32 id = e->getTaskID();
    EXPECT_EQ(e->m_iGroupMemberNo, c.fill ? -1 : 1);
    EXPECT_EQ(untilAttack(e, 120) >= 0, c.attacks);
    if (alive(id)) static_cast<ov::_sTask*>(e)->terminate();
    root->terminate();
    world->area(0, "parts01a");
    // An attacking row's strider is ended in mid-attack; the next row has to start from a count of
    // 0.
    VRBEnemyAttackModule::s_iInAttackNum = 0;
  }
}

TEST_F(GerrisAction, APacedGroupAttacksByTheRows) {
  TEnemyGroupRoot* root = registry();
  ASSERT_EQ(root->manager_create_group(255, 7, 4, 0), 0);
  VRBEnemyBase::beginGroupID(1);
  std::vector<TEnemyGerris*> striders;
  // The three take the types 2, 0 and 1 between them, one each, so a type in the order below names
  // one strider.
  for (float x : {-30.0f, 0.0f, 30.0f}) striders.push_back(create(x, 0, 100));
  VRBEnemyBase::endGroupID();
  frames(kLoadFrames + 1);
  // The strikes are read where they land: the players' shared life.
  const float savedLife = acpPlayer::s_fLife;
  acpPlayer::s_fLife = 1000.0f;
  const float strike = striders[0]->m_Modules.m_AttackModule.m_fAttackDamage;
  ASSERT_GT(strike, 0.0f);
  std::vector<int> order;
  int hits = 0;
  for (int i = 0; i < 3000 && order.size() < 6; ++i) {
    const int before = VRBEnemyBase::getInAttackNum();
    const float life = acpPlayer::s_fLife;
    frame();
    ASSERT_LE(VRBEnemyBase::getInAttackNum(), 1) << "never two at once";
    for (TEnemyGerris* e : striders) {
      // The count before the frame was 0 and this strider attacks after it, so the attack began in
      // this frame; an attack already running has a count of 1 and is not listed again.
      if (e->m_Modules.m_AttackModule.isAttack() && before == 0) order.push_back(e->m_iAttackType);
    }
    if (acpPlayer::s_fLife < life) {
      ++hits;
      EXPECT_NEAR(life - acpPlayer::s_fLife, strike, 1e-3f) << "one strike's damage in frame " << i;
    }
  }
  acpPlayer::s_fLife = savedLife;
  EXPECT_EQ(order, (std::vector<int>{2, 2, 0, 0, 1, 0}));
  EXPECT_EQ(root->get_attack_success_count(1, 7), std::min(hits, 100)) << "each success cost the players once";
  // The loop stops as soon as the sixth attack starts, so only the five before it are sure to have
  // struck.
  EXPECT_GE(hits, 5);
}

}  // namespace

}  // namespace enemy_gerris_action_test
}  // namespace enemytest
