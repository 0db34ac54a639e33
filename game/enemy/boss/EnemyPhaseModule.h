// VRBEnemyPhaseModule: a boss fight's phase machine. A fight runs through
// numbered phases, each with optional sub-phases; inside a phase the boss
// may run timed events (an attack the players can parry, a grab they can
// break) that end with a result. The module keeps the timers and counts,
// applies a requested phase at a safe moment (the first frame step outside
// an event) and calls the boss's phase and event hooks.
//
//   phases.setPhaseRequest(2);     // from a hook; applied by calc()
//   phases.beginEvent(7);          // beginEventFunc
//   phases.setEventResult(false);
//   phases.endEvent();             // counted, endEventFunc
//
// Every phase change restarts the timers and counts and ends a running
// sub-phase (terminateSubPhaseFunc, then initSubPhaseFunc(-1)) before
// initPhaseFunc. Hooks are called only on a boss. Construction enters phase
// -1, sub-phase -1: a boss sees terminatePhaseFunc(-2),
// terminateSubPhaseFunc(-2), initSubPhaseFunc(-1), initPhaseFunc(-1).
//
// Main thread only.
#pragma once

class VRBEnemyBase;
class VRBEnemyBossBase;

class VRBEnemyPhaseModule {
 public:
  explicit VRBEnemyPhaseModule(VRBEnemyBase* owner);
  virtual ~VRBEnemyPhaseModule() = default;
  VRBEnemyPhaseModule(const VRBEnemyPhaseModule&) = delete;
  VRBEnemyPhaseModule& operator=(const VRBEnemyPhaseModule&) = delete;

  // Changes the phase now; during an event says "setPhase inEvent.." and
  // changes it anyway (the event is left uncounted). Nothing for the
  // current phase.
  void setPhase(int phase);
  // Stores the phase for the next frame step outside an event.
  void setPhaseRequest(int phase) { m_iRequestPhase = phase; }
  // Applies a pending request now, also during an event.
  void checkPhaseRequest();
  // Nothing for the current sub-phase.
  void setSubPhase(int subPhase);
  // One frame: the phase counter, calcPhaseFunc, then the event timer in an
  // event, else a pending request and the no-event timer.
  void calc();

  // Refused during another event ("cannot begin Event(%d)").
  void beginEvent(int id);
  // Counts the event (a success when the result is true) and calls
  // endEventFunc; it does not check that an event runs.
  void endEvent();
  // Refused outside an event ("event result change not in event").
  void setEventResult(bool result);
  void setEventDefaultResult(bool result) { m_bDefaultResult = result; }

  int getPhase() const { return m_iPhase; }
  int getSubPhase() const { return m_iSubPhase; }
  int getCounter() const { return m_iCounter; }
  bool isInEvent() const { return m_bInEvent; }
  int getEventID() const { return m_iEventID; }
  bool getEventResult() const { return m_bEventResult; }
  int getEventTimer() const { return m_iEventTimer; }
  int getNoEventTimer() const { return m_iNoEventTimer; }
  int getEventCount() const { return m_iEventCount; }
  int getEventSuccessCount() const { return m_iEventSuccessCount; }
  // Successes / events of this phase; 0 before the first event ends.
  float getEventSuccessRatio() const;

  // Debug names of the phases and sub-phases (not owned).
  void setPhaseNameTbl(const char** names) { m_ppPhaseName = names; }
  void setSubPhaseNameTbl(const char** names) { m_ppSubPhaseName = names; }
  void dispInfo() {}

  VRBEnemyBase* m_pOwner;
  VRBEnemyBossBase* m_pBoss;  // null when the owner is no boss
  int m_iPhase = -2;
  int m_iRequestPhase = -2;
  int m_iSubPhase = -2;
  int m_iCounter = 0;          // frames in the phase
  int m_iEventTimer = 0;       // frames since the running or last event began
  int m_iNoEventTimer = 0;     // frames since the last event ended or the phase began
  bool m_bInEvent = false;
  bool m_bDefaultResult = true;
  bool m_bEventResult = false;
  int m_iEventCount = 0;         // events ended in this phase
  int m_iEventSuccessCount = 0;  // of them with result true
  int m_iEventID = -1;
  const char** m_ppPhaseName = nullptr;
  const char** m_ppSubPhaseName = nullptr;

 private:
  // Steps 2 to 6 of a phase change (no message).
  void changePhase(int phase);
};
