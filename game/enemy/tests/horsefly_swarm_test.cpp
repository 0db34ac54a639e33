// The horsefly swarm: the manager's task order, lists, camera trace, sound
// and life; the instanced batch; the flight groups.
#include <gtest/gtest.h>

// The species' bank before the window system's headers, which define names
// its scene database headers use.
#include "game/enemy/tests/SpeciesModels.h"

#include <algorithm>
#include <string>
#include <vector>

#include "game/enemy/EnemyModelPtn.h"
#include "game/enemy/tests/HorseflyFixture.h"
#include "game/enemy/tests/ModelQueue.h"

namespace enemytest {

namespace horsefly_swarm_test {
namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

class HorseflySwarm : public HorseflyFixture {
 protected:
  static void SetUpTestSuite() { SpeciesBank::SetUpTestSuite(); }
  static void TearDownTestSuite() { SpeciesBank::TearDownTestSuite(); }
  // The swarm's variants holding instances now, in variant order.
  static std::vector<const ov::_sModel*> holding() {
    std::vector<const ov::_sModel*> out;
    for (int v = 0; v < swarm()->m_ptnInst.getVariantNum(); ++v) {
      if (swarm()->m_ptnInst.getInstanceNum(v) > 0) out.push_back(swarm()->m_ptnInst.getVariant(v));
    }
    return out;
  }
  static std::vector<const ov::_sModel*> sorted(std::vector<const ov::_sModel*> models) {
    std::sort(models.begin(), models.end());
    return models;
  }
};

TEST_F(HorseflySwarm, TasksRunTailManagerGroupsNewestFirstThenHorseflies) {
  Fly* a = fly();
  ASSERT_NE(swarm(), nullptr);
  const Manager* manager = swarm();
  const std::vector<vrbRequestLogEntry> omq = requests.of("test_request_omq");
  ASSERT_EQ(omq.size(), 1u);
  EXPECT_EQ(omq[0].file, "OMQ_fly_mv_appear.omq");

  Group* g1 = new Group(0);  // catches a
  Fly* b = fly();            // after the oldest group
  Group* g2 = new Group(0);  // catches b, runs before g1
  Fly* c = fly();            // after g1 again: before b
  EXPECT_EQ(a->getGroupPtr(), g1);
  EXPECT_EQ(b->getGroupPtr(), g2);
  EXPECT_EQ(c->getGroupPtr(), nullptr);
  EXPECT_EQ(manager->m_listFly, (std::vector<Fly*>{c, b, a}));
  EXPECT_EQ(manager->m_listGroup, (std::vector<Group*>{g2, g1}));

  // The swarm leads each level; the enemy manager's own tasks follow.
  const std::vector<const ov::_sTask*> calc = order(_acpTaskManager::LEVEL_CALC);
  ASSERT_GE(calc.size(), 6u);
  EXPECT_EQ(std::vector<const ov::_sTask*>(calc.begin(), calc.begin() + 6),
            (std::vector<const ov::_sTask*>{manager, g2, g1, c, b, a}));
  const std::vector<const ov::_sTask*> draw = order(_acpTaskManager::LEVEL_DRAW);
  ASSERT_GE(draw.size(), 5u);
  EXPECT_NE(dynamic_cast<const TEnemyHorseflyGroupManagerTail*>(draw[0]), nullptr);
  EXPECT_EQ(std::vector<const ov::_sTask*>(draw.begin() + 1, draw.begin() + 5),
            (std::vector<const ov::_sTask*>{manager, c, b, a}));
  frame();
  EXPECT_EQ(swarm(), manager);
  EXPECT_EQ(requests.of("test_request_omq").size(), 1u);  // one manager, one start
}

TEST_F(HorseflySwarm, TraceKeepsTheLast119CameraPositionsByAge) {
  new_EnemyHorseflyGroupManager();
  Manager& m = *swarm();
  const auto record = [&](float x) {
    rig->pose({x, 0, 0}, {x, 0, -50});
    m.updateTrace();
  };
  Vec3 out{7, 7, 7};
  EXPECT_EQ(m.getNearestTracePos(&out, &out, -1, 0), -1);
  EXPECT_FALSE(m.getTracePos(0, &out));

  record(1);  // one entry
  EXPECT_EQ(m.getNearestTraceSpd(&out, &out, 0, 1), 0);
  EXPECT_EQ(out, Vec3::zero);
  record(3);  // ages: 0 -> x 3, 1 -> x 1
  out = {100, 0, 0};
  EXPECT_EQ(m.getNearestTraceSpd(&out, &out, 0, 1), 0);
  EXPECT_EQ(out, (Vec3{2, 0, 0}));

  for (int x = 4; x <= 140; ++x) record(static_cast<float>(x));
  EXPECT_EQ(m.m_iTraceNum, 119);
  ASSERT_TRUE(m.getTracePos(0, &out));
  EXPECT_EQ(out.x, 140);
  ASSERT_TRUE(m.getTracePos(118, &out));
  EXPECT_EQ(out.x, 22);
  const Vec3 before{5, 5, 5};
  out = before;
  EXPECT_FALSE(m.getTracePos(119, &out));
  EXPECT_FALSE(m.getTracePos(-1, &out));
  EXPECT_EQ(out, before);

  struct Row {
    const char* name;
    float pointX;
    int centre, range;
    int age;      // -1: nothing found
    float speed;  // x of the one-frame movement found
  };
  const Row rows[] = {
      {"centre 0 range 1: ages 0 and 1 only", 100, 0, 1, 1, 1},
      {"centre -1: the whole trace", 100, -1, 0, 40, 1},
      {"the window ends at the oldest age", 0, 110, 20, 118, 1},
      {"a window past the trace", 0, 200, 5, -1, 0},
      {"equal distances: the youngest", 139.5f, -1, 0, 0, 1},
  };
  for (const Row& r : rows) {
    Vec3 spd{9, 9, 9};
    const Vec3 point{r.pointX, 0, 0};
    EXPECT_EQ(m.getNearestTraceSpd(&spd, &point, r.centre, r.range), r.age) << r.name;
    EXPECT_EQ(spd.x, r.age < 0 ? 9 : r.speed) << r.name;
  }
}

TEST_F(HorseflySwarm, TheSwarmCueFollowsTheFreeHorseflies) {
  Fly* a = fly(-20, 0, -80);
  Fly* b = fly(20, 10, -80);
  const Vec3 centre = (a->getPos() + b->getPos()) * 0.5f;
  frame();
  std::vector<vrbRequestLogEntry> cues = requests.of("vrbAudio_request3d_keep_add_base");
  ASSERT_GE(cues.size(), 1u);
  EXPECT_EQ(cues[0].id, 0x04232A03u);
  EXPECT_NEAR(cues[0].position.x, centre.x, 1e-4);
  EXPECT_NEAR(cues[0].position.y, centre.y, 1e-4);
  EXPECT_NEAR(cues[0].position.z, centre.z, 1e-4);

  new Group(0);
  frame();
  EXPECT_EQ(swarm()->m_iSound, -1);  // all grouped: released
  vrbRequestLog_clear();
  fly();
  frame();
  cues = requests.of("vrbAudio_request3d_keep_add_base");
  ASSERT_EQ(cues.size(), 1u);
  EXPECT_EQ(cues[0].id, 0x04232A03u);
}

TEST_F(HorseflySwarm, TheManagerEndsInTheFrameItHoldsNothing) {
  new_EnemyHorseflyGroupManager();
  Manager* manager = swarm();
  const u32 handle = manager->ulHandle;
  new Group(0);  // catches nobody: ends in its first calc, after the manager's
  frame();
  EXPECT_TRUE(alive(manager, handle));
  EXPECT_EQ(swarm(), manager);
  frame();
  EXPECT_EQ(swarm(), nullptr);
  EXPECT_FALSE(alive(manager, handle));
  // The tail found no manager at its draw and ended too.
  for (const ov::_sTask* task : order(_acpTaskManager::LEVEL_DRAW)) {
    EXPECT_EQ(dynamic_cast<const TEnemyHorseflyGroupManagerTail*>(task), nullptr);
  }
}

// A task at the tail of the group that makes a horsefly in its calc, after
// the manager's.
class LateMaker : public _acpTask<LateMaker> {
 public:
  LateMaker() : _acpTask(LINK_GROUP_TAIL, nullptr) { attachProc(_acpTaskManager::LEVEL_CALC, &LateMaker::calc); }
  void calc() {
    made = new_Horsefly(enemytest::at(0, 0, -80), nullptr);
    detachProc(_acpTaskManager::LEVEL_CALC);
  }
  VRBEnemyBase* made = nullptr;
};

TEST_F(HorseflySwarm, AHorseflyMadeAsTheSwarmEndsGetsANewManager) {
  SpeciesBank bank;
  ASSERT_TRUE(bank.open());
  ModelQueue queue(main());
  new_EnemyHorseflyGroupManager();
  Manager* old = swarm();
  LateMaker* maker = new LateMaker;
  frame();
  ASSERT_NE(maker->made, nullptr);
  Manager* now = swarm();
  ASSERT_NE(now, nullptr);
  EXPECT_NE(now, old);
  EXPECT_EQ(now->m_listFly, (std::vector<Fly*>{static_cast<Fly*>(maker->made)}));
  frame();
  const std::vector<const ov::_sModel*> held = holding();
  ASSERT_EQ(held.size(), 1u);
  queue.clear();
  frame();
  // One tail submits the new manager's batch: the horsefly is drawn once.
  EXPECT_EQ(queue.models(), held);
}

TEST_F(HorseflySwarm, TheBatchIsSubmittedEmptiedAndRefilled) {
  SpeciesBank bank;
  ASSERT_TRUE(bank.open());
  ModelQueue queue(main());
  fly(-20, 0, -80);
  fly(20, 0, -80);
  fly(0, 0, 500);  // behind the camera: not drawn
  frame();         // the tail submitted the empty batch, the flies filled it
  EXPECT_TRUE(queue.models().empty());
  int held = 0;
  for (int v = 0; v < 4; ++v) held += swarm()->m_ptnInst.getInstanceNum(v);
  EXPECT_EQ(held, 2);
  // The tail submits every variant the flies filled in the frame before.
  const std::vector<const ov::_sModel*> filled = holding();
  frame();
  EXPECT_EQ(sorted(queue.models()), sorted(filled));
  VRBEnemySOModule::s_bEnableCulling = false;
  frame();
  held = 0;
  for (int v = 0; v < 4; ++v) held += swarm()->m_ptnInst.getInstanceNum(v);
  EXPECT_EQ(held, 3);
}

TEST(ModelPtnInst, AVariantHoldsOneLessThanItsLimit) {
  vrtest::ConsoleCapture console;
  *g_dbgConsole.getDebugOutFlag() = true;
  VRBModelPtnInst batch;
  batch.init(nullptr, 0, 4, 128);
  const _sMatrix34 m = _sMatrix34::unit;
  for (int i = 0; i < 128; ++i) batch.addModel(1, &m);
  EXPECT_EQ(batch.getInstanceNum(1), 127);
  batch.addModel(4, &m);
  batch.addModel(-1, &m);
  const std::vector<std::string> lines = console.lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "ModelPtnInst:over max 128\n"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "illegal index 4\n"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "illegal index -1\n"), 1);
  // Only the variant holding instances goes to the main layer.
  acpMain main;
  g_pAcpMain = &main;
  {
    ModelQueue queue(main);
    batch.draw();
  }
  g_pAcpMain = nullptr;
  for (int v = 0; v < 4; ++v) {
    EXPECT_EQ((batch.getVariant(v)->ulFlags & ov::_sModel::FLAG_QUEUED) != 0, v == 1) << v;
  }
  batch.clearInstance();
  EXPECT_EQ(batch.getInstanceNum(1), 0);
  *g_dbgConsole.getDebugOutFlag() = false;
}

