// The giant water bug's body: its tables, the start delay of a batch, the
// registration and the hand-over of the air ID, the one-shot statics, every
// appearance's sequences and placement, the splash, the frame's effects and
// the motion on the water and in the jump and glide.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/runtime/scene/Tree.h"
#include "game/enemy/boss/EnemyBossMantis.h"
#include "game/enemy/group/EnemySpiderWC.h"
#include "game/enemy/group/tests/LethocerusFixture.h"
#include "game/enemy/tests/SpeciesProbe.h"

namespace enemytest {

namespace lethocerus_body_test {
namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
using L = TEnemyLethocerus;

constexpr float kPi = 3.14159265f;

TEST(LethocerusTables, RecordSequencesAnimationsCollisionAndAir) {
  EXPECT_EQ(EnemyLethocerusData.kind, 9);
  EXPECT_STREQ(EnemyLethocerusData.model, "ny_lethocerus.efo");
  EXPECT_EQ(EnemyLethocerusData.sequenceCount, 32);
  EXPECT_EQ(EnemyLethocerusData.animationCount, 35);
  EXPECT_EQ(EnemyLethocerusData.collisionCount, 8);
  EXPECT_EQ(EnemyLethocerusData.sequenceNames, Sequence_Lethocerus_NameTbl);

  // Each row gives the sequence's category, the row of its animation in Animation_Lethocerus, the
  // blend and the loop flag. SHOW01 has animation 27, which the name list further down calls
  // "show01". The names don't always line up: WAIT02R plays row 32, "wait02b", and WAIT02B plays
  // row 33, "wait02c". Some rows are shared, as row 3 is by ATTACK01_D, ATTACK02_D and ATTACK09_C,
  // so a moved animation row can break several sequences.
  struct Want {
    const char* name;
    s32 category, row, blend;
    bool loop;
  };
  const Want want[32] = {
      {"SHOW01", 0, 27, 0, false},     {"SHOW02", 0, 28, 0, false},     {"WAIT01", 0, 30, 0, true},
      {"WAIT02A", 0, 31, 0, true},     {"WAIT02R", 0, 32, 0, false},    {"WAIT02B", 0, 33, 0, true},
      {"SWIM01", 0, 29, 0, true},      {"RETURN01", 1, 24, -1, true},   {"RETURN02", 1, 25, -1, true},
      {"ATTACK01_A", 3, 0, -1, false}, {"ATTACK01_B", 3, 1, 0, false},  {"ATTACK01_C", 3, 2, 0, false},
      {"ATTACK01_D", 0, 3, 0, true},   {"ATTACK02_A", 3, 6, -1, false}, {"ATTACK02_B", 3, 7, 0, false},
      {"ATTACK02_C", 3, 8, 0, false},  {"ATTACK02_D", 0, 3, -1, true},  {"ATTACK03_A", 3, 9, 0, false},
      {"ATTACK03_B", 3, 10, 0, false}, {"ATTACK03_C", 0, 11, 0, true},  {"ATTACK09_A", 3, 33, -1, false},
      {"ATTACK09_B", 3, 2, 0, false},  {"ATTACK09_C", 0, 3, 0, true},   {"DAMAGE01", 4, 15, 0, true},
      {"DAMAGE02", 4, 16, 0, true},    {"DAMAGE03", 4, 17, 0, true},    {"DEAD01", 5, 18, 0, false},
      {"DEAD02", 5, 19, 0, false},     {"DEAD03", 5, 20, 0, false},     {"DEAD04", 5, 21, 0, false},
      {"DEAD05", 5, 22, 0, false},     {"DEAD06", 5, 23, 0, false},
  };
  for (int i = 0; i < 32; ++i) {
    SCOPED_TRACE(want[i].name);
    const SSequence& s = *Sequence_Lethocerus[i];
    EXPECT_STREQ(Sequence_Lethocerus_NameTbl[i], want[i].name);
    EXPECT_EQ(s.category, want[i].category);
    // The priority is the category in the upper 16 bits, so an attack of category 3 has 0x30000
    // and a death of category 5 has 0x50000.
    EXPECT_EQ(s.priority, want[i].category * 0x10000);
    // A hard stop, since the lines below read steps[0] without looking at the count again.
    ASSERT_EQ(s.stepNum, 1u);
    EXPECT_EQ(s.steps[0].animation, want[i].row);
    EXPECT_EQ(s.steps[0].speed, 1.0f);
    EXPECT_EQ(s.steps[0].blend, want[i].blend);
    EXPECT_EQ(s.steps[0].options, nullptr);
    EXPECT_EQ(s.steps[0].loop.get(), want[i].loop);
  }
  // The enumerators index the sequence table, so these two pin the numbering near its end: an
  // entry inserted before ATTACK09_B would shift both.
  EXPECT_EQ(L::ATTACK09_B, 21);
  EXPECT_EQ(L::DEAD06, 31);

  const char* names[35] = {"attack01a", "attack01b", "attack01c", "attack01d", "attack02a", "attack02b", "attack02c",
                           "attack02d", "attack02e", "attack03a", "attack03b", "attack03c", "attack04a", "attack04b",
                           "attack04c", "dam01",     "dam02",     "dam03",     "dead01",    "dead02",    "dead03",
                           "dead04",    "dead05",    "dead06",    "hide01",    "hide02",    "hide03",    "show01",
                           "show02",    "swim01",    "wait01",    "wait02a",   "wait02b",   "wait02c",   "wait02d"};
  // Both animation tables are checked against one list: the short name stands alone in the name
  // table and between "kw_tag_" and ".ixo" in the file column, so row 0 is "kw_tag_attack01a.ixo".
  for (int i = 0; i < 35; ++i) {
    EXPECT_EQ(std::string(Animation_Lethocerus[i].file), std::string("kw_tag_") + names[i] + ".ixo");
    EXPECT_FALSE(Animation_Lethocerus[i].mirror.get());
    EXPECT_STREQ(Anim_Lethocerus_NameTbl[i], names[i]);
  }

  // Pairs of file and joint. The right forearm joints name the left forearm's files, so eight
  // entries need only five files; the batch test below relies on this when it expects entries 1
  // and 2 to be the same object.
  const char* files[8][2] = {{"us_col/col_colli_j_body.pvo", "j_body"},
                             {"us_col/col_colli_j_forearm1_L.pvo", "j_forearm1_L"},
                             {"us_col/col_colli_j_forearm1_L.pvo", "j_forearm1_R"},
                             {"us_col/col_colli_j_forearm2_L.pvo", "j_forearm2_L"},
                             {"us_col/col_colli_j_forearm2_L.pvo", "j_forearm2_R"},
                             {"us_col/col_colli_j_forearm3_L.pvo", "j_forearm3_L"},
                             {"us_col/col_colli_j_forearm3_L.pvo", "j_forearm3_R"},
                             {"us_col/col_colli_j_head2.pvo", "j_head2"}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_STREQ(Collision_Lethocerus[i].m_pFileName, files[i][0]);
    EXPECT_STREQ(Collision_Lethocerus[i].m_pJointName, files[i][1]);
  }
  // Air type and air-time row by air ID; the air-time rows whole.
  const int air[3][2] = {{0, 0}, {4, 3}, {4, 3}};
  for (int id = 0; id < 3; ++id) {
    EXPECT_EQ(DataLethocerus_SeatVib[id][4], air[id][0]);
    EXPECT_EQ(DataLethocerus_SeatVib[id][5], air[id][1]);
    // The columns other than 4 and 5 must stay at -1 for all three air IDs.
    for (int c : {0, 1, 2, 3, 6, 7}) EXPECT_EQ(DataLethocerus_SeatVib[id][c], -1);
  }
  const s32 airTime[kEnemyAirTimeRows][8] = {
      {-1, 0, 0, 0, 0, 0, 0, 0},
      {15, 6, 7, 5, 15, 16, 14, 0},
      {30, 9, 10, 8, 18, 19, 17, 0},
      {60, 0, 0, 0, 0, 0, 0, 0},
  };
  for (int row = 0; row < kEnemyAirTimeRows; ++row) {
    for (int c = 0; c < 8; ++c) EXPECT_EQ(enemy_air_time_data[row][c], airTime[row][c]) << row << ", " << c;
  }
}

// The yaw is atan2(d.x, d.z) of the first point minus the second, so 0 looks along +z and +x is a
// quarter turn to the positive side. Height counts for neither result: (3, 0, 2) seen from (0, 7,
// 2) is 3 away, not farther.
TEST(LethocerusAngles, YawFromOneHorizontalPointTowardAnother) {
  struct Row {
    const char* name;
    _sVector3d p, o;
    float yaw, distance;
  };
  const Row rows[] = {
      {"ahead", {0, 5, 10}, {0, 0, 0}, 0.0f, 10.0f},
      {"right, d.z = 0", {3, 0, 2}, {0, 7, 2}, kPi / 2, 3.0f},
      {"left, d.z = 0", {-4, 0, 0}, {0, 0, 0}, -kPi / 2, 4.0f},
      {"the same point", {1, 2, 3}, {1, 9, 3}, 0.0f, 0.0f},
      {"behind and right", {3, 0, -4}, {0, 0, 0}, std::atan2(3.0f, -4.0f), 5.0f},
  };
  for (const Row& r : rows) {
    // Filled with values that can't come from the calculation, to show that y alone is written and
    // that x and z are left to the caller.
    _sVector3d out = {7, 8, 9};
    EXPECT_FLOAT_EQ(get_angle_ppos_opos_Y(r.p, r.o, out), r.distance) << r.name;
    EXPECT_FLOAT_EQ(out.y, r.yaw) << r.name;
    EXPECT_EQ(out.x, 7) << r.name;
    EXPECT_EQ(out.z, 9) << r.name;
  }
}

class LethocerusBody : public LethocerusFixture {};

// The camera stands above the origin here, so the expected yaw is that from the point to (0, 0):
// from z = 50 it looks along -z, which is pi, and from x = -10 along +x, which is pi / 2.
TEST_F(LethocerusBody, TheYawTowardTheCamera) {
  EXPECT_EQ(get_to_camera_angleY({0, -30, 0}, 7), 0.0f) << "straight below: atan2(0, 0)";
  EXPECT_FLOAT_EQ(get_to_camera_angleY({0, 0, 50}, 0), kPi);
  EXPECT_FLOAT_EQ(get_to_camera_angleY({-10, 0, 0}, 0), kPi / 2);
  g_pAcpMain = nullptr;
  EXPECT_FLOAT_EQ(get_to_camera_angleY({0, 0, -10}, 0), 0.0f) << "no camera: the origin";
}

TEST_F(LethocerusBody, ABatchSurfacesAtItsDrawnDelaysAndTheStaticsAreOneShot) {
  L::iAirID = 2;
  // The air ID, the reset flag and the base point are statics read by the bugs made after this, so
  // they have to be set before the first one is created.
  L::hit_count_reset = true;
  L::vpos = {0, 0, -60};
  std::vector<L*> bugs;
  std::vector<int> delays;
  for (int i = 0; i < 8; ++i) {
    L* bug = scripted(5, i % 3);
    ASSERT_NE(bug, nullptr);
    // Creating a bug uses these two up and puts them back to -1, so a bug made later can't inherit
    // the settings of the one before it.
    EXPECT_EQ(L::debug_flag, -1);
    EXPECT_EQ(L::app_side_now, -1);
    EXPECT_FALSE(bug->m_bPlacedByMatrix);
    EXPECT_EQ(bug->m_iAppSide, i % 3);
    EXPECT_GE(bug->m_iFramesLeft, 0);
    EXPECT_LT(bug->m_iFramesLeft, 64);
    EXPECT_EQ(bug->getGroupID(), 5);
    bugs.push_back(bug);
    // Noted at once, because m_iFramesLeft is the running counter and no longer holds the drawn
    // delay after the first frame.
    delays.push_back(bug->m_iFramesLeft);
  }
  // Loading takes some frames; the delay counts on meanwhile.
  std::vector<int> surfacedAt(bugs.size(), -1);
  // The longest delay is 63, which surfaces in frame 64 at the earliest; 70 leaves some frames
  // over for loading.
  for (int frame = 1; frame <= 70; ++frame) {
    frames(1);
    for (size_t i = 0; i < bugs.size(); ++i) {
      if (surfacedAt[i] < 0 && surfaced(bugs[i])) surfacedAt[i] = frame;
    }
  }
  // The loading time isn't known beforehand, so it is taken from the bugs themselves: the latest
  // frame in which one surfaced later than its delay allowed. If a delay of 0 surfaced in frame 3,
  // loadFrames is at least 3, and a delay of 10 must then surface in frame 11 exactly.
  int loadFrames = 0;
  for (size_t i = 0; i < bugs.size(); ++i) {
    ASSERT_GT(surfacedAt[i], 0) << i;
    EXPECT_GE(surfacedAt[i], delays[i] + 1) << i;
    if (surfacedAt[i] > delays[i] + 1) loadFrames = std::max(loadFrames, surfacedAt[i]);
  }
  for (size_t i = 0; i < bugs.size(); ++i) {
    // Past the loading each surfaces in the frame after its delay ran out.
    if (delays[i] + 1 > loadFrames) {
      EXPECT_EQ(surfacedAt[i], delays[i] + 1) << i;
    }
    EXPECT_GE(bugs[i]->m_iGroupMemberNo, 1);
    EXPECT_EQ(bugs[i]->m_iGroupKind, 9);
  }
  // Only the first to register handed the air ID on.
  const int slot = group_root->get_group_exist(5, 9);
  // The slot indexes m_group in the lines below, so a group that wasn't found has to end the test
  // here.
  ASSERT_GE(slot, 0);
  EXPECT_EQ(group_root->m_group[slot].m_iMemberNum, 8);
  // Handed on once: still there, or taken by the group's air cue since.
  EXPECT_TRUE(group_root->m_group[slot].m_iAirID == 2 || g_pAirManager->m_iType == 4);
  EXPECT_EQ(L::iAirID, 0);
  // The success count was zeroed once the group was found.
  EXPECT_FALSE(L::hit_count_reset);
  EXPECT_EQ(group_root->get_attack_success_count(5, 9), 0);
  for (L* bug : bugs) EXPECT_TRUE(bug->m_bModel);
  EXPECT_NE(bugs[0]->m_Collision.getObject(0), nullptr);
  EXPECT_NE(bugs[0]->m_Collision.getObject(7), nullptr);
  EXPECT_EQ(bugs[0]->m_Collision.getObject(2), bugs[0]->m_Collision.getObject(1)) << "the right forearm's file";
  EXPECT_EQ(bugs[0]->m_Collision.getObject(0),
            static_cast<void*>(g_pBankManager->getPalvorenObject("us_col/col_colli_j_body.pvo", 0)));
}

// The reset request is held back until the bug has a group to apply it to. Both halves raise the
// success count first, so that a zero afterwards can come only from the reset and a one shows that
// none took place.
TEST_F(LethocerusBody, TheResetWaitsForTheGroupToBeFound) {
  L::hit_count_reset = true;
  L* loner = scripted(6);
  runUntilSurfaced(loner);
  group_root->add_attack_success_count(6, 9);
  EXPECT_EQ(loner->m_iGroupMemberNo, 1);
  frames(1);
  EXPECT_FALSE(L::hit_count_reset);
  EXPECT_EQ(group_root->get_attack_success_count(6, 9), 0);

  // Unregistered, nothing is reset and the flag stays.
  L::hit_count_reset = true;
  // The group itself still exists and keeps its count; just this bug no longer counts itself as a
  // member, which is enough to leave the request pending.
  loner->m_iGroupMemberNo = -1;
  group_root->add_attack_success_count(6, 9);
  frames(1);
  EXPECT_TRUE(L::hit_count_reset);
  EXPECT_EQ(group_root->get_attack_success_count(6, 9), 1);
  // Registered again, to match the group's own count, which was never lowered.
  loner->m_iGroupMemberNo = 1;
}

// A bug placed by a matrix has no drawn offset: it starts at height 112, is set down on the water
// at y = 0 and keeps the matrix's x and z, while m_vecBase keeps the matrix's own height of 12.
TEST_F(LethocerusBody, ABugMadeOutsideTheScriptDropsFromAboveItsMatrix) {
  L* bug = atMatrix(30, 12, -70);
  EXPECT_TRUE(bug->m_bPlacedByMatrix);
  EXPECT_EQ(bug->m_iAppSide, -1);
  EXPECT_EQ(L::debug_flag, -1);
  runUntilSurfaced(bug);
  EXPECT_EQ(bug->m_vecBase, (_sVector3d{30, 12, -70}));
  // 100 above the matrix, dropped to the pond; only a glide start (action 4)
  // is pulled toward the camera on the first appearance.
  EXPECT_EQ(bug->m_vecPos.y, 0.0f);
  EXPECT_EQ(bug->m_fWaterY, 0.0f);
  if (bug->m_iAction != 4) {
    EXPECT_EQ(bug->m_vecPos.x, 30.0f);
    EXPECT_EQ(bug->m_vecPos.z, -70.0f);
  }
  EXPECT_EQ(bug->m_iAppSide, 0);
  // Repeated, because an offset drawn at random might happen to be small once; the place has to be
  // exactly the same on each appearance.
  for (int i = 0; i < 20; ++i) {
    bug->reinit(3, -1);
    EXPECT_EQ(bug->m_vecPos, (_sVector3d{30, 0, -70}));
  }
}

// Placements of many appearances: every one within the ranges.
TEST_F(LethocerusBody, PlacementAroundTheBasePoint) {
  L::vpos = {0, 0, 100};
  L* bug = scripted(7);
  runUntilSurfaced(bug);
  struct Row {
    int action;
    float zMin, zMax;
  };
  // The offsets run 0 to 10 farther out for actions 0 to 3 and 15 to 20 for the glide start,
  // action 4, with up to 20 to either side. With the base at z = 100 that gives 100 to 110 and 115
  // to 120.
  for (const Row& r : {Row{0, 100, 110}, Row{1, 100, 110}, Row{2, 100, 110}, Row{3, 100, 110}, Row{4, 115, 120}}) {
    for (int i = 0; i < 40; ++i) {
      bug->reinit(r.action, 0);
      SCOPED_TRACE(r.action);
      EXPECT_EQ(bug->m_vecBase, (_sVector3d{0, 0, 100}));
      EXPECT_GE(bug->m_vecPos.x, -20.0f);
      EXPECT_LE(bug->m_vecPos.x, 20.0f);
      EXPECT_GE(bug->m_vecPos.z, r.zMin);
      EXPECT_LE(bug->m_vecPos.z, r.zMax);
      EXPECT_EQ(bug->m_vecPos.y, 0.0f) << "on the surface";
      EXPECT_EQ(bug->m_fWaterY, 0.0f);
      // The yaw has to be worked out from the final place, offset included; from the base point it
      // would be wrong whenever x isn't 0.
      EXPECT_FLOAT_EQ(bug->m_vecAngle.y, get_to_camera_angleY(bug->m_vecPos, 0));
      // The place is held in three spots: the bug, the model's world matrix and the move module. A
      // new appearance must write all of them, or the model and the movement would start from
      // different points.
      const _sMatrix34& world = *bug->m_Modules.m_SOModule.getWorldMatrix(0);
      EXPECT_EQ(world.m[0][3], bug->m_vecPos.x);
      EXPECT_EQ(world.m[2][3], bug->m_vecPos.z);
      EXPECT_EQ(bug->m_Modules.m_MoveModule.m_vPos, bug->m_vecPos);
    }
  }
  // Turned toward the vehicle's line: a base to the right of the vehicle
  // puts "farther out" along +x.
  L::vpos = {100, 0, 0};
  // With the frame turned by a quarter, the distance outward lies on x and the sideways spread of
  // 20 on z.
  for (int i = 0; i < 20; ++i) {
    bug->reinit(3, 0);
    EXPECT_GE(bug->m_vecPos.x, 100.0f);
    EXPECT_LE(bug->m_vecPos.x, 110.0f);
    EXPECT_GE(bug->m_vecPos.z, -20.0f);
    EXPECT_LE(bug->m_vecPos.z, 20.0f);
  }
}

TEST_F(LethocerusBody, PlacementAroundAnArrangementPoint) {
  L::enecon_id = 3;
  L::vpos = {30, 0, 40};
  L* bug = scripted(7);
  EXPECT_TRUE(bug->m_bEneCon);
  runUntilSurfaced(bug);
  // Offsets of -10 to 10 each way in the frame turned toward the point from
  // the vehicle (at the origin).
  const float a = std::atan2(30.0f, 40.0f);
  for (int action : {0, 3, 4}) {
    for (int i = 0; i < 30; ++i) {
      bug->reinit(action, 0);
      // The offset is turned back into the frame in which it was drawn. The point is 50 from the
      // origin, so sin(a) is 0.6 and cos(a) is 0.8: a bug 10 farther out has dx = 6 and dz = 8,
      // which gives side = 4.8 - 4.8 = 0 and out = 3.6 + 6.4 = 10. Checking dx and dz directly
      // would not do, since the corners of the turned square reach beyond 10 on those axes.
      const float dx = bug->m_vecPos.x - 30.0f, dz = bug->m_vecPos.z - 40.0f;
      const float side = dx * std::cos(a) - dz * std::sin(a);
      const float out = dx * std::sin(a) + dz * std::cos(a);
      EXPECT_LE(std::fabs(side), 10.0f + 1e-4f);
      EXPECT_LE(std::fabs(out), 10.0f + 1e-4f);
      EXPECT_EQ(bug->m_vecPos.y, 0.0f);
    }
  }
}

TEST_F(LethocerusBody, TheImmediateStrikeSurfacesAheadOfTheCameraWhenItMayAttack) {
  L* bug = scripted(7);
  runUntilSurfaced(bug);
  for (int i = 0; i < 20; ++i) {
    bug->m_vecPos = {0, 0, -40};  // in view: an attack may start
    // The pass before left the bug attacking, so the shared count and its own flag are both
    // cleared; otherwise the next strike would be refused.
    VRBEnemyAttackModule::s_iInAttackNum = 0;
    bug->m_Modules.m_AttackModule.m_bAttack = false;
    bug->reinit(5, 0);
    EXPECT_EQ(bug->m_iAction, 5);
    EXPECT_EQ(bug->m_iState, 4);
    EXPECT_TRUE(bug->m_Modules.m_AttackModule.isAttack());
    EXPECT_EQ(bug->m_Modules.m_SOModule.getCurrentSequence(), L::ATTACK03_A);
    // The place doesn't depend on L::vpos: it is 25 ahead of the camera, which looks along -z from
    // above the origin, and up to 15 to either side.
    EXPECT_NEAR(bug->m_vecPos.z, -25.0f, 1e-4f);
    EXPECT_GE(bug->m_vecPos.x, -15.0f);
    EXPECT_LE(bug->m_vecPos.x, 15.0f);
    EXPECT_EQ(bug->m_vecPos.y, 0.0f);
  }
  // Someone else attacks: it becomes a jump or a glide by one drawn bit.
  int seen[2] = {0, 0};
  for (int i = 0; i < 30; ++i) {
    VRBEnemyAttackModule::s_iInAttackNum = 1;
    bug->m_Modules.m_AttackModule.m_bAttack = false;
    bug->reinit(5, 0);
    ASSERT_TRUE(bug->m_iAction == 3 || bug->m_iAction == 4) << bug->m_iAction;
    ++seen[bug->m_iAction - 3];
    EXPECT_EQ(bug->m_Modules.m_SOModule.getCurrentSequence(), L::SHOW02);
  }
  EXPECT_GT(seen[0], 0);
  EXPECT_GT(seen[1], 0);
  // The count is static and would otherwise carry over into whatever runs next in this process.
  VRBEnemyAttackModule::s_iInAttackNum = 0;
}

// Seeding the generator alike before each call makes the appearances comparable: the same draws
// give the same place, and what differs is the pull. A draw added ahead of the placement for
// pulled appearances only would break this.
TEST_F(LethocerusBody, OnlyTheFirstAppearanceIsPulledTowardTheCamera) {
  L::vpos = {0, 0, -150};
  L* bug = scripted(7);
  runUntilSurfaced(bug);
  for (int action : {2, 4}) {
    for (int i = 0; i < 20; ++i) {
      const u32 seed = 99 + static_cast<u32>(i);
      bug->m_iAppSide = 0;
      ov::_sRandom::initRandMT(seed);
      bug->reinit(action, 0);
      const _sVector3d plain = bug->m_vecPos;
      bug->m_iAppSide = 1 + i % 2;
      ov::_sRandom::initRandMT(seed);
      bug->reinit(action, 0);
      // The part of the way to the camera, at z = 0, that the pull covered. From -160 to -128 it
      // is 32 / 160 = 0.2; the limits of 0.125 and 0.3 would put the bug at -140 and -112.
      const float share = (bug->m_vecPos.z - plain.z) / (0.0f - plain.z);
      EXPECT_GE(share, 0.125f - 1e-5f) << action;
      EXPECT_LE(share, 0.3f + 1e-5f) << action;
      // One share serves both axes, so the bug moves on the straight line toward the camera and
      // its bearing from there doesn't change.
      EXPECT_NEAR((bug->m_vecPos.x - plain.x), (0.0f - plain.x) * share, 1e-3f);
      EXPECT_EQ(bug->m_iAppSide, 0);
      ov::_sRandom::initRandMT(seed);
      bug->reinit(action, 0);
      EXPECT_EQ(bug->m_vecPos, plain) << "a later appearance is never pulled";
    }
  }
  // Other actions are not pulled, but the side is used up.
  bug->m_iAppSide = 2;
  // Same seed with the side set and then with it used up: equal places show that action 3 ignores
  // the side.
  ov::_sRandom::initRandMT(5);
  bug->reinit(3, 0);
  const _sVector3d pulled = bug->m_vecPos;
  ov::_sRandom::initRandMT(5);
  bug->reinit(3, 0);
  EXPECT_EQ(bug->m_vecPos, pulled);
  EXPECT_EQ(bug->m_iAppSide, 0);
}

TEST_F(LethocerusBody, StartingSequencesByActionAndTheNextAction) {
  L* bug = scripted(7);
  runUntilSurfaced(bug);
  // The sequence played at once and the one waiting behind it on the stack. The state is 1 apart
  // from action 2, which starts in state 3 and goes on to RETURN01.
  struct Row {
    int action, state, first, queued;
  };
  const Row rows[] = {{0, 1, L::SHOW01, L::WAIT01}, {1, 1, L::SHOW02, L::WAIT02A}, {2, 3, L::SHOW01, L::RETURN01},
                      {3, 1, L::SHOW02, L::WAIT02A}, {4, 1, L::SHOW02, L::SWIM01}};
  VRBEnemySOModule& so = bug->m_Modules.m_SOModule;
  for (const Row& r : rows) {
    for (int i = 0; i < 10; ++i) {
      bug->reinit(r.action, 0);
      EXPECT_EQ(bug->m_iAction, r.action);
      EXPECT_EQ(bug->m_iState, r.state);
      EXPECT_EQ(bug->m_iPhase, 0);
      EXPECT_EQ(so.getCurrentSequence(), r.first) << r.action;
      ASSERT_EQ(so.m_stack.size(), 1u) << r.action;
      EXPECT_EQ(so.m_stack.back().first, r.queued) << r.action;
      // The follow-up action is drawn anew on each appearance and is always one of the three
      // attacks: jump, glide or immediate strike.
      EXPECT_GE(bug->m_iActionNext, 3);
      EXPECT_LE(bug->m_iActionNext, 5);
      EXPECT_FALSE(bug->isNoDamageMode());
      EXPECT_EQ(bug->m_Modules.m_CameraModule.m_fRadius, 400.0f);
      EXPECT_NE(bug->m_Collision.m_CheckModule.m_iType & 0x1000, 0);
    }
  }
  bug->reinit(7, 0);
  EXPECT_EQ(bug->m_iAction, 7) << "no sequence for an unknown action";
}

// The second argument tells the appearances apart: 0 is the first and keeps the action asked for,
// -1 is a later one. A later one is redrawn from 3 upward while the bug is alone in its group, but
// stands with two members or with no group at all.
TEST_F(LethocerusBody, ALaterAppearanceOfASmallGroupDrawsItsActionAnew) {
  L* first = scripted(8);
  runUntilSurfaced(first);
  std::vector<int> drawn;
  for (int i = 0; i < 30; ++i) {
    first->reinit(0, -1);
    drawn.push_back(first->m_iAction);
    EXPECT_GE(first->m_iAction, 3);
  }
  first->reinit(0, 0);
  EXPECT_EQ(first->m_iAction, 0) << "the first appearance keeps it";
  L* second = scripted(8);
  runUntilSurfaced(second);
  first->reinit(1, -1);
  EXPECT_EQ(first->m_iAction, 1) << "two members: the next action stands";
  first->m_iGroupMemberNo = -1;
  L* unregistered = first;
  // The group's count is lowered by hand to go with the member number cleared above, since setting
  // the number alone doesn't tell the group.
  group_root->sub_member(8, 9);
  unregistered->reinit(1, -1);
  EXPECT_EQ(unregistered->m_iAction, 1) << "without a group the action stands";
}

// The order within a frame matters: the speed is reduced first, the velocity is built from it and
// the old yaw, and the turn toward the camera comes last. Swapping the last two would send the bug
// along the new yaw, -pi / 4 here, in place of 1.0.
TEST_F(LethocerusBody, TheSwimSpeedDecaysAndTheBugAlwaysFacesTheCamera) {
  L* bug = scripted(7);
  runUntilSurfaced(bug);
  bug->m_iState = 1;
  bug->m_fSwimSpeed = 1.0f;
  bug->m_vecPos = {30, 0, -30};
  bug->m_vecAngle.y = 1.0f;
  bug->ebProcessTransformPreFunc();
  EXPECT_FLOAT_EQ(bug->m_fSwimSpeed, 0.98f);
  EXPECT_FLOAT_EQ(bug->m_vecVelocity.x, 0.98f * std::sin(1.0f)) << "along the yaw of the frame's start";
  EXPECT_FLOAT_EQ(bug->m_vecVelocity.z, 0.98f * std::cos(1.0f));
  EXPECT_EQ(bug->m_Modules.m_MoveModule.m_vMove, bug->m_vecVelocity);
  EXPECT_FLOAT_EQ(bug->m_vecAngle.y, std::atan2(-30.0f, 30.0f));
  bug->ebProcessTransformPreFunc();
  EXPECT_FLOAT_EQ(bug->m_fSwimSpeed, 0.98f * 0.98f);
  // The model is turned to the yaw, the translation kept.
  const _sMatrix34 world = *bug->m_Modules.m_SOModule.getWorldMatrix(0);
  // Column 2 of the matrix is the model's forward direction, (sin, 0, cos) of the yaw.
  EXPECT_NEAR(world.m[0][2], std::sin(bug->m_vecAngle.y), 1e-5f);
  EXPECT_NEAR(world.m[2][2], std::cos(bug->m_vecAngle.y), 1e-5f);
  // The rotation is kept because the next frame has to take it out of the world matrix before
  // putting the new one in; if the two differed, the turns would pile up.
  EXPECT_EQ(bug->m_matRot, vrbGroupRotation(bug->m_vecAngle));
  // In the attack states the velocity stays as set, and the fall is added.
  bug->m_iState = 5;
  bug->m_vecVelocity = {1, 2, 3};
  bug->m_bGravity = true;
  bug->m_fFallSpeed = -0.5f;
  bug->ebProcessTransformPreFunc();
  EXPECT_EQ(bug->m_vecVelocity, (_sVector3d{1, 2, 3}));
  // The fall goes into the move alone, 2 - 0.5 = 1.5. Were it added to m_vecVelocity as well, it
  // would add up from frame to frame, as nothing resets the velocity in this state.
  EXPECT_EQ(bug->m_Modules.m_MoveModule.m_vMove, (_sVector3d{1, 1.5f, 3}));
}

TEST_F(LethocerusBody, ASingularRotationIsUndoneAsTheIdentity) {
  L* bug = scripted(7);
  runUntilSurfaced(bug);
  VRBEnemySOModule& so = bug->m_Modules.m_SOModule;
  const _sMatrix34 world = {{{1, 0, 0, 5}, {0, 1, 0, 6}, {0, 0, 1, 7}}};
  so.setWorldMatrix(&world);
  // An all-zero rotation has no inverse. Taking it as the identity means there is no earlier turn
  // to undo, so the model gets the new yaw alone and its translation survives.
  _sMatrix34 singular = _sMatrix34::zero;
  vrbGroupTurnModel(so, singular, {0, kPi / 2, 0});
  const _sMatrix34& turned = *so.getWorldMatrix(0);
  EXPECT_NEAR(turned.m[0][2], 1.0f, 1e-6f);
  EXPECT_NEAR(turned.m[2][0], -1.0f, 1e-6f);
  EXPECT_EQ(turned.m[0][3], 5.0f);
  EXPECT_EQ(turned.m[1][3], 6.0f);
  EXPECT_EQ(turned.m[2][3], 7.0f);
  // Turning back takes last frame's turn out again.
  vrbGroupTurnModel(so, singular, {0, 0, 0});
  // The first call left its quarter turn in the rotation passed to it, so the second can undo that
  // turn and arrive at the unturned model.
  EXPECT_NEAR(so.getWorldMatrix(0)->m[0][0], 1.0f, 1e-6f);
  EXPECT_NEAR(so.getWorldMatrix(0)->m[0][2], 0.0f, 1e-6f);
}

TEST_F(LethocerusBody, AJumpArrivesWithItsLastFrame) {
  L* bug = scripted(7);
  runUntilSurfaced(bug);
  bug->m_vecPos = {10, 0, -80};
  bug->m_vecAttackPoint = {4, 0, -30};  // the camera is unturned at (0, 20, 0)
  // Setting both counters alike puts the jump at its start: the progress t is the share of
  // m_iJumpFrames already used, here 0.
  bug->m_iJumpFrames = bug->m_iFramesLeft = 32;
  // Each call divides the distance still to go by the frames still left, so the path corrects
  // itself. It only sets the velocity; the test adds that to the place itself, as the move module
  // would.
  bug->jump_move();
  EXPECT_FLOAT_EQ(bug->m_vecVelocity.x, (4.0f - 10.0f) / 32.0f);
  EXPECT_FLOAT_EQ(bug->m_vecVelocity.z, (-30.0f + 80.0f) / 32.0f);
  EXPECT_FLOAT_EQ(bug->m_vecVelocity.y, 20.0f / 32.0f) << "t = 0: no arc yet";
  EXPECT_EQ(bug->m_iFramesLeft, 31);
  for (int i = 0; i < 31; ++i) {
    bug->m_vecPos = {bug->m_vecPos.x + bug->m_vecVelocity.x, bug->m_vecPos.y + bug->m_vecVelocity.y,
                     bug->m_vecPos.z + bug->m_vecVelocity.z};
    bug->jump_move();
  }
  EXPECT_EQ(bug->m_iFramesLeft, 0);
  // The last of the 32 velocities was computed by the final call in the loop but not yet applied.
  bug->m_vecPos = {bug->m_vecPos.x + bug->m_vecVelocity.x, bug->m_vecPos.y + bug->m_vecVelocity.y,
                   bug->m_vecPos.z + bug->m_vecVelocity.z};
  EXPECT_NEAR(bug->m_vecPos.x, 4.0f, 1e-4f);
  EXPECT_NEAR(bug->m_vecPos.z, -30.0f, 1e-4f);
  // The jump aims at the camera's height of 20 plus an arc of 0.5 * sin(pi * t). Progress is taken
  // before the counter drops, so the last step has t = 31 / 32 and not 1, and the bug ends about
  // 0.05 above 20.
  EXPECT_NEAR(bug->m_vecPos.y, 20.0f + 0.5f * std::sin(kPi * 31.0f / 32.0f), 1e-4f);
  // No frames left: no movement, nothing divided.
  bug->m_vecVelocity = {0, 0, 0};
  bug->jump_move();
  EXPECT_EQ(bug->m_vecVelocity, (_sVector3d{0, 0, 0}));
  EXPECT_EQ(bug->m_iFramesLeft, 0);
}

TEST_F(LethocerusBody, TheGlideClosesAGrowingShare) {
  L* bug = scripted(7);
  runUntilSurfaced(bug);
  bug->m_vecPos = {0, 0, -130};
  bug->m_vecAttackPoint = {0, 0, -30};
  // The counter is lowered first and the divisor is half of what remains plus one: 5 becomes 4,
  // and the step is 100 / 3. From 1 it becomes 0, the divisor is 1 and the step covers the full
  // 100. With nothing left the velocity is cleared, so an old step isn't repeated.
  bug->m_iFramesLeft = 5;
  bug->glide_move();
  EXPECT_EQ(bug->m_iFramesLeft, 4);
  EXPECT_FLOAT_EQ(bug->m_vecVelocity.z, 100.0f / (4 * 0.5f + 1));
  EXPECT_EQ(bug->m_vecVelocity.y, 0.0f);
  bug->m_iFramesLeft = 1;
  bug->glide_move();
  EXPECT_FLOAT_EQ(bug->m_vecVelocity.z, 100.0f) << "the last frame closes it all";
  bug->glide_move();
  EXPECT_EQ(bug->m_vecVelocity, (_sVector3d{0, 0, 0}));
  EXPECT_EQ(bug->m_iFramesLeft, 0);
}

TEST_F(LethocerusBody, TheFallSpeedGrowsWhileFalling) {
  L* bug = scripted(7);
  runUntilSurfaced(bug);
  bug->m_bGravity = true;
  bug->m_fFallSpeed = -0.5f;
  bug->calc();
  // Gravity takes 0.0125 off the fall speed per frame. Switching it off leaves the speed as it is
  // and doesn't set it back to 0.
  EXPECT_FLOAT_EQ(bug->m_fFallSpeed, -0.5125f);
  bug->calc();
  EXPECT_FLOAT_EQ(bug->m_fFallSpeed, -0.525f);
  bug->m_bGravity = false;
  bug->calc();
  EXPECT_FLOAT_EQ(bug->m_fFallSpeed, -0.525f);
}

TEST_F(LethocerusBody, SplashesAndTheMovementEffect) {
  audiotest::RequestLogScope cues;
  L* bug = scripted(7);
  runUntilSurfaced(bug);
  const std::vector<std::string> splash = {"mn_splash_L.fnr"};
  // Surfacing looks effects up too, so the log is emptied to leave just what the call below asks
  // for.
  lookups.clear();
  bug->m_vecPos = {12, 3, -40};
  bug->m_fWaterY = -1.5f;
  bug->set_effect_water(false);
  EXPECT_EQ(lookups.files(), splash);
  const auto sound = cues.of("vrbAudio_request3d_add_base");
  ASSERT_FALSE(sound.empty());
  EXPECT_EQ(sound.back().id, 0x04142308u);
  // At the pelvis.
  const _sMatrix34 world = {{{1, 0, 0, 50}, {0, 1, 0, 0}, {0, 0, 1, -60}}};
  bug->m_Modules.m_SOModule.setWorldMatrix(&world);
  // The joints get their world matrices from the tree's update, so without it j_pelvis would not
  // follow the matrix set above.
  bug->m_Modules.m_SOModule.getTree(0)->update();
  ASSERT_NE(bug->m_Modules.m_SOModule.getNodeWorldMatrix("j_pelvis"), nullptr);
  lookups.clear();
  bug->set_effect_water(true);
  EXPECT_EQ(lookups.files(), splash);

  // The movement effect (the water bug's wake) every 240 frames.
  lookups.clear();
  // One short of the limit: the first calc() merely raises the timer to 240, and the next one
  // finds it there, starts the effect and sets it back to 0.
  bug->m_iMoveEffectTimer = 239;
  bug->calc();
  EXPECT_TRUE(lookups.files().empty());
  EXPECT_EQ(bug->m_iMoveEffectTimer, 240);
  bug->calc();
  EXPECT_EQ(lookups.files(), std::vector<std::string>{"mn_tag_wat01.fnr"});
  EXPECT_EQ(bug->m_iMoveEffectTimer, 0);
}

TEST_F(LethocerusBody, EndsAfterThreeHundredFramesInARowOffTheScreen) {
  L* bug = scripted(7);
  runUntilSurfaced(bug);
  bug->m_iAction = 2;  // no pushes
  // Behind the camera.
  const _sMatrix34 behind = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 150}}};
  // The model's matrix and the move module's place are set together, so that the frame can't find
  // the bug in view by one and out of view by the other.
  bug->m_Modules.m_SOModule.setWorldMatrix(&behind);
  bug->m_Modules.m_MoveModule.m_vPos = {0, 0, 150};
  bug->m_iOffScreen = 290;
  bug->calc();
  EXPECT_EQ(probe(*bug).clock("off screen"), 291);
  // A single frame in view starts the count again.
  const _sMatrix34 ahead = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -60}}};
  bug->m_Modules.m_SOModule.setWorldMatrix(&ahead);
  bug->m_Modules.m_MoveModule.m_vPos = {0, 0, -60};
  bug->calc();
  EXPECT_EQ(probe(*bug).clock("off screen"), 0);
  bug->m_Modules.m_SOModule.setWorldMatrix(&behind);
  bug->m_Modules.m_MoveModule.m_vPos = {0, 0, 150};
  // Checks the edge itself: at 299 the bug lives on, and it is the 300th frame that ends it.
  bug->m_iOffScreen = 298;
  bug->calc();
  EXPECT_FALSE(bug->getTerminate());
  bug->calc();
  EXPECT_EQ(probe(*bug).clock("off screen"), 300);
  EXPECT_TRUE(bug->getTerminate());
}

