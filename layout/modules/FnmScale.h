// The scale kinds 40 to 50: each frame three factors that scale the leaf
// matrix along the leaf's own axes. The leaf builds its matrix afresh every
// frame, so any growth over time lives in the module's factors, which start
// at (1, 1, 1).
//
//  40 Normal        factors × the frame's step
//  41 Add           1 + rate × counter
//  42 Accel         1 + acceleration × counter² / 2
//  43 RandomNormal  drawn factors × the frame's step
//  44 RandomAdd     1 + drawn rate × counter at the start, then + rate × step
//  45 RandomAccel   the running integral of a drawn acceleration, from 1
//  46 Sin           a sine per axis between two extremes
//  47 RandomSin     the same with drawn period, extremes and phase
//  48 Goal          factors moving through goal keys from (1, 1, 1), set up
//                   again at every window entry
//  49 RandomGoal    factors moving through drawn goal keys from (1, 1, 1)
//  50 AddGoal       a running sum from (0, 0, 0) of a rate moving from
//                   (1, 1, 1) through goal keys
//
// The random kinds read a uniform flag after their own words: set, one
// draw of the x range (table index 0; the random sine's extremes B and A
// indices 1 and 2, its phase 3; a random goal's goal index 1) scales all
// three axes, and the y and z ranges are not read.
//
// A sine period of 0 or not finite, a counter word outside 0 to 3, an empty
// key list and a goal cycle whose keys take no time disable the module.
// Main thread only.
#pragma once

#include "layout/modules/FnmAnimator.h"

// The family policy of the scale kinds: three factors, no sink, the uniform
// flag.
struct FnmScaleFamily : FnmFloatValues {
  static constexpr u32 N = 3;
  static constexpr u32 kSinkWords = 0;
  static constexpr f32 kUnit = 1.0f;
  static constexpr bool kUniform = true;
  struct Sink {};
  static void readSink(Sink&, const FnkMomParam&, u32) {}
  static bool drawTime(const Sink&) { return false; }
  static void apply(const _fnkMomBase*, ZvMatrix* m, const Sink&, const FnmValue<3>& f) {
    const KfVector v{f[0], f[1], f[2], 0.0f};
    ZvMatrixScale(m, &v);
  }
  static void draw(const _fnkMomBase*, ZvMatrix*, const Sink&, const FnmValue<3>&) {}
};

// The rows of the scale kinds.
struct FnmScaleRows {
  static constexpr u32 kMarkerBit0 = 0x1;
  static constexpr FnmAnimRow kPlain{};                                             // 40, 41, 42, 46
  static constexpr FnmAnimRow kRandom{.firstMarker = kMarkerBit0};                  // 43, 44, 45, 47, 49
  static constexpr FnmAnimRow kGoal{.goalRestarts = true};                          // 48
  static constexpr FnmAnimRow kAddGoal{.legStep = 1.0f, .anyCycleDisables = true};  // 50
};

FNM_FAMILY_KIND(_fnmScaleNormal, _fnmNormal, FnmScaleFamily, FnmScaleRows::kPlain, 40)
FNM_FAMILY_KIND(_fnmScaleAdd, _fnmAdd, FnmScaleFamily, FnmScaleRows::kPlain, 41)
FNM_FAMILY_KIND(_fnmScaleAccel, _fnmAccel, FnmScaleFamily, FnmScaleRows::kPlain, 42)
FNM_FAMILY_KIND(_fnmScaleRandomNormal, _fnmRandomNormal, FnmScaleFamily, FnmScaleRows::kRandom, 43)
FNM_FAMILY_KIND(_fnmScaleRandomAdd, _fnmRandomAdd, FnmScaleFamily, FnmScaleRows::kRandom, 44)
FNM_FAMILY_KIND(_fnmScaleRandomAccel, _fnmRandomAccel, FnmScaleFamily, FnmScaleRows::kRandom, 45)
FNM_FAMILY_KIND(_fnmScaleSin, _fnmSin, FnmScaleFamily, FnmScaleRows::kPlain, 46)
FNM_FAMILY_KIND(_fnmScaleRandomSin, _fnmRandomSin, FnmScaleFamily, FnmScaleRows::kRandom, 47)
FNM_FAMILY_KIND(_fnmScaleGoal, _fnmGoal, FnmScaleFamily, FnmScaleRows::kGoal, 48)
FNM_FAMILY_KIND(_fnmScaleRandomGoal, _fnmRandomGoal, FnmScaleFamily, FnmScaleRows::kRandom, 49)
FNM_FAMILY_KIND(_fnmScaleAddGoal, _fnmAddGoal, FnmScaleFamily, FnmScaleRows::kAddGoal, 50)
