// The plant boss's four part species: tentacle arm A (kind 25, six slots
// R1, R2, R3, L1, L2, L3), tentacle arm B (26, eight slots, its own model
// scale), the large flower (27) and the small flower (28).
//
// TEnemyPlantPartT carries what the four share over a per-kind traits row:
// the task linked right after the boss's task (at the tail of group 0 when
// no task has the parent ID), the boss looked up every frame, sleeping and
// active, the frame bookkeeping, the sight matrices and the protocol
// fields of TEnemyPlantPart.
//
// Every frame (calc, level 1): without a boss the part ends its own task
// (at the end of the walk when the walk runs it) and does nothing more.
// Otherwise it takes the boss's joint matrix for its kind and slot; awake,
// it runs the enemy frame, whose transform hook places the model (arm A:
// the joint matrix times the offset matrix; arm B: its placement matrix
// times the offset matrix, scaled by its model scale; the flowers: the
// joint matrix times the local matrix), and counts its timers down; then
// it clears its next request. Sleeping, it runs no module and draws
// nothing.
//
// A part whose model does not load, or lacks a joint, has no matrix for
// that joint: its sight and seed points answer false.
//
// Main thread only; construct while a game task manager is current.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/enemy/EnemyCollision.h"
#include "game/enemy/EnemySpecies.h"
#include "game/enemy/plant/EnemyPlant.h"
#include "game/enemy/plant/EnemyPlantData.h"
#include "game/enemy/plant/EnemyPlantSight.h"

// What a kind differs in: kind, species record, the joint kind the boss's
// get_joint_matrix_world takes, whether the status reports sight_on, the
// sight row it starts with, the name its position factory prints.
struct VRBPlantPartTraits {
  int kind;
  const VRBEnemySpeciesData<VRBEnemyCollisionModelModule>* data;
  int jointKind;
  bool reportsSightOn;
  bool sightQuery;
  const SPlantSightHeader* sightRow;
  int sightMatrices;  // the largest sight row
  const char* name;
};

template <class T>
class TEnemyPlantPartT : public VRBEnemySpecies<T, VRBEnemyCollisionModelModule, VRBSpeciesBaseOrder::EnemyFirst,
                                                TEnemyPlantPart> {
  using Species =
      VRBEnemySpecies<T, VRBEnemyCollisionModelModule, VRBSpeciesBaseOrder::EnemyFirst, TEnemyPlantPart>;

 public:
  using Mat34 = ov::_sSerial::_sMatrix34;
  using Vec3 = ov::_sSerial::_sVector3d;

  ~TEnemyPlantPartT() override = default;

  void calc();
  void draw();
  void ebProcessTransformPreFunc() override;
  void addMenu(const char* title) override;
  // Ends the part's own task.
  void TerminateNow();

  // The matrix its model is placed at (see the file comment).
  Mat34 modelMatrix() const;
  // Places the model at m: world matrix, position and the move module's.
  void placeModel(const Mat34& m);
  // Previous and current sequence -1, previous and current frame -1.
  void resetFrames();
  // The damage hook's part: the life module's own pending damage taken out
  // (both pending damages and the direction cleared), damaged = it was not
  // 0; the damage taken is returned. The life never falls through shots.
  float takeBodyDamage();
  // A new sight set of count sights of the type following the sight
  // matrices: the sight time (adjusted when not negative, printed with
  // T::bInfo), T::sight_warning, the radius, the part's maximum life,
  // no hit-break sound, time-up scaling, switched on.
  void beginSight(int count, int type, float radius);
  // The AI frame's bookkeeping: the previous and current sequence and frame
  // (-1 without a playing animation; a new sequence counts its previous
  // frame as -1).
  void trackFrames();
  // The frame passes f in whatever sequence plays (previous < f <=
  // current); wrapped: a frame below the previous one counts the previous
  // as -1, so a loop's first frames pass again.
  bool passes(float f) const { return prev_frame < f && f <= cur_frame; }
  bool passesWrapped(float f) const { return (cur_frame < prev_frame ? -1.0f : prev_frame) < f && f <= cur_frame; }

  Mat34 world_matrix = Mat34::unit;      // the boss's joint matrix (arm B: only drawn in debug)
  Mat34 placement_matrix = Mat34::unit;  // the factory's, relative to the boss (arm B: its world placement)
  Mat34 offset_matrix = Mat34::unit;     // the flowers' local matrix
  Vec3 position = Vec3::zero;
  int prev_seq = -1;
  float prev_frame = -1.0f;
  int cur_seq = -1;
  float cur_frame = -1.0f;
  int timer = 0;
  int second_timer = 0;
  int frame_counter = 0;
  int hold_counter = 0;
  bool damaged = false;
  float model_scale = 1.0f;

 protected:
  // The constructor steps: the task linked after the parent's task (or at
  // the group's tail), the task ID recorded, the placement stored (identity
  // for null), the model scale (arm B), then init.
  TEnemyPlantPartT(const Mat34* placement, int parentTaskId, int slot, float scale,
                   const VRBEnemyOptionData* option);

  static const VRBPlantPartTraits& traits() { return T::kTraits; }
  // A kind's own steps after the enemy frame of an awake part, and after
  // its drawing; nothing unless the kind hides them.
  void afterFrame() {}
  void drawExtras() {}

 private:
  void init(const VRBEnemyOptionData* option);
};

