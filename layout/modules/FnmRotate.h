// The rotate kinds 20 to 30: each frame a rotation that turns the leaf
// matrix, about Z, then Y, then X in the leaf's own axes. The leaf builds
// its matrix afresh every frame, so any growth over time lives in the
// module's rotation, kept in whole numbers of 1/65536 turn: an angle d in
// degrees counts as trunc(d × 182.04445), with no wrap, and a running sum
// adds each frame's increment only once it is whole, so very slow speeds do
// not turn at all.
//
//  20 Normal        angles × the frame's step
//  21 Add           speed × counter at the start, then + speed × step
//  22 Accel         acceleration × counter² / 2, then per-frame increments
//  23 RandomNormal  drawn angles × the frame's step
//  24 RandomAdd     a running sum of a drawn speed × the step
//  25 RandomAccel   a running sum of a drawn acceleration's increments,
//                   each taken once more times the step
//  26 Sin           a sine per axis between two extremes
//  27 RandomSin     the same with drawn period, extremes and phase
//  28 Goal          angles moving through goal keys, set up again at every
//                   window entry; a module that disabled itself keeps
//                   applying its last rotation
//  29 RandomGoal    angles moving through drawn goal keys
//  30 AddGoal       a running sum of a speed moving through goal keys
//
// A sine period of 0 or not finite, a counter word outside 0 to 3, an empty
// key list and a goal cycle whose keys take no time disable the module.
// Main thread only.
#pragma once

#include "layout/modules/FnmAnimator.h"

// The family policy of the rotate kinds: three angles, no sink.
struct FnmRotateFamily {
  static constexpr u32 N = 3;
  static constexpr u32 kSinkWords = 0;
  struct Sink {};
  static void readSink(Sink&, const FnkMomParam&, u32) {}
  static bool drawTime(const Sink&) { return false; }

  using Stored = s32;
  static constexpr f32 kUnit = 0.0f;
  static constexpr bool kUniform = false;
  static s32 quantise(f32 degrees) { return _fnmAngleOfDegrees(degrees); }
  // The sum wraps at 2^32 units, a whole number of turns, rather than
  // overflowing.
  static void accumulate(s32& total, f32 degrees) {
    total = static_cast<s32>(static_cast<u32>(total) + static_cast<u32>(quantise(degrees)));
  }
  static void apply(const _fnkMomBase*, ZvMatrix* m, const Sink&, const std::array<s32, 3>& r) {
    const ZvRotation rotation{r[0], r[1], r[2]};
    ZvMatrixRotate(m, &rotation);
  }
  static void draw(const _fnkMomBase*, ZvMatrix*, const Sink&, const std::array<s32, 3>&) {}
};

// The rows of the rotate kinds.
struct FnmRotateRows {
  static constexpr u32 kMarkerBit0 = 0x1;
  static constexpr FnmAnimRow kPlain{};                                                          // 20, 26
  static constexpr FnmAnimRow kAdd{.firstMarker = kMarkerBit0, .runningGrow = true};             // 21
  static constexpr FnmAnimRow kAccel{.runningGrow = true};                                       // 22
  static constexpr FnmAnimRow kRandom{.firstMarker = kMarkerBit0};                               // 23, 24, 27, 29
  static constexpr FnmAnimRow kRandomAccel{.firstMarker = kMarkerBit0, .accelTimesStep = true};  // 25
  static constexpr FnmAnimRow kGoal{.goalRestarts = true, .appliesDisabled = true};              // 28
  static constexpr FnmAnimRow kAddGoal{.legStep = 1.0f, .anyCycleDisables = true};               // 30
};

FNM_FAMILY_KIND(_fnmRotateNormal, _fnmNormal, FnmRotateFamily, FnmRotateRows::kPlain, 20)
FNM_FAMILY_KIND(_fnmRotateAdd, _fnmAdd, FnmRotateFamily, FnmRotateRows::kAdd, 21)
FNM_FAMILY_KIND(_fnmRotateAccel, _fnmAccel, FnmRotateFamily, FnmRotateRows::kAccel, 22)
FNM_FAMILY_KIND(_fnmRotateRandomNormal, _fnmRandomNormal, FnmRotateFamily, FnmRotateRows::kRandom, 23)
FNM_FAMILY_KIND(_fnmRotateRandomAdd, _fnmRandomAdd, FnmRotateFamily, FnmRotateRows::kRandom, 24)
FNM_FAMILY_KIND(_fnmRotateRandomAccel, _fnmRandomAccel, FnmRotateFamily, FnmRotateRows::kRandomAccel, 25)
FNM_FAMILY_KIND(_fnmRotateSin, _fnmSin, FnmRotateFamily, FnmRotateRows::kPlain, 26)
FNM_FAMILY_KIND(_fnmRotateRandomSin, _fnmRandomSin, FnmRotateFamily, FnmRotateRows::kRandom, 27)
FNM_FAMILY_KIND(_fnmRotateGoal, _fnmGoal, FnmRotateFamily, FnmRotateRows::kGoal, 28)
FNM_FAMILY_KIND(_fnmRotateRandomGoal, _fnmRandomGoal, FnmRotateFamily, FnmRotateRows::kRandom, 29)
FNM_FAMILY_KIND(_fnmRotateAddGoal, _fnmAddGoal, FnmRotateFamily, FnmRotateRows::kAddGoal, 30)
