// TEnemySpiderBase: the common base of the spider family (enemy kinds 13
// to 19: the ground spider, the water spiders A and B and the four spiders
// that turn freely in all directions). A species on the framework's
// pattern (game/enemy/EnemySpecies.h): the enemy part first, the task part
// second, the shot-collision module and the module container inside; its
// data is the row of its type, shaped like VRBEnemySpeciesData with the
// action names after it.
//
//   class TEnemyFoo : public TEnemySpiderBase {
//     TEnemyFoo(const Mat34& m, const VRBEnemyOptionData* o) : TEnemySpiderBase(TYPE_SPIDER, kFooRow, m, o) {}
//     int Act2Seq(int action) override;              // and the other pure hooks
//   };
//
// Set-up runs in two phases: the constructor's init, then initPhase2 as
// the first calc procedure, which loads the model (over several frames for
// the incremental types) and is swapped for calc in place once done. With
// s_bInitAtOnce set, both run inside the constructor. A model the banks
// cannot give at all is said once on the console and ends the spider.
//
// Once a frame, standing on the ground, the body is aligned to the surface
// under it (game/enemy/EnemySurfaceAlign.h, the row kAlign).
//
// Main thread only; construct it while a game task manager is current.
#pragma once

#include <list>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/enemy/EnemyKinds.h"
#include "game/enemy/EnemySpecies.h"
#include "game/enemy/EnemySurfaceAlign.h"
#include "game/player/SightBase.h"

// A row of the family's species table: the species record, then the names
// of the actions.
struct SSpiderData : VRBEnemySpeciesData<VRBEnemyCollisionModelModule> {
  const char* const* actionNames;
};

class TEnemySpiderBase : public VRBEnemySpecies<TEnemySpiderBase, VRBEnemyCollisionModelModule> {
 public:
  using Vec3 = ov::_sSerial::_sVector3d;
  using Mat34 = ov::_sSerial::_sMatrix34;

  enum TYPE : int {
    TYPE_SPIDER = 0,     // kind 13
    TYPE_WA = 1,         // 18
    TYPE_WB = 2,         // 19
    TYPE_360 = 3,        // 14
    TYPE_360P = 4,       // 15
    TYPE_360AMENBO = 5,  // 16
    TYPE_SPIDER5 = 6,    // 17
    TYPE_NUM = 7,
  };
  // clang-format off
#define VRB_SPIDER_AIMODES(X)                                                        \
  X(NONE) X(TO_WAIT) X(MOVE_TO_TARGET) X(TO_ATTACK) X(ATTACK_WAIT) X(ATTACK) X(DEATH) \
  X(WALKAWAY) X(APPEAR) X(APPEARATTACK) X(WAIT) X(MISSILE_WAIT) X(MISSILE)
  // clang-format on
#define VRB_SPIDER_AIMODE_ENUM(name) name,
  enum AIMODE : int { VRB_SPIDER_AIMODES(VRB_SPIDER_AIMODE_ENUM) AIMODE_NUM };
#undef VRB_SPIDER_AIMODE_ENUM
  static const char* const strAIModeName[AIMODE_NUM];

  // The commands the sequences' option entries carry (f: the entry's
  // frame, a: its argument): the attack jump at the screen (a: an attack
  // region or null), catching, riding and leaving the ride vehicle, the
  // hit, landing, holding an animation, the death tumble, turning,
  // sounds, termination and life.
  // clang-format off
#define VRB_SPIDER_OPTION_CMDS(X)                                                                 \
  X(OPT_NONE) X(OPT_ATTACK_JUMP) X(OPT_CATCH) X(OPT_RIDE) X(OPT_RELEASE) X(OPT_RELEASE_THROW)     \
  X(OPT_WALK_TRANS) X(OPT_RUN_MARK) X(OPT_JUMP) X(OPT_DAMAGE_MARK) X(OPT_COLLIDE)               \
  X(OPT_WAIT_ANIM_END) X(OPT_DAMAGE_SLIDE) X(OPT_DEATH) X(OPT_HIT) X(OPT_HIT_AT_FRAME)           \
  X(OPT_FACE_PLAYER) X(OPT_FACE_CAMERA) X(OPT_ALIGN_VIEW) X(OPT_FORCE_ONGROUND) X(OPT_SIDEMOVE) \
  X(OPT_SE) X(OPT_OMQ) X(OPT_WAIT_IN_SCREEN) X(OPT_MOVE) X(OPT_MOVE_LR) X(OPT_TERMINATE)         \
  X(OPT_LIFE_MAX)
  // clang-format on
#define VRB_SPIDER_OPTION_ENUM(name) name,
  enum OPTION_CMD : int { VRB_SPIDER_OPTION_CMDS(VRB_SPIDER_OPTION_ENUM) OPTION_CMD_NUM };
#undef VRB_SPIDER_OPTION_ENUM

