// TEnemyBossMantis: the mantis boss (enemy kind 23, model "su_mantis.efo"):
// a giant mantis that runs beside the ride, jumps, stalks, snatches one of
// the two player characters and finally flies. The class, its fields and
// its tables live here; its files split it by aspect:
//
//   EnemyBossMantisData.cpp   every constant table (sequences, animations,
//                             collision, kidnap sub-models, sights, damage
//                             pairs, life floors, seat rows)
//   EnemyBossMantisLife.cpp   construction, init, the frame, draw, the
//                             kidnap slots, destruction, the factory
//   EnemyBossMantisMove.cpp   keep-distance, ground probes, root motion and
//                             the orientation the model takes each frame
//   EnemyBossMantisAI.cpp     the start step and the phase machine
//   EnemyBossMantisSequence.cpp  attack steps, frame events, the carried
//                             character and the flight displacement
//   EnemyBossMantisFeedback.cpp  seat vibration, air and the frame's
//                             feedback by sequence
//   EnemyBossMantisSights.cpp the sight sets, their hits and time-ups, the
//                             life floors, the death and the sound items
//
// Sequence ids follow fixed arithmetic that the behaviour relies on: a
// left-hand sequence is its right-hand one + 1, and the kidnap sequence of
// side s (0 right arm, 1 left), character c (0 first, 1 second) and step k
// (0 grab, 1 hold loop, 2 finish, 3 hit while holding) is 52 + 4s + 8c + k.
// The data file checks both at compile time.
//
// Private to game/enemy/boss and its tests. Main thread only; construct it
// while a game task manager is current.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/enemy/EnemySpecies.h"
#include "game/enemy/EnemySubModel.h"
#include "game/enemy/boss/EnemyBossBase.h"
#include "game/enemy/boss/EnemyBossFactories.h"
#include "game/enemy/boss/EnemyKidnapPair.h"
#include "game/shell/TaskSystem.h"

class TObjChain;

