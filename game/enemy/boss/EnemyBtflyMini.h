// The butterfly boss's swarm: the mini butterflies (kind 0) and their
// manager.
//
// BtflyMiniManager is a task made by the boss and linked right after it.
// It keeps 300 slots of minis and a wanted swarm size, gives every mini a
// place in the boss frame (formation A, a wide lens behind the boss, or B,
// a ball), refills empty slots, and on the boss's request runs swarm
// attacks: waves of minis sent along Bezier paths from their places to just
// in front of the players' camera. The boss writes some of its fields
// directly: attackState = 2 (recall), syncToBoss, refillUnlimited,
// formationB, and from its destructor terminateRequest with boss = null.
//
// TEnemyBtflyMini is one mini: a task linked right after its manager, an
// enemy with a sphere collision and a looping flip-book of five models
// (the sixth shows while it sits at the screen). Each frame it steers
// toward its formation place, or flies its path, or falls when shot.
//
// Ownership: the manager holds pointers only; each mini is its own task
// and deletes itself. A mini's destructor empties its slot; the manager's
// destructor lets go of every mini (manager pointer cleared, removal and
// termination requested). A mini whose manager or boss is gone asks for its
// removal and reads neither again.
//
// Units: world units and frames (60 a second); angles in radians, stepped
// in 16-bit units (EnemyBossTurn.h).
//
// Main thread only; create while a game task manager is current.
#pragma once

#include <memory>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/enemy/EnemyCollision.h"
#include "game/enemy/EnemyModelPtn.h"
#include "game/enemy/EnemySpecies.h"
#include "game/enemy/boss/EnemyLifeMeter.h"
#include "game/shell/TaskSystem.h"

class TEnemyBossBtfly;
class TEnemyBtflyMini;

namespace ov::_sSerial {
class _sSceneDatabase;
}  // namespace ov::_sSerial

class BtflyMiniManager : public _acpTask<BtflyMiniManager> {
 public:
  static constexpr int kSlots = 300;
  static constexpr int kRefillFloor = 100;  // without refillUnlimited: refills only below this
  enum : int { ATTACK_AL = 0, ATTACK_AR = 1, ATTACK_B = 2 };
  enum : int { STATE_IDLE = 0, STATE_ATTACK = 1, STATE_RECALL = 2 };
  enum : int { PATTERN_LOW = 0, PATTERN_HIGH = 1, PATTERN_MIDDLE = 2 };
  static constexpr const char* kModels[3] = {"su_butterfly_b.efo", "su_butterfly_g.efo", "su_butterfly_r.efo"};

  // Linked right after the boss's task (a null boss: at the head of group
  // 0), then init(boss).
  explicit BtflyMiniManager(TEnemyBossBtfly* boss);
  // Lets go of every mini; clears the boss's pointer while it has a boss.
  ~BtflyMiniManager() override;
  BtflyMiniManager(const BtflyMiniManager&) = delete;
  BtflyMiniManager& operator=(const BtflyMiniManager&) = delete;

  // Adds n to the wanted size (at most 300 in all) and makes that many
  // minis at once in the first empty slots, each on its formation-A place.
  void bone(int n);
  // Starts an attack of `frames` frames: type 0 AL, 1 AR (pattern: 0 low,
  // 1 high, 2 middle), 2 B. The first wave starts on the next calc.
  void setAttack(int type, int frames, int pattern);
  // No attack runs and no mini is on a path or at the screen.
  bool isAtkEnd() const { return attackState != STATE_ATTACK && attackingCount <= 0; }
  // Empties the mini's slot (nothing when it holds none).
  void destMember(TEnemyBtflyMini* mini);
  // Takes a mini made outside the manager into the first empty slot; with
  // none free the mini is let go (no manager: it removes itself), so that
  // no mini ever holds a manager that does not hold it. False then.
  bool adopt(TEnemyBtflyMini* mini);

  // Random places in the boss frame.
  static ov::_sSerial::_sVector3d getFormatioinPosA();
  static ov::_sSerial::_sVector3d getFormatioinPosB();
  // Random path point sets: two control points in the vehicle frame and an
  // end point in camera space.
  static void getAttackPosAL(ov::_sSerial::_sVector3d& c1, ov::_sSerial::_sVector3d& c2, ov::_sSerial::_sVector3d& e);
  static void getAttackPosAR_D(ov::_sSerial::_sVector3d& c1, ov::_sSerial::_sVector3d& c2,
                               ov::_sSerial::_sVector3d& e);
  static void getAttackPosAR_M(ov::_sSerial::_sVector3d& c1, ov::_sSerial::_sVector3d& c2,
                               ov::_sSerial::_sVector3d& e);
  static void getAttackPosAR_U(ov::_sSerial::_sVector3d& c1, ov::_sSerial::_sVector3d& c2,
                               ov::_sSerial::_sVector3d& e);
  static void getAttackPosB(ov::_sSerial::_sVector3d& c1, ov::_sSerial::_sVector3d& c2, ov::_sSerial::_sVector3d& e);

  void calc();
  void draw() {}

  // The boss frame: the boss's root world matrix (identity without a boss).
  const ov::_sSerial::_sMatrix34& bossFrame() const;
  TEnemyBtflyMini* getSlot(int i) const { return i >= 0 && i < kSlots ? slots[i] : nullptr; }

