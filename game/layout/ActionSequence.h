// vrbActionSequence (g_pActionSequence): the cooperative action sequences,
// stepped once per frame during play.
//
// Stand-in: what it leaves out. Construction, exec and destruction do
// nothing; the sequences, their input kinds and their scoring come with the
// layouts in play.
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
};

// The action sequences; null outside play.
extern vrbActionSequence* g_pActionSequence;
