// VRBEnemyModules: the bundle of standard modules every enemy embeds by
// value (kind parameters, life, attack, movement, sound, camera interest,
// animated model, body collision, score) plus pointers to the species' own
// shot-collision module and its query record.
//
// The species constructor builds the modules with the enemy as owner, then
// calls init(), which binds the container to the enemy and records the
// carrying task's handle; the species' initialisation calls setColliModPtr
// and then initCharacter(kind), which gives every module the kind's row.
//
// Not here yet: the frame pipeline (calc, draw) and most modules' own
// contents. Each module below holds what the framework reads today:
//   life     fields, init (death limit 600, second limit 60),
//            initCharacter, setLifeMax; no step
//   attack   the attack damage and the two global counts
//   move     position, frame displacement and rotation; empty steps
//   sound    items, intervals, requests and the first-frame sound
//   camera   the automatic camera's target (not yet from a model's bone)
//   model    no model: no trees, centre zero, scale and culling radius
//   body     the collision system's body, its shape never set
//   score    the score value
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Vector.h"
#include "game/collision/BodyCollision.h"
#include "game/collision/CollisionGridModule.h"
#include "game/enemy/EnemyKinds.h"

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
  explicit VRBEnemyLifeModule(VRBEnemyBase* owner) : m_pOwner(owner) {}
  virtual ~VRBEnemyLifeModule() = default;
  // Limits to their start values: death after 600 frames, second count 60.
  void init();
  // Life, thresholds and window from the row.
  void initCharacter(const VRBEnemyParam& row);
  // Maximum life and life.
  void setLifeMax(float life);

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
  int m_iDeadLimit = 600;
  bool m_bSecondCount = false;
  int m_iSecondCount = 0;
  int m_iSecondLimit = 60;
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
  virtual ~VRBEnemyAttackModule() = default;

  VRBEnemyBase* m_pOwner;
  float m_fAttackDamage = 0;

  // Enemies now approaching to attack / now attacking.
  static int s_iToAttackNum;
  static int s_iInAttackNum;
};

class VRBEnemyMoveModule {
 public:
  explicit VRBEnemyMoveModule(VRBEnemyBase* owner) : m_pOwner(owner) {}
  virtual ~VRBEnemyMoveModule() = default;
  void processTransform() {}
  void processPost() {}

  VRBEnemyBase* m_pOwner;
  ov::_sSerial::_sVector3d m_vPos = ov::_sSerial::_sVector3d::zero;   // the enemy's position
  ov::_sSerial::_sVector3d m_vMove = ov::_sSerial::_sVector3d::zero;  // displacement of the frame
  ov::_sSerial::_sVector3d m_vRot = ov::_sSerial::_sVector3d::zero;   // rotation of the frame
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
  // The node of the model's first tree to aim at. Without a model nothing
  // happens (bone use is the species' own switch).
  void setBoneIDByName(const char* name);
  // Whether calc offers the enemy: on, a priority, the game camera nearer
  // than the distance limit (strictly) and more than 2 frames since init.
  bool isValid() const;
  // Offers the enemy to the automatic camera (vrbSetAutoCamTarget: the
  // position plus the offset, the radius, the extra word, the priority)
  // when valid; counts the frame in any case.
  void calc();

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

class VRBEnemySOModule {
 public:
  explicit VRBEnemySOModule(VRBEnemyBase* owner) : m_pOwner(owner) {}
  virtual ~VRBEnemySOModule() = default;
  int getTreeNum() const { return 0; }
  ixo::SceneObject* getTree(int) const { return nullptr; }
  // Centre of the model (zero without one).
  ov::_sSerial::_sVector3d getCenterPos() const { return ov::_sSerial::_sVector3d::zero; }
  void calc() {}
  void processPost() {}

  VRBEnemyBase* m_pOwner;
  ov::_sSerial::_sVector3d m_vScale = ov::_sSerial::_sVector3d::one;
  float m_fCullRadius = 0;
};

class VRBEnemyBodyCollisionModule : public VRBBodyCollisionModule {
 public:
  explicit VRBEnemyBodyCollisionModule(VRBEnemyBase* owner) : m_pOwner(owner) {}
  VRBEnemyBase* m_pOwner;
};

class VRBEnemyScoreModule {
 public:
  explicit VRBEnemyScoreModule(VRBEnemyBase* owner) : m_pOwner(owner) {}
  virtual ~VRBEnemyScoreModule() = default;

  VRBEnemyBase* m_pOwner;
  int m_iScore = -1;  // -1 before initCharacter
};

// The enemy's own query record: what its move module asks the collision
// system about ground and walls, never hitting its own body.
class VRBEnemyCollisionCheckModule : public VRBCollisionCheckModule {
 public:
  bool m_bSideMaterial = false;
  s32 m_iSideMaterialType = 0;
  s32 m_iSavedType = 0;
};

// The shot-collision module every shootable enemy owns: a grid module with
// the owner and the query record (itself skipped; land and enemy land only;
// no grid, no reports).
class VRBEnemyCollisionModule : public VRBCollisionGridModule {
 public:
  static constexpr s32 kCheckType = 0x2100;  // LAND 0x100 | ENEMYLAND 0x2000

  explicit VRBEnemyCollisionModule(VRBEnemyBase* owner);
  // The species' character set-up of its hit shapes.
  virtual void initCharacter() = 0;
  virtual void calcFunc() {}

  VRBEnemyBase* m_pOwner;
  VRBEnemyCollisionCheckModule m_CheckModule;
};

class VRBEnemyModules {
 public:
  // Every module with the owner; the container is not bound yet.
  explicit VRBEnemyModules(VRBEnemyBase* owner);
  virtual ~VRBEnemyModules() = default;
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
