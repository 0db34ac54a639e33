// The rolling blast props of the boss fights (the plant boss's drum can,
// the frog boss's gas bottle) share one frame: the radius follows the tilt,
// the body rolls, tips onto its side, floats and sinks, keeps a rolling
// loop going while it touches the ground, shows its timed sight only while
// its boss switched the sight on and it lies within the blast radius of
// the gather point, takes damage only while that sight shows, and blows
// up when shot dead (100 points, two cues, the life module's blast and
// crash effect). A kind gives its row of values and its hooks:
//
//   static constexpr props::BlastKind kBlast = {10.0f, 0.4f, 0x1F531C10};
//   VRBSightTimeModule* blastSight();   // null: no sight, no damage
//   void onTimeUp(); void beforePoints(); void afterSounds();
//   void afterHit(); void afterCollision(); void lastStep();
//   ... statics s_bSightOn, s_bGather, s_vGather
//   void calc() override { props::blastCalc(*this); }
//
// Main thread only.
#pragma once

#include "engine/math/Vector.h"
#include "game/collision/CollisionGridModule.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjModuleLife.h"
#include "game/object/ObjPhysicsCore.h"
#include "game/player/Player.h"
#include "game/player/SightBase.h"
#include "game/screens/ScoreManager.h"

namespace props {

struct BlastKind {
  float gatherSpeed;  // K: the pull from 50 on
  float gatherSlope;  // F: below 50 the pull is (|d| - 25) F, a push inside 25
  int contactCue;     // the rolling loop while the body touches the ground
};

inline constexpr float kBlastWaterLifeMax = 11.0f;  // seconds left once in water
inline constexpr float kBlastRadiusOnEnd = 10.0f;
inline constexpr float kBlastPushScale = 1.25f;
inline constexpr float kBlastTipFrom = 0.15f;  // of pi from an end: below it a prop stands
inline constexpr float kBlastTipRate = 0.1f;   // of the way to lying, per frame
inline constexpr float kContactLoopLife = 0.25f;
inline constexpr int kBlastPoints = 100;
inline constexpr int kBlastCue1 = 0x9511709;
inline constexpr int kBlastCue2 = 0x951170a;
inline constexpr const char* kBlastEffect = "ny_explode_L.fnr";

// The state every blast prop keeps beside its modules.
struct BlastState {
  float radiusAt45 = 0.0f;  // the construction radius
  float radiusOnEnd = kBlastRadiusOnEnd;
  TObjBase* contactSound = nullptr;
  int contactSoundId = -1;
};

// The steps before the life module: alive check (false: skip to the last
// step), water, splash, gather pull, tilt radius, the body's step, contact
// lift, roll, tip and the rolling loop.
bool blastMove(TObjBase& object, VrbObjModulePhysicsCore& core, BlastState& state, const BlastKind& kind, bool gather,
               const ov::_sSerial::_sVector3d& gatherPoint);
// Whether the sight shows: switched on and within the blast radius of the
// gather point.
bool blastSightShown(const VrbObjModulePhysicsCore& core, const VrbObjModuleLife& life, bool sightOn,
                     const ov::_sSerial::_sVector3d& gatherPoint);
// The cues of the explosion at the body.
void blastCues(const VrbObjModulePhysicsCore& core);
// The steps after the collision update: ground snap and camera target.
void blastSettle(TObjBase& object, VrbObjModulePhysicsCore& core);
// Ends the rolling loop's sound object when it still lives.
void blastStopLoop(BlastState& state);
// Whether the task with this id lives.
bool taskLives(int id);

// The explosion once the life module counted the death: the kind's
// pre-points hook, the points to the shooter, the cues, the kind's
// post-sound hook, the end.
template <class P>
void blastExplode(P& p) {
  p.beforePoints();
  if (g_pScoreManager != nullptr) g_pScoreManager->setScoreOther(&p.m_Collision, kBlastPoints);
  blastCues(p.m_Core);
  p.afterSounds();
  p.setTerminate(true);
}

// The shared frame of a blast prop kind P.
template <class P>
void blastCalc(P& p) {
  if (blastMove(p, p.m_Core, p.m_Blast, P::kBlast, P::s_bGather, P::s_vGather)) {
    if (VRBSightTimeModule* sight = p.blastSight()) {
      if (blastSightShown(p.m_Core, p.m_Life, P::s_bSightOn, P::s_vGather)) {
        sight->setON();
      } else {
        sight->setOFF();
      }
      sight->setLife(p.m_Life.m_fHP);
      sight->calc();
      const bool shown = sight->sightNum > 0 && sight->sights != nullptr && sight->sights[0].on;
      const bool timedUp = sight->isTimeUp();
      if (shown && !timedUp) {
        p.m_Life.calc();
        if (p.m_Life.isDamage()) {
          HitComboOso(&p.m_Collision);
          if (p.m_Life.isDeath()) blastExplode(p);
          p.afterHit();
        }
      }
      if (timedUp) p.onTimeUp();
    }
    p.m_Collision.calc();
    p.afterCollision();
    blastSettle(p, p.m_Core);
  }
  p.lastStep();
}

}  // namespace props
