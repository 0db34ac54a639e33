// The plant boss's seed volleys: the seed manager and the seeds (kind 11).
//
// SeedManager is one task at most (SeedManager::my), made by the boss in
// its seed phase:
//
//   SeedManager* m = SeedManager::getInstance();
//   m->init();                          // loads the seed's glow layouts
//   m->setPos(stalkPoint);              // the z limit of the hover points
//   m->setPos(tips, 6);                 // the launch points (copied)
//   m->startAttack();                   // one seed per point
//   ...                                 // the boss polls isFinish()
//   SeedManager::deleteInstance();
//
// Each seed rises from its launch point to its hover point in `delay`
// frames (the later ones higher and later), shows a timed sight, pauses two
// frames and then, over 60 frames, flies at the players' view: its aim
// slides down the screen to a point low on one side, 20 units deep, while
// it spins, grows to four times its size and swerves to that side. One
// that arrives strikes the players once with the kind's attack damage and
// ends; one shot down (life 20) leaves the crash layout and never strikes.
// The manager tells the boss's seat to shake while the volley flies and
// reports finished once no seed is left.
//
// Ownership: the manager holds pointers only; each seed is its own task and
// enemy and ends through the framework's terminate request. A seed's
// destructor empties its slot while it has a manager; a manager that goes
// first clears the pointer of every seed still listed and asks it to end,
// so no seed writes into a freed manager and none is freed while linked.
// Before it unloads the glow's layout it ends the glow of every seed alive.
//
// Units: world units, frames (60 a second), angles in radians, screen
// points in game-view pixels. Main thread only; construct while a game task
// manager is current.
#pragma once

#include <memory>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "engine/runtime/scene/Model.h"
#include "game/enemy/EnemyCollision.h"
#include "game/enemy/EnemySpecies.h"
#include "game/player/SightBase.h"
#include "game/shell/TaskSystem.h"

class TEnemySeed;

class SeedManager : public _acpTask<SeedManager> {
 public:
  using Vec3 = ov::_sSerial::_sVector3d;

  // The glow layout pair, loaded by init and unloaded by the destructor.
  static constexpr const char* kLayoutData = "stage5:stage5/other/fenwirth/effect/stage5/mn_seed01.fnd";
  static constexpr const char* kLayoutResource = "stage5:stage5/other/fenwirth/effect/stage5/mn_seed01.fnr";
  static constexpr int kSeatVibration = 10;  // the boss's seat row while a volley flies
  static constexpr float kSeedLife = 20.0f;

  // The one manager; made (head of group 0, not running) when there is none.
  static SeedManager* getInstance();
  // Lets go of the seeds still listed (each asked to end, its manager
  // cleared), frees the arrays and ends the manager's task; my is null
  // afterwards. Nothing without a manager.
  static void deleteInstance();

  // Linked at the head of group 0 of the current game task manager, with no
  // procedure: it runs from startAttack on.
  SeedManager();
  // Lets go of the seeds still listed, ends every live seed's glow, unloads
  // the two layout files and clears my when it names this manager.
  ~SeedManager() override;
  SeedManager(const SeedManager&) = delete;
  SeedManager& operator=(const SeedManager&) = delete;

  // A fresh volley: flags, counters, target and the arrays cleared (the
  // arrays of an earlier volley freed, its seeds flying on unlisted), the
  // two layout files loaded.
  void init();
  // The target: its z limits the hover points' z.
  void setPos(const Vec3& target);
  // Copies n launch points (none for n <= 0 or null) and makes n empty
  // seed slots; the arrays of an earlier call are freed first, and seeds
  // they listed fly on unlisted.
  void setPos(const Vec3* positions, int n);
  // Starts the calc and draw procedures, shakes the seat and makes one seed
  // per launch point with its delay and hover point. A seed of an earlier
  // start still in a slot flies on unlisted and no longer counts.
  void startAttack();
  bool isStartAttack() const { return started != 0; }
  bool isFinish() const { return finished != 0; }
  // Empties the slot that holds seed (alive - 1); nothing when none does.
  void destMember(TEnemySeed* seed);

  // Level 1: after the start, counts frames and, once no seed is alive,
  // reports finished and stops the seat (once).
  void calc();
  void draw() {}

  // The rise of seed i of a volley of count: 40, 80, then steps that
  // shrink toward the last (float sums, truncated by the caller).
  static float delayOf(int i, int count, float previous);

  static inline SeedManager* my = nullptr;

  u8 started = 0;
  u8 finished = 0;
  s32 frame_count = 0;
  Vec3 target = Vec3::zero;
  std::unique_ptr<Vec3[]> positions;
  s32 count = 0;
  s32 alive = 0;
  std::unique_ptr<TEnemySeed*[]> seeds;

