// Target sights: lock-on reticles that follow a point in the world (a boss's
// weak point, a breakable prop, a part of the plant boss). A set shares one
// owner matrix (or point) and one frame counter; each sight keeps its world
// and screen position, colour, radius, life, a sphere collision module that
// shots hit (shots pass through it) and a score record of who hit it.
//
//   VRBSightTimeModule set;
//   set.init(&matrix, 300, 200, 3, true, 0);   // 3 sights, time-up 300, warning from 200
//   set.setON();
//   set.calc();                                // once a frame
//   if (set.checkCollisionNoModel(0)) set.decLife(10, 0);
//
// The reticle and the timer ring are two slots of the layout table
// (vrbFenwirth::initSight / calcSight / delSight). A broken or reported
// sight books its kill report with the score manager (SetEnemyDeathParam).
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/collision/CollisionGridModule.h"
#include "game/screens/ScoreManager.h"

// The score record of one sight.
struct VRBSightScore {
  void init();
  void setScore(int s) { score = s; }
  // Records a hit from the module's hit data.
  void set(VRBCollisionGridModule* m);
  // Sends the kill report; player -1 means lastPlayer.
  void report(int player);
  // The kill report: flags, score, hits, player 1's share, the hit's screen
  // x and depth; kind -1 (a sight never counts as a boss part).
  enemyDeathParam makeParam() const;

  s32 score = 10;
  f32 damage[2] = {0, 0};
  ov::_sSerial::_sVector3d hitPos = {0, 0, 0};
  s32 lastPlayer = -1;
  s32 hitCount = 0;
  s32 flags = 1;
};

// One sight (VRBSightBase::SSight).
struct VRBSightEntry {
  using SScore = VRBSightScore;

  bool on = false;
  ov::_sSerial::_sVector3d offset = {0, 0, 0};
  ov::_sSerial::_sVector3d pos = {0, 0, 0};
  ov::_sSerial::_sVector3d screenPos = {0, 0, 0};
  f32 baseRadius = 0;
  f32 radius = 0;
  f32 screenRadius = 0;
  ov::_sSerial::_sVector3d layoutPos = {0, 0, 0};
  ov::_sSerial::_sVector3d layoutDir = {0, 0, 0};
  f32 reticleScale = 0;
  s32 reticleSlot = -1;
  s32 timerSlot = -1;
  ov::_sSerial::_sColor8 color = ov::_sSerial::_sColor8(255, 255, 255, 255);
  s32 type = 0;
  f32 life = 1;
  f32 lifeMax = 1;
  f32 lifeShown = 1;
  VRBCollisionNoModelModule colli;
  VRBSightScore score;
};

class VRBSightBase {
 public:
  static constexpr int s_iSightAppInterval = 5;
  static constexpr u32 kSoundAppear = 0x31000;
  static constexpr u32 kSoundHit = 67574529;
  static constexpr u32 kSoundSameFifth = 67640064;
  static constexpr int kGameCamera = 2;

  using SSight = VRBSightEntry;

  VRBSightBase() = default;
  virtual ~VRBSightBase();
  VRBSightBase(const VRBSightBase&) = delete;
  VRBSightBase& operator=(const VRBSightBase&) = delete;

  // Follows m, one sight, layout slots made, switched off.
  virtual void init(ov::_sSerial::_sMatrix34* m);
  // Follows v; the sights already allocated are reset, get their slots
  // again and are switched off.
  virtual void init(ov::_sSerial::_sVector3d* v);
  // Frees the slots, the modules and the sights.
  virtual void del();
  virtual void calc();
  virtual void initStruct();
  virtual void setON();
  virtual void setOFF();
  virtual void setRadius(float r);
  virtual void setColor(ov::_sSerial::_sColor8 c);
  virtual void setOffset(ov::_sSerial::_sVector3d v);
  virtual void initLife(float l);
  virtual void setLife(float l);
  virtual void setSightType(int t);
  virtual int getCounter() { return counter; }
  virtual int getSightNum() { return sightNum; }
  virtual bool isValid() { return valid; }
  // The screen length of a world length at m x p's depth; 0 at or behind
  // the camera (depth at or below 2^-23).
  virtual float getProjectLength(const ov::_sSerial::_sVector3d* p, float len, const ov::_sSerial::_sMatrix34* m);
  virtual void getProject(ov::_sSerial::_sVector3d* out, const ov::_sSerial::_sVector3d* p,
                          const ov::_sSerial::_sMatrix34* m);
  virtual void getProjectSprite(ov::_sSerial::_sVector3d* out, const ov::_sSerial::_sVector3d* p,
                                const ov::_sSerial::_sMatrix34* m);

  s32 sightNum = 0;
  s32 liveNum = 0;
  bool valid = false;
  s32 counter = 0;
  s32 brokenWait = 0;
  s32 scaleStep = 0;
  SSight* sights = nullptr;
  ov::_sSerial::_sMatrix34* matrix = nullptr;
  ov::_sSerial::_sVector3d* position = nullptr;

 protected:
  void allocate(int n);
  void makeSlots();
  // World position of a sight from the follow matrix (or position) and its
  // offset.
  static ov::_sSerial::_sVector3d follow(const ov::_sSerial::_sMatrix34* m, const ov::_sSerial::_sVector3d* v,
                                         const ov::_sSerial::_sVector3d& offset);
};

class VRBSightTimeModule : public VRBSightBase {
 public:
  VRBSightTimeModule() = default;
  ~VRBSightTimeModule() override = default;

  void calc() override;

  virtual void setTimeUpCount(int n) { timeUpCount = n; }
  virtual void setWarnStartCount(int n) { warnStartCount = n; }
  virtual void beginTimeUp() {}
  virtual bool isTimeUp() { return counter >= timeUpCount; }
  virtual void init(ov::_sSerial::_sMatrix34* m, int timeUp, int warnStart, int n, bool collision, int type);
  using VRBSightBase::init;
  virtual void reinit(int timeUp, int warnStart);
  virtual VRBCollisionNoModelModule* checkCollisionNoModel(int n);

  void set_EnableSoundHitBreak(bool b) { soundHitBreak = b; }
  void set_EnableEffectHitBreak(bool b) { effectHitBreak = b; }
  void set_EnableTimeUpScale(bool b) { timeUpScale = b; }

  // Per-sight operations: nothing (false, null, -1) with collision off or n
  // outside the sights. decLife lowers sight n's life; at 0 it books the
  // breaking hit (the module's hit data) with the sight's score for the
  // owner to report, and returns true.
  bool decLife(float amount, int n);
  VRBCollisionNoModelModule* get_colli_nomodel_mod(int n);
  void setSightColliMatrixPointer(ov::_sSerial::_sMatrix34* m, int n);
  void setSightColliScale(float f, int n);
  bool check_hit_in_sight(int n, ov::_sSerial::_sVector3d p);
  bool report_for_aisyo(int n);
  bool debug_get_pos(int n, ov::_sSerial::_sVector3d& out);
  int get_sight_type(int n);
  void disp_sight(int, int) {}

  // The radii while a player is held by a boss: start presses grow them,
  // time shrinks them (slow sets the pace).
  void set_scale_up_down(int slow);

  s32 timeUpCount = 0;
  s32 timeUpFrames = 0;
  s32 timeUpLength = 10;
  s32 warnStartCount = 0;
  bool collision = false;
  bool soundHitBreak = true;
  bool effectHitBreak = true;
  bool timeUpScale = false;

 private:
  bool usable(int n) const { return collision && sights != nullptr && n >= 0 && n < sightNum; }
  void hitEffect(SSight& s, int dataNo);
};
