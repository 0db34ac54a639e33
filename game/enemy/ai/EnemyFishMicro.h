// The small fish (enemy kind 4): shoals wait under the water in front of the
// ride, gather, and take turns from the oldest to the newest to leap out of
// the water toward the players, a little nearer each leap; after the last
// one a fish makes its attack run and bites the screen, or falls short when
// every attack slot is taken. It has no animated model: it draws one of six
// stand-alone models by mode, and its physics body in water mode moves it.
//
// Modes (AIMODE): 1 plain, 2 wait, 3 gather, 4 provoke, 5 to-attack,
// 6 no-attack, 7 attack, 8 damage, 9 escape, 10 death. Waiting, gathering
// and provoking depend on the variety (varietyClass): 3 is the leaping fish
// that never attacks, 6 leaps along the arrangement points
// "rly__fshz01villa01a_a01" to "_d01", 4 and 5 leap in the wider style,
// every other variety in the plain one. Slots are held in 5 and 7.
//
// Goals (m_mtxTarget) are camera-space poses turned into the world every
// frame, except for a variety-6 fish placed at an arrangement point, whose
// goals in the wait, gather and provoke modes are world poses.
//
// The enemy set-up writes s_eVarietyCreate, s_vCreateCameraOffsetPos,
// s_fApperDepth, s_iPrvokeNum and s_fWaitTime before it creates a batch.
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "engine/runtime/scene/Model.h"
#include "game/enemy/EnemyCollision.h"
#include "game/enemy/ai/EnemyAiMode.h"

namespace ov::_sSerial {
class _sSceneDatabase;
}

