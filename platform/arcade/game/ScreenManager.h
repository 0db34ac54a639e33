// vrbScreenManager (g_pScreenManager): turns the picture between the front
// and the rear screen position when the riders are turned. A turn plays the
// wipe layout ("ok_sp_auth_wipe.fnr": branch 0 going to the rear, branch 1
// coming back to the front) and, 40 frames later, flips the picture (the
// shader's frame offset target, 1.0 rear, 0.0 front) and the ride board's
// front flag. The screen state is what the sound front end pans against.
//
//   g_pScreenManager->set(1);   // in a game: the riders now face the rear
//   g_pScreenManager->exec();   // once per frame (the seat manager calls it)
//
// The seat manager creates and deletes it; the stage's events drive it
// through its mailbox "vrbScreenManager" (p0 = the state). Without the wipe
// data no layout starts and the picture still flips after 40 frames. While
// g_bScreenTest is clear the wipe stays hidden and the picture never flips.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"

class VRBEventModule;

class vrbScreenManager {
 public:
  static constexpr int kWipeFrames = 40;
  static constexpr f32 kWipeEndTime = 5.125f;  // the wipe layout's time when it is hidden
  static constexpr f32 kWipeScale = 0.125f;
  static constexpr const char* kWipeData = "ok_sp_auth_wipe.fnd";
  static constexpr const char* kWipeResource = "ok_sp_auth_wipe.fnr";

  // Front, no wipe; opens its mailbox and asks the bank manager for the
  // wipe layout files.
  vrbScreenManager();
  // Runs terminate().
  virtual ~vrbScreenManager();
  vrbScreenManager(const vrbScreenManager&) = delete;
  vrbScreenManager& operator=(const vrbScreenManager&) = delete;

  // In a game: 0 or 1 becomes the state, with a wipe when it changes; other
  // values and calls outside a game do nothing.
  void set(int state);
  // Starts the wipe from the current state towards the other side and the
  // 40-frame countdown to the flip.
  void setWipe();
  // The frame's step: the mailbox, the countdown and the flip, the wipe's
  // end.
  void exec();
  // Frees the wipe, releases the layout files, closes the mailbox and puts
  // the picture back to the front offset. Safe to run twice.
  void terminate();

  int m_iScreenState = 0;  // 0 the riders face the front, 1 the rear
  int m_iWipeCount = 0;    // frames until the picture flips
  int m_iWipeSlot = -1;    // layout slot of the wipe, -1 none
  VRBEventModule* m_pEvent = nullptr;  // owned

 private:
  bool m_bTerminated = false;
};

// The screen manager, null when there is none.
extern vrbScreenManager* g_pScreenManager;
// Shows the wipe and lets the picture flip; set at start, nothing clears it
// in the game.
extern bool g_bScreenTest;
