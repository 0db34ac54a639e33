// The course's scripted direction: timed direction tasks (TDirection) with
// their voice form (TDirectionSound), the direction manager and the object
// event manager with their stage-event receivers.
//
// Stand-in: what it leaves out. The tasks are empty (they join the current
// task manager of the game task system when created and die with it); the
// managers run nothing; a voice direction only reports its file on the
// game's console instead of playing it after its delay. Subtitles, seat,
// air, camera and action events come with the stage subsystem.
//
// Main thread only.
#pragma once

#include "game/shell/TaskSystem.h"

class TDirection : public _acpTask<TDirection> {
 public:
  TDirection() = default;
  ~TDirection() override = default;
};

class TDirectionSound : public TDirection {
 public:
  TDirectionSound() = default;
  // The voice file, played `delay` seconds from now for `life` seconds.
  void initSubtitle(const char* file, float life, float delay);

  int m_iWaitMode = 0;    // 0: the direction waits for nothing
  bool m_bForce = false;  // passed with the voice request
};

class VrbDirectionManager {
 public:
  VrbDirectionManager() = default;
  virtual ~VrbDirectionManager() = default;
  void init() {}
  void calc() {}
  void finish() {}
};

class VrbObjEventManager {
 public:
  VrbObjEventManager() = default;
  virtual ~VrbObjEventManager() = default;
  void calc() {}
};

// The play's direction and object event managers, set by the play loop's
// build; null outside play.
extern VrbDirectionManager* g_pDirectionManager;
extern VrbObjEventManager* g_pObjEventManager;
