// The boss-part control functions: thin names over the part classes.
#include "game/enemy/plant/EnemyPlantChild.h"

#include "game/enemy/plant/EnemyPlantParts.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace plant_child {

// The part as exactly class T, or null.
template <class T>
T* as(VRBEnemyBase* part) {
  // A part of an unrelated class gives null, so the functions below can answer a call on the wrong
  // kind of part with false. dynamic_cast would also let a class derived from T through.
  return part != nullptr ? dynamic_cast<T*>(part) : nullptr;
}

// Sleep hides the part's own state: whatever ai_state holds, the caller sees -1. On false the
// record is left as it was.
template <class T>
bool status(VRBEnemyBase* part, __child_status* out) {
  T* p = as<T>(part);
  if (p == nullptr || out == nullptr) return false;
  out->state = p->sleeping ? -1 : p->ai_state;
  out->has_sight = p->sight != nullptr ? 1 : 0;
  // For a class that does not report this, sight_on keeps the value the caller's record already
  // had.
  if (T::kTraits.reportsSightOn) out->sight_on = p->sight_request ? 1 : 0;
  return true;
}

// The result tells whether a new request was written. Repeating a call with the same flag and time
// gives false the second time.
template <class T>
bool sightWithTime(VRBEnemyBase* part, int time, bool on) {
  T* p = as<T>(part);
  if (p == nullptr) return false;
  if (on == p->sight_request && time == p->sight_time) return false;
  p->sight_request = on;
  // A negative time means keep the current one, while the flag above is still applied.
  if (time >= 0) p->sight_time = time;
  return true;
}

template <class T>
bool sightFlag(VRBEnemyBase* part, bool on) {
  T* p = as<T>(part);
  if (p == nullptr || on == p->sight_request) return false;
  p->sight_request = on;
  return true;
}

// True means the part was of the right class, even if a negative time left the stored value
// unchanged.
template <class T>
bool sightTime(VRBEnemyBase* part, int time) {
  T* p = as<T>(part);
  if (p == nullptr) return false;
  if (time >= 0) p->sight_time = time;
  return true;
}

template <class T>
bool activeFlag(VRBEnemyBase* part) {
  T* p = as<T>(part);
  return p != nullptr && p->active;
}

// A sleeping arm wakes and its body collision joins the grid again.
template <class T>
bool wakeArm(T* p) {
  // An arm already awake is not linked again, and the caller learns this from the false. p must
  // not be null, which both callers check first.
  if (!p->sleeping) return false;
  p->sleeping = false;
  if (VRBEnemyCollisionModule* c = p->m_Modules.m_pCollisionModule) c->updateLink();
  return true;
}

template <class T>
bool wakeFlower(VRBEnemyBase* part, int type) {
  T* p = as<T>(part);
  if (p == nullptr) return false;
  // Type 3 initialises the flower whether it sleeps or not, leaves the sleeping flag alone and
  // reports false, so false does not mean that nothing happened.
  if (type == 3) {
    p->reinit(3);
    return false;
  }
  // For other types an awake flower is left untouched. This differs from the arms, which are
  // initialised again on each wake call.
  if (!p->sleeping) return false;
  p->sleeping = false;
  p->reinit(type);
  return true;
}

template <class T>
bool next(VRBEnemyBase* part) {
  T* p = as<T>(part);
  if (p == nullptr || p->sleeping) return false;
  // This raises a flag and changes no state by itself, so a status read straight afterwards still
  // shows the old state. Raising it twice before it is consumed has the effect of one request.
  p->next_request = true;
  return true;
}

template <class T>
bool action(VRBEnemyBase* part, int a) {
  T* p = as<T>(part);
  if (p == nullptr || p->sleeping) return false;
  // There is room for one action, so a later request replaces an earlier one that is still
  // pending.
  p->action_request = a;
  return true;
}

// Sleeping parts are accepted too, so the maximum can be set before a wake.
template <class T>
bool maxLife(VRBEnemyBase* part, float life) {
  T* p = as<T>(part);
  if (p == nullptr) return false;
  p->m_Modules.m_LifeModule.setLifeMax(life, true);
  return true;
}

