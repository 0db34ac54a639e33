// The program's main loop: X events first, frames otherwise.
#pragma once

namespace ov {

// Drains the X event queue, otherwise runs frames, until the engine ends.
void sWinProc_MainLoop();

}  // namespace ov