TEST_F(LethocerusBody, SoundCodesAndLeavingTheGroup) {
  L* bug = scripted(9);
  runUntilSurfaced(bug);
  // Indexed by the sound item, with -1 where the bug has no code for it. Items 5 to 7 share one
  // code.
  const int codes[13] = {-1, -1, -1, 0x0413180A, 0x00FF2F00, 0x00FF4802, 0x00FF4802, 0x00FF4802, -1, -1, -1, -1,
                         0x00FF4504};
  for (int item = 0; item < 13; ++item) {
    EXPECT_EQ(bug->getSoundCodeFunc(static_cast<VRBEnemySoundModule::ITEM_SE>(item)), codes[item]) << item;
  }
  EXPECT_EQ(group_root->get_group_member_num(9, 9), 1);
  bug->beginTerminateFunc();
  EXPECT_EQ(bug->m_iGroupMemberNo, -1);
  EXPECT_EQ(group_root->get_group_member_num(9, 9), 0);
  // The member number, now -1, is what keeps a second call from leaving again; otherwise the group
  // would lose a member it doesn't have.
  bug->beginTerminateFunc();  // once only
  EXPECT_EQ(group_root->get_group_member_num(9, 9), 0);
}

// The probe shows a surfaced bug: the sequence it asked for last, its own
// place and its state.
TEST_F(LethocerusBody, TheProbeShowsTheSurfacedBug) {
  L* bug = scripted(7);
  runUntilSurfaced(bug);
  frames(1);
  const SpeciesState s = probe(*bug);
  // Rules out a negative number, which would mean that no sequence is running and would let the
  // comparison below pass for nothing.
  EXPECT_GE(s.sequence, 0);
  EXPECT_EQ(s.sequence, bug->m_Modules.m_SOModule.getCurrentSequence());
  EXPECT_EQ(s.position, bug->m_vecPos);
  EXPECT_EQ(s.mode, bug->m_iState);
  EXPECT_TRUE(s.alive);
}

}  // namespace

}  // namespace lethocerus_body_test
}  // namespace enemytest
