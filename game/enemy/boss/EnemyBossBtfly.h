// The butterfly boss (kind 20): its task, its root world matrix, its
// flight and its swarm manager.
//
// The flight (EnemyBossBtflyFlight.cpp) is the sequence hook: each frame it
// picks the phase's target beside the ride vehicle, steers or puts the boss
// there (movTargetFunc) and turns it (movRotateFunc); the move module's
// transform applies the frame's move and rotation step. Without a vehicle
// the vehicle's frame is the identity at the origin.
//
// new_EnemyBossBtfly makes the boss of a fight: construction, then init,
// which places it beside the ride vehicle (the factory's matrix is not
// used), loads its model, tables, camera interest, receiver, blurs,
// antennae and swarm, and attaches calc and draw. Without a ride vehicle
// the factory says so and makes nothing. A model without a wing-edge or
// head joint gives no blur or antenna there, said once.
//
// The boss owns one BtflyMiniManager (EnemyBtflyMini.h), made after the
// boss's task and linked right after it, so that in a frame the boss moves
// first, then the manager, then the minis. Destroying the boss asks the
// manager to end at its next calc and lets go of it; destroying the manager
// first clears the boss's pointer. Either order leaves no dangling pointer.
//
//   auto* boss = new TEnemyBossBtfly();      // while a game task manager is current
//   boss->m_mtxRoot = ...;                   // without a model: the root the swarm reads
//   boss->makeSwarm();                       // manager made, bone(128)
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/enemy/EnemyCollision.h"
#include "game/enemy/boss/EnemyBossBase.h"
#include "game/shell/TaskSystem.h"

class BtflyMiniManager;
class VRBEventModule;

class TEnemyBossBtfly : public _acpTask<TEnemyBossBtfly>, public VRBEnemyBossBase {
 public:
  static constexpr int kKind = 20;
  static constexpr int kFirstSwarm = 128;

  // The task at the head of group 0, the boss base and its modules.
  TEnemyBossBtfly();
  // Asks the manager (when there still is one) to end and lets go of it.
  ~TEnemyBossBtfly() override;
  TEnemyBossBtfly(const TEnemyBossBtfly&) = delete;
  TEnemyBossBtfly& operator=(const TEnemyBossBtfly&) = delete;

  // The manager made after this task, then bone(kFirstSwarm).
  void makeSwarm();

  static constexpr const char* kModel = "su_butterfly.efo";
  static constexpr const char* kBlurLayout = "mn_boss_cutter01.fnr";
  static constexpr const char* kBlurJoint[2] = {"j_buhane_a2_R", "j_buhane_a2_L"};
  static constexpr const char* kHeadJoint = "j_buhead";
  static constexpr int kMoveEffectGround = 1;
  // The whole set-up of a fight (once, after construction): see above.
  void init();
  // The task's frame: the modules' frame (phases, flight, sights), the wing
  // loop's position, the move effect every 20 frames in phases 8 to 10 and
  // every 6 otherwise, and the stage ratio (30 while at least half the
  // life is left, else 70).
  void calc();
  void draw();

  // The root world matrix of the boss's model (tree 0), or m_mtxRoot while
  // the boss has no model.
  const ov::_sSerial::_sMatrix34& rootWorldMatrix() const;
  ov::_sSerial::_sMatrix34& rootWorldMatrix();

  // Frames of a fly-attack loop, the timer at which its sights open (and
  // their time-out), frames of a cutter dive, and frames from a dive's
  // start to its hit.
  static constexpr int s_iFlyAttackTime = 420;
  static constexpr int s_iFlyAttackSightTime = 380;
  static constexpr int s_iFlyAttackCutterTime = 180;
  static constexpr int s_iFlyAttackCutterHitTime = 50;

  // The flight: the phase's target, then the position and orientation
  // steps; snapToTarget acts for this one step.
  void ebProcessSequenceFunc() override;
  void movTargetFunc();
  void movRotateFunc();
  // A point of a loop: radius vectors Ra, Rb, centre K and start S at the
  // loop angle (radians).
  static ov::_sSerial::_sVector3d getRadMoveTarget(const ov::_sSerial::_sVector3d& Ra,
                                                  const ov::_sSerial::_sVector3d& Rb,
                                                  const ov::_sSerial::_sVector3d& K,
                                                  const ov::_sSerial::_sVector3d& S, float angle);
  // The loop angle with the phase timer at t: 0 at 420, easing twice to
  // 340 degrees at 0.
  static float flyLoopAngle(int t);
  // The fly attacks' blades: shown while the boss's own forward speed is at
  // least 0.05, hidden otherwise.
  void switchCutterBlurs();
  int phase() const { return m_Modules.m_PhaseModule.getPhase(); }

