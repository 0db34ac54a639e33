// The sequence tables' records: booleans read through their slot's first
// byte, the data's priorities by category and the defaults of categories
// 0, 4 and 5 a table gives.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/enemy/EnemySequence.h"

namespace enemy_sequence_test {

namespace {

// The reference species' three sequences: wait, damage, dead.
const SSequenceAnim Sequence_WAIT_animTbl[] = {{58, 1.0f, -1, nullptr, {1}}};
const SSequenceAnim Sequence_DAMAGE_P01_animTbl[] = {{22, 1.0f, 0, nullptr, {0}}};
const SSequenceAnim Sequence_DEAD_SC01_animTbl[] = {{48, 1.0f, 0, nullptr, {0}}};
const SSequence Sequence_WAIT = {VRB_SEQ_CATEGORY_NORMAL, 0, 1, Sequence_WAIT_animTbl};
// The damage and death priorities are their category number times 65536, so 4 gives 262144, while
// the wait sequence's is a plain 0.
const SSequence Sequence_DAMAGE_P01 = {VRB_SEQ_CATEGORY_DAMAGE, vrbSequenceCategoryPriority(4), 1,
                                       Sequence_DAMAGE_P01_animTbl};
const SSequence Sequence_DEAD_SC01 = {VRB_SEQ_CATEGORY_DEATH, vrbSequenceCategoryPriority(5), 1,
                                      Sequence_DEAD_SC01_animTbl};
// Borrows the wait's step. Its category has no default, so in a table it only shifts the indices
// of the others.
const SSequence Sequence_ATTACK = {VRB_SEQ_CATEGORY_ATTACK, vrbSequenceCategoryPriority(3), 1,
                                   Sequence_WAIT_animTbl};

TEST(EnemySequenceTables, DefaultsOfATable) {
  struct Row {
    const char* name;
    std::vector<const SSequence*> table;
    // Expected indices into the table, not sequence numbers.
    s32 normal, damage, death;
  };
  // In the second row wait stands at 2 and 4 and death at 1 and 3, and the lower index wins. A
  // category the table lacks gives 0, which can't be told from a real index 0: in the third row
  // that is the attack.
  const Row rows[] = {
      {"the reference species", {&Sequence_WAIT, &Sequence_DAMAGE_P01, &Sequence_DEAD_SC01}, 0, 1, 2},
      {"the first of each", {&Sequence_ATTACK, &Sequence_DEAD_SC01, &Sequence_WAIT, &Sequence_DEAD_SC01,
                             &Sequence_WAIT, &Sequence_DAMAGE_P01}, 2, 5, 1},
      {"no damage, no death", {&Sequence_ATTACK, &Sequence_WAIT}, 1, 0, 0},
      {"empty", {}, 0, 0, 0},
  };
  for (const Row& r : rows) {
    const VRBSequenceDefaults d = vrbFindDefaultSequences(static_cast<u32>(r.table.size()), r.table.data());
    EXPECT_EQ(d.normal, r.normal) << r.name;
    EXPECT_EQ(d.damage, r.damage) << r.name;
    EXPECT_EQ(d.death, r.death) << r.name;
  }
  // 5 x 65536; the attack's is 3 x 65536.
  EXPECT_EQ(Sequence_DEAD_SC01.priority, 327680);
  EXPECT_EQ(Sequence_ATTACK.priority, 196608);
}

TEST(EnemySequenceTables, BooleansReadTheirFirstByte) {
  u32 first = 0;
  // Copying bytes fixes their order in memory whatever the machine's byte order.
  std::memcpy(&first, "\x01\x00\x00\x00", 4);
  u32 later = 0;
  // The word is nonzero, so a test of the whole word would wrongly give true.
  std::memcpy(&later, "\x00\x01\x01\x01", 4);
  EXPECT_TRUE(VRBTableBool{first}.get());
  EXPECT_FALSE(VRBTableBool{later}.get());
  EXPECT_FALSE(VRBTableBool{0}.get());
  EXPECT_TRUE(Sequence_WAIT.steps[0].loop.get());
  EXPECT_FALSE(Sequence_DEAD_SC01.steps[0].loop.get());
}

}  // namespace

}  // namespace enemy_sequence_test
