// VRBEnemySightModule: the weak points a boss shows. A set of sights, each on
// a joint of the boss's model (plus an offset in the joint's axes), appears
// one sight every 12 frames with a beep and must be shot down before the
// time-up count runs out. Each sight has a life by its size class, a sphere
// that shots pass through (type 0x10400) and a HUD reticle with a time ring
// whose colour runs from blue through green to orange, then blinks yellow
// and red in the last 90 frames.
//
//   static const VRBEnemySightModule::SSightData rows[] = {
//       // joint       offset      radius  camera value, kind  type
//       {"j_chest", {0, 0, 0}, 4.0f, 0, 3, VRBEnemySightModule::TYPE_NORMAL},
//   };
//   sights.initSight(1, rows, VRBEnemySightModule::getAdjustSightTime(300));
//
// A shot that hits the boss's body reaches setHitData through the boss's
// shot-collision module (which holds the hit); a shot that only meets a
// sight's sphere is handed over by calc. A shot that crosses a sphere and
// goes on into the body is one shot: the body's report takes it whole
// (takeCrossedSpheres), so its power reaches the boss once. At most one
// sight takes damage per frame: the first one, in index order, whose screen
// circle holds the hit.
// A break blows air at the breaker's seat, reports the sight's score and
// calls the boss's hitSightFunc (every damaging hit does); the time running
// out calls beginSightTimeUpFunc once and ends the sights on the next frame;
// all broken ends them 21 frames later.
//
// While a player is held by the boss the sights shrink to 0.3 of their
// radius; the held player's start presses (scaleStep, which the attract
// auto-player presses too) grow them up to 2.0, and time takes the presses
// back one by one.
//
// The module lives in the boss's module container and runs after the
// standard modules each frame. Main thread only.
#pragma once

#include <memory>

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/collision/CollisionGridModule.h"
#include "game/player/SightBase.h"

class VRBEnemyBase;
class VRBEnemyBossBase;
class VRBEnemyCollisionModule;

class VRBEnemySightModule : public VRBSightBase {
 public:
  // Size classes of a sight table row.
  enum TYPE : s32 {
    TYPE_SMALL = 0,
    TYPE_NORMAL = 1,
    TYPE_LARGE = 2,
    TYPE_MANTIS_SPOT = 3,
    TYPE_MANTIS_LAST = 4,
    TYPE_NUM = 5,
  };

  // One row of a boss's sight table (static data of the species).
  struct SSightData {
    const char* joint;  // joint name in the boss's model
    f32 offset[3];      // from the joint, in the joint's axes
    f32 radius;         // sphere and reticle radius
    s32 cameraValue;    // passed with the automatic camera target
    s32 cameraKind;     // the automatic camera target's kind
    s32 type;           // TYPE_*
  };

  // What a size class gives a sight: its life and the type the sight keeps
  // (the mantis's spots count as large sights).
  struct STypeRow {
    f32 life;
    s32 storedType;
  };
  static constexpr f32 s_fLifeSmall = 15.0f;
  static constexpr f32 s_fLifeNormal = 30.0f;
  static constexpr f32 s_fLifeLarge = 120.0f;
  static constexpr f32 s_fLifeMantisSpot = 120.0f;
  static constexpr f32 s_fLifeMantisLast = 160.0f;
  static constexpr STypeRow s_TypeTable[] = {
      // life              stored type
      {s_fLifeSmall, TYPE_SMALL},
      {s_fLifeNormal, TYPE_NORMAL},
      {s_fLifeLarge, TYPE_LARGE},
      {s_fLifeMantisSpot, TYPE_LARGE},
      {s_fLifeMantisLast, TYPE_LARGE},
  };
  static_assert(sizeof(s_TypeTable) / sizeof(s_TypeTable[0]) == TYPE_NUM);

  static constexpr f32 s_fSightScale = 1.0f;    // radius factor
  static constexpr int s_iSightAppInterval = 12;  // frames between two sights appearing
  static constexpr s32 kSphereType = 0x10400;   // enemy, shots pass on
  static constexpr int kMaxSightTime = 720;     // getAdjustSightTime's cap
  // Cues (vrbAudio_request_add_base).
  static constexpr u32 kSoundBeep = 200704;
  static constexpr u32 kSoundBreakNormal = 67574529;
  static constexpr u32 kSoundBreakLarge = 67640064;
  static constexpr u32 kSoundHit[2] = {67508737, 67443200};  // by player
  // The query user word's value that lets the hit cue play after a break.
  static constexpr u32 kUserWordHitCue = 4;

