// The sequence tables of an enemy species: constant program data (static
// arrays) that the species hands to its scene-object module.
//
// An animation table lists the animation files to load, each plain or
// mirrored left/right; row i is registered with the model under id i + 1.
// A sequence table lists sequences, each a category, a priority and steps;
// a step plays one animation row at a speed, blended in from the previous
// animation (-1: the module's default length, 0: a hard start from frame
// 0), looping or once, with option entries the species' hook receives
// every frame in table order.
//
//   static const SSequenceAnim Sequence_WAIT_animTbl[] = {{58, 1.0f, -1, nullptr, {1}}};
//   static const SSequence Sequence_WAIT = {VRB_SEQ_CATEGORY_NORMAL, 0, 1, Sequence_WAIT_animTbl};
//   static const SSequence* const Sequence_Sample[] = {&Sequence_WAIT, ...};
//
// Priorities are the category times 65536 in the data (a few normal
// sequences 1, which then interrupt the others of their category and are
// not interrupted by them): a request is taken only at a priority at least
// the current sequence's.
//
// The first sequence of category 0 is the default normal sequence, of
// category 4 the default damage sequence, of category 5 the default death
// sequence; a category without a sequence takes sequence 0.
#pragma once

#include <cstring>

#include "base/platform/Types.h"

// A boolean of the tables: a 32-bit slot read through its first byte
// (non-zero: true).
struct VRBTableBool {
  u32 slot;
  bool get() const {
    unsigned char first;
    std::memcpy(&first, &slot, 1);
    return first != 0;
  }
};

// The categories of sequences and the priority the data gives each.
enum VRB_SEQ_CATEGORY : s32 {
  VRB_SEQ_CATEGORY_NORMAL = 0,  // idle, waiting, moving: scale-compensated speeds
  VRB_SEQ_CATEGORY_SHOW = 1,    // appearances and shows
  VRB_SEQ_CATEGORY_APPEAR_ATTACK = 2,
  VRB_SEQ_CATEGORY_ATTACK = 3,
  VRB_SEQ_CATEGORY_DAMAGE = 4,
  VRB_SEQ_CATEGORY_DEATH = 5,
  VRB_SEQ_CATEGORY_NUM = 6,
};
constexpr s32 vrbSequenceCategoryPriority(s32 category) { return category * 65536; }

// One option entry: the frame it is meant for, the species' command and
// its argument (an integer, float bits or a pointer, as the command says).
struct SAnimOptionData {
  f32 frame;
  s32 command;
  union {
    s32 i;
    f32 f;
    const void* p;
  } argument;
};

struct SAnimOptionDataSet {
  s32 count;
  const SAnimOptionData* entries;
};

// One step of a sequence.
struct SSequenceAnim {
  s32 animation;  // row of the animation table
  f32 speed;      // 1: the animation's own rate
  s32 blend;      // frames; -1 the module's default, 0 none
  const SAnimOptionDataSet* options;  // null: none
  VRBTableBool loop;                  // loop (play mode 2) or once (1)
};

struct SSequence {
  s32 category;
  s32 priority;
  s32 stepNum;  // at least 1
  const SSequenceAnim* steps;
};

// One row of an animation table (VRBEnemySOModule::SAnimationTable).
struct VRBEnemyAnimationTable {
  const char* file;    // ".ixo", looked up in the loaded banks
  VRBTableBool mirror;  // registered mirrored left/right
};

// The default sequences of categories 0, 4 and 5 of a table: the first of
// each in table order, 0 where a category has none.
struct VRBSequenceDefaults {
  s32 normal = 0;
  s32 damage = 0;
  s32 death = 0;
};
inline VRBSequenceDefaults vrbFindDefaultSequences(u32 n, const SSequence* const* table) {
  s32 found[3] = {-1, -1, -1};
  for (u32 i = 0; i < n && table != nullptr; ++i) {
    const SSequence* s = table[i];
    if (s == nullptr) continue;
    const int slot = s->category == VRB_SEQ_CATEGORY_NORMAL   ? 0
                     : s->category == VRB_SEQ_CATEGORY_DAMAGE ? 1
                     : s->category == VRB_SEQ_CATEGORY_DEATH  ? 2
                                                              : -1;
    if (slot >= 0 && found[slot] == -1) found[slot] = static_cast<s32>(i);
  }
  VRBSequenceDefaults d;
  d.normal = found[0] == -1 ? 0 : found[0];
  d.damage = found[1] == -1 ? 0 : found[1];
  d.death = found[2] == -1 ? 0 : found[2];
  return d;
}
