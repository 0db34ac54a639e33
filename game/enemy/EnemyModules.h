// VRBEnemyModules: the bundle of standard modules every enemy embeds by
// value (kind parameters, life, attack, movement, sound, camera interest,
// animated model, body collision, score) plus pointers to the species' own
// shot-collision module and its query record.
//
// The species constructor builds the modules with the enemy as owner, then
// calls init(), which binds the container to the enemy and records the
// carrying task's handle; the species' initialisation calls setColliModPtr
// and then initCharacter(kind), which gives every module the kind's row.
// Its calc procedure runs calc() once a frame (the whole frame of the
// enemy, hooks and module steps in a fixed order), its draw procedure
// draw().
//
// The life module turns pending damage into life loss, damage reactions and
// one death, keeps a three-stage damage accumulation and ends the carrying
// task 600 frames after the death (or on request, on its second countdown
// or at the end of a lifetime). The attack module keeps the approaching and
// attacking states with their global counts and lets one hit per attack
// through to the players. The score module records who hit the enemy and
// reports the defeat to scoring.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Vector.h"
#include "game/enemy/EnemyCollision.h"
#include "game/enemy/EnemyKinds.h"
#include "game/enemy/EnemyMoveModule.h"
#include "game/enemy/EnemySOModule.h"

class VRBEnemyBase;
namespace ixo {
class SceneObject;
}  // namespace ixo

// The kind and its parameter row.
class VRBEnemyParamModule {
 public:
  explicit VRBEnemyParamModule(VRBEnemyBase* owner) : m_pOwner(owner) {}
  // Points the row at the stored kind's (null outside the list).
  void setParam();

  VRBEnemyBase* m_pOwner;
  int m_iKind = -1;                         // -1 until initCharacter
  const VRBEnemyParam* m_pParam = nullptr;  // null until initCharacter
};

class VRBEnemyLifeModule {
 public:
  static constexpr int kDeadLimit = 600;
  static constexpr int kSecondLimit = 60;

  explicit VRBEnemyLifeModule(VRBEnemyBase* owner) : m_pOwner(owner) {}
  virtual ~VRBEnemyLifeModule() = default;
  // Everything 0, off or cleared; death after 600 frames, second limit 60.
  void init();
  // Life, thresholds and window from the row.
  void initCharacter(const VRBEnemyParam& row);
  // Maximum life, and with alsoLife the life too.
  void setLifeMax(float life, bool alsoLife = true);
  // The only place life falls. In no-damage mode the damage is 0; the
  // owner's decLifeFunc may change it; damage and pending outside damage
  // are taken together (life held at 0). While life stays above 0 the
  // damage accumulates and the owner's beginDamage runs, also for a damage
  // of 0. The hit is recorded for scoring. Returns life.
  float decLife(float damage);
  // decLife of the pending damage when anything is pending, then both
  // pending values 0; no death.
  void updateLife();
  // One frame: damage, accumulation and the death (alive), the frames
  // dead and the second countdown (dead), the lifetime, and the carrying
  // task ended on a terminate request.
  void calc();
  void resetDamageAccumulation();
  // One countdown step of the accumulation window; the stage rises while
  // the sum reaches the thresholds.
  void updateDamageAccumulation();
  void acceptDamageAccumulation() { m_bStageChanged = false; }
  bool isAlive() const { return m_fLife > 0.0f; }

  VRBEnemyBase* m_pOwner;
  float m_fLifeMax = 0;
  float m_fLife = 0;            // 0 or less: dead
  float m_fDamage = 0;          // shot damage pending
  float m_fDamageOutside = 0;   // area damage pending (the enemy manager's)
  ov::_sSerial::_sVector3d m_vDamageDir = ov::_sSerial::_sVector3d::zero;
  bool m_bStageChanged = false;
  int m_iStage = 0;
  float m_fThreshold[3] = {};
  float m_fAccumulated = 0;
  int m_iWindow = 0;
  int m_iWindowCount = 0;
  bool m_bTerminate = false;  // the next step ends the carrying task
  int m_iDeadCount = 0;
  int m_iDeadLimit = kDeadLimit;
  bool m_bSecondCount = false;
  int m_iSecondCount = 0;
  int m_iSecondLimit = kSecondLimit;
  float m_fLastDamage = 0;
  int m_iLastDamageFrame = 0;
  bool m_bLifetime = false;
  int m_iLifetime = 0;
};

class VRBEnemyAttackModule {
 public:
  // The kind of an attack, passed through to the players' damage.
  enum ATTACK_TYPE : s32 {};
  // 1: a world position to project; anything else a screen position.
  enum ATTACK_POSTYPE : s32 { POSTYPE_SCREEN = 0, POSTYPE_WORLD = 1 };

