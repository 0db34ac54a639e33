// TEnemyBossSpider: the spider boss (enemy kind 22, "bossSpider"): a giant
// spider that walks beside the ride, strikes with its front legs and body,
// jumps at the riders and shows weak-point sights. One class serves four
// variants, picked at creation:
//
//   0  new_BossSpider            the first fight, past the breakable lanterns
//   1  (new_BossSpiderAuto only) a spider waiting on the course until a story
//                                scene starts; no fight
//   2  new_BossSpiderStage5      the mushroom-grown spider with its minions
//   3  new_BossSpiderStage5Last  that stage's short last fight
//
// new_BossSpiderAuto (the enemy manager's factory of kind 22) builds the
// variant the last script command 3 chose (s_iType). The files split the
// class by aspect:
//
//   EnemyBossSpiderData.cpp      every constant table: the four variant
//                                rows, animations, collision, the 48
//                                sequences and their parameter records
//   EnemyBossSpider.cpp          construction, init per variant, the frame,
//                                drawing, termination and the sound items
//   EnemyBossSpiderMushroom.cpp  the two mushrooms on its back and the
//                                minions' four anchor points
//   EnemyBossSpiderSights.cpp    the sight sets, the attack events they
//                                open, the damage filter and the reactions
//   EnemyBossSpiderPhase.cpp     the phase machine of the three fights
//   EnemyBossSpiderSteer.cpp     walking beside the ride, the body's
//                                alignment to the surface and the legs
//   EnemyBossSpiderOption.cpp    the option commands of its sequences:
//                                waits, jumps, holds, strikes, the death
//                                staging, the minion throw and the effects
//   EnemyBossFactories.cpp       the factories and the script command
//
// Private to game/enemy/boss and its tests. Main thread only; construct it
// while a game task manager is current.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/enemy/EnemyCollision.h"
#include "game/enemy/EnemySpecies.h"
#include "game/enemy/boss/EnemyBossBase.h"
#include "game/enemy/boss/EnemyBossFactories.h"
#include "game/enemy/boss/EnemyBossSpiderProps.h"
#include "game/enemy/group/EnemySpider360.h"
#include "game/shell/TaskSystem.h"

// The 48 sequences of the fighting variants: {name, category, priority
// added to category x 65536}. Their steps are in the data file.
// clang-format off
#define VRB_BOSS_SPIDER_SEQUENCES(X)                                                                          \
  X(WAIT, 0, 0) X(WAIT_STAGE5, 0, 0) X(APPEAR_SHOW01, 1, 0) X(APPEAR_STAGE5_LAST, 1, 0)                       \
  X(WALK_FORWARD, 0, 0) X(WALK_FORWARD_A, 0, 0) X(WALK_FORWARD_B, 0, 0) X(WALK_FORWARD_C, 0, 0)               \
  X(WALK_BACKWARD, 0, 0) X(RUN, 0, 0) X(RUNSP, 0, 0)                                                          \
  X(ATTACK_ARM, 3, 0) X(ATTACK_BODY, 3, 0) X(ATTACK_BODY_STAGE5, 3, 0) X(ATTACK_BODY_STAGE5_RIVERSIDE, 3, 0)  \
  X(ATTACK_BODY_R, 3, 0) X(ATTACK_BODY_L, 3, 0) X(ATTACK_JUMP, 3, 0) X(ATTACK_JUMP_STAGE5, 3, 0)              \
  X(ATTACK_SPIDER, 3, 0) X(DAMAGE_NORMAL, 4, 0)                                                               \
  X(DAMAGE_A_ARM_HIGH, 4, 1) X(DAMAGE_A_ARM_HIGH_R, 4, 1) X(DAMAGE_A_ARM_LOW, 4, 1)                           \
  X(DAMAGE_A_ARM_LOW_R, 4, 1) X(DAMAGE_A_BODY_FRONT01, 4, 1) X(DAMAGE_A_BODY_RIGHT01, 4, 1)                   \
  X(DAMAGE_A_BODY_RIGHT01_R, 4, 1) X(DAMAGE_A_ALL, 4, 2)                                                      \
  X(DAMAGE_B_ARM01, 4, 0) X(DAMAGE_B_ARM01_R, 4, 0) X(DAMAGE_B_ARM01_STAGE5, 4, 0)                            \
  X(DAMAGE_B_ARM01_R_STAGE5, 4, 0) X(DAMAGE_B_BODY01, 4, 0) X(DAMAGE_B_BODY01_STAGE5, 4, 0)                   \
  X(DAMAGE_B_ALL, 4, 0) X(DAMAGE_C_HEAD01, 4, 0) X(DAMAGE_C_HEAD01_R, 4, 0) X(DAMAGE_C_BODY01, 4, 0)          \
  X(DAMAGE_C_BODY01_R, 4, 0) X(DAMAGE_C_BELLY01, 4, 0) X(DAMAGE_C_BELLY01_R, 4, 0) X(DAMAGE_C_ALL, 4, 0)      \
  X(DAMAGE_JUMP, 4, 0) X(DAMAGE_JUMP_NEW, 4, 0) X(DAMAGE_STAGE5, 4, 0) X(DEAD, 5, 0) X(DEAD_STAGE5, 5, 0)
