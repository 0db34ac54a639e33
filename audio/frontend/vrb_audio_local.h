// What the cue front end's files share behind vrb_audio.h.
#pragma once

#include "base/platform/Types.h"

namespace vrbaudio {

// A cue player's status that still sounds: not stopped (0) or ended (3).
inline bool sounding(s32 status) { return status != 0 && status != 3; }
// "no match [cuesheet_no:%3d]" on the debug console, for a sheet above 90.
void sheetMismatch(int sheet);
// The three gates of a cue request (cue enable, attract sound, scene), with
// the front end present.
bool gates(bool force);

}  // namespace vrbaudio
