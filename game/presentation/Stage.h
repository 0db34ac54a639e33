// acpStage (g_pStage): the stage environment, the sky and far models of the
// current stage, placed every frame.
//
// Stand-in: what it leaves out. No models are loaded or placed: init only
// records the stage (the first flag is 0 only after set-up for stage 3, as
// the bank manager's shadow states read it) and exec does nothing.
//
// Main thread only.
#pragma once

class acpStage {
 public:
  acpStage() = default;
  virtual ~acpStage() = default;

  void init(int stage);
  void exec() {}

  // 0 only when the object was set up for stage 3.
  int m_iFlag = 1;
  int m_iStage = 0;
};

extern acpStage* g_pStage;
