// The dango (enemy kinds 1 "dango" and 2 "dango_white"): a segmented
// creature that comes in waves. A physics body carries it; a soft body of
// point masses along the spine (EnemyDangoSoftBody.h) follows the body and
// bends the model through a line tree; two chain objects hang from its
// head as antennae. It is uncurled (crawling, writhing: sequence MOVE) or
// curled (a ball that rolls and bounces: MANMARU), passing through GURURU
// (rolling up) and HIRAKU (opening); every mode asks each frame for the
// state it needs with gimicMarumari.
//
// Varieties: 2 white (kind 2, "su_white_dango.efo", scale 1.8), 4 stage-5
// ("su_dango_5.efo"), any other normal ("su_dango.efo"); kinds 1 but for
// the white.
//
// Modes (AIMODE): 1 normal (replaced by the factory), 2 entry (flung at the
// camera as a ball), 4 gather (crawl toward a point in front of the
// camera), 5 provoke (one frame into 6), 6 to-attack (roll at the players),
// 7 attack (cling to the screen for 0.2 s and hit once), 11 death (burst
// into eight segments). Slots are held in 6 and 7.
//
// A dango that touches nothing for 61 frames in a row ends itself. Without
// a ride vehicle it is placed as if the vehicle stood at the origin with
// the identity pose.
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/enemy/EnemyCollision.h"
#include "game/enemy/EnemySequence.h"
#include "game/enemy/ai/EnemyAiMode.h"
#include "game/enemy/ai/EnemyDangoSoftBody.h"
#include "game/object/ObjModuleLineTree.h"
#include "game/object/ObjModuleMass.h"

inline constexpr int Sequence_Dango_Size = 4;
extern const VRBEnemySOModule::SAnimationTable tblAnimation_Dango[Sequence_Dango_Size];
extern const SSequence* const tblSequence_AnimDango[Sequence_Dango_Size];
inline constexpr int Collision_Dango_Size = 7;
extern const VRBEnemyCollisionModelModule::SDataTable Collision_Dango[Collision_Dango_Size];

