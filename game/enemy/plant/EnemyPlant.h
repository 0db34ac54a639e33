// The plant boss and the common base of its sixteen parts, as other
// subsystems see them.
//
// The boss (kind 24, "su_plant_stalk.efo") is rooted at (0, 9, -346) of the
// current stage area, turned toward the game camera. It owns nothing of its
// parts: each part is its own enemy and task, linked right after the boss's
// task, which finds the boss again every frame through its parent task ID
// (the boss gone: the part ends its own task). The boss creates one part a
// frame (six arms A, eight arms B, the large and the small flower) and
// starts its fight once all sixteen are active (`ready`). The parts report
// to the boss through __child_status and take its requests through the
// function family of EnemyPlantChild.h; the damage their weak points take
// is pooled (add_damage) and taken from the boss's life, never below the
// current phase's floor.
//
// Stand-in: what it leaves out. The fight script (the AI hook runs
// StartFunc, then phase 3's steps while the phase is 3): nothing starts the
// seed volleys (SeedManager, EnemyPlantSeed.h) or creates the drum can.
//
// Main thread only; construct while a game task manager is current.
#pragma once

#include <memory>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "engine/runtime/scene/Tree.h"
#include "game/enemy/EnemyCollision.h"
#include "game/enemy/EnemySpecies.h"
#include "game/enemy/boss/EnemyBossBase.h"
#include "game/enemy/boss/EnemyKidnapPair.h"
#include "game/shell/TaskSystem.h"

class TObjChain;
class TObjOsoDrumcan;
class VRBSightTimeModule;
struct SPlantSightHeader;

// The report of one part, filled by get_child_status_*.
struct __child_status {
  s32 state;    // -1 while the part sleeps, else its AI state
  u8 has_sight; // 1 while the part holds a timed sight set
  u8 sight_on;  // arms only: the sight request; the flowers leave it alone
};

// One record of the boss's part registries.
struct ChildWork {
  int kind = -1;                 // -1 empty, 0 arm A, 1 large flower, 2 small flower, 3 arm B
  VRBEnemyBase* part = nullptr;  // null while not created; not owned
  __child_status status = {-1, 0, 0};
};

// The placement of an arm-A slot on the stalk (model frame, radians): the
// joint carrying its root bulb, the part to create there (0 arm A, 1 large
// flower, 2 small flower) and the frame range of its seed attack.
struct __plant_arm_a_data {
  float position[3];
  const char* joint;
  float rotation[3];
  int kind;
  float attack_frame_min, attack_frame_max;
};
// An arm-B slot: its place before the vehicle, its model scale, its turn
// (radians once the start-up conversion from degrees has run) and the flag
// it is woken with.
struct __pos_rot_scale {
  float position[3];
  float scale;
  float rotation[3];
  int flag;
};
// A flower's placement on the stalk.
struct __pos_rot {
  float position[3];
  const char* joint;
  float rotation[3];
  int kind;
};
template <class Row>
struct PlantPlacementData {
  const Row* table;
  int count;
};

// One life row, by phase (fractions of the maximum life): the phase ends
// at or below the threshold; the life never falls below the floor in it.
struct SPlantLifeRow {
  float threshold;
  float floor;
};

// A seat-and-air row: {swing type (7, 8, 9; -1 none), p1, p2, p3, air id
// (0 none), row of enemy_air_time_data, two unread words}.
struct SPlantSeatRow {
  int type, p1, p2, p3, airId, airRow, pad0, pad1;
};

inline constexpr int Sequence_BossPlant_Size = 4;
inline constexpr int Animation_BossPlant_Size = 4;
inline constexpr int Collision_BossPlant_Size = 5;
inline constexpr int kPlantPhaseRows = 8;
inline constexpr int kPlantSeatRows = 12;
inline constexpr int kPlantCameraRows = 9;

