// The frog boss's tables: animations, collision boxes, sequences with their
// option sets and the parameter records the option sets point at.
#include "game/enemy/boss/EnemyBossFrogLocal.h"

namespace frogboss {

// Argument records the option sets point at.
const float fAttackFrog_CameraOffset[5] = {50, 0, 10, 0, 60};  // distance, x, y, z, frames
// Five floats in the order given above, with the signs of distance and y turned round: -10 and -7
// over 60 frames, against 50 and 10. The option row keeps just an address, so nothing checks the
// length or the order when a value is added or dropped here.
const float fAttackFrog_CameraOffset2P[5] = {-10, 0, -7, 0, 60};
// Reached through the command 47 row of the death set, which stands at frame 80, so these values
// apply well after the sequence has begun.
const int dead01_ctrlair_param[2] = {4, 120};  // air, length
// The second record for command 47, used by DAMAGE_ALL04 at frame 30 together with the seat record
// below.
const int damage_ldam04_ctrlair_param[2] = {11, 30};
// These are the same four values that beginDeathFunc passes to SpecialCtrlSetSeatSwing; change
// both places if the two moments are to keep the same swing. Command 48 takes them by address.
const int damage_ldam04_ctrlseat_param[4] = {8, 1, 1, 1};  // seat swing type and values
// A unit vector down -z. Command 30 takes it by address in the ATTACK04D step of the leap, so that
// row fills the pointer member of the argument and not the number.
const ov::_sSerial::_sVector3d BossFrog_AttackJump_vecOffset = {0, 0, -1};

// Runs parallel to Animation_BossFrog: row 4 is attack01d_R here and the mirrored
// kw_bfrog_attack01d.ixo there. A new animation needs its row at the same place in both tables and
// in the ANIM_ numbers the steps use. The explicit size accepts a shorter list and fills the rest
// with null, so a forgotten name shifts the later ones without a compile error.
const char* const Anim_BossFrog_NameTbl[Animation_BossFrog_Size] = {
    "attack01a",
    "attack01b",
    "attack01c",
    "attack01d",
    "attack01d_R",
    "attack02c",
    "attack02d",
    "attack02d_R",
    "attack03a",
    "attack03a_R",
    "attack03b",
    "attack03b_R",
    "attack03c",
    "attack03c_nt",
    "attack03d",
    "attack03d_R",
    "attack04a",
    "attack04b",
    "attack04c",
    "attack04d",
    "attack05c",
    "attack05c_R",
    "attack05d",
    "attack05d_R",
    "attack05e",
    "attack05e_R",
    "attack06a",
    "attack06b",
    "attack06c",
    "dam01",
    "dam01_R",
    "dam02",
    "dam03",
    "dam03_R",
    "dam04",
    "dam04_R",
    "dam05",
    "dam05_R",
    "dam06",
    "dam06_R",
    "dam07",
    "dam08",
    "dam08_R",
    "dam09",
    "dam10",
    "dam10_R",
    "dam11",
    "dam12",
    "dam12_R",
    "dam13",
    "dam14",
    "ldam01",
    "ldam02",
    "ldam03",
    "ldam04",
    "dead01",
    "show01",
    "show02",
    "wait01",
    "wait02",
};

// A row's file is kw_bfrog_ + its name + .ixo; a name ending in _R plays its
// left twin's file mirrored.
const VRBEnemyAnimationTable Animation_BossFrog[Animation_BossFrog_Size] = {
    {"kw_bfrog_attack01a.ixo", {0}},
    {"kw_bfrog_attack01b.ixo", {0}},
    {"kw_bfrog_attack01c.ixo", {0}},
    {"kw_bfrog_attack01d.ixo", {0}},
    {"kw_bfrog_attack01d.ixo", {1}},
    {"kw_bfrog_attack02c.ixo", {0}},
    {"kw_bfrog_attack02d.ixo", {0}},
    {"kw_bfrog_attack02d.ixo", {1}},
    {"kw_bfrog_attack03a.ixo", {0}},
    {"kw_bfrog_attack03a.ixo", {1}},
    {"kw_bfrog_attack03b.ixo", {0}},
    {"kw_bfrog_attack03b.ixo", {1}},
    {"kw_bfrog_attack03c.ixo", {0}},
    {"kw_bfrog_attack03c_nt.ixo", {0}},
    {"kw_bfrog_attack03d.ixo", {0}},
    {"kw_bfrog_attack03d.ixo", {1}},
    {"kw_bfrog_attack04a.ixo", {0}},
    {"kw_bfrog_attack04b.ixo", {0}},
    {"kw_bfrog_attack04c.ixo", {0}},
    {"kw_bfrog_attack04d.ixo", {0}},
    {"kw_bfrog_attack05c.ixo", {0}},
    {"kw_bfrog_attack05c.ixo", {1}},
    {"kw_bfrog_attack05d.ixo", {0}},
    {"kw_bfrog_attack05d.ixo", {1}},
    {"kw_bfrog_attack05e.ixo", {0}},
    {"kw_bfrog_attack05e.ixo", {1}},
    {"kw_bfrog_attack06a.ixo", {0}},
    {"kw_bfrog_attack06b.ixo", {0}},
    {"kw_bfrog_attack06c.ixo", {0}},
    {"kw_bfrog_dam01.ixo", {0}},
    {"kw_bfrog_dam01.ixo", {1}},
    {"kw_bfrog_dam02.ixo", {0}},
    {"kw_bfrog_dam03.ixo", {0}},
    {"kw_bfrog_dam03.ixo", {1}},
    {"kw_bfrog_dam04.ixo", {0}},
    {"kw_bfrog_dam04.ixo", {1}},
    {"kw_bfrog_dam05.ixo", {0}},
    {"kw_bfrog_dam05.ixo", {1}},
    {"kw_bfrog_dam06.ixo", {0}},
    {"kw_bfrog_dam06.ixo", {1}},
    {"kw_bfrog_dam07.ixo", {0}},
    {"kw_bfrog_dam08.ixo", {0}},
    {"kw_bfrog_dam08.ixo", {1}},
    {"kw_bfrog_dam09.ixo", {0}},
    {"kw_bfrog_dam10.ixo", {0}},
    {"kw_bfrog_dam10.ixo", {1}},
    {"kw_bfrog_dam11.ixo", {0}},
    {"kw_bfrog_dam12.ixo", {0}},
    {"kw_bfrog_dam12.ixo", {1}},
    {"kw_bfrog_dam13.ixo", {0}},
    {"kw_bfrog_dam14.ixo", {0}},
    {"kw_bfrog_ldam01.ixo", {0}},
    {"kw_bfrog_ldam02.ixo", {0}},
    {"kw_bfrog_ldam03.ixo", {0}},
    {"kw_bfrog_ldam04.ixo", {0}},
    {"kw_bfrog_dead01.ixo", {0}},
    {"kw_bfrog_show01.ixo", {0}},
    {"kw_bfrog_show02.ixo", {0}},
    {"kw_bfrog_wait01.ixo", {0}},
    {"kw_bfrog_wait02.ixo", {0}},
};

// Right-side joints use their left twin's box.
const VRBEnemyCollisionModelModule::SDataTable Collision_BossFrog[Collision_BossFrog_Size] = {
    {"collision/enemy/tt_asia_frog/col_colli_j_ankle_L.pvo", "j_ankle_L"},
    {"collision/enemy/tt_asia_frog/col_colli_j_ankle_L.pvo", "j_ankle_R"},
    {"collision/enemy/tt_asia_frog/col_colli_j_chest.pvo", "j_chest"},
    {"collision/enemy/tt_asia_frog/col_colli_j_elbow_L.pvo", "j_elbow_L"},
    {"collision/enemy/tt_asia_frog/col_colli_j_elbow_L.pvo", "j_elbow_R"},
    {"collision/enemy/tt_asia_frog/col_colli_j_hand_L.pvo", "j_hand_L"},
    {"collision/enemy/tt_asia_frog/col_colli_j_hand_L.pvo", "j_hand_R"},
    {"collision/enemy/tt_asia_frog/col_colli_j_knee_L.pvo", "j_knee_L"},
    {"collision/enemy/tt_asia_frog/col_colli_j_knee_L.pvo", "j_knee_R"},
    {"collision/enemy/tt_asia_frog/col_colli_j_neck.pvo", "j_neck"},
    {"collision/enemy/tt_asia_frog/col_colli_j_pelvis.pvo", "j_pelvis"},
};

// Option sets: {frame, command, argument}, run in this order.
const SAnimOptionData Sequence_COMMON_jump_player_optionData[] = {
    {0, 2, {0}},
    {90, 34, {0x9511704}},
};
// The first number is the count of rows and is written by hand in every set of this file. After
// adding or removing a row, change it too: too small leaves the last rows out, too large runs past
// the array.
const SAnimOptionDataSet Sequence_COMMON_jump_player_optionDataSet = {2, Sequence_COMMON_jump_player_optionData};
// Row for row the same as the set above, yet a separate object: the last step of ATTACK_JUMP
// points here, while SHOW01 and DAMAGE_ALL04 use the plain one. An edit to one does not reach the
// other.
const SAnimOptionData Sequence_COMMON_jump_player_check_keepphase_optionData[] = {
    {0, 2, {0}},
    {90, 34, {0x9511704}},
};
const SAnimOptionDataSet Sequence_COMMON_jump_player_check_keepphase_optionDataSet = {2, Sequence_COMMON_jump_player_check_keepphase_optionData};
// Goes with the ANIM_SHOW01 step that closes DAMAGE_ALL02. It shares command 2 with the two sets
// above but has command 12 with argument 30 at frame 0 in place of their row at frame 90.
const SAnimOptionData Sequence_COMMON_jump_player_camret_check_keepphase_optionData[] = {
    {0, 2, {0}},
    {0, 12, {30}},
};
const SAnimOptionDataSet Sequence_COMMON_jump_player_camret_check_keepphase_optionDataSet = {2, Sequence_COMMON_jump_player_camret_check_keepphase_optionData};
// Shared by the looping second step of twelve sequences: the six bites that play ATTACK01B and the
// six tongue attacks that play ATTACK03B. A change here reaches all of them; one that is meant for
// a single attack needs a set of its own.
const SAnimOptionData Sequence_COMMON_sight_ok_optionData[] = {
    {0, 10, {0}},
    {0, 34, {0x485202}},
};
const SAnimOptionDataSet Sequence_COMMON_sight_ok_optionDataSet = {2, Sequence_COMMON_sight_ok_optionData};
// For the three BITE2 loops. Both rows stand at frame 0, so the list order decides that command 32
// runs before command 10. Unlike the plain set it has no command 34.
const SAnimOptionData Sequence_COMMON_ssp_sight_ok_optionData[] = {
    {0, 32, {2}},
    {0, 10, {0}},
};
const SAnimOptionDataSet Sequence_COMMON_ssp_sight_ok_optionDataSet = {2, Sequence_COMMON_ssp_sight_ok_optionData};
// For the ATTACK04B loop of the leap; command 15 follows command 10 on the same frame.
const SAnimOptionData Sequence_COMMON_sight_ok_jump_cont_optionData[] = {
    {0, 10, {0}},
    {0, 15, {0}},
};
const SAnimOptionDataSet Sequence_COMMON_sight_ok_jump_cont_optionDataSet = {2, Sequence_COMMON_sight_ok_jump_cont_optionData};
// For the loop in which the swallowed character struggles. Command 21 is the per-frame struggle,
// so it belongs in the looping step and not in the swallow before it.
const SAnimOptionData Sequence_COMMON_sight_ok_capture_loop_rik_optionData[] = {
    {0, 10, {0}},
    {0, 21, {0}},
    {0, 34, {0xff0902}},
};
const SAnimOptionDataSet Sequence_COMMON_sight_ok_capture_loop_rik_optionDataSet = {3, Sequence_COMMON_sight_ok_capture_loop_rik_optionData};
// Differs from the set above only in the argument of command 34, 0xff1502 against 0xff0902. Keep
// the other rows equal so that both characters' loops behave alike.
const SAnimOptionData Sequence_COMMON_sight_ok_capture_loop_mirel_optionData[] = {
    {0, 10, {0}},
    {0, 21, {0}},
    {0, 34, {0xff1502}},
};
const SAnimOptionDataSet Sequence_COMMON_sight_ok_capture_loop_mirel_optionDataSet = {3, Sequence_COMMON_sight_ok_capture_loop_mirel_optionData};
// Used by the waiting loop of ATTACK_LAST. It holds the two rows of the ordinary waiting set, with
// commands 39 and 41 placed between them.
const SAnimOptionData Sequence_COMMON_wait_sighttimeup_optionData[] = {
    {0, 10, {0}},
    {0, 39, {0}},
    {0, 41, {0}},
    {0, 34, {0x485202}},
};
const SAnimOptionDataSet Sequence_COMMON_wait_sighttimeup_optionDataSet = {4, Sequence_COMMON_wait_sighttimeup_optionData};
// Frame 73 belongs to the ATTACK03A animation. The next two sets go with the same animation or its
// mirror and repeat this row, so a retimed animation means changing all three.
const SAnimOptionData Sequence_COMMON_attack03a_optionData[] = {
    {73, 34, {0x9511705}},
};
const SAnimOptionDataSet Sequence_COMMON_attack03a_optionDataSet = {1, Sequence_COMMON_attack03a_optionData};
// The repeated row of ATTACK03A plus command 11, which moves the camera by the two-player record
// from the first frame of the wind-up.
const SAnimOptionData Sequence_COMMON_camoffset_2p_optionData[] = {
    {0, 11, {.p = fAttackFrog_CameraOffset2P}},
    {73, 34, {0x9511705}},
};
const SAnimOptionDataSet Sequence_COMMON_camoffset_2p_optionDataSet = {2, Sequence_COMMON_camoffset_2p_optionData};
// The repeated row of ATTACK03A plus command 38 at frame 0, for the wind-up of ATTACK_LAST.
const SAnimOptionData Sequence_COMMON_gasbombe_in_optionData[] = {
    {0, 38, {0}},
    {73, 34, {0x9511705}},
};
const SAnimOptionDataSet Sequence_COMMON_gasbombe_in_optionDataSet = {2, Sequence_COMMON_gasbombe_in_optionData};
// Used by the strikes of BITE2_L and BITE2_R. Command 5 opens each damage_player set up to the
// bombe one; the two swallow strikes further down have 6 or 7 in its place.
const SAnimOptionData Sequence_COMMON_damage_player_optionData[] = {
    {0, 5, {0}},
    {40, 34, {0x9511700}},
};
const SAnimOptionDataSet Sequence_COMMON_damage_player_optionDataSet = {2, Sequence_COMMON_damage_player_optionData};
// The set above with one more command 34 at frame 0. The strikes of BITEMV, BITE and BITE2_C use
// it, so BITE2_C differs here from its own L and R forms.
const SAnimOptionData Sequence_COMMON_damage_player_snd_optionData[] = {
    {0, 5, {0}},
    {0, 34, {0x9511701}},
    {40, 34, {0x9511700}},
};
const SAnimOptionDataSet Sequence_COMMON_damage_player_snd_optionDataSet = {3, Sequence_COMMON_damage_player_snd_optionData};
// For the ATTACK04C strike of the leap: the argument that the two sets above give at frame 40
// comes at frame 0 here.
const SAnimOptionData Sequence_COMMON_damage_player_with_sound_optionData[] = {
    {0, 5, {0}},
    {0, 34, {0x9511700}},
};
const SAnimOptionDataSet Sequence_COMMON_damage_player_with_sound_optionDataSet = {2, Sequence_COMMON_damage_player_with_sound_optionData};
// For the ATTACK03C strike of TONGUE_C. Command 29 comes straight after command 5 on frame 0 and
// is part of the tongue strikes and the swallows, not of the bites.
const SAnimOptionData Sequence_COMMON_damage_player_nouse_diffmat_optionData[] = {
    {0, 5, {0}},
    {0, 29, {0}},
    {0, 34, {0x9505804}},
    {40, 34, {0x9511700}},
};
const SAnimOptionDataSet Sequence_COMMON_damage_player_nouse_diffmat_optionDataSet = {4, Sequence_COMMON_damage_player_nouse_diffmat_optionData};
// The side strike plays ATTACK03D, whose last row comes at frame 33, seven frames earlier than in
// the centre strike. The frame 0 argument of command 34 differs as well.
const SAnimOptionData Sequence_COMMON_damage_player_nouse_diffmat_l_optionData[] = {
    {0, 5, {0}},
    {0, 29, {0}},
    {0, 34, {0x9505805}},
    {33, 34, {0x9511700}},
};
const SAnimOptionDataSet Sequence_COMMON_damage_player_nouse_diffmat_l_optionDataSet = {4, Sequence_COMMON_damage_player_nouse_diffmat_l_optionData};
// Has the same rows as the left set, since ATTACK03D_R is the same file mirrored and so keeps its
// timing. Change the two together.
const SAnimOptionData Sequence_COMMON_damage_player_nouse_diffmat_r_optionData[] = {
    {0, 5, {0}},
    {0, 29, {0}},
    {0, 34, {0x9505805}},
    {33, 34, {0x9511700}},
};
const SAnimOptionDataSet Sequence_COMMON_damage_player_nouse_diffmat_r_optionDataSet = {4, Sequence_COMMON_damage_player_nouse_diffmat_r_optionData};
// The rows of the side strikes plus command 40 at frame 40, for the last step of ATTACK_LAST. That
// step plays ATTACK03C, the animation of the centre strike, so do not take its frame numbers from
// the centre set.
const SAnimOptionData Sequence_COMMON_damage_player_nouse_diffmat_bombe_optionData[] = {
    {0, 5, {0}},
    {0, 29, {0}},
    {0, 34, {0x9505805}},
    {33, 34, {0x9511700}},
    {40, 40, {0}},
};
const SAnimOptionDataSet Sequence_COMMON_damage_player_nouse_diffmat_bombe_optionDataSet = {5, Sequence_COMMON_damage_player_nouse_diffmat_bombe_optionData};
// Ends the three _S tongue attacks. It has neither command 5 nor 29, which sets these strikes
// apart from the plain tongue attacks.
const SAnimOptionData Sequence_COMMON_tongue_optionData[] = {
    {0, 9, {0}},
};
const SAnimOptionDataSet Sequence_COMMON_tongue_optionDataSet = {1, Sequence_COMMON_tongue_optionData};
// Goes with the step of ATTACK_JUMP that runs at speed 0; the step after it replays the same
// animation at full speed with the set below.
const SAnimOptionData Sequence_COMMON_jump_on_player_begin_wait_optionData[] = {
    {0, 13, {0}},
    {90, 31, {0}},
};
const SAnimOptionDataSet Sequence_COMMON_jump_on_player_begin_wait_optionDataSet = {2, Sequence_COMMON_jump_on_player_begin_wait_optionData};
const SAnimOptionData Sequence_COMMON_jump_on_player_begin_optionData[] = {
    {0, 14, {0}},
};
const SAnimOptionDataSet Sequence_COMMON_jump_on_player_begin_optionDataSet = {1, Sequence_COMMON_jump_on_player_begin_optionData};
const SAnimOptionData Sequence_COMMON_enable_gravity_optionData[] = {
    {0, 19, {0}},
};
const SAnimOptionDataSet Sequence_COMMON_enable_gravity_optionDataSet = {1, Sequence_COMMON_enable_gravity_optionData};
// Rows need not be sorted by frame: command 30 carries frame -1, the only negative frame here, and
// stands second. Keep the order, as the other frame 0 commands are placed around it on purpose of
// sequence: 19 first, then 17 and 18.
const SAnimOptionData Sequence_COMMON_enable_gravity_phase_next_optionData[] = {
    {0, 19, {0}},
    {-1, 30, {.p = &BossFrog_AttackJump_vecOffset}},
    {0, 17, {0}},
    {0, 18, {0}},
    {90, 31, {0}},
};
const SAnimOptionDataSet Sequence_COMMON_enable_gravity_phase_next_optionDataSet = {5, Sequence_COMMON_enable_gravity_phase_next_optionData};
// Command 11 moves the camera by the frog attack's record while ATTACK06A plays; command 3 stands
// before it on the same frame.
const SAnimOptionData Sequence_COMMON_move_to_waterface_optionData[] = {
    {0, 3, {0}},
    {0, 11, {.p = fAttackFrog_CameraOffset}},
};
const SAnimOptionDataSet Sequence_COMMON_move_to_waterface_optionDataSet = {2, Sequence_COMMON_move_to_waterface_optionData};
const SAnimOptionData Sequence_COMMON_frog_optionData[] = {
    {0, 8, {0}},
};
const SAnimOptionDataSet Sequence_COMMON_frog_optionDataSet = {1, Sequence_COMMON_frog_optionData};
// Listed out of frame order: the frame 70 row comes before the frame 0 row. The last row gives
// command 31 the argument 17, where every other command 31 in these tables passes 0, so do not
// swap in one of the similar sets.
const SAnimOptionData Sequence_COMMON_camret_nextphase_optionData[] = {
    {70, 12, {50}},
    {0, 18, {0}},
    {180, 31, {17}},
};
const SAnimOptionDataSet Sequence_COMMON_camret_nextphase_optionDataSet = {3, Sequence_COMMON_camret_nextphase_optionData};
// For the looping ANIM_LDAM03 step in the middle of DAMAGE_ALL02: command 18 at once, command 31
// at frame 90.
const SAnimOptionData Sequence_COMMON_into_water_optionData[] = {
    {0, 18, {0}},
    {90, 31, {0}},
};
const SAnimOptionDataSet Sequence_COMMON_into_water_optionDataSet = {2, Sequence_COMMON_into_water_optionData};
// The swallow itself: command 20 shows the character from frame 0, and command 36 swallows that
// player at frame 20. The command 34 rows are not sorted by frame, so read the first number of
// each and not its place in the list.
const SAnimOptionData Sequence_COMMON_capture_rik_optionData[] = {
    {0, 20, {0}},
    {0, 29, {0}},
    {20, 36, {0}},
    {110, 34, {0x485201}},
    {40, 34, {0xe0901}},
    {0, 34, {0x9505800}},
    {17, 34, {0x9511700}},
};
const SAnimOptionDataSet Sequence_COMMON_capture_rik_optionDataSet = {7, Sequence_COMMON_capture_rik_optionData};
// Equal to the set above except for the row at frame 40, whose argument is 0xf1500 and not
// 0xe0901. A new time for the swallow at frame 20 has to go into both.
const SAnimOptionData Sequence_COMMON_capture_mirel_optionData[] = {
    {0, 20, {0}},
    {0, 29, {0}},
    {20, 36, {0}},
    {110, 34, {0x485201}},
    {40, 34, {0xf1500}},
    {0, 34, {0x9505800}},
    {17, 34, {0x9511700}},
};
const SAnimOptionDataSet Sequence_COMMON_capture_mirel_optionDataSet = {7, Sequence_COMMON_capture_mirel_optionData};
// The strike that follows the struggle when the sights were not broken in time. Command 22 shows
// the character again and command 37 releases the player, so this step closes what the swallow
// opened.
const SAnimOptionData Sequence_COMMON_damage_player_rik_optionData[] = {
    {0, 6, {0}},
    {0, 22, {0}},
    {0, 12, {30}},
    {0, 37, {0}},
    {30, 34, {0x485203}},
    {34, 34, {0x9511700}},
    {96, 34, {0x9521c00}},
};
const SAnimOptionDataSet Sequence_COMMON_damage_player_rik_optionDataSet = {7, Sequence_COMMON_damage_player_rik_optionData};
// Not just a copy with command 7 for command 6: it has an eighth row, command 17 at frame 0, which
// explains the different count below.
const SAnimOptionData Sequence_COMMON_damage_player_mirel_optionData[] = {
    {0, 7, {0}},
    {0, 22, {0}},
    {0, 12, {30}},
    {0, 37, {0}},
    {30, 34, {0x485203}},
    {34, 34, {0x9511700}},
    {96, 34, {0x9521c00}},
    {0, 17, {0}},
};
const SAnimOptionDataSet Sequence_COMMON_damage_player_mirel_optionDataSet = {8, Sequence_COMMON_damage_player_mirel_optionData};
// The sets for DAMAGE01 to DAMAGE07 each hold a single command 34, timed to its own animation
// between frames 45 and 50. The left and right forms of a reaction share one set, because the
// mirrored row plays the same file with the same timing.
const SAnimOptionData Sequence_COMMON_dam01_optionData[] = {
    {48, 34, {0x9511706}},
};
const SAnimOptionDataSet Sequence_COMMON_dam01_optionDataSet = {1, Sequence_COMMON_dam01_optionData};
// Takes 0x9511705, as does the set for DAMAGE07; the other five use 0x9511706.
const SAnimOptionData Sequence_COMMON_dam02_optionData[] = {
    {45, 34, {0x9511705}},
};
const SAnimOptionDataSet Sequence_COMMON_dam02_optionDataSet = {1, Sequence_COMMON_dam02_optionData};
const SAnimOptionData Sequence_COMMON_dam03_optionData[] = {
    {46, 34, {0x9511706}},
};
const SAnimOptionDataSet Sequence_COMMON_dam03_optionDataSet = {1, Sequence_COMMON_dam03_optionData};
const SAnimOptionData Sequence_COMMON_dam04_optionData[] = {
    {48, 34, {0x9511706}},
};
const SAnimOptionDataSet Sequence_COMMON_dam04_optionDataSet = {1, Sequence_COMMON_dam04_optionData};
const SAnimOptionData Sequence_COMMON_dam05_optionData[] = {
    {50, 34, {0x9511706}},
};
const SAnimOptionDataSet Sequence_COMMON_dam05_optionDataSet = {1, Sequence_COMMON_dam05_optionData};
const SAnimOptionData Sequence_COMMON_dam06_optionData[] = {
    {45, 34, {0x9511706}},
};
const SAnimOptionDataSet Sequence_COMMON_dam06_optionDataSet = {1, Sequence_COMMON_dam06_optionData};
const SAnimOptionData Sequence_COMMON_dam07_optionData[] = {
    {45, 34, {0x9511705}},
};
const SAnimOptionDataSet Sequence_COMMON_dam07_optionDataSet = {1, Sequence_COMMON_dam07_optionData};
// From here to damage10r, commands 23 to 27 push a reaction of the swallowed character over the
// struggle, one command for each frog reaction. Left and right need separate sets here, unlike the
// sets above, because the command itself differs.
const SAnimOptionData Sequence_COMMON_damage08l_optionData[] = {
    {0, 23, {0}},
};
const SAnimOptionDataSet Sequence_COMMON_damage08l_optionDataSet = {1, Sequence_COMMON_damage08l_optionData};
const SAnimOptionData Sequence_COMMON_damage08r_optionData[] = {
    {0, 24, {0}},
};
const SAnimOptionDataSet Sequence_COMMON_damage08r_optionDataSet = {1, Sequence_COMMON_damage08r_optionData};
const SAnimOptionData Sequence_COMMON_damage09_optionData[] = {
    {0, 25, {0}},
};
const SAnimOptionDataSet Sequence_COMMON_damage09_optionDataSet = {1, Sequence_COMMON_damage09_optionData};
const SAnimOptionData Sequence_COMMON_damage10l_optionData[] = {
    {0, 26, {0}},
};
const SAnimOptionDataSet Sequence_COMMON_damage10l_optionDataSet = {1, Sequence_COMMON_damage10l_optionData};
const SAnimOptionData Sequence_COMMON_damage10r_optionData[] = {
    {0, 27, {0}},
};
const SAnimOptionDataSet Sequence_COMMON_damage10r_optionDataSet = {1, Sequence_COMMON_damage10r_optionData};
// For DAMAGE_ALL01. Command 18 runs at the start and command 31 at frame 120.
const SAnimOptionData Sequence_COMMON_ldam01_wait_optionData[] = {
    {0, 18, {0}},
    {120, 31, {0}},
};
const SAnimOptionDataSet Sequence_COMMON_ldam01_wait_optionDataSet = {2, Sequence_COMMON_ldam01_wait_optionData};
// The same two rows with command 42 at frame 73 in front, for the knock-back that ends PHASE_OAR2.
// Keep the shared rows equal to those above.
const SAnimOptionData Sequence_COMMON_ldam01_waitflag_optionData[] = {
    {73, 42, {0}},
    {0, 18, {0}},
    {120, 31, {0}},
};
const SAnimOptionDataSet Sequence_COMMON_ldam01_waitflag_optionDataSet = {3, Sequence_COMMON_ldam01_waitflag_optionData};
// The way out of the swallow when the last sight breaks. Like the failed strike it carries command
// 37, so the player is released on either result; leaving it out would end the event with the
// character still swallowed.
const SAnimOptionData Sequence_COMMON_damage_ldam04_optionData[] = {
    {0, 28, {0}},
    {30, 34, {0x9521c00}},
    {30, 48, {.p = damage_ldam04_ctrlseat_param}},
    {30, 47, {.p = damage_ldam04_ctrlair_param}},
    {0, 37, {0}},
    {0, 18, {0}},
    {120, 31, {0}},
};
const SAnimOptionDataSet Sequence_COMMON_damage_ldam04_optionDataSet = {7, Sequence_COMMON_damage_ldam04_optionData};
// For the single step of DEAD. The rows are spread from frame 60 to frame 100, so shortening the
// animation could cut off the later ones.
const SAnimOptionData Sequence_COMMON_death_optionData[] = {
    {60, 43, {16}},
    {60, 44, {15}},
    {80, 47, {.p = dead01_ctrlair_param}},
    {100, 34, {0x9511708}},
};
const SAnimOptionDataSet Sequence_COMMON_death_optionDataSet = {4, Sequence_COMMON_death_optionData};

// Steps: {animation row, speed, blend (-1 default, 0 cut), option set, loop}.
const SSequenceAnim Sequence_WAIT_ON_LAND_animTbl[] = {
    {ANIM_WAIT01, 1.0f, -1, nullptr, {1}},
};
// The fields are category, priority, step count and steps. The count is written by hand, as in the
// option sets, and must equal the number of rows in the step table above it.
const SSequence Sequence_WAIT_ON_LAND = {VRB_SEQ_CATEGORY_NORMAL, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_NORMAL), 1, Sequence_WAIT_ON_LAND_animTbl};
const SSequenceAnim Sequence_WAIT_IN_WATER_animTbl[] = {
    {ANIM_WAIT02, 1.0f, -1, nullptr, {1}},
};
const SSequence Sequence_WAIT_IN_WATER = {VRB_SEQ_CATEGORY_NORMAL, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_NORMAL), 1, Sequence_WAIT_IN_WATER_animTbl};
// Also queued by hitSightFunc behind a knock-back that has no return step of its own, so it must
// work as a sequence in its own right.
const SSequenceAnim Sequence_SHOW01_animTbl[] = {
    {ANIM_SHOW01, 1.0f, -1, &Sequence_COMMON_jump_player_optionDataSet, {0}},
};
const SSequence Sequence_SHOW01 = {VRB_SEQ_CATEGORY_SHOW, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_SHOW), 1, Sequence_SHOW01_animTbl};
const SSequenceAnim Sequence_SHOW02_animTbl[] = {
    {ANIM_SHOW02, 1.0f, -1, nullptr, {0}},
};
const SSequence Sequence_SHOW02 = {VRB_SEQ_CATEGORY_SHOW, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_SHOW), 1, Sequence_SHOW02_animTbl};
// The pattern of the attacks with a sight: a wind-up played once, a loop while the sights are
// open, then the strike. When time runs out in a phase such as PHASE_BITE, beginSightTimeUpFunc
// sets m_bAdvanceNow to leave the loop. A reaction during the wind-up first moves the attack to
// step 1, so it resumes in the loop and does not wind up again.
const SSequenceAnim Sequence_ATTACK_BITEMV_C_animTbl[] = {
    {ANIM_ATTACK01A, 1.0f, -1, nullptr, {0}},
    {ANIM_ATTACK01B, 1.0f, -1, &Sequence_COMMON_sight_ok_optionDataSet, {1}},
    {ANIM_ATTACK01C, 1.0f, -1, &Sequence_COMMON_damage_player_snd_optionDataSet, {0}},
};
const SSequence Sequence_ATTACK_BITEMV_C = {VRB_SEQ_CATEGORY_ATTACK, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_ATTACK), 3, Sequence_ATTACK_BITEMV_C_animTbl};
const SSequenceAnim Sequence_ATTACK_BITEMV_L_animTbl[] = {
    {ANIM_ATTACK01A, 1.0f, -1, nullptr, {0}},
    {ANIM_ATTACK01B, 1.0f, -1, &Sequence_COMMON_sight_ok_optionDataSet, {1}},
    {ANIM_ATTACK01D, 1.0f, -1, &Sequence_COMMON_damage_player_snd_optionDataSet, {0}},
};
const SSequence Sequence_ATTACK_BITEMV_L = {VRB_SEQ_CATEGORY_ATTACK, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_ATTACK), 3, Sequence_ATTACK_BITEMV_L_animTbl};
const SSequenceAnim Sequence_ATTACK_BITEMV_R_animTbl[] = {
    {ANIM_ATTACK01A, 1.0f, -1, nullptr, {0}},
    {ANIM_ATTACK01B, 1.0f, -1, &Sequence_COMMON_sight_ok_optionDataSet, {1}},
    {ANIM_ATTACK01D_R, 1.0f, -1, &Sequence_COMMON_damage_player_snd_optionDataSet, {0}},
};
const SSequence Sequence_ATTACK_BITEMV_R = {VRB_SEQ_CATEGORY_ATTACK, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_ATTACK), 3, Sequence_ATTACK_BITEMV_R_animTbl};
// Differs from BITEMV only in the strike, ATTACK02C in place of ATTACK01C. On a time-up in
// PHASE_APPEAR, PHASE_FROG, PHASE_LAST or PHASE_END, one of BITE_C, BITE_L and BITE_R is picked at
// random.
const SSequenceAnim Sequence_ATTACK_BITE_C_animTbl[] = {
    {ANIM_ATTACK01A, 1.0f, -1, nullptr, {0}},
    {ANIM_ATTACK01B, 1.0f, -1, &Sequence_COMMON_sight_ok_optionDataSet, {1}},
    {ANIM_ATTACK02C, 1.0f, -1, &Sequence_COMMON_damage_player_snd_optionDataSet, {0}},
};
const SSequence Sequence_ATTACK_BITE_C = {VRB_SEQ_CATEGORY_ATTACK, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_ATTACK), 3, Sequence_ATTACK_BITE_C_animTbl};
const SSequenceAnim Sequence_ATTACK_BITE_L_animTbl[] = {
    {ANIM_ATTACK01A, 1.0f, -1, nullptr, {0}},
    {ANIM_ATTACK01B, 1.0f, -1, &Sequence_COMMON_sight_ok_optionDataSet, {1}},
    {ANIM_ATTACK02D, 1.0f, -1, &Sequence_COMMON_damage_player_snd_optionDataSet, {0}},
};
const SSequence Sequence_ATTACK_BITE_L = {VRB_SEQ_CATEGORY_ATTACK, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_ATTACK), 3, Sequence_ATTACK_BITE_L_animTbl};
const SSequenceAnim Sequence_ATTACK_BITE_R_animTbl[] = {
    {ANIM_ATTACK01A, 1.0f, -1, nullptr, {0}},
    {ANIM_ATTACK01B, 1.0f, -1, &Sequence_COMMON_sight_ok_optionDataSet, {1}},
    {ANIM_ATTACK02D_R, 1.0f, -1, &Sequence_COMMON_damage_player_snd_optionDataSet, {0}},
};
const SSequence Sequence_ATTACK_BITE_R = {VRB_SEQ_CATEGORY_ATTACK, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_ATTACK), 3, Sequence_ATTACK_BITE_R_animTbl};
// Starts in the loop, with no wind-up. startReaction skips the first step only when it plays once,
// so a hit here resumes in this loop and does not jump ahead to the strike.
const SSequenceAnim Sequence_ATTACK_BITE2_C_animTbl[] = {
    {ANIM_ATTACK01B, 1.0f, -1, &Sequence_COMMON_ssp_sight_ok_optionDataSet, {1}},
    {ANIM_ATTACK02C, 1.0f, -1, &Sequence_COMMON_damage_player_snd_optionDataSet, {0}},
};
const SSequence Sequence_ATTACK_BITE2_C = {VRB_SEQ_CATEGORY_ATTACK, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_ATTACK), 2, Sequence_ATTACK_BITE2_C_animTbl};
const SSequenceAnim Sequence_ATTACK_BITE2_L_animTbl[] = {
    {ANIM_ATTACK01B, 1.0f, -1, &Sequence_COMMON_ssp_sight_ok_optionDataSet, {1}},
    {ANIM_ATTACK02D, 1.0f, -1, &Sequence_COMMON_damage_player_optionDataSet, {0}},
};
const SSequence Sequence_ATTACK_BITE2_L = {VRB_SEQ_CATEGORY_ATTACK, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_ATTACK), 2, Sequence_ATTACK_BITE2_L_animTbl};
const SSequenceAnim Sequence_ATTACK_BITE2_R_animTbl[] = {
    {ANIM_ATTACK01B, 1.0f, -1, &Sequence_COMMON_ssp_sight_ok_optionDataSet, {1}},
    {ANIM_ATTACK02D_R, 1.0f, -1, &Sequence_COMMON_damage_player_optionDataSet, {0}},
};
const SSequence Sequence_ATTACK_BITE2_R = {VRB_SEQ_CATEGORY_ATTACK, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_ATTACK), 2, Sequence_ATTACK_BITE2_R_animTbl};
// Same three-step pattern with the tongue. The C, L and R forms share the wind-up and the loop and
// part only at the strike, where the animation and the option set must be changed together.
const SSequenceAnim Sequence_ATTACK_TONGUE_C_animTbl[] = {
    {ANIM_ATTACK03A, 1.0f, -1, &Sequence_COMMON_attack03a_optionDataSet, {0}},
    {ANIM_ATTACK03B, 1.0f, -1, &Sequence_COMMON_sight_ok_optionDataSet, {1}},
    {ANIM_ATTACK03C, 1.0f, -1, &Sequence_COMMON_damage_player_nouse_diffmat_optionDataSet, {0}},
};
const SSequence Sequence_ATTACK_TONGUE_C = {VRB_SEQ_CATEGORY_ATTACK, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_ATTACK), 3, Sequence_ATTACK_TONGUE_C_animTbl};
const SSequenceAnim Sequence_ATTACK_TONGUE_L_animTbl[] = {
    {ANIM_ATTACK03A, 1.0f, -1, &Sequence_COMMON_attack03a_optionDataSet, {0}},
    {ANIM_ATTACK03B, 1.0f, -1, &Sequence_COMMON_sight_ok_optionDataSet, {1}},
    {ANIM_ATTACK03D, 1.0f, -1, &Sequence_COMMON_damage_player_nouse_diffmat_l_optionDataSet, {0}},
};
const SSequence Sequence_ATTACK_TONGUE_L = {VRB_SEQ_CATEGORY_ATTACK, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_ATTACK), 3, Sequence_ATTACK_TONGUE_L_animTbl};
const SSequenceAnim Sequence_ATTACK_TONGUE_R_animTbl[] = {
    {ANIM_ATTACK03A, 1.0f, -1, &Sequence_COMMON_attack03a_optionDataSet, {0}},
    {ANIM_ATTACK03B, 1.0f, -1, &Sequence_COMMON_sight_ok_optionDataSet, {1}},
    {ANIM_ATTACK03D_R, 1.0f, -1, &Sequence_COMMON_damage_player_nouse_diffmat_r_optionDataSet, {0}},
};
const SSequence Sequence_ATTACK_TONGUE_R = {VRB_SEQ_CATEGORY_ATTACK, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_ATTACK), 3, Sequence_ATTACK_TONGUE_R_animTbl};
// The three _S forms have identical steps, all ending in ATTACK03C_NT. They stay separate because
// each has its own slot in the sequence and name tables; a change to one normally belongs in all
// three.
const SSequenceAnim Sequence_ATTACK_TONGUE_C_S_animTbl[] = {
    {ANIM_ATTACK03A, 1.0f, -1, &Sequence_COMMON_attack03a_optionDataSet, {0}},
    {ANIM_ATTACK03B, 1.0f, -1, &Sequence_COMMON_sight_ok_optionDataSet, {1}},
    {ANIM_ATTACK03C_NT, 1.0f, -1, &Sequence_COMMON_tongue_optionDataSet, {0}},
};
const SSequence Sequence_ATTACK_TONGUE_C_S = {VRB_SEQ_CATEGORY_ATTACK, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_ATTACK), 3, Sequence_ATTACK_TONGUE_C_S_animTbl};
const SSequenceAnim Sequence_ATTACK_TONGUE_L_S_animTbl[] = {
    {ANIM_ATTACK03A, 1.0f, -1, &Sequence_COMMON_attack03a_optionDataSet, {0}},
    {ANIM_ATTACK03B, 1.0f, -1, &Sequence_COMMON_sight_ok_optionDataSet, {1}},
    {ANIM_ATTACK03C_NT, 1.0f, -1, &Sequence_COMMON_tongue_optionDataSet, {0}},
};
const SSequence Sequence_ATTACK_TONGUE_L_S = {VRB_SEQ_CATEGORY_ATTACK, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_ATTACK), 3, Sequence_ATTACK_TONGUE_L_S_animTbl};
const SSequenceAnim Sequence_ATTACK_TONGUE_R_S_animTbl[] = {
    {ANIM_ATTACK03A, 1.0f, -1, &Sequence_COMMON_attack03a_optionDataSet, {0}},
    {ANIM_ATTACK03B, 1.0f, -1, &Sequence_COMMON_sight_ok_optionDataSet, {1}},
    {ANIM_ATTACK03C_NT, 1.0f, -1, &Sequence_COMMON_tongue_optionDataSet, {0}},
};
const SSequence Sequence_ATTACK_TONGUE_R_S = {VRB_SEQ_CATEGORY_ATTACK, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_ATTACK), 3, Sequence_ATTACK_TONGUE_R_S_animTbl};
// The first two steps play the same animation, first at speed 0, which holds the opening pose,
// then at full speed. If the sights time out, the loop gives way to the strike, ATTACK04D and the
// return. If the last one breaks in PHASE_JUMP, DAMAGE_ALL02 replaces the whole sequence. Other
// hits in that phase start no reaction, so they do not interrupt these steps.
const SSequenceAnim Sequence_ATTACK_JUMP_animTbl[] = {
    {ANIM_ATTACK04A, 0.0f, -1, &Sequence_COMMON_jump_on_player_begin_wait_optionDataSet, {0}},
    {ANIM_ATTACK04A, 1.0f, -1, &Sequence_COMMON_jump_on_player_begin_optionDataSet, {0}},
    {ANIM_ATTACK04B, 1.0f, -1, &Sequence_COMMON_sight_ok_jump_cont_optionDataSet, {1}},
    {ANIM_ATTACK04C, 1.0f, -1, &Sequence_COMMON_damage_player_with_sound_optionDataSet, {0}},
    {ANIM_ATTACK04D, 1.0f, -1, &Sequence_COMMON_enable_gravity_phase_next_optionDataSet, {0}},
    {ANIM_SHOW01, 1.0f, -1, &Sequence_COMMON_jump_player_check_keepphase_optionDataSet, {0}},
};
const SSequence Sequence_ATTACK_JUMP = {VRB_SEQ_CATEGORY_ATTACK, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_ATTACK), 6, Sequence_ATTACK_JUMP_animTbl};
// Four steps, not three: the swallow stands between wind-up and loop. A reaction during the
// wind-up therefore resumes at the swallow, which still runs its commands before the struggle
// begins. The loop runs at 0.7, the speed of the character's own struggle row further down; change
// both to keep the two motions matched.
const SSequenceAnim Sequence_ATTACK_BOTH_RIK_animTbl[] = {
    {ANIM_ATTACK03A, 1.0f, -1, &Sequence_COMMON_camoffset_2p_optionDataSet, {0}},
    {ANIM_ATTACK05C, 1.0f, -1, &Sequence_COMMON_capture_rik_optionDataSet, {0}},
    {ANIM_ATTACK05D, 0.7f, -1, &Sequence_COMMON_sight_ok_capture_loop_rik_optionDataSet, {1}},
    {ANIM_ATTACK05E, 1.0f, -1, &Sequence_COMMON_damage_player_rik_optionDataSet, {0}},
};
const SSequence Sequence_ATTACK_BOTH_RIK = {VRB_SEQ_CATEGORY_ATTACK, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_ATTACK), 4, Sequence_ATTACK_BOTH_RIK_animTbl};
// The mirrored twin: each animation is the _R row of the one above, and the sets are those of the
// other character, except the shared wind-up set.
const SSequenceAnim Sequence_ATTACK_BOTH_MIREL_animTbl[] = {
    {ANIM_ATTACK03A_R, 1.0f, -1, &Sequence_COMMON_camoffset_2p_optionDataSet, {0}},
    {ANIM_ATTACK05C_R, 1.0f, -1, &Sequence_COMMON_capture_mirel_optionDataSet, {0}},
    {ANIM_ATTACK05D_R, 0.7f, -1, &Sequence_COMMON_sight_ok_capture_loop_mirel_optionDataSet, {1}},
    {ANIM_ATTACK05E_R, 1.0f, -1, &Sequence_COMMON_damage_player_mirel_optionDataSet, {0}},
};
const SSequence Sequence_ATTACK_BOTH_MIREL = {VRB_SEQ_CATEGORY_ATTACK, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_ATTACK), 4, Sequence_ATTACK_BOTH_MIREL_animTbl};
// The only attack that cuts in with blend 0. Its last two steps both loop, so neither ends by
// reaching its last frame. The camera offset of the first step has its counterpart in the command
// 12 row of the last.
const SSequenceAnim Sequence_ATTACK_FROG_animTbl[] = {
    {ANIM_ATTACK06A, 1.0f, 0, &Sequence_COMMON_move_to_waterface_optionDataSet, {0}},
    {ANIM_ATTACK06B, 1.0f, -1, &Sequence_COMMON_frog_optionDataSet, {1}},
    {ANIM_ATTACK06C, 1.0f, -1, &Sequence_COMMON_camret_nextphase_optionDataSet, {1}},
};
const SSequence Sequence_ATTACK_FROG = {VRB_SEQ_CATEGORY_ATTACK, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_ATTACK), 3, Sequence_ATTACK_FROG_animTbl};
// Plays the animations of TONGUE_C with three other option sets, so what sets this attack apart
// lies in the commands and not in the motion.
const SSequenceAnim Sequence_ATTACK_LAST_animTbl[] = {
    {ANIM_ATTACK03A, 1.0f, -1, &Sequence_COMMON_gasbombe_in_optionDataSet, {0}},
    {ANIM_ATTACK03B, 1.0f, -1, &Sequence_COMMON_wait_sighttimeup_optionDataSet, {1}},
    {ANIM_ATTACK03C, 1.0f, -1, &Sequence_COMMON_damage_player_nouse_diffmat_bombe_optionDataSet, {0}},
};
const SSequence Sequence_ATTACK_LAST = {VRB_SEQ_CATEGORY_ATTACK, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_ATTACK), 3, Sequence_ATTACK_LAST_animTbl};
// All reactions cut in with blend 0, so a hit shows at once. Their DAMAGE category matters as
// well: startReaction saves the running sequence only when it is not a damage one, so quick hits
// do not stack reactions and the attack below is still the one resumed.
const SSequenceAnim Sequence_DAMAGE01_L_animTbl[] = {
    {ANIM_DAM01, 1.0f, 0, &Sequence_COMMON_dam01_optionDataSet, {0}},
};
const SSequence Sequence_DAMAGE01_L = {VRB_SEQ_CATEGORY_DAMAGE, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_DAMAGE), 1, Sequence_DAMAGE01_L_animTbl};
const SSequenceAnim Sequence_DAMAGE01_R_animTbl[] = {
    {ANIM_DAM01_R, 1.0f, 0, &Sequence_COMMON_dam01_optionDataSet, {0}},
};
const SSequence Sequence_DAMAGE01_R = {VRB_SEQ_CATEGORY_DAMAGE, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_DAMAGE), 1, Sequence_DAMAGE01_R_animTbl};
// Has no left and right form. It serves hits on neither head nor limb in the phases without their
// own reaction row, and it is also the fall that ends PHASE_OAR.
const SSequenceAnim Sequence_DAMAGE02_animTbl[] = {
    {ANIM_DAM02, 1.0f, 0, &Sequence_COMMON_dam02_optionDataSet, {0}},
};
const SSequence Sequence_DAMAGE02 = {VRB_SEQ_CATEGORY_DAMAGE, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_DAMAGE), 1, Sequence_DAMAGE02_animTbl};
const SSequenceAnim Sequence_DAMAGE03_L_animTbl[] = {
    {ANIM_DAM03, 1.0f, 0, &Sequence_COMMON_dam03_optionDataSet, {0}},
};
const SSequence Sequence_DAMAGE03_L = {VRB_SEQ_CATEGORY_DAMAGE, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_DAMAGE), 1, Sequence_DAMAGE03_L_animTbl};
const SSequenceAnim Sequence_DAMAGE03_R_animTbl[] = {
    {ANIM_DAM03_R, 1.0f, 0, &Sequence_COMMON_dam03_optionDataSet, {0}},
};
const SSequence Sequence_DAMAGE03_R = {VRB_SEQ_CATEGORY_DAMAGE, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_DAMAGE), 1, Sequence_DAMAGE03_R_animTbl};
// DAMAGE04 to DAMAGE06 answer hits in the two tongue phases: 04 for the head, 05 for other joints,
// 06 for the limbs.
const SSequenceAnim Sequence_DAMAGE04_L_animTbl[] = {
    {ANIM_DAM04, 1.0f, 0, &Sequence_COMMON_dam04_optionDataSet, {0}},
};
const SSequence Sequence_DAMAGE04_L = {VRB_SEQ_CATEGORY_DAMAGE, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_DAMAGE), 1, Sequence_DAMAGE04_L_animTbl};
const SSequenceAnim Sequence_DAMAGE04_R_animTbl[] = {
    {ANIM_DAM04_R, 1.0f, 0, &Sequence_COMMON_dam04_optionDataSet, {0}},
};
const SSequence Sequence_DAMAGE04_R = {VRB_SEQ_CATEGORY_DAMAGE, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_DAMAGE), 1, Sequence_DAMAGE04_R_animTbl};
// Chosen by the frame count and not by the side of the shot: an odd count such as 7 gives _L, an
// even one such as 8 gives _R.
const SSequenceAnim Sequence_DAMAGE05_L_animTbl[] = {
    {ANIM_DAM05, 1.0f, 0, &Sequence_COMMON_dam05_optionDataSet, {0}},
};
const SSequence Sequence_DAMAGE05_L = {VRB_SEQ_CATEGORY_DAMAGE, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_DAMAGE), 1, Sequence_DAMAGE05_L_animTbl};
const SSequenceAnim Sequence_DAMAGE05_R_animTbl[] = {
    {ANIM_DAM05_R, 1.0f, 0, &Sequence_COMMON_dam05_optionDataSet, {0}},
};
const SSequence Sequence_DAMAGE05_R = {VRB_SEQ_CATEGORY_DAMAGE, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_DAMAGE), 1, Sequence_DAMAGE05_R_animTbl};
const SSequenceAnim Sequence_DAMAGE06_L_animTbl[] = {
    {ANIM_DAM06, 1.0f, 0, &Sequence_COMMON_dam06_optionDataSet, {0}},
};
const SSequence Sequence_DAMAGE06_L = {VRB_SEQ_CATEGORY_DAMAGE, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_DAMAGE), 1, Sequence_DAMAGE06_L_animTbl};
const SSequenceAnim Sequence_DAMAGE06_R_animTbl[] = {
    {ANIM_DAM06_R, 1.0f, 0, &Sequence_COMMON_dam06_optionDataSet, {0}},
};
const SSequence Sequence_DAMAGE06_R = {VRB_SEQ_CATEGORY_DAMAGE, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_DAMAGE), 1, Sequence_DAMAGE06_R_animTbl};
const SSequenceAnim Sequence_DAMAGE07_animTbl[] = {
    {ANIM_DAM07, 1.0f, 0, &Sequence_COMMON_dam07_optionDataSet, {0}},
};
const SSequence Sequence_DAMAGE07 = {VRB_SEQ_CATEGORY_DAMAGE, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_DAMAGE), 1, Sequence_DAMAGE07_animTbl};
// DAMAGE08 to DAMAGE10 answer hits in PHASE_2P: 08 for the head, 09 for other joints, 10 for the
// limbs. Each also moves the swallowed character through its option set.
const SSequenceAnim Sequence_DAMAGE08_L_animTbl[] = {
    {ANIM_DAM08, 1.0f, 0, &Sequence_COMMON_damage08l_optionDataSet, {0}},
};
const SSequence Sequence_DAMAGE08_L = {VRB_SEQ_CATEGORY_DAMAGE, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_DAMAGE), 1, Sequence_DAMAGE08_L_animTbl};
const SSequenceAnim Sequence_DAMAGE08_R_animTbl[] = {
    {ANIM_DAM08_R, 1.0f, 0, &Sequence_COMMON_damage08r_optionDataSet, {0}},
};
const SSequence Sequence_DAMAGE08_R = {VRB_SEQ_CATEGORY_DAMAGE, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_DAMAGE), 1, Sequence_DAMAGE08_R_animTbl};
const SSequenceAnim Sequence_DAMAGE09_animTbl[] = {
    {ANIM_DAM09, 1.0f, 0, &Sequence_COMMON_damage09_optionDataSet, {0}},
};
const SSequence Sequence_DAMAGE09 = {VRB_SEQ_CATEGORY_DAMAGE, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_DAMAGE), 1, Sequence_DAMAGE09_animTbl};
const SSequenceAnim Sequence_DAMAGE10_L_animTbl[] = {
    {ANIM_DAM10, 1.0f, 0, &Sequence_COMMON_damage10l_optionDataSet, {0}},
};
const SSequence Sequence_DAMAGE10_L = {VRB_SEQ_CATEGORY_DAMAGE, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_DAMAGE), 1, Sequence_DAMAGE10_L_animTbl};
const SSequenceAnim Sequence_DAMAGE10_R_animTbl[] = {
    {ANIM_DAM10_R, 1.0f, 0, &Sequence_COMMON_damage10r_optionDataSet, {0}},
};
const SSequence Sequence_DAMAGE10_R = {VRB_SEQ_CATEGORY_DAMAGE, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_DAMAGE), 1, Sequence_DAMAGE10_R_animTbl};
// For hits on other joints in the two oar phases. The table entry is the same for both sides, so
// one form is enough.
const SSequenceAnim Sequence_DAMAGE11_animTbl[] = {
    {ANIM_DAM11, 1.0f, 0, nullptr, {0}},
};
const SSequence Sequence_DAMAGE11 = {VRB_SEQ_CATEGORY_DAMAGE, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_DAMAGE), 1, Sequence_DAMAGE11_animTbl};
// In the oar phases this serves head and limb hits that break a sight, and also the flinch when
// the sight survives. It has no option set, so it runs no commands.
const SSequenceAnim Sequence_DAMAGE12_L_animTbl[] = {
    {ANIM_DAM12, 1.0f, 0, nullptr, {0}},
};
const SSequence Sequence_DAMAGE12_L = {VRB_SEQ_CATEGORY_DAMAGE, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_DAMAGE), 1, Sequence_DAMAGE12_L_animTbl};
const SSequenceAnim Sequence_DAMAGE12_R_animTbl[] = {
    {ANIM_DAM12_R, 1.0f, 0, nullptr, {0}},
};
const SSequence Sequence_DAMAGE12_R = {VRB_SEQ_CATEGORY_DAMAGE, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_DAMAGE), 1, Sequence_DAMAGE12_R_animTbl};
// Has no return step: hitSightFunc queues SHOW01 behind it and turns gravity on. In the tongue and
// bite phases it is used only from the second event success on; an earlier success plays an
// ordinary reaction.
const SSequenceAnim Sequence_DAMAGE_ALL01_animTbl[] = {
    {ANIM_LDAM01, 1.0f, 0, &Sequence_COMMON_ldam01_wait_optionDataSet, {0}},
};
const SSequence Sequence_DAMAGE_ALL01 = {VRB_SEQ_CATEGORY_DAMAGE, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_DAMAGE), 1, Sequence_DAMAGE_ALL01_animTbl};
// The same animation as DAMAGE_ALL01, for PHASE_OAR2. SHOW01 is queued behind it as well, and only
// the option set differs.
const SSequenceAnim Sequence_DAMAGE_ALL01_WAIT_animTbl[] = {
    {ANIM_LDAM01, 1.0f, 0, &Sequence_COMMON_ldam01_waitflag_optionDataSet, {0}},
};
const SSequence Sequence_DAMAGE_ALL01_WAIT = {VRB_SEQ_CATEGORY_DAMAGE, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_DAMAGE), 1, Sequence_DAMAGE_ALL01_WAIT_animTbl};
// Brings its own return as the third step, since hitSightFunc queues nothing in PHASE_JUMP.
// Gravity is left to the set of the first step for the same reason. The middle step loops and does
// not end by reaching its last frame.
const SSequenceAnim Sequence_DAMAGE_ALL02_animTbl[] = {
    {ANIM_LDAM02, 1.0f, 0, &Sequence_COMMON_enable_gravity_optionDataSet, {0}},
    {ANIM_LDAM03, 1.0f, 0, &Sequence_COMMON_into_water_optionDataSet, {1}},
    {ANIM_SHOW01, 1.0f, -1, &Sequence_COMMON_jump_player_camret_check_keepphase_optionDataSet, {0}},
};
const SSequence Sequence_DAMAGE_ALL02 = {VRB_SEQ_CATEGORY_DAMAGE, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_DAMAGE), 3, Sequence_DAMAGE_ALL02_animTbl};
// Also carries its own return, because PHASE_2P queues no SHOW01. Without the second step the
// sequence would stop after the knock-back.
const SSequenceAnim Sequence_DAMAGE_ALL04_animTbl[] = {
    {ANIM_LDAM04, 1.0f, 0, &Sequence_COMMON_damage_ldam04_optionDataSet, {0}},
    {ANIM_SHOW01, 1.0f, -1, &Sequence_COMMON_jump_player_optionDataSet, {0}},
};
const SSequence Sequence_DAMAGE_ALL04 = {VRB_SEQ_CATEGORY_DAMAGE, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_DAMAGE), 2, Sequence_DAMAGE_ALL04_animTbl};
// Requested by beginDeathFunc. Its single step plays once and nothing follows it in the table.
const SSequenceAnim Sequence_DEAD_animTbl[] = {
    {ANIM_DEAD01, 1.0f, 0, &Sequence_COMMON_death_optionDataSet, {0}},
};
const SSequence Sequence_DEAD = {VRB_SEQ_CATEGORY_DEATH, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_DEATH), 1, Sequence_DEAD_animTbl};

