// TEnemyFrog (kind 6, "frog"): the small frog of the watery stages. It sits
// on water or ground, hops toward the players and attacks by leaping at the
// view: a frog that completes its leap hits the screen, holds there, slides
// down and fades away.
//
// Four variants share the class and one row each of kFrogVariants, which
// the code reads instead of asking which variant it is:
//   0 plain      released by the frog boss's spawner; no hops, leaps at
//                once at an outer band of the screen without asking the
//                enemy manager
//   1 oar        stage 2; one attacking at a time; two-player leaps from
//                water alternate between the left and the right band
//   2 other      only hops toward its destination; never attacks
//   3 machine gun every other stage; up to three attacking at once
// A frog's group ID is its variant, so live counts by group are counts by
// variant.
//
// The frog places its own model: it sets the move module's skip-transform
// flag and writes the move position in the states that move it. A hop
// direction of zero length (an other frog on its destination, a frog at the
// camera) is no hop: the frog stays in state 11 until the direction has a
// length.
//
// Main thread only; create it while a game task manager is current.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/collision/CollisionGridModule.h"
#include "game/enemy/EnemySpecies.h"
#include "game/object/ObjPhysicsCore.h"

class VRBEnemyOptionData;

// The sequences, one row each: name, category, priority, steps.
inline constexpr int Sequence_Frog_Size = 19;
inline constexpr int Animation_Frog_Size = 16;
inline constexpr int Collision_Frog_Size = 1;

extern const SSequence* const Sequence_Frog[Sequence_Frog_Size];
extern const char* const Sequence_Frog_NameTbl[Sequence_Frog_Size];
extern const VRBEnemySOModule::SAnimationTable Animation_Frog[Animation_Frog_Size];
extern const char* const Anim_Frog_NameTbl[Animation_Frog_Size];
extern const VRBEnemyCollisionModelModule::SDataTable Collision_Frog[Collision_Frog_Size];
extern const VRBEnemySpeciesData<VRBEnemyCollisionModelModule> EnemyFrogData;

// A row of the group parameters the set-up hands a frog by index.
struct SFrogGroupParam {
  int iLeapBase;       // frames of the leap before its random spread
  float fNear;         // camera distance at which hopping stops
  int iOarAttackLimit;  // the oar frog's attack limit with both players
  int iLastFrogRule;    // 1: the last frog of its variant waits and leaps slower
};
inline constexpr int kFrogGroupParamNum = 9;
extern const SFrogGroupParam frog_group_param[kFrogGroupParamNum];

// Where on the screen a leap aims.
enum class EFrogLeapBand {
  Outer,        // 10-30 or 70-90 hundredths of the width at random
  Alternating,  // with both players from water: the left and the right band in turn; else Any
  Any,          // 10-90
  NoLeap,       // never leaps
};
// Who limits the attacks and how long a frog waits before its leap.
enum class EFrogAttackRule { Unlimited, Oar, MachineGun };
// How a shot frog dies: thrown along the shot, or flung on a physics body.
enum class EFrogDeath { Throw, Fling };

struct SFrogVariant {
  int variant;
  bool hops;             // starts in the hop states (else waits in state 1)
  bool asksManager;      // waits while the enemy manager refuses attacks
  EFrogLeapBand band;
  EFrogAttackRule rule;  // attack limit and attack wait
  int cameraPriority;
  bool followsView;      // the leap's target follows the view also from the ground
  float waterLift;       // camera interest offset of a leap from water (-1: left alone)
  float groundLift;      // the same from the ground
  EFrogDeath death;
  float throwDistance;   // of the thrown flight, or the fling's launch speed
};
inline constexpr SFrogVariant kFrogVariants[4] = {
    // variant hops  asks   band                        rule                        cam  view   water  ground
    {0, false, false, EFrogLeapBand::Outer, EFrogAttackRule::Unlimited, 0, true, 5, 18, EFrogDeath::Throw, 130.0f},
    {1, true, true, EFrogLeapBand::Alternating, EFrogAttackRule::Oar, 2, false, 5, 18, EFrogDeath::Fling, 130.0f},
    {2, true, false, EFrogLeapBand::NoLeap, EFrogAttackRule::Unlimited, 0, false, -1, -1, EFrogDeath::Fling, 130.0f},
    {3, true, true, EFrogLeapBand::Any, EFrogAttackRule::MachineGun, 2, false, -1, 10, EFrogDeath::Throw, 80.0f},
};

