// The effect tables of vrbFenwirth: which layout file each kind of event
// starts, one row per surface material, enemy kind or set-piece number.
// Private to the table's effect files (FenwirthEffect.cpp,
// FenwirthMoveEffect.cpp). A null file starts nothing; a near file is the
// variant for effects seen close up (see gCheckDistEffect), null where a
// close effect starts nothing.
#pragma once

#include <array>

#include "base/platform/Types.h"
#include "game/enemy/EnemyKinds.h"

namespace fenwirth_effect {

// How a row's effect is turned.
enum class Dir : u8 {
  Zero,        // a zero direction
  Deflection,  // the shot's travel crossed with its halved reflection
};

// Weapon impacts by surface material (the low byte of a collision type
// word). Columns: far file, near file, impact sound code.
struct WeaponHitRow {
  const char* far;
  const char* near;
  u32 sound;
};
inline constexpr int kMaterialNum = 15;  // 0 undefined to 14 WOODGATE
inline constexpr std::array<WeaponHitRow, kMaterialNum> kWeaponHit = {{
    {nullptr, nullptr, 0},                                                  // 0 undefined
    {"mn_hit_grass01.fnr", "mn_hit_grassn01.fnr", 0xff3300},                // 1 GRASS
    {"mn_hit_mud01.fnr", "mn_hit_mudn01.fnr", 0xff3300},                    // 2 SOIL
    {"mn_hit_grass01.fnr", "mn_hit_grassn01.fnr", 0xff3300},                // 3 LEAF
    {"mn_hit_wood01.fnr", "mn_hit_woodn01.fnr", 0xff370e},                  // 4 TREE
    {"mn_hit_rock01.fnr", "mn_hit_rockn01.fnr", 0xff3500},                  // 5 BLOCK
    {"ny_hit_water01.fnr", "ny_hit_water01.fnr", 0xff3600},                 // 6 WATER
    {nullptr, nullptr, 0},                                                  // 7 BODY
    {"ny_hit_metal01.fnr", "ny_hit_metaln01.fnr", 0xff3400},                // 8 IRON
    {"mn_hit_sand01.fnr", "mn_hit_sandn01.fnr", 0xff3300},                  // 9 SAND
    {"mn_hit_rock01.fnr", "mn_hit_rockn01.fnr", 0xff3500},                  // 10 BLOCK2
    {"mn_hit_flower01.fnr", "mn_hit_flowern01.fnr", 0xff370e},              // 11 FLOWER
    {"mn_hit_plant01.fnr", "mn_hit_plantn01.fnr", 0xff370e},                // 12 STALK
    {"mn_hit_mushspider01.fnr", "mn_hit_mushspidern01.fnr", 0xff370e},      // 13 MUSHROOM
    {"mn_hit_wood01.fnr", "mn_hit_woodn01.fnr", 0xff370e},                  // 14 WOODGATE
}};

// The preloaded hit-effect data numbers: entry (material + 1) of the ground
// and water columns. Other game code reads entries 0, 3 and 9.
struct PreloadRow {
  int column;
  int entry;
  const char* file;
};
inline constexpr PreloadRow kPreload[] = {
    {0, 0, "ny_machinegun01.fnr"}, {0, 2, "mn_hit_grass01.fnr"}, {0, 3, "mn_hit_mud01.fnr"},
    {0, 4, "mn_hit_grass01.fnr"},  {0, 5, "mn_hit_wood01.fnr"},  {0, 6, "mn_hit_rock01.fnr"},
    {0, 9, "ny_hit_metal01.fnr"},  {0, 10, "mn_hit_sand01.fnr"}, {1, 7, "ny_hit_water01.fnr"},
};

// Enemy deaths by kind. Columns: far file, near file, move type (3 follows
// the enemy's centre, 1 stays where it died), capped (at most ten of the
// capped kinds a frame), fallback (the kind has no row of its own: the
// effect starts and "no death effect" is printed).
struct DeathRow {
  const char* far;
  const char* near;
  int moveType;
  bool capped;
  bool fallback;
};
inline constexpr DeathRow kDeathNone = {nullptr, nullptr, 0, false, false};
inline constexpr DeathRow kDeathFallback = {"mn_dead_spider01.fnr", "mn_dead_spidern01.fnr", 3, false, true};
inline constexpr DeathRow kDeathDragonfly = {"ny_dead_dragonfly01.fnr", "ny_dead_dragonflyn01.fnr", 3, false, false};
inline constexpr DeathRow kDeathSpider = {"mn_dead_spider01.fnr", "mn_dead_spidern01.fnr", 3, false, false};
inline constexpr DeathRow kDeathCave = {"mn_dead_cavespider01.fnr", "mn_dead_cavespidern01.fnr", 3, false, false};
inline constexpr DeathRow kDeathSpider02 = {"ny_dead_spider02.fnr", "ny_dead_spidern02.fnr", 3, false, false};
inline constexpr DeathRow kDeathSpider03 = {"ny_dead_spider03.fnr", "ny_dead_spidern03.fnr", 3, false, false};
inline constexpr DeathRow kDeathPlantArm = {"mn_dead_plantmanu01.fnr", "mn_dead_plantmanu01.fnr", 1, false, false};
inline constexpr std::array<DeathRow, VRB_ENEMY_KIND_NUM> kDeath = {{
    {"mn_dead_butterfly01.fnr", "mn_dead_butterflyn01.fnr", 3, false, false},           // 0 btfly_mini
    kDeathNone,                                                                          // 1 dango
    kDeathNone,                                                                          // 2 dango_white
    kDeathDragonfly,                                                                     // 3 dragonfly
    {"ny_dead_microfish01.fnr", "ny_dead_microfish01.fnr", 3, true, false},              // 4 fish_micro
    {"ny_dead_fly.fnr", "ny_dead_flyn.fnr", 3, false, false},                            // 5 flea
    {"ny_dead_microfrog01.fnr", "ny_dead_microfrogn01.fnr", 3, false, false},            // 6 frog
    kDeathSpider03,                                                                      // 7 gerris
    {"ny_dead_fly.fnr", "ny_dead_flyn.fnr", 3, true, false},                             // 8 horsefly
    {"ny_dead_lethocerus01.fnr", "ny_dead_lethocerusn01.fnr", 3, false, false},          // 9 lethocerus
    {"ny_dead_leech01.fnr", "ny_dead_leechn01.fnr", 1, false, false},                    // 10 leech
    kDeathDragonfly,                                                                     // 11 seed
    kDeathSpider,                                                                        // 12 sphere
    kDeathSpider,                                                                        // 13 spider
    kDeathCave,                                                                          // 14 spider360
    kDeathCave,                                                                          // 15 spider360p
    kDeathCave,                                                                          // 16 spider360amenbo
    kDeathSpider,                                                                        // 17 spider5
    kDeathSpider02,                                                                      // 18 water_spider_a
    kDeathSpider03,                                                                      // 19 water_spider_b
    {"mn_dead_bossbutterfly01.fnr", "mn_dead_bossbutterfly01.fnr", 3, false, false},     // 20 bossBtfly
    kDeathNone,                                                                          // 21 bossFrog
    {"ny_dead_bigspider01.fnr", "ny_dead_bigspider01.fnr", 3, false, false},             // 22 bossSpider
    kDeathNone,                                                                          // 23 boss_mantis
    kDeathNone,                                                                          // 24 boss_plant
    kDeathPlantArm,                                                                      // 25 plant_arm_a
    kDeathPlantArm,                                                                      // 26 plant_arm_b
    kDeathNone,                                                                          // 27 plant_flower_l
    kDeathNone,                                                                          // 28 plant_flower_s
    kDeathFallback,                                                                      // 29 sample
    kDeathSpider02,                                                                      // 30 spiderwc
}};

// Normal hits by kind. Columns: far file, near file, direction; a second
// effect started after the first (far and near alike) with its direction;
// fallback (no row of its own: "no hit effect normal" is printed).
struct HitRow {
  const char* far;
  const char* near;
  Dir dir;
  const char* second;
  Dir secondDir;
  bool fallback;
};
inline constexpr HitRow kHitNone = {nullptr, nullptr, Dir::Zero, nullptr, Dir::Zero, false};
inline constexpr HitRow kHitDragonfly = {"ny_hit_dragonfly01.fnr", "ny_hit_dragonflyn01.fnr", Dir::Zero,
                                         nullptr, Dir::Zero, false};
inline constexpr HitRow kHitSpider01 = {"ny_hit_spider01.fnr", "ny_hit_spidern01.fnr", Dir::Deflection,
                                        nullptr, Dir::Zero, false};
inline constexpr HitRow kHitSpider02 = {"ny_hit_spider02.fnr", "ny_hit_spidern02.fnr", Dir::Deflection,
                                        nullptr, Dir::Zero, false};
inline constexpr HitRow kHitSpider03 = {"ny_hit_spider03.fnr", "ny_hit_spidern03.fnr", Dir::Deflection,
                                        nullptr, Dir::Zero, false};
inline constexpr HitRow kHitLethocerus = {"ny_hit_lethocerus01.fnr", "ny_hit_lethocerusn01.fnr", Dir::Deflection,
                                          nullptr, Dir::Zero, false};
inline constexpr HitRow kHitFallback = {"ny_hit_spider01.fnr", nullptr, Dir::Deflection, nullptr, Dir::Zero, true};
inline constexpr std::array<HitRow, VRB_ENEMY_KIND_NUM> kHitNormal = {{
    kHitNone,                                                                              // 0 btfly_mini
    kHitDragonfly,                                                                         // 1 dango
    kHitDragonfly,                                                                         // 2 dango_white
    kHitDragonfly,                                                                         // 3 dragonfly
    kHitNone,                                                                              // 4 fish_micro
    kHitNone,                                                                              // 5 flea
    {"ny_hit_microfrog01.fnr", "ny_hit_microfrogn01.fnr", Dir::Zero, nullptr, Dir::Zero, false},  // 6 frog
    kHitSpider03,                                                                          // 7 gerris
    kHitNone,                                                                              // 8 horsefly
    kHitLethocerus,                                                                        // 9 lethocerus
    {"ny_hit_leech01.fnr", "ny_hit_leechn01.fnr", Dir::Zero, nullptr, Dir::Zero, false},   // 10 leech
    kHitSpider01,                                                                          // 11 seed
    kHitSpider01,                                                                          // 12 sphere
    kHitSpider01,                                                                          // 13 spider
    kHitSpider01,                                                                          // 14 spider360
    kHitSpider01,                                                                          // 15 spider360p
    kHitSpider01,                                                                          // 16 spider360amenbo
    kHitSpider01,                                                                          // 17 spider5
    kHitSpider02,                                                                          // 18 water_spider_a
    kHitSpider03,                                                                          // 19 water_spider_b
    {"mn_hit_butterfly01.fnr", "mn_hit_butterflyn01.fnr", Dir::Deflection, nullptr, Dir::Zero, false},  // 20
    {"ny_hit_bigflog01.fnr", "ny_hit_bigflog01.fnr", Dir::Zero, nullptr, Dir::Zero, false},  // 21 bossFrog
    {"ny_hit_bigspider01.fnr", "ny_hit_bigspider01.fnr", Dir::Deflection, "ny_hit_bigspider01b.fnr", Dir::Zero,
     false},                                                                               // 22 bossSpider
    kHitLethocerus,                                                                        // 23 boss_mantis
    kHitNone,                                                                              // 24 boss_plant
    kHitNone,                                                                              // 25 plant_arm_a
    kHitNone,                                                                              // 26 plant_arm_b
    kHitNone,                                                                              // 27 plant_flower_l
    kHitNone,                                                                              // 28 plant_flower_s
    kHitFallback,                                                                          // 29 sample
    kHitSpider02,                                                                          // 30 spiderwc
}};

// Hits that do no damage, by kind (no near variants). Columns: file,
// direction, fallback ("no hit effect no damage" is printed).
struct NoDamageRow {
  const char* file;
  Dir dir;
  bool fallback;
};
inline constexpr NoDamageRow kNoDamageNone = {nullptr, Dir::Zero, false};
inline constexpr NoDamageRow kNoDamageFallback = {"ny_hit_lethocerus01b.fnr", Dir::Zero, true};
inline constexpr NoDamageRow kNoDamageDragonfly = {"ny_hit_dragonfly01.fnr", Dir::Zero, false};
inline constexpr std::array<NoDamageRow, VRB_ENEMY_KIND_NUM> kHitNoDamage = {{
    kNoDamageFallback,                                  // 0 btfly_mini
    kNoDamageDragonfly,                                 // 1 dango
    kNoDamageDragonfly,                                 // 2 dango_white
    kNoDamageFallback,                                  // 3
    kNoDamageFallback,                                  // 4
    kNoDamageFallback,                                  // 5
    kNoDamageFallback,                                  // 6
    kNoDamageFallback,                                  // 7
    kNoDamageFallback,                                  // 8
    {"ny_hit_lethocerus01b.fnr", Dir::Deflection, false},  // 9 lethocerus
    kNoDamageFallback,                                  // 10
    kNoDamageFallback,                                  // 11
    kNoDamageFallback,                                  // 12
    kNoDamageFallback,                                  // 13
    kNoDamageFallback,                                  // 14
    kNoDamageFallback,                                  // 15
    kNoDamageFallback,                                  // 16
    kNoDamageFallback,                                  // 17
    kNoDamageFallback,                                  // 18
    kNoDamageFallback,                                  // 19
    kNoDamageFallback,                                  // 20
    {"ny_hit_bigflog01.fnr", Dir::Zero, false},         // 21 bossFrog
    kNoDamageFallback,                                  // 22
    {"ny_hit_lethocerus01b.fnr", Dir::Zero, false},     // 23 boss_mantis
    kNoDamageNone,                                      // 24 boss_plant
    kNoDamageNone,                                      // 25 plant_arm_a
    kNoDamageFallback,                                  // 26 plant_arm_b
    kNoDamageNone,                                      // 27 plant_flower_l
    kNoDamageNone,                                      // 28 plant_flower_s
    kNoDamageFallback,                                  // 29 sample
    kNoDamageFallback,                                  // 30 spiderwc
}};

// Weak-point sight hits and breaks by kind: the bosses' files, the frog
// boss's near variants (tested at its own near distance), nothing for the
// plant's parts, and the bosses' files with a message for everything else.
enum class SightRow : u8 { Boss, FrogBoss, Silent, Fallback };
inline constexpr float kFrogSightNear = 38.0f;
struct SightFiles {
  const char* far;
  const char* near;
  const char* fallbackMessage;
};
inline constexpr SightFiles kSightHit = {"ny_hit_bigspider02.fnr", "ny_hit_bigspidern01.fnr",
                                         "no hit effect sight hit\n"};
inline constexpr SightFiles kSightBreak = {"ny_dead_bigspider01.fnr", "ny_dead_bigspidern01.fnr",
                                           "no hit effect sight break\n"};
inline constexpr std::array<SightRow, VRB_ENEMY_KIND_NUM> kSight = {{
    SightRow::Fallback, SightRow::Fallback, SightRow::Fallback, SightRow::Fallback, SightRow::Fallback,  // 0-4
    SightRow::Fallback, SightRow::Fallback, SightRow::Fallback, SightRow::Fallback, SightRow::Fallback,  // 5-9
    SightRow::Fallback, SightRow::Fallback, SightRow::Fallback, SightRow::Fallback, SightRow::Fallback,  // 10-14
    SightRow::Fallback, SightRow::Fallback, SightRow::Fallback, SightRow::Fallback, SightRow::Fallback,  // 15-19
    SightRow::Boss,     SightRow::FrogBoss, SightRow::Boss,     SightRow::Boss,     SightRow::Boss,      // 20-24
    SightRow::Silent,     SightRow::Silent,     SightRow::Silent,     SightRow::Silent,                          // 25-28
    SightRow::Fallback, SightRow::Fallback,                                                              // 29-30
}};

// Enemy movement effects: the first row whose kind matches and whose ground
// set holds the ground material. Columns: kind, grounds (bit per material;
// kAnyGround for every ground, also unknown ones), file.
struct MoveRow {
  int kind;
  u32 grounds;
  const char* file;
};
inline constexpr u32 kAnyGround = 0xffffffffu;
constexpr u32 ground(int material) { return 1u << material; }
inline constexpr MoveRow kMove[] = {
    {7, ground(6), "mn_onthewater.fnr"},
    {9, kAnyGround, "mn_tag_wat01.fnr"},
    {20, kAnyGround, "mn_bossbutterflymove01.fnr"},
    {22, ground(1) | ground(2) | ground(3) | ground(4), "ny_move_forest01l.fnr"},
    {22, ground(5), "ny_move_rock01l.fnr"},
    {22, ground(9), "ny_move_sand01l.fnr"},
    {22, ground(10), "ny_move_Cliff01l.fnr"},
    {23, ground(2), "mn_bossspider_sand01.fnr"},
    {23, ground(5) | ground(10), "mn_leth_walkinghit01.fnr"},
    {23, ground(9), "ny_move_sand01l.fnr"},
};
// Kinds whose jumps are silent by design; any other kind's jump says that
// it has no effect.
inline constexpr int kQuietJumpKinds[] = {13, 14, 16, 17, 18, 19, 22};

// The numbered set pieces. Columns: far file, near file, placement.
enum class Piece : u8 {
  Given,         // at pos and dir
  FacingCamera,  // at pos looking from pos at the camera
  Origin,        // at the origin without placement, as set(dataNo)
};
struct PieceRow {
  const char* far;
  const char* near;
  Piece placement;
};
inline constexpr int kPieceNum = 26;
inline constexpr std::array<PieceRow, kPieceNum> kPieces = {{
    {"mn_broken_syounyuu02.fnr", nullptr, Piece::Given},      // 0
    {"ny_dead_flywood01.fnr", nullptr, Piece::Given},         // 1
    {"ny_hit_water01.fnr", nullptr, Piece::Given},            // 2
    {"ny_splash_M.fnr", nullptr, Piece::Given},               // 3
    {"mn_splash_L.fnr", nullptr, Piece::Given},               // 4
    {"ny_splash_out.fnr", nullptr, Piece::Given},             // 5
    {"mn_spiderrising.fnr", nullptr, Piece::Given},           // 6
    {"ny_move_forest01l.fnr", nullptr, Piece::Given},         // 7
    {"ny_move_Cliff01l.fnr", nullptr, Piece::Given},          // 8
    {"mn_bossspider_sand01.fnr", nullptr, Piece::Given},      // 9
    {"mn_bossspider_sand02.fnr", nullptr, Piece::Given},      // 10
    {"mn_bossspider_sliding01.fnr", nullptr, Piece::Given},   // 11
    {"mn_frogjump01.fnr", nullptr, Piece::Given},             // 12
    {"mn_bossfrog_splash01.fnr", nullptr, Piece::Given},      // 13
    {"mn_splash_Lfrog.fnr", nullptr, Piece::Given},           // 14
    {"mn_dead_bossfrog01.fnr", nullptr, Piece::FacingCamera}, // 15
    {"mn_dead_bossfrog02.fnr", nullptr, Piece::Origin},       // 16
    {"mn_splash_boat01.fnr", nullptr, Piece::Given},          // 17
    {"mn_hit_gndisopoda01.fnr", nullptr, Piece::Given},       // 18
    {"mn_hit_eachisopoda01.fnr", nullptr, Piece::Given},      // 19
    {nullptr, nullptr, Piece::Given},                         // 20
    {"mn_hit_mushspider02.fnr", nullptr, Piece::Given},       // 21
    {"mn_broken_all_manu01.fnr", nullptr, Piece::Given},      // 22
    {"mn_regen_manu01.fnr", nullptr, Piece::Given},           // 23
    {"ny_hit_bigspider02.fnr", "ny_hit_bigspidern01.fnr", Piece::Given},  // 24
    {"ny_dead_bigspider01.fnr", "ny_dead_bigspidern01.fnr", Piece::Given},  // 25
}};

// The players' damage overlays: trunks of "ok_sp_game.fnr". The first row
// whose attack type and enemy kind match (kAnyKind: every kind, also no
// enemy) gives the trunk choices[r mod count], r a 16-bit random draw; no
// matching row takes kDamageOther.
struct DamageRow {
  int type;
  int kind;
  int count;
  int choices[5];
};
inline constexpr int kAnyKind = -1000;
inline constexpr DamageRow kDamage[] = {
    {1, 8, 3, {12, 25, 26}},               // a horsefly
    {1, 10, 1, {34}},                      // a leech
    {2, kAnyKind, 5, {13, 14, 15, 22, 23}},
    {3, kAnyKind, 2, {24, 33}},
};
inline constexpr DamageRow kDamageOther = {kAnyKind, kAnyKind, 3, {30, 29, 31}};

}  // namespace fenwirth_effect