  // One per sight: its row, the joint it follows and its sphere.
  struct SJoint {
    const SSightData* row = nullptr;
    u32 tree = 0;
    u32 node = 0;
    const ov::_sSerial::_sMatrix34* joint = nullptr;  // the joint's world matrix; null: not found
    ov::_sSerial::_sMatrix34 matrix = ov::_sSerial::_sMatrix34::unit;  // joint rotation, sight position
    VRBCollisionNoModelModule sphere;
  };

  // No sights, counter -1, not valid; the boss is the owner when it is one.
  explicit VRBEnemySightModule(VRBEnemyBase* owner);
  // Ends remaining sights.
  ~VRBEnemySightModule() override;

  // n sights from the rows, timing out after timeUpCount frames. Each
  // sight's life is its type's, plus m_fExtraSightLife when that is set
  // (its maximum stays the type's). Sights still set up are ended first. A joint the model lacks is said on the
  // console; that sight stays where it is and its sphere is never linked.
  void initSight(int n, const SSightData* rows, int timeUpCount);
  // Frees every sight's HUD slots, spheres and records; no sights.
  void terminateSight();
  // One frame (see the header comment).
  void calc() override;
  // The hit test for the hit the owner's shot-collision module holds.
  void setHitData();
  // After setHitData for a shot the owner's shot-collision module has just
  // taken: the spheres the same shot crossed on its way in give their hits
  // up, since the body took the shot's power. While no sight has taken
  // damage in this frame, each such hit still gets the hit test at the
  // point where the shot crossed the sphere (in index order), so a shot
  // through a weak point hurts it even when its hit on the body lies beside
  // the sight's circle.
  void takeCrossedSpheres();
  // The boss's beginSightTimeUpFunc.
  void beginTimeUp();

  int getCounter() override { return counter; }
  bool isValid() override { return valid; }
  bool isTimeUp() const { return counter >= m_iTimeUpCount; }
  int getCounterToTimeUp() const { return m_iTimeUpCount - counter; }
  int getTimeUpCount() const { return m_iTimeUpCount; }
  void setCounter(int n) { counter = n; }
  void setCounterToTimeUp(int n) { counter = m_iTimeUpCount - n; }
  int getNoSightCounter() const { return m_iNoSightCounter; }
  int getNumber() const { return sightNum; }
  // The sights whose on flag is set.
  int getValidNumber() const;
  // Sight n; null outside the sights.
  SSight* getSight(int n);
  // The first sight whose on flag is set; null when none.
  SSight* getEnableSight();
  int getHitSightID() const { return m_iHitSight; }
  // The sight hit last and its record; null when none.
  SSight* getHitSightData();
  SJoint* getHitEnemySightData();
  // The last sight damage happened in the previous frame.
  bool isLastDamageInSight() const;
  // Sight n's score (ignored outside the sights); every sight's score.
  void setSightScoreEach(int score, int n);
  void setSightScore(int score);
  // frames × the game's boss sight-time rate, truncated, at most 720.
  static int getAdjustSightTime(int frames);

  void init() {}
  // The base's single sights (no joints, no table) stay at hand.
  using VRBSightBase::init;
  void draw() {}

  VRBEnemyBase* m_pOwner;
  VRBEnemyBossBase* m_pBoss;  // null when the owner is no boss
  std::unique_ptr<SJoint[]> m_pJoint;
  int m_iNoSightCounter = 0;
  int m_iTimeUpCount = 0;
  int m_iTimeUpFrames = 0;    // frames since the time ran out
  int m_iWarning = 0;         // frames counted in the last m_iWarningLength
  int m_iWarningLength = 5;
  int m_iKeepAfterTimeUp = 1;
  int m_iBeepStart = 180;     // countdown beeps below this many frames left
  int m_iBrokenFrames = 0;    // frames since every sight broke
  int m_iHitSight = -1;
  int m_iLastDamageFrame = -1;
  f32 m_fExtraSightLife = 0;  // added to each new sight's life; 0: none

 private:
  // The owner's shot-collision module; null without one.
  VRBEnemyCollisionModule* collision() const;
  // The held player's presses (see the header comment).
  void scaleForKidnap();
  // Sight i follows its joint; a hit on its sphere goes to setHitData.
  void follow(int i);
  void passSphereHit(SJoint& joint);
  // Sight i's chosen effect branch (19 broken, 20 a 30-point step).
  void startEffect(SSight& s, int branch);
  // The sight's score, air and seat for a break.
  void breakSight(SSight& s, VRBEnemyCollisionModule& c);
  void playSounds(const SSight& s, const VRBEnemyCollisionModule& c);
  // Beeps, time-up and the end of a set; false when the sights ended.
  bool countDown();
  void colour(SSight& s) const;
  void reticle(int i);
};
