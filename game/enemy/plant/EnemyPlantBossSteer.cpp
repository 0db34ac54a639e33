// The plant boss's steering of its parts: which to wake and when, which
// get a sight and how many at a time, and whether they have reached a
// state as a group. Everything goes through the parts' free functions
// (EnemyPlantChild.h) and the registries' status records.
#include "engine/math/Random.h"
#include "game/enemy/plant/EnemyPlant.h"
#include "game/enemy/plant/EnemyPlantChild.h"

using ov::_sSerial::_sMatrix34;

namespace plant_steer {

// The arm-A pairs that share sights in the pair mode, in turn.
constexpr int group_normal_c[3][2] = {{0, 1}, {3, 4}, {2, 5}};

// The arm-B slots each later ground sub-stage serves in order.
constexpr int SightData_ArmB_2a[] = {1, 2, 3, 4};
constexpr int SightData_ArmB_2b[] = {3, 4, 5, 6};
constexpr int SightData_ArmB_3[] = {1, 2, 5, 6};
constexpr int SightData_ArmB_4[] = {1, 2, 3, 4, 5, 6, 7, 0};
struct ArmBList {
  // The lists differ in length, so each pointer travels with its own count. The count is typed by
  // hand in the table below and has to follow any change to an array, or a loop would stop short
  // or read past its end.
  const int* slots;
  int count;
};
// armBListEntry() supplies the index, so the order of these entries and the numbers it returns
// must change together.
constexpr ArmBList sight_table_arm_b[4] = {
    {SightData_ArmB_2a, 4}, {SightData_ArmB_2b, 4}, {SightData_ArmB_3, 4}, {SightData_ArmB_4, 8}};

// A group check: every existing part in one of the accepted states, and
// how often the counted state occurs (none: kNone).
constexpr int kNone = -99;
// A rule with fewer than three states leaves the rest of accepted at zero. acceptedCount keeps
// those fillers out of the comparison, otherwise state 0 would pass by accident.
struct StatusRule {
  int accepted[3];
  int acceptedCount;  // 0: no condition
  int counted;
};
constexpr StatusRule kArmARules[7] = {
    {{1, -1}, 2, 1},     // 0 idle or asleep, idle counted
    {{1, -1, 4}, 3, kNone},  // 1 idle, asleep or dead
    {{-1, 4}, 2, kNone},     // 2 asleep or dead
    {{6}, 1, 6},             // 3 in the ground loop, counted
    {{7}, 1, kNone},         // 4 after the ground attack
    {{11}, 1, kNone},        // 5 released after the struggle
    {{13, -1}, 2, kNone},    // 6 seed ready or asleep
};
constexpr StatusRule kArmBRules[3] = {
    {{1, -1}, 2, 1},  // 0 idle or asleep, idle counted
    {{}, 0, kNone},   // 1 no condition
    {{-1}, 1, kNone}, // 2 asleep
};
// Stands in for a type outside the tables, so an unknown number never indexes past them.
constexpr StatusRule kNoRule = {{}, 0, kNone};

// minAlways: a rule without a counted state counts 0 against min.
bool check(const ChildWork* r, int n, const StatusRule& rule, int min, bool minAlways) {
  // Empty slots are skipped, and a group without parts passes the state test with a count of 0.
  // With arm-A rule 0 and min 2, states 1, -1, 1 count two idle parts and give true, while a
  // single part in state 4 ends the check with false.
  int counted = 0;
  for (int i = 0; i < n; ++i) {
    if (r[i].part == nullptr) continue;
    const int state = r[i].status.state;
    bool ok = rule.acceptedCount == 0;
    for (int k = 0; k < rule.acceptedCount; ++k) ok = ok || state == rule.accepted[k];
    if (!ok) return false;
    if (state == rule.counted) ++counted;
  }
  // A negative min switches the count off. For a rule without a counted state, min 1 gives false
  // when minAlways is set, as 0 is compared with 1, and true when it is not.
  if (min < 0 || (rule.counted == kNone && !minAlways)) return true;
  return counted >= min;
}

// The result runs from 0 to n - 1. n must be above zero, because callers get no guard here against
// a modulo by zero. The draw stays unsigned until after the modulo, so it can't turn negative.
int randomBelow(int n) { return static_cast<int>(ov::_sRandom::getRandMT_U32() % static_cast<u32>(n)); }

// These four tests read the status record, not the live part, so they are as current as the last
// get_child_status call. State -1 is what that call writes for a sleeping part.
bool idleWithoutSight(const ChildWork& r) { return r.part != nullptr && r.status.state == 1 && r.status.sight_on == 0; }
bool showing(const ChildWork& r) { return r.part != nullptr && r.status.state == 2 && r.status.sight_on != 0; }
bool asleep(const ChildWork& r) { return r.part != nullptr && r.status.state == -1; }
bool awake(const ChildWork& r) { return r.part != nullptr && r.status.state != -1; }

template <class F>
void each(ChildWork* r, int n, F f) {
  // A null array is accepted and does nothing, which lets callers pass the get() of a registry
  // that has not been created. The callback therefore receives existing parts only.
  for (int i = 0; r != nullptr && i < n; ++i) {
    if (r[i].part != nullptr) f(r[i], i);
  }
}

}  // namespace plant_steer