// The sequences: {name, category, animation row, blend frames (-1 the
// module's default, 0 none), loop}. Every one has a single step at speed 1
// with no option entries; its priority is its category's.
// clang-format off
#define VRB_MANTIS_SEQUENCES(X)                                                                  \
  X(RUN01, 0, 31, -1, 1) X(RUN01C, 0, 31, -1, 1) X(RUN01R, 0, 32, -1, 1) X(RUN01L, 0, 33, -1, 1) \
  X(ATTACK10, 3, 31, -1, 0) X(ATTACK1C, 3, 0, -1, 0) X(ATTACK1R, 3, 1, -1, 0) X(ATTACK1L, 3, 2, -1, 0) \
  X(DAMAGE01, 4, 11, 0, 0) X(DAMAGE02R, 4, 12, 0, 0) X(DAMAGE02L, 4, 13, 0, 0)                   \
  X(DAMAGE03R, 4, 14, 0, 0) X(DAMAGE03L, 4, 15, 0, 0) X(DAMAGE04, 4, 16, 0, 0)                   \
  X(DAMAGE05R, 4, 17, 0, 0) X(DAMAGE05L, 4, 18, 0, 0)                                            \
  X(JUMP01A, 1, 56, -1, 0) X(JUMP01B, 1, 57, 0, 0) X(JUMP01C, 1, 58, 0, 0) X(JUMP01B_, 1, 57, 0, 1) \
  X(ATTACK02, 0, 59, -1, 1) X(ATTACK03C, 0, 60, -1, 1) X(ATTACK03R, 0, 61, -1, 1) X(ATTACK03L, 0, 62, -1, 1) \
  X(ATTACK04C, 3, 63, -1, 0) X(ATTACK04R, 3, 64, -1, 0) X(ATTACK04L, 3, 65, -1, 0)              \
  X(JUMP02, 1, 66, 0, 0)                                                                         \
  X(WAIT01R, 0, 34, -1, 1) X(WAIT01L, 0, 35, -1, 1) X(WAIT02R, 0, 36, -1, 1) X(WAIT02L, 0, 37, -1, 1) \
  X(WAIT03R, 0, 38, -1, 1) X(WAIT03L, 0, 39, -1, 1) X(WAIT04R, 0, 40, -1, 1) X(WAIT04L, 0, 41, -1, 1) \
  X(WALK01R, 0, 42, -1, 1) X(WALK01L, 0, 43, -1, 1) X(TURN01R, 0, 44, -1, 0) X(TURN01L, 0, 45, -1, 0) \
  X(ATTACK5RC, 3, 3, -1, 0) X(ATTACK5R, 3, 4, -1, 0) X(ATTACK5LC, 3, 5, -1, 0) X(ATTACK5L, 3, 6, -1, 0) \
  X(DAMAGE06R, 4, 19, 0, 0) X(DAMAGE06L, 4, 20, 0, 0) X(DAMAGE07R, 4, 21, 0, 0) X(DAMAGE07L, 4, 22, 0, 0) \
  X(DAMAGE08R, 4, 23, 0, 0) X(DAMAGE08L, 4, 24, 0, 0) X(DAMAGE09R, 4, 25, 0, 0) X(DAMAGE09L, 4, 26, 0, 0) \
  X(ATTACK6A_RIK, 0, 46, -1, 0) X(ATTACK6B_RIK, 3, 47, 0, 1) X(ATTACK6C_RIK, 3, 48, 0, 0)       \
  X(DAMAGE13B_RIK, 4, 49, 0, 0)                                                                  \
  X(ATTACK6AL_RIK, 0, 55, -1, 0) X(ATTACK6BL_RIK, 3, 52, 0, 1) X(ATTACK6CL_RIK, 3, 53, 0, 0)    \
  X(DAMAGE13BL_RIK, 4, 54, 0, 0)                                                                 \
  X(ATTACK6A_MIR, 0, 50, -1, 0) X(ATTACK6B_MIR, 3, 47, 0, 1) X(ATTACK6C_MIR, 3, 48, 0, 0)       \
  X(DAMAGE13B_MIR, 4, 49, 0, 0)                                                                  \
  X(ATTACK6AL_MIR, 0, 51, -1, 0) X(ATTACK6BL_MIR, 3, 52, 0, 1) X(ATTACK6CL_MIR, 3, 53, 0, 0)    \
  X(DAMAGE13BL_MIR, 4, 54, 0, 0)                                                                 \
  X(ATTACK9A, 1, 7, -1, 0) X(ATTACK9A_, 1, 8, -1, 0) X(ATTACK9B, 0, 9, 0, 1) X(ATTACK9C, 3, 10, -1, 0) \
  X(DAMAGE14C, 4, 27, 0, 0) X(DAMAGE14R, 4, 28, 0, 0) X(DAMAGE14L, 4, 29, 0, 0) X(DAMAGE15, 4, 30, 0, 0) \
  X(DEAD, 5, 31, 0, 0)
// clang-format on

// The sequence ids, SEQ_<name>.
enum VRB_MANTIS_SEQ : int {
#define VRB_MANTIS_SEQ_ID(name, category, animation, blend, loop) SEQ_##name,
  VRB_MANTIS_SEQUENCES(VRB_MANTIS_SEQ_ID)
#undef VRB_MANTIS_SEQ_ID
      SEQ_NUM
};

// The kidnap sequence of side s, character c and step k (see above).
constexpr int vrbMantisKidnapSeq(int side, int chara, int step) { return SEQ_ATTACK6A_RIK + 4 * side + 8 * chara + step; }

// One row of the boss's life floors, indexed by phase; thresholds and floors
// are fractions of the maximum life. The name and the last word are kept
// as written and read by nobody.
struct SMantisLifeRow {
  float threshold;  // the phase ends below it
  float floor;      // the life never drops below it in the phase
  const char* area;
  int unused;
};

// One seat-and-air row: {vibration type (7, 8, 9: seat patterns 0, 1, 2;
// -1 none), a, b, c, air kind (0 none), air-time row, -1, -1}.
struct SMantisSeatRow {
  int type, a, b, c, airKind, airRow, pad0, pad1;
};

// A sight set: how many rows, and the rows.
struct SMantisSightSet {
  int count;
  const VRBEnemySightModule::SSightData* rows;
};

