// The dragonfly (enemy kind 3): shows up near the camera (variety 0) or at
// an arrangement point "nrm__tnb" (variety 1), hovers in view, dives at the
// players through speed bands, clings to the screen for one strike, flees,
// and falls spinning and fading when killed. One physics body carrying the
// model "ny_snakefeeder.efo", hit through a primitive sphere (type 0x400).
//
// Modes (AIMODE): 1 frame-in, 2 wait (variety 1: wait-camera), 3 damage,
// 6 to-attack, 7 attack, 8 escape, 9 death; 4 and 5 are never entered. The
// attack slots are held in 6 and 7; their limit follows the framework's
// current limit of attacking enemies (VRBEnemyBase::s_iMaxInAttackNumCurrent)
// from the first frame on.
//
// Goals (m_mtxTarget) are camera-space poses, turned into the world every
// frame, except in wait-camera, where the goal is the arrangement point's
// world pose. The strike keeps the dragonfly fixed on the screen.
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/enemy/EnemyCollision.h"
#include "game/enemy/EnemySequence.h"
#include "game/enemy/ai/EnemyAiMode.h"

inline constexpr int Sequence_Dragonfly_Size = 13;
extern const VRBEnemySOModule::SAnimationTable tblAnimation_Dragonfly[Sequence_Dragonfly_Size];
extern const SSequence* const tblSequence_AnimDragonfly[Sequence_Dragonfly_Size];

class TEnemyDragonfly
    : public TEnemyAiMode<TEnemyDragonfly, VRBEnemyCollisionNoModelModule, vrbAiTraits(VRBAiSpecies::Dragonfly)> {
 public:
  static constexpr int kKind = 3;
  static constexpr const char* kModel = "ny_snakefeeder.efo";
  enum AIMODE : int {
    AIMODE_NONE = 0,
    AIMODE_FRAMEIN = 1,
    AIMODE_WAIT = 2,
    AIMODE_DAMAGE = 3,
    AIMODE_TOATTACK = 6,
    AIMODE_ATTACK = 7,
    AIMODE_ESCAPE = 8,
    AIMODE_DEATH = 9,
  };
  enum SEQUENCE : int {
    Sequence_DAM01,
    Sequence_DEAD01,
    Sequence_DEAD02,
    Sequence_FLY01,
    Sequence_FLY02,
    Sequence_FLY03,
    Sequence_FLY04,
    Sequence_ATTACK01,
    Sequence_ATTACK02,
    Sequence_ATTACK03,
    Sequence_ATTACK04,
    Sequence_ATTACK05,
    Sequence_ATTACK05_R,
  };
  // Sound codes.
  static constexpr int kSoundWing = 0x093B3000;
  static constexpr int kSoundBuzz = 0x093C4C06;

  // Tunables.
  static inline Vec3 s_vCreateCameraOffsetPos = {40, 30, 5};
  static inline float s_fFrameInDepth = -200;
  static inline float s_fLengthHoverHight = 5;
  static inline float s_fWaitTimeHover = 0.8f;
  static inline float s_fWaitV = 50;
  static inline float s_fWaitR = 40;
  static inline float s_fDamageTime = 0.005f;
  static inline float s_fDamageVeloPow = 120;
  static inline float s_fDeathVeloPow = 100;
  static inline float s_fAttackHitDepth = -15;
  static inline float s_fAttackNeerLength = 20;
  static inline float s_fAttackNeerSpeed = 60;
  static inline float s_fAttackMidLength = 30;
  static inline float s_fAttackMidSpeed = 5;
  static inline float s_fAttackFarLength = 100;
  static inline float s_fAttackFarSpeed = 30;
  static inline float s_fAttackStartSpeed = 100;
  static inline float s_fScreenRecoverSpeed = 30;

  static constexpr int kModeNum = 10;
  using ModeProc = void (TEnemyDragonfly::*)();
  // Rows by variety (0 camera, 1 arrangement point).
  static const ModeProc kModeProcs[2][kModeNum];

  TEnemyDragonfly(const char* modelFile, const Mat34& matrix, const VRBEnemyOptionData* option, float radius);
  ~TEnemyDragonfly() override { finish(); }

  void init(const char* modelFile, const Mat34& matrix, const VRBEnemyOptionData* option, float radius);
  // The wing sound given up.
  void finish();
  void calc();
  void draw() { m_Modules.draw(); }
  void procGimick();

  // Every live dragonfly not dying takes the escape, whatever `mode` is.
  static void sSetAllAIMODE(int mode) { TEnemyAiMode::sSetAllAIMODE(mode); }

  // Flight modes.
  void procAiModeFrameIn();
  void procAiModeWait();
  void procAiModeWaitCamera();
  void procAiModeDamage();
  void procAiModeEscape();
  void procAiModeDeath();
  // The attack run.
  void procAiModeTOAttack();
  void procAiModeAttack();
  void procAiActScreenRecover(float speed);
  // Follows the camera's movement by the fraction `rate`, tipping with it.
  void funcCameraAttach(float rate);

  void ebProcessPrevFunc() override;
  void ebProcessAIFunc() override { processAIMode(); }
  void ebProcessActionFunc() override {}
  void ebProcessSequenceFunc() override {}
  void ebProcessMotionFunc() override {}
  void ebProcessPostFunc() override;
  int getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) override;
  void beginDamageFunc() override { m_iAIMode = AIMODE_DAMAGE; }
  void beginDeathFunc() override { m_iAIMode = AIMODE_DEATH; }
  void beginTerminateFunc() override { setTerminate(true); }

  // The frame's hooks.
  void onModeClock(bool changed) { m_fAIModeSubTime = changed ? 0.0f : m_fAIModeSubTime + kFrame; }
  int varietyClass() const { return m_iVariety == 1 ? 1 : 0; }

  char m_szModelFile[256] = {};
  float m_fAIModeSubTime = 0;
  Mat34 m_mtxTarget = Mat34::unit;
  bool m_bRising = false;
  int m_iWaitState = 0;
  Mat34 m_mtxAttachWorld = Mat34::unit;
  Mat34 m_mtxAttachView = Mat34::unit;
  Vec3 m_vecVehiclePosLast = Vec3::zero;
  int m_iNoContactFrames = 0;
  VRBAiKeptSound m_WingSound;

 private:
  friend class TEnemyAiMode;
  // The wing pairs: the first while rising, the second while falling.
  void requestPair(int rising, int falling);
  void request(int sequence);
  // Hover or fly back of the two wait modes; `attach` with the camera
  // attach and the behind-camera test.
  void waitStep(const Vec3& goal, bool attach);
  // The ride's displacement of its last update, halved.
  Vec3 drift() const;
  // Sets the velocity to drift + speed x unit(goal - P).
  void flyAt(const Vec3& goal, float speed);
};

// The enemy manager's factory of kind 3, and its position twin. Null for a
// variety other than 0 and 1, and for variety 1 without an arrangement point
// (which also sets s_eVarietyCreate back to 0); nothing is allocated then.
VRBEnemyBase* new_Dragonfly(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Dragonfly(const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option);
