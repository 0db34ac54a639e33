// The motion lists of the arm and weapon models. Row 0 of each table is the
// kind's common list (the list of stage 0 too); rows 1 to 7 are the extra
// motions of stages 1 to 7, appended after the common list. Stages 1, 4 and
// 7 share their lists; the lists of stage 2 open with the oar motions and
// those of stage 3 with the slingshot motions. Shared files (wait, out, oar
// out) carry no player letter; "r" marks player 1's files, "m" player 2's.
#include <cstddef>

#include "game/player/UdeAnimMod.h"

namespace {

// Player 1's left arm, motions 1 to 19. The order is the numbering used by setMotion, so inserting
// an entry shifts every later one, the stage motions included. The draw file is 8, the oar files
// start at 9 and the sling files at 15.
constexpr UdeAnimData kCommonL1[] = {
    {"kw_arm_wait01l.ixo", 1},
    {"kw_arm_r_dmg_s01l.ixo", 0},
    {"kw_arm_r_dmg_s02l.ixo", 0},
    {"kw_arm_r_dmg_l01l.ixo", 0},
    {"kw_arm_r_dmg_l02l.ixo", 0},
    {"kw_arm_r_dmg03l.ixo", 0},
    {"kw_arm_out00l.ixo", 1},
    {"kw_arm_r_draw01l.ixo", 0},
    {"kw_arm_r_oar01l.ixo", 0},
    {"kw_arm_r_oar02l.ixo", 1},
    {"kw_arm_r_oar03l.ixo", 0},
    {"kw_arm_r_oar04al.ixo", 0},
    {"kw_arm_r_oar04bl.ixo", 0},
    {"kw_arm_oar_out00l.ixo", 1},
    {"kw_arm_r_sling01l.ixo", 0},
    {"kw_arm_r_sling02l.ixo", 1},
    {"kw_arm_r_sling03l.ixo", 0},
    {"kw_arm_r_sling04al.ixo", 0},
    {"kw_arm_r_sling04bl.ixo", 0},
};
// Motions 20 to 28, all played once. File number 01 is motion 20, so the offset is 19.
constexpr UdeAnimData kStage1L1[] = {
    {"kw_arm_r_st1_01l.ixo", 0},
    {"kw_arm_r_st1_02l.ixo", 0},
    {"kw_arm_r_st1_03l.ixo", 0},
    {"kw_arm_r_st1_04l.ixo", 0},
    {"kw_arm_r_st1_05l.ixo", 0},
    {"kw_arm_r_st1_06l.ixo", 0},
    {"kw_arm_r_st1_07l.ixo", 0},
    {"kw_arm_r_st1_08l.ixo", 0},
    {"kw_arm_r_st1_09l.ixo", 0},
};
// Motions 20 to 32. The loops are 21 (oar02) and 25 (oar_out); the files from 07 on resume at 26.
constexpr UdeAnimData kStage2L1[] = {
    {"kw_arm_r_st2_oar01l.ixo", 0},
    {"kw_arm_r_st2_oar02l.ixo", 1},
    {"kw_arm_r_st2_oar03l.ixo", 0},
    {"kw_arm_r_st2_oar04al.ixo", 0},
    {"kw_arm_r_st2_oar04bl.ixo", 0},
    {"kw_arm_r_st2_oar_outl.ixo", 1},
    {"kw_arm_r_st2_07l.ixo", 0},
    {"kw_arm_r_st2_08l.ixo", 0},
    {"kw_arm_r_st2_09l.ixo", 0},
    {"kw_arm_r_st2_10l.ixo", 0},
    {"kw_arm_r_st2_11l.ixo", 0},
    {"kw_arm_r_st2_12l.ixo", 0},
    {"kw_arm_r_st2_13l.ixo", 0},
};
// Motions 20 to 25, with 21 (sling02) the only loop. They are separate from the common sling files
// at 15 to 19, which stay loaded as well.
constexpr UdeAnimData kStage3L1[] = {
    {"kw_arm_r_st3_sling01l.ixo", 0},
    {"kw_arm_r_st3_sling02l.ixo", 1},
    {"kw_arm_r_st3_sling03l.ixo", 0},
    {"kw_arm_r_st3_sling04al.ixo", 0},
    {"kw_arm_r_st3_sling04bl.ixo", 0},
    {"kw_arm_r_st3_06l.ixo", 0},
};
// Motions 20 and 21, one fewer than player 2 has in this stage.
constexpr UdeAnimData kStage5L1[] = {
    {"kw_arm_r_st5_01l.ixo", 0},
    {"kw_arm_r_st5_02l.ixo", 0},
};
// Motions 20 to 22; the first one loops, so it runs until another request replaces it.
constexpr UdeAnimData kStage6L1[] = {
    {"kw_arm_r_st6_01l.ixo", 1},
    {"kw_arm_r_st6_02l.ixo", 0},
    {"kw_arm_r_st6_03l.ixo", 0},
};
// Same length and order as kCommonL1, so a common left-arm number means the same motion for both
// players. Keep the two lists in step.
constexpr UdeAnimData kCommonL2[] = {
    {"kw_arm_wait01l.ixo", 1},
    {"kw_arm_m_dmg_s01l.ixo", 0},
    {"kw_arm_m_dmg_s02l.ixo", 0},
    {"kw_arm_m_dmg_l01l.ixo", 0},
    {"kw_arm_m_dmg_l02l.ixo", 0},
    {"kw_arm_m_dmg03l.ixo", 0},
    {"kw_arm_out00l.ixo", 1},
    {"kw_arm_m_draw01l.ixo", 0},
    {"kw_arm_m_oar01l.ixo", 0},
    {"kw_arm_m_oar02l.ixo", 1},
    {"kw_arm_m_oar03l.ixo", 0},
    {"kw_arm_m_oar04al.ixo", 0},
    {"kw_arm_m_oar04bl.ixo", 0},
    {"kw_arm_oar_out00l.ixo", 1},
    {"kw_arm_m_sling01l.ixo", 0},
    {"kw_arm_m_sling02l.ixo", 1},
    {"kw_arm_m_sling03l.ixo", 0},
    {"kw_arm_m_sling04al.ixo", 0},
    {"kw_arm_m_sling04bl.ixo", 0},
};
// Motions 20 to 36. Player 1's list ends at 28, so a request for 30 plays the 11th file here but
// is clamped to 28 for player 1.
constexpr UdeAnimData kStage1L2[] = {
    {"kw_arm_m_st1_01l.ixo", 0},
    {"kw_arm_m_st1_02l.ixo", 0},
    {"kw_arm_m_st1_03l.ixo", 0},
    {"kw_arm_m_st1_04l.ixo", 0},
    {"kw_arm_m_st1_05l.ixo", 0},
    {"kw_arm_m_st1_06l.ixo", 0},
    {"kw_arm_m_st1_07l.ixo", 0},
    {"kw_arm_m_st1_08l.ixo", 0},
    {"kw_arm_m_st1_09l.ixo", 0},
    {"kw_arm_m_st1_10l.ixo", 0},
    {"kw_arm_m_st1_11l.ixo", 0},
    {"kw_arm_m_st1_12l.ixo", 0},
    {"kw_arm_m_st1_13l.ixo", 0},
    {"kw_arm_m_st1_14l.ixo", 0},
    {"kw_arm_m_st1_15l.ixo", 0},
    {"kw_arm_m_st1_16l.ixo", 0},
    {"kw_arm_m_st1_17l.ixo", 0},
};
// Motions 20 to 34. They line up with player 1's up to 32; the last two exist for player 2 only.
constexpr UdeAnimData kStage2L2[] = {
    {"kw_arm_m_st2_oar01l.ixo", 0},
    {"kw_arm_m_st2_oar02l.ixo", 1},
    {"kw_arm_m_st2_oar03l.ixo", 0},
    {"kw_arm_m_st2_oar04al.ixo", 0},
    {"kw_arm_m_st2_oar04bl.ixo", 0},
    {"kw_arm_m_st2_oar_outl.ixo", 1},
    {"kw_arm_m_st2_07l.ixo", 0},
    {"kw_arm_m_st2_08l.ixo", 0},
    {"kw_arm_m_st2_09l.ixo", 0},
    {"kw_arm_m_st2_10l.ixo", 0},
    {"kw_arm_m_st2_11l.ixo", 0},
    {"kw_arm_m_st2_12l.ixo", 0},
    {"kw_arm_m_st2_13l.ixo", 0},
    {"kw_arm_m_st2_14l.ixo", 0},
    {"kw_arm_m_st2_15l.ixo", 0},
};
// Motions 20 to 25, matching player 1's list entry by entry.
constexpr UdeAnimData kStage3L2[] = {
    {"kw_arm_m_st3_sling01l.ixo", 0},
    {"kw_arm_m_st3_sling02l.ixo", 1},
    {"kw_arm_m_st3_sling03l.ixo", 0},
    {"kw_arm_m_st3_sling04al.ixo", 0},
    {"kw_arm_m_st3_sling04bl.ixo", 0},
    {"kw_arm_m_st3_06l.ixo", 0},
};
// Motions 20 to 22, where player 1 stops at 21.
constexpr UdeAnimData kStage5L2[] = {
    {"kw_arm_m_st5_01l.ixo", 0},
    {"kw_arm_m_st5_02l.ixo", 0},
    {"kw_arm_m_st5_03l.ixo", 0},
};
// Motions 20 to 22, the first a loop, as for player 1.
constexpr UdeAnimData kStage6L2[] = {
    {"kw_arm_m_st6_01l.ixo", 1},
    {"kw_arm_m_st6_02l.ixo", 0},
    {"kw_arm_m_st6_03l.ixo", 0},
};
// Motions 1 to 17. The two dmg_s files of the left arm have no counterpart here, so numbers from 2
// on differ between the arms: draw01 is 8 on the left and 6 on the right, and oar01 is 9 against
// 7.
constexpr UdeAnimData kCommonR1[] = {
    {"kw_arm_wait01r.ixo", 1},
    {"kw_arm_r_dmg_l01r.ixo", 0},
    {"kw_arm_r_dmg_l02r.ixo", 0},
    {"kw_arm_r_dmg03r.ixo", 0},
    {"kw_arm_out00r.ixo", 1},
    {"kw_arm_r_draw01r.ixo", 0},
    {"kw_arm_r_oar01r.ixo", 0},
    {"kw_arm_r_oar02r.ixo", 1},
    {"kw_arm_r_oar03r.ixo", 0},
    {"kw_arm_r_oar04ar.ixo", 0},
    {"kw_arm_r_oar04br.ixo", 0},
    {"kw_arm_oar_out00r.ixo", 1},
    {"kw_arm_r_sling01r.ixo", 0},
    {"kw_arm_r_sling02r.ixo", 1},
    {"kw_arm_r_sling03r.ixo", 0},
    {"kw_arm_r_sling04ar.ixo", 0},
    {"kw_arm_r_sling04br.ixo", 0},
};
// A single motion, number 18. The left arm has nine in the same stage.
constexpr UdeAnimData kStage1R1[] = {
    {"kw_arm_r_st1_01r.ixo", 0},
};
// Motions 18 to 27, with loops at 19 (oar02) and 23 (oar_out).
constexpr UdeAnimData kStage2R1[] = {
    {"kw_arm_r_st2_oar01r.ixo", 0},
    {"kw_arm_r_st2_oar02r.ixo", 1},
    {"kw_arm_r_st2_oar03r.ixo", 0},
    {"kw_arm_r_st2_oar04ar.ixo", 0},
    {"kw_arm_r_st2_oar04br.ixo", 0},
    {"kw_arm_r_st2_oar_outr.ixo", 1},
    {"kw_arm_r_st2_07r.ixo", 0},
    {"kw_arm_r_st2_08r.ixo", 0},
    {"kw_arm_r_st2_09r.ixo", 0},
    {"kw_arm_r_st2_10r.ixo", 0},
};
// Motions 18 to 23, with 19 (sling02) the loop. The left arm has the same sequence at 20 to 25.
constexpr UdeAnimData kStage3R1[] = {
    {"kw_arm_r_st3_sling01r.ixo", 0},
    {"kw_arm_r_st3_sling02r.ixo", 1},
    {"kw_arm_r_st3_sling03r.ixo", 0},
    {"kw_arm_r_st3_sling04ar.ixo", 0},
    {"kw_arm_r_st3_sling04br.ixo", 0},
    {"kw_arm_r_st3_06r.ixo", 0},
};
// Motion 18 only.
constexpr UdeAnimData kStage5R1[] = {
    {"kw_arm_r_st5_01r.ixo", 0},
};
// Motions 18 to 20, the first a loop.
constexpr UdeAnimData kStage6R1[] = {
    {"kw_arm_r_st6_01r.ixo", 1},
    {"kw_arm_r_st6_02r.ixo", 0},
    {"kw_arm_r_st6_03r.ixo", 0},
};
// Must keep the order of kCommonR1, so that numbers 1 to 17 mean the same for both players.
constexpr UdeAnimData kCommonR2[] = {
    {"kw_arm_wait01r.ixo", 1},
    {"kw_arm_m_dmg_l01r.ixo", 0},
    {"kw_arm_m_dmg_l02r.ixo", 0},
    {"kw_arm_m_dmg03r.ixo", 0},
    {"kw_arm_out00r.ixo", 1},
    {"kw_arm_m_draw01r.ixo", 0},
    {"kw_arm_m_oar01r.ixo", 0},
    {"kw_arm_m_oar02r.ixo", 1},
    {"kw_arm_m_oar03r.ixo", 0},
    {"kw_arm_m_oar04ar.ixo", 0},
    {"kw_arm_m_oar04br.ixo", 0},
    {"kw_arm_oar_out00r.ixo", 1},
    {"kw_arm_m_sling01r.ixo", 0},
    {"kw_arm_m_sling02r.ixo", 1},
    {"kw_arm_m_sling03r.ixo", 0},
    {"kw_arm_m_sling04ar.ixo", 0},
    {"kw_arm_m_sling04br.ixo", 0},
};
// Motions 18 and 19. Player 1 has only 18, so 19 is clamped to 18 there.
constexpr UdeAnimData kStage1R2[] = {
    {"kw_arm_m_st1_01r.ixo", 0},
    {"kw_arm_m_st1_02r.ixo", 0},
};
// Motions 18 to 30, three more than player 1; 28 to 30 are the files 11 to 13.
constexpr UdeAnimData kStage2R2[] = {
    {"kw_arm_m_st2_oar01r.ixo", 0},
    {"kw_arm_m_st2_oar02r.ixo", 1},
    {"kw_arm_m_st2_oar03r.ixo", 0},
    {"kw_arm_m_st2_oar04ar.ixo", 0},
    {"kw_arm_m_st2_oar04br.ixo", 0},
    {"kw_arm_m_st2_oar_outr.ixo", 1},
    {"kw_arm_m_st2_07r.ixo", 0},
    {"kw_arm_m_st2_08r.ixo", 0},
    {"kw_arm_m_st2_09r.ixo", 0},
    {"kw_arm_m_st2_10r.ixo", 0},
    {"kw_arm_m_st2_11r.ixo", 0},
    {"kw_arm_m_st2_12r.ixo", 0},
    {"kw_arm_m_st2_13r.ixo", 0},
};
// Motions 18 to 23, matching player 1's list.
constexpr UdeAnimData kStage3R2[] = {
    {"kw_arm_m_st3_sling01r.ixo", 0},
    {"kw_arm_m_st3_sling02r.ixo", 1},
    {"kw_arm_m_st3_sling03r.ixo", 0},
    {"kw_arm_m_st3_sling04ar.ixo", 0},
    {"kw_arm_m_st3_sling04br.ixo", 0},
    {"kw_arm_m_st3_06r.ixo", 0},
};
// Motion 18 only, as for player 1.
constexpr UdeAnimData kStage5R2[] = {
    {"kw_arm_m_st5_01r.ixo", 0},
};
// Motions 18 to 20, the first a loop.
constexpr UdeAnimData kStage6R2[] = {
    {"kw_arm_m_st6_01r.ixo", 1},
    {"kw_arm_m_st6_02r.ixo", 0},
    {"kw_arm_m_st6_03r.ixo", 0},
};
// Motions 1 to 17 in the order of the right arm's list, so one common number fits both the right
// arm and the weapon. The oar_out file ends in "o" here instead of "g".
constexpr UdeAnimData kCommonG1[] = {
    {"kw_arm_wait01g.ixo", 1},
    {"kw_arm_r_dmg_l01g.ixo", 0},
    {"kw_arm_r_dmg_l02g.ixo", 0},
    {"kw_arm_r_dmg03g.ixo", 0},
    {"kw_arm_out00g.ixo", 1},
    {"kw_arm_r_draw01g.ixo", 0},
    {"kw_arm_r_oar01g.ixo", 0},
    {"kw_arm_r_oar02g.ixo", 1},
    {"kw_arm_r_oar03g.ixo", 0},
    {"kw_arm_r_oar04ag.ixo", 0},
    {"kw_arm_r_oar04bg.ixo", 0},
    {"kw_arm_oar_out00o.ixo", 1},
    {"kw_arm_r_sling01g.ixo", 0},
    {"kw_arm_r_sling02g.ixo", 1},
    {"kw_arm_r_sling03g.ixo", 0},
    {"kw_arm_r_sling04ag.ixo", 0},
    {"kw_arm_r_sling04bg.ixo", 0},
};
// Motion 18 names the same file as common motion 5, so the file is registered under both numbers.
constexpr UdeAnimData kStage1G1[] = {
    {"kw_arm_out00g.ixo", 1},
};
// Motions 18 to 26, with loops at 19 and 23. The right arm goes on to 27, which is clamped to 26
// here.
constexpr UdeAnimData kStage2G1[] = {
    {"kw_arm_r_st2_oar01g.ixo", 0},
    {"kw_arm_r_st2_oar02g.ixo", 1},
    {"kw_arm_r_st2_oar03g.ixo", 0},
    {"kw_arm_r_st2_oar04ag.ixo", 0},
    {"kw_arm_r_st2_oar04bg.ixo", 0},
    {"kw_arm_r_st2_oar_outg.ixo", 1},
    {"kw_arm_r_st2_07g.ixo", 0},
    {"kw_arm_r_st2_08g.ixo", 0},
    {"kw_arm_r_st2_09g.ixo", 0},
};
// Motions 18 to 22. Player 2 has one more, so 23 is clamped to 22 here.
constexpr UdeAnimData kStage3G1[] = {
    {"kw_arm_r_st3_sling01g.ixo", 0},
    {"kw_arm_r_st3_sling02g.ixo", 1},
    {"kw_arm_r_st3_sling03g.ixo", 0},
    {"kw_arm_r_st3_sling04ag.ixo", 0},
    {"kw_arm_r_st3_sling04bg.ixo", 0},
};
// Motions 18, a loop, and 19. The arms have a third motion in this stage, the weapon does not.
constexpr UdeAnimData kStage6G1[] = {
    {"kw_arm_r_st6_01g.ixo", 1},
    {"kw_arm_r_st6_02g.ixo", 0},
};
// Parallel to kCommonG1, number for number.
constexpr UdeAnimData kCommonG2[] = {
    {"kw_arm_wait01g.ixo", 1},
    {"kw_arm_m_dmg_l01g.ixo", 0},
    {"kw_arm_m_dmg_l02g.ixo", 0},
    {"kw_arm_m_dmg03g.ixo", 0},
    {"kw_arm_out00g.ixo", 1},
    {"kw_arm_m_draw01g.ixo", 0},
    {"kw_arm_m_oar01g.ixo", 0},
    {"kw_arm_m_oar02g.ixo", 1},
    {"kw_arm_m_oar03g.ixo", 0},
    {"kw_arm_m_oar04ag.ixo", 0},
    {"kw_arm_m_oar04bg.ixo", 0},
    {"kw_arm_oar_out00o.ixo", 1},
    {"kw_arm_m_sling01g.ixo", 0},
    {"kw_arm_m_sling02g.ixo", 1},
    {"kw_arm_m_sling03g.ixo", 0},
    {"kw_arm_m_sling04ag.ixo", 0},
    {"kw_arm_m_sling04bg.ixo", 0},
};
// Motion 18 plays once here, while player 1's motion 18 in the same stages is a loop.
constexpr UdeAnimData kStage1G2[] = {
    {"kw_arm_m_st1_01g.ixo", 0},
};
// Motions 18 to 29, three more than player 1 and one fewer than this player's right arm.
constexpr UdeAnimData kStage2G2[] = {
    {"kw_arm_m_st2_oar01g.ixo", 0},
    {"kw_arm_m_st2_oar02g.ixo", 1},
    {"kw_arm_m_st2_oar03g.ixo", 0},
    {"kw_arm_m_st2_oar04ag.ixo", 0},
    {"kw_arm_m_st2_oar04bg.ixo", 0},
    {"kw_arm_m_st2_oar_outg.ixo", 1},
    {"kw_arm_m_st2_07g.ixo", 0},
    {"kw_arm_m_st2_08g.ixo", 0},
    {"kw_arm_m_st2_09g.ixo", 0},
    {"kw_arm_m_st2_10g.ixo", 0},
    {"kw_arm_m_st2_11g.ixo", 0},
    {"kw_arm_m_st2_12g.ixo", 0},
};
// Motions 18 to 23, the same numbering as the right arm's list for this stage.
constexpr UdeAnimData kStage3G2[] = {
    {"kw_arm_m_st3_sling01g.ixo", 0},
    {"kw_arm_m_st3_sling02g.ixo", 1},
    {"kw_arm_m_st3_sling03g.ixo", 0},
    {"kw_arm_m_st3_sling04ag.ixo", 0},
    {"kw_arm_m_st3_sling04bg.ixo", 0},
    {"kw_arm_m_st3_06g.ixo", 0},
};
// Motions 18, a loop, and 19, as for player 1.
constexpr UdeAnimData kStage6G2[] = {
    {"kw_arm_m_st6_01g.ixo", 1},
    {"kw_arm_m_st6_02g.ixo", 0},
};

// Takes the length from the array type at compile time, so the size tables follow when an entry is
// added or removed. It accepts only real arrays, not pointers, which is why a row without a list
// needs a literal 0.
template <size_t N>
constexpr s32 len(const UdeAnimData (&)[N]) {
  return static_cast<s32>(N);
}

}  // namespace