 private:
  // Slot i's seed leaves the list (its manager cleared, alive - 1) and,
  // with end, is asked to end.
  void dropSeed(int i, bool end);
  // Every listed seed dropped and asked to end.
  void releaseSeeds();
};

extern const VRBEnemySpeciesData<VRBEnemyCollisionNoModelModule> EnemySeedData;

class TEnemySeed : public VRBEnemySpecies<TEnemySeed, VRBEnemyCollisionNoModelModule> {
 public:
  using Vec3 = ov::_sSerial::_sVector3d;
  using Mat34 = ov::_sSerial::_sMatrix34;

  static constexpr int kKind = 11;
  // Modes.
  enum : int { MODE_RISE = 0, MODE_PAUSE = 1, MODE_FLIGHT = 70, MODE_STRUCK = 30, MODE_END = 80, MODE_WAIT = 81 };
  static constexpr int kFlightFrames = 60;
  static constexpr int kFlightCueFrame = 20;
  static constexpr int kSightTime = 60;
  static constexpr float kStrongLife = 15.0f;  // above: sight type 2, else 1
  static constexpr float kShotRadius = 2.0f;
  static constexpr s32 kShotType = 0x400;
  static constexpr float kBodyRadius = 1.5f;
  static constexpr float kScreenDepth = 20.0f;  // the flight's end in front of the camera
  static constexpr float kCrashScale = 2.0f;
  static constexpr u32 kFlightCue = 0x410210a;
  static constexpr int kHitCode = 0xff4802;
  static constexpr int kDeathCode = 0xff4e03;
  static constexpr const char* kModel = "ny_seed.efo";
  static constexpr const char* kGlow = "/mn_seed01.fnr";
  static constexpr const char* kCrash = "ny_fruit_f_crash.fnr";

  // Linked at the head of group 0, then init.
  TEnemySeed(const Vec3& start, const Vec3& hover, int delay, float life);
  // The flight cue, a shown sight and the glow end; its slot in the
  // manager is emptied while it has one.
  ~TEnemySeed() override;
  TEnemySeed(const TEnemySeed&) = delete;
  TEnemySeed& operator=(const TEnemySeed&) = delete;

  // Model, collision, camera interest, life, body sphere, angles, the
  // screen target with its side (a random bit: 0 left, 1 right) and the
  // swerve, the glow. Random draws in order: three angles, the spare angle,
  // the spare number, the side bit, screen x, screen y, swerve amplitude.
  void init(const Vec3& start, const Vec3& hover, int delay, float life);
  // The enemy frame is the template's calc; the seed draws its own model.
  void draw();
  void setManager(SeedManager* m) { manager = m; }
  // Deletes the glow's layout slot (nothing without one).
  void endGlow();

  // Every seed alive, newest first: a manager ends their glows before it
  // unloads the glow's layout, which a running slot still reads.
  static inline TEnemySeed* s_live = nullptr;
  TEnemySeed* live_next = nullptr;
  TEnemySeed* live_prev = nullptr;

  // Hooks.
  // Shot down: the crash layout at scale 2, the glow, sight and cue end,
  // mode 80.
  void beginDeathFunc() override;
  // Items 4 to 11 the hit code, 12 the death code, others -1.
  int getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) override;
  void ebProcessPrevFunc() override;
  void ebProcessAIFunc() override;
  void ebProcessMotionFunc() override;
  void ebProcessPostFunc() override {}
  void ebProcessTranslationPostFunc() {}

  ov::_sStandardModel model;
  Mat34 model_matrix = Mat34::unit;
  VRBSightTimeModule sight;
  u8 sight_on = 0;
  Vec3 position = Vec3::zero;
  Vec3 angle = Vec3::zero;  // x, y, z
  Vec3 scale = {1, 1, 1};
  Vec3 swerve_dir = Vec3::zero;
  float swerve_amp = 0.0f;
  float sight_radius = 10.0f;
  Vec3 start = Vec3::zero;
  Vec3 hover = Vec3::zero;  // the rise's end, then the flight's start
  float spare_angle = 0.0f;
  Vec3 screen_target = Vec3::zero;  // x, y pixels and depth value
  Vec3 screen_start = Vec3::zero;
  s32 total_frames = 0;
  s32 spare_random = 0;
  s32 mode_frames = 0;
  s32 delay = 0;
  s32 effect_slot = -1;
  SeedManager* manager = nullptr;
  s32 sound_handle = 0;
  s32 mode = MODE_RISE;

 private:
  // The body push taken from the body module (kept as its last push).
  Vec3 takePush();
  // T(position) Rz Ry Rx S(scale); the move module takes the position.
  void buildMatrix();
  void strike();
  // The glow, a shown sight and the cue end.
  void endEffects();
};
