// The option commands of a species: how the entries its sequences attach to
// their steps (EnemySequence.h) are read. Every species that has commands
// keeps one table of {timing, handler} rows indexed by command number; the
// framework calls the species' hook for each entry of the current step once
// a frame, and the hook hands the entry to vrbRunOptionCommand with its
// table, which checks the row's timing against the model's step and
// animation and calls the handler.
//
//   const VRBOptionCommandRow<TEnemyFoo> kFooCommands[] = {
//       {VRBOptionTiming::EVERY_FRAME, nullptr},                 // 0: nothing
//       {VRBOptionTiming::PASSES_FRAME, &vrbOptionCue<TEnemyFoo>},
//   };
//   void TEnemyFoo::ebProcessAnimOptionDataFunc(const SAnimOptionData* d) { vrbRunOptionCommand(*this, kFooCommands, d); }
//
// A command outside the table, a row without a handler or a null entry does
// nothing. Handlers that act both on the step's first frame and on later
// frames take EVERY_FRAME and look at the step frame themselves.
//
// Shared handlers for what several species do alike are below; a handler's
// argument is read through the union member its command names.
//
// Main thread only.
#pragma once

#include <cstddef>

#include "base/platform/Types.h"
#include "game/enemy/EnemySequence.h"

class VRBEnemyBase;
class VRBEnemySOModule;

enum class VRBOptionTiming : u8 {
  EVERY_FRAME,   // every frame of the step
  STEP_START,    // on the step's first frame (the step frame count is 0)
  PASSES_FRAME,  // the frame the animation moves from at most f to above f
  FROM_FRAME,    // every frame the animation frame is at least f
};

template <class Owner>
struct VRBOptionCommandRow {
  VRBOptionTiming timing;
  void (*handler)(Owner& owner, const SAnimOptionData& entry);  // null: nothing
};

// Whether the timing holds this frame for an entry of frame f.
bool vrbOptionTimingHolds(VRBOptionTiming timing, const VRBEnemySOModule& model, f32 f);

// The model module of an enemy; null without modules.
const VRBEnemySOModule* vrbOptionModel(const VRBEnemyBase& enemy);

template <class Owner, std::size_t N>
void vrbRunOptionCommand(Owner& owner, const VRBOptionCommandRow<Owner> (&table)[N], const SAnimOptionData* entry) {
  if (entry == nullptr || entry->command < 0 || static_cast<std::size_t>(entry->command) >= N) return;
  const VRBOptionCommandRow<Owner>& row = table[entry->command];
  const VRBEnemySOModule* model = vrbOptionModel(owner);
  if (row.handler == nullptr || model == nullptr || !vrbOptionTimingHolds(row.timing, *model, entry->frame)) return;
  row.handler(owner, *entry);
}

// A one-shot positional cue (argument.i) at the enemy's position.
void vrbOptionCueAt(VRBEnemyBase& enemy, const SAnimOptionData& entry);
// A one-shot cue (argument.i) that is not placed in the world.
void vrbOptionCueFlatAt(VRBEnemyBase& enemy, const SAnimOptionData& entry);
// The multi-track stream of the sound table's index argument.i.
void vrbOptionStreamAt(VRBEnemyBase& enemy, const SAnimOptionData& entry);

template <class Owner>
void vrbOptionCue(Owner& owner, const SAnimOptionData& entry) {
  vrbOptionCueAt(owner, entry);
}
template <class Owner>
void vrbOptionCueFlat(Owner& owner, const SAnimOptionData& entry) {
  vrbOptionCueFlatAt(owner, entry);
}
template <class Owner>
void vrbOptionStream(Owner& owner, const SAnimOptionData& entry) {
  vrbOptionStreamAt(owner, entry);
}
