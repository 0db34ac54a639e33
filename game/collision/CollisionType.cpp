/*
 * Converts the material colours of collision files to type words and names the fields of such a
 * word for diagnostics. The conversion scans kMaterialTable and overwrites the caller's word in
 * place. The name functions only read the word: the material code is a number that indexes its
 * names directly, while kind and special are bit fields that go through oneBitName. The order of
 * the name arrays therefore has to follow the constants in the header.
 */
#include "game/collision/CollisionType.h"

#include <bit>

#include "game/shell/debug/Console.h"

namespace vrbColli {

// Colour (0x80, red, green, blue) -> type word. Several colours share a word:
// the table is matched on the whole colour, so a colour one component away
// from every row is unlisted.
const MaterialRow kMaterialTable[kMaterialRows] = {
    {0x80000000u, TYPE_UNDEF},
    {0x8000234Bu, MAT_WOODGATE | KIND_WALL},
    {0x8000284Bu, MAT_SOIL | KIND_LAND},
    {0x80003764u, MAT_SOIL | KIND_WALL},
    {0x80006400u, MAT_GRASS | KIND_LAND},
    {0x80006900u, MAT_GRASS | KIND_WALL | SPEC_THROUGH},
    {0x80007300u, MAT_GRASS},
    {0x80008000u, MAT_GRASS | KIND_LAND},
    {0x801E5564u, MAT_TREE | KIND_LAND},
    {0x80202020u, KIND_ENEMYWALL},
    {0x8023415Au, MAT_SOIL | KIND_WALL},
    {0x80285A64u, MAT_SOIL | KIND_WALL},
    {0x80285F6Eu, MAT_TREE | KIND_WALL},
    {0x80323241u, KIND_ENEMYWALL | SPEC_THROUGH | SPEC_LAND360},
    {0x8032324Bu, MAT_BLOCK | KIND_LAND | SPEC_LAND360},
    {0x803C4664u, MAT_LEAF | KIND_LAND},
    {0x803C6464u, MAT_SAND | KIND_LAND},
    {0x80404040u, KIND_ENEMYLAND},
    {0x804B4B4Bu, KIND_CAMLAND},
    {0x80505000u, MAT_WATER | KIND_WATER},
    {0x80553741u, MAT_IRON | KIND_WALL},
    {0x805A645Fu, MAT_BLOCK | KIND_LAND},
    {0x805F414Bu, MAT_IRON | KIND_LAND},
    {0x805F5555u, MAT_BLOCK | KIND_LAND},
    {0x805F5F00u, MAT_WATER | KIND_WATER},
    {0x80644650u, MAT_IRON | KIND_WALL},
    {0x8069736Eu, MAT_BLOCK2 | KIND_WALL},
    {0x80730073u, MAT_MUSHROOM | KIND_ENEMY},
    {0x80736969u, MAT_BLOCK | KIND_LAND},
    {0x80737300u, MAT_WATER | KIND_WATER},
    {0x80780078u, MAT_STALK | KIND_ENEMY},
    {0x807D007Du, MAT_FLOWER | KIND_ENEMY},
    {0x807D7373u, MAT_BLOCK2 | KIND_WALL},
    {0x80800080u, MAT_BODY | KIND_ENEMY},
    {0x80808000u, MAT_WATER | KIND_WATER},
};

namespace {

constexpr const char* kMaterialNames[] = {"GRASS", "SOIL",  "LEAF",   "TREE",   "BLOCK", "WATER",    "BODY",
                                          "IRON",  "SAND",  "BLOCK2", "FLOWER", "STALK", "MUSHROOM", "WOODGATE"};
// Catches a material name left out or added, but not two names in swapped order.
static_assert(std::size(kMaterialNames) == MAT_WOODGATE);
// Position n names bit 8 + n: WATER is at 4 and KIND_WATER is 0x1000, bit 12. The special names
// below count from bit 16 in the same way.
constexpr const char* kKindNames[] = {"LAND", "WALL", "ENEMY", "ITEM", "WATER", "ENEMYLAND", "ENEMYWALL", "CAMLAND"};
constexpr const char* kSpecNames[] = {"THROUGH", "LAND360", "DUMMY2", "DUMMY3"};

// The name of the one bit of `field` set in `type` (the field's lowest bit
// is `shift`), or null when none or several are.
const char* oneBitName(s32 type, s32 field, int shift, const char* const* names) {
  const u32 bits = static_cast<u32>(type & field);
  if (!std::has_single_bit(bits)) return nullptr;
  // For type 0x201 the kind bits are 0x200: nine trailing zeros less a shift of 8 give index 1,
  // "WALL".
  return names[std::countr_zero(bits) - shift];
}

}  // namespace

}  // namespace vrbColli

using namespace vrbColli;

// Run it once per word. A converted word has no 0x80 top byte and matches no row, so a second pass
// would turn it into TYPE_ILLEGAL.
int vrbSetColliMaskType(s32* word) {
  const u32 colour = static_cast<u32>(*word);
  for (const MaterialRow& row : kMaterialTable) {
    if (row.colour == colour) {
      *word = row.type;
      return 1;
    }
  }
  *word = TYPE_ILLEGAL;
  g_dbgConsole.errPrintf("illegal collision material\n");
  return 1;
}

const char* vrbGetColliTypeStr(s32 type) {
  const s32 code = type & MAT_MASK;
  // For -1 the masked code is 255, outside 1 to 14, so it falls through to the "undef" test.
  if (code >= MAT_GRASS && code <= MAT_WOODGATE) return kMaterialNames[code - 1];
  return type == TYPE_UNDEF ? "undef" : "null";
}

const char* vrbGetColliKindStr(s32 type) {
  if (const char* name = oneBitName(type, KIND_MASK, 8, kKindNames)) return name;
  return type == TYPE_UNDEF ? "undef" : "null";
}

const char* vrbGetColliSpecStr(s32 type) {
  // Two special bits together have no name: THROUGH with LAND360 is 0x30000 and gives "null", as
  // does a word with none.
  if (const char* name = oneBitName(type, SPEC_MASK, 16, kSpecNames)) return name;
  return type == TYPE_UNDEF ? "undef" : "null";
}