  explicit VRBEnemyAttackModule(VRBEnemyBase* owner) : m_pOwner(owner) {}
  // Ends a running attack and approach (destruct()).
  virtual ~VRBEnemyAttackModule();
  VRBEnemyAttackModule(const VRBEnemyAttackModule&) = delete;
  VRBEnemyAttackModule& operator=(const VRBEnemyAttackModule&) = delete;

  void init() { m_iAttackFrames = m_iToAttackFrames = 0; }
  // The row's attack damage (unchanged before the kind is known).
  void initCharacter();
  // Each enters or leaves its state, with the global count, the enemy
  // manager, the body priority (4 approaching, 5 attacking, 3 after) and
  // the owner's hook; nothing when already in the target state.
  void beginToAttack();
  void endToAttack();
  void beginAttack();
  void endAttack();
  // The first call of an attack reaches the owner's hitAttack and answers
  // true; every later one before the next beginAttack answers false.
  bool hitAttack(ATTACK_TYPE type, ATTACK_POSTYPE posType, const ov::_sSerial::_sVector3d& position, float value);
  // The frame counters.
  void calc();
  // Ends a running attack, then a running approach.
  void destruct();
  bool isAttack() const { return m_bAttack; }
  bool isToAttack() const { return m_bToAttack; }

  VRBEnemyBase* m_pOwner;
  float m_fAttackDamage = 0;
  bool m_bToAttack = false;
  bool m_bAttack = false;
  bool m_bHitDone = false;
  int m_iAttackFrames = 0;    // since the attack began (0 while none)
  int m_iToAttackFrames = 0;  // since the approach began (0 while none)

  // Enemies now approaching to attack / now attacking.
  static int s_iToAttackNum;
  static int s_iInAttackNum;
};

class VRBEnemySoundModule {
 public:
  // The 13 sound items the framework and the species request.
  enum ITEM_SE : s32 {
    SE_FIRST = 0,
    SE_FREE1 = 1,
    SE_ATTACK = 2,
    SE_ATTACK_HIT = 3,
    SE_HIT_NODAMAGE = 4,
    SE_HIT = 5,
    SE_HIT_STAGE1 = 6,
    SE_HIT_STAGE2 = 7,
    SE_FREE8 = 8,
    SE_SIGHT_BREAK = 9,
    SE_SIGHT_BREAK_LARGE = 10,
    SE_SIGHT_BREAK_LAST = 11,
    SE_DEATH = 12,
    SE_NUM = 13,
  };

  // The priority of a request: 0, 1 and 2 play; any other value keeps
  // the item silent. Not passed on to the sound front end.
  enum ITEM_PRIO : s32 { PRIO_LOW = 0, PRIO_MIDDLE = 1, PRIO_HIGH = 2 };

  static constexpr u32 kDefaultInterval = 60;

  explicit VRBEnemySoundModule(VRBEnemyBase* owner) : m_pOwner(owner) {}
  virtual ~VRBEnemySoundModule() = default;
  // Every item on with a minimum interval of 60 frames (items 1 and 5: 0),
  // no request yet, the master switch on.
  void init();
  void initCharacter() {}
  // Plays the item's cue at the enemy's position (the move module's), once
  // the item's interval has passed since its last request that passed:
  // that request's frame is recorded even when the item is off (and so
  // restarts the interval). Nothing with the master switch off, for an
  // item without a cue (code -1) or a priority outside 0..2.
  void requestSE(ITEM_SE item, ITEM_PRIO priority);
  // The owner's cue code of the item (-1: none).
  int getCode(ITEM_SE item) const;
  // The first-frame sound (item 0 at priority 1), once.
  void calc();

  VRBEnemyBase* m_pOwner;
  bool m_bItemOn[SE_NUM] = {};
  u32 m_ulLastFrame[SE_NUM] = {};  // the game frame of the item's last request that passed
  u32 m_ulInterval[SE_NUM] = {};   // frames between two requests that pass
  bool m_bFirstDone = false;
  bool m_bSoundOn = false;
};

class VRBEnemyCameraModule {
 public:
  static constexpr int kPriorityTop = 5;  // a priority target of the automatic camera
  static constexpr u32 kWaterMask = 0x1000;
  static constexpr f32 kSurfaceSearchHeight = 100000.0f;

