// The plant boss and the common base of its sixteen parts, as other
// subsystems see them.
//
// The boss (kind 24) owns nothing of its parts: each part is its own enemy
// and task, linked right after the boss's task, which finds the boss again
// every frame through its parent task ID (the boss gone: the part ends its
// own task). The parts (EnemyPlantParts.h) report to the boss through
// __child_status and take its requests through the function family of
// EnemyPlantChild.h.
//
// Stand-in: what it leaves out. The plant boss's body, registry, life and
// fight: TEnemyBossPlant is a task with the drum can handle the auto-player
// reads, a settable "offset" matrix that get_joint_matrix_world hands out,
// a settable phase and two-player side, and the parts' other requests
// written to the stand-in log (game/shell/util/StandInLog.h) as
// "plant.<call>(<arguments>)".
//
// Main thread only.
#pragma once

#include <memory>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/enemy/EnemySpecies.h"
#include "game/enemy/boss/EnemyBossBase.h"
#include "game/shell/TaskSystem.h"

class TObjOsoDrumcan;
class VRBSightTimeModule;
struct SPlantSightHeader;

// The report of one part, filled by get_child_status_*.
struct __child_status {
  s32 state;    // -1 while the part sleeps, else its AI state
  u8 has_sight; // 1 while the part holds a timed sight set
  u8 sight_on;  // arms only: the sight request; the flowers leave it alone
};

class TEnemyBossPlant : public VRBEnemyBossBase, public _acpTask<TEnemyBossPlant> {
 public:
  static constexpr int kArmACount = 6;
  static constexpr int kArmBCount = 8;
  // Frames a two-player catch waits before its sight, and the release frame
  // that ends a catch.
  static inline int Battle2P_sight_wait = 150;
  static inline int Battle2P_finish_time = 180;

  // Linked at the head of group 0 of the current game task manager.
  TEnemyBossPlant() { setTaskID(ulHandle); }

  // The world matrix of the boss's "offset" node into out, for a part of
  // `kind` (0 arm A, 1 large flower, 2 small flower, 3 arm B) in `slot`.
  // Arms A and the flowers take slots up to 5, arms B below 8, other kinds
  // any slot. Out of range, or out null: out is not written.
  void get_joint_matrix_world(ov::_sSerial::_sMatrix34* out, int kind, int slot) const;

  int get_2p_attack_side() const { return attack_side; }
  void add_damage(float d) { damage_pool += d; }
  void send_2p_result(bool timedOut);
  void calcRikMirel();
  void drawRikMirel();
  void set_air(int row, int type);
  void set_seat_vibration(int row, bool base);
  void sleep_child_a(int slot);
  void sleep_child_b(int slot);
  void dead_child(int slot);

  TObjOsoDrumcan* m_pDrumcan = nullptr;
  ov::_sSerial::_sMatrix34 offset_matrix = ov::_sSerial::_sMatrix34::unit;
  int phase = 0;
  int attack_side = 0;
  int battle2p_result = 0;
  int battle2p_plant_won = 0;
  float damage_pool = 0.0f;
};

// The boss of a part's parent task ID: null when no task holds the handle
// or the task is no plant boss.
TEnemyBossPlant* vrbPlantBossOf(u32 parentTaskId);

// What every part holds for the protocol with its boss, and the base the
// auto-player reaches the parts through.
class TEnemyPlantPart : public VRBSpeciesEnemyPart {
 public:
  // Arms A: the first sight of the current row whose debug_get_pos answers;
  // arms B and the large flower: sight 0 (their rows hold one). False while
  // sleeping, without a sight set, or for the small flower.
  bool debug_get_sight_pos(ov::_sSerial::_sVector3d& pos) const;

  // The boss's phase, -1 without a boss.
  int get_boss_phase() const;
  TEnemyBossPlant* boss() const { return vrbPlantBossOf(parent_task_id); }

  u32 parent_task_id = 0xFFFFFFFFu;
  int slot = -1;
  bool active = false;
  bool sleeping = false;
  int ai_state = 0;
  bool sight_request = false;
  int sight_time = 0;
  bool next_request = false;
  int action_request = -1;
  VRBSightTimeModule* sight = nullptr;  // owned; null when none
  const SPlantSightHeader* sight_row = nullptr;
  std::unique_ptr<ov::_sSerial::_sMatrix34[]> sight_matrices;
  bool sight_query = true;  // debug_get_sight_pos answers (not the small flower)

 protected:
  TEnemyPlantPart() = default;
  ~TEnemyPlantPart() override;
};

class TEnemyPlantArmA;
class TEnemyPlantArmB;
class TEnemyPlantFlowerL;
class TEnemyPlantFlowerS;