class TEnemyFrog : public VRBEnemySpecies<TEnemyFrog, VRBEnemyCollisionModelModule> {
 public:
  static constexpr int kKind = 6;
  enum VARIANT : int { VARIANT_PLAIN = 0, VARIANT_OAR = 1, VARIANT_OTHER = 2, VARIANT_MACHINEGUN = 3 };
  enum STATE : int {
    STATE_APPEAR = 0,
    STATE_WAIT = 1,
    STATE_LEAP = 2,
    STATE_DEATH_THROW = 3,
    STATE_DEATH_TUMBLE = 4,
    STATE_DEATH_FLING = 5,
    STATE_DEATH_FLIGHT = 6,
    STATE_DEATH_FALL = 7,
    STATE_HIT = 8,
    STATE_HIT_HOLD = 9,
    STATE_HIT_SLIDE = 10,
    STATE_HOP_AIM = 11,
    STATE_HOP_TAKEOFF = 12,
    STATE_HOP = 13,
    STATE_END = 14,
  };
  // m_iFooting.
  enum FOOTING : int { FOOT_NONE = 0, FOOT_WATER = 1, FOOT_GROUND = 2, FOOT_AIR = 3 };
  // Sequences used by the behaviour.
  enum SEQ : int {
    SEQ_WAIT = 0,
    SEQ_WAIT_02 = 1,
    SEQ_WAIT_03 = 2,
    SEQ_JUMP_01 = 3,
    SEQ_DEAD_SC04 = 8,
    SEQ_ATTACK_00 = 11,
    SEQ_ATTACK_02 = 13,
    SEQ_ATTACK_03 = 14,
    SEQ_ATTACK_10 = 15,
    SEQ_ATTACK_04C = 18,
  };

  // The frog's option: its group-parameter row (0-8; others mean none).
  struct SOptionData : VRBEnemyOptionData {
    ~SOptionData() override = default;
    int iGroupParam = -1;
  };

  // The side of the last two-player oar-frog leap from water (1 left, -1
  // right, 0 none yet) and the immediate oar-frog waits drawn in a row;
  // shared by all frogs.
  static inline int s_rr_f = 0;
  static inline int s_r_f = 0;

  TEnemyFrog(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option, int variant);
  TEnemyFrog(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option)
      : TEnemyFrog(matrix, option, VARIANT_PLAIN) {}
  ~TEnemyFrog() override = default;

  void init(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option, int variant);
  void draw() {
    if (m_iState != STATE_END) m_Modules.draw();
  }
  void setCameraPrio(int priority) { m_Modules.m_CameraModule.setPriority(priority); }
  // Frames to wait in state 1 before the leap, by variant and players.
  static int getAttackWait(int variant);
  // This frog's row of the variant table.
  const SFrogVariant& variantRow() const { return kFrogVariants[m_iVariant]; }
  // The row of frog_group_param, or null without one.
  const SFrogGroupParam* groupParam() const {
    return m_iGroupParam >= 0 ? &frog_group_param[m_iGroupParam] : nullptr;
  }

  // The rotation turning the direction `from` onto `to`, translation zero:
  // the identity for the same direction, the half turn about X for the
  // opposite one (both shorter than 2^-23 across), else Rodrigues' formula.
  static void rotateV(ov::_sSerial::_sMatrix34* out, const ov::_sSerial::_sVector3d& from,
                      const ov::_sSerial::_sVector3d& to);

