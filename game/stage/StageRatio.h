// VRBStageRatio (g_pStageRatio): how far the players have come in the
// current stage.
//
// Stage events ("vrbStageRatio", command 1 with the ratio as the integer of
// word 0), the bosses and the direction script report a course ratio in
// percent; at the fixed checkpoint ratios of each stage (the game loop's
// stage index) the progress value becomes the checkpoint's value, so the
// value is the last checkpoint reached, not the highest. When the task ends
// the progress value goes to the score keeper's stage-progress field, which
// the final score screen shows.
//
// A game task of the current game task system: the play loop makes it after
// the stage manager and terminates it before the stage manager goes. Main
// thread only.
#pragma once

#include "game/shell/TaskSystem.h"

class VRBEventModule;

class VRBStageRatio : public _acpTask<VRBStageRatio> {
 public:
  // Stores itself in g_pStageRatio, links its receiver, attaches calc at
  // the calc level; ratio and progress 0.
  VRBStageRatio();
  // Copies the progress value into g_pScoreManager when it exists, deletes
  // the receiver and clears g_pStageRatio when it names this task.
  ~VRBStageRatio() override;

  // Per frame: takes the receiver's command (resetting it to 8); command 1
  // sets the ratio from word 0.
  void calc();
  // Stores the ratio; a checkpoint of the current stage (the ratio truncated
  // to an integer) sets the progress value.
  void setStageRatio(float ratio);
  float getStageRatio() const { return m_fStageRatio; }
  int getTasseido() const { return m_iTasseido; }
  void setTasseido(int value) { m_iTasseido = value; }

  VRBEventModule* m_pEvent = nullptr;  // "vrbStageRatio", owned
  float m_fStageRatio = 0.0f;
  s32 m_iTasseido = 0;  // the progress value
};

extern VRBStageRatio* g_pStageRatio;
