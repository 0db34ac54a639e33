// The collision type word: the material colours converted in a block, the
// type masks that converted and unconverted groups answer, and the names.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/collision/CollisionModule.h"
#include "game/collision/CollisionType.h"
#include "game/collision/tests/CollisionFixtures.h"

namespace collision_type_test {

namespace {

using vrbColliTools::BlockBuilder;
using vrtest::V3;

// Every listed colour with its type word.
constexpr struct {
  // The top byte is 0x80 in the rows below; the three bytes under it are the colour components
  // that the near-miss test shifts one at a time.
  u32 colour;
  // The word setColliMask must leave in the group. It is a union of bit fields, so 0x20E is the
  // wall kind 0x200 with material 0xE; -1 marks the undefined colour.
  s32 type;
} kRows[] = {
    {0x80000000u, -1},      {0x8000234Bu, 0x20E},   {0x8000284Bu, 0x102}, {0x80003764u, 0x202},
    {0x80006400u, 0x101},   {0x80006900u, 0x10201}, {0x80007300u, 0x1},   {0x80008000u, 0x101},
    {0x801E5564u, 0x104},   {0x80202020u, 0x4000},  {0x8023415Au, 0x202}, {0x80285A64u, 0x202},
    {0x80285F6Eu, 0x204},   {0x80323241u, 0x34000}, {0x8032324Bu, 0x20105}, {0x803C4664u, 0x103},
    {0x803C6464u, 0x109},   {0x80404040u, 0x2000},  {0x804B4B4Bu, 0x8000}, {0x80505000u, 0x1006},
    {0x80553741u, 0x208},   {0x805A645Fu, 0x105},   {0x805F414Bu, 0x108}, {0x805F5555u, 0x105},
    {0x805F5F00u, 0x1006},  {0x80644650u, 0x208},   {0x8069736Eu, 0x20A}, {0x80730073u, 0x40D},
    {0x80736969u, 0x105},   {0x80737300u, 0x1006},  {0x80780078u, 0x40C}, {0x807D007Du, 0x40B},
    {0x807D7373u, 0x20A},   {0x80800080u, 0x407},   {0x80808000u, 0x1006},
};
// Pins the table's size, so a row lost or added by accident stops the build instead of quietly
// changing what the tests cover.
static_assert(std::size(kRows) == 35);

// Lets the near-miss test skip a shifted colour that happens to be another row, since that one
// would convert legally.
bool listed(u32 colour) {
  return std::any_of(std::begin(kRows), std::end(kRows), [&](const auto& r) { return r.colour == colour; });
}

// One floor triangle per group under (1, y, 1), one group per colour.
std::vector<s32> floors(const std::vector<u32>& colours) {
  // The winding makes the normal (0, 0, 4) x (4, 0, 0) = (0, 16, 0), so each floor faces up. One
  // triangle per group without vertex colours keeps the groups at a fixed 22 words, which typeOf
  // and countWordOf rely on.
  BlockBuilder b;
  for (u32 c : colours) b.group(c).triangle({0, 0, 0}, {4, 0, 0}, {0, 0, 4});
  return b.words();
}

// The type word and count word of group g.
s32 typeOf(const std::vector<s32>& block, int g) { return block[7 + g * 22 + 7]; }
// The first 7 words are the block's box and group count. A group is 8 words (count, box, type)
// plus 14 for its one triangle, so group 2 starts at 7 + 2 * 22 = 51 and its type word is at 58.
u32 countWordOf(const std::vector<s32>& block, int g) { return static_cast<u32>(block[7 + g * 22]); }

// Shoots a segment straight down through the floor at (1, 0, 1); the end point goes before the
// start. The result is the type word of the group hit, or 0 when the mask lets nothing through.
int hitWithMask(const std::vector<s32>& block, int mask) {
  const V3 end{1, -1, 1}, start{1, 1, 1};
  return nlTypeCollisionL(&end, &start, block.data(), mask);
}

using CollisionType = vrtest::CollisionConsole;

TEST_F(CollisionType, EveryListedColourBecomesItsTypeWordAndIsMarkedConverted) {
  std::vector<u32> colours;
  for (const auto& r : kRows) colours.push_back(r.colour);
  std::vector<s32> block = floors(colours);
  VRBCollisionModule::setColliMask(block.data());
  for (size_t i = 0; i < std::size(kRows); ++i) {
    SCOPED_TRACE(testing::Message() << std::hex << kRows[i].colour);
    EXPECT_EQ(typeOf(block, static_cast<int>(i)), kRows[i].type);
    // The low bits still hold the count of one triangle; bit 30 marks the group as converted.
    EXPECT_EQ(countWordOf(block, static_cast<int>(i)), 0x40000001u);
  }
  // The undefined colour is a listed row, so turning into -1 must not be reported as an error.
  EXPECT_EQ(count("illegal collision material"), 0);
}

TEST_F(CollisionType, AColourOneComponentOffEveryRowIsIllegalOncePerGroup) {
  std::vector<u32> colours;
  for (const auto& r : kRows) {
    for (int shift = 0; shift < 24; shift += 8) {
      for (u32 near : {r.colour + (1u << shift), r.colour - (1u << shift)}) {
        // A step can carry or borrow into the next byte: 0x80000000 - 1 is 0x7FFFFFFF, which loses
        // the 0x80 top byte and is dropped.
        if ((near & 0xFF000000u) == 0x80000000u && !listed(near)) colours.push_back(near);
      }
    }
  }
  // 35 rows give at most 35 * 6 = 210 candidates. The lower bound keeps the test from passing on a
  // list the filter has nearly emptied.
  ASSERT_GT(colours.size(), 150u);
  std::vector<s32> block = floors(colours);
  VRBCollisionModule::setColliMask(block.data());
  // An unlisted colour falls back to type word 2, which has a material bit but no kind.
  for (size_t i = 0; i < colours.size(); ++i) ASSERT_EQ(typeOf(block, static_cast<int>(i)), 2) << std::hex << colours[i];
  EXPECT_EQ(count("illegal collision material"), static_cast<int>(colours.size()));
  EXPECT_EQ(count("ERROR:"), static_cast<int>(colours.size()));
}

// The three groups cover a listed, an illegal and the undefined colour. The converted bit has to
// stop the second pass, because words such as 0x101 are no longer colours and are not in the
// table.
TEST_F(CollisionType, ABlockConvertsOnce) {
  std::vector<s32> block = floors({0x80006400u, 0x80123456u, 0x80000000u});
  VRBCollisionModule::setColliMask(block.data());
  const std::vector<s32> once = block;
  // Drops the report the illegal colour caused in the first pass, so that later lines can come
  // only from the second.
  m_console.clear();
  VRBCollisionModule::setColliMask(block.data());
  EXPECT_EQ(block, once);
  EXPECT_TRUE(m_console.lines().empty());
}

// A converted group is hit when its word shares a bit with the mask: -1 answers any mask but 0,
// while 2 answers 0x2 and not 0x100. The raw block is left unconverted on purpose; it answers only
// a mask equal to its whole word, so neither -1 nor the shared bit 0x400 hits.
TEST_F(CollisionType, MasksAgainstConvertedAndUnconvertedGroups) {
  std::vector<s32> undefined = floors({0x80000000u});
  std::vector<s32> illegal = floors({0x80123456u});
  std::vector<s32> raw = floors({0x80006400u});
  VRBCollisionModule::setColliMask(undefined.data());
  VRBCollisionModule::setColliMask(illegal.data());
  const struct {
    const char* name;
    const std::vector<s32>& block;
    int mask;
    int hit;
  } rows[] = {
      {"undefined group, any bit", undefined, 0x1, -1},
      {"undefined group, a kind", undefined, 0x100, -1},
      {"undefined group, a special bit", undefined, 0x80000, -1},
      {"undefined group, mask -1", undefined, -1, -1},
      {"undefined group, mask 0", undefined, 0, 0},
      {"illegal group, ground", illegal, 0x100, 0},
      {"illegal group, SOIL bit", illegal, 0x2, 2},
      {"illegal group, mask -1", illegal, -1, 2},
      {"unconverted group, its own word", raw, static_cast<int>(0x80006400u), static_cast<int>(0x80006400u)},
      {"unconverted group, mask -1", raw, -1, 0},
      {"unconverted group, a bit it has", raw, 0x400, 0},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(hitWithMask(row.block, row.mask), row.hit) << row.name;
  }
}

// The word is split by field: 0x10201 is 0x10000 THROUGH, 0x200 WALL and 0x1 GRASS. A field with
// two flags set has no name, as with kind 0x300 or the special bits of 0x34000, and -1 is undef in
// all three.
TEST(CollisionTypeNames, MaterialKindAndSpecialNames) {
  const struct {
    s32 type;
    const char* material;
    const char* kind;
    const char* special;
  } rows[] = {
      {-1, "undef", "undef", "undef"},
      {0x1006, "WATER", "WATER", "null"},
      {0x300, "null", "null", "null"},
      {0x4000, "null", "ENEMYWALL", "null"},
      {0x34000, "null", "ENEMYWALL", "null"},
      {0x10201, "GRASS", "WALL", "THROUGH"},
      {0x20E, "WOODGATE", "WALL", "null"},
      {0x80C, "STALK", "ITEM", "null"},
      {0x8000F, "null", "null", "DUMMY3"},
      {0x2000, "null", "ENEMYLAND", "null"},
      {0, "null", "null", "null"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << row.type);
    EXPECT_STREQ(vrbGetColliTypeStr(row.type), row.material);
    EXPECT_STREQ(vrbGetColliKindStr(row.type), row.kind);
    EXPECT_STREQ(vrbGetColliSpecStr(row.type), row.special);
  }
}

}  // namespace

}  // namespace collision_type_test