TEST_F(HorseflySwarm, AGroupTakesItsCountOrEveryFreeHorseflyWhenTooFewWouldBeLeft) {
  struct Row {
    int free, asked, caught;
  };
  for (const Row& r : {Row{40, 15, 15}, Row{25, 15, 25}, Row{30, 15, 15}, Row{29, 15, 29}, Row{10, 0, 10},
                       Row{10, -1, 10}, Row{5, 15, 5}}) {
    SCOPED_TRACE(std::to_string(r.free) + " free, " + std::to_string(r.asked) + " asked");
    std::vector<Fly*> flies;
    for (int i = 0; i < r.free; ++i) flies.push_back(fly());
    Group::s_iMemberNum = r.asked;
    Group* g = new Group(0);
    EXPECT_EQ(g->m_listFly.size(), r.caught);
    // Caught newest first, so the last caught is rank 0.
    if (r.caught > 0) {
      EXPECT_EQ(g->getMyRank(flies[static_cast<size_t>(r.free - r.caught)]), 0);
    }
    for (Fly* f : flies) f->setTerminate(true);
    frames(3);  // the members, then the group, then the manager
    EXPECT_EQ(swarm(), nullptr);
  }
}

TEST_F(HorseflySwarm, AGroupWaitsItsDelayAndEndsWithoutAManager) {
  Group* lone = new Group(0);
  const u32 loneHandle = lone->ulHandle;
  frame();
  EXPECT_FALSE(alive(lone, loneHandle));

  fly();
  Group* g = new Group(3);
  EXPECT_EQ(g->m_eCalcMode, Group::CALC_MODE_NONE);
  const int counts[] = {0, 0, 0, 0, 1, 2};  // after frames 1..6
  for (int n = 1; n <= 6; ++n) {
    frame();
    EXPECT_EQ(g->m_eCalcMode, n >= 4 ? Group::CALC_MODE_AROUND : Group::CALC_MODE_NONE) << n;
    EXPECT_EQ(g->m_iModeCount, counts[n - 1]) << n;
  }
}