// A damage pair: the sequence while sights remain, the one when the set is
// destroyed.
struct SMantisDamagePair {
  int remain, last;
};

extern const VRBEnemySpeciesData<VRBEnemyCollisionModelModule> EnemyBossMantisData;
extern const SSequence* const Sequence_BossMantis[SEQ_NUM];
extern const char* Sequence_BossMantis_NameTbl[SEQ_NUM];
inline constexpr int Sequence_BossMantis_Size = SEQ_NUM;
inline constexpr int Sequence_BossMantis_NameTbl_Size = SEQ_NUM;
inline constexpr int Animation_BossMantis_Size = 67;
inline constexpr int Collision_BossMantis_Size = 30;
extern const VRBEnemySOModule::SAnimationTable Animation_BossMantis[Animation_BossMantis_Size];
extern const char* const Anim_BossMantis_NameTbl[Animation_BossMantis_Size];
extern const VRBEnemyCollisionModelModule::SDataTable Collision_BossMantis[Collision_BossMantis_Size];

inline constexpr int kMantisKidnapRows = 8;
extern const VRBEnemyAnimationTable BossMantis_Anim_Rik[kMantisKidnapRows];
extern const VRBEnemyAnimationTable BossMantis_Anim_Mirel[kMantisKidnapRows];
extern const VRBSOModule::SSimpleAnimationTable BossMantis_AnimTable_Rik[kMantisKidnapRows];
extern const VRBSOModule::SSimpleAnimationTable BossMantis_AnimTable_Mirel[kMantisKidnapRows];

extern const SMantisSightSet Sight_BossMantis_phase1[2];
extern const SMantisSightSet Sight_BossMantis_phase2[6];
extern const SMantisSightSet Sight_BossMantis_phase3[3];
extern const SMantisSightSet Sight_BossMantis_phase3_2P[2];
extern const SMantisSightSet Sight_BossMantis_phase4[2];
extern const SMantisSightSet Sight_BossMantis_phase5[1];
// The row tables whose radius the fight sets before each use; the boss
// copies them (m_aSightPhase4, m_aSightPhase5) and writes only its copies.
extern const VRBEnemySightModule::SSightData Sight_BossMantis_phase_4[1];
extern const VRBEnemySightModule::SSightData Sight_BossMantis_phase_4_2nd[1];
extern const VRBEnemySightModule::SSightData Sight_BossMantis_phase_5[1];

extern const SMantisDamagePair damage_sequence_id_mantis_phase1[3];
extern const SMantisDamagePair damage_sequence_id_mantis_phase1_2nd[4];
extern const SMantisDamagePair damage_sequence_id_mantis_phase2_center[1];
extern const SMantisDamagePair damage_sequence_id_mantis_phase2_right[1];
extern const SMantisDamagePair damage_sequence_id_mantis_phase2_left[1];
extern const SMantisDamagePair damage_sequence_id_mantis_phase3_01[4];
extern const SMantisDamagePair damage_sequence_id_mantis_phase3_02[3];
extern const SMantisDamagePair damage_sequence_id_mantis_phase3_03[5];
extern const SMantisDamagePair damage_sequence_id_mantis_phase3_2P[1];
extern const SMantisDamagePair damage_sequence_id_mantis_phase4[1];
extern const SMantisDamagePair damage_sequence_id_mantis_phase4_2nd[1];
extern const SMantisDamagePair damage_sequence_id_mantis_phase5[1];
extern const SMantisDamagePair* const damage_sequence_id_mantis_phase3_ptr[3];
extern const SMantisDamagePair* const damage_sequence_id_mantis_phase4_ptr[2];

extern const SMantisLifeRow life_table[8];
extern const SMantisSeatRow DataBossMantis_SeatVib[10];

class TEnemyBossMantis : public VRBEnemyBossBase, public _acpTask<TEnemyBossMantis> {
 public:
  using Vec3 = ov::_sSerial::_sVector3d;
  using Mat34 = ov::_sSerial::_sMatrix34;