  ov::_sSerial::_sSceneDatabase* sceneDatabase[3] = {};  // b, g, r; null when missing
  int attackType = 0;
  int attackPattern = 0;
  int attackFrames = 0;
  int waveCountdown = 0;
  int waveInterval = 0;
  int launchRemaining = 0;
  ov::_sSerial::_sVector3d attackCtrl1 = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d attackCtrl2 = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d attackEnd = ov::_sSerial::_sVector3d::zero;
  int attackingCount = 0;
  int flightFrames = 0;
  int flightStep = 0;
  int attackState = STATE_IDLE;
  bool terminateRequest = false;
  bool syncToBoss = false;
  bool refillUnlimited = true;
  bool formationB = false;
  int liveCount = 0;
  int wantedCount = 0;
  TEnemyBtflyMini* slots[kSlots] = {};
  TEnemyBossBtfly* boss = nullptr;

 private:
  void init(TEnemyBossBtfly* owner);
  void startWave();
  // A mini in slot i: formation offset, start position and B membership.
  TEnemyBtflyMini* make(int i, const ov::_sSerial::_sVector3d& offset, const ov::_sSerial::_sVector3d& start,
                        bool memberOfB);
};

extern const VRBEnemySpeciesData<VRBEnemyCollisionNoModelModule> EnemyBtflyMiniData;

class TEnemyBtflyMini
    : public VRBEnemySpecies<TEnemyBtflyMini, VRBEnemyCollisionNoModelModule, VRBSpeciesBaseOrder::TaskFirst> {
 public:
  static constexpr int kKind = 0;
  enum : int {
    STATE_JOIN = 0,
    STATE_FORMATION = 1,
    STATE_PATH = 2,
    STATE_FALL = 3,
    STATE_FALL_PATH = 4,
    STATE_SCREEN = 5,
    STATE_RECALLED = 6,
  };
  enum : int { ROTATE_FORMATION = 0, ROTATE_PATH = 1, ROTATE_SHOT = 2 };
  static constexpr int kBookModels = 6;  // the sixth shows only at the screen
  static constexpr int kScreenModel = 5;
  static constexpr float kCollisionRadius = 15.0f;
  static constexpr s32 kCollisionType = 0x400;
  static constexpr float kDrawScale = 0.4f;
  static constexpr u32 kTrailCue = 0x1f6a2600;
  static constexpr u32 kAttackCue = 0x1f6a2500;
  static constexpr u32 kHitCue = 0x4131802;
  static constexpr u32 kDeathCue = 0xff4906;
  static constexpr const char* kTrailLayout = "mn_childbutterfly_tail01.fnr";

  // Linked right after the manager's task (a null manager: at the head of
  // group 0), then init.
  TEnemyBtflyMini(const ov::_sSerial::_sVector3d& start, const ov::_sSerial::_sVector3d& offset,
                  BtflyMiniManager* manager);
  // Empties its slot while it has a manager; the flip-book and the trail go.
  ~TEnemyBtflyMini() override;

  // Sends the mini along a path (the manager's call).
  void setAttack(const ov::_sSerial::_sVector3d& ctrl1, const ov::_sSerial::_sVector3d& ctrl2,
                 const ov::_sSerial::_sVector3d& end, int frames, int type);

  void calc();
  void draw();

  // The hooks.
  void beginDeathFunc() override;
  int getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) override;
  void ebProcessAIFunc() override;
  void ebProcessSequenceFunc() override;

  // Its manager or the manager's boss is gone.
  bool orphaned() const;
  const ov::_sSerial::_sVector3d& position() const { return m_Modules.m_MoveModule.m_vPos; }
  const ov::_sSerial::_sMatrix34& modelMatrix() const { return model->m_Matrix; }

  std::unique_ptr<VRBModelPtnChg> model;
  int state = STATE_JOIN;
  BtflyMiniManager* manager = nullptr;
  ov::_sSerial::_sVector3d formationOffset = ov::_sSerial::_sVector3d::zero;
  int rotateMode = ROTATE_FORMATION;
  ov::_sSerial::_sVector3d angle = ov::_sSerial::_sVector3d::zero;  // x pitch, y yaw, z roll
  ov::_sSerial::_sVector3d target = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d flightVelocity = ov::_sSerial::_sVector3d::zero;
  int timer = 0;
  float arriveRadius = 15.0f;
  float steerGain = 0.006f;
  float maxSpeed = 4.1666665f;
  bool sync = false;
  bool steer = true;
  bool arrived = false;
  bool removeRequest = false;
  bool inFormationB = false;
  bool recall = false;
  float wobblePhase1 = 0;
  float wobblePhase2 = 0;
  float wobbleAmp = 14.0f;
  ov::_sSerial::_sVector3d pathStart = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d pathCtrl1 = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d pathCtrl2 = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d pathEnd = ov::_sSerial::_sVector3d::zero;
  int pathTimer = 0;
  int pathFrames = 1;
  ov::_sSerial::_sMatrix34 trailMatrix = ov::_sSerial::_sMatrix34::unit;
  EffectBlur trail;
  bool trailFading = false;
  int trailFadeCount = 0;
  bool trailGiven = false;  // the trail's layout was asked for (once)

  // Velocity and rotation steps of the target step (public for the tests
  // that drive one step alone).
  void movTargetFunc();
  void movRotateFunc();

 private:
  void init(const ov::_sSerial::_sVector3d& start, const ov::_sSerial::_sVector3d& offset, BtflyMiniManager* owner);
  // The model matrix from the angles at the move module's position.
  ov::_sSerial::_sMatrix34 buildModelMatrix() const;
  // The path's end in the world, with the wobble.
  ov::_sSerial::_sVector3d pathEndWorld() const;
};

// A mini made outside the manager's own refills, taken into its first empty
// slot (BtflyMiniManager::adopt); the manager makes its own directly.
VRBEnemyBase* new_EnemyBtflyMini(const ov::_sSerial::_sVector3d& start, const ov::_sSerial::_sVector3d& offset,
                                 BtflyMiniManager* manager);
