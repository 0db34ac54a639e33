// The rolling rock ball (enemy kind 12, "sphere"): thrown in beside the
// ride vehicle, it rolls on the stage, chases the vehicle, jumps at it,
// hurts the players when it comes down on it, bounces off and comes back;
// shot to death it flies up spinning.
//
// Modes: 1 chase (a pull of half the distance to the vehicle, a jump below
// 200), 5 attack (rising in the air: nothing; falling or on the ground: the
// whole distance as pull, and within 30 the hit, "car_landing.osq" and a
// bounce), 6 escape (free until
// more than 350 away horizontally), 7 death (rising at 60 to 80 and turning
// 18 degrees a frame; the life module ends it 60 frames after death). A
// shot that leaves life knocks it away from the hit into escape.
//
// It departs from the frame (EnemyAiMode.h): no instance list, slots,
// group operations or mode-change reset; the bookkeeping runs after the
// mode's procedure and ebProcessPostFunc copies the mode asked for into the
// mode in force. It draws its own model tree (td_obj_sphere_rockball.efo),
// which the frame places after its fields: the tree is only read by draw and
// by the collision sphere (radius 8, type 1024) on its base matrix.
//
// Without a ride vehicle the ball rolls freely: the factory keeps the
// creation matrix and the modes skip the pull and the distance tests.
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "engine/runtime/scene/Tree.h"
#include "game/enemy/EnemyCollision.h"
#include "game/enemy/ai/EnemyAiMode.h"

class TEnemySphere
    : public TEnemyAiMode<TEnemySphere, VRBEnemyCollisionNoModelModule, vrbAiTraits(VRBAiSpecies::Sphere)> {
 public:
  static constexpr int kKind = 12;
  static constexpr const char* kModel = "td_obj_sphere_rockball.efo";
  enum AIMODE : int { AIMODE_NORMAL = 1, AIMODE_ATTACK = 5, AIMODE_ESCAPE = 6, AIMODE_DEATH = 7 };

  static constexpr int kModeNum = 8;
  using ModeProc = void (TEnemySphere::*)();
  static const ModeProc kModeProcs[1][kModeNum];

  // Builds the ball of radius `radius` from the model; the matrix is not
  // used (the factory places the ball).
  TEnemySphere(const char* modelName, const Mat34& matrix, const VRBEnemyOptionData* option, float radius);
  ~TEnemySphere() override { finish(); }

  void init(const char* modelName, const Mat34& matrix, const VRBEnemyOptionData* option, float radius);
  void finish() {}
  void calc();
  void draw();
  // The body's five motion parameters.
  void setParamAll(float mass, float velocityDamping, float spinDamping, float bounce, float friction);

  void procAiModeNormal();
  void procAiModeAttack();
  void procAiModeEscape();
  void procAiModeDeath();

  void ebProcessPrevFunc() override {}
  void ebProcessAIFunc() override { processAIMode(); }
  void ebProcessActionFunc() override {}
  void ebProcessSequenceFunc() override {}
  void ebProcessMotionFunc() override {}
  void ebProcessPostFunc() override;
  void beginDamageFunc() override;
  void beginDeathFunc() override { m_iAIMode = AIMODE_DEATH; }
  void beginTerminateFunc() override { beginDeathFunc(); }
  int getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE) override { return -1; }

  ov::_sTree m_Tree;

 private:
  // Vehicle position minus the ball's; false without a vehicle.
  bool toVehicle(Vec3* d) const;
};

// The enemy manager's factory of kind 12, and its position twin.
VRBEnemyBase* new_Sphere(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Sphere(const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option);