template <class T>
bool sightPos(VRBEnemyBase* part, _sVector3d& pos) {
  const T* p = as<T>(part);
  // When the part is null or of another class, pos keeps the caller's value.
  return p != nullptr && p->debug_get_sight_pos(pos);
}

}  // namespace plant_child

bool get_child_status_arm_a(VRBEnemyBase* part, __child_status* s) { return plant_child::status<TEnemyPlantArmA>(part, s); }
bool get_child_status_arm_b(VRBEnemyBase* part, __child_status* s) { return plant_child::status<TEnemyPlantArmB>(part, s); }
bool get_child_status_flower_l(VRBEnemyBase* part, __child_status* s) { return plant_child::status<TEnemyPlantFlowerL>(part, s); }
bool get_child_status_flower_s(VRBEnemyBase* part, __child_status* s) { return plant_child::status<TEnemyPlantFlowerS>(part, s); }

bool set_child_sight_arm_a(VRBEnemyBase* part, int time, bool on) {
  return plant_child::sightWithTime<TEnemyPlantArmA>(part, time, on);
}
bool set_child_sight_arm_b(VRBEnemyBase* part, int time, bool on) {
  return plant_child::sightWithTime<TEnemyPlantArmB>(part, time, on);
}
bool set_child_sight_flower_l(VRBEnemyBase* part, bool on) { return plant_child::sightFlag<TEnemyPlantFlowerL>(part, on); }
bool set_child_sight_flower_s(VRBEnemyBase* part, bool on) { return plant_child::sightFlag<TEnemyPlantFlowerS>(part, on); }

bool set_child_sight_time_arm_a(VRBEnemyBase* part, int time) { return plant_child::sightTime<TEnemyPlantArmA>(part, time); }
bool set_child_sight_time_flower_l(VRBEnemyBase* part, int time) {
  if (plant_child::as<TEnemyPlantFlowerL>(part) == nullptr) return false;
  // The large flower's time is a static member, so this sets it for the whole class. The part
  // serves only to confirm that the caller holds such a flower.
  if (time >= 0) TEnemyPlantFlowerL::sight_time = time;
  return true;
}
bool debug_set_child_sight_arm_a(VRBEnemyBase* part, int time) { return plant_child::sightTime<TEnemyPlantArmA>(part, time); }
bool debug_set_child_sight_arm_b(VRBEnemyBase* part, int time) { return plant_child::sightTime<TEnemyPlantArmB>(part, time); }

bool get_child_active_arm_a(VRBEnemyBase* part) { return plant_child::activeFlag<TEnemyPlantArmA>(part); }
bool get_child_active_arm_b(VRBEnemyBase* part) { return plant_child::activeFlag<TEnemyPlantArmB>(part); }
bool get_child_active_flower_l(VRBEnemyBase* part) { return plant_child::activeFlag<TEnemyPlantFlowerL>(part); }
bool get_child_active_flower_s(VRBEnemyBase* part) { return plant_child::activeFlag<TEnemyPlantFlowerS>(part); }

bool set_wakeup_child_arm_a(VRBEnemyBase* part, int type) {
  TEnemyPlantArmA* p = plant_child::as<TEnemyPlantArmA>(part);
  if (p == nullptr) return false;
  // Initialisation comes before the sleep test, so an awake arm restarts as well. The result says
  // only whether the arm had been asleep.
  p->reinit(type);
  return plant_child::wakeArm(p);
}
bool set_wakeup_child_arm_b(VRBEnemyBase* part, int type, int attack, int subtype) {
  TEnemyPlantArmB* p = plant_child::as<TEnemyPlantArmB>(part);
  if (p == nullptr) return false;
  // The variant is stored ahead of reinit so that initialisation already finds the new value.
  p->attack_variant = attack;
  p->reinit(type, subtype);
  return plant_child::wakeArm(p);
}
bool set_wakeup_child_flower_l(VRBEnemyBase* part, int type) { return plant_child::wakeFlower<TEnemyPlantFlowerL>(part, type); }
bool set_wakeup_child_flower_s(VRBEnemyBase* part, int type) { return plant_child::wakeFlower<TEnemyPlantFlowerS>(part, type); }

