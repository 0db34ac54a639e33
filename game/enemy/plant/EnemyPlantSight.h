// The sight step the plant parts share: every awake frame a part moves its
// sight matrices to their bones, ends a timed-out sight set, hands shots
// on its sights and body hits inside a sight to that sight, breaks or
// damages it and passes every point of damage to the boss.
//
//   sight_result = vrbPlantSightStep(kPlantSightArmA, *this, m_Modules, damaged, 0.0f, missing_bone_said);
//
// What the kinds differ in is one row (SPlantSightKind). The result is the
// part's sight result: 0 running (or no set), 1 timed out (the set is
// deleted, no hit taken), 3 every sight broken (the set is deleted).
// Main thread only.
#pragma once

class VRBEnemyModules;
class TEnemyPlantPart;

struct SPlantSightKind {
  // The damage of a body hit inside sight i: the power recorded on sight
  // 0's collision, on sight i's own, or the part's stored damage.
  enum BodyPower : int { FIRST_SIGHT, OWN_SIGHT, STORED };
  BodyPower bodyPower;
  // The shooter's combo and player, effects 24 and 25, the cues, the
  // cooperation report and the boss's air; without them a hit only takes
  // the sight's life, clears a hit that did not break it and reaches the
  // boss.
  bool reactions;
  // The set's own calc after the hits while it is still valid.
  bool runCalc;
  const char* name;  // the part's name in the console line of a missing bone
};

inline constexpr SPlantSightKind kPlantSightArmA = {SPlantSightKind::FIRST_SIGHT, true, false, "EnemyPlantArmA"};
inline constexpr SPlantSightKind kPlantSightArmB = {SPlantSightKind::OWN_SIGHT, true, false, "EnemyPlantArmB"};

inline constexpr int kPlantSightRunning = 0;
inline constexpr int kPlantSightTimedOut = 1;
inline constexpr int kPlantSightDestroyed = 3;

// The step over the part's sight row, sight matrices and sight set.
// damaged is the frame's body hit: it is read and cleared (a stale hit
// point is never tested again). stored is the damage of the STORED row.
// A bone the model lacks leaves its sight matrix where it was, said once
// (missingBoneSaid).
int vrbPlantSightStep(const SPlantSightKind& kind, TEnemyPlantPart& part, VRBEnemyModules& modules, bool& damaged,
                      float stored, bool& missingBoneSaid);
