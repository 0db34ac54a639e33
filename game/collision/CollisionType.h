// The collision type word: what a surface is made of, the roles it plays for
// the game and how queries treat it, in one signed 32-bit word.
//
//   bits 0-7    material code (1 to 14 named below, 0 none)
//   bits 8-15   kind bits, one per role; a word may carry several
//   bits 16-19  special bits; THROUGH lets a segment or vertical query go on
//   bits 20-31  0 in every converted word; all set only in -1, "undefined"
//
// Every query takes a type word as its mask (-1 = all) and returns the word
// of the surface it hit (0 = none). A group that was converted (its masked
// bit set) takes part when its word AND the mask is not 0; one that was not
// takes part only when the mask equals its stored word.
//
// The collision files store a material colour in each group instead
// (0x80 in the top byte, then red, green, blue); vrbSetColliMaskType turns it
// into the type word when a block is taken into use.
//
// Main thread only, like the console the conversion reports on.
#pragma once

#include "base/platform/Types.h"

namespace vrbColli {

// Material codes (bits 0-7).
inline constexpr s32 MAT_GRASS = 1;
inline constexpr s32 MAT_SOIL = 2;
inline constexpr s32 MAT_LEAF = 3;
inline constexpr s32 MAT_TREE = 4;
inline constexpr s32 MAT_BLOCK = 5;
inline constexpr s32 MAT_WATER = 6;
inline constexpr s32 MAT_BODY = 7;
inline constexpr s32 MAT_IRON = 8;
inline constexpr s32 MAT_SAND = 9;
inline constexpr s32 MAT_BLOCK2 = 10;
inline constexpr s32 MAT_FLOWER = 11;
inline constexpr s32 MAT_STALK = 12;
inline constexpr s32 MAT_MUSHROOM = 13;
inline constexpr s32 MAT_WOODGATE = 14;
inline constexpr s32 MAT_MASK = 0xFF;

// Kind bits (bits 8-15).
inline constexpr s32 KIND_LAND = 0x100;
inline constexpr s32 KIND_WALL = 0x200;
inline constexpr s32 KIND_ENEMY = 0x400;
inline constexpr s32 KIND_ITEM = 0x800;
inline constexpr s32 KIND_WATER = 0x1000;
inline constexpr s32 KIND_ENEMYLAND = 0x2000;
inline constexpr s32 KIND_ENEMYWALL = 0x4000;
inline constexpr s32 KIND_CAMLAND = 0x8000;
inline constexpr s32 KIND_MASK = 0xFF00;

// Special bits (bits 16-19).
inline constexpr s32 SPEC_THROUGH = 0x10000;
inline constexpr s32 SPEC_LAND360 = 0x20000;
inline constexpr s32 SPEC_DUMMY2 = 0x40000;
inline constexpr s32 SPEC_DUMMY3 = 0x80000;
inline constexpr s32 SPEC_MASK = 0xF0000;

constexpr s32 TYPE_UNDEF = -1;
// What an unlisted material colour becomes: SOIL, no kind, no special bit.
constexpr s32 TYPE_ILLEGAL = MAT_SOIL;

// One row of the conversion table: a material colour and its type word.
struct MaterialRow {
  u32 colour;
  s32 type;
};
inline constexpr int kMaterialRows = 35;
extern const MaterialRow kMaterialTable[kMaterialRows];

}  // namespace vrbColli

// Replaces the material colour in *word by its type word. An unlisted colour
// becomes vrbColli::TYPE_ILLEGAL with "illegal collision material" on the
// console. Returns 1 always, so the caller marks the group converted.
int vrbSetColliMaskType(s32* word);

// Names for diagnostics; constant strings, never null. Material names for
// codes 1 to 14, kind and special names when exactly one bit of the field is
// set; "undef" for -1, "null" for anything else.
const char* vrbGetColliTypeStr(s32 type);
const char* vrbGetColliKindStr(s32 type);
const char* vrbGetColliSpecStr(s32 type);
