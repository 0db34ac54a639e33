/*
 * Holds the constant data of the cue sheets and proves at compile time that it is consistent. The
 * sheet table and the random groups are typed in by hand; the per-sheet index of the groups and
 * the load list are computed from them or from the sheet count. The sheet number, the
 * second-lowest byte of a cue id, ties it together: it is the row in the sheet table, the key the
 * groups are sorted by and the index into the group index. A set of assertions checks the
 * hand-made tables, because the builders and the range test rely on their order and shape without
 * testing it at run time. Everything is constant-initialised, so it can be read before any dynamic
 * initialiser has run.
 */
#include "audio/frontend/vrb_audio_data.h"

#include <array>
#include <string_view>

// The sheets' order is the sheet numbers of the cue ids; the six columns are
// near distance, near level, fade length, far level, angle warp, sixth value.
constexpr CsbData csb_data_table[kCueSheetCount] = {
    {"JA_ADV.csb", {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}},                // 0
    {"JA_COM_ACT_EXTERM.csb", {200.0f, 1.0f, 0.0f, 1.0f, -0.5f, 1.0f}},   // 1
    {"JA_COM_OAR.csb", {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}},            // 2
    {"JA_ELP_SP.csb", {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}},             // 3
    {"JA_HELI.csb", {250.0f, 1.0f, 350.0f, 0.0f, -0.5f, 1.0f}},           // 4
    {"JA_MAN_CTR.csb", {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.25f}},           // 5
    {"JA_MAN_GUN_US.csb", {0.0f, 0.0f, 1.0f, 1.0f, -0.5f, 1.0f}},         // 6
    {"JA_MAN_GUNSTAND.csb", {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}},       // 7
    {"JA_MAN_PACHINKO.csb", {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}},       // 8
    {"JA_MAN_VOICE_US.csb", {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}},       // 9
    {"JA_MAP.csb", {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}},                // 10
    {"JA_MOVE_ST2_SP.csb", {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}},        // 11
    {"JA_MOVE_ST3_SP.csb", {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}},        // 12
    {"JA_RES_SE.csb", {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}},             // 13
    {"JA_SYS_ACTION.csb", {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}},         // 14
    {"JA_SYS_SE.csb", {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}},             // 15
    {"JA_SYS_SIGHT.csb", {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}},          // 16
    {"JA_WMN_CTR.csb", {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.25f}},           // 17
    {"JA_WMN_GUN_US.csb", {0.0f, 0.0f, 1.0f, 1.0f, -0.5f, 1.0f}},         // 18
    {"JA_WMN_GUNSTAND.csb", {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}},       // 19
    {"JA_WMN_PACHINKO.csb", {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}},       // 20
    {"JA_WMN_VOICE_US.csb", {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}},       // 21
    {"JB_BOS_ST1.csb", {100.0f, 0.65f, 10.0f, 1.0f, -0.5f, 1.0f}},        // 22
    {"JB_BOS_ST2.csb", {100.0f, 0.65f, 10.0f, 1.0f, -0.5f, 1.0f}},        // 23
    {"JB_COM_ACT_AT.csb", {200.0f, 0.75f, 10.0f, 1.0f, -0.5f, 1.0f}},     // 24
    {"JB_EMY_LEECH.csb", {100.0f, 0.65f, 0.0f, 0.0f, -0.5f, 1.0f}},       // 25
    {"JB_SYS_SIGHT1.csb", {100.0f, 0.65f, 0.0f, 0.0f, -0.5f, 1.0f}},      // 26
    {"JB_SYS_SIGHT2.csb", {100.0f, 0.65f, 0.0f, 0.0f, -0.5f, 1.0f}},      // 27
    {"JC_BOS_ST2.csb", {100.0f, 1.0f, 300.0f, 0.0f, -0.5f, 1.0f}},        // 28
    {"JC_BOS_ST3.csb", {100.0f, 1.0f, 300.0f, 0.6f, -0.5f, 1.0f}},        // 29
    {"JC_BOS_ST5.csb", {10.0f, 1.0f, 300.0f, 0.3f, -0.5f, 0.8f}},         // 30
    {"JC_BOS_ST6.csb", {400.0f, 1.0f, 300.0f, 1.0f, -0.5f, 1.0f}},        // 31
    {"JC_CHICKEN.csb", {100.0f, 1.0f, 300.0f, 0.0f, -0.5f, 1.0f}},        // 32
    {"JC_COM_ACT_AT.csb", {100.0f, 1.0f, 300.0f, 0.0f, -0.5f, 1.0f}},     // 33
    {"JC_COM_ACT_GS.csb", {100.0f, 1.0f, 300.0f, 0.0f, -0.5f, 0.35f}},    // 34
    {"JC_COM_ACT_WT.csb", {100.0f, 1.0f, 300.0f, 0.4f, -0.5f, 1.0f}},     // 35
    {"JC_EMY_AMENBO.csb", {100.0f, 1.0f, 300.0f, 0.0f, -0.5f, 1.0f}},     // 36
    {"JC_EMY_BUT1.csb", {100.0f, 1.0f, 300.0f, 0.7f, -0.5f, 1.0f}},       // 37
    {"JC_EMY_BUT2.csb", {50.0f, 0.1f, 300.0f, 0.0f, -0.5f, 0.5f}},        // 38
    {"JC_EMY_FLEA.csb", {100.0f, 1.0f, 300.0f, 0.0f, -0.5f, 1.0f}},       // 39
    {"JC_EMY_FLOG.csb", {100.0f, 1.0f, 300.0f, 0.0f, -0.5f, 1.0f}},       // 40
    {"JC_EMY_FLY1.csb", {100.0f, 1.0f, 300.0f, 0.0f, -0.5f, 1.0f}},       // 41
    {"JC_EMY_FLY2.csb", {100.0f, 1.0f, 300.0f, 0.2f, -0.5f, 1.0f}},       // 42
    {"JC_EMY_LEECH.csb", {100.0f, 1.0f, 300.0f, 0.0f, -0.5f, 1.0f}},      // 43
    {"JC_EMY_MIZKUMO.csb", {20.0f, 1.0f, 300.0f, 0.0f, -0.5f, 0.65f}},    // 44
    {"JC_EMY_PILL.csb", {100.0f, 1.0f, 300.0f, 0.0f, -0.5f, 1.0f}},       // 45
    {"JC_EMY_SPIDER.csb", {100.0f, 1.0f, 300.0f, 0.0f, -0.5f, 0.7f}},     // 46
    {"JC_EMY_TAGAME.csb", {100.0f, 1.0f, 300.0f, 0.0f, -0.5f, 1.0f}},     // 47
    {"JC_EMY_TONBO.csb", {100.0f, 1.0f, 300.0f, 0.4f, -0.5f, 1.0f}},      // 48
    {"JC_IMP_CAR.csb", {100.0f, 1.0f, 300.0f, 0.0f, -0.5f, 1.0f}},        // 49
    {"JC_IMP_CAVE.csb", {100.0f, 1.0f, 300.0f, 0.0f, -0.5f, 1.0f}},       // 50
    {"JC_IMP_DIRT.csb", {100.0f, 1.0f, 300.0f, 0.0f, -0.5f, 1.0f}},       // 51
    {"JC_IMP_METAL.csb", {100.0f, 1.0f, 300.0f, 0.0f, -0.5f, 1.0f}},      // 52
    {"JC_IMP_ROCK.csb", {100.0f, 0.25f, 300.0f, 0.0f, -0.5f, 1.0f}},      // 53
    {"JC_IMP_WATER.csb", {100.0f, 0.25f, 300.0f, 0.0f, -0.5f, 1.0f}},     // 54
    {"JC_IMP_WOOD.csb", {100.0f, 0.25f, 300.0f, 0.0f, -0.5f, 1.0f}},      // 55
    {"JC_JEP.csb", {100.0f, 1.0f, 300.0f, 0.0f, -0.5f, 1.0f}},            // 56
    {"JC_WALK_ST3.csb", {100.0f, 1.0f, 300.0f, 0.0f, -0.5f, 1.0f}},       // 57
    {"JD_BOS_ST1.csb", {18.0f, 1.0f, 100.0f, 0.5f, -0.5f, 0.75f}},        // 58
    {"JD_BOS_ST3.csb", {100.0f, 1.0f, 100.0f, 0.5f, 0.0f, 1.0f}},         // 59
    {"JD_COLLECT.csb", {1.0f, 0.2f, 100.0f, 0.9f, -0.5f, 1.0f}},          // 60
    {"JD_ELP.csb", {100.0f, 1.0f, 100.0f, 0.5f, 0.0f, 1.0f}},             // 61
    {"JD_EMY_AMENBO.csb", {100.0f, 1.0f, 100.0f, 0.5f, -0.5f, 1.0f}},     // 62
    {"JD_EMY_FISH.csb", {100.0f, 1.0f, 100.0f, 0.5f, -0.5f, 1.0f}},       // 63
    {"JD_EMY_FLOG.csb", {100.0f, 1.0f, 100.0f, 0.5f, -0.5f, 1.0f}},       // 64
    {"JD_EMY_LEECH.csb", {100.0f, 1.0f, 100.0f, 0.5f, -0.5f, 1.0f}},      // 65
    {"JD_EMY_MIZKUMO.csb", {0.0f, 1.0f, 100.0f, 1.0f, -0.5f, 1.0f}},      // 66
    {"JD_EMY_PILL.csb", {200.0f, 1.0f, 300.0f, 1.0f, -0.5f, 1.0f}},       // 67
    {"JD_EMY_SPIDER.csb", {100.0f, 1.0f, 100.0f, 0.7f, -0.5f, 1.0f}},     // 68
    {"JD_EMY_TAGAME.csb", {100.0f, 1.0f, 100.0f, 0.5f, -0.5f, 1.0f}},     // 69
    {"JD_EMY_TONBO.csb", {100.0f, 0.5f, 100.0f, 0.5f, -0.5f, 0.55f}},     // 70
    {"JD_OILDRUM.csb", {100.0f, 1.0f, 100.0f, 1.0f, -0.5f, 1.0f}},        // 71
    {"JE_COM_ACT_HIT.csb", {100.0f, 0.66f, 300.0f, 0.35f, -0.5f, 1.0f}},  // 72
    {"JE_EMY_BUT.csb", {200.0f, 1.0f, 300.0f, 1.0f, -0.5f, 1.0f}},        // 73
    {"JE_EMY_FISH.csb", {100.0f, 0.66f, 300.0f, 0.0f, -0.5f, 1.0f}},      // 74
    {"JE_EMY_PILL.csb", {100.0f, 0.66f, 300.0f, 1.0f, -0.5f, 1.0f}},      // 75
    {"JE_EMY_TONBO.csb", {100.0f, 0.66f, 300.0f, 0.0f, -0.5f, 0.7f}},     // 76
    {"JE_GATE.csb", {500.0f, 0.8f, 300.0f, 1.0f, -0.5f, 1.0f}},           // 77
    {"JE_ICI_ST3.csb", {100.0f, 0.66f, 300.0f, 0.2f, -0.5f, 1.0f}},       // 78
    {"JE_MUSH.csb", {100.0f, 1.0f, 300.0f, 1.0f, -0.5f, 1.0f}},           // 79
    {"SCENE01.csb", {1.0f, 1.0f, 1.0f, 1.0f, -0.5f, 1.0f}},               // 80
    {"ST_BOS_ST1.csb", {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}},            // 81
    {"ST_BOS_ST2.csb", {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}},            // 82
    {"ST_BOS_ST3.csb", {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}},            // 83
    {"ST_BOS_ST5.csb", {120.0f, 1.0f, 300.0f, 1.0f, -0.5f, 1.0f}},        // 84
    {"ST_BOS_ST6.csb", {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}},            // 85
    {"WATARFALL.csb", {100.0f, 1.0f, 300.0f, 0.0f, -0.5f, 1.0f}},         // 86
    {"SR_BOS_ST1.csb", {0.0f, 0.0f, 1.0f, 1.0f, -0.5f, 1.0f}},            // 87
    {"SR_BOS_ST2.csb", {0.0f, 0.0f, 1.0f, 1.0f, -0.5f, 1.0f}},            // 88
    {"SR_BOS_ST3.csb", {0.0f, 0.0f, 1.0f, 1.0f, -0.5f, 1.0f}},            // 89
    {"PINKNOISE.csb", {0.0f, 0.0f, 1.0f, 1.0f, -0.5f, 1.0f}},             // 90
};

