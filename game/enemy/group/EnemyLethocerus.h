// TEnemyLethocerus (kind 9, "lethocerus"): the giant water bug. The set-up
// script makes a batch of them as one group through the statics below; each
// waits a random 0 to 63 frames, surfaces at a place around the group's
// base point, always faces the camera, swims at it in pushes, and dives to
// surface somewhere else (reinit). Each appearance has an action type:
//   0 swim close and dive   1 close strike        2 show and dive
//   3 jump from afar        4 glide in            5 strike at once
// The group shares through the registry (group_root) its count of
// successful strikes, which makes later attacks slower, its air cue, and
// who dies last (that one fires an air blast).
//
// Frame procedures: ready (loading, a few animations a frame; a termination
// request ends the bug there), wait (the
// start delay), init (set-up and the first appearance), then calc; draw at
// level 2. Without the registry, or with all its slots in use, a bug has no
// group: no air cue, no success count, no last-member blast. Without a ride
// vehicle the vehicle's pose is the identity at the origin; without a game
// camera the camera is the identity at the origin.
//
// Main thread only; create it while a game task manager is current.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/enemy/EnemySpecies.h"
#include "game/enemy/group/EnemyGroupMember.h"

class VRBEnemyOptionData;

// The sequences, one step each at speed 1 without option entries: name,
// category (priority = category x 0x10000), animation row, blend frames (-1
// default, 0 none), loop.
#define VRB_LETHOCERUS_SEQUENCES(X)  \
  X(SHOW01, 0, 27, 0, 0)             \
  X(SHOW02, 0, 28, 0, 0)             \
  X(WAIT01, 0, 30, 0, 1)             \
  X(WAIT02A, 0, 31, 0, 1)            \
  X(WAIT02R, 0, 32, 0, 0)            \
  X(WAIT02B, 0, 33, 0, 1)            \
  X(SWIM01, 0, 29, 0, 1)             \
  X(RETURN01, 1, 24, -1, 1)          \
  X(RETURN02, 1, 25, -1, 1)          \
  X(ATTACK01_A, 3, 0, -1, 0)         \
  X(ATTACK01_B, 3, 1, 0, 0)          \
  X(ATTACK01_C, 3, 2, 0, 0)          \
  X(ATTACK01_D, 0, 3, 0, 1)          \
  X(ATTACK02_A, 3, 6, -1, 0)         \
  X(ATTACK02_B, 3, 7, 0, 0)          \
  X(ATTACK02_C, 3, 8, 0, 0)          \
  X(ATTACK02_D, 0, 3, -1, 1)         \
  X(ATTACK03_A, 3, 9, 0, 0)          \
  X(ATTACK03_B, 3, 10, 0, 0)         \
  X(ATTACK03_C, 0, 11, 0, 1)         \
  X(ATTACK09_A, 3, 33, -1, 0)        \
  X(ATTACK09_B, 3, 2, 0, 0)          \
  X(ATTACK09_C, 0, 3, 0, 1)          \
  X(DAMAGE01, 4, 15, 0, 1)           \
  X(DAMAGE02, 4, 16, 0, 1)           \
  X(DAMAGE03, 4, 17, 0, 1)           \
  X(DEAD01, 5, 18, 0, 0)             \
  X(DEAD02, 5, 19, 0, 0)             \
  X(DEAD03, 5, 20, 0, 0)             \
  X(DEAD04, 5, 21, 0, 0)             \
  X(DEAD05, 5, 22, 0, 0)             \
  X(DEAD06, 5, 23, 0, 0)

inline constexpr int Sequence_Lethocerus_Size = 32;
inline constexpr int Animation_Lethocerus_Size = 35;
inline constexpr int Collision_Lethocerus_Size = 8;

extern const SSequence* const Sequence_Lethocerus[Sequence_Lethocerus_Size];
extern const char* const Sequence_Lethocerus_NameTbl[Sequence_Lethocerus_Size];
extern const VRBEnemySOModule::SAnimationTable Animation_Lethocerus[Animation_Lethocerus_Size];
extern const char* const Anim_Lethocerus_NameTbl[Animation_Lethocerus_Size];
extern const VRBEnemyCollisionModelModule::SDataTable Collision_Lethocerus[Collision_Lethocerus_Size];
extern const VRBEnemySpeciesData<VRBEnemyCollisionModelModule> EnemyLethocerusData;

// By air ID 0 to 2; column 4 the air-blower type (0 none), column 5 the row
// of enemy_air_time_data; the other columns are -1 and unread.
inline constexpr int kLethocerusSeatVibColumns = 8;
extern const s32 DataLethocerus_SeatVib[3][kLethocerusSeatVibColumns];

class TEnemyLethocerus : public VRBEnemySpecies<TEnemyLethocerus, VRBEnemyCollisionModelModule> {
 public:
  // Sequences, in the table's order.
  enum SEQ : int {
#define VRB_LETHOCERUS_ENUM(name, category, animation, blend, loop) name,
    VRB_LETHOCERUS_SEQUENCES(VRB_LETHOCERUS_ENUM)
#undef VRB_LETHOCERUS_ENUM
  };
  static constexpr int kKind = 9;
  static constexpr int kStartDelays = 64;     // the start delay is 0 to 63 frames
  static constexpr int kMoveEffectFrames = 240;
  static constexpr int kOffScreenFrames = 300;