extern const VRBEnemySpeciesData<VRBEnemyCollisionModelModule> EnemyBossPlantData;
extern const SSequence* const Sequence_BossPlant[Sequence_BossPlant_Size];
extern const char* Sequence_BossPlant_NameTbl[Sequence_BossPlant_Size];
extern const VRBEnemySOModule::SAnimationTable Animation_BossPlant[Animation_BossPlant_Size];
extern const VRBEnemyCollisionModelModule::SDataTable Collision_BossPlant[Collision_BossPlant_Size];
extern const VRBEnemySightModule::SSightData Sight_BossPlant_debug[6];
struct SPlantSightSet {
  int count;
  const VRBEnemySightModule::SSightData* rows;
};
extern const SPlantSightSet Sight_BossPlant_center;

// Filled at start-up (positions, rotations, the arm B's degrees).
extern __plant_arm_a_data ArmA_PosRot_Table[6];
extern __pos_rot_scale ArmB_PosRotScale_Table[8];
extern __pos_rot FlowerL_PosRot_Table[1];
extern __pos_rot FlowerS_PosRot_Table[1];
extern const PlantPlacementData<__plant_arm_a_data> ArmA_PosRotData;
extern const PlantPlacementData<__pos_rot_scale> ArmB_PosRotScaleData;
extern const PlantPlacementData<__pos_rot> FlowerL_PosRotData;
extern const PlantPlacementData<__pos_rot> FlowerS_PosRotData;

extern const SPlantLifeRow plant_life_table[kPlantPhaseRows];
extern const float BossPlantRatio[kPlantPhaseRows];
extern const float cposY_for_camera[kPlantCameraRows];
extern const SPlantSeatRow DataBossPlant_SeatVib[kPlantSeatRows];
inline constexpr int kPlantKidnapRows = 4;
extern const VRBEnemyAnimationTable BossPlant_Anim_Rik[kPlantKidnapRows];
extern const VRBEnemyAnimationTable BossPlant_Anim_Mirel[kPlantKidnapRows];
extern const VRBSOModule::SSimpleAnimationTable BossPlant_AnimTable_Rik[kPlantKidnapRows];
extern const VRBSOModule::SSimpleAnimationTable BossPlant_AnimTable_Mirel[kPlantKidnapRows];

class TEnemyBossPlant : public VRBEnemyBossBase, public _acpTask<TEnemyBossPlant> {
 public:
  using Mat34 = ov::_sSerial::_sMatrix34;
  using Vec3 = ov::_sSerial::_sVector3d;

  static constexpr int kKind = 24;
  static constexpr int kArmACount = 6;
  static constexpr int kArmBCount = 8;
  static constexpr u32 kRoarCue = 0x1F71540D;
  static constexpr u32 kHurtCue = 0x1F71540E;
  static constexpr u32 kSeedShotCue[2] = {0x1F721E0A, 0x1F721E0D};
  static constexpr int kHurtEffect = 22;

  // Tunables (frames at 60 a second; sight lives are the sights' life).
  static inline int NormalA_sight_time = 280;
  static inline float NormalA_sight_life = 20.0f;
  static inline int NormalC_sight_time = 135;
  static inline float NormalC_sight_life = 40.0f;
  static inline int Ground_sight_time[4] = {230, 200, 200, 290};
  static inline float Ground_sight_life = 20.0f;
  static inline int Ground_create_arm[4] = {6, 4, 4, 6};
  static inline int Ground_camera_wait_1 = 210;
  static inline int Ground_camera_wait_2 = 30;
  static inline int Ground_wait_barth = 10;
  static inline int Ground_wait_barth_start = 10;
  static inline int Battle2P_sight_time = 300;
  static inline float Battle2P_sight_life = 60.0f;
  // Frames a two-player catch waits before its sight, and the release frame
  // that ends a catch.
  static inline int Battle2P_sight_wait = 150;
  static inline int Battle2P_finish_time = 180;
  static inline int NormalB_sight_time = 110;
  static inline float NormalB_sight_life = 40.0f;
  static inline int NormalB_create_arm = 8;
  static inline int NormalB_wait_barth = 10;
  static inline int Drumcan_sight_time = 480;
  static inline int Seed_attack_wait = 100;
  static inline int Seed_wait_sight_seed = 10;
  static inline int seed_shot_sound = 10;
  static inline int Birth_wait_min = 3;
  static inline int Birth_wait_max = 8;
  static inline float Camera_sight_bias_x = 0.0f;

