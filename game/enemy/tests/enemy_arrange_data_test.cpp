// The arrangement keys: the rows' lengths and a sample of keys and
// parameters per row, typed from the kind list's arrangement table; entry
// numbers outside a row folded into it and said; kinds outside the list.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/tests/ConsoleCapture.h"
#include "game/enemy/EnemyArrangeData.h"
#include "game/shell/debug/Console.h"

namespace enemy_arrange_data_test {

namespace {

// One looked-up entry, key and parameter together, so a single EXPECT_EQ checks both.
struct Key {
  std::string key;
  int parameter;
  bool operator==(const Key&) const = default;
};

// Looks up entry n of a kind's row, with n counted from 1. Both outputs start with values that no
// expected entry has, so a call that leaves one unwritten shows up as "(null)" or -7 instead of
// passing as the common -1.
Key strKey(int kind, int n) {
  const char* key = nullptr;
  int parameter = -7;
  VRBEnemyArrange_getStrKey(kind, n, &key, &parameter);
  return {key != nullptr ? key : "(null)", parameter};
}

TEST(EnemyArrangeData, RowsAndSampleEntries) {
  // Row lengths indexed by kind, 0 to 30. The loop below reads one per kind, so a new kind needs
  // its length added here or the read runs past the end.
  const int counts[] = {1, 3, 3, 2, 1, 12, 37, 1, 6, 2, 6, 1, 1, 8, 168, 1,
                        1, 60, 23, 1, 1, 1, 2, 1, 5, 1, 1, 1, 1, 1, 1};
  int total = 0;
  for (int kind = 0; kind < VRB_ENEMY_KIND_NUM; ++kind) {
    EXPECT_EQ(strEnemyArrangeData[kind].count, counts[kind]) << kind;
    total += strEnemyArrangeData[kind].count;
  }
  EXPECT_EQ(total, 354);

  struct Row {
    int kind, n;
    Key want;
  };
  // Several rows are sampled at their last entry, such as 37 of kind 6 and 168 of kind 14, where a
  // lost or shifted entry would show.
  const Row rows[] = {
      {0, 1, {"none data", -1}},
      {1, 3, {"parts01a__gaz__q0686pdngz01villa01a", -1}},
      {3, 2, {"parts03a_02__nrm__tnbf03cliff03", -1}},
      {5, 12, {"parts01a__gaz__q0337pflen01villa01", -1}},
      {6, 1, {"parts03b__nrm__flsz01ship01a", -1}},
      {6, 37, {"parts02a__gaz__q0453pflsz01villa01a", -1}},
      {8, 5, {"parts01c__nrm__horf01marsh04d", -1}},
      {10, 6, {"parts02a__gaz__q0094pleew03villa01", -1}},
      {13, 1, {"parts01b_03__nrm__spnw01forest01", 10}},
      {13, 2, {"parts01b_03__nrm__spnw01forest02", 11}},
      {13, 3, {"parts01b_03__nrm__spnj01forest03", -1}},
      {13, 5, {"parts01b_03__nrm__spnj01forest05", 12}},
      {14, 1, {"parts01b_01__gaz__q0206pspcw01cave01", -1}},
      {14, 116, {"parts02d__nrm__spdx01cave01a", 15}},
      {14, 128, {"parts02d__nrm__spdx01cave01p", 15}},
      {14, 168, {"parts03a_02__rly__spcw01cliff02b_01", -1}},
      {17, 14, {"parts01a__nrm__spfj02villa01g", 26}},
      {17, 15, {"parts01a__nrm__spfj02villa01h", 25}},
      {17, 60, {"parts08a__rly__spfw01ruin10d_01", -1}},
      {18, 2, {"parts01a__nrm__spaj03marsh04", 12}},
      {18, 23, {"parts01c__nrm__spaj01marsh05a", 19}},
      {22, 2, {"parts01b__nrm__bspz01villa01", -1}},
      {24, 5, {"parts08b__gaz__q0615pzouz01ruin03", -1}},
      {30, 1, {"none data", -1}},
  };
  for (const Row& row : rows) EXPECT_EQ(strKey(row.kind, row.n), row.want) << row.kind << " " << row.n;
  // Every spider360 key of the parts02d area carries 15.
  for (int n = 1; n <= 168; ++n) {
    // rfind from position 0 can match only at the start, so this is a prefix test. It also fails
    // for a key outside the area that carries 15.
    const Key k = strKey(14, n);
    EXPECT_EQ(k.parameter, k.key.rfind("parts02d__", 0) == 0 ? 15 : -1) << n;
  }
}

TEST(EnemyArrangeData, EntryNumbersOutsideARowAreFolded) {
  vrtest::ConsoleCapture console;
  *g_dbgConsole.getDebugOutFlag() = true;
  // Entry 0 is index -1, since the message reports n - 1; it falls back to index 0, the first
  // entry.
  EXPECT_EQ(strKey(6, 0), strKey(6, 1));
  EXPECT_TRUE(console.contains("Illegal Index(ArrangeData)enemyID:6 dataID:-1"));
  EXPECT_TRUE(console.contains("modified to index:0"));
  console.clear();
  EXPECT_EQ(strKey(5, 13), strKey(5, 1));
  EXPECT_TRUE(console.contains("Illegal Index(ArrangeData)enemyID:5 dataID:12"));
  // Index 25 in a row of 12: 25 - 12 - 12 = 1, the second entry.
  EXPECT_EQ(strKey(5, 26), strKey(5, 2));  // folded by the row's length, repeatedly
  console.clear();
  // The nearest kinds on either side of the valid 0 to 30.
  for (int kind : {-1, 31}) {
    EXPECT_EQ(strKey(kind, 1), (Key{"none data", -1})) << kind;
    EXPECT_TRUE(console.contains("Illegal Index(ArrangeData)enemyID:" + std::to_string(kind) + " dataID:0")) << kind;
  }
  // The parameter is optional.
  const char* key = nullptr;
  // This entry has a real parameter, 10, so the null pointer is tried where there is a value to
  // hand back.
  VRBEnemyArrange_getStrKey(13, 1, &key, nullptr);
  EXPECT_STREQ(key, "parts01b_03__nrm__spnw01forest01");
  *g_dbgConsole.getDebugOutFlag() = false;
}

}  // namespace

}  // namespace enemy_arrange_data_test
