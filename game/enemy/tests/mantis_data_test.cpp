// The mantis boss's tables against rows copied by hand: sequences (one step,
// speed 1, no options, the R/L and kidnap arithmetic), animation and
// collision files, kidnap rows, sight sets, damage pairs, life floors and
// seat rows.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "game/enemy/boss/EnemyBossMantisLocal.h"

namespace mantis_data_test {
namespace {

// Linear search in which the first match wins. An unknown name gives -1, which can't equal any
// kidnap id (52 and up), so a misspelt or dropped name fails its check there.
int seqByName(std::string_view name) {
  for (int i = 0; i < SEQ_NUM; ++i) {
    if (name == Sequence_BossMantis_NameTbl[i]) return i;
  }
  return -1;
}

TEST(MantisData, EverySequenceIsOneStepAtSpeedOneWithoutOptions) {
  // The three counts are asserted, not just expected: a wrong table size ends the test before the
  // loop reads any row.
  ASSERT_EQ(EnemyBossMantisData.sequenceCount, 77);
  ASSERT_EQ(EnemyBossMantisData.animationCount, 67);
  ASSERT_EQ(EnemyBossMantisData.collisionCount, 30);
  EXPECT_EQ(EnemyBossMantisData.kind, 23);
  EXPECT_STREQ(EnemyBossMantisData.model, "su_mantis.efo");
  for (int i = 0; i < SEQ_NUM; ++i) {
    SCOPED_TRACE(Sequence_BossMantis_NameTbl[i]);
    const SSequence* s = Sequence_BossMantis[i];
    // Asserted so that steps[0] is read only from a sequence that has its one step; the first bad
    // sequence ends the loop.
    ASSERT_EQ(s->stepNum, 1);
    EXPECT_EQ(s->steps[0].speed, 1.0f);
    EXPECT_EQ(s->steps[0].options, nullptr);
    // The priority is the category in the upper half-word: category 4 gives 0x40000, category 0
    // gives 0.
    EXPECT_EQ(s->priority, s->category << 16);
    // The animation number is a row of Animation_BossMantis, so it must lie from 0 up to, but not
    // including, that table's size.
    EXPECT_GE(s->steps[0].animation, 0);
    EXPECT_LT(s->steps[0].animation, Animation_BossMantis_Size);
  }
}

TEST(MantisData, SpotRowsOfTheSequenceTable) {
  struct Row {
    int id;
    const char* name;
    int category, animation, blend;
    bool loop;
  };
  // Columns are id, name, category, animation row, blend and loop. Id 56, ATTACK6AL_RIK, plays
  // animation row 55, which the animation file test pins as a mirrored kw_man_attack_n06a.ixo.
  const Row rows[] = {
      {0, "RUN01", 0, 31, -1, true},         {3, "RUN01L", 0, 33, -1, true},
      {8, "DAMAGE01", 4, 11, 0, false},      {19, "JUMP01B_", 1, 57, 0, true},
      {27, "JUMP02", 1, 66, 0, false},       {35, "WAIT04L", 0, 41, -1, true},
      {43, "ATTACK5L", 3, 6, -1, false},     {51, "DAMAGE09L", 4, 26, 0, false},
      {53, "ATTACK6B_RIK", 3, 47, 0, true},  {56, "ATTACK6AL_RIK", 0, 55, -1, false},
      {64, "ATTACK6AL_MIR", 0, 51, -1, false}, {69, "ATTACK9A_", 1, 8, -1, false},
      {70, "ATTACK9B", 0, 9, 0, true},       {76, "DEAD", 5, 31, 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Checking the name first ties the id to its row, so an inserted or removed sequence shows up
    // as a name mismatch and not only as odd values.
    EXPECT_STREQ(Sequence_BossMantis_NameTbl[r.id], r.name);
    const SSequence* s = Sequence_BossMantis[r.id];
    EXPECT_EQ(s->category, r.category);
    EXPECT_EQ(s->steps[0].animation, r.animation);
    EXPECT_EQ(s->steps[0].blend, r.blend);
    EXPECT_EQ(s->steps[0].loop.get(), r.loop);
  }
}

TEST(MantisData, LeftIsRightPlusOneAndKidnapIdsFollowTheirFormula) {
  // Each name here must end in R, because only the last character is swapped to form the left
  // twin.
  const char* const rights[] = {"RUN01R",   "ATTACK1R",  "DAMAGE02R", "DAMAGE03R", "DAMAGE05R", "ATTACK03R",
                                "ATTACK04R", "WAIT01R",  "WAIT04R",   "WALK01R",   "TURN01R",   "DAMAGE06R",
                                "DAMAGE09R", "DAMAGE14R"};
  for (const char* right : rights) {
    std::string left = right;
    left.back() = 'L';
    // If both names were missing, this would compare -1 with 0 and still fail.
    EXPECT_EQ(seqByName(left), seqByName(right) + 1) << right;
  }
  // The order matters: k, the position in this array, is the last term of the id formula.
  const char* const step[4] = {"ATTACK6A", "ATTACK6B", "ATTACK6C", "DAMAGE13B"};
  for (int s = 0; s < 2; ++s) {
    for (int c = 0; c < 2; ++c) {
      for (int k = 0; k < 4; ++k) {
        // The side letter goes before the character suffix. For s = 1, c = 1, k = 2 the name is
        // ATTACK6CL_MIR and the id is 52 + 4 + 8 + 2 = 66; the sixteen combinations fill ids 52 to
        // 67 without gaps.
        const std::string name = std::string(step[k]) + (s == 1 ? "L" : "") + (c == 0 ? "_RIK" : "_MIR");
        EXPECT_EQ(seqByName(name), 52 + 4 * s + 8 * c + k) << name;
        EXPECT_EQ(vrbMantisKidnapSeq(s, c, k), 52 + 4 * s + 8 * c + k);
      }
    }
  }
}

TEST(MantisData, AnimationFilesDropTheMirrorSuffixAndMirror) {
  for (int i = 0; i < Animation_BossMantis_Size; ++i) {
    std::string name = Anim_BossMantis_NameTbl[i];
    // The length test comes first because size() - 2 is unsigned and would wrap on a shorter name.
    // Only a capital _R counts: attack01r_R becomes attack01r, whose small r stays in the file
    // name.
    const bool mirrored = name.size() > 2 && name.compare(name.size() - 2, 2, "_R") == 0;
    if (mirrored) name.resize(name.size() - 2);
    EXPECT_EQ(std::string(Animation_BossMantis[i].file), "kw_man_" + name + ".ixo") << i;
    EXPECT_EQ(Animation_BossMantis[i].mirror.get(), mirrored) << i;
  }
  struct Spot {
    int row;
    const char* file;
    bool mirror;
  };
  // Literal file names catch an error that the name table and the file table share, which the loop
  // above can't see. Row 33 is the animation of RUN01L: the left run plays the right run's file
  // mirrored.
  const Spot spots[] = {{0, "kw_man_attack01c.ixo", false}, {2, "kw_man_attack01r.ixo", true},
                        {33, "kw_man_run01r.ixo", true},    {55, "kw_man_attack_n06a.ixo", true},
                        {66, "kw_man_jump02.ixo", false}};
  for (const Spot& s : spots) {
    EXPECT_STREQ(Animation_BossMantis[s.row].file, s.file);
    EXPECT_EQ(Animation_BossMantis[s.row].mirror.get(), s.mirror);
  }
}

TEST(MantisData, CollisionRowsUseTheLeftTwinsFileForRightLegs) {
  struct Spot {
    int row;
    const char* file;
    const char* joint;
  };
  const Spot spots[] = {{0, "is_col/col_colli_j_body_1.pvo", "j_body_1"},
                        {5, "is_col/col_colli_j_head.pvo", "j_head"},
                        {7, "is_col/col_colli_j_hane_a1_R.pvo", "j_hane_a1_R"},
                        {8, "is_col/col_colli_j_leg_a1_L.pvo", "j_leg_a1_L"},
                        {9, "is_col/col_colli_j_leg_a1_L.pvo", "j_leg_a1_R"},
                        {29, "is_col/col_colli_j_leg_c4_L.pvo", "j_leg_c4_R"}};
  for (const Spot& s : spots) {
    EXPECT_STREQ(Collision_BossMantis[s.row].m_pFileName, s.file) << s.row;
    EXPECT_STREQ(Collision_BossMantis[s.row].m_pJointName, s.joint) << s.row;
  }
  // From row 8 on, the rows come in left and right pairs that share a file and differ in joint.
  // With 30 rows the last pair is 28 and 29; an odd count would make i + 1 read past the table.
  for (int i = 8; i < Collision_BossMantis_Size; i += 2) {
    EXPECT_STREQ(Collision_BossMantis[i].m_pFileName, Collision_BossMantis[i + 1].m_pFileName) << i;
  }
}

TEST(MantisData, KidnapRows) {
  for (const auto* rows : {BossMantis_AnimTable_Rik, BossMantis_AnimTable_Mirel}) {
    for (int n = 0; n < kMantisKidnapRows; ++n) {
      EXPECT_EQ(rows[n].animation, n);
      EXPECT_EQ(rows[n].speed, 1.0f);
      // Rows 1 and 5 are the hold loops of the first and second slot, and they alone have mode 2.
      EXPECT_EQ(rows[n].mode, n == 1 || n == 5 ? 2 : 1) << n;
      // Only zero or non-zero is checked, not the value. Rows 0 and 4 are the grabs, each directly
      // before its slot's hold loop.
      EXPECT_EQ(rows[n].chain != 0, n == 0 || n == 4) << n;
    }
  }
  EXPECT_STREQ(BossMantis_Anim_Rik[0].file, "kw_rik_attack_b06a.ixo");
  EXPECT_STREQ(BossMantis_Anim_Rik[7].file, "kw_rik_dam14.ixo");
  EXPECT_STREQ(BossMantis_Anim_Mirel[4].file, "kw_mire_attack_n07a.ixo");
}

TEST(MantisData, SightSets) {
  struct Spot {
    const SMantisSightSet* set;
    int count;
    int row;
    const char* joint;
    float x, y, z, radius;
    int type;
  };
  // The second number is the set's row count and the third the zero-based row to compare, so the
  // row must stay below the count.
  const Spot spots[] = {
      {&Sight_BossMantis_phase1[0], 3, 2, "j_head", 6, -2, 0, 3, 1},
      {&Sight_BossMantis_phase1[1], 4, 2, "j_hane_a1_L", -30, -3, 0, 5, 1},
      {&Sight_BossMantis_phase2[3], 1, 0, "j_body_1", -2, -5, 0, 5.4f, 1},
      {&Sight_BossMantis_phase2[5], 1, 0, "j_leg_a3_L", 7, 0, 0, 5.4f, 1},
      {&Sight_BossMantis_phase3[0], 4, 2, "j_head", -3, 2, 0, 3, 1},
      {&Sight_BossMantis_phase3[1], 3, 2, "j_body_6", 0, 0, 0, 10.5f, 1},
      {&Sight_BossMantis_phase3[2], 5, 3, "j_head", 2, 2, -3, 4.5f, 1},
      {&Sight_BossMantis_phase3_2P[1], 1, 0, "j_leg_a1_L", 16, 0, 0, 8, 3},
      {&Sight_BossMantis_phase4[1], 1, 0, "j_head", 0, 1, 0, 5, 1},
      {&Sight_BossMantis_phase5[0], 1, 0, "j_head", 0, 1, 0, 6, 4},
  };
  for (const Spot& s : spots) {
    SCOPED_TRACE(s.joint);
    // Asserted before the row is taken, since a shorter set could leave s.row outside it.
    ASSERT_EQ(s.set->count, s.count);
    const VRBEnemySightModule::SSightData& r = s.set->rows[s.row];
    EXPECT_STREQ(r.joint, s.joint);
    EXPECT_EQ(r.offset[0], s.x);
    EXPECT_EQ(r.offset[1], s.y);
    EXPECT_EQ(r.offset[2], s.z);
    EXPECT_EQ(r.radius, s.radius);
    EXPECT_EQ(r.type, s.type);
    // These two fields have no column in the spots because all of the sampled rows share the
    // values 0 and 3.
    EXPECT_EQ(r.cameraValue, 0);
    EXPECT_EQ(r.cameraKind, 3);
  }
}

TEST(MantisData, DamagePairsLifeFloorsAndSeatRows) {
  EXPECT_EQ(damage_sequence_id_mantis_phase1_2nd[1].remain, 13);
  EXPECT_EQ(damage_sequence_id_mantis_phase1_2nd[1].last, 15);
  EXPECT_EQ(damage_sequence_id_mantis_phase3_ptr[1][0].remain, 48);
  EXPECT_EQ(damage_sequence_id_mantis_phase3_ptr[2][4].remain, 48);
  EXPECT_EQ(damage_sequence_id_mantis_phase3_2P[0].last, 55);
  EXPECT_EQ(damage_sequence_id_mantis_phase4_ptr[1][0].remain, 75);
  EXPECT_EQ(damage_sequence_id_mantis_phase2_left[0].last, 15);

  // Both arrays are indexed by phase, and the values are fractions of full life. With a maximum of
  // 1000, phase 1 has its threshold at 700 and its floor at 650. From phase 1 on, each threshold
  // lies above its own floor.
  const float thresholds[8] = {0, 0.7f, 0.6f, 0.25f, 0.25f, 0.1f, 0.02f, 0.01f};
  const float floors[8] = {0.95f, 0.65f, 0.55f, 0.2f, 0.17f, 0.05f, 0.01f, 0};
  for (int p = 0; p < 8; ++p) {
    EXPECT_EQ(life_table[p].threshold, thresholds[p]) << p;
    EXPECT_EQ(life_table[p].floor, floors[p]) << p;
  }

  // Columns are type, a, b, c, airKind and airRow. Rows 2, 3, 7 and 9 hold -1 in the first four
  // and set only the air pair; rows 0, 1 and 8 do the reverse and leave the air pair at 0.
  const int seat[10][6] = {{7, 0, 1, 70, 0, 0},      {7, 1, 2, 90, 0, 0},     {-1, -1, -1, -1, 11, 1},
                           {-1, -1, -1, -1, 11, 2},  {9, -1, 3, 60, 4, 1},    {8, 1, 3, 0, 11, 1},
                           {8, 1, 1, 1, 11, 2},      {-1, -1, -1, -1, 4, 2},  {8, 0, 2, 1, 0, 0},
                           {-1, -1, -1, -1, 11, 3}};
  for (int r = 0; r < 10; ++r) {
    const SMantisSeatRow& row = DataBossMantis_SeatVib[r];
    // Copied into an array in the column order of the expected rows, so a failure can name its row
    // and column.
    const int got[6] = {row.type, row.a, row.b, row.c, row.airKind, row.airRow};
    for (int c = 0; c < 6; ++c) EXPECT_EQ(got[c], seat[r][c]) << "row " << r << " column " << c;
    EXPECT_EQ(row.pad0, -1);
    EXPECT_EQ(row.pad1, -1);
  }
}

}  // namespace
}  // namespace mantis_data_test