TEST_F(HorseflySwarm, AGroupFliesAroundThenAttacksAndTimesOut) {
  Fly* a = fly();
  Group* g = new Group(0);
  EXPECT_EQ(g->m_eCalcMode, Group::CALC_MODE_AROUND);
  EXPECT_EQ(g->m_iModeTimer, 120);
  frames(120);
  EXPECT_EQ(g->m_eCalcMode, Group::CALC_MODE_AROUND);
  a->m_bEscape = true;
  a->m_aimQueue.push_back({Fly::AIMPOS_3D, Vec3{1, 2, 3}});
  frame();
  EXPECT_EQ(g->m_eCalcMode, Group::CALC_MODE_ATTACK);
  EXPECT_EQ(g->m_iModeTimer, 240);
  EXPECT_EQ(Group::getAttackGroupNum(), 1);
  EXPECT_FALSE(a->m_bEscape);
  EXPECT_TRUE(a->m_aimQueue.empty());
  EXPECT_GE(a->m_fSpdMaxTgt, 0.6f);
  EXPECT_LE(a->m_fSpdMaxTgt, 0.8f);
  EXPECT_GE(a->m_fAccelLimitTgt, 0.12f);
  EXPECT_LE(a->m_fAccelLimitTgt, 0.13f);

  // Past 900 frames in attack every member is told to end, every frame.
  console.clear();
  g->m_iModeCount = 900;
  a->m_Modules.m_AttackModule.m_bAttack = true;  // not diving yet in this test
  g->calcAttack();
  EXPECT_EQ(said("horsefly group time up"), 0);
  g->m_iModeCount = 901;
  g->calcAttack();
  EXPECT_EQ(said("horsefly group time up"), 1);
  EXPECT_TRUE(a->getTerminate());
  a->m_Modules.m_AttackModule.m_bAttack = false;
  frames(3);
  EXPECT_EQ(swarm(), nullptr);  // the member, then the group, then the manager
  EXPECT_EQ(Group::getAttackGroupNum(), 0);
}