  static inline float arm_base_bias_y = -6.0f;
  static inline const char* name_arm_base = "su_plant_syokusyu_moto.efo";
  static inline Vec3 offset_pos = {0, 9, -346};
  static inline Vec3 drumcan_bias_pos = {0, 12, 30};
  static inline float bias_rot_y_plant_arm_b = -0.17f;

  TEnemyBossPlant(const Mat34& matrix, const VRBEnemyOptionData* option);
  ~TEnemyBossPlant() override;

  void init(const Mat34& matrix, const VRBEnemyOptionData* option);
  // The task procedures (levels 1 and 2): the build-up until `ready`, then
  // the fight's frame; nothing drawn before `ready`.
  void calc();
  void draw();

  // Hooks.
  void ebProcessAIFunc() override;
  // Life 0 or less: the script's last step (39), timer 0.
  void ebProcessSequenceFunc() override;
  // The body stays where init placed it: the frame's movement is cleared.
  void ebProcessTransformPreFunc() override;
  // The pooled part damage becomes the life module's only pending damage.
  void append_damage_func() override;
  void addMenu(const char* path) override;

  // The AI frame's first step: frames, sequence, position, every status.
  // Without a playing animation the frame reads -1.
  void StartFunc();
  void get_child_status_all();
  // life / maximum <= the phase's threshold.
  bool check_life() const;
  // The start of the fight, once the build-up ends.
  void reinit();
  // Cuts the pool so that the life stays at the phase's floor at least.
  void limit_life();

  // Called by the parts. The world matrix of the model's "offset" node into
  // out, for a part of `kind` (0 arm A, 1 large flower, 2 small flower, 3
  // arm B) in `slot`: arms A and the flowers take slots up to 5, arms B
  // below 8, other kinds any slot. Out of range, out null or no model: out
  // is not written.
  void get_joint_matrix_world(Mat34* out, int kind, int slot) const;
  void add_damage(float d) { damage_pool += d; }
  // Phase 5, an arm in the slot, no birth wait: the birth wait starts.
  void sleep_child_a(int slot);
  // Phase 2, an arm B in the slot, no birth wait: the birth wait of the
  // ground sub-stage starts (0 after sub-stage 0).
  void sleep_child_b(int slot);
  // The part of `kind` in `slot` leaves its registry; a slot outside that
  // registry, or another kind, changes nothing.
  void dead_child(int slot, int kind);
  int get_2p_attack_side() const { return attack_side; }
  // The two-player struggle (EnemyPlantBoss2P.cpp). A sight's end in a
  // bout: the plant's when one times out, the players' when both are shot.
  void send_2p_result(bool plantWon);
  // The held characters the arms mark visible: placed (rows 2 and 3 lower
  // by rikmirel_pos), stepped and their heads offered to the camera, the
  // hair chain run only while the second one shows; and drawn.
  void calcRikMirel();
  void drawRikMirel();
  // The characters' models and the hair chain, at init.
  void initRikMirel();
  // Phase 3's step: false when the step is none of 17 to 22.
  bool battle2p_step();
  static inline Vec3 rikmirel_pos = {0, -1.5f, 0};
  static inline Vec3 rikmirel_ang = {0, 0, 0};