// Indexed by the SEQ_ numbers, so the order is part of the contract and the size check cannot
// catch two swapped rows. BITE_C, BITE_L and BITE_R must stay next to each other in this order:
// the random bite adds 0, 1 or 2 to SEQ_ATTACK_BITE_C, so here it picks row 7, 8 or 9.
const SSequence* const Sequence_BossFrog[Sequence_BossFrog_Size] = {
    &Sequence_WAIT_ON_LAND,
    &Sequence_WAIT_IN_WATER,
    &Sequence_SHOW01,
    &Sequence_SHOW02,
    &Sequence_ATTACK_BITEMV_C,
    &Sequence_ATTACK_BITEMV_L,
    &Sequence_ATTACK_BITEMV_R,
    &Sequence_ATTACK_BITE_C,
    &Sequence_ATTACK_BITE_L,
    &Sequence_ATTACK_BITE_R,
    &Sequence_ATTACK_BITE2_C,
    &Sequence_ATTACK_BITE2_L,
    &Sequence_ATTACK_BITE2_R,
    &Sequence_ATTACK_TONGUE_C,
    &Sequence_ATTACK_TONGUE_L,
    &Sequence_ATTACK_TONGUE_R,
    &Sequence_ATTACK_TONGUE_C_S,
    &Sequence_ATTACK_TONGUE_L_S,
    &Sequence_ATTACK_TONGUE_R_S,
    &Sequence_ATTACK_JUMP,
    &Sequence_ATTACK_BOTH_RIK,
    &Sequence_ATTACK_BOTH_MIREL,
    &Sequence_ATTACK_FROG,
    &Sequence_ATTACK_LAST,
    &Sequence_DAMAGE01_L,
    &Sequence_DAMAGE01_R,
    &Sequence_DAMAGE02,
    &Sequence_DAMAGE03_L,
    &Sequence_DAMAGE03_R,
    &Sequence_DAMAGE04_L,
    &Sequence_DAMAGE04_R,
    &Sequence_DAMAGE05_L,
    &Sequence_DAMAGE05_R,
    &Sequence_DAMAGE06_L,
    &Sequence_DAMAGE06_R,
    &Sequence_DAMAGE07,
    &Sequence_DAMAGE08_L,
    &Sequence_DAMAGE08_R,
    &Sequence_DAMAGE09,
    &Sequence_DAMAGE10_L,
    &Sequence_DAMAGE10_R,
    &Sequence_DAMAGE11,
    &Sequence_DAMAGE12_L,
    &Sequence_DAMAGE12_R,
    &Sequence_DAMAGE_ALL01,
    &Sequence_DAMAGE_ALL01_WAIT,
    &Sequence_DAMAGE_ALL02,
    &Sequence_DAMAGE_ALL04,
    &Sequence_DEAD,
};
// Must keep the order of Sequence_BossFrog, as init hands both to the same module; a row added to
// one table needs its name at the same index here.
const char* Sequence_BossFrog_NameTbl[Sequence_BossFrog_Size] = {
    "WAIT_ON_LAND",
    "WAIT_IN_WATER",
    "SHOW01",
    "SHOW02",
    "ATTACK_BITEMV_C",
    "ATTACK_BITEMV_L",
    "ATTACK_BITEMV_R",
    "ATTACK_BITE_C",
    "ATTACK_BITE_L",
    "ATTACK_BITE_R",
    "ATTACK_BITE2_C",
    "ATTACK_BITE2_L",
    "ATTACK_BITE2_R",
    "ATTACK_TONGUE_C",
    "ATTACK_TONGUE_L",
    "ATTACK_TONGUE_R",
    "ATTACK_TONGUE_C_S",
    "ATTACK_TONGUE_L_S",
    "ATTACK_TONGUE_R_S",
    "ATTACK_JUMP",
    "ATTACK_BOTH_RIK",
    "ATTACK_BOTH_MIREL",
    "ATTACK_FROG",
    "ATTACK_LAST",
    "DAMAGE01_L",
    "DAMAGE01_R",
    "DAMAGE02",
    "DAMAGE03_L",
    "DAMAGE03_R",
    "DAMAGE04_L",
    "DAMAGE04_R",
    "DAMAGE05_L",
    "DAMAGE05_R",
    "DAMAGE06_L",
    "DAMAGE06_R",
    "DAMAGE07",
    "DAMAGE08_L",
    "DAMAGE08_R",
    "DAMAGE09",
    "DAMAGE10_L",
    "DAMAGE10_R",
    "DAMAGE11",
    "DAMAGE12_L",
    "DAMAGE12_R",
    "DAMAGE_ALL01",
    "DAMAGE_ALL01_WAIT",
    "DAMAGE_ALL02",
    "DAMAGE_ALL04",
    "DEAD",
};

