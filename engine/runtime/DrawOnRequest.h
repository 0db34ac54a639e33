// _sDrawOnRequest: frames whose pixels are filled only when asked for, for
// runs of the whole program on a software renderer that look at a few of its
// frames (a test that grabs a picture now and then): filling the pixels of
// every frame is most of such a run's processor time.
//
// Off unless the environment holds VR_DRAW=asked when the engine starts
// (configureFromEnvironment); then a frame not asked for still runs its whole
// draw phase (every packet and callback, with the game's per-frame
// bookkeeping inside them, every GL call and state change), but with the
// driver's rasterizer discarding (no pixel is filled, no clear made), and the
// frame is not shown. ask(n) has the next n frames drawn and shown as usual.
// Game logic, sounds and outputs run the same frames either way.
//
// A frame not shown has no swap to pace it; the frame wait holds it to the
// fixed frame time of the frame interval (kFrameMicroseconds per interval
// count, counted from the previous frame's end), never to the length of a
// frame that was drawn.
//
// Thread rules: main thread only.
#pragma once

#include "base/platform/Types.h"

namespace ov {

class _sDrawOnRequest {
 public:
  // One frame at the cabinet's 60 Hz.
  static constexpr u64 kFrameMicroseconds = 16667;

  // Reads VR_DRAW: "asked" turns drawing on request on, empty or unset
  // leaves every frame drawn; any other value says so on the console and
  // leaves every frame drawn.
  static void configureFromEnvironment();
  static void setEnabled(bool on);
  static bool isEnabled() { return s_enabled; }

  // The next `frames` frames, from the next draw phase on, are drawn and
  // shown; a later ask extends the run, never shortens it.
  static void ask(u32 frames);
  // Frames still asked for.
  static u32 askedFrames() { return s_asked; }

  // The frame loop. beginDrawPhase decides the frame (uses up one asked
  // frame) and, for a frame not drawn, turns the rasterizer's discard on;
  // endDrawPhase turns it off again. Without graphics nothing is sent to GL.
  static void beginDrawPhase(bool graphics);
  static void endDrawPhase(bool graphics);
  // Whether the current frame is shown (always when off).
  static bool frameShown() { return !s_enabled || s_drawn; }

  // The microseconds a frame not shown still waits: the fixed frame time of
  // `interval` counts less the `elapsed` microseconds since the previous
  // frame's end; none for interval 0.
  static u64 pauseFor(u64 elapsed, u32 interval);
  // Sleeps a frame not shown to its fixed frame time and notes the frame's
  // end (the frame wait calls it for every frame).
  static void paceFrame(u32 interval);

 private:
  static bool s_enabled;
  static bool s_drawn;
  static bool s_discarding;
  static int s_discardSupported;  // -1 not tried yet, 0 no, 1 yes
  static u32 s_asked;
  static u64 s_lastFrameEnd;  // steady clock microseconds, 0 before the first
};

}  // namespace ov