  static constexpr int kKind = 23;
  static constexpr const char* kModel = "su_mantis.efo";
  static constexpr const char* kBlurLayout = "qv_mantis_blur01.fnr";
  static constexpr u32 kStepCue = 0xff3b02;
  static constexpr float kStepLength = 10.0f;
  static constexpr float kPlaceRaise = 1000.0f;      // the ground search starts this far above the area's origin
  static constexpr float kAntennaTurn = 0.25f;       // radians about Y, left negative
  static constexpr int kCameraPriority = 5;

  // Tunables read by the behaviour.
  static constexpr int s_iSightScore = 20;
  static constexpr int s_iSightTimePhase1 = 260;
  static constexpr int s_iSightTimePhase2 = 110;
  static constexpr int s_iSightTimePhase3[3] = {240, 60, 320};
  static constexpr int s_iSightTimePhase3_2P = 300;
  static constexpr float Phase5_attack_height_bias = 40.0f;
  static constexpr float Phase5_away_height = 400.0f;
  static constexpr float Phase5_away_distance = 300.0f;
  static constexpr float Phase5_swa_distance_limit = 200.0f;
  static constexpr float Phase5_sight_radius_fix = 13.0f;
  static constexpr int Phase5_time_turn_away = 120;
  static constexpr int Phase5_time_turn_look = 40;
  static constexpr int Phase5_time_sight = 120;
  static constexpr int Phase5_approach_time_add = 40;
  static constexpr int approach_attack = 40;
  static constexpr float Phase6_attack_height_bias = 40.0f;
  static constexpr float Phase6_away_height = 600.0f;
  static constexpr float Phase6_away_distance = 700.0f;
  static constexpr float Phase6_sight_radius_min = 15.0f;
  static constexpr float Phase6_sight_radius_max = 20.0f;
  static constexpr float Phase6_sight_last_wait_base = 0.7f;
  static constexpr float Phase6_sight_last_wait_bias = 0.1f;
  static constexpr int Phase6_time_turn_away = 180;
  static constexpr int Phase6_time_turn_look = 60;
  static constexpr int Phase6_time_sight = 180;
  static constexpr int Phase6_approach_time_add = 8;
  static constexpr int Phase6_finish_time = 999;
  static constexpr float curve_pos_y = 0.005f;
  static constexpr float curve_c_pos_y = 0.05f;
  static constexpr float curve_pos_y_bias = 40.0f;

  static constexpr float fDistanceNeutralPhase1 = 80.0f;
  static constexpr float fDistanceAttackPhase1 = 60.0f;
  static constexpr float fDistanceNeutralPhase2 = 45.0f;
  static constexpr float fDistanceAttackPhase2 = 40.0f;
  static constexpr float fDistanceNeutralPhase3 = 55.0f;
  static constexpr float fDistanceAttackPhase3 = 50.0f;
  static constexpr float fDistanceAttackPhase4 = 50.0f;
  static constexpr float fHeightBaseNeutralPhase4 = 450.0f;
  static constexpr float fHeightBaseAttackPhase4 = 50.0f;
  static constexpr int stage3_boss_wait = 60;
  static constexpr int stage3_boss_wait_add = 34;
  static constexpr int stage3_boss_catch = 20;
  static constexpr float fff[3] = {10.0f, -15.0f, 65.0f};  // index 1 back probe, 2 front probe
  // The turn of phase-5 legs 0, 1 and 2 (later legs turn at random).
  static constexpr float BossMantisFlyTurnData[4] = {0.0f, 0.7f * 3.14159265358979f, 0.0f, 0.0f};

  TEnemyBossMantis(const Mat34& matrix, const VRBEnemyOptionData* option);
  ~TEnemyBossMantis() override;

  void init(const Mat34& matrix, const VRBEnemyOptionData* option);
  // The task procedures (levels 1 and 2).
  void calc();
  void draw();
  void calcRikMirel();
  void drawRikMirel();
  void addMenu(const char* path) override;

  // Camera interest: kind 4 (the catch) priority 3 and no mode word, any
  // other kind priority 5 with mode word 1; bone "j_pelvis", range 2000.
  void set_camera(int kind);