namespace {

// Grouped by sheet, in the sheets' order; within a sheet in the file's order.
// Columns: group id, member count, members (in the order a draw picks them).
constexpr RandomCueGroup kGroups[] = {
    {0x00FF0902, 4, {0x000E0905, 0x000E0906, 0x000E0907, 0x000E0904}},              // RT_RND_man_vo_damage_A
    {0x00FF0903, 5, {0x000E0909, 0x000E090A, 0x000E090B, 0x000E090C, 0x000E0908}},  // RT_RND_man_vo_damage_B
    {0x00FF0B00, 6, {0x04160B01, 0x04160B02, 0x04160B03, 0x04160B04, 0x04160B05, 0x04160B06}},  // RT_RND_move_water_A
    {0x00FF0B07, 6, {0x04160B08, 0x04160B09, 0x04160B0A, 0x04160B0B, 0x04160B0C, 0x04160B0D}},  // RT_RND_move_water_B
    {0x00FF0B0E, 4, {0x04160B0F, 0x04160B10, 0x04160B11, 0x04160B12}},                          // RT_RND_move_water_C
    {0x00FF0B13, 4, {0x04160B14, 0x04160B15, 0x04160B16, 0x04160B17}},                          // RT_RND_move_wood_A
    {0x00FF0C00, 6, {0x04170C02, 0x04170C03, 0x04170C04, 0x04170C05, 0x04170C06, 0x04170C01}},  // RT_RND_move_cave_A
    // RT_RND_move_stairs_A
    {0x00FF0C07, 7, {0x04170C09, 0x04170C0A, 0x04170C0B, 0x04170C0C, 0x04170C0D, 0x04170C0F, 0x04170C08}},
    {0x00FF0C0E, 5, {0x04170C17, 0x04170C18, 0x04170C19, 0x04170C1A, 0x04170C16}},  // RT_RND_move_cliff_A
    {0x00FF0C1B, 5, {0x04170C12, 0x04170C13, 0x04170C14, 0x04170C15, 0x04170C10}},  // RT_RND_move_ironstairs_A
    {0x00FF1502, 4, {0x000F1504, 0x000F1505, 0x000F1506, 0x000F1507}},              // RT_RND_woman_vo_damage_A
    {0x00FF1503, 4, {0x000F1508, 0x000F1509, 0x000F150A, 0x000F150B}},              // RT_RND_woman_vo_damage_B
    {0x00FF1905, 2, {0x1F251901, 0x1F251900}},                                      // RT_RND_leech_vo_attack_A
    {0x00FF1C05, 4, {0x1F531C02, 0x1F531C03, 0x1F531C04, 0x1F531C01}},              // RT_RND_beer_A
    {0x00FF1E03, 3, {0x1F721E01, 0x1F721E02, 0x1F721E00}},                          // RT_RND_mv_parent_A
    {0x00FF1E09, 5, {0x1F721E05, 0x1F721E06, 0x1F721E07, 0x1F721E08, 0x1F721E04}},  // RT_RND_st5_mv_child_A
    {0x00FF2009, 3, {0x05792001, 0x05792002, 0x05792000}},                          // RT_RND_chicken_mv_flaps_A
    {0x00FF200A, 3, {0x05792004, 0x05792005, 0x05792003}},                          // RT_RND_chicken_vo_cock_A
    {0x00FF200B, 3, {0x05792007, 0x05792008, 0x05792006}},                          // RT_RND_chicken_vo_scream_A
    {0x00FF2201, 3, {0x1F15220C, 0x1F15220D, 0x1F15220B}},                          // RT_RND_com_act_grass_B
    {0x00FF2304, 3, {0x04142305, 0x04142306, 0x04142307}},                          // RT_RND_com_act_water_A
    {0x00FF2309, 2, {0x0414230A, 0x0414230B}},                                      // RT_RND_com_act_water_B
    {0x00FF230C, 4, {0x0414230D, 0x0414230E, 0x0414230F, 0x04142310}},              // RT_RND_com_act_water_C
    {0x00FF2400, 5, {0x0E332401, 0x0E332402, 0x0E332403, 0x0E332404, 0x0E332405}},  // RT_RND_amenbo_mv_footstep_A
    {0x00FF2700, 3, {0x1F422703, 0x1F422702, 0x1F422701}},                          // RT_RND_flyflea_mv_group_A
    {0x00FF2704, 3, {0x007F2706, 0x007F2707, 0x007F2705}},                          // RT_RND_flyflea_mv_unit_A
    {0x00FF2708, 5, {0x007F270A, 0x007F270B, 0x007F270C, 0x007F270D, 0x007F2709}},  // RT_RND_flea_act_hit_A
    {0x00FF2808, 4, {0x1F432801, 0x1F432802, 0x1F432803, 0x1F432800}},              // RT_RND_flog_mv_unit_A
    {0x00FF2B00, 3, {0x1F242B01, 0x1F242B02, 0x1F242B0B}},                          // RT_RND_leech_mv_appear_A
    {0x00FF2B09, 4, {0x1F242B06, 0x1F242B07, 0x1F242B08, 0x1F242B0C}},              // RT_RND_leech_mv_approach_A
    {0x00FF2C00, 5, {0x092E2C03, 0x092E2C04, 0x092E2C05, 0x092E2C06, 0x092E2C02}},  // RT_RND_mizkumo_mv_footstep_A
    {0x00FF2C01, 5, {0x092E2C08, 0x092E2C09, 0x092E2C0A, 0x092E2C0B, 0x092E2C07}},  // RT_RND_mizkumo_mv_wood_A
    {0x00FF2D00, 3, {0x023D2D01, 0x023D2D02, 0x023D2D03}},                          // RT_RND_pill_mv_roll_A
    {0x00FF2D04, 2, {0x043E2D05, 0x043E2D06}},                                      // RT_RND_pill_mv_jump_A
    {0x00FF2D07, 3, {0x023F2D08, 0x023F2D09, 0x023F2D0A}},                          // RT_RND_pill_mv_landing_A
    {0x00FF2D0B, 3, {0x04402D0D, 0x04402D0E, 0x04402D0C}},                          // RT_RND_pill_mv_wall_A
    {0x00FF2D0F, 2, {0x02412D10, 0x02412D11}},                                      // RT_RND_pill_mv_walk_A
    {0x00FF2E03, 3, {0x09272E01, 0x09272E02, 0x09272E00}},                          // RT_RND_spider_mv_footstep_A
    // RT_RND_tagame_act_hit_C
    {0x00FF2F00, 6, {0x09392F01, 0x09392F02, 0x09392F03, 0x09392F04, 0x09392F05, 0x09392F06}},
    {0x00FF3300, 3, {0x0202330E, 0x0202330F, 0x02023310}},  // RT_RND_impact_dirt_A
    {0x00FF3400, 3, {0x02023401, 0x02023411, 0x02023413}},  // RT_RND_impact_metal_A
    // RT_RND_impact_rock_A
    {0x00FF3500,
     9,
     {0x02023503, 0x02023504, 0x02023505, 0x02023506, 0x02023507, 0x02023508, 0x02023509, 0x0202350A, 0x0202350B}},
    {0x00FF3600, 6, {0x02023603, 0x02023604, 0x02023605, 0x02023606, 0x02023607, 0x02023608}},  // RT_RND_impact_water_A
    {0x00FF370E, 3, {0x02023701, 0x02023704, 0x02023707}},                                      // RT_RND_impact_wood_A
    {0x00FF3802, 3, {0x021C3803, 0x021C3804, 0x021C3805}},                                      // RT_RND_jeep_gun_A
    // RT_RND_st1_mv_spider_A
    {0x00FF3A0C, 8, {0x09463A01, 0x09463A02, 0x09463A03, 0x09463A04, 0x09463A05, 0x09463A06, 0x09463A07, 0x09463A00}},
    {0x00FF3B02, 4, {0x1F573B04, 0x1F573B05, 0x1F573B06, 0x1F573B03}},  // RT_RND_st3_mv_mantisleg_A
    {0x00FF3B0B, 4, {0x1F573B08, 0x1F573B09, 0x1F573B0A, 0x1F573B07}},  // RT_RND_st3_mv_mantis_A
    {0x00FF3E06, 2, {0x01353E01, 0x01353E00}},                          // RT_RND_amenbo_vo_appear_A
    {0x00FF3E0A, 4, {0x04373E0B, 0x04373E0C, 0x04373E0D, 0x04373E0E}},  // RT_RND_amenbo_vo_combo_A
    {0x00FF3E0F, 2, {0x04383E10, 0x04383E11}},                          // RT_RND_amenbo_vo_death_A
    {0x00FF3F04, 4, {0x09593F01, 0x09593F02, 0x09593F03, 0x09593F00}},  // RT_RND_fish_vo_attack_A
    {0x00FF4002, 2, {0x04444001, 0x04444000}},                          // RT_RND_frog_vo_attack_A
    {0x00FF4003, 4, {0x09454005, 0x09454006, 0x09454007, 0x09454004}},  // RT_RND_frog_vo_death_A
    {0x00FF400E, 6, {0x04444009, 0x0444400A, 0x0444400B, 0x0444400C, 0x0444400D, 0x04444008}},  // RT_RND_frog_vo_wait_A
    {0x00FF4103, 2, {0x095F4105, 0x095F4104}},              // RT_RND_leech_vo_death_A
    {0x00FF4206, 2, {0x01304201, 0x01304200}},              // RT_RND_mizkumo_vo_attack_A
    {0x00FF4209, 3, {0x0431420A, 0x0431420B, 0x0431420C}},  // RT_RND_mizkumo_vo_combo_A
    {0x00FF420D, 2, {0x0432420E, 0x0432420F}},              // RT_RND_mizkumo_vo_death_A
    {0x00FF4300, 3, {0x095F4302, 0x095F4301, 0x095F4303}},  // RT_RND_pill_vo_death_A
    {0x00FF4403, 2, {0x012A4401, 0x012A4400}},              // RT_RND_spider_vo_appear
    // RT_RND_spider_vo_combo
    {0x00FF4407, 6, {0x042C4408, 0x042C4409, 0x042C440A, 0x042C440B, 0x042C440C, 0x042C440D}},
    {0x00FF440E, 2, {0x042D4410, 0x042D4411}},                                      // RT_RND_spider_vo_death
    {0x00FF4503, 3, {0x145A4501, 0x145A4502, 0x145A4500}},                          // RT_RND_tagame_vo_attack_A
    {0x00FF4504, 5, {0x095E4506, 0x095E4507, 0x095E4508, 0x095E4509, 0x095E4505}},  // RT_RND_tagame_vo_death_A
    {0x00FF4600, 3, {0x09604601, 0x09604602, 0x09604603}},                          // RT_RND_tonbo_vo_death_A
    {0x00FF4802, 2, {0x04124803, 0x04124804}},                                      // RT_RND_com_act_hit_A
    // RT_RND_com_act_hit_B
    {0x00FF4806, 8, {0x04124807, 0x04124808, 0x04124809, 0x0412480A, 0x0412480B, 0x0412480C, 0x0412480D, 0x0412480E}},
    {0x00FF4811, 4, {0x04124813, 0x04124814, 0x04124815, 0x04124816}},              // RT_RND_test_hit_A
    {0x00FF4817, 5, {0x04124819, 0x0412481A, 0x0412481B, 0x0412481C, 0x04124818}},  // RT_RND_test2_hit_A
    {0x00FF4906, 3, {0x1F6A4904, 0x1F6A4905, 0x1F6A4900}},                          // RT_RND_butterfly_hit_A
    // RT_RND_fish_act_hit_D
    {0x00FF4A00, 7, {0x1F264A01, 0x1F264A02, 0x1F264A03, 0x1F264A04, 0x1F264A05, 0x1F264A06, 0x1F264A07}},
    {0x00FF4B0B, 5, {0x1F6E4B01, 0x1F6E4B02, 0x1F6E4B03, 0x1F6E4B04, 0x1F6E4B00}},  // RT_RND_pill_hit_A
    {0x00FF4B05, 5, {0x1F6E4B07, 0x1F6E4B08, 0x1F6E4B09, 0x1F6E4B0A, 0x1F6E4B06}},  // RT_RND_pillwh_hit_A
    {0x00FF4C02, 5, {0x093C4C01, 0x093C4C03, 0x093C4C04, 0x093C4C05, 0x093C4C00}},  // RT_RND_tonbo_act_hit_A
    {0x00FF4D02, 3, {0x1F734D04, 0x1F734D05, 0x1F734D03}},                          // RT_RND_board_sight_hit_A
    {0x00FF4E03, 1, {0x025C4E00}},                                                  // RT_RND_icicle_A
    {0x00FF4E01, 3, {0x025C4E04, 0x025C4E05, 0x025C4E02}},                          // RT_RND_icicle_sight_hit_A
    {0x00FF520A, 2, {0x0048520B, 0x0048520C}},                                      // RT_RND_st2_vo_death_A
    {0x00FF540F, 3, {0x1F715406, 0x1F715407, 0x1F715405}},                          // RT_RND_st5_vo_parent_attack_A
    {0x00FF5410, 4, {0x1F715409, 0x1F71540A, 0x1F71540B, 0x1F715408}},              // RT_RND_st5_vo_parent_damage_A
    {0x00FF5412, 2, {0x1F715401, 0x1F715400}},                                      // RT_RND_st5_vo_child_attack_A
    {0x00FF5411, 3, {0x1F715403, 0x1F715404, 0x1F715402}},                          // RT_RND_st5_vo_child_damage_A
    {0x00FF5508, 3, {0x00705502, 0x00705503, 0x00705501}},                          // RT_RND_st6_vo_damage_A
};

// The all-speaker cues, as inclusive ranges of whole ids.
struct CueRange {
  // Compared as a full 32-bit value, upper half included. The same sheet and cue byte under
  // another upper half is therefore a different id and does not match.
  u32 first;
  // Inclusive, so a single cue has first equal to last, as with 0x006F0100. A last below first
  // would match nothing at all, which allSpeakerGroupsClosed rejects.
  u32 last;
};
// Group ids stand here beside their members, because a caller may ask about an id before or after
// its random resolution. The order of the ranges has no effect on the answer. Gaps are deliberate
// parts of the data: on sheet 23, 0x09511703 and 0x09511707 are in the list while 0x09511704 to
// 0x09511706 are not.
constexpr CueRange kAllSpeaker[] = {
    {0x006F0100, 0x006F0100},                                                      // sheet 1
    {0x004D1600, 0x004D1602},                                                      // 22
    {0x09511700, 0x09511703}, {0x09511707, 0x0951170A},                            // 23
    {0x09463A0A, 0x09463A0A},                                                      // 58
    {0x00563B01, 0x00563B01}, {0x09553B00, 0x09553B00},                            // 59
    {0x00475101, 0x0047510A},                                                      // 81
    {0x00485200, 0x00485200}, {0x00485206, 0x00485209}, {0x0048520D, 0x0048520D},  // 82
    {0x004B5300, 0x004B5308},                                                      // 83
    {0x00FF5410, 0x00FF5410}, {0x1F715408, 0x1F71540B}, {0x1F71540D, 0x1F71540E},  // 84
    {0x00705500, 0x00705506}, {0x0070550C, 0x0070550C}, {0x046F550B, 0x046F550B},  // 85
    {0x00FF5508, 0x00FF5508},                                                      // 85
};

// Serves both the compile-time checks and the run-time call isAllSpeakerCue, so that the two can't
// disagree. Every range lies below 0x80000000, so an id that still carries bit 31, the stop-first
// flag of vrbAudio_request_add_base, matches nothing here.
constexpr bool inAllSpeaker(u32 id) {
  // A plain linear scan that stops at the first hit. With 0x1F71540C, the range ending at
  // 0x1F71540B fails on its upper bound and the one starting at 0x1F71540D on its lower bound, so
  // the scan runs on to the end.
  for (const CueRange& r : kAllSpeaker)
    if (id >= r.first && id <= r.last) return true;
  // An id of 0 or of an unknown sheet also ends here; the id needs no validation beforehand.
  return false;
}

// The table's shape: 91 sheets, "*.csb" names that fit a 64-character slot.
constexpr bool sheetsWellFormed() {
  // Walks all kCueSheetCount rows, not just those written out. A row missing at the end would have
  // a null or empty name, and either stops the build: a null one can't be turned into a
  // string_view in a constant expression, an empty one fails the length test.
  for (const CsbData& s : csb_data_table) {
    // Gives the name a length and ends_with, both usable at compile time.
    std::string_view name(s.name);
    // Five characters is the shortest name with something before ".csb". The upper limit is
    // exclusive because AUCuesheet::m_szName has 64 characters and needs one for the terminating
    // null, leaving 63 for the name.
    if (name.size() < 5 || name.size() >= 64 || !name.ends_with(".csb")) return false;
  }
  // Only the names are covered. The six numbers of a row are not examined, nor is whether a row
  // stands at its right sheet number; moving a row would silently give every cue of that sheet
  // another file.
  return true;
}

// Each group id is 0x00FF0000 + sheet x 256 + n, groups come sorted by sheet,
// a sheet's ids are distinct, and every group lists exactly `count` members,
// each an ordinary cue id (no group bit) of the group's own sheet.
constexpr bool groupsWellFormed() {
  // Starts below every sheet number, so that the first group passes the order test whatever its
  // sheet, 0 included.
  int previousSheet = -1;
  for (size_t i = 0; i < std::size(kGroups); i++) {
    const RandomCueGroup& g = kGroups[i];
    // For 0x00FF0B07 the sheet is 0x0B, which is 11, and the low byte 0x07 is the group's own
    // number within that sheet.
    const int sheet = cueSheetOf(g.id);
    // The upper limit on the sheet is what keeps the indexing in randomCueTable inside its array.
    // Equal neighbours are allowed, since a sheet may own several groups; only a step backwards
    // fails, because it could split a sheet's groups into two runs.
    if ((g.id & 0xFFFF0000u) != 0x00FF0000u || sheet > kCueSheetLast || sheet < previousSheet) return false;
    previousSheet = sheet;
    // Compares with every earlier group instead of just the neighbour, because ids need not ascend
    // within a sheet: 0x00FF4B0B comes before 0x00FF4B05. The quadratic cost is paid by the
    // compiler only.
    for (size_t j = 0; j < i; j++)
      if (kGroups[j].id == g.id) return false;
    // A draw needs at least one member to pick from. The upper limit also protects the loop in
    // allSpeakerGroupsClosed, which trusts count as its bound when it reads the member array.
    if (g.count < 1 || g.count > kRandomCueMembers) return false;
    // Goes over the full capacity, not just up to count, so that a wrong count is caught in both
    // directions.
    for (u32 m = 0; m < kRandomCueMembers; m++) {
      // Places without an initialiser are 0, which is why 0 can stand for "no member" in the two
      // tests below.
      const u32 member = g.member[m];
      // A zero here means count is too large. A member must stay on the group's sheet because a
      // request checks the sheet before it resolves the group. It must not be a group itself
      // because get_random_cue makes one draw and would hand back the inner group id unresolved.
      if (m < g.count && (member == 0 || cueSheetOf(member) != sheet || (member & kCueRandomBit) != 0)) return false;
      // A member beyond count means count is too small, and a draw could never reach it. The
      // single-member group 0x00FF4E03 passes because every place after 0x025C4E00 is zero.
      if (m >= g.count && member != 0) return false;
    }
  }
  return true;
}

// Counts the sheets that own at least one group by counting the starts of runs. This gives the
// number of sheets only because groupsWellFormed ensures the sort order.
constexpr int sheetsWithGroups() {
  int n = 0;
  // The first group always starts a run; testing i == 0 first also keeps kGroups[i - 1] from being
  // read before the array. Groups 0 and 1 are both of sheet 9 and count once, group 2 is of sheet
  // 11 and makes it two.
  for (size_t i = 0; i < std::size(kGroups); i++)
    if (i == 0 || cueSheetOf(kGroups[i].id) != cueSheetOf(kGroups[i - 1].id)) n++;
  return n;
}

// The two group ids of the list resolve to members that are in it as well,
// so a resolved request pans the same way as the group id would.
constexpr bool allSpeakerGroupsClosed() {
  // For 0x00FF5410 the members 0x1F715408 to 0x1F71540B all fall in one range of sheet 84; for
  // 0x00FF5508 the members 0x00705501 to 0x00705503 fall in the first range of sheet 85.
  for (const RandomCueGroup& g : kGroups) {
    // The check runs one way only: a group that is not in the list is skipped, even if some of its
    // members are in it.
    if (!inAllSpeaker(g.id)) continue;
    for (u32 m = 0; m < g.count; m++)
      if (!inAllSpeaker(g.member[m])) return false;
  }
  // Also checks the ranges themselves. Both ends must name the same sheet, so a mistyped digit in
  // the sheet byte of one end is caught.
  for (const CueRange& r : kAllSpeaker)
    if (r.first > r.last || cueSheetOf(r.first) != cueSheetOf(r.last)) return false;
  return true;
}

static_assert(sheetsWellFormed());
// Has to be changed together with the table. It catches a row lost or added by accident, which the
// shape checks would accept as long as the remaining rows are well formed.
static_assert(std::size(kGroups) == 84);
static_assert(groupsWellFormed());
// Catches a mistyped sheet that still keeps the order, for example when a group's id and members
// all move to a neighbouring sheet that had no groups.
static_assert(sheetsWithGroups() == 45);
static_assert(allSpeakerGroupsClosed());

// Turns the flat group list into one entry per sheet, a pointer to the sheet's first group and the
// number of groups that follow on from it. That form is valid only while a sheet's groups stand
// next to each other in kGroups.
constexpr std::array<RandomCueSheet, kCueSheetCount> randomCueTable() {
  // The braces zero every entry. The loop depends on this for its test of count, and a sheet
  // without groups keeps a count of 0.
  std::array<RandomCueSheet, kCueSheetCount> table{};
  for (const RandomCueGroup& g : kGroups) {
    RandomCueSheet& s = table[static_cast<size_t>(cueSheetOf(g.id))];
    // Only the first group of a sheet sets the pointer. Sheet 11 gets the address of 0x00FF0B00,
    // and its three further groups just raise the count to 4. The address is a valid constant
    // because kGroups has static storage.
    if (s.count == 0) s.group = &g;
    s.count++;
  }
  return table;
}

// Lists the sheets 0 to 90 in order, followed by the end mark, hence one element more than there
// are sheets. It has static storage because the loader keeps a pointer into the list while the
// load goes on over many frames.
constexpr std::array<s32, kCueSheetCount + 1> kCommonList = [] {
  std::array<s32, kCueSheetCount + 1> list{};
  for (int i = 0; i < kCueSheetCount; i++) list[static_cast<size_t>(i)] = i;
  // A negative entry can't be a sheet number, so it marks the end; the list carries no length of
  // its own.
  list[kCueSheetCount] = -1;
  return list;
}();

}  // namespace

// Indexed directly by sheet number. For 0x00FF0B0E, entry 11 points at 0x00FF0B00 with a count of
// 4, and the wanted group is the third of that run. A search has to compare ids one by one, since
// they are not sorted within a sheet.
constexpr std::array<RandomCueSheet, kCueSheetCount> RandomCueTable = randomCueTable();

// Indexed by the list number given to vrbAudioSetLoadList; list 0 loads every sheet. Any list
// added here needs static storage and its own negative end mark, and an element left without an
// initialiser is null.
constexpr const s32* csb_list_table[kCsbListCount] = {kCommonList.data()};

// Keeps the ranges private to this file. The answer is the same for a listed group id and for
// whichever member it resolves to, as asserted above.
bool isAllSpeakerCue(u32 id) { return inAllSpeaker(id); }