  explicit VRBEnemyCameraModule(VRBEnemyBase* owner) : m_pOwner(owner) {}
  virtual ~VRBEnemyCameraModule() = default;
  // Radius 10, no extra word, priorities 0, no offset, distance limit 500,
  // no bone, on, no frames yet.
  void init();
  // The radius of the owner's kind (unchanged before the kind is known).
  void initCharacter();
  // 0 to 5 sets the priority; below 0 switches the module off and above 5
  // on, the priority kept.
  void setPriority(int priority);
  // setPriority with the default priority.
  void resetPriority() { setPriority(m_iDefaultPriority); }
  // The node of the model's first tree to aim at (0, said on the console,
  // for a name it does not have). Without a model nothing happens (bone
  // use is the species' own switch).
  void setBoneIDByName(const char* name);
  // Whether calc offers the enemy: on, a priority, the game camera nearer
  // than the distance limit (strictly) and more than 2 frames since init.
  bool isValid() const;
  // Offers the enemy to the automatic camera (vrbSetAutoCamTarget: the
  // point, the radius, the extra word, the priority) when valid; counts the
  // frame in any case.
  void calc();
  // With bone use and a model: the bone's world position plus the offset
  // turned by the bone, lifted to a water surface above it with clamping
  // on; otherwise the enemy's position plus the offset.
  ov::_sSerial::_sVector3d targetPoint() const;

  VRBEnemyBase* m_pOwner;
  float m_fRadius = 10;
  int m_iExtra = 0;  // passed through to the automatic camera
  int m_iDefaultPriority = 0;
  int m_iPriority = 0;  // 0: no target offered
  ov::_sSerial::_sVector3d m_vOffset = ov::_sSerial::_sVector3d::zero;
  float m_fDistanceLimit = 500;
  bool m_bUseBone = false;
  u32 m_ulBone = 0;  // node of the model's first tree
  bool m_bClampToSurface = false;
  bool m_bOn = true;
  int m_iFrames = 0;  // frames since init
};

struct enemyDeathParam;

class VRBEnemyScoreModule {
 public:
  explicit VRBEnemyScoreModule(VRBEnemyBase* owner) : m_pOwner(owner) {}
  virtual ~VRBEnemyScoreModule() = default;
  // Score -1, no damage, no player, no hits.
  void init();
  // The same with the score value kept.
  void reinit();
  // The row's score (unchanged before the kind is known).
  void initCharacter();
  // Books the hit the collision module holds: its player (nothing more
  // without one, or without a collision module), the life module's last
  // damage to that player, one hit, the attack flag.
  void set();
  // The defeat to the score manager (SetEnemyDeathParam) for the player
  // (-1: the last one).
  void report(int player);
  // What report sends: the attack flag, the score, the hits, player 1's
  // share of the damage (0 without damage), the screen x through the
  // current game camera (-1 at the left edge of the game view, 1 at the
  // right), the view depth and the kind.
  enemyDeathParam makeParam() const;

  VRBEnemyBase* m_pOwner;
  int m_iScore = -1;  // -1 before initCharacter
  float m_fDamage[2] = {};  // by player 1, player 2
  int m_iLastPlayer = -1;   // -1: nobody hit it
  int m_iAttackFlag = 0;    // the last hit came while attacking
  int m_iHitCount = 0;
};

class VRBEnemyModules {
 public:
  // Every module with the owner; the container is not bound yet.
  explicit VRBEnemyModules(VRBEnemyBase* owner);
  // A running attack and approach end first, while every module still
  // lives; the members then go in reverse order.
  virtual ~VRBEnemyModules();
  VRBEnemyModules(const VRBEnemyModules&) = delete;
  VRBEnemyModules& operator=(const VRBEnemyModules&) = delete;

  // Binds the container to its owner and records the carrying task's
  // handle as the owner's task ID. A handle that does not give the task
  // back is said on the console ("VRBEnemyModule::Illegal Task ID") and
  // kept.
  void init();
  // The species' collision module and its query record.
  void setColliModPtr(VRBEnemyCollisionModule* module);
  // Every module for the kind, then the owner's registration. A kind
  // outside the list is refused on the console and nothing changes.
  void initCharacter(int kind);

  // One frame of the enemy: the previous-step hook, the modules' steps,
  // the AI, action, sequence, motion and option hooks with the model's
  // steps, the transform, the water check, the post steps. Nothing before
  // initCharacter.
  void calc();
  // Camera interest, attack counters, body collision, the model's step,
  // the collision module's step, the life step, the first-frame sound.
  virtual void calcModules();
  // drawModules (nothing before initCharacter).
  void draw();
  // The model, culled by its centre and radius when culling is on; nothing
  // without a model.
  virtual void drawModules();

  VRBEnemyBase* m_pOwner;
  VRBEnemyParamModule m_ParamModule;
  VRBEnemyLifeModule m_LifeModule;
  VRBEnemyAttackModule m_AttackModule;
  VRBEnemyMoveModule m_MoveModule;
  VRBEnemySoundModule m_SoundModule;
  VRBEnemyCameraModule m_CameraModule;
  VRBEnemySOModule m_SOModule;
  VRBEnemyBodyCollisionModule m_BodyModule;
  VRBEnemyScoreModule m_ScoreModule;
  VRBEnemyCollisionModule* m_pCollisionModule = nullptr;
  VRBEnemyCollisionCheckModule* m_pCheckModule = nullptr;
};