class TEnemyDango
    : public TEnemyAiMode<TEnemyDango, VRBEnemyCollisionModelModule, vrbAiTraits(VRBAiSpecies::Dango)> {
 public:
  static constexpr const char* kRootBone = "i_spine_7_mass_02";
  enum VARIETY : int { VARIETY_WHITE = 2, VARIETY_STAGE5 = 4 };
  enum AIMODE : int {
    AIMODE_NORMAL = 1,
    AIMODE_ENTRY = 2,
    AIMODE_GATHER = 4,
    AIMODE_PROVOKE = 5,
    AIMODE_TOATTACK = 6,
    AIMODE_ATTACK = 7,
    AIMODE_KNOCKBACK = 9,  // only ever m_iAIModePrev: a ball knocked back by damage
    AIMODE_DEATH = 11,
  };
  enum SEQUENCE : int { Sequence_MOVE, Sequence_GURURU, Sequence_MANMARU, Sequence_HIRAKU };
  // The last frame of rolling up and of opening.
  static constexpr float kTurnFrame = 29;

  // Sound objects and cues.
  static constexpr int kSoundBall = 0x00FF2D00;
  static constexpr int kSoundBounce = 0x00FF2D0B;
  static constexpr int kSoundCrawl = 0x00FF2D0F;
  static constexpr int kSoundGather = 0x00FF2D07;
  static constexpr int kSoundJump = 0x00FF2D04;
  static constexpr int kSoundStrike = 0x04131800;

  // Tunables.
  static inline float s_fScaleWhite = 1.8f;
  static inline float s_fScreenCenter = 15;
  static inline float s_fWritheSwing = 0.002f;
  static inline float s_fWritheTime = 0.2f;
  static inline float s_fDamageVeloPowManmaru = 200;
  static inline float s_fDamageVeloPowNormal = 90;
  static inline float s_fDamageVeloPowY = 30;
  static inline float s_fAttackSoundDist = 100;
  static inline float s_fAttackHitDepth = -25;
  static inline float s_fAttackWindMaxV_A = 60;
  static inline float s_fAttackWindMaxV_B = 40;
  static inline float s_fAttackWindMaxV_C = 70;
  static inline float s_fAttackWindMaxV_E = 70;
  static inline float s_fAttackWindPow = 20;
  static inline float s_fAttackWindPow_C = 20;
  static inline float s_fAttackWindLength = -100;
  static inline float s_fAttackOffsetDepth = -80;
  static inline float s_fAttackOffsetDepthE = -30;
  static inline float s_fAttackOffsetYtop = 10;
  static inline float s_fAttackAeY = -160;
  static inline float s_fAttackAeYC = -200;
  static inline float s_fGatherTime = 30;
  static inline float s_fGatherLength_A = 50;
  static inline float s_fGatherLength_B = 50;
  static inline float s_fGatherLength_E = 100;
  static inline float s_fGatherLengthMarumariForced = 80;
  static inline float s_fGatherLengthMarumariForcedE = 30;
  static inline float s_fGatherLookAtV = 0.05f;
  static inline float s_fGatherLookAtTrg = 0.12f;
  static inline float s_fGatherVelocity = 50;
  static inline float s_fGatherVelocityE = 60;
  static inline float s_fHightStick = 3;
  static inline float s_fApperRandomMax = 100;
  static inline float s_fManmaruLevel = 100;
  static inline float s_fUkNormal = 0.7f;
  static inline float s_fUkManmaru = 0;
  static inline float s_fE_Normal = 0.05f;
  static inline float s_fE_Manmaru = 0.4f;
  static inline float s_fMarumariR = 11;
  static inline Vec3 s_vCreateOffset = Vec3::zero;

  static constexpr int kModeNum = 12;
  using ModeProc = void (TEnemyDango::*)();
  static const ModeProc kModeProcs[1][kModeNum];

  // The matrix is not used: the factory places the body.
  TEnemyDango(const char* modelFile, const Mat34& matrix, const VRBEnemyOptionData* option, const char* rootBone);
  ~TEnemyDango() override { finish(); }

  void init(const char* modelFile, const Mat34& matrix, const VRBEnemyOptionData* option, const char* rootBone);
  // Leaves the separation terminal, ends the mode's sound, frees the soft
  // body.
  void finish();
  void calc();
  void draw() { m_Modules.draw(); }
  void initDecoration();
  void funcGimicAntenna();
  void setPramAll(float mass, float damping, float restitution, float friction, float spring, float springDamping);

  // Body states: true when the wanted state holds this frame.
  bool gimicMarumari(bool curl);
  void gimicMoveWrithe();
  bool isBall() const { return sequenceIs(Sequence_MANMARU); }
  // The requested or the current sequence is `sequence`.
  bool sequenceIs(int sequence) const;

  // Modes.
  void procAiModeEntry();
  void procAiModeGather();
  void procAiModeProvoke() { m_iAIMode = AIMODE_TOATTACK; }
  void procAiModeTOAttack();
  void procAiModeAttack();
  void procAiModeDeath();
  void funcGoScreenCenter(float power);

  void ebProcessPrevFunc() override {}
  void ebProcessAIFunc() override { processAIMode(); }
  void ebProcessActionFunc() override {}
  void ebProcessSequenceFunc() override {}
  void ebProcessMotionFunc() override {}
  void ebProcessPostFunc() override;
  int getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) override;
  void beginDamageFunc() override;
  void beginDeathFunc() override { m_iAIMode = AIMODE_DEATH; }
  void beginTerminateFunc() override { beginDeathFunc(); }

  // The frame's hooks.
  VrbObjModuleMSD* softBody() { return &m_Msd; }

  // The engine task handle the dango registers its bodies under.
  int taskHandle() const { return static_cast<int>(_acpTask<TEnemyDango>::ulHandle); }
  bool isWhite() const { return m_iVariety == VARIETY_WHITE; }
  // Registers the body (and with `masses` every mass) for body-to-body
  // pushing, after removing every earlier registration.
  void reRegister(bool masses);

  VrbObjModuleMSD m_Msd;
  VrbObjModuleLineTree m_Line;
  char m_szModelFile[256] = {};
  float m_fMsdMass = 5.0f;
  float m_fMsdDamping = 0.1f;
  float m_fMsdRestitution = 0.1f;
  float m_fMsdFriction = 0.8f;
  float m_fMsdSpring = 4.0f;
  float m_fMsdSpringDamping = 10.0f;
  Mat34 m_mtxTarget = Mat34::unit;
  // The mode's sound object is the frame's m_ModeCompanion.
  VRBAiCompanion m_BounceSound;
  int m_iNoContactFrames = 0;
  float m_fWrithePhase = 0;
  float m_fCurlRadius = 11;
  int m_iEffectWait = 0;
  Mat34 m_mtxAntennaL = Mat34::unit;
  Mat34 m_mtxAntennaR = Mat34::unit;

 private:
  friend class TEnemyAiMode;
  // T, d and Pc of the modes: the goal in the world, the way to it and the
  // body in camera space.
  struct Frame {
    Vec3 p, t, d, pc;
  };
  Frame look() const;
  bool turnFrameReached() const;
  // The six soft-body fields (the fifth coefficient is not kept).
  void storeSoftBodyValues(const VRBSoftBodyValues& values);
  void curledPhysics(float radius);
  void uncurledPhysics();
  bool bothPlayers() const;
  // velocity += camera rotation x (0, 0, w).
  void pushAlongCamera(float w);
  bool touched() const;
  void faceCamera(float rate);
  float reachLength() const;
  // Trigger 8 of the gathering: a ball of this species ramming it.
  bool rammedByBall();
  void startApproach();
  void strikeOnce(const Vec3& pc);
  void flingBack();
  void burst();
};

// The enemy manager's factory of kinds 1 and 2 and its position twin: the
// variety of s_eVarietyCreate placed around the ride vehicle.
VRBEnemyBase* new_Dango(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Dango(const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option);