// clang-format on

// The sequence ids, BOSS_SPIDER_SEQ_<name>.
enum VRB_BOSS_SPIDER_SEQ : int {
#define VRB_BOSS_SPIDER_SEQ_ID(name, category, extra) BOSS_SPIDER_SEQ_##name,
  VRB_BOSS_SPIDER_SEQUENCES(VRB_BOSS_SPIDER_SEQ_ID)
#undef VRB_BOSS_SPIDER_SEQ_ID
      BOSS_SPIDER_SEQ_NUM
};
static_assert(BOSS_SPIDER_SEQ_NUM == 48);

// The option commands' parameter records.
struct SBossSpiderSeatParam {  // seat vibration (command 35)
  s32 type, a, b, c;
};
struct SBossSpiderAirParam {  // air blast (command 36)
  s32 id, length;
};
struct SBossSpiderCamShake {  // game camera shake (command 24)
  f32 frames, step;
  ov::_sSerial::_sVector3d amplitude;
};

extern const SBossSpiderSeatParam show01_ctrlseat_param, dead_a_ctrlseat_param, effect_on_land_ctrlseat_param,
    spider_ctrlseat_param;
extern const SBossSpiderAirParam show01_ctrlair_param, dead_a_ctrlair_param0, dead_a_ctrlair_param1,
    dead_d_ctrlair_param, terminate_ctrlair_param0, spider_ctrlair_param;
extern const SBossSpiderCamShake BossSpiderCamShakeDead, BossSpiderCamShakeAttackSpider;

inline constexpr int Sequence_BossSpider_Size = BOSS_SPIDER_SEQ_NUM;
inline constexpr int Animation_BossSpider_Size = 56;
inline constexpr int Animation_BossSpiderStage5_Size = 68;
inline constexpr int Collision_BossSpider_Size = 57;
inline constexpr int Collision_BossSpiderStage5_Size = 58;
extern const SSequence* const Sequence_BossSpider[Sequence_BossSpider_Size];
extern const char* Sequence_BossSpiderNameTbl[Sequence_BossSpider_Size];
extern const SSequence* const Sequence_BossSpiderWait[1];
extern const VRBEnemySOModule::SAnimationTable Animation_BossSpider[Animation_BossSpider_Size];
extern const VRBEnemySOModule::SAnimationTable Animation_BossSpiderStage5[Animation_BossSpiderStage5_Size];
extern const VRBEnemySOModule::SAnimationTable Animation_BossSpiderWait[1];
extern const VRBEnemyCollisionModelModule::SDataTable Collision_BossSpider[Collision_BossSpider_Size];
extern const VRBEnemyCollisionModelModule::SDataTable Collision_BossSpiderStage5[Collision_BossSpiderStage5_Size];
extern const VRBEnemyCollisionModelModule::SDataTable Collision_BossSpiderWait[1];