namespace ps = plant_steer;

// Without all_six, slots 0, 2, 3 and 5 remain in use.
bool TEnemyBossPlant::allowedArmA(int slot) const { return all_six || (slot != 1 && slot != 4); }

// --- waking ----------------------------------------------------------------------------

int TEnemyBossPlant::get_barth_wait() const {
  // In phase 2 a later ground sub-stage has no wait at all, so one counted wake can directly
  // follow another. In sub-stage 0 the step decides between the starting wait and the regular one.
  if (phase == 2) return ground_index != 0 ? 0 : step < 14 ? Ground_wait_barth_start : Ground_wait_barth;
  if (phase == 5) return NormalB_wait_barth;
  // The upper bound is exclusive: a minimum of 30 and a maximum of 50 would give 30 to 49. Equal
  // or reversed limits skip the draw and yield the minimum.
  const int span = Birth_wait_max - Birth_wait_min;
  return Birth_wait_min + (span > 0 ? ps::randomBelow(span) : 0);
}

// A counted wake needs both something left to create and a wait of exactly zero. Uncounted wakes
// bypass this test and leave both values alone.
bool TEnemyBossPlant::countedWakeRefused() const { return arms_to_create <= 0 || birth_wait != 0; }

// Call this once per counted wake, after countedWakeRefused() has returned false, or
// arms_to_create could drop below zero.
void TEnemyBossPlant::countWake() {
  --arms_to_create;
  birth_wait = get_barth_wait();
}

// Passing false with the sight time prepares the duration while leaving the sight request off. The
// record is read again last, since otherwise the next scan would still see this slot as asleep and
// could choose it again.
void TEnemyBossPlant::wakeArmA(ChildWork& r, bool withSight) {
  set_wakeup_child_arm_a(r.part, phase);
  if (withSight) set_child_sight_arm_a(r.part, get_sight_time(), false);
  get_child_status_arm_a(r.part, &r.status);
}

// A counted call wakes the first eligible slot and stops, while an uncounted call goes through all
// of them. With any_state, arms already awake are initialised again too, and they also make the
// result true.
bool TEnemyBossPlant::reset_child_arm_a(bool counted, bool any_state, bool with_sight) {
  if (counted && countedWakeRefused()) return false;
  bool woke = false;
  for (int i = 0; i < kArmACount; ++i) {
    ChildWork& r = child_arm_a[i];
    if (!allowedArmA(i) || r.part == nullptr || (!any_state && r.status.state != -1)) continue;
    wakeArmA(r, with_sight);
    woke = true;
    if (counted) {
      countWake();
      return true;
    }
  }
  return woke;
}

// Counts the sleepers, draws how many to pass over, then walks the slots again. With slots 0, 2
// and 5 asleep and a draw of 1, slot 0 is passed and slot 2 wakes. Both passes must use the same
// conditions, or the draw could run past the last candidate.
bool TEnemyBossPlant::reset_child_arm_a_random() {
  if (countedWakeRefused()) return false;
  int sleeping = 0;
  for (int i = 0; i < kArmACount; ++i) sleeping += allowedArmA(i) && ps::asleep(child_arm_a[i]) ? 1 : 0;
  if (sleeping == 0) return false;
  int skip = ps::randomBelow(sleeping);
  for (int i = 0; i < kArmACount; ++i) {
    ChildWork& r = child_arm_a[i];
    // The decrement stands last so that short-circuiting spends a skip on eligible sleepers only.
    if (!allowedArmA(i) || !ps::asleep(r) || skip-- > 0) continue;
    wakeArmA(r, true);
    countWake();
    return true;
  }
  return false;
}