  static inline float attack_motion_speed_B = 0.7f;  // the glide attack's animation speed
  static inline float attack_motion_speed_C = 0.7f;  // ATTACK03's animation speed
  static inline float attack_time_bias_A = 1.5f;     // factor on the jump's length
  static inline float return_motion_speed = 2.0f;    // the dives' animation speed
  static inline float hosei_frame_degree = 0.5f;     // lengthening per success of the group
  static inline float hosei_frame_limit = 2.0f;      // largest lengthening factor
  // Set by the set-up script before a batch: the group's place (in the
  // vehicle's frame, or a world position when enecon_id is not 0), the air
  // ID the group's first member hands on, the reset of the group's success
  // count. debug_flag (1 from the script) and app_side_now are taken over
  // by the next construction and set back to -1.
  static inline ov::_sSerial::_sVector3d vpos = ov::_sSerial::_sVector3d::zero;
  static inline int iAirID = 0;
  static inline bool hit_count_reset = false;
  static inline int enecon_id = 0;
  static inline int debug_flag = -1;
  static inline int app_side_now = -1;

  TEnemyLethocerus(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
  ~TEnemyLethocerus() override;

  void ready();
  void wait();
  void init();
  void calc();
  void draw() { m_Modules.draw(); }

  // A new appearance with an action type; mode 0 the first, -1 later ones.
  void reinit(int action, int mode);
  // A splash of set piece 4 on the water below the bug (or its pelvis) and
  // its cue.
  void set_effect_water(bool atPelvis);
  // Frame f of the sequence was passed in this frame's tracking.
  bool check_frame_step_over(int sequence, float f) const { return m_Track.check_frame_step_over(sequence, f); }
  // No enemy attacks and the sphere of radius 10 around the bug is on the
  // screen.
  bool canStartAttack() const;
  // The value lengthened (multiply) or shortened by the group's success
  // factor 1 + degree x successes, held to the limit (1 without a group).
  float get_hosei(float value, bool multiply, float limit) const;
  // One frame of the jump (ATTACK02_B: an arc to the camera's height in
  // front of it, arriving with the last frame left; nothing with no frame
  // left) and of the glide (closing 1 / (L x 0.5 + 1) of the way, L the
  // frames left after this one).
  void jump_move();
  void glide_move();
  // The jump attack from afar and the glide attack.
  void set_attack_sequence_AIFunc02_FAR();
  void set_attack_sequence_AIFunc02_TEST();

  void beginDeathFunc() override;
  void decLifeFunc(float& damage) override;
  void beginDamageFunc() override;
  void beginTerminateFunc() override;
  int getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) override;
  void ebProcessAIFunc() override;
  void ebProcessSequenceFunc() override;
  void ebProcessTransformPreFunc() override;
  void ebAnimLoopFunc() override;
  void addMenu(const char* label) override;

  ov::_sSerial::_sMatrix34 m_matCreate;
  const VRBEnemyOptionData* m_pOptionData = nullptr;
  int m_iGroupKind = kKind;
  int m_iGroupMemberNo = -1;
  int m_iState = 1;
  int m_iPhase = 0;
  int m_iAction = 0;
  int m_iActionNext = 3;
  bool m_bPlacedByMatrix = false;
  int m_iAppSide = -1;
  int m_iOffScreen = 0;
  bool m_bEneCon = false;
  ov::_sSerial::_sVector3d m_vecBase = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vecPos = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vecAngle = ov::_sSerial::_sVector3d::zero;
  VRBGroupFrameTrack m_Track;  // m_iSeqPrev, m_fFramePrev, m_iSeqNow, m_fFrameNow
  float m_fSavedFrameSpeed = 0;
  float m_fSwimSpeed = 0;
  float m_fSwimSpeedTarget = 0;
  float m_fSwimRate = 0.02f;
  ov::_sSerial::_sVector3d m_vecVelocity = ov::_sSerial::_sVector3d::zero;
  int m_iJumpFrames = 0;
  int m_iFramesLeft = 0;  // before the first set-up: the start delay
  bool m_bGravity = false;
  float m_fGravity = -0.0125f;
  float m_fFallSpeed = 0;
  bool m_bWait = false;
  float m_fWaitCount = 0;
  float m_fWaitLimit = 0;
  float m_fWaterY = 0;
  ov::_sSerial::_sVector3d m_vecAttackPoint = ov::_sSerial::_sVector3d::zero;  // in the game camera's frame
  int m_iMoveEffectTimer = 0;
  bool m_bLastMember = false;
  ov::_sSerial::_sMatrix34 m_matRot = ov::_sSerial::_sMatrix34::unit;

 private:
  // The placement of an appearance (reinit steps 5 to 9).
  void place();
  // The attack point in the world: the game camera's inverse view x point.
  ov::_sSerial::_sVector3d attackPointWorld() const;
  // The behaviour's pieces (the AI hook, by action type and state).
  void jumpSteps();
  void glideSteps();
  void strike(int type, float angle);
  void groupAir();
  void endAttackUnlessNext5();
  bool inAttack() const { return m_Modules.m_AttackModule.isAttack(); }
};

// The enemy manager's factories for kind 9; the position form faces the
// ride vehicle (gEnemyManager_getCreateMatrixFromPos).
VRBEnemyBase* new_EnemyLethocerus(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_EnemyLethocerus(const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option);
