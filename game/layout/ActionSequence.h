// vrbActionSequence (g_pActionSequence): the cooperative action sequences,
// stepped once per frame during play.
//
// Stand-in: what it leaves out. Construction, exec and destruction do
// nothing; start records its call in the stand-in log
// ("vrbActionSequence::start(n)"), clears the ready flag and starts
// nothing; getResult answers what
// a test set (2, no result, by default). The sequences, their input kinds
// and their scoring come with the layouts in play.
//
// Main thread only.
#pragma once

class vrbActionSequence {
 public:
  vrbActionSequence() = default;
  virtual ~vrbActionSequence() = default;
  vrbActionSequence(const vrbActionSequence&) = delete;
  vrbActionSequence& operator=(const vrbActionSequence&) = delete;

  void exec() {}
  // Starts cooperative action sequence n (0-11).
  void start(int n);
  // The result rank of the last sequence: 0 success (80 % or more), 1 below,
  // 2 no result.
  int getResult() const { return m_iResult; }

  static constexpr int kNoResult = 2;
  int m_iResult = kNoResult;  // the stand-in's answer to getResult
  // Set while no cooperative action sequence runs (the helicopter is drawn
  // only then).
  bool m_bReady = true;
};

// The action sequences; null outside play.
extern vrbActionSequence* g_pActionSequence;