  // Movement: the keep-distance step (sideways across the target line),
  // the two ground probes, a flight step no code calls.
  void calc_move_distance(float sideways);
  void attach_ground(float yaw);
  void calc_move_flying();
  void ebProcessTransformPreFunc() override;
  void ebProcessMotion_postUpdateLocalMatrixFunc() override;

  // The AI: the start step, then the phase machine.
  void ebProcessAIFunc() override;
  void ebProcessStartFunc();
  void ebAnimLoopFunc() override;
  // The side test of the ground walk; restarts the turn timer.
  bool set_action_phase4();
  // The sequence function: attack steps, frame events, displacement.
  void ebProcessSequenceFunc() override;
  // Seat row 0 to 9 (above 9 nothing; below 0 stops the boss's own endless
  // vibration, if it started one); direct: a base vibration.
  void set_seat_vibration(int row, bool direct);
  // The air of seat row 0 to 9 (any other row, or a row without air,
  // nothing): its air-time row's length, and the blow type of target 0 to 2
  // from that row's set A (seat row 4) or set B (the others); any other
  // target blows the seat row's own air kind.
  void set_air(int row, int target);
  // The frame's feedback of the current sequence, calc's step after the
  // jump sounds: leg trails, footsteps, the kidnap's cues, seat and air.
  void frameFeedback();

