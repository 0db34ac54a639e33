// What the program puts in front of the game off the cabinet: a simulated
// cabinet (JVS node, ride board, a panel for the mouse and keys or a script)
// that the game reaches through its ordinary boards. The program installs it
// before the engine starts; tests and the cabinet itself install none, and
// then these calls do nothing.
//
// start runs once before the system object opens the boards, frame at the
// start of every game frame (the panel's inputs for this frame's reads), stop
// after the game and the system object have ended.
//
// Main thread only.
#pragma once

class vrbProgramCabinet {
 public:
  virtual ~vrbProgramCabinet() = default;
  virtual void start() = 0;
  virtual void frame() = 0;
  virtual void stop() = 0;
};

// The installed cabinet, or null for none.
void vrbSetProgramCabinet(vrbProgramCabinet* cabinet);
vrbProgramCabinet* vrbGetProgramCabinet();

void vrbProgramCabinetStart();
void vrbProgramCabinetFrame();
void vrbProgramCabinetStop();
