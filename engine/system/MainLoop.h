// The program's main loop: X events first, frames otherwise.
#pragma once

namespace ov {

// Drains the X event queue, otherwise runs frames, until the engine ends.
// A quit signal (see sWinProc_QuitOnSignals) becomes the same quit request
// as a window close.
void sWinProc_MainLoop();

// Makes SIGINT and SIGTERM ask for the orderly end a window close asks for.
// The first one restores both signals' default action, so a second one ends
// the process at once. A SIGINT the starter set to be ignored (a program
// started in the background of a script) stays ignored. Call once, before
// the threads start.
void sWinProc_QuitOnSignals();

// The quit signal received so far, or 0.
int sWinProc_QuitSignal();

}  // namespace ov