// A sight set: its levels, each {count, rows}.
struct SBossSpiderSightLevel {
  int count;
  const VRBEnemySightModule::SSightData* rows;
};
struct SBossSpiderSightSet {
  int levels;
  const SBossSpiderSightLevel* level;
};
extern const SBossSpiderSightSet Sight_BossSpider_AttackArm, Sight_BossSpider_AttackBody,
    Sight_BossSpider_AttackBodyStage5, Sight_BossSpider_AttackBodyStage5RiverSide,
    Sight_BossSpider_AttackBodyStage5RiverSideEnd, Sight_BossSpider_AttackBodyR, Sight_BossSpider_AttackJumpStage5;

// The reaction to a destroyed sight while others remain, by the event (0
// to 6) and the sight's joint name: -1 for none; `right` picks the
// mirrored animation. And the reaction when the event's last sight broke
// (the normal damage for an event outside 0 to 6).
int spiderSightReaction(int event, const char* joint, bool right, int variant);
int spiderLastSightReaction(int event);

// The legs whose tips make the footsteps: {joint, reach along its x axis}.
struct SBossSpiderLegData {
  const char* joint;
  f32 reach;
};
extern const SBossSpiderLegData BossSpiderLegData[8];

// An attack or a damage sequence plays.
inline bool spiderAttackOrDamage(int category) {
  return category == VRB_SEQ_CATEGORY_ATTACK || category == VRB_SEQ_CATEGORY_DAMAGE;
}

// One row per variant.
inline constexpr int kBossSpiderVariants = 4;
extern const VRBEnemySpeciesData<VRBEnemyCollisionModelModule> BossSpiderData[kBossSpiderVariants];

// The mushrooms' places in the frame of "j_chest": {offset x, y, z;
// rotation x, y, z (radians)}.
extern const float MushroomTransform[2][6];

class TEnemyBossSpider : public _acpTask<TEnemyBossSpider>, public VRBEnemyBossBase, public SpiderBossAnchors {
 public:
  using Vec3 = ov::_sSerial::_sVector3d;
  using Mat34 = ov::_sSerial::_sMatrix34;

  enum VARIANT : int { VARIANT_FIRST = 0, VARIANT_WAIT = 1, VARIANT_STAGE5 = 2, VARIANT_STAGE5_LAST = 3 };

  static constexpr int kKind = 22;
  static constexpr float kBodyRadius = 40.0f;
  static constexpr float kStandoff = 150.0f;
  static constexpr float kDistanceGain = 0.2f;
  static constexpr float kProbeDistance = 10.0f;
  static constexpr float kBlendFactor = 0.1f;
  static constexpr float kWalkBaseSpeed = 38.0f;
  static constexpr float kWalkBaseSpeedStage5 = 35.0f;
  static constexpr float kLifeFloor = 50.0f;
  static constexpr float kLastLife = 50.0f;  // variant 3's life
  static constexpr u32 kLastCheckFlag = 0x1000;
  static constexpr int kCameraPriority = 3;
  static constexpr float kCameraRadius = 10.0f;
  static constexpr const char* kCameraBone = "j_mouth";
  static constexpr const char* kWaitPoint = "parts01b__nrm__bspz01villa01";
  static constexpr const char* kLanternArea = "parts09a";
  static constexpr float fTourouDist = 60.0f;  // a lantern nearer than this breaks
  static constexpr int kSecondCountStage5 = 600;
  static constexpr int kSnapFrames = 300;  // variant 2 snaps to the ground this long
  static constexpr float kFootStep = 10.0f;
  static constexpr u32 kFootCue = 0xFF3A0C;
  static constexpr int kLegNum = 8;
  static constexpr const char* kChestJoint = "j_chest";
  static constexpr const char* kAnchorJoint = "offset";
  static constexpr float kAnchorRaise = 30.0f;
  static constexpr int kAnchorMask = 0x100;  // land
  static constexpr int kAnchorNum = 4;
  static constexpr Vec3 kAnchorOffset[kAnchorNum] = {{10, 0, 30}, {-10, 0, 30}, {50, 0, 40}, {-50, 0, 40}};