  // Sights and life.
  void set_sights(int count, const VRBEnemySightModule::SSightData* rows, int time);
  static int get_sight_time(int base);
  void hitSightFunc() override;
  void beginSightTimeUpFunc() override;
  void decLifeFunc(float& damage) override;
  void beginDeathFunc() override;
  int getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) override;
  // Whether the life is below the phase's end threshold (-1: this phase).
  bool check_life_(int phase) const;
  // Cuts the damage so that the life stays at the phase's floor at least
  // (never below 0); the phase's row.
  const SMantisLifeRow* check_life(float& damage, int phase) const;

  // Small queries.
  bool check_frame_step_over(int seq, float frame) const;
  static float get_difficulty_system(float value, bool invert);
  static int get_action_move_next(int action, bool anyOfThree);
  static int get_action_move_next2(int action, bool random);
  // Whether frame f of the current sequence was reached this frame:
  // previous < f <= current, previous -1 on the first frame of a sequence.
  bool frameReached(float f) const { return m_fFramePrev < f && f <= m_fFrame; }

  VRBEnemyBossModules& modules() { return m_Modules; }
  VRBEnemySOModule& so() { return m_Modules.m_SOModule; }
  // The boss's two antenna matrices (left, right) the chains hang from.
  const Mat34& antennaMatrix(int i) const { return m_mtxAntenna[i]; }
  int antennaChain(int i) const { return m_hAntenna[i]; }

  VRBEnemyCollisionModelModule m_Collision;
  VRBEnemyBossModules m_Modules;

  Vec3 m_vPos = Vec3::zero;
  float m_fAngleX = 0, m_fAngleY = 0, m_fAngleZ = 0;
  Vec3 m_vMove = Vec3::zero;
  Vec3 m_vAngleToTarget = Vec3::zero;
  Mat34 m_mtxRot = Mat34::unit;
  int m_iSeqIdPrev = -1;
  float m_fFramePrev = -1;
  int m_iSeqId = -1;
  float m_fFrame = -1;
  int m_iDistanceFrames = 60;
  int m_iSightDelay = 0;
  int m_iFinishCount = 0;
  int m_iBossWait = 0;
  int m_iAttack02Loops = 0;
  int m_iFrameCount = 0;
  int m_iPhase = 0;
  int m_iAction = 0;
  int m_iSide = 0;
  int m_iTurnTimer = 0;
  int m_iSwayFrames = 0, m_iSwayDir = 0;
  float m_fSwayAmp = 0;
  int m_iSwayCount = 0, m_iSwayPeriod = 0;
  float m_fSwayOffset = 0;
  float m_fBankOut = 0, m_fBank = 0;
  bool m_bBankToSide = false;
  Vec3 m_vImpulse = Vec3::zero;
  Vec3 m_vApproachAngles = Vec3::zero;
  int m_iTurnFrames = 0;
  bool m_bAwaySide = false;
  int m_iAttackStep = 0;
  bool m_bAttackStep = false;
  bool m_bJumpRequest = false;
  int m_iAttackVariant = 0;
  int m_iAttackVariant1 = 0;
  float m_fDistanceTarget = fDistanceNeutralPhase1;
  float m_fDistance = 0;
  bool m_bAttachGround = true;
  bool m_bSightTimeUp = false;
  bool m_bFlying = false;
  float m_fArenaAngle = 0;
  Vec3 m_vTarget = Vec3::zero;
  Vec3 m_vFlyTarget = Vec3::zero;
  bool m_bOffsetMotion = false;
  Mat34 m_mtxOffsetPrev = Mat34::unit;
  Mat34 m_mtxOffsetDelta = Mat34::unit;
  Mat34 m_mtxWorld = Mat34::unit;
  int m_iPhase3SightStep = 0;
  int m_iKidnapCount = 0;
  int m_iKidnapChara = 0;
  int m_iPhase3SightIndex = 0;
  int m_iPhase5SightCount = 0, m_iPhase2SightCount = 0;
  float m_fSpeed = 0, m_fSpeedTarget = 0, m_fSpeedRate = 0.125f;
  int m_hJumpSound0 = 0, m_hJumpSound1 = 0;
  float m_fCurveY = 0;
  int m_iSightSet = 0;
  int m_hStepSound = 0;
  bool m_bFinished = false;
  VRBKidnapPair m_Kidnap;  // the carried characters and the second one's hair chain
  Mat34 m_mtxKidnap = Mat34::unit;
  int m_iKidnapTarget = 0;
  EffectBlur m_aBlur[2];              // [0] on "j_leg_a1_R", [1] on "j_leg_a1_L"
  int m_iSeatSwing = -1;

  // The boss's own copies of the row tables whose radius the fight writes:
  // a write never reaches the constant tables, so every mantis starts alike.
  VRBEnemySightModule::SSightData m_aSightPhase4[2];
  VRBEnemySightModule::SSightData m_aSightPhase5[1];

 private:
  // Step 7 of init: the ground under the current area's origin, facing
  // the camera.
  void place(const Mat34& matrix);
  // The antennae's matrices from their joints, turned outward; false for a
  // joint the model lacks (that matrix keeps its last value).
  bool refreshAntennae();
  void releaseSounds();
  // The AI's pieces.
  bool isFree() const;
  bool lifeBelowPhaseThreshold() const;
  bool areaIs(const char* name) const;
  bool attackStart();
  void startJumpSounds(bool onlyMissing);
  void takeOff(int action);
  void phase1();
  void phase2();
  void phase3();
  void flight();
  void legEnd();
  void legTurn();
  void legLook(bool forced);
  bool legOnScreen() const;
  float sideAngle() const;
  Mat34 arenaFrame() const;
  void sequencePhase1();
  void sequencePhase2();
  void sequencePhase3();
  void sequencePhase4();
  void sequenceFlight();
  void battleFlight();
  void attackFrameEvents();
  // A front leg's step: its dust and its sound at the foot.
  void footstep(bool right);
  // Ends the attack step (and the attack module's attack); with frames >= 0
  // the keep-distance eases back to distance over them.
  void closeAttack(int frames, float distance);
  // Requested, or queued behind a running damage sequence.
  void startOrQueue(int seq);
  void releaseJumpSounds();
  bool sightReady() const;
  // The sight-set start of the phase, from the sequence function.
  void startSights();
  // After the catch's set: the other character next, or the take-off.
  void grabOtherOrLeave();
  float m_fCoursePos = 0;  // the vehicle's course position, read once a frame

  Mat34 m_mtxAntenna[2] = {Mat34::unit, Mat34::unit};  // left, right
  bool m_bAntennaJoint[2] = {false, false};
  int m_hAntenna[2] = {0, 0};
};

// The factory of kind 23: the boss's enemy part, null when nothing was made.
// The twin takes a position and faces the ride vehicle.
VRBEnemyBase* new_EnemyBossMantis(const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option);