class TEnemyPlantArmA : public TEnemyPlantPartT<TEnemyPlantArmA> {
 public:
  static const VRBPlantPartTraits kTraits;
  static inline int wait_catch = 30;
  static inline int wait_attack = 30;
  static inline float wait_speed = 0.8f;
  static inline int sight_warning = 240;
  static inline float sight_radius[6] = {14, 8, 8, 8, 14, 8};
  static inline bool bInfo = false;
  static inline int j_part_no = 0;
  static inline Vec3 sight_offset = Vec3::zero;

  // The AI states the boss reads.
  enum State : int {
    APPEAR = 0, READY = 1, SIGHTS = 2, ATTACKING = 3, DEAD = 4, GROUND = 5, GROUND_LOOP = 6, GROUND_AFTER = 7,
    CATCHING = 8, CATCH_SIGHTS = 9, RELEASING = 10, RELEASED = 11, SEED_SETTLE = 12, SEED_READY = 13,
    SEED_THROW = 14,
  };
  // The outcome of the current sight set.
  enum SightResult : int {
    SIGHT_RUNNING = kPlantSightRunning, SIGHT_TIMED_OUT = kPlantSightTimedOut, SIGHT_DESTROYED = kPlantSightDestroyed
  };

  TEnemyPlantArmA(const Mat34* placement, int parentTaskId, int slot, const VRBEnemyOptionData* option)
      : TEnemyPlantPartT(placement, parentTaskId, slot, 1.0f, option) {}
  // A wake-up in a mode (type -1 to 7): the model at the joint matrix with
  // its filter colour cleared, the offset matrix identity, a new wait
  // variant, the mode's timer, sequences and AI state, the sight row of the
  // type (row 0 for -1), the frame bookkeeping and counters cleared.
  void reinit(int type);

  // The hooks of the enemy frame.
  void append_damage_func() override;
  void beginDeathFunc() override;
  void decLifeFunc(float&) override {}
  void beginDamageFunc() override {}
  int getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) override;
  void ebProcessAIFunc() override;
  void ebProcessSequenceFunc() override;
  void ebProcessMotion_postUpdateLocalMatrixFunc() override {}
  void ebAnimLoopFunc() override;
  // The calc step's own part: the kidnap display's frame and the sight
  // set's frame; and the draw step's: the kidnap display, the debug axes.
  void afterFrame();
  void drawExtras();

  // A new sight set of the current row (only without one): its time, the
  // slot's radius times scale, the arm's life; sight result 0.
  void set_sight(int sightType, float scale);
  // The plant parts' sight step (EnemyPlantSight.h) with arm A's row.
  void calc_sight();
  void set_camera();
  void reset_camera();
  int get_sight_time() const { return sight_time; }
  bool set_air(int row, int type);
  void set_seat_vibration(int row);
  void dead_arm_a();
  // The current sequence is seq and the frame passes f (previous < f <=
  // current); _2 with the wrap rule of the waits: a frame below the
  // previous one counts the previous as -1.
  bool check_frame_step_over(int seq, float f) const;
  bool check_frame_step_over_2(int seq, float f) const;
  // Debug: nothing calls it.
  int get_sequence_no() const { return cur_seq; }
  void ebProcessStartFunc() {}
  // The kidnap display of the boss while a catch 4 to 6 or damage sequence
  // plays.
  void setRikMirel();
  void calcRikMirel();
  void drawRikMirel();

  // The slot's waiting sequence (R3 and L3 with the variant: 12 and 13).
  int waitSequence() const;

  int wait_variant = 0;
  int sight_result = SIGHT_RUNNING;
  bool missing_bone_said = false;

 private:
  friend struct PlantArmAEvents;
  void startAttack();
  void requestFirst(int seq);
  void runStates();
  void releaseSequence();
  VRBEnemySOModule& so() { return m_Modules.m_SOModule; }
  Vec3 tip() const;
};

