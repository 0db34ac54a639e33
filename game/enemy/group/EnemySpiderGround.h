// TEnemySpider: the ground spider (enemy kind 13, type 0) on the spider
// base, with the species row of its type (EnemySpiderData.h): which
// sequence an action plays, the speeds and follow-ups of a chosen sequence
// and the walk gait at each loop.
//
// Main thread only; construct it while a game task manager is current.
#pragma once

#include "game/enemy/group/EnemySpider.h"

class TEnemySpider : public TEnemySpiderBase {
 public:
  static float s_fBodyColliRadius;  // 12
  // The chance that a spider at the side still starts its attack from the
  // front (0.3), and the animation frame from which a repeated hit restarts
  // a damage pose (8).
  static float s_fRatioFrontAttackInSide;
  static float s_fNextDamageStartFrameThreshold;

  TEnemySpider(const Mat34& matrix, const VRBEnemyOptionData* option);

  int Act2Seq(int action) override;
  void esbProcessSequenceFunc(int sequence) override;
  void esbAnimLoopFunc() override;

  // Where the spider stands seen from the camera: in front (or behind)
  // within 45 degrees of the base direction, else at the side with the
  // sign of its X axis against the line from the camera.
  struct SSide {
    bool front;
    float sign;
  };
  SSide sideOf() const;
};