// The second argument of these three functions is ignored; what comes next is not decided by the
// phase the boss passes.
bool set_next_child_arm_a(VRBEnemyBase* part, int) { return plant_child::next<TEnemyPlantArmA>(part); }
bool set_next_child_flower_l(VRBEnemyBase* part, int) { return plant_child::next<TEnemyPlantFlowerL>(part); }
bool set_next_child_flower_s(VRBEnemyBase* part, int) { return plant_child::next<TEnemyPlantFlowerS>(part); }
bool set_action_child_flower_l(VRBEnemyBase* part, int a) { return plant_child::action<TEnemyPlantFlowerL>(part, a); }
bool set_action_child_flower_s(VRBEnemyBase* part, int a) { return plant_child::action<TEnemyPlantFlowerS>(part, a); }

bool set_max_life_for_sight_arm_a(VRBEnemyBase* part, float life) { return plant_child::maxLife<TEnemyPlantArmA>(part, life); }
bool set_max_life_for_sight_arm_b(VRBEnemyBase* part, float life) { return plant_child::maxLife<TEnemyPlantArmB>(part, life); }
bool set_max_life_for_sight_flower_l(VRBEnemyBase* part, float life) {
  return plant_child::maxLife<TEnemyPlantFlowerL>(part, life);
}

bool get_child_pos_for_seed(VRBEnemyBase* part, _sVector3d& pos) {
  // The output is cleared first, so a caller that ignores a false result gets the origin and not a
  // leftover position.
  pos = {0, 0, 0};
  const TEnemyPlantArmA* p = plant_child::as<TEnemyPlantArmA>(part);
  if (p == nullptr || p->sleeping) return false;
  const _sMatrix34* tip = p->m_Modules.m_SOModule.getNodeWorldMatrix("j_syokusyututa_a1");
  if (tip == nullptr) return false;
  constexpr float kAlong = 6.0f;
  // Column 3 holds the joint's position and column 0 its first axis, so the point lies 6 units
  // along that axis. A joint at (10, 2, 0) whose axis is (0, 1, 0) gives (10, 8, 0).
  pos = {tip->m[0][3] + kAlong * tip->m[0][0], tip->m[1][3] + kAlong * tip->m[1][0],
         tip->m[2][3] + kAlong * tip->m[2][0]};
  return true;
}

bool get_child_pelvis_arm_a(VRBEnemyBase* part, _sMatrix34& m) {
  // On failure the caller is left with the unit matrix. On success it receives a copy, which does
  // not follow the joint afterwards.
  m = _sMatrix34::unit;
  const TEnemyPlantArmA* p = plant_child::as<TEnemyPlantArmA>(part);
  if (p == nullptr || p->sleeping) return false;
  const _sMatrix34* pelvis = p->m_Modules.m_SOModule.getNodeWorldMatrix("j_pelvis");
  if (pelvis == nullptr) return false;
  m = *pelvis;
  return true;
}

bool set_child_offset_matrix_arm_b(VRBEnemyBase* part, _sMatrix34& m) {
  TEnemyPlantArmB* p = plant_child::as<TEnemyPlantArmB>(part);
  if (p == nullptr) return false;
  // Sleep is not tested here, because the boss places an arm just before waking it.
  p->placement_matrix = m;
  return true;
}

bool debug_get_child_sight_pos_arm_a(VRBEnemyBase* part, _sVector3d& pos) {
  return plant_child::sightPos<TEnemyPlantArmA>(part, pos);
}
bool debug_get_child_sight_pos_arm_b(VRBEnemyBase* part, _sVector3d& pos) {
  return plant_child::sightPos<TEnemyPlantArmB>(part, pos);
}
bool debug_get_child_sight_pos_flower_l(VRBEnemyBase* part, _sVector3d& pos) {
  return plant_child::sightPos<TEnemyPlantFlowerL>(part, pos);
}
