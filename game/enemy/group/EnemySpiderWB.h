// TEnemySpiderWB: water spider B (enemy kind 19, type 2), which stands on
// the water surface and walks with springy steps: each step is one push
// at frame 6 of the walk that glides out over the next frames.
//
// Main thread only; construct it while a game task manager is current.
#pragma once

#include "game/enemy/group/EnemySpider.h"

class TEnemySpiderWB : public TEnemySpiderBase {
 public:
  static constexpr s32 kWaterSurface = 0x1000;  // the collision kind it stands on
  // The push of a straight step (forward) and of a side step (forward and
  // sideways); the gait's chances at each walk loop; the slide's damping.
  static float s_fNormalStepSpdZ;     // 3
  static float s_fSideStepSpdZ;       // 1.8
  static float s_fSideStepSpdX;       // 5
  static float s_fRatioJump;          // 0.02
  static float s_fRatioSideStep;      // 0.5
  static float s_fRatioSideStepCont;  // 0.8
  static float s_fFriction;           // 0.05

  TEnemySpiderWB(const Mat34& matrix, const VRBEnemyOptionData* option);

  int Act2Seq(int action) override;
  void esbProcessSequenceFunc(int sequence) override;
  void esbAnimLoopFunc() override;
  // The step slide of a frame.
  void esbProcessMotionFunc() override;
  // The step's push, once a pass of the walk's frame 6.
  void processWalkTranslation() override;

  Vec3 m_vecStepVel = Vec3::zero;
};
