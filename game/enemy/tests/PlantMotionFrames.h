// The lengths the plant's parts' motions need to reach the frames their
// events and states wait for: arm A's strike holds at 40, its catch-4 drop
// comes at 148, the releases (catch 3, catch 6 and the damage) end at 180,
// and its dead loop is 20 frames, after which the arm sleeps; every other
// motion of the plant runs kAnimationFrames. The arena's fixture models and
// the data set's still motions share them. Header only.
#pragma once

namespace enemytest::plant {

inline constexpr int kAnimationFrames = 120;

// Arm A's animation rows (Animation_PlantArmA) and their lengths.
struct ArmARowFrames {
  int first, last, frames;
};
inline constexpr ArmARowFrames kArmARowFrames[] = {
    {20, 25, 20},   // dead
    {62, 67, 200},  // catch 3, the release of the other arms
    {68, 68, 160},  // catch 4, L3
    {70, 70, 200},  // catch 6, L3
    {71, 71, 160},  // catch 4, R3
    {73, 75, 200},  // catch 6, R3; the damages
};
inline int armAFrames(int row) {
  for (const ArmARowFrames& r : kArmARowFrames) {
    if (row >= r.first && row <= r.last) return r.frames;
  }
  return kAnimationFrames;
}

}  // namespace enemytest::plant
