// How the plant boss reads and drives its parts, given only a part's enemy
// pointer. Every function first checks the pointer and its exact part
// class: a null part or one of another kind gives false (or 0) and changes
// nothing; no message is printed. get_child_pos_for_seed and
// get_child_pelvis_arm_a still reset their output (zero, identity) first.
//
//   __child_status s = {0, 0, 0};
//   if (get_child_status_arm_a(part, &s) && s.state == -1) ...  // asleep
//   set_wakeup_child_arm_a(part, 2);                            // woken in mode 2
//
// The arms report their sight request in sight_on; the flowers leave the
// caller's value there. Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"

class VRBEnemyBase;
struct __child_status;

// state (-1 asleep), has_sight, and for the arms sight_on; false for a
// null status too.
bool get_child_status_arm_a(VRBEnemyBase* part, __child_status* status);
bool get_child_status_arm_b(VRBEnemyBase* part, __child_status* status);
bool get_child_status_flower_l(VRBEnemyBase* part, __child_status* status);
bool get_child_status_flower_s(VRBEnemyBase* part, __child_status* status);

// False when on and time equal the current request and time; else the
// request = on and, for a time of 0 or more, the sight time = time; true.
bool set_child_sight_arm_a(VRBEnemyBase* part, int time, bool on);
bool set_child_sight_arm_b(VRBEnemyBase* part, int time, bool on);
// False when on equals the current request; else request = on, true.
bool set_child_sight_flower_l(VRBEnemyBase* part, bool on);
bool set_child_sight_flower_s(VRBEnemyBase* part, bool on);
// A time of 0 or more becomes the sight time (the large flowers': the
// class-wide TEnemyPlantFlowerL::sight_time); true for the kind.
bool set_child_sight_time_arm_a(VRBEnemyBase* part, int time);
bool set_child_sight_time_flower_l(VRBEnemyBase* part, int time);
bool debug_set_child_sight_arm_a(VRBEnemyBase* part, int time);
bool debug_set_child_sight_arm_b(VRBEnemyBase* part, int time);

// The active flag (false for a wrong kind).
bool get_child_active_arm_a(VRBEnemyBase* part);
bool get_child_active_arm_b(VRBEnemyBase* part);
bool get_child_active_flower_l(VRBEnemyBase* part);
bool get_child_active_flower_s(VRBEnemyBase* part);

// The arms: reinit in the mode even when awake (arm B stores the attack
// variant first); a sleeping arm is woken and its collision relinked, true;
// an awake one gives false. The flowers: type 3 re-initialises without
// waking, false; another type wakes a sleeping flower and re-initialises
// it, true; an awake flower is left alone, false.
bool set_wakeup_child_arm_a(VRBEnemyBase* part, int type);
bool set_wakeup_child_arm_b(VRBEnemyBase* part, int type, int attack, int subtype);
bool set_wakeup_child_flower_l(VRBEnemyBase* part, int type);
bool set_wakeup_child_flower_s(VRBEnemyBase* part, int type);

// Awake: the one-frame next request (the argument is not read) or the
// action request, true; sleeping: false, nothing set.
bool set_next_child_arm_a(VRBEnemyBase* part, int unused);
bool set_next_child_flower_l(VRBEnemyBase* part, int unused);
bool set_next_child_flower_s(VRBEnemyBase* part, int unused);
bool set_action_child_flower_l(VRBEnemyBase* part, int action);
bool set_action_child_flower_s(VRBEnemyBase* part, int action);

// The life module's maximum and current life = life (the sights take it).
bool set_max_life_for_sight_arm_a(VRBEnemyBase* part, float life);
bool set_max_life_for_sight_arm_b(VRBEnemyBase* part, float life);
bool set_max_life_for_sight_flower_l(VRBEnemyBase* part, float life);

// Arm A awake: the tip "j_syokusyututa_a1" applied to (6, 0, 0), true;
// else (0, 0, 0) and false (also when the model has no such joint).
bool get_child_pos_for_seed(VRBEnemyBase* part, ov::_sSerial::_sVector3d& pos);
// Arm A awake: the world matrix of "j_pelvis", true; else identity, false.
bool get_child_pelvis_arm_a(VRBEnemyBase* part, ov::_sSerial::_sMatrix34& m);
// Arm B: m becomes its placement matrix; true.
bool set_child_offset_matrix_arm_b(VRBEnemyBase* part, ov::_sSerial::_sMatrix34& m);

// The part's debug_get_sight_pos (arm A: the first sight of its row that
// answers; arm B and the large flower: sight 0).
bool debug_get_child_sight_pos_arm_a(VRBEnemyBase* part, ov::_sSerial::_sVector3d& pos);
bool debug_get_child_sight_pos_arm_b(VRBEnemyBase* part, ov::_sSerial::_sVector3d& pos);
bool debug_get_child_sight_pos_flower_l(VRBEnemyBase* part, ov::_sSerial::_sVector3d& pos);
