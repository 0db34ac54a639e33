// TEnemyGerris: the water strider (kind 7, "gerris"). It skates on the
// water beside the ride vehicle in groups of the registry (group_root,
// kind 7 under the enemy's group ID), takes turns with its group mates to
// leap at the players, and dies with a splash.
//
// Life: the constructor starts loading the model one animation row per
// call (init_2nd each frame until complete; a termination request ends it
// there, so a model that never comes cannot keep it), init sets it up once, then
// calc and draw run each frame. It leaves its group exactly once: at its
// death, its termination or its destruction, whichever comes first.
//
// Movement: it glides with a velocity set in impulses that decay, toward
// its place beside, in front of or behind the vehicle (by attack type), and
// turns its model about y toward a facing yaw (EnemyGerrisMove.cpp). Its
// behaviour (the attack gate, the strike, damage and death) is in
// EnemyGerrisAction.cpp, its tables in EnemyGerrisData.cpp.
//
// Without a ride vehicle its places are taken about the origin with the
// vehicle unrotated and a spline frame of 0.
//
// Main thread only; create it while a game task manager is current.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/enemy/EnemySpecies.h"
#include "game/enemy/group/EnemyGroupMember.h"
#include "platform/arcade/input/Interface.h"

class VRBEnemyOptionData;

// The 31 animations, "kw_wspb_" + name + ".ixo"; rows 0-30 plain, 31-61
// the same files mirrored.
#define VRB_GERRIS_ANIMATIONS(X)                                                                                   \
  X(attack01a) X(attack01b) X(attack01c) X(attack02a) X(attack02b) X(attack02c) X(attack03a) X(attack03b)         \
  X(attack03c) X(attack04a) X(attack04b) X(attack04c) X(dam01) X(dam02) X(dam03) X(dam04) X(dead01) X(dead02)     \
  X(dead03) X(show01) X(show02) X(show03) X(show04a) X(show04b) X(show04c) X(show05a) X(show05b) X(show05c)      \
  X(walk01) X(walk02) X(jump01)

// The 22 sequence steps, each giving the pair 2k (plain) and 2k + 1
// (mirrored, animation + 31):
//   X(plain name, mirrored name, category, priority, animation, blend, loop, role)
#define VRB_GERRIS_SEQUENCES(X)                                  \
  X(WAIT, WAIT_R, 0, 0, 28, -1, 1, ROLE_WANDER)                  \
  X(WAIT_2, WAIT_2R, 0, 0, 28, -1, 1, ROLE_TURNED)               \
  X(REWAIT, REWAIT_R, 0, 0, 28, -1, 0, ROLE_WANDER)              \
  X(JUMP1, JUMP1_R, 0, 0, 30, -1, 1, ROLE_NONE)                  \
  X(ATTACK_1A, ATTACK_1AR, 3, 0x30000, 0, -1, 0, ROLE_APPROACH)  \
  X(ATTACK_1B, ATTACK_1BR, 3, 0x30000, 1, 0, 0, ROLE_STRIKE)     \
  X(ATTACK_1C, ATTACK_1CR, 0, 0, 2, 0, 0, ROLE_WITHDRAW)         \
  X(ATTACK_2A, ATTACK_2AR, 3, 0x30000, 3, -1, 0, ROLE_APPROACH)  \
  X(ATTACK_2B, ATTACK_2BR, 3, 0x30000, 4, 0, 0, ROLE_STRIKE)     \
  X(ATTACK_2C, ATTACK_2CR, 0, 0, 5, 0, 0, ROLE_WITHDRAW)         \
  X(ATTACK_3A, ATTACK_3AR, 3, 0x30000, 6, -1, 0, ROLE_APPROACH)  \
  X(ATTACK_3B, ATTACK_3BR, 3, 0x30000, 7, 0, 0, ROLE_STRIKE)     \
  X(ATTACK_3C, ATTACK_3CR, 0, 0, 8, 0, 0, ROLE_WITHDRAW)         \
  X(ATTACK_4A, ATTACK_4AR, 3, 0x30000, 9, -1, 0, ROLE_APPROACH)  \
  X(ATTACK_4B, ATTACK_4BR, 3, 0x30000, 10, 0, 0, ROLE_STRIKE)    \
  X(ATTACK_4C, ATTACK_4CR, 0, 0, 11, 0, 0, ROLE_WITHDRAW)        \
  X(DAMAGE_1, DAMAGE_1R, 4, 0x40000, 12, 0, 1, ROLE_NONE)        \
  X(DAMAGE_2, DAMAGE_2R, 4, 0x40000, 13, 0, 1, ROLE_NONE)        \
  X(DAMAGE_3, DAMAGE_3R, 4, 0x40000, 14, 0, 1, ROLE_NONE)        \
  X(DAMAGE_4, DAMAGE_4R, 4, 0x40000, 15, 0, 1, ROLE_NONE)        \
  X(DEAD_1, DEAD_1R, 5, 0x50000, 16, 0, 0, ROLE_NONE)            \
  X(DEAD_2, DEAD_2R, 5, 0x50000, 17, 0, 0, ROLE_NONE)

