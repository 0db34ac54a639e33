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

  TEnemySpider(const Mat34& matrix, const VRBEnemyOptionData* option);

  int Act2Seq(int action) override;
  void esbProcessSequenceFunc(int sequence) override;
  void esbAnimLoopFunc() override;
};
