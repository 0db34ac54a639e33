// The spider family's data sets against rows transcribed by hand: counts,
// names and categories by range, the column rules and their exceptions,
// the option sets on their steps, the animation files and mirror flags;
// and "RUN" playing on a spider: kept against the waits and walks, cut by
// damage.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "game/enemy/group/EnemySpiderData.h"
#include "game/enemy/group/tests/SpiderFixture.h"

namespace enemytest {

namespace spider_data_test {
namespace {

using namespace spiderfixture;  // NOLINT(google-build-using-namespace)
using S = TEnemySpiderBase;

// Ties one row of SpiderData to the counts written down for it. The row is held by reference, so
// the tests read the live table and not a copy, and "what" serves only as a label in failure
// traces.
struct SetView {
  const char* what;
  const SSpiderData& row;
  int sequences, animations;
};
// The order matters: the "set" numbers in the case tables further down index this array, so 0 is
// the ground spider, 1 and 2 the water spiders, 3 the 360 set and 4 the amenbo. A new set belongs
// at the end, or those numbers shift. TYPE_360P and TYPE_SPIDER5 are left out because their rows
// point at the 360 arrays, which the first test checks.
const SetView kSets[] = {
    {"Spider", SpiderData[S::TYPE_SPIDER], 66, 67},
    {"SpiderWA", SpiderData[S::TYPE_WA], 62, 70},
    {"SpiderWB", SpiderData[S::TYPE_WB], 44, 47},
    {"Spider360", SpiderData[S::TYPE_360], 67, 69},
    {"Spider360amenbo", SpiderData[S::TYPE_360AMENBO], 67, 69},
};

// The option entries of step n as "frame:command" words.
std::vector<std::string> optionsOf(const SSequence& s, int step) {
  std::vector<std::string> out;
  const SAnimOptionDataSet* set = s.steps[step].options;
  // A step without options has a null set. The pointer is tested before the count is read, so such
  // a step gives an empty list, which the case tables write as {}.
  for (int i = 0; set != nullptr && i < set->count; ++i) {
    char word[32];
    // %g drops trailing zeros and keeps six significant digits: frame 0 with command 7 becomes
    // "0:7", and a frame of -1.57079633 becomes "-1.5708". Small differences vanish in this form,
    // so the quarter turns are compared again as floats later. The entry's argument is not part of
    // the word either.
    std::snprintf(word, sizeof word, "%g:%d", static_cast<double>(set->entries[i].frame), set->entries[i].command);
    out.push_back(word);
  }
  return out;
}
using Words = std::vector<std::string>;

// Checks the seven kinds against their model names first, then walks the five distinct sets for
// counts, collision parts and valid animation indices, and finally proves by pointer which species
// share a set.
TEST(SpiderData, TheSpeciesRowsCountsAndSharedRows) {
  const struct {
    S::TYPE type;
    int kind;
    const char* model;
  } rows[] = {{S::TYPE_SPIDER, 13, "tt_spider_a.efo"},
              {S::TYPE_WA, 18, "tt_water_spider_a.efo"},
              {S::TYPE_WB, 19, "tt_water_spider_b.efo"},
              {S::TYPE_360, 14, "su_camel_spider.efo"},
              {S::TYPE_360P, 15, "su_camel_spider.efo"},
              {S::TYPE_360AMENBO, 16, "su_cave_spider.efo"},
              {S::TYPE_SPIDER5, 17, "tt_spider_a.efo"}};
  for (const auto& r : rows) {
    EXPECT_EQ(SpiderData[r.type].kind, r.kind);
    EXPECT_STREQ(SpiderData[r.type].model, r.model);
    // Compares addresses, not text: the seven rows must point at the one action name table.
    EXPECT_EQ(SpiderData[r.type].actionNames, Action_Spider_NameTbl);
  }
  for (const SetView& v : kSets) {
    SCOPED_TRACE(v.what);
    EXPECT_EQ(v.row.sequenceCount, v.sequences);
    EXPECT_EQ(v.row.animationCount, v.animations);
    // Stops the test on a wrong count, because the next lines index collisions 0 and 1 directly.
    ASSERT_EQ(v.row.collisionCount, 2);
    EXPECT_STREQ(v.row.collisions[0].m_pFileName, "enemy/tt_spider_a/col_colli_j_belly2.pvo");
    EXPECT_STREQ(v.row.collisions[0].m_pJointName, "j_belly2");
    EXPECT_STREQ(v.row.collisions[1].m_pFileName, "enemy/tt_spider_a/col_colli_j_chest.pvo");
    EXPECT_STREQ(v.row.collisions[1].m_pJointName, "j_chest");
    for (int i = 0; i < v.row.sequenceCount; ++i) {
      const SSequence& s = *v.row.sequences[i];
      // A sequence needs at least one step; other tests here read steps[0] without asking.
      ASSERT_GE(s.stepNum, 1);
      for (int k = 0; k < s.stepNum; ++k) {
        // The animation number of a step indexes the animation table of the same set, so its limit
        // differs by set: 66 is the highest valid number for the ground spider, 46 for water
        // spider B. Adding or removing an animation row means checking the steps that refer to
        // later rows.
        EXPECT_GE(s.steps[k].animation, 0);
        EXPECT_LT(s.steps[k].animation, v.row.animationCount) << i;
      }
    }
  }
  EXPECT_STREQ(Action_Spider_NameTbl[0], "NOTHING");
  EXPECT_STREQ(Action_Spider_NameTbl[12], "DAMAGE_JC01");
  EXPECT_STREQ(Action_Spider_NameTbl[22], "DEATH");
  // 360p and spider5 play the 360 set.
  for (S::TYPE t : {S::TYPE_360P, S::TYPE_SPIDER5}) {
    // Equal pointers mean the very same arrays, so a change to the 360 sequences also changes
    // these two species.
    EXPECT_EQ(SpiderData[t].sequences, SpiderData[S::TYPE_360].sequences);
    EXPECT_EQ(SpiderData[t].animations, SpiderData[S::TYPE_360].animations);
  }
  // The amenbo has the same counts as the 360 set, 67 and 69, so counts alone could not tell them
  // apart; the pointer shows that its sequences are a table of its own.
  EXPECT_NE(SpiderData[S::TYPE_360AMENBO].sequences, SpiderData[S::TYPE_360].sequences);
}

// Names and categories by range; the priority of each category, "RUN"
// at 1 and once.
TEST(SpiderData, NamesAndCategoriesByRange) {
  // Both ends are inclusive.
  struct Range {
    int first, last, category;
  };
  // The ranges of a set join without gaps from 0 to its last sequence, for example 0 to 65 for the
  // 66 of the ground spider, so each sequence has its category and priority checked. "run" is the
  // index of "RUN", or -1 for water spider B, where no sequence is exempt from the priority rule.
  const struct {
    int set;
    std::vector<Range> ranges;
    std::vector<std::pair<int, const char*>> names;
    int run;
  } cases[] = {
      {0,
       {{0, 9, 0}, {10, 12, 1}, {13, 33, 3}, {34, 52, 4}, {53, 65, 5}},
       {{0, "WAIT"}, {7, "RUN"}, {13, "ATTACK_START_BACK"}, {33, "ATTACK_RELEASE03t"}, {40, "DAMAGE_JC01"},
        {65, "DEAD_S02"}},
       7},
      {1,
       {{0, 10, 0}, {11, 16, 1}, {17, 21, 2}, {22, 45, 3}, {46, 52, 4}, {53, 61, 5}},
       {{1, "ATWAIT01"}, {8, "RUN"}, {21, "APPEAR_SHATTACK05"}, {45, "ATTACK_RELEASE02_Rt"}, {61, "DEAD_MS01_R"}},
       8},
      {2,
       {{0, 4, 0}, {5, 10, 1}, {11, 31, 3}, {32, 39, 4}, {40, 43, 5}},
       {{4, "JUMP"}, {10, "APPEAR_SHOW05"}, {24, "ATTACK_CATCHHIT04_R"}, {43, "DEAD03"}},
       -1},
      {3,
       {{0, 13, 0}, {14, 21, 1}, {22, 28, 2}, {29, 52, 3}, {53, 57, 4}, {58, 66, 5}},
       {{9, "MOVE"}, {14, "APPEAR_WAIT"}, {25, "APPEAR_SHATTACK03_TERMINATE_L"}, {41, "ATTACK_CATCH01_L"},
        {57, "DAMAGE_JC01"}, {66, "DEAD_MS01_R"}},
       8},
      {4,
       {{0, 13, 0}, {14, 21, 1}, {22, 28, 2}, {29, 52, 3}, {53, 57, 4}, {58, 66, 5}},
       {{11, "MOVE_R"}, {26, "APPEAR_SHATTACK03_TERMINATE_R"}, {52, "ATTACK_RELEASE02_Rt"}},
       8},
  };
  for (const auto& c : cases) {
    const SetView& v = kSets[c.set];
    SCOPED_TRACE(v.what);
    for (const Range& r : c.ranges) {
      for (int i = r.first; i <= r.last; ++i) {
        const SSequence& s = *v.row.sequences[i];
        EXPECT_EQ(s.category, r.category) << i;
        // Priority follows from the category: an attack of category 3 has 3 * 65536 = 196608.
        // "RUN" lies in category 0 and would get 0, but has 1, just enough to beat its neighbours
        // of that category while staying below category 1 at 65536.
        EXPECT_EQ(s.priority, i == c.run ? 1 : r.category * 65536) << i;
      }
    }
    for (const auto& [i, name] : c.names) EXPECT_STREQ(v.row.sequenceNames[i], name);
    if (c.run >= 0) {
      EXPECT_FALSE(v.row.sequences[c.run]->steps[0].loop.get()) << "RUN plays once";
      EXPECT_EQ(optionsOf(*v.row.sequences[c.run], 0), Words{"0:7"});
    }
    EXPECT_TRUE(v.row.sequences[0]->steps[0].loop.get()) << "WAIT loops";
  }
}

// Steps, blends, loops, speeds and option sets of spot rows.
TEST(SpiderData, SpotRowsWithTheirExceptionsAndOptionSets) {
  // The expected values of one step, with its options in the form that optionsOf prints.
  struct Step {
    int animation;
    int blend;
    bool loop;
    Words options;
  };
  // The speed stands once per row and is expected of each step in it. Only two rows of water
  // spider A, 22 and 29, differ from 1; their 1.5 is exact in binary, so a plain equality check is
  // enough.
  const struct {
    int set, sequence;
    float speed;
    std::vector<Step> steps;
  } cases[] = {
      // The ground spider.
      {0, 1, 1, {{59, -1, true, {"0:19"}}}},
      {0, 2, 1, {{25, 0, true, {}}}},   // DAMAGE_P04: blend 0
      {0, 3, 1, {{29, 0, true, {}}}},   // DAMAGE_P04_R
      {0, 10, 1, {{65, 0, false, {"0:23"}}}},
      {0, 12, 1, {{65, 0, false, {"30:23"}}}},
      {0, 14, 1, {{14, 0, false, {"0:11"}}}},
      {0, 15, 1, {{18, 0, false, {"0:19", "0:16"}}}},
      {0, 19, 1, {{1, 0, false, {"0:17", "0:1"}}}},
      {0, 23, 1, {{2, 0, false, {"0:14", "0:2"}}}},
      {0, 27, 1, {{3, 0, false, {"0:4"}}}},
      {0, 33, 1, {{17, 0, false, {"0:5"}}}},
      {0, 34, 1, {{22, 5, false, {"0:12"}}}},
      {0, 40, 1, {{30, 5, true, {"20:10"}}, {31, 5, true, {"20:10"}}, {32, -1, false, {}}}},
      {0, 41, 1, {{39, 5, false, {"0:9"}}}},
      {0, 53, 1, {{50, 0, false, {"0:13"}}}},
      // Water spider A.
      {1, 6, 1, {{41, 0, true, {}}}},  // DAMAGE_P05_L
      {1, 12, 1, {{53, -1, false, {"0:21"}}}},
      {1, 17, 1, {{58, -1, false, {}}}},
      {1, 19, 1, {{60, 0, false, {"0:17", "0:1", "0:23"}}, {61, 0, false, {"0:14", "0:2"}}, {62, 0, false, {"0:5"}}}},
      {1, 21, 1,
       {{66, 0, false, {}}, {67, 0, false, {"0:17", "0:1"}}, {68, 0, false, {"0:14", "0:2"}}, {69, 0, false, {"0:5"}}}},
      {1, 22, 1.5f, {{8, 0, false, {"0:20", "0:17"}}}},
      {1, 29, 1.5f, {{21, 0, false, {"0:20", "0:17"}}}},
      {1, 30, 1, {{28, 0, false, {"0:19"}}}},
      {1, 52, 1, {{32, 5, false, {}}, {33, 5, true, {"0:10"}}, {34, -1, false, {}}}},
      {1, 57, 1, {{46, 0, false, {"0:13"}}}},
      // Water spider B.
      {2, 1, 1, {{43, -1, true, {"0:19", "0:6"}}}},
      {2, 4, 1, {{46, -1, true, {"0:6"}}}},
      {2, 9, 1, {{37, 0, false, {}}, {38, 0, false, {}}, {39, 0, false, {}}}},
      {2, 11, 1, {{0, -1, false, {"0:19", "0:1", "-1.5708:17"}}}},
      {2, 12, 1, {{3, -1, false, {"0:19", "0:1", "1.5708:17"}}}},
      {2, 15, 1, {{12, -1, false, {"0:19", "0:1", "0:17"}}}},
      {2, 18, 1, {{1, 0, false, {"0:3", "8:15"}}}},
      {2, 22, 1, {{13, 0, false, {"0:3", "10:15"}}}},
      {2, 24, 1, {{19, 0, false, {"0:3", "15:15"}}}},
      {2, 28, 1, {{8, 0, false, {"0:4"}}}},
      {2, 33, 1, {{21, 5, false, {}}}},
      {2, 41, 1, {{29, 0, false, {"0:13"}}}},
      // The 360 set, then the amenbo's four differences.
      {3, 4, 1, {{4, -1, true, {"0:19"}}}},
      {3, 6, 1, {{40, 5, true, {}}}},  // DAMAGE_P04_L loops
      {3, 9, 1, {{8, -1, true, {"0:24"}}}},
      {3, 10, 1, {{9, -1, true, {"0:24"}}}},
      {3, 14, 1, {{7, -1, true, {}}}},  // APPEAR_WAIT loops
      {3, 15, 1, {{4, -1, true, {}}}},
      {3, 16, 1, {{51, -1, false, {}}}},
      {3, 24, 1, {{59, 0, false, {"0:17", "0:1", "10:23"}}, {60, 0, false, {"0:14", "0:2"}}, {61, 0, false, {"0:5"}}}},
      {3, 25, 1,
       {{59, 0, false, {"0:17", "0:1", "10:23", "20:27"}}, {60, 0, false, {"0:14", "0:2"}},
        {61, 0, false, {"0:5", "0:26"}}}},
      {3, 28, 1,
       {{65, 0, false, {}}, {66, 0, false, {"0:17", "0:1"}}, {67, 0, false, {"0:14", "0:2"}}, {68, 0, false, {"0:5"}}}},
      {3, 29, 1, {{9, 0, false, {"0:20", "0:17"}}}},
      {3, 36, 1, {{22, 0, false, {"0:20", "0:17"}}}},
      {3, 40, 1, {{32, 0, false, {"0:19"}}}},
      {3, 43, 1, {{13, 0, false, {"0:17", "0:1"}}}},
      {3, 48, 1, {{16, 0, false, {"0:14", "0:2"}}}},
      {3, 51, 1, {{27, 0, false, {"0:5"}}}},
      {3, 56, 1, {{39, 5, false, {}}}},
      {3, 57, 1, {{33, 5, false, {}}, {34, 5, true, {"0:10"}}, {35, -1, false, {}}}},
      {3, 61, 1, {{46, 0, false, {"0:13"}}}},
      {4, 6, 1, {{40, 5, false, {}}}},  // plays once
      {4, 9, 1, {{8, -1, true, {"0:24"}}}},
      {4, 10, 1, {{9, -1, true, {"0:25"}}}},
      {4, 11, 1, {{10, -1, true, {"0:25"}}}},
      {4, 24, 1, {{59, 0, false, {"0:17", "0:1"}}, {60, 0, false, {"0:14", "0:2"}}, {61, 0, false, {"0:5"}}}},
      {4, 26, 1,
       {{59, 0, false, {"0:17", "0:1", "10:23", "20:27"}}, {60, 0, false, {"0:14", "0:2"}},
        {61, 0, false, {"0:5", "0:26"}}}},
  };
  for (const auto& c : cases) {
    const SetView& v = kSets[c.set];
    SCOPED_TRACE(std::string(v.what) + " " + v.row.sequenceNames[c.sequence]);
    const SSequence& s = *v.row.sequences[c.sequence];
    // Must stop the case on a mismatch, since the loop runs to the table's step count and would
    // otherwise read past the end of the expected steps.
    ASSERT_EQ(s.stepNum, static_cast<int>(c.steps.size()));
    for (int k = 0; k < s.stepNum; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(s.steps[k].animation, c.steps[k].animation);
      EXPECT_EQ(s.steps[k].blend, c.steps[k].blend);
      EXPECT_EQ(s.steps[k].loop.get(), c.steps[k].loop);
      EXPECT_EQ(s.steps[k].speed, c.speed);
      EXPECT_EQ(optionsOf(s, k), c.steps[k].options);
    }
  }
  // The quarter turns are exact: the third entry's frame.
  EXPECT_FLOAT_EQ(SpiderData[S::TYPE_WB].sequences[11]->steps[0].options->entries[2].frame, -1.57079633f);
  // Sequence 14 carries the positive turn. The comparison allows a few units in the last place,
  // far tighter than the rounded words above.
  EXPECT_FLOAT_EQ(SpiderData[S::TYPE_WB].sequences[14]->steps[0].options->entries[2].frame, 1.57079633f);
  // The argument is read here directly because the option words leave it out.
  EXPECT_EQ(SpiderData[S::TYPE_WA].sequences[12]->steps[0].options->entries[0].argument.i, 0xff2201);
  // The terminating jumps' regions: the 360 set's fixed corners, the
  // amenbo's whole rectangle.
  const auto region = [](S::TYPE t, int sequence) {
    // Entry 1 is the "0:1" word that follows "0:17" in these jumps. The order of entries in the
    // set therefore matters to this check.
    return SpiderData[t].sequences[sequence]->steps[0].options->entries[1].argument.p;
  };
  EXPECT_EQ(region(S::TYPE_360, 25), S::attackRegionL360);
  EXPECT_EQ(region(S::TYPE_360, 26), S::attackRegionR360);
  EXPECT_EQ(region(S::TYPE_360AMENBO, 25), nullptr);
  EXPECT_EQ(region(S::TYPE_360AMENBO, 26), nullptr);
  // The plain jump before the two terminating ones has no region even in the 360 set, so the fixed
  // corners belong to 25 and 26 alone.
  EXPECT_EQ(region(S::TYPE_360, 24), nullptr);
}

TEST(SpiderData, AnimationFilesAndMirrorFlags) {
  // The file name does not tell the mirror flag: "damage_p04_r" is played as it is, while
  // "damage_p04" in the amenbo's row 41 is mirrored. Sets also borrow files from each other, as
  // the ground spider does with "kw_wspa_show01.ixo".
  const struct {
    int set, row;
    const char* file;
    bool mirror;
  } cases[] = {
      {0, 0, "kw_spi_attack_01a.ixo", false}, {0, 10, "kw_spi_attack_02b.ixo", true},
      {0, 29, "kw_spi_damage_p04_r.ixo", false}, {0, 63, "kw_wspa_show01.ixo", false},
      {0, 66, "kw_spi_turn01.ixo", false},     {1, 2, "kw_wspa_atwait02.ixo", true},
      {1, 69, "kw_wspa_shattack05d.ixo", false}, {2, 3, "kw_wspb_attack01a.ixo", true},
      {2, 46, "kw_wspb_jump01.ixo", false},  {3, 8, "kw_360_wait00.ixo", false},
      {3, 30, "kw_spi_attack_90a.ixo", true},  {3, 68, "kw_wspa_shattack05d.ixo", false},
      {4, 41, "kw_wspa_damage_p04.ixo", true},
  };
  for (const auto& c : cases) {
    const VRBEnemyAnimationTable& a = kSets[c.set].row.animations[c.row];
    EXPECT_STREQ(a.file, c.file);
    EXPECT_EQ(a.mirror.get(), c.mirror) << c.file;
  }
}

// "RUN" plays on: the spider's own requests for its wait each frame and a
// walk leave it; a damage sequence cuts it at once.
class SpiderRun : public SpiderFight {};

// Plays the priorities out on a live spider: "RUN" has 1, the walk 0 and the damage sequence 4 *
// 65536 = 262144, so the walk's request loses and the damage wins.
TEST_F(SpiderRun, RunKeepsAgainstWaitsAndWalksAndGivesWayToDamage) {
  // A local copy, so that changing the model leaves the shared table alone for other tests. The
  // spider is ended before this row goes out of scope.
  SSpiderData row = SpiderData[S::TYPE_SPIDER];
  row.model = "em_spider.efo";  // the fixture model under the ground spider's tables
  TTestSpider* s = new TTestSpider(S::TYPE_SPIDER, row, at(-50, 0, -50));
  frame();
  VRBEnemySOModule& so = s->m_Modules.m_SOModule;
  so.requestSequence(7, -1);
  frame();
  // Without "RUN" actually playing, the checks below would prove nothing, so the test stops here.
  ASSERT_EQ(so.getCurrentSequence(), 7);
  // A request is judged when the frame runs, which is why a frame() stands between each request
  // and its check.
  so.requestSequence(1, -1);  // a walk
  frame();
  EXPECT_EQ(so.getCurrentSequence(), 7);
  so.requestSequence(34, -1);  // DAMAGE_P01
  frame();
  EXPECT_EQ(so.getCurrentSequence(), 34);
  s->end();
}

}  // namespace
}  // namespace spider_data_test

}  // namespace enemytest