inline constexpr int Animation_Gerris_Size = 62;
inline constexpr int Sequence_Gerris_Size = 44;
inline constexpr int Collision_Gerris_Size = 2;

extern const SSequence* const Sequence_Gerris[Sequence_Gerris_Size];
extern const char* const Sequence_Gerris_NameTbl[Sequence_Gerris_Size];
extern const VRBEnemySOModule::SAnimationTable Animation_Gerris[Animation_Gerris_Size];
extern const char* const Anim_Gerris_NameTbl[Animation_Gerris_Size];
extern const VRBEnemyCollisionModelModule::SDataTable Collision_Gerris[Collision_Gerris_Size];

extern const VRBEnemySpeciesData<VRBEnemyCollisionModelModule> EnemyGerrisData;

class TEnemyGerris : public VRBEnemySpecies<TEnemyGerris, VRBEnemyCollisionModelModule>, public VRBGroupFrameTrack {
 public:
#define VRB_GERRIS_SEQUENCE_ENUM(plain, mirrored, ...) plain, mirrored,
  enum Sequence : int { VRB_GERRIS_SEQUENCES(VRB_GERRIS_SEQUENCE_ENUM) SEQUENCE_NUM };
#undef VRB_GERRIS_SEQUENCE_ENUM
  // What a sequence does for the movement and the attack.
  enum Role : int { ROLE_NONE, ROLE_WANDER, ROLE_TURNED, ROLE_APPROACH, ROLE_STRIKE, ROLE_WITHDRAW };
  static Role sequenceRole(int sequence);

  // m_iState.
  enum : int { STATE_SKATE = 1, STATE_ATTACK_OVER = 2, STATE_ATTACK_SIDE = 4, STATE_ATTACK_FRONT = 6, STATE_DEAD = 8 };
  // m_iAttackStep.
  enum : int { STEP_STARTED, STEP_EASE, STEP_EASE_POS, STEP_AT_POINT, STEP_STRUCK, STEP_WITHDRAW };

  static constexpr int kKind = 7;
  static constexpr int kManagerGroup = 255;
  static constexpr int kGameCamera = 2;
  static constexpr float kPi = 3.14159265358979f;
  // The damping of a glide: impulses, the strike, the withdrawal, death.
  static constexpr float kGlideDamp = 0.98f;

  TEnemyGerris(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
  ~TEnemyGerris() override;

  // Task procedures: loading, set-up, the frame.
  void init_2nd();
  void init();
  void calc();

  // Hooks.
  void beginDeathFunc() override;
  void decLifeFunc(float& damage) override;
  void beginDamageFunc() override;
  void beginTerminateFunc() override;
  int getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) override;
  void ebProcessAIFunc() override;
  void ebProcessSequenceFunc() override;
  void ebProcessTransformPreFunc() override;
  void ebProcessPostFunc() override;
  void ebAnimLoopFunc() override;

