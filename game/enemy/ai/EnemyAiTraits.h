// What tells the species driven by AI modes apart inside their shared frame
// (EnemyAiMode.h): one constexpr row per species. The frame's template takes
// a row by value, so every departure is decided at compile time.
//
// Modes are small integers (0 to 31); a set of modes is a bit mask built
// with vrbAiModes(...).
//
// Header only, no state.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>

#include "base/platform/Types.h"

// None is also a macro of the X11 headers: a plain name here, whatever was
// included before.
#pragma push_macro("None")
#undef None

// What a mode that has lasted longer than s_fAliveTime leads to.
enum class VRBAiAlive : u8 {
  EndOutOfView,  // termination asked once the body is out of view
  Escape,        // the escape mode, in any mode, seen or not
  End,           // termination asked, in any mode, seen or not
  None,          // no limit
};

// What a change of mode resets on the body and the masses.
enum class VRBAiReset : u8 {
  Full,       // mass 0.1, start length 1, squeeze radius, gravity; masses too
  NoSqueeze,  // the same, but the masses keep their squeeze radius
  None,       // nothing
};

// How sSetAllAIMODE chooses and writes.
enum class VRBAiSetAll : u8 {
  Absent,         // the species has no script entry
  Argument,       // the argument, to every instance as setAIModeGroup(-1) would
  ArgumentLoose,  // the argument, the oldest only while it belongs to no group
  Escape,         // the species' escape mode, whatever the argument
};

// Whether the mode bookkeeping runs before the mode's procedure or after it.
enum class VRBAiBookkeeping : u8 { BeforeProcedure, AfterProcedure };

struct VRBAiModeTraits {
  int deathMode;
  int escapeMode;
  u32 slotModes;       // modes that keep an attack slot
  u32 protectedModes;  // modes that group operations leave alone
  bool groupAllMeansEvery;  // group -1 reaches every instance
  VRBAiSetAll setAll;
  VRBAiAlive alive;
  VRBAiReset reset;
  bool slots;             // attack slots are counted at all
  bool waitTimer;         // the slot wait timer runs down while slots are held
  bool gravityAtRelease;  // a released slot restores the constant vertical acceleration
  bool attackCoupled;     // the attack module begins and ends with the slot
  VRBAiBookkeeping bookkeeping;
  bool instanceList;
  // The tunables' start values.
  int attackNumMax;
  float attackWaitTime;
  float aliveTime;
  float squeezeR;
  float defAeY;
};

constexpr u32 vrbAiModes(std::initializer_list<int> modes) {
  u32 mask = 0;
  for (int m : modes) mask |= m >= 0 && m < 32 ? 1u << m : 0u;
  return mask;
}
constexpr bool vrbAiModeIn(u32 mask, int mode) { return mode >= 0 && mode < 32 && (mask >> mode & 1u) != 0; }

// The species' rows, one per species in the order of VRBAiSpecies.
enum class VRBAiSpecies : int {
  Sphere,
  Dragonfly,
  FishMicro,
  Dango,
  Leech,
  Count
};

inline constexpr VRBAiModeTraits kAiModeTraits[] = {
    // death escape slot modes          protected           -1 all  sSetAllAIMODE
    //   alive limit            reset              slots  timer  gravity coupled bookkeeping
    //   list   max wait   alive squeeze  gravity
    {7, 6, 0, 0, false, VRBAiSetAll::Absent,  //
     VRBAiAlive::None, VRBAiReset::None, false, false, false, false, VRBAiBookkeeping::AfterProcedure,  //
     false, 0, 0.0f, 0.0f, 0.0f, -98.0f},  // rock ball
    {9, 8, vrbAiModes({6, 7}), vrbAiModes({9}), true, VRBAiSetAll::Escape,  //
     VRBAiAlive::None, VRBAiReset::Full, true, true, false, false, VRBAiBookkeeping::BeforeProcedure,  //
     true, 3, 0.03f, 0.0f, 12.0f, -49.0f},  // dragonfly
    // small fish: no wait timer, no reset at a mode change, the gravity back
    // at a slot's release, group -1 is every fish, the alive limit ends it
    {10, 9, vrbAiModes({5, 7}), 0, true, VRBAiSetAll::Argument,  //
     VRBAiAlive::End, VRBAiReset::None, true, false, true, false, VRBAiBookkeeping::BeforeProcedure,  //
     true, 16, 0.0f, 10.0f, 1.5f, -49.0f},
    {11, 0, vrbAiModes({6, 7}), 0, false, VRBAiSetAll::Absent,  //
     VRBAiAlive::EndOutOfView, VRBAiReset::Full, true, true, false, false, VRBAiBookkeeping::BeforeProcedure,  //
     true, 6, 0.4f, 30.0f, 13.0f, -98.0f},  // dango
    {10, 9, vrbAiModes({5, 6, 7}), vrbAiModes({6, 7}), false, VRBAiSetAll::ArgumentLoose,  //
     VRBAiAlive::Escape, VRBAiReset::NoSqueeze, true, true, false, true, VRBAiBookkeeping::BeforeProcedure,  //
     true, 3, 0.2f, 30.0f, 0.1f, -98.0f},  // leech
};
static_assert(std::size(kAiModeTraits) == static_cast<std::size_t>(VRBAiSpecies::Count));

constexpr VRBAiModeTraits vrbAiTraits(VRBAiSpecies species) { return kAiModeTraits[static_cast<int>(species)]; }

#pragma pop_macro("None")