// The slot must hold a part, which callers ensure through asleep(). The placement is stored before
// the wake call so that it is already there when the arm initialises and rejoins the collision
// grid.
void TEnemyBossPlant::wakeArmB(int slot) {
  ChildWork& r = child_arm_b[slot];
  const __pos_rot_scale* rec = &ArmB_PosRotScaleData.table[slot];
  Mat34 m = Mat34::unit;
  calc_offset_matrix_arm_b(rec, m);
  set_child_offset_matrix_arm_b(r.part, m);
  set_wakeup_child_arm_b(r.part, phase, rec->flag, ground_index);
  set_child_sight_arm_b(r.part, get_sight_time(), false);
  get_child_status_arm_b(r.part, &r.status);
}

// Uncounted, this wakes all sleeping arms. Counted, it wakes one, and with more than two asleep
// neither the first nor the last sleeper is taken: five sleepers give a skip of 1 to 3, so the
// second, third or fourth wakes.
void TEnemyBossPlant::reset_child_arm_b(bool counted) {
  if ((counted && countedWakeRefused()) || child_arm_b == nullptr) return;
  int sleeping = 0;
  for (int i = 0; i < kArmBCount; ++i) sleeping += ps::asleep(child_arm_b[i]) ? 1 : 0;
  // Two or fewer asleep: nothing skipped (no draw modulo 0).
  int skip = sleeping > 2 ? 1 + ps::randomBelow(sleeping - 2) : 0;
  for (int i = 0; i < kArmBCount; ++i) {
    if (!ps::asleep(child_arm_b[i])) continue;
    if (counted && skip > 0) {
      --skip;
      continue;
    }
    wakeArmB(i);
    if (counted) {
      countWake();
      return;
    }
  }
}

void TEnemyBossPlant::reset_child_arm_b2(bool counted) {
  if (ground_index == 0) {
    reset_child_arm_b(counted);
    return;
  }
  if ((counted && countedWakeRefused()) || child_arm_b == nullptr) return;
  bool anyAsleep = false;
  for (int i = 0; i < kArmBCount; ++i) anyAsleep = anyAsleep || ps::asleep(child_arm_b[i]);
  if (!anyAsleep) return;
  // An uncounted call can get here with nothing left to create, so the draw is guarded against a
  // modulo by zero.
  int skip = arms_to_create > 0 ? ps::randomBelow(arms_to_create) : 0;
  const ps::ArmBList& list = ps::sight_table_arm_b[armBListEntry()];
  for (int k = 0; k < list.count; ++k) {
    const int slot = list.slots[k];
    if (!ps::asleep(child_arm_b[slot])) continue;
    if (counted && skip > 0) {
      --skip;
      continue;
    }
    wakeArmB(slot);
    if (counted) {
      countWake();
      return;
    }
  }
}

// The wake call's result is not used; the status is read back instead. That matters in phase 3,
// where the flower is initialised but its sleeping flag stays as it was.
void TEnemyBossPlant::reset_child_flower_l(bool any_state) {
  ps::each(child_flower_l.get(), 1, [&](ChildWork& r, int) {
    if (!any_state && r.status.state != -1) return;
    set_wakeup_child_flower_l(r.part, phase);
    get_child_status_flower_l(r.part, &r.status);
  });
}

void TEnemyBossPlant::reset_child_flower_s(bool any_state) {
  ps::each(child_flower_s.get(), 1, [&](ChildWork& r, int) {
    if (!any_state && r.status.state != -1) return;
    set_wakeup_child_flower_s(r.part, phase);
    get_child_status_flower_s(r.part, &r.status);
  });
}

// --- sights ----------------------------------------------------------------------------

int TEnemyBossPlant::armBListEntry() const {
  // Sub-stage 1 has two alternative lists, chosen by arm_b_sight_list. Values other than 1 and 2
  // fall through to the eight-slot list.
  if (ground_index == 1) return arm_b_sight_list == 1 ? 1 : 0;
  return ground_index == 2 ? 2 : 3;
}