// The swallowed characters' motions: {file, mirrored}. The second
// character's rows mostly play her motions mirrored.
const VRBEnemyAnimationTable BossFrog_Anim_Rik[kKidnapRowNum] = {
    {"kw_rik_frog01a.ixo", {0}}, {"kw_rik_frog01b.ixo", {0}}, {"kw_rik_frog01c.ixo", {0}},
    {"kw_rik_frog02a.ixo", {0}}, {"kw_rik_frog02a.ixo", {1}}, {"kw_rik_frog02b.ixo", {0}},
    {"kw_rik_frog02c.ixo", {0}}, {"kw_rik_frog02c.ixo", {1}}, {"kw_rik_frog03.ixo", {0}},
};
// The rows must stand for the same motions as in the first character's table, because both are
// driven by the same row numbers. Rows 3 and 4, and 6 and 7, are a file and its mirror, with the
// same flags for both characters; the other five are mirrored here and plain there.
const VRBEnemyAnimationTable BossFrog_Anim_Mirel[kKidnapRowNum] = {
    {"kw_mire_frog01a.ixo", {1}}, {"kw_mire_frog01b.ixo", {1}}, {"kw_mire_frog01c.ixo", {1}},
    {"kw_mire_frog02a.ixo", {0}}, {"kw_mire_frog02a.ixo", {1}}, {"kw_mire_frog02b.ixo", {1}},
    {"kw_mire_frog02c.ixo", {0}}, {"kw_mire_frog02c.ixo", {1}}, {"kw_mire_frog03.ixo", {1}},
};
// {animation, speed, mode 1 once / 2 loop, chain}: the swallow runs on into
// the struggle loop; every other row plays once and ends.
#define VRB_FROG_KIDNAP_ROWS                                                                   \
  {{0, 1.0f, 1, 1}, {1, 0.7f, 2, 0}, {2, 1.0f, 1, 0}, {3, 1.0f, 1, 0}, {4, 1.0f, 1, 0}, \
   {5, 1.0f, 1, 0}, {6, 1.0f, 1, 0}, {7, 1.0f, 1, 0}, {8, 1.0f, 1, 0}}
// The first number of each entry is the row in this character's motion table, so entry 1 loops
// frog01b at 0.7, the speed of the frog's ATTACK05D step. Only entry 0 has the chain set, which
// leads from the swallow into that loop.
const VRBSOModule::SSimpleAnimationTable BossFrog_AnimTable_Rik[kKidnapRowNum] = VRB_FROG_KIDNAP_ROWS;
// Built from the same macro, so both characters get equal speeds and modes. A timing meant for one
// of them needs its rows written out here.
const VRBSOModule::SSimpleAnimationTable BossFrog_AnimTable_Mirel[kKidnapRowNum] = VRB_FROG_KIDNAP_ROWS;
#undef VRB_FROG_KIDNAP_ROWS

}  // namespace frogboss
