// What the cue front end's files share behind vrb_audio.h.
#pragma once

#include <cstddef>

#include "base/platform/Types.h"

namespace vrbaudio {

// A cue player's status that still sounds: not stopped (0) or ended (3).
inline bool sounding(s32 status) { return status != 0 && status != 3; }
// "no match [cuesheet_no:%3d]" on the debug console, for a sheet above 90.
void sheetMismatch(int sheet);
// The three gates of a cue request (cue enable, attract sound, scene), with
// the front end present.
bool gates(bool force);

// A file of one of the sound data directories: the directory and a name
// that fits a 64-character field with its terminating zero.
struct DataPath {
  static constexpr int kNameSize = 64;
  char text[16 + kNameSize];
  size_t nameLength;
};
// False, with "file name too long ..." on the debug console, for a name
// that does not fit (it is never cut: a cut name would open another file).
bool dataPath(const char* directory, const char* name, DataPath& out);

// A request's echo on the debug console, when the sound object's echo switch
// is on.
void echo(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vrbaudio