// Gives out at most one sight per call and returns whether it did. max limits how many arms may be
// showing, not how many are served. Mode 1 takes turns by pair; other modes draw among all idle
// arms.
bool TEnemyBossPlant::set_child_sight_arm_a_num(int max, bool on, int mode) {
  int free = 0, shown = 0;
  for (const ChildWork& r : child_arm_a) {
    free += ps::idleWithoutSight(r) ? 1 : 0;
    shown += ps::showing(r) ? 1 : 0;
  }
  int chosen = -1;
  if (mode == 1 && shown < max && free > 0) {
    // Three tries are enough to visit each pair once. group_index moves on only when the current
    // pair has no idle arm and keeps its value between calls: from 2, with slots 2 and 5 busy, it
    // wraps to 0 and tries slots 0 and 1.
    for (int tries = 0; tries < 3 && chosen < 0; ++tries) {
      int candidates[2];
      int n = 0;
      for (int slot : ps::group_normal_c[group_index]) {
        if (ps::idleWithoutSight(child_arm_a[slot])) candidates[n++] = slot;
      }
      if (n == 0) {
        group_index = (group_index + 1) % 3;
      } else {
        chosen = n == 1 ? candidates[0] : candidates[ov::_sRandom::getRandMT_U32() & 1u];
      }
    }
  }
  if (free == 0 || shown >= max) return false;
  if (mode == 1) {
    if (chosen < 0) return false;
    set_child_sight_arm_a(child_arm_a[chosen].part, get_sight_time(), on);
    setSeatTurn(group_index + 6);
    return true;
  }
  // free is above zero here because of the earlier return, which the modulo in the draw depends
  // on.
  int pick = ps::randomBelow(free);
  for (ChildWork& r : child_arm_a) {
    if (!ps::idleWithoutSight(r) || pick-- > 0) continue;
    set_child_sight_arm_a(r.part, get_sight_time(), on);
    break;
  }
  return true;
}

// The same count, limit and draw as the arm-A version without pairs, but the registry may not
// exist yet, hence the null test.
bool TEnemyBossPlant::set_child_sight_arm_b_num(int max, bool on) {
  if (child_arm_b == nullptr) return false;
  int free = 0, shown = 0;
  for (int i = 0; i < kArmBCount; ++i) {
    free += ps::idleWithoutSight(child_arm_b[i]) ? 1 : 0;
    shown += ps::showing(child_arm_b[i]) ? 1 : 0;
  }
  if (free == 0 || shown >= max) return false;
  int pick = ps::randomBelow(free);
  for (int i = 0; i < kArmBCount; ++i) {
    if (!ps::idleWithoutSight(child_arm_b[i]) || pick-- > 0) continue;
    set_child_sight_arm_b(child_arm_b[i].part, get_sight_time(), on);
    return true;
  }
  return false;
}

void TEnemyBossPlant::set_child_sight_arm_b_num2(int max, bool on) {
  if (child_arm_b == nullptr) return;
  const ps::ArmBList& list = ps::sight_table_arm_b[armBListEntry()];
  // The random, limited choice takes over once as many sights have been given as the list has
  // entries. In sub-stage 2, for example, the first four go to slots 1, 2, 5 and 6 as they come
  // idle, possibly several in one call.
  if (ground_index == 0 || arm_b_sight_count >= list.count) {
    set_child_sight_arm_b_num(max, on);
    return;
  }
  // The sub-stage's own arms in list order, as they come idle; no limit.
  for (int k = 0; k < list.count; ++k) {
    ChildWork& r = child_arm_b[list.slots[k]];
    if (!ps::idleWithoutSight(r)) continue;
    set_child_sight_arm_b(r.part, get_sight_time(), on);
    ++arm_b_sight_count;
  }
}

void TEnemyBossPlant::set_child_sight_arm_a_all(bool on) {
  ps::each(child_arm_a, kArmACount, [&](ChildWork& r, int) {
    // Arms of another kind keep their present sight state. get_sight_time() is called anew for
    // each arm, so the times need not be equal.
    if (r.kind == 0) set_child_sight_arm_a(r.part, get_sight_time(), on);
  });
}

void TEnemyBossPlant::set_child_sight_arm_b_all() {
  ps::each(child_arm_b.get(), kArmBCount,
           [&](ChildWork& r, int) { set_child_sight_arm_b(r.part, get_sight_time(), true); });
}

// Changes the stored time only; unlike set_child_sight_arm_a_all, it does not touch the sight
// request.
void TEnemyBossPlant::debug_set_child_sight_arm_a_all() {
  ps::each(child_arm_a, kArmACount, [&](ChildWork& r, int) { debug_set_child_sight_arm_a(r.part, get_sight_time()); });
}

void TEnemyBossPlant::debug_set_child_sight_arm_b_all() {
  ps::each(child_arm_b.get(), kArmBCount,
           [&](ChildWork& r, int) { debug_set_child_sight_arm_b(r.part, get_sight_time()); });
}

