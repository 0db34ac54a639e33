// Game tasks for trying the collision world by hand:
//  - the ball spawner (TBallControl, new_BallControl): while enabled and
//    switch 0x20000000 of input port 1 is held, it throws a ball (TCBall)
//    from the camera of scene manager 1 toward the mouse pointer every
//    fourth frame. A ball flies straight, asks the collision manager for
//    the segment of each step (reporting its hits like a shot of power 0),
//    reflects off what it meets, may fall, print its hits and end at its
//    first hit or after its life.
//  - the test stage ground (new_TestStageCollision): loads the test file
//    pack "./data/bank_stage00.pvz" into bank 2 and hangs its ground grid
//    "stage00/test/coldiv_test100.pvo" into the land cell.
//  - an idle checker task (new_CollisionChecker).
//
//   new_BallControl();
//   g_pBallControl->setEnable(true);   // the switches are set through accessors
//
// Every task joins group 0 of the current game task system, at its head.
// A ball's step ends when its travel is used up or after kMaxReflections
// reflections, so no arrangement of surfaces can hang a frame; a throw
// whose direction has no length is skipped. The globals are cleared by
// their tasks' destructors only while they name them.
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "engine/runtime/scene/Model.h"
#include "game/collision/CollisionCheckModule.h"
#include "game/collision/CollisionLandModule.h"
#include "game/shell/TaskSystem.h"

class TBallControl : public _acpTask<TBallControl> {
 public:
  static constexpr u32 kThrowSwitch = 0x20000000;

  // The initial values below; sets g_pBallControl and attaches calc.
  TBallControl();
  ~TBallControl() override;

  // Throws while enabled and the switch is held (see above).
  void calc();

  void setEnable(bool on) { m_bEnable = on; }
  void setDrawModel(bool on) { m_bDrawModel = on; }
  void setPrintHit(bool on) { m_bPrintHit = on; }
  void setGravity(bool on) { m_bGravity = on; }
  void setKeepOnHit(bool on) { m_bKeepOnHit = on; }
  void setBallLife(s32 life) { m_iBallLife = life; }
  void setInterval(s32 frames) { m_iInterval = frames; }
  void setBallSpeed(f32 speed) { m_fBallSpeed = speed; }
  bool isEnable() const { return m_bEnable; }
  bool isDrawModel() const { return m_bDrawModel; }
  bool isPrintHit() const { return m_bPrintHit; }
  bool isGravity() const { return m_bGravity; }
  bool isKeepOnHit() const { return m_bKeepOnHit; }
  s32 getBallLife() const { return m_iBallLife; }
  s32 getInterval() const { return m_iInterval; }
  s32 getThrowCount() const { return m_iThrowCount; }
  f32 getBallSpeed() const { return m_fBallSpeed; }

 private:
  bool m_bEnable = false;
  bool m_bDrawModel = false;
  bool m_bPrintHit = false;
  bool m_bGravity = false;
  bool m_bKeepOnHit = true;
  s32 m_iBallLife = 200;
  s32 m_iInterval = 3;
  s32 m_iThrowCount = 0;
  f32 m_fBallSpeed = 4.0f;
};

// The spawner made last, or null.
extern TBallControl* g_pBallControl;

void new_BallControl();
// Terminates the spawner and clears g_pBallControl: 1 when there was one,
// else 0.
int delete_BallControl();

class TCBall : public _acpTask<TCBall>, public VRBCollisionCheckModule {
 public:
  using Vec3 = ov::_sSerial::_sVector3d;
  using Mat34 = ov::_sSerial::_sMatrix34;

  // The most reflections of one step.
  static constexpr int kMaxReflections = 16;
  // What gravity takes from the vertical velocity each step: the single
  // value nearest 9.8 / 360.
  static constexpr f32 kGravity = 0.027222222f;

  // Made by new_Ball with its model's database; attaches calc and draw.
  TCBall(const Vec3& position, const Vec3& velocity, s32 life, ov::_sSerial::_sSceneDatabase* database);

  // One step of flight (see above).
  void calc();
  // A red line along the velocity on layer 8, or the model in scene
  // manager 1 when the spawner says so; nothing once ending.
  void draw();

  Vec3 m_vecPos;
  Vec3 m_vecVel;
  u32 m_uDbId;
  ov::_sStandardModel m_Model;
  u32 m_uLife;

 private:
  Mat34 m_WorldMatrix;
};

// A ball with the model "ny_horsefly.efo" from the bank manager; null
// (with the bank manager's message) when there is none.
TCBall* new_Ball(const ov::_sSerial::_sVector3d& position, const ov::_sSerial::_sVector3d& velocity, int life);

// Holds the test ground: its land module under the identity matrix.
class TStageCollision : public _acpTask<TStageCollision> {
 public:
  using Mat34 = ov::_sSerial::_sMatrix34;
  static constexpr const char* kGroundPath = "stage00/test/coldiv_test100.pvo";

  TStageCollision();
  ~TStageCollision() override;
  void calc() {}
  void draw() {}

  VRBCollisionLandModule* m_pLand = nullptr;
  Mat34 m_Matrix;
};

// Loads the test pack into bank 2 when that bank is closed, then makes the
// TStageCollision; closes the bank again when it loaded it.
class TStageCollisionManager : public _acpTask<TStageCollisionManager> {
 public:
  static constexpr int kBank = 2;
  static constexpr const char* kPackPath = "./data/bank_stage00.pvz";

  TStageCollisionManager();
  ~TStageCollisionManager() override;

  bool m_bLoaded = false;
};

void new_TestStageCollision();

// An idle task (its draw does nothing).
class TCollisionChecker : public _acpTask<TCollisionChecker> {
 public:
  TCollisionChecker();
  ~TCollisionChecker() override;
  void draw() {}
};

extern TCollisionChecker* g_pCollisionChecker;

// Makes the checker unless one exists; the argument is not used.
void new_CollisionChecker(void*);
