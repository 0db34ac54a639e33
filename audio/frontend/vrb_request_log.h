// The request log: a record of the sound requests the game makes through
// the front end (vrbAudio_request*, test_request_osq*, test_request_omq, the
// music requests, the stops and the effect preset),
// one entry per call, whether or not the sound then starts. Off unless a
// test switches it on; tests read it through audio/frontend/tests/
// RequestLog.h. The game itself never reads it.
//
// Main thread only, like the requests.
#pragma once

#include <string>
#include <vector>

#include "base/platform/Types.h"
#include "engine/math/Vector.h"

struct vrbRequestLogEntry {
  const char* call;  // the request function's name
  u32 id;            // the cue id; the aim (0-1000) for the gunshot request; 0 for files
  std::string file;  // the file name as asked; empty for cues
  bool positional;   // `position` holds the world position asked for
  ov::_sSerial::_sVector3d position;
  u32 frame;  // the engine's frame counter at the call
  float args[3] = {};  // further arguments of calls logged with vrbRequestLog_args
};

void vrbRequestLog_enable(bool on);
// Every request since the log was cleared, oldest first.
const std::vector<vrbRequestLogEntry>& vrbRequestLog_entries();
void vrbRequestLog_clear();

// The front end's own calls: nothing while the log is off.
void vrbRequestLog_cue(const char* call, u32 id, const ov::_sSerial::_sVector3d* position = nullptr);
// A positional cue with its further words (the 3D request's second word,
// force and track flags) in args.
void vrbRequestLog_cue3d(const char* call, u32 id, const ov::_sSerial::_sVector3d& position, float a, float b,
                         float c);
void vrbRequestLog_file(const char* call, const char* name, const ov::_sSerial::_sVector3d* position = nullptr);
// A call with a number (id), a name (may be null) and up to three further
// arguments: the music's fades and volume, a preset's level, a stop.
void vrbRequestLog_args(const char* call, u32 id, const char* name, float a = 0, float b = 0, float c = 0);