void TEnemyBossPlant::set_child_sight_time_arm_a_all() {
  ps::each(child_arm_a, kArmACount, [&](ChildWork& r, int) { set_child_sight_time_arm_a(r.part, get_sight_time()); });
}

void TEnemyBossPlant::set_child_sight_time_flower_l_all() {
  ps::each(child_flower_l.get(), 1, [&](ChildWork& r, int) { set_child_sight_time_flower_l(r.part, get_sight_time()); });
}

void TEnemyBossPlant::set_max_life_for_sight_arm_a_all(float life) {
  ps::each(child_arm_a, kArmACount, [&](ChildWork& r, int) { set_max_life_for_sight_arm_a(r.part, life); });
}

void TEnemyBossPlant::set_max_life_for_sight_arm_b_all(float life) {
  ps::each(child_arm_b.get(), kArmBCount, [&](ChildWork& r, int) { set_max_life_for_sight_arm_b(r.part, life); });
}

void TEnemyBossPlant::set_max_life_for_sight_flower_l_all(float life) {
  ps::each(child_flower_l.get(), 1, [&](ChildWork& r, int) { set_max_life_for_sight_flower_l(r.part, life); });
}

// --- requests --------------------------------------------------------------------------

void TEnemyBossPlant::set_next_child_arm_a_all() {
  ps::each(child_arm_a, kArmACount, [&](ChildWork& r, int slot) {
    // The slot filter matches the one used for waking, so slots 1 and 4 get no request unless
    // all_six is set.
    if (allowedArmA(slot) && ps::awake(r)) set_next_child_arm_a(r.part, phase);
  });
}

void TEnemyBossPlant::set_next_child_flower_l_all() {
  ps::each(child_flower_l.get(), 1, [&](ChildWork& r, int) {
    if (ps::awake(r)) set_next_child_flower_l(r.part, phase);
  });
}

void TEnemyBossPlant::set_next_child_flower_s_all() {
  ps::each(child_flower_s.get(), 1, [&](ChildWork& r, int) {
    if (ps::awake(r)) set_next_child_flower_s(r.part, phase);
  });
}

// The two flowers are handled independently, so a missing or sleeping one does not keep the action
// from the other.
void TEnemyBossPlant::set_action_child_flowers(int action) {
  ps::each(child_flower_l.get(), 1, [&](ChildWork& r, int) {
    if (ps::awake(r)) set_action_child_flower_l(r.part, action);
  });
  ps::each(child_flower_s.get(), 1, [&](ChildWork& r, int) {
    if (ps::awake(r)) set_action_child_flower_s(r.part, action);
  });
}

// Picks one random arm in state 13 and asks it to go on, provided fewer than max arms are in state
// 14. With max 1, a single arm in state 14 blocks the request.
bool TEnemyBossPlant::set_child_seed_arm_a_num(int max) {
  if (seed_sight_wait != 0) return false;
  int ready = 0, throwing = 0;
  for (const ChildWork& r : child_arm_a) {
    ready += r.part != nullptr && r.status.state == 13 ? 1 : 0;
    throwing += r.part != nullptr && r.status.state == 14 ? 1 : 0;
  }
  if (ready == 0 || throwing >= max) return false;
  int pick = ps::randomBelow(ready);
  for (ChildWork& r : child_arm_a) {
    if (r.part == nullptr || r.status.state != 13 || pick-- > 0) continue;
    set_next_child_arm_a(r.part, phase);
    break;
  }
  // The wait starts only after a request was made. The early returns leave it at zero, so the next
  // call can try again at once.
  seed_sight_wait = Seed_wait_sight_seed;
  return true;
}

// --- group checks ----------------------------------------------------------------------

bool TEnemyBossPlant::check_child_status_arm_a(int type, int min) const {
  // An unknown type accepts any state, but min still applies for arm A: 0 or less passes and 1
  // fails.
  const ps::StatusRule& rule = type >= 0 && type < 7 ? ps::kArmARules[type] : ps::kNoRule;
  return ps::check(child_arm_a, kArmACount, rule, min, true);
}

bool TEnemyBossPlant::check_child_status_arm_b(int type, int min) const {
  // A missing registry fails the check, whereas an existing one without parts would satisfy the
  // state test.
  if (child_arm_b == nullptr) return false;
  const ps::StatusRule& rule = type >= 0 && type < 3 ? ps::kArmBRules[type] : ps::kNoRule;
  return ps::check(child_arm_b.get(), kArmBCount, rule, min, false);
}