  // An attack region: factors {x low, x high, y low, y high} of the attack
  // rectangle, -1 its low edge, 0 the screen centre, 1 its high edge. The
  // two named ones are the bottom-right and the top-left corner.
  static constexpr float attackRegionR360[4] = {1, 1, 1, 1};
  static constexpr float attackRegionL360[4] = {-1, -1, -1, -1};
  static constexpr float attackRegionAll[4] = {-1, 1, -1, 1};

  // One entry of the command queue the script fills.
  struct SCommand {
    int type;  // 1 go to pos, 2 attack, 3 wait
    Vec3 pos;
  };

  static constexpr float kDeathHeightMax = 100000.0f;
  static constexpr float kTinyLength2 = 1.1920929e-7f;  // a squared length too short for a direction
  static constexpr int kLifetime = 3600;                // frames a spider lives at most
  static constexpr float kSnapLength = 10.0f;           // the ground snap's reach along the up axis
  static constexpr s32 kSnapMask = 0x6300;              // land, wall, enemy land, enemy wall
  static constexpr float kCameraDistance = 150;         // the camera interest's distance limit
  static constexpr float kCullRadius = 15;
  static constexpr float kSideTestHeight = 10;  // the ground spider's side-test height
  static constexpr s32 kSideMaterial = 0x4000;
  // The body's alignment: four probes on a circle of 5, from 3 above to 10
  // below, the sum made unit, the origin on the new front.
  static constexpr SSurfaceAlignRow kAlign = {5, 4, 3, 13, SSurfaceAlignRow::SUM_NORMALISE, 0, 1, true};

  ~TEnemySpiderBase() override;

  // Phase 2 of the set-up (the first calc procedure until it is done).
  void initPhase2();
  // The frame: the container's frame, then the height band.
  void calc();
  void draw();

  // The new mode, or none: from DEATH nothing changes; the frame count
  // restarts only when the mode changes. Returns the mode before the call.
  AIMODE setAIMode(AIMODE mode);
  // No action of priority above 0 runs and the body stands on the ground.
  bool isEnableAction() const;

  // The framework's hooks the base gives.
  void ebProcessPrevFunc() override;
  void ebProcessMotionFunc() override;
  void ebAnimLoopFunc() override { esbAnimLoopFunc(); }
  // One option entry of the current step (OPTION_CMD); a command outside
  // the table does nothing.
  void ebProcessAnimOptionDataFunc(const SAnimOptionData* entry) override;
  // The attack jump's depth and hit range, and its curve offsets, of this
  // spider's variant.
  float attackDstDistance() const;
  float attackBezier0Y() const;
  float attackBezier1Y() const;
  // The hit on the players (option commands 14 and 15): the attack type
  // and the angle by variant and sequence, from the body's up axis seen as
  // an angle (radians); type 0 at that angle for any other pair.
  struct SHit {
    int attack;
    float angle;
  };
  static SHit hitOf(TYPE type, int sequence, float bodyAngle);

  // Where the spider stands seen from the camera: in front (or behind)
  // within 45 degrees of the base direction, else at the side with the
  // sign of its X axis against the line from the camera.
  struct SSide {
    bool front;
    float sign;
  };
  SSide sideOf() const;
  // A hit during a damage pose of [first, first + count): the pose stays,
  // started again when its animation has reached
  // s_fNextDamageStartFrameThreshold. -1 when none of them plays (the
  // variant then draws one).
  int keptDamagePose(int first, int count);

  // The variants' hooks.
  virtual void ebProcessTranslationPostFunc() {}
  virtual void drawFunc() {}
  virtual void attachModelFunc() {}
  virtual int Act2Seq(int action) = 0;
  virtual void esbProcessSequenceFunc(int sequence) = 0;
  virtual void esbAnimLoopFunc() = 0;
  virtual void esbProcessMotionFunc() {}
  // The water spider B's walk of a frame (option command 6).
  virtual void processWalkTranslation() {}