TEST_F(HorseflySwarm, AttackControlPointsLagByRankAndReachTheCamera) {
  fly();
  Group* g = new Group(0);
  g->setCalcMode(Group::CALC_MODE_ATTACK);
  Vec3 a, b;
  std::vector<Vec3> own;
  std::vector<float> ownRatio;
  for (int n = 0; n < 12; ++n) {
    Vec3 out;
    ownRatio.push_back(g->getAttackCtrlPos(out, a, b, 0));
    own.push_back(out);
    if (n >= 5) {
      Vec3 lagged;
      g->getAttackCtrlPos(lagged, a, b, 5);
      EXPECT_NEAR(length(lagged - own[static_cast<size_t>(n - 5)]), 0, 1e-3) << n;
    }
    ++g->m_iModeCount;
    ++g->m_iPhase;
  }
  EXPECT_FLOAT_EQ(ownRatio[6], 6.0f / 240.0f);
  struct Row {
    int count, lag;
    float ratio;
  };
  for (const Row& r : {Row{240, 0, 1.0f}, Row{241, 0, 1.0f}, Row{245, 5, 1.0f}, Row{246, 5, 1.0f},
                       Row{120, 5, 115.0f / 240.0f}, Row{3, 5, 0.0f}}) {
    g->m_iModeCount = r.count;
    Vec3 out;
    EXPECT_FLOAT_EQ(g->getAttackCtrlPos(out, a, b, r.lag), r.ratio) << r.count << " " << r.lag;
  }
  g->m_iModeCount = 300;
  Vec3 out;
  g->getAttackCtrlPos(out, a, b, 5);
  EXPECT_NEAR(length(out - *gEnemyManager_getCamPos()), 0, 1e-4);
}

