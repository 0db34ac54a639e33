// A panel stands in front of the simulated cabinet as a player and an
// attendant would: once per frame it says which cabinet signals are down and
// where the guns point. The desktop panel reads the mouse and keys; the
// scripted panel plays timed actions. The game itself never sees a panel: it
// reads the JVS node and the ride board that the cabinet (Cabinet.h) sets
// from these inputs.
//
// Thread rules: a panel belongs to the thread that runs the frames (the
// game's main thread).
#pragma once

#include "base/platform/Types.h"
#include "platform/arcade/panel/Signals.h"

namespace vrpanel {

// One frame of a panel's inputs.
struct PanelInput {
  SignalSet down;
  // A gun pointed this frame: x from the left edge (0) to the right (1), y
  // from the top (0) to the bottom (1). A gun not pointed keeps its place
  // (and its sight keys move it).
  struct Aim {
    bool set;
    f32 x, y;
  };
  Aim aim[2];

  bool isDown(Signal s) const { return down.test(static_cast<int>(s)); }
  void set(Signal s, bool isDown = true) { down.set(static_cast<int>(s), isDown); }
};

// What a panel (or the attendant) may look at: the frame number and the
// ride board as the game sees it.
struct CabinetView {
  u32 frame;
  bool board;     // a ride board is attached
  u8 request;     // request code of the last command the board received (0: none yet)
  u8 status;      // status code of the board's last answer
  u32 boardTicks; // commands the board has answered
};

class Panel {
 public:
  virtual ~Panel() = default;
  // Fills `input` (cleared by the caller) for the frame `view` describes.
  virtual void poll(const CabinetView& view, PanelInput* input) = 0;
};

}  // namespace vrpanel
