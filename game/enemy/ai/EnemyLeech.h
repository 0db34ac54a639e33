// The leech (enemy kind 10): a soft, segmented body. A physics body carries
// the head; a chain of masses joined by springs trails behind it from the
// node "j_body_5" down its first children; a line tree turns the model's
// bones toward the masses; four inner body nodes follow their outer
// segments while keeping the scale their animation gives them.
//
// Leeches lie in wait at the stage's arrangement points ("nrm__leew03",
// "nrm__leew04", "nrm__lee"), in front of the camera or beside the ride,
// crawl along floors, walls and ceilings toward a point in front of the
// ride, hop up with the belly toward the camera, leap, cling to the screen
// biting once per loop of the attack animation, and burst when killed.
//
// Modes (AIMODE): 0 and 1 idle, 2 entry, 3 wait, 4 gather, 5 provoke,
// 6 to-attack, 7 attack, 8 damage, 9 escape, 10 death. Modes 5 to 7 hold an
// attack slot, and the attack module is in attack exactly while one is
// held. The slot limit follows the framework's current limit of attacking
// enemies from the first frame on.
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/enemy/EnemyCollision.h"
#include "game/enemy/EnemySequence.h"
#include "game/enemy/ai/EnemyAiMode.h"
#include "game/object/ObjModuleLineTree.h"
#include "game/object/ObjModuleMass.h"

inline constexpr int Sequence_Leech_Size = 2;
extern const VRBEnemySOModule::SAnimationTable tblAnimation_Leech[Sequence_Leech_Size];
extern const SSequence* const tblSequence_AnimLeech[Sequence_Leech_Size];
inline constexpr int tblCollision_Leech_Size = 6;
extern const VRBEnemyCollisionModelModule::SDataTable tblCollision_Leech[tblCollision_Leech_Size];

