// The butterfly boss's tables checked row by row: animations, sequences
// with their categories, loops and option rows, the category defaults,
// the collision rows and the sight sets.
#include "game/enemy/boss/EnemyBossBtflyData.h"

#include <gtest/gtest.h>

#include <string>

namespace btfly_data_test {
namespace {

TEST(BtflyTables, Animations) {
  const char* files[] = {"kw_but_wing01.ixo", "kw_but_wing02.ixo", "kw_but_wing03a.ixo", "kw_but_wing03b.ixo",
                         "kw_but_dam01.ixo",  "kw_but_dam01.ixo",  "kw_but_dam02.ixo"};
  // The loop runs to the table's own size, so files needs one name for each row, in table order.
  for (int i = 0; i < Animation_BossBtfly_Size; ++i) {
    EXPECT_STREQ(Animation_BossBtfly[i].file, files[i]) << i;
    // Rows 4 and 5 share one file. Row 5 is its mirrored form, which is why only that row has the
    // flag set.
    EXPECT_EQ(Animation_BossBtfly[i].mirror.get(), i == 5) << i;
  }
  EXPECT_STREQ(Anim_BossBtfly_NameTbl[5], "dam01_R");
}

TEST(BtflyTables, SequencesAndTheirOptions) {
  struct Row {
    const char* name;
    // firstAnimation is an index into Animation_BossBtfly, so DAMAGE01_R's 5 is the mirrored row,
    // and DAMAGE02 and DEAD01 both play row 6.
    int category, steps, firstAnimation;
    bool firstLoops;
    int options;  // rows of the first step
  } rows[] = {
      {"WING01", 0, 1, 0, true, 1},      {"WING03A", 0, 1, 2, true, 1},     {"WING03B", 0, 2, 3, false, 3},
      {"WING02", 3, 1, 1, true, 0},      {"DAMAGE01_L", 4, 1, 4, false, 2}, {"DAMAGE01_R", 4, 1, 5, false, 2},
      {"DAMAGE02", 4, 1, 6, false, 2},   {"DEAD01", 5, 1, 6, false, 0},
  };
  // Rows are matched by index, so they must stay in the order of Sequence_BossBtfly.
  for (int i = 0; i < Sequence_BossBtfly_Size; ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(r.name);
    const SSequence& s = *Sequence_BossBtfly[i];
    EXPECT_STREQ(Sequence_BossBtfly_NameTbl[i], r.name);
    EXPECT_EQ(s.category, r.category);
    // The category sits above the low 16 bits, so a higher category always has the larger
    // priority: category 4 gives 262144, category 3 gives 196608.
    EXPECT_EQ(s.priority, r.category << 16);
    // Fatal on a mismatch, because the checks below read the first step.
    ASSERT_EQ(s.stepNum, r.steps);
    EXPECT_EQ(s.steps[0].animation, r.firstAnimation);
    EXPECT_EQ(s.steps[0].loop.get(), r.firstLoops);
    EXPECT_EQ(s.steps[0].speed, 1.0f);
    EXPECT_EQ(s.steps[0].blend, -1);
    // A step may have no option block at all; a null pointer counts as 0 rows, as an empty block
    // would.
    EXPECT_EQ(s.steps[0].options != nullptr ? s.steps[0].options->count : 0, r.options);
  }
  // The swing: the stream at 0, two cues at 80 and 203, then the looped flap.
  const SSequence& swing = *Sequence_BossBtfly[BTFLY_SEQ_WING03B];
  const SAnimOptionData* o = swing.steps[0].options->entries;
  EXPECT_EQ(o[0].frame, 0.0f);
  EXPECT_EQ(o[0].command, BTFLY_OPT_OMQ);
  EXPECT_EQ(o[0].argument.i, 10);
  EXPECT_EQ(o[1].frame, 80.0f);
  EXPECT_EQ(o[1].argument.i, 0x70550c);
  EXPECT_EQ(o[2].frame, 203.0f);
  EXPECT_EQ(o[2].argument.i, 7361797);
  // The first step does not loop, so the swing plays once and passes to animation 2, the same
  // looped one that WING03A starts with.
  EXPECT_EQ(swing.steps[1].animation, 2);
  EXPECT_TRUE(swing.steps[1].loop.get());
  EXPECT_EQ(swing.steps[1].options->entries[0].argument.i, 0x46f1f07);
  // The first sequence of categories 0, 4 and 5 is each one's default.
  const char* defaults[6] = {};
  // Walking backwards lets the lowest index write last and win: DAMAGE02 and DAMAGE01_R are both
  // overwritten by DAMAGE01_L. Categories 1 and 2 have no sequence and stay null, so they are not
  // compared.
  for (int i = Sequence_BossBtfly_Size - 1; i >= 0; --i) defaults[Sequence_BossBtfly[i]->category] = Sequence_BossBtfly_NameTbl[i];
  EXPECT_STREQ(defaults[0], "WING01");
  EXPECT_STREQ(defaults[4], "DAMAGE01_L");
  EXPECT_STREQ(defaults[5], "DEAD01");
}

TEST(BtflyTables, CollisionRows) {
  // These three rows pin the table's order at its start, middle and near its end; the loop then
  // ties each file name to its own row's joint.
  EXPECT_STREQ(Collision_BossBtfly[0].m_pJointName, "j_bubody_1");
  EXPECT_STREQ(Collision_BossBtfly[34].m_pJointName, "j_buhead");
  EXPECT_STREQ(Collision_BossBtfly[58].m_pJointName, "j_buleg_c4_R");
  for (const auto& row : Collision_BossBtfly) {
    EXPECT_EQ(std::string(row.m_pFileName),
              std::string("enemy/su_butterfly_col/col_colli_") + row.m_pJointName + ".pvo");
  }
}

TEST(BtflyTables, SightSets) {
  // The arrays decay to pointers in this list, so the inner loop takes its bound from
  // kBtflySightSets.
  for (const BtflySightSet* side : {Sight_BossBtfly_L, Sight_BossBtfly_R}) {
    for (int i = 0; i < kBtflySightSets; ++i) {
      SCOPED_TRACE(i);
      const BtflySightSet& set = side[i];
      // Sets come in pairs for each level: 0 and 1 are level 0 with 3 rows, 2 to 5 are levels 1
      // and 2 with 4, and 6 and 7 are level 3 with 5.
      const int level = i / 2;
      EXPECT_EQ(set.count, level == 0 ? 3 : level == 3 ? 5 : 4);
      // The head is the last row of every set, so its index moves with the count.
      const VRBEnemySightModule::SSightData& head = set.rows[set.count - 1];
      EXPECT_STREQ(head.joint, "j_buhead");
      EXPECT_EQ(head.radius, 30.0f);
      EXPECT_EQ(head.type, VRBEnemySightModule::TYPE_LARGE);
      // Stops one short of the count to leave out the head, whose radius and type differ.
      for (int r = 0; r + 1 < set.count; ++r) {
        EXPECT_EQ(set.rows[r].radius, 20.0f);
        EXPECT_EQ(set.rows[r].type, VRBEnemySightModule::TYPE_NORMAL);
        EXPECT_EQ(set.rows[r].cameraKind, 3);
        // The first wing is on the boss's own side of the set.
        if (r == 0) {
          // The side is read from the last letter of the joint name: the first joint in the L
          // table ends in R, and the reverse.
          EXPECT_EQ(std::string(set.rows[r].joint).back(), side == Sight_BossBtfly_L ? 'R' : 'L');
        }
      }
    }
  }
  // Index 3 is the second set of level 1, and row 2 is the last one before its head.
  EXPECT_STREQ(Sight_BossBtfly_L[3].rows[2].joint, "j_buhane_c4_R") << "left1b";
  // Index 7 is the second set of level 3; with 5 rows its head is row 4, so row 3 is the extra
  // sight, here on the body.
  EXPECT_STREQ(Sight_BossBtfly_R[7].rows[3].joint, "j_bubody_1") << "right3b";
}

}  // namespace
}  // namespace btfly_data_test
