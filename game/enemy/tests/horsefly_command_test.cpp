// The set-up script's horsefly commands, the group query and the start-up
// tuning.
#include <cmath>
#include <functional>
#include <limits>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "game/enemy/EnemyArrange.h"
#include "game/enemy/tests/HorseflyFixture.h"
#include "engine/database/Bone.h"
#include "game/player/AutoCamera.h"
#include "platform/arcade/game/System.h"

namespace enemytest {

namespace horsefly_command_test {
namespace {

using ov::_sSerial::_sVector3d;

class HorseflyCommand : public HorseflyFixture {
 protected:
  // Packs the arguments as the script does: the command and its A and B in the integer words, x, y
  // and z in the float words, with the fourth float left at 0.
  static void run(int command, int a = 0, int b = 0, float x = 0, float y = 0, float z = 0) {
    int iv[3] = {command, a, b};
    float fv[4] = {x, y, z, 0};
    EnemyHorseflyCommand(iv, fv);
  }
};

TEST_F(HorseflyCommand, EveryCommandRow) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Row {
    const char* name;
    std::function<void()> before;  // may be empty
    int command, a, b;
    float x, y, z;
    std::function<bool()> holds;
  };
  // Names the values resetTunables gives, together with the fly-away switch the loop turns off. A
  // row that expects no change is compared with these.
  const auto untouched = [] {
    return Group::s_iMemberNum == 15 && Group::s_iModeFlyAroundTimer == 120 && Group::s_iModeAttackTimer == 240 &&
           Fly::s_AimTypeUser == Fly::AIMPOS_NONE && !Manager::s_bFlyAway && Fly::s_fPosTgtZ == 80.0f;
  };
  // Commands 1 to 12 are known; 0, negative numbers and 13 must fall through. Many rows give
  // arguments that would change something if the command acted on them, so doing nothing is a real
  // result.
  const Row rows[] = {
      {"0 does nothing", {}, 0, 5, 5, 1, 1, 1, untouched},
      {"negative does nothing", {}, -1, 5, 5, 1, 1, 1, untouched},
      {"13 does nothing", {}, 13, 5, 5, 1, 1, 1, untouched},
      {"1 sets the member count", {}, 1, 7, 0, 0, 0, 0, [] { return Group::s_iMemberNum == 7; }},
      {"2 changes nothing", {}, 2, 1, 0, 0, 0, 0, untouched},
      {"3 without a manager: a group that ends", {}, 3, 0, 0, 0, 0, 0, [] { return swarm() == nullptr; }},
      {"4 keeps a fly-around time below 1", {}, 4, 0, 300, 0, 0, 0,
       [] { return Group::s_iModeFlyAroundTimer == 120 && Group::s_iModeAttackTimer == 300; }},
      {"4 sets both", {}, 4, 60, 90, 0, 0, 0,
       [] { return Group::s_iModeFlyAroundTimer == 60 && Group::s_iModeAttackTimer == 90; }},
      {"5 with a zero vector goes along +z", {}, 5, 0, 0, 0, 0, 0,
       [] { return Manager::s_bFlyAway && Manager::s_vecFlyAway == _sVector3d{0, 0, 1}; }},
      {"5 with a NaN vector goes along +z", {}, 5, 0, 0, nan, 0, 0,
       [] { return Manager::s_vecFlyAway == _sVector3d{0, 0, 1}; }},
      {"6 resets the script aim and the depth",
       [] {
         // Each value is moved off its default first, since a reset of values already at rest
         // would prove nothing.
         Fly::s_AimTypeUser = Fly::AIMPOS_3D;
         Fly::s_vecOptionParam = {1, 1, 1};
         Fly::s_fOptionParam = 2;
         Fly::s_fPosTgtZ = 30;
       },
       6, 0, 0, 0, 0, 0,
       [] {
         return Fly::s_AimTypeUser == Fly::AIMPOS_NONE && Fly::s_vecOptionParam == _sVector3d::zero &&
                Fly::s_fOptionParam == 0 && Fly::s_fPosTgtZ == 80;
       }},
      {"7 with A 2, B 0 sets the aim vector", {}, 7, 2, 0, 4, 5, 6,
       [] { return Fly::s_AimTypeUser == Fly::AIMPOS_3D && Fly::s_vecOptionParam == _sVector3d{4, 5, 6}; }},
      {"7 with A 1 sets the type only", {}, 7, 1, 0, 4, 5, 6,
       [] { return Fly::s_AimTypeUser == Fly::AIMPOS_2D && Fly::s_vecOptionParam == _sVector3d::zero; }},
      {"7 with no arrangement says so", {}, 7, 2, 3, 8, 0, 0,
       [] { return Fly::s_AimTypeUser == Fly::AIMPOS_3D && Fly::s_vecOptionParam == _sVector3d::zero; }},
      {"7 with a point at infinity changes nothing", {}, 7, 2, 0, std::numeric_limits<float>::infinity(), 0, 0,
       [] { return Fly::s_AimTypeUser == Fly::AIMPOS_3D && Fly::s_vecOptionParam == _sVector3d::zero; }},
      {"7 with a NaN kind says so", {}, 7, 2, 3, nan, 0, 0,
       [] { return Fly::s_AimTypeUser == Fly::AIMPOS_3D && Fly::s_vecOptionParam == _sVector3d::zero; }},
      {"8 without an arrangement changes nothing", {}, 8, 8, 1, 0, 0, 0, untouched},
      {"9 with 0 and no manager changes nothing", {}, 9, 0, 0, 0, 0, 0, untouched},
      {"10 without a manager changes nothing", {}, 10, 1, 1, 5, 2, 30, [] { return swarm() == nullptr; }},
      {"11 without a manager changes nothing", {}, 11, 0, 0, 1, 2, 3, [] { return swarm() == nullptr; }},
      {"12 without a boss spider changes nothing", {}, 12, 0, 0, 0, 0, 0, untouched},
  };
  for (const Row& r : rows) {
    // The tunables are static and would carry from row to row. The fly-away vector starts at (0,
    // 1, 0), so finding (0, 0, 1) afterwards proves that command 5 wrote it.
    resetTunables();
    Manager::s_bFlyAway = false;
    Manager::s_vecFlyAway = {0, 1, 0};
    if (r.before) r.before();
    console.clear();
    run(r.command, r.a, r.b, r.x, r.y, r.z);
    // The frame lets a group made without any horseflies end, and its manager with it, which is
    // what the row for command 3 expects.
    frame();
    EXPECT_TRUE(r.holds()) << r.name;
    // Only a command 7 with B above 0 looks for an arrangement point, so only those rows may print
    // the line. The point at infinity has B 0 and is turned down silently.
    const int said7 = said("horsefly:StaticParam: cannot get AIMPOS_3D");
    EXPECT_EQ(said7, r.command == 7 && r.b > 0 ? 1 : 0) << r.name;
  }
  Manager::s_bFlyAway = false;
}

TEST_F(HorseflyCommand, CommandsOnALiveSwarm) {
  // 1 with 0 or -1: the next group takes every free horsefly.
  for (int a : {0, -1}) {
    // Forty is well above the default of 15 members, so a group that holds all of them shows that
    // the limit is off.
    std::vector<Fly*> flies;
    for (int i = 0; i < 40; ++i) flies.push_back(fly());
    run(1, a);
    run(3, 0);
    ASSERT_NE(swarm(), nullptr);
    ASSERT_EQ(swarm()->m_listGroup.size(), 1u);
    EXPECT_EQ(swarm()->m_listGroup[0]->m_listFly.size(), 40) << a;
    for (Fly* f : flies) f->setTerminate(true);
    frames(3);
    ASSERT_EQ(swarm(), nullptr);
  }
  // The loop left the member count at -1; the parts below rely on the defaults, among them the
  // attack time of 240.
  resetTunables();

  // 3 with a negative delay starts at once and runs.
  fly();
  run(3, -1);
  ASSERT_EQ(swarm()->m_listGroup.size(), 1u);
  Group* now = swarm()->m_listGroup[0];
  frame();
  // The group is there before any frame has run, and after one frame its count is 1, so a negative
  // delay works like 0.
  EXPECT_EQ(now->m_iModeCount, 1);
  delete_HorseflyGroupAll(nullptr);

  // 3 with a delay; 4 reaches later groups only.
  fly();
  // With a delay of 2 there is no group after one frame, and there is one after three.
  run(3, 2);
  Group* waiting = nullptr;
  frame();
  EXPECT_TRUE(swarm()->m_listGroup.empty());
  frames(2);
  ASSERT_EQ(swarm()->m_listGroup.size(), 1u);
  waiting = swarm()->m_listGroup[0];
  // A is 0 here, so the fly-around time keeps its 120 and only the attack time becomes 300. The
  // waiting group copied 240 when it was made and keeps it. New groups go to the front of the
  // list, so index 0 below is the later one.
  run(4, 0, 300);
  EXPECT_EQ(waiting->m_iAttackTimer, 240);
  fly();
  run(3, 0);
  EXPECT_EQ(swarm()->m_listGroup[0]->m_iAttackTimer, 300);
  EXPECT_EQ(swarm()->m_listGroup[0]->m_iFlyAroundTimer, 120);

  // 9: camera targets of every group off; other arguments are unknown.
  run(9, 0);
  for (const Group* g : swarm()->m_listGroup) EXPECT_FALSE(g->hasCamTarget());
  console.clear();
  run(9, 4);
  EXPECT_EQ(said("COMMAND:horsefly unknown command 4"), 1);

  // 10 and 11: the manager's camera target beside the allied vehicle.
  run(10, 1, 1, 5, 2, 30);
  run(11, 0, 0, 1, 2, 3);
  const Manager& m = *swarm();
  EXPECT_TRUE(m.m_bCamTarget);
  EXPECT_EQ(m.m_iCamTargetMode, 1);
  EXPECT_EQ(m.m_iCamTargetPriority, 5);
  EXPECT_EQ(m.m_iCamTargetType, 2);
  EXPECT_EQ(m.m_fCamTargetRadius, 30.0f);
  EXPECT_EQ(m.m_vecCamTargetOffset, (_sVector3d{1, 2, 3}));
  // Words outside the int range name nothing: no change.
  run(10, 0, 0, 3e9f, 1, 7);
  run(10, 0, 0, 1, std::numeric_limits<float>::infinity(), 7);
  EXPECT_TRUE(m.m_bCamTarget);
  EXPECT_EQ(m.m_fCamTargetRadius, 30.0f);

  // 12 with a boss spider: every horsefly aims 50 above it.
  TTestEnemy* boss = spawn(22, 10, 0, -60);
  run(12);
  // Both the aim in force and the base aim are set, and the boss is kept by its handle, not by
  // pointer.
  for (const Fly* f : swarm()->m_listFly) {
    EXPECT_EQ(f->m_eAimType, Fly::AIMPOS_ENEMY);
    EXPECT_EQ(f->m_eAimTypeBase, Fly::AIMPOS_ENEMY);
    EXPECT_EQ(f->m_idTgtEnemy, boss->ulHandle);
    EXPECT_EQ(f->m_vecTgtEnemyOffset, (_sVector3d{0, 50, 0}));
  }
}

// 8 with an arrangement point found: the depth is the point's distance from
// the ride camera. A is the enemy kind, B the entry of its arrangement keys.
TEST_F(HorseflyCommand, EightTakesTheDepthFromAnArrangementPoint) {
  new_VRBEnemyArrange();
  ASSERT_NE(g_pEnemyArrange, nullptr);
  // A list is used because each point keeps the address of its entry, and a vector would move the
  // entries as it grew. The bones are held by pointer for the same reason.
  std::list<VRBArrangeArrayElemEnecon> entries;
  std::vector<std::unique_ptr<ov::_sSerial::_sBone>> bones;
  // Entry 3 of the horsefly's keys; entry 2's key is not among the points.
  for (const auto& [name, p] : {std::pair{"parts01a__nrm__horf01marsh05", _sVector3d{30, 40, -120}},
                                std::pair{"parts02a__nrm__other01", _sVector3d{0, 0, -10}}}) {
    bones.push_back(std::make_unique<ov::_sSerial::_sBone>());
    bones.back()->name = name;
    bones.back()->mtxLocal = at(p.x, p.y, p.z);
    entries.push_back({bones.back().get(), 0});
    VRBArrangeArrayElem point;
    point.entry = &entries.back();
    g_pEnemyArrange->activeList().push_back(point);
  }
  struct Row {
    const char* name;
    int a, b;
    _sVector3d eye;
    float depth;
  };
  // From the origin the point (30, 40, -120) is sqrt(900 + 1600 + 14400) = 130 away. From (30, 40,
  // 0) only the 120 along z is left. Without a point the reset depth of 80 stands.
  const Row rows[] = {
      {"the point from the camera at the origin", 8, 3, {0, 0, 0}, 130.0f},
      {"the point from a moved camera", 8, 3, {30, 40, 0}, 120.0f},
      {"a key without a point changes nothing", 8, 2, {0, 0, 0}, 80.0f},
  };
  for (const Row& r : rows) {
    resetTunables();
    rig->pose(r.eye, {r.eye.x, r.eye.y, r.eye.z - 50});
    run(8, r.a, r.b);
    EXPECT_NEAR(Fly::s_fPosTgtZ, r.depth, 1e-3f) << r.name;
    EXPECT_EQ(Fly::s_AimTypeUser, Fly::AIMPOS_NONE) << r.name << ": the aim stays";
  }
  // The new depth is where a free horsefly aims at the pointer point.
  resetTunables();
  rig->pose({0, 0, 0}, {0, 0, -50});
  run(8, 8, 3);
  _sInterface::mousePosX = 300;
  _sInterface::mousePosY = 200;
  _sVector3d pointer;
  // The expected place is worked out apart from the horsefly: the same pointer position, taken
  // back into the world at the depth of 130 that the command has just set.
  VRBEnemyBase::getUnProjectXYZ(&pointer, 300, 200, 130, -1, nullptr);
  Fly* f = fly(0, 0, -80);
  f->calcTarget();
  EXPECT_LT(length(f->m_vecTgtPos - pointer), 1e-3f);
  // The points refer to the local entries and bones, so they are taken off the active list before
  // those go out of scope.
  g_pEnemyArrange->activeList().clear();
}

TEST_F(HorseflyCommand, NoGroupLeftEvenWithFreeHorseflies) {
  EXPECT_FALSE(EnemyHorseflyIsGroupExist());
  Fly* a = fly();
  EXPECT_FALSE(EnemyHorseflyIsGroupExist());
  // With one member to a group, the group takes the first horsefly and the second stays free. When
  // the first ends, the group goes too, though the manager still has a horsefly.
  Group::s_iMemberNum = 1;
  new_HorseflyGroup(nullptr);
  fly();
  EXPECT_TRUE(EnemyHorseflyIsGroupExist());
  a->setTerminate(true);
  frames(2);
  EXPECT_FALSE(EnemyHorseflyIsGroupExist());
  EXPECT_EQ(swarm()->m_listFly.size(), 1u);
  new_HorseflyGroup(nullptr);
  EXPECT_TRUE(EnemyHorseflyIsGroupExist());
  delete_HorseflyGroupAll(nullptr);
  EXPECT_FALSE(EnemyHorseflyIsGroupExist());
}

// The wide screen's rectangle is the design's (1360 x 768) spread over the
// game view, the whole window: the cabinet's 2048-wide view takes it from
// side to side, not in its upper left corner. The 4:3 windows keep their
// 640 x 480 one.
TEST_F(HorseflyCommand, TheAttackRectangleFollowsTheScreenModeAndTheGameView) {
  struct Row {
    int mode;
    u32 width, height;
    float sx, sy, ex, ey;
  };
  const u32 keptX = ov::_sSystem::ulWindowSizeX, keptY = ov::_sSystem::ulWindowSizeY;
  const int keptMode = g_iScreenMode;
  // In mode 0 each side scales by itself: 2048 / 1360 takes 100 to 150.588 and 1260 to 1897.41,
  // and 720 / 768 takes 668 to 626.25. Modes 1 and 2 keep 50 to 590 and 50 to 430, even in the 800
  // x 600 window.
  for (const Row& r : {Row{0, 1360, 768, 100, 100, 1260, 668}, Row{0, 2048, 768, 150.58823f, 100, 1897.4117f, 668},
                       Row{0, 1920, 720, 141.17647f, 93.75f, 1778.8235f, 626.25f}, Row{2, 640, 480, 50, 50, 590, 430},
                       Row{1, 800, 600, 50, 50, 590, 430}}) {
    g_iScreenMode = r.mode;
    ov::_sSystem::ulWindowSizeX = r.width;
    ov::_sSystem::ulWindowSizeY = r.height;
    TEnemyHorsefly::initStaticValue();
    EXPECT_FLOAT_EQ(Fly::s_fAttackRegionSX, r.sx) << r.width;
    EXPECT_FLOAT_EQ(Fly::s_fAttackRegionSY, r.sy) << r.width;
    EXPECT_FLOAT_EQ(Fly::s_fAttackRegionEX, r.ex) << r.width;
    EXPECT_FLOAT_EQ(Fly::s_fAttackRegionEY, r.ey) << r.width;
  }
  // The mode and window size are globals that other tests read. The checks above do not stop the
  // test when they fail, so these lines still run.
  g_iScreenMode = keptMode;
  ov::_sSystem::ulWindowSizeX = keptX;
  ov::_sSystem::ulWindowSizeY = keptY;
}

TEST(HorseflyScriptWord, OnlyWordsInsideTheIntRangeConvert) {
  struct Row {
    float word;
    bool ok;
    int value;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // Fractions are cut towards zero. 2147483520 is the last float below 2 to the 31st, and
  // -2147483648 still fits, while the next float below it, -2147483904, does not. The lowest int
  // is written as a difference because its digits alone do not fit an int.
  for (const Row& r : {Row{3.9f, true, 3}, Row{-3.9f, true, -3}, Row{2147483520.0f, true, 2147483520},
                       Row{-2147483648.0f, true, -2147483647 - 1}, Row{2147483648.0f, false, 7},
                       Row{-2147483904.0f, false, 7}, Row{inf, false, 7}, Row{-inf, false, 7},
                       Row{std::numeric_limits<float>::quiet_NaN(), false, 7}}) {
    // 7 is a marker: a word that is turned down must leave the caller's value as it was.
    int out = 7;
    EXPECT_EQ(vrbScriptWordToInt(r.word, &out), r.ok) << r.word;
    EXPECT_EQ(out, r.value) << r.word;
  }
}

}  // namespace

}  // namespace horsefly_command_test
}  // namespace enemytest
