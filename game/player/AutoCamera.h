// VRBAutoCamera (g_pAutoCamera): the game task that turns the ride camera
// toward what matters on screen.
//
// Stand-in: what it leaves out. An empty task: no targets, no turning, no
// stage-event receiver. It joins the current task manager of the game task
// system when it is created and dies with it.
//
// Main thread only.
#pragma once

#include "engine/math/Vector.h"
#include "game/shell/TaskSystem.h"

class VRBAutoCamera : public _acpTask<VRBAutoCamera> {
 public:
  // Stores itself in g_pAutoCamera.
  VRBAutoCamera();
  // Clears g_pAutoCamera when it names this task.
  ~VRBAutoCamera() override;
};

extern VRBAutoCamera* g_pAutoCamera;

// Registers a target of the automatic camera for this frame (weight, a
// value and a kind; kind 5 marks a priority target). Stand-in: recorded in
// the stand-in log, nothing gathers it.
void vrbSetAutoCamTarget(const ov::_sSerial::_sVector3d& position, float weight, int value, int kind);