  // Movement: the frame's tracking; the yaw toward a target point and the
  // horizontal distance to it (mode 1 frame 1: its place by the vehicle;
  // mode 0 frame 0: the attack point with the sideways offset; mode -1
  // frame 0: facing the camera).
  void ebProcessStartFunc();
  float get_angleY_with_distance(const ov::_sSerial::_sVector3d& pos, int mode, float& dist, int frame,
                                 float offset);
  void beginWander();
  void beginTurnedWander();
  void approachAttackPoint();
  void holdAtAttackPoint();

  // Behaviour: the animation speed of the attack sequences.
  float get_attack_speed();
  // Attacking: state 4 to 7.
  bool isAttacking() const { return m_iState >= STATE_ATTACK_SIDE && m_iState <= 7; }
  // Whether the final area is near or reached (next area "parts02c" past
  // spline frame 25, or the current area "parts02c").
  static bool isFinalNear();

  // Tunables.
  static float attack_frame_1p;
  static float attack_frame_2p;
  static float hosei_frame_degree;
  static float hosei_frame_limit;
  static int attack_hokan_pos_time;
  static int attack_hokan_ang_time;
  static float fraud_recovery;
  // The attack type of the next water strider created.
  static int type_attack;

  ov::_sSerial::_sMatrix34 m_matCreate;
  const VRBEnemyOptionData* m_pOption;

  int m_iGroupKind = kKind;
  int m_iGroupMemberNo = -1;
  int m_iState = STATE_SKATE;
  int m_iAttackStep = 0;
  int m_iAttackVariant = 0;
  bool m_bFinalNear = false;
  bool m_bFinalIn = false;
  int m_iFinalTimer = 600;
  ov::_sSerial::_sVector3d m_vecPos = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vecAngle = ov::_sSerial::_sVector3d::zero;
  float m_fMoveAngle = 0;
  float m_fFaceAngle = 0;
  ov::_sSerial::_sVector3d m_vecVelocity = ov::_sSerial::_sVector3d::zero;
  float m_fDamp = 1.0f;
  float m_fDampTarget = 1.0f;
  float m_fSideOffset = 0;
  float m_fSideSpeed = 0;
  ov::_sSerial::_sMatrix34 m_matRot = ov::_sSerial::_sMatrix34::unit;
  int m_iHokanPos = 0;
  int m_iHokanAng = 0;
  int m_iAttackEnd = 0;
  int m_iSound = 0;
  float m_fFinalDrift = 0;
  int m_iMoveEffectTimer = 0;
  int m_iAttackType = 0;
  int m_iMirror = 0;

 private:
  void beginAttackRun();
  void attackSequences();
  void strike();
};

// The enemy manager's factories for kind 7; the position form faces the
// ride vehicle (gEnemyManager_getCreateMatrixFromPos).
VRBEnemyBase* new_EnemyGerris(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_EnemyGerris(const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option);

// Driving an enemy by hand in debugging. Both vectors are set to zero
// first. Stick B: a raw value r reads as s = ((r >> 5) + 1024) / 1023.5 (0
// to 2); without button 0x2000000 move.x = 1 - s(x), with it turn.x =
// 0.0625 s(y) - 0.0625 and turn.y = 0.0625 - 0.0625 s(x); always move.z =
// s(y) - 1.
void debug_enemy_drive(ov::_sSerial::_sVector3d& move, ov::_sSerial::_sVector3d& turn,
                       _sInterface::PORT_NUMBER port);
// The switches: with 0x100 held bits 1, 2, 4, 8 turn x -/+ and y +/- by
// 0.0625; without it they move z +/- and x +/- by 1.
void debug_enemy_drive_keyboard(ov::_sSerial::_sVector3d& move, ov::_sSerial::_sVector3d& turn,
                                _sInterface::PORT_NUMBER port);