TEST_F(HorseflySwarm, MembersAlongTheAttackLineBuzzThenDive) {
  std::vector<Fly*> flies;
  for (int i = 0; i < 6; ++i) flies.push_back(fly());
  Group* g = new Group(0);
  g->setCalcMode(Group::CALC_MODE_ATTACK);
  g->m_iModeCount = 150;  // ratio 0.625: members may buzz and dive
  Vec3 out, a, b;
  g->getAttackCtrlPos(out, a, b, 0);
  const float fractions[] = {0.3f, 0.7f, 0.9f, 0.97f, 0.97f, 0.97f};
  for (size_t i = 0; i < flies.size(); ++i) flies[i]->m_vecPos = a + (b - a) * fractions[i];
  flies[4]->m_Modules.m_AttackModule.m_bAttack = true;  // already diving
  flies[5]->setTerminate(true);                         // ending
  vrbRequestLog_clear();
  g->calcAttack();
  const std::vector<vrbRequestLogEntry> buzz = requests.of("vrbAudio_request3d_keep_add_base");
  ASSERT_EQ(buzz.size(), 2u);
  for (const vrbRequestLogEntry& e : buzz) EXPECT_EQ(e.id, 0x04222902u);
  EXPECT_EQ(flies[0]->m_iSoundAttack, -1);
  EXPECT_NE(flies[1]->m_iSoundAttack, -1);
  EXPECT_NE(flies[2]->m_iSoundAttack, -1);
  EXPECT_TRUE(flies[3]->isAttacking());
  EXPECT_EQ(flies[3]->m_eAimType, Fly::AIMPOS_PLAYER);
  EXPECT_EQ(flies[3]->m_vecAim.z, 8.0f);
  EXPECT_GE(flies[3]->m_vecAim.x, 100.0f);
  EXPECT_LE(flies[3]->m_vecAim.x, 1260.0f);
  EXPECT_GE(flies[3]->m_vecAim.y, 100.0f);
  EXPECT_LE(flies[3]->m_vecAim.y, 668.0f);
  EXPECT_EQ(flies[3]->m_iAttackFrame, 30);
  EXPECT_EQ(flies[4]->m_eAimType, Fly::AIMPOS_NONE);
  EXPECT_FALSE(flies[5]->isAttacking());
  // One buzz each: a second pass starts none.
  vrbRequestLog_clear();
  g->calcAttack();
  EXPECT_EQ(requests.of("vrbAudio_request3d_keep_add_base").size(), 0u);
  flies[4]->m_Modules.m_AttackModule.m_bAttack = false;
}

TEST_F(HorseflySwarm, APathPointBehindAWallIsPulledBackToIt) {
  HorseflyWall wall(vrbColliTools::kColourWall, -50);
  new_EnemyHorseflyGroupManager();
  Group* g = new Group(0);  // no members: only its path
  g->m_vecTgtPos = {0, 0, -20};
  g->calcAround();  // toward the loop at depth 80, behind the wall
  EXPECT_NEAR(g->m_vecTgtPos.z, -40.0f, 1e-3f);
  // In front of the wall the point is the loop's own.
  g->m_fTgtZ = 30;
  g->m_vecTgtPos = {0, 0, -20};
  g->calcAround();
  _sVector3d screen;
  VRBEnemyBase::getProjectXYZ(&screen, &g->m_vecTgtPos, -1, nullptr);
  EXPECT_NEAR(screen.z, 30.0f, 1e-3f);
  g->_sTask::terminate();
}

TEST_F(HorseflySwarm, AGroupEndsWhenItsLastMemberHasGone) {
  Fly* a = fly();
  Group* g = new Group(0);
  const u32 handle = g->ulHandle;
  a->setTerminate(true);
  frame();  // a ends after its life step
  EXPECT_TRUE(alive(g, handle));
  frame();
  EXPECT_FALSE(alive(g, handle));
  EXPECT_FALSE(EnemyHorseflyIsGroupExist());
}

TEST_F(HorseflySwarm, MemberListsRankAndSwap) {
  Fly* a = fly();
  Fly* b = fly();
  Fly* c = fly();
  Group* g = new Group(0);  // caught c, b, a: a ends in front
  EXPECT_EQ(g->getMyRank(a), 0);
  EXPECT_EQ(g->getMyRank(c), 2);
  EXPECT_EQ(g->getPrev(a), nullptr);
  EXPECT_EQ(g->getNext(a), b);
  EXPECT_EQ(g->getNext(c), nullptr);
  g->swapPrev(c);
  EXPECT_EQ(g->getMyRank(c), 1);
  g->swapPrev(a);  // first: nothing
  EXPECT_EQ(g->getMyRank(a), 0);
  Fly* stranger = fly();
  EXPECT_EQ(g->getMyRank(stranger), 3);
  EXPECT_EQ(g->getPrev(stranger), nullptr);
  // The group going frees its members; they stay in the swarm.
  g->_sTask::terminate();
  EXPECT_EQ(a->getGroupPtr(), nullptr);
  EXPECT_EQ(c->getGroupPtr(), nullptr);
  EXPECT_EQ(swarm()->m_listFly.size(), 4u);
}

}  // namespace

}  // namespace horsefly_swarm_test
}  // namespace enemytest