class TEnemyLeech
    : public TEnemyAiMode<TEnemyLeech, VRBEnemyCollisionModelModule, vrbAiTraits(VRBAiSpecies::Leech)> {
 public:
  static constexpr int kKind = 10;
  static constexpr const char* kModel = "tt_leech.efo";
  static constexpr const char* kModelCave = "su_cave_leech.efo";
  static constexpr const char* kRootNode = "j_body_5";
  static constexpr const char* kDeathLayout = "ny_dead_leech01.fnr";
  static constexpr int kDeadLimit = 30;        // frames from death to the end
  static constexpr int kLostContactLimit = 60;  // frames without contact
  enum AIMODE : int {
    AIMODE_NONE = 0,
    AIMODE_IDLE = 1,
    AIMODE_ENTRY = 2,
    AIMODE_WAIT = 3,
    AIMODE_GATHER = 4,
    AIMODE_PROVOKE = 5,
    AIMODE_TOATTACK = 6,
    AIMODE_ATTACK = 7,
    AIMODE_DAMAGE = 8,
    AIMODE_ESCAPE = 9,
    AIMODE_DEATH = 10,
  };
  enum SEQUENCE : int { Sequence_ATTACK, Sequence_WAIT };
  // Cues the modes play themselves.
  static constexpr int kCueLeap = 0x1F242B04;
  static constexpr int kCueLeapHover = 0x00FF2201;
  static constexpr int kCueApproach = 0x1F242B0A;
  static constexpr int kCueCling = 0x04131802;
  static constexpr int kCueBite = 0x1F251908;

  // Tunables.
  static inline float s_fScale = 1.0f;
  static inline float s_fPowYbound = 0.1f;
  static inline float s_fDeathVeloPow = 80.0f;
  static inline float s_fDeathVeloPowY = 30.0f;
  static inline float s_fDamageVeloPow = 20.0f;
  static inline float s_fDamageVeloPowY = 15.0f;
  static inline float s_fDamageTime = 1.0f;
  static inline float s_fAttackSoundDist = 30.0f;
  static inline float s_fAttackHitDepth = -4.0f;
  static inline float s_fAttackOffsetDepth = -4.0f;
  static inline float s_fAttackOffsetYtop = 4.0f;
  static inline float s_fAttackAeYc = -10.0f;
  static inline float s_fAttackAeYa = -20.0f;
  static inline float s_fPrvokeHight = 8.0f;
  static inline float s_fGatherTime = 2.5f;
  static inline float s_fGatherLength = 1.5f;
  static inline float s_fGatherLookAtV = 0.2f;
  static inline float s_fGatherLookAtTrg = 0.04f;
  static inline float s_fGatherVelocity = 8.0f;
  static inline float s_fHightStick = 0.3f;
  static inline float s_fWaitTime = 0.1f;
  static inline float s_fApperRandomMax = 0.5f;
  // x, y, z offset from the camera or the ride, and a random spread w;
  // written by the enemy set-up before it creates leeches.
  static inline float s_vCreateOffset[4] = {50, 0, -80, 10};

  // An inner body node that follows its outer segment.
  struct SInnerBone {
    Mat34* m_pInnerLocal = nullptr;  // written every frame
    Mat34* m_pOuterLocal = nullptr;  // read every frame
    // inverse(outer) x inner at creation, the inner node's scale left out
    Mat34 m_mtxOffset = Mat34::unit;
  };
  // {inner node, outer node} of the four records, in their order.
  static constexpr const char* kInnerBones[4][2] = {
      {"j_body_inner_4", "j_body_4"},
      {"j_body_inner_3", "j_body_3"},
      {"j_body_inner_2", "j_body_2"},
      {"j_body_inner_1", "j_body_1"},
  };

  static constexpr int kModeNum = 11;
  using ModeProc = void (TEnemyLeech::*)();
  // Rows by variety class (varietyClass()).
  static const ModeProc kModeProcs[][kModeNum];

  TEnemyLeech(const char* modelFile, const Mat34& matrix, const VRBEnemyOptionData* option, const char* rootNode);
  ~TEnemyLeech() override { finish(); }

  void init(const char* modelFile, const Mat34& matrix, const VRBEnemyOptionData* option, const char* rootNode);
  // The soft body's masses, springs and segments deleted, the approach
  // sound object ended, the body out of the separation terminal.
  void finish();
  void calc();
  void draw() { m_Modules.draw(); }

  // The soft body's six values into every mass and spring.
  void setSoftBodyAll();
  // The four inner-bone records bound to the model's nodes as they are now.
  void bindInnerBones();
  // Each inner node = outer local x offset, every row scaled by the inner
  // node's own column lengths of this frame.
  void updateInnerBones();
  // The body swings its heading by the phase and drags masses 0 and 1.
  void gimicMoveWrithe(float speed, float amplitude);

  // Every live leech not leaping, clinging or dying is asked for `mode`.
  static void sSetAllAIMODE(int mode) { TEnemyAiMode::sSetAllAIMODE(mode); }

  // Crawling modes.
  void procAiModeEntry();
  void procAiModeWaitStick();
  void procAiModeWaitAdd();
  void procAiModeWaitFly();
  void procAiModeWaitNone();
  void procAiModeGatherEC();
  void procAiModeGatherCamera();
  void procAiModeEscape();
  // Attack, damage and death.
  void procAiModeProvoke();
  void procAiModeTOAttack();
  void procAiModeAttack();
  void procAiModeDamage();
  void procAiModeDeath();

  void ebProcessPrevFunc() override;
  void ebProcessAIFunc() override { processAIMode(); }
  void ebProcessActionFunc() override {}
  void ebProcessSequenceFunc() override {}
  void ebProcessMotionFunc() override {}
  void ebProcessPostFunc() override;
  int getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) override;
  void beginDamageFunc() override;
  void beginDeathFunc() override { m_iAIMode = AIMODE_DEATH; }
  void beginTerminateFunc() override;

  // The frame's hooks.
  void onModeClock(bool changed) { m_fAIModeSubTime = changed ? 0.0f : m_fAIModeSubTime + kFrame; }
  int varietyClass() const;
  VrbObjModuleMSD* softBody() { return &m_Msd; }

  // On the ground: ground or swept ground contact.
  bool onGround() const { return m_Core.m_bLand || m_Core.m_bHitV; }
  // The body's position in the current camera's space.
  Vec3 cameraSpacePos() const;

  VrbObjModuleMSD m_Msd;
  VrbObjModuleLineTree m_LineTree;
  char m_szModelFile[256] = {};
  float m_fMsdMass = 0;
  float m_fMsdDamping = 0;
  float m_fMsdRestitution = 0;
  float m_fMsdFriction = 0;
  float m_fMsdSpring = 0;
  float m_fMsdSpringDamping = 0;
  float m_fAIModeSubTime = 0;
  Mat34 m_mtxTarget = Mat34::unit;
  bool m_bAttackHit = false;
  float m_fWaitTime = 0;
  int m_iNoContactFrames = 0;
  float m_fWrithePhase = 0;
  SInnerBone m_aInnerBone[4];
  // The approach sound object is the frame's mode companion
  // (m_ModeCompanion): its pointer and task handle, live only while the
  // handle resolves.

 private:
  friend class TEnemyAiMode;
  // Cancels gravity on every mass for the coming frame.
  void cancelSoftBodyGravity();
  // The probe below the belly: sticks to a surface, or turns upright.
  void crawlSurface();
  // Forward along the heading on the ground, turned toward the goal by
  // `turnToGoal`, and toward the horizontal velocity; writhes.
  void crawlToward(const Vec3& goal, float turnToGoal);
  void writheBySpeed(float speed);
  // Knock-back away from the camera: `power` (a tenth on the ground) and
  // `up` upward.
  void knockBack(float power, float up);
};

// The enemy manager's factory of kind 10, and its position twin: null only
// when the allocation gives none.
VRBEnemyBase* new_Leech(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Leech(const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option);