  // The phase flow (EnemyBossBtflyPhase.cpp): each frame of a phase lowers
  // phaseTimer, runs the phase's events at their timer values and leaves
  // the phase when the timer is 0 or below (phase 10 also earlier, once
  // the swarm's attack is over). setNextPhase does what leaving the phase
  // does and requests the next; nothing while the phase module runs an
  // event (the phase then asks again every frame), nor for phases 11 and
  // 24 on.
  void calcPhaseFunc() override;
  void setNextPhase();
  // The phase setNextPhase would request from the current one now (-1:
  // none).
  int nextPhase() const;

  // Damage (EnemyBossBtflyDamage.cpp): outside open sights a shot takes
  // 0.3, in phases 22 to 24 nothing, and the life never falls below 5 % of
  // its maximum through shots.
  static constexpr float kTokenDamage = 0.3f;
  static constexpr float kLifeFloor = 0.05f;
  void decLifeFunc(float& damage) override;
  // The sight set's index 0 to 7 by the dynamic difficulty level, the
  // players in play and the fly-attack count.
  int getSightTypeDifficulty() const;
  // Item 5: 0xff4806; every other item is silent.
  int getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) override;

  // Sights, hits and the cutter (EnemyBossBtflySights.cpp).
  // The sequences' option rows, each once as the animation passes its
  // frame: 1 a cue, 2 a cue at the boss, 3 a multi-track stream.
  void ebProcessAnimOptionDataFunc(const SAnimOptionData* entry) override;
  // The loop's sights, 40 frames in: the set of the difficulty's index from
  // the left table in phase 12 and the right one in 14 and 18, timing out
  // with the loop; the head (the last sight) lives 480 + 15 x level with
  // both players in play, 360 + 10 x level with one, plus the module's
  // extra sight life.
  void openSights();
  // A sight hit in a loop: a hit reaction while sights remain; with the
  // last one gone the boss drops out of its loop (phase 20 from 12, 21 from
  // 14 and 18) without a dive. Nothing outside the loops.
  void hitSightFunc() override;
  // Where and how a dive's blades cut the players: a screen point (pixels
  // of the window) and the cut's angle (radians), by dive phase.
  struct CutterHit {
    ov::_sSerial::_sVector3d point;
    float angle;
  };
  static CutterHit cutterHitOf(int phase);
  // The dive's hit, 50 frames in: an attack of type 2 at the dive's point
  // (the kind's attack damage), its cues, then no camera interest.
  void cutterHit();
  static constexpr int kCutterAttack = 2;

  VRBEnemyCollisionModelModule m_Collision;
  VRBEnemyBossModules m_Modules;

  EffectBlur cutterBlur[2];  // the wing edges' trails, right and left
  int rotateMode = 0;        // 0 toward the flight, 1 toward the vehicle
  ov::_sSerial::_sVector3d target = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d velocity = ov::_sSerial::_sVector3d::zero;  // world units a frame
  ov::_sSerial::_sVector3d accel = ov::_sSerial::_sVector3d::zero;
  float loopAngle = 0;  // radians, 0 to 340 degrees
  float steerGain = 0.001f;
  float maxSpeed = 5.5555553f;
  bool snapToTarget = true;
  bool steerToTarget = true;
  float arriveRadius = 20.0f;
  float hoverPhase[3] = {};
  int phaseTimer = 0;
  // Loop offset, loop start (also the dive point), and in the finale the
  // four curve points in the vehicle's frame.
  ov::_sSerial::_sVector3d pathPoint[4] = {};
  int flyAttackCount = 0;
  int wingSoundHandle = 0;              // the kept wing loop, 0 when none
  int antennaId[2] = {};                // the antenna chains' task ids, 0 when none
  VRBEventModule* eventModule = nullptr;  // the stage receiver; null until made
  BtflyMiniManager* miniManager = nullptr;  // owned as a task; null once gone
  ov::_sSerial::_sMatrix34 m_mtxRoot = ov::_sSerial::_sMatrix34::unit;
};
