// TEnemySpiderWA: water spider A (enemy kind 18, type 1), which lives in
// the water, surfaces 80 to 100 from the camera and jumps at the riders.
// It keeps its own AI: no attack positions, an approach that stands 90
// from the camera, and an attack only in the screen with a clear line.
// Its falling body splashes when it crosses the water surface.
//
// Main thread only; construct it while a game task manager is current.
#pragma once

#include "game/enemy/group/EnemySpider.h"

class TEnemySpiderWA : public TEnemySpiderBase {
 public:
  static bool s_bDebug;                // draw the attack band around the camera
  static float s_fAttackDistanceNear;  // 80
  static float s_fAttackDistanceFar;   // 100
  // The attack jump: depth and hit range, curve offsets.
  static float s_fAttackDstDistance;  // 28.5
  static float s_fAttackBezier0Y;     // 15
  static float s_fAttackBezier1Y;     // 0
  // The death flight: along the damage direction and upward.
  static float s_fDeathSpdLength;  // 0.2
  static float s_fDeathSpdY;       // 2

  static constexpr int kLifetimeFrames = 1800;
  static constexpr s32 kWaterSurface = 0x1000;  // the collision kind of the water
  static constexpr float kSplashProbeHeight = 300;
  static constexpr u32 kSplashCue = 0xff2304;
  static constexpr int kSplashBig = 4;  // a dead body going under, a catch surfacing
  static constexpr int kSplashSmall = 2;

  TEnemySpiderWA(const Mat34& matrix, const VRBEnemyOptionData* option);

  int Act2Seq(int action) override;
  void esbProcessSequenceFunc(int sequence) override;
  void esbAnimLoopFunc() override;
  void ebProcessAIFunc() override;
  // The approach's destination 90 from the camera toward the spider,
  // turned by a draw within +-0.15 pi.
  void beginToAttackFunc() override;
  // The family's death start with the slower flight, and the water check
  // on so that the falling body splashes.
  void beginDeathFunc() override;
  // The splash where the spider crosses the water surface (none without
  // water under it; the set piece only while the effects exist).
  void shiftDiveFunc(bool underwater) override;
  // The set piece of a crossing: the big splash for a dead body going
  // under or a catch (sequences 34 to 37) surfacing, else the small one.
  static int splashPiece(bool underwater, bool alive, int sequence);
  int getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) override;
  static int getSoundCodeForWA(VRBEnemySoundModule::ITEM_SE item);
  void attachModelFunc() override;

  Vec3 m_vecDstPos = Vec3::zero;  // the approach's destination in the world

 private:
  void backToWait();
  void attackIfAllowed();
};