  // The variant for the next new_BossSpiderAuto (script command 3).
  static s32 s_iType;
  static bool s_bSpiderChildrenAppeared;  // script command 2
  static bool s_bEnableSightON;           // script command 1
  static bool s_bEnableFootSound;
  static s32 s_iSightTimeArm;
  static s32 s_iSightTimeBody;
  static s32 s_iSightTimeBeforeJump;
  static s32 s_iSightTimeLast;
  static s32 s_iJumpFrameNumber;

  // The task at the head of group 0, the boss base, its modules and the
  // collision model; then init.
  TEnemyBossSpider(const Mat34& matrix, const VRBEnemyOptionData* option, int variant);
  // What termination did not: chains, mushrooms, the release flag; then
  // the foot sound.
  ~TEnemyBossSpider() override;
  TEnemyBossSpider(const TEnemyBossSpider&) = delete;
  TEnemyBossSpider& operator=(const TEnemyBossSpider&) = delete;

  // The set-up of a variant (0 to 3): see EnemyBossSpider.cpp.
  void init(const Mat34& matrix, const VRBEnemyOptionData* option, int variant);
  // The task procedures (levels 1 and 2).
  void calc();
  void draw();

  void addMenu(const char* path) override;
  // The camera interest goes back to the mouth.
  void endAttackFunc() override;
  // Ends the chains and the mushrooms, clears the release flag and stops
  // the seat vibrations it started that still run.
  void beginTerminateFunc() override;
  int getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) override;

  // The phases, sights and damage (EnemyBossSpiderSights.cpp and
  // EnemyBossSpiderPhase.cpp).
  static constexpr int kSightInterval = 60;  // ss_SiteItvlFrame: frames between two events
  static constexpr int kSideJumpLevel = 150;
  static constexpr int kAttackPriority = 0x4FFFF;
  static constexpr int kDamagePriority = 0x2FFFF;
  void calcPhaseFunc() override;
  // The exit actions of the current phase, then the request of the next.
  void setNextPhase();
  void calcSightFunc() override;
  // Opens the set of the phase's attack at `level` (wrapped to the set's
  // levels) and begins its event.
  void setSight(int level);
  // Requests the phase's attack sequence and sets the standoff: the
  // sequence, -1 for none.
  int requestAttackSequence();
  void decLifeFunc(float& damage) override;
  void beginDamageFunc() override;
  void hitSightFunc() override;
  void beginDamageBySight();
  void beginSightTimeUpFunc() override;
  void beginEventFunc() override;
  void endEventFunc() override;
  void beginDeathFunc() override;

  // Steering, alignment and legs (EnemyBossSpiderSteer.cpp).
  static constexpr s32 kTurnStep = 512;  // 16-bit units a frame
  void ebProcessSequenceFunc() override;
  void ebProcessMotionFunc() override;
  void ebSetSequenceFunc(int& sequence, int& step) override;
  void ebSetDefaultSequenceFunc() override;
  void ebAnimLoopFunc() override;
  // The option commands (EnemyBossSpiderOption.cpp).
  void ebProcessAnimOptionDataFunc(const SAnimOptionData* entry) override;
  void setRequestFrameSpeed(float base, float error);
  void moveToPos(const Vec3& target);
  void initLeg();
  void calcLeg();
  int phase() const { return m_Modules.m_PhaseModule.getPhase(); }

  // The mushrooms (variants 2 and 3): grow both, keep them (a shot-off one
  // grows again), remove both. A missing "j_chest" places none.
  void initMushroom();
  void calcMushroom();
  void terminateMushroom();
  // The mushroom's world matrix from the chest's: false without the joint.
  bool mushroomMatrix(int row, Mat34& out);
  // The minions' anchors while the release flag is set (variants 2 and 3).
  void calcSpiderMissile();
  void initSpiderMissile() { m_bSpiderRelease = true; }
  void terminateSpiderMissile() { m_bSpiderRelease = false; }
  // Anchor n (0 to 3) once one was computed; null otherwise.
  const Vec3* getMinionAnchor(int n) const override;

  int variant() const { return m_iVariant; }
  VRBEnemyBossModules& modules() { return m_Modules; }
  VRBEnemySOModule& so() { return m_Modules.m_SOModule; }
  VRBEnemyMoveModule& move() { return m_Modules.m_MoveModule; }

  VRBEnemyCollisionModelModule m_Collision;
  VRBEnemyBossModules m_Modules;

  struct SLeg {
    bool ready = false;
    const Mat34* joint = nullptr;
    Vec3 tip = Vec3::zero;
  };
  struct SMushroom {
    Mat34 matrix = Mat34::unit;  // followed by the mushroom
    s32 id = 0;                  // its task, 0 none
  };

  bool m_bDraw = false;
  bool m_bSightRequest = false;
  bool m_bTimeUpSeen = false;
  bool m_bTimeUpSoundPlayed = false;
  bool m_bSurfaceAlign = true;
  bool m_bSightsAllowed = true;
  bool m_bFrameSpeedSkip = false;
  bool m_bPhaseAdvance = false;
  bool m_bSpiderAttackRequested = false;
  bool m_bDirection35Sent = false;
  bool m_bDirection40Sent = false;
  f32 m_fDefaultStandoff = kStandoff;
  f32 m_fStandoff = kStandoff;
  f32 m_fDistanceGain = kDistanceGain;
  s32 m_iSightLevel = 0;
  CChainHandler* m_pChainHandler = nullptr;  // owned
  TPlacedObject* m_pLanterns = nullptr;      // a task of its own; null until made and once it ended
  u32 m_hLanterns = 0;                       // its task's handle
  bool m_bLanternsMade = false;              // made once: none are made again
  Vec3 m_vTarget = Vec3::zero;
  s32 m_iAttackSide = 0;
  Vec3 m_vJumpStart = Vec3::zero;
  s32 m_iJumpFrame = 0;
  s32 m_iJumpFrames = 0;
  f32 m_fLifeFloor = kLifeFloor;
  bool m_bEventEnded = false;
  bool m_bFinalBlow = false;
  s32 m_iWalkSequence = BOSS_SPIDER_SEQ_WALK_FORWARD_A;
  f32 m_fProbeDistance = kProbeDistance;
  bool m_bBlendToNormal = true;
  f32 m_fBlendFactor = kBlendFactor;
  f32 m_fWalkBaseSpeed = kWalkBaseSpeed;
  s32 m_hFootSound = 0;
  s32 m_iFrameCounter = 0;
  s32 m_hSeatSwing = -1;
  // The last seat vibration its sequences started (type 8 runs until
  // stopped) and the seat's vibration id just after: a later request of
  // another kind changes it, and that vibration is not the boss's to stop.
  s32 m_hOptionSeatSwing = -1;
  s32 m_iOptionSeatSwingSeatId = 0;
  // Notes a vibration its sequences started.
  void keepSeatSwing(s32 handle);
  SLeg m_Legs[kLegNum];
  s32 m_iLegNum = 0;
  s32 m_iLastLeg = 0;
  s32 m_iVariant = 0;
  SMushroom m_Mushroom[2];
  bool m_bSpiderRelease = false;
  Vec3 m_vAnchor[kAnchorNum] = {};
  bool m_bWallLandingDone = false;

 private:
  // Step 4 of init: where the variant stands.
  Mat34 placement(const Mat34& matrix) const;
  void lanterns();
  void endChains();
  bool sightPhase() const;
  void sideFight();
  void minionPhase();
  void turnToward(const Vec3& point);
  void steerSide();
  bool m_bAnchors = false;  // an anchor set was computed
};