class TEnemyFishMicro
    : public TEnemyAiMode<TEnemyFishMicro, VRBEnemyCollisionNoModelModule, vrbAiTraits(VRBAiSpecies::FishMicro)> {
 public:
  static constexpr int kKind = 4;
  static constexpr const char* kModelA = "ny_enemy_fish_micro_a.efo";
  static constexpr const char* kModelB = "ny_enemy_fish_micro_b.efo";
  enum AIMODE : int {
    AIMODE_NONE = 0,
    AIMODE_PLAIN = 1,
    AIMODE_WAIT = 2,
    AIMODE_GATHER = 3,
    AIMODE_PROVOKE = 4,
    AIMODE_TOATTACK = 5,
    AIMODE_NOATTACK = 6,
    AIMODE_ATTACK = 7,
    AIMODE_DAMAGE = 8,
    AIMODE_ESCAPE = 9,
    AIMODE_DEATH = 10,
  };
  // The model slots: 0 swimming, 3 mouth open, 4 mouth closed, 5 hurt; 1
  // and 2 are never given a shape.
  static constexpr int kModelNum = 6;
  enum MODEL : int { MODEL_NORMAL = 0, MODEL_OPEN = 3, MODEL_CLOSE = 4, MODEL_DAMAGE = 5 };
  // Each slot gets the first skeleton whose name holds its key, in this
  // order.
  struct SModelKey {
    int slot;
    const char* key;
  };
  static constexpr SModelKey kModelKeys[] = {
      {MODEL_NORMAL, "lo_normal"}, {MODEL_DAMAGE, "lo_damage"}, {MODEL_OPEN, "hi_open"}, {MODEL_CLOSE, "hi_close"}};
  // Sound codes.
  static constexpr int kSoundBite = 0x04131802;
  static constexpr int kSoundHurt = 0x00FF4A00;
  static constexpr int kSoundSplash = 0x00FF230C;
  static constexpr int kSoundFallShort = 0x00FF3F04;
  // Set pieces of the layout table: into and out of the water.
  static constexpr int kPieceSplashIn = 2;
  static constexpr int kPieceSplashOut = 5;

  // Tunables.
  static inline float s_fModelScaleRandom = 0.1f;
  static inline Vec3 s_vModelScaleRandom = {0.1f, 0.1f, 0.1f};
  static inline float s_fGimickSwimFrq = 10.0f;
  static inline float s_fGimickSwimAmp = 1.5f;
  static inline float s_fDamageVeloPow = 100.0f;
  static inline float s_fAttackHitDepth = -10.0f;
  static inline float s_fAttackOffsetYtop = 5.0f;
  static inline float s_fAttackDepth = 30.0f;
  static inline float s_fAttackAeY = -49.0f;
  static inline int s_iPrvokeNum = 3;
  static inline float s_fPrvokeWideBand = 0.5f;
  static inline float s_fPrvokeHight = 25.0f;
  static inline float s_fPrvokeRandom = 1.0f;
  static inline float s_fApperDepth = -60.0f;
  static inline float s_fCollisionR = 3.5f;
  static inline float s_fUperUnderWater = 5.0f;
  static inline float s_fF = 60.0f;
  static inline float s_fCw = 0.9f;
  static inline int s_iEffectNum = 5;
  // Written by the enemy set-up before a batch.
  static inline Vec3 s_vCreateCameraOffsetPos = {0, 0, -80};
  static inline float s_fWaitTime = 0.0f;
  // The splash counters of the whole shoal.
  static inline int s_iCountWaterIn = 0;
  static inline int s_iCountWaterOut = 0;

  static constexpr int kModeNum = 11;
  using ModeProc = void (TEnemyFishMicro::*)();
  // Rows by variety class: 0 plain, 1 leaping (3), 2 wide (4, 5), 3 along
  // the arrangement points (6).
  static const ModeProc kModeProcs[4][kModeNum];

  TEnemyFishMicro(const char* modelFile, const Mat34& matrix, const VRBEnemyOptionData* option, float radius);
  ~TEnemyFishMicro() override { finish(); }

  void init(const char* modelFile, const Mat34& matrix, const VRBEnemyOptionData* option, float radius);
  // The body leaves the separation terminal.
  void finish();
  void calc();
  void draw();

  // Places a new fish by its variety (the factory's second half).
  void place();
  // The body's motion parameters.
  void setParamAll(float mass, float damping, float angularDamping, float restitution, float friction);
  // The index of the first skeleton of db whose name holds key; -1 when
  // none (an unnamed skeleton never matches).
  static int getSkeletonNo(ov::_sSerial::_sSceneDatabase* db, const char* key);
  // The first occurrence of key in text, -1 when none; both end at their
  // first NUL or line feed.
  static int sh(const char* key, const char* text);

  // Every fish not dying is asked for `mode` and marked as set by its group.
  static void sSetAllAIMODE(int mode) { TEnemyAiMode::sSetAllAIMODE(mode); }

  // Waiting, gathering and ending (EnemyFishMicroModes.cpp).
  void procAiModeNormal();
  void procAiModeWaitA();
  void procAiModeWaitD();
  void procAiModeWaitG();
  void procAiModeGatherA();
  void procAiModeGatherD();
  void procAiModeDamage();
  void procAiModeEscape();
  void procAiModeDeath();
  // Provoking and the attack run (EnemyFishMicroAttack.cpp).
  void procAiModeProvokeStage2() { provoke(false); }
  void procAiModeProvokeStage5() { provoke(true); }
  void procAiModeProvokeG();
  void procAiModeTOAttack();
  void procAiModeNOAttack();
  void procAiModeAttack();
  // The swim wiggle: the pose turned about its own y axis.
  void procGimickSwim(float angle);

  void ebProcessPrevFunc() override {}
  void ebProcessAIFunc() override { processAIMode(); }
  void ebProcessActionFunc() override {}
  void ebProcessSequenceFunc() override {}
  void ebProcessMotionFunc() override {}
  void ebProcessPostFunc() override;
  int getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) override;
  void beginDamageFunc() override {}
  void beginDeathFunc() override { m_iAIMode = AIMODE_DEATH; }
  void beginTerminateFunc() override { beginDeathFunc(); }

  // The frame's hook.
  int varietyClass() const;

  // A fresh draw in [0, 1]; a + draw x (b - a).
  static float random01();
  static float uniform(float a, float b);
  // The horizontal unit vector from p toward q.
  static Vec3 levelToward(const Vec3& p, const Vec3& q);
  static Mat34 translation(const Vec3& p);

  char m_szModelFile[256] = {};
  int m_iModelNo = 0;
  ov::_sStandardModel m_aModel[kModelNum];
  Mat34 m_aModelMatrix[kModelNum];
  Mat34 m_mtxTarget = Mat34::unit;
  // m_mtxTarget is a world pose in the wait, gather and provoke modes (a
  // variety-6 fish placed at an arrangement point).
  bool m_bTargetInWorld = false;
  int m_iPrvokeRest = 0;
  int m_iPrvokeStep = 0;
  bool m_bPrvokeRight = false;
  float m_fWaitTime = 0.0f;
  float m_fModelScale = 1.0f;
  Vec3 m_vModelScale = {1, 1, 1};
  int m_iCoreOwner = -1;

 private:
  friend class TEnemyAiMode;
  // Provoke stages 2 (plain) and 5 (wide).
  void provoke(bool wide);
  // The leap of a new attack or no-attack run toward a camera-space point
  // `depth` in front of the camera, under the vertical acceleration aeY.
  void leapAtCamera(float aeY, float depth);
  // The ride's displacement over its last frame added to the velocity.
  void carryWithVehicle();
  // Out of the water this frame, in it the frame before.
  bool leftWater() const { return !m_Core.m_bInWater && m_Core.m_bInWaterPrev; }
  // The world point of the current goal.
  Vec3 goalInWorld() const;
  // The splash and its cue of one water crossing, thinned by the shoal's
  // size through its own counter.
  void splash(int& counter, int piece);
};

// The enemy manager's factory of kind 4, and its position twin. The matrix
// plays no part: the fish is placed from the camera and the statics.
VRBEnemyBase* new_FishMicro(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_FishMicro(const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option);