  // The script's cue operations.
  // 0 to 6: the phase and its stage ratio; anything else is said and
  // changes nothing.
  void setPhase(int phase);
  // Camera interest setting n (0 to 8; below 0 only the priority reset).
  void set_camera(int n);
  // Seat position n (0 to 9; others nothing).
  void setSeatTurn(int n);
  // Seat swing of row 0 to 11 (base: the base swing), an endless one's
  // handle kept; row below 0 stops the kept swing; above 11 nothing.
  void set_seat_vibration(int row, bool base);
  // Air blow of row 0 to 11: type 0 to 2 picks the air-time row's A (row
  // 6) or B ids, another type the row's own id; rows without air nothing.
  void set_air(int row, int type);
  // The hurt reaction: damage then wait sequences, flowers' action 3, the
  // hurt cue and effect 22 at "offset".
  void set_damage_motion();
  // The sight time of the current phase (-1 in phase 4: unchanged).
  int get_sight_time() const;
  // The drum can's release: TObjOsoDrumcan::s_bSightOn set; the current
  // drum (drumcan_id) then becomes a camera target of kind 1 with a new
  // sight of the adjusted Drumcan_sight_time. False when no task lives
  // under drumcan_id; true when one lives, drum or not.
  bool set_sight_drumcan();
  // A seed volley's launch points to the seed manager: the six arm tips
  // in slot order (the stalk's "j_stalk_4" for an empty slot or a tip not
  // found), then in later volleys four of them again drawn without
  // repetition.
  void set_seed_positions();
  // The world translation of a node of the boss's model (pos without it).
  Vec3 nodeTranslation(const char* node) const;
  // Debug queries nothing calls: the volley has ended; a random frame of
  // an arm-A slot's attack frames (-1 outside 0 to 5).
  bool check_seed_attack_end() const;
  float get_seed_attack_frame(int slot) const;
  // A new drum can on its dolly for the finale, its sight off until the
  // dolly has brought it in; the previous task under drumcan_id ended.
  // False (said) when the dolly cannot be made.
  bool create_drumcan();
  // drumcan_id names a live drum can.
  bool exist_drumcan() const { return drumcan() != nullptr; }
  // The current drum can, null when drumcan_id names no live drum.
  TObjOsoDrumcan* drumcan() const;

  // Part creation (placement relative to "offset"); the calc_offset
  // placement of an arm B before the vehicle.
  void create_child_arm_a(ChildWork& record, const __plant_arm_a_data* rec, int slot);
  void create_child_arm_b(ChildWork& record, const __pos_rot_scale* rec, int slot);
  void create_child_flower_l(ChildWork& record, const __pos_rot* rec, int slot);
  void create_child_flower_s(ChildWork& record, const __pos_rot* rec, int slot);
  void calc_offset_matrix_arm_b(const __pos_rot_scale* rec, Mat34& m) const;

  // Part steering (EnemyPlantBossSteer.cpp), over the registries' status
  // records; empty records and missing registries are skipped. Arm-A slots
  // 1 and 4 take part only with all_six. A counted wake needs budget
  // (arms_to_create) and no birth wait, takes one from the budget, sets
  // the birth wait and wakes one part.
  int get_barth_wait() const;  // frames; outside phases 2 and 5 a draw
  // Woken in the phase's mode (any_state: awake ones too), with_sight the
  // request off at the phase's sight time; true when a part woke.
  bool reset_child_arm_a(bool counted, bool any_state, bool with_sight);
  // One counted wake of a random sleeping arm A.
  bool reset_child_arm_a_random();
  // Ground sub-stage 0: any sleeping arm B after a random skip; the later
  // sub-stages (b2): only the arms of the sub-stage's list. Each is placed
  // before the vehicle first.
  void reset_child_arm_b(bool counted);
  void reset_child_arm_b2(bool counted);
  void reset_child_flower_l(bool any_state);
  void reset_child_flower_s(bool any_state);
  // One sight to an idle arm A while fewer than max show one: mode 1 by
  // the pairs in turn (the seat turns to the pair), else any idle arm.
  bool set_child_sight_arm_a_num(int max, bool on, int mode);
  bool set_child_sight_arm_b_num(int max, bool on);
  // Sub-stages 1 to 3: every idle arm of the list until the list is
  // served, then set_child_sight_arm_b_num.
  void set_child_sight_arm_b_num2(int max, bool on);
  void set_child_sight_arm_a_all(bool on);
  void set_child_sight_arm_b_all();
  void debug_set_child_sight_arm_a_all();
  void debug_set_child_sight_arm_b_all();
  void set_child_sight_time_arm_a_all();
  void set_child_sight_time_flower_l_all();
  void set_max_life_for_sight_arm_a_all(float life);
  void set_max_life_for_sight_arm_b_all(float life);
  void set_max_life_for_sight_flower_l_all(float life);
  // Requests to the awake parts (arms A: in allowed slots); the flowers'
  // action to the large, then the small flower.
  void set_next_child_arm_a_all();
  void set_next_child_flower_l_all();
  void set_next_child_flower_s_all();
  void set_action_child_flowers(int action);
  // Nothing calls it: a random seed-ready arm A throws.
  bool set_child_seed_arm_a_num(int max);
  // Whether every existing arm is in the states of type, and (min >= 0)
  // the type's counted state occurs at least min times; arm B false
  // without its registry.
  bool check_child_status_arm_a(int type, int min) const;
  bool check_child_status_arm_b(int type, int min) const;

