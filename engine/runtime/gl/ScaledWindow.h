// The picture of a window smaller than the frame the game draws (a desktop
// screen smaller than the game's size): the engine draws into an off-screen
// framebuffer object of the frame's size, which stands in for the window's
// own buffer wherever the engine means "the window", and each frame is
// stretched into the window just before the swap. The game, its viewports and
// its render targets see the frame's size only.
//
// Main thread only, with the main GL context current.
#pragma once

#include "base/platform/Types.h"

namespace ov {

// Makes the stand-in when the window (windowWidth x windowHeight) is smaller
// than the frame; with equal sizes nothing is made. False, with a report,
// when the driver cannot give one (it needs framebuffer objects with packed
// depth and stencil, and framebuffer blits). The stand-in is left bound.
bool beginScaledWindow(u32 frameWidth, u32 frameHeight, u32 windowWidth, u32 windowHeight);
// Releases the stand-in (while its context is still there).
void endScaledWindow();
// The framebuffer object that stands for the window, 0 for the window's own.
u32 windowFrameBuffer();
// `fbo` as bound for the engine: a target's own object, or for 0 the window's.
inline u32 boundFrameBuffer(u32 fbo) { return fbo != 0 ? fbo : windowFrameBuffer(); }
// Stretches the frame into the window's back buffer (linear filtering);
// nothing without a stand-in. The bindings are as they were afterwards.
void presentScaledWindow();

}  // namespace ov
