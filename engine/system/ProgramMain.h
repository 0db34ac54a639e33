// The steps of the program's main: the quit signals, the engine's start
// through the game's hook, the main loop, the window's close and the
// process's end. A program with options of its own checks them and then
// hands over here.
#pragma once

namespace ov {

// Runs the program to its end; the process's exit status. A start that
// failed gives 1 after one line on standard error saying why and what to do.
int sWinProc_RunProgram(int argc, char** argv);

}  // namespace ov