class TEnemyPlantArmB : public TEnemyPlantPartT<TEnemyPlantArmB> {
 public:
  static const VRBPlantPartTraits kTraits;
  static inline int wait_dead = 30;
  static inline int wait_appear_sub = 20;
  static inline int wait_appear = 75;
  static inline float dead_frame_speed = 1.5f;
  static inline int wait_attack = 30;
  static inline int sight_warning = 240;
  static inline float sight_radius = 6.0f;
  static inline bool bInfo = false;
  static inline Vec3 sight_offset = Vec3::zero;

  // The AI states the boss reads.
  enum State : int { APPEAR = 0, READY = 1, SIGHTS = 2, ATTACKING = 3, DEAD = 4 };

  // A scale of 0 or less (it divides the sight's collision scale) is taken
  // as 1.0, said on the console.
  TEnemyPlantArmB(const Mat34* placement, int parentTaskId, int slot, float scale, const VRBEnemyOptionData* option)
      : TEnemyPlantPartT(placement, parentTaskId, slot, scale, option) {}
  // A wake-up: the model at the placement, full opacity, the offset matrix
  // identity, a new wait index; type 2 with a subtype goes straight into
  // its waiting loop at a random point, any other call rises first. AI
  // state 0, the frame bookkeeping cleared.
  void reinit(int type, int subtype);

  // The hooks of the enemy frame.
  void append_damage_func() override;
  void beginDeathFunc() override;
  void decLifeFunc(float&) override {}
  void beginDamageFunc() override {}
  int getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) override;
  void ebProcessAIFunc() override;
  void ebProcessSequenceFunc() override;
  void ebProcessMotion_postUpdateLocalMatrixFunc() override {}
  void ebAnimLoopFunc() override;
  // The calc step's own part (the sight set's frame) and the draw step's
  // (the debug axes).
  void afterFrame();
  void drawExtras();

  // A new sight set (only without one): one sight of radius sight_radius
  // times the model scale whose collision is scaled by 1 / model scale.
  void set_sight();
  // The plant parts' sight step (EnemyPlantSight.h) with arm B's row.
  void calc_sight();
  void set_camera();
  // Awake: asleep at once, true; asleep: false. Nothing calls it.
  bool set_sleep();
  bool set_air(int row);
  bool set_seat_vibration(int row);
  void dead_arm_b();
  int waitSequence() const { return 1 + wait_index; }

 private:
  void runStates();
  void fallAsleep();
  void setAlpha(float a, bool forced);
  VRBEnemySOModule& so() { return m_Modules.m_SOModule; }
  Vec3 tip() const;

 public:
  int wait_index = 0;
  int sight_result = kPlantSightRunning;
  bool phase_jump_pending = false;
  bool phase_jump_done = true;
  bool missing_bone_said = false;
  int attack_variant = 0;
  float alpha = 1.0f;
};

// What the small flower does otherwise than the large one; everything
// else the two share (EnemyPlantFlower.cpp).
struct VRBPlantFlowerRow {
  bool attacks;           // has "ATTACK_01" (and takes action 2)
  bool sightOnCatch;      // reinit(3) raises the sight request; state 8 shows it
  bool reportsResult;     // state 9 reports its sight's end to the boss
  bool holdsRelease;      // a next pulse with a non-negative result: state 10 (else 11)
  int afterHurt;          // state once "DAMAGE_01" has run out: 16 or 1
  bool fullSight;         // set_sight: adjusted time, no hit-break sound, time-up scale, result reset
  bool bodyStoredDamage;  // a body hit takes the stored damage (else the sight's own power)
  bool hitCues;           // combo, effects, cues, report and air on a hit
  bool calcsSight;        // the sight step ends with the sight's own calc
  bool scalesInBattle;    // the two-player phase scales the sight up and down
};

// The flowers' names, the same for both kinds.
struct VRBPlantFlowerNames {
  // The sequences by name, numbered as the large flower's (the small one
  // has no ATTACK_01 and numbers the rest one lower).
  enum Seq : int {
    WAIT_01, ATTACK_01, DAMAGE_01, BARTH_01, CLOSE_NOW, CLOSE_WAIT, OPEN_NOW, CATCH_01_RIK, CATCH_02_RIK,
    CATCH_03_RIK, CATCH_01_MIR, CATCH_02_MIR, CATCH_03_MIR, DAMAGE_02,
  };
  // The AI states the boss reads (5 to 7 and 12 to 14 are not used).
  enum State : int {
    BEFORE_READY = 0, READY = 1, SIGHT = 2, TIMED_OUT = 3, SHOT_DOWN = 4, CATCH_GRAB = 8, CATCH_HOLD = 9,
    CATCH_RELEASE = 10, CATCH_OVER = 11, APPEAR = 15, IDLE = 16, ATTACK = 17, HURT = 18, CLOSED = 19,
  };
  enum SightResult : int { SIGHT_RUNNING = 0, SIGHT_TIMED_OUT = 1, SIGHT_DESTROYED = 3 };
};