// Columns: player 1, player 2.
const s32 UdeAnimDataTblSize_L[8][2] = {
    {len(kCommonL1), len(kCommonL2)}, {len(kStage1L1), len(kStage1L2)}, {len(kStage2L1), len(kStage2L2)},
    {len(kStage3L1), len(kStage3L2)}, {len(kStage1L1), len(kStage1L2)}, {len(kStage5L1), len(kStage5L2)},
    {len(kStage6L1), len(kStage6L2)}, {len(kStage1L1), len(kStage1L2)},
};
// Each cell must name the same list as the matching cell of the size table, because init reads as
// many entries as that table says. The longest stage total is player 2's in stages 1, 4 and 7: 19
// + 17 = 36 motions. In stage 0 the common list is appended to itself, giving 38, still within the
// 64 animation slots of the scene object.
const UdeAnimData* const UdeAnimDataTblTbl_L[8][2] = {
    {kCommonL1, kCommonL2}, {kStage1L1, kStage1L2}, {kStage2L1, kStage2L2}, {kStage3L1, kStage3L2},
    {kStage1L1, kStage1L2}, {kStage5L1, kStage5L2}, {kStage6L1, kStage6L2}, {kStage1L1, kStage1L2},
};
// In numbers, player 1 and player 2: 17 and 17 common, then 1 and 2, 10 and 13, 6 and 6, 1 and 2,
// 1 and 1, 3 and 3, 1 and 2.
const s32 UdeAnimDataTblSize_R[8][2] = {
    {len(kCommonR1), len(kCommonR2)}, {len(kStage1R1), len(kStage1R2)}, {len(kStage2R1), len(kStage2R2)},
    {len(kStage3R1), len(kStage3R2)}, {len(kStage1R1), len(kStage1R2)}, {len(kStage5R1), len(kStage5R2)},
    {len(kStage6R1), len(kStage6R2)}, {len(kStage1R1), len(kStage1R2)},
};
// Rows 4 and 7 repeat row 1, here and in the size table; giving one of those stages its own list
// means changing both tables.
const UdeAnimData* const UdeAnimDataTblTbl_R[8][2] = {
    {kCommonR1, kCommonR2}, {kStage1R1, kStage1R2}, {kStage2R1, kStage2R2}, {kStage3R1, kStage3R2},
    {kStage1R1, kStage1R2}, {kStage5R1, kStage5R2}, {kStage6R1, kStage6R2}, {kStage1R1, kStage1R2},
};
// Stage 5 has no weapon motions.
const s32 UdeAnimDataTblSize_G[8][2] = {
    {len(kCommonG1), len(kCommonG2)}, {len(kStage1G1), len(kStage1G2)}, {len(kStage2G1), len(kStage2G2)},
    {len(kStage3G1), len(kStage3G2)}, {len(kStage1G1), len(kStage1G2)}, {0, 0},
    {len(kStage6G1), len(kStage6G2)}, {len(kStage1G1), len(kStage1G2)},
};
// The null pointers of row 5 are never read, because its sizes are 0: init then loads only the 17
// common weapon motions, and a request for 18 is clamped to 17.
const UdeAnimData* const UdeAnimDataTblTbl_G[8][2] = {
    {kCommonG1, kCommonG2}, {kStage1G1, kStage1G2}, {kStage2G1, kStage2G2}, {kStage3G1, kStage3G2},
    {kStage1G1, kStage1G2}, {nullptr, nullptr},     {kStage6G1, kStage6G2}, {kStage1G1, kStage1G2},
};
