// The reference species' files beside the fixture course, in the bank
// volume "stage1" where stage 1's spider is looked for (its model by the
// recipe line "scene ... spider.recipe" of the set recipe):
//
// - every distinct animation file its table names (EnemySampleData.cpp), at
//   "stage1/anim/enemy/spider/<file>": short tracks of "j_pelvis" and
//   "j_chest" by what the name says: the wait a slow bob of the body, walks
//   and runs a quick one with the root "offset" going ahead kWalkStep a
//   frame (the ground spider walks on them by that root), attacks a lunge of the chest, damages a jerk back
//   with the body tipped up, deaths the body sinking onto its side and
//   staying there;
// - its collision file "enemy/tt_spider_a/col_colli_j_chest.pvo" at
//   "stage1/collision/...": a box kSampleBox units on a side round the chest
//   joint, of the ENEMY material (BODY, ENEMY).
//
// The same bytes every run. Main thread only, with the reflection library
// started (the object files' writers).
#pragma once

#include <string>

#include "base/platform/Types.h"

namespace dataset {

namespace fixture {
inline constexpr f32 kSampleBox = 10.0f;
inline constexpr f32 kSamplePelvisY = 4.0f;  // the pelvis above "offset", as the recipe stands it
}  // namespace fixture

// Writes the files under the bank's directory; false with the reason in
// *error for a file that cannot be written.
bool writeFixtureSample(const std::string& bankDirectory, std::string* error);

// The number of distinct animation files the species' table names.
int fixtureSampleAnimationCount();

}  // namespace dataset