// The large and the small flower: one body over VRBPlantFlowerRow. The boss
// wakes them, sets their actions and next pulses; they open, close, bite
// and, in the two-player struggle, catch a player's character, the large
// one showing a timed sight whose end it reports with send_2p_result.
// Shots on a flower's body never lower its life: the large flower moves
// them onto its sight, and all the sight's damage goes to the boss.
template <class T>
class TEnemyPlantFlower : public TEnemyPlantPartT<T>, public VRBPlantFlowerNames {
 public:
  using Mat34 = ov::_sSerial::_sMatrix34;
  using Vec3 = ov::_sSerial::_sVector3d;

  // The model at the joint matrix, the local matrix identity. Mode 3 starts
  // the catch of the side the boss names (see the source); any other mode
  // idles in state 16 with "WAIT_01". Counters, requests and the frame
  // bookkeeping are cleared.
  void reinit(int mode);
  // A boss action (0 to 5); one that does not apply changes nothing.
  void action_change(int action);
  // A new sight (only without one and with its matrices).
  void set_sight();
  // The sight's matrix from its joint, then its time-out, hits and breaks.
  void calc_sight();

  void append_damage_func() override;
  void beginDeathFunc() override;
  void decLifeFunc(float&) override {}
  void beginDamageFunc() override {}
  int getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) override;
  void ebProcessAIFunc() override;
  void ebProcessSequenceFunc() override {}
  void ebProcessMotion_postUpdateLocalMatrixFunc() override {}
  void ebAnimLoopFunc() override {}
  void afterFrame();
  void drawExtras();

  // Debug members nothing calls: the frame test, the AI step's first half.
  bool check_frame_step_over(int seq, float f) const {
    return this->cur_seq == seq && this->prev_frame < f && f <= this->cur_frame;
  }
  void ebProcessStartFunc();

  // The sequence index of a name in this kind's table (-1: not in it).
  static int seq(Seq name) {
    if (T::kRow.attacks || name == WAIT_01) return name;
    return name == ATTACK_01 ? -1 : name - 1;
  }

  int sight_result = SIGHT_RUNNING;
  int reserved = 0;
  float stored_damage = 0.0f;  // the large flower's last body hit
  bool missing_bone_said = false;

 protected:
  using TEnemyPlantPartT<T>::TEnemyPlantPartT;

 private:
  void frameBookkeeping();
  void runStates();
  // Clear the stack, request first and queue then (-1 none).
  void play(Seq first, int then);
  VRBEnemySOModule& so() { return this->m_Modules.m_SOModule; }
};

class TEnemyPlantFlowerL : public TEnemyPlantFlower<TEnemyPlantFlowerL> {
 public:
  static const VRBPlantPartTraits kTraits;
  static const VRBPlantFlowerRow kRow;
  static inline int sight_warning = 240;
  static inline int sight_time = 480;  // shared by every large flower
  static inline float sight_radius = 25.0f;
  static inline float sight_life = 100.0f;
  static inline bool bInfo = false;
  static inline Vec3 sight_offset = Vec3::zero;
  static inline int j_part_no = 0;

  TEnemyPlantFlowerL(const Mat34* placement, int parentTaskId, int slot, const VRBEnemyOptionData* option)
      : TEnemyPlantFlower(placement, parentTaskId, slot, 1.0f, option) {}

  // Debug members nothing calls: the adjusted sight time of t (said under
  // bInfo); the boss's air and seat rows, true when the boss exists.
  int get_sight_time(int t) const;
  bool set_air(int row);
  bool set_seat_vibration(int row);
};

class TEnemyPlantFlowerS : public TEnemyPlantFlower<TEnemyPlantFlowerS> {
 public:
  static const VRBPlantPartTraits kTraits;
  static const VRBPlantFlowerRow kRow;
  static inline int sight_warning = 240;
  static inline int sight_time = 480;
  static inline float sight_radius = 10.0f;
  static inline float sight_life = 100.0f;
  static inline bool bInfo = false;
  static inline Vec3 sight_offset = Vec3::zero;
  static inline int j_part_no = 0;

  TEnemyPlantFlowerS(const Mat34* placement, int parentTaskId, int slot, const VRBEnemyOptionData* option)
      : TEnemyPlantFlower(placement, parentTaskId, slot, 1.0f, option) {}
};

extern template class TEnemyPlantPartT<TEnemyPlantArmA>;
extern template class TEnemyPlantPartT<TEnemyPlantArmB>;
extern template class TEnemyPlantPartT<TEnemyPlantFlowerL>;
extern template class TEnemyPlantPartT<TEnemyPlantFlowerS>;
extern template class TEnemyPlantFlower<TEnemyPlantFlowerL>;
extern template class TEnemyPlantFlower<TEnemyPlantFlowerS>;