  void beginDeathFunc() override;
  int getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) override;
  void ebProcessPrevFunc() override;
  void ebProcessAIFunc() override;
  void ebProcessMotionFunc() override;
  void shiftDiveFunc(bool dive) override;

  int m_iFrame = 0;
  int m_iStateTime = 0;
  int m_iHopDelay = 0;
  int m_iState = STATE_APPEAR;
  int m_iLeapTime = 60;
  int m_iLeapTimeBase = 60;
  bool m_bSplash = false;
  int m_iSplashWait = 0;
  ov::_sSerial::_sVector3d m_vSplashPos = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vDestination = ov::_sSerial::_sVector3d::zero;
  int m_iVariant = VARIANT_PLAIN;
  ov::_sSerial::_sVector3d m_vLeapStart = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vLeapTarget = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vLeapScreen = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vSpawnPos = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vHopStart = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vHopEnd = ov::_sSerial::_sVector3d::zero;
  float m_fArcHeight = 0;
  float m_fMoveTime = 20;
  int m_bGroundLeap = 0;
  int m_iGroupParam = -1;
  VrbObjModulePhysicsCore m_Body;       // the flung death's body; not stepped before it
  VRBCollisionNoModelModule m_Sphere;   // the flung body's sphere
  bool m_bLanded = false;
  float m_fSpinX = 0, m_fSpinY = 0, m_fSpinZ = 0;
  float m_fLandYaw = 0;
  int m_iFooting = FOOT_NONE;
  int m_iThumpFrame = 0;
  int m_iAttackWait = 0;
  int m_iLastFrogWait = 60;
  bool m_bLastFrog = false;

 private:
  void setStateNow(int state) {
    m_iState = state;
    m_iStateTime = 0;
  }
  // A splash at the point, shown by the throttle of the previous-step hook.
  void askSplash(const ov::_sSerial::_sVector3d& at) {
    m_bSplash = true;
    m_vSplashPos = at;
  }
  static void cue(u32 code, const ov::_sSerial::_sVector3d& at);
  static ov::_sSerial::_sVector3d cameraPos();
  // The type word's material is water.
  static bool isWater(int word);
  static ov::_sSerial::_sVector3d lifted(const ov::_sSerial::_sVector3d& p, float dy);
  // The idle of a footing on the ground: "WAIT_02" for an other frog, else
  // "WAIT_02" or "WAIT_03" by one draw.
  int groundIdle() const;
  // The vertical ray from `from` to `to` with the type mask; the hit's type
  // word (0: none) and point.
  int groundRay(const ov::_sSerial::_sVector3d& from, const ov::_sSerial::_sVector3d& to, s32 mask,
                ov::_sSerial::_sVector3d* hit) const;
  // The move position and the model's translation become p.
  void snap(const ov::_sSerial::_sVector3d& p);
  // The body-collision push taken off the module (added by the caller); the
  // move module's transform skipped this frame.
  ov::_sSerial::_sVector3d takePush();
  // The model's rotation about y toward the point, at position p.
  void faceToward(const ov::_sSerial::_sVector3d& p, const ov::_sSerial::_sVector3d& toward);
  void fade(float opacity);
  float nearDistance() const;
  bool bothPlayers() const;

  void aiWait();
  void startLeap();
  void aiLeap();
  void aiHopAim();
  void aiHopTakeoff();
  void aiHop();
  void idleThump();

  void motionLeap();
  void motionHit();
  void motionHop();
  void rideWater(float lift);

  // The death flights (EnemyFrogDeath.cpp).
  // The shooter's sight point on the screen; the view's centre without one.
  ov::_sSerial::_sVector3d sightPoint() const;
  void aiThrow();
  void aiTumble();
  void aiFling();
  void aiFlight();
  void aiFall();
  void flightEnd();
  void motionTumble();
  void motionFlight();
  // The model turned by this frame's tumble and placed so that its own
  // point (0, -7, 0) follows the path at `at`.
  void tumble(const ov::_sSerial::_sVector3d& at);
  // The model aligned to a surface normal at the point, turned by yaw.
  void alignModel(const ov::_sSerial::_sVector3d& normal, const ov::_sSerial::_sVector3d& at, float yaw);
  void deathCry();
};

// The enemy manager's factory of kind 6: an oar frog on stage 2, a
// machine-gun frog on every other stage.
VRBEnemyBase* new_EnemyFrogNormal(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_EnemyFrogNormalOar(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_EnemyFrogNormalMachinegun(const ov::_sSerial::_sMatrix34& matrix,
                                            const VRBEnemyOptionData* option);
// An other frog that hops toward the destination.
VRBEnemyBase* new_EnemyFrogOther(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option,
                                 ov::_sSerial::_sVector3d& destination);
// A plain frog; the position form stands unrotated at the position.
VRBEnemyBase* new_EnemyFrog(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_EnemyFrog(const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option);