  // The attack rectangle on the screen: margins of 100 pixels of a
  // 1360 x 768 view, scaled to the view (called once at start-up).
  static void initStaticValue();

  // The attack position around the players: held every frame while
  // waiting; a spider moves to a lower position only when one at least 3
  // lower is free, and to the first free one when its own leaves the
  // formation. Without a free position it holds -1 until unlocked.
  void lockAttackPos();
  void unlockAttackPos();

  // The family's sound codes by the framework's item; -1 for none.
  int getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) override;
  static int getSoundCodeFor(VRBEnemySoundModule::ITEM_SE item);

  // The attack's end: the ride on the camera frame off, the attack module's
  // attack ended, gravity back on.
  void endAttack();
  // A hit turns the spider 40 degrees away from the shot's side and, unless
  // it is caught mid-jump, interrupts it with a stagger.
  void beginDamageFunc() override;
  // Everything stopped, the position released, the body thrown along the
  // damage direction and up.
  void beginDeathFunc() override;
  void beginAttackFunc() override;
  // The approach: a stand-off from the camera toward the spider, 80 along
  // the base direction and 120 square to it, turned by a draw within
  // +-0.15 pi about the camera's up axis.
  void beginToAttackFunc() override;
  // The missile: a wait slot by the serial id, then a timed sight on the
  // pelvis and a target in the attack rectangle.
  void setAIModeMissileWait();
  void setAIModeMissile();

  // The walk to a point (true: arrived); the turn of a call is limited and
  // applied by each call. With forwardOnly the spider does not walk back
  // against the base direction, and a near target is pushed ahead.
  bool AImoveToWorldPos(const Vec3& target, bool forwardOnly);
  bool AImoveToAttackPos(bool forwardOnly);
  // Eases the leg speed toward the ride's speed and the offset; the second
  // argument is unused.
  void setMotSpeedTimesOffset(float offset, float);
  // The horizontal distance to the point, negative when it lies behind.
  float signedDistance(const Vec3& point) const;
  // The easing offsets from the signed distance s: waiting at a position
  // (0.1 s within -20..40, 120 less behind) and approaching (0.5 s, 20 less).
  static float waitSpeedOffset(float s);
  static float approachSpeedOffset(float s);
  void ebProcessAIFunc() override;
  void ebProcessActionFunc() override;
  void ebProcessSequenceFunc() override;
  void endToAttackFunc() override;
  void endAttackFunc() override;

  // What the variants and the script read and write.
  TYPE m_eType;
  bool m_bDrawModel = true;
  bool m_bInitAtOnce = false;
  Vec3 m_vecMoveScale = {0, 0, 1};
  Vec3 m_vecMove = Vec3::zero;
  Vec3 m_vecRot = Vec3::zero;
  int m_iWalkSeq = 0;
  Vec3 m_vecAttackStart = Vec3::zero;
  float m_fMotSpeed = 1.0f;
  float m_fMotSpeedRate = 1.0f;
  int m_iTurnLimit = 512;
  Vec3 m_vecDamageDir = Vec3::zero;
  Vec3 m_vecDeathVel = Vec3::zero;
  Vec3 m_vecDeathRotAxis = Vec3::zero;
  Vec3 m_vecDeathRot = Vec3::zero;
  float m_fDeathRotSpd = 0.0f;
  Vec3 m_vecAttackStartOfs = Vec3::zero;
  Vec3 m_vecAttackScreen = Vec3::zero;
  Vec3 m_vecAttackTargetOfs = Vec3::zero;
  bool m_bAttackPosLock = false;
  int m_iAttackPos = -1;
  Vec3 m_vecDstOffset = Vec3::zero;
  float m_fDstDistPlus = 0.0f;
  float m_fToAttackParam = 0.0f;
  int m_iLandWaitCnt = 0;
  int m_iAIModeCnt = 0;
  int m_iAICnt = 0;
  AIMODE m_eAIMode = NONE;
  float m_fMoveSpeedRate = 1.0f;
  bool m_bWalkAway = false;
  std::list<SCommand> m_listCommand;
  int m_iCommandCnt = 0;
  bool m_bCommandRun = false;
  Vec3 m_vecTgtPos = Vec3::zero;
  Mat34 m_matInit = Mat34::unit;
  bool m_bOption = false;
  VRBEnemyOptionData m_option;
  bool m_bHoldInScreen = false;
  bool m_bHoldDone = false;
  float m_fHoldAnimSpeed = 0.0f;
  int m_iHoldCnt = 0;
  bool m_bAttackUpSet = false;
  Vec3 m_vecAttackUp = Vec3::zero;
  bool m_bDeathHeight = false;
  float m_fDeathHeightMax = kDeathHeightMax;
  float m_fDeathHeightMin = -kDeathHeightMax;
  bool m_bMissileWait = false;
  bool m_bMissile = false;
  int m_iMissileWaitSlot = 0;
  int m_iMissileTime = 0;
  VRBSightTimeModule m_sight;
  Vec3 m_vecMissileStart = Vec3::zero;
  Vec3 m_vecMissileTarget = Vec3::zero;
  bool m_bCamPrio = true;

  static bool s_bInitAtOnce;
  static bool s_bAttackCenter;
  static VRBEnemyMoveModule::COLLISION_MODE s_CollisionSideMode;
  static float s_fDispScale;
  static float s_fDeathRotSpdMin;
  static float s_fDeathRotSpdMax;
  static float s_fToAttackRotBase;
  static float s_fToAttackDistBase;    // the approach's stand-off along the base direction
  static float s_fToAttackDistBaseLR;  // and square to it
  static float s_fAttackDistance;
  static float s_fAttackPosSX;  // the attack rectangle in screen pixels
  static float s_fAttackPosSY;
  static float s_fAttackPosEX;
  static float s_fAttackPosEY;
  static int s_iIKColiCheckNum;
  // How a hit during an attack changes the sequence: 1 or 2 keep the jump
  // (2 also the landing's first part), 3 never interrupts, 4 only turns.
  static int s_iDamageSeqChangeMode;
  static float s_fDamageSeqChangeRatio;    // the landing's part a hit keeps
  static float s_fDamageSeqChangeRatioWA;  // the water spider A's catch
  static float s_fDeathSpdLength;
  static float s_fDeathSpdY;
  // The option commands' tunables: the jump's depth (types 0 and 2) and
  // curve offsets, its length in game frames, the side move's share, the
  // jump command's lift, the death flight's gravity times, the distances
  // from the camera where the hit slide starts and is full.
  static float s_fAttackDstDistance;
  static float s_fAttackBezier0Y;
  static float s_fAttackBezier1Y;
  static int s_iAttackFrameNumber;
  static float s_fSideMoveRatio;
  static float s_fJumpSpeed;
  static float s_fDeathGravTimes;
  static float s_fHitSlideRatioNear;
  static float s_fHitSlideRatioFar;
  // The chance that a spider at the side still starts its attack from the
  // front (0.3), and the animation frame from which a repeated hit restarts
  // a damage pose (8).
  static float s_fRatioFrontAttackInSide;
  static float s_fNextDamageStartFrameThreshold;

 protected:
  // The variants' constructors: the row of their type.
  TEnemySpiderBase(TYPE type, const SSpiderData& row, const Mat34& matrix, const VRBEnemyOptionData* option);
  // The approach's destination from m_fDstDistPlus and m_fToAttackParam:
  // that far from the camera toward the spider, turned by the angle about
  // the camera's up axis; then the approach mode and its camera priority.
  void aimApproach();
  // The death start with the flight's speed along the damage direction
  // and upward.
  void beginDeathWith(float speedLength, float speedY);

  // The frames the life module gives the spider once it is set up; a
  // variant's constructor may shorten it.
  int m_iLifetimeLimit = kLifetime;

 private:
  void init(TYPE type, const Mat34& matrix, const VRBEnemyOptionData* option);
  // The model loaded, at once or one step a call; false while loading.
  bool loadModel();
  void snapToGround();
  // The current animation's played part, 1 for one of no frames.
  float animationProgress() const;
  void endApproachAndAttack();
  // TO_WAIT and WALKAWAY: the walk to the held position (or position 0);
  // only TO_WAIT may begin the approach.
  void waitAtAttackPos(bool mayApproach);
  // TO_ATTACK: the walk to the stand-off, then the attack when near, on
  // screen and in sight of the camera.
  void approach();

  const SSpiderData& m_rRow;
  bool m_bPocoStarted = false;
  bool m_bLoadFailed = false;
};