  // Debug queries nothing calls.
  bool check_frame_step_over(int seq, float frame) const;
  bool check_child_sight_arm_a(Vec3& pos) const;

  VRBEnemySOModule& so() { return modules.m_SOModule; }
  const VRBEnemySOModule& so() const { return modules.m_SOModule; }
  // The registry of a part kind and its size; null for another kind.
  ChildWork* registry(int kind, int* count);

  VRBEnemyCollisionModelModule collision;
  VRBEnemyBossModules modules;
  bool ready = false;
  float damage_pool = 0.0f;
  Mat34 base_matrix = Mat34::unit;
  Vec3 pos = Vec3::zero;
  Vec3 rot = Vec3::zero;
  Vec3 stage_pos = Vec3::zero;
  int prev_seq = -1;
  float prev_frame = -1.0f;
  int cur_seq = -1;
  float cur_frame = -1.0f;
  int phase = 0;
  int step = 0;
  int wait_count = 0;
  int timer = 0;
  int birth_wait = 0;
  int seed_sight_wait = 0;
  int battle2p_round = 0;
  int battle2p_result = 0;
  int battle2p_plant_won = 0;
  int attack_side = 0;
  int battle2p_first_fail = 0;
  bool all_six = false;
  int seed_sound_count = 0;
  int arms_to_create = 0;
  int keep_sound = 0;
  int command_count = 0;
  ChildWork child_arm_a[kArmACount];
  std::unique_ptr<ChildWork[]> child_arm_b;
  std::unique_ptr<ChildWork[]> child_flower_l;
  std::unique_ptr<ChildWork[]> child_flower_s;
  u32 drumcan_id = 0;
  bool drumcan_event = false;
  bool drumcan_timed_out = false;
  int ground_index = 0;
  int arm_b_sight_count = 0;
  int seed_attack_count = 0;
  int arm_b_sight_list = 0;
  int ground_skip = 0;
  int group_index = 0;
  // [0] the first player's character, [1] the second's with the hair
  // chain; the arms mark them visible and pick their rows.
  VRBKidnapPair kidnap_model;
  Mat34 kidnap_base_matrix = Mat34::unit;
  Mat34 kidnap_matrix = Mat34::unit;
  struct ArmBase {
    ov::_sTree tree;
    Mat34 offset = Mat34::unit;
  } arm_base[kArmACount];
  u32 task_id = 0;
  int swing_handle = -1;
  int swing_base_handle = -1;

 private:
  // One build-up pass: at most one part created; true when every part
  // exists and is active.
  bool buildUp();
  void seedSounds();
  void placeArmBases();
  bool allowedArmA(int slot) const;
  bool countedWakeRefused() const;
  void countWake();
  void wakeArmA(ChildWork& r, bool withSight);
  void wakeArmB(int slot);
  int armBListEntry() const;
};

// The one live plant boss, null when none.
extern TEnemyBossPlant* enemy_boss_plant;

// The drum can's report to the boss named by task_id: it exploded (false)
// or its sight timed out (true). Another ID changes nothing.
void send_boss_plant(int task_id, bool timed_out);
// The seed manager's seat and air cues: nothing without a plant boss.
void EnemyBossPlantSeat(int row, bool base);
void EnemyBossPlantAir(int row);
// Debug entry points nothing calls.
void debug_step_stage_command(void*);
bool debug_boss_plant_ptr();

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
