// vrbScreenManager (g_pScreenManager): turns the picture between the front
// and the rear screen position with a wipe when the riders are turned, and
// keeps the screen state the sound front end pans against.
//
// Stand-in: what it leaves out. The manager holds only its screen state (0 at
// creation); nothing creates it or switches the state yet. The wipe, the flip
// of the picture and of the board's front flag, the stage-event receiver and
// its creation by the seat manager come with the seat, air and screen
// managers.
//
// Main thread only.
#pragma once

class vrbScreenManager {
 public:
  vrbScreenManager() = default;
  virtual ~vrbScreenManager() = default;
  vrbScreenManager(const vrbScreenManager&) = delete;
  vrbScreenManager& operator=(const vrbScreenManager&) = delete;

  int m_iScreenState = 0;  // 0 the riders face the front, 1 the rear
};

// The screen manager, null when there is none.
extern vrbScreenManager* g_pScreenManager;
